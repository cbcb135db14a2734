// EActionInstallAndSaveWithDLK: the turntable ladder's rescue order for an enterable house. The
// ladder vehicle puts out its supports, docks at the house and lowers its basket; then its crew
// member leaves the vehicle, rides the basket into the house and, when the house holds a person
// tied to it by name, lifts (injured) or arrests (unhurt) that person and returns to the basket.
// The crew's steps are ordinary actions queued on the crew member. Not interruptible.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class EActionInstallAndSaveWithDLK : public EActionClass<EActionInstallAndSaveWithDLK> {
 public:
  static constexpr const char* kClassName = "EActionInstallAndSaveWithDLK";
  enum Phase : int32_t { kSupports = 0, kBasketDown = 1, kSendCrew = 2, kDone = 3 };
  static constexpr const char* kSupportsClip = "dlk_support_out";
  static constexpr const char* kBasketClip = "dlk_basket_down";
  static constexpr const char* kNoCrewHint = "HINT_USE_DLK";
  // The house's approach point for the ladder (mode 22) must lie within this of the turntable.
  static constexpr int kApproachMode = 22;
  static constexpr float kMaxDistance = 1000.0f;
  // The lowered basket's picking box lies this much lower.
  static constexpr float kTraceDrop = 110.0f;
  // The crew's moves: to the vehicle (mode 19) and to the house's person (mode 36).
  static constexpr int kVehicleApproach = 19;
  static constexpr int kPersonApproach = 36;
  static constexpr int kApproachNear = 50;
  static constexpr int kApproachFar = 200;

  EActionInstallAndSaveWithDLK() { SetInterruptible(false); }
  // The house to serve by identifier (the vehicle's own: no house); phase 0.
  bool Init(EGenericObject* owner, int32_t targetId);
  EActionResult Update() override;
  // Slot 1 the target's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  // A stored phase outside 0 to 3 reads as 0.
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetTargetId() const { return mTargetId; }
  int32_t GetPhase() const { return mPhase; }

 private:
  // The crew member's sequence: out of the vehicle, into the basket and the house, to the
  // house's person and back.
  void SendCrew(EGenericObject& vehicle, EGenericObject& target, EGenericObject& crew);
  int32_t mTargetId = -1;
  int32_t mPhase = kSupports;
};
