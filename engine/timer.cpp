/*
 * Turns clock readings into per-frame time differences and their sum: Init takes a baseline
 * reading, and each Update measures from the previous reading and then replaces it.
 */
#include "engine/timer.h"

#include <chrono>
#include <cmath>

namespace eng {

namespace {

const std::chrono::steady_clock::time_point gProcessStart = std::chrono::steady_clock::now();

}  // namespace

double SmoothingWeight(double rate, double dt) {
  if (!(dt > 0.0) || !(rate > 0.0)) return 0.0;
  if (rate >= 1.0) return 1.0;
  // Rate 0.5 with dt 1/30 gives exponent 2 and weight 1 - 0.25 = 0.75, the same as two steps of
  // 1/60.
  return 1.0 - std::pow(1.0 - rate, dt * 60.0);
}

double SteadyClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - gProcessStart).count();
}

const Clock& SystemClock() {
  static const SteadyClock clock;
  return clock;
}

Timer::Timer(const Clock* clock) : mClock(clock ? clock : &SystemClock()) { Init(); }

void Timer::SetClock(const Clock* clock) {
  mClock = clock ? clock : &SystemClock();
  Init();
}

void Timer::Init() {
  mLastTick = mClock->Now();
  mTime = 0.0;
  mTimeDifference = 0.0f;
}

void Timer::Update() {
  const double now = mClock->Now();
  double difference = now - mLastTick;
  mLastTick = now;
  // A ManualClock can be set back; such a step counts as 0 and the next one measures from the
  // earlier reading.
  if (difference < 0.0) difference = 0.0;
  if (mSlowMotion) difference *= mSlowMotionScale;
  mTimeDifference = static_cast<float>(difference);
  mTime += difference;
}

}  // namespace eng
