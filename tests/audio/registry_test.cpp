// The sound registry: the volume law, the 64 slots, handles, distance muting, follow-up
// queues, pausing and releasing.
#include "audio_test_support.h"

namespace audiotest {
namespace {

constexpr const char16_t* kClick = u"base:Audio/Test/click_short.wav";   // 0.1 s
constexpr const char16_t* kTone = u"base:Audio/Test/tone_mono16.wav";    // 1 s
constexpr const char16_t* kNoise = u"base:Audio/Test/noise_mono16.wav";  // 0.5 s

// Handles in these tests are passed in by the caller, and a refused start comes back as 0. Ended
// or stopped sounds keep their slot and handle until an update runs, which is why most checks on
// release follow a Run.
class RegistryTest : public AudioFixture {
 protected:
  ASoundRegistry* registry() { return ASoundRegistry::Get(); }
  // A slot counts as used while it holds a sample, whether or not that sample still plays. A
  // handle registered without a sample does not show up here; GetHandleCount covers those.
  int SlotsInUse() {
    int used = 0;
    for (int i = 0; i < ASoundRegistry::kSlotCount; ++i) used += registry()->GetSlot(i).sample != nullptr ? 1 : 0;
    return used;
  }
};

// The expected values follow 600 × log2(linear), cut toward zero and held between -10000 and 0.
// Each halving therefore costs exactly 600, where a true decibel scale would give -602. For 0.1,
// log2 is about -3.3219, times 600 is -1993.2, which becomes -1993.
TEST(VolumeLawTest, LinearToHundredthsOfADecibel) {
  struct Case {
    float linear;
    int hundredths;
  };
  // The first two rows sit on either side of the floor: 0.00001 gives -9965.8 and is cut to -9965,
  // while 0.000009 would give about -10057 and is held at -10000. At the top, 0.9999 gives -0.09,
  // which cuts to 0, and 2.0 is held at 0 because the scale has no gain.
  const Case cases[] = {
      {0.00001f, -9965}, {0.000009f, -10000}, {0.0f, -10000}, {-1.0f, -10000}, {0.1f, -1993},
      {0.25f, -1200},    {0.3f, -1042},       {0.5f, -600},   {0.9999f, 0},    {1.0f, 0},
      {2.0f, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LinearToDSoundVolume(c.linear), c.hundredths) << c.linear;
  // NaN fails every ordered comparison, so a plain range check can let it through; it has to come
  // out as silence.
  EXPECT_EQ(LinearToDSoundVolume(std::nanf("")), -10000);
  // The way back clamps too: below the floor is exactly 0 and above 0 is exactly 1, so
  // out-of-range input never yields a factor outside 0 to 1.
  EXPECT_EQ(DSoundVolumeToLinear(-10001), 0.0f);
  EXPECT_EQ(DSoundVolumeToLinear(0), 1.0f);
  EXPECT_EQ(DSoundVolumeToLinear(5), 1.0f);
  EXPECT_FLOAT_EQ(DSoundVolumeToLinear(-600), 0.5f);
  EXPECT_FLOAT_EQ(DSoundVolumeToLinear(-1200), 0.25f);
}

TEST_F(RegistryTest, PlaysAndReleasesA2DSound) {
  const int handle = registry()->PlaySample2D(kClick, false, 5);
  EXPECT_EQ(handle, 5);
  ASample* sample = registry()->GetSample(5);
  ASSERT_NE(sample, nullptr);
  EXPECT_TRUE(sample->IsPlaying());
  EXPECT_EQ(sample->GetVolume(), -600);  // the 2D volume 0.5
  EXPECT_EQ(registry()->GetSlot(0).category, kASoundCategory2D);
  EXPECT_NEAR(registry()->GetSampleDuration(5), 0.1f, 0.001f);
  EXPECT_TRUE(registry()->IsSampleAudible(5, 0, 0, 0));
  // The run outlasts the 0.1 s click, so an update finds it ended and gives back slot, handle and
  // sample. From then on the duration query answers 0 for the unknown handle.
  Run(0.2);
  EXPECT_FALSE(registry()->IsRegistered(5));
  EXPECT_EQ(SlotsInUse(), 0);
  EXPECT_EQ(registry()->GetSampleDuration(5), 0.0f);
  EXPECT_EQ(AManager::Get()->GetSampleCount(), 0);
}

// The loopback device keeps the peaks of what it mixed: silence is (next to) 0, the device's
// dither at most, a playing tone shows
// over a window that holds it, and once it ended a window after it is silent again; the
// frames the test renders itself count alike.
TEST_F(RegistryTest, TheMixersRecentPeakFollowsWhatWasMixed) {
  AMixer* mixer = AMixer::Get();
  ASSERT_TRUE(mixer->IsLoopback());
  Run(0.2);
  constexpr int kDither = 4;
  EXPECT_LE(mixer->GetRecentPeak(0.2), kDither) << "nothing plays";
  const int64_t before = mixer->GetMixedFrames();
  ASSERT_EQ(registry()->PlaySample2D(kTone, false, 7), 7);
  Run(0.5);
  // Half a second at 22050 frames a second is 11025 frames. The 1024 frames of slack allow for
  // mixing in blocks, so at least 10001 must have been mixed.
  EXPECT_GE(mixer->GetMixedFrames() - before, 22050 / 2 - 1024);
  // The 0.3 s window lies wholly inside the 0.5 s just run, so it sees the tone and none of the
  // silence before it.
  const int playing = mixer->GetRecentPeak(0.3);
  EXPECT_GT(playing, 1000) << "the tone at the 2D volume";
  EXPECT_LE(playing, 32767);
  Run(1.0);  // the one-second tone ends
  EXPECT_FALSE(registry()->IsRegistered(7));
  // 1.5 s have run since the start and the tone ended about 0.5 s ago, so a 1.5 s window reaches
  // back over it although its handle is already gone.
  EXPECT_GT(mixer->GetRecentPeak(1.5), 1000) << "the window still holds the tone";
  // This puts the end of the tone about a second back, well outside the 0.3 s window that follows.
  Run(0.5);
  EXPECT_LE(mixer->GetRecentPeak(0.3), kDither) << "the tone is over";
  // A window of no length, or one that is not a number, holds no frames and reports 0 rather than
  // the latest peak.
  EXPECT_EQ(mixer->GetRecentPeak(0.0), 0);
  EXPECT_EQ(mixer->GetRecentPeak(std::nan("")), 0);
  ASSERT_EQ(registry()->PlaySample2D(kNoise, false, 9), 9);
  Mix(2205);
  EXPECT_GT(mixer->GetRecentPeak(0.05), 1000) << "a block the test rendered";
}

TEST_F(RegistryTest, StartsAreRefusedWhenTheyCannotPlay) {
  // A handle in use.
  ASSERT_EQ(registry()->PlaySample2D(kTone, true, 7), 7);
  // All three kinds of start must check the handle before taking a slot; otherwise a second sound
  // would run under a handle that already leads to the looping tone.
  EXPECT_EQ(registry()->PlaySample2D(kClick, false, 7), 0);
  EXPECT_EQ(registry()->PlaySample3D(kClick, 0, 0, 0, false, 7), 0);
  EXPECT_EQ(registry()->PlaySample2DQueued(kClick, kTone, 7), 0);
  EXPECT_EQ(SlotsInUse(), 1);  // none of them took a slot
  // Handle 0 is never valid.
  EXPECT_EQ(registry()->PlaySample2D(kClick, false, 0), 0);
  EXPECT_EQ(registry()->PlaySample3D(kClick, 0, 0, 0, false, 0), 0);
  // A file that cannot be loaded.
  EXPECT_EQ(registry()->PlaySample2D(u"base:Audio/Test/missing.wav", false, 8), 0);
  // The load fails after a valid handle was given, so this checks that the failed start left no
  // registration behind.
  EXPECT_FALSE(registry()->IsRegistered(8));
  // A muted category.
  a_2dvolume.SetFloat(0.0f);
  EXPECT_EQ(registry()->PlaySample2D(kClick, false, 9), 0);
  // The 2D volume goes back up first, so that the next refusal can come from the 3D category
  // alone.
  a_2dvolume.SetFloat(0.5f);
  a_3dvolume.SetFloat(0.0f);
  EXPECT_EQ(registry()->PlaySample3D(kClick, 1, 2, 3, false, 9), 0);
  // The one slot is still the tone under 7: a muted category refuses new starts but does not take
  // the slot of a sound already registered.
  EXPECT_EQ(SlotsInUse(), 1);
}

TEST_F(RegistryTest, TheSixtyFifthSoundIsRefused) {
  for (int i = 0; i < ASoundRegistry::kSlotCount; ++i) {
    const int handle = 1000 + i;
    // Alternating 2D and 3D starts shows that both kinds draw on the same 64 slots. The sounds
    // loop, since a 0.1 s click would otherwise end and free its slot during the runs below.
    if (i % 2 == 0) {
      ASSERT_EQ(registry()->PlaySample2D(kClick, true, handle), handle) << i;
    } else {
      ASSERT_EQ(registry()->PlaySample3D(kClick, 10.0f * i, 0, 0, true, handle), handle) << i;
    }
  }
  EXPECT_EQ(SlotsInUse(), 64);
  // Handles 2000 to 2002 are unused, so these refusals can come only from the lack of a slot.
  EXPECT_EQ(registry()->PlaySample2D(kClick, true, 2000), 0);
  EXPECT_EQ(registry()->PlaySample3D(kClick, 0, 0, 0, true, 2001), 0);
  EXPECT_EQ(registry()->PlaySample2DQueued(kClick, kClick, 2002), 0);
  // Nothing was stopped to make room; stopping one frees a slot in the next update.
  Run(0.1);
  EXPECT_EQ(SlotsInUse(), 64);
  registry()->StopSample(1010);
  Run(0.05);
  EXPECT_EQ(SlotsInUse(), 63);
  // Handle 2000 was refused above and works now, so the refused start had not left it registered.
  EXPECT_EQ(registry()->PlaySample2D(kClick, true, 2000), 2000);
}

TEST_F(RegistryTest, ThreeDimensionalSoundsAreMutedBeyondTheMaximumDistance) {
  // The listener stands away from the origin, so a distance measured from (0, 0, 0) instead of
  // from the listener would give wrong results below.
  AEnvironment::Get()->SetPosition(eng::Vec3{100, 100, 0}, true);
  struct Case {
    float distance;
    bool muted;
    bool audible;
  };
  // The two tests treat the limit of 3300 differently. Muting needs a distance greater than it,
  // audibility a distance less than it, so at exactly 3300 a sound is neither muted nor reported
  // audible.
  const Case cases[] = {{3299.0f, false, true}, {3300.0f, false, false}, {3300.5f, true, false}, {10.0f, false, true}};
  int handle = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ++handle;
    // The sound shares y and z with the listener, so its distance is exactly the x offset: 3300.5
    // puts it at x = 3400.5.
    ASSERT_EQ(registry()->PlaySample3D(kTone, 100.0f + c.distance, 100.0f, 0.0f, true, handle), handle);
    ASample* sample = registry()->GetSample(handle);
    EXPECT_EQ(sample->GetVolume(), -10000);  // until the update has measured
    Run(0.05);
    EXPECT_EQ(sample->GetVolume(), c.muted ? -10000 : 0);
    EXPECT_EQ(registry()->IsSampleAudible(handle, 100, 100, 0), c.audible);
    EXPECT_TRUE(registry()->IsSampleAudible(handle, 0, 0, 0));  // the origin asks "playing?"
    registry()->StopSample(handle);
  }
  // The limit is read at every use.
  soundMaxDistance.SetFloat(20000.0f);
  // The distance is 10000 - 100 = 9900, beyond the earlier limit of 3300 but inside the new one of
  // 20000.
  ASSERT_EQ(registry()->PlaySample3D(kTone, 10000, 100, 0, true, 50), 50);
  Run(0.05);
  EXPECT_EQ(registry()->GetSample(50)->GetVolume(), 0);
  // Moving the sound beyond the limit mutes it in the next update.
  registry()->SetSamplePosition(50, eng::Vec3{30000, 100, 0}, true);
  Run(0.05);
  EXPECT_EQ(registry()->GetSample(50)->GetVolume(), -10000);
}

TEST_F(RegistryTest, VolumeIsSlotVolumeTimesCategoryVolume) {
  ASSERT_EQ(registry()->PlaySample2D(kTone, true, 3), 3);
  ASSERT_EQ(registry()->PlaySample3D(kTone, 0, 10, 0, true, 4), 4);
  registry()->SetSampleVolume(3, 0.5f);  // stored only
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -600);
  // Storing a slot volume does not touch the playing sample; this call multiplies it with the
  // category volume and applies the result. 0.5 × 0.5 = 0.25 gives -1200.
  registry()->UpdateVolume(3);
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -1200);  // 0.5 × 0.5
  Run(0.05);
  EXPECT_EQ(registry()->GetSample(4)->GetVolume(), 0);

  // Category volumes apply at once to every registered sound of the category.
  registry()->SetCategoryVolume3D(0.3f, true);
  EXPECT_EQ(a_3dvolume.GetFloat(), 0.3f);
  EXPECT_EQ(registry()->GetSample(4)->GetVolume(), -1042);
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -1200);
  a_2dvolume.SetFloat(1.0f);  // through the variable's handler
  EXPECT_EQ(registry()->GetCategoryVolume(kASoundCategory2D), 1.0f);
  // The slot volume of 0.5 stored earlier still counts: 0.5 × 1.0 gives -600.
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -600);
  // Voice sounds follow the voice volume.
  registry()->SetSampleCategory(3, kASoundCategoryVoice);
  registry()->SetCategoryVolumeVoice(0.25f, false);
  EXPECT_EQ(a_voicevolume.GetFloat(), 1.0f);
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -1800);  // 0.25 × 0.5
  // An update recomputes volumes, so this shows that it uses the stored 0.25 and not the variable,
  // which still reads 1.0.
  Run(0.05);
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -1800);
  // A category without a factor uses the slot volume alone.
  registry()->SetSampleCategory(3, 9);
  registry()->UpdateVolume(3);
  EXPECT_EQ(registry()->GetSample(3)->GetVolume(), -600);
  // Music and video volumes are only stored.
  registry()->SetMusicVolume(0.7f, true);
  registry()->SetVideoVolume(0.6f, false);
  EXPECT_EQ(a_musicvolume.GetFloat(), 0.7f);
  EXPECT_EQ(registry()->GetCategoryVolume(kASoundCategoryMusic), 0.7f);
  EXPECT_EQ(registry()->GetCategoryVolume(kASoundCategoryVideo), 0.6f);
  // Setting the variable replaces the stored 0.6, so whichever of the two ways was used last
  // decides the value.
  a_videovolume.SetFloat(0.9f);
  EXPECT_EQ(registry()->GetCategoryVolume(kASoundCategoryVideo), 0.9f);
}

TEST_F(RegistryTest, StoppingClearsFollowUps) {
  ASSERT_EQ(registry()->PlaySample3DAndReplace(kClick, kTone, 0, 10, 0, 21), 21);
  EXPECT_TRUE(registry()->GetSlot(0).hasQueue);
  ASSERT_EQ(registry()->PlaySample2DQueued(kClick, kTone, kNoise, 22), 22);
  // Stopping has to drop the queue as well. An update that finds a sample no longer playing starts
  // what is queued, so a stopped sound would otherwise come back as its follow-up.
  registry()->StopSample(21);
  registry()->StopSample(22);
  EXPECT_FALSE(registry()->GetSlot(0).hasQueue);
  EXPECT_FALSE(registry()->GetSlot(1).hasQueue);
  Run(0.05);
  EXPECT_FALSE(registry()->IsRegistered(21));  // released, not replaced
  EXPECT_FALSE(registry()->IsRegistered(22));
  EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(RegistryTest, FollowUpLoopsUnderTheSameHandleAtTheSamePlace) {
  ASSERT_EQ(registry()->PlaySample3DAndReplace(kClick, kTone, 40, 50, 60, 31), 31);
  // The slot index is kept to show that the follow-up takes over the same slot, so a caller's
  // handle stays good across the change.
  const int slot = registry()->FindSlot(31);
  EXPECT_EQ(registry()->GetSample(31)->GetUrl(), kClick);
  EXPECT_FALSE(registry()->GetSample(31)->GetLoop());
  Run(0.2);
  ASSERT_TRUE(registry()->IsRegistered(31));
  EXPECT_EQ(registry()->FindSlot(31), slot);
  // The sample is fetched again through the handle, because the handle now leads to the follow-up
  // and not to the click.
  ASample* follow = registry()->GetSample(31);
  EXPECT_EQ(follow->GetUrl(), kTone);
  EXPECT_TRUE(follow->GetLoop());
  EXPECT_TRUE(follow->Is3D());
  eng::Vec3 position;
  ASSERT_TRUE(follow->GetPosition(position));
  EXPECT_EQ(position, (eng::Vec3{40, 50, 60}));
  EXPECT_FALSE(registry()->GetSlot(slot).hasQueue);
  Run(2.5);  // the one-second follow-up loops
  EXPECT_TRUE(registry()->IsRegistered(31));
  EXPECT_TRUE(registry()->GetSample(31)->IsPlaying());
  registry()->StopSample(31);
  Run(0.05);
  EXPECT_FALSE(registry()->IsRegistered(31));
}

TEST_F(RegistryTest, QueuedSoundsPlayOneAfterAnother) {
  ASSERT_EQ(registry()->PlaySample2DQueued(kClick, kNoise, kTone, 41), 41);
  EXPECT_EQ(registry()->GetSample(41)->GetUrl(), kClick);
  Run(0.15);
  EXPECT_EQ(registry()->GetSample(41)->GetUrl(), kNoise);
  // One sound is still waiting behind the noise, so the flag stays set until the last of the queue
  // has started.
  EXPECT_TRUE(registry()->GetSlot(registry()->FindSlot(41)).hasQueue);
  Run(0.3);
  EXPECT_EQ(registry()->GetSample(41)->GetUrl(), kNoise);
  Run(0.4);
  EXPECT_EQ(registry()->GetSample(41)->GetUrl(), kTone);
  EXPECT_FALSE(registry()->GetSlot(registry()->FindSlot(41)).hasQueue);
  // Unlike the follow-up of PlaySample3DAndReplace, the last queued sound does not loop, so the
  // handle is released when it ends.
  EXPECT_FALSE(registry()->GetSample(41)->GetLoop());
  Run(1.2);
  EXPECT_FALSE(registry()->IsRegistered(41));
  EXPECT_EQ(SlotsInUse(), 0);
}

TEST_F(RegistryTest, FailedReplaceLeavesNoHandleOnAFreeSlot) {
  // Both starts succeed although the second file is missing: the failure shows up only when the
  // click ends and the follow-up is due.
  ASSERT_EQ(registry()->PlaySample3DAndReplace(kClick, u"base:Audio/Test/missing.wav", 0, 0, 0, 51), 51);
  ASSERT_EQ(registry()->PlaySample2DQueued(kClick, u"base:Audio/Test/missing.wav", 52), 52);
  Run(0.2);
  EXPECT_FALSE(registry()->IsRegistered(51));
  EXPECT_FALSE(registry()->IsRegistered(52));
  EXPECT_EQ(SlotsInUse(), 0);
  EXPECT_EQ(registry()->GetHandleCount(), 0);
  // The handles can be used again.
  EXPECT_EQ(registry()->PlaySample2D(kClick, false, 51), 51);
}

TEST_F(RegistryTest, ReplayPlaysTheHeldSampleAgain) {
  ASSERT_EQ(registry()->PlaySample3D(kTone, 0, 10, 0, false, 61), 61);
  registry()->SetSampleCategory(61, kASoundCategoryVoice);
  registry()->StopSample(61);
  // No update runs between the stop and the replay, so the registry still holds the sample; an
  // update would have released it and the replay would find nothing.
  EXPECT_TRUE(registry()->ReplaySample3D(61, eng::Vec3{5, 6, 7}, true));
  ASample* sample = registry()->GetSample(61);
  EXPECT_TRUE(sample->IsPlaying());
  EXPECT_TRUE(sample->GetLoop());
  // A replay starts like a new 3D sound: silent until an update has measured the distance, and
  // back in the 3D category although it was set to voice above.
  EXPECT_EQ(sample->GetVolume(), -10000);
  EXPECT_EQ(registry()->GetSlot(registry()->FindSlot(61)).category, kASoundCategory3D);
  eng::Vec3 position;
  sample->GetPosition(position);
  EXPECT_EQ(position, (eng::Vec3{5, 6, 7}));
  Run(2.5);
  EXPECT_TRUE(registry()->IsRegistered(61));
  EXPECT_FALSE(registry()->ReplaySample3D(0, 0, 0, 0, false));
  EXPECT_FALSE(registry()->ReplaySample3D(-5, 0, 0, 0, false));
  EXPECT_FALSE(registry()->ReplaySample3D(62, 0, 0, 0, false));
}

TEST_F(RegistryTest, PauseAllAndResume) {
  ASSERT_EQ(registry()->PlaySample2D(kTone, false, 71), 71);
  ASSERT_EQ(registry()->PlaySample3D(kTone, 0, 10, 0, true, 72), 72);
  Run(0.4);
  registry()->PauseAll(true);
  // A paused sample reports that it is not playing, just like one that has ended. The pending flag
  // lets the update tell them apart and leave the slot alone.
  EXPECT_TRUE(registry()->GetSlot(registry()->FindSlot(71)).pending);
  EXPECT_FALSE(registry()->GetSample(71)->IsPlaying());
  Run(3.0);  // paused sounds are neither re-volumed nor released
  EXPECT_TRUE(registry()->IsRegistered(71));
  EXPECT_TRUE(registry()->IsRegistered(72));
  registry()->PauseAll(false);
  EXPECT_FALSE(registry()->GetSlot(registry()->FindSlot(71)).pending);
  EXPECT_TRUE(registry()->GetSample(71)->IsPlaying());
  EXPECT_TRUE(registry()->GetSample(72)->IsPlaying());
  // Sound 71 had played 0.4 s before the pause. This brings it to 0.9 s of its 1 s, and the next
  // 0.2 s takes it past the end. Sound 72 loops and stays.
  Run(0.5);
  EXPECT_TRUE(registry()->IsRegistered(71));
  Run(0.2);
  EXPECT_FALSE(registry()->IsRegistered(71));  // the rest of its second has played
  EXPECT_TRUE(registry()->IsRegistered(72));
  // Releasing everything takes effect at once, with no update needed.
  registry()->ReleaseAll();
  EXPECT_EQ(SlotsInUse(), 0);
  EXPECT_EQ(registry()->GetHandleCount(), 0);
  EXPECT_EQ(AManager::Get()->GetSampleCount(), 0);
}

TEST_F(RegistryTest, RegistryChosenHandles) {
  // Before the front end exists the registry counts 1, 2, ...
  EXPECT_EQ(registry()->PlaySample2D(kClick, false, -1), 1);
  EXPECT_EQ(registry()->RegisterHandle(-1, 5), 2);
  // Registering a known handle again returns it but does not move it: it still leads to slot 5,
  // not 6.
  EXPECT_EQ(registry()->RegisterHandle(2, 6), 2);  // already there: unchanged
  EXPECT_EQ(registry()->FindSlot(2), 5);
  registry()->ResetHandleCounter();
  EXPECT_EQ(registry()->PlaySample2D(kClick, false, -1), -999);
  EXPECT_EQ(registry()->PlaySample3D(kClick, 0, 0, 0, false, -1), -998);
  // They stay negative: after -1 the count starts again at -999, skipping handles in use.
  for (int i = -997; i <= -1; ++i) ASSERT_EQ(registry()->RegisterHandle(-1, 0), i);
  EXPECT_EQ(registry()->RegisterHandle(-1, 0), 0);  // all taken
  registry()->ReleaseAll();
  // Where the count goes on after a full round is left open; the check asks only for a handle
  // within -999 to -1.
  const int again = registry()->RegisterHandle(-1, 0);
  EXPECT_LT(again, 0);
  EXPECT_GE(again, -999);
}

TEST_F(RegistryTest, ListenerFromTheGameCamera) {
  // The listener is kept in the same AEnvironment that the distance test sets directly, so the
  // position given here is the one 3D sounds are measured from.
  registry()->SetListener(eng::Vec3{1, 2, 3}, eng::Vec3{1, 0, 0}, eng::Vec3{0, 0, 1}, false);
  EXPECT_EQ(AEnvironment::Get()->GetPosition(), (eng::Vec3{1, 2, 3}));
  eng::Vec3 front, top;
  AEnvironment::Get()->GetOrientation(front, top);
  EXPECT_EQ(front, (eng::Vec3{1, 0, 0}));
  EXPECT_EQ(top, (eng::Vec3{0, 0, 1}));
}

// The hook's lambda captures nothing, so it writes to this variable at namespace scope. It
// outlives a test and is therefore cleared before use.
std::vector<std::string> gScreenLines;

TEST_F(RegistryTest, DebugListing) {
  gScreenLines.clear();
  ASoundRegistry::SetScreenTextHook([](int x, int y, const char* text) {
    gScreenLines.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
  });
  ASSERT_EQ(registry()->PlaySample2D(kTone, true, 81), 81);
  ASSERT_EQ(registry()->PlaySample2D(kTone, true, 82), 82);
  registry()->PauseAll(true);
  Run(0.05);
  EXPECT_TRUE(gScreenLines.empty());  // a_debug is off
  a_debug.SetBool(true);
  Run(0.05);
  // One heading plus one line for each of the two slots in use, 16 units apart; free slots print
  // nothing.
  ASSERT_EQ(gScreenLines.size(), 3u);
  EXPECT_EQ(gScreenLines[0], "40,12:Audio Debug:  listener pos = (0.00, 0.00, 0.00)");
  // vol is the slot volume and realvol the product with the category volume: 1.00 × 0.50 = 0.50.
  EXPECT_EQ(gScreenLines[1],
            "50,32:0:  <paused> cat=0 vol=1.00 realvol=0.50 url=base:Audio/Test/tone_mono16.wav");
  EXPECT_EQ(gScreenLines[2].substr(0, 9), "50,48:1: ");
  // The hook is global, so it is taken out again before other tests run.
  ASoundRegistry::SetScreenTextHook(nullptr);
}

}  // namespace
}  // namespace audiotest
