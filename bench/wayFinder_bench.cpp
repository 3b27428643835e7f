// Path queries across a way system of 200 way points (a 20 x 10 grid linked
// to its neighbours) in a room with 20 pillars (holes in the border), from
// random starts to random destinations: TWayFinder::FindPath with the target
// way point nearest to the destination, as a walk request does. Beside it,
// in the same run, the bare graph search: Dijkstra on an adjacency array of
// the same points. "us/query" and "paths/s" are the figures to read (the
// library prints the former with an "s" suffix: read it as microseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <queue>
#include <random>
#include <vector>

#include "ksplayer/ways/wayFinder.h"
#include "testsupport/test_project.h"

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kWidth = 2000;
constexpr int kHeight = 1000;
constexpr int kQueries = 256;

struct TQuery {
  TPoint start;
  TPoint destination;
};

struct TRoom {
  TTestProject project;
  TObjectHandle waySystem;
  std::vector<TPoint> points;
  std::vector<std::vector<int>> neighbours;
  std::vector<TQuery> queries;

  // Way points sit on a grid of 100 x 100 cells at the cell centres; the
  // pillars are 30 x 30 squares on grid corners, 5 across and 4 down.
  static bool InPillar(int x, int y) {
    for (int px = 300; px <= 1700; px += 350)
      for (int py = 200; py <= 800; py += 200)
        if (x >= px - 20 && x <= px + 20 && y >= py - 20 && y <= py + 20) return true;
    return false;
  }

  TRoom() {
    std::vector<TPoint> border{{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}};
    int pillars = 0;
    for (int px = 300; px <= 1700; px += 350)
      for (int py = 200; py <= 800; py += 200) {
        border.push_back(kPolygonSeparator);
        border.insert(border.end(), {{px - 15, py - 15}, {px + 15, py - 15}, {px + 15, py + 15}, {px - 15, py + 15}});
        ++pillars;
      }
    waySystem = project.WaySystem(project.scene, border);
    std::vector<TObjectHandle> handles;
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const TPoint p{column * 100 + 50, row * 100 + 50};
        handles.push_back(project.WayPoint(waySystem, p));
        points.push_back(p);
      }
    neighbours.resize(points.size());
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        const int i = row * kColumns + column;
        if (column + 1 < kColumns) Link(handles, i, i + 1);
        if (row + 1 < kRows) Link(handles, i, i + kColumns);
      }
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(10, kWidth - 10), y(10, kHeight - 10);
    while (queries.size() < kQueries) {
      const TPoint start{x(random), y(random)}, destination{x(random), y(random)};
      if (!InPillar(start.x, start.y) && !InPillar(destination.x, destination.y)) queries.push_back({start, destination});
    }
    (void)pillars;
  }
  void Link(const std::vector<TObjectHandle>& handles, int a, int b) {
    project.Relate(handles[static_cast<size_t>(a)], handles[static_cast<size_t>(b)]);
    neighbours[static_cast<size_t>(a)].push_back(b);
    neighbours[static_cast<size_t>(b)].push_back(a);
  }
  int Nearest(const TPoint& p) const {
    int best = 0;
    int64_t bestDistance = -1;
    for (size_t i = 0; i < points.size(); ++i) {
      const int64_t dx = points[i].x - p.x, dy = points[i].y - p.y;
      if (bestDistance < 0 || dx * dx + dy * dy < bestDistance) {
        bestDistance = dx * dx + dy * dy;
        best = static_cast<int>(i);
      }
    }
    return best;
  }
};

TRoom& Room() {
  static TRoom room;
  return room;
}

void FindPath(benchmark::State& state) {
  TRoom& room = Room();
  TWayFinder finder;
  finder.SetWaySystem(room.waySystem);
  size_t q = 0;
  int found = 0;
  for (auto _ : state) {
    const TQuery& query = room.queries[q++ % room.queries.size()];
    const TObjectHandle target = finder.GetClosestWayPoint(query.destination);
    found += finder.FindPath(target, query.start, query.destination) ? 1 : 0;
    benchmark::DoNotOptimize(finder.GetPath().data());
  }
  state.counters["us/query"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["paths/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(FindPath);

// The bare search: the same points and links, Dijkstra with a binary heap.
void BareDijkstra(benchmark::State& state) {
  TRoom& room = Room();
  const size_t n = room.points.size();
  std::vector<double> distance(n);
  std::vector<int> previous(n);
  std::vector<TPoint> path;
  size_t q = 0;
  for (auto _ : state) {
    const TQuery& query = room.queries[q++ % room.queries.size()];
    const int from = room.Nearest(query.start), to = room.Nearest(query.destination);
    std::fill(distance.begin(), distance.end(), 1e300);
    using TEntry = std::pair<double, int>;
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> open;
    distance[static_cast<size_t>(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
      auto [d, node] = open.top();
      open.pop();
      if (node == to) break;
      if (d > distance[static_cast<size_t>(node)]) continue;
      for (int next : room.neighbours[static_cast<size_t>(node)]) {
        const TPoint& a = room.points[static_cast<size_t>(node)];
        const TPoint& b = room.points[static_cast<size_t>(next)];
        const double w = std::trunc(std::hypot(b.x - a.x, b.y - a.y));
        if (d + w < distance[static_cast<size_t>(next)]) {
          distance[static_cast<size_t>(next)] = d + w;
          previous[static_cast<size_t>(next)] = node;
          open.push({d + w, next});
        }
      }
    }
    path.clear();
    for (int at = to; at != from; at = previous[static_cast<size_t>(at)]) path.push_back(room.points[static_cast<size_t>(at)]);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["us/query"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["paths/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareDijkstra);

}  // namespace

BENCHMARK_MAIN();
