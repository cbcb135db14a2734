#include "game/play/command_walk.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "baselib/blstring.h"
#include "game/actions/action.h"
#include "game/commands/command.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// The commands that take a unit off the map, or into a vehicle or a house, where it offers no
// more of its own: given last, in this order (a person in a house still boards its vehicle, one
// aboard or sent home enters no house).
// A wheel loader that drives onto its low loader rides on it from then on, off the map as a unit.
constexpr const char* kWalkLastCommands[] = {"UploadVehicle", "EnterHouse", "M12EnterRoom", "EnterCar", "GoHome",
                                             "GoHomeButton"};

// The place of a last command in that order.
size_t WalkLastRank(const std::string& name) {
  size_t rank = 0;
  for (const char* last : kWalkLastCommands) {
    if (BLAnsiCompareNoCase(name.c_str(), last) == 0) return rank;
    ++rank;
  }
  return rank;
}

// The commands whose target or caller state only an earlier command of the walk brings, with those
// openers: the equipment fetched, a pulling begun, a road block or jump pad set down. Such a
// command waits until one of its openers was given and is then given first, also while its unit
// still works on the opener (a pulling is stopped while it goes on); its unit is given nothing
// else meanwhile, so that no other command puts the equipment away. One whose openers were never
// given (its unit's vehicle carries no jump pad) is not offered to the player either: only noted.
// What the walk notes as given, besides the command names, when a firefighter standing in a
// turntable ladder's basket is given Extinguish or Cool: he sprays with the basket's cannon, whose
// state StopUseCannon asks for (the same commands given on foot use his extinguisher or hose).
constexpr const char* kWalkBasketCannon = "the basket cannon";

struct WalkOpening {
  const char* command;
  std::initializer_list<const char*> openers;
  // Whether only a person's command waits (a vehicle's cannon sprays without equipment).
  bool personsOnly = false;
  // Whether a unit may bring the state along when it arrives (a low loader comes with its wheel
  // loader aboard): the command is then open from the start, while its group test passes.
  bool broughtAlong = false;
};
const WalkOpening kWalkOpenings[] = {
    // A firefighter sprays with an extinguisher or a hose, or from a ladder's basket.
    {"Extinguish", {"GetExtinguisher", "GetFirehose", "EnterBasket"}, true},
    {"Cool", {"GetExtinguisher", "GetFirehose", "EnterBasket"}, true},
    {"UseChainSaw", {"GetChainsaw"}},
    {"UseShears", {"GetShears"}},
    {"UseJumppad", {"GetJumppad"}},
    {"AttachFireHose", {"GetFirehose"}},
    {"StopPull", {"Pull"}},
    // A person picks up the jump pad, road block or barrier tape set down before (a wheel
    // loader's shovel picks up without one); an officer who laid a tape takes no other order
    // until he has taken it up again.
    {"PickUp", {"UseJumppad", "UseRoadBlock", "PickHaltPosition", "PickUseRoadblockPosition"}, true},
    // What a vehicle loaded, lifted or carries on its hook is set down again: the load of a tow
    // truck, a low loader or a wheel loader's shovel, the crane's hook, a person on the rope.
    {"Unload", {"LoadUp"}},
    {"UnloadVehicle", {"UploadVehicle"}, false, true},
    {"Drop", {"PickUp"}},
    {"DropWithCrane", {"LiftWithCrane"}},
    {"UnfastenPerson", {"LiftWithRope"}},
    // A fire boat is taken up onto its transporter once one of them is free: the transporter has
    // set its boat into the water (the unloading takes its time, and the order waits for it).
    {"ShipUpWater", {"ShipDropWater"}},
    // The technical relief helicopter sets down the person it lifted onto its rope or winched up.
    {"LetDownOnRope", {"LiftWithRope", "EvacuatePerson"}},
    // Paramedics set down the patient they lifted onto the stretcher.
    {"UnloadPerson", {"Lift"}, true},
    // The basket of a turntable ladder set up, a person in it, its cannon sprayed from it.
    {"EnterBasket", {"Install"}},
    {"BasketDown", {"Install"}},
    {"BasketUp", {"BasketDown"}},
    // The basket's cannon, let go once a firefighter in the basket sprayed with it.
    {"StopUseCannon", {kWalkBasketCannon}},
    // An officer's road block and barrier tape fetched.
    {"UseRoadBlock", {"GetRoadBlock"}},
    // An officer puts the offender he arrested into a vehicle: he is waited for while he walks to
    // the offender and cuffs him (a person he only caught he lets go again).
    {"PutInCar", {"Arrest"}, true},
    {"Halt", {"GetBarrierTape"}},
};

// The water commands a vehicle gives only once its crew persons have given theirs and everything
// else they can: a cannon or a ladder's jet puts out in moments what a firefighter, who first
// fetches his extinguisher or hose from the vehicle, would spray at, and a vehicle that drives
// to the fire leaves a firefighter on his way to fetch a hose from it empty-handed. A player lets
// the crew get to work before the vehicle joins in.
constexpr const char* kWalkCrewFirstCommands[] = {"Extinguish", "Cool"};

bool WalkIsCrewFirst(const std::string& name) {
  for (const char* command : kWalkCrewFirstCommands) {
    if (BLAnsiCompareNoCase(name.c_str(), command) == 0) return true;
  }
  return false;
}

// The commands tried at the other objects before the unit itself: a turntable ladder set up at a
// house, where a person waits at a window, gives its basket somewhere to ride to, which a ladder
// set up where it stands does not.
constexpr const char* kWalkOthersFirstCommands[] = {"Install"};

bool WalkIsOthersFirst(const std::string& name) {
  for (const char* command : kWalkOthersFirstCommands) {
    if (BLAnsiCompareNoCase(name.c_str(), command) == 0) return true;
  }
  return false;
}

// The commands a unit is given after its others: a helicopter switches its search light while it
// flies, and once it has landed a player no longer can switch it on.
constexpr const char* kWalkLateCommands[] = {"FlyToLanding"};

bool WalkIsLate(const std::string& name) {
  for (const char* command : kWalkLateCommands) {
    if (BLAnsiCompareNoCase(name.c_str(), command) == 0) return true;
  }
  return false;
}

// The picking commands for which a click on the unit itself only ends the picking mode: the
// walk clicks other objects and the ground for them.
constexpr const char* kWalkNotOnSelfCommands[] = {"PickLetDownOnRopePosition"};

bool WalkIsNotOnSelf(const std::string& name) {
  for (const char* command : kWalkNotOnSelfCommands) {
    if (BLAnsiCompareNoCase(name.c_str(), command) == 0) return true;
  }
  return false;
}

// The commands the walk does not give, each with the reason no player of the shipped game can.
struct WalkSkip {
  const char* command;
  const char* reason;
};
constexpr WalkSkip kWalkSkipped[] = {
    {"CheckVictim", "offered in freeplay only while the freeplay parameters enable the victim check, which the "
                    "shipped parameters never do"},
    {"SendPeople", "its target test asks for the caller itself, a kind its target kinds leave out, so that no "
                   "click passes it; only scripts give it"},
    {"TutThrow", "its target is the practice object \"field_grenade\" of the throwing lesson, which no shipped map "
                 "has"},
    {"UseShears", "offered only while a car holds a trapped person, which only the first campaign mission's crash "
                  "leaves: no freeplay map or event traps one"},
};

// The commands the walk does not give to the units of one vehicle kind (the vehicle or its crew),
// each with the reason no player of the shipped game can: the technical relief helicopter never
// lands at the end of a flight in freeplay (only while a mission locks the input) and no other
// order sets it down, so whatever asks for it landed is never offered; its engineer comes down
// on the winch.
struct WalkKindSkip {
  const char* command;
  int32_t vehicleType;
  const char* reason;
};
constexpr WalkKindSkip kWalkKindSkipped[] = {
    {"EmptyCar", 102, "the technical relief helicopter never lands in freeplay; its engineer comes down on the winch"},
    {"UnfastenPerson", 102, "the technical relief helicopter never lands in freeplay; it sets the person on its rope "
                            "down with LetDownOnRope"},
    {"EnterCar", 102, "the technical relief helicopter never lands in freeplay, so its engineer, let down on the "
                      "winch, never boards it again"},
};

// The skip reason of a command of a unit of the walk whose vehicle is `vehicle`; null for none.
const char* WalkKindSkipReason(const std::string& name, const EGenericObject* vehicle) {
  const EVehicle* walked = ToVehicle(const_cast<EGenericObject*>(vehicle));
  if (walked == nullptr) return nullptr;
  for (const WalkKindSkip& skip : kWalkKindSkipped) {
    if (BLAnsiCompareNoCase(name.c_str(), skip.command) == 0 && walked->GetFunctionType() == skip.vehicleType)
      return skip.reason;
  }
  return nullptr;
}

// The commands that set down what the person then takes up again with "PickUp" (a placed road
// block or barrier tape, a jump pad), which takes his other orders away until he does.
bool WalkSetsDown(const std::string& name) {
  for (const char* command : {"PickHaltPosition", "PickUseRoadblockPosition", "UseJumppad"}) {
    if (BLAnsiCompareNoCase(name.c_str(), command) == 0) return true;
  }
  return false;
}

// The opening a command of a unit (a person or not) waits for; null for none.
const WalkOpening* WalkOpeningOf(const std::string& name, bool person) {
  for (const WalkOpening& opening : kWalkOpenings) {
    if (BLAnsiCompareNoCase(name.c_str(), opening.command) == 0 && (person || !opening.personsOnly)) return &opening;
  }
  return nullptr;
}

const char* WalkSkipReason(const std::string& name) {
  for (const WalkSkip& skip : kWalkSkipped) {
    if (BLAnsiCompareNoCase(name.c_str(), skip.command) == 0) return skip.reason;
  }
  return nullptr;
}

// What a person carrying equipment is given once more before the last commands when one of them
// enters a house, which no one enters with a hose in hand: the equipment put away, or else another
// one fetched, for which a hose carrier first lays the hose down.
constexpr const char* kWalkPutAwayCommands[] = {"RemoveEquipment", "GetExtinguisher", "GetChainsaw", "GetJumppad",
                                                "GetShears"};

// The ground points a command without a target object is tried at: rings around the unit,
// nearest first (a player clicking around it until the cursor takes the order).
constexpr int32_t kWalkRings = 6;
constexpr int32_t kWalkDirections = 8;
constexpr float kWalkRingStep = 300.0f;
// The height the ground under a point is searched down from.
constexpr float kWalkGroundSearchHeight = 100000.0f;

// The two commands that send a unit home: once one is given the other has nothing left to do.
bool WalkIsHome(const std::string& name) {
  return BLAnsiCompareNoCase(name.c_str(), "GoHome") == 0 || BLAnsiCompareNoCase(name.c_str(), "GoHomeButton") == 0;
}

bool WalkIsLast(const std::string& name) {
  for (const char* last : kWalkLastCommands) {
    if (BLAnsiCompareNoCase(name.c_str(), last) == 0) return true;
  }
  return false;
}

EGenericObject* WalkFind(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// The unit's name and prototype file ("LF lf01.zqp"), as a failure names it.
std::string WalkLabel(const EGenericObject& unit) {
  std::string label = unit.GetName().GetText();
  if (label == "Unnamed") label.clear();
  if (const Prototype* prototype = unit.GetPrototype()) {
    std::string file = prototype->GetFileName().GetText();
    const size_t slash = file.find_last_of("/\\");
    if (slash != std::string::npos) file = file.substr(slash + 1);
    label += (label.empty() ? "" : " ") + file;
  }
  return label;
}

// Selects the unit alone for the active player, as a click on it does. A unit selected alone
// already stays so: a deselection ends the picking mode its arming command began.
bool WalkSelect(EGenericObject& unit) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const int player = EScene::GetActivePlayer();
  if (unit.IsSelectedByPlayer(player) && scene->GetSelection().GetCount() == 1) return true;
  scene->DeselectAllForPlayer(player, false);
  return scene->SelectForPlayer(player, &unit, false) && unit.IsSelectedByPlayer(player);
}

// The shown objects of the scene other than the unit, nearest to it first.
std::vector<int32_t> WalkTargets(const EGenericObject& unit) {
  std::vector<std::pair<float, int32_t>> found;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return {};
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object == &unit || object->IsHidden()) continue;
    const float dx = object->mPosition.x - unit.mPosition.x;
    const float dy = object->mPosition.y - unit.mPosition.y;
    found.emplace_back(dx * dx + dy * dy, object->GetId());
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  std::vector<int32_t> ids;
  ids.reserve(found.size());
  for (const auto& entry : found) ids.push_back(entry.second);
  return ids;
}

// What a command may change on its unit at once, without an action: the special lights, the
// equipment carried, whether the unit is shown, and which of its commands are enabled (a command
// mode begun or ended).
std::string WalkOwnState(const EGenericObject& unit) {
  std::string state = std::to_string(unit.GetEquipment()) + (unit.IsSpecialLightOn() ? "L" : "l") +
                      (unit.IsHidden() ? "H" : "h");
  for (const CommandEntry& entry : unit.GetCommandEntries()) state += entry.mEnabled ? '1' : '0';
  return state;
}

// The panel offers a command only while its caller test passes. For these commands that test asks
// which units and equipment the map holds or which mode the unit is in, not which sites: the
// button commands (an equipment fetch needs a source on the map, the home button), boarding (a
// vehicle on the map that takes the person's kind) and the picking commands ("Pick...Position",
// offered only in the picking mode their arming command begins). A unit that never passes the
// test never offers the command.
bool WalkOfferedByCaller(const ECommand& command) {
  const std::string name = command.GetName().GetText();
  const std::string pick = "Pick";
  const std::string position = "Position";
  const bool picking = name.size() > pick.size() + position.size() && name.compare(0, pick.size(), pick) == 0 &&
                       name.compare(name.size() - position.size(), position.size(), position) == 0;
  return command.GetCursorPriority() < 0 || picking || BLAnsiCompareNoCase(name.c_str(), "EnterCar") == 0;
}

// Whether the unit is in a picking mode: its picking command ("Pick...Position") enabled while
// another of its commands, the arming one, is not. Selecting another unit would end the mode.
bool WalkInPickingMode(const EGenericObject& unit) {
  bool picking = false;
  bool disabled = false;
  for (const CommandEntry& entry : unit.GetCommandEntries()) {
    if (entry.mCommand == nullptr) continue;
    const std::string name = entry.mCommand->GetName().GetText();
    const bool pick = name.rfind("Pick", 0) == 0 && name.size() > 8 && name.compare(name.size() - 8, 8, "Position") == 0;
    if (pick && entry.mEnabled) picking = true;
    if (!pick && !entry.mEnabled) disabled = true;
  }
  return picking && disabled;
}

// The object whose head action has not run yet, right after a command went on: the game's update
// of the frame has stepped every list, so such an action came from the command. A command may
// have its work done by another than its caller (a called drone, a released person). -1 for none.
int32_t WalkFreshActor() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return -1;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    const EAction* head = object != nullptr ? object->GetCurrentAction() : nullptr;
    if (head != nullptr && !head->IsStarted()) return object->GetId();
  }
  return -1;
}

// Whether a crew person of the walk is on its way out of its vehicle (its head action the
// leaving of a vehicle): a player lets the crew get out before the vehicle drives on, since a
// vehicle that leaves takes the persons still getting out along.
bool WalkCrewGettingOut(const std::vector<int32_t>& crew) {
  return std::any_of(crew.begin(), crew.end(), [](int32_t id) {
    const EGenericObject* person = WalkFind(id);
    const EAction* head = person != nullptr ? person->GetCurrentAction() : nullptr;
    return head != nullptr && std::string(head->GetName()) == "EActionLeaveCar";
  });
}

// Whether the person leads or carries another one (an offender he arrested, a patient on the
// stretcher): while he works on bringing that one somewhere a player waits for him, however long
// the way, since his hands take nothing else meanwhile.
// A turntable ladder fetching a person from a window (its save) is waited for the same way.
bool WalkDelivers(const EGenericObject& unit) {
  if (unit.HasAction("EActionInstallAndSaveWithDLK")) return true;
  return ToPerson(const_cast<EGenericObject*>(&unit)) != nullptr &&
         (unit.mCompanionID != -1 || unit.GetCarriedPersonID() != -1);
}

}  // namespace

CommandWalk::CommandWalk(int32_t vehicleId) : mVehicleId(vehicleId) { AddUnit(vehicleId); }

void CommandWalk::AddUnit(int32_t id) {
  EGenericObject* object = WalkFind(id);
  if (object == nullptr) return;
  Unit unit;
  unit.id = id;
  unit.label = WalkLabel(*object);
  unit.person = ToPerson(object) != nullptr;
  for (const CommandEntry& entry : object->GetCommandEntries()) {
    if (entry.mCommand == nullptr || !entry.mEnabled) continue;
    const std::string name = entry.mCommand->GetName().GetText();
    const char* reason = WalkSkipReason(name);
    if (reason == nullptr) reason = WalkKindSkipReason(name, WalkFind(mVehicleId));
    if (reason != nullptr) {
      if (std::find_if(unit.skipped.begin(), unit.skipped.end(), [&name](const auto& skip) {
            return skip.first == name;
          }) == unit.skipped.end())
        unit.skipped.emplace_back(name, reason);
      continue;
    }
    // A vehicle that comes without anyone aboard (a wheel loader set down from its low loader)
    // has nobody to let out.
    const EVehicle* vehicle = ToVehicle(object);
    if (BLAnsiCompareNoCase(name.c_str(), "EmptyCar") == 0 && vehicle != nullptr && vehicle->GetPassengerCount() == 0 &&
        vehicle->GetTransportedCount() == 0) {
      unit.unmanned = true;
      continue;
    }
    std::vector<std::string>& list = WalkIsLast(name) ? unit.last : unit.pending;
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
  }
  for (const std::string& name : unit.pending) {
    const WalkOpening* opening = WalkOpeningOf(name, unit.person);
    ECommand* command = ECommandRegistry::Find(name.c_str());
    if (opening != nullptr && opening->broughtAlong && command != nullptr &&
        command->CheckGroupVisibilityDispatch(object))
      unit.brought.push_back(name);
  }
  std::stable_partition(unit.pending.begin(), unit.pending.end(),
                        [](const std::string& name) { return !WalkIsLate(name); });
  std::stable_sort(unit.last.begin(), unit.last.end(),
                   [](const std::string& left, const std::string& right) { return WalkLastRank(left) < WalkLastRank(right); });
  if (const Prototype* prototype = object->GetPrototype()) mPrototypes.push_back(prototype->GetFileName().GetText());
  mUnits.push_back(std::move(unit));
}

void CommandWalk::TakeCrew() {
  if (const EVehicle* vehicle = ToVehicle(WalkFind(mVehicleId))) {
    for (const std::vector<int32_t>* seats : {&vehicle->GetPassengers(), &vehicle->GetTransported()}) {
      for (const int32_t id : *seats) {
        if (std::find(mCrew.begin(), mCrew.end(), id) == mCrew.end()) mCrew.push_back(id);
      }
    }
  }
  // A crew person joins the walk once it is out, when no person of its prototype walks yet.
  for (const int32_t id : mCrew) {
    const bool walking =
        std::any_of(mUnits.begin(), mUnits.end(), [id](const Unit& unit) { return unit.id == id; });
    EPerson* person = ToPerson(WalkFind(id));
    // Out means able to take orders: an officer still on the rope is not yet.
    if (walking || person == nullptr || person->IsHidden() || person->GetVehicleId() >= 0 || !person->IsControllable())
      continue;
    const Prototype* prototype = person->GetPrototype();
    const std::string file = prototype != nullptr ? prototype->GetFileName().GetText() : "";
    if (std::find(mPrototypes.begin(), mPrototypes.end(), file) != mPrototypes.end()) continue;
    AddUnit(id);
  }
}

bool CommandWalk::Give(Unit& unit, const std::string& name) {
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  ECommand* command = ECommandRegistry::Find(name.c_str());
  EGenericObject* caller = WalkFind(unit.id);
  if (game == nullptr || scene == nullptr || command == nullptr || caller == nullptr || !WalkSelect(*caller))
    return false;
  CommandPanel& panel = game->GetCommandPanel();
  // The unit itself, unless the command then waits for a picked target; for a few commands only
  // after the other objects. A click on an object puts the cursor there first, so a target test
  // that asks the clicked position sees the object's.
  const auto self = [&]() {
    if (command->mNeedsPickedTarget || WalkIsNotOnSelf(name)) return false;
    panel.SetTargetPosition(eng::Vec4{caller->mPosition.x, caller->mPosition.y, caller->mPosition.z, 1.0f});
    if (!command->CheckTargetFiltered(caller, caller, 0)) return false;
    return game->IssueCommand(command, caller, 0, false, false);
  };
  const bool othersFirst = WalkIsOthersFirst(name);
  if (!othersFirst && self()) return true;
  for (const int32_t id : WalkTargets(*caller)) {
    EGenericObject* target = WalkFind(id);
    if (target == nullptr) continue;
    panel.SetTargetPosition(eng::Vec4{target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f});
    if (!command->CheckTargetFiltered(caller, target, 0)) continue;
    if (game->IssueCommand(command, target, 0, false, false)) return true;
  }
  if (othersFirst && self()) return true;
  constexpr float kTurn = 6.28318530718f;
  for (int32_t ring = 1; ring <= kWalkRings; ++ring) {
    const float radius = kWalkRingStep * static_cast<float>(ring);
    for (int32_t direction = 0; direction < kWalkDirections; ++direction) {
      const float angle = kTurn * static_cast<float>(direction) / static_cast<float>(kWalkDirections);
      const float x = caller->mPosition.x + radius * std::cos(angle);
      const float y = caller->mPosition.y + radius * std::sin(angle);
      const float z = scene->mGrid.GetGroundHeight(eng::Vec3{x, y, kWalkGroundSearchHeight});
      panel.SetTargetPosition(eng::Vec4{x, y, z, 1.0f});
      if (game->IssueCommand(command, nullptr, 0, false, false)) return true;
    }
  }
  return false;
}

bool CommandWalk::Opened(const Unit& unit, const std::string& name) const {
  const WalkOpening* opening = WalkOpeningOf(name, unit.person);
  if (opening == nullptr || std::find(unit.brought.begin(), unit.brought.end(), name) != unit.brought.end())
    return true;
  return std::any_of(opening->openers.begin(), opening->openers.end(), [this](const char* opener) {
    return std::any_of(mGivenNames.begin(), mGivenNames.end(),
                       [opener](const std::string& given) { return BLAnsiCompareNoCase(given.c_str(), opener) == 0; });
  });
}

bool CommandWalk::WaitsForCrew(const Unit& unit, const std::string& name) const {
  if (unit.person || !WalkIsCrewFirst(name)) return false;
  if (!Aboard().empty()) return true;
  // A crew person has work left while he has a command that its opener made ready and, for one
  // the panel shows only while its caller test passes, whose test passes now, unless he found a
  // target for none of them when he last looked.
  return std::any_of(mUnits.begin(), mUnits.end(), [this](const Unit& other) {
    EGenericObject* person = WalkFind(other.id);
    if (!other.person || person == nullptr || person->IsHidden() || other.stuck) return false;
    return std::any_of(other.pending.begin(), other.pending.end(), [this, &other, person](const std::string& left) {
      if (!Opened(other, left)) return false;
      ECommand* command = ECommandRegistry::Find(left.c_str());
      return command == nullptr || !WalkOfferedByCaller(*command) || command->CheckCallerDispatch(person);
    });
  });
}

bool CommandWalk::Due(const Unit& unit, const std::vector<std::string>& commands) const {
  return std::any_of(commands.begin(), commands.end(), [this, &unit](const std::string& name) {
    return WalkOpeningOf(name, unit.person) != nullptr && Opened(unit, name);
  });
}

bool CommandWalk::GiveNext(Unit& unit, std::vector<std::string>& commands, bool dueOnly) {
  for (auto name = commands.begin(); name != commands.end(); ++name) {
    if (!Opened(unit, *name) || (dueOnly && WalkOpeningOf(*name, unit.person) == nullptr) || WaitsForCrew(unit, *name))
      continue;
    EGenericObject* before = WalkFind(unit.id);
    ECommand* command = ECommandRegistry::Find(name->c_str());
    if (before != nullptr && command != nullptr && WalkOfferedByCaller(*command)) {
      if (!command->CheckCallerDispatch(before)) continue;
      if (std::find(unit.shown.begin(), unit.shown.end(), *name) == unit.shown.end()) unit.shown.push_back(*name);
    }
    const std::string state = before != nullptr ? WalkOwnState(*before) : "";
    const EPerson* walker = ToPerson(before);
    const bool fromBasket = walker != nullptr && walker->GetVehicleId() >= 0 && WalkIsCrewFirst(*name);
    if (!Give(unit, *name)) {
      // A person's last commands go in their order: one that finds no target yet is waited for.
      if (mFinal && unit.person && Offered(unit, *name)) return false;
      continue;
    }
    const EGenericObject* caller = WalkFind(unit.id);
    unit.actor = caller != nullptr && caller->GetCurrentAction() != nullptr ? unit.id : WalkFreshActor();
    unit.pushed = unit.actor >= 0;
    unit.actedAtOnce = !unit.pushed && caller != nullptr && WalkOwnState(*caller) != state;
    unit.current = *name;
    mGivenNames.push_back(*name);
    if (fromBasket) mGivenNames.emplace_back(kWalkBasketCannon);
    unit.sentHome = unit.sentHome || WalkIsHome(*name);
    unit.rides = unit.rides || (!unit.person && BLAnsiCompareNoCase(name->c_str(), "UploadVehicle") == 0);
    const bool setsDown = WalkSetsDown(*name);
    commands.erase(name);
    // What a person sets down he takes up again before his next order, also a second time.
    if (setsDown && caller != nullptr && caller->HasCommand("PickUp") &&
        std::find(commands.begin(), commands.end(), "PickUp") == commands.end())
      commands.push_back("PickUp");
    ++mGiven;
    unit.stuck = false;
    unit.starting = true;
    unit.ticks = 0;
    return true;
  }
  return false;
}

bool CommandWalk::PutAway(Unit& unit, const Recorder& record) {
  if (unit.putAway || !unit.person) return false;
  EGenericObject* caller = WalkFind(unit.id);
  const bool entersHouse = std::any_of(unit.last.begin(), unit.last.end(), [](const std::string& name) {
    return BLAnsiCompareNoCase(name.c_str(), "EnterHouse") == 0 || BLAnsiCompareNoCase(name.c_str(), "M12EnterRoom") == 0;
  });
  if (caller == nullptr || !entersHouse || (caller->GetEquipment() & ~static_cast<uint32_t>(EQUIP_GLOVES)) == 0)
    return false;
  unit.putAway = true;
  for (const char* name : kWalkPutAwayCommands) {
      if (!caller->HasCommand(name) || !caller->IsCommandEnabled(name) || !Give(unit, name)) continue;
    record(std::string(name) + " of " + unit.label + ": given again, to put the equipment away before a house");
    unit.current = name;
    unit.actor = unit.id;
    unit.pushed = caller->GetCurrentAction() != nullptr;
    unit.actedAtOnce = false;
    unit.starting = true;
    unit.ticks = 0;
    return true;
  }
  return false;
}

bool CommandWalk::MoveAround(Unit& unit, EGenericObject& caller, const std::string& why, const Recorder& record) {
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  ECommand* move = ECommandRegistry::Find("MoveTo");
  if (game == nullptr || scene == nullptr || move == nullptr || !caller.HasCommand("MoveTo") || !WalkSelect(caller))
    return false;
  CommandPanel& panel = game->GetCommandPanel();
  constexpr float kTurn = 6.28318530718f;
  for (int32_t ring = 1; ring <= kWalkRings; ++ring) {
    const float radius = kWalkRingStep * static_cast<float>(ring);
    for (int32_t direction = 0; direction < kWalkDirections; ++direction) {
      const float angle = kTurn * static_cast<float>(direction) / static_cast<float>(kWalkDirections);
      const float x = caller.mPosition.x + radius * std::cos(angle);
      const float y = caller.mPosition.y + radius * std::sin(angle);
      const float z = scene->mGrid.GetGroundHeight(eng::Vec3{x, y, kWalkGroundSearchHeight});
      if (scene->mGrid.IsInVirtualObjectArea(x, y, z, true)) continue;
      panel.SetTargetPosition(eng::Vec4{x, y, z, 1.0f});
      if (!game->IssueCommand(move, nullptr, 0, false, false)) continue;
      record("MoveTo of " + unit.label + ": given again, " + why);
      unit.current = "MoveTo";
      unit.actor = unit.id;
      unit.pushed = caller.GetCurrentAction() != nullptr;
      unit.actedAtOnce = false;
      unit.starting = true;
      unit.ticks = 0;
      return true;
    }
  }
  return false;
}

bool CommandWalk::BringAshore(Unit& unit, const Recorder& record) {
  EGenericObject* caller = WalkFind(unit.id);
  if (caller == nullptr || !unit.person || !caller->mInWater || caller->GetCarriedPersonID() == -1 ||
      caller->GetCarriedPersonID() == unit.broughtAshore || caller->GetCurrentAction() != nullptr)
    return false;
  const int32_t carried = caller->GetCarriedPersonID();
  if (!MoveAround(unit, *caller, "to bring the person he carries ashore", record)) return false;
  unit.broughtAshore = carried;
  return true;
}

bool CommandWalk::LetGo(Unit& unit, const Recorder& record) {
  EGenericObject* caller = WalkFind(unit.id);
  EGenericObject* companion = caller != nullptr ? caller->GetCompanion() : nullptr;
  const EPerson* led = companion != nullptr ? ToPerson(companion) : nullptr;
  if (caller == nullptr || !unit.person || led == nullptr || !led->IsLinked() || companion->GetId() == unit.letGo ||
      caller->GetCurrentAction() != nullptr || caller->HasCommand("ReleaseArrested"))
    return false;
  const int32_t id = companion->GetId();
  if (!MoveAround(unit, *caller, "to let go the person he leads", record)) return false;
  unit.letGo = id;
  return true;
}

bool CommandWalk::SetDownAshore(Unit& unit, const Recorder& record) {
  const EGenericObject* caller = WalkFind(unit.id);
  const EAction* head = caller != nullptr ? caller->GetCurrentAction() : nullptr;
  const bool settingDown = head != nullptr && std::string(head->GetName()) == "EActionUnloadPerson";
  if (unit.broughtAshore == -1 || caller == nullptr || (caller->GetCarriedPersonID() != -1 && !settingDown))
    return false;
  for (std::vector<std::string>* list : {&unit.pending, &unit.last}) {
    const auto name = std::find_if(list->begin(), list->end(), [](const std::string& pending) {
      return BLAnsiCompareNoCase(pending.c_str(), "UnloadPerson") == 0;
    });
    if (name == list->end()) continue;
    record("UnloadPerson of " + unit.label + ": EActionUnloadPerson " + (settingDown ? "started" : "ran and ended") +
           ", at the end of his way ashore");
    mGivenNames.push_back(*name);
    list->erase(name);
    ++mGiven;
    return true;
  }
  return false;
}

bool CommandWalk::Watch(Unit& unit, const Recorder& record, std::string& failure) {
  const EGenericObject* caller = WalkFind(unit.actor);
  ++unit.ticks;
  // A command that works without an action (a search light switched) changed the unit at once.
  if (unit.actedAtOnce) {
    record(unit.current + " of " + unit.label + ": done at once");
    unit.starting = false;
    unit.ticks = 0;
    return true;
  }
  if (!unit.pushed) {
    failure = unit.current + " pushed no action on " + unit.label + " and changed nothing on it";
    return false;
  }
  const EAction* head = caller != nullptr ? caller->GetCurrentAction() : nullptr;
  // The first action ran when it is marked started, or when it already ended (the unit idle,
  // or gone with it: a vehicle driving off the map).
  const std::string on = unit.actor == unit.id || caller == nullptr ? "" : " on " + WalkLabel(*caller);
  if (head != nullptr && head->IsStarted()) {
    record(unit.current + " of " + unit.label + ": " + head->GetName() + " started" + on);
  } else if (head == nullptr) {
    record(unit.current + " of " + unit.label + ": ran and ended" + on);
  } else if (unit.ticks >= kStartTicks) {
    failure = "the first action " + std::string(head->GetName()) + " of " + unit.current + " never started on " +
              unit.label;
    return false;
  } else {
    return true;
  }
  unit.starting = false;
  unit.ticks = 0;
  return true;
}

std::string CommandWalk::Aboard() const {
  std::string text;
  for (const int32_t id : mCrew) {
    const EGenericObject* person = WalkFind(id);
    const bool walking =
        std::any_of(mUnits.begin(), mUnits.end(), [id](const Unit& unit) { return unit.id == id; });
    const Prototype* prototype = person != nullptr ? person->GetPrototype() : nullptr;
    if (walking || prototype == nullptr) continue;
    // A crew member that takes no orders of its own (a rescue dog) has none to give.
    const std::vector<CommandEntry>& entries = person->GetCommandEntries();
    if (!person->IsControllable() &&
        std::none_of(entries.begin(), entries.end(), [](const CommandEntry& entry) { return entry.mEnabled; }))
      continue;
    const std::string file = prototype->GetFileName().GetText();
    if (std::find(mPrototypes.begin(), mPrototypes.end(), file) != mPrototypes.end()) continue;
    text += (text.empty() ? "" : ", ") + WalkLabel(*person);
  }
  return text;
}

bool CommandWalk::Offered(const Unit& unit, const std::string& name) {
  const ECommand* command = ECommandRegistry::Find(name.c_str());
  return command == nullptr || !WalkOfferedByCaller(*command) ||
         std::find(unit.shown.begin(), unit.shown.end(), name) != unit.shown.end();
}

std::string CommandWalk::Remaining() const {
  std::string text = Aboard();
  if (!text.empty()) text = "the commands of the crew still aboard (" + text + ")";
  for (const Unit& unit : mUnits) {
    for (const std::vector<std::string>* list : {&unit.pending, &unit.last}) {
      for (const std::string& name : *list) {
        if (!Offered(unit, name) || !Opened(unit, name)) continue;
        // Whether the unit could give the command at all at the end, or only found no target.
        ECommand* command = ECommandRegistry::Find(name.c_str());
        EGenericObject* caller = WalkFind(unit.id);
        const bool callerPasses = command != nullptr && caller != nullptr && command->CheckCallerDispatch(caller);
        text += (text.empty() ? "" : ", ") + name + " of " + unit.label + (callerPasses ? "" : " (caller test fails)");
      }
    }
  }
  return text;
}

bool CommandWalk::Frame(const Recorder& record, std::string& failure) {
  failure.clear();
  TakeCrew();
  bool progress = false;
  bool busy = false;
  // A unit in a picking mode is the only one the player clicks for until it picked its place.
  const auto picking = std::find_if(mUnits.begin(), mUnits.end(), [](const Unit& unit) {
    const EGenericObject* object = WalkFind(unit.id);
    return object != nullptr && WalkInPickingMode(*object);
  });
  for (Unit& unit : mUnits) {
    if (picking != mUnits.end() && &unit != &*picking) {
      busy = true;
      continue;
    }
    if (unit.starting) {
      busy = true;
      if (!Watch(unit, record, failure)) return false;
      continue;
    }
    EGenericObject* caller = WalkFind(unit.id);
    if (caller == nullptr || caller->IsHidden()) {
      // A vehicle that drove onto a low loader is carried there: its last orders (sending it
      // home) have nothing left to do.
      if (unit.rides) {
        for (const std::string& name : unit.last)
          record(name + " of " + unit.label + ": not given, the unit rides on a low loader");
        unit.last.clear();
      }
      continue;
    }
    if (SetDownAshore(unit, record)) progress = true;
    // A unit still working on its last command (walking back to its vehicle) keeps the walk from
    // giving up, until a player would click on.
    const bool working = caller->GetCurrentAction() != nullptr;
    const bool delivering = working && WalkDelivers(*caller);
    // A wheel loader on its way onto its low loader is let drive on.
    const bool boarding = working && unit.rides;
    if (working && (++unit.ticks < kSettleTicks || delivering || boarding)) busy = true;
    std::vector<std::string>& commands = mFinal ? unit.last : unit.pending;
    if (commands.empty()) continue;
    // A command its opener made ready goes before any other, while the unit works too; while the
    // unit works on the opener it is given nothing else.
    if (Due(unit, commands)) {
      if (GiveNext(unit, commands, true)) {
        progress = true;
        continue;
      }
      if (working) {
        busy = true;
        continue;
      }
    }
    // The next command waits until the unit rests, or until a player would click on; a person
    // putting its equipment away before a house is let finish.
    if (working && mFinal && unit.putAway) {
      busy = true;
      continue;
    }
    if (working && (unit.ticks < kSettleTicks || delivering || boarding || !caller->IsInterruptible())) continue;
    // The vehicle waits for its crew to get out.
    if (!unit.person && WalkCrewGettingOut(mCrew)) {
      busy = true;
      continue;
    }
    // Persons go in before their vehicle leaves (those still out, with a last command offered).
    // One who went into a house comes out again to board, and boarding counts once the vehicle
    // would take him, though its turn has not come (he walks into a house first).
    if (mFinal && !unit.person && std::any_of(mUnits.begin(), mUnits.end(), [caller](const Unit& other) {
          EGenericObject* person = WalkFind(other.id);
          const EPerson* walker = person != nullptr ? ToPerson(person) : nullptr;
          const bool out =
              person != nullptr && (!person->IsHidden() || (walker != nullptr && walker->GetOpenHouse() != nullptr));
          return other.person && out &&
                 std::any_of(other.last.begin(), other.last.end(), [&other, person, caller](const std::string& name) {
                   if (Offered(other, name)) return true;
                   if (BLAnsiCompareNoCase(name.c_str(), "EnterCar") != 0) return false;
                   ECommand* board = ECommandRegistry::Find(name.c_str());
                   return board != nullptr && board->CheckCallerDispatch(person) &&
                          board->CheckTargetFiltered(person, caller, 0);
                 });
        }))
      continue;
    if (unit.retry > 0) {
      --unit.retry;
      continue;
    }
    if (mFinal && PutAway(unit, record)) {
      progress = true;
      continue;
    }
    if (BringAshore(unit, record)) {
      progress = true;
      continue;
    }
    if (GiveNext(unit, commands)) {
      progress = true;
      // A unit sent home is on its way off the map: the other home command has nothing to do.
      if (unit.sentHome) {
        for (auto name = unit.last.begin(); name != unit.last.end();) {
          if (!WalkIsHome(*name)) {
            ++name;
            continue;
          }
          record(*name + " of " + unit.label + ": not given, the unit is already sent home");
          name = unit.last.erase(name);
        }
      }
    } else if (!mFinal && LetGo(unit, record)) {
      progress = true;
    } else {
      unit.retry = kRetryTicks;
      unit.stuck = true;
    }
  }
  // Nothing on the panel stays armed by a command the walk tried.
  if (Game* game = Game::Get()) game->GetCommandPanel().SetBlinkCommand(nullptr);
  // A crew person of a prototype not walked yet still has its commands to give once it is out.
  const bool left = std::any_of(mUnits.begin(), mUnits.end(),
                                [this](const Unit& unit) { return !(mFinal ? unit.last : unit.pending).empty(); }) ||
                    (!mFinal && !Aboard().empty());
  if (progress || busy) {
    mStall = 0;
    return true;
  }
  if (left && ++mStall < kStallTicks) return true;
  if (!mFinal) {
    mFinal = true;
    mStall = 0;
    const std::string remaining = Remaining();
    record("the last commands now" + (remaining.empty() ? std::string() : "; left without a target: " + remaining));
    return true;
  }
  for (const Unit& unit : mUnits) {
    for (const std::vector<std::string>* list : {&unit.pending, &unit.last}) {
      for (const std::string& name : *list) {
        if (!Offered(unit, name)) record(name + " of " + unit.label + ": never offered (its caller test never passed)");
        if (Offered(unit, name) && !Opened(unit, name))
          record(name + " of " + unit.label + ": never offered (none of the commands that bring its state was given)");
      }
    }
  }
  for (const Unit& unit : mUnits) {
    if (unit.unmanned) record("EmptyCar of " + unit.label + ": not given, nobody rides in it");
    for (const auto& [name, reason] : unit.skipped) record(name + " of " + unit.label + ": not given, " + reason);
  }
  const std::string remaining = Remaining();
  if (!remaining.empty()) failure = "no valid target on the map for " + remaining;
  return false;
}
