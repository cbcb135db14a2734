// The door sounds of getting in, on the loopback sound device with the generated sounds: a patient
// brought into an ITW (type 20) plays the hydraulic door once as the doors start to open and no
// door-close sound; at an RTW (type 24) the door-close sound plays once, 0.3 s after the doors
// began to close, at the vehicle.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/soundsystem.h"
#include "game/actions/boarding_actions.h"
#include "game/persons/person_role.h"
#include "tests/game/actions/sound_world.h"

namespace {

class BoardingSound : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    link_.hosting = true;
    cursorSession.freeplay = true;  // nothing is sent home
  }
  int Sounds(const char16_t* url) const {
    const std::string wanted = BLString(BLWString(url)).GetText();
    int n = 0;
    for (const ESoundNetEvent& event : link_.events) n += std::string(event.url.GetText()) == wanted ? 1 : 0;
    return n;
  }
  EPerson* Carrier(const eng::Vec3& at) {
    EPerson* unit = AddPersonAt(at);
    EPerson* patient = AddPersonAt(at);
    patient->mInjuryState = 1;
    unit->AttachObject(patient);
    patient->SetContainer(unit, true);
    return unit;
  }
  std::unique_ptr<VehiclePrototype> itw_;
  std::unique_ptr<VehiclePrototype> rtw_;
};

TEST_F(BoardingSound, AnItwHissesAsItOpensAndAnRtwShutsItsDoor) {
  itw_ = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(20).Passengers(2).Transports(2));
  EVehicle* itw = AddVehicle(itw_.get(), {0, 0, 0});
  EPerson* unit = Carrier({0, 200, 0});
  ASSERT_NE(unit->PushAction<EActionEnterCar>(APM_APPEND, static_cast<EGenericObject*>(itw)), nullptr);
  unit->GetActionList().Update();
  EXPECT_EQ(Sounds(boarding::kHydraulicSound), 1) << "as the doors start to open";
  for (int tick = 0; tick < 60 && unit->IsCurrentAction("EActionEnterCar"); ++tick) unit->GetActionList().Update();
  EXPECT_EQ(Sounds(boarding::kHydraulicSound), 1);
  EXPECT_EQ(Sounds(boarding::kDoorCloseSound), 0);

  rtw_ = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(24).Passengers(2).Transports(2));
  EVehicle* rtw = AddVehicle(rtw_.get(), {3000, 0, 0});
  EPerson* other = Carrier({3000, 200, 0});
  auto* enter = other->PushAction<EActionEnterCar>(APM_APPEND, static_cast<EGenericObject*>(rtw));
  ASSERT_NE(enter, nullptr);
  int ticks = 0;
  while (enter->GetPhase() != 2 && ticks < 60) {
    other->GetActionList().Update();
    ++ticks;
  }
  int closing = 0;
  while (!other->GetActionList().IsEmpty() && closing < 60) {
    EXPECT_EQ(Sounds(boarding::kDoorCloseSound), 0) << "closing tick " << closing;
    other->GetActionList().Update();
    ++closing;
  }
  EXPECT_EQ(closing, 7) << "0.3 s and one tick more";
  ASSERT_EQ(Sounds(boarding::kDoorCloseSound), 1);
  EXPECT_EQ(Sounds(boarding::kHydraulicSound), 1) << "an RTW has no hydraulic door";
  for (const ESoundNetEvent& event : link_.events) {
    if (std::string(event.url.GetText()) != "mod:Audio/FX/Vehicles/CarDoorClose.wav") continue;
    EXPECT_FLOAT_EQ(event.x, 3000.0f);
    EXPECT_FALSE(event.loop);
  }
}

}  // namespace
