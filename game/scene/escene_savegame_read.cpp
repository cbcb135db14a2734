// The scene's body of a savegame, read: EScene::SerializeFrom rebuilds the running scene from the
// 44 sections EScene::SerializeTo (escene_savegame.cpp) wrote.
//
// The version and the mod name are checked before the scene is cleared; before it is cleared the
// running game is also written aside, and a savegame refused later gives it back from that copy,
// so a refused savegame never costs the running game. Every read is bounded: the archive refuses
// counts and lengths beyond the bytes left, a loop stops at the archive's first failure, sizes
// and floats are checked before use, and a cut or damaged archive fails with the message of the
// section it broke in. The music is paused for the whole restore and resumed on every exit, and
// mLoadingArchive is set just as long.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/rand15.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/model.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/firehose.h"
#include "game/actors/ground_spot.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/stored_ownership.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/escene_savegame.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "particles/particle_random.h"

extern BLCVar zq_musiclevel;

namespace {

// The archive version from which the session's first part, the radar and the last two vehicle
// number lists are stored.
constexpr uint32_t kSessionStartVersion = 272;
constexpr uint32_t kRadarVersion = 257;
constexpr uint32_t kFortyNumberListsVersion = 289;
constexpr int kOldVehicleNumberLists = 38;
// Sizes a voice grid may have (its overlay is built from them).
constexpr int32_t kMaxVoiceGridCells = 1024;

void SavegameProgress(float value) {
  SceneGameSession& session = GetSceneGameSession();
  if (session.ReportsLoadingProgress()) session.SetLoadingProgress(value);
}

// The music pauses while the savegame is read and mLoadingArchive is set; both end on every exit.
class RestoreGuard {
 public:
  explicit RestoreGuard(bool& loading) : mLoading(loading) {
    if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
  }
  ~RestoreGuard() {
    mLoading = false;
    if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
  }
  RestoreGuard(const RestoreGuard&) = delete;
  RestoreGuard& operator=(const RestoreGuard&) = delete;

 private:
  bool& mLoading;
};

// Prints the message and fails.
bool Fail(const char* message) {
  BLConsolePrintf("%s", message);
  return false;
}

// A section without a message of its own that broke.
bool Damaged(const char* section) {
  BLConsolePrintf("?Scene savegame damaged: %s", section);
  return false;
}

// A 3-vector of finite values as a point (w = 1); false, `out` untouched, otherwise.
bool ReadPoint(BLArchive& archive, eng::Vec4& out) {
  eng::Vec3 v;
  if (archive.ReadVec3(v) == 0) return false;
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
    archive.SetFailed();
    return false;
  }
  out = eng::Vec4{v.x, v.y, v.z, 1.0f};
  return true;
}

bool ReadFinite(BLArchive& archive, float& out) {
  float v = 0.0f;
  if (archive.ReadFloat(v) == 0) return false;
  if (!std::isfinite(v)) {
    archive.SetFailed();
    return false;
  }
  out = v;
  return true;
}

// A narrow string; an empty stored string gives an empty one.
bool ReadText(BLArchive& archive, BLString& out) {
  out = "";
  archive.ReadString(out);
  return !archive.HasFailed();
}

bool ReadWideText(BLArchive& archive, BLWString& out) {
  out = u"";
  archive.ReadWString(out);
  return !archive.HasFailed();
}

// A count list of identifiers appended to `list`.
bool ReadIdList(BLArchive& archive, BLList<int32_t>& list) {
  uint32_t count = 0;
  if (archive.ReadUInt32(count) == 0) return false;
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    if (archive.ReadInt32(id) != 0) list.AddTail(id);
  }
  return !archive.HasFailed();
}

// A list order: its count and identifiers, kept as they arrive (a count beyond the bytes left
// ends in a short read).
bool ReadListOrder(BLArchive& archive, std::vector<int32_t>& ids) {
  uint32_t count = 0;
  if (archive.ReadUInt32(count) == 0) return false;
  ids.clear();
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    int32_t id = 0;
    if (archive.ReadInt32(id) != 0) ids.push_back(id);
  }
  return !archive.HasFailed();
}

// The list's actors named by `ids` come first, in that order (each once), then the others as
// they stood; identifiers of actors that are not in the list are passed over.
void ApplyListOrder(ActorList& list, const std::vector<int32_t>& ids) {
  std::vector<Actor*> entries;
  entries.reserve(static_cast<size_t>(list.GetCount()));
  // Each identifier's first place in the list.
  std::unordered_map<int32_t, size_t> places;
  for (int slot = 0; slot < list.GetCount(); ++slot) {
    entries.push_back(list.Get(slot));
    places.emplace(entries.back()->GetId(), entries.size() - 1);
  }
  std::vector<Actor*> ordered;
  ordered.reserve(entries.size());
  std::vector<bool> taken(entries.size(), false);
  for (const int32_t id : ids) {
    const auto place = places.find(id);
    if (place == places.end() || taken[place->second]) continue;
    taken[place->second] = true;
    ordered.push_back(entries[place->second]);
  }
  for (size_t k = 0; k < entries.size(); ++k)
    if (!taken[k]) ordered.push_back(entries[k]);
  list.Clear();
  for (Actor* actor : ordered) list.Add(actor);
}

template <class Spot>
bool ReadSpots(BLArchive& archive, BLList<Spot*>& spots) {
  uint32_t count = 0;
  if (archive.ReadUInt32(count) == 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    auto spot = std::make_unique<Spot>();
    if (!spot->SerializeFrom(archive) || archive.HasFailed()) return false;
    spots.AddTail(spot.release());
  }
  return true;
}

}  // namespace

bool SkipRadarRecord(BLArchive& archive) {
  bool flag = false;
  eng::Vec3 v;
  archive.ReadBool(flag);
  for (int slot = 0; slot < kRadarBookmarks; ++slot) {
    for (int k = 0; k < 3; ++k) archive.ReadVec3(v);
    archive.ReadBool(flag);
  }
  return !archive.HasFailed();
}

namespace {

// The running game written aside while a savegame is read: a savegame that turns out damaged
// after the scene was cleared gives the running game back from this copy. The copy is a file of
// the player's save folder (the system's temporary folder while there is none) made under a new
// name that no file had: an exclusive create, which follows no link another user planted at the
// name. It goes when the load ends; one a killed game left in the save folder carries the name
// of a replacing write's temporary file and goes at the next start.
class RunningGameCopy {
 public:
  RunningGameCopy() {
    std::string folder = FSNativeFromWide(fs_savepath.GetWString().GetText());
    if (folder.empty()) {
      std::error_code error;
      folder = std::filesystem::temp_directory_path(error).string();
      if (error || folder.empty()) return;
    }
    if (folder.back() != '/') folder += '/';
    std::string name = folder + "zun-running-game.ksv.tmp.XXXXXX";
    const int made = ::mkostemp(name.data(), O_CLOEXEC);
    if (made < 0) return;
    ::close(made);
    mPath = name;
    // The writer finds the file as named, where a name not yet on disk is looked up in the
    // folder's listing.
    FSForgetCachedFolder(mPath);
  }
  ~RunningGameCopy() {
    if (mPath.empty()) return;
    std::error_code error;
    std::filesystem::remove(mPath, error);
    FSForgetCachedFolder(mPath);
  }
  RunningGameCopy(const RunningGameCopy&) = delete;
  RunningGameCopy& operator=(const RunningGameCopy&) = delete;

  bool Write(EScene& scene) {
    if (mPath.empty()) return false;
    BLArchive out;
    // Written in place: the copy goes with the load, so a replacing write's temporary file,
    // flushes to disk (the file's and the folder's) and rename would keep nothing.
    out.SetWrittenInPlace(true);
    if (!out.OpenWrite(mPath.c_str(), nullptr, 0, BLFM_WRITE)) return false;
    // The copy starts no game session: only a savegame read whole does.
    SavegameSessionStartHeld held;
    const bool wrote = scene.SerializeTo(out);
    mWritten = out.Close() && wrote;
    return mWritten;
  }
  const char* GetPath() const { return mPath.c_str(); }

 private:
  std::string mPath;
  bool mWritten = false;
};

}  // namespace

bool EScene::SerializeFrom(BLArchive& archive) {
  // 1-3. Version and mod, checked before anything of the running game changes.
  uint32_t version = 0;
  if (archive.ReadUInt32(version) == 0) return Damaged("version");
  if (version > RecordVersion::kSceneArchive) return Fail("Wrong fileversion detected!");
  archive.SetVersion(static_cast<int32_t>(version));
  BLString mod;
  if (!ReadText(archive, mod)) return Damaged("mod name");
  if (!(mod == zq_mod.GetString())) return Fail("Wrong mod in use!");

  // The textures of the running game stay loaded through the load: the loaded game (or the
  // running one given back) mostly shows the same ones, which are then not read again.
  const eng::TextureKeep keptTextures;
  // So do its models (and the persons' animation sets): parsed again, they would be the same.
  const eng::ModelKeep keptModels;
  // The running game is written aside first: clearing the scene is the first change, and a
  // savegame refused later gives the running game back.
  SceneGameSession& session = GetSceneGameSession();
  // A running game that cannot be written aside (no save folder, an object that fails to
  // write) never locks the player out of loading: the load goes on without a way back.
  RunningGameCopy running;
  const bool kept = running.Write(*this);
  if (!kept)
    BLConsolePrintf("?Scene savegame: the running game could not be kept; a refused load leaves the scene empty");

  // Clears the scene and reads everything after the version and the mod name.
  const auto readWhole = [this, &session](BLArchive& from, uint32_t fromVersion) {
    SavegameProgress(0.0f);
    DropRestoredEntityStates();
    Clear();
    SavegameProgress(0.1f);
    StopSounds();
    // StopSounds ends the music; the restore keeps it paused until the end.
    if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
    // 4. The session's first part.
    // The writer always hands the installed session its part, running game or not; so does the
    // reader (a session that writes nothing reads nothing).
    if (fromVersion >= kSessionStartVersion) {
      if (!session.SerializeStartFrom(from) || from.HasFailed()) return Fail("TRV::Game->SerializeFrom failed");
    }
    SavegameProgress(0.15f);
    return ReadArchiveBody(from);
  };

  RestoreGuard guard(mLoadingArchive);
  mLoadingArchive = true;
  // What the objects' records kept for their entities goes with the read, whatever its end.
  struct KeptEntityStatesDrop {
    ~KeptEntityStatesDrop() { DropRestoredEntityStates(); }
  } dropKept;
  if (readWhole(archive, version)) {
    // The savegame belongs to a game session: one is started once the whole file has been read,
    // keeping the loaded scene, so that a refused savegame starts nothing.
    if (!session.Exists()) GetSceneApplication().StartGameSession();
    return true;
  }

  // The savegame broke after the scene was cleared: the running game comes back whole.
  BLConsolePrintf("!Scene savegame refused; the running game goes on");
  BLArchive copy;
  uint32_t copyVersion = 0;
  BLString copyMod;
  // Read into memory at once, as a savegame is: the records' thousands of small reads would
  // otherwise each go to the file.
  bool restored = kept && copy.OpenRead(running.GetPath(), nullptr, nullptr, BLFM_READ, true) &&
                  copy.ReadUInt32(copyVersion) != 0 && ReadText(copy, copyMod);
  if (restored) {
    copy.SetVersion(static_cast<int32_t>(copyVersion));
    restored = readWhole(copy, copyVersion);
  }
  copy.Close();
  if (!restored) {
    BLConsolePrintf("?Scene savegame: the running game could not be given back");
    Clear();
  }
  return false;
}

bool EScene::ReadArchiveBody(BLArchive& archive) {
  SceneGameSession& session = GetSceneGameSession();
  const bool game = session.Exists();

  // 5. Counter and prototypes.
  int32_t lastId = 0;
  int32_t prototypeCount = 0;
  if (archive.ReadInt32(lastId) == 0 || archive.ReadInt32(prototypeCount) == 0 || prototypeCount < 0)
    return Damaged("prototype list");
  std::vector<BLWString> names;
  for (int32_t i = 0; i < prototypeCount && !archive.HasFailed(); ++i) {
    BLWString name;
    if (ReadWideText(archive, name)) names.push_back(name);
  }
  if (archive.HasFailed()) return Damaged("prototype list");
  mLastActorId = lastId;
  LoadListedPrototypes(names, game);
  names.clear();
  SavegameProgress(0.65f);

  // 6. Terrain size and heights.
  int32_t height = 0;
  int32_t width = 0;
  if (archive.ReadInt32(height) == 0 || archive.ReadInt32(width) == 0) return Damaged("terrain size");
  if (height != kDefaultTerrainSize || width != kDefaultTerrainSize) return Fail("?Invalid map size");
  {
    const int bytes = width * height * 2;
    std::vector<uint16_t> heights(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (archive.ReadBlock(heights.data(), bytes) != bytes + 4 || archive.HasFailed()) {
      archive.SetFailed();
      return Damaged("terrain heights");
    }
    std::copy(heights.begin(), heights.end(), mHeights.get());
  }
  mTerrainWidth = width;
  mTerrainHeight = height;
  PassHeightsToTerrain();
  mGrid.InvalidateVertices(0.0f, 0.0f, 0.0f, static_cast<float>(SceneGrid::kHalfExtent));

  return ReadArchiveActors(archive) && ReadArchiveAnnotations(archive) && ReadArchiveEnvironment(archive) &&
         ReadArchiveTail(archive);
}

bool EScene::ReadArchiveActors(BLArchive& archive) {
  // 7. The actor list: every actor made empty under its identifier and registered.
  uint32_t count = 0;
  if (archive.ReadUInt32(count) == 0) return Damaged("actor list");
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    int32_t kind = 0;
    bool isStatic = false;
    archive.ReadInt32(id);
    archive.ReadInt32(kind);
    const uint32_t bits = static_cast<uint32_t>(kind);
    if (IsGameObjectKind(bits)) archive.ReadBool(isStatic);
    if (archive.HasFailed()) return Damaged("actor list");
    Actor* actor = CreateActor(bits, id, false);
    if (actor == nullptr) {
      BLConsolePrintf("?Scene savegame holds an actor of unknown kind %d (ID = %d)", kind, id);
      return false;
    }
    if (id < 0 || AddActorToRegistries(actor, false) == nullptr) {
      BLConsolePrintf("?Scene savegame: identifier %d is taken", id);
      delete actor;
      return false;
    }
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) {
      object->mStaticObject = isStatic;
      if (isStatic) {
        mUpdateObjects.Remove(object);
      } else if (!mUpdateObjects.Contains(object)) {
        mUpdateObjects.Add(object);
      }
    }
    if (count > 0) SavegameProgress(0.65f + 0.1f * static_cast<float>(i) / static_cast<float>(count));
  }
  SavegameProgress(0.75f);

  // 8. Hoses.
  uint32_t hoses = 0;
  if (archive.ReadUInt32(hoses) == 0) return Fail("hose->SerializeFrom failed");
  for (uint32_t i = 0; i < hoses; ++i) {
    int32_t key = 0;
    if (archive.ReadInt32(key) == 0) return Fail("hose->SerializeFrom failed");
    auto hose = std::make_unique<EFirehose>(key);
    if (!hose->SerializeFrom(archive) || archive.HasFailed()) return Fail("hose->SerializeFrom failed");
    if (mHoses.Find(key) == nullptr) mHoses.Insert(key, hose.release());
  }

  // 9. The actors' records. Each actor is finished once all are read: finishing a game object
  // loads its model, which makes its fire objects anew, and a stored fire object whose record
  // follows its owner's must still be there to be read.
  std::vector<int32_t> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    if (archive.ReadInt32(id) == 0) return Damaged("actor records");
    Actor* actor = FindActor(id);
    if (actor == nullptr) {
      BLConsolePrintf("node->GetElement()->SerializeFrom failed (ID = %d)", id);
      return false;
    }
    const bool recordRead = actor->SerializeFrom(archive) && !archive.HasFailed();
    // The actor is filed under the identifier of the actor list: a record naming another one
    // would leave it where no removal finds it. It keeps its filed identifier and is refused.
    if (actor->GetId() != id) {
      BLConsolePrintf("?Scene savegame: the record of actor %d names identifier %d", id, actor->GetId());
      actor->SetId(id);
      archive.SetFailed();
      return false;
    }
    if (!recordRead) {
      BLConsolePrintf("node->GetElement()->SerializeFrom failed (name = %s, ID = %d)", actor->GetName().GetText(), id);
      return false;
    }
    read.push_back(id);
    if (count > 0) SavegameProgress(0.75f + 0.15f * static_cast<float>(i) / static_cast<float>(count));
  }
  // Everything owned has one owner: finishing an object removes the fire objects it does not
  // keep and moves what it holds, which another object holding the same would go on using.
  StoredOwnership owners;
  for (int32_t id : read) {
    const EGenericObject* object = FindGenericObject(id);
    if (object != nullptr && !object->ClaimStoredHoldings(owners)) {
      archive.SetFailed();
      return false;
    }
  }
  // Fire objects their owners made anew are gone by the time their turn comes.
  // A finished game object has its entities: the physics and particle state its record held
  // go to them.
  for (int32_t id : read) {
    Actor* actor = FindActor(id);
    if (actor == nullptr) continue;
    FinishRestoredActor(actor);
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) ApplyRestoredEntityState(*object);
  }
  SavegameProgress(0.9f);

  // 10. Player selections: identifiers without a game object are skipped.
  for (Selection& selection : mSelections) {
    BLList<int32_t> ids;
    if (!ReadIdList(archive, ids)) return Damaged("selections");
    for (auto* node = ids.GetHead(); node != nullptr; node = node->mNext)
      if (EGenericObject* object = FindGenericObject(node->mValue)) selection.AddTail(object);
  }

  // 11. Traffic-light groups.
  uint32_t groups = 0;
  if (archive.ReadUInt32(groups) == 0) return Damaged("traffic-light groups");
  for (uint32_t i = 0; i < groups && !archive.HasFailed(); ++i) {
    int32_t number = 0;
    int32_t value = 0;
    uint32_t phases = 0;
    archive.ReadInt32(number);
    archive.ReadInt32(value);
    archive.ReadUInt32(phases);
    TrafficLightGroup group;
    group.mActivePhase = value;
    for (uint32_t k = 0; k < phases && !archive.HasFailed(); ++k) {
      int32_t key = 0;
      int32_t id = 0;
      archive.ReadInt32(key);
      archive.ReadInt32(id);
      EGenericObject* object = FindGenericObject(id);
      if (object == nullptr) continue;
      // A light is filed only in the group it names itself, which it leaves when it goes.
      if (object->mTrafficLightGroup != number) {
        BLConsolePrintf("!Traffic-light group %d: object %d names group %d; left out", number, id,
                        object->mTrafficLightGroup);
        continue;
      }
      if (group.mPhases.Find(key) == nullptr) group.mPhases.Insert(key, object);
    }
    if (!archive.HasFailed() && mTrafficLightGroups.Find(number) == nullptr) GetTrafficLightGroup(number, group);
  }
  if (archive.HasFailed()) return Damaged("traffic-light groups");
  return true;
}

bool EScene::ReadArchiveAnnotations(BLArchive& archive) {
  // 12. Camera points, camera move state, terrain texture set, boundaries.
  uint32_t points = 0;
  if (archive.ReadUInt32(points) == 0) return Damaged("camera points");
  for (uint32_t i = 0; i < points && !archive.HasFailed(); ++i) {
    BLString name;
    eng::Vec4 position;
    eng::Vec4 angles;
    if (ReadText(archive, name) && ReadPoint(archive, position) && ReadPoint(archive, angles))
      AddCameraPoint(name, position, angles);
  }
  if (archive.HasFailed()) return Damaged("camera points");
  SavegameProgress(0.91f);
  if (!ReadPoint(archive, mMoveStartPos) || !ReadPoint(archive, mMoveStartAngles) || !ReadFinite(archive, mMoveTime))
    return Damaged("camera move state");
  BLString textureSet;
  if (!ReadText(archive, textureSet)) return Damaged("terrain texture set");
  mTerrainTextureFile = textureSet;
  if (!SetTerrainTextureFile(GetTerrainTextureUrl())) return false;
  mTerrainTextureFile = textureSet;
  if (!mMapOuterBoundaries.SerializeFrom(archive) || archive.HasFailed())
    return Fail("mMapOuterBoundaries.SerializeFrom failed");
  if (!mMapInnerBoundaries.SerializeFrom(archive) || archive.HasFailed())
    return Fail("mMapInnerBoundaries.SerializeFrom failed");

  // 13. Entry and exit points, camera.
  uint32_t entries = 0;
  if (archive.ReadUInt32(entries) == 0) return Fail("epoint->SerializeFrom failed");
  for (uint32_t i = 0; i < entries; ++i) {
    auto point = std::make_unique<EntryExitPoint>();
    if (!point->SerializeFrom(archive) || archive.HasFailed()) return Fail("epoint->SerializeFrom failed");
    mEntryExitPoints.AddTail(point.release());
  }
  if (mCamera == nullptr || !mCamera->SerializeFrom(archive) || archive.HasFailed())
    return Fail("mCamera->SerializeFrom failed");
  bool boundary = false;
  archive.ReadBool(boundary);
  if (!ReadPoint(archive, mCameraStartPos) || !ReadPoint(archive, mCameraStartAngles)) return Damaged("camera");
  mBoundaryEnabled = boundary;
  SavegameProgress(0.92f);
  return true;
}

bool EScene::ReadArchiveEnvironment(BLArchive& archive) {
  // 14. Weather: the setters clamp.
  float rain = 0.0f, hail = 0.0f, meteor = 0.0f, snow = 0.0f, fogStart = 0.0f, fogRange = 0.0f;
  float windStrength = 0.0f, windDirection = 0.0f;
  bool fog = false;
  uint8_t colour[3] = {0, 0, 0};
  ReadFinite(archive, rain);
  ReadFinite(archive, hail);
  ReadFinite(archive, meteor);
  ReadFinite(archive, snow);
  archive.ReadBool(fog);
  ReadFinite(archive, fogStart);
  ReadFinite(archive, fogRange);
  for (uint8_t& c : colour) archive.ReadUInt8(c);
  ReadFinite(archive, windStrength);
  ReadFinite(archive, windDirection);
  if (archive.HasFailed()) return Damaged("weather");
  mRain->SetIntensity(rain);
  mHail->SetIntensity(hail);
  mMeteor->SetIntensity(meteor);
  mSnow->SetIntensity(snow);
  mFog->SetEnabled(fog);
  mFog->SetStart(fogStart);
  mFog->SetRange(fogRange);
  for (int c = 0; c < 3; ++c) mFog->SetColorComponent(c, colour[c]);
  mWind->SetStrength(windStrength);
  mWind->SetDirection(windDirection);
  if (!mStorm->SerializeFrom(archive) || archive.HasFailed()) return Fail("mStorm->SerializeFrom failed");
  if (!mFlash->SerializeFrom(archive) || archive.HasFailed()) return Fail("mFlash->SerializeFrom failed");

  // 15. Time of day, sun and render values.
  SceneTime time;
  int32_t speed = 0;
  archive.ReadInt32(time.hour);
  archive.ReadInt32(time.minute);
  archive.ReadInt32(time.second);
  archive.ReadInt32(speed);
  if (archive.HasFailed() || time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 ||
      time.second < 0 || time.second > 59) {
    archive.SetFailed();
    return Damaged("time of day");
  }
  mTimeSpeed = speed;
  if (!mSun->SerializeFrom(archive) || archive.HasFailed()) return Fail("mSun->SerializeFrom failed");
  SetTimeOfDay(time.hour, time.minute, time.second);
  bool glow = false;
  bool reserved = false;
  ReadFinite(archive, mSunIntensity);
  archive.ReadBool(glow);
  ReadFinite(archive, mGlowBias);
  ReadFinite(archive, mGlowExponent);
  ReadFinite(archive, mGlowScale);
  ReadFinite(archive, mGlowBlurOffset);
  ReadFinite(archive, mToneSaturation);
  ReadFinite(archive, mToneContrast);
  ReadFinite(archive, mToneBrightness);
  archive.ReadBool(reserved);
  archive.ReadBool(reserved);
  if (archive.HasFailed()) return Damaged("render values");
  mGlowEnabled = glow;
  GetSceneApplication().SetSunIntensity(mSunIntensity);
  PushGlow();
  PushToneMapping();
  SavegameProgress(0.93f);

  // 16. Spots on the ground.
  if (!ReadSpots(archive, mPrints)) return Fail("print->SerializeFrom failed");
  if (!ReadSpots(archive, mBloodSpots)) return Fail("bloodspot->SerializeFrom failed");
  if (!ReadSpots(archive, mDirtSpots)) return Fail("dirtspot->SerializeFrom failed");
  SavegameProgress(0.94f);

  // 17. Gradients, message lists, default message list.
  BLString ambient;
  BLString sun;
  if (!ReadText(archive, ambient) || !ReadText(archive, sun)) return Damaged("gradients");
  if (!SetAmbientGradient(ambient) || !SetSunGradient(sun)) return false;
  SavegameProgress(0.95f);
  uint32_t lists = 0;
  if (archive.ReadUInt32(lists) == 0) return Damaged("message lists");
  for (uint32_t i = 0; i < lists && !archive.HasFailed(); ++i) {
    BLString name;
    uint32_t texts = 0;
    ReadText(archive, name);
    archive.ReadUInt32(texts);
    MessageList* list = FindMessageList(name.GetText()) == nullptr && !archive.HasFailed() ? CreateMessageList(name)
                                                                                           : nullptr;
    for (uint32_t k = 0; k < texts && !archive.HasFailed(); ++k) {
      BLWString text;
      if (ReadWideText(archive, text) && list != nullptr) list->mMessages.AddTail(text);
    }
  }
  if (!ReadText(archive, mDefaultMessageList)) return Damaged("message lists");

  // 18. Waypoints, map points, scoring.
  for (BLList<MapWaypoint>& list : mWaypointLists) {
    list.RemoveAll();
    uint32_t n = 0;
    archive.ReadUInt32(n);
    for (uint32_t k = 0; k < n && !archive.HasFailed(); ++k) {
      MapWaypoint point;
      if (ReadFinite(archive, point.x) && ReadFinite(archive, point.y)) list.AddTail(point);
    }
  }
  ReadFinite(archive, mWaypointBase.x);
  ReadFinite(archive, mWaypointBase.y);
  ReadFinite(archive, mWaypointTarget.x);
  ReadFinite(archive, mWaypointTarget.y);
  ReadText(archive, mWaypointTargetName);
  const int* order = SavegameScoringOrder();
  for (int k = 0; k < kScoringValues; ++k) archive.ReadInt32(mScoring[order[k] - 1]);
  if (archive.HasFailed()) return Damaged("waypoints and scoring");
  SavegameProgress(0.96f);
  return true;
}

bool EScene::ReadArchiveTail(BLArchive& archive) {
  SceneGameSession& session = GetSceneGameSession();
  const uint32_t version = static_cast<uint32_t>(archive.GetVersion());

  // 19. Grid, flow, the session's record and the route finder's.
  if (!mGrid.SerializeFrom(archive) || archive.HasFailed()) return Fail("TRV::Grid->SerializeFrom failed");
  if (!ReadPoint(archive, mFlowDirection) || !ReadFinite(archive, mFlowFactorAgainst) ||
      !ReadFinite(archive, mFlowFactorAlong))
    return Damaged("flow direction");
  if (!session.SerializeRecordFrom(archive) || archive.HasFailed()) return Fail("TRV::Game->SerializeFrom failed");
  SavegameProgress(0.97f);
  if (!GetSceneRouteFinder().SerializeFrom(archive) || archive.HasFailed())
    return Fail("TRV::Router->SerializeFrom failed");
  SavegameProgress(0.98f);

  // 20. Music: without a soundtrack only the level is kept.
  BLString soundtrack;
  float level = 0.0f;
  if (!ReadText(archive, soundtrack) || !ReadFinite(archive, level)) return Damaged("music");
  if (soundtrack.IsEmpty()) {
    zq_musiclevel.SetFloat(level);
  } else if (MusicPlayer* music = MusicPlayer::Get()) {
    music->PlaySoundtrack(soundtrack.GetText(), level);
  }

  // 21. Ambient sounds (rebuilt from the ambient polygons first), then the game's finishing.
  if (!ReadAmbientSounds(archive) || archive.HasFailed()) return false;
  if (session.Exists()) {
    GetSceneRouteFinder().OptimizeBoxes();
    GroupDecals();
  }

  // 22. The radar: read by the radar, or stepped over without one.
  if (version >= kRadarVersion) {
    SceneHud& hud = GetSceneHud();
    const bool read = hud.HasRadar() ? hud.ReadRadarState(archive) : SkipRadarRecord(archive);
    if (!read || archive.HasFailed()) return Fail("TRVInterface::Radar->SerializeFrom failed");
  }

  // 23. Reserved values (with the flag set, the first carries the state of the random numbers;
  // the second the clock's part of a second), selection groups, vehicle numbers, voice grid and
  // locations, flag byte.
  bool flag = false;
  bool randomKept = false;
  int32_t randomState = 0;
  float timeFraction = 0.0f;
  float reservedFloat = 0.0f;
  archive.ReadBool(randomKept);
  archive.ReadInt32(randomState);
  archive.ReadFloat(timeFraction);
  for (int k = 0; k < 3; ++k) archive.ReadFloat(reservedFloat);
  // A part of a second outside [0, 1) is no such part: the clock starts its second afresh.
  if (!(timeFraction >= 0.0f && timeFraction < 1.0f)) timeFraction = 0.0f;
  for (BLList<int32_t>& group : mSelectionGroups)
    if (!ReadIdList(archive, group)) return Damaged("selection groups");
  archive.ReadInt32(mNextVehicleNumber);
  const int numberLists = version >= kFortyNumberListsVersion ? kVehicleNumberLists : kOldVehicleNumberLists;
  for (int k = 0; k < numberLists; ++k)
    if (!ReadIdList(archive, mFreeVehicleNumbers[k])) return Damaged("vehicle numbers");
  eng::Vec4 origin;
  float cellSize = 0.0f;
  int32_t columns = 0;
  int32_t rows = 0;
  if (!ReadPoint(archive, origin) || !ReadFinite(archive, cellSize) || archive.ReadInt32(columns) == 0 ||
      archive.ReadInt32(rows) == 0 || !(cellSize > 0.0f) || columns < 0 || rows < 0 || columns > kMaxVoiceGridCells ||
      rows > kMaxVoiceGridCells) {
    archive.SetFailed();
    return Damaged("voice grid");
  }
  mVoiceGridOrigin = origin;
  mVoiceGridCellSize = cellSize;
  mVoiceGridColumns = columns;
  mVoiceGridRows = rows;
  uint32_t locations = 0;
  if (archive.ReadUInt32(locations) == 0) return Damaged("voice locations");
  for (uint32_t i = 0; i < locations && !archive.HasFailed(); ++i) {
    BLString name;
    eng::Vec4 position;
    int32_t number = 0;
    if (ReadText(archive, name) && ReadPoint(archive, position) && archive.ReadInt32(number) != 0)
      AddVoiceLocation(name, position, number);
  }
  if (archive.HasFailed()) return Damaged("voice locations");
  RebuildVoiceGrid();
  // 45. From the version that stores it, the order of the update objects and of the fire objects
  // in play; taken once everything is read.
  std::vector<int32_t> updateOrder;
  std::vector<int32_t> fireOrder;
  const bool ordered = archive.GetVersion() >= kListOrderVersion;
  if (ordered && (!ReadListOrder(archive, updateOrder) || !ReadListOrder(archive, fireOrder)))
    return Damaged("list order");
  // 46. From the version that stores it, the state of the particles' random numbers.
  const bool particleRandomKept = archive.GetVersion() >= kParticleRandomVersion;
  uint32_t particleRandom[4] = {0, 0, 0, 0};
  if (particleRandomKept) {
    for (uint32_t& word : particleRandom) archive.ReadUInt32(word);
    if (archive.HasFailed()) return Damaged("particle random numbers");
  }
  archive.ReadBool(flag);
  if (archive.HasFailed()) return Damaged("flag byte");

  // 24. Every actor looks up the actors its record named; the session takes the game up.
  ResolveReadReferences();
  SavegameProgress(0.99f);
  if (session.Exists()) {
    SavegameProgress(1.0f);
    session.FinishRestore();
  }
  // The random numbers go on where the saved game left them, whatever the finishing drew; so
  // does the clock within its second.
  if (randomKept) BLSeedRand15(static_cast<uint32_t>(randomState));
  if (particleRandomKept) ParticleSetRandomState(particleRandom);
  // The lists are walked as the saved game walked them, whatever the reading and finishing added.
  if (ordered) {
    ApplyListOrder(mUpdateObjects, updateOrder);
    ApplyListOrder(mActiveFireObjects, fireOrder);
  }
  mTimeFraction = timeFraction;
  return true;
}

