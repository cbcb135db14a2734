/*
 * Turns clock readings into frame times, keeps the short ones in a sliding window and averages
 * them.
 */
#include "app/frame_timing.h"

#include <algorithm>

void FrameTiming::Reset() { *this = FrameTiming(); }

void FrameTiming::Restart(double now) {
  mStarted = true;
  mPrevious = now;
  mFrameTime = 0.0f;
}

void FrameTiming::Update(double now) {
  if (!mStarted) {
    mPrevious = now;
    mStarted = true;
  }
  mFrameTime = static_cast<float>(now - mPrevious);
  mPrevious = now;
  mCurrentTime = static_cast<float>(now);

  if (mFrameTime < kLongFrame) {
    std::copy(mHistory + 1, mHistory + kHistorySize, mHistory);
    mHistory[kHistorySize - 1] = mFrameTime;
  }

  // Unfilled slots count as 0: three samples of 0.02 s give a mean of 0.06 / 30 = 0.002.
  const float weight = 1.0f / kHistorySize;
  float smoothed = 0.0f;
  float clamped = 0.0f;
  for (float sample : mHistory) {
    smoothed += sample * weight;
    clamped += std::min(sample, kClampedSample) * weight;
  }
  mSmoothedFrameTime = smoothed;
  mClampedSmoothedFrameTime = clamped;

  // A long frame counts here in full, though the history skipped it.
  mElapsedTime += mFrameTime;
  mSmoothedElapsedTime += mSmoothedFrameTime;
}
