// Bombs: EActionBomb is a bomb object's fuse (it ignites the bomb's fire objects and those of the
// enterable house under it, then hides the bomb), EActionPlantBomb makes a person walk to a
// hidden bomb, arm it and run off as a gangster along the nearest escape path.
//
// The bomb is held by identifier and looked up on every update.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"

class EGenericObject;

namespace bombs {

// How far below the bomb the house under it is looked for.
inline constexpr float kTraceDepth = 100.0f;
// The bomb hides this long after it went off.
inline constexpr float kHideSeconds = 5.0f;
// What a lost freeplay game waits after a bomb went off.
inline constexpr float kFreeplayLoseDelay = 2.0f;
// The planter's walk: its path speed, the distance from which it searches a path to the bomb,
// and the distance from which it plants.
inline constexpr float kPlanterSpeed = 4.0f;
inline constexpr float kSearchDistance = 200.0f;
inline constexpr float kPlantDistance = 80.0f;
// The planter turns gangster: armed (behaviour 1) or unarmed (behaviour 5).
inline constexpr int32_t kArmedBehaviour = 1;
inline constexpr int32_t kUnarmedBehaviour = 5;
inline constexpr int32_t kGunEquipment = 64;
inline constexpr const char* kNoEscapePath = "?Action PlantBomb: No nearest path found.";
// The longest escape path prefix a record may carry.
inline constexpr int32_t kMaxPrefix = 256;

// How a bomb that goes off reaches the freeplay controller (which stands above the actions): it
// installs the hook that sets its lose delay; without one nothing happens.
using LoseDelayHook = void (*)(float seconds);
void SetLoseDelayHook(LoseDelayHook hook);

}  // namespace bombs

class EActionBomb : public EActionClass<EActionBomb> {
 public:
  static constexpr const char* kClassName = "EActionBomb";
  bool Init(EGenericObject* owner, float fuse, int32_t causerId);
  EActionResult Update() override;
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  float GetFuse() const { return mFuse; }
  float GetTimer() const { return mTimer; }
  int32_t GetCauserId() const { return mCauserId; }

 private:
  void GoOff(EGenericObject& bomb);

  float mFuse = 0.0f;
  float mTimer = 0.0f;
  int32_t mCauserId = -1;
};

class EActionPlantBomb : public EActionClass<EActionPlantBomb> {
 public:
  static constexpr const char* kClassName = "EActionPlantBomb";
  // False when the owner is no person or there is no bomb. Not interruptible.
  bool Init(EGenericObject* owner, EGenericObject* bomb, const BLWString& escapePathPrefix, float fuse, bool armed,
            int32_t causerId);
  EActionResult Update() override;
  // Slot 1 the bomb's identifier.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  int32_t GetPhase() const { return mPhase; }
  int32_t GetBombId() const { return mBombId; }
  const BLWString& GetEscapePathPrefix() const { return mEscapePathPrefix; }
  bool IsArmed() const { return mArmed; }
  float GetFuse() const { return mFuse; }
  const eng::Vec3& GetBombPoint() const { return mBombPoint; }

 private:
  EActionResult Plant(EGenericObject& planter, EGenericObject& bomb);

  int32_t mPhase = 0;
  int32_t mBombId = -1;
  eng::Vec3 mStartPoint{0.0f, 0.0f, 0.0f};
  BLWString mEscapePathPrefix;
  bool mArmed = false;
  eng::Vec3 mBombPoint{0.0f, 0.0f, 0.0f};
  float mFuse = 0.0f;
  int32_t mCauserId = -1;
};
