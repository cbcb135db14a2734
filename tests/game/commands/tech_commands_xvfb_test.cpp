// The wheel loader told by the command "UploadVehicle" to drive onto its low loader, from the
// bundled prototypes in a window on a virtual display (ctest starts this program under
// zun_xvfb_run). The low loader first sets its wheel loader down behind itself; the command then
// sends that wheel loader to the meeting point behind the trailer and up onto it. The picture
// "wheel_loader_on_low_loader.png" is saved beside the test's build folder: the wheel loader on
// the trailer's bed, the ramp up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/actions/action_registry.h"
#include "game/commands/command.h"
#include "game/objects/object.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/commands/command_scene_window.h"

namespace {

constexpr int kTechWindowWidth = 900;
constexpr int kTechWindowHeight = 500;

// The host session with the unit catalogue's wheel loader, which the low loader's place child
// names.
class TechCatalogueSession : public testsupport::HostSession {
 public:
  bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const override {
    const std::string name = unitName.GetText() != nullptr ? unitName.GetText() : "";
    if (name != "RL") return false;
    entry.prototypeFile = BLWString(u"mod:Prototypes/Vehicles/TEC/rl01.zqp");
    entry.passengers = 1;
    return true;
  }
};

class TechCommandWindow : public CommandSceneWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartCommandWindow("zun-tech-commands", kTechWindowWidth, kTechWindowHeight));
    SetSceneGameSession(&catalogue_);
  }
  std::string Save(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }
  // One tick of the objects, with the scene's update of a frame every fourth (the program runs
  // at least as many frames); none is drawn, as no picture is taken of them.
  void Step(int tick) {
    scene_->TickObjects();
    if (tick % 4 == 0) {
      scene_->StepObjectFrames(GetSceneGameSession().GetTickLength());
      StepScene(0.2f);
    } else {
      scene_->StepObjectFrames(GetSceneGameSession().GetTickLength());
    }
  }

  TechCatalogueSession catalogue_;
};

TEST_F(TechCommandWindow, TheWheelLoaderDrivesOntoItsLowLoader) {
  ASSERT_NO_FATAL_FAILURE(LookAt({-2300, -2000, 1300}, {-600, 0, 80}));
  const eng::Image empty = DrawScene(0.05f);
  auto* carrier = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/TEC/trl01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(carrier, nullptr);
  auto* module = dynamic_cast<EVehicleFunctionTRL*>(carrier->GetFunction());
  ASSERT_NE(module, nullptr);
  EVehicle* model = module->GetModel();
  ASSERT_NE(model, nullptr);

  // Delivered loaded: the trailer sets its wheel loader down behind itself first.
  ASSERT_TRUE(module->Start(false, nullptr));
  int tick = 0;
  for (; tick < 8000 && module->mState != EVehicleFunctionCarrier::kIdle; ++tick) Step(tick);
  ASSERT_EQ(module->mState, EVehicleFunctionCarrier::kIdle);
  ASSERT_FALSE(module->IsLoaded());
  const int32_t loaderId = module->mUnloadedId;
  auto* loader = dynamic_cast<EVehicle*>(scene_->FindGenericObject(loaderId));
  ASSERT_NE(loader, nullptr);

  // Given to the wheel loader, as the session's issue loop gives it: the target test, the pushes.
  ECommand* upload = ECommandRegistry::Find("UploadVehicle");
  ASSERT_NE(upload, nullptr);
  ASSERT_TRUE(upload->CheckTargetFiltered(loader, carrier, 0));
  upload->PushActionsDispatch(loader, carrier, 0);
  ASSERT_GT(loader->GetActionList().GetCount(), 0);
  for (; tick < 20000 && !(module->IsLoaded() && module->mState == EVehicleFunctionCarrier::kIdle); ++tick) Step(tick);
  ASSERT_TRUE(module->IsLoaded());
  for (int more = 0; more < 60; ++more) Step(++tick);
  const eng::Image loaded = DrawScene(0.5f);
  const std::string see = Save(loaded, "wheel_loader_on_low_loader.png");
  // The wheel loader is drawn on the bed (the carried model, shown above the trailer's middle);
  // the vehicle that drove up has left the scene or is hidden.
  EXPECT_FALSE(model->HasFlag(OF_HIDDEN)) << see;
  EXPECT_LT((model->mPosition - carrier->mPosition).Length(), 300.0f) << see;
  EXPECT_GT(model->mPosition.z, 20.0f) << see;
  EXPECT_GT(ChangedAround(empty, loaded, model->mPosition + eng::Vec3{0.0f, 0.0f, 120.0f}, 10), 50) << see;
  const EGenericObject* gone = scene_->FindGenericObject(loaderId);
  EXPECT_TRUE(gone == nullptr || gone->HasFlag(OF_HIDDEN)) << see;
  // Loaded, the low loader offers unloading again.
  EXPECT_TRUE(ECommandRegistry::Find("UnloadVehicle")->CheckTargetFiltered(carrier, carrier, 0)) << see;
}

}  // namespace
