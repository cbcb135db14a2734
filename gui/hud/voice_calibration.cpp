#include "gui/hud/voice_calibration.h"

#include <algorithm>
#include <cmath>

#include "audio/microphone.h"
#include "audio/music.h"
#include "audio/soundsystem.h"
#include "baselib/blstring.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_menus.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

int gVoiceCalibrationMusicCountdown = 0;
TRVInterface::MenuMusicControl gVoiceCalibrationMusic;

bool VoiceCalibrationSpaceHeld() { return AMicrophone::IsKeyHeld(); }

// The frames between the request and the start of the menu music.
constexpr int kVoiceCalibrationMusicFrames = 2;

}  // namespace

bool CTrvVoiceCalibrationWindow::LoadLayout() {
  mCancel = mOk = mStart = mYes = mNo = mTextBox = nullptr;
  mText = nullptr;
  mProgressBar = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvVoiceCalibrationWindow");
  mCancel = bind.Required<UIElement>("btnCancel");
  mOk = bind.Required<UIElement>("btnOk");
  mStart = bind.Required<UIElement>("btnStart");
  mYes = bind.Required<UIElement>("btnYes");
  mNo = bind.Required<UIElement>("btnNo");
  mTextBox = bind.Required<UIElement>("boxDisplayText");
  mText = bind.Required<UIStaticText>("TextDisplay");
  mProgressBar = bind.Required<UIStaticBitmap>("progressbar");
  if (!bind.Ok()) {
    mCancel = mOk = mStart = mYes = mNo = mTextBox = nullptr;
    mText = nullptr;
    mProgressBar = nullptr;
    UIContainer::Clear();
    return false;
  }
  // The bar's full width is its picture's; the bar starts empty.
  mFullWidth = mProgressBar->GetImageWidth() > 0.0f ? mProgressBar->GetImageWidth() : mProgressBar->GetWidth();
  mProgressBar->SetWidth(0.0f);
  mProgressBar->SetImageWidth(1.0f);
  mShownProgress = -1.0f;
  mState = kStateIntroduction;
  // The menu background stays awake while the window is open.
  if (CTrvMenuBackground* background = TRVInterface::gMenuBackground) background->Show();
  return true;
}

void CTrvVoiceCalibrationWindow::Clear() {
  mState = 0;
  mCancel = mOk = mStart = mYes = mNo = mTextBox = nullptr;
  mText = nullptr;
  mProgressBar = nullptr;
  UIContainer::Clear();
  if (CTrvMenuBackground* background = TRVInterface::gMenuBackground) background->Hide(false);
}

void CTrvVoiceCalibrationWindow::HideDialog() {
  if (IsOpen()) UIDialog::Close();
  if (CTrvBaseWindow* options = TRVInterface::gOptionsMenu) options->ShowDialog();
}

void CTrvVoiceCalibrationWindow::SetTextId(const char* id) {
  if (mText != nullptr) mText->SetTextId(BLWString(id));
}

void CTrvVoiceCalibrationWindow::SetAwake(UIElement* element, bool awake) {
  if (element == nullptr) return;
  if (awake && element->IsSleeping()) element->WakeUp();
  if (!awake && !element->IsSleeping()) element->Sleep();
}

void CTrvVoiceCalibrationWindow::StartCalibration() {
  SetLevel(0.0f);
  for (UIElement* asleep : {mStart, mOk, mYes, mNo}) SetAwake(asleep, false);
  SetAwake(mCancel, true);
  SetTextId("ID_VOICE_CALIBRATE2");
  mState = kStateWaitForSpace;
}

void CTrvVoiceCalibrationWindow::ShowIntroduction() {
  SetLevel(0.0f);
  SetAwake(mStart, true);
  SetAwake(mCancel, true);
  for (UIElement* asleep : {mOk, mYes, mNo}) SetAwake(asleep, false);
  SetTextId("ID_VOICE_CALIBRATE1");
  mState = kStateIntroduction;
}

bool CTrvVoiceCalibrationWindow::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr && IsOpen()) {
    const UIElement* sender = event.sender;
    if (sender == mStart || sender == mYes) {
      StartCalibration();
      return true;
    }
    if (sender == mCancel) {
      // Cancel leaves the menu from the introduction only; during a calibration it goes back there.
      if (mState == kStateIntroduction)
        HideDialog();
      else
        ShowIntroduction();
      return true;
    }
    if (sender == mNo) {
      HideDialog();
      return true;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

void CTrvVoiceCalibrationWindow::ShowRestartQuestion() {
  // A beep, and the text asks whether to calibrate again.
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlayLocalSample2D(kRestartBeep, false);
  if (mText != nullptr) mText->SetTextId(BLWString(kRestartTextId));
  // Only the yes and no buttons answer it.
  for (UIElement* asleep : {mOk, mStart})
    if (asleep != nullptr) asleep->Sleep();
  for (UIElement* awake : {mYes, mNo})
    if (awake != nullptr) awake->WakeUp();
  if (mCancel != nullptr) mCancel->Sleep();
  mState = kStateRestartQuestion;
  // The main menu's theme music starts again.
  if (gVoiceCalibrationMusic.restart != nullptr)
    gVoiceCalibrationMusic.restart();
  else
    TRVInterface::RestartMenuMusic();
}

void CTrvVoiceCalibrationWindow::SetLevel(float progress) {
  if (!IsOpen() || mProgressBar == nullptr) return;
  // A value that is no number counts as none; the bar never runs past full.
  if (!(progress >= 0.0f)) progress = 0.0f;
  progress = std::min(progress, 1.0f);
  // Steps smaller than the bar's step are not drawn, except the last one to full.
  if (progress != 1.0f && std::fabs(progress - mShownProgress) < kProgressStep) return;
  // The bar and its picture take the new width (the picture at least one unit wide).
  mShownProgress = progress;
  mProgressBar->SetWidth(progress * mFullWidth);
  mProgressBar->SetImageWidth(std::max(progress * mFullWidth, 1.0f));
}

void CTrvVoiceCalibrationWindow::Update() {
  CTrvBaseWindow::Update();
  if (IsOpen()) {
    if (mState == kStateWaitForSpace && VoiceCalibrationSpaceHeld()) {
      if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlayLocalSample2D(kRestartBeep, false);
      SetTextId("ID_VOICE_CALIBRATE3");
      for (UIElement* asleep : {mStart, mOk, mYes, mNo}) SetAwake(asleep, false);
      mState = kStateSpacePressed;
    } else if (mState == kStateSpacePressed) {
      // The frame after the press: the recording, inside this frame, while the space bar is held.
      mState = kStateRecorded;
      if (gVoiceCalibrationMusic.stop != nullptr) gVoiceCalibrationMusic.stop();
      if (AMicrophone* microphone = AMicrophone::Get()) {
        microphone->UnmuteInput();
        microphone->SelectInput();
        microphone->SetVolume(kStartVolume);
        microphone->Capture(kRecordSeconds, &CTrvVoiceCalibrationWindow::OnCaptureProgress);
      }
      if (!VoiceCalibrationSpaceHeld()) ShowRestartQuestion();
    } else if (mState == kStateRecorded && !VoiceCalibrationSpaceHeld()) {
      ShowRestartQuestion();
    }
  }
  TRVInterface::TickMenuMusic();
}

UIElement* CTrvVoiceCalibrationWindow::GetButton(const char* id) const {
  const BLString name(id);
  if (name == "btnCancel") return mCancel;
  if (name == "btnOk") return mOk;
  if (name == "btnStart") return mStart;
  if (name == "btnYes") return mYes;
  if (name == "btnNo") return mNo;
  return nullptr;
}

void CTrvVoiceCalibrationWindow::OnCaptureProgress(float progress) {
  TRVInterface::GetVoiceCalibrationWindow().SetLevel(progress);
}

namespace TRVInterface {

CTrvVoiceCalibrationWindow& GetVoiceCalibrationWindow() {
  static CTrvVoiceCalibrationWindow window;
  return window;
}

void SetMenuMusicControl(const MenuMusicControl& control) { gVoiceCalibrationMusic = control; }

void RestartMenuMusic() { gVoiceCalibrationMusicCountdown = kVoiceCalibrationMusicFrames; }

void TickMenuMusic() {
  if (gVoiceCalibrationMusicCountdown <= 0) return;
  if (--gVoiceCalibrationMusicCountdown > 0) return;
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(kMenuSoundtrack, 0.0f);
}

int GetMenuMusicCountdown() { return gVoiceCalibrationMusicCountdown; }

}  // namespace TRVInterface
