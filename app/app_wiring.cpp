// Where the program's subsystems join the application shell: each fills its entries of the
// hook table here, once its library is part of the program.
#include "app/app_hooks.h"

void WireSubsystems(AppHooks& hooks) {
  // No subsystem of the hook table is part of the program yet.
  static_cast<void>(hooks);
}
