/*
 * Keeps a polygon and a height as a zone, and finds the actors that touch it. The scene grid holds
 * the trigger under its bounding box; CheckObjects takes candidates from the grid and then tests
 * each against the polygon itself. That box comes with the actor record when a map is read, and is
 * worked out anew from polygon and height when the editor rebuilds the display. Both reading
 * methods collect this class's fields in locals first, so a failed read leaves those members as
 * they were, and enter the grid last.
 */
#include "game/actors/trigger.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/zone_prism.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Green, translucent (red, green, blue, alpha).
constexpr std::uint8_t kTriggerPrismColor[4] = {0, 255, 128, 64};

}  // namespace

Trigger::Trigger() : Actor(AK_TRIGGER), mPolygon(std::make_unique<Polygon>()) {
  mPolygon->mClosed = true;
  if (GetSceneEditor().Exists()) {
    mDisplay = std::make_unique<ZonePrism>(kTriggerPrismColor);
    mDisplay->SetVisible(false);
  }
}

// Defined here because the header just forward-declares Polygon and ZonePrism, and their
// unique_ptr members need the complete types to delete them.
Trigger::~Trigger() { mDisplay.reset(); }

void Trigger::RegisterClass() {
  RegisterActorClass(AK_TRIGGER, []() -> Actor* { return new Trigger(); });
}

// ---------------------------------------------------------------------------------------------
// Outline, height and display

void Trigger::SetPolygon(const Polygon& polygon) { mPolygon->CopyFrom(polygon); }

// Without an editor, or while the trigger is hidden, this stores the height and leaves the box and
// the grid entry unchanged.
void Trigger::SetHeight(float height) {
  mHeight = height;
  Refresh();
}

void Trigger::Refresh() {
  if (mShown && GetSceneEditor().Exists()) RebuildDisplay();
}

void Trigger::RebuildDisplay() {
  if (mDisplay == nullptr) mDisplay = std::make_unique<ZonePrism>(kTriggerPrismColor);
  // Fewer than three points enclose no area. The prism is hidden, and the box and grid entry keep
  // their last values.
  if (mPolygon->GetPointCount() < 3) {
    mDisplay->SetVisible(false);
    return;
  }
  mDisplay->Rebuild(*mPolygon, mHeight);
  SceneGrid* grid = GetSceneGrid();
  // The trigger leaves the grid before its box changes and enters again afterwards, because its
  // cells follow from the box.
  if (grid != nullptr) grid->RemoveObject(this, true);
  SetBoxFromPrism(*this, *mPolygon, mHeight);
  if (grid != nullptr) grid->AddObject(this);
  mDisplay->SetVisible(true);
}

void Trigger::EnterGrid() {
  // The grid answers the trigger checks: the stored box places the trigger in its cells.
  SceneGrid* grid = GetSceneGrid();
  if (grid == nullptr || IsBoxEmpty()) return;
  // Removing first keeps the trigger from standing in the grid twice when it is read a second
  // time.
  grid->RemoveObject(this, true);
  grid->AddObject(this);
}

void Trigger::SetShown(bool shown) {
  if (shown == mShown) return;
  // The flag is stored even when the outline has too few points to show, so a later Refresh knows
  // that the trigger wants to be visible.
  mShown = shown;
  if (shown && mPolygon->GetPointCount() <= 2) return;
  if (mDisplay != nullptr) mDisplay->SetVisible(shown);
}

// ---------------------------------------------------------------------------------------------
// Queries

void Trigger::CheckObjects(uint32_t kinds) {
  // Cleared before the early returns, so a trigger whose reports are used up gives an empty list
  // and not the result of the previous check.
  mFound.clear();
  if (mRepeatMode == RM_ONCE && mSuccessCount >= 1) return;
  // With a limit of 3 the fourth successful check is refused; a limit of 0 refuses from the start.
  if (mRepeatMode == RM_LIMITED && mSuccessCount >= mLimit) return;
  SceneGrid* grid = GetSceneGrid();
  if (grid == nullptr || !grid->FindObjectsNearObject(this, 0.0f, kinds)) return;
  // The flag is raised while the loop walks the grid's own result list, and no path leaves the
  // loop without lowering it.
  grid->mResultsInUse = true;
  for (Actor* actor : grid->GetResults()) {
    if (actor == this) continue;
    if (ZoneTouchesBox(*mPolygon, mBoxMin, mBoxMax, actor->GetBoxMin(), actor->GetBoxMax(), ZoneEdgeTest::Segments))
      mFound.push_back(actor);
  }
  grid->mResultsInUse = false;
  // The last found stands at the head.
  std::reverse(mFound.begin(), mFound.end());
  // One check counts as one success, however many actors it found.
  if (!mFound.empty()) ++mSuccessCount;
}

// ---------------------------------------------------------------------------------------------
// Area lights

std::vector<Trigger::LightPlacement> Trigger::GetAreaLightPlacements(float spacing) const {
  std::vector<LightPlacement> out;
  const int n = mPolygon->GetPointCount();
  // The negated comparison also turns away a NaN spacing. A spacing of 0 would keep the inner loop
  // below from advancing.
  if (n < 2 || !(spacing > 0.0f)) return out;
  for (int i = 0; i < n; ++i) {
    // The modulo joins the last point to the first. With just two points the same edge is walked
    // once in each direction.
    const eng::Vec3 p = mPolygon->GetPoint(i)->Position();
    const eng::Vec3 q = mPolygon->GetPoint((i + 1) % n)->Position();
    const eng::Vec3 v = q - p;
    const float length = v.Length();
    if (!(length > spacing)) continue;
    const eng::Vec3 u = v * (1.0f / length);
    const eng::Mat3 rotation = eng::LookAtRotation(v);
    // Corners get no light: an edge of length 10 with spacing 4 has lights at 4 and 8, and one of
    // length 8 has a single light at 4.
    for (float d = spacing; d < length; d += spacing) out.push_back({p + u * d, rotation});
  }
  return out;
}

int Trigger::CreateAreaLights(const BLWString& name, float spacing) {
  const std::vector<LightPlacement> places = GetAreaLightPlacements(spacing);
  if (places.empty()) return 0;
  EScene* scene = EScene::Get();
  PrototypeLookup* lookup = GetPrototypeLookup();
  Prototype* prototype = lookup != nullptr ? lookup->GetPrototype(BLWString(kAreaLightPrototype)) : nullptr;
  if (scene == nullptr || prototype == nullptr) {
    BLConsolePrintf("?Trigger %d: the area-light prototype cannot be loaded", mID);
    return 0;
  }
  int made = 0;
  for (const LightPlacement& place : places) {
    Actor* actor = scene->AddObjectFromPrototype(prototype, -1);
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr) continue;
    object->SetName(name);
    object->SetTransformAndPlace(place.position, place.rotation);
    ++made;
  }
  return made;
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool Trigger::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  // The version goes ahead of the fields because ReadFromStream picks the form of the name filter
  // by it. The order here must match the order there.
  if (!WriteStreamUInt32(file, RecordVersion::kTrigger)) return false;
  if (!WriteStreamBytes(file, &mHeight, 4)) return false;
  if (!WriteStreamUInt32(file, static_cast<uint32_t>(mFlags))) return false;
  if (!WriteStreamWString(file, mNameFilter)) return false;
  return mPolygon->WriteToStream(file);
}

bool Trigger::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Trigger");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Trigger %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kTrigger) {
    BLConsolePrintf("?Trigger %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  float height = kDefaultHeight;
  uint32_t flags = 0;
  BLWString filter;
  bool ok = ReadStreamBytes(file, &height, 4) && ReadStreamUInt32(file, flags);
  // Records below version 257 hold no filter, so it stays empty for them.
  if (ok && version == 257) {
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    if (ok) filter = narrow.ToWide();
  } else if (ok && version >= 258) {
    ok = ReadStreamWString(file, filter);
  }
  if (!ok || !std::isfinite(height)) {
    BLConsolePrintf("?Trigger %d: the record is cut short or damaged", mID);
    return false;
  }
  Polygon polygon;
  polygon.mRecordUndo = false;
  if (!polygon.ReadFromStream(file)) {
    BLConsolePrintf("?Trigger %d: the polygon is cut short or damaged", mID);
    return false;
  }
  mHeight = height;
  mFlags = static_cast<int32_t>(flags);
  mNameFilter = filter;
  mPolygon->CopyFrom(polygon);
  // Set after the copy, so the outline is closed whatever the record's polygon said.
  mPolygon->mClosed = true;
  SceneEditor& editor = GetSceneEditor();
  // The box read with the actor record places the trigger first; a shown trigger in the editor
  // then replaces it with one computed from the polygon.
  EnterGrid();
  if (editor.Exists()) {
    if (mShown) RebuildDisplay();
    editor.OnTriggerRead(this);
  }
  return true;
}

// Unlike the map record, this form also carries the running state: active, shown, repeat mode,
// limit and success count. SerializeFrom must read the fields in the same order.
bool Trigger::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive) || !mPolygon->SerializeTo(archive)) return false;
  archive.WriteFloat(mHeight);
  archive.WriteInt32(mFlags);
  archive.WriteWString(mNameFilter);
  archive.WriteBool(mActive);
  archive.WriteBool(mShown);
  archive.WriteBool(mThirdFlag);
  archive.WriteInt32(mRepeatMode);
  archive.WriteInt32(mLimit);
  archive.WriteInt32(mSuccessCount);
  return true;
}

bool Trigger::SerializeFrom(BLArchive& archive) {
  // The polygon is read aside and taken over only once every later field has been checked.
  Polygon polygon;
  polygon.mRecordUndo = false;
  if (!Actor::SerializeFrom(archive) || !polygon.SerializeFrom(archive)) return false;
  float height = kDefaultHeight;
  int32_t flags = 0, repeat = RM_ALWAYS, limit = 0, successes = 0;
  BLWString filter;
  bool active = true, shown = true, third = false;
  archive.ReadFloat(height);
  archive.ReadInt32(flags);
  archive.ReadWString(filter);
  archive.ReadBool(active);
  archive.ReadBool(shown);
  archive.ReadBool(third);
  archive.ReadInt32(repeat);
  archive.ReadInt32(limit);
  archive.ReadInt32(successes);
  // The single reads go unchecked, and this one test covers them all before any of the values is
  // taken over.
  if (archive.HasFailed()) return false;
  if (!std::isfinite(height)) {
    archive.SetFailed();
    return false;
  }
  AdoptReadPolygon(*mPolygon, polygon);
  mHeight = height;
  mFlags = flags;
  mNameFilter = filter;
  mActive = active;
  mThirdFlag = third;
  mRepeatMode = repeat;
  mLimit = limit;
  mSuccessCount = successes;
  EnterGrid();
  // Goes through SetShown rather than assigning the flag, so that the visibility of the prism
  // follows it.
  SetShown(shown);
  return true;
}
