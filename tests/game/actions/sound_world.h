// The unit actions' world with the sound system on the loopback sound device over the generated
// sounds ("mod:" reads the data tree, as in the game), and a session link that keeps the sound
// events a host mirrors to its peers.
#pragma once

#include <memory>

#include "audio/soundsystem.h"
#include "baselib/moddevice.h"
#include "tests/audio/audio_test_support.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace unitactiontest {

class SoundWorld : public World {
 protected:
  // The audio fixture's start and end, run inside this fixture.
  class AudioDevice : public audiotest::AudioFixture {
   public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}
  };

  void SetUp() override {
    audio_.Start();
    World::SetUp();
    mod_ = std::make_unique<FSDeviceMod>();
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&link_);
  }
  void TearDown() override {
    World::TearDown();
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    mod_.reset();
    audio_.Stop();
  }

  AudioDevice audio_;
  std::unique_ptr<FSDeviceMod> mod_;
  audiotest::FakeSoundSession link_;
};

}  // namespace unitactiontest
