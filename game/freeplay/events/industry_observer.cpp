/*
 * Makes burning industrial buildings contaminate the people near them. CreateIndustryObservers
 * scans the scene's houses for sites, while the play script step picks a single building; both go
 * through IndustryMakeForSite, which ties a building to the cloud object and the trigger sharing
 * its name. From then on Update follows the building's fire, switching trigger and cloud effects
 * on and off with it and contaminating persons found in the trigger's area. The observer keeps
 * identifiers rather than pointers and looks the actors up afresh at each use, and the same
 * identifiers are what its record saves and loads.
 */
#include "game/freeplay/events/industry_observer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actors/trigger.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"

namespace {

// Only the name's characters are lowered, so the prefix has to be given in lower case. A name
// shorter than the prefix fails at its terminating zero, before anything behind it is read.
bool IndustryHasPrefix(const BLString& name, const char* prefix) {
  const char* text = name.GetText();
  for (; *prefix != 0; ++prefix, ++text) {
    if (*text == 0 || BLAnsiToLower(*text) != *prefix) return false;
  }
  return true;
}

bool IndustrySameName(const Actor& actor, const BLString& name) {
  return BLAnsiCompareNoCase(actor.GetName().GetText(), name.GetText()) == 0;
}

// The first actor of the registry whose name equals the name (case ignored), null for none.
Actor* IndustryFirstNamed(const ActorRegistry& registry, const BLString& name) {
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    if (node->mValue != nullptr && IndustrySameName(*node->mValue, name)) return node->mValue;
  }
  return nullptr;
}

// The observer of the site whose building has the name (or identifier).
EFreeplayObserver* IndustryMakeForSite(EGenericObject& building, std::string& error) {
  EScene* scene = EScene::Get();
  // The name is the sole link between the three actors. The first match in each registry wins, so
  // a second cloud or trigger of the same name is ignored.
  const BLString name = building.GetName();
  Actor* cloud = scene != nullptr ? IndustryFirstNamed(scene->mObjects, name) : nullptr;
  Actor* trigger = scene != nullptr ? IndustryFirstNamed(scene->mTriggers, name) : nullptr;
  if (cloud == nullptr || trigger == nullptr) {
    error = std::string("no plain object and trigger named ") + name.GetText();
    return nullptr;
  }
  // Sites found by name are made chemical; another kind can come in through SerializeFrom.
  return new EFPObserverIndustryContamination(building.GetId(), cloud->GetId(), trigger->GetId(),
                                              EFPObserverIndustryContamination::kChemical);
}

}  // namespace

namespace fpevents {

void RegisterIndustryObservers() {
  RegisterFreeplayObserverCreator(EFPObserverIndustryContamination::kType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverIndustryContamination()); });
  // Play scripts: "observer EFPObserverIndustryContamination BUILDING" watches that site.
  RegisterFreeplayPlayObserver(
      "EFPObserverIndustryContamination", EFPObserverIndustryContamination::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        if (args.size() != 1) {
          error = "EFPObserverIndustryContamination takes the building";
          return nullptr;
        }
        const int32_t id = FreeplayPlayObjectId(args[0], error);
        EScene* scene = EScene::Get();
        EGenericObject* building = id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
        if (building == nullptr) {
          // A message already left by the identifier lookup is kept, being more exact than this
          // one.
          if (error.empty()) error = "no building " + args[0];
          return nullptr;
        }
        return IndustryMakeForSite(*building, error);
      });
}

// Tests each object's position point, not its body, against the outline in x and y and a height
// band. With outline points at z 10 and 12 and a height of 5, bottom is 10 and top 15, so
// positions from z 9 to 15 count: one unit of slack below, none above. The list is emptied first,
// so a trigger without a usable outline yields an empty result.
void CollectInTrigger(const Trigger& trigger, const ActorRegistry& registry, std::vector<int32_t>& out) {
  out.clear();
  const Polygon* outline = trigger.GetPolygon();
  if (outline == nullptr || outline->GetPointCount() < 3) return;
  float bottom = outline->GetPoint(0)->Position().z;
  for (int i = 1; i < outline->GetPointCount(); ++i) bottom = std::min(bottom, outline->GetPoint(i)->Position().z);
  const float top = bottom + trigger.GetHeight();
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    const eng::Vec3& p = object->mPosition;
    if (p.z >= bottom - 1.0f && p.z <= top && outline->Contains(p.x, p.y)) out.push_back(object->GetId());
  }
}

int32_t CreateIndustryObservers(EFreeplay& controller) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  // Identifiers are gathered before any observer is made, so neither registry is being walked
  // while constructors and AddObserver run.
  std::vector<int32_t> buildings;
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      if (node->mValue != nullptr && IndustryHasPrefix(node->mValue->GetName(), kIndustryPrefix))
        buildings.push_back(node->mValue->GetId());
    }
  }
  int32_t made = 0;
  for (const int32_t id : buildings) {
    EGenericObject* building = scene->FindGenericObject(id);
    std::string error;
    EFreeplayObserver* observer = building != nullptr ? IndustryMakeForSite(*building, error) : nullptr;
    // A building lacking its cloud or trigger is skipped and its error text dropped; the returned
    // count covers added observers only.
    if (observer == nullptr) continue;
    controller.AddObserver(observer);
    ++made;
  }
  return made;
}

}  // namespace fpevents

EFPObserverIndustryContamination::EFPObserverIndustryContamination(int32_t buildingId, int32_t cloudId,
                                                                   int32_t triggerId, int32_t kind)
    : EFreeplayObserver(kType, buildingId), mCloudId(cloudId), mTriggerId(triggerId), mKind(kind) {
  // Trigger and effects start switched off, and stay so until Update sees a fire.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (auto* trigger = static_cast<Trigger*>(Actor::AsKind(scene->FindTrigger(mTriggerId), AK_TRIGGER)))
    trigger->mActive = false;
  if (EGenericObject* cloud = scene->FindGenericObject(mCloudId)) cloud->StopEffects();
}

// The order of these fields is the format: SerializeFrom has to read them in the same sequence,
// behind the base fields.
bool EFPObserverIndustryContamination::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mCloudId);
  archive.WriteInt32(mTriggerId);
  archive.WriteInt32(mKind);
  archive.WriteBool(mActive);
  return !archive.HasFailed();
}

bool EFPObserverIndustryContamination::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  // Values go into locals first, so a failed read or a refused kind leaves this class's members as
  // they were.
  int32_t cloud = -1, trigger = -1, kind = kChemical;
  bool active = false;
  archive.ReadInt32(cloud);
  archive.ReadInt32(trigger);
  archive.ReadInt32(kind);
  archive.ReadBool(active);
  if (archive.HasFailed()) return false;
  // The kinds a person can carry: atomic, chemical, biological.
  if (kind < 0 || kind > 2) {
    // An out-of-range kind, such as 3, is turned into an archive failure, so it counts like a
    // broken read.
    archive.SetFailed();
    return false;
  }
  mCloudId = cloud;
  mTriggerId = trigger;
  mKind = kind;
  mActive = active;
  return true;
}

// Returns 1 to end the watch, as when the building is gone, and 0 to go on. A fire that dies down
// does not end it: a later one switches the site on again.
int32_t EFPObserverIndustryContamination::Update() {
  EScene* scene = EScene::Get();
  EGenericObject* building = GetWatchedObject();
  if (scene == nullptr || building == nullptr) return 1;
  const bool burning = building->IsBurning();
  auto* trigger = static_cast<Trigger*>(Actor::AsKind(scene->FindTrigger(mTriggerId), AK_TRIGGER));
  EGenericObject* cloud = scene->FindGenericObject(mCloudId);
  if (mActive) {
    if (burning) {
      if (trigger == nullptr) return 1;
      std::vector<int32_t> persons;
      fpevents::CollectInTrigger(*trigger, scene->mPersons, persons);
      // Each identifier is resolved again, so a person who has disappeared since the collecting is
      // passed over.
      for (const int32_t id : persons) {
        auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(id));
        // People in vehicles or containers and those being carried are spared; the contamination
        // test keeps someone who stays in the area from being treated again on every update.
        if (person == nullptr || person->GetVehicleId() != -1 || person->IsInContainer() || person->IsContaminated() ||
            fpcrime::IsCarried(*person))
          continue;
        person->TryContaminate(mKind, -1);
      }
    } else {
      mActive = false;
      if (trigger != nullptr) trigger->mActive = false;
      if (cloud != nullptr) cloud->StopEffects();
    }
  }
  // Standing behind the block above, this means the update that notices the fire only switches the
  // site on; contaminating begins with the next one.
  if (!mActive && burning) {
    mActive = true;
    if (trigger != nullptr) trigger->mActive = true;
    if (cloud != nullptr) cloud->StartEffects();
  }
  return 0;
}
