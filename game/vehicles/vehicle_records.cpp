// The vehicle's map record: what the map writer stores for every vehicle after the game object's
// record, the reader that accepts every older version of it, and the registration of the
// function modules' stored forms.
//
// The reader takes nothing on trust: a version newer than this program writes is refused, every
// string is bounded by the bytes left and by a length cap, floats must be finite, and a record
// cut short fails with a "?" line.
#include <algorithm>
#include <bit>
#include <cmath>

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle.h"
// Turntable ladder.
#include "game/vehicles/function_dlk.h"
// Crane.
#include "game/vehicles/function_crane.h"
// Bridge layer and lighting vehicle.
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_rw.h"
// Decontamination, evacuation transport, hose-connector tanker.
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_transevac.h"
// Boat transporter, low loader and wheel loader.
#include "game/vehicles/function_rl.h"
#include "game/vehicles/function_tfmb.h"
// Getaway car.
#include "game/vehicles/function_getaway.h"

namespace {

// The first versions of the fields and of their encodings.
constexpr uint32_t kVehicleWithoutOldString = 257;
constexpr uint32_t kWithState = 258;
constexpr uint32_t kLastDroppedWord = 260;
constexpr uint32_t kWithEnclosedPerson = 260;
constexpr uint32_t kWithShotResistance = 262;
constexpr uint32_t kWideNames = 263;
constexpr uint32_t kWithSmokeDuration = 264;
constexpr uint32_t kWithDeployment = 265;
constexpr uint32_t kWithTransportWreck = 272;

// The lifetime of the burned ground under a wreck placed on a map.
constexpr float kMapWreckGroundSeconds = 60.0f;

// The bounded reader of the vehicle's fields, with the name rule of this record's versions.
class VehicleRecordIn : public StoredRecordIn {
 public:
  // The vehicle's record holds no lists.
  VehicleRecordIn(BLFile* file, uint32_t version) : StoredRecordIn(file, 0), mVersion(version) {}

  BLString Narrow() {
    BLString text = Str();
    if (Ok() && text.GetLength() > EVehicle::kMaxStoredNameLength) Fail();
    return Ok() ? text : BLString();
  }
  // A name: wide from version 263 on, narrow before.
  BLWString Name() {
    if (mVersion < kWideNames) return Narrow().ToWide();
    BLWString text = WStr();
    if (Ok() && text.GetLength() > EVehicle::kMaxStoredNameLength) Fail();
    return Ok() ? text : BLWString();
  }

 private:
  uint32_t mVersion;
};

bool PutVehicleByte(BLFile* file, bool v) {
  const uint8_t byte = v ? 1 : 0;
  return file->Write(&byte, 1) == 1;
}
bool PutVehicleF32(BLFile* file, float v) { return WriteStreamUInt32(file, std::bit_cast<uint32_t>(v)); }

bool CutShort(int32_t id) {
  BLConsolePrintf("?Vehicle record %d is cut short or damaged", id);
  return false;
}

// The modules whose stored forms exist so far. The base module stores nothing; the fire boat's
// flag is its whole record; the LFKF stores nothing of its own.
void FillFireBoat(EVehicleFunction& module) {
  if (auto* boat = dynamic_cast<EVehicleFunctionFMB*>(&module)) boat->mFlag = true;
}

// Cannon vehicles and the police water cannon.
void FillCannon(EVehicleFunction& module) {
  if (auto* cannon = dynamic_cast<EVehicleFunctionCannon*>(&module)) {
    cannon->mRange = 2000.0f;
    cannon->mPower = 17.0f;
    cannon->mOutletPos = {1.0f, 2.0f, 3.0f, 1.0f};
    cannon->mAutoExtinguish = false;
    cannon->mAimed = false;
    cannon->mIgnoreTag = 4;
    cannon->mArcAngle = 41.0f;
    cannon->mTargetOwnerId = 12;
  }
}
void FillWaterCannon(EVehicleFunction& module) {
  if (auto* waw = dynamic_cast<EVehicleFunctionWaW*>(&module)) {
    waw->mActive = true;
    waw->mTargetId = -1;
    waw->mRange = 600.0f;
    waw->mPower = 3.5f;
    waw->mOutletPos = {4.0f, 5.0f, 6.0f, 1.0f};
  }
}
// Turntable ladder: raised, turned and extended, installed, with moved sections.
void FillTurntableLadder(EVehicleFunction& module) {
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(&module);
  if (ladder == nullptr) return;
  ladder->mSectionLength[0] = 400.0f;
  ladder->mSectionLength[1] = 380.0f;
  ladder->mSectionLength[2] = 360.0f;
  ladder->mSectionLength[3] = 340.0f;
  ladder->mBasketOffset = {12.0f, 0.0f, -30.0f, 1.0f};
  ladder->Pitch(-35.0f);
  ladder->Yaw(90.0f);
  ladder->Extend(6.0f);
  ladder->mInstalled = true;
  ladder->mRaised = true;
  ladder->mAutoExtinguish = false;
  ladder->mOutletPos = {1.0f, 2.0f, 3.0f, 1.0f};
}
// The helicopters: a rope out with a stretcher person, a wobble under way, a searchlight aim and
// a sound name; the rope-rescue helicopters add the second rope, its persons and the lift arm.
void FillHeli(EVehicleFunction& module) {
  auto* heli = dynamic_cast<EVehicleFunctionHeli*>(&module);
  if (heli == nullptr) return;
  heli->mSoundName = EVehicleFunctionHeli::kRotorLoop;
  heli->mSoundLoop = true;
  heli->mStretcherPersonId = 77;
  heli->mWobblePitch = 2.5f;
  heli->mWobblePitchStep = -EVehicleFunctionHeli::kWobblePitchStep;
  heli->mWobbleRoll = -1.25f;
  heli->mLightAim = {10.0f, 20.0f, 30.0f, 1.0f};
  heli->mLightAimTarget = {40.0f, 50.0f, 60.0f, 1.0f};
  heli->mRopeLength = 321.0f;
  heli->mRopeTop = {1.0f, 2.0f, 540.0f, 1.0f};
  heli->mRopeBottom = {1.0f, 2.0f, 219.0f, 1.0f};
  heli->mRopeSide = {0.0f, 1.0f, 0.0f, 1.0f};
  heli->mRopeViewDir = {5.0f, 6.0f, 7.0f, 1.0f};
  heli->mRopeOut = true;
  heli->mRopeTarget = {1.0f, 2.0f, 100.0f, 1.0f};
}
void FillRopeHeli(EVehicleFunction& module) {
  FillHeli(module);
  auto* heli = dynamic_cast<EVehicleFunctionRopeHeli*>(&module);
  if (heli == nullptr) return;
  heli->mRope2Out = true;
  heli->mRope2Length = 456.0f;
  heli->mRope2Top = {3.0f, 4.0f, 540.0f, 1.0f};
  heli->mRope2Bottom = {3.0f, 4.0f, 84.0f, 1.0f};
  heli->mRope2Target = {3.0f, 4.0f, 150.0f, 1.0f};
  heli->mRopePerson1 = 88;
  heli->mRopePerson2 = 89;
  heli->mLiftArmPosition = {-20.0f, 30.0f, 40.0f, 1.0f};
  heli->mLiftArmRotation = eng::RotationZ(0.5f);
}
// States that survive every stored form without a sound or effect playing: the sound handles
// stay 0 (a stored handle starts a new sound) and the cloud stays unmade.
void FillFireAircraft(EVehicleFunction& module) {
  if (auto* plane = dynamic_cast<EVehicleFunctionLF*>(&module)) {
    plane->mCloudActive = true;
    plane->mDropRadius = 640.0f;
    plane->mDropTarget = {1200.0f, -340.0f, 0.0f, 1.0f};
    plane->mDropped = true;
    plane->mEngineOn = true;
  }
}

void FillPoliceDrone(EVehicleFunction& module) {
  if (auto* drone = dynamic_cast<EVehicleFunctionSEKD*>(&module)) {
    drone->mWobble = {0.21f, -0.03f, -0.4f, 0.01f};
    drone->mLaunched = true;
    drone->mViewPriority = 950.0f;
  }
}

void FillFireDrone(EVehicleFunction& module) {
  if (auto* drone = dynamic_cast<EVehicleFunctionFWD*>(&module)) {
    drone->mWobble = {-0.12f, 0.03f, 0.33f, -0.01f};
    drone->mLaunched = true;
    drone->mScanning = true;
  }
}

// Getaway car: a car skidding after its tyre burst, peaceful but leaving when it stops.
void FillGetawayCar(EVehicleFunction& module) {
  if (auto* car = dynamic_cast<EVehicleFunctionGetawayCar*>(&module)) {
    car->mTyresBurst = true;
    car->mSpeed = 7.5f;
    car->mSkidTimer = -1.0f;
    car->mHostile = false;
    car->mLeaveWhenStopped = true;
  }
}
// Civil traffic: a taxi waiting for its fare, a bus letting civilians on, a delivery car waiting
// for its driver (identifiers of stops and persons are kept as stored).
void FillTaxi(EVehicleFunction& module) {
  if (auto* taxi = dynamic_cast<EVehicleFunctionTaxi*>(&module)) {
    taxi->mAwaitingFare = true;
    taxi->mStopId = 41;
    taxi->mLastStopId = 42;
    taxi->mFareId = 43;
  }
}
void FillBus(EVehicleFunction& module) {
  if (auto* bus = dynamic_cast<EVehicleFunctionBus*>(&module)) {
    bus->mSpare = true;
    bus->mCount = 5;
    bus->mState = 3;
    bus->mStopId = 51;
    bus->mLastStopId = 52;
    bus->mPersonId = 53;
  }
}
void FillDriverCar(EVehicleFunction& module) {
  if (auto* car = dynamic_cast<EVehicleFunctionDriverCar*>(&module)) {
    car->mState = 4;
    car->mStopId = 61;
    car->mLastStopId = 62;
    car->mDriverId = 63;
  }
}

// --- Crane ---
// A crane holding its boom raised, turned and extended with the hook down and a long load in its
// turn (no load: an identifier would name nothing in the sample scene and read back as none).
void FillCrane(EVehicleFunction& module) {
  if (auto* crane = dynamic_cast<EVehicleFunctionBKF*>(&module)) {
    crane->Pitch(-35.0f);
    crane->Yaw(42.5f);
    crane->mExtension = 120.0f;
    crane->mOffset[1].x = 180.0f;
    crane->mOffset[2].x = 60.0f;
    crane->mRope = -333.0f;
    crane->mSupportsOut = true;
    crane->mLoadRot = eng::EulerToMatrix({-45.0f, 0.0f, 0.0f});
    crane->mLoadOffset = {1.0f, 2.0f, -80.0f, 1.0f};
    crane->mStepBlocked = true;
    crane->mLoadTurnStarted = true;
    crane->mLoadTurn = 0.5f;
    crane->mLoadTargetRot = {0.0f, 0.0f, -0.70710678f, 0.70710678f};
  }
}
// --- Bridge layer and lighting vehicle ---
// A bridge layer half way through a bridge (its boat and segment references name nothing in the
// sample scene, so they read back as none; no sound or splash plays) and a lit floodlight.
void FillBridgeLayer(EVehicleFunction& module) {
  if (auto* blf = dynamic_cast<EVehicleFunctionBLF*>(&module)) {
    blf->mLaunchPoint = {100.0f, 200.0f, -19.5f, 1.0f};
    blf->mBoatWaterRot = eng::RotationZ(0.75f);
    blf->mRockPitch = 2.5f;
    blf->mRockRoll = -1.5f;
    blf->mRockPitchTarget = 6.0f;
    blf->mRockRollTarget = -7.0f;
    blf->mBridgeBuilt = true;
    blf->mBoatWaypoint1 = {100.0f, 300.0f, -19.5f, 1.0f};
    blf->mBoatWaypoint2 = {100.0f, 400.0f, -19.5f, 1.0f};
    blf->mPushPoint = {10.0f, 20.0f, 30.0f, 1.0f};
    blf->mSegmentOffset = {-40.0f, 5.0f, 0.0f, 1.0f};
    blf->mBridgeEnd = {100.0f, 0.0f, -19.5f, 1.0f};
    blf->mSegmentTarget = {100.0f, -200.0f, -19.5f, 1.0f};
    blf->mLaunchState = 3;
    blf->mRopeVisible = true;
    blf->mRopeLength = 123.0f;
    blf->mRopeTop = {1.0f, 2.0f, 300.0f, 1.0f};
    blf->mRopeBottom = {1.0f, 2.0f, 177.0f, 1.0f};
    blf->mRopeTargetLength = 200.0f;
    blf->mSegmentOnRope = true;
    blf->mFallTime = 0.25f;
    blf->mFallStartHeight = 240.0f;
  }
}
void FillFloodlight(EVehicleFunction& module) {
  if (auto* rw = dynamic_cast<EVehicleFunctionRW*>(&module)) rw->mLightOn = true;
}
// --- Decontamination, evacuation transport, hose-connector tanker ---
// A run half done (no sound: a stored handle would start a new one); the tanker's connector
// offsets without connector objects (identifiers of no object stay as stored). The transport's
// slots name units of the scene only, so a loose vehicle's record holds empty slots.
void FillDecontamination(EVehicleFunction& module) {
  if (auto* dekon = dynamic_cast<EVehicleFunctionDeKon*>(&module)) {
    dekon->mDeconTime = 4.5f;
    dekon->mDeconActive = true;
  }
}
void FillHoseTanker(EVehicleFunction& module) {
  if (auto* tanker = dynamic_cast<EVehicleFunctionGTF*>(&module)) {
    for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
      tanker->mConnectorPositions[i] = {10.0f * static_cast<float>(i), -5.0f, 30.0f, 1.0f};
      tanker->mConnectorRotations[i] = eng::RotationZ(0.25f * static_cast<float>(i));
    }
  }
}
// --- Boat transporter, low loader and wheel loader ---
// A carrier half way through unloading (its references name nothing in the sample scene) with a
// glide under way; a wheel loader's stored flag.
void FillCarrier(EVehicleFunction& module) {
  if (auto* carrier = dynamic_cast<EVehicleFunctionCarrier*>(&module)) {
    carrier->mLoaded = true;
    carrier->mLoadId = 41;
    carrier->mUnloadedId = 42;
    carrier->mModelId = 43;
    carrier->mState = EVehicleFunctionCarrier::kToPoint2;
    carrier->mTimer = 0.75f;
    carrier->mStageId = 44;
    carrier->mGlide.Init({100.0f, 200.0f, 10.0f}, eng::RotationZ(0.5f), 5.0f, 0.0f);
    carrier->mGlide.mStartPos = {1.0f, 2.0f, 3.0f, 1.0f};
    carrier->mGlide.mDistance = 222.5f;
    carrier->mGlide.mStartSpeed = 1.0f;
    carrier->mGlide.mDirection = {0.6f, 0.8f, 0.0f, 1.0f};
    carrier->mGlide.mArmed = false;
  }
}
void FillWheelLoader(EVehicleFunction& module) {
  if (auto* loader = dynamic_cast<EVehicleFunctionRL*>(&module)) loader->mStoredFlag = true;
}

}  // namespace

const std::vector<EVehicle::ModuleRecordSample>& EVehicle::GetModuleRecordSamples() {
  static const std::vector<ModuleRecordSample> samples = {
      {VT_NONE, "EVehicleFunction", nullptr},
      {VT_FMB, "EVehicleFunctionFMB", &FillFireBoat},
      {VT_LFKF, "EVehicleFunctionLFKF", nullptr},
      {VT_TLF, "EVehicleFunctionTLF", &FillCannon},
      {VT_FLB, "EVehicleFunctionFLB", &FillCannon},
      {VT_LPF, "EVehicleFunctionLPF", &FillCannon},
      {VT_WAW, "EVehicleFunctionWaW", &FillWaterCannon},
      // Turntable ladder.
      {VT_DLK, "EVehicleFunctionDLK", &FillTurntableLadder},
      // Helicopters.
      {VT_RHC, "EVehicleFunctionHeli", &FillHeli},
      {VT_BH, "EVehicleFunctionBH", &FillRopeHeli},
      {VT_SEKHC, "EVehicleFunctionSEKHC", &FillRopeHeli},
      {VT_LF, "EVehicleFunctionLF", &FillFireAircraft},
      {VT_SEKD, "EVehicleFunctionSEKD", &FillPoliceDrone},
      {VT_FWD, "EVehicleFunctionFWD", &FillFireDrone},
      // Civil traffic.
      {VT_TAXI, "EVehicleFunctionTaxi", &FillTaxi},
      {VT_BUS, "EVehicleFunctionBus", &FillBus},
      {VT_DRIVER_CAR, "EVehicleFunctionDriverCar", &FillDriverCar},
      // Crane.
      {VT_BKF, "EVehicleFunctionBKF", &FillCrane},
      // Bridge layer and lighting vehicle.
      {VT_BLF, "EVehicleFunctionBLF", &FillBridgeLayer},
      {VT_RW, "EVehicleFunctionRW", &FillFloodlight},
      // Decontamination, evacuation transport, hose-connector tanker.
      {VT_DEKON, "EVehicleFunctionDeKon", &FillDecontamination},
      {VT_TRANS_EVAC, "EVehicleFunctionTransEvac", nullptr},
      {VT_GTF, "EVehicleFunctionGTF", &FillHoseTanker},
      // Boat transporter, low loader and wheel loader.
      {VT_TFMB, "EVehicleFunctionTFMB", &FillCarrier},
      {VT_TRL, "EVehicleFunctionTRL", &FillCarrier},
      {VT_RL, "EVehicleFunctionRL", &FillWheelLoader},
      // Getaway car.
      {VT_GETAWAY_CAR, "EVehicleFunctionGetawayCar", &FillGetawayCar},
  };
  return samples;
}

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

bool EVehicle::WriteToStream(BLFile* file) {
  if (!EGenericObject::WriteToStream(file)) return false;
  bool ok = WriteStreamUInt32(file, RecordVersion::kVehicle) && PutVehicleF32(file, mEnergy) && PutVehicleF32(file, mMaxEnergy) &&
            PutVehicleByte(file, mWreck) && PutVehicleByte(file, mParking) && WriteStreamWString(file, mStandardPath) &&
            WriteStreamWString(file, mEscapePath);
  ok = ok && (mFunction == nullptr || mFunction->WriteToStream(file));
  ok = ok && WriteStreamWString(file, mEnclosedPerson) && PutVehicleF32(file, mShotResistance) &&
       PutVehicleF32(file, mSmokeLevelDuration) && WriteStreamInt32(file, mStartEntryPointId) && PutVehicleF32(file, mStartDelay) &&
       PutVehicleF32(file, mRedeployDelay) && PutVehicleByte(file, mNoAutoDeploy) && PutVehicleByte(file, mTransportWreck);
  return ok;
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

bool EVehicle::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Vehicle");
  // 1.
  if (!EGenericObject::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) return CutShort(mID);
  // A newer program's record may hold fields this one would misread.
  if (version > RecordVersion::kVehicle) {
    BLConsolePrintf("?Invalid vehicle version.");
    return false;
  }
  VehicleRecordIn in(file, version);
  // 2. Fields up to the path names.
  if (version < kVehicleWithoutOldString) (void)in.Narrow();
  if (version >= kWithState) {
    const float energy = in.F32();
    const float maxEnergy = in.F32();
    const bool wreck = in.Byte() != 0;
    if (version <= kLastDroppedWord) (void)in.U32();
    const bool parking = in.Byte() != 0;
    BLWString standardPath = in.Name();
    BLWString escapePath = in.Name();
    if (!in.Ok()) return CutShort(mID);
    mEnergy = energy;
    mMaxEnergy = maxEnergy;
    mWreck = wreck;
    // The lights follow the parking byte.
    mParking = false;
    SetLightsDisabled(parking);
    mStandardPath = std::move(standardPath);
    mEscapePath = std::move(escapePath);
  }
  // 3. The module of the prototype's type reads its own map data.
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  SetFunctionType(vehicle != nullptr ? vehicle->mTaskType : VT_NONE);
  if (mFunction != nullptr && !mFunction->ReadFromStream(file)) return CutShort(mID);
  // The rest.
  if (version >= kWithEnclosedPerson) mEnclosedPerson = in.Name();
  if (version >= kWithShotResistance) mShotResistance = in.F32();
  if (version >= kWithSmokeDuration) mSmokeLevelDuration = in.F32();
  if (version >= kWithDeployment) {
    mStartEntryPointId = in.I32();
    mStartDelay = in.F32();
    mRedeployDelay = in.F32();
    mNoAutoDeploy = in.Byte() != 0;
  }
  if (version >= kWithTransportWreck) mTransportWreck = in.Byte() != 0;
  if (!in.Ok()) return CutShort(mID);

  // 4.
  if (mEnclosedPerson.IsEmpty()) ClearFlag(OF_FLAG_0);
  // 5. Entering the scene sets the object up, which clears the "TransportWreck" flag: the flag
  // the map stored is kept.
  const bool transportWreck = mTransportWreck;
  if (!AddReadObject(*this, "Vehicle")) return false;
  mTransportWreck = transportWreck;
  // 6.
  EFireObject* fire = GetFireObject();
  if (InGame() && fire != nullptr && vehicle != nullptr) fire->SetMaterial(vehicle->mMaterial);
  // 7.
  if (mWreck && mPrototype != nullptr && mPrototype->mDirtSpot)
    AddBurnedGroundSpot(kBurnedGroundScale * GetRadius2D(), kMapWreckGroundSeconds);
  // 8.
  ApplyStoredSeatCapacities();
  // 9.
  RebuildTechniques();
  return true;
}

void EVehicle::ApplyStoredSeatCapacities() {
  const VehiclePrototype* vehicle = GetVehiclePrototype();
  if (vehicle == nullptr) return;
  const SceneGameSession& session = GetSceneGameSession();
  int32_t passengers = 0;
  int32_t transports = 0;
  if (InGame() && session.GetMission() != nullptr &&
      session.FindUnitSeats(vehicle->mName.ToNarrow(), passengers, transports)) {
    // Occupied seats stay occupied.
    SetPassengerCapacity(std::clamp(passengers, 0, kMaxStoredSeats), false);
    SetTransportCapacity(std::clamp(transports, 0, kMaxStoredSeats), false);
    return;
  }
  if (mPassengerCapacity == 0) SetPassengerCapacity(std::clamp(vehicle->mNumPassengers, 0, kMaxStoredSeats), false);
  if (mTransportCapacity == 0) SetTransportCapacity(std::clamp(vehicle->mNumTransports, 0, kMaxStoredSeats), false);
}
