// The turntable ladder's cannon and the vehicle water and bucket switches.
#include "game/actions/cannon_actions.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_rl.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

// The turntable ladder whose cannon the action works: the owner itself, or for a firefighter in a
// ladder's basket (the basket's Cool and Extinguish push the action on him) the ladder he stands
// on. Null for any other owner.
EVehicle* LadderOf(EGenericObject* owner) {
  // ToVehicle covers an owner that is itself the ladder. For a person with a vehicle identifier
  // the result is replaced by the vehicle he belongs to, and the type test at the end applies to
  // both cases.
  EVehicle* vehicle = ToVehicle(owner);
  if (const EPerson* person = ToPerson(owner); person != nullptr && person->GetVehicleId() >= 0) {
    const EScene* scene = EScene::Get();
    vehicle = scene != nullptr ? ToVehicle(scene->FindGenericObject(person->GetVehicleId())) : nullptr;
  }
  return vehicle != nullptr && vehicle->GetFunctionType() == VT_DLK ? vehicle : nullptr;
}

// Looks the module up afresh on each call, so callers get null as soon as the owner leaves the
// ladder or the vehicle can no longer be found.
EVehicleFunctionDLK* LadderModuleOf(EGenericObject* owner) {
  const EVehicle* vehicle = LadderOf(owner);
  return vehicle != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction()) : nullptr;
}

EGenericObject* FindCannonTarget(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// The running mission decides the range; the module's default applies only when no mission runs.
float LadderReach() {
  EMission* mission = RunningMission();
  return mission != nullptr ? mission->GetWaterRange() : EVehicleFunctionDLK::kDefaultWaterRange;
}

// Height counts as well: a difference of (3, 4, 12) gives the square root of 169, which is 13.
float LadderPointDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The person aboard a vehicle with a module, and that vehicle; null when not so.
EVehicle* VehicleManned(EGenericObject* owner, EPerson*& person) {
  // The person is handed back even when the result is null, so callers test the vehicle first. A
  // vehicle that is returned means that the person is valid too.
  person = ToPerson(owner);
  const EScene* scene = EScene::Get();
  if (person == nullptr || scene == nullptr || person->GetVehicleId() < 0) return nullptr;
  EVehicle* vehicle = ToVehicle(scene->FindGenericObject(person->GetVehicleId()));
  return vehicle != nullptr && vehicle->GetFunction() != nullptr ? vehicle : nullptr;
}

EActionResult SwitchWater(EGenericObject* owner, bool on) {
  const EVehicle* vehicle = ToVehicle(owner);
  auto* truck = vehicle != nullptr && vehicle->GetFunctionType() == VT_WAW
                    ? dynamic_cast<EVehicleFunctionWaW*>(vehicle->GetFunction())
                    : nullptr;
  // An owner that is no vehicle of this type, or has another module, fails the action and no
  // switch is touched.
  if (truck == nullptr) return AR_FAILED;
  truck->SetWaterOn(on);
  return AR_FINISHED;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionCannonExtinguish

EActionCannonExtinguish::~EActionCannonExtinguish() {
  // The destructor stops the loop and drops the effect itself, because OnEnd only resets the
  // ladder and touches neither.
  water_actions::StopLoop(mSound);
  ReleaseJetEffect();
}

void EActionCannonExtinguish::ReleaseJetEffect() { mJetEffect.Release(); }

bool EActionCannonExtinguish::Init(EGenericObject* owner, EGenericObject* target, float strength, bool cooling) {
  SetOwner(owner);
  if (target == nullptr) return false;
  const EVehicleFunctionDLK* ladder = LadderModuleOf(owner);
  if (ladder == nullptr) return false;
  mTargetId = target->GetId();
  // Cooling works with ten times the strength, so 2 becomes 20. The product is what gets stored
  // and saved, so loading must not multiply again.
  mStrength = cooling ? strength * 10.0f : strength;
  mCooling = cooling;
  // Read once and kept with the action, so a later change of the mission's range does not affect a
  // cannon already at work.
  mReach = LadderReach();
  // The ladder aims into a building only where it is set up, its basket at the window: there
  // the cannon fights the fire inside, elsewhere the outside fire objects.
  mOutside = ladder->GetTarget() != target;
  mSprayed = false;
  mStartDone = false;
  // No fire is chosen yet. The first Update picks one, when the ladder's position and the burning
  // fires are known.
  mFireId = -1;
  return true;
}

void EActionCannonExtinguish::Retarget() {
  // Both identifiers are cleared before anything can return early, so a failed search leaves -1
  // and Update ends the action instead of spraying the old target.
  mTargetId = -1;
  mFireId = -1;
  EVehicle* vehicle = LadderOf(mOwner);
  EVehicleFunctionDLK* ladder = LadderModuleOf(mOwner);
  SceneGrid* grid = Actor::GetSceneGrid();
  if (vehicle == nullptr || ladder == nullptr || grid == nullptr) return;
  const EObject* head = ladder->GetPart(EVehicleFunctionDLK::kBasket);
  const EObject* basket = ladder->GetPart(EVehicleFunctionDLK::kCannon);
  // The search is centred on the ladder part when there is one, and on the vehicle's own position
  // otherwise.
  const eng::Vec3 centre = head != nullptr ? head->mPosition : vehicle->mPosition;
  if (!grid->FindObjects(centre.x, centre.y, centre.z, kRetargetRange, kRetargetKinds)) return;
  // The approach points may ask the grid again: the results are copied first.
  const std::vector<Actor*> found = grid->GetResults();
  // Doubles as the range limit and the best distance so far: an object must be nearer than this to
  // count, and each hit tightens it.
  float best = kRetargetRange;
  for (Actor* actor : found) {
    // The kind is tested before the static cast below, which is only valid for game objects.
    // Objects that do not burn are no new targets.
    if (actor == nullptr || !IsGameObjectKind(actor->GetKind()) || !actor->IsBurning()) continue;
    auto* object = static_cast<EGenericObject*>(actor);
    const uint32_t kind = object->GetKind();
    eng::Vec4 point;
    // Houses are approached with regard to the ladder part, other objects without it, so the
    // distance is taken to a point suited to the kind of target.
    if (kind == AK_HOUSE || kind == AK_OPEN_HOUSE) {
      object->GetApproachPoint(point, basket, kHouseApproach, nullptr);
    } else {
      object->GetApproachPoint(point, nullptr, kObjectApproach, nullptr);
    }
    // The jet also has a minimum distance. Which one applies depends on how high the point lies
    // above the vehicle's base height.
    const float minimum = point.z - vehicle->mHeightOffset > kHighPoint ? kHighMinimum : kLowMinimum;
    const float d = LadderPointDistance(eng::Vec3{point.x, point.y, point.z}, centre);
    // Too near is refused just like too far. With a minimum of 50, burning objects at 30, 200 and
    // 120 give the one at 120.
    if (d < best && d > minimum) {
      mTargetId = object->GetId();
      best = d;
    }
  }
}

EActionResult EActionCannonExtinguish::UpdateVehicleTarget(EVehicleFunctionDLK& ladder) {
  EVehicle* vehicle = ToVehicle(FindCannonTarget(mTargetId));
  if (vehicle == nullptr) return AR_FAILED;
  // A wreck is no longer worth water, so the action ends with the result EndResult works out.
  if (vehicle->mWreck) return EndResult();
  // The vehicle's fire object is taken up only when none is remembered. The test is for exactly
  // -1, which is why SerializeFrom turns every negative identifier into -1.
  if (mFireId == -1 && vehicle->GetFireObject() != nullptr) mFireId = vehicle->GetFireObject()->GetId();
  EFireObject* fire = water_actions::FindFire(mFireId);
  // Heat is added with a negative sign, which cools the fire, and is scaled by the tick length.
  // Without a fire the jet target becomes null.
  if (fire != nullptr) fire->AddHeat(-mStrength, GetSceneGameSession().GetTickLength(), nullptr);
  ladder.SetJetTarget(fire);
  mSprayed = true;
  // Forgetting the fire once the vehicle is out makes the next update look it up again.
  if (!vehicle->IsBurning()) mFireId = -1;
  return AR_RUNNING;
}

EActionResult EActionCannonExtinguish::Update() {
  EVehicleFunctionDLK* ladder = LadderModuleOf(mOwner);
  // 1.
  if (!mStartDone) {
    // The start block runs on the first update and not in Init. A ladder that is missing by then
    // ends the action before any sound starts.
    if (ladder == nullptr) return AR_FINISHED;
    const EObject* nozzle = ladder->GetPart(EVehicleFunctionDLK::kCannon);
    if (FindCannonTarget(mTargetId) != nullptr && nozzle != nullptr) {
      ladder->mCannonInUse = true;
      // Any loop still held is stopped before its handle is overwritten, since a lost handle could
      // no longer be stopped.
      water_actions::StopLoop(mSound);
      mSound = water_actions::StartLoop(water_actions::kCannonLoop, nozzle->mPosition);
    }
    // Set even when the target or nozzle was missing, so the start is tried only once. The target
    // check below then deals with a missing target.
    mStartDone = true;
    mSpare = 0.0f;
  }
  if (ladder == nullptr) return AR_FINISHED;
  // 2.
  EGenericObject* target = FindCannonTarget(mTargetId);
  if (target == nullptr) return AR_FAILED;
  // 3.
  if (!target->IsBurning() && !mCooling) {
    // Extinguishing moves on to the next burning object once this one is out. Cooling skips this
    // step, because it is meant for objects that do not burn.
    Retarget();
    target = FindCannonTarget(mTargetId);
    if (target == nullptr) return AR_FINISHED;
  }
  // 4.
  if (target->GetKind() == AK_VEHICLE) return UpdateVehicleTarget(*ladder);
  // 5.
  EFireObject* fire = water_actions::FindFire(mFireId);
  if (fire == nullptr || !fire->mBurning) {
    // A target without any fire objects is a failure, while one whose fires are merely out of
    // reach or on the wrong side ends through EndResult below.
    if (target->mFireObjects.empty()) return AR_FAILED;
    // LadderOf cannot be null here, as the module found above came from the same vehicle.
    const eng::Vec3 from = LadderOf(mOwner)->mPosition;
    EFireObject* burning = nullptr;
    EFireObject* cold = nullptr;
    float bestBurning = mReach;
    float bestCold = mReach;
    for (Actor* actor : target->mFireObjects) {
      auto* candidate = dynamic_cast<EFireObject*>(actor);
      if (candidate == nullptr) continue;
      // From outside, only fires not in a house count, and only if their owner belongs to no
      // house. From the window, only fires inside count.
      const bool side = mOutside ? !candidate->mInHouse &&
                                       (candidate->mOwner == nullptr || candidate->mOwner->mOwnerHouseID == -1)
                                 : candidate->mInHouse;
      if (!side) continue;
      const float d = LadderPointDistance(from, eng::Vec3{candidate->mPosition.x, candidate->mPosition.y,
                                                 candidate->mPosition.z});
      if (d > mReach) continue;
      if (candidate->mBurning) {
        // The null test matters at the very edge. With a reach of 100, a fire at exactly 100
        // passes the range check but is not less than 100, so without the test it would be missed.
        if (d < bestBurning || burning == nullptr) {
          burning = candidate;
          bestBurning = d;
        }
      } else if (d < bestCold || cold == nullptr) {
        // Cold fires are remembered separately and used only when none burns within reach, which
        // gives cooling something to aim at.
        cold = candidate;
        bestCold = d;
      }
    }
    // A burning fire wins even when a cold one is nearer: burning at 80 beats cold at 20.
    fire = burning != nullptr ? burning : cold;
    if (fire == nullptr) {
      ReleaseJetEffect();
      return EndResult();
    }
    mFireId = fire->GetId();
  }
  // 6.
  ladder->SetJetTarget(fire);
  // The chosen fire only directs the jet. The cooling itself goes to the whole target, with a
  // cause that tells outside from inside.
  target->ApplyHeat(mOutside ? water_actions::kCauseOutside : water_actions::kCauseInside, -mStrength, nullptr);
  if (auto* house = dynamic_cast<EOpenHouse*>(target)) {
    house->KeepOpenWhileBurning();
    house->UpdateCutaway();
  }
  mSprayed = true;
  // A fire that is out is forgotten, so the next update chooses again among the target's fires.
  if (!fire->mBurning) mFireId = -1;
  return AR_RUNNING;
}

void EActionCannonExtinguish::OnEnd(bool aborted) {
  (void)aborted;
  // The module is looked up again, as the owner may have left the ladder meanwhile; then there is
  // nothing to reset.
  if (EVehicleFunctionDLK* ladder = LadderModuleOf(mOwner)) {
    ladder->SetJetTarget(nullptr);
    ladder->mCannonInUse = false;
  }
}

EActionInfo& EActionCannonExtinguish::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetFloat(2, mStrength);
  out.SetFloat(3, mReach);
  return out;
}

bool EActionCannonExtinguish::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mSprayed);
  archive.WriteFloat(mStrength);
  archive.WriteBool(mStartDone);
  archive.WriteFloat(mSpare);
  archive.WriteInt32(mFireId);
  archive.WriteBool(mOutside);
  archive.WriteBool(mCooling);
  // The sound handle has no meaning after a load, so only whether a loop was playing is written.
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  mJetEffect.Write(archive);
  archive.WriteFloat(mReach);
  return !archive.HasFailed();
}

bool EActionCannonExtinguish::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1, fireId = -1, sound = 0;
  bool sprayed = false, started = false, outside = true, cooling = false, hasEffect = false;
  float strength = 0.0f, spare = 0.0f, reach = 0.0f;
  // Everything is read into locals in the order SerializeTo wrote it, and the members are set only
  // after the last read succeeded.
  archive.ReadInt32(targetId);
  archive.ReadBool(sprayed);
  if (!action_reading::ReadFinite(archive, strength)) return false;
  archive.ReadBool(started);
  if (!action_reading::ReadFinite(archive, spare)) return false;
  archive.ReadInt32(fireId);
  archive.ReadBool(outside);
  archive.ReadBool(cooling);
  archive.ReadInt32(sound);
  archive.ReadBool(hasEffect);
  if (archive.HasFailed()) return false;
  // The effect's state goes into a "waterjet" effect, or is read and dropped without a manager.
  ParticleEffect* effect = nullptr;
  if (hasEffect && !ReadParticleEffectInto(archive, kJetEffect, effect)) return false;
  ParticleManager* manager = ParticleManager::Get();
  if (!action_reading::ReadFinite(archive, reach)) {
    // The effect already exists when the reach turns out bad. No member owns it yet, so it must be
    // released here or it would be left behind.
    if (effect != nullptr && manager != nullptr) manager->ReleaseEffect(effect);
    return false;
  }
  mTargetId = targetId;
  mSprayed = sprayed;
  mStrength = strength;
  mStartDone = started;
  mSpare = spare;
  // Every negative identifier becomes -1, the one value that UpdateVehicleTarget accepts as no
  // fire.
  mFireId = fireId < 0 ? -1 : fireId;
  mOutside = outside;
  mCooling = cooling;
  mReach = reach;
  // From here mJetEffect holds the effect, which may be null when the record had none.
  mJetEffect.Adopt(effect);
  // A loop from before the load is stopped first. The new one starts at the owner's position, not
  // the nozzle's as in Update.
  water_actions::StopLoop(mSound);
  if (mOwner != nullptr) mSound = water_actions::StartLoop(water_actions::kCannonLoop, mOwner->mPosition);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The switches

EActionResult EActionUseCannon::Update() {
  EPerson* person = nullptr;
  EVehicle* vehicle = VehicleManned(mOwner, person);
  // Someone who is aboard no vehicle with a module has nothing to operate, so the action is simply
  // done.
  if (vehicle == nullptr) return AR_FINISHED;
  unit_actions::PlayAnimation(*person, "holdobj2");
  // The animation plays on any manned vehicle, but only a ladder has the flag that marks its
  // cannon as in use.
  if (auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction())) ladder->mCannonInUse = true;
  return AR_FAILED;
}

EActionResult EActionStopUseCannon::Update() {
  EPerson* person = nullptr;
  EVehicle* vehicle = VehicleManned(mOwner, person);
  if (vehicle == nullptr) return AR_FINISHED;
  person->PlayIdleAnim();
  if (auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction())) {
    ladder->mCannonInUse = false;
    // The aim returns to a default matrix, and the person is turned to match the nozzle so that he
    // faces the way the cannon points.
    ladder->mCannonAim = eng::Mat3();
    if (const EObject* nozzle = ladder->GetPart(EVehicleFunctionDLK::kCannon)) person->SetRotation(nozzle->mRotation);
  }
  return AR_FAILED;
}

EActionResult EActionWaterOn::Update() { return SwitchWater(mOwner, true); }

EActionResult EActionWaterOff::Update() { return SwitchWater(mOwner, false); }

bool EActionMoveBucket::Init(EGenericObject* owner, bool wanted) {
  SetOwner(owner);
  const EVehicle* vehicle = ToVehicle(owner);
  auto* loader = vehicle != nullptr && vehicle->GetFunctionType() == VT_RL
                     ? dynamic_cast<EVehicleFunctionRL*>(vehicle->GetFunction())
                     : nullptr;
  if (loader == nullptr) return false;
  // Refused only when the bucket already has the wanted state and no move is pending. While one is
  // pending the request is accepted even for the current state, so a move can be countermanded
  // before it takes effect.
  if (loader->IsBucketFlagSet() == wanted && !loader->IsBucketBusy()) return false;
  // Stays set until the first Update clears it, and tells other requests that the flag is about to
  // change.
  loader->SetBucketBusy(true);
  mWanted = wanted;
  mPhase = 0;
  SetInterruptible(false);
  return true;
}

EActionResult EActionMoveBucket::Update() {
  switch (mPhase) {
    // The first update switches the flag and clears the busy mark, the second only advances the
    // phase, and the third finishes. The action thus lasts three updates.
    case 0: {
      const EVehicle* vehicle = ToVehicle(mOwner);
      if (auto* loader = vehicle != nullptr ? dynamic_cast<EVehicleFunctionRL*>(vehicle->GetFunction()) : nullptr) {
        loader->SetBucketFlag(mWanted);
        loader->SetBucketBusy(false);
      }
      mPhase = 1;
      return AR_RUNNING;
    }
    case 1:
      mPhase = 2;
      return AR_RUNNING;
    default:
      // Phase 2, and any stored phase outside 0 to 2.
      return AR_FINISHED;
  }
}

bool EActionMoveBucket::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // The phase is unsigned, and SerializeFrom must read it and the two fields after it in the same
  // order.
  archive.WriteUInt32(mPhase);
  archive.WriteFloat(mSpare);
  archive.WriteBool(mWanted);
  return !archive.HasFailed();
}

bool EActionMoveBucket::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  uint32_t phase = 0;
  float spare = 0.0f;
  bool wanted = false;
  archive.ReadUInt32(phase);
  if (!action_reading::ReadFinite(archive, spare)) return false;
  archive.ReadBool(wanted);
  // The members are set only past this point, so a record that breaks off leaves phase and wanted
  // state unchanged.
  if (archive.HasFailed()) return false;
  mPhase = phase;
  mSpare = spare;
  mWanted = wanted;
  return true;
}
