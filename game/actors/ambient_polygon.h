// AmbientPolygon: an area of the map in which an ambient sound plays (a beach, a forest, a
// crowd). It owns one closed polygon and the file name of its sound; the scene enters it into
// the grid's ambient layer, and the sound is loaded as "mod:/Audio/Ambient/<name>".
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "game/objects/actor.h"

class Polygon;

class AmbientPolygon : public Actor {
 public:
  AmbientPolygon();
  ~AmbientPolygon() override;

  // Makes the class known to the scene's actor table (kind 0x20000).
  static void RegisterClass();

  // The map record: actor record, version, polygon record, sound name (narrow up to version
  // 256, wide after). Reading replaces the points. A newer version, a damaged polygon or a
  // sound name that leaves its device fails the read.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  // The archive form: actor, polygon, sound name. Reading adds the points to those held.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const Polygon* GetPolygon() const override { return mPolygon.get(); }

  std::unique_ptr<Polygon> mPolygon;  // closed
  BLWString mSoundName;
};
