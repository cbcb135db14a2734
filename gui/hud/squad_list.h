// UITrvSquadList: the list of the units of one department that can be ordered for a game key
// (the campaign mission index or freeplay quest key that picks the unit variants), vehicles
// first, then personnel, one row (UITrvSquadListElement) per unit with its picture button, price
// and loading slots. The transport and evacuation menu fills it, sets the budget its prices are
// measured against and orders the unit of the row the player selects.
//
// An item names its unit by id and kind and finds it in the catalogue on use. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "baselib/blstring.h"
#include "ui/list.h"

class EPersonnelVariant;
class EVehicleVariant;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

struct SquadListItem {
  BLWString unitId;
  int32_t department = 0;
  bool isVehicle = false;
  bool disabled = false;
  bool highlight = false;
  BLWString notAvailableTooltip;
};

class UITrvSquadList final : public UIList {
 public:
  const char* GetTypeName() const override { return "UITrvSquadList"; }
  const char* GetElementType() override { return "UITrvSquadListElement"; }
  int GetItemCount() override { return static_cast<int>(mItems.size()); }
  // The wheel (1000 up, 1001 down) over the list or one of its rows scrolls by one item.
  bool HandleEvent(const UIEvent& event) override;

  // Rebuilds the items: the department's vehicle units, then its personnel units, that have a
  // variant for the key (or key 0) listing the key (or all missions).
  void Fill(const BLWString& department, bool markNew, int32_t gameKey);
  // The item at the index; null outside the list.
  SquadListItem* GetItem(int index);
  // Whether an item's unit bears the name (its variant's unit id for the key, ignoring case).
  bool ContainsUnit(const BLWString& unitName) const;
  // The first item ContainsUnit finds gets disabled = !enabled and is redrawn.
  void SetUnitEnabled(const BLWString& unitName, bool enabled);

  // The vehicle and personnel variants of an item for the list's key; null when it has none.
  const EVehicleVariant* GetVehicleVariant(const SquadListItem& item) const;
  const EPersonnelVariant* GetPersonnelVariant(const SquadListItem& item) const;

  void SetNotAvailableTooltip(const BLWString& textId) { mNotAvailableTooltip = textId; }
  // The transport menu's remaining budget that prices are shown against.
  void SetRemainingBudget(int32_t budget) { mRemainingBudget = budget; }
  int32_t GetRemainingBudget() const { return mRemainingBudget; }
  const BLWString& GetDepartment() const { return mDepartment; }
  int32_t GetGameKey() const { return mGameKey; }

 private:
  int FindUnit(const BLWString& unitName) const;

  std::vector<SquadListItem> mItems;
  BLWString mDepartment;
  BLWString mNotAvailableTooltip;
  int32_t mGameKey = -1;
  int32_t mRemainingBudget = std::numeric_limits<int32_t>::max();
};

class UITrvSquadListElement final : public UIListElement {
 public:
  const char* GetTypeName() const override { return "UITrvSquadListElement"; }
  // Binds "btnSelect", "textPrice" and "imgSlots"; the slots sleep. False when one is missing.
  bool PostLoad() override;
  // The base update; a highlighted or pressed button draws the row on top of its list.
  void Update() override;
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // A left press of the select button selects the row's item and stops its blinking.
  bool HandleEvent(const UIEvent& event) override;

  int GetItemIndexShown() const { return mIndex; }
  UIGeneralButton* GetSelectButton() const { return mSelect; }
  UIStaticText* GetPriceText() const { return mPrice; }
  UIStaticBitmap* GetSlotsImage() const { return mSlots; }

 private:
  UIGeneralButton* mSelect = nullptr;
  UIStaticText* mPrice = nullptr;
  UIStaticBitmap* mSlots = nullptr;
  int mIndex = -1;
};
