// The parts of the scene's frame step that drive the weather, liquids, drone scans and houses,
// and the weather's console command.
#include <cstdlib>
#include <vector>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "game/actors/drone_scan.h"
#include "game/actors/liquid.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/voice_grid.h"
#include "game/scene/weather.h"
#include "input/devices.h"

namespace {

// "weather_setfogintensity VALUE": the fog's intensity; text that is no number gives 0.
bool SetFogIntensityCommand(const BLString& args) {
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mFog) scene->mFog->SetIntensity(static_cast<float>(std::atof(args.GetText())));
  return true;
}

BLConsoleCommand gSetFogIntensityCommand("weather_setfogintensity", SetFogIntensityCommand);

}  // namespace

void EScene::UpdateOpenHouses() {
  mOpenHouses.SetIterating(true);
  for (auto* node = mOpenHouses.First(); node != nullptr; node = mOpenHouses.Next(node))
    if (node->mValue != nullptr && IsGameObjectKind(node->mValue->GetKind()))
      static_cast<EGenericObject*>(node->mValue)->UpdateHouseFrame();
  mOpenHouses.SetIterating(false);
}

void EScene::UpdateLiquids() {
  // Each liquid's render state and the camera position its surface reflects.
  mLiquids.SetIterating(true);
  for (auto* node = mLiquids.First(); node != nullptr; node = mLiquids.Next(node))
    if (auto* liquid = dynamic_cast<Liquid*>(node->mValue)) liquid->UpdateCamera();
  mLiquids.SetIterating(false);
}

void EScene::AddDroneScanEffect(DroneScanEffect* effect) {
  if (effect == nullptr) return;
  for (const DroneScanEffect* listed : mDroneScanEffects)
    if (listed == effect) return;
  mDroneScanEffects.push_back(effect);
}

void EScene::RemoveDroneScanEffect(DroneScanEffect* effect) {
  std::erase(mDroneScanEffects, effect);
}

void EScene::UpdateDroneScanEffects() {
  for (DroneScanEffect* effect : mDroneScanEffects) {
    effect->Update();
    effect->UpdateSound();
  }
}

void EScene::DrawDebugPass() {
  // The enterable houses' door axes and parking places and the vehicles' part axes, in the
  // editor while "s_debug" is on.
  if (!s_debug.GetBool() || !GetSceneEditor().Exists()) return;
  for (auto* node = mOpenHouses.First(); node != nullptr; node = mOpenHouses.Next(node))
    if (IsGameObjectKind(node->mValue->GetKind())) static_cast<const EGenericObject*>(node->mValue)->DrawDebug();
  // The vehicles' fire objects and the axes of their door, wheel and superstructure parts.
  for (auto* node = mVehicles.First(); node != nullptr; node = mVehicles.Next(node))
    if (IsGameObjectKind(node->mValue->GetKind())) static_cast<const EGenericObject*>(node->mValue)->DrawDebug();
}

WeatherFrame EScene::MakeWeatherFrame() {
  const SceneApplication& application = GetSceneApplication();
  const SceneGameSession& session = GetSceneGameSession();
  WeatherFrame frame;
  frame.frameTime = application.GetFrameTime();
  frame.now = application.GetTickCount();
  SceneMainView view;
  if (application.GetMainView(view)) {
    frame.cameraPosition = view.position;
    frame.cameraRotation = view.rotation;
    frame.fovX = view.fovX;
    frame.fovY = view.fovY;
  }
  frame.ambient = application.GetAmbientColor();
  frame.sessionExists = session.Exists();
  frame.paused = frame.sessionExists && session.IsPaused();
  frame.freezeKey = application.IsKeyDown(kKeyInsert);
  frame.grid = &mGrid;
  frame.wind = mWind.get();
  frame.hail = mHail.get();
  frame.snow = mSnow.get();
  frame.storm = mStorm.get();
  return frame;
}

void EScene::UpdateWeather() {
  const WeatherFrame frame = MakeWeatherFrame();
  mRain->Update(frame);
  mHail->Update(frame);
  mMeteor->Update(frame);
  mSnow->Update(frame);
  mFlash->Update(frame);
  mStorm->Update(frame);
  mFog->Update();
}
