/*
 * Applies incoming timing events to the game, the scene and the front end, and converts and
 * measures pings. Each handler but OnDummy first makes sure that this machine has the role the
 * event is meant for, and otherwise returns without effect. A ping makes a full circle: the host
 * notes its stamp with NoteSentPing, a client's OnPing sends the same stamp back, and the host's
 * OnAckPing compares it with the noted one before it stores the round trip under the sender's
 * number. That stamp is the only state kept here, so the value noted must be exactly the one sent.
 */
#include "game/multiplayer/timing_events.h"

#include <cmath>
#include <memory>
#include <optional>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/session/net_event_record.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_events_session.h"

namespace timing_events {
namespace {

// The stamp of the last ping the host sent (none from a new server).
std::optional<double> gSentPing;

// The largest value 16 bits hold. It is a double so that a ping is compared with it before being
// narrowed.
constexpr double kMaxPing = 65535.0;
// Below this speed a client shows its host's pause.
constexpr float kPausedBelow = 0.01f;

Game* HostGame() {
  Game* game = Game::Get();
  return game != nullptr && game->IsHostSession() ? game : nullptr;
}
// Needs a multiplayer kind as well as not being the host; either test alone would not establish a
// client.
Game* ClientGame() {
  Game* game = Game::Get();
  if (game == nullptr || !session_kind::IsMultiplayer(game->GetSessionKind()) || game->IsHostSession()) return nullptr;
  return game;
}

// The sending client's record on the host (null from anybody else).
MPPlayerInfo* SenderRecord(const Net::MPEvent& event) {
  Game* game = HostGame();
  return game != nullptr && event.GetSender() >= 1 ? game->GetPlayer(event.GetSender()) : nullptr;
}

}  // namespace

// For example, 12.4 gives 12, 12.5 gives 13 and 70000 gives 65535.
uint16_t PingToWire(float milliseconds) {
  // Written as a negated comparison because NaN fails every comparison: "<= 0" would let it
  // through to the cast.
  if (!(milliseconds > 0.0f)) return 0;
  const double rounded = std::floor(static_cast<double>(milliseconds) + 0.5);
  // The limit comes before the cast, as converting a double outside the target's range is
  // undefined. Infinity ends as 65535 too.
  return static_cast<uint16_t>(rounded > kMaxPing ? kMaxPing : rounded);
}

// Both arguments are seconds of the same clock: now 10.5 and stamp 10.25 give 250 ms. A stamp
// later than now gives 0.
float MeasuredPing(double now, double stamp) {
  const double ms = (now - stamp) * 1000.0;
  if (!(ms > 0.0)) return 0.0f;
  return static_cast<float>(ms > kMaxPing ? kMaxPing : ms);
}

void NoteSentPing(double stamp) { gSentPing = stamp; }
// After this no acknowledgement is accepted until the next NoteSentPing.
void ResetSentPing() { gSentPing.reset(); }

// ---------------------------------------------------------------------------------------------
// The host's side

void OnAckPing(Net::MPEvent& event) {
  const auto& ack = static_cast<const Net::MPAckPingEvent&>(event);
  Game* game = HostGame();
  // Only the stamp the host sent last measures a round trip: an older or invented one would give
  // any ping the client liked.
  if (game == nullptr || event.GetSender() < 1 || !gSentPing.has_value() || ack.mTimeStamp != *gSentPing) return;
  // The stamp stays noted after a match, so the other clients' answers to the same ping still
  // count.
  game->SetPlayerPing(MeasuredPing(GetSessionHost().GetTimerSeconds(), ack.mTimeStamp), event.GetSender());
}

void OnNextActivePlayer(Net::MPEvent& event) {
  // Refused unless the sender has the turn.
  if (Game* game = HostGame()) game->OnNextActivePlayerRequest(event.GetSender());
}

void OnNetworkPaused(Net::MPEvent& event) {
  if (MPPlayerInfo* record = SenderRecord(event)) record->SetNetworkPaused(true);
}

void OnNetworkResumed(Net::MPEvent& event) {
  if (MPPlayerInfo* record = SenderRecord(event)) record->SetNetworkPaused(false);
}

// ---------------------------------------------------------------------------------------------
// The client's side

void OnPing(Net::MPEvent& event) {
  Game* game = ClientGame();
  if (game == nullptr) return;
  const auto& ping = static_cast<const Net::MPPingEvent&>(event);
  for (int slot = 0; slot < Game::kPlayerSlots; ++slot)
    game->SetPlayerPing(static_cast<float>(ping.mPings[slot]), slot);
  auto ack = std::make_unique<Net::MPAckPingEvent>();
  // Returned unaltered, because the host compares it for exact equality; the client's own clock
  // plays no part.
  ack->mTimeStamp = ping.mTimeStamp;
  game->QueueNetEventSecondary(std::make_unique<NetEventRecord>(std::move(ack)));
}

void OnUpdateSceneTime(Net::MPEvent& event) {
  if (ClientGame() == nullptr) return;
  const auto& time = static_cast<const Net::MPUpdateSceneTimeEvent&>(event);
  // One bad part drops the whole event: 23:59:60 is ignored, not limited to 23:59:59.
  if (time.mHours < 0 || time.mHours > 23 || time.mMinutes < 0 || time.mMinutes > 59 || time.mSeconds < 0 ||
      time.mSeconds > 59)
    return;
  // The clock holds while it is ahead of the host's and never runs backwards.
  if (EScene* scene = EScene::Get()) scene->SetTimeOfDayNoRewind(time.mHours, time.mMinutes, time.mSeconds);
}

void OnSetActivePlayer(Net::MPEvent& event) {
  Game* game = ClientGame();
  const int32_t player = static_cast<const Net::MPSetActivePlayerEvent&>(event).mPlayer;
  if (game == nullptr || player < 0 || player >= Game::kPlayerSlots) return;
  game->SetTurnPlayer(player);
}

void OnChangeSpeed(Net::MPEvent& event) {
  Game* game = ClientGame();
  if (game == nullptr || game->GetSessionKind() == session_kind::kClientRestart) return;
  const float speed = static_cast<const Net::MPChangeSpeedEvent&>(event).mSpeed;
  // The speed variable refuses such values too.
  if (!std::isfinite(speed) || !(speed > 0.0f)) return;
  MultiplayerFrontEnd& frontEnd = GetMultiplayerFrontEnd();
  // The pause state is compared too, so a repeated speed event does not open or close the window
  // again. With 0.005 a running game pauses; with 1.0 a paused one resumes.
  if (speed < kPausedBelow && !game->IsPaused()) {
    frontEnd.PauseWithPauseWindow();
  } else if (speed >= kPausedBelow && game->IsPaused()) {
    frontEnd.ResumeAndHidePauseWindow();
  }
  zq_gamespeed.SetFloat(speed);
}

void OnSync(Net::MPEvent& event) {
  Game* game = ClientGame();
  const int32_t tick = static_cast<const Net::MPSyncEvent&>(event).mValue;
  if (game == nullptr || tick < 0) return;
  game->SetSyncTick(tick);
}

// ---------------------------------------------------------------------------------------------
// Either side

void OnDummy(Net::MPEvent& event) {
  const int32_t value = static_cast<const Net::MPValueEvent&>(event).mValue;
  // Wraps the clock at 2^32 ms so that it fits the 32-bit cast: 4294967297 ms becomes 1.
  const double ms = std::fmod(GetSessionHost().GetTimerSeconds() * 1000.0, 4294967296.0);
  BLConsolePrintf("DUMMY EVENT received!  mTime = %d, local time = %d", value,
                  static_cast<int>(static_cast<uint32_t>(ms >= 0.0 ? ms : 0.0)));
}

}  // namespace timing_events
