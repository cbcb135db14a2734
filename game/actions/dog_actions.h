// The rescue dog's actions. EActionCallDog: the handler whistles and calls a dog (a given one,
// or the nearest free one) back to him onto the leash. EActionGetDog: the handler takes his dog
// out of a vehicle through its special door. EActionDogDig: the dog digs in snow for a few
// seconds with a snow spray. EActionMoveWithDog: the handler turns to a point, places the dog at
// his side and walks there with it.
//
// Dogs and vehicles are held by identifier and looked up on every update; the snow spray is
// checked with the particle manager before each use.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"

class EGenericObject;
class EPerson;
class ParticleEffect;

namespace dog_actions {

inline constexpr const char16_t* kWhistleSample = u"mod:Audio/FX/misc/rescuedog_whistle.wav";
inline constexpr const char16_t* kDoorCloseSample = u"mod:Audio/FX/Vehicles/CarDoorClose.wav";
inline constexpr const char* kSnowEffect = "dogsnow01";
// The called dog runs to its handler by this approach kind and numbers.
inline constexpr int32_t kCallApproach = 25;
inline constexpr int32_t kCallRange = 0;
inline constexpr int32_t kCallDistance = 10;
inline constexpr int32_t kCallMaxDistance = 250;
// The vehicle's special door: its door action type and the seconds it takes to open and close.
inline constexpr int32_t kSpecialDoor = 3;
inline constexpr float kDoorOpenSeconds = 0.6f;
inline constexpr float kDoorCloseSeconds = 0.3f;
// The free place a dog leaving the vehicle gets.
inline constexpr float kLeaveSearchRadius = 100.0f;
inline constexpr float kLeaveClearance = 0.5f;
// The dog's place beside its handler, in the handler's frame.
inline constexpr eng::Vec3 kDogSide{0.0f, -35.0f, 0.0f};
// The handler follows once the dog stands this near its place.
inline constexpr float kDogPlaceReach = 10.0f;
// A target nearer than this (ground plane) is where the handler stands already.
inline constexpr float kMoveMinDistance = 0.01f;

// A rescue dog: a person that can bark.
bool IsDog(const EGenericObject& object);
// The nearest dog (3D) that is neither linked nor injured, other than the handler; null when
// there is none.
EPerson* NearestFreeDog(const EGenericObject& handler);
// The first transported rescue dog of the vehicle (that can bark; `squadOnly` asks for one of the
// squad role as well); null when there is none.
EPerson* TransportedDog(const EGenericObject& vehicle, bool squadOnly);
// The dog stands in a snow area: a virtual object around it with snow effects whose polygon
// holds its position.
bool InSnow(EGenericObject& dog);

}  // namespace dog_actions

class EActionCallDog : public EActionClass<EActionCallDog> {
 public:
  static constexpr const char* kClassName = "EActionCallDog";
  // False without a dog; the handler itself as the dog asks for the nearest free dog.
  bool Init(EGenericObject* owner, EGenericObject* dog);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // Slot 1 the dog's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetDogId() const { return mDogId; }
  bool IsWhistleDue() const { return mWhistle; }

 private:
  int32_t mDogId = 0;
  bool mWhistle = true;
};

class EActionGetDog : public EActionClass<EActionGetDog> {
 public:
  static constexpr const char* kClassName = "EActionGetDog";
  enum State : int32_t { kRefused = -1, kOpenDoor = 0, kOpening = 1, kDogOut = 2, kCloseDoor = 3, kClosing = 4 };
  // False without a vehicle.
  bool Init(EGenericObject* owner, EGenericObject* vehicle);
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override { return Init(owner, args.GetObject(1)); }
  EActionResult Update() override;
  // Slot 1 the vehicle's id.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetVehicleId() const { return mVehicleId; }
  int32_t GetState() const { return mState; }
  float GetTimer() const { return mTimer; }

 private:
  void TakeDogOut(EGenericObject& vehicle);
  int32_t mVehicleId = -1;
  float mTimer = 0.0f;
  int32_t mState = kOpenDoor;
  bool mFirstUpdate = true;
};

class EActionDogDig : public EActionClass<EActionDogDig> {
 public:
  static constexpr const char* kClassName = "EActionDogDig";
  EActionDogDig() = default;

  virtual bool Init(EGenericObject* owner, float seconds);
  EActionResult Update() override;
  void OnEnd(bool aborted) override;
  // Slot 1 the time left.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetTimeLeft() const { return mTime; }
  bool IsStarted() const { return mStarted; }
  // The snow spray while it is live (null otherwise).
  ParticleEffect* GetEffect() const { return mEffect.Get(); }

 private:
  float mTime = 0.0f;
  bool mStarted = false;  // not stored
  OwnedEffect mEffect{dog_actions::kSnowEffect};  // not stored
};

class EActionMoveWithDog : public EActionClass<EActionMoveWithDog> {
 public:
  static constexpr const char* kClassName = "EActionMoveWithDog";
  enum State : uint32_t { kPlaceDog = 0, kWaitForDog = 1 };
  bool Init(EGenericObject* owner, float x, float y, float z);
  EActionResult Update() override;
  // Slots 1 to 3 the target.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec3& GetTarget() const { return mTarget; }
  uint32_t GetState() const { return mState; }
  const eng::Vec4& GetDogPoint() const { return mDogPoint; }

 private:
  eng::Vec3 mTarget;
  uint32_t mState = kPlaceDog;
  eng::Vec4 mDogPoint{0.0f, 0.0f, 0.0f, 1.0f};
};
