// Throwing: a flash grenade (EActionThrow), a burning bottle (EActionThrowMolotov) and a stone
// (EActionThrowStone). Each plays the two-part throwing animation, makes the thrown object from
// its prototype in the thrower's right hand and launches it as a physics body on a ballistic arc
// towards the point. The grenade then carries its fuse (EActionFlashExplosion: smoke trail, then
// the flash that stuns the persons around it), the bottle its burst (EActionCheckMolotov: flames
// and heat for the fire objects in reach once it hits something or lies still), the stone a wait
// and its removal.
//
// Thrown objects outlive the throw and are held by identifier; particle effects are owned by the
// action that made them and stored in its record; sounds are fire-and-forget.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class EGenericObject;
class EObject;
class EPerson;

namespace throwing {

// What is thrown: prototype, object name, farthest throw.
enum class Thrown { kGrenade, kMolotov, kStone };
struct ThrownKind {
  const char16_t* prototype;
  const char16_t* name;  // freeplay events find thrown objects by these names
  const char* label;     // in the console line of a missing physics body
  float farthest;
};
const ThrownKind& KindOf(Thrown thrown);

inline constexpr const char* kThrowFirst = "throwgrenade01";
inline constexpr const char* kThrowSecond = "throwgrenade02";
inline constexpr float kGrenadeFuse = 4.0f;
inline constexpr float kMolotovHeat = 4000.0f;
inline constexpr float kMolotovRadius = 250.0f;
inline constexpr float kFlashRadius = 300.0f;
inline constexpr float kFlashAfterglow = 10.0f;  // the flash effect runs this long after the fuse
inline constexpr int kScreenFlashMilliseconds = 1000;
inline constexpr float kVehicleFlashDamage = 100000.0f;
// The launch puts the object this far from the hand towards the target.
inline constexpr float kHandClearance = 5.0f;
// A target closer to the hand than this gives no direction: the object is dropped there.
inline constexpr float kLeastThrowDistance = 1.0f;
// A bottle bursts only once it was seen moving, or this long after the launch at the latest (a
// bottle still marked resting from the switch to physics, or touching the thrower, would otherwise
// burst in the hand); contacts before that do not count.
inline constexpr float kMolotovArmSeconds = 2.0f;
// Moving this far from where the bottle was first seen counts as moving.
inline constexpr float kMolotovMovedDistance = 1.0f;

inline constexpr const char* kExplosionEffect = "explosioncar01";
inline constexpr const char* kFlashEffect = "flashgrenade01";
inline constexpr const char* kMolotovMaterial = "Molotov";
inline constexpr const char16_t* kMolotovSound = u"mod:Audio/FX/destruction/molotov01.wav";
inline constexpr const char16_t* kFlashSound = u"mod:Audio/FX/equipment/Stungrenade01.wav";
inline constexpr const char16_t* kDemonstratorName = u"person_demonstrant";
// The freeplay mark of a riot mob's members.
inline constexpr int32_t kRiotMobMark = 12;

// The throw's offset from the hand to the target, shortened to `farthest` in the same
// direction when it is longer.
eng::Vec3 ClampThrow(const eng::Vec3& offset, float farthest);

// Makes the thrown object in the thrower's hand and launches it towards the target: the object is
// named, put 5 units from the hand towards the target, switched to physics with contact reports
// and given the impulse of a 45° throw (a flat throw with `indoor`). A target within 1 unit of the
// hand is no direction: the object is put at the hand and falls without impulse. Null when the
// prototype or the scene is missing; an object whose physics does not run lies where it was put
// (a "?... has no/wrong physics object" line).
EObject* Launch(EPerson& thrower, Thrown thrown, const eng::Vec3& target, bool indoor);
// The object's bodies simulate (its launch took).
bool PhysicsRuns(const EGenericObject& object);

}  // namespace throwing

class EActionThrow : public EActionClass<EActionThrow> {
 public:
  static constexpr const char* kClassName = "EActionThrow";
  bool Init(EGenericObject* owner, float x, float y, float z);
  EActionResult Update() override;
  // The thrower goes back to standing.
  void OnEnd(bool aborted) override;
  // Slots 1 to 3 the target point, slot 4 the grenade's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec3& GetTargetPoint() const { return mTargetPoint; }
  int32_t GetPhase() const { return mPhase; }
  float GetTimer() const { return mTimer; }
  int32_t GetGrenadeId() const { return mGrenadeId; }

 private:
  eng::Vec3 mTargetPoint{0.0f, 0.0f, 0.0f};
  int32_t mPhase = 0;
  float mTimer = 0.0f;
  int32_t mGrenadeId = -1;
};

class EActionThrowMolotov : public EActionClass<EActionThrowMolotov> {
 public:
  static constexpr const char* kClassName = "EActionThrowMolotov";
  bool Init(EGenericObject* owner, const eng::Vec3& point, float heat, float radius, int32_t causerId);
  EActionResult Update() override;
  // A thrower still holding the bottle puts it away.
  void OnEnd(bool aborted) override;
  // Slots 1 to 3 the target point.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec3& GetTargetPoint() const { return mTargetPoint; }
  int32_t GetPhase() const { return mPhase; }
  float GetHeat() const { return mHeat; }
  float GetRadius() const { return mRadius; }
  int32_t GetCauserId() const { return mCauserId; }

 private:
  eng::Vec3 mTargetPoint{0.0f, 0.0f, 0.0f};
  int32_t mPhase = 0;
  float mHeat = throwing::kMolotovHeat;
  float mRadius = throwing::kMolotovRadius;
  int32_t mCauserId = -1;
};

class EActionThrowStone : public EActionClass<EActionThrowStone> {
 public:
  static constexpr const char* kClassName = "EActionThrowStone";
  bool Init(EGenericObject* owner, const eng::Vec3& point, float lifetime);
  EActionResult Update() override;
  // Slots 1 to 3 the target point, slot 4 the stone's identifier, slot 5 the keep-physics byte.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec3& GetTargetPoint() const { return mTargetPoint; }
  int32_t GetPhase() const { return mPhase; }
  float GetLifetime() const { return mLifetime; }
  int32_t GetStoneId() const { return mStoneId; }

 private:
  eng::Vec3 mTargetPoint{0.0f, 0.0f, 0.0f};
  int32_t mPhase = 0;
  float mLifetime = 0.0f;
  int32_t mStoneId = -1;
  int8_t mKeepPhysics = 0;  // stored for the record's layout; always 0 here
};

class EActionCheckMolotov : public EActionClass<EActionCheckMolotov> {
 public:
  static constexpr const char* kClassName = "EActionCheckMolotov";
  bool Init(EGenericObject* owner, float heat, float radius, int32_t causerId);
  EActionResult Update() override;
  // Slot 1 the heat, slot 2 the radius.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetHeat() const { return mHeat; }
  float GetRadius() const { return mRadius; }
  int32_t GetPhase() const { return mPhase; }
  int32_t GetCauserId() const { return mCauserId; }
  ParticleEffect* GetEffect() const { return mEffect.Get(); }
  // The fire objects the burst heated (0 before it).
  int GetHeatedCount() const { return mHeated; }

 private:
  // Whether the bottle may burst now: it was seen moving, or the arming time is over.
  bool IsArmed(const EGenericObject& bottle);
  void Burst(EGenericObject& bottle);

  float mHeat = throwing::kMolotovHeat;
  float mRadius = throwing::kMolotovRadius;
  OwnedEffect mEffect{throwing::kExplosionEffect};
  int32_t mPhase = 0;
  int32_t mCauserId = -1;
  // Not stored: a loaded bottle arms itself again.
  float mFlightTime = 0.0f;
  bool mSeenMoving = false;
  bool mStartKnown = false;
  eng::Vec3 mStart{0.0f, 0.0f, 0.0f};
  int mHeated = 0;
};

class EActionFlashExplosion : public EActionClass<EActionFlashExplosion> {
 public:
  static constexpr const char* kClassName = "EActionFlashExplosion";
  ~EActionFlashExplosion() override;
  // Starts the grenade's smoke trail.
  bool Init(EGenericObject* owner, float fuse);
  EActionResult Update() override;
  // Slot 1 the fuse, slot 2 the timer.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetFuse() const { return mFuse; }
  float GetTimer() const { return mTimer; }
  ParticleEffect* GetEffect() const { return mEffect.Get(); }

 private:
  void Flash(EGenericObject& grenade);

  float mFuse = throwing::kGrenadeFuse;
  float mTimer = 0.0f;
  OwnedEffect mEffect{throwing::kFlashEffect};
};
