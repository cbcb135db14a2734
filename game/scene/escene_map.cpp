// The scene block of the map file: EScene::WriteMap writes the whole scene in the current map
// version, EScene::ReadMap reads that version and every older one, filling what an older file
// lacks with defaults. Fields are raw little-endian values without tags (baselib/mapstream.h);
// every actor record is written and read by the actor's own class, made through the scene's
// kind table.
//
// The reader is bounded: every count and section length is held to the bytes left before
// anything is made for it, and the version and the map size are checked before the scene is
// cleared. Any later failure clears the scene again and puts the ground and the light of before back,
// so a refused file never leaves half a map.
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <set>
#include <map>
#include <vector>

#include "baselib/checked_number.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "baselib/rand15.h"
#include "baselib/rand15_state.h"
#include "game/actors/entry_exit_point.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/map_placeholder.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/traffic_light.h"
#include "game/scene/actor_classes.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_streamer.h"
#include "game/scene/weather.h"

namespace {

constexpr uint32_t kMapVersion = RecordVersion::kSceneBlock;
constexpr uint32_t kMapSize = 513;
constexpr int64_t kHeightBytes = static_cast<int64_t>(kMapSize) * kMapSize * 2;
constexpr int kReservedBytes = 1 + 5 * 4;
constexpr const char* kDefaultGradient = "default.tga";
// The smallest stored forms, for holding counts to the bytes left.
constexpr int64_t kSmallestRecord = 4;       // an actor record begins with at least a word
constexpr int64_t kSmallestString = 5;       // count and terminator
constexpr int64_t kSmallestWideString = 6;   // count and wide terminator

// Writing raw fields; every writer answers whether all its bytes went out.
bool PutU32(BLFile* f, uint32_t v) { return WriteStreamUInt32(f, v); }
bool PutI32(BLFile* f, int32_t v) { return WriteStreamInt32(f, v); }
bool PutF32(BLFile* f, float v) { return WriteStreamUInt32(f, std::bit_cast<uint32_t>(v)); }
bool PutByte(BLFile* f, uint8_t v) { return f->Write(&v, 1) == 1; }

// A count list of the actors of one registry, each record written by its class.
bool PutActors(BLFile* f, const ActorRegistry& registry) {
  if (!PutU32(f, static_cast<uint32_t>(registry.GetCount()))) return false;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node))
    if (!node->mValue->WriteToStream(f)) return false;
  return true;
}

// A section whose byte length precedes it: `body` writes the section after a placeholder that
// is filled in afterwards.
template <class Body>
bool PutSized(BLFile* f, Body body) {
  const int start = f->GetPosition();
  if (!PutU32(f, 0) || !body()) return false;
  const int end = f->GetPosition();
  if (f->Seek(start, 0) != start || !PutU32(f, static_cast<uint32_t>(end - start - 4))) return false;
  return f->Seek(end, 0) == end;
}

// The entry and exit points: their count, then each point's own record.
bool WriteEntryExitPoints(BLFile* f, const BLList<EntryExitPoint*>& points) {
  if (!PutU32(f, static_cast<uint32_t>(points.GetCount()))) return false;
  for (const auto* node = points.GetHead(); node != nullptr; node = node->GetNext()) {
    if (!node->mValue->WriteToStream(f)) return false;
  }
  return true;
}

}  // namespace

// Reading raw fields of the scene block, each held to the bytes the file has left; the first
// failure names its section once on the console.
class MapIn {
 public:
  MapIn(BLFile* file, std::vector<EScene::MapSection>* sections) : mFile(file), mSections(sections) {}

  BLFile* File() const { return mFile; }
  uint32_t mVersion = 0;

  // Marks the start of a section (the map tool's listing) and names it for a failure.
  void Section(const char* name) {
    mSection = name;
    if (mSections != nullptr) mSections->push_back({name, mFile->GetPosition()});
  }
  int64_t Left() const { return static_cast<int64_t>(mFile->GetSize()) - mFile->GetPosition(); }

  bool U32(uint32_t& v) { return Check(ReadStreamUInt32(mFile, v)); }
  bool I32(int32_t& v) { return Check(ReadStreamInt32(mFile, v)); }
  bool Byte(uint8_t& v) { return Check(Left() >= 1 && mFile->Read(&v, 1) == 1); }
  // A float that must be a finite number (the rule every reader of outside numbers shares).
  bool Finite(float& v) { return Check(BLReadCheckedFloat(mFile, v)); }
  bool Str(BLString& s) { return Check(ReadStreamString(mFile, s)); }
  bool WStr(BLWString& s) { return Check(ReadStreamWString(mFile, s)); }
  // A count of items of at least `smallest` bytes each that the rest of the file can hold.
  bool Count(uint32_t& n, int64_t smallest) { return U32(n) && Check(static_cast<int64_t>(n) <= Left() / smallest); }
  bool Skip(int64_t bytes) {
    if (!Check(bytes >= 0 && bytes <= Left())) return false;
    const int target = mFile->GetPosition() + static_cast<int>(bytes);
    return Check(mFile->Seek(target, 0) == target);
  }
  bool Bytes(void* data, int64_t size) {
    return Check(size >= 0 && size <= Left() && mFile->Read(data, static_cast<int>(size)) == size);
  }
  // Fails with the section's message (once).
  bool Fail() { return Check(false); }
  // Fails quietly: the failing part has printed its own line.
  bool FailQuietly() {
    mReported = true;
    return false;
  }

 private:
  bool Check(bool ok) {
    if (!ok && !mReported) {
      mReported = true;
      BLConsolePrintf("?Map file is cut short or damaged: %s", mSection);
    }
    return ok;
  }

  BLFile* mFile;
  std::vector<EScene::MapSection>* mSections;
  const char* mSection = "scene block";
  bool mReported = false;
};

namespace {

// Sets a flag for the lifetime of the guard.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : mFlag(flag) { mFlag = true; }
  ~FlagGuard() { mFlag = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& mFlag;
};

void Progress(float value) {
  SceneGameSession& session = GetSceneGameSession();
  if (session.ReportsLoadingProgress()) session.SetLoadingProgress(value);
}

// Progress of a loop from `from` over `span`, reported when it grew by more than 0.01.
class LoopProgress {
 public:
  LoopProgress(float from, float span, uint32_t count) : mFrom(from), mSpan(span), mCount(count) {}
  void Step(uint32_t i) {
    if (mCount == 0) return;
    const float value = mFrom + mSpan * static_cast<float>(i) / static_cast<float>(mCount);
    if (value - mLast > 0.01f) {
      mLast = value;
      Progress(value);
    }
  }

 private:
  float mFrom;
  float mSpan;
  uint32_t mCount;
  float mLast = -1.0f;
};

// The smallest record of an entry or exit point: its version word alone (the oldest records).
constexpr int64_t kLeastEntryExitPointBytes = 4;

bool ReadEntryExitPoints(MapIn& in, BLList<EntryExitPoint*>& points) {
  uint32_t count = 0;
  if (!in.U32(count)) return false;
  if (static_cast<int64_t>(count) * kLeastEntryExitPointBytes > in.Left()) return in.Fail();
  for (uint32_t i = 0; i < count; ++i) {
    auto point = std::make_unique<EntryExitPoint>();
    if (!point->ReadFromStream(in.File())) return in.Fail();
    points.AddTail(point.release());
  }
  return true;
}

// The name a prototype file is loaded under: in the binary prototype format the last extension
// of its file name becomes ".zqp" ("a.b.yqp" gives "a.b.zqp"; a name without one gains it).
BLWString PrototypeLoadName(const BLWString& name) {
  if (zq_loadbinary.GetInt() != 2) return name;
  const char16_t* text = name.GetText();
  const int length = name.GetLength();
  int dot = -1;
  for (int i = length - 1; i >= 0 && dot < 0; --i) {
    if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':') break;
    if (text[i] == u'.') dot = i;
  }
  BLWString result = dot >= 0 ? name.Left(dot) : name;
  result += u".zqp";
  return result;
}

}  // namespace

// =============================================================================================
// Writing

void EScene::CollectObjectPrototypes(std::vector<BLWString>& names,
                                     std::vector<std::vector<Actor*>>* groups) const {
  std::map<std::pair<const Prototype*, std::u16string>, size_t> groupOf;
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
    Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
    const bool missing = object != nullptr && !object->mMissingPrototypeName.IsEmpty();
    const std::u16string missingName = missing ? object->mMissingPrototypeName.GetText() : u"";
    const auto [group, added] = groupOf.try_emplace({prototype, missingName}, groupOf.size());
    if (added) {
      if (groups != nullptr) groups->emplace_back();
      if (missing) {
        names.push_back(object->mMissingPrototypeName);
      } else if (prototype != nullptr) {
        names.push_back(prototype->mFileName);
        prototype->CollectChildPrototypes(names);
      }
    }
    if (groups != nullptr) (*groups)[group->second].push_back(node->mValue);
  }
}

void EScene::LoadListedPrototypes(const std::vector<BLWString>& names, bool game) {
  PrototypeLookup* lookup = GetPrototypeLookup();
  const auto load = [lookup](const BLWString& name) { return lookup != nullptr ? lookup->GetPrototype(name) : nullptr; };
  std::set<BLWString> set;
  std::vector<BLWString> children;
  LoopProgress progress(0.15f, 0.25f, static_cast<uint32_t>(names.size()));
  for (uint32_t i = 0; i < names.size(); ++i) {
    const BLWString name = PrototypeLoadName(names[i]);
    if (set.insert(name).second) {
      if (Prototype* prototype = load(name)) prototype->CollectChildPrototypes(children);
    }
    progress.Step(i);
  }
  set.insert(children.begin(), children.end());
  if (game) {
    if (PrototypeManager* manager = PrototypeManager::Get())
      manager->UnloadUnused(std::vector<BLWString>(set.begin(), set.end()));
  }
  LoopProgress loading(0.4f, 0.25f, static_cast<uint32_t>(set.size()));
  uint32_t i = 0;
  for (const BLWString& name : set) {
    load(name);
    loading.Step(i++);
  }
}

bool EScene::WriteMap(BLFile* f) {
  if (f == nullptr) return false;
  // 1-12: version, flag, counter, terrain, environment and boundaries.
  bool ok = PutU32(f, kMapVersion) && PutByte(f, 0) && PutU32(f, static_cast<uint32_t>(mLastActorId)) &&
            PutU32(f, static_cast<uint32_t>(mTerrainWidth)) && PutU32(f, static_cast<uint32_t>(mTerrainHeight));
  const int64_t heightBytes = static_cast<int64_t>(mTerrainWidth) * mTerrainHeight * 2;
  ok = ok && f->Write(mHeights.get(), static_cast<int>(heightBytes)) == heightBytes;
  ok = ok && WriteStreamString(f, mTerrainTextureFile) && PutF32(f, mTerrainSpecExp) && PutF32(f, mTerrainSpecMul) &&
       PutF32(f, mToneBrightness) && PutF32(f, mToneContrast) && PutF32(f, mToneSaturation) &&
       PutByte(f, mGlowEnabled ? 1 : 0) && PutF32(f, mGlowBias) && PutF32(f, mGlowExponent) &&
       PutF32(f, mGlowScale) && PutF32(f, mGlowBlurOffset) && PutF32(f, mSunIntensity) &&
       mMapOuterBoundaries.WriteToStream(f) && mMapInnerBoundaries.WriteToStream(f);
  if (!ok) return false;

  // 13-15: the game objects, with the prototypes they need first. Objects of one prototype
  // follow each other; the groups come in the order their first object has.
  if (!PutU32(f, static_cast<uint32_t>(mGenericObjects.GetCount()))) return false;
  // One pass groups the objects (in ascending identifier within each group) and lists the
  // prototypes with the names they depend on.
  // An object whose prototype was missing stands for the name its record keeps (the dummy's
  // objects are grouped by that name), so that the map names what it named when it was read.
  std::vector<std::vector<Actor*>> groups;
  std::vector<BLWString> names;
  CollectObjectPrototypes(names, &groups);
  if (!PutU32(f, static_cast<uint32_t>(names.size()))) return false;
  for (const BLWString& name : names)
    if (!WriteStreamWString(f, name)) return false;
  for (const std::vector<Actor*>& group : groups)
    for (Actor* actor : group)
      if (!PutU32(f, actor->GetKind()) || !actor->WriteToStream(f)) return false;

  // 16-24: the map actors; of the fire objects only those that belong to no game object.
  ActorRegistry freeFires;
  for (auto* node = mFireObjects.First(); node != nullptr; node = mFireObjects.Next(node)) {
    // Another class may stand for the fire objects (tests): it has no owner to ask.
    const auto* fire = dynamic_cast<const EFireObject*>(node->mValue);
    if (fire == nullptr || fire->mOwner == nullptr) freeFires.Insert(node->mKey, node->mValue);
  }
  ok = PutActors(f, mLiquids) && PutActors(f, mVirtualObjects) && PutActors(f, mPaths) && PutActors(f, freeFires) &&
       PutActors(f, mForceFields) && PutActors(f, mForceVolumes) && PutActors(f, mTriggers) &&
       PutActors(f, mStreets) && PutActors(f, mSpawnPoints);
  if (!ok) return false;

  // 25-38: time of day (the editor's map time when it has one), entry and exit points, weather
  // and gradients.
  SceneTime time = mTimeOfDay;
  GetSceneEditor().GetMapTime(time.hour, time.minute, time.second);
  ok = PutI32(f, time.hour) && PutI32(f, time.minute) && PutI32(f, time.second) &&
       WriteEntryExitPoints(f, mEntryExitPoints) && PutF32(f, mRain->GetIntensity()) &&
       PutF32(f, mHail->GetIntensity()) && PutByte(f, mFog->IsEnabled() ? 1 : 0) && PutF32(f, mFog->GetStart()) &&
       PutF32(f, mFog->GetRange()) && PutF32(f, mStorm->GetIntensity()) && PutF32(f, mStorm->GetLayerSpeed()) &&
       PutF32(f, mSnow->GetIntensity()) && PutF32(f, mWind->GetStrength()) && PutF32(f, mWind->GetDirection()) &&
       PutByte(f, mFog->GetColorComponent(0)) && PutByte(f, mFog->GetColorComponent(1)) &&
       PutByte(f, mFog->GetColorComponent(2)) && WriteStreamString(f, mAmbientGradient) &&
       WriteStreamString(f, mSunGradient);
  if (!ok) return false;

  // 39-50: detail polygons (sized), waiting points, ambient polygons, camera, messages, points
  // and waypoints.
  ok = PutSized(f, [&] { return PutActors(f, mDetailPolygons); }) && PutActors(f, mWaitingPoints) &&
       PutActors(f, mAmbientPolygons);
  for (const eng::Vec4* v : {&mCameraStartPos, &mCameraStartAngles})
    ok = ok && PutF32(f, v->x) && PutF32(f, v->y) && PutF32(f, v->z);
  ok = ok && PutU32(f, static_cast<uint32_t>(mCameraPoints.GetCount()));
  for (auto* node = mCameraPoints.First(); ok && node != nullptr; node = mCameraPoints.Next(node)) {
    const CameraPoint& point = *node->mValue;
    ok = WriteStreamString(f, point.mName) && PutF32(f, point.mPosition.x) && PutF32(f, point.mPosition.y) &&
         PutF32(f, point.mPosition.z) && PutF32(f, point.mAngles.x) && PutF32(f, point.mAngles.y) &&
         PutF32(f, point.mAngles.z);
  }
  ok = ok && PutU32(f, static_cast<uint32_t>(mMessageLists.GetCount()));
  for (auto* node = mMessageLists.First(); ok && node != nullptr; node = mMessageLists.Next(node)) {
    const MessageList& list = *node->mValue;
    ok = WriteStreamString(f, list.mName) && PutU32(f, static_cast<uint32_t>(list.mMessages.GetCount()));
    for (auto* text = list.mMessages.GetHead(); ok && text != nullptr; text = text->GetNext())
      ok = WriteStreamWString(f, text->mValue);
  }
  ok = ok && WriteStreamString(f, mDefaultMessageList) && PutActors(f, mBridgeInstallPoints) &&
       PutActors(f, mStoppingPoints) && PutF32(f, mWaypointBase.x) && PutF32(f, mWaypointBase.y) &&
       PutF32(f, mWaypointTarget.x) && PutF32(f, mWaypointTarget.y) && PutU32(f, kWaypointLists);
  for (const BLList<MapWaypoint>& list : mWaypointLists) {
    ok = ok && PutU32(f, static_cast<uint32_t>(list.GetCount()));
    for (auto* point = list.GetHead(); ok && point != nullptr; point = point->GetNext())
      ok = PutF32(f, point->mValue.x) && PutF32(f, point->mValue.y);
  }
  ok = ok && WriteStreamString(f, mWaypointTargetName);
  if (!ok) return false;

  // 51-55: decals (sized), scoring, lightning and the reserved bytes.
  ok = PutSized(f, [&] { return PutActors(f, mDecals); });
  for (int k = 0; k < 21; ++k) ok = ok && PutI32(f, mScoring[k]);
  ok = ok && PutI32(f, mScoring[24]) && PutI32(f, mScoring[25]);
  for (int k = 21; k < 24; ++k) ok = ok && PutI32(f, mScoring[k]);
  ok = ok && PutF32(f, mFlash->GetIntensity());
  const uint8_t reserved[kReservedBytes] = {};
  ok = ok && f->Write(reserved, kReservedBytes) == kReservedBytes;
  if (!ok) return false;

  // 56-57: the grid's stored layer and the route finder's street data.
  if (!mGrid.WriteSection(f) || !GetSceneRouteFinder().WriteStreetData(f)) return false;

  // 58-61: flow, voice grid, voice locations and start entry points.
  ok = PutF32(f, mFlowDirection.x) && PutF32(f, mFlowDirection.y) && PutF32(f, mFlowDirection.z) &&
       PutF32(f, mFlowFactorAgainst) && PutF32(f, mFlowFactorAlong) && PutF32(f, mVoiceGridOrigin.x) &&
       PutF32(f, mVoiceGridOrigin.y) && PutF32(f, mVoiceGridOrigin.z) && PutF32(f, mVoiceGridCellSize) &&
       PutI32(f, mVoiceGridColumns) && PutI32(f, mVoiceGridRows) &&
       PutU32(f, static_cast<uint32_t>(mVoiceLocations.GetCount()));
  for (auto* node = mVoiceLocations.First(); ok && node != nullptr; node = mVoiceLocations.Next(node)) {
    const VoiceLocation& location = *node->mValue;
    ok = WriteStreamString(f, location.mName) && PutF32(f, location.mPosition.x) &&
         PutF32(f, location.mPosition.y) && PutF32(f, location.mPosition.z) && PutI32(f, location.mNumber);
  }
  return ok && PutActors(f, mStartEntryPoints);
}

// =============================================================================================
// Reading

bool EScene::ReadMap(BLFile* file, std::vector<MapSection>* sections) {
  if (file == nullptr) return false;
  FlagGuard loading(mLoadingMap);
  Progress(0.0f);
  MapIn in(file, sections);

  // The version, the counter and the size are read before anything of the scene changes.
  in.Section("version");
  uint32_t version = 0;
  if (!in.U32(version)) return false;
  if (version > kMapVersion) {
    BLConsolePrintf("?Invalid scene version");
    return false;
  }
  in.mVersion = version;
  uint8_t flag = 0;
  if (version >= 292) {
    in.Section("flag byte");
    if (!in.Byte(flag)) return false;
  }
  in.Section("identifier counter");
  uint32_t counter = 0;
  if (!in.U32(counter)) return false;
  in.Section("terrain size");
  uint32_t width = 0;
  uint32_t height = 0;
  if (!in.U32(width) || !in.U32(height)) return false;
  if (width != kMapSize || height != kMapSize) {
    BLConsolePrintf("?Invalid map size");
    return false;
  }

  // The ground and the light of the scene before, put back whole when the file is refused.
  const size_t groundCells = static_cast<size_t>(mTerrainWidth) * mTerrainHeight;
  const std::vector<uint16_t> previousHeights(mHeights.get(), mHeights.get() + groundCells);
  const BLString previousTextureFile = mTerrainTextureFile;
  const float previousShading[2] = {mTerrainSpecExp, mTerrainSpecMul};
  const float previousTone[3] = {mToneBrightness, mToneContrast, mToneSaturation};
  const bool previousGlowEnabled = mGlowEnabled;
  const float previousGlow[4] = {mGlowBias, mGlowExponent, mGlowScale, mGlowBlurOffset};
  const float previousSun = mSunIntensity;

  Clear();
  Progress(0.1f);
  SceneGameSession& session = GetSceneGameSession();
  // Files without a list of prototypes cannot say which cached models they need.
  if (session.Exists() && version < 290)
    if (PrototypeManager* manager = PrototypeManager::Get()) manager->PurgeUnkept();
  mLastActorId = static_cast<int32_t>(counter);

  if (ReadMapBody(in)) {
    // The fire objects the game objects made while they were read took identifiers after the
    // stored counter; they are made again at every load, so the counter the map holds stays
    // (fresh identifiers skip those in use), and a map read and written again is the same.
    mLastActorId = static_cast<int32_t>(counter);
    // Objects that blocking areas swallow whole leave the route finder; touching boxes merge.
    GetSceneRouteFinder().RemoveAbsorbedObjects();
    GetSceneRouteFinder().OptimizeBoxes();
    StartVehiclesOnMap();
    return true;
  }
  // Nothing of a refused file stays: the scene is emptied again and the ground, its texture set
  // and the light are those of before.
  Clear();
  std::copy(previousHeights.begin(), previousHeights.end(), mHeights.get());
  PassHeightsToTerrain();
  if (!(mTerrainTextureFile == previousTextureFile)) {
    mTerrainTextureFile = previousTextureFile;
    SetTerrainTextureFile(GetTerrainTextureUrl());
    mTerrainTextureFile = previousTextureFile;
  }
  mTerrainSpecExp = previousShading[0];
  mTerrainSpecMul = previousShading[1];
  PushTerrainShading();
  mToneBrightness = previousTone[0];
  mToneContrast = previousTone[1];
  mToneSaturation = previousTone[2];
  mGlowEnabled = previousGlowEnabled;
  mGlowBias = previousGlow[0];
  mGlowExponent = previousGlow[1];
  mGlowScale = previousGlow[2];
  mGlowBlurOffset = previousGlow[3];
  mSunIntensity = previousSun;
  GetSceneApplication().SetSunIntensity(mSunIntensity);
  PushGlow();
  PushToneMapping();
  return false;
}

void EScene::StartVehiclesOnMap() {
  const SceneGameSession& session = GetSceneGameSession();
  if (!session.Exists() || GetSceneEditor().Exists()) return;
  // The crews add persons to the scene: the vehicles are walked by identifier.
  std::vector<int32_t> ids;
  for (auto* node = mVehicles.First(); node != nullptr; node = mVehicles.Next(node))
    if (node->mValue != nullptr) ids.push_back(node->mValue->GetId());
  for (int32_t id : ids)
    if (EGenericObject* vehicle = FindGenericObject(id)) vehicle->EnterFromStartEntryPoint();
  if (IsClientSession(session)) return;
  for (int32_t id : ids)
    if (EGenericObject* vehicle = FindGenericObject(id)) vehicle->SpawnCrew();
}

bool EScene::ReadMapBody(MapIn& in) {
  BLFile* file = in.File();
  const uint32_t version = in.mVersion;
  const bool game = GetSceneGameSession().Exists();

  // A count list of actors of one kind: each made empty through the kind table, read by its
  // class and entered in the scene. `dropped` actors are read and deleted instead.
  const auto readActors = [&](uint32_t kind, const char* name, bool dropped) {
    in.Section(name);
    uint32_t count = 0;
    if (!in.Count(count, kSmallestRecord)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      Actor* actor = MakeActorOfKind(kind, false);
      if (actor == nullptr) {
        BLConsolePrintf("?Map holds %s, which this program cannot read", name);
        return in.FailQuietly();
      }
      if (!actor->ReadFromStream(file)) {
        delete actor;
        return in.FailQuietly();
      }
      if (dropped) {
        delete actor;
        continue;
      }
      // A taken identifier is refused before the actor joins anything.
      if (actor->GetId() >= 0 && FindActor(actor->GetId()) != nullptr) {
        BLConsolePrintf("?Map record of %s: identifier %d is taken", name, actor->GetId());
        delete actor;
        return in.FailQuietly();
      }
      AddActor(actor, false);
    }
    return true;
  };
  // A section whose byte length precedes it (from 294): a game skips it by that length.
  const auto readSized = [&](uint32_t kind, const char* name, const char* lengthName) {
    if (version < 294) return readActors(kind, name, game);
    in.Section(lengthName);
    uint32_t length = 0;
    if (!in.U32(length)) return false;
    if (static_cast<int64_t>(length) > in.Left()) return in.Fail();
    if (game) return in.Skip(length);
    const int end = file->GetPosition() + static_cast<int>(length);
    if (!readActors(kind, name, false)) return false;
    return file->GetPosition() == end || in.Fail();
  };

  // 5: the heights, read aside and kept only when whole.
  in.Section("terrain heights");
  if (in.Left() < kHeightBytes) {
    BLConsolePrintf("?Error reading terrain data");
    return in.FailQuietly();
  }
  {
    std::vector<uint16_t> heights(static_cast<size_t>(kMapSize) * kMapSize);
    if (file->Read(heights.data(), static_cast<int>(kHeightBytes)) != kHeightBytes) {
      BLConsolePrintf("?Error reading terrain data");
      return in.FailQuietly();
    }
    std::copy(heights.begin(), heights.end(), mHeights.get());
  }

  // 6-10: texture set and environment.
  in.Section("terrain texture set");
  BLString textureSet;
  if (!in.Str(textureSet)) return false;
  in.Section("environment");
  if (version >= 295) {
    if (!in.Finite(mTerrainSpecExp) || !in.Finite(mTerrainSpecMul)) return false;
    PushTerrainShading();
  } else {
    mTerrainSpecExp = 0.0f;
    mTerrainSpecMul = 0.1f;
  }
  if (version >= 296) {
    if (!in.Finite(mToneBrightness) || !in.Finite(mToneContrast) || !in.Finite(mToneSaturation)) return false;
  } else {
    mToneBrightness = 0.0f;
    mToneContrast = 1.4f;
    mToneSaturation = 0.8f;
  }
  if (version >= 297) {
    uint8_t glow = 0;
    if (!in.Byte(glow) || !in.Finite(mGlowBias) || !in.Finite(mGlowExponent) || !in.Finite(mGlowScale) ||
        !in.Finite(mGlowBlurOffset) || !in.Finite(mSunIntensity))
      return false;
    mGlowEnabled = glow != 0;
  } else {
    mGlowEnabled = false;
    mGlowBias = 0.05f;
    mGlowExponent = 1.5f;
    mGlowScale = 0.333f;
    mGlowBlurOffset = 0.0f;
    mSunIntensity = 1.0f;
  }
  GetSceneApplication().SetSunIntensity(mSunIntensity);
  PushGlow();
  PushToneMapping();
  // The stored name is kept as it is (an empty one stays empty when written again); the
  // default set is loaded in its place.
  mTerrainTextureFile = textureSet;
  if (!SetTerrainTextureFile(GetTerrainTextureUrl())) return in.FailQuietly();
  mTerrainTextureFile = textureSet;

  // 11-12: boundaries; then the terrain and the grid take the heights.
  if (version >= 263) {
    in.Section("outer boundary");
    if (!mMapOuterBoundaries.ReadFromStream(file)) return in.FailQuietly();
  }
  if (version >= 285) {
    in.Section("inner boundary");
    if (!mMapInnerBoundaries.ReadFromStream(file)) return in.FailQuietly();
  }
  PassHeightsToTerrain();
  mGrid.InvalidateVertices(0.0f, 0.0f, 0.0f, static_cast<float>(SceneGrid::kHalfExtent));
  Progress(0.15f);

  // 13-14: the game object count and the prototypes, each loaded once before any object.
  in.Section("game object count");
  uint32_t objectCount = 0;
  if (!in.Count(objectCount, kSmallestRecord)) return false;
  PrototypeLookup* lookup = GetPrototypeLookup();
  const auto load = [lookup](const BLWString& name) { return lookup != nullptr ? lookup->GetPrototype(name) : nullptr; };
  if (version >= 290) {
    in.Section("prototype list");
    uint32_t count = 0;
    if (!in.Count(count, kSmallestWideString)) return false;
    std::vector<BLWString> names;
    names.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      BLWString name;
      if (!in.WStr(name)) return false;
      names.push_back(name);
    }
    LoadListedPrototypes(names, game);
  } else if (version >= 279) {
    in.Section("prototype list");
    uint32_t count = 0;
    if (!in.Count(count, kSmallestString)) return false;
    std::vector<BLWString> distinct;
    std::set<BLWString> seen;
    for (uint32_t i = 0; i < count; ++i) {
      BLString name;
      if (!in.Str(name)) return false;
      const BLWString wide = PrototypeLoadName(BLWString(name.GetText()));
      if (seen.insert(wide).second) distinct.push_back(wide);
    }
    Progress(0.3f);
    for (const BLWString& name : distinct) load(name);
    Progress(0.5f);
  }

  // 15: the game objects; their readers enter them in the scene. A placeholder (a hidden person
  // that an event brings out later) draws no random numbers: what its making drew is drawn again
  // by the objects after it, so a map with placeholders plays as one without them.
  in.Section("game objects");
  LoopProgress objectProgress(0.65f, 0.25f, objectCount);
  for (uint32_t i = 0; i < objectCount; ++i) {
    const uint32_t drawsBefore = BLRand15State();
    uint32_t kind = 0;
    if (!in.U32(kind)) return false;
    if (version < 264) kind = 1u << (kind % 32);
    Actor* actor = IsGameObjectKind(kind) ? MakeActorOfKind(kind, false) : nullptr;
    if (actor == nullptr) {
      // The record's length is unknown, so nothing after it can be read.
      BLConsolePrintf("?Unknown game object kind %u in the map", kind);
      return in.FailQuietly();
    }
    const bool read = actor->ReadFromStream(file);
    const bool entered = actor->GetId() >= 0 && FindActor(actor->GetId()) == actor;
    if (!read) {
      if (!entered) delete actor;
      return in.FailQuietly();
    }
    if (!entered) {
      if (actor->GetId() >= 0 && FindActor(actor->GetId()) != nullptr) {
        BLConsolePrintf("?Map record of a game object: identifier %d is taken", actor->GetId());
        delete actor;
        return in.FailQuietly();
      }
      AddActor(actor, false);
    }
    if (const EGenericObject* object = AsGameObject(actor); object != nullptr && IsMapPlaceholder(*object))
      BLSeedRand15(drawsBefore);
    objectProgress.Step(i);
  }
  Progress(0.9f);

  // 16-17: liquids and virtual objects.
  if (!readActors(AK_LIQUID, "liquids", false)) return false;
  Progress(0.91f);
  if (version >= 257 && !readActors(AK_VIRTUAL_OBJECT, "virtual objects", false)) return false;

  // References between the game objects that the records held by identifier.
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node))
    if (auto* object = dynamic_cast<EGenericObject*>(node->mValue)) object->ResolveLinks();
  // The objects take their stored transform, then their placement on the ground.
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node))
    if (auto* object = dynamic_cast<EGenericObject*>(node->mValue)) object->SetTransform(object->mPosition, object->mRotation);
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    if (auto* object = dynamic_cast<EGenericObject*>(node->mValue)) {
      object->ApplyPlacement();
      GetSceneRouteFinder().UpdateObject(object);
    }
  }
  // In a game the placeholders are parked where the game parks what it hides.
  if (game && !GetSceneEditor().Exists()) {
    for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node))
      if (auto* object = dynamic_cast<EGenericObject*>(node->mValue)) EnterGameHidden(*object);
  }

  // 18-24: paths, fire objects, force fields and volumes, triggers, streets, spawn points.
  if (version >= 258 && !readActors(AK_PATH, "paths", false)) return false;
  if (version >= 259) {
    if (!readActors(AK_FIRE_OBJECT, "fire objects", false) || !readActors(AK_FORCE_FIELD, "force fields", false) ||
        !readActors(AK_FORCE_VOLUME, "force volumes", false))
      return false;
  }
  Progress(0.92f);
  if (version >= 260 && !readActors(AK_TRIGGER, "triggers", false)) return false;
  if (version >= 262) {
    GetSceneRouteFinder().BeginStreetBatch();
    const bool streets = readActors(AK_STREET, "streets", false);
    GetSceneRouteFinder().EndStreetBatch();
    if (!streets || !readActors(AK_SPAWN_POINT, "spawn points", false)) return false;
  }

  // 25: time of day.
  SceneTime time{12, 0, 0};
  if (version >= 261) {
    in.Section("time of day");
    if (!in.I32(time.hour) || !in.I32(time.minute) || !in.I32(time.second)) return false;
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 59)
      return in.Fail();
  }
  SetTimeOfDay(time.hour, time.minute, time.second);
  mTimeFraction = 0.0f;

  // 26: entry and exit points.
  if (version >= 265) {
    in.Section("entry and exit points");
    if (!ReadEntryExitPoints(in, mEntryExitPoints)) return false;
  }
  Progress(0.93f);

  // 27-36: weather; the weather's setters clamp.
  in.Section("weather");
  if (version < 266) {
    mRain->SetIntensity(0.0f);
    mHail->SetIntensity(0.0f);
    mSnow->SetIntensity(0.0f);
    mFog->SetEnabled(false);
    mStorm->SetIntensity(0.0f);
  } else {
    float rain = 0.0f;
    float hail = 0.0f;
    if (!in.Finite(rain) || (version >= 309 && !in.Finite(hail))) return false;
    mRain->SetIntensity(rain);
    mHail->SetIntensity(hail);
    if (version >= 307) {
      uint8_t enabled = 0;
      float start = 0.0f;
      float range = 0.0f;
      if (!in.Byte(enabled) || !in.Finite(start) || !in.Finite(range)) return false;
      mFog->SetStart(start);
      mFog->SetRange(range);
      mFog->SetEnabled(enabled != 0);
    } else {
      float density = 0.0f;
      if (!in.Finite(density)) return false;
      mFog->SetIntensity(density);
    }
    float storm = 0.0f;
    if (!in.Finite(storm)) return false;
    mStorm->SetIntensity(storm);
    uint8_t ignored = 0;
    if (version < 283 && !in.Byte(ignored)) return false;
    float stormValue = 2.0f;
    if (version >= 307 && !in.Finite(stormValue)) return false;
    mStorm->SetLayerSpeed(stormValue);
    float snow = 0.0f;
    if (!in.Finite(snow)) return false;
    mSnow->SetIntensity(snow);
    if (version >= 269) {
      float wind = 0.0f;
      if (!in.Finite(wind)) return false;
      mWind->SetStrength(wind);
    }
    if (version >= 306) {
      float direction = 0.0f;
      if (!in.Finite(direction)) return false;
      mWind->SetDirection(direction);
    }
    if (version >= 270) {
      for (int c = 0; c < 3; ++c) {
        uint8_t component = 0;
        if (!in.Byte(component)) return false;
        mFog->SetColorComponent(c, component);
      }
    }
  }

  // 37-38: gradients.
  in.Section("gradients");
  BLString ambient(kDefaultGradient);
  if (version >= 267) {
    BLString stored;
    if (!in.Str(stored)) return false;
    if (version >= 304) ambient = stored;
  }
  BLString sun(kDefaultGradient);
  if (version >= 305 && !in.Str(sun)) return false;
  if (!SetAmbientGradient(ambient) || !SetSunGradient(sun)) return in.FailQuietly();
  Progress(0.94f);

  // 39-41: detail polygons, waiting points, ambient polygons.
  if (version >= 268 && !readSized(AK_DETAIL_POLYGON, "detail polygons", "detail polygons, length")) return false;
  if (version >= 271 && !readActors(AK_WAITING_POINT, "waiting points", false)) return false;
  Progress(0.95f);
  if (version >= 272) {
    if (!readActors(AK_AMBIENT_POLYGON, "ambient polygons", false)) return false;
    // The polygons' sounds become the scene's ambient sound areas.
    RebuildAmbientSounds();
  } else {
    mGrid.ClearAmbientBits();
  }
  // Neighbouring decals share their visibility objects.
  GroupDecals();
  Progress(0.96f);

  // 42-45: camera start, camera points, message lists, default message list.
  if (version >= 273) {
    in.Section("camera start");
    eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
    eng::Vec4 angles{0.0f, 0.0f, 0.0f, 1.0f};
    if (!in.Finite(position.x) || !in.Finite(position.y) || !in.Finite(position.z) || !in.Finite(angles.x) ||
        !in.Finite(angles.y) || !in.Finite(angles.z))
      return false;
    mCameraStartPos = position;
    mCameraStartAngles = angles;
  }
  if (version >= 274) {
    in.Section("camera points");
    uint32_t count = 0;
    if (!in.Count(count, kSmallestString + 24)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      BLString name;
      eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
      eng::Vec4 angles{0.0f, 0.0f, 0.0f, 1.0f};
      if (!in.Str(name) || !in.Finite(position.x) || !in.Finite(position.y) || !in.Finite(position.z) ||
          !in.Finite(angles.x) || !in.Finite(angles.y) || !in.Finite(angles.z))
        return false;
      AddCameraPoint(name, position, angles);
    }
  }
  if (version >= 275) {
    in.Section("message lists");
    uint32_t count = 0;
    if (!in.Count(count, kSmallestString + 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      BLString name;
      uint32_t texts = 0;
      if (!in.Str(name) || !in.Count(texts, kSmallestWideString)) return false;
      MessageList* list = CreateMessageList(name);
      for (uint32_t k = 0; k < texts; ++k) {
        BLWString text;
        if (!in.WStr(text)) return false;
        list->mMessages.AddTail(text);
      }
    }
  }
  if (version >= 276) {
    in.Section("default message list");
    if (!in.Str(mDefaultMessageList)) return false;
  }

  // 46-50: bridge install points, stopping points, map points and waypoints.
  if (version >= 277 && !readActors(AK_BRIDGE_INSTALL_POINT, "bridge install points", false)) return false;
  Progress(0.97f);
  if (version >= 278 && !readActors(AK_STOPPING_POINT, "stopping points", false)) return false;
  for (BLList<MapWaypoint>& list : mWaypointLists) list.RemoveAll();
  mWaypointBase = MapWaypoint{zq_defaultbasepos_x.GetFloat(), zq_defaultbasepos_y.GetFloat()};
  mWaypointTarget = MapWaypoint{};
  if (version >= 280) {
    in.Section("map points");
    MapWaypoint base;
    MapWaypoint target;
    if (!in.Finite(base.x) || !in.Finite(base.y) || !in.Finite(target.x) || !in.Finite(target.y)) return false;
    if (base.x != 0.0f || base.y != 0.0f) mWaypointBase = base;
    mWaypointTarget = target;
    in.Section("map waypoint lists");
    uint32_t lists = 0;
    if (!in.Count(lists, 4)) return false;
    for (uint32_t l = 0; l < lists; ++l) {
      uint32_t points = 0;
      if (!in.Count(points, 8)) return false;
      for (uint32_t k = 0; k < points; ++k) {
        MapWaypoint point;
        if (!in.Finite(point.x) || !in.Finite(point.y)) return false;
        // Lists past the three the map keeps are read and dropped.
        if (l < static_cast<uint32_t>(kWaypointLists)) mWaypointLists[l].AddTail(point);
      }
    }
  }
  mWaypointTargetName = "";
  if (version >= 281) {
    in.Section("map target name");
    if (!in.Str(mWaypointTargetName)) return false;
  }

  // 51-54: decals, scoring, lightning.
  if (version >= 286 && !readSized(AK_DECAL, "decals", "decals, length")) return false;
  Progress(0.98f);
  std::fill(std::begin(mScoring), std::end(mScoring), 0);
  if (version >= 282) {
    in.Section("scoring");
    for (int k = 0; k < 21; ++k)
      if (!in.I32(mScoring[k])) return false;
    if (!in.I32(mScoring[24]) || !in.I32(mScoring[25])) return false;
  }
  if (version >= 308) {
    for (int k = 21; k < 24; ++k)
      if (!in.I32(mScoring[k])) return false;
  }
  float lightning = 0.0f;
  if (version >= 283) {
    in.Section("lightning");
    if (!in.Finite(lightning)) return false;
  }
  mFlash->SetIntensity(lightning);

  // 55-56: reserved bytes and the grid's stored layer.
  if (version >= 284) {
    if (version >= 287) {
      in.Section("reserved");
      if (!in.Skip(kReservedBytes)) return false;
    }
    in.Section("scene grid");
    if (!mGrid.ReadSection(file)) return in.FailQuietly();
  }
  Progress(0.99f);
  if (mCamera != nullptr) {
    mCamera->SetOrientation(mCameraStartAngles.x, mCameraStartAngles.y, mCameraStartAngles.z);
    mCamera->SetPosition(eng::Vec3{mCameraStartPos.x, mCameraStartPos.y, mCameraStartPos.z});
    // The start view's look-at distance is found on the ground again.
    mCamera->MarkChanged();
  }

  // 57: the route finder's street data.
  if (version >= 288) {
    in.Section("street data");
    if (!GetSceneRouteFinder().ReadStreetData(file)) return in.Fail();
  }

  // 58-61: flow, voice grid and locations, start entry points.
  if (version >= 289) {
    in.Section("flow");
    eng::Vec4 flow{0.0f, 0.0f, 0.0f, 1.0f};
    if (!in.Finite(flow.x) || !in.Finite(flow.y) || !in.Finite(flow.z) || !in.Finite(mFlowFactorAgainst) ||
        !in.Finite(mFlowFactorAlong))
      return false;
    mFlowDirection = flow;
  } else {
    mFlowDirection = eng::Vec4{1.0f, 0.0f, 0.0f, 1.0f};
    mFlowFactorAgainst = mFlowFactorAlong = 1.0f;
  }
  if (version >= 291) {
    in.Section("voice grid");
    eng::Vec4 origin{0.0f, 0.0f, 0.0f, 1.0f};
    float cell = 0.0f;
    int32_t columns = 0;
    int32_t rows = 0;
    if (!in.Finite(origin.x) || !in.Finite(origin.y) || !in.Finite(origin.z) || !in.Finite(cell) ||
        !in.I32(columns) || !in.I32(rows))
      return false;
    mVoiceGridOrigin = origin;
    mVoiceGridCellSize = cell;
    mVoiceGridColumns = columns;
    mVoiceGridRows = rows;
    in.Section("voice locations");
    uint32_t count = 0;
    if (!in.Count(count, kSmallestString + 16)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      BLString name;
      eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
      int32_t number = 0;
      if (!in.Str(name) || !in.Finite(position.x) || !in.Finite(position.y) || !in.Finite(position.z) ||
          !in.I32(number))
        return false;
      AddVoiceLocation(name, position, number);
    }
  }
  RebuildVoiceGrid();
  if (version >= 293 && !readActors(AK_START_ENTRY_POINT, "start entry points", false)) return false;

  // The plain objects named as traffic lights join their crossing's groups.
  SetupTrafficLights(*this);

  if (mTerrainStreamer) mTerrainStreamer->ResetTileFlags();
  Progress(1.0f);
  return true;
}
