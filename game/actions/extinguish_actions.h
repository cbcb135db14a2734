// The actions through which water reaches fire: a firefighter with an extinguisher or a hose, or
// a cannon vehicle, fights the fire of one target (EActionExtinguish); the same units and the
// turntable ladder cool a coolable object (EActionCool). Both only take heat away: each update in
// which water reaches a fire object adds -strength x tick length to it, and the fire object's own
// turn decides when it is out. The actions end when the target no longer burns, leaves the range
// or is gone.
//
// Targets and fire objects are held by identifier and looked up on every update; a loop sound is
// held by handle on this machine only (the record says whether one ran).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class Actor;
class EFireObject;
class EGenericObject;
class EPerson;
class EVehicle;
class EVehicleFunctionCannon;

namespace water_actions {

// The equipment bits of a firefighter's fire extinguisher and fire hose.
inline constexpr int32_t kExtinguisher = 1;
inline constexpr int32_t kHose = 256;
// The approach kind of fire fighting (the extinguish position of a fire object).
inline constexpr int kFireApproach = 28;
// The causes of water on an object's outside and Inhouse fire objects.
inline constexpr int kCauseOutside = 7;
inline constexpr int kCauseInside = 8;
// The cannon's aiming value after a release or a retarget.
inline constexpr float kStartAiming = 25.0f;

inline constexpr const char16_t* kExtinguisherStart = u"mod:Audio/FX/equipment/fireextinguisher01.wav";
inline constexpr const char16_t* kExtinguisherLoop = u"mod:Audio/FX/equipment/fireextinguisher02.wav";
inline constexpr const char16_t* kHoseLoop = u"mod:Audio/FX/misc/Hose01.wav";
inline constexpr const char16_t* kCannonLoop = u"mod:Audio/FX/vehicles/extinguish01.wav";
inline constexpr const char16_t* kCannonLoopTLF = u"mod:Audio/FX/vehicles/extinguish02.wav";
inline constexpr const char16_t* kCannonLoopLPF = u"mod:Audio/FX/vehicles/extinguish03.wav";

// Water (a negative heat per second) on a fire object: through its owner's ApplyHeat with cause 8
// (inside) or 7 (outside) when it belongs to an object, else straight into the fire object for
// one tick.
void ApplyWater(EFireObject& fire, float amount, bool inside);
// The loop of a cannon vehicle by its module type (8, 11, anything else).
const char16_t* CannonLoopOf(int32_t type);
// A looped sound at the point (0 without a sound system); a start sound followed by a loop.
int32_t StartLoop(const char16_t* sound, const eng::Vec3& at);
int32_t StartThenLoop(const char16_t* first, const char16_t* loop, const eng::Vec3& at);
// Stops the handle's sound (nothing for 0 or less) and clears the handle.
void StopLoop(int32_t& handle);
// The cannon module of a cannon vehicle (types 8, 10, 11), else null.
EVehicleFunctionCannon* CannonOf(EGenericObject* owner);
// Releases the cannon: not aimed, no target, aiming value 25.
void ReleaseCannon(EVehicleFunctionCannon& cannon);
// A fire object by identifier (-1 and unknown give none).
EFireObject* FindFire(int32_t id);
// The host of a multiplayer game counts one score of the kind for the owner's player.
void CountScore(const EGenericObject& owner, int kind);

}  // namespace water_actions

class EActionExtinguish : public EActionClass<EActionExtinguish> {
 public:
  static constexpr const char* kClassName = "EActionExtinguish";
  // Ranges of the extinguisher, the hose and any owner that is neither person nor cannon.
  static constexpr float kExtinguisherRange = 300.0f;
  static constexpr float kHoseRange = 750.0f;
  static constexpr float kOtherRange = 1500.0f;
  // The hose carrier nearer than this to the aim point walks back once.
  static constexpr float kBackOffDistance = 200.0f;
  static constexpr int kBackOffApproach = 33;

  EActionExtinguish() = default;
  ~EActionExtinguish() override;

  // False without a target.
  bool Init(EGenericObject* owner, EGenericObject* target, float strength);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the target id, slot 2 a pointer to the strength.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // Running (0), finished (1) or failed (2), choosing the fire object to fight.
  int FindFire();
  // The range of the owner's equipment or cannon.
  float GetRange() const;

  int32_t GetTargetId() const { return mTargetId; }
  float GetStrength() const { return mStrength; }
  bool IsSprayed() const { return mSprayed; }
  bool IsInside() const { return mInside; }
  bool IsBackedOff() const { return mBackedOff; }
  int32_t GetFireId() const { return mFireId; }
  int32_t GetSound() const { return mSound; }

 private:
  void Start(EPerson& person);
  int EndResult() const { return mSprayed ? 1 : 2; }
  // The person's part of an update: aiming the jet, the back-off, turning to the fire.
  void AimPerson(EPerson& person, EFireObject& fire, EGenericObject& target);

  int32_t mTargetId = -1;
  bool mSprayed = false;
  bool mInside = false;
  float mStrength = 0.0f;
  bool mStartDone = false;
  int32_t mFireId = -1;
  int32_t mSound = 0;
  bool mBackedOff = false;
};

class EActionCool : public EActionClass<EActionCool> {
 public:
  static constexpr const char* kClassName = "EActionCool";
  static constexpr float kExtinguisherRange = 300.0f;
  static constexpr float kHoseRange = 750.0f;
  static constexpr float kLadderAmount = -250.0f;

  EActionCool() = default;
  ~EActionCool() override;

  // False without a target or for a target without the Coolable flag.
  bool Init(EGenericObject* owner, EGenericObject* target);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Owner, slot 1 the target id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetSound() const { return mSound; }

 private:
  EActionResult UpdateVehicle(EVehicle& vehicle, EGenericObject& target);
  EActionResult UpdatePerson(EPerson& person, EGenericObject& target);

  int32_t mTargetId = -1;
  bool mStartDone = false;
  int32_t mSound = 0;
};
