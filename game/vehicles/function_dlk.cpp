// The turntable ladder's module: its parts from the prototype's children, the step operations of
// the unit actions, the placement of the parts and the monitor's jet, the basket person, the
// idle fire search and the stored forms.
#include "game/vehicles/function_dlk.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/install_actions.h"
#include "game/missions/mission.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"

// Poses a turntable ladder from a few joint values: the pitch and yaw rotations, four section
// offsets and the monitor's aim. OnInstall takes the rest pose from the prototype's children, the
// step operations change the joints, and PlaceLadderParts chains base, sections, basket, person,
// monitor and jet from them on every tick. Targets and the basket person are kept as identifiers
// and looked up again at use, so an object that is gone reads as null. An idle ladder searches for
// fire after placing its parts, since the search measures from the placed basket. Clients receive
// joint values and replay them through the same step operations.
const char* const EVehicleFunctionDLK::kPartNames[kPartCount] = {"basket", "l1", "l2", "l3", "l4", "base", "cannon"};

namespace {

EMission* Mission() { return GetSceneGameSession().GetMission(); }

// The kinds whose burning aim point is their fire-fighting approach point.
constexpr uint32_t kApproachKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;

// Heading (about z) and elevation (degrees) of a direction.
void HeadingElevation(const eng::Vec3& d, float& heading, float& elevation) {
  // A direction (1, 1, 0) gives heading 45 and elevation 0; (1, 0, 1) gives heading 0 and
  // elevation 45. The length of d does not matter.
  heading = std::atan2(d.y, d.x) * eng::kRadToDeg;
  elevation = std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)) * eng::kRadToDeg;
}

// The jet's clock and obstacles: the game clock; the water passes through everything (the
// scene's obstacle test for jets is not there yet).
class LadderJetEnvironment : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return GetSceneGameSession().GetGameTime(); }
  bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) override {
    (void)from;
    (void)to;
    (void)hit;
    return false;
  }
  WaterJetMesh* CreateMesh() override { return new WaterJetStreamMesh(); }
};

}  // namespace

EVehicleFunctionDLK::EVehicleFunctionDLK(EVehicle* owner, int32_t type)
    : EVehicleFunction(owner, type), mJetEnvironment(std::make_unique<LadderJetEnvironment>()) {
  // The environment is built in the initializer list because the renderer is handed its bare
  // pointer; the module remains its owner. Without an owner the renderer gets the identifier -1.
  mWaterJet = std::make_unique<WaterJetRenderer>(owner, owner != nullptr ? owner->GetId() : -1, mJetEnvironment.get());
}

EVehicleFunctionDLK::~EVehicleFunctionDLK() { Release(); }

// ------------------------------------------------------------------------------------------
// Install
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionDLK::OnInstall() {
  // A wreck gets no parts, and having nothing to install counts as success.
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // A shadow copy builds its own part objects but leaves the joint state and the rest pose alone;
  // every assignment to them below is guarded by this flag.
  const bool shadow = SceneMakingShadow();
  if (!shadow) {
    mInstalled = mRaised = mMoving = mCannonInUse = false;
    // The three sums count from the rest pose, so they start at 0 together with the rotations
    // taken from the children below.
    mPitch = mYaw = mExtension = 0.0f;
  }
  Prototype* prototype = mOwner->mPrototype;
  if (prototype == nullptr) return true;
  eng::Vec3 sectionRest[4];
  eng::Vec3 cannonRest;
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child == nullptr || child->mPrototype == nullptr) continue;
    int index = -1;
    // The position in kPartNames is the part's index everywhere in the module; the loop ends at
    // the first match, and a child with another name is skipped.
    for (int i = 0; i < kPartCount && index < 0; ++i)
      if (NameIs(*child, kPartNames[i])) index = i;
    if (index < 0) continue;
    // 1. The part as a plain object of the child's prototype, shown and hidden with the vehicle.
    auto part = std::make_unique<EObject>(child->mPrototype);
    part->Initialize();
    // A second child with the same name replaces the first. The list holds bare pointers, so the
    // old part must leave it before the assignment below destroys the object.
    if (mParts[static_cast<size_t>(index)] != nullptr) mAttachedObjects.remove(mParts[static_cast<size_t>(index)].get());
    mParts[static_cast<size_t>(index)] = std::move(part);
    mAttachedObjects.push_back(mParts[static_cast<size_t>(index)].get());
    const eng::Vec3 at = Xyz(child->mPosition);
    if (index == kBasket) {
      // 2. The basket is picked by its own box.
      EObject* basket = mParts[kBasket].get();
      // The trace box comes from the model's bounds and is taken only when the basket's entity is
      // a model entity with a model loaded; otherwise the box keeps its earlier values.
      basket->mTraceAccuracy = 2;
      if (const auto* model = dynamic_cast<const eng::ModelEntity*>(basket->mEntity);
          model != nullptr && model->GetModel() != nullptr) {
        mBasketTraceMin = model->GetModel()->GetBounds().min;
        mBasketTraceMax = model->GetModel()->GetBounds().max;
      }
      if (!shadow) {
        mBasketRestPos = child->mPosition;
        mBasketRot = child->mRotation;
      }
    } else if (index >= kSection1 && index <= kSection4) {
      // 3.
      sectionRest[index - kSection1] = at;
      if (!shadow) {
        // The rotation of the first section serves as the pitch of all four, since the sections
        // are placed with one common rotation.
        if (index == kSection1) mPitchRot = child->mRotation;
        // PartLength looks the part up in mParts, so this works only after the part was stored
        // above.
        mSectionLength[index - kSection1] = PartLength(index);
      }
    } else if (index == kBase) {
      // 4.
      if (!shadow) {
        mBaseRestPos = child->mPosition;
        mYawRot = child->mRotation;
      }
    } else {
      // 5.
      cannonRest = at;
      if (!shadow) mCannonAim = child->mRotation;
    }
  }
  // The offsets below are derived from the rest positions, which a shadow copy did not collect.
  if (shadow) return true;
  // Rest positions become a chain of differences: with the base at x 10, l1 at 30 and l2 at 35,
  // the offsets are 20 and 5. SectionPositions adds them up again, so lengthening one link carries
  // the sections behind it along.
  mSectionOffset[0] = Point(sectionRest[0] - Xyz(mBaseRestPos));
  for (int i = 1; i < 4; ++i) mSectionOffset[i] = Point(sectionRest[i] - sectionRest[i - 1]);
  mBasketOffset = Point(Xyz(mBasketRestPos) - (sectionRest[3] + eng::Vec3{mSectionLength[0], 0.0f, 0.0f}));
  // Relative to the basket, so the monitor follows wherever the ladder's tip carries the basket.
  mCannonOffset = Point(cannonRest - Xyz(mBasketRestPos));
  return true;
}

float EVehicleFunctionDLK::PartLength(int index) const { return ModulePartLength(GetPart(index)); }

bool EVehicleFunctionDLK::PartAnimated(int index) const {
  const EObject* part = GetPart(index);
  // A missing part counts as not animated, which lets PlaceLadderParts ask without a check of its
  // own.
  return part != nullptr && part->mAnimControl.IsBound();
}

// ------------------------------------------------------------------------------------------
// Ticks
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionDLK::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // Placement comes before the search because SearchFire reads the basket position and the outlet
  // position written here.
  PlaceLadderParts();
  // The search runs only for a ladder that is folded and has no target, so it does not disturb an
  // operation under way.
  if (mAutoExtinguish && !mInstalled && !mRaised && GetTarget() == nullptr) SearchFire();
  return true;
}

bool EVehicleFunctionDLK::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // The client places the parts but starts no fire search of its own.
  PlaceLadderParts();
  return true;
}

// ------------------------------------------------------------------------------------------
// Step operations
// ------------------------------------------------------------------------------------------

void EVehicleFunctionDLK::SetTarget(EGenericObject* target) {
  // The identifier is stored instead of the pointer, so a target removed from the scene is found
  // missing by GetTarget. -1 stands for none.
  mTargetId = target != nullptr ? target->GetId() : -1;
  mJetNoTarget = target == nullptr;
}

void EVehicleFunctionDLK::Pitch(float delta) {
  // Multiplying on the right turns the ladder about its own current axis. The matrix and the sum
  // mPitch must change together: the network sends just the sum, and the client rebuilds the
  // matrix by stepping through the difference.
  mPitchRot = mPitchRot * eng::EulerToMatrix({0.0f, delta, 0.0f});
  mPitch += delta;
}

void EVehicleFunctionDLK::Yaw(float delta) {
  // The same pairing as in Pitch, with the turn about z; the base, the sections, the basket and
  // the monitor all use this matrix.
  mYawRot = mYawRot * eng::EulerToMatrix({delta, 0.0f, 0.0f});
  mYaw += delta;
}

void EVehicleFunctionDLK::Extend(float delta) {
  // The extension reached so far picks the section that slides. With three lengths of 100 the
  // limits are 80, 160 and 240: at 0 entry 1 moves, at exactly 80 entry 2, at 160 entry 3, and at
  // 240 an outward step is refused while an inward one still moves entry 3.
  const float l1 = mSectionLength[0];
  const float l2 = mSectionLength[1];
  const float l3 = mSectionLength[2];
  const float e = mExtension;
  int section = 3;
  if (0.8f * l1 > e) {
    section = 1;
  } else if (0.8f * (l1 + l2) > e) {
    section = 2;
  } else if (0.8f * (l1 + l2 + l3) > e) {
    section = 3;
  } else if (delta > 0.0f) {
    // At or beyond the maximum: no further out.
    return;
  }
  // Entry 1 is the offset of l2 from l1, so l2 slides first and takes l3 and l4 along. The whole
  // step goes to one section: with lengths of 100, a step of 5 from 79 moves entry 1 by 5 and
  // leaves the extension at 84.
  mSectionOffset[section].x += delta;
  mExtension += delta;
}

// ------------------------------------------------------------------------------------------
// Placement
// ------------------------------------------------------------------------------------------

eng::Mat3 EVehicleFunctionDLK::VehicleRotation() const {
  // A rocking vehicle is posed by its entity, so the ladder follows that rotation to stay joined
  // to the body; without an entity the object's own rotation serves.
  if (mOwner->mRocking && mOwner->mEntity != nullptr) return mOwner->mEntity->GetRotationMatrix();
  return mOwner->mRotation;
}

eng::Mat3 EVehicleFunctionDLK::HeadingRotation(const eng::Mat3& rotation) const {
  // Keeps the heading alone and drops the tilt: a forward axis of (0, 1, 0.2) on a slope gives a
  // plain turn of 90 degrees about z.
  const eng::Vec3 forward = rotation.Column(0);
  return eng::RotationZ(std::atan2(forward.y, forward.x));
}

void EVehicleFunctionDLK::SectionPositions(const eng::Vec3& position, const eng::Mat3& rotation,
                                           eng::Vec3 out[4]) const {
  // The base's rest position belongs to the vehicle and takes the vehicle's rotation alone, while
  // the section offsets also go through Turn. Each section starts from the one before it, so a
  // change to offset 1 shifts l2, l3 and l4 alike.
  out[0] = position + rotation * (Xyz(mBaseRestPos) + Turn(Xyz(mSectionOffset[0])));
  for (int i = 1; i < 4; ++i) out[i] = out[i - 1] + rotation * Turn(Xyz(mSectionOffset[i]));
}

void EVehicleFunctionDLK::PlacePart(int index, const eng::Vec3& position, const eng::Mat3& rotation) {
  // The pose is recorded even when the part does not exist, so readers of mPlacedPosition such as
  // SearchFire do not depend on the object.
  mPlacedPosition[index] = position;
  mPlacedRotation[index] = rotation;
  // A pick on the part finds the vehicle (whose entity may come after the module).
  if (EObject* part = GetPart(index)) PlaceModulePart(*part, position, rotation, mOwner->mEntity);
}

void EVehicleFunctionDLK::PlaceSections() {
  // Moves the four sections alone; basket, base, monitor and jet keep their pose until
  // PlaceLadderParts runs.
  if (mOwner == nullptr) return;
  eng::Vec3 sections[4];
  SectionPositions(mOwner->mPosition, VehicleRotation(), sections);
  const eng::Mat3 rotation = VehicleRotation() * mYawRot * mPitchRot;
  for (int i = 0; i < 4; ++i) PlacePart(kSection1 + i, sections[i], rotation);
}

void EVehicleFunctionDLK::PlaceLadderParts() {
  // The steps build on each other: sections give the tip, the tip the basket, the basket the
  // person and the monitor, and the monitor the outlet and the jet. The monitor is placed last
  // because aiming the jet changes its rotation.
  if (mOwner == nullptr) return;
  const eng::Mat3 v = VehicleRotation();
  const eng::Vec3 p = mOwner->mPosition;
  // 1.
  eng::Vec3 sections[4];
  SectionPositions(p, v, sections);
  // 2. The basket stays level while the raised or moving ladder stands installed.
  const eng::Mat3 b = mInstalled && (mRaised || mMoving) ? HeadingRotation(v) : v;
  // 3.
  const eng::Vec3 tip = sections[3] + v * Turn({mSectionLength[3], 0.0f, 0.0f});
  // The offset takes the yaw but not the pitch, so raising the ladder carries the basket up
  // without tipping it.
  const eng::Vec3 basket = tip + mYawRot * (b * Xyz(mBasketOffset));
  // 4. The person in the basket.
  if (EPerson* person = GetBasketPerson()) {
    const bool leads = person->mCompanionID != -1;
    // At the monitor, or with a companion, the person stands at the monitor's sideways offset;
    // otherwise in the middle.
    const float side = mCannonInUse || leads ? mCannonOffset.y : 0.0f;
    const eng::Vec3 local = mYawRot * (b * eng::Vec3{kPersonForward, side, 0.0f});
    const eng::Vec3 at = basket - eng::Vec3{0.0f, 0.0f, kPersonDrop} + local;
    eng::Mat3 rotation = b * mYawRot;
    if (mCannonInUse) rotation = rotation * mCannonAim;
    if (leads) {
      // A person with a companion is turned a quarter to the right while it idles or has no
      // animation bound. During another animation it keeps the ladder's direction.
      const char* animation = person->mAnimationName.GetText();
      if (!person->mAnimControl.IsBound() ||
          (animation != nullptr && BLAnsiCompareNoCase(animation, "idle") == 0))
        rotation = rotation * eng::RotationZ(-90.0f * eng::kDegToRad);
    }
    person->SetTransformNoGrid(at, rotation);
    // The height offset is given the same lowered basket height as the position, kPersonDrop below
    // the basket's origin.
    person->SetHeightOffset(basket.z - kPersonDrop);
    // 5. A hurt person falls out of the basket (the host decides it for its clients).
    if (person->GetInjuryState() > 0 && !IsClientSession(GetSceneGameSession())) {
      // Dropping clears the stored identifier, so the next tick does not lift the person back into
      // the basket. The monitor then has no user either.
      DropBasketPerson();
      mCannonInUse = false;
    }
  }
  // 6. The monitor and its outlet.
  eng::Vec3 cannon = basket + mYawRot * (b * Xyz(mCannonOffset));
  // The outlet lies along the barrel, 15 short of its end and 5 to the side: a length of 40 puts
  // it 25 ahead of the monitor. The aim used is the one from the previous placement, since
  // AimCannon runs further down.
  const float lc = PartLength(kCannon);
  eng::Vec3 outlet = cannon + v * (mYawRot * (mCannonAim * eng::Vec3{lc - 15.0f, -5.0f, 0.0f}));
  if (PartAnimated(kCannon)) outlet.z -= kAnimatedOutletDrop;
  mOutletPos = Point(outlet);
  // 7. and 8.
  PlacePart(kBasket, basket, b * mYawRot * mBasketRot);
  for (int i = 0; i < 4; ++i) PlacePart(kSection1 + i, sections[i], v * mYawRot * mPitchRot);
  // The base turns with the yaw but does not pitch.
  PlacePart(kBase, p + v * Xyz(mBaseRestPos), v * mYawRot);
  // 9. The jet.
  Actor* target = GetJetTarget();
  if (target == nullptr) {
    // Without a target the monitor points straight ahead again. The jet is switched off here, so
    // clearing the jet target is enough to stop the water on the next tick.
    mCannonAim = eng::Mat3::Identity();
    if (mWaterJet != nullptr && mWaterJet->IsActive()) mWaterJet->SetActive(false);
  } else if (mWaterJet != nullptr) {
    const eng::Vec3 aim = JetAimPoint(*target);
    mWaterJet->SetStart(outlet);
    mWaterJet->SetTarget(aim);
    const eng::Vec3 along = aim - outlet;
    mWaterJet->SetRotation(eng::LookAtRotation(along));
    // The arc is the elevation of the outlet-to-aim direction; the monitor follows it.
    const eng::Vec3 d = along.Normalized();
    // The horizontal share of a unit vector is the cosine of its elevation: along (3, 0, 4) gives
    // 0.6 and an arc of about 53 degrees. Rounding could push the share just above 1, where acos
    // yields no number, hence the limit.
    const float flat = std::min(1.0f, std::sqrt(d.x * d.x + d.y * d.y));
    mJetArc = std::acos(flat) * eng::kRadToDeg;
    // Must follow the line that sets mJetArc, because AimCannon takes the monitor's elevation from
    // it.
    AimCannon(aim - cannon);
    mWaterJet->SetElevation(mJetArc);
    // The jet gets its start, target, rotation and elevation before it is switched on, so it does
    // not start from stale values.
    if (!mWaterJet->IsActive()) mWaterJet->SetActive(true);
    mWaterJet->Update();
  }
  // 10. The monitor turns about its pivot when it is animated.
  const eng::Mat3 monitor = b * mYawRot * mCannonAim;
  if (PartAnimated(kCannon)) {
    // Going down along the basket's upright axis and back up along the monitor's amounts to a turn
    // about a point kCannonPivot below the origin. When both axes agree the two moves cancel.
    cannon = cannon - (b * mYawRot).Column(2) * kCannonPivot;
    cannon = cannon + monitor.Column(2) * kCannonPivot;
  }
  PlacePart(kCannon, cannon, monitor);
}

eng::Vec3 EVehicleFunctionDLK::JetAimPoint(Actor& target) const {
  // The centre is the fallback: an object that does not burn, or a fire object that is not both
  // active and burning, is aimed at there.
  eng::Vec3 aim = Xyz(target.GetCenter());
  eng::Vec4 out;
  // Fire objects are tested first because they answer through their own method; other kinds must
  // be in kApproachKinds and burning to give an approach point.
  if (const EFireObject* fire = ToFireObject(&target)) {
    // A burning fire object: where it is fought from.
    if (fire->mActive && fire->mBurning) {
      fire->GetExtinguishPosition(out, mOwner, kFireApproachType, nullptr);
      aim = Xyz(out);
    }
  } else if ((target.GetKind() & kApproachKinds) != 0 && target.IsBurning()) {
    target.GetApproachPoint(out, mOwner, kFireApproachType, nullptr);
    aim = Xyz(out);
  }
  return aim;
}

void EVehicleFunctionDLK::AimCannon(const eng::Vec3& direction) {
  eng::Vec3 d = direction;
  // The ladder's forward direction, with the vehicle's tilt removed and the yaw applied; the
  // monitor's angles are measured against it.
  eng::Vec3 f = HeadingRotation(mOwner != nullptr ? mOwner->mRotation : eng::Mat3::Identity()) *
                (mYawRot * eng::Vec3{1.0f, 0.0f, 0.0f});
  // Outside the special water mode both directions are flattened, so the elevations compared below
  // are 0 and just the heading counts.
  if (!MissionSpecialWaterMode()) {
    d.z = 0.0f;
    f.z = 0.0f;
  }
  float headingD = 0.0f, elevationD = 0.0f, headingF = 0.0f, elevationF = 0.0f;
  HeadingElevation(d.Normalized(), headingD, elevationD);
  HeadingElevation(f.Normalized(), headingF, elevationF);
  // This clamped value stands only when there is no jet; otherwise an arc of 30 gives the angle
  // -30 below.
  float elevation = std::clamp(elevationD - elevationF, kMinCannonElevation, kMaxCannonElevation);
  // With a jet the monitor's elevation is the jet's own arc.
  if (mWaterJet != nullptr) elevation = -mJetArc;
  // The difference may leave the range of -180 to 180, which does no harm to a rotation: 170 minus
  // -170 is 340, the same turn as -20.
  const float heading = headingD - headingF;
  mCannonAim = eng::EulerToMatrix({heading, elevation, 0.0f});
}

bool EVehicleFunctionDLK::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  // Follows the same chain as PlaceLadderParts, but from the entity's position and rotation. The
  // basket is not levelled, and the basket person and the jet are left untouched. Without an
  // entity nothing moves and the result is still true.
  if (mOwner == nullptr || mOwner->mEntity == nullptr) return true;
  const eng::Mat3 e = mOwner->mEntity->GetRotationMatrix();
  const eng::Vec3 p = mOwner->mEntity->GetPosition();
  eng::Vec3 sections[4];
  SectionPositions(p, e, sections);
  const eng::Vec3 tip = sections[3] + e * Turn({mSectionLength[3], 0.0f, 0.0f});
  const eng::Vec3 basket = tip + mYawRot * (e * Xyz(mBasketOffset));
  const eng::Vec3 cannon = basket + mYawRot * (e * Xyz(mCannonOffset));
  // The outlet still uses the current aim, so it has to be computed before the aim is reset below.
  eng::Vec3 outlet = cannon + e * (mYawRot * (mCannonAim * eng::Vec3{PartLength(kCannon), 0.0f, 0.0f}));
  outlet.z -= 100.0f;
  mOutletPos = Point(outlet);
  PlacePart(kBasket, basket, e * mYawRot * mBasketRot);
  for (int i = 0; i < 4; ++i) PlacePart(kSection1 + i, sections[i], e * mYawRot * mPitchRot);
  PlacePart(kBase, p + e * Xyz(mBaseRestPos), e * mYawRot);
  // The monitor is placed straight ahead; a jet target lets the next PlaceLadderParts aim it
  // again.
  mCannonAim = eng::Mat3::Identity();
  PlacePart(kCannon, cannon, e * mYawRot);
  return true;
}

// ------------------------------------------------------------------------------------------
// References
// ------------------------------------------------------------------------------------------

EGenericObject* EVehicleFunctionDLK::GetTarget() const {
  EScene* scene = EScene::Get();
  // Identifiers from 0 up are looked up; a negative one means none. The result may be null
  // although an identifier is set, so callers must check it.
  return scene != nullptr && mTargetId >= 0 ? scene->FindGenericObject(mTargetId) : nullptr;
}

Actor* EVehicleFunctionDLK::GetJetTarget() const {
  EScene* scene = EScene::Get();
  // Looks among all actors, since the jet may also play on a fire object, which JetAimPoint
  // handles separately.
  return scene != nullptr && mJetTargetId >= 0 ? scene->FindActor(mJetTargetId) : nullptr;
}

EPerson* EVehicleFunctionDLK::GetBasketPerson() const {
  EScene* scene = EScene::Get();
  return scene != nullptr && mBasketPersonId >= 0 ? ToPerson(scene->FindPerson(mBasketPersonId)) : nullptr;
}

// Just the identifier changes here; the jet starts, stops or swings over in the next
// PlaceLadderParts.
void EVehicleFunctionDLK::SetJetTarget(Actor* object) { mJetTargetId = object != nullptr ? object->GetId() : -1; }

void EVehicleFunctionDLK::SetBasketPerson(EPerson* person) { mBasketPersonId = person != nullptr ? person->GetId() : -1; }

// ------------------------------------------------------------------------------------------
// The basket person
// ------------------------------------------------------------------------------------------

namespace {

// Custom placement where the person stands, then a free place within reach.
void SetDown(EGenericObject& object, const eng::Vec3& near) {
  object.mPlacement = EGenericObject::kPlaceCustom;
  // The search works on a copy, so after a failure the object is put down at the original spot,
  // whatever the search left in the variable.
  eng::Vec3 point = near;
  if (!GetSceneRouteFinder().FindFreePosition(&object, point, EVehicleFunctionDLK::kDropRadius,
                                              EVehicleFunctionDLK::kDropClearance, 0))
    point = near;
  object.SetTransformAndPlace(point, object.mRotation);
  // Taken out and entered again after the move, so that the route finder works with the new place.
  GetSceneRouteFinder().RemoveObject(&object);
  GetSceneRouteFinder().AddObject(&object);
}

}  // namespace

void EVehicleFunctionDLK::DropBasketPerson() {
  EPerson* person = GetBasketPerson();
  // Cleared before the check, so an identifier whose person is gone does not linger. Calling this
  // with an empty basket is harmless.
  mBasketPersonId = -1;
  if (person == nullptr) return;
  SetDown(*person, person->mPosition);
  EScene* scene = EScene::Get();
  // The led companion falls with it.
  if (person->mCompanionID != -1) {
    EPerson* companion = scene != nullptr ? ToPerson(scene->FindPerson(person->mCompanionID)) : nullptr;
    // The tie is cut even when the companion can no longer be found.
    person->mCompanionID = -1;
    if (companion != nullptr) {
      SetDown(*companion, companion->mPosition);
      companion->SetLinked(false, nullptr);
      companion->Injure(kDropInjury, true, -1);
    }
  }
  // So does the person it carries.
  if (EGenericObject* carried = person->GetCarriedPerson()) {
    carried->mPlacement = EGenericObject::kPlaceCustom;
    carried->SetHeightOffset(0.0f);
    // The carried one is freed from container, attachment and carrier before it is set down, so
    // that nothing still ties it to the person who held it.
    carried->SetContainer(nullptr, false);
    carried->SetAttachedTo(nullptr);
    person->DetachObject(carried);
    SetDown(*carried, person->mPosition);
    carried->LeaveOpenHouses();
    // What is carried is held as a generic object; injury and the lying animation apply only if it
    // is a person.
    if (EPerson* fallen = ToPerson(carried)) {
      fallen->SetVehicleId(-1);
      fallen->Injure(kDropInjury, true, -1);
      fallen->PlayLyingAnim();
    }
  }
  // The person itself comes last, when its companion and its burden have already been released and
  // set down.
  person->SetVehicleId(-1);
  person->Injure(kDropInjury, true, -1);
}

// ------------------------------------------------------------------------------------------
// Fire search
// ------------------------------------------------------------------------------------------

float EVehicleFunctionDLK::MissionWaterRange() const {
  EMission* mission = Mission();
  // Without a mission the default range applies, the special water mode is off and extinguishing
  // is allowed, so the search also works outside missions.
  return mission != nullptr ? mission->GetWaterRange() : kDefaultWaterRange;
}

bool EVehicleFunctionDLK::MissionSpecialWaterMode() const {
  EMission* mission = Mission();
  return mission != nullptr && mission->IsSpecialWaterMode();
}

bool EVehicleFunctionDLK::MissionAllowsExtinguish(EGenericObject* target) const {
  EMission* mission = Mission();
  return mission == nullptr || mission->IsCommandAllowed("Extinguish", mOwner, target);
}

void EVehicleFunctionDLK::SearchFire() {
  // The vehicle must have no actions, not smoke and hold more than a tenth of its energy: with a
  // maximum of 500 it stops searching at 50.
  if (mOwner == nullptr || mOwner->HasActions() || mOwner->mWreck || mOwner->mSmoking ||
      mOwner->mEnergy <= 0.1f * mOwner->mMaxEnergy)
    return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const eng::Vec3 basket = mPlacedPosition[kBasket];
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(basket.x, basket.y, basket.z, kSearchRange, kSearchKinds)) return;
  const bool special = MissionSpecialWaterMode();
  // The sign of the mission's range is ignored here: -400 and 400 both reach 400.
  const float range = std::fabs(MissionWaterRange());
  // The results are copied: the mission's answers may run queries of their own.
  const std::vector<Actor*> found = grid.GetResults();
  EGenericObject* winner = nullptr;
  bool winnerInRange = false;
  // Starting at the search range drops a candidate whose approach point lies at or beyond it, even
  // if the object itself was found inside.
  float best = kSearchRange;
  for (Actor* actor : found) {
    auto* candidate = dynamic_cast<EGenericObject*>(actor);
    // Passes over the vehicle itself, what does not burn, what belongs to a house, what carries
    // either of the two flags and what the mission forbids.
    if (candidate == nullptr || candidate == mOwner || !candidate->IsBurning() || candidate->mOwnerHouseID != -1 ||
        candidate->HasFlag(0x80000000u | 0x40000000u) || !MissionAllowsExtinguish(candidate))
      continue;
    eng::Vec4 point;
    candidate->GetApproachPoint(point, mOwner, kFireApproachType, nullptr);
    bool inRange = false;
    // In the special mode the approach point must lie within the water range of the outlet, or the
    // candidate is dropped. In the normal mode there is no such test and inRange stays false,
    // which leads to the shorter queue.
    if (special) {
      if ((Xyz(point) - Xyz(mOutletPos)).Length() > range) continue;
      inRange = true;
    }
    const float distance = (Xyz(point) - basket).Length();
    // Distance is measured from the basket to the approach point; of two equally near fires the
    // first one found stays.
    if (distance < best) {
      best = distance;
      winner = candidate;
      winnerInRange = inRange;
    }
  }
  if (winner != nullptr) QueueFireActions(winner, winnerInRange);
}

void EVehicleFunctionDLK::QueueFireActions(EGenericObject* winner, bool inRange) {
  mOwner->ClearActions();
  // In range the ladder installs itself if needed, turns to the fire and then extinguishes, in the
  // order appended. Otherwise the extinguish action is queued alone.
  if (inRange) {
    if (!mInstalled) mOwner->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(mOwner));
    mOwner->PushAction<EActionTurnBase>(APM_APPEND, winner);
  }
  mOwner->PushAction<EActionCannonExtinguish>(APM_APPEND, winner, 25.0f, false);
}

// ------------------------------------------------------------------------------------------
// Wreck and release
// ------------------------------------------------------------------------------------------

void EVehicleFunctionDLK::OnWrecked() {
  DropBasketPerson();
  if (auto* house = dynamic_cast<EOpenHouse*>(GetTarget())) {
    // A house that was the target is told that no ladder leans on it any more, so it does not keep
    // pointing at the wreck.
    house->mLadderAttached = false;
    house->mBasketAtWindow = false;
    house->mLadderVehicleId = -1;
  }
  Release();
  // The list holds bare pointers to parts that Release has just given up, so it is emptied as
  // well.
  mAttachedObjects.clear();
}

void EVehicleFunctionDLK::Release() {
  // Runs on wrecking and again from the destructor, so it must bear a second call; the jet is
  // checked for null for that reason. The other methods check it too, because it stays gone
  // afterwards.
  ReleaseModuleParts(mParts, mAttachedObjects);
  if (mWaterJet != nullptr) mWaterJet->SetActive(false);
  mWaterJet.reset();
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

namespace {

// Three components are stored; the reader rebuilds the four-component value through Point.
void WriteXyz(BLArchive& archive, const eng::Vec4& v) { archive.WriteVec3(Xyz(v)); }
void ReadXyz(BLArchive& archive, eng::Vec4& v) {
  eng::Vec3 read = Xyz(v);
  archive.ReadVec3(read);
  v = Point(read);
}

}  // namespace

bool EVehicleFunctionDLK::SerializeTo(BLArchive& archive) {
  // The order of the writes is the format and must match SerializeFrom line for line; note that
  // section offset 0 comes after the monitor's offset.
  WriteXyz(archive, mBasketOffset);
  WriteXyz(archive, mBasketRestPos);
  WriteXyz(archive, mSectionOffset[1]);
  WriteXyz(archive, mSectionOffset[2]);
  WriteXyz(archive, mSectionOffset[3]);
  WriteXyz(archive, mBaseRestPos);
  WriteXyz(archive, mCannonOffset);
  WriteXyz(archive, mSectionOffset[0]);
  archive.WriteMat3(mBasketRot);
  archive.WriteMat3(mPitchRot);
  archive.WriteMat3(mYawRot);
  archive.WriteMat3(mCannonAim);
  for (float length : mSectionLength) archive.WriteFloat(length);
  archive.WriteFloat(mPitch);
  archive.WriteFloat(mYaw);
  archive.WriteFloat(mExtension);
  archive.WriteBool(mInstalled);
  archive.WriteBool(mRaised);
  archive.WriteBool(mMoving);
  archive.WriteBool(mCannonInUse);
  WriteXyz(archive, mOutletPos);
  archive.WriteBool(mAutoExtinguish);
  // A reference is stored only while it still names something in the scene, so a stale identifier
  // goes out as -1.
  archive.WriteInt32(GetTarget() != nullptr ? mTargetId : -1);
  archive.WriteInt32(GetJetTarget() != nullptr ? mJetTargetId : -1);
  archive.WriteInt32(GetBasketPerson() != nullptr ? mBasketPersonId : -1);
  // The animation times are an optional tail, written while the ladder is installed or being set
  // up or folded. SerializeFrom decides from the same state whether to read them, so both
  // conditions must change together.
  if (!SceneMakingShadow() && mOwner != nullptr && !mOwner->mWreck &&
      (mInstalled || mOwner->IsCurrentAction("EActionInstall") || mOwner->IsCurrentAction("EActionDeinstall"))) {
    // A missing part writes 0, which keeps the tail at three values whatever parts exist.
    archive.WriteFloat(GetPart(kBasket) != nullptr ? GetPart(kBasket)->GetAnimationTime() : 0.0f);
    archive.WriteFloat(GetPart(kCannon) != nullptr ? GetPart(kCannon)->GetAnimationTime() : 0.0f);
    archive.WriteFloat(mOwner->GetAnimationTime());
  }
  return !archive.HasFailed();
}

bool EVehicleFunctionDLK::SerializeFrom(BLArchive& archive) {
  ReadXyz(archive, mBasketOffset);
  ReadXyz(archive, mBasketRestPos);
  ReadXyz(archive, mSectionOffset[1]);
  ReadXyz(archive, mSectionOffset[2]);
  ReadXyz(archive, mSectionOffset[3]);
  ReadXyz(archive, mBaseRestPos);
  ReadXyz(archive, mCannonOffset);
  ReadXyz(archive, mSectionOffset[0]);
  archive.ReadMat3(mBasketRot);
  archive.ReadMat3(mPitchRot);
  archive.ReadMat3(mYawRot);
  archive.ReadMat3(mCannonAim);
  for (float& length : mSectionLength) archive.ReadFloat(length);
  archive.ReadFloat(mPitch);
  archive.ReadFloat(mYaw);
  archive.ReadFloat(mExtension);
  archive.ReadBool(mInstalled);
  archive.ReadBool(mRaised);
  archive.ReadBool(mMoving);
  archive.ReadBool(mCannonInUse);
  ReadXyz(archive, mOutletPos);
  archive.ReadBool(mAutoExtinguish);
  archive.ReadInt32(mTargetId);
  archive.ReadInt32(mJetTargetId);
  archive.ReadInt32(mBasketPersonId);
  if (archive.HasFailed()) return false;
  // Identifiers that name nothing read back as none.
  if (GetTarget() == nullptr) mTargetId = -1;
  if (GetJetTarget() == nullptr) mJetTargetId = -1;
  if (GetBasketPerson() == nullptr) mBasketPersonId = -1;
  // A client's smoothing starts from the values read.
  mReceivedPitch = mPitch;
  mReceivedYaw = mYaw;
  mReceivedExtension = mExtension;
  if (SceneMakingShadow() || mOwner == nullptr || mOwner->mWreck) return true;
  // The owner's current action decides whether a tail follows, so its actions must be restored
  // before the module is read.
  const bool deinstalling = mOwner->IsCurrentAction("EActionDeinstall");
  if (!mInstalled && !mOwner->IsCurrentAction("EActionInstall") && !deinstalling) return true;
  float basketTime = 0.0f, cannonTime = 0.0f, vehicleTime = 0.0f;
  const int32_t version = archive.GetVersion();
  // Archives from before kWithBasketTimes carry the two part times only for an installed ladder.
  // The vehicle's time has its own version limit, and a value that is not read stays 0.
  if (version >= kWithBasketTimes || mInstalled) {
    archive.ReadFloat(basketTime);
    archive.ReadFloat(cannonTime);
  }
  if (version >= kWithVehicleTime) archive.ReadFloat(vehicleTime);
  if (archive.HasFailed()) return false;
  // A ladder being folded resumes the upward clip; one that is installed or being set up resumes
  // the downward clip.
  const BLString clip(deinstalling ? kBasketUpClip : kBasketDownClip);
  for (int index : {static_cast<int>(kBasket), static_cast<int>(kCannon)}) {
    EObject* part = GetPart(index);
    if (part == nullptr) continue;
    part->SetAnimation(clip, false, true, false);
    part->SetAnimationTime((index == kBasket ? basketTime : cannonTime) - 0.01f, false);
  }
  mOwner->SetAnimationTime(vehicleTime - 0.01f, false);
  // Shifts the basket's pick box down with the lowered basket. This builds on the box as OnInstall
  // took it from the model, so OnInstall has to run before each such read.
  mBasketTraceMin.z -= kPersonDrop;
  mBasketTraceMax.z -= kPersonDrop;
  return true;
}

// ------------------------------------------------------------------------------------------
// Network delta
// ------------------------------------------------------------------------------------------

int EVehicleFunctionDLK::WriteDelta(BLArchive& archive, int mode) {
  // The owner's network shadow holds the values last sent. Without it everything counts as changed
  // and is sent in full.
  auto* shadowVehicle = mOwner != nullptr ? dynamic_cast<EVehicle*>(mOwner->mNetShadow) : nullptr;
  auto* sent = shadowVehicle != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(shadowVehicle->GetFunction()) : nullptr;
  const bool none = sent == nullptr;
  DeltaItemWriter out{archive, mode};
  // A changed flag counts with level 2, ahead of the joint values and references at level 1. The
  // shadow is updated only when the value is really written, so a mere query changes nothing.
  const auto flag = [&](bool mine, bool EVehicleFunctionDLK::*field) {
    if (!out.Item(none || sent->*field != mine, 2)) return;
    archive.WriteBool(mine);
    if (sent != nullptr) sent->*field = mine;
  };
  flag(mInstalled, &EVehicleFunctionDLK::mInstalled);
  flag(mRaised, &EVehicleFunctionDLK::mRaised);
  flag(mMoving, &EVehicleFunctionDLK::mMoving);
  // The comparison is with the value last sent, so small steps add up: two turns of 0.6 make 1.2,
  // which passes the threshold of 1 and is sent.
  const auto value = [&](float mine, float EVehicleFunctionDLK::*field, float threshold) {
    if (!out.Item(none || std::fabs(sent->*field - mine) > threshold, 1)) return;
    archive.WriteFloat(mine);
    if (sent != nullptr) sent->*field = mine;
  };
  value(mPitch, &EVehicleFunctionDLK::mPitch, 1.0f);
  value(mYaw, &EVehicleFunctionDLK::mYaw, 1.0f);
  value(mExtension, &EVehicleFunctionDLK::mExtension, 0.1f);
  const auto reference = [&](int32_t mine, int32_t EVehicleFunctionDLK::*field) {
    if (!out.Item(none || sent->*field != mine, 1)) return;
    archive.WriteInt32(mine);
    if (sent != nullptr) sent->*field = mine;
  };
  // A person or target that has left the scene is sent as -1, which clears it on the client too.
  reference(GetBasketPerson() != nullptr ? mBasketPersonId : -1, &EVehicleFunctionDLK::mBasketPersonId);
  reference(GetJetTarget() != nullptr ? mJetTargetId : -1, &EVehicleFunctionDLK::mJetTargetId);
  // In the other modes the caller just learns how urgent a write would be.
  if (mode != DM_WRITE) return out.level;
  if (out.written && mOwner != nullptr) mOwner->mSyncAge = 0;
  return out.written ? 1 : 0;
}

bool EVehicleFunctionDLK::ReadDelta(BLArchive& archive) {
  bool changed = false;
  for (bool* field : {&mInstalled, &mRaised, &mMoving}) {
    changed = false;
    // Reset before the read, so that the answer for the previous field cannot carry over.
    archive.ReadBool(changed);
    if (changed) archive.ReadBool(*field);
  }
  // Each value first catches up with the one received before, then takes the new one as its aim.
  const auto value = [&](float& live, float& received, void (EVehicleFunctionDLK::*step)(float)) {
    (this->*step)(received - live);
    changed = false;
    archive.ReadBool(changed);
    if (changed) archive.ReadFloat(received);
  };
  // The order must match WriteDelta. With a live pitch of 10, an earlier received 14 and a new 18,
  // the pitch first steps to 14 and then has 18 as its aim. Stepping through Pitch, Yaw and Extend
  // moves the matrices and section offsets along with the sums.
  value(mPitch, mReceivedPitch, &EVehicleFunctionDLK::Pitch);
  value(mYaw, mReceivedYaw, &EVehicleFunctionDLK::Yaw);
  value(mExtension, mReceivedExtension, &EVehicleFunctionDLK::Extend);
  EScene* scene = EScene::Get();
  const auto reference = [&](int32_t& id, bool person) {
    changed = false;
    archive.ReadBool(changed);
    if (!changed) return;
    int32_t read = -1;
    archive.ReadInt32(read);
    // An identifier the client does not know becomes -1, so the stored reference names an existing
    // object at this moment.
    Actor* found = read >= 0 && scene != nullptr ? (person ? scene->FindPerson(read) : scene->FindActor(read)) : nullptr;
    id = found != nullptr ? read : -1;
  };
  reference(mBasketPersonId, true);
  reference(mJetTargetId, false);
  return !archive.HasFailed();
}

float EVehicleFunctionDLK::NetInterpolate(float current, float received) {
  (void)current;
  // Returns the received value at once, so a client closes the whole gap in a single update.
  return received;
}

void EVehicleFunctionDLK::OnOwnerUpdate() {
  // Only a client follows the received values: the host's are its own, moved by the unit
  // actions, and the frame update would otherwise pull them back to the last received ones.
  if (!GetSceneGameSession().IsNetworkClient()) return;
  // The difference is passed as a step: a live 14 with 18 received turns by 4. Once caught up the
  // step is 0, so repeated updates leave the pose as it is.
  Pitch(NetInterpolate(mPitch, mReceivedPitch) - mPitch);
  Yaw(NetInterpolate(mYaw, mReceivedYaw) - mYaw);
  Extend(NetInterpolate(mExtension, mReceivedExtension) - mExtension);
}
