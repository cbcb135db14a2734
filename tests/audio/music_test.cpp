// The music player: the soundtrack file, the choice of a piece by level, fades, transitions,
// next-chains, pausing and the volume, on fake streams and a clock the test steps; and one run
// on the audio manager's real streams through the loopback device.
#include "audio/music.h"

#include <map>
#include <memory>
#include <string>

#include "audio/stream.h"
#include "audio_test_support.h"
#include "baselib/command.h"
#include "baselib/moddevice.h"

namespace audiotest {
namespace {

// What the player did to one stream; kept after the stream is destroyed.
struct FakeStreamState {
  std::u16string url;
  bool playing = false;
  bool loop = false;
  bool paused = false;
  bool destroyed = false;
  int plays = 0;
  int volume = -10000;
  float time = 0.0f;
  float total = 60.0f;
  float startTime = -1.0f;
};

class FakeStream final : public AMusicStream {
 public:
  explicit FakeStream(std::shared_ptr<FakeStreamState> state) : s(std::move(state)) {}
  ~FakeStream() override { s->destroyed = true; }
  bool Play(bool loop) override {
    s->playing = true;
    s->paused = false;
    s->loop = loop;
    ++s->plays;
    return true;
  }
  void Stop() override { s->playing = s->paused = false; }
  void Pause() override {
    if (!s->playing) return;
    s->playing = false;
    s->paused = true;
  }
  void Continue() override {
    // As the real stream: a silenced stream stays paused.
    if (!s->paused || s->volume <= -10000) return;
    s->paused = false;
    s->playing = true;
  }
  bool IsPlaying() const override { return s->playing; }
  void SetVolume(int hundredthsDb) override { s->volume = hundredthsDb; }
  bool GetTime(float& seconds) const override {
    seconds = s->time;
    return true;
  }
  void SetStartTime(float seconds) override { s->startTime = seconds; }
  float GetTotalTime() const override { return s->total; }

 private:
  std::shared_ptr<FakeStreamState> s;
};

class FakeStreamSource final : public AMusicStreamSource {
 public:
  std::unique_ptr<AMusicStream> CreateStream(const char16_t* url) override {
    const std::u16string name(url);
    if (name.find(u"missing") != std::u16string::npos) return nullptr;
    auto state = std::make_shared<FakeStreamState>();
    state->url = name;
    const auto total = totals.find(name);
    if (total != totals.end()) state->total = total->second;
    made.push_back(state);
    return std::make_unique<FakeStream>(state);
  }
  // The newest stream of a file.
  std::shared_ptr<FakeStreamState> Last(const std::u16string& url) const {
    for (auto it = made.rbegin(); it != made.rend(); ++it)
      if ((*it)->url == url) return *it;
    return nullptr;
  }
  int Count(const std::u16string& url) const {
    int n = 0;
    for (const auto& state : made) n += state->url == url;
    return n;
  }
  std::vector<std::shared_ptr<FakeStreamState>> made;
  std::map<std::u16string, float> totals;
};

const char* kSoundtracks = R"(<?xml version="1.0"?>
<Soundtracks>
  <soundtrack name="Levels">
    <music file="calm.ogg" level="0.0" id="calm" next="calm"/>
    <music file="middle.ogg" level="0.5" id="middle" next="middle"/>
    <music file="hectic.ogg" level="1.0" id="hectic" next="hectic"/>
  </soundtrack>
  <soundtrack name="Near">
    <music file="zero.ogg" level="0.0" id="zero" next="zero"/>
    <music file="near.ogg" level="0.05" id="near" next="near"/>
  </soundtrack>
  <soundtrack name="Fades">
    <music file="quiet.ogg" level="0.0" id="quiet" next="quiet">
      <transition target="1.0" mode="fade_start"/>
      <transition target="0.5" mode="SHORTFADE_SYNC"/>
      <transition target="0.5" mode="start"/>
    </music>
    <music file="half.ogg" level="0.5" id="half" next="half"/>
    <music file="loud.ogg" level="1.0" id="loud" next="loud"/>
  </soundtrack>
  <soundtrack name="Bridge">
    <music file="before.ogg" level="0.0" id="before" next="before">
      <transition target="1.0" mode="fade_start" file="bridge.ogg"/>
    </music>
    <music file="after.ogg" level="1.0" id="after" next="after"/>
  </soundtrack>
  <soundtrack name="Chain">
    <music file="intro.ogg" level="0.0" id="intro" next="main"/>
    <music file="main.ogg" level="0.3" id="main" next="stop"/>
    <music file="unnamed.ogg" level="0.8"/>
    <music file="detour.ogg" level="0.9" id="detour" next="prev"/>
  </soundtrack>
  <soundtrack name="levels">
    <music file="second.ogg" level="0.0"/>
  </soundtrack>
  <soundtrack><music file="nameless.ogg"/></soundtrack>
  <soundtrack name="Defaults">
    <music level="0.2" id="nofile"/>
    <music file="plain.ogg"/>
  </soundtrack>
</Soundtracks>
)";

class MusicTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    a_musicvolume.SetFloat(1.0f);  // music volume 0 dB: slot volumes are the fade alone
    ASSERT_NE(MusicPlayer::Create(), nullptr);
    player = MusicPlayer::Get();
    player->SetStreamSource(&streams);
    player->SetClock(&ticks);
    ASSERT_TRUE(player->LoadSoundtracks(WriteFile("soundtracks.xml", kSoundtracks).GetText()));
  }
  void TearDown() override {
    MusicPlayer::Destroy();
    zq_musiclevel.SetFloat(0.0f);
    AudioFixture::TearDown();
  }
  // One update after `ms` milliseconds of the tick count.
  void Step(int ms) {
    ticks.Advance(ms / 1000.0);
    player->Update();
  }
  // The first update only notes the time.
  void Start(const char* soundtrack, float level) {
    player->PlaySoundtrack(soundtrack, level);
    player->Update();
  }
  const MusicPlayer::Slot& SlotOf(const std::u16string& url) {
    for (int i = 0; i < MusicPlayer::kSlotCount; ++i) {
      const MusicPlayer::Slot& slot = player->GetSlot(i);
      if (slot.piece != nullptr && std::u16string(slot.piece->file.GetText()) == url) return slot;
    }
    static const MusicPlayer::Slot none;
    return none;
  }

  FakeStreamSource streams;
  eng::ManualClock ticks{50.0};
  MusicPlayer* player = nullptr;
};

TEST_F(MusicTest, SoundtrackFileIsReadWithDefaultsAndFirstWins) {
  EXPECT_EQ(player->GetSoundtrackCount(), 6);  // the nameless one and the second "levels" dropped
  const Soundtrack* levels = player->FindSoundtrack("LEVELS");
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->pieces.size(), 3u);
  EXPECT_TRUE(levels->pieces[0].file == BLWString(u"calm.ogg"));
  const Soundtrack* defaults = player->FindSoundtrack("Defaults");
  ASSERT_NE(defaults, nullptr);
  ASSERT_EQ(defaults->pieces.size(), 1u);  // the piece without a file is dropped
  EXPECT_EQ(defaults->pieces[0].level, 0.5f);
  EXPECT_TRUE(defaults->pieces[0].id.IsEmpty());
  EXPECT_TRUE(defaults->pieces[0].next.IsEmpty());

  const MusicEntry& quiet = player->FindSoundtrack("Fades")->pieces[0];
  ASSERT_EQ(quiet.transitions.size(), 2u);
  EXPECT_EQ(quiet.transitions.at(1.0f).mode, kMusicFadeStart);
  EXPECT_EQ(quiet.transitions.at(0.5f).mode, kMusicShortFadeSync);  // the first of a target wins
  EXPECT_TRUE(quiet.transitions.at(0.5f).file.IsEmpty());

  struct ModeCase {
    const char16_t* text;
    int mode;
  };
  const ModeCase modes[] = {{u"fade_start", 0}, {u"Fade_Sync", 1}, {u"shortfade_start", 2}, {u"shortfade_sync", 3},
                            {u"start", 4},      {u"fade", 4},      {u"", 4}};
  for (const ModeCase& c : modes) EXPECT_EQ(MusicPlayer::ParseMode(BLWString(c.text)), c.mode);

  // A missing file says so; what was loaded stays.
  EXPECT_FALSE(player->LoadSoundtracks(u"mod:Audio/Soundtracks/none.xml"));
  EXPECT_TRUE(console_.Printed("?Could not open mod:Audio/Soundtracks/none.xml"));
  EXPECT_EQ(player->GetSoundtrackCount(), 6);
  EXPECT_EQ(player->FindSoundtrack("Nothing"), nullptr);
}

TEST_F(MusicTest, PieceIsChosenByLevel) {
  struct Case {
    float level;
    const char16_t* file;  // null: none fits
  };
  const Case cases[] = {
      {0.45f, u"calm.ogg"},     // 0.5 is 0.05 above: only 0.0 qualifies
      {0.495f, u"middle.ogg"},  // 0.5 is 0.005 above and nearest
      {0.51f, u"middle.ogg"},   {0.0f, u"calm.ogg"},  {0.9f, u"middle.ogg"},
      {0.991f, u"hectic.ogg"},  {3.0f, u"hectic.ogg"}, {-0.5f, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    console_.Clear();
    player->PlaySoundtrack("Levels", c.level);
    EXPECT_EQ(zq_musiclevel.GetFloat(), c.level);
    EXPECT_EQ(player->GetCurrentLevel(), c.level);
    const MusicPlayer::Slot& slot = player->GetSlot(0);
    if (c.file == nullptr) {
      EXPECT_EQ(slot.stream, nullptr);
      EXPECT_TRUE(console_.Printed("?No music entry found for level -0.500000"));
      continue;
    }
    ASSERT_NE(slot.piece, nullptr);
    EXPECT_TRUE(slot.piece->file == BLWString(c.file));
    EXPECT_EQ(slot.state, MusicPlayer::kPlaying);
    EXPECT_EQ(slot.fade, 1.0f);
    const auto stream = streams.Last(c.file);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->playing);
    EXPECT_TRUE(stream->loop);  // next names the piece itself
    EXPECT_EQ(stream->volume, 0);
  }
  EXPECT_EQ(player->GetSoundtrackName(), BLString("Levels"));
  // An unknown soundtrack does nothing at all.
  player->PlaySoundtrack("Unknown", 0.0f);
  EXPECT_EQ(player->GetSoundtrackName(), BLString("Levels"));
  // The no-loop flag plays a looping piece once.
  player->PlaySoundtrack("Levels", 0.0f, true);
  EXPECT_FALSE(streams.Last(u"calm.ogg")->loop);
}

TEST_F(MusicTest, LevelChangesBelowTheThresholdAreIgnored) {
  Start("Near", 0.0f);
  ASSERT_NE(streams.Last(u"zero.ogg"), nullptr);
  // 0.04 away: "near" would fit, but the change is too small.
  player->SetLevel(0.04f);
  Step(100);
  EXPECT_EQ(streams.Count(u"near.ogg"), 0);
  EXPECT_EQ(player->GetCurrentLevel(), 0.0f);
  // 0.05 away switches; mode "start" stops the old piece.
  player->SetLevel(0.05f);
  Step(100);
  ASSERT_EQ(streams.Count(u"near.ogg"), 1);
  EXPECT_EQ(player->GetCurrentLevel(), 0.05f);
  EXPECT_TRUE(streams.Last(u"zero.ogg")->destroyed);
  EXPECT_EQ(player->GetSlot(0).state, MusicPlayer::kPlaying);
  EXPECT_EQ(player->GetActiveSlot(), 0);
}

TEST_F(MusicTest, UpdatesComeAtMostTenTimesASecond) {
  Start("Fades", 0.0f);
  player->SetLevel(1.0f);
  Step(99);  // too early: nothing happens, the time keeps counting
  EXPECT_EQ(streams.Count(u"loud.ogg"), 0);
  Step(1);
  EXPECT_EQ(streams.Count(u"loud.ogg"), 1);
  const float fade = SlotOf(u"loud.ogg").fade;
  Step(50);
  EXPECT_EQ(SlotOf(u"loud.ogg").fade, fade);
}

TEST_F(MusicTest, FadesFollowTheLogarithmicCurve) {
  struct CurveCase {
    float fade;
    int volume;
  };
  const CurveCase curve[] = {{0.0f, -2500}, {0.5f, -949}, {0.25f, -1606}, {0.75f, -430}, {1.0f, 0}};
  for (const CurveCase& c : curve) EXPECT_EQ(MusicPlayer::FadeAttenuation(c.fade), c.volume) << c.fade;

  Start("Fades", 0.0f);
  player->SetLevel(1.0f);  // fade_start: slow fade-in, slow fade-out
  Step(100);
  const MusicPlayer::Slot& in = SlotOf(u"loud.ogg");
  const MusicPlayer::Slot& out = SlotOf(u"quiet.ogg");
  EXPECT_EQ(in.state, MusicPlayer::kFadeIn);
  EXPECT_EQ(in.fade, 0.0f);
  EXPECT_EQ(streams.Last(u"loud.ogg")->volume, -10000);
  EXPECT_EQ(out.state, MusicPlayer::kFadeOut);
  EXPECT_EQ(player->GetActiveSlot(), &in - &player->GetSlot(0));
  // 1250 ms later the fade is 0.5: 0 dB − 9.49 dB.
  Step(1250);
  EXPECT_FLOAT_EQ(in.fade, 0.5f);
  EXPECT_EQ(streams.Last(u"loud.ogg")->volume, -949);
  EXPECT_FLOAT_EQ(out.fade, 0.75f);  // 1250 / 5000 ms out
  EXPECT_EQ(streams.Last(u"quiet.ogg")->volume, MusicPlayer::FadeAttenuation(0.75f));
  // At 2500 ms the fade is full; the next update plays it at the music volume.
  Step(1250);
  EXPECT_EQ(in.fade, 1.0f);
  EXPECT_EQ(in.state, MusicPlayer::kFadeIn);
  Step(100);
  EXPECT_EQ(in.state, MusicPlayer::kPlaying);
  EXPECT_EQ(streams.Last(u"loud.ogg")->volume, 0);
  // The old piece fades out over five seconds and is destroyed.
  Step(2500);
  Step(100);
  EXPECT_TRUE(streams.Last(u"quiet.ogg")->destroyed);
  EXPECT_EQ(SlotOf(u"quiet.ogg").stream, nullptr);
}

TEST_F(MusicTest, SyncModesStartAtThePositionAndFadeQuickly) {
  Start("Fades", 0.0f);
  streams.Last(u"quiet.ogg")->time = 12.5f;
  player->SetLevel(0.5f);  // shortfade_sync
  Step(100);
  const auto half = streams.Last(u"half.ogg");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->startTime, 12.5f);
  EXPECT_EQ(SlotOf(u"half.ogg").state, MusicPlayer::kQuickFadeIn);
  EXPECT_EQ(SlotOf(u"quiet.ogg").state, MusicPlayer::kQuickFadeOut);
  Step(450);  // 450 / 900 ms
  EXPECT_FLOAT_EQ(SlotOf(u"half.ogg").fade, 0.5f);
  EXPECT_FLOAT_EQ(SlotOf(u"quiet.ogg").fade, 0.75f);  // 450 / 1800 ms
}

TEST_F(MusicTest, TransitionPieceLeadsToItsTargetThreeSecondsBeforeItsEnd) {
  streams.totals[u"bridge.ogg"] = 10.0f;
  Start("Bridge", 0.0f);
  player->SetLevel(1.0f);
  Step(100);
  const auto bridge = streams.Last(u"bridge.ogg");
  ASSERT_NE(bridge, nullptr);
  const MusicPlayer::Slot& bridgeSlot = SlotOf(u"bridge.ogg");
  ASSERT_NE(bridgeSlot.piece, nullptr);
  EXPECT_EQ(bridgeSlot.piece->id, BLString("-1"));
  EXPECT_EQ(bridgeSlot.piece->next, BLString("after"));
  EXPECT_FALSE(bridge->loop);
  EXPECT_EQ(streams.Count(u"after.ogg"), 0);

  bridge->time = 6.9f;  // 3.1 s left
  Step(100);
  EXPECT_EQ(streams.Count(u"after.ogg"), 0);
  bridge->time = 7.0f;  // 3.0 s left
  Step(100);
  ASSERT_EQ(streams.Count(u"after.ogg"), 1);
  const MusicPlayer::Slot& after = SlotOf(u"after.ogg");
  EXPECT_NE(&after, &bridgeSlot);
  EXPECT_EQ(after.state, MusicPlayer::kFadeIn);
  EXPECT_EQ(streams.Last(u"after.ogg")->volume, -10000);
  EXPECT_EQ(player->GetActiveSlot(), &after - &player->GetSlot(0));
  EXPECT_EQ(player->GetCurrentLevel(), 1.0f);
  EXPECT_EQ(bridgeSlot.piece->next, BLString("stop"));  // this runs once
  Step(100);
  EXPECT_EQ(streams.Count(u"after.ogg"), 1);
  // The bridge fades in to its end and plays out; nothing follows it.
  Step(2500);
  Step(100);
  EXPECT_EQ(bridgeSlot.state, MusicPlayer::kPlaying);
  bridge->playing = false;
  Step(100);
  EXPECT_TRUE(bridge->destroyed);
  EXPECT_EQ(streams.Count(u"after.ogg"), 1);
  EXPECT_TRUE(streams.Last(u"after.ogg")->playing);
}

TEST_F(MusicTest, EndedPiecesChainToTheirNext) {
  Start("Chain", 0.0f);
  auto intro = streams.Last(u"intro.ogg");
  ASSERT_NE(intro, nullptr);
  EXPECT_FALSE(intro->loop);
  intro->playing = false;  // played to its end
  Step(100);
  EXPECT_TRUE(intro->destroyed);
  auto main = streams.Last(u"main.ogg");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->playing);
  EXPECT_EQ(main->volume, 0);
  EXPECT_EQ(player->GetSlot(0).state, MusicPlayer::kPlaying);
  EXPECT_FLOAT_EQ(zq_musiclevel.GetFloat(), 0.3f);  // the level follows the piece
  EXPECT_EQ(player->GetPreviousId(), BLString("main"));
  // "stop": nothing follows.
  main->playing = false;
  Step(100);
  EXPECT_EQ(player->GetSlot(0).stream, nullptr);
  EXPECT_EQ(streams.made.size(), 2u);

  // An empty next leads to the first piece whose id is empty; "prev" to the piece before.
  player->PlaySoundtrack("Chain", 0.9f);
  auto detour = streams.Last(u"detour.ogg");
  ASSERT_NE(detour, nullptr);
  EXPECT_EQ(player->GetPreviousId(), BLString("main"));  // a "prev" piece is not noted
  detour->playing = false;
  Step(100);
  ASSERT_NE(streams.Last(u"main.ogg"), nullptr);
  EXPECT_EQ(streams.Count(u"main.ogg"), 2);
  player->PlaySoundtrack("Chain", 0.8f);
  streams.Last(u"unnamed.ogg")->playing = false;
  Step(100);
  EXPECT_EQ(streams.Count(u"unnamed.ogg"), 2);
}

TEST_F(MusicTest, MusicVolumeZeroPausesAndBringsBackEverySlot) {
  Start("Fades", 0.0f);
  player->SetLevel(1.0f);
  Step(100);
  const auto quiet = streams.Last(u"quiet.ogg");
  const auto loud = streams.Last(u"loud.ogg");
  Step(500);
  a_musicvolume.SetFloat(0.0f);
  Step(100);
  EXPECT_TRUE(quiet->paused);
  EXPECT_TRUE(loud->paused);
  EXPECT_EQ(SlotOf(u"loud.ogg").state, MusicPlayer::kPaused);
  EXPECT_EQ(SlotOf(u"loud.ogg").savedState, MusicPlayer::kFadeIn);
  const float fade = SlotOf(u"loud.ogg").fade;
  Step(1000);
  EXPECT_EQ(SlotOf(u"loud.ogg").fade, fade);  // paused slots do not fade
  // A new piece started while the volume is 0 starts paused.
  player->PlaySoundtrack("Levels", 0.0f);
  EXPECT_TRUE(streams.Last(u"calm.ogg")->paused || !streams.Last(u"calm.ogg")->playing);
  EXPECT_EQ(player->GetSlot(0).state, MusicPlayer::kPaused);

  // Back above 0: the piece goes on where it was (it is not taken for ended and restarted).
  a_musicvolume.SetFloat(0.5f);  // -600
  Step(100);
  EXPECT_EQ(player->GetSlot(0).state, MusicPlayer::kPlaying);
  EXPECT_TRUE(streams.Last(u"calm.ogg")->playing);
  EXPECT_EQ(streams.Last(u"calm.ogg")->volume, -600);
  Step(100);
  EXPECT_EQ(streams.Count(u"calm.ogg"), 1);
}

TEST_F(MusicTest, PauseCommandsStopTheUpdateUntilResumed) {
  Start("Fades", 0.0f);
  player->SetLevel(1.0f);
  Step(100);
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_pausemusic"));
  EXPECT_TRUE(player->IsPaused());
  EXPECT_TRUE(streams.Last(u"loud.ogg")->paused);
  EXPECT_TRUE(streams.Last(u"quiet.ogg")->paused);
  Step(1000);
  EXPECT_EQ(SlotOf(u"loud.ogg").fade, 0.0f);
  // A soundtrack started while paused stays paused.
  player->PlaySoundtrack("Levels", 1.0f);
  EXPECT_EQ(player->GetSlot(0).state, MusicPlayer::kPaused);
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_resumemusic"));
  EXPECT_FALSE(player->IsPaused());
  EXPECT_TRUE(streams.Last(u"hectic.ogg")->playing);
  EXPECT_EQ(player->GetSlot(0).state, MusicPlayer::kPlaying);
}

TEST_F(MusicTest, SlotVolumeStaysWithinSilenceAndFull) {
  a_musicvolume.SetFloat(0.0001f);  // -7972: with a fade of 0 the sum is below silence
  Start("Fades", 0.0f);
  EXPECT_EQ(streams.Last(u"quiet.ogg")->volume, -7972);
  player->SetLevel(1.0f);
  Step(100);
  Step(100);
  EXPECT_GE(streams.Last(u"loud.ogg")->volume, -10000);
  EXPECT_EQ(streams.Last(u"loud.ogg")->volume, -10000);  // -7972 + A(0.04) = -10300, kept at -10000
  EXPECT_GE(streams.Last(u"quiet.ogg")->volume, -10000);
}

TEST_F(MusicTest, PiecesWhoseStreamFailsLeaveTheSlotEmpty) {
  const char* file = R"(<s><soundtrack name="Broken">
      <music file="missing.ogg" level="0"/><music file="fine.ogg" level="1" id="fine" next="fine"/>
    </soundtrack></s>)";
  ASSERT_TRUE(player->LoadSoundtracks(WriteFile("broken.xml", file).GetText()));
  Start("Broken", 0.0f);
  EXPECT_EQ(player->GetSlot(0).stream, nullptr);
  EXPECT_EQ(player->GetRemainingTime(), 0.0f);
  player->SetLevel(1.0f);
  Step(100);
  EXPECT_NE(streams.Last(u"fine.ogg"), nullptr);
  streams.Last(u"fine.ogg")->time = 20.0f;
  EXPECT_EQ(player->GetRemainingTime(), 40.0f);
}

// The game's own soundtrack file reads, and every piece it names exists.
TEST_F(MusicTest, GameSoundtracksNameGeneratedPieces) {
  FSDeviceMod mod;
  EXPECT_TRUE(player->ReloadSoundtracks());
  for (const char* name : {"default", "finale"}) {
    SCOPED_TRACE(name);
    const Soundtrack* soundtrack = player->FindSoundtrack(name);
    ASSERT_NE(soundtrack, nullptr);
    for (const MusicEntry& piece : soundtrack->pieces) {
      EXPECT_TRUE(BLFileSystem::Exists(piece.file.GetText())) << piece.file.ToNarrow().GetText();
      for (const auto& [target, transition] : piece.transitions) {
        if (!transition.file.IsEmpty()) {
          EXPECT_TRUE(BLFileSystem::Exists(transition.file.GetText()));
        }
      }
    }
  }
}

// The real thing: the player's piece plays through the audio manager's stream on the loopback
// device, and its fade-out ends with the stream destroyed.
class MusicOnDeviceTest : public AudioFixture {};

TEST_F(MusicOnDeviceTest, SoundtrackPlaysThroughTheLoopbackDevice) {
  a_musicvolume.SetFloat(1.0f);
  ASSERT_NE(MusicPlayer::Create(), nullptr);
  MusicPlayer* player = MusicPlayer::Get();
  player->SetClock(&clock_);
  const char* file = R"(<s><soundtrack name="Test">
      <music file="base:Audio/Test/sweep_5s.ogg" level="0" id="a" next="a"/>
      <music file="base:Audio/Test/tone_1s.ogg" level="1" id="b" next="b"/>
    </soundtrack></s>)";
  ASSERT_TRUE(player->LoadSoundtracks(WriteFile("test.xml", file).GetText()));
  player->PlaySoundtrack("Test", 0.0f);
  ASSERT_NE(player->GetSlot(0).stream, nullptr);
  EXPECT_EQ(AManager::Get()->GetStreamCount(), 1);
  for (int i = 0; i < 20; ++i) {
    clock_.Advance(0.1);
    UpdateAudio();
    player->Update();
  }
  EXPECT_TRUE(player->GetSlot(0).stream->IsPlaying());
  EXPECT_GT(Rms(Mix(2205), 2, 0), 1000.0);
  float position = 0.0f;
  EXPECT_TRUE(player->GetSlot(0).stream->GetTime(position));
  EXPECT_GT(player->GetRemainingTime(), 0.0f);
  // A change to the other piece: the first stops and its stream goes away.
  zq_musiclevel.SetFloat(1.0f);
  for (int i = 0; i < 80; ++i) {
    clock_.Advance(0.1);
    UpdateAudio();
    player->Update();
  }
  EXPECT_EQ(AManager::Get()->GetStreamCount(), 1);
  EXPECT_GT(Rms(Mix(2205), 2, 0), 1000.0);
  // The player outliving the audio layer touches no destroyed stream.
  DeInitAudio();
  player->PauseAll();
  player->StopAll();
  MusicPlayer::Destroy();
  zq_musiclevel.SetFloat(0.0f);
  ASSERT_TRUE(InitAudio());
}

}  // namespace
}  // namespace audiotest
