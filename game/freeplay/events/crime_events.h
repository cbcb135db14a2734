// The street-crime kinds of freeplay: a passer-by turns offender and flees while the police must
// stop him. EFPRunningAmok arms a civilian who runs off along an escape path (announced at once);
// EFPBecomingMurderer sends a civilian to shoot another and flee, EFPPickpocketing lets one rob
// another, EFPBomber lets one plant a bomb the map hid in advance (these three start hidden and
// their observers announce them); EFPEventShopLifting turns a customer of a "shop" into a thief
// while another customer steps out and waves for help (announced at once), and EFPEventCarTheft
// lets a gangster walk to a parked "stolencar" and drive it off along a "carthief" path (hidden
// until the getaway starts). Each kind follows its one offender by identifier; the offender's own
// walking, shooting and fleeing lives in its actions and role. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/freeplay/events/freeplay_event.h"

class EFreeplayObserver;

namespace fpevents {
// The maker of the group: the kind of one of the six type names, null for any other.
std::unique_ptr<EFreeplayEvent> MakeCrimeKind(const char* typeName);
}  // namespace fpevents

namespace fpcrime {

// Enters the load creators of the observers of the crime kinds (0, 5, 17, 18, 19); repeatable.
void RegisterCrimeObservers();

// A new observer of a planted bomb (type 5), watching the bomb of the identifier: a unit's use
// of the bomb defuses it (hides it). The caller hands it to the controller.
EFreeplayObserver* MakeBombObserver(int32_t bombId, bool planted);

// Where the shoplifting's victim goes to wave: `meters` in front of the shop's entrance (its door
// side), straight away from the shop's centre on the ground plane.
eng::Vec4 ShopVictimTarget(const eng::Vec4& entrance, const eng::Vec3& centre, float meters);

}  // namespace fpcrime

// A civilian arms himself and runs amok along the nearest escape path; solved once he is gone.
class EFPRunningAmok final : public EFreeplayEvent {
 public:
  EFPRunningAmok();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  int32_t GetRunnerId() const { return mRunnerId; }
  float GetShotDuration() const { return mShotDuration; }
  float GetResistanceShot() const { return mResistanceShot; }

 private:
  float mReactionRange = 20.0f;
  float mShootRange = 18.0f;
  float mSpread = 30.0f;
  float mShootPower = 190.0f;
  float mShotDuration = 1.0f;
  float mSightAngle = 120.0f;
  float mResistanceShot = 0.5f;
  int32_t mRunnerId = -1;
};

// A civilian walks up to another within "MaxDistanceToVictim", shoots him and flees.
class EFPBecomingMurderer final : public EFreeplayEvent {
 public:
  EFPBecomingMurderer();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;
  // Finish announced; the culprit is released.
  void FinishAndRelease(bool success);

  int32_t GetCulpritId() const { return mCulpritId; }
  float GetMaxDistanceToVictim() const { return mMaxDistanceToVictim; }

 private:
  float mMaxDistanceToVictim = 50.0f;
  int32_t mCulpritId = -1;
};

// A civilian robs a civilian near him and flees.
class EFPPickpocketing final : public EFreeplayEvent {
 public:
  EFPPickpocketing();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;
  void FinishAndRelease(bool success);
  // A victim for the thief: another uninjured civilian outside houses within "MaxDistance" (3D)
  // in the placement area, chosen uniformly; null when none.
  EPerson* FindVictim(const EPerson& thief) const;
  // The theft was called off before it happened (the thief's pickpocketing was aborted while he
  // was still a civilian, say by a fright that sent him running): the hidden start is dropped,
  // the thief loses the event's tag, and the kind may start again under its number. Nothing
  // once the event is active.
  void DropUnannouncedTheft();

  int32_t GetThiefId() const { return mThiefId; }
  float GetArmed() const { return mArmed; }
  float GetMaxDistance() const { return mMaxDistance; }

 private:
  float mMaxDistance = 2500.0f;
  float mArmed = 0.1f;
  int32_t mThiefId = -1;
};

// A civilian plants one of the map's hidden "bomb" objects and flees.
class EFPBomber final : public EFreeplayEvent {
 public:
  EFPBomber();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Also collects the map's "bomb" objects and hides those no observer watches.
  void Init() override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;
  void FinishAndRelease(bool success);
  // A bomber for the bomb: a free civilian outside houses, not planting nor fleeing along an
  // escape path, within "MaxDistance" (3D) of the bomb, chosen uniformly; null when none.
  EPerson* FindBomber(const EGenericObject& bomb) const;
  // The fuse of a new bomb: "MinBombTime" + ("MaxBombTime" − "MinBombTime") × rand15 / 32767.
  float DrawBombTime() const;

  int32_t GetBomberId() const { return mBomberId; }
  const std::vector<int32_t>& GetBombIds() const { return mBombs; }
  float GetMinBombTime() const { return mMinBombTime; }
  float GetMaxBombTime() const { return mMaxBombTime; }

 private:
  float mMaxDistance = 50.0f;
  float mMaxBombTime = 900.0f;
  float mMinBombTime = 300.0f;
  float mArmed = 0.1f;
  // The map's bomb objects by identifier (rebuilt by Init, never saved).
  std::vector<int32_t> mBombs;
  int32_t mBomberId = -1;
};

// A customer of a "shop" steals and flees; another steps out and waves for help.
class EFPEventShopLifting final : public EFreeplayEvent {
 public:
  EFPEventShopLifting();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override;
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;

  int32_t GetThiefId() const { return mThiefId; }
  float GetIsArmed() const { return mIsArmed; }
  float GetVictimWaitTime() const { return mVictimWaitTime; }
  float GetVictimMoveDistance() const { return mVictimMoveDistance; }
  float GetVictimWaveTime() const { return mVictimWaveTime; }

 private:
  float mIsArmed = 0.5f;
  float mVictimWaitTime = 5.0f;
  float mVictimMoveDistance = 4.0f;
  float mVictimWaveTime = 120.0f;
  int32_t mThiefId = -1;
};

// A gangster steals a parked "stolencar" near him and drives off along a "carthief" path.
class EFPEventCarTheft final : public EFreeplayEvent {
 public:
  EFPEventCarTheft();
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override;
  bool LoadParameters(const BLXmlElement& element, bool reset) override;
  int32_t GetPoints() const override;
  void Update() override;
  void ReleaseHiddenStart() override;
  // The car the thief would take: the first parked, empty, free vehicle named "stolencar" among
  // the route finder's shapes in the square of half-size "MaxRadius" whose edge distance is
  // below "MaxRadius"; null when none.
  EGenericObject* FindCar(const EPerson& thief) const;

  int32_t GetThiefId() const { return mThiefId; }
  bool IsThiefCaught() const { return mThiefCaught; }
  float GetMaxRadius() const { return mMaxRadius; }

 private:
  float mMaxRadius = 50.0f;
  int32_t mThiefId = -1;
  bool mThiefCaught = false;
};
