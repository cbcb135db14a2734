// Bringing units out of a carrier and onto the map, and the diver's dive.
//
// EActionUnloadPerson: a carrier sets its carried person down (a diver on land at once, a
// rescuer with "putinjuredup", a stretcher team with "paramedicput"). EActionUnloadTransEvac: the
// evacuation transport (vehicle type 400) places most of its cargo at once in the map's
// "area_*" zones and lets the last three units out of its special door. EActionEmptyBoat: a boat
// at a landing stage lets its passengers, their carried persons and its rescue dogs ashore.
// EActionDive: a diver goes down in a diving zone, stays under for a while and surfaces,
// marking a sunken object with a buoy or bringing up a hidden person.
//
// Every action holds the persons, the door object and the buoy by identifier and looks them up
// on use; the splash effect is this machine's only and is checked for liveness before use.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class Actor;
class EGenericObject;
class EPerson;
class EVehicle;
class ParticleEffect;
class VirtualObject;
namespace eng {
class Clock;
}

namespace unloading {

// A diver lays the person this far ahead of itself.
inline constexpr float kDiverDropAhead = 50.0f;
// Free-position searches of the carriers: radius and clearance.
inline constexpr float kDropSearchRadius = 100.0f;
inline constexpr float kDropClearance = 30.0f;
// The refusal test of a rescuer's drop: placement flags and margin.
inline constexpr int32_t kDropTestFlags = 0x10000;
inline constexpr float kDropTestMargin = 10.0f;

// The evacuation transport's unloading areas (virtual objects named so).
inline constexpr int kAreaCount = 8;
enum Area : int {
  kAreaVehicleAmb = 0,
  kAreaVehiclePol,
  kAreaVehicleTec,
  kAreaVehicleFir,
  kAreaPersonAmb,
  kAreaPersonPol,
  kAreaPersonTec,
  kAreaPersonFir,
  kNoArea = -1,
};
extern const char* const kAreaNames[kAreaCount];
// The area of a vehicle type: types 20 to 24 stand in the ambulance area when placed at once
// (`placedAtOnce`) and drive to the technical area when they leave through the door.
int VehicleArea(int32_t vehicleType, bool placedAtOnce);
// The area of a person of the squad role by its department (1 fire, 2 police, 3 rescue, 4
// technical relief); none for other persons.
int PersonArea(const EPerson& person);

// The boat's landing place: the waiting point moved against its direction by this share of its
// radius.
inline constexpr float kLandingShare = 0.8f;
inline constexpr float kLandingSearchRadius = 200.0f;
inline constexpr float kLandingClearance = 0.5f;
// The offsets beside a passenger of the person it carries (a kid is carried higher).
inline constexpr float kCarriedOffset = 58.0f;
inline constexpr float kKidOffsetX = 43.0f;
inline constexpr float kKidOffsetZ = 35.0f;
// The landing-stage hint plays at most once in this many seconds for all boats.
inline constexpr double kLandingHintInterval = 10.0;
inline constexpr const char* kNoLandingPlace = "NO_FREE_POSITION_AT_LANDINGSTAGE";
// Persons a boat's pick-up makes as stand-ins carry this name and never go ashore.
inline constexpr const char* kPickUpDummyName = "fmb_dummy";

// The dive.
inline constexpr const char* kSplashEffect = "watersplashes01";
inline constexpr const char16_t* kDiveSound = u"mod:Audio/FX/misc/godown01.wav";
inline constexpr const char16_t* kBuoyPrototype = u"mod:Prototypes/Objects/Misc/buoy01.zqp";
inline constexpr const char* kBuoyName = "fgrr_signal";
// The diving zone around a diver is sought in a square of this half size.
inline constexpr float kZoneSearchHalfSize = 100.0f;
// A diver surfaces at a free place within these radii, tried in turn.
inline constexpr float kSurfaceRadii[3] = {200.0f, 400.0f, 800.0f};
// A buoy in collision rises in these steps.
inline constexpr float kBuoyRise = 5.0f;

// The ground height below the point (sought from 100 above it).
float GroundBelow(const eng::Vec3& point);
// The diving zone around the position: the first virtual object near it whose terrain class has
// a "diver" value above 0; null for none.
VirtualObject* FindDivingZoneAt(const eng::Vec3& position);

}  // namespace unloading

class EActionUnloadPerson : public EActionClass<EActionUnloadPerson> {
 public:
  static constexpr const char* kClassName = "EActionUnloadPerson";
  EActionUnloadPerson() { SetInterruptible(false); }

  // False when the owner carries no person; takes the carried person.
  bool SetOwner(EGenericObject* owner) override;
  // The push operation's start: SetOwner.
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // Slot 1 the carried person's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a state beyond 2.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPersonId() const { return mPersonId; }
  uint32_t GetState() const { return mState; }

 private:
  EActionResult UpdateDiver(EGenericObject& owner, EPerson& person);
  EActionResult UpdateRescuer(EGenericObject& owner, EPerson& person);
  EActionResult UpdateParamedic(EGenericObject& owner, EPerson& person);

  int32_t mPersonId = -1;
  uint32_t mState = 0;
};

class EActionUnloadTransEvac : public EActionClass<EActionUnloadTransEvac> {
 public:
  static constexpr const char* kClassName = "EActionUnloadTransEvac";
  // The special door opens and closes at these speeds; one unit leaves every kUnitSeconds.
  static constexpr int32_t kSpecialDoor = 3;
  static constexpr float kDoorOpenSeconds = 2.5f;
  static constexpr float kDoorCloseSeconds = 1.8f;
  static constexpr float kUnitSeconds = 2.0f;
  // Units placed at once until this many remain (helicopters are always placed).
  static constexpr int kUnitsThroughDoor = 3;
  static constexpr uint32_t kLastState = 5;
  // The approach point in front of the special door.
  static constexpr int kDoorApproach = 5;

  // False unless the owner is a vehicle.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // The door object leaves the scene.
  void OnEnd(bool aborted) override;
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a state beyond 5 or a timer that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  uint32_t GetState() const { return mState; }
  float GetTimer() const { return mTimer; }
  int32_t GetDoorObjectId() const { return mDoorObjectId; }

 private:
  // The points of the areas; a missing area takes `fallback` and is logged once.
  void CollectAreas(const eng::Vec4& fallback);
  bool AreaPoint(int area, eng::Vec4& point) const;
  // Places units in their areas until three remain and no helicopter is left; a unit without an
  // area stands where the last one did, the first at `door`.
  void PlaceAtOnce(EVehicle& owner, const eng::Mat3& rotation, const eng::Vec4& door);
  void MakeDoorObject(EVehicle& owner);
  EGenericObject* GetDoorObject() const;

  uint32_t mState = 0;
  float mTimer = 0.0f;
  int32_t mDoorObjectId = -1;
  std::array<eng::Vec4, unloading::kAreaCount> mAreaPoints{};
  std::array<bool, unloading::kAreaCount> mAreaFound{};
  bool mMissingLogged = false;  // not stored
};

class EActionEmptyBoat : public EActionClass<EActionEmptyBoat> {
 public:
  static constexpr const char* kClassName = "EActionEmptyBoat";

  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { (void)args; return Init(owner); }
  EActionResult Update() override;

  // Puts the person on a free place at the landing stage; false without a landing point or
  // person, or when no place is free (the landing-stage hint then plays at most every 10 s).
  static bool PlaceAtLandingStage(Actor* landingPoint, EVehicle& boat, EPerson* person);
  // The landing place of the waiting point, on the ground.
  static eng::Vec3 LandingPlace(const Actor& landingPoint);
  // The clock the hint interval is measured on (null: the application's steady clock); resets
  // the interval.
  static void SetHintClock(const eng::Clock* clock);
};

class EActionDive : public EActionClass<EActionDive> {
 public:
  static constexpr const char* kClassName = "EActionDive";
  static constexpr int32_t kLastState = 3;
  EActionDive() { SetInterruptible(false); }
  ~EActionDive() override;

  // False unless the owner is a person.
  bool Init(EGenericObject* owner, float diveTime);
  // Slot 1 the dive time (a float).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  // The splash goes; the diver is the player's again.
  void OnEnd(bool aborted) override;
  // Slots 1 to 3: the found id, the buoy id and the diving zone's id (-1 none).
  EActionInfo& GetInfo(EActionInfo& out) override;
  // The dive time is written twice (the second read wins).
  bool SerializeTo(BLArchive& archive) override;
  // Fails on a state outside 0..3 or a time that is no number.
  bool SerializeFrom(BLArchive& archive) override;

  VirtualObject* FindDivingZone() const;
  // The sunken object or hidden person of the zone; none when a buoy already marks the zone.
  EGenericObject* FindSunkenObject(VirtualObject& zone) const;

  float GetDiveTime() const { return mDiveTime; }
  int32_t GetState() const { return mState; }
  int32_t GetFoundId() const { return mFoundId; }
  int32_t GetBuoyId() const { return mBuoyId; }
  float GetTimer() const { return mTimer; }
  bool HasEffect() const { return mEffect.Get() != nullptr; }

 private:
  void StartSplash();
  void ReleaseEffect();
  void Surface(EGenericObject& diver);
  void PlaceBuoy(EGenericObject& found);

  float mDiveTime = 0.0f;
  int32_t mState = 0;
  int32_t mFoundId = -1;
  int32_t mBuoyId = -1;
  float mTimer = 0.0f;
  OwnedEffect mEffect{unloading::kSplashEffect};  // not stored
  bool mRestoreControl = true;
};
