// Objects that follow a game object (a carried person, an object pulled behind a tow vehicle, a
// companion walking beside its handler) and the per-tick step of an object that follows a map
// path by itself.
#include <cmath>

#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action_route.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/path.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Where a carrier holds the person it carries, in its own frame: an adult, a child-sized person
// (prototype "Gender" 2), and anyone held by a diving carrier in water.
constexpr eng::Vec3 kCarriedOffset{58.0f, 0.0f, 0.0f};
constexpr eng::Vec3 kCarriedChildOffset{43.0f, 0.0f, 35.0f};
constexpr eng::Vec3 kCarriedDivingOffset{-30.0f, 0.0f, 0.0f};
constexpr int32_t kChildGender = 2;
// A carrier whose height changes by more than this puts its person down without interpolation.
constexpr float kCarriedJump = 100.0f;
// A pulled object's ground is looked for this far above the point behind the carrier; a ground
// further than this from the carrier's height is not taken.
constexpr float kPulledGroundLift = 50.0f;
constexpr float kPulledMaxStep = 50.0f;
// A companion looks for a free place this far around itself, with this clearance.
constexpr float kCompanionRadius = 100.0f;
constexpr float kCompanionClearance = 0.5f;
// The arrival radius at the end of a Forward or Backward path; Loop and PingPong paths take
// their corner distance plus the margin.
constexpr float kPathEndRadius = 100.0f;
constexpr float kPathCornerMargin = 10.0f;
// A path-end answer of 2 moves the object to a free place this far around the path's start.
constexpr float kPathRestartRadius = 50.0f;

// The object leaves the scene at its path's end: the linked objects hear of it now, and the scene
// takes it out after the tick, as it does what removes its own owner (the callers of the tick do
// not remove what it reports as finished). Told alone, a getaway car at the end of its path stood
// there for good, its thief gone with it.
void LeaveSceneAtPathEnd(EGenericObject& object) {
  object.OnRemove();
  if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(object.GetId());
}

EGenericObject* FindPersonObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EGenericObject*>(scene->FindPerson(id)) : nullptr;
}

bool IsPlayingAnimation(const EGenericObject& object, const char* name) {
  const auto* current = static_cast<const AnimationSetting*>(object.mCurrentAnimation);
  return current != nullptr && BLAnsiCompareNoCase(current->mName.GetText(), name) == 0;
}

// The last point of a lane, or false when it has none.
bool LastPoint(const Polygon* lane, eng::Vec3& point) {
  if (lane == nullptr || lane->GetPointCount() == 0) return false;
  const PolygonPoint* last = lane->GetPoint(lane->GetPointCount() - 1);
  if (last == nullptr) return false;
  point = last->Position();
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Attaching and detaching
// ------------------------------------------------------------------------------------------

void EGenericObject::AttachObject(EGenericObject* object) {
  if (object == nullptr || object == this) return;
  if (mKind == AK_PERSON && object->GetKind() == AK_PERSON) {
    mLinkedID1 = object->GetId();
    object->SetPlacement(kPlaceNone);
    return;
  }
  mAttachedObjects.push_back(object->GetId());
  object->SetAttachedTo(this);
}

void EGenericObject::DetachObject(EGenericObject* object) {
  if (object == nullptr) return;
  if (mKind == AK_PERSON && object->GetKind() == AK_PERSON) {
    // Only the person carried here is put down.
    if (mLinkedID1 != object->GetId()) return;
    object->SetPlacement(kPlaceCustom);
    object->SetHeightOffset(0.0f);
    mLinkedID1 = -1;
    return;
  }
  for (auto it = mAttachedObjects.begin(); it != mAttachedObjects.end(); ++it) {
    if (*it != object->GetId()) continue;
    mAttachedObjects.erase(it);
    object->SetAttachedTo(nullptr);
    return;
  }
}

void EGenericObject::SetCompanion(int32_t id) {
  mCompanionID = id;
  SceneRouteFinder& routes = GetSceneRouteFinder();
  routes.UpdateObject(this);
  if (id != -1) {
    eng::Vec3 free = mPosition;
    if (routes.FindFreePosition(this, free, kCompanionRadius, kCompanionClearance, 0)) SetPositionVector(free);
  }
  GetSceneHud().RefreshUnitInfo(this);
}

EGenericObject* EGenericObject::GetCarriedPerson() const { return FindPersonObject(mLinkedID1); }

EGenericObject* EGenericObject::GetCompanion() const { return FindPersonObject(mCompanionID); }

EGenericObject* EGenericObject::GetPulledObject() const {
  const EScene* scene = EScene::Get();
  return scene != nullptr && mPulledObjectID >= 0 ? scene->FindGenericObject(mPulledObjectID) : nullptr;
}

void EGenericObject::SetPulledObject(EGenericObject* object) {
  if (object == nullptr || object == this) {
    mPulledObjectID = -1;
    return;
  }
  mPulledObjectID = object->GetId();
  // The offset and the rotation relative to this object, in this object's frame.
  const eng::Mat3 inverse = mRotation.Transposed();
  const eng::Vec3 offset = inverse * (object->mPosition - mPosition);
  mAuxPosition = {offset.x, offset.y, offset.z, 1.0f};
  mAuxRotation = inverse * object->mRotation;
}

// ------------------------------------------------------------------------------------------
// Follower updates (both ticks)
// ------------------------------------------------------------------------------------------

void EGenericObject::UpdateCarriedPerson(const eng::Vec3& position, const eng::Mat3& rotation) {
  EGenericObject* carried = GetCarriedPerson();
  if (carried == nullptr || carried->IsHidden()) return;
  eng::Vec3 offset = kCarriedOffset;
  const auto* prototype = dynamic_cast<const PersonPrototype*>(carried->mPrototype);
  if (prototype != nullptr && prototype->mGender == kChildGender) offset = kCarriedChildOffset;
  if (mCanDive && mInWater) offset = kCarriedDivingOffset;
  const eng::Vec3 target = position + rotation * offset;
  const float oldOffset = carried->mHeightOffset;
  carried->SetHeightOffset(position.z);
  if (std::fabs(oldOffset - position.z) > kCarriedJump) {
    carried->SetTransform(target, rotation);
  } else {
    carried->MoveStep(target, rotation, true);
  }
  if (carried->IsSelected()) carried->PlaceSelectionRing(position);
}

void EGenericObject::UpdatePulledObject(const eng::Vec3& position, const eng::Mat3& rotation) {
  EGenericObject* pulled = GetPulledObject();
  if (pulled == nullptr) return;
  const eng::Mat3 pulledRotation = rotation * mAuxRotation;
  const float distance = eng::Vec3{mAuxPosition.x, mAuxPosition.y, mAuxPosition.z}.Length();
  const eng::Vec3 behind = position - rotation.Column(0) * distance;
  SceneGrid* grid = GetSceneGrid();
  const float ground = grid != nullptr ? grid->GetGroundHeight({behind.x, behind.y, behind.z + kPulledGroundLift})
                                       : behind.z;
  const bool absolute = pulled->mPlacement == kPlaceNone;
  const float reference = absolute ? pulled->mHeightOffset : pulled->mPosition.z;
  float bottom = 0.0f;
  if (!GetSceneRouteFinder().GetCollisionBottom(pulled, bottom)) bottom = pulled->GetBoxMin().z;
  const float lift = reference - bottom;
  float z = ground + lift;
  // On a ramp the ground behind may lie far above or below the carrier: keep to its height.
  if (std::fabs(z - position.z) > kPulledMaxStep) z = position.z + lift;
  pulled->SetHeightOffset(absolute ? z : 0.0f);
  pulled->MoveStep({behind.x, behind.y, z}, pulledRotation, true);
}

void EGenericObject::UpdateCompanion(const eng::Vec3& position, const eng::Mat3& rotation) {
  EGenericObject* companion = GetCompanion();
  // A hidden object is parked far outside the map (Hide): its companion stays where it is rather
  // than being taken out there (a barrier tape's end, hidden while the officer lays it, would
  // carry him off the map).
  if (companion == nullptr || IsHidden()) return;
  const eng::Vec4 anchor = companion->GetAnchorOffset();
  const eng::Vec3 target = position + rotation * eng::Vec3{anchor.x, anchor.y, anchor.z};
  if (IsClientSession(GetSceneGameSession())) {
    companion->SetTransformNoGrid(target, rotation);
    return;
  }
  if (companion->mPlacement != mPlacement) companion->SetPlacement(mPlacement);
  if (mPlacement == kPlaceNone) companion->SetHeightOffset(mHeightOffset);
  if (companion->IsSelected()) companion->PlaceSelectionRing(position);
  companion->MoveStep(target, rotation, true);
}

// ------------------------------------------------------------------------------------------
// Path following (host tick)
// ------------------------------------------------------------------------------------------

bool EGenericObject::FollowPath() {
  EPath* path = mPath;
  if (path == nullptr || IsHidden() || mPhysicsDriven) return false;
  if (mKind == AK_PERSON && IsHeldInPlace()) return false;
  if (mActionList.GetCount() != 0) {
    StepPathSpeed();
    return false;
  }
  // The end point: the last point of the lane being followed.
  const Polygon* first = path->GetPointList();
  const Polygon* other = path->GetOtherPointList();
  const Polygon* lane = nullptr;
  float radius = kPathEndRadius;
  switch (path->mType) {
    case EPath::kForward: lane = mPathMode ? first : other; break;
    case EPath::kBackward: lane = mPathMode ? other : first; break;
    default:
      lane = mPathMode ? first : other;
      radius = path->mBezierOffset + kPathCornerMargin;
      break;
  }
  eng::Vec3 end;
  if (LastPoint(lane, end)) {
    const float dx = mPosition.x - end.x;
    const float dy = mPosition.y - end.y;
    if (dx * dx + dy * dy <= radius * radius) {
      EMission* mission = GetSceneGameSession().GetMission();
      const int32_t answer = mission != nullptr ? mission->OnPathEnd(path, this) : 0;
      if (answer == 1) {
        LeaveSceneAtPathEnd(*this);
        return true;
      }
      if (answer == 2) {
        const eng::Vec4 start = path->GetStartPoint();
        eng::Vec3 free{start.x, start.y, start.z};
        GetSceneRouteFinder().FindFreePosition(this, free, kPathRestartRadius, 0.0f, 0);
        SetPositionVector(free);
      } else if (answer == 3) {
        SetPath(nullptr, mPathMode, mPathSpeed, false);
        return false;
      } else if (mPath == path) {
        if (path->mType == EPath::kForward || path->mType == EPath::kBackward) {
          if (path->mDeleteAtEnd) {
            LeaveSceneAtPathEnd(*this);
            return true;
          }
          SetPath(nullptr, mPathMode, mPathSpeed, false);
          return false;
        }
        if (path->mType == EPath::kPingPong) mPathMode = !mPathMode;
      }
    }
  }
  // The mission may have taken the path away.
  if (mPath == nullptr) return false;
  EActionRouteArgs args;
  args.form = EActionRouteArgs::kAlongPath;
  args.path = mPath;
  args.forward = mPathMode;
  if (IsHelicopterType(GetVehicleTypeId())) {
    PushRouteAction("EActionFlyTo", APM_APPEND, args);
    return false;
  }
  if (mKind == AK_PERSON && IsPlayingAnimation(*this, "sit")) PushAction<EActionSwitchAnim>(APM_APPEND, "standup2");
  PushRouteAction("EActionMove", APM_APPEND, args);
  return false;
}
