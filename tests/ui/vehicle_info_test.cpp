// The vehicle info window and the freeplay earning and buy/sell dialogs in the whole HUD: the
// crew a unit's seats take, the crew prices in freeplay, the count buttons, the orders a
// confirmation places, the pause of the lower difficulties, the tutorial's required click and
// the voice control's crew operations; the day's earning under the limit and the trade dialog's
// prices, texts and confirmation. Headless, on the build tree's media.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "baselib/utility.h"
#include "baselib/xml.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/freeplay_dialogs.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/vehicle_info.h"
#include "gui/simple_button.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/text_format.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

namespace ti = TRVInterface;

// The freeplay controller's values as the HUD reads them.
class ViTestFreeplay final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return 0; }
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return -1; }
  float GetBuyFactor() const override { return buyFactor; }
  float GetSellFactor() const override { return sellFactor; }
  int32_t GetEarnings() const override { return earnings; }
  int32_t GetMoneyLimit() const override { return limit; }
  float GetPriceIncrease() const override { return increase; }
  int32_t GetParkingSpace() const override { return parking; }

  float buyFactor = 1.0f;
  float sellFactor = 0.5f;
  int32_t earnings = 1000;
  int32_t limit = 10000;
  float increase = 10.0f;
  int32_t parking = 5;
};

// A mission that remembers the vehicle kinds the info window told it.
class ViTestMission final : public EMission {
 public:
  void OnVehicleBrowserSelect(int32_t value) override { shown.push_back(value); }
  std::vector<int32_t> shown;
};

constexpr const char* kViFirefighter = "mod:Prototypes/Persons/Squad/ff01.zqp";
constexpr const char* kViFirefighterAlt = "mod:Prototypes/Persons/Squad/ff02.zqp";
constexpr const char* kViDiver = "mod:Prototypes/Persons/Squad/diver.zqp";

// A personnel unit: id, prototype (and its alternative), price, seats.
std::string ViTestPersonXml(const char* id, const char* prototype, const char* alternative, int price, int seats) {
  std::string variant = std::string("<missions value=\"0\"><prototype name=\"") + prototype + "\"" +
                        (alternative != nullptr ? std::string(" alternative=\"") + alternative + "\"" : "") +
                        "/><price value=\"" + std::to_string(price) + "\"/><space value=\"" + std::to_string(seats) +
                        "\"/></missions>";
  return std::string("<unit id=\"") + id + "\"><campaign>" + variant + "</campaign><freeplay>" + variant +
         "</freeplay></unit>";
}

// A vehicle unit with its seats, speed, crew entries ("ID:count") and equipment ids.
std::string ViTestVehicleXml(const char* id, const char* prototype, int price, int seats, int speed,
                           const std::vector<std::pair<const char*, int>>& crew, const std::vector<const char*>& equipment) {
  std::string variant = std::string("<missions value=\"0\"><prototype name=\"") + prototype + "\"/><price value=\"" +
                        std::to_string(price) + "\"/><space value=\"" + std::to_string(seats) +
                        "\"/><loadspace value=\"1\"/><speed value=\"" + std::to_string(speed) + "\"/><personnel>";
  for (const auto& [crewId, count] : crew)
    variant += std::string("<unit id=\"") + crewId + "\"><defaultcount value=\"" + std::to_string(count) + "\"/></unit>";
  variant += "</personnel><equipment>";
  for (const char* item : equipment) variant += std::string("<unit id=\"") + item + "\"/>";
  variant += "</equipment></missions>";
  return std::string("<unit id=\"") + id + "\"><campaign>" + variant + "</campaign><freeplay>" + variant +
         "</freeplay></unit>";
}

class HudVehicleInfo : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(ti::CreateIngameGui());
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    mission = new ViTestMission();
    game->SetMission(mission);
    mission->SetMoney(100000);
    SetUnitCatalogueFreeplay(&freeplay);
    Load(false, "Fire Department/FIREFIGHTER", ViTestPersonXml("FIREFIGHTER", kViFirefighter, kViFirefighterAlt, 400, 1));
    Load(false, "Fire Department/DIVER", ViTestPersonXml("DIVER", kViDiver, nullptr, 900, 1));
    {
      const std::string axe = "<unit id=\"AXE\"><prototype name=\"mod:Prototypes/Equipment/axe.zqp\"/></unit>";
      BLXmlDocument document;
      ASSERT_TRUE(document.LoadBytes(axe.data(), axe.size()));
      ASSERT_TRUE(catalogue.LoadEquipment(document, BLWString(u"mod:Units/Equipment/AXE/unit.xml")));
    }
    // A four-seat engine with two firefighters by default, the single "LF" and a six-seat
    // truck that asks for more default crew than it seats.
    Load(true, "Fire Department/TLF",
         ViTestVehicleXml("TLF", "mod:Prototypes/Vehicles/Fire Department/tlf.zqp", 3000, 4, 60,
                        {{"FIREFIGHTER", 2}, {"DIVER", 0}}, {"AXE"}));
    Load(true, "Fire Department/LF",
         ViTestVehicleXml("LF", "mod:Prototypes/Vehicles/Fire Department/lf.zqp", 2000, 2, 40, {{"FIREFIGHTER", 1}}, {}));
    Load(true, "Fire Department/GW",
         ViTestVehicleXml("GW", "mod:Prototypes/Vehicles/Fire Department/gw.zqp", 5000, 3, 50,
                        {{"FIREFIGHTER", 2}, {"DIVER", 2}}, {}));
    fire = ti::FindVehicleBrowser(BLWString(u"Fire Dept"));
    ASSERT_NE(fire, nullptr);
    fire->FillList(false);
    ASSERT_EQ(fire->GetList()->GetEntryCount(), 3);
    info = ti::gVehicleInfo;
    ASSERT_NE(info, nullptr);
    zq_difficulty.SetInt(2);
  }
  void TearDown() override {
    zq_difficulty.SetInt(1);
    SetUnitCatalogueFreeplay(nullptr);
    scene.reset();
    game.reset();
    SetSessionHost(nullptr);
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    ti::DestroyEndScreen();
    UILayoutFixture::TearDown();
  }
  void Load(bool vehicle, const char* folder, const std::string& xml) {
    BLXmlDocument document;
    ASSERT_TRUE(document.LoadBytes(xml.data(), xml.size()));
    const BLWString path((std::string(vehicle ? "mod:Units/Vehicles/" : "mod:Units/Personnel/") + folder + "/unit.xml").c_str());
    if (vehicle)
      ASSERT_TRUE(catalogue.LoadVehicle(document, path, 0));
    else
      ASSERT_TRUE(catalogue.LoadPersonnel(document, path, 0));
  }
  VehicleListEntry* Entry(const char16_t* unitId) { return fire->FindEntryByUnitId(BLWString(unitId)); }
  bool Click(UIElement* window, UIElement* sender) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    return window->HandleEvent(event);
  }
  static bool Enabled(const UIElement* element) {
    const auto* selectable = dynamic_cast<const UISelectable*>(element);
    return selectable != nullptr && !selectable->IsDisabled();
  }
  // The chosen crew's types, button by button.
  std::vector<int> Chosen() const {
    std::vector<int> types;
    for (int i = 0; i < info->CountChosenCrew(); ++i) types.push_back(info->GetChosenCrewType(i));
    return types;
  }
  // Persons of the prototype standing in the scene (made on first use).
  void AddPersons(const char* prototypeName, int n) {
    if (!scene) scene = std::make_unique<EScene>(false);
    prototypes.push_back(std::make_unique<Prototype>(Prototype::PT_PERSON, prototypeName));
    for (int i = 0; i < n; ++i) scene->AddActor(new EGenericObject(AK_PERSON, prototypes.back().get()), false);
  }

  SessionHost host;
  std::unique_ptr<Game> game;
  ViTestMission* mission = nullptr;
  ViTestFreeplay freeplay;
  EUnitCatalogue catalogue;
  std::vector<std::unique_ptr<Prototype>> prototypes;
  std::unique_ptr<EScene> scene;
  CTrvVehicleBrowser* fire = nullptr;
  CTrvVehicleInfo* info = nullptr;
};

// --- crew and seats ---

TEST_F(HudVehicleInfo, SeatsLimitTheCrewAndDefaultCountsFillItAtShowUntilTheSeatsRunOut) {
  ASSERT_TRUE(info->IsLayoutLoaded());
  info->ShowUnit(BLWString(u"TLF"));
  ASSERT_TRUE(info->IsShown());
  EXPECT_EQ(info->GetShownUnit(), BLWString(u"TLF"));
  // Two default firefighters; crew types 0 and 1 awake, the two empty ones asleep.
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0}));
  EXPECT_EQ(info->GetSeatsUsed(), 2);
  for (int i = 0; i < CTrvVehicleInfo::kCrewTypeButtons; ++i)
    EXPECT_EQ(info->GetCrewTypeButton(i)->IsSleeping(), i >= 2) << i;
  EXPECT_EQ(info->GetCrewTypeButton(1)->GetValue(), 1);
  // The one equipment item is shown, the rest asleep.
  EXPECT_FALSE(info->GetEquipmentButton(0)->IsSleeping());
  EXPECT_TRUE(info->GetEquipmentButton(1)->IsSleeping());
  // Presses on the crew types fill the four seats; a fifth press does nothing.
  EXPECT_TRUE(Click(info, info->GetCrewTypeButton(1)));
  EXPECT_TRUE(Click(info, info->GetCrewTypeButton(0)));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_FALSE(info->AddCrew(1));
  EXPECT_TRUE(Click(info, info->GetCrewTypeButton(1)));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(info->GetSeatsUsed(), 4);
  // Seats 4 and 5 are blocked, the freed ones empty; the sum is 3 firefighters and a diver.
  EXPECT_EQ(info->GetCrewPriceSum(), 3 * 400 + 900);
  EXPECT_EQ(info->GetTotalPrice(), 3000 + 3 * 400 + 900);
  // Removing the second moves the last one into its place.
  EXPECT_TRUE(Click(info, info->GetChosenCrewButton(1)));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(info->GetChosenCrewButton(3)->HasValue());
  EXPECT_TRUE(info->GetChosenCrewButton(3)->IsDisabled());
  EXPECT_EQ(info->GetCrewPriceSum(), 2 * 400 + 900);
  EXPECT_FALSE(info->RemoveCrew(3));

  // A truck whose default crew asks for more than its three seats takes what fits, in order.
  info->ShowUnit(BLWString(u"GW"));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(info->GetCount(), 1);
  // An unknown unit changes nothing.
  info->ShowUnit(BLWString(u"NOPE"));
  EXPECT_EQ(info->GetShownUnit(), BLWString(u"GW"));
}

TEST_F(HudVehicleInfo, VoiceControlAddsAndRemovesCrewByNameOnlyWhileShown) {
  EXPECT_FALSE(info->OffersCrew(BLWString(u"DIVER")));
  EXPECT_FALSE(info->AddCrewByName(BLWString(u"DIVER")));
  info->ShowUnit(BLWString(u"TLF"));
  EXPECT_TRUE(info->OffersCrew(BLWString(u"diver")));
  EXPECT_FALSE(info->OffersCrew(BLWString(u"PARAMEDICS")));
  EXPECT_TRUE(info->AddCrewByName(BLWString(u"DIVER")));
  EXPECT_TRUE(info->AddCrewByName(BLWString(u"FIREFIGHTER")));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1, 0}));
  // The last chosen member of the name goes.
  EXPECT_TRUE(info->RemoveCrewByName(BLWString(u"FIREFIGHTER")));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(info->RemoveCrewByName(BLWString(u"DIVER")));
  EXPECT_FALSE(info->RemoveCrewByName(BLWString(u"DIVER")));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0}));
  info->BlinkCrewType(BLWString(u"DIVER"), true);
  EXPECT_TRUE(info->GetCrewTypeButton(1)->IsBlinking());
  EXPECT_FALSE(info->GetCrewTypeButton(0)->IsBlinking());
}

TEST_F(HudVehicleInfo, TheRequiredClickSwallowsEveryOtherClickUntilItComes) {
  info->ShowUnit(BLWString(u"TLF"));
  info->SetRequiredClick(1);
  // Any other element's click is not handled and changes nothing.
  EXPECT_FALSE(Click(info, info->GetCrewTypeButton(0)));
  EXPECT_FALSE(Click(info, info->GetCountUpButton()));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0}));
  EXPECT_EQ(info->GetCount(), 1);
  EXPECT_TRUE(info->HasRequiredClick());
  // The required one clears the requirement and acts.
  EXPECT_TRUE(Click(info, info->GetCrewTypeButton(1)));
  EXPECT_FALSE(info->HasRequiredClick());
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1}));
  EXPECT_TRUE(Click(info, info->GetCrewTypeButton(0)));
  EXPECT_EQ(Chosen(), (std::vector<int>{0, 0, 1, 0}));
}

// --- prices and count ---

TEST_F(HudVehicleInfo, FreeplayCrewPricesGrowWithThePersonsOnTheMapAndTheChosenCrew) {
  game->SetFreeplay(true);
  info->SetFreeplayMode(true);
  Entry(u"TLF")->inDepot = 1;
  // Two firefighters stand on the map (one of them of the alternative prototype), one diver.
  AddPersons(kViFirefighter, 1);
  AddPersons(kViFirefighterAlt, 1);
  AddPersons(kViDiver, 1);
  info->ShowUnit(BLWString(u"TLF"));
  const CrewSlotInfo& firefighter = info->GetInfo().crew[0];
  const CrewSlotInfo& diver = info->GetInfo().crew[1];
  // Two on the map and the two chosen by default: 400 × 1.1^4.
  EXPECT_EQ(info->CrewPrice(firefighter), static_cast<int32_t>(std::floor(400.0 * std::pow(1.1, 4) + 0.5)));
  EXPECT_EQ(info->CrewPrice(diver), static_cast<int32_t>(std::floor(900.0 * 1.1 + 0.5)));
  // Without chosen crew the two on the map give a × 1.21.
  EXPECT_TRUE(info->RemoveCrew(1));
  EXPECT_TRUE(info->RemoveCrew(0));
  EXPECT_EQ(info->CrewPrice(firefighter), static_cast<int32_t>(std::floor(400 * 1.21 + 0.5)));
  // Outside freeplay mode the price is the unit's.
  info->SetFreeplayMode(false);
  EXPECT_EQ(info->CrewPrice(firefighter), 400);
}

TEST_F(HudVehicleInfo, CountButtonsFollowTheMoneyAndAreOffForLFAndInEveryMultiplayerGame) {
  struct Case {
    const char* name;
    const char16_t* unit;
    int sessionKind;
    bool countUp;
  };
  const Case cases[] = {
      {"engine, single player", u"TLF", session_kind::kSinglePlayer, true},
      {"LF", u"LF", session_kind::kSinglePlayer, false},
      {"engine, multiplayer host", u"TLF", session_kind::kHostMatch, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game->SetSessionKind(c.sessionKind);
    info->ShowUnit(BLWString(c.unit));
    EXPECT_EQ(Enabled(info->GetCountUpButton()), c.countUp);
    EXPECT_FALSE(Enabled(info->GetCountDownButton()));
    if (!c.countUp) continue;
    EXPECT_TRUE(Click(info, info->GetCountUpButton()));
    EXPECT_EQ(info->GetCount(), 2);
    EXPECT_TRUE(Enabled(info->GetCountDownButton()));
    EXPECT_EQ(info->GetTotalPrice(), 2 * (3000 + 2 * 400));
  }
  // The money allows two engines of 3,800 at 8,000, not a third.
  game->SetSessionKind(session_kind::kSinglePlayer);
  mission->SetMoney(8000);
  info->ShowUnit(BLWString(u"TLF"));
  EXPECT_TRUE(Enabled(info->GetCountUpButton()));
  Click(info, info->GetCountUpButton());
  EXPECT_FALSE(Enabled(info->GetCountUpButton()));
}

// --- orders ---

TEST_F(HudVehicleInfo, ConfirmingPushesOneOrderPerVehicleOntoThePlacementQueue) {
  info->ShowUnit(BLWString(u"TLF"));
  Click(info, info->GetCountUpButton());
  Click(info, info->GetCountUpButton());
  ASSERT_EQ(info->GetCount(), 3);
  ASSERT_TRUE(Enabled(info->GetConfirmButton()));
  BLSeedRand15(1);
  EXPECT_TRUE(Click(info, info->GetConfirmButton()));
  const auto& pending = game->GetOrderStack().GetPendingOrders();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_TRUE(game->IsOrderPlacement());
  EXPECT_TRUE(info->IsWaitingForTarget());
  // The generator's first numbers from seed 1 are 41, 18467, 6334, 26500, 19169, 15724: odd
  // ones take the alternative prototype.
  const std::vector<std::vector<const char*>> crews = {
      {kViFirefighterAlt, kViFirefighterAlt}, {kViFirefighter, kViFirefighter}, {kViFirefighterAlt, kViFirefighter}};
  int n = 0;
  for (const EVehicleOrder& order : pending) {
    SCOPED_TRACE(n);
    EXPECT_EQ(order.prototype, BLWString(u"mod:Prototypes/Vehicles/Fire Department/tlf.zqp"));
    EXPECT_EQ(order.orderName, BLWString(u"TLF"));
    EXPECT_EQ(order.passengers, 4);
    EXPECT_EQ(order.transports, 1);
    EXPECT_FLOAT_EQ(order.speed, 60.0f);
    EXPECT_EQ(order.price, 3000 + 2 * 400);
    EXPECT_FLOAT_EQ(order.countdown, 1200.0f / 60.0f);
    ASSERT_EQ(order.crew.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(order.crew[i], BLWString(crews[n][i])) << i;
    ++n;
  }
  // The window slides away and its count starts at 1 again.
  EXPECT_FALSE(info->IsShown());
  EXPECT_EQ(info->GetCount(), 1);
}

TEST_F(HudVehicleInfo, FreeplayOrdersComeAtOnceAndNeedAVehicleInTheDepot) {
  game->SetFreeplay(true);
  info->SetFreeplayMode(true);
  info->ShowUnit(BLWString(u"TLF"));
  // Nothing owned: no confirmation.
  EXPECT_FALSE(Enabled(info->GetConfirmButton()));
  Click(info, info->GetConfirmButton());
  EXPECT_TRUE(game->GetOrderStack().GetPendingOrders().empty());
  Entry(u"TLF")->inDepot = 1;
  info->RefreshPrices();
  ASSERT_TRUE(Enabled(info->GetConfirmButton()));
  info->PlaceOrder(true);
  ASSERT_EQ(game->GetOrderStack().GetPendingOrders().size(), 1u);
  EXPECT_FLOAT_EQ(game->GetOrderStack().GetPendingOrders().front().countdown, 0.0f);
  EXPECT_FALSE(Enabled(info->GetConfirmButton()));
}

// --- pause ---

TEST_F(HudVehicleInfo, OnlyCampaignMissionsOnTheLowerDifficultiesPauseWhileShown) {
  struct Case {
    const char* name;
    int difficulty;
    bool freeplay;
    int sessionKind;
    bool pauses;
  };
  const Case cases[] = {
      {"campaign, difficulty 1", 1, false, session_kind::kSinglePlayer, true},
      {"campaign, difficulty 0", 0, false, session_kind::kSinglePlayer, true},
      {"campaign, difficulty 2", 2, false, session_kind::kSinglePlayer, false},
      {"freeplay, difficulty 1", 1, true, session_kind::kSinglePlayer, false},
      {"multiplayer, difficulty 1", 1, false, session_kind::kHostMatch, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zq_difficulty.SetInt(c.difficulty);
    game->SetFreeplay(c.freeplay);
    game->SetSessionKind(c.sessionKind);
    info->ShowUnit(BLWString(u"TLF"));
    EXPECT_EQ(info->IsPausing(), c.pauses);
    EXPECT_EQ(game->IsPaused(), c.pauses);
    info->SetClosed();
    EXPECT_FALSE(info->IsPausing());
    EXPECT_FALSE(game->IsPaused());
  }
  // A game the player paused himself stays paused when the window goes.
  zq_difficulty.SetInt(1);
  game->SetFreeplay(false);
  game->SetSessionKind(session_kind::kSinglePlayer);
  game->Pause(false, true);
  info->ShowUnit(BLWString(u"TLF"));
  info->SetClosed();
  EXPECT_TRUE(game->IsPaused());
  game->Resume();
  // Locked input (a cut scene) does not pause.
  mission->SetInputLock(true);
  info->ShowUnit(BLWString(u"TLF"));
  EXPECT_FALSE(game->IsPaused());
  info->SetClosed();
}

// --- the freeplay dialogs ---

// The controller pays the day's earning (its tests hold the money rules); the dialog slides in
// with the finished text, its digits grouped, and its close button puts it away.
TEST_F(HudVehicleInfo, TheEarningDialogTellsTheDaysEarningWithGroupedDigits) {
  BLStringTable* strings = BLStringTable::CreateInstance();
  ASSERT_TRUE(strings->AddFile("base:Specs/Strings/freeplay.xml"));
  CTrvEarningDialog& earning = CTrvEarningDialog::Get();
  earning.Sleep();
  earning.ShowEarning(UIFormatText(UILookupText(BLWString(u"ID_FREEPLAY_EARNING")).GetText(), {12345}));
  EXPECT_TRUE(earning.IsShown());
  BLWString grouped(u"12345");
  GroupDigits(grouped);
  EXPECT_EQ(earning.GetMessageText()->GetText(), BLWString(u"Daily earnings: ") + grouped + u" credits have been added to your budget.");
  // The money is the controller's: showing leaves it alone.
  mission->SetMoney(9500);
  earning.ShowEarning(BLWString(u"500"));
  EXPECT_EQ(mission->GetMoney(), 9500);
  // Its close button puts it away.
  EXPECT_TRUE(Click(&earning, earning.FindElement("btnClose")));
  EXPECT_FALSE(earning.IsShown());
}

TEST_F(HudVehicleInfo, TradeDialogShowsRoundedPricesAndItsConfirmationBuysOrSellsOne) {
  // The prices: buying at the factor, selling the rounded buying price at its own.
  EXPECT_EQ(CTrvBuySellDialog::BuyPrice(25000, 1.1f), 27500);
  EXPECT_EQ(CTrvBuySellDialog::SellPrice(25000, 1.1f, 0.5f), 13750);
  EXPECT_EQ(CTrvBuySellDialog::SellPrice(333, 1.0f, 0.5f), 167);

  game->SetFreeplay(true);
  freeplay.buyFactor = 1.1f;
  info->SetFreeplayMode(true);
  info->ShowUnit(BLWString(u"TLF"));
  CTrvBuySellDialog& trade = CTrvBuySellDialog::Get();
  EXPECT_EQ(trade.GetMode(), CTrvBuySellDialog::kModeNone);
  // More vehicles owned than the five places: the free count shows negative.
  Entry(u"LF")->inDepot = 6;
  EXPECT_TRUE(Click(info, info->GetBuyButton()));
  EXPECT_EQ(trade.GetMode(), CTrvBuySellDialog::kModeBuy);
  EXPECT_TRUE(trade.IsShown());
  EXPECT_EQ(trade.GetText("textParking")->GetText(), BLWString(u"-1"));
  EXPECT_EQ(trade.GetText("textPriceValue")->GetText(), FormatGroupedNumber(3300, true));
  EXPECT_EQ(trade.GetText("textBudgetValue")->GetText(), FormatGroupedNumber(100000, true));
  // Confirming buys one through the browser and closes; the mode goes back to none.
  EXPECT_TRUE(Click(&trade, trade.GetOkButton()));
  EXPECT_EQ(Entry(u"TLF")->inDepot, 1);
  EXPECT_EQ(mission->GetMoney(), 100000 - 3300);
  EXPECT_EQ(trade.GetMode(), CTrvBuySellDialog::kModeNone);
  EXPECT_FALSE(trade.IsShown());
  // Selling: the refund of half the buying price.
  trade.ShowSell(BLWString(u"TLF"));
  EXPECT_EQ(trade.GetMode(), CTrvBuySellDialog::kModeSell);
  EXPECT_EQ(trade.GetText("textPriceValue")->GetText(), FormatGroupedNumber(1650, true));
  EXPECT_TRUE(Click(&trade, trade.GetOkButton()));
  EXPECT_EQ(Entry(u"TLF")->inDepot, 0);
  EXPECT_EQ(mission->GetMoney(), 100000 - 3300 + 1650);
  EXPECT_EQ(trade.GetMode(), CTrvBuySellDialog::kModeNone);
  // Closing without confirming changes nothing.
  trade.ShowBuy(BLWString(u"TLF"));
  EXPECT_TRUE(Click(&trade, trade.FindElement("btnClose")));
  EXPECT_EQ(trade.GetMode(), CTrvBuySellDialog::kModeNone);
  EXPECT_EQ(Entry(u"TLF")->inDepot, 0);
  // The budget follows the money while the dialog is shown.
  trade.ShowBuy(BLWString(u"TLF"));
  mission->SetMoney(4242);
  ti::RefreshMoney();
  EXPECT_EQ(trade.GetText("textBudgetValue")->GetText(), FormatGroupedNumber(4242, true));
  trade.SlideOut();
}

}  // namespace
