#include "app/fullscreen_video.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "app/bitmap_manager.h"
#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "baselib/system.h"
#include "engine/render/device.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "video/video_player.h"
#include "video/video_variant.h"

namespace {

bool gPlaying = false;

// How long a frame of the video loop that drew nothing waits before the next: short beside a
// picture's time (40 ms at 25 frames a second), so pictures and presses are taken in time.
constexpr std::chrono::milliseconds kIdleWait(4);

// The presses the keyboard and the mouse have reported so far. Two counts differ when a key or a
// button went down between them, however short the press and whatever state it left.
uint64_t PressCount() {
  const InputManager* input = InputManager::Get();
  if (input == nullptr) return 0;
  uint64_t count = 0;
  if (const KeyboardDevice* keyboard = input->GetKeyboard()) count += keyboard->GetPressCount();
  if (const MouseDevice* mouse = input->GetMouse()) count += mouse->GetPressCount();
  return count;
}

// The bitmaps and textures of one video on the screen.
class VideoScreen {
 public:
  ~VideoScreen() {
    if (BitmapManager* bitmaps = BitmapManager::Get()) {
      bitmaps->ReleaseBitmap(mPicture);
      bitmaps->ReleaseBitmap(mBackdrop);
    }
    if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
  }

  bool Create(VideoPlayer& player) {
    BitmapManager* bitmaps = BitmapManager::Get();
    if (bitmaps == nullptr) return false;
    std::shared_ptr<eng::Texture> planes[3];
    for (int p = 0; p < 3; ++p) {
      planes[p] = std::make_shared<eng::Texture>(p == 0 ? "video_y" : p == 1 ? "video_u" : "video_v");
      if (!planes[p]->Create2D(player.GetPlaneWidth(p), player.GetPlaneHeight(p), eng::TextureFormat::R8)) return false;
      // Black until the first frame arrives: luma 16 and neutral chroma in studio range.
      const std::vector<uint8_t> blank(static_cast<size_t>(player.GetPlaneWidth(p)) * player.GetPlaneHeight(p),
                                       p == 0 ? 16 : 128);
      planes[p]->UpdateRect(0, 0, player.GetPlaneWidth(p), player.GetPlaneHeight(p), blank.data(),
                            player.GetPlaneWidth(p));
    }
    player.SetPlaneTextures(planes[0], planes[1], planes[2]);

    mLibrary = eng::Techniques().LoadLibrary("shaders/video");
    std::shared_ptr<eng::Technique> technique = eng::Techniques().CreateTechnique("VideoYUV");
    if (!technique || technique->GetPassCount() < 1) return false;
    // The bitmap holds the pass; the pass lives as long as its technique.
    std::shared_ptr<eng::TechniquePass> pass(technique, &technique->GetPass(0));

    auto black = std::make_shared<eng::Texture>("video_backdrop");
    const uint8_t pixel[4] = {0, 0, 0, 255};
    black->Create2D(1, 1, eng::TextureFormat::RGBA8, pixel);
    mBackdrop = bitmaps->CreateBitmapFromTexture(black);
    mPicture = bitmaps->CreateBitmapFromTexture(planes[0]);
    if (mBackdrop == nullptr || mPicture == nullptr) return false;
    // Lower layers are drawn later: the picture over the backdrop, both over everything else.
    mBackdrop->SetLayer(-1000);
    mPicture->SetLayer(-1001);
    mPicture->SetShader(pass);
    mPicture->SetExtraTextures(planes[1], planes[2]);
    mPicture->SetFiltering(true);
    mPicture->SetSourceRect(0.0f, 0.0f, static_cast<float>(player.GetPlaneWidth(0) - 1),
                            static_cast<float>(player.GetPlaneHeight(0) - 1));
    mBackdrop->SetSourceRect(0.0f, 0.0f, 0.0f, 0.0f);
    Fit(player);
    mBackdrop->SetVisible(true);
    mPicture->SetVisible(true);
    return true;
  }

  // The picture as large as the screen allows with its aspect kept, centred.
  void Fit(const VideoPlayer& player) {
    const float screenW = static_cast<float>(std::max(1, r_xres.GetInt()));
    const float screenH = static_cast<float>(std::max(1, r_yres.GetInt()));
    mBackdrop->SetPosition(0.0f, 0.0f);
    mBackdrop->SetDrawSize(screenW, screenH);
    const float aspect = player.GetAspectRatio() > 0.0f ? player.GetAspectRatio() : 1.0f;
    float w = screenW, h = screenW / aspect;
    if (h > screenH) {
      h = screenH;
      w = screenH * aspect;
    }
    mPicture->SetPosition((screenW - w) * 0.5f, (screenH - h) * 0.5f);
    mPicture->SetDrawSize(w, h);
  }

 private:
  eng::ShaderLibrary* mLibrary = nullptr;
  ScreenBitmap* mBackdrop = nullptr;
  ScreenBitmap* mPicture = nullptr;
};

}  // namespace

namespace {

// The old install's video folders, played from "base:video/".
constexpr const char16_t* kOldVideoFolders[] = {u"base:../media/video/", u"../media/video/"};
// The campaign's video that starts past its first frames.
constexpr const char16_t* kLateStartVideo = u"base:../media/video/m08_720p.ogg";
constexpr float kLateStartSeconds = 0.75f;

bool SameIgnoringCase(const std::u16string& a, size_t offset, const std::u16string& b) {
  if (a.size() < offset + b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    char16_t x = a[offset + i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

FullscreenVideoFile ChooseFullscreenVideo(const char16_t* name, bool multiCore) {
  FullscreenVideoFile video;
  if (name == nullptr) return video;
  video.name = ChooseVideoVariant(name, multiCore);
  const std::u16string lateStart(kLateStartVideo);
  if (video.name.size() == lateStart.size() && SameIgnoringCase(video.name, 0, lateStart))
    video.startSeconds = kLateStartSeconds;
  for (const char16_t* folder : kOldVideoFolders) {
    const std::u16string prefix(folder);
    if (SameIgnoringCase(video.name, 0, prefix)) {
      const std::u16string rest = video.name.substr(prefix.size());
      if (BLPathStaysInDevice(rest.c_str())) video.file = u"base:video/" + rest;
      return video;
    }
  }
  if (BLUrlStaysInDevice(video.name.c_str())) video.file = video.name;
  return video;
}

bool OpenFullscreenVideo(VideoPlayer& player, const FullscreenVideoFile& video) {
  const BLString shown(video.name.c_str());
  if (video.file.empty()) {
    BLConsolePrintf("?PlayFullscreenVideo(): refusing '%s': it leaves its device", shown.GetText());
    return false;
  }
  const BLWString path = BLFileSystem::TransformFilenameWithMounts(video.file.c_str());
  if (path.IsEmpty() || !player.Start(path.GetText(), false)) {
    BLConsolePrintf("?PlayFullscreenVideo(): failed open video file '%s'", shown.GetText());
    return false;
  }
  if (video.startSeconds > 0.0f) player.SkipTo(video.startSeconds);
  return true;
}

bool IsFullscreenVideoAsleep() { return !gPlaying; }

void PlayFullscreenVideo(const char16_t* name) {
  // Nothing new starts once the program is told to quit.
  if (name == nullptr || *name == u'\0' || gPlaying || !BLSystem::IsRunning()) return;
  EngineApp* app = gApp;
  // Without a window there is nothing to show the video on.
  if (app == nullptr || !eng::RenderDevice::IsAvailable()) return;

  const FullscreenVideoFile video = ChooseFullscreenVideo(name, app->IsMultiCore());
  const std::u16string& chosen = video.name;
  VideoPlayer player;
  if (!OpenFullscreenVideo(player, video)) return;
  VideoScreen screen;
  if (player.HasVideo() && !screen.Create(player)) {
    BLConsolePrintf("?PlayFullscreenVideo(): cannot show '%s'", BLString(chosen.c_str()).GetText());
    return;
  }
  BLConsolePrintf("PlayFullscreenVideo(): playing '%s'", BLString(chosen.c_str()).GetText());
  if (BLCVar* speed = BLCVarManager::GetInstance()->Find("zq_gamespeed")) speed->SetFloat(1.0f);

  gPlaying = true;
  const uint64_t pressesBefore = PressCount();
  auto last = std::chrono::steady_clock::now();
  // The screen is drawn when the player has uploaded a new picture (and once at the start); the
  // frames between two pictures keep the messages, the input and the sound going without
  // drawing the same picture again, and wait a moment instead of spinning. Without vertical sync
  // (a software renderer, a virtual display) the loop drew the same picture again as fast as it
  // could: on the software renderer half of what a game's start in a window cost.
  int drawnUploads = -1;
  const long presentsBefore = app->GetPresentCount();
  while (player.IsOpen()) {
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - last).count();
    last = now;
    player.Update(seconds);
    const bool newPicture = player.GetUploadCount() != drawnUploads;
    if (newPicture) drawnUploads = player.GetUploadCount();
    app->RenderOverlayOnly(newPicture);
    if (!BLSystem::IsRunning()) break;
    if (PressCount() != pressesBefore) {
      BLConsolePrintf("PlayFullscreenVideo(): skipped");
      break;
    }
    if (!newPicture) std::this_thread::sleep_for(kIdleWait);
  }
  gPlaying = false;
  float shortest = 0.0f, longest = 0.0f, average = 0.0f;
  int count = 0;
  player.GetDecodeStats(&shortest, &longest, &average, &count);
  const long shown = app->GetPresentCount() - presentsBefore;
  BLConsoleLogPrintf("PlayFullscreenVideo(): %d frames decoded, %ld shown, %.2f ms average, %.2f ms longest", count,
                     shown, static_cast<double>(average), static_cast<double>(longest));
  player.Close();
}
