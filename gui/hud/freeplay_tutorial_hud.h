// The in-game windows as the freeplay tutorial sees them (installed with the HUD).
#pragma once

namespace TRVInterface {

// Installs (or removes) the HUD's view for the freeplay tutorial observer.
void InstallFreeplayTutorialHud(bool install);

}  // namespace TRVInterface
