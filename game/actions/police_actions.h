// Police work and petty crime.
//
// EActionAskPerson: an officer questions a person nearby; the person turns to him and stands for
// 5 s while one of its answer texts goes to the officer's player's ticker; a gangster reacts
// through its role instead. EActionNegotiate: an officer talks to a person (3 s) or, through
// the megaphone, to a house or vehicle (5 s). EActionPickpocketing: a civilian runs after a
// victim, robs it, turns gangster and escapes along the nearest escape path. EActionFindGangster:
// the police search drone climbs to 400 above the ground, patrols at random, homes in on hidden
// gangsters and then shadows them.
//
// Every other object is held by identifier and looked up on each update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/vehicles/function_drones.h"

class EGenericObject;
class EPerson;

namespace police_work {

// Questioning: the person is asked from at most this far, and the officer talks for at most this
// many updates; the person stands this long.
inline constexpr float kAskReach = 50.0f;
inline constexpr int32_t kAskMaxUpdates = 50;
inline constexpr float kAskedWait = 5.0f;
// Negotiating: the reach to a person or vehicle, to an open house, and the talk's lengths.
inline constexpr float kNegotiateReach = 100.0f;
inline constexpr float kNegotiateHouseReach = 225.0f;
inline constexpr float kTalkSeconds = 3.0f;
inline constexpr float kMegaphoneSeconds = 5.0f;
// Pickpocketing: the thief's path speed, the approach to the victim (kind 25, 50, 200), the
// closing-in and theft distances, the victim's wait and the nearest path's starting bound.
inline constexpr float kThiefSpeed = 4.0f;
inline constexpr int32_t kThiefApproach = 25;
inline constexpr int32_t kThiefApproachNear = 50;
inline constexpr int32_t kThiefApproachFar = 200;
inline constexpr float kCloseInDistance = 200.0f;
inline constexpr float kTheftDistance = 80.0f;
inline constexpr float kVictimWait = 20.0f;
inline constexpr int32_t kArmedBehaviour = 1;    // "Attack Action Force"
inline constexpr int32_t kUnarmedBehaviour = 5;  // "Civil unarmed"
inline constexpr const char16_t* kWomanScream = u"mod:Audio/FX/voices/woman/0/flee01.wav";
inline constexpr const char16_t* kManScream = u"mod:Audio/FX/voices/man/0/flee01.wav";
inline constexpr const char* kNoEscapePath = "?Action Pickpocketing: No nearest path found.";
// The longest escape path prefix a record may carry (characters).
inline constexpr int32_t kMaxPathPrefix = 256;
// The search drone: height above the ground, climb per update, the slow start below 150, the
// shadowing and finding distances, the patrol legs and the waits.
inline constexpr float kDroneHeight = 400.0f;
inline constexpr float kClimbStep = 8.0f;
inline constexpr float kSlowClimbHeight = 150.0f;
inline constexpr float kShadowDistance = 200.0f;
inline constexpr float kFoundDistance = 100.0f;
inline constexpr float kShadowPitch = 30.0f;
inline constexpr float kPatrolMin = 300.0f;
inline constexpr float kPatrolSpread = 400.0f;
inline constexpr float kPatrolWait = 1.0f;
inline constexpr float kLostWait = 2.0f;

// Whether the person has answer texts: its message group (its own, or the scene's default one)
// has entries.
bool HasAnswers(const EPerson& person);

}  // namespace police_work

class EActionAskPerson : public EActionClass<EActionAskPerson> {
 public:
  static constexpr const char* kClassName = "EActionAskPerson";
  // False without a person.
  bool Init(EGenericObject* owner, EGenericObject* person);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // Slot 1 the person's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetPersonId() const { return mPersonId; }
  int32_t GetCounter() const { return mCounter; }

 private:
  int32_t mPersonId = -1;
  bool mFirstUpdate = true;
  int32_t mCounter = 0;
};

class EActionNegotiate : public EActionClass<EActionNegotiate> {
 public:
  static constexpr const char* kClassName = "EActionNegotiate";
  // False without a target.
  bool Init(EGenericObject* owner, EGenericObject* target);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // The officer stands idle again (the megaphone stays in the hand).
  void OnEnd(bool aborted) override;
  // Slot 1 the target's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetTimer() const { return mTimer; }

 private:
  int32_t mTargetId = -1;
  bool mFirstUpdate = true;
  float mTimer = 0.0f;
};

class EActionPickpocketing : public EActionClass<EActionPickpocketing> {
 public:
  static constexpr const char* kClassName = "EActionPickpocketing";
  enum State : int32_t { kStart = 0, kChasing = 1, kClose = 2, kDone = 5 };
  // False unless owner and victim are persons; clears the interruptible flag.
  bool Init(EGenericObject* owner, EGenericObject* victim, const char* pathPrefix, bool armed);
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t GetState() const { return mState; }
  int32_t GetVictimId() const { return mVictimId; }
  const BLWString& GetPathPrefix() const { return mPathPrefix; }
  bool IsArmed() const { return mArmed; }

 private:
  EActionResult Rob(EPerson& thief, EPerson& victim);
  int32_t mState = kStart;
  int32_t mVictimId = -1;
  eng::Vec4 mStartPosition{0.0f, 0.0f, 0.0f, 1.0f};
  BLWString mPathPrefix;
  bool mArmed = false;
};

// The police drone's module reads its phase (the state) and running time (the timer, seconds)
// to turn the thermal camera on once the drone hovers, and to rank the drones' cameras.
class EActionFindGangster : public EActionClass<EActionFindGangster>, public DroneActionProgress {
 public:
  static constexpr const char* kClassName = "EActionFindGangster";
  enum State : uint32_t {
    kTakeOff = 0,
    kLiftOff = 1,
    kClimb = 2,
    kHover = 3,
    kSearch = 4,
    kApproach = 5,
    kPatrol = 8,
    kFirstLeg = 9,
  };
  // The defaults: take-off, no target, nothing found.
  bool SetOwner(EGenericObject* owner) override;
  bool Init(EGenericObject* owner) { return SetOwner(owner); }
  // Never ends by itself.
  EActionResult Update() override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  uint32_t GetState() const { return mState; }
  int32_t GetTargetId() const { return mTargetId; }
  bool HasFound() const { return mFound; }
  int32_t GetDronePhase() const override { return static_cast<int32_t>(mState); }
  float GetDroneRunningTime() const override { return mTimer; }

 private:
  void Climb();
  void Search();
  void Approach();
  void Patrol();
  uint32_t mState = kTakeOff;
  int32_t mTargetId = -1;
  bool mFound = false;
  float mStartHeight = 0.0f;
  float mTimer = 0.0f;
};
