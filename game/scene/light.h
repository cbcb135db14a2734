// Light instances: one light of a placed object, made from a light description of its
// prototype. An instance decides when it shines (by light type, time of day, chance and
// flashing), keeps its colour and its engine point light, registers its pieces (fake light,
// corona, lit polygons) with the scene's light batcher and fills their vertices each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_description.h"

class Actor;
class BLArchive;
namespace eng {
class Light;
}

class ELight : public LightBatchClient {
 public:
  static constexpr int kSortOrder = 32768;

  // Without description (before a saved light is read into it).
  explicit ELight(Actor* owner);
  // From a description of the owner's prototype, which must outlive the instance.
  ELight(Actor* owner, const PrototypeLight* description);
  ~ELight() override;
  ELight(const ELight&) = delete;
  ELight& operator=(const ELight&) = delete;

  void SetOn(bool on);
  void SetPosition(const eng::Vec4& position);
  void SetOrientation(const eng::Vec4& euler);
  void SetRotation(const eng::Mat3& rotation);
  void SetFakeLightOffset(const eng::Vec4& offset) { mFakeLightOffset = offset; }
  void SetHouseFlag(bool on) { mHouseFlag = on; }
  void SetCoronaShown(bool shown);
  // The owner's switches; they apply at the next SetOn or Update.
  void SetBrakeOn(bool on) { mBrakeOn = on; }
  void SetBlueOn(bool on) { mBlueOn = on; }
  void SetSpecialOn(bool on) { mSpecialOn = on; }
  void SetHeadlightsOn(bool on) { mHeadlightsOn = on; }
  void SetTrafficState(int32_t state) { mTrafficState = state; }
  void SetBlinkerState(int32_t state) { mBlinkerState = state; }
  void SetEditorOverride(int32_t value) { mEditorOverride = value; }
  // The owner's switches as they stand.
  bool IsBrakeOn() const { return mBrakeOn; }
  bool IsBlueOn() const { return mBlueOn; }
  bool IsSpecialOn() const { return mSpecialOn; }
  bool AreHeadlightsOn() const { return mHeadlightsOn; }
  int32_t GetTrafficState() const { return mTrafficState; }
  int32_t GetBlinkerState() const { return mBlinkerState; }
  bool GetHouseFlag() const { return mHouseFlag; }
  // The times of day (hour, minute, second) at which a light that shines at night goes off in
  // the morning and on in the evening.
  void SetSwitchTimes(const int32_t off[3], const int32_t on[3]) {
    for (int k = 0; k < 3; ++k) {
      mOffTime[k] = off[k];
      mOnTime[k] = on[k];
    }
  }
  const int32_t* GetOffTime() const { return mOffTime; }
  const int32_t* GetOnTime() const { return mOnTime; }
  // The time offset (seconds) added to the running time of the flashing, so that the lights of
  // different objects do not flash in step.
  void SetTimeOffset(float offset) { mFlashPhase = offset; }
  float GetTimeOffset() const { return mFlashPhase; }

  // Brings the instance in line with its description.
  void Refresh();
  // The per-frame work.
  void Update();
  // Decides whether the light shines.
  void UpdateSwitch(bool force);
  // (Re)creates the engine light and registers the pieces with the batcher.
  void Register();

  bool SerializeTo(BLArchive& ar) const;
  // A damaged record changes nothing and answers false.
  bool SerializeFrom(BLArchive& ar);
  // A light read from a save holds its own copy of the description it was saved with. When
  // `definition` (a description of the owner's prototype, which must outlive the instance) has
  // exactly that stored form, the light uses it in place of its copy: the owner then knows the
  // light as one of its prototype's and does not build it again (which would draw new
  // switching times). Answers whether the light took it.
  bool ShareDescription(const PrototypeLight* definition);

  // The batcher's questions.
  int FillGeometry(LightVertex* destination, int kind, int index, int& primitives) override;
  bool IsVisible() override;
  void GetVertexDescriptor(LightVertexDescriptor& descriptor) const override;
  int GetSortOrder() const override { return kSortOrder; }
  int GetSecondOrder() const override { return 0; }
  bool OnBatchBuilt() override { return true; }
  const char* GetTechniqueParameter() const override { return ""; }
  int GetVertexCount(int kind) const override;

  // The three pieces.
  int FillCorona(LightVertex* out);
  int FillFakeLight(LightVertex* out);
  int FillLitPolygon(LightVertex* out, int index);

  const PrototypeLight* GetDescription() const { return mDescription; }
  Actor* GetOwner() const { return mOwner; }
  bool IsEnabled() const { return mEnabled; }
  bool IsLit() const { return mLit; }
  int32_t GetAlpha() const { return mAlpha; }
  int32_t GetIntensity() const { return mIntensity; }
  float GetCoronaVisibility() const { return mCoronaVisibility; }
  bool IsFakeLightSuppressed() const { return mFakeLightSuppressed; }
  float GetSwitchCountdown() const { return mSwitchCountdown; }
  const eng::Vec4& GetPosition() const { return mPosition; }
  const eng::Vec4& GetOrientation() const { return mOrientation; }
  const eng::Mat3& GetRotation() const { return mRotation; }
  const eng::Vec4& GetCoronaOffset() const { return mCoronaOffset; }
  const BLString& GetLightmapName() const { return mLightmapName; }
  const BLString& GetCoronaName() const { return mCoronaName; }
  const std::vector<BLString>& GetPolygonNames() const { return mPolygonNames; }
  int32_t GetSerial() const { return mSerial; }
  bool WasOccluded() const { return mOccluded; }
  float GetCoronaRadius() const { return mCoronaRadius; }
  float GetPolygonRadius() const { return mPolygonRadius; }
  float GetFakeLightRadius() const { return mFakeLightRadius; }
  const std::vector<std::pair<eng::Vec4, eng::Vec4>>& GetPolygonBoxes() const { return mPolygonBoxes; }
  // The engine point light, or null.
  const eng::Light* GetEngineLight() const { return mEngineLight.get(); }
  // The colour level (0 to 255) of the fake light and lit polygons.
  int32_t GetColorLevel() const;

 private:
  void InitFromDescription();
  void PlaceEngineLight();
  void ApplyEngineColor();
  void SetEngineStatus(bool on);
  void CreateEngineLight();
  void RemoveEngineLight();
  void TurnOn();
  void TurnOff();
  bool ComputeFakeLightSuppressed() const;
  void UnregisterAll();
  void RebuildPolygonNames(const char* prefix);
  int32_t SunLevel() const;
  // The batcher the pieces are registered with (the context's at the last registration).
  LightBatcher* Batcher();

  bool mEnabled = true;
  const PrototypeLight* mDescription = nullptr;
  std::unique_ptr<PrototypeLight> mOwnDescription;  // a description read from a save
  int32_t mIntensity = 255;
  int32_t mAlpha = 255;
  float mCoronaVisibility = 0.0f;
  bool mFakeLightSuppressed = false;
  Actor* mOwner = nullptr;
  int32_t mChangeCount = 0;
  bool mRegisteredRadiate = false;
  bool mRegisteredCorona = false;
  bool mRegisteredBillboard = false;
  bool mRegisteredPolygon = false;
  bool mBrakeOn = false;
  bool mBlueOn = false;
  bool mSpecialOn = false;
  bool mHeadlightsOn = true;
  int32_t mTrafficState = 0;
  bool mLit = false;
  bool mFirstSwitch = true;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mCoronaOffset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mCachedOffset{0.0f, 0.0f, 0.0f, 1.0f};
  BLString mLightmapName{"Lightmaps/lightmap0_nos3tc.tga"};
  BLString mCoronaName{"Coronas/corona0.tga"};
  uint32_t mCachedColor = 0xFFFFFFFFu;
  eng::Mat3 mRotation;
  eng::Mat3 mBillboardRotation;
  int32_t mSunLevel = 0;
  int32_t mOffTime[3] = {8, 0, 0};
  int32_t mOnTime[3] = {20, 0, 0};
  float mSwitchCountdown = 60.0f;
  float mFlashPhase = 0.0f;
  float mDynamicIntensity = 0.0f;
  float mLightHeight = 0.0f;
  std::vector<BLString> mPolygonNames;
  std::unique_ptr<eng::Light> mEngineLight;
  eng::Vec4 mBoundsMin{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f};
  eng::Vec4 mBoundsMax{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f};
  eng::Vec4 mBoundsMin2{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f};
  eng::Vec4 mBoundsMax2{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f};
  std::vector<std::pair<eng::Vec4, eng::Vec4>> mPolygonBoxes;
  eng::Vec4 mCachedCorners[4];
  eng::Vec4 mFakeLightOffset{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mSerial = 0;
  int32_t mEditorOverride = 0;
  int32_t mBlinkerState = 0;
  bool mHouseFlag = false;
  float mCoronaRadius = 1.0f;
  float mPolygonRadius = 1.0f;
  float mFakeLightRadius = 1.0f;
  bool mOccluded = false;
  LightBatcher* mBatcher = nullptr;
};

// Random numbers of the light switching: 0 to 32767.
int LightRand();
