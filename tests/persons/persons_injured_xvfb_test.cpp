// Injured persons in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): persons made from the bundled prototypes in a running game are shot and lie
// where they fell, the bleeding ones over pools of blood that spread as the game clock runs, and
// a paramedic pair carrying a stretcher is knocked down and splits into two injured paramedics
// and the stretcher. The picture is saved beside the test's build folder as
// "persons_injured.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/model_entity.h"
#include "game/actors/ground_spot.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

constexpr int kPersonsInjuredWidth = 800;
constexpr int kPersonsInjuredHeight = 400;

// A running game whose clock the test moves.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return time; }
  float time = 0.0f;
};

class PersonsInjured : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-injured", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kPersonsInjuredWidth, kPersonsInjuredHeight));
    world_ = AddWorldPass();
    SetSceneGameSession(&session_);
    EPerson::RegisterClass();
    EObject::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
    scene_->mMeshBatcher->SetEnabled(true);
  }

  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  EPerson* Place(const char* file, const eng::Vec3& position) {
    const std::string name = std::string("mod:Prototypes/Persons/") + file + ".zqp";
    Prototype* prototype = prototypes_->GetPrototype(BLWString(name.c_str()));
    EXPECT_NE(prototype, nullptr) << name;
    if (prototype == nullptr) return nullptr;
    auto* person = new EPerson(prototype);
    person->mPosition = position;
    person->mRotation = eng::RotationZ(-1.5707963f);
    scene_->AddActor(person, false);
    person->SetAnimation(BLString("idle"), false, true, false);
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(person->mEntity)) shown->SetAlwaysAnimate(true);
    return person;
  }

  // Runs the game clock on by the seconds in steps of half a second, updating the spots, the
  // animations and the visuals, then draws.
  eng::Image Run(float seconds) {
    for (float run = 0.0f; run < seconds; run += 0.5f) {
      session_.time += 0.5f;
      // Ten ticks of the game: the injured lose life as they lie.
      for (int tick = 0; tick < 10; ++tick) scene_->TickObjects();
      scene_->UpdateGroundSpots();
      clock_.Advance(0.5);
      eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.5f);
    }
    app.GetEntities().FreeRemovedEntities();
    // The objects' per-frame step of the scene's update, then the visual pass.
    scene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  Session session_;
  eng::MeshObjectPass* world_ = nullptr;
  std::unique_ptr<EScene> scene_;
};

TEST_F(PersonsInjured, ShotPersonsLieInTheirBloodAndTheStretcherTeamSplits) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1000, 700}, {0, 40, 0}));
  const char* const shot[] = {"Civil/man01", "Civil/woman01", "Squad/ff01", "Gangsters/gangster01"};
  std::vector<EPerson*> bleeders;
  std::vector<eng::Vec3> spots;
  for (size_t i = 0; i < std::size(shot); ++i) {
    const eng::Vec3 at{-450.0f + 300.0f * static_cast<float>(i), -150.0f, 0.0f};
    EPerson* person = Place(shot[i], at);
    ASSERT_NE(person, nullptr);
    if (person != nullptr) person->mBloodPuddle = true;
    bleeders.push_back(person);
    spots.push_back(at);
  }
  EPerson* pair = Place("Squad/paramedics01", {0.0f, 250.0f, 0.0f});
  ASSERT_NE(pair, nullptr);
  // The pair carries its stretcher across the view.
  if (pair != nullptr) {
    pair->mRotation = eng::Mat3::Identity();
    pair->PushTransform();
  }
  const int persons = scene_->mPersons.GetCount();
  const eng::Image before = Run(0.5f);

  // Shot down where they stand, lying at once.
  for (EPerson* person : bleeders)
    if (person != nullptr) person->Injure(IR_SHOT, false, -1);
  if (pair != nullptr) pair->AddInjury(IR_ENERGY, 5000.0f, -1, true);

  // Every shot person lies injured over its own pool of blood.
  for (EPerson* person : bleeders)
    if (person != nullptr) {
      EXPECT_EQ(person->mInjuryState, 1);
      EXPECT_FLOAT_EQ(person->mLife, 750.0f);
    }
  EXPECT_EQ(scene_->mBloodSpots.GetCount(), static_cast<int>(bleeders.size()));
  // The pair became one injured single paramedic, a second one beside it and the stretcher.
  EXPECT_EQ(scene_->mPersons.GetCount(), persons + 1);
  ASSERT_NE(pair, nullptr);
  if (pair != nullptr) {
    const Prototype* now = pair->GetPrototype();
    ASSERT_NE(now, nullptr);
    if (now != nullptr) {
      EXPECT_NE(std::string(now->GetFileName().GetText()).find("paramedics01_single.zqp"), std::string::npos);
    }
    EXPECT_EQ(pair->mInjuryState, 1);
  }
  int stretchers = 0;
  for (auto* node = scene_->mGenericObjects.First(); node != nullptr; node = scene_->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
    if (prototype != nullptr && std::string(prototype->GetFileName().GetText()).find("stretcher.zqp") != std::string::npos) {
      ++stretchers;
    }
  }
  EXPECT_EQ(stretchers, 1);

  const eng::Image after = Run(15.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/persons_injured.png";
  ASSERT_TRUE(after.SavePng(file));

  // The picture changed where each person fell: it lies, and its blood spreads.
  for (size_t i = 0; i < spots.size(); ++i) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project({spots[i].x - 90.0f, spots[i].y, spots[i].z + 180.0f}, x0, y0);
    Project({spots[i].x + 90.0f, spots[i].y, spots[i].z}, x1, y1);
    EXPECT_GT(testsupport::CountChangedPixels(before, after, x0, y0, x1, y1), 30) << shot[i] << "; see " << file;
  }
}

}  // namespace
