// The transport and evacuation menu and the quest box in the whole HUD: the presets file, the
// menu's set-up within slots and budget, the slot limits and the budget's blink, removing a unit,
// the squad list's press, sending (the transport delivers, or the mission starts); the quest rows,
// buying a vehicle and an upgrade that swaps the prototype of a person on the map. Headless, on
// the build tree's media, with the data tree's campaign list (mission 1: budget 40,000; mission 2:
// 50,000; mission 6 brings its units by transport).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "audio/soundsystem.h"
#include "audio/voice/voice_game.h"
#include "baselib/command.h"
#include "baselib/devices.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "baselib/utility.h"
#include "baselib/xml.h"
#include "game/actions/action_registry.h"
#include "baselib/archive.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/blink_text.h"
#include "gui/hud/hud_wiring.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/quest_box.h"
#include "gui/hud/radar_wiring.h"
#include "gui/hud/squad_list.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/transevac_menu.h"
#include "gui/hud/vehicle_browser.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

namespace ti = TRVInterface;
namespace fs = std::filesystem;

struct TransevacTestUnit {
  const char* id;
  const char* folder;  // below "Vehicles/" or "Personnel/" (real folders: their pictures exist)
  const char* prototype;
  int price;
  int department;
  const char* levelTwo;  // personnel: the prototype of upgrade level 2 ("" none)
};

std::string TransevacTestUnitXml(const TransevacTestUnit& unit, bool person) {
  std::string variant = std::string("<missions value=\"0\"><prototype name=\"") + unit.prototype + "\"/>";
  if (person && unit.levelTwo[0] != '\0')
    variant += std::string("<prototypes><prototype name=\"") + unit.levelTwo + "\" level=\"2\"/></prototypes>";
  variant += "<price value=\"" + std::to_string(unit.price) + "\"/><space value=\"3\"/></missions>";
  return std::string("<unit id=\"") + unit.id + "\"><campaign>" + variant + "</campaign><freeplay>" + variant +
         "</freeplay></unit>";
}

// The prototypes that ordered units and upgraded persons are made of, by file name.
class TransevacTestLookup final : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    const auto found = prototypes.find(fileName.ToNarrow().GetText());
    return found != prototypes.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> prototypes;
};

const TransevacTestUnit kTransevacVehicles[] = {
    {"TV_PUMP", "Fire Department/LF", "mod:Prototypes/Test/pump.zqp", 15000, 0, ""},
    {"TV_CAR", "Police/STW", "mod:Prototypes/Test/car.zqp", 1000, 1, ""},
    {"TV_AMB", "Ambulance/RTW", "mod:Prototypes/Test/amb.zqp", 2000, 2, ""},
};
const TransevacTestUnit kTransevacPersons[] = {
    {"TV_FF", "Fire Department/FIREFIGHTER", "mod:Prototypes/Test/ff0.zqp", 100, 0, "mod:Prototypes/Test/ff2.zqp"},
    {"TV_COP", "Police/POLICEMAN", "mod:Prototypes/Test/cop.zqp", 100, 1, ""},
};

class Transevac : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    game->SetMission(new EMission());
    // "mod:" reads the data tree, as in the running program: the campaign list and the units'
    // pictures come from there.
    mod = std::make_unique<FSDeviceMod>();
    ASSERT_TRUE(ti::CreateIngameGui());
    ASSERT_TRUE(progress.LoadCampaign());
    menu = ti::gTransEvacMenu;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->IsOpen());
    for (const TransevacTestUnit& unit : kTransevacVehicles) LoadUnit(unit, false);
    for (const TransevacTestUnit& unit : kTransevacPersons) LoadUnit(unit, true);
    ASSERT_TRUE(ReloadPresets("<transaid/>"));
  }
  void TearDown() override {
    ti::InstallRadarHooks(false);
    SetPrototypeLookup(nullptr);
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    ti::DestroyEndScreen();
    game.reset();
    scene.reset();
    mod.reset();
    SetSessionHost(nullptr);
    std::error_code error;
    fs::remove_all(folder, error);
    UILayoutFixture::TearDown();
  }
  void LoadUnit(const TransevacTestUnit& unit, bool person) {
    const std::string xml = TransevacTestUnitXml(unit, person);
    BLXmlDocument document;
    ASSERT_TRUE(document.LoadBytes(xml.data(), xml.size()));
    const BLWString path(
        (std::string(person ? "mod:Units/Personnel/" : "mod:Units/Vehicles/") + unit.folder + "/unit.xml").c_str());
    if (person)
      ASSERT_TRUE(catalogue.LoadPersonnel(document, path, unit.department));
    else
      ASSERT_TRUE(catalogue.LoadVehicle(document, path, unit.department));
  }
  // A presets file of that text in the test's folder; its local path.
  std::string WritePresets(const std::string& text) {
    fs::create_directories(folder);
    const fs::path file = folder / "transaid.xml";
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  bool ReloadPresets(const std::string& text) {
    const std::string path = WritePresets(text);
    return menu->ReloadPresets(BLString(path.c_str()).ToWide().GetText());
  }
  EVehicleUnit& Vehicle(const char* id) { return *catalogue.FindVehicle(BLWString(BLString(id).ToWide())); }
  EPersonnelUnit& Person(const char* id) { return *catalogue.FindPersonnel(BLWString(BLString(id).ToWide())); }
  void Send(int code, UIElement* sender) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    menu->HandleEvent(event);
  }
  static std::string NormalImage(UIGeneralButton* button) {
    const ScreenBitmap* image = button->GetRecord(kUIStateNormal).image;
    return image != nullptr ? std::string(image->GetTextureName().ToNarrow().GetText()) : std::string("none");
  }
  static std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }
  void Open(int32_t mission) {
    menu->ShowForMission(mission);
    menu->SetupForMission(mission);
  }

  SessionHost host;
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<FSDeviceMod> mod;
  ECampaignProgress progress;
  EUnitCatalogue catalogue;
  CTrvTransevacMenu* menu = nullptr;
  fs::path folder = fs::temp_directory_path() / ("zun_transevac_" + std::to_string(::getpid()));
};

// --- the presets file ---

TEST_F(Transevac, PresetsFileFirstMissionWinsVehiclesFirstCountsClampedLocksKept) {
  CTrvTransevacMenu::Presets presets;
  const std::string path = WritePresets(
      "<anything>"
      "<mission id=\"1\"><person id=\"P1\" count=\"2\"/><vehicle id=\"V1\" count=\"1\"/>"
      "<vehicle id=\"V2\" count=\"-1\"/><person id=\"P2\"/></mission>"
      "<mission id=\"1\"><vehicle id=\"X\" count=\"5\"/></mission>"
      "<other id=\"4\"/>"
      "<mission><vehicle id=\"Z\" count=\"2147483647\"/><person count=\"99\"/><person id=\"N\" count=\"-7\"/></mission>"
      "</anything>");
  ASSERT_TRUE(CTrvTransevacMenu::ReadPresets(BLString(path.c_str()).ToWide().GetText(), presets));
  ASSERT_EQ(presets.size(), 2u);
  struct Row {
    int32_t mission;
    bool vehicle;
    const char* id;
    int32_t count;
  };
  // Mission 1: all vehicles, then all persons, in document order; the second mission 1 is
  // ignored. A mission without id is 0; counts stay within the slots (8 vehicles, 12 persons).
  const Row rows[] = {{1, true, "V1", 1}, {1, true, "V2", -1}, {1, false, "P1", 2}, {1, false, "P2", 0},
                      {0, true, "Z", 8},  {0, false, "", 12},  {0, false, "N", 0}};
  std::map<int32_t, size_t> next;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const std::vector<TransaidEntry>& entries = presets[row.mission];
    const size_t index = next[row.mission]++;
    ASSERT_LT(index, entries.size());
    EXPECT_EQ(entries[index].isVehicle, row.vehicle);
    EXPECT_EQ(Narrow(entries[index].unitId), row.id);
    EXPECT_EQ(entries[index].count, row.count);
  }
  EXPECT_EQ(presets[1].size(), 4u);
  EXPECT_EQ(presets[0].size(), 3u);
  // A missing file and a file without a root leave no presets.
  for (const char* text : {"", "<?xml version=\"1.0\" ?>"}) {
    ASSERT_FALSE(CTrvTransevacMenu::ReadPresets(BLString(WritePresets(text).c_str()).ToWide().GetText(), presets));
    EXPECT_TRUE(presets.empty());
  }
  EXPECT_FALSE(CTrvTransevacMenu::ReadPresets(u"/nonexistent/zun/transaid.xml", presets));
  EXPECT_TRUE(presets.empty());
}

TEST_F(Transevac, WithoutThePresetsFileTheLayoutStillLoads) {
  // No "mod:" device: the presets file cannot be found.
  mod.reset();
  auto* other = new CTrvTransevacMenu();
  other->ShowDialog();
  EXPECT_TRUE(other->IsOpen());
  EXPECT_TRUE(other->GetPresets().empty());
  EXPECT_NE(other->GetSquadList(), nullptr);
  EXPECT_EQ(Narrow(other->GetDefaultVehicleImage()), "base:gui/TransEvacMenu/slot_vehicle.dds");
  EXPECT_EQ(Narrow(other->GetDefaultPersonImage()), "base:gui/TransEvacMenu/slot_person.dds");
  other->Close();
  UIDeleteElement(other);
}

// --- setting up for a mission ---

TEST_F(Transevac, PresetsFillWithinBudgetAndSlotsAndLockTheirRows) {
  ASSERT_TRUE(ReloadPresets(
      "<transaid><mission id=\"1\">"
      "<vehicle id=\"TV_PUMP\" count=\"3\"/><vehicle id=\"TV_CAR\" count=\"-1\"/><vehicle id=\"NOSUCH\" count=\"2\"/>"
      "<person id=\"TV_FF\" count=\"2147483647\"/></mission></transaid>"));
  Open(1);
  // Three pumps at 15,000 each do not fit a budget of 40,000: two are loaded.
  EXPECT_EQ(menu->GetMission(), 1);
  EXPECT_EQ(menu->GetCurrentBudget(), 40000);
  EXPECT_EQ(menu->GetVehicleCount(), 2);
  // The huge count is the slot limit: twelve firefighters.
  EXPECT_EQ(menu->GetPersonCount(), 12);
  EXPECT_EQ(menu->GetRemainingBudget(), 40000 - 30000 - 1200);
  EXPECT_EQ(menu->GetCurrentBudgetText()->GetText(), FormatGroupedNumber(40000, true));
  EXPECT_EQ(menu->GetRemainingBudgetText()->GetText(), FormatGroupedNumber(8800, true));
  // Presets never blink.
  EXPECT_FALSE(menu->GetRemainingBudgetText()->IsBlinking());
  EXPECT_EQ(Narrow(menu->GetVehicleSlot(1)->GetTooltip()), Narrow(Vehicle("TV_PUMP").mVariants[0]->mTexts.mTooltipTextId));
  EXPECT_NE(NormalImage(menu->GetVehicleSlot(0)).find("Fire Department/LF/icon_on.dds"), std::string::npos)
      << NormalImage(menu->GetVehicleSlot(0));
  EXPECT_EQ(NormalImage(menu->GetVehicleSlot(2)), "base:gui/TransEvacMenu/slot_vehicle.dds");
  // The fire department shows first; the THW has no units and its button is disabled.
  EXPECT_EQ(Narrow(menu->GetDepartment()), "Fire Dept");
  EXPECT_TRUE(menu->GetGroupButton(0)->IsToggled());
  EXPECT_TRUE(menu->GetGroupButton(1)->IsDisabled());
  EXPECT_FALSE(menu->GetGroupButton(2)->IsDisabled());
  // The police car's -1 disables its row, after every fill.
  Send(kUIEventPressed, menu->GetGroupButton(2));
  EXPECT_EQ(Narrow(menu->GetDepartment()), "Police");
  EXPECT_TRUE(menu->GetGroupButton(2)->IsToggled());
  EXPECT_FALSE(menu->GetGroupButton(0)->IsToggled());
  UITrvSquadList* list = menu->GetSquadList();
  ASSERT_GE(list->GetItemCount(), 1);
  EXPECT_EQ(Narrow(list->GetItem(0)->unitId), "TV_CAR");
  EXPECT_TRUE(list->GetItem(0)->disabled);
  EXPECT_FALSE(menu->AddPerson(Person("TV_COP")));  // the person slots are full
  menu->RemovePerson(0);
  EXPECT_TRUE(menu->AddPerson(Person("TV_COP")));
  EXPECT_TRUE(list->GetItem(0)->disabled);
  // A new set-up fills the list shown before anew: a mission without presets unlocks the car.
  Open(2);
  Send(kUIEventPressed, menu->GetGroupButton(2));
  EXPECT_FALSE(list->GetItem(0)->disabled);
}

TEST_F(Transevac, AMissionWithoutCampaignEntryHasNoBudgetAndTheDummyDepartmentWhenNoListHasUnits) {
  struct Case {
    bool units;
    const char* department;
  };
  for (const Case& c : {Case{true, "Fire Dept"}, Case{false, "Dummy"}}) {
    SCOPED_TRACE(c.department);
    if (!c.units) catalogue.DeleteUnits();
    Open(99);
    EXPECT_EQ(menu->GetMission(), -1);
    EXPECT_EQ(menu->GetCurrentBudget(), 0);
    EXPECT_EQ(menu->GetRemainingBudgetText()->GetText(), FormatGroupedNumber(0, true));
    EXPECT_EQ(Narrow(menu->GetDepartment()), c.department);
    EXPECT_EQ(menu->GetGroupButton(0)->IsDisabled(), !c.units);
    EXPECT_EQ(menu->GetGroupButton(0)->IsToggled(), c.units);
  }
  // The mission's picture lies behind the menu.
  menu->ShowForMission(2);
  ASSERT_NE(menu->GetBackground()->GetBitmap(), nullptr);
  EXPECT_EQ(Narrow(menu->GetBackground()->GetBitmap()->GetTextureName()), "base:gui/loading/bg_m02.dds");
}

// --- choosing units ---

TEST_F(Transevac, SlotLimitsRefuseWithoutBlinkAndAUnitBeyondTheBudgetBlinksFiveSeconds) {
  Open(2);  // 50,000
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(menu->AddVehicle(Vehicle("TV_CAR"))) << i;
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(menu->AddPerson(Person("TV_COP"))) << i;
  const int32_t remaining = menu->GetRemainingBudget();
  EXPECT_EQ(remaining, 50000 - 8000 - 1200);
  EXPECT_FALSE(menu->AddVehicle(Vehicle("TV_CAR")));
  EXPECT_FALSE(menu->AddPerson(Person("TV_COP")));
  EXPECT_EQ(menu->GetVehicleCount(), 8);
  EXPECT_EQ(menu->GetPersonCount(), 12);
  EXPECT_EQ(menu->GetRemainingBudget(), remaining);
  EXPECT_FALSE(menu->GetRemainingBudgetText()->IsBlinking());
  // Three pumps fit 50,000, the fourth does not: the remaining budget blinks for 5 s.
  Open(2);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(menu->AddVehicle(Vehicle("TV_PUMP"))) << i;
  EXPECT_FALSE(menu->AddVehicle(Vehicle("TV_PUMP")));
  EXPECT_EQ(menu->GetVehicleCount(), 3);
  EXPECT_EQ(menu->GetRemainingBudget(), 5000);
  UITrvBlinkText* text = menu->GetRemainingBudgetText();
  EXPECT_TRUE(text->IsBlinking());
  EXPECT_FLOAT_EQ(text->GetRemainingTime(), CTrvTransevacMenu::kBlinkSeconds);
  // A unit that fits ends the blink.
  EXPECT_TRUE(menu->AddVehicle(Vehicle("TV_CAR")));
  EXPECT_FALSE(text->IsBlinking());
}

TEST_F(Transevac, RemovingTheFirstOfThreeVehiclesMovesTheOthersForward) {
  Open(2);
  for (const char* id : {"TV_PUMP", "TV_CAR", "TV_AMB"}) ASSERT_TRUE(menu->AddVehicle(Vehicle(id)));
  const std::string carImage = NormalImage(menu->GetVehicleSlot(1));
  const std::string ambImage = NormalImage(menu->GetVehicleSlot(2));
  EXPECT_NE(carImage, ambImage);
  // A click on a filled slot takes its unit out; its price comes back.
  Send(kUIEventClick, menu->GetVehicleSlot(0));
  ASSERT_EQ(menu->GetVehicleCount(), 2);
  EXPECT_EQ(Narrow(menu->GetChosenVehicle(0)->mUnitId), "TV_CAR");
  EXPECT_EQ(Narrow(menu->GetChosenVehicle(1)->mUnitId), "TV_AMB");
  EXPECT_EQ(menu->GetChosenVehicle(2), nullptr);
  EXPECT_EQ(NormalImage(menu->GetVehicleSlot(0)), carImage);
  EXPECT_EQ(NormalImage(menu->GetVehicleSlot(1)), ambImage);
  EXPECT_EQ(NormalImage(menu->GetVehicleSlot(2)), "base:gui/TransEvacMenu/slot_vehicle.dds");
  EXPECT_TRUE(menu->GetVehicleSlot(2)->GetTooltip().IsEmpty());
  EXPECT_EQ(menu->GetRemainingBudget(), 50000 - 3000);
  // A click on an empty slot changes nothing; the voice control removes by unit id.
  Send(kUIEventClick, menu->GetVehicleSlot(5));
  EXPECT_EQ(menu->GetVehicleCount(), 2);
  EXPECT_TRUE(menu->RemoveVehicleByName(BLWString(u"tv_amb")));
  EXPECT_FALSE(menu->RemoveVehicleByName(BLWString(u"TV_AMB")));
  EXPECT_EQ(menu->GetVehicleCount(), 1);
}

TEST_F(Transevac, APressOnASquadRowLoadsItsUnit) {
  Open(2);
  UITrvSquadList* list = menu->GetSquadList();
  ASSERT_GE(list->GetRowCount(), 1);
  auto* row = dynamic_cast<UITrvSquadListElement*>(list->GetRow(0));
  ASSERT_NE(row, nullptr);
  Send(kUIEventPressed, row->GetSelectButton());
  ASSERT_EQ(menu->GetVehicleCount(), 1);
  EXPECT_EQ(Narrow(menu->GetChosenVehicle(0)->mUnitId), "TV_PUMP");
  // The voice control adds what the list offers, only while the menu is shown.
  EXPECT_TRUE(menu->AddPersonByName(BLWString(u"TV_FF")));
  EXPECT_FALSE(menu->AddPersonByName(BLWString(u"TV_COP")));  // not in the fire department's list
  EXPECT_TRUE(menu->IsUnitInList(BLWString(u"TV_FF")));
  menu->Sleep();
  EXPECT_FALSE(menu->AddPersonByName(BLWString(u"TV_FF")));
  EXPECT_EQ(menu->GetPersonCount(), 1);
}

// The running program: the console's "mission" for a mission of the campaign list that is
// put together first (the data's mission 3) opens the menu for it.
TEST_F(Transevac, TheConsolesMissionCommandOpensTheMenuForAMissionPutTogetherFirst) {
  AppHooks hooks;
  InstallHudHooks(hooks);
  ASSERT_NE(hooks.services.gui.create, nullptr);
  hooks.services.gui.create();
  menu = ti::gTransEvacMenu;
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(progress.FindMission(3), nullptr);
  ASSERT_TRUE(progress.FindMission(3)->mTransEvac);
  BLCommandRegistry::GetInstance()->Execute("mission 3");
  EXPECT_TRUE(menu->IsShown());
  EXPECT_EQ(menu->GetMission(), 3);
  EXPECT_EQ(menu->GetCurrentBudget(), 60000);
  EXPECT_EQ(Narrow(menu->GetBackground()->GetBitmap()->GetTextureName()), "base:gui/loading/bg_m03.dds");
  // Its send button starts the mission through the session.
  Send(kUIEventClick, menu->GetSendButton());
  EXPECT_EQ(game->GetPendingMission(), 3);
  game->SetPendingMission(0, 0);
  SetSessionFrontEnd(nullptr);
}

// The voice control reaches the menu through the HUD's voice seam: only while it is shown, and
// only for units its list offers or it holds.
TEST_F(Transevac, VoiceCommandsChooseDepartmentsAndUnitsWhileTheMenuIsShown) {
  ti::InstallRadarHooks(true);
  VoiceHud& voice = GetVoiceHud();
  EXPECT_FALSE(voice.IsTransEvacShown());
  EXPECT_FALSE(voice.TransEvacAddVehicle("TV_PUMP"));
  Open(2);
  ASSERT_TRUE(voice.IsTransEvacShown());
  EXPECT_TRUE(voice.TransEvacOffersUnit("TV_PUMP"));
  EXPECT_FALSE(voice.TransEvacOffersUnit("TV_CAR"));
  EXPECT_FALSE(voice.TransEvacAddVehicle("TV_CAR"));
  voice.TransEvacSelectDepartment("Police");
  EXPECT_EQ(Narrow(menu->GetDepartment()), "Police");
  EXPECT_TRUE(voice.TransEvacAddVehicle("TV_CAR"));
  EXPECT_TRUE(voice.TransEvacAddPersonnel("TV_COP"));
  voice.TransEvacSelectDepartment("Fire Dept");
  // A chosen unit is still the menu's after its department's list went.
  EXPECT_TRUE(voice.TransEvacOffersUnit("TV_COP"));
  EXPECT_TRUE(voice.TransEvacRemovePersonnel("TV_COP"));
  EXPECT_FALSE(voice.TransEvacRemovePersonnel("TV_COP"));
  EXPECT_TRUE(voice.TransEvacRemoveVehicle("TV_CAR"));
  EXPECT_EQ(menu->GetVehicleCount(), 0);
  EXPECT_EQ(menu->GetPersonCount(), 0);
  voice.TransEvacSendTeam();
  EXPECT_EQ(game->GetPendingMission(), 2);
  EXPECT_FALSE(voice.IsTransEvacShown());
  game->SetPendingMission(0, 0);
}

// --- sending ---

TEST_F(Transevac, SendStartsTheMissionOrHasTheTransportDeliverAtOnce) {
  // Without the transport flag the session starts the mission.
  Open(1);
  ASSERT_TRUE(menu->AddVehicle(Vehicle("TV_AMB")));
  Send(kUIEventClick, menu->GetSendButton());
  EXPECT_EQ(game->GetPendingMission(), 1);
  EXPECT_TRUE(menu->IsSleeping());
  EXPECT_EQ(menu->GetVehicleCount(), 1);
  game->SetPendingMission(0, 0);
  // The started mission's transport loads the squad when it is installed (below), which empties
  // the menu. Mission 6 brings further units by that transport, which delivers them at once.
  EPerson::RegisterClass();
  EVehicle::RegisterClass();
  EnsureActionClassesRegistered();
  scene = std::make_unique<EScene>(false);
  TransevacTestLookup lookup;
  VehiclePrototype transportPrototype(BLWString(u"Vehicles"), BLWString(u"Transport"), BLWString(u"transport.zqp"));
  VehiclePrototype ambulance(BLWString(u"Vehicles"), BLWString(u"Amb"), BLWString(u"mod:Prototypes/Test/amb.zqp"));
  PersonPrototype firefighter(BLWString(u"Persons"), BLWString(u"FF"), BLWString(u"mod:Prototypes/Test/ff0.zqp"));
  ambulance.mMaterial = transportPrototype.mMaterial = "Car";
  firefighter.mMaterial = "Person";
  lookup.prototypes["mod:Prototypes/Test/amb.zqp"] = &ambulance;
  lookup.prototypes["mod:Prototypes/Test/ff0.zqp"] = &firefighter;
  SetPrototypeLookup(&lookup);
  ti::InstallRadarHooks(true);
  auto* transport = static_cast<EVehicle*>(scene->AddActor(new EVehicle(&transportPrototype), false));
  transport->SetFunctionType(VT_TRANS_EVAC);
  auto* module = dynamic_cast<EVehicleFunctionTransEvac*>(transport->GetFunction());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->CountVehicles(), 1);
  EXPECT_EQ(module->CountPersons(), 0);
  EXPECT_EQ(menu->GetVehicleCount(), 0);
  ASSERT_NE(progress.FindMission(6), nullptr);
  ASSERT_TRUE(progress.FindMission(6)->mTransport);
  Open(6);
  ASSERT_TRUE(menu->AddVehicle(Vehicle("TV_AMB")));
  ASSERT_TRUE(menu->AddPerson(Person("TV_FF")));
  ASSERT_TRUE(menu->AddPerson(Person("TV_FF")));
  game->Pause(false, false);
  ASSERT_TRUE(game->IsPaused());
  // The installation's arrival sound is used up: a delivery asks for it again.
  module->mArrivalSound = EVehicleFunctionTransEvac::kNoArrivalSound;
  Send(kUIEventClick, menu->GetSendButton());
  EXPECT_EQ(module->CountVehicles(), 2);
  EXPECT_EQ(module->CountPersons(), 2);
  EXPECT_EQ(module->mArrivalSound, EVehicleFunctionTransEvac::kArrivalPending);
  EXPECT_EQ(menu->GetVehicleCount(), 0);
  EXPECT_EQ(menu->GetPersonCount(), 0);
  EXPECT_FALSE(game->IsPaused());
  EXPECT_EQ(game->GetPendingMission(), 0);
  EXPECT_TRUE(menu->IsSleeping());
  scene.reset();
}

// --- the quest box ---

// The freeplay stock the browsers list by: one of every vehicle in the base.
class QuestBoxStock final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return 0; }
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return 1; }
};

class QuestBox : public Transevac {
 protected:
  void SetUp() override {
    Transevac::SetUp();
    if (HasFatalFailure()) return;
    freeplay = new EFreeplay(0);
    game->SetMission(freeplay);
    game->SetFreeplay(true);
    freeplay->SetMoney(5000);
    SetUnitCatalogueFreeplay(&stock);
    box = ti::gQuestBox;
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetBox(), nullptr);
    sounds = ESoundSystem::Create();
    sounds->Reset();
  }
  void TearDown() override {
    ESoundSystem::Destroy();
    sounds = nullptr;
    SetUnitCatalogueFreeplay(nullptr);
    Transevac::TearDown();
  }
  static EFreeplay::Quest Quest(int32_t kind, const char* text, int32_t price) {
    EFreeplay::Quest quest;
    quest.kind = kind;
    quest.textId = BLWString(BLString(text).ToWide());
    quest.vehiclePrice = quest.upgradePrice = quest.value = price;
    return quest;
  }
  bool Press(int row) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = box->GetBuyButton(row);
    return ti::gTopPanel->HandleEvent(event);
  }

  EFreeplay* freeplay = nullptr;
  QuestBoxStock stock;
  CTrvQuestBox* box = nullptr;
  ESoundSystem* sounds = nullptr;
};

TEST_F(QuestBox, RowsFollowTheQuestsAndABuyBeyondTheBudgetIsDisabledAndChangesNothing) {
  EFreeplay::Quest vehicle = Quest(EFreeplay::Quest::kKindBuyVehicle, "ID_QUEST_BUY_TURNTABLE", 8000);
  vehicle.unitName = BLWString(u"TV_PUMP");
  vehicle.blink = true;
  // Without quests the page says so; the line goes once there is one.
  ASSERT_NE(box->GetNoQuestsLine(), nullptr);
  box->Refresh();
  EXPECT_FALSE(box->GetNoQuestsLine()->IsSleeping());
  ASSERT_TRUE(freeplay->AddQuest(vehicle));
  box->Refresh();
  EXPECT_TRUE(box->GetNoQuestsLine()->IsSleeping());
  ASSERT_TRUE(freeplay->AddQuest(Quest(EFreeplay::Quest::kKindInformation, "ID_QUEST_INFO_RESCUED", 5)));
  // A text from a table is no printf format: only its one number is put in; "%n" and "%x" stay
  // as written.
  ASSERT_TRUE(freeplay->AddQuest(Quest(EFreeplay::Quest::kKindInformation, "Saved %n%x: %d", 7)));
  box->Refresh();
  EXPECT_EQ(Narrow(box->GetText(2)->GetText()), "Saved %n%x: 7");
  freeplay->ClearQuests();
  ASSERT_TRUE(freeplay->AddQuest(vehicle));
  ASSERT_TRUE(freeplay->AddQuest(Quest(EFreeplay::Quest::kKindInformation, "ID_QUEST_INFO_RESCUED", 5)));
  box->Refresh();
  for (int row = 2; row < CTrvQuestBox::kRows; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(box->GetToggle(row)->IsSleeping());
    EXPECT_TRUE(box->GetText(row)->IsSleeping());
    EXPECT_TRUE(box->GetBuyButton(row)->IsSleeping());
  }
  // The texts are formats of one number: the price, or the value of an information.
  EXPECT_EQ(box->GetText(0)->GetText(),
            UIFormatText(UILookupText(BLWString(u"ID_QUEST_BUY_TURNTABLE")).GetText(), {8000}));
  EXPECT_EQ(box->GetText(1)->GetText(), UIFormatText(UILookupText(BLWString(u"ID_QUEST_INFO_RESCUED")).GetText(), {5}));
  EXPECT_FALSE(box->GetText(1)->IsSleeping());
  EXPECT_TRUE(box->GetBuyButton(1)->IsSleeping());
  // The rows stand from y 5 down, each as high as its text or tick, 4 apart.
  EXPECT_FLOAT_EQ(box->GetText(0)->GetTransform().mOffsetY, 5.0f);
  EXPECT_FLOAT_EQ(box->GetBuyButton(0)->GetTransform().mOffsetY, 5.0f);
  const float first = std::max(box->GetText(0)->GetWrappedHeight(), box->GetToggle(0)->GetHeight());
  EXPECT_FLOAT_EQ(box->GetToggle(1)->GetTransform().mOffsetY, 5.0f + first + 4.0f);
  UIGeneralButton* buy = box->GetBuyButton(0);
  EXPECT_FALSE(buy->IsSleeping());
  EXPECT_TRUE(buy->IsDisabled());
  EXPECT_TRUE(buy->IsBlinking());
  EXPECT_EQ(Narrow(buy->GetTooltip()), "ID_CAMP_QUESTBUY_TIPP");
  const int counter = sounds->GetCounter();
  EXPECT_TRUE(Press(0));
  EXPECT_EQ(freeplay->GetMoney(), 5000);
  EXPECT_FALSE(freeplay->GetQuest(0)->done);
  EXPECT_EQ(sounds->GetCounter(), counter);
  // Enough money enables it with no tooltip; other events are not the box's.
  freeplay->SetMoney(9000);
  box->Refresh();
  EXPECT_FALSE(buy->IsDisabled());
  EXPECT_TRUE(buy->GetTooltip().IsEmpty());
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = buy;
  EXPECT_FALSE(box->HandleEvent(click));
}

TEST_F(QuestBox, BuyingAVehicleUnlocksItInTheBrowsersAndADoneQuestShowsItsTickWithoutBuyButton) {
  CTrvVehicleBrowser* fire = ti::FindVehicleBrowser(BLWString(u"Fire Dept"));
  ASSERT_NE(fire, nullptr);
  fire->FillList(false);
  fire->SetUnitAvailable(BLWString(u"TV_PUMP"), false);
  ASSERT_NE(fire->FindEntryByUnitId(BLWString(u"TV_PUMP")), nullptr);
  ASSERT_TRUE(fire->FindEntryByUnitId(BLWString(u"TV_PUMP"))->unavailable);
  EFreeplay::Quest vehicle = Quest(EFreeplay::Quest::kKindBuyVehicle, "ID_QUEST_BUY_TURNTABLE", 4000);
  vehicle.unitName = BLWString(u"TV_PUMP");
  ASSERT_TRUE(freeplay->AddQuest(vehicle));
  box->Refresh();
  const int counter = sounds->GetCounter();
  EXPECT_TRUE(Press(0));
  EXPECT_EQ(freeplay->GetMoney(), 1000);
  EXPECT_TRUE(freeplay->GetQuest(0)->done);
  EXPECT_FALSE(fire->FindEntryByUnitId(BLWString(u"TV_PUMP"))->unavailable);
  EXPECT_EQ(sounds->GetCounter(), counter + 1);
  // Done: the tick is set, the buy button gone; a second press buys nothing.
  box->Refresh();
  EXPECT_TRUE(box->GetToggle(0)->IsToggled());
  EXPECT_FALSE(box->GetToggle(0)->IsSleeping());
  EXPECT_TRUE(box->GetBuyButton(0)->IsSleeping());
  EXPECT_TRUE(Press(0));
  EXPECT_EQ(freeplay->GetMoney(), 1000);
}

TEST_F(QuestBox, AnUpgradeRaisesTheLevelAndSwapsThePrototypeOfMatchingPersonsOnTheMap) {
  EPerson::RegisterClass();
  scene = std::make_unique<EScene>(false);
  TransevacTestLookup lookup;
  PersonPrototype levelZero(BLWString(u"Persons"), BLWString(u"FF"), BLWString(u"mod:Prototypes/Test/ff0.zqp"));
  PersonPrototype levelTwo(BLWString(u"Persons"), BLWString(u"FF2"), BLWString(u"mod:Prototypes/Test/ff2.zqp"));
  PersonPrototype other(BLWString(u"Persons"), BLWString(u"Cop"), BLWString(u"mod:Prototypes/Test/cop.zqp"));
  for (PersonPrototype* prototype : {&levelZero, &levelTwo, &other}) prototype->mMaterial = "Person";
  lookup.prototypes["mod:Prototypes/Test/ff2.zqp"] = &levelTwo;
  SetPrototypeLookup(&lookup);
  auto* firefighter = static_cast<EPerson*>(scene->AddActor(new EPerson(&levelZero), false));
  auto* policeman = static_cast<EPerson*>(scene->AddActor(new EPerson(&other), false));
  EFreeplay::Quest upgrade = Quest(EFreeplay::Quest::kKindUpgrade, "ID_QUEST_UPGRADE_FIREFIGHTER", 3000);
  upgrade.unitName = BLWString(u"TV_FF");
  upgrade.upgradeLevel = 2;
  ASSERT_TRUE(freeplay->AddQuest(upgrade));
  box->Refresh();
  EXPECT_TRUE(Press(0));
  EXPECT_TRUE(freeplay->GetQuest(0)->done);
  EXPECT_EQ(freeplay->GetMoney(), 2000);
  EXPECT_EQ(progress.GetStoredUpgradeLevel(BLWString(u"TV_FF")), 2);
  EXPECT_EQ(firefighter->GetPrototype(), &levelTwo);
  EXPECT_EQ(firefighter->mUpgradeLevel, 2);
  EXPECT_EQ(policeman->GetPrototype(), &other);
  EXPECT_EQ(policeman->mUpgradeLevel, 0);
  scene.reset();
}

// The freeplay controller's view of the order lists, as the HUD installs it: the browsers.
class QuestBoxOrderLists final : public FreeplayHud {
 public:
  bool GetOrderCounter(const BLWString& unitName, int32_t& counter) const override {
    return GetBrowsersOrderCounter(unitName, counter);
  }
  void SetOrderCounter(const BLWString& unitName, int32_t counter) override { SetBrowsersOrderCounter(unitName, counter); }
  void SetOrderUnitLocked(const BLWString& unitName, bool locked) override { SetBrowsersUnitLocked(unitName, locked); }
};

// A saved freeplay game keeps the browsers' depot counts and its quest's effects: the save
// collects the counts, the load locks the unbought quest vehicle, the persons on the map take the
// bought upgrade, and the next tick (after the HUD refilled its browsers) writes the counts back.
TEST_F(QuestBox, ALoadedGameGivesTheBrowsersTheirCountsLocksTheUnboughtVehicleAndUpgradesThePersons) {
  EPerson::RegisterClass();
  scene = std::make_unique<EScene>(false);
  TransevacTestLookup lookup;
  PersonPrototype levelZero(BLWString(u"Persons"), BLWString(u"FF"), BLWString(u"mod:Prototypes/Test/ff0.zqp"));
  PersonPrototype levelTwo(BLWString(u"Persons"), BLWString(u"FF2"), BLWString(u"mod:Prototypes/Test/ff2.zqp"));
  for (PersonPrototype* prototype : {&levelZero, &levelTwo}) prototype->mMaterial = "Person";
  lookup.prototypes["mod:Prototypes/Test/ff2.zqp"] = &levelTwo;
  SetPrototypeLookup(&lookup);
  QuestBoxOrderLists lists;
  SetFreeplayHud(&lists);
  CTrvVehicleBrowser* fire = ti::FindVehicleBrowser(BLWString(u"Fire Dept"));
  CTrvVehicleBrowser* police = ti::FindVehicleBrowser(BLWString(u"Police"));
  ASSERT_NE(fire, nullptr);
  ASSERT_NE(police, nullptr);
  fire->FillList(false);
  police->FillList(false);
  ASSERT_NE(fire->FindEntryByUnitId(BLWString(u"TV_PUMP")), nullptr);
  fire->FindEntryByUnitId(BLWString(u"TV_PUMP"))->inDepot = 3;
  FreeplayQuestTask upgrade;
  upgrade.type = FreeplayQuestTask::kQuestTaskUpgrade;
  upgrade.done = true;
  upgrade.upgradeId = u"TV_FF";
  upgrade.upgradeLevel = 2;
  FreeplayQuestTask car;
  car.type = FreeplayQuestTask::kQuestTaskVehicle;
  car.vehicleId = u"TV_CAR";
  freeplay->SetQuestTasks({upgrade, car});
  const std::string file = (folder / "freeplay.ksv").string();
  fs::create_directories(folder);
  {
    BLArchive out;
    ASSERT_TRUE(out.OpenWrite(file.c_str(), nullptr, 0, BLFM_WRITE));
    out.SetVersion(293);
    ASSERT_TRUE(freeplay->SerializeTo(out));
    ASSERT_TRUE(out.Close());
  }
  ASSERT_EQ(freeplay->GetUnitCounters().size(), 3u) << "every vehicle unit the catalogue offers";
  EXPECT_EQ(freeplay->GetUnitCounters().at(BLWString(u"TV_PUMP")), 3);
  EXPECT_EQ(freeplay->GetUnitCounters().at(BLWString(u"TV_CAR")), 0);

  // The loaded game: a fresh controller, a firefighter on the map at level 0.
  auto* firefighter = static_cast<EPerson*>(scene->AddActor(new EPerson(&levelZero), false));
  freeplay = new EFreeplay(0);
  game->SetMission(freeplay);
  // The map's vehicle stock of the test, in place of the controller's own allowances.
  SetUnitCatalogueFreeplay(&stock);
  {
    BLArchive in;
    ASSERT_TRUE(in.OpenRead(file.c_str(), nullptr, nullptr, BLFM_READ, false));
    in.SetVersion(293);
    ASSERT_TRUE(freeplay->SerializeFrom(in));
  }
  EXPECT_EQ(progress.GetStoredUpgradeLevel(BLWString(u"TV_FF")), 2);
  EXPECT_EQ(firefighter->GetPrototype(), &levelTwo);
  EXPECT_EQ(firefighter->mUpgradeLevel, 2);
  // The session's load refills the browsers after the record: the depot counts come from the
  // allowances again and nothing is locked, until the controller's next tick.
  fire->FillList(false);
  police->FillList(false);
  fire->RefreshFreeplayStock();
  EXPECT_EQ(fire->FindEntryByUnitId(BLWString(u"TV_PUMP"))->inDepot, 1);
  EXPECT_FALSE(police->FindEntryByUnitId(BLWString(u"TV_CAR"))->unavailable);
  freeplay->SetDrawsEnabled(false);
  freeplay->Tick();
  EXPECT_EQ(fire->FindEntryByUnitId(BLWString(u"TV_PUMP"))->inDepot, 3);
  EXPECT_TRUE(police->FindEntryByUnitId(BLWString(u"TV_CAR"))->unavailable);
  SetFreeplayHud(nullptr);
  scene.reset();
}

}  // namespace
