#include "game/scene/scene_seams.h"

#include "game/scene/game_running.h"

namespace {

SceneGameSession gDefaultSession;
SceneNetEvents gDefaultNetEvents;
SceneHud gDefaultHud;
SceneRouteFinder gDefaultRouteFinder;
SceneEditor gDefaultEditor;
SceneWorld gDefaultWorld;
SceneApplication gDefaultApplication;

SceneGameSession* gSession = &gDefaultSession;
SceneNetEvents* gNetEvents = &gDefaultNetEvents;
SceneHud* gHud = &gDefaultHud;
SceneRouteFinder* gRouteFinder = &gDefaultRouteFinder;
SceneEditor* gEditor = &gDefaultEditor;
SceneWorld* gWorld = &gDefaultWorld;
SceneApplication* gApplication = &gDefaultApplication;

}  // namespace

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

bool IsGameRunning() { return GetSceneGameSession().Exists() || !GetSceneEditor().Exists(); }

bool IsClientSession(const SceneGameSession& session) {
  if (!session.Exists()) return false;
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
