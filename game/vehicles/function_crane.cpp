// The crane's module: its parts from the prototype's children, the boom movements, the pose of
// the parts and the ropes, the idle folding with the motor sound, and the stored forms. The load
// handling is in function_crane_load.cpp.
#include "game/vehicles/function_crane.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/entity.h"
#include "game/objects/prototype_rebind.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_signals.h"

// Holds a crane's posture as pitch, yaw, extension and rope values together with the parts' rest
// positions and rotations, and works out the place of each part anew from them. AimAt, Retract and
// Fold make one limited step per call and return true when finished, so they have to be called
// again each tick. Update places parts, ropes and load, and folds the boom when the crane has
// neither load nor actions. The steps set mMoving, which decides whether the motor sounds. A
// name's place in this list is its part index, with the four boom sections first, so the order
// must stay in line with the index constants.
const char* const EVehicleFunctionBKF::kPartNames[kPartCount] = {"arm", "arm2", "arm3", "arm4", "base", "hook"};

namespace {

// The heading (degrees about z) of a rotation's forward axis, and of a direction.
float CraneHeadingOf(const eng::Vec3& d) { return std::atan2(d.y, d.x) * eng::kRadToDeg; }

// An angle in degrees brought into (-180, 180].
float NormalizeAngle(float degrees) {
  // The remainder keeps the sign of its input, so one correction is enough: 270 becomes -90, -180
  // becomes 180, and 540 becomes 180.
  float a = std::fmod(degrees, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

}  // namespace

// Gram-Schmidt on the columns (forward kept, left made perpendicular, up their cross product).
eng::Mat3 EVehicleFunctionBKF::Orthonormalized(const eng::Mat3& m) {
  eng::Vec3 x = m.Column(0);
  eng::Vec3 y = m.Column(1);
  const float lx = x.Length();
  // A column too short to give a direction is replaced by a fixed axis, which avoids a division by
  // nearly zero.
  x = lx > 1e-6f ? x / lx : eng::Vec3{1.0f, 0.0f, 0.0f};
  // Takes away the part of y that lies along x. This needs x at unit length, so the order of the
  // two steps matters.
  y = y - x * x.Dot(y);
  const float ly = y.Length();
  y = ly > 1e-6f ? y / ly : eng::Vec3{0.0f, 1.0f, 0.0f};
  return eng::Mat3::FromColumns(x, y, x.Cross(y));
}

// Both ropes start hidden and stay so until a pose finds the rope let down.
EVehicleFunctionBKF::EVehicleFunctionBKF(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {
  for (size_t i = 0; i < mRopes.size(); ++i) {
    mRopes[i].CreatePlain(i == 0 ? "<CraneRope0>" : "<CraneRope1>", kRopeGrey);
    mRopes[i].SetVisible(false);
  }
}

EVehicleFunctionBKF::~EVehicleFunctionBKF() {
  // A load still hanging is put down, unless the whole scene goes (it may be gone already).
  const EScene* scene = EScene::Get();
  if (mLoadId >= 0 && scene != nullptr && !scene->mClearing) SetLoad(nullptr);
  // Not through the virtual Release: this class's own.
  EVehicleFunctionBKF::Release();
}

// ------------------------------------------------------------------------------------------
// Install
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionBKF::OnInstall() {
  if (mOwner == nullptr || mOwner->mWreck) return false;
  // Everything is reset by hand because a module can be installed again with values left from
  // before.
  mStoredFlag = mLoadLocked = mSupportsOut = mStepBlocked = mMoving = mLoadTurnStarted = false;
  mRope = mPitch = mExtension = mYaw = mStepValue = 0.0f;
  mReceivedPitch = mReceivedYaw = mReceivedExtension = mReceivedRope = 0.0f;
  StopMotorSound();
  mLoadId = -1;
  for (auto& part : mParts) {
    if (part == nullptr) continue;
    // The list holds plain pointers to parts owned by mParts, so a part must leave it before it is
    // destroyed.
    mAttachedObjects.remove(part.get());
    part.reset();
  }
  Prototype* prototype = mOwner->mPrototype;
  // A shadow copy makes no child objects.
  if (prototype == nullptr || SceneMakingShadow()) return true;
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child == nullptr || child->mPrototype == nullptr) continue;
    int index = -1;
    for (int i = 0; i < kPartCount && index < 0; ++i)
      if (NameIs(*child, kPartNames[i])) index = i;
    // Children with other names are no part of the crane and are passed over.
    if (index < 0) continue;
    auto part = std::make_unique<EObject>(child->mPrototype);
    part->Initialize();
    auto& slot = mParts[static_cast<size_t>(index)];
    // When two children carry the same name the later one wins. The earlier part is destroyed by
    // the move below, so its pointer has to leave the list first.
    if (slot != nullptr) mAttachedObjects.remove(slot.get());
    slot = std::move(part);
    mPartRestPos[index] = child->mPosition;
    mPartRestPos[index].w = 1.0f;
    mPartRestRot[index] = child->mRotation;
    // The base alone goes into the attached list; the boom sections and the hook have their length
    // measured instead.
    if (index == kBase) {
      mAttachedObjects.push_back(slot.get());
    } else {
      // The base has no section length, so its slot 4 is used for the hook, whose own index is 5.
      mSectionLength[index == kHook ? 4 : index] = PartLength(index);
    }
  }
  // Needs the rest positions of both ends of each offset, so it has to wait until the children
  // have been gone through.
  ComputeOffsets(true);
  return true;
}

float EVehicleFunctionBKF::PartLength(int index) const { return ModulePartLength(GetPart(index)); }

// Each offset is taken from the part it hangs on: the arm from the base, the three sections from
// the arm, the hook from the second section. PoseFor adds them up along the same chain. Extend
// changes the x of offsets 1 to 3, and calling this again takes those changes back.
void EVehicleFunctionBKF::ComputeOffsets(bool withHook) {
  const auto rest = [this](int index) { return Xyz(mPartRestPos[index]); };
  mOffset[0] = Point(rest(kArm) - rest(kBase));
  mOffset[1] = Point(rest(kArm2) - rest(kArm));
  mOffset[2] = Point(rest(kArm3) - rest(kArm));
  mOffset[3] = Point(rest(kArm4) - rest(kArm));
  if (withHook) mOffset[4] = Point(rest(kHook) - rest(kArm2));
}

// ------------------------------------------------------------------------------------------
// Movements
// ------------------------------------------------------------------------------------------

float EVehicleFunctionBKF::GetMinReach() const {
  // The first section alone, at its steepest pitch, sets how close the crane can work. The
  // horizontal part of its length is what counts: at a limit of 60 degrees, say, it would be half
  // the length.
  const eng::Vec3 arm = eng::EulerToMatrix({0.0f, kMinPitch, 0.0f}) * eng::Vec3{mSectionLength[0], 0.0f, 0.0f};
  return std::hypot(arm.x, arm.y);
}

// Slides the sections out in three phases: the second section alone, then the second and third
// together, then all three. With section lengths of 100 and 100 the phases change at 70 and 160. A
// step of 5 begun at 68 moves the second section alone and ends at 73; taken back from there, it
// moves two sections.
void EVehicleFunctionBKF::Extend(float delta) {
  const float e = mExtension;
  const float tipPhase = 0.7f * mSectionLength[1];
  const float middlePhase = tipPhase + 0.9f * mSectionLength[2];
  // The phase is chosen once: one call never splits its delta between phases.
  if (e < tipPhase) {
    // A step inwards is cut so that the extension ends at exactly 0, which Fold and IsFolded test
    // for.
    delta = std::max(delta, -e);
    mOffset[1].x += delta;
  } else if (e < middlePhase) {
    delta = std::max(delta, -e);
    mOffset[1].x += delta;
    mOffset[2].x += delta;
  } else {
    const float max = GetMaxExtension();
    // The limit applies to steps outwards; a step inwards passes unchanged.
    if (delta > 0.0f && e + delta > max) delta = max - e;
    mOffset[1].x += delta;
    mOffset[2].x += delta;
    mOffset[3].x += delta;
  }
  mExtension += delta;
}

// Pitch runs from kMinPitch, the steepest, up to 0, the rest position, so raising the boom takes a
// negative delta.
void EVehicleFunctionBKF::Pitch(float delta) {
  // Cuts the step to end at the limit; the rotation below then turns by the shortened amount as
  // well.
  if (mPitch + delta < kMinPitch) delta = kMinPitch - mPitch;
  // The boom lands exactly on its rest.
  if (mPitch + delta >= 0.0f) delta = -mPitch;
  // Matrix and number get the same delta. They describe one angle between them and must not be
  // changed apart.
  mPartRestRot[kArm] = mPartRestRot[kArm] * eng::EulerToMatrix({0.0f, delta, 0.0f});
  mPitch += delta;
}

// The turntable has no stops: mYaw simply adds up and may go beyond a full turn.
void EVehicleFunctionBKF::Yaw(float delta) {
  mPartRestRot[kBase] = mPartRestRot[kBase] * eng::EulerToMatrix({delta, 0.0f, 0.0f});
  mYaw += delta;
}

// 0 is the rope fully drawn in and negative values are rope let down, so a negative delta lowers
// the hook.
void EVehicleFunctionBKF::LowerRope(float delta) { mRope = std::clamp(mRope + delta, kMinRope, 0.0f); }

// With a step of 2 and the rope at -1.5 it rises by 1.5 and lands on 0. The answer is already true
// when less than one step remains, which is why Retract and Fold test mRope themselves.
bool EVehicleFunctionBKF::RaiseRopeStep() {
  if (mRope < 0.0f) mRope = std::min(0.0f, mRope + std::min(-mRope, kRopeStep));
  return std::fabs(mRope) < kRopeStep;
}

// Gives the angle from the base to the point in the sense of mPitch: straight up is -90, level is
// 0, and a point below the base gives a positive value.
float EVehicleFunctionBKF::ElevationTo(const eng::Vec3& point) const {
  const eng::Vec3 d = point - ComputePose().position[kBase];
  const float length = d.Length();
  if (length < 1e-6f) return 0.0f;
  // Rounding may push the quotient slightly past 1, where the arc cosine is not a number; the
  // clamp prevents that.
  return std::acos(std::clamp(d.z / length, -1.0f, 1.0f)) * 57.29578f - 90.0f;
}

// Judges by the difference before the step: when it was under kAngleStep, this very step has
// closed it, unless the pitch limits cut it short.
bool EVehicleFunctionBKF::PitchTowards(const eng::Vec3& point) {
  const float d = ElevationTo(point) - mPitch;
  Pitch(std::clamp(d, -kAngleStep, kAngleStep));
  return std::fabs(d) < kAngleStep;
}

// The signed shortest turn from the base's present heading. It is measured in the world, so the
// vehicle's own rotation is included.
float EVehicleFunctionBKF::YawDifference(const eng::Vec3& point) const {
  const Pose pose = ComputePose();
  const eng::Vec3 d = point - pose.position[kBase];
  // Headings of 170 and -170 differ by 340, which becomes -20: the crane turns the short way
  // round.
  return NormalizeAngle(CraneHeadingOf(d) - CraneHeadingOf(pose.rotation[kBase].Column(0)));
}

bool EVehicleFunctionBKF::YawTowards(const eng::Vec3& point) {
  const float d = YawDifference(point);
  Yaw(std::clamp(d, -kAngleStep, kAngleStep));
  return std::fabs(d) < kAngleStep;
}

bool EVehicleFunctionBKF::ExtendTowards(const eng::Vec3& point) {
  // The first section does not slide, so its length is taken off the distance. A point 500 away
  // with a first section of 200 asks for an extension of 300.
  const float wanted = (point - ComputePose().position[kBase]).Length() - mSectionLength[0];
  Extend(std::clamp(wanted - mExtension, -kExtendStep, kExtendStep));
  // A point beyond full reach, or nearer than the first section, counts as reached at the
  // respective end stop; otherwise the caller would wait for it forever.
  const float max = GetMaxExtension();
  // Within a thousandth counts as there: a float sum need not land on the wanted length exactly.
  return std::fabs(mExtension - wanted) <= 1e-3f || (mExtension >= max && wanted >= max) ||
         (mExtension <= 0.0f && wanted <= 0.0f);
}

// ------------------------------------------------------------------------------------------
// Positioning steps
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionBKF::AimAt(EGenericObject* target, bool fromAbove) {
  mStepBlocked = false;
  // Nothing to aim at counts as done, so an action waiting for the boom can go on. mMoving is left
  // as it was.
  if (target == nullptr || target->IsBoxEmpty()) return true;
  eng::Vec3 aim = target->mPosition;
  // Seen from above, the aim lies 220 over the crane's own height; otherwise it lies 100 over the
  // top of the target's box.
  aim.z = fromAbove && mOwner != nullptr ? mOwner->mPosition.z + 220.0f : target->GetBoxMax().z + 100.0f;
  // The boom is pitched at a point 30 higher than the one used for turning and reaching.
  const eng::Vec3 raised = aim + eng::Vec3{0.0f, 0.0f, 30.0f};
  bool pitched = true;
  // Negative means above the level of the base. For lower points the boom would have to pass its
  // rest pitch of 0, so pitching is left out and counts as done.
  if (ElevationTo(raised) < 0.0f) pitched = PitchTowards(raised);
  const bool yawed = YawTowards(aim);
  // The boom does not slide out before it points the right way, because the left side of the
  // condition stops the call.
  const bool extended = yawed && ExtendTowards(aim);
  const bool done = pitched && yawed && extended;
  mMoving = !done;
  return done;
}

// Brings the boom to a short, raised posture: pitch at -40 or steeper, rope drawn in, extension
// under two fifths of its maximum. The three movements run side by side, and a boom already steep
// enough is not pitched further.
bool EVehicleFunctionBKF::Retract() {
  if (mPitch > -40.0f) Pitch(-kAngleStep);
  RaiseRopeStep();
  Extend(-kExtendStep);
  // Tests the values themselves rather than the step's answer, since RaiseRopeStep says yes
  // slightly before the rope is in.
  const bool done = mRope >= 0.0f && mExtension < 0.4f * GetMaxExtension() && mPitch <= -40.0f;
  mMoving = !done;
  return done;
}

bool EVehicleFunctionBKF::Fold() {
  bool yawed = true;
  // Turning towards a point straight ahead of the vehicle brings the turntable back to its driving
  // position.
  if (mOwner != nullptr) yawed = YawTowards(mOwner->mPosition + VehicleRotation().Column(0) * kFoldAhead);
  Extend(-kExtendStep);
  Pitch(kAngleStep);
  RaiseRopeStep();
  // Comparing with exactly 0 works because Extend, Pitch and RaiseRopeStep each cut their last
  // step to land there. Turning is judged by its step size instead.
  const bool done = mExtension == 0.0f && yawed && mPitch == 0.0f && mRope == 0.0f;
  // At rest the sections take their rest offsets again (no error builds up over many lifts).
  if (done) ComputeOffsets(false);
  mMoving = !done;
  return done;
}

bool EVehicleFunctionBKF::IsFolded() const {
  // The same exact zeros that Fold ends on.
  if (mExtension != 0.0f || mPitch != 0.0f || mRope != 0.0f) return false;
  if (mOwner == nullptr) return true;
  // A driving crane counts as folded whatever its turntable's heading.
  const bool driving = IsClientSession(GetSceneGameSession()) ? mOwner->IsCurrentActionTypeByName("EActionFindPath")
                                                              : mOwner->IsCurrentAction("EActionFindPath");
  if (driving) return true;
  // Allows one degree off straight ahead.
  return std::fabs(YawDifference(mOwner->mPosition + VehicleRotation().Column(0) * kFoldAhead)) < 1.0f;
}

// ------------------------------------------------------------------------------------------
// Pose
// ------------------------------------------------------------------------------------------

eng::Mat3 EVehicleFunctionBKF::VehicleRotation() const {
  if (mOwner == nullptr) return eng::Mat3::Identity();
  // While the vehicle rocks, the rotation of its drawn entity is used, so the boom sways along
  // with the body.
  if (mOwner->mRocking && mOwner->mEntity != nullptr) return mOwner->mEntity->GetRotationMatrix();
  return mOwner->mRotation;
}

// Works outwards from the vehicle at p with rotation v: the turntable y is applied to the boom's
// tilt a, and v to both. It changes no member, so it can be asked for any place and rotation.
EVehicleFunctionBKF::Pose EVehicleFunctionBKF::PoseFor(const eng::Vec3& p, const eng::Mat3& v) const {
  const eng::Mat3& a = mPartRestRot[kArm];
  const eng::Mat3& y = mPartRestRot[kBase];
  const auto turn = [&](const eng::Vec3& w) { return y * (a * w); };
  Pose pose;
  const eng::Vec3 baseRest = Xyz(mPartRestPos[kBase]);
  pose.position[kBase] = p + v * baseRest;
  // The step from base to arm is turned by the pitch too, so the arm's root shifts as the boom
  // rises.
  pose.position[kArm] = p + v * (baseRest + turn(Xyz(mOffset[0])));
  // Positions 1 to 3 are the sliding sections, and the same index finds their offset. All three
  // start from the arm, not from one another.
  for (int i = 1; i <= 3; ++i) pose.position[i] = pose.position[kArm] + v * turn(Xyz(mOffset[i]));
  pose.hookOffset = Xyz(mOffset[4]);
  // The hook's hanging point slides back along the boom as it rises: at a pitch of -60 by 40
  // units.
  pose.hookOffset.x += mPitch / 1.5f;
  pose.position[kHook] = pose.position[kArm2] + v * turn(pose.hookOffset);
  // Added after all turning, along the world's z, so the rope hangs straight down however the boom
  // or the vehicle is tilted.
  pose.position[kHook].z += mRope;
  pose.rotation[kBase] = v * y;
  // The rest rotations are products of many small turns, and their rounding errors would slowly
  // skew the sections; this squares the axes again.
  const eng::Mat3 boom = Orthonormalized(v * y * a);
  for (int i = kArm; i <= kArm4; ++i) pose.rotation[i] = boom;
  // The hook hangs upright: only its heading follows the boom.
  pose.rotation[kHook] = eng::RotationZ(CraneHeadingOf((v * y * a * mPartRestRot[kHook]).Column(0)) * eng::kDegToRad);
  return pose;
}

// Without an owner the pose is given around the origin, so the measuring methods still get usable
// numbers.
EVehicleFunctionBKF::Pose EVehicleFunctionBKF::ComputePose() const {
  if (mOwner == nullptr) return PoseFor({}, eng::Mat3::Identity());
  return PoseFor(mOwner->mPosition, VehicleRotation());
}

// Follows the drawn entity instead of the vehicle's logical place, and falls back to the latter
// when there is no entity.
EVehicleFunctionBKF::Pose EVehicleFunctionBKF::ComputePoseFromEntity() const {
  if (mOwner == nullptr || mOwner->mEntity == nullptr) return ComputePose();
  return PoseFor(mOwner->mEntity->GetPosition(), mOwner->mEntity->GetRotationMatrix());
}

// A missing part is skipped, but the owner must exist: both ways here, ApplyPose and
// PlacePartsFromEntity, check it beforehand.
void EVehicleFunctionBKF::PlacePart(int index, const eng::Vec3& position, const eng::Mat3& rotation) {
  if (EObject* part = GetPart(index)) PlaceModulePart(*part, position, rotation, mOwner->mEntity);
}

// The pose does not carry the vehicle's rotation, so it is won back for the ropes: the base's
// rotation is v times the turntable, and multiplying by the turntable's transpose leaves v.
void EVehicleFunctionBKF::PlaceParts(const Pose& pose) {
  for (int i = 0; i < kPartCount; ++i) PlacePart(i, pose.position[i], pose.rotation[i]);
  // The two ropes hang from either side of the hook's pulley at the boom's tip.
  const eng::Mat3 v = pose.rotation[kBase] * mPartRestRot[kBase].Transposed();
  // The same order of turns as in PoseFor; if one changes, the ropes part from the hook.
  const auto turn = [this](const eng::Vec3& w) { return mPartRestRot[kBase] * (mPartRestRot[kArm] * w); };
  // Measured along the boom, which sets the two ropes 15 units apart around the hook's hanging
  // point.
  const float sides[2] = {-8.0f, 7.0f};
  for (int i = 0; i < 2; ++i) {
    eng::Vec3 h = pose.hookOffset;
    h.x += sides[i];
    UpdateRope(i, pose.position[kArm2] + v * turn(h), pose.position[kHook].z);
  }
}

void EVehicleFunctionBKF::UpdateRope(int index, const eng::Vec3& anchor, float hookZ) {
  HeliRopeQuad& rope = mRopes[static_cast<size_t>(index)];
  // A rope fully drawn in has no length to show, so the strip is hidden and its stored ends stay
  // as they were.
  if (mRope >= 0.0f) {
    rope.SetVisible(false);
    return;
  }
  const eng::Vec3 top{anchor.x, anchor.y, anchor.z + kRopeTopRaise};
  // Shares x and y with the top and takes its height from the hook, so the strip is upright and
  // ends level with it.
  const eng::Vec3 bottom{anchor.x, anchor.y, hookZ};
  SceneMainView view;
  // Without a main view the strip faces along x.
  const eng::Vec3 camera =
      GetSceneApplication().GetMainView(view) ? view.position : top - eng::Vec3{1000.0f, 0.0f, 0.0f};
  eng::Vec3 side, look;
  // The strip is built anew towards the camera at each call, because a flat strip would vanish
  // when seen from its edge.
  rope.Build(top, bottom, camera, kRopeHalfWidth, side, look);
  mRopeTop[index] = top;
  mRopeBottom[index] = bottom;
  rope.SetVisible(true);
}

// Parts and load are placed from one and the same pose, so the load cannot lag behind the hook.
void EVehicleFunctionBKF::ApplyPose() {
  if (mOwner == nullptr) return;
  const Pose pose = ComputePose();
  PlaceParts(pose);
  UpdateLoad(pose);
}

// An index outside the two ropes is ignored. The setting lasts until the next pose, when
// UpdateRope decides again.
void EVehicleFunctionBKF::SetRopeVisible(int index, bool visible) {
  if (index < 0 || index >= static_cast<int>(mRopes.size())) return;
  mRopes[static_cast<size_t>(index)].SetVisible(visible);
}

// ------------------------------------------------------------------------------------------
// Ticks
// ------------------------------------------------------------------------------------------

void EVehicleFunctionBKF::StopMotorSound() {
  VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  // Asks whether the sound still plays before stopping it, since it may have ended by itself. The
  // handle is cleared in either case.
  if (mMotorSound > 0 && sounds.IsAudible(mMotorSound)) sounds.Stop(mMotorSound);
  mMotorSound = 0;
}

bool EVehicleFunctionBKF::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  if (mMoving) {
    // Also starts the sound again if it has ended while the crane still moves. While sounds are
    // suppressed nothing starts, and the next tick tries again.
    if (!sounds.IsAudible(mMotorSound) && !sounds.AreSoundsSuppressed()) {
      const BLWString url = BLString(kMotorSound).ToWide();
      mMotorSound = sounds.Play(url.GetText(), mOwner->mPosition, true);
    }
  } else {
    StopMotorSound();
  }
  // The pose comes before the folding step, so what Fold changes here is seen on the next tick.
  ApplyPose();
  if (mLoadId >= 0) {
    // A crane holding a load without orders stands still: it does not fold, and clearing the flag
    // silences the motor on the next tick.
    if (!mOwner->HasActions()) mMoving = false;
  } else if (!mOwner->HasActions()) {
    // Fold sets mMoving itself, so the motor goes on sounding until the boom is at rest.
    Fold();
  }
  return true;
}

// A client just shows the posture. Folding and the motor sound are left out; the values come in
// through ReadDelta and OnOwnerUpdate.
bool EVehicleFunctionBKF::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  ApplyPose();
  return true;
}

bool EVehicleFunctionBKF::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  if (mOwner == nullptr) return true;
  // Places parts and ropes by the drawn entity; the load is not moved here.
  PlaceParts(ComputePoseFromEntity());
  return true;
}

void EVehicleFunctionBKF::OnWrecked() {
  // The load goes first, while the parts it hangs from still exist; after that parts and ropes are
  // released.
  SetLoad(nullptr);
  Release();
  mAttachedObjects.clear();
}

// May run twice, once when the crane is wrecked and again in the destructor, so it must cope with
// things already released.
void EVehicleFunctionBKF::Release() {
  StopMotorSound();
  ReleaseModuleParts(mParts, mAttachedObjects);
  for (HeliRopeQuad& rope : mRopes) rope.Release();
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionBKF::SerializeTo(BLArchive& archive) {
  // Covers the four sections and the base; the hook's rotation follows after the yaw. The reader
  // depends on this exact order.
  for (int i = 0; i <= kBase; ++i) archive.WriteMat3(mPartRestRot[i]);
  archive.WriteFloat(mYaw);
  archive.WriteMat3(mPartRestRot[kHook]);
  archive.WriteFloat(mRope);
  archive.WriteFloat(mPitch);
  archive.WriteFloat(mExtension);
  // Extend changes x alone, so that is all that needs storing; y and z come from the prototype's
  // children at install.
  archive.WriteFloat(mOffset[1].x);
  archive.WriteFloat(mOffset[2].x);
  archive.WriteFloat(mOffset[3].x);
  archive.WriteBool(mSupportsOut);
  // A load that can no longer be found is written as none, so the record does not name a missing
  // object.
  archive.WriteInt32(GetLoad() != nullptr ? mLoadId : -1);
  archive.WriteBool(mStoredFlag);
  archive.WriteBool(mLoadLocked);
  archive.WriteBool(mMoving);
  // Whether the motor sounds (1) or not (0), never its handle: the reader starts it anew.
  archive.WriteInt32(mMotorSound > 0 ? 1 : 0);
  archive.WriteInt32(mLoadPlacement);
  archive.WriteMat3(mLoadRot);
  archive.WriteVec3(Xyz(mLoadOffset));
  archive.WriteFloat(mStepValue);
  archive.WriteBool(mStepBlocked);
  archive.WriteBool(mLoadTurnStarted);
  archive.WriteVec4({mLoadTargetRot.x, mLoadTargetRot.y, mLoadTargetRot.z, mLoadTargetRot.w});
  archive.WriteVec4({mLoadStartRot.x, mLoadStartRot.y, mLoadStartRot.z, mLoadStartRot.w});
  archive.WriteFloat(mLoadTurn);
  return !archive.HasFailed();
}

bool EVehicleFunctionBKF::SerializeFrom(BLArchive& archive) {
  // The whole record goes into locals first. Members change after both checks below have passed.
  eng::Mat3 rotations[kPartCount];
  for (int i = 0; i <= kBase; ++i) archive.ReadMat3(rotations[i]);
  float yaw = 0.0f, rope = 0.0f, pitch = 0.0f, extension = 0.0f, x1 = 0.0f, x2 = 0.0f, x3 = 0.0f;
  archive.ReadFloat(yaw);
  archive.ReadMat3(rotations[kHook]);
  archive.ReadFloat(rope);
  archive.ReadFloat(pitch);
  archive.ReadFloat(extension);
  archive.ReadFloat(x1);
  archive.ReadFloat(x2);
  archive.ReadFloat(x3);
  bool supports = false, stored = false, locked = false, moving = false, blocked = false, turnStarted = false;
  int32_t load = -1, motor = 0, placement = 0;
  archive.ReadBool(supports);
  archive.ReadInt32(load);
  archive.ReadBool(stored);
  archive.ReadBool(locked);
  archive.ReadBool(moving);
  archive.ReadInt32(motor);
  // The load's former placement is written for old readers; this one keeps its own.
  archive.ReadInt32(placement);
  eng::Mat3 loadRot;
  eng::Vec3 loadOffset;
  eng::Vec4 target, start;
  float stepValue = 0.0f, turn = 0.0f;
  archive.ReadMat3(loadRot);
  archive.ReadVec3(loadOffset);
  archive.ReadFloat(stepValue);
  archive.ReadBool(blocked);
  archive.ReadBool(turnStarted);
  archive.ReadVec4(target);
  archive.ReadVec4(start);
  archive.ReadFloat(turn);
  if (archive.HasFailed()) return false;
  // A record with values that are not numbers is refused whole; the module keeps its state.
  bool finite = std::isfinite(yaw) && std::isfinite(rope) && std::isfinite(pitch) && std::isfinite(extension) &&
                std::isfinite(x1) && std::isfinite(x2) && std::isfinite(x3) && std::isfinite(stepValue) &&
                std::isfinite(turn) && std::isfinite(loadOffset.x) && std::isfinite(loadOffset.y) &&
                std::isfinite(loadOffset.z);
  // One bad number in a rotation would spread through each later product of turns, so the matrices
  // are checked element by element.
  for (const eng::Mat3& m : rotations)
    for (float f : m.m) finite = finite && std::isfinite(f);
  for (float f : loadRot.m) finite = finite && std::isfinite(f);
  for (float f : {target.x, target.y, target.z, target.w, start.x, start.y, start.z, start.w})
    finite = finite && std::isfinite(f);
  if (!finite) {
    BLConsolePrintf("?Crane record holds a value that is not a number");
    return false;
  }
  for (int i = 0; i < kPartCount; ++i) mPartRestRot[i] = rotations[i];
  mYaw = yaw;
  // Rope and pitch are brought back into the ranges the movement methods keep, and the extension
  // to 0 or more, since those methods start from the stored value.
  mRope = std::clamp(rope, kMinRope, 0.0f);
  mPitch = std::clamp(pitch, kMinPitch, 0.0f);
  mExtension = std::max(extension, 0.0f);
  mOffset[1].x = x1;
  mOffset[2].x = x2;
  mOffset[3].x = x3;
  mSupportsOut = supports;
  mStoredFlag = stored;
  mLoadLocked = locked;
  // A stored sound handle names nothing in this run: above 0 it only tells that the crane was
  // moving, and the next tick starts the motor sound anew.
  mMoving = moving || motor > 0;
  mMotorSound = 0;
  mLoadRot = loadRot;
  mLoadOffset = Point(loadOffset);
  mStepValue = stepValue;
  mStepBlocked = blocked;
  mLoadTurnStarted = turnStarted;
  mLoadTargetRot = {target.x, target.y, target.z, target.w};
  mLoadStartRot = {start.x, start.y, start.z, start.w};
  mLoadTurn = std::clamp(turn, 0.0f, 1.0f);
  // The load may come later in the same savegame: its identifier is kept until ResolveLinks.
  mLoadId = load < 0 ? -1 : load;
  // The received aims take the loaded values too. Otherwise a client's next OnOwnerUpdate would
  // drag the boom back to the aims held before loading.
  mReceivedPitch = mPitch;
  mReceivedYaw = mYaw;
  mReceivedExtension = mExtension;
  mReceivedRope = mRope;
  return true;
}

void EVehicleFunctionBKF::ResolveLinks() {
  // A stored load that names nothing reads back as none.
  if (mLoadId >= 0 && GetLoad() == nullptr) mLoadId = -1;
}

// ------------------------------------------------------------------------------------------
// Network delta
// ------------------------------------------------------------------------------------------

int EVehicleFunctionBKF::WriteDelta(BLArchive& archive, int mode) {
  // The network shadow's module holds the values sent last, and the present ones are compared with
  // it.
  auto* shadowVehicle = mOwner != nullptr ? dynamic_cast<EVehicle*>(mOwner->mNetShadow) : nullptr;
  auto* sent = shadowVehicle != nullptr ? dynamic_cast<EVehicleFunctionBKF*>(shadowVehicle->GetFunction()) : nullptr;
  // Without a shadow to compare with, each item counts as changed.
  const bool none = sent == nullptr;
  DeltaItemWriter out{archive, mode};
  const int32_t load = GetLoad() != nullptr ? mLoadId : -1;
  if (out.Item(none || sent->mLoadId != load, 2)) {
    archive.WriteInt32(load);
    // The shadow is brought up to date with what was written, so the same value does not go out
    // again next time.
    if (sent != nullptr) sent->mLoadId = load;
  }
  // The boom's values are compared exactly: any movement goes out.
  const auto value = [&](float mine, float EVehicleFunctionBKF::*field) {
    if (!out.Item(none || sent->*field != mine, 1)) return;
    archive.WriteFloat(mine);
    if (sent != nullptr) sent->*field = mine;
  };
  // Pitch, yaw, extension and rope: ReadDelta takes them in the same order, after the load.
  value(mPitch, &EVehicleFunctionBKF::mPitch);
  value(mYaw, &EVehicleFunctionBKF::mYaw);
  value(mExtension, &EVehicleFunctionBKF::mExtension);
  value(mRope, &EVehicleFunctionBKF::mRope);
  // In other modes the answer is the level gathered from the changed items; when writing, it is
  // whether something went out.
  if (mode != DM_WRITE) return out.level;
  if (out.written && mOwner != nullptr) mOwner->mSyncAge = 0;
  return out.written ? 1 : 0;
}

bool EVehicleFunctionBKF::ReadDelta(BLArchive& archive) {
  bool changed = false;
  archive.ReadBool(changed);
  if (changed) {
    int32_t id = -1;
    archive.ReadInt32(id);
    // Checked before the load is touched, so a broken record does not make the crane drop it.
    if (archive.HasFailed()) return false;
    EScene* scene = EScene::Get();
    // An id that finds no object clears the load, just as a negative one does.
    SetLoad(id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr);
  }
  // Each value first catches up with the one received before, then takes the new one as its aim.
  const auto value = [&](float& live, float& received, void (EVehicleFunctionBKF::*step)(float)) {
    (this->*step)(received - live);
    changed = false;
    archive.ReadBool(changed);
    // An unchanged value keeps the former aim.
    float read = received;
    if (changed) archive.ReadFloat(read);
    // A value that is not a number is dropped and the old aim stays. With the boom at -10, an aim
    // of -12 and -15 coming in, the boom moves by -2 and the aim becomes -15.
    if (std::isfinite(read)) received = read;
  };
  // Going through the movement methods keeps matrices and offsets in step with the numbers and
  // applies their limits.
  value(mPitch, mReceivedPitch, &EVehicleFunctionBKF::Pitch);
  value(mYaw, mReceivedYaw, &EVehicleFunctionBKF::Yaw);
  value(mExtension, mReceivedExtension, &EVehicleFunctionBKF::Extend);
  value(mRope, mReceivedRope, &EVehicleFunctionBKF::LowerRope);
  return !archive.HasFailed();
}

void EVehicleFunctionBKF::OnOwnerUpdate() {
  // Only a client follows the received values (the host's are its own, moved by the unit
  // actions). The session's network interpolation is not there yet: the received value is taken
  // at once (as the turntable ladder does).
  if (!GetSceneGameSession().IsNetworkClient()) return;
  // The difference between aim and present value is handed over as one step, so the boom arrives
  // within this call as far as the limits allow.
  Pitch(mReceivedPitch - mPitch);
  Yaw(mReceivedYaw - mYaw);
  Extend(mReceivedExtension - mExtension);
  LowerRope(mReceivedRope - mRope);
}

void EVehicleFunctionBKF::RebindPrototypes(PrototypeLookup& lookup) {
  // The parts are objects made from the child prototypes at install, so each is rebound for
  // itself. Slots of parts the crane lacks are passed along as null.
  for (const std::unique_ptr<EObject>& part : mParts) RebindPartPrototype(part, lookup);
}
