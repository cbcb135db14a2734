#include "baselib/smallalloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SmallAlloc, NonPositiveSizesGiveNothing) {
  EXPECT_EQ(BLSmallAlloc(0), nullptr);
  EXPECT_EQ(BLSmallAlloc(-1), nullptr);
  EXPECT_EQ(BLSmallAlloc(-1000), nullptr);

  // Freeing with a size of 0 or less keeps the block off every list: the next request of its
  // class gets a different block.
  void* block = BLSmallAlloc(8);
  ASSERT_NE(block, nullptr);
  BLSmallFree(block, 0);
  BLSmallFree(block, -8);
  void* other = BLSmallAlloc(8);
  EXPECT_NE(other, block);
  BLSmallFree(other, 8);
  BLSmallFree(block, 8);
}

// A freed block is handed out again for any request of the same class (8-byte steps).
struct ReuseCase {
  int freedSize;
  int requestSize;
  bool reused;
};

void PrintTo(const ReuseCase& c, std::ostream* os) {
  *os << "free " << c.freedSize << ", ask " << c.requestSize << (c.reused ? ", reused" : ", fresh");
}

std::string ReuseCaseName(const ::testing::TestParamInfo<ReuseCase>& info) {
  return "Free" + std::to_string(info.param.freedSize) + "Ask" + std::to_string(info.param.requestSize);
}

class SmallAllocReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(SmallAllocReuse, FollowsSizeClasses) {
  const ReuseCase c = GetParam();
  void* block = BLSmallAlloc(c.freedSize);
  ASSERT_NE(block, nullptr);
  BLSmallFree(block, c.freedSize);
  void* again = BLSmallAlloc(c.requestSize);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again == block, c.reused);
  // The block holds the full class size whatever was asked for.
  std::memset(again, 0xAB, static_cast<std::size_t>((c.requestSize + 7) / 8 * 8));
  BLSmallFree(again, c.requestSize);
  if (!c.reused) {
    // Give the first block back to the pool through its own class.
    void* first = BLSmallAlloc(c.freedSize);
    EXPECT_EQ(first, block);
    BLSmallFree(first, c.freedSize);
  }
}

INSTANTIATE_TEST_SUITE_P(Classes, SmallAllocReuse,
                         ::testing::Values(ReuseCase{8, 1, true},      // class 0 shared by 1..8
                                           ReuseCase{1, 8, true},      // a 1-byte block is 8 bytes
                                           ReuseCase{20, 24, true},    // class 2
                                           ReuseCase{17, 24, true},    // class 2
                                           ReuseCase{256, 249, true},  // class 31
                                           ReuseCase{16, 17, false},   // class 1 vs class 2
                                           ReuseCase{24, 16, false},   // class 2 vs class 1
                                           ReuseCase{248, 256, false}),
                         ReuseCaseName);

TEST(SmallAlloc, ListsHandOutTheLastFreedBlockFirst) {
  void* a = BLSmallAlloc(40);
  void* b = BLSmallAlloc(40);
  void* c = BLSmallAlloc(33);
  ASSERT_TRUE(a && b && c);
  BLSmallFree(a, 40);
  BLSmallFree(b, 40);
  BLSmallFree(c, 33);
  EXPECT_EQ(BLSmallAlloc(36), c);
  EXPECT_EQ(BLSmallAlloc(40), b);
  EXPECT_EQ(BLSmallAlloc(34), a);
  BLSmallFree(a, 40);
  BLSmallFree(b, 40);
  BLSmallFree(c, 40);
}

TEST(SmallAlloc, LargeRequestsGoToTheHeapUnrounded) {
  // 257 bytes is above the largest class: the block is exactly that large (the sanitizer
  // checks every byte written) and goes back to the heap when freed.
  for (int size : {257, 300, 4096, 100000}) {
    auto* block = static_cast<unsigned char*>(BLSmallAlloc(size));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, static_cast<std::size_t>(size));
    EXPECT_EQ(block[size - 1], 0x5A);
    BLSmallFree(block, size);
  }
}

TEST(SmallAllocDeathTest, InitAbandonsTheLists) {
  // Run in a child process: the lists of every class are abandoned, and the child leaves
  // without the leak check, which would report them.
  EXPECT_EXIT(
      {
        void* block = BLSmallAlloc(64);
        BLSmallFree(block, 64);
        BLSmallAllocInit();
        void* fresh = BLSmallAlloc(64);
        std::_Exit(block != nullptr && fresh != nullptr && fresh != block ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SmallAlloc, SeveralThreadsNeverShareABlock) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 3000;
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::vector<std::pair<unsigned char*, int>> held;
      for (int round = 0; round < kRounds; ++round) {
        const int size = 1 + (round * 37 + t * 11) % 300;
        auto* block = static_cast<unsigned char*>(BLSmallAlloc(size));
        if (block == nullptr) {
          ++failures[t];
          continue;
        }
        std::memset(block, t + 1, static_cast<std::size_t>(size));
        held.emplace_back(block, size);
        if (held.size() > 16 || round % 5 == 0) {
          for (auto& [b, s] : held) {
            for (int i = 0; i < s; ++i)
              if (b[i] != t + 1) {
                ++failures[t];
                break;
              }
            BLSmallFree(b, s);
          }
          held.clear();
        }
      }
      for (auto& [b, s] : held) BLSmallFree(b, s);
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// A thread's lists go to the shared ones when it ends, and another thread whose own list of
// the class runs empty takes them: blocks freed on a thread that is gone are used again.
TEST(SmallAlloc, BlocksOfAnEndedThreadAreUsedAgain) {
  constexpr int kSize = 72;
  constexpr int kBlocks = 50;
  std::vector<void*> theirs;
  std::thread([&theirs] {
    for (int i = 0; i < kBlocks; ++i) theirs.push_back(BLSmallAlloc(kSize));
    for (void* block : theirs) BLSmallFree(block, kSize);
  }).join();
  // This thread's own list of the class is drained first; the shared list follows.
  std::vector<void*> ours;
  int reused = 0;
  for (int i = 0; i < 4096 && reused < kBlocks; ++i) {
    void* block = BLSmallAlloc(kSize);
    ASSERT_NE(block, nullptr);
    ours.push_back(block);
    if (std::find(theirs.begin(), theirs.end(), block) != theirs.end()) ++reused;
  }
  EXPECT_EQ(reused, kBlocks);
  for (void* block : ours) BLSmallFree(block, kSize);
}

}  // namespace
