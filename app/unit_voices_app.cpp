#include "app/unit_voices_app.h"

#include <cstdlib>
#include <memory>

#include "app/app_hooks.h"
#include "app/engine_app.h"
#include "audio/soundsystem.h"
#include "audio/voice_responses.h"
#include "baselib/modmanager.h"
#include "game/scene/scene_seams.h"

namespace {

// The tables run on the engine timer's seconds, the game session's tick number (0 without a
// session: no cries then) and the C library's rand().
class AppVoiceHost final : public EVoiceResponseHost {
 public:
  float GetTime() const override { return gApp != nullptr ? static_cast<float>(gApp->GetTimer().GetTime()) : 0.0f; }
  int GetTickNumber() const override { return GetSceneGameSession().GetTickNumber(); }
  int Random() override { return std::rand(); }
};

AppVoiceHost gVoiceHost;

// The game's sounds go through the sound front end, which plays nothing without a link to the
// running game: the link answers from the session the scene sees (hosting peers, or a peer of
// another's game) and hands the mirrored sounds' events to the scene's network events.
class AppSoundLink final : public ESoundSessionLink {
 public:
  bool IsHostingPeers() const override { return GetSceneGameSession().IsHostingPeers(); }
  bool IsPeer() const override { return IsClientSession(GetSceneGameSession()); }
  void QueueNetEvent(const ESoundNetEvent& event) override { GetSceneNetEvents().QueueSoundEvent(event); }
};

AppSoundLink gSoundLink;
// Kept by the game layer until the game session owns them, with the sound front end when none
// existed.
bool gMadeSoundSystem = false;
std::unique_ptr<EVoiceResponses> gCommandVoices;
std::unique_ptr<EVoiceResponses> gScreamVoices;

void ReloadUnitVoices(const char16_t* commandsUrl, const char16_t* screamsUrl) {
  if (gScreamVoices) gScreamVoices->LoadReasons(screamsUrl);
  if (gCommandVoices) gCommandVoices->LoadCommands(commandsUrl);
}

// As the game session's constructor does: the sound front end, then the cries and the
// acknowledgements.
void UnitVoicesCreate() {
  if (gCommandVoices) return;
  if (ESoundSystem::Get() == nullptr) {
    ESoundSystem::Create()->Reset();
    gMadeSoundSystem = true;
  }
  ESoundSystem::SetSessionLink(&gSoundLink);
  gScreamVoices = std::make_unique<EVoiceResponses>();
  gCommandVoices = std::make_unique<EVoiceResponses>();
  ReloadUnitVoices(EVoiceResponses::kCommandFile, EVoiceResponses::kReasonFile);
  EVoiceResponses::SetHost(&gVoiceHost);
  EVoiceResponses::SetSessionTables(gCommandVoices.get(), gScreamVoices.get());
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadVoiceResponses = &ReloadUnitVoices;
  BLModManager::SetReloadHooks(reload);
}

void UnitVoicesDestroy() {
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadVoiceResponses = nullptr;
  BLModManager::SetReloadHooks(reload);
  EVoiceResponses::SetSessionTables(nullptr, nullptr);
  EVoiceResponses::SetHost(nullptr);
  if (ESoundSystem::GetSessionLink() == &gSoundLink) ESoundSystem::SetSessionLink(nullptr);
  gCommandVoices.reset();
  gScreamVoices.reset();
  if (gMadeSoundSystem) ESoundSystem::Destroy();
  gMadeSoundSystem = false;
}

}  // namespace

void WireUnitVoices(AppHooks& hooks) {
  hooks.services.sessionSounds.create = &UnitVoicesCreate;
  hooks.services.sessionSounds.destroy = &UnitVoicesDestroy;
}
