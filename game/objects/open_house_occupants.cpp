// The persons inside an enterable house: squad members and everyone else in two lists, kept in
// the order they came in, and the evacuation of the others by a rescue jump pad.
#include <algorithm>
#include <memory>

#include "game/actions/action_list.h"
#include "game/actions/house_actions.h"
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

void EOpenHouse::EvacuateByJumppad(EGenericObject* jumppad) {
  if (jumppad == nullptr) return;
  // A copy: a person whose action starts at once may leave the list.
  const std::vector<HouseOccupant*> others = mOthersInside;
  for (HouseOccupant* person : others) {
    EGenericObject& object = person->GetOccupantObject();
    if (object.HasFlag(OF_BLOCKED) || person->IsPhysicsActive()) continue;
    const EAction* current = object.GetActionList().GetCurrent();
    if (current != nullptr && !current->IsInterruptible()) continue;
    object.PushAction<EActionLeaveHouseByJumppad>(APM_REPLACE, static_cast<EGenericObject*>(this), jumppad);
  }
}
