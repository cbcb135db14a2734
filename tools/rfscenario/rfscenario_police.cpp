// The scenario runner's police interaction: a thief, its victim (a woman or a man), a gangster
// that hides, the police search drone, the orders EActionPickpocketing and EActionFindGangster,
// and the expectations on the thief's escape and the drone's find. The search drone's van
// ("dronevan", type 302, offering SendDrone and CallDrone, its drone model on the roof) carries a
// named drone after "stow DRONE @VAN"; "expect NAME offers A,B,..." reads the enabled commands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/actions/police_actions.h"
#include "game/commands/command.h"
#include "game/objects/prototype_child.h"
#include "game/actors/path.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/vehicles/vehicle.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

constexpr float kPoliceDegrees = 3.14159265f / 180.0f;
constexpr int32_t kSearchDroneType = 303;
constexpr int32_t kDroneVanType = 302;
constexpr int32_t kDroneVanMountId = 3020;

// Decides whether HandlePolice takes a "unit" line or puts it back. A kind added here without its
// own branch in AddPoliceUnit becomes a male civilian.
bool IsPoliceKind(const std::string& kind) {
  return kind == "thief" || kind == "woman" || kind == "man" || kind == "gangster" || kind == "searchdrone" ||
         kind == "dronevan";
}

// The unit's enabled commands, sorted, joined by commas.
std::string PoliceOffered(const EGenericObject& unit) {
  // The names are sorted so that the text does not depend on the order of the entries. A scenario
  // must list them in the same byte order, without spaces: "CallDrone,MoveTo,SendDrone".
  std::vector<std::string> names;
  for (const CommandEntry& entry : unit.GetCommandEntries())
    if (entry.mEnabled && entry.mCommand != nullptr) names.emplace_back(entry.mCommand->GetName().GetText());
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
  return joined;
}

}  // namespace

// Makes the prototype, then the object from it, and lets the scene place and number the object.
// Returns null when the scene does not take it. Every kind but the two vehicles falls through to
// the person at the end.
EGenericObject* OrderRunner::AddPoliceUnit(const std::string& kind) {
  if (kind == "dronevan") {
    auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"dronevan"),
                                                        BLWString(u"dronevan.zqp"));
    prototype->mTaskType = kDroneVanType;
    for (const char* command : {"MoveTo", "SendDrone", "CallDrone"}) prototype->mCommands.emplace_back(command);
    auto* mount = new PrototypeChild();
    mount->mName = BLWString(u"drone");
    mount->mId = kDroneVanMountId;
    // In the vehicle's own axes. The carrier's box is 400 long and 150 high about its origin, so
    // the mount lies 50 inside the box's -x end and 100 above its top.
    mount->mPosition = {-150.0f, 0.0f, 250.0f, 1.0f};
    prototype->mChildren.push_back(mount);
    auto* vehicle = new EVehicle(prototype.get());
    // The vehicle was built from the raw pointer, so the runner keeps the prototype. Moving the
    // unique_ptr leaves the prototype at its address.
    mVehiclePrototypes.push_back(std::move(prototype));
    // The mover supplies the box and the type in the route finder's world (410 for a carrier),
    // while the prototype carries the van's own type 302.
    EGenericObject* unit = mScene.AddUnit(Mover::kCarrier, vehicle);
    if (unit != nullptr) mTreatmentPersons.push_back(unit);
    return unit;
  }
  if (kind == "searchdrone") {
    auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"searchdrone"),
                                                        BLWString(u"searchdrone.zqp"));
    prototype->mTaskType = kSearchDroneType;
    auto* vehicle = new EVehicle(prototype.get());
    mVehiclePrototypes.push_back(std::move(prototype));
    EGenericObject* unit = mScene.AddUnit(Mover::kDrone, vehicle);
    // Despite its name the list takes vehicles as well as persons.
    if (unit != nullptr) mTreatmentPersons.push_back(unit);
    return unit;
  }
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(kind.c_str()).ToWide(),
                                                     BLString((kind + ".zqp").c_str()).ToWide());
  // A thief starts as a civilian like its victims, so "expect NAME gangster" does not hold for it
  // until its role changes.
  const int32_t role = kind == "gangster" ? PRT_GANGSTER : PRT_CIVILIAN;
  prototype->mRole = role;
  prototype->mGender = kind == "woman" ? 1 : 0;
  auto* person = new EPerson(prototype.get());
  mPrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kPerson, person);
  if (unit == nullptr) return nullptr;
  mTreatmentPersons.push_back(unit);
  person->SetRole(role, true);
  return unit;
}

// Three outcomes: false with handled unset means the line belongs to another handler, false with
// handled set means a bad line explained in error, and true means the line was carried out.
bool OrderRunner::HandlePolice(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  const std::streampos start = line.tellg();
  // Other handlers share the words "unit", "expect" and "order", so a line that is not for the
  // police must be readable again from the same place. The clear comes first because seekg does
  // nothing on a stream whose fail bit is set.
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    if (!(line >> name >> kind >> x >> y >> heading) || !IsPoliceKind(kind)) return putBack();
    handled = true;
    // Checked before anything is built, so a duplicate name leaves no nameless unit in the scene.
    if (Find(name) != nullptr) {
      error = "a unit of that name exists";
      return false;
    }
    EGenericObject* unit = AddPoliceUnit(kind);
    if (unit == nullptr) {
      error = "the unit could not be added";
      return false;
    }
    // AddUnit parks a new unit far outside the layout, near -90000, so it is moved to its real
    // place here. The finder is updated after the move, not before. The heading is given in
    // degrees: 90 becomes about 1.571.
    unit->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kPoliceDegrees));
    mScene.GetFinder().UpdateObject(unit);
    unit->SetSpeed(kind == "searchdrone" ? 15.0f : 4.0f);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    // TickPolice only looks after units named in this list.
    mPoliceUnits.push_back(name);
    return true;
  }
  if (word == "hide") {
    handled = true;
    std::string name;
    // A missing name and an unknown one both give null and end in the same error.
    Named* named = line >> name ? Find(name) : nullptr;
    if (named == nullptr) {
      error = "hide NAME";
      return false;
    }
    named->unit->mHiddenPosition = {named->unit->mPosition.x, named->unit->mPosition.y, named->unit->mPosition.z, 1.0f};
    named->unit->Hide();
    return true;
  }
  if (word == "stow") {
    // The drone rides on the van: attached, hidden, where the van stands.
    handled = true;
    std::string droneName, vanName;
    Named* drone = line >> droneName ? Find(droneName) : nullptr;
    // The size test refuses a lone "@"; "@van1" looks up "van1".
    Named* van = line >> vanName && vanName.size() > 1 && vanName[0] == '@' ? Find(vanName.substr(1)) : nullptr;
    if (drone == nullptr || van == nullptr) {
      error = "stow DRONE @VAN";
      return false;
    }
    // The drone takes the van's own position and rotation, not the offset of the roof mount.
    drone->unit->SetTransform(van->unit->mPosition, van->unit->mRotation);
    van->unit->AttachObject(drone->unit);
    drone->unit->mHiddenPosition = {van->unit->mPosition.x, van->unit->mPosition.y, van->unit->mPosition.z, 1.0f};
    drone->unit->Hide();
    return true;
  }
  if (word == "expect") {
    std::string name, what;
    if (!(line >> name >> what) ||
        (what != "gangster" && what != "escaping" && what != "found" && what != "shown" && what != "fled" &&
         what != "offers"))
      return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    ++mExpectations;
    // Null for a vehicle, which makes "gangster" and "escaping" fail as expectations and not stop
    // as errors.
    auto* person = dynamic_cast<EPerson*>(named->unit);
    bool held = false;
    std::string detail;
    if (what == "gangster") {
      held = person != nullptr && person->GetRoleType() == PRT_GANGSTER;
    } else if (what == "escaping") {
      std::string pathName;
      if (!(line >> pathName)) {
        error = "expect NAME escaping PATH";
        return false;
      }
      const EPath* path = named->unit->mPath;
      // The role must be escaping, the person must have chosen this path, and the path it is
      // actually on must bear the same name. The choice alone is not enough.
      held = person != nullptr && person->GetRole() != nullptr && person->GetRole()->IsEscaping() &&
             person->mEscapePath == BLString(pathName.c_str()).ToWide() && path != nullptr &&
             path->GetWideName() == person->mEscapePath;
      detail = " " + pathName;
    } else if (what == "fled") {
      float distance = 0.0f;
      std::string otherName;
      Named* other = line >> distance >> otherName ? Find(otherName) : nullptr;
      if (other == nullptr) {
        error = "expect NAME fled DISTANCE OTHER";
        return false;
      }
      // Measured on the ground plane, height ignored: offsets of 300 and 400 give 500 apart, so
      // "fled 500" still holds.
      const float dx = named->unit->mPosition.x - other->unit->mPosition.x;
      const float dy = named->unit->mPosition.y - other->unit->mPosition.y;
      const float apart = std::sqrt(dx * dx + dy * dy);
      held = apart >= distance;
      char text[96];
      std::snprintf(text, sizeof text, " %.0f from %s (%.1f apart)", static_cast<double>(distance), otherName.c_str(),
                    static_cast<double>(apart));
      detail = text;
    } else if (what == "offers") {
      std::string wanted;
      if (!(line >> wanted)) {
        error = "expect NAME offers COMMAND[,COMMAND...]";
        return false;
      }
      const std::string offered = PoliceOffered(*named->unit);
      // An exact match: one enabled command more or less than wanted fails it.
      held = offered == wanted;
      detail = " " + wanted + " (" + offered + ")";
    } else if (what == "found") {
      // The find is read from the action itself, so this holds only while the search is still
      // among the unit's actions.
      const auto* search = dynamic_cast<const EActionFindGangster*>(named->unit->FindAction(EActionFindGangster::kClassName));
      held = search != nullptr && search->HasFound();
    } else {
      held = !named->unit->IsHidden();
    }
    std::printf("expect %s %s%s: %s\n", name.c_str(), what.c_str(), detail.c_str(), held ? "held" : "NOT HELD");
    // A failed expectation is counted, not reported as an error; the line itself was handled,
    // hence true.
    if (!held) ++mFailures;
    return true;
  }
  if (word != "order") return false;
  std::string name, className;
  if (!(line >> name >> className) ||
      (className != EActionPickpocketing::kClassName && className != EActionFindGangster::kClassName))
    return putBack();
  handled = true;
  Named* named = Find(name);
  if (named == nullptr) {
    error = "no unit of that name";
    return false;
  }
  std::vector<std::string> words;
  for (std::string w; line >> w;) words.push_back(w);
  EAction* pushed = nullptr;
  if (className == EActionPickpocketing::kClassName) {
    // Exactly three words are needed: "@anna lane armed" gives the victim anna, the prefix "lane"
    // and an armed thief. A non-null victim therefore also proves that words[2] exists for the
    // test below.
    Named* victim = words.size() == 3 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    if (victim == nullptr || (words[2] != "armed" && words[2] != "unarmed")) {
      error = "EActionPickpocketing @VICTIM PREFIX armed|unarmed";
      return false;
    }
    pushed = named->unit->PushAction<EActionPickpocketing>(APM_APPEND, victim->unit, words[1].c_str(), words[2] == "armed");
  } else {
    // The release from the carrier replaces the drone's list.
    pushed = named->unit->PushAction<EActionFindGangster>(APM_REPLACE);
  }
  if (pushed == nullptr) error = "the action refused its arguments";
  return pushed != nullptr;
}

// Copies the state of the unit's current theft or search into state. With any other action, or
// none, state keeps its last value.
void OrderRunner::TickPolice(Named& named, int32_t& state) {
  bool mine = false;
  for (const std::string& name : mPoliceUnits) mine = mine || name == named.name;
  if (!mine) return;
  const EAction* current = named.unit->GetCurrentAction();
  if (const auto* theft = dynamic_cast<const EActionPickpocketing*>(current)) state = theft->GetState();
  if (const auto* search = dynamic_cast<const EActionFindGangster*>(current)) state = static_cast<int32_t>(search->GetState());
  // An escaping person runs along its path once its actions are done, as the game object's tick
  // lets it.
  if (named.unit->mPath != nullptr && !named.unit->HasActions()) named.unit->FollowPath();
}

}  // namespace rfscenario
