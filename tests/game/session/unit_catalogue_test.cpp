// The unit catalogue over unit trees written into a temporary installation, its data tree
// mounted as "base:" and a modification active on "mod:": the folder scan (skipped folders,
// units in both sources, broken files and their lines, unknown crew), the variant table of the
// running game, the texts and pictures with the tag suffix, speeds, crews and personnel by
// prototype at an upgrade level; and the bundled catalogue against the kinds the code has built:
// every vehicle type with a function module and every squad role has a unit the order menu can
// offer, whose prototype exists and whose crew are catalogue units.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "game/actions/towing_actions.h"
#include "game/missions/mission.h"
#include "game/missions/mission_factory.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

class UnitCatalogueTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    zq_mod.SetWString(u"unitmod");
    fs::create_directories(mods_ / "unitmod");
  }
  void TearDown() override {
    SetUnitCatalogueFreeplay(nullptr);
    RegisterFreeplayCreator(nullptr);
    if (game) game->LeaveGame(true);
    catalogue.reset();
    game.reset();
    SetSessionHost(nullptr);
    ModDeviceFixture::TearDown();
  }

  // Writes "<root>/Units/<folder>/unit.xml".
  static void WriteUnitFile(const fs::path& root, const std::string& folder, const std::string& xml) {
    testsupport::WriteBytes(root / "Units" / folder / "unit.xml", xml);
  }
  void BaseUnit(const std::string& folder, const std::string& xml) const { WriteUnitFile(media_, folder, xml); }
  void ModUnit(const std::string& folder, const std::string& xml) const {
    WriteUnitFile(mods_ / "unitmod", folder, xml);
  }

  EUnitCatalogue& Scan() {
    catalogue = std::make_unique<EUnitCatalogue>();
    catalogue->ScanUnits();
    return *catalogue;
  }

  // A session whose running mission has the index (none for kNoMission).
  static constexpr int32_t kNoMission = -100;
  void RunMission(int32_t index) {
    if (!game) {
      SetSessionHost(&host);
      game = std::make_unique<Game>();
    }
    if (index == kNoMission) {
      game->SetMission(nullptr);
      return;
    }
    auto* mission = new EMission();
    mission->SetMissionIndex(index);
    game->SetMission(mission);
  }

  int PrintedCount(const std::string& line) {
    int count = 0;
    for (const std::string& printed : console_.Lines()) count += printed == line ? 1 : 0;
    return count;
  }

  SessionHost host;
  std::unique_ptr<Game> game;
  std::unique_ptr<EUnitCatalogue> catalogue;
};

std::string UnitFileXml(const std::string& id, const std::string& campaign, const std::string& freeplay = "") {
  return "<unit id=\"" + id + "\"><campaign>" + campaign + "</campaign><freeplay>" + freeplay +
         "</freeplay></unit>";
}

std::string UnitMissionsXml(const std::string& keys, const std::string& body) {
  return "<missions value=\"" + keys + "\">" + body + "</missions>";
}

std::string UnitPriceXml(int value) { return "<price value=\"" + std::to_string(value) + "\"/>"; }

int UnitVariantPrice(const EVehicleVariant* variant) { return variant != nullptr ? variant->mPrice : -1; }

std::vector<std::string> UnitIdsNarrow(const std::vector<BLWString>& texts) {
  std::vector<std::string> out;
  for (const BLWString& text : texts) out.emplace_back(text.ToNarrow().GetText());
  return out;
}

// ---------------------------------------------------------------------------------------------
// The scan

TEST_F(UnitCatalogueTest, ScanLoadsDepartmentsInOrderAndSkipsSvnFolders) {
  BaseUnit("Vehicles/TEC/GKW", UnitFileXml("GKW", UnitMissionsXml("0", UnitPriceXml(1))));
  BaseUnit("Vehicles/Police/STW", UnitFileXml("STW", UnitMissionsXml("0", UnitPriceXml(1))));
  BaseUnit("Vehicles/Ambulance/RTW", UnitFileXml("RTW", UnitMissionsXml("0", UnitPriceXml(1))));
  BaseUnit("Vehicles/Fire Department/lf", UnitFileXml("LF", UnitMissionsXml("0", UnitPriceXml(1))));
  BaseUnit("Vehicles/Fire Department/DLK", UnitFileXml("DLK", UnitMissionsXml("0", UnitPriceXml(1))));
  // A version-control folder in any case is no unit.
  BaseUnit("Vehicles/Police/.SVN", UnitFileXml("SVN", UnitMissionsXml("0", UnitPriceXml(1))));
  ModUnit("Vehicles/Police/.svn", UnitFileXml("SVN2", UnitMissionsXml("0", UnitPriceXml(1))));
  BaseUnit("Personnel/TEC/ENGINEER", "<unit id=\"ENGINEER\"/>");
  BaseUnit("Personnel/Fire Department/FIREFIGHTER", "<unit id=\"FIREFIGHTER\"/>");
  BaseUnit("Personnel/Ambulance/DOCTOR", "<unit id=\"DOCTOR\"/>");
  BaseUnit("Equipment/AXE", "<unit id=\"AXE\" prototype=\"mod:Prototypes/Objects/Equipment/fireaxe.zqp\"/>");

  EUnitCatalogue& units = Scan();

  // Vehicles by department (fire, ambulance, police, TEC), each folder ordered ignoring case.
  std::vector<std::string> vehicles;
  for (const auto& vehicle : units.GetVehicles()) vehicles.emplace_back(vehicle->mId.ToNarrow().GetText());
  EXPECT_EQ(vehicles, (std::vector<std::string>{"DLK", "LF", "RTW", "STW", "GKW"}));
  std::vector<int32_t> departments;
  for (const auto& vehicle : units.GetVehicles()) departments.push_back(vehicle->mDepartment);
  EXPECT_EQ(departments, (std::vector<int32_t>{0, 0, 2, 1, 3}));
  ASSERT_EQ(units.GetPersonnel().size(), 3u);
  EXPECT_EQ(units.GetPersonnel()[0]->mId, BLWString(u"FIREFIGHTER"));
  EXPECT_EQ(units.GetPersonnel()[1]->mId, BLWString(u"DOCTOR"));
  EXPECT_EQ(units.GetPersonnel()[2]->mId, BLWString(u"ENGINEER"));
  ASSERT_EQ(units.GetEquipment().size(), 1u);
  EXPECT_EQ(units.GetEquipment()[0]->mPrototype, BLWString(u"mod:Prototypes/Objects/Equipment/fireaxe.zqp"));
  EXPECT_EQ(units.FindVehicle(u"SVN"), nullptr);
  EXPECT_EQ(units.FindVehicle(u"SVN2"), nullptr);

  // The progress lines: one "Scanning units...", equipment, four personnel and four vehicle
  // folders, and a loading line per unit with its folder.
  EXPECT_EQ(PrintedCount("Scanning units..."), 1);
  EXPECT_EQ(PrintedCount("Scanning equipment..."), 1);
  EXPECT_EQ(PrintedCount("Scanning personnel..."), 4);
  EXPECT_EQ(PrintedCount("Scanning vehicles..."), 4);
  EXPECT_EQ(PrintedCount("Loading vehicle mod:/Units/Vehicles/Police/STW/..."), 1);
  EXPECT_EQ(PrintedCount("Loading personnel mod:/Units/Personnel/Ambulance/DOCTOR/..."), 1);
  EXPECT_EQ(PrintedCount("Loading equipment mod:/Units/Equipment/AXE/..."), 1);
  EXPECT_FALSE(console_.Printed("?"));
}

TEST_F(UnitCatalogueTest, PathThroughSvnFolderIsSkipped) {
  BaseUnit(".svn/Vehicles/A", UnitFileXml("A", UnitMissionsXml("0", "")));
  BaseUnit("Plain/Vehicles/A", UnitFileXml("A", UnitMissionsXml("0", "")));
  EXPECT_TRUE(EUnitCatalogue::ListUnitFiles(u"mod:Units/.svn/Vehicles/").empty());
  EXPECT_EQ(UnitIdsNarrow(EUnitCatalogue::ListUnitFiles(u"mod:Units/Plain/Vehicles/")),
            (std::vector<std::string>{"mod:Units/Plain/Vehicles/A/unit.xml"}));
}

TEST_F(UnitCatalogueTest, UnitInModAndBaseLoadsOnceFromTheMod) {
  BaseUnit("Vehicles/Ambulance/RTW", UnitFileXml("RTW", UnitMissionsXml("0", UnitPriceXml(100))));
  ModUnit("Vehicles/Ambulance/rtw", UnitFileXml("RTW", UnitMissionsXml("0", UnitPriceXml(200))));
  ModUnit("Vehicles/Ambulance/NEF", UnitFileXml("NEF", UnitMissionsXml("0", UnitPriceXml(300))));
  EUnitCatalogue& units = Scan();
  ASSERT_EQ(units.GetVehicles().size(), 2u);
  const EVehicleUnit* rtw = units.FindVehicle(u"rtw");
  ASSERT_NE(rtw, nullptr);
  EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetCurrentVariant(*rtw)), 200);
  EXPECT_EQ(units.GetVehicles()[0]->mId, BLWString(u"NEF"));
}

TEST_F(UnitCatalogueTest, BrokenFilesPrintTheirLinesAndAreLeftOut) {
  struct BrokenCase {
    const char* folder;
    const char* xml;  // null: no file in the folder
    std::vector<std::string> lines;
  };
  const std::vector<BrokenCase> cases = {
      {"A_BROKEN", "<unit id=\"A\"><campaign>", {"?ScanVehicles: mod:Units/Vehicles/Police/A_BROKEN/unit.xml not found or error in file"}},
      {"B_EMPTY", nullptr, {"?ScanVehicles: mod:Units/Vehicles/Police/B_EMPTY/unit.xml not found or error in file"}},
      {"C_NOUNIT",
       "<vehicle id=\"C\"/>",
       {"mod:Units/Vehicles/Police/C_NOUNIT/unit.xml: errorneous unit definition",
        "?LoadVehicle: error loading mod:Units/Vehicles/Police/C_NOUNIT/unit.xml"}},
      {"D_NOID",
       "<unit name=\"D\"/>",
       {"Loading vehicle mod:/Units/Vehicles/Police/D_NOID/...",
        "mod:Units/Vehicles/Police/D_NOID/unit.xml: missing unit id",
        "?LoadVehicle: error loading mod:Units/Vehicles/Police/D_NOID/unit.xml"}},
  };
  for (const BrokenCase& c : cases) {
    if (c.xml != nullptr)
      BaseUnit(std::string("Vehicles/Police/") + c.folder, c.xml);
    else
      fs::create_directories(media_ / "Units" / "Vehicles" / "Police" / c.folder);
  }
  BaseUnit("Vehicles/Police/E_GOOD", UnitFileXml("E", UnitMissionsXml("0", "")));
  BaseUnit("Personnel/Police/P_NOID", "<unit/>");
  BaseUnit("Equipment/Q_NOUNIT", "<item id=\"Q\"/>");
  BaseUnit("Equipment/R_NOID", "<unit prototype=\"x.zqp\"/>");

  EUnitCatalogue& units = Scan();
  ASSERT_EQ(units.GetVehicles().size(), 1u);
  EXPECT_EQ(units.GetVehicles()[0]->mId, BLWString(u"E"));
  for (const BrokenCase& c : cases)
    for (const std::string& line : c.lines) EXPECT_EQ(PrintedCount(line), 1) << line;
  EXPECT_TRUE(units.GetPersonnel().empty());
  EXPECT_EQ(PrintedCount("?LoadPersonnel: error loading mod:Units/Personnel/Police/P_NOID/unit.xml"), 1);
  // An equipment file without "unit" fails; one without "id" loads as an empty record.
  EXPECT_EQ(PrintedCount("?LoadEquipment: error loading mod:Units/Equipment/Q_NOUNIT/unit.xml"), 1);
  ASSERT_EQ(units.GetEquipment().size(), 1u);
  EXPECT_TRUE(units.GetEquipment()[0]->mId.IsEmpty());
  EXPECT_TRUE(units.GetEquipment()[0]->mPrototype.IsEmpty());
}

TEST_F(UnitCatalogueTest, CrewAndEquipmentResolveAgainstLoadedUnits) {
  BaseUnit("Personnel/Fire Department/FIREFIGHTER", "<unit id=\"FIREFIGHTER\"/>");
  BaseUnit("Personnel/Ambulance/DOCTOR", "<unit id=\"DOCTOR\"/>");
  BaseUnit("Equipment/AXE", "<unit id=\"AXE\"/>");
  BaseUnit("Vehicles/Fire Department/LF",
           UnitFileXml("LF", UnitMissionsXml("0",
                                     "<personnel><unit id=\"firefighter\"><defaultcount value=\"4\"/></unit>"
                                     "<unit id=\"NOBODY\"/><unit id=\"DOCTOR\"/></personnel>"
                                     "<equipment><unit id=\"axe\"/><unit id=\"SAW\"/></equipment>")));
  EUnitCatalogue& units = Scan();
  const EVehicleUnit* lf = units.FindVehicle(u"LF");
  ASSERT_NE(lf, nullptr);
  const EVehicleVariant* variant = EUnitCatalogue::GetCurrentVariant(*lf);
  ASSERT_NE(variant, nullptr);
  ASSERT_EQ(variant->mCrew.size(), 2u);
  EXPECT_EQ(variant->mCrew[0].mUnit, units.FindPersonnel(u"FIREFIGHTER"));
  EXPECT_EQ(variant->mCrew[0].mDefaultCount, 4);
  EXPECT_EQ(variant->mCrew[1].mDefaultCount, 0);
  EXPECT_EQ(UnitIdsNarrow(EUnitCatalogue::GetCrewIds(*lf)), (std::vector<std::string>{"FIREFIGHTER", "DOCTOR"}));
  ASSERT_EQ(variant->mEquipment.size(), 1u);
  EXPECT_EQ(variant->mEquipment[0], units.FindEquipment(u"AXE"));
  EXPECT_EQ(PrintedCount("LF refers to unknown personnel unit NOBODY"), 1);
  EXPECT_EQ(PrintedCount("LF refers to unknown equipment item SAW"), 1);
}

TEST_F(UnitCatalogueTest, ReloadScansAgainAndModSwitchReloads) {
  BaseUnit("Vehicles/Police/STW", UnitFileXml("STW", UnitMissionsXml("0", "")));
  EUnitCatalogue& units = Scan();
  ASSERT_EQ(units.GetVehicles().size(), 1u);
  BaseUnit("Vehicles/Police/WAW", UnitFileXml("WAW", UnitMissionsXml("0", "")));
  units.DeleteUnits();
  EXPECT_TRUE(units.GetVehicles().empty());
  EXPECT_EQ(PrintedCount("Deleting units..."), 1);
  units.Reload();
  EXPECT_EQ(units.GetVehicles().size(), 2u);
  // The session's reload after a switch of modification rebuilds the catalogue.
  ModUnit("Vehicles/Police/SW", UnitFileXml("SW", UnitMissionsXml("0", "")));
  RunMission(kNoMission);
  game->ReloadAfterModChange();
  EXPECT_EQ(units.GetVehicles().size(), 3u);
  EXPECT_NE(units.FindVehicle(u"SW"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The variant table

TEST_F(UnitCatalogueTest, CurrentVariantAndAvailabilityFollowTheRunningMission) {
  // A: no key 0; "4" listed twice (the first variant wins). B: key 0 and key 5.
  // H: hidden. N: a variant without "value" (reachable by no key).
  BaseUnit("Vehicles/Police/A", UnitFileXml("A", UnitMissionsXml("2 4", UnitPriceXml(1)) + UnitMissionsXml("4,6", UnitPriceXml(2))));
  BaseUnit("Vehicles/Police/B", UnitFileXml("B", UnitMissionsXml("0", UnitPriceXml(10)) + UnitMissionsXml("5", UnitPriceXml(20))));
  BaseUnit("Vehicles/Police/H", UnitFileXml("H", UnitMissionsXml("0", UnitPriceXml(30) + "<hidden value=\"1\"/>")));
  BaseUnit("Vehicles/Police/N", UnitFileXml("N", "<missions>" + UnitPriceXml(40) + "</missions>"));
  EUnitCatalogue& units = Scan();
  const EVehicleUnit& a = *units.FindVehicle(u"A");
  const EVehicleUnit& b = *units.FindVehicle(u"B");
  const EVehicleUnit& h = *units.FindVehicle(u"H");
  const EVehicleUnit& n = *units.FindVehicle(u"N");
  EXPECT_EQ(a.mVariants.size(), 2u);
  EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetVariantForKey(a, 4, false)), 1);
  EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetVariantForKey(a, 6, false)), 2);
  EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetVariantForKey(a, 4, true)), -1);
  ASSERT_EQ(n.mVariants.size(), 1u);
  EXPECT_TRUE(n.mVariants[0]->mKeys.empty());
  EXPECT_EQ(n.mVariants[0]->mPrice, 0) << "nothing is read without \"value\"";
  EXPECT_EQ(EUnitCatalogue::GetCurrentVariant(n), nullptr);

  // Without a session: key 0, nothing available.
  EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetCurrentVariant(b)), 10);
  EXPECT_FALSE(EUnitCatalogue::IsUnitAvailable(b));

  struct MissionCase {
    int32_t mission;
    const EVehicleUnit* unit;
    int price;  // of the current variant, -1 for none
    bool available;
  };
  const std::vector<MissionCase> cases = {
      {kNoMission, &b, 10, false},  // a session without mission: key 0, not available
      {4, &a, 1, true},             // two variants list 4: the first
      {6, &a, 2, true},
      {3, &a, -1, false},           // no variant for 3 and no key 0
      {3, &b, 10, true},            // key 0 makes B available everywhere
      {5, &b, 20, true},
      {-1, &a, 1, true},            // index -1: the smallest key, always available
      {-1, &b, 10, true},
      {0, &h, 30, false},           // hidden: neither visible nor available
      {-1, &h, 30, false},
  };
  for (const MissionCase& c : cases) {
    RunMission(c.mission);
    SCOPED_TRACE(testing::Message() << "mission " << c.mission << " unit " << c.unit->mId.ToNarrow().GetText());
    EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetCurrentVariant(*c.unit)), c.price);
    EXPECT_EQ(EUnitCatalogue::IsUnitAvailable(*c.unit), c.available);
    EXPECT_EQ(EUnitCatalogue::HasVisibleVariant(*c.unit), c.price >= 0 && c.unit != &h);
  }
  EXPECT_FALSE(EUnitCatalogue::IsVisibleForKey(h, 0));
  EXPECT_TRUE(EUnitCatalogue::IsVisibleForKey(b, 9));
  EXPECT_FALSE(EUnitCatalogue::IsListedForKey(b, 9)) << "key 0 stands in, but 9 is not listed";
  EXPECT_TRUE(EUnitCatalogue::IsListedForKey(b, 5));
  EXPECT_TRUE(EUnitCatalogue::IsNewForKey(b, 5));
  EXPECT_FALSE(EUnitCatalogue::IsNewForKey(b, -5));
  RunMission(5);
  EXPECT_TRUE(EUnitCatalogue::IsNewForMission(b));
  RunMission(3);
  EXPECT_FALSE(EUnitCatalogue::IsNewForMission(b)) << "the key-0 variant does not list 3";
}

class UnitCatalogueFreeplayFake final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return startKind; }
  int32_t GetBaseVehicleCount(const BLWString& prototype) const override {
    return prototype == u"mod:based.zqp" ? 0 : -1;
  }
  int32_t startKind = 0;
};

TEST_F(UnitCatalogueTest, FreeplayControllerPicksTheFreeplayMap) {
  BaseUnit("Vehicles/Police/F",
           UnitFileXml("F", UnitMissionsXml("0", UnitPriceXml(1)), UnitMissionsXml("0", UnitPriceXml(2) + "<prototype name=\"mod:based.zqp\"/>")));
  BaseUnit("Vehicles/Police/C", UnitFileXml("C", UnitMissionsXml("0", UnitPriceXml(3))));
  EUnitCatalogue& units = Scan();
  UnitCatalogueFreeplayFake freeplay;
  SetUnitCatalogueFreeplay(&freeplay);
  for (const int32_t kind : {0, 2}) {
    freeplay.startKind = kind;
    EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetCurrentVariant(*units.FindVehicle(u"F"))), 2) << kind;
    EXPECT_EQ(EUnitCatalogue::GetCurrentVariant(*units.FindVehicle(u"C")), nullptr) << "no freeplay variant";
  }
  EXPECT_EQ(units.FindVehicleByPrototype(u"MOD:BASED.zqp"), units.FindVehicle(u"F"));
  SetUnitCatalogueFreeplay(nullptr);
  EXPECT_EQ(UnitVariantPrice(EUnitCatalogue::GetCurrentVariant(*units.FindVehicle(u"F"))), 1);
  EXPECT_EQ(units.FindVehicleByPrototype(u"mod:based.zqp"), nullptr);
}

EMission* MakeUnitCatalogueFreeplayController() { return new EMission(); }

TEST_F(UnitCatalogueTest, FreeplayBaseDecidesWhichVehiclesMayBeOrdered) {
  BaseUnit("Vehicles/Police/F", UnitFileXml("F", "", UnitMissionsXml("0", "<prototype name=\"mod:based.zqp\"/>")));
  BaseUnit("Vehicles/Police/G", UnitFileXml("G", "", UnitMissionsXml("0", "<prototype name=\"mod:other.zqp\"/>")));
  BaseUnit("Vehicles/Police/H", UnitFileXml("H", "", UnitMissionsXml("0", "<prototype name=\"mod:based.zqp\"/>"
                                                                   "<hidden value=\"1\"/>")));
  BaseUnit("Personnel/Police/COP", UnitFileXml("COP", "", UnitMissionsXml("0", "")));
  EUnitCatalogue& units = Scan();
  // A freeplay game on an empty map.
  EScene scene(false);
  fs::create_directories(media_ / "Maps");
  ASSERT_TRUE(SaveMapFile(scene, testsupport::U16((media_ / "Maps" / "freeplay.zqm").string()).c_str()));
  RegisterFreeplayCreator([](int32_t) { return MakeUnitCatalogueFreeplayController(); });
  RunMission(kNoMission);
  game->StartGame(0, BLWString());
  RegisterFreeplayCreator(nullptr);
  ASSERT_TRUE(game->IsFreeplayStyle());
  UnitCatalogueFreeplayFake freeplay;
  SetUnitCatalogueFreeplay(&freeplay);
  struct FreeplayCase {
    int32_t startKind;
    const char16_t* unit;
    bool available;
  };
  // Outside the campaign of quests the base decides for vehicles; personnel always come. The
  // campaign of quests goes by the controller's mission index (-1: every visible unit).
  const std::vector<FreeplayCase> cases = {
      {0, u"F", true}, {0, u"G", false}, {0, u"H", false}, {1, u"G", false},
      {2, u"G", true}, {2, u"H", false}, {0, u"COP", true},
  };
  for (const FreeplayCase& c : cases) {
    freeplay.startKind = c.startKind;
    const EVehicleUnit* vehicle = units.FindVehicle(c.unit);
    const EPersonnelUnit* person = units.FindPersonnel(c.unit);
    const bool available = vehicle != nullptr ? EUnitCatalogue::IsUnitAvailable(*vehicle)
                                              : person != nullptr && EUnitCatalogue::IsUnitAvailable(*person);
    EXPECT_EQ(available, c.available) << BLWString(c.unit).ToNarrow().GetText() << " start kind " << c.startKind;
  }
  game->LeaveGame(true);
}

// ---------------------------------------------------------------------------------------------
// Texts, speeds and personnel

TEST_F(UnitCatalogueTest, TagSuffixOnEveryTextAndPicture) {
  BaseUnit("Vehicles/Fire Department/LF", UnitFileXml("LF", UnitMissionsXml("0", "<tag name=\"night\"/>") +
                                                               UnitMissionsXml("1", "<tag/>") + UnitMissionsXml("2", "")));
  BaseUnit("Personnel/Police/COP", UnitFileXml("COP", UnitMissionsXml("0", "<tag name=\"x\"/>")));
  BaseUnit("Equipment/AXE", "<unit id=\"AXE\"/>");
  EUnitCatalogue& units = Scan();
  struct TextCase {
    const EUnitTexts* texts;
    const char* folder;
    const char* id;
    const char* suffix;
  };
  const EVehicleUnit& lf = *units.FindVehicle(u"LF");
  const std::vector<TextCase> cases = {
      {&lf.mVariants[0]->mTexts, "mod:/Units/Vehicles/Fire Department/LF/", "LF", "_night"},
      {&lf.mVariants[1]->mTexts, "mod:/Units/Vehicles/Fire Department/LF/", "LF", "_"},
      {&lf.mVariants[2]->mTexts, "mod:/Units/Vehicles/Fire Department/LF/", "LF", ""},
      {&units.FindPersonnel(u"COP")->mVariants[0]->mTexts, "mod:/Units/Personnel/Police/COP/", "COP", "_x"},
      {&units.FindEquipment(u"AXE")->mTexts, "mod:/Units/Equipment/AXE/", "AXE", ""},
  };
  for (const TextCase& c : cases) {
    const std::string folder = c.folder;
    const std::string id = c.id;
    const std::string suffix = c.suffix;
    EXPECT_EQ(c.texts->mDefaultTextId.ToNarrow(), BLString("ID_DEFAULT"));
    EXPECT_STREQ(c.texts->mIconPath.ToNarrow().GetText(), (folder + "icon" + suffix).c_str());
    EXPECT_STREQ(c.texts->mUnitPicturePath.ToNarrow().GetText(), (folder + "unit" + suffix).c_str());
    EXPECT_STREQ(c.texts->mDatabaseTextId.ToNarrow().GetText(), ("ID_DATABASE_" + id + suffix).c_str());
    EXPECT_STREQ(c.texts->mTooltipTextId.ToNarrow().GetText(), ("ID_TOOLTIP_" + id + suffix).c_str());
    EXPECT_STREQ(c.texts->mPurposeTextId.ToNarrow().GetText(), ("ID_PURPOSE_" + id + suffix).c_str());
  }
  EXPECT_EQ(units.FindEquipment(u"AXE")->mFolder, BLWString(u"mod:/Units/Equipment/AXE/"));
}

TEST_F(UnitCatalogueTest, VehicleFieldsKeysAndSpeeds) {
  BaseUnit("Vehicles/Fire Department/LF",
           UnitFileXml("LF", UnitMissionsXml("5, &quot;6 7&quot; 8 x9",
                                     "<prototype name=\"mod:lf.zqp\" alternative=\"mod:lf2.zqp\"/>" + UnitPriceXml(500) +
                                         "<space value=\"6\"/><loadspace value=\"2\"/><sendmode value=\"1\"/>"
                                         "<speed value=\"27\"/>")));
  BaseUnit("Vehicles/Fire Department/SLOW", UnitFileXml("SLOW", UnitMissionsXml("0", "<prototype name=\"mod:slow.zqp\"/>")));
  BaseUnit("Vehicles/Fire Department/BACK",
           UnitFileXml("BACK", UnitMissionsXml("0", "<prototype name=\"mod:back.zqp\"/><speed value=\"-4\"/>")));
  EUnitCatalogue& units = Scan();
  const EVehicleVariant& lf = *EUnitCatalogue::GetCurrentVariant(*units.FindVehicle(u"LF"));
  // Quotes group "6 7" into one argument, which is no number; so is "x9".
  EXPECT_EQ(lf.mKeys, (std::vector<int32_t>{5, 0, 8, 0}));
  EXPECT_EQ(lf.mPrototype, BLWString(u"mod:lf.zqp"));
  EXPECT_EQ(lf.mAlternativePrototype, BLWString(u"mod:lf2.zqp"));
  EXPECT_EQ(lf.mPrice, 500);
  EXPECT_EQ(lf.mSpace, 6);
  EXPECT_EQ(lf.mLoadSpace, 2);
  EXPECT_EQ(lf.mSendMode, 1);
  EXPECT_EQ(lf.mUnitId, BLWString(u"LF"));
  const EVehicleVariant& slow = *EUnitCatalogue::GetCurrentVariant(*units.FindVehicle(u"SLOW"));
  EXPECT_EQ(slow.mSendMode, EVehicleVariant::kDefaultSendMode);
  EXPECT_EQ(slow.mSpeed, 0);
  EXPECT_FLOAT_EQ(units.GetVehicleSpeed(u"MOD:LF.ZQP"), 27.0f / 0.9f);
  // A unit without speed (or a negative one) and a prototype no unit uses go at 15.
  EXPECT_FLOAT_EQ(units.GetVehicleSpeed(u"mod:slow.zqp"), 15.0f);
  EXPECT_FLOAT_EQ(units.GetVehicleSpeed(u"mod:back.zqp"), 15.0f);
  EXPECT_FLOAT_EQ(units.GetVehicleSpeed(u"mod:unknown.zqp"), 15.0f);
  EXPECT_EQ(units.FindVehicleByVariantId(u"lf"), units.FindVehicle(u"LF"));

  // The running game answers the carriers' unit questions from the current variant.
  RunMission(5);
  SceneGameSession::VehicleUnitEntry entry;
  ASSERT_TRUE(game->FindVehicleUnit("lf", entry));
  EXPECT_EQ(entry.prototypeFile, BLWString(u"mod:lf.zqp"));
  EXPECT_EQ(entry.passengers, 6);
  EXPECT_EQ(entry.transports, 2);
  EXPECT_EQ(entry.speed, 27.0f);
  EXPECT_FALSE(game->FindVehicleUnit("NONE", entry));
  catalogue.reset();
  EXPECT_FALSE(game->FindVehicleUnit("LF", entry)) << "no catalogue";
}

TEST_F(UnitCatalogueTest, PersonnelByPrototypeAtTheUpgradeLevel) {
  BaseUnit("Personnel/Fire Department/FF",
           UnitFileXml("FF", UnitMissionsXml("0",
                                     "<prototype name=\"p0.zqp\" alternative=\"p0alt.zqp\"/>"
                                     "<prototypes><prototype name=\"p1.zqp\" level=\"1\"/>"
                                     "<any name=\"p2.zqp\" alternative=\"p2alt.zqp\" level=\"2\"/>"
                                     "<entry name=\"p3.zqp\" level=\"3\"/>"
                                     "<entry name=\"p3b.zqp\" level=\"3\"/></prototypes>" +
                                         UnitPriceXml(7) + "<space value=\"1\"/>")));
  BaseUnit("Personnel/Fire Department/GG",
           UnitFileXml("GG", UnitMissionsXml("0",
                                     "<prototype name=\"g0.zqp\"/>"
                                     "<prototypes><prototype name=\"g0new.zqp\"/></prototypes>")));
  BaseUnit("Personnel/Police/COP", UnitFileXml("COP", UnitMissionsXml("0", "<prototype name=\"p2.zqp\"/>")));
  EUnitCatalogue& units = Scan();
  const EPersonnelUnit* ff = units.FindPersonnel(u"FF");
  const EPersonnelUnit* cop = units.FindPersonnel(u"COP");
  ASSERT_NE(ff, nullptr);
  const EPersonnelVariant& variant = *EUnitCatalogue::GetCurrentVariant(*ff);
  EXPECT_EQ(variant.mPrice, 7);
  EXPECT_EQ(variant.mSpace, 1);
  EXPECT_EQ(variant.mLevels.GetCount(), 4);
  EXPECT_EQ(variant.FindLevel(3)->mPrototype, BLWString(u"p3b.zqp")) << "a later entry of a level wins";
  // "prototypes" replaces the level 0 that "prototype" entered.
  EXPECT_EQ(EUnitCatalogue::GetDefaultPrototype(*units.FindPersonnel(u"GG")).mPrototype, BLWString(u"g0new.zqp"));
  EXPECT_EQ(EUnitCatalogue::GetDefaultPrototype(*ff).mAlternative, BLWString(u"p0alt.zqp"));

  struct LevelCase {
    int32_t level;  // stored for FF; -1: no campaign progress
    const char* prototype;
    const EPersonnelUnit* found;
  };
  const std::vector<LevelCase> cases = {
      {-1, "p0.zqp", ff},      {-1, "p0alt.zqp", ff}, {-1, "p2.zqp", cop},  // COP names p2 at level 0
      {2, "p2.zqp", ff},       {2, "P2ALT.zqp", ff},  {2, "p0.zqp", nullptr},
      {5, "p0.zqp", ff},       {5, "p0alt.zqp", ff},  {5, "p1.zqp", nullptr},  // missing level: level 0
      {0, "", nullptr},
  };
  for (const LevelCase& c : cases) {
    std::unique_ptr<ECampaignProgress> progress;
    if (c.level >= 0) {
      progress = std::make_unique<ECampaignProgress>();
      progress->SetUnitUpgradeLevel(u"ff", c.level);
    }
    EXPECT_EQ(units.FindPersonnelByPrototype(BLWString(c.prototype)), c.found)
        << "level " << c.level << " prototype " << c.prototype;
  }
  EXPECT_EQ(ECampaignProgress::Get(), nullptr);
}

TEST_F(UnitCatalogueTest, DepartmentsByName) {
  BaseUnit("Personnel/Ambulance/DOCTOR", "<unit id=\"DOCTOR\"/>");
  BaseUnit("Personnel/Ambulance/PARAMEDICS", "<unit id=\"PARAMEDICS\"/>");
  BaseUnit("Personnel/TEC/ENGINEER", "<unit id=\"ENGINEER\"/>");
  EUnitCatalogue& units = Scan();
  const std::vector<std::pair<const char16_t*, int32_t>> names = {
      {u"Fire Dept", 0}, {u"police", 1}, {u"AMBULANCE", 2}, {u"THW", 3}, {u"TEC", -1}, {u"", -1}};
  for (const auto& [name, index] : names) EXPECT_EQ(EUnitCatalogue::GetDepartmentIndex(name), index);
  const std::vector<EPersonnelUnit*> ambulance = units.GetPersonnelOfDepartment(u"ambulance");
  ASSERT_EQ(ambulance.size(), 2u);
  EXPECT_EQ(ambulance[0]->mId, BLWString(u"DOCTOR"));
  EXPECT_EQ(units.GetPersonnelOfDepartment(u"THW").size(), 1u);
  EXPECT_TRUE(units.GetPersonnelOfDepartment(u"TEC").empty());
}

// ---------------------------------------------------------------------------------------------
// The bundled units

// --- Built kinds against the catalogue ---

// A vehicle kind the code has built a function module (or, for the marksmen vehicle, the
// commands' type test) for, and the catalogue unit that brings it: the unit's prototype has
// `prototypeType`. A drone comes on its carrier, whose prototype has the carrier's type.
struct BuiltVehicleKind {
  int32_t type;
  const char* unitId;
  int32_t prototypeType;
};

constexpr int32_t kPoliceDroneCarrierType = 302;
constexpr int32_t kFireDroneCarrierType = 410;

const BuiltVehicleKind kBuiltVehicleKinds[] = {
    {VT_BKF, "BKF", VT_BKF},
    {VT_BLF, "BLF", VT_BLF},
    {VT_DEKON, "DEKON", VT_DEKON},
    {VT_DLK, "DLK", VT_DLK},
    {VT_RW, "RW", VT_RW},
    {VT_TLF, "TLF", VT_TLF},
    {VT_LF, "FIREPLANE", VT_LF},
    {VT_FLB, "FLB", VT_FLB},
    {VT_LPF, "LPF", VT_LPF},
    {VT_FMB, "FMB", VT_FMB},
    {VT_TFMB, "TFMB", VT_TFMB},
    {VT_POLICE_SW, "SW", VT_POLICE_SW},
    {VT_PHC, "PHC", VT_PHC},
    {VT_WAW, "WAW", VT_WAW},
    {VT_RHC, "RHC", VT_RHC},
    {VT_RL, "RL", VT_RL},
    {VT_TRL, "TRL", VT_TRL},
    {VT_BH, "BH", VT_BH},
    {VT_GTF, "GTF", VT_GTF},
    {VT_LFKF, "LFKF", VT_LFKF},
    {VT_SEKHC, "SEKHC", VT_SEKHC},
    {VT_SEKD, "SEKDF", kPoliceDroneCarrierType},
    {VT_TRANS_EVAC, "TRANSEVAC", VT_TRANS_EVAC},
    {VT_FWD, "FWDF", kFireDroneCarrierType},
};

// A squad role the persons' code tells by a command or an animation of the prototype, and the
// personnel unit that fields it.
struct BuiltPersonRole {
  const char* role;
  const char* marker;
  const char* unitId;
};

const BuiltPersonRole kBuiltPersonRoles[] = {
    {"firefighter", "Extinguish", "FIREFIGHTER"},   {"diver", "Dive", "DIVER"},
    {"doctor", "Heal", "DOCTOR"},                   {"paramedic", "paramedicput", "PARAMEDICS"},
    {"sharp shooter", "AimedShot", "SHARP SHOOTER"}, {"dog leader", "CallDog", "DOG LEADER"},
    {"engineer", "Repair", "ENGINEER"},             {"police officer", "UseRoadBlock", "POLICEMAN"},
    {"shooter", "GetFlashgrenade", "POLICEMAN"},     {"negotiator", "Negotiate", "POLICEMAN"},
};

// The file of a "mod:Prototypes/..." name below the media folder; empty for any other name.
fs::path PrototypeFile(const fs::path& media, const BLWString& prototype) {
  const std::string name = prototype.ToNarrow().GetText();
  const std::string device = "mod:";
  if (name.rfind(device, 0) != 0) return {};
  return media / name.substr(device.size());
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The prototype file's vehicle type ("TaskType"), -1 when it has none.
int32_t PrototypeVehicleType(const std::string& text) {
  std::smatch match;
  static const std::regex kTaskType("TaskType=\"([0-9]+)\"");
  return std::regex_search(text, match, kTaskType) ? std::stoi(match[1].str()) : -1;
}

// What the catalogue lacks of the built kinds: a kind without its unit, a unit whose current
// variant is missing, names no existing prototype or one of another type, a role without its
// personnel unit or whose prototype lacks the role's marker.
std::vector<std::string> MissingBuiltKinds(const EUnitCatalogue& units, const fs::path& media,
                                           std::span<const BuiltVehicleKind> vehicles,
                                           std::span<const BuiltPersonRole> roles) {
  std::vector<std::string> problems;
  for (const BuiltVehicleKind& kind : vehicles) {
    const std::string what = "vehicle type " + std::to_string(kind.type) + " (" + kind.unitId + ")";
    const EVehicleUnit* unit = units.FindVehicle(BLString(kind.unitId).ToWide());
    const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
    if (variant == nullptr) {
      problems.push_back(what + ": no unit in the catalogue");
      continue;
    }
    const fs::path file = PrototypeFile(media, variant->mPrototype);
    if (file.empty() || !fs::is_regular_file(file)) {
      problems.push_back(what + ": no prototype " + variant->mPrototype.ToNarrow().GetText());
      continue;
    }
    const int32_t type = PrototypeVehicleType(ReadText(file));
    if (type != kind.prototypeType)
      problems.push_back(what + ": its prototype has type " + std::to_string(type) + ", not " +
                         std::to_string(kind.prototypeType));
  }
  for (const BuiltPersonRole& role : roles) {
    const std::string what = std::string("role ") + role.role + " (" + role.unitId + ")";
    const EPersonnelUnit* unit = units.FindPersonnel(BLString(role.unitId).ToWide());
    if (unit == nullptr) {
      problems.push_back(what + ": no unit in the catalogue");
      continue;
    }
    const fs::path file = PrototypeFile(media, EUnitCatalogue::GetDefaultPrototype(*unit).mPrototype);
    if (file.empty() || !fs::is_regular_file(file)) {
      problems.push_back(what + ": no prototype");
      continue;
    }
    if (ReadText(file).find(std::string("name=\"") + role.marker + "\"") == std::string::npos)
      problems.push_back(what + ": its prototype has no " + role.marker);
  }
  return problems;
}

// What is broken in the catalogue's entries: a vehicle variant or personnel level naming a
// prototype that does not exist, and every crew or equipment id the scan could not resolve (its
// "refers to unknown" lines).
std::vector<std::string> BrokenCatalogueEntries(const EUnitCatalogue& units, const fs::path& media,
                                                const std::vector<std::string>& scanLines) {
  std::vector<std::string> problems;
  const auto check = [&](const std::string& unitId, const BLWString& prototype) {
    if (prototype.IsEmpty()) return;
    const fs::path file = PrototypeFile(media, prototype);
    if (file.empty() || !fs::is_regular_file(file))
      problems.push_back(unitId + ": no prototype " + prototype.ToNarrow().GetText());
  };
  for (const auto& unit : units.GetVehicles())
    for (const auto& variant : unit->mVariants) {
      check(unit->mId.ToNarrow().GetText(), variant->mPrototype);
      check(unit->mId.ToNarrow().GetText(), variant->mAlternativePrototype);
    }
  for (const auto& unit : units.GetPersonnel())
    for (const auto& variant : unit->mVariants)
      for (auto* node = variant->mLevels.First(); node != nullptr; node = variant->mLevels.Next(node)) {
        check(unit->mId.ToNarrow().GetText(), node->mValue.mPrototype);
        check(unit->mId.ToNarrow().GetText(), node->mValue.mAlternative);
      }
  for (const std::string& line : scanLines)
    if (line.find("refers to unknown") != std::string::npos) problems.push_back(line);
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(UnitCatalogueTest, EveryBuiltKindIsACatalogueUnitWithExistingPrototypeAndCrew) {
  // The table covers every squad vehicle type the code has a function module for.
  for (const VehicleTypeInfo& type : kVehicleTypes) {
    if (type.moduleClass == nullptr || IsCivilVehicleType(type.id)) continue;
    bool listed = false;
    for (const BuiltVehicleKind& kind : kBuiltVehicleKinds) listed = listed || kind.type == type.id;
    EXPECT_TRUE(listed) << type.label << " (" << type.moduleClass << ") has no row in the table";
  }
  fs::copy(fs::path(ZUN_BUILD_MEDIA) / "Units", media_ / "Units", fs::copy_options::recursive);
  const EUnitCatalogue& units = Scan();
  const fs::path media(ZUN_BUILD_MEDIA);
  EXPECT_EQ(Joined(MissingBuiltKinds(units, media, kBuiltVehicleKinds, kBuiltPersonRoles)), "");
  EXPECT_EQ(Joined(BrokenCatalogueEntries(units, media, console_.Lines())), "");

  // The check fails on a kind whose unit is missing, and on a unit whose prototype has another
  // type.
  const BuiltVehicleKind withMissing[] = {{VT_DLK, "DLK", VT_DLK}, {VT_BH, "NOSUCHUNIT", VT_BH}};
  EXPECT_EQ(MissingBuiltKinds(units, media, withMissing, {}),
            (std::vector<std::string>{"vehicle type 102 (NOSUCHUNIT): no unit in the catalogue"}));
  const BuiltVehicleKind wrongType[] = {{VT_TLF, "DLK", VT_TLF}};
  EXPECT_EQ(MissingBuiltKinds(units, media, wrongType, {}),
            (std::vector<std::string>{"vehicle type 8 (DLK): its prototype has type 6, not 8"}));
  const BuiltPersonRole wrongRole[] = {{"diver", "Dive", "DOCTOR"}, {"profiler", "Profile", "PROFILER"}};
  EXPECT_EQ(MissingBuiltKinds(units, media, {}, wrongRole),
            (std::vector<std::string>{"role diver (DOCTOR): its prototype has no Dive",
                                      "role profiler (PROFILER): no unit in the catalogue"}));
}

TEST_F(UnitCatalogueTest, BrokenEntriesAreFound) {
  BaseUnit("Personnel/Fire Department/FF",
           UnitFileXml("FF", UnitMissionsXml("0", "<prototype name=\"mod:Prototypes/Persons/Squad/ff01.zqp\"/>")));
  BaseUnit("Personnel/Fire Department/GHOST",
           UnitFileXml("GHOST", UnitMissionsXml("0", "<prototype name=\"mod:Prototypes/Persons/Squad/nobody.zqp\"/>")));
  BaseUnit("Vehicles/Fire Department/GOOD",
           UnitFileXml("GOOD", UnitMissionsXml("0", "<prototype name=\"mod:Prototypes/Vehicles/Fire/dlk01.zqp\"/>"
                                                    "<personnel><unit id=\"FF\"/></personnel>")));
  BaseUnit("Vehicles/Fire Department/BAD",
           UnitFileXml("BAD", UnitMissionsXml("0", "<prototype name=\"mod:Prototypes/Vehicles/Fire/nosuch.zqp\"/>"
                                                   "<personnel><unit id=\"NOBODY\"/></personnel>")));
  const EUnitCatalogue& units = Scan();
  EXPECT_EQ(BrokenCatalogueEntries(units, ZUN_BUILD_MEDIA, console_.Lines()),
            (std::vector<std::string>{"BAD: no prototype mod:Prototypes/Vehicles/Fire/nosuch.zqp",
                                      "GHOST: no prototype mod:Prototypes/Persons/Squad/nobody.zqp",
                                      "BAD refers to unknown personnel unit NOBODY"}));
}


TEST_F(UnitCatalogueTest, BundledUnitsReadWithoutErrorsAndHaveTheirPictures) {
  fs::copy(fs::path(ZUN_BUILD_MEDIA) / "Units", media_ / "Units", fs::copy_options::recursive);
  EUnitCatalogue& units = Scan();
  EXPECT_FALSE(console_.Printed("?"));
  EXPECT_FALSE(console_.Printed("refers to unknown"));
  // Every built vehicle kind: thirteen fire department units, six of the ambulance service, seven
  // of the police (the flight car a hostage taker demands among them) and six of the technical
  // relief, in the scan's department order and, within a department, by folder name.
  std::vector<std::string> ids;
  for (const auto& vehicle : units.GetVehicles())
    ids.push_back(std::to_string(vehicle->mDepartment) + " " + vehicle->mId.ToNarrow().GetText());
  EXPECT_EQ(ids, (std::vector<std::string>{"0 DEKON", "0 DLK",   "0 FIREPLANE", "0 FLB",   "0 FMB",   "0 FWDF",
                                           "0 GTF",   "0 LF",    "0 LFKF",      "0 LPF",   "0 RW",    "0 TFMB",
                                           "0 TLF",   "2 ITW",   "2 NEF",   "2 RHC",   "2 RHF",   "2 RTW",   "2 TRANSEVAC",
                                           "1 FLIGHTCAR", "1 PHC", "1 SEKDF",   "1 SEKHC", "1 STW",   "1 SW",
                                           "1 WAW",
                                           "3 ASF",   "3 BH",    "3 BKF",       "3 BLF",   "3 EKW",   "3 RL",    "3 TRL"}));
  // The rescue dog vehicle brings the dog handler in its seat and has the transport seat his
  // rescue dog travels in.
  const EVehicleUnit* rhf = units.FindVehicle(u"RHF");
  ASSERT_NE(rhf, nullptr);
  const EVehicleVariant* dogVan = EUnitCatalogue::GetCurrentVariant(*rhf);
  ASSERT_NE(dogVan, nullptr);
  EXPECT_EQ(dogVan->mPrototype, BLWString(u"mod:Prototypes/Vehicles/Ambulance/rhf01.zqp"));
  EXPECT_EQ(UnitIdsNarrow(EUnitCatalogue::GetCrewIds(*rhf)), (std::vector<std::string>{"DOG LEADER"}));
  EXPECT_EQ(dogVan->mSpace, 1);
  EXPECT_EQ(dogVan->mLoadSpace, 1);
  const EVehicleUnit* lf = units.FindVehicle(u"LF");
  ASSERT_NE(lf, nullptr);
  EXPECT_EQ(EUnitCatalogue::GetCurrentVariant(*lf)->mPrototype, BLWString(u"mod:Prototypes/Vehicles/Fire/lf01.zqp"));
  EXPECT_EQ(UnitIdsNarrow(EUnitCatalogue::GetCrewIds(*lf)), (std::vector<std::string>{"FIREFIGHTER", "DIVER"}));
  EXPECT_EQ(units.FindVehicleByPrototype(u"mod:Prototypes/Vehicles/Fire/lf01.zqp"), lf);
  EXPECT_GT(units.GetVehicleSpeed(u"mod:Prototypes/Vehicles/Fire/lf01.zqp"), EUnitCatalogue::kDefaultVehicleSpeed);
  // The vehicle type decides what a vehicle is to the game's rules: only the tow truck has the
  // tow truck's type (its load-up swaps its model, a shift click adds the visible ones of its
  // type), and the fire engine has the type of a fire brigade vehicle its firefighters board.
  std::vector<std::string> towTrucks;
  for (const auto& vehicle : units.GetVehicles()) {
    const EVehicleVariant* variant = EUnitCatalogue::GetCurrentVariant(*vehicle);
    if (variant != nullptr &&
        PrototypeVehicleType(ReadText(PrototypeFile(ZUN_BUILD_MEDIA, variant->mPrototype))) == towing::kTowTruckType)
      towTrucks.emplace_back(vehicle->mId.ToNarrow().GetText());
  }
  EXPECT_EQ(towTrucks, (std::vector<std::string>{"ASF"}));
  const fs::path lfFile = PrototypeFile(ZUN_BUILD_MEDIA, EUnitCatalogue::GetCurrentVariant(*lf)->mPrototype);
  EXPECT_EQ(PrototypeVehicleType(ReadText(lfFile)), VT_RW);

  // Every picture a variant or equipment item names was painted.
  const auto painted = [](const BLWString& path) {
    const std::string text = path.ToNarrow().GetText();
    return fs::exists(fs::path(ZUN_BUILD_MEDIA) / (text.substr(std::string("mod:/").size()) + ".dds"));
  };
  for (const auto& unit : units.GetVehicles())
    for (const auto& variant : unit->mVariants) {
      EXPECT_TRUE(painted(variant->mTexts.mIconPath)) << variant->mTexts.mIconPath.ToNarrow().GetText();
      EXPECT_TRUE(painted(variant->mTexts.mUnitPicturePath)) << variant->mTexts.mUnitPicturePath.ToNarrow().GetText();
    }
  for (const auto& unit : units.GetPersonnel())
    for (const auto& variant : unit->mVariants) EXPECT_TRUE(painted(variant->mTexts.mIconPath));
  for (const auto& unit : units.GetEquipment()) EXPECT_TRUE(painted(unit->mTexts.mIconPath));
  // Every person's and vehicle's info bar portrait is painted at the slot's 96 x 96 and shows its
  // own kind: no two of them are alike.
  std::map<std::string, std::string> portraits;  // the file's bytes -> its unit folder
  for (const char* kind : {"Personnel", "Vehicles"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZUN_BUILD_MEDIA) / "Units" / kind)) {
      if (entry.path().filename() != "big.dds") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      ASSERT_GT(bytes.size(), 20u) << entry.path();
      uint32_t size[2] = {};
      std::memcpy(size, bytes.data() + 12, sizeof(size));  // the height, then the width
      EXPECT_EQ(size[0], 96u) << entry.path();
      EXPECT_EQ(size[1], 96u) << entry.path();
      const std::string folder = entry.path().parent_path().filename().string();
      const auto [at, added] = portraits.emplace(bytes, folder);
      EXPECT_TRUE(added) << folder << " has the portrait of " << at->second;
    }
  EXPECT_EQ(portraits.size(), units.GetVehicles().size() + units.GetPersonnel().size());

  // The ambulance's two campaign variants share mission 3 (the first wins); mission 5 has the
  // tagged one. The patrol car is hidden in mission 2.
  const EVehicleUnit* rtw = units.FindVehicle(u"RTW");
  const EVehicleUnit* stw = units.FindVehicle(u"STW");
  ASSERT_NE(rtw, nullptr);
  ASSERT_NE(stw, nullptr);
  RunMission(3);
  EXPECT_TRUE(EUnitCatalogue::GetCurrentVariant(*rtw)->mTag.IsEmpty());
  RunMission(5);
  EXPECT_EQ(EUnitCatalogue::GetCurrentVariant(*rtw)->mTag, BLWString(u"night"));
  EXPECT_TRUE(EUnitCatalogue::IsUnitAvailable(*rtw));
  RunMission(2);
  EXPECT_FALSE(EUnitCatalogue::HasVisibleVariant(*stw));
  EXPECT_FALSE(EUnitCatalogue::IsUnitAvailable(*stw));
  EXPECT_TRUE(EUnitCatalogue::IsUnitAvailable(*lf));

  // The intensive-care transport of the harbour mission: a vehicle of type 20 with a doctor and
  // a paramedic team, to be had there and nowhere else.
  const EVehicleUnit* itw = units.FindVehicle(u"ITW");
  ASSERT_NE(itw, nullptr);
  RunMission(9);
  ASSERT_NE(EUnitCatalogue::GetCurrentVariant(*itw), nullptr);
  EXPECT_TRUE(EUnitCatalogue::IsUnitAvailable(*itw));
  EXPECT_EQ(PrototypeVehicleType(ReadText(PrototypeFile(ZUN_BUILD_MEDIA, EUnitCatalogue::GetCurrentVariant(*itw)->mPrototype))),
            20);
  EXPECT_EQ(UnitIdsNarrow(EUnitCatalogue::GetCrewIds(*itw)), (std::vector<std::string>{"PARAMEDICS", "DOCTOR"}));
  EXPECT_EQ(EUnitCatalogue::GetCurrentVariant(*itw)->mLoadSpace, 1);
  RunMission(8);
  EXPECT_FALSE(EUnitCatalogue::IsUnitAvailable(*itw));

  // The paramedics' level 1 has a prototype of its own.
  ECampaignProgress progress;
  progress.SetUnitUpgradeLevel(u"PARAMEDICS", 1);
  EXPECT_EQ(units.FindPersonnelByPrototype(u"mod:Prototypes/Persons/Squad/paramedics01_single.zqp"),
            units.FindPersonnel(u"PARAMEDICS"));
}

// --- Squad vehicles placed on the shipped maps ---

// The catalogue unit a map's vehicle of the prototype file brings its crew from, as a vehicle
// finds it when the mission of that index runs: the unit ordering the file, else the unit the
// prototype's "Unit" names; empty for none.
std::string MapVehicleUnit(const Game& game, const EUnitCatalogue& units, const fs::path& media, const std::string& file) {
  BLString unit;
  if (game.FindVehicleUnitOfPrototype(BLString(file.c_str()).ToWide(), unit)) return unit.GetText();
  std::smatch match;
  const std::string text = ReadText(PrototypeFile(media, BLString(file.c_str()).ToWide()));
  static const std::regex kUnit(" Unit=\"([^\"]+)\"");
  if (!std::regex_search(text, match, kUnit)) return "";
  return units.FindVehicle(BLString(match[1].str().c_str()).ToWide()) != nullptr ? match[1].str() : "";
}

// A map source (tools/maps) with the campaign index of the mission played on it (-1: none).
struct ShippedMap {
  const char* source;
  int32_t mission;
};

const ShippedMap kShippedMaps[] = {
    {"default.xml", -1},          {"campaign.xml", -1}, {"orders.xml", -1},          {"crane.xml", -1},
    {"freeplay/Pelan_fp1.xml", -1}, {"freeplay/fp_base.xml", -1}, {"freeplay/fp_markers.xml", -1},
    {"freeplay/fp_cleanup.xml", -1}, {"freeplay/fp_crime.xml", -1}, {"freeplay/fp_animals.xml", -1},
    {"freeplay/fp_hazard.xml", -1}, {"freeplay/fp_railway.xml", -1}, {"freeplay/fp_weather.xml", -1},
    {"freeplay/fp_crowd.xml", -1},  {"freeplay/fp_plunder.xml", -1},
    {"freeplay/fp_suicide.xml", -1},
    {"freeplay/fp_bees.xml", -1},
    {"freeplay/fp_technical.xml", -1},
    {"freeplay/fp_storm.xml", -1}, {"freeplay/fp_ice.xml", -1},
    {"freeplay/fp_jam.xml", -1},
    {"missions/sandbox.xml", 0},  {"missions/mission01.xml", 1}, {"missions/mission02.xml", 2},
    {"missions/tutorial.xml", 20}, {"missions/missionzkq_01.xml", 16}, {"missions/mission03.xml", 3},
    {"missions/missionzkq_02.xml", 17},
    {"missions/missionzkq_03.xml", 18}, {"missions/missionzkq_04.xml", 19},
    {"missions/missiond01.xml", 13},
    {"missions/mission04.xml", 4},
    {"missions/mission05.xml", 5},
    {"missions/missiond02.xml", 14},
    {"missions/missiond03.xml", 15},
    {"missions/mission06.xml", 6},
    {"missions/mission07.xml", 7},
    {"missions/mission08.xml", 8},
    {"missions/mission09.xml", 9},
};

// The engines that stand on a map as props beside the firefighters the map places for them: no
// unit orders them, and a crew of their own would double the map's squad.
const std::pair<const char*, const char*> kCrewlessProps[] = {
    {"default.xml", "fire engine"},
    {"missions/sandbox.xml", "fire engine"},
    // The winter rescue's evacuation bus waits in the village for the civilians; no unit orders it.
    {"missions/mission04.xml", "evacuation bus"},
    // The forest fire's type-300 reserve, a bus like it, waits hidden until a loss sends it.
    {"missions/mission08.xml", "supply GTW"},
};

TEST_F(UnitCatalogueTest, EverySquadVehicleOfTheShippedMapsBringsTheCrewOfItsUnit) {
  fs::copy(fs::path(ZUN_BUILD_MEDIA) / "Units", media_ / "Units", fs::copy_options::recursive);
  const EUnitCatalogue& units = Scan();
  const fs::path media(ZUN_BUILD_MEDIA);
  const fs::path maps = fs::path(ZUN_SOURCE_DIR) / "tools" / "maps";
  // Every map source is in the table.
  size_t sources = 0;
  for (const auto& entry : fs::recursive_directory_iterator(maps))
    if (entry.path().extension() == ".xml" && entry.path().parent_path().filename() != "rf") ++sources;
  EXPECT_EQ(sources, std::size(kShippedMaps));

  static const std::regex kObject("<Object prototype=\"(mod:Prototypes/Vehicles/[^\"]+)\" name=\"([^\"]*)\"");
  std::vector<std::string> problems;
  std::map<std::string, std::string> found;  // "map: name" -> unit
  for (const ShippedMap& map : kShippedMaps) {
    RunMission(map.mission == -1 ? kNoMission : map.mission);
    const std::string text = ReadText(maps / map.source);
    EXPECT_FALSE(text.empty()) << map.source;
    for (std::sregex_iterator it(text.begin(), text.end(), kObject), end; it != end; ++it) {
      const std::string file = (*it)[1].str();
      const std::string name = (*it)[2].str();
      const int32_t type = PrototypeVehicleType(ReadText(PrototypeFile(media, BLString(file.c_str()).ToWide())));
      if (type <= 0 || IsCivilVehicleType(type)) continue;
      bool prop = false;
      for (const auto& [source, object] : kCrewlessProps) prop = prop || (map.source == std::string(source) && name == object);
      const std::string unit = MapVehicleUnit(*game, units, media, file);
      found[std::string(map.source) + ": " + name] = unit;
      if (unit.empty() != prop)
        problems.push_back(std::string(map.source) + ": " + name + " (" + file + ")" +
                           (prop ? " is a prop but has the unit " + unit : " has no unit"));
    }
  }
  EXPECT_EQ(Joined(problems), "");
  // The units of the vehicles whose display names are not their units' ids, and the tutorial's
  // crews: the rescue helicopter brings its doctor and paramedic there.
  const std::pair<const char*, const char*> expected[] = {
      {"missions/tutorial.xml: Fire_Car", "LF"},         {"missions/tutorial.xml: Police_Car", "STW"},
      {"missions/tutorial.xml: Zx_Large_Boat", "FMB"},   {"missions/tutorial.xml: Fire_Plane", "FIREPLANE"},
      {"missions/tutorial.xml: Street_Heli", "RHC"},     {"missions/tutorial.xml: Street_Fire_Department", "RW"},
      {"missions/mission01.xml: RKLFiredepartment", "RW"}, {"crane.xml: crane", "BKF"},
  };
  for (const auto& [object, unit] : expected) EXPECT_EQ(found[object], unit) << object;
  RunMission(20);
  std::vector<BLString> crew;
  ASSERT_TRUE(game->GetVehicleUnitCrew(BLString("RHC"), crew));
  EXPECT_EQ(crew, (std::vector<BLString>{BLString("DOCTOR"), BLString("PARAMEDICS")}));
  BLWString file;
  ASSERT_TRUE(game->GetPersonnelPrototype(BLString("FIREFIGHTERMASK"), file));
  EXPECT_EQ(file, BLWString(u"mod:Prototypes/Persons/Squad/ff03.zqp"));
  // The tutorial's firefighters cut, lift and lay down; the masked one has the fire resistance of
  // the mask besides.
  BLWString plain;
  ASSERT_TRUE(game->GetPersonnelPrototype(BLString("FIREFIGHTER"), plain));
  EXPECT_EQ(plain, BLWString(u"mod:Prototypes/Persons/Squad/ff04.zqp"));
  for (const BLWString& firefighter : {plain, file}) {
    const std::string text = ReadText(PrototypeFile(media, firefighter));
    for (const char* command : {"Extinguish", "GetShears", "UseShears", "GetFirehose", "Lift", "UnloadPerson"})
      EXPECT_NE(text.find(std::string("command name=\"") + command + "\""), std::string::npos) << command;
    for (const char* clip : {"getinjuredup", "putinjuredup"})
      EXPECT_NE(text.find(std::string("animation name=\"") + clip + "\""), std::string::npos) << clip;
  }
  const std::string mask = ReadText(PrototypeFile(media, file));
  EXPECT_NE(mask.find("<Type index=\"1\" value=\"4000.0000\" />"), std::string::npos);
  // Elsewhere the firefighter is the catalogue's plain one.
  RunMission(1);
  ASSERT_TRUE(game->GetPersonnelPrototype(BLString("FIREFIGHTER"), plain));
  EXPECT_EQ(plain, BLWString(u"mod:Prototypes/Persons/Squad/ff01.zqp"));
}

}  // namespace
