// The scenario runner's firearms: police officers with a gun or a rifle and a gangster with a
// rifle, a wall that stops bullets and blocks the line of fire, the order EActionShoot @TARGET
// [POWER], and the expectations on who was hit and how often each unit fired.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "game/actions/firearm_actions.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

constexpr float kFirearmDegrees = 3.14159265f / 180.0f;
// The walls' height: above every person, so no bullet passes over one.
constexpr float kWallHeight = 300.0f;

bool IsFirearmKind(const std::string& kind) {
  return kind == "gunofficer" || kind == "rifleofficer" || kind == "riflegangster";
}

}  // namespace

EGenericObject* OrderRunner::AddFirearmUnit(const std::string& kind) {
  const bool gangster = kind == "riflegangster";
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(kind.c_str()).ToWide(),
                                                     BLString((kind + ".zqp").c_str()).ToWide());
  const int32_t role = gangster ? PRT_GANGSTER : PRT_SQUAD;
  prototype->mRole = role;
  auto* person = new EPerson(prototype.get());
  mPrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kPerson, person);
  if (unit == nullptr) return nullptr;
  mTreatmentPersons.push_back(unit);
  person->SetRole(role, true);
  person->SetEquipment(kind == "gunofficer" ? static_cast<int32_t>(firearms::kGun)
                                            : static_cast<int32_t>(firearms::kRifle));
  // Trained officers shoot without spread, so a run gives the same hits on any machine.
  if (!gangster) person->SetUpgradeLevel(firearms::kSteadyUpgradeLevel);
  return unit;
}

bool OrderRunner::HandleFirearms(const std::string& word, std::istringstream& line, std::string& error,
                                 bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    if (!(line >> name >> kind >> x >> y >> heading) || !IsFirearmKind(kind)) return putBack();
    handled = true;
    if (Find(name) != nullptr) {
      error = "a unit of that name exists";
      return false;
    }
    EGenericObject* unit = AddFirearmUnit(kind);
    if (unit == nullptr) {
      error = "the unit could not be added";
      return false;
    }
    unit->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kFirearmDegrees));
    mScene.GetFinder().UpdateObject(unit);
    unit->SetSpeed(4.0f);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    // A box in the world that moves with the unit, where the bullets meet it.
    mUnits.back().worldBox = true;
    mUnits.back().boxMin = {-14.0f, -14.0f, 0.0f};
    mUnits.back().boxMax = {14.0f, 14.0f, 180.0f};
    KeepBoxInWorld(mUnits.back());
    return true;
  }
  if (word == "wall") {
    // wall NAME X0 Y0 X1 Y1: a wall standing on the ground between the corners.
    handled = true;
    std::string name;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!(line >> name >> x0 >> y0 >> x1 >> y1) || x1 <= x0 || y1 <= y0 || Find(name) != nullptr) {
      error = "wall NAME X0 Y0 X1 Y1 (a new name, X0 < X1, Y0 < Y1)";
      return false;
    }
    const eng::Vec3 size{x1 - x0, y1 - y0, kWallHeight};
    EGenericObject* wall = mScene.AddWall({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0.0f}, size);
    if (wall == nullptr) {
      error = "the wall could not be added";
      return false;
    }
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = wall;
    mUnits.back().worldBox = true;
    mUnits.back().boxMin = {-size.x * 0.5f, -size.y * 0.5f, 0.0f};
    mUnits.back().boxMax = {size.x * 0.5f, size.y * 0.5f, size.z};
    KeepBoxInWorld(mUnits.back());
    return true;
  }
  if (word == "expect") {
    std::string name, what;
    if (!(line >> name >> what) || (what != "shot" && what != "unhurt" && what != "fired")) return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    ++mExpectations;
    bool held = false;
    char detail[96] = "";
    if (what == "fired") {
      int least = 0;
      if (!(line >> least) || least < 1) {
        error = "expect NAME fired COUNT";
        return false;
      }
      const auto count = mShots.find(named->unit->GetId());
      const int fired = count != mShots.end() ? count->second : 0;
      held = fired >= least;
      std::snprintf(detail, sizeof detail, " (%d shots)", fired);
    } else {
      const auto* person = dynamic_cast<const EPerson*>(named->unit);
      if (person == nullptr) {
        error = "expect NAME shot|unhurt needs a person";
        return false;
      }
      const bool hurt = person->mHealth < person->mMaxHealth;
      held = what == "shot" ? hurt : !hurt;
      std::snprintf(detail, sizeof detail, " (health %.0f)", static_cast<double>(person->mHealth));
    }
    std::printf("expect %s %s: %s%s\n", name.c_str(), what.c_str(), held ? "held" : "NOT HELD", detail);
    if (!held) ++mFailures;
    return true;
  }
  if (word != "order") return false;
  std::string name, className;
  if (!(line >> name >> className) || className != EActionShoot::kClassName) return putBack();
  handled = true;
  Named* named = Find(name);
  std::string targetWord;
  int32_t power = -1;
  Named* target = line >> targetWord && targetWord.size() > 1 && targetWord[0] == '@' ? Find(targetWord.substr(1)) : nullptr;
  if (named == nullptr || target == nullptr) {
    error = "EActionShoot @TARGET [POWER] on a named unit";
    return false;
  }
  if (!(line >> power)) power = -1;
  if (named->unit->PushAction<EActionShoot>(APM_APPEND, target->unit, power) == nullptr) {
    error = "the action refused its arguments";
    return false;
  }
  return true;
}

void OrderRunner::TickFirearms(Named& named) {
  // A shot restarts the weapon's timer: the same action's timer falls back at each shot.
  const auto* shoot = dynamic_cast<const EActionShoot*>(named.unit->GetCurrentAction());
  const int32_t serial = shoot != nullptr ? shoot->GetSerial() : -1;
  const float timer = shoot != nullptr ? shoot->GetTimer() : -1.0f;
  if (shoot != nullptr && serial == named.lastShootSerial && timer < named.lastShotTimer) ++mShots[named.unit->GetId()];
  named.lastShootSerial = serial;
  named.lastShotTimer = timer;
}

}  // namespace rfscenario
