// The getaway car: the rifle, the tyre burst with its swerve and halt, and the gangsters leaving.
#include "game/vehicles/function_getaway.h"

#include "baselib/archive.h"
#include "game/objects/object.h"
#include "game/vehicles/vehicle.h"

EVehicleFunctionGetawayCar::EVehicleFunctionGetawayCar(EVehicle* owner, int32_t type)
    : EVehicleFunction(owner, type) {}

EVehicleFunctionGetawayCar::~EVehicleFunctionGetawayCar() { ReleaseRifle(); }

bool EVehicleFunctionGetawayCar::SerializeTo(BLArchive& archive) { return EVehicleFunction::SerializeTo(archive); }
bool EVehicleFunctionGetawayCar::SerializeFrom(BLArchive& archive) { return EVehicleFunction::SerializeFrom(archive); }
bool EVehicleFunctionGetawayCar::Update() { return true; }
bool EVehicleFunctionGetawayCar::UpdateOnClient() { return true; }
float EVehicleFunctionGetawayCar::GetSpeed() const { return mSpeed; }
bool EVehicleFunctionGetawayCar::AttachRifle() { return false; }
void EVehicleFunctionGetawayCar::StartShooting(EGenericObject* target, float damage) {
  (void)target;
  (void)damage;
}
void EVehicleFunctionGetawayCar::BurstTyres() {}
void EVehicleFunctionGetawayCar::LetGangstersLeave() {}
void EVehicleFunctionGetawayCar::OnCollision(EGenericObject* other) { (void)other; }
void EVehicleFunctionGetawayCar::OnCaughtByHelicopter(EVehicle* helicopter) { (void)helicopter; }
EGenericObject* EVehicleFunctionGetawayCar::GetShotTarget() const { return nullptr; }
void EVehicleFunctionGetawayCar::RifleStep() {}
void EVehicleFunctionGetawayCar::SkidStep() {}
void EVehicleFunctionGetawayCar::ReleaseRifle() { mRifle.reset(); }
