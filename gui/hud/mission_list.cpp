/*
 * Fills the campaign menus' mission list and its rows. FillMissions copies the open campaign
 * entries with their efficiency into mItems, and a row pulls its item back through GetItem when
 * SetItem runs, showing number, name and efficiency each in a normal or a selected text. A press
 * goes the other way: the row changes the list's selection and has the old and the new row
 * updated. Rows find their list by casting the list argument or their parent, so an index without
 * an item leaves the row's content as it was.
 */
#include "gui/hud/mission_list.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/hud/hud_bind.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

BLWString TrvFormatPercent(float percent) {
  // NaN fails the first comparison and infinity the second test, so both give "-" like a missing
  // result. The buffer then only has to hold a finite float, at most 39 digits before the point.
  if (!(percent >= 0.0f) || !std::isfinite(percent)) return BLWString(u"-");
  char text[128];
  // Four places before the text is cut after two: they absorb the float's error (65 % of a
  // rating is stored as 64.99999...), which a cut after six places would show as 64.99.
  std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(percent));
  if (char* point = std::strchr(text, '.')) {
    // The branch looks at the float, not at the rounded text. 99.99999 is below 100 but prints as
    // "100.0000", is cut to "100.00" and loses its ".00" below, so it still reads "100%".
    if (percent >= 100.0f)
      *point = '\0';
    else if (std::strlen(point) > 3)
      point[3] = '\0';
    if (std::strcmp(point, ".00") == 0) *point = '\0';
  }
  // strncat's count leaves out the terminator, hence the extra 1 taken off.
  std::strncat(text, "%", sizeof(text) - std::strlen(text) - 1);
  return BLString(text).ToWide();
}

namespace {

void TrvMissionSetAwake(UIElement* element, bool awake) {
  if (element != nullptr) element->SetAwake(awake);
}

// Shows the text in the one of the pair the look asks for and puts the other to sleep.
void TrvMissionShowInPair(UIStaticText* normal, UIStaticText* selected, bool showSelected, const BLWString& text,
                          bool isTextId) {
  UIStaticText* shown = showSelected ? selected : normal;
  if (shown != nullptr) {
    if (isTextId)
      shown->SetTextId(text);
    else
      shown->SetText(text);
  }
  // The hidden text keeps its old content; a later call that wakes it sets it first.
  TrvMissionSetAwake(normal, !showSelected);
  TrvMissionSetAwake(selected, showSelected);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The list

bool UITrvMissionList::HandleEvent(const UIEvent& event) {
  if (ScrollByWheelTurn(event)) return true;
  return UIList::HandleEvent(event);
}

void UITrvMissionList::Clear() {
  // The items go first, so GetItemCount already answers 0 should the base class ask for it while
  // clearing.
  mItems.Clear();
  UIList::Clear();
}

int32_t UITrvMissionList::FillMissions(bool singleEdition, bool currentEdition) {
  if (const ECampaignProgress* progress = ECampaignProgress::Get())
    return FillMissions(*progress, singleEdition, currentEdition);
  // Without a progress the list is emptied rather than left showing the entries of an earlier
  // fill.
  mItems.Clear();
  ClearSelection();
  Refresh(true);
  return -1;
}

int32_t UITrvMissionList::FillMissions(const ECampaignProgress& progress, bool singleEdition, bool currentEdition) {
  mItems.Clear();
  ClearSelection();
  const int32_t baseCount = progress.GetMainMissionCount();
  const int32_t extendedCount = progress.CountSpecialMissions();
  const int32_t extendedFirst = progress.GetFirstSpecialOrder();
  const int32_t kalenCount = currentEdition ? progress.CountKalenMissions() : 0;
  const int32_t kalenFirst = currentEdition ? progress.GetFirstKalenOrder() : 0;
  // Adds the entry; false once the entry without a result has been added.
  const auto add = [&](const ECampaignMissionEntry& entry) {
    TrvMissionListItem item;
    item.entry = entry;
    item.efficiency = progress.GetEfficiency(entry.mIndex);
    // The entry is pushed before its result is tested, so the first mission without one is still
    // listed. With efficiencies 80, 65, -1 and -1 the list gets three items and the calling loop
    // stops.
    mItems.Push(item);
    return item.efficiency >= 0.0f;
  };
  int32_t result = -1;
  if (singleEdition) {
    const int32_t first = currentEdition ? kalenFirst : extendedFirst;
    const int32_t count = currentEdition ? kalenCount : extendedCount;
    for (int32_t i = 0; i < count; ++i) {
      const ECampaignMissionEntry* entry = progress.FindMissionByOrder(first + i);
      // A position without an entry ends the list. For the extended edition so does an entry not
      // marked special; the current edition's entries are taken without that test.
      if (entry == nullptr || (!currentEdition && !entry->mSpecialMission)) break;
      if (!add(*entry)) break;
    }
  } else {
    // Only an upper bound: the loop usually ends earlier, at a missing position, at the first
    // special mission or after the first mission without a result.
    const int32_t limit = baseCount + extendedCount + kalenCount;
    const ECampaignMissionEntry* last = nullptr;
    for (int32_t order = 0; order < limit; ++order) {
      const ECampaignMissionEntry* entry = progress.FindMissionByOrder(order);
      if (entry == nullptr || entry->mSpecialMission) break;
      // Recorded before add is asked, so it also covers the mission without a result that ends the
      // loop. If that is position 2, the answer is this entry's mIndex, not the 2.
      last = entry;
      if (!add(*entry)) break;
    }
    if (last != nullptr && !last->mFinal) result = last->mIndex;
  }
  Refresh(true);
  return result;
}

// The pointer goes into mItems, so it must not be kept across a refill or a Clear.
const TrvMissionListItem* UITrvMissionList::GetItem(int index) const {
  if (index < 0 || index >= mItems.GetCount()) return nullptr;
  return &mItems[index];
}

// ---------------------------------------------------------------------------------------------
// The rows

bool UITrvMissionListElement::PostLoad() {
  TrvLayoutBinder bind(*this, UITrvMissionList::kRowType);
  bind.Required("btnSelect", mSelect);
  bind.Required("textIndexNormal", mIndexNormal);
  bind.Required("textIndexSelected", mIndexSelected);
  bind.Required("textNameNormal", mNameNormal);
  bind.Required("textNameSelected", mNameSelected);
  bind.Required("textEfficiencyNormal", mEfficiencyNormal);
  bind.Required("textEfficiencySelected", mEfficiencySelected);
  bind.Required("bmpSelectedBG", mSelectedBackground);
  bind.Required("bitmapMissionMedal", mMedal);
  bind.Required("bitmapMissionMedalBronze", mMedalBronze);
  bind.Required("bitmapMissionMedalSilver", mMedalSilver);
  bind.Required("bitmapMissionMedalGold", mMedalGold);
  // This runs before the binding's outcome is checked, so a medal may still be null here;
  // TrvMissionSetAwake skips it.
  for (UIElement* medal : {static_cast<UIElement*>(mMedalBronze), static_cast<UIElement*>(mMedalSilver),
                           static_cast<UIElement*>(mMedalGold)})
    TrvMissionSetAwake(medal, false);
  return bind.Ok();
}

BLWString UITrvMissionListElement::NumberText(const ECampaignMissionEntry& entry, bool kalenLook,
                                              int32_t firstKalenOrder, int32_t firstExtendedOrder) {
  // The look is asked first, so it also wins for a special mission. Positions count from 0 and
  // numbers from 1: position 12 with a first position of 10 gives 12 - 10 + 1, "Kalen 03.".
  if (kalenLook) return BLWString::FromFormat(u"Kalen %02d.", entry.mOrder - firstKalenOrder + 1);
  if (entry.mSpecialMission) return BLWString::FromFormat(u"OSTREL %02d.", entry.mOrder - firstExtendedOrder + 1);
  return BLWString::FromFormat(u"%02d.", entry.mOrder + 1);
}

void UITrvMissionListElement::SetItem(UIList* list, int index, int row, bool selected) {
  const auto* missions = dynamic_cast<const UITrvMissionList*>(list);
  const TrvMissionListItem* item = missions != nullptr ? missions->GetItem(index) : nullptr;
  if (item != nullptr && mSelect != nullptr) {
    const ECampaignProgress* progress = ECampaignProgress::Get();
    const int32_t firstKalen = progress != nullptr ? progress->GetFirstKalenOrder() : 0;
    const int32_t firstExtended = progress != nullptr ? progress->GetFirstSpecialOrder() : 0;
    const BLWString number = NumberText(item->entry, tvkalen_mode_active.GetBool(), firstKalen, firstExtended);
    TrvMissionShowInPair(mIndexNormal, mIndexSelected, selected, number, false);
    // The name is passed as a text id, while the number and the percentage are finished texts.
    TrvMissionShowInPair(mNameNormal, mNameSelected, selected, item->entry.mName, true);
    TrvMissionShowInPair(mEfficiencyNormal, mEfficiencySelected, selected, TrvFormatPercent(item->efficiency), false);
    TrvMissionSetAwake(mSelectedBackground, selected);
    // Any value but 1, 2 or 3, such as the 0 used without a progress, puts all three medals to
    // sleep, so a row that is filled again does not keep the former item's medal.
    const int32_t medal = progress != nullptr ? progress->GetMedal(item->entry.mIndex) : 0;
    TrvMissionSetAwake(mMedalGold, medal == 1);
    TrvMissionSetAwake(mMedalSilver, medal == 2);
    TrvMissionSetAwake(mMedalBronze, medal == 3);
  }
  UIListElement::SetItem(list, index, row, selected);
}

bool UITrvMissionListElement::HandleEvent(const UIEvent& event) {
  // mSelect is null until PostLoad binds it, so the null test keeps an event without a sender from
  // matching an unbound row.
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mSelect) {
    auto* list = dynamic_cast<UITrvMissionList*>(GetParent());
    if (list != nullptr && list->GetItem(GetItemIndex()) != nullptr) {
      // Read before SetSelected replaces it: the former row needs its own update to lose the
      // selected look.
      const int previous = list->GetSelected();
      list->SetSelected(GetItemIndex());
      list->UpdateElement(previous);
      list->UpdateElement(GetItemIndex());
    }
    return true;
  }
  return UIListElement::HandleEvent(event);
}
