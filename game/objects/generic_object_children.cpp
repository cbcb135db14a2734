// Child objects and child parts of a game object: the objects the prototype lists as separate
// children, the parts of the object's model (model or emitter entities placed with the object),
// their synchronisation and fast placement, the enabled state of a part with its network event,
// and the "FireSignal" children of enterable houses.
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_models.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "physics/physics_entity.h"

namespace {

// A name without text compares as empty. The other name goes to the comparison as it is, so it
// must not be null; the callers pass literals.
bool SameName(const BLWString& name, const char16_t* other) {
  return BLWideCompareNoCase(name.GetText() != nullptr ? name.GetText() : u"", other) == 0;
}

// The description of a child identifier in the list, or null.
const PrototypeChild* FindDescription(const std::vector<PrototypeChild*>& list, int32_t id) {
  // Null entries are skipped, and the first entry wins if two share an identifier.
  for (const PrototypeChild* child : list)
    if (child != nullptr && child->mId == id) return child;
  return nullptr;
}

// The part of a child identifier, added (enabled as asked, visible, at the object) when missing.
EChildPart& FindOrAddPart(BLMapTree<int32_t, EChildPart*>& parts, int32_t id, bool enabled) {
  // A part that exists is returned untouched: the enabled argument counts only for a new one.
  // SetChildState therefore assigns the flag again on the result.
  if (auto* node = parts.Find(id)) return *node->mValue;
  auto* part = new EChildPart();
  part->id = id;
  part->enabled = enabled;
  part->visible = true;
  parts.Insert(id, part);
  return *part;
}

// Removes the parts whose identifier the list does not know.
void RemoveUnknownParts(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts) {
  // The identifiers are gathered first and removed afterwards, because removing a node during the
  // walk would pull it from under parts.Next.
  std::vector<int32_t> unknown;
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node))
    if (FindDescription(list, node->mKey) == nullptr) unknown.push_back(node->mKey);
  for (int32_t id : unknown) {
    if (auto* node = parts.Find(id)) {
      delete node->mValue;
      parts.Remove(id);
    }
  }
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Child objects and parts
// ------------------------------------------------------------------------------------------

void EGenericObject::CreateChildObjects() {
  // Outside the editor, passing false for createAll means only children that already have a part
  // in the map are handled; the others stay absent until something such as SetChildState adds
  // their part.
  if (mChildren.GetCount() == 0 && mFireObjects.empty()) return;
  if (mPrototype != nullptr) CreateChildren(mPrototype->mChildren, mChildren, false);
}

// In the editor every listed child becomes a drawn part, even one marked to be instantiated. In
// the game the list is walked twice: instantiated children become scene objects of their own, the
// rest become parts of this object. createAll also takes in children without a part, or whose part
// is disabled in the first walk.
void EGenericObject::CreateChildren(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts,
                                    bool createAll) {
  EScene* scene = EScene::Get();
  if (GetSceneEditor().Exists()) {
    RemoveUnknownParts(list, parts);
    for (const PrototypeChild* child : list) {
      if (child == nullptr) continue;
      CreateChildEntity(*child, FindOrAddPart(parts, child->mId, createAll));
    }
    return;
  }
  // SetChildState comes through here each time a part is switched. Without this flag every call
  // would add the enabled child objects to the scene once more. The flag is only read here.
  if (!mChildrenCreated && scene != nullptr) {
    for (const PrototypeChild* child : list) {
      if (child == nullptr || !child->mInstantiate || child->mPrototype == nullptr) continue;
      const auto* node = parts.Find(child->mId);
      if (!createAll && (node == nullptr || !node->mValue->enabled)) continue;
      Actor* added = scene->AddObjectFromPrototype(child->mPrototype, -1);
      // The kind is checked before the cast below, since the scene hands back a plain Actor.
      if (added == nullptr || !IsGameObjectKind(added->GetKind())) continue;
      auto* made = static_cast<EGenericObject*>(added);
      made->mPlacement = 5;
      made->SetName(child->mName);
      // Objects made by an open house are tied to it in both directions, by the owner's identifier
      // and the list of owned ones. A child named "notinhouse", in any case, stays independent.
      if (mPrototype != nullptr && mPrototype->mKind == Prototype::PT_OPEN_HOUSE && !SameName(child->mName, u"notinhouse")) {
        made->mOwnerHouseID = mID;
        mOwnedObjectIDs.push_back(made->GetId());
      }
      // The offset is in this object's frame, so it is turned by the object's rotation before the
      // position is added. The object's rotation stands on the left for the same reason; swapping
      // the factors would turn the child about the wrong axes.
      const eng::Vec3 offset{child->mPosition.x, child->mPosition.y, child->mPosition.z};
      made->SetTransformAndPlace(mPosition + mRotation * offset, mRotation * child->mRotation);
      made->UpdateRouterShapes();
    }
  }
  // The second walk is not guarded by mChildrenCreated: CreateChildEntity loads an entity only
  // when the part has none, so repeating it just updates the pose and the shown state.
  for (const PrototypeChild* child : list) {
    if (child == nullptr || child->mInstantiate || child->mPrototype == nullptr) continue;
    if (auto* node = parts.Find(child->mId)) {
      CreateChildEntity(*child, *node->mValue);
    } else if (createAll) {
      CreateChildEntity(*child, FindOrAddPart(parts, child->mId, true));
    }
  }
}

// In the game this only moves entities that exist, or drops those that no longer show; it creates
// none. In the editor parts are added and removed to match the list, and enabled applies to the
// added ones.
void EGenericObject::SyncChildren(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts,
                                  bool enabled) {
  if (!GetSceneEditor().Exists()) {
    for (const PrototypeChild* child : list) {
      if (child == nullptr || child->mInstantiate) continue;
      auto* node = parts.Find(child->mId);
      if (node != nullptr && node->mValue->entity != nullptr) PlaceChildEntity(*child, *node->mValue);
    }
    return;
  }
  RemoveUnknownParts(list, parts);
  for (const PrototypeChild* child : list) {
    if (child == nullptr) continue;
    CreateChildEntity(*child, FindOrAddPart(parts, child->mId, enabled));
  }
}

// The fast way uses the offset, rotation and state mask kept in each part and never looks at the
// prototype; the other way reads them from the child descriptions again. Fire objects are rebuilt
// before they are placed, so that new ones get their place in the same call.
void EGenericObject::RefreshChildren() {
  if (mChildren.GetCount() == 0 && mFireObjects.empty()) return;
  if (InGame() && zq_fastchildupdate.GetBool()) {
    PlaceChildEntities(mChildren);
  } else if (mPrototype != nullptr) {
    SyncChildren(mPrototype->mChildren, mChildren, false);
  }
  RebuildFireObjects();
  PlaceFireObjects();
}

// Only what the part drives goes; its record stays in the map with the enabled flag and the stored
// pose. Callers also come here with parts that have no entity.
void EGenericObject::RemoveChildEntity(EChildPart& part) {
  part.animControl.PauseAll();
  part.physics.reset();  // the part's bodies go with its entity
  ReleaseEngineEntity(part.entity);
}

// Null for a part that is no emitter, has no entity or whose entity is of another type, so callers
// need only test the result.
ParticleEffect* GetChildPartEffect(const EChildPart& part) {
  const auto* emitter = part.emitter ? dynamic_cast<const Emitter_cl*>(part.entity) : nullptr;
  return emitter != nullptr ? emitter->GetEffect() : nullptr;
}

namespace {

// Moves the part's entity, and an emitter's effect, which stays where it was started otherwise;
// the part's own physics body follows it.
void PlacePart(EChildPart& part, const eng::Vec3& position, const eng::Mat3& rotation) {
  // The entity must exist; each caller checks that first.
  part.entity->SetPosition(position);
  part.entity->SetRotationMatrix(rotation);
  if (ParticleEffect* effect = GetChildPartEffect(part)) {
    effect->SetPosition(position);
    effect->SetRotationMatrix(rotation);
  }
  if (part.physics != nullptr && part.physics->entity != nullptr) {
    part.physics->entity->SetPosition(position);
    part.physics->entity->SetRotationMatrix(rotation);
  }
}

// The world position and rotation of a part from its offset and local rotation.
void PartPose(const EGenericObject& object, const eng::Vec4& offset, const eng::Mat3& local, eng::Vec3& position,
              eng::Mat3& rotation) {
  // Example: an object at (10, 0, 0) whose rotation takes the x axis to the y axis puts a part
  // with offset (2, 0, 0) at (10, 2, 0). The fourth component of the offset is not used.
  position = object.mPosition + object.mRotation * eng::Vec3{offset.x, offset.y, offset.z};
  rotation = object.mRotation * local;
}

}  // namespace

// The mask and the object's state are compared bit by bit. A mask of 6 shows the part in states 2
// and 4 but not in state 1, and a state of 0 shows nothing. The part's visible flag plays no role:
// a hidden part keeps its entity.
bool EGenericObject::PartShows(const EChildPart& part, uint32_t stateMask) const {
  return part.enabled && (stateMask & static_cast<uint32_t>(mObjectState)) != 0;
}

// Brings a part in line with its description and may be called repeatedly: a part that does not
// show loses its entity, a missing entity is loaded, and an existing one is placed anew.
void EGenericObject::CreateChildEntity(const PrototypeChild& child, EChildPart& part) {
  const uint32_t mask = static_cast<uint32_t>(child.mBurnStatus);
  if (!PartShows(part, mask)) {
    RemoveChildEntity(part);
    return;
  }
  // The pose is kept in the object's frame for PlaceChildEntities and GetChildPosition, which have
  // no description at hand.
  part.offset = child.mPosition;
  part.localRotation = child.mRotation;
  eng::Vec3 position;
  eng::Mat3 rotation;
  PartPose(*this, part.offset, part.localRotation, position, rotation);
  if (part.entity == nullptr) {
    const Prototype* childPrototype = child.mPrototype;
    const BLString model = childPrototype != nullptr ? childPrototype->mModelName.ToNarrow() : BLString();
    PrototypeModelHost* host = GetPrototypeModelHost();
    // An empty name, or one that leads out of the device, is never given to the host and ends like
    // a model that failed to load.
    const bool acceptable = !model.IsEmpty() && BLUrlStaysInDevice(model.GetText());
    if (host != nullptr && acceptable) {
      if (childPrototype->mIsParticle) {
        const BLString parameters = BLString("EmitterFile=\"") + model + "\"";
        part.entity = host->CreateObjectEntity(1, position, nullptr, parameters.GetText(), mPrototype);
        // GetChildPartEffect looks for an effect only when this flag is set, so it must be in
        // place before PlacePart below.
        part.emitter = part.entity != nullptr;
      } else {
        part.entity = host->CreateObjectEntity(0, position, model.Left(1024).GetText(), nullptr, mPrototype);
        ApplyVisibilityTestSetting(part.entity);
        // The parts of houses that collide have bodies of their own.
        if (part.entity != nullptr && (mKind == AK_HOUSE || mKind == AK_OPEN_HOUSE) && childPrototype->mCollision)
          CreateChildPhysicsBody(part, childPrototype, position, rotation);
      }
    }
    if (part.entity == nullptr) {
      // Disabling the part stops later calls at PartShows, so a failing model is not loaded and
      // reported again on every update. SetChildState can enable it for another try.
      part.enabled = false;
      // Without a model host (a tool that reads and writes maps, no graphics) no part is drawn,
      // which is no fault of the model.
      if (host == nullptr && acceptable) return;
      BLConsolePrintf("?Could not load child model %s", model.GetText() != nullptr ? model.GetText() : "");
      return;
    }
  }
  PlacePart(part, position, rotation);
  // Kept so that PlaceChildEntities can test the object's state without the description.
  part.stateMask = mask;
  // The visible flag is applied to models through the bitmask and to emitters through the lights
  // of their effect.
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(part.entity)) shown->SetVisibleBitmask(part.visible ? 1u : 0u);
  if (ParticleEffect* effect = GetChildPartEffect(part)) effect->SetLightsVisible(part.visible);
}

// Never loads anything: a showing part without an entity is left for CreateChildEntity.
void EGenericObject::PlaceChildEntity(const PrototypeChild& child, EChildPart& part) {
  if (part.entity != nullptr && PartShows(part, static_cast<uint32_t>(child.mBurnStatus))) {
    eng::Vec3 position;
    eng::Mat3 rotation;
    PartPose(*this, child.mPosition, child.mRotation, position, rotation);
    PlacePart(part, position, rotation);
    return;
  }
  RemoveChildEntity(part);
}

void EGenericObject::PlaceChildEntities(BLMapTree<int32_t, EChildPart*>& parts) {
  for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
    EChildPart& part = *node->mValue;
    // A part that does not show loses its entity; the walk goes on with the next one, so that no
    // later part stays behind the moving object.
    if (!PartShows(part, part.stateMask)) {
      RemoveChildEntity(part);
      continue;
    }
    // The part shows but has nothing to move; this walk does not create entities.
    if (part.entity == nullptr) continue;
    eng::Vec3 position;
    eng::Mat3 rotation;
    PartPose(*this, part.offset, part.localRotation, position, rotation);
    PlacePart(part, position, rotation);
  }
}

// Also loads or drops the entity at once, by way of CreateChildObjects.
void EGenericObject::SetChildState(int32_t childId, bool enabled) {
  // Only a host with peers announces the change, and only for an object with a valid identifier,
  // as the event names the object by it.
  if (GetSceneGameSession().IsHostingPeers() && mID >= 0)
    GetSceneNetEvents().QueueChildEnabled(mID, childId, enabled);
  FindOrAddPart(mChildren, childId, enabled).enabled = enabled;
  CreateChildObjects();
  SetChildAnimation(*mChildren.Find(childId)->mValue, BLString());
}

void EGenericObject::SetChildStateFrom(const PrototypeChild* child, bool enabled) {
  if (child != nullptr) SetChildState(child->mId, enabled);
}

void EGenericObject::FireSignal(bool on) {
  // An unchanged state returns here, so repeated calls neither queue network events nor go through
  // the children again.
  if (mKind != AK_OPEN_HOUSE || mPrototype == nullptr || on == mFireSignalOn) return;
  for (const PrototypeChild* child : mPrototype->mChildren) {
    if (child == nullptr || child->mPrototype == nullptr || !child->mPrototype->mIsParticle) continue;
    // There is no break: every particle child of this name is switched.
    if (SameName(child->mName, u"FireSignal")) SetChildState(child->mId, on);
  }
  mFireSignalOn = on;
}

// An unknown identifier gives 0, the same as a part whose state is 0.
uint8_t EGenericObject::GetChildState(int32_t childId) const {
  const auto* node = mChildren.Find(childId);
  return node != nullptr ? node->mValue->state : 0;
}

// The null test matters because parts without an entity hold null and would otherwise match a null
// argument. 0 stands for no match.
int32_t EGenericObject::GetChildIdOfEntity(const eng::Entity* entity) const {
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node))
    if (entity != nullptr && node->mValue->entity == entity) return node->mKey;
  return 0;
}

// Falls back in steps: the entity's actual position, else the place worked out from the stored
// offset, else, for an unknown identifier, the object's own position.
eng::Vec4 EGenericObject::GetChildPosition(int32_t id) const {
  const auto* node = mChildren.Find(id);
  if (node == nullptr) return {mPosition.x, mPosition.y, mPosition.z, 1.0f};
  const EChildPart& part = *node->mValue;
  if (part.entity != nullptr) {
    const eng::Vec3& p = part.entity->GetPosition();
    return {p.x, p.y, p.z, 1.0f};
  }
  const eng::Vec3 p = mPosition + mRotation * eng::Vec3{part.offset.x, part.offset.y, part.offset.z};
  return {p.x, p.y, p.z, 1.0f};
}
