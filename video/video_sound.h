// Where a video's sound track goes: two 16-bit channels at the stream's rate, written ahead of
// the play position by the video player and played on its own. Its played position is the
// player's clock while it plays, so picture and sound cannot drift apart.
//
// The game's output is a PCM stream of the audio layer (`CreatePcmVideoSound`); tests install
// a fake through `SetVideoSoundFactory`. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class VideoSoundOutput {
 public:
  // Sample frames held at most between the written and the played position (the size of the
  // output's ring: 131072 bytes of two 16-bit channels).
  static constexpr int kCapacityFrames = 32768;

  virtual ~VideoSoundOutput() = default;

  // Queues interleaved stereo frames; false when the output refuses them (it is full).
  virtual bool Write(const int16_t* frames, int count) = 0;
  // Starts or continues playing what is queued (looping is the output's own business).
  virtual void Play() = 0;
  // Halts and keeps what is queued and the played position.
  virtual void Pause() = 0;
  // Halts and drops what is queued; the played position starts again at 0.
  virtual void Stop() = 0;
  // Sample frames played since the output was made or last stopped.
  virtual int64_t GetPlayedFrames() = 0;
};

// Makes an output for a rate, or null when there is none (no device, no audio manager).
using VideoSoundFactory = std::function<std::unique_ptr<VideoSoundOutput>(int rate)>;

// The factory that new players use (null: the audio layer's PCM stream).
void SetVideoSoundFactory(VideoSoundFactory factory);
std::unique_ptr<VideoSoundOutput> CreateVideoSoundOutput(int rate);

// The audio layer's output: a PCM stream of the audio manager with volume control, or null when
// the manager or its device is missing.
std::unique_ptr<VideoSoundOutput> CreatePcmVideoSound(int rate);
