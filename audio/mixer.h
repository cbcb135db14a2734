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
  static inline bool sForceLoopback = false;
};

extern BLCVar a_mixchannels;
extern BLCVar a_mixfrequency;
extern BLCVar a_mixbitrate;
extern BLCVar a_mixspeakercfg;
