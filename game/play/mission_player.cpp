#include "game/play/mission_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "audio/manager.h"
#include "audio/registry.h"
#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/extinguish_actions.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission.h"
#include "game/objects/anim_control.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype_child.h"
#include "game/play/command_walk.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/session/key_actions.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

constexpr int32_t kPlayerTicksPerSecond = 20;
// The height the ground under a command's point is searched down from.
constexpr float kPlayerGroundSearchHeight = 100000.0f;
// The vehicle type of the fire plane's module.
constexpr int32_t kPlayerFirePlaneType = 9;
// How long a unit of a command walk fights a fire by its own monitor, where it stands, before the
// walk orders it all the same.
constexpr double kPlayerSelfFightSeconds = 60.0;

std::vector<std::string> PlayerSplitWords(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

bool PlayerNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

int32_t PlayerTicks(double seconds) {
  return static_cast<int32_t>(std::lround(seconds * static_cast<double>(kPlayerTicksPerSecond)));
}

bool PlayerCompare(double left, const std::string& op, double right) {
  constexpr double kSame = 1e-4;
  if (op == "<") return left < right - kSame;
  if (op == "<=") return left <= right + kSame;
  if (op == "==") return std::fabs(left - right) <= kSame;
  if (op == ">=") return left >= right - kSame;
  if (op == ">") return left > right + kSame;
  if (op == "!=") return std::fabs(left - right) > kSame;
  return false;
}

bool PlayerIsOperator(const std::string& op) {
  return op == "<" || op == "<=" || op == "==" || op == ">=" || op == ">" || op == "!=";
}

std::string PlayerJoin(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to && i < words.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

EMission* PlayerMission() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// The mission's result as the session sees it: the mission's own result, else the objectives'
// answer that the session's step cached (a mission that wins or fails through its objectives
// keeps its own result at 0).
int32_t PlayerMissionResult(const EMission& mission) {
  if (mission.GetResult() != 0) return mission.GetResult();
  Game* game = Game::Get();
  return game != nullptr && game->GetMission() == &mission ? game->GetLastMissionResult() : 0;
}

// --- Selectors ---
// "nearest KIND to NAME": the index of "to", or 0 when the words are not of that form.
size_t PlayerNearestTo(const std::vector<std::string>& words) {
  if (words.size() < 4 || words[0] != "nearest") return 0;
  for (size_t i = 2; i + 1 < words.size(); ++i) {
    if (words[i] == "to") return i;
  }
  return 0;
}

// The vehicle type whose label ends in the word ("LF" for "FireFighters LF"), case ignored.
const VehicleTypeInfo* PlayerVehicleType(const std::string& word) {
  for (const VehicleTypeInfo& type : kVehicleTypes) {
    const std::string label = type.label != nullptr ? type.label : "";
    const size_t space = label.rfind(' ');
    const std::string last = space == std::string::npos ? label : label.substr(space + 1);
    if (BLAnsiCompareNoCase(last.c_str(), word.c_str()) == 0) return &type;
  }
  return nullptr;
}

constexpr const char* kPlayerPersonKinds[] = {"firefighter", "firefighter without extinguisher",
                                              "doctor",      "paramedic",
                                              "engineer",    "diver",
                                              "dog leader",  "rescue dog",
                                              "policeman",   "policeman without handcuffs",
                                              "policeman with handcuffs", "idle policeman with handcuffs",
                                              "sharpshooter",  "contaminated person",
                                              "injured person"};

bool PlayerIsPersonKind(const std::string& kind) {
  for (const char* known : kPlayerPersonKinds) {
    if (kind == known) return true;
  }
  return false;
}

// The catalogue's vehicle unit of the id ("LF", the fire engine the order screen sends); null
// when there is none.
const EVehicleUnit* PlayerVehicleUnit(const std::string& id) {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  return catalogue != nullptr ? catalogue->FindVehicle(BLString(id.c_str()).ToWide()) : nullptr;
}

// The prototype that unit sends in the current game's variant; null without one.
const Prototype* PlayerUnitPrototype(const std::string& id) {
  const EVehicleUnit* unit = PlayerVehicleUnit(id);
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  if (variant == nullptr || variant->mPrototype.IsEmpty() || !BLUrlStaysInDevice(variant->mPrototype.GetText()))
    return nullptr;
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(variant->mPrototype) : nullptr;
}

bool PlayerKindKnown(const std::string& kind) {
  return PlayerIsPersonKind(kind) || PlayerVehicleType(kind) != nullptr || PlayerVehicleUnit(kind) != nullptr;
}

bool PlayerSelectorKnown(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  if (FreeplayPlaySelectorKnown(words)) return true;
  if (words[0] != "nearest") return true;
  const size_t to = PlayerNearestTo(words);
  return to != 0 && PlayerKindKnown(PlayerJoin(words, 1, to));
}

bool PlayerIsOfKind(EGenericObject& object, const std::string& kind) {
  if (EPerson* person = ToPerson(&object)) {
    if (kind == "firefighter") return person->IsFirefighter();
    if (kind == "firefighter without extinguisher")
      return person->IsFirefighter() && (person->GetEquipment() & EQUIP_EXTINGUISHER) == 0;
    if (kind == "doctor") return person->IsDoctor();
    if (kind == "paramedic") return person->IsParamedic();
    if (kind == "engineer") return person->IsEngineer();
    if (kind == "diver") return person->IsDiver();
    if (kind == "dog leader") return person->IsDogLeader();
    if (kind == "rescue dog") return person->IsRescueDog();
    if (kind == "policeman") return person->IsPoliceman();
    if (kind == "policeman without handcuffs")
      return person->IsPoliceman() && (person->GetEquipment() & EQUIP_HANDCUFFS) == 0;
    if (kind == "policeman with handcuffs")
      return person->IsPoliceman() && (person->GetEquipment() & EQUIP_HANDCUFFS) != 0;
    // One free for the next arrest: nothing to do and nobody led.
    if (kind == "idle policeman with handcuffs")
      return person->IsPoliceman() && (person->GetEquipment() & EQUIP_HANDCUFFS) != 0 &&
             person->GetCurrentAction() == nullptr && person->GetPartnerId() == -1 && person->GetCompanion() == nullptr;
    if (kind == "sharpshooter") return person->IsSharpShooter();
    // Any person, civilian or unit, that a doctor still has to see: the sick of an illness
    // spreading among persons who share one name.
    if (kind == "contaminated person") return person->IsContaminated();
    if (kind == "injured person") return person->GetInjuryState() >= 1;
    return false;
  }
  const EVehicle* vehicle = ToVehicle(&object);
  if (vehicle == nullptr) return false;
  // A vehicle is of the kind by its type's label or as one the catalogue's unit of that id sends:
  // the unit "LF" is a fire engine, while the type labelled "LF" is the fire plane.
  const VehicleTypeInfo* type = PlayerVehicleType(kind);
  if (type != nullptr && vehicle->GetFunctionType() == type->id) return true;
  const Prototype* unitPrototype = PlayerUnitPrototype(kind);
  return unitPrototype != nullptr && vehicle->GetPrototype() == unitPrototype;
}

// The person, vehicle or other object of the name (in that order); null when there is none.
EGenericObject* PlayerNamedActor(const std::string& name) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  Actor* actor = scene->FindPersonByName(name.c_str());
  if (actor == nullptr) actor = scene->FindVehicleByName(name.c_str());
  if (actor == nullptr) actor = scene->FindObjectByName(name.c_str());
  return dynamic_cast<EGenericObject*>(actor);
}

// "shown NAME": the first person, vehicle or other object of the name (in that order) that is
// not hidden; null when every one of that name is hidden. A map may hide several objects of a
// name (the time bombs) and show only the one in use.
EGenericObject* PlayerShownActor(const std::string& name) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (const ActorRegistry* registry : {&scene->mPersons, &scene->mVehicles, &scene->mObjects}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object != nullptr && !object->IsHidden() && object->GetName() == name.c_str()) return object;
    }
  }
  return nullptr;
}

// "NAME @N": the N-th person, vehicle or other object of the name (in that order, counted from
// 1 as the scene lists them, hidden ones too); null when there are fewer. A map may give several
// persons one name (two hooligans the mission looks up by it), and a player clicks either.
EGenericObject* PlayerNthActor(const std::string& name, const std::string& ordinal) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || ordinal.size() < 2 || ordinal[0] != '@') return nullptr;
  double wanted = 0.0;
  if (!PlayerNumber(ordinal.substr(1), wanted) || wanted < 1.0 || wanted != static_cast<double>(static_cast<int>(wanted)))
    return nullptr;
  int left = static_cast<int>(wanted);
  for (const ActorRegistry* registry : {&scene->mPersons, &scene->mVehicles, &scene->mObjects}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object != nullptr && object->GetName() == name.c_str() && --left == 0) return object;
    }
  }
  return nullptr;
}

// The actor the words from `from` name: "shown NAME", "NAME @N", else a name.
EGenericObject* PlayerNamedOrShown(const std::vector<std::string>& words, size_t from) {
  if (words.size() == from + 2 && words[from] == "shown") return PlayerShownActor(words[from + 1]);
  if (words.size() >= from + 2 && !words.back().empty() && words.back()[0] == '@')
    return PlayerNthActor(PlayerJoin(words, from, words.size() - 1), words.back());
  return PlayerNamedActor(PlayerJoin(words, from, words.size()));
}

// "selected": the active player's first selected unit (the one "select" chose); null without one.
EGenericObject* PlayerSelectedActor() {
  const EScene* scene = EScene::Get();
  const auto* head = scene != nullptr ? scene->GetSelection().GetHead() : nullptr;
  return head != nullptr ? dynamic_cast<EGenericObject*>(head->mValue) : nullptr;
}

// The unit a selector names; null when there is none. Of units alike in distance the first one
// the scene lists wins, so a play picks the same unit every run.
EGenericObject* PlayerFindActor(const std::vector<std::string>& words) {
  if (FreeplayPlaySelectorKnown(words)) return FreeplayPlayFindTagged(words);
  if (words.size() == 1 && words[0] == "selected") return PlayerSelectedActor();
  const size_t to = PlayerNearestTo(words);
  if (to == 0) return PlayerNamedOrShown(words, 0);
  // The reference is a name, or what a running freeplay event tagged ("victim of KIND").
  const std::vector<std::string> referenceWords(words.begin() + static_cast<std::ptrdiff_t>(to) + 1, words.end());
  EGenericObject* reference = FreeplayPlaySelectorKnown(referenceWords)
                                  ? FreeplayPlayFindTagged(referenceWords)
                                  : PlayerNamedOrShown(words, to + 1);
  EScene* scene = EScene::Get();
  if (reference == nullptr || scene == nullptr) return nullptr;
  const std::string kind = PlayerJoin(words, 1, to);
  const ActorRegistry& registry = PlayerIsPersonKind(kind) ? scene->mPersons : scene->mVehicles;
  // A person aboard a vehicle is where that vehicle is, and of the vehicles of its kind the one
  // carrying it is the nearest (another ambulance parked by the patient's spot is not).
  const EPerson* aboard = ToPerson(reference);
  if (aboard != nullptr && aboard->GetVehicleId() >= 0) {
    if (auto* vehicle = dynamic_cast<EGenericObject*>(scene->FindVehicle(aboard->GetVehicleId()))) {
      if (!PlayerIsPersonKind(kind) && !vehicle->IsHidden() && PlayerIsOfKind(*vehicle, kind)) return vehicle;
      reference = vehicle;
    }
  }
  // A hidden reference (a patient carried on a stretcher) counts where it was hidden.
  const float referenceX = reference->IsHidden() ? reference->mHiddenPosition.x : reference->mPosition.x;
  const float referenceY = reference->IsHidden() ? reference->mHiddenPosition.y : reference->mPosition.y;
  // A kind that is both a catalogue unit's id and a vehicle type's label names the unit's vehicles
  // while one of them is on the map (the fire engine "LF" is of the type labelled "ASF", and the
  // tow truck "ASF" parked farther away is still the "nearest ASF"), else the type's.
  const Prototype* unitPrototype = PlayerIsPersonKind(kind) ? nullptr : PlayerUnitPrototype(kind);
  for (const bool unitOnly : {true, false}) {
    if (unitOnly && unitPrototype == nullptr) continue;
    EGenericObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      // Units riding in a vehicle or sitting in a house are hidden: they take no orders.
      if (object == nullptr || object == reference || object->IsHidden() || !PlayerIsOfKind(*object, kind)) continue;
      if (unitOnly && object->GetPrototype() != unitPrototype) continue;
      const float dx = object->mPosition.x - referenceX;
      const float dy = object->mPosition.y - referenceY;
      const float distance = dx * dx + dy * dy;
      if (nearest == nullptr || distance < nearestDistance) {
        nearest = object;
        nearestDistance = distance;
      }
    }
    if (nearest != nullptr) return nearest;
  }
  return nullptr;
}
// The index of "near" in the words after a verb (searched from `from`), 0 when there is none:
// "order UNIT near SEL", "command NAME near SEL".
size_t PlayerNearIndex(const std::vector<std::string>& words, size_t from, size_t to) {
  for (size_t i = from; i <= to && i + 1 < words.size(); ++i) {
    if (words[i] == "near") return i;
  }
  return 0;
}

// The place a selector names as a point on the ground ("near SEL"): a hidden actor counts
// where it was hidden.
eng::Vec3 PlayerActorPlace(const EGenericObject& actor) {
  return actor.IsHidden() ? eng::Vec3{actor.mHiddenPosition.x, actor.mHiddenPosition.y, actor.mHiddenPosition.z}
                          : eng::Vec3{actor.mPosition.x, actor.mPosition.y, actor.mPosition.z};
}

// The ground points "command NAME near SEL" tries, nearest first: the actor's own place, then
// rings of kPlayerNearDirections points kPlayerNearStep apart, up to kPlayerNearRings rings, as a
// player clicks around a patient until the cursor takes the order.
constexpr int32_t kPlayerNearRings = 8;
constexpr int32_t kPlayerNearDirections = 16;
constexpr float kPlayerNearStep = 200.0f;

// "beyond D" at the end of "command NAME near SEL beyond D": the points keep D from the place
// (a helicopter landing clear of the patient); 0 without it. The selector's words end before it.
bool PlayerNearBeyond(const std::vector<std::string>& args, size_t& selectorEnd, double& beyond) {
  selectorEnd = args.size();
  beyond = 0.0;
  if (args.back() == "beyond") return false;
  if (args.size() < 5 || args[args.size() - 2] != "beyond") return true;
  selectorEnd = args.size() - 2;
  return PlayerNumber(args.back(), beyond) && beyond >= 0.0 && beyond <= kPlayerNearStep * kPlayerNearRings;
}

// "offset DX DY" at the end of "command NAME near SEL offset DX DY": the one point DX east and DY
// north of the place (each at most the rings' reach), so that units sent one by one stand apart.
bool PlayerNearOffset(const std::vector<std::string>& args, size_t& selectorEnd, double& dx, double& dy) {
  if (args.size() < 6 || args[args.size() - 3] != "offset") return false;
  constexpr double kReach = kPlayerNearStep * kPlayerNearRings;
  if (!PlayerNumber(args[args.size() - 2], dx) || !PlayerNumber(args.back(), dy) || std::fabs(dx) > kReach ||
      std::fabs(dy) > kReach)
    return false;
  selectorEnd = args.size() - 3;
  return true;
}

std::vector<eng::Vec3> PlayerNearPoints(const eng::Vec3& centre, double beyond) {
  std::vector<eng::Vec3> points;
  if (beyond <= 0.0) points.push_back(centre);
  constexpr float kTurn = 6.28318530718f;
  for (int32_t ring = 1; ring <= kPlayerNearRings; ++ring) {
    const float radius = kPlayerNearStep * static_cast<float>(ring);
    if (static_cast<double>(radius) < beyond) continue;
    for (int32_t direction = 0; direction < kPlayerNearDirections; ++direction) {
      const float angle = kTurn * static_cast<float>(direction) / static_cast<float>(kPlayerNearDirections);
      points.push_back(eng::Vec3{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z});
    }
  }
  return points;
}

// The states of a unit a rescue waits for: "present" (the selector finds it), "idle" (no action
// runs), "landed" (a helicopter standing on the ground), "loaded" (a vehicle with someone in
// its transport seats), "equipped" (carrying equipment besides gloves), "free" (it takes orders
// now: no action runs, or one that may be interrupted), "standing" (no walk or drive runs),
// "following" (it moves along a map path), "extinguished" (present and no longer burning: a
// defect car whose smoke was put out), "contaminated" (a person carrying any contamination),
// "moving" (it moves at walking pace or faster), "hurt" (a person that took harm short of an
// injury: its health below its maximum), "stunned" (a person a flash grenade dazed),
// "rioting" (a person turned brawling gangster:
// a provoked crowd's member), "open" or "shut" (a vehicle with a sliding door whose last move
// opened it, or none such), and "indoors" or "outdoors" (a person inside an enterable house, or
// outside every one).
bool PlayerIsUnitState(const std::string& state) {
  return state == "present" || state == "idle" || state == "landed" || state == "loaded" || state == "equipped" ||
         state == "free" || state == "standing" || state == "following" || state == "extinguished" ||
         state == "contaminated" || state == "moving" || state == "hurt" || state == "stunned" || state == "rioting" || state == "open" || state == "shut" ||
         state == "indoors" || state == "outdoors";
}

// The least speed of "moving", in world units a second: a slow walk.
constexpr float kPlayerMovingSpeed = 1.0f;

// Whether a sliding door of the vehicle last started its "open" clip: it stands open or opens.
bool PlayerSlidingDoorOpen(const EVehicle& vehicle) {
  for (const auto& [id, opening] : vehicle.mDoorsOpening) {
    const auto* node = vehicle.mDoorStates.Find(id);
    if (node == nullptr || node->mValue == nullptr) continue;
    const EAnimControl& control = node->mValue->animControl;
    const int slot = control.GetCurrentSlot();
    if (slot >= 0 && control.GetSlots()[static_cast<size_t>(slot)].entry == &opening) return true;
  }
  return false;
}

bool PlayerUnitStateHolds(EGenericObject& unit, const std::string& state) {
  if (state == "idle") return unit.GetCurrentAction() == nullptr;
  // Gloves are worn, not fetched.
  if (state == "equipped") return (unit.GetEquipment() & ~static_cast<uint32_t>(EQUIP_GLOVES)) != 0;
  if (state == "free") return unit.IsInterruptible();
  if (state == "standing") {
    const EAction* head = unit.GetCurrentAction();
    return head == nullptr || (std::string_view(head->GetName()) != "EActionFindPath" &&
                               std::string_view(head->GetName()) != "EActionMove");
  }
  if (state == "following") return unit.IsFollowingPath();
  if (state == "indoors" || state == "outdoors")
    return unit.GetKind() == AK_PERSON && (unit.GetOpenHouse() != nullptr) == (state == "indoors");
  if (state == "extinguished") return !unit.IsBurning();
  if (state == "contaminated") {
    const auto* person = dynamic_cast<const EPerson*>(&unit);
    return person != nullptr && person->IsContaminated();
  }
  auto* vehicle = dynamic_cast<EVehicle*>(&unit);
  if (state == "landed") return vehicle != nullptr && rescue_terms::IsHeliLanded(Vehicle(vehicle));
  if (state == "loaded") return vehicle != nullptr && vehicle->GetTransportedCount() > 0;
  if (state == "moving") return unit.GetCurrentMoveSpeed() >= kPlayerMovingSpeed;
  if (state == "hurt") {
    const auto* person = dynamic_cast<const EPerson*>(&unit);
    return person != nullptr && person->mHealth < person->mMaxHealth;
  }
  if (state == "stunned") {
    const auto* person = dynamic_cast<const EPerson*>(&unit);
    return person != nullptr && person->mTimedFlag;
  }
  if (state == "rioting") {
    const auto* person = dynamic_cast<const EPerson*>(&unit);
    return person != nullptr && person->GetRoleType() == PRT_GANGSTER && person->mRole != nullptr &&
           person->mRole->GetBehaviour() == GB_FISTFIGHT;
  }
  if (state == "open") return vehicle != nullptr && PlayerSlidingDoorOpen(*vehicle);
  if (state == "shut") return vehicle != nullptr && !PlayerSlidingDoorOpen(*vehicle);
  return true;  // present
}

// "actor SEL life OP N": a person's life compared with N.
bool PlayerIsActorLife(const std::vector<std::string>& words) {
  double number = 0.0;
  return words.size() >= 5 && words[words.size() - 3] == "life" && PlayerIsOperator(words[words.size() - 2]) &&
         PlayerNumber(words.back(), number);
}

// The least time off its path that ends an actor's walk along it ("actor SEL paths").
constexpr double kPlayerPathWalkPause = 4.0;

// "actor SEL paths OP N": the map paths an actor walked one after another while the player
// asked, N compared with their count.
bool PlayerIsActorPaths(const std::vector<std::string>& words) {
  double number = 0.0;
  return words.size() >= 5 && words[words.size() - 3] == "paths" && PlayerIsOperator(words[words.size() - 2]) &&
         PlayerNumber(words.back(), number);
}

// Whether the words make a condition the player knows.
bool PlayerConditionKnown(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const std::string& kind = words[0];
  double number = 0.0;
  if (kind == "result" || kind == "mission") return words.size() == 2 && PlayerNumber(words[1], number);
  if (kind == "hint" || kind == "message") return words.size() == 2;
  if (kind == "sound") return words.size() == 3 && words[2] == "playing";
  if (kind == "objective")
    return (words.size() == 3 && (words[2] == "present" || words[2] == "solved")) ||
           (words.size() == 6 && words[2] == "counts" && words[4] == "of" && PlayerNumber(words[3], number) &&
            PlayerNumber(words[5], number));
  if (kind == "cutscene") return words.size() == 2 && (words[1] == "on" || words[1] == "off");
  if (kind == "timer") return words.size() == 3 && (words[2] == "running" || words[2] == "stopped");
  if (kind == "counter")
    return words.size() >= 4 && PlayerIsOperator(words[words.size() - 2]) && PlayerNumber(words.back(), number);
  if (kind == "rain" || kind == "snow")
    return words.size() == 3 && PlayerIsOperator(words[1]) && PlayerNumber(words[2], number);
  if (kind == "achievement") return words.size() == 2 && PlayerNumber(words[1], number);
  if (kind == "fires")
    return words.size() == 5 && words[1] == "of" && PlayerIsOperator(words[3]) && PlayerNumber(words[4], number);
  if (kind == "gui") return words.size() == 4 && PlayerIsOperator(words[2]) && PlayerNumber(words[3], number);
  if (kind == "named")
    return words.size() == 6 && words[2] == "in" && PlayerIsOperator(words[4]) && PlayerNumber(words[5], number);
  if (kind == "actor") {
    if (words.size() < 3) return false;
    const std::string& state = words.back();
    if (PlayerIsActorLife(words) || PlayerIsActorPaths(words))
      return PlayerSelectorKnown(std::vector<std::string>(words.begin() + 1, words.end() - 3));
    return (state == "hidden" || state == "shown" || state == "gone" || state == "burning" || state == "injured" ||
            state == "found" || state == "treated" || state == "burnt" || state == "intact" || state == "wrecked" ||
            PlayerIsUnitState(state)) &&
           PlayerSelectorKnown(std::vector<std::string>(words.begin() + 1, words.end() - 1));
  }
  // --- Freeplay ---
  if (kind == "score" || kind == "money" || kind == "level")
    return words.size() == 3 && PlayerIsOperator(words[1]) && PlayerNumber(words[2], number);
  if (kind == "clock") return words.size() == 3 && PlayerIsOperator(words[1]) && FreeplayPlayClockNumber(words[2], number);
  // "time OP SECONDS": the game time the session's ticks have run, which a pause stops.
  if (kind == "time") return words.size() == 3 && PlayerIsOperator(words[1]) && PlayerNumber(words[2], number);
  return FreeplayPlayConditionKnown(words);
}

// The key codes of "Shift+Ctrl+F1"; empty when a part names no key.
std::vector<int> PlayerKeyCodes(const std::string& name) {
  std::vector<int> codes;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t plus = name.find('+', start);
    const std::string part = name.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    const int code = MissionPlayer::KeyCode(part);
    if (code < 0) return {};
    codes.push_back(code);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return codes;
}

// The held ticks of a camera step: a whole number, not 0.
bool PlayerCameraTicks(const std::string& text, int32_t& ticks) {
  double value = 0.0;
  if (!PlayerNumber(text, value) || value != std::floor(value) || value == 0.0 || std::fabs(value) > 1.0e6)
    return false;
  ticks = static_cast<int32_t>(std::fabs(value));
  return true;
}

// The input actions a camera step holds, in the order they are pressed; empty for an unknown
// motion.
std::vector<std::string> PlayerCameraActions(const std::string& motion, bool positive) {
  if (motion == "move") return {positive ? "Up" : "Down"};
  if (motion == "rotate") return {"ToggleRotate", positive ? "Right" : "Left"};
  if (motion == "zoom") return {positive ? "ZoomIn" : "ZoomOut"};
  return {};
}

// A picture's name becomes a file name in the output folder: letters, digits, "_" and "-" only,
// so that it never leaves the folder.
// Whether the words name a mouse step's target: "X Y", "gui NAME", "actor SEL" or "ground X Y".
bool PlayerMouseTargetKnown(const std::vector<std::string>& words) {
  double x = 0.0, y = 0.0;
  if (words.size() == 2 && PlayerNumber(words[0], x) && PlayerNumber(words[1], y)) return true;
  if (words.size() >= 2 && words[0] == "gui") return true;
  if (words.size() >= 2 && words[0] == "actor")
    return PlayerSelectorKnown(std::vector<std::string>(words.begin() + 1, words.end()));
  return words.size() == 3 && words[0] == "ground" && PlayerNumber(words[1], x) && PlayerNumber(words[2], y);
}

// The index of the "to" that parts a drag's two targets (a selector may hold "to" itself: the
// first one with a target on each side); 0 when there is none.
size_t PlayerDragSplit(const std::vector<std::string>& args) {
  for (size_t i = 3; i + 1 < args.size(); ++i) {
    if (args[i] != "to") continue;
    if (PlayerMouseTargetKnown(std::vector<std::string>(args.begin() + 2, args.begin() + static_cast<std::ptrdiff_t>(i))) &&
        PlayerMouseTargetKnown(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end())))
      return i;
  }
  return 0;
}

// Whether the words after "mouse" are a mouse step.
bool PlayerMouseStepKnown(const std::vector<std::string>& args) {
  if (args.size() >= 2 && args[0] == "move") return PlayerMouseTargetKnown(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args.size() < 3 || (args[1] != "left" && args[1] != "right")) return false;
  if (args[0] == "drag") return PlayerDragSplit(args) != 0;
  return (args[0] == "press" || args[0] == "release" || args[0] == "click") &&
         PlayerMouseTargetKnown(std::vector<std::string>(args.begin() + 2, args.end()));
}

// Whether a right click at the window point gives its command to the actor: the command panel's
// pick (the ray through the point, the terrain winning where it lies above the hit) meets the
// actor itself (an entity of its own), not a house or another unit in front of it.
bool PlayerCommandPickHits(const EGenericObject& actor, float x, float y) {
  CommandPanelWorld& world = GetCommandPanelWorld();
  eng::Vec3 point{0.0f, 0.0f, 0.0f};
  EGenericObject* object = nullptr;
  int32_t childId = 0;
  if (!world.TraceScreenPoint(x, y, point, object, childId) || object != &actor) return false;
  eng::Vec3 terrain;
  return !world.TerrainUnderScreenPoint(x, y, terrain) || terrain.z - CommandPanel::kTerrainMargin <= point.z;
}

// The window point a player clicks on an actor: a point of its body (up its middle, then to its
// sides) where the game's own pick of a click finds it, so that a unit behind another or behind
// a vehicle is clicked where it shows. An object that is no unit (a burning house, a hydrant)
// counts where the pick finds it or no unit stands in front of it. With `commandTarget` (a right
// click) the point must also be one where the command panel's pick meets the actor. False with
// `why` when the actor is behind the camera or covered at every point.
bool PlayerActorScreenPoint(EGenericObject& actor, const std::string& name, bool commandTarget, float& x, float& y,
                            std::string& why) {
  Game* game = Game::Get();
  eng::BoundingBox box{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  actor.GetLocalBox(box);
  const float height = box.max.z - box.min.z;
  const float halfX = (box.max.x - box.min.x) * 0.25f;
  const float halfY = (box.max.y - box.min.y) * 0.25f;
  const bool unit = actor.GetKind() == AK_PERSON || actor.GetKind() == AK_VEHICLE;
  // From the chest down to the ground: a lying person's box stands as high as a standing one's.
  static constexpr float kUp[] = {0.75f, 0.5f, 0.9f, 0.3f, 0.15f, 0.05f};
  static constexpr float kSide[][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
  bool inFront = false;
  std::string covering;
  for (const float up : kUp) {
    for (const auto& side : kSide) {
      const eng::Vec3 world{actor.mPosition.x + side[0] * halfX, actor.mPosition.y + side[1] * halfY,
                            actor.mPosition.z + box.min.z + height * up};
      float px = 0.0f, py = 0.0f;
      if (!GetSceneApplication().ProjectToScreen(world, px, py)) continue;
      inFront = true;
      EGenericObject* picked = game != nullptr ? game->PickObjectAt(px, py) : nullptr;
      const bool pickedUnit = picked != nullptr && (picked->GetKind() == AK_PERSON || picked->GetKind() == AK_VEHICLE);
      if ((picked == &actor || (!unit && !pickedUnit)) && (!commandTarget || PlayerCommandPickHits(actor, px, py))) {
        x = px;
        y = py;
        return true;
      }
      if (picked != nullptr && picked != &actor && covering.empty()) covering = picked->GetName().GetText();
    }
  }
  why = !inFront ? "the actor " + name + " is behind the camera"
                 : "the actor " + name + " is covered (a click on it picks " + (covering.empty() ? "nothing" : covering) + ")";
  return false;
}

bool PlayerShotNameValid(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

MissionPlayer::MissionPlayer(KeySetter keys) : mKeys(std::move(keys)) {
  SetMissionObserver(this);
  SetFreeplayObserver(this);
  ClaimSearchClock();
}

MissionPlayer::~MissionPlayer() {
  ReleaseKeys();
  if (&GetMissionObserver() == this) SetMissionObserver(nullptr);
  if (&GetFreeplayObserver() == this) SetFreeplayObserver(nullptr);
  ERouterLocalSearch::SetClock(nullptr);
  if (ERouteFinder* finder = ERouteFinder::Get()) finder->SetClock(nullptr);
  ClearFreeplayStartSeed();
}

void MissionPlayer::RecordMissionState() {
  EMission* mission = PlayerMission();
  if (mission == nullptr) return;
  // Another campaign mission took over (a won tutorial goes on to the next one by itself).
  if (mMissionIndexSeen && mission->GetMissionIndex() != mLastMissionIndex)
    Record("mission " + std::to_string(mission->GetMissionIndex()));
  mMissionIndexSeen = true;
  mLastMissionIndex = mission->GetMissionIndex();
  if (PlayerMissionResult(*mission) != mLastResult) {
    mLastResult = PlayerMissionResult(*mission);
    Record("result " + std::to_string(mLastResult));
    if (mLastResult == 2) Record("fail " + std::string(mission->GetFailReasonText().ToNarrow().GetText()));
  }
  // The objectives in id order against those seen before.
  class Collect final : public EObjectiveList::Visitor {
   public:
    bool Visit(EObjective& objective) override {
      now[objective.id.GetText()] = objective.solved;
      return true;
    }
    std::map<std::string, bool> now;
  } collect;
  mission->GetObjectives().ForEach(collect);
  for (const auto& [id, solved] : mObjectives) {
    if (collect.now.count(id) == 0) Record("objective " + id + " removed");
  }
  for (const auto& [id, solved] : collect.now) {
    const auto seen = mObjectives.find(id);
    if (seen == mObjectives.end()) {
      Record("objective " + id + (solved ? " solved" : ""));
    } else if (seen->second != solved) {
      Record("objective " + id + (solved ? " solved" : " unsolved"));
    }
  }
  mObjectives = std::move(collect.now);
}

void MissionPlayer::ClaimSearchClock() {
  ERouterLocalSearch::SetClock(&mBudgetClock);
  if (ERouteFinder* finder = ERouteFinder::Get()) finder->SetClock(&mBudgetClock);
}

void MissionPlayer::SetSlotServices(SlotService save, SlotService load) {
  mSave = std::move(save);
  mLoad = std::move(load);
}

void MissionPlayer::SetGuiServices(ClickService click, ShotService shot) {
  mClick = std::move(click);
  mShot = std::move(shot);
}

void MissionPlayer::SetMouseServices(MouseService mouse, LocateService locate) {
  mMouse = std::move(mouse);
  mLocate = std::move(locate);
}

void MissionPlayer::SetGuiValues(ValueService value) { mGuiValue = std::move(value); }


int MissionPlayer::KeyCode(const std::string& name) {
  if (BLAnsiCompareNoCase(name.c_str(), "Shift") == 0) return kKeyLShift;
  if (BLAnsiCompareNoCase(name.c_str(), "Ctrl") == 0) return kKeyLCtrl;
  for (const KeyboardKey& key : GetKeyboardKeys()) {
    if (BLAnsiCompareNoCase(name.c_str(), key.name) == 0) return key.code;
  }
  return -1;
}

bool MissionPlayer::Load(const std::string& script, std::string& error) {
  mSteps.clear();
  std::istringstream lines(script);
  std::string text;
  int number = 0;
  while (std::getline(lines, text)) {
    ++number;
    const size_t comment = text.find('#');
    const std::vector<std::string> words = PlayerSplitWords(text.substr(0, comment));
    if (words.empty()) continue;
    Step step;
    step.line = number;
    step.verb = words[0];
    step.words.assign(words.begin() + 1, words.end());
    step.text = PlayerJoin(words, 0, words.size());
    const std::vector<std::string>& args = step.words;
    double value = 0.0;
    bool known = false;
    if (step.verb == "seed" || step.verb == "run") {
      known = args.size() == 1 && PlayerNumber(args[0], value) && value >= 0.0;
    } else if (step.verb == "mission" || step.verb == "save" || step.verb == "load") {
      known = args.size() == 1;
    } else if (step.verb == "console") {
      known = !args.empty();
    } else if (step.verb == "trigger") {
      // "trigger KIND [hidden] [within S]".
      const size_t within = args.size() >= 2 && args[1] == "hidden" ? 2 : 1;
      known = !args.empty() && (args.size() == within || (args.size() == within + 2 && args[within] == "within" &&
                                                          PlayerNumber(args[within + 1], value) && value >= 0.0));
    } else if (step.verb == "order" && PlayerNearIndex(args, 1, 2) != 0) {
      // "order UNIT near SEL", "order PROTOTYPE SPEED near SEL": the order's form without a place.
      const size_t near = PlayerNearIndex(args, 1, 2);
      known = FreeplayPlayStepKnown(step.verb, std::vector<std::string>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(near))) &&
              PlayerSelectorKnown(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(near) + 1, args.end()));
    } else if (step.verb == "freeplay" || step.verb == "draws" || step.verb == "weather" ||
               step.verb == "date" || step.verb == "order" || step.verb == "campaign") {
      known = FreeplayPlayStepKnown(step.verb, args);
    } else if (step.verb == "observer") {
      known = !args.empty();
    } else if (step.verb == "marker") {
      known = args.size() >= 2;
    } else if (step.verb == "report") {
      known = args.empty();
    } else if (step.verb == "key") {
      known = (args.size() == 1 || (args.size() == 2 && PlayerNumber(args[1], value) && value >= 1.0)) &&
              !PlayerKeyCodes(args[0]).empty();
    } else if (step.verb == "camera") {
      int32_t ticks = 0;
      known = (args.size() == 2 && !PlayerCameraActions(args[0], true).empty() && PlayerCameraTicks(args[1], ticks)) ||
              (args.size() >= 2 && args[0] == "over" &&
               PlayerSelectorKnown(std::vector<std::string>(args.begin() + 1, args.end())));
    } else if (step.verb == "click") {
      known = args.size() == 2;
    } else if (step.verb == "mouse") {
      known = PlayerMouseStepKnown(args);
    } else if (step.verb == "shot") {
      known = args.size() == 1 && PlayerShotNameValid(args[0]);
    } else if (step.verb == "select") {
      const bool refused = args.size() >= 2 && args.back() == "refused";
      known = PlayerSelectorKnown(std::vector<std::string>(args.begin(), args.end() - (refused ? 1 : 0)));
    } else if (step.verb == "command") {
      double y = 0.0;
      size_t end = 0;
      known = args.size() == 1 ||
              (args.size() >= 3 && args[1] == "on" &&
               PlayerSelectorKnown(std::vector<std::string>(args.begin() + 2, args.end()))) ||
              (args.size() >= 6 && args[1] == "near" && PlayerNearOffset(args, end, value, y) &&
               PlayerSelectorKnown(std::vector<std::string>(args.begin() + 2, args.begin() + static_cast<std::ptrdiff_t>(end)))) ||
              (args.size() >= 3 && args[1] == "near" && PlayerNearBeyond(args, end, value) &&
               std::find(args.begin(), args.end(), "offset") == args.end() &&
               PlayerSelectorKnown(std::vector<std::string>(args.begin() + 2, args.begin() + static_cast<std::ptrdiff_t>(end)))) ||
              (args.size() == 4 && args[1] == "at" && PlayerNumber(args[2], value) && PlayerNumber(args[3], y));
    } else if (step.verb == "commands") {
      known = args.size() == 4 && args[0] == "of" && PlayerKindKnown(args[1]) && args[2] == "within" &&
              PlayerNumber(args[3], value) && value >= 0.0;
    } else if (step.verb == "expect") {
      known = (!args.empty() && args[0] == "never" && args.size() >= 2) || PlayerConditionKnown(args);
    } else if (step.verb == "until") {
      known = args.size() >= 3 && args[args.size() - 2] == "within" && PlayerNumber(args.back(), value) &&
              PlayerConditionKnown(std::vector<std::string>(args.begin(), args.end() - 2));
    }
    if (!known) {
      error = "line " + std::to_string(number) + ": " + step.text;
      mSteps.clear();
      return false;
    }
    mSteps.push_back(std::move(step));
  }
  mNext = 0;
  mWait = -1;
  mDone = false;
  mFailure.clear();
  return true;
}

bool MissionPlayer::Frame() {
  if (mDone) return false;
  ClaimSearchClock();
  RecordMissionState();
  while (!mDone && mNext < mSteps.size()) {
    const bool finished = Run(mSteps[mNext]);
    // A step that loaded a map made a new route finder.
    ClaimSearchClock();
    if (!finished) return !mDone;
    ++mNext;
    mWait = -1;
  }
  mDone = true;
  ReleaseKeys();
  return false;
}

std::string MissionPlayer::GetPendingStep() const {
  if (mDone || mNext >= mSteps.size()) return "";
  return "line " + std::to_string(mSteps[mNext].line) + ": " + mSteps[mNext].text;
}

bool MissionPlayer::WantsFrameDrawn() const {
  return !mDone && mNext < mSteps.size() && mSteps[mNext].verb == "shot";
}

bool MissionPlayer::WantsViewsDrawn() const {
  if (mDone || mNext >= mSteps.size()) return false;
  const Step& step = mSteps[mNext];
  return step.verb == "until" && !step.words.empty() && step.words[0] == "gui";
}

namespace {

// A game that was started or loaded waits on its loading page: the player begins it with a start
// key, as the play's start steps do once the step is done.
void PlayerBeginFromLoadingPage() {
  KeyActionHost& host = GetKeyActionHost();
  if (host.IsBriefingShown()) host.ContinueBriefing();
}

}  // namespace

bool MissionPlayer::Run(const Step& step) {
  const bool started = RunStep(step);
  if (started && (step.verb == "mission" || step.verb == "freeplay" || step.verb == "load")) PlayerBeginFromLoadingPage();
  return started;
}

bool MissionPlayer::RunStep(const Step& step) {
  const std::vector<std::string>& args = step.words;
  double value = 0.0;
  if (step.verb == "seed") {
    PlayerNumber(args[0], value);
    BLSeedRand15(static_cast<uint32_t>(value));
    // The seed chooses the draws of the freeplay games the play starts after it, too.
    SetFreeplayStartSeed(static_cast<uint32_t>(value));
    return true;
  }
  if (step.verb == "mission") {
    Game* game = Game::Get();
    if (game == nullptr || !game->RunMissionCommand(BLString(args[0].c_str()))) {
      Fail(step, "the mission did not start");
      return false;
    }
    return true;
  }
  if (step.verb == "console") {
    BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
    if (commands == nullptr || !commands->Execute(PlayerJoin(args, 0, args.size()).c_str())) {
      Fail(step, "the command did not succeed");
      return false;
    }
    return true;
  }
  if (step.verb == "report") {
    std::string line, why;
    if (!FreeplayPlayReport(line, why)) {
      Fail(step, why);
      return false;
    }
    Record(line);
    return true;
  }
  if (step.verb == "trigger") {
    // trigger KIND [hidden] [within S]: with "within" tried every tick until the kind starts.
    const bool hidden = args.size() >= 2 && args[1] == "hidden";
    const bool retried = args.size() == (hidden ? 4u : 3u);
    if (mWait < 0) {
      mWait = 0;
      if (retried) {
        PlayerNumber(args.back(), value);
        mWait = PlayerTicks(value);
      }
    }
    std::string why;
    const int started = FreeplayPlayTrigger(args[0], hidden, why);
    if (started > 0) return true;
    if (started < 0 || mWait == 0) {
      Fail(step, why);
      return false;
    }
    --mWait;
    return false;
  }
  if (step.verb == "order" && PlayerNearIndex(args, 1, 2) != 0) return RunOrderNear(step);
  if (step.verb == "marker") {
    std::string why;
    if (FreeplayPlayAddMarker(args, why)) return true;
    Fail(step, why);
    return false;
  }
  if (step.verb == "freeplay" || step.verb == "observer" || step.verb == "draws" ||
      step.verb == "weather" || step.verb == "date" || step.verb == "order" || step.verb == "campaign") {
    std::string why;
    const bool done = step.verb == "freeplay"   ? FreeplayPlayStart(args, why)
                      : step.verb == "campaign" ? FreeplayPlayCampaign(args, why)
                      : step.verb == "draws"   ? FreeplayPlayDraws(args[0], why)
                      : step.verb == "weather" ? FreeplayPlayWeather(PlayerJoin(args, 0, args.size()), why)
                      : step.verb == "date"    ? FreeplayPlayDate(args[0], args[1], why)
                      : step.verb == "order"   ? FreeplayPlayOrder(args, why)
                                               : FreeplayPlayAddObserver(args, why);
    if (done && step.verb == "draws") mDrawsOff = args[0] == "off";
    if (!done) Fail(step, why);
    return done;
  }
  if (step.verb == "select") return RunSelect(step);
  if (step.verb == "command") return RunCommand(step);
  if (step.verb == "commands") return RunCommandWalk(step);
  if (step.verb == "camera") return RunCamera(step);
  if (step.verb == "shot") return RunShot(step);
  if (step.verb == "mouse") return RunMouse(step);
  if (step.verb == "click") {
    std::string why = "no GUI";
    if (!mClick || !mClick(args[0], args[1], why)) {
      Fail(step, why);
      return false;
    }
    return true;
  }
  if (step.verb == "save" || step.verb == "load") {
    const SlotService& service = step.verb == "save" ? mSave : mLoad;
    if (!service || !service(args[0])) {
      Fail(step, "the savegame " + args[0] + " was not " + (step.verb == "save" ? "written" : "read"));
      return false;
    }
    // A load makes the freeplay controller anew, with its draws on: the script's "draws off"
    // holds over it, so that no drawn event joins the rest of the play.
    std::string why;
    if (step.verb == "load" && mDrawsOff) FreeplayPlayDraws("off", why);
    return true;
  }
  if (step.verb == "run" || step.verb == "key") {
    if (mWait < 0) {
      if (step.verb == "run") {
        PlayerNumber(args[0], value);
        mWait = PlayerTicks(value);
      } else {
        mWait = 1;
        if (args.size() == 2 && PlayerNumber(args[1], value)) mWait = static_cast<int32_t>(value);
        for (const int code : PlayerKeyCodes(args[0])) {
          if (mKeys) mKeys(code, true);
          mHeld.push_back(code);
        }
      }
    }
    if (mWait == 0) {
      ReleaseKeys();
      return true;
    }
    --mWait;
    return false;
  }
  if (step.verb == "expect") {
    if (args[0] == "never") {
      mNever.push_back(PlayerJoin(args, 1, args.size()));
      return true;
    }
    std::string why;
    if (Holds(args, why)) return true;
    Fail(step, why);
    return false;
  }
  // until COND within S
  const std::vector<std::string> condition(args.begin(), args.end() - 2);
  if (mWait < 0) {
    PlayerNumber(args.back(), value);
    mWait = PlayerTicks(value);
  }
  std::string why;
  if (Holds(condition, why)) return true;
  if (mWait == 0) {
    Fail(step, why);
    return false;
  }
  --mWait;
  return false;
}

bool MissionPlayer::Holds(const std::vector<std::string>& words, std::string& why) const {
  const std::string& kind = words[0];
  EMission* mission = PlayerMission();
  double number = 0.0;
  if (kind == "hint" || kind == "message") {
    const std::string ending = " " + kind + " " + words[1];
    for (const std::string& line : mTranscript) {
      if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
        return true;
    }
    why = "no " + kind + " " + words[1];
    return false;
  }
  if (kind == "timer") {
    const bool running = mission != nullptr && mission->GetTimers().IsRunning(words[1].c_str());
    if (running == (words[2] == "running")) return true;
    why = "timer " + words[1] + (running ? " running" : " not running");
    return false;
  }
  if (kind == "rain" || kind == "snow") {
    const EScene* scene = EScene::Get();
    double value = 0.0;
    if (scene != nullptr && kind == "rain" && scene->mRain != nullptr) value = scene->mRain->GetIntensity();
    // The snowfall counts only while it is shown.
    if (scene != nullptr && kind == "snow" && scene->mSnow != nullptr && scene->mSnow->IsVisible())
      value = scene->mSnow->GetIntensity();
    PlayerNumber(words[2], number);
    char seen[64];
    std::snprintf(seen, sizeof(seen), "%s is %.4f", kind.c_str(), value);
    why = seen;
    return PlayerCompare(value, words[1], number);
  }
  if (kind == "actor" && PlayerIsActorLife(words)) {
    const std::vector<std::string> selector(words.begin() + 1, words.end() - 3);
    const EPerson* person = ToPerson(PlayerFindActor(selector));
    const std::string name = PlayerJoin(selector, 0, selector.size());
    if (person == nullptr) {
      why = "no person " + name;
      return false;
    }
    PlayerNumber(words.back(), number);
    why = name + " has life " + std::to_string(static_cast<int>(person->mLife));
    return PlayerCompare(person->mLife, words[words.size() - 2], number);
  }
  if (kind == "actor" && PlayerIsActorPaths(words)) {
    // Each time the actor sets out along a map path a walk is noted; walking the path it walked
    // last once more, after it stopped, spoils the count for good. A walk ends only once the
    // actor has stood off its path a while: a moment's halt on the way (going round somebody)
    // goes on with the same walk.
    const std::vector<std::string> selector(words.begin() + 1, words.end() - 3);
    const std::string name = PlayerJoin(selector, 0, selector.size());
    const EGenericObject* actor = PlayerFindActor(selector);
    PathWalks& walks = mPathWalks[name];
    const std::string path = actor != nullptr && actor->IsFollowingPath() && actor->mPath != nullptr
                                 ? actor->mPath->GetName().GetText()
                                 : std::string();
    const Game* game = Game::Get();
    const double now = game != nullptr ? static_cast<double>(game->GetTickCount()) / kPlayerTicksPerSecond : 0.0;
    if (!path.empty()) {
      const bool resumed = path == walks.following && now - walks.lastOnPath < kPlayerPathWalkPause;
      if (!resumed) {
        if (!walks.walked.empty() && BLAnsiCompareNoCase(walks.walked.back().c_str(), path.c_str()) == 0)
          walks.repeated = path;
        walks.walked.push_back(path);
      }
      walks.following = path;
      walks.lastOnPath = now;
    }
    std::string list;
    for (const std::string& walked : walks.walked) list += (list.empty() ? "" : ", ") + walked;
    if (!walks.repeated.empty()) {
      why = name + " walked " + walks.repeated + " twice in a row (" + list + ")";
      return false;
    }
    PlayerNumber(words.back(), number);
    why = name + " walked " + std::to_string(walks.walked.size()) + " paths (" + list + ")";
    return PlayerCompare(static_cast<double>(walks.walked.size()), words[words.size() - 2], number);
  }
  if (kind == "named") {
    // named NAME in ZONE OP N: the shown objects of the name whose box centre lies in the zone.
    const EScene* scene = EScene::Get();
    const auto* zone = scene != nullptr ? dynamic_cast<const VirtualObject*>(scene->FindVirtualObjectByName(words[3].c_str()))
                                        : nullptr;
    if (zone == nullptr) {
      why = "no zone " + words[3];
      return false;
    }
    int inside = 0;
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      const auto* object = static_cast<const EGenericObject*>(node->mValue);
      if (object->IsHidden() || BLAnsiCompareNoCase(object->GetName().GetText(), words[1].c_str()) != 0) continue;
      if (zone->ContainsObject(object->GetId())) ++inside;
    }
    PlayerNumber(words[5], number);
    why = std::to_string(inside) + " " + words[1] + " in " + words[3];
    return PlayerCompare(inside, words[4], number);
  }
  if (kind == "gui") {
    double value = 0.0;
    if (!mGuiValue) {
      why = "no GUI";
      return false;
    }
    if (!mGuiValue(words[1], value, why)) return false;
    PlayerNumber(words[3], number);
    char seen[32];
    std::snprintf(seen, sizeof(seen), "%g", value);
    why = words[1] + " is " + seen;
    return PlayerCompare(value, words[2], number);
  }
  if (kind == "actor") {
    const std::string& state = words.back();
    const std::vector<std::string> selector(words.begin() + 1, words.end() - 1);
    EGenericObject* actor = PlayerFindActor(selector);
    const std::string name = PlayerJoin(selector, 0, selector.size());
    if (state == "gone") {
      why = name + " is gone";
      if (actor != nullptr) {
        // Where it still stands, for the script's author.
        char where[80];
        std::snprintf(where, sizeof where, " is there, at %.0f %.0f %.0f", static_cast<double>(actor->mPosition.x),
                      static_cast<double>(actor->mPosition.y), static_cast<double>(actor->mPosition.z));
        why = name + where;
      }
      return actor == nullptr;
    }
    if (actor == nullptr) {
      why = "no " + name;
      return false;
    }
    bool holds = false;
    if (state == "hidden") holds = actor->IsHidden();
    if (state == "shown") holds = !actor->IsHidden();
    if (state == "burning") holds = actor->IsBurning();
    // Burnt out (burn state 4), or whole again: not burnt at all and not burning.
    if (state == "burnt") holds = actor->mObjectState == 4;
    if (state == "intact") holds = actor->mObjectState == 1 && !actor->IsBurning() && !actor->IsWrecked();
    if (state == "injured") holds = actor->GetInjuryState() != 0;
    // A vehicle made a wreck (by a storm, a crash or its damage).
    if (state == "wrecked") holds = actor->IsWrecked();
    // A rescue dog marks the person it found (and shows one hidden by the object flag, which
    // "hidden" and "shown" do not look at).
    if (state == "found") {
      const EPerson* person = ToPerson(actor);
      holds = person != nullptr && person->mSquadFlag;
    }
    // A doctor has begun to treat the person: what a paramedic team's lift asks for.
    if (state == "treated") {
      const EPerson* person = ToPerson(actor);
      holds = person != nullptr && person->mTreatMark;
    }
    if (PlayerIsUnitState(state)) holds = PlayerUnitStateHolds(*actor, state);
    why = name + (holds ? " is " : " is not ") + state;
    // A unit that does not come to rest says what it is busy with, and where.
    if (!holds && state == "idle" && actor->GetCurrentAction() != nullptr) {
      char where[64];
      std::snprintf(where, sizeof where, " at %.0f %.0f", static_cast<double>(actor->mPosition.x),
                    static_cast<double>(actor->mPosition.y));
      why += std::string(" (") + actor->GetCurrentAction()->GetName() + where + ")";
    }
    return holds;
  }
  if (kind == "achievement") {
    PlayerNumber(words[1], number);
    const auto index = static_cast<int32_t>(number);
    const std::string ending = " achievement " + std::to_string(index);
    bool shown = false;
    for (const std::string& line : mTranscript) {
      if (line.size() >= ending.size() && line.compare(line.size() - ending.size(), ending.size(), ending) == 0)
        shown = true;
    }
    const bool unlocked = GetMissionAchievements().IsAchieved(index);
    why = std::string("achievement ") + std::to_string(index) + (unlocked ? " unlocked" : " locked") +
          (shown ? ", popup shown" : ", no popup");
    return shown && unlocked;
  }
  if (kind == "observer" || kind == "event" || kind == "crossing" || kind == "victim" || kind == "offender" ||
      (kind == "person" && (words.size() == 4 || words.size() == 5) && words.back() == "arrested") || kind == "leader" ||
      kind == "standing" || (kind == "markers" && words.size() == 2) || kind == "blackout" || kind == "quest")
    return FreeplayPlayHolds(words, why);
  if (kind == "fires") {
    double value = 0.0;
    if (!FreeplayPlayTaggedFires(words[2], value, why)) return false;
    PlayerNumber(words[4], number);
    return PlayerCompare(value, words[3], number);
  }
  if (kind == "bodies" || kind == "markers" || kind == "persons" || kind == "vehicles" || kind == "resident" ||
      kind == "players" || kind == "turn" || kind == "tutorial" || kind == "wrecks" ||
      kind == "wrecked" || kind == "contaminated") {
    double value = 0.0;
    if (!FreeplayPlayValue(kind, value, why)) return false;
    PlayerNumber(words[2], number);
    return PlayerCompare(value, words[1], number);
  }
  if (kind == "time") {
    const Game* game = Game::Get();
    const double seconds = game != nullptr ? static_cast<double>(game->GetTickCount()) / kPlayerTicksPerSecond : 0.0;
    PlayerNumber(words[2], number);
    why = "time is " + std::to_string(seconds);
    return PlayerCompare(seconds, words[1], number);
  }
  if (kind == "sound") {
    // sound URL playing: a slot of the sound registry plays the sample of the url.
    const ASoundRegistry* sounds = ASoundRegistry::Get();
    why = "the sound does not play";
    if (sounds == nullptr) return false;
    for (int slot = 0; slot < ASoundRegistry::kSlotCount; ++slot) {
      const ASample* sample = sounds->GetSlot(slot).sample;
      if (sample != nullptr && sample->IsPlaying() &&
          BLAnsiCompareNoCase(sample->GetUrl().ToNarrow().GetText(), words[1].c_str()) == 0)
        return true;
    }
    return false;
  }
  if (kind == "score" || kind == "money" || kind == "level" || kind == "clock") {
    double value = 0.0;
    if (!FreeplayPlayValue(kind, value, why)) return false;
    if (kind == "clock") {
      FreeplayPlayClockNumber(words[2], number);
    } else {
      PlayerNumber(words[2], number);
    }
    return PlayerCompare(value, words[1], number);
  }
  if (mission == nullptr) {
    why = "no mission runs";
    return false;
  }
  if (kind == "mission") {
    PlayerNumber(words[1], number);
    why = "mission " + std::to_string(mission->GetMissionIndex()) + " runs";
    return mission->GetMissionIndex() == static_cast<int32_t>(number);
  }
  if (kind == "result") {
    PlayerNumber(words[1], number);
    why = "result is " + std::to_string(PlayerMissionResult(*mission));
    return PlayerMissionResult(*mission) == static_cast<int32_t>(number);
  }
  if (kind == "objective") {
    const EObjective* objective = mission->GetObjectives().Find(words[1].c_str());
    if (words.size() == 6) {
      // "objective ID counts C of T": the counts the objective shows.
      double current = 0.0;
      double target = 0.0;
      PlayerNumber(words[3], current);
      PlayerNumber(words[5], target);
      why = objective == nullptr ? "no such objective"
                                 : "counts " + std::to_string(objective->current) + " of " +
                                       std::to_string(objective->target);
      return objective != nullptr && objective->current == current && objective->target == target;
    }
    why = objective == nullptr ? "no such objective" : objective->solved ? "solved" : "not solved";
    return objective != nullptr && (words[2] == "present" || objective->solved);
  }
  if (kind == "cutscene") {
    const GameCamera* camera = mission->GetCameraController();
    const bool on = camera != nullptr && camera->IsActive();
    why = on ? "cutscene on" : "cutscene off";
    return on == (words[1] == "on");
  }
  // counter NAME OP N
  const std::string name = PlayerJoin(words, 1, words.size() - 2);
  PlayerNumber(words.back(), number);
  const int32_t counter = mission->GetCounter(name.c_str());
  why = name + " is " + std::to_string(counter);
  return PlayerCompare(counter, words[words.size() - 2], number);
}

bool MissionPlayer::RunSelect(const Step& step) {
  EScene* scene = EScene::Get();
  // "select SEL refused": the selection must not take the unit.
  const bool refused = step.words.size() >= 2 && step.words.back() == "refused";
  const std::vector<std::string> selector(step.words.begin(), step.words.end() - (refused ? 1 : 0));
  EGenericObject* unit = PlayerFindActor(selector);
  if (scene == nullptr || unit == nullptr) {
    Fail(step, "no such unit");
    return false;
  }
  const int player = EScene::GetActivePlayer();
  scene->DeselectAllForPlayer(player, false);
  // The mission's selection hook may take the unit out again.
  const bool selected = scene->SelectForPlayer(player, unit, false) && unit->IsSelectedByPlayer(player);
  if (refused && selected) {
    Fail(step, "the unit was selected");
    return false;
  }
  if (!refused && !selected) {
    Fail(step, "the unit was not selected");
    return false;
  }
  return true;
}

bool MissionPlayer::RunOrderNear(const Step& step) {
  const std::vector<std::string>& args = step.words;
  const size_t near = PlayerNearIndex(args, 1, 2);
  const EGenericObject* actor =
      PlayerFindActor(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(near) + 1, args.end()));
  if (actor == nullptr) {
    Fail(step, "no such unit");
    return false;
  }
  // The order's own form with the actor's place as its ground point.
  const eng::Vec3 place = PlayerActorPlace(*actor);
  std::vector<std::string> order(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(near));
  order.push_back("at");
  order.push_back(std::to_string(std::lround(place.x)));
  order.push_back(std::to_string(std::lround(place.y)));
  std::string why;
  if (!FreeplayPlayOrder(order, why)) {
    Fail(step, why);
    return false;
  }
  return true;
}

bool MissionPlayer::RunCommand(const Step& step) {
  const std::vector<std::string>& args = step.words;
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  ECommand* command = ECommandRegistry::Find(args[0].c_str());
  if (game == nullptr || scene == nullptr || command == nullptr) {
    Fail(step, "no command " + args[0]);
    return false;
  }
  if (args.size() > 2 && args[1] == "near") {
    // The ground around the actor, nearest first, until a selected unit takes the command.
    size_t end = 0;
    double beyond = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    const bool offset = PlayerNearOffset(args, end, dx, dy);
    if (!offset) PlayerNearBeyond(args, end, beyond);
    const EGenericObject* actor =
        PlayerFindActor(std::vector<std::string>(args.begin() + 2, args.begin() + static_cast<std::ptrdiff_t>(end)));
    if (actor == nullptr) {
      Fail(step, "no such target");
      return false;
    }
    // "offset DX DY": only the one point there.
    const eng::Vec3 place = PlayerActorPlace(*actor);
    const std::vector<eng::Vec3> points =
        offset ? std::vector<eng::Vec3>{eng::Vec3{place.x + static_cast<float>(dx), place.y + static_cast<float>(dy), place.z}}
               : PlayerNearPoints(place, beyond);
    for (const eng::Vec3& ground : points) {
      const eng::Vec4 point{ground.x, ground.y,
                            scene->mGrid.GetGroundHeight(eng::Vec3{ground.x, ground.y, kPlayerGroundSearchHeight}), 1.0f};
      game->GetCommandPanel().SetTargetPosition(point);
      if (game->IssueCommand(command, nullptr, 0, false, false)) return true;
    }
    Fail(step, "no selected unit took the command anywhere near");
    return false;
  }
  // The clicked point: the target unit's place, or the ground at X Y.
  EGenericObject* target = nullptr;
  eng::Vec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  if (args.size() > 1 && args[1] == "on") {
    target = PlayerFindActor(std::vector<std::string>(args.begin() + 2, args.end()));
    if (target == nullptr) {
      Fail(step, "no such target");
      return false;
    }
    point = eng::Vec4{target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f};
  } else if (args.size() > 1) {
    double x = 0.0;
    double y = 0.0;
    PlayerNumber(args[2], x);
    PlayerNumber(args[3], y);
    point.x = static_cast<float>(x);
    point.y = static_cast<float>(y);
    point.z = scene->mGrid.GetGroundHeight(eng::Vec3{point.x, point.y, kPlayerGroundSearchHeight});
  }
  game->GetCommandPanel().SetTargetPosition(point);
  if (!game->IssueCommand(command, target, 0, false, false)) {
    Fail(step, "no selected unit took the command");
    return false;
  }
  return true;
}

namespace {

// Where the shown vehicles of the kind are and what they do (" (at X Y doing ACTION, ...)"), for a
// walk whose unit never came to rest; empty when none is on the map.
std::string PlayerWhereKind(const std::string& kind) {
  EScene* scene = EScene::Get();
  std::string text;
  if (scene == nullptr) return text;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    if (vehicle == nullptr || vehicle->IsHidden() || !PlayerIsOfKind(*vehicle, kind)) continue;
    const EAction* head = vehicle->GetCurrentAction();
    text += (text.empty() ? " (" : ", ") + std::string("at ") + std::to_string(std::lround(vehicle->mPosition.x)) + " " +
            std::to_string(std::lround(vehicle->mPosition.y)) + " doing " + (head != nullptr ? head->GetName() : "nothing");
    if (const auto* fight = dynamic_cast<const EActionExtinguish*>(head)) {
      const EGenericObject* target = scene->FindGenericObject(fight->GetTargetId());
      if (target != nullptr)
        text += " at " + std::string(target->GetName().GetText()) + " " + std::to_string(std::lround(target->mPosition.x)) +
                " " + std::to_string(std::lround(target->mPosition.y));
    }
  }
  return text.empty() ? text : text + ")";
}

}  // namespace

bool MissionPlayer::RunCommandWalk(const Step& step) {
  const std::string& kind = step.words[1];
  if (mWait < 0) {
    double seconds = 0.0;
    PlayerNumber(step.words[3], seconds);
    mWait = PlayerTicks(seconds);
    mWalk.reset();
    mFlyOverId = -1;
    mSelfFightTicks = 0;
  }
  EScene* scene = EScene::Get();
  if (mWalk == nullptr && scene != nullptr) {
    // The unit's vehicle once it has arrived and stands idle. The fire plane never does: sent over
    // its point when ordered, it flies its run and leaves the map, and takes no commands.
    bool flying = false;
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
      if (vehicle == nullptr || vehicle->IsHidden() || !PlayerIsOfKind(*vehicle, kind)) continue;
      if (vehicle->GetFunctionType() == kPlayerFirePlaneType) {
        mFlyOverId = vehicle->GetId();
        flying = true;
        continue;
      }
      // A vehicle whose monitor found a fire in reach fights it by itself once it stands at its
      // place, which may last as long as the fire: a player orders it meanwhile, as soon as it
      // has fought for a while where it stands.
      const EAction* head = vehicle->GetCurrentAction();
      const bool selfFight = head != nullptr && vehicle->GetActionCount() == 1 &&
                             (dynamic_cast<const EActionExtinguish*>(head) != nullptr ||
                              dynamic_cast<const EActionCool*>(head) != nullptr);
      if (head != nullptr && !(selfFight && ++mSelfFightTicks >= PlayerTicks(kPlayerSelfFightSeconds))) continue;
      mWalk = std::make_unique<CommandWalk>(vehicle->GetId());
      break;
    }
    if (mWalk == nullptr && !flying && mFlyOverId >= 0) {
      Record("commands of " + kind + ": none, it flew its run over its point and left");
      mFlyOverId = -1;
      return true;
    }
  }
  if (mWalk != nullptr) {
    std::string failure;
    if (!mWalk->Frame([this](const std::string& line) { Record(line); }, failure)) {
      const int32_t given = mWalk->GetGivenCount();
      mWalk.reset();
      if (!failure.empty()) {
        Fail(step, failure);
        return false;
      }
      Record("commands of " + kind + ": " + std::to_string(given) + " given");
      return true;
    }
  }
  if (mWait == 0) {
    Fail(step, mWalk == nullptr ? "no " + kind + " came to rest" + PlayerWhereKind(kind)
                                : "the time ran out for " + mWalk->Remaining());
    mWalk.reset();
    return false;
  }
  --mWait;
  return false;
}

bool MissionPlayer::RunCamera(const Step& step) {
  if (step.words[0] == "over") return RunCameraOver(step);
  if (mWait < 0) {
    int32_t ticks = 0;
    PlayerCameraTicks(step.words[1], ticks);
    // Each action is held through the key bound to it in the current input context, as a
    // player holds it: the camera control sees the key held and the action dispatched.
    InputManager* input = InputManager::Get();
    std::vector<int> codes;
    for (const std::string& action : PlayerCameraActions(step.words[0], step.words[1][0] != '-')) {
      const std::string name =
          (input != nullptr && !input->GetContext().IsEmpty() ? std::string(input->GetContext().GetText()) + "." : "") +
          action;
      const InputControl* control = input != nullptr ? input->FindControlForAction(name.c_str()) : nullptr;
      if (control == nullptr || control->GetType() != kInputKey) {
        Fail(step, "no key is bound to " + name);
        return false;
      }
      codes.push_back(control->GetCode());
    }
    for (const int code : codes) {
      if (mKeys) mKeys(code, true);
      mCameraKeys.push_back(code);
    }
    mWait = ticks;
  }
  if (mWait == 0) {
    ReleaseKeys();
    return true;
  }
  --mWait;
  return false;
}

// Slides the camera, without turning it or changing its height, until the ground point it looks
// at (along its forward axis, at the unit's height) lies under the unit.
bool MissionPlayer::RunCameraOver(const Step& step) {
  const EGenericObject* unit = PlayerFindActor(std::vector<std::string>(step.words.begin() + 1, step.words.end()));
  if (unit == nullptr) {
    Fail(step, "no such unit");
    return false;
  }
  GameCameraHost& host = GetGameCameraHost();
  eng::Vec4 position;
  eng::Vec4 orientation;
  host.GetCameraView(position, orientation);
  const eng::Vec4 forward = host.CameraAxesToWorld(eng::Vec4{1.0f, 0.0f, 0.0f, 0.0f});
  if (!(forward.z < -0.01f)) {
    Fail(step, "the camera does not look down");
    return false;
  }
  const float along = (position.z - unit->mPosition.z) / -forward.z;
  const float lookX = position.x + forward.x * along;
  const float lookY = position.y + forward.y * along;
  host.TranslateCamera(eng::Vec4{unit->mPosition.x - lookX, unit->mPosition.y - lookY, 0.0f, 0.0f});
  return true;
}

bool MissionPlayer::RunShot(const Step& step) {
  const std::string& name = step.words[0];
  if (mWait < 0) {
    mShotFile = mShot ? mShot(name) : std::string();
    if (mShotFile.empty()) {
      BLConsolePrintf("Play: shot %s skipped (no window)", name.c_str());
      return true;
    }
    mWait = kShotFrames;
  }
  std::error_code error;
  if (std::filesystem::exists(mShotFile, error)) {
    BLConsolePrintf("Play: shot %s written to %s", name.c_str(), mShotFile.c_str());
    return true;
  }
  if (mWait == 0) {
    Fail(step, "the picture " + mShotFile + " was not written");
    return false;
  }
  --mWait;
  return false;
}

void MissionPlayer::Record(const std::string& event) {
  mTranscript.push_back(Clock() + " " + event);
  for (const std::string& never : mNever) {
    if (event == never && mFailure.empty()) {
      mFailure = "never: " + never + " at " + Clock();
      mDone = true;
    }
  }
}

void MissionPlayer::Fail(const Step& step, const std::string& why) {
  if (mFailure.empty()) mFailure = "line " + std::to_string(step.line) + ": " + step.text + " (" + why + ")";
  mDone = true;
  ReleaseKeys();
}

void MissionPlayer::ReleaseKeys() {
  // The last key pressed is let go first: the 2 of "Shift+2" goes while Shift is still held.
  for (auto code = mHeld.rbegin(); code != mHeld.rend(); ++code) {
    if (mKeys) mKeys(*code, false);
  }
  mHeld.clear();
  for (auto code = mCameraKeys.rbegin(); code != mCameraKeys.rend(); ++code) {
    if (mKeys) mKeys(*code, false);
  }
  mCameraKeys.clear();
}

std::string MissionPlayer::Clock() const {
  const Game* game = Game::Get();
  const int32_t ticks = game != nullptr ? game->GetTickCount() : 0;
  const int32_t tenths = ticks * 10 / kPlayerTicksPerSecond;
  char text[32];
  std::snprintf(text, sizeof(text), "[%02d:%02d.%d]", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

void MissionPlayer::OnHint(const char* textId) { Record(std::string("hint ") + (textId != nullptr ? textId : "")); }

void MissionPlayer::OnSupervisorMessage(const char* name) {
  Record(std::string("message ") + (name != nullptr ? name : ""));
}

void MissionPlayer::OnCutscene(bool active) {
  if (active == mCutscene) return;
  mCutscene = active;
  Record(active ? "cutscene on" : "cutscene off");
}

void MissionPlayer::OnAchievementPopup(int32_t index) { Record("achievement " + std::to_string(index)); }

// --- Freeplay ---
void MissionPlayer::OnFreeplayEventStarted(const char* kind, int32_t number) {
  Record(std::string("started ") + (kind != nullptr ? kind : "") + " nr " + std::to_string(number));
}

void MissionPlayer::OnFreeplayEventFinished(const char* kind, int32_t number, bool solved, int32_t value) {
  std::string line = std::string(solved ? "solved " : "failed ") + (kind != nullptr ? kind : "") + " nr " +
                     std::to_string(number);
  if (solved) line += " points " + std::to_string(value);
  Record(line);
}

void MissionPlayer::OnFreeplayEarnings(int32_t amount, const char* text) {
  Record("earnings " + std::to_string(amount) + " " + (text != nullptr ? text : ""));
}

void MissionPlayer::OnFreeplayScore(int32_t total, int32_t points) {
  Record("score " + std::to_string(total) + " points " + std::to_string(points));
}

void MissionPlayer::OnFreeplayMoney(int32_t money) { Record("money " + std::to_string(money)); }

void MissionPlayer::OnFreeplayFinished(bool failed) { Record(failed ? "freeplay lost" : "freeplay finished"); }

bool MissionPlayer::MousePoint(const std::vector<std::string>& target, bool right, float& x, float& y,
                               std::string& why) const {
  double a = 0.0, b = 0.0;
  if (target.size() == 2 && PlayerNumber(target[0], a) && PlayerNumber(target[1], b)) {
    x = static_cast<float>(a);
    y = static_cast<float>(b);
    return true;
  }
  if (target[0] == "gui") {
    if (!mLocate) {
      why = "no GUI";
      return false;
    }
    return mLocate(std::vector<std::string>(target.begin() + 1, target.end()), x, y, why);
  }
  const std::string name = PlayerJoin(target, 1, target.size());
  if (target[0] == "actor") {
    EGenericObject* actor = PlayerFindActor(std::vector<std::string>(target.begin() + 1, target.end()));
    if (actor == nullptr) {
      why = "no actor " + name;
      return false;
    }
    if (actor->IsHidden()) {
      why = "the actor " + name + " is hidden";
      return false;
    }
    return PlayerActorScreenPoint(*actor, name, right, x, y, why);
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) {
    why = "no scene";
    return false;
  }
  PlayerNumber(target[1], a);
  PlayerNumber(target[2], b);
  eng::Vec3 ground{static_cast<float>(a), static_cast<float>(b), 0.0f};
  ground.z = scene->mGrid.GetGroundHeight(eng::Vec3{ground.x, ground.y, kPlayerGroundSearchHeight});
  if (!GetSceneApplication().ProjectToScreen(ground, x, y)) {
    why = "the ground " + name + " is behind the camera";
    return false;
  }
  return true;
}

bool MissionPlayer::PostMouse(const Step& step, MouseAct act, bool right, const std::vector<std::string>& target) {
  float x = 0.0f, y = 0.0f;
  std::string why = "no mouse";
  if (!MousePoint(target, right, x, y, why) || !mMouse || !mMouse(act, right, x, y, why)) {
    Fail(step, why);
    return false;
  }
  mMouseX = x;
  mMouseY = y;
  return true;
}

bool MissionPlayer::PostMouseAtLast(const Step& step, MouseAct act, bool right) {
  std::string why = "no mouse";
  if (!mMouse || !mMouse(act, right, mMouseX, mMouseY, why)) {
    Fail(step, why);
    return false;
  }
  return true;
}

// Each frame of a mouse step posts one event: the motion to the target first, then the button's
// press or release there, so that the pointer rests where the button goes down as a player's
// does. A drag moves in kDragFrames steps between its press and its release. The step ends
// kMouseSettleFrames frames after its last event, once the game and the HUD have taken it: the
// game takes a click in the frame after its release, and the command panel shows the new
// selection's buttons in the frame after that, when the next step may look for them. A click on
// a HUD element is pressed and released where its move went, as a player's button goes down and
// up where the pointer rests: what the press starts (a command button's command) may change or
// hide the element before the release. A click on an actor follows it, as a player's hand follows
// a unit that walks.
bool MissionPlayer::RunMouse(const Step& step) {
  const std::vector<std::string>& args = step.words;
  const int32_t phase = ++mWait;
  const bool right = args.size() > 1 && args[1] == "right";
  std::vector<std::string> from, to;
  std::vector<std::pair<MouseAct, const std::vector<std::string>*>> events;
  if (args[0] == "move") {
    to.assign(args.begin() + 1, args.end());
    events = {{MouseAct::Move, &to}};
  } else if (args[0] == "drag") {
    const size_t split = PlayerDragSplit(args);
    from.assign(args.begin() + 2, args.begin() + static_cast<std::ptrdiff_t>(split));
    to.assign(args.begin() + static_cast<std::ptrdiff_t>(split) + 1, args.end());
    events = {{MouseAct::Move, &from}, {MouseAct::Press, &from}};
    for (int32_t i = 0; i < kDragFrames; ++i) events.emplace_back(MouseAct::Move, nullptr);
    events.emplace_back(MouseAct::Release, &to);
  } else {
    to.assign(args.begin() + 2, args.end());
    events = {{MouseAct::Move, &to}};
    if (args[0] != "release") events.emplace_back(MouseAct::Press, &to);
    if (args[0] != "press") events.emplace_back(MouseAct::Release, &to);
  }
  if (static_cast<size_t>(phase) >= events.size() + kMouseSettleFrames - 1) return true;
  if (static_cast<size_t>(phase) >= events.size()) return false;
  const auto& [act, target] = events[static_cast<size_t>(phase)];
  if (args[0] == "click" && act != MouseAct::Move && to.front() == "gui") {
    PostMouseAtLast(step, act, right);
    return false;
  }
  if (target != nullptr) {
    PostMouse(step, act, right, *target);
    return false;
  }
  // A drag's way between its targets, a step a frame.
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
  std::string why = "no mouse";
  const float t = static_cast<float>(phase - 1) / static_cast<float>(kDragFrames);
  if (!MousePoint(from, right, x0, y0, why) || !MousePoint(to, right, x1, y1, why) || !mMouse ||
      !mMouse(MouseAct::Move, right, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, why))
    Fail(step, why);
  return false;
}
