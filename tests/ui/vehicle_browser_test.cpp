// The vehicle browsers, the order menu and the squad list in the whole HUD: the close timer
// and an empty list, the rows' counts, flight times and pictures, buying and selling with the
// ownership counters and their network events, the row locks, what peers may ask, the order
// menu's department buttons and the squad list's rows. Headless, on the build tree's media.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/stringtable.h"
#include "baselib/utility.h"
#include "baselib/xml.h"
#include "game/missions/mission.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/net_event_record.h"
#include "game/session/script_hud.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/objectives.h"
#include "gui/hud/order_menu.h"
#include "gui/hud/script_hud_windows.h"
#include "gui/hud/squad_list.h"
#include "gui/hud/vehicle_browser.h"
#include "gui/hud/vehicle_info.h"
#include "net/mp_events_freeplay.h"
#include "net/netarchive.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

namespace {

namespace ti = TRVInterface;

// The freeplay controller as the catalogue and the browsers see it.
class BrowserFreeplay final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return startKind; }
  int32_t GetBaseVehicleCount(const BLWString& prototype) const override {
    for (const auto& [name, count] : stock)
      if (name == prototype) return count;
    return -1;
  }
  float GetBuyFactor() const override { return buyFactor; }
  float GetSellFactor() const override { return sellFactor; }

  int32_t startKind = 0;
  std::vector<std::pair<BLWString, int32_t>> stock;
  float buyFactor = 1.0f;
  float sellFactor = 0.5f;
};

// A mission that remembers the order menu pages it was told.
class BrowserMission final : public EMission {
 public:
  void OnOrderMenuPage(int32_t page) override { pages.push_back(page); }
  std::vector<int32_t> pages;
};

// Where the tests put the mouse.
float gBrowserTestMouseX = -1000.0f;
float gBrowserTestMouseY = -1000.0f;
void BrowserTestMouse(float& x, float& y) {
  x = gBrowserTestMouseX;
  y = gBrowserTestMouseY;
}

struct BrowserTestUnit {
  const char* id;
  const char* folder;  // below "Vehicles/" or "Personnel/"
  const char* prototype;
  int price;
  int department;
  bool hidden;
  int loadSpace;
};

std::string BrowserTestUnitXml(const BrowserTestUnit& unit, bool person) {
  std::string variant = std::string("<missions value=\"0\"><prototype name=\"") + unit.prototype +
                        "\"/><price value=\"" + std::to_string(unit.price) + "\"/>";
  if (!person) variant += "<loadspace value=\"" + std::to_string(unit.loadSpace) + "\"/>";
  if (unit.hidden) variant += "<hidden value=\"1\"/>";
  variant += "</missions>";
  return std::string("<unit id=\"") + unit.id + "\"><campaign>" + variant + "</campaign><freeplay>" + variant +
         "</freeplay></unit>";
}

class HudBrowser : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    CTrvVehicleBrowser::SetMouseQuery(&BrowserTestMouse);
    gBrowserTestMouseX = gBrowserTestMouseY = -1000.0f;
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(ti::CreateIngameGui());
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    mission = new BrowserMission();
    game->SetMission(mission);
    game->SetFreeplay(true);
    mission->SetMoney(10000);
    SetUnitCatalogueFreeplay(&freeplay);
    // Two fire department vehicles, the single one among them, and one hidden police car.
    const BrowserTestUnit vehicles[] = {
        {"LF", "Fire Department/LF", "mod:Prototypes/Vehicles/Fire Department/lf.zqp", 3000, 0, false, 0},
        {"DLK", "Fire Department/DLK", "mod:Prototypes/Vehicles/Fire Department/dlk.zqp", 5000, 0, false, 3},
        {"STW", "Police/STW", "mod:Prototypes/Vehicles/Police/stw.zqp", 1800, 1, true, 0},
    };
    for (const BrowserTestUnit& unit : vehicles) {
      LoadUnit(unit, false);
      freeplay.stock.emplace_back(BLWString(unit.prototype), 0);
    }
    fire = ti::FindVehicleBrowser(BLWString(u"Fire Dept"));
    ASSERT_NE(fire, nullptr);
    fire->FillList(false);
    ASSERT_EQ(fire->GetList()->GetEntryCount(), 2);
  }
  void TearDown() override {
    SetUnitCatalogueFreeplay(nullptr);
    game.reset();
    SetSessionHost(nullptr);
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    ti::DestroyEndScreen();
    CTrvVehicleBrowser::SetMouseQuery(nullptr);
    UILayoutFixture::TearDown();
  }
  void LoadUnit(const BrowserTestUnit& unit, bool person) {
    const std::string xml = BrowserTestUnitXml(unit, person);
    BLXmlDocument document;
    ASSERT_TRUE(document.LoadBytes(xml.data(), xml.size()));
    const BLWString path(
        (std::string(person ? "mod:Units/Personnel/" : "mod:Units/Vehicles/") + unit.folder + "/unit.xml").c_str());
    if (person)
      ASSERT_TRUE(catalogue.LoadPersonnel(document, path, unit.department));
    else
      ASSERT_TRUE(catalogue.LoadVehicle(document, path, unit.department));
  }
  // Runs the HUD's frame for that many seconds in steps of 0.5.
  void RunFor(float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.5f) {
      clock.Advance(0.5f);
      manager->Update();
    }
  }
  static void Click(UIElement* window, UIElement* sender) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    window->HandleEvent(event);
  }
  UITrvVehicleListElement* Row(int index) {
    return dynamic_cast<UITrvVehicleListElement*>(fire->GetList()->GetRow(index));
  }

  SessionHost host;
  std::unique_ptr<Game> game;
  BrowserMission* mission = nullptr;
  BrowserFreeplay freeplay;
  EUnitCatalogue catalogue;
  CTrvVehicleBrowser* fire = nullptr;
};

// --- the browser window ---

TEST_F(HudBrowser, EmptyDepartmentClosesAndTheCloseTimerRunsOnlyWithTheMouseOutside) {
  // No available police unit (the only one is hidden): the browser closes on its first update.
  CTrvVehicleBrowser* police = ti::FindVehicleBrowser(BLWString(u"Police"));
  ASSERT_NE(police, nullptr);
  police->FillList(false);
  EXPECT_FALSE(police->HasEntries());
  police->SlideIn(0.0f);
  EXPECT_TRUE(police->IsShown());
  police->Update();
  EXPECT_FALSE(police->IsShown());

  // With the mouse inside, the timer stays at 15 seconds.
  fire->SlideIn(0.0f);
  gBrowserTestMouseX = 100.0f;
  gBrowserTestMouseY = 150.0f;
  RunFor(20.0f);
  EXPECT_TRUE(fire->IsShown());
  EXPECT_FLOAT_EQ(fire->GetCloseTimer(), CTrvVehicleBrowser::kCloseSeconds);
  // Outside it runs down; the shown vehicle info window and a waiting order stop it.
  gBrowserTestMouseX = 900.0f;
  RunFor(10.0f);
  EXPECT_NEAR(fire->GetCloseTimer(), 5.0f, 0.01f);
  ti::gVehicleInfo->ShowUnit(BLWString(u"LF"));
  ASSERT_TRUE(ti::gVehicleInfo->IsShown());
  RunFor(10.0f);
  EXPECT_NEAR(fire->GetCloseTimer(), 5.0f, 0.01f);
  // The info window going away gives the browser its 15 seconds again.
  ti::gVehicleInfo->SetClosed();
  EXPECT_FLOAT_EQ(fire->GetCloseTimer(), CTrvVehicleBrowser::kCloseSeconds);
  RunFor(10.0f);
  EXPECT_NEAR(fire->GetCloseTimer(), 5.0f, 0.01f);
  game->SetOrderPlacement(true);
  RunFor(10.0f);
  EXPECT_NEAR(fire->GetCloseTimer(), 5.0f, 0.01f);
  game->SetOrderPlacement(false);
  // Entering the window starts the 15 seconds again; then the browser closes 15 seconds later.
  gBrowserTestMouseX = 100.0f;
  RunFor(0.5f);
  gBrowserTestMouseX = 900.0f;
  RunFor(14.5f);
  EXPECT_TRUE(fire->IsShown());
  RunFor(1.0f);
  EXPECT_FALSE(fire->IsShown());
  EXPECT_EQ(fire->GetCloseTimer(), 0.0f);
}

TEST_F(HudBrowser, RowsShowTheOwnedCountInFreeplayAndTheFlightTimeAsATranslatedFormat) {
  BLStringTable* strings = BLStringTable::CreateInstance();
  ASSERT_TRUE(strings->AddFile("base:Specs/Strings/gui.xml"));
  struct Case {
    const char* name;
    bool freeplayGame;
    int32_t startKind;
    int32_t owned;
    bool countShown;
    const char16_t* text;
    BLColor color;
  };
  const Case cases[] = {
      {"none owned", true, 0, 0, true, u"0", BLColor(255, 0, 0, 255)},
      {"two owned", true, 1, 2, true, u"2", BLColor(255, 255, 255, 255)},
      {"campaign kind", true, 2, 2, false, nullptr, BLColor()},
      {"campaign mission", false, 0, 2, false, nullptr, BLColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game->SetFreeplay(c.freeplayGame);
    freeplay.startKind = c.startKind;
    fire->GetList()->GetEntry(0)->inDepot = c.owned;
    fire->GetList()->UpdateElement(0);
    UITrvVehicleListElement* row = Row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(!row->GetCountText()->IsSleeping(), c.countShown);
    if (c.countShown) {
      EXPECT_EQ(row->GetCountText()->GetText(), BLWString(c.text));
      EXPECT_EQ(row->GetCountText()->GetTextColor(), c.color);
    }
  }
  game->SetFreeplay(true);
  freeplay.startKind = 0;
  // The price, the tooltip and the unit's pictures.
  UITrvVehicleListElement* row = Row(1);
  EXPECT_EQ(row->GetPriceText()->GetText(), FormatGroupedNumber(5000, false));
  EXPECT_EQ(row->GetSelectButton()->GetTooltip(), BLWString(u"ID_TOOLTIP_DLK"));
  EXPECT_FALSE(row->GetSelectButton()->IsDisabled());
  EXPECT_TRUE(row->GetFlightTimeText()->IsSleeping());
  // An aircraft under way: the row is disabled and shows 130 seconds as 2 minutes and 10.
  fire->SetUnitAvailable(BLWString(u"dlk"), false);
  fire->SetUnitFlightTime(BLWString(u"DLK"), 129.2f);
  EXPECT_EQ(fire->GetList()->GetEntry(1)->flightTime, 130);
  EXPECT_TRUE(row->GetSelectButton()->IsDisabled());
  EXPECT_FALSE(row->GetFlightTimeText()->IsSleeping());
  EXPECT_EQ(row->GetFlightTimeText()->GetText(), BLWString(u"Arrives in 2:10"));
  fire->SetUnitAvailable(BLWString(u"DLK"), true);
  EXPECT_FALSE(row->GetSelectButton()->IsDisabled());
  EXPECT_TRUE(row->GetFlightTimeText()->IsSleeping());
  // The lookups by prototype and by unit id ignore case; unknown names find nothing.
  EXPECT_EQ(fire->FindEntry(BLWString(u"MOD:Prototypes/Vehicles/Fire Department/DLK.zqp")),
            fire->GetList()->GetEntry(1));
  EXPECT_EQ(ti::FindVehicleEntry(BLWString(u"mod:Prototypes/Vehicles/Fire Department/lf.zqp")),
            fire->GetList()->GetEntry(0));
  EXPECT_EQ(fire->FindEntry(BLWString(u"nothing.zqp")), nullptr);
  fire->SetUnitHighlight(BLWString(u"nobody"), true);
}

TEST_F(HudBrowser, BuyingNeedsThePriceAndTheSingleVehicleCannotBeBoughtTwice) {
  // One unit of money short: nothing happens.
  mission->SetMoney(4999);
  fire->BuyVehicle(1);
  EXPECT_EQ(mission->GetMoney(), 4999);
  EXPECT_EQ(fire->GetList()->GetEntry(1)->inDepot, 0);
  // Exactly the price: bought.
  mission->SetMoney(5000);
  fire->BuyVehicle(1);
  EXPECT_EQ(mission->GetMoney(), 0);
  EXPECT_EQ(fire->GetList()->GetEntry(1)->inDepot, 1);
  // The buy factor scales the price, the sell factor the refund of that price.
  freeplay.buyFactor = 1.5f;
  freeplay.sellFactor = 0.5f;
  EXPECT_EQ(fire->GetBuyPrice(1), 7500);
  EXPECT_EQ(fire->GetSellRefund(1), 3750);
  fire->SellVehicle(1);
  EXPECT_EQ(mission->GetMoney(), 3750);
  EXPECT_EQ(fire->GetList()->GetEntry(1)->inDepot, 0);
  // "lf.zqp" only while none is owned; any other vehicle again and again.
  VehicleListEntry* lf = fire->GetList()->GetEntry(0);
  EXPECT_TRUE(CTrvVehicleBrowser::CanBuyMore(*lf));
  lf->onMap = 1;
  EXPECT_FALSE(CTrvVehicleBrowser::CanBuyMore(*lf));
  fire->GetList()->GetEntry(1)->inDepot = 3;
  EXPECT_TRUE(CTrvVehicleBrowser::CanBuyMore(*fire->GetList()->GetEntry(1)));
  EXPECT_EQ(fire->CountOwnedVehicles(), 4);
}

TEST_F(HudBrowser, CountersChangeAndTheHostTellsItsPeersWhileAClientAsksTheHost) {
  game->SetSessionKind(session_kind::kHostMatch);
  struct Case {
    const char* name;
    int depot, map;
    int32_t event;
  };
  const Case cases[] = {
      {"ordered", -1, 1, MPE_VEHICLE_ORDERED},
      {"returned", 1, -1, MPE_VEHICLE_RETURNED},
      {"removed", 0, -1, MPE_VEHICLE_REMOVE_DESTROYED},
      {"bought", 1, 0, MPE_VEHICLE_BOUGHT},
      {"sold", -1, 0, MPE_VEHICLE_SOLD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehicleListEntry* entry = fire->GetList()->GetEntry(1);
    entry->inDepot = 5;
    entry->onMap = 5;
    game->GetEventQueue().clear();
    switch (c.event) {
      case MPE_VEHICLE_ORDERED: fire->OnVehicleOrdered(1); break;
      case MPE_VEHICLE_RETURNED: fire->OnVehicleReturned(1); break;
      case MPE_VEHICLE_REMOVE_DESTROYED: fire->OnVehicleRemoved(1); break;
      case MPE_VEHICLE_BOUGHT: fire->OnVehicleBought(1); break;
      default: fire->OnVehicleSold(1); break;
    }
    EXPECT_EQ(entry->inDepot, 5 + c.depot);
    EXPECT_EQ(entry->onMap, 5 + c.map);
    ASSERT_EQ(game->GetEventQueue().size(), 1u);
    const auto* record = dynamic_cast<const NetEventRecord*>(game->GetEventQueue().front().get());
    ASSERT_NE(record, nullptr);
    const auto* event = dynamic_cast<const Net::MPVehicleListEvent*>(&record->GetEvent());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetType(), c.event);
    EXPECT_EQ(event->mList, BLString("Fire Dept"));
    EXPECT_EQ(event->mEntry, 1);
  }
  // A client in a running match pays nothing itself and asks the host.
  game->SetSessionKind(session_kind::kClientMatch);
  game->GetHostEventQueue().clear();
  const int32_t money = mission->GetMoney();
  fire->BuyVehicle(0);
  fire->SellVehicle(0);
  EXPECT_EQ(mission->GetMoney(), money);
  ASSERT_EQ(game->GetHostEventQueue().size(), 2u);
  EXPECT_EQ(game->GetHostEventQueue().front()->GetType(), MPE_BUY_VEHICLE);
  EXPECT_EQ(game->GetHostEventQueue().back()->GetType(), MPE_SELL_VEHICLE);
}

TEST_F(HudBrowser, EventsTravelAndPeersCannotReachOutsideTheListsOrOrderOffDuty) {
  BLNetArchive out;
  MPVehicleBrowserEvent(MPE_BUY_VEHICLE, BLWString(u"Fire Dept"), 1).Write(out);
  ASSERT_FALSE(out.HasFailed());
  BLNetArchive in(out.GetStream());
  std::unique_ptr<MPVehicleBrowserEvent> read = MPVehicleBrowserEvent::Read(in, MPE_BUY_VEHICLE);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetDepartment(), BLWString(u"Fire Dept"));
  EXPECT_EQ(read->GetIndex(), 1);
  // A department longer than any key, and a message that ends early, are refused.
  BLNetArchive longKey;
  longKey.WriteWString(BLWString(std::u16string(200, u'x').c_str()));
  longKey.WriteInt32(0);
  BLNetArchive longIn(longKey.GetStream());
  EXPECT_EQ(MPVehicleBrowserEvent::Read(longIn, MPE_VEHICLE_BOUGHT), nullptr);
  BLNetArchive shortMessage;
  shortMessage.WriteWString(BLWString(u"Police"));
  BLNetArchive shortIn(shortMessage.GetStream());
  EXPECT_EQ(MPVehicleBrowserEvent::Read(shortIn, MPE_VEHICLE_BOUGHT), nullptr);

  // The host with the turn rotation on: player 1 is on duty.
  game->SetSessionKind(session_kind::kHostMatch);
  game->SetTurnPlayer(1);
  mission->SetMoney(100000);
  struct Case {
    const char* name;
    const char16_t* department;
    int32_t index;
    int sender;
    bool acts;
  };
  const Case cases[] = {
      {"on duty", u"Fire Dept", 1, 1, true},
      {"department in another case", u"fire dept", 1, 1, true},
      {"off duty", u"Fire Dept", 1, 2, false},
      {"the host itself", u"Fire Dept", 1, -1, false},
      {"index past the end", u"Fire Dept", 2, 1, false},
      {"negative index", u"Fire Dept", -1, 1, false},
      {"no such department", u"Coast Guard", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t before = fire->GetList()->GetEntry(1)->inDepot;
    const bool acted = MPVehicleBrowserEvent(MPE_BUY_VEHICLE, BLWString(c.department), c.index).Execute(c.sender);
    EXPECT_EQ(acted, c.acts);
    EXPECT_EQ(fire->GetList()->GetEntry(1)->inDepot, before + (c.acts && c.index == 1 ? 1 : 0));
  }
  // With the rotation off every player may order.
  game->SetTurnPlayer(-1);
  EXPECT_TRUE(MPVehicleBrowserEvent(MPE_SELL_VEHICLE, BLWString(u"Fire Dept"), 1).Execute(3));
  // Counter events are a client's, from the host only.
  EXPECT_FALSE(MPVehicleBrowserEvent(MPE_VEHICLE_BOUGHT, BLWString(u"Fire Dept"), 0).Execute(-1));
  game->SetSessionKind(session_kind::kClientMatch);
  EXPECT_FALSE(MPVehicleBrowserEvent(MPE_VEHICLE_BOUGHT, BLWString(u"Fire Dept"), 0).Execute(2));
  EXPECT_FALSE(MPVehicleBrowserEvent(MPE_VEHICLE_BOUGHT, BLWString(u"Fire Dept"), 7).Execute(-1));
  EXPECT_TRUE(MPVehicleBrowserEvent(MPE_VEHICLE_BOUGHT, BLWString(u"Fire Dept"), 0).Execute(-1));
  EXPECT_EQ(fire->GetList()->GetEntry(0)->inDepot, 1);
  // The browser's own per-index operations ignore indices outside the list.
  fire->OnVehicleOrdered(5);
  fire->BuyVehicle(-3);
  EXPECT_EQ(fire->CountOwnedVehicles(), fire->GetList()->GetEntry(0)->inDepot + fire->GetList()->GetEntry(1)->inDepot);
}

TEST_F(HudBrowser, RebindUnitsStopsAtTheLastEntry) {
  // Three available vehicles in the catalogue (a police car now shown) for two fire entries.
  LoadUnit({"FUSTW", "Police/FUSTW", "mod:Prototypes/Vehicles/Police/fustw.zqp", 2000, 1, false, 0}, false);
  freeplay.stock.emplace_back(BLWString(u"mod:Prototypes/Vehicles/Police/fustw.zqp"), 0);
  fire->RebindUnits();
  ASSERT_EQ(fire->GetList()->GetEntryCount(), 2);
  EXPECT_EQ(fire->GetList()->GetEntry(0)->unitId, BLWString(u"LF"));
  EXPECT_EQ(fire->GetList()->GetEntry(1)->unitId, BLWString(u"DLK"));
}

TEST_F(HudBrowser, TheTutorialsLockStaysWithItsEntryWhenTheListScrolls) {
  // A third fire vehicle, below the two rows the browser shows: the tutorial leaves only it open.
  LoadUnit({"RW", "Fire Department/RW", "mod:Prototypes/Vehicles/Fire Department/rw.zqp", 3500, 0, false, 0}, false);
  freeplay.stock.emplace_back(BLWString(u"mod:Prototypes/Vehicles/Fire Department/rw.zqp"), 0);
  fire->FillList(false);
  UITrvVehicleList* list = fire->GetList();
  ASSERT_EQ(list->GetEntryCount(), 3);
  ASSERT_EQ(list->GetRowCount(), 2);
  fire->LockRowsExcept(2);
  for (int row = 0; row < 2; ++row) EXPECT_TRUE(Row(row)->GetSelectButton()->IsDisabled()) << row;
  // Scrolled down, the row showing the open entry takes presses; the other shown entry stays locked.
  list->Scroll(1);
  for (int row = 0; row < 2; ++row) {
    ASSERT_NE(list->GetEntry(Row(row)->GetEntryIndex()), nullptr) << row;
    EXPECT_EQ(Row(row)->GetSelectButton()->IsDisabled(), Row(row)->GetEntryIndex() != 2) << row;
  }
  // Scrolled back, both shown entries are locked again; unlocked, every row takes presses.
  list->Scroll(-1);
  for (int row = 0; row < 2; ++row) EXPECT_TRUE(Row(row)->GetSelectButton()->IsDisabled()) << row;
  fire->UnlockRows();
  list->Scroll(1);
  for (int row = 0; row < 2; ++row) EXPECT_FALSE(Row(row)->GetSelectButton()->IsDisabled()) << row;
}

TEST_F(HudBrowser, LockedRowsIgnoreTheCloseButtonAndRowPressesOpenTheVehicleInfo) {
  // The objectives window, open (even while it still slides in), makes room for the browser.
  ti::gObjectives->WakeUp();
  ti::gObjectives->SlideIn(0.0f);
  ASSERT_TRUE(ti::gObjectives->IsShown());
  fire->SlideIn(0.0f);
  EXPECT_FALSE(ti::gObjectives->IsShown());
  fire->LockRowsExcept(1);
  EXPECT_TRUE(Row(0)->GetSelectButton()->IsDisabled());
  EXPECT_FALSE(Row(1)->GetSelectButton()->IsDisabled());
  Click(fire, fire->GetCloseButton());
  EXPECT_TRUE(fire->IsShown());
  // A redraw keeps the lock.
  fire->GetList()->Refresh(true);
  EXPECT_TRUE(Row(0)->GetSelectButton()->IsDisabled());
  fire->LockAllRows();
  EXPECT_TRUE(Row(1)->GetSelectButton()->IsDisabled());
  fire->UnlockRows();
  EXPECT_FALSE(Row(0)->GetSelectButton()->IsDisabled());
  // A press on a row selects its entry and shows the unit in the vehicle info window.
  UIEvent press;
  press.code = kUIEventPressed;
  press.sender = Row(1)->GetSelectButton();
  fire->GetList()->GetEntry(1)->highlight = true;
  EXPECT_TRUE(fire->HandleEvent(press));
  EXPECT_EQ(fire->GetList()->GetSelected(), 1);
  EXPECT_FALSE(fire->GetList()->GetEntry(1)->highlight);
  EXPECT_EQ(ti::gVehicleInfo->GetShownUnit(), BLWString(u"DLK"));
  EXPECT_FALSE(fire->AreButtonsShown());
  // Unlocked, the close button closes.
  fire->GetCloseButton()->WakeUp();
  Click(fire, fire->GetCloseButton());
  EXPECT_FALSE(fire->IsShown());
  EXPECT_EQ(fire->GetList()->GetSelected(), -1);
}

// A mission script fades the browsers out through the installed script HUD: a browser slides,
// it has no fade, so an open one closes at once and stays closed; a closed one stays closed.
TEST_F(HudBrowser, AScriptFadesAnOpenBrowserOutAtOnceAndLeavesAClosedOneClosed) {
  CTrvVehicleBrowser* ambulance = ti::gVehicleBrowsers[0];
  ASSERT_NE(ambulance, nullptr);
  ASSERT_EQ(ti::gVehicleBrowsers[1], fire);
  InstallScriptHud(true);
  fire->SlideIn(0.0f);
  RunFor(1.0f);
  ASSERT_TRUE(fire->IsShown());
  ASSERT_FALSE(ambulance->IsShown());
  GetScriptHud().FadeOutWindow(ScriptHud::kFireBrowser);
  GetScriptHud().FadeOutWindow(ScriptHud::kAmbulanceBrowser);
  EXPECT_FALSE(fire->IsShown());
  EXPECT_FALSE(fire->IsSliding());
  RunFor(1.0f);
  EXPECT_FALSE(fire->IsShown());
  EXPECT_FALSE(ambulance->IsShown());
  EXPECT_FALSE(ambulance->IsSliding());
  InstallScriptHud(false);
  // Without the HUD's answers a script changes nothing.
  fire->SlideIn(0.0f);
  RunFor(1.0f);
  GetScriptHud().FadeOutWindow(ScriptHud::kFireBrowser);
  EXPECT_TRUE(fire->IsShown());
}

// --- the order menu ---

TEST_F(HudBrowser, OrderMenuOpensBrowsersOnlyInFreeplayAndOnlyForThePlayerOnDuty) {
  CTrvOrderMenu* menu = ti::gOrderMenu;
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetDepartmentButton(0), nullptr);
  LoadUnit({"FUSTW", "Police/FUSTW", "mod:Prototypes/Vehicles/Police/fustw.zqp", 2000, 1, false, 0}, false);
  freeplay.stock.emplace_back(BLWString(u"mod:Prototypes/Vehicles/Police/fustw.zqp"), 0);
  CTrvVehicleBrowser* police = ti::FindVehicleBrowser(BLWString(u"Police"));
  police->FillList(false);
  ASSERT_TRUE(police->HasEntries());
  // A campaign game: the buttons do nothing.
  game->SetFreeplay(false);
  Click(menu, menu->GetDepartmentButton(1));
  EXPECT_FALSE(police->IsShown());
  game->SetFreeplay(true);
  // Police opens (the mission hears page 1) and closes the fire browser; a second click closes.
  fire->SlideIn(0.0f);
  Click(menu, menu->GetDepartmentButton(1));
  EXPECT_TRUE(police->IsShown());
  EXPECT_FALSE(fire->IsShown());
  Click(menu, menu->GetDepartmentButton(1));
  EXPECT_FALSE(police->IsShown());
  Click(menu, menu->GetDepartmentButton(1));
  EXPECT_TRUE(police->IsShown());
  EXPECT_EQ(mission->pages, (std::vector<int32_t>{1, 1}));
  // A department without entries ignores its button, and so does every button while an order
  // waits for its target.
  Click(menu, menu->GetDepartmentButton(3));
  EXPECT_FALSE(ti::FindVehicleBrowser(BLWString(u"THW"))->IsShown());
  game->SetOrderPlacement(true);
  Click(menu, menu->GetDepartmentButton(0));
  EXPECT_FALSE(fire->IsShown());
  game->SetOrderPlacement(false);
  // The guide's restriction swallows police and lets the fire department through once.
  menu->RestrictToFireDept();
  Click(menu, menu->GetDepartmentButton(1));
  EXPECT_TRUE(police->IsShown());
  Click(menu, menu->GetDepartmentButton(0));
  EXPECT_TRUE(fire->IsShown());
  EXPECT_FALSE(police->IsShown());
  EXPECT_EQ(menu->GetOnlyElement(), nullptr);
  menu->RestrictToFireDept();
  menu->LiftRestriction();
  EXPECT_EQ(menu->GetOnlyElement(), nullptr);
  // A multiplayer player off duty: every department button disabled, the open browser closed.
  game->SetSessionKind(session_kind::kHostMatch);
  game->SetTurnPlayer(1);
  menu->Update();
  for (int i = 0; i < CTrvOrderMenu::kDepartments; ++i) EXPECT_TRUE(menu->GetDepartmentButton(i)->IsDisabled()) << i;
  EXPECT_FALSE(fire->IsShown());
  Click(menu, menu->GetDepartmentButton(0));
  EXPECT_FALSE(fire->IsShown());
  // Back on duty: enabled again.
  game->SetTurnPlayer(0);
  menu->Update();
  for (int i = 0; i < CTrvOrderMenu::kDepartments; ++i) EXPECT_FALSE(menu->GetDepartmentButton(i)->IsDisabled()) << i;
}

TEST_F(HudBrowser, OrderMenuArrowsSlideIt) {
  CTrvOrderMenu* menu = ti::gOrderMenu;
  ASSERT_NE(menu->GetOpenButton(), nullptr);
  EXPECT_FALSE(menu->IsShown());
  EXPECT_FALSE(menu->GetOpenButton()->IsSleeping());
  EXPECT_TRUE(menu->GetCloseButton()->IsSleeping());
  Click(menu, menu->GetOpenButton());
  EXPECT_TRUE(menu->IsShown());
  EXPECT_TRUE(menu->GetOpenButton()->IsSleeping());
  EXPECT_FALSE(menu->GetCloseButton()->IsSleeping());
  Click(menu, menu->GetCloseButton());
  EXPECT_FALSE(menu->IsShown());
  EXPECT_FALSE(menu->GetOpenButton()->IsSleeping());
}

// --- the squad list ---

TEST_F(HudBrowser, SquadListRowsPricesAgainstTheBudgetAndUnitsByVariant) {
  LoadUnit({"FIREFIGHTER", "Fire Department/FIREFIGHTER", "mod:Prototypes/Persons/Squad/ff01.zqp", 400, 0, false, 0},
           true);
  console.Clear();
  ASSERT_TRUE(LoadDialog("squad_list.xml"));
  auto* squads = Find<UITrvSquadList>("squadList");
  ASSERT_NE(squads, nullptr) << ::testing::PrintToString(Printed());
  // No unit of the technical relief: no rows.
  squads->Fill(BLWString(u"THW"), false, 0);
  EXPECT_EQ(squads->GetItemCount(), 0);
  // The fire department: its two vehicles, then its firefighter.
  squads->SetRemainingBudget(4000);
  squads->Fill(BLWString(u"Fire Dept"), false, 0);
  ASSERT_EQ(squads->GetItemCount(), 3);
  EXPECT_TRUE(squads->GetItem(0)->isVehicle);
  EXPECT_FALSE(squads->GetItem(2)->isVehicle);
  EXPECT_EQ(squads->GetItem(3), nullptr);
  auto* lfRow = dynamic_cast<UITrvSquadListElement*>(squads->GetRow(0));
  auto* dlkRow = dynamic_cast<UITrvSquadListElement*>(squads->GetRow(1));
  ASSERT_NE(lfRow, nullptr);
  ASSERT_NE(dlkRow, nullptr);
  EXPECT_EQ(lfRow->GetPriceText()->GetTextColor(), BLColor(255, 255, 255, 255));
  // Above the budget: red, and still selectable.
  EXPECT_EQ(dlkRow->GetPriceText()->GetTextColor(), BLColor(255, 0, 0, 255));
  EXPECT_FALSE(dlkRow->GetSelectButton()->IsDisabled());
  // Loading slots show for a vehicle with them only.
  EXPECT_TRUE(lfRow->GetSlotsImage()->IsSleeping());
  EXPECT_FALSE(dlkRow->GetSlotsImage()->IsSleeping());
  // Units by their variant's id, ignoring case; disabling one redraws its row.
  EXPECT_TRUE(squads->ContainsUnit(BLWString(u"dlk")));
  EXPECT_TRUE(squads->ContainsUnit(BLWString(u"FIREFIGHTER")));
  EXPECT_FALSE(squads->ContainsUnit(BLWString(u"STW")));
  squads->SetNotAvailableTooltip(BLWString(u"ID_NOT_NOW"));
  squads->Fill(BLWString(u"Fire Dept"), false, 0);
  squads->SetUnitEnabled(BLWString(u"DLK"), false);
  EXPECT_TRUE(squads->GetItem(1)->disabled);
  EXPECT_TRUE(dlkRow->GetSelectButton()->IsDisabled());
  EXPECT_EQ(dlkRow->GetSelectButton()->GetTooltip(), BLWString(u"ID_NOT_NOW"));
  EXPECT_EQ(dlkRow->GetPriceText()->GetTextColor(), BLColor(255, 255, 255, 255));
  squads->SetUnitEnabled(BLWString(u"nobody"), false);
  // The wheel over a row scrolls the list by one item.
  UIEvent wheel;
  wheel.code = kUIEventWheelDown;
  wheel.sender = dlkRow->GetSelectButton();
  squads->Fill(BLWString(u"Fire Dept"), false, 0);
  EXPECT_TRUE(squads->HandleEvent(wheel));
}

}  // namespace
