// The scenario runner's hostile animals: wolves, a zombie, a zone where a pack gathers and a path
// it leaves along, the orders EActionWolfpackWait @ZONE SIZE and EActionZombieBite @VICTIM, and
// the expectations on a converted civilian and a wolf on its path.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/actions/animal_actions.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// Turns script lines into animals, gathering zones, walking paths and the orders that use them,
// and checks whether a unit has become a zombie. HandleAnimals receives a line whose first word is
// already read. A line that belongs elsewhere is rewound and refused with handled untouched; once
// handled is set, a false result means that error holds the reason. Units are kept by name and
// zones by scene id, so both must be declared on a line before the order that names them.
constexpr float kAnimalDegrees = 3.14159265f / 180.0f;

// A villager is the plain civilian here: it gets the same role as a zombie but no zombie
// behaviour.
bool IsAnimalKind(const std::string& kind) { return kind == "wolf" || kind == "zombie" || kind == "villager"; }

}  // namespace

// Builds the person and gives it its role; position, name and world box are left to the caller.
// Returns null when the scene takes no unit.
EGenericObject* OrderRunner::AddAnimalUnit(const std::string& kind) {
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(kind.c_str()).ToWide(),
                                                     BLString((kind + ".zqp").c_str()).ToWide());
  // Only the wolf gets the animal role; zombie and villager both start as civilians.
  const int32_t role = kind == "wolf" ? PRT_ANIMAL : PRT_CIVILIAN;
  prototype->mRole = role;
  auto* person = new EPerson(prototype.get());
  // Moving the unique_ptr leaves the prototype at its address, so the pointer the person was built
  // with stays good while mPrototypes holds it.
  mPrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kPerson, person);
  if (unit == nullptr) return nullptr;
  mTreatmentPersons.push_back(unit);
  person->SetRole(role, true);
  if (kind == "zombie") person->SetBehaviour(animal_actions::kZombieWalker);
  return unit;
}

// Claims zone and walkpath lines outright, but unit, expect and order lines only when the kind,
// the expectation or the action class is one of its own.
bool OrderRunner::HandleAnimals(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    // The failed read must be cleared first, as seekg does nothing on a stream in a failed state.
    line.clear();
    line.seekg(start);
    return false;
  };
  EScene& scene = mScene.GetScene();
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    if (!(line >> name >> kind >> x >> y >> heading) || !IsAnimalKind(kind)) return putBack();
    handled = true;
    // Tested before anything is built, so a duplicate name leaves the scene unchanged.
    if (Find(name) != nullptr) {
      error = "a unit of that name exists";
      return false;
    }
    EGenericObject* unit = AddAnimalUnit(kind);
    if (unit == nullptr) {
      error = "the unit could not be added";
      return false;
    }
    // The script gives headings in degrees: 90 becomes about 1.57 radians.
    unit->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kAnimalDegrees));
    mScene.GetFinder().UpdateObject(unit);
    unit->SetSpeed(4.0f);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    // A box in the world that moves with the unit, where the zones find it.
    mUnits.back().worldBox = true;
    // Offsets from the unit's own position: 60 by 60 units on the ground and 180 high.
    mUnits.back().boxMin = {-30.0f, -30.0f, 0.0f};
    mUnits.back().boxMax = {30.0f, 30.0f, 180.0f};
    KeepBoxInWorld(mUnits.back());
    mAnimalUnits.push_back(name);
    return true;
  }
  if (word == "zone") {
    handled = true;
    std::string name;
    float x = 0, y = 0, half = 0;
    // HALFSIZE runs from the centre to a side: 100 200 50 gives a square from (50, 150) to (150,
    // 250).
    if (!(line >> name >> x >> y >> half) || half <= 0.0f || mZones.count(name) != 0) {
      error = "zone NAME X Y HALFSIZE (a new name)";
      return false;
    }
    auto* zone = new VirtualObject();
    Polygon outline;
    for (const eng::Vec3& p : {eng::Vec3{x - half, y - half, 0}, eng::Vec3{x + half, y - half, 0},
                               eng::Vec3{x + half, y + half, 0}, eng::Vec3{x - half, y + half, 0}})
      outline.AddPoint(p, false);
    zone->SetPolygon(outline);
    zone->SetName(BLString(name.c_str()).ToWide());
    scene.AddActor(zone, false);
    zone->Refresh();
    // Only the id is kept; the order looks the zone up in the scene again.
    mZones[name] = zone->GetId();
    return true;
  }
  if (word == "walkpath") {
    // walkpath UNIT X1 Y1 X2 Y2 ...: a path of its own that the unit is given to follow later.
    handled = true;
    std::string name;
    Named* named = line >> name ? Find(name) : nullptr;
    std::vector<float> numbers;
    // Reads until no further number comes, then the count decides: four numbers make two points,
    // six make three, five are refused.
    for (float v = 0; line >> v;) numbers.push_back(v);
    if (named == nullptr || numbers.size() < 4 || numbers.size() % 2 != 0) {
      error = "walkpath UNIT X1 Y1 X2 Y2 ...";
      return false;
    }
    auto* path = new EPath();
    Polygon points;
    for (size_t k = 0; k < numbers.size(); k += 2) points.AddPoint(numbers[k], numbers[k + 1], 0.0f, false);
    path->SetPoints(points);
    path->SetName(BLString((name + "path").c_str()).ToWide());
    scene.AddActor(path, false);
    named->unit->SetPath(path, true, 4.0f, false);
    named->unit->mPathFlag = true;
    // The unit now owns a path but is stopped at once, so it stays where it is until something
    // sets it moving.
    named->unit->StopPathMotion();
    return true;
  }
  if (word == "expect") {
    std::string name, what;
    if (!(line >> name >> what) || what != "zombie") return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    // Counted once the unit is found, so an unknown name is a script error and not a failed
    // expectation.
    ++mExpectations;
    const auto* person = dynamic_cast<const EPerson*>(named->unit);
    // Asks the current role, not the kind the unit was created with; a unit that is no person
    // simply does not hold.
    const bool held = person != nullptr && person->GetRole() != nullptr && person->GetRole()->IsZombie();
    std::printf("expect %s zombie: %s\n", name.c_str(), held ? "held" : "NOT HELD");
    if (!held) ++mFailures;
    // An expectation that fails still returns true, because the line itself ran; the failure shows
    // in mFailures.
    return true;
  }
  if (word != "order") return false;
  std::string name, className;
  if (!(line >> name >> className) ||
      (className != EActionWolfpackWait::kClassName && className != EActionZombieBite::kClassName))
    return putBack();
  handled = true;
  Named* named = Find(name);
  if (named == nullptr) {
    error = "no unit of that name";
    return false;
  }
  std::vector<std::string> words;
  for (std::string w; line >> w;) words.push_back(w);
  // A reference needs at least one character after the sign: "@den" names den, a bare "@" is
  // refused.
  const bool at = !words.empty() && words[0].size() > 1 && words[0][0] == '@';
  EAction* pushed = nullptr;
  if (className == EActionWolfpackWait::kClassName) {
    const auto zone = at ? mZones.find(words[0].substr(1)) : mZones.end();
    int size = 0;
    // The word count is tested before words[1] is read, so a line without a size ends in the error
    // text.
    if (zone == mZones.end() || words.size() != 2 || !(std::istringstream(words[1]) >> size)) {
      error = "EActionWolfpackWait @ZONE SIZE";
      return false;
    }
    pushed = named->unit->PushAction<EActionWolfpackWait>(APM_APPEND, scene.FindVirtualObject(zone->second), size);
  } else {
    // Exactly one word is accepted, and it must name a unit that exists already.
    Named* victim = at && words.size() == 1 ? Find(words[0].substr(1)) : nullptr;
    if (victim == nullptr) {
      error = "EActionZombieBite @VICTIM";
      return false;
    }
    pushed = named->unit->PushAction<EActionZombieBite>(APM_APPEND, victim->unit);
  }
  if (pushed == nullptr) error = "the action refused its arguments";
  return pushed != nullptr;
}

}  // namespace rfscenario
