#include "game/multiplayer/scene_net_events.h"

#include <memory>

#include "game/multiplayer/net_event_record.h"
#include "game/session/game.h"
#include "net/mp_events_session.h"

namespace {

SessionSceneNetEvents gSessionSceneNetEvents;

}  // namespace

void SessionSceneNetEvents::QueueTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  auto event = std::make_unique<Net::MPUpdateSceneTimeEvent>();
  event->mHours = hour;
  event->mMinutes = minute;
  event->mSeconds = second;
  game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

void SessionSceneNetEvents::Install(bool install) {
  if (install) {
    SetSceneNetEvents(&gSessionSceneNetEvents);
  } else if (&GetSceneNetEvents() == &gSessionSceneNetEvents) {
    SetSceneNetEvents(nullptr);
  }
}
