/*
 * Gives the scene replaceable access points to its surroundings, such as the session, the HUD and
 * the route finder. Each one is a file-wide pointer that starts at a default object; its setter
 * installs another object or, given null, goes back to the default, so the getters can return
 * references without a check. Two queries on session and editor build on these. The rest is the
 * default route finder's stream code, which writes empty records and reads street data only to
 * step over it.
 */
#include "game/scene/scene_seams.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "game/scene/game_running.h"

namespace {

SceneGameSession gDefaultSession;
SceneNetEvents gDefaultNetEvents;
SceneHud gDefaultHud;
SceneRouteFinder gDefaultRouteFinder;
SceneEditor gDefaultEditor;
SceneWorld gDefaultWorld;
SceneApplication gDefaultApplication;

// Never null: every setter replaces null with the default, and the getters dereference without
// testing.
SceneGameSession* gSession = &gDefaultSession;
SceneNetEvents* gNetEvents = &gDefaultNetEvents;
SceneHud* gHud = &gDefaultHud;
SceneRouteFinder* gRouteFinder = &gDefaultRouteFinder;
SceneEditor* gEditor = &gDefaultEditor;
SceneWorld* gWorld = &gDefaultWorld;
SceneApplication* gApplication = &gDefaultApplication;

}  // namespace

// Stores the bare pointer and takes no ownership. Whoever installs an object must keep it alive,
// and pass null here before destroying it.
void SetSceneGameSession(SceneGameSession* session) { gSession = session != nullptr ? session : &gDefaultSession; }
SceneGameSession& GetSceneGameSession() { return *gSession; }

void SetSceneHud(SceneHud* hud) { gHud = hud != nullptr ? hud : &gDefaultHud; }
SceneHud& GetSceneHud() { return *gHud; }
void SetSceneNetEvents(SceneNetEvents* events) { gNetEvents = events != nullptr ? events : &gDefaultNetEvents; }
SceneNetEvents& GetSceneNetEvents() { return *gNetEvents; }

void SetSceneRouteFinder(SceneRouteFinder* routeFinder) {
  gRouteFinder = routeFinder != nullptr ? routeFinder : &gDefaultRouteFinder;
}
SceneRouteFinder& GetSceneRouteFinder() { return *gRouteFinder; }

void SetSceneEditor(SceneEditor* editor) { gEditor = editor != nullptr ? editor : &gDefaultEditor; }
SceneEditor& GetSceneEditor() { return *gEditor; }

void SetSceneWorld(SceneWorld* world) { gWorld = world != nullptr ? world : &gDefaultWorld; }
SceneWorld& GetSceneWorld() { return *gWorld; }
void SetSceneApplication(SceneApplication* application) {
  gApplication = application != nullptr ? application : &gDefaultApplication;
}
SceneApplication& GetSceneApplication() { return *gApplication; }

namespace {
SceneMission gDefaultMission;
SceneMission* gMission = &gDefaultMission;
}  // namespace

void SetSceneMission(SceneMission* mission) { gMission = mission != nullptr ? mission : &gDefaultMission; }
SceneMission& GetSceneMission() { return *gMission; }

namespace {
SceneFreeplay gDefaultFreeplay;
SceneFreeplay* gFreeplay = &gDefaultFreeplay;
}  // namespace

void SetSceneFreeplay(SceneFreeplay* freeplay) { gFreeplay = freeplay != nullptr ? freeplay : &gDefaultFreeplay; }
SceneFreeplay& GetSceneFreeplay() { return *gFreeplay; }

// False only while an editor exists without a session; with neither of them the game counts as
// running.
bool IsGameRunning() { return GetSceneGameSession().Exists() || !GetSceneEditor().Exists(); }

bool IsClientSession(const SceneGameSession& session) {
  if (!session.Exists()) return false;
  // A session kind not listed here counts as no client, so a new client kind has to be added.
  switch (session.GetSessionKind()) {
    case 4:
    case 5:
    case 6:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}

// --- Street data of the map file without a route finder ---

bool SceneRouteFinder::WriteStreetData(BLFile* file) { return WriteStreamUInt32(file, 0); }

// Walks the whole record so that the file position ends right behind it, where the next reader
// goes on. On false the position may be left inside the record.
bool SceneRouteFinder::ReadStreetData(BLFile* file) {
  // Each point is checked against the bytes left and dropped: without a route finder there is
  // nothing to test routes with.
  constexpr int64_t kPoseBytes = 16 + 36;
  constexpr int64_t kTargetBytes = 16;
  // The least a point can take: 5 for the name, 1 for the start flag, 4 for the target count and 4
  // for the selection, 14 bytes together.
  constexpr int64_t kSmallestPoint = 5 + 1 + 4 + 4;
  const auto left = [file] { return static_cast<int64_t>(file->GetSize()) - file->GetPosition(); };
  uint32_t count = 0;
  // Bounds the loop by the data present: with 140 bytes left, a count above 10 is refused.
  if (!ReadStreamUInt32(file, count) || count > left() / kSmallestPoint) return false;
  for (uint32_t i = 0; i < count; ++i) {
    BLString name;
    uint8_t hasStart = 0;
    if (!ReadStreamString(file, name) || file->Read(&hasStart, 1) != 1) return false;
    if (hasStart != 0) {
      if (left() < kPoseBytes) return false;
      file->Seek(static_cast<int>(kPoseBytes), 2);
    }
    uint32_t targets = 0;
    if (!ReadStreamUInt32(file, targets) || targets > left() / kTargetBytes) return false;
    // The check above keeps this product, computed in 64 bits, within the bytes left before it is
    // narrowed to int. Three targets step over 48 bytes.
    file->Seek(static_cast<int>(targets * kTargetBytes), 2);
    int32_t selection = 0;
    // Read only to move past it; the value is dropped.
    if (!ReadStreamInt32(file, selection)) return false;
  }
  return true;
}

// --- The route finder's savegame part without a route finder ---

bool SceneRouteFinder::SerializeTo(BLArchive& archive) {
  // Reserved 0, no searches (the environment's record is empty).
  archive.WriteInt32(0);
  archive.WriteInt32(0);
  return !archive.HasFailed();
}

// Reads the two numbers SerializeTo writes, in the same order. The reserved one is not checked;
// the search count must be 0.
bool SceneRouteFinder::SerializeFrom(BLArchive& archive) {
  int32_t reserved = 0, count = 0;
  if (archive.ReadInt32(reserved) == 0 || archive.ReadInt32(count) == 0) return false;
  if (count != 0) {
    // Without a route finder the searches' records cannot be read, nor stepped over.
    BLConsolePrintf("?ERouteFinder::SerializeFrom: %d searches but no route finder", count);
    // Marks the archive itself as failed, because its position now stands before records nobody
    // here can consume.
    archive.SetFailed();
    return false;
  }
  return true;
}
