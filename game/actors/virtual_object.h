// VirtualObject: an invisible zone of the map, a polygon raised into a prism, with its own copy
// of a terrain class that tells the route finder who may pass and how fast, and a few surface
// flags (footprints, snow, dust with a dust effect). Missions find zones by name, switch their
// class at run time and ask which objects stand inside them.
#pragma once

#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/objects/actor.h"
#include "game/scene/terrain_class.h"

class Polygon;
class ZonePrism;

class VirtualObject : public Actor {
 public:
  static constexpr float kDefaultHeight = 512.0f;
  // The approach kind that asks for a point inside the zone.
  static constexpr int kApproachInside = 40;
  // Random points tried before the approach falls back to the first polygon point.
  static constexpr int kApproachTries = 11;

  VirtualObject();
  ~VirtualObject() override;

  // Makes the class known to the scene's actor table (kind 0x40).
  static void RegisterClass();

  // The map record: actor record, version, height, class name, polygon, three flags, dust effect
  // file. Older versions lack the later fields; a newer version, a damaged polygon or a short
  // record fails the read.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override;
  // The class name (once in full, then by its index in the network string table) and the
  // visible flag, each when it differs from the shadow copy's.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  const Polygon* GetPolygon() const override { return mPolygon.get(); }
  const VirtualTerrainValues* GetVirtualTerrain() const override { return &mTerrainValues; }

  // Copies the registry's class of that name; an empty or unknown name changes nothing. The
  // grid's values (GetVirtualTerrain) follow at the next rebuild.
  void AddTerrainClass(const BLString& name);
  void SetPolygon(const Polygon& polygon);
  void SetHeight(float height);
  float GetHeight() const { return mHeight; }
  // Rebuilds (box, grid cells, display) and tells the route finder.
  void Refresh();
  // The same, only when the polygon changed since the last rebuild.
  void RefreshIfChanged();
  // Shows or hides the zone. The editor may not hide the zone selected in its tool.
  void SetVisible(bool visible);
  bool IsVisible() const { return mVisible; }
  // Whether the centre of the game object's box lies inside the polygon.
  bool ContainsObject(int32_t objectId) const;
  // Fills the found-objects list with the visible actors of the kinds that stand in the prism,
  // the last found at the head.
  void CheckObjects(uint32_t kinds);
  const std::vector<Actor*>& GetFoundObjects() const { return mFound; }

  const TerrainClass& GetTerrainClass() const { return mClass; }
  bool HasDisplay() const { return mDisplay != nullptr; }
  const ZonePrism* GetDisplay() const { return mDisplay.get(); }

  std::unique_ptr<Polygon> mPolygon;  // closed
  int32_t mPolygonChangeSeen = -1;
  float mHeight = kDefaultHeight;
  bool mFootprints = false;
  bool mSnowEffects = false;
  bool mDustEffects = false;
  BLString mDustEffectFile;

 private:
  // Rebuilds when the polygon changed since the last rebuild, or always when forced.
  void Rebuild(bool force);
  void UpdateTerrainValues();

  std::unique_ptr<ZonePrism> mDisplay;
  TerrainClass mClass;
  VirtualTerrainValues mTerrainValues;
  bool mVisible = false;
  std::vector<Actor*> mFound;
};
