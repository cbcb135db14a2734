/*
 * Applies the host's sound, video, camera, particle, message and weather events to the client's
 * own systems. Each handler passes its event through ClientGame, directly or by way of
 * ClientObject, and changes nothing when that yields null; the fields are then checked here or by
 * the system that receives them. The casts to concrete event classes are unchecked, so a handler
 * must be installed only for the types it casts to. The one piece of state kept here is the ticker
 * pointer; particle effects are found again through the network id stored on them.
 */
#include "game/multiplayer/presentation_events.h"

#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "engine/math.h"
#include "engine/quaternion.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_freeplay.h"
#include "net/mp_events_presentation.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace presentation_events {
namespace {

// The game of a client for an event of its host (null for anything else).
Game* ClientGame(const Net::MPEvent& event) {
  Game* game = Game::Get();
  // The null test stands first because the other tests use the game. A sender of -1 stands for the
  // host, so an event carrying a player's slot is turned away here.
  if (game == nullptr || game->IsHostSession() || !game->IsMultiplayerSession() || event.GetSender() != -1)
    return nullptr;
  return game;
}

// Null covers three cases alike: an event not from the host, a negative id and an id the scene
// does not know. Callers need only the one null test.
EGenericObject* ClientObject(const Net::MPEvent& event, int32_t id) {
  if (ClientGame(event) == nullptr || id < 0) return nullptr;
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// While this is null, OnGameMessage drops its messages; none are kept for a ticker installed
// later.
GameMessageShow gGameMessageShow = nullptr;

// A mirrored handle the host may send: even and above 0.
bool MirroredHandle(int32_t handle) { return handle > 0 && handle % 2 == 0; }

// The length is tested first, so an empty name, whose text pointer may be null, never reaches the
// path check. A name of 64 characters passes, one of 65 does not.
bool EffectNameAllowed(const BLString& name) {
  const int length = name.GetLength();
  return length >= 1 && length <= kMaxEffectName && BLPathStaysInDevice(name.GetText());
}

}  // namespace

void SetGameMessageShow(GameMessageShow show) { gGameMessageShow = show; }
GameMessageShow GetGameMessageShow() { return gGameMessageShow; }

// Folds five event classes into one ESoundNetEvent, so the sound system has a single entry point.
// Fields that a class does not carry keep the struct's defaults.
void OnSound(Net::MPEvent& event) {
  if (ClientGame(event) == nullptr) return;
  ESoundNetEvent sound;
  sound.type = event.GetType();
  // The type decides which cast is valid, so each case must name the class whose kType it tests. A
  // new sound type needs its own case, or the default drops it without a message.
  switch (event.GetType()) {
    case Net::MPPlaySample2dEvent::kType: {
      const auto& e = static_cast<const Net::MPPlaySample2dEvent&>(event);
      sound.url = e.mFile;
      sound.loop = e.mLoop;
      sound.handle = e.mHandle;
      break;
    }
    case Net::MPPlaySample3dEvent::kType: {
      const auto& e = static_cast<const Net::MPPlaySample3dEvent&>(event);
      sound.url = e.mFile;
      sound.x = e.mPosition.x;
      sound.y = e.mPosition.y;
      sound.z = e.mPosition.z;
      sound.loop = e.mLoop;
      sound.handle = e.mHandle;
      break;
    }
    // No file travels with this form: the url stays at its default and the handle alone tells
    // which sample is meant.
    case Net::MPPlaySample3dByRefEvent::kType: {
      const auto& e = static_cast<const Net::MPPlaySample3dByRefEvent&>(event);
      sound.handle = e.mHandle;
      sound.x = e.mPosition.x;
      sound.y = e.mPosition.y;
      sound.z = e.mPosition.z;
      sound.loop = e.mLoop;
      break;
    }
    // Carries two files and no loop flag, so loop keeps its default.
    case Net::MPPlaySample3dAndReplaceEvent::kType: {
      const auto& e = static_cast<const Net::MPPlaySample3dAndReplaceEvent&>(event);
      sound.url = e.mFile;
      sound.followUp = e.mFollowUpFile;
      sound.x = e.mPosition.x;
      sound.y = e.mPosition.y;
      sound.z = e.mPosition.z;
      sound.handle = e.mHandle;
      break;
    }
    case Net::MPStopSampleEvent::kType:
      sound.handle = static_cast<const Net::MPStopSampleEvent&>(event).mHandle;
      break;
    default: return;
  }
  if (!ESoundSystem::ExecutePeerEvent(sound))
    BLConsolePrintf("?sound event %d with handle %d refused", sound.type, sound.handle);
}

void OnSupervisorVideo(Net::MPEvent& event) {
  if (ClientGame(event) == nullptr) return;
  const auto& video = static_cast<const Net::MPPlaySupervisorVideo&>(event);
  // The supervisor refuses names outside its folders.
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->PlayVideoFromHost(video.mVideo, video.mVoice);
}

void OnCameraShake(Net::MPEvent& event) {
  Game* game = ClientGame(event);
  if (game == nullptr) return;
  const auto& shake = static_cast<const Net::MPStartCamShakeEvent&>(event);
  // The finite tests are needed beside the range: NaN compares false with both limits and would
  // pass them. A duration of 0 or 30 seconds is accepted, 30.5 or -1 is not.
  if (!std::isfinite(shake.mStrength) || !std::isfinite(shake.mDuration) || shake.mDuration < 0.0f ||
      shake.mDuration > kMaxShakeSeconds)
    return;
  EMission* mission = game->GetMission();
  GameCamera* camera = mission != nullptr ? mission->GetCameraController() : nullptr;
  if (camera != nullptr) camera->Shake(shake.mDuration, shake.mStrength, true);
}

// The id is read through MPIdEvent before the type is looked at, so every type installed for this
// handler must derive from that class.
void OnObjectEffects(Net::MPEvent& event) {
  EGenericObject* object = ClientObject(event, static_cast<const Net::MPIdEvent&>(event).mId);
  if (object == nullptr) return;
  switch (event.GetType()) {
    case Net::MPStartParticleEffectEvent::kType: object->StartEffects(); break;
    case Net::MPStopParticleEffectEvent::kType: object->StopEffects(); break;
    case Net::MPPauseParticleEffectEvent::kType: object->PauseEffects(); break;
    case Net::MPResumeParticleEffectEvent::kType: object->ResumeEffects(); break;
    default: break;
  }
}

void OnRunParticleEffect(Net::MPEvent& event) {
  Game* game = ClientGame(event);
  ParticleManager* particles = ParticleManager::Get();
  if (game == nullptr || particles == nullptr) return;
  const auto& run = static_cast<const Net::MPRunParticleEffectEvent&>(event);
  const eng::Vec4& q = run.mRotation;
  if (run.mEffectId <= 0 || !eng::Finite(run.mPosition) || !eng::Finite(q)) return;
  eng::Mat3 rotation;
  eng::Quaternion{q.x, q.y, q.z, q.w}.TryToMatrix(rotation);
  // An effect already known by this id is reused, which keeps a repeated event from making a
  // second one. The event's name is not read on this path, so the effect stays the one it was
  // created as.
  if (ParticleEffect* effect = particles->FindByNetworkId(run.mEffectId)) {
    effect->SetPosition(run.mPosition);
    effect->SetRotationMatrix(rotation);
    effect->Reset();
    return;
  }
  if (!EffectNameAllowed(run.mEffect)) {
    BLConsolePrintf("?particle effect \"%s\" of the host refused", run.mEffect.GetText() != nullptr ? run.mEffect.GetText() : "");
    return;
  }
  ParticleEffect* effect = particles->CreateEffect(run.mEffect.GetText());
  if (effect == nullptr) return;
  // The id must be set on the new effect, or later run and removal events for it would not find
  // it.
  effect->SetNetworkId(run.mEffectId);
  effect->SetPosition(run.mPosition);
  effect->SetRotationMatrix(rotation);
  // Released with the game, or by the host's removal.
  game->AdoptEffect(effect);
}

// An id that no effect carries changes nothing.
void OnRemoveParticleEffect(Net::MPEvent& event) {
  ParticleManager* particles = ParticleManager::Get();
  const int32_t id = static_cast<const Net::MPIdEvent&>(event).mId;
  if (ClientGame(event) == nullptr || particles == nullptr || id <= 0) return;
  if (ParticleEffect* effect = particles->FindByNetworkId(id)) particles->ReleaseEffect(effect);
}

// The handle is checked before the cast to unsigned: 6 passes, while 7, 0 and -2 are refused. The
// test for above 0 matters because -2 is even too.
void OnAttachSound(Net::MPEvent& event) {
  const auto& sound = static_cast<const Net::MPObjectSoundEvent&>(event);
  if (!MirroredHandle(sound.mHandle)) return;
  if (EGenericObject* object = ClientObject(event, sound.mObjectId)) object->AddSound(static_cast<uint32_t>(sound.mHandle));
}

void OnUnattachSound(Net::MPEvent& event) {
  const auto& sound = static_cast<const Net::MPObjectSoundEvent&>(event);
  if (!MirroredHandle(sound.mHandle)) return;
  // Any game object: the host takes mirrored sounds from persons and plain objects too.
  if (EGenericObject* object = ClientObject(event, sound.mObjectId))
    object->RemoveSound(static_cast<uint32_t>(sound.mHandle));
}

void OnGameMessage(Net::MPEvent& event) {
  const Game* game = ClientGame(event);
  if (game == nullptr || gGameMessageShow == nullptr) return;
  const auto& message = static_cast<const Net::MPGameMessageEvent&>(event);
  // Every client receives it; only the machine it names (or every one, for -1) shows it.
  if (message.mPlayer != -1 && message.mPlayer != game->GetLocalPlayer()) return;
  // An empty text id is dropped before the ticker is called.
  if (message.mTextId.GetLength() < 1) return;
  const BLColor& colour = message.mColor;
  // Dividing by a float scales each channel to the ticker's 0 to 1 range: 255 gives 1.0 and 51
  // gives 0.2.
  gGameMessageShow(message.mTextId.ToWide(), colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
}

// Without a weather link the event is dropped, not held until one is installed.
void OnChangeWeather(Net::MPEvent& event) {
  SessionWeather* weather = GetSessionWeather();
  if (ClientGame(event) == nullptr || weather == nullptr) return;
  const auto& change = static_cast<const Net::MPChangeWeatherEvent&>(event);
  weather->SwitchWeatherFromHost(change.mState.ToWide(), change.mWindDirection);
}

// The whole event is handed over, so the weather link picks out the values itself.
void OnEnableSpecialWeather(Net::MPEvent& event) {
  SessionWeather* weather = GetSessionWeather();
  if (ClientGame(event) == nullptr || weather == nullptr) return;
  weather->EnableSpecialWeatherFromHost(static_cast<const Net::MPEnableSpecialWeatherEvent&>(event));
}

}  // namespace presentation_events
