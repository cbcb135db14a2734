// --- video/render view ---
// The render view of guilab, the gallery layout and the GUI tests: a UIRenderView
// ("UITestCubeView", layout tag "TestCubeView") showing the terracotta test cube
// ("models/testscene/box.glb") from above and in front, turned by "angle" degrees about its
// upright axis, on the view's transparent background.
#pragma once

#include <memory>

#include "ui/render_view.h"

namespace eng {
class Model;
class Technique;
}  // namespace eng

class GuilabCubeView : public UIRenderView {
 public:
  GuilabCubeView();
  ~GuilabCubeView() override;
  const char* GetTypeName() const override { return "UITestCubeView"; }
  // "angle" (degrees) on the element's own tag.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // The view's targets, the camera looking at the cube, and while the drawing device is
  // available the model and the technique.
  bool PostLoad() override;
  void RenderContents() override;

  void SetAngle(float degrees) { mAngle = degrees; }
  // Frames in which the cube was drawn (none without the device or the model).
  int GetCubeDraws() const { return mCubeDraws; }

 private:
  float mAngle = 30.0f;
  std::shared_ptr<eng::Model> mModel;
  std::shared_ptr<eng::Technique> mTechnique;
  int mCubeDraws = 0;
};

// Registers "UITestCubeView" when it is missing.
void GuilabRegisterCubeView();
