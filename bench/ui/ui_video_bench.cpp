// One frame of the 640 × 360 test clip in a video element (the element's update: the player
// decodes the due frame and uploads its three planes into the shared plane textures), beside
// the video player decoding the same frames without textures. With a display (run it as
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/ui_video_bench
// ) the planes go to the drawing device; without one the textures keep their sizes only and
// the comparison shows the element's own cost. Each iteration is one frame; at the end of the
// clip playback starts again (outside the timing).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/bitmap_manager.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "bench/support/drawing_device.h"
#include "bench/support/folder_main.h"
#include "engine/application.h"
#include "engine/render/device.h"
#include "engine/window.h"
#include "ui/static_video.h"
#include "ui/time.h"
#include "video/video_player.h"
#include "video/video_sound.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace ui_video_bench {

namespace {

constexpr const char16_t* kVideoBenchClipUrl = u"base:video/test/bars_640x360.ogv";

std::string VideoBenchClipPath() { return std::string(ZUN_UI_BENCH_MEDIA) + "/video/test/bars_640x360.ogv"; }

// The file system with the build tree's media as "base:", the bitmap manager, and a window with
// the drawing device while a display is there.
class VideoBenchWorld {
 public:
  VideoBenchWorld() {
    FSCreateCoreDevices();
    mMedia = BLWString(ZUN_UI_BENCH_MEDIA "/");
    BLFileSystem::Mount(u"base:", mMedia.GetText());
    mDevice = benchdevice::OpenDrawingDevice(mApp, "ui_video_bench");
    BitmapManager::Create();
    UISetTimeSource(&mClock);
  }
  ~VideoBenchWorld() {
    UISetTimeSource(nullptr);
    BitmapManager::Destroy();
    if (mDevice) eng::RenderDevice::Shutdown();
    if (mApp.IsInitialized()) mApp.DeInitEngine();
    BLFileSystem::Unmount(u"base:", mMedia.GetText());
    FSDestroyCoreDevices();
  }
  bool HasDevice() const { return mDevice; }
  UIManualTimeSource& Clock() { return mClock; }

 private:
  BLWString mMedia;
  eng::Application mApp;
  bool mDevice = false;
  UIManualTimeSource mClock;
};

void BM_VideoElementFrame(benchmark::State& state) {
  SetVideoSoundFactory([](int) { return std::unique_ptr<VideoSoundOutput>(); });
  VideoBenchWorld world;
  auto video = std::make_unique<UIStaticVideo>();
  video->SetRect(0.0f, 0.0f, 640.0f, 360.0f);
  video->SetSource(kVideoBenchClipUrl);
  if (!video->Play()) {
    state.SkipWithError("cannot open the test clip (build zun_videos)");
    SetVideoSoundFactory(nullptr);
    return;
  }
  video->GetPlayer().Update(0.0f);
  const float frame = video->GetPlayer().GetFrameDuration();
  int uploads = 0;
  for (auto _ : state) {
    const int before = video->GetPlayer().GetUploadCount();
    world.Clock().Advance(frame);
    video->Update();
    uploads += video->GetPlayer().GetUploadCount() - before;
    if (!video->IsPlaying()) {
      state.PauseTiming();
      video->Play();
      video->GetPlayer().Update(0.0f);
      state.ResumeTiming();
    }
  }
  if (world.HasDevice()) eng::RenderDevice::Finish();
  state.counters["uploads"] = benchmark::Counter(uploads, benchmark::Counter::kAvgIterations);
  state.SetLabel(world.HasDevice() ? "decode and upload to the device" : "decode, no device (headless)");
  video.reset();
  SetVideoSoundFactory(nullptr);
}
BENCHMARK(BM_VideoElementFrame)->Unit(benchmark::kMillisecond);

void BM_VideoDecodeFrame(benchmark::State& state) {
  SetVideoSoundFactory([](int) { return std::unique_ptr<VideoSoundOutput>(); });
  const std::string path = VideoBenchClipPath();
  VideoPlayer player;
  if (!player.Start(path.c_str(), true)) {
    state.SkipWithError("cannot open the test clip (build zun_videos)");
    SetVideoSoundFactory(nullptr);
    return;
  }
  player.Update(0.0f);
  const float frame = player.GetFrameDuration();
  int decoded = 0;
  for (auto _ : state) {
    const int before = player.GetDecodedFrameCount();
    player.Update(frame);
    decoded += player.GetDecodedFrameCount() - before;
    if (!player.IsVideoActive()) {
      state.PauseTiming();
      player.Start(path.c_str(), true);
      player.Update(0.0f);
      state.ResumeTiming();
    }
  }
  state.counters["frames"] = benchmark::Counter(decoded, benchmark::Counter::kAvgIterations);
  state.SetLabel("decode alone");
  SetVideoSoundFactory(nullptr);
}
BENCHMARK(BM_VideoDecodeFrame)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    // Both sides show the same clip: the element's player reads the file the reference reads.
    VideoPlayer player;
    benchratio::Check(player.Start(VideoBenchClipPath().c_str(), true) && player.GetPlaneWidth(0) == 640 &&
                          player.GetPlaneHeight(0) == 360,
                      "the 640 x 360 test clip opens (build zun_videos)");
  }
  return benchratio::Run(argc, argv,
                         {{"640x360 frame, element (decode and upload) / decode alone", "BM_VideoElementFrame",
                           "BM_VideoDecodeFrame", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 1.5}});
}

}  // namespace ui_video_bench
