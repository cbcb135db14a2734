// The fire drone's scan over the build tree's generated data on the loopback sound device: the
// settings of the shipped firedroneeffects.xml and of files written here (every element, skipped
// elements, a missing file reported once), and the scan effect of a stand-in drone (hidden until
// placed, the 0.4 s fade, the sweep's turn, the disc, sweep and ray vertices, the looping sound
// while the disc shows, the scene's list).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "baselib/moddevice.h"
#include "engine/render/mesh_objects.h"
#include "game/actors/drone_scan.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/audio/audio_test_support.h"

namespace {

namespace fs = std::filesystem;

class FrameApplication final : public SceneApplication {
 public:
  float GetFrameTime() const override { return frame; }
  float frame = 0.1f;
};

class Drone final : public EGenericObject {
 public:
  Drone() : EGenericObject(AK_VEHICLE, nullptr) {}
};

// A scanned object of any kind.
class Scanned final : public EGenericObject {
 public:
  explicit Scanned(uint32_t kind) : EGenericObject(kind, nullptr) {}
};

// The running mission, which may force a sign's state.
class Mission final : public EMission {
 public:
  int32_t GetDroneScanState(int32_t objectId) override { return objectId == forcedId ? forced : 0; }
  int32_t forcedId = -1;
  int32_t forced = 0;
};

class Session final : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  EMission* GetMission() const override { return mission; }
  EMission* mission = nullptr;
};

class DroneScan : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    audiotest::AudioFixture::SetUp();
    // The scan sound plays through the game's sound system while a game runs.
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&session_);
    mod_ = std::make_unique<FSDeviceMod>();
    DroneScanSettings::Reset();
    SetSceneApplication(&application_);
    game_.mission = &mission_;
    SetSceneGameSession(&game_);
    EFireObject::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    auto* drone = new Drone();
    drone->mPosition = {100.0f, 200.0f, 600.0f};
    drone_ = static_cast<Drone*>(scene_->AddActor(drone, false));
  }
  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    SetSceneApplication(nullptr);
    DroneScanSettings::Reset();
    mod_.reset();
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    audiotest::AudioFixture::TearDown();
  }

  // Mounts a data tree of the temporary folder (bin/ and media/) in place of the build tree's.
  void UseOwnData() {
    mod_.reset();
    FSDestroyCoreDevices();
    fs::create_directories(temp_ / "game" / "bin");
    fs::create_directories(temp_ / "game" / "media" / "Specs");
    fs::current_path(temp_ / "game" / "bin");
    fs_execdir.SetWString(audiotest::Wide((temp_ / "game" / "bin").string() + "/"));
    FSClearNameCache();
    FSCreateCoreDevices();
    mod_ = std::make_unique<FSDeviceMod>();
  }
  void WriteSettings(const std::string& text) {
    std::ofstream(temp_ / "game" / "media" / "Specs" / "firedroneeffects.xml") << text;
    FSClearNameCache();
  }

  void Frames(DroneScanEffect& effect, int count) {
    for (int i = 0; i < count; ++i) {
      effect.Update();
      effect.UpdateSound();
      clock_.Advance(application_.frame);
      UpdateAudio();
    }
  }
  // The mesh's vertices (zeros, with a failure, when it has none).
  static const DroneScanVertex* Vertices(const std::shared_ptr<eng::VertexMeshBuffer>& mesh) {
    static const DroneScanVertex kNone[DroneScanEffect::kSweepVertices] = {};
    const uint8_t* bytes = mesh != nullptr ? mesh->GetVertexBytes() : nullptr;
    EXPECT_NE(bytes, nullptr);
    return bytes != nullptr ? reinterpret_cast<const DroneScanVertex*>(bytes) : kNone;
  }

  // An object of the kind at the point, with one active fire object (heat and burning as given).
  Scanned* AddScanned(uint32_t kind, const eng::Vec3& at, float heat, bool burning) {
    auto* object = static_cast<Scanned*>(scene_->AddActor(new Scanned(kind), false));
    object->mPosition = at;
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 50.0f, 100.0f, "Standard");
    scene_->AddActor(fire, true);
    fire->mOwner = object;
    fire->mHeat = heat;
    fire->mBurning = burning;
    object->mFireObjects.push_back(fire);
    return object;
  }
  static uint8_t SignAlpha(const DroneScanSign& sign) { return Vertices(sign.mSignMesh)[0].a; }

  std::unique_ptr<FSDeviceMod> mod_;
  Mission mission_;
  Session game_;
  audiotest::FakeSoundSession session_;
  FrameApplication application_;
  std::unique_ptr<EScene> scene_;
  Drone* drone_ = nullptr;
};

TEST_F(DroneScan, ShippedSettings) {
  EXPECT_TRUE(DroneScanSettings::Load());
  const DroneScanSettings& s = DroneScanSettings::Get();
  EXPECT_TRUE(s.loaded);
  EXPECT_FLOAT_EQ(s.radius, 1500.0f);
  EXPECT_FLOAT_EQ(GetDroneScanRadius(), 1500.0f);
  EXPECT_FLOAT_EQ(s.duration, 4.0f);
  EXPECT_EQ(s.bgColor, (eng::Color{40, 110, 230, 90}));
  EXPECT_FLOAT_EQ(s.angleBefore, 20.0f);
  EXPECT_FLOAT_EQ(s.angleAfter, 60.0f);
  EXPECT_FLOAT_EQ(s.glowMin, 0.3f);
  EXPECT_FLOAT_EQ(s.signWidth, 50.0f);
  EXPECT_FLOAT_EQ(s.signHeight, 25.0f);
}

// Every element of the table, with values of their own; unknown elements, values and levels are
// skipped; a colour attribute that is missing keeps that channel.
TEST_F(DroneScan, EveryElementOfTheFile) {
  UseOwnData();
  WriteSettings(R"(<?xml version="1.0" ?>
<FireDroneEffects>
  <General><Radar radius="2" /><other radius="9" /></General>
  <radar>
    <timing duration="3.5" />
    <color element="bg" r="1" g="2" b="3" a="4" />
    <color element="scan" r="5" g="6" b="7" a="8" />
    <color element="raydown" r="9" g="10" b="11" />
    <color element="sky" r="99" g="99" b="99" a="99" />
  </radar>
  <highlighting>
    <angle before="15" after="45" />
    <color state="cool" r="12" g="13" b="14" a="15" />
    <color state="warn" r="16" g="17" b="18" a="19" />
    <color state="burn" r="20" g="21" b="22" a="23" />
    <color state="frozen" r="0" g="0" b="0" a="0" />
    <intensity min="0.25" />
  </highlighting>
  <signs>
    <size width="2" height="0.5" />
    <blinklevels step1="10" step2="30" />
    <blinking level="0" duration="1" intensity="0.1" />
    <blinking level="1" duration="2" intensity="0.2" />
    <blinking level="2" duration="0" intensity="0.3" />
    <blinking level="3" duration="7" intensity="7" />
    <color level="0" r="24" g="25" b="26" a="27" />
    <color level="1" r="28" g="29" b="30" a="31" />
    <color level="2" r="32" g="33" b="34" a="35" />
  </signs>
</FireDroneEffects>)");
  ASSERT_TRUE(DroneScanSettings::Load());
  const DroneScanSettings& s = DroneScanSettings::Get();
  EXPECT_FLOAT_EQ(s.radius, 100.0f);
  EXPECT_FLOAT_EQ(s.duration, 3.5f);
  EXPECT_EQ(s.bgColor, (eng::Color{1, 2, 3, 4}));
  EXPECT_EQ(s.scanColor, (eng::Color{5, 6, 7, 8}));
  EXPECT_EQ(s.rayColor, (eng::Color{9, 10, 11, 255}));
  EXPECT_FLOAT_EQ(s.angleBefore, 15.0f);
  EXPECT_FLOAT_EQ(s.angleAfter, 45.0f);
  EXPECT_EQ(s.coolColor, (eng::Color{12, 13, 14, 15}));
  EXPECT_EQ(s.warnColor, (eng::Color{16, 17, 18, 19}));
  EXPECT_EQ(s.burnColor, (eng::Color{20, 21, 22, 23}));
  EXPECT_FLOAT_EQ(s.glowMin, 0.25f);
  EXPECT_FLOAT_EQ(s.signWidth, 100.0f);
  EXPECT_FLOAT_EQ(s.signHeight, 25.0f);
  EXPECT_FLOAT_EQ(s.heatStep1, 10.0f);
  EXPECT_FLOAT_EQ(s.heatStep2, 30.0f);
  EXPECT_FLOAT_EQ(s.blinkDuration[0], 1.0f);
  EXPECT_FLOAT_EQ(s.blinkDuration[1], 2.0f);
  EXPECT_FLOAT_EQ(s.blinkDuration[2], 0.0f);
  EXPECT_FLOAT_EQ(s.blinkIntensity[2], 0.3f);
  EXPECT_EQ(s.signColor[0], (eng::Color{24, 25, 26, 27}));
  EXPECT_EQ(s.signColor[1], (eng::Color{28, 29, 30, 31}));
  EXPECT_EQ(s.signColor[2], (eng::Color{32, 33, 34, 35}));
}

// A missing file leaves the defaults (white, radius 0) and is reported once, however often the
// settings are asked for; a switch of modification (Reset) tries again. A file without a root
// element is reported as such.
TEST_F(DroneScan, MissingOrEmptyFileReportedOnce) {
  UseOwnData();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(DroneScanSettings::Load());
    EXPECT_EQ(GetDroneScanRadius(), 0.0f);
  }
  EXPECT_EQ(console_.Count("?Could not load firedroneeffects.xml"), 1);
  const DroneScanSettings& s = DroneScanSettings::Get();
  EXPECT_FALSE(s.loaded);
  EXPECT_EQ(s.scanColor, (eng::Color{255, 255, 255, 255}));
  EXPECT_EQ(s.signColor[2], (eng::Color{255, 255, 255, 255}));
  // An effect without settings shows no sweep: radius 0.
  DroneScanEffect effect(drone_->GetId());
  effect.Place();
  Frames(effect, 5);
  EXPECT_EQ(Vertices(effect.mSweepMesh)[5].x, 0.0f);
  EXPECT_EQ(console_.Count("?Could not load firedroneeffects.xml"), 1);

  WriteSettings("<?xml version=\"1.0\" ?>\n<!-- nothing -->\n");
  DroneScanSettings::Reset();
  EXPECT_FALSE(DroneScanSettings::Load());
  EXPECT_FALSE(DroneScanSettings::Load());
  EXPECT_EQ(console_.Count("?No root element found in firedroneeffects.xml") +
                console_.Count("?Could not load firedroneeffects.xml"),
            2);
}

// Invisible until placed; full size after 0.4 s; the disc, sweep and ray; the sweep turns once
// per duration towards decreasing angles; unplaced it fades out and hides.
TEST_F(DroneScan, EffectFadesInTurnsAndFadesOut) {
  DroneScanEffect effect(drone_->GetId());
  const float radius = DroneScanSettings::Get().radius;
  ASSERT_GT(radius, 0.0f);
  Frames(effect, 3);
  EXPECT_EQ(effect.mFade, 0.0f);
  EXPECT_EQ(effect.mDiscObject->GetVisibleBitmask(), 0u);
  DroneScanEffect lost(4242);
  lost.Place();
  EXPECT_FALSE(lost.mPlaced);

  effect.Place();
  ASSERT_TRUE(effect.mPlaced);
  EXPECT_EQ(effect.mDiscObject->GetPosition().x, 100.0f);
  EXPECT_EQ(effect.mDiscObject->GetPosition().y, 200.0f);
  EXPECT_FLOAT_EQ(effect.mRayHeight, 600.0f - effect.mDiscObject->GetPosition().z);
  Frames(effect, 1);
  EXPECT_FLOAT_EQ(effect.mFade, 0.25f);
  EXPECT_NE(effect.mSweepObject->GetVisibleBitmask(), 0u);
  EXPECT_NEAR(Vertices(effect.mDiscMesh)[2].x, 0.5f * radius, 1e-2f);  // √0.25 of the radius
  Frames(effect, 3);
  EXPECT_FLOAT_EQ(effect.mFade, 1.0f);
  const DroneScanVertex* disc = Vertices(effect.mDiscMesh);
  EXPECT_FLOAT_EQ(disc[2].x, radius);
  EXPECT_FLOAT_EQ(disc[1].y, -radius);
  EXPECT_EQ(disc[0].a, DroneScanSettings::Get().bgColor.a);
  EXPECT_EQ(disc[0].b, DroneScanSettings::Get().bgColor.b);

  // The sweep: its leading edge at the ray angle from 0.1 R, fading out towards its trailing side.
  const DroneScanVertex* sweep = Vertices(effect.mSweepMesh);
  EXPECT_EQ(effect.mSweepMesh->GetVertexCount(), 576);
  EXPECT_NEAR(sweep[0].x, std::cos(effect.mRayAngle) * 0.1f * radius, 1e-2f);
  EXPECT_NEAR(sweep[0].y, std::sin(effect.mRayAngle) * 0.1f * radius, 1e-2f);
  EXPECT_EQ(sweep[0].a, DroneScanSettings::Get().scanColor.a);
  const DroneScanVertex& trailing = sweep[575];  // q = 1: fully faded
  EXPECT_EQ(trailing.a, 0);
  // The ray: from the edge at R on the ground up to the drone above 0.1 R.
  const DroneScanVertex* ray = Vertices(effect.mRayMesh);
  EXPECT_NEAR(std::hypot(ray[0].x, ray[0].y), radius, 1e-1f);
  EXPECT_EQ(ray[0].z, effect.mRayHeight * 0.0f);
  EXPECT_NEAR(std::hypot(ray[2].x, ray[2].y), 0.1f * radius, 1e-1f);
  EXPECT_FLOAT_EQ(ray[2].z, effect.mRayHeight);

  // One turn per 4 s, towards decreasing angles.
  const float angle = effect.mRayAngle;
  Frames(effect, 1);
  EXPECT_LT(effect.mRayAngle, angle);
  Frames(effect, 39);
  EXPECT_NEAR(std::remainder(effect.mRayAngle - angle, 6.2831853f), 0.0f, 1e-3f);

  effect.Unplace();
  Frames(effect, 2);
  EXPECT_FLOAT_EQ(effect.mFade, 0.5f);
  Frames(effect, 2);
  EXPECT_EQ(effect.mFade, 0.0f);
  EXPECT_EQ(effect.mRayObject->GetVisibleBitmask(), 0u);
}

// A duration of 0 stands the sweep still at angle 0, with no division by zero.
TEST_F(DroneScan, ZeroDurationStandsStill) {
  DroneScanSettings::Load();
  DroneScanSettings::Get().duration = 0.0f;
  DroneScanEffect effect(drone_->GetId());
  effect.Place();
  Frames(effect, 6);
  EXPECT_EQ(effect.mRayAngle, 0.0f);
  EXPECT_TRUE(std::isfinite(Vertices(effect.mSweepMesh)[100].x));
}

// The scan sound loops at the drone while the disc shows (the mix is not silent) and stops once
// the disc has faded out.
TEST_F(DroneScan, SoundWhileTheDiscShows) {
  DroneScanEffect effect(drone_->GetId());
  effect.Place();
  Frames(effect, 2);
  ASSERT_NE(effect.mSound, -1);
  const int handle = effect.mSound;
  Frames(effect, 20);  // 2 s: past the 1 s sample, so it loops
  EXPECT_EQ(effect.mSound, handle);
  const std::vector<int16_t> playing = Mix(4096);
  EXPECT_GT(audiotest::Rms(playing, 2, 0) + audiotest::Rms(playing, 2, 1), 50.0);
  effect.Unplace();
  Frames(effect, 6);
  EXPECT_EQ(effect.mSound, -1);
  Run(0.5);
  const std::vector<int16_t> after = Mix(4096);
  EXPECT_LT(audiotest::Rms(after, 2, 0) + audiotest::Rms(after, 2, 1), 1.0);
}

// The scene lists each effect once and updates the listed ones each frame.
TEST_F(DroneScan, TheScenesList) {
  DroneScanEffect effect(drone_->GetId());
  scene_->AddDroneScanEffect(&effect);
  scene_->AddDroneScanEffect(&effect);
  ASSERT_EQ(scene_->mDroneScanEffects.size(), 1u);
  effect.Place();
  scene_->UpdateDroneScanEffects();
  EXPECT_FLOAT_EQ(effect.mTime, 0.1f);
  EXPECT_FLOAT_EQ(effect.mFade, 0.25f);
  EXPECT_NE(effect.mSound, -1);
  scene_->RemoveDroneScanEffect(&effect);
  scene_->UpdateDroneScanEffects();
  EXPECT_FLOAT_EQ(effect.mTime, 0.1f);
}

// A burning object glows in the burn colour and has no sign; the highlight is on while the sign
// lives.
TEST_F(DroneScan, BurningObjectGlowsWithoutSign) {
  ASSERT_TRUE(DroneScanSettings::Load());
  Scanned* object = AddScanned(AK_HOUSE, {500.0f, 0.0f, 0.0f}, 50.0f, true);
  {
    DroneScanSign sign(*object, {0.0f, 0.0f, 600.0f, 1.0f});
    EXPECT_TRUE(object->mDroneHighlight);
    sign.Update(0.0f);
    EXPECT_EQ(sign.mState, DroneScanSign::kBurning);
    const eng::Color& burn = DroneScanSettings::Get().burnColor;
    EXPECT_EQ(sign.mGlow.r, burn.r);
    EXPECT_EQ(sign.mGlow.g, burn.g);
    EXPECT_EQ(sign.mSignObject->GetVisibleBitmask(), 0u);
  }
  EXPECT_FALSE(object->mDroneHighlight);
}

// Levels: a heating person level 2, a heating object above heatStep2 level 1, another heating
// object level 0; one that stops heating keeps its sign for one more second.
TEST_F(DroneScan, SignLevelsAndTheHeatTimer) {
  ASSERT_TRUE(DroneScanSettings::Load());
  const DroneScanSettings& s = DroneScanSettings::Get();
  struct Case {
    uint32_t kind;
    float heat;
    int32_t state;
  } cases[] = {{AK_PERSON, 5.0f, DroneScanSign::kHeatingPerson},
               {AK_OBJECT, s.heatStep2 + 1.0f, DroneScanSign::kHot},
               {AK_OBJECT, s.heatStep2, DroneScanSign::kWarming}};
  for (const Case& c : cases) {
    Scanned* object = AddScanned(c.kind, {300.0f, 300.0f, 0.0f}, c.heat, false);
    DroneScanSign sign(*object, {0.0f, 0.0f, 0.0f, 1.0f});
    sign.Update(0.0f);
    EXPECT_EQ(sign.mState, c.state) << c.kind << " " << c.heat;
    EXPECT_NE(sign.mSignObject->GetVisibleBitmask(), 0u);
    const eng::Color& colour = s.signColor[static_cast<size_t>(c.state - 1)];
    EXPECT_EQ(Vertices(sign.mSignMesh)[0].r, colour.r);
    EXPECT_FLOAT_EQ(Vertices(sign.mSignMesh)[2].y, -s.signWidth);
  }
  Scanned* cooling = AddScanned(AK_OBJECT, {300.0f, 0.0f, 0.0f}, 5.0f, false);
  DroneScanSign sign(*cooling, {0.0f, 0.0f, 0.0f, 1.0f});
  sign.Update(0.0f);
  ASSERT_EQ(cooling->mFireObjects.size(), 1u);
  EFireObject* fire = ToFireObject(cooling->mFireObjects[0]);
  ASSERT_NE(fire, nullptr);
  fire->mHeat = 0.0f;
  for (int i = 0; i < 19; ++i) sign.Update(0.0f);  // 0.95 s at 20 ticks per second
  EXPECT_EQ(sign.mState, DroneScanSign::kWarming);
  EXPECT_NE(sign.mSignObject->GetVisibleBitmask(), 0u);
  sign.Update(0.0f);
  sign.Update(0.0f);
  EXPECT_EQ(sign.mState, DroneScanSign::kCool);
  EXPECT_EQ(sign.mSignObject->GetVisibleBitmask(), 0u);
  EXPECT_EQ(sign.mGlow.r, s.coolColor.r);
}

// On the sweep's edge the glow has the colour's full alpha; angleAfter behind it, glowMin of it;
// ramps of 0 degrees are off.
TEST_F(DroneScan, GlowFollowsTheSweep) {
  ASSERT_TRUE(DroneScanSettings::Load());
  const DroneScanSettings& s = DroneScanSettings::Get();
  Scanned* object = AddScanned(AK_OBJECT, {400.0f, 0.0f, 0.0f}, 0.0f, false);
  DroneScanSign sign(*object, {0.0f, 0.0f, 0.0f, 1.0f});
  sign.Update(0.0f);
  EXPECT_EQ(sign.mGlow.a, s.coolColor.a);
  const float behind = -s.angleAfter / 57.2957795f;  // the edge turned past the object
  sign.Update(behind);
  EXPECT_EQ(sign.mGlow.a, static_cast<uint8_t>(std::floor(s.glowMin * s.coolColor.a / 255.0f * 255.999f)));
  EXPECT_FLOAT_EQ(DroneScanSign::SweepIntensity(30.0f, 20.0f, 60.0f), 0.5f);
  EXPECT_FLOAT_EQ(DroneScanSign::SweepIntensity(350.0f, 20.0f, 60.0f), 0.5f);
  EXPECT_FLOAT_EQ(DroneScanSign::SweepIntensity(-10.0f, 20.0f, 60.0f), 0.5f);
  EXPECT_EQ(DroneScanSign::SweepIntensity(10.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(DroneScanSign::SweepIntensity(0.0f, 0.0f, 60.0f), 1.0f);
}

// A blink duration of 0 gives a steady sign; a positive one pulses; a state the mission forces
// wins over the object's own.
TEST_F(DroneScan, BlinkingAndTheMissionsState) {
  ASSERT_TRUE(DroneScanSettings::Load());
  DroneScanSettings& s = DroneScanSettings::Get();
  Scanned* object = AddScanned(AK_OBJECT, {200.0f, 0.0f, 0.0f}, 5.0f, false);
  DroneScanSign sign(*object, {0.0f, 0.0f, 0.0f, 1.0f});
  s.blinkDuration[0] = 0.0f;
  for (int i = 0; i < 5; ++i) {
    sign.Update(0.0f);
    EXPECT_EQ(SignAlpha(sign), s.signColor[0].a);
  }
  s.blinkDuration[0] = 0.5f;
  s.blinkIntensity[0] = 1.0f;
  uint8_t lowest = 255;
  for (int i = 0; i < 10; ++i) {
    sign.Update(0.0f);
    lowest = std::min(lowest, SignAlpha(sign));
  }
  EXPECT_LT(lowest, s.signColor[0].a / 4);

  mission_.forcedId = object->GetId();
  mission_.forced = DroneScanSign::kBurning;
  sign.Update(0.0f);
  EXPECT_EQ(sign.mState, DroneScanSign::kBurning);
  EXPECT_EQ(sign.mSignObject->GetVisibleBitmask(), 0u);
}

}  // namespace
