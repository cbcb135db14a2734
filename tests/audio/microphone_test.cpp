// The microphone level calibration on synthetic recordings: the level from the peak, the capture
// frame by frame with the space bar held or released, a device that does not open, a recording
// without signal, and the stored level applied at the next start.
#include "audio/microphone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "baselib/cvar.h"
#include "engine/timer.h"
#include "tests/support/recording_console.h"

namespace {

// The application's variable, as the program defines it.
BLCVar zq_voicevolume("zq_voicevolume", -1.0f, BLCVF_SAVE);

// Time stands still between calls unless a test moves it, so every elapsed time in these tests is
// exact to float rounding.
class StepClock final : public eng::Clock {
 public:
  double Now() const override { return now; }
  double now = 10.0;
};

// Hands out the recording in pieces; counts what the calibration asked of it.
struct FakeDeviceState {
  // The fake reads these flags at the moment of each call, so a test can change them after the
  // factory is set, even while a capture is running.
  bool opens = true;
  bool closes = true;
  int openedSamples = 0;
  std::vector<uint8_t> recording;
  // The read position lives here and not in FakeCapture, so a second capture on the same state
  // goes on where the first one stopped.
  size_t delivered = 0;
  int perFrame = 1000;
  int starts = 0;
  int stops = 0;
  int closeCalls = 0;
};

// The calibration owns and destroys its capture object, so everything a test checks afterwards is
// kept in the FakeDeviceState, which must outlive it.
class FakeCapture final : public AMicrophoneCapture {
 public:
  explicit FakeCapture(FakeDeviceState& state) : mState(state) {}
  bool Open(int frequency, int samples) override {
    EXPECT_EQ(frequency, 11025);
    mState.openedSamples = samples;
    return mState.opens;
  }
  bool Start() override {
    ++mState.starts;
    return true;
  }
  // At most perFrame bytes per call, then the remainder, then 0 once the recording is used up. A
  // full 5 s buffer of 55125 bytes therefore takes 56 batches: 55 of 1000 and one of 125.
  int Available() override {
    const size_t left = mState.recording.size() - mState.delivered;
    return static_cast<int>(std::min(left, static_cast<size_t>(mState.perFrame)));
  }
  // Copies without a bounds check, so the caller may ask for no more than Available() has just
  // reported.
  void Read(uint8_t* out, int samples) override {
    for (int i = 0; i < samples; ++i) out[i] = mState.recording[mState.delivered++];
  }
  void Stop() override { ++mState.stops; }
  bool Close() override {
    ++mState.closeCalls;
    return mState.closes;
  }

 private:
  FakeDeviceState& mState;
};

// The key test is set as a plain function pointer, which can capture nothing, so its answer has to
// be a global that SetUp resets for each test.
bool gSpaceHeld = false;
bool SpaceHeld() { return gSpaceHeld; }

// A recording of silence (128) with one peak byte; `saturated` bytes at 255 when the peak is 255.
std::vector<uint8_t> Recording(size_t length, uint8_t peak, size_t saturated = 1) {
  std::vector<uint8_t> bytes(length, 128);
  // The stride of 7 spreads the peaks out. The saturated share is only right if no position
  // repeats: 110 peaks in 11025 bytes end at index 763, before any wrap.
  for (size_t i = 0; i < saturated && i < length; ++i) bytes[i * 7 % length] = peak;
  return bytes;
}

class MicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console);
    // The variable is global and keeps its value between tests. It is reset before Create(), which
    // would otherwise apply a level left by an earlier test.
    zq_voicevolume.SetFloat(-1.0f);
    gSpaceHeld = false;
    mic = AMicrophone::Create();
    ASSERT_NE(mic, nullptr);
    mic->SetClock(&clock);
    mic->SetCaptureFactory([this] { return std::make_unique<FakeCapture>(device); });
    AMicrophone::SetKeyHeldFunc(&SpaceHeld);
  }
  void TearDown() override {
    // The microphone was given pointers to the clock and the device state, and some tests end with
    // a capture still running, so it is destroyed here while the fixture's members still exist.
    AMicrophone::Destroy();
    AMicrophone::SetKeyHeldFunc(nullptr);
    BLSetConsole(nullptr);
  }

  // Runs frames of 0.1 s until the capture ends (at most 200).
  void RunFrames() {
    // The limit of 200 frames, 20 s on the test clock, keeps a capture that never ends from
    // hanging the run.
    for (int frame = 0; frame < 200 && mic->IsCapturing(); ++frame) {
      clock.now += 0.1;
      mic->Update();
    }
  }

  testsupport::RecordingConsole console;
  StepClock clock;
  FakeDeviceState device;
  AMicrophone* mic = nullptr;
};

TEST(MicrophoneLevel, PeakGivesTheLevel) {
  struct Case {
    uint8_t peak;
    size_t saturated;  // of 1000 bytes
    float level;
  };
  const Case cases[] = {
      {160, 1, 0.625f},    // v = 200 / 160 = 1.25
      {255, 10, 0.395f},   // 1% at 255: v = 0.8 - 0.01 = 0.79
      {200, 1, 0.5f},      // already at the aim
      {128, 0, 0.78125f},  // silence only: 200 / 128
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.peak));
    const std::vector<uint8_t> bytes = Recording(1000, c.peak, c.saturated);
    float level = -5.0f;
    // The level is half of v: a peak of 160 gives 1.25 * 0.5 = 0.625.
    ASSERT_TRUE(AMicrophone::ComputeCalibrationLevel(bytes.data(), static_cast<int>(bytes.size()), level));
    EXPECT_NEAR(level, c.level, 1e-5f);
  }
}

// All-zero bytes differ from silence at 128, which does give a level: with a peak of 0 there is
// nothing to divide 200 by. On failure the output argument keeps its old value.
TEST(MicrophoneLevel, NoSignalGivesNoLevel) {
  const std::vector<uint8_t> zeros(500, 0);
  float level = 0.3f;
  EXPECT_FALSE(AMicrophone::ComputeCalibrationLevel(zeros.data(), 500, level));
  EXPECT_FALSE(AMicrophone::ComputeCalibrationLevel(zeros.data(), 0, level));
  EXPECT_FALSE(AMicrophone::ComputeCalibrationLevel(nullptr, 10, level));
  EXPECT_FLOAT_EQ(level, 0.3f);
}

TEST_F(MicrophoneTest, HeldSpaceBarCalibratesAndStoresTheLevel) {
  device.recording = Recording(5 * 11025, 160);
  std::vector<float> progress;
  int doneCalls = 0;
  bool calibrated = false;
  gSpaceHeld = true;
  ASSERT_TRUE(mic->StartCapture(5.0f, [&](float f) { progress.push_back(f); }, [&](bool ok) {
    ++doneCalls;
    calibrated = ok;
  }));
  EXPECT_EQ(device.openedSamples, 5 * 11025);
  EXPECT_TRUE(mic->IsCapturing());
  RunFrames();
  EXPECT_FALSE(mic->IsCapturing());
  EXPECT_EQ(doneCalls, 1);
  EXPECT_TRUE(calibrated);
  EXPECT_TRUE(mic->GetLastResult());
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), 0.625f);
  EXPECT_FLOAT_EQ(mic->GetLevel(), 0.625f);
  // 0.625 is exact in binary, so two decimals are a tie that rounds to the even digit: 0.62, not
  // 0.63.
  EXPECT_TRUE(console.Printed("Setting Mic-Volume 0.62"));
  // The progress rises by (elapsed / seconds) * 0.5 while the buffer fills.
  ASSERT_FALSE(progress.empty());
  EXPECT_NEAR(progress.front(), 0.1f / 5.0f * 0.5f, 1e-4f);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  EXPECT_EQ(device.stops, 1);
  EXPECT_EQ(device.closeCalls, 1);
}

TEST_F(MicrophoneTest, ReleasingTheSpaceBarEarlyChangesNothing) {
  zq_voicevolume.SetFloat(0.4f);
  mic->SetVolume(0.4f);
  device.recording = Recording(5 * 11025, 160);
  gSpaceHeld = true;
  bool calibrated = true;
  // The flag starts as true, so finding it false later proves that the callback ran and reported
  // failure.
  ASSERT_TRUE(mic->StartCapture(5.0f, nullptr, [&](bool ok) { calibrated = ok; }));
  clock.now += 0.1;
  mic->Update();
  EXPECT_TRUE(mic->IsCapturing());
  gSpaceHeld = false;
  clock.now += 0.1;
  mic->Update();
  EXPECT_FALSE(mic->IsCapturing());
  EXPECT_FALSE(calibrated);
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), 0.4f);
  EXPECT_FLOAT_EQ(mic->GetLevel(), 0.4f);
  EXPECT_EQ(device.closeCalls, 1);
}

TEST_F(MicrophoneTest, TimeRunningOutWithTheBarHeldCalibratesOnWhatArrived) {
  // The device delivers only a second of sound; after seconds + 1 the capture ends.
  device.recording = Recording(11025, 255, 110);
  gSpaceHeld = true;
  ASSERT_TRUE(mic->StartCapture(2.0f, nullptr, nullptr));
  RunFrames();
  EXPECT_FALSE(mic->IsCapturing());
  EXPECT_TRUE(mic->GetLastResult());
  // The clock starts at 10 and the limit is 2 + 1 s, so the end is at 13. The margin absorbs the
  // rounding error of adding 0.1 repeatedly.
  EXPECT_GE(clock.now, 12.99);
  // The saturated share is taken over the 11025 bytes that arrived, not the 22050 asked for, which
  // would give 0.3975 instead of about 0.3950.
  EXPECT_NEAR(zq_voicevolume.GetFloat(), (0.8f - 110.0f / 11025.0f) * 0.5f, 1e-5f);
}

TEST_F(MicrophoneTest, DeviceThatDoesNotOpenEndsTheCaptureCleanly) {
  device.opens = false;
  bool doneCalled = false;
  // The return value alone reports this failure; the done callback is not run for a capture that
  // never began.
  EXPECT_FALSE(mic->StartCapture(5.0f, nullptr, [&](bool) { doneCalled = true; }));
  EXPECT_FALSE(mic->IsCapturing());
  mic->Update();  // nothing to do
  EXPECT_FALSE(doneCalled);
  EXPECT_EQ(device.starts, 0);
  EXPECT_TRUE(console.Printed("There was an error opening the preferred Digital Audio In device!"));
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), -1.0f);
  // A capture can start again afterwards.
  device.opens = true;
  EXPECT_TRUE(mic->StartCapture(1.0f, nullptr, nullptr));
}

TEST_F(MicrophoneTest, RecordingWithoutSignalKeepsTheLevel) {
  device.recording.assign(11025, 0);
  gSpaceHeld = true;
  ASSERT_TRUE(mic->StartCapture(1.0f, nullptr, nullptr));
  RunFrames();
  EXPECT_FALSE(mic->GetLastResult());
  EXPECT_FLOAT_EQ(zq_voicevolume.GetFloat(), -1.0f);
}

// The recording itself would calibrate to 0.625, so the failed result can only come from Close().
TEST_F(MicrophoneTest, FailedCloseFailsTheCalibration) {
  device.recording = Recording(11025, 160);
  device.closes = false;
  gSpaceHeld = true;
  ASSERT_TRUE(mic->StartCapture(1.0f, nullptr, nullptr));
  RunFrames();
  EXPECT_FALSE(mic->GetLastResult());
  EXPECT_TRUE(console.Printed("Can't close WAVE In Device!"));
}

TEST_F(MicrophoneTest, RefusesBadLengthsAndASecondCapture) {
  EXPECT_FALSE(mic->StartCapture(0.0f, nullptr, nullptr));
  EXPECT_FALSE(mic->StartCapture(-1.0f, nullptr, nullptr));
  // 1e9 s at 11025 samples per second is about 1.1e13 samples, far more than the int that Open()
  // takes can hold.
  EXPECT_FALSE(mic->StartCapture(1e9f, nullptr, nullptr));
  EXPECT_EQ(device.starts, 0);
  // The space bar is not held here: starting does not depend on it, only the updates that follow
  // do.
  ASSERT_TRUE(mic->StartCapture(1.0f, nullptr, nullptr));
  EXPECT_FALSE(mic->StartCapture(1.0f, nullptr, nullptr));
  EXPECT_EQ(device.starts, 1);
}

TEST_F(MicrophoneTest, ADeviceIsPresentWhenOneOpensAndWhileACaptureRuns) {
  // One that opens is closed again at once: nothing starts recording.
  EXPECT_TRUE(mic->HasDevice());
  EXPECT_EQ(device.closeCalls, 1);
  EXPECT_EQ(device.starts, 0);
  device.opens = false;
  EXPECT_FALSE(mic->HasDevice());
  mic->SetCaptureFactory(nullptr);
  EXPECT_FALSE(mic->HasDevice()) << "no recording device at all";
  // A running capture's device counts without a second one being opened.
  mic->SetCaptureFactory([this] { return std::make_unique<FakeCapture>(device); });
  device.opens = true;
  device.recording = Recording(11025, 160);
  gSpaceHeld = true;
  ASSERT_TRUE(mic->StartCapture(1.0f, nullptr, nullptr));
  const int closes = device.closeCalls;
  // An attempt to open another device would now fail, so a true answer has to come from the
  // running capture.
  device.opens = false;
  EXPECT_TRUE(mic->HasDevice());
  EXPECT_EQ(device.closeCalls, closes);
  RunFrames();
}

TEST_F(MicrophoneTest, VolumeIsClampedAndOffAtZero) {
  mic->SetVolume(1.7f);
  EXPECT_FLOAT_EQ(mic->GetLevel(), 1.0f);
  EXPECT_TRUE(console.Printed("Setting Mic-Volume 1.00"));
  // With the variable at 0 the microphone is off and SetVolume() leaves the level alone, so the
  // 1.0 set before remains.
  zq_voicevolume.SetFloat(0.0f);
  mic->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(mic->GetLevel(), 1.0f);
  // The gain: 0.5 leaves the samples as recorded, 1 doubles their distance from silence.
  zq_voicevolume.SetFloat(0.5f);
  mic->SetVolume(0.5f);
  std::vector<uint8_t> samples = {128, 160, 96, 250};
  mic->ApplyGain(samples.data(), 4);
  EXPECT_EQ(samples, (std::vector<uint8_t>{128, 160, 96, 250}));
  mic->SetVolume(1.0f);
  mic->ApplyGain(samples.data(), 4);
  // The distance from 128 is scaled by twice the level: 160 becomes 128 + 64 = 192 and 96 becomes
  // 64, while 250 would reach 372 and is held at 255.
  EXPECT_EQ(samples, (std::vector<uint8_t>{128, 192, 64, 255}));
}

// Does without the fixture, whose SetUp() already creates the microphone, because the stored level
// has to be in place before Create() reads it.
TEST(MicrophoneStart, StoredLevelIsAppliedOnlyWhenCalibrated) {
  testsupport::RecordingConsole console;
  BLSetConsole(&console);
  zq_voicevolume.SetFloat(-1.0f);
  AMicrophone::Create();
  EXPECT_FALSE(console.Printed("Setting Mic-Volume"));
  AMicrophone::Destroy();
  zq_voicevolume.SetFloat(0.3f);
  AMicrophone* mic = AMicrophone::Create();
  EXPECT_TRUE(console.Printed("Setting Mic-Volume 0.30"));
  EXPECT_FLOAT_EQ(mic->GetLevel(), 0.3f);
  AMicrophone::Destroy();
  BLSetConsole(nullptr);
  zq_voicevolume.SetFloat(-1.0f);
}

}  // namespace
