/*
 * Runs the freeplay menu for both editions: choosing a map, switching mode and training, then
 * starting the game or opening the highscores. mKalen decides whether there are map buttons and
 * which training variable and map file apply. A choice of map or a switch takes effect directly,
 * while the other presses go through StartAction, which records the button's name and slides the
 * panels out. Update waits for the lower left panel and hands the name to RunAction. The switches
 * live in console variables, which ReadSettings reads back whenever the layout is bound or
 * released.
 */
#include "gui/frontend/freeplay_menus.h"

#include <utility>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/session/game.h"
#include "gui/frontend/freeplay_highscore.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

constexpr const char* kTrvModeFreeplay = "ID_GAMEMODE_FREEPLAY";
constexpr const char* kTrvModeChallenge = "ID_GAMEMODE_CHALLENGE";
constexpr const char* kTrvTrainingOn = "ID_TRAINING_ON";
constexpr const char* kTrvTrainingOff = "ID_TRAINING_OFF";

void TrvFreeplaySetEnabled(UIGeneralButton* button, bool enabled) {
  if (button == nullptr) return;
  if (enabled)
    button->Enable();
  else
    button->Disable();
}

// A button's look set without a press (no event, no double-click count): the chosen map stays
// pressed, a map no longer chosen returns to normal.
struct TrvButtonLook : UIGeneralButton {
  // Naming ChangeState through the derived class gives access to it even if it is protected, and
  // the member pointer still has the base's type, so it can be applied to any UIGeneralButton. A
  // disabled button is left as it is.
  static void Set(UIGeneralButton& button, int state) {
    if (button.IsDisabled() || button.GetState() == state) return;
    (button.*(&TrvButtonLook::ChangeState))(state);
  }
};

// The normal and the highlighted faces' images change places.
void TrvSwapNormalAndHighlighted(UIGeneralButton& button) {
  // A second call undoes the first, so calls have to stay paired with the flags in mMapChosen.
  std::swap(button.GetRecord(kUIStateNormal).image, button.GetRecord(kUIStateHighlighted).image);
}

BLCVar& TrvTrainingVariable(bool kalen) { return kalen ? tkalen_freeplay_training : tpelan_freeplay_training; }

}  // namespace

struct CTrvFreeplayMenu::Children {
  TrvButtonPair cancel;
  TrvButtonPair ok;
  TrvButtonPair highscore;
  UIGeneralButton* toggleLeft = nullptr;
  UIGeneralButton* toggleRight = nullptr;
  UIStaticText* modeText = nullptr;
  UIGeneralButton* trainingLeft = nullptr;
  UIGeneralButton* trainingRight = nullptr;
  UIStaticText* trainingText = nullptr;
  UIElement* topLeft = nullptr;
  UIElement* downLeft = nullptr;
  UIElement* right = nullptr;
  UIElement* box = nullptr;
  // These stay null in the Kalen edition, where Bind does not look for them. MapOf returns -1
  // there, so HandleEvent does not reach the code that uses them.
  std::array<UIGeneralButton*, kMaps> mapButtons{};
  std::array<UIGeneralButton*, kMaps> mapThumbs{};

  static bool IsIn(const TrvButtonPair& pair, const UIElement* sender) {
    return sender != nullptr && (sender == pair.button || sender == pair.caption);
  }
};

CTrvFreeplayMenu::CTrvFreeplayMenu(const char* name, const char* layout, bool kalen)
    : CTrvMenuScreen(name, layout), mKalen(kalen) {
  ReadSettings();
}

CTrvFreeplayMenu::~CTrvFreeplayMenu() = default;

void CTrvFreeplayMenu::ReadSettings() {
  // Both members hold the opposite of their variable: endless true means mChallenge false. The
  // mode variable is shared by the two editions, while training has one for each.
  mChallenge = !tpelan_freeplay_endless.GetBool();
  mTrainingOff = !TrvTrainingVariable(mKalen).GetBool();
}

bool CTrvFreeplayMenu::Bind(CTrvMenuBinder& bind) {
  ReadSettings();
  mChildren = std::make_unique<Children>();
  Children& c = *mChildren;
  c.cancel = bind.Pair(kCancel);
  c.ok = bind.Pair(kOk);
  c.highscore = bind.Pair(kHighscore);
  if (!mKalen) {
    for (int i = 0; i < kMaps; ++i) {
      c.mapButtons[static_cast<size_t>(i)] = bind.Required<UIGeneralButton>(kMapButtons[i]);
      c.mapThumbs[static_cast<size_t>(i)] = bind.Required<UIGeneralButton>(kMapThumbs[i]);
    }
  }
  c.toggleLeft = bind.Required<UIGeneralButton>("btnToggleLeft");
  c.toggleRight = bind.Required<UIGeneralButton>("btnToggleRight");
  c.modeText = bind.Required<UIStaticText>("textGameModeToggle");
  c.trainingLeft = bind.Required<UIGeneralButton>("btnTrainingLeft");
  c.trainingRight = bind.Required<UIGeneralButton>("btnTrainingRight");
  c.trainingText = bind.Required<UIStaticText>("textTrainingToggle");
  c.topLeft = bind.Required<UIElement>("FreeplaySliderTopLeft");
  c.downLeft = bind.Required<UIElement>("FreeplaySliderDownLeft");
  c.right = bind.Required<UIElement>("FreeplaySliderRight");
  c.box = bind.Required<UIElement>("freeplaymenu");
  if (!bind.Ok()) return false;
  // Until a map is chosen nothing can start or show its highscores.
  if (!mKalen) {
    TrvFreeplaySetEnabled(c.ok.button, false);
    TrvFreeplaySetEnabled(c.highscore.button, false);
  }
  SetToggleTexts();
  // Measured before the opening animation moves anything; Look hands these values to both
  // animations as their end points.
  mTopLeftRestX = TrvMenuX(c.topLeft);
  mRightRestX = TrvMenuX(c.right);
  mButtonFullWidth = c.cancel.button->GetWidth();
  mMenuWidth = c.box->GetWidth();
  Centre(c.box);
  PlayOpenAnimation(true);
  BLConsolePrintf("%s: opened", GetScreenName());
  return true;
}

void CTrvFreeplayMenu::Unbind() {
  mChildren.reset();
  mTopLeftRestX = mRightRestX = mButtonFullWidth = mMenuWidth = 0.0f;
  // The choice and its flags go together with the layout, whose buttons carry the swapped images.
  // A flag left true would make ChooseMap skip the swap on a newly loaded button.
  mChosen = -1;
  mEnablePending = false;
  mMapChosen.fill(false);
  ClearPendingAction();
  ReadSettings();
}

void CTrvFreeplayMenu::SetToggleTexts() {
  if (mChildren == nullptr) return;
  mChildren->modeText->SetTextId(BLWString(mChallenge ? kTrvModeChallenge : kTrvModeFreeplay));
  mChildren->trainingText->SetTextId(BLWString(mTrainingOff ? kTrvTrainingOff : kTrvTrainingOn));
}

// ---------------------------------------------------------------------------------------------
// Animations

void CTrvFreeplayMenu::PlayOpenAnimation(bool force) {
  if (mChildren != nullptr) TrvPlayThreePanelOpen(Look(), force);
}

void CTrvFreeplayMenu::PlayCloseAnimation() {
  if (mChildren != nullptr) TrvPlayThreePanelClose(Look());
}

TrvThreePanelLook CTrvFreeplayMenu::Look() const {
  // Dereferences mChildren without a test, so callers check it first, as both animation methods
  // do.
  const Children& c = *mChildren;
  TrvThreePanelLook look;
  look.topLeft = c.topLeft;
  look.downLeft = c.downLeft;
  look.right = c.right;
  look.upper[0] = c.ok;
  look.upper[1] = c.highscore;
  look.lower = c.cancel;
  look.topLeftRestX = mTopLeftRestX;
  look.rightRestX = mRightRestX;
  look.boxWidth = mMenuWidth;
  look.buttonFullWidth = mButtonFullWidth;
  return look;
}

// ---------------------------------------------------------------------------------------------
// Choosing a map

int CTrvFreeplayMenu::MapOf(const UIElement* sender) const {
  // The large button and the thumb of a map give the same index, from 0 to kMaps - 1; -1 means
  // that the sender is neither.
  if (mChildren == nullptr || mKalen || sender == nullptr) return -1;
  for (int i = 0; i < kMaps; ++i) {
    const auto k = static_cast<size_t>(i);
    if (sender == mChildren->mapButtons[k] || sender == mChildren->mapThumbs[k]) return i;
  }
  return -1;
}

void CTrvFreeplayMenu::ChooseMap(int index) {
  if (mChildren == nullptr || index < 0 || index >= kMaps || index == mChosen) return;
  for (int i = 0; i < kMaps; ++i) {
    const auto k = static_cast<size_t>(i);
    const bool chosen = i == index;
    // Touches only the maps whose flag changes. Going from map 0 to map 2, button 0 gets its
    // images swapped back, button 1 is skipped, and button 2 is swapped so that its normal face
    // shows the highlighted image.
    if (mMapChosen[k] == chosen) continue;
    mMapChosen[k] = chosen;
    UIGeneralButton* button = mChildren->mapButtons[k];
    TrvButtonLook::Set(*button, kUIStateNormal);
    TrvSwapNormalAndHighlighted(*button);
  }
  mChosen = index;
  // The start and highscore buttons are enabled by the next Update, not here.
  mEnablePending = true;
}

// ---------------------------------------------------------------------------------------------
// Presses and their actions

void CTrvFreeplayMenu::StartAction(const char* button) {
  // The name is what RunAction compares later, so it has to be one of the button names handled
  // there.
  SetPendingAction(button);
  PlayCloseAnimation();
}

void CTrvFreeplayMenu::Back() {
  if (!IsOpen() || mChildren == nullptr) return;
  // Escape is refused only while both left panels are moving.
  if (TrvMenuAnimating(mChildren->topLeft) && TrvMenuAnimating(mChildren->downLeft)) return;
  StartAction(kCancel);
}

bool CTrvFreeplayMenu::HandleEvent(const UIEvent& event) {
  if (mChildren == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  Children& c = *mChildren;
  const int map = MapOf(event.sender);
  if (map >= 0 && event.code == kUIEventDoubleClick) {
    // The map starts once the panels have left, without being chosen first.
    StartAction(kMapButtons[map]);
    return true;
  }
  if (event.code != kUIEventClick) return CTrvMenuScreen::HandleEvent(event);
  if (map >= 0) {
    ChooseMap(map);
    return true;
  }
  // Each switch has two values, so the left and the right arrow do the same: flip it. The text and
  // the variable are updated at once, so the setting holds even if the player then cancels.
  if (event.sender == c.toggleLeft || event.sender == c.toggleRight) {
    mChallenge = !mChallenge;
    SetToggleTexts();
    tpelan_freeplay_endless.SetBool(!mChallenge);
    return true;
  }
  if (event.sender == c.trainingLeft || event.sender == c.trainingRight) {
    mTrainingOff = !mTrainingOff;
    SetToggleTexts();
    TrvTrainingVariable(mKalen).SetBool(!mTrainingOff);
    return true;
  }
  // Each pair answers to its button and its caption with the same action. The press counts as
  // handled even when the button is disabled.
  for (const auto& [pair, name] : {std::pair{&c.cancel, kCancel}, std::pair{&c.ok, kOk}, std::pair{&c.highscore, kHighscore}}) {
    if (!Children::IsIn(*pair, event.sender)) continue;
    // A caption stays enabled beside its disabled button: a disabled button does nothing.
    if (!pair->button->IsDisabled()) StartAction(name);
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvFreeplayMenu::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mChildren == nullptr) return;
  Children& c = *mChildren;
  // Set again in each update, so the chosen map goes back to pressed if its button has changed
  // state since. Set does nothing when the state already fits.
  if (mChosen >= 0) TrvButtonLook::Set(*c.mapButtons[static_cast<size_t>(mChosen)], kUIStatePressed);
  // This update only enables the buttons; a pending action waits for the next one.
  if (mEnablePending && mChosen >= 0) {
    mEnablePending = false;
    TrvFreeplaySetEnabled(c.ok.button, true);
    TrvFreeplaySetEnabled(c.highscore.button, true);
    return;
  }
  if (!IsActionPending() || TrvMenuAnimating(c.downLeft)) return;
  // Finished before RunAction, because the start button's branch sets a new pending action that
  // finishing afterwards would end too early.
  FinishPendingAction();
  RunAction(GetPendingAction().GetName());
}

// The argument may refer to the pending action's own string, which SetPendingAction and Close can
// change. Each branch therefore returns without reading it again after such a call.
void CTrvFreeplayMenu::RunAction(const std::string& button) {
  if (button == kCancel) {
    Close();
    if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get()) mainMenu->PlayOpenAnimation(true);
    return;
  }
  if (button == kOk) {
    if (mKalen) {
      // The Kalen edition has a single map, so it starts directly instead of going through the
      // name of a map button.
      StartFreeplayMap(kKalenMapNumber, mChallenge);
    } else if (mChosen >= 0) {
      // The chosen map's start runs in the next frame.
      SetPendingAction(kMapButtons[mChosen]);
    } else {
      PlayOpenAnimation(true);
    }
    return;
  }
  if (button == kHighscore) {
    // Map numbers start at 1 and indexes at 0: index 2 is map 3, and no choice (-1) gives 0, which
    // brings the panels back. Map and kind are both worked out before Close, because Unbind resets
    // mChosen and reads the settings again.
    const int32_t map = mKalen ? kKalenMapNumber : mChosen + 1;
    if (map <= 0) {
      PlayOpenAnimation(true);
      return;
    }
    const int32_t kind = mChallenge ? 1 : 0;
    Close();
    FrontEnd::GetFreeplayHighscore().Show(map, 1, kind);
    return;
  }
  for (int i = 0; i < kMaps; ++i) {
    if (button == kMapButtons[i]) {
      StartFreeplayMap(i + 1, mChallenge);
      return;
    }
  }
}

bool CTrvFreeplayMenu::StartFreeplayMap(int32_t map, bool challenge) {
  const char16_t* file = nullptr;
  // A number counts only for its own edition: 1 to kMaps without mKalen, kKalenMapNumber with it.
  // A mismatch leaves the file null and ends in the failure branch, which drops the pending action
  // and slides the panels back in.
  if (map >= 1 && map <= kMaps && !mKalen) file = kMapFiles[map - 1];
  if (map == kKalenMapNumber && mKalen) file = kKalenMapFile;
  if (file == nullptr || Game::Get() == nullptr) {
    BLConsolePrintf("?%s: no game session or no map %d to start", GetScreenName(), static_cast<int>(map));
    ClearPendingAction();
    PlayOpenAnimation(true);
    return false;
  }
  // Both menus are closed before the game is asked to start. The mode was passed by value, so
  // resetting this menu does not change it.
  if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get())
    if (mainMenu->IsOpen()) mainMenu->Close();
  if (IsOpen()) Close();
  CTrvMainMenu::Neighbours().StartFreeplay(challenge ? 1 : 0, BLWString(file));
  return true;
}

bool CTrvFreeplayMenu::IsTrainingEnabled() const {
  const Game* game = Game::Get();
  // A multiplayer session rules training out whatever the switch says. Without a game the switch
  // alone decides.
  if (game != nullptr && game->IsMultiplayerSession()) return false;
  // A closed menu answers from its switch's variable (the configuration may have set it since).
  return IsOpen() ? !mTrainingOff : TrvTrainingVariable(mKalen).GetBool();
}

namespace FrontEnd {

// The active edition picks which of the two menus answers, and so which training variable counts.
bool IsFreeplayTrainingEnabled() { return GetFreeplayMenu(tvkalen_mode_active.GetBool()).IsTrainingEnabled(); }

}  // namespace FrontEnd
