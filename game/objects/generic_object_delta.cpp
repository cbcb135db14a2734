// The game object's network delta: what the host sends of an object whose sync state queues it,
// field by field against the shadow copy that holds the values last sent, and what a client
// applies. Each field is a "changed" flag and, when set, its value. The route goes out in
// windows as the object drives along it.
//
// The reader reads the whole delta before it changes the object, holds every count to a cap and
// to the bits left, refuses a route piece that starts past the route the client has, and skips
// a command the registry does not know.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/use_action.h"
#include "game/actors/firehose.h"
#include "game/commands/command.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_stored.h"
#include "game/objects/prototype.h"
#include "game/objects/stored_field_io.h"
#include "game/routefinder/router_path.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "net/net_string_table.h"

namespace {

// Levels a changed field can ask for. WriteDelta returns the level gathered in out when it is only
// asked (DM_ASK), so kUrgent must stay the larger number: the calls that compute a level pass
// std::max(level, kSoft).
constexpr int kSoft = 1;
constexpr int kUrgent = 2;

// Caps of the lists a delta carries.
constexpr int32_t kMaxDeltaIds = 1 << 12;
// Together with kMaxDeltaEntries this also bounds the list of single flag changes in ReadDelta,
// which carries no count of its own: 256 * 1024 = 262144 entries.
constexpr int32_t kMaxDeltaGroups = 1 << 8;
constexpr int32_t kMaxDeltaEntries = 1 << 10;
constexpr int32_t kMaxLightChanges = 1 << 10;

// Null until SetOwnerHouseHook is called, so ReadDelta tests it before each call.
OwnerHouseHook gOwnerHouseHook = nullptr;

// Sums the absolute differences of the nine elements, so the result is not an angle. For small
// turns it grows with the angle: from the identity, a turn of 0.005 radians about one axis changes
// two elements by about 0.005 each and gives about 0.01, the limit used for sending a rotation.
float MatrixDifference(const eng::Mat3& a, const eng::Mat3& b) {
  float sum = 0.0f;
  for (int i = 0; i < 9; ++i) sum += std::fabs(a.m[i] - b.m[i]);
  return sum;
}

// Order does not count: {4, 7} and {7, 4} are the same, so a mere reordering sends nothing. The
// size test comes first because the loop only looks for a's ids in b; without it {4} would pass as
// equal to {4, 7}.
bool SameIds(const std::list<int32_t>& a, const std::list<int32_t>& b) {
  if (a.size() != b.size()) return false;
  for (int32_t id : a)
    if (std::find(b.begin(), b.end(), id) == b.end()) return false;
  return true;
}

using eng::Finite;

}  // namespace

// Replaces the hook set before; passing null turns the call off again.
void SetOwnerHouseHook(OwnerHouseHook hook) { gOwnerHouseHook = hook; }

// Returns the last node that lies at or before the distance. The loop stops at the first node
// beyond it, so node distances must not decrease along the route. With nodes at 0, 100 and 250, a
// distance of 120 gives node 1 and 250 gives node 2. A distance before the second node, a negative
// one included, gives 0, and so does an empty route, where 0 is not a valid index.
int32_t RouteNodeAtDistance(const ERouterPath& route, float distance) {
  const int32_t count = route.GetNodeCount();
  int32_t at = 0;
  for (int32_t i = 1; i < count && route.GetNode(i).distance <= distance; ++i) at = i;
  return at;
}

// Projects the point onto every segment in the x-y plane and interpolates the route distance at
// the nearest hit; height is ignored. For a segment from (0, 0) at distance 0 to (100, 0) at
// distance 100, the point (40, 30) gives t = 0.4, a squared offset of 900 and the result 40. Where
// two segments are equally near, the earlier one wins because the comparison is strict.
float RouteDistanceOf(const ERouterPath& route, const eng::Vec3& point) {
  const int32_t count = route.GetNodeCount();
  if (count == 0) return 0.0f;
  float best = std::numeric_limits<float>::max();
  float along = 0.0f;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const eng::Vec4& a = route.GetNode(i).position;
    const eng::Vec4& b = route.GetNode(i + 1).position;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // Two nodes at the same place make a segment of length 0; t = 0 avoids the division and
    // measures to its first node.
    float t = length2 > 0.0f ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / length2 : 0.0f;
    // Without the clamp a point beside the end of a segment would be measured against the endless
    // line through it, and a distance outside the segment could win.
    t = std::clamp(t, 0.0f, 1.0f);
    const float px = a.x + dx * t - point.x, py = a.y + dy * t - point.y;
    const float d2 = px * px + py * py;
    if (d2 < best) {
      best = d2;
      const float d0 = route.GetNode(i).distance, d1 = route.GetNode(i + 1).distance;
      along = d0 + (d1 - d0) * t;
    }
  }
  // A single node has no segment, so the loop did not run and the node's own distance is the
  // answer.
  if (count == 1) along = route.GetNode(0).distance;
  return along;
}

// Unlike GetDrivenRoute this does not return null: without mRoute it creates an empty mNetRoute on
// first use. WriteDelta and ReadDelta can therefore dereference the result at once, for the object
// and for its shadow copy alike.
ERouterPath* EGenericObject::GetNetRoute() {
  if (mRoute != nullptr) return static_cast<ERouterPath*>(mRoute);
  if (mNetRoute == nullptr) mNetRoute = std::make_shared<ERouterPath>();
  return mNetRoute.get();
}

// ------------------------------------------------------------------------------------------
// Writer
// ------------------------------------------------------------------------------------------

int EGenericObject::WriteDelta(BLArchive& archive, int mode) {
  // Null when there is no shadow copy or it is not an EGenericObject. Every use of the shadow
  // below is therefore guarded, either by a null test or by all, which short-circuits the
  // comparison.
  auto* shadow = dynamic_cast<EGenericObject*>(mNetShadow);
  // The base part goes first because ReadDelta also starts with Actor::ReadDelta. From here on the
  // order of the out.Item calls is the format itself: a field added, moved or made conditional
  // here needs the same change in ReadDelta.
  const int actorResult = Actor::WriteDelta(archive, mode);
  DeltaItemWriter out{archive, mode};
  const bool all = shadow == nullptr;  // without a shadow copy every field counts as changed
  // Fields 3 to 9 are left out entirely, flags included, when the object is not free. The
  // container and attachment ids are written before them so that the reader can reach the same
  // decision.
  const bool free = IsFree();

  // 1-2.
  if (out.Item(all || shadow->mContainerID != mContainerID, kUrgent)) {
    archive.WriteInt32(mContainerID);
    if (shadow != nullptr) shadow->mContainerID = mContainerID;
  }
  if (out.Item(all || shadow->mAttachedToID != mAttachedToID, kUrgent)) {
    archive.WriteInt32(mAttachedToID);
    if (shadow != nullptr) shadow->mAttachedToID = mAttachedToID;
  }

  if (free) {
    // 3: the speed; a drop to 0 waits one round (the shadow's value is negated meanwhile).
    const float sentSpeed = all ? -1.0f : shadow->mCurrentSpeed;
    // Changes up to 0.1 are not sent, and neither is the speed of an object that physics drives
    // while it is not kinematic. Without a shadow copy the comparison value is -1, so a speed of 0
    // still differs by 1 and goes out.
    bool speedChanged = std::fabs(mCurrentSpeed - sentSpeed) > 0.1f && !(mPhysicsDriven && !IsKinematic());
    // Example: 12 was sent and the object stops. This round only turns the shadow's value into
    // -12. If the speed is still 0 next round, it differs by 12 and the sent value is no longer
    // positive, so 0 goes out. If the object drives at 12 again by then, the difference is 24 and
    // 12 is sent again. Asking alone leaves the shadow's value as it is, so the wait is counted in
    // write rounds.
    if (speedChanged && !all && mCurrentSpeed == 0.0f && sentSpeed > 0.0f) {
      speedChanged = false;
      if (mode == DM_WRITE) shadow->mCurrentSpeed = -sentSpeed;
    }
    if (out.Item(speedChanged, kSoft)) {
      archive.WriteFloat(mCurrentSpeed);
      if (shadow != nullptr) shadow->mCurrentSpeed = mCurrentSpeed;
    }

    // 4: the route, in windows.
    ERouterPath& route = *GetNetRoute();
    ERouterPath* sent = shadow != nullptr ? shadow->GetNetRoute() : nullptr;
    const int32_t nodes = route.GetNodeCount();
    // The window is [first, end), and these values make it empty. The two cases below only widen
    // it with min and max, so either can trigger a send and both can share one window.
    int32_t first = nodes;
    int32_t end = 0;
    // Route distance up to which nodes have been sent. The local copy may be pulled back below; it
    // reaches mRouteExtent only in write mode, so an ask leaves no trace.
    float extent = mRouteExtent;
    if (route.IsChanged()) {
      if (mode == DM_WRITE) route.ClearChanged();
      int32_t differs = -1;
      const int32_t sentNodes = sent != nullptr ? sent->GetNodeCount() : 0;
      // Finds the first node that is new or differs from the route recorded in the shadow copy.
      // Nodes before it need not be sent again.
      for (int32_t i = 0; i < nodes && differs < 0; ++i)
        if (i >= sentNodes || !(route.GetNode(i) == sent->GetNode(i))) differs = i;
      if (differs >= 0) {
        const float at = route.GetNode(differs).distance;
        // Pulls the sent distance back to just before the changed node, so that the node and all
        // behind it count as unsent. With a change at 3000 and 4000 already sent, the extent
        // becomes 2999.99; the 0.1 added in the next test then lands on the changed node again.
        if (extent >= at) extent = at - 0.01f;
        first = differs;
        end = std::max(end, RouteNodeAtDistance(route, extent) + 1);
      }
    }
    const float along = nodes > 0 ? RouteDistanceOf(route, mPosition) : 0.0f;
    // Tops up the route once the object is within 2000 of the end of what was sent, and reaches
    // 4000 further. Example with nodes every 1000, a change at node 3 and the extent at 2999.99:
    // at 1500 along, first stays 3 and end becomes 7, so nodes 3 to 6 go out. At 500 along nothing
    // is sent yet.
    if (nodes > 0 && along + 2000.0f >= extent && route.GetLength() > extent) {
      first = std::min(first, RouteNodeAtDistance(route, extent + 0.1f));
      end = std::max(end, RouteNodeAtDistance(route, extent + 4000.0f) + 1);
    }
    const bool routeChanged = nodes > 0 && end > first;
    if (out.Item(routeChanged, kUrgent)) {
      // The index of the first node tells the reader where to cut its own route before it appends
      // the piece.
      archive.WriteInt32(first);
      route.SerializeRangeTo(archive, first, end);
      // The last node of the window marks how far the client now knows the route. The shadow copy
      // below takes the whole route nevertheless: its job is to reveal edits, while the part not
      // yet sent is tracked by this distance.
      mRouteExtent = route.GetNode(end - 1).distance;
      if (sent != nullptr) sent->Assign(route);
    } else if (mode == DM_WRITE) {
      // Keeps an extent that was pulled back even though no window went out. The changed flag is
      // already cleared, so this is what makes the changed nodes go out once the object comes
      // near.
      mRouteExtent = extent;
    }
    // A window from node 0 may be a new route, on which the old distances mean nothing, so it
    // forces the rear and front out even if their numbers did not change.
    const bool fromStart = routeChanged && first == 0;

    // 5-6: position and rotation (held while physics moves an object along a route).
    const bool held = mPhysicsMode && nodes > 0;
    // While held is set, position and rotation stay out of the delta, since the client derives
    // both from the route in DriveRoute.
    const eng::Vec3 sentPosition = all ? eng::Vec3{} : shadow->mPosition;
    const float distance = (mPosition - sentPosition).Length();
    const bool moved = !held && (all || distance > 2.0f);
    // Moves of up to 2 units are not sent, and larger ones are soft up to 500. Beyond that they
    // are urgent, which is also the distance past which FollowNetShadow jumps instead of driving.
    if (out.Item(moved, all || distance > 500.0f ? kUrgent : kSoft)) {
      archive.WriteVec3(mPosition);
      if (shadow != nullptr) shadow->mPosition = mPosition;
    }
    const bool turned = !held && (all || MatrixDifference(mRotation, shadow->mRotation) > 0.01f);
    if (out.Item(turned, kSoft)) {
      archive.WriteVec4(RotationToQuatVector(mRotation));
      if (shadow != nullptr) shadow->mRotation = mRotation;
    }

    // 7-9.
    if (out.Item(all || fromStart || shadow->mRouteRear != mRouteRear, kUrgent)) {
      archive.WriteFloat(mRouteRear);
      if (shadow != nullptr) shadow->mRouteRear = mRouteRear;
    }
    float front = std::max(mRouteFront, mRouteRear);
    // The front is never behind the rear, and it catches up when the object's real place on the
    // route is more than 500 ahead of it. With rear 1000 and front 1200, an object at 1800 moves
    // the front to 1800, while one at 1600 leaves it at 1200.
    if (along > front + 500.0f) front = along;
    if (mode == DM_WRITE) mRouteFront = front;
    // Compares the corrected local value, not mRouteFront, so that an ask, which does not store
    // the correction, judges the same number as a write.
    if (out.Item(all || fromStart || shadow->mRouteFront != front, kUrgent)) {
      archive.WriteFloat(front);
      if (shadow != nullptr) shadow->mRouteFront = front;
    }
    if (out.Item(all || shadow->mPlacement != mPlacement, kUrgent)) {
      archive.WriteInt32(mPlacement);
      if (shadow != nullptr) shadow->mPlacement = mPlacement;
    }
  }

  // 10: the current animation.
  if (out.Item(all || shadow->mCurrentAnimation != mCurrentAnimation, kSoft)) {
    // The shadow compares the pointer, but the name is what travels, as a pointer has no meaning
    // on another machine. The two flags after it go out only together with a name change.
    const auto* animation = static_cast<const AnimationSetting*>(mCurrentAnimation);
    GetNetStringTable().WriteString(archive, animation != nullptr ? animation->mName : BLString("none"));
    archive.WriteBool(mAnimationBlend);
    archive.WriteBool(mAnimationImmediate);
    if (shadow != nullptr) shadow->mCurrentAnimation = mCurrentAnimation;
  }

  // 11-16.
  if (out.Item(all || shadow->mFlags != mFlags, kUrgent)) {
    archive.WriteInt32(static_cast<int32_t>(mFlags));
    if (shadow != nullptr) shadow->mFlags = mFlags;
  }
  if (out.Item(all || shadow->mPhysicsMode != mPhysicsMode, kUrgent)) {
    archive.WriteBool(mPhysicsMode);
    if (shadow != nullptr) shadow->mPhysicsMode = mPhysicsMode;
  }
  if (out.Item(all || shadow->mCompanionID != mCompanionID, kUrgent)) {
    archive.WriteInt32(mCompanionID);
    if (shadow != nullptr) shadow->mCompanionID = mCompanionID;
  }
  if (out.Item(all || !SameIds(mAttachedObjects, shadow->mAttachedObjects), kUrgent)) {
    archive.WriteInt32(static_cast<int32_t>(mAttachedObjects.size()));
    for (int32_t id : mAttachedObjects) archive.WriteInt32(id);
    if (shadow != nullptr) shadow->mAttachedObjects = mAttachedObjects;
  }
  if (out.Item(all || shadow->mControllable != mControllable, kUrgent)) {
    archive.WriteBool(mControllable);
    if (shadow != nullptr) shadow->mControllable = mControllable;
  }
  if (out.Item(all || shadow->mInterruptible != mInterruptible, kUrgent)) {
    archive.WriteBool(mInterruptible);
    if (shadow != nullptr) shadow->mInterruptible = mInterruptible;
  }

  // 17-18: the commands, whole or only their enabled flags.
  if (out.Item(mCommandsChanged, kUrgent)) {
    // Commands are not compared with the shadow copy: whoever changes them must raise
    // mCommandsChanged or mCommandFlagsChanged, or the clients do not hear of it. Both flags are
    // cleared only in write mode, after their field, so asking does not lose a change.
    archive.WriteInt32(mCommands.GetCount());
    for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
      archive.WriteInt32(node->mKey);
      archive.WriteInt32(static_cast<int32_t>(node->mValue.size()));
      for (const CommandEntry& entry : node->mValue) {
        // An entry without a command still writes a name and a flag, because the reader expects
        // exactly as many pairs as the count above says.
        archive.WriteString(entry.mCommand != nullptr ? entry.mCommand->GetName() : BLString());
        archive.WriteBool(entry.mEnabled);
      }
    }
  }
  if (mode == DM_WRITE) mCommandsChanged = false;
  if (out.Item(mCommandFlagsChanged, kUrgent)) {
    for (auto* node = mCommands.First(); node != nullptr; node = mCommands.Next(node)) {
      for (size_t k = 0; k < node->mValue.size(); ++k) {
        // This list has no count: a true precedes each entry and a single false ends it. An entry
        // names the group's key and the position in the group, so it refers to the command list as
        // last sent, which is why the whole list comes first.
        archive.WriteBool(true);
        archive.WriteInt32(node->mKey);
        archive.WriteInt32(static_cast<int32_t>(k));
        archive.WriteBool(node->mValue[k].mEnabled);
      }
    }
    archive.WriteBool(false);
  }
  if (mode == DM_WRITE) mCommandFlagsChanged = false;

  // 19-31.
  if (out.Item(all || shadow->mTrafficState != mTrafficState, kSoft)) {
    archive.WriteInt32(mTrafficState);
    if (shadow != nullptr) shadow->mTrafficState = mTrafficState;
  }
  if (out.Item(all || shadow->mPlayerUnit != mPlayerUnit, kUrgent)) {
    archive.WriteBool(mPlayerUnit);
    if (shadow != nullptr) shadow->mPlayerUnit = mPlayerUnit;
  }
  if (out.Item(all || shadow->mAuxByte4 != mAuxByte4, kUrgent)) {
    archive.WriteBool(mAuxByte4);
    if (shadow != nullptr) shadow->mAuxByte4 = mAuxByte4;
  }
  if (out.Item(all || shadow->mAuxValue1 != mAuxValue1, kUrgent)) {
    archive.WriteInt32(mAuxValue1);
    if (shadow != nullptr) shadow->mAuxValue1 = mAuxValue1;
  }
  if (out.Item(all || shadow->mCollision != mCollision, kUrgent)) {
    archive.WriteBool(mCollision);
    if (shadow != nullptr) shadow->mCollision = mCollision;
  }
  // Here the order counts, unlike for the attached objects: the vectors are compared directly, so
  // a reordering alone sends the list again.
  if (out.Item(all || shadow->mOwnedObjectIDs != mOwnedObjectIDs, kUrgent)) {
    archive.WriteInt32(static_cast<int32_t>(mOwnedObjectIDs.size()));
    for (int32_t id : mOwnedObjectIDs) archive.WriteInt32(id);
    if (shadow != nullptr) shadow->mOwnedObjectIDs = mOwnedObjectIDs;
  }
  if (out.Item(all || shadow->mLinkEnabled != mLinkEnabled, kUrgent)) {
    archive.WriteBool(mLinkEnabled);
    if (shadow != nullptr) shadow->mLinkEnabled = mLinkEnabled;
  }
  if (out.Item(all || shadow->mInWater != mInWater, kUrgent)) {
    archive.WriteBool(mInWater);
    if (shadow != nullptr) shadow->mInWater = mInWater;
  }
  if (out.Item(all || shadow->mLinkedID1 != mLinkedID1, kUrgent)) {
    archive.WriteInt32(mLinkedID1);
    if (shadow != nullptr) shadow->mLinkedID1 = mLinkedID1;
  }
  if (out.Item(all || shadow->mLinkedID2 != mLinkedID2, kUrgent)) {
    archive.WriteInt32(mLinkedID2);
    if (shadow != nullptr) shadow->mLinkedID2 = mLinkedID2;
  }
  if (out.Item(all || shadow->mHose != mHose, kUrgent)) {
    // The identifier stands for the pointer, with -1 for no hose; the reader looks the hose up
    // again with StoredHoseOf.
    archive.WriteInt32(mHose != nullptr ? mHose->GetId() : -1);
    if (shadow != nullptr) shadow->mHose = mHose;
  }
  if (out.Item(all || shadow->mObjectState != mObjectState, kSoft)) {
    archive.WriteInt32(mObjectState);
    if (shadow != nullptr) {
      shadow->mObjectState = mObjectState;
      // The lights of the new state are sent afresh.
      shadow->mLightStates.Clear();
      for (auto* node = mLightStates.First(); node != nullptr; node = mLightStates.Next(node))
        shadow->mLightStates.Insert(node->mKey, 0);
    }
  }
  if (out.Item(all || shadow->mFireSignalOn != mFireSignalOn, kSoft)) {
    archive.WriteBool(mFireSignalOn);
    if (shadow != nullptr) shadow->mFireSignalOn = mFireSignalOn;
  }

  // 32-33: lights.
  const bool lightsRemoved = !all && !mHasLights && shadow->mHasLights;
  // This can only be true with a shadow copy, so the block may use the shadow without a test. It
  // also drops the queued light changes, which would otherwise go out in the next field and
  // address lights the client has just destroyed.
  if (out.Item(lightsRemoved, kUrgent)) {
    shadow->mHasLights = false;
    mLightChanges.clear();
  }
  // A queue, not a comparison: each change is sent once and the queue is emptied afterwards.
  if (out.Item(!mLightChanges.empty(), kSoft)) {
    archive.WriteInt32(static_cast<int32_t>(mLightChanges.size()));
    for (const LightChange& change : mLightChanges) {
      // The type travels as a signed byte and is cast back on reading, so 200 is sent as -56 and
      // arrives as 200 again.
      archive.WriteInt8(static_cast<int8_t>(change.type));
      archive.WriteBool(change.on != 0);
    }
    mLightChanges.clear();
  }
  if (shadow != nullptr && mode == DM_WRITE) shadow->mHasLights = mHasLights;

  // 34-38.
  if (out.Item(all || shadow->mPlayerIndex != mPlayerIndex, kUrgent)) {
    archive.WriteInt32(mPlayerIndex);
    if (shadow != nullptr) shadow->mPlayerIndex = mPlayerIndex;
  }
  const uint8_t actionType = mActionList.GetCurrentTypeId();
  // Compared with the object's own mCurrentActionType, which on the host holds the type last sent
  // and on a client the one last received, so no shadow copy is needed.
  if (out.Item(actionType != mCurrentActionType, kUrgent)) {
    archive.WriteUInt8(actionType);
    mCurrentActionType = actionType;
  }
  if (out.Item(all || shadow->mOwnerHouseID != mOwnerHouseID, kUrgent)) {
    archive.WriteInt32(mOwnerHouseID);
    if (shadow != nullptr) shadow->mOwnerHouseID = mOwnerHouseID;
  }
  if (out.Item(all || shadow->mEventType != mEventType, kUrgent)) {
    archive.WriteInt32(mEventType);
    if (shadow != nullptr) shadow->mEventType = mEventType;
  }
  if (out.Item(all || shadow->mTechniquesFrozen != mTechniquesFrozen, kUrgent)) {
    archive.WriteBool(mTechniquesFrozen);
    if (shadow != nullptr) shadow->mTechniquesFrozen = mTechniquesFrozen;
  }

  // 39-41: heat and temperature.
  if (out.Item(all || (mHeatCounter < 1) != (shadow->mHeatCounter < 1), kUrgent)) {
    // Only whether the counter is below 1 is sent, not the count. On the host a step from 5 to 3
    // sends nothing and one from 1 to 0 sends true; the client then stores 0 for true and 10 for
    // false.
    archive.WriteBool(mHeatCounter < 1);
    if (shadow != nullptr) shadow->mHeatCounter = mHeatCounter;
  }
  if (mTemperatureScale > 0.0f) {
    const float sent = all ? 0.0f : shadow->mMeanTemperature;
    const float difference = std::fabs(mMeanTemperature - sent);
    const bool crossed = (mMeanTemperature < 1.0f) != (sent < 1.0f);
    int level = 0;
    // The limits scale with mTemperatureScale. At a scale of 100 a difference of 12 is urgent, 5
    // is soft and 1 is not sent. Crossing 1.0 in either direction is urgent however small the
    // step.
    if (all || crossed || difference > 0.1f * mTemperatureScale) {
      level = kUrgent;
    } else if (difference > 0.02f * mTemperatureScale) {
      level = kSoft;
    }
    // An unchanged value has level 0, which is not a level to pass on, so it is raised to kSoft
    // while the first argument says that nothing changed.
    if (out.Item(level > 0, std::max(level, kSoft))) {
      archive.WriteFloat(mMeanTemperature);
      if (shadow != nullptr) shadow->mMeanTemperature = mMeanTemperature;
    }
  }
  if (out.Item(all || shadow->mTemperatureScale != mTemperatureScale, kUrgent)) {
    archive.WriteFloat(mTemperatureScale);
    if (shadow != nullptr) shadow->mTemperatureScale = mTemperatureScale;
  }

  // 42: the progress of the use action of the person named by mUseTargetID.
  float progress = -1.0f;
  if (const EScene* scene = EScene::Get()) {
    // Without a scene, a target id above 0 or a matching person, progress stays -1, and a client
    // hides its bar for any value below 0.
    const Actor* target = mUseTargetID > 0 ? scene->FindPerson(mUseTargetID) : nullptr;
    const auto* person = dynamic_cast<const EGenericObject*>(target);
    if (person != nullptr) progress = EActionUse::ProgressOf(*person);
  }
  {
    // The comparison value -2 lies outside the real values, so without a shadow copy even -1 (no
    // progress) differs by 1 and is sent. Otherwise a step from 0.50 to 0.53 is soft and one to
    // 0.65 urgent.
    const float sent = all ? -2.0f : shadow->mProgress;
    const float difference = std::fabs(progress - sent);
    const int level = difference > 0.1f ? kUrgent : (difference > 0.02f ? kSoft : 0);
    if (out.Item(level > 0, std::max(level, kSoft))) {
      archive.WriteFloat(progress);
      if (shadow != nullptr) shadow->mProgress = progress;
    }
  }

  // 43: the burning highlight.
  const bool highlight = mBurningSynced && mDroneHighlight;
  // The shadow's mBurningSynced holds the combined value last sent, not a copy of the object's own
  // mBurningSynced. Copying the member instead would make this test wrong whenever mDroneHighlight
  // is off.
  if (out.Item(all || highlight != shadow->mBurningSynced, kUrgent)) {
    archive.WriteBool(highlight);
    if (shadow != nullptr) shadow->mBurningSynced = highlight;
  }

  // 44: the pulled object, with its offset and relative rotation (the client moves it along).
  const bool pullChanged = all || shadow->mPulledObjectID != mPulledObjectID ||
                           (mPulledObjectID >= 0 && (eng::Xyz(shadow->mAuxPosition) != eng::Xyz(mAuxPosition) ||
                                                     MatrixDifference(shadow->mAuxRotation, mAuxRotation) > 0.01f));
  if (out.Item(pullChanged, kUrgent)) {
    archive.WriteInt32(mPulledObjectID);
    // Offset and rotation follow only for a valid id, and the reader makes the same test on the id
    // it has just read. Without a pulled object, changes to the two are not compared either.
    if (mPulledObjectID >= 0) {
      archive.WriteVec3(eng::Xyz(mAuxPosition));
      archive.WriteVec4(RotationToQuatVector(mAuxRotation));
    }
    if (shadow != nullptr) {
      shadow->mPulledObjectID = mPulledObjectID;
      shadow->mAuxPosition = mAuxPosition;
      shadow->mAuxRotation = mAuxRotation;
    }
  }

  // An ask returns the level of this class's fields if there is one, else the base class's. A
  // write returns 1 if either part wrote something, but only fields of this class reset mSyncAge.
  if (mode == DM_ASK) return out.level > 0 ? out.level : actorResult;
  if (out.written) mSyncAge = 0;
  return out.written || actorResult != 0 ? 1 : 0;
}

// ------------------------------------------------------------------------------------------
// Reader
// ------------------------------------------------------------------------------------------

namespace {

// Everything a delta can carry, read before any of it is applied.
struct DeltaIn {
  // One flag per field, false until read. The apply step looks only at these, so a field that did
  // not come leaves the object's value alone.
  bool container = false, attached = false, speed = false, route = false, position = false, rotation = false,
       rear = false, front = false, placement = false, animation = false, flags = false, physicsMode = false,
       companion = false, attachedList = false, controllable = false, interruptible = false, commands = false,
       traffic = false, aux1 = false, aux4 = false, auxValue = false, collision = false, owned = false,
       linkEnabled = false, inWater = false, linked1 = false, linked2 = false, hose = false, objectState = false,
       fireSignal = false, lightsRemoved = false, lightChanges = false, player = false, actionType = false,
       ownerHouse = false, eventType = false, frozen = false, heat = false, meanTemperature = false,
       temperatureScale = false, progress = false, burning = false, pulled = false;
  int32_t containerID = 0, attachedToID = 0, routeFirst = 0, placementValue = 0, flagsValue = 0, companionID = 0,
          trafficPhase = 0, auxValue1 = 0, linkedID1 = 0, linkedID2 = 0, hoseID = -1, objectStateValue = 0,
          playerIndex = 0, ownerHouseID = 0, eventTypeValue = 0, pulledID = -1;
  float speedValue = 0, rearValue = 0, frontValue = 0, meanTemperatureValue = 0, temperatureScaleValue = 0,
        progressValue = 0;
  eng::Vec3 positionValue, pulledOffset;
  // The identity rotation, so the value stays a usable quaternion when no pulled object comes with
  // the delta.
  eng::Vec4 rotationValue, pulledRotation{0.0f, 0.0f, 0.0f, 1.0f};
  // Holds only the received piece; its node 0 belongs at index routeFirst of the full route.
  ERouterPath routeNodes;
  BLString animationName;
  bool animationBlend = false, animationImmediate = false, physicsModeValue = false, controllableValue = false,
       interruptibleValue = false, aux1Value = false, aux4Value = false, collisionValue = false, linkEnabledValue = false,
       inWaterValue = false, fireSignalValue = false, frozenValue = false, heatRunning = false, burningValue = false;
  uint8_t actionTypeValue = 0;
  std::list<int32_t> attachedIds;
  std::vector<int32_t> ownedIds;
  std::vector<std::pair<int32_t, std::vector<CommandEntry>>> commandGroups;
  struct FlagChange {
    int32_t group, index;
    bool enabled;
  };
  std::vector<FlagChange> flagChanges;
  std::vector<LightChange> lights;
};

// Gives false once the archive has failed. After an error the remaining fields are thus skipped
// without a test after each one, and the single check before the apply step catches the failure.
bool ReadFlag(BLArchive& archive) {
  bool changed = false;
  archive.ReadBool(changed);
  return changed && !archive.HasFailed();
}

}  // namespace

bool EGenericObject::ReadDelta(BLArchive& archive) {
  if (!Actor::ReadDelta(archive)) return false;
  DeltaIn d;
  if ((d.container = ReadFlag(archive))) archive.ReadInt32(d.containerID);
  if ((d.attached = ReadFlag(archive))) archive.ReadInt32(d.attachedToID);
  // Whether the object is free is judged with the container and attachment just received, as
  // the host judged it when it wrote.
  bool free = false;
  {
    // IsFree looks at the object's members, so the received ids are put in for the call and taken
    // out again. If the delta fails later, these two still hold their old values.
    const int32_t container = mContainerID;
    const int32_t attached = mAttachedToID;
    if (d.container) mContainerID = d.containerID;
    if (d.attached) mAttachedToID = d.attachedToID;
    free = IsFree();
    mContainerID = container;
    mAttachedToID = attached;
  }
  if (free) {
    if ((d.speed = ReadFlag(archive))) archive.ReadFloat(d.speedValue);
    if ((d.route = ReadFlag(archive))) {
      archive.ReadInt32(d.routeFirst);
      if (archive.HasFailed() || !d.routeNodes.SerializeFrom(archive)) return false;
      // A piece that starts past the route this client has would leave a gap.
      const int32_t have = GetNetRoute()->GetNodeCount();
      // A start equal to the node count is allowed and simply extends the route: with 5 nodes
      // known, a piece may start at 5 but not at 6.
      if (d.routeFirst < 0 || d.routeFirst > have) {
        BLConsolePrintf("?Route of object %d starts at node %d past its %d nodes", mID, d.routeFirst, have);
        archive.SetFailed();
        return false;
      }
    }
    if ((d.position = ReadFlag(archive))) archive.ReadVec3(d.positionValue);
    if ((d.rotation = ReadFlag(archive))) archive.ReadVec4(d.rotationValue);
    if ((d.rear = ReadFlag(archive))) archive.ReadFloat(d.rearValue);
    if ((d.front = ReadFlag(archive))) archive.ReadFloat(d.frontValue);
    if ((d.placement = ReadFlag(archive))) archive.ReadInt32(d.placementValue);
  }
  if ((d.animation = ReadFlag(archive))) {
    if (!GetNetStringTable().ReadString(archive, d.animationName)) return false;
    archive.ReadBool(d.animationBlend);
    archive.ReadBool(d.animationImmediate);
  }
  if ((d.flags = ReadFlag(archive))) archive.ReadInt32(d.flagsValue);
  if ((d.physicsMode = ReadFlag(archive))) archive.ReadBool(d.physicsModeValue);
  if ((d.companion = ReadFlag(archive))) archive.ReadInt32(d.companionID);
  if ((d.attachedList = ReadFlag(archive))) {
    const int32_t n = ReadCappedCount(archive, kMaxDeltaIds);
    for (int32_t i = 0; i < n && !archive.HasFailed(); ++i) {
      int32_t id = 0;
      archive.ReadInt32(id);
      d.attachedIds.push_back(id);
    }
  }
  if ((d.controllable = ReadFlag(archive))) archive.ReadBool(d.controllableValue);
  if ((d.interruptible = ReadFlag(archive))) archive.ReadBool(d.interruptibleValue);
  if ((d.commands = ReadFlag(archive))) {
    const int32_t groups = ReadCappedCount(archive, kMaxDeltaGroups);
    for (int32_t g = 0; g < groups && !archive.HasFailed(); ++g) {
      int32_t key = 0;
      archive.ReadInt32(key);
      const int32_t entries = ReadCappedCount(archive, kMaxDeltaEntries);
      std::vector<CommandEntry> list;
      for (int32_t e = 0; e < entries && !archive.HasFailed(); ++e) {
        BLString name;
        bool enabled = false;
        archive.ReadString(name);
        archive.ReadBool(enabled);
        // A name this program does not know is skipped: an entry without a command would be
        // dereferenced by every later lookup.
        if (ECommand* command = ECommandRegistry::Find(name)) list.push_back({command, enabled});
      }
      // The group is kept even if every name in it was unknown, so its key exists with an empty
      // list.
      d.commandGroups.emplace_back(key, std::move(list));
    }
  }
  // No flag is stored for this field, since an empty flagChanges already means that there is
  // nothing to apply.
  if (ReadFlag(archive)) {
    int32_t guard = 0;
    while (!archive.HasFailed()) {
      bool more = false;
      archive.ReadBool(more);
      if (!more || archive.HasFailed()) break;
      DeltaIn::FlagChange change{};
      archive.ReadInt32(change.group);
      archive.ReadInt32(change.index);
      archive.ReadBool(change.enabled);
      // With no count to check beforehand, this bound stops a list that does not end; it allows as
      // many entries as the largest command list could have.
      if (++guard > kMaxDeltaGroups * kMaxDeltaEntries) {
        archive.SetFailed();
        break;
      }
      d.flagChanges.push_back(change);
    }
  }
  if ((d.traffic = ReadFlag(archive))) archive.ReadInt32(d.trafficPhase);
  if ((d.aux1 = ReadFlag(archive))) archive.ReadBool(d.aux1Value);
  if ((d.aux4 = ReadFlag(archive))) archive.ReadBool(d.aux4Value);
  if ((d.auxValue = ReadFlag(archive))) archive.ReadInt32(d.auxValue1);
  if ((d.collision = ReadFlag(archive))) archive.ReadBool(d.collisionValue);
  if ((d.owned = ReadFlag(archive))) {
    const int32_t n = ReadCappedCount(archive, kMaxDeltaIds);
    for (int32_t i = 0; i < n && !archive.HasFailed(); ++i) {
      int32_t id = 0;
      archive.ReadInt32(id);
      d.ownedIds.push_back(id);
    }
  }
  if ((d.linkEnabled = ReadFlag(archive))) archive.ReadBool(d.linkEnabledValue);
  if ((d.inWater = ReadFlag(archive))) archive.ReadBool(d.inWaterValue);
  if ((d.linked1 = ReadFlag(archive))) archive.ReadInt32(d.linkedID1);
  if ((d.linked2 = ReadFlag(archive))) archive.ReadInt32(d.linkedID2);
  if ((d.hose = ReadFlag(archive))) archive.ReadInt32(d.hoseID);
  if ((d.objectState = ReadFlag(archive))) archive.ReadInt32(d.objectStateValue);
  if ((d.fireSignal = ReadFlag(archive))) archive.ReadBool(d.fireSignalValue);
  // The flag is the whole message here; no value follows it.
  d.lightsRemoved = ReadFlag(archive);
  if ((d.lightChanges = ReadFlag(archive))) {
    const int32_t n = ReadCappedCount(archive, kMaxLightChanges);
    for (int32_t i = 0; i < n && !archive.HasFailed(); ++i) {
      int8_t type = 0;
      bool on = false;
      archive.ReadInt8(type);
      archive.ReadBool(on);
      d.lights.push_back({static_cast<uint8_t>(type), static_cast<uint8_t>(on ? 1 : 0)});
    }
  }
  if ((d.player = ReadFlag(archive))) archive.ReadInt32(d.playerIndex);
  if ((d.actionType = ReadFlag(archive))) archive.ReadUInt8(d.actionTypeValue);
  if ((d.ownerHouse = ReadFlag(archive))) archive.ReadInt32(d.ownerHouseID);
  if ((d.eventType = ReadFlag(archive))) archive.ReadInt32(d.eventTypeValue);
  if ((d.frozen = ReadFlag(archive))) archive.ReadBool(d.frozenValue);
  if ((d.heat = ReadFlag(archive))) archive.ReadBool(d.heatRunning);
  if (mTemperatureScale > 0.0f && (d.meanTemperature = ReadFlag(archive))) archive.ReadFloat(d.meanTemperatureValue);
  if ((d.temperatureScale = ReadFlag(archive))) archive.ReadFloat(d.temperatureScaleValue);
  if ((d.progress = ReadFlag(archive))) archive.ReadFloat(d.progressValue);
  if ((d.burning = ReadFlag(archive))) archive.ReadBool(d.burningValue);
  if ((d.pulled = ReadFlag(archive))) {
    archive.ReadInt32(d.pulledID);
    if (d.pulledID >= 0) {
      archive.ReadVec3(d.pulledOffset);
      archive.ReadVec4(d.pulledRotation);
    }
  }
  if (archive.HasFailed()) return false;
  // Floats the object keeps must be numbers.
  if (!Finite(d.speedValue) || !Finite(d.rearValue) || !Finite(d.frontValue) || !Finite(d.positionValue.x) ||
      !Finite(d.positionValue.y) || !Finite(d.positionValue.z) || !Finite(d.rotationValue.x) ||
      !Finite(d.rotationValue.y) || !Finite(d.rotationValue.z) || !Finite(d.rotationValue.w) ||
      !Finite(d.meanTemperatureValue) || !Finite(d.temperatureScaleValue) || !Finite(d.progressValue) ||
      !Finite(d.pulledOffset.x) || !Finite(d.pulledOffset.y) || !Finite(d.pulledOffset.z) ||
      !Finite(d.pulledRotation.x) || !Finite(d.pulledRotation.y) || !Finite(d.pulledRotation.z) ||
      !Finite(d.pulledRotation.w)) {
    // One bad number refuses the whole delta and marks the archive as failed. A NaN let through
    // would spread into the position, the route distances and everything computed from them.
    archive.SetFailed();
    return false;
  }

  // Apply, in the order of the fields.
  auto* shadow = dynamic_cast<EGenericObject*>(mNetShadow);
  if (d.container) mContainerID = d.containerID;
  if (d.attached) mAttachedToID = d.attachedToID;
  if (d.speed) mCurrentSpeed = d.speedValue;
  if (d.route) {
    ERouterPath& route = *GetNetRoute();
    // The shadow copy takes only the piece, while the object's own route is cut at routeFirst and
    // continued with it. With 7 nodes known and a piece of 4 starting at 6, node 6 is replaced and
    // the route ends up with 10 nodes.
    if (shadow != nullptr) shadow->GetNetRoute()->Assign(d.routeNodes);
    route.Truncate(d.routeFirst);
    route.Append(d.routeNodes);
  }
  if (d.position) {
    // With a shadow copy the object is set to the target received before, and the new one becomes
    // the shadow's. FollowNetShadow then moves it from one to the other over the next ticks, so
    // the object is shown one update behind. The rotation below works the same way.
    if (shadow != nullptr) {
      mPosition = shadow->mPosition;
      shadow->mPosition = d.positionValue;
    } else {
      mPosition = d.positionValue;
    }
  }
  if (d.rotation) {
    const eng::Mat3 rotation = QuatVectorToRotation(d.rotationValue);
    if (shadow != nullptr) {
      mRotation = shadow->mRotation;
      shadow->mRotation = rotation;
    } else {
      mRotation = rotation;
    }
  }
  // The rear sets both values, and a front from the same delta then overrides its half. In the
  // other order the rear would overwrite the front just received.
  if (d.rear) mRouteRear = mRouteFront = d.rearValue;
  if (d.front) mRouteFront = d.frontValue;
  if (d.placement) mPlacement = d.placementValue;
  if (d.animation) SetAnimation(d.animationName, d.animationBlend, d.animationImmediate, false);
  if (d.flags) {
    // OnFlagsChanged needs both states, so the old flags are saved before the member is replaced.
    const uint32_t old = mFlags;
    mFlags = static_cast<uint32_t>(d.flagsValue);
    OnFlagsChanged(mFlags, old);
  }
  if (d.physicsMode) mPhysicsMode = d.physicsModeValue;
  if (d.companion) {
    // Set before the call, so that the route finder sees the object with its new companion.
    mCompanionID = d.companionID;
    GetSceneRouteFinder().UpdateObject(this);
  }
  if (d.attachedList) mAttachedObjects = d.attachedIds;
  if (d.controllable) mControllable = d.controllableValue;
  if (d.interruptible) mInterruptible = d.interruptibleValue;
  if (d.commands) {
    // The received groups replace the old ones completely. If a key comes twice, the first group
    // wins.
    mCommands.Clear();
    for (auto& [key, list] : d.commandGroups)
      if (mCommands.Find(key) == nullptr) mCommands.Insert(key, list);
  }
  // Runs after the command list is replaced, so the positions refer to the new list. A group or
  // position that does not exist is ignored.
  for (const DeltaIn::FlagChange& change : d.flagChanges) {
    auto* node = mCommands.Find(change.group);
    if (node != nullptr && change.index >= 0 && static_cast<size_t>(change.index) < node->mValue.size())
      node->mValue[static_cast<size_t>(change.index)].mEnabled = change.enabled;
  }
  if (d.traffic) {
    mTrafficState = d.trafficPhase;
    // Phases 0, 1, 2 and 3 set lamps 1, 2, 3 and 2. Phases 1 and 3 show the same lamps, but only 3
    // starts the blink timer. Any other number is stored without touching the lamps.
    switch (d.trafficPhase) {
      case 0:
        SetTrafficLamps(1);
        break;
      case 1:
        SetTrafficLamps(2);
        break;
      case 2:
        SetTrafficLamps(3);
        break;
      case 3:
        mTrafficTimer = kTrafficBlinkTime;
        SetTrafficLamps(2);
        break;
      default:
        break;
    }
  }
  // The reader calls this field aux1, but it is the mPlayerUnit that WriteDelta sends between the
  // traffic state and mAuxByte4.
  if (d.aux1) mPlayerUnit = d.aux1Value;
  if (d.aux4) mAuxByte4 = d.aux4Value;
  if (d.auxValue) mAuxValue1 = d.auxValue1;
  if (d.collision) SetCollision(d.collisionValue);
  if (d.owned) mOwnedObjectIDs = d.ownedIds;
  if (d.linkEnabled) mLinkEnabled = d.linkEnabledValue;
  if (d.inWater) mInWater = d.inWaterValue;
  if (d.linked1) mLinkedID1 = d.linkedID1;
  if (d.linked2) {
    mLinkedID2 = d.linkedID2;
    SetFollowTarget(d.linkedID2);
  }
  // A client has the host's hoses under the host's identifiers.
  if (d.hose) mHose = StoredHoseOf(*this, d.hoseID);
  // Comes before the light changes, as on the host, so that changes sent along with a new state
  // are applied on top of it and not undone by it.
  if (d.objectState) SetBurnState(d.objectStateValue, false);
  if (d.fireSignal) FireSignal(d.fireSignalValue);
  if (d.lightsRemoved) DestroyLights();
  for (const LightChange& change : d.lights) SetLightTypeStatus(change.type, change.on != 0);
  if (d.player) mPlayerIndex = d.playerIndex;
  if (d.actionType) {
    mCurrentActionType = d.actionTypeValue;
    const EActionTypeRegistry& types = EActionTypeRegistry::Get();
    const uint8_t findPath = types.FindByName("EActionFindPath");
    const uint8_t move = types.FindByName("EActionMove");
    // Type 0 matches neither action, even if a lookup by name gave 0. A move sets only mAuxByte5,
    // a path search sets both bytes, and nothing here clears them again.
    if (d.actionTypeValue != 0 && (d.actionTypeValue == findPath || d.actionTypeValue == move)) mAuxByte5 = true;
    if (d.actionTypeValue != 0 && d.actionTypeValue == findPath) mAuxByte2 = true;
  }
  if (d.ownerHouse) {
    mOwnerHouseID = d.ownerHouseID;
    // Called after the member is set, so the hook can read the new house from the object as well
    // as from its argument.
    if (gOwnerHouseHook != nullptr) gOwnerHouseHook(*this, d.ownerHouseID);
  }
  if (d.eventType) mEventType = d.eventTypeValue;
  if (d.frozen) {
    if (d.frozenValue) {
      HideModel();
    } else {
      mTechniquesFrozen = false;
    }
  }
  if (d.heat) mHeatCounter = d.heatRunning ? 0 : 10;
  if (d.meanTemperature) mMeanTemperature = d.meanTemperatureValue;
  if (d.temperatureScale) mTemperatureScale = d.temperatureScaleValue;
  if (d.progress) mProgress = d.progressValue;
  if (d.burning) mBurningSynced = d.burningValue;
  if (d.pulled) {
    // Any negative id becomes -1. Offset and rotation then keep their old values, which matter
    // again only when a new id brings fresh ones.
    mPulledObjectID = d.pulledID < 0 ? -1 : d.pulledID;
    if (mPulledObjectID >= 0) {
      mAuxPosition = eng::Point(d.pulledOffset);
      mAuxRotation = QuatVectorToRotation(d.pulledRotation);
    }
  }
  return true;
}
