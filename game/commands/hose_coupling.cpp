#include "game/commands/hose_coupling.h"

#include "game/commands/generic_object_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/vehicle.h"

namespace {

float HoseCouplingDistance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

// Where the carrier walks to couple at the chosen source. A hydrant is walked to itself. At a
// hose-connector tanker the coupling takes the connector it reserves when it is queued (the first
// free one in index order) and couples only within reach of it, so the carrier walks to that
// connector, stepping out along its axis as the tanker's hose approach point does: the tanker's
// middle can lie out of its connectors' reach, and the coupling would send the carrier back to the
// middle again and again.
eng::Vec3 HoseCouplingStandPoint(const GenericObject& carrier, const HoseSourceChoice& choice) {
  const auto* vehicle = dynamic_cast<const EVehicle*>(GameObject::FromId(choice.id).GetObject());
  const auto* tanker = vehicle != nullptr ? dynamic_cast<const EVehicleFunctionGTF*>(vehicle->GetFunction()) : nullptr;
  if (tanker == nullptr || !tanker->HasFreeConnector()) return choice.position;
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
    const EGenericObject* connector = tanker->GetConnector(i);
    if (connector == nullptr || connector->mHoseCoupled >= 1) continue;
    const Actor* walker = carrier.GetObject();
    const float push = connector->GetRadius2D() + (walker != nullptr ? walker->GetRadius2D() : 0.0f) + 10.0f;
    return connector->mPosition + connector->mRotation.Column(0) * push;
  }
  return choice.position;
}

}  // namespace

EAction* PushFireUseEquipment(GenericObject& unit, const GameObject& target, int32_t childId, float seconds,
                              EActionPushMode mode) {
  // The clicked part travels as the further object of the use (its identifier is what the action keeps).
  const GameObject child = childId > 0 ? GameObject::FromId(childId) : GameObject();
  return unit.PushActionUseEquipmentOn(mode, &target, child.IsValid() ? &child : nullptr, seconds);
}

HoseSourceChoice ChooseHoseSource(const eng::Vec3& fire, const eng::Vec3& carrier, const HoseSourceCandidate* currentEnd,
                                  const std::vector<HoseSourceCandidate>& objects,
                                  const std::vector<HoseSourceCandidate>& vehicles) {
  HoseSourceChoice choice;
  if (currentEnd != nullptr && HoseCouplingDistance(currentEnd->position, fire) < kHoseKeepDistance) {
    choice.id = currentEnd->id;
    choice.position = currentEnd->position;
    choice.kept = true;
    return choice;
  }
  float best = 0.0f;
  for (const auto* list : {&objects, &vehicles}) {
    for (const HoseSourceCandidate& candidate : *list) {
      const float score = 2.0f * HoseCouplingDistance(fire, candidate.position) +
                          HoseCouplingDistance(candidate.position, carrier);
      if (choice.id < 0 || score < best) {
        best = score;
        choice.id = candidate.id;
        choice.position = candidate.position;
      }
    }
  }
  return choice;
}

void GatherHoseSources(std::vector<HoseSourceCandidate>& objects, std::vector<HoseSourceCandidate>& vehicles) {
  objects.clear();
  vehicles.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || !object->mIsHydrant || object->mHoseCoupled >= 1) continue;
    if ((object->GetFlags() & (OF_BLOCKED | OF_FLAG_30)) != 0) continue;
    objects.push_back({object->GetId(), GenericObject(object).GetPosition()});
  }
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    if (vehicle == nullptr) continue;
    const Vehicle handle(vehicle);
    if (!handle.HasFreeHoseConnector()) continue;
    vehicles.push_back({vehicle->GetId(), handle.GetPosition()});
  }
}

bool PushHoseCoupling(const GenericObject& carrier, const GenericObject& target, int32_t childId) {
  if (!carrier.IsValid() || !target.IsValid()) return false;
  const eng::Vec3 fire = target.GetPosition();
  const bool dragsHose = carrier.GetHoseId() != 0;
  const GenericObject end = dragsHose ? carrier.GetHoseConnection() : GenericObject();
  HoseSourceCandidate current;
  if (end.IsValid()) current = {end.GetId(), end.GetPosition()};

  std::vector<HoseSourceCandidate> objects;
  std::vector<HoseSourceCandidate> vehicles;
  if (!end.IsValid() || HoseCouplingDistance(current.position, fire) >= kHoseKeepDistance)
    GatherHoseSources(objects, vehicles);
  const HoseSourceChoice choice =
      ChooseHoseSource(fire, carrier.GetPosition(), end.IsValid() ? &current : nullptr, objects, vehicles);
  if (choice.id < 0) return false;
  if (end.IsValid() && end.GetId() == choice.id) return false;
  // A coupled carrier moves over only to a source that is not farther from the fire.
  if (end.IsValid() &&
      HoseCouplingDistance(fire, choice.position) > HoseCouplingDistance(fire, current.position))
    return false;

  GenericObject carrierHandle(carrier);
  const GameObject source = GameObject::FromId(choice.id);
  const eng::Vec3 standPoint = HoseCouplingStandPoint(carrier, choice);
  if (end.IsValid()) {
    carrierHandle.MoveToPosition(APM_REPLACE, current.position, false);
    PushFireUseEquipment(carrierHandle, end, childId, 1.0f, APM_APPEND);
    carrierHandle.MoveToPosition(APM_APPEND, standPoint, false);
  } else {
    carrierHandle.MoveToPosition(APM_REPLACE, standPoint, false);
  }
  PushFireUseEquipment(carrierHandle, source, childId, 1.0f, APM_APPEND);
  return true;
}
