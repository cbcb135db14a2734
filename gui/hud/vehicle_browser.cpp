/*
 * Shows the vehicles of one department as rows in a sliding window and, in freeplay, counts, buys
 * and sells them. A row press selects its entry, and the window then opens the vehicle info for
 * that unit. Entries hold a unit identifier, which is looked up in the catalogue on use, next to
 * the counters that the rows and trade buttons are drawn from. The host or a single player pays
 * and changes the counters in ChangeCounters, which also queues an event for peers; a client sends
 * a request and follows the host's events. LoadLayout must bind the list before rows can exist.
 */
#include "gui/hud/vehicle_browser.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/utility.h"
#include "game/missions/mission.h"
#include "game/multiplayer/freeplay_events.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/net_event_record.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/objectives.h"
#include "gui/hud/vehicle_info.h"
#include "net/mp_events_freeplay.h"
#include "net/netarchive.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"
#include "ui/time.h"
#include "ui/transform.h"

namespace {

// The freeplay rules of the browsers apply: a game in freeplay whose controller was not started
// as the campaign kind.
bool VehicleBrowserFreeplay() {
  const Game* game = Game::Get();
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  return game != nullptr && game->IsFreeplayStyle() && freeplay != nullptr && freeplay->GetStartKind() != 2;
}

bool VehicleBrowserHostingPeers() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsHostingPeers();
}

// A unit that may be ordered: it has a variant for the running game that is not hidden.
bool VehicleBrowserOrderable(const EVehicleUnit* unit) {
  // The variant depends on the running game, so one unit can be orderable in one game and not in
  // another.
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  return variant != nullptr && !variant->mHidden;
}

void VehicleBrowserSetVisible(UIElement* element, bool visible) {
  if (element == nullptr) return;
  if (visible)
    element->WakeUp();
  else
    element->Sleep();
}

void VehicleBrowserDefaultMouse(float& x, float& y) {
  // Without a manager the pointer stays far outside any window, so an open browser counts as not
  // hovered and its close countdown runs.
  x = y = -1.0e6f;
  if (const UIManager* manager = UIManager::Get()) manager->GetMousePosition(x, y);
}

// One query for all browsers; SetMouseQuery replaces it, and null brings the default back.
CTrvVehicleBrowser::MouseQuery gVehicleBrowserMouse = &VehicleBrowserDefaultMouse;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries

const EVehicleUnit* VehicleListEntry::GetUnit() const {
  // Looked up on each call, so the answer follows a changed identifier. Null for an empty
  // identifier, a missing catalogue or an unknown unit; callers have to check.
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  return catalogue != nullptr && !unitId.IsEmpty() ? catalogue->FindVehicle(unitId) : nullptr;
}

const EVehicleVariant* VehicleListEntry::GetVariant() const {
  const EVehicleUnit* unit = GetUnit();
  return unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The list

VehicleListEntry* UITrvVehicleList::GetEntry(int index) const {
  // Callers pass the selection or an index from the network unchecked and rely on null for one
  // outside the list.
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  return mEntries[static_cast<std::size_t>(index)].get();
}

void UITrvVehicleList::ClearEntries() {
  mEntries.clear();
  ClearSelection();
  Refresh(true);
}

// Builds new entries, so the counters, locks and flight times of the old ones are lost and
// pointers obtained from GetEntry become invalid. Without a catalogue the list ends up empty.
void UITrvVehicleList::Fill(const BLWString& department, bool highlightNew) {
  mDepartment = department;
  mEntries.clear();
  ClearSelection();
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const int32_t departmentIndex = EUnitCatalogue::GetDepartmentIndex(department);
  if (catalogue != nullptr) {
    for (const auto& unit : catalogue->GetVehicles()) {
      // A unit needs a variant for the running game, the right department and availability. A
      // hidden variant still gets a row, which SetItem disables.
      if (EUnitCatalogue::GetCurrentVariant(*unit) == nullptr || unit->mDepartment != departmentIndex ||
          !EUnitCatalogue::IsUnitAvailable(*unit))
        continue;
      auto entry = std::make_unique<VehicleListEntry>();
      entry->unitId = unit->mId;
      // A row blinks only if the caller asks for it, the unit is new for the mission and the
      // console variable allows it.
      entry->highlight =
          highlightNew && EUnitCatalogue::IsNewForMission(*unit) && zq_highlightnewvehicles.GetBool();
      // Taken before the entry is added, so it equals the position: the first entry gets 0, the
      // second 1. Later calls pass this index to UpdateElement and GetEntry.
      entry->index = GetEntryCount();
      entry->list = this;
      mEntries.push_back(std::move(entry));
    }
  }
  mLastRefresh = 0.0f;
  RefreshFreeplay();
  Refresh(true);
}

// Redraws the rows at most once per kRefreshSeconds, which brings counters to the screen that were
// changed without an UpdateElement call, as RefreshFreeplayStock does. Outside freeplay it does
// nothing.
void UITrvVehicleList::RefreshFreeplay() {
  if (!VehicleBrowserFreeplay()) return;
  const float now = UIGetFrameTimes().runningTime;
  if (now - mLastRefresh < kRefreshSeconds) return;
  for (int i = 0; i < GetEntryCount(); ++i) UpdateElement(i);
  mLastRefresh = now;
}

void UITrvVehicleList::Update() {
  UIList::Update();
  RefreshFreeplay();
}

bool UITrvVehicleList::HandleEvent(const UIEvent& event) {
  // The wheel is tried first; the base list sees only what scrolling did not use.
  if (ScrollByWheel(event)) return true;
  return UIList::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The rows

bool UITrvVehicleListElement::PostLoad() {
  TrvLayoutBinder bind(*this, "UITrvVehicleListElement");
  bind.Required("btnSelect", mSelect);
  bind.Required("textPrice", mPrice);
  bind.Required("textCount", mCount);
  bind.Required("textFlightTime", mFlightTime);
  if (!bind.Ok()) return false;
  // Both texts start hidden; SetItem wakes them when the row has something to show there.
  mCount->Sleep();
  mFlightTime->Sleep();
  return true;
}

void UITrvVehicleListElement::Update() {
  UIContainer::Update();
  if (mSelect == nullptr) return;
  // The hovered or pressed row is moved to the front of its parent, so that a neighbouring row it
  // overlaps does not cover it.
  const int state = mSelect->GetState();
  if (state != kUIStateHighlighted && state != kUIStatePressed) return;
  if (auto* list = dynamic_cast<UIContainer*>(GetParent())) list->BringChildToFront(this);
}

// Draws the whole row from its entry. Rows can be given another entry at any refresh, so each part
// is set in both directions: what one entry enables, shows or fills, the next must disable, hide
// or empty.
void UITrvVehicleListElement::SetItem(UIList* list, int index, int row, bool selected) {
  mEntryIndex = index;
  auto* vehicleList = dynamic_cast<UITrvVehicleList*>(list);
  const VehicleListEntry* entry = vehicleList != nullptr ? vehicleList->GetEntry(index) : nullptr;
  if (entry == nullptr || mSelect == nullptr) {
    UIListElement::SetItem(list, index, row, selected);
    return;
  }
  const EVehicleUnit* unit = entry->GetUnit();
  const EVehicleVariant* variant = entry->GetVariant();
  if (entry->unavailable || !VehicleBrowserOrderable(unit)) {
    mSelect->Disable();
    // The flight time appears only on a row that cannot be ordered, and a negative value means
    // there is none. For 125 seconds the format receives 2 and 5.
    if (entry->flightTime >= 0) {
      // A translated format: only its integer conversions take the two numbers.
      const BLWString format = UILookupText(BLWString(u"ID_PLANE_DURATION"));
      mFlightTime->SetText(UIFormatText(format.GetText(), {entry->flightTime / 60, entry->flightTime % 60}));
      mFlightTime->WakeUp();
    } else {
      mFlightTime->Sleep();
    }
  } else {
    mFlightTime->Sleep();
    // A lock wins over availability: a locked row is not enabled here and is disabled below,
    // whichever branch ran.
    if (!entry->locked) mSelect->Enable();
  }
  if (entry->locked) mSelect->Disable();
  if (unit != nullptr) {
    const char16_t* const kStates[4] = {u"%s/browser_dis.dds", u"%s/browser_on.dds", u"%s/browser_ov.dds",
                                        u"%s/browser_cl.dds"};
    // The unit's folder ends in a separator; the pictures' names add their own.
    BLWString folder = unit->mFolder;
    // Strips every trailing slash of either kind, so "units/a/" becomes "units/a" and the picture
    // "units/a/browser_on.dds". Without this the path would hold a double separator.
    while (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == u'/' || folder[folder.GetLength() - 1] == u'\\'))
      folder = folder.Left(folder.GetLength() - 1);
    // The position in kStates is the button's image state, so the order of the four names matters.
    for (int state = 0; state < 4; ++state)
      mSelect->SetStateImage(UIFormatText(kStates[state], {folder}), state);
  }
  mSelect->SetBlinking(entry->highlight, true);
  // A unit without a variant gets an empty price and tooltip instead of keeping those of the entry
  // drawn here before.
  if (variant != nullptr) {
    mPrice->SetText(FormatGroupedNumber(variant->mPrice, false));
    mSelect->SetTooltip(variant->mTexts.mTooltipTextId);
  } else {
    mPrice->SetText(BLWString());
    mSelect->SetTooltip(BLWString());
  }
  if (VehicleBrowserFreeplay()) {
    // Vehicles in the depot and on the map count together: 1 and 2 show as 3. A sum of zero is
    // drawn in red.
    const int owned = entry->inDepot + entry->onMap;
    mCount->WakeUp();
    mCount->SetText(BLWString::FromFormat(u"%d", owned));
    mCount->SetTextColor(owned != 0 ? BLColor(255, 255, 255, 255) : BLColor(255, 0, 0, 255));
  } else {
    mCount->Sleep();
  }
  // The base class does its part last here and in the early return above, so it runs once on
  // either path.
  UIListElement::SetItem(list, index, row, selected);
}

// Selects the pressed row and ends its blinking: the highlight is cleared first, then
// UpdateElement redraws the row without it. The browser's own handler reads this selection
// afterwards.
bool UITrvVehicleListElement::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mSelect) {
    auto* list = dynamic_cast<UITrvVehicleList*>(GetParent());
    if (list != nullptr && list->GetEntry(mEntryIndex) != nullptr) {
      list->SetSelected(mEntryIndex);
      list->GetEntry(mEntryIndex)->highlight = false;
      list->UpdateElement(mEntryIndex);
    }
    return true;
  }
  return UIContainer::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The browser

void CTrvVehicleBrowser::SetMouseQuery(MouseQuery query) {
  gVehicleBrowserMouse = query != nullptr ? query : &VehicleBrowserDefaultMouse;
}

// Drops the bound pointers before the base class clears the window, so that later calls find null
// rather than an element that is gone. The department is kept, which lets a new LoadLayout fill
// the list again.
void CTrvVehicleBrowser::Clear() {
  mList = nullptr;
  mCloseButton = nullptr;
  mChooseVehicle = nullptr;
  mChoosePersonnel = nullptr;
  for (UIElement*& button : mActionButtons) button = nullptr;
  mLayoutLoaded = false;
  CTrvBaseWindow::Clear();
}

bool CTrvVehicleBrowser::LoadLayout() {
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvVehicleBrowser");
  bind.Required("btnClose", mCloseButton);
  bind.Required("textChooseVehicle", mChooseVehicle);
  bind.Required("textChoosePers", mChoosePersonnel);
  bind.Required("listVehicles", mList);
  // Names and buttons are paired by index, so kActionButtonNames must keep the order of the
  // constants such as kFreeplayBuy that index mActionButtons.
  for (int i = 0; i < kActionButtons; ++i) bind.Required(kActionButtonNames[i], mActionButtons[i]);
  // One missing element fails the whole layout; Clear then removes what was already bound, so no
  // half-bound window remains.
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  SetSlide(0.0f, 0.0f, kClosedX, 0.0f, kSlideSeconds, false);
  // Kept to the top left corner of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMin, kUIEdgeMin);
  mLayoutLoaded = true;
  mActionButtons[kHelpEquip]->Sleep();
  // The action buttons start disabled. UpdateTradeButtons enables the buy and sell buttons once a
  // row is selected and the trade is possible.
  for (UIElement* button : mActionButtons)
    if (auto* selectable = dynamic_cast<UISelectable*>(button)) selectable->Disable();
  // A list refilled before the layout existed is filled again now.
  if (!mDepartment.IsEmpty()) mList->Fill(mDepartment, mHighlightNew);
  return true;
}

void CTrvVehicleBrowser::SetDepartment(const BLWString& department) {
  // The same name in another case counts as no change, which spares the list a refill and keeps
  // the counters of its entries.
  if (BLWideCompareNoCase(department.GetText(), mDepartment.GetText()) == 0) return;
  mDepartment = department;
  FillList(false);
}

// May be called before the layout exists: the department is remembered and LoadLayout fills the
// list later.
void CTrvVehicleBrowser::FillList(bool highlightNew) {
  if (mList != nullptr) mList->Fill(mDepartment, highlightNew);
  UpdateTradeButtons();
}

// Refills the list even when the flag does not change, because the highlight of an entry is
// decided while it is created.
void CTrvVehicleBrowser::SetHighlightNew(bool on) {
  mHighlightNew = on;
  FillList(on);
}

// Closes the window by itself after the pointer has been away for kCloseSeconds. A pointer over
// the window restarts the full time, and a timer at 0 means no countdown is running.
void CTrvVehicleBrowser::Update() {
  CTrvBaseWindow::Update();
  if (mLayoutLoaded && IsShown()) {
    float x = 0.0f, y = 0.0f;
    gVehicleBrowserMouse(x, y);
    UITransform absolute;
    GetAbsoluteTransform(absolute);
    // The query answers in screen coordinates while the window's transform is in virtual ones, so
    // the position is converted first.
    if (absolute.Contains(UIManager::ScreenToVirtualX(x), UIManager::ScreenToVirtualY(y))) {
      mCloseTimer = kCloseSeconds;
    } else if (mCloseTimer != 0.0f) {
      const CTrvVehicleInfo* info = TRVInterface::gVehicleInfo;
      const Game* game = Game::Get();
      // An open vehicle info or an order being placed pauses the countdown; it goes on later from
      // the time that was left.
      const bool infoBusy =
          (info != nullptr && info->IsShown()) || (game != nullptr && game->IsOrderPlacement());
      if (!infoBusy) {
        mCloseTimer -= UIGetFrameTimes().frameTime;
        // With 0.01 s left and a frame of 0.016 s the timer falls to -0.006, is set to 0, and the
        // window closes.
        if (mCloseTimer <= 0.0f) {
          mCloseTimer = 0.0f;
          SlideOut();
        }
      }
    }
  }
  // A browser without rows does not stay open, whatever the timer says.
  if ((mList == nullptr || mList->GetEntryCount() == 0) && IsShown()) SlideOut();
  VehicleBrowserSetVisible(mChoosePersonnel, mPersonnelPrompt);
  UpdateTradeButtons();
}

// Starts the close countdown and brings the action buttons back, which a row press had hidden.
void CTrvVehicleBrowser::SlideIn(float delay) {
  CTrvBaseWindow::SlideIn(delay);
  mCloseTimer = kCloseSeconds;
  if (mChooseVehicle != nullptr) mChooseVehicle->WakeUp();
  mPersonnelPrompt = true;
  if (!mButtonsShown) SetButtonsShown(true);
  // The objectives window makes room for a browser that opens now; a delayed opening (the
  // interface bringing the HUD back after a cut scene) leaves it as the interface restores it.
  if (delay > 0.0f) return;
  CTrvObjectives* objectives = TRVInterface::gObjectives;
  // A negative slide rate means the objectives window is already closing, and toggling it now
  // would interfere with that.
  const bool collapsing = objectives != nullptr && objectives->IsSliding() && objectives->GetRate() < 0.0f;
  if (objectives != nullptr && !objectives->IsSleeping() && objectives->IsShown() && !collapsing) {
    // A peeking objectives window is slid out completely; otherwise its open state is toggled.
    if (!objectives->IsPeeking())
      objectives->ToggleOpen();
    else
      objectives->SlideOut();
  }
}

// Takes the vehicle info along and drops the selection, so the next opening starts without a
// chosen row. Setting the timer to 0 ends the countdown in Update.
void CTrvVehicleBrowser::SlideOut() {
  CTrvBaseWindow::SlideOut();
  if (mList != nullptr) mList->ClearSelection();
  if (CTrvVehicleInfo* info = TRVInterface::gVehicleInfo) info->SlideOut();
  mCloseTimer = 0.0f;
}

void CTrvVehicleBrowser::SetButtonsShown(bool show) {
  // Only repeated showing is skipped. Hiding runs each time, because HandleEvent wakes the trade
  // buttons on their own while mButtonsShown is false.
  if (mButtonsShown && show) return;
  static constexpr int kShown[] = {kHelpVehicle, kCountUp, kCountDown, kFreeplayBuy, kFreeplaySell};
  for (int which : kShown) VehicleBrowserSetVisible(mActionButtons[which], show);
  // The equipment help is hidden together with the others but is not woken with them.
  if (!show) VehicleBrowserSetVisible(mActionButtons[kHelpEquip], false);
  mButtonsShown = show;
}

// Handles the window's own buttons first, then lets the container process the event, and finally
// reacts to a row press that was handled there.
bool CTrvVehicleBrowser::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr && event.sender == mCloseButton) {
    // The tutorial's row lock keeps the browser open.
    if (mRowsLocked) return true;
    SlideOut();
    return true;
  }
  // The buy and sell buttons trade one vehicle of the selected row.
  if (event.code == kUIEventClick && event.sender != nullptr && mList != nullptr) {
    // The selection is passed on as it is; the trade methods return without effect when it names
    // no entry.
    if (event.sender == mActionButtons[kFreeplayBuy] || event.sender == mActionButtons[kFreeplaySell]) {
      const int selected = mList->GetSelected();
      if (event.sender == mActionButtons[kFreeplayBuy])
        BuyVehicle(selected);
      else
        SellVehicle(selected);
      UpdateTradeButtons();
      return true;
    }
  }
  if (!UIContainer::HandleEvent(event)) return false;
  if (event.code != kUIEventPressed) return true;
  // A row's button has the row element as its parent, which is how a row press is told from
  // presses of other buttons.
  const UIElement* parent = event.sender != nullptr ? event.sender->GetParent() : nullptr;
  if (parent == nullptr || dynamic_cast<const UITrvVehicleListElement*>(parent) == nullptr) return true;
  // The selection is read only after the container handled the event, since the row's handler is
  // what sets it.
  const VehicleListEntry* entry = mList != nullptr ? mList->GetEntry(mList->GetSelected()) : nullptr;
  if (CTrvVehicleInfo* info = TRVInterface::gVehicleInfo)
    if (entry != nullptr) info->ShowUnit(entry->unitId);
  // From here the vehicle info takes over: the browser's action buttons and close button are put
  // away.
  SetButtonsShown(false);
  if (mCloseButton != nullptr) mCloseButton->Sleep();
  mPersonnelPrompt = true;
  // The trade buttons stay with the row in freeplay.
  if (VehicleBrowserFreeplay()) {
    VehicleBrowserSetVisible(mActionButtons[kFreeplayBuy], true);
    VehicleBrowserSetVisible(mActionButtons[kFreeplaySell], true);
  }
  UpdateTradeButtons();
  return true;
}

// Decides whether the two trade buttons can be used. Both need freeplay, a running mission and a
// selected row; buying also needs the money and CanBuyMore, selling a vehicle in the depot. One
// that is out on the map cannot be sold.
void CTrvVehicleBrowser::UpdateTradeButtons() {
  auto* buy = dynamic_cast<UISelectable*>(mActionButtons[kFreeplayBuy]);
  auto* sell = dynamic_cast<UISelectable*>(mActionButtons[kFreeplaySell]);
  if (buy == nullptr || sell == nullptr || mList == nullptr) return;
  const int selected = mList->GetSelected();
  const VehicleListEntry* entry = mList->GetEntry(selected);
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  const bool freeplay = VehicleBrowserFreeplay() && entry != nullptr && mission != nullptr;
  const bool canBuy = freeplay && CanBuyMore(*entry) && mission->GetMoney() >= GetBuyPrice(selected);
  const bool canSell = freeplay && entry->inDepot > 0;
  // Update calls this every frame, so a button is touched only when its state differs from the
  // wanted one.
  if (canBuy != !buy->IsDisabled()) canBuy ? buy->Enable() : buy->Disable();
  if (canSell != !sell->IsDisabled()) canSell ? sell->Enable() : sell->Disable();
}

// Compares with the prototype of the entry's current variant, ignoring case. An entry without a
// variant is never found, and the first match wins.
VehicleListEntry* CTrvVehicleBrowser::FindEntry(const BLWString& prototype) const {
  if (mList == nullptr) return nullptr;
  for (int i = 0; i < mList->GetEntryCount(); ++i) {
    VehicleListEntry* entry = mList->GetEntry(i);
    const EVehicleVariant* variant = entry->GetVariant();
    if (variant != nullptr && BLWideCompareNoCase(variant->mPrototype.GetText(), prototype.GetText()) == 0)
      return entry;
  }
  return nullptr;
}

VehicleListEntry* CTrvVehicleBrowser::FindEntryByUnitId(const BLWString& unitId) const {
  if (mList == nullptr) return nullptr;
  for (int i = 0; i < mList->GetEntryCount(); ++i) {
    VehicleListEntry* entry = mList->GetEntry(i);
    const EVehicleVariant* variant = entry->GetVariant();
    // The identifier compared is the variant's mUnitId, not the unitId stored in the entry.
    if (variant != nullptr && BLWideCompareNoCase(variant->mUnitId.GetText(), unitId.GetText()) == 0) return entry;
  }
  return nullptr;
}

// Independent of the row lock: SetItem looks at both flags, so unlocking the rows does not make an
// unavailable unit orderable.
void CTrvVehicleBrowser::SetUnitAvailable(const BLWString& unitId, bool available) {
  VehicleListEntry* entry = FindEntryByUnitId(unitId);
  if (entry == nullptr) return;
  entry->unavailable = !available;
  mList->UpdateElement(entry->index);
}

void CTrvVehicleBrowser::SetUnitFlightTime(const BLWString& unitId, float seconds) {
  VehicleListEntry* entry = FindEntryByUnitId(unitId);
  if (entry == nullptr || !std::isfinite(seconds)) return;
  // Part of a second counts as a whole one: 61.2 becomes 62, which the row shows as 1 and 2.
  const auto value = static_cast<int32_t>(std::floor(std::ceil(seconds) + 0.5f));
  // A time that is set repeatedly redraws the row only when the whole second changes.
  if (value == entry->flightTime) return;
  entry->flightTime = value;
  mList->UpdateElement(entry->index);
}

void CTrvVehicleBrowser::SetUnitHighlight(const BLWString& unitId, bool on) {
  VehicleListEntry* entry = FindEntryByUnitId(unitId);
  if (entry == nullptr) return;
  entry->highlight = on;
  mList->UpdateElement(entry->index);
}

// Takes only the depot counters from the base; onMap stays as it is. No row is redrawn here: the
// list's periodic refresh does that.
void CTrvVehicleBrowser::RefreshFreeplayStock() {
  if (mList == nullptr) return;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  for (int i = 0; i < mList->GetEntryCount(); ++i) {
    VehicleListEntry* entry = mList->GetEntry(i);
    const EVehicleVariant* variant = entry->GetVariant();
    const int32_t stock =
        variant != nullptr && freeplay != nullptr ? freeplay->GetBaseVehicleCount(variant->mPrototype) : 0;
    // A prototype the base does not hold (-1) has none in the depot.
    entry->inDepot = stock > 0 ? stock : 0;
  }
}

void CTrvVehicleBrowser::RebindUnits() {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (mList == nullptr || catalogue == nullptr) return;
  int n = 0;
  for (const auto& unit : catalogue->GetVehicles()) {
    if (!EUnitCatalogue::IsUnitAvailable(*unit)) continue;
    // Units beyond the last entry have no row to go to.
    if (n >= mList->GetEntryCount()) break;
    mList->GetEntry(n)->unitId = unit->mId;
    ++n;
  }
  mList->Refresh(true);
}

int CTrvVehicleBrowser::CountOwnedVehicles() const {
  int owned = 0;
  if (mList == nullptr) return 0;
  for (int i = 0; i < mList->GetEntryCount(); ++i) {
    const VehicleListEntry* entry = mList->GetEntry(i);
    owned += entry->inDepot + entry->onMap;
  }
  return owned;
}

bool CTrvVehicleBrowser::HasEntries() const { return mList != nullptr && mList->GetEntryCount() > 0; }

// The single way for trades, orders, returns and losses to change the counters. The deltas are
// added before anything is sent, so the local row is right even if no event can be made.
void CTrvVehicleBrowser::ChangeCounters(int index, int depotDelta, int mapDelta, int32_t eventType) {
  VehicleListEntry* entry = mList != nullptr ? mList->GetEntry(index) : nullptr;
  if (entry == nullptr) return;
  entry->inDepot += depotDelta;
  entry->onMap += mapDelta;
  mList->UpdateElement(index);
  if (VehicleBrowserHostingPeers()) {
    // The list's event in its network form: the list by name through the string table.
    std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(eventType);
    if (auto* listEvent = dynamic_cast<Net::MPVehicleListEvent*>(event.get())) {
      // Peers find the entry by department name and index, so their list must have the same
      // entries in the same order.
      listEvent->mList = mList->GetDepartment().ToNarrow();
      listEvent->mEntry = index;
      Game::Get()->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
    }
  } else if (eventType == MPE_VEHICLE_REMOVE_DESTROYED || eventType == MPE_VEHICLE_BOUGHT ||
             eventType == MPE_VEHICLE_SOLD) {
    if (CTrvVehicleInfo* info = TRVInterface::gVehicleInfo)
      if (info->IsShown()) info->RefreshPrices();
  }
}

// An order moves one vehicle from the depot to the map and a return moves it back: 2 and 1 become
// 1 and 2, and the owned sum stays 3. A purchase raises the sum by one; a loss or a sale lowers it
// by one.
void CTrvVehicleBrowser::OnVehicleOrdered(int index) { ChangeCounters(index, -1, 1, MPE_VEHICLE_ORDERED); }
void CTrvVehicleBrowser::OnVehicleReturned(int index) { ChangeCounters(index, 1, -1, MPE_VEHICLE_RETURNED); }
void CTrvVehicleBrowser::OnVehicleRemoved(int index) { ChangeCounters(index, 0, -1, MPE_VEHICLE_REMOVE_DESTROYED); }
void CTrvVehicleBrowser::OnVehicleBought(int index) { ChangeCounters(index, 1, 0, MPE_VEHICLE_BOUGHT); }
void CTrvVehicleBrowser::OnVehicleSold(int index) { ChangeCounters(index, -1, 0, MPE_VEHICLE_SOLD); }

// Rounds to the nearest whole amount: a price of 1999 with a factor of 0.75 is 1499.25 and becomes
// 1499. Without freeplay data the factor is 1, and an index without an entry or variant costs 0.
int32_t CTrvVehicleBrowser::GetBuyPrice(int index) const {
  const VehicleListEntry* entry = mList != nullptr ? mList->GetEntry(index) : nullptr;
  const EVehicleVariant* variant = entry != nullptr ? entry->GetVariant() : nullptr;
  if (variant == nullptr) return 0;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const float factor = freeplay != nullptr ? freeplay->GetBuyFactor() : 1.0f;
  return static_cast<int32_t>(std::floor(static_cast<float>(variant->mPrice) * factor + 0.5f));
}

int32_t CTrvVehicleBrowser::GetSellRefund(int index) const {
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const float factor = freeplay != nullptr ? freeplay->GetSellFactor() : 0.5f;
  return static_cast<int32_t>(std::floor(factor * static_cast<float>(GetBuyPrice(index)) + 0.5f));
}

// The host also comes through here for a client's request, by way of Execute, so the money is
// checked at this point and not only by the button.
void CTrvVehicleBrowser::BuyVehicle(int index) {
  Game* game = Game::Get();
  if (game == nullptr || mList == nullptr || mList->GetEntry(index) == nullptr) return;
  if (!session_kind::IsClient(game->GetSessionKind())) {
    EMission* mission = game->GetMission();
    const int32_t price = GetBuyPrice(index);
    if (mission == nullptr || mission->GetMoney() < price) return;
    mission->SpendMoney(price);
    OnVehicleBought(index);
  }
  // A playing client changes neither money nor counters here; it names the list and the index and
  // waits for the host's event.
  if (session_kind::IsPlayingClient(game->GetSessionKind()))
    game->QueueNetEventSecondary(
        std::make_unique<MPVehicleBrowserEvent>(MPE_BUY_VEHICLE, mList->GetDepartment(), index));
}

void CTrvVehicleBrowser::SellVehicle(int index) {
  Game* game = Game::Get();
  if (game == nullptr || mList == nullptr || mList->GetEntry(index) == nullptr) return;
  if (!session_kind::IsClient(game->GetSessionKind())) {
    EMission* mission = game->GetMission();
    if (mission == nullptr) return;
    // A refund is booked as negative spending.
    mission->SpendMoney(-GetSellRefund(index));
    OnVehicleSold(index);
  }
  if (session_kind::IsPlayingClient(game->GetSessionKind()))
    game->QueueNetEventSecondary(
        std::make_unique<MPVehicleBrowserEvent>(MPE_SELL_VEHICLE, mList->GetDepartment(), index));
}

bool CTrvVehicleBrowser::CanBuyMore(const VehicleListEntry& entry) {
  // With none in the depot or on the map a purchase is open for any prototype. After that,
  // kSingleVehiclePrototype is the one kind that may not be owned twice.
  if (entry.inDepot + entry.onMap <= 0) return true;
  const EVehicleVariant* variant = entry.GetVariant();
  return variant == nullptr || BLWideCompareNoCase(variant->mPrototype.GetText(), kSingleVehiclePrototype) != 0;
}

// Called with the prototype of a vehicle that left the map.
void CTrvVehicleBrowser::OnVehicleLeft(const BLWString& prototype, bool lost) {
  if (!VehicleBrowserFreeplay()) return;
  // The totals count each vehicle, including one whose prototype has no row in this browser.
  ++(lost ? mVehiclesLost : mVehiclesReturned);
  const VehicleListEntry* entry = FindEntry(prototype);
  if (entry == nullptr) return;
  if (lost)
    OnVehicleRemoved(entry->index);
  else
    OnVehicleReturned(entry->index);
}

// Also sets mRowsLocked, which makes HandleEvent swallow the close button's click.
void CTrvVehicleBrowser::LockRowsExcept(int index) {
  mRowsLocked = true;
  if (mList == nullptr) return;
  for (int i = 0; i < mList->GetEntryCount(); ++i) mList->GetEntry(i)->locked = i != index;
  mList->Refresh(true);
}

// No row has the index -2, so the exception matches nothing and every row is locked.
void CTrvVehicleBrowser::LockAllRows() { LockRowsExcept(-2); }

// Clears the lock flags alone; the refresh lets SetItem decide anew which rows can be used.
void CTrvVehicleBrowser::UnlockRows() {
  mRowsLocked = false;
  if (mList == nullptr) return;
  for (int i = 0; i < mList->GetEntryCount(); ++i) mList->GetEntry(i)->locked = false;
  mList->Refresh(true);
}

// ---------------------------------------------------------------------------------------------
// Network events

namespace {

MPEventValues VehicleBrowserEventValues(int32_t type, const BLWString& department, int32_t index) {
  MPEventValues values;
  values.type = type;
  values.text = department;
  values.integer = index;
  return values;
}

// The message body does not contain its type, so each receiver is made for one type and passes it
// to Read. A request that was read but refused still answers true.
template <int32_t Type>
bool VehicleBrowserReceive(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<MPVehicleBrowserEvent> event = MPVehicleBrowserEvent::Read(message, Type);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

struct VehicleBrowserReceiver {
  int32_t type;
  NetEventReceiver receiver;
};

// The players' requests; the counter events (61 to 65) reach the lists through the network
// link's handler (VehicleBrowserLists).
constexpr VehicleBrowserReceiver kVehicleBrowserReceivers[] = {
    {MPE_BUY_VEHICLE, &VehicleBrowserReceive<MPE_BUY_VEHICLE>},
    {MPE_SELL_VEHICLE, &VehicleBrowserReceive<MPE_SELL_VEHICLE>},
};

// The HUD's lists by name for the host's counter events.
class VehicleBrowserLists final : public freeplay_events::VehicleLists {
 public:
  bool Apply(int32_t type, const BLString& list, int32_t entry) override {
    // The range test relies on the counter types being consecutive from ordered to sold. Requests
    // to buy or sell are turned away here.
    if (type < MPE_VEHICLE_ORDERED || type > MPE_VEHICLE_SOLD) return false;
    // The sender -1 stands for the host; Execute applies counter events for no other sender.
    return MPVehicleBrowserEvent(type, list.ToWide(), entry).Execute(-1);
  }
};
VehicleBrowserLists gVehicleBrowserLists;

}  // namespace

MPVehicleBrowserEvent::MPVehicleBrowserEvent(int32_t type, const BLWString& department, int32_t index)
    : MPEvent(VehicleBrowserEventValues(type, department, index)) {}

void MPVehicleBrowserEvent::Write(BLArchive& archive) const {
  archive.WriteWString(GetDepartment());
  archive.WriteInt32(GetIndex());
}

// The caller supplies the type. A failed read, an overlong department or a type outside the
// browser's range gives null, and Read's order must stay that of Write.
std::unique_ptr<MPVehicleBrowserEvent> MPVehicleBrowserEvent::Read(BLArchive& archive, int32_t type) {
  BLWString department;
  int32_t index = -1;
  archive.ReadWString(department);
  // Checked before the index is read, so an overlong name is reported as such.
  if (!archive.HasFailed() && department.GetLength() > kMaxDepartmentLength) {
    BLConsolePrintf("?vehicle browser event: the department is too long");
    return nullptr;
  }
  archive.ReadInt32(index);
  if (archive.HasFailed()) {
    BLConsolePrintf("?vehicle browser event: the message could not be read");
    return nullptr;
  }
  if (type < MPE_BUY_VEHICLE || type > MPE_VEHICLE_SOLD) return nullptr;
  return std::make_unique<MPVehicleBrowserEvent>(type, department, index);
}

// Handles two directions: requests from a player to the host, and counter events from the host to
// a client. Each is refused on the wrong side.
bool MPVehicleBrowserEvent::Execute(int32_t senderSlot) const {
  const Game* game = Game::Get();
  if (game == nullptr) return false;
  CTrvVehicleBrowser* browser = TRVInterface::FindVehicleBrowser(GetDepartment());
  const UITrvVehicleList* list = browser != nullptr ? browser->GetList() : nullptr;
  // An unknown department or an index outside the list is ignored.
  if (list == nullptr || list->GetEntry(GetIndex()) == nullptr) return false;
  const int32_t type = GetType();
  if (type == MPE_BUY_VEHICLE || type == MPE_SELL_VEHICLE) {
    // Only the host acts on a request, and only for a sender who may order now.
    if (!game->IsHostSession() || senderSlot < 0 || senderSlot >= Game::kPlayerSlots) return false;
    // A negative turn player means no one's turn restricts the trade; otherwise the sender must be
    // the one whose turn it is.
    const int turn = game->GetTurnPlayer();
    if (turn >= 0 && turn != senderSlot) return false;
    if (type == MPE_BUY_VEHICLE)
      browser->BuyVehicle(GetIndex());
    else
      browser->SellVehicle(GetIndex());
    return true;
  }
  // The counters follow the host only.
  if (!session_kind::IsClient(game->GetSessionKind()) || senderSlot != -1) return false;
  switch (type) {
    case MPE_VEHICLE_ORDERED: browser->OnVehicleOrdered(GetIndex()); break;
    case MPE_VEHICLE_RETURNED: browser->OnVehicleReturned(GetIndex()); break;
    case MPE_VEHICLE_REMOVE_DESTROYED: browser->OnVehicleRemoved(GetIndex()); break;
    case MPE_VEHICLE_BOUGHT: browser->OnVehicleBought(GetIndex()); break;
    case MPE_VEHICLE_SOLD: browser->OnVehicleSold(GetIndex()); break;
    default: return false;
  }
  return true;
}

// Installs or removes both ways in: the counter events' list handler and the two request
// receivers. Removal leaves alone whatever has since been replaced by something else.
void MPVehicleBrowserEvent::InstallReceivers(bool install) {
  if (install) {
    freeplay_events::SetVehicleLists(&gVehicleBrowserLists);
  } else if (freeplay_events::GetVehicleLists() == &gVehicleBrowserLists) {
    freeplay_events::SetVehicleLists(nullptr);
  }
  for (const VehicleBrowserReceiver& r : kVehicleBrowserReceivers) {
    if (install)
      SetNetEventReceiver(r.type, r.receiver);
    else if (GetNetEventReceiver(r.type) == r.receiver)
      SetNetEventReceiver(r.type, nullptr);
  }
}

namespace {

// Searches the browsers in their order and returns the first entry found. The pointer is valid
// only until that list is filled again.
VehicleListEntry* VehicleBrowserOrderEntry(const BLWString& unitId) {
  for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (VehicleListEntry* entry = browser != nullptr ? browser->FindEntryByUnitId(unitId) : nullptr) return entry;
  return nullptr;
}

}  // namespace

// Leaves the counter untouched and answers false when no browser lists the unit.
bool GetBrowsersOrderCounter(const BLWString& unitId, int32_t& counter) {
  const VehicleListEntry* entry = VehicleBrowserOrderEntry(unitId);
  if (entry == nullptr) return false;
  counter = entry->inDepot;
  return true;
}

// Sets the depot count directly, without payment or a network event, and redraws the row.
void SetBrowsersOrderCounter(const BLWString& unitId, int32_t counter) {
  VehicleListEntry* entry = VehicleBrowserOrderEntry(unitId);
  if (entry == nullptr) return;
  entry->inDepot = counter;
  if (entry->list != nullptr) entry->list->UpdateElement(entry->index);
}

// Works through the availability flag, not the row lock, and goes to every browser instead of
// stopping at the first that lists the unit.
void SetBrowsersUnitLocked(const BLWString& unitId, bool locked) {
  for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr) browser->SetUnitAvailable(unitId, !locked);
}
