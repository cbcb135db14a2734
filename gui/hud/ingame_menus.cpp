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

void CTrvFreeplayQuit::OpenQuit() {
  ShowDialog();
  const Game* game = Game::Get();
  if (game != nullptr && !game->IsMultiplayerSession()) TRVInterface::HudPauseGame(true);
  BringToFront();
}

void CTrvFreeplayQuit::CloseQuit() {
  TRVInterface::HudResumeGame();
  HideDialog();
}

bool CTrvFreeplayQuit::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr && event.sender->GetId() == "btnContinue" &&
      FindElement("btnContinue") == event.sender) {
    CloseQuit();
    return true;
  }
  return CTrvHudWindow::HandleEvent(event);
}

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

template <class T>
void TrvDeleteScreen(T*& screen) {
  if (screen == nullptr) return;
  if (screen->GetParent() != nullptr) screen->Close();
  UIDeleteElement(screen);
  screen = nullptr;
}

}  // namespace

bool CreateMenus() {
  DestroyMenus();
  gMenuBackground = new CTrvMenuBackground();
  if (!gMenuBackground->OpenDialog(nullptr))
    BLConsolePrintf("?TRVInterface: the menu background could not be opened");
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

void SetMenuMakers(const MenuMakers& makers) { gMenuMakers = makers; }

namespace {
LoadingScreenPort* gLoadingScreenPort = nullptr;
}  // namespace

void SetLoadingScreenPort(LoadingScreenPort* port) { gLoadingScreenPort = port; }
LoadingScreenPort* GetLoadingScreenPort() { return gLoadingScreenPort; }
const MenuMakers& GetMenuMakers() { return gMenuMakers; }

bool CreateEndScreen() {
  DestroyEndScreen();
  gEndScreen = new CTrvEndScreen();
  if (!gEndScreen->Setup()) {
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
