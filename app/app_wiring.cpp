// Where the program's subsystems join the application shell: each fills its entries of the
// hook table here, once its library is part of the program.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cmath>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/bitmap_manager.h"
#include "app/engine_app.h"
#include "app/game_clock.h"
#include "app/particle_host_app.h"
#include "app/prototype_models_app.h"
#include "app/renderer_setup.h"
#include "app/savegame.h"
#include "app/scene_application.h"
#include "app/scene_lights_app.h"
#include "app/session_app.h"
#include "game/actions/firearm_actions.h"
#include "game/freeplay/weather_manager.h"
#include "game/session/session_front_end.h"
#include "game/session/game.h"
#include "game/session/picking.h"
#include "app/text_manager.h"
#include "app/utility_engine.h"
#include "app/unit_voices_app.h"
#include "app/voice_wiring.h"
#include "audio/audio.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "baselib/blstring.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "net/net_startup.h"
#include "net/version_query.h"
#include "engine/render/files.h"
#include "engine/render/line_renderer.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/timer.h"
#include "game/actors/firehose.h"
#include "game/commands/command.h"
#include "game/actors/force_field.h"
#include "game/actors/force_volume.h"
#include "game/actors/hose_display.h"
#include "game/actors/decal.h"
#include "game/actors/decal_display.h"
#include "game/actors/detail_polygon.h"
#include "game/actors/ground_spot.h"
#include "game/actors/ambient_polygon.h"
#include "game/actors/circle_billboard.h"
#include "game/actors/path.h"
#include "game/actors/tga_image_cache.h"
#include "game/actors/user_vehicle_textures.h"
#include "game/actors/waiting_point.h"
#include "game/actors/spawn_point.h"
#include "game/actors/stopping_point.h"
#include "game/actors/street.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/actors/liquid.h"
// Map logic.
#include "game/actors/bridge_install_point.h"
#include "game/actors/conditions.h"
#include "game/actors/start_entry_point.h"
#include "game/scene/terrain_host.h"
#include "game/scene/camera_registry.h"
#include "game/objects/anim_control.h"
#include "net/net_string_registry.h"
#include "game/objects/selection_highlight.h"
#include "game/objects/traffic_light.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/oriented_box.h"
#include "game/scene/physics_ray_caster.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_reload.h"
#include "game/scene/scene_seams.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/game_router_world.h"
#include "game/objects/prototype_models.h"
#include "game/scene/terrain_class.h"
#include "game/scene/weather.h"
#include "game/scene/weather_render.h"
#include "game/actors/drone_scan.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "input/backend.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "particles/game_entities.h"
#include "particles/particle_host.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Input

// A named action for the start-up lines of ZUN_TEST_EXEC: prints its value, so that a test can
// see a key it bound reach an action of the running program.
void TestEchoAction(float value) { BLConsolePrintf("TestEcho %g", static_cast<double>(value)); }

// A named action for the lines of ZUN_TEST_EXEC_MAP: prints the scene's clock when its key goes
// down, so that a test can see whether the shown map runs.
void TestClockAction(float value) {
  const EScene* scene = EScene::Get();
  if (value <= 0.0f || scene == nullptr) return;
  const SceneTime& time = scene->GetTimeOfDay();
  BLConsolePrintf("TestClock %02d:%02d:%02d", static_cast<int>(time.hour), static_cast<int>(time.minute),
                  static_cast<int>(time.second));
}

// ZUN_TEST_EXEC (tests only): console lines the program runs once input has started, after
// registering the action "TestEcho".
void RunTestExec() {
  const char* lines = std::getenv("ZUN_TEST_EXEC");
  if (lines == nullptr || *lines == '\0') return;
  if (InputManager* input = InputManager::Get()) input->RegisterAction("TestEcho", &TestEchoAction);
  BLCommandRegistry::GetInstance()->Execute(lines);
}

// ZUN_TEST_EXEC_MAP (tests only): console lines the program runs once the map named at start is
// loaded (savegame and scene commands that need the map's actors, and key bindings, which the
// game session's default bindings replace when it starts); "TestEcho" and "TestClock" are
// registered for them too.
void RunTestExecAfterMap() {
  const char* lines = std::getenv("ZUN_TEST_EXEC_MAP");
  if (lines == nullptr || *lines == '\0') return;
  if (InputManager* input = InputManager::Get()) {
    input->RegisterAction("TestEcho", &TestEchoAction);
    input->RegisterAction("TestClock", &TestClockAction);
  }
  BLCommandRegistry::GetInstance()->Execute(lines);
}

void InputInit(bool flag) {
  InitInput(flag);
  InputManager* input = InputManager::Get();
  if (input == nullptr) return;
  // The key repeat counts with the application's raw frame time.
  input->SetFrameTimeSource([] { return gApp != nullptr ? gApp->GetTiming().GetFrameTime() : 0.0f; });
  RunTestExec();
}

void InputResetDevices() {
  if (InputManager* input = InputManager::Get()) input->ResetDevices();
}

void InputHardBind(const char* control, void (*handler)(float value)) {
  if (InputManager* input = InputManager::Get()) input->HardBind(control, handler);
}

// The §[name] markup of the text shows what the input manager calls the control.
bool LookupKeyName(const char* name, BLWString& text) {
  const InputManager* input = InputManager::Get();
  if (input == nullptr || name == nullptr) return false;
  std::optional<InputDisplayName> display = input->LookupDisplayName(name);
  if (!display) return false;
  text = display->text;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Audio

// The audio layer's clock is the game clock (the listener commits and the loopback device renders
// by it); before the clock exists and after it is gone, the engine's steady clock.
class GameAudioClock final : public eng::Clock {
 public:
  double Now() const override {
    const GameClock* clock = GameClock::Get();
    return clock != nullptr ? clock->GetTime() : eng::SystemClock().Now();
  }
};

GameAudioClock gAudioClock;

// The network layer keeps a registration with the game clock from its start to its end. The
// registration is only handed back, never followed: the clock ignores one it does not hold.
GameClockHandle* gNetworkClockRegistration = nullptr;

bool NetworkStartup() {
  if (GameClock* clock = GameClock::Get()) gNetworkClockRegistration = clock->Register();
  return NetStartup();
}

void NetworkCleanup() {
  NetShutdown();
  if (GameClock* clock = GameClock::Get()) clock->Unregister(gNetworkClockRegistration);
  gNetworkClockRegistration = nullptr;
}

// InitAudio announces itself ("Init Audio..."), as DeInitAudio does ("Destroy Audio...").
bool AudioInit() {
  ASetAudioClock(&gAudioClock);
  return InitAudio();
}

// At shut-down the sounds go silent before the game's managers that own them are deleted.
void AudioSilenceAll() {
  ASoundRegistry* registry = ASoundRegistry::Get();
  if (registry == nullptr) return;
  registry->SetCategoryVolume2D(0.0f, false);
  registry->SetCategoryVolume3D(0.0f, false);
  registry->SetCategoryVolumeVoice(0.0f, false);
  registry->ReleaseAll();
}

void AudioDeInit() {
  DeInitAudio();
  ASetAudioClock(nullptr);
}

// The music player is one of the game layer's services; its soundtracks are read when it is made
// (a game session that reads them again keeps what is loaded). It steps in the audio step of
// every frame, right after the audio layer, so the music plays in menus and games alike.
void MusicCreate() {
  if (MusicPlayer::Get() == nullptr && MusicPlayer::Create() != nullptr) MusicPlayer::Get()->LoadSoundtracks();
}

bool AudioUpdate() {
  ::UpdateAudio();
  if (MusicPlayer* music = MusicPlayer::Get()) music->Update();
  UpdateVoiceControl();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Physics

bool PhysicsInit() {
  InitPhysics();
  PhysicsManager* physics = PhysicsManager::GetInstance();
  if (physics == nullptr) return false;
  // The debug drawing of the physics world goes into the engine's 3D lines.
  physics->SetDebugLineFunc([](const eng::Vec3& start, const eng::Vec3& end, uint32_t argb, float width) {
    const eng::Color color{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
                           static_cast<uint8_t>(argb >> 24)};
    eng::GetLineQueue().Add(start, end, color, width);
  });
  return true;
}

bool PhysicsIsThreaded() {
  const PhysicsManager* physics = PhysicsManager::GetInstance();
  return physics != nullptr && physics->IsThreaded();
}

void PhysicsSimulate(float& seconds) {
  if (PhysicsManager* physics = PhysicsManager::GetInstance()) physics->ScheduleTask(seconds);
}

void PhysicsFetchResults() {
  if (PhysicsManager* physics = PhysicsManager::GetInstance()) physics->WaitForTask();
}

void PhysicsWaitForStep() {
  if (PhysicsManager* physics = PhysicsManager::GetInstance()) physics->WaitForTaskDroppingMessages();
}

// ---------------------------------------------------------------------------------------------
// Particles

// The program's particle host (app/particle_host_app.h).
AppParticleHost gParticleHost;

void ParticlesCreate() {
  ParticleManager* particles = ParticleManager::Create();
  if (particles == nullptr) return;
  particles->SetHost(&gParticleHost);
  particles->Init();
  ParticleSeedRandom(AppTickCount());
}

void ParticlesDestroy() {
  if (ParticleManager* particles = ParticleManager::Get()) {
    particles->DestroyAll();
    particles->SetHost(nullptr);
  }
  ParticleManager::Destroy();
  gParticleHost.ReleaseMeshes();
}

void ParticlesSetDetail() {
  if (ParticleManager* particles = ParticleManager::Get())
    particles->SetDetailLevel(ParticleManager::DetailLevelFromSetting(start_effectdetail.GetInt()));
}

void ParticlesSetGameMode(bool game) {
  if (ParticleManager* particles = ParticleManager::Get()) particles->SetGameMode(game);
}

// The layers fill their quads while they update, so the view is brought up to date first.
void ParticlesUpdate() {
  gParticleHost.UpdateView();
  if (ParticleManager* particles = ParticleManager::Get()) particles->Update();
}

void ParticlesCollectRenderObjects() {
  gParticleHost.UpdateView();
  if (ParticleManager* particles = ParticleManager::Get()) particles->CollectRenderObjects();
}

// ---------------------------------------------------------------------------------------------
// Map loading

// The map named at start is read into the scene through the map file; a map kept in a folder of
// its own name ("maps/default/default.zqm") is found by its name alone. Until the game session
// loads maps itself, this is the program's map loading.
bool gSceneMapRead = false;
// The loading page of a map named on the command line: a plain map (start kind 2, the campaign
// map's), neither freeplay nor multiplayer.
constexpr int32_t kCommandLineStartKind = 2;
constexpr const char* kCommandLineLoadingText = "ID_LOADING_CAMPAIGN";

// A map shown without a game session has no mission to ask whether its fires may burn: this one
// lets them, so that a map's burning objects burn as it is read and while it is shown. A game
// session's own mission takes its place.
class ShownMapMission final : public SceneMission {
 public:
  bool Exists() const override { return true; }
};
ShownMapMission gShownMapMission;

// Every vehicle's function module runs its installation (the vehicles are listed first: a
// module may add persons to the scene).
void InstallVehicleFunctions(EScene& scene) {
  std::vector<EVehicle*> vehicles;
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node))
    if (auto* vehicle = dynamic_cast<EVehicle*>(node->mValue)) vehicles.push_back(vehicle);
  for (EVehicle* vehicle : vehicles)
    if (EVehicleFunction* function = vehicle->GetFunction()) function->OnInstall();
}

void GameLoadMap(const char16_t* url) {
  gSceneMapRead = false;
  EScene* scene = EScene::Get();
  if (scene == nullptr || url == nullptr) return;
  if (!GetSceneMission().Exists() && !GetSceneGameSession().Exists()) SetSceneMission(&gShownMapMission);
  BLWString file(url);
  if (!BLFileSystem::Exists(url)) {
    // "maps/NAME.zqm" becomes "maps/NAME/NAME.zqm".
    const int slash = std::max(file.ReverseFind(u'/'), file.ReverseFind(u'\\'));
    const int dot = file.ReverseFind(u'.');
    const BLWString base = dot > slash ? file.Left(dot) : file;
    const BLWString name = base.Mid(slash + 1, base.GetLength() - slash - 1);
    const BLWString inFolder = base + u"/" + name + u".zqm";
    if (BLFileSystem::Exists(inFolder.GetText())) file = inFolder;
  }
  // The game session reads the map itself (its outer layer, the units' start-up and the
  // vehicles' places, the minimap image and radar markers); the editor's tools read it plainly.
  Game* game = Game::Get();
  // A game shows its loading page while the map is read; the page's start buttons come on once
  // the map is in, and the player's press shows the map, without the game's HUD.
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  if (game != nullptr) {
    frontEnd.HideHud();
    frontEnd.SetupLoadingScreen(Game::GetStartKindMapVariant(file, 0), kCommandLineStartKind, kCommandLineLoadingText);
  }
  gSceneMapRead = game != nullptr ? game->LoadMap(file) : LoadMapFile(*scene, file.GetText());
  if (!gSceneMapRead) {
    if (frontEnd.IsLoadingScreenShown()) frontEnd.HideLoadingScreen();
    return;
  }
  scene->ApplyEnvironment();
  // The game's start of a loaded map: minimap extent, the units' start-up and the vehicles'
  // places.
  scene->UpdateMinimapArea();
  if (game == nullptr) {
    scene->StartUnits();
    scene->PlaceVehicles();
  }
  // A running game installs each vehicle's function module as the vehicle is read (a delivery
  // car gets its driver, a crane its parts). Read without one, the modules were made but not
  // installed: their installation runs now, once, as the map starts. The modules keep nothing
  // of their own in the map, so installing after the read gives what a game has.
  if (!EGenericObject::InGame()) InstallVehicleFunctions(*scene);
  // The same for the traffic lights, which a running game sets up as it reads the map: a map
  // shown without one gets its crossings too, cycling on the ticks the shown map runs.
  if (!EGenericObject::InGame() && !GetSceneEditor().Exists()) SetupShownMapTrafficLights(*scene);
  BLConsolePrintf("Map %s: %d actors", file.ToNarrow().GetText(), scene->GetActorCount());
  if (game != nullptr) frontEnd.FinishLoadingScreen();
  RunTestExecAfterMap();
  StepAppMissionPlayer();
}

// ---------------------------------------------------------------------------------------------
// Ground

// The map's base terrain until the scene owns it: read from the height map and the floor file
// beside the map's file ("maps/NAME.zqm" has "maps/NAME.heights" and "maps/NAME.kft"), drawn in
// the main view and streamed as in a game.
std::unique_ptr<TerrainHost> gGround;
// The application as the scene sees it; it reaches the ground for the scene's terrain settings.
AppSceneApplication gSceneApplication;

void GroundDestroy() {
  gSceneApplication.SetGround(nullptr);
  gSceneApplication.SetMapOpened(false);
  gGround.reset();
}

void GroundDestroy();

void GroundLoad(const char16_t* mapUrl) {
  GroundDestroy();
  // Loading a map switches the scene's mesh batcher on (the loading screen's switch).
  if (EScene* scene = EScene::Get(); scene != nullptr && mapUrl != nullptr) scene->mMeshBatcher->SetEnabled(true);
  if (mapUrl == nullptr || gApp == nullptr) return;
  gSceneApplication.SetMapOpened(true);
  BLWString base(mapUrl);
  const int dot = base.ReverseFind(u'.');
  const int slash = std::max(base.ReverseFind(u'/'), base.ReverseFind(u'\\'));
  if (dot > slash) base = base.Left(dot);
  const BLWString heightsUrl = base + u".heights";
  BLWString floorUrl = base + u".kft";
  std::vector<uint16_t> heights;
  int width = 0;
  int height = 0;
  std::string error;
  EScene* mapScene = EScene::Get();
  if (gSceneMapRead && mapScene != nullptr && !BLFileSystem::Exists(heightsUrl.GetText())) {
    // The map file brought its own heights.
    width = mapScene->mTerrainWidth;
    height = mapScene->mTerrainHeight;
    // ... and its terrain texture set (an empty name is the default set).
    floorUrl = mapScene->GetTerrainTextureUrl();
    heights.assign(mapScene->mHeights.get(), mapScene->mHeights.get() + static_cast<size_t>(width) * height);
  } else if (!TerrainHost::ReadHeightMap(heightsUrl.GetText(), heights, width, height, error)) {
    BLConsolePrintf("?No ground for this map: %s: %s", heightsUrl.ToNarrow().GetText(), error.c_str());
    return;
  }
  gGround = std::make_unique<TerrainHost>(&gApp->GetCallbacks().OnRenderHook);
  if (!gGround->SetMap(heights, width, height, floorUrl.GetText()))
    BLConsolePrintf("?Cannot read the floor textures %s: the ground shows the default texture",
                    floorUrl.ToNarrow().GetText());
  gSceneApplication.SetGround(gGround.get());
  BLConsolePrintf("Ground of %s: %d x %d heights", BLWString(mapUrl).ToNarrow().GetText(), width, height);
  // The scene grid traces the new ground again where it is asked.
  if (EScene* scene = EScene::Get()) scene->mGrid.InvalidateVertices(0.0f, 0.0f, 0.0f, SceneGrid::kHalfExtent);
  // A map read into the scene starts at its camera: the scene camera, active since the services
  // started, puts the map's start view onto the main camera again. Without one, a view over the
  // ground around the map's centre.
  if (gSceneMapRead && mapScene != nullptr && mapScene->mCamera != nullptr) {
    mapScene->mCamera->SetActive(true);
    return;
  }
  const eng::Vec3 eye{-2600.0f, -3400.0f, 2400.0f};
  gApp->GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{300.0f, 600.0f, -700.0f} - eye), eye);
}

void GroundLoadForSession(const char16_t* mapUrl) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || mapUrl == nullptr) return;
  // The session has read the map (its units and vehicles started): what the start-up's map load
  // does after reading follows, and the ground takes the map's own heights and camera.
  gSceneMapRead = true;
  scene->ApplyEnvironment();
  scene->UpdateMinimapArea();
  GroundLoad(mapUrl);
}

void GroundUpdate() {
  if (gGround && gApp != nullptr) gGround->Update(&gApp->GetMainContext());
}

void GroundFinishFrame() {
  if (gGround) gGround->FinishFrame();
}

// ---------------------------------------------------------------------------------------------
// Scene

// Fire hoses make their coupling and connector models as game entities of the application,
// the model read through the data devices (or by its name without the device).
class AppHoseEntities final : public FirehoseEntities {
 public:
  eng::Entity* CreateModelEntity(const char* modelName) override {
    eng::Entity* entity = CreateObjectEntity(static_cast<int>(ObjectEntityKind::GameEntity), eng::Vec3{});
    if (auto* model = dynamic_cast<eng::ModelEntity*>(entity); model != nullptr && modelName != nullptr) {
      std::shared_ptr<eng::Model> loaded = eng::LoadModel(modelName);
      if (!loaded) loaded = eng::LoadModel(eng::WithoutDevice(modelName));
      model->SetModel(std::move(loaded));
    }
    return entity;
  }
};

AppHoseEntities gHoseEntities;
std::unique_ptr<HoseDisplay> gHoseDisplay;

// The world services the scene asks for: line traces against the world geometry (polygons put
// on the floor by a trace).
class AppSceneWorld : public SceneWorld {
 public:
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, eng::Vec3& hit) override {
    TraceHit found;
    if (!::TraceLine(start, end, kTraceWorldGeometry, &found, -1, nullptr)) return false;
    hit = found.point;
    return true;
  }
  // The nearest visible game entity on the line (their model boxes in the world).
  // Half the ground extent up to which a trace counts as one of the rules' (see TraceEntity).
  static constexpr float kRuleTraceReach = 5000.0f;
  bool TraceEntity(const eng::Vec3& start, const eng::Vec3& end, int filter, EntityHit& hit) override {
    (void)filter;
    EScene* scene = EScene::Get();
    if (scene == nullptr) return false;
    // A ray across the view (the mouse's) picks among what the camera sees. The rules' short
    // traces (the house a walk ends in, where a spawn or a shot lands) see every shown object
    // near the line, seen or not: a walk into a house off screen must find the house as one on
    // screen does, and a headless game the same as a windowed one.
    std::vector<eng::Entity*> entities;
    const float halfX = 0.5f * std::fabs(end.x - start.x);
    const float halfY = 0.5f * std::fabs(end.y - start.y);
    if (std::max(halfX, halfY) <= kRuleTraceReach) {
      scene->CollectPickableEntitiesNear(0.5f * (start.x + end.x), 0.5f * (start.y + end.y),
                                         std::max(halfX, halfY) + 1.0f, entities);
    } else {
      CollectPickingEntities(*scene, entities);
    }
    std::vector<EntityLineHit> hits;
    if (TraceEntitiesOnLine(entities, start, end, hits, 1) == 0) return false;
    hit.entity = hits.front().entity;
    hit.carrier = nullptr;
    return true;
  }
  // Static houses and enterable houses carry no bodies (their prototypes leave physics off), so
  // the physics world alone never finds the house a person stands on: their models' boxes stand
  // in for their bodies, merged with the bodies' hits nearest first.
  size_t TracePhysicsEntities(const eng::Vec3& start, const eng::Vec3& end,
                              std::vector<const eng::Entity*>& entities) override {
    entities.clear();
    std::vector<TraceLineHit> hits;
    ::TraceLineAll(start, end, hits, nullptr);
    std::vector<EntityLineHit> found;
    for (const TraceLineHit& one : hits)
      if (one.entity != nullptr) found.push_back(EntityLineHit{one.entity, one.distance});
    if (EScene* scene = EScene::Get()) {
      // Every shown house, wherever the camera looks.
      std::vector<eng::Entity*> houses;
      for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
        EGenericObject* object = AsGameObject(node->mValue);
        if (object == nullptr || (object->GetKind() & (AK_HOUSE | AK_OPEN_HOUSE)) == 0 || object->IsHidden() ||
            object->mEntity == nullptr || object->mPhysicsEntity != nullptr)
          continue;
        houses.push_back(object->mEntity);
      }
      std::vector<EntityLineHit> boxes;
      TraceEntitiesOnLine(houses, start, end, boxes, houses.size());
      found.insert(found.end(), boxes.begin(), boxes.end());
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const EntityLineHit& a, const EntityLineHit& b) { return a.distance < b.distance; });
    for (const EntityLineHit& one : found) entities.push_back(one.entity);
    return entities.size();
  }
  // The grid's visible area: the ground under a screen corner, on the physics scene alone. The
  // corners' rays stay the same while the camera stands, and the ground's part of their cast is
  // remembered.
  bool TraceScreenToGround(float screenX, float screenY, eng::Vec3& hit) override {
    TraceHit found;
    if (!::TraceFromScreen(screenX, screenY, kTracePhysics | kTraceRepeatedRay, &found, -1, nullptr)) return false;
    hit = found.point;
    return true;
  }
};

AppSceneWorld gSceneWorld;

// The bullets' trace through the physics world: every hit with its entity.
void AppBulletWorldTrace(const eng::Vec3& start, const eng::Vec3& end, const eng::Entity* ignore,
                         std::vector<firearms::WorldHit>& hits) {
  hits.clear();
  std::vector<TraceLineHit> found;
  TraceLineAll(start, end, found, ignore);
  for (const TraceLineHit& one : found) hits.push_back(firearms::WorldHit{one.entity, one.point, one.distance, one.hitType});
}

// The actors' debug boxes (a game object's box while "r_debug" is on) as engine lines.
class AppActorBoxDrawer final : public ActorBoxDrawer {
 public:
  void DrawBox(const eng::Vec3& min, const eng::Vec3& max, uint32_t argb, float lineWidth) override {
    const eng::Color color{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                           static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
    DrawAxisBox(min, max, color, lineWidth);
  }
};
AppActorBoxDrawer gActorBoxDrawer;

// What the ground spots read of the renderer: the main render context's view frustum, and the
// deferred renderer node with the screen's size and its render scale.
class AppGroundSpotWorld final : public GroundSpotWorld {
 public:
  bool IsSphereVisible(const eng::Vec3& centre, float radius) const override {
    return gSceneApplication.IsSphereInMainView(centre, radius);
  }
  bool GetDeferredRenderer(int& width, int& height, float& renderScale) const override {
    const RendererSetup* setup = RendererSetup::Get();
    if (setup == nullptr || setup->GetRendererNode() == nullptr) return false;
    width = r_xres.GetInt();
    height = r_yres.GetInt();
    renderScale = setup->GetRenderScale();
    return true;
  }
};
AppGroundSpotWorld gGroundSpotWorld;

// The scene grid traces its terrain heights and normals on the physics world's static geometry
// (the ground spots lie on them); the scene's update runs while no physics step does.
PhysicsGridRayCaster gGridRayCaster;

// The object lights: their batcher, the context they read and the pass that draws them, installed
// with the scene; the batcher outlives the scene's lights.
AppSceneLights gSceneLights;

// The decals of the scene are drawn by the decal display, made and destroyed with the scene.
std::unique_ptr<DecalDisplay> gDecalDisplay;

// The animation controllers stamp their starts with the engine timer's time.
class EngineTimerClock final : public eng::Clock {
 public:
  double Now() const override { return gApp != nullptr ? gApp->GetTimer().GetTime() : 0.0; }
};
EngineTimerClock gAnimationClock;

// The one route finder lives with the scene: the scene enters its streets (and, as they come,
// its obstacles) through it.
static std::unique_ptr<ERouteFinder> gAppRouteFinder;
// The route finder sees the scene's actors through the game's router world while the scene lives.
static GameRouterWorld gAppRouterWorld;

// The one scene lives from the game layer's start-up to its shut-down; an active scene camera
// drives the application's main camera. Map actors that read pictures on the main-memory side
// share the TGA image cache, made here when it is missing and emptied and destroyed once the
// scene and its decals are gone.
void SceneCreate() {
  if (EScene::Get() != nullptr) return;
  TgaImageCache::Create();
  RegisterMapActorClasses();
  // The network strings: one table for the program, emptied with every new scene (until the
  // game session's set-up, hosting and joining clear it themselves).
  NetStringRegistry::Create();
  // The editor's radius billboards face the main camera.
  if (gApp != nullptr) CircleBillboardMesh::SetCameraPosition(&gApp->GetMainCamera().GetPosition());
  if (gApp != nullptr) ESceneCamera::SetEngineCamera(&gApp->GetMainCamera());
  SetSceneWorld(&gSceneWorld);
  firearms::SetWorldTrace(&AppBulletWorldTrace);
  SetActorBoxDrawer(&gActorBoxDrawer);
  SetFirehoseEntities(&gHoseEntities);
  if (gApp != nullptr) gHoseDisplay = std::make_unique<HoseDisplay>(&gApp->GetCallbacks().OnRenderHook);
  SetSceneApplication(&gSceneApplication);
  SetGroundSpotWorld(&gGroundSpotWorld);
  EAnimControl::SetClock(&gAnimationClock);
  gAppRouteFinder = std::make_unique<ERouteFinder>();
  SetSceneRouteFinder(gAppRouteFinder.get());
  SetRouterWorld(&gAppRouterWorld);
  // The lights the scene's objects make register with the batcher, drawn by the light pass.
  {
    const RendererSetup* lightSetup = RendererSetup::Get();
    gSceneLights.Install(lightSetup != nullptr ? lightSetup->GetRendererNode() : nullptr);
  }
  EScene* scene = new EScene();
  // The squad vehicles take their numbers from the scene.
  EScene::InstallVehicleNumbers(true);
  scene->mGrid.SetRayCaster(&gGridRayCaster);
  // A switch of modification reads the materials again.
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadMaterials = [](const char16_t* url) {
    // The fire objects find their materials again in the new file.
    ReloadSceneMaterials(url);
    // The drone scan's settings are read again from the new modification on first use.
    DroneScanSettings::Reset();
  };
  BLModManager::SetReloadHooks(reload);
  const RendererSetup* setup = RendererSetup::Get();
  if (eng::DeferredRenderer* node = setup != nullptr ? setup->GetRendererNode() : nullptr)
    scene->mWeather = node->Add(std::make_unique<EWeatherComponent>(std::array<const EWeatherMeshEffect*, 5>{
        scene->mRain.get(), scene->mHail.get(), scene->mMeteor.get(), scene->mSnow.get(), scene->mStorm.get()}));
  if (gApp != nullptr) gDecalDisplay = std::make_unique<DecalDisplay>(&gApp->GetCallbacks().OnRenderHook);
  // The sun follows the scene's clock; the renderer starts with the scene's time and settings.
  ESceneLighting::SetSunHandler(&AppApplySunState);
  scene->ApplyEnvironment();
  scene->ApplyTimeOfDay();
}

void SceneDestroy() {
  gDecalDisplay.reset();
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadMaterials = nullptr;
  BLModManager::SetReloadHooks(reload);
  if (EScene* scene = EScene::Get(); scene != nullptr && scene->mWeather != nullptr) {
    const RendererSetup* setup = RendererSetup::Get();
    if (eng::DeferredRenderer* node = setup != nullptr ? setup->GetRendererNode() : nullptr)
      node->RemoveComponent(scene->mWeather);
    scene->mWeather = nullptr;
  }
  ESceneLighting::SetSunHandler(nullptr);
  if (&GetSceneMission() == &gShownMapMission) SetSceneMission(nullptr);
  // The light pass goes first, the lights with the scene, the batcher's context last.
  {
    const RendererSetup* lightSetup = RendererSetup::Get();
    gSceneLights.RemovePass(lightSetup != nullptr ? lightSetup->GetRendererNode() : nullptr);
  }
  delete EScene::Get();
  gSceneLights.Uninstall();
  EScene::InstallVehicleNumbers(false);
  SetSceneRouteFinder(nullptr);
  gAppRouteFinder.reset();
  // A test's own world installed meanwhile stays.
  if (&GetRouterWorld() == &gAppRouterWorld) SetRouterWorld(nullptr);
  EAnimControl::SetClock(nullptr);
  SetGroundSpotWorld(nullptr);
  gHoseDisplay.reset();
  SetFirehoseEntities(nullptr);
  SetActorBoxDrawer(nullptr);
  SetSceneWorld(nullptr);
  firearms::SetWorldTrace(nullptr);
  SetSceneApplication(nullptr);
  ESceneCamera::SetEngineCamera(nullptr);
  CircleBillboardMesh::SetCameraPosition(nullptr);
  NetStringRegistry::Destroy();
  if (TgaImageCache* cache = TgaImageCache::Get()) cache->Clear();
  TgaImageCache::Destroy();
}

// The route finder's step of the frame while a game or the editor runs: the searches share the
// frame's budget (measured on the steady clock), then the debug drawing while "zq_rf_debug" is on.
void RouteFinderUpdate() {
  if (gAppRouteFinder == nullptr) return;
  gAppRouteFinder->Update();
  gAppRouteFinder->DebugDraw();
}

// The scene's clock by the application's frame time.
void SceneAdvanceClock() {
  if (EScene* scene = EScene::Get()) scene->AdvanceTime(gSceneApplication.GetFrameTime());
}

// The fire objects by the application's frame time, until the game session's tick runs the fire
// turn.
FireFrameDriver gFireDriver;
void SceneUpdateFires() {
  if (EScene* scene = EScene::Get()) gFireDriver.Update(*scene, gSceneApplication.GetFrameTime());
}

// The scene's sound step (visible area and ambient sounds) by the frame, while no game session or
// editor runs the scene's update.
void SceneUpdateSounds() {
  if (EScene* scene = EScene::Get()) scene->UpdateAmbientSounds();
}

// The objects' simulation ticks of a map opened with -game, which no game session ticks: the
// frame's time in steps of one game tick (1 / (zq_gamespeed x zq_tickspersecond)), at most four
// ticks per frame so that a slow frame does not run away.
float gTickTime = 0.0f;

// While these ticks run, the scene asks this clock for the tick's length and the game time, so
// that timed actions, movement along paths and fading advance as in a game (the scene's default
// session has ticks of no length). A real game session, once one runs, answers itself.
class ShownMapTickClock final : public SceneGameSession {
 public:
  float GetTickLength() const override { return mTickLength; }
  float GetGameTime() const override { return mGameTime; }
  int64_t GetTicksSinceStart() const override { return mTicks; }
  int GetTickNumber() const override { return static_cast<int>(mTicks & 0x7FFFFFFF); }
  void BeginTick(float length) { mTickLength = length; }
  void EndTick() {
    mGameTime += mTickLength;
    ++mTicks;
  }

 private:
  float mTickLength = 0.0f;
  float mGameTime = 0.0f;
  int64_t mTicks = 0;
};
ShownMapTickClock gShownMapClock;

void SceneTickObjects() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const float tick = std::max(EScene::MaxObjectStep(), 0.005f);
  gTickTime = std::min(gTickTime + gSceneApplication.GetFrameTime(), 4.0f * tick);
  SceneGameSession& installed = GetSceneGameSession();
  const bool useClock = !installed.Exists();
  if (useClock) SetSceneGameSession(&gShownMapClock);
  while (gTickTime >= tick) {
    gTickTime -= tick;
    gShownMapClock.BeginTick(tick);
    // A recording of the shown map steps with its ticks, as the session's tick loop does it.
    if (Game* game = Game::Get()) game->StepRecording();
    scene->TickObjects();
    if (useClock && !GetSceneEditor().Exists()) UpdateShownMapTrafficLights(*scene);
    gShownMapClock.EndTick();
  }
  if (useClock) SetSceneGameSession(&installed);
}

// The scene's frame update of a shown map asks the same clock: the objects' per-frame step
// smooths each movement step over the tick's length, so that moving units glide between their
// ticks and come to rest on their logical pose (with ticks of no length they would be drawn a
// step behind, in jumps).
void SceneUpdate() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  SceneGameSession& installed = GetSceneGameSession();
  const bool useClock = !installed.Exists();
  if (useClock) {
    gShownMapClock.BeginTick(std::max(EScene::MaxObjectStep(), 0.005f));
    SetSceneGameSession(&gShownMapClock);
  }
  // The lights read the frame's clock, session and view while the scene steps them; their
  // batches are refilled for the frame's drawing afterwards.
  gSceneLights.BeginFrame(*scene, AppSceneLights::ApplicationView());
  scene->Update();
  if (useClock) SetSceneGameSession(&installed);
  gSceneLights.Build();
}

void SceneUpdateCameraMoves() {
  if (EScene* scene = EScene::Get()) scene->UpdateCameraMoves();
}

// The terrain classes are read right after the scene is made, and again after a switch of
// modification.
void TerrainClassesCreate() {
  if (TerrainClassRegistry::Get() != nullptr) return;
  TerrainClassRegistry* registry = TerrainClassRegistry::Create();
  if (registry == nullptr) return;
  registry->Load();
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadTerrainClasses = &TerrainClassRegistry::ReloadInstance;
  BLModManager::SetReloadHooks(reload);
}

void TerrainClassesDestroy() {
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadTerrainClasses = nullptr;
  BLModManager::SetReloadHooks(reload);
  TerrainClassRegistry::Destroy();
}

// The prototype manager is made after the scene and scans its folders at once; a switch of
// modification scans them again (through the scene, whose objects hold prototypes). A game
// start pre-caches the prototypes of its list.
// Prototypes make their persistent models as entities of the application.
AppPrototypeModels gPrototypeModels;

void PrototypesCreate() {
  if (PrototypeManager::Get() != nullptr) return;
  SetPrototypeModelHost(&gPrototypeModels);
  PrototypeManager* manager = PrototypeManager::Create();
  if (manager == nullptr) return;
  manager->ScanFolders();
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  // The scene's objects find their prototypes again in the new folders.
  reload.rescanPrototypes = &ReloadScenePrototypes;
  BLModManager::SetReloadHooks(reload);
}

void PrototypesDestroy() {
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.rescanPrototypes = nullptr;
  BLModManager::SetReloadHooks(reload);
  PrototypeManager::Destroy();
  SetPrototypeModelHost(nullptr);
}

void PrototypesPrecache(const char16_t* listUrl) {
  if (PrototypeManager* manager = PrototypeManager::Get()) manager->PrecachePrototypes(listUrl);
}

void SceneMakeCameraActive() {
  if (EScene* scene = EScene::Get(); scene != nullptr && scene->mCamera != nullptr) scene->mCamera->SetActive(true);
}

// The scene's per-frame visual step (the mesh batcher's refill first).
void SceneUpdateObjectVisuals() {
  if (EScene* scene = EScene::Get()) scene->UpdateObjectVisuals();
}

// What the selection highlights read of the engine: the screen's size as the video mode has it
// and the first mouse's cursor.
class AppHighlightView final : public HighlightView {
 public:
  void GetScreenSize(int& width, int& height) const override {
    width = r_xres.GetInt();
    height = r_yres.GetInt();
  }
  void GetCursorPosition(int& x, int& y) const override {
    x = y = 0;
    const InputManager* input = InputManager::Get();
    if (const MouseDevice* mouse = input != nullptr ? input->GetMouse() : nullptr) {
      x = mouse->GetCursorX();
      y = mouse->GetCursorY();
    }
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    return ::ProjectToScreen(world, x, y);
  }
};
AppHighlightView gHighlightView;

}  // namespace

// The command registry lives from the game layer's start-up to its shut-down, and is the one the
// game's lookups by name (the command action, the objects' command lists) reach while it lives.
// The commands load their button bitmaps through the bitmap manager, whose textures are kept
// without a drawing device when the program runs headless.
namespace {
class AppCommandBitmaps : public CommandBitmaps {
 public:
  ScreenBitmap* CreateBitmap(const BLWString& file) override {
    BitmapManager* bitmaps = BitmapManager::Get();
    return bitmaps != nullptr ? bitmaps->CreateBitmap(file) : nullptr;
  }
  void ReleaseBitmap(ScreenBitmap* bitmap) override {
    // Without the manager its bitmaps are gone already.
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(bitmap);
  }
};
AppCommandBitmaps gAppCommandBitmaps;
std::unique_ptr<ECommandRegistry> gCommandRegistry;

void CommandRegistryCreate() {
  if (gCommandRegistry != nullptr) return;
  SetCommandBitmaps(&gAppCommandBitmaps);
  gCommandRegistry = std::make_unique<ECommandRegistry>();
}

void CommandRegistryDestroy() {
  gCommandRegistry.reset();
  SetCommandBitmaps(nullptr);
}

void CreateAllCommands() {
  if (gCommandRegistry != nullptr && ECommandRegistry::GetCount() == 0) ECommandRegistry::CreateAllCommands();
}
}  // namespace

void WireSubsystems(AppHooks& hooks) {
  hooks.input.init = &InputInit;
  hooks.input.deInit = &DeInitInput;
  hooks.input.update = [] { return UpdateInput(); };
  hooks.input.resetDevices = &InputResetDevices;
  hooks.input.hardBind = &InputHardBind;
  TextManager::SetKeyNameLookup(&LookupKeyName);
  InstallEngineUtilityHooks();

  hooks.audio.init = &AudioInit;
  hooks.audio.deInit = &AudioDeInit;
  hooks.audio.update = &AudioUpdate;
  hooks.audio.silenceAll = &AudioSilenceAll;

  hooks.network.startup = &NetworkStartup;
  hooks.network.cleanup = &NetworkCleanup;
  // The version query with the HTTP request layer it asks through. Nothing is asked until the
  // query is started, and with no address configured (zq_versionservices) it asks nobody.
  hooks.services.versionQuery.create = [] { VersionQuery::Create(); };
  hooks.services.versionQuery.destroy = &VersionQuery::Destroy;

  hooks.services.musicPlayer.create = &MusicCreate;
  // The freeplay weather, kept from game to game; it reads its states at start-up.
  hooks.services.weather.create = [] { EWeatherManager::Create(); };
  hooks.services.weather.destroy = &EWeatherManager::Destroy;
  hooks.services.musicPlayer.destroy = [] { MusicPlayer::Destroy(); };
  WireVoiceControl(hooks);
  WireUnitVoices(hooks);
  WireGameSession(hooks);

  hooks.physics.init = &PhysicsInit;
  hooks.physics.destroy = &PhysicsManager::DestroyInstance;
  hooks.physics.isThreaded = &PhysicsIsThreaded;
  hooks.physics.simulate = &PhysicsSimulate;
  hooks.physics.fetchResults = &PhysicsFetchResults;
  hooks.physics.waitForStep = &PhysicsWaitForStep;

  hooks.particles.create = &ParticlesCreate;
  hooks.particles.destroy = &ParticlesDestroy;
  hooks.particles.setDetail = &ParticlesSetDetail;
  hooks.particles.setGameMode = &ParticlesSetGameMode;
  hooks.particles.update = &ParticlesUpdate;
  hooks.particles.collectRenderObjects = &ParticlesCollectRenderObjects;

  hooks.game.loadMap = &GameLoadMap;
  hooks.ground.load = &GroundLoad;
  hooks.ground.loadForSession = &GroundLoadForSession;
  hooks.ground.update = &GroundUpdate;
  hooks.ground.finishFrame = &GroundFinishFrame;
  hooks.ground.destroy = &GroundDestroy;
  hooks.services.scene.create = &SceneCreate;
  hooks.services.scene.destroy = &SceneDestroy;
  hooks.services.commandRegistry.create = &CommandRegistryCreate;
  hooks.services.commandRegistry.destroy = &CommandRegistryDestroy;
  hooks.commands.createAll = &CreateAllCommands;
  hooks.services.terrainClasses.create = &TerrainClassesCreate;
  // The one list of the map's conditions, from start-up to shut-down.
  hooks.services.conditions.create = [] { Conditions::Create(); };
  hooks.services.conditions.destroy = &Conditions::Destroy;
  // The painter of the players' service names, empty until the front end fills in the names.
  hooks.services.userVehicleTextures.create = [] { UserVehicleTextures::Create(); };
  hooks.services.userVehicleTextures.destroy = &UserVehicleTextures::Destroy;
  hooks.services.terrainClasses.destroy = &TerrainClassesDestroy;
  hooks.services.prototypes.create = &PrototypesCreate;
  hooks.services.prototypes.destroy = &PrototypesDestroy;
  hooks.frontEnd.precachePrototypes = &PrototypesPrecache;
  hooks.scene.exists = [] { return EScene::Get() != nullptr; };
  hooks.scene.makeCameraActive = &SceneMakeCameraActive;
  hooks.scene.updateEffects = &SceneUpdateObjectVisuals;
  hooks.scene.applyDetailLevel = &DetailPolygon::RebuildAll;
  // The scene's debug drawing after its update: the map paths while zq_showpaths is set, and the
  // streets with their edges while no game runs.
  hooks.scene.updateEditorDisplay = [] {
    if (EScene* scene = EScene::Get()) scene->DrawEditorOverlays();
    DrawSceneStreets();
    // Map logic: the editor shows every start entry point and the bridge install points'
    // markers.
    UpdateSceneStartEntryPoints();
    UpdateSceneBridgeInstallPoints();
    // The editor shows or hides the waiting points' spheres by its display option.
    if (EScene* scene = EScene::Get()) UpdateWaitingPointDisplays(*scene);
  };
  SetHighlightView(&gHighlightView);
  hooks.scene.update = &SceneUpdate;
  hooks.scene.updateRouteFinder = &RouteFinderUpdate;
  hooks.scene.advanceClock = &SceneAdvanceClock;
  hooks.scene.updateFires = &SceneUpdateFires;
  hooks.scene.updateCameraMoves = &SceneUpdateCameraMoves;
  hooks.scene.updateSounds = &SceneUpdateSounds;
  hooks.scene.mapShown = [] { return gSceneApplication.IsMapOpened(); };
  hooks.scene.tickObjects = &SceneTickObjects;

  hooks.entities.createGameEntity = &BaseGameEntity_cl::Create;
  hooks.entities.createEmitter = &Emitter_cl::Create;
  hooks.entities.createPhysicsEntity = &TvkPhysXEntity::Create;

  // The data digest gives up while the editor runs. The game session's "mission loaded" and the
  // front end's suspend join when those exist.
  DataDigestHooks digest;
  digest.editorExists = [] { return AskHook(false, GetAppHooks().editor.exists); };
  DataDigest::SetHooks(digest);

  // The scene's archive after the savegame header.
  GetSaveGameHooks().serializeScene = [](BLArchive& archive) {
    EScene* scene = EScene::Get();
    return scene != nullptr && scene->SerializeTo(archive);
  };
  GetSaveGameHooks().deserializeScene = [](BLArchive& archive) {
    EScene* scene = EScene::Get();
    if (scene == nullptr || !scene->SerializeFrom(archive)) return false;
    // Every entity of the loaded game is new: the main view's last frame saw none of them, and
    // the next frame's animation step would leave them all where they stood.
    if (RendererSetup* renderer = RendererSetup::Get())
      if (eng::DeferredRenderer* node = renderer->GetRendererNode()) node->DetermineMainVisibility();
    return true;
  };
}
