// Starting, loading and ending a game over a recording front end, fake missions and a freeplay
// controller registered with the mission factory, and maps written into a temporary data tree:
// the map header by version, refused and cut files, StartGame's paths, variants and failures,
// LoadMission, EndMission's resets, LeaveGame and the console commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/waiting_point.h"
#include "game/missions/mission.h"
#include "game/missions/mission_factory.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_cvars.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Records the front end's calls by name.
class RecordingFrontEnd final : public SessionFrontEnd {
 public:
  bool IsMainMenuShown() const override { return mainMenu; }
  void ShowMainMenu() override {
    mainMenu = true;
    calls.emplace_back("ShowMainMenu");
  }
  void HideMainMenu() override { mainMenu = false; }
  // A null text id is stored as an empty string, because building a std::string from a null
  // pointer is undefined. The variant and kind are dropped, so no test can check them here.
  void SetupLoadingScreen(int32_t variant, int32_t kind, const char* textId) override {
    (void)variant;
    (void)kind;
    loadingText = textId != nullptr ? textId : "";
    loading = true;
  }
  void SetLoadingText(const char* textId) override { loadingText = textId; }
  void FinishLoadingScreen() override { calls.emplace_back("FinishLoadingScreen"); }
  bool IsLoadingScreenShown() const override { return loading; }
  void HideLoadingScreen() override { loading = false; }
  void SetMouseCursor(const char* url) override { cursor = url; }
  // The name is copied rather than the pointer kept, so the list stays readable after the scene
  // has dropped its actors.
  void AddRadarMarker(Actor* actor) override { radar.push_back(actor->GetName().GetText()); }
  void SetRadarMapImage(const BLWString& url) override { radarImage = url.ToNarrow().GetText(); }
  void CloseLobby() override { calls.emplace_back("CloseLobby"); }
  void ShowHud() override { calls.emplace_back("ShowHud"); }
  void SetupFreeplay(EMission* controller, int32_t kind, const BLWString& name, int32_t variant) override {
    (void)controller;
    (void)kind;
    (void)name;
    (void)variant;
    calls.emplace_back("SetupFreeplay");
  }

  // The flags hold the present state and tests set them by hand before a step. Setting mainMenu to
  // false first, for instance, proves that a later true comes from the step under test.
  bool mainMenu = false;
  bool loading = false;
  std::string loadingText;
  std::string cursor;
  // Only some calls are logged: ShowMainMenu, FinishLoadingScreen, CloseLobby, ShowHud and
  // SetupFreeplay. Tests compare the whole list, so logging another call, such as HideMainMenu,
  // would change what they expect.
  std::vector<std::string> calls;
  std::vector<std::string> radar;  // the names of the actors given radar markers
  std::string radarImage;          // the radar's last map picture
};

// A mission that counts the fakes alive and records its start hooks.
int gLiveStartMissions = 0;
// A global, like the counter, since missions are made by registered creators and may be deleted
// before a test looks. The entries must outlive the mission that wrote them.
std::vector<std::string> gStartHooks;

class StartRecordingMission : public EMission {
 public:
  StartRecordingMission() { ++gLiveStartMissions; }
  ~StartRecordingMission() override { --gLiveStartMissions; }
  void StartMission() override { gStartHooks.emplace_back("StartMission"); }
  void OnGameStarted() override { gStartHooks.emplace_back("OnGameStarted"); }
  void DeleteCameraController() override { gStartHooks.emplace_back("DeleteCameraController"); }
};

// A plain function, so that its address can be registered for a mission number. The new mission
// belongs to whoever asked for it; the tests never delete one.
EMission* MakeStartMission() { return new StartRecordingMission(); }

// Builds a full session for each test: a data tree on disk, the file devices, a host, a front end,
// a scene and a game. It also keeps the bytes of one good map, from which the tests cut their
// older, broken and renamed maps.
class SessionStartTest : public ::testing::Test {
 protected:
  // The order matters. The folder must exist before it is mounted, the devices must be there
  // before a map is saved, and the scene is made before the game and outlives it in TearDown.
  void SetUp() override {
    gLiveStartMissions = 0;
    gStartHooks.clear();
    dir = testsupport::MakeTempFolder("zun-sessionstart");
    ASSERT_FALSE(dir.empty());
    testsupport::fs::create_directories(dir / "Maps");
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    // Only base: is pointed at the temporary folder. The tests still load by mod: urls, so these
    // must reach the files of the base tree when no mod supplies them.
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    mod = std::make_unique<FSDeviceMod>();
    SetSessionHost(&host);
    SetSessionFrontEnd(&frontEnd);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // The freeplay creator receives a number that the fake ignores, hence the lambda. Mission 3 is
    // the one number registered here, so tests use other numbers for the case without a mission.
    RegisterFreeplayCreator([](int32_t) { return MakeStartMission(); });
    RegisterMissionCreator(3, &MakeStartMission);
    // Set before the save so that the file carries 3 and 4. Two different values also show up a
    // reader that swaps the object and terrain strengths.
    zq_shadow_object.SetInt(3);
    zq_shadow_terrain.SetInt(4);
    // An empty map at the current frame version with both shadow strengths.
    ASSERT_TRUE(SaveMapFile(*scene, Url("Maps/freeplay.zqm").c_str()));
    map = testsupport::ReadBytes(dir / "Maps" / "freeplay.zqm");
    // Writes the scene block alone, without header, conditions or shadows, just to learn its
    // length. The tests need it to know where the block ends inside the full map.
    BLFile* block = BLFileSystem::Open(Url("block.bin").c_str(), BLFM_WRITE, false);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(scene->WriteMap(block));
    BLFileSystem::Close(block);
    blockSize = testsupport::ReadBytes(dir / "block.bin").size();
  }
  // Takes things down against the order of SetUp: the game goes first, while scene, front end and
  // host still exist for whatever it calls as it ends. The console, host and front end are
  // members, so their pointers are cleared here before the members themselves are destroyed.
  void TearDown() override {
    game.reset();
    scene.reset();
    RegisterFreeplayCreator(nullptr);
    RegisterMissionCreator(3, nullptr);
    SetSessionFrontEnd(nullptr);
    SetSessionHost(nullptr);
    mod.reset();
    base.reset();
    local.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
    // The console variable belongs to the process and not to the fixture, so a speed changed by
    // one test would carry over into the next.
    zq_gamespeed.SetFloat(1.0f);
    // Checked after the game is gone, since until then a running mission is rightly alive. A
    // positive count means a mission was never deleted.
    EXPECT_EQ(gLiveStartMissions, 0) << "missions leaked or deleted twice";
  }
  std::u16string Url(const std::string& name) const { return testsupport::U16((dir / name).string()); }
  void Store(const std::string& name, const std::string& bytes) const {
    testsupport::WriteBytes(dir / "Maps" / name, bytes);
  }
  // The map with the frame version and its sections up to that version.
  std::string MapOfVersion(uint32_t version) const {
    std::string bytes = map;
    if (version < 259) bytes.resize(bytes.size() - 8);
    if (version < 258) bytes.resize(8 + blockSize);
    // Writes the version with its lowest byte first at offsets 4 to 7. For 258, which is 0x102,
    // the bytes are 02 01 00 00.
    for (int k = 0; k < 4; ++k) bytes[static_cast<size_t>(4 + k)] = static_cast<char>((version >> (8 * k)) & 0xFF);
    return bytes;
  }
  // Compares whole lines, so the expected text must match to the last character, including a
  // leading question mark.
  bool ConsoleHas(const std::string& line) {
    for (const std::string& text : console.Lines())
      if (text == line) return true;
    return false;
  }

  testsupport::fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  SessionHost host;
  RecordingFrontEnd frontEnd;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::string map;
  size_t blockSize = 0;
};

TEST_F(SessionStartTest, TheMapHeaderIsReadByItsVersion) {
  // The cuts are computed from blockSize. Half the block ends inside the scene, and block plus 2
  // leaves the scene whole but only two bytes of the conditions, so each row fails in a different
  // section.
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
    bool shadows;          // both shadow strengths come from the map
    const char* message;   // the console line of a refused file
  } rows[] = {
      {"257: no conditions, no shadows", MapOfVersion(257), true, false, nullptr},
      {"258: conditions, no shadows", MapOfVersion(258), true, false, nullptr},
      {"259: both shadow strengths", MapOfVersion(259), true, true, nullptr},
      {"260 is refused", MapOfVersion(260), false, false, "?Invalid map version"},
      {"a wrong magic is refused", "XXXX" + map.substr(4), false, false, "?Not a map file"},
      {"cut in the scene block", map.substr(0, 8 + blockSize / 2), false, false, "?Load scene failed"},
      {"cut in the conditions", map.substr(0, 8 + blockSize + 2), false, false, "?Load conditions failed"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Store("test.zqm", row.bytes);
    // Zeroed for each row because SetUp left 3 and 4 in the variables. Without this, a map without
    // shadow strengths would seem to have supplied them.
    zq_shadow_object.SetInt(0);
    zq_shadow_terrain.SetInt(0);
    // A scene that still holds something from before: a refused read leaves it empty.
    scene->AddActor(new EGenericObject(AK_OBJECT), false);
    ASSERT_GT(scene->GetActorCount(), 0);
    EXPECT_EQ(game->LoadMap(BLWString(u"mod:Maps/test.zqm")), row.loads);
    // Holds for accepted rows too, since the map was saved from an empty scene. The actor added
    // above must be gone either way.
    EXPECT_EQ(scene->GetActorCount(), 0);
    EXPECT_EQ(zq_shadow_object.GetInt(), row.shadows ? 3 : 0);
    EXPECT_EQ(zq_shadow_terrain.GetInt(), row.shadows ? 4 : 0);
    // The console keeps its lines from row to row. Each refusal text belongs to one row only, so
    // finding it still ties it to that row.
    if (row.message != nullptr) {
      EXPECT_TRUE(ConsoleHas(row.message)) << row.message;
    }
    EXPECT_TRUE(ConsoleHas("Loading Map 'mod:Maps/test.zqm'"));
  }
  // The path is the map's url with another extension, and it is given although no test.dds was
  // ever stored. The fallback for a missing picture shows in what the radar receives, not here.
  EXPECT_EQ(game->GetMinimapImage(), BLWString(u"mod:Maps/test.dds"));
}

// Each map gives the radar its own picture: the one beside it, or, without one, a log line and the
// neutral picture, never the picture of the map played before.
TEST_F(SessionStartTest, EachMapGivesTheRadarItsOwnMinimapPicture) {
  Store("town.zqm", map);
  Store("town.dds", "a picture");
  testsupport::fs::create_directories(dir / "Maps" / "Missions");
  testsupport::WriteBytes(dir / "Maps" / "Missions" / "first.zqm", map);
  testsupport::WriteBytes(dir / "Maps" / "Missions" / "first.dds", "another picture");
  Store("bare.zqm", map);
  const char* const missing = "?The map has no minimap picture 'mod:Maps/bare.dds': the radar shows an empty map";
  // The order of the rows is part of the test. The bare map follows maps with pictures, so a
  // leftover picture would show, and returning to town proves that the neutral picture does not
  // stick either.
  const struct {
    const char16_t* map;
    const char* picture;
    int missingLines;  // the missing picture's console lines so far
  } rows[] = {
      {u"mod:Maps/town.zqm", "mod:Maps/town.dds", 0},
      {u"mod:Maps/Missions/first.zqm", "mod:Maps/Missions/first.dds", 0},
      {u"mod:Maps/bare.zqm", "base:gui/black4x4.dds", 1},
      {u"mod:Maps/town.zqm", "mod:Maps/town.dds", 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.picture);
    ASSERT_TRUE(game->LoadMap(BLWString(row.map)));
    EXPECT_EQ(frontEnd.radarImage, row.picture);
    EXPECT_EQ(console.Count(missing), row.missingLines);
    // Counts by a fragment as well as by the full line, which catches a message that names some
    // other path.
    EXPECT_EQ(console.Count("minimap picture"), row.missingLines);
  }
}

TEST_F(SessionStartTest, StartGameFindsTheMapByKindNameAndVariant) {
  // A given name wins over the kind, and .zqm is added only if it is not there yet, in either
  // letter case. With an empty name the kind picks the file, and an unknown kind such as 9 falls
  // back to freeplay.zqm.
  const struct {
    int32_t kind;
    const char16_t* name;
    const char16_t* url;
    int32_t variant;  // from 7 before the start
  } rows[] = {
      {1, u"Pelan_fp2", u"mod:Maps/Pelan_fp2.zqm", 7},
      {1, u"Pelan_fp2.zqm", u"mod:Maps/Pelan_fp2.zqm", 2},
      {0, u"KALEN_FP.ZQM", u"mod:Maps/KALEN_FP.ZQM", 5},
      {0, u"", u"mod:Maps/freeplay.zqm", 7},
      {2, u"", u"mod:Maps/campaign.zqm", 7},
      {3, u"", u"mod:Maps/multiplayer.zqm", 7},
      {4, u"", u"mod:Maps/multiplayer.zqm", 7},
      {9, u"", u"mod:Maps/freeplay.zqm", 7},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Game::GetStartMapUrl(row.kind, BLWString(row.name)), BLWString(row.url)) << row.kind;
    // The 7 passed in is the variant held before the start and comes back when the name selects
    // none. Pelan_fp2.zqm gives 2, while the same name without its extension keeps 7.
    EXPECT_EQ(Game::GetStartKindMapVariant(BLWString(row.name), 7), row.variant) << row.kind;
  }
  // A freeplay start on a map that exists: the controller runs, its hooks in order, timers on.
  game->StartGame(0, BLWString(u"freeplay.zqm"));
  EXPECT_TRUE(game->Exists());
  EXPECT_TRUE(game->IsFreeplayStyle());
  EXPECT_EQ(frontEnd.loadingText, "ID_LOADING_FREEPLAY_NEVERENDING");
  EXPECT_EQ(gStartHooks, (std::vector<std::string>{"StartMission", "OnGameStarted"}));
  // Before the timers start, the start time is a huge placeholder near 1e12. The limit of 1e9 lies
  // far below that and far above the time of a test run, so it tells the two states apart.
  EXPECT_LT(game->GetSessionStartTime(), 1.0e9) << "the game's timers started";
  EXPECT_EQ(frontEnd.calls, (std::vector<std::string>{"SetupFreeplay", "ShowHud", "FinishLoadingScreen"}));
}

TEST_F(SessionStartTest, AMultiplayerHostWaitsForItsPlayers) {
  Store("multiplayer.zqm", map);
  game->SetSessionKind(3);
  // The empty name with kind 3 resolves to multiplayer.zqm, which is why the map was stored under
  // that name.
  game->StartGame(3, BLWString());
  EXPECT_TRUE(game->Exists());
  EXPECT_EQ(frontEnd.loadingText, "ID_MULTIPLAYER_WAITINGFORPLAYERS");
  EXPECT_TRUE(game->GetPlayer(0)->IsMapLoaded());
  EXPECT_GT(game->GetSessionStartTime(), 1.0e9) << "no timers before the match";
}

TEST_F(SessionStartTest, AMissingOrBrokenMapEndsAtTheMainMenuWithoutAMission) {
  Store("broken.zqm", map.substr(0, 8 + blockSize / 2));
  for (const char16_t* name : {u"missing.zqm", u"broken.zqm"}) {
    SCOPED_TRACE(BLWString(name).ToNarrow().GetText());
    frontEnd.mainMenu = false;
    game->StartGame(0, BLWString(name));
    EXPECT_FALSE(game->Exists());
    EXPECT_EQ(gLiveStartMissions, 0);
    EXPECT_TRUE(frontEnd.mainMenu);
    EXPECT_FALSE(frontEnd.loading);
    // Counts StartMission alone instead of expecting an empty list, because a mission made and
    // then dropped can leave other hooks there, such as DeleteCameraController.
    EXPECT_EQ(std::count(gStartHooks.begin(), gStartHooks.end(), "StartMission"), 0) << "no mission started";
  }
  // A name that leaves the map folder changes nothing.
  frontEnd.mainMenu = false;
  // Unlike a missing map, a refused name does not lead to the main menu: the start stops before it
  // touches the session.
  game->StartGame(0, BLWString(u"../freeplay.zqm"));
  EXPECT_FALSE(frontEnd.mainMenu);
  EXPECT_TRUE(ConsoleHas("?Refusing map name '../freeplay.zqm': it leaves the map folder"));
}

TEST_F(SessionStartTest, LoadMissionEndsTheOldOneAndMakesTheNumbersMission) {
  game->LoadMission(3);
  ASSERT_TRUE(game->Exists());
  EXPECT_EQ(game->GetMission()->GetMissionIndex(), 3);
  EXPECT_EQ(gLiveStartMissions, 1);
  // The old mission ends even though no new one can take its place, so a failed load leaves the
  // game without a mission.
  game->LoadMission(21);
  EXPECT_FALSE(game->Exists()) << "21 has no mission";
  EXPECT_EQ(gLiveStartMissions, 0);
  // The single entry comes from ending mission 3. LoadMission by itself runs neither StartMission
  // nor OnGameStarted; these belong to starting a game.
  EXPECT_EQ(gStartHooks, (std::vector<std::string>{"DeleteCameraController"}));
  game->LoadMission(4);
  EXPECT_FALSE(game->Exists()) << "4 has no creator registered";
}

TEST_F(SessionStartTest, EndMissionRestoresTheSessionForTheNextGame) {
  game->LoadMission(3);
  // Each setting is moved away from its resting value first, since a check after EndMission proves
  // nothing about a value that never changed.
  zq_gamespeed.SetFloat(3.0f);
  for (int which = 0; which < 4; ++which) game->SetCameraPermission(which, false);
  game->SetSelectionEnabled(false);
  game->SetWatchedList("Dead Civils");
  game->SetSessionStartTime(5.0);
  game->SetActivePlayerSlot(2);
  game->Pause(false, false);
  scene->mBoundaryEnabled = false;
  game->EndMission();
  EXPECT_FALSE(game->Exists());
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f);
  for (int which = 0; which < 4; ++which) EXPECT_TRUE(game->GetCameraPermission(which)) << which;
  EXPECT_TRUE(game->IsSelectionEnabled());
  EXPECT_TRUE(game->IsRectSelectionAllowed());
  EXPECT_FALSE(game->IsPaused());
  EXPECT_TRUE(scene->mBoundaryEnabled);
  EXPECT_EQ(frontEnd.cursor, "base:gui/icons/cursor/default.dds");
  EXPECT_STREQ(game->GetWatchedList().GetText(), "Injured Persons");
  // This is 1e12 rounded to the nearest float, 15258789 * 65536. A float holds it exactly, so
  // comparing for equality works where 1.0e12 as a double would fail.
  EXPECT_EQ(game->GetSessionStartTime(), 999999995904.0);
  EXPECT_EQ(game->GetTurnPlayer(), -1);
}

TEST_F(SessionStartTest, TheCameraLimitsComeBackWithTheEndOfAMission) {
  ESceneCamera camera("test");
  scene->mCamera = &camera;
  zq_mincampitch.SetFloat(40.0f);
  zq_maxcampitch.SetFloat(60.0f);
  game->LoadMission(3);
  // Changed after LoadMission and to values unlike the variables' 40 and 60, so that only
  // EndMission can have brought those back.
  camera.SetMinPitch(10.0f);
  camera.SetMaxPitch(89.0f);
  camera.SetMinHeight(1.0f);
  camera.SetMaxHeight(2.0f);
  game->EndMission();
  EXPECT_FLOAT_EQ(camera.GetMinPitch(), 40.0f);
  EXPECT_FLOAT_EQ(camera.GetMaxPitch(), 60.0f);
  EXPECT_FLOAT_EQ(camera.GetMinHeight(), static_cast<float>(zq_mincamz.GetInt()));
  EXPECT_FLOAT_EQ(camera.GetMaxHeight(), static_cast<float>(zq_maxcamz.GetInt()));
  // Not while a savegame is read: the game's own limits come with it.
  game->LoadMission(3);
  camera.SetMinPitch(10.0f);
  scene->mLoadingArchive = true;
  game->EndMission();
  scene->mLoadingArchive = false;
  EXPECT_FLOAT_EQ(camera.GetMinPitch(), 10.0f);
  // The camera is a local and dies before TearDown destroys the scene, so the scene must let go of
  // its pointer here. The pitch variables outlast the test and are set back as well.
  scene->mCamera = nullptr;
  zq_mincampitch.SetFloat(47.0f);
  zq_maxcampitch.SetFloat(55.0f);
}

TEST_F(SessionStartTest, TheRadarMarksLandingStagesAndBridgePoints) {
  // Boat-transporter stages (6) only while enabled, every fire-boat stage (7), no other type.
  RegisterMapActorClasses();
  const struct {
    const char* name;
    int32_t type;
    bool enabled;
  } points[] = {{"tfmb on", 6, true}, {"tfmb off", 6, false}, {"fmb off", 7, false}, {"gangster", 5, true}};
  for (const auto& row : points) {
    auto* point = static_cast<WaitingPoint*>(scene->AddActor(new WaitingPoint(eng::Vec4{0, 0, 0, 1}, 300.0f), false));
    point->SetName(BLWString(row.name));
    point->SetType(row.type);
    point->mActive = row.enabled;
  }
  scene->AddActor(new BridgeInstallPoint(), false)->SetName(BLWString("bridge"));
  // The markers come from the loaded actors and not from the ones built above. Name, type and
  // enabled state must therefore survive being saved and read for the list to come out right.
  ASSERT_TRUE(SaveMapFile(*scene, Url("Maps/stages.zqm").c_str()));
  ASSERT_TRUE(game->LoadMap(BLWString(u"mod:Maps/stages.zqm"))) << ::testing::PrintToString(console.Lines());
  // Sorted because the order in which the markers are added is not part of the check.
  std::sort(frontEnd.radar.begin(), frontEnd.radar.end());
  EXPECT_EQ(frontEnd.radar, (std::vector<std::string>{"bridge", "fmb off", "tfmb on"}));
}

TEST_F(SessionStartTest, TheFireCursorMovesOffWhatTheSceneRemoves) {
  // Owners A (fires 0 and 1), B (fire 2) and C (fire 3), listed in that order; the cursor on
  // one of them, then one actor goes.
  enum Removed { kOwnerA, kOwnerB, kOwnerC, kFire3 };
  const struct {
    const char* what;
    int cursor;  // index of the fire the cursor names; -1 none, 9 a stale identifier
    Removed removed;
    int expected;  // index of the fire named afterwards; -1 none
  } rows[] = {
      {"the owner of the fire at the cursor: the next fire", 2, kOwnerB, 3},
      {"the owner of the last fire: the first", 3, kOwnerC, 0},
      {"the next fire is the owner's too: the first that is not", 0, kOwnerA, 2},
      {"another owner: the cursor stays", 1, kOwnerC, 1},
      {"the fire object itself, the last: the first", 3, kFire3, 0},
      {"a cursor on no fire object: the first", 9, kOwnerC, 0},
      {"no cursor stays none", -1, kOwnerA, -1},
  };
  game->LoadMission(3);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EGenericObject* owners[3] = {};
    for (EGenericObject*& owner : owners)
      owner = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_OBJECT), false));
    std::vector<int32_t> fires;
    for (int index = 0; index < 4; ++index) {
      auto* fire = static_cast<EFireObject*>(scene->AddActor(new EFireObject(), false));
      // Maps fires 0 and 1 to owner 0, fire 2 to owner 1 and fire 3 to owner 2.
      EGenericObject* owner = owners[index < 2 ? 0 : index - 1];
      // The link is made in both directions, and the fire is also put on the scene's active list.
      // The order of these AddActiveFireObject calls decides which fire counts as next and which
      // as first.
      fire->mOwner = owner;
      owner->mFireObjects.push_back(fire);
      scene->AddActiveFireObject(fire);
      // Identifiers are kept instead of pointers, because the cursor itself holds an identifier
      // and a removed fire can no longer be reached through its pointer.
      fires.push_back(fire->mID);
    }
    // Turns the row's index into an identifier. 99999 stands for one that no fire here has, and -1
    // is passed on as no cursor.
    game->SetFireCursor(row.cursor < 0 ? -1 : row.cursor == 9 ? 99999 : fires[static_cast<size_t>(row.cursor)]);
    Actor* removed = row.removed == kFire3 ? scene->FindActor(fires[3]) : owners[row.removed];
    scene->RemoveActor(removed);
    const int32_t expected = row.expected < 0 ? -1 : fires[static_cast<size_t>(row.expected)];
    EXPECT_EQ(game->GetFireCursor(), expected);
    if (expected >= 0) {
      EXPECT_TRUE(scene->IsActiveFireObject(scene->FindActor(expected))) << "the cursor names a fire still in play";
    }
    // Empties the scene for the next row, whose fires would otherwise be listed behind these.
    scene->Clear();
    EXPECT_EQ(game->GetFireCursor(), -1) << "an emptied scene leaves no cursor";
  }
}

TEST_F(SessionStartTest, LeavingForShutDownTouchesNoMenu) {
  game->StartGame(0, BLWString());
  ASSERT_TRUE(game->Exists());
  frontEnd.calls.clear();
  game->LeaveGame(true);
  EXPECT_FALSE(game->Exists());
  EXPECT_TRUE(frontEnd.calls.empty());
  game->StartGame(0, BLWString());
  // The start logs calls of its own, so the list is cleared after it and then holds only what
  // LeaveGame does. The flags are set opposite to the expected result for the same reason.
  frontEnd.calls.clear();
  frontEnd.mainMenu = false;
  frontEnd.loading = true;
  game->LeaveGame(false);
  EXPECT_EQ(frontEnd.calls, (std::vector<std::string>{"CloseLobby", "ShowMainMenu"}));
  EXPECT_FALSE(frontEnd.loading);
}

TEST_F(SessionStartTest, TheMissionAndCampaignCommands) {
  // Sends the whole line through the command registry, as typed at the console, and returns
  // whether the command succeeded.
  auto run = [](const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); };
  EXPECT_FALSE(run("mission"));
  EXPECT_TRUE(ConsoleHas("?Usage: mission <scriptname | mission index>"));
  EXPECT_FALSE(run("mission ../x"));
  EXPECT_FALSE(game->Exists());
  // A number without a map of that name: the mission is made, the map is missing.
  EXPECT_FALSE(run("mission 3"));
  EXPECT_TRUE(frontEnd.mainMenu);
  // A map of that name loads and the mission starts on it.
  Store("3.zqm", map);
  gStartHooks.clear();
  EXPECT_TRUE(run("mission 3"));
  EXPECT_TRUE(game->Exists());
  // The camera controller is dropped before StartMission runs, so this hook does not take away one
  // that StartMission sets up.
  EXPECT_EQ(gStartHooks, (std::vector<std::string>{"DeleteCameraController", "StartMission", "OnGameStarted"}));
  // "campaign" starts the campaign map on the freeplay controller.
  Store("campaign.zqm", map);
  EXPECT_TRUE(run("campaign"));
  EXPECT_TRUE(game->IsFreeplayStyle());
  EXPECT_EQ(frontEnd.loadingText, "ID_LOADING_CAMPAIGN");
  // Without a session both refuse.
  game.reset();
  EXPECT_FALSE(run("mission 3"));
  EXPECT_FALSE(run("campaign"));
  EXPECT_TRUE(ConsoleHas("?Game is not running, use startgame"));
}

}  // namespace
