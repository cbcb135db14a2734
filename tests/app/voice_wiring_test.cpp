// Voice control in the running game: the services made at start-up, the token commands
// registered and acting on the real scene (camera control moves the scene camera to a grid cell),
// and the microphone calibration stepped by the frame loop with the space bar read through the
// input manager (a program starts once per process, so this is one test).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/game_app.h"
#include "audio/microphone.h"
#include "audio/voice/voice_commands.h"
#include "baselib/command.h"
#include "engine/events.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "tests/app/temp_home.h"

namespace {

// Hands out the whole recording at once, or `perFrame` bytes a frame.
class FakeCapture final : public AMicrophoneCapture {
 public:
  FakeCapture(std::vector<uint8_t> recording, int perFrame) : mRecording(std::move(recording)), mPerFrame(perFrame) {}
  bool Open(int, int) override { return true; }
  bool Start() override { return true; }
  int Available() override { return std::min(mPerFrame, static_cast<int>(mRecording.size() - mRead)); }
  void Read(uint8_t* out, int samples) override {
    for (int i = 0; i < samples; ++i) out[i] = mRecording[mRead++];
  }
  void Stop() override {}
  bool Close() override { return true; }

 private:
  std::vector<uint8_t> mRecording;
  int mPerFrame;
  size_t mRead = 0;
};

std::vector<uint8_t> Peak160(size_t length) {
  std::vector<uint8_t> bytes(length, 128);
  bytes[length / 2] = 160;
  return bytes;
}

TEST(VoiceWiring, TokenCommandsAndTheCalibrationRunInTheGame) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  home.Apply();
  setenv("ZUN_HEADLESS", "1", 1);
  setenv("ZUN_AUDIO_LOOPBACK", "1", 1);
  unsetenv("ZUN_MAX_FRAMES");
  unsetenv("ZUN_TEST_EXEC");
  eng::ClearEvents();
  eng::SetFrameLimit(0);
  ResetAppHooks();

  GameApp app;
  ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
  ASSERT_NE(EVoiceCommands::Get(), nullptr);
  AMicrophone* microphone = AMicrophone::Get();
  ASSERT_NE(microphone, nullptr);
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
  for (const char* name :
       {"selecttoken", "gohometoken", "emptycartoken", "switchtoken", "quittoken", "vehicletoken", "sendtoken",
        "sendtotoken", "postoken", "crewtoken", "addcrewtoken", "removecrewtoken", "addvehicletoken",
        "removevehicletoken", "loctoken", "briefingtoken", "objectivestoken", "maptoken", "tipstoken", "questtoken",
        "mainmenutoken", "cameratoken", "campostoken", "settoken", "deletetoken"})
    EXPECT_NE(commands->FindEnabled(name), nullptr) << name;

  // With camera control on and nothing selected, a cell sends the scene camera there, looking at
  // the cell's centre from 2000 units back along its view.
  EScene* scene = EScene::Get();
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->mCamera, nullptr);
  scene->mCamera->SetOrientation(90.0f, 50.0f, 0.0f);
  zq_voicecamctrl.SetBool(true);
  EXPECT_TRUE(commands->Execute("postoken c3"));
  EXPECT_EQ(EVoiceCommands::Get()->GetCount(), 0);
  eng::Vec4 cell{0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(scene->GetVoiceCellCentre(3, 3, cell));
  const eng::Mat3 rotation = eng::EulerToMatrix(eng::Vec3{90.0f, 50.0f, 0.0f});
  const eng::Vec3 expected = eng::Vec3{cell.x, cell.y, cell.z} - eng::Vec3{rotation(0, 0), rotation(1, 0), rotation(2, 0)} * 2000.0f;
  const eng::Vec3 position = scene->mCamera->GetPositionRef();
  EXPECT_NEAR(position.x, expected.x, 0.1f);
  EXPECT_NEAR(position.y, expected.y, 0.1f);
  EXPECT_NEAR(position.z, expected.z, 0.1f);

  // The calibration: the space bar held while the frame loop records gives the level; released
  // early it gives nothing.
  zq_voicevolume.SetFloat(-1.0f);
  microphone->SetCaptureFactory([] { return std::make_unique<FakeCapture>(Peak160(11025), 11025); });
  bool calibrated = false;
  ASSERT_TRUE(microphone->StartCapture(1.0f, nullptr, [&](bool ok) { calibrated = ok; }));
  eng::PostEvent(eng::Event::Key(eng::Scancode::Space, true));
  ASSERT_TRUE(app.Run());
  EXPECT_FALSE(microphone->IsCapturing());
  EXPECT_TRUE(calibrated);
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), 0.625f);

  microphone->SetCaptureFactory([] { return std::make_unique<FakeCapture>(Peak160(5 * 11025), 100); });
  ASSERT_TRUE(microphone->StartCapture(5.0f, nullptr, [&](bool ok) { calibrated = ok; }));
  ASSERT_TRUE(app.Run());
  EXPECT_TRUE(microphone->IsCapturing());
  eng::PostEvent(eng::Event::Key(eng::Scancode::Space, false));
  ASSERT_TRUE(app.Run());
  EXPECT_FALSE(microphone->IsCapturing());
  EXPECT_FALSE(calibrated);
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), 0.625f);

  app.Shutdown();
}

}  // namespace
