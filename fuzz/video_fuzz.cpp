// Fuzz target for the video player: the input is opened as an Ogg file (Theora picture, Vorbis
// sound) and played for up to 40 updates of 40 ms with a sound output that plays everything at
// once. Neither the headers nor the packets may crash it, and a header may not make it allocate
// for a frame far beyond the picture limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "video/video_player.h"
#include "video/video_sound.h"

namespace {

// Takes every frame written and has played it at once.
class VideoFuzzSound : public VideoSoundOutput {
 public:
  bool Write(const int16_t*, int count) override {
    mPlayed += count;
    return true;
  }
  void Play() override {}
  void Pause() override {}
  void Stop() override { mPlayed = 0; }
  int64_t GetPlayedFrames() override { return mPlayed; }

 private:
  int64_t mPlayed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  static const bool hooked = [] {
    SetVideoSoundFactory([](int) -> std::unique_ptr<VideoSoundOutput> { return std::make_unique<VideoFuzzSound>(); });
    return true;
  }();
  (void)hooked;
  const std::string path = fuzzsupport::TemporaryPath(".ogv");
  if (!fuzzsupport::WriteInput(path, data, size)) return 0;
  {
    VideoPlayer player;
    if (player.Start(path.c_str(), false)) {
      for (int update = 0; update < 40 && player.IsOpen(); ++update) player.Update(0.04f);
    }
  }
  std::remove(path.c_str());
  return 0;
}
