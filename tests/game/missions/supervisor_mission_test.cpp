// A test mission in a headless game session with the sound on the loopback device: it reads its
// tuning file ("base:specs/missions/test_mission.xml"), queues a hint and a supervisor message
// from its timers, and the supervisor presents them one after another through the session: the
// hint's voice and the message's voice (over a general video, since the message has no video of
// its own) are heard in the mix, the log names both voices, and the ticker shows both texts.
#include <memory>
#include <string>
#include <vector>

#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/audio/audio_test_support.h"

namespace {

// The HUD as far as the supervisor needs it: a window that finds no video of the message's own,
// and a ticker that keeps its texts.
class TickerSessionHost final : public SessionHost {
 public:
  bool HasSupervisorWindow() const override { return true; }
  void PlaySupervisorWindowVideo(const BLWString& videoFile, int32_t soundHandle) override {
    videos.push_back(std::string(videoFile.ToNarrow().GetText()) + ":" + std::to_string(soundHandle));
    // Only the general videos are "found"; the window stays busy while their sound plays.
    hasVideo = soundHandle != 0;
  }
  bool SupervisorWindowHasVideo() const override { return hasVideo; }
  void CloseSupervisorWindow() override { hasVideo = false; }
  void AddSupervisorTickerText(const BLWString& textId, float first, float second, float third) override {
    (void)first;
    (void)second;
    ticker.push_back(std::string(textId.ToNarrow().GetText()) + (third > 0.0f ? ":hint" : ":message"));
  }
  bool hasVideo = false;
  std::vector<std::string> videos;
  std::vector<std::string> ticker;
};

// Reads its tuning file and plays its hint and its message when their timers expire.
class TestMission final : public EMission {
 public:
  bool Begin() {
    if (!GetInfo().Open("test_mission.xml")) return false;
    hint = GetInfo().GetString("HintName");
    message = GetInfo().GetString("MessageName");
    const BLString objective = GetInfo().GetString("Objective");
    GetObjectives().AddWithCounts(objective.GetText(), 0, GetInfo().GetInt("ObjectiveTarget"));
    GetObjectives().SetSolvedMessage(objective.GetText(), GetInfo().GetAttribute("Objective", "solvedMessage").GetText());
    GetTimers().Add("Hint", 1, GetInfo().GetFloat("HintTime"));
    GetTimers().Restart("Hint");
    GetTimers().Add("Message", 1, GetInfo().GetFloat("MessageTime"));
    GetTimers().Restart("Message");
    return !GetInfo().HasError();
  }
  void OnTimer(const char* name, float seconds) override {
    (void)seconds;
    if (std::string(name) == "Hint") PlayHint(hint.GetText());
    if (std::string(name) == "Message") PlaySupervisorMessage(message.GetText());
  }
  BLString hint;
  BLString message;
};

// The log lines about the supervisor's files, for failure messages.
std::string SupervisorLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    if (line.find("upervisor") != std::string::npos || line.find("lang:") != std::string::npos) out += line + "\n";
  }
  return out;
}

class SupervisorMission : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    ASSERT_NE(ESupervisor::Create(), nullptr);
    ESoundSystem::SetSessionLink(&link);
  }
  void TearDown() override {
    ESoundSystem::SetSessionLink(nullptr);
    game.reset();
    ESupervisor::Destroy();
    scene.reset();
    SetSessionHost(nullptr);
    AudioFixture::TearDown();
  }
  // One frame of 50 ms: the mission's tick, the supervisor and the sound.
  void Frame() {
    game->CheckMissionResult();
    ESupervisor::Get()->Update(0.05f);
    Run(0.05);
  }
  // Frames until the condition holds (at most `limit` seconds of them); false on the deadline.
  template <class F>
  bool FramesUntil(F&& condition, double limit) {
    for (int i = 0; i < static_cast<int>(limit / 0.05); ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }

  TickerSessionHost host;
  audiotest::FakeSoundSession link;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
};

TEST_F(SupervisorMission, AHintAndAMessageAreHeardOnTheLoopbackDeviceAndShownInTheTicker) {
  auto* mission = new TestMission();
  ASSERT_EQ(game->GetMission(), mission);
  ASSERT_TRUE(mission->Begin());
  EXPECT_EQ(mission->GetObjectives().Find("TEST_OBJECTIVE_01")->target, 3);
  ESupervisor& supervisor = *ESupervisor::Get();

  // The hint: its voice speaks in the mix.
  ASSERT_TRUE(FramesUntil([&] { return supervisor.GetVoiceHandle() > 0; }, 5.0))
      << SupervisorLines(console_.Lines()) << testing::PrintToString(host.ticker);
  EXPECT_EQ(host.ticker, std::vector<std::string>{"HINT_TEST_01:hint"});
  EXPECT_EQ(console_.Count("Supervisor voice lang:Audio/FX/Voices/Hints/HINT_TEST_01.wav plays (sound " +
                           std::to_string(supervisor.GetVoiceHandle()) + ")"),
            1);
  EXPECT_GT(audiotest::Rms(Mix(2205), 2, 0), 100.0) << "the hint voice is heard";
  ASSERT_TRUE(FramesUntil([&] { return supervisor.GetQueuedCount() == 1; }, 2.0));
  EXPECT_EQ(host.ticker.size(), 1u) << "the message waits for the hint";

  // The message follows once the hint has ended: its voice over a general video.
  ASSERT_TRUE(FramesUntil([&] { return host.ticker.size() == 2; }, 5.0));
  EXPECT_EQ(host.ticker[1], "SUPERV_TEST_01:message");
  ASSERT_EQ(host.videos.size(), 2u);
  EXPECT_EQ(host.videos[0], "lang:Supervisor/SUPERV_TEST_01.ogv:0");
  EXPECT_EQ(host.videos[1].rfind("base:video/international_0", 0), 0u) << host.videos[1];
  EXPECT_EQ(console_.Count("Supervisor voice lang:Audio/FX/voices/Supervisor/SUPERV_TEST_01.wav plays (sound " +
                           host.videos[1].substr(host.videos[1].rfind(':') + 1) + ")"),
            1);
  Run(0.1);
  EXPECT_GT(audiotest::Rms(Mix(2205), 2, 0), 100.0) << "the supervisor's voice is heard";

  // Solving the objective queues its message; the mission's end clears the supervisor.
  mission->GetObjectives().SetSolved("TEST_OBJECTIVE_01", true);
  EXPECT_EQ(supervisor.GetQueuedCount(), 1);
  game->EndMission();
  EXPECT_EQ(supervisor.GetQueuedCount(), 0);
  EXPECT_EQ(supervisor.GetVoiceHandle(), -1);
}

}  // namespace
