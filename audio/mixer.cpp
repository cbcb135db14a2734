/*
 * Opens the OpenAL device and context that the sound plays through, and falls back to a loopback
 * device, which has no output and produces sound only when asked. `Initialize` picks the device
 * and `SetupMixer` gives it a format and a current context. On a loopback device `Update` then
 * turns elapsed clock time into frames and `Render` mixes them, usually into a scratch block that
 * is thrown away. Each rendered block leaves its peak in a short history that `GetRecentPeak`
 * reads. On a real device `Render` and `Update` do nothing.
 */
#include "audio/mixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/audio.h"
#include "engine/timer.h"
#include "audio/openal_util.h"
#include "baselib/console.h"

namespace {

// Tells the player that a mixer setting waits for the next audio start.
bool RestartNotice(BLCVar* var, int phase, const BLString& /*text*/) {
  // Phases other than the completed change pass without a message. The notice also appears when no
  // mixer exists yet; only a mixer without a device keeps it quiet.
  if (phase != kBLCVarChanged) return true;
  AMixer* mixer = AMixer::Get();
  if (mixer == nullptr || mixer->HasDevice()) {
    BLConsolePrint("%s: Use 'restartaudio' to make the change take effect.\n", var->GetName());
  }
  return true;
}

// Frames mixed per step when the output is thrown away; it bounds the scratch block whatever
// length is asked for.
constexpr int kDiscardFrames = 1024;
// The rendered time the peaks are kept for.
constexpr double kPeakHistorySeconds = 10.0;

// The loopback functions belong to an OpenAL Soft extension and are fetched at run time. Each of
// these lookups can give null, which the callers test before calling.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen() {
  return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCISRENDERFORMATSUPPORTEDSOFT FormatSupported(ALCdevice* device) {
  return reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(device, "alcIsRenderFormatSupportedSOFT"));
}

LPALCRENDERSAMPLESSOFT RenderSamples(ALCdevice* device) {
  return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
}

ALCenum ChannelsOf(int channels) {
  switch (channels) {
    case 1:
      return ALC_MONO_SOFT;
    case 4:
      return ALC_QUAD_SOFT;
    case 6:
      return ALC_5POINT1_SOFT;
    case 7:
      return ALC_6POINT1_SOFT;
    case 8:
      return ALC_7POINT1_SOFT;
    default:
      // Counts without a layout of their own, such as 3 or 5, are mixed as stereo.
      return ALC_STEREO_SOFT;
  }
}

ALCenum SampleTypeOf(int bits) {
  switch (bits) {
    case 8:
      return ALC_UNSIGNED_BYTE_SOFT;
    case 32:
      return ALC_FLOAT_SOFT;
    default:
      return ALC_SHORT_SOFT;
  }
}

}  // namespace

BLCVar a_mixchannels("a_mixchannels", 2, BLCVF_SAVE, RestartNotice);
BLCVar a_mixfrequency("a_mixfrequency", 22050, BLCVF_SAVE, RestartNotice);
BLCVar a_mixbitrate("a_mixbitrate", 16, BLCVF_SAVE, RestartNotice);
BLCVar a_mixspeakercfg("a_mixspeakercfg", u"unknown", BLCVF_READONLY);

const char* AMixer::SpeakerName(int channels) {
  switch (channels) {
    case 1:
      return "singlespeaker";
    case 2:
      return "stereo";
    case 4:
      return "quadrophonic";
    case 6:
      return "5point1";
    case 8:
      return "7point1";
    default:
      return "unknown";
  }
}

AMixer::~AMixer() {
  if (mContext != nullptr) {
    // A context must not be current when it is destroyed, and a device cannot be closed while it
    // still has a context, hence the order: release, destroy, close.
    if (alcGetCurrentContext() == mContext) alcMakeContextCurrent(nullptr);
    alcDestroyContext(mContext);
    mContext = nullptr;
  }
  if (mDevice != nullptr) {
    alcCloseDevice(mDevice);
    mDevice = nullptr;
  }
  delete[] mDiscard;
}

bool AMixer::Initialize() {
  const char* forced = std::getenv("ZUN_AUDIO_LOOPBACK");
  const bool loopback = sForceLoopback || (forced != nullptr && std::strcmp(forced, "1") == 0);
  // When loopback is forced, no real device is tried; `mDevice` stays null and the branch below
  // opens the loopback one.
  if (!loopback) mDevice = alcOpenDevice(nullptr);
  mLoopback = false;
  if (mDevice == nullptr) {
    LPALCLOOPBACKOPENDEVICESOFT open = LoopbackOpen();
    if (open != nullptr) mDevice = open(nullptr);
    if (mDevice == nullptr) {
      BLConsolePrintf("?AMixer::Initialize(): alcOpenDevice failed [0x%08X]",
                      static_cast<unsigned>(alcGetError(nullptr)));
      return false;
    }
    mLoopback = true;
    // Printed only for the fallback, not when loopback was asked for.
    if (!loopback) BLConsolePrintf("AMixer::Initialize(): no sound device, mixing without output");
  }
  const int channels = mLoopback ? std::max(a_mixchannels.GetInt(), 1) : 0;
  a_mixspeakercfg.SetString(BLString(mLoopback ? SpeakerName(channels) : "unknown"));
  // If this fails, the device stays open until the destructor closes it.
  return SetupMixer();
}

bool AMixer::SetupMixer() {
  if (mDevice == nullptr) return false;
  const int frequency = a_mixfrequency.GetInt() > 0 ? a_mixfrequency.GetInt() : 22050;
  // A list of key and value pairs ended by a zero. A real device gets the frequency only; loopback
  // fills entries 2 to 5 as well, and the zeros behind them still end the list.
  ALCint attributes[8] = {ALC_FREQUENCY, frequency, 0, 0, 0, 0, 0, 0};
  if (mLoopback) {
    const ALCenum channels = ChannelsOf(a_mixchannels.GetInt());
    const ALCenum type = SampleTypeOf(a_mixbitrate.GetInt());
    LPALCISRENDERFORMATSUPPORTEDSOFT supported = FormatSupported(mDevice);
    // A loopback device mixes in exactly the format it is given, so an unsupported combination is
    // refused here, before a context is made.
    if (supported == nullptr || supported(mDevice, frequency, channels, type) != ALC_TRUE) {
      BLConsolePrintf("?AMixer::SetupMixer(): SetFormat failed [0x%08X]",
                      static_cast<unsigned>(alcGetError(mDevice)));
      return false;
    }
    attributes[2] = ALC_FORMAT_CHANNELS_SOFT;
    attributes[3] = channels;
    attributes[4] = ALC_FORMAT_TYPE_SOFT;
    attributes[5] = type;
    // The count is taken from the chosen layout, not from the variable, so that block sizes match
    // what is really rendered: a setting of 3 becomes stereo and counts as 2.
    int count = 2;
    switch (channels) {
      case ALC_MONO_SOFT:
        count = 1;
        break;
      case ALC_QUAD_SOFT:
        count = 4;
        break;
      case ALC_5POINT1_SOFT:
        count = 6;
        break;
      case ALC_6POINT1_SOFT:
        count = 7;
        break;
      case ALC_7POINT1_SOFT:
        count = 8;
        break;
      default:
        break;
    }
    mMixFormat.channels = count;
    mMixFormat.sampleRate = frequency;
    mMixFormat.bitsPerSample = type == ALC_UNSIGNED_BYTE_SOFT ? 8 : type == ALC_FLOAT_SOFT ? 32 : 16;
  }
  mContext = alcCreateContext(mDevice, attributes);
  if (mContext == nullptr || alcMakeContextCurrent(mContext) != ALC_TRUE) {
    BLConsolePrintf("?AMixer::SetupMixer(): alcCreateContext failed [0x%08X]",
                    static_cast<unsigned>(alcGetError(mDevice)));
    // The context may exist and yet have failed to become current. Clearing the pointer afterwards
    // makes `Render` and `Update` return at once.
    if (mContext != nullptr) alcDestroyContext(mContext);
    mContext = nullptr;
    return false;
  }
  ATakeALError();
  // Makes the next `Update` take a new start time instead of rendering the time that passed before
  // this context existed.
  mClockSeen = nullptr;
  return true;
}

int AMixer::Render(int frames, void* out) {
  if (!mLoopback || mContext == nullptr || frames <= 0) return 0;
  LPALCRENDERSAMPLESSOFT render = RenderSamples(mDevice);
  if (render == nullptr) return 0;
  if (out != nullptr) {
    // The caller's memory must hold `frames` whole blocks of the mix format.
    render(mDevice, out, frames);
    NotePeak(out, frames);
    return frames;
  }
  const int block = mMixFormat.GetBlockBytes();
  // Allocated at the first discarded render and kept for later ones.
  if (mDiscard == nullptr) mDiscard = new uint8_t[static_cast<size_t>(kDiscardFrames * block)];
  // The sound is mixed even though nobody hears it, because sources on a loopback device advance
  // only as frames are rendered. 2500 frames go in steps of 1024, 1024 and 452, each with its own
  // peak entry.
  int left = frames;
  while (left > 0) {
    const int step = std::min(left, kDiscardFrames);
    render(mDevice, mDiscard, step);
    NotePeak(mDiscard, step);
    left -= step;
  }
  return frames;
}

void AMixer::NotePeak(const void* samples, int frames) {
  const int count = frames * std::max(mMixFormat.channels, 1);
  int peak = 0;
  if (mMixFormat.bitsPerSample == 8) {
    const auto* bytes = static_cast<const uint8_t*>(samples);
    // All formats are brought to the 16-bit range so that peaks compare: an 8-bit 192 gives 64 *
    // 256 = 16384.
    for (int i = 0; i < count; ++i) peak = std::max(peak, std::abs((static_cast<int>(bytes[i]) - 128) * 256));
  } else if (mMixFormat.bitsPerSample == 32) {
    const auto* floats = static_cast<const float*>(samples);
    for (int i = 0; i < count; ++i) {
      const float magnitude = std::fabs(floats[i]);
      // Float samples may exceed 1, and are held there before scaling; infinite and NaN values are
      // skipped.
      if (std::isfinite(magnitude)) peak = std::max(peak, static_cast<int>(std::min(magnitude, 1.0f) * 32767.0f));
    }
  } else {
    const auto* shorts = static_cast<const int16_t*>(samples);
    for (int i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(shorts[i])));
  }
  // The lowest 8-bit and 16-bit values have a magnitude of 32768, one above the largest positive
  // sample.
  peak = std::min(peak, 32767);
  mPeakFrames += frames;
  // Each entry carries the running frame total at its end, so the deque stays sorted and old
  // entries can be dropped from the front.
  mPeaks.push_back(PeakBlock{mPeakFrames, peak});
  const int64_t keep = static_cast<int64_t>(kPeakHistorySeconds * std::max(mMixFormat.sampleRate, 1));
  while (!mPeaks.empty() && mPeaks.front().end < mPeakFrames - keep) mPeaks.pop_front();
}

int AMixer::GetRecentPeak(double seconds) const {
  // Written as a negated comparison so that NaN is refused too.
  if (!mLoopback || mPeaks.empty() || !(seconds > 0.0)) return 0;
  const double wanted = std::min(seconds, kPeakHistorySeconds) * std::max(mMixFormat.sampleRate, 1);
  // With 10000 frames rendered at 22050 per second, a window of 0.1 s is 2205 frames and starts at
  // 7795; a block ending at 8000 still counts, one ending at 7795 does not.
  const int64_t from = mPeakFrames - static_cast<int64_t>(std::llround(wanted));
  int peak = 0;
  // A block counts when any of its frames lies in the window.
  for (auto it = mPeaks.rbegin(); it != mPeaks.rend() && it->end > from; ++it) peak = std::max(peak, it->peak);
  return peak;
}

void AMixer::Update() {
  if (!mLoopback || mContext == nullptr) return;
  const eng::Clock& clock = AGetAudioClock();
  const double now = clock.Now();
  // A replaced clock, or one that now reads earlier than the start, has no usable relation to the
  // frames counted so far, so counting restarts and this call renders nothing.
  if (mClockSeen != &clock || now < mStartTime) {
    mClockSeen = &clock;
    mStartTime = now;
    mRendered = 0;
    return;
  }
  const int rate = mMixFormat.sampleRate;
  // The target is computed from the start time rather than added up per call, so rounding errors
  // do not build up.
  const int64_t target = std::llround((now - mStartTime) * rate);
  int64_t frames = target - mRendered;
  // At most four seconds are mixed in one call, which bounds the work after a long pause.
  const int64_t cap = static_cast<int64_t>(rate) * 4;
  if (frames > cap) frames = cap;
  if (frames > 0) Render(static_cast<int>(frames), nullptr);
  // Set to the target even when the cap applied, so the excess is skipped, not caught up later:
  // after a 10 s gap at 22050, 88200 frames are mixed and 132300 dropped.
  mRendered = target;
}
