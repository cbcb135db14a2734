// Terrain classes: reading the file into the registry, the lookups, the values by mover column,
// the unrestricted test, the vehicles' stored paths after a map load, the holders' references
// across a reload and the reload after a switch of modification.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/xml.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "scene_test_support.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteBytes;

// Only the test of the bundled terrain file reads from this folder; the other tests write a
// terrain file of their own.
const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;

// A game object as the terrain classes see it: own column, prototype column, stored path.
class StandInMover : public TerrainMover {
 public:
  // An own column of 0 means "none set", so the prototype's column shows through: own 0 with
  // prototype 9 gives 9, own 2 with prototype 9 gives 2.
  int GetTerrainClass() const override { return own != 0 ? own : prototype; }
  // Gives the stored number without the prototype fallback, so a caller can tell an unset column
  // from one inherited from the prototype.
  int GetOwnTerrainClass() const override { return own; }
  void SetOwnTerrainClass(int column) override { own = column; }
  BLWString GetPathNameW() const override { return path; }
  // Each call is kept as "name:mode:speed" so that a test can compare calls as text.
  // std::to_string writes a float with six decimals, hence "route1:1:0.000000" for mode 1 and
  // speed 0; a null name is kept as an empty one.
  void SetPathByNameW(const char16_t* name, int mode, float speed) override {
    assigned.push_back(BLWString(name != nullptr ? name : u"").ToNarrow().GetText() + std::string(":") +
                       std::to_string(mode) + ":" + std::to_string(speed));
  }

  int own = 0;
  int prototype = 0;
  BLWString path;
  std::vector<std::string> assigned;
};

// The defaults describe a single-player game; multiplayer without host makes it the client side,
// and both together the host.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  bool IsHostSession() const override { return host; }
  bool multiplayer = false;
  bool host = false;
};

// The texts are joined without XML escaping, so names and columns must already be valid XML.
std::string Terrain(const std::string& name, const std::string& columns) {
  return "<terrain name=\"" + name + "\">" + columns + "</terrain>";
}

// The registry over a fake installation whose base data holds the terrain file the test writes.
class TerrainClasses : public testsupport::ModDeviceFixture {
 protected:
  // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
  // here before going on. The registry is created but not loaded: each test writes its file first
  // and then calls Load.
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    registry_ = TerrainClassRegistry::Create();
    ASSERT_NE(registry_, nullptr);
  }
  // The debug switch outlives a test, so it is turned off here, where it is reached even when an
  // ASSERT ended the test early.
  void TearDown() override {
    TerrainClassRegistry::Destroy();
    s_debug.SetBool(false);
    ModDeviceFixture::TearDown();
  }
  // Writes to the same path each time, so a second call followed by a reload stands for a changed
  // file. The root element's name can be chosen to show whether the reader cares about it.
  void WriteFile(const std::string& body, const std::string& root = "terrains") {
    WriteBytes(media_ / "Specs" / "terrain.xml", "<" + root + ">" + body + "</" + root + ">");
  }
  // A missing class is reported by the EXPECT and then read as -1, which avoids a null access. The
  // -1 alone proves nothing, since a file may hold that value too.
  float Value(const char* name, int column) {
    const TerrainClass* found = registry_->Find(name);
    EXPECT_NE(found, nullptr) << name;
    return found != nullptr ? found->GetColumn(column) : -1.0f;
  }

  TerrainClassRegistry* registry_ = nullptr;
};

TEST_F(TerrainClasses, ReadsColumnsAndKeepsTheFirstOfANameWhateverItsCase) {
  // Four elements lead to two classes: "other" is not a terrain, and the upper-case name counts as
  // a repeat of the first. The root is called "whatever" and the file must still load.
  WriteFile(Terrain("Freely accessible", "<car value=\"0.5\"/><car value=\"0.9\"/><boat value=\"abc\"/>"
                                         "<truck/><squad value=\" 2.25\"/><forcestreet value=\"1e3\"/>") +
                "<other name=\"Skipped\"/>" + Terrain("FREELY ACCESSIBLE", "<car value=\"3\"/>") +
                Terrain("Road", "<anything value=\"1\"/><traffic value=\"-1\"/>"),
            "whatever");
  ASSERT_TRUE(registry_->Load());
  EXPECT_EQ(registry_->GetCount(), 2);
  EXPECT_EQ(registry_->Find("Skipped"), nullptr);

  const TerrainClass* free = registry_->Find("Freely Accessible");
  ASSERT_NE(free, nullptr);
  EXPECT_EQ(free->GetName(), BLString("Freely accessible"));  // the first of the two names
  struct Case {
    int column;
    float value;
    const char* why;
  } cases[] = {
      {TC_CAR, 0.5f, "the first element of a column counts"},
      {TC_BOAT, 0.0f, "text that is no number"},
      {TC_TRUCK, 0.0f, "an element without value"},
      {TC_OFFROAD, 0.0f, "no element"},
      {TC_SQUAD, 2.25f, "leading blanks"},
      {TC_FORCESTREET, 1000.0f, "an exponent"},
      {TC_UNUSED, 0.0f, "the column without an element"},
  };
  for (const Case& c : cases) EXPECT_EQ(free->GetColumn(c.column), c.value) << c.why;
  EXPECT_EQ(Value("road", TC_TRAFFIC), -1.0f);
  // Indices on both sides of the table read as 0; kColumnCount is the first one past the end.
  EXPECT_EQ(free->GetColumn(-1), 0.0f);
  EXPECT_EQ(free->GetColumn(TerrainClass::kColumnCount), 0.0f);

  EXPECT_EQ(registry_->Find(""), nullptr);
  EXPECT_EQ(registry_->Find(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(registry_->Find("Water"), nullptr);
}

TEST_F(TerrainClasses, NamesItsClassesUnderDebugOnly) {
  WriteFile(Terrain("Road", "") + Terrain("Field", ""));
  ASSERT_TRUE(registry_->Load());
  // The silent load has to be checked before debug goes on, because the second load prints the
  // very lines that must be absent here.
  EXPECT_FALSE(console_.Printed("Terrain loaded"));
  s_debug.SetBool(true);
  ASSERT_TRUE(registry_->Load());
  EXPECT_TRUE(console_.Printed("Terrain loaded: Road"));
  EXPECT_TRUE(console_.Printed("Terrain loaded: Field"));
}

TEST_F(TerrainClasses, AMissingOrBrokenFileLeavesTheRegistryEmpty) {
  // A good load comes first, so that the zero count further down shows a failed Load dropping the
  // old classes and not just a registry that was never filled.
  WriteFile(Terrain("Road", ""));
  ASSERT_TRUE(registry_->Load());
  ASSERT_EQ(registry_->GetCount(), 1);
  fs::remove(media_ / "Specs" / "terrain.xml");
  EXPECT_FALSE(registry_->Load());
  EXPECT_EQ(registry_->GetCount(), 0);
  // Neither element is closed. The name could be read before the error, yet no class may remain
  // from such a file.
  WriteBytes(media_ / "Specs" / "terrain.xml", "<terrains><terrain name=\"Road\">");
  EXPECT_FALSE(registry_->Load());
  EXPECT_EQ(registry_->Find("Road"), nullptr);
}

TEST_F(TerrainClasses, TheBundledFileHasEveryClassTheCodeNamesAndNoneIsUnrestricted) {
  // copy_file does not create missing folders, so the target folder is made first. The file moves
  // from "Tables" in the source media to "Specs", where the registry looks for it.
  fs::create_directories(media_ / "Specs");
  fs::copy_file(kSourceMedia / "Tables" / "terrain.xml", media_ / "Specs" / "terrain.xml");
  ASSERT_TRUE(registry_->Load());
  for (const char* name : {"Freely accessible", "Road", "TLRed", "No helicopter landing", "Barricade",
                           "Barricade No Shootblocker", "Diver", "Water", "Shallow water", "Field",
                           "Pedestrian zone", "Forbidden", "Street", "Virtual floor"})
    EXPECT_NE(registry_->Find(name), nullptr) << name;
  registry_->ForEach([](const TerrainClass& c) { EXPECT_FALSE(c.IsUnrestricted()) << c.GetName().GetText(); });

  // Land opens the land columns and closes the water's; a red light closes the traffic.
  for (int column : {TC_ANYTHING, TC_CAR, TC_TRUCK, TC_CIVILIAN, TC_SQUAD, TC_TRAFFIC})
    EXPECT_EQ(Value("Freely accessible", column), 1.0f) << column;
  EXPECT_EQ(Value("Freely accessible", TC_BOAT), 0.0f);
  EXPECT_EQ(Value("Freely accessible", TC_SHIP), 0.0f);
  EXPECT_EQ(Value("TLRed", TC_TRAFFIC), 0.0f);
  EXPECT_EQ(Value("TLRed", TC_CAR), 1.0f);
  EXPECT_EQ(Value("No helicopter landing", TC_HELILANDING), 0.0f);
  // Both barricades close every mover but aircraft; only the second lets shots and sight pass.
  for (const char* barricade : {"Barricade", "Barricade No Shootblocker"}) {
    for (int column = TC_ANYTHING; column <= TC_ANIMAL; ++column) {
      // The landing column is left out, so this test demands no particular value of it for the
      // barricades.
      if (column == TC_HELILANDING) continue;
      EXPECT_EQ(Value(barricade, column), column == TC_AIRPLANE ? 1.0f : 0.0f) << barricade << " " << column;
    }
    EXPECT_EQ(Value(barricade, TC_TRAFFIC), 0.0f) << barricade;
  }
  EXPECT_EQ(Value("Barricade", TC_SHOOTABLE), 0.0f);
  EXPECT_EQ(Value("Barricade", TC_SEETHROUGH), 0.0f);
  // Only a value above zero is asked for, so the file may be tuned without breaking the test.
  EXPECT_GT(Value("Barricade No Shootblocker", TC_SHOOTABLE), 0.0f);
  EXPECT_GT(Value("Barricade No Shootblocker", TC_SEETHROUGH), 0.0f);
  EXPECT_GT(Value("Diver", TC_DIVER), 0.0f);
}

TEST(TerrainClass, ValueFollowsTheMoverColumnWithThePrototypeFallback) {
  TerrainClass terrain;
  EXPECT_EQ(terrain.GetName(), BLString("Unnamed"));
  // Column n holds 10 + n, so a result names the column it was read from: 19 can only come from
  // column 9.
  for (int column = 0; column < TerrainClass::kColumnCount; ++column) terrain.SetColumn(column, 10.0f + column);
  // Without a mover the value is 0, not the 10 of the "anything" column that a mover without
  // columns gets.
  EXPECT_EQ(terrain.GetValue(nullptr), 0.0f);
  struct Case {
    int own, prototype;
    float value;
  } cases[] = {
      {0, 0, 10.0f},   // neither: "anything"
      {0, 9, 19.0f},   // the prototype's column
      {2, 9, 12.0f},   // the own column wins
      {15, 5, 25.0f},  // traffic
      {40, 0, 0.0f},   // outside the table
  };
  for (const Case& c : cases) {
    StandInMover mover;
    mover.own = c.own;
    mover.prototype = c.prototype;
    EXPECT_EQ(terrain.GetValue(&mover), c.value) << c.own << "/" << c.prototype;
  }
}

TEST(TerrainClass, UnrestrictedNeedsEveryColumnOpenAndAVirtualFloor) {
  TerrainClass terrain;
  for (int column = 0; column < TerrainClass::kColumnCount; ++column) terrain.SetColumn(column, 1.0f);
  // The virtual floor only has to be above zero, so 0.5 passes, while the other columns are held
  // to 1: further down 0.99 fails, even in the unused column.
  terrain.SetColumn(TC_VIRTUALFLOOR, 0.5f);
  EXPECT_TRUE(terrain.IsUnrestricted());
  terrain.SetColumn(TC_VIRTUALFLOOR, 0.0f);
  EXPECT_FALSE(terrain.IsUnrestricted());
  terrain.SetColumn(TC_VIRTUALFLOOR, 1.0f);
  terrain.SetColumn(TC_UNUSED, 0.99f);
  EXPECT_FALSE(terrain.IsUnrestricted());
}

TEST(TerrainClass, StoredPathsAfterAMapLoad) {
  struct Case {
    const char* why;
    int own, prototype;
    const char16_t* path;
    bool multiplayer, host;
    int ownAfter;
    bool assigned;
  } cases[] = {
      {"own column 0 takes traffic even on a boat's prototype", 0, 5, u"route1", false, false, 15, true},
      {"a car's own column becomes traffic", 1, 1, u"route1", false, false, 15, true},
      {"a boat stays a boat", 5, 1, u"route1", false, false, 5, true},
      {"a ship stays a ship", 6, 0, u"route1", false, false, 6, true},
      {"no path name changes nothing", 0, 1, u"", false, false, 0, false},
      {"a client changes nothing", 0, 1, u"route1", true, false, 0, false},
      {"a host applies", 0, 1, u"route1", true, true, 15, true},
  };
  // The own column alone decides. Own 0 on prototype 5 becomes 15, since the boat is only
  // inherited, whereas own 5 on prototype 1 stays 5. Boats and ships still get the path assigned.
  for (const Case& c : cases) {
    StandInMover vehicle;
    vehicle.own = c.own;
    vehicle.prototype = c.prototype;
    vehicle.path = c.path;
    Session session;
    session.multiplayer = c.multiplayer;
    session.host = c.host;
    ApplyStoredPath(vehicle, session);
    EXPECT_EQ(vehicle.own, c.ownAfter) << c.why;
    // Comparing the whole list also catches a path that is assigned twice. An applied path arrives
    // with mode 1 and speed 0.
    EXPECT_EQ(vehicle.assigned, c.assigned ? std::vector<std::string>{"route1:1:0.000000"} : std::vector<std::string>{})
        << c.why;
  }
}

// A vehicle of the scene with its terrain-mover side.
class MoverVehicle : public scenetest::FakeObject, public StandInMover {
 public:
  MoverVehicle() : FakeObject(AK_VEHICLE) {}
};

class SceneAfterLoad : public scenetest::SceneFixture {};

TEST_F(SceneAfterLoad, EveryVehicleWithAStoredPathTakesIt) {
  auto* onPath = new MoverVehicle();
  onPath->path = u"Ring";
  auto* parked = new MoverVehicle();
  Add(onPath);
  Add(parked);
  Add(MakeObject(AK_VEHICLE));  // a vehicle without the mover side is passed over
  scene_->StartObjectsAfterLoad();
  EXPECT_EQ(onPath->own, TC_TRAFFIC);
  EXPECT_EQ(onPath->assigned, std::vector<std::string>{"Ring:1:0.000000"});
  EXPECT_EQ(parked->own, 0);
  EXPECT_TRUE(parked->assigned.empty());

  // The client side of a multiplayer game changes nothing.
  onPath->own = 0;
  // The own column was set back to 0 first, since a value left at TC_TRAFFIC by the first call
  // would hide whether the second one wrote it.
  session_.exists = session_.multiplayer = true;
  scene_->StartObjectsAfterLoad();
  EXPECT_EQ(onPath->own, 0);
}

TEST_F(TerrainClasses, HoldersFindTheirClassAgainAfterAReload) {
  WriteFile(Terrain("Road", "<car value=\"1\"/>") + Terrain("Field", ""));
  ASSERT_TRUE(registry_->Load());
  // The three ways to make a holder: from a class, from a name in another case, and empty. An
  // empty holder gives null.
  TerrainClassRef road(registry_->Find("Road"));
  TerrainClassRef field(BLString("field"));
  TerrainClassRef none;
  ASSERT_EQ(road.Get(), registry_->Find("Road"));
  EXPECT_EQ(field.Get(), registry_->Find("Field"));
  EXPECT_EQ(none.Get(), nullptr);

  // The new file drops "Field" and spells "Road" in capitals, so the holder can only find its
  // class again by a lookup that ignores case.
  WriteFile(Terrain("Water", "") + Terrain("ROAD", "<car value=\"0.25\"/>"));
  TerrainClassRegistry::ReloadInstance(TerrainClassRegistry::kDefaultUrl);
  ASSERT_NE(road.Get(), nullptr);
  // The holder must give the class of the reloaded registry; a pointer kept from before the reload
  // would not carry the new 0.25.
  EXPECT_EQ(road.Get(), registry_->Find("road"));
  EXPECT_EQ(road.Get()->GetColumn(TC_CAR), 0.25f);
  EXPECT_EQ(field.Get(), nullptr);  // gone from the new file

  TerrainClassRegistry::Destroy();
  // The fixture's pointer is cleared because its registry is gone. Holders may outlive the
  // registry and give null until there is one again.
  registry_ = nullptr;
  EXPECT_EQ(road.Get(), nullptr);
  registry_ = TerrainClassRegistry::Create();
  ASSERT_TRUE(registry_->Load());
  // The holder kept its name while no registry existed, so it resolves again after Create and Load
  // without being set anew.
  EXPECT_EQ(road.Get(), registry_->Find("Road"));
}

TEST_F(TerrainClasses, SwitchingToAModificationReadsItsClasses) {
  WriteFile(Terrain("Road", "<car value=\"1\"/>"));
  // The modification's file has the same relative path as the base file and takes its place:
  // "Road" changes from 1 to 0.5 and "Mud" is new.
  WriteBytes(mods_ / "terrainmod" / "Specs" / "terrain.xml",
             "<terrains>" + Terrain("Road", "<car value=\"0.5\"/>") + Terrain("Mud", "<track value=\"0.3\"/>") +
                 "</terrains>");
  ASSERT_TRUE(registry_->Load());
  TerrainClassRef road(registry_->Find("Road"));
  ASSERT_EQ(registry_->Find("Mud"), nullptr);

  BLModReloadHooks hooks;
  // The switch reaches the registry only through this hook, so the hook must be set before the
  // switch is made.
  hooks.reloadTerrainClasses = &TerrainClassRegistry::ReloadInstance;
  EXPECT_TRUE(testsupport::SwitchModWith(hooks, "terrainmod"));

  ASSERT_NE(registry_->Find("Mud"), nullptr);
  EXPECT_EQ(registry_->Find("Mud")->GetColumn(TC_TRACK), 0.3f);
  ASSERT_NE(road.Get(), nullptr);
  // This holder was made from the base data's class and must now give the modification's class.
  EXPECT_EQ(road.Get(), registry_->Find("Road"));
  EXPECT_EQ(road.Get()->GetColumn(TC_CAR), 0.5f);
}

}  // namespace
