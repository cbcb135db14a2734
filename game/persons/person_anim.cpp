// A person's animations: the moving, standing and lying choosers (the name tells what the person
// does: gait, equipment, whom it leads, carries or drags, swimming, drowning, lying hurt), the
// explicit animations of actions and scripts, the random phase of new animations, the hand
// positions that equipment and held models follow, and the occasional idle variation of a
// standing person together with the idle doctors' and engineers' own work.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "baselib/rand15.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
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
#include "game/actions/treat_actions.h"
#include "game/actions/turn_actions.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/role_squad.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"

using personimpl::FindScenePerson;
using personimpl::PersonPrototypeOf;
using personimpl::RandomFloat;

namespace {

// The running or the walking name of a pair.
const char* Gait(bool run, const char* running, const char* walking) { return run ? running : walking; }

// A person whose prototype is missing, or is no person prototype, counts as not female, so the
// choosers fall back to the plain animation names.
bool IsFemale(const EPerson& person) {
  const PersonPrototype* prototype = PersonPrototypeOf(person.mPrototype);
  return prototype != nullptr && prototype->mGender == 1;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Explicit animations and the set-up
// ------------------------------------------------------------------------------------------

void EPerson::SetAnimation(const BLString& name, bool blend, bool immediate, bool wait) {
  // Any explicit animation cancels a pending collapse and the idling state. Code that wants one of
  // these flags to survive has to restore or set it after this call, as SetupAnimations and
  // PlayIdleAnim do.
  mLyingPending = false;
  mNeedsIdleAnim = false;
  EGenericObject::SetAnimation(name, blend, immediate, wait);
}

void EPerson::SetupAnimations() {
  // Building the animations again (a new model) is no explicit animation: a collapse that is
  // still pending and the idling state stay.
  const bool lying = mLyingPending;
  // Both flags are saved before the base set-up and written back after it. OnAnimationsCreated
  // must come last: it may raise mNeedsIdleAnim, and restoring afterwards would overwrite that.
  const bool idling = mNeedsIdleAnim;
  EGenericObject::SetupAnimations();
  mLyingPending = lying;
  mNeedsIdleAnim = idling;
  OnAnimationsCreated();
}

void EPerson::OnAnimationsCreated() {
  // A person read from a savegame keeps the idling state it stored.
  const EScene* scene = EScene::Get();
  // While an archive is loading, the default animation must not raise the idling flag. A scene
  // that is making its shadow does not count as reading, and neither does having no scene at all.
  const bool reading = scene != nullptr && scene->mLoadingArchive && !scene->mMakingShadow;
  if (mPrototype != nullptr && !reading) {
    const char* standard = mPrototype->mDefaultAnimation.GetText();
    // rfind with start 0 is a prefix test: "idle" and "idlefemale" match, "swimidle" does not. The
    // null test comes first because a std::string must not be built from a null pointer.
    if (standard != nullptr && std::string(standard).rfind("idle", 0) == 0) mNeedsIdleAnim = true;
  }
  // Persons of one prototype do not move in step.
  if (mAnimControl.GetCurrentSlot() >= 0) SetAnimationPosition(RandomFloat());
}

// ------------------------------------------------------------------------------------------
// Moving
// ------------------------------------------------------------------------------------------

EPerson* EPerson::GetHostage() const {
  // mCompanionID also links dogs and arrested persons to their leader, so only the gangster role
  // makes the companion a hostage. The lookup may find nobody, and callers test for null.
  if (GetRoleType() != PRT_GANGSTER) return nullptr;
  return FindScenePerson(mCompanionID);
}

// Picks the gait first, then the animation by equipment. forceWalk wins over forceRun, and CanRun
// is asked only when neither is set.
void EPerson::UpdateMoveAnim(bool forceWalk, bool forceRun) {
  bool run = false;
  if (forceRun && !forceWalk) {
    run = true;
  } else if (!forceWalk) {
    run = CanRun();
  }
  // This stands after the gait choice so that water overrides even forceRun.
  if (mInWater) run = false;

  if (mAttachedEntity != nullptr) PlayPersonAnimation(Gait(run, "runequipped2", "walkequipped2"));
  // The switch compares the whole value, not single bits. A combination such as 64 + 128 = 192
  // matches no case and is moved as if the hands were free.
  switch (mEquipment) {
    case 1:
    case 512:
    case 2048: PlayPersonAnimation(Gait(run, "runequipped2", "walkequipped2")); break;
    // This group has its own run but shares the walk of the group above.
    case 2:
    case 4: PlayPersonAnimation(Gait(run, "runequipped5", "walkequipped2")); break;
    case 8:
    case 0x8000: PlayPersonAnimation(Gait(run, "runequipped3", "walkequipped3")); break;
    case 16:
    case 32:
    case 256:
    case 1024:
    case 4096:
    case 8192:
    case 0x10000:
    case 0x20000: PlayPersonAnimation(Gait(run, "runequipped", "walkequipped")); break;
    case 64:
    case 128: {
      PlayPersonAnimation(mEquipment == 64 ? Gait(run, "rungun", "walkgun") : Gait(run, "runrifle", "walkrifle"));
      // The hostage takes over the gait of the gangster, so the pair stays together, while its own
      // gender picks the name.
      if (EPerson* hostage = GetHostage()) {
        hostage->PlayPersonAnimation(IsFemale(*hostage) ? Gait(run, "runfemale", "walkfemale") : Gait(run, "run", "walk"));
      }
      break;
    }
    default: PlayFreeHandsMove(run); break;
  }
  // Must follow the switch, because sniffing replaces the movement chosen there. GetDogState gives
  // 0 for everyone outside the squad role, so the test fails for them.
  if (HasAnimation("bark") && GetDogState() == 3) PlayPersonAnimation("snif");
  mNeedsIdleAnim = false;
}

// The order of the tests is the priority: water, then special roles, then empty hands, a led
// companion, a held object and last a carried person. Each branch returns, so later ones may rely
// on the earlier tests having failed.
void EPerson::PlayFreeHandsMove(bool run) {
  const bool carrying = GetCarriedPersonID() != -1;
  const bool holding = mHeldObjectID != -1;
  // The ID can be set while the person is not found in the scene. Then carrying stays true and
  // carried is null, which is why each use tests the pointer.
  EPerson* carried = carrying ? FindScenePerson(GetCarriedPersonID()) : nullptr;
  if (mInWater && mCanDive) {
    if (carrying && HasAnimation("swimperson")) {
      PlayPersonAnimation("swimperson");
      if (carried != nullptr) carried->PlayPersonAnimation("swimperson02");
    } else {
      PlayPersonAnimation("swim");
    }
    return;
  }
  if (mInWater) {
    // Divers have returned above, so only persons who cannot dive get here.
    PlayPersonAnimation(DrownAnimation());
    return;
  }
  if (mRole != nullptr && mRole->IsZombie()) {
    PlayPersonAnimation("zombiewalk");
    return;
  }
  if (mRole != nullptr && mRole->IsIceSkater()) {
    PlayPersonAnimation("iceskating");
    return;
  }
  if (!carrying && !holding && mCompanionID == -1) {
    if (mCanDive) {
      PlayPersonAnimation("diverwalk");
    } else if (mAttachedEntity != nullptr) {
      PlayPersonAnimation("walk_equipped2");
    } else if (IsFemale(*this)) {
      PlayPersonAnimation(Gait(run, "runfemale", "walkfemale"));
    } else {
      PlayPersonAnimation(Gait(run, "run", "walk"));
    }
    return;
  }
  if (!carrying && !holding) {
    EPerson* companion = FindScenePerson(mCompanionID);
    if (companion != nullptr) companion->PlayPersonAnimation("walk");
    const bool animal = companion != nullptr && companion->IsAnimal();
    // The condition groups as (SendDog or animal), then the choice. A handler with the SendDog
    // command walks normally even if the companion is not found; anyone else leading a non-animal
    // plays the arrest walk.
    PlayPersonAnimation(HasCommand("SendDog") || animal ? "walk" : "arrest");
    return;
  }
  if (!carrying) {
    // With nothing carried and the companion-only case gone, a held object is certain here.
    // Someone who both carries and holds goes on to the carrying branches.
    PlayPersonAnimation("dragheavyobj");
    return;
  }
  if (mCanDive && carried != nullptr) {
    // A diver who walks ashore with a rescued person lays it down, once.
    if (!HasAction(EActionUnloadPerson::kClassName)) PushAction<EActionUnloadPerson>(APM_NEXT);
  } else if (HasAnimation("walkinjured")) {
    // Carrier and carried play matching halves of one movement, the second marked by the suffix
    // 02, so both have to be started together.
    PlayPersonAnimation("walkinjured");
    if (carried != nullptr) carried->PlayPersonAnimation("walkinjured02");
  }
  // A stretcher team walks and runs as a pair.
  if (HasAnimation("paramedicget")) PlayPersonAnimation(Gait(run, "run", "walk"));
}

// ------------------------------------------------------------------------------------------
// Standing
// ------------------------------------------------------------------------------------------

void EPerson::PlayIdleAnim() {
  // An injured person never stands idle. The early return also skips the last line of this method,
  // so the idling flag stays as PlayLyingAnim leaves it.
  if (mInjuryState > 0) {
    PlayLyingAnim();
    return;
  }
  switch (mEquipment) {
    case 1:
    case 2:
    case 4:
    case 512:
    case 2048: PlayPersonAnimation("idleequipped2"); break;
    case 8:
    case 0x8000: PlayPersonAnimation("idleequipped3"); break;
    case 16:
    case 32:
    case 256:
    case 1024:
    case 4096:
    case 8192: PlayPersonAnimation("idleequipped"); break;
    case 64:
    case 128:
      PlayPersonAnimation(mEquipment == 64 ? "idlegun" : "idlerifle");
      if (EPerson* hostage = GetHostage()) hostage->PlayPersonAnimation("idle");
      break;
    case EQUIP_NONE:
    case EQUIP_GLOVES:
    case EQUIP_HANDCUFFS: PlayFreeHandsIdle(); break;
    default: PlayPersonAnimation("idle"); break;
  }
  // Set after the animation has been started, since SetAnimation clears it. UpdateIdleVariation
  // accepts this flag in place of a finished animation.
  mNeedsIdleAnim = true;
}

void EPerson::PlayFreeHandsIdle() {
  const bool carrying = GetCarriedPersonID() != -1;
  EPerson* carried = carrying ? FindScenePerson(GetCarriedPersonID()) : nullptr;
  if (mInWater) {
    // In water the ability to dive is tested first, so a non-diver drowns even while carrying
    // someone.
    if (!mCanDive) {
      PlayPersonAnimation(DrownAnimation());
    } else if (carrying && HasAnimation("swimpersonidle")) {
      PlayPersonAnimation("swimpersonidle");
      if (carried != nullptr) carried->PlayPersonAnimation("swimpersonidle02");
    } else {
      PlayPersonAnimation("swimidle");
    }
    return;
  }
  if (mRole != nullptr && mRole->IsZombie()) {
    PlayPersonAnimation("drunkenwaiting");
    return;
  }
  // A diver on land does not hold the rescued person up: the diver stands and the other one lies.
  // This has to precede the general carrying case below.
  if (carrying && mCanDive) {
    PlayPersonAnimation("idle");
    if (carried != nullptr) carried->PlayLyingAnim();
    return;
  }
  if (carrying && HasAnimation("idleinjured")) {
    PlayPersonAnimation("idleinjured");
    if (carried != nullptr) carried->PlayPersonAnimation("idleinjured02");
    return;
  }
  if (mHeldObjectID != -1) {
    PlayPersonAnimation("idleheavyobj");
    return;
  }
  // Without an "arrestidle" animation the companion is ignored here and the person stands like
  // anyone else.
  if (mCompanionID != -1 && HasAnimation("arrestidle")) {
    EPerson* companion = FindScenePerson(mCompanionID);
    const bool animal = companion != nullptr && companion->IsAnimal();
    PlayPersonAnimation(HasCommand("SendDog") || animal ? "idle" : "arrestidle");
    if (companion != nullptr) companion->PlayPersonAnimation("idle");
    return;
  }
  if (mAttachedEntity != nullptr) {
    PlayPersonAnimation("idleequipped2");
  } else if (IsFemale(*this)) {
    PlayPersonAnimation("idlefemale");
  } else {
    PlayPersonAnimation("idle");
  }
}

// ------------------------------------------------------------------------------------------
// Lying
// ------------------------------------------------------------------------------------------

void EPerson::PlayLyingAnim() {
  // Runs for each lying person, before the branches that return early. Injury states 2 and 3 are
  // then handed to PlayDyingAnim, and the rest of the method serves the other states.
  SetLyingTraceBox(false);
  if (mInjuryState == 2 || mInjuryState == 3) {
    PlayDyingAnim();
    return;
  }
  mNeedsIdleAnim = false;
  // A collapse still pending keeps its animation; choosing a lying pose now would cut it off. The
  // idling flag is already cleared by then.
  if (mLyingPending) return;
  // Tested ahead of the general animal case, so a rescue dog plays the same "die" but its role
  // gets no OnLyingDown call.
  if (IsRescueDog()) {
    PlayPersonAnimation("die");
    return;
  }
  if (GetRoleType() == PRT_DROWNING) {
    PlayPersonAnimation(DrownAnimation());
    return;
  }
  if (IsAnimal()) {
    PlayPersonAnimation("die");
    if (mRole != nullptr) mRole->OnLyingDown();
    return;
  }
  if (mInWater) {
    PlayPersonAnimation(DrownAnimation());
    return;
  }
  if (IsContaminated()) {
    PlayPersonAnimation("layingcont");
    return;
  }
  if (IsInContainer()) {
    // On a stretcher the container is the carrying paramedic pair.
    if (EPerson* carrier = FindScenePerson(mContainerID)) {
      // If the container is not a person, the lookup fails and control falls through to the random
      // pose below.
      PlayPersonAnimation(carrier->IsParamedic() ? "layingwounded03" : "layingwounded01");
      return;
    }
  }
  // A gangster who goes down no longer leads, so the hostage stops and stands.
  if (EPerson* hostage = GetHostage()) hostage->PlayPersonAnimation("idle");
  char name[32];
  // The remainder is 0 to 2, so the pose number is 1 to 3: a draw of 7 leaves 1 and gives
  // "layingwounded02".
  std::snprintf(name, sizeof(name), "layingwounded0%i", 1 + BLRand15() % 3);
  PlayPersonAnimation(name);
}

// ------------------------------------------------------------------------------------------
// Hands and the held model
// ------------------------------------------------------------------------------------------

void EPerson::GetHandPosition(const char* bone, eng::Vec3& position, eng::Mat3& rotation) const {
  // The result is refined in steps, so the outputs are valid at every early return: first the
  // person's own placement, then that of the shown entity, and finally the bone if the model has a
  // skeleton with that joint.
  position = mPosition;
  rotation = mRotation;
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(mEntity);
  if (shown == nullptr) return;
  position = shown->GetPosition();
  rotation = shown->GetRotationMatrix();
  const eng::Model* model = shown->GetModel();
  if (model == nullptr || !model->IsSkinned() || !shown->HasSkeletalResult()) return;
  const int joint = model->GetSkeleton().FindJoint(bone);
  if (joint < 0) return;
  const eng::Mat4 frame = shown->GetBoneModelMatrix(joint);
  const eng::Mat3 boneRotation = frame.Rotation();
  // The point lies kHandReach away from the joint along the bone's own x axis, still in model
  // space. The next lines carry it into the world with the person's position and rotation.
  const eng::Vec3 local = frame.Translation() + boneRotation.Column(0) * kHandReach;
  position = mPosition + mRotation * local;
  rotation = mRotation * boneRotation;
}

void EPerson::GetRightHandPosition(eng::Vec3& position, eng::Mat3& rotation) const {
  GetHandPosition("hand_r", position, rotation);
}

void EPerson::GetLeftHandPosition(eng::Vec3& position, eng::Mat3& rotation) const {
  GetHandPosition("hand_l", position, rotation);
}

// Builds a right-handed basis whose x axis runs from the right hand to the left. For right (0,0,0)
// and left (0,2,0) direction is (0,1,0), side (-1,0,0) and top (0,0,1). The hands must not
// coincide, or there is no direction to normalise.
eng::Mat3 EPerson::HandLineBasis(const eng::Vec3& right, const eng::Vec3& left) {
  const eng::Vec3 direction = (left - right).Normalized();
  // With a line pointing straight up, the cross product with z would be zero, so y serves as the
  // helper axis.
  const eng::Vec3 up = direction == eng::Vec3{0.0f, 0.0f, 1.0f} ? eng::Vec3{0.0f, 1.0f, 0.0f} : eng::Vec3{0.0f, 0.0f, 1.0f};
  const eng::Vec3 side = up.Cross(direction).Normalized();
  const eng::Vec3 top = direction.Cross(side);
  return eng::Mat3::FromColumns(direction, side, top);
}

void EPerson::UpdateAttachedModel() {
  if (mAttachedEntity == nullptr) return;
  eng::Vec3 right;
  eng::Vec3 left;
  eng::Mat3 rightRotation;
  eng::Mat3 leftRotation;
  GetRightHandPosition(right, rightRotation);
  GetLeftHandPosition(left, leftRotation);
  mAttachedEntity->SetPosition(right);
  // The model's origin sits in the right hand, and only the two positions decide its orientation.
  // The half turn is applied in the model's own frame, so its negative x axis points to the left
  // hand.
  mAttachedEntity->SetRotationMatrix(HandLineBasis(right, left) * eng::RotationZ(std::numbers::pi_v<float>));
}

// ------------------------------------------------------------------------------------------
// Idle variations and the idle units' own work
// ------------------------------------------------------------------------------------------

bool EPerson::IsGazing() const {
  // A civilian gazer standing at its gazer spot.
  const auto* civilian = GetRoleType() == PRT_CIVILIAN ? dynamic_cast<const PersonRoleCivilian*>(mRole.get()) : nullptr;
  return civilian != nullptr && civilian->IsGazing();
}

// Outside the squad role the state reads as 0, so callers need no role test of their own.
int32_t EPerson::GetDogState() const {
  const auto* squad = GetRoleType() == PRT_SQUAD ? dynamic_cast<const PersonRoleSquad*>(mRole.get()) : nullptr;
  return squad != nullptr ? squad->mDogState : 0;
}

// Keeps two clocks: mIdleClock times the variations and restarts at each disturbance, while
// mIdleTime is reset by UpdateAutonomousWork and times the unit's own work.
void EPerson::UpdateIdleVariation() {
  const EAction* current = mActionList.GetCurrent();
  const bool resting = current == nullptr || IsWaiting();
  if (!resting || mInjuryState != 0 || mLinked || mVehicleId >= 0 || IsInContainer() || mTreated || mInWater ||
      IsAnimal() || IsRagdoll() || IsHidden() || !(IsAnimationDone() || mNeedsIdleAnim)) {
    mIdleClock = 0.0f;
    return;
  }
  const float tick = TickLength();
  mIdleClock += tick;
  mIdleTime += tick;
  if (mEquipment == EQUIP_NONE && mIdleClock > kIdleVariationDelay && RandomFloat() <= 0.01f) {
    mNeedsIdleAnim = true;
    if (IsGazing()) {
      PushAction<EActionInterruptAnim>(APM_NEXT, "gape", false);
    } else {
      char name[32];
      // About two draws in three give "idle02" to "idle06", the rest "idle10" or "idle11". A
      // second draw of 9 leaves 4 and so gives "idle06".
      if (BLRand15() % 3 < 2) {
        std::snprintf(name, sizeof(name), "idle0%i", 2 + BLRand15() % 5);
      } else {
        std::snprintf(name, sizeof(name), "idle1%i", BLRand15() % 2);
      }
      std::string chosen = name;
      // Female variants share the number and differ by suffix, as in "idle03_f".
      if (IsFemale(*this)) chosen += "_f";
      PushAction<EActionInterruptAnim>(APM_NEXT, chosen.c_str(), false);
    }
    // The clock restarts at a random offset so that persons do not fidget together. A draw of 0
    // gives -5 and lengthens the next wait by 5; a draw of 0.5 gives 0.
    mIdleClock = 10.0f * RandomFloat() - 5.0f;
  }
  UpdateAutonomousWork();
}

template <class Work>
void EPerson::GoAndWork(EGenericObject* target) {
  // The move replaces the current actions and the other two queue behind it, so the order is go,
  // turn, work. The target must not be null; the caller checks.
  MoveToObject(APM_REPLACE, target, 20, 50, 200);
  PushAction<EActionTurnTo>(APM_APPEND, target, 0.0f);
  PushAction<Work>(APM_APPEND, target);
}

void EPerson::UpdateAutonomousWork() {
  // While selected, a unit starts nothing by itself, and the full waiting time begins anew once it
  // is deselected.
  const bool selected = IsSelected();
  if (selected) {
    mIdleTime = 0.0f;
    return;
  }
  if (!(mIdleTime > 5.0f)) return;
  if (IsDoctor()) {
    // Reset before the search, so an unsuccessful one is repeated only after another full wait,
    // not on each tick.
    mIdleTime = 0.0f;
    // An idle doctor goes on to the next patient by itself when this one is healed.
    if (EPerson* patient = FindPatient(false)) {
      MoveToObject(APM_REPLACE, patient, 20, 50, 200);
      PushAction<EActionTurnTo>(APM_APPEND, static_cast<EGenericObject*>(patient), 0.0f);
      // Treating takes two further arguments, so these steps are written out instead of using
      // GoAndWork.
      PushAction<EActionTreatPerson>(APM_APPEND, static_cast<EGenericObject*>(patient), false, true);
    }
  } else if (IsEngineer()) {
    mIdleTime = 0.0f;
    if (EGenericObject* vehicle = FindRepairTarget()) GoAndWork<EActionRepair>(vehicle);
  }
}
