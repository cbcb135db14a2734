// The GUI's place in the application shell: the frame chain's GUI step (UpdateUI), the GUI
// framework's start with the registration of the element types, and its end with the GUI's
// services.
#pragma once

struct AppHooks;

// Fills the GUI's entries of the hook table, keeping what another subsystem put into the
// shared entries (it runs first).
void InstallUiHooks(AppHooks& hooks);
