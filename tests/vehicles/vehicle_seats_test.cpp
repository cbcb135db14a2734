// The passenger and transport seats: the first free seat, full and seatless vehicles, persons
// refused twice, while seated in another vehicle or without an identifier, resizing both ways,
// and the mission told before a transport seat fills.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

class VehicleSeats : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    prototype = MakeVehiclePrototype(VehicleTraits().TaskType(24).Passengers(4).Transports(2));
    vehicle = AddVehicle(prototype.get());
    for (int index = 0; index < 5; ++index) persons.push_back(AddPerson(nullptr));
  }
  static bool Seated(const EPerson& person, const EVehicle& vehicle) {
    return person.IsHidden() && person.GetVehicleId() == vehicle.GetId();
  }
  static bool Free(const EPerson& person) { return !person.IsHidden() && person.GetVehicleId() == -1; }

  std::unique_ptr<VehiclePrototype> prototype;
  EVehicle* vehicle = nullptr;
  std::vector<EPerson*> persons;
};

TEST_F(VehicleSeats, APassengerTakesTheFirstFreeSeatAndLeavesItAgain) {
  ASSERT_TRUE(vehicle->AddPassenger(persons[0]));
  ASSERT_TRUE(vehicle->AddPassenger(persons[1]));
  ASSERT_TRUE(vehicle->AddPassenger(persons[2]));
  EXPECT_TRUE(Seated(*persons[1], *vehicle));
  ASSERT_TRUE(vehicle->RemovePassenger(persons[1]));
  EXPECT_TRUE(Free(*persons[1]));
  EXPECT_EQ(vehicle->FindPassengerSeat(persons[1]), -1);
  // Seats 0 and 2 taken: the next one sits in seat 1.
  ASSERT_TRUE(vehicle->AddPassenger(persons[3]));
  EXPECT_EQ(vehicle->FindPassengerSeat(persons[3]), 1);
  EXPECT_EQ(vehicle->GetPassengerCount(), 3);
  EXPECT_EQ(vehicle->GetFreePassengerSeats(), 1);
  EXPECT_FALSE(vehicle->RemovePassenger(persons[4]));
  EXPECT_EQ(vehicle->FindPassengerSeat(nullptr), -1);
}

TEST_F(VehicleSeats, FullAndSeatlessVehiclesRefuseAndChangeNothing) {
  for (int index = 0; index < 4; ++index) ASSERT_TRUE(vehicle->AddPassenger(persons[static_cast<size_t>(index)]));
  EXPECT_FALSE(vehicle->AddPassenger(persons[4]));
  EXPECT_TRUE(Free(*persons[4]));
  EXPECT_EQ(vehicle->GetFreePassengerSeats(), 0);

  EVehicle* seatless = AddVehicle(nullptr, {500.0f, 0.0f, 0.0f});
  EXPECT_FALSE(seatless->AddPassenger(persons[4]));
  EXPECT_FALSE(seatless->AddTransported(persons[4]));
  EXPECT_EQ(seatless->GetFreePassengerSeats(), 0);
  EXPECT_EQ(seatless->GetFreeTransportSeats(), 0);
  EXPECT_TRUE(vehicleMission.transported.empty());
  EXPECT_TRUE(Free(*persons[4]));
}

TEST_F(VehicleSeats, APersonAlreadySeatedOrWithoutIdentifierIsRefused) {
  ASSERT_TRUE(vehicle->AddPassenger(persons[0]));
  EXPECT_FALSE(vehicle->AddPassenger(persons[0]));
  EXPECT_FALSE(vehicle->AddTransported(persons[0]));
  EXPECT_EQ(vehicle->GetPassengerCount(), 1);
  EXPECT_EQ(vehicle->GetTransportedCount(), 0);
  ASSERT_TRUE(vehicle->AddTransported(persons[1]));
  EXPECT_FALSE(vehicle->AddPassenger(persons[1]));
  // A passenger is in no transport seat.
  EXPECT_FALSE(vehicle->RemoveTransported(persons[0]));
  EXPECT_TRUE(Seated(*persons[0], *vehicle));
  // Identifier 0 marks a free seat: a person not in the scene would fill a seat nobody holds.
  EPerson loose;
  loose.SetId(0);
  EXPECT_FALSE(vehicle->AddPassenger(&loose));
  EXPECT_FALSE(vehicle->AddTransported(&loose));
  EXPECT_FALSE(vehicle->AddTransported(nullptr));
  EXPECT_EQ(vehicle->GetFreePassengerSeats(), 3);
  EXPECT_FALSE(loose.IsHidden());
}

// A person seated in one vehicle takes no seat in another, in either kind of seat: both seat
// lists stay as they were and the mission hears nothing. Out of the first vehicle it may enter
// the other; a vehicle identifier that no vehicle's seats back holds nobody back.
TEST_F(VehicleSeats, APersonSeatedInAnotherVehicleIsRefused) {
  EVehicle* other = AddVehicle(prototype.get(), {500.0f, 0.0f, 0.0f});
  ASSERT_TRUE(vehicle->AddPassenger(persons[0]));
  ASSERT_TRUE(vehicle->AddTransported(persons[1]));
  vehicleMission.transported.clear();
  const struct {
    const char* name;
    size_t person;
    bool transportSeat;
  } cases[] = {{"passenger as passenger", 0, false},
               {"passenger as transported", 0, true},
               {"transported as passenger", 1, false},
               {"transported as transported", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* person = persons[c.person];
    EXPECT_FALSE(c.transportSeat ? other->AddTransported(person) : other->AddPassenger(person));
    EXPECT_TRUE(Seated(*person, *vehicle));
  }
  EXPECT_EQ(other->GetPassengerCount(), 0);
  EXPECT_EQ(other->GetTransportedCount(), 0);
  EXPECT_EQ(vehicle->FindPassengerSeat(persons[0]), 0);
  EXPECT_EQ(vehicle->FindTransportSeat(persons[1]), 0);
  EXPECT_TRUE(vehicleMission.transported.empty());

  ASSERT_TRUE(vehicle->RemovePassenger(persons[0]));
  EXPECT_TRUE(other->AddPassenger(persons[0]));
  EXPECT_TRUE(Seated(*persons[0], *other));
  EXPECT_EQ(vehicle->GetPassengerCount(), 0);

  persons[2]->SetVehicleId(vehicle->GetId());
  EXPECT_TRUE(other->AddPassenger(persons[2]));
  EXPECT_TRUE(Seated(*persons[2], *other));
}

TEST_F(VehicleSeats, TheMissionIsToldBeforeTheTransportSeatFills) {
  ASSERT_TRUE(vehicle->AddTransported(persons[0]));
  ASSERT_TRUE(vehicle->AddTransported(persons[1]));
  EXPECT_FALSE(vehicle->AddTransported(persons[2]));
  ASSERT_EQ(vehicleMission.transported.size(), 2u);
  EXPECT_EQ(vehicleMission.transported[0].person, persons[0]->GetId());
  EXPECT_EQ(vehicleMission.transported[0].seatedBefore, 0);
  EXPECT_EQ(vehicleMission.transported[1].seatedBefore, 1);
  EXPECT_TRUE(Seated(*persons[1], *vehicle));
  ASSERT_TRUE(vehicle->RemoveTransported(persons[0]));
  EXPECT_TRUE(Free(*persons[0]));
  EXPECT_EQ(vehicle->GetFreeTransportSeats(), 1);
  // Without a running mission the seat still fills.
  vehicleSession.mission = nullptr;
  EXPECT_TRUE(vehicle->AddTransported(persons[3]));
  EXPECT_EQ(vehicle->FindTransportSeat(persons[3]), 0);
}

TEST_F(VehicleSeats, ResizingKeepsTheLowerSeatsAndLetsTheDroppedPersonsOut) {
  for (int index = 0; index < 4; ++index) ASSERT_TRUE(vehicle->AddPassenger(persons[static_cast<size_t>(index)]));
  vehicle->SetPassengerCapacity(2, false);
  EXPECT_EQ(vehicle->mPassengerCapacity, 2);
  EXPECT_EQ(vehicle->GetPassengers(), (std::vector<int32_t>{persons[0]->GetId(), persons[1]->GetId()}));
  EXPECT_TRUE(Seated(*persons[0], *vehicle));
  EXPECT_TRUE(Seated(*persons[1], *vehicle));
  // The dropped persons leave as RemovePassenger lets them: shown and no longer tied.
  EXPECT_TRUE(Free(*persons[2]));
  EXPECT_TRUE(Free(*persons[3]));

  vehicle->SetPassengerCapacity(4, false);
  EXPECT_EQ(vehicle->GetPassengers(), (std::vector<int32_t>{persons[0]->GetId(), persons[1]->GetId(), 0, 0}));
  EXPECT_EQ(vehicle->GetFreePassengerSeats(), 2);

  // Clearing frees every seat and leaves the persons as they are.
  ASSERT_TRUE(vehicle->AddTransported(persons[4]));
  vehicle->SetTransportCapacity(3, true);
  EXPECT_EQ(vehicle->GetTransported(), std::vector<int32_t>(3, 0));
  EXPECT_TRUE(persons[4]->IsHidden());
  vehicle->SetPassengerCapacity(-2, false);
  EXPECT_EQ(vehicle->mPassengerCapacity, 0);
  EXPECT_TRUE(Free(*persons[0]));
}

}  // namespace
