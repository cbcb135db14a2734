// The GUI's clock: one injectable source of the frame times that fades, slides, tooltips, the
// double click and blinking read. The application's frame timing is the default; tests install
// their own and step it by hand.
#pragma once

struct UIFrameTimes {
  float frameTime = 0.0f;          // raw seconds since the previous frame
  float smoothedFrameTime = 0.0f;  // the frame loop's smoothed frame time
  float runningTime = 0.0f;        // sum of the raw frame times
  float smoothedRunningTime = 0.0f;  // sum of the smoothed frame times
  double engineTime = 0.0;         // the engine timer's current time (double-click timing)
};

class UITimeSource {
 public:
  virtual ~UITimeSource() = default;
  virtual UIFrameTimes Now() const = 0;
};

// A source stepped by hand: Advance adds one frame of `seconds` to every sum.
class UIManualTimeSource final : public UITimeSource {
 public:
  UIFrameTimes Now() const override { return mTimes; }
  void Advance(float seconds) {
    mTimes.frameTime = seconds;
    mTimes.smoothedFrameTime = seconds;
    mTimes.runningTime += seconds;
    mTimes.smoothedRunningTime += seconds;
    mTimes.engineTime += seconds;
  }
  void Set(const UIFrameTimes& times) { mTimes = times; }

 private:
  UIFrameTimes mTimes;
};

// The installed source (null: the application's frame timing, or all zero without an
// application). The caller keeps the source alive while it is installed.
void UISetTimeSource(const UITimeSource* source);
UIFrameTimes UIGetFrameTimes();
