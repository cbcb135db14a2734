/*
 * Feeds absolute clock readings in seconds to Update and checks the frame time, history, means and
 * elapsed sums that come back. Each test primes a fresh object with one Update, which only sets
 * the starting point, so later readings yield differences.
 */
#include "app/frame_timing.h"

#include <gtest/gtest.h>

namespace {

float HistorySum(const FrameTiming& t) {
  float sum = 0.0f;
  for (int i = 0; i < FrameTiming::kHistorySize; ++i) sum += t.GetHistory()[i];
  return sum;
}

TEST(FrameTiming, FirstFrameMeasuresFromItself) {
  FrameTiming t;
  t.Update(12.0);
  EXPECT_FLOAT_EQ(t.GetCurrentTime(), 12.0f);
  EXPECT_FLOAT_EQ(t.GetFrameTime(), 0.0f);
  EXPECT_FLOAT_EQ(HistorySum(t), 0.0f);
  EXPECT_FLOAT_EQ(t.GetElapsedTime(), 0.0f);
  t.Update(12.25);
  EXPECT_FLOAT_EQ(t.GetFrameTime(), 0.25f);
  // The newest frame sits in the last slot, and older ones move towards index 0.
  EXPECT_FLOAT_EQ(t.GetHistory()[FrameTiming::kHistorySize - 1], 0.25f);
  EXPECT_FLOAT_EQ(t.GetHistory()[FrameTiming::kHistorySize - 2], 0.0f);
}

TEST(FrameTiming, ThirtyFramesOfATenthGiveTheMeans) {
  FrameTiming t;
  double now = 0.0;
  t.Update(now);
  for (int i = 0; i < 30; ++i) t.Update(now += 0.1);
  EXPECT_NEAR(t.GetSmoothedFrameTime(), 0.1f, 1e-6f);
  // The clamped mean counts a frame as at most 0.05, so frames of 0.1 average 0.05.
  EXPECT_NEAR(t.GetClampedSmoothedFrameTime(), 0.05f, 1e-6f);
  EXPECT_NEAR(t.GetElapsedTime(), 3.0f, 1e-5f);
  for (int i = 0; i < FrameTiming::kHistorySize; ++i) EXPECT_NEAR(t.GetHistory()[i], 0.1f, 1e-6f);
}

TEST(FrameTiming, LongFramesStayOutOfTheHistory) {
  FrameTiming t;
  double now = 5.0;
  t.Update(now);
  for (int i = 0; i < 10; ++i) t.Update(now += 0.02);
  const float smoothed = t.GetSmoothedFrameTime();
  const float clamped = t.GetClampedSmoothedFrameTime();
  const float elapsed = t.GetElapsedTime();
  const float smoothedElapsed = t.GetSmoothedElapsedTime();
  float before[FrameTiming::kHistorySize];
  std::copy(t.GetHistory(), t.GetHistory() + FrameTiming::kHistorySize, before);

  // 0.5 is the limit itself and stays out too.
  for (double longFrame : {0.7, 0.5}) {
    t.Update(now += longFrame);
    EXPECT_NEAR(t.GetFrameTime(), longFrame, 1e-6);
    for (int i = 0; i < FrameTiming::kHistorySize; ++i) EXPECT_EQ(t.GetHistory()[i], before[i]);
    EXPECT_FLOAT_EQ(t.GetSmoothedFrameTime(), smoothed);
    EXPECT_FLOAT_EQ(t.GetClampedSmoothedFrameTime(), clamped);
  }
  // Elapsed time still counts both long frames: 0.7 + 0.5 = 1.2.
  EXPECT_NEAR(t.GetElapsedTime(), elapsed + 1.2f, 1e-5f);
  // The smoothed sum still grows by the (unchanged) smoothed time of each frame.
  EXPECT_NEAR(t.GetSmoothedElapsedTime(), smoothedElapsed + 2 * smoothed, 1e-6f);
  // Just under the limit enters, and is clamped in the clamped mean only.
  t.Update(now += 0.49);
  EXPECT_NEAR(t.GetHistory()[FrameTiming::kHistorySize - 1], 0.49f, 1e-6f);
  // One entry comes in and the oldest drops out, so the mean moves by their difference over 30.
  // After ten short frames before[0] is still 0, giving about 0.0163.
  EXPECT_NEAR(t.GetSmoothedFrameTime() - smoothed, (0.49f - before[0]) / 30.0f, 1e-6f);
  EXPECT_NEAR(t.GetClampedSmoothedFrameTime() - clamped, (0.05f - before[0]) / 30.0f, 1e-6f);
}

TEST(FrameTiming, FrameTimesStayExactAfterManyHours) {
  FrameTiming t;
  const double start = 3.0 * 24 * 3600;  // three days of running
  t.Update(start);
  // Near 259200 a float moves in steps of 1/64, so subtracting float times would give 0.015625 and
  // miss the tolerance; the difference must be taken in double.
  t.Update(start + 0.016);
  EXPECT_NEAR(t.GetFrameTime(), 0.016f, 1e-6f);
  t.Reset();
  // Without the reset this earlier reading would give a large negative frame time.
  t.Update(1.0);
  EXPECT_FLOAT_EQ(t.GetFrameTime(), 0.0f);
}

}  // namespace
