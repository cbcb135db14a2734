// Ambient sound areas: loudness from the share of visible cells, the eleven-cell threshold, the
// three fire loops, the volume factors and their savegame form, pausing and the commands. The
// scene is a fake view; the sounds are the game's generated ambient loops.
#include "audio/ambient.h"

#include <cmath>
#include <memory>

#include "audio_test_support.h"
#include "baselib/moddevice.h"
#include "baselib/archive.h"
#include "baselib/command.h"

namespace audiotest {
namespace {

class FakeAmbientView final : public EAmbientSceneView {
 public:
  void CountVisibleAmbience(int* out, int& visibleCells, int& burningCells) const override {
    for (int i = 0; i < EAmbientSounds::kMaxSounds; ++i) out[i] = counts[i];
    visibleCells = visible;
    burningCells = burning;
    ++calls;
  }
  bool IsBeforeFirstTick() const override { return beforeFirstTick; }
  bool IsShuttingDown() const override { return shuttingDown; }
  int counts[EAmbientSounds::kMaxSounds] = {};
  int visible = 0;
  int burning = 0;
  bool beforeFirstTick = false;
  bool shuttingDown = false;
  mutable int calls = 0;
};

class AmbientTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    a_2dvolume.SetFloat(1.0f);  // master 0 dB: volumes are the coverage alone
    mod_ = std::make_unique<FSDeviceMod>();  // "mod:" reads the data tree, as in the game
    EAmbientSounds::SetView(&view);
    ASSERT_TRUE(sounds.Initialize());
    EAmbientSounds::SetSceneInstance(&sounds);
  }
  void TearDown() override {
    sounds.Destroy();
    EAmbientSounds::SetView(nullptr);
    mod_.reset();
    zq_ambientsound.SetBool(true);
    AudioFixture::TearDown();
  }
  bool Playing(ASample* sample) const { return sample != nullptr && sample->IsPlaying(); }
  // Which fire loop plays: 0 small, 1 medium, 2 large, -1 none.
  int FireLoop() const {
    int loop = -1;
    for (int i = 0; i < EAmbientSounds::kFireLoops; ++i) {
      if (!Playing(sounds.GetFireSample(i))) continue;
      EXPECT_EQ(loop, -1) << "two fire loops at once";
      loop = i;
    }
    return loop;
  }

  FakeAmbientView view;
  EAmbientSounds sounds;
  std::unique_ptr<FSDeviceMod> mod_;
};

TEST_F(AmbientTest, SoundsAreAddedOnceByNameWithTheirBits) {
  for (int i = 0; i < EAmbientSounds::kFireLoops; ++i) EXPECT_NE(sounds.GetFireSample(i), nullptr) << i;
  EXPECT_EQ(sounds.AddSound(BLWString(u"birds.wav")), 1);
  EXPECT_EQ(sounds.AddSound(BLWString(u"traffic.wav")), 2);
  int mask = 0;
  EXPECT_TRUE(sounds.FindSound(BLWString(u"BIRDS.WAV"), mask));
  EXPECT_EQ(mask, 1);
  EXPECT_FALSE(sounds.FindSound(BLWString(u"water.wav"), mask));
  // A sound that cannot be loaded keeps its place in the list without a sample.
  EXPECT_EQ(sounds.AddSound(BLWString(u"missing.wav")), -1);
  EXPECT_TRUE(sounds.FindSound(BLWString(u"missing.wav"), mask));
  EXPECT_EQ(mask, 4);
  EXPECT_EQ(sounds.GetSample(2), nullptr);
  // A name leading out of the ambient folder is refused the same way.
  EXPECT_EQ(sounds.AddSound(BLWString(u"../Ambient/birds.wav")), -1);
  EXPECT_EQ(sounds.GetSample(3), nullptr);
  // At most 32 sounds.
  while (sounds.GetSoundCount() < EAmbientSounds::kMaxSounds) sounds.AddSound(BLWString(u"water.wav"));
  EXPECT_EQ(sounds.AddSound(BLWString(u"water.wav")), -1);
  EXPECT_EQ(sounds.GetSoundCount(), EAmbientSounds::kMaxSounds);
}

TEST_F(AmbientTest, LoudnessFollowsTheShareOfVisibleCells) {
  ASSERT_EQ(sounds.AddSound(BLWString(u"birds.wav")), 1);
  ASSERT_EQ(sounds.AddSound(BLWString(u"traffic.wav")), 2);
  view.visible = 99;
  struct Case {
    int cells;
    bool plays;
    int volume;  // when it plays
  };
  const Case cases[] = {
      {10, false, 0},
      {11, true, -4134},   // x = 11 / 100
      {50, true, -1899},   // x = 0.5
      {100, true, -700},   // x = 1 gives 0, kept 7 dB down
      {0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    view.counts[0] = c.cells;
    view.counts[1] = 11;
    sounds.Update();
    EXPECT_EQ(Playing(sounds.GetSample(0)), c.plays);
    if (c.plays) {
      EXPECT_EQ(sounds.GetSample(0)->GetVolume(), c.volume);
    }
    EXPECT_TRUE(Playing(sounds.GetSample(1)));
  }
  EXPECT_EQ(EAmbientSounds::CoverageVolume(0.11f, 0), -4134);
  EXPECT_EQ(EAmbientSounds::CoverageVolume(0.5f, -700), -1899);
  EXPECT_EQ(EAmbientSounds::CoverageVolume(0.99f, -500), -500);
  // The factor scales the coverage; 0 silences the sound.
  view.counts[0] = 100;
  sounds.SetVolume(BLWString(u"Birds.wav"), 0.5f);
  sounds.Update();
  EXPECT_EQ(sounds.GetSample(0)->GetVolume(), -1899);
  sounds.SetVolume(BLWString(u"birds.wav"), 0.0f);
  sounds.Update();
  EXPECT_FALSE(Playing(sounds.GetSample(0)));
  // The 2D category volume is the master: -600 at 0.5; at 0 everything stops.
  sounds.SetVolume(BLWString(u"birds.wav"), 1.0f);
  a_2dvolume.SetFloat(0.5f);
  sounds.Update();
  EXPECT_EQ(sounds.GetSample(0)->GetVolume(), -1300);  // -600 - 700
  a_2dvolume.SetFloat(0.0f);
  sounds.Update();
  EXPECT_FALSE(Playing(sounds.GetSample(0)));
  EXPECT_FALSE(Playing(sounds.GetSample(1)));
  a_2dvolume.SetFloat(1.0f);
  sounds.Update();
  EXPECT_TRUE(Playing(sounds.GetSample(0)));
  // And it is heard.
  Mix(1024);
  EXPECT_GT(Rms(Mix(4410), 2, 0), 50.0);
}

TEST_F(AmbientTest, FireLoopFollowsTheShareOfBurningCells) {
  struct Case {
    int visible;
    int burning;
    int loop;
  };
  const Case cases[] = {{100, 6, 0}, {100, 30, 1}, {100, 60, 2}, {100, 5, -1}, {100, 25, 0},
                        {100, 50, 1}, {100, 0, -1}, {0, 0, -1},  {10, 10, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.burning) + " of " + std::to_string(c.visible));
    view.visible = c.visible;
    view.burning = c.burning;
    sounds.Update();
    EXPECT_EQ(FireLoop(), c.loop);
  }
  // Volumes: the small loop counts against half of the visible cells; caps at -500.
  view.visible = 99;
  view.burning = 6;
  sounds.Update();
  EXPECT_EQ(sounds.GetFireSample(0)->GetVolume(), EAmbientSounds::CoverageVolume(0.12f, -500));
  view.burning = 30;
  sounds.Update();
  EXPECT_EQ(sounds.GetFireSample(1)->GetVolume(), EAmbientSounds::CoverageVolume(0.3f, -500));
  view.burning = 99;
  sounds.Update();
  EXPECT_EQ(sounds.GetFireSample(2)->GetVolume(), -500);
}

TEST_F(AmbientTest, NothingPlaysBeforeTheFirstTickWhilePausedOrSwitchedOff) {
  ASSERT_EQ(sounds.AddSound(BLWString(u"birds.wav")), 1);
  view.visible = 50;
  view.counts[0] = 40;
  view.burning = 40;
  sounds.Update();
  ASSERT_TRUE(Playing(sounds.GetSample(0)));
  view.beforeFirstTick = true;
  sounds.Update();
  EXPECT_FALSE(Playing(sounds.GetSample(0)));
  EXPECT_EQ(FireLoop(), -1);
  view.beforeFirstTick = false;

  // Paused by the command: everything holds, updates do nothing.
  sounds.Update();
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_pauseambient"));
  EXPECT_TRUE(sounds.IsPaused());
  EXPECT_FALSE(Playing(sounds.GetSample(0)));
  const int calls = view.calls;
  sounds.Update();
  EXPECT_EQ(view.calls, calls);
  // Resumed: the update runs at once and stops what should not play.
  view.burning = 0;
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_resumeambient"));
  EXPECT_FALSE(sounds.IsPaused());
  EXPECT_TRUE(Playing(sounds.GetSample(0)));
  EXPECT_EQ(FireLoop(), -1);

  // The registry paused as a whole (zq_pausesounds) holds the ambience too.
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_pausesounds"));
  EXPECT_TRUE(ASoundRegistry::Get()->IsPaused());
  sounds.Update();
  EXPECT_EQ(view.calls, calls + 1);
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_resumesounds"));
  EXPECT_FALSE(ASoundRegistry::Get()->IsPaused());

  zq_ambientsound.SetBool(false);
  sounds.UpdateOrStop();
  EXPECT_FALSE(Playing(sounds.GetSample(0)));
  zq_ambientsound.SetBool(true);
  sounds.UpdateOrStop();
  EXPECT_TRUE(Playing(sounds.GetSample(0)));

  // Shutting down: nothing changes any more.
  view.shuttingDown = true;
  view.counts[0] = 0;
  sounds.Update();
  EXPECT_TRUE(Playing(sounds.GetSample(0)));
}

TEST_F(AmbientTest, FactorsTravelWithTheSavegame) {
  ASSERT_EQ(sounds.AddSound(BLWString(u"birds.wav")), 1);
  ASSERT_EQ(sounds.AddSound(BLWString(u"traffic.wav")), 2);
  sounds.SetVolume(BLWString(u"birds.wav"), 0.25f);
  const std::string path = (temp_ / "ambient.sav").string();
  {
    BLArchive archive;
    archive.SetTyped(true);
    ASSERT_TRUE(archive.OpenWrite(path.c_str(), "A", 1, BLFM_WRITE));
    ASSERT_TRUE(sounds.Write(archive));
    ASSERT_TRUE(archive.Close());
  }
  // The next map uses birds and water; traffic's factor has nowhere to go.
  sounds.Clear();
  EXPECT_EQ(sounds.GetSoundCount(), 0);
  ASSERT_EQ(sounds.AddSound(BLWString(u"water.wav")), 1);
  ASSERT_EQ(sounds.AddSound(BLWString(u"BIRDS.wav")), 2);
  {
    BLArchive archive;
    ASSERT_TRUE(archive.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
    ASSERT_TRUE(sounds.Read(archive));
  }
  EXPECT_EQ(sounds.GetFactor(0), 1.0f);
  EXPECT_EQ(sounds.GetFactor(1), 0.25f);

  // A damaged record (a count beyond 32) changes nothing.
  {
    BLArchive archive;
    archive.SetTyped(true);
    ASSERT_TRUE(archive.OpenWrite(path.c_str(), "A", 1, BLFM_WRITE));
    archive.WriteInt32(1000);
    ASSERT_TRUE(archive.Close());
  }
  BLArchive archive;
  ASSERT_TRUE(archive.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
  EXPECT_FALSE(sounds.Read(archive));
  EXPECT_TRUE(console_.Printed("?EAmbientSounds::Read(): damaged ambient sound record"));
  EXPECT_EQ(sounds.GetFactor(1), 0.25f);
}

TEST_F(AmbientTest, MissingFireLoopsAreNamed) {
  sounds.ReleaseSamples();  // no loaded copy to duplicate
  EAmbientSounds other;
  mod_.reset();  // no "mod:" at all
  other.LoadFireLoops();
  EXPECT_TRUE(console_.Printed("Couldnt reference sound mod:/Audio/Ambient/fire01.wav"));
  EXPECT_TRUE(console_.Printed("Couldnt reference sound mod:/Audio/Ambient/fire03.wav"));
  EXPECT_EQ(other.GetFireSample(0), nullptr);
}

}  // namespace
}  // namespace audiotest
