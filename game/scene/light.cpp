// Light instances: switching, colour, the engine light, registration and the stored form.
#include "game/scene/light.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "engine/render/light.h"
#include "game/objects/actor.h"
#include "game/scene/light_context.h"
#include "game/scene/scene_lighting.h"

namespace {

int32_t gLightSerial = 0;

bool SameName(const BLString& a, const BLString& b) { return BLAnsiCompareNoCase(a.GetText(), b.GetText()) == 0; }

bool SameVector(const eng::Vec4& a, const eng::Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

float NewCountdown() { return static_cast<float>(60 + LightRand() % 100); }

int32_t LightClockValue(int32_t h, int32_t m, int32_t s) { return (h * 60 + m) * 60 + s; }

LightBatcher* ContextBatcher() {
  LightContext* context = GetLightContext();
  return context != nullptr ? context->batcher : nullptr;
}

}  // namespace

int LightRand() { return std::rand() & 0x7FFF; }

ELight::ELight(Actor* owner) : mOwner(owner) {
  const PrototypeLight defaults;
  for (int k = 0; k < 4; ++k) mCachedCorners[k] = defaults.corners[k];
  mSwitchCountdown = NewCountdown();
  mSerial = gLightSerial++;
  Register();
}

ELight::ELight(Actor* owner, const PrototypeLight* description) : mDescription(description), mOwner(owner) {
  const PrototypeLight defaults;
  for (int k = 0; k < 4; ++k) mCachedCorners[k] = defaults.corners[k];
  InitFromDescription();
  mSwitchCountdown = NewCountdown();
  mSerial = gLightSerial++;
  Register();
}

void ELight::InitFromDescription() {
  const PrototypeLight* d = mDescription;
  if (d == nullptr) return;
  mDynamicIntensity = d->dynamicIntensity;
  mLightHeight = d->lightHeight;
  mRegisteredRadiate = d->radiate;
  mRegisteredCorona = d->corona;
  mRegisteredBillboard = d->billboard;
  mRegisteredPolygon = d->polygon;
  mFakeLightSuppressed = ComputeFakeLightSuppressed();
  mLightmapName = BLString("Lightmaps/") + d->lightmap;
  mCoronaName = BLString("Coronas/") + d->coronaTexture;
  mCoronaOffset = d->offset;
  mCachedOffset = d->offset;
  for (int k = 0; k < 4; ++k) mCachedCorners[k] = d->corners[k];
  mCachedColor = d->color;
  RebuildPolygonNames("Lightmaps/");
  mCoronaRadius = mPolygonRadius = mFakeLightRadius = 1.0f;
  mLit = false;
  mFirstSwitch = true;
}

ELight::~ELight() {
  RemoveEngineLight();
  if (LightContext* context = GetLightContext()) context->Unlist(this);
  UnregisterAll();
}

void ELight::UnregisterAll() {
  if (mBatcher != nullptr) mBatcher->RemoveAll(this);
}

LightBatcher* ELight::Batcher() {
  if (mBatcher == nullptr) mBatcher = ContextBatcher();
  return mBatcher;
}

void ELight::RebuildPolygonNames(const char* prefix) {
  mPolygonNames.clear();
  if (mDescription == nullptr) return;
  for (const LitPolygon& polygon : mDescription->litPolygons) mPolygonNames.push_back(BLString(prefix) + polygon.texture);
}

bool ELight::ComputeFakeLightSuppressed() const {
  const LightContext* context = GetLightContext();
  const PrototypeLight* d = mDescription;
  return context != nullptr && context->gameSession && mOwner != nullptr && mOwner->GetKind() == AK_OBJECT &&
         d != nullptr && d->radiate && d->dynamic && d->dynamicIntensity > 1.0f && GetLightingDetail() == 5;
}

int32_t ELight::SunLevel() const {
  const LightContext* context = GetLightContext();
  if (context == nullptr || context->lighting == nullptr) return 255;
  const bool bright = mDescription != nullptr && mDescription->brightLight;
  return bright ? context->lighting->dayLevel : context->lighting->nightLevel;
}

int32_t ELight::GetColorLevel() const { return SunLevel() * mAlpha / 255; }

// ---- engine light ----

void ELight::RemoveEngineLight() { mEngineLight.reset(); }

void ELight::CreateEngineLight() {
  RemoveEngineLight();
  const PrototypeLight* d = mDescription;
  if (!mEnabled || d == nullptr || !d->dynamic || !(d->dynamicIntensity > 1.0f)) return;
  const int detail = GetLightingDetail();
  if (!(detail == 5 || (detail >= 3 && d->lightType == LT_BLUELIGHT))) return;
  mEngineLight = std::make_unique<eng::Light>(eng::LightType::Point);
  mEngineLight->SetRadius(d->dynamicIntensity);
  mEngineLight->SetIntensity(1.0f);
  PlaceEngineLight();
  ApplyEngineColor();
  mEngineLight->SetEnabled(mEnabled);
}

void ELight::PlaceEngineLight() {
  if (mEngineLight == nullptr || mDescription == nullptr) return;
  const eng::Vec3 offset = mRotation * Xyz(mDescription->offset);
  mEngineLight->SetPosition(Xyz(mPosition) + offset + eng::Vec3{0.0f, 0.0f, mLightHeight});
}

void ELight::ApplyEngineColor() {
  if (mEngineLight == nullptr) return;
  const int32_t level = GetColorLevel();
  auto channel = [&](int shift) {
    return static_cast<uint8_t>(static_cast<int32_t>((mCachedColor >> shift) & 0xFFu) * level / 255);
  };
  mEngineLight->SetColor(eng::Color{channel(16), channel(8), channel(0), 255});
}

void ELight::SetEngineStatus(bool on) {
  if (mEngineLight != nullptr) mEngineLight->SetEnabled(on);
}

void ELight::TurnOn() {
  if (mLit) return;
  mLit = true;
  SetEngineStatus(true);
}

void ELight::TurnOff() {
  if (!mLit) return;
  mLit = false;
  SetEngineStatus(false);
}

// ---- placement and switches ----

void ELight::SetOn(bool on) {
  if (on == mEnabled) return;
  mEnabled = on;
  PlaceEngineLight();
  SetOrientation(mOrientation);
  if (!on) {
    mLit = false;
    SetEngineStatus(false);
  } else {
    // A light made or read while off registered no pieces and has no engine light: both come
    // now (registering again replaces whatever an earlier registration left).
    Register();
    UpdateSwitch(true);
  }
}

void ELight::SetPosition(const eng::Vec4& position) {
  mPosition = {position.x, position.y, position.z, 1.0f};
  PlaceEngineLight();
}

void ELight::SetOrientation(const eng::Vec4& euler) {
  mOrientation = {euler.x, euler.y, euler.z, 1.0f};
  mRotation = eng::EulerToMatrix(Xyz(mOrientation));
  if (mDescription != nullptr && mDescription->corona) mCoronaOffset = Point(mRotation * Xyz(mDescription->offset));
  if (mEngineLight != nullptr) mEngineLight->SetDirection(mRotation.Column(0));
  PlaceEngineLight();
}

void ELight::SetRotation(const eng::Mat3& rotation) {
  mRotation = rotation;
  mOrientation = Point(eng::MatrixToEuler(rotation));
  if (mDescription != nullptr && mDescription->corona) mCoronaOffset = Point(mRotation * Xyz(mDescription->offset));
  if (mEngineLight != nullptr) mEngineLight->SetDirection(mRotation.Column(0));
  PlaceEngineLight();
}

void ELight::SetCoronaShown(bool shown) {
  if (mEnabled) mCoronaVisibility = shown ? 1.0f : 0.0f;
}

void ELight::UpdateSwitch(bool force) {
  (void)force;  // a lit light stays lit whatever the caller asks
  const PrototypeLight* d = mDescription;
  if (d == nullptr) return;
  const LightContext* context = GetLightContext();
  LightContext noon;
  const bool night = !(context != nullptr ? *context : noon).IsDay(mOffTime, mOnTime);
  auto set = [this](bool on) { on ? TurnOn() : TurnOff(); };
  switch (d->lightType) {
    case LT_STANDARD:
      if (d->visibility == LV_ALWAYS) {
        TurnOn();
      } else if (d->visibility == LV_AT_NIGHT) {
        set(night);
      } else if (d->visibility == LV_RANDOM_AT_NIGHT) {
        if (!night) {
          TurnOff();
        } else {
          mSwitchCountdown -= (context != nullptr ? *context : noon).GetTickLength();
          if (mSwitchCountdown < 0.0f) {
            set(!mLit);
            mSwitchCountdown = NewCountdown();
          }
        }
      }
      break;
    case LT_BRAKELIGHT: set(mBrakeOn); break;
    case LT_BLUELIGHT: set(mBlueOn); break;
    case LT_HEADLIGHT: set(mHeadlightsOn && night); break;
    case LT_SPECIAL: set(mSpecialOn); break;
    case LT_TRAFFIC_GREEN: set(mTrafficState == 1); break;
    case LT_TRAFFIC_YELLOW: set(mTrafficState == 2); break;
    case LT_TRAFFIC_RED: set(mTrafficState == 3); break;
    case LT_BLINKER_LEFT: set(mBlinkerState == 1 || mBlinkerState == 3); break;
    case LT_BLINKER_RIGHT: set(mBlinkerState == 2 || mBlinkerState == 3); break;
    default: break;
  }
}

// ---- registration ----

void ELight::Register() {
  mPolygonBoxes.clear();
  LightContext* context = GetLightContext();
  if (context != nullptr) context->Unlist(this);
  CreateEngineLight();
  // A light registers its pieces once: drop what an earlier registration left.
  UnregisterAll();
  mBatcher = ContextBatcher();
  const PrototypeLight* d = mDescription;
  if (d == nullptr || !mEnabled || mBatcher == nullptr) return;
  if (d->radiate && !mFakeLightSuppressed) mBatcher->Add(this, mLightmapName, "fakelight", LPK_FAKELIGHT, -1);
  if (d->polygon) {
    mPolygonBoxes.resize(d->litPolygons.size());
    for (size_t i = 0; i < mPolygonNames.size(); ++i) {
      const bool window = BLAnsiCompareNoCase(mPolygonNames[i].GetText(), "Lightmaps/rectangle2.tga") == 0;
      mBatcher->Add(this, mPolygonNames[i], window ? "fakelight_window" : "fakelight", LPK_POLYGON, static_cast<int>(i));
    }
  }
  if (d->corona) mBatcher->Add(this, mCoronaName, "light_corona", LPK_CORONA, -1);
}

void ELight::Refresh() {
  const PrototypeLight* d = mDescription;
  if (d == nullptr) return;
  LightBatcher* batcher = Batcher();
  const LightContext* context = GetLightContext();
  // 1, 2: texture names.
  const BLString lightmap = BLString("lightmaps/") + d->lightmap;
  if (!SameName(lightmap, mLightmapName)) {
    if (mRegisteredRadiate && batcher != nullptr) batcher->Remove(this, mLightmapName);
    mLightmapName = lightmap;
    if (d->radiate && !mFakeLightSuppressed && batcher != nullptr)
      batcher->Add(this, mLightmapName, "fakelight", LPK_FAKELIGHT, -1);
  }
  const BLString corona = BLString("coronas/") + d->coronaTexture;
  if (!SameName(corona, mCoronaName)) {
    if (mRegisteredCorona && batcher != nullptr) batcher->Remove(this, mCoronaName);
    mCoronaName = corona;
    if (d->corona && batcher != nullptr) batcher->Add(this, mCoronaName, "light_corona", LPK_CORONA, -1);
  }
  // 3: the polygon set.
  if (mChangeCount != d->changeCount) {
    mPolygonBoxes.clear();
    if (mRegisteredPolygon && batcher != nullptr)
      for (const BLString& name : mPolygonNames) batcher->Remove(this, name);
    RebuildPolygonNames("lightmaps/");
    if (d->polygon && batcher != nullptr)
      for (size_t i = 0; i < mPolygonNames.size(); ++i)
        batcher->Add(this, mPolygonNames[i], "fakelight", LPK_POLYGON, static_cast<int>(i));
    mPolygonBoxes.resize(d->litPolygons.size());
    SetPosition(mPosition);
    SetOrientation(mOrientation);
    UpdateSwitch(true);
    mChangeCount = d->changeCount;
  }
  // 4: the piece flags.
  if (d->radiate != mRegisteredRadiate || d->corona != mRegisteredCorona || d->billboard != mRegisteredBillboard ||
      d->polygon != mRegisteredPolygon) {
    mRegisteredRadiate = d->radiate;
    mRegisteredCorona = d->corona;
    mRegisteredBillboard = d->billboard;
    mRegisteredPolygon = d->polygon;
    SetPosition(mPosition);
    SetOrientation(mOrientation);
    UpdateSwitch(true);
  }
  // 5 to 7: offset, corners, colour.
  if (mRegisteredCorona && !SameVector(d->offset, mCachedOffset)) {
    mCachedOffset = d->offset;
    mCoronaOffset = Point(mRotation * Xyz(d->offset));
  }
  if (mRegisteredRadiate || mRegisteredBillboard) {
    bool changed = false;
    for (int k = 0; k < 4; ++k) changed = changed || !SameVector(d->corners[k], mCachedCorners[k]);
    if (changed)
      for (int k = 0; k < 4; ++k) mCachedCorners[k] = d->corners[k];
  }
  if (d->color != mCachedColor) {
    mCachedColor = d->color;
    ApplyEngineColor();
  }
  // 8: the random start of a "random at night" light.
  if (d->visibility == LV_RANDOM_AT_NIGHT && mFirstSwitch) {
    mFirstSwitch = false;
    const int32_t now = context != nullptr ? LightClockValue(context->hour, context->minute, context->second)
                                           : LightClockValue(12, 0, 0);
    if (now > LightClockValue(mOnTime[0], mOnTime[1], mOnTime[2]) || now < LightClockValue(mOffTime[0], mOffTime[1], mOffTime[2])) {
      mSwitchCountdown = NewCountdown();
      mLit = LightRand() > 16384;
    }
  }
  // 9 to 11: the engine light.
  if (d->dynamic && mEngineLight == nullptr) {
    CreateEngineLight();
  } else if (!d->dynamic && mEngineLight != nullptr) {
    RemoveEngineLight();
  }
  if (d->dynamicIntensity != mDynamicIntensity) {
    mDynamicIntensity = d->dynamicIntensity;
    if (mEngineLight != nullptr) mEngineLight->SetRadius(mDynamicIntensity);
  }
  if (d->lightHeight != mLightHeight) {
    mLightHeight = d->lightHeight;
    PlaceEngineLight();
  }
}

// ---- per frame ----

void ELight::Update() {
  const PrototypeLight* d = mDescription;
  if (!mEnabled || d == nullptr) return;
  LightContext* context = GetLightContext();
  if (d->corona && context != nullptr && context->isOccluded)
    mOccluded = context->isOccluded(*this, Xyz(mPosition) + Xyz(mCoronaOffset));
  const bool editor = context != nullptr && context->editor;
  if (editor) Refresh();
  UpdateSwitch(false);
  if (editor) {
    if (mEditorOverride == 1) TurnOff();
    if (mEditorOverride == 2) TurnOn();
  }
  if (!mLit) return;
  bool recolor = false;
  if (d->flashFrequency > 0.001f) {
    const double time = context != nullptr ? context->runningTime : 0.0;
    double level = std::sin(((time + mFlashPhase) * d->flashFrequency + d->flashOffset) * std::numbers::pi) * 0.5 + 0.5;
    if (!std::isfinite(level)) level = 0.0;  // flash values that give no number count as level 0
    if (d->capIntensity && level < d->intensityLimit) {
      TurnOff();
      return;
    }
    const int32_t alpha = static_cast<int32_t>(level * mIntensity);
    recolor = alpha != mAlpha;
    mAlpha = alpha;
  } else {
    recolor = mAlpha != mIntensity;
    mAlpha = mIntensity;
  }
  const int32_t sun = SunLevel();
  if (sun != mSunLevel) recolor = true;
  mSunLevel = sun;
  eng::Vec3 viewpoint = context != nullptr ? context->cameraPosition : eng::Vec3{};
  if (editor && context->useEditorCamera) viewpoint = context->editorCameraPosition;
  if (d->billboard) mBillboardRotation = eng::LookAtRotation(Xyz(mPosition) - viewpoint);
  if (d->corona) {
    const bool ownerSeen = mOwner == nullptr || context == nullptr || context->IsSphereSeen(Xyz(mPosition), 50.0f);
    if (!IsVisible() || !ownerSeen) {
      mCoronaVisibility = 0.0f;
    } else {
      mCoronaVisibility = mOccluded ? 0.0f : 1.0f;
    }
  }
  if (recolor) ApplyEngineColor();
}

// ---- stored form ----

bool ELight::ShareDescription(const PrototypeLight* definition) {
  if (definition == nullptr || mOwnDescription == nullptr || !mOwnDescription->HasStoredFormOf(*definition))
    return false;
  mDescription = definition;
  mOwnDescription.reset();
  return true;
}

bool ELight::SerializeTo(BLArchive& ar) const {
  ar.WriteBool(mEnabled);
  ar.WriteBool(mDescription != nullptr);
  if (mDescription != nullptr) mDescription->SerializeTo(ar);
  ar.WriteInt32(mIntensity);
  ar.WriteInt32(mAlpha);
  ar.WriteFloat(mCoronaVisibility);
  for (bool flag : {mRegisteredRadiate, mRegisteredCorona, mRegisteredBillboard, mRegisteredPolygon, mBrakeOn, mBlueOn,
                    mSpecialOn, mHeadlightsOn})
    ar.WriteBool(flag);
  ar.WriteInt32(mTrafficState);
  for (const eng::Vec4* v : {&mPosition, &mOrientation, &mCoronaOffset, &mCachedOffset}) WriteLightVector(ar, *v);
  for (float v : mRotation.m) ar.WriteFloat(v);
  for (float v : mBillboardRotation.m) ar.WriteFloat(v);
  WriteLightVector(ar, mBoundsMin);
  WriteLightVector(ar, mBoundsMax);
  ar.WriteInt32(mSunLevel);
  for (int32_t v : mOffTime) ar.WriteInt32(v);
  for (int32_t v : mOnTime) ar.WriteInt32(v);
  ar.WriteFloat(mSwitchCountdown);
  ar.WriteBool(mLit);
  ar.WriteBool(mFirstSwitch);
  ar.WriteUInt32(static_cast<uint32_t>(mPolygonBoxes.size()));
  for (const auto& box : mPolygonBoxes) {
    WriteLightVector(ar, box.first);
    WriteLightVector(ar, box.second);
  }
  ar.WriteFloat(mFlashPhase);
  WriteLightVector(ar, mBoundsMin2);
  WriteLightVector(ar, mBoundsMax2);
  WriteLightVector(ar, mFakeLightOffset);
  ar.WriteInt32(mBlinkerState);
  ar.WriteBool(mHouseFlag);
  ar.WriteUInt32(mCachedColor);
  ar.WriteFloat(mCoronaRadius);
  ar.WriteFloat(mPolygonRadius);
  ar.WriteFloat(mFakeLightRadius);
  ar.WriteFloat(mDynamicIntensity);
  ar.WriteInt32(mOwner != nullptr ? mOwner->GetId() : -1);
  return !ar.HasFailed();
}

bool ELight::SerializeFrom(BLArchive& ar) {
  // Everything is read into locals first: a damaged record leaves the light as it was.
  bool enabled = false, hasDescription = false;
  ar.ReadBool(enabled);
  ar.ReadBool(hasDescription);
  PrototypeLight description = mDescription != nullptr ? *mDescription : PrototypeLight();
  if (hasDescription && !description.SerializeFrom(ar)) {
    BLConsolePrintf("?ELight::SerializeFrom: the light description is damaged");
    return false;
  }
  int32_t intensity = 0, alpha = 0, trafficState = 0, sunLevel = 0, blinkerState = 0, ownerId = -1;
  float coronaVisibility = 0.0f, switchCountdown = 0.0f, flashPhase = 0.0f;
  bool flags[8] = {};
  bool lit = false, firstSwitch = false, houseFlag = false;
  eng::Vec4 position, orientation, coronaOffset, cachedOffset, boundsMin, boundsMax, boundsMin2, boundsMax2,
      fakeLightOffset;
  eng::Mat3 rotation, billboardRotation;
  int32_t offTime[3] = {}, onTime[3] = {};
  // The stored boxes are read past: registration sizes them afresh and the next fill writes them.
  std::vector<std::pair<eng::Vec4, eng::Vec4>> boxes;
  uint32_t cachedColor = 0;
  float radii[3] = {}, dynamicIntensity = 0.0f;
  ar.ReadInt32(intensity);
  ar.ReadInt32(alpha);
  ar.ReadFloat(coronaVisibility);
  for (bool& flag : flags) ar.ReadBool(flag);
  ar.ReadInt32(trafficState);
  for (eng::Vec4* v : {&position, &orientation, &coronaOffset, &cachedOffset}) ReadLightVector(ar, *v);
  for (float& v : rotation.m) ar.ReadFloat(v);
  for (float& v : billboardRotation.m) ar.ReadFloat(v);
  ReadLightVector(ar, boundsMin);
  ReadLightVector(ar, boundsMax);
  ar.ReadInt32(sunLevel);
  for (int32_t& v : offTime) ar.ReadInt32(v);
  for (int32_t& v : onTime) ar.ReadInt32(v);
  ar.ReadFloat(switchCountdown);
  ar.ReadBool(lit);
  ar.ReadBool(firstSwitch);
  uint32_t boxCount = 0;
  ar.ReadUInt32(boxCount);
  for (uint32_t i = 0; i < boxCount && !ar.HasFailed(); ++i) {
    std::pair<eng::Vec4, eng::Vec4> box;
    ReadLightVector(ar, box.first);
    ReadLightVector(ar, box.second);
    boxes.push_back(box);
  }
  ar.ReadFloat(flashPhase);
  ReadLightVector(ar, boundsMin2);
  ReadLightVector(ar, boundsMax2);
  ReadLightVector(ar, fakeLightOffset);
  ar.ReadInt32(blinkerState);
  ar.ReadBool(houseFlag);
  ar.ReadUInt32(cachedColor);
  for (float& r : radii) ar.ReadFloat(r);
  ar.ReadFloat(dynamicIntensity);
  ar.ReadInt32(ownerId);
  if (ar.HasFailed()) {
    BLConsolePrintf("?ELight::SerializeFrom: the light record is damaged");
    return false;
  }
  // Brightness feeds integer colour arithmetic and the switch times are compared as seconds of
  // the day: values outside their ranges would overflow there.
  auto validTime = [](const int32_t t[3]) {
    return t[0] >= 0 && t[0] <= 23 && t[1] >= 0 && t[1] <= 59 && t[2] >= 0 && t[2] <= 59;
  };
  if (intensity < 0 || intensity > 255 || alpha < 0 || alpha > 255 || !validTime(offTime) || !validTime(onTime) ||
      !std::isfinite(flashPhase)) {
    ar.SetFailed();
    BLConsolePrintf("?ELight::SerializeFrom: the light record holds values out of range");
    return false;
  }

  if (hasDescription) {
    // A light holds its own copy of a loaded description; a prototype's record is never
    // overwritten by a load.
    if (mOwnDescription == nullptr) mOwnDescription = std::make_unique<PrototypeLight>();
    *mOwnDescription = std::move(description);
    mDescription = mOwnDescription.get();
  } else {
    mDescription = nullptr;
    mOwnDescription.reset();
  }
  mEnabled = enabled;
  mIntensity = intensity;
  mAlpha = alpha;
  mCoronaVisibility = coronaVisibility;
  mRegisteredRadiate = flags[0];
  mRegisteredCorona = flags[1];
  mRegisteredBillboard = flags[2];
  mRegisteredPolygon = flags[3];
  mBrakeOn = flags[4];
  mBlueOn = flags[5];
  mSpecialOn = flags[6];
  mHeadlightsOn = flags[7];
  mTrafficState = trafficState;
  mPosition = position;
  mOrientation = orientation;
  mCoronaOffset = coronaOffset;
  mCachedOffset = cachedOffset;
  mRotation = rotation;
  mBillboardRotation = billboardRotation;
  mBoundsMin = boundsMin;
  mBoundsMax = boundsMax;
  mSunLevel = sunLevel;
  for (int k = 0; k < 3; ++k) {
    mOffTime[k] = offTime[k];
    mOnTime[k] = onTime[k];
  }
  mSwitchCountdown = switchCountdown;
  mLit = lit;
  mFirstSwitch = firstSwitch;
  mFlashPhase = flashPhase;
  mBoundsMin2 = boundsMin2;
  mBoundsMax2 = boundsMax2;
  mFakeLightOffset = fakeLightOffset;
  mBlinkerState = blinkerState;
  mHouseFlag = houseFlag;
  mCachedColor = cachedColor;
  mCoronaRadius = radii[0];
  mPolygonRadius = radii[1];
  mFakeLightRadius = radii[2];
  mDynamicIntensity = dynamicIntensity;
  if (ownerId < 0) {
    mOwner = nullptr;
  } else if (const LightContext* context = GetLightContext(); context != nullptr && context->findActor) {
    mOwner = context->findActor(ownerId);
  }
  mChangeCount = 0;
  RebuildPolygonNames("Lightmaps/");
  mFakeLightSuppressed = ComputeFakeLightSuppressed();
  Register();
  SetPosition(mPosition);
  SetOrientation(mOrientation);
  SetRotation(rotation);
  Refresh();
  return true;
}
