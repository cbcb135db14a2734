/*
 * Runs the tutorial as a chain of lessons beside an endlessly looping background scene.
 * StartMission finds the map's actors by name and keeps their ids, and the first Tick starts the
 * intro flight. From there, control moves through events: OnCameraMoveFinished follows
 * cutsceneStep, OnTimer follows named timers, and the selection, path and action hooks call the
 * step methods, most of which check progress flags so that a step runs once and in order. The
 * background loops restart themselves from path ends, tags, boardings and flight ends. Progress
 * lives in one State, which Record writes and reads in a fixed order.
 */
#include "game/mission_scripts/mission_tutorial.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/anim_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/crane_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/small_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/liquid.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_observer.h"
#include "game/missions/mission_record.h"
#include "game/missions/supervisor.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/generic_object_push.h"
#include "game/persons/person.h"
#include "game/routefinder/router_geometry.h"
#include "game/scene/polygon.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/script_hud.h"
#include "game/session/session_cvars.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"

namespace {

// --- Names of the tutorial map ---
// Vehicles.
constexpr const char* kZxLargeBoat = "Zx_Large_Boat";
constexpr const char* kZqCrane1 = "Zq_Crane1";
constexpr const char* kZqCrane2 = "Zq_Crane2";
constexpr const char* kZqBulldozer = "Zq_Bulldozer";
constexpr const char16_t* kZqBulldozerPath1 = u"Zq_Bulldozer_Path1";
constexpr const char* kNameFireCar = "Fire_Car";
constexpr const char16_t* kFireCarPath = u"Fire_Car_Path";
constexpr const char* kNameStreetCar = "Street_Car";
constexpr const char* kNameStreetFireDepartment = "Street_Fire_Department";
constexpr const char* kNameStreetHeli = "Street_Heli";
constexpr const char16_t* kStreetHeliPath = u"Street_Heli_Path";
constexpr const char* kIntroHeli = "Intro_Heli";
// The position in this array is the Helicopter value, and the first three positions also serve the
// crews, whose members' names begin with their helicopter's prefix. Reordering it would mix up
// helicopters, crews and destinations.
constexpr const char* kHeliPrefixes[EMissionTutorial::kHeliCount] = {
    "Heli_Rescue1", "Heli_Rescue2", "Heli_SEK", "Heli_Tec_Rescue1", "Heli_Tec_Rescue2", "Heli_Police"};
constexpr const char* kNameTecRescue1Car = "Tec_Rescue1_Car";
constexpr const char* kNameTecRescue2Car = "Tec_Rescue2_Car";
constexpr const char* kNamePoliceCar = "Police_Car";
// The passenger capacities the set-up gives ("Heli_SEK", the technical rescue helicopters and
// the police helicopter).
constexpr int32_t kSekCapacity = 8;
constexpr int32_t kTecCapacity = 2;
constexpr int32_t kPoliceCapacity = 6;
// The fire-fighting plane's vehicle function type.
constexpr int32_t kFirePlaneType = 9;
// Liquids used as ground markers.
constexpr const char* kNameLandingMarker = "Heli_Landemarkierung";
constexpr const char* kNameStreetMarker = "Street_Marker";
// Persons.
constexpr const char* kNameDogLeader = "Zq_Rescue_Dog_Leader";
constexpr const char* kNameDog = "Zq_Rescue_Dog";
constexpr const char16_t* kDogPath1 = u"Zq_Rescue_Dog_Path1";
constexpr const char* kNameDiver = "Zx_Diver";
constexpr const char16_t* kDiverPath1 = u"Zx_Diver_Path1";
constexpr const char* kNameStreetDummy = "Street_Dummy";
constexpr const char* kShooterPrefixes[2] = {"SS", "SP"};
constexpr const char* kTargetSuffix = "_Target";
constexpr const char* kVisibleTargetSuffix = "_Target_Visible";
// Houses.
constexpr const char* kNameFireHouseBurning = "Fire_House_Burning";
constexpr const char* kNameFireHouseCoolable = "Fire_House_Coolable";
// Objects.
constexpr const char* kNameDogDigEffect = "Zq_DogDig_Effect";
constexpr const char* kZqStone1 = "Zq_Stone1";
constexpr const char* kZqStone2 = "Zq_Stone2";
constexpr const char* kNameIntroHeliDest = "Intro_Heli_Dest";
// In the same order as kHeliPrefixes: StartMission stores entry i at kHeliRescue1Dest + i, and
// DestinationOf computes the same place from the helicopter.
constexpr const char* kDestinations[6] = {"Heli_Rescue1_Dest",     "Heli_Rescue2_Dest",     "Heli_SEK_Dest",
                                          "Heli_Tec_Rescue1_Dest", "Heli_Tec_Rescue2_Dest", "Heli_Police_Dest"};
// Virtual objects.
constexpr const char* kStoneDestinations[4] = {"Zq_Stone_Destination1_Left", "Zq_Stone_Destination1_Right",
                                               "Zq_Stone_Destination2_Left", "Zq_Stone_Destination2_Right"};
// Camera points and flights.
constexpr const char* kIntroFlight = "cutscene";
constexpr const char* kFireCameraPoints[3] = {"2_cutscene1", "2_cutscene2", "2_cutscene3"};
constexpr const char* kAccidentCameraPoints[3] = {"3_cutscene1", "3_cutscene2", "3_cutscene3"};
// Commands.
constexpr const char* kMoveTo = "MoveTo";
constexpr const char* kFlyTo = "FlyTo";
constexpr const char* kEnterCar = "EnterCar";
constexpr const char* kEnterHouse = "EnterHouse";
constexpr const char* kLeadAway = "LeadAway";
constexpr const char* kGetFirehose = "GetFirehose";
constexpr const char* kGetShears = "GetShears";
// Taken from the fire engine at the set-up, so that the player cannot drive it off; it moves along
// its scripted path.
constexpr const char* kFireCarRemovedCommands[3] = {"LightOn", "LightOff", "MoveTo"};

// --- Timers ---
constexpr const char* kTimerO02 = "Timer_O02";
constexpr const char* kTimerFFLC = "FFLC";
constexpr const char* kTimerO03 = "Timer_O03";
constexpr const char* kTimerO04 = "Timer_O04";
constexpr const char* kTimerCS02 = "Timer_CS02";
constexpr const char* kTimerFCELTD = "Timer_FCELTD";
constexpr const char* kTimerBHET = "BHET";
constexpr const char* kTimerGTNTAFHBTETBH = "GTNTAFHBTETBH";
constexpr const char* kTimerCHCT = "CHCT";
constexpr const char* kTimerCS03 = "Timer_CS03";
constexpr const char* kTimerFCS = "Timer_FCS";
constexpr const char* kTimerOEOFCS = "Timer_OEOFCS";
constexpr const char* kTimerMC = "Timer_MC";
constexpr const char* kTimerSMAICTF = "Timer_SMAICTF";
constexpr const char* kTimerHBB = "Timer_HBB";
constexpr const char* kTimerECI = "Timer_ECI";
constexpr const char* kTimerCTI = "Timer_CTI";
// StartRepeatHint appends a two-digit number, so "04" gives "Timer_RepeatHint04". The result must
// match a row of kRepeatHints, or the expiry does nothing beyond lengthening its period.
constexpr const char* kRepeatHintPrefix = "Timer_RepeatHint";
// Fixed timer lengths.
constexpr float kSmaictfSeconds = 26.0f;
constexpr float kHbbSeconds = 7.0f;
constexpr float kEciSeconds = 2.0f;
constexpr float kCtiSeconds = 8.0f;
constexpr float kFflcSeconds = 1.0f;
constexpr float kGtntafhbtetbhSeconds = 5.0f;
constexpr float kOeofcsSeconds = 15.0f;
constexpr float kMcSeconds = 5.0f;
// Named timer modes.
constexpr int32_t kRepeating = 0;
constexpr int32_t kOneShot = 1;

// The camera's return flight and the HUD's opening times.
constexpr float kReturnSeconds = 3.0f;
constexpr float kNavigatorOpenSeconds = 4.0f;
constexpr float kInfoBarOpenSeconds = 2.5f;
constexpr float kObjectivesOpenSeconds = 1.0f;
constexpr float kFinalFadeHold = 4.0f;
// The intro flight's speed in metres per second without a tuning file, and units per metre.
constexpr float kDefaultIntroSpeedMetres = 10.0f;
// Turns the speed in metres from the tuning file into scene units: the default 10 metres per
// second becomes 500 units per second.
constexpr float kUnitsPerMetre = 50.0f;
constexpr float kDefaultTransitionTime = 5.0f;
// The ground point below a point is found from this height above it.
constexpr float kGroundSnapOffset = 150.0f;
// A doctor's idle timers at the set-up: never idle long enough for an idle animation or for a
// patient of his own choosing.
constexpr float kDoctorIdle = -999999.0f;
// The burning-house assist's heat per tick.
constexpr float kAssistHeat = -100.0f;

// One tuning value: its key in the tuning file and the value the constructor uses until a file has
// been opened.
struct TuningRow {
  const char* key;
  float fallback;
};
// Indexed by the Tuning enumeration, so the rows must keep its order. A swapped row would silently
// give one lesson another lesson's time.
constexpr TuningRow kTuningRows[EMissionTutorial::kTuningCount] = {
    {"ObjectiveMoveCameraXYTime", 20.0f},
    {"ObjectiveRotateCameraTime", 7.0f},
    {"ObjectiveMoveCameraZTime", 7.0f},
    {"StartCutscene02Time", 10.0f},
    {"StartCutscene03Time", 5.0f},
    {"TimeToPlayHint08AfterFireCarIsStarted", 7.0f},
    {"BurningHouseExtinguishTime", 4.0f},
    {"CoolableHouseCoolingTime", 10.0f},
    {"Shooter_MinShootInterval", 8.0f},
    {"Shooter_ShootIntervalMultiplicationFactor", 1.1f},
    {"FinalCutsceneTime", 8.0f},
};
constexpr const char* kIntroSpeedKey = "Cutscene_Intro_CameraSpeed";
// Entries 0 to 2 belong to the three shots of the fire cut scene and 3 to 5 to those of the
// accident cut scene; the camera steps use these positions directly.
constexpr const char* kTransitionKeys[6] = {
    "Cutscene_FireTrainingAreaPart1_CameraTransitionTime",     "Cutscene_FireTrainingAreaPart2_CameraTransitionTime",
    "Cutscene_FireTrainingAreaPart3_CameraTransitionTime",     "Cutscene_AccidentTrainingAreaPart1_CameraTransitionTime",
    "Cutscene_AccidentTrainingAreaPart2_CameraTransitionTime", "Cutscene_AccidentTrainingAreaPart3_CameraTransitionTime"};

// The repeat hints: the timer, the objective it waits for and the hint it plays again.
struct RepeatHintRow {
  const char* timer;
  const char* objective;
  const char* hint;
};
// Timer and objective numbers do not run in parallel: timer 04 waits for objective 02, and timer
// 13 for objective 09. The timer's number follows the hint it repeats.
constexpr RepeatHintRow kRepeatHints[] = {
    {"Timer_RepeatHint04", "TUT_OBJECTIVE_02", "SUPERV_TUTORIAL_04"},
    {"Timer_RepeatHint05", "TUT_OBJECTIVE_03", "SUPERV_TUTORIAL_05"},
    {"Timer_RepeatHint06", "TUT_OBJECTIVE_04", "SUPERV_TUTORIAL_06"},
    {"Timer_RepeatHint09", "TUT_OBJECTIVE_05", "SUPERV_TUTORIAL_09"},
    {"Timer_RepeatHint11", "TUT_OBJECTIVE_07", "SUPERV_TUTORIAL_11"},
    {"Timer_RepeatHint12", "TUT_OBJECTIVE_08", "SUPERV_TUTORIAL_12"},
    {"Timer_RepeatHint13", "TUT_OBJECTIVE_09", "SUPERV_TUTORIAL_13B"},
    {"Timer_RepeatHint14", "TUT_OBJECTIVE_10", "SUPERV_TUTORIAL_14"},
    {"Timer_RepeatHint15", "TUT_OBJECTIVE_11", "SUPERV_TUTORIAL_15"},
    {"Timer_RepeatHint17", "TUT_OBJECTIVE_12", "SUPERV_TUTORIAL_17"},
    {"Timer_RepeatHint18", "TUT_OBJECTIVE_13", "SUPERV_TUTORIAL_18"},
    {"Timer_RepeatHint19", "TUT_OBJECTIVE_14", "SUPERV_TUTORIAL_19"},
    {"Timer_RepeatHint20", "TUT_OBJECTIVE_15", "SUPERV_TUTORIAL_20"},
    {"Timer_RepeatHint21", "TUT_OBJECTIVE_16", "SUPERV_TUTORIAL_21"},
    {"Timer_RepeatHint22", "TUT_OBJECTIVE_17", "SUPERV_TUTORIAL_22"},
    {"Timer_RepeatHint23", "TUT_OBJECTIVE_19", "SUPERV_TUTORIAL_23"},
    {"Timer_RepeatHint24", "TUT_OBJECTIVE_20", "SUPERV_TUTORIAL_24"},
    {"Timer_RepeatHint26", "TUT_OBJECTIVE_22", "SUPERV_TUTORIAL_26"},
    {"Timer_RepeatHint27", "TUT_OBJECTIVE_24", "SUPERV_TUTORIAL_27"},
};
// The repeat hint that also stops once extinguishing has started.
constexpr const char* kRepeatHintExtinguish = "Timer_RepeatHint13";

// "TUT_OBJECTIVE_<nn>" and "SUPERV_TUTORIAL_<nn>".
struct TextId {
  // The text lives inside the returned object. Passing Objective(2) straight into a call is fine,
  // because the temporary lasts until the full expression ends, but a stored const char* from it
  // would dangle. The longest text in use, such as "SUPERV_TUTORIAL_29", needs 19 of the 32 bytes.
  char text[32];
  operator const char*() const { return text; }
};
// Pads to two digits: 2 gives "TUT_OBJECTIVE_02" and 12 gives "TUT_OBJECTIVE_12".
TextId Objective(int number) {
  TextId id{};
  std::snprintf(id.text, sizeof(id.text), "TUT_OBJECTIVE_%02d", number);
  return id;
}
TextId Hint(int number) {
  TextId id{};
  std::snprintf(id.text, sizeof(id.text), "SUPERV_TUTORIAL_%02d", number);
  return id;
}

// Exact and case-sensitive, unlike the comparisons of timers and commands. A null actor matches no
// name.
bool NameIs(const Actor* actor, const char* name) {
  return actor != nullptr && std::strcmp(actor->GetName().GetText(), name) == 0;
}
bool NameBegins(const Actor* actor, const char* prefix) {
  return actor != nullptr && std::strncmp(actor->GetName().GetText(), prefix, std::strlen(prefix)) == 0;
}

// The text begins with the prefix, ignoring the case of ASCII letters.
bool BeginsNoCase(const char* text, const char* prefix) {
  for (; *prefix != '\0'; ++text, ++prefix) {
    // A text that ends before the prefix does not match. The casts to unsigned char are needed
    // because std::tolower is undefined for negative values other than EOF.
    if (*text == '\0' || std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
      return false;
  }
  return true;
}

// The command goes when the unit has it (a unit without it is no error: the map's units differ).
void RemoveCommandIfPresent(EGenericObject* unit, const char* command) {
  if (unit != nullptr && unit->HasCommand(command)) unit->RemoveCommand(command);
}

eng::Vec4 PositionOf(const EGenericObject* object) {
  return eng::Vec4{object->mPosition.x, object->mPosition.y, object->mPosition.z, 1.0f};
}

EScene* Scene() { return EScene::Get(); }
// An id of -1 means that nothing was found at the set-up, and it gives null without a search. A
// kept id can also outlive its object, so callers test the result each time instead of keeping
// pointers between events.
EGenericObject* FindObject(int32_t id) {
  EScene* scene = Scene();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}
EVehicle* FindVehicle(int32_t id) {
  EScene* scene = Scene();
  return scene != nullptr && id != -1 ? ToVehicle(scene->FindVehicle(id)) : nullptr;
}
EPerson* FindPerson(int32_t id) {
  EScene* scene = Scene();
  return scene != nullptr && id != -1 ? ToPerson(scene->FindPerson(id)) : nullptr;
}
// The cast is unchecked and relies on the scene's liquid lookup returning nothing but Liquid
// objects.
Liquid* FindLiquid(int32_t id) {
  EScene* scene = Scene();
  return scene != nullptr && id != -1 ? static_cast<Liquid*>(scene->FindLiquid(id)) : nullptr;
}

// The ground point below a point: raised by 150 and set to the ground's height below it.
eng::Vec3 GroundPointBelow(const eng::Vec4& point) {
  eng::Vec3 snapped{point.x, point.y, point.z};
  SnapPointToGround(snapped, kGroundSnapOffset);
  return snapped;
}

// The three-dimensional distance of two vectors' x, y and z.
float Distance3(const eng::Vec4& a, const eng::Vec4& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void RecordVector3(MissionRecord& record, eng::Vec4& value) {
  record.Float(value.x);
  record.Float(value.y);
  record.Float(value.z);
  // The fourth component is not stored, so a vector takes 12 bytes; reading puts back the 1 that
  // positions carry.
  if (record.IsReading()) value.w = 1.0f;
}

// A count written as uint32; read back bounded by the bytes each entry needs at least.
bool RecordCount(MissionRecord& record, size_t size, uint32_t& count, int entryBytes, const char* what) {
  // Writing takes the count from the container's size, while reading leaves it to the bounded
  // reader, so that a damaged count cannot ask for a huge allocation.
  if (!record.IsReading()) {
    count = static_cast<uint32_t>(size);
    record.UInt(count);
    return record.IsGood();
  }
  return ReadMissionCount(record.GetArchive(), count, entryBytes, "EMissionTutorial::SerializeFrom", what);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and tuning

const char* EMissionTutorial::TuningKey(Tuning which) { return kTuningRows[which].key; }
float EMissionTutorial::TuningDefault(Tuning which) { return kTuningRows[which].fallback; }

EMissionTutorial::EMissionTutorial() {
  // The fallbacks stand until StartMission opens the tuning file, and they remain when that fails.
  for (int i = 0; i < kTuningCount; ++i) m.tuning[static_cast<size_t>(i)] = kTuningRows[i].fallback;
  m.introCameraSpeed = kDefaultIntroSpeedMetres * kUnitsPerMetre;
  m.transitionTimes.fill(kDefaultTransitionTime);
  // Ids start at -1 because 0 may belong to a real actor. The map then fills in the ones it
  // contains, and the rest stay harmlessly unfound.
  m.ids.fill(-1);
  m.lastDogPath = -1;
}

// The HUD is shared and outlives the mission. StartCameraLessons put the windows' buttons to sleep
// and disabled the navigator's, so they are given back here; otherwise they would stay dead in
// whatever is played next.
EMissionTutorial::~EMissionTutorial() {
  ScriptHud& hud = GetScriptHud();
  for (int window = 0; window < ScriptHud::kLessonWindowCount; ++window) {
    const auto lesson = static_cast<ScriptHud::LessonWindow>(window);
    hud.SetLessonWindowButtonAwake(lesson, "btnOpen", true);
    hud.SetLessonWindowButtonAwake(lesson, "btnClose", true);
  }
  hud.SetNavigatorButtonsEnabled(true);
}

void EMissionTutorial::StartMission() {
  // 1.
  EMission::StartMission();
  // 2. A key missing from an opened file stores 0.0, the reader's value.
  if (mInfo.Open(kTuningFile) || mInfo.IsOpen()) {
    for (int i = 0; i < kTuningCount; ++i) m.tuning[static_cast<size_t>(i)] = mInfo.GetFloat(kTuningRows[i].key);
    // The file gives metres per second and the camera flight takes units, hence the conversion.
    // The transition times below are used as they are read.
    m.introCameraSpeed = mInfo.GetFloat(kIntroSpeedKey) * kUnitsPerMetre;
    for (size_t i = 0; i < m.transitionTimes.size(); ++i) m.transitionTimes[i] = mInfo.GetFloat(kTransitionKeys[i]);
  } else {
    BLConsolePrintf("?Mission tuning file %s not found", kTuningFile);
  }
  EScene* scene = Scene();
  if (scene != nullptr) {
    // 3. Vehicles.
    const ActorRegistry& vehicles = scene->mVehicles;
    for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
      EVehicle* vehicle = ToVehicle(node->mValue);
      if (vehicle == nullptr) continue;
      const int32_t id = node->mKey;
      // Vehicles start out of the player's reach. The lessons later make the fire engine and the
      // lesson helicopter selectable when their turn comes.
      vehicle->mSelectable = false;
      if (!NameIs(vehicle, kZxLargeBoat)) vehicle->SetFunctionEnabled(false);
      if (vehicle->GetFunctionType() == kFirePlaneType) vehicle->Show();
      // Takes the people inside a background car out of the player's reach. With countPolice it
      // also counts them, and OnBackgroundBoardingEnd compares that count with the boardings to
      // decide when the police helicopter leaves.
      auto clearPassengersSelectable = [&](bool countPolice) {
        for (const int32_t passenger : vehicle->GetPassengers()) {
          EGenericObject* person = scene->FindGenericObject(passenger);
          if (person == nullptr) continue;
          person->mSelectable = false;
          if (countPolice) ++m.policeCrewCount;
        }
      };
      if (NameIs(vehicle, kZqCrane1)) {
        m.ids[kCrane1] = id;
      } else if (NameIs(vehicle, kZqCrane2)) {
        m.ids[kCrane2] = id;
      } else if (NameIs(vehicle, kZqBulldozer)) {
        // Starts the bulldozer's endless round: the end of this path makes OnBackgroundPathEnd set
        // the second one, whose end sets this one again.
        vehicle->SetPathByNameW(kZqBulldozerPath1, true, 0.0f);
        m.ids[kBulldozer] = id;
      } else if (NameIs(vehicle, kNameFireCar)) {
        for (const char* command : kFireCarRemovedCommands) RemoveCommandIfPresent(vehicle, command);
        m.ids[kFireCar] = id;
      } else if (NameIs(vehicle, kNameStreetCar)) {
        m.ids[kStreetCar] = id;
      } else if (NameIs(vehicle, kNameStreetFireDepartment)) {
        m.ids[kStreetFireDepartment] = id;
      } else if (NameIs(vehicle, kNameStreetHeli)) {
        // With the free movement commands gone, the lesson's landing goes through "FlyToLanding",
        // which IsCommandAllowed ties to this helicopter and the landing area.
        RemoveCommandIfPresent(vehicle, kMoveTo);
        RemoveCommandIfPresent(vehicle, kFlyTo);
        m.ids[kStreetHeli] = id;
      } else if (NameBegins(vehicle, kHeliPrefixes[kHeliRescue1])) {
        // The position on the map is kept as the home to which FlyHome returns after each round.
        m.helis[kHeliRescue1] = {id, PositionOf(vehicle)};
      } else if (NameBegins(vehicle, kHeliPrefixes[kHeliRescue2])) {
        m.helis[kHeliRescue2] = {id, PositionOf(vehicle)};
      } else if (NameBegins(vehicle, kHeliPrefixes[kHeliSek])) {
        // The seats must hold the crew that the background loop sends aboard.
        vehicle->SetPassengerCapacity(kSekCapacity, false);
        m.helis[kHeliSek] = {id, PositionOf(vehicle)};
      } else if (NameBegins(vehicle, kHeliPrefixes[kHeliTecRescue1])) {
        vehicle->SetPassengerCapacity(kTecCapacity, false);
        m.helis[kHeliTecRescue1] = {id, PositionOf(vehicle)};
      } else if (NameBegins(vehicle, kHeliPrefixes[kHeliTecRescue2])) {
        vehicle->SetPassengerCapacity(kTecCapacity, false);
        m.helis[kHeliTecRescue2] = {id, PositionOf(vehicle)};
      } else if (NameBegins(vehicle, kNameTecRescue1Car)) {
        clearPassengersSelectable(false);
        m.ids[kTecRescue1Car] = id;
      } else if (NameBegins(vehicle, kNameTecRescue2Car)) {
        clearPassengersSelectable(false);
        m.ids[kTecRescue2Car] = id;
      } else if (NameBegins(vehicle, kHeliPrefixes[kHeliPolice])) {
        vehicle->SetPassengerCapacity(kPoliceCapacity, false);
        m.helis[kHeliPolice] = {id, PositionOf(vehicle)};
      } else if (NameBegins(vehicle, kNamePoliceCar)) {
        clearPassengersSelectable(true);
        m.ids[kPoliceCar] = id;
      }
    }
    // 4. Liquids used as markers.
    const ActorRegistry& liquids = scene->mLiquids;
    for (auto* node = liquids.First(); node != nullptr; node = liquids.Next(node)) {
      Actor* actor = node->mValue;
      const bool landing = NameIs(actor, kNameLandingMarker);
      if (!landing && !NameIs(actor, kNameStreetMarker)) continue;
      auto* liquid = static_cast<Liquid*>(actor);
      // Markers begin switched off at their low level. TickMarkerPulse switches one on when its
      // pulsing flag is set.
      liquid->SetActive(false);
      liquid->SetLevel(kMarkerLow);
      if (landing) {
        m.landingMarkerPulsing = false;
        m.ids[kLandingMarker] = node->mKey;
      } else {
        m.streetMarkerPulsing = false;
        m.ids[kStreetMarker] = node->mKey;
      }
    }
    // 5. Persons.
    const ActorRegistry& persons = scene->mPersons;
    for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
      EPerson* person = ToPerson(node->mValue);
      if (person == nullptr) continue;
      const int32_t id = node->mKey;
      person->ClearFlag(OF_ACCESSIBLE);
      RemoveCommandIfPresent(person, kLeadAway);
      RemoveCommandIfPresent(person, kEnterHouse);
      person->SetBehaviour(1);
      // Someone sitting in a vehicle is left alone here. The crews of the technical rescue and
      // police cars already lost the flag in the vehicle pass above.
      if (person->GetVehicle() == nullptr) person->mSelectable = false;
      // A copy: the name lookups below read other persons' names.
      const BLString name = person->GetName();
      if (NameIs(person, kNameDogLeader)) {
        m.ids[kDogLeader] = id;
      } else if (NameIs(person, kNameDog)) {
        m.ids[kDog] = id;
        // Path numbers are kept from 0, so 0 stands for "Zq_Rescue_Dog_Path1", the path the dog is
        // set on here. It keeps the random choice from taking the same path next.
        m.lastDogPath = 0;
        person->SetPathByNameW(kDogPath1, true, 0.0f);
      } else if (NameIs(person, kNameDiver)) {
        person->SetPathByNameW(kDiverPath1, true, 0.0f);
        m.ids[kDiver] = id;
      } else if (NameIs(person, kNameStreetDummy)) {
        m.ids[kStreetDummy] = id;
        // The casualty gets no life drain, because the player may take any amount of time over the
        // lessons that come before the treatment.
        person->mInjuredLifeDrain = 0.0f;
      } else if (person->IsDoctor()) {
        // The doctor's idle timers: no idle animation, and no patient taken up on his own before
        // the lesson hands him the casualty (an idle doctor treats the nearest casualty after
        // five seconds, which would take the lifting and unloading lessons from the player).
        person->mIdleClock = kDoctorIdle;
        person->mIdleTime = kDoctorIdle;
      }
      if (NameBegins(person, kShooterPrefixes[0]) || NameBegins(person, kShooterPrefixes[1])) {
        // A shooter called "SS1" is paired with "SS1_Target" and "SS1_Target_Visible". The
        // targets' own names also begin with the prefix, but they become shooters only if targets
        // with the suffix added once more exist.
        EPerson* target = ToPerson(scene->FindPersonByName((name + kTargetSuffix).GetText()));
        EPerson* visible = ToPerson(scene->FindPersonByName((name + kVisibleTargetSuffix).GetText()));
        if (target != nullptr && visible != nullptr) {
          // The range uses two figures per shooter: the one hidden here moves, and the visible one
          // is put on its position each tick and takes the hits.
          target->HideModel();
          target->SetBehaviour(1);
          visible->SetFlag(OF_SHOOTABLE);
          visible->SetBehaviour(1);
          m.shooters.push_back({id, visible->GetId(), target->GetId()});
        }
      }
      for (const CrewArray crew : {kCrewRescue1, kCrewRescue2, kCrewSek}) {
        if (!NameBegins(person, kHeliPrefixes[crew])) continue;
        person->mSelectable = false;
        // The home is where the map stands the person: hidden, it is parked off the map.
        m.crews[crew].push_back({id, PositionOf(person)});
        // Hidden crew members appear again when SendCrew lets them walk to their helicopter.
        person->Hide();
        if (crew == kCrewSek) {
          person->PlayAnimation("run");
          person->SetEscaping(true, false, false);
        }
        break;
      }
    }
    // 6. Houses.
    const ActorRegistry& houses = scene->mHouses;
    for (auto* node = houses.First(); node != nullptr; node = houses.Next(node)) {
      Actor* house = node->mValue;
      if (NameIs(house, kNameFireHouseBurning)) {
        m.ids[kFireHouseBurning] = node->mKey;
      } else if (NameIs(house, kNameFireHouseCoolable)) {
        // Cooling this house belongs to a later lesson: OnSecondHoseTaken sets the flag, and the
        // cooling timer clears it again.
        if (EGenericObject* object = AsGameObject(house)) object->ClearFlag(OF_COOLABLE);
        m.ids[kFireHouseCoolable] = node->mKey;
      }
    }
    // 7. Objects.
    const ActorRegistry& objects = scene->mObjects;
    for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
      EGenericObject* object = AsGameObject(node->mValue);
      if (object == nullptr) continue;
      const int32_t id = node->mKey;
      // Loose objects lose these flags across the whole map, so that the player has nothing to
      // cool, enter or pull beside the lesson.
      object->ClearFlag(OF_COOLABLE | OF_ACCESSIBLE | OF_PULLABLE);
      if (NameIs(object, kNameDogDigEffect)) {
        object->StopEffects();
        m.ids[kDogDigEffect] = id;
      } else if (NameIs(object, kZqStone1)) {
        // Both cranes' stones begin on side A. Their order in the list is the order in which
        // MoveNextStone lifts them.
        m.lists[kCrane1StackA].push_back(id);
      } else if (NameIs(object, kZqStone2)) {
        m.lists[kCrane2StackA].push_back(id);
      } else if (NameIs(object, kNameIntroHeliDest)) {
        m.ids[kIntroHeliDest] = id;
      } else {
        for (int i = 0; i < 6; ++i) {
          // The destination ids lie next to each other in the helicopters' order, so entry 2,
          // "Heli_SEK_Dest", goes to kHeliRescue1Dest + 2.
          if (NameIs(object, kDestinations[i])) m.ids[static_cast<size_t>(kHeliRescue1Dest + i)] = id;
        }
      }
    }
    // 8. Virtual objects: the stone destinations.
    const ActorRegistry& virtuals = scene->mVirtualObjects;
    for (auto* node = virtuals.First(); node != nullptr; node = virtuals.Next(node)) {
      for (int i = 0; i < 4; ++i) {
        // Left and right of crane 1 come first, then left and right of crane 2, and the four ids
        // must be consecutive in the same order.
        if (NameIs(node->mValue, kStoneDestinations[i]))
          m.ids[static_cast<size_t>(kStoneDestination1Left + i)] = node->mKey;
      }
    }
  }
  // 9. The tutorial never clears its input lock.
  BeginCutscene(0.0f);
  // The lock goes to the mission the host currently runs, and to this object when the host has
  // none yet. SerializeFrom repeats this after a load.
  if (EMission* current = GetMissionHost().GetCurrentMission())
    current->SetInputLock(true);
  else
    SetInputLock(true);
}

void EMissionTutorial::OnGameStarted() { GetScriptHud().ResetTutorialNotice(); }

// ---------------------------------------------------------------------------------------------
// The tick

void EMissionTutorial::Tick() {
  // 1.
  EMission::Tick();
  // 2. The notice answered with OK.
  if (!m.noticeHandled && Game::GetTutorialNoticeResult()) {
    // The notice's answer is polled each tick, so this flag is what keeps the message and the
    // timer from being started again and again. Timer_HBB leads on to the end of the letterbox
    // and, two seconds later, to the camera lessons.
    m.noticeHandled = true;
    QueueMessageNoText(Hint(2));
    ShowInstruction(Hint(2));
    StartOneShot(kTimerHBB, kHbbSeconds);
  }
  // 3. The command button that blinks.
  if (m.blinkHose)
    Game::BlinkCommandButtonByName(kGetFirehose);
  else if (m.shearsOffered)
    Game::BlinkCommandButtonByName(kGetShears);
  // 4.
  if (!m.introStarted) {
    // The intro begins on the first tick and not in StartMission. The flag is part of the save
    // data, so a loaded game does not play the intro again.
    m.introStarted = true;
    StartIntro();
  }
  // 5. The shooting range's visible targets stand where their targets are.
  for (const ShooterRecord& shooter : m.shooters) {
    // Either figure may be missing, and then the pair is left as it is.
    EGenericObject* visible = FindObject(shooter.visibleTarget);
    EGenericObject* target = FindObject(shooter.target);
    if (visible != nullptr && target != nullptr) visible->SetPositionVector(target->mPosition);
  }
  // 6.
  UpdateShooters();
  // 7 to 9.
  TickCameraLessons();
  // 10.
  TickBurningHouse();
  // 11.
  TickMarkerPulse();
}

// Checks the three camera lessons against the position or angles noted when each began. A passed
// lesson starts the timer that leads to the next: moving starts Timer_O03, turning Timer_O04 and
// zooming Timer_CS02. Each watch is armed by the earlier steps, so normally one is active at a
// time.
void EMissionTutorial::TickCameraLessons() {
  EScene* scene = Scene();
  ESceneCamera* camera = scene != nullptr ? scene->mCamera : nullptr;
  if (camera == nullptr) return;
  const eng::Vec4 position = camera->GetPosition();
  const eng::Vec3& angles = camera->GetOrientation();
  const eng::Vec4 rotation{angles.x, angles.y, angles.z, 1.0f};
  // 7. More than 10 units in x or in y.
  if (m.moveWatch && !mObjectives.IsSolved(Objective(2))) {
    // The axes are tested separately: 8 units in x together with 8 in y do not pass, although the
    // way covered is about 11.3 units.
    if (std::fabs(position.x - m.cameraPosition.x) > kCameraLessonThreshold ||
        std::fabs(position.y - m.cameraPosition.y) > kCameraLessonThreshold) {
      // The watch is dropped as well as the objective solved, so the timer is started once.
      m.moveWatch = false;
      mObjectives.SetSolved(Objective(2), true);
      StartOneShot(kTimerO03, m.tuning[kRotateCameraTime]);
      m.cameraPosition = position;
    }
  }
  // 8. A turn by more than 10 degrees.
  if (m.rotateWatch && !mObjectives.IsSolved(Objective(3))) {
    if (Distance3(rotation, m.cameraRotation) > kCameraLessonThreshold) {
      m.rotateWatch = false;
      mObjectives.SetSolved(Objective(3), true);
      StartOneShot(kTimerO04, m.tuning[kMoveCameraZTime]);
      m.cameraRotation = rotation;
    }
  }
  // 9. A height change of more than 10 units; meanwhile the camera turns to yaw 270.
  if (m.zoomWatch && !mObjectives.IsSolved(Objective(4))) {
    if (std::fabs(position.z - m.cameraPosition.z) > kCameraLessonThreshold) {
      m.zoomWatch = false;
      mObjectives.SetSolved(Objective(4), true);
      StartOneShot(kTimerCS02, m.tuning[kStartCutscene02Time]);
      m.cameraPosition = position;
    }
    float yaw = angles.x;
    // Shifts the yaw into the range 90 to 450, so that the turn to 270 takes the shorter way. A
    // yaw of 30 becomes 390 and turns down by 120 degrees instead of up by 240.
    if (yaw < 90.0f) yaw += 360.0f;
    const float off = std::fabs(yaw - kZoomLessonYaw);
    if (off > 0.01f) {
      const float ticks = std::max(1, zq_tickspersecond.GetInt());
      // The step shrinks with the remaining angle but keeps a minimum speed, so the turn slows
      // down and still ends. At 20 ticks per second, 120 degrees off gives a step of 12 degrees,
      // and 3 degrees off gives 0.5. The lower bound of 1 on the tick rate above prevents a
      // division by zero.
      const float step = std::max(2.0f * off, kCameraLessonThreshold) / ticks;
      // The limits stop the last step at the target; without them the yaw would swing around 270
      // and not settle.
      yaw = yaw > kZoomLessonYaw ? std::max(kZoomLessonYaw, yaw - step) : std::min(kZoomLessonYaw, yaw + step);
      // The point looked at is read before the turn and set again after it, so the camera circles
      // the same place instead of swinging its view away.
      const eng::Vec4 lookAt = camera->GetLookAtPoint();
      camera->SetOrientation(yaw, angles.y, angles.z);
      camera->SetLookAtPoint(eng::Vec3{lookAt.x, lookAt.y, lookAt.z});
    }
  }
}

void EMissionTutorial::TickBurningHouse() {
  // Switched on when Timer_BHET expires. From then on the house's fire is cooled by the script,
  // and the lesson does not depend on how well the player's firefighter does.
  if (!m.burningHouseAssist) return;
  EGenericObject* house = FindObject(m.ids[kFireHouseBurning]);
  EFireObject* burning = nullptr;
  if (house != nullptr) {
    // Finds one burning part per tick, searching from the back as IgniteHouse does, so the part
    // lit there is normally the first one met.
    for (auto it = house->mFireObjects.rbegin(); it != house->mFireObjects.rend(); ++it) {
      EFireObject* fire = ToFireObject(*it);
      if (fire != nullptr && fire->mEnergy > 0.0f && fire->IsBurning()) {
        burning = fire;
        break;
      }
    }
  }
  // No burning part left, or no house: the assist switches itself off, so the search does not go
  // on for the rest of the mission.
  if (burning == nullptr) {
    m.burningHouseAssist = false;
    return;
  }
  burning->AddHeat(kAssistHeat, 1.0f, nullptr);
}

// Swings the active marker's level up and down between kMarkerLow and kMarkerHigh. The landing
// marker has priority, so the street marker pulses only once OnLessonHeliLanded has cleared the
// landing flag.
void EMissionTutorial::TickMarkerPulse() {
  int32_t id = -1;
  if (m.landingMarkerPulsing)
    id = m.ids[kLandingMarker];
  else if (m.streetMarkerPulsing)
    id = m.ids[kStreetMarker];
  else
    return;
  Liquid* liquid = FindLiquid(id);
  if (liquid == nullptr) return;
  if (!liquid->IsActive()) liquid->SetActive(true);
  // Scaling by the tick's length keeps the pulse equally fast at any tick rate.
  const float delta = GetMissionHost().GetTickLength() * kMarkerRate;
  float level = liquid->GetLevel();
  if (mMarkerRising) {
    level += delta;
    // The level is set to the exact limit before the direction turns, so a long tick cannot carry
    // it beyond the range.
    if (level >= kMarkerHigh) {
      level = kMarkerHigh;
      mMarkerRising = false;
    }
  } else {
    level -= delta;
    if (level <= kMarkerLow) {
      level = kMarkerLow;
      mMarkerRising = true;
    }
  }
  liquid->SetLevel(level);
}

// ---------------------------------------------------------------------------------------------
// End and texts

int32_t EMissionTutorial::UpdateObjectives() {
  // Set by the last timer, Timer_MC. Until then the mission counts as running, however many
  // objectives are solved.
  if (!m.finished) return 0;
  // The finish step: with the main menu's notice accepted the tutorial leaves by itself. The
  // session ends the mission once this step has returned, then loads the default map.
  if (GetMultiplayerFrontEnd().IsMenuNoticeAccepted() && !IsEndRequested()) {
    // Music and sounds are stopped twice, once before the HUD is hidden and once after it.
    for (int pass = 0; pass < 2; ++pass) {
      if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
      if (EScene* scene = Scene()) scene->StopSounds();
      if (pass == 0) GetScriptHud().HideHud();
    }
    // The IsEndRequested test above keeps this to a single request, since this method goes on
    // being called until the session ends the mission.
    RequestEnd(true);
  }
  return 1;
}

BLWString EMissionTutorial::GetFailReasonText() { return BLWString(u"UNKNOWN"); }
BLWString EMissionTutorial::GetSupervisorFailText() { return BLWString(u"UNKNOWN"); }
BLWString EMissionTutorial::GetSupervisorResultText(float, float, float, float totalRating, float, int32_t, int32_t) {
  // Of the ratings handed in, the comment depends on the total alone.
  return GetResultComment(totalRating);
}

// Triggers play no part here: the lessons advance through path ends, selections, actions and
// timers.
void EMissionTutorial::OnTrigger(const char* triggerName, EGenericObject* object) {
  (void)triggerName;
  (void)object;
}

void EMissionTutorial::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)command;
  (void)unit;
  (void)target;
}

// ---------------------------------------------------------------------------------------------
// Helpers of the steps

void EMissionTutorial::StartOneShot(const char* name, float seconds) {
  // Several steps use the same timer name, for example Timer_CTI in both training cut scenes. The
  // restart makes the full time count from this call.
  mTimers.Add(name, kOneShot, seconds);
  mTimers.Restart(name);
}

void EMissionTutorial::StartRepeatHint(const char* number) {
  const BLString name = BLString(kRepeatHintPrefix) + number;
  // The timer repeats until RepeatHint finds its objective solved and stops it, so the step that
  // solves the objective does not have to stop it.
  mTimers.Add(name.GetText(), kRepeating, kRepeatHintStart);
  mTimers.Restart(name.GetText());
}

void EMissionTutorial::ShowInstruction(const char* textId) {
  const float width = GetSupervisorHost().GetScreenWidth();
  Game::ShowInstruction(textId, width * 0.5f - kInstructionOffset, -1.0f);
}

void EMissionTutorial::HideInstruction() { Game::CloseInstruction(0); }

// Fixes the meaning of the permission numbers that other steps pass directly: 0 scrolling, 1
// zooming, 2 rotating and 3 entry.
void EMissionTutorial::SetCameraSwitches(bool scroll, bool zoom, bool rotate, bool entry) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  game->SetCameraPermission(0, scroll);
  game->SetCameraPermission(1, zoom);
  game->SetCameraPermission(2, rotate);
  game->SetCameraPermission(3, entry);
}

void EMissionTutorial::CameraInputOff() {
  SetCameraSwitches(false, false, false, false);
  CameraKeyState& keys = GetKeyActionState().camera;
  // Withdrawing the permissions does not clear speeds already set by held keys; zeroing them stops
  // a movement that is under way.
  keys.rotationSpeed = keys.zoomSpeed = keys.scrollForward = keys.scrollSideways = 0.0f;
}

void EMissionTutorial::OpenHudAfterCutscene() {
  ScriptHud& hud = GetScriptHud();
  hud.OpenLessonWindow(ScriptHud::kLessonNavigator, kNavigatorOpenSeconds);
  hud.OpenLessonWindow(ScriptHud::kLessonInfoBar, kInfoBarOpenSeconds);
  hud.OpenLessonWindow(ScriptHud::kLessonObjectives, kObjectivesOpenSeconds);
}

// Both ends are included: 1 and 4 remove objectives 01 to 04. Finished lessons are cleared in
// blocks like this, so that the list stays short.
void EMissionTutorial::RemoveObjectives(int first, int last) {
  for (int number = first; number <= last; ++number) mObjectives.Remove(Objective(number));
}

void EMissionTutorial::SetListSelectable(IdList list, bool selectable, bool highlighted) {
  for (const int32_t id : m.lists[list]) {
    EGenericObject* person = FindObject(id);
    if (person == nullptr) continue;
    person->mSelectable = selectable;
    // The highlight is only ever switched on here. Passing false leaves an existing one, which
    // goes out when the person is selected.
    if (highlighted) person->SetTutorialHighlight(true);
  }
}

void EMissionTutorial::QueueMessageNoText(const char* name) {
  if (ESupervisor* supervisor = ESupervisor::Get())
    supervisor->QueueMessageWithoutText(BLWString(name));
  else
    GetSessionHost().QueueSupervisorMessage(BLWString(name));
  // The observer is told by either route, whether the supervisor exists or the session host took
  // the message.
  GetMissionObserver().OnSupervisorMessage(name);
}

bool EMissionTutorial::IsSupervisorBusy() {
  if (const ESupervisor* supervisor = ESupervisor::Get()) {
    // Waiting messages count as busy too, so a repeated hint does not line up behind other speech.
    return supervisor->GetQueuedCount() > 0 || supervisor->IsHintPlaying() || GetSupervisorHost().IsWindowBusy();
  }
  const SessionHost& session = GetSessionHost();
  return session.IsSupervisorHintPlaying() || session.IsSupervisorWindowBusy();
}

// ---------------------------------------------------------------------------------------------
// Timers and camera moves

void EMissionTutorial::OnTimer(const char* name, float seconds) {
  if (name == nullptr) return;
  // Names are compared without regard to case. Each expiry is checked against the fixed names
  // first, and the repeat hints' common prefix is tested last.
  auto is = [name](const char* timer) { return BLAnsiCompareNoCase(name, timer) == 0; };
  // 5. The camera-move lesson.
  if (is(kTimerO02)) {
    ScriptHud& hud = GetScriptHud();
    hud.SetLessonWindowButtonAwake(ScriptHud::kLessonObjectives, "btnOpen", false);
    hud.SetLessonWindowButtonAwake(ScriptHud::kLessonObjectives, "btnClose", true);
    // The first objective asks nothing of the player: it counts as solved when its time is up.
    mObjectives.SetSolved(Objective(1), true);
    if (EScene* scene = Scene(); scene != nullptr && scene->mCamera != nullptr) {
      m.cameraPosition = scene->mCamera->GetPosition();
      // Kept apart from the comparison position, which changes as lessons are passed. ReturnCamera
      // flies back to this point before the rotation lesson.
      m.cameraReturn = m.cameraPosition;
    }
    m.moveWatch = true;
    mObjectives.Add(Objective(2));
    PlayHint(Hint(4));
    StartRepeatHint("04");
    if (Game* game = Game::Get()) {
      // The move lesson frees scrolling and entry; zooming and rotating stay locked until their
      // own lessons.
      game->SetCameraPermission(0, true);
      game->SetCameraPermission(3, true);
    }
    return;
  }
  // 14. The fire engine is empty: the house burns. The later names do not match it.
  if (is(kTimerFFLC)) {
    mObjectives.SetSolved(Objective(6), true);
    PlayHint(Hint(10));
    IgniteHouse();
    PlayHint(Hint(11));
    mObjectives.Add(Objective(7));
    // Arms the next step: the next selection of a firefighter then goes to OnFirefighterSelected.
    m.firefighterLesson = true;
    StartRepeatHint("11");
    const std::vector<int32_t>& crew = m.lists[kFireEngineCrew];
    // One firefighter is released and highlighted, the first to have left the engine. The other
    // stays out of reach until the second-hose lesson.
    if (!crew.empty()) {
      if (EGenericObject* first = FindObject(crew.front())) {
        first->mSelectable = true;
        first->SetTutorialHighlight(true);
      }
    }
  }
  if (is(kTimerO03)) {
    ReturnCamera();
    return;
  }
  // 8. The zoom lesson.
  if (is(kTimerO04)) {
    if (EScene* scene = Scene(); scene != nullptr && scene->mCamera != nullptr)
      m.cameraPosition = scene->mCamera->GetPosition();
    m.zoomWatch = true;
    mObjectives.Add(Objective(4));
    PlayHint(Hint(6));
    StartRepeatHint("06");
    // The rotation is about to be locked, so a turn still running from a held key must be stopped
    // here.
    GetKeyActionState().camera.rotationSpeed = 0.0f;
    if (Game* game = Game::Get()) {
      game->SetCameraPermission(2, false);
      game->SetCameraPermission(1, true);
    }
    return;
  }
  if (is(kTimerCS02)) {
    StartFireCutscene();
    return;
  }
  if (is(kTimerFCELTD)) {
    PlayHint(Hint(8));
    return;
  }
  // 19.
  if (is(kTimerBHET)) {
    if (EGenericObject* house = FindObject(m.ids[kFireHouseBurning])) {
      house->ClearFlag(OF_COOLABLE);
      // The objective below counts as solved at once, while TickBurningHouse puts out what still
      // burns during the following ticks.
      m.burningHouseAssist = true;
    }
    mObjectives.SetSolved(Objective(9), true);
    return;
  }
  // 17. The second-hose lesson.
  if (is(kTimerGTNTAFHBTETBH)) {
    m.progress[kSecondHoseLessonStarted] = true;
    PlayHint(Hint(14));
    mObjectives.Add(Objective(10));
    StartRepeatHint("14");
    for (const int32_t id : m.lists[kFireEngineCrew]) {
      EPerson* person = FindPerson(id);
      // Whoever already holds a hose is skipped, so the offer goes to the crew member who has yet
      // to take one.
      if (person == nullptr || (person->mEquipment & EQUIP_FIREHOSE) != 0) continue;
      person->mSelectable = true;
      person->SetTutorialHighlight(true);
    }
    // OnFirstHoseTaken withdrew the hose command; IsCommandOffered shows it again from here on.
    m.hoseOffered = true;
    return;
  }
  // 20.
  if (is(kTimerCHCT)) {
    // The cooling lesson ends by time and not by the house's temperature. Timer_CS03 then leads to
    // the accident cut scene.
    if (EGenericObject* house = FindObject(m.ids[kFireHouseCoolable])) house->ClearFlag(OF_COOLABLE);
    mObjectives.SetSolved(Objective(11), true);
    StartOneShot(kTimerCS03, m.tuning[kStartCutscene03Time]);
    return;
  }
  if (is(kTimerCS03)) {
    StartAccidentCutscene();
    return;
  }
  if (is(kTimerFCS)) {
    StartFinalCutscene();
    return;
  }
  // 37.
  if (is(kTimerOEOFCS)) {
    HideInstruction();
    // Fifteen seconds after the final cut scene began. The fade starts Timer_MC, whose expiry five
    // seconds later marks the mission as finished.
    StartFinalFade();
    return;
  }
  // 38.
  if (is(kTimerMC)) {
    m.finished = true;
    return;
  }
  // 3.
  if (is(kTimerSMAICTF)) {
    HideInstruction();
    // The sequence now stands still until the player answers; Tick polls for the answer. The test
    // avoids opening a second notice over the first.
    if (!GetScriptHud().IsTutorialNoticeOpen()) Game::ShowTutorialNotice("TUTORIAL_NOTICE");
    return;
  }
  if (is(kTimerHBB)) {
    HideInstruction();
    // The letterbox opened in StartMission ends here, and the short Timer_ECI leaves a pause
    // before the HUD opens for the lessons.
    EndLetterbox(0.0f);
    StartOneShot(kTimerECI, kEciSeconds);
    return;
  }
  if (is(kTimerECI)) {
    StartCameraLessons();
    return;
  }
  if (is(kTimerCTI)) {
    HideInstruction();
    return;
  }
  if (BeginsNoCase(name, kRepeatHintPrefix)) RepeatHint(name, seconds);
}

// Handles the expiry of a repeat hint. A busy supervisor leaves the timer untouched, so it tries
// again at the next expiry, and a name without a row changes nothing but its period.
void EMissionTutorial::RepeatHint(const char* name, float seconds) {
  // 1. The supervisor talks: try again after the period.
  if (IsSupervisorBusy()) return;
  // 2. The first expiry only lengthens the period.
  if (seconds < kRepeatHintExtendBelow) {
    // The hint was just spoken when the timer began, so the first expiry stays silent and makes
    // the period longer. The hint is repeated from the next expiry on.
    mTimers.AddTime(name, kRepeatHintExtra);
    return;
  }
  // 3.
  for (const RepeatHintRow& row : kRepeatHints) {
    if (BLAnsiCompareNoCase(name, row.timer) != 0) continue;
    // The extinguishing hint tells the player to start something that is already under way once
    // this flag is set, although its objective is solved much later.
    const bool extinguishing = BLAnsiCompareNoCase(row.timer, kRepeatHintExtinguish) == 0 && m.extinguishingStarted;
    if (mObjectives.IsSolved(row.objective) || extinguishing)
      mTimers.Stop(name);
    else
      PlayHint(row.hint);
    return;
  }
}

void EMissionTutorial::OnCameraMoveFinished() {
  // The step says which flight has just ended: 1 the intro, 2 the return before the rotation
  // lesson, 3 to 5 the fire shots and 6 to 8 the accident shots. Outside these it is 0, and camera
  // moves from elsewhere are ignored.
  switch (m.cutsceneStep) {
    case 1: {  // 2. The intro flight ended.
      if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
      GetScriptHud().HideHud();
      QueueMessageNoText(Hint(1));
      ShowInstruction(Hint(1));
      CameraInputOff();
      EScene* scene = Scene();
      EGenericObject* heli = scene != nullptr ? AsGameObject(scene->FindVehicleByName(kIntroHeli)) : nullptr;
      EGenericObject* dest = FindObject(m.ids[kIntroHeliDest]);
      if (heli != nullptr && dest != nullptr) {
        // The destination object may stand above the ground, so the helicopter is sent to the
        // ground point below it.
        const eng::Vec3 ground = GroundPointBelow(PositionOf(dest));
        heli->PushAction<EActionFlyTo>(APM_REPLACE, ground.x, ground.y, ground.z, false, 0.0f);
      }
      StartOneShot(kTimerSMAICTF, kSmaictfSeconds);
      m.cutsceneStep = 0;
      break;
    }
    case 2:
      StartRotateLesson();
      break;
    case 3:  // 10.
      // The camera lessons' objectives disappear while the cut scene hides the change from the
      // player.
      RemoveObjectives(1, 4);
      if (EScene* scene = Scene())
        scene->PlayCameraPoint(BLString(kFireCameraPoints[1]), m.transitionTimes[1], true, false);
      m.cutsceneStep = 4;
      break;
    case 4:  // 11.
      if (EScene* scene = Scene())
        scene->PlayCameraPoint(BLString(kFireCameraPoints[2]), m.transitionTimes[2], true, false);
      m.cutsceneStep = 5;
      break;
    case 5:
      EndFireCutscene();
      break;
    case 6:  // 22.
      RemoveObjectives(10, 11);
      // The accident's actors start moving between the first and the second shot, so that they are
      // under way when the camera arrives.
      StartAccidentScene();
      if (EScene* scene = Scene())
        scene->PlayCameraPoint(BLString(kAccidentCameraPoints[1]), m.transitionTimes[4], true, false);
      m.cutsceneStep = 7;
      break;
    case 7:  // 23.
      if (EScene* scene = Scene())
        scene->PlayCameraPoint(BLString(kAccidentCameraPoints[2]), m.transitionTimes[5], true, false);
      m.cutsceneStep = 8;
      break;
    case 8:
      EndAccidentCutscene();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// The lesson sequence

void EMissionTutorial::StartIntro() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, true);
  if (EScene* scene = Scene()) scene->StartCameraFlight(kIntroFlight, m.introCameraSpeed, m.introCameraSpeed);
  // Without this step number the end of the flight would be ignored and the tutorial would stop
  // after the intro.
  m.cutsceneStep = 1;
  StartBackground();
  GetScriptHud().SetHeliCameraIconAwake(false);
}

void EMissionTutorial::StartBackground() {
  // Each loop needs one push; afterwards it runs from its own events. The two rescue crews start
  // walking, the special-unit helicopter first makes a flight to its own home, and the three cars
  // drive in.
  MoveNextStone(m.ids[kCrane1]);
  MoveNextStone(m.ids[kCrane2]);
  RunRescueHeli1();
  RunRescueHeli2();
  RunSekHeli();
  RunTecCar1(true);
  RunTecCar2(true);
  RunPoliceCar(true);
}

void EMissionTutorial::StartCameraLessons() {
  ScriptHud& hud = GetScriptHud();
  hud.OpenLessonWindow(ScriptHud::kLessonNavigator, kNavigatorOpenSeconds);
  // From here the windows' state belongs to the lessons: navigator and window buttons are dead, so
  // the player cannot close what a hint is about to explain.
  hud.SetNavigatorButtonsEnabled(false);
  hud.OpenLessonWindow(ScriptHud::kLessonInfoBar, 0.0f);
  hud.OpenLessonWindow(ScriptHud::kLessonObjectives, kObjectivesOpenSeconds);
  hud.SetWindowShown(ScriptHud::kCommandPanel, true);
  // StartIntro put this icon to sleep for the length of the intro.
  hud.SetHeliCameraIconAwake(true);
  for (int window = 0; window < ScriptHud::kLessonWindowCount; ++window) {
    const auto lesson = static_cast<ScriptHud::LessonWindow>(window);
    hud.SetLessonWindowButtonAwake(lesson, "btnOpen", false);
    hud.SetLessonWindowButtonAwake(lesson, "btnClose", false);
  }
  PlayHint(Hint(3));
  mObjectives.Add(Objective(1));
  StartOneShot(kTimerO02, m.tuning[kMoveCameraXYTime]);
}

void EMissionTutorial::ReturnCamera() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  EScene* scene = Scene();
  if (scene != nullptr && scene->mCamera != nullptr) {
    // The present angles are used as the target, so the flight moves the camera back without
    // turning it. The rotation lesson then begins from a view the player chose.
    const eng::Vec3& angles = scene->mCamera->GetOrientation();
    scene->AddCameraMove(m.cameraReturn, eng::Vec4{angles.x, angles.y, angles.z, 1.0f}, kReturnSeconds, true, false);
  }
  m.cutsceneStep = 2;
}

void EMissionTutorial::StartRotateLesson() {
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  m.cutsceneStep = 0;
  m.rotateWatch = true;
  mObjectives.Add(Objective(3));
  PlayHint(Hint(5));
  StartRepeatHint("05");
  if (Game* game = Game::Get()) {
    // Exactly one kind of movement is taught at a time: scrolling and entry are locked and
    // rotating is freed.
    game->SetCameraPermission(0, false);
    game->SetCameraPermission(3, false);
    game->SetCameraPermission(2, true);
  }
  CameraKeyState& keys = GetKeyActionState().camera;
  keys.rotationSpeed = keys.zoomSpeed = keys.scrollForward = keys.scrollSideways = 0.0f;
  if (EScene* scene = Scene(); scene != nullptr && scene->mCamera != nullptr) {
    const eng::Vec3& angles = scene->mCamera->GetOrientation();
    // Noted after the return flight has ended, so that flight cannot count as the player's turn.
    m.cameraRotation = eng::Vec4{angles.x, angles.y, angles.z, 1.0f};
  }
}

void EMissionTutorial::StartFireCutscene() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = Scene())
    scene->PlayCameraPoint(BLString(kFireCameraPoints[0]), m.transitionTimes[0], true, false);
  m.cutsceneStep = 3;
  if (EGenericObject* car = FindObject(m.ids[kFireCar])) {
    // The engine drives in during the cut scene. Its arrival at the path's end, and not the end of
    // the cut scene, starts the next lesson through OnPathEnd.
    car->SetPathByNameW(kFireCarPath, true, 0.0f);
    StartOneShot(kTimerFCELTD, m.tuning[kHint08Delay]);
  }
  // Voice and text are separate here: the text stays on the screen until Timer_CTI hides it after
  // eight seconds, however long the voice lasts.
  PlayHintVoice(Hint(7));
  ShowInstruction(Hint(7));
  StartOneShot(kTimerCTI, kCtiSeconds);
}

void EMissionTutorial::EndFireCutscene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  m.cutsceneStep = 0;
  OpenHudAfterCutscene();
  // The camera stays locked until OnFireEngineArrived frees all four permissions. The accident cut
  // scene has no such step and leaves the camera free.
  CameraInputOff();
}

void EMissionTutorial::IgniteHouse() {
  EGenericObject* house = FindObject(m.ids[kFireHouseBurning]);
  if (house == nullptr) return;
  for (auto it = house->mFireObjects.rbegin(); it != house->mFireObjects.rend(); ++it) {
    EFireObject* fire = ToFireObject(*it);
    // Parts without energy or already burning are passed over, and a single part is lit, so that
    // the fire stays small enough for one firefighter.
    if (fire != nullptr && fire->mEnergy > 0.0f && !fire->IsBurning()) {
      fire->Ignite();
      break;
    }
  }
  // The house becomes a target for water. Timer_BHET takes the flag away again.
  house->SetFlag(OF_COOLABLE);
}

void EMissionTutorial::StartAccidentCutscene() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = Scene())
    scene->PlayCameraPoint(BLString(kAccidentCameraPoints[0]), m.transitionTimes[3], true, false);
  m.cutsceneStep = 6;
  PlayHintVoice(Hint(16));
  ShowInstruction(Hint(16));
  StartOneShot(kTimerCTI, kCtiSeconds);
}

// Sends the lesson helicopter in along its path and lets the crew of the street's fire engine get
// out. The end of the flight reaches OnLessonHeliArrived through OnActionEnd.
void EMissionTutorial::StartAccidentScene() {
  EScene* scene = Scene();
  if (scene == nullptr) return;
  // The lesson helicopter flies in along its path.
  EGenericObject* heli = FindObject(m.ids[kStreetHeli]);
  Actor* path = scene->FindPathByNonEmptyName(kStreetHeliPath);
  if (heli != nullptr && path != nullptr) {
    auto init = [&](EAction& action) { return static_cast<EActionFlyTo&>(action).InitAlongPath(heli, path, true); };
    EActionList::Initializer initializer;
    // The initializer holds a bare pointer to the local lambda, so it can be used only while this
    // function runs and must not be kept for later.
    initializer.context = &init;
    initializer.call = [](void* context, EAction& action) { return (*static_cast<decltype(init)*>(context))(action); };
    // Asking first avoids creating an action that the helicopter would refuse.
    if (!EActionList::Refuses(*heli, APM_REPLACE, EActionFlyTo::kRefusedWhileRagdoll))
      EActionList::Push(*heli, APM_REPLACE, EActionFlyTo::kRefusedWhileRagdoll, std::make_unique<EActionFlyTo>(),
                        initializer);
  }
  // The street crew gets out and waits for the lesson.
  if (EVehicle* department = FindVehicle(m.ids[kStreetFireDepartment])) {
    // A copy, because people leaving the vehicle may change the list being walked.
    const std::vector<int32_t> passengers = department->GetPassengers();
    for (const int32_t id : passengers) {
      EGenericObject* person = scene->FindGenericObject(id);
      if (person == nullptr) continue;
      person->PushActionLeaveCar(APM_REPLACE, department, 0, 0);
      // Without these commands the crew stays where it gets out. The firefighter who later lifts
      // the casualty is given "MoveTo" back in OnActionEnd.
      RemoveCommandIfPresent(person, kMoveTo);
      RemoveCommandIfPresent(person, kEnterCar);
      RemoveCommandIfPresent(person, kEnterHouse);
      person->mSelectable = false;
      m.lists[kStreetCrew].push_back(id);
    }
  }
}

void EMissionTutorial::EndAccidentCutscene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  m.cutsceneStep = 0;
  OpenHudAfterCutscene();
}

void EMissionTutorial::StartFinalCutscene() {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  QueueMessageNoText(Hint(29));
  ShowInstruction(Hint(29));
  StartOneShot(kTimerOEOFCS, kOeofcsSeconds);
}

void EMissionTutorial::StartFinalFade() {
  // The fade is held for four seconds and Timer_MC runs for five, so the picture is dark before
  // the mission reports its end.
  if (GameCamera* camera = GetCameraController()) camera->StartLetterbox(0.0f, true, kFinalFadeHold);
  StartOneShot(kTimerMC, kMcSeconds);
}

// ---------------------------------------------------------------------------------------------
// The steps the player's deeds enter

void EMissionTutorial::OnFireEngineArrived() {
  // The progress flags follow this pattern throughout: a step first checks that it has not run
  // and, where needed, that its predecessor has, since the same event can arrive more than once.
  if (m.progress[kFireEngineArrived]) return;
  if (EGenericObject* car = FindObject(m.ids[kFireCar])) car->mSelectable = true;
  m.progress[kFireEngineArrived] = true;
  PlayHint(Hint(9));
  mObjectives.Add(Objective(5));
  StartRepeatHint("09");
  // The camera lessons are over, and the player has the whole camera from here on.
  SetCameraSwitches(true, true, true, true);
}

void EMissionTutorial::OnFirefighterSelected() {
  // Cleared on entry, so selecting a firefighter again does not repeat the lesson.
  if (!m.firefighterLesson) return;
  m.firefighterLesson = false;
  mObjectives.SetSolved(Objective(7), true);
  m.progress[kHoseLessonStarted] = true;
  PlayHint(Hint(12));
  mObjectives.Add(Objective(8));
  StartRepeatHint("12");
  m.blinkHose = true;
  m.hoseOffered = true;
}

void EMissionTutorial::OnSecondHoseTaken() {
  if (!m.progress[kSecondHoseLessonStarted] || m.progress[kSecondHoseTaken]) return;
  mObjectives.SetSolved(Objective(10), true);
  // These objectives belong to the first fire. The extinguishing hint does not depend on objective
  // 09 being solved, because it also stops by the extinguishing flag.
  RemoveObjectives(5, 9);
  m.progress[kSecondHoseTaken] = true;
  PlayHint(Hint(15));
  mObjectives.Add(Objective(11));
  StartRepeatHint("15");
  m.hoseOffered = false;
  if (EGenericObject* house = FindObject(m.ids[kFireHouseCoolable])) house->SetFlag(OF_COOLABLE);
}

void EMissionTutorial::OnLessonHeliArrived() {
  if (m.progress[kHeliArrived]) return;
  if (EGenericObject* heli = FindObject(m.ids[kStreetHeli])) {
    heli->mSelectable = true;
    // Taken away until the landing, so that the crew cannot be let out before it has been taught;
    // OnLessonHeliLanded adds it again.
    RemoveCommandIfPresent(heli, "EmptyCar");
  }
  m.progress[kHeliArrived] = true;
  PlayHint(Hint(17));
  mObjectives.Add(Objective(12));
  StartRepeatHint("17");
}

void EMissionTutorial::OnLessonHeliSelected() {
  // Solved anew at each selection, because deselecting the helicopter before it has landed opens
  // this objective again. The rest of the step runs once.
  mObjectives.SetSolved(Objective(12), true);
  if (m.heliSelectedOnce) return;
  m.heliSelectedOnce = true;
  m.landingMarkerPulsing = true;
  m.progress[kHeliSelected] = true;
  PlayHint(Hint(18));
  mObjectives.Add(Objective(13));
  StartRepeatHint("18");
}

void EMissionTutorial::OnLessonHeliLanded() {
  if (!m.heliSelectedOnce || m.progress[kHeliLanded]) return;
  m.landingMarkerPulsing = false;
  // Clearing the pulsing flag just stops the level from changing, so the marker must also be
  // switched off.
  if (Liquid* marker = FindLiquid(m.ids[kLandingMarker])) marker->SetActive(false);
  if (EGenericObject* heli = FindObject(m.ids[kStreetHeli])) {
    // The helicopter is to stay on the landing area for the following lessons, so its flying
    // commands go and emptying it becomes possible.
    RemoveCommandIfPresent(heli, kFlyTo);
    RemoveCommandIfPresent(heli, "FlyToLanding");
    heli->AddCommand("EmptyCar", true);
  }
  // The player may have deselected the helicopter during the flight, which reopened objective 12.
  mObjectives.SetSolved(Objective(12), true);
  mObjectives.SetSolved(Objective(13), true);
  m.progress[kHeliLanded] = true;
  PlayHint(Hint(19));
  mObjectives.Add(Objective(14));
  StartRepeatHint("19");
}

void EMissionTutorial::OnLessonHeliEmptied() {
  if (!m.progress[kHeliLanded] || m.progress[kHeliEmptied]) return;
  mObjectives.SetSolved(Objective(14), true);
  PlayHint(Hint(20));
  m.progress[kHeliEmptied] = true;
  // The helicopter has no part in the next lessons. OnParamedicLifted makes it selectable again
  // when the casualty must be taken aboard.
  if (EGenericObject* heli = FindObject(m.ids[kStreetHeli])) heli->mSelectable = false;
  mObjectives.Add(Objective(15));
  StartRepeatHint("20");
  m.shearsOffered = true;
  const std::vector<int32_t>& crew = m.lists[kStreetCrew];
  if (!crew.empty()) {
    // One member of the street crew is released for taking the shears; SetListSelectableIf
    // releases the others once the car has been cut open.
    if (EGenericObject* first = FindObject(crew.front())) {
      first->mSelectable = true;
      first->SetTutorialHighlight(true);
    }
  }
}

void EMissionTutorial::OnJawsTaken() {
  if (!m.progress[kHeliEmptied] || m.progress[kJawsTaken]) return;
  m.progress[kJawsTaken] = true;
  PlayHint(Hint(21));
  mObjectives.SetSolved(Objective(15), true);
  mObjectives.Add(Objective(16));
  StartRepeatHint("21");
  m.shearsOffered = false;
}

void EMissionTutorial::OnCarCutOpen() {
  if (!m.progress[kJawsTaken] || m.progress[kCarCutOpen]) return;
  PlayHint(Hint(22));
  m.progress[kCarCutOpen] = true;
  mObjectives.SetSolved(Objective(16), true);
  mObjectives.Add(Objective(17));
  StartRepeatHint("22");
  if (EPerson* casualty = FindPerson(m.ids[kStreetDummy])) {
    casualty->mSelectable = true;
    // Sets the casualty to 60 percent of full life, for example 60 of 100, so that there is
    // something left for the doctor to treat.
    casualty->mLife = 0.6f * casualty->mMaxLife;
  }
}

void EMissionTutorial::OnCasualtyFirefighterChosen() {
  // Set apart from the progress flags: the choice comes from a selection and the lifting from an
  // action, and either one may be the next event to arrive.
  if (!m.progress[kCarCutOpen] || m.firefighterChosen) return;
  RemoveObjectives(12, 16);
  m.firefighterChosen = true;
  mObjectives.SetSolved(Objective(17), true);
  mObjectives.Add(Objective(18));
}

void EMissionTutorial::OnCasualtyLifted() {
  if (!m.progress[kCarCutOpen] || m.progress[kCasualtyLifted]) return;
  PlayHint(Hint(23));
  // The landing marker stopped at the landing, so the pulse now goes to the street marker, where
  // the casualty is to be laid down.
  m.streetMarkerPulsing = true;
  m.progress[kCasualtyLifted] = true;
  mObjectives.SetSolved(Objective(18), true);
  mObjectives.Add(Objective(19));
  StartRepeatHint("23");
}

void EMissionTutorial::OnCasualtyUnloaded() {
  if (!m.progress[kCasualtyLifted] || m.progress[kCasualtyUnloaded]) return;
  if (Liquid* marker = FindLiquid(m.ids[kStreetMarker])) marker->SetActive(false);
  // Forgetting the marker ends its pulse; -1 is no actor, where 0 could be one.
  m.ids[kStreetMarker] = -1;
  mObjectives.SetSolved(Objective(19), true);
  m.progress[kCasualtyUnloaded] = true;
  PlayHint(Hint(24));
  mObjectives.Add(Objective(20));
  StartRepeatHint("24");
  SetListSelectable(kStreetCrew, false, false);
}

void EMissionTutorial::OnDoctorChosen() {
  if (!m.progress[kCasualtyUnloaded] || m.doctorChosen) return;
  m.doctorChosen = true;
  mObjectives.SetSolved(Objective(20), true);
  mObjectives.Add(Objective(21));
}

void EMissionTutorial::OnTreatmentThreeQuarters() {
  if (m.progress[kTreatmentThreeQuarters]) return;
  mObjectives.SetSolved(Objective(21), true);
  m.progress[kTreatmentThreeQuarters] = true;
  PlayHint(Hint(26));
  // Clears the casualty's finished objectives. Objective 21 stays visible beside the new one.
  RemoveObjectives(17, 20);
  mObjectives.Add(Objective(22));
  StartRepeatHint("26");
}

void EMissionTutorial::OnParamedicChosen() {
  if (!m.progress[kTreatmentThreeQuarters] || m.paramedicChosen) return;
  m.paramedicChosen = true;
  mObjectives.SetSolved(Objective(22), true);
  mObjectives.Add(Objective(23));
}

void EMissionTutorial::OnParamedicLifted() {
  // Reached for any lifting of the casualty after the first, so the guard matters: a firefighter
  // picking him up again before the treatment has got far enough changes nothing.
  if (!m.progress[kTreatmentThreeQuarters] || m.progress[kCasualtyLiftedByParamedic]) return;
  PlayHint(Hint(27));
  m.progress[kCasualtyLiftedByParamedic] = true;
  mObjectives.SetSolved(Objective(23), true);
  mObjectives.Add(Objective(24));
  StartRepeatHint("27");
  if (EGenericObject* heli = FindObject(m.ids[kStreetHeli])) heli->mSelectable = true;
}

void EMissionTutorial::OnParamedicAboard() {
  if (!m.progress[kCasualtyLiftedByParamedic] || m.progress[kParamedicAboard]) return;
  PlayHint(Hint(28));
  m.progress[kParamedicAboard] = true;
  mObjectives.SetSolved(Objective(24), true);
  CameraInputOff();
  if (EGenericObject* heli = FindObject(m.ids[kStreetHeli])) {
    const eng::Vec3 at = heli->mPosition;
    // The helicopter leaves diagonally, 5000 units or 100 metres along x and along y, keeping the
    // height value of its present position. It is taken from the player at the same moment.
    heli->PushAction<EActionFlyTo>(APM_REPLACE, at.x + 5000.0f, at.y + 5000.0f, at.z, false, 1.0f);
    heli->mSelectable = false;
    heli->SetControllable(false, false);
  }
  StartOneShot(kTimerFCS, m.tuning[kFinalCutsceneTime]);
}

// ---------------------------------------------------------------------------------------------
// The player's deeds: paths, crews, selections and commands

namespace {

bool IsClass(const char* className, const char* name) { return className != nullptr && std::strcmp(className, name) == 0; }

bool SameNoCase(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  // Both texts must end together: "Cool" and "Cooling" run equal for four letters but are
  // different.
  return *a == *b;
}

// The test for -1 keeps an actor that the map lacks from matching anything by accident.
bool IsId(const EGenericObject* object, int32_t id) { return object != nullptr && id != -1 && object->GetId() == id; }

// The persons' resistance value the fire-engine crew gets raised while it is script-moved.
constexpr int kCrewResistanceSlot = 1;
// Set on the fire engine's crew in OnLeaveCarStarted, in the place given by the slot above.
constexpr float kCrewResistance = 999999.0f;

}  // namespace

// The fire engine's path belongs to the lessons; other paths go on to the background loops by
// name.
int32_t EMissionTutorial::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)object;
  if (NameIs(path, "Fire_Car_Path")) {
    OnFireEngineArrived();
  } else if (path != nullptr) {
    OnBackgroundPathEnd(path->GetName().GetText());
  }
  return 0;
}

void EMissionTutorial::OnVehicleCreated(EGenericObject* vehicle, std::vector<BLString>& crew) {
  if (NameIs(vehicle, "Fire_Car")) {
    // Two firefighters are needed, because the second-hose lesson looks for a crew member who has
    // no hose yet. Whatever crew was listed before is replaced.
    crew.assign(2, BLString("FIREFIGHTERMASK"));
  } else if (NameIs(vehicle, "Street_Fire_Department")) {
    crew.assign(2, BLString("FIREFIGHTER"));
  } else {
    // The background's helicopters come empty: their seats are for the crews they shuttle.
    for (const char* prefix : kHeliPrefixes) {
      if (NameBegins(vehicle, prefix)) crew.clear();
    }
  }
}

// Permits each selection and uses the question as the event that tells the lessons what the player
// has selected. So it has side effects, and a call that is not followed by a selection still
// advances them.
bool EMissionTutorial::IsSelectionAllowed(EGenericObject* unit) {
  if (unit == nullptr) return true;
  if (ToVehicle(unit) != nullptr) {
    if (!m.fireEngineSelected && IsId(unit, m.ids[kFireCar])) {
      m.fireEngineSelected = true;
      mObjectives.SetSolved(Objective(5), true);
      mObjectives.Add(Objective(6));
    }
    if (IsId(unit, m.ids[kStreetHeli])) OnLessonHeliSelected();
    return true;
  }
  EPerson* person = ToPerson(unit);
  if (person == nullptr) return true;
  person->SetTutorialHighlight(false);
  // The branches follow the order of the lessons and are exclusive, so one selection advances one
  // step. Each also checks the profession, so selecting someone else has no effect on the lesson.
  if (m.firefighterLesson && person->IsFirefighter()) {
    OnFirefighterSelected();
  } else if (m.progress[kCarCutOpen] && !m.firefighterChosen && person->IsFirefighter()) {
    OnCasualtyFirefighterChosen();
    // The chosen firefighter carries on with the casualty, and the rest of the crew is locked out
    // so that the lesson stays with one person.
    SetOthersUnselectable(kStreetCrew, person);
  } else if (m.progress[kCasualtyUnloaded] && !m.doctorChosen && person->IsDoctor()) {
    OnDoctorChosen();
  } else if (m.progress[kTreatmentThreeQuarters] && !m.paramedicChosen && person->IsParamedic()) {
    OnParamedicChosen();
    // With the paramedic chosen, the doctor's part is over: he can no longer be selected, and his
    // controllable state is left as it is.
    SetListSelectableIf(kHeliCrew, [](const EPerson& p) { return p.IsDoctor(); }, false, false, true);
  }
  return true;
}

bool EMissionTutorial::IsDeselectionAllowed(EGenericObject* unit, int player) {
  (void)player;
  // The flight needs a selected helicopter, so deselecting it early opens objective 12 again.
  // After the landing it stays solved.
  if (ToVehicle(unit) != nullptr && IsId(unit, m.ids[kStreetHeli]) && m.heliSelectedOnce && !m.progress[kHeliLanded])
    mObjectives.SetSolved(Objective(12), false);
  return true;
}

bool EMissionTutorial::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  if (SameNoCase(command, "Cool")) return IsId(target, m.ids[kFireHouseCoolable]);
  if (SameNoCase(command, "Extinguish")) {
    // Set when extinguishing first starts. From then on no further command of this kind is
    // accepted, for whatever target.
    if (m.extinguishLock) return false;
    if (IsId(target, m.ids[kFireHouseBurning])) return true;
    // For targets other than the lesson's house the command passes only for units the player
    // cannot select, such as those moved by the script.
    return unit != nullptr && !unit->mSelectable;
  }
  if (SameNoCase(command, "FlyToLanding")) {
    if (!IsId(unit, m.ids[kStreetHeli])) return false;
    EScene* scene = Scene();
    const Actor* landing = scene != nullptr ? scene->FindVirtualObjectByName("player_heli_landing") : nullptr;
    // A map without the landing object puts no limit on the landing, while an object without an
    // area refuses it.
    if (landing == nullptr) return true;
    const Polygon* polygon = landing->GetPolygon();
    if (polygon == nullptr) return false;
    eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
    GetSceneGameSession().GetCommandTargetPosition(point);
    // Tested on the ground plan alone; the height of the chosen point does not matter.
    return polygon->Contains(point.x, point.y);
  }
  if (SameNoCase(command, "Lift")) {
    const EPerson* person = ToPerson(unit);
    // A firefighter must carry gloves and nothing else to lift. One still holding a hose or the
    // shears is refused; persons of other professions are not tested.
    return person == nullptr || !person->IsFirefighter() || person->GetEquipment() == EQUIP_GLOVES;
  }
  return true;
}

// Decides which buttons a person shows. The hose and the shears appear only while their lesson is
// active, four tools never, and vehicles keep their full set.
bool EMissionTutorial::IsCommandOffered(const char* command, EGenericObject* unit) {
  if (unit == nullptr) return false;
  if (ToPerson(unit) == nullptr) return true;
  if (SameNoCase(command, "GetFirehose")) return m.hoseOffered;
  if (SameNoCase(command, "GetShears")) return m.shearsOffered;
  for (const char* never : {"GetExtinguisher", "GetJumppad", "GetChainsaw", "GetGloves"}) {
    if (SameNoCase(command, never)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The player's deeds: actions

int32_t EMissionTutorial::OnActionStart(const char* className, EActionInfo* info) {
  if (info == nullptr) return 0;
  EPerson* person = ToPerson(info->owner);
  // Read once for the branches below, each of which takes this value as the id of the action's
  // target.
  const int32_t target = info->GetInt(1);
  if (IsClass(className, "EActionLeaveCar")) {
    OnLeaveCarStarted(person, target);
  } else if (IsClass(className, "EActionExtinguish")) {
    if (!m.extinguishingStarted && target != -1 && target == m.ids[kFireHouseBurning] && person != nullptr) {
      // The firefighter is taken from the player so that the extinguishing cannot be broken off.
      // The second-hose lesson follows after five seconds.
      person->SetControllable(false, false);
      person->mSelectable = false;
      m.extinguishLock = true;
      m.extinguishingStarted = true;
      StartOneShot(kTimerGTNTAFHBTETBH, 5.0f);
    }
  } else if (IsClass(className, "EActionCool")) {
    if (!m.coolingStarted && target != -1 && target == m.ids[kFireHouseCoolable] && person != nullptr) {
      person->SetControllable(false, false);
      person->mSelectable = false;
      m.coolingStarted = true;
      // Cooling starts both ends at once. With the default times the burning house is finished
      // after 4 seconds and the cooled one after 10, so the fire lesson closes first.
      StartOneShot(kTimerCHCT, m.tuning[kCoolableHouseCoolingTime]);
      StartOneShot(kTimerBHET, m.tuning[kBurningHouseExtinguishTime]);
    }
  } else if (IsClass(className, "EActionTreatPerson")) {
    if (target != -1 && target == m.ids[kStreetDummy]) OnTreatmentStarted(true);
  } else if (IsClass(className, "EActionEnterCar")) {
    if (person != nullptr && person->IsParamedic() && target != -1 && target == m.ids[kStreetHeli]) {
      // Carrier and casualty board as one: the carried person is hidden and the link is cut, so
      // the casualty does not remain visible beside the helicopter.
      if (EGenericObject* carried = person->GetCarriedPerson()) carried->Hide();
      person->mSelectable = false;
      person->SetControllable(false, false);
      person->mLinkedID1 = -1;
    }
    const int32_t answer = OnBackgroundBoardingStart(person, target);
    // -1 means the vehicle belongs to no faked boarding. Any other answer goes back to the caller
    // and decides whether the action runs.
    if (answer != -1) return answer;
  }
  return 0;
}

int32_t EMissionTutorial::OnActionEnd(const char* className, EActionInfo* info) {
  if (info == nullptr) return 0;
  EGenericObject* owner = info->owner;
  EPerson* person = ToPerson(owner);
  if (IsClass(className, "EActionFlyTo")) {
    if (!IsId(owner, m.ids[kStreetHeli])) {
      const int32_t answer = OnBackgroundFlightEnd(owner);
      return answer == -1 ? 0 : answer;
    }
    // The lesson helicopter's first finished flight is its arrival. Later ones count as the
    // landing lesson's attempts, and those that end away from the marker are ignored.
    if (!m.progress[kHeliArrived]) {
      OnLessonHeliArrived();
      // Drops the arrival path, so the helicopter is free for the player's orders.
      owner->SetPath(nullptr, true, 0.0f, false);
    } else if (m.heliSelectedOnce && !m.progress[kHeliLanded]) {
      const Liquid* marker = FindLiquid(m.ids[kLandingMarker]);
      if (marker != nullptr && Distance3(PositionOf(owner), marker->GetCenter()) <= kLandingReach) OnLessonHeliLanded();
    }
  } else if (IsClass(className, "EActionGetEquipment")) {
    if (person != nullptr) OnEquipmentTaken(person, static_cast<uint32_t>(info->GetInt(2)));
  } else if (IsClass(className, "EActionLeaveCar")) {
    OnLeaveCarEnded(info->GetInt(1));
  } else if (IsClass(className, "EActionUseEquipment")) {
    if (static_cast<uint32_t>(info->GetInt(3)) == EQUIP_JAWS && info->GetInt(1) != -1 &&
        info->GetInt(1) == m.ids[kStreetCar] && m.progress[kJawsTaken] && !m.progress[kCarCutOpen]) {
      OnCarCutOpen();
      // Whoever holds the shears could not lift, because lifting needs gloves. So the others are
      // released and highlighted, and the next line locks the holder.
      SetListSelectableIf(kStreetCrew, [](const EPerson& p) { return p.GetEquipment() != EQUIP_JAWS; }, true, true, true);
      SetListSelectableIf(kStreetCrew, [](const EPerson& p) { return p.GetEquipment() == EQUIP_JAWS; }, false, false, true);
    }
  } else if (IsClass(className, "EActionLiftPerson")) {
    if (info->GetInt(1) == -1 || info->GetInt(1) != m.ids[kStreetDummy]) return 0;
    if (m.progress[kCarCutOpen] && !m.progress[kCasualtyLifted]) {
      OnCasualtyLifted();
      // The command was removed when the crew got out; without it the casualty could be lifted but
      // not carried to the marker.
      if (owner != nullptr && !owner->HasCommand("MoveTo")) owner->AddCommand("MoveTo", true);
    } else {
      OnParamedicLifted();
    }
  } else if (IsClass(className, "EActionUnloadPerson")) {
    if (info->GetInt(1) != -1 && info->GetInt(1) == m.ids[kStreetDummy]) OnCasualtyUnloadedBy(person);
  } else if (IsClass(className, "EActionTreatPerson")) {
    // Does nothing when the start was already handled, because the first call sets the progress
    // flag. If it is the first call to count, the doctor also loses his selection.
    if (info->GetInt(1) != -1 && info->GetInt(1) == m.ids[kStreetDummy]) OnTreatmentStarted(false);
  } else if (IsClass(className, "EActionEnterCar")) {
    if (person != nullptr && person->IsParamedic() && info->GetInt(1) != -1 && info->GetInt(1) == m.ids[kStreetHeli] &&
        FindObject(m.ids[kStreetHeli]) != nullptr && !m.progress[kParamedicAboard] &&
        m.progress[kCasualtyLiftedByParamedic]) {
      OnParamedicAboard();
      person->mSelectable = false;
      person->SetControllable(false, false);
    }
    // Runs for the lesson helicopter too, whose id matches none of the background helicopters.
    OnBackgroundBoardingEnd(info->GetInt(1));
  }
  return 0;
}

void EMissionTutorial::OnTreatmentProgress(EPerson* person) {
  if (!IsId(person, m.ids[kStreetDummy]) || m.progress[kTreatmentThreeQuarters]) return;
  OnTreatmentThreeQuarters();
  // The paramedics of the helicopter's crew are now released, for carrying the casualty aboard.
  SetListSelectableIf(kHeliCrew, [](const EPerson& p) { return p.IsParamedic(); }, true, true, true);
}

void EMissionTutorial::OnLeaveCarStarted(EPerson* person, int32_t vehicleId) {
  if (person == nullptr || vehicleId == -1) return;
  // The out-of-range value marks that no list has been chosen; the last branch returns before it
  // could be used as an index.
  IdList list = kIdListCount;
  if (!m.fireEngineEmptied && vehicleId == m.ids[kFireCar]) {
    list = kFireEngineCrew;
    person->mResistance[kCrewResistanceSlot] = kCrewResistance;
  } else if (m.progress[kHeliLanded] && !m.progress[kHeliEmptied] && vehicleId == m.ids[kStreetHeli]) {
    list = kHeliCrew;
  } else {
    return;
  }
  // The crew waits where it stands until its lesson comes, both out of the player's selection and
  // without commands that would move it away.
  for (const char* command : {"MoveTo", "EnterCar", "EnterHouse"}) RemoveCommandIfPresent(person, command);
  m.lists[list].push_back(person->GetId());
  person->mSelectable = false;
}

void EMissionTutorial::OnLeaveCarEnded(int32_t vehicleId) {
  if (vehicleId == -1) return;
  EVehicle* vehicle = FindVehicle(vehicleId);
  // Each person getting out ends an action of this kind, but the step waits for the last one. With
  // two aboard, the first end finds one passenger left and returns.
  if (vehicle == nullptr || vehicle->GetPassengerCount() != 0) return;
  if (!m.fireEngineEmptied && vehicleId == m.ids[kFireCar]) {
    m.fireEngineEmptied = true;
    // The empty engine is finished with, so the player loses it and cannot order anyone back in.
    vehicle->SetControllable(false, false);
    vehicle->mSelectable = false;
    StartOneShot(kTimerFFLC, 1.0f);
  } else if (vehicleId == m.ids[kStreetHeli]) {
    OnLessonHeliEmptied();
  }
}

void EMissionTutorial::OnEquipmentTaken(EPerson* person, uint32_t equipment) {
  if (!person->IsFirefighter()) return;
  // The same hose serves two lessons, told apart by the progress flags: first the one that follows
  // the selection, then the one that follows the extinguishing.
  if (equipment == EQUIP_FIREHOSE && m.progress[kHoseLessonStarted] && !m.progress[kFirstHoseTaken]) {
    OnFirstHoseTaken(person);
  } else if (equipment == EQUIP_FIREHOSE && m.progress[kSecondHoseLessonStarted] && !m.progress[kSecondHoseTaken]) {
    OnSecondHoseTaken();
    SetOthersUnselectable(kFireEngineCrew, person);
  } else if (equipment == EQUIP_JAWS && m.progress[kHeliEmptied] && !m.progress[kJawsTaken]) {
    OnJawsTaken();
    SetOthersUnselectable(kStreetCrew, person);
  }
}

void EMissionTutorial::OnFirstHoseTaken(EPerson* taker) {
  mObjectives.SetSolved(Objective(8), true);
  m.progress[kFirstHoseTaken] = true;
  PlayHint("SUPERV_TUTORIAL_13A");
  // Two messages follow each other here, but the repeat timer plays just the second part again.
  PlayHint("SUPERV_TUTORIAL_13B");
  mObjectives.Add(Objective(9));
  StartRepeatHint("13");
  m.hoseOffered = false;
  m.blinkHose = false;
  // The taker alone can be selected for the extinguishing; the other crew member waits for the
  // second hose.
  SetOthersUnselectable(kFireEngineCrew, taker);
}

void EMissionTutorial::OnCasualtyUnloadedBy(EPerson* person) {
  if (person == nullptr || !m.progress[kCasualtyLifted] || m.progress[kCasualtyUnloaded]) return;
  const Liquid* marker = FindLiquid(m.ids[kStreetMarker]);
  if (marker == nullptr) return;
  const eng::Vec4 centre = marker->GetCenter();
  const float dx = person->mPosition.x - centre.x;
  const float dy = person->mPosition.y - centre.y;
  // Measured on the ground from the person who unloads, not from the casualty. Too far away, the
  // step is not taken, and the casualty can be lifted again and brought nearer.
  if (std::sqrt(dx * dx + dy * dy) > kUnloadReach) return;
  OnCasualtyUnloaded();
  SetListSelectableIf(kStreetCrew, [](const EPerson&) { return true; }, false, false, false);
  // Handing over: the street crew has lost its selection, and the doctors of the helicopter's crew
  // are released and highlighted.
  SetListSelectableIf(kHeliCrew, [](const EPerson& p) { return p.IsDoctor(); }, true, true, true);
}

void EMissionTutorial::OnTreatmentStarted(bool keepSelectable) {
  if (!m.progress[kCasualtyUnloaded] || m.progress[kTreatmentStarted]) return;
  PlayHint(Hint(25));
  m.progress[kTreatmentStarted] = true;
  for (const int32_t id : m.lists[kHeliCrew]) {
    EPerson* doctor = FindPerson(id);
    if (doctor == nullptr || !doctor->IsDoctor()) continue;
    if (!keepSelectable) doctor->mSelectable = false;
    // Even a doctor who stays selectable takes no more orders, so the treatment cannot be
    // interrupted.
    doctor->SetControllable(false, false);
  }
}

void EMissionTutorial::SetOthersUnselectable(IdList list, const EGenericObject* keep) {
  for (const int32_t id : m.lists[list]) {
    EGenericObject* member = FindObject(id);
    if (member != nullptr && member != keep) member->mSelectable = false;
  }
}

// Applies the settings to those of a list who pass the test. Selectable is set either way, but the
// other two act in one direction: highlighted true switches the highlight on, and controllable
// false takes control away. The opposite values leave the person unchanged.
template <typename Test>
void EMissionTutorial::SetListSelectableIf(IdList list, Test test, bool selectable, bool highlighted,
                                           bool controllable) {
  for (const int32_t id : m.lists[list]) {
    EPerson* person = FindPerson(id);
    if (person == nullptr || !test(*person)) continue;
    person->mSelectable = selectable;
    if (highlighted) person->SetTutorialHighlight(true);
    if (!controllable) person->SetControllable(false, false);
  }
}

// ---------------------------------------------------------------------------------------------
// The background scene

namespace {

// The shooting range's hit and the waits around it.
constexpr const char* kHitAnimation = "hit";
constexpr const char* kStandAnimation = "stand";
constexpr float kHitHold = 2.0f;
constexpr float kTargetHold = 3.0f;
// The cranes: the tag that runs the next cycle, the free place's clearance and search flags.
constexpr const char* kTakeNextStone = "takeNextStone";
constexpr float kStoneClearance = 1.0f;
constexpr int32_t kStoneSearchFlags = 0x2000;
constexpr float kCrane1Pause = 1.0f;
constexpr float kCrane2Pause = 2.0f;
// The rescue dog: its five paths, the dig and the handler's sending.
constexpr const char* kDogPathPrefix = "Zq_Rescue_Dog_Path";
constexpr const char16_t* kDogPathPrefixW = u"Zq_Rescue_Dog_Path";
constexpr int32_t kDogPathCount = 5;
constexpr const char* kFindPersonAnimation = "findperson";
constexpr const char* kSendDogAnimation = "senddog";
constexpr const char* kLeaderIdleAnimation = "Idle";
constexpr const char* kEndDogDig = "endDogDig";
constexpr const char* kSendDog = "sendDog";
constexpr float kDigSeconds = 8.0f;
constexpr float kLeaderWait = 2.0f;
constexpr float kDogWait = 3.0f;
// The bulldozer's pause at each end, the diver's time under water.
constexpr float kBulldozerWait = 5.0f;
constexpr float kDiveSeconds = 6.0f;
// The helicopter shuttles: the crews' waits before they walk over (the two rescue helicopters,
// the special-unit helicopter), the pause before a flight home and the headings of the flights.
constexpr float kRescueCrewWait[2] = {1.0f, 8.0f};
constexpr float kSekCrewWait = 30.0f;
constexpr float kHomeFlightPause = 11.0f;
constexpr float kOutwardHeading = 0.0f;
constexpr float kHomeHeading = 1.0f;
// The first rescue helicopter flies home with heading 0, the second with 1.
constexpr float kRescueHomeHeading[2] = {0.0f, 1.0f};
// A crew member walks to the helicopter in approach mode 4 with these values.
constexpr int32_t kCrewApproachMode = 4;
constexpr int32_t kCrewApproach[3] = {0, 50, 200};
// The car-and-helicopter loops by their helicopter: the car, its paths and its wait at the end
// of the out-path.
struct LoopRow {
  EMissionTutorial::Helicopter heli;
  EMissionTutorial::ObjectId car;
  const char* inPath;
  const char* outPath;
  float wait;
};
constexpr LoopRow kLoops[] = {
    {EMissionTutorial::kHeliTecRescue1, EMissionTutorial::kTecRescue1Car, "Tec_Rescue1_Path_In",
     "Tec_Rescue1_Path_Out", 5.0f},
    {EMissionTutorial::kHeliTecRescue2, EMissionTutorial::kTecRescue2Car, "Tec_Rescue2_Path_In",
     "Tec_Rescue2_Path_Out", 7.0f},
    {EMissionTutorial::kHeliPolice, EMissionTutorial::kPoliceCar, "Police_Path_In", "Polcie_Path_Out", 10.0f},
};
// Gives null for the two rescue helicopters and the special-unit helicopter, which have no car;
// callers test for it.
const LoopRow* LoopOf(EMissionTutorial::Helicopter heli) {
  for (const LoopRow& row : kLoops) {
    if (row.heli == heli) return &row;
  }
  return nullptr;
}
// Each helicopter's destination object (the ids follow the helicopters' order).
EMissionTutorial::ObjectId DestinationOf(EMissionTutorial::Helicopter heli) {
  // Needs the destination ids to be consecutive and in the helicopters' order: the third
  // helicopter gets the third destination.
  return static_cast<EMissionTutorial::ObjectId>(static_cast<int>(EMissionTutorial::kHeliRescue1Dest) + static_cast<int>(heli));
}

}  // namespace

void EMissionTutorial::UpdateShooters() {
  for (size_t index = 0; index < m.shooters.size(); ++index) {
    const ShooterRecord& record = m.shooters[index];
    EGenericObject* shooter = FindObject(record.shooter);
    EGenericObject* visible = FindObject(record.visibleTarget);
    // A shooter with actions left is still waiting or shooting. The next round is queued only when
    // the list has run empty, which makes this an endless loop.
    if (shooter == nullptr || visible == nullptr || !shooter->mActionList.IsEmpty()) continue;
    // The factor multiplies the shooter's position in the list, so the shots spread out. With the
    // defaults the first waits 8.0 seconds, the second 9.1 and the third 10.2.
    const float wait = m.tuning[kShooterMinInterval] + m.tuning[kShooterIntervalFactor] * static_cast<float>(index);
    shooter->PushAction<EActionWait>(APM_REPLACE, wait);
    EAction* shot = shooter->PushAction<EActionShoot>(APM_APPEND, visible, -1);
    if (shot == nullptr) continue;
    // The shot's information hands out its range, which the shooting set up itself.
    EActionInfo info;
    shot->GetInfo(info);
    if (const void* range = info.GetPointer(2)) *const_cast<float*>(static_cast<const float*>(range)) = kShotRange;
  }
}

// Refuses each shot and stages the hit instead, so nobody on the range is really shot. The shooter
// is looked up in the range's records; for someone else the answer is the same without the show.
bool EMissionTutorial::IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) {
  (void)target;
  if (shooter == nullptr || position == nullptr) return false;
  for (const ShooterRecord& record : m.shooters) {
    if (record.shooter != shooter->GetId()) continue;
    EPerson* visible = FindPerson(record.visibleTarget);
    EPerson* hidden = FindPerson(record.target);
    if (visible != nullptr && hidden != nullptr) {
      for (EPerson* person : {visible, hidden}) {
        // Both figures are restored to full health and life, so the range can go on without end.
        person->mHealth = person->mMaxHealth;
        person->mLife = person->mMaxLife;
      }
      visible->PushAction<EActionSwitchAnim>(APM_REPLACE, kHitAnimation, true);
      visible->PushAction<EActionWait>(APM_APPEND, kHitHold);
      visible->PushAction<EActionSwitchAnim>(APM_APPEND, kStandAnimation, true);
      // The hidden figure stops for three seconds while the visible one plays two seconds of being
      // hit and then stands. Tick keeps them in one place, so both must pause.
      hidden->PushAction<EActionWait>(APM_NEXT, kTargetHold);
    }
    break;
  }
  return false;
}

// Receives the tags that the background scene queues between other actions. A tag is reached when
// the actions before it are done, which is how a loop starts its next round.
int32_t EMissionTutorial::OnTag(EGenericObject* unit, const char* tag) {
  if (unit == nullptr) return 1;
  if (SameNoCase(tag, kTakeNextStone)) {
    MoveNextStone(unit->GetId());
  } else if (SameNoCase(tag, kEndDogDig)) {
    if (EGenericObject* effect = FindObject(m.ids[kDogDigEffect])) effect->StopEffects();
  } else if (SameNoCase(tag, kSendDog)) {
    EPerson* leader = FindPerson(m.ids[kDogLeader]);
    EPerson* dog = FindPerson(m.ids[kDog]);
    if (leader != nullptr && dog != nullptr) {
      // The dog waits three seconds and the handler two, so the handler's sending gesture has
      // begun one second before the dog runs off.
      leader->PushAction<EActionWait>(APM_REPLACE, kLeaderWait);
      dog->PushAction<EActionWait>(APM_REPLACE, kDogWait);
      leader->PushAction<EActionSwitchAnim>(APM_APPEND, kSendDogAnimation, false);
      leader->PushAction<EActionWait>(APM_APPEND, kLeaderWait);
      leader->PushAction<EActionSwitchAnim>(APM_APPEND, kLeaderIdleAnimation, false);
    }
  }
  return 1;
}

void EMissionTutorial::OnBackgroundPathEnd(const char* pathName) {
  if (pathName == nullptr) return;
  if (BeginsNoCase(pathName, kDogPathPrefix)) {
    EPerson* dog = FindPerson(m.ids[kDog]);
    EPerson* leader = FindPerson(m.ids[kDogLeader]);
    if (dog == nullptr || leader == nullptr) return;
    // 1. Another path than the last one.
    int32_t next = BLRand15() % kDogPathCount;
    while (next == m.lastDogPath) next = BLRand15() % kDogPathCount;
    // 2. The dig effect where the dog stands.
    if (EGenericObject* effect = FindObject(m.ids[kDogDigEffect])) {
      // One effect object serves all digging places and is moved to the dog each time.
      effect->SetPositionVector(dog->mPosition);
      effect->StartEffects();
    }
    // 3.
    dog->PlayAnimation(kFindPersonAnimation);
    // The order matters: digging for eight seconds, then the tag that stops the effect, then the
    // walk to the handler, and at last the tag that has the dog sent out again.
    dog->PushAction<EActionWait>(APM_REPLACE, kDigSeconds);
    dog->PushAction<EActionTag>(APM_APPEND, kEndDogDig);
    dog->MoveTo(APM_APPEND, eng::Vec4{leader->mPosition.x, leader->mPosition.y, leader->mPosition.z, 1.0f});
    dog->PushAction<EActionTag>(APM_APPEND, kSendDog);
    // 4.
    m.lastDogPath = next;
    // Turns the number from 0 to 4 into the name's digit: 3 gives "Zq_Rescue_Dog_Path4". One digit
    // is enough for the five paths.
    const std::u16string path = kDogPathPrefixW + std::u16string(1, static_cast<char16_t>(u'1' + next));
    dog->SetPathByNameW(path.c_str(), true, 0.0f);
    return;
  }
  struct Shuttle {
    ObjectId unit;
    const char* from;
    const char16_t* to;
    const char* animation;  // null: the diver's dive
  };
  // Two rows per unit that name each other's path, so the bulldozer and the diver go to and fro
  // without end.
  static constexpr Shuttle kShuttles[] = {
      {kBulldozer, "Zq_Bulldozer_Path1", u"Zq_Bulldozer_Path2", "pickup"},
      {kBulldozer, "Zq_Bulldozer_Path2", u"Zq_Bulldozer_Path1", "laydown"},
      {kDiver, "Zx_Diver_Path1", u"Zx_Diver_Path2", nullptr},
      {kDiver, "Zx_Diver_Path2", u"Zx_Diver_Path1", nullptr},
  };
  for (const Shuttle& shuttle : kShuttles) {
    if (!SameNoCase(pathName, shuttle.from)) continue;
    EGenericObject* unit = FindObject(m.ids[shuttle.unit]);
    if (unit == nullptr) return;
    if (shuttle.animation != nullptr) {
      unit->PushAction<EActionSwitchAnim>(APM_REPLACE, shuttle.animation, false);
      unit->PushAction<EActionWait>(APM_APPEND, kBulldozerWait);
    } else {
      unit->PushAction<EActionDive>(APM_REPLACE, kDiveSeconds);
    }
    // The next path also when the push was refused.
    unit->SetPathByNameW(shuttle.to, true, 0.0f);
    return;
  }
  for (const LoopRow& loop : kLoops) {
    // An arriving car starts its unloading. The out-paths have no entry: the next drive in is
    // ordered when the helicopter is home again.
    if (SameNoCase(pathName, loop.inPath)) {
      RunLoopCar(loop.heli, false);
      return;
    }
  }
}

// Queues the whole way of each crew member: wait, appear, walk to the helicopter, board. With
// hide, the person vanishes at the end, as the rescue crews do, whose boarding is only pretended.
// Members who no longer exist are skipped.
void EMissionTutorial::SendCrew(CrewArray crew, EGenericObject* heli, float wait, bool hide) {
  for (const CrewRecord& record : m.crews[crew]) {
    EPerson* person = FindPerson(record.person);
    if (person == nullptr) continue;
    person->PushAction<EActionWait>(APM_REPLACE, wait);
    person->PushAction<EActionShowHide>(APM_APPEND, false, false, 0);
    person->MoveToObject(APM_APPEND, heli, kCrewApproachMode, kCrewApproach[0], kCrewApproach[1], kCrewApproach[2]);
    person->PushActionEnterCar(APM_APPEND, heli);
    if (hide) person->PushAction<EActionShowHide>(APM_APPEND, true, false, 0);
  }
}

void EMissionTutorial::FlyHome(Helicopter which, EGenericObject* heli, float heading) {
  const eng::Vec3 home = GroundPointBelow(m.helis[which].start);
  // The home is replaced by its ground point, so later rounds begin from the corrected value.
  m.helis[which].start = {home.x, home.y, home.z, 1.0f};
  // The pause replaces whatever the helicopter was doing, and the flight is appended behind it.
  // The other way round, the pause would wipe out the flight.
  heli->PushAction<EActionWait>(APM_REPLACE, kHomeFlightPause);
  heli->PushAction<EActionFlyTo>(APM_APPEND, home.x, home.y, home.z, true, heading);
}

void EMissionTutorial::FlyToDestination(EGenericObject* heli, ObjectId destination) {
  EGenericObject* target = FindObject(m.ids[destination]);
  // Without a helicopter or a destination no flight begins, and the loop rests there, since a
  // flight's end is what drives it on.
  if (heli == nullptr || target == nullptr) return;
  const eng::Vec3 ground = GroundPointBelow(PositionOf(target));
  heli->PushAction<EActionFlyTo>(APM_REPLACE, ground.x, ground.y, ground.z, true, kOutwardHeading);
}

bool EMissionTutorial::RunRescueHeli1() { return RunRescueHeli(kHeliRescue1); }
bool EMissionTutorial::RunRescueHeli2() { return RunRescueHeli(kHeliRescue2); }

// Alternates between two halves. At home the crew is sent over, and its last boarding starts the
// flight out; at the far end the helicopter turns back. The answer is true when nothing more is
// ordered for the helicopter itself and false when FlyHome has just given it a new flight.
bool EMissionTutorial::RunRescueHeli(Helicopter which) {
  EGenericObject* heli = FindObject(m.helis[which].vehicle);
  if (heli == nullptr) return true;
  if (!m.shuttlePhase[which]) {
    // The crew walks over, pretends to board and vanishes until the helicopter is back.
    m.shuttlePhase[which] = true;
    SendCrew(which == kHeliRescue1 ? kCrewRescue1 : kCrewRescue2, heli, kRescueCrewWait[which], true);
    return true;
  }
  m.shuttlePhase[which] = false;
  FlyHome(which, heli, kRescueHomeHeading[which]);
  return false;
}

// The phase has the opposite sense to the rescue helicopters': set means on the way home. The
// first call finds it clear and nobody aboard, orders a flight home, and the end of that flight
// sends the crew.
bool EMissionTutorial::RunSekHeli() {
  EVehicle* heli = FindVehicle(m.helis[kHeliSek].vehicle);
  if (heli == nullptr) return true;
  if (m.shuttlePhase[kHeliSek]) {
    m.shuttlePhase[kHeliSek] = false;
    SendCrew(kCrewSek, heli, kSekCrewWait, false);
    return true;
  }
  // At the far end (and on the first tick, empty): the crew gets out and waits hidden at home.
  const std::vector<int32_t> passengers = heli->GetPassengers();
  // Walks a copy, because RemovePassenger changes the helicopter's own list.
  for (const int32_t id : passengers) {
    EPerson* person = FindPerson(id);
    if (person == nullptr) continue;
    heli->RemovePassenger(person);
    person->SetAttachedTo(nullptr);
    for (const CrewRecord& record : m.crews[kCrewSek]) {
      if (record.person != id) continue;
      // The crew is put back at its starting places unseen. SendCrew shows it there again after
      // the thirty seconds' wait.
      person->SetPositionVector(eng::Vec3{record.home.x, record.home.y, record.home.z});
      person->Hide();
      break;
    }
  }
  m.shuttlePhase[kHeliSek] = true;
  FlyHome(kHeliSek, heli, kHomeHeading);
  return false;
}

void EMissionTutorial::RunTecCar1(bool driveIn) { RunLoopCar(kHeliTecRescue1, driveIn); }
void EMissionTutorial::RunTecCar2(bool driveIn) { RunLoopCar(kHeliTecRescue2, driveIn); }
void EMissionTutorial::RunPoliceCar(bool driveIn) { RunLoopCar(kHeliPolice, driveIn); }

// Drives the car of a loop in or, with driveIn false, unloads it and sends it away. The passengers
// leave, walk to the helicopter and board; their boarding starts the flight in
// OnBackgroundBoardingEnd.
void EMissionTutorial::RunLoopCar(Helicopter which, bool driveIn) {
  const LoopRow* loop = LoopOf(which);
  EVehicle* car = loop != nullptr ? FindVehicle(m.ids[loop->car]) : nullptr;
  if (car == nullptr) return;
  if (driveIn) {
    car->SetPathByName(loop->inPath, true, 0.0f);
    return;
  }
  EGenericObject* heli = FindObject(m.helis[which].vehicle);
  if (heli != nullptr && car->GetPassengerCount() > 0) {
    // A copy for the same reason as elsewhere: the leaving actions may alter the car's passenger
    // list.
    const std::vector<int32_t> passengers = car->GetPassengers();
    for (const int32_t id : passengers) {
      EPerson* person = FindPerson(id);
      if (person == nullptr) continue;
      person->PushAction<EActionLeaveCar>(APM_REPLACE, car);
      person->MoveToObject(APM_APPEND, heli, kCrewApproachMode, kCrewApproach[0], kCrewApproach[1], kCrewApproach[2]);
      person->PushActionEnterCar(APM_APPEND, heli);
      // These people belong to the scenery and must stay out of the player's reach once they are
      // outside.
      person->mSelectable = false;
    }
  }
  car->SetPathByName(loop->outPath, true, 0.0f);
  car->PushAction<EActionWait>(APM_REPLACE, loop->wait);
}

bool EMissionTutorial::OnTecHeli1FlightEnd() { return OnLoopHeliFlightEnd(kHeliTecRescue1); }
bool EMissionTutorial::OnTecHeli2FlightEnd() { return OnLoopHeliFlightEnd(kHeliTecRescue2); }
bool EMissionTutorial::OnPoliceHeliFlightEnd() { return OnLoopHeliFlightEnd(kHeliPolice); }

bool EMissionTutorial::OnLoopHeliFlightEnd(Helicopter which) {
  EVehicle* heli = FindVehicle(m.helis[which].vehicle);
  const LoopRow* loop = LoopOf(which);
  if (heli == nullptr || loop == nullptr) return true;
  // Set means the flight that has just ended was the one home, so the round begins again with the
  // car.
  if (m.shuttlePhase[which]) {
    // Home again: the car brings the next crew.
    m.shuttlePhase[which] = false;
    RunLoopCar(which, true);
    return true;
  }
  // At the destination the crew is seated back in its car, wherever the car is.
  EVehicle* car = FindVehicle(m.ids[loop->car]);
  if (car != nullptr && heli->GetPassengerCount() > 0) {
    const std::vector<int32_t> passengers = heli->GetPassengers();
    for (const int32_t id : passengers) {
      EPerson* person = FindPerson(id);
      if (person == nullptr) continue;
      // The person must be taken out of the helicopter's list and detached before being put in the
      // car; otherwise both vehicles would claim the same passenger.
      heli->RemovePassenger(person);
      person->SetAttachedTo(nullptr);
      person->SetAttachedTo(car);
      car->AddPassenger(person);
    }
  }
  m.shuttlePhase[which] = true;
  FlyHome(which, heli, kHomeHeading);
  return false;
}

// Answers -1 when the owner is no background helicopter, 0 when the flight's end is complete, and
// 1 when a flight home was ordered during the call. OnActionEnd turns -1 into 0.
int32_t EMissionTutorial::OnBackgroundFlightEnd(const EGenericObject* owner) {
  if (owner == nullptr) return -1;
  for (int which = 0; which < kHeliCount; ++which) {
    // A helicopter that the map lacks keeps the id -1 and is passed over.
    if (m.helis[which].vehicle == -1 || owner->GetId() != m.helis[which].vehicle) continue;
    const auto heli = static_cast<Helicopter>(which);
    bool done = true;
    if (heli == kHeliRescue1 || heli == kHeliRescue2) {
      done = RunRescueHeli(heli);
    } else if (heli == kHeliSek) {
      done = RunSekHeli();
    } else {
      done = OnLoopHeliFlightEnd(heli);
    }
    return done ? 0 : 1;
  }
  return -1;
}

// Fakes the boarding of the two rescue helicopters. The person is put back home at once, and the
// count alone decides when the helicopter leaves, so nobody has to be unloaded at the destination.
int32_t EMissionTutorial::OnBackgroundBoardingStart(EPerson* person, int32_t vehicleId) {
  if (vehicleId == -1) return -1;
  for (const Helicopter heli : {kHeliRescue1, kHeliRescue2}) {
    if (vehicleId != m.helis[heli].vehicle) continue;
    const std::vector<CrewRecord>& crew = m.crews[heli == kHeliRescue1 ? kCrewRescue1 : kCrewRescue2];
    if (person != nullptr) {
      for (const CrewRecord& record : crew) {
        if (record.person == person->GetId()) {
          person->SetPositionVector(eng::Vec3{record.home.x, record.home.y, record.home.z});
          break;
        }
      }
    }
    int32_t& counter = m.boarding[heli == kHeliRescue1 ? kBoardRescue1 : kBoardRescue2];
    // With a crew of four, the fourth boarding starts the flight and sets the count back to 0 for
    // the next round.
    if (++counter == static_cast<int32_t>(crew.size())) {
      FlyToDestination(FindObject(m.helis[heli].vehicle), DestinationOf(heli));
      counter = 0;
    }
    // The boarding counts as done without running; the hide that follows makes the person vanish.
    return 1;
  }
  return -1;
}

// Handles the boardings that really took place. The special unit and the police are counted until
// their crew is complete.
void EMissionTutorial::OnBackgroundBoardingEnd(int32_t vehicleId) {
  if (vehicleId == -1) return;
  if (vehicleId == m.helis[kHeliSek].vehicle) {
    if (++m.boarding[kBoardSek] == static_cast<int32_t>(m.crews[kCrewSek].size())) {
      FlyToDestination(FindObject(vehicleId), DestinationOf(kHeliSek));
      m.boarding[kBoardSek] = 0;
    }
    return;
  }
  for (const Helicopter heli : {kHeliTecRescue1, kHeliTecRescue2}) {
    if (vehicleId == m.helis[heli].vehicle) {
      // No count is kept for the technical rescue helicopters: each completed boarding orders the
      // flight.
      FlyToDestination(FindObject(vehicleId), DestinationOf(heli));
      return;
    }
  }
  if (vehicleId == m.helis[kHeliPolice].vehicle) {
    // Compared with the number of people found in the police car at the set-up, since this crew
    // has no list of its own.
    if (++m.boarding[kBoardPolice] >= m.policeCrewCount) {
      FlyToDestination(FindObject(vehicleId), DestinationOf(kHeliPolice));
      m.boarding[kBoardPolice] = 0;
    }
  }
}

// Orders one complete lift for a crane: take the front stone of the side in use, pause, set it
// down on the other side, pause, and reach the tag that calls this again. Ids other than the two
// cranes' are ignored.
void EMissionTutorial::MoveNextStone(int32_t craneId) {
  if (craneId == -1) return;
  const bool first = craneId == m.ids[kCrane1];
  if (!first && craneId != m.ids[kCrane2]) return;
  // References, not copies: turning the direction and moving the stone between the lists must
  // change the stored state, which is also saved.
  bool& direction = first ? m.crane1Direction : m.crane2Direction;
  std::vector<int32_t>& stackA = m.lists[first ? kCrane1StackA : kCrane2StackA];
  std::vector<int32_t>& stackB = m.lists[first ? kCrane1StackB : kCrane2StackB];
  std::vector<int32_t>& from = direction ? stackA : stackB;
  std::vector<int32_t>& to = direction ? stackB : stackA;
  const ObjectId dropAt = first ? (direction ? kStoneDestination1Left : kStoneDestination1Right)
                                : (direction ? kStoneDestination2Left : kStoneDestination2Right);
  const float pause = first ? kCrane1Pause : kCrane2Pause;
  // 1.
  if (from.empty()) return;
  const int32_t stoneId = from.front();
  EScene* scene = Scene();
  EVehicle* crane = FindVehicle(craneId);
  EGenericObject* stone = FindObject(stoneId);
  Actor* destination = scene != nullptr && m.ids[dropAt] != -1 ? scene->FindVirtualObject(m.ids[dropAt]) : nullptr;
  // Nothing has been changed or queued up to here. As no tag is queued either, the crane then
  // stops for good.
  if (crane == nullptr || stone == nullptr || destination == nullptr) return;
  // 2.
  crane->PushAction<EActionLiftWithCrane>(APM_REPLACE, stone);
  // 3. The drop point: free ground by the destination's centre, else the ground point below it.
  const eng::Vec3 ground = GroundPointBelow(destination->GetCenter());
  eng::Vec3 drop = ground;
  if (!GetSceneRouteFinder().FindFreePosition(stone, drop, kStoneSearchRadius, kStoneClearance, kStoneSearchFlags))
    drop = ground;
  // 4.
  crane->PushAction<EActionWait>(APM_APPEND, pause);
  crane->PushAction<EActionDropWithCrane>(APM_APPEND, drop.x, drop.y, drop.z);
  crane->PushAction<EActionWait>(APM_APPEND, pause);
  // The last action in the queue, so the next stone is taken only after this one has been set
  // down.
  crane->PushAction<EActionTag>(APM_APPEND, kTakeNextStone);
  // 5.
  to.push_back(stoneId);
  // The lists change as soon as the lift is ordered. With stones 1, 2 and 3 on side A, three calls
  // move them to B in that order, the direction turns when A is empty, and the fourth call takes
  // stone 1 back.
  from.erase(from.begin());
  if (from.empty()) direction = !direction;
}

// ---------------------------------------------------------------------------------------------
// Save data

void EMissionTutorial::Record(MissionRecord& record, State& s) {
  // 1.
  for (bool* flag : {&s.finished, &s.moveWatch, &s.rotateWatch, &s.zoomWatch, &s.firefighterChosen, &s.doctorChosen,
                     &s.paramedicChosen})
    record.Bool(*flag);
  // 2. to 5.
  for (float& value : s.tuning) record.Float(value);
  // One function both writes and reads, so the two can never disagree about the order. That order
  // is the save format: moving, adding or dropping a line makes existing saves unreadable.
  for (bool& flag : s.progress) record.Bool(flag);
  record.Int(s.cutsceneStep);
  record.Float(s.introCameraSpeed);
  for (float& value : s.transitionTimes) record.Float(value);
  // 6. and 7.
  record.Int(s.lastDogPath);
  for (bool* flag : {&s.crane1Direction, &s.crane2Direction, &s.fireEngineSelected, &s.fireEngineEmptied,
                     &s.firefighterLesson, &s.extinguishingStarted, &s.coolingStarted, &s.heliSelectedOnce,
                     &s.landingMarkerPulsing, &s.streetMarkerPulsing, &s.reservedFlag})
    record.Bool(*flag);
  // 8.
  RecordVector3(record, s.cameraPosition);
  RecordVector3(record, s.cameraRotation);
  RecordVector3(record, s.cameraReturn);
  // 9.
  record.Int(s.policeCrewCount);
  record.Bool(s.introStarted);
  for (int32_t& counter : s.boarding) record.Int(counter);
  // 10. The burning-house assist is not stored.
  for (bool& phase : s.shuttlePhase) record.Bool(phase);
  for (bool* flag : {&s.blinkHose, &s.noticeHandled, &s.extinguishLock, &s.hoseOffered, &s.shearsOffered})
    record.Bool(*flag);
  // 11. and 12.
  for (int32_t& id : s.ids) record.Int(id);
  for (HeliRecord& heli : s.helis) {
    record.Int(heli.vehicle);
    RecordVector3(record, heli.start);
  }
  // 13.
  for (std::vector<int32_t>& list : s.lists) record.IntVector(list);
  // Stops before the counted parts when something has already failed, so no count is taken from a
  // broken stream.
  if (!record.IsGood()) return;
  // 14.
  uint32_t count = 0;
  // Twelve bytes are the three ids of one entry, the least that must still follow for each counted
  // shooter.
  if (!RecordCount(record, s.shooters.size(), count, 12, "shooter records")) return;
  // Reading first creates empty entries, and the loop below then fills them through the same calls
  // that write them.
  if (record.IsReading()) s.shooters.assign(count, ShooterRecord{});
  for (ShooterRecord& shooter : s.shooters) {
    record.Int(shooter.shooter);
    record.Int(shooter.target);
    record.Int(shooter.visibleTarget);
  }
  // 15.
  for (std::vector<CrewRecord>& crew : s.crews) {
    // Sixteen bytes: four for the person's id and twelve for the home position.
    if (!RecordCount(record, crew.size(), count, 16, "crew records")) return;
    if (record.IsReading()) crew.assign(count, CrewRecord{});
    for (CrewRecord& member : crew) {
      record.Int(member.person);
      RecordVector3(record, member.home);
    }
  }
}

bool EMissionTutorial::SerializeTo(BLArchive& archive) {
  // The base part comes first, as SerializeFrom expects it.
  if (!EMission::SerializeTo(archive)) return false;
  MissionRecord record(archive, false);
  Record(record, m);
  return record.IsGood();
}

bool EMissionTutorial::SerializeFrom(BLArchive& archive) {
  // The base record and the tutorial's are read aside and taken only when both were read.
  BaseRecord base;
  if (!ReadBaseRecord(archive, base)) return false;
  State loaded;
  MissionRecord record(archive, true);
  Record(record, loaded);
  // Returning here leaves the running mission exactly as it was, since nothing has been taken over
  // yet.
  if (!record.IsGood()) {
    BLConsolePrintf("?EMissionTutorial::SerializeFrom: the tutorial's record is short or damaged");
    return false;
  }
  TakeBaseRecord(base);
  // The burning-house assist does not resume; the marker pulse starts upwards.
  loaded.burningHouseAssist = false;
  // Replaces the complete state in one go, including ids and lists, so nothing of the earlier
  // state remains mixed in.
  m = std::move(loaded);
  mMarkerRising = true;
  // The input lock is not among the tutorial's recorded values, so it is set again as at the
  // start.
  if (EMission* current = GetMissionHost().GetCurrentMission())
    current->SetInputLock(true);
  else
    SetInputLock(true);
  return true;
}
