/*
 * Steers a falling object tick by tick and starts a car's getaway in a single tick. The crash
 * computes its slope and start yaw once in Init; each Update then builds on the pitch, spin and
 * growth left by the last one, so Init or SerializeFrom must come first. The getaway keeps only
 * identifiers and resolves them in Update, where a failed check ends the action quietly instead of
 * reporting a failure. Both read stored data into locals and take it over only when all of it was
 * read, so a broken archive leaves their own fields as they were.
 */
#include "game/actions/chopper_crash.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/utility.h"
#include "game/actions/action_reading.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle.h"

namespace {

// Stands in while nothing is installed, so Get can return a reference in every case.
GetawayFreeplay gNoFreeplay;
// Not owned: whoever installs a controller must install null, or another one, before destroying
// it.
GetawayFreeplay* gGetawayFreeplay = nullptr;

}  // namespace

GetawayFreeplay& GetawayFreeplay::Get() { return gGetawayFreeplay != nullptr ? *gGetawayFreeplay : gNoFreeplay; }
void GetawayFreeplay::Install(GetawayFreeplay* freeplay) { gGetawayFreeplay = freeplay; }

// ---------------------------------------------------------------------------------------------
// EActionChopperCrash

bool EActionChopperCrash::Init(EGenericObject* owner, const eng::Vec3& crashPoint, float speed) {
  // The owner is set before the null check, so a false result still leaves the action with a null
  // owner; Update then finishes at once.
  SetOwner(owner);
  if (owner == nullptr) return false;
  mSpeed = speed;
  mCrashPoint = crashPoint;
  const float dx = owner->mPosition.x - crashPoint.x;
  const float dy = owner->mPosition.y - crashPoint.y;
  const float h = std::sqrt(dx * dx + dy * dy);
  // Straight above the crash point there is no horizontal way to go: the slope of 1 makes the
  // crash a straight drop instead of a division by zero.
  mSlope = h > 0.0f ? owner->mPosition.z / h : 1.0f;
  // The slope is kept at or below zero. An owner 300 high and 600 away horizontally gets 300 / 600
  // = 0.5, stored as -0.5. Update uses only its size, so a steeper start gives a faster fall.
  if (mSlope > 0.0f) mSlope = -mSlope;
  mPitch = 0.0f;
  mRotation = owner->mRotation;
  mGrowth = kGrowthStart;
  // Update counts the spin in degrees, so the yaw is converted from radians here; without it the
  // first tick would jump to another heading.
  mSpin = MatrixYawAngle(owner->mRotation) * eng::kRadToDeg;
  return true;
}

EActionResult EActionChopperCrash::Update() {
  // The owner goes only with its list, and so with this action.
  EGenericObject* vehicle = GetOwner();
  if (vehicle == nullptr) return AR_FINISHED;
  mPitch += kPitchStep;
  // The horizontal step towards the crash point, 4 x speed long.
  const float length = 4.0f * mSpeed;
  // This vector points from the crash point to the vehicle, which is why it is subtracted from the
  // position further down. Right above the point its length is zero, and the vehicle then only
  // drops.
  eng::Vec3 d{vehicle->mPosition.x - mCrashPoint.x, vehicle->mPosition.y - mCrashPoint.y, 0.0f};
  const float h = std::sqrt(d.x * d.x + d.y * d.y);
  d = h > 0.0f ? d * (length / h) : eng::Vec3{0.0f, 0.0f, 0.0f};
  if (mGrowth < kGrowthBend) {
    mGrowth += kGrowthSlow;
  } else if (mGrowth > kGrowthBend) {
    mGrowth += kGrowthFast;
  }
  // The growth was already raised for this tick. With speed 2 the length is 8; slope -0.5 and
  // growth 0.15 on the first tick give 8 * 4 * 0.5 * 0.15 = 2.4, so the drop is -2.4. The outer
  // minus keeps the result from ever lifting the vehicle.
  const float drop = -std::fabs(std::fabs(length) * 4.0f * mSlope * mGrowth);
  eng::Vec3 position = vehicle->mPosition - d;
  // The cast drops the fraction of the start yaw, and the remainder keeps the value within one
  // turn: 355 becomes 367 % 360 = 7. A negative yaw stays negative until the steps carry it past
  // zero.
  mSpin = static_cast<float>((static_cast<int>(mSpin) + kSpinStep) % 360);
  mRotation = eng::EulerToMatrix({mSpin, mPitch, 0.0f});
  // The fall is counted from the height offset, not from the position, and stops at the crash
  // height, so one large drop cannot carry the vehicle below the point.
  const float height = std::max(vehicle->mHeightOffset + drop, mCrashPoint.z);
  position.z = height;
  vehicle->SetTransformNoGrid(position, mRotation);
  // The offset must follow the new height, because the next tick subtracts its drop from it.
  vehicle->SetHeightOffset(height);
  if (vehicle->mPosition.z - mCrashPoint.z < kExplodeHeight) {
    // The vehicle is not used again after this call, and the action ends in the same tick.
    vehicle->Explode();
    return AR_FINISHED;
  }
  return AR_RUNNING;
}

// The order written here is the stored format; SerializeFrom has to read the same fields in the
// same order.
bool EActionChopperCrash::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(mCrashPoint);
  archive.WriteMat3(mRotation);
  archive.WriteFloat(mSlope);
  archive.WriteFloat(mSpeed);
  archive.WriteFloat(mSpin);
  archive.WriteFloat(mPitch);
  archive.WriteInt32(mOwner != nullptr ? mOwner->mID : -1);
  return !archive.HasFailed();
}

bool EActionChopperCrash::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 crash;
  eng::Mat3 rotation;
  float slope = 0.0f, speed = 0.0f, spin = 0.0f, pitch = 0.0f;
  int32_t vehicleId = -1;
  using action_reading::ReadFinite;
  // The chain stops at the first failed read. The vehicle identifier is read although it is not
  // kept, so that the archive stands at the right place for whatever follows.
  const bool ok = ReadFinite(archive, crash) && ReadFinite(archive, rotation) && ReadFinite(archive, slope) &&
                  ReadFinite(archive, speed) && ReadFinite(archive, spin) && ReadFinite(archive, pitch) &&
                  archive.ReadInt32(vehicleId) != 0 && !archive.HasFailed();
  if (!ok) {
    archive.SetFailed();
    return false;
  }
  mCrashPoint = crash;
  mRotation = rotation;
  mSlope = slope;
  mSpeed = speed;
  mSpin = spin;
  mPitch = pitch;
  mGrowth = kGrowthStart;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionStartFlightWithCar

bool EActionStartFlightWithCar::Init(EGenericObject* owner, EGenericObject* car, Actor* path, int32_t eventId) {
  // A null owner, car or path is accepted here; Update sorts them out.
  SetOwner(owner);
  mCar = car != nullptr ? car->mID : -1;
  mPath = path != nullptr ? path->mID : -1;
  mEvent = eventId;
  return true;
}

bool EActionStartFlightWithCar::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  SetOwner(owner);
  EGenericObject* car = args.GetObject(1);
  mCar = car != nullptr ? car->mID : -1;
  mPath = args.IsEmpty(2) ? -1 : args.GetInt(2);
  mEvent = args.IsEmpty(3) ? -1 : args.GetInt(3);
  return true;
}

EActionInfo& EActionStartFlightWithCar::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mCar);
  out.SetInt(2, mPath);
  out.SetInt(3, mEvent);
  return out;
}

void EActionStartFlightWithCar::MakeGetawayCar(EVehicle& car) {
  // The type is set before the module is fetched, because the flag belongs to the getaway module.
  // If the car's module is of another class, the flag is skipped.
  car.SetFunctionType(kGetawayCarType);
  // The escape flag: the gangsters shoot from the car and leave it when it is stopped.
  if (auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car.GetFunction())) getaway->mHostile = true;
}

EActionResult EActionStartFlightWithCar::Update() {
  EGenericObject* owner = mOwner;
  const EScene* scene = EScene::Get();
  if (owner == nullptr || scene == nullptr || owner->GetKind() != AK_PERSON) return AR_FINISHED;
  auto* car = dynamic_cast<EVehicle*>(scene->FindVehicle(mCar));
  auto* path = dynamic_cast<EPath*>(scene->FindPath(mPath));
  if (car == nullptr || path == nullptr) return AR_FINISHED;
  // The first taken seat must be the owner's, and the owner must sit in this car (seated
  // passengers carry the car's identifier; attached ones the attachment).
  const std::vector<int32_t>& seats = car->GetPassengers();
  // A zero marks an empty seat. With seats 0, 17, 23 the first taken one is 17: person 17 starts
  // the getaway, while the same action run by person 23 finishes without effect.
  const auto first = std::find_if(seats.begin(), seats.end(), [](int32_t id) { return id != 0; });
  if (first == seats.end() || *first != owner->mID) return AR_FINISHED;
  const auto* person = dynamic_cast<const EPerson*>(owner);
  const bool inCar = owner->GetAttachedTo() == car || (person != nullptr && person->GetVehicleId() == car->mID);
  if (!inCar) return AR_FINISHED;
  // The mission hears of the getaway while the car still has its former module and has not yet
  // been given the path.
  if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnGetawayStart(car);
  if (GetSceneGameSession().IsFreeplayStyle() && mEvent >= 0)
    GetawayFreeplay::Get().AnnounceEvent(mEvent, car->mPosition, car);
  MakeGetawayCar(*car);
  car->SetPath(path, true, 0.0f, false);
  return AR_FINISHED;
}

bool EActionStartFlightWithCar::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mCar);
  archive.WriteInt32(mPath);
  archive.WriteInt32(mEvent);
  return !archive.HasFailed();
}

bool EActionStartFlightWithCar::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t car = -1, path = -1, event = -1;
  bool ok = archive.ReadInt32(car) != 0 && archive.ReadInt32(path) != 0;
  // Older archives hold no event here; reading one anyway would swallow the bytes of the next
  // record. The event then stays -1.
  if (ok && archive.GetVersion() >= kEventVersion) ok = archive.ReadInt32(event) != 0;
  if (!ok || archive.HasFailed()) {
    archive.SetFailed();
    return false;
  }
  mCar = car;
  mPath = path;
  mEvent = event >= 0 ? GetawayFreeplay::Get().FindEvent(event) : -1;
  return true;
}
