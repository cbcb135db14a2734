/*
 * Implements thirteen kinds of postponed clean-up on the map, such as removing bodies and wrecks,
 * putting trees and moved objects back, hiding liquids and reopening areas. A marker keeps the
 * identifier of its target plus whatever is needed to rebuild it, because the target may be gone
 * when the marker acts. CheckObject judges the target and CheckSurroundings the area around it;
 * both answer kGoOn, kKeepWaiting or kRestart, and Apply makes the change in the scene.
 * SerializeTo and SerializeFrom of a type must handle the same fields in the same order, after the
 * base class's part. Scene, prototype manager and route finder are fetched at each use and may be
 * null.
 */
#include "game/freeplay/destruction_marker_types.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/pathcheck.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// Null until SetAnimalCadaverQuery is called; the killed-person marker then leaves out its cadaver
// test.
AnimalCadaverQuery gAnimalCadaverQuery = nullptr;

// The burn state that the unburn marker passes to SetBurnState.
constexpr int32_t kIntact = 1;
// The route finder's filter of the stored shapes' collision test.
constexpr int32_t kShapeCollisionFilter = 20;
// What the liquid marker clears from its area: objects, vehicles and persons.
constexpr uint32_t kLiquidAreaKinds = AK_OBJECT | AK_VEHICLE | AK_PERSON;
// Terrain class given to an area by the liquid and free-area markers. It is handed over as text,
// so the spelling matters.
constexpr const char* kFreelyAccessible = "Freely accessible";
// Of the plain objects found in a liquid's area, those with exactly this name are removed.
constexpr const char16_t* kSignalName = u"fgrr_signal";
// Type 11's square and the reserved type 10's radius (metres).
constexpr float kRemoveActorRadius = 10.0f;
constexpr float kShowObjectRadius = 10.0f;

// Null when there is no scene. The callers treat that as nothing found and nothing to do.
EScene* Scene() { return EScene::Get(); }

// Gives null in three cases: no scene, no object with the identifier, or an object of another
// class than T.
template <typename T>
T* FindAs(int32_t id) {
  EScene* scene = Scene();
  return scene != nullptr ? dynamic_cast<T*>(scene->FindGenericObject(id)) : nullptr;
}

// Zero and negative identifiers both count as not attached.
bool IsAttached(const EGenericObject& object) { return object.mAttachedToID > 0; }

// Inside a vehicle or house, or hidden, or burning.
bool IsBusy(const EGenericObject& object) {
  // A container identifier of -1 means the object is in no container; 0 is already a real one.
  return object.mContainerID != -1 || object.IsHidden() || object.IsBurning();
}

// Unlike IsBusy this ignores burning, and for persons it also looks at the vehicle and the open
// house they are in. Vehicle identifiers count from 0, so only negative ones mean no vehicle.
bool IsEnclosedOrHidden(const EGenericObject& object) {
  if (object.mContainerID != -1 || object.IsHidden()) return true;
  const auto* person = dynamic_cast<const EPerson*>(&object);
  return person != nullptr && (person->GetVehicleId() >= 0 || person->GetOpenHouse() != nullptr);
}

// Compares addresses in the scene's own selection list; without a scene nothing is selected.
bool IsSelectedLocally(const EGenericObject& object) {
  const EScene* scene = Scene();
  if (scene == nullptr) return false;
  for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
    if (node->mValue == &object) return true;
  return false;
}

// Deselects before removing, so that no player's selection still names the object when it leaves
// the scene. Callers do not touch the object after this call, and null is accepted.
void RemoveFromScene(EGenericObject* object) {
  EScene* scene = Scene();
  if (scene == nullptr || object == nullptr) return;
  scene->DeselectForAllPlayers(object);
  scene->RemoveGenericObject(object);
}

// A prototype name from a savegame: a device URL ("mod:Prototypes/...") whose path could leave
// its device is dropped (the marker then acts as for a missing prototype).
void KeepSafeName(BLString& name) {
  if (!name.IsEmpty() && !BLUrlStaysInDevice(name.GetText())) name = BLString();
}

// Null for an empty name, a path that leaves its device, or a missing manager. The path is tested
// here too because names taken from live objects by the constructors never pass through
// KeepSafeName. Callers answer null by creating nothing.
Prototype* FindPrototype(const BLString& name) {
  PrototypeManager* prototypes = PrototypeManager::Get();
  if (prototypes == nullptr || name.IsEmpty() || !BLUrlStaysInDevice(name.GetText())) return nullptr;
  return prototypes->GetPrototype(name.ToWide());
}

// The object made from the prototype and added to the scene, with the prototype's placement
// kind; null when the prototype gives another kind than the one asked for (0: any).
EGenericObject* AddFromPrototype(Prototype* prototype, uint32_t kind) {
  EScene* scene = Scene();
  if (scene == nullptr || prototype == nullptr) return nullptr;
  EGenericObject* made = scene->CreateObjectFromPrototype(prototype, -1);
  if (made == nullptr) return nullptr;
  // The kind is compared before the object joins the scene, so a mismatch can simply be deleted
  // here. For example, a marker asking for AK_VEHICLE whose prototype now yields a plain object
  // gets null, and the scene stays as it was.
  if (kind != 0 && made->GetKind() != kind) {
    delete made;
    return nullptr;
  }
  // From here on the result of AddActor is used, not the pointer that was passed in.
  auto* object = dynamic_cast<EGenericObject*>(scene->AddActor(made, false));
  if (object != nullptr) object->mPlacement = prototype->mPlacement;
  return object;
}

// Sets the pose and raises the pending flag before ApplyPlacement is called; keep that order,
// since the call is meant to act on the new pose.
void PlaceAt(EGenericObject& object, const eng::Vec4& position, const eng::Mat3& rotation) {
  object.SetPosition(position.x, position.y, position.z);
  object.SetRotation(rotation);
  object.mPlacementPending = true;
  object.ApplyPlacement();
}

// The square tests take their half side in metres.
float Meters(float units) { return units / EDestructionMarker::MetersToUnits(1.0f); }

// The object's route-finder shapes as copies placed at the pose.
void CopyShapesAt(const EGenericObject& object, const eng::Vec4& position, const eng::Mat3& rotation,
                  MarkerShapes& out, float* largestRadius) {
  // Emptied first, so without a route finder the list stays empty and AnyCollides later reports no
  // collision.
  out.boxes.clear();
  const ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return;
  std::vector<ECollisionBox> boxes;
  finder->CopyObjectShapes(boxes, &object, 0.0f);
  float largest = 0.0f;
  for (ECollisionBox& box : boxes) {
    // MarkerShapes::Read refuses a longer list, so an object with more shapes has to be cut here
    // or its savegame would not load.
    if (static_cast<int32_t>(out.boxes.size()) >= kMarkerShapeLimit) break;
    // The box keeps its offset and turn relative to the object.
    box.SetPose(eng::Xyz(position), rotation, true);
    // Only the shapes that are kept count towards the largest radius; an object without shapes
    // gives 0.
    largest = std::max(largest, box.GetBox().GetRadius2D());
    out.boxes.push_back(box);
  }
  if (largestRadius != nullptr) *largestRadius = largest;
}

// For markers that treat both cases alike. Types that wait for a unit but restart for a fire call
// the two tests separately.
bool AnyPlayerUnitOrBurning(const eng::Vec4& centre, float radiusMeters) {
  return EDestructionMarker::AnyPlayerUnit(centre, radiusMeters) || EDestructionMarker::AnyBurning(centre, radiusMeters);
}

}  // namespace

// Passing null switches the cadaver test off again.
void SetAnimalCadaverQuery(AnimalCadaverQuery query) { gAnimalCadaverQuery = query; }

// ---- stored shapes ----

bool MarkerShapes::Write(BLArchive& archive) const {
  archive.WriteInt32(static_cast<int32_t>(boxes.size()));
  for (const ECollisionBox& box : boxes)
    if (!box.SerializeTo(archive)) return false;
  return !archive.HasFailed();
}

bool MarkerShapes::Read(BLArchive& archive) {
  boxes.clear();
  int32_t count = -1;
  archive.ReadInt32(count);
  // The range is checked before the resize, so a damaged count can neither turn into a huge
  // allocation nor wrap round from a negative number. Zero is valid and gives a marker without
  // shapes.
  if (archive.HasFailed() || count < 0 || count > kMarkerShapeLimit) return false;
  boxes.resize(static_cast<size_t>(count));
  for (ECollisionBox& box : boxes)
    if (!box.SerializeFrom(archive)) return false;
  return !archive.HasFailed();
}

// True as soon as one stored shape hits something. An empty list or a missing route finder counts
// as free ground.
bool MarkerShapes::AnyCollides() const {
  const ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return false;
  for (const ECollisionBox& box : boxes) {
    // The test gets a copy, so the stored shape keeps its pose for the next check and for saving.
    ECollisionBox probe = box;
    if (finder->HasShapeCollision(nullptr, probe, kShapeCollisionFilter, false, 0)) return true;
  }
  return false;
}

// ---- 0: chopped tree ----

EDestructionMarkerChoppedTree::EDestructionMarkerChoppedTree(const EGenericObject& tree, const eng::Vec4& standing,
                                                             const eng::Mat3& rotation)
    : EDestructionMarker(kType, tree.GetId(), standing), mRotation(rotation) {
  // Without a prototype the name stays empty, FindPrototype later returns null, and Apply ends
  // without planting anything.
  if (tree.GetPrototype() != nullptr) mPrototype = tree.GetPrototype()->GetFileName();
  // The shapes are placed at the standing pose handed in, not at the pose the tree has now,
  // because that is where the new tree must fit.
  CopyShapesAt(tree, standing, rotation, mShapes, &mSize);
}

bool EDestructionMarkerChoppedTree::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteString(mPrototype);
  archive.WriteMat3(mRotation);
  archive.WriteFloat(mSize);
  return mShapes.Write(archive);
}

bool EDestructionMarkerChoppedTree::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadString(mPrototype);
  archive.ReadMat3(mRotation);
  archive.ReadFloat(mSize);
  // A NaN or infinite size would spoil each half side computed from it in CheckSurroundings, so
  // such a record is refused.
  if (archive.HasFailed() || !std::isfinite(mSize) || !mShapes.Read(archive)) return false;
  KeepSafeName(mPrototype);
  return true;
}

// Each half side is the tree's largest shape radius in metres plus a clearance. With a radius of 2
// m and a choppedTreeNoPeople of 10, persons and vehicles are looked for within 12 m of the centre
// along each axis. The stored shapes are tried last, against whatever else stands on the spot.
int32_t EDestructionMarkerChoppedTree::CheckSurroundings() {
  const CleanupParameters& p = Parameters();
  const float size = Meters(mSize);
  if (AnyPersonOrVehicle(mPosition, size + p.choppedTreeNoPeople)) return kKeepWaiting;
  if (AnyBurningOrBurnt(mPosition, size + p.choppedTreeNoFire)) return kKeepWaiting;
  if (mShapes.AnyCollides()) return kKeepWaiting;
  return kGoOn;
}

void EDestructionMarkerChoppedTree::Apply() {
  Prototype* prototype = FindPrototype(mPrototype);
  // Kind 0 accepts whatever the prototype makes. The tree is a new object; the marker does not
  // look up the chopped one.
  EGenericObject* tree = prototype != nullptr ? AddFromPrototype(prototype, 0) : nullptr;
  if (tree != nullptr) PlaceAt(*tree, mPosition, mRotation);
}

// ---- 1: killed person ----

EDestructionMarkerKilledPerson::EDestructionMarkerKilledPerson(const EPerson& person)
    : EDestructionMarker(kType, person), mRestartsLeft(person.IsAnimal() ? 0 : kPersonRestarts) {}

bool EDestructionMarkerKilledPerson::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteInt32(mRestartsLeft);
  return !archive.HasFailed();
}

bool EDestructionMarkerKilledPerson::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadInt32(mRestartsLeft);
  return !archive.HasFailed();
}

// Spends one restart per check that gets past all the tests above the countdown. A body that is
// being viewed, carried, hidden, selected or, for an animal, reported by the query restarts or
// waits without using any up.
int32_t EDestructionMarkerKilledPerson::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  auto* person = FindAs<EPerson>(mObjectId);
  if (person == nullptr) return kGoOn;
  if (IsAttached(*person) || IsEnclosedOrHidden(*person)) return kRestart;
  if (person->IsAnimal() && gAnimalCadaverQuery != nullptr && gAnimalCadaverQuery(mObjectId)) return kRestart;
  if (IsSelectedLocally(*person)) return kRestart;
  // Tests the value from before the decrement, so a count of 2 gives restart (2), restart (1),
  // then go on (0). The count may fall below zero when CheckSurroundings holds the marker back
  // afterwards; later checks then still go on.
  const int32_t before = mRestartsLeft--;
  return before >= 1 ? kRestart : kGoOn;
}

int32_t EDestructionMarkerKilledPerson::CheckSurroundings() {
  const EGenericObject* person = GetObject();
  // Follows the body if it has been moved; the recorded position serves only when the person no
  // longer exists.
  const eng::Vec4 at = person != nullptr ? eng::Point(person->mPosition) : mPosition;
  return AnyPlayerUnit(at, Parameters().killedPerson) ? kKeepWaiting : kGoOn;
}

void EDestructionMarkerKilledPerson::Apply() { RemoveFromScene(GetObject()); }

// ---- 2: delete object ----

int32_t EDestructionMarkerDeleteObject::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  const EGenericObject* object = GetObject();
  // A missing object is not an error: the marker goes on, and RemoveFromScene ignores the null, so
  // the marker ends quietly.
  if (object == nullptr) return kGoOn;
  return IsBusy(*object) ? kRestart : kGoOn;
}

int32_t EDestructionMarkerDeleteObject::CheckSurroundings() {
  const EGenericObject* object = GetObject();
  const eng::Vec4 at = object != nullptr ? eng::Point(object->mPosition) : mPosition;
  const float r = Parameters().deleteObject;
  // Player units and fire leave the marker in its place in the queue, while people who still need
  // help send it back to the tail. The first test wins when both apply.
  if (AnyPlayerUnit(at, r) || AnyBurning(at, r)) return kKeepWaiting;
  if (AnyEnclosedPersonCar(at, r) || AnyFreeInjuredPerson(at, r)) return kRestart;
  return kGoOn;
}

void EDestructionMarkerDeleteObject::Apply() { RemoveFromScene(GetObject()); }

// ---- 3: delete wreck ----

bool EDestructionMarkerDeleteWreck::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteBool(mKeepWhenEnclosed);
  return !archive.HasFailed();
}

bool EDestructionMarkerDeleteWreck::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  // Older records do not contain the flag. Reading it from them would take bytes that belong to
  // the next marker and shift the rest of the block.
  mKeepWhenEnclosed = false;
  if (archive.GetVersion() >= kKeepFlagVersion) archive.ReadBool(mKeepWhenEnclosed);
  return !archive.HasFailed();
}

int32_t EDestructionMarkerDeleteWreck::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  const EGenericObject* object = GetObject();
  if (object == nullptr) return kGoOn;
  if (object->mContainerID != -1 || object->IsHidden() || IsAttached(*object)) return kRestart;
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  // While mKeepWhenEnclosed is false, an enclosed person holds the wreck back. When it is true,
  // this test and the one for enclosed persons nearby are both skipped.
  if (!mKeepWhenEnclosed && vehicle != nullptr && vehicle->HasEnclosedPerson()) return kRestart;
  return object->IsBurning() ? kRestart : kGoOn;
}

int32_t EDestructionMarkerDeleteWreck::CheckSurroundings() {
  const EGenericObject* object = GetObject();
  const eng::Vec4 at = object != nullptr ? eng::Point(object->mPosition) : mPosition;
  // The hide-object and free-area markers use this same parameter, so changing it moves their
  // distances too.
  const float r = Parameters().deleteWreck;
  if (AnyPlayerUnit(at, r) || AnyBurning(at, r)) return kKeepWaiting;
  if ((!mKeepWhenEnclosed && AnyEnclosedPersonCar(at, r)) || AnyFreeInjuredPerson(at, r)) return kRestart;
  return kGoOn;
}

// Takes the wreck apart from the inside: transported persons, passengers, towed objects, the
// linked object and finally the wreck. Each one is released from the vehicle before it leaves the
// scene, so the vehicle's lists never name something already removed.
void EDestructionMarkerDeleteWreck::Apply() {
  EScene* scene = Scene();
  auto* object = GetObject();
  if (scene == nullptr || object == nullptr) return;
  if (auto* vehicle = dynamic_cast<EVehicle*>(object)) {
    // Copies: each removal changes the vehicle's lists.
    const std::vector<int32_t> cargo = vehicle->GetTransported();
    for (int32_t id : cargo) {
      auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(id));
      // An identifier that no longer leads to a person is passed over and stays in the vehicle's
      // list.
      if (person == nullptr) continue;
      vehicle->RemoveTransported(person);
      RemoveFromScene(person);
    }
    const std::vector<int32_t> passengers = vehicle->GetPassengers();
    for (int32_t id : passengers) {
      auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(id));
      if (person == nullptr) continue;
      vehicle->RemovePassenger(person);
      RemoveFromScene(person);
    }
    std::vector<int32_t> towed;
    // Only the identifiers are gathered here, because detaching changes mAttachments and would
    // upset a loop running over it.
    for (const auto& attachment : vehicle->mAttachments) towed.push_back(attachment.id);
    for (int32_t id : towed) {
      EGenericObject* trailer = scene->FindGenericObject(id);
      if (trailer == nullptr) continue;
      vehicle->DetachTowedObject(trailer);
      RemoveFromScene(trailer);
    }
  }
  // An object linked to itself must not be removed here, since it is still used below and removed
  // at the end.
  if (EGenericObject* linked = object->FindLinkedObject(); linked != nullptr && linked != object) RemoveFromScene(linked);
  object->mLinkName = BLWString();
  RemoveFromScene(object);
}

// ---- 4: unburn object ----

int32_t EDestructionMarkerUnburnObject::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  const EGenericObject* object = GetObject();
  if (object == nullptr) return kGoOn;
  return IsBusy(*object) || IsAttached(*object) ? kRestart : kGoOn;
}

int32_t EDestructionMarkerUnburnObject::CheckSurroundings() {
  // Measures around the recorded position, not around the place where the object stands now.
  const float r = Parameters().unburnObject;
  if (AnyPlayerUnit(mPosition, r)) return kKeepWaiting;
  return AnyBurning(mPosition, r) ? kRestart : kGoOn;
}

void EDestructionMarkerUnburnObject::Apply() {
  EGenericObject* object = GetObject();
  if (object == nullptr) return;
  object->SetBurnState(kIntact, false);
  // Resetting the object's burn state does not touch the values held by its fire objects, so each
  // is put back by hand. Activate comes last and so finds the reset values. Entries that are not
  // EFireObject are skipped.
  for (Actor* actor : object->mFireObjects) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    if (fire == nullptr) continue;
    fire->mTemperature = 0.0f;
    fire->mHeat = 0.0f;
    fire->mEnergy = 1.0f;
    fire->mBurning = false;
    fire->mExploded = false;
    fire->mFinished = false;
    fire->mEventId = -1;
    fire->Activate();
  }
}

// ---- 5: restore position ----

EDestructionMarkerRestorePosition::EDestructionMarkerRestorePosition(const EGenericObject& object)
    : EDestructionMarker(kType, object),
      mRotation(object.mRotation),
      mKind(static_cast<int32_t>(object.GetKind())),
      mSize(object.GetRadius2D()),
      mBurnState(object.mObjectState) {
  if (object.GetPrototype() != nullptr) mPrototype = object.GetPrototype()->GetFileName();
  mName = object.GetName();
  // No radius is wanted from the shapes, as mSize already holds the object's own.
  CopyShapesAt(object, eng::Point(object.mPosition), object.mRotation, mShapes, nullptr);
}

bool EDestructionMarkerRestorePosition::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteString(mPrototype);
  archive.WriteString(mName);
  archive.WriteMat3(mRotation);
  archive.WriteInt32(mKind);
  archive.WriteFloat(mSize);
  archive.WriteInt32(mBurnState);
  return mShapes.Write(archive);
}

bool EDestructionMarkerRestorePosition::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadString(mPrototype);
  archive.ReadString(mName);
  archive.ReadMat3(mRotation);
  archive.ReadInt32(mKind);
  archive.ReadFloat(mSize);
  archive.ReadInt32(mBurnState);
  if (archive.HasFailed() || !std::isfinite(mSize) || !mShapes.Read(archive)) return false;
  KeepSafeName(mPrototype);
  return true;
}

int32_t EDestructionMarkerRestorePosition::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  const EGenericObject* object = GetObject();
  if (object == nullptr) return kGoOn;
  if (IsBusy(*object) || IsAttached(*object)) return kRestart;
  // An object that physics is still moving has not reached its final place, so the marker starts
  // over until it rests.
  return object->mPhysicsResting ? kGoOn : kRestart;
}

// Checks two places: where the object is now, since it will vanish from there, and where it will
// reappear. At both, a player unit means waiting and a fire means restarting. Without the object
// only the destination counts.
int32_t EDestructionMarkerRestorePosition::CheckSurroundings() {
  const CleanupParameters& p = Parameters();
  const float size = Meters(mSize);
  const EGenericObject* object = GetObject();
  if (object != nullptr) {
    const eng::Vec4 now = eng::Point(object->mPosition);
    if (AnyPlayerUnit(now, size + p.restoreSource)) return kKeepWaiting;
    if (AnyBurning(now, size + p.restoreSource)) return kRestart;
  }
  if (AnyPlayerUnit(mPosition, size + p.restoreDestination)) return kKeepWaiting;
  if (AnyBurning(mPosition, size + p.restoreDestination)) return kRestart;
  // With no object left to test, the stored shapes stand in for it. Otherwise the object is tried
  // at the old pose itself.
  if (object == nullptr) return mShapes.AnyCollides() ? kKeepWaiting : kGoOn;
  return object->TestCollisionAt(eng::Xyz(mPosition), mRotation) ? kKeepWaiting : kGoOn;
}

void EDestructionMarkerRestorePosition::Apply() {
  EGenericObject* object = GetObject();
  // Only vehicles are replaced for a changed state; a plain object is moved back in whatever state
  // it is in.
  if (object != nullptr && object->GetKind() == AK_VEHICLE && object->mObjectState != mBurnState) {
    // Damaged since it was moved: made anew from its prototype.
    RemoveFromScene(object);
    // Cleared so that the next block builds the replacement, and so that the removed object is not
    // placed below.
    object = nullptr;
  }
  if (object == nullptr) {
    const uint32_t kind = static_cast<uint32_t>(mKind);
    // The kind may come from a savegame. Anything other than a plain object or vehicle, a person
    // for instance, is not made anew.
    if (kind != AK_OBJECT && kind != AK_VEHICLE) return;
    Prototype* prototype = FindPrototype(mPrototype);
    object = prototype != nullptr ? AddFromPrototype(prototype, kind) : nullptr;
    if (object == nullptr) return;
    // A newly made object gets the old name back, so that lookups by name find it again.
    object->SetName(mName.ToWide());
  }
  PlaceAt(*object, mPosition, mRotation);
}

// ---- 6: sliceable car (reserved) ----

bool EDestructionMarkerSliceableCar::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteString(mPrototype);
  archive.WriteString(mVehicleName);
  archive.WriteString(mPersonPrototype);
  archive.WriteString(mPersonName);
  archive.WriteInt32(mKind);
  archive.WriteInt32(mBurnState);
  archive.WriteFloat(mSize);
  archive.WriteFloat(mPersonSize);
  archive.WriteVec3(mPersonPosition);
  archive.WriteMat3(mRotation);
  archive.WriteMat3(mPersonRotation);
  archive.WriteInt32(mPersonKind);
  if (!mShapes.Write(archive)) return false;
  archive.WriteFloat(mWaitFactor);
  archive.WriteInt32(mCountdown);
  archive.WriteBool(mEnclosed);
  return !archive.HasFailed();
}

bool EDestructionMarkerSliceableCar::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadString(mPrototype);
  archive.ReadString(mVehicleName);
  archive.ReadString(mPersonPrototype);
  archive.ReadString(mPersonName);
  archive.ReadInt32(mKind);
  archive.ReadInt32(mBurnState);
  archive.ReadFloat(mSize);
  archive.ReadFloat(mPersonSize);
  archive.ReadVec3(mPersonPosition);
  archive.ReadMat3(mRotation);
  archive.ReadMat3(mPersonRotation);
  archive.ReadInt32(mPersonKind);
  // The shapes sit in the middle of the record; the wait factor, countdown and enclosed flag
  // follow them and can only be read once the shapes have been read in full.
  if (archive.HasFailed() || !mShapes.Read(archive)) return false;
  archive.ReadFloat(mWaitFactor);
  archive.ReadInt32(mCountdown);
  archive.ReadBool(mEnclosed);
  if (archive.HasFailed()) return false;
  KeepSafeName(mPrototype);
  KeepSafeName(mPersonPrototype);
  return true;
}

int32_t EDestructionMarkerSliceableCar::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  // Counts down as the killed-person marker does: starting from 1, the first check restarts and
  // the second goes on.
  const int32_t before = mCountdown--;
  return before > 0 ? kRestart : kGoOn;
}

// Restarts while a vehicle or person with a stored name is still in the scene, then waits while
// something that could move away blocks the stored shapes.
int32_t EDestructionMarkerSliceableCar::CheckSurroundings() {
  const EScene* scene = Scene();
  if (scene == nullptr) return kGoOn;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* object = static_cast<const EGenericObject*>(node->mValue);
    const BLString& name = object->GetName();
    // Unnamed objects are passed over; otherwise a marker with an empty stored name would match
    // each of them and never act.
    if (name.IsEmpty()) continue;
    if (object->GetKind() == AK_VEHICLE && name == mVehicleName) return kRestart;
    if (object->GetKind() == AK_PERSON && name == mPersonName) return kRestart;
  }
  const ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return kGoOn;
  constexpr uint32_t kMovableFlags = OF_BULLDOZABLE | OF_TRANSPORTABLE | OF_PULLABLE | OF_RECOVERABLE | OF_FLOTSAM | OF_CARRYABLE;
  for (const ECollisionBox& stored : mShapes.boxes) {
    ECollisionBox probe = stored;
    CollisionShapeSet found;
    finder->FindShapeCollisions(nullptr, probe, found, 0);
    for (ECollisionObject* shape : found) {
      const EGenericObject* owner = scene->FindGenericObject(shape->GetOwner());
      if (owner == nullptr) continue;
      const uint32_t kind = owner->GetKind();
      if ((kind & (AK_PERSON | AK_VEHICLE)) != 0) return kKeepWaiting;
      // Fixed scenery does not hold the car back. A plain object counts only if physics drives it
      // or one of the movable flags is set, as it may be cleared away later.
      if (kind == AK_OBJECT && (owner->mPhysicsDriven || (owner->mFlags & kMovableFlags) != 0)) return kKeepWaiting;
    }
  }
  return kGoOn;
}

void EDestructionMarkerSliceableCar::Apply() {
  Prototype* prototype = FindPrototype(mPrototype);
  EGenericObject* car = prototype != nullptr ? AddFromPrototype(prototype, AK_VEHICLE) : nullptr;
  if (car == nullptr) return;
  car->SetName(mVehicleName.ToWide());
  PlaceAt(*car, mPosition, mRotation);
  // The state is set after placement, and only if the prototype's own differs from the stored one.
  if (car->mObjectState != mBurnState) car->SetBurnState(mBurnState, false);
}

// ---- 7: hide object ----

int32_t EDestructionMarkerHideObject::CheckObject() {
  if (const int32_t held = HoldWhileViewed(); held != kGoOn) return held;
  const EGenericObject* object = GetObject();
  if (object == nullptr) return kGoOn;
  return IsBusy(*object) ? kRestart : kGoOn;
}

int32_t EDestructionMarkerHideObject::CheckSurroundings() {
  const EGenericObject* object = GetObject();
  const eng::Vec4 at = object != nullptr ? eng::Point(object->mPosition) : mPosition;
  return AnyPlayerUnitOrBurning(at, Parameters().deleteWreck) ? kKeepWaiting : kGoOn;
}

// The object stays in the scene, so its identifier remains valid and it can be shown again.
void EDestructionMarkerHideObject::Apply() {
  if (EGenericObject* object = GetObject()) object->Hide();
}

// ---- 8: liquid ----

EDestructionMarkerLiquid::EDestructionMarkerLiquid(const Actor& liquid, int32_t virtualObjectId, int32_t waitingPointId,
                                                   bool clearArea)
    : EDestructionMarker(kType, liquid.GetId(), liquid.GetCenter()),
      mVirtualObjectId(virtualObjectId),
      mWaitingPointId(waitingPointId),
      mClearArea(clearArea) {}

bool EDestructionMarkerLiquid::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteInt32(mVirtualObjectId);
  archive.WriteInt32(mWaitingPointId);
  archive.WriteBool(mClearArea);
  return !archive.HasFailed();
}

bool EDestructionMarkerLiquid::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadInt32(mVirtualObjectId);
  archive.ReadInt32(mWaitingPointId);
  archive.ReadBool(mClearArea);
  return !archive.HasFailed();
}

int32_t EDestructionMarkerLiquid::CheckSurroundings() {
  const EScene* scene = Scene();
  // The identifier belongs to a liquid here, so it is looked up with FindLiquid and not among the
  // generic objects.
  const Actor* liquid = scene != nullptr ? scene->FindLiquid(mObjectId) : nullptr;
  if (liquid == nullptr) return kGoOn;
  // The margin is in world units like the radius, so the two are added before the conversion to
  // metres.
  const float half = Meters(liquid->GetRadius2D() + kMarginUnits);
  return AnyPlayerUnitOrBurning(liquid->GetCenter(), half) ? kKeepWaiting : kGoOn;
}

// Switches off the waiting point, hides the liquid, clears the area if asked to, and opens the
// terrain last. Each part is skipped on its own when its actor is missing, so a lost waiting point
// does not keep the area closed.
void EDestructionMarkerLiquid::Apply() {
  EScene* scene = Scene();
  if (scene == nullptr) return;
  if (mWaitingPointId != -1) {
    if (auto* point = dynamic_cast<WaitingPoint*>(scene->FindActor(mWaitingPointId))) point->SetActive(false);
  }
  if (Actor* liquid = scene->FindLiquid(mObjectId)) liquid->Hide();
  auto* area = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(mVirtualObjectId));
  ERouteFinder* finder = ERouteFinder::Get();
  if (mClearArea && area != nullptr) {
    if (finder != nullptr) finder->UpdateTerrainClass(area);
    // Has to run before GetFoundObjects is read, as it gathers the actors of the wanted kinds.
    area->CheckObjects(kLiquidAreaKinds);
    // Copies of the identifiers: removing changes the scene while the list is walked.
    std::vector<int32_t> found;
    for (Actor* actor : area->GetFoundObjects()) found.push_back(actor->GetId());
    for (int32_t id : found) {
      EGenericObject* object = scene->FindGenericObject(id);
      // An object listed earlier may have gone with one removed before it, so each identifier is
      // looked up afresh.
      if (object == nullptr) continue;
      bool remove = false;
      if (object->GetKind() == AK_PERSON) {
        // Persons in a vehicle, container or house, and hidden ones, stay.
        remove = !IsEnclosedOrHidden(*object);
      } else if (object->GetKind() == AK_VEHICLE) {
        // Only civil vehicles are taken away, and a burning or hidden one is left alone.
        remove = object->IsCivil() && !object->IsBurning() && !object->IsHidden();
      } else if (object->GetKind() == AK_OBJECT) {
        remove = object->GetName().ToWide() == BLWString(kSignalName);
      }
      if (remove) RemoveFromScene(object);
    }
  }
  if (area != nullptr) {
    // Done whether or not the area was cleared. The route finder is told afterwards, so that it
    // sees the added class.
    area->AddTerrainClass(BLString(kFreelyAccessible));
    if (finder != nullptr) finder->UpdateTerrainClass(area);
  }
}

// ---- 9: respawn person (reserved) ----

bool EDestructionMarkerRespawnPerson::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteVec3(mSpawnPosition);
  archive.WriteMat3(mRotation);
  archive.WriteString(mPrototype);
  return !archive.HasFailed();
}

bool EDestructionMarkerRespawnPerson::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadVec3(mSpawnPosition);
  archive.ReadMat3(mRotation);
  archive.ReadString(mPrototype);
  if (archive.HasFailed()) return false;
  KeepSafeName(mPrototype);
  return true;
}

void EDestructionMarkerRespawnPerson::Apply() {
  Prototype* prototype = FindPrototype(mPrototype);
  EGenericObject* person = prototype != nullptr ? AddFromPrototype(prototype, AK_PERSON) : nullptr;
  if (person == nullptr) return;
  // Uses the separate spawn position, not the marker's own, and leaves the person hidden:
  // something else has to show it.
  person->SetPosition(mSpawnPosition.x, mSpawnPosition.y, mSpawnPosition.z);
  person->SetRotation(mRotation);
  person->Hide();
}

// ---- 10: show object (reserved) ----

int32_t EDestructionMarkerShowObject::CheckSurroundings() {
  const EGenericObject* object = GetObject();
  if (object == nullptr) return kGoOn;
  return AnyBurning(eng::Point(object->mPosition), kShowObjectRadius) ? kRestart : kGoOn;
}

void EDestructionMarkerShowObject::Apply() {
  if (EGenericObject* object = GetObject()) object->Show();
}

// ---- 11: remove actor ----

bool EDestructionMarkerRemoveActor::SerializeTo(BLArchive& archive) {
  if (!EDestructionMarker::SerializeTo(archive)) return false;
  archive.WriteWString(mName);
  return !archive.HasFailed();
}

bool EDestructionMarkerRemoveActor::SerializeFrom(BLArchive& archive) {
  if (!EDestructionMarker::SerializeFrom(archive)) return false;
  archive.ReadWString(mName);
  return !archive.HasFailed();
}

int32_t EDestructionMarkerRemoveActor::CheckSurroundings() {
  const EGenericObject* object = GetObject();
  // Without the object the marker still goes on, because Apply may have objects to hide by name.
  if (object == nullptr) return kGoOn;
  return AnyPlayerUnitOrBurning(object->GetCenter(), kRemoveActorRadius) ? kKeepWaiting : kGoOn;
}

void EDestructionMarkerRemoveActor::Apply() {
  EScene* scene = Scene();
  if (scene == nullptr) return;
  if (EGenericObject* object = GetObject()) {
    scene->DeselectForAllPlayers(object);
    // Goes through RemoveActor, unlike the other types, which use RemoveFromScene. It happens
    // before the list is walked below, so no node is removed during the walk.
    scene->RemoveActor(object);
  }
  // An empty name ends here; otherwise each unnamed plain object on the map would match and be
  // hidden.
  if (mName.IsEmpty()) return;
  const BLString wanted = mName.ToNarrow();
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    // All plain objects with the name are hidden, not just the first. Vehicles and persons of that
    // name are left as they are.
    if (object->GetKind() == AK_OBJECT && object->GetName() == wanted) object->Hide();
  }
}

// ---- 12: free area ----

EDestructionMarkerFreeArea::EDestructionMarkerFreeArea(const Actor& virtualObject)
    : EDestructionMarker(kType, virtualObject.GetId(), virtualObject.GetCenter()) {}

int32_t EDestructionMarkerFreeArea::CheckSurroundings() {
  const EScene* scene = Scene();
  // The identifier is that of a virtual object, so GetObject is not used. An area that no longer
  // exists lets the marker go on, and Apply then does nothing.
  const Actor* area = scene != nullptr ? scene->FindVirtualObject(mObjectId) : nullptr;
  if (area == nullptr) return kGoOn;
  return AnyPlayerUnitOrBurning(area->GetCenter(), Parameters().deleteWreck) ? kKeepWaiting : kGoOn;
}

void EDestructionMarkerFreeArea::Apply() {
  EScene* scene = Scene();
  auto* area = scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(mObjectId)) : nullptr;
  if (area == nullptr) return;
  area->AddTerrainClass(BLString(kFreelyAccessible));
  if (ERouteFinder* finder = ERouteFinder::Get()) finder->UpdateTerrainClass(area);
}

// ---- the load creators ----

namespace {

// Makes an empty marker for a record to be read into, so each type needs a default constructor.
// The caller receives ownership.
template <typename T>
EDestructionMarker* MakeForLoad() {
  return new T();
}

}  // namespace

// Must run before a savegame is read, since a type without a creator fails the load. The numbers
// are the types written in the marker block: giving one to another class would make existing
// savegames read the wrong record.
void RegisterDestructionMarkerTypes() {
  RegisterDestructionMarkerCreator(0, &MakeForLoad<EDestructionMarkerChoppedTree>);
  RegisterDestructionMarkerCreator(1, &MakeForLoad<EDestructionMarkerKilledPerson>);
  RegisterDestructionMarkerCreator(2, &MakeForLoad<EDestructionMarkerDeleteObject>);
  RegisterDestructionMarkerCreator(3, &MakeForLoad<EDestructionMarkerDeleteWreck>);
  RegisterDestructionMarkerCreator(4, &MakeForLoad<EDestructionMarkerUnburnObject>);
  RegisterDestructionMarkerCreator(5, &MakeForLoad<EDestructionMarkerRestorePosition>);
  RegisterDestructionMarkerCreator(6, &MakeForLoad<EDestructionMarkerSliceableCar>);
  RegisterDestructionMarkerCreator(7, &MakeForLoad<EDestructionMarkerHideObject>);
  RegisterDestructionMarkerCreator(8, &MakeForLoad<EDestructionMarkerLiquid>);
  RegisterDestructionMarkerCreator(9, &MakeForLoad<EDestructionMarkerRespawnPerson>);
  RegisterDestructionMarkerCreator(10, &MakeForLoad<EDestructionMarkerShowObject>);
  RegisterDestructionMarkerCreator(11, &MakeForLoad<EDestructionMarkerRemoveActor>);
  RegisterDestructionMarkerCreator(12, &MakeForLoad<EDestructionMarkerFreeArea>);
}
