// The town's police corner: the persons and objects the police commands need beyond officers and
// gangsters, north-west of the block where no other town scenario walks or drives. Each is made
// the first time a scenario names it ("unit NAME scene:OBJECT"): its persons offer the game's
// commands, which exist only once the scenario's order runner has made them, and a town scene
// that names none of them stays as it always was.
#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "tools/rfscenario/rfscenario_scenes.h"

namespace rfscenario {

namespace {

constexpr float kTownPoliceDegrees = 3.14159265f / 180.0f;
constexpr int32_t kTownPoliceDepartment = 2;  // the squad type of the police
constexpr int32_t kTownPanicBehaviour = 6;    // the civilian behaviour "Panic"
constexpr const char* kTownAnswerList = "answers";
constexpr float kTownPersonSpeed = 4.0f;

struct TownPolicePerson {
  const char* name;
  int32_t role;
  float x, y, heading;
  std::vector<const char*> commands;
  int32_t behaviour;  // a civilian's behaviour (0 normal)
  bool answers;       // answers questions from the scene's answer list
};

// The corner's persons: an officer who fetches his gloves before leading someone away, two
// civilians with answers and one in panic.
const std::vector<TownPolicePerson>& TownPolicePersons() {
  static const std::vector<TownPolicePerson> persons = {
      {"glovesofficer", PRT_SQUAD, -2700.0f, 2100.0f, 0.0f, {"MoveTo", "LeadAway", "ReleaseArrested", "GetGloves"}, 0,
       false},
      {"witness1", PRT_CIVILIAN, -2200.0f, 2100.0f, 180.0f, {}, 0, true},
      {"witness2", PRT_CIVILIAN, -2200.0f, 2400.0f, 180.0f, {}, 0, true},
      {"panicking", PRT_CIVILIAN, -2700.0f, 2600.0f, 270.0f, {}, kTownPanicBehaviour, false},
  };
  return persons;
}

// The answers the witnesses give.
constexpr const char16_t* kTownAnswers[] = {u"He ran towards the hall.", u"I saw nothing, officer."};

}  // namespace

EGenericObject* BuilderScene::FindTownPoliceObject(const std::string& name) {
  if (mLayout != "town") return nullptr;
  if (const auto found = mTownPolice.find(name); found != mTownPolice.end()) return found->second;
  EGenericObject* made = nullptr;
  for (const TownPolicePerson& entry : TownPolicePersons()) {
    if (name != entry.name) continue;
    auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLString(entry.name).ToWide(),
                                                       BLString((name + ".zqp").c_str()).ToWide());
    prototype->mRole = entry.role;
    prototype->mSquadType = entry.role == PRT_SQUAD ? kTownPoliceDepartment : 0;
    for (const char* command : entry.commands) prototype->mCommands.emplace_back(command);
    auto* person = new EPerson(prototype.get());
    mTownPrototypes.push_back(std::move(prototype));
    made = AddUnit(Mover::kPerson, person);
    if (made == nullptr) return nullptr;
    person->SetRole(entry.role, true);
    if (entry.behaviour != 0) person->SetBehaviour(entry.behaviour);
    if (entry.answers) {
      if (mScene->FindMessageList(kTownAnswerList) == nullptr) {
        mScene->CreateMessageList(BLString(kTownAnswerList));
        for (const char16_t* answer : kTownAnswers) mScene->AddMessage(kTownAnswerList, BLWString(answer));
      }
      // Their own list, not the scene's default one: the corner's other civilians have nothing to
      // tell.
      person->mUseDefaultMessagePool = false;
      person->mMessagePool = BLString(kTownAnswerList);
    } else {
      person->mUseDefaultMessagePool = false;
    }
    person->SetTransform({entry.x, entry.y, 0.0f}, eng::RotationZ(entry.heading * kTownPoliceDegrees));
    person->SetSpeed(kTownPersonSpeed);
    mFinder.UpdateObject(person);
  }
  if (made == nullptr && name == "megaphonehouse") {
    // An open house 600 square with its entrance on the south side, where the officer with the
    // megaphone talks to whoever is inside.
    EOpenHouse::RegisterClass();
    mTownDoorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"megaphonehouse"),
                                                      BLWString(u"megaphonehouse.zqp"));
    EPrototypeDoor* door = prototype->AddDoor(mTownDoorPart.get());
    door->mEntrance = true;
    door->mPosition = {0.0f, -300.0f, 0.0f, 1.0f};
    auto* house = new EOpenHouse(prototype.get());
    mTownPrototypes.push_back(std::move(prototype));
    made = PlaceFieldObject(house, {-2300.0f, 3200.0f, 0.0f}, {600.0f, 600.0f, 400.0f});
    if (made != nullptr) made->mFlags |= OF_MEGAPHONE;
  }
  if (made == nullptr && name == "field_grenade") {
    // The tutorial's target of the flash grenade: flotsam named "field_grenade".
    made = PlaceFieldObject(new EObject(), {-3100.0f, 2100.0f, 0.0f}, {60.0f, 60.0f, 40.0f});
    if (made != nullptr) {
      made->SetName(BLWString(u"field_grenade"));
      made->mFlags |= OF_FLOTSAM;
    }
  }
  if (made != nullptr) mTownPolice[name] = made;
  return made;
}

}  // namespace rfscenario
