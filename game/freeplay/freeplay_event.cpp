/*
 * Keeps the run state that the incident kinds share and reports a run's end to the running
 * controller. Activate opens a run and Finish closes it; between the two, the active flag decides
 * whether Finish has anything to do. The placement test asks the script services, while the
 * civilian test works on the prototype name alone.
 */
#include "game/freeplay/freeplay_event.h"

#include "baselib/codepage.h"
#include "game/commands/script_services.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"

namespace {

// The adult civilian models events may take as victims or culprits.
constexpr const char* kFreeplaySuitableCivilModels[] = {
    "Civil Docker 01",     "Civil Man 01",          "Civil Man 01 Blue",     "Civil Man 01 White",
    "Civil Man 01 White 2", "Civil Man 02 Blue",    "Civil Man 02 Silver",   "Civil Man 03 Green",
    "Civil Man 03 Grey",   "Civil Man 03 Red",      "Civil Man 04",          "Civil Sailor",
    "Civil Ski 01",        "Civil Ski 02a",         "Civil Ski 02b",         "Civil Woman 03 Blue",
    "Civil Woman 03 Grey", "Civil Woman 03 Red",    "Civil Woman 03 White",  "Civil Woman 06 Red",
    "Civil Woman 06 Yellow", "Civil Worker 01",     "Street Racer 01",       "Street Racer 02",
    "Street Racer 03",     "Civil Minister",        "Civil Woman 02 Red",
};

}  // namespace

EFreeplayEvent::EFreeplayEvent(const char* typeName) : mTypeName(typeName != nullptr ? typeName : "") {}

void EFreeplayEvent::Activate() {
  mActive = true;
  // Finish leaves the number in place, so a later run keeps it unless SetEventId changes it in
  // between. Without a running controller it stays negative.
  if (mEventId >= 0) return;
  if (EFreeplay* controller = EFreeplay::Running()) mEventId = controller->TakeEventNumber();
}

void EFreeplayEvent::Finish(bool success, bool announce) {
  if (!mActive) return;
  // Cleared before the controller is called, so a Finish reached again from OnEventFinished
  // returns at the check above. Victim and countdown are reset only afterwards, so the controller
  // can still read them.
  mActive = false;
  if (EFreeplay* controller = EFreeplay::Running()) controller->OnEventFinished(*this, success, announce);
  mVictimId = -1;
  mCountdown = -1.0f;
}

int32_t EFreeplayEvent::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)place;
  (void)object;
  (void)overBudget;
  return 0;
}

bool EFreeplayEvent::IsValidPosition(const eng::Vec4& position, bool areaTest) const {
  return !areaTest || GetScriptServices().IsValidEventPosition(position);
}

bool EFreeplayEvent::IsSuitableCivil(const EGenericObject* person) {
  const Prototype* prototype = person != nullptr ? person->GetPrototype() : nullptr;
  if (prototype == nullptr) return false;
  const BLString name = prototype->mName.ToNarrow();
  for (const char* model : kFreeplaySuitableCivilModels) {
    // The whole name has to match: "civil man 04" passes, "Civil Man 04 Blue" does not.
    if (BLAnsiCompareNoCase(name.GetText(), model) == 0) return true;
  }
  return false;
}
