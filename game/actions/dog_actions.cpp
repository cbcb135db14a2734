// Calling a rescue dog, taking it out of a vehicle, digging in snow and walking with it.
#include "game/actions/dog_actions.h"

#include <cmath>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/link_actions.h"
#include "game/actions/move_action.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/virtual_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace dog_actions {

// A dog is recognised by having a "bark" animation, not by its kind or role.
bool IsDog(const EGenericObject& object) { return object.HasAnimation("bark"); }

// Finds the closest dog that is neither linked nor injured, leaving out the handler. The distance
// includes height, and of two equally distant dogs the first in the scene's list wins. Null when
// there is none.
EPerson* NearestFreeDog(const EGenericObject& handler) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EPerson* nearest = nullptr;
  float best = 1.0e30f;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* dog = dynamic_cast<EPerson*>(node->mValue);
    if (dog == nullptr || dog == &handler || !IsDog(*dog) || dog->IsLinked() || dog->mInjuryState > 0) continue;
    const float distance = (dog->mPosition - handler.mPosition).Length();
    if (distance < best) {
      best = distance;
      nearest = dog;
    }
  }
  return nearest;
}

// Returns the first dog in the vehicle's transport order, or null. With squadOnly set, dogs whose
// role is not PRT_SQUAD are passed over. Ids that no longer lead to a person are skipped.
EPerson* TransportedDog(const EGenericObject& vehicle, bool squadOnly) {
  const auto* carrier = dynamic_cast<const EVehicle*>(&vehicle);
  const EScene* scene = EScene::Get();
  if (carrier == nullptr || scene == nullptr) return nullptr;
  for (int32_t id : carrier->GetTransported()) {
    auto* person = dynamic_cast<EPerson*>(scene->FindPerson(id));
    if (person == nullptr || !IsDog(*person)) continue;
    if (squadOnly && person->GetRoleType() != PRT_SQUAD) continue;
    return person;
  }
  return nullptr;
}

// Tells whether the dog stands inside a virtual object with snow effects. The grid keeps one
// shared result list; while another search is using it this answers false rather than overwrite
// it, so false can also mean that the question could not be put.
bool InSnow(EGenericObject& dog) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mGrid.mResultsInUse ||
      !scene->mGrid.FindObjectsNearObject(&dog, 0.0f, AK_VIRTUAL_OBJECT))
    return false;
  for (Actor* actor : scene->mGrid.GetResults()) {
    const auto* zone = dynamic_cast<const VirtualObject*>(actor);
    const Polygon* polygon = zone != nullptr ? zone->GetPolygon() : nullptr;
    // The grid search only gives candidates near the dog; the polygon test decides whether its
    // position is really inside.
    if (zone != nullptr && zone->mSnowEffects && polygon != nullptr && polygon->Contains(dog.mPosition.x, dog.mPosition.y))
      return true;
  }
  return false;
}

}  // namespace dog_actions

namespace {

void DogPlaySample(const char16_t* sample, const eng::Vec3& at) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample3D(sample, at.x, at.y, at.z, false);
}

// The dog is still on its way: a movement action runs on it.
bool DogIsMoving(const EGenericObject& dog) {
  // Walking may run under any of these three action names, so all of them have to be checked.
  return dog.IsCurrentAction("EActionMove") || dog.IsCurrentAction("EActionFindPath") ||
         dog.IsCurrentAction("EActionMoveToPoint");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionCallDog

bool EActionCallDog::Init(EGenericObject* owner, EGenericObject* dog) {
  // The handler may be passed as its own dog: Update takes that as a request for the nearest free
  // one.
  if (dog == nullptr || !SetOwner(owner)) return false;
  mDogId = dog->GetId();
  return true;
}

// Does its work in a single tick and finishes on every path. The walking and linking are left to
// actions placed on the dog.
EActionResult EActionCallDog::Update() {
  EGenericObject* handler = mOwner;
  if (handler == nullptr) return AR_FINISHED;
  // The whistle sounds even if no dog is found afterwards; the flag is stored with the action, so
  // a loaded call does not whistle twice.
  if (mWhistle) {
    DogPlaySample(dog_actions::kWhistleSample, handler->mPosition);
    mWhistle = false;
  }
  if (mDogId == handler->GetId()) {
    EPerson* nearest = dog_actions::NearestFreeDog(*handler);
    // 0 stands for no dog found, and replaces the handler's own id.
    mDogId = nearest != nullptr ? nearest->GetId() : 0;
  }
  const EScene* scene = EScene::Get();
  auto* dog = scene != nullptr && mDogId != handler->GetId() ? scene->FindGenericObject(mDogId) : nullptr;
  if (dog == nullptr) return AR_FINISHED;
  // The approach replaces the dog's current actions and so has to come first; the link is appended
  // behind it and takes effect after the walk.
  dog->MoveToObject(APM_REPLACE, handler, dog_actions::kCallApproach, dog_actions::kCallRange,
                    dog_actions::kCallDistance, dog_actions::kCallMaxDistance);
  // A handler who already has a companion calls the dog over without linking it.
  if (handler->mCompanionID < 0) dog->PushAction<EActionLinkPerson>(APM_APPEND, handler, false);
  auto* dogPerson = dynamic_cast<EPerson*>(dog);
  if (dogPerson != nullptr && dogPerson->IsRescueDog()) {
    // Only a rescue dog with a squad role has this state; for others the call is just the walk.
    if (auto* role = dynamic_cast<PersonRoleSquad*>(dogPerson->GetRole())) role->mDogState = PersonRoleSquad::kDogSearching;
  }
  return AR_FINISHED;
}

EActionInfo& EActionCallDog::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mDogId);
  return out;
}

// Stores the id as it stands, so a call saved before its first update may still hold the handler's
// own id.
bool EActionCallDog::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mDogId);
  archive.WriteBool(mWhistle);
  return !archive.HasFailed();
}

bool EActionCallDog::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t dogId = 0;
  bool whistle = true;
  archive.ReadInt32(dogId);
  archive.ReadBool(whistle);
  if (archive.HasFailed()) return false;
  mDogId = dogId;
  mWhistle = whistle;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionGetDog

bool EActionGetDog::Init(EGenericObject* owner, EGenericObject* vehicle) {
  // The vehicle is tested before its id is read, and kept by id so that Update notices when it is
  // gone.
  if (vehicle == nullptr || !SetOwner(owner)) return false;
  mVehicleId = vehicle->GetId();
  mTimer = 0.0f;
  mState = kOpenDoor;
  mFirstUpdate = true;
  return true;
}

// Moves the dog from the vehicle to a free place near the handler and links the two. The place is
// found before anything changes, so when there is none the dog stays aboard.
void EActionGetDog::TakeDogOut(EGenericObject& vehicle) {
  EGenericObject* handler = mOwner;
  EPerson* dog = dog_actions::TransportedDog(vehicle, false);
  if (dog == nullptr || handler == nullptr) return;
  const eng::Vec4 offset = dog->GetAnchorOffset();
  eng::Vec3 place = handler->mPosition + eng::Vec3{offset.x, offset.y, offset.z};
  if (!GetSceneRouteFinder().FindFreePosition(dog, place, dog_actions::kLeaveSearchRadius,
                                              dog_actions::kLeaveClearance, 0)) {
    BLConsolePrintf("?no free position found to leave car");
    return;
  }
  // The dog leaves the transport list and is detached before it is shown and placed, so that it no
  // longer belongs to the vehicle when it stands outside.
  if (auto* carrier = dynamic_cast<EVehicle*>(&vehicle)) carrier->RemoveTransported(dog);
  dog->SetAttachedTo(nullptr);
  dog->Show();
  dog->SetPositionVector(place);
  dog->SetRotation(handler->mRotation);
  dog->PlayIdleAnim();
  // The link has two sides, the handler's companion id and the dog's own link, and both must be
  // set together.
  handler->SetCompanion(dog->GetId());
  dog->SetLinked(true, handler);
}

// Opens the door, waits, takes the dog out, closes the door and waits again, moving on by at most
// one state per tick. The vehicle is looked up every time, and the action fails once it is gone.
EActionResult EActionGetDog::Update() {
  const EScene* scene = EScene::Get();
  auto* vehicle = scene != nullptr ? dynamic_cast<EVehicle*>(scene->FindVehicle(mVehicleId)) : nullptr;
  if (vehicle == nullptr || mOwner == nullptr) return AR_FAILED;
  if (mFirstUpdate) {
    // Checked once, before the door moves. kRefused has no case in the switch below, so the
    // default branch ends the action with AR_FAILED in this same tick.
    if (dog_actions::TransportedDog(*vehicle, true) == nullptr) {
      mOwner->PlayIdleAnim();
      mState = kRefused;
    }
    mFirstUpdate = false;
  }
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mState) {
    case kOpenDoor:
      vehicle->OpenDoor(dog_actions::kSpecialDoor, dog_actions::kDoorOpenSeconds, nullptr);
      // The timer counts from the moment the door starts to move, so the time gathered so far is
      // dropped.
      mTimer = 0.0f;
      mState = kOpening;
      break;
    case kOpening:
      // The wait uses the same length that OpenDoor was given; if one changes, the other must too,
      // or the dog comes out through a door still moving.
      if (mTimer > dog_actions::kDoorOpenSeconds) mState = kDogOut;
      break;
    case kDogOut:
      TakeDogOut(*vehicle);
      // Moves on whether or not a dog came out, so the door is closed in either case.
      mState = kCloseDoor;
      break;
    case kCloseDoor:
      vehicle->CloseDoor(dog_actions::kSpecialDoor, dog_actions::kDoorCloseSeconds, nullptr);
      mTimer = 0.0f;
      mState = kClosing;
      break;
    case kClosing:
      if (mTimer > dog_actions::kDoorCloseSeconds) {
        // Handler and vehicle both get control back only when the door has finished closing, which
        // is also when its sound plays.
        mOwner->SetControllable(true, false);
        vehicle->SetControllable(true, false);
        DogPlaySample(dog_actions::kDoorCloseSample, vehicle->mPosition);
        return AR_FINISHED;
      }
      break;
    default:
      return AR_FAILED;
  }
  return AR_RUNNING;
}

EActionInfo& EActionGetDog::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mVehicleId);
  return out;
}

// The order of the fields must match SerializeFrom, which reads the timer between the two
// integers.
bool EActionGetDog::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mVehicleId);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mState);
  archive.WriteBool(mFirstUpdate);
  return !archive.HasFailed();
}

bool EActionGetDog::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t vehicleId = -1, state = 0;
  float timer = 0.0f;
  bool first = true;
  archive.ReadInt32(vehicleId);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  // The state is taken as it comes; a value without a case makes Update answer AR_FAILED.
  archive.ReadInt32(state);
  archive.ReadBool(first);
  if (archive.HasFailed()) return false;
  mVehicleId = vehicleId;
  mTimer = timer;
  mState = state;
  mFirstUpdate = first;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionDogDig

bool EActionDogDig::Init(EGenericObject* owner, float seconds) {
  // The animation and the effect wait for the first Update, since whether the dog stands in snow
  // is tested there.
  if (!SetOwner(owner) || owner == nullptr) return false;
  mTime = seconds;
  mStarted = false;
  return true;
}

// Starts the digging on the first tick and then counts the time down. Outside snow it finishes at
// once, with neither effect nor animation.
EActionResult EActionDogDig::Update() {
  EGenericObject* dog = mOwner;
  if (dog == nullptr) return AR_FINISHED;
  if (!mStarted) {
    // Set before the snow test, so the test and the effect happen only once.
    mStarted = true;
    if (!dog_actions::InSnow(*dog)) return AR_FINISHED;
    // The effect is optional: without one the dog still plays its animation and digs for the full
    // time.
    if (ParticleEffect* effect = mEffect.Create()) {
      effect->SetPosition(dog->mPosition);
      // The dog's local x axis is its forward direction; turned by its rotation, it gives the
      // heading for the effect.
      const eng::Vec3 forward = dog->mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
      int roll = 0, pitch = 0, yaw = 0;
      eng::DirectionToAngles(forward.x, forward.y, forward.z, roll, pitch, yaw);
      // The angles come back as roll, pitch and yaw, but the orientation takes them in the reverse
      // order, yaw first.
      effect->SetOrientation(eng::Vec3{static_cast<float>(yaw), static_cast<float>(pitch), static_cast<float>(roll)});
      BroadcastParticleEffect(*effect);
    }
    unit_actions::PlayAnimation(*dog, "findperson");
  }
  // mTime is what remains, and the first tick already counts: 1 second with ticks of 0.25 leaves
  // 0.75, 0.5, 0.25 and 0, so the fourth update finishes.
  mTime -= GetSceneGameSession().GetTickLength();
  return mTime <= 0.0f ? AR_FINISHED : AR_RUNNING;
}

void EActionDogDig::OnEnd(bool aborted) {
  (void)aborted;
  // Runs for finished and aborted digs alike, so the effect does not outlast the action.
  mEffect.Release();
}

EActionInfo& EActionDogDig::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTime);
  return out;
}

bool EActionDogDig::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // The remaining time is stored, not the full one, so a loaded dig goes on with what was left.
  archive.WriteFloat(mTime);
  return !archive.HasFailed();
}

bool EActionDogDig::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float time = 0.0f;
  if (!action_reading::ReadFinite(archive, time)) return false;
  mTime = time;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionMoveWithDog

bool EActionMoveWithDog::Init(EGenericObject* owner, float x, float y, float z) {
  // The dog is not passed in; Update takes the handler's companion.
  if (!SetOwner(owner) || owner == nullptr) return false;
  mTarget = {x, y, z};
  mState = kPlaceDog;
  mDogPoint = {0.0f, 0.0f, 0.0f, 1.0f};
  return true;
}

// Works in two stages: first the handler turns to the target and the dog is sent to its side,
// then, once the dog has stopped there, the handler gets its own move. The companion is looked up
// each tick, and the action fails if it is missing or not a dog.
EActionResult EActionMoveWithDog::Update() {
  EGenericObject* handler = mOwner;
  const EScene* scene = EScene::Get();
  auto* dog = handler != nullptr && scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPerson(handler->mCompanionID))
                                                     : nullptr;
  if (dog == nullptr || !dog_actions::IsDog(*dog)) return AR_FAILED;
  if (mState == kPlaceDog) {
    const float dx = mTarget.x - handler->mPosition.x, dy = mTarget.y - handler->mPosition.y;
    // Short distances, measured without height, are not worth lining up for: the action ends and
    // nobody moves.
    if (std::sqrt(dx * dx + dy * dy) < dog_actions::kMoveMinDistance) return AR_FINISHED;
    // The handler turns first because the dog's place is worked out from its rotation. A target
    // straight along y, with dx = 0 and dy = 100, gives an angle of 90 degrees.
    handler->SetRotation(eng::RotationZ(std::atan2(dy, dx)));
    // kDogSide is an offset in the handler's own frame, so the dog's place turns with the handler.
    const eng::Vec3 point = handler->mPosition + handler->mRotation * dog_actions::kDogSide;
    mDogPoint = {point.x, point.y, point.z, 1.0f};
    // If the dog may not be given the move, the state still advances, and the distance test of a
    // later tick decides whether the handler goes.
    if (link_actions::MayPushOn(*dog)) dog->PushAction<EActionMove>(APM_REPLACE, point.x, point.y, point.z, -1, 0u);
    mState = kWaitForDog;
    return AR_RUNNING;
  }
  if (mState != kWaitForDog) return AR_FINISHED;
  // Being still is not enough: the dog may have stopped short, so its distance is tested next.
  if (DogIsMoving(*dog)) return AR_RUNNING;
  const eng::Vec3 point{mDogPoint.x, mDogPoint.y, mDogPoint.z};
  if ((dog->mPosition - point).Length() <= dog_actions::kDogPlaceReach)
    handler->PushAction<EActionMove>(APM_APPEND, mTarget.x, mTarget.y, mTarget.z, -1, 0u);
  return AR_FINISHED;
}

EActionInfo& EActionMoveWithDog::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTarget.x);
  out.SetFloat(2, mTarget.y);
  out.SetFloat(3, mTarget.z);
  return out;
}

// Only x, y and z of the dog's place are written; loading sets w back to 1.
bool EActionMoveWithDog::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mTarget.x);
  archive.WriteFloat(mTarget.y);
  archive.WriteFloat(mTarget.z);
  archive.WriteInt32(static_cast<int32_t>(mState));
  archive.WriteVec3(eng::Vec3{mDogPoint.x, mDogPoint.y, mDogPoint.z});
  return !archive.HasFailed();
}

bool EActionMoveWithDog::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 target, point;
  int32_t state = 0;
  if (!action_reading::ReadFinite(archive, target.x) || !action_reading::ReadFinite(archive, target.y) ||
      !action_reading::ReadFinite(archive, target.z))
    return false;
  archive.ReadInt32(state);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, point)) return false;
  mTarget = target;
  // A state outside the two known stages is accepted here and makes the next Update finish.
  mState = static_cast<uint32_t>(state);
  mDogPoint = {point.x, point.y, point.z, 1.0f};
  return true;
}
