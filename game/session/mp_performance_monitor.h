// MPPerformanceMonitor: watches a running multiplayer match for a slow connection, a slow host or
// a slow own machine and tells the player once per match with a chat line. It keeps three
// figures: the frame rate, the ping to the host and a server-tick figure that falls while the
// local simulation waits for the host. One instance for the program (the application's
// performanceMonitor service); the application calls Update every frame and the session's tick
// loop reports every tick. Main thread only.
#pragma once

class MPPerformanceMonitor {
 public:
  // The match must run this long (game-clock seconds) before the figures are watched.
  static constexpr double kWarmUpSeconds = 30.0;
  // The longest run of stalled ticks that lowers the server-tick figure.
  static constexpr int kStallsCounted = 9;

  static MPPerformanceMonitor* Create();
  static MPPerformanceMonitor* Get();
  static void Destroy();

  // Once per frame, at the game clock's time (the session host's timer): a change between a
  // running match and anything else resets everything; in a match without a warning yet, the
  // warm-up runs first, then the frame-rate and ping figures follow the frame and the local
  // player's ping, and one warning is chosen and shown (see ChooseWarning).
  void Update();
  void Update(double now);
  // A tick ran: the stall count starts again and the server-tick figure moves 1 % of the way
  // towards 100.
  void OnTickRun();
  // A tick waited for the host: the stall count grows; while it is below 10 the server-tick
  // figure moves 1 % of the way towards 0.
  void OnTickStalled();

  // The warning's text identifier for these figures, later rules overriding earlier ones: a ping
  // figure above 600, a server-tick figure below 90, a host whose frame-rate figure is below
  // 0.75 ticks per second, a client whose frame-rate figure is below the ticks per second; null
  // when none applies.
  static const char* ChooseWarning(float frameRate, float ping, float serverTicks, bool host, float ticksPerSecond);

  bool IsMatch() const { return mMatch; }
  bool IsWarmedUp() const { return mWarmedUp; }
  bool HasWarned() const { return mWarned; }
  float GetFrameRate() const { return mFrameRate; }
  float GetPing() const { return mPing; }
  float GetServerTicks() const { return mServerTicks; }
  int GetStallCount() const { return mStallCount; }

 private:
  void Reset(double now);
  void Warn(const char* textId);

  bool mMatch = false;
  double mStartTime = 0.0;
  double mLastTime = 0.0;
  float mFrameRate = 50.0f;
  float mPing = 0.0f;
  bool mWarmedUp = false;
  float mServerTicks = 100.0f;
  int mStallCount = 0;
  bool mWarned = false;
};
