// The object lights in the running program: the light batcher the lights register their pieces
// with, the context they read (installed with the scene, filled from the scene and the
// application every frame) and the renderer's pass that draws the batches.
//
// Order with the scene: Install before the scene's objects exist; every frame BeginFrame before
// the scene's update (the lights switch and fill by what it holds) and Build after it; at the
// end RemovePass, then the scene is deleted (its lights leave the batcher), then Uninstall.
#pragma once

#include "engine/camera.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"

class EScene;
class LightGeometryPass;
namespace eng {
class DeferredRenderer;
}

class AppSceneLights {
 public:
  // What the context takes from the application for a frame: the main camera and, when the
  // main render context has one, its view frustum; the running time in seconds.
  struct View {
    eng::Vec3 cameraPosition;
    eng::Mat3 cameraRotation;
    bool hasFrustum = false;
    eng::Frustum frustum;
    double runningTime = 0.0;
  };

  AppSceneLights() = default;
  AppSceneLights(const AppSceneLights&) = delete;
  AppSceneLights& operator=(const AppSceneLights&) = delete;
  ~AppSceneLights();

  // Installs the context (lights made from now on register with the batcher) and adds the
  // drawing pass to the renderer node, when there is one.
  void Install(eng::DeferredRenderer* node);
  // Takes the drawing pass out of the renderer node, when that is still the node it was added
  // to (a renderer shut down meanwhile took its components with it).
  void RemovePass(eng::DeferredRenderer* node);
  // Uninstalls the context once the scene's lights are gone.
  void Uninstall();
  bool IsInstalled() const { return GetLightContext() == &mContext; }

  // The frame's context: the scene's lighting, clock, session and editor, and the view.
  void BeginFrame(EScene& scene, const View& view);
  // The application's view for BeginFrame (the main camera and context of gApp).
  static View ApplicationView();
  // Refills the batches from the visible lights, after the lights' per-frame step.
  void Build() { mBatcher.Build(); }

  LightBatcher& GetBatcher() { return mBatcher; }
  const LightContext& GetContext() const { return mContext; }
  // The drawing pass while it is in a renderer node, else null.
  LightGeometryPass* GetPass() const { return mPass; }

 private:
  LightBatcher mBatcher;
  LightContext mContext;
  eng::DeferredRenderer* mNode = nullptr;
  LightGeometryPass* mPass = nullptr;
};
