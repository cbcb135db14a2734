// The vehicle and house entry commands: boarding a vehicle ("EnterCar"), loading the person a unit
// carries or leads, or its followers, into a vehicle ("PutInCar"), letting every passenger out
// ("EmptyCar"), walking into a closed enterable house through its door or from the ladder's
// basket ("EnterHouse") and a vehicle's loudspeaker order to leave a house ("Evacuate").
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// EnterCar's landing stage, EnterHouse's way in and PutInCar's approach kind are keyed decisions
// (command_decision.h): the push of a unit takes what the target test decided for the same unit,
// target and position. Main thread only.
#pragma once

#include <cstdint>

class ECommand;

// The makers of the rows.
ECommand* MakeEmptyCarCommand();
ECommand* MakeEnterCarCommand();
ECommand* MakeEnterHouseCommand();
ECommand* MakeEvacuateCommand();
ECommand* MakePutInCarCommand();

// The approach kinds of the boarding walks: the vehicle's side door, its rear door, and the
// water beside a fire boat for a diver.
enum EntryApproach : int32_t {
  kEntryApproachSideDoor = 4,
  kEntryApproachRearDoor = 5,
  kEntryApproachFromWater = 38,
};

// PutInCar's approach kind for the caller at the vehicle (4 or 5), or -1 when none of its cases
// holds. The facts are the caller's and the vehicle's as the target test reads them.
struct PutInCarCase {
  int32_t vehicleType = 0;
  bool carries = false;         // carries a person
  bool leads = false;           // leads a companion
  bool police = false;          // a police officer or a shooter
  bool heliLanded = false;      // the vehicle is a landed helicopter
  bool megaphoneOnly = false;   // the caller's equipment is exactly the megaphone
  bool leadsFollowers = false;  // the caller is its own follow leader
};
int32_t ChoosePutInCarApproach(const PutInCarCase& facts);
