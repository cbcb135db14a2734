// The police water cannon (type 18): sprays the nearest person in reach while switched on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/waterjet.h"

namespace {

constexpr int kWawDeltaUrgent = 2;
// The elevation is turned into degrees with this value of pi.
constexpr float kElevationPi = 3.141f;

// The result lies above -180 and up to 180, which is the shorter way round. A difference of 345
// becomes -15, and -180 becomes 180.
float WrapAngle(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// The rotation with its axes made orthonormal again (forward kept, then left, then up).
eng::Mat3 Orthonormalised(const eng::Mat3& m) {
  const eng::Vec3 x = m.Column(0).Normalized();
  eng::Vec3 y = m.Column(1);
  // The part of y that lies along x is removed before scaling, which makes the two perpendicular;
  // their cross product then gives the third axis at unit length.
  y = (y - x * y.Dot(x)).Normalized();
  return eng::Mat3::FromColumns(x, y, x.Cross(y));
}

bool IsWawClient() { return IsClientSession(GetSceneGameSession()); }

}  // namespace

// The jet exists from construction, while the mount is made in OnInstall. The owner's identifier
// is kept beside it because UpdateJet passes both to KeepJetOwner. A null owner gives -1.
EVehicleFunctionWaW::EVehicleFunctionWaW(EVehicle* owner, int32_t type)
    : EVehicleFunction(owner, type),
      mWaterJet(std::make_unique<WaterJetRenderer>(static_cast<Actor*>(owner), owner != nullptr ? owner->GetId() : -1,
                                                   GetVehicleJetEnvironment())),
      mJetOwnerId(owner != nullptr ? owner->GetId() : -1) {}

EVehicleFunctionWaW::~EVehicleFunctionWaW() { EVehicleFunctionWaW::Release(); }

void EVehicleFunctionWaW::Release() {
  mWaterJet.reset();
  // GetTarget takes 0 as well as -1 for no target.
  mTargetId = 0;
  mMount.Destroy();
  // The list holds a plain pointer to the mount's part, so it must not survive Destroy.
  mAttachedObjects.clear();
  StopSound();
}

void EVehicleFunctionWaW::StopSound() {
  // A handle of 0 means that nothing plays, so the method can be called on each tick without a
  // jet.
  if (mSound != 0) GetVehicleSounds().StopLocal(mSound);
  mSound = 0;
}

bool EVehicleFunctionWaW::OnInstall() {
  if (mOwner == nullptr) return true;
  // A wreck gets no cannon and still installs successfully. The other methods therefore test the
  // mount's part for null before they use it.
  if (mOwner->mWreck) return true;
  if (!mMount.Create(*mOwner)) return false;
  mAttachedObjects.push_back(mMount.part);
  return true;
}

bool EVehicleFunctionWaW::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // Smoke or being carried switches the cannon off for good: nothing here turns it on again once
  // the cause is gone.
  if (mOwner->mSmoking || mOwner->mContainerID != -1) mActive = false;
  // The mount is moved before the search, because distances and aim are measured from its
  // position. PlaceCannon still sees the target of the previous tick here.
  PlaceCannon();
  // Running actions just suspend the cannon. mActive stays set, so spraying resumes when the list
  // is empty.
  if (!mActive || mOwner->HasActions()) {
    mTargetId = -1;
    UpdateJet(nullptr);
  } else {
    SearchTarget();
    UpdateJet(GetTarget());
  }
  return true;
}

bool EVehicleFunctionWaW::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  PlaceCannon();
  // A client does not search. It aims at the target that ReadDelta delivered, so it shows the same
  // person being sprayed.
  UpdateJet(GetTarget());
  return true;
}

EPerson* EVehicleFunctionWaW::GetTarget() const {
  // The person is looked up by identifier on each call, so one who has left the scene simply gives
  // null.
  if (mTargetId <= 0) return nullptr;
  const EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr ? scene->FindActor(mTargetId) : nullptr;
  return ToPerson(actor);
}

bool EVehicleFunctionWaW::Qualifies(const EPerson& person) {
  const int role = person.GetRoleType();
  // A target must be uninjured, not linked to another unit and not inside a container; squad
  // members and animals are left out by role.
  return role != PRT_SQUAD && role != PRT_ANIMAL && person.GetInjuryState() <= 0 && !person.IsLinked() &&
         person.mContainerID == -1;
}

void EVehicleFunctionWaW::SearchTarget() {
  // The old target is dropped first, so each early return below leaves the cannon without one. The
  // search runs anew each tick and may change to a nearer person.
  mTargetId = -1;
  if (mMount.part == nullptr) return;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr) return;
  const eng::Vec3 monitor = mMount.Position();
  if (!grid->FindObjects(monitor.x, monitor.y, monitor.z, mRange, AK_PERSON)) return;
  const std::vector<Actor*> found = grid->GetResults();
  // The best distance starts at the range, so a person exactly at the range is not taken. With a
  // range of 1000 and persons at 800, 600 and 700, the first is taken, the second replaces it and
  // the third is passed over. Equal distances keep the earlier one.
  float best = mRange;
  for (Actor* actor : found) {
    auto* person = ToPerson(actor);
    if (person == nullptr) continue;
    const float distance = (person->mPosition - monitor).Length();
    if (distance >= best || !Qualifies(*person)) continue;
    best = distance;
    mTargetId = person->GetId();
  }
}

void EVehicleFunctionWaW::PlaceCannon() {
  if (mMount.part == nullptr || mOwner == nullptr) return;
  eng::Vec3 position;
  eng::Mat3 rotation;
  CannonMount::VehiclePose(*mOwner, position, rotation);
  // Without a target the monitor follows the truck, as the cannon vehicles' monitors do; with
  // one it keeps the aim that AimStep gives it.
  const eng::Mat3 aim = GetTarget() == nullptr ? rotation : mMount.Rotation();
  // The rest position is in the vehicle's frame and turns with it, so the mount stays on the truck
  // whichever rotation was chosen.
  mMount.Place(position + rotation * Xyz(mMount.restPos), aim);
}

bool EVehicleFunctionWaW::AimStep(const eng::Vec3& aimPoint) {
  if (mMount.part == nullptr) return true;
  const eng::Vec3 d = aimPoint - mMount.Position();
  const eng::Mat3 current = mMount.Rotation();
  // Only the heading is worked out, in degrees; height differences are left to the jet.
  const float wanted = std::atan2(d.y, d.x) / eng::kDegToRad;
  // The turn takes the shorter way and is limited to kHeadingStep a call. From a heading of -175
  // to a wanted 170 the raw difference is 345, wrapped to -15, so the mount turns back across 180.
  const float step = std::clamp(WrapAngle(wanted - eng::MatrixToEuler(current).x), -kHeadingStep, kHeadingStep);
  // The step is multiplied on the right and so turns about the mount's own axis. The result is the
  // next call's starting point, so it is made orthonormal again; otherwise rounding errors would
  // build up and skew the part.
  mMount.Place(mMount.Position(), Orthonormalised(current * eng::EulerToMatrix({step, 0.0f, 0.0f})));
  // The answer rests on the error found before this turn, so after a large swing the jet waits for
  // a later call.
  return std::fabs(step) < kAimedStep;
}

float EVehicleFunctionWaW::ArcForElevation(float degrees) {
  // The limits belong to the upper band: 24.9 gives 25, 25 gives 50 and 50 gives 75.
  if (degrees < 25.0f) return 25.0f;
  if (degrees < 50.0f) return 50.0f;
  return 75.0f;
}

void EVehicleFunctionWaW::UpdateJet(EPerson* target) {
  if (mOwner == nullptr) return;
  eng::Vec3 position;
  eng::Mat3 rotation;
  CannonMount::VehiclePose(*mOwner, position, rotation);
  // Without a target the aim point lies kFrontDistance ahead of the vehicle, which turns the
  // monitor forward.
  const eng::Vec3 aimPoint = target != nullptr ? Xyz(target->GetCenter())
                                               : position + rotation * eng::Vec3{kFrontDistance, 0.0f, 0.0f};
  // The mount turns on every call with an owner, jet or not. It has to come before the test below,
  // which lets water out only when the aim is close enough.
  const bool aimed = AimStep(aimPoint);
  KeepJetOwner(mWaterJet, mJetOwnerId, mOwner, kJetBase, kJetGrowth);
  if (mWaterJet != nullptr && mActive && target != nullptr && aimed) {
    // 1.
    WaterJetRenderer& jet = *mWaterJet;
    float length = 0.0f;
    float height = 0.0f;
    mMount.BoxSize(length, height);
    // The outlet lies near the front end of the part's box, kNozzleBack short of it and turned
    // with the mount. The height is added in world axes and does not tilt.
    const eng::Vec3 outlet =
        mMount.Position() + mMount.Rotation() * eng::Vec3{length - kNozzleBack, 0.0f, 0.0f} +
        eng::Vec3{0.0f, 0.0f, kNozzleHeight};
    mOutletPos = Point(outlet);
    jet.SetStart(outlet);
    // The direction is taken again from the outlet, since the heading above was measured from the
    // mount's position.
    const eng::Vec3 d = aimPoint - outlet;
    jet.SetRotation(eng::LookAtRotation(d));
    const float size = d.Length();
    // A target exactly at the outlet would divide by zero and gets elevation 0.
    const float elevation = size > 0.0f ? std::atan(d.z / size) * 180.0f / kElevationPi : 0.0f;
    jet.SetElevation(ArcForElevation(elevation));
    jet.SetTarget(aimPoint);
    jet.SetActive(true);
    jet.Update();
    // A client shows the jet but starts no sound here and gives the person no stimulus.
    if (IsWawClient()) return;
    // The sound starts once and its handle is kept; without the test each tick would start
    // another.
    if (mSound == 0) mSound = GetVehicleSounds().PlayLocal(kWaterSound, mOwner->mPosition, true);
    // The stimulus is given again on each tick that the jet hits, with the owner as its source.
    target->OnStimulus(kWaterStimulus, mPower, mOwner->GetId());
    return;
  }
  // 2.
  // A sound left playing without a jet (restarted by a loaded game whose target is gone) stops
  // as well.
  if (mWaterJet != nullptr && mWaterJet->IsActive()) mWaterJet->SetActive(false);
  StopSound();
}

void EVehicleFunctionWaW::UpdateVisuals(float frameTime) {
  (void)frameTime;
  if (mWaterJet != nullptr && mWaterJet->IsActive()) mWaterJet->Draw();
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionWaW::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads these fields in the same order and has no tags to find them by, so both
  // must change together.
  archive.WriteBool(mActive);
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mRange);
  archive.WriteFloat(mPower);
  archive.WriteVec3(Xyz(mMount.restPos));
  archive.WriteMat3(mMount.restRot);
  archive.WriteVec3(Xyz(mOutletPos));
  const EPerson* target = GetTarget();
  // The target goes out a second time, now as -1 when its identifier no longer leads to a person.
  archive.WriteInt32(target != nullptr ? target->GetId() : -1);
  // Whether the water sounds (1) or not (0), never its handle: the reader starts it anew.
  archive.WriteInt32(mSound > 0 ? 1 : 0);
  mMount.WriteRotation(archive);
  return !archive.HasFailed();
}

bool EVehicleFunctionWaW::SerializeFrom(BLArchive& archive) {
  bool active = false;
  int32_t targetId = 0;
  float range = kDefaultRange;
  float power = kDefaultPower;
  eng::Vec3 restPos;
  eng::Mat3 restRot;
  eng::Vec3 outlet;
  int32_t storedTarget = -1;
  int32_t sound = 0;
  archive.ReadBool(active);
  archive.ReadInt32(targetId);
  archive.ReadFloat(range);
  archive.ReadFloat(power);
  archive.ReadVec3(restPos);
  archive.ReadMat3(restRot);
  archive.ReadVec3(outlet);
  // Nothing below uses this value, but it must be read for the sound flag and the rotation to be
  // found in their places.
  archive.ReadInt32(storedTarget);
  archive.ReadInt32(sound);
  // The part comes from the same prototype as the writer's (see the cannon vehicles' reader).
  const bool shadow = SceneMakingShadow();
  // Made only in a game, where the module installs it (see the cannon vehicles' reader).
  if (mMount.part == nullptr && !shadow && EGenericObject::InGame() && mOwner != nullptr && !mOwner->mWreck &&
      mMount.Create(*mOwner))
    mAttachedObjects.push_back(mMount.part);
  eng::Mat3 partRotation;
  // The rotation comes last and may be absent; the mount then keeps the one it has.
  const bool withRotation = mMount.ReadRotation(archive, partRotation);
  if (archive.HasFailed()) return false;
  // The fields are taken over after the failure test, so a broken record does not leave a mixture
  // of old and new settings.
  mActive = active;
  mTargetId = targetId;
  mRange = range;
  mPower = power;
  mMount.restPos = Point(restPos);
  mMount.restRot = restRot;
  mOutletPos = Point(outlet);
  // A stored value above 0 says the water sounded: the sound starts anew. A shadow copy plays
  // nothing and holds no handle, so that it never stops a sound of the vehicle it copies.
  StopSound();
  if (sound > 0 && !shadow && mOwner != nullptr) mSound = GetVehicleSounds().PlayLocal(kWaterSound, mOwner->mPosition, true);
  // The rotation is applied after the mount was made above, at the position it has now.
  if (withRotation) mMount.Place(mMount.Position(), partRotation);
  return true;
}

int EVehicleFunctionWaW::WriteDelta(BLArchive& archive, int mode) {
  // The shadow holds the state sent last. Without one both fields count as changed and are written
  // in full.
  auto* shadowVehicle = mOwner != nullptr ? dynamic_cast<EVehicle*>(mOwner->mNetShadow) : nullptr;
  auto* shadow = shadowVehicle != nullptr ? dynamic_cast<EVehicleFunctionWaW*>(shadowVehicle->GetFunction()) : nullptr;
  const bool none = shadow == nullptr;
  const bool targetChanged = none || shadow->mTargetId != mTargetId;
  const bool activeChanged = none || shadow->mActive != mActive;
  // In any other mode the call just reports whether something is waiting: nothing is written and
  // the shadow stays as it is.
  if (mode != DM_WRITE) return targetChanged || activeChanged ? kWawDeltaUrgent : 0;
  CountDeltaField(targetChanged);
  // Each field is a flag, followed by the value when the flag is set. If only the target changed,
  // to 57, the archive gets true, 57, false.
  archive.WriteBool(targetChanged);
  if (targetChanged) {
    archive.WriteInt32(mTargetId);
    // The shadow takes the sent value, so the next comparison finds no change until the target
    // moves on.
    if (shadow != nullptr) shadow->mTargetId = mTargetId;
  }
  CountDeltaField(activeChanged);
  archive.WriteBool(activeChanged);
  if (activeChanged) {
    archive.WriteBool(mActive);
    if (shadow != nullptr) shadow->mActive = mActive;
  }
  if ((targetChanged || activeChanged) && mOwner != nullptr) mOwner->mSyncAge = 0;
  return targetChanged || activeChanged ? kWawDeltaUrgent : 0;
}

bool EVehicleFunctionWaW::ReadDelta(BLArchive& archive) {
  bool targetChanged = false;
  archive.ReadBool(targetChanged);
  // An absent field keeps its present value. Both are taken over together at the end, so a failed
  // read changes neither.
  int32_t targetId = mTargetId;
  if (targetChanged) archive.ReadInt32(targetId);
  bool activeChanged = false;
  archive.ReadBool(activeChanged);
  bool active = mActive;
  if (activeChanged) archive.ReadBool(active);
  if (archive.HasFailed()) return false;
  mTargetId = targetId;
  mActive = active;
  return true;
}
