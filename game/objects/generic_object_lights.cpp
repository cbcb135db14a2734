// The lights of a game object: the instances built from the prototype's light definitions for
// the object's burn state, the per-identifier on/off choices that survive a rebuild, the
// switching by identifier and by light type (brake, blue, head and special lights, traffic
// lamps, blinkers) with the switches a host queues for its peers.
#include <algorithm>

#include "baselib/blstring.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_seams.h"

namespace {

// The folder of the lightmap pictures the editor checks.
constexpr const char* kLightmapFolder = "mod:/Textures/lightmaps/";

// Morning and evening switching hours of lights that shine at night.
constexpr int32_t kMorningHour = 7;
constexpr int32_t kEveningHour = 19;

BLString PrototypeName(const Prototype* prototype) {
  return prototype != nullptr ? prototype->mName.ToNarrow() : BLString();
}

const char* LightsText(const BLString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// A lightmap name from the prototype that leaves its device is refused (false: the light gets
// no instance) before any file name is built from it. In the editor a missing picture is named;
// its light is built all the same.
bool AcceptLightmap(const PrototypeLight& light, const Prototype* prototype, bool editor) {
  const char* name = LightsText(light.lightmap);
  if (!BLPathStaysInDevice(name)) {
    BLConsolePrintf("?Lightmap name leaves its device: %s, prototype: %s", name, LightsText(PrototypeName(prototype)));
    return false;
  }
  if (!editor) return true;
  const BLString url = BLString(kLightmapFolder) + light.lightmap;
  if (!BLFileSystem::Exists(url.ToWide().GetText()))
    BLConsolePrintf("Missing lightmap texture %s, prototype: %s", name, LightsText(PrototypeName(prototype)));
  return true;
}

bool IsTrafficLamp(int32_t type) { return type == LT_TRAFFIC_GREEN || type == LT_TRAFFIC_YELLOW || type == LT_TRAFFIC_RED; }
bool IsBlinker(int32_t type) { return type == LT_BLINKER_LEFT || type == LT_BLINKER_RIGHT; }

int32_t TypeOf(const ELight& light) {
  return light.GetDescription() != nullptr ? light.GetDescription()->lightType : LT_STANDARD;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Building
// ------------------------------------------------------------------------------------------

void EGenericObject::RebuildLights() {
  const std::vector<PrototypeLight*> none;
  const std::vector<PrototypeLight*>& definitions = mPrototype != nullptr ? mPrototype->mLights : none;
  // 1. The on/off choices follow the prototype's identifiers: new identifiers start on, the
  // choices of the identifiers that remain are kept.
  const int count = static_cast<int>(definitions.size());
  if (count > mLightStates.GetCount()) {
    for (const PrototypeLight* definition : definitions)
      if (definition != nullptr && mLightStates.Find(definition->id) == nullptr) mLightStates.Insert(definition->id, 1);
  } else if (count < mLightStates.GetCount()) {
    BLMapTree<int32_t, uint8_t> kept;
    for (const PrototypeLight* definition : definitions) {
      if (definition == nullptr || kept.Find(definition->id) != nullptr) continue;
      const auto* old = mLightStates.Find(definition->id);
      kept.Insert(definition->id, old != nullptr ? old->mValue : 1);
    }
    mLightStates.Clear();
    for (auto* node = kept.First(); node != nullptr; node = kept.Next(node)) mLightStates.Insert(node->mKey, node->mValue);
  }

  // 2. The switching minutes and the flashing offset, drawn once for the object. An object
  // whose prototype has no lights draws nothing: the numbers only feed the lights, and the
  // game's other random sequences stay as they were.
  int32_t morningMinute = 0, eveningMinute = 0;
  float timeOffset = 0.0f;
  if (count > 0) {
    morningMinute = BLRand15() % 60;
    eveningMinute = BLRand15() % 60;
    if (mKind == AK_VEHICLE) timeOffset = static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max);
  }

  // 3. One instance per definition that exists in the object's burn state.
  for (ELight* light : mLights) delete light;
  mLights.clear();
  const bool editor = GetSceneEditor().Exists();
  const int32_t off[3] = {kMorningHour, morningMinute, 0};
  const int32_t on[3] = {kEveningHour, eveningMinute, 0};
  for (const PrototypeLight* definition : definitions) {
    if (definition == nullptr || (definition->burnStatus & mObjectState) == 0) continue;
    if (!AcceptLightmap(*definition, mPrototype, editor)) continue;
    auto* light = new ELight(this, definition);
    light->SetSwitchTimes(off, on);
    light->SetTimeOffset(timeOffset);
    const auto* choice = mLightStates.Find(definition->id);
    if (choice != nullptr && choice->mValue == 0) light->SetOn(false);
    mLights.push_back(light);
  }
  // 4. At the object.
  PlaceLights();
  mHasLights = !mLights.empty();
}

void EGenericObject::DestroyLights() {
  for (ELight* light : mLights) delete light;
  mLights.clear();
  mHasLights = false;
  for (auto* node = mLightStates.First(); node != nullptr; node = mLightStates.Next(node)) node->mValue = 0;
}

void EGenericObject::PlaceLights() {
  const eng::Vec4 position{mPosition.x, mPosition.y, mPosition.z, 1.0f};
  for (ELight* light : mLights) {
    light->SetPosition(position);
    light->SetRotation(mRotation);
  }
}

void EGenericObject::HideLights() {
  for (ELight* light : mLights) light->SetOn(false);
}

void EGenericObject::ShowLights() {
  for (ELight* light : mLights) {
    const auto* choice = light->GetDescription() != nullptr ? mLightStates.Find(light->GetDescription()->id) : nullptr;
    light->SetOn(choice == nullptr || choice->mValue != 0);
  }
}

void EGenericObject::RefreshLights(bool force) {
  if (!force && InGame() && mEntity != nullptr && !IsGridVisible()) return;
  if (mPrototype == nullptr || mPrototype->mLights.empty()) return;
  // The instances point into the prototype's definitions: a definition the editor removed
  // (even when another took its place and the count stayed) means a rebuild before any use.
  bool current = static_cast<int>(mPrototype->mLights.size()) == mLightStates.GetCount();
  for (const ELight* light : mLights) {
    if (!current) break;
    current = std::find(mPrototype->mLights.begin(), mPrototype->mLights.end(), light->GetDescription()) !=
              mPrototype->mLights.end();
  }
  if (!current) RebuildLights();
  for (ELight* light : mLights) light->Update();
}

// ------------------------------------------------------------------------------------------
// Switching by identifier
// ------------------------------------------------------------------------------------------

void EGenericObject::SetLightStatus(int32_t lightId, bool on) {
  for (ELight* light : mLights)
    if (light->GetDescription() != nullptr && light->GetDescription()->id == lightId) light->SetOn(on);
  if (auto* node = mLightStates.Find(lightId)) {
    node->mValue = on ? 1 : 0;
  } else {
    mLightStates.Insert(lightId, on ? 1 : 0);
  }
}

void EGenericObject::SwitchAllLightsOn() { SwitchAllLights(true); }
void EGenericObject::SwitchAllLightsOff() { SwitchAllLights(false); }

void EGenericObject::SwitchAllLights(bool on) {
  for (ELight* light : mLights) {
    light->SetOn(on);
    if (light->GetDescription() == nullptr) continue;
    const int32_t id = light->GetDescription()->id;
    if (auto* node = mLightStates.Find(id)) {
      node->mValue = on ? 1 : 0;
    } else {
      mLightStates.Insert(id, on ? 1 : 0);
    }
  }
}

// ------------------------------------------------------------------------------------------
// Switching by light type
// ------------------------------------------------------------------------------------------

void EGenericObject::SetLightTypeStatus(int32_t type, bool on) {
  bool matched = false;
  for (ELight* light : mLights) {
    if (TypeOf(*light) != type) continue;
    matched = true;
    switch (type) {
      case LT_BRAKELIGHT: light->SetBrakeOn(on); break;
      case LT_BLUELIGHT: light->SetBlueOn(on); break;
      case LT_HEADLIGHT: light->SetHeadlightsOn(on); break;
      case LT_SPECIAL: light->SetSpecialOn(on); break;
      default: break;
    }
  }
  if (!matched || !GetSceneGameSession().IsHostingPeers()) return;
  MarkChanged();
  mLightChanges.push_back({static_cast<uint8_t>(type), static_cast<uint8_t>(on ? 1 : 0)});
}

void EGenericObject::SetBrakeLights(bool on) { SetLightTypeStatus(LT_BRAKELIGHT, on); }
void EGenericObject::SetBlueLights(bool on) { SetLightTypeStatus(LT_BLUELIGHT, on); }
void EGenericObject::SetHeadlights(bool on) { SetLightTypeStatus(LT_HEADLIGHT, on); }
void EGenericObject::SetSpecialLights(bool on) { SetLightTypeStatus(LT_SPECIAL, on); }

bool EGenericObject::IsBrakeLightOn() const {
  for (const ELight* light : mLights)
    if (TypeOf(*light) == LT_BRAKELIGHT && light->IsBrakeOn()) return true;
  return false;
}

bool EGenericObject::IsBlueLightOn() const {
  for (const ELight* light : mLights)
    if (TypeOf(*light) == LT_BLUELIGHT && light->IsBlueOn()) return true;
  return false;
}

bool EGenericObject::IsSpecialLightOn() const {
  for (const ELight* light : mLights)
    if (TypeOf(*light) == LT_SPECIAL) return light->IsSpecialOn();
  return false;
}

void EGenericObject::SetTrafficLamps(int32_t mode) {
  for (ELight* light : mLights)
    if (IsTrafficLamp(TypeOf(*light))) light->SetTrafficState(mode);
}

void EGenericObject::SetBlinkers(int32_t mode) {
  for (ELight* light : mLights)
    if (IsBlinker(TypeOf(*light))) light->SetBlinkerState(mode);
}

int32_t EGenericObject::GetBlinkers() const {
  for (const ELight* light : mLights)
    if (IsBlinker(TypeOf(*light))) return light->GetBlinkerState();
  return 0;
}

void EGenericObject::SetLightsFlag(bool value) {
  for (ELight* light : mLights) light->SetHouseFlag(value);
}

bool EGenericObject::HasContainerVolume() const { return mPrototype != nullptr && mPrototype->mContainerVolume != nullptr; }
