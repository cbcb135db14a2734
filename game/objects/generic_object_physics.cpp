// Physics activity of a game object: its bodies built from the prototype's physics description,
// switched between simulated and kinematic, the simulated transform read back, contact reports,
// and forces, impulses and force-field pushes, with the events a host sends to its peers.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "baselib/console.h"
#include "game/actors/force_field.h"
#include "game/missions/mission.h"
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

}  // namespace

// ------------------------------------------------------------------------------------------
// Bodies
// ------------------------------------------------------------------------------------------

void EGenericObject::PhysXEntity(void* physicsEntity) {
  // The argument is an engine entity (model loading hands over the model entity): only a
  // physics entity carries bodies.
  if (auto* given = dynamic_cast<TvkPhysXEntity*>(static_cast<eng::Entity*>(physicsEntity))) mPhysicsEntity = given;
  if (mPhysicsEntity == nullptr || mPrototype == nullptr || !mCollision) return;
  // The bodies keep pointing into the description: the object keeps its own copy, static
  // unless the object is physics-driven.
  auto definition = std::make_unique<PhysicsObject>();
  definition->CopyFrom(mPrototype->mPhysicsObject);
  definition->isStatic = !mPhysicsDriven;
  mPhysicsEntity->Setup(*definition, false, mPhysicsDriven, false, mPosition, mRotation);
  mPhysicsDefinition = std::move(definition);
  // The object's own bodies move the object once they simulate.
  mPhysicsBodies = mPhysicsEntity->GetActorCount() == 0;
  SetPhysicsActive(mContactReport, -1.0f);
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
  if (mRagdoll || mPhysicsEntity == nullptr || IsParticleObject(mPrototype) || mPhysicsBodies ||
      !mPhysicsEntity->IsActive())
    return;
  if (mPhysicsResting) {
    // The bodies were set in motion: the mission hears of it, and from the next tick on the
    // object follows them.
    if (!mPhysicsEntity->IsAsleep()) {
      if (EMission* mission = GetSceneGameSession().GetMission()) mission->OnPhysicsObjectWoken(this);
      mPhysicsResting = false;
    }
    return;
  }
  mPosition = mPhysicsEntity->GetPosition();
  mRotation = mPhysicsEntity->GetRotationMatrix();
  UpdateAfterTransform();
  // The model entity is apart from the bodies' entity: it shows where the bodies are.
  if (mEntity != nullptr && mEntity != static_cast<eng::Entity*>(mPhysicsEntity)) {
    mEntity->SetPosition(mPosition);
    mEntity->SetRotationMatrix(mRotation);
  }
  if (mPhysicsEntity->IsAsleep()) mPhysicsResting = true;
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
    mission->OnPhysicsContact(first, second, report->point, report->normal, report->normalForce);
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
