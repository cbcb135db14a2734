// The decontamination vehicle's module: the run's clock, the persons let out cleaned, the looping
// sound and the progress bar above the vehicle.
#include "game/vehicles/function_dekon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/screen_mask.h"
#include "game/objects/actor.h"
#include "game/objects/selection_highlight.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"

namespace {

// The three kinds of contamination: atomic, chemical, biological.
constexpr int kContaminationKinds[] = {0, 1, 2};

EPerson* FindDekonPerson(int32_t id) {
  EScene* scene = EScene::Get();
  return id <= 0 || scene == nullptr ? nullptr : ToPerson(scene->FindPerson(id));
}

// The action list is empty or its head may be interrupted.
bool DekonAcceptsReplacement(const EGenericObject& object) {
  const EAction* head = object.GetActionList().GetCurrent();
  return head == nullptr || head->IsInterruptible();
}

// The loop plays registered with the vehicle's sounds, as the drones' flying sound does: it
// follows the vehicle and ends when the vehicle goes.
void StartDekonLoop(EVehicle* owner, int32_t& handle) {
  handle = GetVehicleSounds().PlaySharedLoop(EVehicleFunctionDeKon::kDeconSound, owner->mPosition);
  if (handle > 0) owner->AddSound(static_cast<uint32_t>(handle));
}

// Stops the loop (when it is still heard) and takes it off the vehicle's sounds.
void StopDekonLoop(EVehicle* owner, int32_t& handle) {
  if (handle == 0) return;
  GetVehicleSounds().Stop(handle);
  if (owner != nullptr && handle > 0) owner->RemoveSound(static_cast<uint32_t>(handle));
  handle = 0;
}

}  // namespace

EVehicleFunctionDeKon::~EVehicleFunctionDeKon() { DeleteMasks(); }

// ------------------------------------------------------------------------------------------
// The run
// ------------------------------------------------------------------------------------------

void EVehicleFunctionDeKon::StartDecontamination() {
  // 1.
  mDeconTime = 0.0f;
  mDeconActive = true;
  if (mOwner == nullptr) return;
  // 2.
  mOwner->SetControllable(false, false);
  // 3. A sound still heard goes on; with the sound off nothing starts (the handle stays 0).
  if (mDeconSound != 0 && GetVehicleSounds().IsAudible(mDeconSound)) return;
  // A handle no longer heard leaves the vehicle's sounds before the new loop joins them.
  if (mDeconSound > 0) mOwner->RemoveSound(static_cast<uint32_t>(mDeconSound));
  StartDekonLoop(mOwner, mDeconSound);
}

bool EVehicleFunctionDeKon::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  if (!mDeconActive) {
    // Persons left in the seats (a loaded game, a failed leave) get out now.
    if (mOwner->GetTransportedCount() > 0) FinishDecontamination();
    return true;
  }
  mDeconTime += TickLength();
  const bool atRest = !mOwner->mPhysicsMode && mOwner->mPhysicsResting;
  if (mDeconTime > kDeconSeconds && atRest) {
    EndDecontamination();
    return true;
  }
  // Still working: the bar through the scene camera's projection.
  MakeMasks();
  float x = 0.0f;
  float y = 0.0f;
  if (ProjectThroughCamera(BarAnchor(), x, y)) {
    PlaceBar(x, y);
  } else {
    HideMasks();
  }
  return true;
}

void EVehicleFunctionDeKon::EndDecontamination() {
  FinishDecontamination();
  DeleteMasks();
  mDeconActive = false;
  StopDekonLoop(mOwner, mDeconSound);
  if (mOwner != nullptr) mOwner->SetControllable(true, false);
}

void EVehicleFunctionDeKon::FinishDecontamination() {
  if (mOwner == nullptr) return;
  const SceneGameSession& session = GetSceneGameSession();
  SceneFreeplay& freeplay = GetSceneFreeplay();
  const bool inFreeplay = freeplay.IsRunning();
  // A copy: leaving persons free their seats while the list is walked.
  const std::vector<int32_t> seats = mOwner->GetTransported();
  for (int32_t id : seats) {
    EPerson* person = FindDekonPerson(id);
    if (person == nullptr || person->HasAction(EActionLeaveCar::kClassName)) continue;
    // 1.
    for (int kind : kContaminationKinds) person->Decontaminate(kind);
    // 2. A healthy freeplay person takes up its standard path again.
    if (inFreeplay && person->GetInjuryState() < 1 && !person->mStandardPath.IsEmpty())
      person->SetPathByNameW(person->mStandardPath.GetText(), true, 0.0f);
    // 3. A failed leave keeps the person inside; the next idle tick tries again.
    if (DekonAcceptsReplacement(*person))
      person->PushAction<EActionLeaveCar>(APM_REPLACE, static_cast<EGenericObject*>(mOwner), int32_t{-1},
                                          int32_t{-1});
    // 4. The person no longer belongs to the current freeplay event.
    if (inFreeplay && person->mEventType >= 0 && person->mEventType == freeplay.GetCurrentEventId())
      person->mEventType = -1;
    // 5.
    if (session.IsMultiplayerSession() && session.IsHostSession())
      GetSceneGameSession().AddPlayerScore(mOwner->GetPlayer(), SceneGameSession::ECS_DECON);
  }
}

float EVehicleFunctionDeKon::GetProgress() const { return std::clamp(mDeconTime / kDeconSeconds, 0.0f, 1.0f); }

// ------------------------------------------------------------------------------------------
// The progress bar
// ------------------------------------------------------------------------------------------

void EVehicleFunctionDeKon::MakeMasks() {
  // The fill first, the frame second; the frame lies behind the fill.
  if (mBarMask == nullptr) {
    mBarMask = std::make_unique<EScreenMask>(false);
    mBarMask->SetMaskFlags(0x200000u);
    mBarMask->SetLayer(0);
  }
  if (mFrameMask == nullptr) {
    mFrameMask = std::make_unique<EScreenMask>(true);
    mFrameMask->SetMaskFlags(0x200000u);
    mFrameMask->SetLayer(1);
  }
}

void EVehicleFunctionDeKon::DeleteMasks() {
  mBarMask.reset();
  mFrameMask.reset();
}

void EVehicleFunctionDeKon::HideMasks() {
  if (mBarMask != nullptr) mBarMask->Hide();
  if (mFrameMask != nullptr) mFrameMask->Hide();
}

void EVehicleFunctionDeKon::PlaceBar(float fx, float fy) {
  const int x = static_cast<int>(fx);
  const int y = static_cast<int>(fy);
  mFrameMask->SetRect(x - kFrameHalfWidth, y - kFrameHalfHeight, x + kFrameHalfWidth, y + kFrameHalfHeight, 130, 130,
                      235, 255);
  mFrameMask->Show();
  const int fill = static_cast<int>(static_cast<float>(kFillWidth) * GetProgress());
  mBarMask->SetRect(x - kFillWidth / 2, y - kFillHalfHeight, x - kFillWidth / 2 + fill, y + kFillHalfHeight, 0, 0, 220,
                    255);
  mBarMask->Show();
}

eng::Vec3 EVehicleFunctionDeKon::BarAnchor() const {
  const eng::Vec4 centre = mOwner->GetCenter();
  const float height = mOwner->GetBoxMax().z - mOwner->GetBoxMin().z;
  return {centre.x, centre.y, centre.z + kAnchorHeightShare * height};
}

bool EVehicleFunctionDeKon::ProjectThroughCamera(const eng::Vec3& point, float& x, float& y) const {
  SceneMainView view;
  if (!GetSceneApplication().GetMainView(view)) return false;
  int width = 0;
  int height = 0;
  GetHighlightView().GetScreenSize(width, height);
  // Camera space: x along the view, y to the left, z up.
  const eng::Vec3 d = point - view.position;
  const float cx = d.Dot(view.rotation.Column(0));
  const float cy = d.Dot(view.rotation.Column(1));
  const float cz = d.Dot(view.rotation.Column(2));
  if (cx < 0.001f) return false;
  constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
  const float u = 0.5f - 0.5f * (cy / cx) / std::tan(0.5f * view.fovX * kRadiansPerDegree);
  const float v = 0.5f - 0.5f * (cz / cx) / std::tan(0.5f * view.fovY * kRadiansPerDegree);
  if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return false;
  x = u * static_cast<float>(width);
  y = v * static_cast<float>(height);
  return true;
}

bool EVehicleFunctionDeKon::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  if (!mDeconActive) {
    DeleteMasks();
    return true;
  }
  MakeMasks();
  float x = 0.0f;
  float y = 0.0f;
  if (GetHighlightView().ProjectToScreen(BarAnchor(), x, y)) {
    PlaceBar(x, y);
  } else {
    HideMasks();
  }
  return true;
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionDeKon::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mDeconTime);
  archive.WriteBool(mDeconActive);
  // Whether the loop plays (1) or not (0), never its handle: the reader starts it anew.
  archive.WriteInt32(mDeconSound != 0 ? 1 : 0);
  return !archive.HasFailed();
}

bool EVehicleFunctionDeKon::SerializeFrom(BLArchive& archive) {
  float time = 0.0f;
  bool active = false;
  int32_t sound = 0;
  archive.ReadFloat(time);
  archive.ReadBool(active);
  archive.ReadInt32(sound);
  if (archive.HasFailed() || !std::isfinite(time)) return false;
  mDeconTime = time;
  mDeconActive = active;
  // A stored value other than 0 says the loop played (older savegames hold the handle of a sound
  // of the run that saved): never reused, the sound starts anew (a shadow copy plays nothing and
  // keeps the value). A loop this module plays already ends first.
  if (IsReadingShadowCopy() || mOwner == nullptr) {
    mDeconSound = sound;
    return true;
  }
  StopDekonLoop(mOwner, mDeconSound);
  if (sound != 0) StartDekonLoop(mOwner, mDeconSound);
  return true;
}

int EVehicleFunctionDeKon::WriteDelta(BLArchive& archive, int mode) {
  auto* shadow = dynamic_cast<EVehicleFunctionDeKon*>(GetShadowFunction());
  const bool activeChanged = shadow == nullptr || shadow->mDeconActive != mDeconActive;
  const bool timeChanged = shadow == nullptr || std::fabs(shadow->mDeconTime - mDeconTime) > kTimeDeltaThreshold;
  if (mode != DM_WRITE) return activeChanged ? 2 : (timeChanged ? 1 : 0);
  CountDeltaField(activeChanged);
  archive.WriteBool(activeChanged);
  if (activeChanged) {
    archive.WriteBool(mDeconActive);
    if (shadow != nullptr) shadow->mDeconActive = mDeconActive;
  }
  CountDeltaField(timeChanged);
  archive.WriteBool(timeChanged);
  if (timeChanged) {
    archive.WriteFloat(mDeconTime);
    if (shadow != nullptr) shadow->mDeconTime = mDeconTime;
  }
  if (!activeChanged && !timeChanged) return 0;
  if (mOwner != nullptr) mOwner->mSyncAge = 0;
  return 1;
}

bool EVehicleFunctionDeKon::ReadDelta(BLArchive& archive) {
  bool activeChanged = false;
  bool active = mDeconActive;
  bool timeChanged = false;
  float time = mDeconTime;
  archive.ReadBool(activeChanged);
  if (activeChanged) archive.ReadBool(active);
  archive.ReadBool(timeChanged);
  if (timeChanged) archive.ReadFloat(time);
  if (archive.HasFailed() || !std::isfinite(time)) return false;
  if (active != mDeconActive) {
    mDeconActive = active;
    if (mOwner != nullptr) mOwner->SetControllable(!active, false);
  }
  mDeconTime = time;
  return true;
}
