// The session's console variables and commands, and the console service functions: the
// registration table, the variables the console may not change, the configuration round trip of
// the saved ones, "randomlist", the camera and sound commands, and the printers and by-name
// accessors of baselib/console_services.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/music.h"
#include "audio/registry.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/console_services.h"
#include "baselib/cvar.h"
#include "baselib/log.h"
#include "baselib/rand15.h"
#include "game/missions/mission.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/baselib/console_test_util.h"
#include "tests/support/memory_config_store.h"
#include "tests/support/recording_console.h"

namespace {

// Keeps every text handed to it whole (the base console cuts its stored lines), and what it
// stored as lines.
class WholeTextConsole final : public testsupport::RecordingConsole {
 public:
  // Records the text and ignores what Keep returns, so nothing reaches the log on this path.
  [[gnu::format(printf, 2, 0)]] void PrintV(const char* format, va_list args) override { Keep(format, args); }
  // As the base console: the log takes the line too.
  [[gnu::format(printf, 2, 0)]]
  void PrintfV(const char* format, va_list args) override { BLLogWriteText(Keep(format, args).c_str()); }
  // Goes straight to the base class and leaves texts alone. That lets a test tell a message meant
  // for the log only from one shown on the console.
  [[gnu::format(printf, 2, 0)]]
  void LogPrintfV(const char* format, va_list args) override { BLConsole::LogPrintfV(format, args); }

  // Looks for the text anywhere in an entry and counts an entry once, however often the text
  // occurs in it.
  int CountTexts(const std::string& text) const {
    return static_cast<int>(std::count_if(texts.begin(), texts.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  // One entry per print call, with the level sign in front and no line splitting.
  std::vector<std::string> texts;

 private:
  // Formats in two passes, first to measure and then to write. The measuring pass works on a copy
  // because a va_list cannot be read a second time. The returned reference points into the vector
  // and holds only until the next text is added, so callers use it at once.
  [[gnu::format(printf, 2, 0)]] const std::string& Keep(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // The extra byte takes the terminator that vsnprintf writes, and the resize below cuts it off
    // again. A negative length, which reports a formatting error, becomes 0 and gives an empty
    // text.
    std::string text(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    texts.push_back(text);
    return texts.back();
  }
};

// The application and HUD of the session commands.
class CommandSessionHost final : public SessionHost {
 public:
  // Counts the HUD builds and keeps the last map extent, so the StartInterface test can check both
  // without a real interface.
  void BuildInGameHud() override { ++huds; }
  void SetHudMapExtent(float x1, float y1, float x2, float y2) override { extent = {x1, y1, x2, y2}; }
  int huds = 0;
  std::vector<float> extent;
};

// A music stream that only keeps its state.
class SilentMusicStream final : public AMusicStream {
 public:
  // The single "=" is meant: the stream is marked as playing and the call reports success.
  bool Play(bool /*loop*/) override { return playing = true; }
  void Stop() override { playing = false; }
  void Pause() override { playing = false; }
  void Continue() override { playing = true; }
  bool IsPlaying() const override { return playing; }
  void SetVolume(int /*hundredthsDb*/) override {}
  bool GetTime(float& seconds) const override {
    seconds = 0.0f;
    return true;
  }
  void SetStartTime(float /*seconds*/) override {}
  float GetTotalTime() const override { return 60.0f; }
  bool playing = false;
};

// Answers each request with a new silent stream and ignores the url, so the player can run without
// sound files.
class SilentMusicSource final : public AMusicStreamSource {
 public:
  std::unique_ptr<AMusicStream> CreateStream(const char16_t* /*url*/) override {
    return std::make_unique<SilentMusicStream>();
  }
};

// Puts a recording console and a session host in place for each test. The earlier console is
// remembered and put back, because both objects die with the fixture while the global pointers
// live on.
class SessionConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mPrevious = BLGetConsole();
    BLSetConsole(&console);
    SetSessionHost(&host);
  }
  void TearDown() override {
    SetSessionHost(nullptr);
    BLSetConsole(mPrevious);
  }
  // The result tells whether the line was carried out, not whether it had an effect: "set" on a
  // read-only variable answers true and leaves the value alone.
  static bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }

  WholeTextConsole console;
  CommandSessionHost host;

 private:
  BLConsole* mPrevious = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Variables

struct SessionVarRow {
  const char* name;
  const char* type;
  const char* value;
  // Compared only in the read-only and save bits; other flags a variable may carry are not
  // checked.
  uint32_t flags;
};

// Serves two tests: the registration test reads it as the expected state, and the round trip uses
// it to reset each variable. Values are kept as text so that one column fits all types.
constexpr SessionVarRow kSessionVarRows[] = {
    {"zq_bandwidthadaptionmethod", "i", "1", BLCVF_SAVE},
    {"zq_checkpossible", "b", "1", 0},
    {"zq_blackbar_height", "f", "128", 0},
    {"zq_blackbar_fadetime", "f", "1", 0},
    {"game_server_port", "i", "58282", BLCVF_SAVE},
    {"match_making_port", "i", "12345", BLCVF_SAVE},
    {"master_server_port", "i", "54322", 0},
    {"master_server_addr", "s", "", BLCVF_SAVE},
    {"zq_netcompression", "b", "1", BLCVF_READONLY},
    {"zq_tickspersecond", "i", "20", BLCVF_READONLY},
    {"zq_nettickdivider", "i", "3", 0},
    {"zq_autosave", "b", "0", 0},
    {"zq_autosave_time", "f", "60", 0},
    {"zq_autoplaygame", "b", "0", 0},
    {"zq_autoplaygame_time", "f", "120", 0},
    {"zq_blkey", "b", "1", 0},
    {"zq_leftclicksystem", "b", "0", 0},
    {"zq_autogetequipment", "b", "1", 0},
    {"zq_mptimeout", "f", "15", BLCVF_SAVE},
    {"zq_playername", "s", "", BLCVF_SAVE},
    {"zq_highlightingicons", "b", "1", 0},
    {"zq_freecamera", "b", "0", 0},
    {"zq_difficulty", "i", "1", BLCVF_SAVE},
    {"zq_gamespeed", "f", "1", 0},
    {"zq_firesteps", "i", "5", BLCVF_READONLY},
    {"cheat_developerkeys", "b", "0", 0},
    {"cheat_mastermode", "b", "0", 0},
};

TEST(SessionVariables, EveryVariableIsRegisteredWithItsTypeDefaultAndFlags) {
  for (const SessionVarRow& row : kSessionVarRows) {
    // Found by name through the manager, which proves the registration itself and not just that
    // the variable exists in the program.
    const BLCVar* var = BLCVarManager::GetInstance()->Find(row.name);
    ASSERT_NE(var, nullptr) << row.name;
    EXPECT_STREQ(var->GetName(), row.name);
    EXPECT_STREQ(var->GetType().GetText(), row.type) << row.name;
    // Floats by value: their text is the shortest that reads back ("6e+01" for 60).
    if (std::string(row.type) == "f") EXPECT_EQ(var->GetFloat(), std::stof(row.value)) << row.name;
    else EXPECT_STREQ(var->GetString().GetText(), row.value) << row.name;
    EXPECT_EQ(var->GetFlags() & (BLCVF_READONLY | BLCVF_SAVE), row.flags) << row.name;
  }
  EXPECT_EQ(zq_gamespeed.GetFloat(), 1.0f);
  // The two multiplayer switches the persons read live with them.
  const BLCVar* noRagdolls = BLCVarManager::GetInstance()->Find("zq_mp_noragdolls");
  ASSERT_NE(noRagdolls, nullptr);
  EXPECT_TRUE(noRagdolls->GetBool());
  const BLCVar* noPhysics = BLCVarManager::GetInstance()->Find("zq_mp_nophysics");
  ASSERT_NE(noPhysics, nullptr);
  EXPECT_FALSE(noPhysics->GetBool());
}

TEST_F(SessionConsoleTest, TheConsoleCannotChangeTheReadOnlyVariables) {
  for (const char* name : {"zq_tickspersecond", "zq_netcompression", "zq_firesteps"}) {
    BLCVar* var = BLCVarManager::GetInstance()->Find(name);
    ASSERT_NE(var, nullptr);
    const std::string before = var->GetString().GetText();
    // The command succeeds although the variable refuses the change. The refusal shows only in the
    // unchanged value and in the one printed line.
    EXPECT_TRUE(Run((std::string("set ") + name + " 7").c_str()));
    EXPECT_EQ(var->GetString().GetText(), before) << name;
    EXPECT_EQ(console.CountTexts(std::string("?") + name + " is read only."), 1) << name;
  }
  // A writable neighbour takes the same line.
  EXPECT_TRUE(Run("set zq_nettickdivider 7"));
  EXPECT_EQ(zq_nettickdivider.GetInt(), 7);
  // Variables are global to the process, and the table tests expect 3 here.
  zq_nettickdivider.SetInt(3);
}

TEST(SessionVariables, SavedVariablesSurviveAConfigurationRoundTripTheOthersStartAtTheirDefaults) {
  testsupport::MemoryConfigStore store;
  // The store below is a local object, so the manager must get its earlier one back before this
  // test ends.
  BLConfigStore* previousStore = BLCVarManager::GetConfigStore();
  BLCVarManager::SetConfigStore(&store);
  BLCVarManager* manager = BLCVarManager::GetInstance();
  // A run changes every variable.
  std::vector<std::string> changed;
  for (const SessionVarRow& row : kSessionVarRows) {
    BLCVar* var = manager->Find(row.name);
    ASSERT_NE(var, nullptr);
    const std::string type = row.type;
    // Picks a value that differs from the default for each type: a switch is flipped, a text
    // becomes "Lena" and a number becomes 2, which no number in the table has as its default.
    const char* value = type == "b" ? (std::string(row.value) == "1" ? "0" : "1") : type == "s" ? "Lena" : "2";
    // Setting from code works on the read-only variables too; the flag binds the console, not this
    // call.
    ASSERT_TRUE(var->SetString(BLString(value))) << row.name;
    // Reads the text back from the variable instead of keeping the input, since a variable may
    // write its value in another form.
    changed.push_back(var->GetString().GetText());
  }
  ASSERT_TRUE(manager->SaveConfig());
  // The next run starts with the defaults and reads the file.
  for (const SessionVarRow& row : kSessionVarRows) ASSERT_TRUE(manager->Find(row.name)->SetString(BLString(row.value)));
  manager->LoadConfig();
  for (size_t i = 0; i < std::size(kSessionVarRows); ++i) {
    const SessionVarRow& row = kSessionVarRows[i];
    const bool saved = (row.flags & BLCVF_SAVE) != 0;
    // For example, zq_mptimeout is saved and comes back as 2, while zq_autosave_time is not saved
    // and stays at 60.
    EXPECT_EQ(manager->Find(row.name)->GetString().GetText(), saved ? changed[i] : std::string(row.value)) << row.name;
  }
  // Puts the defaults back for the tests that follow, as loading has just changed the saved
  // variables.
  for (const SessionVarRow& row : kSessionVarRows) manager->Find(row.name)->SetString(BLString(row.value));
  BLCVarManager::SetConfigStore(previousStore);
}

TEST(SessionTexts, RankTitlesAndGenderNames) {
  EXPECT_EQ(std::u16string(GetCareerRankTitle(0)), u"Deputy Group Leader");
  EXPECT_EQ(std::u16string(GetCareerRankTitle(3)), u"Incident Commander");
  EXPECT_EQ(std::u16string(GetCareerRankTitle(10)), u"Minister of Torvek Management");
  // Index 10 has the last title. An index past it or below 0 gives an empty text and not a null
  // pointer, which could not be turned into a string here.
  EXPECT_EQ(std::u16string(GetCareerRankTitle(11)), u"");
  EXPECT_EQ(std::u16string(GetCareerRankTitle(-1)), u"");
  const char* genders[] = {"Man", "Woman", "Kid", "Animal", "noGender"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(Game::GetVoiceSetName(i), genders[i]);
  // Five names, 0 to 4; an index beyond them gives an empty text as well.
  EXPECT_STREQ(Game::GetVoiceSetName(5), "");
}

// ---------------------------------------------------------------------------------------------
// Commands

TEST_F(SessionConsoleTest, RandomListPrintsEveryNumberOnceInAShuffledOrder) {
  // A fixed seed makes the order repeatable, which the second run below relies on.
  BLSeedRand15(7);
  ASSERT_TRUE(Run("randomlist 4"));
  ASSERT_EQ(console.texts.size(), 5u);
  std::vector<std::string> sorted = console.texts;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // The same seed, the same order.
  const std::vector<std::string> first = console.texts;
  console.texts.clear();
  BLSeedRand15(7);
  ASSERT_TRUE(Run("randomlist 4"));
  EXPECT_EQ(console.texts, first);
  // A larger list is a permutation too, and not the identity.
  console.texts.clear();
  ASSERT_TRUE(Run("randomlist 1000"));
  ASSERT_EQ(console.texts.size(), 1001u);
  std::vector<int> numbers;
  // Compared as numbers this time: sorted as text, "10" would come before "2".
  for (const std::string& text : console.texts) numbers.push_back(std::stoi(text));
  EXPECT_FALSE(std::is_sorted(numbers.begin(), numbers.end()));
  std::sort(numbers.begin(), numbers.end());
  for (int i = 0; i <= 1000; ++i) ASSERT_EQ(numbers[static_cast<size_t>(i)], i);
  console.texts.clear();
  ASSERT_TRUE(Run("randomlist 0"));
  EXPECT_EQ(console.texts, (std::vector<std::string>{"0"}));
}

TEST_F(SessionConsoleTest, RandomListRefusesABadCountWithItsUsage) {
  // Covers a missing count, a negative one, text, counts above the limit, trailing characters and
  // an extra argument. The refusal of 100001 keeps the limit from creeping upwards unnoticed.
  for (const char* line : {"randomlist", "randomlist -1", "randomlist x", "randomlist 1000000", "randomlist 100001",
                           "randomlist 3x", "randomlist 2 3"}) {
    console.texts.clear();
    EXPECT_FALSE(Run(line)) << line;
    ASSERT_EQ(console.texts.size(), 1u) << line;
    // rfind with position 0 matches only at the start, so the usage line must be the beginning of
    // the text; what follows it is free.
    EXPECT_EQ(console.texts[0].rfind("?usage: randomlist", 0), 0u) << line;
  }
}

TEST_F(SessionConsoleTest, CameraCommandsSetAndClearTheFreeCamera) {
  ASSERT_FALSE(zq_freecamera.GetBool());
  EXPECT_TRUE(Run("freecamera"));
  EXPECT_TRUE(zq_freecamera.GetBool());
  // Run twice because the command sets the free camera and does not toggle it.
  EXPECT_TRUE(Run("freecamera"));
  EXPECT_TRUE(zq_freecamera.GetBool());
  EXPECT_TRUE(Run("gamecamera"));
  EXPECT_FALSE(zq_freecamera.GetBool());
}

TEST_F(SessionConsoleTest, PlayMusicNeedsARunningGame) {
  EXPECT_FALSE(Run("playmusic x"));
  EXPECT_EQ(console.texts, (std::vector<std::string>{"?Start the game first"}));
  // A session without a mission is the main menu: still no game.
  Game game;
  console.texts.clear();
  EXPECT_FALSE(Run("playmusic x"));
  EXPECT_EQ(console.CountTexts("?Start the game first"), 1);
  // The mission is what turns the session into a running game. The command finds the session by
  // itself, as nothing here passes it along.
  game.SetMission(new EMission());
  console.texts.clear();
  EXPECT_TRUE(Run("playmusic x"));
  // Only the missing refusal is checked, so other output of the command does not matter.
  EXPECT_EQ(console.CountTexts("?Start the game first"), 0);
}

TEST_F(SessionConsoleTest, PauseAndResumeReachTheSoundsAndTheMusic) {
  ASoundRegistry* sounds = ASoundRegistry::Create();
  MusicPlayer* music = MusicPlayer::Create();
  ASSERT_NE(sounds, nullptr);
  ASSERT_NE(music, nullptr);
  SilentMusicSource source;
  // The source is a local object, so it is taken out again below before the player is destroyed.
  music->SetStreamSource(&source);
  struct Row {
    const char* line;
    bool soundsPaused;
    bool musicPaused;
  };
  // The rows build on one another. Pausing the music leaves the sounds paused, and resuming the
  // sounds leaves the music paused, which shows that the two states are separate.
  for (const Row& row : {Row{"zq_pausesounds", true, false}, Row{"zq_pausemusic", true, true},
                         Row{"zq_resumesounds", false, true}, Row{"zq_resumemusic", false, false}}) {
    EXPECT_TRUE(Run(row.line)) << row.line;
    EXPECT_EQ(sounds->IsPaused(), row.soundsPaused) << row.line;
    EXPECT_EQ(music->IsPaused(), row.musicPaused) << row.line;
  }
  // Without a scene's ambient sounds the ambient commands do nothing and succeed.
  EXPECT_TRUE(Run("zq_pauseambient$ zq_resumeambient$ zq_perfsnapshot"));
  music->SetStreamSource(nullptr);
  MusicPlayer::Destroy();
  ASoundRegistry::Destroy();
  // Without the audio services the commands still succeed.
  EXPECT_TRUE(Run("zq_pausesounds$ zq_resumesounds$ zq_pausemusic$ zq_resumemusic"));
}

TEST_F(SessionConsoleTest, ShowScoresDumpsTheActivePlayersOnly) {
  // Without a session the command succeeds and prints nothing.
  EXPECT_TRUE(Run("zq_showscores")) << "no session";
  EXPECT_TRUE(console.texts.empty());
  Game game;
  // Player 2 gets a name below but is never made active, so a dump that went by names would show
  // "Ben" and fail.
  game.GetPlayer(0)->SetActive(true);
  game.SetPlayerName(0, BLWString(u"Anna"));
  game.SetPlayerName(2, BLWString(u"Ben"));
  EXPECT_TRUE(Run("zq_showscores"));
  EXPECT_EQ(console.CountTexts("Anna"), 1);
  EXPECT_EQ(console.CountTexts("Ben"), 0);
}

TEST_F(SessionConsoleTest, StartInterfaceBuildsTheHudWithTheSceneExtent) {
  EXPECT_TRUE(Run("StartInterface"));
  EXPECT_EQ(console.texts, (std::vector<std::string>{"Init interface..."}));
  EXPECT_EQ(host.huds, 1);
  // The map extent is a square around the origin, from -half to half on both axes.
  const float half = static_cast<float>(SceneGrid::kHalfExtent);
  EXPECT_EQ(host.extent, (std::vector<float>{-half, -half, half, half}));
}

// ---------------------------------------------------------------------------------------------
// Console service functions

TEST_F(SessionConsoleTest, PrintersPutTheLevelInFrontAndKeepPerCentSigns) {
  TempLog log("sessioncvars");
  // The argument itself contains per cent signs. It must come out unchanged, which fails if the
  // finished text is used as a format a second time.
  PrintWarning("%s", "50% done %d");
  PrintError("error %d%%", 3);
  // "!" marks a warning and "?" an error, on the console and in the log alike.
  EXPECT_EQ(console.texts, (std::vector<std::string>{"!50% done %d", "?error 3%"}));
  const std::string logged = log.Read();
  EXPECT_NE(logged.find("!50% done %d\n"), std::string::npos);
  EXPECT_NE(logged.find("?error 3%\n"), std::string::npos);
  // The console only, or the log only.
  console.texts.clear();
  PrintConsoleWarning("only %s", "here");
  EXPECT_EQ(console.texts, (std::vector<std::string>{"!only here"}));
  // Compared with the whole earlier log, so any added line would show.
  EXPECT_EQ(log.Read(), logged) << "the log stays unchanged";
  console.texts.clear();
  LogWarning("logged %d%%", 9);
  EXPECT_TRUE(console.texts.empty());
  EXPECT_EQ(log.Read(), logged + "!logged 9%\n");
}

TEST_F(SessionConsoleTest, ALongMessageReachesTheConsoleWhole) {
  const std::string message(5000, 'm');
  // The full stop after the 5000 characters shows that the end of the text arrives and not just
  // its beginning.
  PrintWarning("%s.", message.c_str());
  PrintConsoleWarning("%s", message.c_str());
  PrintError("%s", message.c_str());
  ASSERT_EQ(console.texts.size(), 3u);
  EXPECT_EQ(console.texts[0], "!" + message + ".");
  EXPECT_EQ(console.texts[1], "!" + message);
  EXPECT_EQ(console.texts[2], "?" + message);
  // The log keeps its own line limit.
  TempLog log("sessioncvars");
  LogWarning("%s", message.c_str());
  // The level sign counts towards the limit: "!" and kMaxLine - 1 characters make kMaxLine, and
  // the line break comes on top.
  EXPECT_EQ(log.Read(), "!" + message.substr(0, BLLog::kMaxLine - 1) + "\n");
}

TEST_F(SessionConsoleTest, PrintersMayRunOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) PrintWarning("thread %d line %d", t, i);
    });
  // All threads must be done before texts is read, because it is a plain vector without a lock.
  for (std::thread& thread : threads) thread.join();
  // Lines printed on other threads may still be waiting in the console; this delivers them before
  // the count of 4 * 50 = 200 is checked.
  BLConsoleFlushPending();
  ASSERT_EQ(console.texts.size(), 200u);
  for (int t = 0; t < 4; ++t) EXPECT_EQ(console.CountTexts("!thread " + std::to_string(t) + " line 49"), 1);
}

TEST_F(SessionConsoleTest, VariablesByNameAnswerNothingForAnUnknownName) {
  EXPECT_EQ(GetCVarInt("no_such_variable"), 0);
  EXPECT_EQ(GetCVarString("no_such_variable"), nullptr);
  EXPECT_EQ(GetCVarFloat("no_such_variable"), 0.0f);
  // Reading an unknown name is silent, unlike setting one, which prints a report.
  EXPECT_TRUE(console.texts.empty());
  EXPECT_EQ(GetCVarInt("zq_difficulty"), 1);
  EXPECT_STREQ(GetCVarString("zq_tickspersecond"), "20");
  EXPECT_EQ(GetCVarFloat("zq_autosave_time"), 60.0f);
  // A null name is answered like an unknown one.
  EXPECT_EQ(GetCVarInt(nullptr), 0);
}

TEST_F(SessionConsoleTest, SettingByNameAnswersTheSettersResult) {
  EXPECT_TRUE(SetCVarInt("zq_difficulty", 2));
  EXPECT_EQ(zq_difficulty.GetInt(), 2);
  EXPECT_TRUE(SetCVarString("zq_playername", "Lena"));
  EXPECT_STREQ(zq_playername.GetString().GetText(), "Lena");
  EXPECT_TRUE(SetCVarFloat("zq_autosave_time", 30.5f));
  EXPECT_EQ(zq_autosave_time.GetFloat(), 30.5f);
  // A change the variable refuses.
  EXPECT_FALSE(SetCVarFloat("zq_gamespeed", 0.0f));
  // The speed refuses both 0 and a text that is no number. It keeps 1.0, and the refusal shows
  // only in the result, as nothing is printed.
  EXPECT_FALSE(SetCVarString("zq_gamespeed", "fast"));
  EXPECT_EQ(zq_gamespeed.GetFloat(), 1.0f);
  EXPECT_TRUE(console.texts.empty());
  // Puts the defaults back, since other tests read these global variables.
  zq_difficulty.SetInt(1);
  zq_playername.SetString(BLString(""));
  zq_autosave_time.SetFloat(60.0f);
}

TEST_F(SessionConsoleTest, SettingAnUnknownNameReportsItWithSimilarNamesAndFails) {
  struct Row {
    // A lambda without captures converts to a plain function pointer, so the three setters with
    // their different value types fit one table.
    bool (*set)();
    const char* missing;
  };
  const Row rows[] = {
      {[] { return SetCVarFloat("zq_autosave_t", 2.5f); }, "?variable zq_autosave_t not found"},
      {[] { return SetCVarInt("zq_autosave_t", 4); }, "?variable zq_autosave_t not found"},
      {[] { return SetCVarString("zq_autosave_t", "x"); }, "?variable zq_autosave_t not found"},
  };
  for (const Row& row : rows) {
    console.texts.clear();
    EXPECT_FALSE(row.set()) << row.missing;
    // At least two lines: the report itself and one or more similar names. "zq_autosave_t" is the
    // beginning of "zq_autosave_time", which must be among them.
    ASSERT_GE(console.texts.size(), 2u);
    EXPECT_EQ(console.texts[0], row.missing);
    EXPECT_EQ(console.CountTexts("zq_autosave_time"), 1) << "the similar name is listed";
  }
  console.texts.clear();
  EXPECT_FALSE(SetCVarFloat("qqqqqq", 1.0f));
  // With nothing similar to list, a warning takes the place of the names.
  EXPECT_EQ(console.texts, (std::vector<std::string>{"?variable qqqqqq not found", "!no matches found"}));
}

TEST_F(SessionConsoleTest, CommandsByLineAndTheOneRegistry) {
  EXPECT_TRUE(ExecuteConsoleCommand(""));
  EXPECT_TRUE(console.texts.empty());
  // The commands run from left to right, so the game camera comes last and the free camera ends
  // switched off.
  EXPECT_TRUE(ExecuteConsoleCommand("freecamera$ gamecamera"));
  EXPECT_FALSE(zq_freecamera.GetBool());
  EXPECT_FALSE(ExecuteConsoleCommand("no_such_command"));
  EXPECT_FALSE(ExecuteConsoleCommand("randomlist -1"));
  // Both accessors must give the same registry, or commands registered through one would be
  // unknown to the other.
  BLCommandRegistry* first = BLCommandRegistry::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(BLCommandRegistry::Instance(), first);
  EXPECT_EQ(BLCommandRegistry::GetInstance(), first);
  SleepMilliseconds(1);
  // A negative time must simply return; the test passes by getting beyond this call.
  SleepMilliseconds(-5);
}

}  // namespace
