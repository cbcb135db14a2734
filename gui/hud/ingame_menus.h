// The front end's screens that the in-game interface creates at start-up (CreateMenus) and
// destroys at shut-down (DestroyMenus): the menu video background behind every menu, and the
// loading, download, main, in-game and options screens, which stay closed empty dialogs until
// the front end's own screens replace them; and the end screen (CreateEndScreen). Main thread
// only.
#pragma once

#include <cstdint>

#include "gui/hud/ingame_windows.h"

class UIElement;

// The video behind the menus: a non-modal dialog whose "mainmenu" video and "fade" picture
// cover the whole screen. It counts the screens that need it: it wakes with the first Show and
// sleeps when the count comes back to 0.
class CTrvMenuBackground final : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/mainmenu_video.xml";

  bool LoadLayout() override;
  // Wakes the dialog when no screen used it, then counts one more.
  void Show();
  // One screen fewer (none with `releaseAll`); asleep when none is left.
  void Hide(bool releaseAll);
  int32_t GetUserCount() const { return mUsers; }
  UIElement* GetVideo() const { return mVideo; }
  UIElement* GetFade() const { return mFade; }

 private:
  int32_t mUsers = 0;
  UIElement* mVideo = nullptr;
  UIElement* mFade = nullptr;
};

// The end screen: its layout, and the set-up run right after construction.
class CTrvEndScreen final : public CTrvHudWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/demoend.xml";
  CTrvEndScreen() : CTrvHudWindow("CTrvEndScreen", kLayoutFile) {}
  bool Setup() { return true; }
};

// The freeplay quit dialog, a modal dialog: while it shows it takes every click, in the bands
// beside the logical screen too, so nothing reaches the world or the pause page below it. Its
// opening pauses a single-player game, its "btnContinue" and its closing resume the game.
// Finishing the game from it comes with the front end's screens.
class CTrvFreeplayQuit final : public CTrvHudWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Freeplay/FreeplayQuit.xml";
  CTrvFreeplayQuit() : CTrvHudWindow("CTrvFreeplayQuit", kLayoutFile) {}
  // Shows the dialog; a single-player game pauses (without the pause page's captions), and the
  // dialog stands above the pause page.
  void OpenQuit();
  // Resumes the game and hides the dialog.
  void CloseQuit();
  // A click of "btnContinue" closes the dialog (CloseQuit).
  bool HandleEvent(const UIEvent& event) override;
  // Every point is the dialog's while it is open and awake; a point over none of its elements
  // yields no element.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
};

namespace TRVInterface {

// The front end's screens: null before CreateMenus and after DestroyMenus.
extern CTrvMenuBackground* gMenuBackground;
extern CTrvBaseWindow* gLoadingScreen;
extern CTrvBaseWindow* gDownloadScreen;
extern CTrvBaseWindow* gMainMenu;
extern CTrvBaseWindow* gMainMenuInGame;
extern CTrvBaseWindow* gOptionsMenu;
extern CTrvFreeplayQuit* gFreeplayQuit;
// The freeplay result screens: finished, publish score, new highscore, local highscore list.
inline constexpr int kFreeplayResultScreens = 4;
extern CTrvHudWindow* gFreeplayResultScreens[kFreeplayResultScreens];
// The end screen: null unless CreateEndScreen made it.
extern CTrvEndScreen* gEndScreen;

// Makers of the front end's own screens, installed by the front end above this layer; a screen
// without a maker stands as a closed empty dialog.
struct MenuMakers {
  CTrvBaseWindow* (*loadingScreen)() = nullptr;
  CTrvBaseWindow* (*downloadScreen)() = nullptr;
  CTrvBaseWindow* (*mainMenu)() = nullptr;
  CTrvBaseWindow* (*optionsMenu)() = nullptr;
  CTrvBaseWindow* (*mainMenuInGame)() = nullptr;
};
void SetMenuMakers(const MenuMakers& makers);
const MenuMakers& GetMenuMakers();

// The loading page as the session's front end drives it (the front end installs it; without one
// starting a game shows no loading page). `number` is the campaign mission or the freeplay map
// type, `startKind` the start kind or -1 for a campaign mission; text identifiers may be null.
class LoadingScreenPort {
 public:
  virtual ~LoadingScreenPort() = default;
  virtual void Setup(int32_t number, int32_t startKind, bool silent) = 0;
  virtual void SetText(const char* textId) = 0;
  virtual void ShowCursor() = 0;
  virtual void SetProgress(float fraction, bool noRender) = 0;
  virtual void EnableStart() = 0;
  virtual void Begin() = 0;
  virtual bool IsShown() const = 0;
  virtual void Close() = 0;
};
void SetLoadingScreenPort(LoadingScreenPort* port);
LoadingScreenPort* GetLoadingScreenPort();

// The menu background opened at the root and asleep, then the loading, download, main, in-game
// and options screens. False ("Unable to initialize Main Menu") when the main menu is missing.
bool CreateMenus();
// Closes and deletes the front end's screens: the loading, download and options screens and
// the background, then the static screens still open (the closer the front end installs), then
// the in-game menu and the main menu. Null globals are skipped. Always true.
bool DestroyMenus();
// The front end's closing of its static screens at shut-down (null: none to close).
void SetStaticScreenCloser(void (*closer)());
// The front end's opening of the credits screen over the main menu (null: nothing opens).
void SetCreditsOpener(void (*opener)());
void OpenCredits();
// Makes the end screen and runs its set-up; false ("?Unable to initialize End Screen") when
// that fails.
bool CreateEndScreen();
// Deletes the end screen when it exists. Always true.
bool DestroyEndScreen();

}  // namespace TRVInterface
