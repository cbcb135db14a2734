// The supervisor's queue over a recording host that stands for the game, the sound system and
// the HUD: hints before messages, hints during a cut-scene, voices that hold the queue, the
// release delay, the window's fallback video, the host's video sent to peers and checked on
// arrival, and the clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/missions/supervisor.h"
#include "tests/support/recording_console.h"

namespace {

std::string SupervisorNarrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// Writes each command it gets as one line of `log`, so that a test compares the order and the
// arguments in one step. The queries write nothing; they answer from the public flags, which a
// test sets directly.
class RecordingSupervisorHost final : public ESupervisorHost {
 public:
  bool HasMissionController() const override { return controller; }
  bool IsCutsceneRunning() const override { return cutscene; }
  bool IsGamePaused() const override { return paused; }
  bool IsHostingPeers() const override { return hosting; }
  void SendPlayVideo(const BLString& video, const BLString& voice) override {
    log.push_back(std::string("send:") + video.GetText() + "|" + voice.GetText());
  }
  float GetScreenWidth() const override { return 1000.0f; }
  bool HasGameHint() const override { return gameHint; }
  // The position is cut to whole numbers for the log. The fixed 77 stands apart from the sample
  // handles, which count up from 11, so a test can tell which way a hint was played.
  int32_t PlayGameHint(const BLString& name, int32_t oldHandle, float x, float y) override {
    log.push_back(std::string("gamehint:") + name.GetText() + ":" + std::to_string(oldHandle) + ":" +
                  std::to_string(static_cast<int>(x)) + ":" + std::to_string(static_cast<int>(y)));
    return 77;
  }
  int32_t PlaySample2D(const BLWString& file) override {
    log.push_back("voice:" + SupervisorNarrow(file));
    // The attempt is already in the log when a missing voice returns 0; neither `audible` nor the
    // handle counter changes then.
    if (missingVoice) return 0;
    audible = true;
    return ++nextHandle;
  }
  // Draws from the same handle counter as PlaySample2D but leaves `audible` alone, so the voice of
  // a general video does not count as a speaking one.
  int32_t PlayLocalSample2D(const BLWString& file) override {
    log.push_back("local:" + SupervisorNarrow(file));
    if (missingVoice) return 0;
    return ++nextHandle;
  }
  void StopSample(int32_t handle) override { log.push_back("stop:" + std::to_string(handle)); }
  // One flag answers for every handle, so a test ends whichever voice is speaking by clearing it.
  bool IsSampleAudible(int32_t handle) const override {
    (void)handle;
    return audible;
  }
  void SetSampleCategory(int32_t handle, int32_t category) override {
    log.push_back("category:" + std::to_string(handle) + ":" + std::to_string(category));
  }
  bool HasWindow() const override { return window; }
  void PlayWindowVideo(const BLWString& video, int32_t sound) override {
    log.push_back("window:" + SupervisorNarrow(video) + ":" + std::to_string(sound));
    // With `missingVideo` set, a call without a sound finds no video, while a call that carries a
    // sound handle does. This lets the named video fail and the general video after it succeed.
    // The window turns busy in both cases.
    hasVideo = !missingVideo || sound != 0;
    busy = true;
  }
  bool WindowHasVideo() const override { return hasVideo; }
  bool IsWindowBusy() const override { return busy; }
  void PauseWindowVideo(bool pause) override { log.push_back(pause ? "pause-video" : "resume-video"); }
  void CloseWindow() override {
    log.emplace_back("close");
    busy = false;
    hasVideo = false;
  }
  void AddTickerText(const BLWString& textId, float a, float b, float c) override {
    // The three numbers are cut to integers and joined without a separator: 1, 1 and 0 are logged
    // as "110".
    log.push_back("ticker:" + SupervisorNarrow(textId) + ":" + std::to_string(static_cast<int>(a)) +
                  std::to_string(static_cast<int>(b)) + std::to_string(static_cast<int>(c)));
  }
  void SetLastPresentation(const BLWString& textId, bool message) override {
    log.push_back("last:" + SupervisorNarrow(textId) + (message ? ":message" : ":hint"));
  }

  // Takes the log so far.
  std::vector<std::string> Take() {
    // The swap leaves `log` empty, so the next Take returns only what was called after this one.
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }

  bool controller = true;
  bool cutscene = false;
  bool paused = false;
  bool hosting = false;
  bool gameHint = false;
  bool window = true;
  bool hasVideo = false;
  bool busy = false;
  bool audible = false;
  bool missingVideo = false;
  bool missingVoice = false;
  // Incremented before it is returned, so the first voice of a test has handle 11 and the second
  // 12.
  int32_t nextHandle = 10;
  std::vector<std::string> log;
};

// Gives each test a new supervisor over a new host. Tests move time themselves through Update, and
// nothing is presented from the queue between those calls.
class Supervisor : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    SetSupervisorHost(&host);
    supervisor = ESupervisor::Create();
    ASSERT_NE(supervisor, nullptr);
  }
  void TearDown() override {
    // The supervisor goes first, while the host and the console it was created with are still
    // installed.
    ESupervisor::Destroy();
    SetSupervisorHost(nullptr);
    BLSetConsole(nullptr);
  }
  // The voice ends and the window closes: the next frame may present again.
  void Finish() {
    host.audible = false;
    host.busy = false;
    host.hasVideo = false;
  }

  testsupport::RecordingConsole console;
  RecordingSupervisorHost host;
  ESupervisor* supervisor = nullptr;
};

TEST_F(Supervisor, HintsPlayBeforeWaitingMessagesInTheirOwnOrder) {
  supervisor->QueueMessage(BLWString(u"SUPERV_M01_01"));
  supervisor->PlayHint(BLWString(u"HINT_A"), BLWString(u"lang:Audio/FX/Voices/Hints/HINT_A.wav"));
  supervisor->PlayHint(BLWString(u"HINT_B"), BLWString(u"lang:Audio/FX/Voices/Hints/HINT_B.wav"));
  ASSERT_EQ(supervisor->GetQueuedCount(), 3);
  // The message was queued first, yet HINT_A is presented. A hint gives its voice category 2 and
  // ends its ticker digits in 1; a message ends them in 0.
  supervisor->Update(0.02f);
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"voice:lang:Audio/FX/Voices/Hints/HINT_A.wav", "category:11:2",
                                                   "ticker:HINT_A:111", "last:HINT_A:hint"}));
  EXPECT_EQ(supervisor->GetVoiceHandle(), 11);
  supervisor->Update(0.02f);
  EXPECT_TRUE(host.Take().empty()) << "the hint still speaks";
  Finish();
  supervisor->Update(0.02f);
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"voice:lang:Audio/FX/Voices/Hints/HINT_B.wav", "category:12:2",
                                                   "ticker:HINT_B:111", "last:HINT_B:hint"}));
  Finish();
  supervisor->Update(0.02f);
  // The window found the message's own video, so no separate voice is played and the sound handle
  // is 0.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"window:lang:Supervisor/SUPERV_M01_01.ogv:0",
                                                   "ticker:SUPERV_M01_01:110", "last:SUPERV_M01_01:message"}));
  // No voice is audible now; the busy window alone holds the next presentation back. The message
  // has already left the queue although it is still on show.
  supervisor->Update(0.02f);
  EXPECT_TRUE(host.Take().empty()) << "the window is busy";
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
}

TEST_F(Supervisor, NamesThatLeaveTheirFolderOrAreEmptyQueueNothing) {
  supervisor->QueueMessage(BLWString());
  supervisor->QueueMessage(BLWString(u"../../secret"));
  supervisor->QueueMessageWithoutText(BLWString(u"C:evil"));
  // A hint is refused for its voice file too, even when its text id is a plain name.
  supervisor->PlayHint(BLWString(u"HINT"), BLWString(u"lang:../../x.wav"));
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
  EXPECT_EQ(console.Count("?ESupervisor::QueueMessage: the name ../../secret leaves its folder"), 1);
  supervisor->QueueMessageWithoutText(BLWString(u"SUPERV_TUTORIAL_02"));
  ASSERT_EQ(supervisor->GetQueuedCount(), 1);
  // The name still gives the voice path, folder in front and ".wav" behind, while the text id
  // stays empty so that no text is shown.
  const ESupervisorMessage& message = supervisor->GetQueue()[0];
  EXPECT_TRUE(message.textId.IsEmpty());
  EXPECT_EQ(SupervisorNarrow(message.voiceFile), "lang:Audio/FX/voices/Supervisor/SUPERV_TUTORIAL_02.wav");
  // Without a mission's cut-scene controller a hint is dropped.
  host.controller = false;
  supervisor->PlayHint(BLWString(u"HINT"), BLWString(u"lang:Audio/FX/Voices/Hints/HINT.wav"));
  EXPECT_EQ(supervisor->GetQueuedCount(), 1);
}

TEST_F(Supervisor, AHintDuringACutscenePlaysAtOnceAndNeverQueues) {
  host.cutscene = true;
  supervisor->PlayHint(BLWString(u"HINT_CUT"), BLWString(u"lang:Audio/FX/Voices/Hints/HINT_CUT.wav"));
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
  // No Update was needed, and the direct way sets no category, shows no ticker text and records no
  // last presentation.
  EXPECT_EQ(host.Take(), std::vector<std::string>{"voice:lang:Audio/FX/Voices/Hints/HINT_CUT.wav"});
  EXPECT_EQ(supervisor->GetVoiceHandle(), 11);
  // With the game's own hint presentation: the old voice stops, the hint is shown at half the
  // screen width minus 310.
  host.gameHint = true;
  supervisor->PlayHint(BLWString(u"HINT_TWO"), BLWString(u"lang:Audio/FX/Voices/Hints/HINT_TWO.wav"));
  // 1000 / 2 - 310 gives 190. The old handle 11 is still passed on after its voice was stopped.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"stop:11", "gamehint:HINT_TWO:11:190:-1"}));
  EXPECT_EQ(supervisor->GetVoiceHandle(), 77);
  // An empty text id plays the voice file alone.
  supervisor->PlayHint(BLWString(), BLWString(u"lang:Audio/FX/Voices/Hints/X.wav"));
  // The game's own hint presentation is still switched on here, but without a text id it is passed
  // over.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"stop:77", "voice:lang:Audio/FX/Voices/Hints/X.wav"}));
}

TEST_F(Supervisor, APausedGameKeepsItsHintSpeakingAndAMissingVoiceLetsTheNextOneGo) {
  supervisor->PlayHint(BLWString(u"H1"), BLWString(u"lang:h1.wav"));
  supervisor->PlayHint(BLWString(u"H2"), BLWString(u"lang:h2.wav"));
  supervisor->Update(0.02f);
  host.Take();
  // The sample is silent as well as the game paused, so only the pause can keep H2 waiting in the
  // next three updates.
  host.audible = false;
  host.paused = true;
  for (int i = 0; i < 3; ++i) supervisor->Update(0.02f);
  EXPECT_TRUE(host.Take().empty()) << "paused: the voice counts as speaking";
  EXPECT_EQ(supervisor->GetQueuedCount(), 1);
  host.paused = false;
  host.missingVoice = true;
  supervisor->Update(0.02f);
  // No category line appears, since a voice that returned handle 0 has nothing to set it on.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"voice:lang:h2.wav", "ticker:H2:111", "last:H2:hint"}))
      << "the text shows without its voice";
  supervisor->QueueMessage(BLWString(u"M"));
  host.missingVoice = false;
  supervisor->Update(0.02f);
  // The missing voice of H2 does not hold the queue, so one update is enough. The three entries
  // are the message's window, ticker and last presentation.
  EXPECT_EQ(host.Take().size(), 3u) << "the next presentation starts in the next frame";
}

TEST_F(Supervisor, AReleaseWaitsItsDelayInFrames) {
  supervisor->QueueMessage(BLWString(u"M"));
  supervisor->Hold();
  EXPECT_EQ(host.Take(), std::vector<std::string>{"pause-video"});
  // Five seconds pass while held, and they do not count towards the delay that Release sets later.
  for (int i = 0; i < 5; ++i) supervisor->Update(1.0f);
  EXPECT_EQ(supervisor->GetQueuedCount(), 1) << "held";
  supervisor->Release(2.0f);
  EXPECT_EQ(host.Take(), std::vector<std::string>{"resume-video"});
  // Four updates of 0.5 use up the two seconds exactly, but the update that ends the delay
  // presents nothing yet; the fifth one does.
  for (int i = 0; i < 4; ++i) supervisor->Update(0.5f);
  EXPECT_EQ(supervisor->GetQueuedCount(), 1) << "two seconds of frames pass first";
  EXPECT_TRUE(host.Take().empty());
  supervisor->Update(0.5f);
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
}

TEST_F(Supervisor, AMissingVideoFallsBackToAGeneralVideoWithTheVoice) {
  host.missingVideo = true;
  BLSeedRand15(5);
  supervisor->PlayVideo(BLWString(u"lang:Supervisor/GONE.ogv"), BLWString(u"lang:v.wav"));
  const std::vector<std::string> log = host.Take();
  // The named video is tried without a sound and not found. Then the voice starts locally as
  // handle 11, gets category 4, and a general video is opened with that handle.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "window:lang:Supervisor/GONE.ogv:0");
  EXPECT_EQ(log[1], "local:lang:v.wav");
  EXPECT_EQ(log[2], "category:11:4");
  EXPECT_TRUE(log[3] == "window:base:video/international_01.ogv:11" ||
              log[3] == "window:base:video/international_02.ogv:11" ||
              log[3] == "window:base:video/international_03.ogv:11")
      << log[3];
  // Every general video is drawn over some seeds.
  std::vector<bool> seen(4, false);
  // The draw depends on the seed, so the test goes through 40 of them and asks only that each of
  // the three videos turns up at least once.
  for (int seed = 0; seed < 40; ++seed) {
    BLSeedRand15(seed);
    host.busy = false;
    supervisor->PlayVideo(BLWString(u"lang:Supervisor/GONE.ogv"), BLWString(u"lang:v.wav"));
    const std::string last = host.Take().back();
    // The general video is the last entry of each round. The digit after "_0" is its index:
    // "international_02" marks seen[2], and slot 0 stays unused.
    seen[last[last.find("_0") + 2] - '0'] = true;
  }
  EXPECT_TRUE(seen[1] && seen[2] && seen[3]);
  // Without the voice the presentation is cancelled; without a window nothing happens.
  host.missingVoice = true;
  supervisor->PlayVideo(BLWString(u"lang:Supervisor/GONE.ogv"), BLWString(u"lang:v.wav"));
  // A general video is opened only with a voice to carry, so the second window call is absent.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"window:lang:Supervisor/GONE.ogv:0", "local:lang:v.wav"}));
  host.window = false;
  supervisor->PlayVideo(BLWString(u"lang:Supervisor/A.ogv"), BLWString(u"lang:v.wav"));
  EXPECT_TRUE(host.Take().empty());
}

TEST_F(Supervisor, AHostSendsItsVideosAndAPeerRefusesNamesOutsideItsData) {
  host.hosting = true;
  supervisor->PlayVideo(BLWString(u"lang:Supervisor/A.ogv"), BLWString(u"lang:Audio/FX/voices/Supervisor/A.wav"));
  // The host shows the video in its own window first and then sends both names unchanged.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"window:lang:Supervisor/A.ogv:0",
                                                   "send:lang:Supervisor/A.ogv|lang:Audio/FX/voices/Supervisor/A.wav"}));
  host.hosting = false;
  struct Case {
    const char* video;
    const char* voice;
    bool played;
  };
  // The first two rows are accepted, the second with "LANG:" and ".WAV" to show that case does not
  // matter. The rows after them are refused: a video outside "lang:Supervisor/" or "base:video/"
  // ("base:video2/" only looks alike), a voice outside "lang:Audio/", steps to a parent folder,
  // other roots, wrong extensions and empty names.
  const Case cases[] = {
      {"lang:Supervisor/A.ogv", "lang:Audio/FX/voices/Supervisor/A.wav", true},
      {"base:video/international_02.ogv", "LANG:Audio/a.WAV", true},
      {"lang:a.ogv", "lang:Audio/a.wav", false},
      {"base:video2/a.ogv", "lang:Audio/a.wav", false},
      {"lang:Supervisor/A.ogv", "lang:a.wav", false},
      {"lang:Supervisor/../../x.ogv", "lang:Audio/a.wav", false},
      {"../x.ogv", "lang:a.wav", false},
      {"lang:../../x.ogv", "lang:a.wav", false},
      {"lang:a.ogv", "base:../../etc/passwd.wav", false},
      {"save:a.ogv", "lang:a.wav", false},
      {"local:/tmp/a.ogv", "lang:a.wav", false},
      {"lang:a.ogg", "lang:a.wav", false},
      {"lang:a.ogv", "lang:a.ogv", false},
      {"C:/a.ogv", "lang:a.wav", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    host.busy = false;
    EXPECT_EQ(supervisor->PlayVideoFromHost(BLString(c.video), BLString(c.voice)), c.played) << c.video;
    const std::vector<std::string> log = host.Take();
    // A refused pair must leave the log empty, which shows that the names are checked before the
    // window or a voice is touched.
    EXPECT_EQ(!log.empty(), c.played) << c.video;
  }
  EXPECT_EQ(console.Count("?ESupervisor: the host's video ../x.ogv with voice lang:a.wav is refused"), 1);
}

TEST_F(Supervisor, ClearDropsTheQueueStopsAnAudibleVoiceAndClosesTheWindow) {
  supervisor->PlayHint(BLWString(u"H1"), BLWString(u"lang:h1.wav"));
  supervisor->QueueMessage(BLWString(u"M"));
  // H1 starts to speak as handle 11 and M stays queued, so Clear meets a voice, a waiting message
  // and, after the next line, a hold.
  supervisor->Update(0.02f);
  supervisor->Hold();
  host.Take();
  supervisor->Clear();
  // The voice is stopped before the window is closed, and the close comes even though no video was
  // opened here.
  EXPECT_EQ(host.Take(), (std::vector<std::string>{"stop:11", "close"}));
  EXPECT_EQ(supervisor->GetQueuedCount(), 0);
  EXPECT_EQ(supervisor->GetVoiceHandle(), -1);
  EXPECT_FALSE(supervisor->IsHeld());
  // A voice no longer audible is not stopped again.
  supervisor->PlayHint(BLWString(u"H2"), BLWString(u"lang:h2.wav"));
  supervisor->Update(0.02f);
  host.audible = false;
  host.Take();
  supervisor->Clear();
  EXPECT_EQ(host.Take(), std::vector<std::string>{"close"});
}

}  // namespace
