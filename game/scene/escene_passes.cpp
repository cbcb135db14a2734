// The scene's whole-scene passes: the visual update and the editor overlays that the
// application's frame step runs after EScene::Update, the occlusion pass, the picking
// collection, the decal groups, the minimap extent, showing and hiding objects by identifier
// lists, the units' start-up, the pause test and the camera's changed flag.
#include <algorithm>
#include <vector>

#include "baselib/console.h"
#include "game/actors/decal.h"
#include "game/actors/liquid.h"
#include "game/actors/path.h"
#include "game/actors/stopping_point.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_streamer.h"

namespace {

template <class Visit>
void ForEachObject(ActorRegistry& registry, Visit visit) {
  registry.SetIterating(true);
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node))
    if (EGenericObject* object = AsGameObject(node->mValue)) visit(*object);
  registry.SetIterating(false);
}

// Editor display flags the overlays read.
constexpr uint32_t kHideEffectMarkers = 0x1000;
constexpr uint32_t kHidePaths = 0x2000;
constexpr uint32_t kHideStoppingPoints = 0x10000;

const eng::Vec4 kFarPoint{-65500.0f, 65500.0f, -65500.0f, 1.0f};

// One occlusion step of a squad unit: hidden raises the level, visible (or not asked) lowers
// it; the technique changes only when the level crosses between 3 and 4.
void StepOcclusion(EGenericObject& object, bool takesPart, SceneApplication& application) {
  if (!takesPart) {
    if (object.mOcclusionLevel > 3) {
      object.mOcclusionLevel = 0;
      object.UpdateShadowCasting();
    }
    return;
  }
  const eng::Vec4 centre = object.GetCenter();
  const bool hidden =
      object.mEntity != nullptr && application.QueryOccluded(&object, object.GetBoxMin(), object.GetBoxMax());
  const bool wasOccluded = object.mOcclusionLevel > 3;
  if (hidden) {
    object.RaiseOcclusionLevel();
    object.SetOcclusionPoint(centre);
    if (object.mOcclusionLevel > 3 && !wasOccluded) object.UpdateShadowCasting();
  } else {
    object.LowerOcclusionLevel();
    object.SetOcclusionPoint(kFarPoint);
    if (object.mOcclusionLevel <= 3 && wasOccluded) object.UpdateShadowCasting();
  }
}

// An entity is appended once; the collection grows past any room the caller reserved.
void Append(std::vector<eng::Entity*>& entities, eng::Entity* entity) {
  if (entity != nullptr) entities.push_back(entity);
}

void AppendWithChildren(std::vector<eng::Entity*>& entities, const EGenericObject& object) {
  Append(entities, object.mEntity);
  for (auto* node = object.mChildren.First(); node != nullptr; node = object.mChildren.Next(node)) {
    const EChildPart* part = node->mValue;
    if (part != nullptr && part->enabled && part->visible) Append(entities, part->entity);
  }
}

}  // namespace

void EScene::UpdateObjectVisuals() {
  if (mMeshBatcher) mMeshBatcher->Update();
  // Objects drawn transparently reach the renderer's transparent collection for this frame.
  ForEachObject(mGenericObjects, [](EGenericObject& object) { object.CollectTransparent(); });
  // The liquids hand their surfaces to the renderer and advance their time.
  mLiquids.SetIterating(true);
  for (auto* node = mLiquids.First(); node != nullptr; node = mLiquids.Next(node))
    if (auto* liquid = dynamic_cast<Liquid*>(node->mValue)) liquid->Render();
  mLiquids.SetIterating(false);
}

// An object refreshes lights only while its prototype has some, and a vehicle the lights of
// what its function carries too; the other objects' refresh does nothing. Of a large game's
// thousands of objects (trees, scenery, persons) few have lights, and walking them all every
// frame was most of the pass: the list of those that can is kept, and made again only when an
// object entered or left the scene or a binding of lights changed.
void EScene::UpdateObjectLights() {
  const uint64_t bindings = GetLightBindingSerial();
  if (mLitObjects.registrySerial != mGenericObjectsSerial || mLitObjects.bindingSerial != bindings) {
    mLitObjects.ids.clear();
    ForEachObject(mGenericObjects, [&](EGenericObject& object) {
      const bool lit = object.mPrototype != nullptr && !object.mPrototype->mLights.empty();
      if (lit || object.GetKind() == AK_VEHICLE) mLitObjects.ids.push_back(object.GetId());
    });
    mLitObjects.registrySerial = mGenericObjectsSerial;
    mLitObjects.bindingSerial = bindings;
  }
  mGenericObjects.SetIterating(true);
  for (const int32_t id : mLitObjects.ids) {
    EGenericObject* object = AsGameObject(FindActor(id));
    if (object != nullptr && !object->IsHidden()) object->RefreshLights(false);
  }
  mGenericObjects.SetIterating(false);
}

void EScene::DrawEditorOverlays() {
  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) {
    const uint32_t flags = editor.GetDisplayFlags();
    ForEachObject(mPersons, [](EGenericObject& person) { person.UpdateEditorDisplay(); });
    ForEachObject(mVehicles, [](EGenericObject& vehicle) { vehicle.UpdateEditorDisplay(); });
    ForEachObject(mOpenHouses, [](EGenericObject& house) { house.DrawDebug(); });
    ForEachObject(mPersons, [](EGenericObject& person) { person.DrawDebug(); });
    if ((flags & kHideEffectMarkers) == 0) {
      SceneApplication& application = GetSceneApplication();
      ActorBoxDrawer& drawer = GetActorBoxDrawer();
      ForEachObject(mObjects, [&](EGenericObject& object) {
        if (!object.IsParticlePrototype()) return;
        const uint32_t colour = object.IsSelected() ? 0xFF00FF00u : 0xFFFF0000u;
        const eng::Vec3& p = object.mPosition;
        const eng::Mat3& r = object.mRotation;
        drawer.DrawBox({p.x - 30.0f, p.y - 30.0f, p.z - 30.0f}, {p.x + 30.0f, p.y + 30.0f, p.z + 30.0f}, colour, 1.0f);
        const eng::Vec3 up = r * eng::Vec3{0.0f, 0.0f, 40.0f};
        const eng::Vec3 side = r * eng::Vec3{10.0f, 0.0f, 0.0f};
        application.DrawLine(p, {p.x + up.x, p.y + up.y, p.z + up.z}, colour, 2.0f);
        application.DrawLine({p.x + side.x, p.y + side.y, p.z + side.z}, {p.x - side.x, p.y - side.y, p.z - side.z},
                             colour, 1.0f);
      });
    }
    if ((flags & kHideStoppingPoints) == 0) {
      mStoppingPoints.SetIterating(true);
      for (auto* node = mStoppingPoints.First(); node != nullptr; node = mStoppingPoints.Next(node))
        if (const auto* point = dynamic_cast<const StoppingPoint*>(node->mValue)) point->Draw();
      mStoppingPoints.SetIterating(false);
    }
  }
  // Paths: in a game while zq_showpaths is set, in the editor unless hidden or its path tool
  // draws them.
  bool drawPaths = false;
  if (GetSceneGameSession().Exists()) {
    drawPaths = zq_showpaths.GetBool();
  } else if (editor.Exists()) {
    drawPaths = (editor.GetDisplayFlags() & kHidePaths) == 0 && !editor.IsPathToolDrawing();
  }
  if (!drawPaths) return;
  for (auto* node = mPaths.First(); node != nullptr; node = mPaths.Next(node))
    if (auto* path = dynamic_cast<EPath*>(node->mValue)) path->DebugDraw(false);
}

void EScene::UpdateOcclusion() {
  SceneApplication& application = GetSceneApplication();
  if (!application.HasOcclusionQueries()) return;
  const bool hold = GetSceneMission().IsCutSceneRunning() || mActiveCameraMove != nullptr;
  ForEachObject(mVehicles, [&](EGenericObject& vehicle) {
    if (vehicle.mEntity != nullptr && !vehicle.IsGridVisible()) return;
    const bool takesPart = !vehicle.IsCivil() && !vehicle.IsWrecked() && vehicle.mPlayerUnit &&
                           vehicle.GetEnergy() > 0.1f * vehicle.GetMaxEnergy() && !hold;
    StepOcclusion(vehicle, takesPart, application);
  });
  ForEachObject(mPersons, [&](EGenericObject& person) {
    if (person.mEntity != nullptr && !person.IsGridVisible()) return;
    const bool takesPart = person.GetRoleType() == 2 && person.GetInjuryState() == 0 && person.mPlayerUnit && !hold;
    StepOcclusion(person, takesPart, application);
  });
}

namespace {

// A shown game object's pickable entities: its model with its children's, a person's equipment.
void AppendPickable(std::vector<eng::Entity*>& entities, const EGenericObject& object) {
  if (object.IsHidden()) return;
  switch (object.GetKind()) {
    case AK_OBJECT:
    case AK_HOUSE:
      if (!object.IsParticlePrototype()) AppendWithChildren(entities, object);
      break;
    case AK_VEHICLE:
    case AK_OPEN_HOUSE:
      AppendWithChildren(entities, object);
      break;
    case AK_PERSON:
      Append(entities, object.mEntity);
      Append(entities, object.GetEquipmentEntity());
      break;
    default:
      break;
  }
}

}  // namespace

bool EScene::CollectPickableEntities(std::vector<eng::Entity*>& entities) {
  if (!mGrid.FindVisibleObjects(kPickableKinds)) return false;
  mGrid.mResultsInUse = true;
  for (Actor* actor : mGrid.GetResults())
    if (const EGenericObject* object = AsGameObject(actor)) AppendPickable(entities, *object);
  mGrid.mResultsInUse = false;
  return true;
}

void EScene::CollectPickableEntitiesNear(float x, float y, float radius, std::vector<eng::Entity*>& entities) {
  // The grid answers from the cells the square touches; while a caller walks the grid's last
  // answer (a query inside its loop would overwrite it) every object is looked at instead.
  if (!mGrid.mResultsInUse) {
    mGrid.FindObjects(x, y, 0.0f, radius, kPickableKinds);
    mGrid.mResultsInUse = true;
    for (Actor* actor : mGrid.GetResults())
      if (const EGenericObject* object = AsGameObject(actor)) AppendPickable(entities, *object);
    mGrid.mResultsInUse = false;
    return;
  }
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    const EGenericObject* object = AsGameObject(node->mValue);
    if (object != nullptr && (object->GetKind() & kPickableKinds) != 0) AppendPickable(entities, *object);
  }
}

void EScene::GroupDecals() {
  std::vector<EDecal*> marked;
  auto isMarked = [&](const EDecal* decal) { return std::find(marked.begin(), marked.end(), decal) != marked.end(); };
  mDecals.SetIterating(true);
  for (auto* node = mDecals.First(); node != nullptr; node = mDecals.Next(node)) {
    auto* decal = dynamic_cast<EDecal*>(node->mValue);
    if (decal == nullptr || isMarked(decal)) continue;
    // The grid's answer leaves the decal itself out: a decal without neighbours is a group of
    // its own.
    std::vector<EDecal*> group;
    group.push_back(decal);
    if (mGrid.FindObjectsNearObject(decal, kDecalGroupMargin, AK_DECAL)) {
      mGrid.mResultsInUse = true;
      for (Actor* found : mGrid.GetResults()) {
        auto* other = dynamic_cast<EDecal*>(found);
        if (other != nullptr && other != decal && !isMarked(other)) group.push_back(other);
      }
      mGrid.mResultsInUse = false;
    }
    // The union of the world boxes, relative to the group's first decal.
    const eng::Vec4& origin = decal->GetPosition();
    eng::Vec3 low{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    eng::Vec3 high{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (const EDecal* member : group) {
      const eng::Vec4& p = member->GetPosition();
      const eng::Vec3& a = member->GetLocalBoxMin();
      const eng::Vec3& b = member->GetLocalBoxMax();
      low = {std::min(low.x, p.x + a.x), std::min(low.y, p.y + a.y), std::min(low.z, p.z + a.z)};
      high = {std::max(high.x, p.x + b.x), std::max(high.y, p.y + b.y), std::max(high.z, p.z + b.z)};
    }
    decal->SetVisibilityBoundingBox({low.x - origin.x, low.y - origin.y, low.z - origin.z},
                                    {high.x - origin.x, high.y - origin.y, high.z - origin.z});
    // The group's visibility object carries the first decal's identifier.
    const int visibility = decal->GetId();
    for (EDecal* member : group) {
      member->AttachToVisibilityObject(visibility);
      member->SetVisibilityTestFlags(kDecalGroupTestFlags);
      marked.push_back(member);
    }
  }
  mDecals.SetIterating(false);
}

void EScene::MinimapArea(int a, int b, float out[4]) {
  const int ea = a % 2;
  const int eb = b % 2;
  out[0] = 1024.0f * static_cast<float>(a + ea);
  out[1] = 1024.0f * static_cast<float>(b - eb);
  out[2] = -1024.0f * static_cast<float>(a - ea);
  out[3] = -1024.0f * static_cast<float>(b + eb);
}

void EScene::UpdateMinimapArea() {
  int a = 0, b = 0;
  if (mTerrainStreamer) {
    int minColumn = 0, minRow = 0, maxColumn = 0, maxRow = 0, size = 0;
    mTerrainStreamer->GetTileExtents(minColumn, minRow, maxColumn, maxRow, size);
    a = std::max(0, maxColumn - minColumn + 1);
    b = std::max(0, maxRow - minRow + 1);
  }
  float area[4];
  MinimapArea(a, b, area);
  GetSceneHud().SetMinimapArea(area[0], area[1], area[2], area[3]);
}

void EScene::SetObjectsVisible(const std::vector<int32_t>& ids, bool show) {
  for (int32_t id : ids) {
    EGenericObject* object = FindGenericObject(id);
    if (object == nullptr) continue;
    if (show) {
      object->Show();
    } else {
      object->Hide();
    }
  }
}

void EScene::SetObjectsVisibleWithEffects(const std::vector<int32_t>& ids, bool show) {
  for (int32_t id : ids) {
    EGenericObject* object = FindGenericObject(id);
    if (object == nullptr) continue;
    if (show) {
      object->Show();
      object->StartEffects();
    } else {
      object->StopEffects();
      object->Hide();
    }
  }
}

void EScene::StartUnits() {
  // Persons start an idle animation when free; vehicles their first animation.
  ForEachObject(mPersons, [](EGenericObject& person) {
    if (person.IsFree()) person.PlayIdleAnim();
  });
  ForEachObject(mVehicles, [](EGenericObject& vehicle) { vehicle.PlayIdleAnim(); });
}

void EScene::PlaceVehicles() {
  ForEachObject(mVehicles, [](EGenericObject& vehicle) {
    vehicle.CreateOwnFireObjectAfterLoad();
    vehicle.ApplyPendingPlacement();
  });
  StartObjectsAfterLoad();
}

bool EScene::IsPaused() const {
  const SceneGameSession& session = GetSceneGameSession();
  if (session.Exists()) {
    if (session.IsPaused() && !session.IsPauseOverridden()) return true;
    return GetSceneMission().Exists() && GetSceneMission().IsCutSceneRunning();
  }
  const SceneEditor& editor = GetSceneEditor();
  return editor.Exists() && editor.GetPauseCount() > 0;
}

void EScene::MarkCameraChanged() {
  if (mCamera != nullptr) mCamera->MarkChanged();
}
