/*
 * Answers the scene's questions about time, camera, keys and screen from the application's global
 * objects, and passes its environment settings on to the renderer set-up, the time of day and the
 * map's ground. The global objects are looked up afresh at each call, while the ground is the
 * pointer last given to SetGround. Where the code finds one of them absent, a query returns a
 * fallback and a setting is dropped, not kept for later. AppTickCount and AppApplySunState stand
 * outside the class, and the game session's host reads the same tick count.
 */
#include "app/scene_application.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_hooks.h"
#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "app/savegame.h"
#include "app/utility_engine.h"
#include "baselib/system.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/terrain.h"
#include "game/scene/terrain_host.h"
#include "input/backend.h"
#include "input/inputmgr.h"

uint32_t AppSceneApplication::GetTickCount() const { return AppTickCount(); }

float AppSceneApplication::GetFrameTime() const { return gApp != nullptr ? gApp->GetTiming().GetFrameTime() : 0.0f; }

uint32_t AppTickCount() {
  // The application timer's clock: the steady clock, or the stepped clock of fixed frame steps,
  // under which every frame lasts the same on any machine, so that the objects' per-frame step
  // (and all that follows it) repeats from run to run. Rounded to the nearest millisecond: a
  // stepped clock's sums then give whole, equal steps.
  const double seconds = gApp != nullptr ? gApp->GetTimer().GetTickCount() : eng::SystemClock().Now();
  // A negative time counts as 0, since -0.001 s would otherwise turn into 4294967295. The result
  // keeps the low 32 bits, so after about 49.7 days it starts again at 0 (4294967.296 s gives 0);
  // take intervals as uint32_t differences, which stay right across that wrap.
  return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(std::max(seconds, 0.0) * 1000.0)));
}

void AppSceneApplication::GetScreenSize(float& width, float& height) const {
  // Both variables are read at each call, so a changed resolution setting shows in the next
  // answer.
  width = static_cast<float>(r_xres.GetInt());
  height = static_cast<float>(r_yres.GetInt());
}

bool AppSceneApplication::IsShuttingDown() const { return !BLSystem::IsRunning(); }

bool AppSceneApplication::GetPickRay(float screenX, float screenY, eng::Vec3& origin, eng::Vec3& direction) const {
  return MainViewPickRay(screenX, screenY, origin, direction);
}

bool AppSceneApplication::ProjectToScreen(const eng::Vec3& world, float& x, float& y) const {
  return MainViewProject(world, x, y);
}

bool AppSceneApplication::IsMapLoaded() const {
  const AppHooks& hooks = GetAppHooks();
  // With the hook that WireGameSession installs, a campaign mission still waiting to start already
  // counts as a loaded map.
  return mMapOpened || AskHook(false, hooks.game.exists) || AskHook(false, hooks.editor.exists);
}

bool AppSceneApplication::GetMainView(SceneMainView& view) const {
  // On false the caller's view is left untouched, so the result has to be checked before its
  // fields are used.
  if (gApp == nullptr) return false;
  const eng::Camera& camera = gApp->GetMainCamera();
  view.position = camera.GetPosition();
  view.rotation = camera.GetRotation();
  gApp->GetMainContext().GetFinalFieldOfView(view.fovX, view.fovY);
  return true;
}

bool AppSceneApplication::IsSphereInMainView(const eng::Vec3& centre, float radius) const {
  eng::Frustum frustum;
  // Without a frustum the answer is true, so that a caller which skips unseen objects skips none.
  if (gApp == nullptr || !gApp->GetMainContext().GetViewFrustum(frustum)) return true;
  return frustum.OverlapsSphere(centre, radius);
}

eng::Vec3 AppSceneApplication::GetAmbientColor() const {
  const RendererSetup* setup = RendererSetup::Get();
  const eng::DeferredRenderer* node = setup != nullptr ? setup->GetRendererNode() : nullptr;
  if (node == nullptr) return SceneApplication::GetAmbientColor();
  const eng::Color& c = node->GetAmbientColor();
  // Scales the renderer's 0 to 255 channels to the scene's 0 to 1: a channel of 51 becomes 0.2.
  // Alpha is left out.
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

void AppSceneApplication::SetTerrainShaderParameters(const char* parameters) {
  if (mGround == nullptr || parameters == nullptr) return;
  float exponent = 0.0f, multiplier = 0.0f;
  // Both numbers must be present, in this order and with this spelling: "specexp=20;specmul=0.5"
  // gives 20 and 0.5, while "specexp=20" alone converts one value and leaves the terrain as it
  // was. Text after the second number is ignored.
  if (std::sscanf(parameters, "specexp=%f;specmul=%f", &exponent, &multiplier) != 2) return;
  BaseTerrain& terrain = mGround->GetTerrain();
  terrain.SetSpecular(exponent, multiplier);
  terrain.ApplyShaderParameters();
}

void AppSceneApplication::SetToneMapping(float saturation, float contrast, float brightness) {
  if (RendererSetup* setup = RendererSetup::Get()) setup->SetToneMapping(saturation, contrast, brightness);
}

void AppSceneApplication::SetGlow(bool on, float bias, float exponent, float scale, float blurOffset) {
  if (RendererSetup* setup = RendererSetup::Get()) setup->SetGlow(on, bias, exponent, scale, blurOffset);
}

void AppSceneApplication::SetSunIntensity(float intensity) {
  if (RendererSetup* setup = RendererSetup::Get()) setup->SetSunIntensity(intensity);
}

bool AppSceneApplication::HasGradientPass() const {
  const RendererSetup* setup = RendererSetup::Get();
  // The gradient loaders and AppApplySunState test this same condition, so while it is false their
  // calls have no effect.
  return setup != nullptr && setup->GetTimeOfDay() != nullptr;
}

void AppSceneApplication::LoadAmbientGradient(const char* url) {
  const RendererSetup* setup = RendererSetup::Get();
  if (setup != nullptr && setup->GetTimeOfDay() != nullptr && url != nullptr)
    setup->GetTimeOfDay()->SetAmbientGradient(BLWString(url));
}

void AppSceneApplication::LoadSunGradient(const char* url) {
  const RendererSetup* setup = RendererSetup::Get();
  if (setup != nullptr && setup->GetTimeOfDay() != nullptr && url != nullptr)
    setup->GetTimeOfDay()->SetSunGradient(BLWString(url));
}

void AppSceneApplication::SetTerrainHeights(const uint16_t* heights, int width, int height) {
  // A null array or an empty grid never reaches the terrain, whose present heights then stay.
  if (mGround != nullptr && heights != nullptr && width > 0 && height > 0)
    mGround->GetTerrain().SetHeights(heights, width, height);
}

// The unnamed parameters are the hour, minute and second of the handler's signature; the sky takes
// its time from dayFraction alone.
void AppApplySunState(float dayFraction, const eng::Vec4& sunPosition, const eng::Vec4& sunDirection, int32_t, int32_t,
                      int32_t) {
  const RendererSetup* setup = RendererSetup::Get();
  if (setup == nullptr || setup->GetTimeOfDay() == nullptr) return;
  const float position[4] = {sunPosition.x, sunPosition.y, sunPosition.z, sunPosition.w};
  const float direction[4] = {sunDirection.x, sunDirection.y, sunDirection.z, sunDirection.w};
  // The sky follows the clock between the scene's sunrise and sunset.
  double sunrise = 0.0, sunset = 0.0;
  ESceneLighting::GetSunHours(sunrise, sunset);
  setup->GetTimeOfDay()->SetSunHours(static_cast<float>(sunrise), static_cast<float>(sunset));
  setup->GetTimeOfDay()->SetSunState(dayFraction, position, direction, 0.0f, 0.0f, 0.0f);
}

// No comment is passed on, so the file gets the default one.
bool AppSceneApplication::SaveGameToFile(const char* fileName) { return SaveGameNarrow(fileName); }

bool AppSceneApplication::LoadGameFromFile(const char* fileName) { return LoadGameNarrow(fileName); }
