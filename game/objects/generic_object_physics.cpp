// Physics activity of a game object: its bodies built from the prototype's physics description,
// switched between simulated and kinematic, the simulated transform read back, contact reports,
// and forces, impulses and force-field pushes, with the events a host sends to its peers.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/render/model_entity.h"
#include "physics/physics_entity_model.h"
#include "game/actors/force_field.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_models.h"
#include "game/objects/quaternion.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "physics/physics_entity.h"
#include "physics/physics_object.h"

namespace {

bool IsParticleObject(const Prototype* prototype) { return prototype != nullptr && prototype->mIsParticle; }

SceneNetEvents::PhysicsSwitch MakeSwitch(const EGenericObject& object) {
  SceneNetEvents::PhysicsSwitch event;
  event.objectId = object.GetId();
  event.position = {object.mPosition.x, object.mPosition.y, object.mPosition.z, 1.0f};
  const objquat::Quat q = objquat::ToQuat(object.mRotation);
  event.orientation[0] = q.x;
  event.orientation[1] = q.y;
  event.orientation[2] = q.z;
  event.orientation[3] = q.w;
  return event;
}

// The game object whose physics entity owns a body (its first owner slot), or null.
EGenericObject* ObjectOfBodyOwner(void* owner) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || owner == nullptr) return nullptr;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    Actor* actor = node->mValue;
    auto* object = actor != nullptr && IsGameObjectKind(actor->GetKind()) ? static_cast<EGenericObject*>(actor) : nullptr;
    if (object != nullptr && object->mPhysicsEntity != nullptr && static_cast<PhysicsOwner*>(object->mPhysicsEntity) == owner)
      return object;
  }
  return nullptr;
}

void ContactCallback(const ContactMessage* report) { EGenericObject::OnPhysicsContact(report); }

// Calls `act` with the physics entity of every child part that has one and is no emitter.
template <typename Act>
void ForEachPartBody(BLMapTree<int32_t, EChildPart*>& parts, Act act) {
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
    EChildPart& part = *node->mValue;
    if (!part.emitter && part.physics != nullptr && part.physics->entity != nullptr) act(*part.physics->entity);
  }
}

// A description of two or more bodies binds a ragdoll to the model's skeleton.
bool IsRagdollDescription(const PhysicsObject& description) { return description.bodies.size() >= 2; }

// The console switch that keeps persons out of ragdolls in multiplayer sessions (the persons'
// variable; off while no such variable exists).
bool MultiplayerRagdollsOff() {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find("zq_mp_noragdolls") : nullptr;
  return variable != nullptr && variable->GetBool();
}

// The multiplayer stand-in of a ragdoll: the first shape of the first body becomes an upright
// box of 14 × 14 × 55 and mass 500; the other bodies go.
void MakeMultiplayerStandIn(PhysicsObject& description) {
  if (description.bodies.empty() || description.bodies.front()->geoms.empty()) return;
  description.bodies.resize(1);
  PhysicsBody& body = *description.bodies.front();
  body.joints.clear();
  PhysicsGeom& shape = *body.geoms.front();
  shape.mass = 500.0f;
  shape.size = {14.0f, 14.0f, 55.0f, 1.0f};
  body.mass = 0.0f;
  for (const auto& geom : body.geoms) body.mass += geom->mass;
}

bool IsUnsetTarget(const eng::Vec4& target) {
  return target.x == -EGenericObject::kUnplaced && target.y == EGenericObject::kUnplaced &&
         target.z == -EGenericObject::kUnplaced;
}

constexpr float kSunkDepth = 100.0f;        // a person this far below the terrain fell through it
constexpr float kLiftAboveTerrain = 50.0f;  // and is put back this far above it
constexpr float kDriftReach = 500.0f;       // the drift's full strength from this distance on
constexpr float kDriftAcceleration = 60.0f; // game units per second squared at full strength

}  // namespace

// ------------------------------------------------------------------------------------------
// Bodies
// ------------------------------------------------------------------------------------------

void EGenericObject::PhysXEntity(void* physicsEntity) {
  // The argument is an engine entity (model loading hands over the model entity): only a
  // physics entity carries bodies. A model entity that does not gets a physics entity of its own
  // beside it when the prototype describes bodies.
  if (auto* given = dynamic_cast<TvkPhysXEntity*>(static_cast<eng::Entity*>(physicsEntity))) {
    mPhysicsEntity = given;
  } else if (physicsEntity != nullptr && mPhysicsEntity == nullptr) {
    MakePhysicsEntity();
  }
  if (mPhysicsEntity == nullptr || mPrototype == nullptr || !mCollision) return;
  const PhysicsObject& description = mPrototype->mPhysicsObject;
  mRagdollBodies = IsRagdollDescription(description);
  if (mRagdollBodies) mPhysicsBodies = false;
  // The bodies keep pointing into the description: the object keeps its own copy, static
  // unless the object is physics-driven.
  auto definition = std::make_unique<PhysicsObject>();
  definition->CopyFrom(description);
  definition->isStatic = !mPhysicsDriven;
  bool skeleton = false;
  if (mKind == AK_PERSON) {
    const SceneGameSession& session = GetSceneGameSession();
    if (session.IsMultiplayerSession() && MultiplayerRagdollsOff()) {
      // Peers cannot keep ragdolls in step: the person gets one upright box instead.
      MakeMultiplayerStandIn(*definition);
      mRagdollBodies = false;
    } else {
      skeleton = true;
      auto* model = dynamic_cast<eng::ModelEntity*>(mEntity);
      if (model != nullptr) {
        mPhysicsModel = std::make_unique<ModelEntityPhysicsModel>(*model);
        mPhysicsEntity->SetModel(mPhysicsModel.get());
      }
    }
  }
  mPhysicsEntity->Setup(*definition, skeleton, mPhysicsDriven, false, mPosition, mRotation);
  mPhysicsDefinition = std::move(definition);
  if (skeleton && mPhysicsEntity->IsBoneBindingFailed()) {
    const BLString object = mName.ToNarrow();
    const BLString prototype = mPrototype->mName.ToNarrow();
    BLConsolePrintf("PhysXEntity: Fehler bei Zuordnung Physik-Bodies <-> Skeleton f\xfcr Objekt %s (Prototyp %s).",
                    object.GetText() != nullptr ? object.GetText() : "",
                    prototype.GetText() != nullptr ? prototype.GetText() : "");
  }
  // The object's own bodies move the object once they simulate; a ragdoll's follow the skeleton.
  mPhysicsBodies = !mRagdollBodies && mPhysicsEntity->GetActorCount() == 0;
  SetPhysicsActive(mContactReport, -1.0f);
}

TvkPhysXEntity* EGenericObject::MakePhysicsEntity() {
  if (mPrototype == nullptr || !mCollision || !mPhysicsFlag || !mPrototype->HasPhysicsGeometry()) return nullptr;
  // A shadow copy of the network sender never simulates.
  if (const EScene* scene = EScene::Get(); scene != nullptr && scene->mMakingShadow) return nullptr;
  PrototypeModelHost* host = GetPrototypeModelHost();
  eng::Entity* made = host != nullptr ? host->CreateModelEntity(0, mPosition, nullptr) : nullptr;
  auto* bodies = dynamic_cast<TvkPhysXEntity*>(made);
  if (bodies == nullptr) {
    if (made != nullptr) host->RemoveEntity(made);
    return nullptr;
  }
  mPhysicsEntity = bodies;
  mOwnsPhysicsEntity = true;
  return bodies;
}

// ------------------------------------------------------------------------------------------
// The bodies of child parts
// ------------------------------------------------------------------------------------------

EChildPhysics::EChildPhysics() = default;

EChildPhysics::~EChildPhysics() {
  if (entity == nullptr) return;
  // The bodies point into the description: they leave the world before it goes.
  entity->ReleaseActors();
  if (PrototypeModelHost* host = GetPrototypeModelHost()) {
    host->RemoveEntity(entity);
  } else {
    entity->Remove();
  }
  entity = nullptr;
}

void EGenericObject::CreateChildPhysicsBody(EChildPart& part, const Prototype* childPrototype,
                                            const eng::Vec3& position, const eng::Mat3& rotation) {
  if (part.entity == nullptr || childPrototype == nullptr) return;
  part.physics.reset();
  // A description without shapes gives no bodies: the part stays without physics.
  if (!childPrototype->HasPhysicsGeometry()) return;
  // The bodies live in a physics entity of their own beside the part's model entity.
  PrototypeModelHost* host = GetPrototypeModelHost();
  eng::Entity* made = host != nullptr ? host->CreateModelEntity(0, position, nullptr) : nullptr;
  auto* bodies = dynamic_cast<TvkPhysXEntity*>(made);
  if (bodies == nullptr) {
    if (made != nullptr) host->RemoveEntity(made);
    return;
  }
  auto physics = std::make_unique<EChildPhysics>();
  physics->entity = bodies;
  physics->definition = std::make_unique<PhysicsObject>();
  physics->definition->CopyFrom(childPrototype->mPhysicsObject);
  physics->definition->isStatic = true;
  // Bodies that cannot be made (none has mass) leave the part without physics.
  if (!bodies->Setup(*physics->definition, false, false, false, position, rotation)) return;
  bodies->SetContactCallback(mContactReport, &ContactCallback, -1.0f);
  part.physics = std::move(physics);
}

// ------------------------------------------------------------------------------------------
// The object's own bodies
// ------------------------------------------------------------------------------------------

void EGenericObject::ReleasePhysics() {
  if (mPhysicsEntity == nullptr) return;
  mPhysicsEntity->ReleaseActors();
  mPhysicsDriven = false;
}

void EGenericObject::SyncFromEntity() {
  if (mRagdoll || mRagdollBodies || mPhysicsEntity == nullptr || IsParticleObject(mPrototype) || mPhysicsBodies ||
      !mPhysicsEntity->IsActive())
    return;
  if (mPhysicsResting) {
    // The bodies were set in motion: the mission hears of it, and from the next tick on the
    // object follows them.
    if (!mPhysicsEntity->IsAsleep()) {
      if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnPhysicsObjectWoken(this);
      mPhysicsResting = false;
    }
  } else {
    mPosition = mPhysicsEntity->GetPosition();
    // A person that fell through the ground is put back on top of it.
    if (mKind == AK_PERSON) {
      SceneGrid* grid = GetSceneGrid();
      const float terrain = grid != nullptr ? grid->GetTerrainHeight(mPosition.x, mPosition.y) : mPosition.z;
      if (mPosition.z < terrain - kSunkDepth) {
        mPosition.z = terrain + kLiftAboveTerrain;
        mPhysicsEntity->SetPosition(mPosition);
      }
    }
    mRotation = mPhysicsEntity->GetRotationMatrix();
    UpdateAfterTransform();
    // The model entity is apart from the bodies' entity: it shows where the bodies are.
    if (mEntity != nullptr && mEntity != static_cast<eng::Entity*>(mPhysicsEntity)) {
      mEntity->SetPosition(mPosition);
      mEntity->SetRotationMatrix(mRotation);
    }
    if (mPhysicsEntity->IsAsleep()) mPhysicsResting = true;
  }
  if (!mInWater) return;
  SceneGrid* grid = GetSceneGrid();
  const float ground = grid != nullptr ? grid->GetGroundHeight(mPosition) : mPosition.z;
  mPhysicsEntity->ApplyBuoyancy((ground - mPosition.z) * 0.025f + 0.5f, -0.025f);
  if (!IsUnsetTarget(mPhysicsTargetPosition)) {
    const eng::Vec3 at = mPhysicsEntity->GetPosition();
    const eng::Vec3 toward{mPhysicsTargetPosition.x - at.x, mPhysicsTargetPosition.y - at.y, 0.0f};
    const float distance = toward.Length();
    // Drifting: an acceleration along the water toward the target, gentler close to it.
    if (distance > 1.0f)
      mPhysicsEntity->AddForce(toward * (std::min(distance, kDriftReach) / distance * kDriftAcceleration / kDriftReach),
                               kPhysXAcceleration);
  }
}

void EGenericObject::SetPhysicsMode(bool on) {
  if (on == mPhysicsMode) return;
  mPhysicsMode = on;
  UpdateAfterTransform();
  if (mPhysicsEntity == nullptr || IsParticleObject(mPrototype)) return;
  // On, the bodies follow the object and count as resting; bodies that do not simulate
  // (switched off, or made static) keep their mode.
  if (on) mPhysicsResting = true;
  if (!mPhysicsEntity->IsActive() || mPhysicsEntity->IsStatic()) return;
  mPhysicsEntity->SetMode(on ? kPhysXModeKinematic : kPhysXModeDynamic);
}

// ------------------------------------------------------------------------------------------
// Switching
// ------------------------------------------------------------------------------------------

void EGenericObject::EnablePhysics() {
  if (IsParticleObject(mPrototype)) return;
  if (!mPhysicsBodies && !mPhysicsDriven && mPhysicsEntity != nullptr) {
    if (mPhysicsEntity->IsStatic()) {
      // Bodies made static cannot simulate: they are made again, driven by the physics.
      ReleasePhysics();
      mPhysicsDriven = true;
      PhysXEntity(nullptr);
    }
    mPhysicsEntity->Activate();
    mPhysicsDriven = mPhysicsEntity->IsActive();
    mPhysicsResting = true;
  }
  // The parts' bodies too, unless they are static (the entity refuses then).
  ForEachPartBody(mChildren, [](TvkPhysXEntity& bodies) { bodies.Activate(); });
  if (EScene* scene = EScene::Get()) {
    const std::vector<int32_t> owned = mOwnedObjectIDs;
    for (int32_t id : owned)
      if (EGenericObject* object = scene->FindGenericObject(id); object != nullptr && object != this)
        object->EnablePhysics();
  }
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueueEnablePhysics(MakeSwitch(*this));
}

void EGenericObject::DisablePhysics() {
  if (IsParticleObject(mPrototype)) return;
  if (!mPhysicsBodies && mPhysicsDriven && mPhysicsEntity != nullptr) {
    // A description frozen at start-up keeps its bodies; any other is made again, static.
    const bool keepBodies = mPrototype != nullptr && mPrototype->mPhysicsObject.frozen;
    if (!keepBodies) {
      ReleasePhysics();
      mPhysicsDriven = false;
      PhysXEntity(nullptr);
    }
    mPhysicsEntity->Deactivate();
    mPhysicsDriven = mPhysicsEntity->IsActive();
  }
  ForEachPartBody(mChildren, [](TvkPhysXEntity& bodies) { bodies.Deactivate(); });
  if (EScene* scene = EScene::Get()) {
    const std::vector<int32_t> owned = mOwnedObjectIDs;
    for (int32_t id : owned)
      if (EGenericObject* object = scene->FindGenericObject(id); object != nullptr && object != this)
        object->DisablePhysics();
  }
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueueDisablePhysics(MakeSwitch(*this));
  GetSceneRouteFinder().UpdateObject(this);
}

// ------------------------------------------------------------------------------------------
// Contacts
// ------------------------------------------------------------------------------------------

void EGenericObject::SetPhysicsActive(bool report, float threshold) {
  if (mEntity == nullptr && mPhysicsEntity == nullptr) return;
  mContactReport = report;
  // The object's own bodies report from the start of a contact, the parts' above the threshold.
  if (mPhysicsEntity != nullptr) mPhysicsEntity->SetContactCallback(report, &ContactCallback, -1.0f);
  ForEachPartBody(mChildren, [report, threshold](TvkPhysXEntity& bodies) {
    bodies.SetContactCallback(report, &ContactCallback, threshold);
  });
}

void EGenericObject::OnPhysicsContact(const ContactMessage* report) {
  if (report == nullptr || !GetSceneGameSession().Exists()) return;
  EGenericObject* first = ObjectOfBodyOwner(report->owners0[0]);
  EGenericObject* second = ObjectOfBodyOwner(report->owners1[0]);
  for (EGenericObject* object : {first, second})
    if (object != nullptr && object->mContactReport) object->mContactOccurred = true;
  if (EMission* mission = GetSceneGameSession().GetMission())
    mission->OnCollision(first, second, report->point, report->normal, report->normalForce);
}

int EGenericObject::GetPhysicsStepCount() const {
  return mPhysicsEntity != nullptr ? mPhysicsEntity->GetFramesSinceActivation() : 0;
}

float EGenericObject::GetPhysicsMass() const { return mPhysicsEntity != nullptr ? mPhysicsEntity->GetTotalMass() : 0.0f; }

// ------------------------------------------------------------------------------------------
// Forces
// ------------------------------------------------------------------------------------------

void EGenericObject::ApplyForceFieldPush(Actor* forceField) {
  const auto* field = static_cast<const ForceField*>(Actor::AsKind(forceField, AK_FORCE_FIELD));
  if (field == nullptr) return;
  eng::Vec4 force{0.0f, 0.0f, 0.0f, 1.0f};
  field->GetForceAt({mPosition.x, mPosition.y, mPosition.z, 1.0f}, force);
  const eng::Vec3 push{force.x, force.y, force.z};
  if (push.Length() < ForceField::kLeastForce) return;
  ApplyImpulse(push);
}

void EGenericObject::ApplyImpulse(const eng::Vec3& impulse) {
  const SceneGameSession& session = GetSceneGameSession();
  // A client's copy must simulate before the host's impulse can move it.
  if (IsClientSession(session)) EnablePhysics();
  if (!mPhysicsDriven || mPhysicsEntity == nullptr) return;
  if (session.IsHostingPeers()) GetSceneNetEvents().QueueApplyForce(mID, {impulse.x, impulse.y, impulse.z, 1.0f});
  mPhysicsEntity->AddForce(impulse, kPhysXImpulse);
}

void EGenericObject::ApplyForce(uint32_t body, const eng::Vec3& force, const eng::Vec3& point) {
  if (!mPhysicsDriven || mPhysicsEntity == nullptr) return;
  const size_t bodies = mPrototype != nullptr ? mPrototype->mPhysicsObject.bodies.size() : 0;
  if (body >= bodies) BLConsolePrintf("?EGenericObject::ApplyForce: Parameter bodyNum out of range.");
  if (GetSceneGameSession().IsHostingPeers())
    GetSceneNetEvents().QueueApplyBodyForce(mID, body, {force.x, force.y, force.z, 1.0f}, {point.x, point.y, point.z, 1.0f});
  // The physics entity ignores a body it does not have.
  mPhysicsEntity->AddForceAtPos(static_cast<int>(std::min<uint32_t>(body, 0x7FFFFFFFu)), point, force, kPhysXForce);
}
