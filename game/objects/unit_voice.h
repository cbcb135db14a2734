// The voice of a unit: persons and vehicles answer orders and cry out in the voice their
// prototype names, a voice set (the gender name: "Man", "Woman", "Kid", "Animal", "noGender" for
// the prototype's gender 0 to 4) and a voice number (-1: no voice). Person prototypes give
// "Gender" and "Voice", vehicle prototypes "Gender" and "Sound". The sounds come from the game
// session's two voice tables (EVoiceResponses::GetCommandVoices and GetScreamVoices).
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"

class EGenericObject;
class Prototype;

struct UnitVoice {
  BLString set;      // the folder under "mod:/Audio/fx/voices/"
  int variant = -1;  // the voice number
};

// The voice of a person or vehicle prototype; false for another kind of prototype, a gender
// outside the table or a voice number of -1.
bool GetPrototypeVoice(const Prototype* prototype, UnitVoice& voice);
bool GetUnitVoice(const EGenericObject& unit, UnitVoice& voice);

// The unit's spoken acknowledgement of a command (or "select", "spawn", "spawnBase",
// "VehicleArrived"), heard on this machine only; false when the unit has no voice or no command
// table is installed.
bool PlayUnitCommandResponse(const EGenericObject& unit, const char16_t* command);
// The unit's cry for a reason ("injured", "carried", ...) at its position, heard by the peers
// too; the sound handle, 0 when nothing played.
int PlayUnitReasonResponse(const EGenericObject& unit, const char16_t* reason);
