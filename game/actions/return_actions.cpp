#include "game/actions/return_actions.h"

#include <cmath>
#include <memory>

#include "baselib/archive.h"
#include "baselib/stringtable.h"
#include "baselib/utility.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/small_actions.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/start_entry_point.h"
#include "game/missions/mission.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/vehicle.h"

namespace {

ActionMessageTicker gDefaultTicker;
ActionMessageTicker* gTicker = &gDefaultTicker;

// Ambulances (their blue lights stay as they are).
bool IsReturningAmbulanceType(int type) { return type >= 20 && type <= 24; }

// Neither special mode nor multiplayer: the start entry points and the retries count.
bool UsesStartEntryPoints() {
  const SceneGameSession& session = GetSceneGameSession();
  return !session.IsSpecialMode() && !session.IsMultiplayerSession();
}

// The start entry point the vehicle came through, when it still exists.
const StartEntryPoint* FindOwnStartEntryPoint(const EVehicle& vehicle) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || vehicle.mStartEntryPointId == -1) return nullptr;
  Actor* found = scene->FindStartEntryPoint(vehicle.mStartEntryPointId);
  return found != nullptr && found->GetKind() == AK_START_ENTRY_POINT ? static_cast<const StartEntryPoint*>(found)
                                                                       : nullptr;
}

// Plans a ground route to the point in front of the current action; where no plan can be made
// from here the path-following action finds its own way (as a vehicle entering the map does).
void PushGroundMovement(EGenericObject& owner, const eng::Vec4& point, const float* heading) {
  const bool planned = heading != nullptr ? owner.MoveToPointWithHeading(APM_NEXT, point, *heading, false)
                                          : owner.MoveToPoint(APM_NEXT, point, false);
  if (planned) return;
  if (heading != nullptr) {
    owner.PushAction<EActionFindPath>(APM_NEXT, point, *heading);
  } else {
    owner.PushAction<EActionFindPath>(APM_NEXT, point.x, point.y, point.z, uint32_t{0});
  }
}

}  // namespace

void SetActionMessageTicker(ActionMessageTicker* ticker) { gTicker = ticker != nullptr ? ticker : &gDefaultTicker; }

ActionMessageTicker& GetActionMessageTicker() { return *gTicker; }

// ---------------------------------------------------------------------------------------------
// EActionUnitArrived

EActionUnitArrived::~EActionUnitArrived() {
  if (mSilent) return;
  EVehicle* vehicle = ToVehicle(mOwner);
  EMission* mission = GetSceneGameSession().GetMission();
  if (vehicle == nullptr || mission == nullptr) return;
  // The base hook tells OnPersonArrived of each passenger that came with it.
  mission->OnVehicleArrived(vehicle);
}

bool EActionUnitArrived::Init(EGenericObject* owner, bool silent) {
  if (!SetOwner(owner)) return false;
  mSilent = silent;
  return true;
}

EActionResult EActionUnitArrived::Update() {
  const SceneGameSession& session = GetSceneGameSession();
  EVehicle* vehicle = ToVehicle(mOwner);
  EMission* mission = session.GetMission();
  if (mission == nullptr || session.IsSpecialMode() || session.IsMultiplayerSession() || vehicle == nullptr ||
      vehicle->IsInMapArea())
    return AR_FINISHED;
  // The arrival pose the vehicle keeps; the heading is a yaw in radians.
  const float heading = MatrixYawAngle(vehicle->mTargetRotation);
  const eng::Vec4 point = vehicle->mTargetPosition;
  if (vehicle->IsHelicopter()) {
    // The vehicles' push form of the flight takes the heading in radians, so the helicopter
    // lands facing its arrival direction.
    vehicle->PushAction<EActionFlyTo>(APM_NEXT, point, mission->IsVehicleFunctionFlag(), heading);
  } else {
    PushGroundMovement(*vehicle, point, &heading);
  }
  vehicle->PushAction<EActionWait>(APM_NEXT, kWaitSeconds);
  return AR_RUNNING;
}

bool EActionUnitArrived::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mSilent);
  return !archive.HasFailed();
}

bool EActionUnitArrived::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool silent = false;
  archive.ReadBool(silent);
  if (archive.HasFailed()) return false;
  mSilent = silent;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionReturnToBase

bool EActionReturnToBase::SetOwner(EGenericObject* owner) {
  if (owner == nullptr || owner->GetKind() != AK_VEHICLE) return false;
  EAction::SetOwner(owner);
  mNeedsStart = true;
  mSavedTerrainClass = kNoSavedClass;
  mRetries = 0;
  return true;
}

void EActionReturnToBase::OnEnd(bool aborted) {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  if (aborted && !IsReturningAmbulanceType(owner->GetVehicleTypeId())) owner->SetBlueLights(true);
  if (GetSceneGameSession().IsSpecialMode()) return;
  owner->SetControllable(true, false);
  if (mSavedTerrainClass != kNoSavedClass) owner->mTerrainClass = mSavedTerrainClass;
}

EActionInfo& EActionReturnToBase::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.owner = mOwner;
  return out;
}

EActionResult EActionReturnToBase::Update() { return mNeedsStart ? Start() : Continue(); }

void EActionReturnToBase::ReportPatients(const EVehicle& vehicle) const {
  const int type = vehicle.GetFunctionType();
  if (type != 20 && type != 22 && type != 24 && type != 102) return;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (const int32_t id : vehicle.GetTransported()) {
    EGenericObject* found = id > 0 ? scene->FindGenericObject(id) : nullptr;
    const auto* person = dynamic_cast<const EPerson*>(found);
    if (person == nullptr) continue;
    if (person->GetInjuryState() <= 0) continue;
    // The first injured person decides.
    if (person->mLife > 0.0f && person->mLife < kTreatmentLifeShare * person->mMaxLife) {
      const BLStringTable* table = BLStringTable::GetInstance();
      const BLWString text = table != nullptr ? table->Lookup(kTreatmentMessage) : BLString(kTreatmentMessage).ToWide();
      GetActionMessageTicker().AddMessageForPlayer(text, vehicle.GetPlayer(), 1.0f, 1.0f, 1.0f);
    }
    return;
  }
}

const EntryExitPoint* EActionReturnToBase::ChooseExit(const EGenericObject& vehicle) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  const EntryExitPoint* chosen = nullptr;
  if (mExitKind != kRoadExit) {
    // Water and air: the last exit of the kind in the list.
    for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
      const EntryExitPoint* point = node->mValue;
      if (point != nullptr && point->mExit == EntryExitPoint::kExit && point->mMedium == static_cast<uint32_t>(mExitKind))
        chosen = point;
    }
    return chosen;
  }
  // Road: the nearest exit of the vehicle's category, else the nearest open to every vehicle.
  const auto* prototype = dynamic_cast<const VehiclePrototype*>(vehicle.GetPrototype());
  const int32_t category = prototype != nullptr ? prototype->mTaskType : 0;
  const EntryExitPoint* general = nullptr;
  float bestOwn = 0.0f;
  float bestGeneral = 0.0f;
  for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const EntryExitPoint* point = node->mValue;
    if (point == nullptr || point->mExit != EntryExitPoint::kExit || point->mMedium != EntryExitPoint::kMediumLand)
      continue;
    const float distance = vehicle.GetEdgeDistance2DToPoint({point->mPosition.x, point->mPosition.y, point->mPosition.z});
    if (static_cast<int32_t>(point->mVehicleType) == category) {
      if (chosen == nullptr || distance < bestOwn) {
        chosen = point;
        bestOwn = distance;
      }
    } else if (point->mVehicleType == EntryExitPoint::kAllSquadVehicles) {
      if (general == nullptr || distance < bestGeneral) {
        general = point;
        bestGeneral = distance;
      }
    }
  }
  return chosen != nullptr ? chosen : general;
}

void EActionReturnToBase::PushMovement() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  if (mExitKind == kAirExit) {
    owner->PushAction<EActionFlyTo>(APM_NEXT, mTarget.x, mTarget.y, mTarget.z, false, -1.0f);
    return;
  }
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid != nullptr) mTarget.z = grid->GetGroundHeight({mTarget.x, mTarget.y, mTarget.z + 100.0f});
  PushGroundMovement(*owner, mTarget, nullptr);
}

EActionResult EActionReturnToBase::Start() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  // Seats, modules and start entry points belong to the vehicle class.
  EVehicle* vehicle = ToVehicle(owner);
  const SceneGameSession& session = GetSceneGameSession();
  if (!session.IsSpecialMode()) owner->SetControllable(false, false);
  mNeedsStart = false;

  if (session.GetMission() != nullptr && vehicle != nullptr) ReportPatients(*vehicle);
  const int type = owner->GetVehicleTypeId();
  mExitKind = kRoadExit;
  switch (type) {
    case 5: {
      const auto* dekon =
          vehicle != nullptr ? dynamic_cast<const EVehicleFunctionDeKon*>(vehicle->GetFunction()) : nullptr;
      if (dekon != nullptr && dekon->mDeconActive) return AR_FAILED;
      break;
    }
    case 9:
      // The fire plane leaves the map at once.
      owner->OnRemove();
      return AR_DONE;
    case 10:
    case 12: mExitKind = kWaterExit; break;
    case 16:
    case 22:
    case 102:
    case 400: mExitKind = kAirExit; break;
    default: break;
  }
  if (!IsReturningAmbulanceType(type)) owner->SetBlueLights(false);

  const StartEntryPoint* start =
      UsesStartEntryPoints() && vehicle != nullptr ? FindOwnStartEntryPoint(*vehicle) : nullptr;
  if (start != nullptr) {
    mTarget = start->mPosition;
  } else if (const EntryExitPoint* exit = ChooseExit(*owner)) {
    mTarget = exit->mPosition;
  } else {
    // Nowhere to go: the vehicle stays on the map and is given back to the player.
    return AR_FINISHED;
  }
  mTarget.w = 1.0f;
  PushMovement();
  return AR_RUNNING;
}

EActionResult EActionReturnToBase::Continue() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FAILED;
  EVehicle* vehicle = ToVehicle(owner);
  const bool startPoints = UsesStartEntryPoints();
  const StartEntryPoint* start = vehicle != nullptr ? FindOwnStartEntryPoint(*vehicle) : nullptr;

  // 1. Kept from its start entry point: send it again after a wait.
  if (startPoints && start != nullptr && owner->IsInMapArea()) {
    const eng::Vec3 at{start->mPosition.x, start->mPosition.y, start->mPosition.z};
    if ((owner->mPosition - at).Length() > kStartPointReach) {
      ++mRetries;
      if (mRetries >= kAnyTerrainFromRetry) {
        // The first saved class is the vehicle's own; later attempts keep it.
        if (mSavedTerrainClass == kNoSavedClass) mSavedTerrainClass = owner->GetTerrainClass();
        owner->mTerrainClass = kAnyTerrainClass;
      }
      PushMovement();
      owner->PushAction<EActionWait>(APM_NEXT, kWaitSeconds);
      return AR_RUNNING;
    }
  }
  // 2. Parked at its start entry point, turned to the point's direction, hidden.
  if (vehicle != nullptr && vehicle->mStartEntryPointId > 0 && start != nullptr) {
    const eng::Mat3 facing = eng::RotationZ(std::atan2(start->mDirection.y, start->mDirection.x));
    owner->SetTransformAndPlace({start->mPosition.x, start->mPosition.y, start->mPosition.z}, facing);
    owner->Hide();
  }
  // 3. It did not get out.
  const float dx = owner->mPosition.x - mTarget.x;
  const float dy = owner->mPosition.y - mTarget.y;
  const EScene* scene = EScene::Get();
  const bool insideMap = scene == nullptr || scene->IsInsideMapBoundary(owner->mPosition.x, owner->mPosition.y);
  if (std::sqrt(dx * dx + dy * dy) > kArrivedRadii * owner->GetRadius2D() && insideMap) return AR_FINISHED;
  // 4. The unloading comes with the equipment actions' work; until its class is registered the
  // factory answers null and the removal goes on.
  std::unique_ptr<EAction> unload(CreateActionByName("EActionUnload"));
  EAction* queued = nullptr;
  if (unload != nullptr) {
    EActionList::Initializer init;
    init.context = owner;
    init.call = [](void* context, EAction& action) { return action.SetOwner(static_cast<EGenericObject*>(context)); };
    queued = EActionList::Push(*owner, APM_NEXT, true, std::move(unload), init);
  }
  // 5. Parked at its start entry point, or off the map.
  if (vehicle != nullptr && vehicle->mStartEntryPointId != -1 && startPoints) return AR_FINISHED;
  // The removal takes the transported persons out of the scene at once, before the queued
  // unloading would hand them over: a vehicle that has left the map delivers them first, so that
  // the mission hears of every person brought to safety.
  if (queued != nullptr && !owner->IsInMapArea()) queued->Update();
  owner->OnRemove();
  return AR_DONE;
}

bool EActionReturnToBase::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mNeedsStart);
  archive.WriteVec3({mTarget.x, mTarget.y, mTarget.z});
  archive.WriteInt32(mExitKind);
  archive.WriteInt32(mSavedTerrainClass);
  archive.WriteInt32(mRetries);
  return !archive.HasFailed();
}

bool EActionReturnToBase::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool needsStart = false;
  eng::Vec3 target;
  int32_t exitKind = 0;
  int32_t saved = kNoSavedClass;
  int32_t retries = 0;
  archive.ReadBool(needsStart);
  archive.ReadVec3(target);
  archive.ReadInt32(exitKind);
  archive.ReadInt32(saved);
  archive.ReadInt32(retries);
  if (archive.HasFailed() || exitKind < kRoadExit || exitKind > kAirExit) return false;
  mNeedsStart = needsStart;
  mTarget = {target.x, target.y, target.z, 1.0f};
  mExitKind = exitKind;
  mSavedTerrainClass = saved;
  mRetries = retries;
  return true;
}
