// Decoding 20 s of synthesised music in every format the engine plays:
// through the engine's road (decoder, conversion, OpenAL buffer upload on
// the null device, in the engine's block size) and, in the same run, with
// FFmpeg's bare decode of the same bytes (demux and decode, no conversion).
// Ogg Vorbis and Ogg Opus go through vorbisfile and opusfile in the engine,
// so their bare decode through those libraries is timed as well.
// Then 32 looping sounds play for a few seconds and the streaming thread's
// share of one core is measured. Prints the ratios at the end.
#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <opusfile.h>
#include <vorbis/vorbisfile.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "mmedialib/audioDevice.h"
#include "mmedialib/memoryCursor.h"
#include "mmedialib/soundFFMPEG.h"
#include "mmedialib/soundStream.h"
#include "synth/synthEncode.h"
#include "testsupport/scratch_dir.h"

namespace {

using synth::TFileFormat;
using TBytes = std::vector<uint8_t>;

constexpr double kSeconds = 20.0;

const std::pair<const char*, TFileFormat> kFormats[] = {
    {"Vorbis", TFileFormat::kOggVorbis}, {"Opus", TFileFormat::kOggOpus}, {"Mp3", TFileFormat::kMp3},
    {"Flac", TFileFormat::kFlac},        {"Wav", TFileFormat::kWav},      {"Aac", TFileFormat::kM4a},
};

// Music of sorts: a chord that changes every half second over a little
// noise, so the lossy codecs have real work.
synth::TPcm MakeMusic(int rate) {
  static const double kRoots[] = {220.0, 246.9, 261.6, 293.7, 329.6, 349.2, 392.0};
  synth::TPcm music = synth::Silence(0.0, rate, 2);
  for (int i = 0; i < static_cast<int>(kSeconds * 2); ++i) {
    const double root = kRoots[i % 7];
    synth::TPcm piece = synth::Chord({root, root * 1.26, root * 1.5}, 0.15, 0.5, rate, 2, 10.0);
    const synth::TPcm noise = synth::NoiseBurst(0.05, 0.5, static_cast<uint32_t>(i), 100.0, rate, 2);
    for (size_t k = 0; k < piece.samples.size(); ++k) piece.samples[k] += noise.samples[k];
    synth::Append(music, piece);
  }
  return music;
}

const std::map<TFileFormat, TBytes>& Files() {
  static const std::map<TFileFormat, TBytes> files = [] {
    std::map<TFileFormat, TBytes> made;
    for (const auto& [name, format] : kFormats) {
      std::string error;
      if (!synth::Encode(MakeMusic(format == TFileFormat::kOggOpus ? 48000 : 44100), format, made[format], error))
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    }
    return made;
  }();
  return files;
}

// The engine's road: a stream over the bytes fills one OpenAL buffer after
// another until the data ends.
void DecodeOurs(benchmark::State& state, TFileFormat format) {
  const TBytes& bytes = Files().at(format);
  OpenAudioDevice();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  int64_t blocks = 0;
  for (auto _ : state) {
    soundengine::Stream stream(bytes.data(), bytes.size(), false, "bench");
    while (stream.stream(buffer)) ++blocks;
  }
  alDeleteBuffers(1, &buffer);
  state.counters["blocks"] = static_cast<double>(blocks) / static_cast<double>(state.iterations());
}

int ReadBytes(void* opaque, uint8_t* out, int size) {
  const size_t got = static_cast<TMemoryCursor*>(opaque)->Read(out, static_cast<size_t>(size));
  return got == 0 ? AVERROR_EOF : static_cast<int>(got);
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
  auto* cursor = static_cast<TMemoryCursor*>(opaque);
  if (whence & AVSEEK_SIZE) return static_cast<int64_t>(cursor->size);
  return cursor->Seek(offset, whence & ~AVSEEK_FORCE) ? static_cast<int64_t>(cursor->position) : AVERROR(EINVAL);
}

// FFmpeg alone: demux and decode every frame of the same bytes.
void DecodeBare(benchmark::State& state, TFileFormat format) {
  const TBytes& bytes = Files().at(format);
  int64_t samples = 0;
  for (auto _ : state) {
    TMemoryCursor reader{bytes.data(), bytes.size(), 0};
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(32768));
    AVIOContext* io = avio_alloc_context(ioBuffer, 32768, 0, &reader, ReadBytes, nullptr, SeekBytes);
    AVFormatContext* input = avformat_alloc_context();
    input->pb = io;
    avformat_open_input(&input, "", nullptr, nullptr);
    avformat_find_stream_info(input, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, input->streams[index]->codecpar);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(input, packet) >= 0) {
      if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0)
        while (avcodec_receive_frame(context, frame) >= 0) samples += frame->nb_samples;
      av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    while (avcodec_receive_frame(context, frame) >= 0) samples += frame->nb_samples;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&input);
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
  state.counters["samples"] = static_cast<double>(samples) / static_cast<double>(state.iterations());
}

// vorbisfile alone, 16-bit output into one block after another.
void DecodeVorbisLibrary(benchmark::State& state) {
  const TBytes& bytes = Files().at(TFileFormat::kOggVorbis);
  std::vector<char> block(16384);
  for (auto _ : state) {
    TMemoryCursor reader{bytes.data(), bytes.size(), 0};
    const ov_callbacks callbacks = {
        [](void* out, size_t size, size_t count, void* source) -> size_t {
          const int got = ReadBytes(source, static_cast<uint8_t*>(out), static_cast<int>(size * count));
          return got > 0 ? static_cast<size_t>(got) / size : 0;
        },
        [](void* source, ogg_int64_t offset, int whence) -> int {
          return SeekBytes(source, offset, whence) < 0 ? -1 : 0;
        },
        nullptr,
        [](void* source) -> long { return static_cast<long>(static_cast<TMemoryCursor*>(source)->position); }};
    OggVorbis_File file;
    ov_open_callbacks(&reader, &file, nullptr, 0, callbacks);
    int link = 0;
    while (ov_read(&file, block.data(), static_cast<int>(block.size()), 0, 2, 1, &link) > 0) {
    }
    ov_clear(&file);
  }
}

// opusfile alone, 16-bit stereo output into one block after another.
void DecodeOpusLibrary(benchmark::State& state) {
  const TBytes& bytes = Files().at(TFileFormat::kOggOpus);
  std::vector<opus_int16> block(8192);
  for (auto _ : state) {
    OggOpusFile* file = op_open_memory(bytes.data(), bytes.size(), nullptr);
    while (op_read_stereo(file, block.data(), static_cast<int>(block.size())) > 0) {
    }
    op_free(file);
  }
}

void RegisterBenchmarks() {
  benchmark::RegisterBenchmark("BM_VorbisLibrary", DecodeVorbisLibrary)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  benchmark::RegisterBenchmark("BM_OpusLibrary", DecodeOpusLibrary)->Unit(benchmark::kMillisecond)->MinTime(1.0);
  for (const auto& [name, format] : kFormats) {
    const TFileFormat f = format;
    benchmark::RegisterBenchmark((std::string("BM_") + name + "Bare").c_str(),
                                 [f](benchmark::State& state) { DecodeBare(state, f); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((std::string("BM_") + name + "Ours").c_str(),
                                 [f](benchmark::State& state) { DecodeOurs(state, f); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
}

// Keeps each benchmark's time per iteration for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const auto& [name, format] : kFormats) {
      const auto bare = times_.find(std::string("BM_") + name + "Bare");
      const auto ours = times_.find(std::string("BM_") + name + "Ours");
      if (bare != times_.end() && ours != times_.end())
        std::printf("%s decode ratio (ours on the null device / FFmpeg bare decode): %.3f\n", name,
                    ours->second / bare->second);
      const auto library = times_.find(std::string("BM_") + name + "Library");
      if (library != times_.end() && ours != times_.end())
        std::printf("%s decode ratio (ours on the null device / its library's bare decode): %.3f\n", name,
                    ours->second / library->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// 32 looping sounds, files of every format, for a few seconds of play.
void MeasureStreamingThread() {
  TScratchDir dir;
  std::vector<std::filesystem::path> files;
  for (const auto& [name, format] : kFormats) {
    files.push_back(dir / name);
    synth::WriteFile(files.back(), Files().at(format));
  }
  TSoundFFMPEG engine;
  int started = 0;
  for (int i = 0; i < 32; ++i)
    started += engine.StartSound(files[static_cast<size_t>(i) % files.size()], 100, 0, true, kSoundEffect, false,
                                 i * 300) >= 0;
  const int64_t cpuBefore = engine.GetStreamingCpuMicroseconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const int64_t cpu = engine.GetStreamingCpuMicroseconds() - cpuBefore;
  const double wall =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallBefore).count();
  std::printf("Streaming thread with %d looping sounds: %.2f%% of one core (%.0f ms of CPU in %.0f ms)\n", started,
              100.0 * static_cast<double>(cpu) / wall, static_cast<double>(cpu) / 1000.0, wall / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  av_log_set_level(AV_LOG_ERROR);
  benchmark::Initialize(&argc, argv);
  for (const auto& [name, format] : kFormats)
    std::printf("%s: %.0f s of stereo music in %zu bytes\n", name, kSeconds, Files().at(format).size());
  RegisterBenchmarks();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  MeasureStreamingThread();
  benchmark::Shutdown();
  return 0;
}
