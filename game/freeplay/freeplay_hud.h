// FreeplayHud: what the freeplay controller shows in the in-game HUD, installed by the HUD (it
// stands above freeplay): an announced incident's entry in the objectives window's event list
// and its minimap mark, and the entry's end state; the start-up's tips, radar and refresh. The
// default does nothing (no HUD: headless servers and tests without one). Main thread only.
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
  // Once per game day (the hour passing 12): the day's earning is credited and shown.
  virtual void ShowEarning() {}
  // The tips list shows the category's tips ("FREEPLAY_TIPS", "MULTIPLAY_TIPS", "CAMPAIGN_TIPS").
  virtual void ShowTips(const char* category) { (void)category; }
  // The radar window wakes when it sleeps.
  virtual void WakeRadar() {}
  // The HUD's windows read the game's state again (clock, budget, points).
  virtual void RefreshWindows() {}
};

// Installs the HUD's view (null puts the do-nothing one back).
void SetFreeplayHud(FreeplayHud* hud);
FreeplayHud& GetFreeplayHud();
