// The freeplay parameter files on the fixtures of params/ (installed as "mod:Specs/" in a
// temporary folder) under a controller in a game session: the choice of the files by map, start
// kind and players with the order of the passes, the global keys with their defaults, the first
// occurrence and the start time, the scoring, the clean-up, the time zones, the rating, the
// recent-events ring, the event kinds' elements, the defaults of a general file that cannot be
// read, the console commands and variables, quick save, and the shipped files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_commands.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_save.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = testsupport::fs;

// The starts the console commands ask for.
std::vector<std::pair<int32_t, std::string>> gFpParamsStarts;

// Stands in for the real start handler, so a console command can be checked without a game
// starting. The map is kept as narrow text to compare directly with the rows' literals.
void FpParamsRecordStart(int32_t kind, const BLWString& map) {
  gFpParamsStarts.emplace_back(kind, map.ToNarrow().GetText());
}

// Save host that writes no file. It notes the url of each save asked for, so the number of entries
// tells whether a quick save got through.
class FpParamsSaveHost final : public SessionSaveHost {
 public:
  // Answers true so the caller sees a save that worked; the comment text plays no part in the
  // check.
  bool WriteSavegame(const char* url, const BLWString& comment) override {
    (void)comment;
    writes.emplace_back(url);
    return true;
  }
  std::vector<std::string> writes;
};

// Gives each test its own temporary data folder, mounted as "base:", with a recording console, a
// scene and a game, but no controller. A test first fills "Specs/" with Install or Write, then
// calls Make, then loads, and reads the outcome through Settings, Event and the console.
class FreeplayParams : public ::testing::Test {
 protected:
  // The steps build on each other: the folder exists before it is mounted, the devices come before
  // the session, and the scene before the game. If an ASSERT stops here, the test body is skipped
  // but TearDown still runs.
  void SetUp() override {
    dir = testsupport::MakeTempFolder("zun-fpparams");
    ASSERT_FALSE(dir.empty());
    // Made up front because Install and Write put their files straight into this folder.
    fs::create_directories(dir / "Specs");
    BLSetConsole(&console);
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    mod = std::make_unique<FSDeviceMod>();
    SetSessionHost(&host);
    // The console variable outlives the test, so its value is kept here and put back in TearDown;
    // the rating test changes it.
    difficulty = zq_difficulty.GetInt();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    // What the session's own tables said of the empty data folder.
    console.Clear();
  }
  // Undoes SetUp in exactly the reverse order: session, difficulty, host, devices, console, and
  // the folder last, once nothing has it mounted any more.
  void TearDown() override {
    game.reset();
    scene.reset();
    zq_difficulty.SetInt(difficulty);
    SetSessionHost(nullptr);
    mod.reset();
    base.reset();
    local.reset();
    // The console is a member of the fixture, so the global pointer has to let go of it before the
    // fixture is destroyed.
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir);
  }

  // Makes a controller for one start kind and points the fixture at it. Settings and Event then
  // read the newest controller, so a reference from an earlier call is no longer the one they look
  // at.
  EFreeplay& Make(int32_t mode) {
    controller = new EFreeplay(mode);
    return *controller;
  }
  // Copies the fixtures into the installed "Specs" folder (all of them without names).
  void Install(std::vector<std::string> names = {}) {
    // The list is taken by value so that an empty one can be filled here with every file name of
    // the fixture folder.
    if (names.empty())
      for (const auto& entry : fs::directory_iterator(ZUN_FP_PARAMS_DIR)) names.push_back(entry.path().filename().string());
    // Overwriting lets a test install the same file again, as the test of the unreadable general
    // file does in each of its rounds.
    for (const std::string& name : names)
      fs::copy_file(fs::path(ZUN_FP_PARAMS_DIR) / name, dir / "Specs" / name, fs::copy_options::overwrite_existing);
  }
  // A parameter file of its own, its root holding the body.
  void Write(const std::string& name, const std::string& body) {
    // An empty body still gives a well-formed file with a root and no keys. That is a different
    // case from a file of zero bytes, which the loader reports as an error.
    testsupport::WriteBytes(dir / "Specs" / name, "<freeplayparameters>" + body + "</freeplayparameters>");
  }
  EFreeplayEvent& Event(const char* type) {
    EFreeplayEvent* event = controller->FindEventByType(type);
    EXPECT_NE(event, nullptr) << type;
    return *event;
  }
  // Hands out a reference, so a later load shows through it without asking again.
  const FreeplaySettings& Settings() const { return controller->GetSettings(); }

  fs::path dir;
  testsupport::RecordingConsole console;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  SessionHost host;
  int difficulty = 0;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  // Null until Make has run; Settings and Event need it.
  EFreeplay* controller = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Which files, in which order

TEST_F(FreeplayParams, TheFilesFollowTheMapNumberTheStartKindAndThePlayers) {
  // An empty string in the last three fields means that no file belongs to that pass.
  struct Row {
    const char16_t* map;
    int32_t mode;
    int32_t players;
    const char* mapFile;
    const char* modeFile;
    const char* playerFile;
  };
  // The rows show that letter case in the map name does not matter and that the start kind decides
  // before the player count. Two players in the single-player challenge get no player file, while
  // in the multiplayer challenge 0 players get the file for two and 4 players get none.
  const Row rows[] = {
      {u"Pelan_fp1.zqm", FPM_NEVERENDING, 1, "mod:Specs/fp_params_map1.xml", "mod:Specs/fp_params_map1_endless.xml", ""},
      {u"PELAN_FP1.ZQM", FPM_CHALLENGE, 1, "mod:Specs/fp_params_map1.xml", "mod:Specs/fp_params_map1_challenge.xml", ""},
      {u"pelan_fp2.zqm", FPM_CAMPAIGN, 1, "mod:Specs/fp_params_map2.xml", "", ""},
      {u"Pelan_fp3.zqm", FPM_NEVERENDING_MP, 2, "mod:Specs/fp_params_map3.xml",
       "mod:Specs/fp_params_map3_mp_endless.xml", "mod:Specs/fp_params_map3_mp_endless_2.xml"},
      {u"Pelan_fpx.zqm", FPM_NEVERENDING_MP, 3, "mod:Specs/fp_params_map4.xml",
       "mod:Specs/fp_params_map4_mp_endless.xml", "mod:Specs/fp_params_map4_mp_endless_3.xml"},
      {u"Kalen_fp.zqm", FPM_CHALLENGE_MP, 0, "mod:Specs/fp_params_map5.xml",
       "mod:Specs/fp_params_map5_mp_challenge.xml", "mod:Specs/fp_params_map5_mp_challenge_2.xml"},
      {u"Kalen_fp.zqm", FPM_CHALLENGE_MP, 4, "mod:Specs/fp_params_map5.xml",
       "mod:Specs/fp_params_map5_mp_challenge.xml", ""},
      {u"Kalen_fp.zqm", FPM_CHALLENGE, 2, "mod:Specs/fp_params_map5.xml", "mod:Specs/fp_params_map5_challenge.xml", ""},
      // Only whole names count: no folder, no missing ending.
      {u"Pelan_fp1", FPM_NEVERENDING, 1, "", "", ""},
      {u"Maps/Pelan_fp1.zqm", FPM_NEVERENDING, 1, "", "", ""},
      {u"freeplay.zqm", FPM_CHALLENGE_MP, 2, "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(BLWString(row.map).ToNarrow().GetText() + std::string(" mode ") + std::to_string(row.mode) +
                 " players " + std::to_string(row.players));
    EFreeplay& freeplay = Make(row.mode);
    const BLWString map(row.map);
    // The map file follows from the map alone, hence the static call; the other two also need the
    // start kind the controller was made with.
    EXPECT_STREQ(EFreeplay::GetMapParameterFile(map).ToNarrow().GetText(), row.mapFile);
    EXPECT_STREQ(freeplay.GetModeParameterFile(map).ToNarrow().GetText(), row.modeFile);
    EXPECT_STREQ(freeplay.GetPlayerCountParameterFile(map, row.players).ToNarrow().GetText(), row.playerFile);
  }
}

TEST_F(FreeplayParams, ThePassesReadTheGeneralFileThenTheMapModeAndPlayerFiles) {
  Install();
  // Each file changes a key the one before set: map 5's four files, in their order.
  EFreeplay& challenge = Make(FPM_CHALLENGE_MP);
  // Traced through the passes: earnings go from 1000 in the general file to 2000 in the map file,
  // the penalty from 500 to 3 by the mode file, and the parking space ends at 4 from the file for
  // two players.
  challenge.LoadStartParameters(BLWString(u"Kalen_fp.zqm"), 2);
  EXPECT_EQ(Settings().earnings, 2000) << "the map file after the general file";
  EXPECT_EQ(Settings().civilInjuredPenalty, 3) << "the mode file after the map file";
  EXPECT_EQ(Settings().maxParkingSpace, 4) << "the player file after the mode file";
  EXPECT_EQ(Settings().startBudget, 777);
  EXPECT_EQ(console.Count("Missing specs xml"), 0);
  EXPECT_EQ(console.Count("Error reading specs xml"), 0);
  // Three players read their own file; four players none, without a word.
  challenge.LoadStartParameters(BLWString(u"Kalen_fp.zqm"), 3);
  EXPECT_EQ(Settings().maxParkingSpace, 5);
  challenge.LoadStartParameters(BLWString(u"Kalen_fp.zqm"), 4);
  // Back to 3, the value before any player file: the new start reset the settings, so the 5 of the
  // three-player start did not linger.
  EXPECT_EQ(Settings().maxParkingSpace, 3);
  EXPECT_EQ(console.Count("Missing specs xml"), 0);
  // The counter goes up with reset passes and not with files read, so three starts with several
  // files each still make 3.
  EXPECT_EQ(challenge.GetParameterReadCount(), 3) << "one reset pass per start";
  // Another map: the general file alone, and the map and mode passes say so.
  EFreeplay& other = Make(FPM_NEVERENDING);
  other.LoadStartParameters(BLWString(u"Tests/fp_base.zqm"), 1);
  EXPECT_EQ(Settings().earnings, 1000);
  EXPECT_EQ(Settings().civilInjuredPenalty, 500);
  // One line for the map pass and one for the mode pass. The player pass adds none, because this
  // is a single-player kind.
  EXPECT_EQ(console.Count("Missing specs xml: "), 2);
  // The campaign has no mode file: one line on a map of its own.
  EFreeplay& campaign = Make(FPM_CAMPAIGN);
  campaign.LoadStartParameters(BLWString(u"PELAN_FP1.ZQM"), 1);
  // The console is not cleared in between, so the count runs on from 2 and the campaign adds one.
  EXPECT_EQ(console.Count("Missing specs xml: "), 3);
  EXPECT_EQ(Settings().earnings, 2000) << "the map file was read";
  EXPECT_EQ(Settings().startBudget, campaign.GetQuestStartBudget()) << "the quest's budget, not the map file's";
  // A listed file that is not there is an error of its pass only.
  EFreeplay& endless = Make(FPM_NEVERENDING);
  // Here the map is known and names its files, but they are not installed. That gives "Error
  // reading", whereas "Missing specs" is the message when no file name belongs to the map at all.
  endless.LoadStartParameters(BLWString(u"Pelan_fp2.zqm"), 1);
  EXPECT_EQ(console.Count("Error reading specs xml: mod:Specs/fp_params_map2.xml"), 1);
  EXPECT_EQ(console.Count("Error reading specs xml: mod:Specs/fp_params_map2_endless.xml"), 1);
  EXPECT_EQ(Settings().earnings, 1000);
  // Indexing an empty line gives the terminating zero, so blank lines pass this check too.
  for (const std::string& line : console.Lines()) EXPECT_NE(line[0], '?') << line;
}

// ---------------------------------------------------------------------------------------------
// The general file's keys and sections

TEST_F(FreeplayParams, TheGlobalKeysTakeTheFirstValueAndKeepTheirSettingWithoutOne) {
  Install({"freeplayparameters.xml"});
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  // Sets a value other than the default beforehand. Without it the 1.0 expected below could just
  // as well be a setting that the load never touched.
  freeplay.SetTimeSpeedFactor(3.0f);
  // True asks for the reset pass, which goes back to the defaults and reads the general file; it
  // takes no file name, hence the null. False with a name lays one file over what is in force.
  freeplay.LoadEventParameters(true, nullptr);
  const FreeplaySettings& s = Settings();
  EXPECT_EQ(s.seed, 11);
  EXPECT_FLOAT_EQ(s.buyFactor, 12.5f);
  EXPECT_EQ(s.maxBudget, 5) << "the first occurrence counts";
  EXPECT_FLOAT_EQ(s.timeSpeedFactor, 1.0f) << "the reset pass's default, the element has no value";
  EXPECT_EQ(s.startHour, 8);
  EXPECT_EQ(s.startMinute, 15);
  EXPECT_FLOAT_EQ(s.firePlaneTimeOut, 60.0f);
  EXPECT_FLOAT_EQ(s.cheatPenalityScaling, 0.25f);
  EXPECT_FLOAT_EQ(s.contaminationRange, 12.0f);
  EXPECT_FLOAT_EQ(s.trainCycle, 40.0f);
  // Keys the file does not name keep their defaults.
  EXPECT_FLOAT_EQ(s.sellFactor, 0.5f);
  EXPECT_EQ(s.startBudget, 100000);
  EXPECT_EQ(s.maxParkingSpace, 30);
  EXPECT_FLOAT_EQ(s.timeActivePlayerSwitchMP, 30.0f);
  // The scheduler's keys reach the scheduler.
  EXPECT_FLOAT_EQ(freeplay.GetScheduleSettings().globalEventFrequencyFactor, 0.5f);
  EXPECT_FLOAT_EQ(freeplay.GetScheduleSettings().initialEventWaitDuration, 7.0f);
  EXPECT_FLOAT_EQ(freeplay.GetScheduleSettings().minDurationBetweenEvents, 15.0f);
  // The score keys are spelt as the files spell them.
  EXPECT_EQ(freeplay.GetScoreSetting(fpparams::kScoreSwineFlue), 7);
  EXPECT_EQ(freeplay.GetScoreSetting(fpparams::kScoreMissingaPersonAfterSnowStorm), 8);
  EXPECT_EQ(freeplay.GetScoreSetting(fpparams::kScoreTraining), 3);
  EXPECT_EQ(freeplay.GetScoreSetting(fpparams::kScoreBlackout), 0);
  EXPECT_EQ(freeplay.GetScoreSetting(fpparams::kScoreCarAccident), 1);
  // An unknown name yields the key count, one past the last key, so a caller must compare with it
  // before using the answer as an index.
  EXPECT_EQ(fpparams::FindScoreKey("ScoreSwineFlu"), fpparams::kScoreKeyCount);
  EXPECT_EQ(fpparams::FindScoreKey("ScoreChristmasTreeBurn"), fpparams::kScoreChristmasTreeBurn);
}

TEST_F(FreeplayParams, TheStartTimeWrapsAndAValueThatDoesNotParseKeepsTheClock) {
  struct Row {
    const char* value;
    int32_t hour, minute;
  };
  // Hours wrap at 24 and minutes at 60 without a carry, so 25:70 becomes 1:10 and not 2:10.
  // Negative parts become 0. Spaces may stand before a number but not before the colon, and a
  // value with one bad half is dropped whole: "12:" leaves 6:00, not 12:00.
  const Row rows[] = {{"25:70", 1, 10}, {"-3:15", 0, 15}, {"7", 6, 0},    {"18:-5", 18, 0},
                      {" 9: 45", 9, 45}, {"9 :45", 6, 0}, {"x:10", 6, 0}, {"12:", 6, 0}};
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Write("freeplayparameters.xml", std::string("<StartTime value=\"") + row.value + "\"/>");
    // The reset pass puts the clock back to 6:00 before it reads the file, so no row can pass on
    // the time of the row before it.
    freeplay.LoadEventParameters(true, nullptr);
    EXPECT_EQ(Settings().startHour, row.hour);
    EXPECT_EQ(Settings().startMinute, row.minute);
  }
  // An overlay whose value does not parse keeps what the general file set.
  Write("freeplayparameters.xml", "<StartTime value=\"20:30\"/>");
  Write("fp_params_map1.xml", "<StartTime/><Earnings value=\"abc\"/>");
  freeplay.LoadEventParameters(true, nullptr);
  // No reset this time, so the clock the overlay cannot parse stays at 20:30 and does not fall
  // back to 6:00.
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  EXPECT_EQ(Settings().startHour, 20);
  EXPECT_EQ(Settings().startMinute, 30);
  EXPECT_EQ(Settings().earnings, 0) << "an integer without digits reads 0";
}

TEST_F(FreeplayParams, TheScoringClampsIdsAndKeepsWhatAnElementDoesNotGive) {
  Install({"freeplayparameters.xml"});
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  freeplay.LoadEventParameters(true, nullptr);
  const FreeplayScoring& scoring = freeplay.GetScoring();
  for (int32_t i = 0; i < fpparams::kScoreKindCount; ++i) {
    SCOPED_TRACE(i);
    // Entries the file leaves alone hold 1 point and a threshold of 1000 times their index, so
    // entry 4 has 1 and 4000. The file changes the points of entry 3 and the threshold of entry 2.
    EXPECT_EQ(scoring.points[i], i == 3 ? 40 : 1) << "ids 21 and -1 and a score without points change nothing";
    EXPECT_DOUBLE_EQ(scoring.starThresholds[i], i == 2 ? 1500.5 : i * 1000.0);
  }
  EXPECT_DOUBLE_EQ(scoring.starThresholds[5], 5000.0) << "a star without points";
  EXPECT_EQ(scoring.medalStars, 4);
  // The clean-up takes the first element of a name; the others keep their defaults.
  EXPECT_FLOAT_EQ(freeplay.GetCleanupParameters().waitMin, 100.0f);
  EXPECT_FLOAT_EQ(freeplay.GetCleanupParameters().waitMax, 480.0f);
  EXPECT_FLOAT_EQ(freeplay.GetCleanupParameters().killedPerson, 15.0f);
  // An overlay without the sections keeps them; the next reset pass brings the defaults back
  // where the general file is silent.
  Write("fp_params_map1.xml", "<IndividualScore><score id=\"0\" points=\"9\"/></IndividualScore>");
  // Scores merge id by id: the overlay sets entry 0 to 9, and entry 3 keeps the 40 from the
  // general file.
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  EXPECT_EQ(freeplay.GetScoring().points[0], 9);
  EXPECT_EQ(freeplay.GetScoring().points[3], 40);
  EXPECT_EQ(freeplay.GetScoring().medalStars, 4);
  Write("freeplayparameters.xml", "");
  freeplay.LoadEventParameters(true, nullptr);
  EXPECT_EQ(freeplay.GetScoring().points[0], 1);
  EXPECT_EQ(freeplay.GetScoring().medalStars, 3);
  EXPECT_FLOAT_EQ(freeplay.GetCleanupParameters().waitMin, 300.0f);
  // The general file now has a root but no events in it. That is reported, yet the global defaults
  // checked above were still applied.
  EXPECT_TRUE(console.Printed("Event root not found in freeplayparameters.xml"));
}

TEST_F(FreeplayParams, TimeZonesAreSortedAndInvalidOnesLeaveTheNeutralZone) {
  Install({"freeplayparameters.xml"});
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  freeplay.LoadEventParameters(true, nullptr);
  const std::vector<FreeplayTimeZone>& zones = freeplay.GetTimeZones();
  ASSERT_EQ(zones.size(), 3u);
  // Folds the time into one number, 12:30 into 1230, so a single comparison checks both parts and
  // the order is easy to see.
  EXPECT_EQ(zones[0].startHour * 100 + zones[0].startMinute, 600);
  EXPECT_EQ(zones[1].startHour * 100 + zones[1].startMinute, 1230);
  EXPECT_EQ(zones[2].startHour * 100 + zones[2].startMinute, 1800);
  EXPECT_FLOAT_EQ(zones[0].factors[FreeplayTimeZone::kVehicleTraffic], 1.5f);
  EXPECT_FLOAT_EQ(zones[1].factors[FreeplayTimeZone::kMeteor], 0.5f);
  EXPECT_FLOAT_EQ(zones[2].factors[FreeplayTimeZone::kRowdy], 3.0f);
  EXPECT_FLOAT_EQ(zones[2].factors[FreeplayTimeZone::kPersonTraffic], 1.0f);
  // Every zone refused, each with its message: one neutral zone at 0:00 remains.
  Write("fp_params_map1.xml",
        "<timezones><timezone/><timezone starttime=\"7\"/><timezone starttime=\"24:00\"/>"
        "<timezone starttime=\"-1:00\"/><timezone starttime=\"6:60\"/></timezones>");
  // A zone's time is checked strictly and does not wrap: 24:00 is refused here, although a start
  // time of 25:70 is accepted as 1:10. The element also replaces the whole list, so the three
  // zones from the general file are gone even though none of the new ones is valid.
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  ASSERT_EQ(freeplay.GetTimeZones().size(), 1u);
  const FreeplayTimeZone& neutral = freeplay.GetTimeZones()[0];
  EXPECT_EQ(neutral.startHour, 0);
  EXPECT_EQ(neutral.startMinute, 0);
  for (float factor : neutral.factors) EXPECT_FLOAT_EQ(factor, 1.0f);
  const std::vector<std::string> expected = {"?missing attribute 'starttime'", "?invalid starttime '7'",
                                             "?invalid hour in starttime '24:00'",
                                             "?invalid hour in starttime '-1:00'",
                                             "?invalid minute in starttime '6:60'"};
  for (const std::string& line : expected) EXPECT_EQ(console.Count(line), 1) << line;
  // An overlay without the element keeps the zones.
  Write("fp_params_map1.xml", "");
  // Brings the three zones of the general file back first; otherwise the overlay would merely keep
  // the neutral zone.
  freeplay.LoadEventParameters(true, nullptr);
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  EXPECT_EQ(freeplay.GetTimeZones().size(), 3u);
}

TEST_F(FreeplayParams, TheRatingReadsTheDifficultyInForceAndTheLastFactorOfAName) {
  Install({"freeplayparameters.xml"});
  EFreeplay& freeplay = Make(FPM_CHALLENGE);
  // Difficulty 7 lies beyond the levels that have a limit of their own and gets the same 333 as
  // level 2.
  const struct {
    int difficulty;
    float upper;
  } rows[] = {{0, 111.0f}, {1, 222.0f}, {2, 333.0f}, {7, 333.0f}};
  for (const auto& row : rows) {
    // The limit is picked while the file is being read, so each row sets the difficulty first and
    // then loads again.
    zq_difficulty.SetInt(row.difficulty);
    freeplay.LoadEventParameters(true, nullptr);
    EXPECT_FLOAT_EQ(freeplay.GetRating().upperLimit, row.upper) << row.difficulty;
  }
  const FreeplayRating& rating = freeplay.GetRating();
  EXPECT_FLOAT_EQ(rating.challengeAbortRatingDifference, 50.0f);
  EXPECT_FLOAT_EQ(rating.timeFactor, 0.0f);
  ASSERT_EQ(rating.factors.size(), 1u) << "factors without a name or a value are skipped";
  // The factors are held by name and a later one replaces an earlier one. This is the opposite of
  // the global keys, where the first occurrence counts.
  EXPECT_FLOAT_EQ(rating.factors.at(BLString("x")), 2.0f);
  // The recent-events ring: 0 keeps the capacity of 2; the map file's 4 applies.
  EXPECT_EQ(freeplay.GetRecentEvents().GetMaxSize(), 2);
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  EXPECT_EQ(freeplay.GetRecentEvents().GetMaxSize(), 2) << "a missing file changes nothing";
  Install({"fp_params_map1.xml"});
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  EXPECT_EQ(freeplay.GetRecentEvents().GetMaxSize(), 4);
  // The scheduler's repeat distance ends up with the same 4 as the capacity of the ring.
  EXPECT_EQ(freeplay.GetScheduleSettings().minEventRepeatDistance, 4);
}

// ---------------------------------------------------------------------------------------------
// The event kinds

TEST_F(FreeplayParams, EachKindReadsItsElementAndOverlaysChangeOnlyWhatTheyName) {
  Install({"freeplayparameters.xml", "fp_params_map1.xml", "fp_params_map1_endless.xml"});
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  // This start reads three files: the general one, the one for map 1 and its endless one. As a
  // single-player kind it has no player file.
  freeplay.LoadStartParameters(BLWString(u"Pelan_fp1.zqm"), 1);
  EXPECT_TRUE(Event("EFPEventFall").IsEnabled()) << "the map file read it without a reset";
  EXPECT_FLOAT_EQ(Event("EFPEventFall").GetWorth(), 33.0f);
  // A kind only the map file names keeps the values it was made with for what the file omits.
  EXPECT_TRUE(Event("EFPEventStroke").IsEnabled());
  EXPECT_EQ(Event("EFPEventStroke").GetResolveValue(), 500);
  EXPECT_FLOAT_EQ(Event("EFPEventStroke").GetWorth(), 10.0f);
  // A kind no file names is not called.
  EXPECT_FALSE(Event("EFPEventHeartAttack").IsEnabled());
  // The line appears once for each pass that finds the kind's element, so the counts tell how many
  // of the files name it: Fall in two, Stroke in one, HeartAttack in none.
  EXPECT_EQ(console.Count("Loading parameters for event EFPEventFall"), 2);
  EXPECT_EQ(console.Count("Loading parameters for event EFPEventStroke"), 1);
  EXPECT_EQ(console.Count("Loading parameters for event EFPEventHeartAttack"), 0);
  // The reset pass reports a kind without its mandatory keys; an overlay does not.
  EXPECT_EQ(console.Count("LoadParameters() failed for event EFPEventShock"), 1);
  EXPECT_EQ(console.Count("LoadParameters() failed for event EFPEventStroke"), 0);
  // Together with the single line for Shock this total of 1 shows that no other kind failed.
  EXPECT_EQ(console.Count("LoadParameters() failed"), 1);
  // The training kind is never handed parameters.
  Write("freeplayparameters.xml", "<events><EFPTraining><Enabled value=\"1\"/></EFPTraining></events>");
  freeplay.LoadEventParameters(true, nullptr);
  ASSERT_NE(freeplay.GetTrainingEvent(), nullptr);
  // The file says Enabled is 1, so a false here shows that the element was passed over.
  EXPECT_FALSE(freeplay.GetTrainingEvent()->IsEnabled());
}

TEST_F(FreeplayParams, AGeneralFileThatCannotBeReadLeavesEveryDefault) {
  Install({"fp_params_map1.xml"});
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  // What an earlier start left behind: an overlay's values and a filled ring.
  freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  freeplay.AddRecentEvent(BLWString(u"EFPEventFall"));
  freeplay.SetStartTime(3, 3);
  // Makes sure the state really differs from the defaults; otherwise the checks after the failed
  // read would pass without proving anything.
  ASSERT_EQ(Settings().earnings, 2000);
  ASSERT_EQ(freeplay.GetRecentEvents().GetMaxSize(), 4);
  // The missing file has to come first, because the later rows write the file and nothing removes
  // it again.
  const struct {
    const char* what;
    const char* bytes;  // null: no file
  } rows[] = {{"missing", nullptr}, {"not XML", "<freeplayparameters><Earnings value=\"5\""}, {"empty", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.bytes != nullptr) testsupport::WriteBytes(dir / "Specs" / "freeplayparameters.xml", row.bytes);
    freeplay.LoadEventParameters(true, nullptr);
    EXPECT_TRUE(console.Printed("Error reading specs xml: mod:Specs/freeplayparameters.xml"));
    // Freshly constructed settings serve as the yardstick, so the expected earnings follow the
    // default if it changes.
    const FreeplaySettings defaults;
    EXPECT_EQ(Settings().earnings, defaults.earnings);
    EXPECT_EQ(Settings().startHour, 6);
    EXPECT_EQ(Settings().startMinute, 0);
    EXPECT_EQ(Settings().scores[fpparams::kScoreTraining], 0);
    EXPECT_EQ(freeplay.GetRecentEvents().GetCount(), 0);
    EXPECT_EQ(freeplay.GetRecentEvents().GetMaxSize(), 2);
    EXPECT_FLOAT_EQ(freeplay.GetCleanupParameters().waitMin, 300.0f);
    EXPECT_DOUBLE_EQ(freeplay.GetScoring().starThresholds[20], 20000.0);
    EXPECT_FLOAT_EQ(freeplay.GetRating().upperLimit, 200.0f);
    ASSERT_EQ(freeplay.GetTimeZones().size(), 1u) << "the neutral zone";
    EXPECT_FLOAT_EQ(freeplay.GetScheduleSettings().minDurationBetweenEvents, 15.0f);
    Install({"fp_params_map1.xml"});
    // Puts the overlay's values back in force, such as earnings of 2000 and a ring of 4, so the
    // next row again has something to reset.
    freeplay.LoadEventParameters(false, u"mod:Specs/fp_params_map1.xml");
  }
  // A reset pass counts even when its file cannot be read, and the overlay loads do not: three
  // rows make 3.
  EXPECT_EQ(freeplay.GetParameterReadCount(), 3);
}

// ---------------------------------------------------------------------------------------------
// Console commands and variables

TEST_F(FreeplayParams, TheStartCommandsAskForTheirKindAndMap) {
  // The handler is shared by the whole program, so the previous one is kept and put back after the
  // rows.
  const FreeplayStartHandler previous = SetFreeplayStartHandler(&FpParamsRecordStart);
  struct Row {
    const char* line;
    bool starts;
    int32_t kind;
    const char* map;
  };
  // Only the first word after a command is taken as the map. A plain freeplayChallenge falls back
  // to the endless kind, and challenge and start_challenge_mp drop the map they are given. The
  // refused rows cover a parent folder, an absolute path and a drive letter.
  const Row rows[] = {
      {"freeplay Pelan_fp2.zqm", true, FPM_NEVERENDING, "Pelan_fp2.zqm"},
      {"freeplay", true, FPM_NEVERENDING, ""},
      {"freeplay Pelan_fp1.zqm more words", true, FPM_NEVERENDING, "Pelan_fp1.zqm"},
      {"freeplayChallenge Pelan_fp3.zqm", true, FPM_CHALLENGE, "Pelan_fp3.zqm"},
      {"freeplayChallenge", true, FPM_NEVERENDING, ""},
      {"freeplay_mp Kalen_fp.zqm", true, FPM_NEVERENDING_MP, "Kalen_fp.zqm"},
      {"freeplay_mp", true, FPM_NEVERENDING_MP, ""},
      {"start_challenge_mp Kalen_fp.zqm", true, FPM_CHALLENGE_MP, ""},
      {"challenge Pelan_fp1.zqm", true, FPM_CHALLENGE, ""},
      {"freeplay ../x", false, 0, ""},
      {"freeplayChallenge /etc/passwd", false, 0, ""},
      {"freeplay_mp C:/x.zqm", false, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    // Both records are emptied for each row, so the expected sizes of 1 count this command alone.
    gFpParamsStarts.clear();
    console.Clear();
    const bool ran = BLCommandRegistry::GetInstance()->Execute(row.line);
    if (!row.starts) {
      EXPECT_FALSE(ran);
      EXPECT_TRUE(gFpParamsStarts.empty());
      ASSERT_EQ(console.Lines().size(), 1u);
      // Searching backwards from position 0 can match nowhere but at the start, so this asks
      // whether the line begins with "?".
      EXPECT_EQ(console.Lines()[0].rfind("?", 0), 0u) << console.Lines()[0];
      continue;
    }
    EXPECT_TRUE(ran);
    ASSERT_EQ(gFpParamsStarts.size(), 1u);
    EXPECT_EQ(gFpParamsStarts[0].first, row.kind);
    EXPECT_EQ(gFpParamsStarts[0].second, row.map);
  }
  SetFreeplayStartHandler(previous);
  // The session's own start refuses such a name as well.
  console.Clear();
  // Calls the session directly, past the commands, so its own check of the name is what refuses
  // here.
  game->StartGame(FPM_NEVERENDING, BLWString(u"../x"));
  EXPECT_EQ(EFreeplay::Running(), nullptr);
  EXPECT_TRUE(console.Printed("?Refusing map name '../x'"));
}

TEST_F(FreeplayParams, ReloadingRunsTheResetPassAloneAndOnlyDuringAGame) {
  Install();
  // Without a controller nothing happens.
  ASSERT_EQ(EFreeplay::Running(), nullptr);
  console.Clear();
  // The command reports success even when there is nothing to reload.
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("reloadfreeplayparameters"));
  EXPECT_FALSE(console.PrintedAnything());
  EFreeplay& freeplay = Make(FPM_NEVERENDING);
  freeplay.LoadStartParameters(BLWString(u"Pelan_fp1.zqm"), 1);
  freeplay.AddRecentEvent(BLWString(u"EFPEventFall"));
  // The 2000 comes from the map file and the 3 from the mode file. Both have to be in force first,
  // so that losing them shows that the reload leaves the overlays out.
  ASSERT_EQ(Settings().earnings, 2000);
  ASSERT_EQ(Settings().maxParkingSpace, 3);
  ASSERT_EQ(freeplay.GetParameterReadCount(), 1);
  ASSERT_EQ(freeplay.GetRecentEvents().GetCount(), 1);
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("reloadfreeplayparameters"));
  EXPECT_EQ(Settings().earnings, 1000) << "the general file's value";
  EXPECT_EQ(Settings().maxParkingSpace, 30) << "the mode file's value is gone";
  EXPECT_EQ(freeplay.GetRecentEvents().GetCount(), 0);
  EXPECT_EQ(freeplay.GetRecentEvents().GetMaxSize(), 2);
  EXPECT_EQ(freeplay.GetParameterReadCount(), 2);
  // The event kinds are read again too: the map file had raised this worth to 33, and 20 is the
  // general file's value.
  EXPECT_FLOAT_EQ(Event("EFPEventFall").GetWorth(), 20.0f);
}

TEST_F(FreeplayParams, TheVariablesAreRegisteredAndQuickSaveInFreeplayNeedsTheDebugSwitch) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  for (const char* name : {"zq_fp_debug", "zq_fp_cheatpenalty"}) {
    const BLCVar* variable = manager->Find(name);
    ASSERT_NE(variable, nullptr) << name;
    // Both switches are off unless set, so a test that turns one on has to turn it off again, as
    // this one does below.
    EXPECT_FALSE(variable->GetBool()) << name;
  }
  FpParamsSaveHost save;
  // The host lives on this function's stack, so it is taken out again before the test ends; the
  // session would otherwise keep a pointer to a dead object.
  SetSessionSaveHost(&save);
  Make(FPM_NEVERENDING);
  game->SetFreeplay(true);
  zq_fp_debug.SetInt(0);
  game->QuickSave(-1.0f);
  EXPECT_TRUE(save.writes.empty());
  zq_fp_debug.SetInt(1);
  game->QuickSave(-1.0f);
  // The list was not cleared after the first attempt, so exactly 1 means that only the save made
  // with the switch on went through.
  EXPECT_EQ(save.writes.size(), 1u);
  zq_fp_debug.SetInt(0);
  SetSessionSaveHost(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The shipped files

TEST_F(FreeplayParams, TheShippedFilesLoadCleanlyAndEveryKindAnswersTrue) {
  // The macro is a string literal that the compiler joins with "Tables". Of that folder only the
  // general file and names beginning with fp_params_map are copied.
  for (const auto& entry : fs::directory_iterator(ZUN_SOURCE_MEDIA "Tables")) {
    const std::string name = entry.path().filename().string();
    if (name == "freeplayparameters.xml" || name.rfind("fp_params_map", 0) == 0)
      fs::copy_file(entry.path(), dir / "Specs" / name, fs::copy_options::overwrite_existing);
  }
  // Checks that the copy found the shipped set, before the loops draw conclusions from what was
  // loaded.
  ASSERT_TRUE(fs::exists(dir / "Specs" / "fp_params_map1_mp_challenge_3.xml"));
  // Five start kinds with four player counts make 20 starts, each with a new controller and an
  // emptied console.
  for (int32_t mode : {FPM_NEVERENDING, FPM_CHALLENGE, FPM_CAMPAIGN, FPM_NEVERENDING_MP, FPM_CHALLENGE_MP}) {
    for (int32_t players : {1, 2, 3, 4}) {
      SCOPED_TRACE(std::to_string(mode) + " " + std::to_string(players));
      console.Clear();
      EFreeplay& freeplay = Make(mode);
      freeplay.LoadStartParameters(BLWString(u"Pelan_fp1.zqm"), players);
      for (const std::string& line : console.Lines()) {
        EXPECT_NE(line[0], '?') << line;
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
        EXPECT_EQ(line.find("Error reading"), std::string::npos) << line;
      }
      // Only the campaign, which has no mode file, gets this line. A multiplayer start with four
      // players has no player file either, but that is passed over in silence.
      EXPECT_EQ(console.Count("Missing specs xml"), mode == FPM_CAMPAIGN ? 1 : 0);
      // Every kind has its element in the general file, and no reader answered false on it.
      const std::vector<std::string> lines = console.Lines();
      for (const char* kind : fpevents::kRoster) {
        const std::string loading = std::string("Loading parameters for event ") + kind;
        // At least once and not exactly once, because an overlay may name the same kind again and
        // print the line a second time.
        EXPECT_GE(std::count(lines.begin(), lines.end(), loading), 1) << kind;
      }
      // The training kind is not part of the roster checked above; its element must not be read at
      // all.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Loading parameters for event EFPTraining"), 0);
    }
  }
}

}  // namespace
