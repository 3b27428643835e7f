// Loading a generated project of more than 20 MB of XML from memory,
// against a bare rapidxml parse of the same bytes in the same run (the
// counter "vs_parse" is the load's mean time over the parse's, target at
// most 3; "vs_parse_min" compares the fastest runs), and the same
// project's KBIN stream (MB/s of stream bytes, and of the XML it stands
// for).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../tests/datastruct/streamproject.h"
#include "baselib/log.h"
#include "baselib/membuf.h"
#include "baselib/xmlNames.h"
#include "datastruct/kbinStream.h"
#include "datastruct/xmlParser.h"
#include "datastruct/xmlProjectReader.h"

namespace {

constexpr size_t kMinimumXml = 20u * 1024 * 1024;

struct TFixture {
  std::string xml;
  TMemoryBuffer kbin;
};

const TFixture& Fixture() {
  static TFixture fixture = [] {
    Log::SetMaxLevel(LOG_FATAL);  // the loads' messages stay out of the figures, unformatted
    TFixture f;
    streamproject::TStreamProject project;
    int scenes = 4096;
    do {
      project.Clear();
      streamproject::Populate(project, scenes, 3);
      f.xml = project.SaveToXmlString();
      scenes *= 2;
    } while (f.xml.size() < kMinimumXml);
    kbin::BuildStream(project, nullptr, false, true, f.kbin);
    return f;
  }();
  return fixture;
}

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point from) { return std::chrono::duration<double>(TClock::now() - from).count(); }

// The bare parse: a copy of the bytes (the reader also takes one) parsed in
// place with the reader's settings.
double BareParse(const std::string& xml, std::vector<char>& text) {
  const auto start = TClock::now();
  text.assign(xml.begin(), xml.end());
  text.push_back('\0');
  rapidxml::xml_document<char> document;
  document.parse<0>(text.data());
  benchmark::DoNotOptimize(document.first_node());
  return Seconds(start);
}

void BM_RapidxmlParse(benchmark::State& state) {
  const TFixture& f = Fixture();
  std::vector<char> text;
  for (auto _ : state) BareParse(f.xml, text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.xml.size()));
  state.counters["xml_MB"] = static_cast<double>(f.xml.size()) / 1e6;
}

void BM_XmlProjectLoad(benchmark::State& state) {
  const TFixture& f = Fixture();
  streamproject::TStreamProject project;
  std::vector<char> text;
  double bestParse = 1e9, bestLoad = 1e9, sumParse = 0, sumLoad = 0;
  for (auto _ : state) {
    state.PauseTiming();
    project.Clear();
    const double parse = BareParse(f.xml, text);
    bestParse = std::min(bestParse, parse);
    sumParse += parse;
    text.clear();
    text.shrink_to_fit();
    state.ResumeTiming();
    const auto start = TClock::now();
    TXMLProjectReader::LoadDocument(reinterpret_cast<const uint8_t*>(f.xml.data()), f.xml.size(), false, false, "",
                                    "bench");
    const double parsed = Seconds(start);
    project.BeginUnsortedBackLinks();
    TXMLProjectReader(project).WalkDocument(XMLNAME_FIRST_GAME, 2, nullptr, nullptr, nullptr, "bench");
    const double walked = Seconds(start);
    project.SetupParents();
    project.SortLinks();
    const double total = Seconds(start);
    sumLoad += total;
    if (total < bestLoad) {
      bestLoad = total;
      state.counters["parse_ms"] = parsed * 1e3;
      state.counters["walk_ms"] = (walked - parsed) * 1e3;
      state.counters["links_ms"] = (total - walked) * 1e3;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.xml.size()));
  // Both measured in every iteration: the mean load over the mean parse,
  // and the fastest of each.
  state.counters["vs_parse"] = sumLoad / sumParse;
  state.counters["vs_parse_min"] = bestLoad / bestParse;
  state.counters["bare_parse_ms"] = bestParse * 1e3;
  state.counters["objects"] = project.GetObjectCount(streamproject::kScenes) + project.GetObjectCount(streamproject::kObjects);
}

void BM_KbinProjectLoad(benchmark::State& state) {
  const TFixture& f = Fixture();
  streamproject::TStreamProject project;
  for (auto _ : state) {
    state.PauseTiming();
    project.Clear();
    state.ResumeTiming();
    kbin::ReadEnvelope(f.kbin.GetData(), f.kbin.GetSize(), "bench");
    project.BeginUnsortedBackLinks();
    kbin::ReadPayload(project, 2, nullptr, nullptr, nullptr, "bench");
    project.SetupParents();
    project.SortLinks();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.kbin.GetSize()));
  state.counters["kbin_MB"] = static_cast<double>(f.kbin.GetSize()) / 1e6;
  // The envelope's raw size: the payload as decompressed.
  const uint8_t* raw = f.kbin.GetData() + 8;
  const double payload = static_cast<double>(raw[0] | raw[1] << 8 | raw[2] << 16 | uint32_t(raw[3]) << 24);
  state.counters["payload_MB_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * payload / 1e6, benchmark::Counter::kIsRate);
  state.counters["xml_MB_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(f.xml.size()) / 1e6,
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RapidxmlParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_XmlProjectLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KbinProjectLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
