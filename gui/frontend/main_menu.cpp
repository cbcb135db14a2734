/*
 * Runs the main menu as a small state machine of sliding panels over a possibly paused game. Most
 * clicks store the name of the clicked pair and start the closing animation; Update runs the
 * stored action once both left panels stand still, and RunPendingAction then opens the sub-screen
 * or switches the look. When a known sub-screen closes, its event comes back through HandleEvent,
 * which wakes the menu. Quit, patch and voice questions go through one shared notice, whose answer
 * is matched by the name stored before it was shown. Game, music, patch and capture calls go
 * through the neighbours object, so tests can replace it.
 */
#include "gui/frontend/main_menu.h"

#include <cmath>
#include <string>

#include "app/app_cvars.h"
#include "app/savegame.h"
#include "baselib/stringtable.h"
#include "engine/render/image.h"
#include "gui/frontend/menu_notice.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

// The button's width from `from` to `to`; without a duration (or a number) it stands at `to`
// at once instead of keeping its first width forever.
void TrvMenuResize(UIElement* button, float from, float to, float duration, float delay) {
  if (button == nullptr) return;
  // Written as a negated comparison so that NaN is caught too: NaN > 0 is false, so the button
  // takes its end width at once, just as for 0 or a negative duration. Infinity passes the
  // comparison and needs the second test.
  if (!(duration > 0.0f) || !std::isfinite(duration)) {
    button->SetWidth(to);
    return;
  }
  // A delay that is not a finite number counts as no delay.
  button->StartWidthChange(from, to, duration, std::isfinite(delay) ? delay : 0.0f, true);
}

// Fades a caption between two opacities; a missing caption is skipped, and a delay that is not
// finite becomes 0.
void TrvMenuFade(UIElement* caption, float from, float to, float duration, float delay) {
  if (caption == nullptr) return;
  caption->StartFade(from, to, duration, std::isfinite(delay) ? delay : 0.0f);
}

}  // namespace

// Grows the button from no width while its caption fades in. Both start after the same delay, but
// `duration` governs the width alone: the caption's fade has its own fixed length.
void CTrvMainMenu::RevealButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration,
                                    float delay) {
  TrvMenuResize(button, 0.0f, fullWidth, duration, delay);
  TrvMenuFade(caption, 0.0f, 1.0f, kRevealCaptionFadeMs, delay);
}

// The mirror of RevealButtonPair: the width starts at fullWidth, whatever width the button has at
// that moment.
void CTrvMainMenu::HideButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration,
                                  float delay) {
  TrvMenuResize(button, fullWidth, 0.0f, duration, delay);
  TrvMenuFade(caption, 1.0f, 0.0f, kHideCaptionFadeMs, delay);
}

// Builds the picture name of one button state by using the state as index into the suffixes: base
// "a/btn" with state 2 gives "a/btn_over.dds", with state 1 plain "a/btn.dds". A state outside 0
// to 3 gives an empty name.
BLWString CTrvMainMenu::EditionStateImage(const BLWString& base, int state) {
  static const char16_t* const kSuffixes[4] = {u"_disabled.dds", u".dds", u"_over.dds", u"_down.dds"};
  if (state < 0 || state > 3) return BLWString();
  std::u16string name(base.GetText());
  name += kSuffixes[state];
  return BLWString(name.c_str());
}

// Picks one of the two names by the look active at the time of the call, so a change of look needs
// a new call. A null folder or name counts as empty text.
void CTrvMainMenu::SetEditionImages(UIGeneralButton* button, const char* folder, const char* pelanName,
                                    const char* kalenName) {
  if (button == nullptr) return;
  const char* name = IsKalenMode() ? kalenName : pelanName;
  const std::string base = std::string(folder != nullptr ? folder : "") + (name != nullptr ? name : "");
  const BLWString wide(base.c_str());
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state)
    button->SetStateImage(EditionStateImage(wide, state), state);
}

// The two overloads differ in button type alone; both reach the shared code through the common
// base class, which also handles null.
void CTrvMainMenu::SetEditionButtonImages(UIButton* button, const char* folder, const char* pelanName,
                                          const char* kalenName) {
  SetEditionImages(button, folder, pelanName, kalenName);
}

void CTrvMainMenu::SetEditionButtonImages(UIDualButton* button, const char* folder, const char* pelanName,
                                          const char* kalenName) {
  SetEditionImages(button, folder, pelanName, kalenName);
}

// Looks the frame up through the interface's main menu pointer on each call instead of keeping it.
// The result is null while the menu is closed, or when the element is absent or not a bitmap.
UIStaticBitmap* CTrvMainMenu::FindFrame() {
  CTrvBaseWindow* menu = TRVInterface::gMainMenu;
  if (menu == nullptr || !menu->IsOpen()) return nullptr;
  return dynamic_cast<UIStaticBitmap*>(menu->FindElement("bmpBackgroundFrame"));
}

// Does nothing when the frame can't be found, so sub-screen code may call it without checking that
// the menu is open.
void CTrvMainMenu::SetFrameLook(bool violet) {
  if (UIStaticBitmap* frame = FindFrame()) frame->SetBitmap(BLWString(violet ? kVioletFrameImage : kFrameImage), false);
}

bool CTrvMainMenu::IsKalenMode() { return tvkalen_mode_active.GetBool(); }

// ---------------------------------------------------------------------------------------------
// The main menu screen

namespace {

// GetSaveThumbnail reports kThumbnailBytes for a buffer that the savegame code fills, so the two
// sizes must stay equal.
static_assert(CTrvMainMenu::kThumbnailBytes == kSaveGameThumbnailBytes);

CTrvMainMenuNeighbours gTrvMainMenuProgram;
// Not owned: an installed object must outlive its use here, and installing null brings the
// program's own answers back.
CTrvMainMenuNeighbours* gTrvMainMenuNeighbours = nullptr;

// The pairs' caption pictures of the two looks, in the order of kUpperPairs.
constexpr const char* kTrvCaptionPelan[4] = {"btn_mainmenu-campaign", "btn_mainmenu-teamplay", "btn_mainmenu-freeplay",
                                             "btn_mainmenu-achievements"};
// ApplyEditionLook reads both caption tables with the same index, so an entry added or moved in
// one must follow in the other.
constexpr const char* kTrvCaptionKalen[4] = {"btn_mainmenu-campaign_caseKalen", "btn_mainmenu-teamplay_caseKalen",
                                             "btn_mainmenu-freeplay_caseKalen",
                                             "btn_mainmenu-achievements_caseKalen"};
// Delays of the upper pairs' reveal and hide, in the order of kUpperPairs.
constexpr float kTrvUpperRevealDelay[4] = {140.0f, 180.0f, 220.0f, 260.0f};
// The lower panel's pairs, in the order of kLowerPairs: the mods pair, the last, follows quit's
// steps of 40 ms.
constexpr float kTrvLowerRevealDelay[5] = {190.0f, 230.0f, 270.0f, 310.0f, 350.0f};
// Shared by both groups; the four upper pairs use the first four values. With a hide time of 50 ms
// the last lower button is gone at 200 + 50 = 250 ms, just when the top left panel starts to slide
// out.
constexpr float kTrvHideDelay[5] = {40.0f, 80.0f, 120.0f, 160.0f, 200.0f};
constexpr int kTrvUpperCount = 4;
constexpr int kTrvLowerCount = 5;

void TrvSetBitmap(UIStaticBitmap* bitmap, const std::string& name) {
  if (bitmap != nullptr) bitmap->SetBitmap(BLWString(name.c_str()), false);
}

}  // namespace

// Pointers into the bound layout, not owned. They are null while no layout is bound; the
// animations test sliderTopLeft and ApplyEditionLook tests tvkalen to find that out.
struct CTrvMainMenu::Panels {
  TrvButtonPair upper[kTrvUpperCount];
  TrvButtonPair lower[kTrvLowerCount];
  UIDualButton* tvkalen = nullptr;
  UIElement* sliderTopLeft = nullptr;
  UIElement* sliderDownLeft = nullptr;
  UIElement* sliderDownRight = nullptr;
  UIStaticBitmap* bmpSliderTopLeft = nullptr;
  UIStaticBitmap* bmpSliderDownLeft = nullptr;
  UIStaticBitmap* bmpSliderDownRight = nullptr;
  UIStaticBitmap* bmpBackground = nullptr;
  UIStaticBitmap* bmpBackgroundFrame = nullptr;
};

// The empty Panels is created here so that mPanels can be dereferenced without a check, even
// before a layout is bound.
CTrvMainMenu::CTrvMainMenu() : CTrvMenuScreen("CTrvMainMenu", kLayoutFile), mPanels(std::make_unique<Panels>()) {
  // Every run starts in the predecessor edition's look.
  tvkalen_mode_active = false;
}

// Defined after Panels because the unique_ptr needs the complete type to delete it.
CTrvMainMenu::~CTrvMainMenu() = default;

// Null when there is no main menu or when the installed one is of another class.
CTrvMainMenu* CTrvMainMenu::Get() { return dynamic_cast<CTrvMainMenu*>(TRVInterface::gMainMenu); }

void CTrvMainMenu::SetNeighbours(CTrvMainMenuNeighbours* neighbours) { gTrvMainMenuNeighbours = neighbours; }

CTrvMainMenuNeighbours& CTrvMainMenu::Neighbours() {
  return gTrvMainMenuNeighbours != nullptr ? *gTrvMainMenuNeighbours : gTrvMainMenuProgram;
}

// Collects the layout's elements first and touches them afterwards; the old pointers are dropped
// at the start, so a failed bind leaves none of them behind.
bool CTrvMainMenu::Bind(CTrvMenuBinder& bind) {
  Panels& p = *mPanels;
  p = Panels{};
  // The upper pairs first: the full width of every button is the campaign button's.
  for (int i = 0; i < kTrvUpperCount; ++i) p.upper[i] = bind.Pair(kUpperPairs[i]);
  for (int i = 0; i < kTrvLowerCount; ++i) p.lower[i] = bind.Pair(kLowerPairs[i]);
  p.tvkalen = bind.Required<UIDualButton>("tvkalen");
  p.sliderDownRight = bind.Required<UIElement>("SliderDownRight");
  p.bmpSliderDownRight = bind.Required<UIStaticBitmap>("bmpSliderDownRight");
  p.bmpSliderTopLeft = bind.Required<UIStaticBitmap>("bmpSliderTopLeft");
  p.sliderTopLeft = bind.Required<UIElement>("SliderTopLeft");
  p.bmpSliderDownLeft = bind.Required<UIStaticBitmap>("bmpSliderDownLeft");
  p.sliderDownLeft = bind.Required<UIElement>("SliderDownLeft");
  p.bmpBackground = bind.Required<UIStaticBitmap>("bmpBackground");
  p.bmpBackgroundFrame = bind.Required<UIStaticBitmap>("bmpBackgroundFrame");
  UIElement* box = bind.Required<UIElement>("mainmenubox");
  UIElement* cover = bind.Required<UIElement>("mainmenu");
  // The lines below dereference required elements without checks, so a layout lacking one must be
  // turned away here.
  if (!bind.Ok()) return false;

  // Measured on the fresh layout, before a reveal sets the widths to 0; the reveals and hides use
  // this one value for all pairs and the edition switch.
  mButtonFullWidth = p.upper[0].button->GetWidth();
  TrvSetBitmap(p.bmpSliderTopLeft, std::string(kFolder) + "sm_menubtn-frame01-04.dds");
  Geometry().Take("SliderTopLeft", p.sliderTopLeft);
  Geometry().Take("SliderDownRight", p.sliderDownRight);
  // The slides end at these rest positions, and PlayOpenAnimation compares against the left one to
  // see whether the menu is already in. Both lookups rely on the two Take calls just above.
  mTopLeftRestX = Geometry().Find("SliderTopLeft")->x;
  mDownRightRestX = Geometry().Find("SliderDownRight")->x;

  Centre(box);
  FillScreen(cover);
  Centre(p.bmpBackground);
  if (auto* version = bind.Optional<UIStaticText>("textVersion")) {
    // Major 1, minor 2 and type "b" would show as "1.2b".
    const BLString text = BLString::FromFormat("%d.%d%s", zq_ver_major.GetInt(), zq_ver_minor.GetInt(),
                                               zq_ver_type.GetString().GetText());
    version->SetText(text.ToWide());
    version->SetTextColor(BLColor(255, 255, 255, 160));
  }
  if (tvkalen_mode_active.GetBool()) {
    // Off and on again, so that the change handlers run.
    tvkalen_mode_active = false;
    tvkalen_mode_active = true;
  }
  // The test map's button is never shown: it leaves the layout.
  if (UIElement* testMap = bind.Optional<UIElement>("TestMap")) {
    testMap->Close();
    UIDeleteElement(testMap);
  }
  // A fresh layout has its panels at rest; an opening still to come starts from the parked ones.
  mState = mOpenAnimationPending ? kStateClosed : kStateIdle;
  return true;
}

// Leaves nulls instead of stale pointers, so a later animation or look change returns early.
void CTrvMainMenu::Unbind() { *mPanels = Panels{}; }

// Redraws what depends on the look. The images are chosen by reading the mode variable, so the
// variable must be changed before this is called.
void CTrvMainMenu::ApplyEditionLook() {
  Panels& p = *mPanels;
  if (p.tvkalen == nullptr) return;
  const bool kalen = IsKalenMode();
  for (int i = 0; i < 4; ++i) {
    SetEditionButtonImages(p.upper[i].button, kFolder, "btn_mainmenu", "btn_mainmenu_Kalen");
    SetEditionButtonImages(p.upper[i].caption, kFolder, kTrvCaptionPelan[i], kTrvCaptionKalen[i]);
  }
  // The switch shows the other edition.
  SetEditionButtonImages(p.tvkalen, kFolder, "btn_mainmenu_caseKalen", "btn_mainmenu_casePelan");
  const char* tip = kalen ? "ID_MM_TOOLTIP_TVPELAN" : "ID_MM_TOOLTIP_TVKALEN";
  const BLStringTable* strings = BLStringTable::GetInstance();
  // Without a string table the raw text id is shown instead.
  const BLWString tipText = strings != nullptr ? strings->Lookup(tip) : BLWString(tip);
  p.tvkalen->SetTooltip(tipText);
  // Its caption names the edition it leads to, as its tip does.
  p.tvkalen->SetTextAll(tipText);
  // Without campaign progress the switch to the current edition blinks (the button filter lets a
  // blinking button be pressed).
  p.tvkalen->SetBlinking(!kalen && !Neighbours().HasCampaignProgress());
  // In the Kalen look the names become "sm_menubtn-frame01-04_violet.dds" and "bg_Kalen.dds".
  TrvSetBitmap(p.bmpSliderTopLeft, std::string(kFolder) + "sm_menubtn-frame01-04" + (kalen ? "_violet" : "") + ".dds");
  TrvSetBitmap(p.bmpBackground, std::string(kFolder) + "bg_" + (kalen ? "Kalen" : "Pelan") + ".dds");
}

// Opens the menu over whatever is running and pauses it. The steps before the base call act on the
// surroundings; those after it need the bound layout and are skipped if the screen did not open.
void CTrvMainMenu::ShowDialog() {
  CTrvMainMenuNeighbours& n = Neighbours();
  n.ShowCursor(true);
  // Taken before the menu opens, so that the picture shows the game and not the menu. It is kept
  // for the save thumbnail.
  if (IsSaveAllowed() && zq_make_screenshot.GetBool()) CaptureScreen();
  n.PauseMusicPlayer();
  // Counted down in Update: the first update makes it 1, the second 0, and then the menu music
  // starts.
  mMusicCountdown = 2;
  UIManager* manager = UIManager::Get();
  // Remembered so that Close turns the filter on again only if it was on before.
  mFilterWasOn = manager != nullptr && manager->IsButtonFilterOn();
  if (manager != nullptr) manager->DisableButtonFilter();
  n.PauseSupervisorVideo();
  // A game that is already paused is not paused again.
  if (n.IsSinglePlayerGameRunning() && !n.IsGamePaused()) n.PauseGame();
  CTrvMenuScreen::ShowDialog();
  if (!IsOpen()) return;
  n.SleepTutorialInstruction();
  const bool blink = !n.HasCampaignProgress();
  for (UIDualButton* button : {mPanels->upper[0].button, mPanels->upper[0].caption})
    if (button != nullptr) button->SetBlinking(blink);
  ApplyEditionLook();
}

// Undoes what ShowDialog did to the surroundings. While the pause page is shown, the game and the
// supervisor video stay paused. When the program is ending, the menu music stops but neither the
// game nor the music player is resumed.
void CTrvMainMenu::Close() {
  // Marks the picture as out of date; the next request for it captures the screen anew.
  mCaptureValid = false;
  CTrvMainMenuNeighbours& n = Neighbours();
  if (n.IsProgramRunning()) {
    if (!n.IsPausePageShown() && n.IsSinglePlayerGameRunning()) n.ResumeGame();
    StopMusic();
    n.ResumeMusicPlayer();
  } else {
    StopMusic();
  }
  if (!n.IsPausePageShown()) n.ResumeSupervisorVideo();
  CTrvMenuScreen::Close();
  if (mFilterWasOn)
    if (UIManager* manager = UIManager::Get()) manager->EnableButtonFilter();
  mFilterWasOn = false;
  n.WakeTutorialInstruction();
}

void CTrvMainMenu::StopMusic() { Neighbours().StopMenuMusic(); }

bool CTrvMainMenu::IsAnimating(const UIElement* element) {
  return TrvMenuAnimating(element);
}

// Brings the panels in from outside the screen, opening or waking the menu first if needed. Each
// pair's button and caption follow their panel after a staggered delay.
void CTrvMainMenu::PlayOpenAnimation(bool force) {
  if (!IsOpen()) ShowDialog();
  if (IsSleeping()) WakeUp();
  Panels& p = *mPanels;
  if (p.sliderTopLeft == nullptr) return;
  const float topWidth = p.sliderTopLeft->GetWidth();
  // Unless forced, a top left panel already at its rest position means there is nothing to bring
  // in.
  if (!force && TrvMenuX(p.sliderTopLeft) == mTopLeftRestX) return;
  p.sliderTopLeft->StartFade(0.0f, 1.0f, 150.0f, 0.0f);
  TrvMenuSlide(p.sliderTopLeft, -topWidth, mTopLeftRestX, 150.0f, 0.0f);
  for (int i = 0; i < 4; ++i)
    RevealButtonPair(p.upper[i].button, p.upper[i].caption, mButtonFullWidth, 100.0f, kTrvUpperRevealDelay[i]);
  // The name of the last action outlives the action itself. After the edition switch it is still
  // "tvkalen", and the lower panels, which never left, are not animated again.
  if (!GetPendingAction().Is("tvkalen")) {
    p.sliderDownLeft->StartFade(0.0f, 1.0f, 150.0f, 50.0f);
    TrvMenuSlide(p.sliderDownLeft, -topWidth, mTopLeftRestX, 150.0f, 50.0f);
    p.sliderDownRight->StartFade(0.0f, 1.0f, 150.0f, 100.0f);
    // The right panel starts at twice its rest position: with a rest x of 800 it slides from 1600
    // to 800.
    TrvMenuSlide(p.sliderDownRight, 2.0f * mDownRightRestX, mDownRightRestX, 150.0f, 100.0f);
    for (int i = 0; i < kTrvLowerCount; ++i)
      RevealButtonPair(p.lower[i].button, p.lower[i].caption, mButtonFullWidth, 100.0f, kTrvLowerRevealDelay[i]);
    p.tvkalen->StartWidthChange(0.0f, mButtonFullWidth, 100.0f, 350.0f, true);
  }
  mState = kStateOpening;
  // RunPendingAction puts this panel to sleep when it opens a sub-screen, so it has to be woken
  // here.
  if (p.sliderDownRight->IsSleeping()) p.sliderDownRight->WakeUp();
}

// Runs the opening backwards: buttons shrink first, then the panels leave, the top left one last,
// from 250 to 400 ms. That panel moves for every action, so waiting for it in Update also covers
// the edition switch, which leaves the lower panels standing.
void CTrvMainMenu::PlayCloseAnimation() {
  Panels& p = *mPanels;
  if (p.sliderTopLeft == nullptr) return;
  const float topWidth = p.sliderTopLeft->GetWidth();
  // Already parked outside on the left, so a second call starts nothing and leaves the state as it
  // is.
  if (TrvMenuX(p.sliderTopLeft) == -topWidth) return;
  p.sliderTopLeft->StartFade(1.0f, 0.0f, 150.0f, 250.0f);
  TrvMenuSlide(p.sliderTopLeft, mTopLeftRestX, -topWidth, 150.0f, 250.0f);
  for (int i = 0; i < 4; ++i)
    HideButtonPair(p.upper[i].button, p.upper[i].caption, mButtonFullWidth, 50.0f, kTrvHideDelay[i]);
  if (!GetPendingAction().Is("tvkalen")) {
    p.sliderDownLeft->StartFade(1.0f, 0.0f, 150.0f, 150.0f);
    TrvMenuSlide(p.sliderDownLeft, mTopLeftRestX, -topWidth, 150.0f, 150.0f);
    p.sliderDownRight->StartFade(1.0f, 0.0f, 150.0f, 50.0f);
    TrvMenuSlide(p.sliderDownRight, mDownRightRestX, 2.0f * mDownRightRestX, 150.0f, 50.0f);
    for (int i = 0; i < kTrvLowerCount; ++i)
      HideButtonPair(p.lower[i].button, p.lower[i].caption, mButtonFullWidth, 50.0f, kTrvHideDelay[i]);
    p.tvkalen->StartWidthChange(mButtonFullWidth, 0.0f, 50.0f, 200.0f, true);
  }
  mState = kStateClosing;
}

// Parks the left panels outside with a slide of no length whose start and end are the same, and
// cancels an opening that was still to come.
void CTrvMainMenu::HideImmediately() {
  Panels& p = *mPanels;
  for (UIElement* panel : {p.sliderTopLeft, p.sliderDownLeft})
    if (panel != nullptr) TrvMenuSlide(panel, -panel->GetWidth(), -panel->GetWidth(), 0.0f, 0.0f);
  mOpenAnimationPending = false;
  mState = kStateClosed;
}

// A pair counts as hit by either its button or its caption; both give the same name, which
// RunPendingAction later compares.
const char* CTrvMainMenu::PairOf(const UIElement* sender) const {
  const Panels& p = *mPanels;
  // Needed because unbound pairs hold nulls: a null sender would otherwise match the first of
  // them.
  if (sender == nullptr) return nullptr;
  for (int i = 0; i < kTrvUpperCount; ++i)
    if (sender == p.upper[i].button || sender == p.upper[i].caption) return kUpperPairs[i];
  for (int i = 0; i < kTrvLowerCount; ++i)
    if (sender == p.lower[i].button || sender == p.lower[i].caption) return kLowerPairs[i];
  if (sender == p.tvkalen) return "tvkalen";
  return nullptr;
}

bool CTrvMainMenu::HandleEvent(const UIEvent& event) {
  // While the closing animation runs towards an action, events are swallowed, so a second click
  // can't replace the stored action.
  if (IsActionPending()) return true;
  std::string button;
  bool confirmed = false;
  // An answer is tied to its question by the name stored with NoticePending before the notice was
  // shown. It is tested first, so that the notice's closing is not handled as that of a
  // sub-screen.
  if (TakeNoticeAnswer(event, button, confirmed)) {
    if (button == "quit" && confirmed) Neighbours().Quit();
    // The voice question's OK: the calibration over the sleeping menu (its exits lead to the
    // options menu, whose back brings the menu in again). Cancel leaves everything as it is.
    if (button == "options" && confirmed) {
      Sleep();
      Neighbours().ShowVoiceCalibration();
    }
    return true;
  }
  if (event.code == kUIEventDialogClosed && event.sender == &FrontEnd::GetMenuNotice() &&
      FrontEnd::GetMenuNotice().GetOwner() == this)
    return true;  // a close for the menu without a waiting question is refused
  if (event.code == kUIEventDialogClosed && OnSubScreenClosed(event.sender)) return true;
  if (event.code == kUIEventDialogOpened && event.sender == this) return true;
  if (event.code == kUIEventClick) {
    const char* pair = PairOf(event.sender);
    if (pair != nullptr) {
      const std::string name(pair);
      // Quit and the patch check put a notice over the menu and leave the panels in place; the
      // other pairs first slide the menu out.
      if (name == "quit") {
        RequestQuit();
      } else if (name == "checkpatch") {
        StartPatchCheck();
      } else {
        SetPendingAction(pair);
        PlayCloseAnimation();
      }
      return true;
    }
  }
  return CTrvMenuScreen::HandleEvent(event);
}

// Finds which sub-screen closed by comparing the sender with the screen currently registered under
// each name. It returns false for an unknown screen, so that the event goes on to the remaining
// handling.
bool CTrvMainMenu::OnSubScreenClosed(const UIElement* screen) {
  if (screen == nullptr || screen == this) return false;
  for (const char* name : {kOptions, kModsMenu, kCredits, kCampaignMenuPelan, kCampaignMenu, kMatchmaking, kAchievements}) {
    const UIElement* open = FrontEnd::FindScreen(name);
    if (open != screen) continue;
    const std::string which(name);
    // These screens can stand in the violet frame; the menu itself goes back to the normal one.
    if (which == kCampaignMenu || which == kMatchmaking || which == kAchievements) SetFrameLook(false);
    WakeUp();
    // The screens that stand in for those not built yet, and the mods menu, have no code of
    // their own to bring the menu back.
    if (FrontEnd::IsStandIn(screen) || which == kModsMenu) PlayOpenAnimation(true);
    return true;
  }
  return false;
}

void CTrvMainMenu::RequestQuit() {
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  // The notice is shared: replacing an open one would also overwrite the name its answer is
  // waiting for.
  if (notice.IsOpen()) return;
  NoticePending().Set("quit");
  notice.Ask(BLWString(u"ID_REALLY_QUIT"), false, this, BLWString());
}

// Due while it has not been asked and the voice volume is below zero; a volume of 0 already rules
// it out. The capture device is looked up last, after the cheap tests.
bool CTrvMainMenu::IsVoiceQuestionDue() {
  if (ui_voicequestionasked.GetBool() || zq_voicevolume.GetFloat() >= 0.0f) return false;
  return Neighbours().HasCaptureDevice();
}

bool CTrvMainMenu::AskVoiceQuestion() {
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  if (notice.IsOpen()) return false;
  // The options button asks: the calibration's exits lead to the options menu.
  NoticePending().Set("options");
  notice.Ask(BLWString(kVoiceQuestionTextId), true, this, BLWString());
  // If the notice did not open, the stored name has to go, or a later answer could be taken for
  // this one. The asked mark is set further down, so a failed attempt does not use up the
  // question.
  if (!notice.IsOpen()) {
    NoticePending().Clear();
    return false;
  }
  notice.SetOkCaption(BLWString(kVoiceQuestionOkTextId));
  ui_voicequestionasked = true;
  return true;
}

void CTrvMainMenu::CheckVoiceQuestion() {
  if (mVoiceQuestionChecked || IsSleeping() || IsActionPending()) return;
  // A question of the menu's own (the quit question) waits: the check comes at a later settling.
  if (FrontEnd::GetMenuNotice().IsOpen()) return;
  // Set whether or not the question is due: this menu object checks once, at its first undisturbed
  // settling.
  mVoiceQuestionChecked = true;
  if (IsVoiceQuestionDue()) AskVoiceQuestion();
}

void CTrvMainMenu::Back() {
  const Panels& p = *mPanels;
  // Back asks to quit only from the settled menu; while it opens, closes or is hidden, the key
  // does nothing.
  if (mState != kStateIdle) return;
  if (IsAnimating(p.sliderTopLeft) && IsAnimating(p.sliderDownLeft)) return;
  RequestQuit();
}

void CTrvMainMenu::StartPatchCheck() {
  // Shown without an owner, so its closing is not taken for a notice of this menu.
  FrontEnd::GetMenuNotice().Show(BLWString(u"ID_WAIT_WHILE_UPDATING"), true, true, nullptr);
  CTrvMainMenuNeighbours& n = Neighbours();
  n.ShowCursor(false);
  n.StartPatchQuery();
  // From here on Update polls the query until UpdatePatchCheck clears the flag. The cursor stays
  // hidden for that time.
  mPatchCheckPending = true;
}

void CTrvMainMenu::UpdatePatchCheck() {
  // The pending flag stays set until the end of this method, so mDownloadRunning is what keeps an
  // update made during the download from starting it a second time.
  if (!mPatchCheckPending || mDownloadRunning) return;
  CTrvMainMenuNeighbours& n = Neighbours();
  n.UpdatePatchQuery();
  if (n.IsPatchQueryBusy()) return;
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  if (notice.IsOpen()) notice.Close();
  notice.Sleep();
  n.ShowCursor(true);
  if (n.HasPatch()) {
    mDownloadRunning = true;
    n.DownloadPatch(n.GetPatchUrl());
    mDownloadRunning = false;
  } else {
    // Gives the notice a name so that HandleEvent consumes its closing; no action is tied to this
    // name.
    NoticePending().Set("checkpatch");
    notice.Show(BLWString(u"ID_ALREADY_PATCHED"), true, false, this);
  }
  mPatchCheckPending = false;
}

void CTrvMainMenu::UpdateMusic() {
  // Zero and negative values mean that nothing is waiting; -1 is set once the music has started.
  if (mMusicCountdown <= 0) return;
  if (--mMusicCountdown > 0) return;
  Neighbours().StartMenuMusic(kMusicFile);
  mMusicCountdown = -1;
}

void CTrvMainMenu::UpdateState() {
  const Panels& p = *mPanels;
  // Opening or closing counts as finished as soon as one of the two left panels stands still. On
  // opening that is the top left one, after 150 ms, while the lower left one runs until 200 ms.
  const bool bothAnimating = IsAnimating(p.sliderTopLeft) && IsAnimating(p.sliderDownLeft);
  if (mState == kStateOpening && !bothAnimating) {
    mState = kStateIdle;
    CheckVoiceQuestion();
  }
  if (mState == kStateClosing && !bothAnimating) mState = kStateClosed;
}

void CTrvMainMenu::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen()) return;
  const Panels& p = *mPanels;
  // Stricter than UpdateState: both panels must stand still, so the action does not start while
  // one is still sliding out.
  if (IsActionPending() && !IsAnimating(p.sliderDownLeft) && !IsAnimating(p.sliderTopLeft)) {
    // The flag goes first (the action may open the menu again); the button stays remembered,
    // so that the edition switch's opening leaves the lower panels where they are.
    const std::string button = GetPendingAction().GetName();
    FinishPendingAction();
    RunPendingAction(button);
  }
  UpdateState();
  // A patch check waits while the menu sleeps under another screen, since its result is shown over
  // the menu.
  if (!IsSleeping()) UpdatePatchCheck();
  UpdateMusic();
  // Waits for a frame with a measured length before the postponed opening starts.
  if (mOpenAnimationPending && UIGetFrameTimes().frameTime > 0.0f) {
    mOpenAnimationPending = false;
    PlayOpenAnimation(true);
  }
}

// Carries out the stored action after the menu has slid out. A branch must either open something
// that later brings the menu back or play the opening itself, or the panels would stay outside.
void CTrvMainMenu::RunPendingAction(const std::string& button) {
  CTrvMainMenuNeighbours& n = Neighbours();
  Panels& p = *mPanels;
  // Read once at the start, because the switch branch changes the variable and needs the old
  // value.
  const bool kalen = IsKalenMode();
  const auto sub = [&](const char* screen) {
    // A screen that is already open is not shown again, but the right panel goes to sleep in
    // either case.
    if (!n.IsScreenOpen(screen)) n.ShowScreen(screen);
    if (p.sliderDownRight != nullptr) p.sliderDownRight->Sleep();
  };
  if (button == "campaign") {
    // The campaign menu of the look; without progress its new campaign starts at once.
    const char* campaign = kalen ? kCampaignMenu : kCampaignMenuPelan;
    if (!n.HasCampaignProgress()) {
      n.StartNewCampaign(campaign);
    } else {
      if (kalen) SetFrameLook(true);
      n.ShowScreen(campaign);
    }
  } else if (button == "tvkalen") {
    // The order matters: ApplyEditionLook reads the new value, and the opening then brings the
    // upper panel back in its new look.
    tvkalen_mode_active = !kalen;
    ApplyEditionLook();
    PlayOpenAnimation(true);
  } else if (button == "freeplay") {
    // The freeplay menu of the look, the current edition's in the violet frame.
    const char* freeplay = kalen ? kFreeplayMenuKalen : kFreeplayMenu;
    if (!n.IsScreenOpen(freeplay)) {
      n.ShowScreen(freeplay);
      if (kalen) SetFrameLook(true);
    }
    if (p.sliderDownRight != nullptr) p.sliderDownRight->Sleep();
  } else if (button == "multiplayer") {
    if (!n.IsScreenOpen(kMatchmaking)) {
      n.ShowScreen(kMatchmaking);
      if (kalen) SetFrameLook(true);
    }
    if (p.sliderDownRight != nullptr) p.sliderDownRight->Sleep();
  } else if (button == "achievements") {
    sub(kAchievements);
  } else if (button == "credits") {
    sub(kCredits);
  } else if (button == "options") {
    sub(kOptions);
  } else if (button == "mods") {
    sub(kModsMenu);
  } else {
    // An unknown name has nothing to open, so the menu comes back in.
    PlayOpenAnimation(true);
  }
}

// ---------------------------------------------------------------------------------------------
// The covered game's picture

bool CTrvMainMenu::CaptureScreen() {
  // Captures into a new image and swaps it in only on success. A failed or empty capture leaves
  // the former picture and its flag as they were, and a set flag always means that mCapture holds
  // a picture.
  auto picture = std::make_unique<eng::Image>();
  if (!Neighbours().CaptureScreen(*picture) || picture->IsEmpty()) return false;
  mCaptureWidth = picture->GetWidth();
  mCaptureHeight = picture->GetHeight();
  mCapture = std::move(picture);
  mCaptureValid = true;
  return true;
}

// Hands out a copy of the stored picture, capturing first if none is valid; on failure the
// caller's image is left untouched.
bool CTrvMainMenu::GetCapture(eng::Image& picture) {
  if (!mCaptureValid && !CaptureScreen()) return false;
  picture = *mCapture;
  return true;
}

// Writes the scaled picture to `out`, which must have room for kThumbnailBytes, and returns that
// count. On failure it returns -1 and leaves the size arguments unchanged.
int CTrvMainMenu::GetSaveThumbnail(uint8_t* out, int& width, int& height, int& bytesPerPixel) {
  if (out == nullptr) return -1;
  if (!mCaptureValid && !CaptureScreen()) return -1;
  ScaleSaveGameScreenshot(*mCapture, out);
  width = kThumbnailWidth;
  height = kThumbnailHeight;
  bytesPerPixel = 3;
  return kThumbnailBytes;
}

bool CTrvMainMenu::IsSaveAllowed() { return IsSaveAllowed(Neighbours().GetSaveFacts()); }

// Saving needs a session with a mission whose result is still 0, free input and no multiplayer.
bool CTrvMainMenu::IsSaveAllowed(const TrvSaveFacts& facts) {
  if (!facts.session || !facts.mission || facts.missionResult != 0 || facts.inputLocked || facts.multiplayer)
    return false;
  // The start kind matters in freeplay alone: kind 3 refuses the save there, kind 2 allows it, and
  // outside freeplay both allow it.
  return !facts.freeplay || (facts.startKind != 1 && facts.startKind != 3 && facts.startKind != 4);
}
