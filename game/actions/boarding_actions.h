// Getting into and out of vehicles, and loading persons into them.
//
// EActionEnterCar: a person boards a vehicle and brings along the person it carries (a patient on
// the stretcher) and the person it leads. EActionLeaveCar: a person gets out, plainly or into a
// row formation. EActionCheckSeat: a person checks that it reached its seat. EActionPutInCar: a
// unit loads the person it carries or leads into a transport seat and stays outside.
// EActionPutFollowerInCar: a unit seats the civilians following it one by one until the vehicle
// is full. EActionPutInBase: what a unit carries or leads is delivered and leaves the map.
//
// The rules they share (door sounds, seats, "full", sending a vehicle home, the stretcher
// prototype) live in the namespace boarding. Every action holds the vehicle and persons by
// identifier and looks them up on each update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"

class Actor;
class BLArchive;
class EGenericObject;
class EPerson;
class EVehicle;

namespace boarding {

inline constexpr const char16_t* kHydraulicSound = u"mod:Audio/FX/vehicles/HydraulicCarClose.wav";
inline constexpr const char16_t* kDoorCloseSound = u"mod:Audio/FX/Vehicles/CarDoorClose.wav";
inline constexpr float kCloseSeconds = 0.3f;
// A person boards from at most this far (2D edge distance); a boat from within this share of its
// landing point's radius.
inline constexpr float kEnterReach = 150.0f;
inline constexpr float kBoatReachFactor = 1.2f;
// A unit loads others from at most this far.
inline constexpr int32_t kLoadReach = 100;
// Leaving: the free-position search radius, and the clearance (a paramedic team needs more).
inline constexpr float kLeaveSearchRadius = 150.0f;
inline constexpr float kLeaveClearance = 10.0f;
inline constexpr float kParamedicLeaveClearance = 30.0f;
// Followers are sought this far around the unit; between two the unit pauses this long.
inline constexpr float kFollowerMargin = 500.0f;
inline constexpr float kFollowerPause = 1.0f;
inline constexpr const char* kFollowerTag = "putFollowInCar";
inline constexpr float kCheckSeatReach = 50.0f;

// Vehicle types with rules of their own.
enum VehicleType : int32_t {
  kDeconType = 5,
  kBoatType = 12,
  kSwType = 14,
  kMtwType = 15,
  kStwType = 17,
  kItwType = 20,
  kHeliAmbulanceType = 22,
  kDogVehicleType = 23,
  kRtwType = 24,
  kRescueHeliType = 102,
  kGtwType = 300,
  kSekType = 302,
  kTransEvacType = 400,
  kFwdfType = 410,
};

bool IsAmbulanceType(int32_t type);
bool IsPoliceTransportType(int32_t type);
// The seconds the doors take to open for a person getting in (out).
float EnterDoorSeconds(int32_t type);
float LeaveDoorSeconds(int32_t type);
// The transported count is above 0 and at least the transport capacity.
bool IsFull(const EVehicle& vehicle);
EVehicle* FindVehicle(int32_t id);
// Neither freeplay nor a multiplayer session.
bool IsSinglePlayerCampaign();

// The prototype file a stretcher unit goes back to once its patient has left it: its own file
// name without the "injured" ending (and the "_" the carrying variant's name adds), or the name
// as it is without the ending. Empty when there is no name or the built name leaves its device.
BLWString RestoredStretcherName(const BLWString& fileName);
// Gives the unit the prototype RestoredStretcherName names; a refused name keeps its prototype.
void RestoreStretcherPrototype(EGenericObject& unit);

// The hydraulic sound as a type-20 or type-300 vehicle's doors start to open; the door-close sound
// for every other type.
void PlayOpeningSound(const EVehicle& vehicle);
void PlayClosingSound(const EVehicle& vehicle);
void LeaveOpenHouse(EGenericObject& person);
void Stop(EGenericObject& object);
// Off every player's selection.
void RemoveFromSelection(EGenericObject& object);
// The vehicle becomes selected when the unit was the only selected object.
void AddToSelectionHint(EGenericObject& vehicle, EGenericObject& unit);
// The unit info bar shows the object anew when it shows it.
void RefreshInfoBar(EGenericObject& object);
// The vehicle returns to base; then a paramedic owner gets its own prototype back (by the
// paramedic flag, or with `byAnimation` by the "paramedicget" animation) and idles.
void SendHome(EVehicle& vehicle, EGenericObject* owner, bool byAnimation);
void PlayIdle(EGenericObject& object);

// A place of the row formation of persons leaving together: the offset before scaling and the
// facing angle in degrees.
struct RowPlace {
  float x = 0.0f;
  float y = 0.0f;
  float facing = 0.0f;
};
RowPlace RowFormation(int32_t count, int32_t index);

// The fields the leaving and loading records begin with: the vehicle, the phase (an int32 in the
// leaving's record, a uint32 in the loading's), the phase's timer and the door type.
struct DoorRecord {
  int32_t target = -1;
  int32_t phase = 0;
  float timer = 0.0f;
  uint32_t door = 2;
};
void WriteDoorRecord(BLArchive& archive, const DoorRecord& record, bool signedPhase);
// False (the record unchanged) for a short record or a timer that is not finite.
bool ReadDoorRecord(BLArchive& archive, DoorRecord& record, bool signedPhase);

}  // namespace boarding

class EActionEnterCar : public EActionClass<EActionEnterCar> {
 public:
  static constexpr const char* kClassName = "EActionEnterCar";
  EActionEnterCar() { SetInterruptible(false); }
  // False for an owner that is not a person, or no vehicle.
  virtual bool Init(EGenericObject* owner, EGenericObject* vehicle);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Slot 1 the vehicle's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  uint32_t GetDoorType() const { return mDoorType; }
  bool IsWithoutDoor() const { return mNoDoor; }
  float GetTimer() const { return mTimer; }

 private:
  EActionResult Seat(EPerson& owner, EVehicle& vehicle);
  uint32_t ChooseDoor(EPerson& owner, EVehicle& vehicle) const;
  // The carried person and the companion in their seats; what the owner then does.
  bool SeatCarried(EPerson& owner, EVehicle& vehicle);
  void SendHomeAfterDelivery(EPerson& owner, EVehicle& vehicle, EPerson& carried);
  bool SeatCompanion(EPerson& owner, EVehicle& vehicle);
  void SeatOwner(EPerson& owner, EVehicle& vehicle, bool delivered);

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
  float mTimer = 0.0f;
  bool mFirstUpdate = true;
  bool mNoDoor = false;
  uint32_t mDoorType = 2;
};

class EActionLeaveCar : public EActionClass<EActionLeaveCar> {
 public:
  static constexpr const char* kClassName = "EActionLeaveCar";
  EActionLeaveCar() { SetInterruptible(false); }
  // False for an owner that is not a person, or no vehicle. A row count below 0 is a plain exit.
  virtual bool Init(EGenericObject* owner, EGenericObject* vehicle, int32_t rowCount, int32_t rowIndex);
  // The plain exit the queuing by class pushes.
  bool Init(EGenericObject* owner, EGenericObject* vehicle) { return Init(owner, vehicle, -1, -1); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Slot 1 the vehicle's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  // The row count and index are not part of the record: a loaded action exits plainly.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }
  uint32_t GetDoorType() const { return mDoorType; }
  int32_t GetRowCount() const { return mExitRowCount; }
  int32_t GetRowIndex() const { return mExitRowIndex; }

 private:
  bool WantsBackDoor(const EPerson& owner, const EVehicle& vehicle) const;
  EActionResult GetOut(EPerson& owner, EVehicle& vehicle);
  void Finish(EPerson& owner, EVehicle& vehicle);

  int32_t mTargetId = -1;
  int32_t mPhase = 0;
  float mTimer = 0.0f;
  uint32_t mDoorType = 2;
  int32_t mExitRowCount = -1;
  int32_t mExitRowIndex = -1;
};

class EActionCheckSeat : public EActionClass<EActionCheckSeat> {
 public:
  static constexpr const char* kClassName = "EActionCheckSeat";
  // False without a waiting point.
  bool Init(EGenericObject* owner, const Actor* waitingPoint);
  EActionResult Update() override;
  // Slot 1 the waiting point's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetTargetId() const { return mTargetId; }

 private:
  int32_t mTargetId = -1;
};

class EActionPutInCar : public EActionClass<EActionPutInCar> {
 public:
  static constexpr const char* kClassName = "EActionPutInCar";
  // False without a vehicle or for a target that is not one.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  uint32_t GetPhase() const { return mPhase; }
  uint32_t GetDoorType() const { return mDoorType; }

 private:
  void Transfer(EGenericObject& owner, EVehicle& vehicle);
  void SendHomeWhenDone(EGenericObject& owner, EVehicle& vehicle);

  int32_t mTargetId = -1;
  uint32_t mPhase = 1;
  float mTimer = 0.0f;
  uint32_t mDoorType = 2;
};

class EActionPutFollowerInCar : public EActionClass<EActionPutFollowerInCar> {
 public:
  static constexpr const char* kClassName = "EActionPutFollowerInCar";
  // False without a vehicle or for a target that is not one.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  uint32_t GetPhase() const { return mPhase; }
  int32_t GetFollowerId() const { return mFollower; }

 private:
  EPerson* FindSuitableFollower(EGenericObject& owner) const;

  int32_t mTargetId = -1;
  uint32_t mPhase = 1;
  float mTimer = 0.0f;
  uint32_t mDoorType = 2;
  int32_t mFollower = 0;  // actor id, 0 none
};

class EActionPutInBase : public EActionClass<EActionPutInBase> {
 public:
  static constexpr const char* kClassName = "EActionPutInBase";
  // Only a person may deliver.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    (void)args;
    return SetOwner(owner);
  }
  EActionResult Update() override;
};
