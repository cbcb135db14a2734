/*
 * Keeps an ambient sound area in two stored forms, the map record and the archive. Both put the
 * actor's part first, then the polygon and the sound name, and both reject a name that would lead
 * out of its device before it reaches mSoundName. The map read works on a scratch polygon and
 * commits at the end, whereas the archive read fills the held polygon directly.
 */
#include "game/actors/ambient_polygon.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "engine/profiling.h"
#include "game/scene/actor_classes.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The sound is loaded from the ambient folder of the "mod:" device: a name from a map or a
// savegame must stay there.
bool SoundNameAcceptable(const BLWString& name) { return BLPathStaysInDevice(name.GetText()); }

}  // namespace

AmbientPolygon::AmbientPolygon() : Actor(AK_AMBIENT_POLYGON), mPolygon(std::make_unique<Polygon>()) {
  mPolygon->mClosed = true;
}

// Defined here because the header only declares Polygon, and deleting it needs the complete type.
AmbientPolygon::~AmbientPolygon() { mPolygon.reset(); }

void AmbientPolygon::RegisterClass() {
  RegisterActorClass(AK_AMBIENT_POLYGON, []() -> Actor* { return new AmbientPolygon(); });
}

bool AmbientPolygon::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  // The version follows the actor record here, so a reader has to get through the actor part
  // before it can judge the version.
  if (!WriteStreamUInt32(file, RecordVersion::kAmbientPolygon)) return false;
  if (!mPolygon->WriteToStream(file)) return false;
  return WriteStreamWString(file, mSoundName);
}

bool AmbientPolygon::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("AmbientPolygon");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Ambient polygon %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kAmbientPolygon) {
    BLConsolePrintf("?Ambient polygon %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  // Read into a scratch polygon, so a damaged record or a refused name leaves the held points and
  // sound alone.
  Polygon polygon;
  polygon.mRecordUndo = false;
  if (!polygon.ReadFromStream(file)) {
    BLConsolePrintf("?Ambient polygon %d: the polygon is cut short or damaged", mID);
    return false;
  }
  BLWString name;
  bool ok = false;
  // Version 256 still has the narrow name; 257 is the first with the wide one.
  if (version > 256) {
    ok = ReadStreamWString(file, name);
  } else {
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    if (ok) name = narrow.ToWide();
  }
  if (!ok) {
    BLConsolePrintf("?Ambient polygon %d: the sound name is cut short", mID);
    return false;
  }
  if (!SoundNameAcceptable(name)) {
    BLConsolePrintf("?Ambient polygon %d: the sound name leaves its folder", mID);
    return false;
  }
  mPolygon->CopyFrom(polygon);
  mSoundName = name;
  // The editor is told last, when the polygon and the name are already the new ones.
  if (GetSceneEditor().Exists()) GetSceneEditor().OnAmbientPolygonRead(this, mName);
  return true;
}

bool AmbientPolygon::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive) || !mPolygon->SerializeTo(archive)) return false;
  archive.WriteWString(mSoundName);
  return true;
}

bool AmbientPolygon::SerializeFrom(BLArchive& archive) {
  // The points go straight into mPolygon, so a failure at the sound name further down leaves them
  // there while mSoundName keeps its old value.
  if (!Actor::SerializeFrom(archive) || !mPolygon->SerializeFrom(archive)) return false;
  BLWString name;
  archive.ReadWString(name);
  if (archive.HasFailed()) return false;
  if (!SoundNameAcceptable(name)) {
    BLConsolePrintf("?Ambient polygon %d: the sound name leaves its folder", mID);
    // Marks the whole archive as failed, since the name was read without a fault and the archive
    // would not know of the refusal.
    archive.SetFailed();
    return false;
  }
  mSoundName = name;
  return true;
}
