/*
 * Makes the sound outputs for video sound tracks, through a replaceable factory or, when none is
 * set, as a PCM stream of the audio manager. An output keeps its stream's id rather than a
 * pointer. Once the stream can't be found, writes return false, the played position reads 0 and
 * the other calls do nothing.
 */
#include "video/video_sound.h"

#include <utility>

#include "audio/manager.h"
#include "audio/pcmstream.h"
#include "audio/source.h"

namespace {

VideoSoundFactory& Factory() {
  // Built on the first call, so a factory can be set even during static initialization.
  static VideoSoundFactory factory;
  return factory;
}

// The sound track through a PCM stream of the audio manager. The stream is looked up through
// the manager on every call, so an audio layer shut down under the player is never touched.
class PcmVideoSound final : public VideoSoundOutput {
 public:
  PcmVideoSound(int id, int rate) : mId(id), mRate(rate) {}
  ~PcmVideoSound() override {
    if (APcmStream* stream = Find()) {
      stream->Stop();
      // A found stream implies that the manager exists, so Get needs no second null check here.
      AManager::Get()->DestroyPcmStream(stream);
    }
  }

  bool Write(const int16_t* frames, int count) override {
    APcmStream* stream = Find();
    if (stream == nullptr || frames == nullptr || count <= 0) return false;
    // A stereo frame of two 16-bit samples takes 4 bytes, so 1024 frames make 4096 bytes. A block
    // over the limit is refused whole, not split.
    const int bytes = count * 4;
    if (bytes > APcmStream::kMaxBlockBytes) return false;
    return stream->Write(frames, bytes);
  }
  void Play() override {
    if (APcmStream* stream = Find()) stream->Play();
  }
  void Pause() override {
    if (APcmStream* stream = Find()) stream->Pause();
  }
  void Stop() override {
    if (APcmStream* stream = Find()) stream->Stop();
  }
  int64_t GetPlayedFrames() override {
    APcmStream* stream = Find();
    if (stream == nullptr) return 0;
    // The cast truncates, so adding 0.5 rounds to the nearest frame: 22049.9998 gives 22050, not
    // 22049.
    return static_cast<int64_t>(stream->GetPlayedTime() * static_cast<double>(mRate) + 0.5);
  }

 private:
  APcmStream* Find() const {
    AManager* manager = AManager::Get();
    return manager != nullptr ? manager->FindPcmStream(mId) : nullptr;
  }

  int mId;
  int mRate;
};

}  // namespace

void SetVideoSoundFactory(VideoSoundFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<VideoSoundOutput> CreateVideoSoundOutput(int rate) {
  if (Factory()) return Factory()(rate);
  return CreatePcmVideoSound(rate);
}

std::unique_ptr<VideoSoundOutput> CreatePcmVideoSound(int rate) {
  AManager* manager = AManager::Get();
  if (manager == nullptr || rate <= 0) return nullptr;
  AFormat format;
  format.channels = 2;
  format.sampleRate = rate;
  format.bitsPerSample = 16;
  APcmStream* stream = manager->CreatePcmStream(format, ASC_FREQUENCY);
  if (stream == nullptr) return nullptr;
  return std::make_unique<PcmVideoSound>(stream->GetId(), rate);
}
