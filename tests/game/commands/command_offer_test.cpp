// The shipped unit prototypes against the game's commands: every command is offered by some
// bundled prototype or named in the table of mission-only commands, and every squad vehicle hands
// out some of the equipment that its crew's commands fetch. Both checks run over the build tree's
// installed media and, to show that they fail, over small tables with a gap.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/commands/command.h"
#include "game/commands/command_names.h"

namespace {

namespace fs = std::filesystem;

// Object flags: the objects that hand out a fire hose, jaws of life.
constexpr uint32_t kWithHose = 0x80000, kWithShears = 0x20000;

// One unit prototype as the data states it.
struct Kind {
  std::string path;  // below Prototypes/, with '/'
  uint32_t flags = 0;
  int taskType = 0;
  std::string driver;  // the driver's prototype below Prototypes/, or empty
  int squadType = 0;   // a squad person's service: 3 the medical service
  std::set<std::string> commands;
  bool IsSquadPerson() const { return path.rfind("Persons/Squad/", 0) == 0; }
  bool IsVehicle() const { return path.rfind("Vehicles/", 0) == 0; }
  bool Has(const char* name) const { return commands.count(name) != 0; }
};

std::string Attribute(const std::string& element, const char* name) {
  const std::regex pattern(std::string("\\b") + name + "=\"([^\"]*)\"");
  std::smatch match;
  return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

std::vector<Kind> ReadPrototypes(const fs::path& root) {
  std::vector<Kind> kinds;
  const std::regex command("<command name=\"([^\"]+)\"");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".zqp") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    Kind kind;
    kind.path = fs::relative(entry.path(), root).generic_string();
    const size_t start = body.find("<Prototype ");
    const std::string element = start == std::string::npos ? std::string() : body.substr(start, body.find('>', start) - start);
    kind.flags = static_cast<uint32_t>(std::stoul("0" + Attribute(element, "Flags")));
    kind.taskType = std::atoi(Attribute(element, "TaskType").c_str());
    kind.driver = Attribute(element, "Driver");
    kind.squadType = std::atoi(Attribute(element, "SquadType").c_str());
    if (kind.driver.rfind("mod:Prototypes/", 0) == 0) kind.driver = kind.driver.substr(15);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), command); it != std::sregex_iterator(); ++it)
      kind.commands.insert((*it)[1].str());
    kinds.push_back(kind);
  }
  return kinds;
}

// --- Every command is offered ---

std::vector<std::string> UnofferedCommands(const std::vector<Kind>& kinds, const std::vector<std::string>& names,
                                           const std::set<std::string>& missionOnly) {
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    bool offered = missionOnly.count(name) != 0;
    for (const Kind& kind : kinds) offered = offered || kind.commands.count(name) != 0;
    if (!offered) missing.push_back(name);
  }
  return missing;
}

// --- Squad vehicles hand out their crew's equipment ---

// Whether a squad person boards a vehicle of the type: the boarding rule's test of the person's
// commands (the ambulances': of its service) for each type.
bool IsCrewOf(const Kind& person, int type) {
  const auto any = [&person](std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (person.Has(name)) return true;
    return false;
  };
  switch (type) {
    case 3: case 102: return person.Has("Repair");
    case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 200:
      return any({"Extinguish", "GetShears", "Dive"});
    case 5: return person.Has("DriveAwayPerson");
    case 12: return true;  // from a landing stage anyone boards the fire boat
    case 14: case 16: return any({"Aim", "Arrest", "GetFlashgrenade", "Negotiate", "ScoutHouse"});
    case 15: return any({"Arrest", "GetFlashgrenade", "Negotiate", "ScoutHouse"});
    case 17: return any({"Arrest", "Negotiate"}) && !person.Has("GetFlashgrenade");
    case 20: case 21: case 22: case 24: return person.squadType == 3;  // doctors and paramedics
    case 23: return any({"SendDog", "CallDog"});
    default: return false;
  }
}

// The squad vehicles (driven by a squad person; helicopters hand out nothing, their crews fetch
// on the ground) whose object flags share no bit with the sources of their crew's fetching
// commands. `sources` maps a fetching command to the object-flag bits of the objects it fetches from.
std::vector<std::string> VehiclesWithoutCrewEquipment(const std::vector<Kind>& kinds,
                                                      const std::map<std::string, uint32_t>& sources) {
  std::vector<std::string> bare;
  for (const Kind& vehicle : kinds) {
    if (!vehicle.IsVehicle() || vehicle.driver.rfind("Persons/Squad/", 0) != 0 || vehicle.Has("FlyTo")) continue;
    uint32_t fetched = 0;
    for (const Kind& person : kinds) {
      if (!person.IsSquadPerson() || !IsCrewOf(person, vehicle.taskType)) continue;
      for (const auto& [command, bits] : sources)
        if (person.commands.count(command) != 0) fetched |= bits;
    }
    if (fetched != 0 && (vehicle.flags & fetched) == 0) bare.push_back(vehicle.path);
  }
  return bare;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

class CommandOffer : public ::testing::Test {
 protected:
  void SetUp() override {
    kinds = ReadPrototypes(fs::path(ZUN_BUILD_MEDIA) / "Prototypes");
    for (const char* name : kCommandNames) names.emplace_back(name);
    for (const MissionOnlyCommand& row : kMissionOnlyCommands) missionOnly.insert(row.name);
    ECommandRegistry::CreateAllCommands();
    for (const std::string& name : names) {
      const ECommand* command = ECommandRegistry::Find(name.c_str());
      if (command != nullptr && command->mEquipmentSource != 0) sources[name] = command->mEquipmentSource;
    }
  }
  ECommandRegistry registry;
  std::vector<Kind> kinds;
  std::vector<std::string> names;
  std::set<std::string> missionOnly;
  std::map<std::string, uint32_t> sources;
};

TEST_F(CommandOffer, EveryCommandIsOfferedByABundledPrototypeOrAMission) {
  ASSERT_GT(kinds.size(), 50u);
  ASSERT_EQ(names.size(), static_cast<size_t>(kCommandCount));
  EXPECT_EQ(Joined(UnofferedCommands(kinds, names, missionOnly)), "");
  // A mission-only command is listed by no prototype, and its name is a command's.
  for (const MissionOnlyCommand& row : kMissionOnlyCommands) {
    EXPECT_NE(ECommandRegistry::Find(row.name), nullptr) << row.name;
    EXPECT_EQ(Joined(UnofferedCommands(kinds, {row.name}, {})), row.name) << "a prototype lists it";
  }
}

TEST_F(CommandOffer, EverySquadVehicleHandsOutEquipmentItsCrewFetches) {
  // The fetching commands read the equipment flags of their sources.
  ASSERT_EQ(sources.size(), 6u);
  EXPECT_EQ(sources.at("GetFirehose"), kWithHose);
  EXPECT_EQ(Joined(VehiclesWithoutCrewEquipment(kinds, sources)), "");
}

TEST_F(CommandOffer, TheChecksFindAMissingCommandAndAVehicleWithoutEquipment) {
  Kind firefighter{"Persons/Squad/ff.zqp", 0, 0, "", 1, {"Extinguish", "GetFirehose"}};
  Kind engine{"Vehicles/Fire/engine.zqp", 0, 4, "Persons/Squad/ff.zqp", 0, {"MoveTo"}};
  Kind ambulance{"Vehicles/Ambulance/rtw.zqp", 0, 24, "Persons/Squad/ff.zqp", 0, {"MoveTo"}};
  const std::vector<std::string> few = {"MoveTo", "Extinguish", "GetFirehose", "M12EnterRoom", "Halt"};
  struct Case {
    const char* what;
    std::vector<Kind> kinds;
    std::set<std::string> missionOnly;
    std::string unoffered;
    std::string bare;
  };
  Kind handing = engine;
  handing.flags = kWithHose;
  Kind wrongTool = engine;
  wrongTool.flags = kWithShears;
  const Case cases[] = {
      {"the engine hands out nothing", {firefighter, engine, ambulance}, {"M12EnterRoom"}, "Halt",
       "Vehicles/Fire/engine.zqp"},
      {"no mission offers the room command", {firefighter, handing, ambulance}, {}, "M12EnterRoom, Halt", ""},
      {"the engine hands out a tool nobody fetches", {firefighter, wrongTool}, {"M12EnterRoom", "Halt"}, "",
       "Vehicles/Fire/engine.zqp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(UnofferedCommands(c.kinds, few, c.missionOnly)), c.unoffered) << c.what;
    EXPECT_EQ(Joined(VehiclesWithoutCrewEquipment(c.kinds, sources)), c.bare) << c.what;
  }
}

}  // namespace
