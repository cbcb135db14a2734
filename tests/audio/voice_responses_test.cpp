// Unit voice responses: the two tables, the four-second silence of acknowledgements, one cry per
// game tick, the random choice, the variant fallback and entries without recordings. The voices
// are the game's generated ones ("mod:" is the build tree's media folder).
#include "audio/voice_responses.h"

#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "audio_test_support.h"
#include "baselib/moddevice.h"

namespace audiotest {
namespace {

class FakeVoiceHost final : public EVoiceResponseHost {
 public:
  float GetTime() const override { return time; }
  int GetTickNumber() const override { return tick; }
  int Random() override { return random; }
  float time = 100.0f;
  int tick = 5;
  int random = 0;
};

const char* kCommands = R"(<?xml version="1.0"?>
<audiocommands>
  <command name="select"><sample file="ack01.wav"/><sample file="ack02.wav"/></command>
  <command name="Move"><sample file="move01.wav"/></command>
  <command name="nofiles"><sample file="nothing.wav"/></command>
  <command name="silent"/>
  <command><sample file="ack01.wav"/></command>
  <other name="ignored"><sample file="ack01.wav"/></other>
  <command name="SELECT"><sample file="ack02.wav"/><sample file="ack01.wav"/><sample file="move01.wav"/></command>
</audiocommands>
)";

const char* kReasons = R"(<?xml version="1.0"?>
<audioscreams>
  <reason name="injured"><sample file="scream01.wav"/></reason>
  <reason name="treated"><sample file="ack01.wav"/><sample file="ack02.wav"/></reason>
  <reason name="mute"/>
</audioscreams>
)";

class VoiceResponsesTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    mod_ = std::make_unique<FSDeviceMod>();  // "mod:" reads the data tree, as in the game
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&session_);
    EVoiceResponses::SetHost(&host);
    EVoiceResponses::SetLastReasonTick(0);
    ASSERT_TRUE(commands.LoadCommands(WriteFile("audiocommands.xml", kCommands).GetText()));
    ASSERT_TRUE(reasons.LoadReasons(WriteFile("audioscreams.xml", kReasons).GetText()));
  }
  void TearDown() override {
    EVoiceResponses::SetHost(nullptr);
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    mod_.reset();
    AudioFixture::TearDown();
  }
  // The files of every sound the registry holds, in slot order.
  std::vector<std::string> Playing() const {
    std::vector<std::string> urls;
    const ASoundRegistry* registry = ASoundRegistry::Get();
    for (int i = 0; i < ASoundRegistry::kSlotCount; ++i) {
      const ASample* sample = registry->GetSlot(i).sample;
      if (sample != nullptr) urls.emplace_back(sample->GetUrl().ToNarrow().GetText());
    }
    return urls;
  }
  void Say(const char16_t* command, const char* voice = "male", int variant = 0) {
    commands.PlayCommandResponse(command, voice, variant, eng::Vec3{});
  }

  FakeSoundSession session_;
  FakeVoiceHost host;
  EVoiceResponses commands;
  EVoiceResponses reasons;
  std::unique_ptr<FSDeviceMod> mod_;
};

TEST_F(VoiceResponsesTest, TablesAreReadByNameAndReplacedOnReload) {
  EXPECT_EQ(commands.GetEntryCount(), 4);  // the nameless and the foreign element are skipped
  const VoiceResponseEntry* select = commands.Find(u"Select");
  ASSERT_NE(select, nullptr);
  // A name given twice takes the samples of its last occurrence.
  ASSERT_EQ(select->sampleCount, 3);
  EXPECT_TRUE(select->samples[0] == BLWString(u"ack02.wav"));
  EXPECT_EQ(commands.Find(u"silent")->sampleCount, 0);
  EXPECT_EQ(commands.Find(u"injured"), nullptr);

  // Reading another file replaces everything.
  ASSERT_TRUE(commands.LoadCommands(WriteFile("other.xml", R"(<c><command name="spawn"><sample file="ack01.wav"/></command></c>)").GetText()));
  EXPECT_EQ(commands.GetEntryCount(), 1);
  EXPECT_EQ(commands.Find(u"select"), nullptr);
  // A missing or rootless file leaves the table empty.
  EXPECT_FALSE(commands.LoadCommands(u"mod:/Specs/none.xml"));
  EXPECT_EQ(commands.GetEntryCount(), 0);
  EXPECT_FALSE(commands.LoadCommands(WriteFile("empty.xml", "<!-- nothing -->").GetText()));
  EXPECT_EQ(commands.GetEntryCount(), 0);

  // The game's own tables read.
  EVoiceResponses game;
  EXPECT_TRUE(game.LoadCommands(EVoiceResponses::kCommandFile));
  EXPECT_NE(game.Find(u"VehicleArrived"), nullptr);
  EXPECT_TRUE(game.LoadReasons(EVoiceResponses::kReasonFile));
  EXPECT_NE(game.Find(u"contamination"), nullptr);
}

TEST_F(VoiceResponsesTest, AcknowledgementsOfOneCommandComeEveryFourSeconds) {
  Say(u"SELECT");
  ASSERT_EQ(Playing(), (std::vector<std::string>{"mod:/Audio/fx/voices/male/0/ack02.wav"}));
  host.time += 3.9f;
  Say(u"select");
  EXPECT_EQ(Playing().size(), 1u);
  // Another command has its own time.
  Say(u"move");
  EXPECT_EQ(Playing().size(), 2u);
  host.time += 0.1f;
  Say(u"select");
  EXPECT_EQ(Playing().size(), 3u);
  // Heard only here: odd handles, nothing for the peers.
  EXPECT_TRUE(session_.events.empty());

  // A command without files is silenced all the same; one without recordings plays nothing.
  Say(u"nofiles");
  Say(u"silent");
  Say(u"unknown");
  EXPECT_EQ(Playing().size(), 3u);
}

TEST_F(VoiceResponsesTest, RandomChoiceAndVariantFallback) {
  struct Case {
    const char* voice;
    int variant;
    int random;
    const char* file;  // null: nothing plays
  };
  const Case cases[] = {
      {"male", 0, 0, "mod:/Audio/fx/voices/male/0/ack02.wav"},
      {"male", 0, 4, "mod:/Audio/fx/voices/male/0/ack01.wav"},      // 4 mod 3 = 1
      {"male", 1, 0, "mod:/Audio/fx/voices/male/0/ack02.wav"},      // no ack02 in folder 1
      {"male", 1, 1, "mod:/Audio/fx/voices/male/1/ack01.wav"},
      {"male", 3, 1, "mod:/Audio/fx/voices/male/1/ack01.wav"},      // 3 and 2 are missing
      {"female", 2, 2, "mod:/Audio/fx/voices/female/0/move01.wav"},
      {"nobody", 0, 0, nullptr},
      {"male", -1, 0, nullptr},
      {"../fx/voices/male", 0, 0, nullptr},  // leaves the voice folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.voice) + " " + std::to_string(c.variant));
    ASoundRegistry::Get()->ReleaseAll();
    host.time += 10.0f;
    host.random = c.random;
    Say(u"select", c.voice, c.variant);
    if (c.file == nullptr) {
      EXPECT_TRUE(Playing().empty());
    } else {
      EXPECT_EQ(Playing(), (std::vector<std::string>{c.file}));
    }
  }
}

TEST_F(VoiceResponsesTest, OneCryPerGameTick) {
  const eng::Vec3 at{100, 200, 0};
  const int first = reasons.PlayReasonResponse(u"INJURED", "male", 0, at);
  EXPECT_GT(first, 0);
  EXPECT_EQ(first % 2, 0);  // a game sound, mirrored to peers
  EXPECT_EQ(EVoiceResponses::GetLastReasonTick(), 5);
  eng::Vec3 position;
  ASSERT_TRUE(ASoundRegistry::Get()->GetSample(first)->GetPosition(position));
  EXPECT_EQ(position, at);
  // A second person in the same tick stays silent.
  EXPECT_EQ(reasons.PlayReasonResponse(u"injured", "female", 0, at), 0);
  host.tick = 6;
  EXPECT_GT(reasons.PlayReasonResponse(u"injured", "female", 0, at), 0);

  struct Case {
    const char16_t* reason;
    const char* voice;
    int variant;
  };
  const Case silent[] = {{u"injured", "male", -1}, {u"mute", "male", 0}, {u"unknown", "male", 0}, {u"injured", "nobody", 0}};
  for (const Case& c : silent) {
    ++host.tick;
    EXPECT_EQ(reasons.PlayReasonResponse(c.reason, c.voice, c.variant, at), 0);
  }
  // Nothing played in those ticks, so the last cry's tick is still 6.
  EXPECT_EQ(EVoiceResponses::GetLastReasonTick(), 6);
  // With variant 3 and recordings only in folders 0 and 1, folder 1 answers.
  const int fallback = reasons.PlayReasonResponse(u"injured", "male", 3, at);
  ASSERT_GT(fallback, 0);
  EXPECT_EQ(std::string(ASoundRegistry::Get()->GetSample(fallback)->GetUrl().ToNarrow().GetText()),
            "mod:/Audio/fx/voices/male/1/scream01.wav");
}

TEST_F(VoiceResponsesTest, NoCryInTickZeroUntilOneHasPlayedElsewhere) {
  host.tick = 0;
  EXPECT_EQ(reasons.PlayReasonResponse(u"injured", "male", 0, eng::Vec3{}), 0);
  host.tick = 1;
  EXPECT_GT(reasons.PlayReasonResponse(u"injured", "male", 0, eng::Vec3{}), 0);
  host.tick = 0;
  EXPECT_GT(reasons.PlayReasonResponse(u"injured", "male", 0, eng::Vec3{}), 0);
}

}  // namespace
}  // namespace audiotest
