/*
 * Keeps a map zone's outline, height and terrain class in step with the scene grid, the route
 * finder and the editor's display. Rebuild is the meeting point: it takes the zone out of the
 * grid, recomputes the terrain values and the box, and puts it back, while its callers tell the
 * route finder. SetPolygon and AddTerrainClass only store, so their effect waits for a refresh.
 * The readers parse a record or archive into locals and hand them over only after the checks pass.
 * Network deltas compare the zone with its shadow copy and send just the class name and the
 * visible flag.
 */
#include "game/actors/virtual_object.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "engine/profiling.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/zone_prism.h"
#include "game/objects/generic_object.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "net/net_string_table.h"

namespace {

constexpr const char* kVirtualDefaultClass = "Freely accessible";
// Light blue, translucent (red, green, blue, alpha).
constexpr std::uint8_t kVirtualPrismColor[4] = {0, 128, 255, 64};

// The dust effect is loaded by the movement actions: a name from a map or a savegame must stay
// on its device.
bool DustFileAcceptable(const BLString& name) { return name.IsEmpty() || BLUrlStaysInDevice(name.GetText()); }

// Gives null for a missing actor and for one of another class, so callers need a single test.
VirtualObject* AsVirtual(Actor* actor) { return actor != nullptr ? dynamic_cast<VirtualObject*>(actor) : nullptr; }

}  // namespace

VirtualObject::VirtualObject() : Actor(AK_VIRTUAL_OBJECT), mPolygon(std::make_unique<Polygon>()) {
  mPolygon->mClosed = true;
  // Starting from the fresh polygon's own count keeps RefreshIfChanged idle until the outline
  // really changes.
  mPolygonChangeSeen = mPolygon->mChangeCount;
  AddTerrainClass(BLString(kVirtualDefaultClass));
}

VirtualObject::~VirtualObject() {
  SetVisible(false);
  mDisplay.reset();
}

void VirtualObject::RegisterClass() {
  RegisterActorClass(AK_VIRTUAL_OBJECT, []() -> Actor* { return new VirtualObject(); });
}

// ---------------------------------------------------------------------------------------------
// Class, outline and height

void VirtualObject::AddTerrainClass(const BLString& name) {
  // A zone keeps its present class when the name is empty, the registry does not exist or the name
  // is not found. On success the registry's spelling of the name is stored, not the caller's.
  if (name.IsEmpty()) return;
  const TerrainClassRegistry* registry = TerrainClassRegistry::Get();
  const TerrainClass* found = registry != nullptr ? registry->Find(name) : nullptr;
  if (found == nullptr) return;
  mClass.SetName(found->GetName());
  for (int c = 0; c < TerrainClass::kColumnCount; ++c) mClass.SetColumn(c, found->GetColumn(c));
}

void VirtualObject::UpdateTerrainValues() {
  mTerrainValues.car = mClass.GetColumn(1);
  mTerrainValues.offroad = mClass.GetColumn(3);
  mTerrainValues.boat = mClass.GetColumn(5);
  mTerrainValues.ship = mClass.GetColumn(6);
  mTerrainValues.diver = mClass.GetColumn(7);
  mTerrainValues.civilian = mClass.GetColumn(9);
  mTerrainValues.virtualFloor = mClass.GetColumn(14);
  mTerrainValues.height = mHeight;
  mTerrainValues.footprints = mFootprints;
  mTerrainValues.dustEffects = mDustEffects;
}

// Box, grid cells and display still describe the old outline after this call. Refresh brings them
// up to date, and CheckObjects does so by itself when the change count has moved.
void VirtualObject::SetPolygon(const Polygon& polygon) { mPolygon->CopyFrom(polygon); }

void VirtualObject::SetHeight(float height) {
  mHeight = height;
  // Forced, because a new height does not touch the polygon's change count.
  Rebuild(true);
  GetSceneRouteFinder().UpdateVirtualObject(this);
}

void VirtualObject::Refresh() {
  Rebuild(true);
  GetSceneRouteFinder().UpdateVirtualObject(this);
}

void VirtualObject::RefreshIfChanged() {
  if (mPolygon->mChangeCount == mPolygonChangeSeen) return;
  Refresh();
}

void VirtualObject::Rebuild(bool force) {
  if (!force && mPolygon->mChangeCount == mPolygonChangeSeen) return;
  // Noted before the point test, so an outline too short to build is not tried again until it
  // changes.
  mPolygonChangeSeen = mPolygon->mChangeCount;
  // Two points or fewer enclose no area: the zone is hidden, and its box and terrain values keep
  // their last state.
  if (mPolygon->GetPointCount() <= 2) {
    SetVisible(false);
    return;
  }
  // Any rebuild with three or more points also shows a zone that was hidden. The flag is set
  // directly because SetVisible could start a second rebuild inside this one.
  mVisible = true;
  const bool editing = !IsGameRunning();
  // A display is created only while editing. One left from editing is kept during a running game,
  // but rebuilt hidden.
  if (editing && mDisplay == nullptr) mDisplay = std::make_unique<ZonePrism>(kVirtualPrismColor);
  if (mDisplay != nullptr) {
    mDisplay->Rebuild(*mPolygon, mHeight);
    mDisplay->SetVisible(editing);
  }
  SceneGrid* grid = GetSceneGrid();
  if (grid != nullptr) grid->RemoveObject(this, true);
  // The grid marks its vertices by these values when the zone enters and clears them by the same
  // values when it leaves: they change only while the zone is out of the grid.
  UpdateTerrainValues();
  // The box changes between removal and return, so the grid drops the zone with its old box and
  // takes it in with the new one.
  SetBoxFromPrism(*this, *mPolygon, mHeight);
  if (grid != nullptr) grid->AddObject(this);
}

void VirtualObject::SetVisible(bool visible) {
  if (visible == mVisible) return;
  SceneEditor& editor = GetSceneEditor();
  if (!visible && editor.Exists() && editor.GetSelectedVirtualObject() == this) return;
  mVisible = visible;
  if (!visible) {
    mDisplay.reset();
    // While the editor exists, a hidden zone stays in the grid and loses only its display.
    if (!editor.Exists()) {
      SceneGrid* grid = GetSceneGrid();
      if (grid != nullptr) grid->RemoveObject(this, true);
    }
    return;
  }
  // Hiding drops the display, so showing again normally rebuilds. If the outline has two points or
  // fewer, Rebuild calls back with false and the zone ends up hidden again.
  if (mDisplay == nullptr) {
    Rebuild(true);
    GetSceneRouteFinder().UpdateVirtualObject(this);
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

bool VirtualObject::ContainsObject(int32_t objectId) const {
  const EScene* scene = EScene::Get();
  const Actor* object = scene != nullptr ? static_cast<const Actor*>(scene->FindGenericObject(objectId)) : nullptr;
  if (object == nullptr) return false;
  // Only x and y count, so an object far above or below the prism is still inside. The live
  // polygon is tested, which needs no rebuild first.
  const eng::Vec4 centre = object->GetCenter();
  return mPolygon->Contains(centre.x, centre.y);
}

void VirtualObject::CheckObjects(uint32_t kinds) {
  mFound.clear();
  // The search and the test below rely on the stored box, so a changed outline must be rebuilt
  // before them.
  if (mPolygon->mChangeCount != mPolygonChangeSeen) Refresh();
  SceneGrid* grid = GetSceneGrid();
  if (grid == nullptr || !grid->FindObjectsNearObject(this, 0.0f, kinds)) return;
  // Marks the grid's shared result list as taken for as long as the loop walks it.
  grid->mResultsInUse = true;
  for (Actor* actor : grid->GetResults()) {
    if (actor == this || actor->IsHidden()) continue;
    if (ZoneTouchesBox(*mPolygon, mBoxMin, mBoxMax, actor->GetBoxMin(), actor->GetBoxMax(), ZoneEdgeTest::Lines))
      mFound.push_back(actor);
  }
  grid->mResultsInUse = false;
  // The last found stands at the head.
  std::reverse(mFound.begin(), mFound.end());
}

eng::Vec4 VirtualObject::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType,
                                          eng::Vec4* direction) const {
  if (actionType != kApproachInside) return Actor::GetApproachPoint(out, other, actionType, direction);
  const float width = mBoxMax.x - mBoxMin.x, depth = mBoxMax.y - mBoxMin.y;
  // Draws random points in the bounding box until one falls inside the polygon. With x from 100 to
  // 300, r1 = 0.25 gives x = 150. A polygon filling half its box misses all 11 tries about once in
  // 2048 calls.
  for (int i = 0; i < kApproachTries; ++i) {
    const float r1 = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max);
    const float r2 = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max);
    const float x = mBoxMin.x + r1 * width, y = mBoxMin.y + r2 * depth;
    if (mPolygon->Contains(x, y)) {
      out = {x, y, mBoxMin.z, 1.0f};
      return out;
    }
  }
  // The fallback lies on the outline rather than within it; a polygon without points yields the
  // box's minimum corner.
  const PolygonPoint* first = mPolygon->GetPoint(0);
  out = {first != nullptr ? first->x : mBoxMin.x, first != nullptr ? first->y : mBoxMin.y, mBoxMin.z, 1.0f};
  return out;
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool VirtualObject::WriteToStream(BLFile* file) {
  // The order of fields must match ReadFromStream. The visible flag is not part of this record.
  if (!Actor::WriteToStream(file)) return false;
  if (!WriteStreamUInt32(file, RecordVersion::kVirtualObject)) return false;
  if (!WriteStreamBytes(file, &mHeight, 4)) return false;
  if (!WriteStreamString(file, mClass.GetName())) return false;
  if (!mPolygon->WriteToStream(file)) return false;
  const uint8_t flags[3] = {mFootprints ? uint8_t{1} : uint8_t{0}, mSnowEffects ? uint8_t{1} : uint8_t{0},
                            mDustEffects ? uint8_t{1} : uint8_t{0}};
  if (!WriteStreamBytes(file, flags, 3)) return false;
  return WriteStreamString(file, mDustEffectFile);
}

bool VirtualObject::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("VirtualObject");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  float height = kDefaultHeight;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Virtual object %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kVirtualObject) {
    BLConsolePrintf("?Virtual object %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  BLString className;
  bool ok = ReadStreamBytes(file, &height, 4);
  // Version 257 brought the class name, 258 the footprints flag, 259 snow, 260 dust and its file.
  // A version 258 record thus reads one flag and leaves snow and dust off; one older than 257
  // leaves the name empty, which keeps the current class.
  if (ok && version >= 257) ok = ReadStreamString(file, className);
  if (!ok || !std::isfinite(height)) {
    BLConsolePrintf("?Virtual object %d: the record is cut short or damaged", mID);
    return false;
  }
  Polygon polygon;
  polygon.mRecordUndo = false;
  if (!polygon.ReadFromStream(file)) {
    BLConsolePrintf("?Virtual object %d: the polygon is cut short or damaged", mID);
    return false;
  }
  uint8_t flags[3] = {0, 0, 0};
  BLString dustFile;
  if (version >= 258) ok = ReadStreamBytes(file, &flags[0], 1);
  if (ok && version >= 259) ok = ReadStreamBytes(file, &flags[1], 1);
  if (ok && version >= 260) ok = ReadStreamBytes(file, &flags[2], 1) && ReadStreamString(file, dustFile);
  if (!ok) {
    BLConsolePrintf("?Virtual object %d: the record is cut short", mID);
    return false;
  }
  if (!DustFileAcceptable(dustFile)) {
    BLConsolePrintf("?Virtual object %d: the dust effect file leaves its folder", mID);
    return false;
  }
  mHeight = height;
  AddTerrainClass(className);
  mPolygon->CopyFrom(polygon);
  // A zone's outline is closed whatever the record said.
  mPolygon->mClosed = true;
  mFootprints = flags[0] != 0;
  mSnowEffects = flags[1] != 0;
  mDustEffects = flags[2] != 0;
  mDustEffectFile = dustFile;
  Refresh();
  if (GetSceneEditor().Exists()) GetSceneEditor().OnVirtualObjectRead(this);
  return true;
}

bool VirtualObject::SerializeTo(BLArchive& archive) {
  // Unlike the map record, this form stores the visible flag and adds no version number of its
  // own, so SerializeFrom must read exactly these fields in this order.
  if (!Actor::SerializeTo(archive) || !mPolygon->SerializeTo(archive)) return false;
  archive.WriteFloat(mHeight);
  archive.WriteString(mClass.GetName());
  archive.WriteBool(mFootprints);
  archive.WriteBool(mVisible);
  archive.WriteBool(mSnowEffects);
  archive.WriteBool(mDustEffects);
  archive.WriteString(mDustEffectFile);
  return true;
}

bool VirtualObject::SerializeFrom(BLArchive& archive) {
  // The polygon is read aside and taken over only once every later field has been checked.
  Polygon polygon;
  polygon.mRecordUndo = false;
  if (!Actor::SerializeFrom(archive) || !polygon.SerializeFrom(archive)) return false;
  float height = kDefaultHeight;
  BLString className, dustFile;
  bool footprints = false, visible = false, snow = false, dust = false;
  archive.ReadFloat(height);
  archive.ReadString(className);
  archive.ReadBool(footprints);
  archive.ReadBool(visible);
  archive.ReadBool(snow);
  archive.ReadBool(dust);
  archive.ReadString(dustFile);
  // One check covers all the reads above, since nothing has been taken over into the zone's own
  // fields yet.
  if (archive.HasFailed()) return false;
  if (!std::isfinite(height) || !DustFileAcceptable(dustFile)) {
    BLConsolePrintf("?Virtual object %d: the archive holds a damaged height or dust effect file", mID);
    archive.SetFailed();
    return false;
  }
  AdoptReadPolygon(*mPolygon, polygon);
  mHeight = height;
  AddTerrainClass(className);
  mFootprints = footprints;
  mVisible = visible;
  mSnowEffects = snow;
  mDustEffects = dust;
  mDustEffectFile = dustFile;
  // A shadow only holds values for comparison; refreshing it would enter it in the grid and the
  // route finder as a second zone.
  if (!IsNetShadow()) Refresh();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Network delta

int VirtualObject::WriteDelta(BLArchive& archive, int mode) {
  VirtualObject* shadow = AsVirtual(mNetShadow);
  int result = Actor::WriteDelta(archive, mode);
  // Without a shadow everything counts as changed and is sent in full. Classes are compared by
  // name only, ignoring case, so differing columns under the same name are not noticed.
  const bool classChanged = shadow == nullptr || BLAnsiCompareNoCase(shadow->mClass.GetName().GetText(), mClass.GetName().GetText()) != 0;
  const bool visibleChanged = shadow == nullptr || shadow->mVisible != mVisible;
  // Asking writes none of this class's fields and leaves the shadow alone: 2 reports a change
  // here, otherwise the base class's answer stands.
  if (mode == DM_ASK) return classChanged || visibleChanged ? 2 : result;
  archive.WriteBool(classChanged);
  if (classChanged) {
    GetNetStringTable().WriteString(archive, mClass.GetName());
    if (shadow != nullptr) {
      // The shadow takes over what was just written, so the next call sends only later changes.
      shadow->mClass.SetName(mClass.GetName());
      for (int c = 0; c < TerrainClass::kColumnCount; ++c) shadow->mClass.SetColumn(c, mClass.GetColumn(c));
    }
  }
  archive.WriteBool(visibleChanged);
  if (visibleChanged) {
    archive.WriteUInt8(mVisible ? 1 : 0);
    if (shadow != nullptr) shadow->mVisible = mVisible;
  }
  if (classChanged || visibleChanged) {
    mSyncAge = 0;
    // Raises a base result of 0 to 1 but leaves a higher one as it is.
    result = std::max(result, 1);
  }
  return result;
}

bool VirtualObject::ReadDelta(BLArchive& archive) {
  if (!Actor::ReadDelta(archive)) return false;
  bool classChanged = false, visibleChanged = false;
  BLString className;
  uint8_t visible = 0;
  archive.ReadBool(classChanged);
  // Checked before the flag is used, because it decides whether a string follows in the archive.
  if (archive.HasFailed()) return false;
  if (classChanged && !GetNetStringTable().ReadString(archive, className)) return false;
  archive.ReadBool(visibleChanged);
  if (visibleChanged) archive.ReadUInt8(visible);
  if (archive.HasFailed()) return false;
  if (classChanged) {
    AddTerrainClass(className);
    GetSceneRouteFinder().UpdateTerrainClass(this);
  }
  if (visibleChanged) {
    // The shadow gets the received value too, so a later WriteDelta does not report it as a local
    // change.
    if (VirtualObject* shadow = AsVirtual(mNetShadow)) shadow->mVisible = visible != 0;
    SetVisible(visible != 0);
  }
  return true;
}
