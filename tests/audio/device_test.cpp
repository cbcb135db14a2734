// The device layer: start and shut-down, the loopback device and what it mixes, samples and
// their duplicates, the listener with its deferred settings and the axis mapping, and the raw
// PCM stream.
#include <AL/al.h>

#include <memory>

#include "audio/decoder.h"
#include "audio/openal_util.h"
#include "audio/pcmstream.h"
#include "audio_test_support.h"

namespace audiotest {
namespace {

class DeviceTest : public AudioFixture {
 protected:
  // A 2D sample on a full volume, played and mixed for `frames` frames.
  std::vector<int16_t> PlayAndMix(ASample* sample, int frames) {
    EXPECT_TRUE(sample->Play(false));
    return Mix(frames);
  }
};

TEST_F(DeviceTest, StartsOnTheLoopbackDeviceAndShutsDown) {
  EXPECT_TRUE(console_.Printed("Init Audio..."));
  EXPECT_TRUE(IsAudioStarted());
  EXPECT_TRUE(IsAudioRunning());
  ASSERT_NE(AMixer::Get(), nullptr);
  EXPECT_TRUE(AMixer::Get()->HasDevice());
  EXPECT_TRUE(AMixer::Get()->IsLoopback());
  EXPECT_EQ(AMixer::Get()->GetMixFormat().channels, 2);
  EXPECT_EQ(AMixer::Get()->GetMixFormat().sampleRate, 22050);
  EXPECT_EQ(a_mixspeakercfg.GetString(), "stereo");
  ASSERT_NE(AManager::Get(), nullptr);
  EXPECT_TRUE(AManager::Get()->IsInitialized());
  ASSERT_NE(AEnvironment::Get(), nullptr);
  ASSERT_NE(ASoundRegistry::Get(), nullptr);

  DeInitAudio();
  EXPECT_TRUE(console_.Printed("Destroy Audio..."));
  EXPECT_EQ(AMixer::Get(), nullptr);
  EXPECT_EQ(AManager::Get(), nullptr);
  EXPECT_EQ(AEnvironment::Get(), nullptr);
  EXPECT_EQ(ASoundRegistry::Get(), nullptr);
  EXPECT_FALSE(IsAudioStarted());
  // Without audio every step is harmless.
  EXPECT_TRUE(UpdateAudio());
  console_.Clear();
  DeInitAudio();
  EXPECT_FALSE(console_.Printed("Destroy Audio..."));
  // And it starts again.
  ASSERT_TRUE(InitAudio());
}

TEST_F(DeviceTest, WithoutASoundCardTheLoopbackDeviceMixes) {
  DeInitAudio();
  AMixer::SetForceLoopback(false);
  const char* forced = std::getenv("ZUN_AUDIO_LOOPBACK");
  const std::string saved = forced != nullptr ? forced : "";
  unsetenv("ZUN_AUDIO_LOOPBACK");
  console_.Clear();
  ASSERT_TRUE(InitAudio());
  EXPECT_TRUE(AMixer::Get()->HasDevice());
  // A machine with a sound card opens it; one without (CI) mixes on the loopback device.
  EXPECT_EQ(AMixer::Get()->IsLoopback(), console_.Printed("AMixer::Initialize(): no sound device"));
  DeInitAudio();
  setenv("ZUN_AUDIO_LOOPBACK", "1", 1);
  ASSERT_TRUE(InitAudio());
  EXPECT_TRUE(AMixer::Get()->IsLoopback());
  if (forced != nullptr) setenv("ZUN_AUDIO_LOOPBACK", saved.c_str(), 1);
  else unsetenv("ZUN_AUDIO_LOOPBACK");
  AMixer::SetForceLoopback(true);
}

TEST_F(DeviceTest, MixerSettingsWaitForTheNextStart) {
  console_.Clear();
  a_mixfrequency.SetInt(44100);
  EXPECT_TRUE(console_.Printed("a_mixfrequency: Use 'restartaudio' to make the change take effect."));
  EXPECT_EQ(AMixer::Get()->GetMixFormat().sampleRate, 22050);
  DeInitAudio();
  console_.Clear();
  a_mixchannels.SetInt(1);  // no mixer: the notice still shows
  EXPECT_TRUE(console_.Printed("a_mixchannels: Use 'restartaudio'"));
  ASSERT_TRUE(InitAudio());
  EXPECT_EQ(AMixer::Get()->GetMixFormat().sampleRate, 44100);
  EXPECT_EQ(AMixer::Get()->GetMixFormat().channels, 1);
  EXPECT_EQ(a_mixspeakercfg.GetString(), "singlespeaker");
  DeInitAudio();
  a_mixfrequency.SetInt(22050);
  a_mixchannels.SetInt(2);
  ASSERT_TRUE(InitAudio());
}

TEST_F(DeviceTest, SameFileGivesDuplicates) {
  AManager* manager = AManager::Get();
  ASample* first = manager->CreateSample(u"base:Audio/Test/tone_mono16.wav", ASC_3D | ASC_VOLUME);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsDuplicate());
  ASample* second = manager->CreateSample(u"BASE:Audio/Test/Tone_Mono16.wav", ASC_VOLUME);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->GetId(), second->GetId());
  EXPECT_TRUE(second->IsDuplicate());  // a 2D request may take a 3D sample's data
  EXPECT_FALSE(second->Is3D());

  ASample* flat = manager->CreateSample(u"base:Audio/Test/noise_mono16.wav", ASC_VOLUME);
  ASample* spatial = manager->CreateSample(u"base:Audio/Test/noise_mono16.wav", ASC_3D | ASC_VOLUME);
  ASSERT_NE(spatial, nullptr);
  EXPECT_FALSE(spatial->IsDuplicate());  // never a 2D sample for a 3D request
  EXPECT_TRUE(spatial->Is3D());

  // Samples made with effects control are never copied.
  ASample* effects = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_FX | ASC_VOLUME);
  ASample* after = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_VOLUME);
  EXPECT_FALSE(after->IsDuplicate());
  ASample* fxCopy = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_FX);
  EXPECT_TRUE(fxCopy->IsDuplicate());

  // Source and duplicate are independent: either may go first, the other still plays.
  manager->ReleaseSample(first);
  EXPECT_EQ(first, nullptr);
  EXPECT_TRUE(second->Play(false));
  EXPECT_GT(Rms(Mix(2205), 2, 0), 500.0);
  EXPECT_EQ(manager->GetSampleCount(), 6);
  for (ASample* s : {second, flat, spatial, effects, after, fxCopy}) manager->ReleaseSample(s);
  EXPECT_EQ(manager->GetSampleCount(), 0);
}

TEST_F(DeviceTest, SampleCreationFailures) {
  AManager* manager = AManager::Get();
  EXPECT_EQ(manager->CreateSample(u"base:Audio/Test/tone_1s.ogg", ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("?AManager::CreateSample(): decoder supports streaming only for 'base:Audio/Test/tone_1s.ogg'"));
  EXPECT_EQ(manager->CreateSample(u"base:Audio/Test/tone.mp3", ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("?AManager::CreateSample(): no decoder found for 'base:Audio/Test/tone.mp3'"));
  EXPECT_EQ(manager->CreateSample(u"base:Audio/Test/none.wav", ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("?AManager::CreateSample(): failed to decode file 'base:Audio/Test/none.wav'"));
  // A file whose sound is larger than the cap (its bytes really there: a sparse file).
  WavSpec huge;
  huge.declaredBytes = kADecodedSizeCap + 2;
  huge.data = "abcd";
  const BLWString hugeUrl = WriteFile("huge.wav", MakeWav(huge));
  fs::resize_file(temp_ / "huge.wav", 44 + static_cast<uintmax_t>(kADecodedSizeCap) + 2);
  EXPECT_EQ(manager->CreateSample(hugeUrl, ASC_VOLUME), nullptr);
  EXPECT_TRUE(console_.Printed("is too large to load"));
  // One that only claims so is cut to its bytes at once: a 144-byte file gives 100 bytes.
  WavSpec lying;
  lying.declaredBytes = 60 * 1024 * 1024;
  lying.data = Sine16(50, 440, 22050, 0.5);
  ASample* small = manager->CreateSample(WriteFile("lying.wav", MakeWav(lying)), ASC_VOLUME);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->GetBuffer()->GetBytes(), 100u);
  EXPECT_NEAR(small->GetDuration(), 50.0f / 22050.0f, 1e-6f);
  manager->ReleaseSample(small);

  // The device layer's messages need s_debuglevel 1.
  s_debuglevel.SetInt(0);
  console_.Clear();
  EXPECT_EQ(manager->CreateSample(u"base:Audio/Test/tone_1s.ogg", ASC_VOLUME), nullptr);
  EXPECT_FALSE(console_.Printed("AManager"));

  // No buffer for a format the device cannot play, and the answer says so.
  ASoundBuffer* buffer = nullptr;
  EXPECT_FALSE(manager->SampleCreateBuffer(buffer, AFormat{3, 22050, 16}, 6000, ASC_VOLUME));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_FALSE(manager->SampleCreateBuffer(buffer, AFormat{1, 22050, 16}, 1, ASC_VOLUME));
  EXPECT_EQ(buffer, nullptr);
  ASSERT_TRUE(manager->SampleCreateBuffer(buffer, AFormat{1, 22050, 16}, 4410, ASC_3D));
  EXPECT_EQ(buffer->GetBytes(), 4410u);
  manager->ReleaseBuffer(buffer);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(DeviceTest, PlayedSampleIsHeardInTheMix) {
  ASample* sample = AManager::Get()->CreateSample(u"base:Audio/Test/tone_mono16.wav", ASC_VOLUME);
  ASSERT_NE(sample, nullptr);
  EXPECT_NEAR(sample->GetDuration(), 1.0f, 0.001f);
  // Nothing plays yet: the mix is silent.
  EXPECT_LT(Rms(Mix(2205), 2, 0), 1.0);
  const std::vector<int16_t> mix = PlayAndMix(sample, 4410);
  const double left = Rms(mix, 2, 0);
  const double right = Rms(mix, 2, 1);
  EXPECT_GT(left, 2000.0);
  EXPECT_NEAR(left / right, 1.0, 0.05);  // a 2D sound sits in the middle
  // Volume -600 (half the amplitude) halves what is mixed.
  sample->SetVolume(-602);
  EXPECT_EQ(sample->GetVolume(), -602);
  Mix(4096);  // the gain glides to its new value
  const double quieter = Rms(Mix(4410), 2, 0);
  EXPECT_NEAR(quieter / left, 0.5, 0.05) << quieter << " " << left;
  sample->SetVolume(-10000);
  Mix(4096);
  EXPECT_LT(Rms(Mix(2205), 2, 0), 1.0);
  AManager::Get()->ReleaseSample(sample);
}

TEST_F(DeviceTest, ThreeDimensionalSampleIsPannedToItsSide) {
  AEnvironment* listener = AEnvironment::Get();
  // Looking along +x with z up: +y is to the left, -y to the right.
  listener->SetOrientation(eng::Vec3{1, 0, 0}, eng::Vec3{0, 0, 1}, true);
  struct Case {
    eng::Vec3 position;
    bool rightLouder;
  };
  const Case cases[] = {{{0, -300, 0}, true}, {{0, 300, 0}, false}, {{100, -200, 50}, true}};
  for (const Case& c : cases) {
    ASample* sample = AManager::Get()->CreateSample(u"base:Audio/Test/noise_mono16.wav", ASC_3D | ASC_VOLUME);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->SetPosition(c.position, true));
    eng::Vec3 stored;
    ASSERT_TRUE(sample->GetPosition(stored));
    EXPECT_EQ(stored, c.position);
    const std::vector<int16_t> mix = PlayAndMix(sample, 4410);
    const double left = Rms(mix, 2, 0);
    const double right = Rms(mix, 2, 1);
    EXPECT_GT(left + right, 500.0);
    if (c.rightLouder) {
      EXPECT_GT(right, 2.0 * left);
    } else {
      EXPECT_GT(left, 2.0 * right);
    }
    AManager::Get()->ReleaseSample(sample);
  }
}

// OpenAL places only one-channel sound in the world: a stereo file loaded for 3D use is averaged
// into one channel once, and its duplicates share that; a 2D request keeps both channels.
TEST_F(DeviceTest, StereoFileAsA3DSoundIsPlacedInTheWorld) {
  AManager* manager = AManager::Get();
  AEnvironment::Get()->SetOrientation(eng::Vec3{1, 0, 0}, eng::Vec3{0, 0, 1}, true);
  const char16_t* url = u"base:Audio/Test/tone_stereo16_44k.wav";

  ASample* flat = manager->CreateSample(url, ASC_VOLUME);
  ASSERT_NE(flat, nullptr);
  const double full = Rms(PlayAndMix(flat, 4410), 2, 1);
  EXPECT_GT(full, 2000.0);
  flat->Stop();
  EXPECT_FALSE(flat->IsDownmixed());
  EXPECT_EQ(flat->GetBuffer()->GetFormat().channels, 2);

  struct Case {
    eng::Vec3 position;
    bool farAway;  // nearly silent on both sides
    bool rightLouder;
  };
  const Case cases[] = {
      {{0, -300, 0}, false, true},
      {{0, 300, 0}, false, false},
      {{0, -30000, 0}, true, false},
      {{30000, 0, 0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position.y + c.position.x);
    ASample* sample = manager->CreateSample(url, ASC_3D | ASC_VOLUME);
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->IsDownmixed());
    EXPECT_EQ(sample->GetBuffer()->GetFormat().channels, 1);
    EXPECT_NEAR(sample->GetDuration(), 1.0f, 0.001f);
    ASSERT_TRUE(sample->SetPosition(c.position, true));
    ASSERT_TRUE(sample->Play(false));
    Mix(1024);  // the gains settle
    const std::vector<int16_t> mix = Mix(4410);
    const double left = Rms(mix, 2, 0);
    const double right = Rms(mix, 2, 1);
    if (c.farAway) {
      EXPECT_LT(left, full * 0.05);
      EXPECT_LT(right, full * 0.05);
      EXPECT_GT(left + right, 1.0);  // still there, only far
    } else if (c.rightLouder) {
      EXPECT_GT(right, 2.0 * left);
    } else {
      EXPECT_GT(left, 2.0 * right);
    }
    manager->ReleaseSample(sample);
  }

  // One 3D sample serves the next 3D request as a duplicate; a 2D request after it finds the
  // stereo sample, not the down-mixed one.
  ASample* spatial = manager->CreateSample(url, ASC_3D | ASC_VOLUME);
  manager->ReleaseSample(flat);
  ASample* copy = manager->CreateSample(url, ASC_3D | ASC_VOLUME);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsDuplicate());
  EXPECT_TRUE(copy->IsDownmixed());
  ASample* stereo = manager->CreateSample(url, ASC_VOLUME);
  ASSERT_NE(stereo, nullptr);
  EXPECT_FALSE(stereo->IsDuplicate());
  EXPECT_FALSE(stereo->IsDownmixed());
  EXPECT_EQ(stereo->GetBuffer()->GetFormat().channels, 2);
  // A restored 3D sample is down-mixed again.
  ASSERT_TRUE(manager->SampleRestore(copy));
  EXPECT_EQ(copy->GetBuffer()->GetFormat().channels, 1);
  for (ASample* s : {spatial, copy, stereo}) manager->ReleaseSample(s);
}

TEST(DownmixTest, ChannelsAreAveragedInPlace) {
  // 16 bits: (1000, -3000) -> -1000, (32767, 32767) -> 32767, (-32768, -32768) -> -32768.
  std::string pcm;
  for (int v : {1000, -3000, 32767, 32767, -32768, -32768}) PutLE(pcm, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
  auto* bytes = reinterpret_cast<uint8_t*>(pcm.data());
  ADownmixToMono(bytes, bytes, 3, 2, 16);
  const auto at = [&](int i) { return static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8))); };
  EXPECT_EQ(at(0), -1000);
  EXPECT_EQ(at(1), 32767);
  EXPECT_EQ(at(2), -32768);
  // 8 bits around 0x80: (0x90, 0x70) -> 0x80, (0xFF, 0xFF) -> 0xFF, (0x00, 0x40) -> 0x20.
  uint8_t eight[] = {0x90, 0x70, 0xFF, 0xFF, 0x00, 0x40};
  ADownmixToMono(eight, eight, 3, 2, 8);
  EXPECT_EQ(eight[0], 0x80);
  EXPECT_EQ(eight[1], 0xFF);
  EXPECT_EQ(eight[2], 0x20);
}

TEST_F(DeviceTest, DistanceAttenuatesBeyondTheMinimumDistance) {
  ASample* sample = AManager::Get()->CreateSample(u"base:Audio/Test/noise_mono16.wav", ASC_3D | ASC_VOLUME);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->GetMinDistance(), 1250.0f);
  EXPECT_EQ(sample->GetMaxDistance(), 640000.0f);
  EXPECT_EQ(sample->GetMode(), kA3DModeNormal);
  sample->SetPosition(eng::Vec3{0, 1000, 0}, true);
  const double near = Rms(PlayAndMix(sample, 4000), 2, 0);
  sample->Stop();
  sample->SetPosition(eng::Vec3{0, 12500, 0}, true);
  ASSERT_TRUE(sample->Play(false));
  Mix(512);
  const double far = Rms(Mix(4000), 2, 0);
  EXPECT_LT(far, near * 0.2);  // rolloff 5 beyond 1250 units
  EXPECT_GT(far, 1.0);
  AManager::Get()->ReleaseSample(sample);
}

TEST_F(DeviceTest, SamplesEndLoopStopPauseAndResume) {
  AManager* manager = AManager::Get();
  ASample* once = manager->CreateSample(u"base:Audio/Test/tone_mono16.wav", ASC_VOLUME);
  ASample* loop = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_VOLUME);
  ASSERT_TRUE(once->Play(false));
  ASSERT_TRUE(loop->Play(true));
  Run(0.5);
  EXPECT_TRUE(once->IsPlaying());
  EXPECT_TRUE(loop->IsPlaying());
  Run(0.6);
  EXPECT_FALSE(once->IsPlaying());  // one second long
  EXPECT_TRUE(loop->IsPlaying());
  Run(2.0);
  EXPECT_TRUE(loop->IsPlaying());
  loop->Stop();
  EXPECT_FALSE(loop->IsPlaying());
  Run(0.2);
  EXPECT_FALSE(loop->IsPlaying());

  // Pause remembers where it was; Resume goes on from there and ends on time.
  ASSERT_TRUE(once->Play(false));
  Run(0.4);
  once->Pause();
  EXPECT_FALSE(once->IsPlaying());
  Run(3.0);
  EXPECT_FALSE(once->IsPlaying());
  once->Resume();
  EXPECT_TRUE(once->IsPlaying());
  Run(0.5);
  EXPECT_TRUE(once->IsPlaying());
  Run(0.2);
  EXPECT_FALSE(once->IsPlaying());

  // A sample started looping by the registry resumes looping.
  once->SetLoop(true);
  ASSERT_TRUE(once->Play(false));
  once->Pause();
  once->Resume();
  Run(1.5);
  EXPECT_TRUE(once->IsPlaying());
  manager->ReleaseSample(once);
  manager->ReleaseSample(loop);
}

TEST_F(DeviceTest, PlayChecksTheVolumeOfTheSamplesOwnCategory) {
  AManager* manager = AManager::Get();
  ASample* flat = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_VOLUME);
  ASample* spatial = manager->CreateSample(u"base:Audio/Test/click_short.wav", ASC_3D | ASC_VOLUME);
  EXPECT_EQ(flat->GetCategory(), kASoundCategory2D);
  EXPECT_EQ(spatial->GetCategory(), kASoundCategory3D);
  a_2dvolume.SetFloat(0.0f);
  EXPECT_FALSE(flat->Play(false));
  EXPECT_TRUE(spatial->Play(false));
  a_2dvolume.SetFloat(0.5f);
  a_3dvolume.SetFloat(0.0f);
  EXPECT_TRUE(flat->Play(false));
  EXPECT_FALSE(spatial->Play(false));
  spatial->SetCategory(kASoundCategoryVoice);
  EXPECT_TRUE(spatial->Play(false));
  spatial->SetCategory(7);  // no category: no check
  EXPECT_TRUE(spatial->Play(false));
  manager->ReleaseSample(flat);
  manager->ReleaseSample(spatial);
}

TEST_F(DeviceTest, ShortFilesArePaddedWithSilence) {
  // A buffer larger than what its decoder delivers is filled up with silence (0x80 for 8-bit
  // sound, 0 for 16-bit), not a loud offset.
  WavSpec eight;
  eight.bits = 8;
  eight.data = std::string(100, '\x80');
  WavSpec sixteen;
  sixteen.data = std::string(100, '\0');
  AManager* manager = AManager::Get();
  for (const auto& [name, spec] : {std::make_pair("eight.wav", eight), std::make_pair("sixteen.wav", sixteen)}) {
    SCOPED_TRACE(name);
    auto decoder = std::make_unique<ADecoderWAV>(false);
    ASSERT_TRUE(decoder->Open(WriteFile(name, MakeWav(spec)).GetText()));
    EXPECT_EQ(decoder->GetSize(), 100);
    ASoundBuffer* buffer = nullptr;
    ASSERT_TRUE(manager->SampleCreateBuffer(buffer, AFormat{1, 22050, spec.bits}, 22050 * spec.bits / 8, ASC_VOLUME));
    ASSERT_TRUE(manager->SampleReloadBuffer(buffer, decoder.get()));
    ASSERT_TRUE(buffer->GetSource().Play(false));
    EXPECT_LT(Rms(Mix(11025), 2, 0), 50.0);
    manager->ReleaseBuffer(buffer);
  }
}

TEST_F(DeviceTest, RestoreDecodesTheFileAgain) {
  ASample* sample = AManager::Get()->CreateSample(u"base:Audio/Test/tone_mono16.wav", ASC_3D | ASC_VOLUME);
  ASample* copy = AManager::Get()->CreateSample(u"base:Audio/Test/tone_mono16.wav", ASC_3D | ASC_VOLUME);
  ASSERT_TRUE(copy->IsDuplicate());
  EXPECT_FALSE(copy->IsBufferLost());
  copy->SetPosition(eng::Vec3{10, 20, 30}, true);
  ASSERT_TRUE(AManager::Get()->SampleRestore(copy));
  EXPECT_FALSE(copy->IsDuplicate());
  EXPECT_EQ(copy->GetVolume(), 0);  // the 3D category volume 1.0
  EXPECT_EQ(copy->GetBuffer()->GetSource().GetAllParameters().position, (eng::Vec3{10, 20, 30}));
  EXPECT_TRUE(copy->Play(false));
  AManager::Get()->ReleaseSample(sample);
  EXPECT_TRUE(copy->IsPlaying());
  AManager::Get()->ReleaseSample(copy);
}

TEST_F(DeviceTest, GameAxesMapToOpenALInOnePlace) {
  const eng::Vec3 cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -4, 5}};
  const eng::Vec3 expected[] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {3, 5, 4}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(AGameToOpenAL(cases[i]), expected[i]);
    EXPECT_EQ(AOpenALToGame(AGameToOpenAL(cases[i])), cases[i]);
  }
  // Right-handed on both sides: forward × left = up.
  const eng::Vec3 up = AGameToOpenAL({1, 0, 0}).Cross(AGameToOpenAL({0, 1, 0}));
  EXPECT_EQ(up, AGameToOpenAL({0, 0, 1}));
}

TEST_F(DeviceTest, ListenerDefaultsAndDeferredSettings) {
  AEnvironment* listener = AEnvironment::Get();
  EXPECT_EQ(listener->GetDistanceFactor(), 0.02f);
  EXPECT_EQ(listener->GetRolloffFactor(), 5.0f);
  EXPECT_EQ(listener->GetDopplerFactor(), 1.0f);
  eng::Vec3 front, top;
  listener->GetOrientation(front, top);
  EXPECT_EQ(front, (eng::Vec3{0, 1, 0}));
  EXPECT_EQ(top, (eng::Vec3{0, 0, 1}));
  float speed = alGetFloat(AL_SPEED_OF_SOUND);
  EXPECT_NEAR(speed, 343.3f * 50.0f, 0.5f);

  auto alPosition = [] {
    float x = 0, y = 0, z = 0;
    alGetListener3f(AL_POSITION, &x, &y, &z);
    return eng::Vec3{x, y, z};
  };
  listener->SetPosition(eng::Vec3{100, 200, 300}, false);
  EXPECT_EQ(listener->GetPosition(), (eng::Vec3{100, 200, 300}));
  EXPECT_EQ(alPosition(), (eng::Vec3{0, 0, 0}));  // deferred
  EXPECT_TRUE(listener->IsDirty());
  clock_.Advance(0.01);
  UpdateAudio();  // the next frame commits
  EXPECT_EQ(alPosition(), (eng::Vec3{100, 300, -200}));
  listener->SetPosition(eng::Vec3{1, 2, 3}, true);
  EXPECT_EQ(alPosition(), (eng::Vec3{1, 3, -2}));

  // A sample's deferred position waits for the commit as well.
  ASample* sample = AManager::Get()->CreateSample(u"base:Audio/Test/click_short.wav", ASC_3D | ASC_VOLUME);
  ASSERT_TRUE(sample->SetPosition(5, 6, 7, false));
  const unsigned id = sample->GetBuffer()->GetSource().GetId();
  float x = 0, y = 0, z = 0;
  alGetSource3f(id, AL_POSITION, &x, &y, &z);
  EXPECT_EQ((eng::Vec3{x, y, z}), (eng::Vec3{0, 0, 0}));
  clock_.Advance(0.01);
  UpdateAudio();
  alGetSource3f(id, AL_POSITION, &x, &y, &z);
  EXPECT_EQ((eng::Vec3{x, y, z}), (eng::Vec3{5, 7, -6}));
  // A 2D sample has no position.
  ASample* flat = AManager::Get()->CreateSample(u"base:Audio/Test/click_short.wav", ASC_VOLUME);
  EXPECT_FALSE(flat->SetPosition(1, 2, 3, true));
  eng::Vec3 ignored;
  EXPECT_FALSE(flat->GetPosition(ignored));
  // Head-relative and listener-following modes.
  EXPECT_TRUE(sample->SetMode(kA3DModeDisabled, true));
  EXPECT_TRUE(sample->IsFollowingListener());
  int relative = 0;
  alGetSourcei(id, AL_SOURCE_RELATIVE, &relative);
  EXPECT_EQ(relative, AL_TRUE);
  EXPECT_FALSE(sample->SetMode(5, true));
  AManager::Get()->ReleaseSample(sample);
  AManager::Get()->ReleaseSample(flat);
}

TEST_F(DeviceTest, PcmStreamPlaysWhatIsWritten) {
  APcmStream* stream = AManager::Get()->CreatePcmStream(AFormat{1, 22050, 16}, ASC_VOLUME);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(AManager::Get()->CreatePcmStream(AFormat{3, 22050, 16}, ASC_VOLUME), nullptr);
  const std::string block = Sine16(2205, 440, 22050, 0.5);
  EXPECT_FALSE(stream->Write(block.data(), 3));  // not whole frames
  EXPECT_FALSE(stream->Write(block.data(), 0));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(stream->Write(block.data(), static_cast<int>(block.size())));
  EXPECT_EQ(stream->GetQueuedBytes(), 5 * 4410);
  ASSERT_TRUE(stream->Play());
  EXPECT_TRUE(stream->IsPlaying());
  EXPECT_GT(Rms(Mix(2205), 2, 0), 2000.0);
  EXPECT_NEAR(stream->GetPlayedTime(), 0.1, 0.001);
  Run(0.2);
  EXPECT_NEAR(stream->GetPlayedTime(), 0.3, 0.001);
  EXPECT_EQ(stream->GetQueuedBytes(), 2 * 4410);
  // Running dry and fed again, it goes on by itself.
  Run(0.5);
  EXPECT_NEAR(stream->GetPlayedTime(), 0.5, 0.001);
  ASSERT_TRUE(stream->Write(block.data(), static_cast<int>(block.size())));
  EXPECT_GT(Rms(Mix(1000), 2, 0), 2000.0);
  stream->Pause();
  EXPECT_FALSE(stream->IsPlaying());
  stream->Stop();
  EXPECT_EQ(stream->GetQueuedBytes(), 0);
  EXPECT_EQ(stream->GetPlayedTime(), 0.0);
  // The queue has a limit.
  int written = 0;
  while (stream->Write(block.data(), 4) && written < 1000) ++written;
  EXPECT_EQ(written, APcmStream::kMaxQueued);
  EXPECT_TRUE(stream->SetVolumeLinear(0.5f));
  EXPECT_EQ(stream->GetVolume(), -600);
  AManager::Get()->DestroyPcmStream(stream);
  EXPECT_EQ(stream, nullptr);
}

}  // namespace
}  // namespace audiotest
