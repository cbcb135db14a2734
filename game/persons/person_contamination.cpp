// Contamination of a person by atomic, chemical or biological agents: the draw against the
// resistance, the markers over the person, decontamination, and the per-tick work of a
// contaminated person (atomic spreading to its neighbours, the freeplay event's area, the damage
// of the agent and coughing).
#include <vector>

#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"

using personimpl::FreeplayRuns;
using personimpl::RandomFloat;

namespace {

bool IsContaminationKind(int kind) { return kind >= 0 && kind < 3; }

}  // namespace

void EPerson::Contaminate(int kind) {
  if (!IsContaminationKind(kind)) return;
  if (EMission* mission = RunningMission()) mission->OnPersonContaminated(this, kind);
  mContaminated[kind] = true;
  delete mContamMarker;
  mContamMarker = new EScreenImage(BLWString(kContamTextures[kind]));
}

bool EPerson::TryContaminate(int kind, int32_t injurer) {
  if (IsAnimal() || IsRescueDog() || !IsContaminationKind(kind) || mContaminated[kind]) return false;
  const float resistance = mResistance[IR_ATOMIC + kind];
  if (!(resistance < 1.0f) || !(RandomFloat() > resistance)) return false;
  Contaminate(kind);
  if (injurer >= 0) mInjurerID = injurer;
  return true;
}

void EPerson::Decontaminate(int kind) {
  if (!IsContaminationKind(kind) || !mContaminated[kind]) return;
  mContaminated[kind] = false;
  if (IsContaminated()) return;
  if (!IsHazmatFirefighter()) {
    if (EMission* mission = RunningMission()) mission->OnPersonDecontaminated(this, kind);
  }
  delete mContamMarker;
  mContamMarker = nullptr;
  if (FreeplayRuns() && mInjuryState == 0 && mPath == nullptr && !mStandardPath.IsEmpty())
    SetPathByNameW(mStandardPath.GetText(), true, 0.0f);
}

void EPerson::ShowSpecialContamMarker(bool on) {
  if (!on) {
    delete mSpecialContamMarker;
    mSpecialContamMarker = nullptr;
    return;
  }
  if (mSpecialContamMarker == nullptr) mSpecialContamMarker = new EScreenImage(BLWString(kSpecialContamTexture));
}

void EPerson::UpdateContamination() {
  int kind = -1;
  for (int index = 0; index < 3 && kind < 0; ++index)
    if (mContaminated[index]) kind = index;
  if (kind < 0) return;

  // 1. Atomic contamination spreads to the persons around in the same house (or outside).
  if (kind == 0) SpreadAtomicContamination();

  // 2. In freeplay a contaminated walker keeps to its event's area.
  if (FreeplayRuns() && mPath != nullptr) {
    const int allowed = GetSceneFreeplay().CheckEventPosition(mInjurerID, mPosition);
    if (allowed == 0 || BLRand15() % 100 == 0) {
      ClearActions();
      SetPath(nullptr, false, 0.0f, false);
    }
  }

  // 3. The agent's damage, weighed against the resistance of its reason.
  const float tick = TickLength();
  AddInjury(IR_ATOMIC + kind, mContamLifeDrain * tick, -1, true);

  // 4. Coughing (the voice clock runs in the person's tick).
  if (!(mVoiceClock > mVoiceInterval)) return;
  const int role = GetRoleType();
  if (mVehicleId >= 0 || mInjuryState != 0 || !(mHealth <= 0.75f * mMaxHealth) || role < PRT_CIVILIAN ||
      role >= PRT_DROWNING || mInWater)
    return;
  GetPersonSounds().PlayReason(*this, u"contamination");
  mVoiceClock = 0.0f;
  mVoiceInterval = 10.0f + 20.0f * RandomFloat();
  const EAction* current = mActionList.GetCurrent();
  if (current == nullptr || IsWaiting()) {
    PushAction<EActionInterruptAnim>(APM_NEXT, "cough", false);
  } else if (IsCurrentAction(EActionMove::kClassName) || IsCurrentAction(EActionFindPath::kClassName)) {
    PushAction<EActionInterruptAnim>(APM_NOW, "cough", false);
  }
}
