#include "gui/hud/radar_events.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/radar.h"

namespace {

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
    archive.SetFailed();
    return false;
  }
  return true;
}

}  // namespace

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
  if (GetPlayer() == game->GetLocalPlayer()) return false;
  TRVInterface::gRadar->ShowPing(GetX(), GetY());
  return true;
}
