/*
 * Hangs the GUI into the application's hook table, wrapping two shared entries: the function found
 * there is kept in a file-level pointer and called by the wrapper next to the GUI's own start or
 * end.
 */
#include "ui/wiring.h"

#include "app/app_hooks.h"
#include "app/session_app.h"
#include "ui/manager.h"
#include "ui/play_click.h"

namespace {

void (*gUiWiringRegisterTypes)() = nullptr;
void (*gUiWiringGuiDestroy)() = nullptr;

void UiWiringRegisterTypes() {
  UIManager::Initialize();
  if (gUiWiringRegisterTypes != nullptr) gUiWiringRegisterTypes();
}

void UiWiringGuiDestroy() {
  // The earlier function runs first, while the UI still exists.
  if (gUiWiringGuiDestroy != nullptr) gUiWiringGuiDestroy();
  ShutdownUI();
}

}  // namespace

void InstallUiHooks(AppHooks& hooks) {
  hooks.ui.update = &UpdateUI;
  // The scripted player's "click" presses buttons through the GUI.
  SetAppPlayerClick(&UIClickWindowButton);
  // Without this test a second call would store the wrapper as its own predecessor, and it would
  // call itself without end.
  if (hooks.frontEnd.registerGuiElementTypes != &UiWiringRegisterTypes) {
    gUiWiringRegisterTypes = hooks.frontEnd.registerGuiElementTypes;
    hooks.frontEnd.registerGuiElementTypes = &UiWiringRegisterTypes;
  }
  if (hooks.services.gui.destroy != &UiWiringGuiDestroy) {
    gUiWiringGuiDestroy = hooks.services.gui.destroy;
    hooks.services.gui.destroy = &UiWiringGuiDestroy;
  }
}
