// CTrvPopUpMenu: a small dialog of up to ten command buttons listing the commands that every
// selected unit can give to the thing under a screen point, and issuing the chosen one for all
// of them. Only the commands offered by the largest number of selected units are listed, in the
// order in which the first offering unit lists them. It also carries the two cursor images the
// game session uses. The picked target is kept by identifier. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "ui/container.h"

class ECommand;
class EGenericObject;
class UIGeneralButton;

class CTrvPopUpMenu : public UIDialog {
 public:
  static constexpr int kMaxEntries = 10;
  static constexpr const char* kLayoutFile = "base:gui/popupdialog.xml";
  static constexpr const char16_t* kMissingImage = u"base:gui/Icons/cursor/context_missing01.dds";
  // A ground point this far above the traced hit wins over it.
  static constexpr float kGroundMargin = 10.0f;

  struct CommandStat {
    int level = 0;
    int position = 0;
  };

  CTrvPopUpMenu();
  ~CTrvPopUpMenu() override;
  const char* GetTypeName() const override { return "CTrvPopUpMenu"; }

  void Update() override;
  // Closing keeps the bound buttons.
  void Clear() override {}
  void Close() override;
  void Sleep() override;
  void WakeUp() override;
  bool LoadLayout() override;
  bool HandleEvent(const UIEvent& event) override;

  // Fills the entries for the local selection and the screen point (pixels); nothing while the
  // menu is shown.
  const std::map<int, ECommand*>& CollectCommands(float x, float y);
  // Opens the dialog with the collected entries at its current place.
  void ShowMenu();
  void AddCommand(ECommand* command, int position);
  // The button of the first entry of that command name (ignoring case) blinks or stops; false
  // with "?BlinkCommand: Command name not found" when no entry has it.
  bool BlinkCommand(const char* name, bool blinking);
  void ClearCommands();

  const std::map<int, ECommand*>& GetEntries() const { return mEntries; }
  int GetEntryCount() const { return mEntryCount; }
  bool IsMenuShown() const { return mIsShown; }
  bool IsLayoutLoaded() const { return mLayoutLoaded; }
  const BLWString& GetDefaultCursor() const { return mDefaultCursor; }
  const BLWString& GetReadyCursor() const { return mReadyCursor; }
  // The picked object (looked up by identifier), its child and point.
  EGenericObject* GetPickTarget() const;
  int32_t GetPickChild() const { return mPickChild; }
  const eng::Vec4& GetPickPosition() const { return mPickPosition; }
  bool IsTargetSelected() const { return mTargetIsSelected; }
  const CommandStat* FindStat(const ECommand* command) const;
  UIGeneralButton* GetButton(int k) const { return k >= 0 && k < kMaxEntries ? mButtons[k] : nullptr; }
  // How many spoken confirmations the menu asked for (one per issued command at most).
  int GetConfirmationCount() const { return mConfirmations; }
  // Opens the menu at the screen point (pixels) for the selection: collects, places and shows;
  // false when nothing is offered.
  bool OpenAt(float x, float y);

 private:
  void Pick(float x, float y);
  // The target a unit gives a command to: itself when the picked object is one of several
  // selected units, else the picked object.
  EGenericObject* TargetFor(EGenericObject* unit, int32_t& child) const;
  bool PassesChecks(ECommand& command, EGenericObject* unit) const;
  void Issue(ECommand& command);

  std::map<int, ECommand*> mEntries;
  std::map<const ECommand*, CommandStat> mCommandStats;
  eng::Vec4 mPickPosition{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mPickTarget = -1;
  int32_t mPickChild = 0;
  bool mTargetIsSelected = false;
  UIGeneralButton* mButtons[kMaxEntries] = {};
  UIElement* mButtonBitmaps[kMaxEntries] = {};
  int mEntryCount = 0;
  BLWString mDefaultCursor;
  BLWString mReadyCursor;
  bool mLayoutLoaded = false;
  bool mIsShown = false;
  bool mStatsBuilt = false;
  int mConfirmations = 0;
};
