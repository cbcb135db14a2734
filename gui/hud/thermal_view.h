// UIThermalView: the picture of the police drone's thermal camera in the thermal-view page. The
// camera hangs 500 units above the drone that films (the launched police drone of the highest
// rank) and looks down; persons, vehicles and burning fires within 1000 units are drawn by heat
// techniques into the view's target, which three post passes blur, tint and cover with moving
// noise and an occasional flicker. Without a picture the view shows static noise; 3 seconds
// without one close the page. The view opens its page by itself when a drone may film, unless
// the player closed the page while a drone was available.
//
// The view renders on one frame out of its frame interval (3). Its drone is looked up anew on
// every rendering frame (an identifier, so that a drone removed between frames is not touched).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "ui/render_view.h"

class EGenericObject;
class EVehicle;
class CTrvThermalViewWindow;
class ParticleEffect;

namespace eng {
struct Mat4;
class RenderTarget;
class ShaderLibrary;
class Technique;
class Texture;
class ViewDrawer;
}  // namespace eng

class UIThermalView final : public UIRenderView {
 public:
  static constexpr const char* kShaderLibrary = "shaders/ThermalView";
  static constexpr const char* kNoiseTexture = "base:vbase/perlinnoise.dds";
  static constexpr const char* kAlphaNoiseTexture = "base:vbase/AlphaNoise256.dds";
  static constexpr int kDroneType = 303;
  static constexpr float kCameraHeight = 500.0f;
  static constexpr float kFieldOfView = 40.0f;
  static constexpr float kRange = 1000.0f;
  static constexpr float kPersonLightness = 0.7f;
  static constexpr float kVehicleLightness = 0.4f;
  static constexpr float kFireLightness = 1.0f;
  static constexpr float kLostSeconds = 3.0f;
  static constexpr float kLocateDistance = 2000.0f;
  static constexpr float kLocateTolerance = 50.0f;
  static constexpr float kLocateSeconds = 0.5f;
  static constexpr int kDefaultFrameInterval = 3;
  static constexpr int kTechniques = 6;
  // The fire batch's room, and its growth when full.
  static constexpr int kFireBatchRoom = 1024;
  enum TechniqueIndex { kHeat, kHeatAlpha, kNoise, kPass1, kPass2, kPass3 };

  UIThermalView();
  ~UIThermalView() override;

  const char* GetTypeName() const override { return "UIThermalView"; }
  // The render view's set-up, then the techniques, the noise textures and the pass contexts.
  bool PostLoad() override;
  // The frame counter, then the page's automatic opening (see the .cpp).
  void Update() override;
  // One picture: noise, or the heat picture with its post passes (state advances without the
  // drawing device as well).
  void RenderContents() override;
  // The render view's sleep, then the closed-by-player flag is set.
  void Sleep() override;
  // The render view's wake-up; frame counter, visibility, flicker timer and lost time restart.
  void WakeUp() override;

  // The police drone of the scene whose camera stamp is largest (the first of equal ones), or
  // null.
  static EVehicle* FindDrone();
  // The camera 500 units above the drone, looking down with the drone's heading.
  void FollowDrone(const EVehicle& drone);
  // Moves the game camera to look at the drone from 2000 units (unless it does so already).
  void LocateDrone();
  // Below 1 counts as 1; the counter is lowered to n - 1 when it is not below n.
  void SetFrameInterval(int frames);

  int GetFrameInterval() const { return mFrameInterval; }
  int GetFrameCounter() const { return mFrameCounter; }
  float GetVisibility() const { return mVisibility; }
  float GetFlickerTimer() const { return mFlickerTimer; }
  float GetLostTime() const { return mLostTime; }
  bool IsClosedByPlayer() const { return mClosedByPlayer; }
  int32_t GetDroneId() const { return mDroneId; }
  const eng::Vec4& GetCameraPosition() const { return mCameraPosition; }
  const eng::Mat3& GetCameraRotation() const { return mCameraRotation; }
  // What the last rendering frame drew: the noise picture, or how many persons and vehicles
  // (with their parts) and post passes.
  bool DrewNoise() const { return mDrewNoise; }
  int GetDrawnPersons() const { return mDrawnPersons; }
  // Of those persons, how many stood well inside the picture (their feet within the middle 80 %
  // of its width and height).
  int GetPersonsInPicture() const { return mPersonsInPicture; }
  int GetDrawnVehicles() const { return mDrawnVehicles; }
  int GetPostPasses() const { return mPostPasses; }
  // The fire particle effects of the last rendering frame's batch.
  int GetDrawnFireEffects() const { return static_cast<int>(mFireBatch.size()); }
  // Adds the particle effects of the object's burning fire children (both effect lists of each
  // burning fire object, every effect with at least one layer) to the batch.
  static void GatherFireEffects(const EGenericObject& object, std::vector<ParticleEffect*>& batch);
  // The flicker's brightness for a timer value: (1 - |w - 1|) * 0.04 inside (0, 2), else 0.
  static float FlickerOf(float timer);

 private:
  CTrvThermalViewWindow* GetPage() const;
  void DrawHeat(float dt);
  void DrawFires(const eng::Mat4& viewProjection);
  void PostProcess();
  bool EnsureScratchTargets();

  std::shared_ptr<eng::Technique> mTechniques[kTechniques];
  std::shared_ptr<eng::Texture> mNoise;
  std::shared_ptr<eng::Texture> mAlphaNoise;
  eng::Vec4 mCameraPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mCameraRotation;
  int32_t mDroneId = -1;
  int mFrameInterval = kDefaultFrameInterval;
  int mFrameCounter = 0;
  float mVisibility = 0.0f;
  float mFlickerTimer = 0.0f;
  // The generator of the noise's offsets and the flicker's waits (thermal_view.cpp).
  uint32_t mNoiseState = 1;
  float mLostTime = 0.0f;
  bool mClosedByPlayer = false;

  eng::ShaderLibrary* mLibrary = nullptr;
  std::unique_ptr<eng::ViewDrawer> mDrawer;
  // The scratch targets of the post passes: the view keeps two of its size.
  std::shared_ptr<eng::Texture> mScratch[2];
  std::unique_ptr<eng::RenderTarget> mScratchTargets[2];
  bool mDrewNoise = false;
  int mDrawnPersons = 0;
  int mPersonsInPicture = 0;
  int mDrawnVehicles = 0;
  int mPostPasses = 0;
  // The fire effects drawn in one batch; the textures their layers use, kept while the view lives.
  std::vector<ParticleEffect*> mFireBatch;
  std::map<std::string, std::shared_ptr<eng::Texture>> mFireTextures;
};
