// ERouterSearch: the common part of the three route search kinds (free terrain, street graph,
// helicopter). It holds who moves (the object and its identifier, its terrain class), from where
// (the start pose), to what (its own clone of the caller's target), the caller's flags, its share
// of the per-frame search time (its weight), its state and the route it found. The kinds add
// their own data and the search itself (Compute, GetResult); the route finder owns the searches
// and runs them in time slices, largest weight first.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_target.h"

class BLArchive;
class EGenericObject;

class ERouterSearch {
 public:
  enum Kind : int32_t {
    kLocal = 1,   // free terrain
    kStreet = 2,  // street graph
    kHeli = 3,    // helicopter
  };
  enum State : int32_t {
    kFailed = 0,
    kFailedCanceled = 1,     // stopped without a route for a reason of its kind
    kFailedNoFlight = 2,     // a helicopter's answer when a no-flight area blocked it; never stored
    kSuccess = 3,            // the path leads to the target
    kSuccessWithLimit = 4,   // a search limit was reached; the path leads to the best point found
    kComputing = 5,
  };
  // Shares of the per-frame search time.
  static constexpr int32_t kDefaultWeight = 5;
  static constexpr int32_t kCivilianWeight = 2;
  static constexpr int32_t kAnimalWeight = 1;
  // The terrain class of a search made for loading, until its object is known.
  static constexpr int32_t kLoadingTerrainClass = 20;

  // A search for the object from the pose to (a clone of) the target, computing. Without a
  // target, or when the target cannot be cloned (its object is gone), it starts failed.
  ERouterSearch(int32_t kind, EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                int32_t flags);
  // An empty search of the kind, before its record is read.
  explicit ERouterSearch(int32_t kind);
  virtual ~ERouterSearch();
  ERouterSearch(const ERouterSearch&) = delete;
  ERouterSearch& operator=(const ERouterSearch&) = delete;

  // The common record: kind, object identifier, start pose, target (its kind, 0 for none, then
  // its own record), flags, state, weight, path. The kinds write their own data after it.
  virtual bool SerializeTo(BLArchive& archive) const;
  // Reads the common record; the object is looked up by its identifier and gives the terrain
  // class again. A record of another kind, an unknown target kind, a target, pose or path that
  // fails to read ("ERouterSearch::SerializeFrom failed with !mPath.SerializeFrom"), a state
  // outside 0 to 5 or a weight below 1 fails.
  virtual bool SerializeFrom(BLArchive& archive);
  // Advances the search within the time slice (seconds).
  virtual void Compute(double seconds) = 0;
  // The state; the kinds copy the path into `out` when it leads somewhere.
  virtual int32_t GetResult(ERouterPath& out) = 0;
  virtual void DebugDraw() {}

  // The state's text as the kinds' debug drawing shows it ("" for a state without one).
  static const char* GetStateText(int32_t state);
  // The share of the search time a search for the object gets: civilians 2, animals 1, else 5.
  static int32_t WeightOf(const EGenericObject* object);

  int32_t GetKind() const { return mKind; }
  EGenericObject* GetObject() const { return mObject; }
  int32_t GetObjectId() const { return mObjectId; }
  int32_t GetTerrainClass() const { return mTerrainClass; }
  const eng::Vec4& GetStartPosition() const { return mStartPosition; }
  const eng::Mat3& GetStartRotation() const { return mStartRotation; }
  const ERouterTarget* GetTarget() const { return mTarget.get(); }
  int32_t GetFlags() const { return mFlags; }
  int32_t GetWeight() const { return mWeight; }
  int32_t GetState() const { return mState; }
  const ERouterPath& GetPath() const { return mPath; }

 protected:
  int32_t mKind;
  EGenericObject* mObject = nullptr;
  int32_t mObjectId = -1;
  int32_t mTerrainClass = kLoadingTerrainClass;
  eng::Vec4 mStartPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mStartRotation = eng::Mat3::Identity();
  std::unique_ptr<ERouterTarget> mTarget;
  int32_t mFlags = 0;
  int32_t mWeight = kDefaultWeight;
  int32_t mState = kComputing;
  ERouterPath mPath;
};
