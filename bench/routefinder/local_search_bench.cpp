// The local search's open list: 5,000 items pushed and 3,500 taken (the default limits of the
// search's queue and cycles), through the index heap over an item arena and through a
// std::priority_queue holding the same items by value, in the same run, and through the fair
// reference: the items stored once in an arena and a std::priority_queue of (priority, index)
// over it, both kept between iterations as the open list keeps its own, each pop copying its item
// out as the open list's does. The `s_per_op` column gives the time per push or pop (8,500
// operations per iteration); the ratio lines give the open list against each. Before timing, all
// must take the items in the same priority order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <queue>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/routefinder/local_search.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace local_search_bench {

namespace {

constexpr int kPushes = 5000;
constexpr int kPops = 3500;

struct ByPriority {
  bool operator()(const SearchItem& a, const SearchItem& b) const { return a.priority > b.priority; }
};
using ReferenceQueue = std::priority_queue<SearchItem, std::vector<SearchItem>, ByPriority>;

// Items with seeded priorities (costs of a few thousand units, as the search makes them) and
// one- and two-curve items among them, so that an item is as large as in the search.
const std::vector<SearchItem>& Items() {
  static const std::vector<SearchItem> items = [] {
    std::vector<SearchItem> out;
    uint32_t seed = 12345;
    for (int i = 0; i < kPushes; ++i) {
      seed = seed * 1664525u + 1013904223u;
      SearchItem item;
      item.priority = static_cast<float>(seed >> 12) * 0.01f;
      item.depth = i;
      item.type = static_cast<uint32_t>(i % 3);
      item.curve1.SetThreePoints({0, 0, 0, 1}, {static_cast<float>(i), 5, 0, 1}, {100, 0, 0, 1});
      out.push_back(item);
    }
    return out;
  }();
  return items;
}

void SetCounters(benchmark::State& state) {
  state.counters["s_per_op"] = benchmark::Counter(
      kPushes + kPops, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenListPushPop(benchmark::State& state) {
  const std::vector<SearchItem>& items = Items();
  LocalSearchOpenList open;
  for (auto _ : state) {
    for (const SearchItem& item : items) open.Push(item);
    for (int i = 0; i < kPops; ++i) benchmark::DoNotOptimize(open.Pop().priority);
    open.Clear();
  }
  SetCounters(state);
}

void BM_PriorityQueuePushPop(benchmark::State& state) {
  const std::vector<SearchItem>& items = Items();
  for (auto _ : state) {
    ReferenceQueue queue;
    for (const SearchItem& item : items) queue.push(item);
    for (int i = 0; i < kPops; ++i) {
      benchmark::DoNotOptimize(queue.top().priority);
      queue.pop();
    }
  }
  SetCounters(state);
}

// The arena and its index heap; storage reused from iteration to iteration.
struct IndexQueue {
  struct Entry {
    float priority;
    int32_t index;
    bool operator<(const Entry& other) const { return priority > other.priority; }
  };
  std::vector<SearchItem> arena;
  std::vector<Entry> heap;
  void Push(const SearchItem& item) {
    heap.push_back({item.priority, static_cast<int32_t>(arena.size())});
    arena.push_back(item);
    std::push_heap(heap.begin(), heap.end());
  }
  SearchItem Pop() {
    std::pop_heap(heap.begin(), heap.end());
    const int32_t index = heap.back().index;
    heap.pop_back();
    return arena[static_cast<std::size_t>(index)];
  }
  void Clear() {
    arena.clear();
    heap.clear();
  }
};

void BM_IndexQueuePushPop(benchmark::State& state) {
  const std::vector<SearchItem>& items = Items();
  IndexQueue queue;
  for (auto _ : state) {
    for (const SearchItem& item : items) queue.Push(item);
    for (int i = 0; i < kPops; ++i) benchmark::DoNotOptimize(queue.Pop().priority);
    queue.Clear();
  }
  SetCounters(state);
}

BENCHMARK(BM_OpenListPushPop);
BENCHMARK(BM_PriorityQueuePushPop);
BENCHMARK(BM_IndexQueuePushPop);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  LocalSearchOpenList open;
  ReferenceQueue queue;
  IndexQueue indexed;
  for (const SearchItem& item : Items()) {
    open.Push(item);
    queue.push(item);
    indexed.Push(item);
  }
  bool same = true;
  for (int i = 0; i < kPops; ++i) {
    const float priority = open.Pop().priority;
    same = same && priority == queue.top().priority && priority == indexed.Pop().priority;
    queue.pop();
  }
  benchratio::Check(same, "all take the items in the same priority order");
  return benchratio::Run(argc, argv,
                         {{"open list vs std::priority_queue by value, 5,000 pushes and 3,500 pops",
                           "BM_OpenListPushPop", "BM_PriorityQueuePushPop"},
                          {"open list vs an index heap over an arena, the same work", "BM_OpenListPushPop",
                           "BM_IndexQueuePushPop"}});
}

}  // namespace local_search_bench
