// The audio device. AMixer opens the default OpenAL device; on a machine without a sound card
// (no default device) it opens OpenAL Soft's loopback device instead and renders the mix once
// per frame, for the time that has passed, into a buffer that is thrown away. Sounds then play,
// loop and end exactly as on a real device, silently; tests render the mix themselves and read
// what was mixed.
//
// Console variables: a_mixchannels, a_mixfrequency and a_mixbitrate (read when the device is set
// up, so a change takes effect at the next audio start) and the read-only a_mixspeakercfg.
#pragma once

#include <cstdint>
#include <deque>

#include "audio/source.h"
#include "baselib/cvar.h"
#include "baselib/singleton.h"

// OpenAL's device and context (alc.h).
struct ALCdevice_struct;
struct ALCcontext_struct;

class AMixer : public BLSingleton<AMixer> {
 public:
  // Opens the device (the loopback device when there is no default device or when forced),
  // stores the speaker name and sets up the mix; false on failure.
  bool Initialize();
  // Creates the mixing context with the a_mix* format and makes it current.
  bool SetupMixer();
  // True while a device is open.
  bool HasDevice() const { return mDevice != nullptr; }
  bool IsLoopback() const { return mLoopback; }
  // The format the loopback device renders (channels, rate, bits).
  const AFormat& GetMixFormat() const { return mMixFormat; }

  // Once per frame: the loopback device renders the time passed on the audio clock since the
  // previous call (at most four seconds at once); a real device mixes by itself.
  void Update();
  // Renders `frames` sample frames of the loopback device into `out` (frames × block bytes of
  // the mix format); null discards them. Answers the frames rendered (0 without loopback).
  int Render(int frames, void* out);

  // The loudest sample of what the loopback device rendered over the last `seconds` of its
  // frames, as a 16-bit magnitude (0 to 32767, whatever the mix format; 0 without loopback or
  // before anything was rendered). Tests read what was mixed through it (console command
  // "test_mixpeak MS").
  int GetRecentPeak(double seconds) const;
  // The frames the loopback device has rendered since it opened.
  int64_t GetMixedFrames() const { return mPeakFrames; }

  // Always use the loopback device (tests, machines whose default device must stay unused).
  static void SetForceLoopback(bool force) { sForceLoopback = force; }

  // The speaker name of a mix with the given channel count ("stereo", "5point1", ...).
  static const char* SpeakerName(int channels);

 private:
  friend class BLSingleton<AMixer>;
  AMixer() = default;
  ~AMixer();

  ALCdevice_struct* mDevice = nullptr;
  ALCcontext_struct* mContext = nullptr;
  bool mLoopback = false;
  AFormat mMixFormat;
  // Loopback timing: the audio clock's time when rendering started and the frames since then.
  const void* mClockSeen = nullptr;
  double mStartTime = 0.0;
  int64_t mRendered = 0;
  uint8_t* mDiscard = nullptr;
  // The peak of each rendered block with the frame count at its end, for the last few seconds.
  struct PeakBlock {
    int64_t end = 0;
    int peak = 0;
  };
  void NotePeak(const void* samples, int frames);
  std::deque<PeakBlock> mPeaks;
  int64_t mPeakFrames = 0;
  static inline bool sForceLoopback = false;
};

extern BLCVar a_mixchannels;
extern BLCVar a_mixfrequency;
extern BLCVar a_mixbitrate;
extern BLCVar a_mixspeakercfg;
