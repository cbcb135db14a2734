// Search targets: where a route search may end. A target answers the searches' four questions:
// is the moving object, standing at a pose, at the goal (IsReached); how far is a point still from
// it (EstimateDistance); which goal points, with or without a heading, seed the search's end
// nodes (the point operations and, for the sphere and object kinds, GetApproachPoint); and how
// it is stored with a saved search.
//
// Five kinds: a point (with an optional heading), a sphere, a set of points, a game object, and a
// game object that must also be in clear line of sight. Point tolerances are squared horizontal
// distances (compared without a square root); the object kind's tolerance is a plain distance.
//
// An action owns the target it makes; a search owns its clone. The object target keeps its
// object's identifier and looks the object up in the scene when it needs it, so a removed
// object is never reached through a stale pointer.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_geometry.h"

class BLArchive;
class EGenericObject;

class ERouterTarget {
 public:
  enum Kind : int32_t {
    kPoint = 1,
    kRadius = 2,
    kPointSet = 3,
    kObject = 4,
    kObjectSight = 5,
  };
  // The arrival tolerance of new point targets: a squared horizontal distance (5 units).
  static constexpr float kDefaultTolerance = 25.0f;

  explicit ERouterTarget(int32_t kind) : mKind(kind) {}
  virtual ~ERouterTarget() = default;
  ERouterTarget(const ERouterTarget&) = delete;
  ERouterTarget& operator=(const ERouterTarget&) = delete;

  // The kind as an int32; each kind's record follows it.
  virtual bool SerializeTo(BLArchive& archive) const;
  virtual bool SerializeFrom(BLArchive& archive);
  // A new target of the same kind; none when it cannot be made (an object target whose object is
  // gone).
  virtual std::unique_ptr<ERouterTarget> Clone() const = 0;
  // Whether the moving object (may be null: no extent), standing at the pose, is at the goal.
  virtual bool IsReached(const EGenericObject* mover, const ETransform& pose) const = 0;
  // The remaining distance the searches estimate from the point.
  virtual float EstimateDistance(const eng::Vec4& point) const = 0;
  float GetDistanceEstimate(const eng::Vec4& point) const { return EstimateDistance(point); }
  virtual int32_t GetPointCount() const = 0;
  virtual const eng::Vec4& GetPoint(int32_t index) const = 0;
  virtual void SetPoint(int32_t index, const eng::Vec4& point) {
    (void)index;
    (void)point;
  }
  virtual bool HasHeading(int32_t index) const = 0;
  virtual float GetHeading(int32_t index) const = 0;
  // 0 free, 1 facing the target, 2 facing away.
  virtual int32_t GetApproachMode(int32_t index) const = 0;
  virtual void SetTolerance(int32_t index, float tolerance) {
    (void)index;
    (void)tolerance;
  }
  virtual void SetTolerances(float tolerance) { (void)tolerance; }

  int32_t GetKind() const { return mKind; }

  // An empty target of the kind, ready to read its record; none for a kind outside 1 to 5.
  static std::unique_ptr<ERouterTarget> CreateByKind(int32_t kind);

 protected:
  // Reads the kind that starts every record; false when it is not this target's.
  bool ReadKind(BLArchive& archive);

  int32_t mKind;
};

// One point, with a heading the object must arrive in when it has one.
class EPointTarget : public ERouterTarget {
 public:
  explicit EPointTarget(const eng::Vec4& point);
  EPointTarget(const eng::Vec4& point, float heading);

  bool SerializeTo(BLArchive& archive) const override;
  bool SerializeFrom(BLArchive& archive) override;
  std::unique_ptr<ERouterTarget> Clone() const override;
  bool IsReached(const EGenericObject* mover, const ETransform& pose) const override;
  float EstimateDistance(const eng::Vec4& point) const override;
  int32_t GetPointCount() const override { return 1; }
  const eng::Vec4& GetPoint(int32_t) const override { return mPoint; }
  void SetPoint(int32_t, const eng::Vec4& point) override { mPoint = point; }
  bool HasHeading(int32_t) const override { return mHasHeading; }
  float GetHeading(int32_t) const override { return mHeading; }
  int32_t GetApproachMode(int32_t) const override { return 0; }
  void SetTolerance(int32_t, float tolerance) override { mTolerance = tolerance; }
  void SetTolerances(float tolerance) override { mTolerance = tolerance; }
  float GetTolerance() const { return mTolerance; }

 private:
  eng::Vec4 mPoint;
  bool mHasHeading = false;
  float mHeading = 0.0f;
  float mTolerance = kDefaultTolerance;
};

// A sphere: reached when the object's 2D radius reaches into it.
class ERadiusTarget : public ERouterTarget {
 public:
  ERadiusTarget(const eng::Vec4& centre, float radius);

  bool SerializeTo(BLArchive& archive) const override;
  bool SerializeFrom(BLArchive& archive) override;
  std::unique_ptr<ERouterTarget> Clone() const override;
  bool IsReached(const EGenericObject* mover, const ETransform& pose) const override;
  float EstimateDistance(const eng::Vec4& point) const override;
  int32_t GetPointCount() const override { return 1; }
  const eng::Vec4& GetPoint(int32_t) const override { return mCentre; }
  void SetPoint(int32_t, const eng::Vec4& point) override { mCentre = point; }
  bool HasHeading(int32_t) const override { return false; }
  float GetHeading(int32_t) const override { return 0.0f; }
  int32_t GetApproachMode(int32_t) const override { return 0; }
  // Where a search from `start` aims for an object of 2D radius `radius2D`: on the way to the
  // centre, 0.8 of the radius plus the object's radius from it; the centre when already closer.
  eng::Vec4 GetApproachPoint(const eng::Vec4& start, float radius2D) const;
  float GetRadius() const { return mRadius; }

 private:
  eng::Vec4 mCentre;
  float mRadius = 0.0f;
};

// A set of points, each with its own squared tolerance and, optionally, a heading (used where its
// flag is set).
class EPointSetTarget : public ERouterTarget {
 public:
  EPointSetTarget() : ERouterTarget(kPointSet) {}
  explicit EPointSetTarget(const std::vector<eng::Vec4>& points);
  EPointSetTarget(const std::vector<eng::Vec4>& points, const std::vector<float>& headings,
                  const std::vector<bool>& flags);

  bool SerializeTo(BLArchive& archive) const override;
  // Counts that are negative, a tolerance count other than the point count, or a value that is
  // not finite fail the read and change nothing.
  bool SerializeFrom(BLArchive& archive) override;
  std::unique_ptr<ERouterTarget> Clone() const override;
  bool IsReached(const EGenericObject* mover, const ETransform& pose) const override;
  float EstimateDistance(const eng::Vec4& point) const override;
  int32_t GetPointCount() const override { return static_cast<int32_t>(mPoints.size()); }
  // Point i; the origin for an index outside the set.
  const eng::Vec4& GetPoint(int32_t index) const override;
  void SetPoint(int32_t index, const eng::Vec4& point) override;
  // Whether point i has a heading: the heading count equals the point count and its flag is set.
  bool HasHeading(int32_t index) const override;
  float GetHeading(int32_t index) const override;
  int32_t GetApproachMode(int32_t) const override { return 0; }
  void SetTolerance(int32_t index, float tolerance) override;
  void SetTolerances(float tolerance) override;
  float GetTolerance(int32_t index) const;

 private:
  // Whether the heading rule applies to point i (headings given and its flag set).
  bool UsesHeading(size_t index) const;

  std::vector<eng::Vec4> mPoints;
  std::vector<float> mHeadings;
  std::vector<bool> mFlags;
  std::vector<float> mTolerances;
};

// A game object: reached when the moving object comes within the tolerance of one of the
// object's collision boxes, copied when the target is made.
class EObjectTarget : public ERouterTarget {
 public:
  // The box of an object the route finder has no shapes for: half extents 5 at its position.
  static constexpr float kFallbackHalfExtent = 5.0f;

  // Approach mode 0 with the factor; or the mode with factor 0.75. The object must exist.
  EObjectTarget(const EGenericObject& object, float tolerance, float factor);
  EObjectTarget(const EGenericObject& object, float tolerance, int32_t mode);

  bool SerializeTo(BLArchive& archive) const override;
  // A box that fails to read prints "EObjectTarget::SerializeFrom failed (2)". A damaged record
  // (negative box count, value not finite) fails and changes nothing.
  bool SerializeFrom(BLArchive& archive) override;
  // A new target from the object as it is now (its position and boxes); none when it is gone.
  std::unique_ptr<ERouterTarget> Clone() const override;
  bool IsReached(const EGenericObject* mover, const ETransform& pose) const override;
  float EstimateDistance(const eng::Vec4& point) const override;
  int32_t GetPointCount() const override { return 1; }
  const eng::Vec4& GetPoint(int32_t) const override { return mPosition; }
  void SetPoint(int32_t, const eng::Vec4& point) override { mPosition = point; }
  bool HasHeading(int32_t) const override { return false; }
  float GetHeading(int32_t) const override { return 0.0f; }
  // Modes other than 0, 1 and 2 count as 0.
  int32_t GetApproachMode(int32_t) const override;
  // Where a search from `start` aims for an object of 2D radius `radius2D`: factor × tolerance
  // plus the radius away (horizontally) from the nearest box; the object's position when
  // already that close, or without boxes or tolerance.
  eng::Vec4 GetApproachPoint(const eng::Vec4& start, float radius2D) const;

  int32_t GetObjectId() const { return mObjectId; }
  // The object in the scene; null when it is gone or the target names none.
  EGenericObject* GetObject() const;
  const std::vector<ECollisionBox>& GetBoxes() const { return mBoxes; }
  float GetTolerance() const { return mTolerance; }
  float GetApproachFactor() const { return mApproachFactor; }

 protected:
  friend class ERouterTarget;
  // An empty target for loading: no object, no boxes, at the origin.
  explicit EObjectTarget(int32_t kind);
  EObjectTarget(int32_t kind, const EGenericObject& object, float tolerance, int32_t mode, float factor);
  // The object part of the record, after the kind: read whole before any of it is taken.
  struct ObjectPart {
    int32_t objectId = -1;
    std::vector<ECollisionBox> boxes;
    eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    float tolerance = 0.0f;
    int32_t approachMode = 0;
    float approachFactor = 0.0f;
  };
  bool WriteObjectPart(BLArchive& archive) const;
  static bool ReadObjectPart(BLArchive& archive, ObjectPart& out);
  void TakeObjectPart(ObjectPart&& part);
  // The target object's centre as it stands now, taken relative to the stored position.
  eng::Vec3 CentreOfObject() const;

  int32_t mObjectId = -1;
  std::vector<ECollisionBox> mBoxes;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mTolerance = 0.0f;
  int32_t mApproachMode = 0;
  float mApproachFactor = 0.0f;
};

// A game object that must also be in clear line of sight: shapes whose value in the sight column
// is above 0 do not block the line.
class EObjectSightTarget : public EObjectTarget {
 public:
  // The actor kinds that can block the line: objects, houses, vehicles, persons, virtual objects
  // and open houses.
  static constexpr uint32_t kSightKindMask = 0x205E;
  static constexpr float kSightFactor = 0.8f;

  EObjectSightTarget(const EGenericObject& object, uint8_t column, float tolerance);
  EObjectSightTarget(const EGenericObject& object, uint8_t column, float tolerance, int32_t mode);

  bool SerializeTo(BLArchive& archive) const override;
  // A column outside the 19 terrain columns fails the read.
  bool SerializeFrom(BLArchive& archive) override;
  std::unique_ptr<ERouterTarget> Clone() const override;
  bool IsReached(const EGenericObject* mover, const ETransform& pose) const override;
  // The object target's approach point, unless the line from the target's centre to the mover's
  // centre standing there is blocked: then the object's position.
  eng::Vec4 GetApproachPoint(const EGenericObject* mover, const eng::Vec4& start, float radius2D) const;
  uint8_t GetColumn() const { return mColumn; }

 private:
  friend class ERouterTarget;
  EObjectSightTarget() : EObjectTarget(kObjectSight) {}
  // Whether nothing blocks the line from `from` to the target object's centre.
  bool IsLineClear(const EGenericObject* mover, const eng::Vec3& from) const;

  uint8_t mColumn = 0;
};
