// The shipped data holds every text the HUD shows (every string table it ships is on the list
// the game loads): each text identifier of a HUD layout, of a
// unit of the catalogue and of a freeplay incident (its objectives row and the row's tooltip) is
// in a string table, and every squad person's and vehicle's prototype has its portrait, with a
// picture and a name text, in the unit info bar's table. The game's own data ("mod:" on the
// build tree), read as the program reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "baselib/xml.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/session/unit_catalogue.h"
#include "gui/hud/unit_info_bar.h"
#include "tests/ui/ui_layout_fixture.h"

namespace {

class HudTexts : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    mod = std::make_unique<FSDeviceMod>();
    strings = BLStringTable::CreateInstance();
    ASSERT_TRUE(strings->LoadMetaList("mod:Specs/metastrings.xml"));
  }
  void TearDown() override {
    UILayoutFixture::TearDown();
    mod.reset();
  }
  // The identifiers of `ids` that no string table holds.
  std::vector<std::string> Unknown(const std::set<std::string>& ids) const {
    std::vector<std::string> unknown;
    for (const std::string& id : ids)
      if (strings->Find(id.c_str()) == nullptr) unknown.push_back(id);
    return unknown;
  }
  static std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

  std::unique_ptr<FSDeviceMod> mod;
  BLStringTable* strings = nullptr;
};

// The "text" and "tooltip" identifiers ("ID_...") of the element and everything in it.
void HudTextsCollect(const BLXmlElement& element, std::set<std::string>& ids) {
  for (const BLXmlAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
    const std::string name = BLWString(a->Name()).ToNarrow().GetText();
    const std::string value = BLWString(a->Value()).ToNarrow().GetText();
    if ((name == "text" || name == "tooltip") && value.rfind("ID_", 0) == 0) ids.insert(value);
  }
  for (const BLXmlElement* child = element.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    HudTextsCollect(*child, ids);
}

TEST_F(HudTexts, EveryShippedStringTableIsOnTheListTheGameLoads) {
  // A table left off the list is never read: its mission shows raw identifiers.
  const std::filesystem::path tables = std::filesystem::path(ZUN_UI_SOURCE_MEDIA) / "Tables";
  std::ifstream list(tables / "metastrings.xml");
  const std::string listed((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(listed.empty());
  std::vector<std::string> missing;
  for (const auto& entry : std::filesystem::directory_iterator(tables / "Strings")) {
    if (entry.path().extension() != ".xml") continue;
    const std::string line = "mod:Specs/Strings/" + entry.path().filename().string() + "\"";
    if (listed.find(line) == std::string::npos) missing.push_back(entry.path().filename().string());
  }
  std::sort(missing.begin(), missing.end());
  EXPECT_TRUE(missing.empty()) << "not in metastrings.xml: " << ::testing::PrintToString(missing);
}

TEST_F(HudTexts, EveryTextIdentifierOfTheGamesLayoutsIsInAStringTable) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(ZUN_UI_SOURCE_MEDIA) / "gui";
  ASSERT_TRUE(fs::is_directory(root)) << root;
  std::set<std::string> ids;
  int layouts = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    // The workshop's own demonstration layouts are not the game's.
    if (fs::relative(entry.path(), root).begin()->string() == "test") continue;
    BLXmlDocument document;
    const std::string name = "base:gui/" + fs::relative(entry.path(), root).generic_string();
    ASSERT_TRUE(document.LoadFile(name.c_str())) << name;
    if (const BLXmlElement* element = document.FirstChildElement()) HudTextsCollect(*element, ids);
    ++layouts;
  }
  EXPECT_GT(layouts, 20);
  EXPECT_GT(ids.size(), 100u);
  EXPECT_EQ(Unknown(ids), std::vector<std::string>());
}

// The name of the prototype file's root ("Name"), empty when the file cannot be read.
std::string HudTextsPrototypeName(const BLWString& file) {
  BLXmlDocument document;
  if (file.IsEmpty() || !document.LoadFile(file.GetText())) return {};
  const BLXmlElement* root = document.FirstChildElement();
  const char16_t* name = root != nullptr ? root->Attribute("Name") : nullptr;
  return name != nullptr ? BLWString(name).ToNarrow().GetText() : std::string();
}

TEST_F(HudTexts, EveryUnitHasItsTextsAndEverySquadPersonAndVehicleItsPortrait) {
  EUnitCatalogue catalogue;
  catalogue.ScanUnits();
  ASSERT_GT(catalogue.GetPersonnel().size(), 5u);
  ASSERT_GT(catalogue.GetVehicles().size(), 10u);
  CTrvInfos infos;
  infos.LoadPortraits();
  std::set<std::string> ids;
  // The prototype names of the units, each with the unit it was found in.
  std::vector<std::pair<std::string, std::string>> prototypes;
  for (const auto& unit : catalogue.GetPersonnel()) {
    ids.insert("ID_NAME_" + Narrow(unit->mId));
    ids.insert("ID_TOOLTIP_" + Narrow(unit->mId));
    prototypes.emplace_back(HudTextsPrototypeName(EUnitCatalogue::GetDefaultPrototype(*unit).mPrototype), Narrow(unit->mId));
  }
  for (const auto& unit : catalogue.GetVehicles()) {
    ids.insert("ID_NAME_" + Narrow(unit->mId));
    ids.insert("ID_TOOLTIP_" + Narrow(unit->mId));
    for (const auto& variant : unit->mVariants)
      if (!variant->mHidden) prototypes.emplace_back(HudTextsPrototypeName(variant->mPrototype), Narrow(unit->mId));
  }
  EXPECT_EQ(Unknown(ids), std::vector<std::string>());
  for (const auto& [prototype, unit] : prototypes) {
    SCOPED_TRACE(unit + ": prototype \"" + prototype + "\"");
    ASSERT_FALSE(prototype.empty());
    const InfoPortrait* portrait = infos.FindPortrait(BLWString(prototype.c_str()));
    ASSERT_NE(portrait, nullptr) << "no portrait";
    EXPECT_FALSE(portrait->picture.IsEmpty()) << "no picture";
    EXPECT_NE(strings->Find(portrait->nameId), nullptr) << Narrow(portrait->nameId);
  }
}

// The bytes of a shipped file named by its URL; empty when it cannot be read.
std::string HudTextsFileBytes(const BLWString& url) {
  BLFile* file = BLFileSystem::Open(url.GetText(), BLFM_READ, true);
  if (file == nullptr) return std::string();
  std::string bytes(static_cast<size_t>(std::max(0, file->GetSize())), '\0');
  const int read = bytes.empty() ? 0 : file->Read(bytes.data(), static_cast<int>(bytes.size()));
  BLFileSystem::Close(file);
  bytes.resize(static_cast<size_t>(std::max(0, read)));
  return bytes;
}

// Every vehicle's browser picture is shipped and shows a vehicle of its own: below the id band
// (the DXT1 blocks of its rows 16 to 47) no two vehicles' pictures are alike, so none shows a
// stand-in that others share.
TEST_F(HudTexts, EveryVehicleOfTheCatalogueHasABrowserPictureOfItsOwn) {
  EUnitCatalogue catalogue;
  catalogue.ScanUnits();
  ASSERT_GT(catalogue.GetVehicles().size(), 10u);
  constexpr size_t kHeader = 128, kBlockRow = 16 * 8;  // a 64-pixel row of 4 x 4 blocks
  std::vector<std::pair<std::string, std::string>> arts;
  for (const auto& unit : catalogue.GetVehicles()) {
    const std::string id = Narrow(unit->mId);
    SCOPED_TRACE(id);
    BLWString folder = unit->mFolder;
    while (!folder.IsEmpty() && (folder[folder.GetLength() - 1] == u'/' || folder[folder.GetLength() - 1] == u'\\'))
      folder = folder.Left(folder.GetLength() - 1);
    for (const char* state : {"on", "ov", "cl", "dis"})
      EXPECT_FALSE(HudTextsFileBytes(folder + BLWString(u"/browser_") + BLWString(state) + BLWString(u".dds")).empty()) << state;
    const std::string picture = HudTextsFileBytes(folder + BLWString(u"/browser_on.dds"));
    ASSERT_EQ(picture.size(), kHeader + 16 * kBlockRow) << "a 64 x 64 DXT1 picture";
    const std::string art = picture.substr(kHeader + 4 * kBlockRow, 8 * kBlockRow);
    for (const auto& [other, otherArt] : arts) EXPECT_NE(art, otherArt) << "the same picture as " << other;
    arts.emplace_back(id, art);
  }
}

TEST_F(HudTexts, EveryFreeplayIncidentHasItsRowTextAndItsTooltip) {
  std::set<std::string> ids;
  for (const char* kind : fpevents::kRoster) {
    const std::unique_ptr<EFreeplayEvent> event = fpevents::MakeEvent(kind);
    ASSERT_NE(event, nullptr) << kind;
    const std::string id = Narrow(event->GetTextId());
    if (id.empty()) continue;  // a kind without an objectives row
    ids.insert(id);
    ids.insert(id + "_TOOLTIP");
  }
  EXPECT_GT(ids.size(), 60u);
  EXPECT_EQ(Unknown(ids), std::vector<std::string>());
}

}  // namespace
