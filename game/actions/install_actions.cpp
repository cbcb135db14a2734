// Installing and taking back the turntable ladder, the crane's supports and the bridge layer's
// work at a bridge install point, and the lighting vehicle's mast.
#include "game/actions/install_actions.h"

#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/stringtable.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actions/action_reading.h"
#include "game/actions/basket_actions.h"
#include "game/actions/return_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/actor.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/vehicle.h"

namespace {

// Runs the multi-tick sequences that set up and stow a vehicle's ladder, crane supports, bridge or
// light mast. Every sequence is a small state machine: an update starts an animation or rope move,
// or checks whether the last one is done, moves on by at most one phase and returns AR_RUNNING
// until the end. The install action picks its sequence by the vehicle's function type, and
// takedown undoes the ladder and crane ones. Targets are kept by identifier and looked up again on
// each update. Phase and timer go into the archive, so a loaded game resumes in mid-sequence.
EVehicle* InstallVehicleOf(EGenericObject* owner) { return dynamic_cast<EVehicle*>(owner); }

// The crane sound, once, at the vehicle.
void PlayCraneSound(const EVehicle& vehicle) {
  if (ESoundSystem* system = ESoundSystem::Get()) {
    system->PlaySample3D(install_actions::kCraneSound, vehicle.mPosition.x, vehicle.mPosition.y, vehicle.mPosition.z,
                         false);
  }
}

// The basket and the ladder's second animated part play the clip; a host tells its peers.
void PlayBasketClip(const EVehicle& vehicle, EVehicleFunctionDLK& ladder, const char* clip) {
  for (int index : {static_cast<int>(EVehicleFunctionDLK::kBasket), static_cast<int>(EVehicleFunctionDLK::kCannon)}) {
    if (EObject* part = ladder.GetPart(index)) part->SetAnimation(BLString(clip), true, false, false);
  }
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueuePlayDLKBasketAnim(vehicle.GetId(), BLString(clip));
}

// A ladder without a basket part counts as done; otherwise the phases that wait on this clip would
// never end.
bool BasketAnimationDone(EVehicleFunctionDLK& ladder) {
  const EObject* basket = ladder.GetPart(EVehicleFunctionDLK::kBasket);
  return basket == nullptr || basket->IsAnimationDone();
}

// Marks the object as held by the ladder (or not): the enterable house keeps the mark.
void MarkHeldByLadder(EGenericObject& object, bool held, int32_t ladderId) {
  // Targets of another kind pass through untouched, so callers need not check what the ladder is
  // set against. Releasing also puts the vehicle id back to -1, so the house keeps no stale
  // ladder.
  if (auto* house = dynamic_cast<EOpenHouse*>(&object)) {
    house->mLadderAttached = held;
    house->mLadderVehicleId = held ? ladderId : -1;
  }
}

// The basket's trace box: its model's collision box, an empty box without a model.
void ResetBasketTraceBox(EVehicleFunctionDLK& ladder) {
  // Cleared first, so that the early return below leaves an empty box and not the lowered one from
  // the installation. Reading the bounds afresh from the model removes the drop that UpdateLadder
  // subtracted, without having to add it back.
  ladder.mBasketTraceMin = {};
  ladder.mBasketTraceMax = {};
  const EObject* basket = ladder.GetPart(EVehicleFunctionDLK::kBasket);
  const auto* model = basket != nullptr ? dynamic_cast<const eng::ModelEntity*>(basket->mEntity) : nullptr;
  if (model == nullptr || model->GetModel() == nullptr) return;
  ladder.mBasketTraceMin = model->GetModel()->GetBounds().min;
  ladder.mBasketTraceMax = model->GetModel()->GetBounds().max;
}

}  // namespace

namespace install_actions {

EVehicleFunctionDLK* LadderOf(EGenericObject* owner) { return FindTurntableLadder(owner); }

// Null for a null owner, a non-vehicle or a vehicle of another function type. EActionDeinstall
// relies on this to tell a crane from vehicles it can't handle.
EVehicleFunctionBKF* CraneOf(EGenericObject* owner) {
  const EVehicle* vehicle = InstallVehicleOf(owner);
  if (vehicle == nullptr || vehicle->GetFunctionType() != VT_BKF) return nullptr;
  return dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction());
}

EVehicleFunctionBLF* BridgeLayerOf(EGenericObject* owner) {
  const EVehicle* vehicle = InstallVehicleOf(owner);
  if (vehicle == nullptr || vehicle->GetFunctionType() != VT_BLF) return nullptr;
  return dynamic_cast<EVehicleFunctionBLF*>(vehicle->GetFunction());
}

// The turntable can sit well away from the vehicle's origin, so the ladder's reach is measured
// from that part; the vehicle's own position serves only when the part is missing.
eng::Vec3 LadderBase(const EVehicle& vehicle, const EVehicleFunctionDLK& ladder) {
  const EObject* turntable = ladder.GetPart(EVehicleFunctionDLK::kBase);
  return turntable != nullptr ? turntable->mPosition : vehicle.mPosition;
}

// True if either the centre of the install area or its approach end A is near enough. Height is
// dropped from both distances, so a slope or river bank doesn't count against the vehicle, and the
// reach grows with the vehicle's radius. UpdateBridge asks this on every tick, not just at the
// start.
bool BridgeLayerInReach(const EVehicle& vehicle, const BridgeInstallPoint& point) {
  const float reach = EActionInstall::kBridgeReach * vehicle.GetRadius2D();
  const auto within = [&](const eng::Vec3& at) {
    const eng::Vec3 flat{at.x - vehicle.mPosition.x, at.y - vehicle.mPosition.y, 0.0f};
    return flat.Length() <= reach;
  };
  if (within(point.mArea.GetCentre())) return true;
  eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
  point.GetApproachPoint(approach, &vehicle, BridgeInstallPoint::kApproachEndA, nullptr);
  return within({approach.x, approach.y, approach.z});
}

int32_t BridgeElementCount(float length) {
  // Written as a negated comparison so that NaN is caught here too and never reaches the integer
  // cast. Below, only whole elements count: a length of 3.7 elements gives 3.
  if (!(length > 0.0f)) return 0;
  return static_cast<int32_t>(std::floor(length / EActionInstall::kElementLength));
}

}  // namespace install_actions

// ---------------------------------------------------------------------------------------------
// EActionInstall

bool EActionInstall::Init(EGenericObject* owner, EGenericObject* target) { return InitAtActor(owner, target); }

// Takes any actor as target, because whether its kind suits the vehicle is settled only in Update.
// The owner is set even when the target is null and the call returns false.
bool EActionInstall::InitAtActor(EGenericObject* owner, Actor* target) {
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  mPhase = 0;
  mTimer = 0.0f;
  mElementCount = 0;
  return true;
}

// The function type picks the sequence and the lookup then confirms the function's class, so a
// mismatch between the two ends in AR_FAILED and not in a bad cast.
EActionResult EActionInstall::Update() {
  EVehicle* vehicle = InstallVehicleOf(mOwner);
  if (vehicle == nullptr || vehicle->GetFunction() == nullptr) return AR_FAILED;
  switch (vehicle->GetFunctionType()) {
    case VT_DLK:
      if (auto* ladder = install_actions::LadderOf(vehicle)) return UpdateLadder(*vehicle, *ladder);
      return AR_FAILED;
    case VT_BLF:
      if (auto* bridge = install_actions::BridgeLayerOf(vehicle)) return UpdateBridge(*vehicle, *bridge);
      return AR_FAILED;
    case VT_BKF:
      if (auto* crane = install_actions::CraneOf(vehicle)) return UpdateCrane(*vehicle, *crane);
      return AR_FAILED;
    default: return AR_FAILED;
  }
}

EActionResult EActionInstall::UpdateLadder(EVehicle& vehicle, EVehicleFunctionDLK& ladder) {
  const EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr && mTargetId >= 0 ? scene->FindGenericObject(mTargetId) : nullptr;
  if (target == nullptr) return AR_FAILED;
  if (ladder.mInstalled) return AR_FINISHED;
  // The vehicle given as its own target means setting up free-standing: there is no reach to check
  // and no object to mark as held.
  const bool own = target == &vehicle;
  // Reach matters only before the supports go out; later phases don't measure it again. Unlike the
  // bridge layer's check, this distance includes height.
  if (mPhase == 0 && !own) {
    eng::Vec4 approach;
    target->GetApproachPoint(approach, &vehicle, install_actions::kInstallApproach, nullptr);
    const eng::Vec3 base = install_actions::LadderBase(vehicle, ladder);
    if ((eng::Vec3{approach.x, approach.y, approach.z} - base).Length() > kLadderReach) return AR_FAILED;
  }
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mPhase) {
    case 0:
      vehicle.PlayAnimation(install_actions::kSupportOutClip);
      if (own) {
        ladder.SetTarget(nullptr);
      } else {
        // Ladder and house are tied together here, before the animation ends, so the house already
        // counts as taken while the supports are moving out. EActionDeinstall unties both.
        ladder.SetTarget(target);
        MarkHeldByLadder(*target, true, vehicle.GetId());
      }
      mTimer = 0.0f;
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (vehicle.IsPlayingAnimationDone()) mPhase = 2;
      return AR_RUNNING;
    case 2:
      PlayBasketClip(vehicle, ladder, install_actions::kBasketDownClip);
      mTimer = 0.0f;
      mPhase = 3;
      return AR_RUNNING;
    case 3:
      if (!BasketAnimationDone(ladder)) return AR_RUNNING;
      // Only set once the basket is down, because an installed ladder makes this method return
      // AR_FINISHED at its top and the remaining phases would be skipped.
      ladder.SetInstalled(true);
      // Both corners move by the same amount, so the trace box follows the lowered basket without
      // changing size.
      ladder.mBasketTraceMin.z -= kBasketTraceDrop;
      ladder.mBasketTraceMax.z -= kBasketTraceDrop;
      return AR_FINISHED;
    default: return AR_FAILED;
  }
}

EActionResult EActionInstall::UpdateCrane(EVehicle& vehicle, EVehicleFunctionBKF& crane) {
  if (crane.mSupportsOut) return AR_FINISHED;
  if (mPhase == 0) {
    // From here the action can't be interrupted, so the supports aren't left halfway with
    // mSupportsOut still false. The flag changes only when the clip has ended.
    SetInterruptible(false);
    vehicle.PlayAnimation(install_actions::kCraneSupportsOutClip);
    mPhase = 1;
    return AR_RUNNING;
  }
  if (mPhase == 1 && vehicle.IsPlayingAnimationDone()) {
    crane.mSupportsOut = true;
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

EActionResult EActionInstall::UpdateBridge(EVehicle& vehicle, EVehicleFunctionBLF& bridge) {
  const EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr && mTargetId >= 0 ? scene->FindActor(mTargetId) : nullptr;
  // This kind check is what makes the static_cast below valid. It runs on each tick, since the
  // actor is looked up anew by its identifier.
  if (actor == nullptr || actor->GetKind() != AK_BRIDGE_INSTALL_POINT) return AR_FAILED;
  auto& point = static_cast<BridgeInstallPoint&>(*actor);
  if (!install_actions::BridgeLayerInReach(vehicle, point)) return AR_FAILED;
  // Extents are half sizes, hence the doubling: a half length of 2.5 elements is a span of 5 and
  // gives 5 elements.
  const int32_t elements = install_actions::BridgeElementCount(2.0f * point.mArea.GetExtents().x);
  mTimer += GetSceneGameSession().GetTickLength();
  if (mPhase == 0) return StartBridge(vehicle, bridge, point);
  // The last phase is handled here and not in StepBridge because it ends the action. Phase 23 set
  // the timer to zero, so this waits the full kSupportsInTime before handing the vehicle back to
  // the player and opening the bridge.
  if (mPhase == 24) {
    if (mTimer < kSupportsInTime) return AR_RUNNING;
    bridge.mBridgeBuilt = true;
    bridge.SetCommandsEnabled(true);
    bridge.SetInstallPoint(nullptr);
    point.SetBarricadesActive(false);
    point.MarkBridgeInstalled();
    return AR_FINISHED;
  }
  StepBridge(vehicle, bridge, point, elements);
  return AR_RUNNING;
}

EActionResult EActionInstall::StartBridge(EVehicle& vehicle, EVehicleFunctionBLF& bridge, BridgeInstallPoint& point) {
  // Active barricades also mean that work is under way: they go up at the end of this method and
  // come down when the bridge is done. A second bridge layer sent to the same point is therefore
  // turned away.
  if (point.mInstalled || point.mBarricadesActive) return AR_FAILED;
  if (!point.IsAreaFree()) {
    const BLStringTable* table = BLStringTable::GetInstance();
    // Without a string table the raw text key is shown, so the player still gets a message.
    const BLWString text = table != nullptr ? table->Lookup(install_actions::kBlockedText)
                                            : BLString(install_actions::kBlockedText).ToWide();
    GetActionMessageTicker().AddMessageForPlayer(text, vehicle.GetPlayer(), 1.0f, 1.0f, 1.0f);
    return AR_FAILED;
  }
  // The vehicle lines up with the bridge when it can turn there without a collision.
  const eng::Mat3& turned = point.mArea.GetRotation();
  // Tests the turned vehicle at its present position. If it would collide it keeps its heading,
  // and the installation goes ahead all the same.
  if (!GetSceneRouteFinder().HasCollision(&vehicle, vehicle.mPosition, turned, 0, 0.0f)) {
    vehicle.EndGroundAlignment();
    vehicle.SetRotation(turned);
    vehicle.ApplyPlacement();
  }
  bridge.SetSupportsOut(true);
  vehicle.PlayAnimation(install_actions::kBridgeOutClip);
  mPhase = 1;
  mTimer = 0.0f;
  PlayCraneSound(vehicle);
  // Orders stay disabled until phase 24 of UpdateBridge enables them again, so the crew can't be
  // given other work while the segments are being laid.
  bridge.SetCommandsEnabled(false);
  bridge.SetInstallPoint(&point);
  point.SetBarricadesActive(true);
  return AR_RUNNING;
}

// The crane arm of the bridge layer is its rope: "arm to" sets the rope's length, and the arm's
// angle is the rope's length now. The bridge state is the module's launch state.
void EActionInstall::StepBridge(EVehicle& vehicle, EVehicleFunctionBLF& bridge, BridgeInstallPoint& point,
                                int32_t elements) {
  (void)point;
  // The rope takes several ticks to reach the length asked for, so each move is requested in one
  // phase and checked in a later one with a margin of 5: after armTo(200) the wait ends at 195,
  // after armTo(30) at 35. Changing a length means changing the matching check, or the sequence
  // stalls.
  const float arm = bridge.GetCurrentRopeLength();
  // A reference, because this state is shared with the bridge module. The phases write a value to
  // request a step and then wait for the module to move it on: phase 6 writes 2 and phase 7 waits
  // for 3, phase 17 waits until 7 is gone.
  int32_t& state = bridge.mLaunchState;
  const auto armTo = [&bridge](float length) { bridge.SetRopeLength(length); };
  // Sampled before the switch, so a clip started in this tick is first checked on the next one.
  const bool animationDone = vehicle.IsPlayingAnimationDone();
  switch (mPhase) {
    case 1:
      if (mTimer >= kSupportsOutTime) mPhase = 2;
      break;
    case 2:
      if (!animationDone) break;
      armTo(200.0f);
      PlayCraneSound(vehicle);
      mPhase = 3;
      break;
    case 3:
      if (arm < 195.0f) break;
      armTo(30.0f);
      state = 1;
      mPhase = 4;
      break;
    case 4:
      if (arm > 35.0f) break;
      vehicle.PlayAnimation(install_actions::kBridgePutClip);
      mPhase = 5;
      break;
    case 5:
    case 11:
      if (!animationDone) break;
      armTo(100.0f);
      PlayCraneSound(vehicle);
      // Both phases wait for the put clip and pay out the rope. Phase 5 does so once for the
      // launch and goes on to 6; phase 11 does so for each segment and goes on to 12.
      mPhase = mPhase == 5 ? 6 : 12;
      break;
    case 6:
      if (arm < 95.0f) break;
      armTo(10.0f);
      bridge.PrepareLaunch();
      state = 2;
      mPhase = 7;
      break;
    case 7:
      // Two things run side by side here, the module's launch and the rope coming in, and the
      // reset clip has to wait for both.
      if (state != 3 || arm > 15.0f) break;
      vehicle.PlayAnimation(install_actions::kBridgeResetClip);
      mPhase = 8;
      break;
    case 8:
      if (!animationDone) break;
      armTo(200.0f);
      PlayCraneSound(vehicle);
      mPhase = 9;
      break;
    case 9:
      // Start of the loop that runs once per segment, entered from phase 8 the first time and from
      // phase 20 after that. The rope must be paid out before a new segment is created and hung on
      // it.
      if (arm < 195.0f) break;
      armTo(10.0f);
      bridge.CreateSegment();
      bridge.mSegmentOnRope = true;
      state = 4;
      mPhase = 10;
      break;
    case 10:
      if (arm > 15.0f) break;
      vehicle.PlayAnimation(install_actions::kBridgePutClip);
      mPhase = 11;
      break;
    case 12:
      // The module works through states 4 and 5 with the segment; leaving both is the sign that it
      // can be let down.
      if (state != 4 && state != 5) mPhase = 13;
      break;
    case 13:
      // Checks the length of 100 requested in phase 11. The segment is marked as off the rope
      // before it is dropped, and only then is the rope drawn in.
      if (arm < 95.0f) break;
      bridge.mSegmentOnRope = false;
      bridge.DropSegment();
      armTo(10.0f);
      vehicle.PlayAnimation(install_actions::kBridgeResetClip);
      mPhase = 16;
      break;
    case 16:
      if (state != 3) break;
      state = 7;
      mPhase = 17;
      break;
    case 17:
      if (state != 7) mPhase = 18;
      break;
    case 18:
      state = 8;
      mPhase = 19;
      break;
    case 19:
      if (state < 8 || state > 10) mPhase = 20;
      break;
    case 20:
      // Counted after the segment is laid, so with 3 elements the counts 1 and 2 go back to phase
      // 9 and 3 goes on to packing up. A span shorter than one element still gets one segment,
      // since the comparison comes after the first pass.
      ++mElementCount;
      if (mElementCount < elements) {
        armTo(200.0f);
        PlayCraneSound(vehicle);
        mPhase = 9;
      } else {
        mPhase = 21;
      }
      break;
    case 21:
      state = 11;
      armTo(0.0f);
      PlayCraneSound(vehicle);
      vehicle.PlayAnimation(install_actions::kBridgeInClip);
      mPhase = 22;
      break;
    case 22:
      if (state != 11) mPhase = 23;
      break;
    case 23:
      bridge.SetSupportsOut(false);
      // Restarted so that phase 24 in UpdateBridge measures only the time the supports need to
      // come in.
      mTimer = 0.0f;
      mPhase = 24;
      break;
    default: break;
  }
}

EActionInfo& EActionInstall::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionInstall::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // The order of these four fields is the stored format and must match SerializeFrom.
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mElementCount);
  return !archive.HasFailed();
}

bool EActionInstall::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Read into locals first, so a damaged record leaves this class's own fields as they were.
  int32_t targetId = -1, phase = 0, elements = 0;
  float timer = 0.0f;
  archive.ReadInt32(targetId);
  archive.ReadInt32(phase);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(elements);
  if (archive.HasFailed()) return false;
  // A phase no step has would keep a bridge layer busy for ever: such a record is refused.
  if (phase < 0 || phase > kLastPhase || elements < 0) {
    archive.SetFailed();
    return false;
  }
  mTargetId = targetId;
  mPhase = phase;
  mTimer = timer;
  mElementCount = elements;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionDeinstall

bool EActionDeinstall::SetOwner(EGenericObject* owner) {
  // This action has no Init of its own, so giving it an owner is what restarts the sequence from
  // phase 0.
  mPhase = 0;
  mTimer = 0.0f;
  return EAction::SetOwner(owner);
}

EActionResult EActionDeinstall::Update() {
  EVehicle* vehicle = InstallVehicleOf(mOwner);
  if (vehicle == nullptr || vehicle->GetFunction() == nullptr) return AR_FAILED;
  // The ladder is tried first and has its own sequence; whatever is neither ladder nor crane
  // fails. The crane part mirrors UpdateCrane, and supports that are already in finish at once
  // without a clip.
  if (auto* ladder = install_actions::LadderOf(vehicle)) return UpdateLadder(*vehicle, *ladder);
  auto* crane = install_actions::CraneOf(vehicle);
  if (crane == nullptr) return AR_FAILED;
  if (!crane->mSupportsOut) return AR_FINISHED;
  if (mPhase == 0) {
    SetInterruptible(false);
    vehicle->PlayAnimation(install_actions::kCraneSupportsInClip);
    mPhase = 1;
    return AR_RUNNING;
  }
  if (mPhase == 1 && vehicle->IsPlayingAnimationDone()) {
    crane->mSupportsOut = false;
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

// Takes the ladder down in the reverse order of its installation: basket up, then supports in, and
// only after that is the ladder marked as not installed. A ladder that isn't installed finishes
// straight away.
EActionResult EActionDeinstall::UpdateLadder(EVehicle& vehicle, EVehicleFunctionDLK& ladder) {
  if (!ladder.mInstalled) return AR_FINISHED;
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mPhase) {
    case 0:
      PlayBasketClip(vehicle, ladder, install_actions::kBasketUpClip);
      // Stays set across all phases and is cleared only at the end, so the ladder counts as moving
      // for the whole takedown.
      ladder.mMoving = true;
      mTimer = 0.0f;
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (BasketAnimationDone(ladder)) mPhase = 2;
      return AR_RUNNING;
    case 2:
      vehicle.PlayAnimation(install_actions::kSupportInClip);
      mPhase = 3;
      mTimer = 0.0f;
      return AR_RUNNING;
    case 3:
      if (!vehicle.IsPlayingAnimationDone()) return AR_RUNNING;
      ladder.SetInstalled(false);
      // Has to come before SetTarget(nullptr): the ladder's target is the only way this method has
      // to find the house whose mark must be cleared.
      if (EGenericObject* supported = ladder.GetTarget()) MarkHeldByLadder(*supported, false, -1);
      ladder.SetTarget(nullptr);
      ladder.mMoving = false;
      ResetBasketTraceBox(ladder);
      return AR_FINISHED;
    default: return AR_FAILED;
  }
}

bool EActionDeinstall::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EActionDeinstall::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t phase = 0;
  float timer = 0.0f;
  archive.ReadInt32(phase);
  if (!action_reading::ReadFinite(archive, timer)) return false;
  mPhase = phase;
  mTimer = timer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionLightOn

bool EActionLightOn::Init(EGenericObject* owner, bool switchOn) {
  // The owner is set even when the check below rejects it. Any vehicle passes; whether it carries
  // a light mast is found out in Update.
  SetOwner(owner);
  if (owner == nullptr || owner->GetKind() != AK_VEHICLE) return false;
  mSwitchOn = switchOn;
  mSwitching = false;
  return true;
}

EActionResult EActionLightOn::Update() {
  EVehicle* vehicle = InstallVehicleOf(mOwner);
  auto* mast = vehicle != nullptr && vehicle->GetFunctionType() == VT_RW
                   ? dynamic_cast<EVehicleFunctionRW*>(vehicle->GetFunction())
                   : nullptr;
  // A vehicle without a mast or spotlight has nothing to switch, so the order counts as done and
  // not as failed.
  if (mast == nullptr || mast->GetSpotlight() == nullptr) return AR_FINISHED;
  // Second half of the action: mSwitching means that the mast's clip was started by an earlier
  // update, and this one only waits for it. It is stored with the action, so a loaded game doesn't
  // start the clip again.
  if (mSwitching) {
    if (mast->IsLightAnimationPlaying()) return AR_RUNNING;
    // The lights come on once the mast is up.
    if (mSwitchOn) mast->SetLightOn(true);
    return AR_FINISHED;
  }
  if (mSwitchOn == mast->IsLightOn()) return AR_FINISHED;
  if (mSwitchOn) {
    // A vehicle driven by physics doesn't raise its mast, and the order simply ends. Lowering has
    // no such condition, so a raised mast can still be brought down.
    if (vehicle->mPhysicsDriven) return AR_FINISHED;
    mast->PlayLightAnimation(EVehicleFunctionRW::kRaise);
  } else {
    // The lights go off before the mast comes down.
    mast->PlayLightAnimation(EVehicleFunctionRW::kLower);
    mast->SetLightOn(false);
  }
  mSwitching = true;
  return AR_RUNNING;
}

bool EActionLightOn::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mSwitchOn);
  archive.WriteBool(mSwitching);
  return !archive.HasFailed();
}

bool EActionLightOn::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Both flags are taken over together and only after a good read, so a failed record can't pair a
  // new direction with an old switching state.
  bool switchOn = false, switching = false;
  archive.ReadBool(switchOn);
  archive.ReadBool(switching);
  if (archive.HasFailed()) return false;
  mSwitchOn = switchOn;
  mSwitching = switching;
  return true;
}
