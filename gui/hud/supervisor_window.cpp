/*
 * Shows the supervisor's messages in a sliding window and links that window to the game session
 * through one adapter object. A message travels from the session through the adapter to Play,
 * which opens the window if needed and starts the video; Update then notices the end of the video
 * and closes the window. In multiplayer the window shares its place with the alarm window: opening
 * puts the alarm to sleep and SetClosed wakes it.
 */
#include "gui/hud/supervisor_window.h"

#include "audio/registry.h"
#include "engine/overlay/overlay.h"
#include "game/session/game.h"
#include "game/session/session_supervisor.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/mp_alarm.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"

namespace {

bool TrvSupervisorInMultiplayer() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

// The session's supervisor plays its messages in the HUD's window.
class TrvSupervisorWindowHud final : public SupervisorWindowHud {
 public:
  // The window pointer is read anew on each call, as it may be null. A message that arrives
  // without a window is dropped, and the queries then answer false.
  void Play(const BLWString& videoFile, int32_t soundHandle) override {
    if (CTrvSupervisorWindow* window = TRVInterface::gSupervisor) window->Play(videoFile, soundHandle);
  }
  bool HasVideo() const override {
    const CTrvSupervisorWindow* window = TRVInterface::gSupervisor;
    return window != nullptr && window->IsVideoPlaying();
  }
  bool IsBusy() const override {
    const CTrvSupervisorWindow* window = TRVInterface::gSupervisor;
    return window != nullptr && window->IsBusy();
  }
  void PauseVideo(bool pause) override {
    CTrvSupervisorWindow* window = TRVInterface::gSupervisor;
    if (window == nullptr) return;
    if (pause)
      window->PauseVideo();
    else
      window->ResumeVideo();
  }
  void Close() override {
    CTrvSupervisorWindow* window = TRVInterface::gSupervisor;
    if (window == nullptr) return;
    // The video stops even if the window is not shown; only the slide depends on that.
    window->StopVideo();
    if (window->IsShown()) window->SlideOut();
  }
};

// The one adapter. Its address also serves InstallSupervisorWindow to recognise its own
// installation.
TrvSupervisorWindowHud gTrvSupervisorWindowHud;

}  // namespace

// --- supervisor window ---

void CTrvSupervisorWindow::Unbind() {
  mOpenButton = mCloseButton = nullptr;
  mVideo = nullptr;
}

// The widgets are bound to locals and stored only when all four names were found. So a set open
// button implies a set close button and video, which ShowOpenButton relies on when it tests just
// one pointer.
bool CTrvSupervisorWindow::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvSupervisorWindow");
  UIGeneralButton *open = nullptr, *close = nullptr;
  bind.Required("btnOpen", open);
  bind.Required("btnClose", close);
  UIStaticVideo* video = bind.Required<UIStaticVideo>("video");
  UIStaticText* title = bind.Required<UIStaticText>("text");
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  mOpenButton = open;
  mCloseButton = close;
  mVideo = video;
  title->SetTextId(BLWString(u"ID_HEADLINE_SUPERVISOR"));
  const float w = eng::kGuiScreenWidth;
  const float h = eng::kGuiScreenHeight;
  // The two x positions differ by 257 - 23 = 234 units at the same height, so a strip of 23 units
  // remains on the logical screen when closed.
  SetSlide(w - kOpenInset, h - kBottomInset, w - kClosedInset, h - kBottomInset, kSlideSeconds, false);
  // Kept to the right edge of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMax, kUIEdgeMax);
  return true;
}

// The base removes the children first; the pointers to them must then be dropped, or later calls
// would reach removed widgets.
void CTrvSupervisorWindow::Clear() {
  CTrvBaseWindow::Clear();
  Unbind();
}

void CTrvSupervisorWindow::ShowOpenButton(bool open) {
  if (mOpenButton == nullptr) return;
  if (open) {
    mOpenButton->WakeUp();
    mCloseButton->Sleep();
  } else {
    mOpenButton->Sleep();
    mCloseButton->WakeUp();
  }
}

void CTrvSupervisorWindow::ShowWindow() {
  // SetClosed may have put the window to sleep, so it is woken before it opens.
  WakeUp();
  CTrvMPAlarm* alarm = TRVInterface::gMPAlarm;
  if (TrvSupervisorInMultiplayer()) {
    // The alarm window gives way: shown, its place is taken at once.
    if (alarm != nullptr && alarm->IsShown())
      SetOpened();
    else
      SlideIn(0.0f);
    // Follows the IsShown test above, which has to see the alarm's state from before it sleeps.
    if (alarm != nullptr) alarm->Sleep();
  } else {
    SlideIn(0.0f);
  }
}

// Notes in mWasShown whether the window was open before this message, which is why the test
// precedes ShowWindow.
void CTrvSupervisorWindow::Play(const BLWString& video, int32_t voice) {
  if (IsShown()) {
    mWasShown = true;
  } else {
    mWasShown = false;
    ShowWindow();
  }
  if (mVideo != nullptr) {
    mVideo->SetSource(video);
    // A voice above 0 sets how long the talking head runs, and stops with it.
    const ASoundRegistry* sounds = ASoundRegistry::Get();
    // Voice 12 with a sample of 4.5 seconds starts the video with (4.5, 12); voice 0 or below
    // starts it with (0, -1). Without a sound registry the duration is 0 but the voice is still
    // passed.
    if (voice > 0)
      mVideo->StartVideo(sounds != nullptr ? sounds->GetSampleDuration(voice) : 0.0f, voice);
    else
      mVideo->StartVideo(0.0f, -1);
  }
  ShowOpenButton(false);
}

bool CTrvSupervisorWindow::IsVideoPlaying() const { return mVideo != nullptr && mVideo->IsPlaying(); }

bool CTrvSupervisorWindow::IsBusy() const { return IsSliding() || IsVideoPlaying(); }

void CTrvSupervisorWindow::StopVideo() {
  if (mVideo != nullptr) mVideo->Stop();
}

// The result tells whether there is a video widget, not whether a message was running.
bool CTrvSupervisorWindow::PauseVideo() {
  if (mVideo == nullptr) return false;
  mVideo->Pause();
  return true;
}

bool CTrvSupervisorWindow::ResumeVideo() {
  if (mVideo == nullptr) return false;
  mVideo->Resume();
  return true;
}

void CTrvSupervisorWindow::SlideOut() {
  StopVideo();
  const CTrvMPAlarm* alarm = TRVInterface::gMPAlarm;
  if (TrvSupervisorInMultiplayer() && alarm != nullptr && alarm->IsShown())
    SetClosed();
  else
    CTrvBaseWindow::SlideOut();
}

void CTrvSupervisorWindow::SetClosed() {
  CTrvBaseWindow::SetClosed();
  // With a game, an awake window goes to sleep here. The second branch is reached if the window
  // already sleeps or no game exists, and wakes only a sleeping window whose video still runs.
  if (Game::Get() != nullptr && !IsSleeping())
    Sleep();
  else if (IsSleeping() && IsVideoPlaying())
    WakeUp();
  if (TrvSupervisorInMultiplayer())
    if (CTrvMPAlarm* alarm = TRVInterface::gMPAlarm) alarm->WakeUp();
}

void CTrvSupervisorWindow::Update() {
  CTrvBaseWindow::Update();
  // Without the sleep test, a window that has closed and gone to sleep would be told to slide out
  // again on every update.
  if (mVideo == nullptr || IsVideoPlaying() || IsSleeping()) return;
  // The message is over: the window closes by itself.
  SlideOut();
  ShowOpenButton(true);
}

bool CTrvSupervisorWindow::HandleEvent(const UIEvent& event) {
  if (mOpenButton != nullptr && event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mCloseButton) {
      StopVideo();
      SlideOut();
      ShowOpenButton(true);
      return true;
    }
    if (event.sender == mOpenButton) {
      ShowWindow();
      ShowOpenButton(false);
      return true;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

namespace TRVInterface {

// Removal takes effect only while this adapter is the installed one, so another player installed
// in the meantime is kept.
void InstallSupervisorWindow(bool install) {
  if (install)
    SetSupervisorWindowHud(&gTrvSupervisorWindowHud);
  else if (GetSupervisorWindowHud() == &gTrvSupervisorWindowHud)
    SetSupervisorWindowHud(nullptr);
}

}  // namespace TRVInterface
