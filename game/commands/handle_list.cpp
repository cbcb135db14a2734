// The fill operations of the handle lists over the scene's registries, and the queries of
// GenericObjectList.
#include "game/commands/handle_list.h"

#include "baselib/codepage.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/open_house_handle.h"
#include "game/commands/path_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/spawn_point_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// Per handle type: the scene's registry it is filled from and how a handle is made of an actor
// of that registry.
template <class T>
struct HandleListSource;

// This specialization draws on the registry that holds actors of every kind and wraps the pointer
// without a cast, so the null test in HandleListFill is all that a registry entry must pass before
// it can match.
template <>
struct HandleListSource<GameObject> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mActors; }
  static GameObject Make(Actor* actor) { return GameObject(actor); }
};
template <>
struct HandleListSource<GenericObject> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mGenericObjects; }
  static GenericObject Make(Actor* actor) { return GenericObject(AsGameObject(actor)); }
};
template <>
struct HandleListSource<Person> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mPersons; }
  static Person Make(Actor* actor) { return Person(ToPerson(actor)); }
};
// The dynamic_cast gives null for an actor of another class. HandleListFill does not look at the
// result of Make, so such an entry, once matched, would still take a slot, with a handle made from
// null. The sources below that cast the same way share this.
template <>
struct HandleListSource<Vehicle> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mVehicles; }
  static Vehicle Make(Actor* actor) { return Vehicle(dynamic_cast<EVehicle*>(actor)); }
};
template <>
struct HandleListSource<FireObjectHandle> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mFireObjects; }
  static FireObjectHandle Make(Actor* actor) { return FireObjectHandle(dynamic_cast<EFireObject*>(actor)); }
};
template <>
struct HandleListSource<Path> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mPaths; }
  static Path Make(Actor* actor) { return Path(dynamic_cast<EPath*>(actor)); }
};
template <>
struct HandleListSource<OpenHouse> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mOpenHouses; }
  static OpenHouse Make(Actor* actor) { return OpenHouse(dynamic_cast<EOpenHouse*>(actor)); }
};
template <>
struct HandleListSource<SpawnPointHandle> {
  static const ActorRegistry& Registry(const EScene& scene) { return scene.mSpawnPoints; }
  static SpawnPointHandle Make(Actor* actor) { return SpawnPointHandle(dynamic_cast<SpawnPoint*>(actor)); }
};

// The commands that make a squad member a police unit, in the order they are asked.
constexpr const char* kHandleListPoliceCommands[] = {"Arrest", "Aim", "ScoutHouse", "Negotiate", "Shoot"};

// Both ends of the range count: 14 and 18 pass, 19 fails, and 300 passes through the separate
// test.
bool HandleListIsPoliceType(int32_t type) { return (type >= 14 && type <= 18) || type == 300; }

}  // namespace

// The two passes of every fill: count the matches, then make exactly that many handles in
// registry (identifier) order. An empty result keeps no storage.
template <class T, class Match>
static void HandleListFill(HandleList<T>& list, const Match& match) {
  // Clearing comes before the scene test, so that a fill without a scene leaves an empty list and
  // not the handles of an earlier fill.
  list.Clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& registry = HandleListSource<T>::Registry(*scene);
  int32_t count = 0;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node))
    if (node->mValue != nullptr && match(*node->mValue)) ++count;
  if (count == 0) return;
  list.SetSize(count);
  int32_t slot = 0;
  // The match runs again here, so it must answer as it did in the counting pass. For entries null,
  // A, B with both actors matching, count is 2 and A and B land in slots 0 and 1. The slot bound
  // stops the walk once the slots are full; fewer matches than counted would leave null slots at
  // the end, which the queries below step over.
  for (auto* node = registry.First(); node != nullptr && slot < count; node = registry.Next(node))
    if (node->mValue != nullptr && match(*node->mValue))
      list.Set(slot++, new T(HandleListSource<T>::Make(node->mValue)));
}

template <class T>
void HandleList<T>::FillByName(const char* name) {
  // Null is tested first, so the text is not read through a null pointer; with all set, the lambda
  // skips the comparison as well.
  const bool all = name == nullptr || name[0] == '\0';
  // The lambda keeps the bare pointer, so the text must outlive the call. It must not belong to a
  // handle of this list either, because the fill destroys those before the first comparison.
  HandleListFill(*this, [all, name](const Actor& actor) {
    return all || BLAnsiCompareNoCase(actor.GetName().GetText(), name) == 0;
  });
}

template <class T>
void HandleList<T>::FillByKind(uint32_t kind)
  requires std::same_as<T, GameObject>
{
  // This is equality and not a mask test: asking for kind 4 leaves out an actor whose kind is 6,
  // although they share a bit.
  HandleListFill(*this, [kind](const Actor& actor) { return actor.GetKind() == kind; });
}

template <class T>
void HandleList<T>::FillByRole(int32_t roleType)
  requires std::same_as<T, Person>
{
  HandleListFill(*this, [roleType](const Actor& actor) {
    // ToPerson takes a non-const actor, hence the const_cast; the person is only read. An entry
    // that gives no person is left out of the list.
    const EPerson* person = ToPerson(const_cast<Actor*>(&actor));
    return person != nullptr && person->GetRoleType() == roleType;
  });
}

template <class T>
void HandleList<T>::FillByTypeRange(int32_t low, int32_t high)
  requires std::same_as<T, Vehicle>
{
  HandleListFill(*this, [low, high](const Actor& actor) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(&actor);
    if (vehicle == nullptr) return false;
    const int32_t type = vehicle->GetFunctionType();
    // Equal bounds select a single type, and a low above high, such as 5 and 3, matches nothing
    // and leaves the list empty.
    return type >= low && type <= high;
  });
}

// ---------------------------------------------------------------------------------------------
// Queries of GenericObjectList

template <class T>
int32_t HandleList<T>::CountBurning() const
  requires std::same_as<T, GenericObject>
{
  int32_t count = 0;
  // Slots are counted, not distinct objects, so two handles to one burning object add 2. The null
  // test is needed because SetSize leaves slots empty until Set fills them.
  for (const auto& handle : mSlots)
    if (handle != nullptr && handle->IsValid() && handle->mGenericObject->IsBurning()) ++count;
  return count;
}

template <class T>
int32_t HandleList<T>::CountWithFlags(uint32_t mask) const
  requires std::same_as<T, GenericObject>
{
  // One shared bit is enough: with mask 6, an object with flags 2 gives 2 and counts, while one
  // with flags 8 gives 0 and does not. A mask of 0 counts nothing.
  int32_t count = 0;
  for (const auto& handle : mSlots)
    if (handle != nullptr && handle->IsValid() && (handle->mGenericObject->GetFlags() & mask) != 0) ++count;
  return count;
}

template <class T>
bool HandleList<T>::HasSquadUnit() const
  requires std::same_as<T, GenericObject>
{
  for (const auto& handle : mSlots) {
    if (handle == nullptr || !handle->IsValid()) continue;
    // The person handle is made from whatever object the slot names and asked without a validity
    // test, so this relies on GetRoleType not answering PRT_SQUAD for an object that is no person.
    if (Person(*handle).GetRoleType() == PRT_SQUAD) return true;
    const Vehicle vehicle(*handle);
    // Validity has to be asked before IsCivil, since a handle that names no vehicle could
    // otherwise pass as one that is not civil.
    if (vehicle.IsValid() && !vehicle.IsCivil()) return true;
  }
  return false;
}

template <class T>
bool HandleList<T>::HasCivilian() const
  requires std::same_as<T, GenericObject>
{
  for (const auto& handle : mSlots)
    if (handle != nullptr && handle->IsValid() && Person(*handle).GetRoleType() == PRT_CIVILIAN) return true;
  return false;
}

template <class T>
bool HandleList<T>::HasPoliceUnit() const
  requires std::same_as<T, GenericObject>
{
  for (const auto& handle : mSlots) {
    if (handle == nullptr || !handle->IsValid()) continue;
    const Person person(*handle);
    // The role test also guards the loop below, which goes through mPerson directly: a squad role
    // is taken to mean that the pointer is set.
    if (person.GetRoleType() == PRT_SQUAD) {
      for (const char* command : kHandleListPoliceCommands)
        if (person.mPerson->HasCommand(command)) return true;
      // A squad person with none of the commands does not end the search; the next slot is
      // examined, and the vehicle test is skipped for this one.
      continue;
    }
    const Vehicle vehicle(*handle);
    if (vehicle.IsValid() && !vehicle.IsCivil() && HandleListIsPoliceType(vehicle.GetVehicleType())) return true;
  }
  return false;
}

// The out-of-line members, instantiated one by one: the name fill for every list type, each
// constrained member only for the type its constraint names. (Clang 14 instantiates every member
// of an explicitly instantiated class, whether its constraint holds or not.)
template void HandleList<GameObject>::FillByName(const char*);
template void HandleList<GenericObject>::FillByName(const char*);
template void HandleList<Person>::FillByName(const char*);
template void HandleList<Vehicle>::FillByName(const char*);
template void HandleList<FireObjectHandle>::FillByName(const char*);
template void HandleList<Path>::FillByName(const char*);
template void HandleList<OpenHouse>::FillByName(const char*);
// A further list type needs its own HandleListSource specialization, as the primary template has
// no definition, and a line here, or callers in other source files will not link.
template void HandleList<SpawnPointHandle>::FillByName(const char*);
template void HandleList<GameObject>::FillByKind(uint32_t);
template void HandleList<Person>::FillByRole(int32_t);
template void HandleList<Vehicle>::FillByTypeRange(int32_t, int32_t);
template int32_t HandleList<GenericObject>::CountBurning() const;
template int32_t HandleList<GenericObject>::CountWithFlags(uint32_t) const;
template bool HandleList<GenericObject>::HasSquadUnit() const;
template bool HandleList<GenericObject>::HasCivilian() const;
template bool HandleList<GenericObject>::HasPoliceUnit() const;
