// The session's savegame record over fake nested records (a mission that writes a marker, HUD
// windows that write their number): every field round trip, the version gates, a nested record
// that fails, the session kind of a multiplayer save loaded alone, damaged counts; the pause's
// services and camera; the quick save's refusals, comment, guard and failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/mission_factory.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/session_save.h"
#include "game/session/unit_catalogue.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

// Every call of the fakes, in order.
std::vector<std::string> gSaveCalls;
// Makes SaveMission::SerializeFrom report failure although it has read its marker, so the archive
// stays in step and the refusal is the sole thing under test. It is a global, so SetUp clears it
// for the next test.
bool gSaveMissionFails = false;

// A mission whose record is one marker.
class SaveMission final : public EMission {
 public:
  // The record is four bytes, and the write reports success whatever gSaveMissionFails says: a
  // test can write a good file first and then have the same file refused on reading.
  bool SerializeTo(BLArchive& archive) override {
    archive.WriteInt32(marker);
    return true;
  }
  bool SerializeFrom(BLArchive& archive) override {
    // Logged before the read, so the place of the mission's record among the HUD calls can be
    // compared through CallIndex even when the read is told to fail.
    gSaveCalls.emplace_back("mission");
    archive.ReadInt32(marker);
    return !gSaveMissionFails;
  }
  int32_t marker = 0;
};

// Each call gives a new mission whose marker is 0, so a marker of 4242 after a load can have come
// from the record alone.
EMission* MakeSaveMission() { return new SaveMission(); }

// The number also shows in the texts the HUD is given: mission 5 is expected to set the title
// ID_05 with the tips M05_TIPS. Changing it means changing those expectations too.
constexpr int32_t kSaveMissionNumber = 5;

// Stands in for the menus and the HUD set-up. Its calls go into the same list as those of the
// mission and the save host, which lets a test check the order across all three. The mainMenu flag
// stays set once shown, so a test that looks for it must clear it first.
class SaveFrontEnd final : public SessionFrontEnd {
 public:
  bool IsMainMenuShown() const override { return mainMenu; }
  void ShowMainMenu() override { mainMenu = true; }
  void SetupHud(bool campaign, const char* tips) override {
    // Missing tips are logged as "-", so "SetupHud campaign -" means a campaign set-up that was
    // handed a null tips pointer.
    gSaveCalls.emplace_back(std::string("SetupHud ") + (campaign ? "campaign " : "freeplay ") + (tips != nullptr ? tips : "-"));
  }
  void SetMissionTitle(const BLWString& title, const BLWString& tips) override {
    gSaveCalls.emplace_back("SetMissionTitle " + std::string(title.ToNarrow().GetText()) + " " +
                            tips.ToNarrow().GetText());
  }
  void SetMapIconPoints() override { gSaveCalls.emplace_back("SetMapIconPoints"); }
  void SetupFreeplay(EMission* controller, int32_t kind, const BLWString& name, int32_t variant) override {
    (void)controller;
    (void)name;
    (void)variant;
    gSaveCalls.emplace_back("SetupFreeplay " + std::to_string(kind));
  }
  bool mainMenu = false;
};

// HUD windows that write their number; one may be told to fail its read.
class SaveHost final : public SessionSaveHost {
 public:
  bool WriteHudWindow(int window, BLArchive& archive) override {
    // The number depends on the slot: window 0 writes 100 and window 6 writes 106. ReadHudWindow
    // compares it with the window it was asked for, so windows read in another order, or from a
    // shifted offset, fail the load instead of passing unnoticed.
    archive.WriteInt32(100 + window);
    return true;
  }
  bool ReadHudWindow(int window, BLArchive& archive) override {
    int32_t value = 0;
    archive.ReadInt32(value);
    gSaveCalls.emplace_back("window " + std::to_string(window));
    if (value != 100 + window) return false;
    // The value is taken from the archive and the call logged before this refusal, so a window
    // told to fail differs from a good one in its result alone.
    return window != failWindow;
  }
  void PauseServices() override { gSaveCalls.emplace_back("PauseServices"); }
  void ResumeServices() override { gSaveCalls.emplace_back("ResumeServices"); }
  void SetPauseHidden(bool hidden) override { gSaveCalls.emplace_back(hidden ? "Hide" : "Show"); }
  void ResumeSupervisorVideo() override { gSaveCalls.emplace_back("ResumeSupervisorVideo"); }
  BLWString GetSavegameTitle() const override { return BLWString(u"Harbour fire"); }
  // Notes the target and the comment as one "url|comment" entry, then presses the quick save again
  // from inside the running save. The entry goes in before the nested press, so a press that got
  // through would show as an extra entry in writes.
  bool WriteSavegame(const char* url, const BLWString& comment) override {
    writes.push_back(std::string(url) + "|" + comment.ToNarrow().GetText());
    // A press while the save runs is ignored.
    if (Game* game = Game::Get()) game->QuickSave(-1.0f);
    return writeSucceeds;
  }
  // The windows are numbered from 0, so -1 lets each of them succeed.
  int failWindow = -1;
  bool writeSucceeds = true;
  std::vector<std::string> writes;
};

// Gives the freeplay start kind that a test chooses and logs PrepareLoad with the kind and the map
// name, so that the controller's preparation can be placed between SetupFreeplay and the reading
// of the mission's record.
class StartKindFreeplay final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return startKind; }
  int32_t GetBaseVehicleCount(const BLWString& prototype) const override {
    (void)prototype;
    return -1;
  }
  void PrepareLoad(int32_t kind, const BLWString& mapName) override {
    gSaveCalls.emplace_back("PrepareLoad " + std::to_string(kind) + " " + mapName.ToNarrow().GetText());
  }
  int32_t startKind = 0;
};

// Builds the surroundings of a session before the session itself: console, file device, front end,
// save host, scene and mission creators, then the Game. Tests replace the Game through NewGame
// while the scene and the fakes stay, so object ids remain valid across a save and a load.
class SessionSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSaveCalls.clear();
    gSaveMissionFails = false;
    dir = testsupport::MakeTempFolder("zun-sessionsave");
    ASSERT_FALSE(dir.empty());
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    SetSessionFrontEnd(&frontEnd);
    SetSessionSaveHost(&saveHost);
    scene = std::make_unique<EScene>(false);
    RegisterMissionCreator(kSaveMissionNumber, &MakeSaveMission);
    RegisterFreeplayCreator([](int32_t) { return MakeSaveMission(); });
    game = std::make_unique<Game>();
  }
  // The session goes first, while the scene, the creators and the hosts it may call are still
  // there. The registered pointers are then cleared because the front end, the save host and the
  // console are members of this fixture and end with it. The console variables outlive the test,
  // so they are set back by hand.
  void TearDown() override {
    game.reset();
    scene.reset();
    RegisterMissionCreator(kSaveMissionNumber, nullptr);
    RegisterFreeplayCreator(nullptr);
    SetUnitCatalogueFreeplay(nullptr);
    SetSessionSaveHost(nullptr);
    SetSessionFrontEnd(nullptr);
    local.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
    zq_gamespeed.SetFloat(1.0f);
    zq_difficulty.SetInt(1);
    s_language.SetWString(u"");
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // A campaign game of the test mission with every field away from its default.
  void FillCampaignGame(Game& g) {
    // The mission comes from the creator registered in SetUp, which is what makes the cast to
    // SaveMission below valid. A failed ASSERT here leaves this helper but not the calling test,
    // as gtest's fatal checks return from the current function.
    g.LoadMission(kSaveMissionNumber);
    ASSERT_NE(g.GetMission(), nullptr);
    static_cast<SaveMission*>(g.GetMission())->marker = 4242;
    FillFields(g);
  }
  // Needs no mission, so the tests without one and with the base mission use it too. Several
  // values are tied to expectations elsewhere: the byte offsets of the damaged counts rely on two
  // highlights and on the 14 characters of the watched list.
  static void FillFields(Game& g) {
    // An idle fade is restored as it was. A running one comes back as the start of a fade, which
    // would make the second write differ from the first in the byte comparisons.
    g.SetFadeState(Game::FADE_IDLE);
    g.SetFrameCount(321);
    g.SetTickTime(0.05f);
    g.SetMissionScript("harbour.script");
    g.SetPendingMission(7, 0);
    g.SetTickCount(1234);
    g.SetOrderPlacement(true);
    g.SetMinimapImage(BLWString(u"mod:Maps/none.dds"));
    // Permissions 1 and 3 are switched off and 2 is left on between them, so a reader that is off
    // by one index gives a wrong answer for 1 or 2.
    g.SetCameraPermission(1, false);
    g.SetCameraPermission(3, false);
    g.SetLastJumpUnit(88);
    g.SetCameraVelocity(eng::Vec4{1.5f, -2.0f, 0.25f, 1.0f});
    g.SetRectSelectionAllowed(false);
    g.SetScriptFlag(false);
    g.SetTimedText(BLWString(u"Hold the line"), 4.5f);
    g.AddHighlightedObject(31);
    g.AddHighlightedObject(-5);
    g.SetTickMissionWhilePaused(true);
    g.SetWatchedList("Burning Houses");
    g.SetMapVariant(3);
    zq_shadow_object.SetInt(41);
    zq_shadow_terrain.SetInt(17);
  }

  // Writes the record at the version; false when the writer refused.
  bool Write(Game& g, const std::string& name, int32_t version) {
    // The version is set before the record is written because the gated fields depend on it. Close
    // stands first in the result, so the archive is closed even when the session refused to write.
    BLArchive archive;
    if (!archive.OpenWrite(Path(name).c_str(), nullptr, 0, BLFM_WRITE)) return false;
    archive.SetVersion(version);
    const bool written = g.SerializeTo(archive);
    return archive.Close() && written;
  }
  // Reads the record at the version; `left` gets the bytes the read left over.
  bool Read(Game& g, const std::string& name, int32_t version, int64_t* left = nullptr) {
    // The count of left-over bytes is taken after a failed read as well, but stays untouched when
    // the file can't be opened. Callers start it at -1, so a 0 shows that the record was opened
    // and read to its end.
    BLArchive archive;
    if (!archive.OpenRead(Path(name).c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    archive.SetVersion(version);
    const bool read = g.SerializeFrom(archive);
    if (left != nullptr) *left = archive.GetBytesLeft();
    return read;
  }
  std::string Bytes(const std::string& name) const { return testsupport::ReadBytes(dir / name); }
  // A fresh session in place of the test's (the old one goes first: there is one session).
  void NewGame() {
    // A plain assignment would not do: make_unique would build the new session while the old one
    // was still alive, and the old one would be destroyed after it.
    game.reset();
    game = std::make_unique<Game>();
  }
  // Gives the first place of the call, or the list's size when it was not made. An index below
  // gSaveCalls.size() therefore means "was called", and a call that is missing fails any less-than
  // check in which it stands on the left.
  size_t CallIndex(const std::string& call) const {
    for (size_t i = 0; i < gSaveCalls.size(); ++i)
      if (gSaveCalls[i] == call) return i;
    return gSaveCalls.size();
  }

  testsupport::fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  SaveFrontEnd frontEnd;
  SaveHost saveHost;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
};

TEST_F(SessionSaveTest, EveryFieldRoundTripsAndTheHudIsRestoredBetweenThem) {
  FillCampaignGame(*game);
  ASSERT_TRUE(Write(*game, "first.bin", 293));
  NewGame();
  gSaveCalls.clear();
  int64_t left = -1;
  ASSERT_TRUE(Read(*game, "first.bin", 293, &left));
  EXPECT_EQ(left, 0) << "the reader takes exactly what the writer wrote";
  // The values that went through, and a second write gives the same bytes.
  ASSERT_NE(game->GetMission(), nullptr);
  EXPECT_EQ(static_cast<SaveMission*>(game->GetMission())->marker, 4242);
  // The reader made this mission itself from the stored number, since the new session had none
  // before the load.
  EXPECT_EQ(game->GetMission()->GetCampaignIndex(), kSaveMissionNumber);
  EXPECT_FALSE(game->IsFreeplayStyle());
  EXPECT_EQ(std::string(game->GetMissionScript().GetText()), "harbour.script");
  EXPECT_EQ(game->GetFrameCount(), 321);
  EXPECT_EQ(game->GetPendingMission(), 7);
  EXPECT_EQ(game->GetTickCount(), 1234);
  EXPECT_TRUE(game->IsOrderPlacement());
  EXPECT_FALSE(game->GetCameraPermission(1));
  // Permission 2 was not touched by FillFields and must still be granted after the load.
  EXPECT_TRUE(game->GetCameraPermission(2));
  EXPECT_EQ(game->GetLastJumpUnit(), 88);
  EXPECT_FLOAT_EQ(game->GetCameraVelocity().y, -2.0f);
  EXPECT_FALSE(game->IsRectSelectionAllowed());
  EXPECT_FALSE(game->GetScriptFlag());
  EXPECT_EQ(std::string(game->GetTimedText().ToNarrow().GetText()), "Hold the line");
  EXPECT_FLOAT_EQ(game->GetTimedTextTime(), 4.5f);
  EXPECT_EQ(game->GetHighlightedObjects(), (std::vector<int32_t>{31, -5}));
  EXPECT_EQ(std::string(game->GetWatchedList().GetText()), "Burning Houses");
  EXPECT_EQ(game->GetMapVariant(), 3);
  // FillFields does not set this countdown: after a load it stands at a full autosave period.
  EXPECT_FLOAT_EQ(game->GetAutosaveCountdown(), zq_autosave_time.GetFloat());
  // Writing the restored game again also covers stored fields that have no expectation of their
  // own above: a value lost or altered by the load would change the bytes.
  ASSERT_TRUE(Write(*game, "second.bin", 293));
  EXPECT_EQ(Bytes("second.bin"), Bytes("first.bin"));
  // The HUD: set up after the camera values, the map after the objectives window.
  const size_t setup = CallIndex("SetupHud campaign -");
  EXPECT_LT(CallIndex("mission"), setup);
  EXPECT_LT(CallIndex("SetMissionTitle ID_05 M05_TIPS"), CallIndex("window 0"));
  EXPECT_LT(setup, CallIndex("window 0"));
  EXPECT_LT(CallIndex("window 0"), CallIndex("SetMapIconPoints"));
  EXPECT_LT(CallIndex("SetMapIconPoints"), CallIndex("window 1"));
  EXPECT_LT(CallIndex("window 6"), gSaveCalls.size());
}

TEST_F(SessionSaveTest, AFreeplayRecordRestoresTheControllerWithItsMode) {
  StartKindFreeplay freeplay;
  freeplay.startKind = 2;
  SetUnitCatalogueFreeplay(&freeplay);
  game->SetFreeplay(true);
  game->SetMission(new SaveMission());
  static_cast<SaveMission*>(game->GetMission())->marker = 99;
  FillFields(*game);
  ASSERT_TRUE(Write(*game, "free.bin", 293));
  NewGame();
  gSaveCalls.clear();
  ASSERT_TRUE(Read(*game, "free.bin", 293));
  ASSERT_NE(game->GetMission(), nullptr);
  EXPECT_TRUE(game->IsFreeplayStyle());
  EXPECT_EQ(static_cast<SaveMission*>(game->GetMission())->marker, 99);
  // The controller must exist and be set up for the stored kind before its own record can be read
  // into it.
  EXPECT_LT(CallIndex("SetupFreeplay 2"), CallIndex("mission"));
  // The controller's start-up for the stored kind and the map runs before its record is read.
  EXPECT_LT(CallIndex("SetupFreeplay 2"), CallIndex("PrepareLoad 2 " + std::string(game->GetMapName().ToNarrow().GetText())));
  EXPECT_LT(CallIndex("PrepareLoad 2 " + std::string(game->GetMapName().ToNarrow().GetText())), CallIndex("mission"));
  // Start kind 2 gets the campaign set-up.
  EXPECT_LT(CallIndex("SetupHud campaign FREEPLAY_TIPS"), gSaveCalls.size());
  ASSERT_TRUE(Write(*game, "free2.bin", 293));
  EXPECT_EQ(Bytes("free2.bin"), Bytes("free.bin"));
}

TEST_F(SessionSaveTest, TheFireCursorNamesOneOfTheScenesFireObjectsOrNone) {
  EFireObject::RegisterClass();
  Actor* fire = scene->CreateFireObject(false);
  ASSERT_NE(fire, nullptr);
  EObject* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
  struct Row {
    int32_t stored;
    int32_t restored;
  };
  // The scene outlives the sessions, so the fire object's id is still good at the load. The other
  // rows give -1: an object that is in the scene but is no fire, an id that nobody has, and a
  // cursor that was empty when saved.
  for (const Row& row : {Row{fire->GetId(), fire->GetId()}, Row{object->GetId(), -1}, Row{987654, -1}, Row{-1, -1}}) {
    NewGame();
    FillCampaignGame(*game);
    game->SetFireCursor(row.stored);
    ASSERT_TRUE(Write(*game, "cursor.bin", 293));
    NewGame();
    // Starts the reading session with a cursor that is neither stored nor expected, so a restored
    // -1 is shown to be the reader's work and not a value left from construction.
    game->SetFireCursor(5);
    ASSERT_TRUE(Read(*game, "cursor.bin", 293)) << row.stored;
    EXPECT_EQ(game->GetFireCursor(), row.restored) << row.stored;
  }
}

// The objects tick before the fire turn and ask its phase whether theirs is a fire turn: the
// record keeps the phase from its version on (older records start the turns afresh), and a
// phase beyond the fire steps is damage.
TEST_F(SessionSaveTest, TheFireTurnsPhaseComesBackFromItsVersionOn) {
  const int steps = std::max(1, zq_firesteps.GetInt());
  ASSERT_GE(steps, 3);
  for (const int32_t version : {Game::kFirePhaseVersion - 1, Game::kFirePhaseVersion}) {
    NewGame();
    FillCampaignGame(*game);
    // Each call moves the phase on by one modulo the fire steps; with five steps it goes 1, 2, 3.
    for (int tick = 0; tick < 3; ++tick) game->UpdateFireObjects();
    ASSERT_EQ(game->GetFireTurnCounter(), 3);
    ASSERT_TRUE(Write(*game, "phase.bin", version)) << version;
    NewGame();
    // Moves the reading session's phase off 0. For the older version the expected 0 then proves
    // that the load resets the phase and doesn't merely leave it alone.
    game->UpdateFireObjects();
    int64_t left = -1;
    ASSERT_TRUE(Read(*game, "phase.bin", version, &left)) << version;
    EXPECT_EQ(left, 0) << version;
    EXPECT_EQ(game->GetFireTurnCounter(), version >= Game::kFirePhaseVersion ? 3 : 0) << version;
  }
  // The phase is the record's last field.
  for (const int32_t damaged : {-1, steps, 1000000}) {
    // The loop above ended with kFirePhaseVersion, so this file does hold the phase. Its last four
    // bytes are replaced, lowest byte first: 5 becomes 05 00 00 00. Valid phases run from 0 to
    // steps - 1, which makes steps itself the smallest value that is too large.
    std::string bytes = Bytes("phase.bin");
    ASSERT_GE(bytes.size(), 4u);
    for (int k = 0; k < 4; ++k)
      bytes[bytes.size() - 4 + static_cast<size_t>(k)] = static_cast<char>((static_cast<uint32_t>(damaged) >> (8 * k)) & 0xFF);
    testsupport::WriteBytes(dir / "damaged.bin", bytes);
    NewGame();
    EXPECT_FALSE(Read(*game, "damaged.bin", Game::kFirePhaseVersion)) << damaged;
    EXPECT_GT(console.Count("fire turn's phase"), 0) << damaged;
  }
}

TEST_F(SessionSaveTest, AGameWithoutAMissionOrWithTheBaseMissionComesBackAsItWas) {
  struct Row {
    const char* what;
    bool baseMission;
  };
  for (const Row& row : {Row{"no mission", false}, Row{"base mission", true}}) {
    NewGame();
    if (row.baseMission) {
      game->SetMission(new EMission());
      game->GetMission()->SetCounter("Burning Objects", 4);
    }
    FillFields(*game);
    ASSERT_TRUE(Write(*game, "base.bin", 293)) << row.what;
    NewGame();
    int64_t left = -1;
    ASSERT_TRUE(Read(*game, "base.bin", 293, &left)) << row.what;
    EXPECT_EQ(left, 0) << row.what;
    // Exists tells the two rows apart: the session that was saved without a mission must not gain
    // one by loading.
    EXPECT_EQ(game->Exists(), row.baseMission) << row.what;
    EXPECT_EQ(game->GetMapVariant(), 3) << row.what;
    ASSERT_TRUE(Write(*game, "base2.bin", 293)) << row.what;
    EXPECT_EQ(Bytes("base2.bin"), Bytes("base.bin")) << row.what;
  }
}

TEST_F(SessionSaveTest, VersionGatesReadTheFieldsOfTheirVersion) {
  struct Row {
    int32_t version;
    bool pausedFlag;  // field 43, from 265
    bool clock;       // field 3, below 272
    bool window6;     // field 31, above 288
  };
  // The versions come in pairs around each gate: 264 and 265 for the paused flag, 271 and 272 for
  // the clock, 288 and 289 for window 6.
  for (const Row& row : {Row{264, false, true, false}, Row{265, true, true, false}, Row{271, true, true, false},
                         Row{272, true, false, false}, Row{288, true, false, false}, Row{289, true, false, true}}) {
    NewGame();
    FillCampaignGame(*game);
    game->GetClock().tickCount = 77;
    ASSERT_TRUE(Write(*game, "v.bin", row.version)) << row.version;
    NewGame();
    // The writer's clock held 77, so the 5 put here tells whether the field was read: below
    // version 272 it becomes 77, from 272 on it stays 5.
    game->GetClock().tickCount = 5;
    gSaveCalls.clear();
    int64_t left = -1;
    ASSERT_TRUE(Read(*game, "v.bin", row.version, &left)) << row.version;
    EXPECT_EQ(left, 0) << row.version;
    EXPECT_EQ(game->GetClock().tickCount, row.clock ? 77u : 5u) << row.version;
    // Without field 43 the flag is false, whatever it was.
    EXPECT_EQ(game->IsTickMissionWhilePaused(), row.pausedFlag) << row.version;
    EXPECT_EQ(CallIndex("window 6") < gSaveCalls.size(), row.window6) << row.version;
    EXPECT_LT(CallIndex("window 5"), gSaveCalls.size()) << row.version;
  }
}

TEST_F(SessionSaveTest, FadeStatesRestartAndTheTickTimeIsOneTick) {
  struct Row {
    int32_t stored;
    int32_t restored;
  };
  for (const Row& row : {Row{Game::FADE_OUT, Game::FADE_START_OUT}, Row{Game::FADE_START_OUT, Game::FADE_START_OUT},
                         Row{Game::FADE_IDLE, Game::FADE_IDLE}, Row{Game::FADE_IN, Game::FADE_START_HOLD}}) {
    NewGame();
    FillCampaignGame(*game);
    game->SetFadeState(row.stored);
    // Too long to be kept. With 20 ticks a second, ten ticks are 0.5 seconds, so 0.9 is replaced
    // by a single tick of 0.05.
    game->SetTickTime(0.9f);
    ASSERT_TRUE(Write(*game, "fade.bin", 293));
    NewGame();
    ASSERT_TRUE(Read(*game, "fade.bin", 293));
    EXPECT_EQ(game->GetFadeState(), row.restored) << row.stored;
    EXPECT_FLOAT_EQ(game->GetTickTime(), 1.0f / zq_tickspersecond.GetFloat());
  }
}

// A stored tick accumulator within ten ticks goes on as it was, so that the loaded game runs its
// ticks in the frames the saved one would have; one beyond them or negative starts with one tick.
TEST_F(SessionSaveTest, TheTickAccumulatorGoesOnFromItsStoredValue) {
  const float tick = 1.0f / zq_tickspersecond.GetFloat();
  // With a tick of 0.05 seconds the values are 0, 0.015, 0.125 and -0.01. The first three are
  // kept, including the one above a single tick, and the negative one becomes 0.05.
  for (const float stored : {0.0f, 0.3f * tick, 2.5f * tick, -0.01f}) {
    NewGame();
    FillCampaignGame(*game);
    game->SetTickTime(stored);
    ASSERT_TRUE(Write(*game, "ticks.bin", 293));
    NewGame();
    ASSERT_TRUE(Read(*game, "ticks.bin", 293));
    EXPECT_FLOAT_EQ(game->GetTickTime(), stored >= 0.0f ? stored : tick) << stored;
  }
}

TEST_F(SessionSaveTest, AFailingNestedRecordEndsTheReadKeepsTheLaterFieldsAndLeavesForTheMainMenu) {
  struct Row {
    const char* what;
    bool missionFails;
    int failWindow;
  };
  for (const Row& row : {Row{"mission", true, -1}, Row{"ticker", false, SessionSaveHost::kMessageTicker},
                         Row{"further window", false, SessionSaveHost::kFurtherWindow}}) {
    NewGame();
    FillCampaignGame(*game);
    ASSERT_TRUE(Write(*game, "fail.bin", 293));
    NewGame();
    // The file holds variant 3 and a false script flag. Setting 9 and true beforehand shows that
    // the read stopped at the nested record: both fields lie behind all three failing places and
    // keep these values.
    game->SetMapVariant(9);
    game->SetScriptFlag(true);
    gSaveMissionFails = row.missionFails;
    saveHost.failWindow = row.failWindow;
    frontEnd.mainMenu = false;
    EXPECT_FALSE(Read(*game, "fail.bin", 293)) << row.what;
    EXPECT_EQ(game->GetMapVariant(), 9) << row.what;
    EXPECT_TRUE(game->GetScriptFlag()) << row.what;
    // Through the scene's seam the half-restored game ends at the main menu.
    BLArchive archive;
    ASSERT_TRUE(archive.OpenRead(Path("fail.bin").c_str(), nullptr, nullptr, BLFM_READ, false));
    archive.SetVersion(293);
    // SerializeFrom above merely reported the failure and left the session as far as it had got.
    // This entry reads the same file and also drops the mission and shows the main menu.
    EXPECT_FALSE(game->SerializeRecordFrom(archive)) << row.what;
    EXPECT_EQ(game->GetMission(), nullptr) << row.what;
    EXPECT_FALSE(game->Exists()) << row.what;
    EXPECT_TRUE(frontEnd.mainMenu) << row.what;
    gSaveMissionFails = false;
    saveHost.failWindow = -1;
  }
}

TEST_F(SessionSaveTest, AMultiplayerSaveLoadedAloneIsASinglePlayersGame) {
  FillCampaignGame(*game);
  game->SetSessionKindValue(3);
  ASSERT_TRUE(game->SetLocalPlayer(2));
  game->SetActivePlayerSlot(1);
  ASSERT_TRUE(Write(*game, "mp.bin", 293));
  struct Row {
    int32_t readerKind;
    int32_t kind, local, active;
  };
  // The kind of the session that loads decides. A reader of kind 0 gets kind 0, local player 0 and
  // no active player (-1), whatever the file says; a reader of kind 3 gets the saved 3, 2 and 1.
  for (const Row& row : {Row{0, 0, 0, -1}, Row{3, 3, 2, 1}}) {
    NewGame();
    game->SetSessionKindValue(row.readerKind);
    ASSERT_TRUE(Read(*game, "mp.bin", 293)) << row.readerKind;
    EXPECT_EQ(game->GetSessionKind(), row.kind) << row.readerKind;
    EXPECT_EQ(game->GetLocalPlayer(), row.local) << row.readerKind;
    EXPECT_EQ(game->GetTurnPlayer(), row.active) << row.readerKind;
    game->SetSessionKindValue(0);
  }
}

TEST_F(SessionSaveTest, DamagedCountsAreRefusedBeforeTheyAreRead) {
  FillCampaignGame(*game);
  ASSERT_TRUE(Write(*game, "counts.bin", 293));
  const std::string good = Bytes("counts.bin");
  // From the end: variant 4, watched list 4 + 14, paused flag 1, two highlights 8, their count
  // 4; before it active, local and kind 12, then the effect count.
  const size_t highlightCount = good.size() - (4 + 4 + 14 + 1 + 8 + 4);
  const size_t effectCount = highlightCount - 12 - 4;
  int32_t stored = 0;
  std::memcpy(&stored, good.data() + highlightCount, 4);
  ASSERT_EQ(stored, 2);
  std::memcpy(&stored, good.data() + effectCount, 4);
  ASSERT_EQ(stored, 0);
  struct Row {
    size_t offset;
    int32_t value;
    const char* line;
  };
  // The count of 100 is not absurd in itself, but it would need 400 bytes where 31 follow it. It
  // must be refused just like the huge and the negative counts.
  for (const Row& row : {Row{effectCount, 1 << 30, "effect count is out of range"},
                         Row{effectCount, -1, "effect count is out of range"},
                         Row{highlightCount, 1 << 30, "highlight count is out of range"},
                         Row{highlightCount, 100, "highlight count is out of range"}}) {
    std::string bad = good;
    std::memcpy(bad.data() + row.offset, &row.value, 4);
    testsupport::WriteBytes(dir / "bad.bin", bad);
    NewGame();
    console.Clear();
    EXPECT_FALSE(Read(*game, "bad.bin", 293)) << row.line;
    EXPECT_TRUE(console.Printed(row.line)) << row.line;
  }
}

TEST_F(SessionSaveTest, PauseHoldsTheHudServicesAndTheCameraFollowsTheDifficulty) {
  game->SetMission(new SaveMission());
  struct Row {
    bool window;
    int difficulty;
    bool free;
  };
  // The camera is free during a pause when the pause window is shown and the difficulty is 0;
  // either condition alone is not enough.
  for (const Row& row : {Row{true, 0, true}, Row{true, 1, false}, Row{false, 0, false}}) {
    zq_difficulty.SetInt(row.difficulty);
    gSaveCalls.clear();
    game->Pause(row.window, false);
    EXPECT_EQ(game->IsPauseCameraFree(), row.free) << row.window << row.difficulty;
    EXPECT_EQ(gSaveCalls, (std::vector<std::string>{"PauseServices", "Hide"}));
    gSaveCalls.clear();
    game->Resume();
    EXPECT_EQ(gSaveCalls, (std::vector<std::string>{"ResumeServices", "Show", "ResumeSupervisorVideo"}));
    EXPECT_FALSE(game->IsPauseCameraFree());
  }
  // A running cut-scene keeps the input blocked after the pause.
  GameCamera* camera = game->GetMission()->GetCameraController();
  ASSERT_NE(camera, nullptr);
  // Resume would otherwise lift the input block. With the mission's camera active it must leave
  // the block in place, and once the camera is inactive the next pause and resume clear it.
  camera->SetActive(true);
  game->Pause(true, false);
  game->Resume();
  EXPECT_TRUE(game->IsInputBlocked());
  camera->SetActive(false);
  game->Pause(true, false);
  game->Resume();
  EXPECT_FALSE(game->IsInputBlocked());
}

// Once the scene has read the whole savegame the session refreshes the HUD's game-speed window
// (which brings the navigator's speed buttons up to date), read in the record's place or not:
// the loaded game shows the speed it runs at.
TEST_F(SessionSaveTest, AFinishedRestoreRefreshesTheGameSpeedWindow) {
  struct SpeedHost final : public SessionHost {
    void RefreshGameSpeedWindow() override { ++refreshes; }
    int refreshes = 0;
  } host;
  SetSessionHost(&host);
  // Takes the local host out of the registry on every way out of the test, also when an ASSERT
  // returns early. It is declared after the host and so is destroyed before it, which keeps the
  // registered pointer from outliving the object.
  struct HostBack {
    ~HostBack() { SetSessionHost(nullptr); }
  } hostBack;
  FillCampaignGame(*game);
  ASSERT_TRUE(Write(*game, "speed.bin", 293));
  NewGame();
  ASSERT_TRUE(Read(*game, "speed.bin", 293));
  // Reading the record may refresh the window as well, so the count is taken here and just the
  // refresh by FinishRestore is measured.
  const int afterRead = host.refreshes;
  game->FinishRestore();
  EXPECT_EQ(host.refreshes, afterRead + 1);
}

TEST_F(SessionSaveTest, QuickSaveIsRefusedWhereTheGameCannotBeSaved) {
  struct Row {
    const char* what;
    bool freeplay, inputBlocked, inputLocked, mission;
    float key;
  };
  // Each row has a single reason for refusal, so a row that saves points at the condition that was
  // missed. The last one differs in the key value alone: 1.0 is the key going down, and the save
  // belongs to the negative value.
  for (const Row& row : {Row{"freeplay", true, false, false, true, -1.0f},
                         Row{"input blocked", false, true, false, true, -1.0f},
                         Row{"mission's input locked", false, false, true, true, -1.0f},
                         Row{"no mission", false, false, false, false, -1.0f},
                         Row{"key pressed down", false, false, false, true, 1.0f}}) {
    NewGame();
    if (row.mission) game->SetMission(new SaveMission());
    game->SetFreeplay(row.freeplay);
    game->SetInputBlocked(row.inputBlocked);
    if (row.mission) game->GetMission()->SetInputLock(row.inputLocked);
    saveHost.writes.clear();
    game->QuickSave(row.key);
    EXPECT_TRUE(saveHost.writes.empty()) << row.what;
    EXPECT_TRUE(game->GetTimedText().IsEmpty()) << row.what;
  }
}

TEST_F(SessionSaveTest, QuickSaveWritesOncePerPressWithTheLanguagesComment) {
  game->SetMission(new SaveMission());
  struct Row {
    const char16_t* language;
    const char* write;
  };
  // The language must match "pl" exactly; "pl_PL" gets the same English comment as an empty
  // language.
  for (const Row& row : {Row{u"", "save:quicksave.ksv|Quicksave Harbour fire"},
                         Row{u"pl", "save:quicksave.ksv|Szybki zapis: Harbour fire"},
                         Row{u"pl_PL", "save:quicksave.ksv|Quicksave Harbour fire"}}) {
    s_language.SetWString(row.language);
    saveHost.writes.clear();
    // The fake presses the key again while each save runs: ignored.
    game->QuickSave(-1.0f);
    game->QuickSave(-1.0f);
    // Two presses give two entries although the fake pressed twice more from within the saves. The
    // second entry also shows that the guard is released after a successful save.
    EXPECT_EQ(saveHost.writes, (std::vector<std::string>{row.write, row.write}));
    EXPECT_EQ(std::string(game->GetTimedText().ToNarrow().GetText()), "Quicksave!");
    EXPECT_FLOAT_EQ(game->GetTimedTextTime(), 6.0f);
  }
}

TEST_F(SessionSaveTest, AFailedQuickSaveShowsNoSuccess) {
  game->SetMission(new SaveMission());
  saveHost.writeSucceeds = false;
  game->QuickSave(-1.0f);
  // The attempt itself was made, so the missing text below comes from the failed write and not
  // from a refusal beforehand.
  EXPECT_EQ(saveHost.writes.size(), 1u);
  EXPECT_TRUE(game->GetTimedText().IsEmpty());
  EXPECT_TRUE(console.Printed("?Quick save failed"));
  // The guard was released: the next press saves again.
  saveHost.writeSucceeds = true;
  game->QuickSave(-1.0f);
  EXPECT_EQ(saveHost.writes.size(), 2u);
  EXPECT_EQ(std::string(game->GetTimedText().ToNarrow().GetText()), "Quicksave!");
}

// Without a HUD (the default host) the objectives window's and the ticker's slots hold their empty
// records from kHudWindowRecordsVersion and nothing before it; a record a HUD wrote (incidents,
// ticker messages, a bound text) is read past in step, and a cut one fails the read.
TEST_F(SessionSaveTest, WithoutAHudTheWindowRecordsAreWrittenEmptyAndReadPast) {
  SetSessionSaveHost(nullptr);
  const int32_t current = kHudWindowRecordsVersion;
  std::string older;
  // The older version must run first: its bytes are kept in older for the size comparison in the
  // second pass.
  for (const int32_t version : {current - 1, current}) {
    NewGame();
    FillCampaignGame(*game);
    ASSERT_TRUE(Write(*game, "plain.bin", version)) << version;
    const std::string bytes = Bytes("plain.bin");
    NewGame();
    int64_t left = -1;
    ASSERT_TRUE(Read(*game, "plain.bin", version, &left)) << version;
    EXPECT_EQ(left, 0) << version;
    EXPECT_EQ(game->GetMapVariant(), 3) << version;
    ASSERT_TRUE(Write(*game, "again.bin", version)) << version;
    EXPECT_TRUE(Bytes("again.bin") == bytes) << version;
    if (version < current) {
      older = bytes;
    } else {
      // A zero incident count; an idle ticker without messages or a bound text.
      EXPECT_EQ(bytes.size(), older.size() + 4 + 27) << "the empty records";
    }
  }

  // A HUD's records: two incidents; a ticker with a message and its bound text.
  class FullHost final : public SessionSaveHost {
   public:
    bool WriteHudWindow(int window, BLArchive& archive) override {
      if (window == kObjectivesWindow) {
        archive.WriteInt32(2);
        for (int i = 0; i < 2; ++i) {
          for (int k = 0; k < 5; ++k) archive.WriteInt32(k);
          archive.WriteVec4(eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f});
          archive.WriteInt32(1);
          archive.WriteWString(BLWString(u"ID_EVENT_HOUSEFIRE"));
          archive.WriteInt32(7);
          archive.WriteInt32(0);
        }
      } else if (window == kMessageTicker) {
        archive.WriteBool(false);
        archive.WriteInt32(3);
        archive.WriteBool(true);
        archive.WriteFloat(70.0f);
        archive.WriteFloat(0.0f);
        archive.WriteInt32(5);
        archive.WriteFloat(1.5f);
        archive.WriteInt32(1);
        archive.WriteBool(true);
        archive.WriteWString(BLWString(u"Fire at the harbour"));
        archive.WriteInt32(2);
        archive.WriteBool(false);
        archive.WriteFloat(120.0f);
        archive.WriteBool(true);
        archive.WriteFloat(310.0f);
        archive.WriteFloat(4.0f);
        archive.WriteWString(BLWString(u"Fire at the harbour"));
      }
      return !archive.HasFailed();
    }
  } full;
  SetSessionSaveHost(&full);
  NewGame();
  FillCampaignGame(*game);
  ASSERT_TRUE(Write(*game, "full.bin", current));
  // The default host must be back before the read: it has to step over records that a HUD filled,
  // without knowing their windows. Leftover bytes or a wrong map variant would show that it lost
  // its place.
  SetSessionSaveHost(nullptr);
  const std::string bytes = Bytes("full.bin");
  NewGame();
  int64_t left = -1;
  ASSERT_TRUE(Read(*game, "full.bin", current, &left));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(game->GetMapVariant(), 3);
  EXPECT_EQ(game->GetWatchedList(), "Burning Houses");

  // Cut inside the records (the incident count, the first incident, the ticker's bound text just
  // after its x of 310): the read fails with a line.
  const size_t incidents = bytes.find(std::string("\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00", 12));
  ASSERT_NE(incidents, std::string::npos);
  const size_t boundX = bytes.find(std::string("\x00\x00\x9b\x43", 4), incidents);
  ASSERT_NE(boundX, std::string::npos);
  // The first cut leaves half of the incident count. The second keeps the count (4 bytes) and five
  // numbers (20) and ends 6 bytes into the incident's vector. The third keeps the bound text's x
  // and half of the number after it.
  for (const size_t keep : {incidents + 2, incidents + 30, boundX + 6}) {
    testsupport::WriteBytes(dir / "cut.bin", bytes.substr(0, keep));
    NewGame();
    console.Clear();
    EXPECT_FALSE(Read(*game, "cut.bin", current)) << keep;
    EXPECT_TRUE(console.Printed("?Game::SerializeFrom")) << keep;
  }
}

}  // namespace
