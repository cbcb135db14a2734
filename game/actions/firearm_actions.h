// Firearms: a person shooting with its gun, rifle or machine gun, and the scripted rocket launch.
//
// EActionShoot keeps shooting at one target at the weapon's interval while the target stays
// valid, in range and in the line of fire: each bullet is traced through the world, injures or
// damages what it hits, shows the muzzle flash, blood or impact, plays the shot, startles the
// persons nearby and asks the running mission whether the shooting goes on. Squad units out of
// range walk closer and shoot again; a sharp shooter fires one aimed shot and then finishes.
//
// EActionShootRocket arms a launcher, fires after a delay, sends the rocket and its companions
// along a path and shows the impact objects once the rocket's box meets the target's.
//
// Targets, rockets and paths are held by identifier and looked up on each update; the particle
// effects belong to the action and are released with it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class BLArchive;
class EGenericObject;
class EPerson;
class ParticleEffect;
namespace eng {
class Entity;
}

namespace firearms {

// The weapon by the shooter's equipment bit.
inline constexpr uint32_t kGun = 64;
inline constexpr uint32_t kRifle = 128;
inline constexpr uint32_t kMachineGun = 1048576;

// A gangster's ranges are kept in steps of this many units; its rifle's push is capped.
inline constexpr float kGangsterRangeStep = 50.0f;
inline constexpr float kMaxGangsterForce = 10000.0f;
inline constexpr float kForcePerPower = 10.0f;
// A squad shooter out of range stops this much short of its range, but never nearer than the
// minimum; the approach point kind of the path search.
inline constexpr float kApproachMargin = 200.0f;
inline constexpr float kApproachMinimum = 50.0f;
inline constexpr uint32_t kApproachKind = 24;
// A squad shooter's bullet passes a colleague this near (edge distance) or one that is hurt.
inline constexpr float kColleagueReach = 150.0f;
// Persons this near the shooter's box are startled by the shot.
inline constexpr float kStartleReach = 400.0f;
inline constexpr float kStartleScale = 100.0f;
// Stimulus kinds handed to what a shot reaches.
inline constexpr int kShotStimulus = 2;
inline constexpr int kStartleStimulus = 9;
// Rifle hits do this many times the power; a sharp shooter's hit on a vehicle does a fixed damage.
inline constexpr float kRifleDamageFactor = 4.0f;
inline constexpr float kSharpShooterVehicleDamage = 2000.0f;
// The cheat's push on a sharp shooter's victim, along the shooter's facing.
inline constexpr float kCheatPush = 3000.0f;
// An animal of this behaviour is hurt, not killed, by a sharp shooter.
inline constexpr int32_t kAttackingAnimal = 12;
// A civil vehicle counts as destroyed when a shot takes it to this share of its energy or below.
inline constexpr float kCivilDestroyedShare = 0.1f;
// The upgrade level from which a gun or machine gun shoots without spread.
inline constexpr int32_t kSteadyUpgradeLevel = 2;
// Muzzles: the gun's over the right hand, the rifle's and the machine gun's in the shooter's frame.
inline constexpr float kGunMuzzleRaise = 2.0f;
inline constexpr eng::Vec3 kRifleMuzzle{38.0f, -10.0f, 16.0f};
inline constexpr eng::Vec3 kMachineGunMuzzle{250.0f, 0.0f, 125.0f};
// The trace accuracy the target gets while a bullet is traced (its own shape, not a box).
inline constexpr int kTargetTraceAccuracy = 2;
// Vehicle types a shot never aims at (the fire plane), and the helicopters a shot ignores in the air.
inline constexpr int kFirePlaneType = 9;
// The longest id list a rocket record may carry.
inline constexpr uint32_t kMaxRocketIds = 4096;

// Effects, in the order of the record's slots.
inline constexpr const char* kGunFlash = "muzzleflash01";
inline constexpr const char* kRifleFlash = "muzzleflash02";
inline constexpr const char* kBloodSplash = "bloodsplash01";
inline constexpr const char* kBulletImpact = "bulletimpact01";
inline constexpr const char* kMachineGunImpact = "bulletimpact02";
inline constexpr const char16_t* kGunSound = u"mod:Audio/FX/equipment/Shot01.wav";
inline constexpr const char16_t* kRifleSound = u"mod:Audio/FX/equipment/Shot02.wav";
inline constexpr const char16_t* kRocketSound = u"mod:Audio/FX/misc/rocketlauncher.wav";

// One hit of a bullet's trace: the game object hit (null for world geometry of no object), the
// point, its distance from the start and the hit type (1 world geometry of no object, 2 an
// object).
struct BulletHit {
  EGenericObject* object = nullptr;
  eng::Vec3 point;
  float distance = 0.0f;
  int hitType = 0;
};
inline constexpr int kHitWorld = 1;
inline constexpr int kHitObject = 2;

// The physics world's part of a bullet's trace, which the application installs (the engine's
// all-hits ray test): every hit on the line nearest first, leaving out the bodies of `ignore`,
// with the engine entity of the body (null for world geometry of no object), the point, the
// distance from the start and the hit type (1 world geometry of no object).
struct WorldHit {
  const eng::Entity* entity = nullptr;
  eng::Vec3 point;
  float distance = 0.0f;
  int hitType = 0;
};
using WorldTrace = void (*)(const eng::Vec3& start, const eng::Vec3& end, const eng::Entity* ignore,
                            std::vector<WorldHit>& hits);
// Null: bullets meet only the objects' boxes.
void SetWorldTrace(WorldTrace trace);
// A squad unit's shot hurt a civilian or colleague in a single-player game: the freeplay
// controller's penalty, which it installs (null: none).
using HarmPenalty = void (*)();
void SetHarmPenalty(HarmPenalty penalty);
HarmPenalty GetHarmPenalty();

// Every hit of the line from start to end, nearest first: the physics world's hits (SetWorldTrace) and the world boxes of the shown game objects that are traced (trace accuracy
// above 0), leaving out `ignore`. Each object is listed once, at its nearest hit. `hits` is
// replaced; the number of hits.
size_t TraceBulletAll(const eng::Vec3& start, const eng::Vec3& end, const EGenericObject* ignore,
                      std::vector<BulletHit>& hits);

// Where the segment enters the box (0 when it starts inside) as a share of its length; false
// when it misses.
bool SegmentEntersBox(const eng::Vec3& start, const eng::Vec3& end, const eng::Vec3& boxMin, const eng::Vec3& boxMax,
                      float& share);

// Whether a shot of that damage takes a civil vehicle from above a tenth of its maximum energy to
// a tenth or below.
bool DestroysCivilVehicle(const EGenericObject& object, float damage);

// Makes the shooting's effect of the template `name` when the slot has none, places it,
// restarts it and lets peers show it (the slot's record reads back into its own fixed name).
void PlayShotEffect(OwnedEffect& slot, const char* name, const eng::Vec3& position, const eng::Mat3& rotation);

}  // namespace firearms

class EActionShoot : public EActionClass<EActionShoot> {
 public:
  static constexpr const char* kClassName = "EActionShoot";
  // The defaults of the console variables; the blood and impact effects are made and stopped.
  EActionShoot();
  ~EActionShoot() override;
  EActionShoot(const EActionShoot&) = delete;
  EActionShoot& operator=(const EActionShoot&) = delete;
  // False without a target or when the owner is not a person. A gangster takes its weapon
  // values from its role; a power above 0 replaces the damage of a hit.
  bool Init(EGenericObject* owner, EGenericObject* target, int32_t power);
  // Slot 1 the target; slot 2 the power (-1 keeps the weapon's own).
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override {
    return Init(owner, args.GetObject(1), args.IsEmpty(2) ? -1 : args.GetInt(2));
  }
  EActionResult Update() override;
  // Slot 1 the target; slots 2 to 4 point at the range, the power and the force (float), which
  // the mission's start hook may change.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  float GetTimer() const { return mTimer; }
  bool IsFirstUpdate() const { return mFirstUpdate; }
  const eng::Vec3& GetShotStart() const { return mShotStart; }
  const eng::Vec3& GetShotEnd() const { return mShotEnd; }
  float GetSpread() const { return mSpread; }
  float GetRange() const { return mRange; }
  float GetPower() const { return mPower; }
  float GetForce() const { return mForce; }
  float GetShotInterval() const { return mShotInterval; }
  bool IsFinishing() const { return mFinishing; }
  bool IsSameHouse() const { return mSameHouse; }
  float GetApproachRange() const { return mApproachRange; }
  // The effects of the four slots (null while absent): muzzle flash, blood, impact, second impact.
  ParticleEffect* GetEffect(int slot) const;

 private:
  // Ends the shooting at a target that is down: the shooter's rest pose; true while the shot
  // animation still plays.
  bool RestPose(EPerson& shooter);
  // Turns the shooter to face the target.
  static void TurnTo(EPerson& shooter, const EGenericObject& target);
  // Whether anything stands between the shooter and the target.
  static bool IsLineOfFireBlocked(const EPerson& shooter, const EGenericObject& target);
  // The bullet's trace from start to end with the target traced by its own shape: the first hit
  // the bullet does not pass (its object, possibly null, and point) and the trace's first record
  // (hit type 0 when there is none); false when the bullet hits nothing.
  bool TraceBullet(EPerson& shooter, EGenericObject& target, const eng::Vec3& start, const eng::Vec3& end,
                   firearms::BulletHit& hit, firearms::BulletHit& first);
  // Startles the persons near the shooter, but not the shooter and the object hit.
  static void Startle(EPerson& shooter, const EGenericObject* hit);
  // Queues the squad shooter's walk closer and a new shot; every shooter idles. AR_FINISHED.
  EActionResult Approach(EPerson& shooter, EGenericObject& target, float stopDistance);
  // The civil-vehicle score for a squad shooter on a hosted game.
  static void ScoreCivilVehicle(const EPerson& shooter, const EGenericObject& object, float damage);
  // A spread shot: the end point from the shooter's upgrade level and the spread.
  void AimWithSpread(const EPerson& shooter, const eng::Vec3& start, const eng::Vec3& end);
  // The squad colleague's approach rule of the gun and the machine gun.
  void ShortenApproach(const EPerson& shooter, const EGenericObject& victim, const EGenericObject& target);
  EActionResult GunStep(EPerson& shooter, EGenericObject& target);
  EActionResult RifleStep(EPerson& shooter, EGenericObject& target);
  EActionResult MachineGunStep(EPerson& shooter, EGenericObject& target);
  // The interval rule: true when a shot is due now.
  bool ShotDue();

  int32_t mTargetId = -1;
  float mTimer = 0.0f;
  bool mFirstUpdate = true;
  eng::Vec3 mShotStart{0.0f, 0.0f, 0.0f};
  eng::Vec3 mShotEnd{0.0f, 0.0f, 0.0f};
  float mSpread = 9.0f;
  float mRange = 750.0f;
  float mPower = 200.0f;
  float mForce = 2000.0f;
  float mShotInterval = 1.0f;
  bool mFinishing = false;
  bool mSameHouse = false;
  float mApproachRange = 750.0f;
  OwnedEffect mMuzzleFlash{firearms::kGunFlash};
  OwnedEffect mBloodSplash{firearms::kBloodSplash};
  OwnedEffect mImpact{firearms::kBulletImpact};
  OwnedEffect mSecondImpact{firearms::kMachineGunImpact};
};

class EActionShootRocket : public EActionClass<EActionShootRocket> {
 public:
  static constexpr const char* kClassName = "EActionShootRocket";
  // What the mission hands over, in this order.
  struct Setup {
    std::vector<int32_t> flightObjectIds;
    std::vector<int32_t> launchObjectIds;
    int32_t rocketId = -1;
    int32_t targetId = -1;
    int32_t launcherId = -1;
    std::vector<int32_t> impactObjectIds;
    int32_t pathId = -1;
  };
  // Arming on the first update, firing `delay` seconds later.
  bool Init(EGenericObject* owner, float delay, const Setup& setup);
  EActionResult Update() override;
  // The id lists are written through the running mission's vector writer, read back in its layout
  // and are in the record only while a mission runs; a list longer than 4096 ids, or than the
  // file's bytes left hold, fails the read.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The mission forces the impact at once.
  void SetImpactNow(bool on) { mImpactNow = on; }
  bool IsImpactNow() const { return mImpactNow; }
  float GetDelay() const { return mDelay; }
  bool IsArming() const { return mArming; }
  float GetTimer() const { return mTimer; }
  int32_t GetPhase() const { return mPhase; }
  int32_t GetRocketId() const { return mRocketId; }
  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetLauncherId() const { return mLauncherId; }
  int32_t GetPathId() const { return mPathId; }
  const std::vector<int32_t>& GetFlightObjectIds() const { return mFlightObjectIds; }
  const std::vector<int32_t>& GetLaunchObjectIds() const { return mLaunchObjectIds; }
  const std::vector<int32_t>& GetImpactObjectIds() const { return mImpactObjectIds; }

 private:
  void Fire();
  void Impact();

  float mDelay = 0.0f;
  bool mArming = true;
  std::vector<int32_t> mFlightObjectIds;
  std::vector<int32_t> mLaunchObjectIds;
  int32_t mRocketId = -1;
  int32_t mTargetId = -1;
  int32_t mLauncherId = -1;
  std::vector<int32_t> mImpactObjectIds;
  int32_t mPathId = -1;
  float mTimer = 0.0f;
  int32_t mPhase = 0;
  bool mImpactNow = false;
};
