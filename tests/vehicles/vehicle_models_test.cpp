// The model tool's vehicles: two runs give identical bytes, the bundled vehicle prototypes are
// the ones the tool writes, each with distinct child identifiers, every model and part a vehicle
// prototype names is a model the tool writes, the sliding doors and the LFKF carry their clips,
// and every catalogue and squad vehicle has the doors its crew's and its loads' actions open.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/gltf_json.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The families' folders below "Vehicles".
const char* const kFamilyFolders[] = {"Civil", "Police", "Ambulance", "Fire", "Towing", "Fire Department", "TEC"};

std::optional<json> ReadGltf(const fs::path& path) { return testsupport::ReadGltfJson(path); }

std::set<std::string> ClipNames(const json& doc) { return testsupport::GltfClipNames(doc); }

// Every value of the attribute in the text.
std::vector<std::string> Attributes(const std::string& text, const char* name) {
  std::vector<std::string> values;
  const std::string key = std::string(" ") + name + "=\"";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    const std::size_t end = text.find('"', start);
    if (end == std::string::npos) break;
    values.push_back(text.substr(start, end - start));
  }
  return values;
}

class VehicleModels : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::MakeTempFolder("zun-vehiclemodels");
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override { testsupport::RemoveTree(root_); }
  static void TearDownTestSuite() {
    if (!sShared.empty()) testsupport::RemoveTree(sShared);
    sShared.clear();
    sModels = sPrototypes = false;
  }

  static bool Run(const std::vector<std::string>& arguments) {
    child::Process tool(ZUN_MODELGEN, {}, arguments);
    int status = -1;
    return tool.IsStarted() && tool.WaitForExit(child::kDeadline, status) && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }
  bool Generate(const fs::path& folder) {
    return Run({"--prototypes", folder.string(), (folder / "stamp").string()});
  }

  // One run of each of the tool's modes, written once for the suite's tests and only read by
  // them (a run of the models costs seconds under the sanitizers): "Models" and "Prototypes"
  // below the answered folder, empty when the tool failed. The determinism test runs the tool a
  // second time into its own folder and compares with these.
  static fs::path SharedModels() { return Shared(sModels, "Models", "--prototypes"); }
  static fs::path SharedPrototypes() { return Shared(sPrototypes, "Prototypes", "--vehicle-prototypes"); }

  fs::path root_;

 private:
  static fs::path Shared(bool& made, const char* name, const std::string& mode) {
    if (sShared.empty()) sShared = testsupport::MakeTempFolder("zun-vehiclemodels-shared");
    if (sShared.empty()) return fs::path();
    const fs::path folder = sShared / name;
    if (!made) {
      std::vector<std::string> arguments{mode, folder.string()};
      if (mode == "--prototypes") arguments.push_back((folder / "stamp").string());
      if (!Run(arguments)) return fs::path();
      made = true;
    }
    return folder;
  }

  static inline fs::path sShared;
  static inline bool sModels = false;
  static inline bool sPrototypes = false;
};

TEST_F(VehicleModels, TwoRunsWriteTheSameBytes) {
  const fs::path models = SharedModels();
  const fs::path prototypes = SharedPrototypes();
  ASSERT_FALSE(models.empty());
  ASSERT_FALSE(prototypes.empty());
  ASSERT_TRUE(Generate(root_ / "second"));
  ASSERT_TRUE(Run({"--vehicle-prototypes", (root_ / "second-protos").string()}));
  int compared = 0;
  for (const auto& [top, other] : {std::pair{models, root_ / "second"}, std::pair{prototypes, root_ / "second-protos"}}) {
    for (const auto& entry : fs::recursive_directory_iterator(top / "Vehicles")) {
      if (!entry.is_regular_file()) continue;
      const fs::path relative = fs::relative(entry.path(), top);
      SCOPED_TRACE(relative.string());
      const auto first = testsupport::ReadFileBytes(entry.path());
      const auto second = testsupport::ReadFileBytes(other / relative);
      ASSERT_TRUE(first && second);
      EXPECT_TRUE(*first == *second);
      ++compared;
    }
  }
  EXPECT_GT(compared, 40);
}

TEST_F(VehicleModels, TheBundledPrototypesAreTheToolsAndNameOnlyModelsItWrites) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const fs::path prototypes = SharedPrototypes();
  ASSERT_FALSE(prototypes.empty());
  const fs::path media = ZUN_SOURCE_MEDIA;
  std::set<int> taskTypes;
  int vehicles = 0;
  for (const char* folder : kFamilyFolders) {
    for (const auto& entry : fs::directory_iterator(prototypes / "Vehicles" / folder)) {
      const fs::path relative = fs::relative(entry.path(), prototypes);
      SCOPED_TRACE(relative.string());
      const auto written = testsupport::ReadFileBytes(entry.path());
      const auto bundled = testsupport::ReadFileBytes(media / "Prototypes" / relative);
      ASSERT_TRUE(written && bundled) << "missing in media/Prototypes";
      EXPECT_TRUE(*written == *bundled) << "media/Prototypes differs from the tool's";
      // The model and every part prototype named.
      for (const std::string& model : Attributes(*written, "ModelName")) {
        ASSERT_EQ(model.rfind("mod:Models/", 0), 0u) << model;
        std::string file = model.substr(11);
        file = file.substr(0, file.rfind('.')) + ".glb";
        EXPECT_TRUE(fs::exists(models / file)) << file;
      }
      for (const std::string& part : Attributes(*written, "Filename")) {
        ASSERT_EQ(part.rfind("mod:Prototypes/", 0), 0u) << part;
        EXPECT_TRUE(fs::exists(prototypes / part.substr(15))) << part;
      }
      // Each child its own identifier: the vehicle keeps its door parts and their states by it
      // (the low loader's ramp once shared its wheel loader place's).
      const std::vector<std::string> ids = Attributes(*written, "ID");
      const std::set<std::string> distinct(ids.begin(), ids.end());
      EXPECT_EQ(distinct.size(), ids.size()) << "children share an identifier";
      const std::vector<std::string> types = Attributes(*written, "TaskType");
      if (types.empty()) continue;
      ++vehicles;
      taskTypes.insert(std::stoi(types.front()));
      // Lights of types 1 to 4 where the family has them, and both blinkers.
      const std::vector<std::string> lights = Attributes(*written, "lighttype");
      const std::set<std::string> lightTypes(lights.begin(), lights.end());
      for (const char* type : {"1", "3", "8", "9"}) EXPECT_EQ(lightTypes.count(type), 1u) << type;
    }
  }
  // Nine families, the ambulance once more as the route finder's timing vehicle ("rtw"), the
  // towing families (a locomotive with two wagons, a truck with its trailer), the four vehicles
  // with a roof monitor (TLF, FLB, LPF, water cannon), the turntable ladder, the fire-fighting
  // aircraft, the two drones and their carriers, the crane (task type 1), the decontamination
  // vehicle, the evacuation transport and the hose-connector tanker; the three helicopters (task
  // types 16, 22 and 102), the bridge layer (2) and the floodlight vehicle (7).
  // And the getaway car (28), the boat transporter (13), the low loader (101), the wheel loader
  // (100) and the boat and loader models the carriers hold. And the tow truck (task type 4). And
  // the TV helicopter (29) and the police rope helicopter (301). And the emergency doctor's car (21).
  // And the crash car and the crushed wreck it leaves at a crossing (both civil, 0).
  EXPECT_EQ(vehicles, 46);
  EXPECT_EQ(taskTypes, (std::set<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 21, 22, 24, 25, 26, 27, 28,
                                      29, 100, 101, 102, 200, 201, 301, 302, 303, 400, 410, 411}));
}

TEST_F(VehicleModels, SlidingDoorsAndTheLfkfCarryTheirClips) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  for (const char* model : {"Vehicles/Civil/bus01_slidingdoor.glb", "Vehicles/Ambulance/ambulance01_slidingdoor.glb",
                            "Vehicles/Civil/deliverycar01_slidingdoor.glb"}) {
    SCOPED_TRACE(model);
    const std::optional<json> doc = ReadGltf(models / model);
    ASSERT_TRUE(doc && !doc->is_discarded());
    EXPECT_EQ(ClipNames(*doc), (std::set<std::string>{"open", "close", "closed"}));
  }
  const std::optional<json> lfkf = ReadGltf(models / "Vehicles/Fire/lfkf01.glb");
  ASSERT_TRUE(lfkf && !lfkf->is_discarded());
  EXPECT_EQ(ClipNames(*lfkf), (std::set<std::string>{"up", "idle", "down"}));
  // Turntable ladder: the basket and the monitor carry the two basket clips.
  for (const char* model : {"Vehicles/Fire/dlk01_basket.glb", "Vehicles/Fire/dlk01_cannon.glb"}) {
    SCOPED_TRACE(model);
    const std::optional<json> doc = ReadGltf(models / model);
    ASSERT_TRUE(doc && !doc->is_discarded());
    EXPECT_EQ(ClipNames(*doc), (std::set<std::string>{"dlk_basket_up", "dlk_basket_down"}));
  }
  // Crane: the body carries the supports' clip.
  const std::optional<json> crane = ReadGltf(models / "Vehicles/TEC/bkf01.glb");
  ASSERT_TRUE(crane && !crane->is_discarded());
  EXPECT_EQ(ClipNames(*crane), (std::set<std::string>{"supports_out"}));
  // Turntable ladder: the body carries the supports' clip the install plays before the ladder
  // rises (without it the support phase ends at once).
  const std::optional<json> dlk = ReadGltf(models / "Vehicles/Fire/dlk01.glb");
  ASSERT_TRUE(dlk && !dlk->is_discarded());
  EXPECT_EQ(ClipNames(*dlk), (std::set<std::string>{"dlk_support_out"}));
  // Bridge layer: the body's crane arm hangs on the joint "bone05" with its four movements, the
  // supports slide out and in; floodlight: the mast's two movements.
  const std::optional<json> blf = ReadGltf(models / "Vehicles/TEC/blf01.glb");
  ASSERT_TRUE(blf && !blf->is_discarded());
  EXPECT_EQ(ClipNames(*blf), (std::set<std::string>{"out", "put", "reset", "in"}));
  std::set<std::string> nodes;
  for (const json& node : (*blf)["nodes"]) {
    nodes.insert(node.value("name", ""));
  }
  EXPECT_EQ(nodes.count("bone05"), 1u);
  for (const char* model : {"Vehicles/TEC/blf01_support1.glb", "Vehicles/TEC/blf01_support2.glb"}) {
    SCOPED_TRACE(model);
    const std::optional<json> doc = ReadGltf(models / model);
    ASSERT_TRUE(doc && !doc->is_discarded());
    EXPECT_EQ(ClipNames(*doc), (std::set<std::string>{"out", "in"}));
  }
  const std::optional<json> mast = ReadGltf(models / "Vehicles/Fire/rw01_spotlight.glb");
  ASSERT_TRUE(mast && !mast->is_discarded());
  EXPECT_EQ(ClipNames(*mast), (std::set<std::string>{"Light_on", "Light_off"}));
  // What hangs from the helicopters' ropes.
  for (const char* model : {"Objects/ObjectChildren/rhc_stretcher_empty.glb", "Objects/ObjectChildren/rhc_stretcher_full.glb",
                            "Objects/ObjectChildren/fgr_t_stretcher01.glb", "Objects/ObjectChildren/fgr_t_stretcher02.glb",
                            "Objects/ObjectChildren/fgr_t_strap01.glb"}) {
    EXPECT_TRUE(fs::exists(models / model)) << model;
  }
  // The wheels are parts of their own: one model per family with wheels.
  const std::optional<json> wheel = ReadGltf(models / "Vehicles/Fire/fireengine01_wheel.glb");
  ASSERT_TRUE(wheel && !wheel->is_discarded());
  EXPECT_EQ((*wheel)["meshes"][0]["primitives"].size(), 2u);
}

// The civil cars are transportable (object flag 0x10), so that a tow truck can load one up once
// it broke down; the bus is not, nor the tow truck, whose flags are its crew's shears and chainsaw
// (0x20000 and 0x40000). The tow truck loads, unloads and drives its load home.
TEST_F(VehicleModels, CivilCarsCanBeTowedAndTheTowTruckDrivesItsLoadHome) {
  const fs::path prototypes = SharedPrototypes();
  ASSERT_FALSE(prototypes.empty());
  const std::pair<const char*, const char*> flags[] = {{"Vehicles/Civil/civilcar01.zqp", "16"},
                                                       {"Vehicles/Civil/taxi01.zqp", "16"},
                                                       {"Vehicles/Civil/deliverycar01.zqp", "16"},
                                                       {"Vehicles/Civil/bus01.zqp", "0"},
                                                       {"Vehicles/TEC/asf.zqp", "393216"}};
  for (const auto& [prototype, flag] : flags) {
    SCOPED_TRACE(prototype);
    const auto bytes = testsupport::ReadFileBytes(prototypes / prototype);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Attributes(*bytes, "Flags"), (std::vector<std::string>{flag}));
  }
  const auto truck = testsupport::ReadFileBytes(prototypes / "Vehicles/TEC/asf.zqp");
  ASSERT_TRUE(truck);
  const std::vector<std::string> names = Attributes(*truck, "name");
  for (const char* command : {"LoadUp", "Unload", "GoHome", "GoHomeButton"})
    EXPECT_EQ(std::count(names.begin(), names.end(), command), 1) << command;
}

// Getaway car: the car names its "rifle" part, whose prototype lists the four clips the getaway
// module plays, animated also out of view, and whose model carries them; the spiked strip's model
// is written too.
TEST_F(VehicleModels, TheGetawayCarsRifleCarriesItsFourClips) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const fs::path prototypes = SharedPrototypes();
  ASSERT_FALSE(prototypes.empty());
  const auto car = testsupport::ReadFileBytes(prototypes / "Vehicles/Civil/getawaycar01.zqp");
  ASSERT_TRUE(car);
  if (car) {
    EXPECT_EQ(Attributes(*car, "TaskType"), (std::vector<std::string>{"28"}));
    const std::vector<std::string> names = Attributes(*car, "Name");
    EXPECT_EQ(std::count(names.begin(), names.end(), "rifle"), 1);
  }
  const auto rifle = testsupport::ReadFileBytes(prototypes / "Vehicles/Civil/getawaycar01_rifle.zqp");
  ASSERT_TRUE(rifle);
  if (rifle) {
    EXPECT_EQ(Attributes(*rifle, "name"), (std::vector<std::string>{"take out", "shoot", "take in", "none", "none"}));
    // The module waits for each clip's end, so they play on out of view.
    EXPECT_EQ(Attributes(*rifle, "animatealways"), (std::vector<std::string>{"1", "1", "1", "1"}));
  }
  const std::optional<json> model = ReadGltf(models / "Vehicles/Civil/getawaycar01_rifle.glb");
  ASSERT_TRUE(model && !model->is_discarded());
  EXPECT_EQ(ClipNames(*model), (std::set<std::string>{"take out", "shoot", "take in", "none"}));
  EXPECT_TRUE(fs::exists(models / "Objects/Street/tyreburst01.glb"));
}

// The turntable ladder's setting up and its basket's rides wait for the end of the body's support
// clip and of the basket's and monitor's clips (a ladder installed out of view, such as in a
// headless game, would otherwise never finish), so every one of them plays on out of view.
TEST_F(VehicleModels, TheLaddersSupportBasketAndMonitorClipsPlayOutOfView) {
  const fs::path prototypes = SharedPrototypes();
  ASSERT_FALSE(prototypes.empty());
  const std::pair<const char*, std::vector<std::string>> parts[] = {
      {"Vehicles/Fire/dlk01.zqp", {"dlk_support_out"}},
      {"Vehicles/Fire/dlk01_basket.zqp", {"dlk_basket_up", "dlk_basket_down"}},
      {"Vehicles/Fire/dlk01_cannon.zqp", {"dlk_basket_up", "dlk_basket_down"}}};
  for (const auto& [file, clips] : parts) {
    SCOPED_TRACE(file);
    const auto bytes = testsupport::ReadFileBytes(prototypes / file);
    ASSERT_TRUE(bytes);
    if (!bytes) continue;
    // The clip tags ("<animation name=... />"), each with its own attributes.
    std::vector<std::string> names;
    const std::string open = "<animation ";
    for (std::size_t at = bytes->find(open); at != std::string::npos; at = bytes->find(open, at + 1)) {
      const std::string tag = bytes->substr(at, bytes->find('>', at) - at);
      const std::vector<std::string> name = Attributes(tag, "name");
      if (name.size() != 1 || name[0] == "none") continue;
      names.push_back(name[0]);
      EXPECT_EQ(Attributes(tag, "animatealways"), (std::vector<std::string>{"1"})) << name[0];
    }
    EXPECT_EQ(names, clips);
  }
}

// Boat transporter, low loader, drone carrier and drones: the carriers name their three places
// first and in order, each naming the carried model's prototype, and have a ramp of
// "ActionType" 3; the drone carrier names its drone; the bodies carry the clips their
// prototypes list.
TEST_F(VehicleModels, CarriersAndDronesNameTheirPlacesRampsAndClips) {
  const fs::path models = SharedModels();
  ASSERT_FALSE(models.empty());
  const fs::path prototypes = SharedPrototypes();
  ASSERT_FALSE(prototypes.empty());
  struct Case {
    const char* prototype;
    std::vector<std::string> children;  // the first children, in order
    const char* childFile;              // what every one of them names
    bool ramp;
    const char* model;
    std::set<std::string> clips;
  };
  const Case cases[] = {
      {"Vehicles/Fire Department/tfmb01.zqp", {"FMB", "FMB1", "FMB2"},
       "mod:Prototypes/Vehicles/Fire Department/fmb_anim.zqp", true, "Vehicles/Fire Department/tfmb01.glb", {}},
      {"Vehicles/TEC/trl01.zqp", {"RL", "RL1", "RL2"}, "mod:Prototypes/Vehicles/TEC/fgr_rb_dozer.zqp", true,
       "Vehicles/TEC/trl01.glb", {}},
      {"Vehicles/Fire Department/FWDF.zqp", {"drone"}, "mod:Prototypes/Vehicles/Fire Department/FWD.zqp", false,
       "Vehicles/Fire Department/FWDF.glb", {"x_start", "x_idle"}},
      {"Vehicles/Fire Department/FWD.zqp", {}, "", false, "Vehicles/Fire Department/FWD.glb", {"start", "fly"}},
      {"Vehicles/Police/sekd.zqp", {}, "", false, "Vehicles/Police/sekd.glb", {"start", "fly"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prototype);
    const auto bytes = testsupport::ReadFileBytes(prototypes / c.prototype);
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    // The place children come first in the child list; wheels and doors follow.
    const std::vector<std::string> names = Attributes(text, "Name");
    const std::vector<std::string> files = Attributes(text, "Filename");
    ASSERT_GE(names.size(), c.children.size() + 1);
    for (std::size_t i = 0; i < c.children.size(); ++i) {
      EXPECT_EQ(names[i + 1], c.children[i]);  // names[0] is the prototype's own name
      ASSERT_LT(i, files.size());
      EXPECT_EQ(files[i], c.childFile);
    }
    if (!c.children.empty()) {
      EXPECT_TRUE(fs::exists(prototypes / std::string(c.childFile).substr(15)));
    }
    const std::vector<std::string> uses = Attributes(text, "ActionType");
    EXPECT_EQ(std::count(uses.begin(), uses.end(), "3"), c.ramp ? 1 : 0);
    const std::vector<std::string> listed = Attributes(text, "name");
    for (const std::string& clip : c.clips) {
      EXPECT_EQ(std::count(listed.begin(), listed.end(), clip), 1) << clip;
    }
    if (!c.clips.empty()) {
      const std::optional<json> doc = ReadGltf(models / c.model);
      ASSERT_TRUE(doc && !doc->is_discarded());
      EXPECT_EQ(ClipNames(*doc), c.clips);
    }
  }
}


// --- Doors the crews and the loads use ---
// The actions open a vehicle's doors by use: getting in and out the crew's doors (use 2), loading
// and unloading persons the loading door (use 3), fetching equipment the lockers (use 1). A
// vehicle without the door a unit's action asks for logs a missing door and nothing opens.

// The uses ("ActionType") of a prototype's doors.
std::set<int> DoorUses(const std::string& prototype) {
  std::set<int> uses;
  const std::size_t doors = prototype.find("<Doors>");
  const std::size_t end = prototype.find("</Doors>");
  if (doors == std::string::npos || end == std::string::npos) return uses;
  for (const std::string& use : Attributes(prototype.substr(doors, end - doors), "ActionType")) uses.insert(std::stoi(use));
  return uses;
}

// The uses the prototype's vehicle lacks: the crew's doors (but on the fire-fighting plane, type
// 9, whose crew never gets out: it flies over and drops its water), the loading door with
// transport seats or as a helicopter (the rope and evacuation rescues), the lockers when its unit
// carries equipment.
std::set<int> MissingDoorUses(const std::string& prototype, bool carriesEquipment) {
  const std::vector<std::string> transports = Attributes(prototype, "NumTransports");
  const std::vector<std::string> task = Attributes(prototype, "TaskType");
  const int taskType = task.empty() ? 0 : std::stoi(task.front());
  std::set<int> wanted;
  if (taskType != 9) wanted.insert(2);
  if ((!transports.empty() && std::stoi(transports.front()) > 0) || taskType == 16 || taskType == 22 ||
      taskType == 102 || taskType == 301)
    wanted.insert(3);
  if (carriesEquipment) wanted.insert(1);
  const std::set<int> present = DoorUses(prototype);
  std::set<int> missing;
  for (int use : wanted)
    if (present.count(use) == 0) missing.insert(use);
  return missing;
}

TEST(VehicleDoorUses, EveryCatalogueAndSquadVehicleHasTheDoorsItsActionsOpen) {
  const fs::path media = ZUN_SOURCE_MEDIA;
  // The catalogue's vehicles by prototype, with whether their unit carries equipment.
  std::map<std::string, bool> vehicles;
  for (const auto& entry : fs::recursive_directory_iterator(media / "Units" / "Vehicles")) {
    if (entry.path().filename() != "unit.xml") continue;
    const auto unit = testsupport::ReadFileBytes(entry.path());
    ASSERT_TRUE(unit);
    const bool equipment = unit->find("<equipment>") != std::string::npos;
    for (const std::string& name : Attributes(*unit, "name")) {
      if (name.rfind("mod:Prototypes/Vehicles/", 0) != 0) continue;
      vehicles[name.substr(15)] = vehicles[name.substr(15)] || equipment;
    }
  }
  EXPECT_GE(vehicles.size(), 10u);
  // And every squad vehicle of the bundled prototypes (its driver a squad member).
  for (const char* folder : kFamilyFolders)
    for (const auto& entry : fs::directory_iterator(media / "Prototypes" / "Vehicles" / folder)) {
      const auto text = testsupport::ReadFileBytes(entry.path());
      ASSERT_TRUE(text);
      if (text->find("Driver=\"mod:Prototypes/Persons/Squad/") == std::string::npos) continue;
      vehicles.emplace(fs::relative(entry.path(), media / "Prototypes").string(), false);
    }
  for (const auto& [prototype, equipment] : vehicles) {
    SCOPED_TRACE(prototype);
    const auto text = testsupport::ReadFileBytes(media / "Prototypes" / prototype);
    ASSERT_TRUE(text) << "missing in media/Prototypes";
    EXPECT_EQ(MissingDoorUses(*text, equipment), std::set<int>{});
    // Every door names a part prototype that names a model.
    const std::size_t doors = text->find("<Doors>");
    if (doors == std::string::npos) continue;
    for (const std::string& part : Attributes(text->substr(doors, text->find("</Doors>") - doors), "Filename")) {
      ASSERT_EQ(part.rfind("mod:Prototypes/", 0), 0u) << part;
      const auto door = testsupport::ReadFileBytes(media / "Prototypes" / part.substr(15));
      ASSERT_TRUE(door) << part;
      EXPECT_EQ(Attributes(*door, "ModelName").size(), 1u) << part;
    }
  }
}

// The check finds what a vehicle lacks: a door of no use, a crew door without the loading door
// of a vehicle with transport seats, no locker for a unit with equipment.
TEST(VehicleDoorUses, TheCheckFindsTheMissingUses) {
  const auto door = [](int use) {
    return "<Child Type=\"3\" ID=\"1\"><Door Type=\"0\" ActionType=\"" + std::to_string(use) + "\" /></Child>";
  };
  const struct {
    std::string prototype;
    bool equipment;
    std::set<int> missing;
  } cases[] = {
      {"<Prototype TaskType=\"4\" NumTransports=\"0\"><Doors>" + door(0) + "</Doors></Prototype>", false, {2}},
      {"<Prototype TaskType=\"4\" NumTransports=\"0\"><Doors>" + door(2) + "</Doors></Prototype>", true, {1}},
      {"<Prototype TaskType=\"24\" NumTransports=\"1\"><Doors>" + door(2) + "</Doors></Prototype>", false, {3}},
      {"<Prototype TaskType=\"22\" NumTransports=\"0\"></Prototype>", false, {2, 3}},
      // The fire-fighting plane needs no crew door, but its lockers when its unit carries equipment.
      {"<Prototype TaskType=\"9\" NumTransports=\"0\"></Prototype>", false, {}},
      {"<Prototype TaskType=\"9\" NumTransports=\"0\"></Prototype>", true, {1}},
      {"<Prototype TaskType=\"24\" NumTransports=\"1\"><Doors>" + door(2) + door(3) + "</Doors></Prototype>", false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prototype);
    EXPECT_EQ(MissingDoorUses(c.prototype, c.equipment), c.missing);
  }
}

// --- What the vehicles' own commands need of them ---
// SearchLightOn and SearchLightOff switch the vehicle's first light of type 4, so a vehicle that
// offers them has one; a vehicle whose catalogue unit brings a crew lets it out, by EmptyCar or, on
// the special forces' helicopter, down its rope (LetDownPolice).

// The commands a prototype offers.
std::set<std::string> OfferedCommands(const std::string& prototype) {
  const std::size_t commands = prototype.find("<commands>");
  const std::size_t end = prototype.find("</commands>");
  if (commands == std::string::npos || end == std::string::npos) return {};
  const std::vector<std::string> names = Attributes(prototype.substr(commands, end - commands), "name");
  return {names.begin(), names.end()};
}

// What a prototype's vehicle lacks for its commands and its crew: "search light", "crew exit".
std::set<std::string> MissingForCommands(const std::string& prototype, bool bringsCrew) {
  const std::set<std::string> commands = OfferedCommands(prototype);
  const std::vector<std::string> types = Attributes(prototype, "lighttype");
  std::set<std::string> missing;
  if ((commands.count("SearchLightOn") != 0 || commands.count("SearchLightOff") != 0) &&
      std::find(types.begin(), types.end(), "4") == types.end())
    missing.insert("search light");
  if (bringsCrew && commands.count("EmptyCar") == 0 && commands.count("LetDownPolice") == 0) missing.insert("crew exit");
  return missing;
}

TEST(VehicleCommandNeeds, EveryCatalogueVehicleHasWhatItsCommandsAndCrewNeed) {
  const fs::path media = ZUN_SOURCE_MEDIA;
  std::size_t units = 0;
  for (const auto& entry : fs::recursive_directory_iterator(media / "Units" / "Vehicles")) {
    if (entry.path().filename() != "unit.xml") continue;
    const auto unit = testsupport::ReadFileBytes(entry.path());
    ASSERT_TRUE(unit);
    ++units;
    // A crew comes when some personnel entry has a default count above 0.
    bool crew = false;
    const std::string key = "<defaultcount value=\"";
    for (std::size_t at = unit->find(key); at != std::string::npos; at = unit->find(key, at + 1))
      crew = crew || unit->compare(at + key.size(), 2, "0\"") != 0;
    for (const std::string& name : Attributes(*unit, "name")) {
      if (name.rfind("mod:Prototypes/Vehicles/", 0) != 0) continue;
      SCOPED_TRACE(name);
      const auto text = testsupport::ReadFileBytes(media / "Prototypes" / name.substr(15));
      ASSERT_TRUE(text) << "missing in media/Prototypes";
      EXPECT_EQ(MissingForCommands(*text, crew), std::set<std::string>{});
    }
  }
  EXPECT_GE(units, 10u);
}

// The check finds a search-light command without a search light and a crew without a way out.
TEST(VehicleCommandNeeds, TheCheckFindsWhatIsMissing) {
  const auto prototype = [](const std::string& commands, const std::string& light) {
    std::string text = "<Prototype><commands>";
    for (const char* name : {"MoveTo", "SearchLightOn", "EmptyCar", "LetDownPolice"})
      if (commands.find(name) != std::string::npos) text += std::string("<command name=\"") + name + "\" />";
    return text + "</commands><lights><light id=\"1\" lighttype=\"" + light + "\"></light></lights></Prototype>";
  };
  const struct {
    std::string prototype;
    bool crew;
    std::set<std::string> missing;
  } cases[] = {
      {prototype("MoveTo SearchLightOn EmptyCar", "4"), true, {}},
      {prototype("MoveTo SearchLightOn EmptyCar", "2"), true, {"search light"}},
      {prototype("MoveTo", "2"), true, {"crew exit"}},
      {prototype("MoveTo LetDownPolice", "2"), true, {}},
      {prototype("MoveTo", "2"), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prototype);
    EXPECT_EQ(MissingForCommands(c.prototype, c.crew), c.missing);
  }
}

}  // namespace
