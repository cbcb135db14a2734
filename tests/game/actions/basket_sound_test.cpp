// The basket's looping motor sound on the loopback sound device with the generated sounds: the
// up and down actions start their loop at the vehicle, a loaded action starts it again under a
// new handle (the record holds no handle), and a destroyed action stops it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/moddevice.h"
#include "game/actions/basket_actions.h"
#include "net/netarchive.h"
#include "tests/audio/audio_test_support.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

// The audio layer on the loopback device, started and stopped by the world fixture below.
class AudioHost : public audiotest::AudioFixture {
 public:
  void Start() { SetUp(); }
  void Stop() { TearDown(); }
  void TestBody() override {}
};

class BasketSound : public unitactiontest::World {
 protected:
  void SetUp() override {
    audio_.Start();
    World::SetUp();
    mod_ = std::make_unique<FSDeviceMod>();  // "mod:" reads the data tree, as in the game
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&link_);
  }
  void TearDown() override {
    World::TearDown();  // the actions go with the scene and stop their loops
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    mod_.reset();
    audio_.Stop();
  }
  static std::string Url(int handle) {
    const ASample* sample = handle != 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr ? sample->GetUrl().ToNarrow().GetText() : "";
  }

  // Whether the sound of the handle still plays (a stopped one keeps its slot until reused).
  static bool Plays(int handle) {
    const ASample* sample = handle != 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr && sample->IsPlaying();
  }

  AudioHost audio_;
  std::unique_ptr<FSDeviceMod> mod_;
  audiotest::FakeSoundSession link_;
};

TEST_F(BasketSound, LoadingRestartsTheLoopAndDestructionStopsIt) {
  AddLadder();
  ASSERT_NE(vehicle, nullptr);
  auto* up = vehicle->PushAction<EActionBasketUp>(APM_APPEND);
  ASSERT_NE(up, nullptr);
  if (up == nullptr) {
    return;
  }
  Step(*vehicle);
  const int32_t first = up->GetSound();
  ASSERT_NE(first, 0);
  EXPECT_EQ(Url(first), "mod:Audio/FX/vehicles/Basket01.wav");
  EXPECT_TRUE(Plays(first));

  BLNetArchive out;
  ASSERT_TRUE(up->SerializeTo(out));
  // The record's last place says that the loop plays, never with the loop's handle.
  {
    NetBitStream stored = out.GetStream();
    ASSERT_GE(stored.GetBitLength(), 32u);
    stored.SetReadPosition(stored.GetBitLength() - 32);
    int32_t playing = 0;
    ASSERT_TRUE(stored.ReadS32(playing, 32));
    EXPECT_EQ(playing, 1) << "the handle " << first;
  }
  int32_t second = 0;
  {
    EActionBasketUp loaded;
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(loaded.SerializeFrom(in));
    second = loaded.GetSound();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(Url(second), "mod:Audio/FX/vehicles/Basket01.wav");
    EXPECT_TRUE(Plays(second));
  }
  EXPECT_FALSE(Plays(second));  // the loaded action is gone, and its loop with it
  EXPECT_TRUE(Plays(first));    // the running one still plays
  vehicle->GetActionList().Clear();
  EXPECT_FALSE(Plays(first));
}

TEST_F(BasketSound, DownLoopsItsOwnSound) {
  AddLadder();
  ASSERT_NE(vehicle, nullptr);
  auto* down = vehicle->PushAction<EActionBasketDown>(APM_APPEND, 0.0f, 0.0f, 0.0f);
  ASSERT_NE(down, nullptr);
  if (down == nullptr) {
    return;
  }
  Step(*vehicle);
  EXPECT_EQ(Url(down->GetSound()), "mod:Audio/FX/vehicles/Basket02.wav");
}

}  // namespace
