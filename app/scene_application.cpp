#include "app/scene_application.h"

#include <chrono>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "input/backend.h"
#include "input/inputmgr.h"

uint32_t AppSceneApplication::GetTickCount() const { return AppTickCount(); }

float AppSceneApplication::GetFrameTime() const { return gApp != nullptr ? gApp->GetTiming().GetFrameTime() : 0.0f; }

uint32_t AppTickCount() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool AppSceneApplication::GetMainView(SceneMainView& view) const {
  if (gApp == nullptr) return false;
  const eng::Camera& camera = gApp->GetMainCamera();
  view.position = camera.GetPosition();
  view.rotation = camera.GetRotation();
  gApp->GetMainContext().GetFinalFieldOfView(view.fovX, view.fovY);
  return true;
}

eng::Vec3 AppSceneApplication::GetAmbientColor() const {
  const RendererSetup* setup = RendererSetup::Get();
  const eng::DeferredRenderer* node = setup != nullptr ? setup->GetRendererNode() : nullptr;
  if (node == nullptr) return SceneApplication::GetAmbientColor();
  const eng::Color& c = node->GetAmbientColor();
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
}

void AppSceneApplication::SetLightningBrightness(float brightness) {
  if (gApp != nullptr) gApp->SetLightningIntensity(brightness);
}

void AppSceneApplication::SetDepthFog(bool on, const eng::Color& color, float start, float end) {
  if (RendererSetup* setup = RendererSetup::Get()) setup->SetDepthFog(on, color, start, end);
}

bool AppSceneApplication::IsKeyDown(int keyCode) const {
  InputManager* input = InputManager::Get();
  return input != nullptr && input->GetBackend().IsKeyDown(keyCode);
}
