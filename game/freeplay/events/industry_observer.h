// The industrial sites of a freeplay map: a house or open house whose name begins with
// "industry_contam", a plain object of the same name carrying its smoke and a trigger of the
// same name covering the area around it. While the building burns the smoke rises and the
// persons in the trigger are contaminated; the observer follows the building for the whole game.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/freeplay/freeplay_observer.h"
#include "game/scene/actor_registry.h"

class EFreeplay;
class Trigger;

namespace fpevents {
// Registers the load creator and the play maker of the observer below (idempotent).
void RegisterIndustryObservers();
// The prefix of the sites' building names (case ignored).
inline constexpr const char* kIndustryPrefix = "industry_contam";
// One observer for every building of the prefix that has a plain object and a trigger of its
// own name (the first of each); answers how many were made.
int32_t CreateIndustryObservers(EFreeplay& controller);
// The identifiers of the registry's actors standing in the trigger's prism (its outline on x and
// y, its height above its lowest point), in the registry's order. A map's trigger carries no box
// in the scene grid, so its own object check finds nothing there; this looks at the outline.
void CollectInTrigger(const Trigger& trigger, const ActorRegistry& registry, std::vector<int32_t>& out);
}  // namespace fpevents

// Type 2: a burning factory contaminates the free persons in its trigger with its kind.
class EFPObserverIndustryContamination final : public EFreeplayObserver {
 public:
  static constexpr int32_t kType = 2;
  static constexpr int32_t kChemical = 1;
  // Switches the trigger off and stops the cloud's effects: the site rests until it burns.
  EFPObserverIndustryContamination(int32_t buildingId, int32_t cloudId, int32_t triggerId, int32_t kind);
  EFPObserverIndustryContamination() : EFreeplayObserver(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Starts with the building's fire (trigger on, smoke), contaminates while it burns, stops when
  // it is out; 1 only once the building (or, while active, the trigger) is gone.
  int32_t Update() override;

  int32_t GetCloudId() const { return mCloudId; }
  int32_t GetTriggerId() const { return mTriggerId; }
  int32_t GetKind() const { return mKind; }
  bool IsActive() const { return mActive; }

 private:
  int32_t mCloudId = -1;
  int32_t mTriggerId = -1;
  int32_t mKind = kChemical;
  bool mActive = false;
};
