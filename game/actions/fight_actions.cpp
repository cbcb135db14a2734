// Brawls and their ends: punching a person, the staged fist fight, stunning and drawing the gun.
#include "game/actions/fight_actions.h"

#include <cmath>
#include <cstdio>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "engine/math.h"
#include "game/actions/action_reading.h"
#include "game/actions/anim_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace brawl {

// The variable is looked up again on every call, so a changed rate takes effect at once. A missing
// manager, a missing variable and a value of 0 or less all give 20, so the result is always
// positive and can be used as a count of updates.
int32_t TicksPerSecond() {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* ticks = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const int32_t rate = ticks != nullptr ? ticks->GetInt() : 0;
  return rate > 0 ? rate : 20;
}

}  // namespace brawl

namespace {

// The casts come before the division: divided as integers, nearly every roll would come out as 0.
// A roll of kBLRand15Max gives exactly 1.
float BrawlRandomUnit() { return static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max); }

// Gives null without a scene, for a negative identifier, and when what is found is not an EPerson.
// The actions keep only the identifier and come here on each update, since the other person may
// disappear between two updates.
EPerson* BrawlFindPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

// Asked before an action is pushed with APM_REPLACE onto the other person.
bool BrawlMayPushOnto(const EPerson& person) { return !person.IsRagdoll() && person.IsInterruptible(); }

bool BrawlIsSquad(const EPerson& person) { return person.GetRoleType() == PRT_SQUAD; }

// An animal of the attacking behaviour fights at short reach with its own animations.
bool BrawlIsAttackingAnimal(const EPerson& person) {
  return person.IsAnimal() && person.GetAnimalBehaviour() == brawl::kAttackingAnimal;
}

// The yaw (degrees) of the owner's heading and of the direction to the point.
float BrawlYawTowards(const eng::Vec3& from, const eng::Vec3& to) {
  return eng::MatrixToEuler(eng::LookAtRotation(to - from)).x;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionFightPerson

bool EActionFightPerson::Init(EGenericObject* owner, EGenericObject* target, bool mutual, float strength,
                              bool arrestable) {
  // Both casts are tested before anything is set, so a refused Init leaves the action as it was.
  if (dynamic_cast<EPerson*>(owner) == nullptr || dynamic_cast<EPerson*>(target) == nullptr) return false;
  SetOwner(owner);
  mTargetId = target->GetId();
  mFirstUpdate = true;
  mCounter = 0;
  mTimer = 0.0f;
  mMutual = mutual;
  mStrength = strength;
  mArrestable = arrestable;
  return true;
}

// Works through its checks in a fixed order: reach, then facing, then the opening, and only then a
// blow. Each earlier stage returns by itself, so a blow falls only in an update where the owner is
// near, turned to the target and past the opening.
EActionResult EActionFightPerson::Update() {
  EPerson* target = BrawlFindPerson(mTargetId);
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (target == nullptr || owner == nullptr) return AR_FAILED;
  // Out of reach: the fight ends after a second.
  if (owner->GetEdgeDistance2D(*target) > brawl::kFightReach) {
    // The time is tested before the tick is added. With ticks of 0.25 s and a limit of 1 s, four
    // updates fill the timer and the fifth ends the fight.
    if (mTimer >= brawl::kOutOfReachSeconds) {
      owner->PlayIdleAnim();
      return AR_FINISHED;
    }
    // An update out of reach also uses up the opening: if the target comes back, the blows begin
    // without an answer being pushed.
    mFirstUpdate = false;
    mTimer += GetSceneGameSession().GetTickLength();
    return AR_RUNNING;
  }
  // Only unbroken time out of reach counts; one update within reach starts the second afresh.
  mTimer = 0.0f;
  // When the two stand almost on one spot, the direction between them says nothing useful about
  // facing, so the turn is skipped.
  if ((target->mPosition - owner->mPosition).Length() > EActionTurnTo::kReachedDistance) {
    const float heading = eng::MatrixToEuler(owner->mRotation).x;
    const float towards = BrawlYawTowards(owner->mPosition, target->mPosition);
    if (std::fabs(eng::AngleDifference(heading, towards)) > brawl::kFacingTolerance) {
      // mFirstUpdate is left alone here, so a fight that begins with a turn still gets its opening
      // afterwards.
      owner->PushAction<EActionTurnTo>(APM_NEXT, static_cast<EGenericObject*>(target), 0.0f);
      return AR_RUNNING;
    }
  }
  // The answer pushed onto the target is not mutual and has strength 1, whatever the strength of
  // this fight. The search for a running fight also keeps two fighters from replacing each other's
  // action in turn.
  if (mFirstUpdate) {
    // A target already fighting keeps its fight: several attackers each pushing a new answer
    // would restart it every tick, and it would never land a blow.
    if ((mMutual || (mArrestable && target->HasCommand("Arrest"))) && BrawlMayPushOnto(*target) &&
        target->FindAction(kClassName) == nullptr)
      target->PushAction<EActionFightPerson>(APM_REPLACE, static_cast<EGenericObject*>(owner), false, 1.0f, true);
    unit_actions::PlayAnimation(*owner, "fistfight02");
    mFirstUpdate = false;
    return AR_RUNNING;
  }
  ++mCounter;
  // A whole number from 0 to kBlowSpread - 1, scaled by the strength: a roll of 3 at strength 2
  // does 6 damage, and a roll of 0 does none.
  const float damage = static_cast<float>(BLRand15() % brawl::kBlowSpread) * mStrength;
  // A blow of the fist names nobody in the target's damage list: only stimuli with a source
  // (shots, vehicles, water) do, so that a crowd tells a police charge from an arrest's tackle.
  target->AddInjury(IR_ENERGY, damage, -1, true);
  // Tested after the blow, so a target too resistant for this strength still takes one blow before
  // the action fails. A higher strength raises the resistance that can be fought.
  if (brawl::kResistanceFactor * mStrength < target->mResistance[IR_ENERGY]) return AR_FAILED;
  // The lying animation survives the end of the action because OnEnd leaves a target with an
  // injury state above 0 alone.
  if (target->mInjuryState > 0) {
    owner->PlayIdleAnim();
    target->PlayLyingAnim();
    return AR_FINISHED;
  }
  // A target with actions of its own, such as an answering fight, is animated by those. Otherwise
  // it goes idle once its animation is done, and until then every kBecomeShotEvery-th blow plays
  // the reaction.
  if (!target->HasActions()) {
    if (target->IsAnimationDone())
      target->PlayIdleAnim();
    else if (mCounter % brawl::kBecomeShotEvery == 0)
      unit_actions::PlayAnimation(*target, "becomeshot");
  }
  return AR_RUNNING;
}

// Cleans up alike for a normal and an aborted end. The target is looked up again because it may be
// gone by now.
void EActionFightPerson::OnEnd(bool aborted) {
  (void)aborted;
  if (mOwner != nullptr) mOwner->PlayIdleAnim();
  EPerson* target = BrawlFindPerson(mTargetId);
  if (target != nullptr && !target->HasActions() && target->mInjuryState <= 0) target->PlayIdleAnim();
}

EActionInfo& EActionFightPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  return out;
}

// The order of the writes is the format: SerializeFrom must read the same fields in the same
// order, so a change here needs its twin there.
bool EActionFightPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFirstUpdate);
  archive.WriteInt32(mCounter);
  archive.WriteBool(mMutual);
  archive.WriteBool(mArrestable);
  archive.WriteFloat(mTimer);
  archive.WriteFloat(mStrength);
  return !archive.HasFailed();
}

// Everything is read into locals and copied to the members after the last check, so a failed read
// does not leave this class's fields half replaced.
bool EActionFightPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1, counter = 0;
  bool first = true, mutual = false, arrestable = true;
  float timer = 0.0f, strength = 1.0f;
  archive.ReadInt32(target);
  archive.ReadBool(first);
  archive.ReadInt32(counter);
  archive.ReadBool(mutual);
  archive.ReadBool(arrestable);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, timer) ||
      !action_reading::ReadFinite(archive, strength))
    return false;
  mTargetId = target;
  mFirstUpdate = first;
  mCounter = counter;
  mMutual = mutual;
  mArrestable = arrestable;
  mTimer = timer;
  mStrength = strength;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionFistFight

EActionFistFight::~EActionFistFight() { StopSound(); }

bool EActionFistFight::Init(EGenericObject* owner, EGenericObject* opponent, bool streetFight, float strength) {
  auto* other = dynamic_cast<EPerson*>(opponent);
  if (dynamic_cast<EPerson*>(owner) == nullptr || other == nullptr) return false;
  SetOwner(owner);
  mTargetId = other->GetId();
  mFirstUpdate = true;
  mCounter = 0;
  mDecided = false;
  mStreetFight = streetFight;
  mStrength = strength;
  const uint32_t equipment = other->GetEquipment();
  // The comparison is for equality, not for a bit: an opponent carrying a gun together with
  // something else gets 0. The value is taken once, here, and does not follow later changes of
  // equipment.
  mWeapons = equipment == EQUIP_GUN ? brawl::kWeaponGun : equipment == EQUIP_RIFLE ? brawl::kWeaponRifle : 0;
  return true;
}

// The old loop is stopped first, since its handle is about to be overwritten and could not be
// stopped afterwards. Without a sound system mSound stays 0, which means that no loop runs.
void EActionFistFight::StartSound(const EGenericObject& at) {
  StopSound();
  mSoundPending = false;
  char name[64];
  std::snprintf(name, sizeof name, brawl::kFightSound, static_cast<int>(mSoundVariant));
  const BLWString url = BLString(name).ToWide();
  if (ESoundSystem* sounds = ESoundSystem::Get())
    mSound = sounds->PlayLocalSample3D(url.GetText(), at.mPosition.x, at.mPosition.y, at.mPosition.z, true);
}

// The pending mark is cleared before the early return, so that a start still waiting after a load
// is cancelled too. A second call does nothing more.
void EActionFistFight::StopSound() {
  mSoundPending = false;
  if (mSound == 0) return;
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopLocalSample(mSound);
  mSound = 0;
}

// Runs in three phases: the opening while mFirstUpdate is set, then an exchange of blows on each
// update, and after a win (mDecided) the wait for the closing animations. The checks for a missing
// or linked opponent come before all three.
EActionResult EActionFistFight::Update() {
  EPerson* opponent = BrawlFindPerson(mTargetId);
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (opponent == nullptr || owner == nullptr || opponent->IsLinked()) return AR_FAILED;
  if (mSoundPending) StartSound(*opponent);
  const bool animal = BrawlIsAttackingAnimal(*owner);
  const float reach = animal ? brawl::kAnimalReach : brawl::kFightReach;
  const float distance = owner->GetEdgeDistance2D(*opponent);
  if (mFirstUpdate) {
    // An opponent out of reach is a failure here, before the fight has begun; later the same
    // distance ends it as finished.
    if (distance > reach || opponent->IsLinked() || opponent->mInjuryState > 0) return AR_FAILED;
    // A stunned opponent gives up at once.
    if (opponent->mTimedFlag) {
      unit_actions::PlayAnimation(*owner, animal ? "idle" : "fistfightend01");
      unit_actions::PlayAnimation(*opponent, "fistfightend02");
      StopSound();
      return AR_FINISHED;
    }
    // The turn replaces what the opponent was doing, and the animation and the labelled EActionNOP
    // are appended behind it. If the opponent may not be interrupted, the turn is left out and
    // both wait behind its present actions.
    if (BrawlMayPushOnto(*opponent))
      opponent->PushAction<EActionTurnTo>(APM_REPLACE, static_cast<EGenericObject*>(owner), 0.0f);
    unit_actions::PlayAnimation(*owner, animal ? "attack" : mStreetFight ? "streetfight01" : "fistfight01");
    opponent->PushAction<EActionSwitchAnim>(APM_APPEND, mStreetFight ? "streetfight02" : "fistfight02");
    if (EActionNOP* hold = opponent->PushAction<EActionNOP>(APM_APPEND)) hold->SetLabel(BLString(brawl::kNopLabel));
    // The variant is 1 or 2. The value 0 stays free to mean that no sound was ever chosen, which
    // SerializeFrom relies on.
    if (mSound == 0) {
      mSoundVariant = BLRand15() % 2 + 1;
      StartSound(*owner);
    }
    mFirstUpdate = false;
    return AR_RUNNING;
  }
  // The opponent got away.
  if (distance > reach) {
    owner->PlayIdleAnim();
    if (!opponent->HasActions() && opponent->mInjuryState <= 0) opponent->PlayIdleAnim();
    StopSound();
    return AR_FINISHED;
  }
  // Won: the opponent turns to the winner and stands idle.
  if (mDecided) {
    // Setting mNeedsIdleAnim below keeps this true in later updates, even while the new idle
    // animation is still playing.
    const bool settled = opponent->IsAnimationDone() || opponent->mNeedsIdleAnim;
    if (settled) {
      if (opponent->mInjuryState <= 0) {
        // The height is left at 0, so the opponent turns level and does not tilt when the winner
        // stands higher or lower.
        const eng::Vec3 towards{owner->mPosition.x - opponent->mPosition.x, owner->mPosition.y - opponent->mPosition.y,
                                0.0f};
        opponent->mRotation = eng::LookAtRotation(towards);
        opponent->mAnimationName = BLString("idle");
        opponent->SetAnimation(opponent->mAnimationName, false, true, false);
        opponent->mNeedsIdleAnim = true;
      }
      StopSound();
    }
    if (opponent->IsLinked() && opponent->mInjuryState <= 0) owner->PlayIdleAnim();
    return settled && owner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
  }
  // Fighting: both take blows.
  ++mCounter;
  const bool squad = BrawlIsSquad(*owner);
  const bool drivingAway = owner->HasCommand(brawl::kDriveAway);
  // A squad member ordered to drive away deals no blows but still takes them below.
  if (!(squad && drivingAway)) {
    // A squad member takes the full share of the opponent's maximum health on each update, anyone
    // else a random part of it: a roll of 0.5 does half a squad member's damage.
    const float share = squad ? brawl::kOpponentShare : BrawlRandomUnit() * brawl::kOpponentShare;
    opponent->AddInjury(IR_ENERGY, share * opponent->mMaxHealth, -1, true);
  }
  // Tested before the owner's own injury, so the owner is not hurt in the update that brings the
  // opponent down.
  if (opponent->mInjuryState > 0) return AR_FAILED;
  // mStrength scales what the owner suffers, not what it deals. For an owner outside the squad
  // with maximum health 100, strength 0.5 and a roll of 0.5, the damage is 25 times kOwnShare.
  const float own = squad ? brawl::kSquadOwnShare * owner->mMaxHealth * mStrength
                          : BrawlRandomUnit() * brawl::kOwnShare * owner->mMaxHealth * mStrength;
  owner->AddInjury(IR_ENERGY, own, -1, true);
  if (owner->mInjuryState > 0 || owner->IsLinked()) return AR_FAILED;
  // Every three seconds a squad member may win.
  if (mCounter == brawl::kDecisionSeconds * brawl::TicksPerSecond() && !drivingAway) {
    // The healthier squad member wins for certain; otherwise the roll gives two chances in three.
    // Owners outside the squad cannot win here, so their fights end by injury, distance or an
    // abort.
    if (squad && (owner->mHealth > opponent->mHealth || BLRand15() % 3 > 0)) {
      unit_actions::PlayAnimation(*owner, "fistfightend01");
      unit_actions::PlayAnimation(*opponent, "fistfightend02");
      StopSound();
      mDecided = true;
    }
    // After a lost roll the count starts again, and the next chance comes a full period later.
    mCounter = 0;
  }
  return AR_RUNNING;
}

// Acts only on an abort. Clearing the opponent's actions removes the animation and the EActionNOP
// queued by the opening, and with them whatever else was waiting there.
void EActionFistFight::OnEnd(bool aborted) {
  if (!aborted) return;
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  if (owner != nullptr && owner->mInjuryState <= 0) owner->PlayIdleAnim();
  EPerson* opponent = BrawlFindPerson(mTargetId);
  if (opponent != nullptr && opponent->mInjuryState <= 0 && !opponent->IsLinked()) {
    opponent->PlayIdleAnim();
    opponent->ClearActions();
  }
  StopSound();
}

EActionInfo& EActionFistFight::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  // This points into the action itself, so it must not be used after the action is gone.
  out.SetPointer(2, &mStrength);
  out.SetInt(3, mWeapons);
  return out;
}

// The sound handle is not written, as it means something only to the running sound system; the
// variant is enough to start the same loop again.
bool EActionFistFight::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFirstUpdate);
  archive.WriteInt32(mCounter);
  archive.WriteBool(mDecided);
  archive.WriteInt32(mWeapons);
  archive.WriteFloat(mStrength);
  archive.WriteBool(mStreetFight);
  archive.WriteInt32(mSoundVariant);
  return !archive.HasFailed();
}

bool EActionFistFight::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t target = -1, counter = 0, weapons = 0, variant = 0;
  bool first = true, decided = false, street = false;
  float strength = 1.0f;
  archive.ReadInt32(target);
  archive.ReadBool(first);
  archive.ReadInt32(counter);
  archive.ReadBool(decided);
  archive.ReadInt32(weapons);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, strength)) return false;
  archive.ReadBool(street);
  archive.ReadInt32(variant);
  if (archive.HasFailed()) return false;
  // Only the two fight sounds exist.
  if (variant < 0 || variant > 2) {
    // Marking the archive as failed lets later readers of it see the bad record as well.
    archive.SetFailed();
    return false;
  }
  // Must come before the members are replaced: it ends the loop this action may already be playing
  // and drops an old pending start.
  StopSound();
  mTargetId = target;
  mFirstUpdate = first;
  mCounter = counter;
  mDecided = decided;
  mWeapons = weapons;
  mStrength = strength;
  mStreetFight = street;
  mSoundVariant = variant;
  // The loop of the fight goes on at the opponent; one not read yet starts it in the next update.
  if (mSoundVariant != 0) {
    if (const EPerson* opponent = BrawlFindPerson(mTargetId))
      StartSound(*opponent);
    else
      mSoundPending = true;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionSetStunned

bool EActionSetStunned::SetOwner(EGenericObject* owner) {
  // Does the work of an Init: it notes the animation now playing, to be resumed at the end, and
  // falls back to "idle" without an owner or a name. The random delay of up to a second makes
  // persons stunned together react at different moments.
  EAction::SetOwner(owner);
  const char* playing = owner != nullptr ? unit_actions::CurrentAnimation(*owner) : "";
  mResumeAnimation = BLString(playing[0] != '\0' ? playing : "idle");
  mDelay = BrawlRandomUnit();
  mTimer = 0.0f;
  mState = 0;
  return true;
}

// Moves on by at most one state per update: set the flag, wait out the delay, hold the stun, then
// restore. Even a delay of 0 therefore takes an update of its own.
EActionResult EActionSetStunned::Update() {
  auto* person = dynamic_cast<EPerson*>(mOwner);
  if (person == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mState) {
    case 0:
      person->mTimedFlag = true;
      // The delay is part of the end time because the stun animation starts that much later.
      person->mTimedFlagEnd = GetSceneGameSession().GetGameTime() + brawl::kStunEndMargin + mDelay;
      mTimer = 0.0f;
      mState = 1;
      return AR_RUNNING;
    case 1:
      if (mTimer >= mDelay) {
        unit_actions::PlayAnimation(*person, "getblended");
        mTimer = 0.0f;
        mState = 2;
      }
      return AR_RUNNING;
    case 2:
      if (mTimer >= brawl::kStunSeconds) mState = 3;
      return AR_RUNNING;
    // Reached through state 3, but also by any other number read from an archive, so an unknown
    // state ends the stun and clears the flag.
    default:
      person->mTimedFlag = false;
      unit_actions::PlayAnimation(*person, mResumeAnimation.GetText());
      return AR_FINISHED;
  }
}

bool EActionSetStunned::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteString(mResumeAnimation);
  archive.WriteFloat(mDelay);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mState);
  return !archive.HasFailed();
}

bool EActionSetStunned::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  BLString animation;
  float delay = 0.0f, timer = 0.0f;
  int32_t state = 0;
  archive.ReadString(animation);
  if (archive.HasFailed()) return false;
  // Limits the length of the name before it is taken over; a longer one fails the whole archive.
  if (animation.GetLength() > brawl::kMaxAnimationName) {
    archive.SetFailed();
    return false;
  }
  if (!action_reading::ReadFinite(archive, delay) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(state);
  if (archive.HasFailed()) return false;
  // Keeps the rule of SetOwner that there is always an animation to go back to.
  mResumeAnimation = animation.IsEmpty() ? BLString("idle") : animation;
  mDelay = delay;
  mTimer = timer;
  mState = state;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionEquipWeapon

bool EActionEquipWeapon::Init(EGenericObject* owner, bool draw) {
  SetOwner(owner);
  mDraw = draw;
  return true;
}

// Finishes in its first update, whatever the owner is. An owner that is not a person keeps its
// equipment and is only set to idle.
EActionResult EActionEquipWeapon::Update() {
  if (auto* person = dynamic_cast<EPerson*>(mOwner)) {
    if (mDraw)
      person->SetEquipment(brawl::kGunEquipment);
    else
      person->ClearEquipment();
  }
  if (mOwner != nullptr) mOwner->PlayIdleAnim();
  return AR_FINISHED;
}

EActionInfo& EActionEquipWeapon::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mDraw ? 1 : 0);
  return out;
}

bool EActionEquipWeapon::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteBool(mDraw);
  return !archive.HasFailed();
}

// mDraw changes only after a successful read, so a failed one keeps the direction set by Init.
bool EActionEquipWeapon::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  bool draw = true;
  archive.ReadBool(draw);
  if (archive.HasFailed()) return false;
  mDraw = draw;
  return true;
}
