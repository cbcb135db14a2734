#include "gui/frontend/fullscreen_video.h"

#include <chrono>
#include <thread>

#include "app/engine_app.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "ui/static_video.h"
#include "video/video_player.h"
#include "video/video_variant.h"

namespace {

CTrvFullscreenVideo::FrameRunner gTrvVideoFrame = nullptr;
bool gTrvVideoLoop = false;
// The video's upload count when the program last drew (-1: not yet in this video).
int gTrvDrawnUploads = -1;

// How long a frame of the loop that drew nothing waits before the next: short beside a
// picture's time (40 ms at 25 frames a second), so pictures and presses are taken in time.
constexpr std::chrono::milliseconds kIdleWait(4);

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

// One whole frame of the program. The picture is drawn when the video uploaded a new one since
// the last drawing (and once at the start); the frames between keep the frame time, the
// messages, the input, the interface and the sound going without drawing the same picture
// again, and wait a moment instead of spinning (without vertical sync, as on a virtual display,
// the loop drew the same picture as fast as it could).
void TrvProgramVideoFrame() {
  EngineApp* app = gApp;
  if (app == nullptr) return;
  UIStaticVideo* video = CTrvFullscreenVideo::Get().GetVideo();
  const int uploads = video != nullptr ? video->GetPlayer().GetUploadCount() : 0;
  if (uploads != gTrvDrawnUploads) {
    gTrvDrawnUploads = uploads;
    app->UpdateAndRenderOnce();
  } else {
    app->RenderOverlayOnly(false);
    std::this_thread::sleep_for(kIdleWait);
  }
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

uint64_t FullscreenVideoPressCount() {
  const InputManager* input = InputManager::Get();
  if (input == nullptr) return 0;
  uint64_t count = 0;
  if (const KeyboardDevice* keyboard = input->GetKeyboard()) count += keyboard->GetPressCount();
  if (const MouseDevice* mouse = input->GetMouse()) count += mouse->GetPressCount();
  return count;
}

CTrvFullscreenVideo::CTrvFullscreenVideo() : CTrvMenuScreen("CTrvFullscreenVideo", kLayoutFile) {}

CTrvFullscreenVideo& CTrvFullscreenVideo::Get() {
  static CTrvFullscreenVideo window;
  return window;
}

void CTrvFullscreenVideo::SetFrameRunner(FrameRunner runner) { gTrvVideoFrame = runner; }

void CTrvFullscreenVideo::Prepare() {
  CTrvFullscreenVideo& window = Get();
  window.ShowDialog();
  window.Sleep();
}

bool CTrvFullscreenVideo::IsAsleep() {
  const CTrvFullscreenVideo& window = Get();
  return !window.IsOpen() || window.IsSleeping();
}

bool CTrvFullscreenVideo::Bind(CTrvMenuBinder& bind) {
  mVideo = bind.Optional<UIStaticVideo>("video");
  mBack = bind.Optional<UIElement>("back");
  FillScreen(mBack);
  FillScreen(mVideo);
  if (mVideo != nullptr && !mVideoName.IsEmpty()) SetVideo(mVideoName, mStartSeconds);
  return true;
}

void CTrvFullscreenVideo::Unbind() {
  mVideo = nullptr;
  mBack = nullptr;
}

void CTrvFullscreenVideo::SetVideo(const BLWString& name, float startSeconds) {
  mVideoName = name;
  mStartSeconds = startSeconds;
  if (mVideo == nullptr) return;
  mVideo->SetSource(name);
  mVideo->SetStartOffset(startSeconds);
}

bool CTrvFullscreenVideo::IsPlaying() const { return mVideo != nullptr && mVideo->IsPlaying(); }

void CTrvFullscreenVideo::Stop() {
  if (mVideo != nullptr) mVideo->Stop();
}

void CTrvFullscreenVideo::WakeUp() {
  CTrvMenuScreen::WakeUp();
  if (mBack != nullptr) mBack->WakeUp();
  if (mVideo != nullptr) mVideo->WakeUp();
}

void CTrvFullscreenVideo::Sleep() {
  if (mVideo != nullptr) mVideo->Sleep();
  if (mBack != nullptr) mBack->Sleep();
  CTrvMenuScreen::Sleep();
}

void CTrvFullscreenVideo::PlayFullscreenVideo(const char16_t* name) {
  // Nothing new starts once the program is told to quit, nor inside a video's own frames, nor
  // where nothing can be shown.
  CTrvMainMenuNeighbours& neighbours = CTrvMainMenu::Neighbours();
  if (name == nullptr || *name == u'\0' || gTrvVideoLoop || !neighbours.IsProgramRunning() ||
      !neighbours.CanShowVideos())
    return;
  const FullscreenVideoFile chosen = ChooseFullscreenVideo(name, gApp != nullptr && gApp->IsMultiCore());
  const BLString shown(chosen.name.c_str());
  if (chosen.file.empty()) {
    BLConsolePrintf("?PlayFullscreenVideo(): refusing '%s': it leaves its device", shown.GetText());
    return;
  }
  CTrvFullscreenVideo& window = Get();
  window.SetVideo(BLWString(chosen.file.c_str()), chosen.startSeconds);
  // The start-up loaded the layout (Prepare); the window stays open, asleep between videos.
  if (!window.IsOpen()) window.OpenDialog(nullptr);
  window.BringToFront();
  window.WakeUp();

  const bool cursorShown = neighbours.IsCursorShown();
  neighbours.ShowCursor(false);
  // The video's first frame does not carry the time before it; the game's step is no part of
  // the frames below, so the game stands still while the video plays.
  neighbours.ClearFrameTime();
  if (BLCVar* speed = BLCVarManager::GetInstance()->Find("zq_gamespeed")) speed->SetFloat(1.0f);

  gTrvVideoLoop = true;
  if (window.IsPlaying()) BLConsolePrintf("PlayFullscreenVideo(): playing '%s'", shown.GetText());
  int decoded = 0;
  float shortest = 0.0f, longest = 0.0f, average = 0.0f;
  const long presentsBefore = gApp != nullptr ? gApp->GetPresentCount() : 0;
  const uint64_t pressesBefore = FullscreenVideoPressCount();
  gTrvDrawnUploads = -1;
  while (window.IsPlaying()) {
    (gTrvVideoFrame != nullptr ? gTrvVideoFrame : &TrvProgramVideoFrame)();
    if (!neighbours.IsProgramRunning()) break;
    if (FullscreenVideoPressCount() != pressesBefore) {
      BLConsolePrintf("PlayFullscreenVideo(): skipped");
      break;
    }
  }
  // The player keeps its counts after the video stopped.
  if (window.GetVideo() != nullptr) window.GetVideo()->GetPlayer().GetDecodeStats(&shortest, &longest, &average, &decoded);
  gTrvVideoLoop = false;
  window.Sleep();
  if (cursorShown) neighbours.ShowCursor(true);
  const long presented = gApp != nullptr ? gApp->GetPresentCount() - presentsBefore : 0;
  BLConsoleLogPrintf("PlayFullscreenVideo(): %d frames decoded, %ld shown, %.2f ms average, %.2f ms longest", decoded,
                     presented, static_cast<double>(average), static_cast<double>(longest));
}
