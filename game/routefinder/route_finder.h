// ERouteFinder: the one object through which the game uses the route finder. What is here is the
// least of it that the street graphs and the collision environment need now (the facade's
// searches, scheduler, other queries and saved part complete it): it owns the collision
// environment, registers the scene's objects and virtual objects there, takes the scene's streets
// into the graph of their street type, and lets the map reader enter its streets as one batch.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/routefinder/router_environment.h"
#include "game/scene/scene_seams.h"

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
  // Forgets every street and obstacle.
  void Reset() override;

  // Game objects and virtual objects enter and leave the collision environment. An object that
  // gets shapes is marked registered; with exactly one box it takes its bounds from it.
  void AddObject(EGenericObject* object) override;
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
  void UpdateTerrainClass(Actor* actor) override { UpdateVirtualObject(actor); }
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override;
  float GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const override;
  bool HasBoxCollision(const eng::Vec3& halfExtents, const eng::Vec3& position, const eng::Mat3& rotation, int column,
                       int flags) const override;
  // --- Free positions ---
  // The environment's free-position search for the object (no box area); false for no object.
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override;
  // --- end of free positions ---
  // The scene's ground (terrain or floor) below the point.
  eng::Vec3 SnapPointToGround(const eng::Vec3& from) const override;
  // --- Followers and path following of game objects ---
  // The bottom of the object's first shape.
  bool GetCollisionBottom(const EGenericObject* object, float& bottom) const override;
  // --- end of followers ---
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
  // While `zq_rf_debug` is on, the environment's debug drawing (shapes, box areas, street graphs).
  void DebugDraw();

 private:
  // The environment's queries reuse scratch storage; the scene's const questions still use it.
  mutable ERouterEnvironment mEnvironment;
};
