// The throws, the bottle's burst and the flash grenade's fuse.
#include "game/actions/throw_actions.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_cvars.h"
#include "game/actions/action_reading.h"
#include "game/actions/fight_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/screen_flash.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"
#include "physics/physics_throw.h"

namespace throwing {

// The table is indexed by the enum's number, so its rows must stand in the order of Thrown:
// grenade, bottle, stone. A new kind needs a row at the same place. The table is static, so the
// returned reference stays valid after the call.
const ThrownKind& KindOf(Thrown thrown) {
  static const ThrownKind kKinds[] = {
      {u"mod:Prototypes/Objects/Equipment/flashgrenade.zqp", u"grenade", "grenade", 1000.0f},
      {u"mod:Prototypes/Objects/Equipment/bottle.zqp", u"molotov", "molotov", 1200.0f},
      {u"mod:Prototypes/Objects/Equipment/demonstr_brick01.zqp", u"stone", "stone", 700.0f},
  };
  return kKinds[static_cast<int>(thrown)];
}

// Scales all three components, height included, by farthest / length. With farthest 700 an offset
// of (0, 1400, 0) has length 1400, is scaled by 0.5 and becomes (0, 700, 0).
eng::Vec3 ClampThrow(const eng::Vec3& offset, float farthest) {
  const float length = offset.Length();
  // The negated comparisons matter for a length that is not a number: both are then true and the
  // offset comes back as it was. The second test also keeps a zero length out of the division when
  // farthest is negative.
  if (!(length > farthest) || !(length > 0.0f)) return offset;
  return offset * (farthest / length);
}

// A true answer includes the pointer test, which is why Launch may use mPhysicsEntity straight
// after it.
bool PhysicsRuns(const EGenericObject& object) {
  return object.mPhysicsDriven && object.mPhysicsEntity != nullptr && !object.mPhysicsBodies;
}

namespace {

Prototype* FindThrownPrototype(Thrown thrown) {
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(BLWString(KindOf(thrown).prototype)) : nullptr;
}

eng::Vec3 ThrowImpulse(const eng::Vec3& offset, float mass, bool indoor) {
  const PhysicsManager* manager = PhysicsManager::GetInstance();
  // Without a physics manager the gravity falls back to the constant one along z, so an impulse
  // can still be worked out.
  const eng::Vec3 gravity = manager != nullptr ? manager->GetGravity() : eng::Vec3{0.0f, 0.0f, kPhysicsGravityZ};
  return indoor ? GetIndoorThrowImpulse(gravity, offset, mass) : GetThrowImpulse(gravity, offset, mass);
}

}  // namespace

EObject* Launch(EPerson& thrower, Thrown thrown, const eng::Vec3& target, bool indoor) {
  const ThrownKind& kind = KindOf(thrown);
  EScene* scene = EScene::Get();
  Prototype* prototype = FindThrownPrototype(thrown);
  // Both are checked before the actor is made, so a throw that fails here leaves nothing behind in
  // the scene.
  if (scene == nullptr || prototype == nullptr) return nullptr;
  auto* object = static_cast<EObject*>(scene->AddActor(new EObject(prototype), false));
  if (object == nullptr) return nullptr;
  object->SetName(BLWString(kind.name));

  eng::Vec3 hand;
  eng::Mat3 handRotation;
  thrower.GetRightHandPosition(hand, handRotation);
  const eng::Vec3 offset = target - hand;
  const float length = offset.Length();
  // A target at the hand gives no direction: the object is let go there without an impulse.
  const bool aimed = std::isfinite(length) && length >= kLeastThrowDistance;
  // The start lies on the line to the target. With the hand at (10, 0, 0) and the target at (110,
  // 0, 0) the length is 100, the factor 5 / 100, and the object starts at (15, 0, 0). An unaimed
  // throw skips the division, as its length may be zero or not finite.
  const eng::Vec3 start = aimed ? hand + offset * (kHandClearance / length) : hand;
  // A new object may start hidden (parked): it shows at the hand.
  if (object->IsHidden()) object->Show();
  object->SetPlacement(EGenericObject::kPlaceNone);
  object->SetTransformNoGrid(start, thrower.mRotation);
  object->PushTransform();

  // The contact flag counts from the launch on.
  object->mContactOccurred = false;
  object->EnablePhysics();
  object->SetPhysicsActive(true, -1.0f);
  GetSceneRouteFinder().UpdateObject(object);
  object->SetPlacement(EGenericObject::kPlaceUsePhysics);
  // Set a second time, now under the physics placement, so that the start and the thrower's
  // rotation hold whatever the calls in between did to them.
  object->SetTransformNoGrid(start, thrower.mRotation);
  // Named and simulated, the object is no longer static: it gets its tick (and the action it
  // will carry runs).
  object->UpdateStaticFlag();
  // The membership test keeps an object that is already updated from being entered twice.
  if (!object->IsStatic() && !scene->IsUpdateObject(object)) scene->AddUpdateObject(object);

  // The object is returned here, not null, so a caller that depends on the simulation has to ask
  // PhysicsRuns itself. The bottle and the stone do so. The grenade does not, since its fuse runs
  // on time alone.
  if (!PhysicsRuns(*object)) {
    BLConsolePrintf("?%s has no/wrong physics object", kind.label);
    return object;
  }
  // Bodies made before the object was put at the hand start there now.
  object->mPhysicsEntity->SetPosition(start);
  object->mPhysicsEntity->SetRotationMatrix(thrower.mRotation);
  if (!aimed) return object;
  // The clamp works on the offset from the hand, not from the start point. A stone aimed 1400
  // units away gets the impulse for a point 700 units away in the same direction.
  const eng::Vec3 throwOffset = ClampThrow(offset, kind.farthest);
  object->ApplyImpulse(ThrowImpulse(throwOffset, object->GetPhysicsMass(), indoor));
  return object;
}

}  // namespace throwing

namespace {

// Pushes an action onto a thrown object the way the throws do: replacing its list when its head
// may be interrupted, nothing otherwise.
template <class Action, class... Args>
Action* PushOntoThrown(EGenericObject& object, Args&&... args) {
  if (!object.IsInterruptible()) return nullptr;
  return object.PushAction<Action>(APM_REPLACE, std::forward<Args>(args)...);
}

// Reads the first two fields shared by the records of the three throws, the point and then the
// phase. The outputs are written only when everything has passed, so a failed read leaves the
// caller's values alone. Phases 0 to 3 are those the Update switches know; a stored 4 marks the
// whole archive as failed.
bool ReadTarget(BLArchive& archive, eng::Vec3& point, int32_t& phase) {
  eng::Vec3 read{};
  int32_t readPhase = 0;
  if (!action_reading::ReadFinite(archive, read)) return false;
  archive.ReadInt32(readPhase);
  if (archive.HasFailed()) return false;
  if (readPhase < 0 || readPhase > 3) {
    archive.SetFailed();
    return false;
  }
  point = read;
  phase = readPhase;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionThrow

bool EActionThrow::Init(EGenericObject* owner, float x, float y, float z) {
  SetOwner(owner);
  mTargetPoint = {x, y, z};
  mPhase = 0;
  mTimer = 0.0f;
  return owner != nullptr;
}

// Goes through one phase per step: 0 starts the first animation, 1 waits for it and starts the
// second, 2 launches, 3 waits for the second to end. The launch comes in the update after the
// second animation was started, so the grenade leaves the hand near the beginning of that part and
// not at its end.
EActionResult EActionThrow::Update() {
  EPerson* thrower = ToPerson(mOwner);
  if (thrower == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  switch (mPhase) {
    case 0:
      // The equipment is checked only here. Once the first animation has started, a change of
      // equipment no longer stops the throw.
      if (thrower->GetEquipment() != EQUIP_FLASHGRENADE) return AR_FAILED;
      unit_actions::PlayAnimation(*thrower, throwing::kThrowFirst);
      mTimer = 0.0f;
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (thrower->IsAnimationDone()) {
        unit_actions::PlayAnimation(*thrower, throwing::kThrowSecond);
        mPhase = 2;
      }
      return AR_RUNNING;
    case 2: {
      // A grenade thrown inside an enterable house flies flat under the ceiling.
      const bool indoor = thrower->GetOpenHouse() != nullptr;
      EObject* grenade = throwing::Launch(*thrower, throwing::Thrown::kGrenade, mTargetPoint, indoor);
      if (grenade == nullptr) return AR_FAILED;
      // The fuse counts from the launch and not from the landing: with 4 seconds, a grenade that
      // flies for 1.5 has 2.5 left on the ground.
      PushOntoThrown<EActionFlashExplosion>(*grenade, throwing::kGrenadeFuse);
      mGrenadeId = grenade->GetId();
      mPhase = 3;
      return AR_RUNNING;
    }
    // Phase 3: the grenade is on its way and only the rest of the thrower's animation is waited
    // for.
    default: return thrower->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
  }
}

void EActionThrow::OnEnd(bool aborted) {
  (void)aborted;
  if (EPerson* thrower = ToPerson(mOwner)) thrower->PlayIdleAnim();
}

EActionInfo& EActionThrow::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTargetPoint.x);
  out.SetFloat(2, mTargetPoint.y);
  out.SetFloat(3, mTargetPoint.z);
  // This is -1 until phase 2 has launched a grenade.
  out.SetInt(4, mGrenadeId);
  return out;
}

// The order of the fields is the record's format: point, phase, timer, grenade. SerializeFrom
// takes the first two through ReadTarget, so a change here has to be made there as well.
bool EActionThrow::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(mTargetPoint);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mGrenadeId);
  return !archive.HasFailed();
}

// Everything is read into locals first and taken over at the end. A damaged record therefore
// leaves this class's own fields as they were, never half replaced.
bool EActionThrow::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 point{};
  int32_t phase = 0, grenade = -1;
  float timer = 0.0f;
  if (!ReadTarget(archive, point, phase) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(grenade);
  if (archive.HasFailed()) return false;
  mTargetPoint = point;
  mPhase = phase;
  mTimer = timer;
  mGrenadeId = grenade;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionThrowMolotov

bool EActionThrowMolotov::Init(EGenericObject* owner, const eng::Vec3& point, float heat, float radius,
                               int32_t causerId) {
  SetOwner(owner);
  mTargetPoint = point;
  mHeat = heat;
  mRadius = radius;
  mCauserId = causerId;
  mPhase = 0;
  return owner != nullptr;
}

// Same phases as the grenade's throw, but a missing thrower ends this one as finished, and a
// bottle that could not be launched does not fail it: the second animation still plays to its end.
EActionResult EActionThrowMolotov::Update() {
  EPerson* thrower = ToPerson(mOwner);
  if (thrower == nullptr) return AR_FINISHED;
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(*thrower, throwing::kThrowFirst);
      // The bottle is put into the hand here, whatever the person held before; nothing has to be
      // carried beforehand. From now until phase 2 OnEnd is responsible for taking it away again
      // if the throw is cut short.
      thrower->SetEquipment(EQUIP_BOTTLE);
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (thrower->IsAnimationDone()) {
        unit_actions::PlayAnimation(*thrower, throwing::kThrowSecond);
        mPhase = 2;
      }
      return AR_RUNNING;
    case 2: {
      // The hand is emptied before the launch, so the bottle is gone from it even when no object
      // could be made.
      thrower->SetEquipment(0);
      EObject* bottle = throwing::Launch(*thrower, throwing::Thrown::kMolotov, mTargetPoint, false);
      // The burst waits for a contact or for the body to rest. Both are signs of a running
      // simulation, so the check is given only to a bottle that has one.
      if (bottle != nullptr && throwing::PhysicsRuns(*bottle))
        PushOntoThrown<EActionCheckMolotov>(*bottle, mHeat, mRadius, mCauserId);
      mPhase = 3;
      return AR_RUNNING;
    }
    default: return thrower->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
  }
}

void EActionThrowMolotov::OnEnd(bool aborted) {
  (void)aborted;
  EPerson* thrower = ToPerson(mOwner);
  // Only a bottle is cleared. After a completed throw, or when the person has been given something
  // else meanwhile, the equipment stays as it is.
  if (thrower != nullptr && thrower->GetEquipment() == EQUIP_BOTTLE) thrower->SetEquipment(0);
}

EActionInfo& EActionThrowMolotov::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTargetPoint.x);
  out.SetFloat(2, mTargetPoint.y);
  out.SetFloat(3, mTargetPoint.z);
  return out;
}

// The order is point, phase, heat, radius, causer, and SerializeFrom reads it back in just that
// order.
bool EActionThrowMolotov::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(mTargetPoint);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mHeat);
  archive.WriteFloat(mRadius);
  archive.WriteInt32(mCauserId);
  return !archive.HasFailed();
}

bool EActionThrowMolotov::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 point{};
  int32_t phase = 0, causer = -1;
  float heat = 0.0f, radius = 0.0f;
  if (!ReadTarget(archive, point, phase) || !action_reading::ReadFinite(archive, heat) ||
      !action_reading::ReadFinite(archive, radius))
    return false;
  archive.ReadInt32(causer);
  if (archive.HasFailed()) return false;
  mTargetPoint = point;
  mPhase = phase;
  mHeat = heat;
  mRadius = radius;
  mCauserId = causer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionThrowStone

bool EActionThrowStone::Init(EGenericObject* owner, const eng::Vec3& point, float lifetime) {
  SetOwner(owner);
  mTargetPoint = point;
  mLifetime = lifetime;
  mPhase = 0;
  return owner != nullptr;
}

// The animations need only an owner, the launch needs a person. An owner that is not a person
// plays both parts, throws nothing and still finishes normally.
EActionResult EActionThrowStone::Update() {
  if (mOwner == nullptr) return AR_FINISHED;
  switch (mPhase) {
    case 0:
      unit_actions::PlayAnimation(*mOwner, throwing::kThrowFirst);
      mPhase = 1;
      return AR_RUNNING;
    case 1:
      if (mOwner->IsAnimationDone()) {
        unit_actions::PlayAnimation(*mOwner, throwing::kThrowSecond);
        mPhase = 2;
      }
      return AR_RUNNING;
    case 2: {
      EPerson* thrower = ToPerson(mOwner);
      EObject* stone =
          thrower != nullptr ? throwing::Launch(*thrower, throwing::Thrown::kStone, mTargetPoint, false) : nullptr;
      if (stone != nullptr) {
        mStoneId = stone->GetId();
        // It lies for its lifetime, then goes.
        if (throwing::PhysicsRuns(*stone)) {
          // The order matters: the wait replaces the stone's action list and the removal is
          // appended behind it. Appended first, the removal would be thrown out by the replacing
          // push.
          PushOntoThrown<EActionWait>(*stone, mLifetime);
          stone->PushAction<EActionDeleteOwner>(APM_APPEND);
        }
      }
      mPhase = 3;
      return AR_RUNNING;
    }
    default: return mOwner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
  }
}

EActionInfo& EActionThrowStone::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mTargetPoint.x);
  out.SetFloat(2, mTargetPoint.y);
  out.SetFloat(3, mTargetPoint.z);
  out.SetInt(4, mStoneId);
  // The slot points into this action, so it must not be used after the action is gone.
  out.SetPointer(5, &mKeepPhysics);
  return out;
}

// The record ends with one single byte, mKeepPhysics, after the stone's identifier. It has to be
// written even though nothing here acts on it, as SerializeFrom reads it.
bool EActionThrowStone::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteVec3(mTargetPoint);
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mLifetime);
  archive.WriteInt32(mStoneId);
  archive.WriteInt8(mKeepPhysics);
  return !archive.HasFailed();
}

bool EActionThrowStone::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  eng::Vec3 point{};
  int32_t phase = 0, stone = -1;
  float lifetime = 0.0f;
  int8_t keep = 0;
  if (!ReadTarget(archive, point, phase) || !action_reading::ReadFinite(archive, lifetime)) return false;
  archive.ReadInt32(stone);
  archive.ReadInt8(keep);
  if (archive.HasFailed()) return false;
  mTargetPoint = point;
  mPhase = phase;
  mLifetime = lifetime;
  mStoneId = stone;
  mKeepPhysics = keep;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionCheckMolotov

bool EActionCheckMolotov::Init(EGenericObject* owner, float heat, float radius, int32_t causerId) {
  SetOwner(owner);
  mHeat = heat;
  mRadius = radius;
  mCauserId = causerId;
  mPhase = 0;
  return owner != nullptr;
}

bool EActionCheckMolotov::IsArmed(const EGenericObject& bottle) {
  if (!mStartKnown) {
    mStartKnown = true;
    mStart = bottle.mPosition;
  }
  // The flag stays set: a bottle that bounces back to its start remains armed.
  if ((bottle.mPosition - mStart).Length() > throwing::kMolotovMovedDistance) mSeenMoving = true;
  mFlightTime += GetSceneGameSession().GetTickLength();
  return mSeenMoving || mFlightTime >= throwing::kMolotovArmSeconds;
}

namespace {

// Fire objects a bottle's burst leaves alone: those of helicopters, and in a started game those
// of demonstrators and of a riot mob's members.
bool SparedByMolotov(const EFireObject& fire, bool gameStarted) {
  const EGenericObject* owner = fire.mOwner;
  if (owner == nullptr) return false;
  if (owner->GetKind() == AK_VEHICLE) {
    const int type = owner->GetVehicleTypeId();
    if (type == 16 || type == 22 || type == 102) return true;
  }
  // The vehicle types above are spared at any time; the name and the mark below count only in a
  // started game. A fire object without an owner is never spared.
  if (!gameStarted) return false;
  return owner->GetWideName() == BLWString(throwing::kDemonstratorName) ||
         owner->GetObserverType() == throwing::kRiotMobMark;
}

}  // namespace

// Runs once per bottle, as it sets the phase to 1 and Update calls it only in phase 0. The effect,
// the grid and the material may each be missing; the burst then goes on without that part.
void EActionCheckMolotov::Burst(EGenericObject& bottle) {
  if (ParticleEffect* explosion = mEffect.Create()) {
    explosion->SetPosition(bottle.mPosition);
    BroadcastParticleEffect(*explosion);
  }
  std::vector<Actor*> nearby;
  if (SceneGrid* grid = Actor::GetSceneGrid(); grid != nullptr && grid->FindObjectsNearObject(&bottle, mRadius, AK_FIRE_OBJECT))
    nearby = grid->GetResults();
  const bool started = GetSceneGameSession().IsGameStarted();
  mHeated = 0;
  for (Actor* actor : nearby) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    // The count below leaves out the spared objects too, so a bottle that reaches nothing else
    // bursts without the sound.
    if (fire == nullptr || SparedByMolotov(*fire, started)) continue;
    fire->AddHeat(mHeat, 1.0f, nullptr);
    fire->mEventId = mCauserId;
    ++mHeated;
  }
  if (mHeated > 0) unit_actions::PlaySoundAt(throwing::kMolotovSound, bottle.mPosition);
  const EScene* scene = EScene::Get();
  if (const Material* blast = scene != nullptr ? scene->FindMaterial(throwing::kMolotovMaterial) : nullptr)
    bottle.ApplyExplosionForce(blast->mForce, blast->mForceRadius);
  // Hidden and not removed: this action belongs to the bottle and still has to wait for the
  // explosion effect it owns.
  bottle.Hide();
  mPhase = 1;
}

// Phase 0 is the flight, phase 1 the time after the burst. The burst's own tick still reports
// running; the effect is looked at from the next one on.
EActionResult EActionCheckMolotov::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  if (mPhase == 0) {
    // What the bottle touched in the hand (the thrower) does not count.
    if (!IsArmed(*mOwner)) {
      // Cleared in each tick before arming. Otherwise a touch of the thrower in the first tick
      // would still be set when the bottle is armed a few ticks later, and would burst it at once.
      mOwner->mContactOccurred = false;
      return AR_RUNNING;
    }
    if (mOwner->mContactOccurred || mOwner->mPhysicsResting) Burst(*mOwner);
    return AR_RUNNING;
  }
  const ParticleEffect* explosion = mEffect.Get();
  // A missing effect counts as finished, so a burst whose effect could not be made does not keep
  // the action running for ever.
  return explosion == nullptr || explosion->IsFinished() ? AR_DONE : AR_RUNNING;
}

EActionInfo& EActionCheckMolotov::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mHeat);
  out.SetFloat(2, mRadius);
  return out;
}

// The effect stands in the middle of the record, between the radius and the phase. The number of
// heated objects is not stored and is 0 again in a freshly loaded action.
bool EActionCheckMolotov::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mHeat);
  archive.WriteFloat(mRadius);
  mEffect.Write(archive);
  archive.WriteInt32(mPhase);
  archive.WriteInt32(mCauserId);
  return !archive.HasFailed();
}

bool EActionCheckMolotov::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float heat = 0.0f, radius = 0.0f;
  int32_t phase = 0, causer = -1;
  if (!action_reading::ReadFinite(archive, heat) || !action_reading::ReadFinite(archive, radius) ||
      !mEffect.Read(archive))
    return false;
  archive.ReadInt32(phase);
  archive.ReadInt32(causer);
  // The effect has already been read into the member at this point, unlike the other values, which
  // are still locals. That is why a bad phase or a short record has to release it by hand.
  if (archive.HasFailed() || phase < 0 || phase > 1) {
    archive.SetFailed();
    mEffect.Release();
    return false;
  }
  mHeat = heat;
  mRadius = radius;
  mPhase = phase;
  mCauserId = causer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionFlashExplosion

EActionFlashExplosion::~EActionFlashExplosion() {
  // Covers an action that is dropped before the fuse has run out, so that its smoke does not stay
  // on. mOwner must be null or still alive here, because the cast looks into the object.
  if (auto* grenade = dynamic_cast<EObject*>(mOwner)) grenade->StopSmokeEffect();
}

bool EActionFlashExplosion::Init(EGenericObject* owner, float fuse) {
  SetOwner(owner);
  mFuse = fuse;
  mTimer = 0.0f;
  if (auto* grenade = dynamic_cast<EObject*>(owner)) grenade->StartSmokeEffect();
  return owner != nullptr;
}

// Works in two passes: first the identifiers of everything in reach are collected, then each
// object is looked up and stunned or damaged. The grenade is hidden and the mission told last,
// when the effects on the others are done.
void EActionFlashExplosion::Flash(EGenericObject& grenade) {
  if (auto* object = dynamic_cast<EObject*>(&grenade)) object->StopSmokeEffect();
  const eng::Vec3 at = grenade.mPosition;
  if (ParticleEffect* flash = mEffect.Create()) {
    flash->SetPosition(at);
    BroadcastParticleEffect(*flash);
  }
  unit_actions::PlaySoundAt(throwing::kFlashSound, at);
  if (grenade.IsGridVisible()) GetScreenFlash().Start(throwing::kScreenFlashMilliseconds);

  float radius = throwing::kFlashRadius;
  EMission* mission = RunningMission();
  if (mission != nullptr) {
    const float asked = mission->GetFlashRange();
    // Exactly -1 means that the mission asks for no range of its own and the default of 300 stays.
    // Other values are taken as they are, 0 included.
    if (asked != -1.0f) radius = asked;
  }
  uint32_t kinds = AK_PERSON;
  // Vehicles are searched for only with this console variable on; otherwise the vehicle branch
  // below has nothing to do.
  if (cheat_rizavo.GetBool()) kinds |= AK_VEHICLE;
  std::vector<Actor*> caught;
  if (SceneGrid* grid = Actor::GetSceneGrid(); grid != nullptr && grid->FindObjects(at.x, at.y, at.z, radius, kinds))
    caught = grid->GetResults();
  // The grid answers by cells; the flash reaches a circle round the grenade.
  std::vector<int32_t> ids;
  for (Actor* actor : caught) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr || object == &grenade) continue;
    const float dx = object->mPosition.x - at.x, dy = object->mPosition.y - at.y;
    // Compares squares and leaves the height out. With radius 300 the limit is 90000: an object at
    // dx 200, dy 200 gives 80000 and is caught, one at 250, 250 gives 125000 and is not. An object
    // exactly 300 away is still caught.
    if (dx * dx + dy * dy > radius * radius) continue;
    ids.push_back(object->GetId());
  }
  const EScene* scene = EScene::Get();
  for (int32_t id : ids) {
    // Looked up afresh by identifier, because the damage or stun of an earlier one may have
    // removed this object, and a kept pointer would then dangle.
    EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    if (object == nullptr) continue;
    if (object->GetKind() == AK_PERSON) {
      // Persons with an injury state of 1 or more and squad units are not stunned.
      if (object->GetInjuryState() >= 1 || object->IsSquadUnit()) continue;
      // A person without a current animation is first put into the idle one, before the stun goes
      // in front of its actions.
      if (unit_actions::CurrentAnimation(*object)[0] == '\0') object->PlayIdleAnim();
      // In front of what the person does (APM_NEXT): stunned at once, its own action resumes after.
      object->PushAction<EActionSetStunned>(APM_NEXT);
    } else if (auto* vehicle = dynamic_cast<EVehicle*>(object)) {
      vehicle->Damage(throwing::kVehicleFlashDamage);
    }
  }
  grenade.Hide();
  if (mission != nullptr) mission->OnFlashExplosion(&grenade, at.x, at.y, at.z);
}

// The timer runs through three stretches: smoke until the fuse, the flash, then the afterglow.
// With a fuse of 4 and an afterglow of 10 the flash comes at 4 seconds and the action is done at
// 14.
EActionResult EActionFlashExplosion::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  auto* grenade = dynamic_cast<EObject*>(mOwner);
  if (ParticleEffect* flash = mEffect.Get()) {
    // While the flash effect exists it is moved along with the grenade, which may still be rolling
    // although hidden.
    flash->SetPosition(mOwner->mPosition);
    if (grenade != nullptr) grenade->StopSmokeEffect();
    return mTimer >= mFuse + throwing::kFlashAfterglow ? AR_DONE : AR_RUNNING;
  }
  // The flash belongs to the one tick that crosses the fuse. With ticks of 0.5 and a fuse of 4,
  // the timer at 4.0 was 3.5 before and sets it off; at 4.5 it was 4.0 before and does not.
  if (mTimer >= mFuse) {
    // Once it went off (its flash may be over already after a load) nothing more happens.
    if (mTimer - GetSceneGameSession().GetTickLength() < mFuse) Flash(*mOwner);
    return mTimer >= mFuse + throwing::kFlashAfterglow ? AR_DONE : AR_RUNNING;
  }
  if (grenade != nullptr) grenade->MoveSmokeEffect();
  return AR_RUNNING;
}

EActionInfo& EActionFlashExplosion::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mFuse);
  out.SetFloat(2, mTimer);
  return out;
}

// No separate mark for a grenade that went off is needed: the fuse and the timer together tell it.
bool EActionFlashExplosion::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mFuse);
  archive.WriteFloat(mTimer);
  mEffect.Write(archive);
  return !archive.HasFailed();
}

// The effect is read last, and fuse and timer are taken over only after it succeeded, so they
// always come from the same complete record.
bool EActionFlashExplosion::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float fuse = 0.0f, timer = 0.0f;
  if (!action_reading::ReadFinite(archive, fuse) || !action_reading::ReadFinite(archive, timer) ||
      !mEffect.Read(archive))
    return false;
  mFuse = fuse;
  mTimer = timer;
  return true;
}
