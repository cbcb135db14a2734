// The bullets' trace and the shooting's particle effects.
#include <algorithm>
#include <cmath>

#include "game/actions/firearm_actions.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "particles/particle_effect.h"
#include "physics/physics_entity.h"

namespace firearms {

// Clips the segment against the box one axis at a time and keeps the overlap as shares of the
// segment's length, 0 at start and 1 at end. On success share is the entry point, which is 0 when
// start already lies inside the box. On a miss share is left untouched.
bool SegmentEntersBox(const eng::Vec3& start, const eng::Vec3& end, const eng::Vec3& boxMin, const eng::Vec3& boxMax,
                      float& share) {
  // The slab test over the three axes.
  float enter = 0.0f;
  float leave = 1.0f;
  const float from[3] = {start.x, start.y, start.z};
  const float to[3] = {end.x, end.y, end.z};
  const float low[3] = {boxMin.x, boxMin.y, boxMin.z};
  const float high[3] = {boxMax.x, boxMax.y, boxMax.z};
  for (int axis = 0; axis < 3; ++axis) {
    const float d = to[axis] - from[axis];
    // Dividing by a difference this small would be meaningless, so the axis only asks whether the
    // start lies between its two planes. A zero-length segment takes this way on all three axes
    // and becomes a point-in-box test.
    if (std::fabs(d) < 1e-6f) {
      if (from[axis] < low[axis] || from[axis] > high[axis]) return false;
      continue;
    }
    float t0 = (low[axis] - from[axis]) / d;
    float t1 = (high[axis] - from[axis]) / d;
    // Travelling towards lower coordinates meets the high plane first. From 10 to 0 against a box
    // from 4 to 6, t0 is 0.6 and t1 is 0.4, and the swap makes 0.4 the entry.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  share = enter;
  return true;
}

namespace {

WorldTrace gWorldTrace = nullptr;
HarmPenalty gHarmPenalty = nullptr;

}  // namespace

void SetWorldTrace(WorldTrace trace) { gWorldTrace = trace; }
void SetHarmPenalty(HarmPenalty penalty) { gHarmPenalty = penalty; }
HarmPenalty GetHarmPenalty() { return gHarmPenalty; }

namespace {

// The game object an engine entity of a physics hit belongs to: its model or its physics entity.
EGenericObject* ObjectOfEntity(EScene& scene, const eng::Entity* entity) {
  if (entity == nullptr) return nullptr;
  if (EGenericObject* object = scene.FindObjectByEntity(entity)) return object;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && object->mPhysicsEntity != nullptr &&
        static_cast<const eng::Entity*>(object->mPhysicsEntity) == entity)
      return object;
  }
  return nullptr;
}

// Whether a bullet can hit the object: shown, traced and with a box.
bool IsTraced(const EGenericObject& object) {
  return !object.IsHidden() && !EGenericObject::IsObjectHidden(object) && object.mTraceAccuracy > 0 &&
         !object.IsBoxEmpty();
}

}  // namespace

size_t TraceBulletAll(const eng::Vec3& start, const eng::Vec3& end, const EGenericObject* ignore,
                      std::vector<BulletHit>& hits) {
  hits.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  const eng::Vec3 line = end - start;
  const float length = line.Length();
  // The physics world: world geometry and the bodies of objects under physics.
  std::vector<WorldHit> world;
  if (gWorldTrace != nullptr) gWorldTrace(start, end, ignore != nullptr ? ignore->mEntity : nullptr, world);
  for (const WorldHit& one : world) {
    BulletHit hit;
    hit.object = ObjectOfEntity(*scene, one.entity);
    if (hit.object != nullptr && hit.object == ignore) continue;
    hit.point = one.point;
    hit.distance = one.distance;
    // A hit without an entity is world geometry. An entity that matches no object keeps its own
    // hit type with a null object.
    hit.hitType = one.entity == nullptr ? kHitWorld : one.hitType;
    hits.push_back(hit);
  }
  // The objects of the scene by their world boxes.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object == ignore || !IsTraced(*object)) continue;
    float share = 0.0f;
    if (!SegmentEntersBox(start, end, object->GetBoxMin(), object->GetBoxMax(), share)) continue;
    BulletHit hit;
    hit.object = object;
    hit.point = start + line * share;
    hit.distance = share * length;
    hit.hitType = kHitObject;
    hits.push_back(hit);
  }
  // Sorting has to come before the duplicates are dropped, so that the first hit met for an object
  // is its nearest. At equal distance the stable sort leaves physics hits ahead of box hits.
  std::stable_sort(hits.begin(), hits.end(), [](const BulletHit& a, const BulletHit& b) { return a.distance < b.distance; });
  // Each object once, at its nearest hit.
  std::vector<BulletHit> unique;
  unique.reserve(hits.size());
  for (const BulletHit& hit : hits) {
    // Hits without an object are never merged. An object struck at 400 through its box and at 420
    // through its body keeps the 400 entry.
    const bool seen = hit.object != nullptr && std::any_of(unique.begin(), unique.end(), [&](const BulletHit& kept) {
                        return kept.object == hit.object;
                      });
    if (!seen) unique.push_back(hit);
  }
  hits.swap(unique);
  return hits.size();
}

// True only for the hit that takes the energy across the limit. With a limit of 25, energy 40 and
// damage 15 leave 25, which counts; at energy 25 a further hit returns false.
bool DestroysCivilVehicle(const EGenericObject& object, float damage) {
  if (!object.IsCivil()) return false;
  const float limit = object.GetMaxEnergy() * kCivilDestroyedShare;
  const float energy = object.GetEnergy();
  return energy > limit && energy - damage <= limit;
}

// ---------------------------------------------------------------------------------------------
// The shooting's effects

void PlayShotEffect(OwnedEffect& slot, const char* name, const eng::Vec3& position, const eng::Mat3& rotation) {
  ParticleEffect* effect = slot.Use(name);
  if (effect == nullptr) return;
  // The pose is set before Restart, so the effect does not start at the place of the previous
  // shot.
  effect->SetPosition(position);
  effect->SetRotationMatrix(rotation);
  effect->Restart();
  EAction::BroadcastParticleEffect(*effect);
}

}  // namespace firearms
