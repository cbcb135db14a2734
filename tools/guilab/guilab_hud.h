// guilab's in-game HUD demonstration: the whole HUD of a running game as the in-game interface
// creates it, started for a freeplay game, a freeplay campaign or a campaign mission
// (--hud freeplay|campaign|mission), on a game session without a map: a mission with a budget
// of 12,345 and two objectives, and for the freeplay kinds the freeplay controller's start
// kind. The windows whose classes are not built yet stand as their layouts (or empty). Every
// window's state is logged once it is shown ("window CTrvNavigator open 1 asleep 0 shown 1"),
// and again whenever its shown state changes, so that tests/ui/hud_interface_xvfb_test.cpp
// can follow a slide. A freeplay game also has a small scene: an ambulance with a doctor and a
// paramedic on board and a civilian it transports, selected, which the unit info bar shows;
// the bar's state is logged ("infobar object 3 passengers 2 transported 1 ..."), a seat click
// unloads, and the key Q opens the command popup menu at the mouse ("popup shown 2"). Beside the
// ambulance a doctor treats an injured woman; the key E selects him, and the bar shows his
// patient with the running ECG ("infobar patient 7 ecg beat victim ...").
// The pause page's state is logged ("window CTrvPausePage open 1 asleep 0 captions 1"), and the
// key A earns achievement 8, whose popup is logged ("achievement 8 picture achievement_09").
// In the freeplay kinds the key O reports three incidents at 14:05 (the objectives window closes
// and peeks open with their rows) and sends a long message through the ticker; the list, the
// window's peek and the queued camera moves are logged ("objectives entries 3 peek 1 y -157 ...
// row0 '14:05 ...' moves 0"), and so is the ticker ("ticker state 5 messages 2 midscroll 1").
// In the freeplay kinds the radar shows a made-up scene (tools/guilab/guilab_radar.h).
// In a campaign mission the key T opens the transport and evacuation menu for mission 1 with its
// presets; in the freeplay kinds the running game is a freeplay controller with three quests and
// the key T opens the top panel on them. Both are logged ("transevac shown 1 mission 1 vehicles 3
// persons 7 remaining 29.000,- department Fire Dept", "quests panel 2 rows 3").
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class EAchievements;
class ECampaignProgress;
class EUnitCatalogue;
class Game;
class MultiplayerFrontEnd;
class SessionHost;
struct GuilabHudUnits;
class GuilabRadarDemo;
class UnitCatalogueFreeplay;

class GuilabHudDemo {
 public:
  GuilabHudDemo();
  ~GuilabHudDemo();
  // False for an unknown kind or when the HUD cannot be made.
  bool Build(std::FILE* log, const std::string& kind);
  // Logs the windows whose shown state changed since the last call.
  void Update();
  // Ends the HUD and the session (after the manager was deactivated).
  void Destroy();

 private:
  std::FILE* mLog = nullptr;
  std::unique_ptr<SessionHost> mHost;
  std::unique_ptr<UnitCatalogueFreeplay> mFreeplay;
  // The units of the data tree, as the game scans them: the info bar's portraits and seat icons
  // come from their folders.
  std::unique_ptr<EUnitCatalogue> mUnitCatalogue;
  std::unique_ptr<Game> mGame;
  std::unique_ptr<MultiplayerFrontEnd> mFrontEnd;
  int mSpeed = -2;
  std::string mCountdown;
  std::vector<int> mShown;
  bool mBuilt = false;
  // --- unit info bar --- the freeplay game's units and what the info bar last logged.
  std::unique_ptr<GuilabHudUnits> mUnits;
  std::string mInfoLogged;
  // --- pause page and achievements --- the store the popup's texts come from (when the
  // program has none), the achievement key and what was last logged.
  std::unique_ptr<EAchievements> mAchievements;
  bool mAchievementKeyBound = false;
  std::string mPauseLogged;
  std::string mHelpLogged;
  std::string mAchievementLogged;
  // --- objectives --- the incidents key and what was last logged.
  bool mObjectivesKeyBound = false;
  std::string mObjectivesLogged;
  std::string mTickerLogged;
  std::string mBrowsersLogged;
  // --- vehicle info --- the earning key.
  bool mEarningKeyBound = false;
  // --- radar --- the radar's made-up scene in the freeplay kinds (tools/guilab/guilab_radar.h).
  std::unique_ptr<GuilabRadarDemo> mRadar;
  // --- transport and evacuation menu --- the key T (the menu for mission 1, or in the freeplay
  // kinds the top panel's quests), the campaign list the menu reads and what was last logged.
  bool mTransevacKeyBound = false;
  std::unique_ptr<ECampaignProgress> mCampaign;
  std::string mTransevacLogged;
};
