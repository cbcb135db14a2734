/*
 * Creates and deletes the front end's menu screens, runs the quit dialog of a running game and
 * counts the users of the menu background. The screens live in globals that CreateMenus fills and
 * DestroyMenus empties again, while the end screen has its own pair of functions. Whatever the
 * front end supplies arrives through setters as makers, ports and hooks, and a callback that isn't
 * installed is replaced by a default or skipped. Makers must be installed before CreateMenus,
 * because it reads them only while it runs. In the quit dialog, OpenQuit picks the buttons and
 * pauses, and HandleEvent leads each click to CloseQuit, Finish or the question.
 */
#include "gui/hud/ingame_menus.h"

#include "baselib/console.h"
#include "engine/overlay/overlay.h"
#include "game/session/game.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/navigator.h"
#include "gui/hud/voice_calibration.h"
#include "ui/event.h"
#include "ui/manager.h"

namespace TRVInterface {

CTrvMenuBackground* gMenuBackground = nullptr;
CTrvBaseWindow* gLoadingScreen = nullptr;
CTrvBaseWindow* gDownloadScreen = nullptr;
CTrvBaseWindow* gMainMenu = nullptr;
CTrvBaseWindow* gMainMenuInGame = nullptr;
CTrvBaseWindow* gOptionsMenu = nullptr;
CTrvFreeplayQuit* gFreeplayQuit = nullptr;
CTrvHudWindow* gFreeplayResultScreens[kFreeplayResultScreens] = {};
CTrvEndScreen* gEndScreen = nullptr;

}  // namespace TRVInterface

namespace {
// Shared by every instance of the dialog. All its callbacks start as null, so each one is tested
// before it is called.
CTrvFreeplayQuit::Port gTrvFreeplayQuitPort;

void TrvQuitSetAwake(CTrvFreeplayQuit& dialog, const char* name, bool awake) {
  if (UIElement* element = dialog.FindElement(name)) element->SetAwake(awake);
}
}  // namespace

void CTrvFreeplayQuit::SetPort(const Port& port) { gTrvFreeplayQuitPort = port; }

void CTrvFreeplayQuit::OpenQuit() {
  ShowDialog();
  // A dialog that did not open must not go on to pause the game, since its buttons would not be
  // there to resume it.
  if (!IsOpen()) return;
  WakeUp();
  mQuestion = false;
  Game* game = Game::Get();
  // Without a game both flags are false, so the single-player button is offered. On a host both
  // are true: "btnFinishMPServer" wakes and the other finish buttons sleep.
  const bool multiplayer = game != nullptr && game->IsMultiplayerSession();
  const bool host = multiplayer && game->IsHostSession();
  TrvQuitSetAwake(*this, "btnFinish", !multiplayer);
  TrvQuitSetAwake(*this, "btnFinishMPServer", host);
  TrvQuitSetAwake(*this, "btnFinishMPClient", multiplayer && !host);
  TrvQuitSetAwake(*this, "btnMainMenu", false);
  if (game != nullptr) game->CancelOrderPlacement();
  BLConsolePrintf("CTrvFreeplayQuit: opened");
  if (game != nullptr && !multiplayer && !game->IsPaused()) {
    if (gTrvFreeplayQuitPort.pause != nullptr)
      gTrvFreeplayQuitPort.pause(this);
    else
      TRVInterface::HudPauseGame(true);
  }
  // Raised only after the pause, so that anything the pause brings up ends below the dialog.
  BringToFront();
}

void CTrvFreeplayQuit::CloseQuit() {
  mQuestion = false;
  BLConsolePrintf("CTrvFreeplayQuit: closed");
  if (gTrvFreeplayQuitPort.resume != nullptr)
    gTrvFreeplayQuitPort.resume();
  else
    TRVInterface::HudResumeGame();
  HideDialog();
}

// While the question waits, closing would clear mQuestion and the answer would then be ignored.
void CTrvFreeplayQuit::Back() {
  if (!mQuestion) CloseQuit();
}

// The id alone is not enough: the sender must also be the very element this dialog finds under
// that name, so a button with the same id in another window does not match.
bool CTrvFreeplayQuit::IsButton(const UIEvent& event, const char* name) {
  return event.code == kUIEventClick && event.sender != nullptr && event.sender->GetId() == name &&
         FindElement(name) == event.sender;
}

// Hides the dialog without resuming the game, unlike CloseQuit; what happens next is left to the
// port.
void CTrvFreeplayQuit::Finish() {
  mQuestion = false;
  HideDialog();
  if (gTrvFreeplayQuitPort.finish != nullptr) gTrvFreeplayQuitPort.finish();
}

bool CTrvFreeplayQuit::HandleEvent(const UIEvent& event) {
  if (IsButton(event, "btnContinue")) {
    CloseQuit();
    return true;
  }
  if (IsButton(event, "btnFinish") || IsButton(event, "btnMainMenu")) {
    if (gTrvFreeplayQuitPort.ask != nullptr) {
      // Set before the call, so that an answer arriving while ask still runs is already
      // recognised.
      mQuestion = true;
      gTrvFreeplayQuitPort.ask(this);
      BLConsolePrintf("CTrvFreeplayQuit: asked whether to finish");
    }
    return true;
  }
  // The host's button finishes at once, without the question that "btnFinish" asks.
  if (IsButton(event, "btnFinishMPServer")) {
    Finish();
    return true;
  }
  if (IsButton(event, "btnFinishMPClient")) {
    CloseQuit();
    if (gTrvFreeplayQuitPort.leave != nullptr) gTrvFreeplayQuitPort.leave();
    return true;
  }
  if (event.code == kUIEventDialogClosed && mQuestion && gTrvFreeplayQuitPort.isConfirmed != nullptr &&
      event.sender != nullptr && event.sender != this) {
    // The question's answer: OK ends the game; Cancel leaves the dialog open over the paused game.
    if (gTrvFreeplayQuitPort.isConfirmed(event, this)) {
      BLConsolePrintf("CTrvFreeplayQuit: the finish was confirmed");
      Finish();
    } else {
      BLConsolePrintf("CTrvFreeplayQuit: the finish was cancelled");
      mQuestion = false;
    }
  }
  return CTrvHudWindow::HandleEvent(event);
}

// The base class gets the first try, so the dialog's own elements still receive their clicks. Any
// other point is claimed with a null element.
bool CTrvFreeplayQuit::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (CTrvHudWindow::HitTest(x, y, parent, result)) return true;
  if (!IsOpen() || IsSleeping()) return false;
  if (result != nullptr) *result = nullptr;
  return true;
}

bool CTrvMenuBackground::LoadLayout() {
  mVideo = nullptr;
  mFade = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvMenuBackground");
  mVideo = bind.Required<UIElement>("mainmenu");
  mFade = bind.Required<UIElement>("fade");
  // Both elements or neither: a partly bound layout is cleared, so no pointer to a removed element
  // stays behind.
  if (!bind.Ok()) {
    mVideo = nullptr;
    mFade = nullptr;
    Clear();
    return false;
  }
  // Both cover the whole screen, whatever the layout gave them.
  for (UIElement* element : {mVideo, mFade}) {
    element->SetPosition(0.0f, 0.0f);
    element->SetSize(eng::kGuiScreenWidth, eng::kGuiScreenHeight);
  }
  return true;
}

void CTrvMenuBackground::Show() {
  if (mUsers == 0) WakeUp();
  ++mUsers;
}

// Two Shows and one Hide leave the count at 1 and the video awake; the second Hide brings 0 and
// sleep. A surplus Hide stays at 0, so the next Show still wakes the dialog.
void CTrvMenuBackground::Hide(bool releaseAll) {
  if (mUsers > 0) --mUsers;
  if (releaseAll) mUsers = 0;
  if (mUsers == 0) Sleep();
}

namespace TRVInterface {

namespace {

void (*gStaticScreenCloser)() = nullptr;
MenuMakers gMenuMakers;

// A front-end screen that stays a closed empty dialog until its own class lands.
CTrvHudWindow* TrvMenuStandIn(const char* name) { return new CTrvHudWindow(name, ""); }

// Takes the global by reference to null it after deletion, which makes a second call harmless. A
// screen that still has a parent is closed first.
template <class T>
void TrvDeleteScreen(T*& screen) {
  if (screen == nullptr) return;
  if (screen->GetParent() != nullptr) screen->Close();
  UIDeleteElement(screen);
  screen = nullptr;
}

}  // namespace

bool CreateMenus() {
  // Makes a repeated call start from nothing instead of leaking the earlier screens.
  DestroyMenus();
  gMenuBackground = new CTrvMenuBackground();
  if (!gMenuBackground->OpenDialog(nullptr))
    BLConsolePrintf("?TRVInterface: the menu background could not be opened");
  // Matches the user count of 0; the first Show wakes it.
  gMenuBackground->Sleep();
  gLoadingScreen = gMenuMakers.loadingScreen != nullptr ? gMenuMakers.loadingScreen()
                                                        : TrvMenuStandIn("CTrvLoadingScreen");
  gDownloadScreen = gMenuMakers.downloadScreen != nullptr ? gMenuMakers.downloadScreen()
                                                          : TrvMenuStandIn("CTrvDownloadScreen");
  gMainMenu = gMenuMakers.mainMenu != nullptr ? gMenuMakers.mainMenu() : TrvMenuStandIn("CTrvMainMenu");
  gMainMenuInGame = gMenuMakers.mainMenuInGame != nullptr ? gMenuMakers.mainMenuInGame()
                                                          : TrvMenuStandIn("CTrvMainMenuInGame");
  gOptionsMenu = gMenuMakers.optionsMenu != nullptr ? gMenuMakers.optionsMenu() : TrvMenuStandIn("CTrvOptionsMenu");
  gFreeplayQuit = new CTrvFreeplayQuit();
  const char* results[kFreeplayResultScreens] = {"CTrvFreeplayFinished", "CTrvPublishScore", "CTrvNewHighscore",
                                                 "CTrvLocalHighscores"};
  for (int i = 0; i < kFreeplayResultScreens; ++i) gFreeplayResultScreens[i] = TrvMenuStandIn(results[i]);
  if (gMainMenu == nullptr) {
    BLConsolePrintf("Unable to initialize Main Menu");
    return false;
  }
  return true;
}

bool DestroyMenus() {
  // The calibration window is a static screen: it only closes (releasing the background).
  CTrvVoiceCalibrationWindow& calibration = GetVoiceCalibrationWindow();
  if (calibration.IsOpen()) calibration.Close();
  TrvDeleteScreen(gLoadingScreen);
  TrvDeleteScreen(gDownloadScreen);
  TrvDeleteScreen(gOptionsMenu);
  TrvDeleteScreen(gFreeplayQuit);
  for (CTrvHudWindow*& screen : gFreeplayResultScreens) TrvDeleteScreen(screen);
  TrvDeleteScreen(gMenuBackground);
  // The background is already deleted and its global null at this point, so the closer cannot
  // count on it; both main menus still exist.
  if (gStaticScreenCloser != nullptr) gStaticScreenCloser();
  TrvDeleteScreen(gMainMenuInGame);
  TrvDeleteScreen(gMainMenu);
  return true;
}

void SetStaticScreenCloser(void (*closer)()) { gStaticScreenCloser = closer; }

namespace {
void (*gCreditsOpener)() = nullptr;
}  // namespace

void SetCreditsOpener(void (*opener)()) { gCreditsOpener = opener; }

void OpenCredits() {
  if (gCreditsOpener != nullptr) gCreditsOpener();
}

// Copies the makers; screens that already exist are not replaced until CreateMenus runs again.
void SetMenuMakers(const MenuMakers& makers) { gMenuMakers = makers; }

namespace {
// Borrowed, not owned: nothing here deletes it, so the installer must keep it alive or set null.
LoadingScreenPort* gLoadingScreenPort = nullptr;
}  // namespace

void SetLoadingScreenPort(LoadingScreenPort* port) { gLoadingScreenPort = port; }
LoadingScreenPort* GetLoadingScreenPort() { return gLoadingScreenPort; }
const MenuMakers& GetMenuMakers() { return gMenuMakers; }

namespace {
FreeplayScreenHooks gFreeplayScreenHooks;
}  // namespace

void SetFreeplayScreenHooks(const FreeplayScreenHooks& hooks) { gFreeplayScreenHooks = hooks; }
const FreeplayScreenHooks& GetFreeplayScreenHooks() { return gFreeplayScreenHooks; }

bool CreateEndScreen() {
  DestroyEndScreen();
  gEndScreen = new CTrvEndScreen();
  if (!gEndScreen->Setup()) {
    // Deletes the screen again, so that gEndScreen is non-null only after a successful set-up.
    DestroyEndScreen();
    BLConsolePrintf("?Unable to initialize End Screen");
    return false;
  }
  return true;
}

bool DestroyEndScreen() {
  TrvDeleteScreen(gEndScreen);
  return true;
}

}  // namespace TRVInterface
