// The bridge-laying truck's module: the boat and supports from the prototype's children, the
// crane rope, the operations of the install action, the launch states that put the boat into
// the water and push the segments into place, the boat's rocking and the stored forms.
#include "game/vehicles/function_blf.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_rebind.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// Heading of the boat in degrees: its forward axis is its local -x.
float BoatHeading(const eng::Mat3& rotation) {
  // Column 0 is the boat's local x in the world, so it is negated to get the bow. A column of (0,
  // 1, 0) gives a forward of (0, -1, 0) and a heading of -90.
  const eng::Vec3 forward = rotation.Column(0) * -1.0f;
  return std::atan2(forward.y, forward.x) * eng::kRadToDeg;
}

// Brings a difference of headings to the shorter way round: 350 becomes -10. Exactly 180 and -180
// stay as they are, and the sign later decides the side the boat turns to.
float WrapDegrees(float angle) {
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

// The rotation whose -x axis points along the horizontal direction.
eng::Mat3 FacingRotation(const eng::Vec3& direction) {
  // Dropping z keeps the boat level. A direction without horizontal length has no heading, so
  // callers test for that first.
  return eng::LookAtRotation(eng::Vec3{-direction.x, -direction.y, 0.0f});
}

}  // namespace

EVehicleFunctionBLF::EVehicleFunctionBLF(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}

EVehicleFunctionBLF::~EVehicleFunctionBLF() {
  // Not through the virtual Release: a derived module is gone already.
  EVehicleFunctionBLF::Release();
  // The boat still on the truck is the module's; a launched boat stays in the scene.
  if (mTruckBoat != nullptr) {
    // The list and the grid are told before the boat is destroyed, so that neither keeps a pointer
    // to it.
    mAttachedObjects.remove(mTruckBoat.get());
    if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(mTruckBoat.get(), true);
    mTruckBoat.reset();
  }
}

// ------------------------------------------------------------------------------------------
// Install and release
// ------------------------------------------------------------------------------------------

Prototype* EVehicleFunctionBLF::LookUpPrototype(const BLWString& fileName) {
  // SerializeTo writes an empty name when there is no segment prototype, so an empty name is a
  // normal case and gives no console message.
  if (fileName.GetLength() == 0) return nullptr;
  // A stored name could point anywhere: only names inside their device are loaded.
  if (!BLUrlStaysInDevice(fileName.GetText())) {
    BLConsolePrintf("!Bridge segment prototype \"%s\" refused.", fileName.ToNarrow().GetText());
    return nullptr;
  }
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(fileName) : nullptr;
}

// Builds the boat and supports as the module's own objects from the truck's prototype children,
// matched by name. Their poses relative to the truck are kept, because each tick places them again
// from those.
bool EVehicleFunctionBLF::OnInstall() {
  if (mOwner == nullptr) return false;
  mRope.Create("<BridgeRope>");
  SetRopeVisible(false);
  mRopeVisible = false;
  Prototype* prototype = mOwner->mPrototype;
  if (prototype != nullptr) {
    for (const PrototypeChild* child : prototype->mChildren) {
      if (child == nullptr || child->mPrototype == nullptr) continue;
      std::unique_ptr<EObject>* slot = nullptr;
      eng::Vec4* restPos = nullptr;
      eng::Mat3* restRot = nullptr;
      if (NameIs(child->mName, kBoatChild)) {
        slot = &mTruckBoat;
        restPos = &mBoatRestPos;
        restRot = &mBoatRestRot;
      } else if (NameIs(child->mName, kSupport1Child)) {
        slot = &mSupport1;
        restPos = &mSupport1Pos;
        restRot = &mSupport1Rot;
      } else if (NameIs(child->mName, kSupport2Child)) {
        slot = &mSupport2;
        restPos = &mSupport2Pos;
        restRot = &mSupport2Rot;
      } else {
        continue;
      }
      // A second child of the same name replaces the first, so the old part must leave the
      // attached list before the assignment below destroys it.
      if (*slot != nullptr) mAttachedObjects.remove(slot->get());
      *slot = std::make_unique<EObject>(child->mPrototype);
      (*slot)->Initialize();
      (*slot)->SetPlacement(EGenericObject::kPlaceNone);
      // A pick on the part finds the truck.
      if (auto* entity = dynamic_cast<BaseGameEntity_cl*>((*slot)->mEntity)) entity->SetOwnerEntity(mOwner->mEntity);
      *restPos = child->mPosition;
      *restRot = child->mRotation;
      mAttachedObjects.push_back(slot->get());
    }
  }
  // While the boat is on the truck the module owns it directly; an id is needed only after the
  // launch.
  if (mTruckBoat != nullptr) mBoatId = -1;
  // Every bridge layer lays this segment: kept loaded once read.
  PrototypeLookup* lookup = GetPrototypeLookup();
  mSegmentPrototype = lookup != nullptr ? lookup->GetKeptPrototype(BLWString(kSegmentPrototype)) : nullptr;
  PlaceSupports(mOwner->mPosition, mOwner->mRotation);
  PlaceTruckBoat(mOwner->mPosition, mOwner->mRotation);
  // Without a boat or a segment prototype no bridge can be laid, and the install reports failure.
  // Supports are optional.
  return GetBoat() != nullptr && mSegmentPrototype != nullptr;
}

void EVehicleFunctionBLF::ReleaseSplash() {
  if (mSplashEffect == nullptr) return;
  // Without a particle manager the pointer is still forgotten afterwards, so the effect cannot be
  // released a second time.
  if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mSplashEffect);
  mSplashEffect = nullptr;
}

// A handle above 0 means a playing sound. Resetting it to 0 makes a second stop harmless.
void EVehicleFunctionBLF::StopMotorSound() {
  if (mMotorSound > 0) GetVehicleSounds().Stop(mMotorSound);
  mMotorSound = 0;
}

void EVehicleFunctionBLF::StartMotorSound() {
  // Stops the old loop first, so the module holds at most one motor sound.
  StopMotorSound();
  mMotorSound = GetVehicleSounds().PlaySharedStartThenLoop(kMotorStartSound, kMotorLoopSound, Xyz(mLaunchPoint));
}

// Leaves the boat alone: the destructor and OnWrecked each treat it in their own way. The splash,
// supports and sound are reset as they go, so a second run from the destructor after OnWrecked
// finds nothing left of them.
void EVehicleFunctionBLF::Release() {
  ReleaseSplash();
  EScene* scene = EScene::Get();
  for (std::unique_ptr<EObject>* support : {&mSupport1, &mSupport2}) {
    if (*support == nullptr) continue;
    mAttachedObjects.remove(support->get());
    if (scene != nullptr) scene->mGrid.RemoveObject(support->get(), true);
    support->reset();
  }
  StopMotorSound();
  mRopeVisible = false;
  mRope.Release();
}

void EVehicleFunctionBLF::OnWrecked() {
  // The boat is hidden, not destroyed, whether it still stands on the truck or already floats in
  // the scene.
  if (EGenericObject* boat = GetBoat()) boat->Hide();
  Release();
  // Also drops the truck's boat from the list, though mTruckBoat still owns it until the
  // destructor runs.
  mAttachedObjects.clear();
}

void EVehicleFunctionBLF::SetRopeVisible(bool visible) { mRope.SetVisible(visible); }

// ------------------------------------------------------------------------------------------
// References
// ------------------------------------------------------------------------------------------

EGenericObject* EVehicleFunctionBLF::GetBoat() const {
  // The boat on the truck comes first, then the launched one by id. The scene is asked anew on
  // every call, so a boat that has left the scene reads as null and not as a stale pointer.
  if (mTruckBoat != nullptr) return mTruckBoat.get();
  const EScene* scene = EScene::Get();
  return scene != nullptr && mBoatId >= 0 ? scene->FindGenericObject(mBoatId) : nullptr;
}

EGenericObject* EVehicleFunctionBLF::GetSegment() const {
  const EScene* scene = EScene::Get();
  return scene != nullptr && mSegmentId >= 0 ? scene->FindGenericObject(mSegmentId) : nullptr;
}

BridgeInstallPoint* EVehicleFunctionBLF::GetInstallPoint() const {
  const EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr && mInstallPointId >= 0 ? scene->FindBridgeInstallPoint(mInstallPointId) : nullptr;
  return dynamic_cast<BridgeInstallPoint*>(actor);
}

// Just the id is kept, so GetInstallPoint finds the actor again at each use and copes with one
// that is gone.
void EVehicleFunctionBLF::SetInstallPoint(BridgeInstallPoint* point) {
  mInstallPointId = point != nullptr ? point->GetId() : -1;
}

void EVehicleFunctionBLF::SetSegment(EGenericObject* segment) { mSegmentId = segment != nullptr ? segment->GetId() : -1; }

// The length is the extent along local x. No object at all gives 0, which shrinks the distances
// PrepareLaunch derives from it.
float EVehicleFunctionBLF::ModelLength(const EGenericObject* object) {
  if (object == nullptr) return 0.0f;
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(object->mEntity);
  if (shown != nullptr && shown->GetModel() != nullptr) {
    const eng::BoundingBox box = shown->GetModel()->GetBounds();
    return box.max.x - box.min.x;
  }
  // Without a model the object's own box stands for it.
  return object->GetBoxMax().x - object->GetBoxMin().x;
}

// The direction across which the boat carries segments; without an install point the world's y
// axis stands in.
eng::Vec3 EVehicleFunctionBLF::InstallAxisY() const {
  const BridgeInstallPoint* point = GetInstallPoint();
  return point != nullptr ? point->mArea.GetRotation().Column(1) : eng::Vec3{0.0f, 1.0f, 0.0f};
}

// ------------------------------------------------------------------------------------------
// Operations of the install action
// ------------------------------------------------------------------------------------------

void EVehicleFunctionBLF::PlaySupportClip(EObject& support, const char* clip) {
  support.SetAnimation(BLString(clip), false, true, false);
}

void EVehicleFunctionBLF::SetSupportsOut(bool out) {
  for (EObject* support : {mSupport1.get(), mSupport2.get()})
    if (support != nullptr) PlaySupportClip(*support, out ? "out" : "in");
}

// Sets a target only: UpdateRope brings the real length there over the following ticks. A length
// of 0 or less hides the rope at once and leaves mRopeLength as it was.
void EVehicleFunctionBLF::SetRopeLength(float length) {
  if (length > 0.0f) {
    mRopeVisible = true;
  } else {
    SetRopeVisible(false);
    mRopeVisible = false;
  }
  mRopeTargetLength = length;
}

void EVehicleFunctionBLF::SetCommandsEnabled(bool enabled) {
  if (mOwner == nullptr) return;
  mOwner->EnableCommand("GoHome", enabled);
  // This command is optional, so it is asked for first; the other three are switched directly.
  if (mOwner->HasCommand("GoHomeButton")) mOwner->EnableCommand("GoHomeButton", enabled);
  mOwner->EnableCommand("MoveTo", enabled);
  mOwner->EnableCommand("Install", enabled);
}

// Hands the boat over to the scene and computes every point the launch states steer to. It needs
// the install point and the scene, and returns before changing anything if one is missing.
void EVehicleFunctionBLF::PrepareLaunch() {
  BridgeInstallPoint* point = GetInstallPoint();
  EScene* scene = EScene::Get();
  if (point == nullptr || scene == nullptr) return;
  EGenericObject* boat = GetBoat();
  if (mTruckBoat != nullptr) {
    // The boat leaves the truck: a scene object of its own from now on.
    EObject* released = mTruckBoat.get();
    // The boat leaves the truck's list before the scene takes it, so the truck no longer treats it
    // as its own part.
    mAttachedObjects.remove(released);
    // release() empties mTruckBoat and gives up ownership, so from here on GetBoat finds the boat
    // through mBoatId.
    Actor* added = scene->AddActor(mTruckBoat.release(), false);
    boat = dynamic_cast<EGenericObject*>(added);
    mBoatId = boat != nullptr ? boat->GetId() : -1;
  }
  if (boat == nullptr) return;
  boat->SetPlacement(EGenericObject::kPlaceNone);
  mFallTime = 0.0f;
  // State 2 lets the boat fall from this height, counted from a fall time of 0.
  mFallStartHeight = boat->mHeightOffset;
  boat->Show();
  // OnInstall pointed picks at the truck; from now on a pick on the boat finds the boat itself.
  if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(boat->mEntity)) entity->SetOwnerEntity(boat->mEntity);
  const eng::Mat3 r = point->mArea.GetRotation();
  const eng::Vec3 p = point->mArea.GetCentre();
  eng::Vec3 launch = p - r * eng::Vec3{kLaunchBehind, 0.0f, 0.0f};
  // The bottom of the install area plus half the bridge height: with a centre at 500 and a half
  // height of 100, the bottom is 400.
  launch.z = (p.z - std::fabs(point->mArea.GetExtents().z)) + BridgeInstallPoint::kBridgeHeight * 0.5f;
  mLaunchPoint = Point(launch);
  mBoatWaterRot = eng::RotationZ(-90.0f * eng::kDegToRad) * r;
  const eng::Vec3 y = r * eng::Vec3{0.0f, 1.0f, 0.0f};
  const float length = ModelLength(boat);
  // Both waypoints lie along the area's y axis: a boat 1000 long gets them 700 and 1200 from the
  // launch point.
  mBoatWaypoint1 = Point(launch + y * (0.7f * length));
  mBoatWaypoint2 = Point(launch + y * (1.2f * length));
  // Measured from where the boat is during this call, not from the launch point: a length of 1000
  // gives 550 along y.
  mPushPoint = Point(boat->mPosition + y * (0.5f * length + 50.0f));
  // The first segment's end starts one step to the other side of the launch point; state 10 moves
  // it on along x after each laid segment.
  mBridgeEnd = Point(launch - y * kSegmentStep);
  boat->ApplyPlacement();
}

// Everything needed is tested before the scene gets a new object. The scene owns the segment, and
// the module remembers its id alone.
void EVehicleFunctionBLF::CreateSegment() {
  EScene* scene = EScene::Get();
  if (GetInstallPoint() == nullptr || scene == nullptr || mSegmentPrototype == nullptr || mOwner == nullptr) return;
  auto* segment = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(mSegmentPrototype, -1));
  if (segment == nullptr) return;
  segment->SetPlacement(EGenericObject::kPlaceNone);
  segment->SetRotation(mOwner->mRotation);
  segment->ApplyPendingPlacement();
  SetSegment(segment);
}

void EVehicleFunctionBLF::DropSegment() {
  EGenericObject* segment = GetSegment();
  if (GetInstallPoint() == nullptr || segment == nullptr) return;
  // State 6 computes the fall from this height and time, so both must be set when the state
  // begins. Without a segment the state stays as it was.
  mFallStartHeight = segment->mHeightOffset;
  mFallTime = 0.0f;
  mLaunchState = 6;
}

// The hook follows the animated crane bone. Without a skinned model, a computed pose or the bone,
// the truck's own position stands in, so the rope still has a top.
eng::Vec3 EVehicleFunctionBLF::GetHookPoint() const {
  if (mOwner == nullptr) return {};
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(mOwner->mEntity);
  const eng::Model* model = shown != nullptr ? shown->GetModel() : nullptr;
  if (model == nullptr || !model->IsSkinned() || !shown->HasSkeletalResult()) return mOwner->mPosition;
  const int joint = model->GetSkeleton().FindJoint(kHookBone);
  if (joint < 0) return mOwner->mPosition;
  const eng::Mat4 frame = shown->GetBoneModelMatrix(joint);
  // The reach runs along the bone's own x axis, so it swings with the crane before the truck's
  // pose is applied.
  const eng::Vec3 local = frame.Translation() + frame.Rotation() * eng::Vec3{kHookReach, 0.0f, 0.0f};
  return mOwner->mPosition + mOwner->mRotation * local;
}

// ------------------------------------------------------------------------------------------
// Placement
// ------------------------------------------------------------------------------------------

void EVehicleFunctionBLF::PlaceObject(EGenericObject& object, const eng::Vec3& position,
                                      const eng::Mat3& rotation) const {
  object.SetTransformNoGrid(position, rotation);
  if (object.mEntity != nullptr) {
    object.mEntity->SetPosition(position);
    object.mEntity->SetRotationMatrix(rotation);
  }
}

// Turns each rest position with the truck before adding the truck's position: a truck at (100, 0,
// 0) turned by 90 degrees puts a rest position of (10, 0, 0) at (100, 10, 0).
void EVehicleFunctionBLF::PlaceSupports(const eng::Vec3& position, const eng::Mat3& rotation) {
  if (mSupport1 != nullptr) PlaceObject(*mSupport1, position + rotation * Xyz(mSupport1Pos), rotation * mSupport1Rot);
  if (mSupport2 != nullptr) PlaceObject(*mSupport2, position + rotation * Xyz(mSupport2Pos), rotation * mSupport2Rot);
}

void EVehicleFunctionBLF::PlaceTruckBoat(const eng::Vec3& position, const eng::Mat3& rotation) {
  // Once a launch state is set the boat hangs on the rope or floats, and placing it here would
  // pull it back onto the truck.
  if (mTruckBoat == nullptr || mLaunchState != 0) return;
  PlaceObject(*mTruckBoat, position + rotation * Xyz(mBoatRestPos), rotation * mBoatRestRot);
}

// ------------------------------------------------------------------------------------------
// Ticks
// ------------------------------------------------------------------------------------------

void EVehicleFunctionBLF::UpdateRope(bool approach) {
  // A client passes false: its length comes from ReadDelta and must not run on by itself.
  if (approach) {
    // The last step stops at the target: a full step past it would swing the rope back and
    // forth around a target that is no multiple of the step.
    const float current = GetCurrentRopeLength();
    const float step = kRopeSpeed * TickLength();
    // Within the tolerance on either side the length is left alone, so a settled rope does not
    // tremble.
    if (mRopeTargetLength - kRopeTolerance > current) {
      mRopeLength += std::min(step, mRopeTargetLength - current);
    } else if (current > mRopeTargetLength + kRopeTolerance) {
      mRopeLength -= std::min(step, current - mRopeTargetLength);
    }
  }
  const eng::Vec3 top = GetHookPoint();
  mRopeTop = Point(top);
  // The rope hangs straight down. The segment and the boat are placed from this point, so it must
  // be current before they move.
  mRopeBottom = {top.x, top.y, top.z - mRopeLength, 1.0f};
  SceneMainView view;
  // Without a main view an assumed camera 1000 units away still gives the rope strip something to
  // face.
  const eng::Vec3 camera = GetSceneApplication().GetMainView(view) ? view.position : top - eng::Vec3{1000.0f, 0.0f, 0.0f};
  eng::Vec3 side, look;
  mRope.Build(top, Xyz(mRopeBottom), camera, kRopeHalfWidth, side, look);
  // SetRopeLength and ReadDelta only raise the flag when the rope appears; it is shown here, after
  // its shape has been built.
  SetRopeVisible(true);
}

// The order matters: the rope gives the point where the loads hang, the launch then moves boat and
// segment, and the rocking comes last because it turns what was just placed.
bool EVehicleFunctionBLF::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // 1.
  if (mRopeVisible) UpdateRope(true);
  // 2.
  PlaceSupports(mOwner->mPosition, mOwner->mRotation);
  // 3.
  if (mSegmentOnRope) {
    if (EGenericObject* segment = GetSegment()) {
      const eng::Vec3 at{mRopeBottom.x, mRopeBottom.y, mRopeBottom.z - kSegmentBelowRope};
      segment->SetPositionVector(at);
      // The height offset is kept equal to z because DropSegment starts the fall from it.
      segment->SetHeightOffset(at.z);
      segment->ApplyPlacement();
    }
  }
  // 4.
  EGenericObject* boat = GetBoat();
  const float dt = TickLength();
  // State 0 with a boat means that it rides on the truck. Any other state belongs to the launch.
  if (mLaunchState != 0 || boat == nullptr) {
    AdvanceLaunch(dt);
  } else {
    PlaceTruckBoat(mOwner->mPosition, mOwner->mRotation);
  }
  // 5.
  Rock(dt);
  return true;
}

// Advances neither the rope length nor the launch nor the rocking; it just places what the client
// can derive from the truck's pose and the received rope.
bool EVehicleFunctionBLF::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  if (mRopeVisible) UpdateRope(false);
  PlaceTruckBoat(mOwner->mPosition, mOwner->mRotation);
  PlaceSupports(mOwner->mPosition, mOwner->mRotation);
  return true;
}

// Uses the pose of the shown entity, not that of the game object, so the parts stay attached to
// the truck as it is drawn.
bool EVehicleFunctionBLF::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  if (mOwner == nullptr || mOwner->mEntity == nullptr || mOwner->mWreck) return true;
  const eng::Vec3 position = mOwner->mEntity->GetPosition();
  const eng::Mat3 rotation = mOwner->mEntity->GetRotationMatrix();
  PlaceTruckBoat(position, rotation);
  PlaceSupports(position, rotation);
  return true;
}

float EVehicleFunctionBLF::RandomUnit() const {
  // The game's own seeded sequence: the rocking is game state, the same for the same ticks.
  return static_cast<float>(BLRand15()) / 32768.0f;
}

// Moves pitch and roll independently towards random targets and picks a new target when one is
// reached. A boat still on the truck does not rock.
void EVehicleFunctionBLF::Rock(float dt) {
  EGenericObject* boat = GetBoat();
  if (boat == nullptr || boat->IsHidden() || mLaunchState == 0) return;
  const float step = kRockSpeed * dt;
  for (auto [angle, target] : {std::pair{&mRockPitch, &mRockPitchTarget}, std::pair{&mRockRoll, &mRockRollTarget}}) {
    // A random value of 0.75 gives a target of half the range, and 0.5 gives 0. The limits in the
    // branches below keep a step from passing its target.
    if (std::fabs(*angle - *target) < kRockReached) {
      *target = (RandomUnit() - 0.5f) * 2.0f * kRockRange;
    } else if (*angle < *target) {
      *angle = std::min(*target, *angle + step);
    } else {
      *angle = std::max(*target, *angle - step);
    }
  }
  const eng::Mat3 rock = eng::EulerToMatrix({0.0f, mRockPitch, mRockRoll});
  boat->ApplyPendingPlacement();
  // The rocking goes to the entity alone. The boat's own rotation stays level, so steering reads a
  // steady heading and the tilt does not add up from tick to tick.
  if (boat->mEntity != nullptr) boat->mEntity->SetRotationMatrix(boat->mRotation * rock);
  // The current segment sways with the boat. Once state 10 has laid it and cleared the id, it lies
  // still.
  if (EGenericObject* segment = GetSegment(); segment != nullptr && segment->mEntity != nullptr)
    segment->mEntity->SetRotationMatrix(segment->mRotation * rock);
  if (mMotorSound > 0) GetVehicleSounds().Move(mMotorSound, boat->mPosition);
}

// ------------------------------------------------------------------------------------------
// Launch states
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionBLF::MoveBoatToward(EGenericObject& boat, const eng::Vec3& target, float turnStep,
                                         float turnAbove, float dt, float* difference) {
  // Moves the boat straight towards the target in the horizontal plane, whatever its heading, and
  // turns it on the way. Returns true without moving once the target is near enough, so a caller
  // that needs an exact position must set it itself.
  eng::Vec3 direction = target - boat.mPosition;
  direction.z = 0.0f;
  const float distance = direction.Length();
  float diff = 0.0f;
  // So close to the target a direction has no meaning, and the difference stays 0.
  if (distance > 1e-3f) {
    const float wanted = std::atan2(direction.y, direction.x) * eng::kRadToDeg;
    diff = WrapDegrees(wanted - BoatHeading(boat.mRotation));
  }
  // Reported even on arrival, since state 5 still has to judge the heading then.
  if (difference != nullptr) *difference = diff;
  if (distance <= kArrived) return true;
  eng::Mat3 rotation = boat.mRotation;
  // The turn is a fixed angle per call, not scaled by dt: a difference of 10 degrees with a step
  // of 0.4 and a limit of 0.5 takes 24 calls. A step of 0 lets the boat slide without turning.
  if (turnStep > 0.0f && std::fabs(diff) > turnAbove)
    rotation = eng::RotationZ((diff > 0.0f ? turnStep : -turnStep) * eng::kDegToRad) * rotation;
  // Limited to the remaining distance, so the boat does not run past the target. The flattened
  // direction keeps its height.
  const float move = std::min(distance, kBoatSpeed * dt);
  const eng::Vec3 at = boat.mPosition + direction * (move / distance);
  boat.SetTransformNoGrid(at, rotation);
  boat.SetHeightOffset(at.z);
  return false;
}

// Carries the segment at the offset state 7 recorded in the boat's own frame, so it swings round
// with the boat. States 8 to 10 call this after moving the boat, or the segment would lag a tick
// behind.
void EVehicleFunctionBLF::SegmentFollowsBoat(EGenericObject& boat) {
  EGenericObject* segment = GetSegment();
  if (segment == nullptr) return;
  const eng::Vec3 at = boat.mPosition + boat.mRotation * Xyz(mSegmentOffset);
  segment->SetTransformNoGrid(at, boat.mRotation * eng::RotationZ(-90.0f * eng::kDegToRad));
  segment->SetHeightOffset(at.z);
}

// The old effect is released before a new one is made, so one splash is held at a time. The sounds
// start even without a particle manager.
void EVehicleFunctionBLF::Splash(const EGenericObject& at) {
  if (ParticleManager* particles = ParticleManager::Get()) {
    ReleaseSplash();
    mSplashEffect = particles->CreateEffect(kSplashEffect);
    if (mSplashEffect != nullptr) mSplashEffect->SetPosition(at.mPosition);
  }
  GetVehicleSounds().PlayShared(kSplashSound, Xyz(mLaunchPoint));
  StartMotorSound();
}

// State 3 is the resting state, where nothing moves until a new one is set. State 2 ends there, as
// do 4 through 5, 6, 7, 8 through 9 and 10, and 11. State 1 keeps the boat on the rope and does
// not end by itself.
void EVehicleFunctionBLF::AdvanceLaunch(float dt) {
  EGenericObject* boat = GetBoat();
  const BridgeInstallPoint* point = GetInstallPoint();
  switch (mLaunchState) {
    case 1:
      if (boat != nullptr) {
        const eng::Vec3 at{mRopeBottom.x, mRopeBottom.y, mRopeBottom.z - kBoatBelowRope};
        // A boat still owned by the module is placed directly; one that the scene owns goes
        // through its normal placement.
        if (mTruckBoat != nullptr) {
          PlaceObject(*boat, at, boat->mRotation);
          boat->SetHeightOffset(at.z);
        } else {
          boat->SetPositionVector(at);
          boat->SetHeightOffset(at.z);
          boat->ApplyPlacement();
        }
      }
      break;
    case 2: {
      if (boat == nullptr) break;
      mFallTime += dt;
      // The drop grows with the square of the time: kFallFactor after one second, four times that
      // after two.
      const float height = mFallStartHeight - mFallTime * mFallTime * kFallFactor;
      eng::Vec3 at = boat->mPosition;
      if (height > mLaunchPoint.z) {
        at.z = height;
        boat->SetTransformNoGrid(at, boat->mRotation);
        boat->SetHeightOffset(height);
        break;
      }
      // The last step would overshoot, so the boat is set exactly to the water height before the
      // splash takes its position.
      at.z = mLaunchPoint.z;
      boat->SetTransformNoGrid(at, boat->mRotation);
      boat->SetHeightOffset(at.z);
      mFallTime = 0.0f;
      Splash(*boat);
      if (boat->mPrototype != nullptr) {
        // Switches on the boat's wave, which belongs to a boat in the water. The search stops at
        // the first child of that name.
        for (const PrototypeChild* child : boat->mPrototype->mChildren) {
          if (child != nullptr && NameIs(child->mName, kWaveChild)) {
            boat->SetChildStateFrom(child, true);
            break;
          }
        }
      }
      mLaunchState = 3;
      break;
    }
    case 4:
      if (boat != nullptr && MoveBoatToward(*boat, Xyz(mBoatWaypoint1), 0.4f, 0.5f, dt)) mLaunchState = 5;
      break;
    case 5: {
      if (boat == nullptr) break;
      float difference = 0.0f;
      if (!MoveBoatToward(*boat, Xyz(mBoatWaypoint2), 2.3f, 2.4f, dt, &difference)) break;
      // Within 2.4 degrees, about one turning step, the boat is snapped to its final rotation.
      // From 20 degrees off, eight ticks of 2.3 leave 1.6 and the snap follows.
      if (std::fabs(difference) <= 2.4f) {
        boat->SetTransformNoGrid(boat->mPosition, mBoatWaterRot);
        mLaunchState = 3;
      } else {
        // Arrived but still facing away: the boat turns on the spot until it faces the point
        // (turning only under way would leave it waiting there for ever).
        const float step = difference > 0.0f ? 2.3f : -2.3f;
        boat->SetTransformNoGrid(boat->mPosition, eng::RotationZ(step * eng::kDegToRad) * boat->mRotation);
      }
      break;
    }
    case 6: {
      EGenericObject* segment = GetSegment();
      if (segment == nullptr) break;
      mFallTime += dt;
      // The segment stops above the launch height by kSegmentFloat, and the limit below keeps it
      // from dipping under that.
      const float floor = mLaunchPoint.z + kSegmentFloat;
      const float height = mFallStartHeight - mFallTime * mFallTime * kFallFactor;
      eng::Vec3 at = segment->mPosition;
      at.z = std::max(height, floor);
      segment->SetTransformNoGrid(at, segment->mRotation);
      segment->SetHeightOffset(at.z);
      if (height > floor) break;
      mFallTime = 0.0f;
      // The laid segment answers the approach points of the bridge it belongs to.
      segment->mAuxByte10 = true;
      segment->mApproachTarget = const_cast<BridgeInstallPoint*>(point);
      Splash(*segment);
      mLaunchState = 3;
      break;
    }
    case 7:
      if (boat == nullptr) break;
      if (MoveBoatToward(*boat, Xyz(mPushPoint), 0.0f, 0.0f, dt)) {
        GetVehicleSounds().PlayShared(kBridgeSound, Xyz(mPushPoint));
        // Records where the segment lies as seen from the boat; the transposed rotation is the
        // inverse one. SegmentFollowsBoat needs this offset before state 8 begins.
        if (EGenericObject* segment = GetSegment())
          mSegmentOffset = Point(boat->mRotation.Transposed() * (segment->mPosition - boat->mPosition));
        mLaunchState = 3;
      }
      break;
    case 8:
      if (boat == nullptr) break;
      if (MoveBoatToward(*boat, Xyz(mBridgeEnd), 0.6f, 1.1f, dt)) {
        // One segment step past the bridge end along the negative y axis; the segment is finally
        // laid here.
        mSegmentTarget = Point(Xyz(mBridgeEnd) - InstallAxisY() * kSegmentStep);
        mLaunchState = 9;
      }
      SegmentFollowsBoat(*boat);
      break;
    case 9: {
      if (boat == nullptr) break;
      eng::Vec3 look = Xyz(mBridgeEnd) - boat->mPosition;
      // The boat faces the bridge end directly, because the move below has a turn step of 0.
      // Almost on top of the point there is no direction to face, and the rotation is kept.
      if (look.x * look.x + look.y * look.y > 1e-6f) boat->SetTransformNoGrid(boat->mPosition, FacingRotation(look));
      // Stops the boat short of the bridge end by 0.4 of the offset's length: an offset of 1000
      // leaves 400.
      const eng::Vec3 aim = Xyz(mBridgeEnd) + InstallAxisY() * (0.4f * Xyz(mSegmentOffset).Length());
      if (MoveBoatToward(*boat, aim, 0.0f, 0.0f, dt)) {
        mSegmentTarget = Point(Xyz(mBridgeEnd) - InstallAxisY() * kSegmentStep);
        mLaunchState = 10;
      }
      SegmentFollowsBoat(*boat);
      break;
    }
    case 10: {
      if (boat == nullptr) break;
      const bool arrived = MoveBoatToward(*boat, Xyz(mSegmentTarget), 0.4f, 0.5f, dt);
      SegmentFollowsBoat(*boat);
      if (!arrived) break;
      GetVehicleSounds().PlayShared(kBridgeSound, Xyz(mSegmentTarget));
      if (EGenericObject* segment = GetSegment()) {
        if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(segment, true);
        // Snaps the segment to the exact target and the area's rotation, so the distance the boat
        // was allowed to stop short does not add up over the bridge.
        const eng::Mat3 rotation = point != nullptr ? point->mArea.GetRotation() : segment->mRotation;
        segment->SetTransformNoGrid(Xyz(mSegmentTarget), rotation);
        segment->SetHeightOffset(mSegmentTarget.z);
        if (segment->mEntity != nullptr) {
          segment->mEntity->SetPosition(Xyz(mSegmentTarget));
          segment->mEntity->SetRotationMatrix(rotation);
        }
        const eng::Vec3 x = point != nullptr ? point->mArea.GetRotation().Column(0) : eng::Vec3{1.0f, 0.0f, 0.0f};
        // The next segment starts where this one ends, less the overlap: a length of 2000 and an
        // overlap of 100 move the end by 1900 along x.
        mBridgeEnd = Point(Xyz(mBridgeEnd) + x * (ModelLength(segment) - kSegmentOverlap));
        ++mSegmentsLaid;
      }
      // The laid segment is no longer the current one, so it stops following and rocking, and
      // CreateSegment can set the next.
      mSegmentId = -1;
      mLaunchState = 3;
      break;
    }
    case 11: {
      if (boat == nullptr) break;
      eng::Vec3 look = Xyz(mSegmentTarget) - boat->mPosition;
      if (look.x * look.x + look.y * look.y > 1e-6f) boat->SetTransformNoGrid(boat->mPosition, FacingRotation(look));
      // The offset is given in the frame of the boat's water rotation, so the parking place keeps
      // its position relative to the bridge however the install area is turned.
      const eng::Vec3 aim = Xyz(mSegmentTarget) + mBoatWaterRot * eng::Vec3{-250.0f, 100.0f, 0.0f};
      if (MoveBoatToward(*boat, aim, 0.0f, 0.0f, dt)) {
        // The boat has reached its last place, so the motor that Splash started ends here.
        StopMotorSound();
        mLaunchState = 3;
      }
      break;
    }
    default:
      break;
  }
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

namespace {

void WriteBlfXyz(BLArchive& archive, const eng::Vec4& v) { archive.WriteVec3(Xyz(v)); }
void ReadBlfXyz(BLArchive& archive, eng::Vec4& v) {
  eng::Vec3 read = Xyz(v);
  archive.ReadVec3(read);
  v = Point(read);
}

}  // namespace

// The order and types written here are the format: SerializeFrom reads the same sequence, and a
// change to one needs the same change in the other.
bool EVehicleFunctionBLF::SerializeTo(BLArchive& archive) {
  // One number tells three cases apart: kBoatOnTruck for a boat still on the truck, the id for a
  // launched one, -1 for none.
  int32_t boatRef = -1;
  if (mTruckBoat != nullptr) {
    boatRef = kBoatOnTruck;
  } else if (GetBoat() != nullptr) {
    boatRef = mBoatId;
  }
  archive.WriteInt32(boatRef);
  // The id is written only if it still finds an object, so a reader does not get one that is
  // already stale here.
  archive.WriteInt32(GetSegment() != nullptr ? mSegmentId : -1);
  WriteBlfXyz(archive, mLaunchPoint);
  archive.WriteMat3(mBoatWaterRot);
  archive.WriteWString(mSegmentPrototype != nullptr ? mSegmentPrototype->mFileName : BLWString());
  archive.WriteFloat(mRockPitch);
  archive.WriteFloat(mRockRoll);
  archive.WriteFloat(mRockPitchTarget);
  archive.WriteFloat(mRockRollTarget);
  archive.WriteBool(mBridgeBuilt);
  WriteVehicleEffect(archive, mSplashEffect);
  archive.WriteInt32(GetInstallPoint() != nullptr ? mInstallPointId : -1);
  for (const eng::Vec4* v : {&mBoatWaypoint1, &mBoatWaypoint2, &mPushPoint, &mSegmentOffset, &mBridgeEnd, &mSegmentTarget})
    WriteBlfXyz(archive, *v);
  archive.WriteInt32(mLaunchState);
  // Whether the motor sounds (1) or not (0), never its handle: the reader starts it anew.
  archive.WriteInt32(mMotorSound > 0 ? 1 : 0);
  archive.WriteBool(mRopeVisible);
  archive.WriteFloat(mRopeLength);
  WriteBlfXyz(archive, mRopeTop);
  WriteBlfXyz(archive, mRopeBottom);
  archive.WriteFloat(mRopeTargetLength);
  archive.WriteBool(mSegmentOnRope);
  archive.WriteFloat(mOwner != nullptr ? mOwner->GetAnimationTime() : 0.0f);
  archive.WriteFloat(mFallTime);
  archive.WriteFloat(mFallStartHeight);
  return !archive.HasFailed();
}

bool EVehicleFunctionBLF::SerializeFrom(BLArchive& archive) {
  // Everything is read into a copy first: a damaged record changes nothing.
  struct Stored {
    int32_t boatRef = -1, segmentId = -1, installPointId = -1, launchState = 0, motorSound = 0;
    eng::Vec4 launchPoint, waypoint1, waypoint2, pushPoint, segmentOffset, bridgeEnd, segmentTarget, ropeTop, ropeBottom;
    eng::Mat3 waterRot;
    BLWString prototypeName;
    float rock[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float ropeLength = 0.0f, ropeTarget = 0.0f, animationTime = 0.0f, fallTime = 0.0f, fallStart = 0.0f;
    bool built = false, ropeVisible = false, segmentOnRope = false;
  } in;
  archive.ReadInt32(in.boatRef);
  archive.ReadInt32(in.segmentId);
  ReadBlfXyz(archive, in.launchPoint);
  archive.ReadMat3(in.waterRot);
  archive.ReadWString(in.prototypeName);
  for (float& value : in.rock) archive.ReadFloat(value);
  archive.ReadBool(in.built);
  // Checked before the splash is read, because reading it can create an effect that would have to
  // be released again.
  if (archive.HasFailed()) return false;
  const bool copy = IsReadingShadowCopy();
  ParticleEffect* splash = nullptr;
  if (!ReadVehicleEffect(archive, BLString(kSplashEffect), splash, copy)) return false;
  archive.ReadInt32(in.installPointId);
  for (eng::Vec4* v : {&in.waypoint1, &in.waypoint2, &in.pushPoint, &in.segmentOffset, &in.bridgeEnd, &in.segmentTarget})
    ReadBlfXyz(archive, *v);
  archive.ReadInt32(in.launchState);
  archive.ReadInt32(in.motorSound);
  archive.ReadBool(in.ropeVisible);
  archive.ReadFloat(in.ropeLength);
  ReadBlfXyz(archive, in.ropeTop);
  ReadBlfXyz(archive, in.ropeBottom);
  archive.ReadFloat(in.ropeTarget);
  archive.ReadBool(in.segmentOnRope);
  archive.ReadFloat(in.animationTime);
  archive.ReadFloat(in.fallTime);
  archive.ReadFloat(in.fallStart);
  if (archive.HasFailed()) {
    // The effect is the one thing made so far outside the local copy, so it is given back before
    // the record is refused.
    if (splash != nullptr) {
      if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(splash);
    }
    return false;
  }
  mLaunchPoint = in.launchPoint;
  mBoatWaterRot = in.waterRot;
  mRockPitch = in.rock[0];
  mRockRoll = in.rock[1];
  mRockPitchTarget = in.rock[2];
  mRockRollTarget = in.rock[3];
  mBridgeBuilt = in.built;
  // A current splash gives way to the stored one (or to none).
  ReleaseSplash();
  mSplashEffect = splash;
  mBoatWaypoint1 = in.waypoint1;
  mBoatWaypoint2 = in.waypoint2;
  mPushPoint = in.pushPoint;
  mSegmentOffset = in.segmentOffset;
  mBridgeEnd = in.bridgeEnd;
  mSegmentTarget = in.segmentTarget;
  // Taken as stored; a number that no case handles does nothing in AdvanceLaunch.
  mLaunchState = in.launchState;
  mRopeVisible = in.ropeVisible;
  mRopeLength = in.ropeLength;
  mRopeTop = in.ropeTop;
  mRopeBottom = in.ropeBottom;
  mRopeTargetLength = in.ropeTarget;
  mSegmentOnRope = in.segmentOnRope;
  mFallTime = in.fallTime;
  mFallStartHeight = in.fallStart;
  // The boat: -2 keeps the one on the truck, an identifier names the launched one, anything
  // else means there is none.
  if (in.boatRef != kBoatOnTruck && mTruckBoat != nullptr) {
    mAttachedObjects.remove(mTruckBoat.get());
    if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(mTruckBoat.get(), true);
    mTruckBoat.reset();
  }
  mBoatId = in.boatRef >= 0 ? in.boatRef : -1;
  // The ids are not looked up here. The getters resolve them at each use, so the objects need not
  // exist yet while this record is read.
  mSegmentId = in.segmentId >= 0 ? in.segmentId : -1;
  mInstallPointId = in.installPointId >= 0 ? in.installPointId : -1;
  mSegmentPrototype = LookUpPrototype(in.prototypeName);
  if (mRopeVisible) SetRopeVisible(true);
  StopMotorSound();
  // The sound starts at mLaunchPoint, which must have been taken over before. A shadow copy stays
  // silent.
  if (in.motorSound > 0 && !copy) StartMotorSound();
  if (mOwner != nullptr) mOwner->SetAnimationTime(in.animationTime, false);
  return true;
}

// ------------------------------------------------------------------------------------------
// Network delta
// ------------------------------------------------------------------------------------------

int EVehicleFunctionBLF::WriteDelta(BLArchive& archive, int mode) {
  // The shadow holds the values last sent. Without one both fields count as changed and are
  // written.
  auto* sent = dynamic_cast<EVehicleFunctionBLF*>(GetShadowFunction());
  const bool flagChanged = sent == nullptr || sent->mRopeVisible != mRopeVisible;
  const float lengthChange = sent == nullptr ? 1.0e30f : std::fabs(sent->mRopeLength - mRopeLength);
  const bool lengthChanged = lengthChange > 1.0f;
  // Any other mode just rates the change and writes nothing. With 100 last sent, a length of 100.8
  // rates 0, 130 rates 1 and 160 rates 2; a switch of visibility rates 2.
  if (mode != DM_WRITE) {
    if (flagChanged || lengthChange > 50.0f) return 2;
    return lengthChanged ? 1 : 0;
  }
  CountDeltaField(flagChanged);
  archive.WriteBool(flagChanged);
  if (flagChanged) {
    archive.WriteBool(mRopeVisible);
    if (sent != nullptr) sent->mRopeVisible = mRopeVisible;
  }
  CountDeltaField(lengthChanged);
  archive.WriteBool(lengthChanged);
  if (lengthChanged) {
    archive.WriteFloat(mRopeLength);
    // The shadow moves only when a value is sent, so small changes add up until they pass 1 and
    // are not lost.
    if (sent != nullptr) sent->mRopeLength = mRopeLength;
  }
  const bool written = flagChanged || lengthChanged;
  if (written && mOwner != nullptr) mOwner->mSyncAge = 0;
  return written ? 1 : 0;
}

// Reads a flag before each value, in the order WriteDelta writes them; a field without a change
// keeps its present value.
bool EVehicleFunctionBLF::ReadDelta(BLArchive& archive) {
  bool changed = false;
  archive.ReadBool(changed);
  if (changed) {
    bool visible = false;
    archive.ReadBool(visible);
    if (!archive.HasFailed()) {
      mRopeVisible = visible;
      // Hiding takes effect at once. A rope that appears is shown by the next UpdateRope, once it
      // has a shape.
      if (!visible) SetRopeVisible(false);
    }
  }
  changed = false;
  archive.ReadBool(changed);
  if (changed) {
    float length = mRopeLength;
    archive.ReadFloat(length);
    // A length that is not finite is dropped and the old one kept, since it would otherwise spread
    // into the rope's end point.
    if (!archive.HasFailed() && std::isfinite(length)) mRopeLength = length;
  }
  return !archive.HasFailed();
}

// Renews the prototype pointers of the segment and of the parts the module owns. A launched boat
// belongs to the scene and is not covered here.
void EVehicleFunctionBLF::RebindPrototypes(PrototypeLookup& lookup) {
  mSegmentPrototype = LookUpPrototypeAgain(lookup, mSegmentPrototype);
  for (const std::unique_ptr<EObject>* part : {&mSupport1, &mSupport2, &mTruckBoat}) RebindPartPrototype(*part, lookup);
}
