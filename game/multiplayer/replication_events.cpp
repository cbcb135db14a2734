/*
 * Applies the host's replication events to a client's scene. Each handler that changes something
 * first asks ClientScene for the scene and stops on null, then casts the event to its concrete
 * type, checks identifiers and numbers, and only then touches the scene. The casts are static, so
 * a handler must be installed only for the event types it casts to. No state is kept between
 * events; objects are looked up by identifier each time, and an event for an unknown object is
 * dropped.
 */
#include "game/multiplayer/replication_events.h"

#include <cmath>
#include <cstddef>

#include "baselib/console.h"
#include "engine/math.h"
#include "engine/quaternion.h"
#include "game/actors/ground_spot.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "net/mp_events_objects.h"
#include "net/netarchive.h"
#include "physics/physics_object.h"

namespace replication_events {
namespace {

// The scene of a client for an event of its host (null for anything else).
EScene* ClientScene(const Net::MPEvent& event) {
  // A sender of -1 stands for the host, so an event that came from another player slot gets no
  // scene. A caller must still expect null from a valid event, when no scene is loaded.
  const Game* game = Game::Get();
  if (game == nullptr || game->IsHostSession() || !game->IsMultiplayerSession() || event.GetSender() != -1)
    return nullptr;
  return EScene::Get();
}

// The limit applies to the length, not to each component: (3e6, 4e6, 0) is 5e6 long and passes,
// while (9e6, 9e6, 0) is about 1.27e7 long and is refused.
bool Bounded(const eng::Vec3& force) { return eng::Finite(force) && force.Length() <= kMaxReplicatedForce; }

// The rotation of an event's quaternion; false for one that is not finite or has no length.
bool RotationOf(const eng::Vec4& q, eng::Mat3& rotation) {
  return eng::Quaternion{q.x, q.y, q.z, q.w}.TryToMatrix(rotation);
}

// Places the object of a transform event: at the position, turned by the rotation when it has
// one (a zero quaternion keeps the object's own).
void Place(EGenericObject& object, const Net::MPObjectTransformEvent& transform) {
  // Starts from the object's own rotation because the result of RotationOf is ignored below: when
  // the conversion fails, this matrix is what gets set. It relies on a failed conversion leaving
  // the matrix untouched.
  eng::Mat3 rotation = object.mRotation;
  RotationOf(transform.mRotation, rotation);
  object.SetTransformNoGrid(transform.mPosition, rotation);
}

// A prototype file a peer names: it must stay on its device and lie under "mod:Prototypes/".
Prototype* PeerPrototype(const BLString& name) {
  // Kept in a local because both the check and the lookup use the converted name, and GetText only
  // points into it.
  const BLWString wide = name.ToWide();
  if (!EGenericObject::IsPeerPrototypeName(wide.GetText())) {
    // The name may have no text at all, and a null pointer must not reach %s.
    BLConsolePrintf("?replication: \"%s\" is not a prototype file", name.GetText() != nullptr ? name.GetText() : "");
    return nullptr;
  }
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(wide) : nullptr;
}

}  // namespace

int ReadObjectDeltas(EScene& scene, BLNetArchive& block) {
  int updated = 0;
  // A record starts with a 32-bit identifier, so fewer bits than that cannot hold another one.
  // With 7 bits left after the last delta the loop simply ends, without a failed read.
  while (block.GetStream().GetUnreadBits() >= 32) {
    int32_t id = 0;
    if (block.ReadInt32(id) == 0) break;
    Actor* actor = scene.FindActor(id);
    // An object this machine does not know ends the block: its delta's length is its own.
    if (actor == nullptr) break;
    // Records carry no length, so after a failed delta the start of the next record is unknown and
    // reading has to stop. Objects updated before it keep their new state and stay in the count.
    if (!actor->ReadDelta(block) || block.HasFailed()) {
      BLConsolePrintf("?replication: the delta of object %d could not be read", id);
      break;
    }
    ++updated;
  }
  return updated;
}

void OnObjectData(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& data = static_cast<const Net::MPObjectDataEvent&>(event);
  // The size is checked before the block is copied into a stream, so an oversized block costs
  // nothing.
  if (data.mBlock.empty() || data.mBlock.size() > Net::kMPBlockBytes) return;
  NetBitStream stream;
  stream.WriteBytes(data.mBlock.data(), static_cast<uint32_t>(data.mBlock.size()));
  BLNetArchive block(stream);
  ReadObjectDeltas(*scene, block);
}

void OnCreateObject(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  const auto& create = static_cast<const Net::MPCreateObjectEvent&>(event);
  // Identifiers of 0 or less are refused before the prototype lookup, so such an event loads no
  // file.
  if (scene == nullptr || create.mObjectId <= 0) return;
  Prototype* prototype = PeerPrototype(create.mPrototype);
  if (prototype == nullptr) return;
  // An identifier the client already has keeps its actor (AddActor deletes the newcomer).
  if (EGenericObject* object = scene->CreateObjectFromPrototype(prototype, create.mObjectId))
    scene->AddActor(object, false);
}

void OnCreateActor(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  const auto& create = static_cast<const Net::MPCreateActorEvent&>(event);
  // A kind must be exactly one bit, at most kMPMaxActorKindBit. For 8, 8 & 7 is 0 and it passes;
  // for 12, 12 & 11 is 8 and it is refused. The test for positive values comes first, so the
  // subtraction cannot overflow.
  if (scene == nullptr || create.mActorId <= 0 || create.mKind <= 0 || create.mKind > Net::kMPMaxActorKindBit ||
      (create.mKind & (create.mKind - 1)) != 0)
    return;
  // A kind without a class of the scene's creates nothing.
  if (Actor* actor = scene->CreateActor(static_cast<uint32_t>(create.mKind), create.mActorId, false))
    scene->AddActor(actor, create.mHighRange);
}

void OnRemoveObject(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  // Looks among all actors, not only generic objects, since OnCreateActor adds other kinds under
  // the same identifiers.
  if (Actor* actor = scene->FindActor(static_cast<const Net::MPRemoveObjectEvent&>(event).mId))
    scene->RemoveActor(actor);
}

void OnEnablePhysics(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  // Events 28 and 29 share this base type, which is why both physics handlers can pass the record
  // to Place.
  const auto& transform = static_cast<const Net::MPObjectTransformEvent&>(event);
  EGenericObject* object = scene->FindGenericObject(transform.mObjectId);
  if (object == nullptr || !eng::Finite(transform.mPosition)) return;
  // Placed before physics starts, so that the simulation begins from the host's position and
  // rotation rather than from wherever the client had the object.
  Place(*object, transform);
  object->EnablePhysics();
}

void OnDisablePhysics(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& transform = static_cast<const Net::MPObjectTransformEvent&>(event);
  EGenericObject* object = scene->FindGenericObject(transform.mObjectId);
  if (object == nullptr || !eng::Finite(transform.mPosition)) return;
  // The reverse order of OnEnablePhysics: the simulation is stopped first, so the host's transform
  // is the last one applied and the object rests there.
  object->DisablePhysics();
  Place(*object, transform);
}

void OnPhysicsNoEffect(Net::MPEvent&) {}

void OnApplyForce(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& force = static_cast<const Net::MPApplyForceEvent&>(event);
  EGenericObject* object = scene->FindGenericObject(force.mObjectId);
  if (object != nullptr && Bounded(force.mForce)) object->ApplyImpulse(force.mForce);
}

void OnApplyBodyForce(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& force = static_cast<const Net::MPApplyBodyForceEvent&>(event);
  EGenericObject* object = scene->FindGenericObject(force.mObjectId);
  if (object == nullptr || !Bounded(force.mForce) || !eng::Finite(force.mPoint)) return;
  const Prototype* prototype = object->GetPrototype();
  // An object without a prototype counts as having no bodies, so every index is refused. With 3
  // bodies, indices 0 to 2 pass.
  const size_t bodies = prototype != nullptr ? prototype->mPhysicsObject.bodies.size() : 0;
  if (force.mBody >= bodies) return;
  object->ApplyForce(force.mBody, force.mForce, force.mPoint);
}

void OnExplodeVehicle(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  // The cast yields null both for an unknown identifier and for an actor of another class, so one
  // test covers both.
  if (auto* vehicle = dynamic_cast<EGenericObject*>(scene->FindVehicle(static_cast<const Net::MPExplodeVehicleEvent&>(event).mId)))
    vehicle->Explode();
}

void OnAddFirehose(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& hose = static_cast<const Net::MPAddFirehoseEvent&>(event);
  auto* person = dynamic_cast<EGenericObject*>(scene->FindPerson(hose.mPersonId));
  EGenericObject* object = scene->FindGenericObject(hose.mObjectId);
  // The two identifiers come from the event independently and may name the same object; a hose
  // needs two different ends.
  if (person != nullptr && object != nullptr && person != object) scene->AddHose(person, object, hose.mHoseId);
}

void OnRemoveFirehose(Net::MPEvent& event) {
  if (EScene* scene = ClientScene(event)) scene->RemoveHose(static_cast<const Net::MPRemoveFirehoseEvent&>(event).mId);
}

void OnChangePrototype(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& change = static_cast<const Net::MPChangePrototypeEvent&>(event);
  // The temporary wide string lives until the end of the full statement, so the pointer is valid
  // during the call but must not be kept after it.
  if (EGenericObject* object = scene->FindGenericObject(change.mObjectId))
    object->ApplyPeerPrototype(change.mPrototype.ToWide().GetText());
}

void OnAddBloodspot(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& spot = static_cast<const Net::MPAddBloodspotEvent&>(event);
  // The finite tests are needed beside the range test: a NaN size is neither below 0 nor above the
  // limit and would pass the comparisons.
  if (!eng::Finite(spot.mPosition) || !std::isfinite(spot.mSize) || !std::isfinite(spot.mTime) || spot.mSize < 0.0f ||
      spot.mSize > kMaxBloodSpotSize)
    return;
  // A negative identifier means a spot without a person. A person the client cannot find gives
  // null as well, and the spot is still laid.
  auto* person = spot.mPersonId >= 0 ? dynamic_cast<EGenericObject*>(scene->FindPerson(spot.mPersonId)) : nullptr;
  // Allocated only after all checks, since a return between here and AddSpot would leak it.
  auto* blood = new EBloodSpot();
  blood->Init(person, spot.mPosition.x, spot.mPosition.y, spot.mPosition.z, 1.0f, spot.mSize, spot.mTime,
              spot.mFullSize);
  scene->AddSpot(blood);
}

void OnChildEnabled(Net::MPEvent& event) {
  EScene* scene = ClientScene(event);
  if (scene == nullptr) return;
  const auto& child = static_cast<const Net::MPChildEnabledEvent&>(event);
  if (EGenericObject* object = scene->FindGenericObject(child.mObjectId)) object->SetChildState(child.mChildId, child.mEnabled);
}

}  // namespace replication_events
