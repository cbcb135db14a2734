// The program's own subsystems wired into the application: one start-up, a few frames and the
// shut-down of the game application with the real hook table (a program starts once per process,
// so this is one test).
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/game_app.h"
#include "app/game_clock.h"
#include "app/renderer_setup.h"
#include "app/text_manager.h"
#include "audio/ambient.h"
#include "audio/audio.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "audio/soundsystem.h"
#include "audio/voice_responses.h"
#include "baselib/command.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "engine/entity.h"
#include "game/actors/user_vehicle_textures.h"
#include "engine/events.h"
#include "engine/render/line_queue.h"
#include "engine/window.h"
#include "game/scene/escene.h"
#include "input/inputmgr.h"
#include "particles/game_entities.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "particles/particle_render.h"
#include "particles/particle_render_gl.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"
#include "tests/app/temp_home.h"

namespace {

std::vector<std::pair<std::string, float>> gActions;
void FireAction(float value) { gActions.emplace_back("Fire", value); }

// Where a line first appears in the log, and how often it appears.
struct LogLine {
  long first = -1;
  int count = 0;
};
LogLine Find(const std::vector<std::string>& log, const std::string& line) {
  LogLine found;
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i] == line) {
      if (found.count++ == 0) found.first = static_cast<long>(i);
    }
  return found;
}

TEST(Wiring, TheGameStartsDrivesAndStopsEverySubsystem) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  home.Apply();
  setenv("ZUN_HEADLESS", "1", 1);
  setenv("ZUN_AUDIO_LOOPBACK", "1", 1);  // the same device with or without a sound card
  unsetenv("ZUN_MAX_FRAMES");
  unsetenv("ZUN_TEST_EXEC");
  eng::ClearEvents();
  eng::SetFrameLimit(0);
  ResetAppHooks();

  std::string logName;
  {
    GameApp app;
    ASSERT_TRUE(app.Init(LaunchMode::Game, "")) << app.GetLastError();
    logName = fs_logfile.GetString().GetText();

    // Every wired subsystem runs.
    InputManager* input = InputManager::Get();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(IsAudioRunning());
    PhysicsManager* physics = PhysicsManager::GetInstance();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(app.IsPhysicsThreaded(), physics->IsThreaded());
    ParticleManager* particles = ParticleManager::Get();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->IsGameMode());
    ASSERT_NE(particles->GetHost(), nullptr);
    // The audio layer runs on the game clock.
    ASSERT_NE(GameClock::Get(), nullptr);
    GameClock::Get()->SetFixedStep(60.0);  // holds the game time still between frames
    EXPECT_EQ(AGetAudioClock().Now(), GameClock::Get()->GetTime());
    GameClock::Get()->Update();
    EXPECT_EQ(AGetAudioClock().Now(), GameClock::Get()->GetTime());
    GameClock::Get()->SetFixedStep(0.0);
    // The data digest started with the game.
    EXPECT_TRUE(DataDigest::GetScanner().IsRunning() || DataDigest::GetScanner().IsFinished());
    // The painter of the players' service names waits, empty, with FreeType started.
    ASSERT_NE(UserVehicleTextures::Get(), nullptr);
    EXPECT_TRUE(UserVehicleTextures::Get()->GetName(UserVehicleTextures::kPolice).IsEmpty());
    EXPECT_TRUE(UserVehicleTextures::IsLibraryReady());

    // The renderer's set-up ran its part that needs no drawing context: the render chain with the
    // particle pass exists, the resolution was chosen (full screen at the desktop's size without a
    // configuration), and gamma goes to the final picture.
    RendererSetup* renderer = RendererSetup::Get();
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->IsStarted());
    ASSERT_NE(renderer->GetRendererNode(), nullptr);
    EXPECT_EQ(app.GetRendererNode(), renderer->GetRendererNode());
    EXPECT_NE(renderer->GetRendererNode()->FindComponent<ParticleRenderPass>(), nullptr);
    EXPECT_NE(renderer->GetUpscaleContext(), nullptr);
    EXPECT_TRUE(r_fullscreen.GetBool());
    EXPECT_GT(r_xres.GetInt(), 0);
    EXPECT_GT(r_yres.GetInt(), 0);
    EXPECT_TRUE(app.SetGamma(1.5f));
    EXPECT_FLOAT_EQ(renderer->GetGamma(), 1.5f);

    // The engine's entity classes make the program's own entities.
    for (const auto& [name, check] :
         std::vector<std::pair<const char*, bool (*)(eng::Entity*)>>{
             {"BaseGameEntity_cl", [](eng::Entity* e) { return dynamic_cast<BaseGameEntity_cl*>(e) != nullptr; }},
             {"Emitter_cl", [](eng::Entity* e) { return dynamic_cast<Emitter_cl*>(e) != nullptr; }},
             {"TvkPhysXEntity", [](eng::Entity* e) { return dynamic_cast<TvkPhysXEntity*>(e) != nullptr; }}}) {
      const eng::EntityClass* entityClass = eng::EntityClasses().Find(name);
      ASSERT_NE(entityClass, nullptr) << name;
      std::unique_ptr<eng::Entity> entity = entityClass->create();
      EXPECT_TRUE(check(entity.get())) << name;
    }

    // The particle host makes the render objects that the particle pass draws, but not in a
    // headless game such as this one: nothing would draw them, and each layer's buffers hold
    // every slot's quads.
    ParticleLayer layer;
    ASSERT_TRUE(app.GetWindow() != nullptr && app.GetWindow()->IsHeadless());
    std::unique_ptr<ParticleRenderObject> object(particles->GetHost()->CreateRenderObject(layer));
    EXPECT_EQ(object, nullptr);
    object.reset();

    // The text's key-name markup asks the input manager.
    ASSERT_NE(TextManager::GetKeyNameLookup(), nullptr);
    BLWString keyName;
    EXPECT_TRUE(TextManager::GetKeyNameLookup()("Keyboard0.K", keyName));
    EXPECT_FALSE(keyName.IsEmpty());
    EXPECT_FALSE(TextManager::GetKeyNameLookup()("Keyboard0.Nope", keyName));

    // The screenshot key is bound to its control. The number keys' start-up handlers gave way
    // to the game's key actions (groups, and game speeds with Shift), which bind them by name.
    const InputControl* screenshot = input->FindControl("Keyboard0.PrintScreen");
    ASSERT_NE(screenshot, nullptr);
    EXPECT_TRUE(screenshot->HasHardHandler());
    for (const char* name : {"Keyboard0.1", "Keyboard0.2", "Keyboard0.3"}) {
      const InputControl* control = input->FindControl(name);
      ASSERT_NE(control, nullptr) << name;
      EXPECT_FALSE(control->HasHardHandler()) << name;
    }

    // A key pressed in the window reaches the action bound to it within the frame.
    input->RegisterAction("Fire", &FireAction);
    ASSERT_TRUE(input->Bind("Keyboard0.K", "Fire"));
    eng::PostEvent(eng::Event::Key(eng::Scancode::K, true));
    ASSERT_TRUE(app.Run());
    EXPECT_EQ(gActions, (std::vector<std::pair<std::string, float>>{{"Fire", 1.0f}}));
    eng::PostEvent(eng::Event::Key(eng::Scancode::K, false));
    ASSERT_TRUE(app.Run());
    EXPECT_EQ(gActions.size(), 2u);

    // The frame hands the game time to the physics: a falling body moves.
    btSphereShape shape(1.0f);
    btVector3 inertia(0, 0, 0);
    shape.calculateLocalInertia(1.0f, inertia);
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &shape, inertia));
    physics->GetWorld()->addRigidBody(&body);
    app.AddPhysicsTime(0.1f);
    ASSERT_TRUE(app.Run());
    EXPECT_GT(body.getWorldTransform().getOrigin().length(), 0.0f);
    EXPECT_FALSE(physics->IsStepRunning());
    // Asked for, the physics world's debug drawing goes into the engine's 3D lines; the frame's
    // end empties them.
    eng::GetLineQueue().Clear();
    physics->SetDebugDraw(true, false);
    physics->ScheduleTask(0.05f);
    physics->WaitForTask();
    EXPECT_FALSE(eng::GetLineQueue().GetLines().empty());
    ASSERT_TRUE(app.Run());
    EXPECT_TRUE(eng::GetLineQueue().GetLines().empty());
    physics->SetDebugDraw(false, false);
    physics->GetWorld()->removeRigidBody(&body);

    // The particles advance by the application's frame time.
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
    EXPECT_GT(particles->GetTimeStep(), 0.0f);

    // The music player exists with the game's soundtracks; a soundtrack plays through the
    // loopback device, and the frame loop moves the music on: a higher level brings in the
    // transition piece (within a deadline, the player steps ten times a second).
    // (This process's data tree is not beside its executable: the data tree gets the build
    // tree's media folder mounted and the game's soundtrack file is read again.)
    MusicPlayer* music = MusicPlayer::Get();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", BLWString(ZUN_MEDIA_DIR "/").GetText()));
    ASSERT_TRUE(music->ReloadSoundtracks());
    ASSERT_NE(music->FindSoundtrack("default"), nullptr);
    music->PlaySoundtrack("default", 0.0f);
    ASSERT_NE(music->GetSlot(0).stream, nullptr);
    EXPECT_EQ(AManager::Get()->GetStreamCount(), 1);
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(app.Run());
    EXPECT_TRUE(music->GetSlot(0).stream->IsPlaying());
    music->SetLevel(1.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool bridged = false;
    while (!bridged && std::chrono::steady_clock::now() < deadline) {
      ASSERT_TRUE(app.Run());
      for (int i = 0; i < MusicPlayer::kSlotCount; ++i) {
        const MusicEntry* piece = music->GetSlot(i).piece;
        bridged = bridged || (piece != nullptr && piece->id == "-1");
      }
    }
    EXPECT_TRUE(bridged);
    EXPECT_EQ(AManager::Get()->GetStreamCount(), 2);  // calm fading out, the transition fading in

    // The scene's ambient sounds are the ones the pause commands address; rebuilt now that the
    // data is there, they hold the fire loops, and the frame loop steps them while the world is
    // shown without a game session.
    EScene* scene = EScene::Get();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mAmbientSound, nullptr);
    EXPECT_EQ(EAmbientSounds::GetSceneInstance(), scene->mAmbientSound.get());
    scene->RebuildAmbientSounds();
    EXPECT_NE(scene->mAmbientSound->GetFireSample(2), nullptr);
    EXPECT_NE(GetAppHooks().scene.updateSounds, nullptr);
    ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_pauseambient"));
    EXPECT_TRUE(scene->mAmbientSound->IsPaused());
    ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_resumeambient"));
    ASSERT_TRUE(app.Run());
    EXPECT_FALSE(scene->mAmbientSound->IsPaused());

    // The game's start made the session's voice tables and the sound front end they play
    // through; a switch of modification reads the tables again (here: now that the data is there).
    EVoiceResponses* commands = EVoiceResponses::GetCommandVoices();
    ASSERT_NE(commands, nullptr);
    EXPECT_NE(ESoundSystem::Get(), nullptr);
    const BLModReloadHooks& reload = BLModManager::GetReloadHooks();
    ASSERT_NE(reload.reloadVoiceResponses, nullptr);
    reload.reloadVoiceResponses(EVoiceResponses::kCommandFile, EVoiceResponses::kReasonFile);
    EXPECT_NE(commands->Find(u"VehicleArrived"), nullptr);
    const EVoiceResponses* screams = EVoiceResponses::GetScreamVoices();
    ASSERT_NE(screams, nullptr);
    EXPECT_NE(screams->Find(u"injured"), nullptr);
    // The game's own sounds play through the front end's link to the running game (without it
    // every game sound answered 0 and stayed silent).
    ASSERT_NE(ESoundSystem::GetSessionLink(), nullptr);
    EXPECT_FALSE(ESoundSystem::GetSessionLink()->IsHostingPeers());
    EXPECT_NE(ESoundSystem::Get()->PlaySample2D(u"mod:Audio/fx/voices/female/0/ack01.wav", false), 0);

    app.Shutdown();
  }

  // Everything is gone again.
  EXPECT_EQ(InputManager::Get(), nullptr);
  EXPECT_FALSE(IsAudioStarted());
  EXPECT_EQ(PhysicsManager::GetInstance(), nullptr);
  EXPECT_EQ(ParticleManager::Get(), nullptr);
  EXPECT_EQ(RendererSetup::Get(), nullptr);
  EXPECT_EQ(MusicPlayer::Get(), nullptr);
  EXPECT_EQ(EVoiceResponses::GetCommandVoices(), nullptr);
  EXPECT_EQ(ESoundSystem::Get(), nullptr);
  EXPECT_EQ(ESoundSystem::GetSessionLink(), nullptr);
  EXPECT_EQ(EAmbientSounds::GetSceneInstance(), nullptr);
  EXPECT_EQ(UserVehicleTextures::Get(), nullptr);

  // Each service announces its start and its end once, the ends in reverse order.
  std::vector<std::string> log;
  std::ifstream file(logName);
  for (std::string line; std::getline(file, line);) log.push_back(line);
  ASSERT_FALSE(log.empty()) << logName;
  const std::vector<std::string> order = {"Init GFX...",
                                          "Init Input...",
                                          "Init Audio...",
                                          "init physx",
                                          "physx initialized",
                                          "--- load time profile begin ---",
                                          "--- load time profile end ---",
                                          "Destroy GFX...",
                                          "Destroy Audio...",
                                          "Destroy Input..."};
  long previous = -1;
  for (const std::string& line : order) {
    const LogLine found = Find(log, line);
    EXPECT_EQ(found.count, 1) << line;
    EXPECT_GT(found.first, previous) << line;
    previous = found.first;
  }
}

}  // namespace
