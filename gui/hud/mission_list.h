// UITrvMissionList: the campaign menus' list of the open missions of one part of the campaign
// (the base campaign, the extended edition's missions or the current edition's), one
// UITrvMissionListElement row per mission with its number, its name, the efficiency reached and
// the medal won. Filling the list decides which missions are open: the part's missions in
// campaign order up to and including the first one without a result.
//
// The list keeps copies of the campaign entries (with the efficiency stored when it was filled),
// never pointers into the campaign progress, whose mission list a switch of modification
// replaces. A row reads the medal from the progress whenever it is filled. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/ringbuffer.h"
#include "game/session/campaign_progress.h"
#include "ui/list.h"

class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

// The text of a percentage: "-" for a negative (or not finite) value; otherwise the value
// written with "%f", cut at the decimal point from 100 up and two places after it below, a
// trailing ".00" dropped, "%" appended: 87 gives "87%", 87.5 "87.50%", 100 "100%", 99.999
// "99.99%". The campaign highscore screen shows its percentages alike.
BLWString TrvFormatPercent(float percent);

// One listed mission: a copy of its campaign entry and its efficiency in percent (negative:
// no result yet).
struct TrvMissionListItem {
  ECampaignMissionEntry entry;
  float efficiency = -1.0f;
};

class UITrvMissionList final : public UIList {
 public:
  static constexpr const char* kTypeName = "UITrvMissionList";
  static constexpr const char* kRowType = "UITrvMissionListElement";

  UITrvMissionList() { mItems.Grow(BLRingBuffer<TrvMissionListItem>::kDefaultGrowthStep); }

  const char* GetTypeName() const override { return kTypeName; }
  const char* GetElementType() override { return kRowType; }
  int GetItemCount() override { return mItems.GetCount(); }
  // A wheel notch (1000 up, 1001 down) with a positive value over the list scrolls by one row;
  // every wheel event over the list is taken.
  bool HandleEvent(const UIEvent& event) override;
  void Clear() override;

  // Refills the list from the campaign progress and clears the selection. `singleEdition`
  // lists one edition's own missions (the current edition's with `currentEdition`, else the
  // extended edition's) and answers -1; otherwise the base campaign is listed, and the answer
  // is the mission index of the last listed entry, or -1 when that entry is the base campaign's
  // final mission or nothing is listed. Without a campaign progress the list is empty (-1).
  int32_t FillMissions(bool singleEdition, bool currentEdition);
  int32_t FillMissions(const ECampaignProgress& progress, bool singleEdition, bool currentEdition);

  // The item of the index, or null outside the list.
  const TrvMissionListItem* GetItem(int index) const;
  const TrvMissionListItem* GetSelectedItem() const { return GetItem(GetSelected()); }

 private:
  BLRingBuffer<TrvMissionListItem> mItems;
};

class UITrvMissionListElement final : public UIListElement {
 public:
  const char* GetTypeName() const override { return UITrvMissionList::kRowType; }
  // Binds the row's eleven children by name and puts the three medals to sleep; false when one
  // is missing.
  bool PostLoad() override;
  // The item's number, name, efficiency and medal in the normal or the selected look.
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // A press of the select button selects the row's item.
  bool HandleEvent(const UIEvent& event) override;

  // The number text of an entry: "Kalen %02d." in the current edition's look (counted from the
  // edition's lowest position), "OSTREL %02d." for an extended mission (counted from that
  // edition's lowest position), else "%02d." of the position + 1.
  static BLWString NumberText(const ECampaignMissionEntry& entry, bool kalenLook, int32_t firstKalenOrder,
                              int32_t firstExtendedOrder);

 private:
  UIGeneralButton* mSelect = nullptr;
  UIStaticText* mIndexNormal = nullptr;
  UIStaticText* mIndexSelected = nullptr;
  UIStaticText* mNameNormal = nullptr;
  UIStaticText* mNameSelected = nullptr;
  UIStaticText* mEfficiencyNormal = nullptr;
  UIStaticText* mEfficiencySelected = nullptr;
  UIStaticBitmap* mSelectedBackground = nullptr;
  UIStaticBitmap* mMedal = nullptr;
  UIStaticBitmap* mMedalBronze = nullptr;
  UIStaticBitmap* mMedalSilver = nullptr;
  UIStaticBitmap* mMedalGold = nullptr;
};
