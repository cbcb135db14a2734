// The scenario runner's ladder rescue: an enterable house whose entrance lies on its upper floor
// (a floor the persons inside walk on),
// a person waiting at its window for a turntable ladder's basket, and a ladder standing on its
// supports at the house, holding it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/floor_grid.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

constexpr float kRescueDegrees = 3.14159265f / 180.0f;
// The upper-floor house: its box, and its entrance door high on its front (+x).
constexpr float kUpperHouseSize = 600.0f;
constexpr float kUpperHouseHeight = 700.0f;
constexpr float kUpperEntranceHeight = 300.0f;
// The lengths of the bundled turntable ladder's four sections (their models' boxes).
constexpr float kRescueSectionLength[4] = {520.0f, 500.0f, 480.0f, 460.0f};

}  // namespace

bool OrderRunner::HandleRescue(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    if (!(line >> name >> kind >> x >> y >> heading) ||
        (kind != "upperhouse" && kind != "mechanic" && kind != "dead"))
      return putBack();
    handled = true;
    if (Find(name) != nullptr) {
      error = "a unit of that name exists";
      return false;
    }
    if (kind != "upperhouse") {
      // A squad member with the command "Repair" (a helicopter's engineer), or a dead civilian
      // who carries its unit's name.
      const bool mechanic = kind == "mechanic";
      auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(kind.c_str()).ToWide(),
                                                         BLString((kind + ".zqp").c_str()).ToWide());
      prototype->mRole = mechanic ? PRT_SQUAD : PRT_CIVILIAN;
      if (mechanic) prototype->mCommands.emplace_back("Repair");
      auto* person = new EPerson(prototype.get());
      mPrototypes.push_back(std::move(prototype));
      EGenericObject* unit = mScene.AddUnit(Mover::kPerson, person);
      if (unit == nullptr) {
        error = "the unit could not be added";
        return false;
      }
      // Removed before every vehicle: a vehicle takes the persons still seated in it along.
      // (Appended and turned to the front: GCC 12's optimiser reports a false null dereference
      // in a vector's insert at the front.)
      mTreatmentPersons.push_back(unit);
      std::rotate(mTreatmentPersons.begin(), mTreatmentPersons.end() - 1, mTreatmentPersons.end());
      person->SetRole(mechanic ? PRT_SQUAD : PRT_CIVILIAN, true);
      if (!mechanic) {
        person->mInjuryState = 3;
        person->mHealth = 0.0f;
        person->mLife = 0.0f;
        person->SetName(BLString(name.c_str()).ToWide());
      }
      unit->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kRescueDegrees));
      mScene.GetFinder().UpdateObject(unit);
      unit->SetSpeed(4.0f);
      mUnits.push_back(Named{});
      mUnits.back().name = name;
      mUnits.back().unit = unit;
      return true;
    }
    auto door = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/upper_door.zqp");
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Upper"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/upper.zqp"));
    EPrototypeDoor* entrance = prototype->AddDoor(door.get());
    entrance->mEntrance = true;
    entrance->mPosition = {kUpperHouseSize / 2.0f, 0.0f, kUpperEntranceHeight, 1.0f};
    EGenericObject* made = new EOpenHouse(prototype.get());
    mVehiclePrototypes.push_back(std::move(door));
    mVehiclePrototypes.push_back(std::move(prototype));
    EGenericObject* unit = made != nullptr ? mScene.PlaceObject(made, {x, y, 0.0f}, heading * kRescueDegrees,
                                                                {kUpperHouseSize, kUpperHouseSize, kUpperHouseHeight})
                                           : nullptr;
    if (unit == nullptr) {
      error = "the house could not be added";
      return false;
    }
    // Its upper floor, level with the entrance, over the whole house: the two triangles of the
    // square, counter-clockwise seen from above, in the scene's floors (the runner loads no
    // models to take them from).
    const float half = kUpperHouseSize / 2.0f;
    eng::Vec4 corners[4];
    const eng::Vec3 local[4] = {{-half, -half, kUpperEntranceHeight},
                                {half, -half, kUpperEntranceHeight},
                                {half, half, kUpperEntranceHeight},
                                {-half, half, kUpperEntranceHeight}};
    for (int k = 0; k < 4; ++k) {
      const eng::Vec3 world = unit->mPosition + unit->mRotation * local[k];
      corners[k] = {world.x, world.y, world.z, 1.0f};
    }
    FloorGrid& floors = mScene.GetScene().mGrid.GetFloors();
    for (const auto& [a, b, c] : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
      auto triangle = std::make_unique<FloorTriangle>();
      triangle->corners = {corners[a], corners[b], corners[c]};
      floors.InsertTriangle(triangle.get());
      mRescueFloors.push_back(std::move(triangle));
    }
    mTreatmentPersons.push_back(unit);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    return true;
  }
  if (word == "expect") {
    // "expect LADDER raised|lowered" and "expect PERSON basket LADDER".
    std::string name, what, ladderName;
    if (!(line >> name >> what) || (what != "raised" && what != "lowered" && what != "basket" && what != "cutaway"))
      return putBack();
    handled = true;
    Named* named = Find(name);
    // "expect HOUSE cutaway open|closed": the house's cut-away view (its upper floors lifted).
    if (what == "cutaway") {
      std::string state;
      auto* house = named != nullptr ? dynamic_cast<EOpenHouse*>(named->unit) : nullptr;
      if (house == nullptr || !(line >> state) || (state != "open" && state != "closed")) {
        error = "expect HOUSE cutaway open|closed needs an enterable house";
        return false;
      }
      ++mExpectations;
      const bool held = house->IsCutawayOpen() == (state == "open");
      std::printf("expect %s cutaway %s: %s\n", name.c_str(), state.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    if (what == "basket") line >> ladderName;
    Named* ladderNamed = what == "basket" ? Find(ladderName) : named;
    auto* ladderVehicle = ladderNamed != nullptr ? dynamic_cast<EVehicle*>(ladderNamed->unit) : nullptr;
    auto* ladderModule =
        ladderVehicle != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(ladderVehicle->GetFunction()) : nullptr;
    if (named == nullptr || ladderModule == nullptr) {
      error = "expect LADDER raised|lowered or expect PERSON basket LADDER needs a turntable ladder";
      return false;
    }
    ++mExpectations;
    bool held = false;
    if (what == "basket") {
      held = ladderModule->GetBasketPerson() == named->unit;
    } else {
      // Raised: up and still; lowered: down, still and home on the vehicle.
      const bool raised = ladderModule->mRaised && !ladderModule->mMoving;
      const bool lowered = !ladderModule->mRaised && !ladderModule->mMoving && ladderModule->mExtension <= 0.0f;
      held = what == "raised" ? raised : lowered;
    }
    std::printf("expect %s %s: %s\n", name.c_str(), what.c_str(), held ? "held" : "NOT HELD");
    if (!held) ++mFailures;
    return true;
  }
  if (word != "waitat" && word != "hold") return false;
  handled = true;
  std::string name, where;
  Named* named = line >> name >> where ? Find(name) : nullptr;
  Named* house = where.size() > 1 && where[0] == '@' ? Find(where.substr(1)) : nullptr;
  auto* open = house != nullptr ? dynamic_cast<EOpenHouse*>(house->unit) : nullptr;
  if (named == nullptr || open == nullptr) {
    error = word + " NAME @HOUSE needs a unit and an enterable house";
    return false;
  }
  if (word == "waitat") {
    // The person stands inside at the window of the upper floor; the house's rescue link names it.
    auto* person = dynamic_cast<EPerson*>(named->unit);
    if (person == nullptr) {
      error = "waitat needs a person";
      return false;
    }
    const eng::Vec4 window = open->GetEntrancePosition(false);
    person->SetTransform({window.x, window.y, window.z}, person->mRotation);
    person->SetOpenHouse(open);
    person->SetName(BLString(name.c_str()).ToWide());
    open->mLinkName2 = BLString(name.c_str()).ToWide();
    open->mLinkEnabled2 = true;
    return true;
  }
  // The ladder stands on its supports at the house and holds it.
  auto* ladder = dynamic_cast<EVehicle*>(named->unit);
  auto* module = ladder != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction()) : nullptr;
  if (module == nullptr) {
    error = "hold needs a turntable ladder";
    return false;
  }
  // The runner loads no models: a ladder without section lengths gets those of the bundled
  // ladder's models, and its basket the offset from the tip that they give.
  if (module->mSectionLength[0] <= 0.0f) {
    for (int k = 0; k < 4; ++k) module->mSectionLength[k] = kRescueSectionLength[k];
    module->mBasketOffset.x -= module->mSectionLength[0];
    module->PlaceLadderParts();
  }
  module->SetInstalled(true);
  module->SetTarget(open);
  open->mLadderAttached = true;
  open->mLadderVehicleId = ladder->GetId();
  return true;
}

}  // namespace rfscenario
