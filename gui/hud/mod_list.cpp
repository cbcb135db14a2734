/*
 * Fills the mods menu's list from the mod manager and sets up its rows. FillMods stores the
 * manager's entry pointers in mMods, and the rows reach them by index through GetMod, both to show
 * a mod and to select it. SetItem works out the version compatibility anew whenever it fills a
 * row, and the result decides the row's look and whether its button is enabled.
 */
#include "gui/hud/mod_list.h"

#include "app/app_cvars.h"
#include "baselib/list.h"
#include "baselib/modmanager.h"
#include "baselib/pathcheck.h"
#include "gui/hud/hud_bind.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

bool TrvModIsCompatible(int major, int minor, int programMajor, int programMinor) {
  if (major != programMajor) return major < programMajor;
  return minor <= programMinor;
}

bool TrvModIsCompatible(const BLModInfo& mod) {
  return TrvModIsCompatible(mod.major, mod.minor, zq_ver_major.GetInt(), zq_ver_minor.GetInt());
}

namespace {

void TrvSetAwake(UIElement* element, bool awake) {
  if (element != nullptr) element->SetAwake(awake);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The list

bool UITrvModList::HandleEvent(const UIEvent& event) {
  if (ScrollByWheelTurn(event)) return true;
  return UIList::HandleEvent(event);
}

void UITrvModList::Clear() {
  mMods.Clear();
  UIList::Clear();
}

void UITrvModList::FillMods() {
  const BLModManager* manager = BLModManager::GetInstance();
  if (manager == nullptr) {
    mMods.Clear();
    ClearSelection();
    Refresh(true);
    return;
  }
  FillMods(manager->GetMods());
}

void UITrvModList::FillMods(const BLList<BLModInfo*>& mods) {
  mMods.Clear();
  // Null entries are left out, so GetMod answers null only for an index outside the list.
  for (auto* node = mods.GetHead(); node != nullptr; node = node->GetNext())
    if (node->mValue != nullptr) mMods.Push(node->mValue);
  // The selection is an index, which could name a different mod after the refill.
  ClearSelection();
  Refresh(true);
}

const BLModInfo* UITrvModList::GetMod(int index) const {
  if (index < 0 || index >= mMods.GetCount()) return nullptr;
  return mMods[index];
}

// ---------------------------------------------------------------------------------------------
// The rows

bool UITrvModListElement::PostLoad() {
  TrvLayoutBinder bind(*this, "UITrvModListElement");
  bind.Required("btnSelect", mSelect);
  bind.Required("bmpIcon", mIcon);
  bind.Required("textNameNormal", mNameNormal);
  bind.Required("textNameSelected", mNameSelected);
  bind.Required("bmpSelectedBG", mSelectedBackground);
  return bind.Ok();
}

// Only the name is judged here, not whether the picture can be loaded; SetItem falls back to the
// default icon when SetBitmap answers false.
BLWString UITrvModListElement::IconFor(const BLWString& icon) {
  // The icon's name comes from the mod's folder: one that leaves its device is not read.
  if (icon.IsEmpty() || !BLUrlStaysInDevice(icon.GetText())) return BLWString(UITrvModList::kDefaultIcon);
  return icon;
}

void UITrvModListElement::SetItem(UIList* list, int index, int row, bool selected) {
  const auto* mods = dynamic_cast<const UITrvModList*>(list);
  const BLModInfo* mod = mods != nullptr ? mods->GetMod(index) : nullptr;
  if (mod != nullptr && mSelect != nullptr) {
    if (!mIcon->SetBitmap(IconFor(mod->icon), false)) mIcon->SetBitmap(BLWString(UITrvModList::kDefaultIcon), false);
    const bool compatible = TrvModIsCompatible(*mod);
    // An incompatible mod keeps the normal look even while the list has it selected.
    const bool shownSelected = selected && compatible;
    TrvSetAwake(mNameNormal, !shownSelected);
    TrvSetAwake(mNameSelected, shownSelected);
    TrvSetAwake(mSelectedBackground, shownSelected);
    (shownSelected ? mNameSelected : mNameNormal)->SetText(mod->name);
    if (compatible)
      mSelect->Enable();
    else
      mSelect->Disable();
  }
  UIListElement::SetItem(list, index, row, selected);
}

bool UITrvModListElement::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mSelect) {
    auto* list = dynamic_cast<UITrvModList*>(GetParent());
    if (list != nullptr && list->GetMod(GetItemIndex()) != nullptr) {
      // Taken before the selection changes, so that the row losing it can be updated as well.
      const int previous = list->GetSelected();
      list->SetSelected(GetItemIndex());
      list->UpdateElement(previous);
      list->UpdateElement(GetItemIndex());
    }
    return true;
  }
  return UIContainer::HandleEvent(event);
}
