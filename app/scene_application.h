// The application as the scene sees it (SceneApplication, game/scene/scene_seams.h): the frame
// time, a monotonic millisecond clock, the main camera and field of view, the renderer's
// ambient colour, the lightning brightness, the depth fog and the keyboard. The wiring installs
// one when it makes the scene.
#pragma once

#include "game/scene/scene_seams.h"

class TerrainHost;

// The system's millisecond tick count (steady clock), as seeds and the weather's flashes take it.
uint32_t AppTickCount();

class AppSceneApplication final : public SceneApplication {
 public:
  float GetFrameTime() const override;
  uint32_t GetTickCount() const override;
  bool GetMainView(SceneMainView& view) const override;
  // The main render context's view frustum (every sphere is in view without one).
  bool IsSphereInMainView(const eng::Vec3& centre, float radius) const override;
  eng::Vec3 GetAmbientColor() const override;
  void SetLightningBrightness(float brightness) override;
  void SetDepthFog(bool on, const eng::Color& color, float start, float end) override;
  bool IsKeyDown(int keyCode) const override;
  // The environment settings go to the renderer's set-up and the map's ground.
  void SetTerrainShaderParameters(const char* parameters) override;
  void SetToneMapping(float saturation, float contrast, float brightness) override;
  void SetGlow(bool on, float bias, float exponent, float scale, float blurOffset) override;
  void SetSunIntensity(float intensity) override;
  bool HasGradientPass() const override;
  void LoadAmbientGradient(const char* url) override;
  void LoadSunGradient(const char* url) override;
  void SetTerrainHeights(const uint16_t* heights, int width, int height) override;

  // A map is loaded while a game session or the editor exists, or after a map was opened
  // directly (until its ground is destroyed).
  bool IsMapLoaded() const override;
  // The configured screen resolution (r_xres x r_yres).
  void GetScreenSize(float& width, float& height) const override;
  // The base library's running flag is clear.
  bool IsShuttingDown() const override;
  // The main view's pick ray and projection (the selection rectangle).
  bool GetPickRay(float screenX, float screenY, eng::Vec3& origin, eng::Vec3& direction) const override;
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override;
  // The savegame file's writer and reader (app/savegame.cpp) for the scene's console commands.
  bool SaveGameToFile(const char* fileName) override;
  bool LoadGameFromFile(const char* fileName) override;

  // The ground the application keeps for the loaded map (null: none).
  void SetGround(TerrainHost* ground) { mGround = ground; }
  // A map was opened directly (its ground loads) or closed.
  void SetMapOpened(bool opened) { mMapOpened = opened; }
  bool IsMapOpened() const { return mMapOpened; }

 private:
  TerrainHost* mGround = nullptr;
  bool mMapOpened = false;
};

// The scene lighting's sun handler: hands the day fraction, the sun's position and the light's
// direction to the renderer's time of day (nothing before the renderer is set up).
void AppApplySunState(float dayFraction, const eng::Vec4& sunPosition, const eng::Vec4& sunDirection, int32_t hour,
                      int32_t minute, int32_t second);
