// Transform and placement on the ground of a game object, its bounds, its candidate placement for
// the route finder and its debug box.
//
// The setters change the logical transform and leave a placement pending; ApplyPlacement fits
// the object to the ground by its placement mode (none, axis aligned, box edges, aligned corners,
// sampled, physics drop in the editor, custom, ground corners) and every mode ends with
// UpdateAfterTransform, the follow-up shared by all changes of the transform.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/geometry.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/line_queue.h"
#include "game/actors/waiting_point.h"
#include "game/objects/fire_object_internal.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// A box of the model's local coordinates whose minimum x lies above this is empty.
constexpr float kEmptyBoxX = 3.0e38f;
// A model box that is a single point is widened by this much each way.
constexpr float kPointBoxMargin = 64.0f;
// Ground steeper than this (the z of its unit normal) tilts nothing.
constexpr float kSteepestTilt = 0.71f;
// Only this share of the angle between the resting face and the ground is turned.
constexpr float kTiltShare = 0.9f;
constexpr float kLeastTiltAngle = 0.001f;
// Mode 2's search for the lowest corner above the ground starts here.
constexpr float kBoxEdgesStart = 20000.0f;
// Mode 4 samples the ground this far apart, starting from this height.
constexpr float kSampleStep = 64.0f;
constexpr float kSampleLowest = -32000.0f;
// The terrain height beyond the map's edge.
constexpr float kOutsideMapHeight = -780.0f;

// The corners of a box, numbered as the faces below use them: 0 to 3 the top (min x min y,
// max x min y, max x max y, min x max y), 4 to 7 the bottom (min x min y, min x max y,
// max x max y, max x min y).
std::array<eng::Vec3, 8> BoxCorners(const eng::BoundingBox& box) {
  const eng::Vec3& a = box.min;
  const eng::Vec3& b = box.max;
  return {eng::Vec3{a.x, a.y, b.z}, eng::Vec3{b.x, a.y, b.z}, eng::Vec3{b.x, b.y, b.z}, eng::Vec3{a.x, b.y, b.z},
          eng::Vec3{a.x, a.y, a.z}, eng::Vec3{a.x, b.y, a.z}, eng::Vec3{b.x, b.y, a.z}, eng::Vec3{b.x, a.y, a.z}};
}

// The six faces as corner numbers, each turning so that its normal points outwards: top, bottom,
// min-x side, max-x side, max-y side, min-y side.
constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {4, 0, 3, 5}, {7, 6, 2, 1}, {5, 3, 2, 6}, {4, 7, 1, 0}};

eng::Vec3 SafeNormalized(const eng::Vec3& v) {
  const float length = v.Length();
  return length > 0.0f ? v * (1.0f / length) : eng::Vec3{};
}

bool IsDegenerate(const eng::Vec3& min, const eng::Vec3& max) { return min == max; }

// The world corners of the box for a placement.
std::array<eng::Vec3, 8> WorldCorners(const eng::BoundingBox& box, const eng::Vec3& position, const eng::Mat3& rotation) {
  std::array<eng::Vec3, 8> corners = BoxCorners(box);
  for (eng::Vec3& corner : corners) corner = rotation * corner + position;
  return corners;
}

// The face that lies lowest: the one whose normal points down the most (the first on a tie), the
// bottom when none points down.
int RestingFace(const std::array<eng::Vec3, 8>& corners, eng::Vec3& normal) {
  int resting = 1;
  float lowest = 0.0f;
  eng::Vec3 restingNormal;
  bool found = false;
  for (int face = 0; face < 6; ++face) {
    const eng::Vec3& c0 = corners[kFaces[face][0]];
    const eng::Vec3 n =
        SafeNormalized((corners[kFaces[face][1]] - c0).Cross(corners[kFaces[face][2]] - c0));
    if (n.z < 0.0f && (!found || n.z < lowest)) {
      found = true;
      lowest = n.z;
      resting = face;
      restingNormal = n;
    }
  }
  if (!found) {
    const eng::Vec3& c0 = corners[kFaces[1][0]];
    restingNormal = SafeNormalized((corners[kFaces[1][1]] - c0).Cross(corners[kFaces[1][2]] - c0));
  }
  normal = restingNormal;
  return resting;
}

// The height the object rises by when it rests on a face other than its bottom.
float RestingLift(int face, float k, const eng::BoundingBox& box) {
  switch (face) {
    case 0: return k * box.max.z;
    case 2: return -k * box.min.x;
    case 3: return k * box.max.x;
    case 4: return k * box.max.y;
    case 5: return -k * box.min.y;
    default: return 0.0f;
  }
}

// Turns the rotation so that the resting face (outward normal n) leans onto ground of normal t:
// 0.9 of the angle, only on ground flatter than the limit. The heading of the result stays the
// old one unless the object lies on an x side.
eng::Mat3 Tilt(const eng::Mat3& rotation, const eng::Vec3& n, const eng::Vec3& t, int face) {
  if (!(t.z > kSteepestTilt)) return rotation;
  const eng::Vec3 u = n * -1.0f;
  const eng::Vec3 worldAxis = u.Cross(t);
  if (!(worldAxis.Length() > 0.0f)) return rotation;
  const eng::Vec3 axis = rotation.Transposed() * SafeNormalized(worldAxis);
  const float angle = std::acos(std::clamp(u.Dot(t), -1.0f, 1.0f)) * kTiltShare;
  if (!(std::fabs(angle) > kLeastTiltAngle)) return rotation;
  eng::Mat3 turn;
  MatrixFromAxisAngle(turn, axis.x, axis.y, axis.z, angle);
  const eng::Mat3 candidate = rotation * turn;
  const eng::Vec3 current = eng::MatrixToEuler(rotation);
  eng::Vec3 angles = eng::MatrixToEuler(candidate);
  if (face != 2 && face != 3) angles.x = current.x;
  return eng::EulerToMatrix(angles);
}

}  // namespace

// ------------------------------------------------------------------------------------------
// The model's box
// ------------------------------------------------------------------------------------------

namespace {

// The local box of the entity's model; false without an entity that shows a model. A model
// without vertices answers the empty box (minimum above maximum).
bool EntityLocalBox(const eng::Entity* entity, eng::BoundingBox& box) {
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(entity);
  const eng::Model* model = shown != nullptr ? shown->GetModel() : nullptr;
  if (model == nullptr) return false;
  bool anyVertex = false;
  for (const eng::MeshData& mesh : model->GetMeshes()) anyVertex = anyVertex || !mesh.vertices.empty();
  // A model without a single vertex (the empty model) has no extent at all.
  box = anyVertex ? model->GetBounds() : eng::BoundingBox{{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                                                         {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
  return true;
}

bool IsEmptyBox(const eng::BoundingBox& box) { return !(box.min.x <= kEmptyBoxX) || box.min.x > box.max.x; }

}  // namespace

void EGenericObject::UpdateBounds() {
  eng::BoundingBox box;
  // Without any entity (no model host: tools and tests) the object keeps the bounds it has.
  if (!EntityLocalBox(mEntity, box)) return;
  ClearBox();
  if (IsEmptyBox(box)) {
    // A model without extent (the empty model): the bounds are empty, a point at the position.
    if (!mAuxByte9) SetBounds({mPosition.x, mPosition.y, mPosition.z, 1.0f}, 0.0f, 0.0f, 0.0f);
    return;
  }
  if (IsDegenerate(box.min, box.max)) {
    const eng::Vec3 margin{kPointBoxMargin, kPointBoxMargin, kPointBoxMargin};
    box.min = box.min - margin;
    box.max = box.max + margin;
  }
  // All eight corners span the box: two opposite corners alone leave a turned object's box
  // thinner than its model, and the grid, picking and culling would miss parts of it.
  for (const eng::Vec3& corner : WorldCorners(box, mPosition, mRotation)) ExtendBoxByVector(corner);
  if (mAuxByte9) return;  // the route finder gave the sphere from the collision shape
  const eng::Vec3 d = GetBoxMax() - GetBoxMin();
  const eng::Vec3 centre = (GetBoxMin() + GetBoxMax()) * 0.5f;
  SetBounds({centre.x, centre.y, centre.z, 1.0f}, d.Length() * 0.5f, std::hypot(d.x, d.y) * 0.5f, d.z);
}

// ------------------------------------------------------------------------------------------
// The placement computation
// ------------------------------------------------------------------------------------------

bool EGenericObject::ComputePlacement(int32_t mode, eng::Vec3& position, eng::Mat3& rotation, bool holdApplies) {
  SceneGrid* grid = Actor::GetSceneGrid();
  auto terrain = [grid](float x, float y) { return grid != nullptr ? grid->GetTerrainHeight(x, y) : kOutsideMapHeight; };
  auto ground = [grid](const eng::Vec3& p) { return grid != nullptr ? grid->GetGroundHeight(p) : kOutsideMapHeight; };
  // A class with a ground placement of its own (vehicles) uses it for every mode that places.
  if (mode != kPlaceNone && mode != kPlaceUsePhysics && mode != kPlaceCustom && PlacesOnGroundItself()) {
    if (holdApplies && mPlacementHold) return false;
    PlaceCustom(position, rotation);
    return true;
  }
  switch (mode) {
    case kPlaceNone:
      position.z = mHeightOffset;
      return true;
    case kPlaceAxisAligned: {
      position.z = terrain(position.x, position.y) + mHeightOffset;
      eng::Vec3 forward = SafeNormalized({rotation(0, 0), rotation(1, 0), 0.0f});
      if (forward == eng::Vec3{}) forward = {1.0f, 0.0f, 0.0f};
      rotation = eng::Mat3::FromColumns(forward, {-forward.y, forward.x, 0.0f}, {0.0f, 0.0f, 1.0f});
      return true;
    }
    case kPlaceBoxEdges: {
      eng::BoundingBox box;
      if (!EntityLocalBox(mEntity, box) || IsEmptyBox(box)) return false;
      float lowest = kBoxEdgesStart;
      for (const eng::Vec3& corner : WorldCorners(box, position, rotation))
        lowest = std::min(lowest, corner.z - ground(corner));
      position.z = position.z - lowest + mHeightOffset;
      return true;
    }
    case kPlaceAlignedCorners:
    case kPlaceGroundCorners: {
      if (holdApplies && mPlacementHold) return false;
      eng::BoundingBox box;
      if (!EntityLocalBox(mEntity, box) || IsEmptyBox(box)) return false;
      // Mode 3 stands on the terrain, mode 7 on the ground at the corner (floors count).
      auto below = [&](const eng::Vec3& corner) {
        return mode == kPlaceGroundCorners ? ground(corner) : terrain(corner.x, corner.y);
      };
      std::array<eng::Vec3, 8> corners = WorldCorners(box, position, rotation);
      eng::Vec3 n;
      const int face = RestingFace(corners, n);
      std::array<eng::Vec3, 4> p;
      for (int k = 0; k < 4; ++k) {
        const eng::Vec3& c = corners[kFaces[face][k]];
        p[k] = {c.x, c.y, below(c)};
      }
      if (s_debug.GetBool()) {
        for (int k = 0; k < 4; ++k) eng::GetLineQueue().Add(p[k], p[(k + 1) % 4], eng::Color{255, 255, 255, 255});
      }
      const eng::Vec3 t = SafeNormalized((p[2] - p[0]).Cross(p[1] - p[0]) + (p[3] - p[0]).Cross(p[2] - p[0]));
      rotation = Tilt(rotation, n, t, face);
      corners = WorldCorners(box, position, rotation);
      float sum = 0.0f;
      float highest = -3.4e38f;
      for (int k = 0; k < 4; ++k) {
        const float h = below(corners[kFaces[face][k]]);
        sum += h;
        highest = std::max(highest, h);
      }
      position.z = t.z > kSteepestTilt ? sum / 4.0f + mHeightOffset : mHeightOffset + (sum + 4.0f * highest) / 8.0f;
      position.z += RestingLift(face, -n.z, box);
      return true;
    }
    case kPlaceSampled: {
      if (holdApplies && mPlacementHold) return false;
      eng::BoundingBox box;
      if (!EntityLocalBox(mEntity, box) || IsEmptyBox(box)) return false;
      const std::array<eng::Vec3, 8> corners = WorldCorners(box, position, rotation);
      eng::Vec3 n;
      const int face = RestingFace(corners, n);
      const eng::Vec3& a = corners[kFaces[face][0]];
      const eng::Vec3 u = corners[kFaces[face][1]] - a;
      const eng::Vec3 v = corners[kFaces[face][3]] - a;
      const eng::Vec3 uu = SafeNormalized(u);
      const eng::Vec3 vv = SafeNormalized(v);
      const int countU = 1 + static_cast<int>(std::floor(u.Length() / kSampleStep));
      const int countV = 1 + static_cast<int>(std::floor(v.Length() / kSampleStep));
      float highest = kSampleLowest;
      eng::Vec3 normals;
      for (int i = 0; i < countU; ++i) {
        for (int j = 0; j < countV; ++j) {
          const eng::Vec3 at = a + uu * (static_cast<float>(i) * kSampleStep) + vv * (static_cast<float>(j) * kSampleStep);
          highest = std::max(highest, terrain(at.x, at.y));
          if (grid != nullptr) {
            const float* normal = grid->GetTerrainNormal(at.x, at.y);
            normals = normals + eng::Vec3{normal[0], normal[1], normal[2]};
          } else {
            normals = normals + eng::Vec3{0.0f, 0.0f, 1.0f};
          }
        }
      }
      rotation = Tilt(rotation, n, SafeNormalized(normals), face);
      position.z = highest + RestingLift(face, -n.z, box);
      return true;
    }
    case kPlaceCustom:
      if (holdApplies && mPlacementHold) return false;
      PlaceCustom(position, rotation);
      return true;
    default:
      return false;
  }
}

// ------------------------------------------------------------------------------------------
// Placement
// ------------------------------------------------------------------------------------------

void EGenericObject::ApplyPlacement() {
  if (!mPlacementPending || mHidden) return;
  if (mEntity == nullptr) {
    mPlacementPending = false;
    return;
  }
  // The bounds are not known yet (no model): the placement waits for them.
  if (IsDegenerate(GetBoxMin(), GetBoxMax())) return;
  const bool editor = GetSceneEditor().Exists();
  switch (mPlacement) {
    case kPlaceUsePhysics: {
      if (GetSceneGameSession().Exists() || mPrototype == nullptr || !mPrototype->HasPhysicsGeometry()) break;
      if (mPhysicsDropOffset == 0.0f && GetSceneEditor().GetActiveObject() == this) {
        // The first drop of the editor's active object starts from its place on the ground.
        const bool started = mPhysicsDropStarted;
        mPlacement = kPlaceAlignedCorners;
        ApplyPlacement();
        mPlacementPending = true;
        mPlacement = kPlaceUsePhysics;
        mPhysicsDropStarted = started;
      }
      if (mPhysicsDropStarted) {
        mPosition.z += mHeightOffset;
        mPhysicsDropOffset += mHeightOffset;
      } else {
        mPhysicsDropOffset = 0.0f;
      }
      mHeightOffset = 0.0f;
      mPhysicsDropStarted = true;
      break;
    }
    case kPlaceCustom:
      if (mPlacementHold) break;
      if (editor) mPosition.z = mHeightOffset;
      ComputePlacement(mPlacement, mPosition, mRotation, true);
      break;
    default:
      ComputePlacement(mPlacement, mPosition, mRotation, true);
      break;
  }
  UpdateAfterTransform();
}

void EGenericObject::PlaceCandidate(eng::Vec3& position, eng::Mat3& rotation) {
  if (IsDegenerate(GetBoxMin(), GetBoxMax())) return;
  switch (mPlacement) {
    case kPlaceAxisAligned:
    case kPlaceBoxEdges:
    case kPlaceAlignedCorners:
    case kPlaceSampled:
    case kPlaceCustom:
      ComputePlacement(mPlacement, position, rotation, false);
      break;
    default:
      break;
  }
}

void EGenericObject::SetPlacement(int32_t mode) {
  const eng::Vec3 reference =
      mHidden ? eng::Vec3{mHiddenPosition.x, mHiddenPosition.y, mHiddenPosition.z} : mPosition;
  if (mPlacement == kPlaceNone && mode != kPlaceNone) {
    SceneGrid* grid = Actor::GetSceneGrid();
    mHeightOffset -= grid != nullptr ? grid->GetGroundHeight(reference) : kOutsideMapHeight;
  } else if (mPlacement != kPlaceNone && mode == kPlaceNone) {
    mHeightOffset = reference.z;
  }
  mPlacement = mode;
  ApplyPlacement();
  if (mode == kPlaceUsePhysics) {
    EnablePhysics();
  } else {
    GetSceneRouteFinder().UpdateObject(this);
  }
}

// ------------------------------------------------------------------------------------------
// Setters
// ------------------------------------------------------------------------------------------

bool EGenericObject::HasGridFootprint() const {
  return mPrototype != nullptr && mPrototype->mCollision && !mPrototype->mIsParticle;
}

void EGenericObject::RefileFootprint() {
  // A hidden object keeps no footprint (a parked one would be filed at the map's edge).
  if (!HasGridFootprint() || mHidden) return;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid != nullptr && grid->RemoveObject(this, false)) grid->AddObject(this);
}

namespace {

// The owned objects of an enterable house that follow it in the editor (not those the player
// holds selected).
void ForEachHouseFollower(EGenericObject& house, const std::function<void(EGenericObject&)>& follow) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // By identifier: a follower that moves may change the house's list.
  const std::vector<int32_t> ids = house.mOwnedObjectIDs;
  for (int32_t id : ids) {
    EGenericObject* follower = scene->FindGenericObject(id);
    // Objects the player holds selected stay where the player puts them.
    if (follower == nullptr || follower == &house || follower->IsSelected()) continue;
    follow(*follower);
  }
}

}  // namespace

void EGenericObject::SetPosition(float x, float y, float z) {
  mInterpolating = false;
  const eng::Vec3 previous = mPosition;
  mPosition = {x, y, z};
  PushTransform();
  mPlacementPending = true;
  RefileFootprint();
  if (mKind == AK_OPEN_HOUSE && GetSceneEditor().Exists()) {
    const eng::Vec3 moved = mPosition - previous;
    ForEachHouseFollower(*this, [&moved](EGenericObject& follower) {
      follower.SetPositionVector(follower.mPosition + moved);
      follower.ApplyPlacement();
    });
  }
}

void EGenericObject::SetRotation(const eng::Mat3& rotation) {
  const eng::Mat3 previous = mRotation;
  mRotation = rotation;
  PushTransform();
  mPlacementPending = true;
  RefileFootprint();
  if (mKind == AK_OPEN_HOUSE && GetSceneEditor().Exists()) {
    const eng::Mat3 turn = rotation * previous.Transposed();
    ForEachHouseFollower(*this, [this, &turn](EGenericObject& follower) {
      follower.SetPositionVector(mPosition + turn * (follower.mPosition - mPosition));
      follower.SetRotation(turn * follower.mRotation);
      follower.ApplyPlacement();
    });
  }
}

void EGenericObject::SetTransform(const eng::Vec3& position, const eng::Mat3& rotation) {
  mInterpolating = false;
  mPosition = position;
  mRotation = rotation;
  UpdateWaterFlag();
  PushTransform();
  mPlacementPending = true;
  RefileFootprint();
}

void EGenericObject::SetTransformNoGrid(const eng::Vec3& position, const eng::Mat3& rotation) {
  mInterpolating = false;
  mPosition = position;
  mRotation = rotation;
  UpdateAfterTransform();
}

void EGenericObject::SetTransformAndPlace(const eng::Vec3& position, const eng::Mat3& rotation) {
  mInterpolating = false;
  mPosition = position;
  mRotation = rotation;
  mPlacementPending = true;
  ApplyPlacement();
}

void EGenericObject::SetHeightOffset(float offset) {
  const float change = offset - mHeightOffset;
  mHeightOffset = offset;
  GetSceneRouteFinder().UpdateObject(this);
  RefreshChildren();
  mPlacementPending = true;
  if (mKind == AK_OPEN_HOUSE && GetSceneEditor().Exists()) {
    ForEachHouseFollower(*this, [change](EGenericObject& follower) {
      follower.SetHeightOffset(follower.mHeightOffset + change);
      follower.ApplyPlacement();
    });
  }
}

// ------------------------------------------------------------------------------------------
// Movement steps and the follow-up of a transform change
// ------------------------------------------------------------------------------------------

void EGenericObject::MoveStep(const eng::Vec3& position, const eng::Mat3& rotation, bool place) {
  mInterpolating = true;
  mStepWithoutMove = false;
  if (!(position == mPosition)) {
    mPreviousPosition = mPosition;
  } else {
    mStepWithoutMove = true;
  }
  mStartOrientation = mRotation;
  mInterpolation -= 1.0f;
  if (mInterpolation < -0.5f) mInterpolation = 0.0f;
  if (mInterpolation > 0.5f) mInterpolation = 0.5f;
  // The entity stays where it is shown; Interpolate carries it after the logical transform.
  const eng::Vec3 shownPosition = mEntity != nullptr ? mEntity->GetPosition() : mPosition;
  const eng::Mat3 shownRotation = mEntity != nullptr ? mEntity->GetRotationMatrix() : mRotation;
  mPosition = position;
  mRotation = rotation;
  if (place) {
    mPlacementPending = true;
    ApplyPlacement();
  } else {
    UpdateAfterTransform();
  }
  mTargetOrientation = mRotation;
  const eng::Vec3 step = mPosition - mPreviousPosition;
  mMoveDistance = step.Length();
  mMoveDirection = SafeNormalized(step);
  ShowEntityAt(shownPosition, shownRotation);
}

void EGenericObject::UpdateAfterTransform() {
  UpdateWaterFlag();
  PushTransform();
  RefileFootprint();
  mPlacementPending = false;
  EScene* scene = EScene::Get();
  if (IsDegenerate(GetBoxMin(), GetBoxMax())) {
    // The bounds are not known yet: the placement is tried again once they are.
    mPlacementPending = true;
  } else if (GetSceneEditor().Exists() && scene != nullptr && !scene->mLoadingMap) {
    UpdateOwnerHouse();
  }
  if (auto* point = static_cast<WaitingPoint*>(Actor::AsKind(mWaitingPoint, AK_WAITING_POINT)))
    point->SetPosition({mPosition.x, mPosition.y, mPosition.z, 1.0f});
  if (GetSceneEditor().Exists() && mPlacement != kPlaceUsePhysics) mPhysicsDropStarted = false;
}

void EGenericObject::UpdateOwnerHouse() {
  EScene* scene = EScene::Get();
  EGenericObject* house = FindEnterableHouseBelow(false);
  if (house == nullptr) {
    if (mOwnerHouseID == -1) return;
    EGenericObject* previous = scene != nullptr ? scene->FindGenericObject(mOwnerHouseID) : nullptr;
    if (previous != nullptr && mKind == AK_OBJECT) {
      auto& owned = previous->mOwnedObjectIDs;
      owned.erase(std::remove(owned.begin(), owned.end(), mID), owned.end());
    }
    mOwnerHouseID = -1;
    return;
  }
  if (house->GetId() == mOwnerHouseID) return;
  if (mKind == AK_OBJECT) house->mOwnedObjectIDs.push_back(mID);
  mOwnerHouseID = house->GetId();
}

// ------------------------------------------------------------------------------------------
// Debug box
// ------------------------------------------------------------------------------------------

void EGenericObject::DrawDebugBox() const {
  if (mEntity == nullptr || IsBoxEmpty()) return;
  if (fireobj::CvarFloat("r_debug", 0.0f) == 0.0f) return;
  GetActorBoxDrawer().DrawBox(GetBoxMin(), GetBoxMax(), 0xFF0000FFu, 2.0f);
}

// ------------------------------------------------------------------------------------------
// Movement actions: the model's size
// ------------------------------------------------------------------------------------------

eng::Vec3 EGenericObject::GetModelSize() const {
  eng::BoundingBox box;
  if (EntityLocalBox(mEntity, box) && !IsEmptyBox(box)) return box.max - box.min;
  if (IsBoxEmpty()) return {};
  return GetBoxMax() - GetBoxMin();
}

bool EGenericObject::GetLocalBox(eng::BoundingBox& box) const {
  if (EntityLocalBox(mEntity, box) && !IsEmptyBox(box)) return true;
  if (IsBoxEmpty()) return false;
  box = {GetBoxMin() - mPosition, GetBoxMax() - mPosition};
  return true;
}

