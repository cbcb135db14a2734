/*
 * Drives the two end-of-mission screens from the request to show until the player picks a way on.
 * A request only sets a pending flag; the shared Update polls it and calls the screen's ShowNow
 * once the top panel rests. Showing goes through a fixed sequence: sleep to reset, take the ticker
 * and pause the game, fill in the texts and video, wake and slide in. Sleep undoes this by giving
 * the ticker back and stopping the video, so every button handler calls it on its way out. All
 * effects on the running game go through CTrvResultNeighbours.
 */
#include "gui/frontend/result_screens.h"

#include <algorithm>

#include "audio/registry.h"
#include "baselib/rand15.h"
#include "game/missions/supervisor.h"
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/result_neighbours.h"
#include "app/bitmap_manager.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/static_video.h"

namespace {

// The files are numbered from 1, and the name pattern below writes a fixed 0 before a single
// digit, so it holds for up to nine videos.
constexpr int kTrvGeneralVideos = 3;
constexpr int32_t kTrvVideoCategory = 4;

// Accepts null because it is fed straight from FindElement, which may not find the name.
void TrvSetAwake(UIElement* element, bool awake) {
  if (element != nullptr) element->SetAwake(awake);
}

BLWString TrvSupervisorVideo(const BLWString& name) {
  return BLWString(BLString::FromFormat("lang:Supervisor/%s.ogv", name.ToNarrow().GetText()).GetText());
}

BLWString TrvSupervisorVoice(const BLWString& name) {
  return BLWString(BLString::FromFormat("lang:Audio/FX/voices/Supervisor/%s.wav", name.ToNarrow().GetText()).GetText());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Supervisor playback

bool TrvIsNoMessage(const BLWString& name) { return name.IsEmpty() || name == BLWString(u"UNKNOWN"); }

// Whether the video sleeps is the guard here: an awake one is taken to be in use. A screen must
// therefore put its video to sleep, as StopVideo does, before another message can play on it.
void TrvPlaySupervisorOnVideo(UIStaticVideo* video, const BLWString& name) {
  if (video == nullptr || !video->IsSleeping() || TrvIsNoMessage(name)) return;
  video->SetSource(TrvSupervisorVideo(name));
  // Waking starts the source.
  video->WakeUp();
  // Not playing after the wake-up means the message's own video did not start, and the voice with
  // a general picture takes over.
  if (video->IsPlaying()) return;
  ESupervisorHost& host = GetSupervisorHost();
  const int32_t voice = host.PlayLocalSample2D(TrvSupervisorVoice(name));
  // 0 means that no voice started. The video then stays awake without a new source until the
  // screen's sleep puts it away.
  if (voice == 0) return;
  host.SetSampleCategory(voice, kTrvVideoCategory);
  // The remainder is 0 to 2, so the number is 1 to 3: a random 7 gives 7 % 3 + 1 = 2 and thus
  // international_02.ogv.
  const int number = BLRand15() % kTrvGeneralVideos + 1;
  video->SetSource(BLWString(BLString::FromFormat("base:video/international_0%d.ogv", number).GetText()));
  const ASoundRegistry* sounds = ASoundRegistry::Get();
  // The picture gets the voice's length and handle, so the two belong together; without a sound
  // registry the length is passed as 0.
  video->StartVideo(sounds != nullptr ? sounds->GetSampleDuration(voice) : 0.0f, voice);
}

// ---------------------------------------------------------------------------------------------
// What both screens share

void CTrvResultScreen::Prepare() {
  // While this flag is set, a wake-up caused by the opening does not fill the failed screen or
  // take the ticker, even if a mission is running.
  mPreparing = true;
  if (!IsOpen()) ShowDialog();
  if (IsOpen()) Sleep();
  mPreparing = false;
}

void CTrvResultScreen::Update() {
  CTrvMenuScreen::Update();
  // The request stays pending while the panel slides and is tested again on the next update.
  // ShowNow has to clear the flag, or the screen would be shown anew on each update.
  if (!mPending || !IsOpen() || CTrvResultNeighbours::Get().IsTopPanelSliding()) return;
  ShowNow();
}

void CTrvResultScreen::TakeOverTicker() {
  CTrvResultNeighbours::Get().TakeOverTicker(this);
  mHasTicker = true;
}

void CTrvResultScreen::GiveBackTicker() {
  // Sleep also runs on a screen that never took the ticker, for instance in Prepare and at the
  // start of a showing. Without this test it would clear the HUD's messages and stop the
  // supervisor each time.
  if (!mHasTicker) return;
  mHasTicker = false;
  CTrvResultNeighbours::Get().GiveBackTicker();
}

void CTrvResultScreen::StopVideo() {
  // Null until the layout is bound and again after Unbind, and Sleep can be called in either
  // state.
  if (mVideo == nullptr) return;
  if (mVideo->IsPlaying()) mVideo->Stop();
  if (!mVideo->IsSleeping()) mVideo->Sleep();
}

// ---------------------------------------------------------------------------------------------
// Mission failed

CTrvMissionFailed& CTrvMissionFailed::Get() {
  // Created on the first call and kept until the program ends, so pointers to the screen stay
  // valid.
  static CTrvMissionFailed screen;
  return screen;
}

bool CTrvMissionFailed::Bind(CTrvMenuBinder& bind) {
  mReason = bind.Required<UIStaticText>("textReason");
  mRepeat = bind.Required<UIElement>("btnRepeat");
  mMainMenu = bind.Required<UIElement>("btnMainMenu");
  mVideo = bind.Required<UIStaticVideo>("video");
  UIElement* panel = bind.Required<UIElement>("MissionFailed");
  // Checked only after all elements have been asked for; below this line the pointers can be used
  // without a test.
  if (!bind.Ok()) return false;
  // Has to start asleep, since TrvPlaySupervisorOnVideo refuses a video that is awake.
  mVideo->Sleep();
  Centre(panel);
  return true;
}

void CTrvMissionFailed::Unbind() {
  mReason = nullptr;
  mRepeat = mMainMenu = nullptr;
  mVideo = nullptr;
}

void CTrvMissionFailed::RequestShow() {
  SetPending(true);
  CTrvResultNeighbours::Get().SlideTopPanelClosed();
}

void CTrvMissionFailed::ShowNow() {
  SetPending(false);
  // Hidden at once: the sleep hides it and puts what it woke to sleep.
  Sleep();
  // Must come after the sleep, which gives back a ticker still held from an earlier showing.
  TakeOverTicker();
  CTrvResultNeighbours::Get().PauseGame(&CTrvMissionSucceeded::Get());
  WakeUp();
  SlideIn(0.0f);
  BringToFront();
}

// Fills the screen only on a real change from asleep to awake, outside Prepare and with a mission
// running. Without the first test, the second wake-up from SlideIn would clear the ticker and add
// the message again.
void CTrvMissionFailed::WakeUp() {
  // The slide-in wakes an awake screen again: only the waking from sleep fills it.
  const bool wasAsleep = IsSleeping();
  // The base call ends the sleep, which is why the old state is read before it.
  CTrvResultScreen::WakeUp();
  CTrvResultNeighbours& game = CTrvResultNeighbours::Get();
  if (!wasAsleep || IsPreparing() || !game.HasRunningMission()) return;
  // Takes the ticker here too, so that a wake-up that does not come through ShowNow also has it;
  // it is cleared again before the message is added.
  TakeOverTicker();
  game.ResetCursor();
  if (mReason != nullptr) mReason->SetTextId(game.GetFailReason());
  const BLWString message = game.GetFailMessage();
  if (!TrvIsNoMessage(message)) {
    game.AddTickerMessage(message);
    TrvPlaySupervisorOnVideo(mVideo, message);
  }
  // The mission is over, so an order still waiting for its target must not be placed by a later
  // click.
  game.CancelOrderPlacement();
}

void CTrvMissionFailed::Sleep() {
  CTrvResultScreen::Sleep();
  GiveBackTicker();
  StopVideo();
}

bool CTrvMissionFailed::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr) return CTrvResultScreen::HandleEvent(event);
  CTrvResultNeighbours& game = CTrvResultNeighbours::Get();
  if (event.sender == mRepeat) {
    // Read before anything is closed or resumed, while the failed mission is still the running
    // one.
    const int32_t mission = game.GetRunningMissionNumber();
    Sleep();
    // The game is resumed before the mission loads, so the new one does not start under this
    // screen's pause.
    game.ResumeGame();
    game.LoadMission(mission);
    return true;
  }
  if (event.sender == mMainMenu) {
    Sleep();
    game.ResumeGame();
    game.OpenMainMenu();
    return true;
  }
  return CTrvResultScreen::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Mission succeeded

namespace {

// The children that sleep after every showing, and those that wake.
constexpr const char* kTrvSucceededAsleep[] = {"btnNextMission", "btnMainMenu", "btnRepeat", "textMedal"};
constexpr const char* kTrvSucceededAwake[] = {"btnContinue",       "textTitle",          "textTimeTitle",
                                              "textPersonDmgTitle", "textPropertyDmgTitle", "textEfficiencyTitle",
                                              "bmpTimeScale",      "bmpTimeEval",        "bmpPersonDmgScale",
                                              "bmpPersonDmgEval",  "bmpPropertyDmgScale", "bmpPropertyDmgEval",
                                              "textTime",          "textEfficiency"};

}  // namespace

CTrvMissionSucceeded& CTrvMissionSucceeded::Get() {
  static CTrvMissionSucceeded screen;
  return screen;
}

bool CTrvMissionSucceeded::Bind(CTrvMenuBinder& bind) {
  for (const char* name : kTrvSucceededAsleep) bind.Required<UIElement>(name);
  for (const char* name : kTrvSucceededAwake) bind.Required<UIElement>(name);
  bind.Required<UIElement>("bmpBackground");
  mTimeBar = {bind.Required<UIStaticBitmap>("bmpTimeScale"), bind.Required<UIStaticBitmap>("bmpTimeEval")};
  mPersonBar = {bind.Required<UIStaticBitmap>("bmpPersonDmgScale"), bind.Required<UIStaticBitmap>("bmpPersonDmgEval")};
  mPropertyBar = {bind.Required<UIStaticBitmap>("bmpPropertyDmgScale"),
                  bind.Required<UIStaticBitmap>("bmpPropertyDmgEval")};
  mTime = bind.Required<UIStaticText>("textTime");
  mEfficiency = bind.Required<UIStaticText>("textEfficiency");
  mVideo = bind.Required<UIStaticVideo>("video");
  UIElement* panel = bind.Required<UIElement>("MissionSucceeded");
  if (!bind.Ok()) return false;
  // The full bar is the property bar's picture.
  float pictureWidth = 0.0f, pictureHeight = 0.0f;
  // A picture 300 wide makes 300 the full bar. With no bitmap, or a texture width of 0, the width
  // stays 0 and the element's own width from the layout is used instead.
  if (const ScreenBitmap* picture = mPropertyBar.scale->GetBitmap()) picture->GetTextureSize(pictureWidth, pictureHeight);
  mFullBarWidth = pictureWidth > 0.0f ? pictureWidth : mPropertyBar.scale->GetWidth();
  for (const char* name : kTrvSucceededAsleep) TrvSetAwake(FindElement(name), false);
  // Not among the required names, so the layout may leave it out; TrvSetAwake then does nothing.
  TrvSetAwake(FindElement("btnBack"), false);
  mVideo->Sleep();
  Centre(panel);
  return true;
}

void CTrvMissionSucceeded::Unbind() {
  mTimeBar = mPersonBar = mPropertyBar = Bar{};
  mTime = mEfficiency = nullptr;
  mVideo = nullptr;
  mFullBarWidth = 0.0f;
}

// Null while the screen is closed, as there is no layout to search then.
UIElement* CTrvMissionSucceeded::GetChild(const char* name) { return IsOpen() ? FindElement(name) : nullptr; }

// Unlike the failed screen, this does not start the panel's slide itself; it only waits for one
// already under way.
void CTrvMissionSucceeded::RequestShow() { SetPending(true); }

void CTrvMissionSucceeded::ShowNow() {
  CTrvResultNeighbours& game = CTrvResultNeighbours::Get();
  // Evaluated once; the message, the bars and the stored campaign result all use this same value.
  const EMissionResult result = game.EvaluateMission();
  const BLWString message = game.GetDebriefingMessage(result);
  // Whole seconds, rounded down: 2419 ticks / 20 = 120, shown as two minutes of play.
  ShowResult(result, game.GetGameTicks() / kTicksPerSecond, message);
  if (ECampaignProgress* progress = ECampaignProgress::Get()) TrvStoreCampaignResult(*progress, result);
}

// Sleep comes first because it gives back the ticker and stops the video, both of which the later
// steps set up again. The children are set before the wake-up, so the screen appears already
// filled.
void CTrvMissionSucceeded::ShowResult(const EMissionResult& result, int64_t playSeconds, const BLWString& message) {
  CTrvResultNeighbours& game = CTrvResultNeighbours::Get();
  SetPending(false);
  mMedalNext = false;
  // Hidden at once: the sleep hides it and puts what it woke to sleep.
  Sleep();
  game.PauseGame(this);
  TakeOverTicker();
  game.ResetCursor();
  // Kept as a copy, because Continue needs the score and medal long after the caller's result may
  // be gone.
  mResult = result;
  if (!TrvIsNoMessage(message)) {
    game.AddTickerMessage(message);
    TrvPlaySupervisorOnVideo(mVideo, message);
  }
  mMedalNext = result.medal != 0;
  // The screen is reused for the whole run, so both lists are applied anew to undo whatever an
  // earlier showing left awake or asleep.
  for (const char* name : kTrvSucceededAsleep) TrvSetAwake(FindElement(name), false);
  for (const char* name : kTrvSucceededAwake) TrvSetAwake(FindElement(name), true);
  SetEvaluationBar(result.timeRating, mTimeBar);
  if (mTime != nullptr) mTime->SetText(BLString(TrvFormatPlayTime(playSeconds).c_str()).ToWide());
  SetEvaluationBar(result.personRating, mPersonBar);
  SetEvaluationBar(result.propertyRating, mPropertyBar);
  if (mEfficiency != nullptr) mEfficiency->SetText(BLString(TrvFormatEfficiency(result.efficiency).c_str()).ToWide());
  WakeUp();
  SlideIn(0.0f);
}

// TrvMakeEvaluationBar derives everything from the rating and the full width: the element's width,
// the width of the picture drawn in it and the icon's file.
void CTrvMissionSucceeded::SetEvaluationBar(float rating, const Bar& bar) {
  if (bar.scale == nullptr || bar.icon == nullptr) return;
  const TrvEvaluationBar values = TrvMakeEvaluationBar(rating, mFullBarWidth);
  bar.scale->SetWidth(values.width);
  bar.scale->SetImageWidth(values.drawnWidth);
  bar.icon->SetBitmap(BLWString(BLString(values.icon).ToWide()), false);
}

void CTrvMissionSucceeded::Sleep() {
  CTrvResultScreen::Sleep();
  StopVideo();
  GiveBackTicker();
}

// With a medal the reward screen comes first and the highscores are left to its own continue;
// without one they open straight away.
void CTrvMissionSucceeded::Continue() {
  if (mMedalNext) {
    Sleep();
    TrvShowMedalReward(mResult);
    return;
  }
  TrvOpenCampaignHighscoreDialog(mResult.score);
  Sleep();
}

// Buttons are told apart by their id, not by stored pointers as on the failed screen, so renaming
// one in the layout means changing it here and in the name lists.
bool CTrvMissionSucceeded::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr || !IsOpen()) return CTrvResultScreen::HandleEvent(event);
  CTrvResultNeighbours& game = CTrvResultNeighbours::Get();
  const BLString& id = event.sender->GetId();
  if (id == "btnContinue") {
    Continue();
    return true;
  }
  if (id == "btnMainMenu") {
    // The pause is lifted and the ticker given back before the game is left, while the HUD they
    // belong to still exists.
    game.ResumeGame();
    Sleep();
    game.LeaveGame();
    return true;
  }
  if (id == "btnNextMission") {
    game.ResumeGame();
    Sleep();
    game.GoToNextMission();
    return true;
  }
  if (id == "btnRepeat") {
    // Fetched before the sleep, then used both to decide on the unit selection and to start the
    // mission.
    const int32_t mission = game.GetRunningMissionNumber();
    Sleep();
    if (game.RepeatSelectsUnits(mission))
      game.OpenUnitSelection(mission);
    else
      game.LoadMission(mission);
    return true;
  }
  return CTrvResultScreen::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// On to the highscore dialogs

void TrvOpenCampaignHighscoreDialog(int32_t score) {
  ECampaignProgress* progress = ECampaignProgress::Get();
  // Without campaign progress no score qualifies, so the existing table is shown and no name is
  // asked for.
  const bool qualifies = progress != nullptr && progress->GetMissionHighscores().Qualifies(score);
  if (qualifies)
    CTrvNewCampaignHighscore::Get().Show();
  else
    CTrvShowLocalCampaignHighscore::Get().Show(-1, false);
}
