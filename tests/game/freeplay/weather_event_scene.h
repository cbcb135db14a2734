// The fixture of the weather-bound event kinds' tests (epidemics, rain): a freeplay controller
// over a scene built in code with its placement area, a route finder over a box world, a weather
// manager of the test's climate, and a screen on which a world point's x and y are its pixels.
// The kinds are the controller's own objects with their keys read from text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/object.h"
#include "game/objects/prototype_manager.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "tests/game/freeplay/freeplay_test_support.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace fptest {

// The keys every kind reads, ahead of its own.
inline constexpr const char16_t* kWeatherKindCommonKeys =
    u"<Enabled value=\"1\"/><AverageFrequency value=\"2\"/><Worth value=\"30\"/><ResolveValue value=\"1000\"/>";

// A screen of 1000 by 500 pixels on which a world point's x and y are its pixels: what lies at
// 0..1000 × 0..500 (and a margin) is in view.
class PixelScreen final : public SceneApplication {
 public:
  void GetScreenSize(float& width, float& height) const override {
    width = 1000.0f;
    height = 500.0f;
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

class WeatherEventScene : public ::testing::Test {
 protected:
  // The climate the weather manager loads and the prefix of the test's temporary folder.
  WeatherEventScene(const char16_t* climate, const char* folderPrefix) : mClimate(climate), mFolderPrefix(folderPrefix) {}

  void SetUp() override {
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    EObject::RegisterClass();
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    ASSERT_EQ(EFreeplay::Running(), controller);
    // The placement area: -4000..4000 on x and y.
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    router = std::make_unique<BoxRouterWorld>();
    finder = std::make_unique<ERouteFinder>();
    weather = EWeatherManager::Create();
    ASSERT_NE(weather, nullptr);
    BLXmlDocument climate;
    climate.Parse(mClimate);
    ASSERT_TRUE(weather->Load(*climate.FirstChildElement()));
    BLSeedRand15(1);
  }
  void TearDown() override {
    EWeatherManager::Destroy();
    game.reset();
    scene.reset();
    finder.reset();
    router.reset();
    PrototypeManager::Destroy();
    SetSceneApplication(nullptr);
    if (!folder.empty()) testsupport::RemoveTree(folder);
    SetSessionHost(nullptr);
    BLSetConsole(nullptr);
  }

  // The controller's own object of the kind, with its keys read (`own` after the common keys).
  template <class Kind>
  Kind* Add(const std::u16string& own) {
    const Kind probe;
    auto* kind = dynamic_cast<Kind*>(controller->FindEventByType(probe.GetTypeName().ToNarrow().GetText()));
    EXPECT_NE(kind, nullptr) << "the roster makes the kind";
    if (kind == nullptr) return nullptr;
    EXPECT_TRUE(kind->LoadParameters(Parse(u"<e>" + std::u16string(kWeatherKindCommonKeys) + own + u"</e>"), true))
        << "keys";
    kind->Init();
    return kind;
  }
  const BLXmlElement& Parse(const std::u16string& text) {
    documents.push_back(std::make_unique<BLXmlDocument>());
    documents.back()->Parse(text.c_str());
    const BLXmlElement* element = documents.back()->FirstChildElement();
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // A file of the test's temporary folder (made on first use).
  std::string File(const char* name) {
    if (folder.empty()) {
      folder = testsupport::MakeTempFolder(mFolderPrefix);
      device = std::make_unique<FSDeviceLocal>();
    }
    return (folder / name).string();
  }

  testsupport::RecordingConsole console;
  SteppedHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<BoxRouterWorld> router;
  std::unique_ptr<ERouteFinder> finder;
  EFreeplay* controller = nullptr;
  EWeatherManager* weather = nullptr;
  std::vector<std::unique_ptr<BLXmlDocument>> documents;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 0.0f};
  EGenericObject* object = nullptr;

 private:
  const char16_t* mClimate;
  const char* mFolderPrefix;
};

}  // namespace fptest
