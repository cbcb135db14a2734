// The running program's answers to the options menu.
#include "app/engine_app.h"
#include "engine/window.h"
#include "game/actors/user_vehicle_textures.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/options_menu.h"
#include "input/inputmgr.h"

// The list is emptied before the app is looked up, so a caller without an app gets an empty list
// and not the modes of an earlier call.
void CTrvOptionsNeighbours::GetDisplayModes(std::vector<eng::DisplayMode>& modes, int minHeight) {
  modes.clear();
  if (gApp != nullptr) gApp->EnumDisplayModes(modes, minHeight);
}

void CTrvOptionsNeighbours::ApplyGamma(float gamma) {
  if (gApp != nullptr) gApp->SetGamma(gamma);
}

void CTrvOptionsNeighbours::ClearInputStates() {
  if (InputManager* input = InputManager::Get()) input->ClearDeviceStates();
}

// Volume and cursor are passed on to the main menu's neighbours, so both menus act through the
// same object there.
void CTrvOptionsNeighbours::SetMenuMusicVolume(float volume) { CTrvMainMenu::Neighbours().SetMenuMusicVolume(volume); }

void CTrvOptionsNeighbours::ShowCursor(bool shown) { CTrvMainMenu::Neighbours().ShowCursor(shown); }

void CTrvOptionsNeighbours::PresentFrame() {
  if (gApp != nullptr) gApp->PresentOverlayNow();
}

// The texts are matched by position: 0 is the fire department, 1 the police, 2 the ambulance and 3
// the technical service. A caller that changes the order of its input fields must keep this one.
void CTrvOptionsNeighbours::BuildVehicleTextures(const BLWString texts[4]) {
  UserVehicleTextures* builder = UserVehicleTextures::Obtain();
  if (builder == nullptr) return;
  const UserVehicleTextures::Service services[4] = {UserVehicleTextures::kFireDept, UserVehicleTextures::kPolice,
                                                    UserVehicleTextures::kAmbulance, UserVehicleTextures::kTec};
  for (int i = 0; i < 4; ++i) builder->SetName(services[i], texts[i]);
  // Generated once, after all four names are set, so that one run covers them all.
  builder->Generate();
}

void CTrvOptionsNeighbours::ClearVehicleTextures() {
  if (UserVehicleTextures* builder = UserVehicleTextures::Obtain()) builder->RemoveGenerated();
}

void CTrvOptionsNeighbours::Quit() { CTrvMainMenu::Neighbours().Quit(); }
