// The getaway car: the rifle held out of the car and its shot, the tyre burst with its swerve
// and halt, the gangsters leaving the car, and the stored form.
#include "game/vehicles/function_getaway.h"

#include <cctype>
#include <cmath>
#include <string>
#include <numbers>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/actions/become_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_rebind.h"
#include "game/persons/person.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// One sender shared by all getaway cars. While it is null, AttachRifle tells the peers nothing.
EVehicleFunctionGetawayCar::RifleEventSender gRifleEventSender = nullptr;

// Both sides become float before the division; whole numbers would give 0 for any draw below the
// maximum.
float Random01() { return static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max); }

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// A prototype already resolved wins. Otherwise it is looked up by file name, but only a name that
// stays within the game's folders; null means no lookup, a refused name or nothing found.
Prototype* ChildPrototype(const PrototypeChild& child) {
  if (child.mPrototype != nullptr) return child.mPrototype;
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (lookup == nullptr || !BLUrlStaysInDevice(child.mFileName.GetText())) return nullptr;
  return lookup->GetPrototype(child.mFileName);
}

// Asked before an action list is replaced: allowed when nothing is current, when the current
// action can be interrupted, or when the object reports no actions. Where it says no, callers
// leave out the replacing action but carry on with the rest of their work.
bool MayReplaceAction(const EGenericObject& object) {
  const EAction* head = object.GetActionList().GetCurrent();
  return head == nullptr || head->IsInterruptible() || !object.HasActions();
}

// Null without a particle manager or when the effect cannot be made; the pointer is stored as it
// is and every later use tests it.
ParticleEffect* MakeEffect(const char* name, const eng::Vec3& position, const eng::Mat3& rotation) {
  ParticleManager* particles = ParticleManager::Get();
  ParticleEffect* effect = particles != nullptr ? particles->CreateEffect(name) : nullptr;
  if (effect != nullptr) {
    effect->SetPosition(position);
    effect->SetRotationMatrix(rotation);
  }
  return effect;
}

// Takes the pointer by reference and clears it even when the manager is already gone, so a second
// release does nothing.
void ReleaseEffect(ParticleEffect*& effect) {
  if (effect == nullptr) return;
  if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(effect);
  effect = nullptr;
}

// An effect that has finished may still have particles in the air; waiting for the count to reach
// 0 keeps them from vanishing at once.
void ReleaseIfFinished(ParticleEffect*& effect) {
  if (effect != nullptr && effect->IsFinished() && effect->CountLiveParticles() == 0) ReleaseEffect(effect);
}

}  // namespace

bool EVehicleFunctionGetawayCar::IsTyreBurstObject(const EGenericObject& object) {
  const Prototype* prototype = object.mPrototype;
  if (prototype == nullptr) return false;
  const BLString& file = prototype->GetFileName();
  const char* text = file.GetText();
  if (text == nullptr) return false;
  std::string lower(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // char may hold for bytes above 127. Only the file name is lowered, so kTyreBurstName itself has
  // to be in lower case.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A match anywhere in the name is enough, folder part included.
  return lower.find(kTyreBurstName) != std::string::npos;
}

void EVehicleFunctionGetawayCar::SetRifleEventSender(RifleEventSender sender) { gRifleEventSender = sender; }

EVehicleFunctionGetawayCar::EVehicleFunctionGetawayCar(EVehicle* owner, int32_t type)
    : EVehicleFunction(owner, type) {}

// The effects belong to the particle manager and are handed back by hand. The rifle goes through
// ReleaseRifle so that no list keeps a pointer to it.
EVehicleFunctionGetawayCar::~EVehicleFunctionGetawayCar() {
  ReleaseRifle();
  ReleaseEffect(mRearBurstEffect);
  ReleaseEffect(mFrontBurstEffect);
  ReleaseEffect(mMuzzleFlash);
}

void EVehicleFunctionGetawayCar::ReleaseRifle() {
  if (mRifle == nullptr) return;
  // List and grid are given the bare pointer, so both have to let go of it before the reset
  // destroys the rifle.
  mAttachedObjects.remove(mRifle.get());
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(mRifle.get(), true);
  mRifle.reset();
}

EGenericObject* EVehicleFunctionGetawayCar::GetShotTarget() const {
  const EScene* scene = EScene::Get();
  // The target is kept by identifier and looked up at each call, so one that left the scene during
  // the rifle's animation gives null, not a stale pointer.
  return scene != nullptr && mShotTargetId >= 0 ? scene->FindGenericObject(mShotTargetId) : nullptr;
}

// ------------------------------------------------------------------------------------------
// The rifle
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionGetawayCar::AttachRifle() {
  if (mOwner == nullptr) return false;
  // Sent before the rifle is made, so peers hear of it whatever the outcome here. They answer
  // through ExecutePeerRifleEvent, which calls this method on their own car; only a hosting
  // session sends, so the event is not passed back.
  if (GetSceneGameSession().IsHostingPeers() && gRifleEventSender != nullptr) gRifleEventSender(mOwner->GetId());
  ReleaseRifle();
  const Prototype* own = mOwner->mPrototype;
  if (own == nullptr) return false;
  for (const PrototypeChild* child : own->mChildren) {
    // The first child with the rifle's name decides. If its prototype cannot be had, the search
    // ends there.
    if (child == nullptr || !NameIs(*child, kRifleChild)) continue;
    Prototype* prototype = ChildPrototype(*child);
    if (prototype == nullptr) return false;
    return MakeRifle(prototype, child->mPosition, child->mRotation);
  }
  return false;
}

bool EVehicleFunctionGetawayCar::MakeRifle(Prototype* prototype, const eng::Vec4& offset, const eng::Mat3& rotation) {
  // The old rifle goes even when the new prototype is null, so false means that the car now has no
  // rifle.
  ReleaseRifle();
  if (prototype == nullptr) return false;
  mRifle = std::make_unique<EObject>(prototype);
  mRifle->Initialize();
  if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(mRifle->mEntity)) entity->SetOwnerEntity(mOwner->mEntity);
  // Offset and rotation are kept relative to the car; PlaceRifle turns them into a place in the
  // scene on each step.
  mRifleOffset = offset;
  mRifleRotation = rotation;
  // The rifle sits at the car itself and would otherwise take part in collisions there.
  mRifle->SetCollision(false);
  mAttachedObjects.push_back(mRifle.get());
  // Placed at once, so that it does not stand at its starting position until the next RifleStep.
  PlaceRifle();
  return true;
}

bool EVehicleFunctionGetawayCar::ExecutePeerRifleEvent(int32_t carId) {
  EScene* scene = EScene::Get();
  EVehicle* vehicle = scene != nullptr ? ToVehicle(scene->FindVehicle(carId)) : nullptr;
  // Only a getaway car takes a rifle: a peer's identifier of another vehicle is refused.
  auto* module = vehicle != nullptr ? dynamic_cast<EVehicleFunctionGetawayCar*>(vehicle->GetFunction()) : nullptr;
  return module != nullptr && module->AttachRifle();
}

void EVehicleFunctionGetawayCar::PlaceRifle() {
  if (mRifle == nullptr || mOwner == nullptr) return;
  const eng::Mat3& carRotation = mOwner->mRotation;
  const eng::Vec3 offset{mRifleOffset.x, mRifleOffset.y, mRifleOffset.z};
  // The offset is in the car's own axes and turns with it: (50, 0, 0) lies 50 units along the
  // car's forward column, whichever way the car points.
  const eng::Vec3 position = mOwner->mPosition + carRotation * offset;
  const eng::Mat3 rotation = carRotation * mRifleRotation;
  mRifle->SetTransformNoGrid(position, rotation);
  // An object without an entity still gets its transform, which RifleStep needs for the place of
  // the muzzle flash.
  if (mRifle->mEntity != nullptr) {
    mRifle->mEntity->SetPosition(position);
    mRifle->mEntity->SetRotationMatrix(rotation);
  }
}

void EVehicleFunctionGetawayCar::StartShooting(EGenericObject* target, float damage) {
  // Only an idle rifle takes an order, so a second call during the cycle changes neither target
  // nor damage of the shot under way.
  if (mRifle == nullptr || mRifleState != kRifleIdle || GetSceneGameSession().IsMultiplayerSession()) return;
  mRifle->SetAnimation(BLString("take out"), true, false, false);
  mRifleState = kRifleTakingOut;
  mShotDamage = damage;
  // With -1 the whole cycle still plays, but GetShotTarget finds nobody to hurt.
  mShotTargetId = target != nullptr ? target->GetId() : -1;
}

void EVehicleFunctionGetawayCar::RifleStep() {
  if (mRifle == nullptr) return;
  // Comes first so that the rifle follows the moving car and the muzzle position below belongs to
  // this step.
  PlaceRifle();
  // Asked once, before any new animation is set. Together with the else-if chain this allows one
  // change of state per step: taking out, shot, taking in, idle.
  const bool ended = mRifle->IsAnimationDone();
  if (mRifleState == kRifleTakingOut && ended) {
    mRifle->SetAnimation(BLString("shoot"), true, false, false);
    const eng::Mat3& rotation = mRifle->mRotation;
    // The muzzle lies at (37, -80, 30) in the rifle's axes, so it has to be turned by the rifle's
    // rotation before it is added to the position.
    const eng::Vec3 at = mRifle->mPosition + rotation * eng::Vec3{37.0f, -80.0f, 30.0f};
    // A flash of the previous shot may still be alive; overwriting the pointer would lose it
    // without a release.
    ReleaseEffect(mMuzzleFlash);
    mMuzzleFlash = MakeEffect(kMuzzleFlash, at, rotation * eng::RotationZ(Radians(-62.0f)));
    GetVehicleSounds().PlayShared(kShotSound, at);
    mRifleState = kRifleShot;
  } else if (mRifleState == kRifleShot && ended) {
    mRifle->SetAnimation(BLString("take in"), true, false, false);
    // The damage falls when the shoot animation ends, not with flash and sound. A target gone by
    // then takes nothing, and the rifle is still put away.
    if (EGenericObject* target = GetShotTarget()) target->ApplyDamage(mHostile ? 10 : 2, mShotDamage, mOwner);
    mRifleState = kRifleTakingIn;
  } else if (mRifleState == kRifleTakingIn && ended) {
    mRifle->SetAnimation(BLString("none"), true, false, false);
    mRifleState = kRifleIdle;
  }
  // Stands outside the state chain because the flash can outlast the shot and even the return to
  // idle.
  ReleaseIfFinished(mMuzzleFlash);
}

// ------------------------------------------------------------------------------------------
// Tyre burst, swerve and halt
// ------------------------------------------------------------------------------------------

void EVehicleFunctionGetawayCar::BurstTyres() {
  // A second burst is ignored while the first is running, or speed and timer would start over.
  // SkidStep clears the flag at the halt.
  if (mOwner == nullptr || mOwner->mWreck || mTyresBurst) return;
  mTyresBurst = true;
  // Takes the car's speed at this moment; from here the module counts its own value down. Timer 0
  // starts the delay before the swerve.
  mSpeed = mOwner->mSpeed;
  mSkidTimer = 0.0f;
}

float EVehicleFunctionGetawayCar::GetSpeed() const {
  // The timer is exactly -1 once Swerve has run, and SkidStep adds only to values from 0 up, so
  // the equality test holds. Braking happens in this getter, one kSkidDeceleration for each call,
  // so an additional call slows the car sooner.
  if (mTyresBurst && mSkidTimer == -1.0f) mSpeed -= kSkidDeceleration;
  // Stopping at exactly 0 is what lets SkidStep compare mSpeed with 0.0f to recognise the halt.
  if (mSpeed < 0.0f) mSpeed = 0.0f;
  return mSpeed;
}

bool EVehicleFunctionGetawayCar::Update() {
  RifleStep();
  // The flag drops at the halt, so this part runs from the burst until the car stands.
  if (mTyresBurst) SkidStep();
  return true;
}

bool EVehicleFunctionGetawayCar::UpdateOnClient() {
  // A client moves only the rifle; swerve and halt run in Update alone.
  RifleStep();
  return true;
}

void EVehicleFunctionGetawayCar::SkidStep() {
  EVehicle* car = mOwner;
  if (car == nullptr) return;
  // Counts from 0 after the burst; a negative timer means that the swerve has begun and stays as
  // it is.
  if (mSkidTimer >= 0.0f) mSkidTimer += GetSceneGameSession().GetTickLength();
  // Happens once per burst: Swerve drops the path and sets the timer to -1. A car without a path
  // does not swerve.
  if (car->mPath != nullptr && mSkidTimer > kSwerveDelay) Swerve();
  // The halt: the car stops where the moves ended or its speed ran out.
  if (!car->HasActions() || mSpeed == 0.0f) {
    if (MayReplaceAction(*car)) car->PushAction<EActionWait>(APM_REPLACE, 0.0f);
    car->SetPath(nullptr, true, 0.0f, false);
    mStopped = true;
    mTyresBurst = false;
    if (mHostile || mLeaveWhenStopped) LetGangstersLeave();
  }
  ReleaseIfFinished(mFrontBurstEffect);
  ReleaseIfFinished(mRearBurstEffect);
}

void EVehicleFunctionGetawayCar::Swerve() {
  EVehicle* car = mOwner;
  const eng::Vec3 forward = car->mRotation.Column(0);
  const eng::Vec3 side = car->mRotation.Column(1);
  // Three points ahead: the first 50 units forward, the second 100 to 200 beyond it, the third 100
  // to 250 beyond that, each leg up to 15 degrees to either side of the car's present heading.
  // Draws of 0.5 throughout give angles of 0 and points 50, 200 and 375 units straight ahead.
  const eng::Vec3 p = car->mPosition + forward * 50.0f;
  const float d1 = 100.0f + 100.0f * Random01();
  const float d2 = 100.0f + 150.0f * Random01();
  const float a1 = Radians(-15.0f + 30.0f * Random01());
  const float a2 = Radians(-15.0f + 30.0f * Random01());
  const eng::Vec3 t1 = p + eng::RotationZ(a1) * (forward * d1);
  // The second angle is also measured from the car's heading, not from the first leg, so the two
  // do not add up.
  const eng::Vec3 t2 = t1 + eng::RotationZ(a2) * (forward * d2);
  // The path has to go before the moves are queued; it is also what SkidStep tests before calling
  // here.
  car->SetPath(nullptr, true, 0.0f, false);
  // If the current action cannot be replaced, this first point is left out and the other two queue
  // up behind that action.
  if (MayReplaceAction(*car)) car->PushAction<EActionMove>(APM_REPLACE, p);
  car->PushAction<EActionMove>(APM_APPEND, t1);
  car->PushAction<EActionMove>(APM_APPEND, t2);
  mSkidTimer = -1.0f;
  // Effects of an earlier burst may still be held; they are released before their pointers are
  // overwritten.
  ReleaseEffect(mFrontBurstEffect);
  ReleaseEffect(mRearBurstEffect);
  mFrontBurstEffect = MakeEffect(kWheelBurst, car->mPosition, car->mRotation);
  // Half the box's extent along y: a box from -20 to 20 gives 20.
  const float halfWidth = 0.5f * (car->GetBoxMax().y - car->GetBoxMin().y);
  const eng::Vec3 rear = car->mPosition + forward * car->GetRadius() - side * halfWidth;
  mRearBurstEffect = MakeEffect(kWheelBurst, rear, car->mRotation * eng::RotationZ(std::numbers::pi_v<float>));
  GetVehicleSounds().PlayShared(kTyreSound, car->mPosition);
  GetVehicleSounds().PlayShared(kSquealSound, car->mPosition);
}

// ------------------------------------------------------------------------------------------
// Leaving the car and collisions
// ------------------------------------------------------------------------------------------

void EVehicleFunctionGetawayCar::LetGangstersLeave() {
  EVehicle* car = mOwner;
  EScene* scene = EScene::Get();
  if (car == nullptr || scene == nullptr || !mHostile || car->GetPassengerCount() == 0) return;
  // A copy of the seats, so the loop stays valid if the car's own list changes as persons leave.
  const std::vector<int32_t> seats = car->GetPassengers();
  for (int32_t id : seats) {
    // Seats without a positive identifier are passed over, and so are identifiers the scene no
    // longer knows.
    EPerson* person = id > 0 ? ToPerson(scene->FindPerson(id)) : nullptr;
    if (person == nullptr || person->GetRoleType() != PRT_GANGSTER) continue;
    // The mission is told before the leaving action is queued, while the person has not yet begun
    // to get out.
    if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnGangsterLeftCar(person, car);
    if (MayReplaceAction(*person)) person->PushAction<EActionLeaveCar>(APM_REPLACE, static_cast<EGenericObject*>(car), -1, -1);
    BecomeGangsterAgain(*person);
  }
  car->SetLightsDisabled(true);
  // Actions, path and both stored path names all go, so nothing is left here for the empty car to
  // drive along.
  car->ClearActions();
  car->SetPath(nullptr, true, 0.0f, false);
  car->mStandardPath = BLWString();
  car->mEscapePath = BLWString();
}

void EVehicleFunctionGetawayCar::BecomeGangsterAgain(EPerson& person) {
  // Out of the car the gangster takes up its role's own behaviour again.
  const PersonRoleInfo* role = person.GetRole();
  // A person without a role gets behaviour 0.
  const uint32_t behaviour = role != nullptr ? static_cast<uint32_t>(role->GetBehaviour()) : 0u;
  // Appended, so that it runs after the leaving action queued just before.
  person.PushAction<EActionBecomeGangster>(APM_APPEND, behaviour, false, true);
}

void EVehicleFunctionGetawayCar::OnCollision(EGenericObject* other) {
  if (other == nullptr || mOwner == nullptr) return;
  if (other->GetKind() == AK_VEHICLE) {
    // A rifle in mid-cycle ignores further vehicles, so repeated contacts while pushing against
    // one do not queue up shots.
    if (!mHostile || mRifleState != kRifleIdle) return;
    if (!other->IsWrecked()) {
      // A rifle once attached is used again. If attaching fails, StartShooting finds none and does
      // nothing.
      if (mRifle == nullptr) AttachRifle();
      // One hit takes a fifth of the target's full energy: 500 gives 100. It is measured from the
      // maximum, so five hits ask for the whole of it, however much is left.
      StartShooting(other, 0.2f * other->GetMaxEnergy());
    } else if (!other->IsHidden()) {
      LetGangstersLeave();
    }
    return;
  }
  if (other->GetKind() != AK_OBJECT) return;
  // Tested before mHostile, so the tyres burst whatever the gangsters' mood; any other object
  // makes only hostile ones leave.
  if (IsTyreBurstObject(*other)) {
    BurstTyres();
  } else if (mHostile) {
    LetGangstersLeave();
  }
}

void EVehicleFunctionGetawayCar::OnCaughtByHelicopter(EVehicle* helicopter) {
  if (mOwner == nullptr || GetSceneGameSession().IsNetworkClient()) return;
  if (helicopter != nullptr) helicopter->ClearActions();
  // Needed apart from the clearing in LetGangstersLeave, which returns early for a car that is
  // empty or not hostile.
  mOwner->ClearActions();
  LetGangstersLeave();
}

// ------------------------------------------------------------------------------------------
// Stored form
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionGetawayCar::SerializeTo(BLArchive& archive) {
  // The order of the fields is the format and must match SerializeFrom, with the rear burst effect
  // ahead of the front one.
  archive.WriteBool(mStopped);
  archive.WriteBool(mTyresBurst);
  archive.WriteInt32(mRifleState);
  // Only x, y and z are stored; reading puts the fourth component back as 1.
  archive.WriteVec3({mRifleOffset.x, mRifleOffset.y, mRifleOffset.z});
  archive.WriteMat3(mRifleRotation);
  archive.WriteFloat(mSpeed);
  archive.WriteFloat(mSkidTimer);
  WriteVehicleEffect(archive, mRearBurstEffect);
  WriteVehicleEffect(archive, mFrontBurstEffect);
  WriteVehicleEffect(archive, mMuzzleFlash);
  const Prototype* rifle = mRifle != nullptr ? mRifle->mPrototype : nullptr;
  // This flag tells the reader whether a file name follows; without it the next fields would be
  // read from the wrong place.
  archive.WriteBool(rifle != nullptr);
  if (rifle != nullptr) archive.WriteWString(rifle->mFileName);
  // A target that has left the scene is stored as -1, so that its old identifier cannot meet
  // another object after loading.
  archive.WriteInt32(GetShotTarget() != nullptr ? mShotTargetId : -1);
  archive.WriteBool(mHostile);
  archive.WriteBool(mLeaveWhenStopped);
  return !archive.HasFailed();
}

bool EVehicleFunctionGetawayCar::SerializeFrom(BLArchive& archive) {
  // The plain values go into locals first and reach the members only after the checks further
  // down.
  bool stopped = false, burst = false, hasRifle = false, hostile = true, leave = false;
  int32_t state = 0, target = -1;
  eng::Vec3 offset{0.0f, 0.0f, 0.0f};
  eng::Mat3 rotation;
  float speed = 0.0f, skid = 0.0f;
  archive.ReadBool(stopped);
  archive.ReadBool(burst);
  archive.ReadInt32(state);
  archive.ReadVec3(offset);
  archive.ReadMat3(rotation);
  archive.ReadFloat(speed);
  archive.ReadFloat(skid);
  // Passed on to the effect readers, which have to know whether they fill a shadow copy or the car
  // itself.
  const bool copy = IsReadingShadowCopy();
  if (archive.HasFailed() || !ReadVehicleEffect(archive, BLString(kWheelBurst), mRearBurstEffect, copy) ||
      !ReadVehicleEffect(archive, BLString(kWheelBurst), mFrontBurstEffect, copy) ||
      !ReadVehicleEffect(archive, BLString(kMuzzleFlash), mMuzzleFlash, copy))
    return false;
  BLWString rifleFile;
  archive.ReadBool(hasRifle);
  if (hasRifle) archive.ReadWString(rifleFile);
  archive.ReadInt32(target);
  archive.ReadBool(hostile);
  archive.ReadBool(leave);
  // The state has to be one RifleStep knows, or the rifle would never get back to idle and take no
  // further order. A NaN speed would never equal 0, so the halt could not come from braking.
  if (archive.HasFailed() || state < kRifleIdle || state > kRifleTakingIn || !std::isfinite(speed) ||
      !std::isfinite(skid))
    return false;
  mStopped = stopped;
  mTyresBurst = burst;
  mSpeed = speed;
  mSkidTimer = skid;
  mShotTargetId = target;
  mHostile = hostile;
  mLeaveWhenStopped = leave;
  // The old rifle goes in any case, also when the record holds none.
  ReleaseRifle();
  // Idle until a rifle is really there: the stored state is taken over only after MakeRifle
  // succeeds, which it does not for a null prototype. A car without one therefore never keeps a
  // state in mid-shot.
  mRifleState = kRifleIdle;
  if (hasRifle) {
    // A stored file name that leaves the game's folders is refused: the car stays without rifle.
    PrototypeLookup* lookup = GetPrototypeLookup();
    Prototype* prototype = lookup != nullptr && !rifleFile.IsEmpty() && BLUrlStaysInDevice(rifleFile.GetText())
                               ? lookup->GetPrototype(rifleFile)
                               : nullptr;
    if (MakeRifle(prototype, {offset.x, offset.y, offset.z, 1.0f}, rotation)) mRifleState = state;
  }
  return true;
}

// Only the rifle is handed on: the burst and flash effects are made by name and keep no prototype
// here.
void EVehicleFunctionGetawayCar::RebindPrototypes(PrototypeLookup& lookup) { RebindPartPrototype(mRifle, lookup); }
