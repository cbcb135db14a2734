// EActionMove: drives its owner along a way known in advance, without a route search: a straight
// line (a three-point curve) from the owner to a point, or the lane of a map path. Arriving
// units, traffic on map paths, persons stepping to a near point and escape cars use it; routes
// that must be searched belong to EActionFindPath.
//
// Each tick the action integrates the owner's speed (vehicles accelerate in single-player
// games), advances along the route, steers the wheels and sets the turn indicators, looks
// `zq_rf_stepsinadvance_move` steps ahead for collisions and, by the collision mode and the
// mission's answer (EMission::OnMoveCollision), moves on, waits for the way to clear, hands the
// rest of the way to searched routes (Replan) or ends. Owners out of view are stepped every
// third tick and the skipped ticks are caught up in one step.
//
// The file layout: move_action.cpp (initialisers, plan, start and stop, end, record),
// move_action_step.cpp (Update, the look-ahead, ramming, the collision handling, Replan, the
// indicators and the dust).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/owned_effect.h"
#include "game/actions/action_list.h"
#include "game/routefinder/router_path.h"

class EPath;
class ParticleEffect;

class EActionMove : public EActionClass<EActionMove> {
 public:
  static constexpr const char* kClassName = "EActionMove";

  // The collision modes (a map path's "Collision mode").
  enum CollisionMode : uint32_t { kIgnore = 0, kStop = 1, kUseRouteFinder = 2 };
  // The classification bits of CheckCollision.
  static constexpr int32_t kBitMoving = 1;   // a unit moved by an action (or without a body), but
                                             // to a walker not a person standing idle
  static constexpr int32_t kBitStatic = 2;   // anything else
  static constexpr int32_t kBitAvoids = 4;   // an obstacle that avoids by itself
  // Free way needed before a waiting owner moves on, in seconds.
  static constexpr float kWaitClearTime = 0.6f;
  // Look-ahead step factors by kind.
  static constexpr float kPersonStepFactor = 5.0f;
  static constexpr float kOtherStepFactor = 3.3333333f;
  // Indicators: how far ahead a turn is seen, how long they stay on past it, and the angle.
  static constexpr float kIndicatorLookAhead = 1500.0f;
  static constexpr float kIndicatorAfter = 500.0f;
  static constexpr float kIndicatorAngle = 0.7853982f;
  // The longest dust effect name a record may hold.
  static constexpr int32_t kMaxEffectNameLength = 256;

  EActionMove();
  // A dust effect is frozen and marked finished.
  ~EActionMove() override;

  // --- Initialisers ---
  // InitPoint with (x, y, z, 1).
  bool Init(EGenericObject* owner, float x, float y, float z, int collisionMode, uint32_t arrivalMode);
  // The push form PushAction<EActionMove>(mode, point): collision mode -1, arrival mode 0.
  bool Init(EGenericObject* owner, const eng::Vec3& point) { return Init(owner, point.x, point.y, point.z, -1, 0); }
  // A straight move; collision mode -1 means Stop for vehicles, Use RF for persons, Ignore
  // for other objects. False only when SetOwner fails.
  bool InitPoint(EGenericObject* owner, const eng::Vec4& point, int collisionMode, uint32_t arrivalMode);
  // Along a lane of a map path (with the path's collision mode); false without a path.
  bool InitPath(EGenericObject* owner, EPath* path, bool laneFlag);
  // The push along a map path (the owner's own path following uses it).
  static EActionMove* PushActionMoveAlongPath(EGenericObject& owner, EActionPushMode mode, EPath* path,
                                              bool laneFlag);
  // A planned route's step to a point, or a path to follow.
  bool InitRouteStep(EGenericObject* owner, const EActionRouteArgs& args) override;
  bool GetRouteTarget(eng::Vec4& point) const override;
  float GetMoveSpeed() const override { return mCurrentSpeed; }

  EActionResult Update() override;
  // Stops the owner; vehicles switch the brake lights off; the host clears the replicated route.
  void OnEnd(bool aborted) override;
  // Word 1 to 4: target x, target y, the owner's plain speed, target z.
  EActionInfo& GetInfo(EActionInfo& out) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The owner's speed: its path speed when it follows a map path, a unit's own speed, else 5;
  // withTerrain multiplies in the terrain factor of units when collisions are checked.
  float GetSpeed(bool withTerrain) const;

  // --- What tests and the redirect actions read ---
  uint32_t GetCollisionMode() const { return mCollisionMode; }
  uint32_t GetArrivalMode() const { return mArrivalMode; }
  int32_t GetPathId() const { return mPathId; }
  bool GetLaneFlag() const { return mLaneFlag; }
  bool NeedsPlan() const { return mNeedsPlan; }
  bool IsWaiting() const { return mWaiting; }
  float GetWaitTime() const { return mWaitTime; }
  bool IsRamming() const { return mRamming; }
  float GetCurrentSpeed() const { return mCurrentSpeed; }
  float GetDistance() const { return mDistance; }
  int32_t GetSkippedTicks() const { return mSkippedTicks; }
  uint32_t GetIndicatorSide() const { return mIndicatorSide; }
  float GetIndicatorMark() const { return mIndicatorMark; }
  const eng::Vec4& GetTarget() const { return mTarget; }
  const ERouterPath& GetRoute() const { return mRoute; }
  // The collision queries the look-ahead ran since the action was made (benchmarks and tests).
  int32_t GetCollisionQueries() const { return mCollisionQueries; }

 private:
  void StartMoving();
  void Stop();
  // Builds the route; false when the path is gone.
  bool Plan();
  // The classification bits of the objects the owner would collide with at the pose; `answer`
  // takes the mission's answer of the first collision found (kept once set).
  int32_t CheckCollision(const eng::Vec3& position, const eng::Mat3& rotation, int32_t step, int32_t& answer,
                         bool& answered);
  // Escape cars: the objects that block at the pose (the getaway car's module decides).
  bool CheckRamming(const eng::Vec3& position, const eng::Mat3& rotation, std::vector<EGenericObject*>& blocking);
  EActionResult HandleCollision(int32_t bits);
  // Hands the rest of the way to searched routes (house changes included).
  void Replan();
  void UpdateIndicators(float d);
  void UpdateDustEffect(const eng::Vec3& position);
  void FreezeDust();
  void ReleaseDust();
  // The pose at a route distance, placed on the ground by the owner's class.
  void PoseAt(float d, eng::Vec3& position, eng::Mat3& rotation, float& heading) const;
  // Brake lights on for vehicles.
  void BrakeLightsOn();

  bool mNeedsPlan = true;
  uint32_t mArrivalMode = 0;
  int32_t mPathId = -1;
  ERouterPath mRoute;
  uint32_t mCollisionMode = kStop;
  bool mLaneFlag = true;
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  float mCurrentSpeed = 0.0f;
  float mDistance = 0.0f;
  bool mWaiting = false;
  float mWaitTime = 0.0f;
  bool mRamming = false;
  int32_t mSkippedTicks = 0;
  OwnedEffect mDustEffect{nullptr};  // made by mDustEffectName
  BLString mDustEffectName;
  float mIndicatorMark = 0.0f;
  uint32_t mIndicatorSide = 0;
  // Not stored.
  int32_t mCollisionQueries = 0;
};
