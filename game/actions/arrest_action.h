// EActionArrestPerson: a police officer walks up to a suspect, faces it, may fight it first,
// puts on gloves and links (handcuffs) the suspect, and frees it from the enterable house it was
// tied to. The arrest mostly queues other actions in front of itself (APM_NEXT) and resumes
// when each has run.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/actions/action.h"

class EActionArrestPerson : public EActionClass<EActionArrestPerson> {
 public:
  static constexpr const char* kClassName = "EActionArrestPerson";
  enum State : int32_t { kApproach = 0, kFace = 1, kQueueLinking = 2, kRelease = 3 };
  // Within this edge distance (x-y) the officer can reach the suspect.
  static constexpr float kReach = 10.0f;
  // The path action's approach mode and numbers.
  static constexpr uint32_t kApproachMode = 25;
  static constexpr float kApproachRange = 0.0f;
  static constexpr float kApproachDistance = 10.0f;
  static constexpr float kMaxApproachDistance = 250.0f;
  // A suspect farther than this (3D) is turned to.
  static constexpr float kFaceDistance = 0.1f;
  // The gloves' equipment bit.
  static constexpr int32_t kGloves = 0x200000;
  // Approaches in a row that may end out of reach before the arrest gives up (a suspect on
  // another floor, or one the path cannot reach, would otherwise be walked at for ever).
  static constexpr int32_t kMaxMissedApproaches = 3;
  // Savegames from this version on keep the count of missed approaches.
  static constexpr int32_t kMissedApproachesVersion = 297;
  // The classes of other subsystems the arrest queues by name.
  static constexpr const char* kLinkClass = "EActionLinkPerson";
  static constexpr const char* kGlovesClass = "EActionGetEquipment";

  // False without a suspect.
  bool Init(EGenericObject* owner, EGenericObject* target, bool fight);
  EActionResult Update() override;
  // Slot 1 the suspect's identifier, slot 2 the fight flag (1 or 0).
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetState() const { return mState; }
  int32_t GetTargetId() const { return mTargetId; }
  bool GetFight() const { return mFight; }
  int32_t GetMissedApproaches() const { return mMissedApproaches; }

 private:
  int32_t mState = kApproach;
  int32_t mTargetId = -1;
  bool mFight = false;
  // Stored from kMissedApproachesVersion on; older savegames count the approaches anew.
  int32_t mMissedApproaches = 0;
};
