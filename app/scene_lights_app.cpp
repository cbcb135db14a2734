/*
 * Connects the scene's lights to the renderer through one batcher and one context, both owned by
 * AppSceneLights. Install publishes the context's address, so the object must stay in place while
 * it is installed. BeginFrame then refills that context each frame from the scene and a View,
 * which ApplicationView can supply.
 */
#include "app/scene_lights_app.h"

#include <memory>

#include "app/engine_app.h"
#include "engine/render/deferred_renderer.h"
#include "game/scene/escene.h"
#include "game/scene/light_render.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"

AppSceneLights::~AppSceneLights() { Uninstall(); }

void AppSceneLights::Install(eng::DeferredRenderer* node) {
  // Keeps a repeated Install on the same node from adding a second pass.
  RemovePass(node);
  mContext = LightContext();
  mContext.batcher = &mBatcher;
  // A light that outlives its actor is found again by identifier, through the scene.
  mContext.findActor = [](int32_t id) -> Actor* {
    EScene* scene = EScene::Get();
    return scene != nullptr ? scene->FindActor(id) : nullptr;
  };
  SetLightContext(&mContext);
  if (node != nullptr) {
    mPass = node->Add(std::make_unique<LightGeometryPass>(mBatcher));
    mNode = mPass != nullptr ? node : nullptr;
  }
}

void AppSceneLights::RemovePass(eng::DeferredRenderer* node) {
  // The stored node is only compared, never dereferenced, because it may already be gone.
  if (node != nullptr && node == mNode && mPass != nullptr) node->RemoveComponent(mPass);
  mNode = nullptr;
  mPass = nullptr;
}

void AppSceneLights::Uninstall() {
  // A context installed by someone else stays in place.
  if (GetLightContext() == &mContext) SetLightContext(nullptr);
  mContext.lighting = nullptr;
}

void AppSceneLights::BeginFrame(EScene& scene, const View& view) {
  // Borrowed from the scene, hence Uninstall clears it.
  mContext.lighting = scene.mSun.get();
  const SceneTime& time = scene.GetTimeOfDay();
  mContext.hour = time.hour;
  mContext.minute = time.minute;
  mContext.second = time.second;
  const SceneGameSession& session = GetSceneGameSession();
  mContext.gameSession = session.Exists();
  mContext.sessionTickLength = session.Exists() ? session.GetTickLength() : 0.0f;
  mContext.editor = GetSceneEditor().Exists();
  mContext.cameraPosition = view.cameraPosition;
  mContext.cameraRotation = view.cameraRotation;
  mContext.hasView = view.hasFrustum;
  // Without a frustum the previous one remains here, so hasView must be checked first.
  if (view.hasFrustum) mContext.view.SetFromFrustum(view.frustum);
  mContext.runningTime = view.runningTime;
}

AppSceneLights::View AppSceneLights::ApplicationView() {
  View view;
  if (gApp == nullptr) return view;
  const eng::Camera& camera = gApp->GetMainCamera();
  view.cameraPosition = camera.GetPosition();
  view.cameraRotation = camera.GetRotation();
  view.hasFrustum = gApp->GetMainContext().GetViewFrustum(view.frustum);
  view.runningTime = gApp->GetTimer().GetTime();
  return view;
}
