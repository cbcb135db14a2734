#include "gui/hud/selection_hud.h"

#include "audio/soundsystem.h"
#include "baselib/blstring.h"
#include "ui/manager.h"

namespace {

TrvSelectionHud gTrvSelectionHud;

}  // namespace

void TrvSelectionHud::PlaySound(const char* file, bool allPlayers) {
  ESoundSystem* sounds = ESoundSystem::Get();
  if (sounds == nullptr || file == nullptr) return;
  const BLWString url(file);
  // For every player: the mirrored sample the host sends its peers; else this machine only.
  if (allPlayers)
    sounds->PlaySample2D(url.GetText(), false);
  else
    sounds->PlayLocalSample2D(url.GetText(), false);
}

bool TrvSelectionHud::IsMouseOverGui() const {
  const UIManager* manager = UIManager::Get();
  return manager != nullptr && manager->IsActive() && manager->GetElementUnderCursor() != nullptr;
}

bool TrvSelectionHud::IsInputCaptured() const {
  const UIManager* manager = UIManager::Get();
  return manager != nullptr && manager->IsTextInputOn();
}

void InstallTrvSelectionHud() { SetSelectionHud(&gTrvSelectionHud); }

void RemoveTrvSelectionHud() {
  if (&GetSelectionHud() == &gTrvSelectionHud) SetSelectionHud(nullptr);
}
