/*
 * Runs the tutorial's four screens: an instruction box, a message with a voice, a notice to accept
 * or cancel, and an overlay. Each LoadLayout binds its elements by name and fails when a required
 * one is missing, and a parent marks a screen as open. The instruction box is closed from Update
 * by the state of the mission and the supervisor's voice, the message fades once its voice is
 * over, and the notice waits for a click. Showing a message, notice or overlay also cancels an
 * order placement in progress, so it does not carry on beneath the screen.
 */
#include "gui/hud/tutorial_pages.h"

#include "audio/manager.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "baselib/color.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "engine/overlay/overlay.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/interface.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

// An element's position inside its parent.
float TutorialPagesLeft(const UIElement& element) {
  return element.GetTransform().mAnchorX + element.GetTransform().mOffsetX;
}
float TutorialPagesTop(const UIElement& element) {
  return element.GetTransform().mAnchorY + element.GetTransform().mOffsetY;
}

void TutorialPagesCancelOrderPlacement() {
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
}

// The running mission of the game session, or null.
const EMission* TutorialPagesMission() {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// The voice the supervisor plays now (below 0: none).
int TutorialPagesSupervisorVoice() {
  const ESupervisor* supervisor = ESupervisor::Get();
  return supervisor != nullptr ? supervisor->GetVoiceHandle() : -1;
}

// Either the music player or the scene may be absent; the other is still stopped.
void TutorialPagesStopMusicAndSounds() {
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
  if (EScene* scene = EScene::Get()) scene->StopSounds();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Instruction

bool CTrvTutorialInstruction::LoadLayout() {
  mText = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvTutorialInstruction");
  if (!bind.Required("textInstruction", mText)) {
    // The container's own Clear is called here, which removes the loaded elements but leaves
    // mActive alone; the class's Clear would reset it too.
    UIContainer::Clear();
    return false;
  }
  mVoiceSeen = false;
  return true;
}

void CTrvTutorialInstruction::Show(const BLWString& textId, float x, float y) {
  // Opening comes first because the text element is bound by the layout's loading; before that
  // mText is null and the text would be skipped.
  if (GetParent() == nullptr) Open(nullptr);
  if (IsSleeping()) WakeUp();
  if (mText != nullptr) {
    float height = 0.0f;
    int lines = 0;
    mText->SetWrappedTextId(textId, height, lines);
    mText->SetHeight(height);
    // The box follows the wrapped text: a text 60 units high makes it 60 + kTextMargin high.
    SetHeight(height + kTextMargin);
  }
  // A negative coordinate leaves the box where it is on that axis, so x and y can be set
  // independently.
  if (x >= 0.0f) SetX(x, false, false);
  if (y >= 0.0f) SetY(y, false, false);
  // Each new instruction waits for a voice of its own, even if the previous one had already been
  // heard.
  mVoiceSeen = false;
  mActive = true;
}

void CTrvTutorialInstruction::Hide() {
  if (GetParent() != nullptr) Close();
  // The flag is cleared even when the box was not open, so Update has nothing left to close.
  mActive = false;
}

void CTrvTutorialInstruction::Clear() {
  // The pointer goes before the container deletes the element it refers to.
  mText = nullptr;
  mActive = false;
  UIContainer::Clear();
}

void CTrvTutorialInstruction::Update() {
  UINonModalDialog::Update();
  // Outside a mission, and in the tutorial mission itself, the box stays until it is hidden.
  const EMission* mission = TutorialPagesMission();
  if (mission == nullptr || mission->GetMissionIndex() == kTutorialMission) return;
  const GameCamera* cutScene = mission->GetCameraController();
  const bool open = GetParent() != nullptr;
  if (cutScene != nullptr && cutScene->IsActive()) {
    // A cut scene's instruction belongs to the supervisor's voice: it goes when that has ended.
    const int voice = TutorialPagesSupervisorVoice();
    // The box may be shown before the voice starts, so silence counts as the end only after a
    // voice was seen. With handles -1, 5, 5, -1 on successive frames, the first waits, the second
    // sets mVoiceSeen, the third changes nothing and the fourth hides the box.
    if (!mVoiceSeen) {
      if (mActive && voice >= 0) mVoiceSeen = true;
      return;
    }
    if (mActive && open && voice < 0) Hide();
    return;
  }
  // With no cut scene active in any other mission, an open instruction goes at its next update.
  if (mActive && open) {
    Close();
    mActive = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Message

CTrvTutorialMessage::CTrvTutorialMessage() : mVoice(std::make_unique<ASoundSlot>()) { mVoice->Reset(); }

CTrvTutorialMessage::~CTrvTutorialMessage() { mVoice->ReleaseSample(); }

// True for a loaded voice, whether it is playing, paused or finished.
bool CTrvTutorialMessage::HasVoice() const { return mVoice->sample != nullptr; }

bool CTrvTutorialMessage::IsVoicePlaying() const { return mVoice->sample != nullptr && mVoice->sample->IsPlaying(); }

bool CTrvTutorialMessage::LoadLayout() {
  mContents = nullptr;
  mBackground = nullptr;
  mText = nullptr;
  mAbort = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvTutorialMessage");
  mContents = bind.Required<UIElement>("boxContents");
  mBackground = bind.Required<UIStaticBitmap>("bmpBackground");
  mText = bind.Required<UIStaticText>("textMessage");
  mAbort = bind.Required<UIGeneralButton>("btnAbort");
  if (!bind.Ok()) {
    // The elements that did bind are dropped as well, so a partly bound message is never left
    // behind.
    Clear();
    return false;
  }
  return true;
}

// Can be called again while the message is open: the text, size, voice and fade all start over. A
// negative y centres the box vertically, any other value is its top edge.
void CTrvTutorialMessage::Show(const BLWString& textId, const BLWString& voice, float y) {
  // 1. (an open message keeps its elements: opening it again would build them twice)
  if (GetParent() == nullptr) Open(nullptr);
  if (GetParent() != nullptr && mText != nullptr && mContents != nullptr && mBackground != nullptr) {
    float textHeight = 0.0f;
    int lines = 0;
    mText->SetWrappedTextId(textId, textHeight, lines);
    mText->SetHeight(textHeight);
    // 2. and 3. The box around the text, centred on the logical screen.
    const float width = 2.0f * TutorialPagesLeft(*mText) + mText->GetWidth();
    // The text's left and top offsets are repeated on the opposite sides. A text at (20, 15) that
    // is 300 wide and 60 high gives a box of 340 by 90.
    const float height = 2.0f * TutorialPagesTop(*mText) + textHeight;
    const float top = y >= 0.0f ? y : (eng::kGuiScreenHeight - height) * 0.5f;
    mContents->SetSize(width, height);
    mContents->SetPosition((eng::kGuiScreenWidth - width) * 0.5f, top);
    mBackground->SetSize(width, height);
    // 4.
    if (mAbort != nullptr) mAbort->SetUnfiltered(true);
  }
  // 5. The voice plays once in the message's own slot, at the 3D sound volume.
  mVoice->ReleaseSample();
  mPaused = false;
  if (!voice.IsEmpty()) {
    // A refused path or a sample that cannot be created leaves the message silent, and it then
    // begins to fade at its next update.
    if (!BLUrlStaysInDevice(voice.GetText())) {
      BLConsolePrintf("?CTrvTutorialMessage: refused voice '%s'", voice.ToNarrow().GetText());
    } else if (mVoice->CreateSample(voice.GetText(), ASC_NONE)) {
      mVoice->sample->Play(false);
      mVoice->sample->SetVolume(LinearToDSoundVolume(a_3dvolume.GetFloat()));
    }
  }
  // 6.
  mAlpha = 1.0f;
  // Full opacity is restored here because a message shown again may be halfway through its fade.
  SetColor(BLColor(255, 255, 255, 255));
  TutorialPagesCancelOrderPlacement();
}

void CTrvTutorialMessage::SetVoicePaused(bool on) {
  // Without a sample the call changes nothing, so a message without a voice cannot be held open by
  // mPaused.
  if (mVoice->sample == nullptr) return;
  if (on) {
    mVoice->sample->Pause();
    // The flag lets Update tell a paused voice from a finished one; a paused sample need not
    // report that it is playing.
    mPaused = true;
  } else {
    mVoice->sample->Resume();
    mPaused = false;
  }
}

void CTrvTutorialMessage::Clear() {
  mContents = nullptr;
  mBackground = nullptr;
  mText = nullptr;
  mAbort = nullptr;
  mVoice->ReleaseSample();
  mPaused = false;
  UIContainer::Clear();
}

void CTrvTutorialMessage::Update() {
  UINonModalDialog::Update();
  if (GetParent() == nullptr) return;
  // A voice that speaks, or waits paused with the game, keeps the message as it is.
  if (mVoice->sample != nullptr && (mPaused || mVoice->sample->IsPlaying())) return;
  // The fade depends on the frame time, not on the number of frames, and starts once no voice
  // holds the message.
  mAlpha -= kFadeRate * UIGetFrameTimes().smoothedFrameTime;
  if (mAlpha > 0.0f) {
    // The alpha is above 0 and at most 1 here, so the product fits a byte; 0.5 gives 127.5, cut to
    // 127.
    SetColor(BLColor(255, 255, 255, static_cast<uint8_t>(mAlpha * 255.0f)));
    return;
  }
  Close();
}

bool CTrvTutorialMessage::HandleEvent(const UIEvent& event) {
  const bool press = event.code == kUIEventPressed || event.code == kUIEventRightPressed;
  // The test for a null mAbort keeps an event without a sender from matching a button that is not
  // bound.
  if (!press || mAbort == nullptr || event.sender != mAbort) return UIContainer::HandleEvent(event);
  // The button number is taken from the event up front: 0 for the normal press, 1 for the right
  // one.
  const int button = event.code == kUIEventPressed ? 0 : 1;
  // The abort button goes with the message: nothing of it is touched after the close.
  Close();
  if (UIManager* manager = UIManager::Get()) {
    // The hover is worked out again after the close, so the focus is what now lies under the
    // mouse. That element receives the same press, and one click both dismisses the message and
    // acts on what it covered.
    manager->RefreshHover();
    if (UISelectable* behind = manager->GetFocus()) behind->Press(button);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Notice

bool CTrvTutorialNotice::LoadLayout() {
  mText = nullptr;
  mOk = nullptr;
  mCancel = nullptr;
  mBackground = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvTutorialNotice");
  mText = bind.Required<UIStaticText>("textMessage");
  mOk = bind.Required<UIGeneralButton>("btnOk");
  mCancel = bind.Required<UIGeneralButton>("btnCancel");
  mBackground = bind.Required<UIElement>("bmpBackground");
  // This element is needed only to centre the notice and is not kept, yet a layout without it
  // fails like the others.
  UIElement* notice = bind.Required<UIElement>("TutorialNotice");
  if (!bind.Ok()) {
    mText = nullptr;
    mOk = nullptr;
    mCancel = nullptr;
    mBackground = nullptr;
    UIContainer::Clear();
    return false;
  }
  notice->CenterOnScreen();
  WakeUp();
  mAnswered = false;
  return true;
}

void CTrvTutorialNotice::Show(const BLWString& textId, bool modal) {
  // Opening comes before the text and the flags: the layout's loading binds the elements used
  // below.
  ShowDialog();
  if (mText != nullptr) mText->SetTextId(textId);
  mModal = modal;
  mShown = true;
  mAnswered = false;
  mAccepted = false;
  if (mOk != nullptr) mOk->SetUnfiltered(true);
  if (mCancel != nullptr) mCancel->SetUnfiltered(true);
  TutorialPagesCancelOrderPlacement();
}

bool CTrvTutorialNotice::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  const bool hit = CTrvBaseWindow::HitTest(x, y, parent, result);
  // A sleeping modal notice does not block; points are then answered by the base result alone.
  if (!mModal || IsSleeping()) return hit;
  // A modal notice takes every point; outside its elements the click reaches nothing.
  if (!hit && result != nullptr) *result = nullptr;
  return true;
}

// Forgets the previous answer, including mClosedByOk, which Show itself does not reset.
void CTrvTutorialNotice::ResetAnimation() {
  CTrvBaseWindow::ResetAnimation();
  mClosedByOk = false;
  mAnswered = false;
  mAccepted = false;
}

bool CTrvTutorialNotice::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mOk) {
      // The answer is recorded before the close, so it can be read as soon as the notice is gone.
      mAnswered = true;
      mAccepted = true;
      mClosedByOk = true;
      UIDialog::Close();
      return true;
    }
    if (event.sender == mCancel) {
      mAnswered = true;
      mAccepted = false;
      // The flags are set first here too, because abandoning the tutorial closes the notice along
      // the way.
      AbandonTutorial();
      return true;
    }
  }
  return UIContainer::HandleEvent(event);
}

void CTrvTutorialNotice::AbandonTutorial() {
  TutorialPagesStopMusicAndSounds();
  TRVInterface::HideIngameGui(false);
  // Stopped a second time, so that anything the hiding of the GUI may have started does not play
  // on into the default map.
  TutorialPagesStopMusicAndSounds();
  Game* game = Game::Get();
  if (game != nullptr) game->EndMission();
  if (EScene* scene = EScene::Get()) scene->LoadDefaultMap();
  // The steps above may already have closed the notice, hence the test for a parent.
  if (GetParent() != nullptr) UIDialog::Close();
  // The first campaign mission waits for the next frame, without its start flag.
  if (game != nullptr) game->SetPendingMission(kFirstMission, 0);
}

// ---------------------------------------------------------------------------------------------
// Overlay

bool CTrvTutorialOverlay::LoadLayout() {
  mOverlay = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvTutorialOverlay");
  if (!bind.Required("bmpVisibleOverlay", mOverlay)) {
    UIContainer::Clear();
    return false;
  }
  return true;
}

void CTrvTutorialOverlay::Clear() {
  mOverlay = nullptr;
  UIContainer::Clear();
}

void CTrvTutorialOverlay::ShowOverlay() {
  if (GetParent() == nullptr) Open(nullptr);
  // The bitmap is woken explicitly, since HideOverlay puts only the bitmap to sleep and leaves the
  // dialog open.
  if (mOverlay != nullptr) mOverlay->WakeUp();
  if (Game* game = Game::Get()) {
    // A selection rectangle being dragged is ended along with the order placement, so neither
    // stays half done under the overlay.
    game->EndRectangleDragForCutscene();
    game->CancelOrderPlacement();
  }
}

// Hides the picture without closing the dialog, and even opens the dialog if it was not open yet;
// CloseTutorialScreens is what closes it.
void CTrvTutorialOverlay::HideOverlay() {
  if (GetParent() == nullptr) Open(nullptr);
  if (mOverlay != nullptr) mOverlay->Sleep();
  TutorialPagesCancelOrderPlacement();
}

// ---------------------------------------------------------------------------------------------
// The static screens

namespace TRVInterface {

// Built on the first call and shared by every caller until the program ends; callers must not
// delete it.
CTrvTutorialMessage& GetTutorialMessage() {
  static CTrvTutorialMessage message;
  return message;
}

CTrvTutorialOverlay& GetTutorialOverlay() {
  static CTrvTutorialOverlay overlay;
  return overlay;
}

void CloseTutorialScreens() {
  // The instruction goes through Hide rather than Close so that its active flag is cleared as
  // well. The notice is not among the screens closed here.
  GetTutorialInstruction().Hide();
  for (UIDialog* dialog : {static_cast<UIDialog*>(&GetTutorialMessage()), static_cast<UIDialog*>(&GetTutorialOverlay())})
    if (dialog->GetParent() != nullptr) dialog->Close();
}

}  // namespace TRVInterface
