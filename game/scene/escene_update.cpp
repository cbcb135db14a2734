// The scene's work for one frame (EScene::Update), the editor's map autosave and the default
// map. The passes the update runs (occlusion, grid visibility, ambient sounds) and the ones the
// application's frame step runs after it live in escene_passes.cpp.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio/ambient.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/codepage.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/firehose.h"
#include "game/actors/waiting_point.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/scene/voice_grid.h"

namespace {

// Editor display flags (the editor's flag word) as the update applies them.
enum DisplayFlag : uint32_t {
  kHidePersons = 0x10,
  kHideVehicles = 0x20,
  kHideHouses = 0x40,
  kHideObjects = 0x80,
  kNoEffectRestart = 0x1000,
  kHideS1 = 0x100000,
  kShadowEntities = 0x1000000,
  kPauseAnimations = 0x2000000,
  kNoMapTimeOffer = 0x4000000,
  kRestartEffects = 0x8000000,
  kNoFireEditorStep = 0x20000000,
  kNoObjectNames = 0x40000000,
  kHideS2 = 0x80000000,
};

// A selected vehicle of function type 13 that reports itself loaded. The vehicle function does
// not answer this through the game object yet: no such vehicle counts as loaded until it does.
bool IsLoadedCarrier(const EGenericObject& vehicle) {
  (void)vehicle;
  return false;
}

float CVarFloatOr(const char* name, float fallback) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find(name) : nullptr;
  return variable != nullptr ? variable->GetFloat() : fallback;
}

bool CVarBoolOr(const char* name, bool fallback) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find(name) : nullptr;
  return variable != nullptr ? variable->GetBool() : fallback;
}

// The session kinds whose frames run the scene: single player and the running matches. The
// lobby kinds stop the update after its first step.
bool IsRunningSessionKind(int kind) {
  switch (kind) {
    case 0:
    case 3:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
      return true;
    default:
      return false;
  }
}

bool NameBegins(const BLString& name, const char* prefix) {
  const char* text = name.GetText();
  for (; *prefix != 0; ++prefix, ++text)
    if (*text == 0 || BLAnsiToLower(*text) != BLAnsiToLower(*prefix)) return false;
  return true;
}

// The 600-second autosave through the editor's map saving. A failed save is said with a "?"
// line, keeps the previous file (the editor writes atomically) and is tried again after another
// interval.
void RunAutosave(EScene::FrameState& state, uint32_t now) {
  SceneEditor& editor = GetSceneEditor();
  if (!editor.IsAutosaveOn()) {
    state.lastAutosave = now;
    return;
  }
  if (static_cast<float>(now - state.lastAutosave) <= EScene::kAutosaveInterval * 1000.0f) return;
  state.lastAutosave = now;
  const BLWString file(zq_autosave_filepath.GetWString());
  const double seconds = static_cast<double>(now) / 1000.0;
  if (editor.SaveMap(file.GetText())) {
    BLConsolePrintf("Autosave map to %s done! (%.0f)", file.ToNarrow().GetText(), seconds);
  } else {
    BLConsolePrintf("?Autosave map to %s failed (%.0f)", file.ToNarrow().GetText(), seconds);
  }
}

}  // namespace

float EScene::MaxObjectStep() {
  const float speed = CVarFloatOr("zq_gamespeed", 1.0f);
  const float ticks = CVarFloatOr("zq_tickspersecond", 20.0f);
  const float product = speed * ticks;
  return product > 0.0f ? 1.0f / product : 0.05f;
}

bool EScene::IsHiddenByDisplayFlags(const EGenericObject& object, uint32_t flags) {
  uint32_t kindFlag = 0;
  switch (object.GetKind()) {
    case AK_PERSON: kindFlag = kHidePersons; break;
    case AK_VEHICLE: kindFlag = kHideVehicles; break;
    case AK_HOUSE:
    case AK_OPEN_HOUSE: kindFlag = kHideHouses; break;
    case AK_OBJECT: kindFlag = kHideObjects; break;
    default: break;
  }
  if ((flags & kindFlag) != 0) return true;
  const BLString& name = object.GetName();
  if ((flags & kHideS2) != 0 && NameBegins(name, "s2")) return true;
  return (flags & kHideS1) != 0 && NameBegins(name, "s1");
}

void EScene::StepObjectFrames(float dt) {
  // The flat update list; an object's step may remove objects, so each is looked up again by
  // identifier.
  const int count = std::min(mUpdateObjects.GetCount(), kMaxUpdateObjects);
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(count));
  for (int slot = 0; slot < count; ++slot) ids.push_back(mUpdateObjects.Get(slot)->GetId());
  mGenericObjects.SetIterating(true);
  for (int32_t id : ids) {
    EGenericObject* object = FindGenericObject(id);
    if (object == nullptr) continue;
    // The per-frame update: the entity follows the last movement step.
    object->Interpolate(dt);
    // The kind's own step (persons' and vehicles' visuals, lights with them).
    if (!object->IsHidden()) object->UpdateVisuals(dt);
  }
  // The post-update: every object's highlight and extinguishing bar follow it on the screen,
  // static ones too (a burning house shows its bar).
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node))
    if (EGenericObject* object = AsGameObject(node->mValue)) object->UpdateExtinguishBar();
  // The vehicles' number markers and energy bars.
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node))
    if (EGenericObject* object = AsGameObject(node->mValue)) object->DrawMarkers();
  mGenericObjects.SetIterating(false);
}

void EScene::Update() {
  SceneGameSession& session = GetSceneGameSession();
  SceneEditor& editor = GetSceneEditor();
  const SceneApplication& application = GetSceneApplication();
  const bool inEditor = editor.Exists();
  const uint32_t now = application.GetTickCount();
  if (!mFrameState.started) {
    mFrameState.started = true;
    mFrameState.lastAutosave = now;
    mFrameState.lastObjectStep = now;
    mFrameState.lastSentTime = SceneTime{0, 0, 0};
  }

  // 1. The data-file catalogue steps in the application's frame (once per frame, whatever
  // runs); the editor's camera moves the scene camera.
  if (inEditor) editor.UpdateCamera();
  // 2. Lobby kinds stop here.
  if (session.Exists() && !IsRunningSessionKind(session.GetSessionKind())) return;

  // The simulation ticks of a running session, until the session's fixed-step loop runs them.
  if (session.Exists() && !session.IsPaused() && !session.TicksObjects()) TickObjects();

  // 3. The terrain steps in the application's frame (its streamer brackets this update).
  // 4. The mouse position and the object under it.
  if (zq_showmousepos.GetBool()) ShowMousePosition();

  const uint32_t flags = inEditor ? editor.GetDisplayFlags() : 0u;
  // 5-6. The editor's displays and the autosave.
  if (inEditor) {
    ApplyEditorDisplayFlags(flags);
    RunAutosave(mFrameState, now);
  }

  // 7. The weather.
  UpdateWeather();

  // 8. The time of day: the setters re-light the scene and offer the editor the time
  // (ApplyTimeOfDay); the update consumes the mark.
  ConsumeTimeOfDayChanged();

  // 9. The objects' per-frame step while a game runs.
  const bool gameRuns = session.Exists() ? session.IsRunning() : !inEditor;
  if (gameRuns) {
    if (session.Exists() && session.IsHostingPeers()) SendTimeOfDayIfMoved();
    if (now != mFrameState.lastObjectStep) {
      const float elapsed = static_cast<float>(now - mFrameState.lastObjectStep) / 1000.0f;
      mFrameState.lastObjectStep = now;
      StepObjectFrames(std::min(elapsed, MaxObjectStep()));
    }
    // The object lights (the editor's refresh below steps them in the editor).
    if (!inEditor) UpdateObjectLights();
  } else {
    mFrameState.lastObjectStep = now;
  }
  // The persons' screen markers and health bars follow their visuals, in a game and in the
  // editor (which shows the bars unless its option hides them).
  mPersons.SetIterating(true);
  for (auto* node = mPersons.First(); node != nullptr; node = mPersons.Next(node))
    if (EGenericObject* person = AsGameObject(node->mValue)) person->UpdateMarkers();
  mPersons.SetIterating(false);

  // 10. The editor's refresh of every object.
  if (inEditor) RefreshEditorObjects(flags);

  // 11. Hoses, grid visibility and ambient sounds.
  for (auto* node = mHoses.First(); node != nullptr; node = mHoses.Next(node))
    if (node->mValue != nullptr) node->mValue->Update();
  UpdateAmbientSounds();
  // 12. Spots on the ground; those whose life ended are destroyed.
  UpdateGroundSpots();
  // 13. The traffic-light groups step with the objects' ticks (TickObjects).
  // 14. Liquids and the fire drones' scans.
  UpdateLiquids();
  UpdateDroneScanEffects();
  UpdateOpenHouses();
  DrawDebugPass();

  // 15. Occlusion, only in a game session.
  if (session.Exists()) {
    if (zq_doocclusion.GetBool()) UpdateOcclusion();
    // 16. The hints of the active player's selection.
    UpdateSelectionHints();
  }
  // 17. The editor's voice overlay and compass.
  if (inEditor) {
    if (mVoiceGrid) mVoiceGrid->SetVisible(editor.IsVoiceGridShown());
    DrawCompass();
  } else if (mVoiceGrid) {
    mVoiceGrid->Update(true);
  }
}

void EScene::SendTimeOfDayIfMoved() {
  // The nearer way round the clock: a time set back waits until it is a minute past the last
  // sent time again.
  if (mTimeOfDay.SecondsAfter(mFrameState.lastSentTime) < 60) return;
  GetSceneNetEvents().QueueTimeOfDay(mTimeOfDay.hour, mTimeOfDay.minute, mTimeOfDay.second);
  mFrameState.lastSentTime = mTimeOfDay;
}

void EScene::ShowMousePosition() {
  float x = 0.0f, y = 0.0f;
  const bool have = GetSceneEditor().Exists() ? GetSceneEditor().GetMousePosition(x, y)
                                              : GetSceneHud().GetCursorPosition(x, y);
  if (!have) return;
  SceneApplication& application = GetSceneApplication();
  eng::Vec3 origin, direction;
  if (!application.GetPickRay(x, y, origin, direction)) return;
  const eng::Vec3 end{origin.x + direction.x * 100000.0f, origin.y + direction.y * 100000.0f,
                      origin.z + direction.z * 100000.0f};
  char text[256];
  eng::Vec3 ground;
  if (GetSceneWorld().TraceLine(origin, end, ground)) {
    std::snprintf(text, sizeof(text), "%i %i %i", static_cast<int>(ground.x), static_cast<int>(ground.y),
                  static_cast<int>(ground.z));
    application.DrawScreenText(400.0f, 20.0f, text);
  }
  SceneWorld::EntityHit hit;
  if (!GetSceneWorld().TraceEntity(origin, end, -1, hit)) return;
  EGenericObject* object = FindObjectByEntity(hit.entity);
  if (object == nullptr) return;
  const Prototype* prototype = object->GetPrototype();
  const char* file = prototype != nullptr ? prototype->GetFileName().GetText() : "";
  const BLString& name = object->GetName();
  if (name.GetLength() > 0 && !(name == "unnamed")) {
    std::snprintf(text, sizeof(text), "%i %s(%s)", object->GetId(), name.GetText(), file);
  } else {
    std::snprintf(text, sizeof(text), "%i (%s)", object->GetId(), file);
  }
  application.DrawScreenText(400.0f, 40.0f, text);
  const bool moving = object->GetPhysicsMode() || !object->IsKinematic();
  std::snprintf(text, sizeof(text), moving ? "%i %i %i (moving)" : "%i %i %i", static_cast<int>(object->mPosition.x),
                static_cast<int>(object->mPosition.y), static_cast<int>(object->mPosition.z));
  application.DrawScreenText(400.0f, 60.0f, text);
}

void EScene::ApplyEditorDisplayFlags(uint32_t flags) {
  // Persons' secondary entities follow the flag; each person then refreshes its editor display.
  Prototype* shadowPrototype = GetSceneEditor().GetShadowEntityPrototype();
  for (auto* node = mPersons.First(); node != nullptr; node = mPersons.Next(node)) {
    EGenericObject* person = AsGameObject(node->mValue);
    if (person == nullptr) continue;
    if ((flags & kShadowEntities) != 0 && shadowPrototype != nullptr) {
      person->CreateShadowEntity(shadowPrototype);
    } else if ((flags & kShadowEntities) == 0) {
      person->RemoveShadowEntity();
    }
  }
}

void EScene::RefreshEditorObjects(uint32_t flags) {
  SceneApplication& application = GetSceneApplication();
  const bool names = zq_showobjnames.GetBool() && (flags & kNoObjectNames) == 0;
  mGenericObjects.SetIterating(true);
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    EGenericObject* object = AsGameObject(node->mValue);
    if (object == nullptr) continue;
    const bool effect = object->IsParticlePrototype();
    if (!object->IsHidden()) {
      object->SyncFromEntity();
      object->RefreshLights(false);
      if (names && !(object->GetName() == "Unnamed")) {
        application.DrawWorldText(object->mPosition, object->GetName().GetText(), 0xFFFF0000u);
      }
      const uint32_t kind = object->GetKind();
      if (kind != AK_VEHICLE && kind != AK_PERSON && !object->IsKinematic()) object->Interpolate(0.0f);
      if ((flags & kPauseAnimations) != 0) {
        object->PauseAnimations();
      } else {
        object->ResumeAnimations();
      }
    }
    if (effect) {
      // Effect objects keep their own visibility; a finished effect may be restarted.
      if ((flags & kRestartEffects) != 0 && (flags & kNoEffectRestart) == 0 && object->IsEffectFinished())
        object->StartEffects();
      continue;
    }
    // Only what the flags hid is shown again: objects hidden for other reasons stay hidden.
    const bool hide = IsHiddenByDisplayFlags(*object, flags);
    const auto place = std::lower_bound(mEditorHiddenIds.begin(), mEditorHiddenIds.end(), object->GetId());
    const bool hiddenByFlags = place != mEditorHiddenIds.end() && *place == object->GetId();
    if (hide && !object->IsHidden()) {
      object->Hide();
      if (!hiddenByFlags) mEditorHiddenIds.insert(place, object->GetId());
    } else if (!hide && hiddenByFlags) {
      if (object->IsHidden()) object->Show();
      mEditorHiddenIds.erase(place);
    }
  }
  mGenericObjects.SetIterating(false);
  // Player 0's selection in green boxes.
  ActorBoxDrawer& drawer = GetActorBoxDrawer();
  const Selection& selection = GetPlayerSelection(0);
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) {
    const EGenericObject* object = node->mValue;
    if (object != nullptr) drawer.DrawBox(object->GetBoxMin(), object->GetBoxMax(), 0xFF00FF00u, 1.0f);
  }
}

void EScene::UpdateSelectionHints() {
  bool bridgeHint = false, squadHint = false, waitHint3 = false, waitHint4 = false, personHint = false;
  const Selection& selection = GetSelection();
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) {
    const EGenericObject* unit = node->mValue;
    if (unit == nullptr) continue;
    if (unit->GetKind() == AK_VEHICLE) {
      switch (unit->GetVehicleFunctionType()) {
        case 2: bridgeHint = true; break;
        case 6: squadHint = true; break;
        case 12: waitHint3 = true; break;
        case 13: waitHint4 = waitHint4 || IsLoadedCarrier(*unit); break;
        default: break;
      }
    } else if (unit->GetKind() == AK_PERSON && unit->GetRoleType() == 8) {
      personHint = true;
    }
  }
  SceneHud& hud = GetSceneHud();
  for (auto* node = mBridgeInstallPoints.First(); node != nullptr; node = mBridgeInstallPoints.Next(node)) {
    auto* point = dynamic_cast<BridgeInstallPoint*>(node->mValue);
    if (point != nullptr) hud.MarkBridgePoint(point, bridgeHint && !point->mOccupied);
  }
  // The enterable houses' floor display follows the selection in their own frame
  // (UpdateOpenHouses); the two hints are kept for it.
  mSquadFloorHint = selection.GetCount() <= 1 && squadHint;
  mPersonFloorHint = selection.GetCount() <= 1 && personHint;
  for (auto* node = mWaitingPoints.First(); node != nullptr; node = mWaitingPoints.Next(node)) {
    auto* point = dynamic_cast<WaitingPoint*>(node->mValue);
    if (point == nullptr || (point->mType != 6 && point->mType != 7)) continue;
    // The selection shows a landing stage's catchment markers; whether the stage is in use (its
    // active flag, which the boat commands and actions ask) is the map's, not the selection's.
    const bool on = point->mActive && !point->IsHidden() && (point->mType == 7 ? waitHint3 : waitHint3 != waitHint4);
    point->ShowCatchmentMarkers(on, on);
    hud.MarkWaitingPoint(point, on);
  }
  if (mVoiceGrid) mVoiceGrid->SetVisible(false);
}

void EScene::DrawCompass() {
  if (CVarBoolOr("r_debug", false)) return;
  SceneApplication& application = GetSceneApplication();
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  eng::Vec3 origin, direction;
  if (!application.GetPickRay(width - 100.0f, height - 100.0f, origin, direction)) return;
  eng::Vec3 centre;
  const eng::Vec3 end{origin.x + direction.x * 100000.0f, origin.y + direction.y * 100000.0f,
                      origin.z + direction.z * 100000.0f};
  if (!GetSceneWorld().TraceLine(origin, end, centre)) return;
  const eng::Vec3 north{centre.x, centre.y + 50.0f, centre.z}, south{centre.x, centre.y - 50.0f, centre.z};
  const eng::Vec3 west{centre.x - 50.0f, centre.y, centre.z}, east{centre.x + 50.0f, centre.y, centre.z};
  application.DrawLine(south, north, 0xFFFFFFFFu, 1.0f);
  application.DrawLine(west, east, 0xFFFFFFFFu, 1.0f);
  application.DrawWorldText(north, "N", 0xFFFFFFFFu);
  application.DrawWorldText(south, "S", 0xFFFFFFFFu);
  application.DrawWorldText(west, "W", 0xFFFFFFFFu);
  application.DrawWorldText(east, "E", 0xFFFFFFFFu);
}

void EScene::LoadDefaultMap() {
  Clear();
  mLastActorId = 0;
  mTimeSpeed = 1;
  SetTimeOfDay(12, 0, 0);
  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists() && editor.LoadMap(kDefaultMapUrl)) {
    editor.OfferMapTime(mTimeOfDay.hour, mTimeOfDay.minute, mTimeOfDay.second);
  }
}
