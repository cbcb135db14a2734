/*
 * Turns changes in the scene into network events and queues them on the current game. Each method
 * fills one event from its arguments and nearly all hand it to ToClients, which wraps it in a
 * NetEventRecord; the selection alone goes to the game's secondary queue. The object events are
 * the ones the handlers in replication_events.cpp carry out, so the fields filled here must keep
 * the meaning those handlers give them. The single instance holds no data of its own, and the
 * scene reaches it only after Install(true).
 */
#include "game/multiplayer/scene_net_events.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "audio/soundsystem.h"
#include "game/actors/ground_spot.h"
#include "game/session/net_event_record.h"
#include "game/session/game.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"

namespace {

// The one instance Install hands to the scene by address; it must outlive every use of that
// pointer, which its static lifetime gives.
SessionSceneNetEvents gSessionSceneNetEvents;

// Queues the event for the clients.
void ToClients(std::unique_ptr<Net::MPEvent> event) {
  // Takes ownership in either case: without a game the event is destroyed on return and nothing is
  // sent. Callers therefore need no check of their own.
  if (Game* game = Game::Get()) game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

// Builds either physics event, as both carry the same transform. The orientation is copied in
// order into x, y, z, w, the order in which the client's RotationOf reads it back; changing one
// side alone would turn objects wrongly.
template <class Event>
std::unique_ptr<Event> Switch(const SceneNetEvents::PhysicsSwitch& at) {
  auto event = std::make_unique<Event>();
  event->mObjectId = at.objectId;
  event->mPosition = eng::Xyz(at.position);
  event->mRotation = eng::Vec4{at.orientation[0], at.orientation[1], at.orientation[2], at.orientation[3]};
  return event;
}

// For events whose whole content is one identifier in mId.
template <class Event>
std::unique_ptr<Event> WithId(int32_t id) {
  auto event = std::make_unique<Event>();
  event->mId = id;
  return event;
}

}  // namespace

// The client creates nothing for an identifier of 0 or less, or for a prototype file outside the
// folder its check allows.
void SessionSceneNetEvents::QueueObjectAdded(int32_t id, const BLString& prototypeFile) {
  auto event = std::make_unique<Net::MPCreateObjectEvent>();
  event->mObjectId = id;
  event->mPrototype = prototypeFile;
  ToClients(std::move(event));
}

// The receiving handler accepts only a kind with a single bit set and a positive signed value, so
// a kind using the top bit would arrive negative and be refused.
void SessionSceneNetEvents::QueueActorAdded(uint32_t kind, int32_t id, bool highRange) {
  auto event = std::make_unique<Net::MPCreateActorEvent>();
  event->mKind = static_cast<int32_t>(kind);
  event->mActorId = id;
  event->mHighRange = highRange;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueActorRemoved(int32_t id) { ToClients(WithId<Net::MPRemoveObjectEvent>(id)); }

// Sends what a client needs to start the same spot, not its current size. With mMaxSize 5 the
// event carries 2, which spreads to 5 again on the client; mFullSize tells that the spot has
// already finished spreading, as when mSize is 5 too.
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

// The event holds three components, so the fourth one of the impulse is not sent. A client drops
// an impulse longer than kMaxReplicatedForce.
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
  // The index is sent as it is, and the client compares it with its own body count, so both
  // machines must number an object's bodies alike.
  auto event = std::make_unique<Net::MPApplyBodyForceEvent>();
  event->mObjectId = objectId;
  event->mBody = body;
  event->mForce = eng::Xyz(force);
  event->mPoint = eng::Xyz(point);
  ToClients(std::move(event));
}

// The hose's identifier travels too, because QueueRemoveFirehose later names the hose by it alone.
void SessionSceneNetEvents::QueueAddFirehose(int32_t personId, int32_t objectId, int32_t hoseId) {
  auto event = std::make_unique<Net::MPAddFirehoseEvent>();
  event->mPersonId = personId;
  event->mObjectId = objectId;
  event->mHoseId = hoseId;
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueRemoveFirehose(int32_t hoseId) { ToClients(WithId<Net::MPRemoveFirehoseEvent>(hoseId)); }

// The name is narrowed for the event and widened again by the client, so it has to survive both
// conversions to name the same file.
void SessionSceneNetEvents::QueueChangePrototype(int32_t objectId, const BLWString& fileName) {
  auto event = std::make_unique<Net::MPChangePrototypeEvent>();
  event->mObjectId = objectId;
  event->mPrototype = fileName.ToNarrow();
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueExplodeVehicle(int32_t vehicleId) {
  ToClients(WithId<Net::MPExplodeVehicleEvent>(vehicleId));
}

// ---------------------------------------------------------------------------------------------
// Vehicle functions and doors

void SessionSceneNetEvents::QueuePlayDLKBasketAnim(int32_t vehicleId, const BLString& animation) {
  auto event = std::make_unique<Net::MPPlayDLKBasketAnimEvent>();
  event->mVehicleId = vehicleId;
  event->mAnimation = animation;
  ToClients(std::move(event));
}

// Serves carrier events of two shapes: those naming two vehicles and those naming the carrier
// only. The type number decides which class is created, and the class decides which fields are
// filled; for the second shape otherId is not sent.
void SessionSceneNetEvents::QueueCarrierEvent(int32_t eventType, int32_t carrierId, int32_t otherId) {
  // An event that is not created needs no test here: both casts below give null for null, and the
  // method ends in the last branch.
  std::unique_ptr<Net::MPEvent> created = Net::CreateMPEvent(eventType);
  if (auto* pair = dynamic_cast<Net::MPVehiclePairEvent*>(created.get())) {
    pair->mVehicleId = carrierId;
    pair->mOtherId = otherId;
  } else if (auto* abort = dynamic_cast<Net::MPIdEvent*>(created.get());
             abort != nullptr && eventType >= Net::MPStartTFMBUploadEvent::kType &&
             eventType <= Net::MPAbortTRLUnloadEvent::kType) {
    // An event with a single identifier need not concern a carrier, so the type must also lie
    // between the start and abort types named above. This depends on the numbering of those types;
    // a new one outside the range would be dropped silently.
    abort->mId = carrierId;
  } else {
    // Leaves with nothing queued; the created event, if there is one, is freed here.
    return;
  }
  ToClients(std::move(created));
}

void SessionSceneNetEvents::QueueHeliDust(int32_t vehicleId) { ToClients(WithId<Net::MPStartHeliDustEffectEvent>(vehicleId)); }

// Doors are named either by a door type or by a name, and the event type tells which. Other types
// send nothing, so a new door event needs a branch here.
void SessionSceneNetEvents::QueueVehicleDoor(const VehicleDoor& door) {
  if (door.type == Net::MPPlayAnimOpenDoorEvent::kType || door.type == Net::MPPlayAnimCloseDoorEvent::kType) {
    std::unique_ptr<Net::MPEvent> created = Net::CreateMPEvent(door.type);
    // The cast is unchecked and relies on the two types tested above both being made as
    // MPDoorEvent. The reference is filled before the pointer is moved away and must not be used
    // afterwards.
    auto& event = static_cast<Net::MPDoorEvent&>(*created);
    event.mVehicleId = door.vehicleId;
    event.mDoorType = door.doorType;
    event.mValue = door.seconds;
    event.mPersonId = door.personId;
    ToClients(std::move(created));
  } else if (door.type == Net::MPPlayAnimOpenDoorByNameEvent::kType ||
             door.type == Net::MPPlayAnimCloseDoorByNameEvent::kType) {
    std::unique_ptr<Net::MPEvent> created = Net::CreateMPEvent(door.type);
    // Same pattern as above, for the two types that carry mDoorName instead of mDoorType.
    auto& event = static_cast<Net::MPDoorByNameEvent&>(*created);
    event.mVehicleId = door.vehicleId;
    event.mDoorName = door.name;
    event.mValue = door.seconds;
    event.mPersonId = door.personId;
    ToClients(std::move(created));
  }
}

void SessionSceneNetEvents::QueueRwLightAnimation(int32_t vehicleId, int32_t which) {
  auto event = std::make_unique<Net::MPPlayRwLightAnimationEvent>();
  event->mVehicleId = vehicleId;
  // The event has one byte for the state. Values 0 to 255 pass unchanged; -1 and 300 both become
  // 255 instead of wrapping, where 300 would otherwise arrive as 44.
  event->mState = static_cast<uint8_t>(which >= 0 && which <= 255 ? which : 255);
  ToClients(std::move(event));
}

// ---------------------------------------------------------------------------------------------
// Presentation

void SessionSceneNetEvents::QueueSoundEvent(const ESoundNetEvent& sound) {
  // Only mirrored handles name the same sound on every machine.
  if (!ESoundSystem::IsMirroredHandle(sound.handle)) return;
  // Built for every type, though only the 3D cases send it.
  const eng::Vec3 at{sound.x, sound.y, sound.z};
  switch (sound.type) {
    case kMPPlaySample2d: {
      auto event = std::make_unique<Net::MPPlaySample2dEvent>();
      event->mFile = sound.url;
      event->mLoop = sound.loop;
      event->mHandle = sound.handle;
      ToClients(std::move(event));
      break;
    }
    case kMPPlaySample3d: {
      auto event = std::make_unique<Net::MPPlaySample3dEvent>();
      event->mFile = sound.url;
      event->mPosition = at;
      event->mLoop = sound.loop;
      event->mHandle = sound.handle;
      ToClients(std::move(event));
      break;
    }
    // No file is sent here, only the handle, so the receiver has to know the sound from the handle
    // alone.
    case kMPPlaySample3dByRef: {
      auto event = std::make_unique<Net::MPPlaySample3dByRefEvent>();
      event->mHandle = sound.handle;
      event->mPosition = at;
      event->mLoop = sound.loop;
      ToClients(std::move(event));
      break;
    }
    // Carries two files and no loop flag: sound.loop has no effect for this type.
    case kMPPlaySample3dAndReplace: {
      auto event = std::make_unique<Net::MPPlaySample3dAndReplaceEvent>();
      event->mFile = sound.url;
      event->mFollowUpFile = sound.followUp;
      event->mPosition = at;
      event->mHandle = sound.handle;
      ToClients(std::move(event));
      break;
    }
    case kMPStopSample: {
      auto event = std::make_unique<Net::MPStopSampleEvent>();
      event->mHandle = sound.handle;
      ToClients(std::move(event));
      break;
    }
    // A sound event of another type is dropped without a message.
    default: break;
  }
}

// The four types differ only in their class, so the switch picks the class and the identifier is
// the whole content. An unlisted type queues nothing.
void SessionSceneNetEvents::QueueParticleEffectEvent(int type, int32_t objectId) {
  switch (type) {
    case Net::MPStartParticleEffectEvent::kType: ToClients(WithId<Net::MPStartParticleEffectEvent>(objectId)); break;
    case Net::MPStopParticleEffectEvent::kType: ToClients(WithId<Net::MPStopParticleEffectEvent>(objectId)); break;
    case Net::MPPauseParticleEffectEvent::kType: ToClients(WithId<Net::MPPauseParticleEffectEvent>(objectId)); break;
    case Net::MPResumeParticleEffectEvent::kType: ToClients(WithId<Net::MPResumeParticleEffectEvent>(objectId)); break;
    default: break;
  }
}

// Unlike the four events above, this one describes the effect itself: its template, position and
// rotation, under the network id. The rotation keeps its component order.
void SessionSceneNetEvents::QueueRunParticleEffect(const RunParticleEffect& run) {
  auto event = std::make_unique<Net::MPRunParticleEffectEvent>();
  event->mEffectId = run.networkId;
  event->mEffect = run.templateName;
  event->mPosition = eng::Xyz(run.position);
  event->mRotation = eng::Vec4{run.rotation[0], run.rotation[1], run.rotation[2], run.rotation[3]};
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueAttachSound(int32_t objectId, uint32_t handle) {
  auto event = std::make_unique<Net::MPAttachSoundEvent>();
  event->mObjectId = objectId;
  // The event field is signed, so a handle with the top bit set travels as a negative number and
  // has to be converted back on arrival.
  event->mHandle = static_cast<int32_t>(handle);
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueUnattachSound(int32_t objectId, uint32_t handle) {
  auto event = std::make_unique<Net::MPUnattachSoundEvent>();
  event->mObjectId = objectId;
  event->mHandle = static_cast<int32_t>(handle);
  ToClients(std::move(event));
}

void SessionSceneNetEvents::QueueTimeOfDay(int32_t hour, int32_t minute, int32_t second) {
  // Checked before the event is built; the queue used below is the same one ToClients uses.
  Game* game = Game::Get();
  if (game == nullptr) return;
  auto event = std::make_unique<Net::MPUpdateSceneTimeEvent>();
  event->mHours = hour;
  event->mMinutes = minute;
  event->mSeconds = second;
  game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

// Sends the whole selection rather than a change to it. The host's OnSelectionChanged deselects
// everything for the sender and selects the listed units again, so an empty list clears the
// selection there.
void SessionSceneNetEvents::QueueSelection(const std::vector<int32_t>& ids) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  auto event = std::make_unique<Net::MPSelectionChangedEvent>();
  // A selection beyond what the event carries is sent as its first units.
  const size_t count = std::min(ids.size(), static_cast<size_t>(Net::kMPSelectionEntries));
  // The count was limited to the size of ids, so the end iterator stays inside the vector, also
  // for an empty one. With two ids more than kMPSelectionEntries, the last two are left out.
  event->mObjectIds.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(count));
  // The secondary queue, not the one of ToClients: the handler of this event acts on a host for a
  // sending client.
  game->QueueNetEventSecondary(std::make_unique<NetEventRecord>(std::move(event)));
}

// Installing twice changes nothing. Taking it back clears the receiver only while it is still this
// one, so a receiver installed by someone else in the meantime stays in place.
void SessionSceneNetEvents::Install(bool install) {
  if (install) {
    SetSceneNetEvents(&gSessionSceneNetEvents);
  } else if (&GetSceneNetEvents() == &gSessionSceneNetEvents) {
    SetSceneNetEvents(nullptr);
  }
}
