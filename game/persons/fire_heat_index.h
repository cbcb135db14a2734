// The heat of fires as persons feel it, answered from a grid index of the fire objects' reach.
//
// A fire object adds its heat at a point for a person whose own fire object has the radius r
// when the point lies within r + the fire's range (its outer radius) of the fire's centre:
// fully within r of the centre, by the square of the share beyond that. The searches of idle
// doctors and engineers ask this for every candidate; the index files each fire in the grid
// cells its reach covers, so one question looks only at the fires whose reach can hold the
// point, in the same order as the full scan: the sums are the same, bit for bit.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/math.h"

class ActorList;
class EGenericObject;
class EScene;

// The heat one fire gives at the point (false: none, term untouched).
bool FireHeatTerm(const eng::Vec3& centre, float range, float heat, float ownRadius, const eng::Vec3& point,
                  float& term);

class FireHeatIndex {
 public:
  static constexpr float kCellSize = 256.0f;
  // Fires whose reach spans more cells than this along an axis are asked at every point.
  static constexpr int kMaxCellSpan = 64;
  // At most this many fire objects of the list are looked at.
  static constexpr int kMaxFires = 16384;
  // Coordinates beyond this are not filed in cells (their questions take the scan).
  static constexpr float kGridLimit = 1.0e9f;

  // The index of the list's active fire objects for persons whose fire object has the radius.
  void Build(const ActorList& fires, float ownRadius);
  // The sum of the fires of the house context (null: outside) at the point.
  float HeatAt(const EGenericObject* house, const eng::Vec3& point) const;
  float GetOwnRadius() const { return mOwnRadius; }
  int GetSourceCount() const { return static_cast<int>(mSources.size()); }

  // The full scan over the list: what HeatAt answers.
  static float Scan(const ActorList& fires, const EGenericObject* house, float ownRadius, const eng::Vec3& point);

 private:
  struct Source {
    eng::Vec3 centre;
    float range = 0.0f;
    float heat = 0.0f;
    const EGenericObject* house = nullptr;
  };
  void AddTerm(uint32_t source, const EGenericObject* house, const eng::Vec3& point, float& sum) const;

  float mOwnRadius = 0.0f;
  std::vector<Source> mSources;                          // in the list's order
  std::vector<std::pair<uint64_t, uint32_t>> mCells;     // (cell, source), sorted
  std::vector<uint32_t> mWide;                           // sources asked everywhere, ascending
};

// While one is open (searches open one around their candidates), EPerson::GetHeatAt answers from
// an index of the scene's active fire objects, built at the first question and kept until the
// last scope closes. Nothing may change the fire objects while a scope is open.
class FireHeatScope {
 public:
  FireHeatScope();
  ~FireHeatScope();
  FireHeatScope(const FireHeatScope&) = delete;
  FireHeatScope& operator=(const FireHeatScope&) = delete;
  // The open scope's index for the scene and radius (null when no scope is open).
  static const FireHeatIndex* Current(const EScene& scene, float ownRadius);
};
