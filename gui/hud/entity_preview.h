// UIEntityPreview: a unit, an object prototype or a single model shown in a rectangle of a
// dialog, turning slowly or at a fixed angle, with a camera distance and height chosen by the
// kind of thing shown (PreviewCamera). Its entities are copies of the shown model and parts,
// kept out of the main view (visible bitmask 0) and drawn only by the preview with the unlit
// "PositionTexture" technique; a backdrop plane stands behind a still preview.
//
// A shown game object is remembered by its identifier and a model source by the model's name;
// neither is reached again after the set operation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "ui/render_view.h"

class EGenericObject;
class Prototype;

namespace eng {
class Model;
class ModelEntity;
class ShaderLibrary;
class Technique;
class ViewDrawer;
}  // namespace eng

class UIEntityPreview final : public UIRenderView {
 public:
  static constexpr float kFieldOfView = 30.0f;
  static constexpr const char* kBackdropModel = "base:models/misc/plane.MODEL";
  static constexpr const char* kShaderLibrary = "shaders/ThermalView";
  static constexpr const char* kTechnique = "PositionTexture";
  // Radians per second of a turning preview (27 degrees).
  static constexpr float kTurnRate = 0.4712389f;
  // The still angles: vehicles and models 63 degrees, persons 90.
  static constexpr float kModelAngle = 1.0995574f;
  static constexpr float kPersonAngle = 1.5707964f;

  // What the camera table looks at.
  struct Subject {
    enum Shown { kNothing, kGameObject, kModelSource };
    Shown shown = kNothing;
    uint32_t actorKind = 0;      // a game object's actor kind (8 vehicle, 16 person)
    bool paramedic = false;      // the person is a paramedic
    bool rescueDog = false;      // the person is a rescue dog
    int32_t kind = 0;            // a model source's kind
    bool withChildren = false;   // a prototype shown with its children
    bool rotating = false;
    float largestEdge = 0.0f;    // the model box's largest edge
    float figureBottom = 0.0f;   // the model's lowest and its height (0: unknown), without the
    float figureHeight = 0.0f;   // reach its box allows a skinned model's clips
    std::string modelFile;       // the model's file name
  };
  // Distance, target height and eye height above the main entity.
  struct Camera {
    float distance = 500.0f;
    float target = 70.0f;
    float eye = 200.0f;
  };
  static Camera PreviewCamera(const Subject& subject);
  // The eye for the main entity at P, the camera's values and the angle (radians).
  static eng::Vec3 EyePosition(const eng::Vec3& p, const Camera& camera, float angle);

  UIEntityPreview();
  ~UIEntityPreview() override;

  const char* GetTypeName() const override { return "UIEntityPreview"; }
  // The render view's set-up, then the technique and the backdrop.
  bool PostLoad() override;
  // The camera (when something is shown) and the entities' animations.
  void Update() override;
  // The backdrop (when still), then every preview entity.
  void RenderContents() override;

  // Shows a game object (null: nothing); nothing happens when it is shown already.
  void SetObject(EGenericObject* object, bool rotating);
  // Shows one model of the source entity (null: nothing); nothing when it is shown already.
  void SetModelObject(const eng::ModelEntity* source, bool rotating, int32_t kind);
  // Shows a prototype's model, with the parts of its child lists when asked (vehicle-style).
  void SetPrototype(const Prototype* prototype, bool rotating, bool withChildren);
  void SetRotating(bool rotating) { mRotating = rotating; }
  // Removes every preview entity.
  void Clear() override;

  bool IsRotating() const { return mRotating; }
  float GetAngle() const { return mAngle; }
  int32_t GetObjectId() const { return mObjectId; }
  int GetEntityCount() const { return static_cast<int>(mEntities.size()); }
  eng::ModelEntity* GetEntity(int index) const;
  eng::ModelEntity* GetBackdrop() const { return mBackdrop.get(); }
  const Subject& GetSubject() const { return mSubject; }
  // The last frame's camera values and eye.
  const Camera& GetLastCamera() const { return mLastCamera; }
  const eng::Vec3& GetLastEye() const { return mLastEye; }
  // What the last render drew: whether the backdrop was among it, and how many entities.
  bool DrewBackdrop() const { return mDrewBackdrop; }
  int GetDrawnEntities() const { return mDrawnEntities; }

 private:
  eng::ModelEntity* AddModelEntity(std::shared_ptr<eng::Model> model, const eng::Vec3& offset, const eng::Mat3* rotation);
  void PlayIdle(eng::ModelEntity& entity);

  std::vector<std::unique_ptr<eng::ModelEntity>> mEntities;
  std::unique_ptr<eng::ModelEntity> mBackdrop;
  int32_t mObjectId = -1;
  const void* mSourceKey = nullptr;  // compared only: the source shown last
  Subject mSubject;
  bool mRotating = false;
  float mAngle = 0.0f;
  std::shared_ptr<eng::Technique> mTechnique;
  eng::ShaderLibrary* mLibrary = nullptr;
  std::unique_ptr<eng::ViewDrawer> mDrawer;
  Camera mLastCamera;
  eng::Vec3 mLastEye;
  bool mDrewBackdrop = false;
  int mDrawnEntities = 0;
};
