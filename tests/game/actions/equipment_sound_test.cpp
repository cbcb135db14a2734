// The vehicle door's closing sound of a fetch on the loopback sound device with the generated
// sounds: it plays once, at the vehicle, when the door has closed; a direct take plays nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/soundsystem.h"
#include "game/actions/equipment_actions.h"
#include "tests/game/actions/sound_world.h"

namespace {

class EquipmentSound : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    link_.hosting = true;
  }
  int DoorSounds() const {
    int n = 0;
    for (const ESoundNetEvent& event : link_.events)
      n += std::string(event.url.GetText()) == "mod:Audio/FX/Vehicles/CarDoorClose.wav" ? 1 : 0;
    return n;
  }

  std::unique_ptr<VehiclePrototype> truckPrototype_;
};

TEST_F(EquipmentSound, TheDoorCloseSoundPlaysOnceAtTheVehicleWhenTheFetchEnds) {
  truckPrototype_ = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(6));
  EVehicle* truck = AddVehicle(truckPrototype_.get(), {40, 0, 0});
  EPerson* person = AddPersonAt({40, 150, 0});
  ASSERT_NE(person->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(truck), 4u, false), nullptr);
  int updates = 0;
  while (!person->GetActionList().IsEmpty() && updates < 100) {
    EXPECT_EQ(DoorSounds(), 0) << "before the door has closed, update " << updates;
    person->GetActionList().Update();
    ++updates;
  }
  ASSERT_EQ(DoorSounds(), 1);
  for (const ESoundNetEvent& event : link_.events) {
    if (std::string(event.url.GetText()) != "mod:Audio/FX/Vehicles/CarDoorClose.wav") continue;
    EXPECT_FLOAT_EQ(event.x, 40.0f);
    EXPECT_FALSE(event.loop);
  }
  // A direct take has no door.
  ASSERT_NE(person->PushAction<EActionGetEquipment>(APM_APPEND, nullptr, 0x4000u, false), nullptr);
  person->GetActionList().Update();
  EXPECT_EQ(DoorSounds(), 1);
}

}  // namespace
