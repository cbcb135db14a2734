// The injury model of a person: damage weighed against the resistances, becoming injured with
// everything that goes with it (statistics and mission hooks, dropping what the person carries,
// releasing followers, the collapse and the blood), the drain of life while injured, dying and
// death, treatment and revival, the dying animation, the picking boxes of a lying and a standing
// person, and the split of a paramedic pair carrying a stretcher.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/rand15.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actors/ground_spot.h"
#include "game/missions/mission.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/unit_voice.h"
#include "game/persons/person.h"
#include "game/persons/person_harm.h"
#include "game/persons/person_internal.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

using personimpl::FindScenePerson;
using personimpl::FreeplayRuns;
using personimpl::PersonPrototypeOf;
using personimpl::RandomFloat;

namespace {

// The sounds of the program: cries through the session's cry table, samples through the sound
// registry.
PersonSounds gDefaultPersonSounds;
// Never null: SetPersonSounds puts the default back when it is given null, so GetPersonSounds can
// dereference without a test.
PersonSounds* gPersonSounds = &gDefaultPersonSounds;

using personimpl::IsNetClient;

// Fire, shots and energy leave blood.
bool BleedsFrom(int32_t reason) { return reason == IR_FIRE || reason == IR_SHOT || reason == IR_ENERGY; }

}  // namespace

// ------------------------------------------------------------------------------------------
// Sounds
// ------------------------------------------------------------------------------------------

int PersonSounds::PlayReason(const EPerson& person, const char16_t* reason) {
  return PlayUnitReasonResponse(person, reason);
}

// Without a registry the handle is 0, which IsAudible reads as "no sound" and the moan slots as
// "free".
int PersonSounds::PlaySample3D(const char16_t* url, const eng::Vec3& position) {
  ASoundRegistry* registry = ASoundRegistry::Get();
  return registry != nullptr ? registry->PlaySample3DAtVector(url, position, -1) : 0;
}

// Hearing is judged from the camera's position, or from the origin while the scene has no camera.
bool PersonSounds::IsAudible(int handle) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  if (registry == nullptr || handle == 0) return false;
  const EScene* scene = EScene::Get();
  const ESceneCamera* camera = scene != nullptr ? scene->mCamera : nullptr;
  if (camera == nullptr) return registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f);
  const eng::Vec3& at = camera->GetPositionRef();
  return registry->IsSampleAudible(handle, at.x, at.y, at.z);
}

// The pointer is kept as it is, so the object must outlive its use here; passing null ends that
// use.
void SetPersonSounds(PersonSounds* sounds) { gPersonSounds = sounds != nullptr ? sounds : &gDefaultPersonSounds; }
PersonSounds& GetPersonSounds() { return *gPersonSounds; }

// ------------------------------------------------------------------------------------------
// Damage and becoming injured
// ------------------------------------------------------------------------------------------

void EPerson::AddInjury(int32_t reason, float damage, int32_t injurer, bool collapse) {
  // The reason indexes the resistances: anything else hurts nobody.
  if (reason < 0 || reason >= kResistanceCount || !std::isfinite(damage)) return;
  // In the editor the reason is stored even for somebody already injured, because SetBleeding
  // reads it there to decide about a blood spot.
  const bool editor = GetSceneEditor().Exists();
  if (editor) mInjuryReason = reason;
  // Once injured, a person takes no further damage: from here on mLife decides, drained by
  // UpdateInjury and UpdateDying.
  if (mInjuryState >= 1) return;
  // The first known injurer stays. It is noted before the resistance is weighed, so even damage
  // that is fully resisted leaves its mark.
  if (mInjurerID == -1 && injurer > -1) mInjurerID = injurer;

  float resistance = mResistance[reason];
  if (reason == IR_FIRE && mLinked) {
    // Led by a squad member, a person is as safe from fire as its guard.
    const EPerson* partner = FindScenePerson(mLinkedPersonId);
    if (partner != nullptr && partner->GetRoleType() == PRT_SQUAD)
      resistance = std::max(0.0f, partner->mResistance[IR_FIRE] - mResistance[IR_FIRE]);
  }
  // Damage 30 against a resistance of 10 costs 20 health; damage 10 against 10 costs nothing and
  // ends here, without a call to the mission.
  const float effective = damage - resistance;
  if (!(effective > 0.0f)) return;
  // Outside the playing area in freeplay only water hurts.
  if (FreeplayRuns() && !IsHidden() && reason != IR_DROWN && !IsInMapArea()) return;

  mInjuryReason = reason;
  mHealth -= effective;
  // A person with health left stays in state 0 and at most reacts to the shot; at exactly zero it
  // already becomes injured.
  if (mHealth > 0.0f) {
    if (InGame() && reason == IR_SHOT) ReactToShot();
  } else {
    BecomeInjured(reason, collapse);
  }
  // An injured animal dies within a second.
  if (mInjuryState == 1 && IsAnimal()) mInjuredLifeDrain = mMaxLife;
  // Called last, so the mission sees the new health and state; it also hears of damage that did
  // not injure.
  if (EMission* mission = RunningMission()) mission->OnInjuryAdded(this, reason);
}

void EPerson::ReactToShot() {
  const PersonPrototype* prototype = PersonPrototypeOf(mPrototype);
  if (IsAnimal() && prototype != nullptr && prototype->mAnimalRole == kDogAnimalKind) {
    GetPersonSounds().PlaySample3D(kShotDogSample, mPosition);
  } else {
    GetPersonSounds().PlayReason(*this, u"shot");
  }
  // A person already in an interrupting animation gets no second one, so a burst of shots does not
  // pile up flinches in the action list.
  if (HasAnimation("becomeshot") && !IsCurrentAction(EActionInterruptAnim::kClassName))
    PushAction<EActionInterruptAnim>(APM_NEXT, "becomeshot", false);
}

void EPerson::CountInjury() {
  EMission* mission = RunningMission();
  if (mission == nullptr || mRole == nullptr) return;
  const int role = GetRoleType();
  // The rescue dog is tested before the role, so it counts as an animal whatever its role says.
  if (IsRescueDog()) {
    mission->AddToCounterByName("Animal injuries", 1);
  } else {
    // Roles other than these three, PRT_DROWNING among them, count as civil.
    const char* counter = role == PRT_SQUAD      ? "Squad injuries"
                          : role == PRT_GANGSTER ? "Gangster injuries"
                          : role == PRT_ANIMAL   ? "Animal injuries"
                                                 : "Civil injuries";
    mission->AddToCounterByName(counter, 1);
    // Persons raise two counters: an injured squad member adds one to "Squad injuries" and one to
    // "Person injuries".
    if (role != PRT_ANIMAL) mission->AddToCounterByName("Person injuries", 1);
  }
  // The last gangster at large down: the police transports that hold gangsters drive off.
  const SceneGameSession& session = GetSceneGameSession();
  if (role == PRT_GANGSTER && !FreeplayRuns() && !session.IsMultiplayerSession() &&
      mission->GetCounter("Gangsters NotInCar") <= 1)
    mission->RedeployLoadedTransports(1);
  // The hook runs after the counting, so it reads the counters with this injury included.
  mission->OnPersonInjured(this);
}

// The counterpart of CountInjury for UpdateDying, with the same split by role. It calls no mission
// hook; the caller does that once the counters are up to date.
void EPerson::CountDeath() {
  EMission* mission = RunningMission();
  if (mission == nullptr) return;
  // The rescue dog counts as an animal, and animals are no persons.
  if (IsRescueDog()) {
    mission->AddToCounterByName("Animal deaths", 1);
    return;
  }
  const int role = GetRoleType();
  const char* counter = role == PRT_SQUAD      ? "Squad deaths"
                        : role == PRT_GANGSTER ? "Gangster deaths"
                        : role == PRT_ANIMAL   ? "Animal deaths"
                                               : "Civil deaths";
  mission->AddToCounterByName(counter, 1);
  if (role != PRT_ANIMAL) mission->AddToCounterByName("Person deaths", 1);
}

void EPerson::BecomeInjured(int32_t reason, bool collapse) {
  mHealth = 0.0f;
  // Set before anything else happens: AddInjury returns at once for state 1, so harm arising from
  // the steps below cannot start a second collapse.
  mInjuryState = 1;
  // A shot cuts a full life to a share of the maximum; a life already below the maximum is kept.
  if (reason == IR_SHOT && mLife >= mMaxLife) mLife = kShotLifeShare * mMaxLife;

  // Has to come before DropEverything, which sets mLinkedPersonId to -1 and so loses the way to
  // the partner.
  if (EPerson* partner = FindScenePerson(mLinkedPersonId)) partner->mActionList.Clear();
  ShowEscapeMarker(false);

  CountInjury();

  mActionList.StopAll(true);
  mActionList.Clear();

  if (!IsRagdoll()) {
    DropEverything();
    // Looked up after DropEverything, since splitting a stretcher team moves this person. With no
    // enterable house below the cast gives null, and that null is passed on if the person counted
    // as inside.
    auto* house = dynamic_cast<EOpenHouse*>(FindEnterableHouseBelow(false));
    if (house != GetOccupiedHouse()) SetOpenHouse(house);
  }

  ReleaseFollowers();
  if (mFollowLeaderId != -1) StopFollowing();

  const bool editor = GetSceneEditor().Exists();
  if (!IsRagdoll() && !mInWater && !editor) {
    if (collapse && HasAnimation("becomeunconsc")) {
      PlayPersonAnimation((BLRand15() & 1) == 0 ? "becomeunconsc" : "becomeunconsc2");
      // Marks that the lying pose is still to follow the collapse; PlayDyingAnim holds back while
      // it is set. PlayPersonAnimation does not clear it.
      mLyingPending = true;
    } else {
      PlayLyingAnim();
    }
    // The remainder runs from 0 to 8, so the spot's size lies between 24 and 32.
    if (mBloodPuddle && BleedsFrom(reason)) PlaceBloodSpot(24.0f + static_cast<float>(BLRand15() % 9), false);
  } else {
    PlayLyingAnim();
  }

  SetControllable(false, false);
  SetPath(nullptr, false, 0.0f, false);

  // A shot, drowning or an animal's injury brings no "collapse" cry. It is the person's state, not
  // the damage, that brings it: lighter damage never gets here.
  if (InGame() && reason != IR_SHOT && reason != IR_DROWN && !IsAnimal()) GetPersonSounds().PlayReason(*this, u"collapse");
}

void EPerson::ReleaseFollowers() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* follower = ToPerson(node->mValue);
    // The link is stored at the follower, as its leader's identifier, so the persons of the scene
    // have to be walked to find them.
    if (follower == nullptr || follower == this || follower->mFollowLeaderId != GetId()) continue;
    follower->StopFollowing();
    // A follower on its way after the leader stops there.
    if (follower->IsCurrentAction(EActionFindPath::kClassName) || follower->IsCurrentAction(EActionMove::kClassName) ||
        follower->IsCurrentAction(EActionWait::kClassName))
      follower->mActionList.Clear();
  }
}

void EPerson::PlaceBloodSpot(float size, bool grown) {
  EScene* scene = EScene::Get();
  // Tested before the allocation: the new spot is handed to the scene, and without one nobody
  // would take it.
  if (scene == nullptr) return;
  auto* spot = new EBloodSpot();
  spot->Init(this, mPosition.x, mPosition.y, mPosition.z, 1.0f, size, 60.0f, grown);
  scene->AddSpot(spot);
}

// ------------------------------------------------------------------------------------------
// Injuring, killing, treatment and revival
// ------------------------------------------------------------------------------------------

void EPerson::Injure(int32_t reason, bool lying, int32_t injurer) {
  // The reason is checked here as well as in AddInjury, because the next line already indexes the
  // resistances with it.
  if (IsNetClient() || mEntityRemoved || reason < 0 || reason >= kResistanceCount) return;
  // Enough to bring down anybody whose own resistance counts: with resistance 20 and health 80 the
  // damage is 110, of which 90 gets through and leaves -10.
  AddInjury(reason, mResistance[reason] + mHealth + 10.0f, injurer, true);
  if (!lying) {
    // Drops the collapse that AddInjury may have begun and shows the lying pose at once.
    mLyingPending = false;
    PlayLyingAnim();
  }
  SetLyingTraceBox(false);
}

// Call it after the damage has been applied: it looks at the victim's state, and an unhurt victim
// costs nothing.
void ScoreHarmByUnit(const EPerson& victim, const EGenericObject* attacker) {
  if (attacker == nullptr || victim.mInjuryState < 1 || !GetSceneFreeplay().IsRunning()) return;
  const int role = victim.GetRoleType();
  if (role != PRT_CIVILIAN && role != PRT_SQUAD) return;
  if (victim.GetRole() != nullptr && victim.GetRole()->IsZombie()) return;
  if (attacker->GetKind() != AK_PERSON || attacker->GetRoleType() != PRT_SQUAD) return;
  SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession()) {
    // In a multiplayer session the host alone counts; a client leaves without score, penalty or
    // sound.
    if (session.IsHostSession()) session.AddPlayerScore(attacker->GetPlayer(), SceneGameSession::ECS_CIVIL_HURT);
    return;
  }
  // The penalty is a function that may not be set; the sound plays either way.
  if (firearms::HarmPenalty penalty = firearms::GetHarmPenalty()) penalty();
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlaySample2D(kHarmPenaltySound, false);
}

void EPerson::Kill(int32_t reason, int32_t killer) {
  if (mInjuryState == 3) return;
  // Told before the injury is applied, so freeplay still finds the person in the state it had
  // before the blow.
  if (FreeplayRuns()) GetSceneFreeplay().OnPersonKilled(this, killer, reason);
  if (!IsNetClient() && !mEntityRemoved && reason >= 0 && reason < kResistanceCount) {
    // The injurer is passed as -1, so the killer is not noted in mInjurerID. For somebody already
    // injured the call changes no health, and the life set below does the work.
    AddInjury(reason, mResistance[reason] + mHealth + 10.0f, -1, true);
    SetLyingTraceBox(false);
  }
  // Stands after AddInjury, which may set the life of a shot person itself. The state does not
  // become 3 here: UpdateInjury turns 1 into 2, and UpdateDying then finishes the death with its
  // counting and hooks.
  mLife = kDeadLife;
}

// Returns whether more treatment would still find something to fill: true while health (uninjured)
// or life (injured) is below its maximum, false at the maximum, for the dead, and for an amount
// that is not finite.
bool EPerson::Medicate(float amount) {
  if (mInjuryState == 3 || !std::isfinite(amount)) return false;
  if (GetRoleType() != PRT_CIVILIAN && mTreated && !mActionList.IsEmpty()) return false;
  if (mInjuryState == 0) {
    // Of the uninjured, just the contaminated and squad members gain health.
    if (mContaminated[2] || GetRoleType() == PRT_SQUAD) mHealth = std::min(mHealth + amount, mMaxHealth);
    return mHealth < mMaxHealth;
  }
  mLife = std::min(mLife + amount, mMaxLife);
  // A dying person comes back to state 1 only with more life than mInjuredLifeDrain. With a drain
  // of 2, rising from -1 to 1 is not enough, while rising to 3 is; otherwise the drain could soon
  // put it back into dying.
  if (mInjuryState == 2 && mLife > 0.0f && mLife > mInjuredLifeDrain) {
    mInjuryState = 1;
    PlayLyingAnim();
    ShowEscapeMarker(false);
  }
  return mLife < mMaxLife;
}

void EPerson::Revive() {
  // Any state above 0 is accepted, death included.
  if (mInjuryState <= 0) return;
  mLife = mMaxLife;
  // BecomeInjured left the health at exactly 0; a person in state 0 needs some, and Medicate can
  // raise it further for squad members.
  if (mHealth == 0.0f) mHealth = 1.0f;
  mInjuryState = 0;
  // Must be cleared by hand, because PlayPersonAnimation leaves a pending collapse in place.
  mLyingPending = false;
  if (mPrototype != nullptr) PlayPersonAnimation(mPrototype->mDefaultAnimation.GetText());
  if (GetRoleType() == PRT_SQUAD) SetControllable(true, false);
}

// ------------------------------------------------------------------------------------------
// Per update: injured and dying
// ------------------------------------------------------------------------------------------

bool EPerson::DrainsLife() const {
  const EGenericObject* vehicle = GetVehicle();
  // Riding in a hidden vehicle or one that is not civil stops the drain.
  if (vehicle != nullptr && (!vehicle->IsCivil() || vehicle->IsHidden())) return false;
  if (IsInContainer()) return false;
  if (FreeplayRuns()) {
    // In freeplay a visible person outside the playing area loses no life; UpdateDying pauses
    // under the same condition.
    if (!IsHidden() && !IsInMapArea()) return false;
    // Hidden persons are spared in freeplay when they sit in a civil vehicle and no injurer is
    // known, or when they carry the hidden flag themselves.
    if (IsHidden() && ((vehicle != nullptr && vehicle->IsCivil() && mInjurerID < 0) || HasFlag(OF_HIDDEN))) return false;
  }
  return true;
}

void EPerson::UpdateInjury() {
  if (mInjuryState != 1) return;
  if (mRunClock >= 2.0f) {
    mVoiceClock = 1.0f;
    mRunClock = -1.0f;
  }
  const float tick = TickLength();
  EMission* mission = RunningMission();
  if (DrainsLife()) {
    // Kept to notice the tick in which a line is crossed. With a maximum of 100, falling from 20.5
    // to 19.9 calls the 20% hook; the next tick starts below 20 and stays silent. Treatment back
    // above the line arms it again.
    const float before = mLife;
    mLife -= mInjuredLifeDrain * tick;
    struct Threshold {
      float share;
      void (EMission::*hook)(EPerson*);
    };
    static constexpr Threshold kThresholds[] = {{0.2f, &EMission::OnPersonHealthBelow20},
                                                {0.15f, &EMission::OnPersonHealthBelow15},
                                                {0.1f, &EMission::OnPersonHealthBelow10}};
    // One large loss can cross several lines; the hooks then run from 20% down to 10%.
    for (const Threshold& threshold : kThresholds) {
      const float line = threshold.share * mMaxLife;
      if (before > line && mLife <= line && mission != nullptr) (mission->*threshold.hook)(this);
    }
  }
  const EGenericObject* vehicle = GetVehicle();
  // The intensive-care ambulance keeps its patient alive.
  if (vehicle != nullptr && vehicle->GetVehicleFunctionType() == kIntensiveCareType)
    mLife = std::min(mLife + mMedicateLifeGain * tick * 0.5f, mMaxLife);

  if (mLife <= 0.0f) {
    mInjuryState = 2;
    PlayDyingAnim();
    SetLyingTraceBox(false);
    // These skip the slow dying: with the life already at kDeadLife, the next UpdateDying that is
    // not paused completes the death.
    if (IsInContainer() || mVehicleId >= 0 || IsAnimal() || IsRescueDog()) mLife = kDeadLife;
    if (mVehicleId < 0 && !IsAnimal()) GetPersonSounds().PlayReason(*this, u"death");
  }
  // The state is asked again because it may have become 2 just above.
  if (mInjuryState == 1 && IsGridVisible()) Moan();
}

void EPerson::Moan() {
  // The voice clock runs in the person's tick.
  if (!(mVoiceClock > mVoiceInterval)) return;
  PersonSounds& sounds = GetPersonSounds();
  if (mTreated) {
    sounds.PlayReason(*this, u"treated");
    mVoiceClock = 0.0f;
    mVoiceInterval = 30.0f + 10.0f * RandomFloat();
    return;
  }
  if (mVehicleId >= 0 || mInWater || IsAnimal()) return;
  // At most three moans are heard at once in a game.
  SceneGameSession& session = GetSceneGameSession();
  // Takes the first slot that is empty or whose sound can no longer be heard. The slots belong to
  // the session, so all persons share them.
  int free = -1;
  for (int slot = 0; slot < SceneGameSession::kMoanSlotCount && free < 0; ++slot)
    if (session.mMoanSlots[slot] == 0 || !sounds.IsAudible(session.mMoanSlots[slot])) free = slot;
  // The voice clock is not reset here, so the person tries again at its next update.
  if (free < 0) return;
  session.mMoanSlots[free] = sounds.PlayReason(*this, u"injured");
  mVoiceClock = 0.0f;
  mVoiceInterval = 30.0f + 20.0f * RandomFloat();
}

void EPerson::UpdateDying() {
  if (mInjuryState != 2) return;
  if (FreeplayRuns() && !IsHidden() && !IsInMapArea()) return;
  // The life runs on below zero, at one per unit of tick, until it reaches kDeadLife.
  mLife -= TickLength();
  if (mLife > kDeadLife) return;
  ShowEscapeMarker(false);
  // State 3 is set before the counting and the mission's hook, so both find the person dead, and
  // the next update returns at the top.
  mInjuryState = 3;
  mLife = kDeadLife;
  if (!IsAnimal()) {
    Decontaminate(1);
    Decontaminate(2);
  }
  CountDeath();
  // In freeplay a dead animal is made to vanish, except when its injurer is the object of the
  // current event.
  if (FreeplayRuns() && IsAnimal() &&
      (mInjurerID < 0 || mInjurerID != GetSceneFreeplay().GetCurrentEventObjectId())) {
    const EAction* current = mActionList.GetCurrent();
    const bool interruptible = current == nullptr || current->IsInterruptible();
    // An action that must not be interrupted is allowed to finish: the vanishing is then appended
    // instead of replacing it.
    PushAction<EActionDisappear>(interruptible ? APM_REPLACE : APM_APPEND, 25.0f, 0.0f, true);
  }
  if (EMission* mission = RunningMission()) mission->OnPersonDied(this);
}

// ------------------------------------------------------------------------------------------
// Animations of the hurt
// ------------------------------------------------------------------------------------------

void EPerson::PlayPersonAnimation(const char* name) {
  // Revive passes the prototype's default animation, whose text may be missing; the current
  // animation then goes on.
  if (name == nullptr) return;
  mAnimationName = BLString(name);
  // The choosers' own animations keep a pending collapse (EPerson::SetAnimation ends it).
  EGenericObject::SetAnimation(mAnimationName, true, false, false);
}

void EPerson::PlayDyingAnim() {
  // The collapse plays to its end first.
  if (mLyingPending) return;
  mNeedsIdleAnim = false;
  if (IsRescueDog() || IsAnimal()) {
    // A dying animal lies down by "die", which turns into "dead" when it ends.
    if (!(mAnimationName == BLString("die"))) PlayPersonAnimation("dead");
    return;
  }
  if (GetRoleType() == PRT_DROWNING) {
    PlayPersonAnimation("drown3");
    return;
  }
  // A person in a container keeps its present pose.
  if (IsInContainer()) return;
  if (mInWater) {
    PlayPersonAnimation("drown3");
    return;
  }
  char name[32];
  // Picks one of "unconscious01" to "unconscious03".
  std::snprintf(name, sizeof(name), "unconscious0%i", 1 + BLRand15() % 3);
  PlayPersonAnimation(name);
}

// The animation's name counts as well as the role: anybody PlayDyingAnim has put into "drown3" is
// drowning until the animation changes, and FindPatient passes over them.
bool EPerson::IsDrowning() const {
  if (GetRoleType() == PRT_DROWNING) return true;
  const char* name = mAnimationName.GetText();
  return name != nullptr && std::string(name).find("drown") != std::string::npos;
}

void EPerson::SetBleeding(bool on) {
  mBloodPuddle = on;
  // In the game the flag merely waits for BecomeInjured; in the editor an injured person gets its
  // spot at once, already grown.
  if (on && GetSceneEditor().Exists() && mInjuryState > 0 && BleedsFrom(mInjuryReason)) PlaceBloodSpot(32.0f, true);
}

float EPerson::GetLifeFraction() const {
  // Two scales: down to zero it is the share of the maximum life, below zero the share of the
  // dying time left. If kDeadLife were -40, a life of -10 would give 0.75 and -40 would give 0, so
  // the value jumps up when the life drops below zero.
  if (mLife < 0.0f) return 1.0f + mLife / -kDeadLife;
  return mMaxLife > 0.0f ? mLife / mMaxLife : 0.0f;
}

// ------------------------------------------------------------------------------------------
// Picking boxes
// ------------------------------------------------------------------------------------------

void EPerson::SetLyingTraceBox(bool force) {
  if (!force && (mTraceBoxLying || (mFlags & OF_BLOCKED) != 0)) return;
  // The standing box turned by 90 degrees about the y axis around its centre: the height lies
  // along x, the width becomes the thickness above the ground.
  const eng::Vec3 low = GetBoxMin() - mPosition;
  const eng::Vec3 high = GetBoxMax() - mPosition;
  // A box of x -20 to 20, y -15 to 15 and z 0 to 180 has centre 0 and half height 90; it becomes x
  // -90 to 90, y -15 to 15 and z 0 to 40. The corners are relative to the person's position.
  const float centreX = 0.5f * (low.x + high.x);
  const float halfHeight = 0.5f * (high.z - low.z);
  mTraceByBox = true;
  mTraceBoxMin = {centreX - halfHeight, low.y, 0.0f};
  mTraceBoxMax = {centreX + halfHeight, high.y, high.x - low.x};
  // Keeps SetStandingTraceBox from putting the upright box back over the lying one.
  mTraceBoxLying = true;
}

void EPerson::SetStandingTraceBox() {
  if (mTraceBoxLying || (mFlags & OF_BLOCKED) != 0) return;
  eng::Vec3 low = GetBoxMin() - mPosition;
  eng::Vec3 high = GetBoxMax() - mPosition;
  // A running person is easier to hit with a wider box.
  mTraceByBox = mMoveStepped && mCurrentSpeed > kFastPickSpeed;
  if (mTraceByBox) {
    const float centreX = 0.5f * (low.x + high.x);
    // One and a half widths to each side make the box three times as wide: x from -20 to 20
    // becomes -60 to 60.
    const float halfWidth = 1.5f * (high.x - low.x);
    low.x = centreX - halfWidth;
    high.x = centreX + halfWidth;
  }
  mTraceBoxMin = low;
  mTraceBoxMax = high;
}

// ------------------------------------------------------------------------------------------
// Dropping everything and the stretcher team
// ------------------------------------------------------------------------------------------

void EPerson::PutDown(EGenericObject& object, const eng::Vec3& near) {
  // A failed search leaves nothing usable in the point: the object stays where it was given.
  eng::Vec3 point = near;
  if (!GetSceneRouteFinder().FindFreePosition(&object, point, kPutDownRadius, 0.0f, 0)) point = near;
  object.SetTransformAndPlace(point, object.mRotation);
}

// Just undoes the links on both sides; placing the carried person is left to the caller, which
// does it with PutDown afterwards.
void EPerson::DetachCarried(EGenericObject& carried) {
  // The carried person rides in the carrier as its container; the carrier's follower code lets
  // go of the carried-person identifier.
  carried.SetContainer(nullptr, false);
  carried.SetAttachedTo(nullptr);
  DetachObject(&carried);
  mLinkedID1 = -1;
}

void EPerson::DropEverything() {
  if (InGame()) SetEquipment(EQUIP_NONE);
  if (!InGame()) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;

  if (EPerson* carried = FindScenePerson(GetCarriedPersonID())) {
    DetachCarried(*carried);
    PutDown(*carried, mPosition);
    carried->PlayLyingAnim();
  } else {
    // The identifier is cleared even if its person can no longer be found.
    mLinkedID1 = -1;
  }

  if (mLinked) {
    // The partner may be a person, which gives up its companion with all that belongs to it, or
    // another object, where resetting the companion identifier is enough. This person's own side
    // is cleared below in either case, even when the partner is gone.
    EGenericObject* partner = mLinkedPersonId >= 0 ? scene->FindGenericObject(mLinkedPersonId) : nullptr;
    if (EPerson* guard = ToPerson(partner)) {
      guard->ReleaseCompanion();
    } else if (partner != nullptr) {
      partner->SetCompanion(-1);
    }
    mLinked = false;
    mLinkedPersonId = -1;
    if (IsCommandable()) SetControllable(true, false);
    PlayIdleAnim();
  }

  // The lines above dealt with this person being led; here it is the one who leads.
  if (mCompanionID != -1) ReleaseCompanion();

  if (mHeldObjectID != -1) {
    if (EGenericObject* held = scene->FindGenericObject(mHeldObjectID)) held->SetContainer(nullptr, false);
    mHeldObjectID = -1;
  }

  EPerson* second = nullptr;
  // The second paramedic shares the fate of the first, by the same reason, which AddInjury stored
  // beforehand. No patient is passed, since the carried person was already put down above.
  if (SplitStretcherTeam(&second, nullptr) && second != nullptr) second->Injure(mInjuryReason, true, -1);

  // Onlookers gather around the injured.
  GetWaitingPoint();
}

// Clears both ends of the link. If the companion can no longer be found, this person's own end is
// still reset.
void EPerson::ReleaseCompanion() {
  if (EPerson* companion = FindScenePerson(mCompanionID)) {
    companion->mLinked = false;
    companion->mLinkedPersonId = -1;
    if (companion->IsCommandable()) companion->SetControllable(true, false);
    companion->PlayIdleAnim();
  }
  SetCompanion(-1);
  PlayIdleAnim();
}

BLString EPerson::SingleParamedicFileName(const BLString& pairFileName) {
  std::string name = pairFileName.GetText() != nullptr ? pairFileName.GetText() : "";
  const std::size_t slash = name.find_last_of("/\\:");
  // A dot counts as the start of an extension only behind the last separator: "a.b/medic" has none
  // and becomes "a.b/medic_single.zqp".
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                    ? name.substr(dot)
                                    : std::string(".zqp");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
  // The carrying pair with a patient is "<pair>_injured": the single paramedic belongs to the
  // pair, "<pair>_single".
  constexpr const char* kInjured = "injured";
  // "medic_injured.zqp" has lost its extension by now; without "injured" and the underscore
  // "medic" remains, and the result is "medic_single.zqp".
  if (name.size() >= 7 && name.compare(name.size() - 7, 7, kInjured) == 0) {
    name.erase(name.size() - 7);
    if (!name.empty() && name.back() == '_') name.pop_back();
  }
  return BLString((name + "_single" + extension).c_str());
}

bool EPerson::SplitStretcherTeam(EPerson** second, EPerson* patient) {
  if (second != nullptr) *second = nullptr;
  // The "paramedicput" animation is what marks a person as a carrying pair. Up to the lookup of
  // the single prototype nothing has been changed, so a false result leaves the person as it was.
  if (!HasAnimation("paramedicput") || mPrototype == nullptr) return false;
  EScene* scene = EScene::Get();
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (scene == nullptr || lookup == nullptr) return false;
  const BLString singleName = SingleParamedicFileName(mPrototype->GetFileName());
  const BLWString singleWide = BLWString(singleName.GetText());
  Prototype* single = lookup->GetPrototype(singleWide);
  if (single == nullptr) return false;

  // Copied, because this person is moved next, while the stretcher and the second paramedic are
  // placed relative to the old spot.
  const eng::Vec3 origin = mPosition;
  const eng::Mat3 rotation = mRotation;
  const eng::Vec3 axisX = rotation.Column(0);
  const eng::Vec3 axisZ = rotation.Column(2);

  SetTransformAndPlace(origin + axisX * kSplitCarrierOffset, rotation);
  ChangePrototype(singleWide.GetText());

  // A missing stretcher does not stop the split: the two paramedics still part, and the patient is
  // left untouched.
  if (Prototype* stretcherPrototype = lookup->GetPrototype(BLWString(kStretcherPrototype))) {
    auto* stretcher = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(stretcherPrototype, -1));
    if (stretcher != nullptr) {
      stretcher->SetPlacement(0);
      stretcher->mHeightOffset = mHeightOffset;
      stretcher->mRotation = rotation;
      PutDown(*stretcher, origin + axisZ * kSplitStretcherOffset);
      // Reported after PutDown, so the mission sees the stretcher at its final place.
      if (EMission* mission = RunningMission()) mission->OnObjectPlaced(stretcher);
      if (patient != nullptr) {
        patient->SetContainer(stretcher, false);
        patient->SetTransformAndPlace(stretcher->mPosition, rotation);
      }
    }
  }

  auto* partner = new EPerson(single);
  // Gives the partner a position before it enters the scene; PutDown then looks for a free one
  // around the same point.
  partner->mPosition = origin + axisX * kSplitSecondOffset;
  partner->mRotation = rotation;
  scene->AddActor(partner, false);
  PutDown(*partner, origin + axisX * kSplitSecondOffset);
  if (second != nullptr) *second = partner;
  return true;
}
