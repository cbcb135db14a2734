/*
 * Finds a unit's voice through its prototype and plays its answers from the session's two voice
 * tables. The prototype's gender number picks the voice set from the list here, and set, voice
 * number and the unit's position go on to the table. Nothing is kept between calls.
 */
#include "game/objects/unit_voice.h"

#include "audio/voice_responses.h"
#include "game/objects/generic_object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"

namespace {

// The voice sets by gender value.
constexpr const char* kGenderNames[] = {"Man", "Woman", "Kid", "Animal", "noGender"};
constexpr int kGenderCount = static_cast<int>(sizeof(kGenderNames) / sizeof(kGenderNames[0]));

// Both checks come before the first write, so a refused pair leaves voice untouched: gender 1 with
// number 3 gives "Woman" and 3, gender 5 is refused.
bool MakeVoice(int gender, int number, UnitVoice& voice) {
  if (gender < 0 || gender >= kGenderCount || number == -1) return false;
  voice.set = kGenderNames[gender];
  voice.variant = number;
  return true;
}

}  // namespace

bool GetPrototypeVoice(const Prototype* prototype, UnitVoice& voice) {
  if (const auto* person = dynamic_cast<const PersonPrototype*>(prototype))
    return MakeVoice(person->mGender, person->mVoice, voice);
  if (const auto* vehicle = dynamic_cast<const VehiclePrototype*>(prototype))
    return MakeVoice(vehicle->mGender, vehicle->mSound, voice);
  // A null prototype ends here too, since a dynamic_cast of null gives null.
  return false;
}

bool GetUnitVoice(const EGenericObject& unit, UnitVoice& voice) { return GetPrototypeVoice(unit.GetPrototype(), voice); }

bool PlayUnitCommandResponse(const EGenericObject& unit, const char16_t* command) {
  EVoiceResponses* table = EVoiceResponses::GetCommandVoices();
  UnitVoice voice;
  if (table == nullptr || !GetUnitVoice(unit, voice)) return false;
  // The table's own result is not looked at: true means only that it was asked.
  table->PlayCommandResponse(command, voice.set.GetText(), voice.variant, unit.mPosition);
  return true;
}

int PlayUnitReasonResponse(const EGenericObject& unit, const char16_t* reason) {
  EVoiceResponses* table = EVoiceResponses::GetScreamVoices();
  UnitVoice voice;
  if (table == nullptr || !GetUnitVoice(unit, voice)) return 0;
  return table->PlayReasonResponse(reason, voice.set.GetText(), voice.variant, unit.mPosition);
}
