/*
 * Turns a radar ping into a network message and back. Each event class writes its fields in the
 * order its Read expects, and Read yields an event only when the whole message was usable. The
 * receive functions join the halves, reading an event and then executing it, and are reached only
 * through InstallRadarPingReceivers. On the host a report passes a rate limit, kept per player in
 * a static table, before it enters the radar's SendPing; on a client an add event ends in
 * ShowPing.
 */
#include "gui/hud/radar_events.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "net/netarchive.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/radar.h"

namespace {

// The point travels in the event's general position field with z 0 and w 1. A report has player
// -1, because the host takes the player from the connection.
MPEventValues RadarPingValues(int32_t type, int32_t player, float x, float y) {
  MPEventValues values;
  values.type = type;
  values.slot = player;
  values.position = eng::Vec4{x, y, 0.0f, 1.0f};
  return values;
}

// The point of a ping event; false when the read failed or a coordinate is not finite.
bool RadarReadPingPoint(BLArchive& archive, float& x, float& y) {
  archive.ReadFloat(x);
  archive.ReadFloat(y);
  if (archive.HasFailed()) {
    BLConsolePrintf("?radar ping event: the message is short");
    return false;
  }
  if (!std::isfinite(x) || !std::isfinite(y)) {
    BLConsolePrintf("?radar ping event: the point is not finite");
    // Marks the archive as well, so code that looks only at the archive sees the same failure as
    // for a short message.
    archive.SetFailed();
    return false;
  }
  return true;
}

// The times of the last two pings each player had relayed (none: below any clock).
std::array<std::array<double, kRadarPingsPerSecond>, Game::kPlayerSlots> gRelayedPingTimes = [] {
  std::array<std::array<double, kRadarPingsPerSecond>, Game::kPlayerSlots> times{};
  // Far below zero rather than 0, so that a first ping at clock 0.4 s is not refused as less than
  // a second old.
  for (auto& player : times) player.fill(-1e300);
  return times;
}();

// Whether another ping of the player may be relayed now; notes it when it may.
bool TakeRelaySlot(int32_t player, double now) {
  // The player must be a valid slot here, since it indexes the table; Execute tests the range
  // before it calls.
  auto& times = gRelayedPingTimes[static_cast<size_t>(player)];
  // A clock that went back (a new session) forgets the old pings.
  for (double& time : times)
    if (time > now) time = -1e300;
  // Only the older time decides: after pings at 10.0 and 10.3, one at 10.8 is refused, while one
  // at 11.0 passes and replaces the 10.0. A refused ping is not noted, so it does not lengthen the
  // wait.
  auto oldest = std::min_element(times.begin(), times.end());
  if (now - *oldest < 1.0) return false;
  *oldest = now;
  return true;
}

// A ping that was read but then dropped by Execute still answers true; only an unreadable message
// answers false.
bool ReceiveReportPing(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<MPReportRadarPingEvent> event = MPReportRadarPingEvent::Read(message);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

bool ReceiveAddPing(BLNetArchive& message, int senderSlot) {
  // Pings are relayed by the host only.
  if (senderSlot != -1) return true;
  const std::unique_ptr<MPAddRadarPingEvent> event = MPAddRadarPingEvent::Read(message);
  if (event == nullptr) return false;
  event->Execute();
  return true;
}

}  // namespace

void InstallRadarPingReceivers(bool install) {
  const struct {
    int32_t type;
    NetEventReceiver receiver;
  } receivers[] = {{MPE_REPORT_RADAR_PING, &ReceiveReportPing}, {MPE_ADD_RADAR_PING, &ReceiveAddPing}};
  // Removal clears a type only while it still holds the receiver from this table, so a receiver
  // set later by other code stays.
  for (const auto& r : receivers) {
    if (install)
      SetNetEventReceiver(r.type, r.receiver);
    else if (GetNetEventReceiver(r.type) == r.receiver)
      SetNetEventReceiver(r.type, nullptr);
  }
}

MPReportRadarPingEvent::MPReportRadarPingEvent(float x, float y)
    : MPEvent(RadarPingValues(MPE_REPORT_RADAR_PING, -1, x, y)) {}

void MPReportRadarPingEvent::Write(BLArchive& archive) const {
  archive.WriteFloat(GetX());
  archive.WriteFloat(GetY());
}

std::unique_ptr<MPReportRadarPingEvent> MPReportRadarPingEvent::Read(BLArchive& archive) {
  float x = 0.0f, y = 0.0f;
  if (!RadarReadPingPoint(archive, x, y)) return nullptr;
  return std::make_unique<MPReportRadarPingEvent>(x, y);
}

bool MPReportRadarPingEvent::Execute(int32_t senderSlot) const {
  const Game* game = Game::Get();
  if (game == nullptr || !game->IsHostSession() || TRVInterface::gRadar == nullptr) return false;
  if (senderSlot < 0 || senderSlot >= Game::kPlayerSlots || senderSlot == game->GetLocalPlayer()) return false;
  if (!TakeRelaySlot(senderSlot, GetSessionHost().GetTimerSeconds())) return false;
  TRVInterface::gRadar->SendPing(GetX(), GetY(), senderSlot);
  return true;
}

MPAddRadarPingEvent::MPAddRadarPingEvent(int32_t player, float x, float y)
    : MPEvent(RadarPingValues(MPE_ADD_RADAR_PING, player, x, y)) {}

void MPAddRadarPingEvent::Write(BLArchive& archive) const {
  archive.WriteFloat(GetX());
  archive.WriteFloat(GetY());
  archive.WriteInt32(GetPlayer());
}

std::unique_ptr<MPAddRadarPingEvent> MPAddRadarPingEvent::Read(BLArchive& archive) {
  float x = 0.0f, y = 0.0f;
  if (!RadarReadPingPoint(archive, x, y)) return nullptr;
  int32_t player = -1;
  archive.ReadInt32(player);
  if (archive.HasFailed()) {
    BLConsolePrintf("?radar ping event: the message is short");
    return nullptr;
  }
  return std::make_unique<MPAddRadarPingEvent>(player, x, y);
}

bool MPAddRadarPingEvent::Execute() const {
  const Game* game = Game::Get();
  if (game == nullptr || !session_kind::IsClient(game->GetSessionKind()) || TRVInterface::gRadar == nullptr) return false;
  // The radar of the player who made the ping showed it when it was sent, so it would appear twice
  // here.
  if (GetPlayer() == game->GetLocalPlayer()) return false;
  TRVInterface::gRadar->ShowPing(GetX(), GetY());
  return true;
}
