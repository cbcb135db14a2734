/*
 * Two parts share one settings record, which is filled from XML on first use. The scan effect
 * turns frame time into a fade and a sweep angle, then rewrites its disc, sweep and ray vertices
 * from them; Place and Unplace set the direction of the fade, and the sound follows its value. The
 * sign takes a sweep angle from its caller, works out the state of one object, and sets that
 * object's glow and a blinking quad. Both keep actor identifiers instead of pointers and look the
 * actor up on each use, so a vanished actor shows up as null.
 */
#include "game/actors/drone_scan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/xml.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Callers pass the setting's current value as `fallback`, so a missing attribute leaves that
// setting as it was. Infinity and NaN are refused here too, which keeps them out of the later
// divisions and vertex positions.
float Number(const BLXmlElement& element, const char* name, float fallback) {
  const char16_t* text = element.Attribute(name);
  if (text == nullptr) return fallback;
  const double value = BLXmlTextToDouble(text);
  return std::isfinite(value) ? static_cast<float>(value) : fallback;
}

// A colour from "r", "g", "b", "a" (0 to 255); a missing attribute keeps that channel.
void ReadColor(const BLXmlElement& element, eng::Color& color) {
  auto channel = [&](const char* name, uint8_t& out) {
    if (const char16_t* text = element.Attribute(name)) {
      const int value = BLXmlTextToInt(text);
      // Clamped before the narrowing cast: 300 becomes 255, where a bare cast would wrap it to 44.
      out = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  };
  channel("r", color.r);
  channel("g", color.g);
  channel("b", color.b);
  channel("a", color.a);
}

bool Named(const BLXmlElement& element, const char* name) { return element.Value().EqualsNoCase(BLXmlString(name)); }

bool AttributeIs(const BLXmlElement& element, const char* attribute, const char* value) {
  const char16_t* text = element.Attribute(attribute);
  if (text == nullptr) return false;
  const BLWString wide(BLString(value).ToWide());
  return BLWideCompareNoCase(text, wide.GetText()) == 0;
}

// The level attribute (0 to 2), or -1.
int Level(const BLXmlElement& element) {
  const char16_t* text = element.Attribute("level");
  if (text == nullptr) return -1;
  const int level = BLXmlTextToInt(text);
  return level >= 0 && level <= 2 ? level : -1;
}

// The section's name decides which child elements count; unknown sections and children are passed
// over. Values are written straight into `s`, so when an element appears twice the later one wins,
// attribute by attribute.
void ReadSection(const BLXmlElement& section, DroneScanSettings& s) {
  for (const BLXmlElement* e = section.FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (Named(section, "general")) {
      // The file holds metres and the record world units. The fallback is therefore divided down
      // to metres first, so the multiplication restores it: radius="30" stores 1500, and a missing
      // attribute on a stored 1500 goes 1500 to 30 to 1500.
      if (Named(*e, "radar")) s.radius = Number(*e, "radius", s.radius / DroneScanSettings::kUnitsPerMeter) *
                                         DroneScanSettings::kUnitsPerMeter;
    } else if (Named(section, "radar")) {
      if (Named(*e, "timing")) s.duration = Number(*e, "duration", s.duration);
      if (Named(*e, "color")) {
        if (AttributeIs(*e, "element", "bg")) ReadColor(*e, s.bgColor);
        if (AttributeIs(*e, "element", "scan")) ReadColor(*e, s.scanColor);
        if (AttributeIs(*e, "element", "raydown")) ReadColor(*e, s.rayColor);
      }
    } else if (Named(section, "highlighting")) {
      if (Named(*e, "angle")) {
        s.angleBefore = Number(*e, "before", s.angleBefore);
        s.angleAfter = Number(*e, "after", s.angleAfter);
      }
      if (Named(*e, "color")) {
        if (AttributeIs(*e, "state", "cool")) ReadColor(*e, s.coolColor);
        if (AttributeIs(*e, "state", "warn")) ReadColor(*e, s.warnColor);
        if (AttributeIs(*e, "state", "burn")) ReadColor(*e, s.burnColor);
      }
      if (Named(*e, "intensity")) s.glowMin = Number(*e, "min", s.glowMin);
    } else if (Named(section, "signs")) {
      if (Named(*e, "size")) {
        s.signWidth = Number(*e, "width", s.signWidth / DroneScanSettings::kUnitsPerMeter) * DroneScanSettings::kUnitsPerMeter;
        s.signHeight =
            Number(*e, "height", s.signHeight / DroneScanSettings::kUnitsPerMeter) * DroneScanSettings::kUnitsPerMeter;
      }
      if (Named(*e, "blinklevels")) {
        s.heatStep1 = Number(*e, "step1", s.heatStep1);
        s.heatStep2 = Number(*e, "step2", s.heatStep2);
      }
      // The -1 for a missing or out-of-range level must be tested before the casts to size_t
      // below, as these index arrays of three.
      const int level = Level(*e);
      if (Named(*e, "blinking") && level >= 0) {
        s.blinkDuration[static_cast<size_t>(level)] = Number(*e, "duration", s.blinkDuration[static_cast<size_t>(level)]);
        s.blinkIntensity[static_cast<size_t>(level)] =
            Number(*e, "intensity", s.blinkIntensity[static_cast<size_t>(level)]);
      }
      if (Named(*e, "color") && level >= 0) ReadColor(*e, s.signColor[static_cast<size_t>(level)]);
    }
  }
}

// The engine's frame time scaled by the game speed.
float FrameStep() {
  // The variable is looked up on each call, so a change of speed acts on the next frame. Without
  // the manager or the variable the factor is 1.
  const BLCVar* speed = BLCVarManager::GetInstance() != nullptr ? BLCVarManager::GetInstance()->Find("zq_gamespeed") : nullptr;
  return GetSceneApplication().GetFrameTime() * (speed != nullptr ? speed->GetFloat() : 1.0f);
}

// Null when there is no scene, no such vehicle, or the actor is of another kind. The kind test has
// to come before the static_cast, which checks nothing itself.
const EGenericObject* FindDrone(int32_t id) {
  EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr ? scene->FindVehicle(id) : nullptr;
  return actor != nullptr && IsGameObjectKind(actor->GetKind()) ? static_cast<const EGenericObject*>(actor) : nullptr;
}

// The product is computed as int, so 255 * 255 does not overflow; the division truncates: alpha
// 200 at amount 127 gives 25400 / 255 = 99.
uint8_t Scaled(uint8_t alpha, int amount) { return static_cast<uint8_t>(alpha * amount / 255); }

// The initialiser follows the member order of DroneScanVertex; `t` lands in its `v`. The alpha of
// `c` is ignored in favour of `alpha`, which carries the fade or blink.
void Put(DroneScanVertex& v, float x, float y, float z, float u, float t, const eng::Color& c, uint8_t alpha) {
  v = {x, y, z, u, t, c.r, c.g, c.b, alpha};
}

std::shared_ptr<eng::VertexMeshBuffer> MakeMesh(const char* name, int vertices, eng::MeshTopology topology,
                                                const char* texture, const std::shared_ptr<eng::Technique>& technique) {
  auto mesh = std::make_shared<eng::VertexMeshBuffer>(name);
  eng::VertexDescriptor layout;
  layout.stride = sizeof(DroneScanVertex);
  layout.positionOffset = 0;
  // Byte offsets into DroneScanVertex: three position floats end at 12, two texture floats at 20.
  // A change to that struct has to be repeated here.
  layout.texCoordOffset = 12;
  layout.colorOffset = 20;
  mesh->AllocateVertices(layout, vertices);
  mesh->SetTopology(topology);
  mesh->SetChannelTexture(0, eng::LoadTexture2D(texture));
  mesh->SetDefaultTechnique(technique);
  return mesh;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Settings
// ------------------------------------------------------------------------------------------

DroneScanSettings& DroneScanSettings::Get() {
  static DroneScanSettings settings;
  return settings;
}

bool DroneScanSettings::Load() {
  DroneScanSettings& s = Get();
  // Either flag ends the call before any file access, which makes Load cheap enough to call from
  // each constructor and from GetDroneScanRadius.
  if (s.loaded) return true;
  if (s.failed) return false;
  BLXmlDocument document;
  if (!document.LoadFile(kFile)) {
    BLConsolePrintf("?Could not load firedroneeffects.xml");
    s.failed = true;
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) {
    BLConsolePrintf("?No root element found in firedroneeffects.xml");
    s.failed = true;
    return false;
  }
  for (const BLXmlElement* section = root->FirstChildElement(); section != nullptr;
       section = section->NextSiblingElement())
    ReadSection(*section, s);
  s.loaded = true;
  return true;
}

// Assigning a fresh record clears `loaded` and `failed` along with the values. The object itself
// stays in place, so references obtained from Get remain valid.
void DroneScanSettings::Reset() { Get() = DroneScanSettings(); }

float GetDroneScanRadius() {
  DroneScanSettings::Load();
  // This is the default of 0 when the file could not be read.
  return DroneScanSettings::Get().radius;
}

// ------------------------------------------------------------------------------------------
// Effect
// ------------------------------------------------------------------------------------------

DroneScanEffect::DroneScanEffect(int32_t droneId) : mDroneId(droneId) {
  DroneScanSettings::Load();
  float width = 0.0f, height = 0.0f;
  GetSceneApplication().GetScreenSize(width, height);
  // The screen size is written into the technique's parameters once, at construction, for instance
  // "gScreenResolution=1920,1080;". All three meshes share the one technique.
  char parameters[64];
  std::snprintf(parameters, sizeof(parameters), "gScreenResolution=%d,%d;", static_cast<int>(width),
                static_cast<int>(height));
  const std::shared_ptr<eng::Technique> technique = eng::Techniques().CreateTechnique(kTechnique, parameters);
  mDiscMesh = MakeMesh("<DroneScanDisc>", 4, eng::MeshTopology::TriangleStrip, "base:textures/DroneScan_BG.dds", technique);
  mSweepMesh = MakeMesh("<DroneScanSweep>", kSweepVertices, eng::MeshTopology::Triangles,
                        "base:textures/DroneScan_ScanLines.dds", technique);
  mRayMesh = MakeMesh("<DroneScanRay>", 3, eng::MeshTopology::Triangles, "base:textures/DroneScan_RayDown.dds", technique);
  mDiscObject = std::make_unique<eng::MeshBufferObject>(mDiscMesh, eng::Vec3{});
  mSweepObject = std::make_unique<eng::MeshBufferObject>(mSweepMesh, eng::Vec3{});
  mRayObject = std::make_unique<eng::MeshBufferObject>(mRayMesh, eng::Vec3{});
  mDiscObject->SetOrder(kRenderOrder, 0);
  mSweepObject->SetOrder(kRenderOrder, -1);
  mRayObject->SetOrder(kRenderOrder, -2);
  // The meshes have storage but no vertices written yet, so they stay hidden until Update has
  // filled them.
  SetShown(false);
}

DroneScanEffect::~DroneScanEffect() {
  // The sample loops, so it has to be stopped here; the handle is lost with the effect.
  if (mSound != -1) {
    if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(mSound);
    mSound = -1;
  }
  mDiscObject.reset();
  mSweepObject.reset();
  mRayObject.reset();
}

void DroneScanEffect::SetShown(bool shown) {
  const uint32_t mask = shown ? 0xFFFFFFFFu : 0u;
  for (eng::MeshBufferObject* object : {mDiscObject.get(), mSweepObject.get(), mRayObject.get()})
    if (object != nullptr) object->SetVisibleBitmask(mask);
}

void DroneScanEffect::Place() {
  if (mPlaced) return;
  const EGenericObject* drone = FindDrone(mDroneId);
  // `mPlaced` stays false here, so a later call tries again.
  if (drone == nullptr) return;
  float ground = drone->mPosition.z;
  if (SceneGrid* grid = Actor::GetSceneGrid()) ground = grid->GetGroundHeight(drone->mPosition);
  mCentre = {drone->mPosition.x, drone->mPosition.y, ground + kDiscLift};
  // Measured from the lifted disc, because the ray's vertices are relative to `mCentre`. With the
  // drone at height 400 over ground at 100, the centre lies at 105 and the ray height is 295.
  mRayHeight = drone->mPosition.z - mCentre.z;
  for (eng::MeshBufferObject* object : {mDiscObject.get(), mSweepObject.get(), mRayObject.get()})
    object->SetPosition(mCentre);
  mPlaced = true;
}

// The centre is left alone, so the disc fades out where it lies. Update must go on being called
// for the fade to run down; a Place during that time moves the disc and the fade climbs again from
// its present value.
void DroneScanEffect::Unplace() { mPlaced = false; }

void DroneScanEffect::Update() {
  const float dt = FrameStep();
  mTime += dt;
  // The fade runs linearly between 0 and 1 and stops exactly at either end. A step of 0.1 s
  // changes it by 0.1 / 0.4 = 0.25, so four such steps show the disc fully.
  if (mPlaced && mFade < 1.0f) mFade = std::fmin(mFade + dt / kFadeSeconds, 1.0f);
  if (!mPlaced && mFade > 0.0f) mFade = std::fmax(mFade - dt / kFadeSeconds, 0.0f);
  if (mFade <= 0.0f) {
    SetShown(false);
    return;
  }
  // With the drone gone the meshes keep their last contents and visibility. The fade above still
  // counts, and after Unplace it reaches 0 and hides them.
  if (FindDrone(mDroneId) == nullptr) return;
  const DroneScanSettings& s = DroneScanSettings::Get();
  // The square root makes the disc's area, not its radius, grow evenly with the fade: at a fade of
  // 0.25 the radius is already half.
  const float radius = std::sqrt(mFade) * s.radius;
  const int fade = static_cast<int>(mFade * 255.0f);
  // A duration of 0 or less stands the sweep still at angle 0 (no division by zero).
  if (s.duration > 0.0f) {
    // The fraction of the current turn is subtracted from 1 so that the angle decreases with time.
    // At 5 s with a duration of 4, turns is 1.25, the fraction 0.25 and the angle three quarters
    // of a full turn.
    const float turns = mTime / s.duration;
    mRayAngle = (1.0f - (turns - std::floor(turns))) * eng::kTwoPi;
  } else {
    mRayAngle = 0.0f;
  }

  // A failed lock skips this mesh for the frame and leaves the other two unaffected.
  if (uint8_t* bytes = mDiscMesh->LockVertices()) {
    auto* v = reinterpret_cast<DroneScanVertex*>(bytes);
    const uint8_t alpha = Scaled(s.bgColor.a, fade);
    Put(v[0], -radius, radius, 0.0f, -1.0f, 1.0f, s.bgColor, alpha);
    Put(v[1], -radius, -radius, 0.0f, -1.0f, -1.0f, s.bgColor, alpha);
    Put(v[2], radius, radius, 0.0f, 1.0f, 1.0f, s.bgColor, alpha);
    Put(v[3], radius, -radius, 0.0f, 1.0f, -1.0f, s.bgColor, alpha);
    mDiscMesh->UnlockVertices();
    mDiscMesh->SetPrimitiveCount(2);
  }
  if (uint8_t* bytes = mSweepMesh->LockVertices()) {
    auto* v = reinterpret_cast<DroneScanVertex*>(bytes);
    // Each grid cell is two triangles sharing a diagonal. The first number steps along the sector,
    // the second along the ring; four rings of 24 sectors with six corners fill exactly
    // kSweepVertices.
    static constexpr int kCorners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}};
    int n = 0;
    for (int ring = 0; ring < kRings; ++ring)
      for (int sector = 0; sector < kSectors; ++sector)
        for (const auto& corner : kCorners) {
          // `q` runs from 0 at the leading edge to 1 at the trailing edge, `p` from 0 at the inner
          // rim to 1 at the outer. The 0.25 is one over kRings and has to change with it.
          const float q = static_cast<float>(sector + corner[0]) / kSectors;
          const float p = static_cast<float>(ring + corner[1]) * 0.25f;
          // The sector spans 0.4 of a turn, 144 degrees. It extends towards larger angles, which
          // is behind the edge because the sweep moves towards smaller ones.
          const float angle = q * 0.4f * eng::kTwoPi + mRayAngle;
          // The inner rim sits at a tenth of the radius, so the sector leaves a hole around the
          // centre.
          const float distance = radius * (p * 0.9f + 0.1f);
          // Opacity falls to 0 at the trailing edge: a scan alpha of 200 at full fade gives about
          // 150 at q = 0.25.
          const auto alpha = static_cast<uint8_t>(s.scanColor.a / 255.0f * static_cast<float>(fade) * (1.0f - q));
          Put(v[n++], std::cos(angle) * distance, std::sin(angle) * distance, 0.0f, q, p, s.scanColor, alpha);
        }
    mSweepMesh->UnlockVertices();
    mSweepMesh->SetPrimitiveCount(kSweepVertices / 3);
  }
  if (uint8_t* bytes = mRayMesh->LockVertices()) {
    auto* v = reinterpret_cast<DroneScanVertex*>(bytes);
    static constexpr float kCorners[3][2] = {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const uint8_t alpha = Scaled(s.rayColor.a, fade);
    for (int i = 0; i < 3; ++i) {
      const float u = kCorners[i][0], p = kCorners[i][1];
      // Two corners lie on the disc along the leading edge, at the full radius and at a tenth of
      // it. The third stands above the inner one at `mRayHeight`, level with the drone when it was
      // placed.
      const float distance = radius * (1.0f - 0.9f * p);
      Put(v[i], std::cos(mRayAngle) * distance, std::sin(mRayAngle) * distance, (1.0f - u) * mRayHeight, u, 1.0f - p,
          s.rayColor, alpha);
    }
    mRayMesh->UnlockVertices();
    mRayMesh->SetPrimitiveCount(1);
  }
  // Shown after the writing, so the first visible frame already has this frame's vertices.
  SetShown(true);
}

void DroneScanEffect::UpdateSound() {
  const EGenericObject* drone = FindDrone(mDroneId);
  ESoundSystem* sounds = ESoundSystem::Get();
  // If the drone vanishes while the disc is still fading, neither branch runs: the sound stays at
  // its last position until the fade reaches 0 or the effect is destroyed.
  if (mFade > 0.0f && drone != nullptr) {
    const eng::Vec3& at = drone->mPosition;
    if (mSound == -1 && sounds != nullptr) {
      const int handle = sounds->PlaySample3D(kSound, at.x, at.y, at.z, true);
      // A handle of 0 is not stored, so `mSound` remains -1 and the next call tries to start the
      // sound again.
      if (handle != 0) mSound = handle;
    }
    if (mSound != -1)
      if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSamplePosition(mSound, at, false);
  } else if (mFade <= 0.0f && mSound != -1) {
    if (sounds != nullptr) sounds->StopSample(mSound);
    mSound = -1;
  }
}

// ------------------------------------------------------------------------------------------
// Signs
// ------------------------------------------------------------------------------------------

namespace {

constexpr float kRadToDeg = 57.2957795f;

float TickStep() {
  const BLCVar* rate =
      BLCVarManager::GetInstance() != nullptr ? BLCVarManager::GetInstance()->Find("zq_tickspersecond") : nullptr;
  // A missing, zero or negative rate counts as 20 ticks a second, a step of 0.05 s, which also
  // rules out a division by zero.
  const float perSecond = rate != nullptr && rate->GetFloat() > 0.0f ? rate->GetFloat() : 20.0f;
  return 1.0f / perSecond;
}

EGenericObject* FindObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// The largest heat of the object's active fire objects (0 without any).
float LargestHeat(const EGenericObject& object) {
  float heat = 0.0f;
  for (const Actor* actor : object.mFireObjects)
    if (const EFireObject* fire = ToFireObject(actor); fire != nullptr && fire->mActive) heat = std::fmax(heat, fire->mHeat);
  return heat;
}

}  // namespace

DroneScanSign::DroneScanSign(EGenericObject& object, const eng::Vec4& origin) : mObjectId(object.GetId()), mOrigin(origin) {
  DroneScanSettings::Load();
  mSignMesh = MakeMesh("<DroneScanSign>", 4, eng::MeshTopology::TriangleStrip, "base:textures/DroneScan_TextBox.dds",
                       eng::Techniques().CreateTechnique(kTechnique));
  mSignObject = std::make_unique<eng::MeshBufferObject>(mSignMesh, eng::Vec3{});
  mSignObject->SetOrder(kRenderOrder, 0);
  // Paired with the destructor, which looks the object up by its identifier because it may be gone
  // by then.
  object.SetDroneHighlight(true);
}

DroneScanSign::~DroneScanSign() {
  if (EGenericObject* object = FindObject(mObjectId)) object->SetDroneHighlight(false);
  mSignObject.reset();
}

float DroneScanSign::SweepIntensity(float degrees, float angleBefore, float angleAfter) {
  // fmod keeps the sign, hence the correction below: -10 becomes 350. With 20 degrees before the
  // edge this gives 1 - 10 / 20 = 0.5; an object 30 degrees behind with 90 after gives about 0.67.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // A ramp of 0 degrees is off on that side.
  float s = 0.0f;
  if (angleAfter > 0.0f) s = std::fmax(s, 1.0f - d / angleAfter);
  if (angleBefore > 0.0f) s = std::fmax(s, 1.0f - (360.0f - d) / angleBefore);
  return s > 0.0f ? s : 0.0f;
}

void DroneScanSign::Update(float sweepAngle) {
  EGenericObject* object = FindObject(mObjectId);
  if (object == nullptr) return;
  const DroneScanSettings& s = DroneScanSettings::Get();
  const float dt = TickStep();
  // Counted down before the state is chosen, so a refresh to 1 further down lasts its full second.
  mHeatTimer -= dt;

  int32_t state = 0;
  EMission* mission = GetSceneGameSession().GetMission();
  if (mission != nullptr) state = mission->GetDroneScanState(mObjectId);
  // A non-zero state from the mission takes precedence; 0 leaves the choice to the object's own
  // condition.
  if (state == 0) {
    if (object->IsBurning()) {
      state = kBurning;
    } else {
      // Each tick with a true result restarts the second, so the warning outlasts short gaps
      // between them instead of flickering.
      if (object->ComputeBurningState()) mHeatTimer = 1.0f;
      if (mHeatTimer > 0.0f) {
        // A person gets its own state whatever the heat. For other objects the heat must exceed
        // heatStep2; a heat equal to it is still kWarming.
        state = object->GetKind() == AK_PERSON ? kHeatingPerson : LargestHeat(*object) > s.heatStep2 ? kHot : kWarming;
      } else {
        state = kCool;
      }
    }
  }
  mState = state;

  // The glow: the state's colour, brighter as the sweep passes.
  const eng::Color& colour = state == kCool ? s.coolColor : state == kBurning ? s.burnColor : s.warnColor;
  // The object's bearing from the drone minus the sweep angle, positive when the edge has already
  // passed: a bearing of 90 with the edge at 60 is 30 degrees behind. SweepIntensity wraps the
  // result.
  const float degrees = std::atan2(object->mPosition.y - mOrigin.y, object->mPosition.x - mOrigin.x) * kRadToDeg -
                        sweepAngle * kRadToDeg;
  const float sweep = SweepIntensity(degrees, s.angleBefore, s.angleAfter);
  // glowMin is the floor and the sweep fills the rest: 0.3 with a sweep of 0.5 gives 0.3 + 0.7 *
  // 0.5 = 0.65, then scaled by the colour's own alpha.
  const float alpha = (s.glowMin + (1.0f - s.glowMin) * sweep) * static_cast<float>(colour.a) / 255.0f;
  // The factor just under 256 gives the byte values nearly equal shares of the range while 1.0
  // still ends at 255 and does not wrap to 0.
  mGlow = {colour.r, colour.g, colour.b, static_cast<uint8_t>(std::floor(std::clamp(alpha, 0.0f, 1.0f) * 255.999f))};
  if (object->mDroneTechnique != nullptr) {
    char parameters[96];
    std::snprintf(parameters, sizeof(parameters), "GlowColor=%.4f,%.4f,%.4f,%.4f;", mGlow.r / 255.0, mGlow.g / 255.0,
                  mGlow.b / 255.0, mGlow.a / 255.0);
    object->mDroneTechnique->SetParams(parameters);
  }

  // These two states have no sign and must leave before `state - 1` serves as an index: kCool
  // would give -1 and kBurning 3, both outside the arrays of three.
  if (state == kCool || state == kBurning) {
    mSignObject->SetVisibleBitmask(0);
    return;
  }
  const size_t level = static_cast<size_t>(state - 1);
  const eng::Color& sign = s.signColor[level];
  int e = 255;
  // Without a positive duration the sign does not blink and `e` stays at full strength.
  if (s.blinkDuration[level] > 0.0f) {
    mBlinkPhase += dt / s.blinkDuration[level];
    // Keeping the phase's fraction holds it in 0 to 1, so it does not lose precision as time goes
    // on.
    mBlinkPhase -= std::floor(mBlinkPhase);
    // A cosine pulse, full at phase 0 and dimmest at 0.5. With an intensity of 0.6 the low point
    // is 1 - 0.6 = 0.4, or about 102 of 255.
    e = static_cast<int>(std::floor((1.0f - (1.0f - std::cos(eng::kTwoPi * mBlinkPhase)) * 0.5f * s.blinkIntensity[level]) * 255.0f));
  }
  if (uint8_t* bytes = mSignMesh->LockVertices()) {
    auto* v = reinterpret_cast<DroneScanVertex*>(bytes);
    // An intensity above 1 makes `e` negative around the low point; the clamp turns that into
    // fully transparent instead of a wrapped byte.
    const uint8_t a = static_cast<uint8_t>(std::clamp(sign.a * e / 255, 0, 255));
    // The quad stands in the plane x = 0 with its lower corner on the origin, reaching up by the
    // height and towards negative y by the width. The rotation below turns it about that corner,
    // which sits at the object's centre.
    Put(v[0], 0.0f, 0.0f, s.signHeight, 0.0f, 0.0f, sign, a);
    Put(v[1], 0.0f, 0.0f, 0.0f, 0.0f, 0.625f, sign, a);
    Put(v[2], 0.0f, -s.signWidth, s.signHeight, 1.0f, 0.0f, sign, a);
    Put(v[3], 0.0f, -s.signWidth, 0.0f, 1.0f, 0.625f, sign, a);
    mSignMesh->UnlockVertices();
    mSignMesh->SetPrimitiveCount(2);
  }
  const eng::Vec4 centre = object->GetCenter();
  mSignObject->SetPosition({centre.x, centre.y, centre.z});
  EScene* scene = EScene::Get();
  // Without a scene or camera the sign keeps its previous rotation.
  if (scene != nullptr && scene->mCamera != nullptr) mSignObject->SetRotation(scene->mCamera->GetRotation());
  mSignObject->SetVisibleBitmask(0xFFFFFFFFu);
}
