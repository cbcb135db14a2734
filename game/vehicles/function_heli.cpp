// The helicopter module (types 16, 22 and 29) and the camera-under-helicopter icon.
#include "game/vehicles/function_heli.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "baselib/archive.h"
#include "baselib/pathcheck.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model_entity.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/actions/action.h"
#include "game/objects/stored_field_io.h"
#include "game/objects/prototype_models.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_signals.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace {

// Runs a helicopter's rotor sound, dust, hover wobble, searchlight and rope with stretcher, and
// places a screen icon for a helicopter above the view. Update advances the wobble, the light's
// aim and the rope length, and RebuildRopes then derives the rope's ends, its quad and the
// stretcher's place from that length. A client does not step the length: ReadDelta receives it and
// OnOwnerUpdate smooths it. The module of the owner's network shadow holds the values last sent or
// received, which WriteDelta compares against. The icon's answer is shared by all helicopters and
// cached per tick.
constexpr float kDefaultTickSeconds = 0.05f;
// SerializeFrom refuses an archive with a longer sound name as damaged.
constexpr int kMaxSoundNameLength = 4096;
constexpr float kDegrees = 180.0f / eng::kPi;

float HeliLength(const eng::Vec3& v) { return std::sqrt(v.Dot(v)); }
float HeliHorizontal(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
eng::Vec3 HeliCross(const eng::Vec3& a, const eng::Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float HeliGroundHeight(const eng::Vec3& at) {
  SceneGrid* grid = Actor::GetSceneGrid();
  // Without a grid the ground counts as lying at height 0.
  return grid != nullptr ? grid->GetGroundHeight(at) : 0.0f;
}

// A vec3 of the archive that must be finite.
bool ReadHeliPoint(BLArchive& archive, eng::Vec4& out) {
  // The output changes only on success, so a failed read leaves the caller's value alone.
  eng::Vec3 v;
  archive.ReadVec3(v);
  if (archive.HasFailed() || !Finite(v)) return false;
  out = Point(v);
  return true;
}
bool ReadHeliFinite(BLArchive& archive, float& out) {
  float v = 0.0f;
  archive.ReadFloat(v);
  if (archive.HasFailed() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// The rotation whose forward axis points along the direction (z up).
eng::Mat3 LookAlong(const eng::Vec3& direction) {
  const float length = HeliLength(direction);
  // A zero vector has no direction and could not be divided by its length.
  if (length <= 0.0f) return eng::Mat3::Identity();
  const eng::Vec3 x = direction / length;
  // Up cross forward gives the horizontal side axis: for (2, 0, 0) x is (1, 0, 0), y is (0, 1, 0)
  // and the third axis (0, 0, 1), the identity. Straight up or down the cross product vanishes, so
  // a fixed y takes its place; for (0, 0, -5) the third axis is then (1, 0, 0).
  eng::Vec3 y = HeliCross({0.0f, 0.0f, 1.0f}, x);
  const float side = HeliLength(y);
  y = side > 1e-5f ? y / side : eng::Vec3{0.0f, 1.0f, 0.0f};
  return eng::Mat3::FromColumns(x, y, HeliCross(x, y));
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Rope quad
// ------------------------------------------------------------------------------------------

void HeliRopeQuad::Create(const char* name) {
  // Must come first, since it makes the mesh that the texture is set on. White vertex colours
  // leave the picture's own colours unchanged where the two are multiplied.
  CreatePlain(name, 255);
  std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D(kTexture);
  // The picture repeats every 50 units along the rope (v runs past 1 on a long rope).
  if (texture) texture->SetWrap(eng::TextureWrap::Repeat);
  mesh->SetChannelTexture(0, std::move(texture));
}

void HeliRopeQuad::CreatePlain(const char* name, uint8_t grey) {
  // A second call replaces the old mesh and object.
  Release();
  mesh = std::make_shared<eng::VertexMeshBuffer>(name);
  eng::VertexDescriptor layout;
  // The offsets must match Vertex as Build fills it: three position floats in bytes 0 to 11, two
  // texture floats in 12 to 19, then four colour bytes from 20.
  layout.stride = sizeof(Vertex);
  layout.positionOffset = 0;
  layout.texCoordOffset = 12;
  layout.colorOffset = 20;
  mesh->AllocateVertices(layout, 4);
  mesh->SetTopology(eng::MeshTopology::TriangleStrip);
  mesh->SetDefaultTechnique(eng::Techniques().CreateTechnique(kTechnique));
  object = std::make_unique<eng::MeshBufferObject>(mesh, eng::Vec3{});
  object->SetOrder(8, 1);
  color[0] = color[1] = color[2] = grey;
  color[3] = 255;
}

void HeliRopeQuad::Release() {
  // The object goes before the mesh it draws.
  object.reset();
  mesh.reset();
}

void HeliRopeQuad::SetVisible(bool visible) {
  // Helicopters without a rope have no object, and the call then does nothing.
  if (object == nullptr) return;
  object->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
  object->SetOrder(8, 1);
}

bool HeliRopeQuad::IsVisible() const { return object != nullptr && object->GetVisibleBitmask() != 0; }

void HeliRopeQuad::Build(const eng::Vec3& top, const eng::Vec3& bottom, const eng::Vec3& camera, float halfWidth,
                         eng::Vec3& side, eng::Vec3& viewDir) {
  // Points from the camera to the rope's top.
  viewDir = top - camera;
  // At right angles to both the line of sight and the rope, so the flat quad turns its face to the
  // camera wherever that stands.
  side = HeliCross(viewDir, bottom - top);
  const float length = HeliLength(side);
  // Seen straight along the rope (or with no rope at all) any horizontal side will do.
  side = length > 1e-5f ? side / length : eng::Vec3{0.0f, 1.0f, 0.0f};
  // side and viewDir are already set, so the caller gets them even without a mesh to fill.
  if (mesh == nullptr) return;
  uint8_t* bytes = mesh->LockVertices();
  if (bytes == nullptr) return;
  // A rope 125 units long gives 2.5, so the picture appears two and a half times.
  const float v = HeliLength(bottom - top) / 50.0f;
  const eng::Vec3 offset = side * halfWidth;
  // Strip order: corners 0, 1, 2 form the first triangle and 1, 2, 3 the second. Another order
  // would leave a gap or a crossed quad.
  const eng::Vec3 corners[4] = {top - offset, top + offset, bottom - offset, bottom + offset};
  const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // v is 0 at the lower end whatever the length, so the pattern stays fixed to the hanging end and
  // new rope appears at the top.
  const float vs[4] = {v, v, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    const Vertex vertex{corners[i].x, corners[i].y, corners[i].z, us[i], vs[i], color[0], color[1], color[2], color[3]};
    std::memcpy(bytes + i * sizeof(Vertex), &vertex, sizeof(Vertex));
  }
  mesh->UnlockVertices();
  // Four strip vertices make two triangles.
  mesh->SetPrimitiveCount(2);
}

bool HeliRopeQuad::GetVertices(Vertex out[4]) const {
  const uint8_t* bytes = mesh != nullptr ? mesh->GetVertexBytes() : nullptr;
  // On false the caller's array is untouched.
  if (bytes == nullptr || mesh->GetVertexCount() < 4) return false;
  std::memcpy(out, bytes, 4 * sizeof(Vertex));
  return true;
}

// ------------------------------------------------------------------------------------------
// Lifecycle
// ------------------------------------------------------------------------------------------

EVehicleFunctionHeli::EVehicleFunctionHeli(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}

EVehicleFunctionHeli::~EVehicleFunctionHeli() {
  // Not through the virtual Release: a derived module is gone already.
  EVehicleFunctionHeli::Release();
  // Release stops a sound only while it is audible and keeps the handle, so a handle that is left
  // is stopped here in any case.
  if (mSoundHandle > 0) GetVehicleSignalSounds().Stop(mSoundHandle);
  mRope.Release();
}

bool EVehicleFunctionHeli::OnInstall() {
  mDustEffect = nullptr;
  mSoundHandle = 0;
  mStretcherPersonId = -1;
  // This type alone gets a rope and a stretcher. Both start hidden: RebuildRopes shows the rope,
  // LetDownRopeTo the stretcher.
  if (mType == VT_RHC) {
    mRope.Create("<HeliRope>");
    SetRopeVisible(false);
    MakeStretcherEntity(kStretcherEmpty);
  } else {
    mRope.Release();
  }
  mRopeOut = false;
  mRopeLength = 0.0f;
  return true;
}

void EVehicleFunctionHeli::Release() {
  VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  if (mSoundHandle > 0 && sounds.IsAudible(mSoundHandle)) sounds.Stop(mSoundHandle);
  if (mDustEffect != nullptr) {
    // Without a particle manager the pointer is just dropped.
    if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mDustEffect);
    mDustEffect = nullptr;
  }
  RemoveStretcherEntity();
  mRope.Release();
}

void EVehicleFunctionHeli::OnWrecked() {
  // Before the identifier is cleared, because the person is looked up by it.
  KillStretcherPerson();
  mStretcherPersonId = 0;
  if (mOwner != nullptr) mOwner->SetPlacement(5);
  Release();
  // Clears the whole list, not just what this module put there.
  mAttachedObjects.clear();
}

void EVehicleFunctionHeli::KillStretcherPerson() {
  EPerson* person = GetStretcherPerson();
  if (person == nullptr || mOwner == nullptr) return;
  // The person is first taken off the vehicle's transport list, then placed at the helicopter,
  // killed and shown, so that the body appears where the wreck is.
  mOwner->RemoveTransported(person);
  person->SetTransform(mOwner->mPosition, mOwner->mRotation);
  person->Kill(3, -1);
  person->Show();
  person->SetVehicleId(-1);
}

// ------------------------------------------------------------------------------------------
// Ground, sound and dust
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionHeli::IsOnGround() const {
  // Without an owner the answer is "on the ground", which makes callers skip what belongs to
  // flight.
  if (mOwner == nullptr) return true;
  // With the lowest point of the box at 105 and the ground at 100, the helicopter counts as landed
  // if the tolerance is at least 5.
  return HeliGroundHeight(mOwner->mPosition) >= mOwner->GetBoxMin().z - kGroundTolerance;
}

void EVehicleFunctionHeli::PlaySound(const char* name, bool loop) {
  if (mOwner == nullptr || name == nullptr) return;
  VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  if (mSoundHandle > 0 && sounds.IsAudible(mSoundHandle)) {
    // mSoundLoop still describes the old sound here. Loops were registered with the vehicle by
    // AddSound and must be taken off under the old handle before it is replaced.
    if (mSoundLoop) mOwner->RemoveSound(static_cast<uint32_t>(mSoundHandle));
    sounds.Stop(mSoundHandle);
  }
  const BLWString url = BLString(name).ToWide();
  mSoundHandle = sounds.Play(url.GetText(), mOwner->mPosition, loop);
  if (mSoundHandle > 0) sounds.SetVolume(mSoundHandle, kSoundVolume);
  // Name and loop flag are kept even when no handle came back; SerializeTo then stores them
  // together with a 0 for "not playing".
  mSoundName = name;
  mSoundLoop = loop;
  if (loop && mSoundHandle > 0) mOwner->AddSound(static_cast<uint32_t>(mSoundHandle));
}

void EVehicleFunctionHeli::EnsureRotorSound() {
  // Starts nothing on the ground, but does not stop a loop that still runs after landing either.
  if (IsOnGround()) return;
  const VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  // Asked each tick, so a loop that ended or was never started begins again; the second test
  // avoids a new attempt per tick while sounds are suppressed.
  if (sounds.IsAudible(mSoundHandle) || sounds.AreSoundsSuppressed()) return;
  PlaySound(mType == VT_BH ? kHeavyRotorLoop : kRotorLoop, true);
}

void EVehicleFunctionHeli::StartDust(float x, float y, float z) {
  if (mOwner == nullptr) return;
  // Queued before the particle manager is asked for, so the peers get the event even if this
  // machine shows no particles. The event carries the vehicle alone, not the offset, and the peers
  // start the dust at the vehicle's position.
  if (GetSceneGameSession().IsHostingPeers()) GetSceneNetEvents().QueueHeliDust(mOwner->mID);
  ParticleManager* particles = ParticleManager::Get();
  if (particles == nullptr) return;
  // At most one dust effect per helicopter: the running one gives way.
  if (mDustEffect != nullptr) particles->ReleaseEffect(mDustEffect);
  mDustEffect = particles->CreateEffect(kDustEffect);
  // The offset is along the scene's axes and is not turned with the vehicle.
  if (mDustEffect != nullptr) mDustEffect->SetPosition(mOwner->mPosition + eng::Vec3{x, y, z});
}

bool EVehicleFunctionHeli::ExecutePeerDustEvent(int32_t vehicleId) {
  EScene* scene = EScene::Get();
  EVehicle* vehicle = scene != nullptr ? ToVehicle(scene->FindVehicle(vehicleId)) : nullptr;
  EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
  // Only a helicopter's module has dust: a peer's identifier of another vehicle is refused.
  if (module == nullptr || !module->IsHeliModule()) return false;
  // The cast relies on the IsHeliModule test above.
  static_cast<EVehicleFunctionHeli*>(module)->StartDust(0.0f, 0.0f, 0.0f);
  return true;
}

void EVehicleFunctionHeli::ReleaseFinishedDust() {
  // A finished effect may still have particles in the air; it stays until the last one is gone, so
  // that the dust does not vanish at once.
  if (mDustEffect == nullptr || !mDustEffect->IsFinished() || mDustEffect->CountLiveParticles() > 0) return;
  if (ParticleManager* particles = ParticleManager::Get()) particles->ReleaseEffect(mDustEffect);
  mDustEffect = nullptr;
}

// ------------------------------------------------------------------------------------------
// Update
// ------------------------------------------------------------------------------------------

float EVehicleFunctionHeli::TickSeconds() {
  const float tick = GetSceneGameSession().GetTickLength();
  // A tick length of zero or less would stop the rope, so 0.05 seconds stands in.
  return tick > 0.0f ? tick : kDefaultTickSeconds;
}

// Returns an empty string instead of null, so the result can go straight into strcmp.
const char* EVehicleFunctionHeli::CurrentActionName() const {
  const EAction* action = mOwner != nullptr ? mOwner->GetCurrentAction() : nullptr;
  const char* name = action != nullptr ? action->GetName() : nullptr;
  return name != nullptr ? name : "";
}

bool EVehicleFunctionHeli::Update() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  // On the ground neither the model tilts nor the beam moves.
  if (!IsOnGround()) {
    UpdateWobble();
    UpdateSearchlight(false);
  }
  EnsureRotorSound();
  ReleaseFinishedDust();
  if (mRopeOut) {
    const char* action = CurrentActionName();
    // Under any other action the length stays as it is, yet the rope is still rebuilt below
    // because the helicopter may have moved.
    const bool roping = std::strcmp(action, "EActionLiftWithRope") == 0 || std::strcmp(action, "EActionLetDownOnRope") == 0;
    // The rope stops within 20 of its target (for both actions: a rope that always moved
    // would jitter about its target by a step each tick).
    if (roping && std::fabs(mRopeBottom.z - mRopeTarget.z) > kRopeMovesAbove)
      StepRopeLength(mRopeLength, mRopeBottom, mRopeTarget, kRopeSpeed, kRopeSpeed, TickSeconds());
    // After the length step, since this recomputes mRopeBottom from it; the next tick's distance
    // test uses the result.
    RebuildRopes();
  }
  CameraUnderHeliIcon::Refresh();
  return true;
}

bool EVehicleFunctionHeli::UpdateOnClient() {
  if (mOwner == nullptr || mOwner->mWreck) return true;
  if (!IsOnGround()) {
    UpdateWobble();
    UpdateSearchlight(true);
  }
  ReleaseFinishedDust();
  // The length is not stepped here: it comes from the host.
  if (mRopeOut) RebuildRopes();
  CameraUnderHeliIcon::Refresh();
  return true;
}

void EVehicleFunctionHeli::UpdateWobble() {
  // The angle swings to and fro between the limits: the step turns round once a limit is passed.
  // With a limit of 2 and a step of 0.5 it goes 1.5, 2, 2.5 and then back to 2, so it overshoots
  // by less than a step or by exactly one.
  mWobblePitch += mWobblePitchStep;
  if (mWobblePitch > kWobblePitchLimit || mWobblePitch < -kWobblePitchLimit) mWobblePitchStep = -mWobblePitchStep;
  mWobbleRoll += mWobbleRollStep;
  if (mWobbleRoll > kWobbleRollLimit || mWobbleRoll < -kWobbleRollLimit) mWobbleRollStep = -mWobbleRollStep;
  // Only the model tilts; the vehicle's own rotation stays.
  if (mOwner != nullptr && mOwner->mEntity != nullptr)
    mOwner->mEntity->SetRotationMatrix(mOwner->mRotation * eng::EulerToMatrix({0.0f, mWobblePitch, mWobbleRoll}));
}

// A bottom above the target lengthens the rope, otherwise it shortens: at a speed of 100 and a
// tick of 0.05 seconds the length changes by 5. Nothing is clamped here; the caller decides when
// the rope has arrived.
void EVehicleFunctionHeli::StepRopeLength(float& length, const eng::Vec4& bottom, const eng::Vec4& target,
                                          float downSpeed, float upSpeed, float seconds) {
  if (bottom.z > target.z) {
    length += downSpeed * seconds;
  } else {
    length -= upSpeed * seconds;
  }
}

eng::Vec4 EVehicleFunctionHeli::OwnerPoint(float raise) const {
  if (mOwner == nullptr) return {0.0f, 0.0f, 0.0f, 1.0f};
  return {mOwner->mPosition.x, mOwner->mPosition.y, mOwner->mPosition.z + raise, 1.0f};
}

// ------------------------------------------------------------------------------------------
// Searchlight
// ------------------------------------------------------------------------------------------

void EVehicleFunctionHeli::UpdateSearchlight(bool client) {
  if (mOwner == nullptr) return;
  const eng::Vec3 at = mOwner->mPosition;
  if (!client) {
    // With the light off the aim rests at the helicopter itself, so after switching on the beam
    // sweeps outwards from there. A client skips this whole part, since its target comes from
    // ReadDelta.
    if (!mOwner->IsSpecialLightOn()) {
      mLightAim = mLightAimTarget = OwnerPoint(0.0f);
      return;
    }
    // Column 0 of a rotation is the forward axis.
    const eng::Vec3 forward = mOwner->mRotation.Column(0);
    bool following = false;
    if (std::strcmp(CurrentActionName(), "EActionHeliFollow") == 0) {
      // The follow action names its target's identifier in the first slot of its record.
      EActionInfo info;
      EAction* action = mOwner->GetCurrentAction();
      if (action != nullptr) action->GetInfo(info);
      const EGenericObject* target = info.GetObject(1);
      const EScene* scene = EScene::Get();
      // The record may hold just an identifier and no resolved object; the scene is then searched
      // for it.
      if (target == nullptr && scene != nullptr && !info.IsEmpty(1)) target = scene->FindGenericObject(info.GetInt(1));
      if (target != nullptr) {
        const eng::Vec3 to = target->mPosition - at;
        const float yaw = std::atan2(forward.y, forward.x);
        float angle = std::fabs(std::atan2(to.y, to.x) - yaw) * kDegrees;
        // Takes the shorter way round: headings of 170 and -170 degrees differ by 340, which
        // becomes 20.
        if (angle > 180.0f) angle = 360.0f - angle;
        // A target too far away or too far to the side is not followed, and the beam points ahead
        // again.
        if (HeliHorizontal(target->mPosition, at) <= kSearchlightFollowRange && angle <= kSearchlightFollowAngle) {
          mLightAimTarget = Point(target->mPosition);
          following = true;
        }
      }
    }
    if (!following) mLightAimTarget = Point(at + forward * kSearchlightAhead);
  }
  const eng::Vec3 from = Xyz(mLightAim);
  const eng::Vec3 step = Xyz(mLightAimTarget) - from;
  const float distance = HeliLength(step);
  // The aim walks at most kSearchlightStep per tick; at four times that distance it covers a
  // quarter of the way. Within one step it lands exactly on the target, which also keeps a
  // distance of zero out of the division.
  const eng::Vec3 aim = distance > kSearchlightStep ? from + step * (kSearchlightStep / distance) : Xyz(mLightAimTarget);
  ApplyLightDirection(Point(aim));
  mLightAim = Point(aim);
}

// The owner must exist; UpdateSearchlight has checked it.
void EVehicleFunctionHeli::ApplyLightDirection(const eng::Vec4& aim) {
  const eng::Vec3 at = mOwner->mPosition;
  const eng::Vec3 point = Xyz(aim);
  // In the vehicle's frame the beam points straight ahead, and only its slope depends on the aim.
  // Leaving out kSearchlightRaise, a helicopter 500 above the ground aiming 500 away gets (500, 0,
  // -500), which is 45 degrees down. A sideways offset of the aim does not turn the beam.
  mLightDirection = {HeliHorizontal(point, at), 0.0f, HeliGroundHeight(point) - at.z + kSearchlightRaise};
  // The first light of the vehicle is the searchlight; the others are not turned.
  const std::vector<ELight*>& lights = mOwner->GetLights();
  if (!lights.empty() && lights.front() != nullptr)
    lights.front()->SetRotation(mOwner->mRotation * LookAlong(mLightDirection));
}

// ------------------------------------------------------------------------------------------
// Rope and stretcher
// ------------------------------------------------------------------------------------------

EPerson* EVehicleFunctionHeli::GetStretcherPerson() const {
  // Both -1 and the 0 set by OnWrecked mean that nobody is on the stretcher.
  if (mStretcherPersonId <= 0) return nullptr;
  EScene* scene = EScene::Get();
  return scene != nullptr ? ToPerson(scene->FindPerson(mStretcherPersonId)) : nullptr;
}

void EVehicleFunctionHeli::SetStretcherPerson(EPerson* person) {
  mStretcherPersonId = person != nullptr ? person->mID : -1;
  // The new entity starts hidden; LetDownRopeTo makes it visible.
  RecreateStretcher();
}

// Sets the goal only: Update moves the rope there tick by tick, and IsRopeAtTarget tells when it
// has arrived.
void EVehicleFunctionHeli::LetDownRopeTo(const eng::Vec4& point) {
  mRopeOut = true;
  mRopeTarget = point;
  SetStretcherVisible(true);
}

// As LetDownRopeTo, but the stretcher stays shown or hidden as it was.
void EVehicleFunctionHeli::MoveRopeTo(const eng::Vec4& point) {
  mRopeOut = true;
  mRopeTarget = point;
}

void EVehicleFunctionHeli::PullUpRope() {
  mRopeOut = true;
  // With a person on the stretcher the rope stops kStretcherPersonLift below the helicopter. The
  // height is taken at the moment of the call and does not follow a later climb.
  mRopeTarget = OwnerPoint(HasStretcherPerson() ? -kStretcherPersonLift : 0.0f);
}

void EVehicleFunctionHeli::PullUpRopeFully() {
  mRopeOut = true;
  mRopeTarget = OwnerPoint(0.0f);
}

void EVehicleFunctionHeli::HideRope() {
  SetStretcherVisible(false);
  SetRopeVisible(false);
  // Without this the next RebuildRopes would show the rope again. The length is kept.
  mRopeOut = false;
}

// Compares heights alone, because the rope hangs straight down from the helicopter.
bool EVehicleFunctionHeli::IsRopeAtTarget() const { return std::fabs(mRopeBottom.z - mRopeTarget.z) < kRopeAtTarget; }

void EVehicleFunctionHeli::SetRopeVisible(bool visible) { mRope.SetVisible(visible); }

void EVehicleFunctionHeli::RecreateStretcher() {
  // The model cannot be swapped on the existing entity here; a new one is made for the empty or
  // the occupied stretcher.
  MakeStretcherEntity(mStretcherPersonId == -1 ? GetStretcherModelEmpty() : GetStretcherModelFull());
}

void EVehicleFunctionHeli::MakeStretcherEntity(const char* model) {
  RemoveStretcherEntity();
  PrototypeModelHost* host = GetPrototypeModelHost();
  // The old entity is gone already, so without a host or a model there is no stretcher; the
  // methods that use it accept null.
  if (host == nullptr || model == nullptr) return;
  mStretcherEntity = host->CreateModelEntity(2, {0.0f, 0.0f, 0.0f}, model);
  SetStretcherVisible(false);
}

void EVehicleFunctionHeli::RemoveStretcherEntity() {
  if (mStretcherEntity == nullptr) return;
  // The host made the entity and takes it back; if there is no host any more, the entity removes
  // itself.
  if (PrototypeModelHost* host = GetPrototypeModelHost()) {
    host->RemoveEntity(mStretcherEntity);
  } else {
    mStretcherEntity->Remove();
  }
  mStretcherEntity = nullptr;
}

void EVehicleFunctionHeli::SetStretcherVisible(bool visible) {
  // The cast also yields null for a missing entity, and nothing happens then.
  if (auto* model = dynamic_cast<eng::ModelEntity*>(mStretcherEntity))
    model->SetVisibleBitmask(visible ? 0xFFFFFFFFu : 0u);
}

void EVehicleFunctionHeli::PlaceStretcher(const eng::Vec3& position) {
  if (mStretcherEntity == nullptr || mOwner == nullptr) return;
  mStretcherEntity->SetPosition(position);
  // Uses the vehicle's own rotation without the wobble, so the stretcher does not sway with the
  // hovering model.
  mStretcherEntity->SetRotationMatrix(mOwner->mRotation);
}

void EVehicleFunctionHeli::BuildRope(HeliRopeQuad& quad, const eng::Vec4& top, const eng::Vec4& bottom,
                                     float halfWidth, eng::Vec4* side, eng::Vec4* viewDir) {
  SceneMainView view;
  const eng::Vec3 topPoint = Xyz(top);
  // Without a main view the quad faces along x.
  const eng::Vec3 camera =
      GetSceneApplication().GetMainView(view) ? view.position : topPoint - eng::Vec3{1000.0f, 0.0f, 0.0f};
  eng::Vec3 across, look;
  quad.Build(topPoint, Xyz(bottom), camera, halfWidth, across, look);
  // Both outputs are optional.
  if (side != nullptr) *side = Point(across);
  if (viewDir != nullptr) *viewDir = Point(look);
}

void EVehicleFunctionHeli::RebuildRopes() {
  if (mOwner == nullptr || !mRopeOut) return;
  mRopeTop = OwnerPoint(kRopeTopRaise);
  // The rope always hangs vertically: with the top at height 800 and a length of 300 the bottom is
  // at 500.
  mRopeBottom = {mRopeTop.x, mRopeTop.y, mRopeTop.z - mRopeLength, 1.0f};
  BuildRope(mRope, mRopeTop, mRopeBottom, kRopeHalfWidth, &mRopeSide, &mRopeViewDir);
  SetRopeVisible(true);
  // Last, since it depends on the new bottom.
  PlaceStretcher({mRopeBottom.x, mRopeBottom.y, mRopeBottom.z - kStretcherBelowRope});
}

// ------------------------------------------------------------------------------------------
// Landing and let-down checks
// ------------------------------------------------------------------------------------------

float EVehicleFunctionHeli::FindLandingHeading(const EGenericObject* target, const eng::Vec3& point) const {
  const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  // The terrain is tested where the target stands, the collision below at the landing point.
  const eng::Vec3 probe = target != nullptr ? target->mPosition : point;
  if (routeFinder.GetTerrainValue(kHeliLandingColumn, probe) <= 0.0f) return -1.0f;
  // The first heading without a collision wins, so 0 is preferred. Since 0 is a valid answer,
  // failure is -1 and callers must test for less than zero.
  for (float heading : {0.0f, 45.0f, 90.0f, 135.0f}) {
    if (!routeFinder.HasCollision(mOwner, point, eng::RotationZ(heading / kDegrees), 0, kLandingMargin))
      return heading;
  }
  return -1.0f;
}

float EVehicleFunctionHeli::GetLandingHeight(const EGenericObject* target, const eng::Vec3& point) const {
  // -1 means that no heading is free here.
  if (FindLandingHeading(target, point) < 0.0f) return -1.0f;
  return HeliGroundHeight({point.x, point.y, point.z + kGroundSearchLift});
}

bool EVehicleFunctionHeli::CanLetDownAt(const EPerson* person, const EGenericObject* object,
                                        const eng::Vec3& point) const {
  if (object == nullptr) return false;
  const SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  // The terrain test applies only when no person is given.
  if (person == nullptr && routeFinder.GetTerrainValue(kSquadColumn, point) <= 0.0f) return false;
  eng::Vec3 ground{point.x, point.y, point.z + kGroundSearchLift};
  // The ground is searched from kGroundSearchLift above the point, then replaces that raised
  // height.
  ground.z = HeliGroundHeight(ground);
  // Tests the object's own shape, in its present rotation, standing on the ground found.
  return !routeFinder.HasCollision(object, ground, object->mRotation, 0, kLetDownMargin);
}

bool EVehicleFunctionHeli::CanLetDownStretcherPersonAt(const EPerson* person, const eng::Vec3& point) const {
  const EPerson* lying = GetStretcherPerson();
  return lying != nullptr && CanLetDownAt(person, lying, point);
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionHeli::MakingShadow() {
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->IsMakingShadow();
}

// SerializeFrom reads the values in exactly this order; a change here needs the same change there.
bool EVehicleFunctionHeli::SerializeTo(BLArchive& archive) {
  const VehicleSignalSounds& sounds = GetVehicleSignalSounds();
  archive.WriteString(mSoundName);
  archive.WriteBool(mSoundLoop);
  // Whether the sound still plays (1) or not (0), never its handle: a finished sound is stored as
  // none, so that loading does not start it again.
  archive.WriteInt32(mSoundHandle > 0 && sounds.IsAudible(mSoundHandle) ? 1 : 0);
  archive.WriteInt32(mStretcherPersonId);
  // Tells the reader whether an effect record follows.
  archive.WriteBool(mDustEffect != nullptr);
  if (mDustEffect != nullptr) {
    ParticleEffectState state(*mDustEffect);
    archive.WriteParticleEffect(state);
  }
  archive.WriteFloat(mWobblePitch);
  archive.WriteFloat(mWobblePitchStep);
  archive.WriteFloat(mWobbleRoll);
  archive.WriteFloat(mWobbleRollStep);
  archive.WriteVec3(Xyz(mLightAim));
  archive.WriteFloat(mRopeLength);
  archive.WriteVec3(Xyz(mRopeTop));
  archive.WriteVec3(Xyz(mRopeBottom));
  archive.WriteVec3(Xyz(mRopeSide));
  archive.WriteVec3(Xyz(mRopeViewDir));
  archive.WriteBool(mRopeOut);
  archive.WriteVec3(Xyz(mRopeTarget));
  return !archive.HasFailed();
}

bool EVehicleFunctionHeli::SerializeFrom(BLArchive& archive) {
  // All values go into locals first, so the module stays unchanged if the archive turns out to be
  // damaged.
  BLString soundName;
  bool soundLoop = false;
  int32_t soundHandle = 0;
  int32_t stretcherId = -1;
  bool hasDust = false;
  archive.ReadString(soundName);
  archive.ReadBool(soundLoop);
  archive.ReadInt32(soundHandle);
  archive.ReadInt32(stretcherId);
  archive.ReadBool(hasDust);
  if (archive.HasFailed() || soundName.GetLength() > kMaxSoundNameLength) {
    archive.SetFailed();
    return false;
  }
  const bool shadow = MakingShadow();
  ParticleManager* particles = ParticleManager::Get();
  ParticleEffect* dust = nullptr;
  // Without a particle manager the stored effect is read into a scratch effect and dropped.
  if (hasDust && !ReadParticleEffectInto(archive, kDustEffect, dust)) return false;
  float pitch = 0.0f, pitchStep = 0.0f, roll = 0.0f, rollStep = 0.0f, ropeLength = 0.0f;
  eng::Vec4 lightAim, ropeTop, ropeBottom, ropeSide, ropeViewDir, ropeTarget;
  bool ropeOut = false;
  // The chain stops at the first bad value. A NaN or an infinity counts as bad, because it would
  // spread into positions and rotations.
  const bool ok = ReadHeliFinite(archive, pitch) && ReadHeliFinite(archive, pitchStep) && ReadHeliFinite(archive, roll) &&
                  ReadHeliFinite(archive, rollStep) && ReadHeliPoint(archive, lightAim) && ReadHeliFinite(archive, ropeLength) &&
                  ReadHeliPoint(archive, ropeTop) && ReadHeliPoint(archive, ropeBottom) && ReadHeliPoint(archive, ropeSide) &&
                  ReadHeliPoint(archive, ropeViewDir);
  if (ok) archive.ReadBool(ropeOut);
  if (!ok || archive.HasFailed() || !ReadHeliPoint(archive, ropeTarget)) {
    // The effect was created while reading and belongs to nobody yet, so it has to be given back.
    if (dust != nullptr) particles->ReleaseEffect(dust);
    archive.SetFailed();
    return false;
  }

  // Take the record.
  mSoundName = soundName;
  mSoundLoop = soundLoop;
  // The stored number is a yes or no, not a handle; a real handle comes from PlaySound below.
  mSoundHandle = 0;
  mStretcherPersonId = stretcherId;
  // The present effect is released before its pointer is overwritten.
  if (mDustEffect != nullptr && particles != nullptr) particles->ReleaseEffect(mDustEffect);
  mDustEffect = dust;
  // The copy's dust stays dormant: neither updated nor drawn.
  if (mDustEffect != nullptr && shadow) mDustEffect->SetSuspended(true);
  mWobblePitch = pitch;
  mWobblePitchStep = pitchStep;
  mWobbleRoll = roll;
  mWobbleRollStep = rollStep;
  mLightAim = lightAim;
  mRopeLength = ropeLength;
  mRopeTop = ropeTop;
  mRopeBottom = ropeBottom;
  mRopeSide = ropeSide;
  mRopeViewDir = ropeViewDir;
  mRopeOut = ropeOut;
  mRopeTarget = ropeTarget;
  // A shadow copy holds values alone: it starts no sound and makes no stretcher entity.
  if (shadow) return true;
  // A sound that still played starts again; its stored name comes from the file and must stay
  // within its device and exist.
  if (soundHandle > 0 && !mSoundName.IsEmpty() && BLUrlStaysInDevice(mSoundName.GetText())) {
    const BLWString url = mSoundName.ToWide();
    // The temporary copy is needed because PlaySound assigns its argument to mSoundName; a pointer
    // into that same string could go stale during the assignment.
    if (GetVehicleSignalSounds().Exists(url.GetText())) PlaySound(BLString(mSoundName).GetText(), mSoundLoop);
  }
  // The entity itself is not stored and is made anew from the person's identifier.
  if (mRopeOut) RecreateStretcher();
  return true;
}

// ------------------------------------------------------------------------------------------
// Network delta
// ------------------------------------------------------------------------------------------

EVehicleFunctionHeli* EVehicleFunctionHeli::ShadowModule() const {
  // Null when the owner has no shadow or the shadow is no helicopter. WriteDelta then treats every
  // item as changed.
  if (mOwner == nullptr) return nullptr;
  Actor* shadow = mOwner->mNetShadow;
  EVehicle* vehicle = ToVehicle(shadow);
  EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
  return module != nullptr && module->IsHeliModule() ? static_cast<EVehicleFunctionHeli*>(module) : nullptr;
}

int EVehicleFunctionHeli::WriteDelta(BLArchive& archive, int mode) {
  EVehicleFunctionHeli* shadow = ShadowModule();
  const bool none = shadow == nullptr;
  const bool light = mOwner != nullptr && mOwner->IsSpecialLightOn();
  const bool ropeOutChanged = none || shadow->mRopeOut != mRopeOut;
  // Without a shadow there is nothing to measure against, so the change is 0 and the flag none
  // forces the item out instead.
  const float ropeChange = none ? 0.0f : std::fabs(shadow->mRopeLength - mRopeLength);
  const bool personChanged = none || shadow->mStretcherPersonId != mStretcherPersonId;
  const float aimChange = none ? 0.0f : HeliLength(Xyz(shadow->mLightAimTarget) - Xyz(mLightAimTarget));
  // A query without writing: 2 for an urgent change, 1 for a small one, 0 for nothing to send.
  // When writing, the result is 1 if something was sent and 0 if not.
  if (mode != DM_WRITE) {
    if (ropeOutChanged || ropeChange > kUrgentRopeChange || personChanged || (light && aimChange > kUrgentAimChange))
      return 2;
    if (ropeChange > kMinorChange || (light && aimChange > kMinorChange)) return 1;
    return 0;
  }
  // The helicopters do not rate their items: the level stays unused.
  DeltaItemWriter out{archive, mode};
  // The four items must stay in this order, as ReadDelta reads a flag and, if set, a value for
  // each of them.
  if (out.Item(ropeOutChanged, 0)) {
    archive.WriteBool(mRopeOut);
    if (shadow != nullptr) shadow->mRopeOut = mRopeOut;
  }
  // The shadow keeps the length last sent, so slow changes add up: if kMinorChange were 1, steps
  // of 0.4 would be sent at the third, when the difference is 1.2.
  if (out.Item(none || ropeChange > kMinorChange, 0)) {
    archive.WriteFloat(mRopeLength);
    if (shadow != nullptr) shadow->mRopeLength = mRopeLength;
  }
  if (out.Item(personChanged, 0)) {
    archive.WriteInt32(mStretcherPersonId);
    if (shadow != nullptr) shadow->mStretcherPersonId = mStretcherPersonId;
  }
  // With the light off the aim is not sent, and the shadow keeps the old one, so a difference that
  // remains goes out once the light is on.
  if (out.Item(light && (none || aimChange > kMinorChange), 0)) {
    archive.WriteVec3(Xyz(mLightAimTarget));
    if (shadow != nullptr) shadow->mLightAimTarget = mLightAimTarget;
  }
  if (out.written && mOwner != nullptr) mOwner->mSyncAge = 0;
  return out.written ? 1 : 0;
}

bool EVehicleFunctionHeli::ReadDelta(BLArchive& archive) {
  EVehicleFunctionHeli* shadow = ShadowModule();
  bool sent = false;
  archive.ReadBool(sent);
  if (sent) {
    bool out = false;
    archive.ReadBool(out);
    if (archive.HasFailed()) return false;
    if (shadow != nullptr) shadow->mRopeOut = out;
    // Only the change to "in" needs work here; a rope that comes out is drawn by the next
    // UpdateOnClient.
    if (out != mRopeOut && !out) HideRope();
    mRopeOut = out;
  }
  archive.ReadBool(sent);
  if (sent) {
    float length = 0.0f;
    if (!ReadHeliFinite(archive, length)) return false;
    if (shadow != nullptr) {
      // The live length goes on from the last received value and is smoothed towards the new.
      mRopeLength = shadow->mRopeLength;
      // After the line above, which needs the old value. With 100 received before and 140 now, the
      // live length starts at 100 and, at a smoothing share of 0.25, OnOwnerUpdate moves it to 110
      // first.
      shadow->mRopeLength = length;
    } else {
      mRopeLength = length;
    }
  }
  archive.ReadBool(sent);
  if (sent) {
    int32_t id = -1;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    EScene* scene = EScene::Get();
    // An identifier that names no person in this scene becomes -1, so the empty stretcher is
    // shown.
    const bool found = id > 0 && scene != nullptr && ToPerson(scene->FindPerson(id)) != nullptr;
    mStretcherPersonId = found ? id : -1;
    if (shadow != nullptr) shadow->mStretcherPersonId = mStretcherPersonId;
    RecreateStretcher();
  }
  archive.ReadBool(sent);
  if (sent) {
    eng::Vec4 aim;
    if (!ReadHeliPoint(archive, aim)) return false;
    // Needs no smoothing, because UpdateSearchlight moves the aim towards it in limited steps.
    mLightAimTarget = aim;
  }
  return !archive.HasFailed();
}

void EVehicleFunctionHeli::SmoothTowards(float& live, float shadow) {
  // The clamp prevents overshooting: 0 leaves the live value, 1 jumps to the received one.
  const float share = std::clamp(GetSceneGameSession().GetRotationSmoothing(), 0.0f, 1.0f);
  live += (shadow - live) * share;
}

void EVehicleFunctionHeli::OnOwnerUpdate() {
  // The tilt of the hovering model stays on the entity the frame update placed (set whole, from
  // the vehicle's rotation, so that it does not add up from frame to frame).
  if (mOwner != nullptr && mOwner->mEntity != nullptr && !mOwner->mWreck && !IsOnGround())
    mOwner->mEntity->SetRotationMatrix(mOwner->mRotation * eng::EulerToMatrix({0.0f, mWobblePitch, mWobbleRoll}));
  // Only a client follows the received length: on the host the copy holds what was last sent.
  if (!GetSceneGameSession().IsNetworkClient()) return;
  if (EVehicleFunctionHeli* shadow = ShadowModule()) SmoothTowards(mRopeLength, shadow->mRopeLength);
}

// ------------------------------------------------------------------------------------------
// Camera-under-helicopter icon
// ------------------------------------------------------------------------------------------

namespace {

// Counts the runs of Find, so that the effect of the cache can be observed.
int64_t gIconComputations = 0;
int64_t gIconTick = -1;
const EScene* gIconScene = nullptr;

// The view's frustum planes (inward normals through the camera) and the near plane.
struct Frustum {
  eng::Vec3 origin;
  eng::Vec3 normals[5];

  explicit Frustum(const SceneMainView& view) : origin(view.position) {
    const eng::Vec3 forward = view.rotation.Column(0);
    const eng::Vec3 left = view.rotation.Column(1);
    const eng::Vec3 up = view.rotation.Column(2);
    // Half the opening angle is what counts: 90 degrees give a tangent of 1. A point 10 ahead and
    // 8 to the left then yields 10 - 8 = 2 with normals[1] and is inside; at 12 to the left it
    // yields -2 and is outside. The normals are not unit vectors, as only the sign is used.
    const float tx = std::tan(view.fovX * 0.5f / kDegrees);
    const float ty = std::tan(view.fovY * 0.5f / kDegrees);
    normals[0] = forward;
    normals[1] = forward * tx - left;  // right edge: inside while left-offset > -tx * forward
    normals[2] = forward * tx + left;
    normals[3] = forward * ty - up;
    normals[4] = forward * ty + up;
  }
  // Whether every corner of the box lies outside one plane.
  bool Outside(const eng::Vec3& min, const eng::Vec3& max) const {
    // A box that lies outside without being wholly beyond any single plane still counts as
    // touching, so the test can err towards "in view".
    for (const eng::Vec3& n : normals) {
      bool allOutside = true;
      for (int corner = 0; corner < 8 && allOutside; ++corner) {
        // The three bits of the number choose the corner: 5 is binary 101, so max x, min y and max
        // z.
        const eng::Vec3 p{(corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                          (corner & 4) != 0 ? max.z : min.z};
        if ((p - origin).Dot(n) >= 0.0f) allOutside = false;
      }
      if (allOutside) return true;
    }
    return false;
  }
};

}  // namespace

bool CameraUnderHeliIcon::BoxTouchesFrustum(const SceneMainView& view, const eng::Vec3& min, const eng::Vec3& max) {
  return !Frustum(view).Outside(min, max);
}

CameraUnderHeliIcon::Answer CameraUnderHeliIcon::Find(const EScene& scene, const SceneMainView& view,
                                                      float screenWidth) {
  ++gIconComputations;
  Answer answer;
  const Frustum frustum(view);
  const EVehicle* chosen = nullptr;
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node)) {
    const EVehicle* vehicle = ToVehicle(node->mValue);
    const EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
    // Landed helicopters get no icon.
    if (module == nullptr || !module->IsHeliModule() || module->IsOnGround()) continue;
    const eng::Vec3 at = vehicle->mPosition;
    if (HeliHorizontal(at, view.position) > kMaxHorizontalDistance) continue;
    // The column below the helicopter is in the picture, the helicopter itself is not.
    const eng::Vec3 columnMin{at.x - 1.0f, at.y - 1.0f, at.z - 1.0f - kColumnDepth};
    const eng::Vec3 columnMax{at.x + 1.0f, at.y + 1.0f, at.z + 1.0f};
    if (frustum.Outside(columnMin, columnMax)) continue;
    if (!frustum.Outside(at - eng::Vec3{1.0f, 1.0f, 1.0f}, at + eng::Vec3{1.0f, 1.0f, 1.0f})) continue;
    // Distances are not compared among the candidates: the last fitting helicopter in the list
    // wins.
    if (HeliLength(at - view.position) <= kMaxDistance) chosen = vehicle;
  }
  if (chosen == nullptr) return answer;
  const eng::Vec3 d = chosen->mPosition - view.position;
  const float forward = d.Dot(view.rotation.Column(0));
  const float lateral = d.Dot(view.rotation.Column(1));
  const float tanHalf = std::tan(view.fovX * 0.5f / kDegrees);
  // With the helicopter almost level with the camera plane the division would blow up; 0 puts the
  // icon in the middle.
  const float ratio = std::fabs(forward) > 1e-3f ? lateral / forward : 0.0f;
  answer.vehicleId = chosen->mID;
  // Positive lateral is to the left. At an opening angle of 90 degrees, 100 ahead and 50 to the
  // left, the ratio is 0.5 and the place 0.25 of the width: 250 on a screen of 1000, less half the
  // icon.
  answer.x = (0.5f - 0.5f * ratio / tanHalf) * screenWidth - kIconHalfWidth;
  answer.y = 0.0f;
  return answer;
}

void CameraUnderHeliIcon::RefreshNow() {
  SceneHud& hud = GetSceneHud();
  const SceneGameSession& session = GetSceneGameSession();
  EScene* scene = EScene::Get();
  if (session.IsCutSceneCamera() || (scene != nullptr && scene->IsCameraFlightRunning())) {
    // During a cut scene or camera flight the icon is hidden but keeps its vehicle.
    if (hud.IsHeliIconOpen() && !hud.IsHeliIconHidden()) hud.SetHeliIconShown(false);
    return;
  }
  SceneMainView view;
  Answer answer;
  // Without a scene or a view the answer stays at its default and the icon is hidden below.
  if (scene != nullptr && GetSceneApplication().GetMainView(view)) {
    float width = 0.0f, height = 0.0f;
    GetSceneApplication().GetScreenSize(width, height);
    answer = Find(*scene, view, width);
  }
  if (answer.vehicleId < 0) {
    if (hud.IsHeliIconOpen() && !hud.IsHeliIconHidden()) hud.SetHeliIconShown(false);
    hud.SetHeliIconVehicle(-1);
    return;
  }
  // Placed before it is opened or shown, so that it does not flash up at its old place.
  hud.PlaceHeliIcon(answer.x, answer.y);
  if (!hud.IsHeliIconOpen()) {
    hud.OpenHeliIcon(kLayout);
  } else if (hud.IsHeliIconHidden()) {
    hud.SetHeliIconShown(true);
  }
  hud.SetHeliIconVehicle(answer.vehicleId);
}

void CameraUnderHeliIcon::Refresh() {
  // The answer does not depend on which helicopter asks: once per tick of a running session.
  const SceneGameSession& session = GetSceneGameSession();
  const EScene* scene = EScene::Get();
  // Without a session there is no tick to compare, and each call computes anew.
  if (session.Exists()) {
    const int64_t tick = session.GetTicksSinceStart();
    // The scene is compared too, since a newly loaded one may happen to be at the same tick
    // number.
    if (tick == gIconTick && scene == gIconScene) return;
    gIconTick = tick;
    gIconScene = scene;
  }
  RefreshNow();
}

int64_t CameraUnderHeliIcon::GetComputeCount() { return gIconComputations; }

// Makes the next Refresh compute again; the run counter is kept.
void CameraUnderHeliIcon::ResetCache() {
  gIconTick = -1;
  gIconScene = nullptr;
}
