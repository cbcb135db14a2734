/*
 * Answers the game camera's requests by passing them on to the session host, the front end, the
 * network, the running game and the scene's camera, and steps the mission's camera controller from
 * the frame update. The host keeps no state of its own: a call that needs the game or the scene
 * camera looks it up anew, and a missing one turns the call into a no-op or a neutral answer.
 * Shakes leave through SendShake as a queued net event and arrive through ExecuteStartCamShake.
 * The camera code reaches this host only after InstallSessionGameCameraHost(true).
 */
#include "game/session/session_game_camera.h"

#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"

namespace {

// A bar (a plain mask) or the black fade (the black texture) over the frame.
class SessionGameCameraMask final : public GameCameraMask {
 public:
  // The black kind gets the textured image; any other kind gets a plain mask whose flag is true
  // just for the top bar. Both end up in the one EScreenMask pointer, so the methods below need no
  // case for the kind.
  explicit SessionGameCameraMask(GameCameraMaskKind kind)
      : mMask(kind == GameCameraMaskKind::kBlack
                  ? std::make_unique<EScreenImage>(BLWString(kGameCameraBlackTexture))
                  : std::make_unique<EScreenMask>(kind == GameCameraMaskKind::kTopBar)) {}
  void SetRect(int x1, int y1, int x2, int y2, int r, int g, int b, int a) override {
    mMask->SetRect(x1, y1, x2, y2, r, g, b, a);
  }
  void Show() override { mMask->Show(); }
  void Hide() override { mMask->Hide(); }
  bool IsShown() const override { return mMask->IsShown(); }

 private:
  std::unique_ptr<EScreenMask> mMask;
};

// Null both without a scene and with a scene that has no camera, so callers make a single check.
ESceneCamera* SessionGameCameraScene() {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mCamera : nullptr;
}

// Static storage keeps the installed pointer valid for the whole run, and its address tells
// InstallSessionGameCameraHost whether this host is the current one.
SessionGameCameraHost gSessionGameCameraHost;

}  // namespace

double SessionGameCameraHost::GetAppTime() const { return GetSessionHost().GetTimerSeconds(); }

void SessionGameCameraHost::GetScreenSize(float& width, float& height) const {
  GetSessionHost().GetScreenSize(width, height);
}

std::unique_ptr<GameCameraMask> SessionGameCameraHost::CreateMask(GameCameraMaskKind kind) {
  return std::make_unique<SessionGameCameraMask>(kind);
}

bool SessionGameCameraHost::IsPaused() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsPaused();
}

bool SessionGameCameraHost::IsHostingPeers() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsHostingPeers();
}

void SessionGameCameraHost::SendShake(float duration, float strength) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  MPEventValues values;
  values.type = MPE_START_CAM_SHAKE;
  values.number = duration;
  values.secondNumber = strength;
  // Nothing is queued when the network makes no event; otherwise ownership of the event passes to
  // the game's queue.
  if (std::unique_ptr<MPEvent> event = GetSessionNetwork().MakeEvent(values)) game->QueueNetEvent(std::move(event));
}

void SessionGameCameraHost::EndRectangleDrag() {
  if (Game* game = Game::Get()) game->EndRectangleDragForCutscene();
}

void SessionGameCameraHost::SetInputBlocked(bool blocked) {
  if (Game* game = Game::Get()) game->SetInputBlocked(blocked);
}

void SessionGameCameraHost::HideHud() { GetSessionFrontEnd().HideHud(); }

void SessionGameCameraHost::ShowHud(bool delayedReturn) {
  (void)delayedReturn;
  GetSessionFrontEnd().ShowHud();
}

void SessionGameCameraHost::GetClipDistances(float& nearClip, float& farClip) const {
  GetSessionHost().GetClipDistances(nearClip, farClip);
}

void SessionGameCameraHost::SetClipDistances(float nearClip, float farClip) {
  GetSessionHost().SetClipDistances(nearClip, farClip);
}

void SessionGameCameraHost::GetCameraView(eng::Vec4& position, eng::Vec4& orientation) const {
  const ESceneCamera* camera = SessionGameCameraScene();
  // Without a scene camera the base class decides what the two outputs hold.
  if (camera == nullptr) return GameCameraHost::GetCameraView(position, orientation);
  position = camera->GetPosition();
  const eng::Vec3& angles = camera->GetOrientation();
  orientation = eng::Vec4{angles.x, angles.y, angles.z, 0.0f};
}

void SessionGameCameraHost::SetCameraView(const eng::Vec4& position, const eng::Vec4& orientation) {
  ESceneCamera* camera = SessionGameCameraScene();
  if (camera == nullptr) return;
  camera->SetPosition(position.x, position.y, position.z);
  camera->SetOrientation(orientation.x, orientation.y, orientation.z);
  // Marked once both position and angles are set, so the change covers the finished view and not
  // half of it.
  camera->MarkChanged();
}

void SessionGameCameraHost::AddCameraMove(const eng::Vec4& position, const eng::Vec4& orientation, float seconds) {
  // The move eases in (its fade-in) and arrives without easing out.
  if (EScene* scene = EScene::Get()) scene->AddCameraMove(position, orientation, seconds, false, true);
}

void SessionGameCameraHost::SetCameraPosition(const eng::Vec4& position, float lookAtDistance) {
  ESceneCamera* camera = SessionGameCameraScene();
  if (camera == nullptr) return;
  camera->SetPosition(position.x, position.y, position.z);
  camera->SetLookAtDistance(lookAtDistance);
  camera->MarkChanged();
}

// Rotation only: the camera's position is not added, so the result is a direction or offset fit
// for TranslateCamera. Without a camera the input comes back unrotated.
eng::Vec4 SessionGameCameraHost::CameraAxesToWorld(const eng::Vec4& local) const {
  const ESceneCamera* camera = SessionGameCameraScene();
  if (camera == nullptr) return local;
  const eng::Vec3 world = camera->GetRotationMatrix() * eng::Vec3{local.x, local.y, local.z};
  return eng::Vec4{world.x, world.y, world.z, 0.0f};
}

void SessionGameCameraHost::TranslateCamera(const eng::Vec4& offset) {
  ESceneCamera* camera = SessionGameCameraScene();
  if (camera == nullptr) return;
  const eng::Vec3& at = camera->GetPositionRef();
  // The three sums are computed before the call, so writing the position cannot disturb the
  // reference they read. From (10, 0, 5) an offset of (1, 2, 0) leads to (11, 2, 5).
  camera->SetPosition(at.x + offset.x, at.y + offset.y, at.z + offset.z);
  camera->MarkChanged();
}

// The -1 for no object is an id that GetObjectPosition rejects, so the two can be chained without
// a check between them.
int32_t SessionGameCameraHost::GetObjectId(EGenericObject* object) const {
  return object != nullptr ? object->GetId() : -1;
}

bool SessionGameCameraHost::GetObjectPosition(int32_t id, eng::Vec4& position) const {
  const EScene* scene = EScene::Get();
  // On a negative id, a missing scene or an object that is gone, the result is false and the
  // caller's position stays as it was.
  const EGenericObject* object = scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
  if (object == nullptr) return false;
  position = eng::Vec4{object->mPosition.x, object->mPosition.y, object->mPosition.z, 1.0f};
  return true;
}

void InstallSessionGameCameraHost(bool install) {
  if (install) {
    SetGameCameraHost(&gSessionGameCameraHost);
  } else if (&GetGameCameraHost() == &gSessionGameCameraHost) {
    SetGameCameraHost(nullptr);
  }
}

void ExecuteStartCamShake(float duration, float strength) {
  Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  GameCamera* camera = mission != nullptr ? mission->GetCameraController() : nullptr;
  if (camera != nullptr) camera->Shake(duration, strength, true);
}

void UpdateSessionGameCamera(EMission* mission) {
  GameCamera* camera = mission != nullptr ? mission->GetCameraController() : nullptr;
  if (camera == nullptr) return;
  camera->Update();
  // The update may have ended the cut-scene, or the mission's hooks the controller.
  camera = mission->GetCameraController();
  // The hook runs only if the controller is still there and active after its own step. The mission
  // itself has to survive that step, since it is asked again here.
  if (camera != nullptr && camera->IsActive()) mission->UpdateCutscene();
}
