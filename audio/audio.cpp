/*
 * Brings the audio singletons up and down in a fixed order and steps them once per frame.
 * InitAudio marks the layer as started before it creates anything, so DeInitAudio can also clear
 * up after a partial start. The clock is independent of both and stays set across a shut-down.
 */
#include "audio/audio.h"

#include "audio/environment.h"
#include "audio/manager.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "baselib/console.h"
#include "engine/timer.h"

namespace {

bool gStarted = false;
bool gRunning = false;
const eng::Clock* gClock = nullptr;

}  // namespace

// Only the pointer is kept, so the clock must outlive its use here.
void ASetAudioClock(const eng::Clock* clock) { gClock = clock; }

const eng::Clock& AGetAudioClock() { return gClock != nullptr ? *gClock : eng::SystemClock(); }

bool IsAudioStarted() { return gStarted; }

bool IsAudioRunning() { return gRunning; }

bool InitAudio() {
  BLConsolePrintf("Init Audio...");
  gStarted = true;
  ASoundRegistry* registry = ASoundRegistry::Create();
  if (registry == nullptr || !registry->Init()) return false;
  AMixer* mixer = AMixer::Create();
  if (mixer == nullptr || !mixer->Initialize()) return false;
  AManager* manager = AManager::Create();
  if (manager == nullptr || !manager->Initialize()) return false;
  AEnvironment* environment = AEnvironment::Create();
  if (environment == nullptr || !environment->Initialize()) return false;
  gRunning = true;
  return true;
}

bool UpdateAudio() {
  AManager* manager = AManager::Get();
  // A start that failed at the registry or the mixer has no manager, and then nothing is stepped.
  if (manager == nullptr) return true;
  if (AMixer::Get() != nullptr) AMixer::Get()->Update();
  manager->Update();
  if (AEnvironment::Get() != nullptr) AEnvironment::Get()->Update();
  if (ASoundRegistry::Get() != nullptr) ASoundRegistry::Get()->Update();
  return true;
}

void DeInitAudio() {
  if (!gStarted) return;
  BLConsolePrintf("Destroy Audio...");
  AEnvironment::Destroy();
  // The registry's slots hold samples of the manager: give them back before it goes.
  if (ASoundRegistry::Get() != nullptr) ASoundRegistry::Get()->ReleaseAll();
  if (AManager::Get() != nullptr) AManager::Get()->Shutdown();
  AManager::Destroy();
  AMixer::Destroy();
  ASoundRegistry::Destroy();
  gStarted = false;
  // Cleared here too, so a later InitAudio that fails is not reported as running.
  gRunning = false;
}
