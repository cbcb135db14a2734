#include "app/game_app.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/camera.h"
#include "app/shell_services.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "baselib/pathcheck.h"
#include "baselib/stringtable.h"
#include "baselib/system.h"
#include "baselib/version.h"
#include "engine/render/image.h"
#include "engine/window.h"
#include "engine/overlay/texture_loader.h"
#include "net/huffman.h"

namespace {

using ServiceSlot = AppService AppHooks::Services::*;

// The game layer's managers in the order CreateGameServices makes them.
constexpr ServiceSlot kCreateOrder[] = {
    &AppHooks::Services::scene,
    &AppHooks::Services::commandRegistry,
    &AppHooks::Services::conditions,
    &AppHooks::Services::terrainClasses,
    &AppHooks::Services::prototypes,
    &AppHooks::Services::unitCatalogue,
    &AppHooks::Services::musicPlayer,
    &AppHooks::Services::campaignProgress,
    &AppHooks::Services::awards,
    &AppHooks::Services::routeFinder,
    &AppHooks::Services::versionCheck,
    &AppHooks::Services::performanceMonitor,
    &AppHooks::Services::dataCatalogue,
    &AppHooks::Services::versionQuery,
    &AppHooks::Services::microphone,
    &AppHooks::Services::voiceCommands,
    &AppHooks::Services::weather,
    &AppHooks::Services::userVehicleTextures,
};

// The order DestroyGameServices deletes them in, with the front end's first. The mod manager
// goes between the unit catalogue and the prototype manager; the microphone and the voice
// commands are left to their exit guards.
constexpr ServiceSlot kDestroyBeforeModManager[] = {
    &AppHooks::Services::supervisor,
    &AppHooks::Services::gameSession,
    &AppHooks::Services::sessionSounds,
    &AppHooks::Services::gui,
    &AppHooks::Services::mission,
    &AppHooks::Services::awards,
    &AppHooks::Services::achievements,
    &AppHooks::Services::campaignProgress,
    &AppHooks::Services::musicPlayer,
    // The scene's objects name their commands until the scene goes.
    &AppHooks::Services::scene,
    &AppHooks::Services::commandRegistry,
    &AppHooks::Services::terrainClasses,
    &AppHooks::Services::conditions,
    &AppHooks::Services::unitCatalogue,
};
constexpr ServiceSlot kDestroyAfterModManager[] = {
    &AppHooks::Services::prototypes,
    &AppHooks::Services::routeFinder,
    &AppHooks::Services::weather,
    &AppHooks::Services::versionCheck,
    &AppHooks::Services::dataCatalogue,
    &AppHooks::Services::versionQuery,
    &AppHooks::Services::performanceMonitor,
    &AppHooks::Services::userVehicleTextures,
};

// The game-speed keys: each sets zq_gamespeed while its key is pressed.
void SetGameSpeed(float value, float speed) {
  if (value < 1.0f) return;
  if (BLCVar* gameSpeed = BLCVarManager::GetInstance()->Find("zq_gamespeed"))
    gameSpeed->SetFloat(speed);
}
void OnGameSpeedKey1(float value) { SetGameSpeed(value, 1.0f); }
void OnGameSpeedKey2(float value) { SetGameSpeed(value, 2.0f); }
void OnGameSpeedKey3(float value) { SetGameSpeed(value, 3.0f); }

// The intro videos, played one after another at the start of the game. The windowed tests that
// do not test the intro start without it (ZUN_SKIP_INTRO=1, set by their harnesses): in the
// software renderer of a test machine the three videos cost several processor seconds a start.
void PlayIntroVideos() {
  const AppHooks::FrontEnd& frontEnd = GetAppHooks().frontEnd;
  if (!frontEnd.playVideo) return;
  const char* skip = std::getenv("ZUN_SKIP_INTRO");
  if (skip != nullptr && std::strcmp(skip, "1") == 0) {
    BLConsolePrintf("PlayIntroVideos(): skipped (ZUN_SKIP_INTRO=1)");
    return;
  }
  frontEnd.playVideo(u"../media/video/lvx_480p.ogv");
  // The language pack's publisher video, when the pack has one.
  const char16_t* const publisher = u"lang:video/publisher_480p.ogv";
  frontEnd.playVideo(BLFileSystem::TransformFilename(publisher).IsEmpty() ? u"" : publisher);
  frontEnd.playVideo(u"../media/video/intro_ostrel_480p.ogg");
}

}  // namespace

GameApp::GameApp() = default;

GameApp::~GameApp() = default;

bool GameApp::Init(LaunchMode mode, const BLString& mapName) {
  mMode = mode;
  const AppHooks& hooks = GetAppHooks();
  s_appname = bl::kWindowTitle;
  if (!Startup()) return false;

  CallHook(hooks.particles.setGameMode, mode == LaunchMode::Game);

  // "mod:" reaches the active modification and the data tree.
  mModDevice = std::make_unique<FSDeviceMod>();
  BLFileSystem::Mount(u"mod", u"../media");

  BLConsolePrintf("Init Network...");
  CallHook(hooks.network.startup);
  mNetworkStarted = true;
  NetHuffmanCoder::CreateInstance();

  CallHook(hooks.input.resetDevices);
  CreateGameServices();
  CallHook(hooks.commands.createAll);

  GetTimer().SetSlowMotion(false);
  GetTimer().SetSlowMotionTimeScale(1.0f);

  if (hooks.input.hardBind) {
    hooks.input.hardBind("Keyboard0.1", OnGameSpeedKey1);
    hooks.input.hardBind("Keyboard0.2", OnGameSpeedKey2);
    hooks.input.hardBind("Keyboard0.3", OnGameSpeedKey3);
  }

  if (BLStringTable* strings = BLStringTable::GetInstance())
    strings->LoadMetaList("mod:Specs/metastrings.xml");
  if (BLModManager* mods = BLModManager::GetInstance()) mods->Rescan();
  // The digest of the game's data, which peers compare, hashes a little every frame.
  DataDigest::Start();

  if (mode == LaunchMode::Editor) {
    CallHook(hooks.editor.create);
    return true;
  }

  const bool mapLoaded = StartFrontEnd(mapName);
  CallHook(hooks.frontEnd.hideIngameGui, false);
  PlayIntroVideos();
  // A map named on the command line is shown at once; otherwise the player starts at the menu.
  if (!mapLoaded) CallHook(hooks.frontEnd.showMainMenu);
  return true;
}

void GameApp::CreateGameServices() {
  const AppHooks& hooks = GetAppHooks();
  BLConsoleLogPrintf("Zun Version %d.%d%s language %s", zq_ver_major.GetInt(),
                     zq_ver_minor.GetInt(), zq_ver_type.GetString().GetText(),
                     s_language.GetString().GetText());

  BLModManager::CreateInstance();
  if (BLModManager* mods = BLModManager::GetInstance()) mods->ScanMods();
  // After "switchmod" the engine reads again every texture whose file reports a newer time
  // stamp (the bridge's stamp moves on at every switch).
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadTextures = [] { eng::ReloadChangedTextures2D(); };
  BLModManager::SetReloadHooks(reload);

  for (ServiceSlot slot : kCreateOrder) CallHook((hooks.services.*slot).create);
  CallHook(hooks.scene.makeCameraActive);
}

bool GameApp::StartFrontEnd(const BLString& mapName) {
  const AppHooks& hooks = GetAppHooks();
  CallHook(hooks.toolkit.deactivateDesktop);

  CallHook(hooks.frontEnd.loadProgress);
  CallHook(hooks.services.achievements.create);
  CallHook(hooks.services.supervisor.create);

  CallHook(hooks.frontEnd.registerGuiElementTypes);
  CallHook(hooks.services.sessionSounds.create);
  CallHook(hooks.services.gameSession.create);
  CallHook(hooks.services.gui.create);

  CallHook(hooks.frontEnd.precachePrototypes, u"mod:Specs/protoprecache.xml");

  if (mapName.IsEmpty()) return false;
  const BLWString url = MapUrl(mapName);
  if (url.IsEmpty()) {
    BLConsolePrintf("?Refusing map name '%s': it leaves the map folder", mapName.GetText());
    return false;
  }
  CallHook(hooks.game.loadMap, url.GetText());
  CallHook(hooks.ground.load, url.GetText());
  return true;
}

BLWString GameApp::MapUrl(const BLString& mapName) {
  if (mapName.IsEmpty() || !BLPathStaysInDevice(mapName.GetText())) return BLWString();
  const BLWPath path{BLWString(mapName.GetText())};
  if (path.GetName().IsEmpty()) return BLWString();
  // The folder part without the separator it ends with.
  BLWString folder = path.GetDirectory();
  int length = folder.GetLength();
  while (length > 0 && (folder[length - 1] == u'/' || folder[length - 1] == u'\\')) --length;
  folder = folder.Left(length);
  if (!folder.IsEmpty())
    return BLWString::FromFormat(u"mod:/maps/%s/%s.zqm", folder.GetText(), path.GetName().GetText());
  return BLWString::FromFormat(u"mod:/maps/%s.zqm", path.GetName().GetText());
}

void GameApp::Shutdown() {
  const AppHooks& hooks = GetAppHooks();
  if (BLCVarManager* cvars = BLCVarManager::Peek()) cvars->SaveConfig();
  LoadTimeProfile::Get().Print();

  DestroyGameServices();
  mModDevice.reset();

  NetHuffmanCoder::DestroyInstance();
  if (mNetworkStarted) {
    BLConsolePrintf("Destroy Network...");
    CallHook(hooks.network.cleanup);
    mNetworkStarted = false;
  }
  CallHook(hooks.toolkit.destroy);
  EngineApp::Shutdown();
}

void GameApp::DestroyGameServices() {
  const AppHooks& hooks = GetAppHooks();
  CallHook(hooks.editor.destroy);
  if (AskHook(false, hooks.game.exists)) CallHook(hooks.game.leaveGame);
  CallHook(hooks.ground.destroy);
  CallHook(hooks.audio.silenceAll);

  for (ServiceSlot slot : kDestroyBeforeModManager) CallHook((hooks.services.*slot).destroy);
  BLModManager::DestroyInstance();
  {
    BLModReloadHooks reload = BLModManager::GetReloadHooks();
    reload.reloadTextures = nullptr;
    BLModManager::SetReloadHooks(reload);
  }
  for (ServiceSlot slot : kDestroyAfterModManager) CallHook((hooks.services.*slot).destroy);
}

bool GameApp::UpdateGame() {
  const AppHooks& hooks = GetAppHooks();
  // One step of the data digest per frame, whatever runs (the scene's update does not repeat it).
  DataDigest::Update();
  CallHook(hooks.toolkit.preUpdate);
  const bool editor = AskHook(false, hooks.editor.exists);
  if (editor) CallHook(hooks.editor.update);

  const bool game = AskHook(false, hooks.game.exists);
  const bool frontEndUp = AskHook(false, hooks.frontEnd.isUp);
  // The main menu, the loading screen and the in-game menu pause the game session.
  const bool playing = game && !frontEndUp && !AskHook(false, hooks.frontEnd.isIngameMenuUp);
  if (playing) CallHook(hooks.game.update);

  const bool scene = AskHook(false, hooks.scene.exists);
  // A map opened with -game and shown without a game session runs the scene's frame as a game.
  const bool mapShown = scene && !game && !editor && !frontEndUp && AskHook(false, hooks.scene.mapShown);
  if (scene) {
    // A game session advances the scene's clock every tick; without one the clock runs with
    // the frames while the world is shown (no menu, no loading screen).
    if (!game && !frontEndUp) CallHook(hooks.scene.advanceClock);
    if (!game && !frontEndUp) CallHook(hooks.scene.updateFires);
    // The scripted camera moves and flights play while the world is shown, never in the editor,
    // until the game session plays them from its own frame update.
    if (!editor && !frontEndUp) CallHook(hooks.scene.updateCameraMoves);
    if (!game && !editor && !frontEndUp && !mapShown) CallHook(hooks.scene.updateSounds);
    if (mapShown) CallHook(hooks.scene.tickObjects);
    if (mapShown) CallHook(hooks.game.updateShownMap);
    CallHook(hooks.scene.uploadLoadedTiles);
    if (playing || editor || mapShown) {
      CallHook(hooks.scene.uploadLoadedTiles);
      CallHook(hooks.scene.update);
      CallHook(hooks.scene.uploadLoadedTiles);
      CallHook(hooks.scene.updateEditorDisplay);
      CallHook(hooks.scene.updateEffects);
      CallHook(hooks.scene.updateRouteFinder);
    }
  }
  CallHook(hooks.ground.update);
  CallHook(hooks.toolkit.update);
  if (AskHook(false, hooks.scene.exists)) CallHook(hooks.scene.uploadLoadedTiles);

  // The 3D world runs while the game is shown: no menu, no loading screen, no full-screen video.
  if (AskHook(false, hooks.game.exists)) {
    const bool shown = !AskHook(false, hooks.frontEnd.isUp) &&
                       AskHook(true, hooks.frontEnd.isVideoAsleep);
    SyncWorldActive(shown);
  }
  return true;
}

void GameApp::OnPreRender() {
  CallHook(GetAppHooks().scene.finishFrameTiles);
  CallHook(GetAppHooks().ground.finishFrame);
}

void GameApp::OnBetweenSteps() {
  const AppHooks& hooks = GetAppHooks();
  if (AskHook(false, hooks.scene.exists)) CallHook(hooks.scene.uploadLoadedTiles);
}

void GameApp::RenderOverlay(eng::Overlay&) { CallHook(GetAppHooks().toolkit.draw); }

void GameApp::OnWindowCreated(eng::Window& window) {
  const char16_t* const kIcon = u"base:zun_icon.png";
  BLFile* file = BLFileSystem::Open(kIcon, BLFM_READ, true, 0);
  if (file == nullptr) {
    BLConsolePrintf("?Cannot open the window icon 'base:zun_icon.png'");
    return;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(file->GetSize(), 0)));
  const int read = bytes.empty() ? 0 : file->Read(bytes.data(), static_cast<int>(bytes.size()));
  BLFileSystem::Close(file);
  eng::Image icon;
  std::string error;
  if (read != static_cast<int>(bytes.size()) || !icon.Decode(bytes.data(), bytes.size(), error)) {
    BLConsolePrintf("?Cannot read the window icon 'base:zun_icon.png': %s", error.c_str());
    return;
  }
  window.SetIcon(icon.GetWidth(), icon.GetHeight(), icon.GetPixels());
}
