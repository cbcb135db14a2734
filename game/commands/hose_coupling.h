// The hose coupling plan of the extinguishing and cooling commands: which hydrant or hose-connector
// vehicle a hose carrier couples to before it works on a fire, and whether it must first uncouple
// from the source it is coupled to.
//
// The choice itself (ChooseHoseSource) works on plain candidate lists so that it can be checked
// and measured without a scene; GatherHoseSources fills the lists from the scene and
// PushHoseCoupling pushes the walks and couplings. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

class EAction;
class GameObject;
class GenericObject;
enum EActionPushMode : int32_t;

// A free source the carrier may couple to: a hydrant or a type-200 vehicle with a free connector.
struct HoseSourceCandidate {
  int32_t id = -1;
  eng::Vec3 position{};
};

struct HoseSourceChoice {
  int32_t id = -1;  // -1: no candidate
  eng::Vec3 position{};
  bool kept = false;  // the carrier's own connector end was kept (within the keep distance)
};

// The keep distance: a connector end this close to the fire stays the source.
constexpr float kHoseKeepDistance = 1600.0f;

// Chooses the source for a fire at `fire` and a carrier at `carrier`. When `currentEnd` is not
// null (the carrier's hose has a connector end) and lies within kHoseKeepDistance of the fire, it
// is kept. Otherwise each candidate scores 2 * |fire - source| + |source - carrier|; the objects
// are scored before the vehicles and a later candidate wins only with a strictly lower score.
HoseSourceChoice ChooseHoseSource(const eng::Vec3& fire, const eng::Vec3& carrier, const HoseSourceCandidate* currentEnd,
                                  const std::vector<HoseSourceCandidate>& objects,
                                  const std::vector<HoseSourceCandidate>& vehicles);

// The scene's free sources: hydrants whose connector is free and that are neither blocked (bit 31)
// nor for helicopters only (bit 30), and type-200 vehicles with a free connector.
void GatherHoseSources(std::vector<HoseSourceCandidate>& objects, std::vector<HoseSourceCandidate>& vehicles);

// The whole plan for a hose carrier told to work on `target` (child id passed on): chooses the
// source, walks back and uncouples a coupled hose when the new source is taken, walks to the new
// source and couples. True when coupling actions were pushed.
bool PushHoseCoupling(const GenericObject& carrier, const GenericObject& target, int32_t childId);

// Pushes EActionUseEquipment for `unit` on `target` with the clicked part `childId` and the
// working time in seconds (coupling, uncoupling, sawing, cutting).
EAction* PushFireUseEquipment(GenericObject& unit, const GameObject& target, int32_t childId, float seconds,
                              EActionPushMode mode);
