// FreeplayHud: what the freeplay controller shows in the in-game HUD, installed by the HUD (it
// stands above freeplay): an announced incident's entry in the objectives window's event list
// and its minimap mark, the entry's end state, the start-up's tips, radar and refresh, and what
// the results show (the message line, the navigator's points and flashes, the earnings window,
// the result screens). The controller keeps the figures; the HUD only shows them. The default
// does nothing (no HUD: headless servers and tests without one). Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class FreeplayHud {
 public:
  virtual ~FreeplayHud() = default;
  // A new entry: the event's text id, its place, the object's identifier (-1 none) and the
  // event number that names the entry.
  virtual void AddEventEntry(const BLWString& textId, const eng::Vec4& place, int32_t objectId, int32_t eventNumber) {
    (void)textId;
    (void)place;
    (void)objectId;
    (void)eventNumber;
  }
  // The entries of the event number become solved or failed, with the points (or money) earned.
  virtual void SetEventEntryState(int32_t eventNumber, bool solved, int32_t value) {
    (void)eventNumber;
    (void)solved;
    (void)value;
  }
  // A mark at the place on the minimap.
  virtual void MarkEventOnMinimap(const eng::Vec4& place) { (void)place; }
  // The tips list shows the category's tips ("FREEPLAY_TIPS", "MULTIPLAY_TIPS", "CAMPAIGN_TIPS").
  virtual void ShowTips(const char* category) { (void)category; }
  // The radar window wakes when it sleeps.
  virtual void WakeRadar() {}
  // The HUD's windows read the game's state again (clock, budget, points).
  virtual void RefreshWindows() {}

  // --- Results ---
  // The navigator's elements that the results make flash.
  enum NavigatorElement : int32_t { kNavigatorCountdown = 0, kNavigatorBudget = 1, kNavigatorPoints = 2 };
  // A finished text in the message line, in the colour (1, 1, 1 is white).
  virtual void ShowMessage(const BLWString& text, float r, float g, float b) {
    (void)text;
    (void)r;
    (void)g;
    (void)b;
  }
  // The navigator's countdown shows the text (an event's countdown, "MM:SS").
  virtual void SetCountdown(const BLWString& text) { (void)text; }
  // The navigator's points display shows the text.
  virtual void SetPoints(const BLWString& text) { (void)text; }
  // The navigator's element flashes (the count and the seconds of the effect).
  virtual void FlashNavigator(NavigatorElement element, int32_t count, float seconds) {
    (void)element;
    (void)count;
    (void)seconds;
  }
  // The earnings window shows the finished text of the day's earnings.
  virtual void ShowEarnings(const BLWString& text) { (void)text; }
  // The game is over: the failed result screen (a lost challenge) or the finished one, with the
  // reason's and the title's text ids.
  virtual void ShowResultScreen(bool failed, const BLWString& reason, const BLWString& title) {
    (void)failed;
    (void)reason;
    (void)title;
  }

  // --- The four department order lists, by the unit name of a vehicle variant ---
  // The counter of the first list entry of the name (the vehicles of that unit in the depot);
  // false when no list has the name.
  virtual bool GetOrderCounter(const BLWString& unitName, int32_t& counter) const {
    (void)unitName;
    (void)counter;
    return false;
  }
  // The first list entry of the name takes the counter; nothing when no list has it.
  virtual void SetOrderCounter(const BLWString& unitName, int32_t counter) {
    (void)unitName;
    (void)counter;
  }
  // The unit is locked (cannot be ordered) or unlocked in every list that has it.
  virtual void SetOrderUnitLocked(const BLWString& unitName, bool locked) {
    (void)unitName;
    (void)locked;
  }

  // --- The campaign's quest panel ---
  // Its states: nothing to show (0 with 0 seconds), the quest solved (1 with 150), a task's
  // budget reached (5 with 60): the panel shows the quests by itself every so many seconds.
  static constexpr int32_t kQuestPanelIdle = 0;
  static constexpr int32_t kQuestPanelSolved = 1;
  static constexpr int32_t kQuestPanelBudget = 5;
  virtual void SetQuestPanelState(int32_t state, float seconds) {
    (void)state;
    (void)seconds;
  }
  // The solved quest: the panel opens at once on the quest page.
  virtual void ShowQuestCompleted() {}
};

// Installs the HUD's view (null puts the do-nothing one back).
void SetFreeplayHud(FreeplayHud* hud);
FreeplayHud& GetFreeplayHud();
