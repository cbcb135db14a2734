// The data the mission services name: every text id the mission sources name is in one of the
// string tables that metastrings.xml loads, every mission soundtrack is in the music player's
// soundtrack file with pieces the sound tool makes, and every drowning person a mission map
// places is in water a diver can swim in; an ambulance sent home leaves the map and comes back;
// on every mission map every squad person offered "Lift" can carry a patient; and the lake
// mission's obstacle can be flattened by the squad's wheel loader and its persons at risk in the
// house and on the roof can be reached by the jump pad and the rope helicopter; the fire
// mission's trapped persons stand upstairs at the door above a jump cushion place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string MissionDataText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> MissionDataMatches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

const fs::path kMissionDataSource = ZUN_SOURCE_DIR;

TEST(MissionData, EveryTextIdAMissionNamesIsInALoadedStringTable) {
  const fs::path tables = kMissionDataSource / "media/Tables";
  // The tables metastrings.xml loads ("mod:Specs/Strings/x.xml" is media/Tables/Strings/x.xml).
  std::set<std::string> ids;
  const std::set<std::string> files =
      MissionDataMatches(MissionDataText(tables / "metastrings.xml"), std::regex(R"re(name="mod:Specs/([^"]+)")re"));
  ASSERT_TRUE(files.count("Strings/missions_common.xml"));
  for (const std::string& file : files) {
    const std::set<std::string> names =
        MissionDataMatches(MissionDataText(tables / file), std::regex(R"re(<string name="([^"]+)")re"));
    ids.insert(names.begin(), names.end());
  }
  // The ids of the mission sources (the missions' own scripts among them, with their fail
  // reasons), and the result comments the services form from their parts.
  std::set<std::string> named;
  const std::regex textId(
      R"re("((?:SUPERV|HINT|TUT)_[A-Za-z0-9_]+|M[0-9]+D?_OBJECTIVE_[0-9]+|TOO_MANY_[A-Z_]+|UNKNOWN)")re");
  for (const char* folder : {"game/missions", "game/mission_scripts"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kMissionDataSource / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::set<std::string> found = MissionDataMatches(MissionDataText(entry.path()), textId);
      named.insert(found.begin(), found.end());
    }
  }
  for (int band = 1; band <= 5; ++band) {
    for (const char variant : {'A', 'B'}) named.insert("SUPERV_RES0" + std::to_string(band) + variant);
  }
  for (const char* id : {"UNKNOWN", "HINT_FIREFIGHTINGPLANE_ON", "HINT_M11_SUPPLY_06"}) named.insert(id);
  for (const std::string& id : named) EXPECT_TRUE(ids.count(id)) << id << " has no text";
}

TEST(MissionData, MissionSoundtracksAreInTheSoundtrackFileWithGeneratedPieces) {
  const std::string soundtracks = MissionDataText(kMissionDataSource / "media/Audio/Soundtracks/soundtracks.xml");
  std::set<std::string> made;
  for (const auto& entry : fs::directory_iterator(kMissionDataSource / "tools/soundgen/manifests")) {
    std::istringstream lines(MissionDataText(entry.path()));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#') continue;
      made.insert(line.substr(0, line.find(' ')));
    }
  }
  for (const char* name : {"1", "2", "3", "1D", "2D", "3D", "Kalen_01", "Kalen_02", "Kalen_03", "Kalen_04"}) {
    SCOPED_TRACE(name);
    const std::string open = "<soundtrack name=\"" + std::string(name) + "\">";
    const size_t start = soundtracks.find(open);
    ASSERT_NE(start, std::string::npos);
    const size_t end = soundtracks.find("</soundtrack>", start);
    const std::set<std::string> pieces = MissionDataMatches(soundtracks.substr(start, end - start),
                                                            std::regex(R"re(file="mod:([^"]+)")re"));
    ASSERT_FALSE(pieces.empty());
    for (const std::string& piece : pieces) EXPECT_TRUE(made.count(piece)) << piece << " is not made";
  }
}

// The hint voices a mission plays are opened from the language data ("lang:", made from
// tools/soundgen/lang/ into data/lang/any/); a hint voice made into the media folder is heard only
// where the game opens it there by name ("mod:Audio/FX/Voices/Hints/..."). One made into the media
// folder under any other name is never found, and its hint plays silent.
TEST(MissionData, HintVoicesMadeIntoTheMediaFolderAreTheOnesTheGameOpensThere) {
  std::set<std::string> opened;
  for (const auto& entry : fs::recursive_directory_iterator(kMissionDataSource / "game")) {
    if (!entry.is_regular_file()) continue;
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    for (const std::string& name : MissionDataMatches(MissionDataText(entry.path()),
                                                      std::regex(R"re(mod:/?Audio/FX/Voices/Hints/([A-Za-z0-9_]+\.wav))re")))
      opened.insert(name);
  }
  ASSERT_FALSE(opened.empty());
  int made = 0;
  for (const auto& entry : fs::directory_iterator(kMissionDataSource / "tools/soundgen/manifests")) {
    std::istringstream lines(MissionDataText(entry.path()));
    std::string line;
    const std::string folder = "Audio/FX/Voices/Hints/";
    while (std::getline(lines, line)) {
      if (line.rfind(folder, 0) != 0) continue;
      ++made;
      const std::string name = line.substr(folder.size(), line.find(' ') - folder.size());
      EXPECT_TRUE(opened.count(name)) << entry.path().filename().string() << " makes " << name
                                      << " into the media folder, where no hint looks for it";
    }
  }
  EXPECT_GT(made, 0);
}

// A zone's outline of a map source: the points of its <Point> lines.
struct MissionDataZone {
  std::vector<std::pair<double, double>> points;
  bool Contains(double x, double y) const {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto& [xi, yi] = points[i];
      const auto& [xj, yj] = points[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }
};

// The zones of the terrain classes a diver swims in ("Water", "Diver") of a map source.
std::vector<MissionDataZone> MissionDataWaterZones(const std::string& text) {
  static const std::regex kZone(R"re(<Actor kind="Virtual object"[^>]*class="(Water|Diver)"[^>]*>([\s\S]*?)</Actor>)re");
  static const std::regex kPoint(R"re(<Point x="(-?[0-9.]+)" y="(-?[0-9.]+)")re");
  std::vector<MissionDataZone> zones;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kZone); it != std::sregex_iterator(); ++it) {
    MissionDataZone zone;
    const std::string body = (*it)[2].str();
    for (auto p = std::sregex_iterator(body.begin(), body.end(), kPoint); p != std::sregex_iterator(); ++p)
      zone.points.emplace_back(std::stod((*p)[1].str()), std::stod((*p)[2].str()));
    if (zone.points.size() >= 3) zones.push_back(zone);
  }
  return zones;
}

// A liquid is only the water's look: a person placed in the drowning role outside every zone of a
// water terrain class is on dry land for the route finder, and a diver sent to fetch it can never
// swim back with it.
TEST(MissionData, EveryDrowningPersonOfAMissionMapIsInWaterADiverSwimsIn) {
  static const std::regex kDrowning(
      R"re(<Object prototype="[^"]*" name="([^"]*)" x="(-?[0-9.]+)" y="(-?[0-9.]+)"[^>]*role="4")re");
  size_t persons = 0;
  for (const auto& entry : fs::directory_iterator(kMissionDataSource / "tools" / "maps" / "missions")) {
    if (entry.path().extension() != ".xml") continue;
    const std::string text = MissionDataText(entry.path());
    const std::vector<MissionDataZone> zones = MissionDataWaterZones(text);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kDrowning); it != std::sregex_iterator(); ++it) {
      ++persons;
      const double x = std::stod((*it)[2].str());
      const double y = std::stod((*it)[3].str());
      bool inWater = false;
      for (const MissionDataZone& zone : zones) inWater = inWater || zone.Contains(x, y);
      EXPECT_TRUE(inWater) << entry.path().filename().string() << ": " << (*it)[1].str() << " is on dry land";
    }
  }
  // The first coast mission's ship crew is among them.
  EXPECT_GE(persons, 3u);

  // The test of a point against an outline, on a pier cut into the sea from its shore.
  const std::string sea =
      R"(<Actor kind="Virtual object" name="sea" height="300" class="Water">)"
      R"(<Point x="0" y="0" z="0"/><Point x="40" y="0" z="0"/><Point x="40" y="30" z="0"/>)"
      R"(<Point x="30" y="30" z="0"/><Point x="30" y="10" z="0"/><Point x="20" y="10" z="0"/>)"
      R"(<Point x="20" y="30" z="0"/><Point x="0" y="30" z="0"/></Actor>)"
      R"(<Actor kind="Virtual object" name="road" height="300" class="Road"><Point x="100" y="100" z="0"/>)"
      R"(<Point x="200" y="100" z="0"/><Point x="200" y="200" z="0"/></Actor>)";
  const std::vector<MissionDataZone> seaZones = MissionDataWaterZones(sea);
  ASSERT_EQ(seaZones.size(), 1u) << "the road is no water";
  struct Case {
    double x, y;
    bool inWater;
  };
  const Case cases[] = {{5, 5, true}, {25, 20, false}, {35, 20, true}, {25, 5, true}, {50, 5, false}, {150, 120, false}};
  for (const Case& c : cases) EXPECT_EQ(seaZones[0].Contains(c.x, c.y), c.inWater) << c.x << " " << c.y;
}

// An ambulance sent home hands its patient over only once it is outside the map's inner boundary,
// and comes back only when it came in through a start entry point: on these maps every start
// entry point and every road exit lies beyond the inner boundary, and every ambulance that stands
// on the map at the start names its start entry point.
TEST(MissionData, AnAmbulanceSentHomeLeavesTheMapAndComesBack) {
  static const std::regex kInner(R"re(<Inner>([\s\S]*?)</Inner>)re");
  static const std::regex kPoint(R"re(<Point x="(-?[0-9.]+)" y="(-?[0-9.]+)")re");
  static const std::regex kWayOut(
      R"re(<(?:Actor kind="StartEntrypoint" name="[^"]*"|EntryExit exit="1" medium="0") x="(-?[0-9.]+)" y="(-?[0-9.]+)")re");
  static const std::regex kAmbulance(
      R"re(<Object prototype="mod:Prototypes/Vehicles/Ambulance/(?:rtw|itw01)\.zqp"[^>]*>)re");
  for (const char* map : {"mission01.xml", "mission03.xml", "missionzkq_01.xml", "missionzkq_03.xml",
                          "missiond01.xml", "missiond03.xml", "mission09.xml"}) {
    const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / map);
    ASSERT_FALSE(text.empty()) << map;
    std::smatch inner;
    ASSERT_TRUE(std::regex_search(text, inner, kInner)) << map << " has no inner boundary";
    MissionDataZone area;
    const std::string outline = inner[1].str();
    for (auto p = std::sregex_iterator(outline.begin(), outline.end(), kPoint); p != std::sregex_iterator(); ++p)
      area.points.emplace_back(std::stod((*p)[1].str()), std::stod((*p)[2].str()));
    ASSERT_GE(area.points.size(), 3u) << map;
    size_t waysOut = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kWayOut); it != std::sregex_iterator(); ++it) {
      ++waysOut;
      EXPECT_FALSE(area.Contains(std::stod((*it)[1].str()), std::stod((*it)[2].str())))
          << map << ": " << it->str() << " lies inside the map area";
    }
    EXPECT_GE(waysOut, 1u) << map;
    size_t ambulances = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kAmbulance); it != std::sregex_iterator(); ++it) {
      const std::string object = it->str();
      if (object.find("supply=\"1\"") != std::string::npos) continue;
      ++ambulances;
      EXPECT_NE(object.find(" entry=\""), std::string::npos) << map << ": " << object << " never comes back";
    }
    EXPECT_GE(ambulances, 1u) << map;
  }

  // The test of a point against the area, on a square area.
  MissionDataZone square;
  square.points = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  EXPECT_TRUE(square.Contains(0, 0));
  EXPECT_FALSE(square.Contains(-11, 0));
  EXPECT_FALSE(square.Contains(0, 12));
}


// A vehicle's footprint on the ground: its model's box (the model's x across, its z along the
// vehicle) turned by the map's yaw about the vehicle's place.
struct MissionDataFootprint {
  std::string name;
  double x = 0.0, y = 0.0, yaw = 0.0, halfLength = 0.0, halfWidth = 0.0;

  // The separating axis test of two turned rectangles.
  bool Overlaps(const MissionDataFootprint& other) const {
    const auto extent = [](const MissionDataFootprint& f, double ax, double ay) {
      const double c = std::cos(f.yaw), s = std::sin(f.yaw);
      return f.halfLength * std::abs(c * ax + s * ay) + f.halfWidth * std::abs(-s * ax + c * ay);
    };
    for (const MissionDataFootprint* f : {this, &other}) {
      const double c = std::cos(f->yaw), s = std::sin(f->yaw);
      for (const auto& [ax, ay] : {std::pair{c, s}, std::pair{-s, c}}) {
        const double gap = std::abs((other.x - x) * ax + (other.y - y) * ay);
        if (gap >= extent(*this, ax, ay) + extent(other, ax, ay)) return false;
      }
    }
    return true;
  }
};

// The half length and half width of the model a vehicle prototype names, from the bounds of the
// built model file's positions; false when the prototype or its model is missing.
bool MissionDataModelHalfSize(const std::string& prototype, double& halfLength, double& halfWidth) {
  static const std::regex kModel(R"re(ModelName="mod:([^"]+)\.model")re");
  static const std::regex kBound(R"re("(min|max)":\[(-?[0-9.eE+-]+),(-?[0-9.eE+-]+),(-?[0-9.eE+-]+)\])re");
  const std::string text = MissionDataText(kMissionDataSource / "media" / prototype);
  std::smatch model;
  if (!std::regex_search(text, model, kModel)) return false;
  const std::string glb = MissionDataText(fs::path(ZUN_BUILD_MEDIA) / (model[1].str() + ".glb"));
  double across = 0.0, along = 0.0;
  bool found = false;
  for (auto it = std::sregex_iterator(glb.begin(), glb.end(), kBound); it != std::sregex_iterator(); ++it) {
    across = std::max(across, std::abs(std::stod((*it)[2].str())));
    along = std::max(along, std::abs(std::stod((*it)[4].str())));
    found = true;
  }
  halfLength = along;
  halfWidth = across;
  return found && along > 0.0 && across > 0.0;
}

// The squad vehicles standing on the map at the start (reserves wait hidden elsewhere), with
// their footprints.
std::vector<MissionDataFootprint> MissionDataSquadFootprints(const std::string& text) {
  static const std::regex kVehicle(
      R"re(<Object prototype="mod:(Prototypes/Vehicles/(?:Fire|Fire Department|Ambulance|Police)/[^"]+)" name="([^"]*)" x="(-?[0-9.]+)" y="(-?[0-9.]+)" z="[^"]*" yaw="(-?[0-9.]+)"[^>]*>)re");
  std::vector<MissionDataFootprint> footprints;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kVehicle); it != std::sregex_iterator(); ++it) {
    if (it->str().find("supply=\"1\"") != std::string::npos) continue;
    MissionDataFootprint f;
    f.name = (*it)[2].str();
    f.x = std::stod((*it)[3].str());
    f.y = std::stod((*it)[4].str());
    f.yaw = std::stod((*it)[5].str()) * 3.14159265358979 / 180.0;
    EXPECT_TRUE(MissionDataModelHalfSize((*it)[1].str(), f.halfLength, f.halfWidth)) << f.name << " has no model";
    footprints.push_back(f);
  }
  return footprints;
}

// The harbour mission's squad vehicles park side by side at the west end. Parked bumper to
// bumper their bodies overlapped, so that none of them found a way off its place and the player
// could send no vehicle anywhere: every two of them stand clear of each other.
TEST(MissionData, TheHarbourMissionsSquadVehiclesStandClearOfEachOther) {
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "mission09.xml");
  ASSERT_FALSE(text.empty());
  const std::vector<MissionDataFootprint> squad = MissionDataSquadFootprints(text);
  ASSERT_GE(squad.size(), 8u);
  for (size_t i = 0; i < squad.size(); ++i)
    for (size_t j = i + 1; j < squad.size(); ++j)
      EXPECT_FALSE(squad[i].Overlaps(squad[j])) << squad[i].name << " stands on " << squad[j].name;

  // The test itself: two decontamination units 600 apart in a row overlap (each is 760 long),
  // 800 apart they do not, and neither do two side by side 600 apart; one turned across 450
  // beside the other reaches into it.
  double halfLength = 0.0, halfWidth = 0.0;
  ASSERT_TRUE(MissionDataModelHalfSize("Prototypes/Vehicles/Fire/dekon01.zqp", halfLength, halfWidth));
  EXPECT_NEAR(halfLength, 380.0, 1.0);
  const MissionDataFootprint a{"a", 0.0, 0.0, 0.0, halfLength, halfWidth};
  EXPECT_TRUE(a.Overlaps({"b", 600.0, 0.0, 0.0, halfLength, halfWidth}));
  EXPECT_FALSE(a.Overlaps({"b", 800.0, 0.0, 0.0, halfLength, halfWidth}));
  EXPECT_FALSE(a.Overlaps({"b", 0.0, 600.0, 0.0, halfLength, halfWidth}));
  EXPECT_TRUE(a.Overlaps({"b", 0.0, 450.0, 3.14159265358979 / 2.0, halfLength, halfWidth})) << "turned across";
}

// The first coast mission holds its second wave ("w2") back until part two by answering the show
// action that brings a vehicle in from its start entry point. A vehicle of that wave waiting as a
// reserve ("supply") has no show action until a loss sends for it, so the wave never came: every
// one of them sets out by itself from an entry point of the map.
TEST(MissionData, TheFirstCoastMissionsSecondWaveSetsOutByItselfAndIsHeldBackByTheMission) {
  static const std::regex kSecondWave(R"re(<Object prototype="mod:Prototypes/Vehicles/[^"]+" name="w2"[^>]*>)re");
  static const std::regex kEntry(R"re( entry="([^"]+)")re");
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "missionzkq_01.xml");
  ASSERT_FALSE(text.empty());
  size_t wave = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kSecondWave); it != std::sregex_iterator(); ++it) {
    ++wave;
    const std::string object = it->str();
    EXPECT_EQ(object.find("supply=\"1\""), std::string::npos) << object << " waits for a loss to send for it";
    std::smatch entry;
    ASSERT_TRUE(std::regex_search(object, entry, kEntry)) << object << " never comes in";
    EXPECT_NE(text.find("<Actor kind=\"StartEntrypoint\" name=\"" + entry[1].str() + "\""), std::string::npos)
        << object << " names no start entry point of the map";
  }
  EXPECT_GE(wave, 1u);
}
}  // namespace

namespace {

// The animations and commands of a person's prototype file, by name.
struct MissionDataPersonKind {
  std::set<std::string> animations;
  std::set<std::string> commands;
};

MissionDataPersonKind MissionDataPrototypeKind(const std::string& prototype) {
  const std::string text = MissionDataText(kMissionDataSource / "media" / prototype);
  MissionDataPersonKind kind;
  kind.animations = MissionDataMatches(text, std::regex(R"re(<animation name="([^"]+)")re"));
  kind.commands = MissionDataMatches(text, std::regex(R"re(<command name="([^"]+)")re"));
  return kind;
}

// A lifter carries a patient by one of its lifting animations (a firefighter's "getinjuredup",
// a paramedic team's stretcher, "paramedicput") or as a diver; a lifter with none of them keeps
// its lift running for ever and the patient lies where he is.
bool MissionDataCanLift(const MissionDataPersonKind& kind) {
  return kind.animations.count("getinjuredup") > 0 || kind.animations.count("paramedicput") > 0 ||
         kind.commands.count("Dive") > 0;
}

}  // namespace

// Every mission and tutorial map gives the player units that do what their buttons offer: every
// squad person with the command "Lift" can carry a patient, so the paramedics there are teams
// with their stretcher, not the single paramedics an injured team splits into. The maps whose
// missions ask for patients to be carried must give the player somebody to carry them.
TEST(MissionData, EverySquadPersonOfTheShippedMissionsThatOffersLiftCanLift) {
  static const std::regex kSquadPerson(
      R"re(<Object prototype="mod:(Prototypes/Persons/Squad/[^"]+)" name="([^"]*)")re");
  static const std::string kSquadFolder = "Prototypes/Persons/Squad/";
  const std::set<std::string> needLifters = {"mission02.xml",  "mission03.xml",  "mission08.xml",
                                             "missionzkq_03.xml", "missiond01.xml", "missiond02.xml",
                                             "missiond03.xml"};
  std::set<std::string> maps;
  for (const auto& entry : fs::directory_iterator(kMissionDataSource / "tools" / "maps" / "missions"))
    if (entry.path().extension() == ".xml") maps.insert(entry.path().filename().string());
  // The campaign's maps and the tutorial are all among them.
  for (const char* map : {"mission01.xml", "mission09.xml", "missionzkq_04.xml", "tutorial.xml"})
    EXPECT_TRUE(maps.count(map)) << map << " is not among the mission maps";
  for (const std::string& map : needLifters) EXPECT_TRUE(maps.count(map)) << map << " is not among the mission maps";
  std::map<std::string, MissionDataPersonKind> kinds;
  for (const std::string& map : maps) {
    const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / map);
    ASSERT_FALSE(text.empty()) << map;
    size_t squad = 0;
    for (size_t at = text.find(kSquadFolder); at != std::string::npos; at = text.find(kSquadFolder, at + 1)) ++squad;
    size_t persons = 0;
    size_t lifters = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kSquadPerson); it != std::sregex_iterator(); ++it) {
      ++persons;
      const std::string prototype = (*it)[1].str();
      auto known = kinds.find(prototype);
      if (known == kinds.end()) known = kinds.emplace(prototype, MissionDataPrototypeKind(prototype)).first;
      const MissionDataPersonKind& kind = known->second;
      ASSERT_FALSE(kind.animations.empty()) << map << ": " << prototype << " has no animations";
      if (kind.commands.count("Lift") == 0) continue;
      ++lifters;
      EXPECT_TRUE(MissionDataCanLift(kind)) << map << ": " << (*it)[2].str() << " (" << prototype
                                            << ") is offered Lift but cannot carry anyone";
    }
    // Every squad person of the map is one the rule looked at.
    EXPECT_EQ(persons, squad) << map << " places squad persons in a form the rule does not read";
    if (needLifters.count(map)) {
      EXPECT_GE(lifters, 1u) << map << " gives the player nobody to carry the injured";
    }
  }
  // The rule on the squad's own prototypes: the single paramedic cannot lift, the others can.
  const std::pair<const char*, bool> prototypes[] = {
      {"Prototypes/Persons/Squad/paramedics01_single.zqp", false},
      {"Prototypes/Persons/Squad/paramedics01.zqp", true},
      {"Prototypes/Persons/Squad/diver01.zqp", true},
      {"Prototypes/Persons/Squad/ff03.zqp", true},
  };
  for (const auto& [prototype, lifts] : prototypes)
    EXPECT_EQ(MissionDataCanLift(MissionDataPrototypeKind(prototype)), lifts) << prototype;
}

// The harbour's persons stand on open ground: one placed within a house's walls (a dockworker by
// the accident house) could be reached by no unit.
TEST(MissionData, TheHarbourMissionsPersonsStandOutsideItsHouses) {
  static const std::regex kHouse(
      R"re(<Object prototype="mod:(Prototypes/Houses/[^"]+)" name="([^"]*)" x="(-?[0-9.]+)" y="(-?[0-9.]+)" z="[^"]*" yaw="(-?[0-9.]+)")re");
  static const std::regex kPerson(
      R"re(<Object prototype="mod:Prototypes/Persons/[^"]+" name="([^"]*)" x="(-?[0-9.]+)" y="(-?[0-9.]+)")re");
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "mission09.xml");
  ASSERT_FALSE(text.empty());
  std::vector<MissionDataFootprint> houses;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kHouse); it != std::sregex_iterator(); ++it) {
    MissionDataFootprint house{(*it)[2].str(), std::stod((*it)[3].str()), std::stod((*it)[4].str()),
                               std::stod((*it)[5].str()) * 3.14159265358979 / 180.0};
    EXPECT_TRUE(MissionDataModelHalfSize((*it)[1].str(), house.halfLength, house.halfWidth)) << house.name;
    houses.push_back(house);
  }
  ASSERT_GE(houses.size(), 2u);
  size_t persons = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPerson); it != std::sregex_iterator(); ++it) {
    ++persons;
    // A person's own room on the ground.
    const MissionDataFootprint person{(*it)[1].str(), std::stod((*it)[2].str()), std::stod((*it)[3].str()), 0.0, 30.0,
                                      30.0};
    for (const MissionDataFootprint& house : houses)
      EXPECT_FALSE(person.Overlaps(house)) << person.name << " stands inside " << house.name;
  }
  EXPECT_GE(persons, 20u);
  // Where the dockworker stood before: within the accident house's walls.
  const MissionDataFootprint before{"docker04", 2700.0, -900.0, 0.0, 30.0, 30.0};
  EXPECT_TRUE(before.Overlaps(houses.front())) << houses.front().name;
}

// The decontamination unit takes someone carried in only from a unit without a hose (a hose unit
// gets in only when contaminated itself, and never with someone): on the harbour map the
// contaminated that the truck's crash injured cannot be led, so the hazardous-materials
// firefighters, who lead the others in, carry them in too.
TEST(MissionData, TheHarbourMissionsHazmatFirefightersCarryTheInjuredContaminatedIntoTheDecontaminationUnit) {
  static const std::regex kSquadPerson(
      R"re(<Object prototype="mod:(Prototypes/Persons/Squad/[^"]+)" name="([^"]*)")re");
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "mission09.xml");
  ASSERT_FALSE(text.empty());
  size_t carriers = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kSquadPerson); it != std::sregex_iterator(); ++it) {
    const MissionDataPersonKind kind = MissionDataPrototypeKind((*it)[1].str());
    // A hazardous-materials firefighter: a firefighter without a hose.
    if (kind.commands.count("Extinguish") == 0 || kind.commands.count("AttachFireHose") > 0) continue;
    EXPECT_TRUE(kind.commands.count("DriveAwayPerson") > 0) << (*it)[2].str() << " leads nobody in";
    EXPECT_TRUE(kind.commands.count("Lift") > 0 && kind.commands.count("UnloadPerson") > 0)
        << (*it)[2].str() << " carries nobody in";
    EXPECT_TRUE(MissionDataCanLift(kind)) << (*it)[2].str() << " has no lifting animation";
    ++carriers;
  }
  EXPECT_GE(carriers, 2u);
}

namespace {

// The flags word a prototype file gives its objects (its root element's "Flags").
unsigned long MissionDataPrototypeFlags(const std::string& prototype) {
  const std::string text = MissionDataText(kMissionDataSource / "media" / prototype);
  std::smatch flags;
  static const std::regex kFlags(R"re(<Prototype [^>]*? Flags="([0-9]+)")re");
  return std::regex_search(text, flags, kFlags) ? std::stoul(flags[1].str()) : 0;
}

constexpr unsigned long kMissionDataBulldozable = 0x8;

}  // namespace

// The lake mission opens its first and third zones only when the obstacle "S01_DUMMY" is
// flattened, which the wheel loader's "Planate" does to bulldozable objects alone: the obstacle is
// bulldozable and the squad has a wheel loader of its own (not only a reserve that a loss sends
// for).
TEST(MissionData, TheLakeMissionsObstacleCanBeFlattenedByTheSquadsWheelLoader) {
  static const std::regex kDummy(R"re(<Object prototype="mod:([^"]+)" name="S01_DUMMY")re");
  static const std::regex kVehicle(R"re(<Object prototype="mod:(Prototypes/Vehicles/[^"]+)" name="([^"]*)"[^>]*>)re");
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "missiond03.xml");
  ASSERT_FALSE(text.empty());
  std::smatch dummy;
  ASSERT_TRUE(std::regex_search(text, dummy, kDummy)) << "missiond03.xml has no S01_DUMMY";
  EXPECT_NE(MissionDataPrototypeFlags(dummy[1].str()) & kMissionDataBulldozable, 0u)
      << "S01_DUMMY (" << dummy[1].str() << ") cannot be flattened";
  std::vector<std::string> loaders;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kVehicle); it != std::sregex_iterator(); ++it) {
    if (it->str().find("supply=\"1\"") != std::string::npos) continue;
    if (MissionDataPrototypeKind((*it)[1].str()).commands.count("Planate") > 0) loaders.push_back((*it)[2].str());
  }
  EXPECT_FALSE(loaders.empty()) << "missiond03.xml gives the player nothing to flatten S01_DUMMY with";

  // The rule on the prototypes themselves: a crate stays, a bush and a snow heap can be flattened,
  // and only the wheel loader offers "Planate".
  const std::pair<const char*, bool> obstacles[] = {
      {"Prototypes/Objects/Misc/crate.zqp", false},
      {"Prototypes/Objects/Bushes/bush01.zqp", true},
      {"Prototypes/Objects/Misc/snowheap01.zqp", true},
  };
  for (const auto& [prototype, flattened] : obstacles)
    EXPECT_EQ((MissionDataPrototypeFlags(prototype) & kMissionDataBulldozable) != 0, flattened) << prototype;
  EXPECT_GT(MissionDataPrototypeKind("Prototypes/Vehicles/TEC/rl01.zqp").commands.count("Planate"), 0u);
  EXPECT_EQ(MissionDataPrototypeKind("Prototypes/Vehicles/TEC/trl01.zqp").commands.count("Planate"), 0u);
}

// Two of the lake mission's persons at risk are saved by the squad's equipment: the man in the
// house by jumping onto the jump pad, which a firefighter lays only before an open house whose
// prototype has a place for it, and the man on the laboratory roof by the rope helicopter, which
// winches up only a person the map marks to be winched.
TEST(MissionData, TheLakeMissionsPersonsAtRiskCanBeReachedByTheJumpPadAndTheRopeHelicopter) {
  static const std::regex kHouse(R"re(<Object prototype="mod:([^"]+)" name="W02_Openhouse")re");
  const auto hasPadPlace = [](const std::string& prototype) {
    return MissionDataText(kMissionDataSource / "media" / prototype).find("<JumppadTarget IsUsed=\"1\"") !=
           std::string::npos;
  };
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "missiond03.xml");
  std::smatch house;
  ASSERT_TRUE(std::regex_search(text, house, kHouse)) << "missiond03.xml has no W02_Openhouse";
  EXPECT_TRUE(hasPadPlace(house[1].str())) << "W02_Openhouse (" << house[1].str() << ") has no jump pad place";
  const std::pair<const char*, bool> houses[] = {
      {"Prototypes/OpenHouses/Town/house02b_floor.zqp", false},
      {"Prototypes/OpenHouses/Town/house02_floor.zqp", true},
      {"Prototypes/OpenHouses/Town/cabin01_floor.zqp", true},
  };
  for (const auto& [prototype, place] : houses) EXPECT_EQ(hasPadPlace(prototype), place) << prototype;

  std::smatch roof;
  ASSERT_TRUE(std::regex_search(text, roof, std::regex(R"re(<Object [^>]*name="W03"[^>]*>)re")))
      << "missiond03.xml has no person W03";
  EXPECT_NE(roof.str().find(" winch=\"1\""), std::string::npos) << roof.str() << " cannot be winched up";
}

namespace {

// The entrance door's place in an enterable house's prototype (its local x and y), and whether
// the prototype has a place for the jump cushion.
struct MissionDataHouseDoor {
  double x = 0.0;
  double y = 0.0;
  bool padPlace = false;
};

MissionDataHouseDoor MissionDataEntrance(const std::string& prototype) {
  const std::string text = MissionDataText(kMissionDataSource / "media" / prototype);
  static const std::regex kDoor(R"re(<Child Type="3"[^>]*PosX="(-?[0-9.]+)" PosY="(-?[0-9.]+)")re");
  MissionDataHouseDoor door;
  std::smatch found;
  if (std::regex_search(text, found, kDoor)) {
    door.x = std::stod(found[1].str());
    door.y = std::stod(found[2].str());
  }
  door.padPlace = text.find("<JumppadTarget IsUsed=\"1\"") != std::string::npos;
  return door;
}

}  // namespace

// The fire mission's five large houses are entered upstairs and each holds a trapped person: a
// firefighter can lay the jump cushion in front of each (its prototype has the place, and the
// front faces the road, not the burning woods behind), and each trapped person stands on the upper
// floor at the door by the open window, from where he leaves onto the cushion.
TEST(MissionData, TheFireMissionsTrappedPersonsStandUpstairsAtTheDoorAboveAJumpCushionPlace) {
  const std::string text = MissionDataText(kMissionDataSource / "tools" / "maps" / "missions" / "mission08.xml");
  static const std::regex kHouse(
      R"re(<Object prototype="mod:([^"]+)" name="bighouse0([1-5])" x="(-?[0-9]+)" y="(-?[0-9]+)" z="(-?[0-9]+)" yaw="(-?[0-9]+)")re");
  int houses = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kHouse); it != std::sregex_iterator(); ++it) {
    const std::smatch& house = *it;
    ++houses;
    const std::string number = house[2].str();
    SCOPED_TRACE("bighouse0" + number);
    const MissionDataHouseDoor door = MissionDataEntrance(house[1].str());
    EXPECT_TRUE(door.padPlace) << house[1].str() << " has no jump cushion place";
    EXPECT_EQ(house[6].str(), "0") << "the front with the window and the cushion's place faces away from the road";
    const std::regex person("<Object [^>]*name=\"house0" + number +
                            "person\" x=\"(-?[0-9]+)\" y=\"(-?[0-9]+)\" z=\"(-?[0-9]+)\"[^>]*house=\"bighouse0" + number +
                            "\"");
    std::smatch trapped;
    ASSERT_TRUE(std::regex_search(text, trapped, person)) << "no trapped person in the house";
    const double doorX = std::stod(house[3].str()) + door.x;
    const double doorY = std::stod(house[4].str()) + door.y;
    const double dx = std::stod(trapped[1].str()) - doorX;
    const double dy = std::stod(trapped[2].str()) - doorY;
    EXPECT_LT(dx * dx + dy * dy, 150.0 * 150.0) << "the trapped person stands away from the door by the window";
    EXPECT_EQ(std::stoi(trapped[3].str()), std::stoi(house[5].str()) + 300) << "the trapped person is not upstairs";
  }
  EXPECT_EQ(houses, 5);
}
