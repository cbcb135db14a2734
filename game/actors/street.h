// Street: a centre line with a half-width per segment, from which the left and right edge lines
// are derived. The route finder keeps one street graph per street type (cars, water) and plans
// vehicle and boat routes along them; traffic keeps to one of the edges.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/color.h"
#include "game/objects/actor.h"
#include "game/routefinder/street_type.h"
#include "game/scene/terrain_class.h"

class Polygon;
struct PolygonPoint;

class Street : public Actor {
 public:
  // Street::ST_CARSTREET and Street::ST_WATERSTREET name the route finder's street types.
  using enum RouterStreetType;
  // The half-width a new segment gets when neither neighbour has one.
  static constexpr float kDefaultHalfWidth = 200.0f;

  Street();
  ~Street() override;

  // Makes the class known to the scene's actor table (kind 0x1000).
  static void RegisterClass();

  // The map record: actor record, version, centre line, one half-width per segment, type and
  // class name. A version newer than this program writes, a damaged centre line or a short
  // record fails the read.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const Polygon* GetPolygon() const override { return mCenter.get(); }

  // Moves the street into the graph of the other type when it differs.
  void SetStreetType(int32_t type);
  int32_t GetStreetType() const { return mStreetType; }
  // The half-width of the segment that starts at the point (the last point: its predecessor's);
  // 0 when none is set.
  float GetWidth(const PolygonPoint* point) const;
  // Stores the half-width under the point's identifier, recomputes the edges and tells the route
  // finder with the rebuild argument.
  void SetWidth(const PolygonPoint* point, float halfWidth, int rebuild);
  // After the centre line changed: segments without a half-width take their predecessor's,
  // else their successor's, else the default.
  void FillMissingWidths();
  // Rebuilds both edge lines; corners are mitred, near-straight bends and U-turns are not.
  void ComputeEdges();

  // The registry's class of the street (null when its name is unknown).
  TerrainClass* GetTerrainClass() const { return mClass.Get(); }
  void SetTerrainClassName(const BLString& name) { mClass.SetName(name); }
  const BLString& GetTerrainClassName() const { return mClass.GetName(); }

  // The editor's colours: the centre line's, and the edge lines'.
  eng::Color GetCenterColor(bool highlighted) const;
  static eng::Color GetEdgeColor(bool highlighted);
  static eng::Color GetEdgeBoxColor() { return {255, 255, 160, 255}; }
  // Editor drawing: centre line, edges and (highlighted) the boxes at the right edge's points.
  void Draw(bool highlighted);

  std::unique_ptr<Polygon> mCenter;  // open
  std::unique_ptr<Polygon> mLeft;
  std::unique_ptr<Polygon> mRight;
  int32_t mCenterChangeSeen = -1;
  int32_t mStreetType = ST_CARSTREET;
  TerrainClassRef mClass;
  std::map<int32_t, float> mHalfWidths;  // by centre point identifier

 private:
  // The stored half-width of the point itself, if any.
  const float* OwnWidth(const PolygonPoint* point) const;
  void StoreWidth(const PolygonPoint* point, float halfWidth);
};

// The editor's drawing of every street of the scene while no game runs.
void DrawSceneStreets();
