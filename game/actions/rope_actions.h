// Helicopters rescuing and delivering persons with ropes.
//
// EActionLiftWithRope: a rescue or ambulance helicopter (102, 22) takes a person onto its
// stretcher rope and into a transport seat; the rescue helicopter moves its winch and lift arm
// beside the rope, the ambulance helicopter has the rope alone. EActionLetDownOnRope: a rescue or
// ambulance helicopter sets the person on its rope down at a ground point, or winches its one
// transported person down. EActionUnfastenPerson: the landed rescue or ambulance helicopter
// releases the person on its rope. EActionLetDownEngineer:
// the rescue helicopter lowers its engineer (the first passenger offering "Repair") on the winch.
// EActionLetDownPolice: the police rope helicopter (301) lets its passengers rappel down one after
// another.
//
// The helicopter's ropes are the modules' (EVehicleFunctionHeli, EVehicleFunctionBH,
// EVehicleFunctionSEKHC): the rope of the stretcher is the first rope, the winch and the
// rappelling rope are the second. Persons are held by identifier and looked up on each update. The winch loop is a local sound: its
// handle is stored in the record, and a record with one starts the loop again where it is read.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EGenericObject;
class EPerson;
class EVehicle;
class EVehicleFunctionRopeHeli;

namespace rope_rescue {

inline constexpr int32_t kRescueHeliType = 102;
inline constexpr int32_t kAmbulanceHeliType = 22;
inline constexpr int32_t kPoliceRopeHeliType = 301;
// The door the ropes are worked from, and its speed.
inline constexpr int32_t kRopeDoorType = 3;
inline constexpr float kRopeDoorSpeed = 2.0f;
// Seconds the door stands open before (and after) the rope moves.
inline constexpr float kDoorSeconds = 2.0f;
// Lifting reaches a person this far (2D edge distance); letting down keeps within this of its point.
inline constexpr float kLiftReach = 30.0f;
inline constexpr float kLetDownDrift = 100.0f;
// A person on the winch is set down only this close to the helicopter.
inline constexpr float kWinchReach = 250.0f;
// Where a person taken from a seat sits in the door, the winch's drop point and the hook below it,
// and where a released person stands: offsets in the helicopter's frame.
inline constexpr eng::Vec3 kDoorSeat{10.0f, 45.0f, 0.0f};
inline constexpr eng::Vec3 kDropPoint{-10.0f, 80.0f, 35.0f};
inline constexpr eng::Vec3 kHookOffset{-15.0f, -10.0f, 0.0f};
inline constexpr eng::Vec3 kUnfastenPoint{33.0f, -55.0f, 35.0f};
// The winch and the rappelling rope stop this far above the ground.
inline constexpr float kRopeAboveGround = 40.0f;
// The door turn of a person on the winch and on the rappelling rope (yaw, degrees).
inline constexpr float kWinchYaw = 90.0f;
inline constexpr float kRappelYaw = 270.0f;
// Where a rappelling officer's rope goes, in its own frame, and how far it walks off (world -x)
// when more officers follow.
inline constexpr eng::Vec3 kRappelOffset{-20.0f, -20.0f, 0.0f};
inline constexpr float kRappelWalkOff = 40.0f;
inline constexpr float kFreeClearance = 0.5f;
inline constexpr float kFreeRadius = 100.0f;
inline constexpr const char16_t* kWinchSound = u"mod:Audio/FX/Vehicles/winch01.wav";

// The looping winch sound of one action: local to this machine, restarted after loading.
class WinchLoop {
 public:
  ~WinchLoop() { Stop(); }
  void Start(const eng::Vec3& at);
  void Stop();
  bool IsPlaying() const { return mHandle != 0; }
  int32_t GetHandle() const { return mHandle; }
  // After reading a record: a stored handle that is not 0 starts the loop again at the point.
  void Restore(int32_t storedHandle, const EGenericObject* at);

 private:
  int32_t mHandle = 0;
};

// The person set in the helicopter's door, taken out of a seat: placed beside the door, turned by
// the yaw, playing the animation from 0.9 of its length.
void SetInDoor(const EVehicle& heli, EPerson& person, float yaw, const char* animation);
// The winch's drop point and the place of the person on its hook.
eng::Vec3 DropPoint(const EVehicle& heli);
eng::Vec3 HookPlace(const EVehicle& heli);
// The ground height below the point (the point's own height without a scene).
float GroundBelow(const eng::Vec3& point);
// The point moved to a free position around it (radius, clearance 0.5, flags 0); unchanged when
// there is none. True when one was found.
bool MoveToFreePosition(const EGenericObject& object, eng::Vec3& point, float radius, float clearance = kFreeClearance);
// The winch arm's animation ("out", "in"), and whether it has ended (true without an arm).
void PlayWinchPart(EVehicleFunctionRopeHeli& module, const char* name);
bool WinchPartDone(const EVehicleFunctionRopeHeli& module);

}  // namespace rope_rescue

class EActionLiftWithRope : public EActionClass<EActionLiftWithRope> {
 public:
  static constexpr const char* kClassName = "EActionLiftWithRope";
  // The record's last field (the second person's copy) is read from this archive version on.
  static constexpr int32_t kCopyVersion = 274;
  // False for a null person.
  bool Init(EGenericObject* owner, EGenericObject* person);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // From state 2 on the helicopter answers orders again.
  void OnEnd(bool aborted) override;
  // Slot 1 the person's id, slot 2 a pointer to the int32 allow-from-house flag (a mission hook
  // that receives the info record may set it).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetPersonId() const { return mPersonId; }
  int32_t GetState() const { return mState; }
  int32_t GetAllowFromHouse() const { return mAllowFromHouse; }
  int32_t GetWinchSound() const { return mWinchSound.GetHandle(); }

 private:
  int32_t mPersonId = -1;
  int32_t mState = 0;
  float mTimer = 0.0f;
  int32_t mAllowFromHouse = 0;
  rope_rescue::WinchLoop mWinchSound;
  // Nothing takes a second person along: kept as read.
  int32_t mSecondPersonId = -1;
};

class EActionLetDownOnRope : public EActionClass<EActionLetDownOnRope> {
 public:
  static constexpr const char* kClassName = "EActionLetDownOnRope";
  // Stores the ground point; checks nothing else.
  bool Init(EGenericObject* owner, float x, float y, float z);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetState() const { return mState; }
  bool IsFromRope() const { return mFromRope; }
  int32_t GetPersonId() const { return mPersonId; }
  const eng::Vec4& GetPosition() const { return mPosition; }
  int32_t GetWinchSound() const { return mWinchSound.GetHandle(); }

 private:
  EActionResult RopeStep(EVehicle& heli);
  EActionResult WinchStep(EVehicle& heli);
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mState = 0;
  float mTimer = 0.0f;
  rope_rescue::WinchLoop mWinchSound;
  bool mFromRope = true;
  int32_t mPersonId = -1;
};

class EActionUnfastenPerson : public EActionClass<EActionUnfastenPerson> {
 public:
  static constexpr const char* kClassName = "EActionUnfastenPerson";
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
};

class EActionLetDownEngineer : public EActionClass<EActionLetDownEngineer> {
 public:
  static constexpr const char* kClassName = "EActionLetDownEngineer";
  // Setting the owner starts the sequence (state 1, timer 0).
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetState() const { return mState; }
  int32_t GetEngineerId() const { return mEngineerId; }
  int32_t GetWinchSound() const { return mWinchSound.GetHandle(); }

 private:
  int32_t mState = 1;
  float mTimer = 0.0f;
  int32_t mEngineerId = -1;
  rope_rescue::WinchLoop mWinchSound;
};

class EActionLetDownPolice : public EActionClass<EActionLetDownPolice> {
 public:
  static constexpr const char* kClassName = "EActionLetDownPolice";
  // Setting the owner clears state, timer and sound.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetState() const { return mState; }
  int32_t GetOfficerId() const { return mOfficerId; }
  int32_t GetRopeSound() const { return mRopeSound.GetHandle(); }

 private:
  EActionResult LandOfficer(EVehicle& heli);
  int32_t mState = 0;
  float mTimer = 0.0f;
  int32_t mOfficerId = -1;
  rope_rescue::WinchLoop mRopeSound;
};
