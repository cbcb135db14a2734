// The vehicle handle's operations on function modules: the turntable ladder, the crane, boats and
// their landing stages, hose connectors, cannons, the getaway car, decontamination and the
// evacuation transport. Each asks the module only for a vehicle of its type.
#include <cmath>

#include "game/actions/follow_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/waiting_point.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_grid.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_rl.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "particles/waterjet.h"

namespace {

// Landing stages are waiting points of these types.
constexpr int32_t kVehicleModuleStageBoatTransporter = 6;
constexpr int32_t kVehicleModuleStageFireBoat = 7;
// The fire-fighting approach of a cannon at a burning vehicle.
constexpr int kVehicleModuleCannonApproach = 28;
// How a person approaches a hose connector.
constexpr int kVehicleModuleHoseApproach = 37;
// MatchingHoseConnector walks the connector indices 0 to 3 with this count.
constexpr int kVehicleModuleHoseCount = 4;
// The light type of a helicopter's search light ("Special Light").
constexpr int32_t kVehicleModuleSearchLightType = 4;

// The distance is taken in all three dimensions, so a difference in height counts against radii
// and ranges too: offsets of 30, 40 and 0 give 50, offsets of 30, 40 and 120 give 130.
float VehicleModuleDistance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

// The vector form of an operation run on three floats: they change only when the operation
// answers other than `failed`.
template <class Result, class Op>
Result VehicleModuleOnThreeFloats(float& x, float& y, float& z, Result failed, const Op& op) {
  // The operation works on a copy, so whatever it does to the point before failing stays hidden
  // from the caller. With -1 as the failed value, an answer of -1 leaves x, y and z alone, and any
  // other identifier copies all three back.
  eng::Vec3 point{x, y, z};
  const Result result = op(point);
  if (result == failed) return result;
  x = point.x;
  y = point.y;
  z = point.z;
  return result;
}

eng::Vec3 VehicleModuleXyz(const eng::Vec4& v) { return {v.x, v.y, v.z}; }

// An active landing stage of the type, or null.
WaitingPoint* VehicleModuleStage(Actor* actor, int32_t type) {
  // The kind is compared before the cast, so other actors are turned away cheaply. A null actor,
  // an inactive stage and a stage of the other type all come out as null.
  auto* point = actor != nullptr && actor->GetKind() == AK_WAITING_POINT ? dynamic_cast<WaitingPoint*>(actor) : nullptr;
  return point != nullptr && point->mActive && point->mType == type ? point : nullptr;
}

eng::Vec3 VehicleModuleStagePoint(const WaitingPoint& point, float fraction) {
  // The fraction scales the stage's radius: with radius 200, fraction 0.5, direction (1, 0, 0) and
  // position (1000, 0, 0) the stage point is (1100, 0, 0). Fraction 0 gives the position itself,
  // and a negative one lies behind it.
  const float along = point.mRadius * fraction;
  return {point.mPosition.x + point.mDirection.x * along, point.mPosition.y + point.mDirection.y * along,
          point.mPosition.z + point.mDirection.z * along};
}

// The nearest active stage of the type whose catchment radius reaches the point, with its
// distance; null when the grid finds none.
WaitingPoint* VehicleModuleNearestStage(const eng::Vec3& point, int32_t type, float& distance) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  SceneGrid& grid = scene->mGrid;
  // The grid's answer is only a preselection; type, activity and catchment radius are tested in
  // the loop below.
  if (!grid.FindObjects(point.x, point.y, point.z, 0.0f, AK_WAITING_POINT)) return nullptr;
  // Marks the grid's result list as in use while it is walked. The mark has to be taken back on
  // each way out after this line, which is why the loop holds no return.
  grid.mResultsInUse = true;
  WaitingPoint* best = nullptr;
  for (Actor* actor : grid.GetResults()) {
    WaitingPoint* stage = VehicleModuleStage(actor, type);
    if (stage == nullptr) continue;
    const float d = VehicleModuleDistance(VehicleModuleXyz(stage->mPosition), point);
    // The stage's own catchment radius decides whether it takes part, and only then does the
    // distance count. A stage 250 away with radius 300 beats one 120 away with radius 100, which
    // does not reach the point. On equal distances the earlier result stays, and the test for null
    // lets the first stage in whatever distance held before.
    if (stage->mCatchmentRadius >= d && (best == nullptr || d < distance)) {
      best = stage;
      distance = d;
    }
  }
  grid.mResultsInUse = false;
  return best;
}

}  // namespace

// The gate to the modules for operations that belong to a single vehicle type. The template is
// defined in this source and not in the header, so code elsewhere cannot instantiate it for a
// further module.
template <class Module>
Module* Vehicle::ModuleOfType(int32_t type) const {
  if (!IsValid() || mVehicle->GetFunctionType() != type) return nullptr;
  // The type number alone does not prove the class of the module. The cast yields null for a
  // vehicle without a function or with one of another class, so each caller has to test the
  // result.
  return dynamic_cast<Module*>(mVehicle->GetFunction());
}

// ---------------------------------------------------------------------------------------------
// Installed modules and the turntable ladder

bool Vehicle::IsInstalled() const {
  // An invalid handle answers type 0 and so ends in the default case; each case may therefore rely
  // on a valid handle.
  switch (GetVehicleType()) {
    case VT_BKF: {
      const auto* crane = ModuleOfType<EVehicleFunctionBKF>(VT_BKF);
      return crane != nullptr && crane->mSupportsOut;
    }
    case VT_DLK: {
      const auto* ladder = ModuleOfType<EVehicleFunctionDLK>(VT_DLK);
      return ladder != nullptr && ladder->mInstalled;
    }
    case VT_FMB: {
      const auto* boat = ModuleOfType<EVehicleFunctionFMB>(VT_FMB);
      return boat != nullptr && boat->mFlag;
    }
    case VT_RL: {
      const auto* loader = ModuleOfType<EVehicleFunctionRL>(VT_RL);
      return loader != nullptr && loader->mStoredFlag;
    }
    // The connectors are counted on the vehicle itself, so no module is needed here.
    case VT_GTF: return mVehicle->CountUsedHoseConnectors() > 0;
    default: return false;
  }
}

// Depends on the attached objects alone, not on the vehicle's type.
int32_t Vehicle::GetTrainMode() const { return IsValid() && mVehicle->GetAttachedObjectCount() > 0 ? 1 : 0; }

bool Vehicle::AttachCargo(const GenericObject* object) {
  if (!IsValid() || object == nullptr || !object->IsValid()) return false;
  // The object's pointer is read only after its handle has proved valid, and the answer is the
  // vehicle's own, so a valid object can still be refused.
  return mVehicle->AttachTowedObject(object->mGenericObject);
}

bool Vehicle::DetachCargo(const GenericObject* object) {
  if (!IsValid() || object == nullptr || !object->IsValid()) return false;
  return mVehicle->DetachTowedObject(object->mGenericObject);
}

bool Vehicle::IsBasketRaised() const {
  const auto* ladder = ModuleOfType<EVehicleFunctionDLK>(VT_DLK);
  // False means either that the basket is not raised or that this is no turntable ladder; the
  // other basket queries leave the same two readings open.
  return ladder != nullptr && ladder->mRaised;
}

bool Vehicle::IsBasketBusy() const {
  const auto* ladder = ModuleOfType<EVehicleFunctionDLK>(VT_DLK);
  return ladder != nullptr && ladder->mMoving;
}

bool Vehicle::IsBasketEmpty() const {
  const auto* ladder = ModuleOfType<EVehicleFunctionDLK>(VT_DLK);
  // The test for a ladder comes first, so a vehicle without a basket does not pass for one with an
  // empty basket.
  return ladder != nullptr && ladder->GetBasketPerson() == nullptr;
}

bool Vehicle::IsBasketCannonActive() const {
  const auto* ladder = ModuleOfType<EVehicleFunctionDLK>(VT_DLK);
  return ladder != nullptr && ladder->mCannonInUse;
}

int32_t Vehicle::GetBasketTargetId() const {
  const auto* ladder = ModuleOfType<EVehicleFunctionDLK>(VT_DLK);
  const EGenericObject* target = ladder != nullptr ? ladder->GetTarget() : nullptr;
  // One answer, -1, covers an invalid handle, another vehicle type and a ladder without a target.
  return target != nullptr ? target->GetId() : -1;
}

// ---------------------------------------------------------------------------------------------
// Crane: only a crane is asked, whatever module another vehicle has.

bool Vehicle::IsCraneAtRest() const {
  const auto* crane = ModuleOfType<EVehicleFunctionBKF>(VT_BKF);
  // At rest takes both conditions: a crane that stands still but is unfolded is not at rest, nor
  // is a folded one still marked as moving.
  return crane != nullptr && !crane->mMoving && crane->IsFolded();
}

bool Vehicle::GetCraneLiftPosition(const GenericObject* object, eng::Vec3& point) const {
  auto* crane = ModuleOfType<EVehicleFunctionBKF>(VT_BKF);
  if (crane == nullptr || object == nullptr || !object->IsValid()) return false;
  // The search gets a copy holding the vehicle's present position, so the caller's point changes
  // only when a stand position was found.
  eng::Vec3 found = mVehicle->mPosition;
  if (!crane->FindStandPosition(found, object->mGenericObject)) return false;
  point = found;
  return true;
}

bool Vehicle::GetCraneLiftPosition(const GenericObject* object, float& x, float& y, float& z) const {
  return VehicleModuleOnThreeFloats(x, y, z, false, [&](eng::Vec3& point) { return GetCraneLiftPosition(object, point); });
}

bool Vehicle::CanDropWithCrane(const eng::Vec3& point) const {
  auto* crane = ModuleOfType<EVehicleFunctionBKF>(VT_BKF);
  // Reach is measured from where the vehicle stands now, so the answer can change once it drives
  // on. The drop test at the point runs only when the reach test has passed.
  return crane != nullptr && crane->ReachCheck(mVehicle->mPosition, point) && crane->CanDropAt(point);
}

bool Vehicle::CanDropWithCrane(float x, float y, float z) const { return CanDropWithCrane(eng::Vec3{x, y, z}); }

bool Vehicle::CanLiftInPlace(const GenericObject* object) const {
  (void)object;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Boats, hose connectors, cannons and other modules

bool Vehicle::IsBoatLoaded() const {
  // IsVehicleLoaded asks the same carrier class; only the type number keeps the two apart, so a
  // loaded vehicle of type 13 answers true here and false there.
  const auto* carrier = ModuleOfType<EVehicleFunctionCarrier>(VT_TFMB);
  return carrier != nullptr && carrier->IsLoaded();
}

bool Vehicle::IsVehicleLoaded() const {
  const auto* carrier = ModuleOfType<EVehicleFunctionCarrier>(VT_TRL);
  return carrier != nullptr && carrier->IsLoaded();
}

// Comparing the type also guards mVehicle: an invalid handle reports type 0, so the pointer is not
// touched then.
bool Vehicle::HasFreeHoseConnector() const { return GetVehicleType() == VT_GTF && mVehicle->HasFreeHoseConnector(); }

int32_t Vehicle::GetUsedHoseConnectorCount() const {
  return GetVehicleType() == VT_GTF ? mVehicle->CountUsedHoseConnectors() : 0;
}

bool Vehicle::IsInCannonRange(const GenericObject* target) const {
  if (!IsValid() || target == nullptr || !target->IsValid()) return false;
  const int32_t type = mVehicle->GetFunctionType();
  const auto* cannon = type == VT_TLF || type == VT_FLB || type == VT_LPF
                           ? dynamic_cast<const EVehicleFunctionCannon*>(mVehicle->GetFunction())
                           : nullptr;
  if (cannon == nullptr) return false;
  const eng::Vec3 from = mVehicle->mPosition;
  // The comparison is strict: with a range of 500 a fire at 499 is in range and one at exactly 500
  // is not.
  auto inRange = [&](const eng::Vec4& at) { return VehicleModuleDistance(VehicleModuleXyz(at), from) < cannon->mRange; };
  EGenericObject* object = target->mGenericObject;
  // A vehicle as target is measured at the extinguishing position of its single fire object,
  // worked out for this vehicle, and not at its own position. Without a fire object it is out of
  // range however near it stands.
  if (auto* burning = dynamic_cast<EVehicle*>(object)) {
    const EFireObject* fire = burning->GetFireObject();
    if (fire == nullptr) return false;
    eng::Vec4 at{0.0f, 0.0f, 0.0f, 1.0f};
    fire->GetExtinguishPosition(at, mVehicle, kVehicleModuleCannonApproach, nullptr);
    return inRange(at);
  }
  // For other targets one fire within range is enough: with fires at 800 and 300 and a range of
  // 500 the second settles it. A target with no fire objects answers false.
  for (Actor* actor : object->mFireObjects) {
    const auto* fire = dynamic_cast<const EFireObject*>(actor);
    if (fire != nullptr && inRange(fire->mPosition)) return true;
  }
  return false;
}

void Vehicle::SetCannonTarget(int32_t id) {
  if (!IsValid()) return;
  // Ladder and cannon modules keep the target identifier in different fields, hence the two
  // branches. The identifier is stored without looking up the object, and vehicles of other types
  // ignore the call.
  switch (mVehicle->GetFunctionType()) {
    case VT_DLK:
      if (auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(mVehicle->GetFunction())) ladder->mJetTargetId = id;
      break;
    case VT_TLF:
    case VT_FLB:
    case VT_LPF:
      if (auto* cannon = dynamic_cast<EVehicleFunctionCannon*>(mVehicle->GetFunction())) cannon->mTargetId = id;
      break;
    default: break;
  }
}

bool Vehicle::SetShootingEnabled(bool on) {
  auto* car = ModuleOfType<EVehicleFunctionGetawayCar>(VT_GETAWAY_CAR);
  if (car == nullptr) return false;
  // The flag alone is set; the return value tells whether there was a car to set it on, not what
  // the flag was before.
  car->mHostile = on;
  return true;
}

bool Vehicle::IsRifleOut() const {
  const auto* car = ModuleOfType<EVehicleFunctionGetawayCar>(VT_GETAWAY_CAR);
  // Each state other than idle counts as out, so a state added to the module later would count as
  // out too.
  return car != nullptr && car->mRifleState != EVehicleFunctionGetawayCar::kRifleIdle;
}

bool Vehicle::AttachRifle() {
  auto* car = ModuleOfType<EVehicleFunctionGetawayCar>(VT_GETAWAY_CAR);
  return car != nullptr && car->AttachRifle();
}

void Vehicle::TakeOutRifle(const GenericObject* target, float value) {
  auto* car = ModuleOfType<EVehicleFunctionGetawayCar>(VT_GETAWAY_CAR);
  // The target handle is resolved here once; the module receives the object itself along with the
  // value.
  if (car != nullptr && target != nullptr && target->IsValid()) car->StartShooting(target->mGenericObject, value);
}

// Finds the jet for the four width methods below. Null can mean an invalid handle, another vehicle
// type or a module that has no jet at present, so each of them tests it.
WaterJetRenderer* Vehicle::CannonJet() const {
  if (!IsValid()) return nullptr;
  switch (mVehicle->GetFunctionType()) {
    case VT_DLK: {
      const auto* ladder = dynamic_cast<const EVehicleFunctionDLK*>(mVehicle->GetFunction());
      return ladder != nullptr ? ladder->GetWaterJet() : nullptr;
    }
    case VT_TLF:
    case VT_FLB:
    case VT_LPF: {
      const auto* cannon = dynamic_cast<const EVehicleFunctionCannon*>(mVehicle->GetFunction());
      return cannon != nullptr ? cannon->GetWaterJet() : nullptr;
    }
    default: return nullptr;
  }
}

void Vehicle::SetJetWidth(float width) {
  // SetRadius takes both values at once, so the one that is not meant to change is read and passed
  // back. With width 5 and widening 20, SetJetWidth(8) calls SetRadius(8, 20); SetJetWidening does
  // the same the other way round.
  if (WaterJetRenderer* jet = CannonJet()) jet->SetRadius(width, jet->GetRadiusGrowth());
}

float Vehicle::GetJetWidth() const {
  const WaterJetRenderer* jet = CannonJet();
  // The fallback is -1 so that a real width of 0 can be told from having no jet.
  return jet != nullptr ? jet->GetBaseRadius() : -1.0f;
}

void Vehicle::SetJetWidening(float widening) {
  if (WaterJetRenderer* jet = CannonJet()) jet->SetRadius(jet->GetBaseRadius(), widening);
}

float Vehicle::GetJetWidening() const {
  const WaterJetRenderer* jet = CannonJet();
  return jet != nullptr ? jet->GetRadiusGrowth() : -1.0f;
}

bool Vehicle::IsShootingEnabled() const {
  const auto* car = ModuleOfType<EVehicleFunctionGetawayCar>(VT_GETAWAY_CAR);
  return car != nullptr && car->mHostile;
}

bool Vehicle::GetGetawayCarState() const {
  const auto* car = ModuleOfType<EVehicleFunctionGetawayCar>(VT_GETAWAY_CAR);
  // Reads the module's stopped flag; a car that merely stands still is not looked at here.
  return car != nullptr && car->mStopped;
}

bool Vehicle::IsDecontaminating() const {
  const auto* decon = ModuleOfType<EVehicleFunctionDeKon>(VT_DEKON);
  return decon != nullptr && decon->mDeconActive;
}

bool Vehicle::HasFreeEvacuationPlace() const {
  const auto* evacuation = ModuleOfType<EVehicleFunctionTransEvac>(VT_TRANS_EVAC);
  // Without the module there are no places to count, so another vehicle type answers false rather
  // than free.
  if (evacuation == nullptr) return false;
  for (int index = 0; index < EVehicleFunctionTransEvac::kPersonSlots; ++index)
    if (evacuation->GetPerson(index) == nullptr) return true;
  return false;
}

bool Vehicle::AddEvacuee(const Person* person) {
  auto* evacuation = ModuleOfType<EVehicleFunctionTransEvac>(VT_TRANS_EVAC);
  EPerson* evacuee = person != nullptr ? person->GetPerson() : nullptr;
  // Both handles have to yield something before the module is asked; AddPerson then has the last
  // word and may still refuse.
  return evacuation != nullptr && evacuee != nullptr && evacuation->AddPerson(evacuee);
}

bool Vehicle::IsBucketMoving() const {
  const auto* loader = ModuleOfType<EVehicleFunctionRL>(VT_RL);
  return loader != nullptr && loader->mBucketMoving;
}

bool Vehicle::CanPutDownInFront(const GenericObject* object) const {
  const auto* loader = ModuleOfType<EVehicleFunctionRL>(VT_RL);
  if (loader == nullptr || object == nullptr || !object->IsValid()) return false;
  // The place found is dropped: the caller learns only that there is one, not where it lies.
  eng::Vec3 place;
  return loader->FindPlaceBeside(*object->mGenericObject, place);
}

bool Vehicle::IsBucketDown() const {
  const auto* loader = ModuleOfType<EVehicleFunctionRL>(VT_RL);
  // The flag says raised, so it is negated, and the null test in front keeps vehicles that are no
  // loader from answering true.
  return loader != nullptr && !loader->mBucketRaised;
}

bool Vehicle::IsBridgeInstalled() const {
  const auto* layer = ModuleOfType<EVehicleFunctionBLF>(VT_BLF);
  return layer != nullptr && layer->mBridgeBuilt;
}

bool Vehicle::IsLightMastOn() const {
  const auto* lighting = ModuleOfType<EVehicleFunctionRW>(VT_RW);
  return lighting != nullptr && lighting->IsLightOn();
}

int32_t Vehicle::FindBridgeInstallPoint(eng::Vec3& point) const {
  if (!IsValid()) return -1;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return -1;
  const ActorRegistry& points = scene->mBridgeInstallPoints;
  // The first point that passes the tests wins, even if a later one lies nearer. The caller's
  // point serves as the search position until then and is overwritten only right before the
  // return.
  for (auto* node = points.First(); node != nullptr; node = points.Next(node)) {
    const auto* bridge = dynamic_cast<const BridgeInstallPoint*>(node->mValue);
    if (bridge == nullptr || bridge->mInstalled || bridge->mOccupied) continue;
    // The marker radius has to be truly larger: with radius 200 a point 199 away from the centre
    // is taken and one exactly 200 away is not. Written as a negated comparison, the test also
    // skips a distance that is NaN.
    if (!(bridge->mMarkerRadius > VehicleModuleDistance(VehicleModuleXyz(bridge->GetCenter()), point))) continue;
    eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
    bridge->GetApproachPoint(approach, mVehicle, BridgeInstallPoint::kApproachEndA, nullptr);
    // The distance was measured to the centre, but the caller gets the approach point at end A,
    // worked out for this vehicle, so the result is usually not the position that was tested.
    point = VehicleModuleXyz(approach);
    return bridge->GetId();
  }
  return -1;
}

int32_t Vehicle::FindBridgeInstallPoint(float& x, float& y, float& z) const {
  return VehicleModuleOnThreeFloats(x, y, z, -1, [&](eng::Vec3& point) { return FindBridgeInstallPoint(point); });
}

GenericObject Vehicle::GetFollowedObject() const {
  // The type test comes first because it also vouches for mVehicle. The class of the action must
  // be known before its info is read, as entry 1 is taken below for the identifier of the followed
  // object.
  if (GetVehicleType() != VT_PHC || !mVehicle->IsCurrentAction(EActionHeliFollow::kClassName)) return GenericObject();
  EAction* action = mVehicle->GetActionList().GetCurrent();
  const EScene* scene = EScene::Get();
  if (action == nullptr || scene == nullptr) return GenericObject();
  EActionInfo info;
  info.Clear();
  action->GetInfo(info);
  // The action hands over an identifier, not a pointer, so the object is looked up in the scene on
  // each call.
  return GenericObject(scene->FindGenericObject(info.GetInt(1)));
}

bool Vehicle::IsAtFlightHeight() const {
  const int32_t type = GetVehicleType();
  // Type 301 is accepted here, but not by the landing, rope and search light methods below.
  return (type == VT_PHC || type == VT_RHC || type == VT_BH || type == VT_SEKHC) && mVehicle->IsAtFlightHeight();
}

float Vehicle::GetLandingHeight(const GenericObject* object, const eng::Vec3& point) const {
  const int32_t type = GetVehicleType();
  if (type != VT_PHC && type != VT_RHC && type != VT_BH) return -1.0f;
  const auto* heli = dynamic_cast<const EVehicleFunctionHeli*>(mVehicle->GetFunction());
  if (heli == nullptr) return -1.0f;
  // An invalid object handle is treated like none: the height is then asked for the point alone.
  const EGenericObject* target = object != nullptr && object->IsValid() ? object->mGenericObject : nullptr;
  return heli->GetLandingHeight(target, point);
}

float Vehicle::GetLandingHeight(const GenericObject* object, float x, float y, float z) const {
  const int32_t type = GetVehicleType();
  // The type is tested here as well because the vector form would answer -1, while this form
  // answers 0 for a wrong type or an invalid handle. A helicopter that cannot land at the point
  // still gives -1 through both forms.
  if (type != VT_PHC && type != VT_RHC && type != VT_BH) return 0.0f;
  return GetLandingHeight(object, eng::Vec3{x, y, z});
}

bool Vehicle::HasRopeLoad() const {
  const int32_t type = GetVehicleType();
  if (type != VT_PHC && type != VT_RHC && type != VT_BH) return false;
  const auto* heli = dynamic_cast<const EVehicleFunctionHeli*>(mVehicle->GetFunction());
  // The rope load is the module's stretcher person; CanSetDownRopeLoad asks the same before it
  // looks at the point.
  return heli != nullptr && heli->HasStretcherPerson();
}

bool Vehicle::CanSetDownRopeLoad(const GenericObject* object, const eng::Vec3& point) const {
  const int32_t type = GetVehicleType();
  // Type 16 is left out although HasRopeLoad accepts it, so a load at its rope is reported but
  // cannot be set down by this test.
  if (type != VT_RHC && type != VT_BH) return false;
  const auto* heli = dynamic_cast<const EVehicleFunctionHeli*>(mVehicle->GetFunction());
  if (heli == nullptr || !heli->HasStretcherPerson()) return false;
  // Null, an invalid handle and an object that is no person all become null, and the module then
  // judges the point without a person to set down beside.
  const EPerson* person = object != nullptr && object->IsValid() ? ToPerson(object->mGenericObject) : nullptr;
  return heli->CanLetDownStretcherPersonAt(person, point);
}

bool Vehicle::CanSetDownRopeLoad(const GenericObject* object, float x, float y, float z) const {
  return CanSetDownRopeLoad(object, eng::Vec3{x, y, z});
}

bool Vehicle::CanLetDownEngineer(const GenericObject* object, const eng::Vec3& point) const {
  const auto* heli = ModuleOfType<EVehicleFunctionBH>(VT_BH);
  if (heli == nullptr) return false;
  // The target may be of another kind than a person here, unlike in CanSetDownRopeLoad; null
  // leaves the point alone to be judged.
  const EGenericObject* target = object != nullptr && object->IsValid() ? object->mGenericObject : nullptr;
  return heli->CanLetDownEngineerAt(target, point);
}

bool Vehicle::IsSearchLightOn() const {
  const int32_t type = GetVehicleType();
  if (type != VT_PHC && type != VT_RHC && type != VT_BH) return false;
  for (const ELight* light : mVehicle->GetLights()) {
    const PrototypeLight* description = light != nullptr ? light->GetDescription() : nullptr;
    // The first light of the type settles the answer: if it is off, a second one of the same type
    // that is on is not looked at. Lights without a description are passed over.
    if (description != nullptr && description->lightType == kVehicleModuleSearchLightType) return light->IsEnabled();
  }
  return false;
}

int Vehicle::MatchingHoseConnector(const GenericObject* person) const {
  const auto* tanker = ModuleOfType<EVehicleFunctionGTF>(VT_GTF);
  if (tanker == nullptr || person == nullptr || !person->IsValid()) return -1;
  for (int index = 0; index < kVehicleModuleHoseCount; ++index) {
    const EGenericObject* connector = tanker->GetConnector(index);
    // Only connectors in use take part, and the lowest matching index wins. If connector 0 is in
    // use with one hose and connector 2 with the person's hose, the answer is 2.
    if (connector != nullptr && tanker->IsConnectorUsed(index) && connector->mHose == person->mGenericObject->mHose)
      return index;
  }
  return -1;
}

bool Vehicle::GetHoseConnectorPosition(const GenericObject* person, eng::Vec3& point) const {
  const int index = MatchingHoseConnector(person);
  if (index < 0) return false;
  // The static cast holds because an index of 0 or more comes only after MatchingHoseConnector has
  // cast the same module dynamically; the same goes for the person's handle read below.
  const auto* tanker = static_cast<const EVehicleFunctionGTF*>(mVehicle->GetFunction());
  eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
  // The approach point is worked out for the person who will walk there, not for the vehicle.
  tanker->GetConnector(index)->GetApproachPoint(approach, person->mGenericObject, kVehicleModuleHoseApproach, nullptr);
  point = VehicleModuleXyz(approach);
  return true;
}

bool Vehicle::IsHoseConnected(const GenericObject* person) const { return MatchingHoseConnector(person) >= 0; }

bool Vehicle::CanPlaceUnloaded(const GenericObject* object, const eng::Vec3& point) const {
  if (!IsValid() || object == nullptr || !object->IsValid()) return false;
  constexpr float kHalfTurn = 3.14159265358979f;
  // The object is tested as it would stand when facing opposite to the vehicle: the vehicle's
  // rotation turned by pi radians, or 180 degrees, about the z axis.
  const eng::Mat3 rotation = mVehicle->mRotation * eng::RotationZ(kHalfTurn);
  // The test reports a collision, so the answer is negated: true means the place is free.
  return !object->mGenericObject->TestCollisionAt(point, rotation);
}

bool Vehicle::CanPlaceUnloaded(const GenericObject* object, float x, float y, float z) const {
  return CanPlaceUnloaded(object, eng::Vec3{x, y, z});
}

// ---------------------------------------------------------------------------------------------
// Landing stages

int32_t Vehicle::FindLandingStageAt(bool flag, eng::Vec3& point, float fraction) const {
  if (!IsValid()) return -1;
  // Only the search needs the distance; this method does not hand it on.
  float distance = 0.0f;
  const WaitingPoint* stage =
      VehicleModuleNearestStage(point, flag ? kVehicleModuleStageBoatTransporter : kVehicleModuleStageFireBoat, distance);
  if (stage == nullptr) return -1;
  // The point is both the place searched from and the result. A caller that searches again must
  // set it anew, or the second search starts from the stage point.
  point = VehicleModuleStagePoint(*stage, fraction);
  return stage->GetId();
}

int32_t Vehicle::FindLandingStageAt(bool flag, float& x, float& y, float& z, float fraction) const {
  return VehicleModuleOnThreeFloats(x, y, z, -1, [&](eng::Vec3& point) { return FindLandingStageAt(flag, point, fraction); });
}

bool Vehicle::FindNearestLandingStage(eng::Vec3& point, float fraction) const {
  float fireBoatDistance = 0.0f;
  float transporterDistance = 0.0f;
  // Both searches have to run before the point is overwritten, since both start from it.
  const WaitingPoint* fireBoat = VehicleModuleNearestStage(point, kVehicleModuleStageFireBoat, fireBoatDistance);
  const WaitingPoint* transporter = VehicleModuleNearestStage(point, kVehicleModuleStageBoatTransporter, transporterDistance);
  if (fireBoat == nullptr && transporter == nullptr) return false;
  // With both stages found at 120 the transporter's is taken, with 121 against 120 the fire
  // boat's. A distance is compared only when both stages exist, because the search leaves it unset
  // otherwise.
  const bool takeTransporter = transporter != nullptr && (fireBoat == nullptr || transporterDistance <= fireBoatDistance);
  // At least one stage exists at this place, and if the transporter's is not taken the fire boat's
  // cannot be null, so neither dereference meets null.
  point = VehicleModuleStagePoint(takeTransporter ? *transporter : *fireBoat, fraction);
  return true;
}

bool Vehicle::FindNearestLandingStage(float& x, float& y, float& z, float fraction) const {
  return VehicleModuleOnThreeFloats(x, y, z, false, [&](eng::Vec3& point) { return FindNearestLandingStage(point, fraction); });
}

int32_t Vehicle::FindLandingStageNear(bool flag, eng::Vec3& point, float fraction) const {
  if (!IsValid()) return -1;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return -1;
  SceneGrid& grid = scene->mGrid;
  // The search goes out from the vehicle, so the caller's point is output only, unlike in
  // FindLandingStageAt. An empty result leaves before the list is marked as in use.
  if (!grid.FindObjectsNearObject(mVehicle, 0.0f, AK_WAITING_POINT)) return -1;
  const int32_t type = flag ? kVehicleModuleStageBoatTransporter : kVehicleModuleStageFireBoat;
  const eng::Vec3 at = mVehicle->mPosition;
  grid.mResultsInUse = true;
  const WaitingPoint* found = nullptr;
  for (Actor* actor : grid.GetResults()) {
    const WaitingPoint* stage = VehicleModuleStage(actor, type);
    // Here the stage's mRadius must reach the vehicle, not its mCatchmentRadius, so a vehicle can
    // be inside one and outside the other. Equality counts as reached: radius 200 takes in a
    // vehicle exactly 200 away.
    if (stage != nullptr && stage->mRadius >= VehicleModuleDistance(VehicleModuleXyz(stage->mPosition), at)) {
      found = stage;
      // Leaves the loop rather than the method, so that the mark on the result list is taken back
      // first. No nearest stage is sought; the grid's order decides between several.
      break;
    }
  }
  grid.mResultsInUse = false;
  if (found == nullptr) return -1;
  point = VehicleModuleStagePoint(*found, fraction);
  return found->GetId();
}

int32_t Vehicle::FindLandingStageNear(bool flag, float& x, float& y, float& z, float fraction) const {
  return VehicleModuleOnThreeFloats(x, y, z, -1, [&](eng::Vec3& point) { return FindLandingStageNear(flag, point, fraction); });
}
