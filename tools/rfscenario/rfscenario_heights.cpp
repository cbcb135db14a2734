// The scenario runner's rescue from heights: the rope helicopters, the persons they lift and let
// down, a helicopter hovering at a height, and the rope and winch orders.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/actions/house_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/rope_actions.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// Scenario lines give headings in degrees, while RotationZ takes radians: 90 becomes about 1.5708.
constexpr float kHeightsDegrees = 3.14159265f / 180.0f;

// The whole word has to be a finite number. strtof must move past the start and stop at the
// terminator, so "" and "12x" fail; "1e50" overflows to infinity and fails the last test, as "nan"
// does. `value` is written even when the result is false.
bool HeightsNumber(const std::string& text, float& value) {
  char* end = nullptr;
  value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

}  // namespace

// Builds a prototype in code and a unit from it. Every kind other than the two helicopters ends up
// as a person, with only "sekofficer" in the squad role, so the caller has to check the kind
// first, as HandleHeights does. Null when the scene does not take the unit.
EGenericObject* OrderRunner::AddHeightsUnit(const std::string& kind) {
  if (kind == "rescueheli" || kind == "ropeheli") {
    const bool rescue = kind == "rescueheli";
    auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLString(kind.c_str()).ToWide(),
                                                        BLString((kind + ".zqp").c_str()).ToWide());
    // TickHeights compares a vehicle's function type with these same two constants before it steps
    // the rope work.
    prototype->mTaskType = rescue ? rope_rescue::kRescueHeliType : rope_rescue::kPoliceRopeHeliType;
    prototype->mNumPassengers = rescue ? 2 : 4;
    prototype->mNumTransports = rescue ? 1 : 0;
    // The rope commands the runner's helicopters offer, as the bundled helicopters do.
    for (const char* command : {"LiftWithRope", "UnfastenPerson", "EvacuatePerson", "LetDownEngineer"})
      prototype->mCommands.emplace_back(command);
    auto* vehicle = new EVehicle(prototype.get());
    // The vehicle was made from a plain pointer to the prototype, so the runner's list takes
    // ownership before the add and keeps the prototype alive whatever AddUnit returns.
    mVehiclePrototypes.push_back(std::move(prototype));
    EGenericObject* unit = mScene.AddUnit(Mover::kHelicopter, vehicle);
    if (unit != nullptr) mTreatmentPersons.push_back(unit);
    return unit;
  }
  const bool officer = kind == "sekofficer";
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(kind.c_str()).ToWide(),
                                                     BLString((kind + ".zqp").c_str()).ToWide());
  prototype->mRole = officer ? PRT_SQUAD : PRT_CIVILIAN;
  auto* person = new EPerson(prototype.get());
  mPrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kPerson, person);
  if (unit == nullptr) return nullptr;
  // Removed before every helicopter: a vehicle takes the persons still seated in it along.
  mTreatmentPersons.push_back(unit);
  // Moves the new person to the front, since the runner's destructor collects the ids from front
  // to back. With {officer, heli} in the list, pushing a civilian gives {officer, heli, civilian},
  // and the rotation makes it {civilian, officer, heli}.
  std::rotate(mTreatmentPersons.begin(), mTreatmentPersons.end() - 1, mTreatmentPersons.end());
  person->SetRole(officer ? PRT_SQUAD : PRT_CIVILIAN, true);
  return unit;
}

// `handled` tells Handle whether the line belonged here; the return value tells whether it worked.
// It is set before the error checks, so a line that was claimed but is wrong stops here with its
// message, while an unclaimed line goes on to the next handler.
bool OrderRunner::HandleHeights(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  const std::streampos start = line.tellg();
  // A failed read leaves the stream in a failed state in which seekg does nothing, so the state is
  // cleared before the position goes back. The next handler then reads the same arguments from
  // their start.
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    // Other kinds, such as "person" or "mod:" files, and lines that lack a number are left to the
    // later handlers.
    if (!(line >> name >> kind >> x >> y >> heading) ||
        (kind != "rescueheli" && kind != "ropeheli" && kind != "civilian" && kind != "sekofficer"))
      return putBack();
    handled = true;
    if (Find(name) != nullptr) {
      error = "a unit of that name exists";
      return false;
    }
    EGenericObject* unit = AddHeightsUnit(kind);
    if (unit == nullptr) {
      error = "the unit could not be added";
      return false;
    }
    unit->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kHeightsDegrees));
    // The unit joined the scene before its place was known; the route finder is told once the
    // transform is set.
    mScene.GetFinder().UpdateObject(unit);
    unit->SetSpeed(kind == "rescueheli" || kind == "ropeheli" ? 15.0f : 4.0f);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    return true;
  }
  // Puts a unit at height Z at once, without any flight action. The word is claimed before its
  // arguments are read, so a bad line is an error here.
  if (word == "hover") {
    handled = true;
    std::string name;
    float z = 0.0f;
    Named* named = line >> name >> z ? Find(name) : nullptr;
    if (named == nullptr || !std::isfinite(z)) {
      error = "hover NAME Z";
      return false;
    }
    EGenericObject& unit = *named->unit;
    // Its box goes up with it: the landed test reads the box's bottom.
    const eng::Vec3 lift{0.0f, 0.0f, z - unit.mPosition.z};
    unit.SetPlacement(EGenericObject::kPlaceNone);
    unit.SetTransformNoGrid({unit.mPosition.x, unit.mPosition.y, z}, unit.mRotation);
    unit.SetHeightOffset(z);
    // `lift` was worked out from the height before the move: a unit at 50 sent to 300 has both
    // corners raised by 250, and a second hover at 300 adds 0.
    unit.SetBox(unit.GetBoxMin() + lift, unit.GetBoxMax() + lift);
    return true;
  }
  if (word == "expect") {
    std::string name, what;
    int32_t role = 0;
    // Only "role" is claimed; other expectations go back unread. The number is read after the
    // claim, so "expect bob role x" fails here.
    if (!(line >> name >> what) || what != "role") return putBack();
    handled = true;
    Named* named = Find(name);
    const auto* person = named != nullptr ? dynamic_cast<const EPerson*>(named->unit) : nullptr;
    if (person == nullptr || !(line >> role)) {
      error = "expect NAME role TYPE needs a person";
      return false;
    }
    // Only a well-formed expectation is counted. One that does not hold still returns true: it
    // adds to the failures and is no error in the line.
    ++mExpectations;
    const bool held = person->GetRoleType() == role;
    std::printf("expect %s role %d: %s (%d)\n", name.c_str(), role, held ? "held" : "NOT HELD", person->GetRoleType());
    if (!held) ++mFailures;
    return true;
  }
  if (word != "order") return false;
  std::string name, className;
  if (!(line >> name >> className) ||
      (className != EActionLiftWithRope::kClassName && className != EActionLetDownOnRope::kClassName &&
       className != EActionLetDownPolice::kClassName && className != EActionEvacuatePerson::kClassName &&
       className != EActionJump::kClassName))
    return putBack();
  handled = true;
  Named* named = Find(name);
  if (named == nullptr) {
    error = "no unit of that name";
    return false;
  }
  // Taking all the remaining words lets the count checks below turn down extra arguments:
  // "EActionJump 1 2 3 4" is refused.
  std::vector<std::string> words;
  for (std::string w; line >> w;) words.push_back(w);
  EAction* pushed = nullptr;
  if (className == EActionJump::kClassName) {
    float x = 0, y = 0, z = 0;
    if (words.size() != 3 || !HeightsNumber(words[0], x) || !HeightsNumber(words[1], y) || !HeightsNumber(words[2], z)) {
      error = "EActionJump X Y Z";
      return false;
    }
    pushed = named->unit->PushAction<EActionJump>(APM_APPEND, x, y, z, false);
  } else if (className == EActionEvacuatePerson::kClassName) {
    // "@bob" looks up "bob"; a bare "@", a missing "@" or a second word gives null and the usage
    // message. The kind of the unit found is not tested here.
    Named* person = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    if (person == nullptr) {
      error = "EActionEvacuatePerson @PERSON";
      return false;
    }
    pushed = named->unit->PushActionEvacuatePerson(APM_APPEND, person->unit);
  } else if (className == EActionLiftWithRope::kClassName) {
    Named* person = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    if (person == nullptr) {
      error = "EActionLiftWithRope @PERSON";
      return false;
    }
    pushed = named->unit->PushActionLiftWithRope(APM_APPEND, person->unit);
  } else if (className == EActionLetDownOnRope::kClassName) {
    float x = 0, y = 0, z = 0;
    if (words.size() != 3 || !HeightsNumber(words[0], x) || !HeightsNumber(words[1], y) || !HeightsNumber(words[2], z)) {
      error = "EActionLetDownOnRope X Y Z";
      return false;
    }
    pushed = named->unit->PushActionLetDownOnRope(APM_APPEND, x, y, z);
  } else {
    // The class check above leaves only EActionLetDownPolice for this branch. A class added to
    // that check needs a branch of its own, or it would land here.
    pushed = named->unit->PushActionLetDownPolice(APM_APPEND);
  }
  if (pushed == nullptr) error = "the action refused its arguments";
  return pushed != nullptr;
}

// Tick calls this after the unit's actions have run and before it records the highest state, which
// "expect NAME state N" reads. `state` comes in with what other actions gave and is replaced only
// when one of the actions below is current.
void OrderRunner::TickHeights(EGenericObject& unit, int32_t& state) {
  // Comes before the vehicle test, which returns early for a person who jumps.
  if (const auto* jump = dynamic_cast<const EActionJump*>(unit.GetCurrentAction())) {
    state = jump->GetState();
    unit.SetInWater(mScene.IsOverWater(unit.mPosition.x, unit.mPosition.y));
  }
  auto* vehicle = dynamic_cast<EVehicle*>(&unit);
  if (vehicle == nullptr) return;
  const int32_t type = vehicle->GetFunctionType();
  if (type != rope_rescue::kRescueHeliType && type != rope_rescue::kPoliceRopeHeliType) return;
  // Tick itself updates the modules only of units marked worldBox, a mark HandleHeights does not
  // set.
  if (EVehicleFunction* module = vehicle->GetFunction()) module->Update();
  // Read after the module's update. An idle helicopter has no current action, so the casts give
  // null and `state` stays as it was.
  const EAction* current = unit.GetCurrentAction();
  if (const auto* lift = dynamic_cast<const EActionLiftWithRope*>(current)) state = lift->GetState();
  if (const auto* down = dynamic_cast<const EActionLetDownOnRope*>(current)) state = down->GetState();
  if (const auto* rappel = dynamic_cast<const EActionLetDownPolice*>(current)) state = rappel->GetState();
  if (const auto* winch = dynamic_cast<const EActionEvacuatePerson*>(current)) state = winch->GetState();
}

}  // namespace rfscenario
