// How a person is tied to others and to places: linked to a partner (arrested, led by the hand),
// following a leader at the leader's speed, escaping along its escape path, inside an enterable
// house, in water. Around these the person's small state operations (escape marker, message
// pool, stimuli, the assigned identifiers) and the overrides of the game object that watch a
// ragdoll come to rest, place the person and answer the command questions.
#include <algorithm>

#include "baselib/rand15.h"
#include "game/actions/action_registry.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/path.h"
#include "physics/physics_entity.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

using personimpl::IsNetClient;

using personimpl::FindScenePerson;

// The object leaves the house whose id it holds (its owned list).
void LeaveOwnerHouse(EGenericObject& object) {
  // The old house is looked up through mOwnerHouseID, so this has to run before that field gets a
  // new value. A negative id, a missing scene or a house that no longer exists skips the list
  // cleanup, but the object still ends up with -1.
  EScene* scene = EScene::Get();
  EGenericObject* old = scene != nullptr && object.mOwnerHouseID >= 0 ? scene->FindGenericObject(object.mOwnerHouseID) : nullptr;
  if (old != nullptr) {
    auto& owned = old->mOwnedObjectIDs;
    owned.erase(std::remove(owned.begin(), owned.end(), object.GetId()), owned.end());
  }
  object.mOwnerHouseID = -1;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Linking and following
// ------------------------------------------------------------------------------------------

bool EPerson::IsHeldInPlace() const { return mLinked; }

// Linking a person who is already linked changes nothing, so the first partner's id stays until
// release. Release has no such guard: it clears the link and plays the idle animation even for
// someone who was not linked.
void EPerson::SetLinked(bool on, EGenericObject* partner) {
  if (on) {
    if (mLinked) return;
    mLinked = true;
    mLinkedPersonId = partner != nullptr ? partner->GetId() : -1;
    mActionList.StopAll(true);
    mActionList.Clear();
    SetControllable(false, false);
    return;
  }
  // Released: the person is free again and can be linked anew.
  mLinked = false;
  mLinkedPersonId = -1;
  // Control comes back only to a person who is commandable; others are released without it.
  if (IsCommandable()) SetControllable(true, false);
  PlayIdleAnim();
}

// Pace and keep-place flag are saved only on the step from no leader to a leader. With own speed
// 2, following A at speed 3 sets mSpeed to 3 and mOwnSpeed to 2; switching to B leaves both alone,
// and passing -1 restores 2. Ids below -1 become -1 first, because the tests compare with exactly
// that value.
void EPerson::SetFollowLeader(int32_t leaderId) {
  if (leaderId < -1) leaderId = -1;
  const bool following = mFollowLeaderId != -1;
  const bool willFollow = leaderId != -1;
  if (!following && willFollow) {
    mSavedKeepPlace = mKeepPlace;
    mKeepPlace = true;
    mOwnSpeed = mSpeed;
    // The follower keeps the pace the leader had when it set off.
    if (const EPerson* leader = FindScenePerson(leaderId)) mSpeed = leader->mSpeed;
  } else if (following && !willFollow) {
    mKeepPlace = mSavedKeepPlace;
    mSpeed = mOwnSpeed;
  }
  // The mission is told on every call, even when the leader is unchanged, and gets the id after
  // clamping.
  mFollowLeaderId = leaderId;
  if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnPersonFollow(this, leaderId);
}

void EPerson::StopFollowing() {
  // The saved values are meaningful only while a leader is set. Restoring them without this test
  // would overwrite the current speed and keep-place flag with leftovers from an earlier follow.
  if (mFollowLeaderId != -1) {
    mKeepPlace = mSavedKeepPlace;
    mSpeed = mOwnSpeed;
  }
  mFollowLeaderId = -1;
  if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnPersonFollow(this, -1);
}

// ------------------------------------------------------------------------------------------
// Escaping
// ------------------------------------------------------------------------------------------

void EPerson::SetEscaping(bool escape, bool clearActions, bool run) {
  // The path stays null when there is no scene or its name is empty. The role's state still
  // changes then, but no walk is started.
  EScene* scene = EScene::Get();
  const BLWString& name = escape ? mEscapePath : mStandardPath;
  EPath* path = nullptr;
  if (scene != nullptr && !name.IsEmpty())
    path = static_cast<EPath*>(Actor::AsKind(scene->FindPathByName(name.GetText()), AK_PATH));
  // Following ends before the role check and the early return below, so even a person without a
  // role, or one already escaping, lets go of the leader and gets their own speed back.
  if (escape) StopFollowing();
  if (mRole == nullptr) return;
  // Being in the requested state is not enough to return early; the person must also be on the
  // path that was found. Without a path the steps below run again on each call.
  if (mRole->IsEscaping() == escape && path != nullptr && mPath == path) return;
  mRole->SetEscaping(escape);
  // For behaviours 4 and 5 the marker follows the escape state. Other nonzero behaviours ask for
  // it even when escaping ends, and behaviour 0 leaves it as it is.
  if (GetRoleType() == PRT_GANGSTER && mRole->GetBehaviour() != 0) {
    const int32_t behaviour = mRole->GetBehaviour();
    ShowEscapeMarker(behaviour == 4 || behaviour == 5 ? escape : true);
  }
  if (escape && clearActions) {
    mActionList.StopAll(true);
    mActionList.Clear();
  }
  if (path != nullptr && run) SetPath(path, true, 0.0f, false);
}

void EPerson::ShowEscapeMarker(bool show) {
  // A true mWantEscapeMarker suppresses the marker, whatever the caller asks for. The person owns
  // the image, and the pointer is cleared after deletion so that a later show can create a new
  // one.
  if (!show || mWantEscapeMarker) {
    delete mEscapeMarker;
    mEscapeMarker = nullptr;
    return;
  }
  if (mEscapeMarker == nullptr) mEscapeMarker = new EScreenImage(BLWString(kEscapeMarkerTexture));
}

void EPerson::SetNoEscapeMarker(bool noMarker) {
  // The flag must be set first, because ShowEscapeMarker reads it. Passing false creates the
  // marker at once, without checking whether the person is escaping.
  mWantEscapeMarker = noMarker;
  ShowEscapeMarker(!noMarker);
}

// ------------------------------------------------------------------------------------------
// Houses and water
// ------------------------------------------------------------------------------------------

void EPerson::SetOpenHouse(EOpenHouse* house) {
  if (house == GetOccupiedHouse()) return;
  HouseOccupant::SetOpenHouse(house);
  mOwnerHouseID = house != nullptr ? house->GetId() : -1;
}

void EPerson::UpdateOpenHouse() {
  // A house of another enterable kind fails the cast and counts as being outside. The companion
  // and the carried person take over this result instead of searching for themselves.
  auto* house = dynamic_cast<EOpenHouse*>(FindEnterableHouseBelow(false));
  SetOpenHouse(house);
  if (EPerson* companion = FindScenePerson(mCompanionID)) companion->SetOpenHouse(house);
  if (EPerson* carried = FindScenePerson(GetCarriedPersonID())) carried->SetOpenHouse(house);
  EScene* scene = EScene::Get();
  EGenericObject* held = scene != nullptr && mHeldObjectID >= 0 ? scene->FindGenericObject(mHeldObjectID) : nullptr;
  if (held != nullptr) {
    // A held object moves with its holder. Going from house 3 to house 7, its id is removed from
    // 3's list, then added to 7's; if it already belongs to 7 nothing happens, which keeps the id
    // from being listed twice.
    if (house == nullptr) {
      LeaveOwnerHouse(*held);
    } else if (held->mOwnerHouseID != house->GetId()) {
      LeaveOwnerHouse(*held);
      house->mOwnedObjectIDs.push_back(held->GetId());
      held->mOwnerHouseID = house->GetId();
    }
  }
  if (house != nullptr) house->UpdateCutaway();
}

bool EPerson::IsCrossingBridge() const {
  if (IsNetClient()) {
    // The id is looked up on the first client call and kept for the rest of the run, so the action
    // type must be registered by then.
    static const uint8_t id = EActionTypeRegistry::Get().FindByName("EActionCrossBridge");
    return IsCurrentActionId(id);
  }
  return IsCurrentAction("EActionCrossBridge");
}

void EPerson::SetInWater(bool inWater) {
  // Halfway over a bridge the person is not swimming, whatever the water below says.
  if (inWater && IsCrossingBridge()) return;
  // Without this test, repeated calls with the same state would keep restarting the animation
  // choice below. In the game, a standing person who is busy with an action or inside a container
  // only has the flag changed.
  if (inWater == mInWater) return;
  mInWater = inWater;
  if (GetSceneEditor().Exists()) {
    PlayIdleAnim();
  } else if (InGame()) {
    if (mMoveStepped || mPathMoving) {
      UpdateMoveAnim(false);
    } else if (mActionList.IsEmpty() && !IsInContainer()) {
      PlayIdleAnim();
    }
  }
}

// ------------------------------------------------------------------------------------------
// Message pools
// ------------------------------------------------------------------------------------------

BLString EPerson::GetMessagePoolName() const {
  const EScene* scene = EScene::Get();
  if (mUseDefaultMessagePool) return scene != nullptr ? scene->mDefaultMessageList : BLString();
  return mMessagePool;
}

BLWString EPerson::GetRandomMessage() const {
  const EScene* scene = EScene::Get();
  const BLString pool = GetMessagePoolName();
  if (scene == nullptr || pool.IsEmpty()) return BLWString();
  const MessageList* list = scene->FindMessageList(pool.GetText());
  if (list == nullptr || list->mMessages.GetCount() == 0) return BLWString();
  // The count was checked above, so the modulo never divides by zero. A random value of 17 with 5
  // messages gives 2, and the loop counts that down to reach the third node.
  int pick = BLRand15() % list->mMessages.GetCount();
  for (auto* node = list->mMessages.GetHead(); node != nullptr; node = node->GetNext(), --pick)
    if (pick == 0) return node->mValue;
  return BLWString();
}

// The flag is a stored result, so this has to run again after the message pool changes. A missing
// scene, pool name or list gives false.
void EPerson::UpdateTableFlag() {
  const EScene* scene = EScene::Get();
  const BLString pool = GetMessagePoolName();
  const MessageList* list = scene != nullptr && !pool.IsEmpty() ? scene->FindMessageList(pool.GetText()) : nullptr;
  mTableFlag = list != nullptr && list->mFlag != 0;
}

// ------------------------------------------------------------------------------------------
// Small operations
// ------------------------------------------------------------------------------------------

void EPerson::ResetFlee() {
  mFleeLevel = 0;
  mFleeDirection = {0.0f, 0.0f, 0.0f, 1.0f};
  mFleeDistance = 0.0f;
}

void EPerson::GetStimulus(int index, EPersonStimulus& out) const {
  // An index out of range leaves out untouched, so the caller needs to initialise it.
  if (index < 0 || index >= GetStimulusCount()) return;
  out = mStimuli[static_cast<size_t>(index)];
}

bool EPerson::HasStimulus(int32_t type) const {
  return std::any_of(mStimuli.begin(), mStimuli.end(), [type](const EPersonStimulus& s) { return s.mType == type; });
}

void EPerson::UpdateTimedFlag() {
  // The end time itself still counts as active: with an end of 1000 the flag survives a call at
  // 1000 and drops at the first call after it.
  if (mTimedFlag && GetSceneGameSession().GetGameTime() > mTimedFlagEnd) mTimedFlag = false;
}

bool EPerson::IsCivilianBehaviour2() const {
  return GetRoleType() == PRT_CIVILIAN && mRole != nullptr && mRole->GetBehaviour() == 2;
}

bool EPerson::CanGiveWay() const {
  const int role = GetRoleType();
  // Only the lowest bit of mReactionMode matters here: a value of 2 passes, 3 does not.
  return (role == PRT_CIVILIAN || role == PRT_ANIMAL) && mInjuryState == 0 && !mLinked && !IsCivilianBehaviour2() &&
         !IsRagdoll() && !IsDrowning() && mAnimalCounter == 0 && (mReactionMode & 1) == 0;
}

// ------------------------------------------------------------------------------------------
// Overrides of the game object
// ------------------------------------------------------------------------------------------

void EPerson::SyncFromEntity() {
  EGenericObject::SyncFromEntity();
  if (!IsRagdoll() || mPhysicsEntity == nullptr) return;
  // Requiring at least one step keeps a ragdoll whose bodies report being asleep before the
  // simulation has moved them from ending immediately.
  const int steps = GetPhysicsStepCount();
  // A ragdoll gets up once its bodies rest, or after 500 steps of twitching.
  if ((steps > 0 && mPhysicsEntity->IsAsleep()) || steps > kRagdollMaxSteps) DisablePhysics();
}

// Only z is ever changed, and a ragdoll, kPlaceNone or a missing scene leaves it alone. The flying
// branch ignores the incoming z, while the ground lookup uses it, raised by kGroundSearchLift.
void EPerson::PlaceOnTerrain(eng::Vec3& position) const {
  EScene* scene = EScene::Get();
  if (IsRagdoll() || mPlacement == kPlaceNone || scene == nullptr) return;
  if (GetRoleType() == PRT_ANIMAL && mRole != nullptr && mRole->UsesFlightTerrain()) {
    position.z = scene->mGrid.GetTerrainHeight(position.x, position.y) + kFlyingAnimalHeight;
    return;
  }
  position.z = scene->mGrid.GetGroundHeight({position.x, position.y, position.z + kGroundSearchLift});
}

eng::Vec4 EPerson::GetAnchorOffset() const {
  // Having a "bark" animation is enough to get this offset, even when the role is not an animal.
  if (GetRoleType() == PRT_ANIMAL || HasAnimation("bark")) return {0.0f, -35.0f, 0.0f, 1.0f};
  return EGenericObject::GetAnchorOffset();
}

// Vehicle id 0 counts as being in a vehicle; only negative ids mean none. The link is tested
// separately, so control switched back on during a link does not make the person commandable.
bool EPerson::CanBeCommanded() const { return IsControllable() && mVehicleId < 0 && !mLinked; }

