// The vehicle browsers: one slide-out window per department (CTrvVehicleBrowser) holding a list
// (UITrvVehicleList) of the vehicle units the unit catalogue offers that department in the
// running game, one row (UITrvVehicleListElement) per unit with its picture button, price and,
// in freeplay, the number of vehicles of that kind the player owns. Each row's record
// (VehicleListEntry) keeps the unit and the freeplay ownership counters (in the depot, on the
// map) that freeplay, the order stack and the multiplayer events update.
//
// An entry names its unit by id and finds it in the catalogue on use, so a catalogue rebuilt
// while the HUD lives leaves no entry pointing at a freed unit. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/session/session_network.h"
#include "gui/hud/base_window.h"
#include "ui/list.h"

class BLArchive;
class BLNetArchive;
class EVehicleUnit;
class EVehicleVariant;
class UIGeneralButton;
class UIStaticText;
class UITrvVehicleList;

// One row of a vehicle list.
struct VehicleListEntry {
  // The catalogue unit the row offers, by id (EUnitCatalogue::FindVehicle).
  BLWString unitId;
  bool unavailable = false;
  // Remaining flight time of an ordered air transport in whole seconds; -1 none.
  int32_t flightTime = -1;
  bool highlight = false;
  // The tutorial's lock: the row showing this entry keeps its select button disabled. It stays
  // with the entry, so that a scrolled list moves it with the rows.
  bool locked = false;
  // Freeplay: vehicles of this kind owned and ready, and sent and in play.
  int32_t inDepot = 0;
  int32_t onMap = 0;
  int32_t index = -1;
  UITrvVehicleList* list = nullptr;

  // The unit in the catalogue, or null.
  const EVehicleUnit* GetUnit() const;
  // The unit's variant for the running game, or null.
  const EVehicleVariant* GetVariant() const;
};

class UITrvVehicleList final : public UIList {
 public:
  // The freeplay refresh redraws the rows at most once per this many seconds.
  static constexpr float kRefreshSeconds = 1.0f;

  const char* GetTypeName() const override { return "UITrvVehicleList"; }
  const char* GetElementType() override { return "UITrvVehicleListElement"; }
  int GetItemCount() override { return static_cast<int>(mEntries.size()); }
  // The container's update, then the freeplay refresh.
  void Update() override;
  // The wheel (1000 up, 1001 down) over the list or one of its rows scrolls by one row.
  bool HandleEvent(const UIEvent& event) override;

  // Fills the list with the department's units (see CTrvVehicleBrowser::FillList).
  void Fill(const BLWString& department, bool highlightNew);
  // Frees every entry and empties the rows.
  void ClearEntries();
  // Once a second of GUI running time, in a freeplay game whose start kind is not 2: every row
  // is drawn again (the owned counts follow freeplay).
  void RefreshFreeplay();

  int GetEntryCount() const { return static_cast<int>(mEntries.size()); }
  // The entry at the index; null outside the list.
  VehicleListEntry* GetEntry(int index) const;
  const BLWString& GetDepartment() const { return mDepartment; }
  float GetLastRefresh() const { return mLastRefresh; }

 private:
  std::vector<std::unique_ptr<VehicleListEntry>> mEntries;
  BLWString mDepartment;
  float mLastRefresh = 0.0f;
};

class UITrvVehicleListElement final : public UIListElement {
 public:
  const char* GetTypeName() const override { return "UITrvVehicleListElement"; }
  // Binds "btnSelect", "textPrice", "textCount" and "textFlightTime"; the count and flight-time
  // texts sleep. False when the row template lacks one of them.
  bool PostLoad() override;
  // The container's update; a highlighted or pressed button brings the row to the front.
  void Update() override;
  // The row shows the entry at the index: button state, pictures and blink, price, tooltip,
  // the flight time of an unavailable unit and the freeplay owned count.
  void SetItem(UIList* list, int index, int row, bool selected) override;
  // A left press of the select button selects the row's entry and stops its blinking.
  bool HandleEvent(const UIEvent& event) override;

  // Set by the row locks: the select button stays disabled.
  int GetEntryIndex() const { return mEntryIndex; }
  UIGeneralButton* GetSelectButton() const { return mSelect; }
  UIStaticText* GetPriceText() const { return mPrice; }
  UIStaticText* GetCountText() const { return mCount; }
  UIStaticText* GetFlightTimeText() const { return mFlightTime; }

 private:
  UIGeneralButton* mSelect = nullptr;
  UIStaticText* mPrice = nullptr;
  UIStaticText* mCount = nullptr;
  UIStaticText* mFlightTime = nullptr;
  int mEntryIndex = -1;
};

class CTrvVehicleBrowser : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/VehicleBrowser/VehicleBrowser.xml";
  static constexpr float kCloseSeconds = 15.0f;
  static constexpr float kSlideSeconds = 0.2f;
  static constexpr float kClosedX = -581.0f;
  // The one vehicle that can be bought only while the player owns none.
  static constexpr const char16_t* kSingleVehiclePrototype = u"mod:Prototypes/Vehicles/Fire Department/lf.zqp";
  // The seven action buttons in their binding order.
  enum ActionButton : int {
    kHelpVehicle, kHelpEquip, kCountUp, kCountDown, kFreeplayBuy, kFreeplaySell, kTargetOk, kActionButtons
  };
  static constexpr const char* kActionButtonNames[kActionButtons] = {
      "btnHelpVehicle", "btnHelpEquip", "btnCountUp", "btnCountDown", "btnFreeplayBuy", "btnFreeplaySell",
      "btnTargetOk"};

  // Removes the list and the close button from the window's bindings, then its children.
  void Clear() override;
  // Loads the layout and binds its elements; false (the window stays empty) when the file or a
  // bound element is missing.
  bool LoadLayout() override;
  // The base's update; then the close timer, an empty list's closing and the personnel prompt.
  void Update() override;
  // Opens; the timer starts, the prompts and buttons show and the objectives window makes room.
  void SlideIn(float delay) override;
  // Closes; the selection clears and the vehicle info window slides out.
  void SlideOut() override;
  bool HandleEvent(const UIEvent& event) override;

  const BLWString& GetDepartment() const { return mDepartment; }
  // A different key (ignoring case) is stored and the list filled without highlighting.
  void SetDepartment(const BLWString& department);
  void FillList(bool highlightNew);
  // The interface's switch for highlighting new vehicles: stored, then the list refilled.
  void SetHighlightNew(bool on);
  bool IsHighlightingNew() const { return mHighlightNew; }

  // --- lookups and setters by unit ---
  // The first entry whose unit's current variant has this prototype (ignoring case).
  VehicleListEntry* FindEntry(const BLWString& prototype) const;
  // The first entry whose unit's current variant has this unit id (ignoring case).
  VehicleListEntry* FindEntryByUnitId(const BLWString& unitId) const;
  void SetUnitAvailable(const BLWString& unitId, bool available);
  // The flight time rounded up to whole seconds; the row is redrawn only when it changed.
  void SetUnitFlightTime(const BLWString& unitId, float seconds);
  void SetUnitHighlight(const BLWString& unitId, bool on);
  // In depot = the freeplay stock of each entry's prototype (0 without a variant).
  void RefreshFreeplayStock();
  // The catalogue's available vehicle units, in catalogue order, go into the existing entries;
  // units beyond the last entry are left out.
  void RebindUnits();
  // Sum of in depot + on map over all entries.
  int CountOwnedVehicles() const;
  bool HasEntries() const;
  void ResetCloseTimer() { mCloseTimer = kCloseSeconds; }

  // --- per-index operations (an index outside the list does nothing) ---
  void OnVehicleOrdered(int index);
  void OnVehicleReturned(int index);
  void OnVehicleRemoved(int index);
  void OnVehicleBought(int index);
  void OnVehicleSold(int index);
  void BuyVehicle(int index);
  void SellVehicle(int index);
  // The price to buy and the refund of a sale of the entry's unit; 0 without a variant.
  int32_t GetBuyPrice(int index) const;
  int32_t GetSellRefund(int index) const;
  // Whether one more of the entry's vehicle may be bought.
  static bool CanBuyMore(const VehicleListEntry& entry);
  // A vehicle of the prototype left the map (`lost`: wrecked): in a freeplay game whose start
  // kind is not 2 the first entry of that prototype counts it as returned, or as removed.
  void OnVehicleLeft(const BLWString& prototype, bool lost);
  // The departures that passed the freeplay check (for the interface's bookkeeping).
  int GetVehiclesReturned() const { return mVehiclesReturned; }
  int GetVehiclesLost() const { return mVehiclesLost; }

  // --- tutorial row locks ---
  void LockRowsExcept(int index);
  void LockAllRows();
  void UnlockRows();
  bool AreRowsLocked() const { return mRowsLocked; }

  // Shows or hides the help, count and buy and sell buttons.
  void SetButtonsShown(bool show);
  bool AreButtonsShown() const { return mButtonsShown; }
  void SetPersonnelPrompt(bool on) { mPersonnelPrompt = on; }
  bool IsPersonnelPrompt() const { return mPersonnelPrompt; }
  float GetCloseTimer() const { return mCloseTimer; }
  bool IsLayoutLoaded() const { return mLayoutLoaded; }
  UITrvVehicleList* GetList() const { return mList; }
  UIElement* GetCloseButton() const { return mCloseButton; }
  UIElement* GetActionButton(int which) const {
    return which >= 0 && which < kActionButtons ? mActionButtons[which] : nullptr;
  }

  // Where the mouse is in logical units; the UI manager's by default, tests install their own
  // (null: the default again).
  using MouseQuery = void (*)(float& x, float& y);
  static void SetMouseQuery(MouseQuery query);

 private:
  // The counters' change of one entry; a host with peers tells them (event type).
  void ChangeCounters(int index, int depotDelta, int mapDelta, int32_t eventType);
  // The buy and sell buttons follow the selected entry.
  void UpdateTradeButtons();

  UIElement* mCloseButton = nullptr;
  UIElement* mChooseVehicle = nullptr;
  UIElement* mChoosePersonnel = nullptr;
  UITrvVehicleList* mList = nullptr;
  BLWString mDepartment;
  float mCloseTimer = 0.0f;
  bool mLayoutLoaded = false;
  bool mPersonnelPrompt = false;
  bool mButtonsShown = true;
  UIElement* mActionButtons[kActionButtons] = {};
  bool mRowsLocked = false;
  bool mHighlightNew = false;
  int mVehiclesReturned = 0;
  int mVehiclesLost = 0;
};

// The four browsers as the freeplay controller's order lists, by the unit name of a vehicle
// variant. The counter is the vehicles of that unit in the depot of the first entry of the name
// (false and nothing written when no browser has it); a lock makes the unit unavailable in every
// browser that has it.
bool GetBrowsersOrderCounter(const BLWString& unitId, int32_t& counter);
void SetBrowsersOrderCounter(const BLWString& unitId, int32_t counter);
void SetBrowsersUnitLocked(const BLWString& unitId, bool locked);

// The browsers' network events: the host tells its peers each change of a freeplay counter
// (61 ordered, 62 returned, 63 removed destroyed, 64 bought, 65 sold); a client asks the host to
// buy (59) or sell (60). Each carries the department key and the entry's index. They come from
// peers: the reader bounds the key, an unknown department or an index outside the list is
// ignored, counter events are taken only by a client from the host, and a buy or sell only by
// the host from a sender who may order (rotation off, or the sender's turn).
enum MPVehicleEventType : int32_t {
  MPE_BUY_VEHICLE = 59,
  MPE_SELL_VEHICLE = 60,
  MPE_VEHICLE_ORDERED = 61,
  MPE_VEHICLE_RETURNED = 62,
  MPE_VEHICLE_REMOVE_DESTROYED = 63,
  MPE_VEHICLE_BOUGHT = 64,
  MPE_VEHICLE_SOLD = 65,
};

class MPVehicleBrowserEvent final : public MPEvent {
 public:
  // The longest department key an event may carry.
  static constexpr int kMaxDepartmentLength = 64;
  MPVehicleBrowserEvent(int32_t type, const BLWString& department, int32_t index);
  const BLWString& GetDepartment() const { return GetValues().text; }
  int32_t GetIndex() const { return GetValues().integer; }

  // The department, then the index.
  void Write(BLArchive& archive) const override;
  // Null for a short or failed message or an overlong key; `type` is 59 to 65.
  static std::unique_ptr<MPVehicleBrowserEvent> Read(BLArchive& archive, int32_t type);
  // Applies the event on this machine for the sender (-1 the host); answers whether it acted.
  bool Execute(int32_t senderSlot) const;
  // Installs (false: removes) the receivers of the requests 59 and 60 and the lists the host's
  // counter events 61 to 65 reach (freeplay_events::VehicleLists).
  static void InstallReceivers(bool install);
};
