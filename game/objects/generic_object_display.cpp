// What a game object shows besides its model: the blob shadow under it (a soft dark quad drawn
// over the lit ground), the marker entity the editor puts on the object it works on, hiding the
// object with everything that hangs on it, handing a transparently drawn entity to the renderer,
// and the time and position of the current animation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/cvar.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/shader_set_pass.h"
#include "engine/render/technique.h"
#include "game/actors/waiting_point.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_markers.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_models.h"
#include "game/scene/escene.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"

namespace {

// Doubles as the "shown" value of a visibility mask; a mask of 0 is its counterpart and hides the
// object.
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
// The shadow lies this far above the ground, its objects are placed this far above the object.
constexpr float kShadowHeight = 0.3f;
// Added to the object's z, while kShadowHeight is already in the quad's vertices, so the quad ends
// up 0.5 above the object's position.
constexpr float kShadowLift = 0.2f;
constexpr float kMaxShadowHalfSize = 1000.0f;

// The larger of the box's extents in x and y; 0 for an empty box.
float LargerExtent(const eng::Vec3& min, const eng::Vec3& max) {
  // A box whose min lies above its max gives a negative extent, and one with infinite corners a
  // non-finite one; both come out as 0, so no such size reaches the vertices.
  const float extent = std::max(max.x - min.x, max.y - min.y);
  return std::isfinite(extent) && extent > 0.0f ? extent : 0.0f;
}

// The shadow's alpha by the scene's lighting: the darker the night, the fainter the shadow.
uint8_t ShadowAlpha() {
  const EScene* scene = EScene::Get();
  const int level = scene != nullptr && scene->mSun != nullptr ? scene->mSun->nightLevel : 0;
  // Level 0, also used without a scene or sun, gives 255; level 100 gives 255 - 50 = 205. The
  // clamp keeps levels above 510 from wrapping round in the 8-bit cast.
  return static_cast<uint8_t>(std::clamp(255 - static_cast<int>(0.5f * static_cast<float>(level)), 0, 255));
}

}  // namespace

// Builds an unindexed mesh for two triangles, its vertices still unwritten; WriteQuad fills them.
// The result is null if the vertices can't be allocated, so callers must check it.
std::shared_ptr<eng::VertexMeshBuffer> MakeQuadMesh(const char* name) {
  auto mesh = std::make_shared<eng::VertexMeshBuffer>(name);
  eng::VertexDescriptor layout;
  layout.stride = sizeof(RingVertex);
  // The offsets must match RingVertex: three position floats take bytes 0 to 11, two texture
  // floats 12 to 19, and the four colour bytes start at 20.
  layout.positionOffset = 0;
  layout.texCoordOffset = 12;
  layout.colorOffset = 20;
  if (!mesh->AllocateVertices(layout, EGenericObject::kRingVertexCount)) return nullptr;
  mesh->SetPrimitiveCount(2);
  return mesh;
}

// Corners come row by row, not around the edge: 1 and 2 are the ends of the diagonal both
// triangles share. The order 0-1-2, 2-1-3 gives both the same winding; swapping corners would fold
// the quad or turn it over.
void WriteQuad(eng::VertexMeshBuffer& mesh, const RingVertex (&corners)[4]) {
  const RingVertex triangles[EGenericObject::kRingVertexCount] = {corners[0], corners[1], corners[2],
                                                                  corners[2], corners[1], corners[3]};
  // If the lock fails, nothing is written and the mesh keeps its former contents.
  if (uint8_t* bytes = mesh.LockVertices()) {
    std::memcpy(bytes, triangles, sizeof(triangles));
    mesh.UnlockVertices();
  }
}

// Takes the pointer by reference and clears it, so a second call does nothing. A model host, where
// there is one, does the removal; otherwise the entity removes itself.
void EGenericObject::ReleaseEngineEntity(eng::Entity*& entity) {
  if (entity == nullptr) return;
  if (PrototypeModelHost* host = GetPrototypeModelHost()) {
    host->RemoveEntity(entity);
  } else {
    entity->Remove();
  }
  entity = nullptr;
}

// Only ever switches the test off: with the variable missing or false, the entity keeps the
// setting it has.
void EGenericObject::ApplyVisibilityTestSetting(eng::Entity* entity) {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* noTest = manager != nullptr ? manager->Find("zq_novistest") : nullptr;
  if (noTest == nullptr || !noTest->GetBool()) return;
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(entity)) shown->SetVisibilityTested(false);
}

// ------------------------------------------------------------------------------------------
// Blob shadow
// ------------------------------------------------------------------------------------------

void EGenericObject::SetBlobShadow(float strength) {
  strength = std::clamp(strength, 0.0f, 1.0f);
  // The object's own box is only the fallback; the bounds of a loaded model replace it below.
  float extent = LargerExtent(GetBoxMin(), GetBoxMax());
  const auto* shown = dynamic_cast<const eng::ModelEntity*>(mEntity);
  if (shown != nullptr && shown->GetModel() != nullptr) {
    const eng::BoundingBox& box = shown->GetModel()->GetBounds();
    extent = LargerExtent(box.min, box.max);
  }
  // Half the side of the quad: a box of 100 by 60 at strength 1 gives d = 70, a square 140 wide,
  // and at strength 0.5 gives 35.
  const float d = extent * 0.7f * strength;
  // Leaves before anything is changed, so a shadow made earlier stays as it was.
  if (d > kMaxShadowHalfSize) return;

  // Made once; later calls only rewrite the vertices. The member is set after the setup, so a
  // failed allocation is tried again on the next call.
  if (mShadowMesh == nullptr) {
    std::shared_ptr<eng::VertexMeshBuffer> mesh = MakeQuadMesh("<BlobShadow>");
    if (mesh == nullptr) return;
    mesh->SetChannelTexture(0, eng::LoadTexture2D(kBlobShadowTexture));
    mesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(kBlobShadowEffect));
    mShadowMesh = mesh;
  }
  // Sampled here and stored in the vertices, so a later change of lighting shows only after
  // another call; PlaceBlobShadow moves the quad but leaves its alpha alone.
  const uint8_t alpha = ShadowAlpha();
  const RingVertex corners[4] = {
      {-d, -d, kShadowHeight, 1.0f, 1.0f, 255, 255, 255, alpha},
      {d, -d, kShadowHeight, 0.0f, 1.0f, 255, 255, 255, alpha},
      {-d, d, kShadowHeight, 1.0f, 0.0f, 255, 255, 255, alpha},
      {d, d, kShadowHeight, 0.0f, 0.0f, 255, 255, 255, alpha},
  };
  WriteQuad(*mShadowMesh, corners);

  if (mShadowObjects[0] == nullptr) {
    // Two objects draw the same mesh and differ only in these order arguments, so one WriteQuad
    // changes both.
    static constexpr int kOrders[2][2] = {{8, -1999}, {0x8000, 119999}};
    for (int k = 0; k < 2; ++k) {
      mShadowObjects[k] = std::make_unique<eng::MeshBufferObject>(mShadowMesh, mPosition);
      mShadowObjects[k]->SetOrder(kOrders[k][0], kOrders[k][1]);
      mShadowObjects[k]->SetVisibleBitmask(kAllBits);
    }
  }
  mShadowBox[0] = {-d, -d, -1.0f, 1.0f};
  mShadowBox[1] = {d, d, 1.0f, 1.0f};
  // Has to follow the creation above, which places the objects without the lift and makes them
  // visible even if this object is hidden.
  PlaceBlobShadow();
}

// Reads the position and the hidden flag afresh, so it must run again after either changes.
void EGenericObject::PlaceBlobShadow() {
  if (!HasBlobShadow()) return;
  // An object at x = 0, y = 0 has not been placed: it casts no shadow.
  const bool shows = !HasFlag(OF_HIDDEN) && !(mPosition.x == 0.0f && mPosition.y == 0.0f);
  for (auto& object : mShadowObjects) {
    object->SetPosition({mPosition.x, mPosition.y, mPosition.z + kShadowLift});
    object->SetVisibleBitmask(shows ? kAllBits : 0u);
  }
}

// ------------------------------------------------------------------------------------------
// Marker entity
// ------------------------------------------------------------------------------------------

void EGenericObject::CreateShadowEntity(Prototype* prototype) {
  // An existing marker is kept, even for another prototype; RemoveShadowEntity must come first to
  // change the model.
  if (prototype == nullptr || mShadowEntity != nullptr) return;
  BLString model = prototype->mModelName.ToNarrow();
  if (model.GetLength() > 1024) model = model.Left(1024);
  mShadowEntity = MakeObjectEntity(0, model, BLString(), eng::Vec3{});
  if (mShadowEntity == nullptr) return;
  mShadowEntity->SetThinkFunctionStatus(false);
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(mShadowEntity)) {
    // Out of the shadow views; never animated.
    shown->SetVisibleBitmask(shown->GetVisibleBitmask() & ~4u);
    shown->SetAlwaysAnimate(false);
    shown->SetAnimConfig(nullptr);
  }
  // The entity was created at the origin, so it is moved to its place here.
  UpdateShadowEntity();
}

void EGenericObject::RemoveShadowEntity() { ReleaseEngineEntity(mShadowEntity); }

// Puts the marker over the object's centre at the height of the box's top. The position is copied,
// not linked, so this is needed again after the object moves.
void EGenericObject::UpdateShadowEntity() {
  if (mShadowEntity == nullptr) return;
  const eng::Vec4 centre = GetCenter();
  mShadowEntity->SetPosition({centre.x, centre.y, GetBoxMax().z});
}

// ------------------------------------------------------------------------------------------
// Hiding and transparency
// ------------------------------------------------------------------------------------------

void EGenericObject::HideAll() {
  // The parts go first, so that the route finder's update already sees the object hidden.
  HideParts();
  GetSceneRouteFinder().UpdateObject(this);
  GetSceneRouteFinder().RemoveObject(this);
}

// Nothing is released here: entities, effects and shadow objects stay allocated and are only
// masked or switched off. The route finder is left to HideAll.
void EGenericObject::HideParts() {
  SetHidden(true);
  SetEntityVisibleMask(0);
  mTraceAccuracy = 0;
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) {
    EChildPart& part = *node->mValue;
    if (part.entity == nullptr) continue;
    part.visible = false;
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(part.entity)) shown->SetVisibleBitmask(0);
    // The effect's lights are switched separately, as the mask above reaches only model entities.
    if (ParticleEffect* effect = GetChildPartEffect(part)) effect->SetLightsVisible(false);
  }
  HideLights();
  for (Actor* actor : mFireObjects)
    if (EFireObject* fire = ToFireObject(actor)) fire->SetShown(false);
  // The entries are null until SetBlobShadow has first succeeded.
  for (auto& object : mShadowObjects)
    if (object != nullptr) object->SetVisibleBitmask(0);
  // The kind is checked first because static_cast makes no check of its own.
  if (mWaitingPoint != nullptr && mWaitingPoint->GetKind() == AK_WAITING_POINT)
    static_cast<WaitingPoint*>(mWaitingPoint)->SetActive(false);
  if (mPrototype != nullptr && mPrototype->mCollision && !mPrototype->mIsParticle) {
    if (EScene* scene = EScene::Get()) scene->mGrid.RemoveObject(this, true);
  }
}

void EGenericObject::CollectTransparent() {
  eng::ShaderSetPass* pass = eng::GetShaderSetPass();
  if (pass == nullptr || !mTransparent) return;
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(mEntity)) pass->AddTransparent(shown);
}

// The mask itself records the state. A hidden part, with mask 0, stays hidden when made
// transparent. Going back sets the main view mask, not the one held before, and touches only parts
// that carry the transparent mask.
void SetPartEntityTransparent(eng::Entity* entity, bool transparent) {
  auto* model = dynamic_cast<eng::ModelEntity*>(entity);
  if (model == nullptr) return;
  const uint32_t mask = model->GetVisibleBitmask();
  if (transparent && mask != 0) {
    model->SetVisibleBitmask(kTransparentEntityMask);
  } else if (!transparent && mask == kTransparentEntityMask) {
    model->SetVisibleBitmask(eng::kVisibleInMainView);
  }
}

// Queues just the parts whose mask is exactly the one SetPartEntityTransparent sets.
void CollectTransparentPart(eng::Entity* entity) {
  eng::ShaderSetPass* pass = eng::GetShaderSetPass();
  auto* model = dynamic_cast<eng::ModelEntity*>(entity);
  if (pass == nullptr || model == nullptr || model->GetVisibleBitmask() != kTransparentEntityMask) return;
  pass->AddTransparent(model);
}

// ------------------------------------------------------------------------------------------
// The current animation's time
// ------------------------------------------------------------------------------------------

void EGenericObject::SetAnimationTime(float time, bool pause) {
  // A negative slot means no animation is current, and the call is ignored.
  if (mAnimControl.GetCurrentSlot() < 0) return;
  mAnimControl.SetSequenceTime(time, pause);
}

void EGenericObject::SetAnimationPosition(float position) {
  if (mAnimControl.GetCurrentSlot() < 0) return;
  mAnimControl.SetSequencePosition(position);
}

float EGenericObject::GetAnimationTime() const {
  return mAnimControl.GetCurrentSlot() < 0 ? 0.0f : mAnimControl.GetSequenceTime();
}

// Without an animation the length is 1 while the time is 0, so dividing time by length gives 0
// instead of a division by zero.
float EGenericObject::GetAnimationLength() const {
  return mAnimControl.GetCurrentSlot() < 0 ? 1.0f : mAnimControl.GetSequenceLength();
}
