// The microphone for voice control: its level calibration and its volume.
//
// While the player holds the space bar and speaks, a calibration records up to a given number of
// seconds of 8-bit mono sound at 11025 samples per second (OpenAL capture), measures the peak
// and derives a microphone level, which it applies and stores in the saved console variable
// `zq_voicevolume` (-1: never calibrated; 0: volume setting off; else the level 0..1). The next
// start applies the stored level again. The recording is used for the level only.
//
// This platform has no recording mixer: the microphone line needs no unmuting or selecting, and
// the level is a software gain (`ApplyGain`) on what is captured, 0.5 leaving it as recorded.
//
// The capture runs frame by frame: `StartCapture` opens the device and starts recording,
// `Update` (each frame, from the audio step) reads what arrived, reports the progress and ends
// the recording when the time is up, the buffer is full or the space bar (read through the key
// source the application installs: its input manager) is no longer held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "baselib/singleton.h"

namespace eng {
class Clock;
}

// The recording device: 8-bit unsigned mono (silence 128).
class AMicrophoneCapture {
 public:
  virtual ~AMicrophoneCapture() = default;
  // Opens the default recording device at the frequency with room for `samples`.
  virtual bool Open(int frequency, int samples) = 0;
  virtual bool Start() = 0;
  // Samples recorded and not read yet.
  virtual int Available() = 0;
  virtual void Read(uint8_t* out, int samples) = 0;
  virtual void Stop() = 0;
  // False when the device could not be closed.
  virtual bool Close() = 0;
  // The device's last error code, for the messages.
  virtual unsigned GetErrorCode() { return 0; }
};

// OpenAL Soft's capture on the default recording device.
std::unique_ptr<AMicrophoneCapture> ACreateOpenALCapture();

class AMicrophone : public BLSingleton<AMicrophone> {
 public:
  static constexpr int kFrequency = 11025;
  // A calibration records at most this long.
  static constexpr float kMaxSeconds = 60.0f;

  using ProgressFunc = std::function<void(float fraction)>;
  using DoneFunc = std::function<void(bool calibrated)>;
  // Whether the space bar is held down.
  using KeyHeldFunc = bool (*)();

  // When `zq_voicevolume` is 0 or more, the stored level is applied.
  AMicrophone();
  ~AMicrophone();
  AMicrophone(const AMicrophone&) = delete;
  AMicrophone& operator=(const AMicrophone&) = delete;

  // The microphone line needs no unmuting or selecting without a recording mixer.
  void UnmuteInput() {}
  void SelectInput() {}
  // Nothing while `zq_voicevolume` is exactly 0. Otherwise clamps the level to 0..1, prints
  // "Setting Mic-Volume %.2f" and makes it the gain.
  void SetVolume(float level);
  float GetLevel() const { return mLevel; }
  // Scales the samples' distance from silence by twice the level, held within 0..255.
  void ApplyGain(uint8_t* samples, int count) const;

  // Opens the device and starts recording `seconds` (above 0, at most kMaxSeconds). False, with
  // the device closed again and a message, when that fails or a capture is running; `done` is
  // then not called.
  bool StartCapture(float seconds, ProgressFunc progress, DoneFunc done);
  // The whole calibration inside the caller's frame: StartCapture, then, until it has ended,
  // the pump (the window's messages and the keyboard, so that the space bar's release is seen)
  // and Update. Answers whether a new level was stored; false when the capture did not start.
  bool Capture(float seconds, ProgressFunc progress);
  // One frame of a running capture: reads what arrived; while the time (seconds + 1) is not up,
  // the buffer is not full and the space bar is held, reports (elapsed / seconds) * 0.5 to the
  // progress function. Otherwise ends it: calibrated only when the space bar is still held and
  // the recording has a signal; then the level is applied and stored in `zq_voicevolume`.
  void Update();
  // Whether a recording device can be opened: a running capture's device counts; otherwise one
  // is made, opened for a second's recording and closed again at once (nothing is recorded).
  bool HasDevice() const;
  bool IsCapturing() const { return mCapturing; }
  // The result of the last finished capture.
  bool GetLastResult() const { return mLastResult; }

  // The level a calibration recording gives: with a peak of 255, v = 0.8 - (bytes at 255) /
  // length; otherwise v = 200 / peak; the level is v * 0.5. False (level untouched) for an empty
  // recording or one whose peak is 0 (no signal to measure).
  static bool ComputeCalibrationLevel(const uint8_t* samples, int count, float& level);

  // Injection points: the space bar (default: never held), the recording device (default:
  // OpenAL capture, made at each start), the clock (default: the audio layer's).
  static void SetKeyHeldFunc(KeyHeldFunc func) { sKeyHeld = func; }
  static bool IsKeyHeld() { return sKeyHeld != nullptr && sKeyHeld(); }
  // What Capture runs between two reads (default: a wait of 10 ms).
  using PumpFunc = void (*)();
  static void SetPumpFunc(PumpFunc func) { sPump = func; }
  void SetCaptureFactory(std::function<std::unique_ptr<AMicrophoneCapture>()> factory) {
    mFactory = std::move(factory);
  }
  void SetClock(const eng::Clock* clock) { mClock = clock; }

 private:
  double Now() const;
  void Finish(bool keyHeld);

  static inline KeyHeldFunc sKeyHeld = nullptr;
  static inline PumpFunc sPump = nullptr;
  std::function<std::unique_ptr<AMicrophoneCapture>()> mFactory;
  const eng::Clock* mClock = nullptr;
  std::unique_ptr<AMicrophoneCapture> mDevice;
  std::vector<uint8_t> mBuffer;
  int mRecorded = 0;
  float mSeconds = 0.0f;
  double mStartTime = 0.0;
  ProgressFunc mProgress;
  DoneFunc mDone;
  bool mCapturing = false;
  bool mLastResult = false;
  float mLevel = 0.5f;
};
