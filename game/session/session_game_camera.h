// The game camera joined to the game session: the session's GameCameraHost (the session
// timer, the screen, the scene camera and its moves, the session's pause, input block, rectangle
// drag and peers, the HUD, the screen masks of the bars and the black fade). Installed while the
// session exists. Main thread only.
#pragma once

#include <memory>

#include "game/missions/game_camera.h"

class EMission;

class SessionGameCameraHost : public GameCameraHost {
 public:
  double GetAppTime() const override;
  void GetScreenSize(float& width, float& height) const override;
  std::unique_ptr<GameCameraMask> CreateMask(GameCameraMaskKind kind) override;
  bool IsPaused() const override;
  bool IsHostingPeers() const override;
  void SendShake(float duration, float strength) override;
  void EndRectangleDrag() override;
  void SetInputBlocked(bool blocked) override;
  void HideHud() override;
  void ShowHud(bool delayedReturn) override;
  void GetClipDistances(float& nearClip, float& farClip) const override;
  void SetClipDistances(float nearClip, float farClip) override;
  void GetCameraView(eng::Vec4& position, eng::Vec4& orientation) const override;
  void SetCameraView(const eng::Vec4& position, const eng::Vec4& orientation) override;
  void AddCameraMove(const eng::Vec4& position, const eng::Vec4& orientation, float seconds) override;
  void SetCameraPosition(const eng::Vec4& position, float lookAtDistance) override;
  eng::Vec4 CameraAxesToWorld(const eng::Vec4& local) const override;
  void TranslateCamera(const eng::Vec4& offset) override;
  int32_t GetObjectId(EGenericObject* object) const override;
  bool GetObjectPosition(int32_t id, eng::Vec4& position) const override;
};

// Installs the session's host, or puts the default back when the session's is the one installed.
void InstallSessionGameCameraHost(bool install);

// The host's camera shake arriving on a peer: the running mission's controller shakes locally.
void ExecuteStartCamShake(float duration, float strength);

// The frame update's step: the running mission's controller, then its cut-scene hook while the
// controller plays a cut-scene.
void UpdateSessionGameCamera(EMission* mission);
