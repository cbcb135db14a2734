// The front end's screens that the in-game interface creates at start-up (CreateMenus) and
// destroys at shut-down (DestroyMenus): the menu video background behind every menu, and the
// loading, download, main, in-game and options screens, which stay closed empty dialogs until
// the front end's own screens replace them; and the end screen (CreateEndScreen). Main thread
// only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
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
// finish buttons follow the session: "btnFinish" in a single-player game, "btnFinishMPServer" on
// a multiplayer host, "btnFinishMPClient" on a client. Its opening pauses a single-player game
// (never a multiplayer one); "btnContinue" resumes the game and hides the dialog. The front end
// installs what the finish buttons need (its question, the end of the game); without it they do
// nothing.
class CTrvFreeplayQuit final : public CTrvHudWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Freeplay/FreeplayQuit.xml";
  static constexpr const char* kQuestion = "ID_QUIT_MISSION";

  // The front end's side of the dialog.
  struct Port {
    // The freeplay game's pause over the dialog, and its resumption.
    void (*pause)(CTrvBaseWindow* dialog) = nullptr;
    void (*resume)() = nullptr;
    // The question "ID_QUIT_MISSION" with the dialog as its owner.
    void (*ask)(CTrvBaseWindow* owner) = nullptr;
    // Whether the event is the question's close, answered with OK, for this owner.
    bool (*isConfirmed)(const UIEvent& event, const CTrvBaseWindow* owner) = nullptr;
    // The freeplay controller ends the game by the user's wish (the result screens open).
    void (*finish)() = nullptr;
    // The session leaves the game for the menus.
    void (*leave)() = nullptr;
  };
  static void SetPort(const Port& port);

  CTrvFreeplayQuit() : CTrvHudWindow("CTrvFreeplayQuit", kLayoutFile) {}
  // Shows the dialog with the session's finish button; a single-player game that is not paused
  // pauses (without the pause page's captions), and the dialog stands above the pause page.
  void OpenQuit();
  // Resumes the game and hides the dialog (its "btnContinue").
  void CloseQuit();
  // Escape: as "btnContinue", unless its question is waiting.
  void Back() override;
  bool HandleEvent(const UIEvent& event) override;
  // Every point is the dialog's while it is open and awake; a point over none of its elements
  // yields no element.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  bool IsQuestionPending() const { return mQuestion; }

 private:
  bool IsButton(const UIEvent& event, const char* name);
  void Finish();
  bool mQuestion = false;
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
// The front end's freeplay screens as the HUD reaches them: the result screen of a game's end
// (none installed: the end is only written to the log), whether one is up (the quit dialog does
// not open over it), and whether the starting game plays with training.
struct FreeplayScreenHooks {
  void (*showResult)(bool failed, const BLWString& reason, const BLWString& title) = nullptr;
  bool (*isResultUp)() = nullptr;
  bool (*isTrainingEnabled)() = nullptr;
};
void SetFreeplayScreenHooks(const FreeplayScreenHooks& hooks);
const FreeplayScreenHooks& GetFreeplayScreenHooks();

// Makes the end screen and runs its set-up; false ("?Unable to initialize End Screen") when
// that fails.
bool CreateEndScreen();
// Deletes the end screen when it exists. Always true.
bool DestroyEndScreen();

}  // namespace TRVInterface
