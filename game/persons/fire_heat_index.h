// The heat of fires as persons feel it, answered from a grid index of the fire objects' reach.
//
// A fire object adds its heat at a point for a person whose own fire object has the radius r
// when the point lies within r + the fire's range (its outer radius) of the fire's centre:
// fully within r of the centre, by the square of the share beyond that. The searches of idle
// doctors and engineers ask this for every candidate; the index files each fire in the cells of
// a grid over the fires' box that its reach (padded for rounding) covers, so one question looks
// only at the fires whose reach can hold the point, in the same order as the full scan: the sums
// are the same, bit for bit. Fires that reach very far are asked at every point.
//
// Main thread only.
#pragma once

#include <cstdint>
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
  // Cells are about one per fire over the fires' box, never smaller than this.
  static constexpr float kMinCellSize = 64.0f;
  // Fires reaching farther than this (or beyond kGridLimit) are asked at every point.
  static constexpr float kMaxFiledReach = 8192.0f;
  static constexpr float kGridLimit = 1.0e9f;
  // At most this many fire objects of the list are looked at.
  static constexpr int kMaxFires = 16384;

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
  // A fire filed in the cells of its padded reach.
  struct Filed {
    uint32_t source;
    float x0, x1, y0, y1;
  };
  void AddTerm(uint32_t source, const EGenericObject* house, const eng::Vec3& point, float& sum) const;
  // The cell column and row of a coordinate, clamped to the grid.
  int ColumnOf(float x) const;
  int RowOf(float y) const;

  float mOwnRadius = 0.0f;
  std::vector<Source> mSources;     // in the list's order
  std::vector<Filed> mFiled;
  std::vector<uint32_t> mWide;      // sources asked everywhere, ascending
  // The grid: cell (column, row) holds mCellSources[mCellStart[i] .. mCellStart[i + 1]) with
  // i = row × columns + column, ascending by source.
  double mCellSize = 0.0;
  double mLeft = 0.0;
  double mBottom = 0.0;
  int mColumns = 0;
  int mRows = 0;
  std::vector<uint32_t> mCellStart;
  std::vector<uint32_t> mCellSources;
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
