// Using the equipment a person carries on a target (the jaws of life, the chainsaw, the axe, the
// jump pad, the roadblock and the barrier tape; the hose branch lives in hose_actions.cpp) and
// the inflating of a set-down jump pad.
#include <cmath>
#include <memory>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/ground_spot.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// Returns the sample's handle, or 0 when there is no sound system. Callers that keep the handle
// treat only values above 0 as a running sound, so a missing sound system needs no handling of its
// own.
int UsePlaySound(const char16_t* url, const eng::Vec3& at, bool loop) {
  ESoundSystem* sounds = ESoundSystem::Get();
  return sounds != nullptr ? sounds->PlaySample3D(url, at.x, at.y, at.z, loop) : 0;
}

int UsePlayThenLoop(const char16_t* first, const char16_t* loop, const eng::Vec3& at) {
  ESoundSystem* sounds = ESoundSystem::Get();
  return sounds != nullptr ? sounds->PlaySample3DAndReplace(first, loop, at.x, at.y, at.z) : 0;
}

// Points are counted in the host session only, so a client running the same action adds nothing of
// its own.
void UseCountScore(const EGenericObject& owner, int kind) {
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsHostSession()) session.AddPlayerScore(owner.GetPlayer(), kind);
}

// The kind is compared before the cast, so null and any object of another kind both come back as
// null. Callers use the result both as the house and as the test for being one.
EOpenHouse* UseOpenHouseOf(EGenericObject* object) {
  return object != nullptr && object->GetKind() == AK_OPEN_HOUSE ? dynamic_cast<EOpenHouse*>(object) : nullptr;
}

// Null means either that no prototype lookup is registered or that it has nothing for the name.
// Callers treat both as having nothing to place.
Prototype* UsePrototype(const char16_t* name) {
  PrototypeLookup* prototypes = GetPrototypeLookup();
  return prototypes != nullptr ? prototypes->GetPrototype(BLWString(name)) : nullptr;
}

// Another action may be pushed onto the object now: it does not lie as a ragdoll and its
// current action may be interrupted.
bool UseMayPushOnto(const EGenericObject& object) {
  if (object.mRagdoll) return false;
  const EAction* current = object.GetActionList().GetCurrent();
  // An object without a current action counts as free.
  return current == nullptr || current->IsInterruptible();
}

// The distance from the person to the nearest point of the target's collision shape, or to its
// centre less the person's radius when the route finder knows no shape of it.
float UseShapeDistance(const EGenericObject& person, const EGenericObject& target) {
  eng::Vec3 offset;
  if (GetSceneRouteFinder().GetNearestShapeOffset(&target, person.mPosition, offset)) return offset.Length();
  // Centres 130 apart with a radius of 40 give 90, which is within kToolReach. The result turns
  // negative when the target's centre lies inside the radius, and that still passes the reach
  // tests.
  return (target.mPosition - person.mPosition).Length() - person.GetRadius2D();
}

// Unit vector in the ground plane, with the height difference dropped first. From (0, 0, 0) to (3,
// 4, 9) the difference becomes (3, 4, 0) with length 5, giving (0.6, 0.8, 0). Points directly
// above each other have no direction, so the x axis is returned instead of dividing by zero.
eng::Vec3 UseHorizontalDirection(const eng::Vec3& from, const eng::Vec3& to) {
  eng::Vec3 d = to - from;
  d.z = 0.0f;
  const float length = d.Length();
  return length > 0.0f ? d * (1.0f / length) : eng::Vec3{1.0f, 0.0f, 0.0f};
}

// The door the axe works on: the data value when it names a door other than the entrance, else
// the entrance door.
int32_t UseAxeDoor(const EOpenHouse& house, int32_t value) {
  const int32_t entrance = house.GetEntranceDoorId();
  // With entrance door 3, a value of 0 or 3 gives 3 and a value of 7 gives 7. Whether the house
  // has a door 7 is not checked here; FirstUpdate resets an unknown value to 0 beforehand.
  return value != 0 && value != entrance ? value : entrance;
}

// A plain object of the prototype, added to the scene, hidden, at the place.
EGenericObject* UseAddPlaced(const char16_t* prototypeName, int32_t placement, const eng::Vec3& at,
                             const eng::Mat3& rotation) {
  EScene* scene = EScene::Get();
  Prototype* prototype = UsePrototype(prototypeName);
  if (scene == nullptr || prototype == nullptr) return nullptr;
  auto* object = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (object == nullptr) return nullptr;
  object->SetPlacement(placement);
  object->SetTransform(at, rotation);
  // Hidden from the start: StepPlacing decides when each of the two placed objects becomes
  // visible.
  object->Hide();
  return object;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionUseEquipment

EActionUseEquipment::EActionUseEquipment() = default;

// Cleans up however the action ended. RemovePlaced deletes only objects whose identifiers are
// still held; StepPlacing clears them once the placing is complete, so a finished roadblock or
// tape survives while an interrupted one disappears.
EActionUseEquipment::~EActionUseEquipment() {
  mAxeSplinters.Release();
  mSawSplinters.Release();
  RemovePlaced();
  StopSound();
  if (mKind == equipment_use::kHose) ReleaseReservations();
}

// Notes the target by identifier and the carried equipment in mKind. The distinction matters
// later: FirstUpdate goes by what the person carries at that moment, while Finish and the
// destructor go by mKind, which stays valid after the hands have been emptied.
bool EActionUseEquipment::Init(EGenericObject* owner, EGenericObject* target, int32_t value, float duration) {
  SetOwner(owner);
  if (target == nullptr || owner == nullptr) return false;
  mOwnerId = owner->GetId();
  mTargetId = target->GetId();
  mValue = value;
  mDuration = duration;
  mTimer = 0.0f;
  mFirstUpdate = true;
  mStroke = true;
  mPositionForm = false;
  EPerson* person = ToPerson(owner);
  mKind = person != nullptr ? static_cast<uint32_t>(person->mEquipment) : 0u;
  if (mKind == equipment_use::kJumppad) {
    SetInterruptible(false);
    const EOpenHouse* house = UseOpenHouseOf(target);
    // mJumppadPlaced is 0 for no pad, 1 while one is being set up and 2 once it is inflated. Both
    // 1 and 2 refuse a second pad for the same house.
    if (house == nullptr || house->mJumppadPlaced != 0) return false;
  }
  // The connector is reserved already here, before the first update, and given back in the
  // destructor.
  if (mKind == equipment_use::kHose && person != nullptr) ReserveConnector(*person, *target);
  return true;
}

bool EActionUseEquipment::InitAtPosition(EGenericObject* owner, const eng::Vec3& position, float duration) {
  SetOwner(owner);
  if (owner == nullptr) return false;
  mOwnerId = owner->GetId();
  // There is no target to look up in this form. mPositionForm keeps Update from taking the missing
  // target for one that has vanished.
  mTargetId = -1;
  mPosition = position;
  mPositionForm = true;
  mDuration = duration;
  mTimer = 0.0f;
  mFirstUpdate = true;
  mStroke = true;
  const EPerson* person = ToPerson(owner);
  mKind = person != nullptr ? static_cast<uint32_t>(person->mEquipment) : 0u;
  if (mKind == equipment_use::kJumppad) {
    SetInterruptible(false);
    // A jump pad needs a house to belong to, which a bare position cannot supply.
    return false;
  }
  return true;
}

// Also used for the target, not just for placed objects. Looking the identifier up anew each time
// means an object removed between two updates is found as null instead of through a stale pointer.
EGenericObject* EActionUseEquipment::FindPlaced(int32_t id) const {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

void EActionUseEquipment::RemovePlaced() {
  EScene* scene = EScene::Get();
  for (int32_t* id : {&mPlaced1, &mPlaced2}) {
    // FindPlaced returns an object only when there is a scene, so the scene pointer needs no test
    // of its own here.
    if (EGenericObject* placed = FindPlaced(*id)) scene->RemoveGenericObject(placed);
    *id = -1;
  }
}

// May be called repeatedly: the handle is reset to 0 even when there is no sound system, and a
// handle of 0 stops nothing.
void EActionUseEquipment::StopSound() {
  if (mSound > 0) {
    if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(mSound);
  }
  mSound = 0;
}

// Starts the work sound again after loading, since a stored handle would mean nothing on this
// machine. The sound is placed at the target, or at the person when the target cannot be found.
void EActionUseEquipment::RestartSound() {
  StopSound();
  const EPerson* person = ToPerson(mOwner);
  EGenericObject* target = FindPlaced(mTargetId);
  if (person == nullptr) return;
  const eng::Vec3 at = target != nullptr ? target->mPosition : person->mPosition;
  switch (static_cast<uint32_t>(person->mEquipment)) {
    case equipment_use::kJaws:
      mSound = UsePlaySound(equipment_use::kShearsSound, at, false);
      break;
    case equipment_use::kChainsaw:
      mSound = UsePlayThenLoop(equipment_use::kSawStartSound, equipment_use::kSawLoopSound, at);
      break;
    case equipment_use::kAxe:
      mSound = UsePlaySound(equipment_use::kAxeSound, at, false);
      break;
    default:
      break;
  }
}

// The first update checks and starts the work, later ones carry it on, and any result other than
// AR_RUNNING ends the action at once. The target is looked up again on every call; if it has gone,
// the person returns to idle and the action counts as finished, not failed.
EActionResult EActionUseEquipment::Update() {
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return AR_FINISHED;
  EGenericObject* target = FindPlaced(mTargetId);
  if (!mPositionForm && target == nullptr) {
    person->PlayIdleAnim();
    return AR_FINISHED;
  }
  if (mFirstUpdate) {
    const EActionResult first = FirstUpdate(*person, target);
    // Cleared before the result is examined, so the starting step runs once whatever it returned.
    mFirstUpdate = false;
    if (first != AR_RUNNING) return first;
  } else {
    const EActionResult later = LaterUpdate(*person, target);
    if (later != AR_RUNNING) return later;
  }
  // The cut goes on only while the trapped person is inside and the person stays at the car.
  EVehicle* vehicle = ToVehicle(target);
  // Finish empties the car as well, but its result has already been returned above. This test
  // therefore catches a person freed by something else, or a worker who has moved away, and it
  // runs in the first update too.
  if (mKind == equipment_use::kJaws && vehicle != nullptr &&
      (!vehicle->HasEnclosedPerson() || person->GetEdgeDistance2D(*vehicle) > equipment_use::kToolReach)) {
    person->PlayIdleAnim();
    return AR_FAILED;
  }
  return AR_RUNNING;
}

// Checks the reach and starts animation, sound, effect and score for the equipment carried now.
// AR_RUNNING passes control to LaterUpdate from the next update on; the other results end the
// action before any timer has run.
EActionResult EActionUseEquipment::FirstUpdate(EPerson& person, EGenericObject* target) {
  switch (static_cast<uint32_t>(person.mEquipment)) {
    case equipment_use::kExtinguisher:
    case equipment_use::kFlashGrenade:
      // Nothing is started here for these two; the action only lets its duration pass.
      return AR_RUNNING;
    case equipment_use::kJaws: {
      if (target == nullptr || person.GetEdgeDistance2D(*target) > equipment_use::kToolReach) return AR_FAILED;
      EVehicle* vehicle = ToVehicle(target);
      // A target that is no vehicle gets the animation alone, without sound or score, and Finish
      // later reports AR_FAILED for it.
      if (vehicle == nullptr) {
        unit_actions::PlayAnimation(person, "usescissors");
        return AR_RUNNING;
      }
      // A wreck or a car with nobody inside leaves nothing to cut, so the action ends without
      // counting as a failure.
      if (vehicle->IsWrecked() || !vehicle->HasEnclosedPerson()) return AR_FINISHED;
      unit_actions::PlayAnimation(person, "usescissors");
      // Set only once the cutting of a car really begins; the early returns above leave the action
      // interruptible.
      SetInterruptible(false);
      const BLString slice("slice");
      // The cut is shown on each child object of the car as well as on its doors.
      for (auto* node = vehicle->mChildren.First(); node != nullptr; node = vehicle->mChildren.Next(node))
        vehicle->SetChildAnimation(*node->mValue, slice);
      vehicle->PlayDoorAnimation("slice");
      StopSound();
      mSound = UsePlaySound(equipment_use::kShearsSound, vehicle->mPosition, true);
      UseCountScore(person, SceneGameSession::ECS_SHEARS);
      return AR_RUNNING;
    }
    case equipment_use::kChainsaw: {
      if (target == nullptr) return AR_FAILED;
      // Being out of reach ends the saw and the axe as finished, whereas the jaws report a
      // failure.
      if (UseShapeDistance(person, *target) > equipment_use::kToolReach) return AR_FINISHED;
      unit_actions::PlayAnimation(person, "usesaw");
      UseCountScore(person, SceneGameSession::ECS_CHAINSAW);
      // The effect is created once. One that is already held, for example after loading, is kept
      // as it is.
      if (mSawSplinters.Get() == nullptr) {
        if (ParticleEffect* splinters = mSawSplinters.Create()) {
          // The offset is turned into the person's frame: an unrotated person at (1000, 500, 0)
          // gets the splinters at (1040, 500, 70).
          splinters->SetPosition(person.mPosition + person.mRotation * equipment_use::kSplinterOffset);
          splinters->Restart();
          BroadcastParticleEffect(*splinters);
        }
      }
      StopSound();
      mSound = UsePlayThenLoop(equipment_use::kSawStartSound, equipment_use::kSawLoopSound, target->mPosition);
      return AR_RUNNING;
    }
    case equipment_use::kJumppad: {
      const EOpenHouse* house = UseOpenHouseOf(target);
      // Init looked only at the state of the house. The room for the pad is tested here, at the
      // place where the person stands when the work starts.
      if (house == nullptr || !CanPlaceJumppad(*house)) return AR_FAILED;
      unit_actions::PlayAnimation(person, "putobj03");
      return AR_RUNNING;
    }
    case equipment_use::kRoadblock:
      PlaceRoadblock(person);
      return AR_RUNNING;
    case equipment_use::kHose:
      return UseHose(person, target);
    case equipment_use::kAxe: {
      if (target == nullptr) return AR_FAILED;
      float distance = 0.0f;
      EOpenHouse* house = UseOpenHouseOf(target);
      if (house != nullptr) {
        // A door the house does not have falls back to 0, which UseAxeDoor reads as the entrance.
        // The corrected value is kept in mValue, so Finish splinters the same door whose distance
        // is measured here.
        if (mValue != 0 && !house->HasDoorPart(mValue)) mValue = 0;
        const eng::Vec4 door = house->GetDoorPosition(UseAxeDoor(*house, mValue), eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
        // Only the horizontal distance counts, so the height of the door does not matter. A door
        // 60 away in x and 80 in y is exactly 100 away and still within reach, because the test
        // below rejects only larger values.
        distance = std::hypot(door.x - person.mPosition.x, door.y - person.mPosition.y);
      } else {
        // Anything other than an open house is refused while it burns; a house is not asked.
        if (target->IsBurning()) return AR_FAILED;
        distance = UseShapeDistance(person, *target);
      }
      if (distance > equipment_use::kToolReach) return AR_FINISHED;
      if (house != nullptr) {
        unit_actions::PlayAnimation(person, "useaxedoor");
        UseCountScore(person, SceneGameSession::ECS_AXE);
      } else {
        unit_actions::PlayAnimation(person, "useaxe");
      }
      return AR_RUNNING;
    }
    case equipment_use::kBarrierTape:
      PlaceBarrierTape(person);
      return AR_RUNNING;
    default:
      person.PlayIdleAnim();
      return AR_RUNNING;
  }
}

// The order of the tests matters. Jump pad, roadblock and tape follow their animations and return
// before the timer is touched; the remaining equipment works until mDuration has passed and then
// goes to Finish.
EActionResult EActionUseEquipment::LaterUpdate(EPerson& person, EGenericObject* target) {
  const uint32_t carried = static_cast<uint32_t>(person.mEquipment);
  if (carried == equipment_use::kJumppad && person.IsAnimationDone()) return PlaceJumppad(person, target);
  // StepPlacing empties the person's hands halfway through, so the carried equipment alone cannot
  // identify the work to its end. From then on mKind together with a phase other than 0 keeps the
  // roadblock in this branch.
  if (carried == equipment_use::kRoadblock || (mKind == equipment_use::kRoadblock && mPhase != 0))
    return StepPlacing(person, false);
  // The tape has the same need, met by its lasting object still being found. A roadblock holds
  // such an object too, but it has already returned above.
  if (carried == equipment_use::kBarrierTape || FindPlaced(mPlaced2) != nullptr) return StepPlacing(person, true);
  if (mKind == equipment_use::kAxe && target != nullptr && person.IsAnimationDone()) Stroke(person, *target);
  // The first update adds nothing to the timer. With a duration of 1.0 and ticks of 0.25, the
  // action finishes in its fifth update.
  mTimer += GetSceneGameSession().GetTickLength();
  if (mTimer < mDuration) return AR_RUNNING;
  person.PlayIdleAnim();
  return Finish(person, target);
}

// Called each time an axe animation has ended, and alternates between the swing and the blow.
// FirstUpdate starts the swing with mStroke true, so the first call is already a hit; sound and
// splinters come only with hits.
void EActionUseEquipment::Stroke(EPerson& person, EGenericObject& target) {
  const bool door = UseOpenHouseOf(&target) != nullptr;
  if (mStroke) {
    UsePlaySound(equipment_use::kAxeSound, target.mPosition, false);
    ParticleEffect* splinters = mAxeSplinters.Get();
    // One effect serves all blows: it is created at the first, then moved and restarted.
    if (splinters == nullptr) splinters = mAxeSplinters.Create();
    if (splinters != nullptr) {
      const eng::Vec3 offset = door ? equipment_use::kDoorSplinterOffset : equipment_use::kSplinterOffset;
      splinters->SetPosition(person.mPosition + person.mRotation * offset);
      splinters->SetRotationMatrix(person.mRotation);
      splinters->Restart();
      BroadcastParticleEffect(*splinters);
    }
    unit_actions::PlayAnimation(person, door ? "useaxedoor2" : "useaxe2");
    mStroke = false;
  } else {
    unit_actions::PlayAnimation(person, door ? "useaxedoor" : "useaxe");
    mStroke = true;
  }
}

// Applies the result of the work once the time is up. It goes by mKind, so a change of equipment
// during the work does not alter what is finished.
EActionResult EActionUseEquipment::Finish(EPerson& person, EGenericObject* target) {
  switch (mKind) {
    case equipment_use::kJaws: {
      EVehicle* vehicle = ToVehicle(target);
      if (vehicle == nullptr) {
        StopSound();
        return AR_FAILED;
      }
      if (vehicle->HasEnclosedPerson()) FreeEnclosedPerson(*vehicle);
      break;
    }
    case equipment_use::kChainsaw:
    case equipment_use::kAxe: {
      if (target == nullptr) break;
      // The cuttable flag is tested before the house. A chainsaw on a target without the flag has
      // no effect, while an axe then splinters the door if the target is an open house.
      if (target->HasFlag(OF_CUTABLE)) {
        const eng::Vec3 direction = UseHorizontalDirection(person.mPosition, target->mPosition);
        // The target falls away from the person. One that lies as a ragdoll or is busy with an
        // uninterruptible action is left alone, and the work still counts as finished.
        if (UseMayPushOnto(*target)) target->PushAction<EActionTreeChopped>(APM_REPLACE, direction);
      } else if (EOpenHouse* house = mKind == equipment_use::kAxe ? UseOpenHouseOf(target) : nullptr) {
        house->PushAction<EActionDoorSplinter>(APM_REPLACE, UseAxeDoor(*house, mValue));
      }
      break;
    }
    default:
      break;
  }
  StopSound();
  return AR_FINISHED;
}

// Brings the trapped person back into the scene beside the car: shown, moved to a free spot near
// the approach point, detached from the vehicle and given a blood puddle if he has one.
void EActionUseEquipment::FreeEnclosedPerson(EVehicle& vehicle) {
  if (auto* freed = ToPerson(vehicle.FindLinkedObjectInScene())) {
    mFreedId = freed->GetId();
    freed->Show();
    eng::Vec4 approach;
    vehicle.GetApproachPoint(approach, freed, equipment_use::kFreedApproach, nullptr);
    eng::Vec3 point = eng::Xyz(approach);
    point.z += equipment_use::kFreedRaise;
    // The raise affects only the point at which the ground is queried: an approach height of 95 is
    // asked at 105, and the answer replaces it. Without a scene the raised height stays.
    if (EScene* scene = EScene::Get()) point.z = scene->mGrid.GetGroundHeight(point);
    const SceneRouteFinder& routes = GetSceneRouteFinder();
    bool placed = false;
    // Tries the radii 100, 150 and so on up to 500, nine at most, and stops at the first free
    // position.
    for (float radius = equipment_use::kFreedFirstRadius; !placed && radius <= equipment_use::kFreedLastRadius;
         radius += equipment_use::kFreedRadiusStep) {
      // Each try starts from a fresh copy, so a failed search cannot shift the starting point of
      // the next one.
      eng::Vec3 tried = point;
      if (routes.FindFreePosition(freed, tried, radius, equipment_use::kFreedClearance, 0)) {
        point = tried;
        placed = true;
      }
    }
    // The search failing does not keep the person in the car: he is set down at the approach point
    // itself.
    if (!placed) BLConsolePrintf("%s", equipment_use::kNoFreePositionLine);
    freed->SetVehicleId(-1);
    // A person without a placement mode (as the bundled prototypes) stands at its height offset:
    // the ground where he lands, not whatever height he had when he was shut in.
    if (freed->mPlacement == EGenericObject::kPlaceNone) freed->SetHeightOffset(point.z);
    freed->SetPosition(point.x, point.y, point.z);
    if (freed->mBloodPuddle) {
      if (EScene* scene = EScene::Get()) {
        auto* spot = new EBloodSpot();
        spot->Init(freed, point.x, point.y, point.z, 1.0f, 32.0f, 60.0f, false);
        scene->AddSpot(spot);
      }
    }
  }
  // Both are reset even when no person was found in the scene, so the car does not go on naming
  // someone as trapped.
  vehicle.mEnclosedPerson = BLWString();
  vehicle.ClearFlag(OF_FLAG_0);
}

// Swaps the carried pad for a real object at the person's feet, turned the way the house wants it.
// The hands are emptied first, so the pad is used up even if one of the lookups below fails.
EActionResult EActionUseEquipment::PlaceJumppad(EPerson& person, EGenericObject* target) {
  person.ClearEquipment();
  EScene* scene = EScene::Get();
  Prototype* prototype = UsePrototype(equipment_use::kJumppadPrototype);
  EOpenHouse* house = UseOpenHouseOf(target);
  if (prototype == nullptr || house == nullptr || scene == nullptr) return AR_FINISHED;
  auto* pad = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (pad == nullptr) return AR_FINISHED;
  pad->SetPlacement(EGenericObject::kPlaceNone);
  pad->SetHeightOffset(person.mPosition.z);
  pad->SetTransform(person.mPosition, house->GetJumppadTargetRotation());
  // Persons walk onto the set-down pad: the route finder does not know it.
  GetSceneRouteFinder().RemoveObject(pad);
  person.SetEquipment(static_cast<int32_t>(equipment_use::kGloves));
  // The inflating runs as an action of the pad itself, so the person's own action can end here
  // while the pad goes on.
  if (UseMayPushOnto(*pad)) pad->PushAction<EActionJumppadBlowup>(APM_REPLACE, static_cast<EGenericObject*>(house));
  return AR_FINISHED;
}

// Tests with the prototype of the inflated pad, not the one that is set down, so that the room
// needed after inflating is what counts.
bool EActionUseEquipment::CanPlaceJumppad(const EOpenHouse& house) const {
  Prototype* prototype = UsePrototype(equipment_use::kInflatedPadPrototype);
  if (prototype == nullptr || mOwner == nullptr) return false;
  // Not in the scene's registries and never sent to peers: only the route finder sees it, and
  // only while it is asked.
  auto pad = std::make_unique<EObject>(prototype);
  pad->Initialize();
  pad->Hide();
  pad->SetPlacement(EGenericObject::kPlaceNone);
  pad->SetHeightOffset(mOwner->mPosition.z);
  pad->SetTransform(mOwner->mPosition, house.GetJumppadTargetRotation());
  SceneRouteFinder& routes = GetSceneRouteFinder();
  routes.AddObject(pad.get());
  std::vector<EGenericObject*> hits;
  routes.CollectCollisions(pad.get(), pad->mPosition, pad->mRotation, hits);
  // Has to come before the function returns: the test pad is destroyed there, and the route finder
  // would keep a pointer to it. The scene grid is cleared of it for the same reason.
  routes.RemoveObject(pad.get());
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(pad.get(), true);
  // The person is ignored because the pad is tested at the very spot where he stands.
  for (const EGenericObject* hit : hits)
    if (hit != mOwner && hit != pad.get()) return false;
  return true;
}

void equipment_use::PlaceTapeWalker(EPerson& person, const eng::Vec3& point, const eng::Mat3& rotation) {
  eng::Vec3 at = point;
  if (person.mPlacement == EGenericObject::kPlaceNone) {
    // An offset of 10 would sink such a person to height 10, below raised ground.
    at = GetSceneRouteFinder().SnapPointToGround(at);
    person.SetHeightOffset(at.z);
  } else {
    person.SetHeightOffset(kPlacedHeightOffset);
  }
  person.SetTransformAndPlace(at, rotation);
}

void EActionUseEquipment::PlaceRoadblock(EPerson& person) {
  if (mPositionForm) {
    // A failed turn is only logged; the roadblock is then placed in the direction the person
    // already faces.
    if (!unit_actions::TurnTowards(person, mPosition)) BLConsolePrintf("%s", equipment_use::kNoRotateLine);
  } else {
    BLConsolePrintf("%s", equipment_use::kNoPathLine);
  }
  // Objects from an earlier placing must go before the identifiers are overwritten, or nothing
  // would remove them any more.
  RemovePlaced();
  // Computed after the turn, since the offset follows the person's new rotation.
  const eng::Vec3 at = person.mPosition + person.mRotation * equipment_use::kRoadblockOffset;
  // Two objects share one place: this one is the roadblock that remains, the other below only
  // plays the unrolling and is removed afterwards.
  if (EGenericObject* stay =
          UseAddPlaced(equipment_use::kRoadblockStayPrototype, EGenericObject::kPlaceBoxEdges, at, person.mRotation)) {
    stay->SetHeightOffset(equipment_use::kPlacedHeightOffset);
    stay->SetCompanion(person.GetId());
    mPlaced2 = stay->GetId();
  }
  if (EGenericObject* rolling =
          UseAddPlaced(equipment_use::kRoadblockPrototype, EGenericObject::kPlaceBoxEdges, at, person.mRotation)) {
    rolling->SetHeightOffset(equipment_use::kPlacedHeightOffset);
    mPlaced1 = rolling->GetId();
  }
  // Set even if an object could not be created; StepPlacing then finds one missing and finishes.
  mPhase = 1;
}

void EActionUseEquipment::PlaceBarrierTape(EPerson& person) {
  const eng::Mat3 quarter = eng::RotationZ(-1.5707963f);
  // The quarter turn has to precede the offset below, which uses the turned rotation. It is
  // relative to the present facing, so a second call would turn the person further.
  person.SetTransform(person.mPosition, person.mRotation * quarter);
  RemovePlaced();
  const eng::Vec3 at = person.mPosition + person.mRotation * equipment_use::kTapeOffset;
  if (EGenericObject* rolling =
          UseAddPlaced(equipment_use::kTapePrototype, EGenericObject::kPlaceBoxEdges, at, person.mRotation))
    mPlaced1 = rolling->GetId();
  if (EGenericObject* stay =
          UseAddPlaced(equipment_use::kTapePrototype, EGenericObject::kPlaceBoxEdges, at, person.mRotation)) {
    stay->SetCompanion(person.GetId());
    mPlaced2 = stay->GetId();
  }
  mPhase = 1;
}

// Runs the placing in phases 1, 3 and 4: start the put-down animation, wait for it and start the
// unrolling, wait for that and leave the lasting object behind. There is no phase 2, and
// SerializeFrom refuses it.
EActionResult EActionUseEquipment::StepPlacing(EPerson& person, bool tape) {
  EGenericObject* rolling = FindPlaced(mPlaced1);
  EGenericObject* stay = FindPlaced(mPlaced2);
  // If either object has gone, the action ends, and the destructor removes the one that is left.
  if (rolling == nullptr || stay == nullptr) return AR_FINISHED;
  switch (mPhase) {
    case 1:
      stay->Show();
      unit_actions::PlayAnimation(person, "putobj03");
      mPhase = 3;
      stay->Hide();
      return AR_RUNNING;
    case 3:
      if (!person.IsAnimationDone()) return AR_RUNNING;
      stay->Show();
      // From here on LaterUpdate recognises the work by mKind or mPlaced2 instead of the
      // equipment.
      person.ClearEquipment();
      if (tape) {
        person.UpdateMoveAnim(true);
      } else {
        person.PlayIdleAnim();
      }
      rolling->Show();
      // The two animation names are spelled differently, one for each prototype, and are passed on
      // exactly so.
      unit_actions::PlayAnimation(*rolling, tape ? "role_out" : "rollout");
      UsePlaySound(equipment_use::kRoadblockSound, person.mPosition, false);
      mPhase = 4;
      // The equipment has been given up by now, so the unrolling may no longer be interrupted.
      SetInterruptible(false);
      stay->Hide();
      return AR_RUNNING;
    case 4: {
      if (!rolling->IsAnimationDone()) {
        if (tape) {
          const float length = rolling->GetAnimationLength();
          // Share of the unrolling done so far. At time 1.5 of a length of 2 it is 0.75, which
          // puts the person 225 along the tape's side axis; an animation without length counts as
          // complete.
          const float t = length > 0.0f ? rolling->GetAnimationTime() / length : 1.0f;
          const eng::Vec4 side = rolling->GetSideAxis();
          equipment_use::PlaceTapeWalker(
              person,
              rolling->mPosition + eng::Xyz(side) * (equipment_use::kTapeLength * t) + equipment_use::kTapeWalkOffset,
              rolling->mRotation);
        }
        return AR_RUNNING;
      }
      stay->Show();
      // The unrolling object gives way to the lasting one in the same step, so the two are swapped
      // without a gap.
      if (EScene* scene = EScene::Get()) scene->RemoveGenericObject(rolling);
      // Both stay in the scene now: the action no longer owns them.
      mPlaced1 = -1;
      // Were this identifier kept, RemovePlaced in the destructor would delete the object just
      // shown.
      mPlaced2 = -1;
      if (tape) person.PlayIdleAnim();
      return AR_FINISHED;
    }
    default:
      return AR_RUNNING;
  }
}

EActionInfo& EActionUseEquipment::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetInt(2, mValue);
  out.SetInt(3, static_cast<int32_t>(mKind));
  out.SetInt(4, mFreedId);
  return out;
}

// The order of the fields is the record format and must match SerializeFrom. The owner's
// identifier is left out because it is taken from the owner again when reading.
bool EActionUseEquipment::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mTimer);
  archive.WriteBool(mFirstUpdate);
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mValue);
  archive.WriteInt32(mFreedId);
  archive.WriteInt32(mPlaced1);
  archive.WriteInt32(mPlaced2);
  // Whether a sound runs (1) or not (0), never this machine's handle.
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  mAxeSplinters.Write(archive);
  mSawSplinters.Write(archive);
  archive.WriteBool(mStroke);
  archive.WriteUInt32(mKind);
  archive.WriteUInt32(mPhase);
  archive.WriteVec3(mPosition);
  archive.WriteBool(mPositionForm);
  return !archive.HasFailed();
}

// Plain values are read into locals and copied to the members only after the whole record has been
// accepted, so a broken record does not leave them half replaced. The two splinter effects are
// read directly into their members.
bool EActionUseEquipment::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float duration = 0.0f, timer = 0.0f;
  bool first = true, stroke = true, positionForm = false;
  int32_t target = -1, value = 0, freed = 0, placed1 = -1, placed2 = -1, sound = 0;
  uint32_t kind = 0, phase = 0;
  eng::Vec3 position;
  if (!action_reading::ReadFinite(archive, duration) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadBool(first);
  archive.ReadInt32(target);
  archive.ReadInt32(value);
  archive.ReadInt32(freed);
  archive.ReadInt32(placed1);
  archive.ReadInt32(placed2);
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  if (!mAxeSplinters.Read(archive) || !mSawSplinters.Read(archive)) return false;
  archive.ReadBool(stroke);
  archive.ReadUInt32(kind);
  archive.ReadUInt32(phase);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, position)) return false;
  archive.ReadBool(positionForm);
  if (archive.HasFailed()) return false;
  // These are the phases StepPlacing works with, plus 0 for nothing placed; any other number marks
  // the archive as failed.
  if (phase != 0 && phase != 1 && phase != 3 && phase != 4) {
    archive.SetFailed();
    return false;
  }
  mDuration = duration;
  mTimer = timer;
  mFirstUpdate = first;
  mTargetId = target;
  mValue = value;
  mFreedId = freed;
  // The placed objects are found again by identifier when used (a savegame may read them after
  // this record).
  mPlaced1 = placed1 < 0 ? -1 : placed1;
  mPlaced2 = placed2 < 0 ? -1 : placed2;
  mStroke = stroke;
  mKind = kind;
  mPhase = phase;
  mPosition = position;
  mPositionForm = positionForm;
  mOwnerId = mOwner != nullptr ? mOwner->GetId() : -1;
  // Comes last because RestartSound needs the target identifier set above.
  if (sound > 0) {
    RestartSound();
  } else {
    StopSound();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionJumppadBlowup

bool EActionJumppadBlowup::Init(EGenericObject* pad, EGenericObject* house) {
  SetOwner(pad);
  EOpenHouse* openHouse = UseOpenHouseOf(house);
  if (pad == nullptr || openHouse == nullptr) return false;
  mHouseId = house->GetId();
  mPhase = 0;
  mInflatedId = -1;
  mLoadedTime = -1.0f;
  EScene* scene = EScene::Get();
  Prototype* prototype = UsePrototype(equipment_use::kInflatedPadPrototype);
  // Without an inflated pad the action is still accepted, but the house is not marked.
  if (prototype == nullptr || scene == nullptr) return true;
  auto* inflated = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (inflated == nullptr) return true;
  inflated->Hide();
  inflated->SetPlacement(EGenericObject::kPlaceNone);
  // The inflated pad lies hidden at exactly the place and rotation of the set-down one, so showing
  // it later needs no move.
  inflated->SetHeightOffset(pad->mPosition.z);
  inflated->SetTransform(pad->mPosition, pad->mRotation);
  GetSceneRouteFinder().UpdateObject(inflated);
  mInflatedId = inflated->GetId();
  // Marks the house as being set up, which makes EActionUseEquipment::Init refuse another pad for
  // it.
  openHouse->mJumppadPlaced = 1;
  openHouse->mJumppadId = mInflatedId;
  return true;
}

// Phase 0 waits until the place is clear and then starts the inflating; phase 1 waits for the
// animation, shows the inflated pad and lets the house evacuate onto it.
EActionResult EActionJumppadBlowup::Update() {
  if (mOwner == nullptr) return AR_DONE;
  // A loaded animation time is applied in the first update after reading, then set back to -1 so
  // that it is used just once.
  if (mLoadedTime >= 0.0f) {
    mOwner->SetAnimationTime(mLoadedTime - 0.01f, false);
    mLoadedTime = -1.0f;
  }
  EScene* scene = EScene::Get();
  EOpenHouse* house = scene != nullptr && mHouseId >= 0 ? dynamic_cast<EOpenHouse*>(scene->FindOpenHouse(mHouseId)) : nullptr;
  EGenericObject* inflated = scene != nullptr && mInflatedId >= 0 ? scene->FindGenericObject(mInflatedId) : nullptr;
  if (mPhase == 0) {
    // Another pad has become ready for this house in the meantime, so this one gives up.
    if (house != nullptr && house->mJumppadPlaced == 2) return AR_FAILED;
    if (inflated == nullptr) return AR_RUNNING;
    SceneRouteFinder& routes = GetSceneRouteFinder();
    std::vector<EGenericObject*> hits;
    // Asked again on every update, so the inflating begins as soon as whoever stands there has
    // left. The two pads overlap each other and do not count.
    routes.CollectCollisions(inflated, inflated->mPosition, inflated->mRotation, hits);
    for (const EGenericObject* hit : hits)
      if (hit != inflated && hit != mOwner) return AR_RUNNING;  // something stands there: wait
    mOwner->SetCollision(true);
    UsePlaySound(equipment_use::kCushionSound, mOwner->mPosition, false);
    // PlaceJumppad took the pad out of the route finder so that persons could step on it; now that
    // it rises, it becomes an obstacle again.
    routes.AddObject(mOwner);
    routes.UpdateObject(mOwner);
    unit_actions::PlayAnimation(*mOwner, "blowup");
    mPhase = 1;
    return AR_RUNNING;
  }
  if (!mOwner->IsAnimationDone()) return AR_RUNNING;
  if (inflated == nullptr) return AR_DONE;
  inflated->Show();
  if (house != nullptr) {
    // The state is set to ready before the evacuation is called, so the house already refers to
    // this pad by then.
    house->mJumppadPlaced = 2;
    house->mJumppadId = inflated->GetId();
    house->EvacuateByJumppad(inflated);
  }
  return AR_DONE;
}

// A normal end keeps the state Update has set. After an abort the house goes back to 0, so that a
// new pad can be brought to it.
void EActionJumppadBlowup::OnEnd(bool aborted) {
  if (!aborted) return;
  EScene* scene = EScene::Get();
  auto* house = scene != nullptr && mHouseId >= 0 ? dynamic_cast<EOpenHouse*>(scene->FindOpenHouse(mHouseId)) : nullptr;
  if (house == nullptr) return;
  house->mJumppadPlaced = 0;
  house->mJumppadId = 0;
}

EActionInfo& EActionJumppadBlowup::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mHouseId);
  return out;
}

bool EActionJumppadBlowup::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mInflatedId);
  archive.WriteInt32(mPhase);
  archive.WriteInt32(mHouseId);
  // A time read back and not yet restored is written as read.
  if (archive.GetVersion() >= equipment_use::kBlowupTimeVersion)
    archive.WriteFloat(mLoadedTime >= 0.0f ? mLoadedTime : mOwner != nullptr ? mOwner->GetAnimationTime() : 0.0f);
  return !archive.HasFailed();
}

bool EActionJumppadBlowup::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t inflated = -1, phase = 0, house = -1;
  archive.ReadInt32(inflated);
  archive.ReadInt32(phase);
  archive.ReadInt32(house);
  if (archive.HasFailed()) return false;
  if (phase != 0 && phase != 1) {
    archive.SetFailed();
    return false;
  }
  // Stays -1 for archives older than kBlowupTimeVersion: version 277 holds no time and 278 does.
  // Update then leaves the pad's animation time untouched.
  float time = -1.0f;
  if (archive.GetVersion() >= equipment_use::kBlowupTimeVersion && !action_reading::ReadFinite(archive, time))
    return false;
  mInflatedId = inflated;
  mPhase = phase;
  mHouseId = house;
  mLoadedTime = time;
  return true;
}
