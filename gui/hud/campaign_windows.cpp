/*
 * Runs the campaign's derrick gauge, its two progress windows and the end screen, each of which
 * loads a layout, keeps pointers to its elements and advances on a timer in Update. They reach the
 * game through GetCampaignWindowHost, so another host can stand in for the running program. The
 * progress windows pause a loaded mission when they open, and on the continue button they end that
 * pause before the mission hears of the closing. Element pointers hold only from a successful
 * LoadLayout until Close, so code that may run outside that span tests for null.
 */
#include "gui/hud/campaign_windows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "baselib/blstring.h"
#include "engine/overlay/overlay.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "gui/hud/hud_bind.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"
#include "ui/time.h"

// ---------------------------------------------------------------------------------------------
// The running game the windows ask

float CTrvCampaignWindowHost::GetGameFrameTime() const {
  const Game* game = Game::Get();
  // Zero without a game, so the timers that count this time stand still.
  return game != nullptr ? game->GetFrameTime() : 0.0f;
}

bool CTrvCampaignWindowHost::IsCutSceneRunning() const { return GetSceneGameSession().IsCutSceneCamera(); }

bool CTrvCampaignWindowHost::IsMissionLoaded() const {
  const Game* game = Game::Get();
  return game != nullptr && game->GetMission() != nullptr;
}

bool CTrvCampaignWindowHost::IsGamePaused() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsPaused();
}

void CTrvCampaignWindowHost::PauseGame() {
  if (Game* game = Game::Get()) game->Pause(false, false);
}

void CTrvCampaignWindowHost::ResumeGame() {
  if (Game* game = Game::Get()) game->Resume();
}

void CTrvCampaignWindowHost::OnKalenProgressClosed() {
  // The mission is looked up at the moment of the call, so a window that closes after its mission
  // has gone notifies nobody.
  if (EMission* mission = RunningMission()) mission->OnKalenProgressClosed();
}

void CTrvCampaignWindowHost::OnOstrelProgressClosed() {
  if (EMission* mission = RunningMission()) mission->OnOstrelProgressClosed();
}

void CTrvCampaignWindowHost::ReturnToMainMenu() {
  // An existing campaign progress takes over the whole return; the front end is asked directly
  // only when there is none.
  if (ECampaignProgress* campaign = ECampaignProgress::Get()) {
    campaign->ReturnToMainMenu();
    return;
  }
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  frontEnd.ShowMainMenu();
  frontEnd.ShowCredits();
}

namespace {

// The default host exists for the whole run, which lets GetCampaignWindowHost return a reference
// without a failure case.
CTrvCampaignWindowHost gTrvCampaignWindowProgram;
// Not owned. Whoever sets a host has to set null, which selects the default again, before
// destroying it.
CTrvCampaignWindowHost* gTrvCampaignWindowHost = nullptr;

// Accepts null, so the end states can run while no layout is loaded, and calls WakeUp or Sleep
// only when the state really changes.
void TrvShow(UIElement* element, bool shown) {
  if (element == nullptr) return;
  if (shown && element->IsSleeping()) element->WakeUp();
  if (!shown && !element->IsSleeping()) element->Sleep();
}

bool TrvShown(const UIElement* element) { return element != nullptr && !element->IsSleeping(); }

bool TrvPressed(const UIEvent& event, const UIElement* button) {
  // The null test keeps an event without a sender from matching a button that is not bound.
  return event.code == kUIEventPressed && button != nullptr && event.sender == button;
}

BLWString TrvText(const char* id) { return UILookupText(BLWString(id)); }

}  // namespace

void SetCampaignWindowHost(CTrvCampaignWindowHost* host) { gTrvCampaignWindowHost = host; }

CTrvCampaignWindowHost& GetCampaignWindowHost() {
  return gTrvCampaignWindowHost != nullptr ? *gTrvCampaignWindowHost : gTrvCampaignWindowProgram;
}

// ---------------------------------------------------------------------------------------------
// The derrick page

bool CTrvDerrickWindow::LoadLayout() {
  mOpenButton = mCloseButton = nullptr;
  mText = nullptr;
  mBar = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvDerrickWindow");
  // Bound only to prove that it exists: the result is not kept, but a missing element makes Ok()
  // fail below.
  bind.Required<UIElement>("radarbox");
  mOpenButton = bind.Required<UIElement>("btnOpen");
  mCloseButton = bind.Required<UIElement>("btnClose");
  mText = bind.Required<UIStaticText>("percent_text");
  mBar = bind.Required<UIStaticBitmap>("progressBg");
  if (!bind.Ok()) {
    mOpenButton = mCloseButton = nullptr;
    mText = nullptr;
    mBar = nullptr;
    UIContainer::Clear();
    return false;
  }
  // Read before SetPercent(0) shrinks the bar, because every later width is a share of this one.
  mFullBarWidth = mBar->GetWidth();
  mTarget = 0;
  mStepTimer = kStepSeconds;
  SetSlide(0.0f, 0.0f, kClosedX, 0.0f, kSlideSeconds, false);
  // SetSlide ends in the opened state, so this call is what makes the page start closed with its
  // open button showing.
  SetClosed();
  SetPercent(0);
  return true;
}

void CTrvDerrickWindow::Close() {
  mOpenButton = mCloseButton = nullptr;
  mText = nullptr;
  mBar = nullptr;
  CTrvBaseWindow::Close();
}

// The base's Update calls this when a slide ends, and ReadState when a savegame is loaded, so the
// buttons match the window in both cases.
void CTrvDerrickWindow::SetOpened() {
  CTrvBaseWindow::SetOpened();
  TrvShow(mOpenButton, false);
  TrvShow(mCloseButton, true);
}

void CTrvDerrickWindow::SetClosed() {
  CTrvBaseWindow::SetClosed();
  TrvShow(mOpenButton, true);
  TrvShow(mCloseButton, false);
}

void CTrvDerrickWindow::Update() {
  CTrvBaseWindow::Update();
  CTrvCampaignWindowHost& host = GetCampaignWindowHost();
  // During a cut scene the timer stands still as well, so counting goes on afterwards where it
  // stopped.
  if (host.IsCutSceneRunning() || mPercent == mTarget) return;
  mStepTimer -= host.GetGameFrameTime();
  if (mStepTimer >= 0.0f) return;
  // Adding the step keeps the overshoot: a timer at -0.2 restarts 0.2 s short of a full step. One
  // call moves the figure by one percent at most, however long the frame was.
  mStepTimer += kStepSeconds;
  SetPercent(mPercent + (mTarget > mPercent ? 1 : -1));
}

void CTrvDerrickWindow::SetTarget(int32_t percent) {
  mTarget = percent;
  // Each call restarts the wait, so the figure takes its first step towards the new target only
  // after another kStepSeconds.
  mStepTimer = kStepSeconds;
}

void CTrvDerrickWindow::SetPercent(int32_t percent) {
  mPercent = std::clamp(percent, 0, 100);
  if (mText != nullptr) mText->SetText(BLWString::FromFormat(u"%d %%", mPercent));
  // The bar keeps a width of at least 1 even at 0 percent. With a full width of 200, 25 percent
  // gives 50.
  if (mBar != nullptr) mBar->SetWidth(std::max(1.0f, static_cast<float>(mPercent) / 100.0f * mFullBarWidth));
}

void CTrvDerrickWindow::Toggle() {
  // IsShown follows the direction of a running slide, so a click half way turns the page round. It
  // has to be read before the slide starts, since SlideIn and SlideOut change the answer.
  const bool open = !IsShown();
  if (open)
    SlideIn(0.0f);
  else
    SlideOut();
  // The buttons swap at once; SetOpened and SetClosed would do it only at the end of the slide.
  TrvShow(mOpenButton, !open);
  TrvShow(mCloseButton, open);
}

bool CTrvDerrickWindow::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr &&
      (event.sender == mOpenButton || event.sender == mCloseButton)) {
    Toggle();
    return true;
  }
  return CTrvBaseWindow::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The progress windows' pause

void CTrvProgressWindow::OpenWindow() {
  ShowDialog();
  CTrvCampaignWindowHost& host = GetCampaignWindowHost();
  // The pause is taken once: a second opening while the flag is set does not pause again, and a
  // game that was already paused is not claimed.
  if (!mPausedGame && host.IsMissionLoaded() && !host.IsGamePaused()) {
    host.PauseGame();
    mPausedGame = true;
  }
}

void CTrvProgressWindow::CloseWindow() {
  HideDialog();
  CTrvCampaignWindowHost& host = GetCampaignWindowHost();
  // Only the pause of the opening ends here: a game the player had paused before stays so.
  if (mPausedGame && host.IsMissionLoaded() && host.IsGamePaused()) host.ResumeGame();
  // Cleared even when there was nothing to resume, so the next opening can pause again.
  mPausedGame = false;
}

// ---------------------------------------------------------------------------------------------
// The current edition's progress window

void CTrvKalenProgressWindow::Forget() {
  mContinue = mFrame = nullptr;
  std::fill(std::begin(mPoint), std::end(mPoint), nullptr);
  std::fill(std::begin(mField), std::end(mField), nullptr);
  std::fill(std::begin(mInfo), std::end(mInfo), nullptr);
  std::fill(std::begin(mExtra), std::end(mExtra), nullptr);
  mText = mPercentText = nullptr;
}

bool CTrvKalenProgressWindow::LoadLayout() {
  Forget();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvKalenProgressWindow");
  mFrame = bind.Required<UIElement>("TvkalenProgressWindow");
  mContinue = bind.Required<UIElement>("btnContinue");
  for (int i = 0; i < kPoints; ++i) {
    mPoint[i] = bind.Required<UIStaticBitmap>(BLString::FromFormat("infoBoxPoint%d", i).GetText());
    mField[i] = bind.Required<UIStaticBitmap>(BLString::FromFormat("infoBoxField%d", i).GetText());
    mInfo[i] = bind.Required<UIStaticText>(BLString::FromFormat("infoTextField%d", i).GetText());
  }
  // These names count from 1, so index 0 is "addBg1", whereas the info boxes above count from 0.
  for (int i = 0; i < 3; ++i) mExtra[i] = bind.Required<UIElement>(BLString::FromFormat("addBg%d", i + 1).GetText());
  mText = bind.Required<UIStaticText>("textBoxTxt");
  mPercentText = bind.Required<UIStaticText>("textBoxTxtPercent");
  if (!bind.Ok()) {
    // The elements are removed and then the pointers to them, so a failed load leaves neither
    // behind.
    UIContainer::Clear();
    Forget();
    return false;
  }
  mFrame->CenterOnScreen();
  // All of them start hidden; Show wakes the one whose index equals the stage.
  for (UIElement* extra : mExtra) extra->Sleep();
  return true;
}

void CTrvKalenProgressWindow::Close() {
  Forget();
  CTrvProgressWindow::Close();
}

void CTrvKalenProgressWindow::Show(int32_t stage) {
  OpenWindow();
  // One pointer stands for all of them, because LoadLayout leaves either every element bound or
  // none.
  if (!IsOpen() || mText == nullptr) return;
  mStage = std::clamp(stage, 0, 3);
  // Stage 3 matches none of the three indices, so all of them sleep then.
  for (int i = 0; i < 3; ++i) TrvShow(mExtra[i], mStage == i);
  mTotal = 0;
  const BLWString drilling = TrvText("ID_KALEN_SURVEY_DRILLING");
  const BLWString state = TrvText("ID_KALEN_SURVEY_STATE");
  for (int i = 0; i < kPoints; ++i) {
    // Points up to and including the stage count as reached, at 25 percent each. Stage 0 therefore
    // already shows 25, and with four points stage 2 shows 75.
    const bool reached = mStage >= i;
    const char* colour = reached ? "green" : "red";
    const BLWString title = TrvText(BLString::FromFormat("ID_KALEN_SURVEY_TITLE_%d", i + 1).GetText());
    mField[i]->SetBitmap(
        BLWString(BLString::FromFormat("base:gui/Loading/menu_landcard_btn_field_%s.dds", colour).GetText()), false);
    mPoint[i]->SetBitmap(BLWString(BLString::FromFormat("base:gui/Loading/menu_landcard_btn_%s.dds", colour).GetText()),
                         false);
    mInfo[i]->SetText(BLWString::FromFormat(u"%s %s\n%s %d%%", drilling.GetText(), title.GetText(), state.GetText(),
                                            reached ? 100 : 0));
    if (reached) mTotal += 25;
  }
  mText->SetText(BLWString::FromFormat(u"%s\n%s", state.GetText(), TrvText("ID_KALEN_SURVAY_INFOTEXT").GetText()));
  mPercentText->SetText(BLWString::FromFormat(u"%d %%", mTotal));
}

void CTrvKalenProgressWindow::Update() {
  CTrvBaseWindow::Update();
  if (!IsOpen() || mText == nullptr) return;
  mBlinkTimer -= GetCampaignWindowHost().GetGameFrameTime();
  if (mBlinkTimer >= 0.0f) return;
  mBlinkTimer = kBlinkSeconds;
  mBlinkPhase = mBlinkPhase != 0 ? 0 : 1;
  // Phase 1 fades from 0 to 1 and phase 0 from 1 back to 0, so successive fades join up. Only the
  // points reached so far blink; the others keep their steady picture.
  const float to = mBlinkPhase != 0 ? 1.0f : 0.0f;
  for (int i = 0; i < kPoints && i <= mStage; ++i) mPoint[i]->StartFade(1.0f - to, to, kBlinkFadeMs, 0.0f);
}

bool CTrvKalenProgressWindow::HandleEvent(const UIEvent& event) {
  if (TrvPressed(event, mContinue)) {
    // The window closes first, so its pause has ended when the mission reacts. Closing also clears
    // mContinue, which must not be used after this.
    CloseWindow();
    GetCampaignWindowHost().OnKalenProgressClosed();
    return true;
  }
  return CTrvProgressWindow::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The extended edition's progress window

void CTrvOstrelProgressWindow::Forget() {
  mFrame = mContinue = nullptr;
  std::fill(std::begin(mMap), std::end(mMap), nullptr);
  std::fill(std::begin(mText), std::end(mText), nullptr);
}

bool CTrvOstrelProgressWindow::LoadLayout() {
  Forget();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvOstrelProgressWindow");
  mFrame = bind.Required<UIElement>("ostrelProgressWindow");
  mContinue = bind.Required<UIElement>("btnContinue");
  for (int i = 0; i < kMaps; ++i) {
    mMap[i] = bind.Required<UIElement>(BLString::FromFormat("map%d", i).GetText());
    mText[i] = bind.Required<UIStaticText>(BLString::FromFormat("text%d", i).GetText());
  }
  if (!bind.Ok()) {
    UIContainer::Clear();
    Forget();
    return false;
  }
  for (UIStaticText* text : mText) text->SetText(BLWString());
  mFrame->CenterOnScreen();
  return true;
}

void CTrvOstrelProgressWindow::Close() {
  Forget();
  CTrvProgressWindow::Close();
}

void CTrvOstrelProgressWindow::Show(int32_t stage) {
  OpenWindow();
  if (!IsOpen() || mFrame == nullptr) return;
  mStage = std::clamp(stage, 0, 2);
  // Gives the overview picture a full kAlternateSeconds, also when the window is shown again while
  // it is open.
  mBlinkTimer = 0.0f;
  // Map 0 is the overview and comes first; the map of a stage is the one at stage + 1.
  for (int i = 0; i < kMaps; ++i) TrvShow(mMap[i], i == 0);
  static const char* const kStageTexts[3] = {"ID_QL_PROGRESS_1", "ID_QL_PROGRESS_2", "ID_QL_PROGRESS_3"};
  mText[0]->SetTextId(BLWString(u"ID_QL_PROGRESS_PROJECT"));
  mText[1]->SetTextId(BLWString(u"ID_QL_PROGRESS_ORIGIN"));
  mText[2]->SetTextId(BLWString(u"ID_QL_PROGRESS_COMPLETION"));
  mText[3]->SetTextId(BLWString(kStageTexts[mStage]));
}

void CTrvOstrelProgressWindow::Update() {
  CTrvBaseWindow::Update();
  if (!IsOpen() || mFrame == nullptr) return;
  mFrame->CenterOnScreen();
  mBlinkTimer += GetCampaignWindowHost().GetGameFrameTime();
  if (mBlinkTimer < kAlternateSeconds) return;
  // Which map comes next is read from the screen: if map 0 sleeps, it returns, otherwise the
  // stage's own map follows. At stage 1 maps 0 and 2 take turns.
  const bool overview = !TrvShown(mMap[0]);
  for (int i = 0; i < kMaps; ++i) TrvShow(mMap[i], overview ? i == 0 : i == mStage + 1);
  // Set to zero, not reduced by the interval, so a long frame does not shorten the next picture's
  // time.
  mBlinkTimer = 0.0f;
}

bool CTrvOstrelProgressWindow::HandleEvent(const UIEvent& event) {
  if (TrvPressed(event, mContinue)) {
    // The pause ends before the mission is told, as in the other progress window.
    CloseWindow();
    GetCampaignWindowHost().OnOstrelProgressClosed();
    return true;
  }
  return CTrvProgressWindow::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The current edition's end screen

bool CTrvKalenEndScreen::LoadLayout() {
  mFrame = nullptr;
  mPicture = nullptr;
  mBacking = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvKalenEndScreen");
  mFrame = bind.Required<UIElement>("TvkalenEndScreen");
  mPicture = bind.Required<UIStaticBitmap>("bgImage");
  mBacking = bind.Required<UIElement>("bg");
  if (!bind.Ok()) {
    mFrame = nullptr;
    mPicture = nullptr;
    mBacking = nullptr;
    UIContainer::Clear();
    return false;
  }
  // Both cover the whole logical screen, so the area the 16:9 picture leaves free is still backed.
  for (UIElement* whole : {mFrame, mBacking}) {
    whole->SetPosition(0.0f, 0.0f);
    whole->SetSize(eng::kGuiScreenWidth, eng::kGuiScreenHeight);
  }
  // The largest 16:9 area the screen holds, centred.
  const float width = std::min(eng::kGuiScreenWidth, eng::kGuiScreenHeight * 16.0f / 9.0f);
  // On a screen of 1024 × 768 the height would allow a width of 1365, so 1024 is the limit and the
  // picture becomes 1024 × 576. On a screen wider than 16:9 the height is the limit.
  mPicture->SetSize(width, width * 9.0f / 16.0f);
  mPicture->CenterOnScreen();
  return true;
}

void CTrvKalenEndScreen::Close() {
  mFrame = nullptr;
  mPicture = nullptr;
  mBacking = nullptr;
  CTrvBaseWindow::Close();
}

void CTrvKalenEndScreen::Show() {
  ShowDialog();
  if (!IsOpen() || mPicture == nullptr) return;
  BringToFront();
  mPicture->StartFade(0.0f, 1.0f, kFadeMs, 0.0f);
  // Starting again at phase 0 makes a repeated Show run the whole sequence from its fade-in.
  mPhase = 0;
  mPhaseTimer = 0.0f;
}

void CTrvKalenEndScreen::Update() {
  CTrvBaseWindow::Update();
  if (!IsOpen() || mPicture == nullptr) return;
  // This counts the UI's frame time and not the host's game time, which is 0 without a game, so
  // the sequence can finish when no game runs.
  mPhaseTimer += UIGetFrameTimes().frameTime;
  // The phase indexes kPhaseSeconds, so a further phase needs an entry there too.
  if (!(mPhaseTimer > kPhaseSeconds[mPhase])) return;
  mPhaseTimer = 0.0f;
  // Phase 0 begins with the fade-in from Show, phase 1 only waits, and entering phase 2 starts the
  // fade-out. The end of phase 2 closes the screen.
  if (mPhase == 0) {
    mPhase = 1;
  } else if (mPhase == 1) {
    mPhase = 2;
    mPicture->StartFade(1.0f, 0.0f, kFadeMs, 0.0f);
  } else {
    mPhase = 0;
    // Close clears mPicture, so later updates return early and the main menu is asked for once per
    // showing.
    Close();
    GetCampaignWindowHost().ReturnToMainMenu();
  }
}
