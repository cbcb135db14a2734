// Linking a person to its holder and releasing it.
#include "game/actions/link_actions.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/unit_action_support.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace link_actions {

// A person with no action, or with an interruptible one, may be given a new action. Ragdoll and
// physics-driven persons are refused first, whatever their action says. UpdateDog asks this before
// it replaces the handler's action.
bool MayPushOn(const EGenericObject& person) {
  if (person.mRagdoll || person.mPhysicsDriven) return false;
  const EAction* head = person.GetCurrentAction();
  return head == nullptr || head->IsInterruptible();
}

// The step goes from the person's own position, straight away from the holder, and the result
// takes the holder's height. The direction is normalised in 3D, so a height difference shortens
// the step on the ground: an offset of (300, 0, 400) has length 500 and moves the person 0.6 *
// kReleaseStep along x.
eng::Vec3 ReleasePlace(const EGenericObject& holder, const EGenericObject& person) {
  eng::Vec3 direction = person.mPosition - holder.mPosition;
  const float length = direction.Length();
  if (length < kReleaseMinDistance) {
    // A person standing on its holder: the holder's forward axis (normalising the zero vector
    // would put the person at a place of NaNs).
    direction = holder.mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
    const float forward = direction.Length();
    // A rotation that yields a zero-length axis falls back to the world x axis, which avoids a
    // division by zero.
    direction = forward > 0.0f ? direction * (1.0f / forward) : eng::Vec3{1.0f, 0.0f, 0.0f};
  } else {
    direction = direction * (1.0f / length);
  }
  return {person.mPosition.x + kReleaseStep * direction.x, person.mPosition.y + kReleaseStep * direction.y,
          holder.mPosition.z};
}

}  // namespace link_actions

namespace {

// Null for a negative id, such as the -1 that stands for no companion, without a scene, or when
// the id no longer names a person.
EPerson* LinkFindPerson(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? dynamic_cast<EPerson*>(scene->FindPerson(id)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionLinkPerson

bool EActionLinkPerson::Init(EGenericObject* owner, EGenericObject* person, bool ignoreDistance) {
  if (person == nullptr || !SetOwner(owner)) return false;
  mPersonId = person->GetId();
  mIgnoreDistance = ignoreDistance;
  return true;
}

bool EActionLinkPerson::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1), false);
}

// Here the owner is the dog and the target its handler, the reverse of the ordinary link. The dog
// only pushes a link action onto the handler, whose own Update then checks kLinkReach and does the
// linking.
EActionResult EActionLinkPerson::UpdateDog(EPerson& dog, EPerson& handler, float distance) {
  auto* role = dynamic_cast<PersonRoleSquad*>(dog.GetRole());
  if (role == nullptr) return AR_FAILED;
  if (distance > link_actions::kDogReach) {
    // A dog too far away goes back to searching before the action fails.
    role->mDogState = PersonRoleSquad::kDogSearching;
    return AR_FAILED;
  }
  // The handler takes the dog on the leash in its own update.
  if (link_actions::MayPushOn(handler))
    handler.PushAction<EActionLinkPerson>(APM_REPLACE, static_cast<EGenericObject*>(&dog), false);
  return AR_FINISHED;
}

// Settles in a single update: every path finishes or fails, none keeps running.
EActionResult EActionLinkPerson::Update() {
  auto* owner = dynamic_cast<EPerson*>(mOwner);
  EPerson* person = LinkFindPerson(mPersonId);
  if (mOwner == nullptr || person == nullptr || person->mInjuryState > 0 || person->GetVehicleId() >= 0)
    return AR_FAILED;
  // Ignoring the distance counts as 0.
  const float distance = mIgnoreDistance ? 0.0f : mOwner->GetEdgeDistance2D(*person);
  if (mOwner->HasAnimation("bark")) {
    if (owner == nullptr) return AR_FAILED;
    return UpdateDog(*owner, *person, distance);
  }
  if (distance > link_actions::kLinkReach) return AR_FAILED;
  // Tested before anything is changed, so a person already linked keeps its holder and the owner's
  // companion is not overwritten.
  if (person->IsLinked()) return AR_FINISHED;
  // EActionUnlinkPerson later finds the person through this id.
  mOwner->SetCompanion(mPersonId);
  const bool inWater = mOwner->mInWater;
  if (!mOwner->HasCommand("CallDog")) unit_actions::PlayAnimation(*mOwner, inWater ? "swimidle" : "arrestidle");
  if (!inWater) {
    person->PlayIdleAnim();
    if (person->GetRoleType() == PRT_GANGSTER) person->ClearEquipment();
  }
  person->SetLinked(true, mOwner);
  person->SetRotation(mOwner->mRotation);
  const eng::Vec4 offset = person->GetAnchorOffset();
  // The offset is turned with the holder: (50, 0, 0) for a holder at (100, 200, 0) facing half a
  // turn round gives (50, 200, 0).
  person->SetPositionVector(mOwner->mPosition + mOwner->mRotation * eng::Vec3{offset.x, offset.y, offset.z});
  GetSceneHud().RefreshUnitInfo(mOwner);
  return AR_FINISHED;
}

EActionInfo& EActionLinkPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPersonId);
  return out;
}

bool EActionLinkPerson::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPersonId);
  archive.WriteBool(mIgnoreDistance);
  return !archive.HasFailed();
}

// Reads in the order SerializeTo writes; the locals keep both fields unchanged when the archive
// fails.
bool EActionLinkPerson::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t personId = 0;
  bool ignore = false;
  archive.ReadInt32(personId);
  archive.ReadBool(ignore);
  if (archive.HasFailed()) return false;
  mPersonId = personId;
  mIgnoreDistance = ignore;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionUnlinkPerson

EActionResult EActionUnlinkPerson::Update() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return AR_FINISHED;
  // Must be read before the companion is reset to -1 below. The reset happens even when the person
  // no longer exists.
  mPersonId = owner->mCompanionID;
  EPerson* person = LinkFindPerson(mPersonId);
  owner->SetCompanion(-1);
  if (person != nullptr) {
    person->SetLinked(false, nullptr);
    eng::Vec3 place = link_actions::ReleasePlace(*owner, *person);
    int failures = 0;
    // The radii are tried in turn until one yields a free position. If none does, the person is
    // still set down at place.
    for (float radius : link_actions::kReleaseRadii) {
      if (GetSceneRouteFinder().FindFreePosition(person, place, radius, link_actions::kReleaseClearance, 0)) break;
      ++failures;
      BLConsolePrintf("EActionUnlinkPerson::Update - FindFreePosition failed %d", failures);
    }
    person->SetPositionVector(place);
  }
  auto* dogRole = person != nullptr ? dynamic_cast<PersonRoleSquad*>(person->GetRole()) : nullptr;
  // With no person found dogRole is null, so the owner simply returns to its idle animation.
  if (owner->HasCommand("SendDog") && dogRole != nullptr) {
    dogRole->ReleaseDog(owner->mRotation);
  } else {
    owner->PlayIdleAnim();
  }
  GetSceneHud().RefreshUnitInfo(owner);
  return AR_FINISHED;
}

EActionInfo& EActionUnlinkPerson::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mPersonId);
  return out;
}
