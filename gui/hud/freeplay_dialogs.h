// The two small dialogs of a freeplay game, each one instance for the whole run of the program
// (made on first use; the in-game interface opens, puts to sleep and closes them):
//   CTrvEarningDialog credits the day's earning once per game day and tells how much it was;
//   CTrvBuySellDialog asks the player to confirm buying or selling one vehicle of a unit,
//   showing the price, the budget and the free parking places, and on confirmation lets the
//   vehicle info window trade.
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class UIStaticText;
class UIButton;

class CTrvEarningDialog : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Freeplay/Earning.xml";
  static CTrvEarningDialog& Get();

  bool LoadLayout() override;
  void Clear() override;
  bool HandleEvent(const UIEvent& event) override;

  // The day's earning, paid by the freeplay controller at noon (which sets the money, leaves it
  // to the host on a client and drops an order waiting for its target): the dialog slides in and
  // tells the finished text, its digits grouped.
  void ShowEarning(const BLWString& text);

  UIStaticText* GetMessageText() const { return mMessage; }

 private:
  UIElement* mBox = nullptr;
  UIElement* mClose = nullptr;
  UIStaticText* mMessage = nullptr;
};

class CTrvBuySellDialog : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Freeplay/FreeplayBuySell.xml";
  static constexpr int kModeNone = -1;
  static constexpr int kModeBuy = 0;
  static constexpr int kModeSell = 1;
  static CTrvBuySellDialog& Get();

  bool LoadLayout() override;
  void Clear() override;
  bool HandleEvent(const UIEvent& event) override;

  // Opens the dialog to buy (sell) one vehicle of the unit (catalogue id).
  void ShowBuy(const BLWString& unitId);
  void ShowSell(const BLWString& unitId);
  // The budget text follows the running mission's money.
  void UpdateBudget();
  int GetMode() const { return mMode; }

  // The rounded prices of a catalogue price: buying at the buy factor, selling the rounded
  // buying price at the sell factor.
  static int32_t BuyPrice(int32_t price, float buyFactor);
  static int32_t SellPrice(int32_t price, float buyFactor, float sellFactor);
  // The parking places left: capacity minus the vehicles owned in all four browsers (negative
  // when more are owned than fit).
  static int32_t FreeParking();

  UIStaticText* GetText(const char* id) const;
  UIButton* GetOkButton() const { return mOk; }

 private:
  void Fill(const BLWString& unitId, bool buy);

  static constexpr int kTexts = 8;
  UIStaticText* mTexts[kTexts] = {};
  UIButton* mOk = nullptr;
  UIElement* mClose = nullptr;
  UIElement* mBox = nullptr;
  int mMode = kModeNone;
};
