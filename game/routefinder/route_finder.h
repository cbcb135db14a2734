// ERouteFinder: the one object through which the game uses the route finder. It owns the
// collision environment (the scene's objects, virtual objects and streets are registered there),
// answers the collision, placement, speed and intersection queries at once, runs one route search
// per moving object in time slices within a per-frame budget, and keeps the searches in savegames
// and the editor's route test points in the map file.
//
// The searches are kept in a map ordered by the moving object's identifier (so a savegame comes
// out the same each time) and, while they compute, on an active list ordered by weight, largest
// first, whose nodes come from one free list. The per-frame budget is measured on a monotonic
// clock (the steady clock in the game; tests step a clock of their own).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "baselib/cachedlist.h"
#include "engine/timer.h"
#include "game/routefinder/route_test_points.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_search.h"
#include "game/scene/scene_seams.h"

class BLArchive;
class BLFile;

class ERouteFinder : public SceneRouteFinder {
 public:
  // The route finder made last is the one the searches and targets reach (the application makes
  // one with the scene); it stops being reached when it is destroyed.
  ERouteFinder();
  ~ERouteFinder() override;
  ERouteFinder(const ERouteFinder&) = delete;
  ERouteFinder& operator=(const ERouteFinder&) = delete;
  // The one route finder; null while there is none.
  static ERouteFinder* Get();

  ERouterEnvironment& GetEnvironment() { return mEnvironment; }
  const ERouterEnvironment& GetEnvironment() const { return mEnvironment; }

  // --- Route searches ---
  // How a search kind is made: empty (before its saved record is read), and for a start (the two
  // further values go unchanged to the kinds that take them). Each kind is entered once in the
  // program's table of search kinds (route_search_kinds.cpp); tests may enter their own.
  struct SearchKind {
    std::unique_ptr<ERouterSearch> (*makeEmpty)() = nullptr;
    std::unique_ptr<ERouterSearch> (*start)(EGenericObject* object, const ETransform& start,
                                            const ERouterTarget* target, int32_t flags, int32_t value1,
                                            int32_t value2) = nullptr;
  };
  // Enters (or with empty makers removes) a search kind; the program's kinds are entered when the
  // first route finder is made.
  static void SetSearchKind(int32_t kind, const SearchKind& makers);
  static const SearchKind* FindSearchKind(int32_t kind);
  // The most searches a savegame may hold, and the most route test points a map may hold.
  static constexpr int32_t kMaxSavedSearches = 100000;

  // Each start first cancels the object's search, then makes the new one (which clones the
  // target; the caller keeps its own), enters it in the map and puts it on the active list. A
  // kind that cannot be made here leaves the object without a search (its result then reads 0).
  void StartLocalSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags);
  void StartStreetSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags,
                         int32_t value1, int32_t value2);
  void StartHeliSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags,
                       int32_t value);
  // 0 when the object has no search, 5 while it computes (nothing changes); otherwise the
  // search's final state (the path copied for 3 and 4), and the search is deleted: a caller sees
  // a final state exactly once.
  int32_t GetSearchResult(EGenericObject* object, ERouterPath& path);
  // The object's search leaves the active list and the map and is deleted; nothing without one.
  void CancelSearch(EGenericObject* object) override;
  // The scheduler, once per frame: 0.012 s shared among the computing searches by weight,
  // largest first; the time a search leaves over goes to the later ones.
  void Update();
  // The frame's search budget in seconds.
  static constexpr float kFrameBudget = 0.012f;
  // The clock the budget is measured on (null: the steady clock). The searches measure their own
  // slices on the same clock through Now().
  void SetClock(const eng::Clock* clock) { mClock = clock != nullptr ? clock : &eng::SystemClock(); }
  double GetClockTime() const { return mClock->Now(); }
  // The time of the one route finder's clock (the steady clock without one).
  static double Now();
  // The object's search, or null.
  ERouterSearch* FindSearch(const EGenericObject* object) const;
  int32_t GetSearchCount() const { return static_cast<int32_t>(mSearches.size()); }
  // The computing searches in the order the scheduler serves them.
  std::vector<const ERouterSearch*> GetActiveSearches() const;

  // --- Persistence ---
  // The record's forms, named by its reserved value: 0 ends with the searches; from 1 the
  // environment's shapes follow them (ERouterEnvironment::WriteShapes).
  static constexpr int32_t kRecordWithShapes = 1;
  // The savegame part: the environment's record, the reserved value (the record's form), the
  // number of searches and per search (by object identifier) the identifier, its kind and its
  // record; the environment's shapes.
  bool SerializeTo(BLArchive& archive) override;
  // The objects are read before this part, so the identifiers resolve. A search whose object is
  // gone is read and dropped; an unknown kind, a count beyond what the archive can hold or a
  // failing record fails the load (searches read before it stay). Stored shapes take the place
  // of those the objects' registration built, and the next OptimizeBoxes leaves them as stored.
  bool SerializeFrom(BLArchive& archive) override;
  // The route test points' record of the map file.
  bool WriteRouteTests(BLFile* file) const;
  bool ReadRouteTests(BLFile* file);
  bool WriteStreetData(BLFile* file) override { return WriteRouteTests(file); }
  bool ReadStreetData(BLFile* file) override { return ReadRouteTests(file); }
  std::vector<std::unique_ptr<ERouteTestPoint>>& GetRouteTestPoints() { return mRouteTests; }
  int32_t GetReserved() const { return mReserved; }

  // --- Maintenance ---
  // Merges overlapping boxes (after a map or savegame is read, and "rfOptBox"); right after a
  // savegame's stored shapes were read, nothing (they were stored merged as they were).
  void OptimizeBoxes() override;
  // The environment's avoidance pass ("rfOptAvoid").
  void OptimizeAvoidance() { mEnvironment.OptimizeAvoidance(); }
  // Plain objects standing wholly inside an area that blocks every mover leave the environment
  // (after a map is read, and "zq_rf_rabso"); the objects stay in the scene.
  void RemoveAbsorbedObjects() override;
  // Deletes the route test points, every search and the environment's contents; reserved 0.
  void Clear();

  // The street goes to the graph of its street type, which rebuilds when asked.
  void AddStreet(Actor* street, bool rebuild) override;
  // A street whose type changed first leaves the other graph, then is updated in its own.
  void UpdateStreet(Actor* street, bool rebuild) override;
  // The street leaves the graph of its type; when that one does not hold it (the street's facts
  // can be gone by the time the scene removes it), the graph that does.
  void RemoveStreet(Actor* street, bool rebuild) override;
  // Between the two, the graphs' rebuilds wait; the end rebuilds each changed graph once, which
  // gives the graph that a rebuild per street would give.
  void BeginStreetBatch() override;
  void EndStreetBatch() override;
  // Forgets every search, street and obstacle (as Clear).
  void Reset() override { Clear(); }

  // Game objects and virtual objects enter and leave the collision environment. An object that
  // gets shapes is marked registered; with exactly one box it takes its bounds from it.
  void AddObject(EGenericObject* object) override;
  // The object's shapes leave the environment, and its search is cancelled.
  void RemoveObject(EGenericObject* object) override;
  // The object's shapes follow its pose (rebuilt while the editor exists); true when it has one
  // shape, whose box then gives its bounds.
  bool UpdateObject(EGenericObject* object) override;
  // A registered object's shapes built anew from its current state; none when unregistered.
  const ShapeList* ReregisterObject(EGenericObject* object);
  void RebuildOutlines(EGenericObject* object);
  void AddVirtualObject(Actor* actor) override;
  void RemoveVirtualObject(Actor* actor) override;
  // A virtual object's outline, height, visibility or terrain class changed: its areas are entered
  // anew.
  void UpdateVirtualObject(Actor* actor) override;
  // A virtual object's areas are entered anew; a game object's shapes take their terrain class
  // again from the object.
  void UpdateTerrainClass(Actor* actor) override;
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override;
  // The longer form: the environment's test with the column rule (`useColumn` non-zero: the
  // shapes are judged by that terrain column).
  bool HasCollision(const EGenericObject* object, const ETransform& pose, int32_t flags, float margin,
                    int32_t useColumn, int32_t column) const;
  bool FindCollisions(const EGenericObject* object, const ETransform& pose, CollisionShapeSet& out, int32_t flags,
                      float margin) const;
  // A given shape against the obstacle grid for the object (its own shapes skipped).
  bool HasShapeCollision(const EGenericObject* object, ECollisionBox& shape, int32_t flags, bool useColumn,
                         int32_t column) const;
  bool FindShapeCollisions(const EGenericObject* object, ECollisionBox& shape, CollisionShapeSet& out,
                           int32_t flags) const;
  // The lowest value of the column over the terrain areas holding the point, 1 where none.
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const override {
    return mEnvironment.GetTerrainValue(column, point);
  }
  // The first actor (by identifier) whose box area holds the point (in 2D for the second); null
  // for none.
  Actor* GetBoxAreaAt(const eng::Vec3& point) const;
  Actor* GetBoxAreaAt2D(const eng::Vec3& point) const;
  const OrientedBox* GetBoxArea(const Actor* actor) const;
  // The environment's searches for a free position near the point (the short form approaches
  // from the point itself) and around it.
  bool FindFreePositionNear(const EGenericObject* object, eng::Vec3& point, float radius, int32_t flags) const;
  bool FindFreePositionNear(const EGenericObject* object, eng::Vec3& point, const eng::Vec3& approach, float radius,
                            int32_t flags) const;
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin, int32_t flags,
                        const OrientedBox* boxArea) const;

  // --- Shape access ---
  // The object's first shape; none when it has none or that shape is an area.
  ECollisionObject* GetCollisionObject(const EGenericObject* object) const;
  int32_t GetShapeCount(const EGenericObject* object) const;
  // Shape i; none when out of range or an area.
  ECollisionObject* GetShape(const EGenericObject* object, int32_t i) const;
  // Copies of the object's boxes (built for the purpose when it is not registered), the margin
  // added to their x and y half extents.
  void CopyObjectShapes(std::vector<ECollisionBox>& out, const EGenericObject* object, float margin) const;
  float GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const override;
  bool HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation, int column,
                       int flags) const override;
  // The environment's free-position search for the object (no box area); false for no object.
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override;
  // The scene's ground (terrain or floor) below the point.
  eng::Vec3 SnapPointToGround(const eng::Vec3& from) const override;
  // The game objects with a shape overlapping the rectangle at any height, each once.
  void CollectObjectsInSquare(float minX, float minY, float maxX, float maxY,
                              std::vector<EGenericObject*>& out) const override;
  // The bottom of the object's first shape.
  bool GetCollisionBottom(const EGenericObject* object, float& bottom) const override;
  bool GetSideFlag() const override { return mEnvironment.GetSideFlag(); }

  // --- Queries of search targets ---
  // The object's registered shapes; none when it is not registered.
  const ShapeList* GetObjectShapes(const EGenericObject* object) const;
  // Over the object's shapes (areas left out): the offset from the nearest point of the nearest
  // one to the point (zero inside) and its length. False, nothing written, without shapes.
  bool GetObjectDistance(const EGenericObject* object, const eng::Vec3& point, eng::Vec3& offset,
                         float* distance) const;
  // The same with each shape placed at the pose instead of the object's own.
  bool GetShapesDistance(const EGenericObject* object, const ETransform& pose, const eng::Vec3& point,
                         eng::Vec3& offset, float* distance) const;
  bool GetNearestShapeOffset(const EGenericObject* object, const eng::Vec3& point, eng::Vec3& offset) const override {
    return GetObjectDistance(object, point, offset, nullptr);
  }
  // The nearest hit along a–b on a shape that blocks the column, whose owner's actor kind is in
  // the mask and that belongs to neither ignored actor (either may be null). The fourth value is
  // not used.
  bool FindNearestIntersection(const eng::Vec3& a, const eng::Vec3& b, int32_t column, int32_t unused,
                               uint32_t kindMask, int32_t* objectOut, eng::Vec3* pointOut, const Actor* ignore1,
                               const Actor* ignore2) const;

  // The street graph's connected flag: the result of its last connectivity check.
  bool IsStreetGraphConnected(int32_t streetType) const;
  // While `zq_rf_debug` is on, the environment's debug drawing (shapes, box areas, street graphs)
  // and every search's own.
  void DebugDraw();

 private:
  using ActiveList = BLCachedList<ERouterSearch*>;
  struct Entry {
    std::unique_ptr<ERouterSearch> search;
    ActiveList::Node* active = nullptr;  // its node while it computes
  };
  // Enters a made search for its object (an old one is cancelled first) and, computing, on the
  // active list.
  void Enter(int32_t objectId, std::unique_ptr<ERouterSearch> search);
  void Start(int32_t kind, EGenericObject* object, const ETransform& start, const ERouterTarget* target,
             int32_t flags, int32_t value1, int32_t value2);
  // After the last entry of equal or larger weight, from the tail; else at the head.
  void Activate(Entry& entry);
  void Deactivate(Entry& entry);
  void Remove(int32_t objectId);

  // The environment's queries reuse scratch storage; the scene's const questions still use it.
  mutable ERouterEnvironment mEnvironment;
  int32_t mReserved = 0;
  // Stored shapes were read and no box merging has passed since (the scheduler's step ends it).
  bool mShapesRead = false;
  std::map<int32_t, Entry> mSearches;
  ActiveList mActive;
  std::vector<std::unique_ptr<ERouteTestPoint>> mRouteTests;
  const eng::Clock* mClock = &eng::SystemClock();
};
