/*
 * Converts volumes, sample layouts and formats into what OpenAL takes, and wraps its error state
 * and the console for the rest of the audio layer. Format answers for more than two channels are
 * asked of the current OpenAL context, so they hold for that context. The downmix works on plain
 * memory and makes no OpenAL call.
 */
#include "audio/openal_util.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdarg>

#include "baselib/cvar.h"

float AVolumeToGain(int hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  // The input is hundredths of a decibel and gain is 10^(dB/20), hence the divisor 2000: -600 is
  // -6 dB and gives 10^-0.3, about 0.5.
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

int AGetBufferFormat(int channels, int bitsPerSample) {
  if (bitsPerSample != 8 && bitsPerSample != 16) return 0;
  const bool eight = bitsPerSample == 8;
  switch (channels) {
    case 1:
      return eight ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    case 2:
      return eight ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    default:
      break;
  }
  if (alIsExtensionPresent("AL_EXT_MCFORMATS") != AL_TRUE) return 0;
  const char* name = nullptr;
  switch (channels) {
    case 4:
      name = eight ? "AL_FORMAT_QUAD8" : "AL_FORMAT_QUAD16";
      break;
    case 6:
      name = eight ? "AL_FORMAT_51CHN8" : "AL_FORMAT_51CHN16";
      break;
    case 7:
      name = eight ? "AL_FORMAT_61CHN8" : "AL_FORMAT_61CHN16";
      break;
    case 8:
      name = eight ? "AL_FORMAT_71CHN8" : "AL_FORMAT_71CHN16";
      break;
    default:
      return 0;
  }
  // The multichannel formats belong to an extension, so their values are looked up by name at run
  // time; 0 or a negative value is reported as no format.
  const ALenum format = alGetEnumValue(name);
  return format > 0 ? format : 0;
}

void ADownmixToMono(const uint8_t* in, uint8_t* out, uint32_t frames, int channels, int bitsPerSample) {
  if (channels < 1) return;
  const auto count = static_cast<uint32_t>(channels);
  for (uint32_t frame = 0; frame < frames; ++frame) {
    // Every byte written lies at or before the bytes still to be read, so `out` may be `in`.
    if (bitsPerSample == 8) {
      int sum = 0;
      // 8-bit PCM is unsigned around 0x80, so the offset is removed before averaging and put back
      // afterwards: 0x90 and 0x70 sum to 0 and give 0x80.
      for (uint32_t c = 0; c < count; ++c) sum += in[frame * count + c] - 0x80;
      out[frame] = static_cast<uint8_t>(sum / channels + 0x80);
    } else {
      int sum = 0;
      for (uint32_t c = 0; c < count; ++c) {
        const uint8_t* at = in + (frame * count + c) * 2;
        sum += static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
      }
      const auto value = static_cast<uint16_t>(static_cast<int16_t>(sum / channels));
      out[frame * 2] = static_cast<uint8_t>(value & 0xFF);
      out[frame * 2 + 1] = static_cast<uint8_t>(value >> 8);
    }
  }
}

int ATakeALError() { return alGetError(); }

void ADebugLevelPrintf(const char* format, ...) {
  if (s_debuglevel.GetInt() < 1) return;
  va_list args;
  va_start(args, format);
  const BLString text = BLString::FromFormatV(format, args);
  va_end(args);
  BLConsolePrintf("%s", text.GetText());
}
