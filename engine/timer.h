// Clocks and the engine timer. Time is in seconds. The clock behind a timer can be replaced so
// that tests step time by hand.
#pragma once

namespace eng {

// A monotonic time source in seconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
};

// The process's steady clock; its time starts near 0 when the program starts.
class SteadyClock final : public Clock {
 public:
  double Now() const override;
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double now = 0.0) : mNow(now) {}
  double Now() const override { return mNow; }
  void Set(double now) { mNow = now; }
  void Advance(double seconds) { mNow += seconds; }

 private:
  double mNow;
};

// The weight with which a smoothed figure moves towards a new sample over `dt` seconds, so that
// it moves by `rate` of the way per sixtieth of a second whatever the frame rate:
// 1 - (1 - rate)^(dt x 60). 0 for dt or rate <= 0, 1 for rate >= 1.
double SmoothingWeight(double rate, double dt);

// The shared steady clock that timers use unless they are given another one.
const Clock& SystemClock();

// The engine timer: the tick count of its clock and, once per frame, the time since the previous
// frame, scaled while slow motion is on.
class Timer {
 public:
  explicit Timer(const Clock* clock = nullptr);

  // Null selects the system clock. Restarts the timer (`Init`) on the new clock.
  void SetClock(const Clock* clock);
  const Clock& GetClock() const { return *mClock; }

  // The clock's reading in seconds.
  double GetTickCount() const { return mClock->Now(); }

  // Starts measuring afresh: the next `Update` measures from now and the time sum restarts at 0.
  void Init();
  // Measures the time since the previous `Update` (or `Init`).
  void Update();
  // The (scaled) time that the last `Update` measured.
  float GetTimeDifference() const { return mTimeDifference; }
  // The sum of all (scaled) time differences since `Init`.
  double GetTime() const { return mTime; }

  void SetSlowMotion(bool on) { mSlowMotion = on; }
  bool GetSlowMotion() const { return mSlowMotion; }
  // Factor applied to measured time while slow motion is on (1 = real time).
  void SetSlowMotionTimeScale(float scale) { mSlowMotionScale = scale; }
  float GetSlowMotionTimeScale() const { return mSlowMotionScale; }

 private:
  const Clock* mClock;
  double mLastTick = 0.0;
  double mTime = 0.0;
  float mTimeDifference = 0.0f;
  bool mSlowMotion = false;
  float mSlowMotionScale = 1.0f;
};

}  // namespace eng
