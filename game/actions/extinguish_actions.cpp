// Extinguishing and cooling: the choice of the fire object, the person's jet and spray, the
// cannon's aim, the loop sounds and the water itself.
#include "game/actions/extinguish_actions.h"

#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"

// ---------------------------------------------------------------------------------------------
// What the water actions share

namespace water_actions {

// Negative amounts cool. A fire that belongs to an object passes the heat to that object, with the
// cause telling inside from outside; a fire without an owner takes it directly, and the inside
// flag then has no effect.
void ApplyWater(EFireObject& fire, float amount, bool inside) {
  if (fire.mOwner != nullptr) {
    fire.mOwner->ApplyHeat(inside ? kCauseInside : kCauseOutside, amount, nullptr);
    return;
  }
  fire.AddHeat(amount, GetSceneGameSession().GetTickLength(), nullptr);
}

const char16_t* CannonLoopOf(int32_t type) {
  if (type == VT_TLF) return kCannonLoopTLF;
  if (type == VT_LPF) return kCannonLoopLPF;
  return kCannonLoop;
}

// Without a sound system the result is 0, which the callers treat as no loop, so they try again on
// a later tick.
int32_t StartLoop(const char16_t* sound, const eng::Vec3& at) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlaySample3D(sound, at.x, at.y, at.z, true) : 0;
}

int32_t StartThenLoop(const char16_t* first, const char16_t* loop, const eng::Vec3& at) {
  ESoundSystem* system = ESoundSystem::Get();
  return system != nullptr ? system->PlaySample3DAndReplace(first, loop, at.x, at.y, at.z) : 0;
}

// Clears the caller's handle through the reference, so a second stop does nothing and a test for a
// handle above zero tells whether a loop is held.
void StopLoop(int32_t& handle) {
  if (handle > 0) {
    if (ESoundSystem* system = ESoundSystem::Get()) system->StopSample(handle);
  }
  handle = 0;
}

// Null for persons and for vehicles of other types. The ladder vehicle, VT_DLK, is among those,
// which is why cooling handles it in a branch of its own.
EVehicleFunctionCannon* CannonOf(EGenericObject* owner) {
  const EVehicle* vehicle = ToVehicle(owner);
  if (vehicle == nullptr) return nullptr;
  const int32_t type = vehicle->GetFunctionType();
  if (type != VT_TLF && type != VT_FLB && type != VT_LPF) return nullptr;
  return dynamic_cast<EVehicleFunctionCannon*>(vehicle->GetFunction());
}

// Puts the cannon back to its state before aiming. If mAimed stayed true, the next action could
// spray before the cannon had turned to its new target.
void ReleaseCannon(EVehicleFunctionCannon& cannon) {
  cannon.SetTarget(nullptr, -1);
  cannon.mAimed = false;
  cannon.mArcAngle = kStartAiming;
  cannon.mTargetId = -1;
}

EFireObject* FindFire(int32_t id) {
  const EScene* scene = EScene::Get();
  if (id < 0 || scene == nullptr) return nullptr;
  return dynamic_cast<EFireObject*>(scene->FindFireObject(id));
}

// Only the host's session adds points, so the same action running on several machines of a network
// game is not counted once for each.
void CountScore(const EGenericObject& owner, int kind) {
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsHostSession()) session.AddPlayerScore(owner.GetPlayer(), kind);
}

}  // namespace water_actions

namespace {

EGenericObject* FindWaterTarget(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

PersonRoleSquad* SquadRoleOf(EPerson& person) { return dynamic_cast<PersonRoleSquad*>(person.GetRole()); }

// Measures in all three dimensions from the object's position, not from its edge, so the result
// can differ from the edge distances used in other range tests.
float WaterPointDistance(const eng::Vec3& a, const eng::Vec4& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The fire object still shows fire effects (fading or running) though it may count as out.
bool WaterFireStillShows(const EFireObject& fire) {
  return fire.mSmallFireState != EFireObject::kEffectsNone || fire.mLargeFireState != EFireObject::kEffectsNone;
}

// A resumed loop of a loaded action, by the owner: a person's extinguisher or hose loop, a
// vehicle's by its module type.
int32_t ResumeWaterLoop(EGenericObject& owner) {
  if (EPerson* person = ToPerson(&owner))
    return water_actions::StartLoop(
        person->mEquipment == water_actions::kExtinguisher ? water_actions::kExtinguisherLoop : water_actions::kHoseLoop,
        owner.mPosition);
  const EVehicle* vehicle = ToVehicle(&owner);
  return water_actions::StartLoop(water_actions::CannonLoopOf(vehicle != nullptr ? vehicle->GetFunctionType() : 0), owner.mPosition);
}

// Jet and spray of a person off.
void StopPersonWater(EPerson& person) {
  if (PersonRoleSquad* role = SquadRoleOf(person)) {
    role->StopHoseJet();
    role->StopSpray();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionExtinguish

EActionExtinguish::~EActionExtinguish() { water_actions::StopLoop(mSound); }

// Resets the whole progress of the action. A fire id of -1 means that none has been chosen yet,
// and FindFire and Update both test for exactly this value.
bool EActionExtinguish::Init(EGenericObject* owner, EGenericObject* target, float strength) {
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  mStrength = strength;
  mSprayed = false;
  mInside = false;
  mStartDone = false;
  mFireId = -1;
  mBackedOff = false;
  return true;
}

// A person with neither extinguisher nor hose has range 0. For a cannon the range is read from the
// vehicle's function, so a change there takes effect on the next tick.
float EActionExtinguish::GetRange() const {
  if (EPerson* person = ToPerson(mOwner)) {
    if (person->mEquipment == water_actions::kExtinguisher) return kExtinguisherRange;
    if (person->mEquipment == water_actions::kHose) return kHoseRange;
    return 0.0f;
  }
  if (const EVehicleFunctionCannon* cannon = water_actions::CannonOf(mOwner)) return cannon->mRange;
  return kOtherRange;
}

// Picks the fire for this tick and returns how to go on: 0 continues, 1 ends the action after this
// update, 2 ends it without water. The chosen id stays in mFireId between calls, and a fire is
// kept as long as it is of use and within reach.
int EActionExtinguish::FindFire() {
  // 1.
  EGenericObject* target = FindWaterTarget(mTargetId);
  if (target == nullptr || target->GetAttachedTo() != nullptr || mOwner == nullptr) return 2;
  // 2.
  const float range = GetRange();
  // 3.
  if (EVehicle* vehicle = ToVehicle(target)) {
    // A wreck or a vehicle no longer on fire needs no more water.
    if (vehicle->mWreck || !vehicle->IsBurning()) return EndResult();
    // A vehicle's fire, once chosen, is kept without another range test. If its own fire object is
    // missing or out of reach, the general search below decides.
    if (mFireId != -1) return 0;
    EFireObject* own = vehicle->GetFireObject();
    if (own != nullptr && mOwner->GetEdgeDistance2D(*vehicle) < range) {
      mFireId = own->GetId();
      return 0;
    }
  }
  // 4.
  if (mOwner->GetEdgeDistance2D(*target) > range) return EndResult();
  // 5.
  if (EFireObject* chosen = water_actions::FindFire(mFireId)) {
    // Keeps the earlier choice, so the jet does not jump between fires of similar distance. A fire
    // counting as out is held too while its effects still show, which gives them time to fade
    // under the water.
    if ((chosen->mBurning && chosen->mActive) || WaterFireStillShows(*chosen)) {
      eng::Vec4 point;
      chosen->GetExtinguishPosition(point, mOwner, water_actions::kFireApproach, nullptr);
      if (WaterPointDistance(mOwner->mPosition, point) <= range) return 0;
    }
  }
  // The old choice is of no use any more. If no new one follows and the result is 2, Update sees
  // -1 and reports failure.
  mFireId = -1;
  // 6.
  if (!target->HasFireObjects()) return 2;
  if (!target->IsBurning()) return EndResult();
  // The house may burn on elsewhere, but nothing marked is burning, so the person inside is done
  // after this update.
  if (mInside && !target->HasBurningMarkedFireObject()) return 1;
  // 7. Near choices win on ties with the later one; far ones only when strictly nearer.
  EFireObject* nearChoice = nullptr;
  EFireObject* farChoice = nullptr;
  float bestNear = range;
  float bestFar = 1e30f;
  for (Actor* actor : target->mFireObjects) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    // A person inside passes over the fires outside. From the outside, fires in the house are
    // still looked at, but just as far choices in the last branch.
    if (fire == nullptr || (mInside && !fire->mInHouse)) continue;
    if (fire->mBurning && fire->mActive && fire->mInHouse == mInside) {
      eng::Vec4 point;
      fire->GetExtinguishPosition(point, mOwner, water_actions::kFireApproach, nullptr);
      const float d = WaterPointDistance(mOwner->mPosition, point);
      // With range 100 and fires at 60, 60 and 130, the first sets the best distance to 60, the
      // second replaces it on the tie and the third becomes the far choice. The second fire is
      // taken.
      if (d <= bestNear) {
        nearChoice = fire;
        bestNear = d;
      } else if (d < bestFar) {
        farChoice = fire;
        bestFar = d;
      }
    } else {
      // Fires that are out, inactive or on the other side of the wall are measured to their own
      // position, because no spraying point is asked for them. A tie here goes to the later one.
      const float d = WaterPointDistance(mOwner->mPosition, fire->mPosition);
      if (d <= bestFar) {
        farChoice = fire;
        bestFar = d;
      }
    }
  }
  // A near fire wins over a far one whatever their distances. A far choice beyond the range fails
  // the test of step 5 on the next call and is chosen afresh.
  EFireObject* chosen = nearChoice != nullptr ? nearChoice : farChoice;
  if (chosen == nullptr) return EndResult();
  mFireId = chosen->GetId();
  return 0;
}

// Runs once per action, guarded by mStartDone. The hose gets no sound here: its loop starts in
// AimPerson along with the jet.
void EActionExtinguish::Start(EPerson& person) {
  const int32_t equipment = person.mEquipment;
  if (equipment == water_actions::kExtinguisher) unit_actions::PlayAnimation(person, "useextinguis");
  if (equipment == water_actions::kHose) unit_actions::PlayAnimation(person, "usehose");
  EGenericObject* target = FindWaterTarget(mTargetId);
  if (equipment == water_actions::kExtinguisher) {
    if (PersonRoleSquad* role = SquadRoleOf(person)) role->StartSpray();
  }
  // Inside counts only when the person stands in the very house being extinguished. FindFire then
  // limits the search to fires in the house, and ApplyWater passes the inside cause.
  if (target != nullptr && target->GetKind() == AK_OPEN_HOUSE && person.GetOpenHouse() == target) mInside = true;
  if (equipment == water_actions::kExtinguisher) {
    water_actions::StopLoop(mSound);
    mSound = water_actions::StartThenLoop(water_actions::kExtinguisherStart, water_actions::kExtinguisherLoop, person.mPosition);
  }
}

void EActionExtinguish::AimPerson(EPerson& person, EFireObject& fire, EGenericObject& target) {
  eng::Vec4 aim;
  // A burning fire offers a point suited to this person's position; one that is just fading is
  // aimed at by its centre.
  if (fire.mBurning) {
    fire.GetExtinguishPosition(aim, &person, water_actions::kFireApproach, nullptr);
  } else {
    aim = fire.GetCenter();
  }
  const eng::Vec3 point{aim.x, aim.y, aim.z};
  if (person.mEquipment == water_actions::kHose) {
    // Too close to the fire: the walk back goes in front of this action, so he steps back at
    // once and sprays from there once he has arrived.
    if (!mBackedOff && person.GetEdgeDistance2DToPoint(point) <= kBackOffDistance) {
      person.MoveToObject(APM_NEXT, &target, kBackOffApproach, 0, 50, 200);
      mBackedOff = true;
      water_actions::StopLoop(mSound);
      return;
    }
    if (PersonRoleSquad* role = SquadRoleOf(person)) role->StartHoseJet(aim, fire.GetId());
    if (!unit_actions::IsPlaying(person, "usehose")) unit_actions::PlayAnimation(person, "usehose");
    // Starts the loop on the first jet and again after the step back, which had stopped it.
    if (mSound <= 0) mSound = water_actions::StartLoop(water_actions::kHoseLoop, person.mPosition);
  } else if (person.mEquipment == water_actions::kExtinguisher) {
    const eng::Vec3 d = point - person.mPosition;
    // Closer than 0.01 there is no usable direction to turn to, so the person keeps the present
    // one.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > 0.01f) unit_actions::TurnTowards(person, point);
  }
}

// One tick of extinguishing: choose a fire, aim at it, then apply the water. A cannon has to
// finish aiming before any water falls, while a person sprays in the tick the fire is chosen.
EActionResult EActionExtinguish::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  // 1.
  if (!mStartDone) {
    if (EPerson* person = ToPerson(mOwner)) Start(*person);
    mStartDone = true;
  }
  // 2.
  const int found = FindFire();
  if (found == 2) {
    EGenericObject* target = FindWaterTarget(mTargetId);
    // It counts as finished when the target is still there, is not attached to something and a
    // fire is still held. With the target gone or no fire held, it has failed.
    return target != nullptr && target->GetAttachedTo() == nullptr && mFireId != -1 ? AR_FINISHED : AR_FAILED;
  }
  EFireObject* fire = water_actions::FindFire(mFireId);
  // 3.
  if (EVehicleFunctionCannon* cannon = water_actions::CannonOf(mOwner)) {
    // The cannon stops right here and gives no last water, unlike a person, for whom the rest of
    // this update still runs.
    if (found == 1) {
      if (cannon->GetTargetId() >= 0) water_actions::ReleaseCannon(*cannon);
      return AR_FINISHED;
    }
    cannon->mPower = mStrength;
    // Set only when the fire changes. Doing this on each tick would restart the aiming, and mAimed
    // would not stay true.
    if (fire != nullptr && cannon->GetTarget() != fire) {
      cannon->SetTarget(fire, mTargetId);
      cannon->mAimed = false;
      cannon->mArcAngle = water_actions::kStartAiming;
    }
    if (!cannon->mAimed) return AR_RUNNING;
    if (mSound <= 0) mSound = water_actions::StartLoop(water_actions::CannonLoopOf(cannon->GetType()), mOwner->mPosition);
  }
  // 4.
  EGenericObject* target = FindWaterTarget(mTargetId);
  if (EPerson* person = ToPerson(mOwner); person != nullptr && fire != nullptr && target != nullptr) {
    // The hose has been lost or taken away, so the action ends before water is applied.
    if (person->mEquipment == water_actions::kHose && person->mHose == nullptr) return AR_FINISHED;
    AimPerson(*person, *fire, *target);
  }
  // 5.
  if (fire != nullptr) {
    // The sign turns strength into cooling: a strength of 20 adds -20 of heat.
    water_actions::ApplyWater(*fire, -mStrength, mInside);
    water_actions::CountScore(*mOwner, SceneGameSession::ECS_EXTINGUISH);
  }
  // 6.
  if (auto* house = dynamic_cast<EOpenHouse*>(target)) {
    house->KeepOpenWhileBurning();
    house->UpdateCutaway();
  }
  // 7.
  mSprayed = true;
  return found == 1 ? AR_FINISHED : AR_RUNNING;
}

void EActionExtinguish::OnEnd(bool aborted) {
  (void)aborted;
  if (EVehicleFunctionCannon* cannon = water_actions::CannonOf(mOwner)) {
    // A cannon without a target is left as it is; the release is needed just where this action or
    // another has set one.
    if (cannon->GetTargetId() >= 0) water_actions::ReleaseCannon(*cannon);
  }
  if (EPerson* person = ToPerson(mOwner)) {
    if (person->mEquipment == water_actions::kExtinguisher || person->mEquipment == water_actions::kHose) person->PlayIdleAnim();
    StopPersonWater(*person);
  }
}

EActionInfo& EActionExtinguish::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  // Hands out the address of the member, not a copy, so the info must not be used after the action
  // is gone.
  out.SetPointer(2, &mStrength);
  return out;
}

bool EActionExtinguish::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mSprayed);
  archive.WriteBool(mInside);
  archive.WriteFloat(mStrength);
  archive.WriteBool(mStartDone);
  archive.WriteInt32(mFireId);
  // Whether a loop sounds (1) or not (0), never the handle of this machine.
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  archive.WriteBool(mBackedOff);
  return !archive.HasFailed();
}

// The order of reads has to match SerializeTo. Members are assigned after the failure test, so a
// broken archive leaves them unchanged.
bool EActionExtinguish::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1, fireId = -1, sound = 0;
  bool sprayed = false, inside = false, started = false, backedOff = false;
  float strength = 0.0f;
  archive.ReadInt32(targetId);
  archive.ReadBool(sprayed);
  archive.ReadBool(inside);
  if (!action_reading::ReadFinite(archive, strength)) return false;
  archive.ReadBool(started);
  archive.ReadInt32(fireId);
  archive.ReadInt32(sound);
  archive.ReadBool(backedOff);
  if (archive.HasFailed()) return false;
  mTargetId = targetId;
  mSprayed = sprayed;
  mInside = inside;
  mStrength = strength;
  mStartDone = started;
  // Brings negative ids to the single value -1, because FindFire compares with -1 and would take
  // another negative id for a chosen fire.
  mFireId = fireId < 0 ? -1 : fireId;
  mBackedOff = backedOff;
  // Ends a loop from before loading, whose handle would be lost. The saved number tells only
  // whether to start a new one on this machine.
  water_actions::StopLoop(mSound);
  if (sound > 0 && mOwner != nullptr) mSound = ResumeWaterLoop(*mOwner);
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionCool

EActionCool::~EActionCool() { water_actions::StopLoop(mSound); }

bool EActionCool::Init(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  if (target == nullptr || !target->HasFlag(OF_COOLABLE)) return false;
  mTargetId = target->GetId();
  mStartDone = false;
  return true;
}

// Cools for one tick with a cannon or a ladder's jet. It does not look at the target's heat: it
// goes on until the target is out of range or Update finds it no longer coolable.
EActionResult EActionCool::UpdateVehicle(EVehicle& vehicle, EGenericObject& target) {
  float amount = 0.0f;
  if (EVehicleFunctionCannon* cannon = water_actions::CannonOf(&vehicle)) {
    if (vehicle.GetEdgeDistance2D(target) > cannon->mRange) return AR_FINISHED;
    cannon->SetTarget(&target, mTargetId);
    // No heat, sound or score until the cannon has turned to the target. The ladder below has no
    // such wait and cools from its first tick.
    if (!cannon->mAimed) return AR_RUNNING;
    if (mSound <= 0) mSound = water_actions::StartLoop(water_actions::CannonLoopOf(cannon->GetType()), vehicle.mPosition);
    // A power of 5 gives -50 of heat per tick.
    amount = -10.0f * cannon->mPower;
  } else if (vehicle.GetFunctionType() == VT_DLK) {
    auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle.GetFunction());
    EMission* mission = RunningMission();
    // The ladder's reach comes from the running mission, and the default stands in when there is
    // none.
    const float reach = mission != nullptr ? mission->GetWaterRange() : EVehicleFunctionDLK::kDefaultWaterRange;
    if (ladder == nullptr || vehicle.GetEdgeDistance2D(target) > reach) return AR_FINISHED;
    ladder->SetJetTarget(&target);
    if (mSound <= 0) mSound = water_actions::StartLoop(water_actions::kCannonLoop, vehicle.mPosition);
    amount = kLadderAmount;
  } else {
    return AR_FINISHED;
  }
  target.ApplyHeat(water_actions::kCauseOutside, amount, nullptr);
  water_actions::CountScore(vehicle, SceneGameSession::ECS_COOL);
  return AR_RUNNING;
}

// Cools for one tick: the extinguisher's value of 15 gives -150 of heat and the hose's 40 gives
// -400. Being out of range for the device, or without the hose, finishes the action.
EActionResult EActionCool::UpdatePerson(EPerson& person, EGenericObject& target) {
  float value = 15.0f;
  PersonRoleSquad* role = SquadRoleOf(person);
  const float distance = person.GetEdgeDistance2D(target);
  if (person.mEquipment == water_actions::kExtinguisher) {
    if (distance > kExtinguisherRange) return AR_FINISHED;
    if (role != nullptr && !role->IsSprayOn()) role->StartSpray();
  } else if (person.mEquipment == water_actions::kHose) {
    if (distance > kHoseRange || person.mHose == nullptr) return AR_FINISHED;
    // The aim is worked out when the jet starts and then kept while it is on, so it is not renewed
    // for a target that moves.
    if (role != nullptr && !role->IsHoseJetOn()) {
      eng::Vec4 aim;
      target.GetApproachPoint(aim, &person, target.GetKind() == AK_VEHICLE ? 7 : 0, nullptr);
      role->StartHoseJet(aim, mTargetId);
    }
    if (!unit_actions::IsPlaying(person, "usehose")) unit_actions::PlayAnimation(person, "usehose");
    value = 40.0f;
  }
  // Standing in an open house makes it an inside cause, whichever house that is; extinguishing
  // asks for the target house itself.
  target.ApplyHeat(person.GetOpenHouse() != nullptr ? water_actions::kCauseInside : water_actions::kCauseOutside, -10.0f * value, nullptr);
  water_actions::CountScore(person, SceneGameSession::ECS_COOL);
  return AR_RUNNING;
}

// Sets up the person's animation and sound once, checks the target, then hands over to the vehicle
// or person part. An owner that is neither finishes at once.
EActionResult EActionCool::Update() {
  if (mOwner == nullptr) return AR_FINISHED;
  EPerson* person = ToPerson(mOwner);
  // 1.
  if (!mStartDone) {
    // Vehicles start no sound here: theirs begins in UpdateVehicle, for a cannon after the aiming.
    if (person != nullptr) {
      water_actions::StopLoop(mSound);
      if (person->mEquipment == water_actions::kExtinguisher) {
        unit_actions::PlayAnimation(*person, "useextinguis");
        mSound = water_actions::StartThenLoop(water_actions::kExtinguisherStart, water_actions::kExtinguisherLoop, person->mPosition);
      } else {
        mSound = water_actions::StartLoop(water_actions::kHoseLoop, person->mPosition);
      }
    }
    mStartDone = true;
  }
  // 2.
  EGenericObject* target = FindWaterTarget(mTargetId);
  // Asked on each tick, since the target can vanish or lose the flag during the cooling. This is a
  // normal end, not a failure.
  if (target == nullptr || !target->HasFlag(OF_COOLABLE)) return AR_FINISHED;
  // 3. to 5.
  if (EVehicle* vehicle = ToVehicle(mOwner)) return UpdateVehicle(*vehicle, *target);
  // 6. and 7.
  if (person != nullptr) return UpdatePerson(*person, *target);
  // 8.
  return AR_FINISHED;
}

// Takes back what the updates left switched on: the cannon's target, the ladder's jet and the
// person's jet or spray. The sound loop ends in the destructor.
void EActionCool::OnEnd(bool aborted) {
  (void)aborted;
  if (EVehicleFunctionCannon* cannon = water_actions::CannonOf(mOwner)) {
    if (cannon->GetTargetId() >= 0) water_actions::ReleaseCannon(*cannon);
  }
  if (EVehicle* vehicle = ToVehicle(mOwner); vehicle != nullptr && vehicle->GetFunctionType() == VT_DLK) {
    // The ladder is no cannon for CannonOf, so its jet has to be turned off separately.
    if (auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction())) ladder->SetJetTarget(nullptr);
  }
  if (EPerson* person = ToPerson(mOwner)) {
    if (person->mEquipment == water_actions::kExtinguisher) unit_actions::PlayAnimation(*person, "idleequipped");
    StopPersonWater(*person);
  }
}

EActionInfo& EActionCool::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionCool::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mStartDone);
  archive.WriteInt32(-1);  // the fire object: cooling never chooses one
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  return !archive.HasFailed();
}

// The fire id is read and dropped; skipping the read would make the sound value come from the
// wrong place. A loop saved as running starts again by the owner's kind and equipment.
bool EActionCool::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1, fireId = -1, sound = 0;
  bool started = false;
  archive.ReadInt32(targetId);
  archive.ReadBool(started);
  archive.ReadInt32(fireId);
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  mTargetId = targetId;
  mStartDone = started;
  water_actions::StopLoop(mSound);
  if (sound > 0 && mOwner != nullptr) mSound = ResumeWaterLoop(*mOwner);
  return true;
}
