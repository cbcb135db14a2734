// A unit loads the person it carries or leads into a vehicle, seats its followers one by one, or
// delivers what it carries and leads.
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/anim_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"


namespace {

// Yields null when there is no scene, when the id is negative or when the object found is not an
// EPerson, so callers test one pointer. An id of 0 still goes to the scene lookup.
EPerson* LoadingPerson(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// Null counts as not contaminated, because the cast of null yields null. Update relies on this
// when it passes a carried person or companion that may not exist.
bool LoadingContaminated(const EGenericObject* object) {
  const auto* person = dynamic_cast<const EPerson*>(object);
  return person != nullptr && person->IsContaminated();
}

// A unit farther than the loading reach logs it; true when within.
bool LoadingInReach(const EGenericObject& owner, const EVehicle& vehicle) {
  // The cast drops the fraction before the comparison, so an owner less than one unit beyond the
  // reach still passes: 50.9 is tested, and logged, as 50.
  const int32_t distance = static_cast<int32_t>(owner.GetEdgeDistance2D(vehicle));
  if (distance <= boarding::kLoadReach) return true;
  BLConsolePrintf("Too far: %i (max %i)", distance, boarding::kLoadReach);
  return false;
}

// Attached to the vehicle, in a transport seat and off the selection.
void LoadingSeat(EVehicle& vehicle, EPerson& person) {
  person.SetAttachedTo(&vehicle);
  vehicle.AddTransported(&person);
  boarding::RemoveFromSelection(person);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionPutInCar

bool EActionPutInCar::Init(EGenericObject* owner, EGenericObject* vehicle) {
  if (vehicle == nullptr || vehicle->GetKind() != AK_VEHICLE) return false;
  SetOwner(owner);
  // Only the id is kept. Update looks the vehicle up on each tick and fails once the lookup finds
  // none.
  mTargetId = vehicle->GetId();
  mPhase = 1;
  mTimer = 0.0f;
  // Door 2 is the default; phase 1 replaces it when one of its cases applies.
  mDoorType = 2;
  return true;
}

// Runs as a sequence of phases: 1 chooses and opens the door, 2 waits for it, 3 moves the persons,
// 4 starts closing, 5 waits and finishes. The checks ahead of the switch run on every tick, so a
// vehicle that is wrecked or gets out of reach midway ends the action as failed in whatever phase
// it is.
EActionResult EActionPutInCar::Update() {
  EGenericObject* owner = mOwner;
  EVehicle* vehicle = boarding::FindVehicle(mTargetId);
  if (owner == nullptr || vehicle == nullptr || vehicle->IsWrecked()) return AR_FAILED;
  // A free seat is needed only up to the transfer. In phases 4 and 5 the person just loaded may
  // have taken the last one, and without the exemption the action would fail before the door is
  // closed.
  if (vehicle->GetFreeTransportSeats() <= 0 && mPhase != 4 && mPhase != 5) return AR_FAILED;
  if (!LoadingInReach(*owner, *vehicle)) return AR_FAILED;
  // Contaminated persons go through the decontamination, never into a vehicle this way.
  if (LoadingContaminated(owner) || LoadingContaminated(owner->GetCarriedPerson()) ||
      LoadingContaminated(owner->GetCompanion()))
    return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  const int32_t type = vehicle->GetFunctionType();
  // The same duration is handed to OpenDoor and waited for in phase 2, so the two must stay equal
  // for the transfer to begin once the opening time is over.
  const float opening = type == boarding::kItwType ? 1.1f : 0.6f;
  switch (mPhase) {
    case 1: {
      const auto* person = dynamic_cast<const EPerson*>(owner);
      // The door tests run in order and a later one overrides an earlier one. A paramedic at a
      // vehicle of kItwType first gets door 3 here and then door 2 from the kItwType test; an
      // owner carrying someone to a kTransEvacType vehicle also ends with 2.
      if (((person != nullptr && person->IsParamedic()) ||
           (owner->HasCommand("Heal") && vehicle->GetTransportedCount() >= 1)) &&
          type != boarding::kHeliAmbulanceType)
        mDoorType = 3;
      if (owner->GetCarriedPerson() != nullptr) mDoorType = 3;
      if (type == boarding::kDeconType && owner->GetCompanion() != nullptr) mDoorType = 3;
      if (type == boarding::kItwType || type == boarding::kTransEvacType) mDoorType = 2;
      if (type == boarding::kDogVehicleType || type == boarding::kGtwType) mDoorType = 3;
      boarding::PlayOpeningSound(*vehicle);
      vehicle->OpenDoor(static_cast<int32_t>(mDoorType), opening, nullptr);
      // Restarted so that phase 2 measures from the opening of the door, not from the start of the
      // action.
      mTimer = 0.0f;
      mPhase = 2;
      return AR_RUNNING;
    }
    case 2:
      if (mTimer > opening) mPhase = 3;
      return AR_RUNNING;
    case 3:
      // The phase moves on in the same tick, so the transfer runs once. A record written between
      // ticks already holds phase 4 and does not load anyone again.
      Transfer(*owner, *vehicle);
      mPhase = 4;
      return AR_RUNNING;
    case 4:
      // Uses the door chosen in phase 1. It is part of the saved record, so an action loaded
      // halfway closes the door it opened.
      vehicle->CloseDoor(static_cast<int32_t>(mDoorType), boarding::kCloseSeconds, nullptr);
      mTimer = 0.0f;
      mPhase = 5;
      return AR_RUNNING;
    case 5:
      if (mTimer <= boarding::kCloseSeconds) return AR_RUNNING;
      boarding::PlayClosingSound(*vehicle);
      boarding::PlayIdle(*owner);
      // Comes after the closing time has passed, because it may send the vehicle away.
      SendHomeWhenDone(*owner, *vehicle);
      return AR_FINISHED;
    default:
      // A phase outside 1 to 5 ends the action instead of leaving it running without effect.
      return AR_FAILED;
  }
}

// Handles the carried person first and then the companion; both can happen in one call. At a
// vehicle of kDeconType the owner boards along with them if it is an EPerson, otherwise it stays
// outside.
void EActionPutInCar::Transfer(EGenericObject& owner, EVehicle& vehicle) {
  const bool decon = vehicle.GetFunctionType() == boarding::kDeconType;
  auto* ownerPerson = dynamic_cast<EPerson*>(&owner);
  if (EPerson* carried = LoadingPerson(owner.GetCarriedPersonID())) {
    // The hold of the owner is ended before the person is attached to the vehicle.
    owner.DetachObject(carried);
    carried->SetAttachedTo(&vehicle);
    carried->SetContainer(nullptr, false);
    vehicle.AddTransported(carried);
    boarding::RemoveFromSelection(*carried);
    if (owner.HasAnimation("paramedicget")) boarding::RestoreStretcherPrototype(owner);
    if (decon && ownerPerson != nullptr) LoadingSeat(vehicle, *ownerPerson);
    boarding::RefreshInfoBar(owner);
  }
  if (EPerson* companion = LoadingPerson(owner.mCompanionID)) {
    if (decon) {
      LoadingSeat(vehicle, *companion);
      if (ownerPerson != nullptr) LoadingSeat(vehicle, *ownerPerson);
    } else {
      // An EPerson gives up its companion through its own release method; for other owners only
      // the companion id is reset to -1. The companion pointer was fetched beforehand, so it can
      // still be seated after the id is gone.
      if (ownerPerson != nullptr) {
        ownerPerson->ReleaseCompanion();
      } else {
        owner.SetCompanion(-1);
      }
      LoadingSeat(vehicle, *companion);
    }
    boarding::RefreshInfoBar(owner);
  }
}

// Acts only in the single-player campaign and with someone aboard; boats and dog vehicles are left
// where they are. Otherwise three rules are tried in order: the last gangsters are loaded, the
// last injured are loaded, or this vehicle is full.
void EActionPutInCar::SendHomeWhenDone(EGenericObject& owner, EVehicle& vehicle) {
  if (!boarding::IsSinglePlayerCampaign() || vehicle.GetTransportedCount() <= 0) return;
  const int32_t type = vehicle.GetFunctionType();
  if (type == boarding::kBoatType || type == boarding::kDogVehicleType) return;
  EMission* mission = GetSceneGameSession().GetMission();
  // A counter of zero is not enough by itself: a gangster must also be aboard this vehicle. If
  // none is found, control falls through to the fullness test at the end.
  if (boarding::IsPoliceTransportType(type) && mission != nullptr && mission->GetCounter("Gangsters NotInCar") == 0) {
    const EScene* scene = EScene::Get();
    for (int32_t id : vehicle.GetTransported()) {
      const EPerson* person = scene != nullptr && id > 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
      if (person != nullptr && person->GetRoleType() == PRT_GANGSTER) {
        mission->RedeployLoadedTransports(1);
        // Returning here keeps the vehicle from being sent a second time by the rule for full
        // vehicles.
        return;
      }
    }
  }
  // No search among the passengers as for the police: the test at the top has already established
  // that at least one person is aboard.
  if (boarding::IsAmbulanceType(type) && mission != nullptr && mission->GetCounter("Injured Persons NotInCar") == 0) {
    mission->RedeployLoadedTransports(0);
    return;
  }
  if (boarding::IsFull(vehicle)) boarding::SendHome(vehicle, &owner, true);
}

EActionInfo& EActionPutInCar::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionPutInCar::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  boarding::WriteDoorRecord(archive, {mTargetId, static_cast<int32_t>(mPhase), mTimer, mDoorType}, false);
  return !archive.HasFailed();
}

bool EActionPutInCar::SerializeFrom(BLArchive& archive) {
  // Read into a local record first, so a failed read leaves target, phase, timer and door as they
  // were.
  boarding::DoorRecord record;
  if (!EAction::SerializeFrom(archive) || !boarding::ReadDoorRecord(archive, record, false)) return false;
  mTargetId = record.target;
  mPhase = static_cast<uint32_t>(record.phase);
  mTimer = record.timer;
  mDoorType = record.door;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionPutFollowerInCar

namespace {

// A civilian leading no one, not seated and not contaminated.
bool LoadingSuitableFollower(const EPerson& person) {
  // Both -1 and 0 count as leading no one. The test is made when a follower is chosen and again in
  // phases 2 and 3, since its state can change on the way to the vehicle.
  return person.GetRoleType() == PRT_CIVILIAN && (person.mCompanionID == -1 || person.mCompanionID == 0) &&
         person.GetVehicleId() < 0 && !person.IsContaminated();
}

constexpr int32_t kFollowerApproach = 43;
constexpr int32_t kFollowerRange = 50;
constexpr int32_t kFollowerMaxDistance = 200;
// Serves both as the opening time given to the door and as the shortest wait in phase 2.
constexpr float kFollowerDoorSeconds = 0.6f;
constexpr int32_t kFollowerDoor = 3;

}  // namespace

bool EActionPutFollowerInCar::Init(EGenericObject* owner, EGenericObject* vehicle) {
  if (vehicle == nullptr || vehicle->GetKind() != AK_VEHICLE) return false;
  SetOwner(owner);
  mTargetId = vehicle->GetId();
  mPhase = 1;
  mTimer = 0.0f;
  mDoorType = 2;
  mFollower = 0;
  return true;
}

// Returns the first match in the order the grid delivers, not the nearest one. A match must be
// suitable and have this owner as its leader.
EPerson* EActionPutFollowerInCar::FindSuitableFollower(EGenericObject& owner) const {
  EScene* scene = EScene::Get();
  // The result list belongs to the grid and is shared. While it is in use no search is started,
  // and the caller sees this as no follower for now.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return nullptr;
  if (!scene->mGrid.FindObjectsNearObject(&owner, boarding::kFollowerMargin, AK_PERSON)) return nullptr;
  for (Actor* actor : scene->mGrid.GetResults()) {
    auto* person = dynamic_cast<EPerson*>(actor);
    if (person != nullptr && person != &owner && LoadingSuitableFollower(*person) &&
        person->mFollowLeaderId == owner.GetId())
      return person;
  }
  return nullptr;
}

// Seats one follower per round, opening and closing the door each time. Phase 5 goes back to phase
// 1 while seats are free: with three free seats it takes three successful rounds, and a round
// whose follower drops out adds another. Finding nobody does not end the action; it keeps trying
// until the vehicle is full or a check fails.
EActionResult EActionPutFollowerInCar::Update() {
  EGenericObject* owner = mOwner;
  EVehicle* vehicle = boarding::FindVehicle(mTargetId);
  if (owner == nullptr || vehicle == nullptr || vehicle->IsWrecked()) return AR_FAILED;
  if (vehicle->GetFreeTransportSeats() <= 0 && mPhase != 4 && mPhase != 5) return AR_FAILED;
  if (!LoadingInReach(*owner, *vehicle)) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  // Looked up on every tick, since the person may disappear while walking over. An id of 0 means
  // that no follower is chosen.
  EPerson* follower = mFollower != 0 ? LoadingPerson(mFollower) : nullptr;
  switch (mPhase) {
    case 1: {
      mFollower = 0;
      EScene* scene = EScene::Get();
      bool anyone = false;
      if (scene != nullptr && !scene->mGrid.mResultsInUse &&
          scene->mGrid.FindObjectsNearObject(owner, boarding::kFollowerMargin, AK_PERSON)) {
        // The search can return the owner itself, so only another person counts.
        for (Actor* actor : scene->mGrid.GetResults()) anyone = anyone || actor != owner;
      }
      if (!anyone) {
        // With nobody around, a pause is queued and the phase stays 1, so the search is repeated
        // afterwards.
        owner->PushAction<EActionWait>(APM_NEXT, boarding::kFollowerPause);
        return AR_RUNNING;
      }
      EPerson* next = FindSuitableFollower(*owner);
      // People are near but none qualifies: phase 1 runs again on the next update, without the
      // pause.
      if (next == nullptr) return AR_RUNNING;
      // The search matches on the leader id, so clearing it also takes this person out of later
      // searches for the owner.
      next->SetFollowLeader(-1);
      next->MoveToObject(APM_REPLACE, owner, kFollowerApproach, 0, kFollowerRange, kFollowerMaxDistance);
      next->PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(vehicle), 0.0f);
      // The tag is queued behind the move and the turn, so it goes only after both are over. Phase
      // 2 takes its absence as the sign that the follower has arrived.
      next->PushAction<EActionTag>(APM_APPEND, boarding::kFollowerTag);
      mFollower = next->GetId();
      vehicle->OpenDoor(kFollowerDoor, kFollowerDoorSeconds, nullptr);
      unit_actions::PlayAnimation(*owner, "carenter");
      mTimer = 0.0f;
      mPhase = 2;
      return AR_RUNNING;
    }
    case 2:
      if (mTimer <= kFollowerDoorSeconds) return AR_RUNNING;
      if (follower != nullptr && LoadingSuitableFollower(*follower)) {
        if (!follower->HasActionTag(boarding::kFollowerTag)) mPhase = 3;
      } else {
        // The follower is gone or no longer suitable: the door is closed without loading anyone.
        mPhase = 4;
        mFollower = 0;
      }
      return AR_RUNNING;
    case 3:
      // Tested once more because at least one tick has passed since phase 2 approved the follower.
      if (follower != nullptr && LoadingSuitableFollower(*follower)) {
        vehicle->AddTransported(follower);
        if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnFollowerPutInCar(follower);
        boarding::Stop(*follower);
        follower->ClearActions();
      }
      mPhase = 4;
      mFollower = 0;
      return AR_RUNNING;
    case 4:
      vehicle->CloseDoor(kFollowerDoor, boarding::kCloseSeconds, nullptr);
      unit_actions::PlayAnimation(*owner, "car_close");
      mTimer = 0.0f;
      mPhase = 5;
      return AR_RUNNING;
    case 5:
      if (mTimer <= boarding::kCloseSeconds) return AR_RUNNING;
      mPhase = 1;
      if (vehicle->GetFreeTransportSeats() > 0) {
        owner->PushAction<EActionWait>(APM_NEXT, boarding::kFollowerPause);
        return AR_RUNNING;
      }
      // Outside the single-player campaign a full vehicle stays where it is.
      if (boarding::IsSinglePlayerCampaign() && boarding::IsFull(*vehicle)) vehicle->Redeploy();
      return AR_FINISHED;
    default:
      return AR_FINISHED;
  }
}

EActionInfo& EActionPutFollowerInCar::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

bool EActionPutFollowerInCar::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  boarding::WriteDoorRecord(archive, {mTargetId, static_cast<int32_t>(mPhase), mTimer, mDoorType}, false);
  // Follows the door record; SerializeFrom must read it in the same place.
  archive.WriteInt32(mFollower);
  return !archive.HasFailed();
}

bool EActionPutFollowerInCar::SerializeFrom(BLArchive& archive) {
  boarding::DoorRecord record;
  if (!EAction::SerializeFrom(archive) || !boarding::ReadDoorRecord(archive, record, false)) return false;
  int32_t follower = 0;
  archive.ReadInt32(follower);
  if (archive.HasFailed()) return false;
  mTargetId = record.target;
  mPhase = static_cast<uint32_t>(record.phase);
  mTimer = record.timer;
  mDoorType = record.door;
  // Looked up as a person again on use; one gone by then is no longer suitable.
  mFollower = follower;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionPutInBase

bool EActionPutInBase::SetOwner(EGenericObject* owner) {
  // Null is refused as well, since the cast of null yields null.
  if (dynamic_cast<EPerson*>(owner) == nullptr) return false;
  return EAction::SetOwner(owner);
}

// Does all its work in one update and reports AR_FINISHED whether or not anyone was delivered.
EActionResult EActionPutInBase::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (owner == nullptr) return AR_FINISHED;
  // The person is given EActionDeleteOwner instead of being deleted in place; the lines after it
  // still use the pointer.
  if (EPerson* carried = LoadingPerson(owner->GetCarriedPersonID())) {
    // The queuing refuses a person whose current action may not be interrupted: it stays.
    carried->PushAction<EActionDeleteOwner>(APM_REPLACE);
    owner->DetachObject(carried);
    owner->PlayIdleAnim();
    if (owner->HasAnimation("paramedicget")) boarding::RestoreStretcherPrototype(*owner);
    carried->SetContainer(nullptr, false);
  }
  if (EPerson* companion = LoadingPerson(owner->mCompanionID)) {
    companion->PushAction<EActionDeleteOwner>(APM_REPLACE);
    // The link is cut on both sides: the id held by the owner here, the linked state of the
    // companion below.
    owner->SetCompanion(-1);
    owner->PlayIdleAnim();
    companion->SetLinked(false, nullptr);
  }
  boarding::RefreshInfoBar(*owner);
  return AR_FINISHED;
}
