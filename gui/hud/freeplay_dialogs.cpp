/*
 * Runs the earning notice and the buy or sell confirmation of a freeplay game, each a single
 * instance whose elements are bound by name when its layout loads. A show call opens the dialog if
 * needed, fills its texts and slides it in; a click on one of its buttons slides it out again. The
 * confirmation dialog keeps only a mode between showing and clicking, and the trade itself is done
 * by the vehicle info window. Prices, parking places and budget are worked out afresh from the
 * catalogue, the browsers and the mission when the texts are filled.
 */
#include "gui/hud/freeplay_dialogs.h"

#include <algorithm>
#include <cmath>

#include "baselib/utility.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/vehicle_info.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

// Null when no game exists; the caller then shows a budget of 0.
EMission* FreeplayDialogMission() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// The dialog stands in the middle of the screen.
void FreeplayDialogCentre(CTrvBaseWindow& dialog, float& x, float& y) {
  CTrvBaseWindow::CentreOnScreen(dialog.GetWidth(), dialog.GetHeight(), x, y);
}

// The buy/sell dialog's texts, in the order they are filled.
constexpr const char* kBuySellTextNames[] = {"textParking",     "textObjectTitle", "textObjectName",
                                             "textPriceTitle",  "textPriceValue",  "textBudgetTitle",
                                             "textBudgetValue", "textMessage"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Earning

CTrvEarningDialog& CTrvEarningDialog::Get() {
  static CTrvEarningDialog dialog;
  return dialog;
}

void CTrvEarningDialog::Clear() {
  mBox = mClose = nullptr;
  mMessage = nullptr;
  CTrvBaseWindow::Clear();
}

bool CTrvEarningDialog::LoadLayout() {
  if (!LoadFromFile(kLayoutFile)) return false;
  float x = 0.0f, y = 0.0f;
  FreeplayDialogCentre(*this, x, y);
  PlaceAt(x, y);
  TrvLayoutBinder bind(*this, "CTrvEarningDialog");
  bind.Required("box", mBox);
  bind.Required("btnClose", mClose);
  bind.Required("textMessage", mMessage);
  // The binder is asked once, after all the names. A single missing element drops the whole
  // layout, so the dialog is never left half bound.
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  return true;
}

void CTrvEarningDialog::ShowEarning(const BLWString& text) {
  if (!IsOpen()) ShowDialog();
  SlideIn(0.0f);
  // The layout may have failed to load, in which case there is no text to fill.
  if (mMessage == nullptr) return;
  // GroupDigits changes its argument in place, so it works on a copy of the caller's text.
  BLWString grouped = text;
  GroupDigits(grouped);
  mMessage->SetText(grouped);
}

bool CTrvEarningDialog::HandleEvent(const UIEvent& event) {
  // The sender is tested for null because mClose is null too while no layout is bound, and the two
  // would otherwise match.
  if (event.code == kUIEventClick && event.sender != nullptr && event.sender == mClose) {
    SlideOut();
    return true;
  }
  return UIContainer::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Buying and selling

CTrvBuySellDialog& CTrvBuySellDialog::Get() {
  static CTrvBuySellDialog dialog;
  return dialog;
}

void CTrvBuySellDialog::Clear() {
  for (UIStaticText*& text : mTexts) text = nullptr;
  mOk = nullptr;
  mClose = mBox = nullptr;
  CTrvBaseWindow::Clear();
}

bool CTrvBuySellDialog::LoadLayout() {
  if (!LoadFromFile(kLayoutFile)) return false;
  float x = 0.0f, y = 0.0f;
  FreeplayDialogCentre(*this, x, y);
  PlaceAt(x, y);
  TrvLayoutBinder bind(*this, "CTrvBuySellDialog");
  // The position in the name list is the index that Fill and UpdateBudget use as a plain number,
  // so a change of order must be made in all three places.
  for (int i = 0; i < kTexts; ++i) bind.Required(kBuySellTextNames[i], mTexts[i]);
  bind.Required("btnOk", mOk);
  bind.Required("btnClose", mClose);
  bind.Required("box", mBox);
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  mMode = kModeNone;
  return true;
}

// The name must match exactly, including case, and must not be null. The result is also null for a
// known name while no layout is bound.
UIStaticText* CTrvBuySellDialog::GetText(const char* id) const {
  for (int i = 0; i < kTexts; ++i)
    if (std::string_view(kBuySellTextNames[i]) == id) return mTexts[i];
  return nullptr;
}

// Halves round up: 25 at factor 0.5 is 12.5 and becomes 13. The clamp keeps the value inside the
// range of int32_t before the cast, and an infinite or undefined product gives 0.
int32_t CTrvBuySellDialog::BuyPrice(int32_t price, float buyFactor) {
  const double value = std::floor(static_cast<double>(price) * buyFactor + 0.5);
  return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -2.0e9, 2.0e9)) : 0;
}

// Rounding twice can differ from rounding once: price 25 with both factors 0.5 is bought at 13 and
// sold at 7 (6.5 rounded up), while 6.25 rounded directly would give 6.
int32_t CTrvBuySellDialog::SellPrice(int32_t price, float buyFactor, float sellFactor) {
  const double value = std::floor(static_cast<double>(sellFactor) * BuyPrice(price, buyFactor) + 0.5);
  return std::isfinite(value) ? static_cast<int32_t>(std::clamp(value, -2.0e9, 2.0e9)) : 0;
}

int32_t CTrvBuySellDialog::FreeParking() {
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  // Without freeplay data the capacity counts as 0. With 10 places and browsers owning 4, 3, 0 and
  // 2 vehicles, 1 place is left.
  int32_t free = freeplay != nullptr ? freeplay->GetParkingSpace() : 0;
  for (const CTrvVehicleBrowser* browser : TRVInterface::gVehicleBrowsers)
    if (browser != nullptr) free -= browser->CountOwnedVehicles();
  return free;
}

void CTrvBuySellDialog::UpdateBudget() {
  const EMission* mission = FreeplayDialogMission();
  if (mTexts[6] != nullptr) mTexts[6]->SetText(FormatGroupedNumber(mission != nullptr ? mission->GetMoney() : 0, true));
}

void CTrvBuySellDialog::Fill(const BLWString& unitId, bool buy) {
  // Testing the one button covers the eight texts as well, since LoadLayout binds everything or
  // clears everything.
  if (mOk == nullptr) return;
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EVehicleUnit* unit = catalogue != nullptr ? catalogue->FindVehicle(unitId) : nullptr;
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const float buyFactor = freeplay != nullptr ? freeplay->GetBuyFactor() : 1.0f;
  const float sellFactor = freeplay != nullptr ? freeplay->GetSellFactor() : 0.5f;
  // A unit that is not in the catalogue, or has no current variant, is shown at price 0. Without
  // freeplay data a base price of 1000 buys at 1000 and sells at 500.
  const int32_t base = variant != nullptr ? variant->mPrice : 0;
  const int32_t price = buy ? BuyPrice(base, buyFactor) : SellPrice(base, buyFactor, sellFactor);
  mTexts[0]->SetText(UIFormatText(u"%d", {static_cast<int>(FreeParking())}));
  mTexts[1]->SetTextId(BLWString(u"ID_FREEPLAY_BUYSELL_VEHICLE"));
  mTexts[2]->SetTextId(BLWString(u"ID_NAME_") + unitId);
  mTexts[3]->SetTextId(BLWString(buy ? u"ID_FREEPLAY_BUY_PRICE" : u"ID_FREEPLAY_SELL_PRICE"));
  mTexts[4]->SetText(FormatGroupedNumber(price, true));
  mTexts[5]->SetTextId(BLWString(u"ID_FREEPLAY_BUYSELL_BUDGET"));
  UpdateBudget();
  mTexts[7]->SetTextId(BLWString(buy ? u"ID_FREEPLAY_BUY_VEHICLE_TITLE" : u"ID_FREEPLAY_SELL_VEHICLE_TITLE"));
  mOk->SetTextAll(UILookupText(BLWString(buy ? u"ID_FREEPLAY_BUY" : u"ID_FREEPLAY_SELL")));
}

void CTrvBuySellDialog::ShowBuy(const BLWString& unitId) {
  if (!IsOpen()) ShowDialog();
  // Set after the dialog is opened, because loading the layout ends by resetting the mode to
  // kModeNone.
  mMode = kModeBuy;
  Fill(unitId, true);
  WakeUp();
  SlideIn(0.0f);
}

void CTrvBuySellDialog::ShowSell(const BLWString& unitId) {
  if (!IsOpen()) ShowDialog();
  mMode = kModeSell;
  Fill(unitId, false);
  WakeUp();
  SlideIn(0.0f);
}

bool CTrvBuySellDialog::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mOk) {
      // The unit id given to ShowBuy or ShowSell is not kept, so the info window decides which
      // vehicle is traded. Without that window the dialog just closes.
      if (CTrvVehicleInfo* info = TRVInterface::gVehicleInfo) {
        if (mMode == kModeBuy) info->BuyOne();
        if (mMode == kModeSell) info->SellOne();
      }
      SlideOut();
      // With the mode reset, another click on the button while the dialog slides out trades
      // nothing.
      mMode = kModeNone;
      return true;
    }
    if (event.sender == mClose) {
      SlideOut();
      mMode = kModeNone;
      return true;
    }
  }
  return UIContainer::HandleEvent(event);
}
