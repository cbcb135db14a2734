// The frame timing of the application: the time of the frame, the time since the last frame,
// and the smoothed frame time that most of the game reads.
#pragma once

class FrameTiming {
 public:
  static constexpr int kHistorySize = 30;
  // Frames this long or longer (loading, a debugger, dragging the window) do not enter the
  // history.
  static constexpr float kLongFrame = 0.5f;
  // Each sample of the clamped mean counts at most this much.
  static constexpr float kClampedSample = 0.05f;

  FrameTiming() = default;
  // Everything 0; the next frame measures from itself again.
  void Reset();
  // The frame time becomes 0 and the next Update measures from `now`; the history and the sums
  // stay.
  void Restart(double now);

  // One frame at time `now` (seconds): frame time = now - previous frame's time (0 on the
  // first frame), the 30-frame history and the means, and the elapsed sums.
  void Update(double now);

  float GetCurrentTime() const { return mCurrentTime; }
  float GetFrameTime() const { return mFrameTime; }
  float GetSmoothedFrameTime() const { return mSmoothedFrameTime; }
  float GetClampedSmoothedFrameTime() const { return mClampedSmoothedFrameTime; }
  float GetElapsedTime() const { return mElapsedTime; }
  float GetSmoothedElapsedTime() const { return mSmoothedElapsedTime; }
  // Oldest sample first.
  const float* GetHistory() const { return mHistory; }

 private:
  bool mStarted = false;
  // The previous reading at full precision, so that frame times stay exact however long the
  // program runs.
  double mPrevious = 0.0;
  float mCurrentTime = 0.0f;
  float mFrameTime = 0.0f;
  float mSmoothedFrameTime = 0.0f;
  float mClampedSmoothedFrameTime = 0.0f;
  float mElapsedTime = 0.0f;
  float mSmoothedElapsedTime = 0.0f;
  float mHistory[kHistorySize] = {};
};
