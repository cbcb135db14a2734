// The squad role's visuals: the water jet of a unit that extinguishes or cools, the
// extinguisher's spray and the doctor's defibrillator paddles with their sound.
#include <cmath>
#include <memory>

#include "game/objects/prototype_models.h"
#include "game/persons/game_jet_environment.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/role_squad.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"

namespace {

// Each visual pairs an on/off byte with something the role holds: a renderer, an effect handle, or
// two entities with a sound handle. The start calls build these and set the byte, the per-tick
// update calls re-aim them at the owner's current pose, and the stop calls release them and clear
// the byte. The byte can be on while its visual is null, so the updates test both. Jet and spray
// share GetNozzle as their origin, while the paddles follow the two hands.
WaterJetEnvironment* gSquadJetEnvironment = nullptr;

// The rotation of a paddle at a hand: the hand's rotation turned about the third Euler axis.
eng::Mat3 PaddleRotation(const eng::Mat3& hand, float degrees) {
  // The turn is multiplied on the right, so it happens in the hand's own frame and the paddle
  // keeps its angle to the hand however the arm moves.
  return hand * eng::EulerToMatrix(eng::Vec3{0.0f, 0.0f, degrees});
}

}  // namespace

void SetSquadJetEnvironment(WaterJetEnvironment* environment) { gSquadJetEnvironment = environment; }

WaterJetEnvironment* GetSquadJetEnvironment() {
  // Built on the first call and kept until the program ends, so the pointer handed to a renderer
  // stays valid.
  static GameJetEnvironment game;
  return gSquadJetEnvironment != nullptr ? gSquadJetEnvironment : &game;
}

// ------------------------------------------------------------------------------------------
// The water jet
// ------------------------------------------------------------------------------------------

void PersonRoleSquad::SetJet(const eng::Vec4& point, int32_t targetId) {
  if (mJet == nullptr && mOwner != nullptr)
    mJet = std::make_unique<WaterJetRenderer>(static_cast<Actor*>(mOwner), mOwner->GetId(), GetSquadJetEnvironment());
  mJetActive = 1;
  const bool samePoint = point.x == mJetTarget.x && point.y == mJetTarget.y && point.z == mJetTarget.z;
  // An action may repeat the same point and target every tick: the ramp then keeps the height it
  // has climbed to. Only a changed point or target shows the jet again and restarts the arc at 20.
  if (targetId != mJetTargetId || !samePoint) {
    mJetTarget = point;
    mJetTargetId = targetId;
    if (mJet != nullptr) mJet->SetVisible(true);
    mJetRamp = kJetRampStart;
  }
}

void PersonRoleSquad::StopJet() {
  mJet.reset();
  // With the id back at -1, a later SetJet for a real target counts as new even at the same point,
  // so its ramp restarts.
  mJetTargetId = -1;
  mJetActive = 0;
}

eng::Vec3 PersonRoleSquad::GetNozzle() const {
  eng::Vec3 nozzle = mOwner->mPosition;
  if (const eng::Entity* equipment = mOwner->GetEquipmentEntity()) {
    nozzle = equipment->GetPosition() + equipment->GetRotationMatrix().Column(0) * kNozzleAhead;
  } else {
    // Without an equipment entity the hand's position overwrites the nozzle; its rotation is not
    // used.
    eng::Mat3 hand;
    mOwner->GetRightHandPosition(nozzle, hand);
  }
  return nozzle;
}

EGenericObject* PersonRoleSquad::UpdateJet() {
  if (mJetActive == 0 || mOwner == nullptr) return nullptr;
  EPerson* owner = mOwner;
  // 1. The unit faces the target across the ground.
  const eng::Vec3 flat{mJetTarget.x - owner->mPosition.x, mJetTarget.y - owner->mPosition.y, 0.0f};
  const float flatLength = std::sqrt(flat.x * flat.x + flat.y * flat.y);
  // Done before the renderer check, so the unit turns even without a jet to draw. A target
  // straight above or below gives no direction, and the old facing stays.
  if (flatLength > 0.0f) owner->SetRotation(eng::LookAtRotation(flat));
  if (mJet == nullptr) return nullptr;
  // 2. and 3. The nozzle, and an end at least kJetMinLength away.
  const eng::Vec3 nozzle = GetNozzle();
  eng::Vec3 end = Xyz(mJetTarget);
  const eng::Vec3 toEnd = end - nozzle;
  // A near target would make the jet too short, so the end moves out along the ground direction at
  // nozzle height: with the target 50 away, flat is scaled by 200 / 50 = 4. The length check also
  // prevents a division by zero.
  if (std::sqrt(toEnd.x * toEnd.x + toEnd.y * toEnd.y + toEnd.z * toEnd.z) < kJetMinLength && flatLength > 0.0f)
    end = nozzle + flat * (kJetMinLength / flatLength);
  // 4.
  WaterJetRenderer& jet = *mJet;
  jet.SetStart(nozzle);
  jet.SetRotation(eng::LookAtRotation(end - nozzle));
  jet.SetTarget(end);
  jet.SetElevation(mJetRamp);
  jet.SetActive(true);
  jet.Update();
  // 5. Something else than the target in the way: the arc rises step by step, and a jet that
  // still cannot pass at the steepest arc is hidden.
  auto* hit = static_cast<Actor*>(jet.GetHitObject());
  EGenericObject* hitObject = dynamic_cast<EGenericObject*>(hit);
  // Tests hit, not hitObject: an actor that is no EGenericObject still blocks the jet, although
  // the caller gets null for it.
  if (hit != nullptr && hit->GetId() != mJetTargetId) {
    if (mJetRamp < kJetRampMax) {
      // Takes effect at the next update, since this one has already run. From 20, forty blocked
      // updates reach 60, and the next blocked one hides the jet.
      mJetRamp += 1.0f;
      jet.SetVisible(true);
    } else {
      jet.SetVisible(false);
    }
  } else if (mJetRamp < kJetRampMax) {
    jet.SetVisible(true);
  }
  return hitObject;
}

// ------------------------------------------------------------------------------------------
// The extinguisher's spray
// ------------------------------------------------------------------------------------------

void PersonRoleSquad::StartExtinguisherEffect() {
  if (mExtinguishEffect == nullptr) {
    ParticleManager* manager = ParticleManager::Get();
    // Without a manager the effect stays null but the byte is still set, and the update then does
    // nothing.
    mExtinguishEffect = manager != nullptr ? manager->CreateEffect(kSprayEffect) : nullptr;
  }
  mExtinguishEffectOn = 1;
  UpdateExtinguisherEffect();
}

void PersonRoleSquad::StopExtinguisherEffect() {
  if (mExtinguishEffect != nullptr) {
    if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(mExtinguishEffect);
  }
  mExtinguishEffect = nullptr;
  mExtinguishEffectOn = 0;
}

void PersonRoleSquad::UpdateExtinguisherEffect() {
  if (mExtinguishEffectOn == 0 || mExtinguishEffect == nullptr || mOwner == nullptr) return;
  mExtinguishEffect->SetPosition(GetNozzle());
  mExtinguishEffect->SetRotationMatrix(mOwner->mRotation);
}

// ------------------------------------------------------------------------------------------
// The defibrillator
// ------------------------------------------------------------------------------------------

void PersonRoleSquad::RemovePaddles() {
  personimpl::ReleaseEntity(mDefibRight);
  personimpl::ReleaseEntity(mDefibLeft);
}

void PersonRoleSquad::StartDefib() {
  // A second start without a stop would otherwise overwrite the pointers and leave the old pair in
  // the scene.
  RemovePaddles();
  if (mOwner == nullptr) return;
  if (PrototypeModelHost* host = GetPrototypeModelHost()) {
    mDefibRight = host->CreateModelEntity(0, mOwner->mPosition, kDefibModel);
    mDefibLeft = host->CreateModelEntity(0, mOwner->mPosition, kDefibModel);
  }
  SquadSounds& sounds = GetSquadSounds();
  if (mDefibSound > 0) sounds.Stop(mDefibSound);
  // The sound loops, so its handle must be kept for StopDefib; 0 means none is playing, as when
  // output is muted.
  mDefibSound = sounds.IsMuted() ? 0 : sounds.Play(kDefibSample, mOwner->mPosition, true);
  mDefibOn = 1;
  UpdateDefib();
}

void PersonRoleSquad::StopDefib() {
  RemovePaddles();
  if (mDefibSound > 0) GetSquadSounds().Stop(mDefibSound);
  mDefibSound = 0;
  mDefibOn = 0;
}

void PersonRoleSquad::UpdateDefib() {
  if (mDefibOn == 0 || mOwner == nullptr) return;
  eng::Vec3 at;
  eng::Mat3 hand;
  if (mDefibRight != nullptr) {
    mOwner->GetRightHandPosition(at, hand);
    mDefibRight->SetPosition(at);
    mDefibRight->SetRotationMatrix(PaddleRotation(hand, 90.0f));
  }
  if (mDefibLeft != nullptr) {
    mOwner->GetLeftHandPosition(at, hand);
    mDefibLeft->SetPosition(at);
    mDefibLeft->SetRotationMatrix(PaddleRotation(hand, 100.0f));
  }
}
