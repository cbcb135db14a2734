// ScreenFlash: the white flash over the whole screen when a flash grenade goes off in view.
//
// Main thread only.
#pragma once

namespace eng {
class Overlay;
}

// ScreenFlash: the white flash over the whole screen when a flash grenade goes off in view. Start
// shows it at full strength; it fades out over the given time and is drawn over the masks. Its
// state is read the same way without a window.
class ScreenFlash {
 public:
  // Seconds of a steady clock; tests install their own.
  using Clock = double (*)();
  void Start(int milliseconds);
  // The strength (0 to 1) now: 1 at the start, falling linearly to 0 at the end.
  float GetAlpha() const;
  bool IsActive() const { return GetAlpha() > 0.0f; }
  int GetDuration() const { return mMilliseconds; }
  // The strength `elapsed` seconds into a flash of that many milliseconds.
  static float AlphaAt(double elapsed, int milliseconds);
  // Null: the steady clock.
  void SetClock(Clock clock) { mClock = clock; }
  void Stop() { mMilliseconds = 0; }
  void Draw(eng::Overlay& overlay) const;

 private:
  double Now() const;
  Clock mClock = nullptr;
  double mStart = 0.0;
  int mMilliseconds = 0;
};

// The program's one screen flash.
ScreenFlash& GetScreenFlash();
