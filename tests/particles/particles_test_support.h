// Shared pieces of the particle tests: a host whose time, view, traces, lights and render
// passes the tests steer; a console that keeps its lines; and a fixture that builds the data
// devices over a temporary installation (bin/ as the current folder, media/Emitters/ beside it)
// and creates the particle manager on it with a fixed random seed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "particles/effect_template.h"
#include "particles/particle_effect.h"
#include "particles/particle_host.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace ptest {

namespace fs = std::filesystem;

using testsupport::RecordingConsole;

class TestLight : public ParticleLight {
 public:
  TestLight(const ParticleLightSetup& first, int* counter) : setup(first), alive(counter) { ++*alive; }
  ~TestLight() override { --*alive; }
  void Setup(const ParticleLightSetup& s) override { setup = s; }
  void SetPosition(const eng::Vec3& p) override { position = p; }
  void SetEnabled(bool on) override { enabled = on; }

  ParticleLightSetup setup;
  eng::Vec3 position;
  bool enabled = false;
  int* alive;
};

class TestHost : public ParticleHost {
 public:
  float GetFrameTime() override { return frameTime; }
  float GetTimeScale() override { return timeScale; }
  bool IsBoxVisible(const eng::BoundingBox&) override { return visible; }
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, uint32_t first, uint32_t second,
                 eng::Vec3& normal) override {
    ++traces;
    firstMask = first;
    secondMask = second;
    return trace ? trace(start, end, normal) : false;
  }
  ParticleLight* CreateLight(const ParticleLightSetup& setup) override {
    ++lightsMade;
    return new TestLight(setup, &lightsAlive);
  }
  // Real render objects (the ones the game's renderer draws) when `renderObjects` is set.
  ParticleRenderObject* CreateRenderObject(ParticleLayer&) override {
    return renderObjects ? new ParticleMeshRenderObject(&view) : nullptr;
  }
  bool HasDeferredRenderer() override { return deferred; }
  bool HasHazePass() override { return haze; }
  void AddToHazePass(ParticleLayer& layer) override { hazeLayers.push_back(&layer); }
  void AddToDeferredPass(ParticleLayer& layer) override { deferredLayers.push_back(&layer); }

  float frameTime = 0.1f;
  float timeScale = 1.0f;
  bool visible = true;
  bool deferred = false;
  bool haze = false;
  bool renderObjects = false;
  ParticleView view;
  std::function<bool(const eng::Vec3&, const eng::Vec3&, eng::Vec3&)> trace;
  int traces = 0;
  uint32_t firstMask = 0, secondMask = 0;
  int lightsMade = 0;
  int lightsAlive = 0;
  std::vector<ParticleLayer*> hazeLayers, deferredLayers;
};

inline void WriteText(const fs::path& path, const std::string& text) { testsupport::WriteBytes(path, text); }

using testsupport::ReadBytes;

// An emitter file of one effect element holding the given layer elements.
inline std::string EffectXml(const std::vector<std::string>& layers, int soft = 0) {
  std::string text = "<?xml version=\"1.0\" ?>\n<effect version=\"0.1\" soft=\"" + std::to_string(soft) + "\">\n";
  for (const std::string& layer : layers) text += "  <layer>" + layer + "</layer>\n";
  return text + "</effect>\n";
}

class ParticleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testsupport::MakeTempFolder("zun-particles");
    ASSERT_FALSE(root_.empty());
    bin_ = root_ / "game" / "bin";
    emitters_ = root_ / "game" / "media" / "Emitters";
    fs::create_directories(bin_);
    fs::create_directories(emitters_);
    fs::create_directories(root_ / "game" / "data");
    oldCwd_ = fs::current_path();
    fs::current_path(bin_);
    home_.Enter(root_, false);
    fs_execdir.SetWString(BLWString(FSWideFromNative((bin_.string() + "/").c_str()).c_str()));
    fs_basepath.SetWString(u"../data/");
    s_language.SetWString(u"");
    s_debug.SetBool(false);
    start_effectdetail.SetInt(0);
    oldConsole_ = BLGetConsole();
    BLSetConsole(&console);
    FSClearNameCache();
    FSCreateCoreDevices();
    // The 'missing' effect every installation has.
    WriteEmitter("missing", EffectXml({"<birthrate value=\"5\"/><maxparticles count=\"4\"/>"}));
    ParticleSeedRandom(1234);
    manager = ParticleManager::Create();
    manager->SetHost(&host);
    manager->Init();
  }

  void TearDown() override {
    ParticleManager::Destroy();
    FSDestroyCoreDevices();
    BLSetConsole(oldConsole_);
    fs::current_path(oldCwd_);
    home_.Restore();
    testsupport::RemoveTree(root_);
    FSClearNameCache();
  }

  void WriteEmitter(const std::string& name, const std::string& text) {
    WriteText(emitters_ / (name + ".xml"), text);
    FSClearNameCache();
  }

  // A template of one layer with the given descriptor (owned by the fixture's list).
  ParticleEffectTemplate* MakeTemplate(const ParticleEffectDesc& desc, const char* name = "test") {
    templates_.push_back(std::make_unique<ParticleEffectTemplate>(name));
    ParticleEffectTemplate* t = templates_.back().get();
    *t->AddLayer() = desc;
    return t;
  }

  // A descriptor with fixed values and no randomness in lifetime, direction or size.
  static ParticleEffectDesc PlainDesc() {
    ParticleEffectDesc d;
    d.mLifetimeVariation = 0.0f;
    d.mDirectionSpread = {0.0f, 0.0f, 0.0f};
    d.mSpeedCurve.Set(100.0f, {1.0f, 1.0f});
    d.mSizeCurve.Set(10.0f, {1.0f, 1.0f});
    return d;
  }

  static int Alive(const ParticleLayer& layer) {
    int n = 0;
    for (int i = 0; i < layer.GetSlotCount(); ++i) n += layer.GetParticle(i).mAlive ? 1 : 0;
    return n;
  }

  fs::path root_, bin_, emitters_, oldCwd_;
  testsupport::TempHome home_;
  std::vector<std::unique_ptr<ParticleEffectTemplate>> templates_;
  RecordingConsole console;
  BLConsole* oldConsole_ = nullptr;
  TestHost host;
  ParticleManager* manager = nullptr;
};

}  // namespace ptest
