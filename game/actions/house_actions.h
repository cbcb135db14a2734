// Persons going into and out of enterable houses, and getting them out of houses and away.
//
// EActionEnterHouse: a person opens the entrance door and walks through it into the house (or
// steps in from a turntable ladder's basket). EActionLeaveHouse: the same way out.
// EActionUpdateEnteredHouse: queued by both, it moves the person (and whom it leads or carries,
// and the object it holds) into the house it now stands in, or out of every house.
// EActionLeaveHouseByJumppad: a civilian leaves through the entrance and jumps onto the inflated
// jump pad set up for the house. EActionEvacuate: a vehicle's evacuation order sends the able
// civilians inside out to random points beyond the entrance. EActionEvacuatePerson: the rescue
// helicopter winches a person up into its transport seat. EActionSendPeople: a unit sends the
// civilians behind it away to a point marked by a flag.
//
// Every action holds houses, persons and vehicles by identifier and looks them up on each
// update. The hints of a locked door and a burning house are given at most once in ten seconds
// of application time each, by a clock tests may replace.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class EGenericObject;
class EOpenHouse;

namespace eng {
class Clock;
}

namespace house_actions {

inline constexpr float kEnterReach = 50.0f;
inline constexpr float kLeaveReach = 100.0f;
// The person is expected within this of the point EActionUpdateEnteredHouse was given.
inline constexpr float kUpdateReach = 60.0f;
// An arrival that finds no free place in front of or behind the door gives up after this many
// ticks (5 seconds at the default tick rate) rather than asking again for ever.
inline constexpr int32_t kArrivalRetries = 100;
inline constexpr float kHintInterval = 10.0f;
inline constexpr const char* kDoorClosedText = "ALLM_DOOR_CLOSED";
inline constexpr const char16_t* kDoorClosedVoice = u"mod:Audio/FX/Voices/Hints/ALLM_DOOR_CLOSED.wav";
inline constexpr const char* kBurningText = "HINT_OPENHOUSE_NOGO";
inline constexpr const char16_t* kBurningVoice = u"mod:Audio/FX/Voices/Hints/HINT_OPENHOUSE_NOGO.wav";
inline constexpr const char16_t* kEvacuateVoice = u"lang:Audio/FX/Voices/evacuate.wav";
inline constexpr const char16_t* kWinchSound = u"mod:Audio/FX/Vehicles/winch01.wav";
inline constexpr const char16_t* kStarterFlag = u"mod:Prototypes/Objects/Equipment/starterflag.zqp";
inline constexpr uint32_t kFireAxe = 512;
inline constexpr int32_t kHostageBehaviour = 2;
inline constexpr int32_t kRescueHeliType = 102;
// The mission in whose campaign run a plain house may be evacuated too.
inline constexpr const char* kPlainHouseMission = "MISSION02";

// The application clock the hint throttles read (null: the system clock).
void SetHintClock(const eng::Clock* clock);
// Forgets when the hints were last given.
void ResetHints();
// An object of the enterable-house kind (the scene's class of it, or a stand-in of that kind).
bool IsOpenHouse(const EGenericObject* object);
// The enterable house of that identifier, or null.
EOpenHouse* FindHouse(int32_t id);

}  // namespace house_actions

// The door phase, the walk through the door and the arrival that entering and leaving share.
class EActionHouseWalk : public EAction {
 public:
  EActionHouseWalk() { SetInterruptible(false); }
  // Unless the action ended normally and a path step follows, the owner's physics mode goes off
  // and a person idles.
  void OnEnd(bool aborted) override;
  EGenericObject* GetRouteHouse() const override;
  // Slot 1 the house's id.
  EActionInfo& GetInfo(EActionInfo& out) override;

  int32_t GetHouseId() const { return mHouseId; }
  bool IsDoorOpening() const { return mDoorOpening; }
  bool IsWalking() const { return mWalking; }
  bool IsFirstUpdate() const { return mFirstUpdate; }
  const eng::Vec4& GetTarget() const { return mTarget; }
  int32_t GetArrivalTries() const { return mArrivalTries; }

 protected:
  bool Start(EGenericObject* owner, EGenericObject* house);
  // True once the door is open and its animations (and the person's) are done.
  bool DoorDone(EGenericObject& owner, EOpenHouse& house);
  // One step towards mTarget; true once standing on it (within `reach` in x and y; 0: exactly).
  bool WalkStep(EGenericObject& owner, float reach);
  // The arrival has failed again: AR_FAILED once the retries run out, the line logged once.
  EActionResult RetryArrival(const char* line);

  int32_t mHouseId = -1;
  bool mDoorOpening = false;
  bool mFirstUpdate = false;
  bool mWalking = false;
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  // Not stored: the ticks the arrival found no place.
  int32_t mArrivalTries = 0;
};

class EActionEnterHouse : public EActionHouseWalk {
 public:
  static constexpr const char* kClassName = "EActionEnterHouse";
  const char* GetName() const override { return kClassName; }
  uint8_t GetTypeId() const override;
  static uint8_t StaticTypeId();
  // False unless the owner is a person and the house an enterable house.
  bool Init(EGenericObject* owner, EGenericObject* house);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override;
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

 private:
  EActionResult FromBasket(EGenericObject& owner, EOpenHouse& house);
  bool Refused(EGenericObject& owner, EOpenHouse& house);
  EActionResult Arrive(EGenericObject& owner, EOpenHouse& house);
};

class EActionLeaveHouse : public EActionHouseWalk {
 public:
  static constexpr const char* kClassName = "EActionLeaveHouse";
  const char* GetName() const override { return kClassName; }
  uint8_t GetTypeId() const override;
  static uint8_t StaticTypeId();
  bool Init(EGenericObject* owner, EGenericObject* house);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override;
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool IsExitOnly() const { return mExitOnly; }

 private:
  EActionResult Arrive(EGenericObject& owner, EOpenHouse& house);
  bool mExitOnly = false;
};

class EActionUpdateEnteredHouse : public EActionClass<EActionUpdateEnteredHouse> {
 public:
  static constexpr const char* kClassName = "EActionUpdateEnteredHouse";
  EActionUpdateEnteredHouse() { SetInterruptible(false); }
  // False unless the owner is a person; a null house means outside.
  bool Init(EGenericObject* owner, const eng::Vec4& position, EGenericObject* house);
  EActionResult Update() override;
  // Slot 1 the house's id, slots 2 and 3 x and y of the position.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetHouseId() const { return mHouseId; }
  const eng::Vec4& GetPosition() const { return mPosition; }

 private:
  int32_t mHouseId = 0;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
};

class EActionLeaveHouseByJumppad : public EActionClass<EActionLeaveHouseByJumppad> {
 public:
  static constexpr const char* kClassName = "EActionLeaveHouseByJumppad";
  // False unless the owner is a person that can jump, the house enterable and a jump pad given.
  virtual bool Init(EGenericObject* owner, EGenericObject* house, EGenericObject* jumppad);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // A healthy civilian that is neither linked nor carried.
  static bool CanJump(const EGenericObject& person);
  uint32_t GetState() const { return mState; }
  int32_t GetHouseId() const { return mHouseId; }
  int32_t GetJumppadId() const { return mJumppadId; }

 private:
  void ReleasePad() const;
  uint32_t mState = 0;
  int32_t mHouseId = -1;
  int32_t mJumppadId = -1;
};

class EActionEvacuate : public EActionClass<EActionEvacuate> {
 public:
  static constexpr const char* kClassName = "EActionEvacuate";
  // A null house succeeds with none; otherwise the owner must be a vehicle and the house
  // enterable (or, in the campaign's mission "MISSION02", a plain house).
  bool Init(EGenericObject* owner, EGenericObject* house);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetHouseId() const { return mHouseId; }

 private:
  int32_t mHouseId = -1;
};

class EActionEvacuatePerson : public EActionClass<EActionEvacuatePerson> {
 public:
  static constexpr const char* kClassName = "EActionEvacuatePerson";
  static constexpr int32_t kSoundVersion = 274;
  ~EActionEvacuatePerson() override;
  bool Init(EGenericObject* owner, EGenericObject* person);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // From state 2 on the helicopter answers orders again.
  void OnEnd(bool aborted) override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetPersonId() const { return mPersonId; }
  int32_t GetState() const { return mState; }
  float GetTimer() const { return mTimer; }
  int32_t GetWinchSound() const { return mWinchSound; }

 private:
  void StartWinchSound(const eng::Vec3& at);
  void StopWinchSound();
  int32_t mPersonId = -1;
  int32_t mState = 0;
  float mTimer = 0.0f;
  int32_t mSecondPersonId = 0;
  int32_t mWinchSound = 0;
};

class EActionSendPeople : public EActionClass<EActionSendPeople> {
 public:
  static constexpr const char* kClassName = "EActionSendPeople";
  static constexpr float kHoldSeconds = 2.0f;
  static constexpr float kFlagSeconds = 5.0f;
  static constexpr float kBehindAngle = 100.0f;
  virtual bool Init(EGenericObject* owner, float radius, const eng::Vec4& position);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Slot 1 the radius.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  const eng::Vec4& GetPosition() const { return mPosition; }
  float GetRadius() const { return mRadius; }
  float GetTimer() const { return mTimer; }

 private:
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mRadius = 0.0f;
  float mTimer = 0.0f;
};
