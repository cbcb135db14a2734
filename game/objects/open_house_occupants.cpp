// The persons inside an enterable house: squad members and everyone else in two lists, kept in
// the order they came in, and the evacuation of the others by a rescue jump pad.
#include <algorithm>
#include <memory>

#include "game/actions/action_list.h"
#include "game/objects/open_house.h"

HouseOccupant* AsHouseOccupant(Actor* actor) { return dynamic_cast<HouseOccupant*>(actor); }

void HouseOccupant::SetOpenHouse(EOpenHouse* house) {
  if (house == mOpenHouse) return;
  if (mOpenHouse != nullptr) mOpenHouse->RemovePerson(this);
  mOpenHouse = house;
  if (house != nullptr) house->AddPerson(this);
}

namespace {

// Appends unless listed; the array grows to 1.5 times its length plus one.
void AddListed(std::vector<HouseOccupant*>& list, HouseOccupant* person) {
  if (std::find(list.begin(), list.end(), person) != list.end()) return;
  if (list.size() == list.capacity()) list.reserve(list.size() + list.size() / 2 + 1);
  list.push_back(person);
}

void RemoveListed(std::vector<HouseOccupant*>& list, HouseOccupant* person) {
  list.erase(std::remove(list.begin(), list.end(), person), list.end());
}

}  // namespace

void EOpenHouse::AddPerson(HouseOccupant* person) {
  if (person == nullptr) return;
  AddListed(person->GetOccupantObject().GetRoleType() == kSquadRole ? mSquadInside : mOthersInside, person);
}

void EOpenHouse::RemovePerson(HouseOccupant* person) {
  if (person == nullptr) return;
  RemoveListed(mSquadInside, person);
  RemoveListed(mOthersInside, person);
}

void EOpenHouse::EvictAll() {
  for (auto* list : {&mSquadInside, &mOthersInside}) {
    while (!list->empty()) {
      HouseOccupant* person = list->front();
      if (person->GetOccupiedHouse() == this) {
        person->SetOpenHouse(nullptr);
      } else {
        list->erase(list->begin());
      }
    }
  }
}

bool EActionLeaveHouseByJumppad::Init(HouseOccupant* person, EOpenHouse* house, EGenericObject* jumppad) {
  if (person == nullptr || house == nullptr || jumppad == nullptr || person->GetOccupiedHouse() != house) return false;
  mPerson = person;
  mHouse = house;
  return SetOwner(&person->GetOccupantObject());
}

EActionResult EActionLeaveHouseByJumppad::Update() {
  // Until the jump itself is played, the person is simply out of the house.
  if (mPerson != nullptr && mPerson->GetOccupiedHouse() == mHouse) mPerson->SetOpenHouse(nullptr);
  return AR_FINISHED;
}

void EOpenHouse::EvacuateByJumppad(EGenericObject* jumppad) {
  if (jumppad == nullptr) return;
  // A copy: a person whose action starts at once may leave the list.
  const std::vector<HouseOccupant*> others = mOthersInside;
  for (HouseOccupant* person : others) {
    EGenericObject& object = person->GetOccupantObject();
    if (object.HasFlag(OF_BLOCKED) || person->IsPhysicsActive()) continue;
    const EAction* current = object.GetActionList().GetCurrent();
    if (current != nullptr && !current->IsInterruptible()) continue;
    struct Context {
      HouseOccupant* person;
      EOpenHouse* house;
      EGenericObject* jumppad;
    } context{person, this, jumppad};
    EActionList::Initializer init;
    init.context = &context;
    init.call = [](void* data, EAction& action) {
      auto* c = static_cast<Context*>(data);
      return static_cast<EActionLeaveHouseByJumppad&>(action).Init(c->person, c->house, c->jumppad);
    };
    EActionList::Push(object, APM_REPLACE, EActionLeaveHouseByJumppad::kRefusedWhileRagdoll,
                      std::make_unique<EActionLeaveHouseByJumppad>(), init);
  }
}
