/*
 * Follows three smoothed figures through a match and reports the first problem they show. Update
 * starts everything afresh through Reset when a match begins or ends, waits out the warm-up, moves
 * the frame-rate and ping figures and hands all three to ChooseWarning. Warn then sets mWarned,
 * which ends the watching until the next Reset. OnTickRun and OnTickStalled move the server-tick
 * figure on their own path, so it also changes during the warm-up.
 */
#include "game/session/mp_performance_monitor.h"

#include <algorithm>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "engine/timer.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"

namespace {

// Null before Create and again after Destroy, so callers of Get must expect null.
MPPerformanceMonitor* gMonitor = nullptr;

// The shortest and longest frame a figure moves by (seconds).
constexpr double kMinFrame = 0.001;
// With both limits the measured rate 1 / dt stays between 5 and 1000 frames per second, and dt can
// never be 0 in that division.
constexpr double kMaxFrame = 0.2;
// The share of the way a figure moves per sixtieth of a second.
constexpr double kFrameRateRate = 0.01;
constexpr double kPingRate = 0.005;
// The ping the figure follows is cut here (milliseconds).
constexpr float kMaxPing = 1000.0f;

}  // namespace

MPPerformanceMonitor* MPPerformanceMonitor::Create() {
  if (gMonitor == nullptr) gMonitor = new MPPerformanceMonitor();
  return gMonitor;
}

MPPerformanceMonitor* MPPerformanceMonitor::Get() { return gMonitor; }

void MPPerformanceMonitor::Destroy() {
  delete gMonitor;
  gMonitor = nullptr;
}

// Leaves mMatch alone; Update stores the new value right after the call.
void MPPerformanceMonitor::Reset(double now) {
  mStartTime = now;
  mLastTime = now;
  mFrameRate = 50.0f;
  mPing = 0.0f;
  mWarmedUp = false;
  mServerTicks = 100.0f;
  mStallCount = 0;
  mWarned = false;
}

void MPPerformanceMonitor::Update() { Update(GetSessionHost().GetTimerSeconds()); }

void MPPerformanceMonitor::Update(double now) {
  const Game* game = Game::Get();
  const int kind = game != nullptr ? game->GetSessionKind() : session_kind::kSinglePlayer;
  // 1. Entering or leaving a match starts everything afresh.
  const bool match = session_kind::IsMatch(kind);
  if (match != mMatch) {
    Reset(now);
    mMatch = match;
  }
  // 2. Only a match that has not warned yet is watched.
  if (!mMatch || mWarned) return;
  // 3. The warm-up.
  if (!mWarmedUp) {
    // Keeps up with the clock during the warm-up, so that the first watched frame is measured from
    // the previous call and not from the start of the match.
    mLastTime = now;
    if (now - mStartTime >= kWarmUpSeconds) mWarmedUp = true;
    return;
  }
  // 4-5. The figures follow the frame and the ping.
  const double dt = std::clamp(now - mLastTime, kMinFrame, kMaxFrame);
  mLastTime = now;
  // A frame of 0.04 s stands for 25 per second; with the figure at 50 it moves by the weight times
  // -25.
  mFrameRate += static_cast<float>(eng::SmoothingWeight(kFrameRateRate, dt) * (1.0 / dt - mFrameRate));
  // The game pointer is not tested here: without a game the kind is kSinglePlayer, which must not
  // count as a match.
  const float ping = std::min(game->GetPlayerPing(game->GetLocalPlayer()), kMaxPing);
  mPing += static_cast<float>(eng::SmoothingWeight(kPingRate, dt) * (ping - mPing));
  // 6-7. One warning per match.
  const float ticksPerSecond = static_cast<float>(zq_tickspersecond.GetInt());
  if (const char* textId = ChooseWarning(mFrameRate, mPing, mServerTicks, session_kind::IsHost(kind), ticksPerSecond))
    Warn(textId);
}

// Example with 20 ticks per second: a host is warned below 15 frames per second, a client below
// 20.
const char* MPPerformanceMonitor::ChooseWarning(float frameRate, float ping, float serverTicks, bool host,
                                                float ticksPerSecond) {
  const char* warning = nullptr;
  if (ping > 600.0f) warning = "ID_MULTIPLAYER_PING";
  if (serverTicks < 90.0f) warning = "ID_MULTIPLAYER_SERVERFPS_CLIENT";
  if (host && 0.75f * ticksPerSecond > frameRate) warning = "ID_MULTIPLAYER_SERVERFPS_SERVER";
  if (!host && ticksPerSecond > frameRate) warning = "ID_MULTIPLAYER_CLIENTFPS";
  return warning;
}

void MPPerformanceMonitor::Warn(const char* textId) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  const BLWString text = strings != nullptr ? strings->Lookup(textId) : BLWString(textId);
  GetSessionHost().ShowChatLine(BLWString(), text);
  BLConsolePrintf("!performance warning: %s", text.ToNarrow().GetText());
  mWarned = true;
}

void MPPerformanceMonitor::OnTickRun() {
  mStallCount = 0;
  mServerTicks += (100.0f - mServerTicks) * 0.01f;
}

void MPPerformanceMonitor::OnTickStalled() {
  ++mStallCount;
  // A single run of stalls cannot cause the warning: nine of them take the figure from 100 to
  // about 91.4, still above 90. The stalls must come back before it has recovered.
  if (mStallCount <= kStallsCounted) mServerTicks += (0.0f - mServerTicks) * 0.01f;
}
