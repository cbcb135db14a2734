/*
 * Serves the session's mission host with vehicle orders. A supply unit is found by type among the
 * hidden vehicles that do not deploy themselves, then gets a fresh queue that waits, shows it,
 * brings it to its target and reports the arrival. Redeployment runs in two passes, first picking
 * loaded transports by the kind rule, then sending them back by identifier. The functions keep no
 * state of their own; what they change lives in the scene's vehicles.
 */
#include "game/session/session_mission_services.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "game/actions/fly_to.h"
#include "game/actions/find_path.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/missions/mission.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// The angle in radians of the rotated x axis in the ground plane: elements (1,0) = 1 and (0,0) = 0
// give half pi, the identity gives 0.
float SupplyHeadingOf(const eng::Mat3& rotation) { return std::atan2(rotation(1, 0), rotation(0, 0)); }

}  // namespace

namespace mission_services {

bool IsWaitingSupplyUnit(const EVehicle& vehicle) { return vehicle.mNoAutoDeploy && vehicle.IsHidden(); }

void DispatchSupplyUnit(EGenericObject* object) {
  auto* vehicle = dynamic_cast<EVehicle*>(object);
  if (vehicle == nullptr || !IsWaitingSupplyUnit(*vehicle)) return;
  const float heading = SupplyHeadingOf(vehicle->mTargetRotation);
  // Old orders go first, because everything below is appended and would otherwise run behind them.
  vehicle->GetActionList().Clear();
  vehicle->PushAction<EActionWait>(APM_APPEND, vehicle->mStartDelay);
  vehicle->PushAction<EActionShowIfNotColliding>(APM_APPEND);
  if (vehicle->IsHelicopter()) {
    EMission* mission = GetSceneGameSession().GetMission();
    vehicle->PushAction<EActionFlyTo>(APM_APPEND, vehicle->mTargetPosition,
                                      mission != nullptr && mission->IsVehicleFunctionFlag(), heading);
  } else if (!vehicle->MoveToPointWithHeading(APM_APPEND, vehicle->mTargetPosition, heading, false)) {
    // No plan from here: the drive finds its own way.
    vehicle->PushAction<EActionFindPath>(APM_APPEND, vehicle->mTargetPosition, heading);
  }
  // Not silent: the arrival reaches the mission's OnVehicleArrived.
  vehicle->PushAction<EActionUnitArrived>(APM_APPEND, 0);
}

EVehicle* FindWaitingSupplyUnit(const EScene& scene, int32_t vehicleType) {
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    if (vehicle != nullptr && vehicle->GetFunctionType() == vehicleType && IsWaitingSupplyUnit(*vehicle))
      return vehicle;
  }
  return nullptr;
}

bool TakesRedeployment(const EScene& scene, const EVehicle& vehicle, int32_t kind) {
  if (vehicle.IsHidden() || vehicle.GetTransportedCount() < 1) return false;
  const int32_t type = vehicle.GetFunctionType();
  if (kind == 0) return type == 20 || type == 22 || type == 24;
  // A kind other than 0 and 1 takes no vehicle at all.
  if (kind != 1 || (type != 300 && type != 15 && type != 17 && type != 14)) return false;
  for (const int32_t id : vehicle.GetTransported()) {
    // Identifiers of 0 or below are passed over without a lookup, and a person no longer in the
    // scene does not count.
    const EGenericObject* person = id > 0 ? scene.FindGenericObject(id) : nullptr;
    if (person != nullptr && person->GetRoleType() == PRT_GANGSTER) return true;
  }
  return false;
}

void RedeployLoadedTransports(EScene& scene, int32_t kind) {
  // The vehicles by identifier first: a redeployment changes selections and queues.
  std::vector<int32_t> taken;
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node)) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(node->mValue);
    if (vehicle != nullptr && TakesRedeployment(scene, *vehicle, kind)) taken.push_back(node->mKey);
  }
  for (const int32_t id : taken) {
    // Looked up anew, since an earlier Redeploy in this loop may have removed the vehicle.
    if (auto* vehicle = dynamic_cast<EVehicle*>(scene.FindVehicle(id))) vehicle->Redeploy();
  }
}

void HoldVehicle(EGenericObject* vehicle, float seconds) {
  // Placed next rather than appended, so the orders already queued behind it are kept.
  if (vehicle != nullptr) vehicle->PushAction<EActionWait>(APM_NEXT, seconds);
}

}  // namespace mission_services
