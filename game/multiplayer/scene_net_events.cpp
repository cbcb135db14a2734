#include "game/multiplayer/scene_net_events.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "game/actors/ground_spot.h"
#include "game/multiplayer/net_event_record.h"
#include "game/session/game.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"

namespace {

SessionSceneNetEvents gSessionSceneNetEvents;

// Queues the event for the clients.
void ToClients(std::unique_ptr<Net::MPEvent> event) {
  if (Game* game = Game::Get()) game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

template <class Event>
std::unique_ptr<Event> Switch(const SceneNetEvents::PhysicsSwitch& at) {
  auto event = std::make_unique<Event>();
  event->mObjectId = at.objectId;
  event->mPosition = eng::Xyz(at.position);
  event->mRotation = eng::Vec4{at.orientation[0], at.orientation[1], at.orientation[2], at.orientation[3]};
  return event;
}

template <class Event>
std::unique_ptr<Event> WithId(int32_t id) {
  auto event = std::make_unique<Event>();
  event->mId = id;
  return event;
}

}  // namespace

void SessionSceneNetEvents::QueueObjectAdded(int32_t id, const BLString& prototypeFile) {
  auto event = std::make_unique<Net::MPCreateObjectEvent>();
  event->mObjectId = id;
  event->mPrototype = prototypeFile;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueActorAdded(uint32_t kind, int32_t id, bool highRange) {
  auto event = std::make_unique<Net::MPCreateActorEvent>();
  event->mKind = static_cast<int32_t>(kind);
  event->mActorId = id;
  event->mHighRange = highRange;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueActorRemoved(int32_t id) { ToClients(WithId<Net::MPRemoveObjectEvent>(id)); }

void SessionSceneNetEvents::QueueBloodSpotAdded(const EBloodSpot& spot) {
  auto event = std::make_unique<Net::MPAddBloodspotEvent>();
  event->mPersonId = spot.mOwnerId;
  event->mPosition = eng::Xyz(spot.mPosition);
  // The spot spreads to 2.5 times the size it was given.
  event->mSize = spot.mMaxSize / 2.5f;
  event->mTime = spot.mLifetime;
  event->mFullSize = spot.mSize >= spot.mMaxSize;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueChildEnabled(int32_t objectId, int32_t childId, bool enabled) {
  auto event = std::make_unique<Net::MPChildEnabledEvent>();
  event->mObjectId = objectId;
  event->mChildId = childId;
  event->mEnabled = enabled;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueEnablePhysics(const PhysicsSwitch& event) {
  ToClients(Switch<Net::MPEnablePhysicsEvent>(event));
}

void SessionSceneNetEvents::QueueDisablePhysics(const PhysicsSwitch& event) {
  ToClients(Switch<Net::MPDisablePhysicsEvent>(event));
}

void SessionSceneNetEvents::QueueApplyForce(int32_t objectId, const eng::Vec4& impulse) {
  auto event = std::make_unique<Net::MPApplyForceEvent>();
  event->mObjectId = objectId;
  event->mForce = eng::Xyz(impulse);
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueApplyBodyForce(int32_t objectId, uint32_t body, const eng::Vec4& force,
                                                const eng::Vec4& point) {
  // A body beyond what the event carries is no body a client has.
  if (body > Net::kMPMaxBodyIndex) return;
  auto event = std::make_unique<Net::MPApplyBodyForceEvent>();
  event->mObjectId = objectId;
  event->mBody = body;
  event->mForce = eng::Xyz(force);
  event->mPoint = eng::Xyz(point);
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueAddFirehose(int32_t personId, int32_t objectId, int32_t hoseId) {
  auto event = std::make_unique<Net::MPAddFirehoseEvent>();
  event->mPersonId = personId;
  event->mObjectId = objectId;
  event->mHoseId = hoseId;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueRemoveFirehose(int32_t hoseId) { ToClients(WithId<Net::MPRemoveFirehoseEvent>(hoseId)); }

void SessionSceneNetEvents::QueueChangePrototype(int32_t objectId, const BLWString& fileName) {
  auto event = std::make_unique<Net::MPChangePrototypeEvent>();
  event->mObjectId = objectId;
  event->mPrototype = fileName.ToNarrow();
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueExplodeVehicle(int32_t vehicleId) {
  ToClients(WithId<Net::MPExplodeVehicleEvent>(vehicleId));
}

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
