/*
 * Docks a turntable ladder at a target over several updates, then hands the rescue to a crew
 * member. Update looks the target up anew each time, moves mPhase on by at most one step and waits
 * for animations in between. The last step sets mInstalled, and a ladder that has it set makes
 * Update finish before any phase runs. SendCrew queues the whole trip on the crew member's own
 * action list, so this action ends without waiting for it.
 */
#include "game/actions/install_save_dlk.h"

#include "baselib/archive.h"
#include "game/actions/action_list.h"
#include "game/actions/action_route.h"
#include "game/actions/arrest_action.h"
#include "game/actions/basket_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr const char* kEnterBasketClass = "EActionEnterBasket";
constexpr const char* kLiftPersonClass = "EActionLiftPerson";
constexpr const char* kEnterHouseClass = "EActionEnterHouse";

// Serves both the way in and the way back. Slot 1 carries the vehicle, the same slot
// EActionEnterBasket::GetInfo reports it in.
void PushEnterBasket(EGenericObject& crew, EGenericObject& vehicle) {
  EActionInfo args;
  args.SetObject(1, &vehicle);
  unit_actions::PushActionByName(crew, kEnterBasketClass, APM_APPEND, args);
}

}  // namespace

// The identifier is not checked here; one that finds no object makes Update fail.
bool EActionInstallAndSaveWithDLK::Init(EGenericObject* owner, int32_t targetId) {
  if (!SetOwner(owner)) return false;
  mTargetId = targetId;
  mPhase = kSupports;
  return true;
}

// The steps are chosen from the state of the target at this moment and queued in the order they
// must run; the choice is not revisited while the crew member is under way.
void EActionInstallAndSaveWithDLK::SendCrew(EGenericObject& vehicle, EGenericObject& target, EGenericObject& crew) {
  // A ragdoll or a person who cannot be interrupted gets no leave step, but the steps below are
  // still appended.
  if (!crew.mRagdoll && crew.IsInterruptible()) {
    crew.PushAction<EActionLeaveCar>(APM_REPLACE, &vehicle, -1, -1);
  }
  crew.MoveToObject(APM_APPEND, &vehicle, kVehicleApproach, 0, kApproachNear, kApproachFar);
  PushEnterBasket(crew, vehicle);
  // Only an enterable house can be entered: a ladder aimed at itself has none.
  if (&target == &vehicle) return;
  EActionRouteArgs house;
  house.form = EActionRouteArgs::kHouse;
  house.object = &target;
  crew.PushRouteAction(kEnterHouseClass, APM_APPEND, house);
  EGenericObject* linked = target.FindLinkedObject();
  // Without a linked person the sequence ends in the house, with no return to the basket.
  if (linked == nullptr) return;
  crew.MoveToObject(APM_APPEND, linked, kPersonApproach, 0, kApproachNear, kApproachFar);
  // Read while queueing: above 0 queues a lift, 0 or less an arrest, even if the state changes
  // before the crew member arrives.
  if (linked->GetInjuryState() > 0) {
    EActionInfo lift;
    lift.SetObject(1, linked);
    unit_actions::PushActionByName(crew, kLiftPersonClass, APM_APPEND, lift);
  } else {
    crew.PushAction<EActionArrestPerson>(APM_APPEND, linked, false);
  }
  // Each basket entry drives the basket to its other position, so this one reverses the ride of
  // the first.
  PushEnterBasket(crew, vehicle);
}

EActionResult EActionInstallAndSaveWithDLK::Update() {
  auto* vehicle = dynamic_cast<EVehicle*>(mOwner);
  EVehicleFunctionDLK* ladder = FindTurntableLadder(mOwner);
  if (vehicle == nullptr || ladder == nullptr) return AR_FAILED;
  EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  if (target == nullptr) return AR_FAILED;
  if (ladder->mInstalled) return AR_FINISHED;
  const bool own = target == vehicle;

  // Checked in the first phase alone and before anything is changed, so a refusal leaves ladder
  // and house untouched. The distance is three-dimensional: an offset of (600, 800, 0) is exactly
  // 1000 and passes, (600, 800, 110) is about 1006 and fails.
  if (mPhase == kSupports && !own) {
    eng::Vec4 approach;
    target->GetApproachPoint(approach, vehicle, kApproachMode, nullptr);
    const EObject* turntable = ladder->GetPart(EVehicleFunctionDLK::kBase);
    const eng::Vec3 base = turntable != nullptr ? turntable->mPosition : vehicle->mPosition;
    if ((eng::Vec3{approach.x, approach.y, approach.z} - base).Length() > kMaxDistance) return AR_FAILED;
  }

  switch (mPhase) {
    case kSupports:
      unit_actions::PlayAnimation(*vehicle, kSupportsClip);
      if (own) {
        ladder->SetTarget(nullptr);
      } else {
        ladder->SetTarget(target);
        // Other kinds of target are set on the ladder but carry no docking mark.
        if (auto* house = dynamic_cast<EOpenHouse*>(target)) {
          house->mLadderAttached = true;
          house->mLadderVehicleId = vehicle->GetId();
        }
      }
      mPhase = kBasketDown;
      return AR_RUNNING;

    case kBasketDown:
      if (!vehicle->IsAnimationDone()) return AR_RUNNING;
      // Basket and cannon play the same clip; a part the ladder lacks is skipped. The next phase
      // waits for the basket alone.
      for (int index : {static_cast<int>(EVehicleFunctionDLK::kBasket), static_cast<int>(EVehicleFunctionDLK::kCannon)}) {
        if (EObject* part = ladder->GetPart(index)) unit_actions::PlayAnimation(*part, kBasketClip);
      }
      if (GetSceneGameSession().IsHostingPeers()) {
        GetSceneNetEvents().QueuePlayDLKBasketAnim(vehicle->GetId(), BLString(kBasketClip));
      }
      mPhase = kSendCrew;
      return AR_RUNNING;

    case kSendCrew: {
      const EObject* basket = ladder->GetPart(EVehicleFunctionDLK::kBasket);
      if (basket != nullptr && !basket->IsAnimationDone()) return AR_RUNNING;
      // EActionEnterBasket fails on a ladder that is not installed, so this must be set before the
      // crew's steps can run.
      ladder->mInstalled = true;
      // Both corners move by the same amount, so the box keeps its size: 300 to 400 becomes 190 to
      // 290.
      ladder->mBasketTraceMin.z -= kTraceDrop;
      ladder->mBasketTraceMax.z -= kTraceDrop;
      mPhase = kDone;
      if (vehicle->GetPassengerCount() < 1) {
        if (EMission* mission = GetSceneGameSession().GetMission()) mission->PlayHint(kNoCrewHint);
        return AR_FINISHED;
      }
      // The first taken seat (an empty seat holds 0).
      int32_t first = 0;
      for (int32_t id : vehicle->GetPassengers()) {
        if (id > 0) {
          first = id;
          break;
        }
      }
      // One person is sent at most. If the identifier no longer finds one, the action still
      // finishes with the ladder installed.
      EGenericObject* crew = first > 0 && scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindPerson(first)) : nullptr;
      if (crew != nullptr) SendCrew(*vehicle, *target, *crew);
      return AR_FINISHED;
    }

    default: return AR_FAILED;
  }
}

EActionInfo& EActionInstallAndSaveWithDLK::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionInstallAndSaveWithDLK::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  return !archive.HasFailed();
}

bool EActionInstallAndSaveWithDLK::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Locals take the values first, so a failed read leaves target and phase as they were.
  int32_t target = -1, phase = kSupports;
  archive.ReadInt32(target);
  archive.ReadInt32(phase);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mPhase = phase >= kSupports && phase <= kDone ? phase : kSupports;
  return true;
}
