#include "app/app_hooks.h"

namespace {

AppHooks& Table() {
  // Wired on first use, so the table is complete whenever the shell first reads it.
  static AppHooks hooks = [] {
    AppHooks wired;
    WireSubsystems(wired);
    return wired;
  }();
  return hooks;
}

}  // namespace

AppHooks& GetAppHooks() { return Table(); }

void ResetAppHooks() {
  AppHooks& hooks = Table();
  hooks = AppHooks{};
  WireSubsystems(hooks);
}
