// The rope-rescue helicopters: the technical relief helicopter (type 102) and the police rope
// helicopter (type 301), with the second rope, the strap and the lift arm.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/archive.h"
#include "game/objects/prototype_rebind.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_signals.h"

namespace {

// Adds a second rope, a strap, a lift arm and up to two hanging persons to the common helicopter
// module. The rope operations only set a target and an out flag; UpdateCommon then steps the
// rope's length while a fitting action runs, and RebuildRopes derives the rope's ends and the
// persons' heights from that length. The two helicopters differ in the actions that move the
// second rope and in how they draw it. Persons are held by identifier, -1 for none. On a network
// client the length is not stepped but drawn towards the shadow's, which ReadDelta fills.
constexpr float kUrgentRope2Change = 50.0f;
constexpr float kMinorRope2Change = 1.0f;

bool Is(const char* action, const char* name) { return std::strcmp(action, name) == 0; }

bool ReadRopeHeliPoint(BLArchive& archive, eng::Vec4& out) {
  eng::Vec3 v;
  archive.ReadVec3(v);
  // Refuses a value that is not finite as well as a failed read; the output is written only on
  // success.
  if (archive.HasFailed() || !Finite(v)) return false;
  out = Point(v);
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Lifecycle
// ------------------------------------------------------------------------------------------

EVehicleFunctionRopeHeli::EVehicleFunctionRopeHeli(EVehicle* owner, int32_t type) : EVehicleFunctionHeli(owner, type) {}

EVehicleFunctionRopeHeli::~EVehicleFunctionRopeHeli() {
  EVehicleFunctionRopeHeli::Release();
  mRopePerson1 = -1;
  mRopePerson2 = -1;
  mRope2.Release();
}

std::unique_ptr<EObject> EVehicleFunctionRopeHeli::MakePart(Prototype* prototype) {
  // A failed lookup may be passed straight in and gives no part. The caller owns the result and
  // has to list it among the attached objects and place it.
  if (prototype == nullptr) return nullptr;
  auto part = std::make_unique<EObject>(prototype);
  part->Initialize();
  return part;
}

bool EVehicleFunctionRopeHeli::OnInstall() {
  // 1.
  mDustEffect = nullptr;
  mSoundHandle = 0;
  mStretcherPersonId = -1;
  mRope.Create("<HeliRope>");
  SetRopeVisible(false);
  mRope2.Create("<HeliRope2>");
  mRope2.SetVisible(false);
  // 2.
  MakeStretcherEntity(kRescueStretcherEmpty);
  // 3.
  mRopeOut = false;
  mRopeLength = 0.0f;
  mRope2Length = 0.0f;
  // Without an owner only the ropes and the stretcher are made, so later code has to allow for a
  // null lift arm and strap.
  if (mOwner == nullptr) return true;
  // 4. The lift arm from the prototype's child of that name.
  const Prototype* own = mOwner->mPrototype;
  // Prototypes by file name through the program's prototype lookup (the manager).
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (own != nullptr) {
    for (const PrototypeChild* child : own->mChildren) {
      // The first child that yields a part wins; a child of the right name that yields none does
      // not end the search.
      if (child == nullptr || mLiftArm != nullptr) continue;
      if (!NameIs(*child, kLiftArmChild)) continue;
      Prototype* prototype = child->mPrototype;
      if (prototype == nullptr && lookup != nullptr) prototype = lookup->GetPrototype(child->mFileName);
      mLiftArm = MakePart(prototype);
      if (mLiftArm == nullptr) continue;
      if (!MakingShadow()) {
        mLiftArmPosition = child->mPosition;
        mLiftArmRotation = child->mRotation;
      }
      mAttachedObjects.push_back(mLiftArm.get());
    }
  }
  // 5. The strap, hidden until the second rope goes out.
  mStrap = MakePart(lookup != nullptr ? lookup->GetKeptPrototype(BLWString(kStrapPrototype)) : nullptr);
  if (mStrap != nullptr) {
    mStrap->SetPlacement(0);
    mStrap->SetFlag(OF_HIDDEN);
    mAttachedObjects.push_back(mStrap.get());
  }
  PlaceLiftArm();
  return true;
}

void EVehicleFunctionRopeHeli::Release() {
  mRope2.Release();
  SceneGrid* grid = Actor::GetSceneGrid();
  for (std::unique_ptr<EObject>* part : {&mLiftArm, &mStrap}) {
    if (*part == nullptr) continue;
    // The attached list and the grid know the part by plain pointer, so both must let go of it
    // before reset destroys the object.
    mAttachedObjects.remove(part->get());
    if (grid != nullptr) grid->RemoveObject(part->get(), true);
    part->reset();
  }
}

void EVehicleFunctionRopeHeli::OnWrecked() {
  EVehicleFunctionHeli::OnWrecked();
  Release();
  mAttachedObjects.clear();
  mRopePerson1 = -1;
  mRopePerson2 = -1;
}

// ------------------------------------------------------------------------------------------
// Persons and parts
// ------------------------------------------------------------------------------------------

EPerson* EVehicleFunctionRopeHeli::FindPerson(int32_t id) {
  // Any negative identifier stands for no person. Looking up on each use means that a person who
  // has left the scene gives null instead of a stale pointer.
  if (id < 0) return nullptr;
  EScene* scene = EScene::Get();
  return scene != nullptr ? ToPerson(scene->FindPerson(id)) : nullptr;
}

EPerson* EVehicleFunctionRopeHeli::GetRopePerson1() const { return FindPerson(mRopePerson1); }
EPerson* EVehicleFunctionRopeHeli::GetRopePerson2() const { return FindPerson(mRopePerson2); }

void EVehicleFunctionRopeHeli::HangPerson(EPerson* person, float height) {
  if (person == nullptr) return;
  // Only the height changes; x and y stay, so a caller that swings the rope has to move the person
  // sideways itself.
  person->SetTransformNoGrid({person->mPosition.x, person->mPosition.y, height}, person->mRotation);
}

void EVehicleFunctionRopeHeli::PlaceLiftArm() {
  if (mLiftArm == nullptr || mOwner == nullptr) return;
  mLiftArm->SetTransformNoGrid(mOwner->mPosition + mOwner->mRotation * Xyz(mLiftArmPosition),
                               mOwner->mRotation * mLiftArmRotation);
}

eng::Vec4 EVehicleFunctionRopeHeli::RopeTop(const eng::Vec3& attach) const {
  if (mOwner == nullptr) return {0.0f, 0.0f, 0.0f, 1.0f};
  const eng::Vec3 top = mOwner->mPosition + mOwner->mRotation * attach;
  return {top.x, top.y, top.z + kRopeTopRaise, 1.0f};
}

void EVehicleFunctionRopeHeli::HideSecondRope() {
  // Rope, strap and flag change together. The length and the persons' identifiers stay as they
  // are.
  mRope2.SetVisible(false);
  if (mStrap != nullptr) mStrap->SetFlag(OF_HIDDEN);
  mRope2Out = false;
}

void EVehicleFunctionRopeHeli::BuildSecondRope(float halfWidth) {
  BuildRope(mRope2, mRope2Top, mRope2Bottom, halfWidth, nullptr, nullptr);
}

// ------------------------------------------------------------------------------------------
// Update
// ------------------------------------------------------------------------------------------

void EVehicleFunctionRopeHeli::UpdateCommon(bool client) {
  const bool airborne = !IsOnGround();
  // 1.
  if (airborne) UpdateWobble();
  // 2.
  if (!client) {
    EnsureRotorSound();
    VehicleSignalSounds& sounds = GetVehicleSignalSounds();
    if (sounds.IsAudible(mSoundHandle)) sounds.SetPosition(mSoundHandle, mOwner->mPosition);
  }
  // 3, 4.
  ReleaseFinishedDust();
  PlaceLiftArm();
  // 5, 6.
  if (!client) {
    const char* action = CurrentActionName();
    const float tick = TickSeconds();
    // The distance is taken from the end the last rebuild left, and the rebuild further down turns
    // the stepped length into a new end, so this has to come first. Outside these two actions, or
    // within kRopeMovesAbove of the target height, the first rope keeps its length.
    if (mRopeOut && (Is(action, "EActionLiftWithRope") || Is(action, "EActionLetDownOnRope")) &&
        std::fabs(mRopeBottom.z - mRopeTarget.z) > kRopeMovesAbove)
      StepRopeLength(mRopeLength, mRopeBottom, mRopeTarget, kRopeSpeed, kRopeSpeed, tick);
    if (mRope2Out && MovesRope2(action) && std::fabs(mRope2Bottom.z - mRope2Target.z) > kRopeMovesAbove)
      StepRopeLength(mRope2Length, mRope2Bottom, mRope2Target, GetRope2DownSpeed(), GetRope2UpSpeed(), tick);
  }
  // 7, 8. The stretcher turns with the vehicle where the ropes are rebuilt.
  if (mRopeOut || mRope2Out) RebuildRopes();
  // 9.
  CameraUnderHeliIcon::Refresh();
}

bool EVehicleFunctionRopeHeli::Update() {
  // UpdateCommon uses mOwner without asking, so both of its callers stop here first.
  if (mOwner == nullptr || mOwner->mWreck) return true;
  UpdateCommon(false);
  return true;
}

bool EVehicleFunctionRopeHeli::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  UpdateCommon(true);
  return true;
}

bool EVehicleFunctionBH::MovesRope2(const char* action) const {
  // The second rope moves only while one of these actions is current. An action missing here could
  // set a target, yet the length would never follow it.
  return Is(action, "EActionLiftWithRope") || Is(action, "EActionEvacuatePerson") ||
         Is(action, "EActionLetDownOnRope") || Is(action, "EActionLetDownEngineer");
}

bool EVehicleFunctionSEKHC::MovesRope2(const char* action) const {
  return Is(action, "EActionLiftWithRope") || Is(action, "EActionEvacuatePerson") || Is(action, "EActionLetDownPolice");
}

void EVehicleFunctionBH::RebuildRopes() {
  if (mOwner == nullptr) return;
  // 1.
  if (mRopeOut) {
    mRopeTop = RopeTop(GetRope1Attach());
    // The rope hangs plumb: a top at z 900 and a length of 300 put the end at z 600, with x and y
    // unchanged. Mesh and stretcher use this end, so it is computed first.
    mRopeBottom = {mRopeTop.x, mRopeTop.y, mRopeTop.z - mRopeLength, 1.0f};
    BuildRope(mRope, mRopeTop, mRopeBottom, kRopeHalfWidth, &mRopeSide, &mRopeViewDir);
    SetRopeVisible(true);
  }
  // 2.
  if (mRope2Out) {
    mRope2Top = RopeTop(GetRope2Attach());
    mRope2Bottom = {mRope2Top.x, mRope2Top.y, mRope2Top.z - mRope2Length, 1.0f};
    BuildSecondRope(kRopeHalfWidth);
    mRope2.SetVisible(true);
  }
  // 3.
  if (mStrap != nullptr) {
    if (mRope2Out) {
      mStrap->ClearFlag(OF_HIDDEN);
      mStrap->SetTransformNoGrid(Xyz(mRope2Bottom), mOwner->mRotation);
    } else if (!EGenericObject::IsObjectHidden(*mStrap)) {
      mStrap->SetFlag(OF_HIDDEN);
    }
  }
  // 4.
  if (mRopeOut) PlaceStretcher(Xyz(mRopeBottom));
  // 5.
  HangPerson(GetRopePerson1(), mRope2Bottom.z - kPersonBelowRope);
  HangPerson(GetRopePerson2(), mRope2Bottom.z - kPersonBelowRope);
}

float EVehicleFunctionSEKHC::SwingOffset(float length) {
  // The swing depends on the length, not on time, so the person sways while the rope runs and
  // hangs still when it stops. The amplitude shrinks from 100 to 0 at length 1000 and is held at 0
  // beyond. Example: at length 500 the amplitude is 50 and sin(5) about -0.96, an offset of about
  // -48.
  const float amplitude = std::max(0.0f, 100.0f - 0.1f * length);
  return std::sin(0.01f * length) * amplitude;
}

void EVehicleFunctionSEKHC::SetRopeVisible(bool visible) {
  // The first rope is never shown on this helicopter; the argument governs the second rope, so a
  // call with false hides both.
  mRope.SetVisible(false);
  mRope2.SetVisible(visible);
}

void EVehicleFunctionSEKHC::RebuildRopes() {
  if (mOwner == nullptr) return;
  // 1. The first rope is built but stays hidden.
  if (mRopeOut) {
    mRopeTop = RopeTop(GetRope1Attach());
    mRopeBottom = {mRopeTop.x, mRopeTop.y, mRopeTop.z - mRopeLength, 1.0f};
    BuildRope(mRope, mRopeTop, mRopeBottom, kRopeHalfWidth, &mRopeSide, &mRopeViewDir);
  }
  if (!mRope2Out) return;
  // 2. With a person on it the rope's end swings sideways.
  mRope2Top = RopeTop(GetRope2Attach());
  mRope2Bottom = {mRope2Top.x, mRope2Top.y, mRope2Top.z - mRope2Length, 1.0f};
  EPerson* person = GetRopePerson1();
  if (person != nullptr) {
    const eng::Vec3 swing = mOwner->mRotation * eng::Vec3{0.0f, SwingOffset(mRope2Length), 0.0f};
    mRope2Bottom = Point(Xyz(mRope2Bottom) + swing);
    // Takes x and y from the swung end, because HangPerson below sets the height alone.
    person->SetTransformNoGrid({mRope2Bottom.x, mRope2Bottom.y, person->mPosition.z}, person->mRotation);
  }
  // Built after the swing is added; otherwise the drawn rope would hang straight down beside the
  // person.
  BuildSecondRope(kRopeHalfWidth);
  // 3.
  SetRopeVisible(true);
  // 4.
  HangPerson(person, mRope2Bottom.z - kPersonBelowRope);
}

// ------------------------------------------------------------------------------------------
// Rope operations
// ------------------------------------------------------------------------------------------

void EVehicleFunctionBH::LetDownRope2To(const eng::Vec4& point, EPerson* person) {
  mRope2Out = true;
  mRope2Target = {point.x, point.y, point.z + kRope2Lift, point.w};
  mRopePerson1 = person != nullptr ? person->mID : -1;
}

void EVehicleFunctionBH::PullUpRope2(EPerson* person1, EPerson* person2) {
  mRope2Out = true;
  // Only sets the goal: UpdateCommon changes the length while MovesRope2 accepts the current
  // action. A null person is stored as -1 and leaves that place empty.
  mRope2Target = OwnerPoint(kRope2Lift);
  mRopePerson1 = person1 != nullptr ? person1->mID : -1;
  mRopePerson2 = person2 != nullptr ? person2->mID : -1;
}

void EVehicleFunctionBH::PullUpRope1Above() {
  mRopeOut = true;
  mRopeTarget = OwnerPoint(kRope1Above);
}

// Only heights are compared. UpdateCommon stops stepping once the difference is no more than
// kRopeMovesAbove, so kRopeAtTarget has to be larger than that; otherwise the rope could come to
// rest with this still false.
bool EVehicleFunctionBH::IsRope2AtTarget() const { return std::fabs(mRope2Bottom.z - mRope2Target.z) < kRopeAtTarget; }

void EVehicleFunctionBH::HideRope2() { HideSecondRope(); }

bool EVehicleFunctionBH::CanLetDownEngineerAt(const EGenericObject* target, const eng::Vec3& point) const {
  if (mOwner == nullptr) return false;
  // 1. The first passenger offering "Repair".
  const EPerson* engineer = nullptr;
  for (int32_t id : mOwner->GetPassengers()) {
    const EPerson* person = FindPerson(id);
    if (person != nullptr && person->HasCommand("Repair")) {
      engineer = person;
      break;
    }
  }
  if (engineer == nullptr) return false;
  // 2.
  const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  // A terrain value of 0 or less refuses the spot. With a target the terrain is asked at the
  // target's position, while the room below is tested at the point.
  if (routeFinder.GetTerrainValue(kSquadColumn, target != nullptr ? target->mPosition : point) <= 0.0f) return false;
  // 3. The engineer's room at the point.
  const float half = engineer->GetRadius() + kLetDownMargin;
  const float height = std::max(0.0f, engineer->GetBoxMax().z - engineer->GetBoxMin().z);
  const eng::Vec3 extents{half, half, 0.5f * height};
  // The box is centred half its height above the point so that it stands on it: a person 180 high
  // gives a half-height of 90 and a centre at z + 90, covering z to z + 180.
  return !routeFinder.HasBoxCollision(extents, {point.x, point.y, point.z + 0.5f * height}, engineer->mRotation,
                                      kSquadColumn, 0);
}

void EVehicleFunctionSEKHC::LetDownRope2To(const eng::Vec4& point, EPerson* person) {
  mRope2Out = true;
  mRope2Target = point;
  mRopePerson1 = person != nullptr ? person->mID : -1;
}

void EVehicleFunctionSEKHC::PullUpRope2() {
  mRope2Out = true;
  mRope2Target = OwnerPoint(kRope2Lift);
  // The rope goes up empty: with no first person, RebuildRopes adds no swing.
  mRopePerson1 = -1;
}

bool EVehicleFunctionSEKHC::IsRope2AtTarget() const {
  return std::fabs(mRope2Bottom.z - mRope2Target.z) <= kRope2AtTarget;
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionRopeHeli::SerializeTo(BLArchive& archive) {
  if (!EVehicleFunctionHeli::SerializeTo(archive)) return false;
  archive.WriteBool(mRope2Out);
  archive.WriteFloat(mRope2Length);
  archive.WriteVec3(Xyz(mRope2Top));
  archive.WriteVec3(Xyz(mRope2Bottom));
  archive.WriteVec3(Xyz(mRope2Target));
  archive.WriteInt32(mRopePerson1);
  archive.WriteInt32(mRopePerson2);
  archive.WriteVec3(Xyz(mLiftArmPosition));
  archive.WriteMat3(mLiftArmRotation);
  return !archive.HasFailed();
}

bool EVehicleFunctionRopeHeli::SerializeFrom(BLArchive& archive) {
  if (!EVehicleFunctionHeli::SerializeFrom(archive)) return false;
  bool out = false;
  float length = 0.0f;
  eng::Vec4 top, bottom, target, armPosition;
  int32_t person1 = -1, person2 = -1;
  eng::Mat3 armRotation;
  archive.ReadBool(out);
  archive.ReadFloat(length);
  if (archive.HasFailed() || !std::isfinite(length) || !ReadRopeHeliPoint(archive, top) || !ReadRopeHeliPoint(archive, bottom) ||
      !ReadRopeHeliPoint(archive, target)) {
    // A value that is merely not finite does not fail the archive by itself, so it is marked here
    // for whoever goes on reading.
    archive.SetFailed();
    return false;
  }
  archive.ReadInt32(person1);
  archive.ReadInt32(person2);
  if (archive.HasFailed() || !ReadRopeHeliPoint(archive, armPosition)) {
    archive.SetFailed();
    return false;
  }
  archive.ReadMat3(armRotation);
  if (archive.HasFailed() || !Finite(armRotation)) {
    archive.SetFailed();
    return false;
  }
  // All values were read into locals first, so a refusal above changes none of this class's own
  // fields.
  mRope2Out = out;
  mRope2Length = length;
  mRope2Top = top;
  mRope2Bottom = bottom;
  mRope2Target = target;
  // Kept by identifier: the persons are looked up whenever they are used.
  mRopePerson1 = person1 < 0 ? -1 : person1;
  mRopePerson2 = person2 < 0 ? -1 : person2;
  mLiftArmPosition = armPosition;
  mLiftArmRotation = armRotation;
  return true;
}

int EVehicleFunctionRopeHeli::WriteDelta(BLArchive& archive, int mode) {
  // The base part goes first because ReadDelta reads it first.
  const int heli = EVehicleFunctionHeli::WriteDelta(archive, mode);
  auto* shadow = dynamic_cast<EVehicleFunctionRopeHeli*>(ShadowModule());
  const bool none = shadow == nullptr;
  const bool outChanged = none || shadow->mRope2Out != mRope2Out;
  const float lengthChange = none ? 0.0f : std::fabs(shadow->mRope2Length - mRope2Length);
  const bool person1Changed = none || shadow->mRopePerson1 != mRopePerson1;
  const bool person2Changed = none || shadow->mRopePerson2 != mRopePerson2;
  if (mode != DM_WRITE) {
    // Example with a shadow length of 300: at 360 the change of 60 is above 50 and rates 2; at 310
    // the change of 10 rates at least 1, or more if the base asks for it; at 300.5 the base's
    // rating stands.
    if (outChanged || lengthChange > kUrgentRope2Change || person1Changed || person2Changed) return 2;
    if (lengthChange > kMinorRope2Change) return std::max(1, heli);
    return heli;
  }
  // The helicopters do not rate their items: the level stays unused.
  DeltaItemWriter out{archive, mode};
  if (out.Item(outChanged, 0)) {
    archive.WriteBool(mRope2Out);
    if (shadow != nullptr) shadow->mRope2Out = mRope2Out;
  }
  if (out.Item(none || lengthChange > kMinorRope2Change, 0)) {
    archive.WriteFloat(mRope2Length);
    if (shadow != nullptr) shadow->mRope2Length = mRope2Length;
  }
  const auto person = [&](bool changed, int32_t id, int32_t EVehicleFunctionRopeHeli::*field) {
    if (!out.Item(changed, 0)) return;
    const EPerson* hanging = FindPerson(id);
    // A person that left the scene goes as none.
    archive.WriteInt32(hanging != nullptr ? id : -1);
    // The placement follows only a real identifier; ReadDelta skips it for a negative one, so both
    // sides must keep the same test.
    if (hanging != nullptr) {
      archive.WriteVec3(hanging->mPosition);
      archive.WriteMat3(hanging->mRotation);
    }
    // The shadow takes the identifier held here even if -1 was sent, so a person who has left is
    // not sent again on each write.
    if (shadow != nullptr) shadow->*field = id;
  };
  // Person 2 goes before person 1, the order in which ReadDelta walks the two fields.
  person(person2Changed, mRopePerson2, &EVehicleFunctionRopeHeli::mRopePerson2);
  person(person1Changed, mRopePerson1, &EVehicleFunctionRopeHeli::mRopePerson1);
  if (out.written && mOwner != nullptr) mOwner->mSyncAge = 0;
  return heli != 0 || out.written ? 1 : 0;
}

bool EVehicleFunctionRopeHeli::ReadDelta(BLArchive& archive) {
  if (!EVehicleFunctionHeli::ReadDelta(archive)) return false;
  auto* shadow = dynamic_cast<EVehicleFunctionRopeHeli*>(ShadowModule());
  bool sent = false;
  archive.ReadBool(sent);
  if (sent) {
    bool out = false;
    archive.ReadBool(out);
    if (archive.HasFailed()) return false;
    if (shadow != nullptr) shadow->mRope2Out = out;
    // Hidden at once: with the flag false RebuildRopes no longer touches the second rope, which
    // would otherwise stay in view.
    if (out != mRope2Out && !out) HideSecondRope();
    mRope2Out = out;
  }
  archive.ReadBool(sent);
  if (sent) {
    float length = 0.0f;
    archive.ReadFloat(length);
    if (archive.HasFailed() || !std::isfinite(length)) return false;
    if (shadow != nullptr) {
      // The shown length jumps to the previous goal and the shadow takes the new one. Example:
      // with 300 in the shadow and 340 received, the rope stands at 300 and OnOwnerUpdate then
      // draws it towards 340. Without a shadow it takes 340 directly.
      mRope2Length = shadow->mRope2Length;
      shadow->mRope2Length = length;
    } else {
      mRope2Length = length;
    }
  }
  for (int32_t* field : {&mRopePerson2, &mRopePerson1}) {
    archive.ReadBool(sent);
    if (archive.HasFailed()) return false;
    if (!sent) continue;
    int32_t id = -1;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    if (id < 0) {
      *field = -1;
    } else {
      eng::Vec3 position;
      eng::Mat3 rotation;
      archive.ReadVec3(position);
      archive.ReadMat3(rotation);
      if (archive.HasFailed() || !Finite(position) || !Finite(rotation)) return false;
      // Looked up only after the placement has been read, so a person unknown here still leaves
      // the archive at the next item.
      EPerson* person = FindPerson(id);
      *field = person != nullptr ? id : -1;
      if (person != nullptr) person->SetTransformNoGrid(position, rotation);
    }
    if (shadow != nullptr) shadow->*(field == &mRopePerson1 ? &EVehicleFunctionRopeHeli::mRopePerson1
                                                            : &EVehicleFunctionRopeHeli::mRopePerson2) = *field;
  }
  return !archive.HasFailed();
}

void EVehicleFunctionRopeHeli::OnOwnerUpdate() {
  EVehicleFunctionHeli::OnOwnerUpdate();
  // Elsewhere UpdateCommon steps the length and the shadow holds the value last sent; drawing
  // towards that would pull the rope back.
  if (!GetSceneGameSession().IsNetworkClient()) return;
  if (auto* shadow = dynamic_cast<EVehicleFunctionRopeHeli*>(ShadowModule()))
    SmoothTowards(mRope2Length, shadow->mRope2Length);
}

void EVehicleFunctionRopeHeli::RebindPrototypes(PrototypeLookup& lookup) {
  // Covers the two parts this class makes from prototypes; a further part made by MakePart would
  // have to be rebound here as well.
  RebindPartPrototype(mLiftArm, lookup);
  RebindPartPrototype(mStrap, lookup);
}
