// guilab's front-end screens: --menu NAME shows one screen of the front end over a demo screen,
// with the interface's other screens standing as their closed empty dialogs. "notice": the
// modal OK/Cancel question "ID_REALLY_QUIT" asked by the demo screen; a press answers it, and
// the demo screen writes the answer it reads as its owner to the log ("answer for
// 'GuilabMenuScreen': false"); its own button writes "event 2 from 'btnBehind'". "mods": the
// mods menu over the mods found in the folder given by --mods (default: the installation's
// "../mods/"); every change of the active mod is logged ("zq_mod 'NAME'"), and so is the
// menu's closing ("mods menu closed"). "loadsave": the load/save menu over the savegames of the
// folder given by --saves (default: the player's save folder); the listed comments, newest
// first, are logged whenever they change ("savegames 3: C | B | A"), and so are the selection
// ("selected 1") and the menu's closing ("loadsave menu closed"). "missionsucceeded": the mission
// succeeded screen over a won mission of the shipped campaign's first mission with a made-up
// result (gold; person 0.2, property 0.5, time 0.9; 01:02:05; efficiency 0.75), its bars logged
// in window pixels once shown ("bar bmpPersonDmgScale 372 410 51 16": left, top, width,
// height); Continue leads to the medal reward screen ("medal reward shown: medal 1, model
// NAME"), whose Continue opens a highscore dialog ("highscore dialog: new" or "local").
// "newhighscore": the name
// entry of a new freeplay challenge highscore (5000 points in 1:02:05) over the list of the
// folder given by --saves (without one a list of no file), which gets three demo rows when it
// holds fewer; Enter publishes (nothing is sent while zq_rankingservice is empty), and the local
// table that follows is logged with its rows, the highlighted one and its name ("local table: 4
// rows, highlighted 3 'Xavier'").
#pragma once

#include <cstdio>
#include <string>

#include "game/session/highscores.h"

class CTrvMenuScreen;
class Game;

class GuilabMenuDemo {
 public:
  // The menu's names.
  static bool IsMenu(const std::string& name) {
    return name == "notice" || name == "mods" || name == "loadsave" || name == "missionsucceeded" ||
           name == "newhighscore";
  }
  // Opens the demo screen and the named menu over it; false when a layout fails. `folder` (the
  // mods menu's mods, the load/save menu's savegames) is a native folder, empty for the
  // installation's mods or the player's save folder.
  bool Build(std::FILE* log, const std::string& name, const std::string& folder = std::string());
  // Once per frame: logs what changed.
  void Update();
  // Closes and deletes what Build made (after the manager was deactivated).
  void Destroy();

 private:
  void Log(const std::string& line);
  void UpdateLoadSave();
  bool BuildMissionSucceeded();
  void UpdateMissionSucceeded();
  bool BuildNewHighscore(const std::string& folder);
  void UpdateNewHighscore();

  std::FILE* mLog = nullptr;
  CTrvMenuScreen* mScreen = nullptr;
  CTrvMenuScreen* mModsMenu = nullptr;
  bool mModsMenuOpen = false;
  CTrvMenuScreen* mLoadSaveMenu = nullptr;
  bool mLoadSaveMenuOpen = false;
  std::string mSavegames;
  int mSelected = -2;  // -2 until the first update logs it
  std::string mActiveMod;
  bool mMenusMade = false;
  // The name entry's game (a challenge on the freeplay controller) and its list.
  Game* mGame = nullptr;
  EHighscoreList mList;
  bool mTableLogged = false;
  bool mMadeModManager = false;
  // The mission succeeded screen's run: the campaign, the medal reward screen, what was logged.
  bool mResultScreens = false;
  bool mBarsLogged = false;
  bool mMedalLogged = false;
  int mDialogShown = 0;
};
