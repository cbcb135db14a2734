/*
 * Answers a water jet's questions about the game: the time, what a segment of the jet hits, and
 * the mesh to draw it with. It holds no state of its own and asks the session, route finder and
 * scene on each call.
 */
#include "game/persons/game_jet_environment.h"

#include <cstdint>

#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_render_gl.h"

float GameJetEnvironment::GetGameTime() { return GetSceneGameSession().GetGameTime(); }

bool GameJetEnvironment::FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) {
  const ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return false;
  int32_t objectId = -1;
  eng::Vec3 point;
  if (!finder->FindNearestIntersection(from, to, 0, 0, kGameObjectKinds, &objectId, &point, nullptr, nullptr))
    return false;
  hit.point = point;
  const EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr && objectId >= 0 ? scene->FindGenericObject(objectId) : nullptr;
  // The object may be null here: the hit still counts and its point is valid.
  hit.object = static_cast<Actor*>(object);
  hit.entityOwner = hit.object;
  return true;
}

WaterJetMesh* GameJetEnvironment::CreateMesh() { return new WaterJetStreamMesh(); }
