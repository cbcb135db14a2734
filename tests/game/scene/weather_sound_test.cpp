// The ambient weather sound channels and the thunder on OpenAL Soft's loopback device: which
// channel plays for which intensities, the fade of 0.3 per second towards the target, the stop at
// 0.001, the pause that holds the volumes, and thunder only while a game session runs.
#include <gtest/gtest.h>

#include <memory>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/moddevice.h"
#include "baselib/rand15.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "tests/audio/audio_test_support.h"
#include "weather_test_support.h"

namespace {

class WeatherSound : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    mod = std::make_unique<FSDeviceMod>();  // "mod:" reads the data tree, as in the game
    sounds = ESoundSystem::Create();
    sounds->Reset();
    BLSeedRand15(99);
    session.exists = true;
  }
  void TearDown() override {
    rain.reset();
    ESoundSystem::Destroy();
    mod.reset();
    AudioFixture::TearDown();
  }

  WeatherFrame Frame(float dt) {
    WeatherFrame frame;
    frame.frameTime = dt;
    frame.now = now;
    frame.sessionExists = session.exists;
    frame.paused = session.paused;
    frame.wind = &wind;
    frame.hail = &hail;
    frame.snow = &snow;
    frame.storm = &storm;
    return frame;
  }

  bool Playing(int handle) {
    const ASample* sample = handle != 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr && sample->IsPlaying();
  }

  std::unique_ptr<FSDeviceMod> mod;
  ESoundSystem* sounds = nullptr;
  weathertest::FakeSession session;
  EWeatherWind wind;
  EWeatherHail hail;
  EWeatherSnow snow;
  EWeatherSandStorm storm;
  std::unique_ptr<EWeatherRain> rain = std::make_unique<EWeatherRain>();
  uint32_t now = 5000;
};

TEST(WeatherChannels, ValuesFollowTheBandsAndTheWindMix) {
  struct Case {
    float rain, hail, wind, storm, snow;
    float values[EWeatherRain::kChannels];
  };
  const Case cases[] = {
      {0.2f, 0.0f, 0.0f, 0.0f, 0.0f, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0.5f, 0.7f, 0.0f, 0.0f, 0.0f, {0, 1, 0, 0, 0, 1, 0, 0, 0}},
      {0.66f, 0.33f, 0.0f, 0.0f, 0.0f, {0, 0, 1, 0, 1, 0, 0, 0, 0}},
      {0.005f, 0.01f, 0.6f, 0.0f, 0.0f, {0, 0, 0, 1, 0, 0, 0.5f, 0, 0}},
      {0.0f, 0.0f, 0.8f, 0.6f, 1.0f, {0, 0, 0, 0, 0, 0, 0.5f, 0, 0.5f}},
      {0.0f, 0.0f, 1.0f, 1.0f, 0.5f, {0, 0, 0, 0, 0, 0, 0, 0.75f, 0.25f}},
  };
  for (const Case& c : cases) {
    float values[EWeatherRain::kChannels];
    EWeatherRain::ComputeChannelValues(c.rain, c.hail, c.wind, c.storm, c.snow, values);
    for (int k = 0; k < EWeatherRain::kChannels; ++k)
      EXPECT_NEAR(values[k], c.values[k], 1e-5f) << "rain " << c.rain << " channel " << k;
  }
}

TEST_F(WeatherSound, ChannelFadesInAndOutAndStopsAtTheEnd) {
  rain->SetIntensity(0.5f);
  rain->Update(Frame(0.5f));
  const int handle = rain->GetSoundHandle(1);
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(Playing(handle));
  EXPECT_EQ(handle % 2, 1) << "a local sound";
  EXPECT_FLOAT_EQ(rain->GetSoundVolume(1), 0.15f);  // 0.3 per second for half a second
  EXPECT_EQ(rain->GetSoundHandle(0), 0);
  rain->Update(Frame(0.5f));
  EXPECT_FLOAT_EQ(rain->GetSoundVolume(1), 0.3f);
  rain->Update(Frame(0.5f));
  EXPECT_FLOAT_EQ(rain->GetSoundVolume(1), 0.4f);  // never past the target
  // Paused: the volumes stay although the target changed.
  rain->SetIntensity(0.0f);
  session.paused = true;
  rain->Update(Frame(0.5f));
  EXPECT_FLOAT_EQ(rain->GetSoundVolume(1), 0.4f);
  session.paused = false;
  rain->Update(Frame(0.5f));
  EXPECT_NEAR(rain->GetSoundVolume(1), 0.25f, 1e-6f);
  rain->Update(Frame(0.5f));
  EXPECT_NEAR(rain->GetSoundVolume(1), 0.1f, 1e-6f);
  EXPECT_TRUE(Playing(handle));
  rain->Update(Frame(0.5f));
  EXPECT_EQ(rain->GetSoundHandle(1), 0);
  EXPECT_EQ(rain->GetSoundVolume(1), 0.0f);
  EXPECT_FALSE(Playing(handle));
}

TEST_F(WeatherSound, WindAndStormChannelsPlayTheirOwnLoops) {
  wind.SetStrength(1.0f);
  storm.SetIntensity(1.0f);
  snow.SetIntensity(0.6f);  // N = 0.5: storm and snow storm share the wind
  rain->Update(Frame(2.0f));
  EXPECT_EQ(rain->GetSoundHandle(6), 0);
  EXPECT_TRUE(Playing(rain->GetSoundHandle(7)));
  EXPECT_TRUE(Playing(rain->GetSoundHandle(8)));
  EXPECT_NEAR(rain->GetSoundVolume(7), 0.2f, 1e-6f);
  EXPECT_NEAR(rain->GetSoundVolume(8), 0.2f, 1e-6f);
  // Without a game session the channels are left alone.
  session.exists = false;
  storm.SetIntensity(0.0f);
  rain->Update(Frame(2.0f));
  EXPECT_NEAR(rain->GetSoundVolume(7), 0.2f, 1e-6f);
}

TEST_F(WeatherSound, ThunderOnlyInASession) {
  for (bool inSession : {false, true}) {
    SCOPED_TRACE(inSession);
    session.exists = inSession;
    EWeatherLightning lightning;
    lightning.SetIntensity(1.0f);
    const int before = sounds->GetCounter();
    // About one frame in a hundred starts a flash at full intensity.
    for (int frame = 0; frame < 5000 && !lightning.IsFlashActive(); ++frame) {
      now += 20;
      lightning.Update(Frame(0.02f));
    }
    ASSERT_TRUE(lightning.IsFlashActive());
    EXPECT_EQ(sounds->GetCounter() > before, inSession);
  }
}

}  // namespace
