// What a person does on its own each simulation tick: the clocks, the action list, the held
// models, the end of a collapse, dying, injury, contamination, the role's step, the evaluation of
// its stimuli on fire turns, the water effect, idle variations and aiming; a multiplayer
// client's lighter tick; and the end of a ragdoll.
#include <cstdint>
#include <vector>

#include "engine/profiling.h"
#include "game/actions/aim_actions.h"
#include "game/actions/rescue_actions.h"
#include "game/actors/crosshair.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

using personimpl::ConsoleFlag;
using personimpl::RandomFloat;

namespace {

constexpr const char* kUpdateProfile = "Person update";
constexpr const char* kRoleProfile = "Person role update";

using personimpl::IsNetClient;

// The profiler knows the person's two sections from the first update on.
void RegisterProfileElements() {
  static const bool registered = [] {
    eng::GetProfiler().AddElement(kUpdateProfile);
    eng::GetProfiler().AddElement(kRoleProfile);
    return true;
  }();
  (void)registered;
}

}  // namespace

bool EPerson::IsFireTurn() {
  const SceneGameSession& session = GetSceneGameSession();
  const int counter = session.GetFireTurnCounter();
  if (counter >= 0) return counter == 0;
  // No counter of the session's own: the ticks since the start, turn by turn.
  return session.GetTicksSinceStart() % GetFireSteps() == 0;
}

bool EPerson::Tick() {
  // 1.
  RegisterProfileElements();
  eng::ProfileScope scope(kUpdateProfile);
  // 2.
  const float tick = TickLength();
  mVoiceClock += tick;
  if (mRunClock != -1.0f) mRunClock += tick;
  // 3. The aiming step sets it again while the person aims.
  mAiming = false;
  // 4.
  if (EGenericObject::Tick()) return true;
  // 5.
  UpdateEquipmentModel();
  UpdateAttachedModel();
  // 6.
  if (!mClassified) mClassified = ConsoleFlag("cheat_alwaysclassified");
  // 7.
  CheckLyingPending();
  // 8.
  if (mInjuryState == 3) {
    if (IsAnimal() && mAnimationName == "die" && IsAnimationDone()) PlayAnimation("dead");
    SpreadAtomicContamination();
    return false;
  }
  // 9.
  UpdateTimedFlag();
  UpdateDying();
  // 10.
  if (mInjuryState != 2 && mInjuryState != 3) {
    PlayCarriedVoice();
    UpdateInjury();
    UpdateContamination();
    const bool zombie = mRole != nullptr && mRole->IsZombie();
    if ((mInjuryState == 0 || zombie) && !IsHidden() && !IsRagdoll() && mRole != nullptr && mLockCount == 0) {
      eng::ProfileScope roleScope(kRoleProfile);
      mRole->Update();
    }
    ReactToStimuli();
    // The array keeps its room from turn to turn.
    if (IsFireTurn()) mStimuli.clear();
    UpdateWaterEffect();
    UpdateIdleVariation();
    UpdateAiming();
  }
  // 11.
  return false;
}

bool EPerson::ClientTick() {
  if (EGenericObject::ClientTick()) return true;
  UpdateEquipmentModel();
  UpdateAttachedModel();
  UpdateWaterEffect();
  UpdateAiming();
  if (mInjuryState < 1 && !IsHidden() && !IsRagdoll() && mRole != nullptr) mRole->Tick();
  // The role's received visual values move on smoothly with the client's motion.
  if (mRole != nullptr) mRole->SmoothDelta();
  return false;
}

void EPerson::CheckLyingPending() {
  if (!mLyingPending) return;
  if (IsRagdoll()) {
    mLyingPending = false;
    return;
  }
  if (!IsAnimationDone()) return;
  mLyingPending = false;
  PlayLyingAnim();
  SetLyingTraceBox(false);
}

void EPerson::PlayCarriedVoice() {
  if (!IsInContainer() || !(mVoiceClock > mVoiceInterval)) return;
  GetPersonSounds().PlayReason(*this, u"carried");
  mVoiceClock = 0.0f;
  mVoiceInterval = 10.0f + 20.0f * RandomFloat();
}

void EPerson::UpdateWaterEffect() {
  ParticleManager* particles = ParticleManager::Get();
  if (!mInWater || mInjuryState == 2 || mInjuryState == 3) {
    if (mWaterEffect != nullptr && particles != nullptr) particles->ReleaseEffect(mWaterEffect);
    mWaterEffect = nullptr;
    return;
  }
  if (particles == nullptr) return;
  if (mWaterEffect == nullptr) mWaterEffect = particles->CreateEffect(CanDive() ? "waves01" : "watersplashes01");
  if (mWaterEffect != nullptr) mWaterEffect->SetPosition(mPosition);
}

void EPerson::SpreadAtomicContamination() {
  // Only the first contamination kind counts, and only when it is atomic.
  if (!mContaminated[0]) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mGrid.mResultsInUse) return;
  SceneGrid& grid = scene->mGrid;
  std::vector<EPerson*> near;
  grid.mResultsInUse = true;
  if (grid.FindObjects(mPosition.x, mPosition.y, mPosition.z, kAtomicSpreadRange, AK_PERSON)) {
    for (Actor* actor : grid.GetResults())
      if (EPerson* person = ToPerson(actor); person != nullptr && person != this) near.push_back(person);
  }
  grid.mResultsInUse = false;
  // The draws run after the query: a contamination tells the mission, which may ask the grid
  // again.
  const EGenericObject* house = GetOpenHouse();
  for (EPerson* person : near) {
    if (person->mContaminated[0] || person->GetOpenHouse() != house) continue;
    if (!((person->mPosition - mPosition).Length() < kAtomicSpreadRange)) continue;
    person->TryContaminate(0, -1);
  }
}

bool EPerson::IsAiming() const {
  // A kneeling rifleman aims while its EActionPrepareAim says so (aiming and selected); an
  // EActionAim at the head counts as aiming.
  const EAction* current = GetCurrentAction();
  if (current != nullptr && current->GetTypeId() == EActionPrepareAim::StaticTypeId()) {
    return static_cast<const EActionPrepareAim*>(current)->IsAiming();
  }
  return IsCurrentAction("EActionAim");
}

void EPerson::UpdateAiming() {
  const SceneGameSession& session = GetSceneGameSession();
  // A client's aiming flag comes with the host's delta.
  if (IsNetClient()) return;
  mAiming = IsAiming();
  if (!mAiming || !IsSelected()) return;
  if (session.IsMultiplayerSession() && GetPlayer() != session.GetActivePlayer()) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  ECrosshair* crosshair = scene->mCrosshair ? scene->mCrosshair.get() : scene->CreateCrosshair();
  float x = 0.0f;
  float y = 0.0f;
  if (!GetSceneHud().GetCursorPosition(x, y)) return;
  crosshair->SetShown(true);
  crosshair->SetCentre(x, y, 0.0f, 1.0f);
}

void EPerson::DisablePhysics() {
  const bool wasRagdoll = mRagdoll;
  EGenericObject::DisablePhysics();
  if (!wasRagdoll) return;
  mRagdoll = false;
  ResumeAnimations();
  if (mInjuryState == 0) {
    // A healthy person gets up again where it lies.
    if (!GetSceneGameSession().Exists() || IsNetClient()) return;
    mPlacementPending = true;
    ApplyPlacement();
    PushAction<EActionStandUp>(APM_NEXT, 3.0f);
    return;
  }
  mPlacementPending = true;
  ApplyPlacement();
  // A bleeding person leaves its blood once where the ragdoll came to rest.
  if (mBloodPuddle && !mRagdollBloodPlaced) {
    PlaceBloodSpot(32.0f, true);
    mRagdollBloodPlaced = true;
  }
}
