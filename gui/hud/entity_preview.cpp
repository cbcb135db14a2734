/*
 * Turns a game object, a model entity or a prototype into a private list of model entities and
 * views them with a camera chosen from a table. The set operations reset the subject record, empty
 * the list and refill it with the main model first; PreviewCamera later reads nothing but that
 * record. Update sets the angle, places the view's camera around the first entity and advances the
 * animations, and RenderContents draws through that camera. PostLoad supplies the technique, the
 * drawer and the backdrop; without a render device the entities and camera values are still kept,
 * but nothing is drawn.
 */
#include "gui/hud/entity_preview.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "engine/camera.h"
#include "engine/render/device.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/technique.h"
#include "engine/render/view_draw.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"
#include "ui/time.h"

namespace {

// Whether the file name's part after its last '/' begins with the word (case ignored).
bool PreviewBaseNameBegins(const std::string& file, const char* word) {
  // A backslash separates too, so "a\flb01" gives "flb01"; a name without a separator is compared
  // whole.
  const std::size_t slash = file.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  return strncasecmp(base.c_str(), word, std::strlen(word)) == 0;
}

// The 0 in the list keeps the result from going negative for an empty box whose minimum lies above
// its maximum.
float PreviewLargestEdge(const eng::BoundingBox& box) {
  const eng::Vec3 size = box.max - box.min;
  return std::max({size.x, size.y, size.z, 0.0f});
}

// A person turning in the unit help, framed whole by its figure: seen level from the middle of
// its height, far enough that the view's 30 degrees hold it with a tenth of its height to spare
// above the head and below the feet.
UIEntityPreview::Camera PreviewFramePerson(float bottom, float height) {
  // For bottom 0 and height 180, half is 90 and the distance 108 / tan(15 degrees), about 403. The
  // view then reaches 108 up and down from the middle, 18 beyond the head and the feet.
  UIEntityPreview::Camera c;
  const float half = height * 0.5f;
  c.distance = half * 1.2f / std::tan(UIEntityPreview::kFieldOfView * 0.5f * eng::kDegToRad);
  c.target = bottom + half;
  c.eye = c.target;
  return c;
}

// The model name without a leading '\' or '/'.
std::string PreviewModelName(const BLWString& name) {
  // Null text becomes an empty string, since a std::string can't be built from null. Just one
  // leading separator is removed below.
  std::string narrow = name.ToNarrow().GetText() != nullptr ? name.ToNarrow().GetText() : "";
  if (!narrow.empty() && (narrow[0] == '\\' || narrow[0] == '/')) narrow.erase(0, 1);
  return narrow;
}

// Gives null for a null entity, for one that is no model entity and for one without a model;
// AddModelEntity accepts that null and adds nothing.
std::shared_ptr<eng::Model> PreviewModelOf(eng::Entity* entity) {
  const auto* model = dynamic_cast<const eng::ModelEntity*>(entity);
  return model != nullptr ? model->GetModelRef() : nullptr;
}

}  // namespace

UIEntityPreview::Camera UIEntityPreview::PreviewCamera(const Subject& s) {
  Camera c;
  if (s.shown == Subject::kGameObject) {
    // The braces hold distance, target height and eye height in that order. A vehicle with a
    // largest edge of 700 is seen from 900; an actor kind other than 8 and 16 keeps the defaults
    // 500, 70 and 200.
    if (s.actorKind == 8) {
      c = {s.largestEdge + 200.0f, 52.5f, 150.0f};
    } else if (s.actorKind == 16) {
      if (s.rescueDog)
        c = {120.0f, 45.0f, 45.0f};
      else if (s.paramedic)
        c = {180.0f, 90.0f, 90.0f};
      else
        c = {100.0f, 90.0f, 90.0f};
    }
    return c;
  }
  if (s.shown != Subject::kModelSource) return c;
  if (s.withChildren) {
    // With a largest edge of 800 the distance is 980, and 930 for an "flb" model: the second line
    // still reads the distance set by the first.
    c = {s.largestEdge + 180.0f, 40.0f, 450.0f};
    if (PreviewBaseNameBegins(s.modelFile, "flb")) c = {c.distance - 50.0f, 10.0f, 1120.0f};
  } else if (s.kind == 0) {
    // Prototypes without children come here as well, because SetPrototype leaves the kind at 0. It
    // is also the one place that sets a figure height, so a turning model from SetModelObject
    // takes the fixed 200, 45, 45, as does a prototype whose box has no height.
    if (s.rotating && s.figureHeight > 0.0f)
      c = PreviewFramePerson(s.figureBottom, s.figureHeight);
    else if (s.rotating)
      c = {200.0f, 45.0f, 45.0f};
    else if (PreviewBaseNameBegins(s.modelFile, "paramedic"))
      c = {315.0f, 40.0f, 200.0f};
    else
      c = {135.0f, 60.0f, 200.0f};
  } else if (s.kind == 1) {
    c = {150.0f, -20.0f, -20.0f};
  } else if (s.kind == 8) {
    c = {200.0f, 0.0f, 0.0f};
  } else if (s.kind == 256) {
    c = {200.0f, -20.0f, -20.0f};
  } else {
    c = {150.0f, 0.0f, 0.0f};
  }
  return c;
}

// The distance is measured on the ground plane and the eye height comes on top. Angle 0 puts the
// eye on the +y side and 90 degrees on the +x side; at 63 degrees and distance 200 it stands about
// 178 along x and 91 along y.
eng::Vec3 UIEntityPreview::EyePosition(const eng::Vec3& p, const Camera& camera, float angle) {
  return {p.x + std::sin(angle) * camera.distance, p.y + std::cos(angle) * camera.distance, p.z + camera.eye};
}

UIEntityPreview::UIEntityPreview() { SetFieldOfView(kFieldOfView); }

// The entities and the technique are let go before the shader library is released.
UIEntityPreview::~UIEntityPreview() {
  Clear();
  mBackdrop.reset();
  mTechnique.reset();
  if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
  mLibrary = nullptr;
}

bool UIEntityPreview::PostLoad() {
  if (!UIRenderView::PostLoad()) return false;
  // The steps below test what is already there, so a repeated call only makes up for what is still
  // missing, such as a model that could not be loaded while there was no device.
  if (!mBackdrop) {
    mBackdrop = std::make_unique<eng::ModelEntity>();
    mBackdrop->SetVisibleBitmask(0);
  }
  // Without the drawing device there is nothing to draw with.
  if (!eng::RenderDevice::IsAvailable()) return true;
  if (!mBackdrop->GetModel()) mBackdrop->SetModel(eng::LoadModel(kBackdropModel));
  if (mLibrary == nullptr) mLibrary = eng::Techniques().LoadLibrary(kShaderLibrary);
  if (!mTechnique) mTechnique = eng::Techniques().CreateTechnique(kTechnique);
  if (!mDrawer) mDrawer = std::make_unique<eng::ViewDrawer>();
  return true;
}

eng::ModelEntity* UIEntityPreview::GetEntity(int index) const {
  return index >= 0 && index < GetEntityCount() ? mEntities[static_cast<std::size_t>(index)].get() : nullptr;
}

void UIEntityPreview::Clear() { mEntities.clear(); }

// Returns null and adds nothing for a null model, so callers may pass a lookup result unchecked.
// The list owns the entity; the returned pointer stays good while the list grows, because the
// vector moves only the owning pointers, and ends with Clear.
eng::ModelEntity* UIEntityPreview::AddModelEntity(std::shared_ptr<eng::Model> model, const eng::Vec3& offset,
                                                  const eng::Mat3* rotation) {
  if (!model) return nullptr;
  auto entity = std::make_unique<eng::ModelEntity>();
  // Only the preview draws its entities: the main view never does.
  entity->SetVisibleBitmask(0);
  entity->SetModel(std::move(model));
  entity->SetPosition(offset);
  if (rotation != nullptr) entity->SetRotationMatrix(*rotation);
  mEntities.push_back(std::move(entity));
  return mEntities.back().get();
}

void UIEntityPreview::PlayIdle(eng::ModelEntity& entity) {
  const eng::Model* model = entity.GetModel();
  if (model != nullptr && model->FindAnimation("idle") != nullptr) entity.SetAnimation("idle", true);
}

void UIEntityPreview::SetObject(EGenericObject* object, bool rotating) {
  const int32_t id = object != nullptr ? object->GetId() : -1;
  // A repeated call for the same object returns before the rotating flag is read; SetRotating
  // changes that flag for an object already shown.
  if (object != nullptr && mSubject.shown == Subject::kGameObject && id == mObjectId) return;
  if (object == nullptr && mSubject.shown == Subject::kGameObject && mObjectId == -1) return;
  mSubject = Subject{};
  mSourceKey = nullptr;
  mObjectId = id;
  mRotating = rotating;
  Clear();
  if (object == nullptr) return;
  mSubject.shown = Subject::kGameObject;
  mSubject.actorKind = object->GetKind();
  mSubject.rotating = rotating;
  const eng::Vec3 size = object->GetModelSize();
  mSubject.largestEdge = std::max({size.x, size.y, size.z, 0.0f});
  std::shared_ptr<eng::Model> model = PreviewModelOf(object->mEntity);
  // The subject already counts as a game object here, but with an empty list both Update and
  // RenderContents stop early.
  if (!model) return;
  mSubject.modelFile = model->GetName();
  eng::ModelEntity* main = AddModelEntity(model, {}, nullptr);
  // The parts are taken as they stand at this moment. One that is hidden now is left out and does
  // not appear later by itself, since setting the same object again returns at the top.
  auto addParts = [&](const BLMapTree<int32_t, EChildPart*>& parts) {
    for (auto* node = parts.First(); node != nullptr; node = parts.Next(node)) {
      const EChildPart* part = node->mValue;
      if (part == nullptr || !part->visible) continue;
      AddModelEntity(PreviewModelOf(part->entity), eng::Xyz(part->offset), &part->localRotation);
    }
  };
  addParts(object->mChildren);
  if (EPerson* person = ToPerson(object)) {
    mSubject.rescueDog = person->IsRescueDog();
    mSubject.paramedic = person->IsParamedic();
    PlayIdle(*main);
  } else if (EVehicle* vehicle = ToVehicle(object)) {
    addParts(vehicle->mDoorStates);
    addParts(vehicle->mWheelStates);
    addParts(vehicle->mSuperstructStates);
  }
}

void UIEntityPreview::SetModelObject(const eng::ModelEntity* source, bool rotating, int32_t kind) {
  if (source != nullptr && mSubject.shown == Subject::kModelSource && source == mSourceKey) return;
  if (source == nullptr && mSubject.shown == Subject::kGameObject) SetObject(nullptr, false);
  mSubject = Subject{};
  mObjectId = -1;
  mSourceKey = source;
  mRotating = rotating;
  Clear();
  // A source without a model leaves the subject at kNothing, so the test for an already shown
  // source does not match and the next call tries again.
  if (source == nullptr || !source->GetModelRef()) return;
  mSubject.shown = Subject::kModelSource;
  mSubject.kind = kind;
  mSubject.rotating = rotating;
  mSubject.modelFile = source->GetModel()->GetName();
  mSubject.largestEdge = PreviewLargestEdge(source->GetModel()->GetBounds());
  AddModelEntity(source->GetModelRef(), {}, nullptr);
}

void UIEntityPreview::SetPrototype(const Prototype* prototype, bool rotating, bool withChildren) {
  // Null keeps the present picture here, whereas the other two set operations empty the preview on
  // null. There is no test for an already shown prototype either: each call rebuilds the list.
  if (prototype == nullptr) return;
  mSubject = Subject{};
  mObjectId = -1;
  mSourceKey = prototype;
  mRotating = rotating;
  Clear();
  std::shared_ptr<eng::Model> model = eng::LoadModel(PreviewModelName(prototype->mModelName));
  mSubject.shown = Subject::kModelSource;
  mSubject.rotating = rotating;
  mSubject.withChildren = withChildren;
  mSubject.modelFile = PreviewModelName(prototype->mModelName);
  if (!model) return;
  mSubject.largestEdge = PreviewLargestEdge(model->GetBounds());
  // The figure: the box without the margin a skinned model's box has for its clips' reach.
  const eng::BoundingBox& box = model->GetBounds();
  const float reach = model->IsSkinned() ? eng::kSkinnedBoundsMargin : 0.0f;
  // The box is the figure plus the margin, as a share of the figure's height, at both ends. Were
  // the margin 0.5, a box from -90 to 270 would give 360 / 2 = 180 for the height and -90 + 0.5 *
  // 180 = 0 for the bottom.
  mSubject.figureHeight = std::max(box.max.z - box.min.z, 0.0f) / (1.0f + 2.0f * reach);
  mSubject.figureBottom = box.min.z + reach * mSubject.figureHeight;
  eng::ModelEntity* main = AddModelEntity(model, {}, nullptr);
  // Only a prototype shown alone plays its idle animation; one shown with children stands still.
  if (!withChildren) {
    if (!prototype->mAnimations.empty()) PlayIdle(*main);
    return;
  }
  auto addList = [&](const PrototypeChildList& list, bool turned) {
    for (const PrototypeChild* child : list) {
      if (child == nullptr || child->mPrototype == nullptr) continue;
      AddModelEntity(eng::LoadModel(PreviewModelName(child->mPrototype->mModelName)), eng::Xyz(child->mPosition),
                     turned ? &child->mRotation : nullptr);
    }
  };
  // For a vehicle the three part lists replace the general child list, and superstructures are
  // placed without their own rotation.
  if (const auto* vehicle = dynamic_cast<const VehiclePrototype*>(prototype)) {
    addList(vehicle->mDoors, true);
    addList(vehicle->mWheels, true);
    addList(vehicle->mSuperstructures, false);
  } else {
    addList(prototype->mChildren, true);
  }
}

void UIEntityPreview::Update() {
  UIRenderView::Update();
  if (mEntities.empty()) return;
  const float dt = UIGetFrameTimes().frameTime;
  // The first entity is the main one: the set operations return without adding parts when the main
  // model is missing.
  const eng::Vec3 p = mEntities.front()->GetPosition();
  const Camera camera = PreviewCamera(mSubject);
  if (mRotating) {
    // Turning goes on from the last angle, whatever the subject; a full turn takes about 13.3
    // seconds.
    mAngle += kTurnRate * dt;
  } else if ((mSubject.shown == Subject::kGameObject && mSubject.actorKind == 8) ||
             mSubject.shown == Subject::kModelSource) {
    mAngle = kModelAngle;
  } else if (mSubject.shown == Subject::kGameObject && mSubject.actorKind == 16) {
    mAngle = kPersonAngle;
  } else {
    mAngle = 0.0f;
  }
  const eng::Vec3 eye = EyePosition(p, camera, mAngle);
  const eng::Vec3 target{p.x, p.y, p.z + camera.target};
  if (eng::Camera* view = GetCamera()) view->Set(eng::LookAtRotation(target - eye), eye);
  mLastCamera = camera;
  mLastEye = eye;
  for (auto& entity : mEntities) entity->AdvanceAnimation(dt);
}

void UIEntityPreview::RenderContents() {
  mDrewBackdrop = false;
  mDrawnEntities = 0;
  if (mEntities.empty()) return;
  eng::Camera* camera = GetCamera();
  const eng::Mat4 viewProjection =
      camera != nullptr ? GetTargetProjection() * camera->GetViewMatrix() : eng::Mat4::Identity();
  // The two results below are recorded even when this is false, so they tell what was chosen for
  // the picture, not whether the device drew it.
  const bool drawing = mDrawer && mTechnique && mTechnique->IsUsable();
  if (!mRotating && mBackdrop) {
    if (drawing) mDrawer->DrawEntity(*mBackdrop, mTechnique->GetPass(0), viewProjection);
    mDrewBackdrop = true;
  }
  for (auto& entity : mEntities) {
    if (drawing) mDrawer->DrawEntity(*entity, mTechnique->GetPass(0), viewProjection);
    ++mDrawnEntities;
  }
}
