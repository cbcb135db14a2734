/*
 * Runs the window in which the player crews, counts and orders one vehicle. ShowUnit copies the
 * unit's data into mInfo, and the crew, price and button methods work from that copy. Clicks come
 * in through HandleEvent, change the crew slots or mCount, and end in RefreshPrices, which
 * recomputes the totals and decides which buttons may be pressed. Confirming makes one order per
 * vehicle on the game's order stack and slides the window out. Update keeps counters and
 * money-dependent buttons current while the window is shown, and WakeUp and Sleep bracket a pause
 * of the game.
 */
#include "gui/hud/vehicle_info.h"

#include <cmath>

#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "baselib/utility.h"
#include "game/missions/mission.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/freeplay_dialogs.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/navigator.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/unit_info_bar.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/simple_button.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

Game* VehicleInfoGame() { return Game::Get(); }

// Null without a game, and whatever the game returns otherwise, so callers have to test the
// result.
EMission* VehicleInfoMission() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// Without a mission the money counts as 0. RefreshConfirm wants a total below the money, so a
// vehicle with a price cannot be confirmed then.
int32_t VehicleInfoMoney() {
  const EMission* mission = VehicleInfoMission();
  return mission != nullptr ? mission->GetMoney() : 0;
}

bool VehicleInfoMultiplayer() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

// The local player may order now (the duty rotation of a multiplayer game).
bool VehicleInfoPlayerActive() {
  const Game* game = Game::Get();
  return game != nullptr && game->MayLocalPlayerAct();
}

// Game objects of the prototype in the scene; 0 for an empty name or without a scene.
int VehicleInfoCountInScene(const BLWString& prototype) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || prototype.IsEmpty()) return 0;
  // The narrow copy is a temporary that lives until the end of this statement, long enough for the
  // call but not for keeping its text pointer.
  return scene->CountObjectsOfPrototype(prototype.ToNarrow().GetText());
}

// Unit ids are compared without regard to case, so ids typed differently in data, voice commands
// and tutorial scripts still match.
bool VehicleInfoSameName(const BLWString& a, const BLWString& b) {
  return BLWideCompareNoCase(a.GetText(), b.GetText()) == 0;
}

// Accepts null and elements that cannot be enabled, since the cast gives null for both. An element
// already in the wanted state is left alone, which matters because Update calls this repeatedly.
void VehicleInfoEnable(UIElement* element, bool on) {
  auto* selectable = dynamic_cast<UISelectable*>(element);
  if (selectable == nullptr || on == !selectable->IsDisabled()) return;
  if (on)
    selectable->Enable();
  else
    selectable->Disable();
}

// A null element, or one that is not selectable, counts as disabled.
bool VehicleInfoEnabled(const UIElement* element) {
  const auto* selectable = dynamic_cast<const UISelectable*>(element);
  return selectable != nullptr && !selectable->IsDisabled();
}

// Accepts null, so the freeplay elements can be hidden even before a layout has been loaded.
void VehicleInfoSetShown(UIElement* element, bool on) {
  if (element == nullptr) return;
  if (on)
    element->WakeUp();
  else
    element->Sleep();
}

// The first vehicle browser that is shown.
CTrvVehicleBrowser* VehicleInfoShownBrowser() {
  for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr && browser->IsShown()) return browser;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layout

void CTrvVehicleInfo::Clear() {
  // The pointers go back to null together with mLayoutLoaded. Methods that dereference elements
  // without a null test rely on that flag, so the two must change together.
  mBudget = mRemainingBudget = mVehicleCounter = mTotalPriceText = mPrice = mName = mCountText = nullptr;
  mAddInfoPrice = mAddInfoCounter = mAddInfoName = mParking = nullptr;
  mHelpVehicle = mHelpEquip = mConfirm = mCountUp = mCountDown = nullptr;
  mPersonnelPic = mVehiclePic = mAddInfoBox = mFreeplayBox = mBuy = mSell = nullptr;
  for (auto*& b : mCrewTypes) b = nullptr;
  for (auto*& b : mChosenCrew) b = nullptr;
  for (auto*& b : mEquipment) b = nullptr;
  mRequiredClick = nullptr;
  mLayoutLoaded = false;
  CTrvBaseWindow::Clear();
}

// Binds the layout's named elements to the members and puts the window in its starting state. A
// failed binding undoes everything through Clear, so mLayoutLoaded is set only when the binder
// reports success.
bool CTrvVehicleInfo::LoadLayout() {
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvVehicleInfo");
  // Builds an element name from the fixed letter p and a number. With i = 3, "bntPotCrew%s%d"
  // gives bntPotCrewp3, while "budget_%s" has no place for the number and gives budget_p.
  const auto name = [](const char16_t* format, int i) {
    return UIFormatText(format, {BLWString(u"p"), i}).ToNarrow();
  };
  bind.Required(name(u"budget_%s", 0).GetText(), mBudget);
  bind.Required(name(u"v_name_%s", 0).GetText(), mName);
  for (int i = 0; i < kCrewTypeButtons; ++i) bind.Required(name(u"bntPotCrew%s%d", i).GetText(), mCrewTypes[i]);
  for (int i = 0; i < kChosenCrewButtons; ++i) bind.Required(name(u"bntActCrew%s%d", i).GetText(), mChosenCrew[i]);
  for (int i = 0; i < kEquipmentButtons; ++i) bind.Required(name(u"bntEquip%s%d", i).GetText(), mEquipment[i]);
  bind.Required("textRemainingBudget", mRemainingBudget);
  bind.Required("textVehicleCounter", mVehicleCounter);
  bind.Required("textTotalPrice", mTotalPriceText);
  bind.Required("btnHelpVehicle", mHelpVehicle);
  bind.Required("btnHelpEquip", mHelpEquip);
  bind.Required("btnTargetOk", mConfirm);
  bind.Required("textPrice", mPrice);
  bind.Required("btnCountUp", mCountUp);
  bind.Required("btnCountDown", mCountDown);
  bind.Required("textCount", mCountText);
  bind.Required("personnelPic", mPersonnelPic);
  bind.Required("vehiclePic", mVehiclePic);
  bind.Required("textAddInfoPrice", mAddInfoPrice);
  bind.Required("textAddInfoCounter", mAddInfoCounter);
  bind.Required("textAddInfoName", mAddInfoName);
  bind.Required("boxAddInfoName", mAddInfoBox);
  bind.Required("boxFreeplay", mFreeplayBox);
  bind.Required("btnFreeplayBuy", mBuy);
  bind.Required("btnFreeplaySell", mSell);
  bind.Required("textRemainingParkingSpace", mParking);
  // Checked once after all the bindings, so that a half-bound window is never kept.
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  if (!ui_showvehicleaddinfo.GetBool()) mHelpEquip->Sleep();
  mVehiclePic->Sleep();
  mPersonnelPic->Sleep();
  // The freeplay elements show only in freeplay mode.
  for (UIElement* element : {mFreeplayBox, mBuy, mSell, static_cast<UIElement*>(mParking)}) element->Sleep();
  mLayoutLoaded = true;
  SetSlide(0.0f, 0.0f, kClosedX, 0.0f, kSlideSeconds, false);
  // Kept to the top left corner of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMin, kUIEdgeMin);
  // Loading drops freeplay mode, so SetFreeplayMode(true) has to come after the layout load to
  // have a lasting effect.
  mFreeplay = false;
  mWaitingForTarget = false;
  mPendingShow = false;
  SetOpened();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Showing

void CTrvVehicleInfo::ShowUnit(const BLWString& unitId) {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  ShowUnit(catalogue != nullptr && !unitId.IsEmpty() ? catalogue->FindVehicle(unitId) : nullptr);
}

// Switches the window to a unit. The order matters: mInfo comes first, then the crew buttons get
// their values, then the chosen crew is reset from mInfo, and last the prices are shown.
void CTrvVehicleInfo::ShowUnit(const EVehicleUnit* unit) {
  if (unit == nullptr) return;
  VehicleOrderInfo info;
  // The data is read into a local, so a unit that cannot be turned into order info leaves the
  // window showing what it showed before.
  if (!VehicleOrderInfo::FromUnit(*unit, info)) return;
  if (!IsOpen()) ShowDialog();
  ShowWindow();
  // A window waiting for the top panel opens when the panel has gone back.
  if (!mPendingShow) SetOpened();
  // Filled in even while the window still waits for the top panel, so its contents are ready when
  // Update opens it.
  mInfo = info;
  ShowCrewTypes();
  ResetAll();
  ShowAll();
  PrototypeLookup* lookup = GetPrototypeLookup();
  const Prototype* prototype = lookup != nullptr && !mInfo.prototype.IsEmpty() ? lookup->GetPrototype(mInfo.prototype) : nullptr;
  if (prototype != nullptr)
    if (EMission* mission = VehicleInfoMission()) {
      const auto* vehicle = dynamic_cast<const VehiclePrototype*>(prototype);
      // The mission hears of the selection with the vehicle's task type, or 0 if the prototype is
      // not a vehicle one.
      mission->OnVehicleBrowserSelect(vehicle != nullptr ? vehicle->mTaskType : 0);
    }
}

// Opens the window at once, or first sends an open and resting top panel away and leaves the
// opening to Update. Update calls this method again once the panel has left its open state, and
// the second call then takes the direct path.
void CTrvVehicleInfo::ShowWindow() {
  CTrvTopPanel* panel = TRVInterface::gTopPanel;
  if (panel != nullptr && panel->GetState() == CTrvTopPanel::kOpen && !panel->IsSlidingPanel()) {
    panel->Slide(false);
    // The wake-up below names the UIElement version on purpose: this class's own WakeUp would
    // pause the game while the window is still closed.
    mPendingShow = true;
    // Awake (closed) so that its update sees the panel go.
    if (IsSleeping()) UIElement::WakeUp();
    return;
  }
  mPendingShow = false;
  SlideIn(0.0f);
  WakeUp();
  // Above every shown browser in their common parent.
  UIElement* parent = GetParent();
  UIContainer* container = parent != nullptr ? parent->AsContainer() : nullptr;
  if (container == nullptr) return;
  for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr && browser->IsShown() && browser->GetParent() == parent)
      container->MoveChildBefore(this, browser);
}

// Switches the trading elements on or off. Turning the mode on hides the remaining-budget text,
// and ShowAll keeps it hidden for as long as mFreeplay is set.
void CTrvVehicleInfo::SetFreeplayMode(bool on) {
  if (!on) {
    // A campaign game after a freeplay one shows no trading.
    mFreeplay = false;
    for (UIElement* element : {mFreeplayBox, mBuy, mSell, static_cast<UIElement*>(mParking)})
      VehicleInfoSetShown(element, false);
    return;
  }
  if (mLayoutLoaded) {
    TrvLayoutBinder bind(*this, "CTrvVehicleInfo");
    bind.Required("textRemainingBudget", mRemainingBudget);
    bind.Required("budget_p", mBudget);
    VehicleInfoSetShown(mRemainingBudget, false);
    for (UIElement* element : {mFreeplayBox, mBuy, mSell, static_cast<UIElement*>(mParking)})
      VehicleInfoSetShown(element, true);
  }
  mFreeplay = true;
}

// Empties the chosen crew and builds the unit's default crew. The counters must be zero before
// ResetCrew runs, because AddCrew places each member at slot mChosenCount and adds to the running
// sums.
void CTrvVehicleInfo::ResetAll() {
  for (UITrvSimpleButton* button : mChosenCrew) {
    if (button == nullptr) continue;
    button->Sleep();
    button->ClearValue();
  }
  mChosenCount = 0;
  mSeatsUsed = 0;
  mCrewPriceSum = 0;
  mMoneyLeft = VehicleInfoMoney() - mInfo.price;
  ResetCrew();
  for (int i = 0; i < kCrewTypeButtons; ++i)
    if (mCrewTypes[i] != nullptr && mInfo.crew[i].index >= 0) mCrewTypes[i]->WakeUp();
}

void CTrvVehicleInfo::ShowAll() {
  if (!mLayoutLoaded) return;
  VehicleInfoSetShown(mRemainingBudget, !mFreeplay);
  VehicleInfoSetShown(mHelpVehicle, true);
  VehicleInfoEnable(mHelpVehicle, !mRestricted);
  VehicleInfoSetShown(mHelpEquip, ui_showvehicleaddinfo.GetBool());
  VehicleInfoEnable(mHelpEquip, false);
  RefreshPrices();
}

// Sets the four state pictures and the tooltip of a crew button; it serves both the offered types
// and the chosen slots.
void CTrvVehicleInfo::SetCrewImages(UITrvSimpleButton& button, const CrewSlotInfo& crew) {
  // The portrait's unit folder names the pictures; a crew type without a portrait uses its
  // own unit's folder.
  BLWString folder;
  if (const CTrvInfos* infos = TRVInterface::gInfos)
    if (const InfoPortrait* portrait = infos->FindPortrait(crew.prototype)) folder = portrait->unitFolder;
  if (folder.IsEmpty())
    if (const EUnitCatalogue* catalogue = EUnitCatalogue::Get())
      if (const EPersonnelUnit* unit = catalogue->FindPersonnel(crew.unitId)) folder = unit->mFolder;
  static constexpr struct {
    const char16_t* format;
    int state;
  } kImages[] = {{u"%sicon_%s_on.dds", kUIStateNormal},
                 {u"%sicon_%s_ov.dds", kUIStateHighlighted},
                 {u"%sicon_%s_cl.dds", kUIStatePressed},
                 {u"%sicon_%s_inactive.dds", kUIStateDisabled}};
  // Folder and file name are joined without a separator, so the folder has to bring its own.
  // Folder "crew/" and unit id "AB" give "crew/icon_AB_on.dds" for the normal state.
  for (const auto& image : kImages) button.SetStateImage(UIFormatText(image.format, {folder, crew.unitId}), image.state);
  button.SetTooltip(crew.tooltipId);
}

void CTrvVehicleInfo::SetSlotImage(UITrvSimpleButton& button, const char16_t* image) {
  // Covers the disabled to pressed states by counting up, which depends on the numeric order of
  // the state constants.
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state) button.SetStateImage(BLWString(image), state);
}

// Gives the crew type and equipment buttons the pictures of the current unit. A slot with a
// negative index is unused, and its button sleeps without a value; RefreshPrices later skips crew
// buttons that have none.
void CTrvVehicleInfo::ShowCrewTypes() {
  if (!mLayoutLoaded) return;
  for (int i = 0; i < kCrewTypeButtons; ++i) {
    UITrvSimpleButton& button = *mCrewTypes[i];
    const CrewSlotInfo& crew = mInfo.crew[i];
    if (crew.index < 0) {
      button.Sleep();
      button.ClearValue();
      continue;
    }
    SetCrewImages(button, crew);
    button.WakeUp();
    // The value is the index into mInfo.crew. AddCrew copies the same index into the chosen slot,
    // which is how a slot finds its crew type again.
    button.SetValue(i);
  }
  for (int i = 0; i < kEquipmentButtons; ++i) {
    UITrvSimpleButton& button = *mEquipment[i];
    const EquipmentSlotInfo& equipment = mInfo.equipment[i];
    if (equipment.index < 0) {
      button.Sleep();
      button.ClearValue();
      continue;
    }
    button.SetStateImage(equipment.imageBase + u".dds", kUIStateNormal);
    button.SetStateImage(equipment.imageBase + u"_active.dds", kUIStateHighlighted);
    button.SetStateImage(equipment.imageBase + u"_down.dds", kUIStatePressed);
    button.SetTooltip(equipment.tooltipId);
    button.SetValue(i);
    button.WakeUp();
  }
  ShowBudget();
  RefreshConfirm();
  mPersonnelPic->Sleep();
}

// Prices one member against the crew chosen at this moment, so it matters whether a caller asks
// before or after changing mChosenCount.
int32_t CTrvVehicleInfo::CrewPrice(const CrewSlotInfo& crew) const {
  return UnitCrewPrice(mInfo, crew, GetChosenCrewTypes(), mFreeplay);
}

// ---------------------------------------------------------------------------------------------
// Crew

int CTrvVehicleInfo::GetChosenCrewType(int button) const {
  const UITrvSimpleButton* chosen = GetChosenCrewButton(button);
  if (chosen == nullptr || button >= mChosenCount) return -1;
  const int type = chosen->GetValue();
  return type >= 0 && type < VehicleOrderInfo::kCrewSlots && mInfo.crew[type].index >= 0 ? type : -1;
}

// Lists the types in slot order. A type chosen twice appears twice, so the list stands for people,
// not for distinct types.
std::vector<int> CTrvVehicleInfo::GetChosenCrewTypes() const {
  std::vector<int> types;
  for (int i = 0; i < mChosenCount; ++i)
    if (const int type = GetChosenCrewType(i); type >= 0) types.push_back(type);
  return types;
}

// Counts by button values instead of mChosenCount. The two agree after AddCrew and RemoveCrew,
// since each changes both.
int CTrvVehicleInfo::CountChosenCrew() const {
  int count = 0;
  for (const UITrvSimpleButton* button : mChosenCrew)
    if (button != nullptr && button->HasValue()) ++count;
  return count;
}

// Puts one member of a type into the next slot. False means nothing changed: no layout, an index
// out of range, or a refusal by CanAddUnitCrew.
bool CTrvVehicleInfo::AddCrew(int crewType) {
  if (!mLayoutLoaded || crewType < 0 || crewType >= VehicleOrderInfo::kCrewSlots) return false;
  const CrewSlotInfo& crew = mInfo.crew[crewType];
  if (!CanAddUnitCrew(mInfo, mChosenCount, mSeatsUsed, crewType)) return false;
  mMoneyLeft -= CrewPrice(crew);
  RefreshConfirm();
  // Chosen members fill slots 0 to mChosenCount - 1 without gaps, so the count is also the index
  // of the first free slot.
  UITrvSimpleButton& button = *mChosenCrew[mChosenCount];
  button.SetValue(crewType);
  SetCrewImages(button, crew);
  button.WakeUp();
  button.Enable();
  ++mChosenCount;
  mSeatsUsed += crew.seats;
  // Priced with the new member already in the list, the same view RemoveCrew has when it takes the
  // price off. Adding a member and then removing it again therefore brings the sum back to where
  // it was.
  mCrewPriceSum += CrewPrice(crew);
  mAddInfoPrice->SetText(FormatGroupedNumber(mCrewPriceSum, true));
  RefreshPrices();
  return true;
}

// Frees one chosen slot and gives its seats and price back. The last member moves into the gap, so
// the order of the others may change.
bool CTrvVehicleInfo::RemoveCrew(int button) {
  const int type = GetChosenCrewType(button);
  if (!mLayoutLoaded || type < 0) return false;
  const CrewSlotInfo& crew = mInfo.crew[type];
  // Taken once, before the list changes, so the money and the crew sum move by the same amount.
  const int32_t price = CrewPrice(crew);
  mMoneyLeft += price;
  mCrewPriceSum -= price;
  mAddInfoPrice->SetText(FormatGroupedNumber(mCrewPriceSum, true));
  RefreshConfirm();
  mSeatsUsed -= crew.seats;
  const int last = mChosenCount - 1;
  // With three members and slot 0 removed, the type in slot 2 is copied to slot 0 and slot 2 is
  // emptied. If the removed slot is the last one, no copy is needed.
  if (button != last) {
    const int lastType = mChosenCrew[last]->GetValue();
    mChosenCrew[button]->SetValue(lastType);
    SetCrewImages(*mChosenCrew[button], mInfo.crew[lastType]);
  }
  --mChosenCount;
  UITrvSimpleButton& freed = *mChosenCrew[last];
  SetSlotImage(freed, kEmptySlotImage);
  // The freed slot stays visible with the empty picture but is disabled, so that the open seat can
  // be seen and not clicked.
  freed.WakeUp();
  freed.Disable();
  freed.ClearValue();
  freed.SetTooltip(BLWString());
  RefreshPrices();
  return true;
}

// Sets the name, puts the vehicle count back to 1 and seats the default crew. It does not zero the
// crew counters itself; ResetAll does that before calling it.
void CTrvVehicleInfo::ResetCrew() {
  if (!mLayoutLoaded) return;
  mName->SetTextId(BLWString(u"ID_NAME_") + mInfo.unitId);
  mCount = 1;
  for (int i = 0; i < kChosenCrewButtons; ++i) {
    UITrvSimpleButton& button = *mChosenCrew[i];
    // With 2 seats, slots 0 and 1 get the empty picture and the rest the blocked one. All start
    // disabled, and AddCrew enables those it fills.
    SetSlotImage(button, i < mInfo.seats ? kEmptySlotImage : kBlockedSlotImage);
    button.WakeUp();
    button.Disable();
    button.SetTooltip(BLWString());
  }
  for (const int type : DefaultUnitCrew(mInfo)) AddCrew(type);
  RefreshPrices();
}

// ---------------------------------------------------------------------------------------------
// Prices and buttons

VehicleListEntry* CTrvVehicleInfo::FindEntry(CTrvVehicleBrowser** browserOut) const {
  if (mInfo.unitId.IsEmpty()) return nullptr;
  for (CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers) {
    if (browser == nullptr) continue;
    if (VehicleListEntry* entry = browser->FindEntryByUnitId(mInfo.unitId)) {
      if (browserOut != nullptr) *browserOut = browser;
      return entry;
    }
  }
  return nullptr;
}

int CTrvVehicleInfo::CountOnMap() const { return VehicleInfoCountInScene(mInfo.prototype); }

// 0 means that no browser lists the unit, not that it is free; RefreshParking tests the entry
// first for that reason.
int32_t CTrvVehicleInfo::BuyPrice() const {
  CTrvVehicleBrowser* browser = nullptr;
  const VehicleListEntry* entry = FindEntry(&browser);
  return entry != nullptr ? browser->GetBuyPrice(entry->index) : 0;
}

int32_t CTrvVehicleInfo::SellPrice() const {
  CTrvVehicleBrowser* browser = nullptr;
  const VehicleListEntry* entry = FindEntry(&browser);
  return entry != nullptr ? browser->GetSellRefund(entry->index) : 0;
}

// Decides whether the order may be confirmed, using the mTotalPrice left by the last
// RefreshPrices. The total must be below the money: with 1000 in hand, 999 passes and 1000 does
// not. Freeplay also needs a vehicle of this kind in the depot.
void CTrvVehicleInfo::RefreshConfirm() {
  if (!mLayoutLoaded) return;
  const VehicleListEntry* entry = FindEntry();
  const bool enabled = !mRestricted && entry != nullptr && mMoneyLeft >= 0 && mTotalPrice < VehicleInfoMoney() &&
                       (!mFreeplay || entry->inDepot > 0) && VehicleInfoPlayerActive() && mInfo.orderable;
  VehicleInfoEnable(mConfirm, enabled);
}

void CTrvVehicleInfo::RefreshButtons() {
  RefreshConfirm();
  RefreshParking();
}

void CTrvVehicleInfo::ShowBudget() {
  const int32_t money = VehicleInfoMoney();
  mBudget->SetText(FormatGroupedNumber(money, true));
  // Starts again from the mission's money less one bare vehicle. The cost of the crew and of
  // further vehicles enters the confirm test through mTotalPrice.
  mMoneyLeft = money - mInfo.price;
}

// Recomputes the prices from mInfo, the chosen crew and mCount, then sets the texts and buttons
// that depend on them. Anything that changes one of these has to call it afterwards.
void CTrvVehicleInfo::RefreshPrices() {
  ++mPriceRefreshes;
  if (!mLayoutLoaded) return;
  // The budget follows the money: a buy or a sale shows the new one at once.
  ShowBudget();
  int32_t perVehicle = mInfo.price;
  for (int i = 0; i < mChosenCount; ++i) {
    const int type = GetChosenCrewType(i);
    if (type >= 0) perVehicle += CrewPrice(mInfo.crew[type]);
  }
  const VehicleListEntry* entry = FindEntry();
  const int owned = entry != nullptr ? entry->inDepot + entry->onMap : 0;
  // Outside freeplay nobody owns vehicles: the chosen crew stays changeable.
  const bool crewChangeable = !mFreeplay || owned > 0;
  for (int i = 0; i < kChosenCrewButtons; ++i) VehicleInfoEnable(mChosenCrew[i], crewChangeable && i < mChosenCount);
  // A vehicle at 500 with two members at 50 each makes 600 per vehicle, and three of them make
  // 1800. This must be set before RefreshConfirm, which reads it.
  mTotalPrice = perVehicle * mCount;
  mTotalPriceText->SetText(FormatGroupedNumber(mTotalPrice, true));
  const int32_t money = VehicleInfoMoney();
  RefreshConfirm();
  // One more vehicle must still leave the total below the money: with 600 each and 1800 so far,
  // more than 2400 is needed. The sum is widened to 64 bits so that this addition cannot overflow.
  bool countUp = static_cast<int64_t>(perVehicle) + mTotalPrice < money;
  if (mFreeplay) {
    // Orders cannot exceed the owned vehicles that are not on the map. With 4 owned and 1 on the
    // map, the count can rise from 2 to 3 (1 + 2 < 4), but not from 3 to 4.
    countUp = countUp && CountOnMap() + mCount < owned;
    for (UITrvSimpleButton* button : mCrewTypes)
      if (button != nullptr && button->HasValue()) VehicleInfoEnable(button, owned > 0);
    const BLWString buyPrice = FormatGroupedNumber(BuyPrice(), false);
    const BLWString sellPrice = FormatGroupedNumber(SellPrice(), false);
    if (auto* buy = dynamic_cast<UISelectable*>(mBuy))
      buy->SetTooltip(UIFormatText(u"%s %s %s", {UILookupText(BLWString(u"ID_TOOLTIP_BUY")),
                                                 UILookupText(BLWString(u"ID_FREEPLAY_BUY_PRICE")), buyPrice}));
    if (auto* sell = dynamic_cast<UISelectable*>(mSell))
      sell->SetTooltip(UIFormatText(u"%s %s %s", {UILookupText(BLWString(u"ID_TOOLTIP_SELL")),
                                                  UILookupText(BLWString(u"ID_FREEPLAY_SELL_PRICE")), sellPrice}));
  } else {
    for (UITrvSimpleButton* button : mCrewTypes)
      if (button != nullptr && button->HasValue()) VehicleInfoEnable(button, true);
  }
  bool countDown = mCount >= 2;
  // The unit LF and multiplayer games have both count buttons off, so these clicks cannot move the
  // count from 1.
  if (VehicleInfoSameName(mInfo.unitId, BLWString(u"LF")) || VehicleInfoMultiplayer()) countUp = countDown = false;
  VehicleInfoEnable(mCountUp, countUp && !mRestricted);
  VehicleInfoEnable(mCountDown, countDown && !mRestricted);
  // Vehicles alone, without crew; the text for the total price includes the crew.
  mPrice->SetText(FormatGroupedNumber(static_cast<double>(mInfo.price) * mCount, true));
  mCountText->SetText(UIFormatText(u"%d", {mCount}));
}

// Shows free over total parking space and sets the buy button. With 10 spaces and 7 vehicles owned
// across all browsers, the text reads 3/10.
void CTrvVehicleInfo::RefreshParking() {
  if (!mLayoutLoaded) return;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const int32_t space = freeplay != nullptr ? freeplay->GetParkingSpace() : 0;
  int owned = 0;
  for (const CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr) owned += browser->CountOwnedVehicles();
  const int32_t free = space - owned;
  mParking->SetText(UIFormatText(u"%d/%d", {free, space}));
  const VehicleListEntry* entry = FindEntry();
  // The entry is tested before the price, because BuyPrice gives 0 without an entry and would look
  // affordable.
  const bool canBuy = mFreeplay && free > 0 && entry != nullptr && VehicleInfoMoney() >= BuyPrice() &&
                      CTrvVehicleBrowser::CanBuyMore(*entry) && VehicleInfoPlayerActive();
  VehicleInfoEnable(mBuy, canBuy);
}

// Finishes a delayed opening, or refreshes the counters of a shown window. In freeplay it also
// refreshes buy, sell and confirm, because money, depot stock and the right to act can change
// without a click here.
void CTrvVehicleInfo::Update() {
  CTrvBaseWindow::Update();
  if (mPendingShow) {
    const CTrvTopPanel* panel = TRVInterface::gTopPanel;
    if (panel == nullptr || panel->GetState() != CTrvTopPanel::kOpen) {
      ShowWindow();
      // The top panel is no longer open at this point, so ShowWindow has taken its direct path and
      // cleared the flag.
      if (!mPendingShow) SetOpened();
    }
    return;
  }
  if (!mLayoutLoaded || !IsShown()) return;
  const int onMap = CountOnMap();
  if (mFreeplay) {
    const VehicleListEntry* entry = FindEntry();
    const int owned = entry != nullptr ? entry->inDepot + entry->onMap : 0;
    mVehicleCounter->SetText(UIFormatText(u"%d/%d", {onMap, owned}));
    RefreshParking();
    VehicleInfoEnable(mSell, entry != nullptr && entry->inDepot > 0);
    RefreshConfirm();
  } else {
    mVehicleCounter->SetText(UIFormatText(u"%d", {onMap}));
  }
}

// ---------------------------------------------------------------------------------------------
// Orders and trading

void CTrvVehicleInfo::PlaceOrder(bool withTarget) {
  Game* game = VehicleInfoGame();
  if (game == nullptr || mInfo.prototype.IsEmpty()) return;
  // An order that waits for its target needs a confirm button that may be pressed.
  if (withTarget && !VehicleInfoEnabled(mConfirm)) return;
  const std::vector<int> chosen = GetChosenCrewTypes();
  const int32_t cost = UnitOrderPrice(mInfo, chosen, mFreeplay);
  for (int n = 0; n < mCount; ++n) {
    game->GetCommandPanel().SetBlinkCommand(nullptr);
    if (EScene* scene = EScene::Get(); scene != nullptr && Game::GetSelectionCount() > 0) scene->DeselectAll(false);
    // Tells Sleep that the window closes for target picking, so it leaves the browser's close
    // timer alone. The next WakeUp clears the flag.
    if (withTarget) mWaitingForTarget = true;
    const EVehicleOrder order = MakeUnitOrder(mInfo, chosen, cost, mFreeplay);
    if (mFreeplay) VehicleInfoEnable(mConfirm, false);
    if (withTarget)
      game->GetOrderStack().PushPending(order);
    else
      game->GetOrderStack().Push(order);
  }
}

// Buys one vehicle through the browser that lists the unit. The count returns to 1, and the prices
// are refreshed after the purchase so that they show the new money and stock.
void CTrvVehicleInfo::BuyOne() {
  CTrvVehicleBrowser* browser = nullptr;
  const VehicleListEntry* entry = FindEntry(&browser);
  if (entry == nullptr) return;
  browser->BuyVehicle(entry->index);
  mCount = 1;
  RefreshPrices();
  RefreshParking();
}

void CTrvVehicleInfo::SellOne() {
  CTrvVehicleBrowser* browser = nullptr;
  const VehicleListEntry* entry = FindEntry(&browser);
  if (entry == nullptr) return;
  browser->SellVehicle(entry->index);
  mCount = 1;
  RefreshPrices();
}

// ---------------------------------------------------------------------------------------------
// Voice control and tutorial

bool CTrvVehicleInfo::AddCrewByName(const BLWString& unitId) {
  if (!IsShown()) return false;
  for (int type = 0; type < VehicleOrderInfo::kCrewSlots; ++type)
    if (mInfo.crew[type].index >= 0 && VehicleInfoSameName(mInfo.crew[type].unitId, unitId)) return AddCrew(type);
  return false;
}

bool CTrvVehicleInfo::RemoveCrewByName(const BLWString& unitId) {
  if (!IsShown()) return false;
  // Goes from the last slot down, so of several members of the same type the most recently placed
  // slot is freed first.
  for (int i = mChosenCount - 1; i >= 0; --i) {
    const int type = GetChosenCrewType(i);
    if (type >= 0 && VehicleInfoSameName(mInfo.crew[type].unitId, unitId)) return RemoveCrew(i);
  }
  return false;
}

bool CTrvVehicleInfo::OffersCrew(const BLWString& unitId) const {
  if (!IsShown()) return false;
  for (const CrewSlotInfo& crew : mInfo.crew)
    if (crew.index >= 0 && VehicleInfoSameName(crew.unitId, unitId)) return true;
  return false;
}

void CTrvVehicleInfo::BlinkCrewType(const BLWString& unitId, bool on) {
  for (int i = 0; i < kCrewTypeButtons; ++i)
    if (mCrewTypes[i] != nullptr && mInfo.crew[i].index >= 0 && VehicleInfoSameName(mInfo.crew[i].unitId, unitId))
      mCrewTypes[i]->SetBlinking(on);
}

// Limits clicks to one button, either confirm or a crew type by its index; other values lift the
// limit. The button pointer is resolved here, so before a layout is loaded this sets no limit.
void CTrvVehicleInfo::SetRequiredClick(int target) {
  if (target == kRequireConfirm)
    mRequiredClick = mConfirm;
  else if (target >= 0 && target < kCrewTypeButtons)
    mRequiredClick = mCrewTypes[target];
  else
    mRequiredClick = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Events

void CTrvVehicleInfo::ShowCrewInfo(const CrewSlotInfo& crew) {
  mAddInfoCrew = crew;
  mCrewInfoShown = true;
  mAddInfoName->SetTextId(BLWString(u"ID_NAME_") + crew.unitId);
  BLWString folder;
  if (const CTrvInfos* infos = TRVInterface::gInfos)
    if (const InfoPortrait* portrait = infos->FindPortrait(crew.prototype)) folder = portrait->unitFolder;
  if (auto* picture = dynamic_cast<UIStaticBitmap*>(mPersonnelPic)) {
    picture->SetBitmap(UIFormatText(u"%sbig_order.dds", {folder}), false);
    picture->WakeUp();
  }
  // The number of people of this prototype in the scene now, not the number chosen in this window.
  mAddInfoCounter->SetText(UIFormatText(u"%d", {VehicleInfoCountInScene(crew.prototype)}));
}

// Handles clicks on the window's own buttons and passes everything else to the container. True
// means the click was used, even if it changed nothing.
bool CTrvVehicleInfo::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr || !mLayoutLoaded) return UIContainer::HandleEvent(event);
  const UIElement* sender = event.sender;
  if (mRequiredClick != nullptr) {
    // Other clicks have no effect while one is required. The right click lifts the limit and is
    // then carried out as usual, so each requirement holds for a single click.
    if (sender != mRequiredClick) return false;
    mRequiredClick = nullptr;
  }
  if (sender == mHelpVehicle || sender == mHelpEquip) {
    // The help window explains the vehicle of the entry.
    if (CTrvHelpTextWindow* help = TRVInterface::gHelpText) {
      Prototype* prototype = nullptr;
      // A name that fails the path check is not looked up. No help opens then, but the click still
      // counts as handled.
      if (!mInfo.prototype.IsEmpty() && BLUrlStaysInDevice(mInfo.prototype.GetText()))
        if (PrototypeLookup* lookup = GetPrototypeLookup()) prototype = lookup->GetPrototype(mInfo.prototype);
      if (prototype != nullptr) help->ShowHelp(prototype, CTrvHelpTextWindow::kKindVehicle);
    }
    return true;
  }
  if (sender == mConfirm) {
    TRVInterface::SetHudButtonFilter(true);
    // Orders are placed while mCount and the chosen crew still hold; the count goes back to 1 only
    // after that. The waiting flag set here must also be in place before the window goes to sleep.
    PlaceOrder(true);
    SlideOut();
    if (CTrvVehicleBrowser* browser = VehicleInfoShownBrowser()) browser->SlideOut();
    mCount = 1;
    RefreshPrices();
    return true;
  }
  if (sender == mBuy) {
    // The click opens the dialog and buys nothing by itself; the purchase step is BuyOne.
    CTrvBuySellDialog::Get().ShowBuy(mInfo.unitId);
    return true;
  }
  if (sender == mSell) {
    CTrvBuySellDialog::Get().ShowSell(mInfo.unitId);
    return true;
  }
  if (sender == mCountDown || sender == mCountUp) {
    if (sender == mCountUp)
      ++mCount;
    else if (mCount >= 2)
      --mCount;
    RefreshPrices();
    return true;
  }
  for (int i = 0; i < kCrewTypeButtons; ++i) {
    if (sender != mCrewTypes[i]) continue;
    if (ui_showvehicleaddinfo.GetBool()) ShowCrewInfo(mInfo.crew[i]);
    AddCrew(i);
    if (CTrvVehicleBrowser* browser = VehicleInfoShownBrowser()) browser->SetPersonnelPrompt(false);
    if (ui_showvehicleaddinfo.GetBool()) VehicleInfoEnable(mHelpEquip, true);
    return true;
  }
  for (int i = 0; i < kChosenCrewButtons; ++i) {
    if (sender != mChosenCrew[i]) continue;
    // The type is read and its info shown before the removal, because RemoveCrew may move the last
    // member into this slot.
    const int type = GetChosenCrewType(i);
    if (ui_showvehicleaddinfo.GetBool() && type >= 0) ShowCrewInfo(mInfo.crew[type]);
    RemoveCrew(i);
    if (CTrvVehicleBrowser* browser = VehicleInfoShownBrowser()) browser->SetPersonnelPrompt(false);
    if (ui_showvehicleaddinfo.GetBool()) VehicleInfoEnable(mHelpEquip, true);
    return true;
  }
  for (UITrvSimpleButton* button : mEquipment)
    if (sender == button) return true;
  return UIContainer::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Pause and open state

bool CTrvVehicleInfo::CanPause() {
  const Game* game = Game::Get();
  if (game == nullptr || zq_difficulty.GetInt() > 1 || game->IsFreeplayStyle() || game->IsMultiplayerSession())
    return false;
  const EMission* mission = game->GetMission();
  return mission != nullptr && !mission->IsInputLocked();
}

// Opens the window and pauses the game where allowed. mPausing records that a pause is permitted,
// mPausedGame that this window has made it.
void CTrvVehicleInfo::WakeUp() {
  CTrvBaseWindow::WakeUp();
  mPausing = CanPause();
  // Only a pause of this window's own is resumed again: a game already paused stays so.
  if (mPausing && static_cast<int>(Game::GetGameSpeed()) > 0)
    if (Game* game = Game::Get()) {
      game->Pause(false, true);
      // Not reset when the window wakes again while its pause holds, as when another unit is
      // picked. The speed is then no longer above zero, this branch is skipped, and Sleep still
      // knows that it has to resume.
      mPausedGame = true;
    }
  VehicleInfoEnable(mHelpVehicle, false);
  VehicleInfoEnable(mHelpEquip, false);
  mWaitingForTarget = false;
}

void CTrvVehicleInfo::Sleep() {
  CTrvBaseWindow::Sleep();
  // Resumes only if this window paused the game and it is still paused, so a game that was set
  // running in the meantime is left as it is.
  if (mPausedGame && static_cast<int>(Game::GetGameSpeed()) <= 0)
    if (Game* game = Game::Get()) game->Resume();
  mPausing = false;
  mPausedGame = false;
  if (!mWaitingForTarget)
    if (CTrvVehicleBrowser* browser = VehicleInfoShownBrowser()) browser->ResetCloseTimer();
  VehicleInfoEnable(mHelpVehicle, false);
  VehicleInfoEnable(mHelpEquip, false);
}

void CTrvVehicleInfo::SetOpened() { CTrvBaseWindow::SetOpened(); }

// Closing also puts the window to sleep, which releases its pause; without that call the game
// would stay paused behind a closed window.
void CTrvVehicleInfo::SetClosed() {
  CTrvBaseWindow::SetClosed();
  Sleep();
}
