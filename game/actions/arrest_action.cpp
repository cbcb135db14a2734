/*
 * Lets an officer arrest a suspect in steps, one state per update: approach, face, queue the
 * linking, release. The longer work is done by other actions pushed in front of this one, so each
 * state resumes when what the previous one queued is over. The suspect is held by identifier, and
 * it is looked up and checked anew on every update, because it may vanish, get hurt or enter a
 * vehicle in between. An officer who has not come close enough goes back from facing to
 * approaching, a limited number of times in a row.
 */
#include "game/actions/arrest_action.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/find_path.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/dog_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"

namespace {

// The suspect may be arrested at all: a person, unhurt, not in a vehicle, not a ragdoll.
bool IsArrestable(const EGenericObject& suspect) {
  // A negative vehicle id means aboard none. An object of the person kind that is not an EPerson
  // has no vehicle to ask about and passes.
  if (suspect.GetKind() != AK_PERSON || suspect.GetInjuryState() > 0 || suspect.mRagdoll) return false;
  const auto* person = dynamic_cast<const EPerson*>(&suspect);
  return person == nullptr || person->GetVehicleId() < 0;
}

// Linked to a partner already: arrested or led by someone.
bool IsLinked(const EGenericObject& suspect) {
  // Either sign is enough: the person's own link or a partner id other than -1.
  const auto* person = dynamic_cast<const EPerson*>(&suspect);
  return (person != nullptr && person->IsLinked()) || suspect.GetPartnerId() != -1;
}

float ArrestBoxHeight(const EGenericObject& object) { return object.GetBoxMax().z - object.GetBoxMin().z; }

}  // namespace

bool EActionArrestPerson::Init(EGenericObject* owner, EGenericObject* target, bool fight) {
  if (!SetOwner(owner) || target == nullptr) return false;
  mTargetId = target->GetId();
  mFight = fight;
  mState = kApproach;
  mMissedApproaches = 0;
  return true;
}

EActionResult EActionArrestPerson::Update() {
  EGenericObject* officer = mOwner;
  if (officer == nullptr) return AR_FAILED;
  const EScene* scene = EScene::Get();
  EGenericObject* suspect = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  if (suspect == nullptr) {
    BLConsolePrintf("?target to arrest not found.");
    return AR_FAILED;
  }
  // This also applies after the fight queued in kFace: a suspect injured by then can no longer be
  // arrested.
  if (!IsArrestable(*suspect)) return AR_FAILED;

  switch (mState) {
    case kApproach:
      // An officer already within reach gets no path and goes straight on to facing. The map
      // boundary matters only when a path has to be found.
      if (officer->GetEdgeDistance2D(*suspect) > kReach) {
        if (!scene->IsInsideMapBoundary(suspect->mPosition.x, suspect->mPosition.y)) return AR_FAILED;
        EActionFindPath::PushActionFindPathToObject(*officer, APM_NEXT, suspect, kApproachMode, kApproachRange,
                                                    kApproachDistance, kMaxApproachDistance);
      }
      mState = kFace;
      return AR_RUNNING;

    case kFace: {
      // Flat distance alone would accept a suspect far above or below. The height may differ by
      // less than twice the officer's own height: 360 units for a box of 180.
      const bool reached = officer->GetEdgeDistance2D(*suspect) < kReach &&
                           std::fabs(suspect->mPosition.z - officer->mPosition.z) < 2.0f * ArrestBoxHeight(*officer);
      if (!reached) {
        // Counts misses in a row, since a successful approach sets it back to 0. The limit keeps
        // the officer from chasing a suspect for ever who keeps moving away.
        if (++mMissedApproaches >= kMaxMissedApproaches) return AR_FAILED;
        mState = kApproach;
        return AR_RUNNING;
      }
      mMissedApproaches = 0;
      // A suspect very close by is not turned to. A failed turn is only reported, and the arrest
      // goes on.
      if ((suspect->mPosition - officer->mPosition).Length() > kFaceDistance &&
          !unit_actions::TurnTowards(*officer, suspect->mPosition)) {
        BLConsolePrintf("?TurnTo collision and no free position for new rotation found!");
      }
      // Tested before the fight is queued, so nobody fights a suspect who is already led by
      // someone.
      if (IsLinked(*suspect)) return AR_FAILED;
      if (mFight) officer->PushAction<EActionFistFight>(APM_NEXT, suspect, 0, 1.0f);
      mState = kQueueLinking;
      return AR_RUNNING;
    }

    case kQueueLinking: {
      // Asked again because the fight may have run since the last test; a second link is not
      // queued for a suspect linked by now.
      if (!IsLinked(*suspect)) {
        EActionInfo link;
        link.SetObject(1, suspect);
        link.SetInt(2, 0);
        unit_actions::PushActionByName(*officer, kLinkClass, APM_NEXT, link);
      }
      // Queued last in front, the gloves go on before the linking.
      if (officer->HasCommand("GetGloves") && officer->GetEquipment() != static_cast<uint32_t>(kGloves)) {
        EActionInfo gloves;
        gloves.SetObject(1, suspect);
        gloves.SetInt(2, kGloves);
        gloves.SetInt(3, 0);
        unit_actions::PushActionByName(*officer, kGlovesClass, APM_NEXT, gloves);
      }
      mState = kRelease;
      return AR_RUNNING;
    }

    case kRelease: {
      // A house that held the suspect by name lets it go.
      if (EGenericObject* house = suspect->GetOpenHouse()) {
        // All three must hold: a name is set, the link is enabled and it resolves to this very
        // suspect. A house holding somebody else keeps its link.
        if (!house->mLinkName.IsEmpty() && house->mLinkEnabled && house->FindLinkedObject() == suspect) {
          house->mLinkEnabled = false;
          house->mLinkName = BLWString();
        }
      }
      if (officer->GetKind() == AK_PERSON && officer->GetCompanion() == nullptr) officer->PlayIdleAnim();
      return AR_FINISHED;
    }

    default: return AR_FAILED;
  }
}

EActionInfo& EActionArrestPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetInt(2, mFight ? 1 : 0);
  return out;
}

bool EActionArrestPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFight);
  archive.WriteInt32(mState);
  // The reader makes the same version test. Both must change together, or the values after this
  // one would be read from the wrong place.
  if (archive.GetVersion() >= kMissedApproachesVersion) archive.WriteInt32(mMissedApproaches);
  return !archive.HasFailed();
}

bool EActionArrestPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1, state = kApproach;
  bool fight = false;
  archive.ReadInt32(target);
  archive.ReadBool(fight);
  archive.ReadInt32(state);
  // Stays 0 for records too old to hold the count, so such an arrest begins with all its attempts
  // left.
  int32_t missed = 0;
  if (archive.GetVersion() >= kMissedApproachesVersion) archive.ReadInt32(missed);
  if (archive.HasFailed()) return false;
  mTargetId = target;
  mFight = fight;
  // A state this class never takes approaches anew.
  mState = state >= kApproach && state <= kRelease ? state : kApproach;
  // A count outside the range the arrest reaches starts anew.
  mMissedApproaches = missed >= 0 && missed < kMaxMissedApproaches ? missed : 0;
  return true;
}
