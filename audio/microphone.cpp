/*
 * Turns a short voice recording into a microphone gain, with the recording device hidden behind an
 * interface that OpenAL capture implements here. `StartCapture` leaves an open device, a buffer
 * and the callbacks behind; each `Update` then drains the device into that buffer until a stop
 * condition holds and hands over to `Finish`. `Finish` measures the recording, stores the level,
 * closes the device and calls the callback last. `Capture` runs the same steps in a blocking loop.
 * The device member is set only while a capture starts or runs.
 */
#include "audio/microphone.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <thread>

#include "audio/audio.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/timer.h"

namespace {

// `zq_voicevolume` belongs to the application; the microphone reads it by name.
BLCVar* VoiceVolume() {
  // Looked up anew on each call, and null when the manager or the variable does not exist, so
  // callers test the result.
  BLCVarManager* manager = BLCVarManager::GetInstance();
  return manager != nullptr ? manager->Find("zq_voicevolume") : nullptr;
}

class OpenALCapture final : public AMicrophoneCapture {
 public:
  ~OpenALCapture() override {
    // Closes a device that was opened but never passed through `Close`, which clears the pointer.
    if (mDevice != nullptr) alcCaptureCloseDevice(mDevice);
  }
  bool Open(int frequency, int samples) override {
    mDevice = alcCaptureOpenDevice(nullptr, static_cast<ALCuint>(frequency), AL_FORMAT_MONO8, samples);
    // With no device to ask, the open error is read from the null device.
    if (mDevice == nullptr) mError = static_cast<unsigned>(alcGetError(nullptr));
    return mDevice != nullptr;
  }
  bool Start() override {
    alcCaptureStart(mDevice);
    return Check();
  }
  int Available() override {
    ALCint samples = 0;
    alcGetIntegerv(mDevice, ALC_CAPTURE_SAMPLES, 1, &samples);
    // A failed query counts as nothing recorded; the capture then still ends by its time limit or
    // by the key.
    return Check() ? samples : 0;
  }
  void Read(uint8_t* out, int samples) override { alcCaptureSamples(mDevice, out, samples); }
  void Stop() override { alcCaptureStop(mDevice); }
  bool Close() override {
    // The member is cleared before closing, so the destructor cannot close the same device a
    // second time, even when closing fails.
    ALCdevice* device = mDevice;
    mDevice = nullptr;
    return device == nullptr || alcCaptureCloseDevice(device) == ALC_TRUE;
  }
  unsigned GetErrorCode() override { return mError; }

 private:
  bool Check() {
    const ALCenum error = alcGetError(mDevice);
    if (error == ALC_NO_ERROR) return true;
    mError = static_cast<unsigned>(error);
    return false;
  }

  ALCdevice* mDevice = nullptr;
  unsigned mError = 0;
};

}  // namespace

std::unique_ptr<AMicrophoneCapture> ACreateOpenALCapture() { return std::make_unique<OpenALCapture>(); }

AMicrophone::AMicrophone() : mFactory(&ACreateOpenALCapture) {
  const BLCVar* stored = VoiceVolume();
  // A stored -1 leaves the default level 0.5, which is a gain of 1.
  if (stored != nullptr && stored->GetFloat() >= 0.0f) {
    UnmuteInput();
    SelectInput();
    SetVolume(stored->GetFloat());
  }
}

AMicrophone::~AMicrophone() {
  // A capture still running is cut off here: its device is closed, but no level is computed and
  // the done callback is not called.
  if (mDevice) {
    mDevice->Stop();
    mDevice->Close();
  }
}

void AMicrophone::SetVolume(float level) {
  const BLCVar* stored = VoiceVolume();
  if (stored != nullptr && stored->GetFloat() == 0.0f) return;
  // NaN would pass through the clamp unchanged, so it is replaced first.
  if (!std::isfinite(level)) level = 0.0f;
  level = std::clamp(level, 0.0f, 1.0f);
  BLConsolePrintf("Setting Mic-Volume %.2f", static_cast<double>(level));
  mLevel = level;
}

void AMicrophone::ApplyGain(uint8_t* samples, int count) const {
  const float gain = mLevel * 2.0f;
  for (int i = 0; i < count; ++i) {
    // Silence is 128 in unsigned 8-bit sound, so the scaling is done around it. At level 1 the
    // gain is 2: 100 becomes 72, while 200 would become 272 and is held at 255.
    const float scaled = 128.0f + (static_cast<float>(samples[i]) - 128.0f) * gain;
    samples[i] = static_cast<uint8_t>(std::lround(std::clamp(scaled, 0.0f, 255.0f)));
  }
}

double AMicrophone::Now() const { return mClock != nullptr ? mClock->Now() : AGetAudioClock().Now(); }

bool AMicrophone::StartCapture(float seconds, ProgressFunc progress, DoneFunc done) {
  if (mCapturing || !std::isfinite(seconds) || seconds <= 0.0f || seconds > kMaxSeconds) return false;
  const int samples = static_cast<int>(seconds * static_cast<float>(kFrequency));
  // A very short time rounds down to no samples at all: 0.00005 s gives 0.55, cut to 0.
  if (samples < 1) return false;
  mDevice = mFactory ? mFactory() : nullptr;
  // A device that did not open ends the calibration here: nothing is recorded from it.
  if (!mDevice || !mDevice->Open(kFrequency, samples)) {
    BLConsolePrintf("There was an error opening the preferred Digital Audio In device!");
    mDevice.reset();
    return false;
  }
  try {
    mBuffer.assign(static_cast<size_t>(samples), 0);
  } catch (const std::bad_alloc&) {
    BLConsolePrintf("ERROR: Can't allocate memory for WAVE buffer!");
    mDevice->Close();
    mDevice.reset();
    return false;
  }
  mStartTime = Now();
  if (!mDevice->Start()) {
    BLConsolePrintf("Error starting record! -- %08X", mDevice->GetErrorCode());
    mDevice->Stop();
    mDevice->Close();
    mDevice.reset();
    mBuffer.clear();
    return false;
  }
  // The capture's state is set only once the device runs, so a failed start leaves the previous
  // callbacks and `mCapturing` untouched.
  mRecorded = 0;
  mSeconds = seconds;
  mProgress = std::move(progress);
  mDone = std::move(done);
  mCapturing = true;
  return true;
}

bool AMicrophone::HasDevice() const {
  // Answering from the running capture avoids opening the device a second time.
  if (mCapturing) return true;
  std::unique_ptr<AMicrophoneCapture> device = mFactory ? mFactory() : nullptr;
  if (!device || !device->Open(kFrequency, kFrequency)) return false;
  device->Close();
  return true;
}

bool AMicrophone::Capture(float seconds, ProgressFunc progress) {
  // No callback is needed, because `Finish` leaves the outcome in `mLastResult` before the loop
  // sees `mCapturing` drop.
  if (!StartCapture(seconds, std::move(progress), nullptr)) return false;
  while (mCapturing) {
    if (sPump != nullptr)
      sPump();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Update();
  }
  return mLastResult;
}

void AMicrophone::Update() {
  if (!mCapturing) return;
  // Reading is limited to the room left, so a device that holds more than expected cannot write
  // past the buffer.
  const int room = static_cast<int>(mBuffer.size()) - mRecorded;
  const int ready = std::min(mDevice->Available(), room);
  if (ready > 0) {
    mDevice->Read(mBuffer.data() + mRecorded, ready);
    mRecorded += ready;
  }
  const double elapsed = Now() - mStartTime;
  const bool full = mRecorded >= static_cast<int>(mBuffer.size());
  const bool held = sKeyHeld != nullptr && sKeyHeld();
  // The extra second lets a device that delivers late still fill the buffer. For a 3 s capture the
  // fraction is 0.25 after 1.5 s and can pass 0.5 during that second.
  if (!full && held && elapsed < static_cast<double>(mSeconds) + 1.0) {
    if (mProgress) mProgress(static_cast<float>(elapsed / static_cast<double>(mSeconds)) * 0.5f);
    return;
  }
  Finish(held);
}

void AMicrophone::Finish(bool keyHeld) {
  mCapturing = false;
  bool result = keyHeld;
  mDevice->Stop();
  float level = 0.0f;
  // Only the part really recorded is measured; the zeros behind it would lower the share of
  // saturated samples.
  if (result && !ComputeCalibrationLevel(mBuffer.data(), mRecorded, level)) {
    BLConsolePrintf("!The microphone recording holds no signal; the microphone level stays as it was");
    result = false;
  }
  if (result) {
    // A recording that saturates most of the time gives a negative level, which the variable
    // would read as "never calibrated": the level is kept within 0..1 like the volume.
    level = std::clamp(level, 0.0f, 1.0f);
    SetVolume(level);
    if (BLCVar* stored = VoiceVolume()) stored->SetFloat(level);
  }
  if (!mDevice->Close()) {
    BLConsolePrintf("Can't close WAVE In Device! -- %08X", mDevice->GetErrorCode());
    result = false;
  }
  mDevice.reset();
  mBuffer.clear();
  mBuffer.shrink_to_fit();
  mLastResult = result;
  // The callback is moved out and called after all state is reset, so it may start another capture
  // without its new callbacks being wiped.
  DoneFunc done = std::move(mDone);
  mDone = nullptr;
  mProgress = nullptr;
  if (done) done(result);
}

bool AMicrophone::ComputeCalibrationLevel(const uint8_t* samples, int count, float& level) {
  if (samples == nullptr || count <= 0) return false;
  int peak = 0;
  int saturated = 0;
  for (int i = 0; i < count; ++i) {
    peak = std::max(peak, static_cast<int>(samples[i]));
    if (samples[i] == 255) ++saturated;
  }
  if (peak == 0) return false;
  // A peak of 200 gives v = 1 and level 0.5, which leaves the sound unchanged; a peak of 100 gives
  // level 1. At 255 the true peak is unknown, so the share of clipped samples lowers the level
  // instead: 10 percent gives 0.7 and level 0.35.
  const float v = peak == 255 ? 0.8f - static_cast<float>(saturated) / static_cast<float>(count)
                              : 200.0f / static_cast<float>(peak);
  level = v * 0.5f;
  return true;
}
