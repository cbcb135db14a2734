// --- video/render view ---
#include "tools/guilab/guilab_cube_view.h"

#include <strings.h>

#include "baselib/factory.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/render/device.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/shader.h"
#include "engine/render/technique.h"
#include "ui/manager.h"
#include "ui/values.h"

GuilabCubeView::GuilabCubeView() = default;

GuilabCubeView::~GuilabCubeView() {
  mTechnique.reset();
  mModel.reset();
}

// Takes "angle" in any letter case, but only with an empty context; everything else goes to the
// base class.
bool GuilabCubeView::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && strcasecmp(name, "angle") == 0) {
    mAngle = UIParseFloat(value);
    return true;
  }
  return UIRenderView::ProcessAttribute(context, name, value);
}

// Fails only when the targets can't be built. A missing device still counts as success, and the
// view then stays without a cube.
bool GuilabCubeView::PostLoad() {
  if (!BuildTargets()) return false;
  // The 100-unit cube stands on the ground at the origin; the camera looks at its middle.
  const eng::Vec3 eye{-150.0f, -110.0f, 140.0f};
  const eng::Vec3 target{0.0f, 0.0f, 50.0f};
  // The direction is target - eye = (150, 110, -90), so the camera looks down at the cube.
  if (eng::Camera* camera = GetCamera()) camera->Set(eng::LookAtRotation(target - eye), eye);
  // Without the drawing device there is nothing to draw the cube with.
  if (!eng::RenderDevice::IsAvailable()) return true;
  // The result isn't tested here; RenderContents() checks the model and the technique on each
  // call.
  mModel = eng::LoadModel("models/testscene/box.glb");
  // Looked up first, so that a further view doesn't load the library again.
  if (eng::Techniques().FindLibrary("shaders/guilab_cube") == nullptr) eng::Techniques().LoadLibrary("shaders/guilab_cube");
  mTechnique = eng::Techniques().CreateTechnique("guilab_cube");
  return true;
}

void GuilabCubeView::RenderContents() {
  if (!mModel || !mTechnique || !mTechnique->IsUsable() || GetCamera() == nullptr) return;
  const eng::TechniquePass& pass = mTechnique->GetPass(0);
  pass.Begin();
  eng::ShaderProgram* program = pass.GetProgram();
  // Degrees become radians here: the default 30 gives about 0.524.
  const eng::Mat4 world = eng::Mat4::FromRotationTranslation(eng::RotationZ(mAngle * 3.14159265f / 180.0f), {});
  program->SetMat4("uWorld", world);
  // The view matrix applies first, then the projection of the view's target.
  program->SetMat4("uViewProjection", GetTargetProjection() * GetCamera()->GetViewMatrix());
  for (int mesh = 0; mesh < static_cast<int>(mModel->GetMeshes().size()); ++mesh) {
    const eng::MeshBuffer* buffer = mModel->GetMeshBuffer(mesh);
    if (buffer == nullptr) continue;
    for (const eng::SubMesh& part : mModel->GetMeshes()[static_cast<std::size_t>(mesh)].subMeshes) {
      const auto& materials = mModel->GetMaterials();
      // A material index outside the list, such as -1, leaves the colour null, and the part is
      // drawn white.
      const float* colour = part.material >= 0 && part.material < static_cast<int>(materials.size())
                                ? materials[static_cast<std::size_t>(part.material)].baseColor
                                : nullptr;
      if (colour != nullptr)
        program->SetVec4("uColor", colour[0], colour[1], colour[2], colour[3]);
      else
        program->SetVec4("uColor", 1.0f, 1.0f, 1.0f, 1.0f);
      buffer->Draw(part.firstIndex, part.indexCount);
    }
  }
  // Counts once per completed call, however many meshes or parts were drawn; the early return
  // above leaves it unchanged.
  ++mCubeDraws;
}

void GuilabRegisterCubeView() {
  // Static because the registry is handed its address, which must stay valid after this function
  // returns.
  static UIElementFactory<GuilabCubeView> view("UITestCubeView");
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  // The lookup makes repeated calls harmless: the name is registered once.
  if (registry->Find("UITestCubeView") == nullptr) registry->Register(&view);
}
