// The application as the scene sees it (SceneApplication, game/scene/scene_seams.h): the frame
// time, a monotonic millisecond clock, the main camera and field of view, the renderer's
// ambient colour, the lightning brightness, the depth fog and the keyboard. The wiring installs
// one when it makes the scene.
#pragma once

#include "game/scene/scene_seams.h"

// The system's millisecond tick count (steady clock), as seeds and the weather's flashes take it.
uint32_t AppTickCount();

class AppSceneApplication final : public SceneApplication {
 public:
  float GetFrameTime() const override;
  uint32_t GetTickCount() const override;
  bool GetMainView(SceneMainView& view) const override;
  eng::Vec3 GetAmbientColor() const override;
  void SetLightningBrightness(float brightness) override;
  void SetDepthFog(bool on, const eng::Color& color, float start, float end) override;
  bool IsKeyDown(int keyCode) const override;
};
