// Handle lists: owning arrays of handles of one type. Each slot holds a handle the list made and
// destroys; a handle whose object has left the scene stays in the list and answers as invalid.
// Copies are deep: a copied list makes its own handles.
//
// One template serves every list type; the fill operations walk the scene's registry of the
// handle type (all actors, game objects, persons, vehicles, fire objects, enterable houses,
// paths, spawn points) twice, in identifier order: once to count the matches, once to make their
// handles into exactly that many slots (an empty result keeps no storage). The operations that only one list type has are
// constrained to it: FillByKind (GameObjectList), FillByRole (PersonList), FillByTypeRange
// (VehicleList) and the queries of GenericObjectList. The fill operations and queries are in
// handle_list.cpp, instantiated there for the list types below. Main thread only.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>

class GameObject;
class GenericObject;
class Person;
class Vehicle;
class FireObjectHandle;
class Path;
class OpenHouse;
class SpawnPointHandle;

template <class T>
class HandleList {
 public:
  HandleList() = default;
  // Filled with the handles of the registry's actors of that name (all of them for null or "").
  explicit HandleList(const char* name) { FillByName(name); }
  // GameObjectList: the actors of that kind.
  explicit HandleList(uint32_t kind)
    requires std::same_as<T, GameObject>
  {
    FillByKind(kind);
  }
  // PersonList: the persons of that role type.
  explicit HandleList(int32_t roleType)
    requires std::same_as<T, Person>
  {
    FillByRole(roleType);
  }
  // VehicleList: the vehicles whose type lies within low to high, both included.
  HandleList(int32_t low, int32_t high)
    requires std::same_as<T, Vehicle>
  {
    FillByTypeRange(low, high);
  }
  HandleList(const HandleList& other) { CopyFrom(other); }
  HandleList& operator=(const HandleList& other) {
    if (this != &other) {
      Clear();
      CopyFrom(other);
    }
    return *this;
  }
  ~HandleList() = default;

  // Clear, then deep copies of the other's handles.
  void Assign(const HandleList& other) { *this = other; }
  // Destroys every handle and frees the storage; the list is empty afterwards.
  void Clear() { std::vector<std::unique_ptr<T>>().swap(mSlots); }
  // Drops the handles and leaves n empty slots for Set.
  void SetSize(int32_t n) {
    Clear();
    mSlots.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  int32_t GetLength() const { return static_cast<int32_t>(mSlots.size()); }
  // The handle in the slot; null outside 0 to length - 1.
  T* Get(int32_t index) const {
    return index >= 0 && index < GetLength() ? mSlots[static_cast<size_t>(index)].get() : nullptr;
  }
  // The list takes the handle; an index outside the slots changes nothing (the handle is
  // destroyed).
  void Set(int32_t index, T* handle) {
    std::unique_ptr<T> owned(handle);
    if (index >= 0 && index < GetLength()) mSlots[static_cast<size_t>(index)] = std::move(owned);
  }
  // Appends a copy of the handle.
  void Add(const T& handle) { mSlots.push_back(std::make_unique<T>(handle)); }

  // --- Fill operations (the old handles are destroyed first) ---
  // The actors of the registry whose name equals the text, case ignored; every actor for null
  // or an empty text.
  void FillByName(const char* name);
  // The actors whose kind bits equal the kind exactly.
  void FillByKind(uint32_t kind)
    requires std::same_as<T, GameObject>;
  // The persons of the role type (1 civilian, 2 squad, 3 gangster, 4 drowning, 5 animal).
  void FillByRole(int32_t roleType)
    requires std::same_as<T, Person>;
  // The vehicles whose function type lies within low to high, both included.
  void FillByTypeRange(int32_t low, int32_t high)
    requires std::same_as<T, Vehicle>;

  // --- Queries of GenericObjectList (handles that are not valid are skipped) ---
  int32_t CountBurning() const
    requires std::same_as<T, GenericObject>;
  // Objects whose flags share a bit with the mask.
  int32_t CountWithFlags(uint32_t mask) const
    requires std::same_as<T, GenericObject>;
  // A squad person, or a vehicle that is not civil.
  bool HasSquadUnit() const
    requires std::same_as<T, GenericObject>;
  bool HasCivilian() const
    requires std::same_as<T, GenericObject>;
  // A squad person offering "Arrest", "Aim", "ScoutHouse", "Negotiate" or "Shoot", or a vehicle
  // that is not civil of type 14 to 18 or 300.
  bool HasPoliceUnit() const
    requires std::same_as<T, GenericObject>;

 private:
  void CopyFrom(const HandleList& other) {
    mSlots.reserve(other.mSlots.size());
    for (const auto& slot : other.mSlots) mSlots.push_back(slot != nullptr ? std::make_unique<T>(*slot) : nullptr);
  }

  std::vector<std::unique_ptr<T>> mSlots;
};

using GameObjectList = HandleList<GameObject>;
using GenericObjectList = HandleList<GenericObject>;
using PersonList = HandleList<Person>;
using VehicleList = HandleList<Vehicle>;
using FireObjectList = HandleList<FireObjectHandle>;
using PathList = HandleList<Path>;
using OpenHouseList = HandleList<OpenHouse>;
using SpawnPointList = HandleList<SpawnPointHandle>;
