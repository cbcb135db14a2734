// The game sound front end: handle parity, mirroring to peers through the session link, and
// sound events received from a host.
#include <limits>

#include "audio/soundsystem.h"
#include "audio_test_support.h"

namespace audiotest {
namespace {

constexpr const char16_t* kSoundsystemClick = u"base:Audio/Test/click_short.wav";
constexpr const char16_t* kSoundsystemTone = u"base:Audio/Test/tone_mono16.wav";

class SoundSystemTest : public AudioFixture {
 protected:
  // The base fixture goes first, since the front end works on the registry. Reset puts the counter
  // at 1, which the exact handle values below rely on.
  void SetUp() override {
    AudioFixture::SetUp();
    sounds_ = ESoundSystem::Create();
    sounds_->Reset();
  }
  // The link points to session_, a member of this fixture, so it is cleared before that object
  // goes away. The front end is then destroyed before the base fixture takes down the audio
  // system.
  void TearDown() override {
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    AudioFixture::TearDown();
  }
  ASoundRegistry* registry() { return ASoundRegistry::Get(); }

  ESoundSystem* sounds_ = nullptr;
  FakeSoundSession session_;
};

// One counter n serves both kinds of handle: a mirrored sound gets 2n, a local one 2n + 1, and
// each start moves n on. The calls below run n from 1 to 7, giving 2, 5, 6, 9, 10, 12 and 15.
TEST_F(SoundSystemTest, MirroredHandlesAreEvenAndLocalOnesOdd) {
  ESoundSystem::SetSessionLink(&session_);
  EXPECT_EQ(sounds_->PlaySample2D(kSoundsystemClick, false), 2);
  EXPECT_EQ(sounds_->PlayLocalSample2D(kSoundsystemClick, false), 5);
  EXPECT_EQ(sounds_->PlaySample3D(kSoundsystemClick, 0, 10, 0, false), 6);
  EXPECT_EQ(sounds_->PlayLocalSample3D(kSoundsystemClick, 0, 10, 0, false), 9);
  EXPECT_EQ(sounds_->PlaySample3DAtVector(kSoundsystemClick, eng::Vec3{1, 2, 3}), 10);
  EXPECT_EQ(sounds_->PlaySample3DAndReplace(kSoundsystemClick, kSoundsystemTone, 1, 2, 3), 12);
  EXPECT_EQ(sounds_->PlayLocalSample2DQueued(kSoundsystemClick, kSoundsystemTone), 15);
  EXPECT_TRUE(ESoundSystem::IsMirroredHandle(2));
  EXPECT_FALSE(ESoundSystem::IsMirroredHandle(5));
  // In a single-player game nothing is sent.
  EXPECT_TRUE(session_.events.empty());
  // Reset starts again at 2 and 3; the registry's own handles are negative from now on.
  sounds_->Reset();
  EXPECT_EQ(sounds_->PlayLocalSample2D(kSoundsystemClick, false), 3);
  // Reset also moves the registry's own count to the negative range, so handles it chooses cannot
  // meet the positive ones given out here.
  EXPECT_EQ(registry()->PlaySample2D(kSoundsystemClick, false, -1), -999);
}

// No session link is set here, which stands for no running game. Mirrored starts are then turned
// away before a handle is taken, so the counter stays at 1.
TEST_F(SoundSystemTest, MirroredSoundsNeedAGame) {
  EXPECT_EQ(sounds_->PlaySample2D(kSoundsystemClick, false), 0);
  EXPECT_EQ(sounds_->PlaySample3D(kSoundsystemClick, 0, 0, 0, false), 0);
  EXPECT_EQ(sounds_->PlaySample3DAndReplace(kSoundsystemClick, kSoundsystemTone, 0, 0, 0), 0);
  EXPECT_FALSE(sounds_->ReplaySample3D(2, 0, 0, 0, false));
  EXPECT_EQ(sounds_->GetCounter(), 1);
  // Local sounds play without one, and stopping works too.
  const int handle = sounds_->PlayLocalSample2D(kSoundsystemTone, true);
  EXPECT_EQ(handle, 3);
  EXPECT_TRUE(registry()->IsSampleAudible(handle, 0, 0, 0));
  sounds_->StopSample(handle);
  // The stopped sample can still be fetched because no update has run since; after one, the handle
  // would be gone.
  EXPECT_FALSE(registry()->GetSample(handle)->IsPlaying());
}

TEST_F(SoundSystemTest, MutedCategoryUsesNoHandle) {
  ESoundSystem::SetSessionLink(&session_);
  a_3dvolume.SetFloat(0.0f);
  // The mirrored start checks the category volume before it takes a handle. The local one takes
  // handle 3 first and is then refused by the registry, so the counter moves to 2.
  EXPECT_EQ(sounds_->PlaySample3D(kSoundsystemClick, 0, 0, 0, false), 0);
  EXPECT_EQ(sounds_->GetCounter(), 1);
  // A local 3D sound of a muted category does not play, but its handle is used up.
  EXPECT_EQ(sounds_->PlayLocalSample3D(kSoundsystemClick, 0, 0, 0, false), 0);
  EXPECT_EQ(sounds_->GetCounter(), 2);
  a_3dvolume.SetFloat(1.0f);
  a_2dvolume.SetFloat(0.0f);
  EXPECT_EQ(sounds_->PlaySample2D(kSoundsystemClick, false), 0);
  EXPECT_EQ(sounds_->GetCounter(), 2);
  EXPECT_EQ(sounds_->PlaySample3D(kSoundsystemClick, 0, 0, 0, false), 4);
  // A start that fails in the registry has used its handle all the same.
  a_2dvolume.SetFloat(0.5f);
  // This start takes handle 6 from counter 3 and fails on loading, so the next one gets 2 × 4 = 8.
  EXPECT_EQ(sounds_->PlaySample2D(u"base:Audio/Test/missing.wav", false), 0);
  EXPECT_EQ(sounds_->PlaySample2D(kSoundsystemClick, false), 8);
}

TEST_F(SoundSystemTest, HostSendsMirroredSounds) {
  session_.hosting = true;
  ESoundSystem::SetSessionLink(&session_);
  const int two = sounds_->PlaySample2D(kSoundsystemTone, true);
  const int three = sounds_->PlaySample3D(kSoundsystemTone, 1.5f, 2.5f, 3.5f, true);
  const int replace = sounds_->PlaySample3DAndReplace(kSoundsystemClick, kSoundsystemTone, 4, 5, 6);
  // A replay is sent as a reference: the event carries the handle and the new place, and a peer
  // plays the sample it already holds under that handle.
  ASSERT_TRUE(sounds_->ReplaySample3D(three, eng::Vec3{7, 8, 9}, false));
  sounds_->StopSample(two);
  const int local = sounds_->PlayLocalSample2D(kSoundsystemClick, false);
  sounds_->StopSample(local);       // odd: never sent
  sounds_->StopLocalSample(three);  // local stop: never sent
  // Three starts, one replay and one stop. The stop of the local sound and the local stop of an
  // even handle add nothing.
  ASSERT_EQ(session_.events.size(), 5u);
  const ESoundNetEvent& e0 = session_.events[0];
  EXPECT_EQ(e0.type, kMPPlaySample2d);
  EXPECT_EQ(e0.url, "base:Audio/Test/tone_mono16.wav");
  EXPECT_TRUE(e0.loop);
  EXPECT_EQ(e0.handle, two);
  const ESoundNetEvent& e1 = session_.events[1];
  EXPECT_EQ(e1.type, kMPPlaySample3d);
  EXPECT_EQ(e1.handle, three);
  EXPECT_EQ(e1.x, 1.5f);
  EXPECT_EQ(e1.y, 2.5f);
  EXPECT_EQ(e1.z, 3.5f);
  EXPECT_TRUE(e1.loop);
  const ESoundNetEvent& e2 = session_.events[2];
  EXPECT_EQ(e2.type, kMPPlaySample3dAndReplace);
  EXPECT_EQ(e2.url, "base:Audio/Test/click_short.wav");
  EXPECT_EQ(e2.followUp, "base:Audio/Test/tone_mono16.wav");
  EXPECT_EQ(e2.handle, replace);
  const ESoundNetEvent& e3 = session_.events[3];
  EXPECT_EQ(e3.type, kMPPlaySample3dByRef);
  EXPECT_EQ(e3.handle, three);
  EXPECT_EQ(e3.x, 7.0f);
  EXPECT_FALSE(e3.loop);
  EXPECT_EQ(session_.events[4].type, kMPStopSample);
  EXPECT_EQ(session_.events[4].handle, two);

  // A stop of a sound that has already ended is still sent; a failed start is not.
  session_.events.clear();
  Run(0.3);
  // No sound was ever registered under this handle, 6 + 100 = 106. It is even, and that alone
  // decides that the stop is sent. A peer may still be playing a sound the host no longer has.
  sounds_->StopSample(replace + 100);
  EXPECT_EQ(sounds_->PlaySample2D(u"base:Audio/Test/missing.wav", false), 0);
  ASSERT_EQ(session_.events.size(), 1u);
  EXPECT_EQ(session_.events[0].type, kMPStopSample);
}

TEST_F(SoundSystemTest, PeerPlaysWhatTheHostSends) {
  session_.peer = true;
  ESoundSystem::SetSessionLink(&session_);
  ESoundNetEvent play;
  play.type = kMPPlaySample3d;
  play.url = "base:Audio/Test/tone_mono16.wav";
  play.x = 10;
  play.loop = true;
  play.handle = 2;
  // The sound is registered under the handle in the event, not under a new one, so later replay
  // and stop events find it. The front end's counter does not move.
  ASSERT_TRUE(ESoundSystem::ExecutePeerEvent(play));
  EXPECT_TRUE(registry()->IsRegistered(2));
  // The peer's own game sounds take odd handles: they cannot meet the host's.
  const int own = sounds_->PlaySample2D(kSoundsystemClick, false);
  EXPECT_EQ(own, 3);
  EXPECT_EQ(sounds_->PlaySample3D(kSoundsystemClick, 0, 0, 0, false), 5);
  EXPECT_TRUE(session_.events.empty());
  ESoundNetEvent second = play;
  second.handle = 4;
  second.type = kMPPlaySample2d;
  ASSERT_TRUE(ESoundSystem::ExecutePeerEvent(second));
  ESoundNetEvent replay;
  // No file name is set: the replay works on the sample held under handle 2.
  replay.type = kMPPlaySample3dByRef;
  replay.handle = 2;
  replay.x = 20;
  EXPECT_TRUE(ESoundSystem::ExecutePeerEvent(replay));
  ESoundNetEvent replace;
  replace.type = kMPPlaySample3dAndReplace;
  replace.url = "base:Audio/Test/click_short.wav";
  replace.followUp = "base:Audio/Test/tone_mono16.wav";
  replace.handle = 6;
  EXPECT_TRUE(ESoundSystem::ExecutePeerEvent(replace));
  ESoundNetEvent stop;
  stop.type = kMPStopSample;
  stop.handle = 2;
  EXPECT_TRUE(ESoundSystem::ExecutePeerEvent(stop));
  // As after a local stop, the sample stays under its handle until the next update, so it can
  // still be asked.
  EXPECT_FALSE(registry()->GetSample(2)->IsPlaying());
  // The same handle twice does not take a second slot.
  EXPECT_FALSE(ESoundSystem::ExecutePeerEvent(second));
}

// Events come from another machine, so file names, handles, coordinates and the type are all
// checked before anything is played. A refused event returns false.
TEST_F(SoundSystemTest, HostileEventsAreRefused) {
  struct Case {
    const char* name;
    int type;
    const char* url;
    const char* followUp;
    int handle;
    float x;
  };
  const float nan = std::nanf("");
  // Rows that are not about the handle use 2, an even and positive one, so that the handle is not
  // what gets them refused. File names must stay within the game's devices, and the follow-up is
  // held to the same rule as the first file.
  const Case cases[] = {
      {"climbs out", kMPPlaySample2d, "../../../etc/passwd.wav", "", 2, 0},
      {"climbs out of a device", kMPPlaySample2d, "base:Audio/../../../../etc/x.wav", "", 2, 0},
      {"absolute", kMPPlaySample3d, "/etc/x.wav", "", 2, 0},
      {"drive letter", kMPPlaySample3d, "C:/windows/x.wav", "", 2, 0},
      {"empty name", kMPPlaySample2d, "", "", 2, 0},
      {"bad follow-up", kMPPlaySample3dAndReplace, "base:Audio/Test/click_short.wav", "../x.wav", 2, 0},
      {"odd handle", kMPPlaySample2d, "base:Audio/Test/click_short.wav", "", 3, 0},
      {"zero handle", kMPPlaySample2d, "base:Audio/Test/click_short.wav", "", 0, 0},
      {"negative handle", kMPStopSample, "", "", -2, 0},
      {"not finite", kMPPlaySample3d, "base:Audio/Test/click_short.wav", "", 2, nan},
      {"infinite", kMPPlaySample3dByRef, "", "", 2, std::numeric_limits<float>::infinity()},
      {"unknown type", 21, "base:Audio/Test/click_short.wav", "", 2, 0},
  };
  for (const Case& c : cases) {
    ESoundNetEvent event;
    event.type = c.type;
    event.url = c.url;
    event.followUp = c.followUp;
    event.handle = c.handle;
    event.x = c.x;
    EXPECT_FALSE(ESoundSystem::ExecutePeerEvent(event)) << c.name;
  }
  // After all rows neither a handle nor a sample is left, so no refused event got as far as
  // holding a sound.
  EXPECT_EQ(registry()->GetHandleCount(), 0);
  EXPECT_EQ(AManager::Get()->GetSampleCount(), 0);
}

}  // namespace
}  // namespace audiotest
