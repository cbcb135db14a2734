/*
 * Draws the police drone's heat picture into the view's own target and decides when its page opens
 * or closes by itself. Update thins out the drawing by enabling the render context only on some
 * frames and handles the automatic opening. RenderContents then follows the chosen drone, fades
 * the visibility and draws either plain noise or the heat picture: persons, vehicles and fires
 * first, then three post passes. Visibility, lost time and the closed-by-player flag carry the
 * state between frames, and they keep running when nothing can be drawn.
 */
#include "gui/hud/thermal_view.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "baselib/rand15.h"
#include "engine/camera.h"
#include "engine/render/device.h"
#include "engine/render/model_entity.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "engine/render/view_draw.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render_context.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/vehicle.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/thermal_page.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_render.h"
#include "ui/time.h"

namespace {

// PostLoad pairs names and techniques by position, so the order has to agree with the indices used
// on mTechniques.
const char* const kThermalTechniqueNames[UIThermalView::kTechniques] = {
    "thermalview", "thermalview_alpha", "thermalview_noise", "thermalview_pp1", "thermalview_pp2", "thermalview_pp3"};

// The police drone's module, or null for another vehicle.
const EVehicleFunctionSEKD* ThermalDroneModule(const EVehicle& vehicle) {
  if (vehicle.GetFunctionType() != UIThermalView::kDroneType) return nullptr;
  return dynamic_cast<const EVehicleFunctionSEKD*>(vehicle.GetFunction());
}
// The drone may film (it is out of its carrier).
bool ThermalDroneAvailable(const EVehicle* drone) {
  const EVehicleFunctionSEKD* module = drone != nullptr ? ThermalDroneModule(*drone) : nullptr;
  return module != nullptr && module->mLaunched;
}
// Its camera is on (its search has passed the take-off).
bool ThermalDroneFilming(const EVehicle& drone) {
  const EVehicleFunctionSEKD* module = ThermalDroneModule(drone);
  return module != nullptr && module->mSearching;
}

// The noise's offsets and the flicker's waits: a random integer of 0..32767 divided by 32767,
// from a generator of the view's own. They are only looks: drawn from the game's generator, a
// picture drawn or not (a page open on one machine, a frame skipped) would move every later draw
// of the simulation. Each view keeps its own state, so a view's looks do not depend on what other
// views drew before it.
float ThermalRandom01(uint32_t& state) {
  // The unsigned state wraps around on overflow, and bits 16 to 30 form the result. From state 0
  // the new state is 2531011, whose upper bits give 38, so the function returns 38 / 32767, about
  // 0.0012. Both 0 and 1 can occur.
  state = state * 214013u + 2531011u;
  const int value = static_cast<int>((state >> 16) & 0x7FFFu);
  return static_cast<float>(value) / static_cast<float>(kBLRand15Max);
}

// The object's model entity when the main view shows it (bit 0 of its visible mask), else null.
eng::ModelEntity* ThermalVisibleEntity(eng::Entity* entity) {
  auto* model = dynamic_cast<eng::ModelEntity*>(entity);
  return model != nullptr && (model->GetVisibleBitmask() & eng::kVisibleInMainView) != 0 ? model : nullptr;
}

bool ThermalInRange(const EGenericObject& object, const eng::Vec4& camera) {
  const eng::Vec3 d = object.mPosition - eng::Xyz(camera);
  // Compares squares to spare the root. An object exactly at the range is outside.
  return d.LengthSquared() < UIThermalView::kRange * UIThermalView::kRange;
}

// Whether the point projects into the middle 80 % of the picture, in front of the camera.
bool ThermalInsidePicture(const eng::Mat4& viewProjection, const eng::Vec3& point) {
  const eng::Vec4 clip = viewProjection * eng::Vec4{point.x, point.y, point.z, 1.0f};
  // Rejects points behind the camera and also keeps the divisions below from dividing by zero.
  // With w = 4, x = 3 gives 0.75 and lies inside; x = 3.4 gives 0.85 and lies outside.
  if (clip.w <= 0.0f) return false;
  return std::fabs(clip.x / clip.w) < 0.8f && std::fabs(clip.y / clip.w) < 0.8f;
}

}  // namespace

UIThermalView::UIThermalView() = default;

// The techniques go before the shader library they were created with. The scratch targets are
// released explicitly before their members are destroyed.
UIThermalView::~UIThermalView() {
  for (auto& technique : mTechniques) technique.reset();
  if (mLibrary != nullptr) eng::Techniques().ReleaseLibrary(mLibrary);
  mLibrary = nullptr;
  for (auto& target : mScratchTargets)
    if (target) target->Release();
}

bool UIThermalView::PostLoad() {
  if (!UIRenderView::PostLoad()) return false;
  // Without the drawing device there is nothing to draw with: the state still runs.
  if (!eng::RenderDevice::IsAvailable()) return true;
  // Loaded before the techniques, which are created by name. Each resource is tested first, so a
  // repeated PostLoad keeps what it already has.
  if (mLibrary == nullptr) mLibrary = eng::Techniques().LoadLibrary(kShaderLibrary);
  for (int i = 0; i < kTechniques; ++i)
    if (!mTechniques[i]) mTechniques[i] = eng::Techniques().CreateTechnique(kThermalTechniqueNames[i]);
  if (!mNoise) mNoise = eng::LoadTexture2D(kNoiseTexture);
  if (!mAlphaNoise) mAlphaNoise = eng::LoadTexture2D(kAlphaNoiseTexture);
  if (mNoise) mNoise->SetWrap(eng::TextureWrap::Repeat);
  if (mAlphaNoise) mAlphaNoise->SetWrap(eng::TextureWrap::Repeat);
  // The last pass lays the noise over the picture: the noise is its texture on unit 1.
  if (mTechniques[kPass3] && mTechniques[kPass3]->GetPassCount() > 0)
    mTechniques[kPass3]->GetPass(0).SetTexture(1, mNoise);
  // The drawer is created last and only with a device; everywhere else a null drawer means that
  // nothing is drawn.
  if (!mDrawer) mDrawer = std::make_unique<eng::ViewDrawer>();
  return true;
}

CTrvThermalViewWindow* UIThermalView::GetPage() const { return TRVInterface::gThermalView; }

void UIThermalView::Sleep() {
  UIRenderView::Sleep();
  // Every sleep counts as a closing by the player. RenderContents, which closes the page when the
  // picture is lost, takes the flag back afterwards.
  mClosedByPlayer = true;
}

// The counter at 0 makes the next awake update draw at once, and visibility 0 lets the picture
// start from noise. The closed-by-player flag is left alone; Update is what clears it.
void UIThermalView::WakeUp() {
  UIRenderView::WakeUp();
  mFrameCounter = 0;
  mVisibility = 0.0f;
  mFlickerTimer = 0.0f;
  mLostTime = 0.0f;
}

void UIThermalView::SetFrameInterval(int frames) {
  const int n = std::max(1, frames);
  mFrameInterval = n;
  // Keeps a shorter interval from waiting out the old one. With the counter at 9, a new interval
  // of 3 lowers it to 2: two updates are skipped and the third draws.
  if (mFrameCounter >= n) mFrameCounter = n - 1;
}

// A triangle over the last two seconds of the timer: 0 at 2, its peak 0.04 at 1, 0.02 at 0.5 and 0
// again at 0. Outside that span there is no flicker.
float UIThermalView::FlickerOf(float timer) {
  return timer > 0.0f && timer < 2.0f ? (1.0f - std::fabs(timer - 1.0f)) * 0.04f : 0.0f;
}

// Returns the drone with the highest view priority; on a tie the first in the scene's list stays.
// The first drone is taken whatever its priority is. It may not be launched yet, so callers test
// separately whether it may film.
EVehicle* UIThermalView::FindDrone() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EVehicle* best = nullptr;
  float bestStamp = 0.0f;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    const EVehicleFunctionSEKD* module = vehicle != nullptr ? ThermalDroneModule(*vehicle) : nullptr;
    if (module == nullptr) continue;
    if (best == nullptr || module->mViewPriority > bestStamp) {
      best = vehicle;
      bestStamp = module->mViewPriority;
    }
  }
  return best;
}

void UIThermalView::FollowDrone(const EVehicle& drone) {
  mCameraPosition = eng::Vec4{drone.mPosition.x, drone.mPosition.y, drone.mPosition.z + kCameraHeight, 1.0f};
  // The quarter turn is the right-hand factor and thus applies in the drone's own frame, so the
  // picture turns with the drone.
  mCameraRotation = drone.mRotation * eng::EulerToMatrix(eng::Vec3{0.0f, 90.0f, 0.0f});
}

void UIThermalView::LocateDrone() {
  EVehicle* drone = FindDrone();
  EScene* scene = EScene::Get();
  if (drone == nullptr || scene == nullptr || scene->mCamera == nullptr) return;
  const eng::Vec3& at = drone->mPosition;
  // Skips a drone at the unplaced position, which is minus kUnplaced in x and plus kUnplaced in y,
  // with a tolerance of 10 on each axis; otherwise the camera would travel there.
  if (std::fabs(at.x + EGenericObject::kUnplaced) < 10.0f && std::fabs(at.y - EGenericObject::kUnplaced) < 10.0f)
    return;
  const ESceneCamera& camera = *scene->mCamera;
  const eng::Vec3 angles = camera.GetOrientation();
  const eng::Vec3 forward = eng::EulerToMatrix(angles).Column(0);
  // The spot from which the main camera, keeping its direction, would look at the drone from
  // kLocateDistance away. If the camera is already close to it, no move is started.
  const eng::Vec3 spot = at - forward * kLocateDistance;
  if ((camera.GetPositionRef() - spot).Length() < kLocateTolerance) return;
  eng::Vec4 position, turned;
  GetSceneGameSession().ComputeCameraPosition(eng::Point(at), eng::Vec4{angles.x, angles.y, angles.z, 1.0f}, position,
                                              turned, kLocateDistance, false);
  // Earlier camera moves are dropped first, so that they do not compete with this one.
  scene->ClearCameraMoves();
  scene->AddCameraMove(position, turned, kLocateSeconds, false, false);
}

void UIThermalView::Update() {
  UIRenderView::Update();
  if (!IsSleeping()) {
    bool render = false;
    // With an interval of 3 the counter is set to 3 and drops to 2, so updates 1, 4 and 7 draw and
    // those between disable the context.
    if (mFrameCounter <= 0) {
      mFrameCounter = mFrameInterval;
      render = true;
    }
    --mFrameCounter;
    if (eng::RenderContext* context = GetRenderContext()) context->SetEnabled(render);
  }
  // From here on the code also runs for a sleeping view, since the view of a closed page sleeps
  // and could not open the page otherwise.
  CTrvThermalViewWindow* page = GetPage();
  if (page == nullptr) return;
  const bool shownOrSliding = page->IsShown() || page->IsSliding();
  // While the flag is clear, an available drone opens a page that is neither shown nor sliding.
  if (!mClosedByPlayer) {
    if (shownOrSliding) return;
    EVehicle* drone = FindDrone();
    if (drone != nullptr && ThermalDroneAvailable(drone)) {
      WakeUp();
      page->WakeUp();
      page->SlideIn(0.0f);
    }
    return;
  }
  // The player closed the page: it stays closed until no drone may film.
  if (!ThermalDroneAvailable(FindDrone())) mClosedByPlayer = false;
}

void UIThermalView::RenderContents() {
  // This runs once per interval, so the step covers all its frames: 3 frames of 0.02 seconds make
  // 0.06. With the plain frame time, fades and waits would slow down as the interval grows.
  const float dt = static_cast<float>(mFrameInterval) * UIGetFrameTimes().frameTime;
  // The results of the last drawing are reset before any return, so a noise frame does not report
  // old counts.
  mDrewNoise = false;
  mDrawnPersons = mPersonsInPicture = mDrawnVehicles = mPostPasses = 0;
  EVehicle* drone = FindDrone();
  mDroneId = drone != nullptr ? drone->GetId() : -1;
  if (drone != nullptr) FollowDrone(*drone);
  // The visibility changes by 1 per second and stays within 0 to 1, so a full fade takes one
  // second in either direction. It fades out with its last camera position if the drone is gone.
  if (drone != nullptr && ThermalDroneFilming(*drone))
    mVisibility = std::min(1.0f, mVisibility + dt);
  else
    mVisibility = std::max(0.0f, mVisibility - dt);
  if (eng::Camera* camera = GetCamera()) camera->Set(mCameraRotation, eng::Xyz(mCameraPosition));
  if (eng::RenderContext* context = GetRenderContext()) context->SetFieldOfView(0.0f, kFieldOfView);

  if (mVisibility <= 0.0f) {
    // A launched drone that is not filming yet shows noise but does not count as lost; the time
    // grows only while no drone may film.
    if (ThermalDroneAvailable(drone))
      mLostTime = 0.0f;
    else
      mLostTime += dt;
    CTrvThermalViewWindow* page = GetPage();
    if (page != nullptr && page->IsShown() && !page->IsSliding() && mLostTime >= kLostSeconds) {
      page->SlideOut();
      // Closing the page has already put the view to sleep and set the closed-by-player flag. The
      // reset has to come after both calls, or the page would not reopen for a drone that appears
      // before the next update.
      Sleep();
      mClosedByPlayer = false;
      return;
    }
    mDrewNoise = true;
    char params[96];
    // Drawn one after the other: the order of a call's arguments is the compiler's.
    const float offsetX = ThermalRandom01(mNoiseState);
    const float offsetY = ThermalRandom01(mNoiseState);
    std::snprintf(params, sizeof(params), "offset=%g,%g,0,0;", offsetX, offsetY);
    if (eng::Technique* noise = mTechniques[kNoise].get()) {
      noise->SetParams(params);
      if (mDrawer && noise->IsUsable()) mDrawer->DrawQuad(noise->GetPass(0), mAlphaNoise.get(), GetRenderTarget());
    }
    return;
  }

  mLostTime = 0.0f;
  // The heat picture must be complete before the post passes, whose first one reads the view's
  // colour target.
  DrawHeat(dt);
  PostProcess();
  mFlickerTimer -= dt;
  // A new wait lies between 3 and 13 seconds; a random 0.5 gives 8. FlickerOf is 0 above 2, so
  // such a wait passes 6 seconds before the next flicker starts. After WakeUp the timer is 0, and
  // the first step that takes it below 0 draws a wait.
  if (mFlickerTimer < 0.0f) mFlickerTimer = ThermalRandom01(mNoiseState) * 10.0f + 3.0f;
}

void UIThermalView::DrawHeat(float dt) {
  (void)dt;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  eng::Camera* camera = GetCamera();
  const eng::Mat4 viewProjection =
      camera != nullptr ? GetTargetProjection() * camera->GetViewMatrix() : eng::Mat4::Identity();
  eng::Technique* heat = mTechniques[kHeat].get();
  // Governs the drawing only. Objects are still walked and counted without a usable technique, so
  // the counts describe the scene and not the draw calls.
  const bool drawing = mDrawer && heat != nullptr && heat->IsUsable();
  auto draw = [&](eng::ModelEntity* entity) {
    if (entity != nullptr && drawing) mDrawer->DrawEntity(*entity, heat->GetPass(0), viewProjection);
  };

  // The parameter holds for the draws that follow, so each group sets its own before its loop: 0.7
  // for persons, 0.4 for vehicles and 1.0 for fires.
  if (heat != nullptr) heat->SetParams("lightness=0.7;");
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr || EGenericObject::IsObjectHidden(*person) || !ThermalInRange(*person, mCameraPosition))
      continue;
    eng::ModelEntity* entity = ThermalVisibleEntity(person->mEntity);
    if (entity == nullptr) continue;
    draw(entity);
    ++mDrawnPersons;
    // Judged by the person's position alone, so someone partly visible at the edge may not count.
    if (ThermalInsidePicture(viewProjection, person->mPosition)) ++mPersonsInPicture;
  }

  if (heat != nullptr) heat->SetParams("lightness=0.4;");
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicle* vehicle = ToVehicle(node->mValue);
    // The filming drone is left out, as the camera sits just above it.
    if (vehicle == nullptr || vehicle->GetId() == mDroneId || EGenericObject::IsObjectHidden(*vehicle) ||
        !ThermalInRange(*vehicle, mCameraPosition))
      continue;
    eng::ModelEntity* entity = ThermalVisibleEntity(vehicle->mEntity);
    if (entity == nullptr) continue;
    draw(entity);
    // Doors, wheels and superstructures are entities of their own and need their own draws. Each
    // must be visible in the main view itself; the vehicle counts once regardless of its parts.
    for (const BLMapTree<int32_t, EChildPart*>* parts :
         {&vehicle->mDoorStates, &vehicle->mWheelStates, &vehicle->mSuperstructStates})
      for (auto* part = parts->First(); part != nullptr; part = parts->Next(part))
        if (part->mValue != nullptr) draw(ThermalVisibleEntity(part->mValue->entity));
    ++mDrawnVehicles;
  }

  DrawFires(viewProjection);
}

// Appends the effects of burning fires to the batch, without owning them. Slots without an
// instance and effects without layers are skipped. A full batch grows by a fixed amount of room.
void UIThermalView::GatherFireEffects(const EGenericObject& object, std::vector<ParticleEffect*>& batch) {
  for (Actor* actor : object.mFireObjects) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    if (fire == nullptr || !fire->IsBurning()) continue;
    for (const BLList<FireEffectSlot*>* slots : {&fire->mSmallFires, &fire->mLargeFires})
      for (auto* node = slots->GetHead(); node != nullptr; node = node->GetNext()) {
        ParticleEffect* effect = node->mValue != nullptr ? node->mValue->mInstance : nullptr;
        if (effect == nullptr || effect->GetLayerCount() == 0) continue;
        if (batch.size() == batch.capacity()) batch.reserve(batch.size() + kFireBatchRoom);
        batch.push_back(effect);
      }
  }
}

void UIThermalView::DrawFires(const eng::Mat4& viewProjection) {
  // Clearing keeps the capacity, so later frames reuse the memory.
  mFireBatch.clear();
  if (mFireBatch.capacity() < static_cast<std::size_t>(kFireBatchRoom)) mFireBatch.reserve(kFireBatchRoom);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const EGenericObject* object = AsGameObject(node->mValue);
    if (object == nullptr || object->mFireObjects.empty() || !ThermalInRange(*object, mCameraPosition)) continue;
    GatherFireEffects(*object, mFireBatch);
  }
  // Leaves before any effect's rotation is overridden, so there is nothing to restore.
  if (mFireBatch.empty()) return;
  eng::Technique* alpha = mTechniques[kHeatAlpha].get();
  if (alpha != nullptr) alpha->SetParams("lightness=1.0;");
  const bool drawing = mDrawer && alpha != nullptr && alpha->IsUsable();
  // The quads turn to the thermal camera for the batch: the layers refill their meshes from the
  // live particles (without a time step, so the fires do not run faster for being filmed), and
  // turn back to the main camera afterwards.
  for (ParticleEffect* effect : mFireBatch) {
    // The effect gets a pointer to the member, not to a local, and it is withdrawn in the second
    // loop before this method ends.
    effect->SetViewRotationOverride(&mCameraRotation);
    for (auto* layer = effect->GetLayers().GetHead(); layer != nullptr; layer = layer->GetNext()) {
      layer->mValue->FillVertices();
      const auto* mesh = dynamic_cast<const ParticleMeshRenderObject*>(layer->mValue->GetRenderObject());
      // Comes after FillVertices, so the layers are refilled even when nothing is drawn; the
      // restoring loop below covers all of them for that reason.
      if (!drawing || mesh == nullptr || mesh->GetQuadCount() <= 0 || mesh->GetIndices().empty()) continue;
      const bool lit = mesh->GetLayout() == ParticleVertexLayout::Lit;
      // Stride and texture coordinate offset both depend on the vertex layout and must be taken
      // from the same one, or the mesh would be read at wrong positions.
      const int stride = ParticleVertexStride(mesh->GetLayout());
      const int uvOffset =
          lit ? static_cast<int>(offsetof(ParticleLitVertex, u)) : static_cast<int>(offsetof(ParticleVertex, u));
      // Textures are kept by name across frames. The lookup adds an empty entry for a new name, so
      // a texture that failed to load is tried again next time; a mesh without a texture name is
      // drawn with null.
      std::shared_ptr<eng::Texture>& texture = mFireTextures[mesh->GetTexture()];
      if (!texture && !mesh->GetTexture().empty()) texture = eng::LoadTexture2D(mesh->GetTexture());
      const int vertices = static_cast<int>(mesh->GetVertexBytes().size()) / stride;
      // Only the filled quads: the indices are built for every slot of the layer.
      const int quads = std::min(mesh->GetQuadCount(), vertices / 4);
      // A strip uses 4 indices per quad and 2 to join it to the next, the last quad needing no
      // join: 3 quads take 16 indices as a strip and 18 as a list. No quads give -2 or 0, which
      // the next test drops.
      const int indices = std::min(static_cast<int>(mesh->GetIndices().size()), mesh->IsStrip() ? 6 * quads - 2 : 6 * quads);
      if (indices <= 0) continue;
      mDrawer->DrawMesh(alpha->GetPass(0), viewProjection, mesh->GetVertexBytes().data(), vertices, stride, uvOffset,
                        mesh->GetIndices().data(), indices, mesh->IsStrip(),
                        texture.get());
    }
  }
  for (ParticleEffect* effect : mFireBatch) {
    effect->SetViewRotationOverride(nullptr);
    for (auto* layer = effect->GetLayers().GetHead(); layer != nullptr; layer = layer->GetNext())
      layer->mValue->FillVertices();
  }
}

// Creates the two intermediate pictures on first use, in the size of the view's target and without
// a depth buffer. Existing ones are kept. A failure returns false, which skips the drawing of the
// passes, and the next call tries again.
bool UIThermalView::EnsureScratchTargets() {
  const int w = GetTargetWidth(), h = GetTargetHeight();
  if (w <= 0 || h <= 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (mScratchTargets[i] && mScratchTargets[i]->IsCreated()) continue;
    mScratch[i] = std::make_shared<eng::Texture>(i == 0 ? "UIThermalView scratch 1" : "UIThermalView scratch 2");
    if (!mScratch[i]->Create2D(w, h, eng::TextureFormat::RGBA8)) return false;
    mScratchTargets[i] = std::make_unique<eng::RenderTarget>();
    eng::Texture* colors[1] = {mScratch[i].get()};
    if (!mScratchTargets[i]->Create(colors, 1, nullptr)) return false;
  }
  return true;
}

void UIThermalView::PostProcess() {
  char params[160];
  // Drawn in separate statements to fix which value becomes which offset.
  const float offsetY = ThermalRandom01(mNoiseState);
  const float offsetZ = ThermalRandom01(mNoiseState);
  // At a running time of 12.5 seconds the second offset is -1.25, so the noise drifts steadily
  // while the two random values make it jump. The visibility pair carries the fade and the
  // flicker.
  std::snprintf(params, sizeof(params), "offset=0,%g,%g,%g;visibility=%g,%g,0,0;", UIGetFrameTimes().runningTime * -0.1f,
                offsetY, offsetZ, mVisibility, FlickerOf(mFlickerTimer));
  if (mTechniques[kPass3]) mTechniques[kPass3]->SetParams(params);
  const bool drawing = mDrawer && EnsureScratchTargets() && GetRenderTarget() != nullptr;
  // The passes run from the colour target to scratch 1, on to scratch 2 and back into the view's
  // target, so no pass reads the picture it writes. The pointers are taken after
  // EnsureScratchTargets, because it may have just created them.
  const eng::Texture* sources[3] = {GetColorTarget(), mScratch[0].get(), mScratch[1].get()};
  const eng::RenderTarget* targets[3] = {mScratchTargets[0].get(), mScratchTargets[1].get(), GetRenderTarget()};
  for (int i = 0; i < 3; ++i) {
    // Relies on the three pass indices being consecutive.
    eng::Technique* technique = mTechniques[kPass1 + i].get();
    if (drawing && technique != nullptr && technique->IsUsable())
      mDrawer->DrawQuad(technique->GetPass(0), sources[i], targets[i]);
    // Counts a pass even if it was not drawn.
    ++mPostPasses;
  }
}
