// Treatment of a person by a paramedic or a doctor: the two sequences, the medical case on the
// ground, defibrillation, healing, the biological cure and the next patient.
#include "game/actions/treat_actions.h"

#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "baselib/stringtable.h"
#include "game/actions/action_list.h"
#include "game/actions/action_reading.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/missions/mission.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace treat_actions {

// A negative id means no target: OnEnd sets mTargetId to -1, so a later lookup yields null. An id
// that belongs to an object which is not a person yields null as well, through the cast.
EPerson* FindPerson(int32_t id) {
  const EScene* scene = EScene::Get();
  if (id < 0 || scene == nullptr) return nullptr;
  return dynamic_cast<EPerson*>(scene->FindGenericObject(id));
}

// Only a change from off to on touches the action list, so a repeated call leaves the patient's
// newer actions alone. The flag is set before StopAll, so end hooks that run there already see the
// person as treated.
void SetUnderTreatment(EPerson& person, bool on) {
  const bool changed = person.mTreated != on;
  person.mTreated = on;
  if (changed && on) {
    EActionList& list = person.GetActionList();
    list.StopAll(true);
    list.Clear();
  }
}

}  // namespace treat_actions

namespace {

using namespace treat_actions;

bool TreatAnimationDone(const EGenericObject& owner) { return owner.IsAnimationDone(); }

// State 3 is the one in which Defibrillate's clock runs; state 2 is defibrillated without a time
// limit.
bool PatientDyingOrDead(const EPerson& patient) { return patient.mInjuryState == 2 || patient.mInjuryState == 3; }

// Null when the person's role is not a squad role, so callers test the result before they switch
// the defibrillator on or off.
PersonRoleSquad* TreatSquadRole(EPerson& person) { return dynamic_cast<PersonRoleSquad*>(person.GetRole()); }

// Out of contact: more than 50 away (2D edge distance), hidden, or in a vehicle or house.
bool LostContact(const EPerson& owner, const EPerson& patient) {
  return patient.GetEdgeDistance2D(owner) > kContactDistance || patient.IsHidden() || patient.IsInContainer() ||
         patient.GetVehicleId() >= 0;
}

// The paramedic faces the patient; the turn stays only where the route finder sees no collision.
// The engine's look-at rotation already points the forward axis at the target, so it is the
// facing itself (no further quarter turn).
void FacePatient(EPerson& owner, const EPerson& patient) {
  eng::Vec3 direction = patient.mPosition - owner.mPosition;
  // The height difference is dropped so that the paramedic turns without tilting. Standing exactly
  // above or below the patient leaves a zero vector, which has no heading, and the old rotation
  // stays.
  direction.z = 0.0f;
  if (direction.Length() <= 0.0f) return;
  const eng::Mat3 facing = eng::LookAtRotation(direction);
  if (!GetSceneRouteFinder().HasCollision(&owner, owner.mPosition, facing, 0, 0.0f)) owner.SetRotation(facing);
}

// The doctor turns about z towards the point 30 ahead of the patient along its forward axis.
void TurnToKneelPoint(EPerson& owner, const EPerson& patient) {
  // Column(0) is the patient's forward axis. A patient at (100, 0) facing +x gives the point (130,
  // 0); a doctor at (130, -40) then looks along (0, 40) and turns to 90 degrees.
  const eng::Vec3 point = patient.mPosition + patient.mRotation.Column(0) * kKneelAhead;
  eng::Vec3 direction = point - owner.mPosition;
  direction.z = 0.0f;
  if (direction.Length() <= 0.01f) return;
  owner.SetRotation(eng::RotationZ(std::atan2(direction.y, direction.x)));
}

// The patient turns to the doctor, unless its physics drives it or its head action may not be
// interrupted (the push itself refuses both).
void TurnPatientToDoctor(EPerson& patient, EPerson& doctor) {
  patient.PushAction<EActionTurnTo>(APM_REPLACE, static_cast<EGenericObject*>(&doctor), 0.0f);
}

// Besides clearing the contamination this sets the biological resistance to 1. Callers wait for
// full life or full health first.
void CureBiological(EPerson& patient) {
  patient.Decontaminate(2);
  patient.mResistance[IR_BIOLOGICAL] = 1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and end

EActionTreatPerson::~EActionTreatPerson() {
  // The case is taken off the ground here and not in OnEnd, so it goes with the action whichever
  // step was reached. The defibrillator is switched off for the same reason: an order that
  // interrupts kDefib passes none of the StopDefib calls in the steps.
  RemoveCase();
  if (auto* owner = dynamic_cast<EPerson*>(mOwner)) {
    if (PersonRoleSquad* role = TreatSquadRole(*owner); role != nullptr && role->IsDefibOn()) role->StopDefib();
  }
}

bool EActionTreatPerson::Init(EGenericObject* owner, EGenericObject* patient, bool basicCareOnly,
                              bool continueWithNext) {
  auto* person = dynamic_cast<EPerson*>(patient);
  // All checks come before the patient is touched, so a refused Init leaves no reservation behind.
  if (dynamic_cast<EPerson*>(owner) == nullptr || person == nullptr || !SetOwner(owner)) return false;
  mTargetId = person->GetId();
  mBasicCareOnly = basicCareOnly;
  mContinueWithNext = continueWithNext;
  person->SetTreatedBy(owner);
  // mBeingTreated reserves the patient from Init on, while mTreated is set only when the first
  // step starts. An action that waits behind a move therefore already holds its patient.
  person->mBeingTreated = true;
  return true;
}

void EActionTreatPerson::OnEnd(bool aborted) {
  (void)aborted;
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (EPerson* patient = FindPerson(mTargetId)) {
    // In kStart this action has not set mTreated. The flag may belong to another unit, whose
    // presence is just what makes kStart fail, so neither the flag nor the patient's actions may
    // be cleared then.
    if (mPhase != kStart) {
      patient->mTreated = false;
      patient->ClearActions();
    }
    patient->mBeingTreated = false;
    patient->SetTreatedBy(nullptr);
  }
  // The patient is released before the owner is tested, so a vanished owner does not leave it
  // reserved.
  mTargetId = -1;
  if (owner == nullptr) return;
  owner->ClearTreatTarget();
  if (!owner->IsParamedic()) {
    // The hand gets the case back at whatever step the action ends; the one on the ground goes
    // with the destructor. The range covers phases 5 to 13: an end in kHeal (10) plays the
    // animation, one in kOpenCase (2) does not, and kFinished (14) is left out because the steps
    // that set it have already played "standup".
    owner->SetEquipment(kMedicalCase);
    if (mPhase >= kKneel && mPhase <= kParamedicUp) unit_actions::PlayAnimation(*owner, "standup");
  } else if (mPhase == kHeal || mPhase == kParamedicDown) {
    owner->mAnimationName = BLString("paramedictreat_up");
    owner->SetAnimation(owner->mAnimationName, true, false, true);
  }
  GetSceneHud().RefreshUnitInfo(owner);
}

// ---------------------------------------------------------------------------------------------
// The step

EActionResult EActionTreatPerson::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (owner == nullptr) return AR_FAILED;
  // The treat target is set here and not in Init, so a queued action does not claim it before it
  // runs. It is not part of this action's record either; the first step after loading sets it
  // again where it is missing.
  if (!owner->HasTreatTarget()) owner->SetTreatTarget(mTargetId);
  EPerson* patient = FindPerson(mTargetId);
  if (patient == nullptr) return AR_FAILED;
  return owner->IsParamedic() ? UpdateParamedic(*owner, *patient) : UpdateDoctor(*owner, *patient);
}

EActionResult EActionTreatPerson::UpdateParamedic(EPerson& owner, EPerson& patient) {
  // Losing the patient leads through kParamedicUp instead of ending at once, so the paramedic gets
  // to its feet first. kParamedicUp itself must stay excluded: otherwise each tick would restart
  // the animation and kFinished would never be reached.
  if (LostContact(owner, patient) && mPhase != kStart && mPhase != kParamedicUp && mPhase != kFinished) {
    unit_actions::PlayAnimation(owner, "paramedictreat_up");
    mPhase = kParamedicUp;
    return AR_RUNNING;
  }
  switch (mPhase) {
    case kStart:
      if (patient.mTreated || patient.HasAnimation("bark")) return AR_FAILED;
      FacePatient(owner, patient);
      unit_actions::PlayAnimation(owner, "paramedictreat_down");
      SetUnderTreatment(patient, true);
      mPhase = kParamedicDown;
      return AR_RUNNING;
    case kParamedicDown:
      if (TreatAnimationDone(owner)) {
        unit_actions::PlayAnimation(owner, "paramedictreat");
        mPhase = kHeal;
      }
      return AR_RUNNING;
    case kHeal:
      // With a maximum life of 100 the call comes at 50 or less. Leaving kHeal in the same step
      // keeps the message to one per action.
      if (patient.mLife <= kDoctorShare * patient.mMaxLife) {
        const BLStringTable* table = BLStringTable::GetInstance();
        // Without a string table the key itself is shown as the text.
        const BLWString text = table != nullptr ? table->Lookup(kNeedDoctorText) : BLString(kNeedDoctorText).ToWide();
        GetActionMessageTicker().AddMessageForPlayer(text, owner.GetPlayer(), 1.0f, 1.0f, 1.0f);
        // The message is addressed to the owner's player, but the sample call names no player, so
        // the voice is kept to sessions that are not multiplayer.
        if (!GetSceneGameSession().IsMultiplayerSession()) {
          if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(kNeedDoctorVoice, false);
        }
        unit_actions::PlayAnimation(owner, "paramedictreat_up");
        mPhase = kParamedicUp;
      }
      // A drain of 2 per second and a tick of 0.1 give 2 * 1.2 * 0.1 = 0.24 life, against 0.2 at
      // the plain drain rate. This also runs in the tick that calls for the doctor. Recovery does
      // not end the step; the paramedic stays in kHeal.
      patient.Medicate(patient.mInjuredLifeDrain * kParamedicHealFactor * GetSceneGameSession().GetTickLength());
      return AR_RUNNING;
    case kParamedicUp:
      if (TreatAnimationDone(owner)) {
        patient.mTreated = false;
        mPhase = kFinished;
      }
      return AR_RUNNING;
    case kFinished:
      return AR_FINISHED;
    default:
      return AR_RUNNING;
  }
}

EActionResult EActionTreatPerson::UpdateDoctor(EPerson& owner, EPerson& patient) {
  // Unlike the paramedic, the doctor fails at once. In kStart no case lies on the ground and no
  // animation has been started, so there is nothing to close.
  if (LostContact(owner, patient)) {
    if (mPhase != kStart && mPhase != kCare) {
      unit_actions::PlayAnimation(owner, "standup");
      PlayCase("closing");
    }
    return AR_FAILED;
  }
  // Read once before the switch, so it speaks of the animation that was playing on entry and not
  // of one a step starts below.
  const bool done = TreatAnimationDone(owner);
  switch (mPhase) {
    case kStart:
      if (patient.mTreated || patient.HasAnimation("bark")) return AR_FAILED;
      // Injury is tested first, so an injured patient that is also contaminated takes the kneeling
      // sequence and is cured in Heal. The two cases below lead to the care sequence through
      // kPutCaseCare.
      if (patient.mInjuryState >= 1 && patient.mInjuryState <= 3) {
        TurnToKneelPoint(owner, patient);
        unit_actions::PlayAnimation(owner, "putobj");
        mPhase = kPutCase;
        SetUnderTreatment(patient, true);
        patient.mClassified = true;
        patient.mTreatMark = true;
        GetSceneHud().RefreshUnitInfo(&owner);
        return AR_RUNNING;
      }
      if (patient.GetRoleType() == PRT_SQUAD && patient.mHealth < patient.mMaxHealth) {
        unit_actions::PlayAnimation(owner, "putobj");
        mPhase = kPutCaseCare;
        SetUnderTreatment(patient, true);
        // The turn must be pushed after SetUnderTreatment, which clears the patient's action list
        // and would throw the turn away.
        TurnPatientToDoctor(patient, owner);
        return AR_RUNNING;
      }
      if (patient.mContaminated[2]) {
        unit_actions::PlayAnimation(owner, "putobj");
        mPhase = kPutCaseCare;
        patient.mClassified = true;
        SetUnderTreatment(patient, true);
        TurnPatientToDoctor(patient, owner);
        patient.PushAction<EActionNOP>(APM_APPEND);
        return AR_RUNNING;
      }
      // Nothing to treat. The phase is still kStart, so OnEnd only lifts the reservation.
      return AR_FAILED;
    case kPutCase:
    case kPutCaseCare:
      if (done) {
        unit_actions::PlayAnimation(owner, "putobj_b");
        PutCaseDown(owner);
        // Both sequences share this step and part again here: kPutCase leads to kOpenCase and
        // kneeling, kPutCaseCare to kOpenCaseCare.
        mPhase = mPhase == kPutCase ? kOpenCase : kOpenCaseCare;
      }
      return AR_RUNNING;
    case kOpenCase:
      if (done) {
        unit_actions::PlayAnimation(owner, "kneeldown");
        PlayCase("opening");
        mPhase = kKneel;
      }
      return AR_RUNNING;
    case kOpenCaseCare:
      if (!done) return AR_RUNNING;
      unit_actions::PlayAnimation(owner, "kneeldown");
      PlayCase("opening");
      mPhase = kCareStand;
      // The next step's test runs at once.
      if (TreatAnimationDone(owner)) {
        unit_actions::PlayAnimation(owner, "standup");
        mPhase = kCareTreat;
      }
      return AR_RUNNING;
    case kKneel:
      if (!done) return AR_RUNNING;
      // With basic care only, a dying or dead patient is not defibrillated: the doctor picks the
      // case up and the action ends. Setting kFinished keeps OnEnd from playing "standup" a second
      // time.
      if (PatientDyingOrDead(patient) && mBasicCareOnly) {
        TakeCaseBack(owner);
        unit_actions::PlayAnimation(owner, "standup");
        mPhase = kFinished;
        return AR_FINISHED;
      }
      if (PatientDyingOrDead(patient)) {
        if (PersonRoleSquad* role = TreatSquadRole(owner)) role->StartDefib();
        unit_actions::PlayAnimation(owner, "defib");
        mPhase = kDefib;
      } else {
        unit_actions::PlayAnimation(owner, "treatinjured1");
        mPhase = kHeal;
      }
      return AR_RUNNING;
    case kCareStand:
      if (done) {
        unit_actions::PlayAnimation(owner, "standup");
        mPhase = kCareTreat;
      }
      return AR_RUNNING;
    case kCareTreat:
      if (done) {
        unit_actions::PlayAnimation(owner, "treatinjured2");
        mPhase = kCare;
      }
      return AR_RUNNING;
    case kCare: {
      // The doctor goes on for as long as Medicate returns true; the choices below are made only
      // in ticks where it returns false.
      if (patient.Medicate(patient.mMedicateLifeGain * GetSceneGameSession().GetTickLength())) return AR_RUNNING;
      // A contaminated patient that has an injury by now moves to kHeal, which cures it once its
      // life is full.
      if (patient.mContaminated[2] && patient.mInjuryState > 0) {
        unit_actions::PlayAnimation(owner, "kneeldown");
        mPhase = kHeal;
      } else if (patient.mContaminated[2]) {
        // Without an injury the cure waits for full health. Until then the phase stays kCare and
        // the test repeats on the next tick.
        if (patient.mHealth >= patient.mMaxHealth) {
          unit_actions::PlayAnimation(owner, "kneeldown");
          CureBiological(patient);
          mPhase = kDone;
          patient.mTreated = false;
        }
      } else {
        unit_actions::PlayAnimation(owner, "kneeldown");
        mPhase = kDone;
        patient.mTreated = false;
      }
      return AR_RUNNING;
    }
    case kDone:
      if (!done) return AR_RUNNING;
      TakeCaseBack(owner);
      unit_actions::PlayAnimation(owner, "standup");
      mPhase = kFinished;
      return AR_FINISHED;
    case kHeal:
      return Heal(owner, patient);
    case kDefib:
      return Defibrillate(owner, patient);
    default:
      return AR_RUNNING;
  }
}

EActionResult EActionTreatPerson::Heal(EPerson& owner, EPerson& patient) {
  // The mission is told once per action, and the flag is set even when no mission runs. With a
  // maximum life of 200 the report comes from 150 on, but not for state 3 or while there is any
  // contamination.
  if (!mStabilisedReported && patient.mInjuryState != 3 && !patient.IsContaminated() &&
      patient.mLife >= kStabilisedShare * patient.mMaxLife) {
    if (EMission* mission = RunningMission()) mission->OnTreatmentProgress(&patient);
    mStabilisedReported = true;
  }
  // Basic care gives just the patient's drain rate, without the paramedic's factor of 1.2; full
  // care uses the patient's own gain rate.
  const float rate = mBasicCareOnly ? patient.mInjuredLifeDrain : patient.mMedicateLifeGain;
  patient.Medicate(rate * GetSceneGameSession().GetTickLength());
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsHostSession()) session.AddPlayerScore(owner.GetPlayer(), SceneGameSession::ECS_TREAT);
  // Tested after Medicate, so the tick that fills the patient's life also cures it.
  if (patient.mContaminated[2] && patient.mLife >= patient.mMaxLife) CureBiological(patient);
  // Without mContinueWithNext the action keeps running at full life. With it, the search for
  // another patient repeats each tick until one is found.
  if (!mContinueWithNext || patient.mLife < patient.mMaxLife) return AR_RUNNING;
  EPerson* next = owner.FindPatient(true);
  if (next == nullptr) return AR_RUNNING;
  TakeCaseBack(owner);
  unit_actions::PlayAnimation(owner, "standup");
  // The phase must be kFinished before the move is pushed: OnEnd runs inside that call and would
  // otherwise start "standup" again. The basic-care flag is copied first so that no member is read
  // after the replacement.
  mPhase = kFinished;
  const bool basicCare = mBasicCareOnly;
  // The move replaces this action (its end runs now); the rest queues behind the move.
  owner.MoveToObject(APM_REPLACE, next, 20, 0, 50, 200);
  owner.PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(next), 0.0f);
  // The new action takes over the basic-care choice and again continues by itself, so the doctor
  // works from patient to patient.
  owner.PushAction<EActionTreatPerson>(APM_APPEND, static_cast<EGenericObject*>(next), basicCare, true);
  return AR_FINISHED;
}

EActionResult EActionTreatPerson::Defibrillate(EPerson& owner, EPerson& patient) {
  const float tick = GetSceneGameSession().GetTickLength();
  // Life is given before the state is read, so a patient revived by this tick's share is not
  // charged any time.
  patient.Medicate(kDefibLifePerSecond * tick);
  if (patient.mInjuryState == 3) {
    // The clock runs only in state 3 and is not refilled if the patient drops back into it. With a
    // tick of 0.25, 80 ticks bring 20 seconds to exactly 0, and the 81st ends the attempt.
    mDefibTimeLeft -= tick;
    if (mDefibTimeLeft < 0.0f) {
      if (PersonRoleSquad* role = TreatSquadRole(owner)) role->StopDefib();
      unit_actions::PlayAnimation(owner, "standup");
      // The case only closes here; OnEnd puts it back in the hand and the destructor clears the
      // ground.
      PlayCase("closing");
      mPhase = kFinished;
      if (EMission* mission = RunningMission()) mission->PlayHint(kDefibDeadHint);
      return AR_FINISHED;
    }
  }
  if (!PatientDyingOrDead(patient)) {
    if (PersonRoleSquad* role = TreatSquadRole(owner)) role->StopDefib();
    unit_actions::PlayAnimation(owner, "treatinjured1");
    mPhase = kHeal;
  }
  return AR_RUNNING;
}

// ---------------------------------------------------------------------------------------------
// The medical case

void EActionTreatPerson::PutCaseDown(EPerson& owner) {
  // Any earlier case goes first, since overwriting mCaseId would leave it on the ground with
  // nothing to find it by.
  RemoveCase();
  // The hand is emptied even if no case can be placed. mCaseId then stays -1, PlayCase does
  // nothing and the treatment goes on without a visible case.
  owner.ClearEquipment();
  EScene* scene = EScene::Get();
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (scene == nullptr || lookup == nullptr) return;
  Prototype* prototype = lookup->GetPrototype(BLWString(kCasePrototype));
  if (prototype == nullptr) return;
  auto* placed = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (placed == nullptr) return;
  mCaseId = placed->GetId();
  placed->SetFlag(kCaseFlag);
  // The offset turns with the doctor: at a heading of 90 degrees (8, -30, 35) becomes (30, 8, 35)
  // in the scene. The id must be stored before PlayCase, which finds the case through it.
  placed->SetTransform(owner.mPosition + owner.mRotation * eng::Vec3{kCaseAhead, kCaseSide, kCaseUp}, owner.mRotation);
  PlayCase("closed");
}

// May be called repeatedly: the id is reset even when the object has already gone, and without an
// id nothing is removed.
void EActionTreatPerson::RemoveCase() {
  EScene* scene = EScene::Get();
  if (mCaseId >= 0 && scene != nullptr) {
    if (EGenericObject* placed = scene->FindGenericObject(mCaseId)) scene->RemoveActor(placed);
  }
  mCaseId = -1;
}

void EActionTreatPerson::TakeCaseBack(EPerson& owner) {
  RemoveCase();
  owner.SetEquipment(kMedicalCase);
}

void EActionTreatPerson::PlayCase(const char* animation) const {
  const EScene* scene = EScene::Get();
  EGenericObject* placed = mCaseId >= 0 && scene != nullptr ? scene->FindGenericObject(mCaseId) : nullptr;
  if (placed == nullptr) return;
  placed->mAnimationName = BLString(animation);
  placed->SetAnimation(placed->mAnimationName, false, false, false);
}

// ---------------------------------------------------------------------------------------------
// Record

EActionInfo& EActionTreatPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetInt(2, static_cast<int32_t>(mPhase));
  return out;
}

// The order of the fields is the format and must match SerializeFrom. The case is stored by id
// alone, so a loaded action finds its case only if the scene holds an object with that id.
bool EActionTreatPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteUInt32(mPhase);
  archive.WriteInt32(mCaseId);
  archive.WriteFloat(mDefibTimeLeft);
  archive.WriteBool(mBasicCareOnly);
  archive.WriteBool(mContinueWithNext);
  archive.WriteBool(mStabilisedReported);
  return !archive.HasFailed();
}

bool EActionTreatPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Everything is read into locals and taken over at the end, so a failed read leaves this class's
  // members as they were. The initial values stand in for fields an older record lacks.
  int32_t targetId = 0, caseId = -1;
  uint32_t phase = kStart;
  float defib = kDefibSeconds;
  bool basicCare = false, continueWithNext = false, reported = false;
  archive.ReadInt32(targetId);
  archive.ReadUInt32(phase);
  archive.ReadInt32(caseId);
  // An archive without a version (network messages, recordings) carries the current record.
  const int32_t version = archive.GetVersion();
  // A record of version 260 holds the time but not the flags, which then stay false; one below 258
  // holds neither and starts with the full 20 seconds.
  if ((version == 0 || version >= kDefibTimeVersion) && !action_reading::ReadFinite(archive, defib)) return false;
  if (version == 0 || version >= kFlagsVersion) {
    archive.ReadBool(basicCare);
    archive.ReadBool(continueWithNext);
  }
  archive.ReadBool(reported);
  if (archive.HasFailed()) return false;
  mTargetId = targetId;
  mPhase = phase;
  mCaseId = caseId;
  mDefibTimeLeft = defib;
  mBasicCareOnly = basicCare;
  mContinueWithNext = continueWithNext;
  mStabilisedReported = reported;
  return true;
}
