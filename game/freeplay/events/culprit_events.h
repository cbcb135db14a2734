// The freeplay kinds of one culprit the police must stop: EFPAmokDrive puts a new driver into a
// parked civil car named "amok" and sends it circling a closed "amokdrivepath" (announced at
// once); EFPSaboteur lets a passer-by wreck the player's vehicles under observer 22; EFPSniper
// sends a civilian with a gangster model to a "sniper" spot, where he turns shooting gangster
// under observer 24. The saboteur and the sniper start hidden: their observers announce them.
// Each kind follows its culprit by identifier. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class EPath;
class EPerson;
class EVehicle;

namespace fpevents {
// The maker of the group: the kind of one of the three type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeCulpritKind(const char* typeName);
}  // namespace fpevents

namespace fpculprit {
inline constexpr int32_t kSaboteurObserverType = 22;
inline constexpr int32_t kSniperObserverType = 24;
// The amok driver's prototype.
inline constexpr const char16_t* kAmokDriverPrototype = u"mod:Prototypes/Persons/Civil/streetracer03.zqp";

// Enters the load creators of the two observers; repeatable.
void RegisterCulpritObservers();
}  // namespace fpculprit

// A new driver races a parked "amok" car round the nearest closed "amokdrivepath".
class EFPAmokDrive final : public EFreeplayEvent {
 public:
  EFPAmokDrive();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  // Solved once driver and car are gone with the driver caught alive and nobody of the event
  // injured; lost for a driver gone uncaught or a dead driver left lying.
  void Update() override;

  // The civil "amok" car that may race: on no path, not a taxi, bus, driver car or getaway car,
  // in the placement area.
  bool IsAmokCar(const EVehicle& car) const;
  // The nearest "amokdrivepath" nearer than "MaxPathDistance" to the position; null when none.
  EPath* FindAmokRoute(const eng::Vec3& position) const;

  int32_t GetVehicleId() const { return mVehicleId; }
  int32_t GetDriverId() const { return mDriverId; }
  float GetMaxPathDistance() const { return mMaxPathDistance; }
  bool IsDriverCaught() const { return mDriverCaught; }

 private:
  int32_t mVehicleId = -1;
  int32_t mDriverId = -1;
  float mMaxPathDistance = 1000.0f;
  bool mDriverCaught = false;
};

// A passer-by wrecks the player's vehicles; more than two wrecks and he flees.
class EFPSaboteur final : public EFreeplayEvent {
 public:
  EFPSaboteur();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  // Observer 22 goes; the saboteur flees along the nearest "escapepath"; the event is lost.
  void Flee();
  void FinishAndRelease(bool success);
  // The time until the first explosion: 0.75 up to (not including) 1.25 × "AverageTimeTillExplode".
  float DrawExplosionTime() const;

  int32_t GetSaboteurId() const { return mSaboteurId; }
  float GetSaboteurTime() const { return mSaboteurTime; }
  float GetWaitTime() const { return mWaitTime; }
  float GetAverageTimeTillExplode() const { return mAverageTimeTillExplode; }

 private:
  int32_t mSaboteurId = -1;
  float mSaboteurTime = 15.0f;
  float mWaitTime = 20.0f;
  float mAverageTimeTillExplode = 60.0f;
};

// A civilian with a gangster model walks to the nearest "sniper" spot and shoots from there.
class EFPSniper final : public EFreeplayEvent {
 public:
  EFPSniper();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  // Also collects the map's virtual objects named "sniper…".
  void Init() override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  int32_t GetSniperId() const { return mSniperId; }
  const std::vector<int32_t>& GetSniperSpots() const { return mSniperSpots; }
  float GetActionRange() const { return mActionRange; }
  float GetShootRange() const { return mShootRange; }
  float GetCivilsFleeRange() const { return mCivilsFleeRange; }

 private:
  std::vector<int32_t> mSniperSpots;
  int32_t mSniperId = -1;
  float mActionRange = 30.0f;
  float mShootRange = 35.0f;
  float mCivilsFleeRange = 12.0f;
};
