// The drone, catching, ladder-save, police-equipment and mission-room commands:
// - the police search drone a van carries ("SendDrone", "CallDrone") and the fire drone with its
//   carrier ("SendDroneFW", "CallDroneFW");
// - an officer with the megaphone makes persons follow him ("CatchPerson") and lets them go
//   ("UncatchPerson");
// - equipment taken out of nothing ("GetBarrierTape", "GetGloves", "GetHandcuffs", "GetMegaphone",
//   "GetRedirectSign");
// - the turntable ladder fetches the persons of an upper floor ("Save");
// - the room doors of campaign mission 12 ("M12EnterRoom").
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// They work on the objects directly (the object forms of the operations); the base filters do not
// run in their target tests. SendDrone and CatchPerson put the unit into a lasting command mode
// (EGenericObject::CancelCommandModes leaves it alone without its force flag). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class ECommand;
class EGenericObject;
class EVehicle;

// The makers of the rows.
ECommand* MakeSaveCommand();
ECommand* MakeGetGlovesCommand();
ECommand* MakeGetHandcuffsCommand();
ECommand* MakeGetBarrierTapeCommand();
ECommand* MakeGetMegaphoneCommand();
ECommand* MakeGetRedirectSignCommand();
ECommand* MakeCatchPersonCommand();
ECommand* MakeUncatchPersonCommand();
ECommand* MakeSendDroneCommand();
ECommand* MakeSendDroneFWCommand();
ECommand* MakeCallDroneCommand();
ECommand* MakeCallDroneFWCommand();
ECommand* MakeM12EnterRoomCommand();

namespace drone_commands {

// The vehicle types the drone commands test.
enum DroneVehicleType : int32_t {
  kTurntableLadder = 6,
  kSearchDrone = 303,
  kFireDroneCarrier = 410,
  kFireDrone = 411,
};
// The approach kind of the drone's flight to its carrier's mount, and of the ladder at a house.
constexpr int32_t kApproachDroneMount = 25;
constexpr int32_t kApproachLadderSave = 18;
// The name of the carrier's prototype child that shows the carried drone.
constexpr const char16_t* kDroneChild = u"drone";

// The search drone CallDrone recalls to `caller`: among the scene's vehicles in ascending
// identifier order, the police search drones attached to nothing that are no unit of the local
// player and whose script flag is clear, and the fire drones attached to nothing; the nearest
// (three dimensions, a later one only when strictly nearer). Null when there is none.
EVehicle* FindFreeDroneFor(const EGenericObject& caller);

// The persons of the scene, in ascending identifier order, whose follow leader is the unit.
std::vector<int32_t> FollowersOf(int32_t leaderId);

}  // namespace drone_commands
