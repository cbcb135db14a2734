// CTrvModsMenu: the player chooses the active modification. The list shows every mod the mod
// manager found, in its order; the selected mod's author and comment show beside it, and OK
// (or a double click on a row) switches the game's data to it: the main menu's music stops, the
// manager switches (zq_mod) and rescans the mods folder, and the music starts again. A mod
// made for a later program version is listed greyed and cannot be chosen. The layout is loaded
// at every opening, so mods added on disk show the next time. One instance for the run (a
// static screen of the front end); Escape closes it. Main thread only.
#pragma once

#include "gui/frontend/menu_screen.h"

struct BLModInfo;
class UIGeneralButton;
class UIStaticText;
class UITrvModList;

class CTrvModsMenu final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/mods/modsmenu.xml";

  CTrvModsMenu() : CTrvMenuScreen("CTrvModsMenu", kLayoutFile) {}

  // The details follow the list's selection; OK is enabled for a compatible selection only.
  void Update() override;
  bool HandleEvent(const UIEvent& event) override;

  // Stops the main menu's music, switches the mod manager to the mod, rescans the mods folder
  // and lets the main menu start its music again (also for the mod already active). The entry
  // is read before the rescan, which deletes it.
  static void SwitchToMod(const BLModInfo& mod);

  UITrvModList* GetList() const { return mList; }
  int GetShownIndex() const { return mShownIndex; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  // Switches to the selected mod when it is compatible, and closes; false when it is not.
  bool ChooseSelected();

  UIGeneralButton* mOk = nullptr;
  UIGeneralButton* mCancel = nullptr;
  UIGeneralButton* mScrollUp = nullptr;
  UIGeneralButton* mScrollDown = nullptr;
  UITrvModList* mList = nullptr;
  UIStaticText* mAuthor = nullptr;
  UIStaticText* mComment = nullptr;
  int mShownIndex = -1;
};
