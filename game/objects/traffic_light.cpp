// Traffic lights: the set-up of a light from its name at the start of a game, its stop line
// (a virtual object whose terrain class lets vehicles pass or stops them), the cycle green,
// yellow, red with the hand-over of green to the next phase of its group, and blinking.
#include "game/objects/traffic_light.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/console.h"
#include "game/actors/virtual_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr const char* kPassable = "Road";
constexpr const char* kStopping = "TLRed";
// Lamp modes.
constexpr int32_t kLampDark = 0;
constexpr int32_t kLampGreen = 1;
constexpr int32_t kLampYellow = 2;
constexpr int32_t kLampRed = 3;
// Traffic states.
constexpr int32_t kGreen = 0;
constexpr int32_t kYellow = 1;
constexpr int32_t kRed = 2;
constexpr int32_t kBlinking = 3;

BLString Lower(const BLString& text) {
  BLString lower(text.GetText() != nullptr ? text.GetText() : "");
  lower.MakeLower();
  return lower;
}

// The stop line takes the class, and the route finder learns of it.
void SetStopLineClass(VirtualObject* stopLine, const char* name) {
  if (stopLine == nullptr) return;
  stopLine->AddTerrainClass(BLString(name));
  GetSceneRouteFinder().UpdateTerrainClass(stopLine);
}

// Set while a map shown without a running game sets up or steps its traffic lights: the crossings
// run there as on the host of a game, on the shown map's own tick clock.
bool gTrafficOnShownMap = false;

struct TrafficShownMapScope {
  TrafficShownMapScope() { gTrafficOnShownMap = true; }
  ~TrafficShownMapScope() { gTrafficOnShownMap = false; }
  TrafficShownMapScope(const TrafficShownMapScope&) = delete;
  TrafficShownMapScope& operator=(const TrafficShownMapScope&) = delete;
};

// A light takes part in its crossing's cycle while it is in the scene and shown.
bool TakesPart(const EGenericObject* light) { return light != nullptr && !light->IsHidden(); }

// The phase after `phase` that has a member taking part, wrapping to the lowest; `phase` itself
// when the group has no other such member.
int32_t NextPhaseWithMember(const TrafficLightGroup& group, int32_t phase) {
  auto* lowest = group.mPhases.First();
  for (auto* node = lowest; node != nullptr; node = group.mPhases.Next(node))
    if (node->mKey > phase && TakesPart(node->mValue)) return node->mKey;
  for (auto* node = lowest; node != nullptr; node = group.mPhases.Next(node))
    if (TakesPart(node->mValue)) return node->mKey;
  return phase;
}

// The light of the active phase left the crossing: removed (the group no longer holds it) or
// hidden. A hidden one ends its phase red, so that shown again it waits for its turn, but its
// stop line lets traffic through: nobody sees it. Green goes on at once to the next phase with a
// light, or the crossing rests when none is left.
void HandOnGreen(TrafficLightGroup& group, EGenericObject* leaving) {
  if (leaving != nullptr) {
    if (leaving->mTrafficState != kRed) leaving->SwitchTrafficRed();
    SetStopLineClass(leaving->GetTrafficStopLine(), kPassable);
  }
  const int32_t next = NextPhaseWithMember(group, group.mActivePhase);
  const auto* node = group.mPhases.Find(next);
  if (node == nullptr || !TakesPart(node->mValue)) return;
  group.mActivePhase = next;
  node->mValue->SwitchTrafficGreen();
}

}  // namespace

bool ParseTrafficLightName(const char* name, TrafficLightName& out) {
  if (name == nullptr) return false;
  const BLString lower = Lower(BLString(name));
  if (std::strncmp(lower.GetText(), "traffic_", 8) != 0) return false;
  TrafficLightName read;
  if (std::sscanf(lower.GetText(), "traffic_%i_%i_%i", &read.group, &read.phase, &read.duration) != 3) return false;
  out = read;
  return true;
}

// ------------------------------------------------------------------------------------------
// Set-up
// ------------------------------------------------------------------------------------------

void EGenericObject::SetupTrafficLight() {
  if (!InGame() && !gTrafficOnShownMap) return;
  TrafficLightName parsed;
  if (!ParseTrafficLightName(GetName().GetText(), parsed)) return;
  mTrafficPhaseDuration = static_cast<float>(parsed.duration);
  mTrafficLightGroup = parsed.group;
  mTrafficLightPhase = parsed.phase;

  if (parsed.group == 0) {
    // A blinking light of no group: no stop line, ticked by the object itself.
    mTrafficState = kBlinking;
    SetTrafficLamps(kLampYellow);
    mTrafficBlink = true;
    mTrafficTimer = kTrafficBlinkTime;
    return;
  }
  const bool first = parsed.phase == 1;
  mTrafficState = first ? kGreen : kRed;
  SetTrafficLamps(first ? kLampGreen : kLampRed);

  EScene* scene = EScene::Get();
  const BLString wanted = BLString::FromFormat("traffic_%i_%i", parsed.group, parsed.phase);
  mTrafficStopLineId = -1;
  if (scene != nullptr) {
    for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
      auto* zone = dynamic_cast<VirtualObject*>(node->mValue);
      if (zone == nullptr || Lower(zone->GetName()) != wanted) continue;
      mTrafficStopLineId = zone->GetId();
      SetStopLineClass(zone, first ? kPassable : kStopping);
      break;
    }
  }
  if (mTrafficStopLineId == -1)
    BLConsolePrintf("No virtual object with name %s found for traffic light", wanted.GetText());
  mTrafficTimer = mTrafficPhaseDuration;

  // The group keeps the first light filed under a phase.
  if (scene == nullptr) return;
  TrafficLightGroup initial;
  initial.mPhases.Insert(parsed.phase, this);
  TrafficLightGroup* group = scene->GetTrafficLightGroup(parsed.group, initial);
  if (group->mPhases.Find(parsed.phase) == nullptr) group->mPhases.Insert(parsed.phase, this);
}

void EGenericObject::LeaveTrafficLightGroup() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // A light that goes stops nobody any more (unless the whole scene goes with its stop lines).
  if (!scene->mClearing) SetStopLineClass(GetTrafficStopLine(), kPassable);
  // Every group is searched, not only the one the light names now: no group may keep a light
  // that is gone, whatever filed it.
  std::vector<BLMapTree<int32_t, EGenericObject*>::Node*> mine;
  for (auto* entry = scene->mTrafficLightGroups.First(); entry != nullptr; entry = scene->mTrafficLightGroups.Next(entry)) {
    TrafficLightGroup& group = entry->mValue;
    mine.clear();
    for (auto* node = group.mPhases.First(); node != nullptr; node = group.mPhases.Next(node))
      if (node->mValue == this) mine.push_back(node);
    for (auto* node : mine) group.mPhases.RemoveNode(node);
  }
}

VirtualObject* EGenericObject::GetTrafficStopLine() const {
  if (mTrafficStopLineId < 0) return nullptr;
  EScene* scene = EScene::Get();
  return scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(mTrafficStopLineId)) : nullptr;
}

// ------------------------------------------------------------------------------------------
// The three switches
// ------------------------------------------------------------------------------------------

void EGenericObject::SwitchTrafficGreen() {
  mTrafficState = kGreen;
  SetTrafficLamps(kLampGreen);
  SetStopLineClass(GetTrafficStopLine(), kPassable);
  mTrafficTimer = mTrafficPhaseDuration;
}

bool IsTrafficLightBlinking(const EGenericObject& light) { return light.mTrafficState == kBlinking; }

void EGenericObject::SwitchTrafficRed() {
  mTrafficState = kRed;
  SetTrafficLamps(kLampRed);
  SetStopLineClass(GetTrafficStopLine(), kStopping);
  mTrafficTimer = mTrafficPhaseDuration;
}

void EGenericObject::SwitchTrafficBlinking() {
  mTrafficState = kBlinking;
  SetTrafficLamps(kLampYellow);
  mTrafficBlink = true;
  mTrafficTimer = kTrafficBlinkTime;
  SetStopLineClass(GetTrafficStopLine(), kPassable);
}

// ------------------------------------------------------------------------------------------
// The cycle
// ------------------------------------------------------------------------------------------

void EGenericObject::UpdateTrafficLight() {
  const SceneGameSession& session = GetSceneGameSession();
  if (!session.Exists() && !gTrafficOnShownMap) return;
  const float step = session.GetTickLength();
  auto blink = [this] {
    mTrafficBlink = !mTrafficBlink;
    SetTrafficLamps(mTrafficBlink ? kLampYellow : kLampDark);
    mTrafficTimer = kTrafficBlinkTime;
  };
  // A client mirrors the host's states and animates only the blinking.
  if (IsClientSession(session)) {
    mTrafficTimer -= step;
    if (mTrafficTimer < 0.0f && mTrafficState == kBlinking) blink();
    return;
  }
  VirtualObject* stopLine = GetTrafficStopLine();
  if (stopLine == nullptr && mTrafficState != kBlinking) return;
  mTrafficTimer -= step;
  if (mTrafficTimer >= 0.0f) return;
  switch (mTrafficState) {
    case kGreen: {
      // A vehicle standing in the stop line keeps the light green.
      stopLine->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
      for (const Actor* found : stopLine->GetFoundObjects())
        if (found != nullptr && found->GetKind() == AK_VEHICLE) return;
      mTrafficState = kYellow;
      SetTrafficLamps(kLampYellow);
      SetStopLineClass(stopLine, kStopping);
      mTrafficTimer = kTrafficYellowTime;
      break;
    }
    case kYellow: {
      mTrafficState = kRed;
      SetTrafficLamps(kLampRed);
      mTrafficTimer = mTrafficPhaseDuration;
      // Green goes to the next phase of the group that has a light, after the last back to the
      // lowest (a group of phases 1 and 3 runs 1, 3, 1).
      EScene* scene = EScene::Get();
      TrafficLightGroup* group = scene != nullptr ? scene->mTrafficLightGroups.FindValue(mTrafficLightGroup) : nullptr;
      if (group == nullptr) break;
      group->mActivePhase = NextPhaseWithMember(*group, group->mActivePhase);
      const auto* next = group->mPhases.Find(group->mActivePhase);
      if (next != nullptr && next->mValue != nullptr) {
        next->mValue->SwitchTrafficGreen();
      } else {
        group->mActivePhase = mTrafficLightPhase;
      }
      break;
    }
    case kRed:
      mTrafficState = kGreen;
      SetTrafficLamps(kLampGreen);
      SetStopLineClass(stopLine, kPassable);
      mTrafficTimer = mTrafficPhaseDuration;
      break;
    case kBlinking: blink(); break;
    default: break;
  }
}

void UpdateTrafficLightGroups(EScene& scene) {
  // The host runs the cycle; a client mirrors its states.
  const SceneGameSession& session = GetSceneGameSession();
  const bool host = (session.Exists() || gTrafficOnShownMap) && !IsClientSession(session);
  scene.mTrafficLightGroups.SetIterating(true);
  for (auto* node = scene.mTrafficLightGroups.First(); node != nullptr; node = scene.mTrafficLightGroups.Next(node)) {
    TrafficLightGroup& group = node->mValue;
    const auto* active = group.mPhases.Find(group.mActivePhase);
    EGenericObject* member = active != nullptr ? active->mValue : nullptr;
    // A blinking crossing blinks on without the light that left it.
    const bool blinking = member != nullptr && member->mTrafficState == kBlinking;
    if (host && !blinking && !TakesPart(member) && !group.mPhases.IsEmpty()) {
      HandOnGreen(group, member);
      continue;
    }
    if (member == nullptr) continue;
    if (member->mTrafficState != kBlinking) {
      member->UpdateTrafficLight();
      continue;
    }
    for (auto* each = group.mPhases.First(); each != nullptr; each = group.mPhases.Next(each))
      if (each->mValue != nullptr) each->mValue->UpdateTrafficLight();
  }
  scene.mTrafficLightGroups.SetIterating(false);
}

void SetupTrafficLights(EScene& scene) {
  scene.mObjects.SetIterating(true);
  for (auto* node = scene.mObjects.First(); node != nullptr; node = scene.mObjects.Next(node))
    if (auto* object = dynamic_cast<EGenericObject*>(node->mValue); object != nullptr && object->GetKind() == AK_OBJECT)
      object->SetupTrafficLight();
  scene.mObjects.SetIterating(false);
}

void SetupShownMapTrafficLights(EScene& scene) {
  TrafficShownMapScope shown;
  SetupTrafficLights(scene);
}

void UpdateShownMapTrafficLights(EScene& scene) {
  TrafficShownMapScope shown;
  UpdateTrafficLightGroups(scene);
}
