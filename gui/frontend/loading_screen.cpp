#include "gui/frontend/loading_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "baselib/console.h"
#include "gui/hud/ingame_menus.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

CTrvLoadingNeighbours gTrvLoadingProgram;
CTrvLoadingNeighbours* gTrvLoadingNeighbours = nullptr;

// The campaign missions' rows: map point, info box (in the 1024 x 768 virtual screen), texts
// and pictures.
constexpr CTrvLoadingScreen::MissionRow kTrvMissionRows[] = {
    {1, 225, 220, 245, 220, "ID_01", "ID_01_INFO", "m01"},  {2, 285, 200, 305, 230, "ID_02", "ID_02_INFO", "m02"},
    {3, 209, 306, 229, 306, "ID_03", "ID_03_INFO", "m03"},  {4, 257, 277, 277, 277, "ID_04", "ID_04_INFO", "m04"},
    {5, 253, 180, 273, 180, "ID_05", "ID_05_INFO", "m05"},  {6, 149, 248, 169, 248, "ID_06", "ID_06_INFO", "m06"},
    {7, 137, 189, 157, 189, "ID_07", "ID_07_INFO", "m07"},  {8, 400, 456, 130, 401, "ID_08", "ID_08_INFO", "m08"},
    {9, 234, 240, 254, 240, "ID_09", "ID_09_INFO", "m09"},  {10, 252, 292, 272, 292, "ID_10", "ID_10a_INFO", "m10"},
    {11, 540, 147, 260, 147, "ID_11", "ID_11_INFO", "m11"}, {12, 119, 401, 139, 401, "ID_12", "ID_12_INFO", "m12"},
    {13, 221, 217, 241, 217, "ID_13", "ID_13_INFO", "m13"}, {14, 216, 377, 236, 377, "ID_14", "ID_14_INFO", "m14"},
    {15, 196, 191, 216, 191, "ID_15", "ID_15_INFO", "m15"}, {16, 230, 160, 250, 160, "ID_16", "ID_16_INFO", "m16"},
    {17, 210, 235, 230, 235, "ID_17", "ID_17_INFO", "m17"}, {18, 307, 283, 327, 283, "ID_18", "ID_18_INFO", "m18"},
    {19, 256, 381, 276, 381, "ID_19", "ID_19_INFO", "m19"}, {20, 246, 225, 266, 225, "ID_20", "ID_20_INFO", "tutorial"},
};

// The info text sits this far right of and below its box's corner.
constexpr float kTrvInfoTextX = 12.0f;
constexpr float kTrvInfoTextY = 21.0f;

constexpr const char16_t* kTrvFreeplayPrefix = u"base:gui/loading/bg_";
constexpr const char16_t* kTrvCampaignPrefix = u"base:gui/Loading/bg_";
// The frame part every animated picture's name ends with ("01.dds" .. "04.dds").
constexpr int32_t kTrvFramePartLength = 6;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The tables and the text rules

const CTrvLoadingScreen::MissionRow* CTrvLoadingScreen::FindMissionRow(int32_t number) {
  for (const MissionRow& row : kTrvMissionRows)
    if (row.number == number) return &row;
  return nullptr;
}

BLWString CTrvLoadingScreen::FreeplayBackground(int32_t mapType) {
  BLWString name(kTrvFreeplayPrefix);
  if (mapType >= 1 && mapType <= 5) name += BLWString::FromFormat(u"fp%d", static_cast<int>(mapType));
  return name;
}

BLWString CTrvLoadingScreen::FixInfoText(const BLWString& text) {
  const int32_t slash = text.Find(u'\\');
  // The character two after the backslash goes only where the text has one.
  if (slash < 0 || slash + 2 >= text.GetLength()) return text;
  return text.Left(slash + 2) + text.Mid(slash + 3, text.GetLength() - slash - 3);
}

float CTrvLoadingScreen::InfoCharSpace(int32_t length) {
  if (length >= 65) return -70.0f;
  if (length >= 55) return -65.0f;
  return -60.0f;
}

BLWString CTrvLoadingScreen::NextBackgroundPicture(const BLWString& current, const BLWString& first, int32_t& frame) {
  // A name without room for its frame part cannot be cut: the first picture shows again.
  if (current.GetLength() <= kTrvFramePartLength) {
    frame = 1;
    return first;
  }
  const BLWString stem = current.Left(current.GetLength() - kTrvFramePartLength);
  switch (frame) {
    case 1:
      frame = 2;
      return stem + u"02.dds";
    case 2:
      frame = 3;
      return stem + u"03.dds";
    case 3:
      frame = 4;
      return stem + u"04.dds";
    default:
      frame = 1;
      return stem + u"01.dds";
  }
}

// ---------------------------------------------------------------------------------------------
// The page

CTrvLoadingScreen::CTrvLoadingScreen() : CTrvMenuScreen("CTrvLoadingScreen", kLayoutFile) {}

CTrvLoadingScreen::~CTrvLoadingScreen() = default;

CTrvLoadingScreen* CTrvLoadingScreen::Get() { return dynamic_cast<CTrvLoadingScreen*>(TRVInterface::gLoadingScreen); }

void CTrvLoadingScreen::SetNeighbours(CTrvLoadingNeighbours* neighbours) { gTrvLoadingNeighbours = neighbours; }

CTrvLoadingNeighbours& CTrvLoadingScreen::Neighbours() {
  return gTrvLoadingNeighbours != nullptr ? *gTrvLoadingNeighbours : gTrvLoadingProgram;
}

bool CTrvLoadingScreen::Bind(CTrvMenuBinder& bind) {
  mBriefing = bind.Required<UIStaticText>("briefing");
  mProgressBar = bind.Required<UIStaticBitmap>("progressbar");
  mStart = bind.Pair(kStartButton);
  mStaticBitmap = bind.Required<UIStaticBitmap>("bmpBackground");
  mInfo = bind.Required<UIElement>("loadingInfo");
  mInfoText = bind.Required<UIStaticText>("loadingInfoText");
  mPoint = bind.Required<UIElement>("loadingPoint");
  UIElement* loading = bind.Required<UIElement>("loading");
  mMissionBackground = bind.Required<UIStaticBitmap>("MissionBackground");
  bind.Required<UIElement>("black");
  mSliderTopLeft = bind.Required<UIElement>("CampaignSliderTopLeft");
  mSliderDownLeft = bind.Required<UIElement>("LoadingSliderDownLeft");
  mMissionSelect = bind.Required<UIElement>("CampaignMissionselect");
  UIElement* page = bind.Required<UIElement>("loadpage");
  if (!bind.Ok()) return false;
  mStart.button->Disable();
  mStart.caption->Disable();
  mInfo->Sleep();
  mInfoText->Sleep();
  // The bar's full width is its bitmap's as loaded (the element's own when it has one).
  mFullBarWidth = mProgressBar->GetWidth();
  mLastProgress = -1.0f;
  mLayoutLoaded = true;
  SetProgress(0.0f, true);
  if (UIManager* manager = UIManager::Get()) manager->ResetTooltipFade();
  Centre(loading);
  FillScreen(page);
  mBackgroundTimer = kBackgroundSeconds;
  // The pictures the page showed before it closed come back with it.
  if (!mStaticBackground.IsEmpty()) mStaticBitmap->SetBitmap(mStaticBackground, false);
  if (!mMissionPicture.IsEmpty()) mMissionBackground->SetBitmap(mMissionPicture, false);
  return true;
}

void CTrvLoadingScreen::Unbind() {
  mLayoutLoaded = false;
  mBriefing = nullptr;
  mProgressBar = nullptr;
  mStart = TrvButtonPair{};
  mMissionBackground = nullptr;
  mInfo = nullptr;
  mInfoText = nullptr;
  mPoint = nullptr;
  mStaticBitmap = nullptr;
  mSliderTopLeft = nullptr;
  mSliderDownLeft = nullptr;
  mMissionSelect = nullptr;
}

void CTrvLoadingScreen::ShowDialog() {
  // The GUI draws the page and takes the mouse and the keys (a map named at the start shows no
  // menu before it).
  UIManager* manager = UIManager::Get();
  if (manager != nullptr && !manager->IsActive()) manager->Activate();
  // Opening wakes the page, which starts its bar from nothing.
  CTrvMenuScreen::ShowDialog();
  if (!IsOpen()) return;
  Neighbours().ShowCursor(false);
}

void CTrvLoadingScreen::WakeUp() {
  CTrvMenuScreen::WakeUp();
  if (!IsOpen() || !mLayoutLoaded) return;
  mLastProgress = -1.0f;
  SetProgress(0.0f, true);
  Neighbours().ShowCursor(false);
}

void CTrvLoadingScreen::Close() {
  CTrvLoadingNeighbours& neighbours = Neighbours();
  if (mVoiceHandle != -1 && neighbours.IsVoicePlaying(mVoiceHandle)) neighbours.StopVoice(mVoiceHandle);
  mVoiceHandle = -1;
  // A page closed without a begin (another start took over, or the load failed) gives back the
  // pause it made, so that nothing stays paused behind a page that is gone.
  if (mPausedGame && neighbours.IsGamePaused()) neighbours.ResumeGame();
  mPausedGame = false;
  const bool wasOpen = IsOpen();
  CTrvMenuScreen::Close();
  if (wasOpen) BLConsolePrintf("Loading screen closed");
}

void CTrvLoadingScreen::SetMissionPicture(const BLWString& name) {
  mMissionPicture = name;
  if (mMissionBackground != nullptr) mMissionBackground->SetBitmap(name, false);
}

void CTrvLoadingScreen::SetStaticBackground(const BLWString& name) {
  mStaticBackground = name;
  if (mStaticBitmap != nullptr) mStaticBitmap->SetBitmap(name, false);
}

void CTrvLoadingScreen::SleepInfo() {
  if (mInfo != nullptr && !mInfo->IsSleeping()) mInfo->Sleep();
  if (mInfoText != nullptr && !mInfoText->IsSleeping()) mInfoText->Sleep();
  if (mPoint != nullptr && !mPoint->IsSleeping()) mPoint->Sleep();
}

void CTrvLoadingScreen::Setup(int32_t number, int32_t startKind, bool silent) {
  CTrvLoadingNeighbours& neighbours = Neighbours();
  ShowDialog();
  if (IsSleeping()) WakeUp();
  // A set-up over one whose briefing voice still plays (another start took over the page) ends
  // that voice: its handle goes now, and two briefings would talk at once.
  if (mVoiceHandle != -1 && neighbours.IsVoicePlaying(mVoiceHandle)) neighbours.StopVoice(mVoiceHandle);
  mVoiceHandle = -1;
  mCampaign = false;
  const MissionRow* row = FindMissionRow(number);
  const bool campaign = startKind == -1 && neighbours.IsCampaignMission(number);
  if (!campaign || row == nullptr) {
    // Freeplay, multiplayer, an unknown number, or a campaign number without a row of its own:
    // the plain loading text, no point and no info box.
    if (startKind == 0 || startKind == 1 || startKind == 3 || startKind == 4) {
      const BLWString name = FreeplayBackground(number);
      SetStaticBackground(name + u".dds");
      SetMissionPicture(name + u"_01.dds");
      mBackgroundPicture = name + u"_01.dds";
      mBackgroundFrame = 1;
      mBackgroundTimer = kBackgroundSeconds;
    }
    SleepInfo();
    if (campaign) {
      BLConsolePrintf("!Loading screen: campaign mission %d has no briefing of its own", static_cast<int>(number));
      SetBriefingText(kPlainCampaignText);
    }
    return;
  }
  mCampaign = true;
  if (!silent) {
    char url[64];
    std::snprintf(url, sizeof(url), "mod:/Audio/FX/Voices/Mission/ID_%.2d.wav", static_cast<int>(number));
    // A missing file plays nothing; the briefing goes on.
    mVoiceHandle = neighbours.PlayVoice(BLWString(url));
  }
  SetBriefingText(row->briefingId);
  const BLWString name = BLWString(kTrvCampaignPrefix) + BLWString(row->picture);
  if (mPoint != nullptr) {
    mPoint->SetPosition(row->pointX, row->pointY);
    mPoint->WakeUp();
  }
  if (mInfo != nullptr) {
    mInfo->SetPosition(row->infoX, row->infoY);
    mInfo->WakeUp();
  }
  if (mInfoText != nullptr) {
    mInfoText->SetPosition(row->infoX + kTrvInfoTextX, row->infoY + kTrvInfoTextY);
    mInfoText->WakeUp();
    const BLWString text = FixInfoText(neighbours.LookupText(BLWString(row->infoId)));
    mInfoText->SetCharSpacing(InfoCharSpace(text.GetLength()));
    mInfoText->SetText(text);
  }
  SetStaticBackground(name + u".dds");
  SetMissionPicture(name + u"_01.dds");
  mBackgroundPicture = name + u"_01.dds";
  mBackgroundFrame = 1;
  mBackgroundTimer = kBackgroundSeconds;
}

void CTrvLoadingScreen::SetBriefingText(const char* textId) {
  if (mBriefing == nullptr) return;
  if (textId == nullptr || *textId == '\0') {
    mBriefing->SetText(BLWString());
    return;
  }
  mBriefing->SetTextId(BLWString(textId));
}

void CTrvLoadingScreen::SetProgress(float fraction, bool noRender) {
  if (!mLayoutLoaded || !IsOpen() || IsSleeping() || mProgressBar == nullptr) return;
  if (!std::isfinite(fraction)) return;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  if (fraction != 1.0f && std::fabs(fraction - mLastProgress) < kProgressStep) return;
  mLastProgress = fraction;
  const float width = fraction * mFullBarWidth;
  mProgressBar->SetWidth(width);
  // The bar is uncovered from the left, not stretched.
  mProgressBar->SetImageWidth(std::max(1.0f, width));
  CTrvLoadingNeighbours& neighbours = Neighbours();
  // The game does not run behind the briefing.
  if (1.0f - fraction < 0.001f && !neighbours.IsGamePaused()) {
    neighbours.PauseGame();
    mPausedGame = true;
  }
  if (!noRender) neighbours.RunFrame();
}

bool CTrvLoadingScreen::IsStartEnabled() const {
  return mStart.button != nullptr && !mStart.button->IsDisabled();
}

void CTrvLoadingScreen::EnableStart(bool on) {
  if (mStart.button == nullptr || mStart.caption == nullptr) return;
  CTrvLoadingNeighbours& neighbours = Neighbours();
  if (!on) {
    mStart.button->Disable();
    mStart.caption->Disable();
    return;
  }
  ShowCursor();
  // The windows the game opened while it loaded stay under the page.
  if (auto* parent = dynamic_cast<UIContainer*>(GetParent())) parent->BringChildToFront(this);
  mStart.button->Enable();
  mStart.caption->Enable();
  mStart.button->SetBlinking(true);
  mStart.caption->SetBlinking(true);
  // The loading text goes; a campaign briefing stays to be read.
  const int32_t kind = neighbours.GetSessionKind();
  if (neighbours.IsFreeplayStart() || (kind >= 1 && kind <= 12)) SetBriefingText(nullptr);
  BLConsolePrintf("Loading screen: ready to start");
  if (neighbours.BeginsByItself()) Begin();
}

void CTrvLoadingScreen::Begin() {
  if (!IsOpen()) return;
  CTrvLoadingNeighbours& neighbours = Neighbours();
  neighbours.OnBegin();
  if (mStart.button != nullptr) mStart.button->SetBlinking(false);
  if (mStart.caption != nullptr) mStart.caption->SetBlinking(false);
  if (neighbours.IsGamePaused()) neighbours.ResumeGame();
  mPausedGame = false;
  BLConsolePrintf("Loading screen: the game begins");
  Close();
  ShowCursor();
}

bool CTrvLoadingScreen::StartIfReady() {
  if (!IsOpen() || IsSleeping() || !IsStartEnabled()) return false;
  Begin();
  return true;
}

void CTrvLoadingScreen::ShowCursor() { Neighbours().ShowCursor(true); }

bool CTrvLoadingScreen::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr &&
      (event.sender == mStart.button || event.sender == mStart.caption)) {
    // A press on a disabled button never gets here; a second one finds the page closed.
    if (IsStartEnabled()) Begin();
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvLoadingScreen::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || IsSleeping()) return;
  mBackgroundTimer -= UIGetFrameTimes().frameTime;
  if (mBackgroundTimer < 0.0f && mMissionBackground != nullptr) {
    if (mMissionPicture.IsEmpty()) {
      if (!mBackgroundPicture.IsEmpty()) SetMissionPicture(mBackgroundPicture);
    } else {
      SetMissionPicture(NextBackgroundPicture(mMissionPicture, mBackgroundPicture, mBackgroundFrame));
    }
    mBackgroundTimer = kBackgroundSeconds;
  }
  // The multiplayer loading kinds: once the local map is in, the network runs from here; the
  // host's buttons come on when every active player has a name and has loaded. This update runs
  // before the session's step in a frame, so they are on before the match starts.
  CTrvLoadingNeighbours& neighbours = Neighbours();
  const int32_t kind = neighbours.GetSessionKind();
  if (kind != kHostLoading && kind != kClientLoading) return;
  if (!neighbours.IsLocalMapLoaded()) return;
  neighbours.RunNetworkStep();
  if (kind == kHostLoading && IsOpen() && !IsStartEnabled() && neighbours.AllPlayersLoaded()) EnableStart(true);
}
