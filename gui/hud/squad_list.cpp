/*
 * Fills the list with the catalogue units of one department that can be ordered for a game key,
 * and turns each into a row with pictures, price and slots. Items hold just ids and flags; a row
 * resolves its variant through the catalogue again whenever it is set, using the key stored by the
 * last Fill. A press on a row's button goes from the row to the list, which selects the item and
 * has the row set again. The budget is merely stored by its setter, so price colours follow it
 * when rows are next set.
 */
#include "gui/hud/squad_list.h"

#include "baselib/codepage.h"
#include "baselib/utility.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/unit_info_bar.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

bool SquadListFreeplay() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsFreeplayStyle();
}

// A variant that applies to the key: it lists the key, or all missions (key 0).
template <class Variant>
bool SquadListApplies(const Variant* variant, int32_t key) {
  // The null test comes first because a unit may have no variant for the key. A returned variant
  // still has to list the key itself or 0, or the unit is left out.
  return variant != nullptr && (variant->HasKey(key) || variant->HasKey(0));
}

// Lower-cases A to Z only: u'K' is 10 past u'A' and becomes u'k', while digits, underscores and
// accented letters stay as they are.
BLWString SquadListLower(const BLWString& text) {
  BLWString lower = text;
  for (int i = 0; i < lower.GetLength(); ++i)
    if (lower[i] >= u'A' && lower[i] <= u'Z') lower[i] = static_cast<char16_t>(lower[i] - u'A' + u'a');
  return lower;
}

// Makes a folder ready to be put straight before a file name: "a/b" becomes "a/b/", while "a/b/"
// and "a/b\" stay. An empty folder stays empty, since a lone slash would change where the path
// points.
BLWString SquadListFolder(const BLWString& folder) {
  BLWString result = folder;
  if (!result.IsEmpty() && result[result.GetLength() - 1] != u'/' && result[result.GetLength() - 1] != u'\\')
    result += u"/";
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The list

const EVehicleVariant* UITrvSquadList::GetVehicleVariant(const SquadListItem& item) const {
  // An item of the other kind, an id the catalogue does not hold and an absent catalogue all give
  // null, so callers may pass any item.
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EVehicleUnit* unit = catalogue != nullptr && item.isVehicle ? catalogue->FindVehicle(item.unitId) : nullptr;
  return unit != nullptr ? EUnitCatalogue::GetVariantForKey(*unit, mGameKey, SquadListFreeplay()) : nullptr;
}

const EPersonnelVariant* UITrvSquadList::GetPersonnelVariant(const SquadListItem& item) const {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EPersonnelUnit* unit =
      catalogue != nullptr && !item.isVehicle ? catalogue->FindPersonnel(item.unitId) : nullptr;
  return unit != nullptr ? EUnitCatalogue::GetVariantForKey(*unit, mGameKey, SquadListFreeplay()) : nullptr;
}

// The not-available text is copied into each item here, so it has to be set before this call.
// Items start enabled; earlier SetUnitEnabled changes are lost and must be made again.
void UITrvSquadList::Fill(const BLWString& department, bool markNew, int32_t gameKey) {
  mDepartment = department;
  // Stored before Refresh, because the rows look up their variants with this member and not with
  // the argument.
  mGameKey = gameKey;
  mItems.clear();
  ClearSelection();
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const int32_t departmentIndex = EUnitCatalogue::GetDepartmentIndex(department);
  const bool freeplay = SquadListFreeplay();
  auto add = [&](const auto& unit, bool isVehicle) {
    if (unit->mDepartment != departmentIndex) return;
    if (!SquadListApplies(EUnitCatalogue::GetVariantForKey(*unit, gameKey, freeplay), gameKey)) return;
    SquadListItem item;
    item.unitId = unit->mId;
    item.department = unit->mDepartment;
    item.isVehicle = isVehicle;
    item.highlight = markNew && EUnitCatalogue::IsNewForKey(*unit, gameKey);
    item.notAvailableTooltip = mNotAvailableTooltip;
    mItems.push_back(item);
  };
  if (catalogue != nullptr) {
    for (const auto& unit : catalogue->GetVehicles()) add(unit, true);
    for (const auto& unit : catalogue->GetPersonnel()) add(unit, false);
  }
  // Runs even without a catalogue, so that rows of the previous department do not stay on screen
  // over an empty item vector.
  Refresh(true);
}

// The pointer goes into the item vector and is invalid after the next Fill.
SquadListItem* UITrvSquadList::GetItem(int index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return &mItems[static_cast<std::size_t>(index)];
}

// Compares with the unit id of the variant, not with the item's own catalogue id. Items without a
// variant cannot match; with duplicates the lowest index wins, and -1 means no match.
int UITrvSquadList::FindUnit(const BLWString& unitName) const {
  for (std::size_t i = 0; i < mItems.size(); ++i) {
    const SquadListItem& item = mItems[i];
    const BLWString* id = nullptr;
    if (item.isVehicle) {
      if (const EVehicleVariant* variant = GetVehicleVariant(item)) id = &variant->mUnitId;
    } else if (const EPersonnelVariant* variant = GetPersonnelVariant(item)) {
      id = &variant->mUnitId;
    }
    if (id != nullptr && BLWideCompareNoCase(id->GetText(), unitName.GetText()) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool UITrvSquadList::ContainsUnit(const BLWString& unitName) const { return FindUnit(unitName) >= 0; }

// Touches just the disabled flag. A unit whose variant is hidden stays blocked even when enabled
// here, because the row combines both conditions. Unknown names are ignored.
void UITrvSquadList::SetUnitEnabled(const BLWString& unitName, bool enabled) {
  const int index = FindUnit(unitName);
  if (index < 0) return;
  mItems[static_cast<std::size_t>(index)].disabled = !enabled;
  UpdateElement(index);
}

bool UITrvSquadList::HandleEvent(const UIEvent& event) {
  if (ScrollByWheel(event)) return true;
  return UIList::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The rows

bool UITrvSquadListElement::PostLoad() {
  TrvLayoutBinder bind(*this, "UITrvSquadListElement");
  bind.Required("btnSelect", mSelect);
  bind.Required("textPrice", mPrice);
  bind.Required("imgSlots", mSlots);
  if (!bind.Ok()) return false;
  // Asleep until SetItem finds a vehicle with load space; reached only once all three names are
  // bound, so the pointer is set.
  mSlots->Sleep();
  return true;
}

// The row is raised on each update while its button is highlighted or pressed. Nothing here lowers
// it again, so it stays in front until a sibling is raised.
void UITrvSquadListElement::Update() {
  UIContainer::Update();
  if (mSelect == nullptr) return;
  const int state = mSelect->GetState();
  if (state != kUIStateHighlighted && state != kUIStatePressed) return;
  if (auto* list = dynamic_cast<UIContainer*>(GetParent())) list->BringChildToFront(this);
}

void UITrvSquadListElement::SetItem(UIList* list, int index, int row, bool selected) {
  // Kept even when no item is found; HandleEvent looks the index up again and ignores a press on a
  // row without an item.
  mIndex = index;
  auto* squads = dynamic_cast<UITrvSquadList*>(list);
  const SquadListItem* item = squads != nullptr ? squads->GetItem(index) : nullptr;
  if (item == nullptr || mSelect == nullptr) {
    UIListElement::SetItem(list, index, row, selected);
    return;
  }
  const EVehicleVariant* vehicle = item->isVehicle ? squads->GetVehicleVariant(*item) : nullptr;
  const EPersonnelVariant* personnel = item->isVehicle ? nullptr : squads->GetPersonnelVariant(*item);
  // Starts as hidden so that an item whose variant cannot be found ends up blocked, with price 0
  // and the not-available tooltip.
  bool hidden = true;
  int32_t price = 0;
  const BLWString* tooltip = nullptr;
  if (vehicle != nullptr) {
    hidden = vehicle->mHidden;
    price = vehicle->mPrice;
    tooltip = &vehicle->mTexts.mTooltipTextId;
  } else if (personnel != nullptr) {
    hidden = personnel->mHidden;
    price = personnel->mPrice;
    tooltip = &personnel->mTexts.mTooltipTextId;
  }
  const bool blocked = item->disabled || hidden;
  if (blocked)
    mSelect->Disable();
  else
    mSelect->Enable();
  mSelect->SetBlinking(item->highlight, true);
  if (blocked || tooltip == nullptr)
    mSelect->SetTooltip(item->notAvailableTooltip);
  else
    mSelect->SetTooltip(*tooltip);
  mPrice->SetText(FormatGroupedNumber(price, true));
  // Colours the price only; an unaffordable unit can still be pressed. A price equal to the budget
  // counts as affordable: with 5000 left, 5000 stays white and 5001 does not. Disabled rows stay
  // white whatever they cost.
  const bool affordable = item->disabled || price <= squads->GetRemainingBudget();
  mPrice->SetTextColor(affordable ? BLColor(255, 255, 255, 255) : BLColor(255, 0, 0, 255));
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (item->isVehicle) {
    const EVehicleUnit* unit = catalogue != nullptr ? catalogue->FindVehicle(item->unitId) : nullptr;
    if (unit != nullptr) {
      const BLWString folder = SquadListFolder(unit->mFolder);
      // The position in the array is passed on as the button's state number, so the order must
      // match the button's states. Folder "a/b" gives "a/b/browser_on.dds" for state 1.
      static const char16_t* const kStates[4] = {u"%sbrowser_dis.dds", u"%sbrowser_on.dds", u"%sbrowser_ov.dds",
                                                 u"%sbrowser_cl.dds"};
      for (int state = 0; state < 4; ++state) mSelect->SetStateImage(UIFormatText(kStates[state], {folder}), state);
    }
    // A load space of 4 picks slots_04.dds. A row can be set again for another item, so every path
    // must either wake the image with its own picture or put it to sleep.
    if (vehicle != nullptr && vehicle->mLoadSpace > 0) {
      mSlots->SetBitmap(UIFormatText(u"base:/Gui/VehicleBrowser/slots_%02d.dds", {vehicle->mLoadSpace}), false);
      mSlots->WakeUp();
    } else {
      mSlots->Sleep();
    }
  } else {
    const EPersonnelUnit* unit = catalogue != nullptr ? catalogue->FindPersonnel(item->unitId) : nullptr;
    if (unit != nullptr && personnel != nullptr) {
      // The portrait of the prototype at the unit's upgrade level names the pictures' folder.
      const ECampaignProgress* progress = ECampaignProgress::Get();
      const int32_t level = progress != nullptr ? progress->GetUnitUpgradeLevel(unit->mId) : 0;
      const EUnitLevelPrototype* pair = personnel->FindLevel(level);
      // Level 0 stands in when the unit has no prototype at its upgrade level, for example at
      // level 2 with only level 0 defined.
      if (pair == nullptr) pair = personnel->FindLevel(0);
      const InfoPortrait* portrait = nullptr;
      if (pair != nullptr && TRVInterface::gInfos != nullptr) portrait = TRVInterface::gInfos->FindPortrait(pair->mPrototype);
      // The portrait's folder wins if it is not empty; otherwise the unit's own folder is used, so
      // a missing portrait still gives a usable path.
      const BLWString folder =
          SquadListFolder(portrait != nullptr && !portrait->unitFolder.IsEmpty() ? portrait->unitFolder : unit->mFolder);
      // The id becomes part of the file name: "Medic" in folder "a" gives
      // "a/browser_medic_on.dds".
      const BLWString name = SquadListLower(unit->mId);
      static const char16_t* const kStates[4] = {u"%sbrowser_%s_dis.dds", u"%sbrowser_%s_on.dds",
                                                 u"%sbrowser_%s_ov.dds", u"%sbrowser_%s_cl.dds"};
      for (int state = 0; state < 4; ++state)
        mSelect->SetStateImage(UIFormatText(kStates[state], {folder, name}), state);
    }
    mSlots->Sleep();
  }
  UIListElement::SetItem(list, index, row, selected);
}

bool UITrvSquadListElement::HandleEvent(const UIEvent& event) {
  // The null test on the sender keeps an event without a sender from matching a button that is not
  // bound.
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mSelect) {
    auto* list = dynamic_cast<UITrvSquadList*>(GetParent());
    if (list != nullptr && list->GetItem(mIndex) != nullptr) {
      list->SetSelected(mIndex);
      // Cleared in the item rather than on the button, so the blinking stays off when the row is
      // set again later.
      list->GetItem(mIndex)->highlight = false;
      list->UpdateElement(mIndex);
    }
    return true;
  }
  return UIContainer::HandleEvent(event);
}
