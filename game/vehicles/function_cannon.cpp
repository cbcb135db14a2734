// The cannon vehicles' module (TLF, FLB, LPF), the monitor part both monitor modules share, and
// the water-jet environment of the vehicle monitors.
#include "game/vehicles/function_cannon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actions/extinguish_actions.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/game_jet_environment.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/vehicles/vehicle.h"
#include "particles/waterjet.h"

namespace {

// Runs a vehicle's water monitor from tick to tick. Update first places the part and its jet
// through PlaceCannon, then lets an idle vehicle search for a fire; a client only does the
// placing. The target is shared state held as an identifier: SetTarget writes it, GetTarget
// resolves it or clears it, and the aiming, the arc angle and the jet all follow from it. The same
// state goes out as a full record or as a delta against the owner's shadow copy, so each writer
// and its reader must keep the same field order.
constexpr int kCannonDeltaMinor = 1;

// The shortest signed difference from one angle to another, in (-180, 180].
float AngleDifference(float from, float to) {
  // fmod keeps the sign of its input and lies strictly between -360 and 360, so one correction is
  // enough. From 350 to 10 gives -340, then 20: the turn goes through 0 instead of nearly all the
  // way round.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// In degrees, with 0 along x and 90 along y, the same scale as the Euler heading AimStep compares
// it with. A target straight above gives atan2(0, 0), which is 0.
float HeadingOf(const eng::Vec3& d) { return std::atan2(d.y, d.x) / eng::kDegToRad; }

// Folds only the letters A to Z and treats a null text as empty.
bool SameNoCase(const BLWString& a, const char16_t* b) {
  const char16_t* t = a.GetText() != nullptr ? a.GetText() : u"";
  const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (; *t != u'\0' && *b != u'\0'; ++t, ++b)
    if (lower(*t) != lower(*b)) return false;
  // Both texts must end together, otherwise "cannon" would also match "cannon2".
  return *t == *b;
}

WaterJetEnvironment* gJetEnvironment = nullptr;

}  // namespace

WaterJetEnvironment* GetVehicleJetEnvironment() {
  // Built on the first call and kept until the program ends, so jets may hold its address.
  static GameJetEnvironment game;
  return gJetEnvironment != nullptr ? gJetEnvironment : &game;
}

// The pointer is kept but not owned: the caller must keep the environment alive while it is set
// here. Existing jets are not changed.
void SetVehicleJetEnvironment(WaterJetEnvironment* environment) { gJetEnvironment = environment; }

void KeepJetOwner(std::unique_ptr<WaterJetRenderer>& jet, int32_t& jetOwnerId, EVehicle* owner, float base,
                  float growth) {
  // A released jet stays null, so this never brings one back after Release.
  if (jet == nullptr || owner == nullptr || owner->GetId() == jetOwnerId) return;
  jetOwnerId = owner->GetId();
  jet = std::make_unique<WaterJetRenderer>(static_cast<Actor*>(owner), jetOwnerId, GetVehicleJetEnvironment());
  // The shape belongs to the jet object, so the replacement needs it set again.
  jet->SetRadius(base, growth);
}

// ------------------------------------------------------------------------------------------
// The monitor part
// ------------------------------------------------------------------------------------------

bool CannonMount::Create(EVehicle& vehicle) {
  // Create may be called again on a mount that has a part; the old one goes first, or its pointer
  // would be lost.
  Destroy();
  const Prototype* prototype = vehicle.mPrototype;
  if (prototype == nullptr) return false;
  for (PrototypeChild* child : prototype->mChildren) {
    // A matching child whose prototype does not resolve is passed over, so a later child of the
    // same name can still supply the part.
    if (child == nullptr || !SameNoCase(child->mName, u"cannon") || !child->ResolvePrototype()) continue;
    auto* made = new EObject(child->mPrototype);
    made->Initialize();
    // The rest place is kept in vehicle space, since every later placement computes the world
    // position from it again.
    restPos = child->mPosition;
    restRot = child->mRotation;
    part = made;
    eng::Vec3 position;
    eng::Mat3 rotation;
    VehiclePose(vehicle, position, rotation);
    // The part starts out pointing the way the vehicle does; restRot is recorded but not applied
    // here.
    Place(position + rotation * Xyz(restPos), rotation);
    return true;
  }
  return false;
}

void CannonMount::Destroy() {
  if (part == nullptr) return;
  // The grid must let go of the part before it is deleted, or it would keep a pointer to freed
  // memory.
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(part, true);
  delete part;
  part = nullptr;
}

void CannonMount::VehiclePose(const EVehicle& vehicle, eng::Vec3& position, eng::Mat3& rotation) {
  position = vehicle.mPosition;
  // While the body rocks, the entity's rotation is the one in use; taking mRotation then would
  // leave the part upright on a swaying roof.
  rotation = vehicle.mRocking && vehicle.mEntity != nullptr ? vehicle.mEntity->GetRotationMatrix() : vehicle.mRotation;
}

eng::Mat3 CannonMount::Rotation() const { return part != nullptr ? part->mRotation : eng::Mat3::Identity(); }

eng::Vec3 CannonMount::Position() const { return part != nullptr ? part->mPosition : eng::Vec3{}; }

void CannonMount::BoxSize(float& length, float& height) const {
  length = 0.0f;
  height = 0.0f;
  const auto* entity = part != nullptr ? dynamic_cast<const eng::ModelEntity*>(part->mEntity) : nullptr;
  const eng::Model* model = entity != nullptr ? entity->GetModel() : nullptr;
  if (model == nullptr) return;
  const eng::BoundingBox& bounds = model->GetBounds();
  // An empty or inverted box leaves the extent at 0, so no negative length reaches the outlet
  // calculation.
  if (bounds.min.x < bounds.max.x) length = bounds.max.x - bounds.min.x;
  if (bounds.min.z < bounds.max.z) height = bounds.max.z - bounds.min.z;
}

void CannonMount::Place(const eng::Vec3& position, const eng::Mat3& rotation) {
  if (part != nullptr) part->SetTransformNoGrid(position, rotation);
}

// Stops the build if kSceneArchive is below 292, because an archive with that number would then
// take the branch without the flag.
static_assert(CannonMount::kPartFlagVersion <= static_cast<int32_t>(RecordVersion::kSceneArchive));

void CannonMount::WriteRotation(BLArchive& archive) const {
  // Three layouts follow from the version: below 278 nothing is written, from 278 to 291 the bare
  // matrix if there is a part, and from 292 on a flag and then the matrix if the flag is true.
  // ReadRotation must mirror any change made here.
  const bool withRotation = !SceneMakingShadow() && part != nullptr;
  if (archive.GetVersion() >= kPartFlagVersion) {
    archive.WriteBool(withRotation);
  } else if (archive.GetVersion() < kPartRotationVersion) {
    return;
  }
  if (withRotation) archive.WriteMat3(Rotation());
}

bool CannonMount::ReadRotation(BLArchive& archive, eng::Mat3& rotation) const {
  const bool takes = !SceneMakingShadow() && part != nullptr;
  bool stored = false;
  if (archive.GetVersion() >= kPartFlagVersion) {
    archive.ReadBool(stored);
  } else {
    // Older records hold it exactly when the writer had a part; the reader can only assume
    // it had one when it has one itself.
    stored = takes && archive.GetVersion() >= kPartRotationVersion;
  }
  if (!stored) return false;
  eng::Mat3 read;
  // The matrix is read even when this mount cannot take it, because the fields after it would
  // otherwise be read from the wrong place. The caller's rotation is changed only on success.
  archive.ReadMat3(read);
  if (archive.HasFailed() || !takes) return false;
  rotation = read;
  return true;
}

// ------------------------------------------------------------------------------------------
// Cannon vehicles
// ------------------------------------------------------------------------------------------

const EVehicleFunctionCannon::TypeValues& EVehicleFunctionCannon::ValuesOf(int32_t type) {
  // Columns follow the order of TypeValues: type, range, power, height factor, nozzle correction,
  // jet base, jet growth. An unknown type gets the first row.
  static const TypeValues kValues[] = {
      {VT_TLF, 1250.0f, 25.0f, 0.8f, -30.0f, 0.0f, 200.0f},
      {VT_FLB, 3500.0f, 30.0f, 0.55f, -35.0f, 0.0f, 200.0f},
      {VT_LPF, 1250.0f, 25.0f, 0.37f, -62.0f, 40.0f, 250.0f},
  };
  for (const TypeValues& values : kValues)
    if (values.type == type) return values;
  return kValues[0];
}

// The jet and mJetOwnerId start with the same identifier, -1 without an owner. PlaceCannon later
// compares the two through KeepJetOwner and replaces the jet once the vehicle's identifier
// differs.
EVehicleFunctionCannon::EVehicleFunctionCannon(EVehicle* owner, int32_t type)
    : EVehicleFunction(owner, type),
      mWaterJet(std::make_unique<WaterJetRenderer>(static_cast<Actor*>(owner), owner != nullptr ? owner->GetId() : -1,
                                                   GetVehicleJetEnvironment())),
      mJetOwnerId(owner != nullptr ? owner->GetId() : -1) {}

EVehicleFunctionLPF::EVehicleFunctionLPF(EVehicle* owner, int32_t type) : EVehicleFunctionCannon(owner, type) {
  // OnInstall skips range and power for this type, so they have to be set here. Values loaded from
  // a record before installing therefore stay in force.
  mRange = ValuesOf(VT_LPF).range;
  mPower = ValuesOf(VT_LPF).power;
}

// The qualified name states that this class's own Release runs: a virtual call in a destructor
// does not reach a derived override.
EVehicleFunctionCannon::~EVehicleFunctionCannon() { EVehicleFunctionCannon::Release(); }

void EVehicleFunctionCannon::Release() {
  mMount.Destroy();
  // The list holds the raw pointer of the part just deleted, so it must be emptied in the same
  // step.
  mAttachedObjects.clear();
  mWaterJet.reset();
}

bool EVehicleFunctionCannon::OnInstall() {
  const TypeValues& values = ValuesOf(mType);
  if (mType != VT_LPF) {
    mRange = values.range;
    mPower = values.power;
  } else if (mWaterJet != nullptr) {
    mWaterJet->SetRadius(values.jetBase, values.jetGrowth);
  }
  // A wreck, or a prototype without the child, still counts as installed; the module then works
  // without a part.
  if (mOwner == nullptr || mOwner->mWreck) return true;
  if (mMount.Create(*mOwner)) mAttachedObjects.push_back(mMount.part);
  return true;
}

bool EVehicleFunctionCannon::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // Placing comes first so that the search measures its distances from where the monitor is now.
  PlaceCannon();
  if (mAutoExtinguish) SearchFire();
  return true;
}

bool EVehicleFunctionCannon::UpdateOnClient() {
  // A client does not search: its target arrives through ReadDelta.
  if (mOwner != nullptr && !mOwner->mWreck) PlaceCannon();
  return true;
}

bool EVehicleFunctionCannon::PlacePartsFromEntity(const eng::Vec4& movement) {
  (void)movement;
  if (mMount.part == nullptr || mOwner == nullptr || mOwner->mEntity == nullptr) return true;
  const eng::Mat3 rotation = mOwner->mEntity->GetRotationMatrix();
  // Uses the entity's pose rather than the vehicle's own fields, and turns the part to face along
  // with the vehicle until the next aiming step.
  mMount.Place(mOwner->mEntity->GetPosition() + rotation * Xyz(mMount.restPos), rotation);
  return true;
}

Actor* EVehicleFunctionCannon::GetTarget() {
  // Looking up has a side effect: an identifier that no longer leads to a usable actor is cleared,
  // which also resets the arc and the aim. With -1 nothing is touched.
  if (mTargetId < 0) return nullptr;
  const EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr ? scene->FindActor(mTargetId) : nullptr;
  // The extinguishing action aims the monitor at the fire object it fights.
  if (actor == nullptr && scene != nullptr) actor = scene->FindFireObject(mTargetId);
  Actor* target = actor != nullptr && (IsGameObjectKind(actor->GetKind()) || actor->GetKind() == AK_FIRE_OBJECT)
                      ? actor
                      : nullptr;
  // A target deleted meanwhile: the monitor has none any more.
  if (target == nullptr) SetTarget(nullptr, -1);
  return target;
}

void EVehicleFunctionCannon::SetTarget(Actor* target, int32_t ownerId) {
  const int32_t id = target != nullptr ? target->GetId() : -1;
  // Setting the same target again keeps the arc already raised and the aim, so it can be repeated
  // every tick; only the owner identifier is refreshed.
  if (id != mTargetId) {
    mArcAngle = kStartArcAngle;
    mAimed = false;
  }
  mTargetId = id;
  mTargetOwnerId = target != nullptr ? ownerId : -1;
}

bool EVehicleFunctionCannon::IsJetNoTarget() const { return mWaterJet != nullptr && mWaterJet->IsNoTarget(); }

eng::Vec3 EVehicleFunctionCannon::AimPointOf(const Actor& target) const {
  // The centre stands for a target that is not burning and for kinds outside the two branches
  // below.
  eng::Vec4 aim = target.GetCenter();
  const uint32_t kind = target.GetKind();
  if (target.IsBurning()) {
    if (kind == AK_FIRE_OBJECT) {
      if (const auto* fire = dynamic_cast<const EFireObject*>(&target))
        fire->GetExtinguishPosition(aim, mOwner, kExtinguishActionType, nullptr);
    } else if ((kind & (AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE)) != 0) {
      target.GetApproachPoint(aim, mOwner, kExtinguishActionType, nullptr);
    }
  }
  return Xyz(aim);
}

void EVehicleFunctionCannon::PlaceCannon() {
  if (mOwner == nullptr) return;
  Actor* target = GetTarget();
  if (mMount.part != nullptr) {
    eng::Vec3 position;
    eng::Mat3 rotation;
    CannonMount::VehiclePose(*mOwner, position, rotation);
    // 1.
    const eng::Vec3 monitor = position + rotation * Xyz(mMount.restPos);
    // The part's rotation is in world space, so by default the monitor keeps its last direction.
    eng::Mat3 aim = mMount.Rotation();
    if (target == nullptr) {
      // Without a target, a standing vehicle leaves the monitor where it last pointed, while a
      // moving or rocking one swings it back in line with the body.
      const bool moving = mOwner->mPathMoving || mOwner->mCurrentSpeed > 0.0f || mOwner->GetCurrentMoveSpeed() > 0.0f;
      if (moving || mOwner->mRocking) aim = rotation;
    }
    // 2.
    float length = 0.0f;
    float height = 0.0f;
    mMount.BoxSize(length, height);
    const TypeValues& values = ValuesOf(mType);
    // The height is measured along the vehicle's up axis and the length along the aim. For a TLF
    // with a part 130 long and 50 high, the outlet lies 130 - 30 = 100 along the aim and 50 * 0.8
    // = 40 above the mount.
    const eng::Vec3 outlet = monitor + rotation * eng::Vec3{0.0f, 0.0f, height * values.heightFactor} +
                             aim * eng::Vec3{length + values.nozzleCorrection, 0.0f, 0.0f};
    mOutletPos = Point(outlet);
    mMount.Place(monitor, aim);
  }
  const TypeValues& shape = ValuesOf(mType);
  // Must run before the reference below is taken, since it may replace the jet object.
  KeepJetOwner(mWaterJet, mJetOwnerId, mOwner, shape.jetBase, shape.jetGrowth);
  if (mWaterJet == nullptr) return;
  WaterJetRenderer& jet = *mWaterJet;
  if (target == nullptr) {
    // 5.
    if (jet.IsActive()) jet.SetActive(false);
    jet.SetNoTarget(true);
    return;
  }
  // 3.
  const eng::Vec3 aimPoint = AimPointOf(*target);
  const eng::Vec3 outlet = Xyz(mOutletPos);
  jet.SetRotation(eng::LookAtRotation(aimPoint - outlet));
  jet.SetStart(outlet);
  // Turns the part after the outlet was computed, so the outlet follows this turn on the next
  // call.
  mAimed = AimStep(aimPoint);
  jet.SetTarget(aimPoint);
  jet.SetElevation(mArcAngle);
  // Water flows only once the monitor points at the target; Update below then works with this
  // tick's start, target and elevation.
  jet.SetActive(mAimed);
  jet.Update();
  // 4. A jet that ends short of the target, or on another object than the fire's owner, rises.
  const auto* hit = static_cast<const Actor*>(jet.GetHitObject());
  // Only a flowing jet reports: a jet switched off keeps what it last saw.
  const bool blocked =
      jet.IsActive() && (jet.IsTargetOutOfReach() || (hit != nullptr && hit->GetId() != mTargetOwnerId));
  // Each blocked tick adds one degree, so going from 25 to 60 takes 35 of them, and 59.5 stops at
  // 60. Below the maximum the no-target mark stays true; it turns false only when the jet is still
  // blocked at 60.
  if (blocked) {
    if (mArcAngle < kMaxArcAngle) {
      mArcAngle = std::min(kMaxArcAngle, mArcAngle + 1.0f);
      jet.SetNoTarget(true);
    } else {
      jet.SetNoTarget(false);
    }
  } else if (mArcAngle < kMaxArcAngle) {
    jet.SetNoTarget(true);
  }
}

bool EVehicleFunctionCannon::AimStep(const eng::Vec3& aimPoint) {
  // With no part there is nothing to turn, so the jet may run at once.
  if (mMount.part == nullptr) return true;
  const eng::Vec3 d = aimPoint - mMount.Position();
  const eng::Vec3 current = eng::MatrixToEuler(mMount.Rotation());
  const float heading = AngleDifference(current.x, HeadingOf(d));
  // Negative Euler elevation points upwards, hence the minus sign: an arc of 25 aims for -25.
  const float elevation = AngleDifference(current.y, -mArcAngle);
  SetCannonAngles(current.x + std::clamp(heading, -kHeadingStep, kHeadingStep),
                  current.y + std::clamp(elevation, -kElevationStep, kElevationStep));
  // Judged by the differences before this step. A heading 12 degrees off gives 12, 7 and 2, so the
  // third call is the first to return true; exactly 5 still needs one more. The arc rises by 1 a
  // tick, below the elevation step of 2, so a blocked jet keeps flowing while it rises.
  return std::fabs(heading) < kHeadingStep && std::fabs(elevation) < kElevationStep;
}

void EVehicleFunctionCannon::SetCannonAngles(float heading, float elevation) {
  if (mMount.part == nullptr || mOwner == nullptr) return;
  // Heading and elevation are world angles, but the roll comes from the vehicle so that the part
  // leans with it.
  const float roll = eng::MatrixToEuler(mOwner->mRotation).z;
  mMount.Place(mMount.Position(), eng::EulerToMatrix({heading, elevation, roll}));
}

int32_t EVehicleFunctionCannon::ActorTagOf(const Actor& actor) {
  // The game objects carry no actor tag yet: none is ever ignored by it.
  (void)actor;
  return -1;
}

EGenericObject* EVehicleFunctionCannon::FindFire() const {
  if (mOwner == nullptr || mMount.part == nullptr) return nullptr;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid == nullptr) return nullptr;
  const eng::Vec3 monitor = mMount.Position();
  if (!grid->FindObjects(monitor.x, monitor.y, monitor.z, mRange, kFireSearchKinds)) return nullptr;
  // The approach points may ask the grid again: the results are copied first.
  const std::vector<Actor*> found = grid->GetResults();
  EMission* mission = GetSceneGameSession().GetMission();
  EGenericObject* best = nullptr;
  // Starting at the range and comparing strictly drops objects whose approach point lies at or
  // beyond it, even if the grid returned them. With fires at 900, 600 and 600 the first of the two
  // at 600 wins.
  float bestDistance = mRange;
  for (Actor* actor : found) {
    // The kind test has to come before the static cast below, which is valid only for game
    // objects.
    if (actor == nullptr || actor == mOwner || !IsGameObjectKind(actor->GetKind())) continue;
    auto* object = static_cast<EGenericObject*>(actor);
    if (!object->IsBurning() || object->mOwnerHouseID != -1) continue;
    if (mIgnoreTag > 0 && ActorTagOf(*object) == mIgnoreTag) continue;
    if ((object->GetFlags() & kIgnoredObjectFlags) != 0) continue;
    // Without a mission nothing is forbidden; with one, its rules can exclude single objects.
    if (mission != nullptr && !mission->IsCommandAllowed("Extinguish", mOwner, object)) continue;
    eng::Vec4 point;
    object->GetApproachPoint(point, mOwner, 0, nullptr);
    const float distance = (Xyz(point) - monitor).Length();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = object;
    }
  }
  return best;
}

void EVehicleFunctionCannon::SearchFire() {
  if (mOwner == nullptr) return;
  const EVehicle& vehicle = *mOwner;
  // The action pushed by StartExtinguishing counts here too, so the search rests until the vehicle
  // has no actions left.
  if (vehicle.HasActions() || vehicle.mWreck || vehicle.mSmoking) return;
  // At a maximum of 1000, an energy of 100 is already too low and 101 still searches.
  if (vehicle.mEnergy <= kMinEnergyShare * vehicle.mMaxEnergy) return;
  EGenericObject* fire = FindFire();
  if (fire == nullptr || !mOwner->IsInterruptible()) return;
  StartExtinguishing(*fire);
}

void EVehicleFunctionCannon::StartExtinguishing(EGenericObject& fire) {
  // The extinguishing action takes the heat from the fire and aims the monitor at the fire object
  // it fights; the monitor starts turning towards the burning object at once.
  if (mOwner != nullptr) mOwner->PushAction<EActionExtinguish>(APM_REPLACE, &fire, mPower);
  // The object is named as its own fire's owner, so a jet that hits it does not count as blocked.
  SetTarget(&fire, fire.GetId());
}

void EVehicleFunctionCannon::UpdateVisuals(float frameTime) {
  (void)frameTime;
  if (mWaterJet != nullptr && mWaterJet->IsActive()) mWaterJet->Draw();
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionCannon::SerializeTo(BLArchive& archive) {
  // The fields carry no names, so SerializeFrom must read them in exactly this order. The received
  // arc is not stored; loading sets it from the live one.
  archive.WriteFloat(mRange);
  archive.WriteFloat(mPower);
  archive.WriteVec3(Xyz(mMount.restPos));
  archive.WriteMat3(mMount.restRot);
  archive.WriteVec3(Xyz(mOutletPos));
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mAutoExtinguish);
  archive.WriteBool(mAimed);
  archive.WriteInt32(mIgnoreTag);
  archive.WriteFloat(mArcAngle);
  archive.WriteInt32(mTargetOwnerId);
  // Last, because whether it is present depends on the archive version and on the part.
  mMount.WriteRotation(archive);
  return !archive.HasFailed();
}

bool EVehicleFunctionCannon::SerializeFrom(BLArchive& archive) {
  // Everything is read into locals first, so a failed archive leaves these fields as they were. A
  // part made on the way does remain.
  float range = 0.0f;
  float power = 0.0f;
  eng::Vec3 restPos;
  eng::Mat3 restRot;
  eng::Vec3 outlet;
  int32_t targetId = -1;
  bool autoExtinguish = true;
  bool aimed = true;
  int32_t ignoreTag = -1;
  float arc = kStartArcAngle;
  int32_t ownerId = -1;
  archive.ReadFloat(range);
  archive.ReadFloat(power);
  archive.ReadVec3(restPos);
  archive.ReadMat3(restRot);
  archive.ReadVec3(outlet);
  archive.ReadInt32(targetId);
  archive.ReadBool(autoExtinguish);
  archive.ReadBool(aimed);
  archive.ReadInt32(ignoreTag);
  archive.ReadFloat(arc);
  archive.ReadInt32(ownerId);
  // The part the writer had comes from the same prototype: made here when the module was not
  // installed yet, so that the rotation below is read exactly when it was written. A module is
  // installed only in a game (a map shown without one has no part and writes no rotation), so
  // the part is made only in a game too.
  if (mMount.part == nullptr && !SceneMakingShadow() && EGenericObject::InGame() && mOwner != nullptr &&
      !mOwner->mWreck && mMount.Create(*mOwner))
    mAttachedObjects.push_back(mMount.part);
  eng::Mat3 partRotation;
  const bool withRotation = mMount.ReadRotation(archive, partRotation);
  if (archive.HasFailed()) return false;
  mRange = range;
  mPower = power;
  // The recorded rest place replaces the one Create took from the prototype.
  mMount.restPos = Point(restPos);
  mMount.restRot = restRot;
  mOutletPos = Point(outlet);
  mTargetId = targetId < 0 ? -1 : targetId;
  mAutoExtinguish = autoExtinguish;
  mAimed = aimed;
  mIgnoreTag = ignoreTag;
  mArcAngle = arc;
  // Both arcs must agree after loading, or the next OnOwnerUpdate on a client would put back an
  // older angle.
  mReceivedArcAngle = arc;
  mTargetOwnerId = ownerId;
  // Only the rotation is restored; the position comes from the vehicle at the next placement.
  if (withRotation) mMount.Place(mMount.Position(), partRotation);
  return true;
}

int EVehicleFunctionCannon::WriteDelta(BLArchive& archive, int mode) {
  auto* shadowVehicle = mOwner != nullptr ? dynamic_cast<EVehicle*>(mOwner->mNetShadow) : nullptr;
  auto* shadow =
      shadowVehicle != nullptr ? dynamic_cast<EVehicleFunctionCannon*>(shadowVehicle->GetFunction()) : nullptr;
  // With no shadow to compare against, both fields count as changed and are sent.
  const bool none = shadow == nullptr;
  const bool targetChanged = none || shadow->mTargetId != mTargetId;
  // With 25 in the shadow, 26 is not sent but 26.5 is. The shadow moves only on sending, so small
  // rises add up until they pass the threshold.
  const bool arcChanged = none || std::fabs(shadow->mArcAngle - mArcAngle) > kArcDeltaThreshold;
  // Any other mode only asks whether there is something to send and changes nothing.
  if (mode != DM_WRITE) return targetChanged || arcChanged ? kCannonDeltaMinor : 0;
  CountDeltaField(targetChanged);
  archive.WriteBool(targetChanged);
  if (targetChanged) {
    archive.WriteInt32(mTargetId);
    // The owner follows only a real target; ReadDelta tests the same condition on the identifier
    // it has just read.
    if (mTargetId >= 0) archive.WriteInt32(mTargetOwnerId);
    if (shadow != nullptr) {
      // The shadow now holds what was sent, so the next delta is measured from there.
      shadow->mTargetId = mTargetId;
      shadow->mTargetOwnerId = mTargetOwnerId;
    }
  }
  CountDeltaField(arcChanged);
  archive.WriteBool(arcChanged);
  if (arcChanged) {
    archive.WriteFloat(mArcAngle);
    if (shadow != nullptr) shadow->mArcAngle = mArcAngle;
  }
  if ((targetChanged || arcChanged) && mOwner != nullptr) mOwner->mSyncAge = 0;
  return targetChanged || arcChanged ? kCannonDeltaMinor : 0;
}

bool EVehicleFunctionCannon::ReadDelta(BLArchive& archive) {
  bool targetChanged = false;
  archive.ReadBool(targetChanged);
  if (targetChanged) {
    int32_t id = -1;
    archive.ReadInt32(id);
    int32_t ownerId = -1;
    // Read even if the target turns out to be unchanged, to stay in step with the writer.
    if (id >= 0) archive.ReadInt32(ownerId);
    if (archive.HasFailed()) return false;
    const int32_t newId = id >= 0 ? id : -1;
    // The same reset as in SetTarget, done on the bare identifier because no actor is needed for
    // it.
    if (newId != mTargetId) {
      mTargetId = newId;
      mTargetOwnerId = newId >= 0 ? ownerId : -1;
      mArcAngle = kStartArcAngle;
      mReceivedArcAngle = kStartArcAngle;
      mAimed = false;
    }
  }
  bool arcChanged = false;
  archive.ReadBool(arcChanged);
  if (arcChanged) {
    float arc = 0.0f;
    archive.ReadFloat(arc);
    // NaN or infinity would pass from here into the part's rotation and the jet's elevation.
    if (archive.HasFailed() || !std::isfinite(arc)) return false;
    // The live arc takes the previous received value and the new one waits for OnOwnerUpdate: with
    // 26 received earlier and 28 now, it is 26 until then and 28 afterwards.
    mArcAngle = mReceivedArcAngle;
    mReceivedArcAngle = arc;
  }
  return !archive.HasFailed();
}

void EVehicleFunctionCannon::OnOwnerUpdate() {
  // Only a client follows the received arc (the host's rises as the monitor aims). The game has
  // no network interpolation phase of its own yet: the received value is taken.
  if (!GetSceneGameSession().IsNetworkClient()) return;
  // This also overrides any rise the client's own PlaceCannon added while its jet was blocked, so
  // the host's angle prevails.
  mArcAngle = mReceivedArcAngle;
}
