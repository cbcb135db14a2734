// The campaign menus of the two editions, from which the player starts campaign missions: the
// current edition's (CTrvCampaignMenuKalen, its own missions only) and the extended edition's
// (CTrvCampaignMenuOstrel, the base campaign or the extended edition's missions, with a pair of
// buttons to switch between them). The main menu's campaign button leads to the one of the
// edition look, or starts that menu's new campaign at once while the campaign has no progress.
//
// Both are twins of one class: a mission list (gui/hud/mission_list.h) filled when the menu
// opens, the buttons continue, new campaign, start mission, load game, highscores and back. A
// press slides the panels out and its action runs once the lower-left panel has stopped (a later
// press replaces the waiting one). A mission starts through the game session, which loads the
// handed-over mission on its next update; the menus and the main menu close first. A new
// campaign asks first while the campaign has progress and clears the results of the shown part
// before its first mission starts (the tutorial first where the extended edition's menu asks
// for it). Durations and delays are milliseconds. One instance each for the run (static screens
// of the front end). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/frontend/menu_screen.h"

struct ECampaignMissionEntry;
class UITrvMissionList;

class CTrvCampaignMenu : public CTrvMenuScreen {
 public:
  static constexpr const char* kBack = "campaignBack";
  static constexpr const char* kContinue = "continuecampaign";
  static constexpr const char* kNewCampaign = "newcampaign";
  static constexpr const char* kStartMission = "startmission";
  static constexpr const char* kExtendedMissions = "campaignostrelmissions";
  static constexpr const char* kBaseMissions = "campaignnormalmissions";
  static constexpr const char* kLoadGame = "loadsavegame";
  static constexpr const char* kHighscores = "highscores";
  static constexpr const char* kNewCampaignQuestion = "ID_STATIC_REALLY_START_NEW_CAMPAIGN";
  static constexpr const char* kNewCampaignHeader = "ID_NEWCAMPAIGN_HEADER";

  ~CTrvCampaignMenu() override;

  // Opens; each opening fills the list and sets the buttons (the extended edition's menu shows
  // the base campaign first).
  void ShowDialog() override;
  // Escape: back to the main menu, while the panels stand still.
  void Back() override;
  // The start and highscore buttons follow the selection; the waiting action runs once the
  // lower-left panel has stopped.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;
  // Forgets the shown part (the extended edition's menu shows the base campaign next time).
  void Close() override;

  // The enter choreography (only when forced or the top-left panel is not at rest).
  void PlayOpenAnimation(bool force);
  // The leave choreography (nothing when the top-left panel is already out of sight).
  void PlayCloseAnimation();

  // The new campaign of the shown part (the base campaign while the menu is closed): its
  // results are cleared, its first mission (or the tutorial) starts and the progress is saved.
  virtual void NewCampaign() = 0;
  // Closes this menu and the main menu where open, marks the extended edition started (saved
  // once) for one of its missions, and hands the mission to the game session with the start
  // parameter. False, with a line in the log, when there is no session (the menu stays and its
  // panels come back).
  bool StartMission(const ECampaignMissionEntry& entry, uint8_t parameter);

  bool IsKalen() const { return mKalen; }
  bool IsShowingExtended() const { return mShowExtended; }
  int32_t GetFillResult() const { return mFillResult; }
  UITrvMissionList* GetList() const { return mList; }
  float GetButtonFullWidth() const { return mButtonFullWidth; }

 protected:
  CTrvCampaignMenu(const char* name, const char* layout, bool kalen);
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  // Refills the list for the shown part and sets "continuecampaign" by the answer.
  void FillList();
  // The mission list's selection: its entry's copy, or null.
  const ECampaignMissionEntry* SelectedEntry() const;
  // The pending action's work once the panels have left.
  void RunAction(const std::string& button);
  // Starts the entry of the mission index; when there is none the panels come back and the log
  // says why.
  void StartMissionIndex(int32_t index);
  void SetShowExtended(bool on) { mShowExtended = on; }

 private:
  struct Children;
  void StartAction(const char* button);
  void SetContinueState();
  // The extended edition's mission-select panel alone: out, and in again.
  void PlayMissionSelectLeave();
  void PlayMissionSelectEnter();
  // Shows one of the two switching pairs and hides the other.
  void ShowPartButtons(bool extended);

  bool mKalen;
  std::unique_ptr<Children> mChildren;
  UITrvMissionList* mList = nullptr;
  float mTopLeftRestX = 0.0f;
  float mDownLeftRestX = 0.0f;
  float mMissionSelectRestX = 0.0f;
  float mButtonFullWidth = 0.0f;
  float mMenuWidth = 0.0f;
  int32_t mFillResult = -1;
  bool mShowExtended = false;
};

// The current edition's campaign menu: its own missions only; continue stays disabled.
class CTrvCampaignMenuKalen final : public CTrvCampaignMenu {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Campaign/campaignmenuKalen.xml";
  static constexpr const char* kScreenName = "CTrvCampaignMenuKalen";
  CTrvCampaignMenuKalen() : CTrvCampaignMenu(kScreenName, kLayoutFile, true) {}
  // Clears the current edition's results, starts its first mission and saves.
  void NewCampaign() override;
};

// The extended edition's campaign menu: the base campaign or the extended missions.
class CTrvCampaignMenuOstrel final : public CTrvCampaignMenu {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Campaign/campaignmenuQl.xml";
  static constexpr const char* kScreenName = "CTrvCampaignMenuOstrel";
  CTrvCampaignMenuOstrel() : CTrvCampaignMenu(kScreenName, kLayoutFile, false) {}
  // Clears the shown part's results (the extended missions' or the base campaign's); then the
  // tutorial when `zq_tutorialenabled` asks and the campaign has one, else the shown part's
  // first mission to play; saves.
  void NewCampaign() override;
};
