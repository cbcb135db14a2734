// UITrvModList: the mods menu's list of the installed modifications, one UITrvModListElement row
// per mod with its icon and name, in the mod manager's order. A row shows the mod's name in the
// selected look only while its mod is selected and can be chosen; its select button is enabled
// only for a mod made with a program version not above this one. The mouse wheel over the list
// scrolls it by one row.
//
// The list keeps pointers to the mod manager's entries: they live until the manager rescans, and
// the menu fills the list again at every opening, so a list never outlives its entries' scan
// while it is shown. Main thread only.
#pragma once

#include "baselib/ringbuffer.h"
#include "ui/list.h"

struct BLModInfo;
template <class T>
class BLList;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

// A mod made with the version (major, minor) runs on this program when that pair is not above
// the program's (zq_ver_major, zq_ver_minor), compared as a pair: a mod made with 1.5 runs on 2.0.
bool TrvModIsCompatible(int major, int minor, int programMajor, int programMinor);
bool TrvModIsCompatible(const BLModInfo& mod);

class UITrvModList final : public UIList {
 public:
  static constexpr const char16_t* kDefaultIcon = u"base:gui/MainMenu/mm_icon_moddefault.dds";

  const char* GetTypeName() const override { return "UITrvModList"; }
  const char* GetElementType() override { return "UITrvModListElement"; }
  int GetItemCount() override { return mMods.GetCount(); }
  // A wheel notch (1000 up, 1001 down) with a positive value over the list scrolls by one row
  // and refreshes the hover; every wheel event over the list is taken.
  bool HandleEvent(const UIEvent& event) override;
  void Clear() override;

  // Empties the list and appends every entry of the mod manager in its order (none without a
  // manager).
  void FillMods();
  void FillMods(const BLList<BLModInfo*>& mods);
  // The entry of the item, or null outside the list.
  const BLModInfo* GetMod(int index) const;
  // The selected entry, or null.
  const BLModInfo* GetSelectedMod() const { return GetMod(GetSelected()); }

 private:
  BLRingBuffer<const BLModInfo*> mMods;
};

class UITrvModListElement final : public UIListElement {
 public:
  const char* GetTypeName() const override { return "UITrvModListElement"; }
  // Binds "btnSelect", "bmpIcon", "textNameNormal", "textNameSelected" and "bmpSelectedBG";
  // false when one is missing.
  bool PostLoad() override;
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // A press of the select button selects the row's item.
  bool HandleEvent(const UIEvent& event) override;

  // The picture the row shows for the mod's icon name: the name when it stays inside its
  // device, else the default icon.
  static BLWString IconFor(const BLWString& icon);

 private:
  UIGeneralButton* mSelect = nullptr;
  UIStaticBitmap* mIcon = nullptr;
  UIStaticText* mNameNormal = nullptr;
  UIStaticText* mNameSelected = nullptr;
  UIElement* mSelectedBackground = nullptr;
};
