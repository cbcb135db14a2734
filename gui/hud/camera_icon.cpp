#include "gui/hud/camera_icon.h"

#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "gui/hud/hud_bind.h"

bool CTrvCameraIcon::LoadLayout() {
  mButton = nullptr;
  if (!LoadFromFile(kTrvCameraIconLayout)) return false;
  TrvLayoutBinder bind(*this, "CTrvCameraIcon");
  if (bind.Required("button", mButton)) return true;
  Clear();
  return false;
}

bool CTrvCameraIcon::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || mButton == nullptr || event.sender != mButton || mVehicle == kNoVehicle)
    return false;
  // The vehicle is looked up on each click: it may have left the scene since it was set.
  EScene* scene = EScene::Get();
  auto* vehicle = scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindVehicle(mVehicle)) : nullptr;
  if (vehicle != nullptr) {
    scene->DeselectAll(true);
    scene->Select(vehicle, true);
  }
  return true;
}
