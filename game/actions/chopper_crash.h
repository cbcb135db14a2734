// Two scripted endings of a flight or a drive. EActionChopperCrash lets a helicopter spiral down
// onto a crash point, turning and pitching more each tick, and explode within 25 units of the
// crash height. EActionStartFlightWithCar starts a getaway: a gangster seated as the first
// passenger turns the car into a getaway car that drives off along a map path, after the
// mission is told and a freeplay game announces the event.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/actions/action.h"

class Actor;
class EVehicle;

// What the getaway start asks of the freeplay controller: the event of a stored identifier, and
// the announcement of an event at a place. Until the controller installs its own, the default
// knows no event and announces nothing.
class GetawayFreeplay {
 public:
  virtual ~GetawayFreeplay() = default;
  // The identifier of the running event of that identifier, -1 when there is none; without a
  // controller the stored identifier is kept as it is.
  virtual int32_t FindEvent(int32_t eventId) { return eventId; }
  virtual void AnnounceEvent(int32_t eventId, const eng::Vec3& at, EGenericObject* car) {
    (void)eventId;
    (void)at;
    (void)car;
  }
  // The installed one (the default when null is installed).
  static GetawayFreeplay& Get();
  static void Install(GetawayFreeplay* freeplay);
};

class EActionChopperCrash : public EActionClass<EActionChopperCrash> {
 public:
  static constexpr const char* kClassName = "EActionChopperCrash";
  // Per tick: the spin and pitch added (degrees), the growth of the drop below and above 1.5.
  static constexpr int kSpinStep = 12;
  static constexpr float kPitchStep = 2.0f;
  static constexpr float kGrowthStart = 0.1f;
  static constexpr float kGrowthBend = 1.5f;
  static constexpr float kGrowthSlow = 0.05f;
  static constexpr float kGrowthFast = 0.15f;
  // The vehicle explodes once it is less than this above the crash point.
  static constexpr float kExplodeHeight = 25.0f;

  // The owner crashes onto the point at the speed; its spin starts at its yaw.
  bool Init(EGenericObject* owner, const eng::Vec3& crashPoint, float speed);
  bool Init(EGenericObject* owner, const eng::Vec4& crashPoint, float speed) {
    return Init(owner, eng::Vec3{crashPoint.x, crashPoint.y, crashPoint.z}, speed);
  }
  EActionResult Update() override;
  // After the base: crash point, rotation, slope, speed, spin, pitch, vehicle identifier (the
  // owner's). The growth is not stored: a loaded crash starts it at 0.1 again. The crash always
  // brings down its owner, the object whose list holds it: a stored vehicle identifier naming
  // another object is read past.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const eng::Vec3& GetCrashPoint() const { return mCrashPoint; }
  float GetSlope() const { return mSlope; }
  float GetSpin() const { return mSpin; }
  float GetPitch() const { return mPitch; }
  float GetGrowth() const { return mGrowth; }

 private:
  eng::Vec3 mCrashPoint{0.0f, 0.0f, 0.0f};
  eng::Mat3 mRotation;
  float mSlope = 0.0f;
  float mSpeed = 0.0f;
  float mSpin = 0.0f;
  float mPitch = 0.0f;
  float mGrowth = kGrowthStart;
};

class EActionStartFlightWithCar : public EActionClass<EActionStartFlightWithCar> {
 public:
  static constexpr const char* kClassName = "EActionStartFlightWithCar";
  // The getaway car's module type and the archive version that stores the event.
  static constexpr int32_t kGetawayCarType = 28;
  static constexpr int32_t kEventVersion = 279;

  // Stores the car's and the path's identifiers (-1 for none) and the event (-1 for none).
  bool Init(EGenericObject* owner, EGenericObject* car, Actor* path, int32_t eventId);
  // Slot 1 the car, slot 2 the path's identifier, slot 3 the event.
  bool InitWithArgs(EGenericObject* owner, const EActionInfo& args) override;
  // Finishes in its first tick; starts the getaway only for the car's first passenger with a
  // path.
  EActionResult Update() override;
  // Slot 1 the car, slot 2 the path, slot 3 the event (identifiers).
  EActionInfo& GetInfo(EActionInfo& out) override;
  // After the base: car, path, event (the event only from version 279 on).
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetCarId() const { return mCar; }
  int32_t GetPathId() const { return mPath; }
  int32_t GetEventId() const { return mEvent; }

 private:
  // The car becomes a getaway car and its module is told to escape.
  static void MakeGetawayCar(EVehicle& car);

  int32_t mCar = -1;
  int32_t mPath = -1;
  int32_t mEvent = -1;
};
