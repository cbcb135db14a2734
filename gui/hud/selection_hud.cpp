/*
 * Answers the session's questions about clicks, keyboard capture and the popup menu from the
 * current state of the GUI, and passes sounds and the selected unit on. The object holds no data
 * of its own: every call looks up the UI manager, the sound system or a HUD global and falls back
 * to false or to doing nothing when it is null. The install and remove functions at the end
 * register the single instance with the session.
 */
#include "gui/hud/selection_hud.h"

#include "audio/soundsystem.h"
#include "baselib/blstring.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/unit_info_bar.h"
#include "ui/manager.h"

namespace {

TrvSelectionHud gTrvSelectionHud;

}  // namespace

void TrvSelectionHud::PlaySound(const char* file, bool allPlayers) {
  ESoundSystem* sounds = ESoundSystem::Get();
  if (sounds == nullptr || file == nullptr) return;
  // The wide copy lives until the function returns, so the pointer from GetText stays valid during
  // the play call.
  const BLWString url(file);
  // For every player: the mirrored sample the host sends its peers; else this machine only.
  if (allPlayers)
    sounds->PlaySample2D(url.GetText(), false);
  else
    sounds->PlayLocalSample2D(url.GetText(), false);
}

bool TrvSelectionHud::IsMouseOverGui() const {
  const UIManager* manager = UIManager::Get();
  return manager != nullptr && manager->IsActive() && manager->HasPointer();
}

bool TrvSelectionHud::IsInputCaptured() const {
  const UIManager* manager = UIManager::Get();
  return manager != nullptr && manager->IsTextInputOn();
}

bool TrvSelectionHud::IsTutorialOverlayOpen() const { return TRVInterface::GetTutorialOverlay().GetParent() != nullptr; }

bool TrvSelectionHud::IsPopupShown() const {
  const CTrvPopUpMenu* menu = TRVInterface::gPopupMenu;
  return menu != nullptr && menu->IsMenuShown();
}

// A click inside the shown menu belongs to its buttons (the GUI delivers it).
bool TrvSelectionHud::OfferClickToPopup(float x, float y) {
  const CTrvPopUpMenu* menu = TRVInterface::gPopupMenu;
  if (menu == nullptr || !menu->IsMenuShown()) return false;
  const UIManager* manager = UIManager::Get();
  // Without a manager the window coordinates are used unchanged; otherwise they are converted to
  // the virtual space in which the menu reports its position.
  float vx = x;
  float vy = y;
  if (manager != nullptr) manager->WindowToVirtual(x, y, vx, vy);
  float left = 0.0f;
  float top = 0.0f;
  menu->GetAbsolutePosition(left, top);
  // Left and top edges belong to the menu, right and bottom edges do not. With left 100 and width
  // 50, x = 100 is a hit and x = 150 a miss.
  return vx >= left && vy >= top && vx < left + menu->GetWidth() && vy < top + menu->GetHeight();
}

void TrvSelectionHud::ClosePopup() {
  if (CTrvPopUpMenu* menu = TRVInterface::gPopupMenu; menu != nullptr && menu->IsMenuShown()) menu->Close();
}

void TrvSelectionHud::ShowUnitInfo(EGenericObject* object) {
  if (CTrvInfos* infos = TRVInterface::gInfos) infos->SetObject(object, true);
}

void InstallTrvSelectionHud() { SetSelectionHud(&gTrvSelectionHud); }

void RemoveTrvSelectionHud() {
  // Leaves another object's installation alone; only this one is replaced by null.
  if (&GetSelectionHud() == &gTrvSelectionHud) SetSelectionHud(nullptr);
}
