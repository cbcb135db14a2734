#include "app/voice_wiring.h"

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app_hooks.h"
#include "audio/microphone.h"
#include "audio/voice/voice_commands.h"
#include "audio/voice/voice_game.h"
#include "baselib/system.h"
#include "game/objects/generic_object.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

// What voice control reads of the one scene: the voice grid's cells, the voice locations, the
// session's pause, the scene camera, the local selection and the vehicles with their numbers.
class AppVoiceScene final : public VoiceScene {
 public:
  VoiceSelection GetSelection() override {
    VoiceSelection selection;
    const EScene* scene = EScene::Get();
    if (scene == nullptr) return selection;
    const EScene::Selection& selected = scene->GetSelection();
    selection.count = selected.GetCount();
    const EGenericObject* single = selection.count == 1 ? selected.GetHead()->mValue : nullptr;
    if (single == nullptr || single->mKind != AK_VEHICLE) return selection;
    selection.singleVehicle = true;
    selection.vehicleId = single->mID;
    selection.vehicleNumber = single->GetVehicleNumber();
    const auto* prototype = dynamic_cast<const VehiclePrototype*>(single->GetPrototype());
    selection.gender = prototype != nullptr ? prototype->mGender : 0;
    selection.localPlayerUnit = single->IsLocalPlayerUnit();
    return selection;
  }
  void GetVehicles(std::vector<VoiceVehicle>& vehicles) override {
    vehicles.clear();
    const EScene* scene = EScene::Get();
    if (scene == nullptr) return;
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      const auto* vehicle = static_cast<const EGenericObject*>(node->mValue);
      vehicles.push_back({vehicle->mID, vehicle->GetVehicleNumber()});
    }
  }
  void DeselectAll() override {
    if (EScene* scene = EScene::Get()) scene->DeselectAll(false);
  }
  void SelectVehicle(int32_t id) override {
    if (EScene* scene = EScene::Get()) scene->Select(scene->FindGenericObject(id), true);
  }
  bool GetVoiceCellPosition(int column, int row, eng::Vec4& position) override {
    EScene* scene = EScene::Get();
    if (scene == nullptr) return false;
    const float w = position.w;
    if (!scene->GetVoiceCellCentre(column, row, position)) return false;
    position.w = w;
    return true;
  }
  bool FindVoiceLocation(int32_t identifier, eng::Vec4& position) override {
    const EScene* scene = EScene::Get();
    const VoiceLocation* location = scene != nullptr ? scene->FindVoiceLocationByNumber(identifier) : nullptr;
    if (location == nullptr) return false;
    position = location->mPosition;
    return true;
  }
  bool IsPaused() override { return GetSceneGameSession().IsPaused(); }
  // The orientation values are the camera's yaw, pitch and roll; it has no other pitch for the
  // map's edge, so the alternative second value is its pitch.
  bool GetCamera(VoiceCamera& camera) override {
    const ESceneCamera* sceneCamera = Camera();
    if (sceneCamera == nullptr) return false;
    const eng::Vec3& angles = sceneCamera->GetOrientation();
    camera.position = sceneCamera->GetPositionRef();
    camera.a = angles.x;
    camera.b = camera.b2 = angles.y;
    camera.c = angles.z;
    camera.d = 0.0f;
    return true;
  }
  float GetDistanceToOuterBoundary(const eng::Vec3& point) override {
    const EScene* scene = EScene::Get();
    if (scene == nullptr || scene->mMapOuterBoundaries.GetPointCount() == 0) return 1e30f;
    return scene->mMapOuterBoundaries.GetDistance(point, true);
  }
  // The scene keeps no queue of camera moves yet: the camera is placed at the move's end at once.
  void AddCameraMove(const eng::Vec3& target, const eng::Vec4& orientation, float duration, int flag1,
                     int flag2) override {
    (void)duration;
    (void)flag1;
    (void)flag2;
    if (ESceneCamera* camera = Camera()) {
      camera->SetOrientation(orientation.x, orientation.y, orientation.z);
      camera->SetPosition(target);
    }
  }

 private:
  static ESceneCamera* Camera() {
    EScene* scene = EScene::Get();
    return scene != nullptr ? scene->mCamera : nullptr;
  }
};

AppVoiceScene gVoiceScene;

// The calibration's space bar, as the keyboard's last poll saw it.
bool SpaceBarHeld() {
  static const int kSpace = [] {
    for (const KeyboardKey& key : GetKeyboardKeys())
      if (std::string_view(key.name) == "Space") return key.code;
    return -1;
  }();
  const InputManager* input = InputManager::Get();
  const KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr;
  return keyboard != nullptr && kSpace >= 0 && keyboard->IsKeyDown(kSpace) != 0;
}

// Between two reads of a calibration recording that runs inside a frame: the window's messages
// and the keyboard, so that the space bar's release is seen, then a short wait for samples.
void CapturePump() {
  BLSystem::PumpMessages();
  const InputManager* input = InputManager::Get();
  if (KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr) keyboard->Poll();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Made at start-up (the stored microphone level is applied then); deleted at exit.
void MicrophoneCreate() {
  AMicrophone::SetKeyHeldFunc(&SpaceBarHeld);
  AMicrophone::SetPumpFunc(&CapturePump);
  AMicrophone::Create();
}

// Made after the scene and the unit catalogue, once; deleted at exit.
void VoiceCommandsCreate() {
  SetVoiceScene(&gVoiceScene);
  EVoiceCommands::Create();
}

}  // namespace

void WireVoiceControl(AppHooks& hooks) {
  hooks.services.microphone.create = &MicrophoneCreate;
  hooks.services.voiceCommands.create = &VoiceCommandsCreate;
}

void UpdateVoiceControl() {
  if (AMicrophone* microphone = AMicrophone::Get()) microphone->Update();
}
