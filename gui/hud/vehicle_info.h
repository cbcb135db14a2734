// CTrvVehicleInfo: the window in which a vehicle order is put together. A vehicle browser's row
// (or the voice control) shows a unit in it: its name, price, the crew types the vehicle can
// carry, the chosen crew, its equipment, how many vehicles of the kind are ordered, the budget
// and, in freeplay, the parking space and the buy and sell buttons. Confirming places one order
// per vehicle with the session's order stack. In campaign missions on the two lower difficulty
// levels the game pauses while the window is shown.
//
// The shown unit is kept as a copy of its description (VehicleOrderInfo, game/session/unit_order.h),
// never as a pointer into the unit catalogue; the default crew, the crew prices and the order
// record come from there too, as for the scripted player's orders. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "game/session/unit_order.h"
#include "gui/hud/base_window.h"

class UIStaticText;
class UITrvSimpleButton;
struct VehicleListEntry;
class CTrvVehicleBrowser;

class CTrvVehicleInfo : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/VehicleBrowser/VehicleInfo.xml";
  static constexpr float kClosedX = -581.0f;
  static constexpr float kSlideSeconds = 0.15f;
  static constexpr int kCrewTypeButtons = 4;
  static constexpr int kChosenCrewButtons = VehicleOrderInfo::kCrewPlaces;
  static constexpr int kEquipmentButtons = 6;
  // Outside freeplay an order arrives after this over the vehicle's speed, in seconds.
  static constexpr float kDelayDistance = kUnitOrderDelayDistance;
  static constexpr const char16_t* kEmptySlotImage = u"base:gui/Infobar/infoscreen_ico_leer.dds";
  static constexpr const char16_t* kBlockedSlotImage = u"base:gui/Infobar/infoscreen_ico_blocked.dds";
  // SetRequiredClick's targets besides a crew type index.
  static constexpr int kRequireNone = -1;
  static constexpr int kRequireConfirm = -2;

  // --- window ---
  bool LoadLayout() override;
  void Clear() override;
  // The base's update; a pending show once the top panel is no longer open; the vehicle
  // counter, parking display and buttons while shown.
  void Update() override;
  // The pause of the lower difficulties (see CanPause).
  void WakeUp() override;
  // Resumes what WakeUp paused; the first shown browser's close timer starts again.
  void Sleep() override;
  void SetOpened() override;
  void SetClosed() override;
  bool HandleEvent(const UIEvent& event) override;

  // --- showing ---
  // Shows the unit (by catalogue id): nothing for an unknown unit or one without a variant.
  void ShowUnit(const BLWString& unitId);
  void ShowUnit(const EVehicleUnit* unit);
  // Waits for a fully open top panel to slide back; else opens above the shown browsers.
  void ShowWindow();
  void SetFreeplayMode(bool on);
  bool IsFreeplayMode() const { return mFreeplay; }

  // --- prices and buttons ---
  void RefreshMoney() { ShowCrewTypes(); }
  // The budget, the totals and the buttons that the money and the chosen crew decide.
  void RefreshPrices();
  void RefreshButtons();
  void ShowCrewTypes();
  // The running mission's money in the budget text, and what is left after the unit's price.
  void ShowBudget();
  // The budget text (null before the layout is loaded).
  const UIStaticText* GetBudgetText() const { return mBudget; }
  // The crew type's price now: in freeplay it grows by the controller's increase with every
  // person of its prototypes on the map and among the chosen crew.
  int32_t CrewPrice(const CrewSlotInfo& crew) const;

  // --- crew ---
  // False when the seats are taken or the crew type does not fit.
  bool AddCrew(int crewType);
  // Removes the chosen crew member at the button; false for an empty one.
  bool RemoveCrew(int button);
  void ResetCrew();
  int CountChosenCrew() const;
  // The crew type index at the chosen crew button; -1 for an empty one.
  int GetChosenCrewType(int button) const;
  // The crew types of the chosen crew buttons in their order (empty ones left out).
  std::vector<int> GetChosenCrewTypes() const;

  // --- orders and trading ---
  void PlaceOrder(bool withTarget);
  void BuyOne();
  void SellOne();

  // --- voice control and tutorial ---
  bool AddCrewByName(const BLWString& unitId);
  bool RemoveCrewByName(const BLWString& unitId);
  bool OffersCrew(const BLWString& unitId) const;
  void BlinkCrewType(const BLWString& unitId, bool on);
  // A crew type index (0..3), kRequireConfirm or kRequireNone.
  void SetRequiredClick(int target);
  bool HasRequiredClick() const { return mRequiredClick != nullptr; }

  // --- pause ---
  // Difficulty 1 or lower, a campaign mission running with its input open, no freeplay and no
  // multiplayer game.
  static bool CanPause();
  bool IsPausing() const { return mPausing && !IsSleeping(); }

  // --- state ---
  const VehicleOrderInfo& GetInfo() const { return mInfo; }
  const BLWString& GetShownUnit() const { return mInfo.unitId; }
  int GetCount() const { return mCount; }
  int GetSeatsUsed() const { return mSeatsUsed; }
  int32_t GetTotalPrice() const { return mTotalPrice; }
  int32_t GetCrewPriceSum() const { return mCrewPriceSum; }
  int32_t GetMoneyLeft() const { return mMoneyLeft; }
  bool IsWaitingForTarget() const { return mWaitingForTarget; }
  bool IsPendingShow() const { return mPendingShow; }
  bool IsLayoutLoaded() const { return mLayoutLoaded; }
  // How often the prices were refreshed (the money hooks' count).
  int GetPriceRefreshes() const { return mPriceRefreshes; }
  UITrvSimpleButton* GetCrewTypeButton(int i) const { return i >= 0 && i < kCrewTypeButtons ? mCrewTypes[i] : nullptr; }
  UITrvSimpleButton* GetChosenCrewButton(int i) const {
    return i >= 0 && i < kChosenCrewButtons ? mChosenCrew[i] : nullptr;
  }
  UITrvSimpleButton* GetEquipmentButton(int i) const {
    return i >= 0 && i < kEquipmentButtons ? mEquipment[i] : nullptr;
  }
  UIElement* GetConfirmButton() const { return mConfirm; }
  UIElement* GetCountUpButton() const { return mCountUp; }
  UIElement* GetCountDownButton() const { return mCountDown; }
  UIElement* GetBuyButton() const { return mBuy; }
  UIElement* GetSellButton() const { return mSell; }
  UIStaticText* GetCounterText() const { return mVehicleCounter; }
  UIStaticText* GetParkingText() const { return mParking; }
  UIStaticText* GetTotalPriceText() const { return mTotalPriceText; }

 private:
  // The browser entry of the shown unit, and its browser; null without one.
  VehicleListEntry* FindEntry(CTrvVehicleBrowser** browser = nullptr) const;
  void ResetAll();
  void ShowAll();
  void RefreshConfirm();
  void RefreshParking();
  void ShowCrewInfo(const CrewSlotInfo& crew);
  void SetCrewImages(UITrvSimpleButton& button, const CrewSlotInfo& crew);
  void SetSlotImage(UITrvSimpleButton& button, const char16_t* image);
  // Vehicles of the shown prototype on the map.
  int CountOnMap() const;
  int32_t BuyPrice() const;
  int32_t SellPrice() const;

  UIStaticText* mBudget = nullptr;
  UIStaticText* mRemainingBudget = nullptr;
  UIStaticText* mVehicleCounter = nullptr;
  UIStaticText* mTotalPriceText = nullptr;
  UIElement* mHelpVehicle = nullptr;
  UIElement* mHelpEquip = nullptr;
  UIElement* mConfirm = nullptr;
  UIStaticText* mPrice = nullptr;
  UIStaticText* mName = nullptr;
  UIElement* mCountUp = nullptr;
  UIElement* mCountDown = nullptr;
  UIStaticText* mCountText = nullptr;
  UITrvSimpleButton* mCrewTypes[kCrewTypeButtons] = {};
  UITrvSimpleButton* mChosenCrew[kChosenCrewButtons] = {};
  UITrvSimpleButton* mEquipment[kEquipmentButtons] = {};
  UIElement* mPersonnelPic = nullptr;
  UIElement* mVehiclePic = nullptr;
  UIStaticText* mAddInfoPrice = nullptr;
  UIStaticText* mAddInfoCounter = nullptr;
  UIStaticText* mAddInfoName = nullptr;
  UIElement* mAddInfoBox = nullptr;
  UIElement* mFreeplayBox = nullptr;
  UIElement* mBuy = nullptr;
  UIElement* mSell = nullptr;
  UIStaticText* mParking = nullptr;

  VehicleOrderInfo mInfo;
  CrewSlotInfo mAddInfoCrew;
  int32_t mTotalPrice = 0;
  int32_t mCrewPriceSum = 0;
  int32_t mMoneyLeft = 0;
  int mCount = 1;
  int mChosenCount = 0;
  int mSeatsUsed = 0;
  bool mCrewInfoShown = false;
  bool mPausing = false;
  // This window paused the game (and resumes it when it goes).
  bool mPausedGame = false;
  bool mPendingShow = false;
  bool mRestricted = false;
  bool mFreeplay = false;
  bool mWaitingForTarget = false;
  bool mLayoutLoaded = false;
  UIElement* mRequiredClick = nullptr;
  int mPriceRefreshes = 0;
};
