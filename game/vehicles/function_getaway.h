// EVehicleFunctionGetawayCar: the module of vehicle type 28, the car in which gangsters flee. It
// adds a rifle that a gangster holds out of the car to shoot at a vehicle the car runs into, a
// tyre burst after which the car swerves, slows down and stops, and the gangsters' leaving the
// stopped car. The movement action reports the car's collisions here (OnCollision).
//
// The rifle is owned by the module and drawn with the car (attached-object list); the shot
// target is held by identifier and looked up when the shot lands.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/vehicles/vehicle_function.h"

class EObject;
class EPerson;
class Prototype;
class ParticleEffect;

class EVehicleFunctionGetawayCar : public EVehicleFunction {
 public:
  static constexpr const char* kRifleChild = "rifle";
  static constexpr const char* kMuzzleFlash = "muzzleflash02";
  static constexpr const char* kWheelBurst = "wheelburst01";
  static constexpr const char16_t* kShotSound = u"mod:Audio/FX/equipment/Shot02.wav";
  static constexpr const char16_t* kTyreSound = u"mod:/Audio/FX/destruction/tiredamage01.wav";
  static constexpr const char16_t* kSquealSound = u"mod:/Audio/FX/vehicles/tyresqueal02.wav";
  // The multiplayer event that attaches the rifle on the clients.
  static constexpr int32_t kAddRifleEvent = 49;
  // Per update after the swerve the reported speed drops by this.
  static constexpr float kSkidDeceleration = 0.03f;
  static constexpr float kSwerveDelay = 0.5f;
  enum RifleState : int32_t { kRifleIdle = 0, kRifleTakingOut = 1, kRifleShot = 2, kRifleTakingIn = 3 };

  EVehicleFunctionGetawayCar(EVehicle* owner, int32_t type);
  // The rifle leaves the scene grid and is deleted; the three effects are released.
  ~EVehicleFunctionGetawayCar() override;

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool Update() override;
  bool UpdateOnClient() override;
  // The rifle part object (vehicle_function.h).
  void RebindPrototypes(PrototypeLookup& lookup) override;
  float GetSpeed() const override;

  // The rifle from the prototype child "rifle"; false when the prototype has none.
  bool AttachRifle();
  // The rifle comes out and shoots at the target (not without a rifle, while it is out, or in a
  // multiplayer game).
  void StartShooting(EGenericObject* target, float damage);
  void BurstTyres();
  void LetGangstersLeave();
  // What the movement action does when the car runs into `other`.
  void OnCollision(EGenericObject* other);
  // The freeplay hook: a police helicopter caught the car.
  void OnCaughtByHelicopter(EVehicle* helicopter);

  // The plain objects whose prototype file name holds this burst the tyres of a car running over
  // them (the tyre-burst mark).
  static constexpr const char* kTyreBurstName = "tyreburst";
  static bool IsTyreBurstObject(const EGenericObject& object);
  // Event 49 from the host: the getaway car of that identifier attaches its rifle; false, with
  // nothing done, for an identifier of any other vehicle.
  static bool ExecutePeerRifleEvent(int32_t carId);
  // How event 49 reaches the peers (the network layer installs it; null sends nothing).
  using RifleEventSender = void (*)(int32_t carId);
  static void SetRifleEventSender(RifleEventSender sender);

  EObject* GetRifle() const { return mRifle.get(); }
  EGenericObject* GetShotTarget() const;

  // ---- fields, in order ----
  bool mStopped = false;
  float mShotDamage = 0.0f;
  int32_t mShotTargetId = -1;
  int32_t mRifleState = kRifleIdle;
  std::unique_ptr<EObject> mRifle;
  eng::Vec4 mRifleOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mRifleRotation;
  mutable float mSpeed = 0.0f;
  float mSkidTimer = 0.0f;
  ParticleEffect* mRearBurstEffect = nullptr;
  ParticleEffect* mFrontBurstEffect = nullptr;
  ParticleEffect* mMuzzleFlash = nullptr;
  bool mTyresBurst = false;
  bool mHostile = true;
  bool mLeaveWhenStopped = false;

 private:
  void RifleStep();
  void SkidStep();
  void ReleaseRifle();
  bool MakeRifle(Prototype* prototype, const eng::Vec4& offset, const eng::Mat3& rotation);
  void PlaceRifle();
  void Swerve();
  void BecomeGangsterAgain(EPerson& person);
};
