// Helpers shared by the audio layer's OpenAL code: axis mapping, volume law of the buffers,
// buffer formats and the debug-level message gate. Only the audio library includes this file.
#pragma once

#include <cstdint>

#include "baselib/console.h"
#include "engine/math.h"

// The game's world has z up and is right-handed (x forward, y left); OpenAL is right-handed
// with y up. Every vector handed to OpenAL (positions, velocities, orientations) goes through
// AGameToOpenAL, every vector read back through AOpenALToGame. The mapping is a rotation, so
// left and right stay where they are.
inline eng::Vec3 AGameToOpenAL(const eng::Vec3& v) { return {v.x, v.z, -v.y}; }
inline eng::Vec3 AOpenALToGame(const eng::Vec3& v) { return {v.x, -v.z, v.y}; }

// Volume of a buffer in hundredths of a decibel (-10000 .. 0) as an OpenAL gain: -10000 and
// below are silence, 0 and above full gain.
float AVolumeToGain(int hundredthsDb);

// The OpenAL buffer format of interleaved PCM; 0 when OpenAL cannot take it (channel counts 1
// and 2 always work, 4, 6, 7 and 8 where the multi-channel formats exist; 8 or 16 bits).
int AGetBufferFormat(int channels, int bitsPerSample);

// The silence value of a PCM byte: 0x80 for 8-bit sound, 0 otherwise.
inline uint8_t ASilenceByte(int bitsPerSample) { return bitsPerSample == 8 ? 0x80 : 0x00; }

// OpenAL spatialises only one-channel sound: a sound with more channels played as a 3D sound
// would keep every channel at full level wherever it is. Such sound is averaged into one channel
// first: `frames` frames of `channels` interleaved channels (8 or 16 bits) from `in` become one
// channel in `out`, which may be `in` itself.
void ADownmixToMono(const uint8_t* in, uint8_t* out, uint32_t frames, int channels, int bitsPerSample);

// Takes and clears the OpenAL error state; AL_NO_ERROR (0) when nothing failed.
int ATakeALError();

// Prints through the console's Printf only while s_debuglevel is at least 1 (the messages of the
// device layer and of the WAV decoder).
void ADebugLevelPrintf(const char* format, ...) BL_PRINTF_FORMAT(1, 2);

// Most bytes of PCM (or of a compressed file held in memory) the audio layer loads at once.
inline constexpr int kADecodedSizeCap = 64 * 1024 * 1024;
