/*
 * Holds a plain background page and a modal pause page that borrows the chat history and silences
 * the music while it is awake. WakeUp and Sleep work as a pair: what the first takes, the second
 * gives back, and mMusicPaused records whether the music is this page's to resume. A press on the
 * full-screen button travels through HandleEvent to the interface's resume call.
 */
#include "gui/hud/pause_page.h"

#include "audio/music.h"
#include "engine/overlay/overlay.h"
#include "game/session/game.h"
#include "gui/hud/chat_window.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/navigator.h"
#include "ui/button.h"
#include "ui/event.h"

namespace {

// Acts only on a change of state, so Draw can call it every time without repeating Sleep. Null is
// accepted because the elements are unbound until a layout loads.
void TrvPauseSleep(UIElement* element) {
  if (element != nullptr && !element->IsSleeping()) element->Sleep();
}
void TrvPauseWake(UIElement* element) {
  if (element != nullptr && element->IsSleeping()) element->WakeUp();
}

// A multiplayer client cannot resume the game: the host does.
bool TrvPauseOnClient() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsNetworkClient();
}

}  // namespace

void UITrvPage::Clear() { UIContainer::Clear(); }

bool UITrvPage::LoadLayout() { return LoadFromFile(kLayoutFile); }

CTrvPausePage::~CTrvPausePage() {
  // A page deleted while shown gives the music back.
  if (mMusicPaused)
    if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
}

void CTrvPausePage::Unbind() {
  mClickDetector = nullptr;
  mPitchBlack = mClick = mPause = nullptr;
}

void CTrvPausePage::Clear() {
  UIModalDialog::Clear();
  // mMusicPaused is left alone here, so a page cleared while shown still resumes the music in
  // Sleep or in the destructor.
  Unbind();
  mCaptionsHidden = false;
}

int CTrvPausePage::Draw(const UITransform& parent, int order) {
  TrvPauseSleep(mPitchBlack);
  return UIModalDialog::Draw(parent, order);
}

void CTrvPausePage::OnHidden() { UIModalDialog::OnHidden(); }

void CTrvPausePage::Sleep() {
  if (auto* chat = dynamic_cast<CTrvChatWindow*>(TRVInterface::gChatWindow)) chat->TakeBackHistory();
  UIModalDialog::Sleep();
  // Only music this page paused resumes: a page put to sleep at its creation leaves paused
  // music alone.
  if (mMusicPaused) {
    mMusicPaused = false;
    if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
  }
}

void CTrvPausePage::WakeUp() {
  UIModalDialog::WakeUp();
  // Each waking brings the captions back, so a caller that wants a plain cover must call
  // HideCaptions after WakeUp; an earlier call would be undone here.
  mCaptionsHidden = false;
  TrvPauseWake(mClick);
  TrvPauseWake(mPause);
  if (TrvPauseOnClient()) TrvPauseSleep(mClick);
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
  if (auto* chat = dynamic_cast<CTrvChatWindow*>(TRVInterface::gChatWindow)) chat->LendHistory();
  if (MusicPlayer* music = MusicPlayer::Get()) {
    // Music that is already paused is not claimed, so Sleep will leave it paused.
    if (!mMusicPaused && !music->IsPaused()) {
      music->PauseAll();
      mMusicPaused = true;
    }
  }
}

bool CTrvPausePage::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvPausePage");
  UIElement* page = bind.Required<UIElement>("PausePage");
  bind.Required("btnClickDetector", mClickDetector);
  mPitchBlack = bind.Required<UIElement>("bmpPitchBlack");
  UIElement* picture = bind.Required<UIElement>("pausebitmap");
  mClick = bind.Required<UIElement>("click");
  mPause = bind.Required<UIElement>("pause");
  if (!bind.Ok()) {
    Unbind();
    UIModalDialog::Clear();
    return false;
  }
  const float w = eng::kGuiScreenWidth;
  const float h = eng::kGuiScreenHeight;
  page->SetSize(w, h);
  mClickDetector->SetSize(w, h);
  mClickDetector->SetUnfiltered(true);
  mPitchBlack->Sleep();
  picture->SetSize(w, h);
  mClick->SetWidth(w);
  mClick->CenterOnScreen();
  mPause->SetWidth(w);
  mPause->CenterOnScreen();
  // Offsets grow downwards, so subtracting raises the caption: an offset of 300 becomes 275.
  mPause->GetTransform().mOffsetY -= kPauseCaptionRaise;
  return true;
}

bool CTrvPausePage::HandleEvent(const UIEvent& event) {
  // Until a layout loads the detector is null, and an event without a sender would match it but
  // for the null test.
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mClickDetector) {
    if (!mCaptionsHidden && !TrvPauseOnClient()) TRVInterface::HudResumeGame();
    return true;
  }
  return UIModalDialog::HandleEvent(event);
}

void CTrvPausePage::HideCaptions() {
  mCaptionsHidden = true;
  TrvPauseSleep(mClick);
  TrvPauseSleep(mPause);
}
