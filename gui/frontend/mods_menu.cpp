/*
 * Lists the installed mods, shows the details of the selected one and switches the game to the one
 * chosen. Bind fills the list and sets the state for no selection; Update then compares the list's
 * selection with the index last shown and refreshes the texts and the OK button when it changed.
 * OK and a double click both end in ChooseSelected, which calls SwitchToMod and closes the dialog.
 */
#include "gui/frontend/mods_menu.h"

#include "baselib/list.h"
#include "baselib/modmanager.h"
#include "baselib/stringtable.h"
#include "gui/frontend/main_menu.h"
#include "gui/hud/mod_list.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

bool CTrvModsMenu::Bind(CTrvMenuBinder& bind) {
  mShownIndex = -1;
  bind.Required("btnOk", mOk);
  bind.Required("btnCancel", mCancel);
  bind.Required("btnScrollUp", mScrollUp);
  bind.Required("btnScrollDown", mScrollDown);
  bind.Required("listMods", mList);
  bind.Required("textAuthor", mAuthor);
  bind.Required("textComment", mComment);
  if (!bind.Ok()) return false;
  // Update does nothing while the list reports -1, the value mShownIndex starts with, so the state
  // without a selection has to be set here.
  mOk->Disable();
  mList->FillMods();
  mAuthor->Sleep();
  mComment->Sleep();
  return true;
}

void CTrvModsMenu::Unbind() {
  mOk = mCancel = mScrollUp = mScrollDown = nullptr;
  mList = nullptr;
  mAuthor = mComment = nullptr;
  mShownIndex = -1;
}

void CTrvModsMenu::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen() || mList == nullptr) return;
  const int selected = mList->GetSelected();
  // Only the index is compared. New list contents under the same index would not refresh the
  // details unless mShownIndex is reset, as Bind does.
  if (selected == mShownIndex) return;
  mShownIndex = selected;
  const BLModInfo* mod = mList->GetMod(selected);
  if (mod == nullptr) {
    if (!mAuthor->IsSleeping()) mAuthor->Sleep();
    if (!mComment->IsSleeping()) mComment->Sleep();
    mOk->Disable();
    return;
  }
  const BLStringTable* strings = BLStringTable::GetInstance();
  const BLWString label = strings != nullptr ? strings->Lookup("ID_MOD_INFO_AUTHOR") : BLWString(u"ID_MOD_INFO_AUTHOR");
  mAuthor->SetText(BLWString::FromFormat(u"%s: %s", label.GetText(), mod->author.GetText()));
  mComment->SetText(mod->comment);
  if (mAuthor->IsSleeping()) mAuthor->WakeUp();
  if (mComment->IsSleeping()) mComment->WakeUp();
  if (TrvModIsCompatible(*mod))
    mOk->Enable();
  else
    mOk->Disable();
}

bool CTrvModsMenu::ChooseSelected() {
  const BLModInfo* mod = mList != nullptr ? mList->GetSelectedMod() : nullptr;
  // A double click arrives here without passing the OK button, so its disabled state is not enough
  // and compatibility is tested again.
  if (mod == nullptr || !TrvModIsCompatible(*mod)) return false;
  // The rescan deletes the entries the list points to: the list lets go of them first.
  const BLModInfo chosen = *mod;
  mList->FillMods(BLList<BLModInfo*>());
  SwitchToMod(chosen);
  HideDialog();
  return true;
}

bool CTrvModsMenu::HandleEvent(const UIEvent& event) {
  if (!IsOpen() || mList == nullptr || event.sender == nullptr) return CTrvMenuScreen::HandleEvent(event);
  // The sender of a double click is a child of a row, and the row is a child of the list, hence
  // the two steps up. The cast comes first: it yields null for a missing parent, which ends the
  // test before the second step.
  if (event.code == kUIEventDoubleClick && dynamic_cast<const UITrvModListElement*>(event.sender->GetParent()) != nullptr &&
      event.sender->GetParent()->GetParent() == mList) {
    // The answer is ignored: a double click on an incompatible mod is used up, and the dialog
    // stays open.
    ChooseSelected();
    return true;
  }
  if (event.code == kUIEventClick) {
    if (event.sender == mOk) {
      ChooseSelected();
      return true;
    }
    if (event.sender == mScrollUp || event.sender == mScrollDown) {
      mList->Scroll(event.sender == mScrollUp ? -1 : 1);
      return true;
    }
    if (event.sender == mCancel) {
      HideDialog();
      return true;
    }
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvModsMenu::SwitchToMod(const BLModInfo& mod) {
  // The folder names the mod alone (two mods may share a display name); the standard game has
  // none and goes by its name.
  const BLWString name = mod.folder.IsEmpty() ? mod.name : mod.folder;
  CTrvMainMenu* mainMenu = CTrvMainMenu::Get();
  if (mainMenu != nullptr) mainMenu->StopMusic();
  if (BLModManager* manager = BLModManager::GetInstance()) {
    manager->Switch(name);
    manager->Rescan();
  }
  // The restart follows the switch and the rescan, and it runs without a mod manager too, so music
  // stopped above does not stay off.
  if (mainMenu != nullptr) mainMenu->RestartMusic();
}
