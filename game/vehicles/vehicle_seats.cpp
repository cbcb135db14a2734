// The vehicle's passenger and transport seats: each seat holds a person's identifier, 0 when
// free. A seated person is hidden and knows its vehicle; a person sits in one vehicle at a time.
// The running mission hears of every person put into a transport seat before the seat is taken.
#include <algorithm>

#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

int32_t FindSeat(const std::vector<int32_t>& seats, int32_t id) {
  for (size_t index = 0; index < seats.size(); ++index)
    if (seats[index] == id) return static_cast<int32_t>(index);
  return -1;
}

int32_t CountTaken(const std::vector<int32_t>& seats) {
  return static_cast<int32_t>(std::count_if(seats.begin(), seats.end(), [](int32_t id) { return id != 0; }));
}

// The person sits in another vehicle that lists it: a seat here as well would leave that
// vehicle's list naming a person who believes it sits here. A vehicle identifier that names no
// vehicle listing the person (the vehicle went) holds nobody back.
bool SeatedElsewhere(const EPerson& person, const EVehicle& vehicle) {
  const int32_t other = person.GetVehicleId();
  if (other < 0 || other == vehicle.GetId()) return false;
  const EScene* scene = EScene::Get();
  const auto* seatedIn = scene != nullptr ? dynamic_cast<const EVehicle*>(scene->FindVehicle(other)) : nullptr;
  return seatedIn != nullptr &&
         (seatedIn->FindPassengerSeat(&person) >= 0 || seatedIn->FindTransportSeat(&person) >= 0);
}

void Seat(EPerson& person, const EVehicle& vehicle) {
  person.Hide();
  person.SetVehicleId(vehicle.GetId());
}

void Unseat(EPerson& person) {
  person.Show();
  person.SetVehicleId(-1);
}

// Resizes the seats. Without `clear` the persons below the new capacity keep their seats and
// those beyond it leave the vehicle (shown and unlinked, as the remove operations do), so that
// nobody stays hidden and tied to a vehicle that no longer lists them.
void Resize(std::vector<int32_t>& seats, int32_t& capacity, int32_t newCapacity, bool clear) {
  newCapacity = std::max(newCapacity, 0);
  std::vector<int32_t> old;
  if (!clear) old.swap(seats);
  capacity = newCapacity;
  seats.assign(static_cast<size_t>(newCapacity), 0);
  if (clear) return;
  const size_t kept = std::min(old.size(), seats.size());
  std::copy(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(kept), seats.begin());
  EScene* scene = EScene::Get();
  for (size_t index = kept; index < old.size(); ++index) {
    if (old[index] <= 0 || scene == nullptr) continue;
    if (EPerson* person = ToPerson(scene->FindPerson(old[index]))) Unseat(*person);
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Passengers
// ------------------------------------------------------------------------------------------

bool EVehicle::AddPassenger(EPerson* person) {
  if (person == nullptr || person->GetId() <= 0) return false;
  if (FindSeat(mPassengers, person->GetId()) >= 0 || FindSeat(mTransported, person->GetId()) >= 0) return false;
  if (SeatedElsewhere(*person, *this)) return false;
  const int32_t seat = FindSeat(mPassengers, 0);
  if (seat < 0) return false;
  mPassengers[static_cast<size_t>(seat)] = person->GetId();
  Seat(*person, *this);
  return true;
}

int32_t EVehicle::FindPassengerSeat(const EPerson* person) const {
  if (person == nullptr || person->GetId() <= 0) return -1;
  return FindSeat(mPassengers, person->GetId());
}

int32_t EVehicle::GetPassengerCount() const { return CountTaken(mPassengers); }

bool EVehicle::RemovePassenger(EPerson* person) {
  const int32_t seat = FindPassengerSeat(person);
  if (seat < 0) return false;
  mPassengers[static_cast<size_t>(seat)] = 0;
  Unseat(*person);
  return true;
}

void EVehicle::SetPassengerCapacity(int32_t capacity, bool clear) {
  Resize(mPassengers, mPassengerCapacity, capacity, clear);
}

// ------------------------------------------------------------------------------------------
// Transported persons
// ------------------------------------------------------------------------------------------

bool EVehicle::AddTransported(EPerson* person) {
  if (person == nullptr || person->GetId() <= 0) return false;
  if (FindSeat(mPassengers, person->GetId()) >= 0 || FindSeat(mTransported, person->GetId()) >= 0) return false;
  if (SeatedElsewhere(*person, *this) || FindSeat(mTransported, 0) < 0) return false;
  // The mission sees the vehicle before the person takes the seat. Without a running mission
  // (the editor, tests) there is nobody to tell.
  if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnPersonTransported(this, person);
  // The hook may have changed the seats: look for a free one again.
  const int32_t seat = FindSeat(mTransported, 0);
  if (seat < 0 || FindSeat(mTransported, person->GetId()) >= 0) return false;
  mTransported[static_cast<size_t>(seat)] = person->GetId();
  Seat(*person, *this);
  return true;
}

int32_t EVehicle::FindTransportSeat(const EPerson* person) const {
  if (person == nullptr || person->GetId() <= 0) return -1;
  return FindSeat(mTransported, person->GetId());
}

int32_t EVehicle::GetTransportedCount() const { return CountTaken(mTransported); }

bool EVehicle::RemoveTransported(EPerson* person) {
  const int32_t seat = FindTransportSeat(person);
  if (seat < 0) return false;
  mTransported[static_cast<size_t>(seat)] = 0;
  Unseat(*person);
  return true;
}

void EVehicle::SetTransportCapacity(int32_t capacity, bool clear) {
  Resize(mTransported, mTransportCapacity, capacity, clear);
}
