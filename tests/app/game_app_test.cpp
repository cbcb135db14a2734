// The game application's start-up, frame and shut-down, with every subsystem hook recording
// its calls.
#include "app/game_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/camera.h"
#include "app/game_clock.h"
#include "app/renderer_setup.h"
#include "app/scene_application.h"
#include "app/shell_services.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/system.h"
#include "engine/entity.h"
#include "engine/events.h"
#include "game/session/session_cvars.h"
#include "tests/app/temp_home.h"

namespace {

std::vector<std::string> gCalls;
// Answers of the question hooks.
// A map opened with -game is shown (the scene's map-shown hook).
bool gMapShown = false;
bool gGameExists = false;
bool gSceneExists = false;
bool gEditorExists = false;
bool gFrontEndUp = false;
bool gVideoAsleep = true;
// The handlers bound to controls, by binding order.
std::vector<void (*)(float)> gBound;
// Run by the game session's update.
void (*gDuringGameUpdate)() = nullptr;

void Record(const std::string& call) { gCalls.push_back(call); }
std::string Narrow(const char16_t* text) { return BLString(text).GetText(); }

#define RECORD(field) hooks.field = [] { Record(#field); }
#define RECORD_BOOL(field) hooks.field = [] { Record(#field); return true; }
#define RECORD_SERVICE(slot)                                              \
  hooks.services.slot.create = [] { Record("create " #slot); };           \
  hooks.services.slot.destroy = [] { Record("destroy " #slot); }

// Every hook of the table, recording.
void InstallRecorders() {
  AppHooks& hooks = GetAppHooks();
  hooks = AppHooks{};
  hooks.input.init = [](bool) { Record("input.init"); };
  RECORD(input.deInit);
  RECORD_BOOL(input.update);
  RECORD(input.resetDevices);
  hooks.input.hardBind = [](const char* control, void (*handler)(float)) {
    Record(std::string("bind ") + control);
    gBound.push_back(handler);
  };
  RECORD_BOOL(ui.update);
  // The audio layer announces its own start and end.
  hooks.audio.init = [] {
    BLConsolePrintf("Init Audio...");
    Record("audio.init");
    return true;
  };
  hooks.audio.deInit = [] {
    BLConsolePrintf("Destroy Audio...");
    Record("audio.deInit");
  };
  RECORD_BOOL(audio.update);
  RECORD(audio.silenceAll);
  RECORD_BOOL(physics.init);
  RECORD(physics.destroy);
  RECORD(particles.create);
  RECORD(particles.destroy);
  RECORD(particles.setDetail);
  hooks.particles.setGameMode = [](bool game) {
    Record(game ? "particles.setGameMode game" : "particles.setGameMode editor");
  };
  RECORD(particles.update);
  RECORD(particles.collectRenderObjects);
  RECORD_BOOL(network.startup);
  RECORD(network.cleanup);
  RECORD_SERVICE(scene);
  RECORD_SERVICE(commandRegistry);
  RECORD_SERVICE(conditions);
  RECORD_SERVICE(terrainClasses);
  RECORD_SERVICE(prototypes);
  RECORD_SERVICE(unitCatalogue);
  RECORD_SERVICE(musicPlayer);
  RECORD_SERVICE(campaignProgress);
  RECORD_SERVICE(awards);
  RECORD_SERVICE(routeFinder);
  RECORD_SERVICE(versionCheck);
  RECORD_SERVICE(performanceMonitor);
  RECORD_SERVICE(dataCatalogue);
  RECORD_SERVICE(versionQuery);
  RECORD_SERVICE(microphone);
  RECORD_SERVICE(voiceCommands);
  RECORD_SERVICE(weather);
  RECORD_SERVICE(userVehicleTextures);
  RECORD_SERVICE(achievements);
  RECORD_SERVICE(supervisor);
  RECORD_SERVICE(gameSession);
  RECORD_SERVICE(gui);
  RECORD_SERVICE(mission);
  RECORD(commands.createAll);
  hooks.scene.exists = [] { return gSceneExists; };
  RECORD(scene.update);
  RECORD(scene.updateEditorDisplay);
  RECORD(scene.updateEffects);
  RECORD(scene.uploadLoadedTiles);
  RECORD(scene.finishFrameTiles);
  RECORD(scene.makeCameraActive);
  RECORD(scene.applyDetailLevel);
  RECORD(scene.updateRouteFinder);
  RECORD(scene.updateCameraMoves);
  RECORD(scene.updateSounds);
  RECORD(scene.tickObjects);
  hooks.scene.mapShown = [] { return gMapShown; };
  hooks.game.exists = [] { return gGameExists; };
  hooks.game.update = [] {
    Record("game.update");
    if (gDuringGameUpdate) gDuringGameUpdate();
  };
  RECORD(game.leaveGame);
  hooks.game.loadMap = [](const char16_t* url) { Record("game.loadMap " + Narrow(url)); };
  RECORD(frontEnd.loadProgress);
  RECORD(frontEnd.registerGuiElementTypes);
  hooks.frontEnd.precachePrototypes = [](const char16_t* url) {
    Record("frontEnd.precachePrototypes " + Narrow(url));
  };
  hooks.frontEnd.hideIngameGui = [](bool hide) {
    Record(hide ? "frontEnd.hideIngameGui true" : "frontEnd.hideIngameGui false");
  };
  hooks.frontEnd.playVideo = [](const char16_t* file) {
    Record("frontEnd.playVideo " + Narrow(file));
  };
  RECORD(frontEnd.showMainMenu);
  hooks.frontEnd.isUp = [] { return gFrontEndUp; };
  hooks.frontEnd.isVideoAsleep = [] { return gVideoAsleep; };
  RECORD(editor.create);
  RECORD(editor.destroy);
  hooks.editor.exists = [] { return gEditorExists; };
  RECORD(editor.update);
  RECORD(toolkit.preUpdate);
  RECORD(toolkit.update);
  RECORD(toolkit.draw);
  RECORD(toolkit.deactivateDesktop);
  RECORD(toolkit.destroy);
}

// The recorded calls that start with one of the prefixes, in order.
std::vector<std::string> Filter(const std::vector<std::string>& calls,
                                std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& call : calls)
    for (const char* prefix : prefixes)
      if (call.rfind(prefix, 0) == 0) {
        out.push_back(call);
        break;
      }
  return out;
}

int Count(const std::vector<std::string>& calls, const std::string& call) {
  int n = 0;
  for (const std::string& c : calls) n += c == call;
  return n;
}

class TestGameApp : public GameApp {
 public:
  using GameApp::UpdateGame;
};

class GameAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZUN_HEADLESS", "1", 1);
    unsetenv("ZUN_MAX_FRAMES");
    unsetenv("ZUN_SKIP_INTRO");
    eng::ClearEvents();
    eng::SetFrameLimit(0);
    gCalls.clear();
    gBound.clear();
    gGameExists = gSceneExists = gEditorExists = gFrontEndUp = false;
    gMapShown = false;
    gVideoAsleep = true;
    gDuringGameUpdate = nullptr;
    InstallRecorders();
  }
  void TearDown() override {
    ResetAppHooks();
    eng::ClearEvents();
  }
};

const std::vector<std::string> kServicesCreated = {
    "create scene",        "create commandRegistry", "create conditions",
    "create terrainClasses", "create prototypes",    "create unitCatalogue",
    "create musicPlayer",  "create campaignProgress", "create awards",
    "create routeFinder",  "create versionCheck",    "create performanceMonitor",
    "create dataCatalogue", "create versionQuery",   "create microphone",
    "create voiceCommands", "create weather",        "create userVehicleTextures",
};

TEST_F(GameAppTest, GameStartUpCallsEverySubsystemInOrder) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
  EXPECT_EQ(gApp, &app);
  EXPECT_TRUE(BLSystem::IsRunning());
  EXPECT_STREQ(s_appname.GetString().GetText(), "Torvek Kalen");
  EXPECT_TRUE(app.IsWorldActive());

  std::vector<std::string> expected = {
      // The engine side: graphics singletons, then input, audio and physics.
      "particles.create", "particles.setDetail", "input.init", "audio.init", "physics.init",
      "bind Keyboard0.PrintScreen",
      // The game layer.
      "particles.setGameMode game", "network.startup", "input.resetDevices"};
  expected.insert(expected.end(), kServicesCreated.begin(), kServicesCreated.end());
  const std::vector<std::string> rest = {
      "scene.makeCameraActive", "commands.createAll",
      "bind Keyboard0.1", "bind Keyboard0.2", "bind Keyboard0.3",
      // The front end.
      "toolkit.deactivateDesktop", "frontEnd.loadProgress", "create achievements",
      "create supervisor", "frontEnd.registerGuiElementTypes", "create gameSession", "create gui",
      "frontEnd.precachePrototypes mod:Specs/protoprecache.xml",
      "frontEnd.hideIngameGui false",
      "frontEnd.playVideo ../media/video/lvx_480p.ogv",
      "frontEnd.playVideo ",  // the publisher video of the language pack, which is absent here
      "frontEnd.playVideo ../media/video/intro_ostrel_480p.ogg",
      "frontEnd.showMainMenu"};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(gCalls, expected);

  gCalls.clear();
  app.Shutdown();
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "editor.destroy", "audio.silenceAll",
                        "destroy supervisor", "destroy gameSession", "destroy gui",
                        "destroy mission", "destroy awards", "destroy achievements",
                        "destroy campaignProgress", "destroy musicPlayer",
                        "destroy scene", "destroy commandRegistry", "destroy terrainClasses",
                        "destroy conditions", "destroy unitCatalogue", "destroy prototypes",
                        "destroy routeFinder", "destroy weather", "destroy versionCheck",
                        "destroy dataCatalogue", "destroy versionQuery",
                        "destroy performanceMonitor", "destroy userVehicleTextures",
                        "network.cleanup", "toolkit.destroy", "particles.destroy",
                        "physics.destroy", "audio.deInit", "input.deInit"}));
  EXPECT_FALSE(BLSystem::IsRunning());
  EXPECT_EQ(GameClock::Get(), nullptr);
}

// ZUN_SKIP_INTRO=1 (the windowed tests that do not test the intro) goes from the front end to
// the main menu without the intro videos; any other value plays all three, as without it.
TEST_F(GameAppTest, TheIntroIsSkippedOnlyWhenTheTestsAskForIt) {
  struct Case {
    const char* value;
    int videos;
  };
  for (const Case& c : {Case{"1", 0}, Case{"0", 3}, Case{"", 3}, Case{"yes", 3}}) {
    SCOPED_TRACE(std::string("ZUN_SKIP_INTRO=") + c.value);
    setenv("ZUN_SKIP_INTRO", c.value, 1);
    gCalls.clear();
    TestGameApp app;
    ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
    const std::vector<std::string> frontEnd = Filter(gCalls, {"frontEnd."});
    EXPECT_EQ(static_cast<int>(Filter(frontEnd, {"frontEnd.playVideo"}).size()), c.videos);
    ASSERT_FALSE(frontEnd.empty());
    EXPECT_EQ(frontEnd.back(), "frontEnd.showMainMenu");
    app.Shutdown();
  }
  unsetenv("ZUN_SKIP_INTRO");
}

TEST_F(GameAppTest, RunningGameIsLeftAtShutDown) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  gGameExists = true;
  gCalls.clear();
  app.Shutdown();
  ASSERT_GE(gCalls.size(), 3u);
  EXPECT_EQ(gCalls[0], "editor.destroy");
  EXPECT_EQ(gCalls[1], "game.leaveGame");
  EXPECT_EQ(gCalls[2], "audio.silenceAll");
}

TEST_F(GameAppTest, EditorStartUpCreatesTheEditorInsteadOfTheFrontEnd) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Editor, "ignored"));
  EXPECT_EQ(app.GetLaunchMode(), LaunchMode::Editor);
  EXPECT_EQ(Count(gCalls, "particles.setGameMode editor"), 1);
  EXPECT_EQ(gCalls.back(), "editor.create");
  EXPECT_TRUE(Filter(gCalls, {"frontEnd.", "game.", "create gameSession", "toolkit."}).empty());
  app.Shutdown();
}

TEST_F(GameAppTest, MapNamedOnTheCommandLineIsLoadedAfterThePrecache) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "fp/Pelan_fp1"));
  EXPECT_EQ(Filter(gCalls, {"frontEnd.precachePrototypes", "game.loadMap", "frontEnd.hide"}),
            (std::vector<std::string>{"frontEnd.precachePrototypes mod:Specs/protoprecache.xml",
                                      "game.loadMap mod:/maps/fp/Pelan_fp1.zqm",
                                      "frontEnd.hideIngameGui false"}));
  // The map is shown at once, without the main menu over it.
  EXPECT_TRUE(Filter(gCalls, {"frontEnd.showMainMenu"}).empty());
  app.Shutdown();

  // A name that would leave the map folder loads nothing: the player starts at the main menu.
  gCalls.clear();
  TestGameApp hostile;
  ASSERT_TRUE(hostile.Init(LaunchMode::Game, "../../etc/passwd"));
  EXPECT_TRUE(Filter(gCalls, {"game.loadMap"}).empty());
  EXPECT_EQ(Filter(gCalls, {"frontEnd.showMainMenu"}), std::vector<std::string>{"frontEnd.showMainMenu"});
  hostile.Shutdown();
}

TEST_F(GameAppTest, MapCountsAsLoadedWithAGameTheEditorOrAnOpenedMap) {
  AppSceneApplication application;
  EXPECT_FALSE(application.IsMapLoaded());
  gGameExists = true;
  EXPECT_TRUE(application.IsMapLoaded());
  gGameExists = false;
  gEditorExists = true;
  EXPECT_TRUE(application.IsMapLoaded());
  gEditorExists = false;
  application.SetMapOpened(true);
  EXPECT_TRUE(application.IsMapLoaded());
  application.SetMapOpened(false);
  EXPECT_FALSE(application.IsMapLoaded());
}

TEST(GameAppMapUrl, NamesStayInTheMapFolder) {
  const struct {
    const char* name;
    const char* url;  // "" when refused
  } cases[] = {
      {"", ""},
      {"Pelan_fp1", "mod:/maps/Pelan_fp1.zqm"},
      {"Pelan_fp1.zqm", "mod:/maps/Pelan_fp1.zqm"},
      {"fp/Pelan_fp1", "mod:/maps/fp/Pelan_fp1.zqm"},
      {"fp\\Pelan_fp1", "mod:/maps/fp/Pelan_fp1.zqm"},
      {"a/b/c", "mod:/maps/a/b/c.zqm"},
      {"fp/", ""},
      {"../secret", ""},
      {"fp/../../secret", ""},
      {"/etc/passwd", ""},
      {"c:/maps/x", ""},
      {"base:maps/x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Narrow(GameApp::MapUrl(c.name).GetText()), c.url) << c.name;
  }
}

TEST_F(GameAppTest, StartUpAndShutDownAreLoggedInOrder) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  // The log's name is known only while the core runs.
  const std::string log = fs_logfile.GetString().GetText();
  app.Shutdown();

  std::vector<std::string> lines;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  std::vector<std::string> announced;
  for (const std::string& line : lines)
    if (line.rfind("Init ", 0) == 0 || line.rfind("Destroy ", 0) == 0) announced.push_back(line);
  EXPECT_EQ(announced, (std::vector<std::string>{
                           "Init Filesystem...", "Init GFX...", "Init Input...", "Init Audio...",
                           "Init Network...", "Destroy Network...", "Destroy GFX...",
                           "Destroy Audio...", "Destroy Input...", "Destroy Filesystem...",
                           "Destroy Console..."}));
  // The version line goes to the log only, with the language.
  bool version = false;
  for (const std::string& line : lines) version |= line.rfind("Zun Version 2.0f language ", 0) == 0;
  EXPECT_TRUE(version);
  bool threads = false;
  for (const std::string& line : lines) threads |= line.rfind("system has ", 0) == 0;
  EXPECT_TRUE(threads);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "coretimer mode 0"), lines.end());
}

TEST_F(GameAppTest, GammaGoesToTheFinalPictureAndBadValuesAreReported) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  const std::string log = fs_logfile.GetString().GetText();
  // The final shader applies the gamma, so it works without a display too.
  ASSERT_NE(RendererSetup::Get(), nullptr);
  EXPECT_TRUE(app.SetGamma(1.25f));
  EXPECT_FLOAT_EQ(RendererSetup::Get()->GetGamma(), 1.25f);
  EXPECT_FALSE(app.SetGamma(0.0f));
  EXPECT_FALSE(app.SetGamma(-2.0f));
  EXPECT_FLOAT_EQ(RendererSetup::Get()->GetGamma(), 1.25f);
  app.Shutdown();
  EXPECT_EQ(RendererSetup::Get(), nullptr);
  std::ifstream file(log);
  int reported = 0;
  for (std::string line; std::getline(file, line);)
    reported += line == "!failed to set gamma 0.0000" || line == "!failed to set gamma -2.0000";
  EXPECT_EQ(reported, 2);
}

TEST_F(GameAppTest, FailedEngineStartStillShutsDownWhatExists) {
  TestGameApp app;
  eng::VideoConfig config;
  config.headless = true;
  ASSERT_TRUE(app.InitEngine(config));  // running already: the start-up cannot start it again
  EXPECT_FALSE(app.Init(LaunchMode::Game, ""));
  EXPECT_TRUE(Filter(gCalls, {"network.", "create "}).empty());
  gCalls.clear();
  app.Shutdown();
  // The network was never started, so it is not stopped; the rest is told to go.
  EXPECT_EQ(Count(gCalls, "network.cleanup"), 0);
  EXPECT_EQ(Count(gCalls, "input.deInit"), 1);
  EXPECT_FALSE(app.IsInitialized());
  EXPECT_FALSE(BLSystem::IsRunning());
}

TEST_F(GameAppTest, GameSpeedKeysSetTheSpeedWhilePressed) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  // The screenshot key first (by the engine side), then the three speed keys.
  ASSERT_EQ(gBound.size(), 4u);
  EXPECT_EQ(gBound[0], &TakeScreenshot);
  // An earlier shut-down in this process may have dropped the registry that held it.
  BLCVarManager::GetInstance()->Register(&zq_gamespeed);
  zq_gamespeed.SetFloat(1.0f);
  gBound[3](0.5f);  // not pressed
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f);
  gBound[3](1.0f);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 3.0f);
  gBound[2](2.0f);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 2.0f);
  gBound[1](1.0f);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f);
  app.Shutdown();
}

TEST_F(GameAppTest, GameStepFollowsTheFrontEnd) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  gGameExists = gSceneExists = true;

  // Playing: the session, the scene and the route finder run, the world is active.
  gCalls.clear();
  EXPECT_TRUE(app.UpdateGame());
  EXPECT_EQ(gCalls, (std::vector<std::string>{
                        "toolkit.preUpdate", "game.update", "scene.updateCameraMoves", "scene.uploadLoadedTiles",
                        "scene.uploadLoadedTiles", "scene.update", "scene.uploadLoadedTiles",
                        "scene.updateEditorDisplay", "scene.updateEffects",
                        "scene.updateRouteFinder", "toolkit.update", "scene.uploadLoadedTiles"}));
  EXPECT_TRUE(app.IsWorldActive());
  EXPECT_FALSE(app.IsRenderSkipped());

  // The main menu opens: the session and the scene pause, the world goes inactive once.
  gFrontEndUp = true;
  gCalls.clear();
  EXPECT_TRUE(app.UpdateGame());
  EXPECT_EQ(gCalls, (std::vector<std::string>{"toolkit.preUpdate", "scene.uploadLoadedTiles",
                                              "toolkit.update", "scene.uploadLoadedTiles"}));
  EXPECT_FALSE(app.IsWorldActive());
  EXPECT_TRUE(app.IsRenderSkipped());
  EXPECT_TRUE(app.Run());  // renders nothing
  EXPECT_FALSE(app.IsRenderSkipped());
  app.UpdateGame();
  EXPECT_FALSE(app.IsRenderSkipped());  // no change, no skip

  // Closed again, but a full-screen video plays: the game runs, the world stays inactive.
  gFrontEndUp = false;
  gVideoAsleep = false;
  gCalls.clear();
  app.UpdateGame();
  EXPECT_EQ(Count(gCalls, "game.update"), 1);
  EXPECT_FALSE(app.IsWorldActive());
  gVideoAsleep = true;

  // A map shown without a session: the scripted camera moves still play.
  gGameExists = false;
  gCalls.clear();
  app.UpdateGame();
  EXPECT_EQ(Count(gCalls, "scene.updateCameraMoves"), 1);
  EXPECT_EQ(Count(gCalls, "scene.update"), 0);
  gGameExists = true;
  app.UpdateGame();
  EXPECT_TRUE(app.IsWorldActive());
  EXPECT_TRUE(app.IsRenderSkipped());
  app.Shutdown();
}

// A map opened with -game and shown without a game session runs the scene's whole frame step and
// ticks the objects; the menu stops both, and a session or the editor takes them over.
TEST_F(GameAppTest, AMapShownWithoutASessionRunsTheSceneFrameAndTicksTheObjects) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  gSceneExists = gMapShown = true;
  gCalls.clear();
  EXPECT_TRUE(app.UpdateGame());
  EXPECT_EQ(Filter(gCalls, {"scene.update", "scene.tickObjects", "scene.updateSounds", "scene.updateE",
                            "scene.updateRouteFinder"}),
            (std::vector<std::string>{"scene.updateCameraMoves", "scene.tickObjects", "scene.update",
                                      "scene.updateEditorDisplay",
                                      "scene.updateEffects", "scene.updateRouteFinder"}));
  struct Case {
    bool frontEndUp, game, editor;
    int ticks;
  };
  const Case cases[] = {{true, false, false, 0}, {false, true, false, 0}, {false, false, true, 0}};
  for (const Case& c : cases) {
    gFrontEndUp = c.frontEndUp;
    gGameExists = c.game;
    gEditorExists = c.editor;
    gCalls.clear();
    app.UpdateGame();
    EXPECT_EQ(Count(gCalls, "scene.tickObjects"), c.ticks) << c.frontEndUp << c.game << c.editor;
    EXPECT_EQ(Count(gCalls, "scene.update"), c.frontEndUp ? 0 : 1) << c.frontEndUp << c.game << c.editor;
  }
  // Without the map, the world shown without a session only steps its sounds.
  gFrontEndUp = gGameExists = gEditorExists = gMapShown = false;
  gCalls.clear();
  app.UpdateGame();
  EXPECT_EQ(Count(gCalls, "scene.updateSounds"), 1);
  EXPECT_EQ(Count(gCalls, "scene.update"), 0);
  app.Shutdown();
}

TEST_F(GameAppTest, EditorStepUpdatesTheSceneWithoutTouchingTheWorldFlag) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Editor, ""));
  gEditorExists = gSceneExists = true;
  gFrontEndUp = true;  // ignored without a game session
  gVideoAsleep = false;
  gCalls.clear();
  EXPECT_TRUE(app.UpdateGame());
  EXPECT_EQ(Count(gCalls, "editor.update"), 1);
  EXPECT_EQ(Count(gCalls, "scene.update"), 1);
  EXPECT_EQ(Count(gCalls, "scene.updateRouteFinder"), 1);
  EXPECT_EQ(Count(gCalls, "scene.updateCameraMoves"), 0);  // no scripted camera in the editor
  EXPECT_TRUE(Filter(gCalls, {"game."}).empty());
  EXPECT_TRUE(app.IsWorldActive());
  EXPECT_FALSE(app.IsRenderSkipped());
  app.Shutdown();
}

TEST_F(GameAppTest, FrameDrivesParticlesTilesAndTheToolkit) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  gGameExists = gSceneExists = true;
  gCalls.clear();
  EXPECT_TRUE(app.Run());
  const std::vector<std::string> order = Filter(
      gCalls, {"input.update", "ui.update", "audio.update", "game.update", "particles.",
               "scene.finishFrameTiles", "toolkit.draw"});
  EXPECT_EQ(order, (std::vector<std::string>{"input.update", "ui.update", "audio.update",
                                             "game.update", "particles.update",
                                             "particles.collectRenderObjects",
                                             "scene.finishFrameTiles", "toolkit.draw"}));
  // Tiles are uploaded between every step of the update, not only in the game step.
  EXPECT_GT(Count(gCalls, "scene.uploadLoadedTiles"), 10);

  // Without a scene nothing is uploaded between the steps.
  gSceneExists = false;
  gCalls.clear();
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(Count(gCalls, "scene.uploadLoadedTiles"), 0);
  app.Shutdown();
}

TEST_F(GameAppTest, QuitFromAnywhereEndsTheProgramAfterTheFrame) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  gGameExists = true;
  gDuringGameUpdate = [] { BLSystem::Quit(); };
  gCalls.clear();
  EXPECT_FALSE(app.Run());
  EXPECT_TRUE(app.WantsToQuit());
  EXPECT_EQ(Count(gCalls, "toolkit.draw"), 1);  // the frame still completes
  app.Shutdown();
}

TEST_F(GameAppTest, CorePumpDeliversTheEnginesEvents) {
  TestGameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, ""));
  eng::PostEvent(eng::Event::Key(eng::Scancode::A, true));
  EXPECT_TRUE(BLSystem::PumpMessages());
  EXPECT_TRUE(eng::IsKeyDown(eng::Scancode::A));

  // A quit request: the chain is skipped, the program stops after the frame, and what came
  // after the request waits for the next pump.
  eng::PostEvent(eng::Event::Of(eng::EventType::Quit));
  eng::PostEvent(eng::Event::Key(eng::Scancode::B, true));
  gCalls.clear();
  EXPECT_FALSE(app.Run());
  EXPECT_TRUE(Filter(gCalls, {"input.update", "game.update"}).empty());
  EXPECT_FALSE(BLSystem::IsRunning());
  EXPECT_FALSE(eng::IsKeyDown(eng::Scancode::B));
  EXPECT_TRUE(BLSystem::PumpMessages());
  EXPECT_TRUE(eng::IsKeyDown(eng::Scancode::B));
  app.Shutdown();
}

}  // namespace
