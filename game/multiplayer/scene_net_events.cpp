#include "game/multiplayer/scene_net_events.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "game/multiplayer/net_event_record.h"
#include "game/session/game.h"
#include "net/mp_events_requests.h"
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

void SessionSceneNetEvents::QueueSelection(const std::vector<int32_t>& ids) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  auto event = std::make_unique<Net::MPSelectionChangedEvent>();
  // A selection beyond what the event carries is sent as its first units.
  const size_t count = std::min(ids.size(), static_cast<size_t>(Net::kMPSelectionEntries));
  event->mObjectIds.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
  game->QueueNetEventSecondary(std::make_unique<NetEventRecord>(std::move(event)));
}

void SessionSceneNetEvents::Install(bool install) {
  if (install) {
    SetSceneNetEvents(&gSessionSceneNetEvents);
  } else if (&GetSceneNetEvents() == &gSessionSceneNetEvents) {
    SetSceneNetEvents(nullptr);
  }
}
