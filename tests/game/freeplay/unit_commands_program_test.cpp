// The program itself, headless with one tick a frame, plays every vehicle unit of the shipped
// catalogue (media/Units/Vehicles) that the freeplay offers, each its own case, from one script shape,
// unit_commands_kind.play.in of tests/freeplay/play/, written out for the unit: on the demo map
// the unit is ordered and paid for as the order menu does (after what a player prepares for it, for
// the few units whose targets the fire lacks), and it and its crew persons give every
// command they offer once, at targets the map has, each command's first action starting. A
// command without a target on the map fails the case with the command and the unit named.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// The ids of the catalogue's vehicle units, as their unit files give them, in name order: those
// the freeplay offers (a variant of its own), or those that only campaign missions offer.
std::vector<std::string> CatalogueVehicleIds(bool freeplay = true) {
  std::vector<std::string> ids;
  const std::regex idAttribute("<unit\\s+id=\"([^\"]+)\"");
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(ZUN_SOURCE_MEDIA) + "Units/Vehicles", error)) {
    if (entry.path().filename() != "unit.xml") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    std::smatch match;
    const std::string content = text.str();
    const bool offered = content.find("<freeplay>") != std::string::npos;
    if (offered == freeplay && std::regex_search(content, match, idAttribute)) ids.push_back(match[1]);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The units whose walk does not pass yet, each with what stops it on the demo map. They are left
// out of the cases below until their data or the game is mended; the table must name catalogue
// units only, so that a renamed or removed unit does not linger here. Every unit passes now.
struct PendingUnit {
  const char* id;
  const char* stops;
};
constexpr std::array<PendingUnit, 0> kPendingUnits{};

// The units prepared for as a player would before they are ordered, since what their commands
// work on is not at the fire: the lines played first (PREPARE of the shape) and the place the unit
// is sent to (PLACE). The LFKF sends a fire plane again that has flown its first run, so the plane
// is ordered first, over the gangster walker, away from the fire; the sharp shooter aims at a
// gangster, so his car goes where one walks, and so does the patrol car, whose officer would
// otherwise shoot at the gangster walking along the front of the house the short circuit set
// alight, whose ground-floor fire brings him down. An officer of a unit without seats for
// prisoners puts the one he arrested into a patrol car, which is ordered first; the special forces
// helicopter, which also brings a sharp shooter, is sent with it where a gangster walks. The
// firefighters of a decontamination unit, who board it only when contaminated, ride back in a
// fire engine whose crew got out, ordered first. Paramedics lift only a patient a doctor has
// started on and brought to enough life: a heart attack strikes, and an emergency doctor's car is
// ordered first, whose doctor treats the patient. The technical relief helicopter's rope lifts
// an injured person, so a heart attack strikes for it too, and its winch takes up a civilian of
// the map marked for it. The engineers of the technical units repair a
// squad vehicle only when it is damaged: a patrol car is ordered first to the road west of the fire, away from the gangster
// who would shoot it to a wreck, and a fire plane is sent over it, whose water drop damages the
// vehicles below. The crane goes to the car wreck in the technical relief's yard, whose load it
// lifts (sent to the fire, it takes the car sunk in the yard's pond, nearer from there, and from
// where it stops by the fire it finds no way out to the pond's shore), and the bridge layer to
// the bridge install point north of the industrial site, where a click beside it lays the bridge.
// The wheel loader a player has comes off a low loader: one is ordered first to open ground
// south-east of the centre, with room behind it, and sets down its wheel loader, which the walk
// then takes (it comes without a driver) and which drives back onto the emptied low loader last.
// The boats go to the buoy out on the harbour's water and the boat transporter
// to the slip on its bank, where it sets its boat into the water. The fire-fighting boat's monitor
// reaches the town's fires from the harbour and puts them out while its crew works, so a forest
// fire in the west, beyond its reach, is left for its own Extinguish; its diver lifts a person
// drowning in the lake. The fire boat is prepared for alike (its firefighter, set ashore, finds the
// forest fire for his extinguisher, its diver the drowning person) and goes to the harbour's
// flotsam. Every other unit goes to the fire.
struct UnitPreparation {
  const char* id;
  const char* lines;
  const char* place;
};
constexpr const char* kPatrolCarAtTheFire = "order STW near tagged fire of EFPRandomFire\n";
constexpr const char* kPatientTreatedByADoctor =
    "trigger EFPEventHeartAttack within 5\n"
    "expect event EFPEventHeartAttack active\n"
    "order NEF near tagged fire of EFPRandomFire\n"
    "until actor nearest NEF to victim of EFPEventHeartAttack idle within 180\n"
    "select nearest NEF to victim of EFPEventHeartAttack\n"
    "command EmptyCar on nearest NEF to victim of EFPEventHeartAttack\n"
    "until actor nearest doctor to victim of EFPEventHeartAttack shown within 60\n"
    "until actor nearest doctor to victim of EFPEventHeartAttack idle within 60\n"
    "select nearest doctor to victim of EFPEventHeartAttack\n"
    "command Heal on victim of EFPEventHeartAttack\n"
    "until actor victim of EFPEventHeartAttack life >= 760 within 240\n";
constexpr const char* kDamagedPatrolCar =
    "order STW at -937 2987\n"
    "until actor nearest STW to walker idle within 120\n"
    "order FIREPLANE near nearest STW to walker\n"
    "run 60\n";
// The technical relief helicopter's rope lifts an injured person: a heart attack strikes too.
constexpr const char* kDamagedPatrolCarAndAPatient =
    "order STW at -937 2987\n"
    "until actor nearest STW to walker idle within 120\n"
    "order FIREPLANE near nearest STW to walker\n"
    "run 60\n"
    "trigger EFPEventHeartAttack within 5\n"
    "expect event EFPEventHeartAttack active\n";
constexpr const char* kWheelLoaderSetDown =
    "order TRL at 1000 -1000\n"
    "until actor nearest TRL to walker idle within 240\n"
    "select nearest TRL to walker\n"
    "command UnloadVehicle on nearest TRL to walker\n"
    "run 1\n"
    "until actor nearest TRL to walker idle within 60\n"
    "until actor nearest RL to walker shown within 30\n";
// A turntable ladder takes two minutes to come, as long as the window person waits: one is parked
// at the small house before the person appears, and the walk takes that one. The ladder carries
// only the jump cushion: a fire engine sent along to the house the short circuit set alight
// hands its firefighter the extinguisher and the hose he sprays and cools with on foot (his
// basket's cannon finds no fire: the small house, the one a ladder sets up at, never burns here).
constexpr const char* kLadderAtTheWindowHouse =
    "order DLK near dangerhouse1\n"
    "order LF near tagged fire of EFPEventShortCircuit\n"
    "until actor nearest DLK to dangerhouse1 idle within 240\n"
    "trigger EFPEventSuicideWindow within 5\n"
    "expect event EFPEventSuicideWindow active\n";
constexpr UnitPreparation kUnitPreparations[] = {
    {"BH", kDamagedPatrolCarAndAPatient, "tagged fire of EFPRandomFire"},
    {"BKF", kDamagedPatrolCar, "car wreck"},
    {"BLF", kDamagedPatrolCar, "at 2900 2650"},
    {"DEKON",
     "order LF near tagged fire of EFPRandomFire\n"
     "until actor nearest LF to tagged fire of EFPRandomFire idle within 120\n"
     "select nearest LF to tagged fire of EFPRandomFire\n"
     "command EmptyCar on nearest LF to tagged fire of EFPRandomFire\n",
     "tagged fire of EFPRandomFire"},
    {"DLK", kLadderAtTheWindowHouse, "dangerhouse1"},
    {"EKW", kDamagedPatrolCar, "at 2900 2650"},
    {"FLB",
     "trigger EFPForestFire within 5\n"
     "trigger EFPEventSuicideDrowning hidden within 60\n"
     "until event EFPEventSuicideDrowning active within 240\n",
     "harbour buoy"},
    {"FMB",
     "trigger EFPForestFire within 5\n"
     "trigger EFPEventSuicideDrowning hidden within 60\n"
     "until event EFPEventSuicideDrowning active within 240\n",
     "harbour flotsam"},
    {"LFKF", "order FIREPLANE near walker\nrun 60\n", "tagged fire of EFPRandomFire"},
    {"PHC", kPatrolCarAtTheFire, "tagged fire of EFPRandomFire"},
    {"SEKDF", kPatrolCarAtTheFire, "tagged fire of EFPRandomFire"},
    {"RL", kWheelLoaderSetDown, "tagged fire of EFPRandomFire"},
    {"RTW", kPatientTreatedByADoctor, "tagged fire of EFPRandomFire"},
    {"SEKHC", "order STW near walker\n", "walker"},
    {"STW", "", "walker"},
    {"SW", "", "walker"},
    {"TFMB", "", "harbour slip"},
    {"TRANSEVAC", kPatientTreatedByADoctor, "tagged fire of EFPRandomFire"},
    {"TRL", kDamagedPatrolCar, "tagged fire of EFPRandomFire"},
    {"WAW", kPatrolCarAtTheFire, "tagged fire of EFPRandomFire"},
};

std::vector<FspShapeFill> PreparationOf(const std::string& id) {
  const char* lines = "";
  const char* place = "tagged fire of EFPRandomFire";
  for (const UnitPreparation& unit : kUnitPreparations) {
    if (id == unit.id) {
      lines = unit.lines;
      place = unit.place;
    }
  }
  // A place "at X Y" is a ground point; any other names an actor the unit is sent near.
  const std::string to = std::string(place).rfind("at ", 0) == 0 ? " " : " near ";
  return {{"\nPREPARE\n", std::string("\n") + lines}, {" near PLACE\n", to + place + "\n"}};
}

bool IsPending(const std::string& id) {
  return std::any_of(std::begin(kPendingUnits), std::end(kPendingUnits),
                     [&id](const PendingUnit& unit) { return id == unit.id; });
}

std::vector<std::string> PlayableVehicleIds() {
  std::vector<std::string> ids = CatalogueVehicleIds();
  ids.erase(std::remove_if(ids.begin(), ids.end(), IsPending), ids.end());
  return ids;
}

TEST(UnitCommandsCatalogue, HasVehicleUnitsAndThePendingTableNamesOnlyThem) {
  const std::vector<std::string> ids = CatalogueVehicleIds();
  EXPECT_GE(ids.size(), 10U);
  for (const PendingUnit& unit : kPendingUnits) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), unit.id), ids.end()) << unit.id << " is no catalogue unit";
  }
  for (const UnitPreparation& unit : kUnitPreparations) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), unit.id), ids.end()) << unit.id << " is no catalogue unit";
  }
  EXPECT_FALSE(PlayableVehicleIds().empty());
}

// A unit only campaign missions offer has no freeplay order to walk it from: a mission play that
// wins with it orders it instead, so every such unit is selected in one of the missions' plays.
TEST(UnitCommandsCatalogue, EveryUnitOnlyMissionsOfferIsOrderedInAMissionsPlay) {
  const std::vector<std::string> missionOnly = CatalogueVehicleIds(false);
  std::vector<std::string> plays;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ZUN_MISSION_PLAY_DIR, error)) {
    if (entry.path().extension() != ".play") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    plays.push_back(text.str());
  }
  ASSERT_FALSE(plays.empty()) << ZUN_MISSION_PLAY_DIR;
  for (const std::string& id : missionOnly) {
    const std::regex selected("(^|\\n)select " + id + "(\\n|$)");
    EXPECT_TRUE(std::any_of(plays.begin(), plays.end(),
                            [&selected](const std::string& play) { return std::regex_search(play, selected); }))
        << id << " is offered by missions only and no mission play selects it";
  }
}

// An officer who lays a barrier tape takes orders again once it is laid (police_tape.play): the
// tape's unrolling, which he walks along, ends though no camera looks at it.
TEST(UnitCommandsTape, AnOfficerWhoLaysABarrierTapeIsFreeAgain) {
  const FspRun run = FspPlay("police_tape.play", kFspPlayDeadline, 4000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
}

class UnitCommands : public ::testing::TestWithParam<std::string> {};

TEST_P(UnitCommands, EveryCommandOfTheUnitAndItsCrewStartsItsFirstAction) {
  const std::string& kind = GetParam();
  apptest::TempHome home;
  const std::string path =
      FspWriteShape(home, "unit_commands_kind.play.in", "commands of KIND", kind, PreparationOf(kind));
  ASSERT_FALSE(path.empty()) << "the script shape";
  const FspRun run = FspPlayIn(home, path);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED") << ::testing::PrintToString(run.play);
  // The walk reports how many commands it gave; the vehicle offers some of its own at least. The
  // fire plane takes none: the step reports that it flew its run over its point and left.
  const bool given = std::any_of(run.play.begin(), run.play.end(), [&kind](const std::string& line) {
    return line.find("] commands of " + kind + ": ") != std::string::npos && line.find(": 0 given") == std::string::npos;
  });
  EXPECT_TRUE(given) << ::testing::PrintToString(run.play);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, UnitCommands, ::testing::ValuesIn(PlayableVehicleIds()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
