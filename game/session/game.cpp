#include "game/session/game.h"

#include <algorithm>
#include <cmath>

#include "audio/music.h"
#include "audio/soundsystem.h"
#include "audio/voice_responses.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/profiling.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/scene/session_kind.h"
#include "game/session/command_panel.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/session/session_game_camera.h"
#include "game/session/session_host.h"
#include "game/session/session_mission_host.h"
#include "game/session/session_supervisor.h"
#include "net/net_string_registry.h"
#include "particles/particle_manager.h"

int32_t gUpdateMouseCursorProfilingId = -1;

namespace {

Game* gGame = nullptr;

// The shader library of the session's techniques (the selection rectangle's "selectrect").
constexpr const char* kShaderLibrary = "shaders/tvk_game";

}  // namespace

// The session's second interface: the particle manager tells it of every effect it releases.
class Game::EffectListener final : public ParticleEffectListener {
 public:
  explicit EffectListener(Game& game) : mGame(game) {}
  void OnEffectCreated(ParticleEffect* effect) override { (void)effect; }
  void OnEffectReleased(ParticleEffect* effect) override { mGame.OnParticleEffectRemoved(effect); }

 private:
  Game& mGame;
};

Game* Game::Get() { return gGame; }

Game::Game()
    : mOrderStack(std::make_unique<EOrderStack>()),
      mCommandPanel(std::make_unique<CommandPanel>()),
      mEffectListener(std::make_unique<EffectListener>(*this)) {
  // 1. The interfaces, the clock, the strings, lists, queues and player records are members.
  // 2. The shader library, held for the session's lifetime.
  mShaderLibrary = eng::Techniques().LoadLibrary(kShaderLibrary);
  // 3. No mission, no pending one; the tick accumulator starts with one tick.
  mTickTime = 1.0f / zq_tickspersecond.GetFloat();
  // 4. The music player's soundtracks (a player that has them keeps them).
  if (MusicPlayer* music = MusicPlayer::Get()) music->LoadSoundtracks();
  // 5. The voice tables, unless the program's sound service made the session's tables already.
  if (EVoiceResponses::GetCommandVoices() == nullptr && EVoiceResponses::GetScreamVoices() == nullptr) {
    mScreamVoices = std::make_unique<EVoiceResponses>();
    mScreamVoices->LoadReasons(EVoiceResponses::kReasonFile);
    mCommandVoices = std::make_unique<EVoiceResponses>();
    mCommandVoices->LoadCommands(EVoiceResponses::kCommandFile);
    EVoiceResponses::SetSessionTables(mCommandVoices.get(), mScreamVoices.get());
  }
  // 6. The start fade is idle (members).
  // 7. The selection rectangle.
  BuildSelectRect();
  // 8. Selection, jump unit and ticks are members; the sync tick is -1.
  // 9. The profiling elements.
  eng::Profiler& profiler = eng::GetProfiler();
  for (size_t i = 0; i < mProfilingIds.size(); ++i) mProfilingIds[i] = profiler.AddElement(kProfilingNames[i]);
  gUpdateMouseCursorProfilingId = profiler.AddElement(kProfilingNames[6]);
  // 10. Pause, camera permissions, input block; the autosave and autoplay countdowns.
  mAutosaveCountdown = SessionCVarFloat("zq_autosave_time", 300.0f);
  mAutoplayCountdown = SessionCVarFloat("zq_autoplaygame_time", 0.0f);
  // 11. Multiplayer defaults: every player last heard now; the time-out checks wait for the
  // start of play, which this far-off time keeps away.
  const double now = Now();
  for (MPPlayerInfo& player : mPlayers) player.SetLastReceiveTime(now);
  mLastReceiveTime = now;
  mSessionStartTime = 999999995904.0;
  mInterpolationStep = 1.0f / static_cast<float>(std::max(1, SessionCVarInt("zq_nettickdivider", 3)));
  // 12. The sound front end, the server description, the network strings, the effect listener.
  if (ESoundSystem::Get() == nullptr) {
    ESoundSystem::Create();
    mMadeSoundSystem = true;
  }
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->Reset();
  mServerName = "ZUN_server";
  NetStringRegistry::Create().Clear();
  if (ParticleManager* particles = ParticleManager::Get()) particles->SetListener(mEffectListener.get());
  // 13. The player name loses the codes 27 and 28, which the text markup reads as escapes.
  if (BLCVarManager* manager = BLCVarManager::GetInstance()) {
    if (BLCVar* name = manager->Find("zq_playername")) {
      BLWString text = name->GetWString();
      if (text.Find(char16_t{27}) >= 0 || text.Find(char16_t{28}) >= 0) {
        text.ReplaceAny(u"\x1b\x1c", u'?');
        name->SetWString(text);
      }
    }
  }
  // 14. The watched category list.
  mWatchedList = "Injured Persons";
  mClock.Reset(now);
  gGame = this;
  RegisterSessionActions();
  SetSceneGameSession(this);
  InstallSessionMissionHost(true);
  InstallSessionSupervisorHost(true);
  InstallSessionGameCameraHost(true);
  BLConsoleLogPrintf("Game session created");
}

Game::~Game() {
  if (&GetSceneGameSession() == this) SetSceneGameSession(nullptr);
  // The network objects (server description, query channel, master-server client, server and
  // client) are closed and deleted by the installed network.
  GetSessionNetwork().CloseTransports();
  mCommandVoices.reset();
  mScreamVoices.reset();
  delete mMission;
  mMission = nullptr;
  mFadeMask.reset();
  mSelectRectObject.reset();
  mSelectRectMesh.reset();
  // A running recording is closed and kept.
  StopRecording();
  mPlaying = false;
  mRecordObjectStream.reset();
  mRecordActionStream.reset();
  if (ParticleManager* particles = ParticleManager::Get()) {
    if (particles->GetListener() == mEffectListener.get()) particles->ClearListener();
    std::vector<ParticleEffect*> effects;
    effects.swap(mEffects);
    for (ParticleEffect* effect : effects) particles->ReleaseEffect(effect);
  }
  mEffects.clear();
  mEventQueue.clear();
  mHostEventQueue.clear();
  if (mMadeSoundSystem) ESoundSystem::Destroy();
  if (mShaderLibrary != nullptr) eng::Techniques().ReleaseLibrary(mShaderLibrary);
  if (gGame == this) gGame = nullptr;
  InstallSessionMissionHost(false);
  InstallSessionSupervisorHost(false);
  InstallSessionGameCameraHost(false);
}

void Game::BuildSelectRect() {
  // Ten vertices of a float position and a 32-bit colour, drawn as one strip without indices.
  mSelectRectMesh = std::make_shared<eng::VertexMeshBuffer>("<SelectRect>");
  eng::VertexDescriptor layout;
  layout.stride = 16;
  layout.positionOffset = 0;
  layout.colorOffset = 12;
  mSelectRectMesh->AllocateVertices(layout, kSelectRectVertices);
  mSelectRectMesh->SetTopology(eng::MeshTopology::TriangleStrip);
  // Without the library the technique is missing and the rectangle draws nothing.
  if (mShaderLibrary != nullptr) mSelectRectMesh->SetDefaultTechnique(eng::Techniques().CreateTechnique("selectrect"));
  mSelectRectObject = std::make_unique<eng::MeshBufferObject>(mSelectRectMesh, eng::Vec3{0.0f, 0.0f, 0.0f});
  mSelectRectObject->SetOrder(kSelectRectOrder, 0);
  mSelectRectObject->SetVisibleBitmask(0);
}

double Game::Now() const { return GetSessionHost().GetTimerSeconds(); }

// ---------------------------------------------------------------------------------------------
// The savegame interface

bool Game::WriteClock(BLArchive& archive) const {
  mClock.WriteTo(archive);
  return !archive.HasFailed();
}

bool Game::ReadClock(BLArchive& archive) {
  if (archive.GetVersion() <= kClockRecordVersion) return true;
  return mClock.ReadFrom(archive);
}

void Game::AdoptEffect(ParticleEffect* effect) {
  if (effect != nullptr && std::find(mEffects.begin(), mEffects.end(), effect) == mEffects.end())
    mEffects.push_back(effect);
}

void Game::OnParticleEffectRemoved(ParticleEffect* effect) {
  if (effect == nullptr) return;
  std::erase(mEffects, effect);
  if (!session_kind::IsHostingPeers(mSessionKind) || !GetSessionNetwork().IsMirroredEffect(*effect)) return;
  MPEventValues values;
  values.type = MPE_REMOVE_PARTICLE_EFFECT;
  values.integer = GetSessionNetwork().EffectNetworkId(*effect);
  QueueEvent(mEventQueue, values);
}

// ---------------------------------------------------------------------------------------------
// The scene's session

bool Game::IsMultiplayerSession() const { return session_kind::IsMultiplayer(mSessionKind); }
bool Game::IsHostSession() const { return session_kind::IsHost(mSessionKind); }
bool Game::IsHostingPeers() const { return session_kind::IsHostingPeers(mSessionKind); }
bool Game::IsNetworkClient() const { return session_kind::IsClient(mSessionKind); }
bool Game::IsMatchSession() const { return session_kind::IsMatch(mSessionKind); }
bool Game::IsLobbySession() const { return session_kind::IsLobby(mSessionKind); }
bool Game::IsGameRunning() const { return session_kind::IsGameRunning(mSessionKind); }
bool Game::IsReplicaSession() const { return session_kind::IsReplica(mSessionKind); }

float Game::GetTickLength() const {
  // Asked many times a tick (moves, collision touches, look-aheads): the variable itself, not a
  // search for its name.
  return 1.0f / zq_tickspersecond.GetFloat();
}

float Game::GetGameSpeedFactor() const { return mPaused ? 0.001f : zq_gamespeed.GetFloat(); }

int Game::GetActivePlayer() const { return mRemoteCommand ? mRemoteCommandPlayer : mLocalPlayer; }

bool Game::IsPlayerPresent(int player) const {
  const MPPlayerInfo* info = GetPlayer(player);
  return info != nullptr && info->IsActive();
}

void Game::SetMission(EMission* mission) {
  // The session owns its mission: the one replaced goes.
  if (mission != mMission) delete mMission;
  mMission = mission;
  mLastMissionResult = 0;
}
