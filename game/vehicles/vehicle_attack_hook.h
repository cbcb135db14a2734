// The hook a stimulus reaching a vehicle reports to with the object that sent it: the freeplay
// controller installs its own (a squad shot at an innocent car costs it a penalty factor) and
// takes it out when it goes. Main thread only.
#pragma once

#include <cstdint>

class EGenericObject;

namespace vehicle_attack {

// (vehicle, sender resolved from the stimulus's source identifier or null, stimulus kind).
using Hook = void (*)(EGenericObject* vehicle, EGenericObject* attacker, int32_t cause);
// Null: nobody hears.
void SetHook(Hook hook);
Hook GetHook();

}  // namespace vehicle_attack
