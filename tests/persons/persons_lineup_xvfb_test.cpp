// The generated persons in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): persons made from the bundled person prototypes with the program's model host,
// each taking the default clip set, the back row walking on the spot and the front row idling.
// The picture is saved beside the test's build folder as "persons_lineup.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/prototype_models_app.h"
#include "engine/render/anim_config.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/timer.h"
#include "game/objects/anim_control.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/game_entities.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"
#include "tests/support/recording_console.h"

namespace {

constexpr int kPersonsLineupWidth = 800;
constexpr int kPersonsLineupHeight = 360;

// The persons of the line-up, left to right in each row.
const char* const kWalkers[] = {"Civil/man01",        "Civil/woman01",         "Civil/kid01",
                                "Squad/ff01",         "Squad/police01",        "Squad/diver01",
                                "Gangsters/gangster01", "Squad/paramedics01"};
const char* const kIdlers[] = {"Civil/civildeliveryman", "Squad/doctor01",        "Squad/paramedics01_single",
                               "Squad/sharpshooter01",   "Squad/engineer01",      "Squad/doghandler01",
                               "Civil/drowning01",       "Squad/paramedics01_injured"};

class PersonsLineup : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-persons", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kPersonsLineupWidth, kPersonsLineupHeight));
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
  }

  void TearDown() override {
    scene_.reset();
    StopPrototypeWindow();
  }

  // A person of the bundled prototype facing the camera (game -y), added to the scene (which
  // loads its model), playing the animation.
  EPerson* Place(const char* file, const eng::Vec3& position, const char* animation) {
    const std::string name = std::string("mod:Prototypes/Persons/") + file + ".zqp";
    Prototype* prototype = prototypes_->GetPrototype(BLWString(name.c_str()));
    EXPECT_NE(prototype, nullptr) << name;
    if (prototype == nullptr) return nullptr;
    auto* person = new EPerson(prototype);
    person->mPosition = position;
    person->mRotation = eng::RotationZ(-1.5707963f);
    scene_->AddActor(person, false);
    EXPECT_NE(person->mEntity, nullptr) << name;
    person->SetAnimation(BLString(animation), false, true, false);
    // The program animates what its view's visibility pass sees; the test has no such pass.
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(person->mEntity)) shown->SetAlwaysAnimate(true);
    return person;
  }

  // Moves the animation clock and every animated entity on, then draws a frame.
  eng::Image Step(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
    app.GetEntities().FreeRemovedEntities();
    // The objects' per-frame step of the scene's update, then the visual pass.
    scene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  // Pixels that differ by more than 30 (sum over the channels) inside the rectangle.
  static int Changed(const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1) {
    return testsupport::CountChangedPixels(a, b, x0, y0, x1, y1);
  }

  std::unique_ptr<EScene> scene_;
};

TEST_F(PersonsLineup, GeneratedPersonsHalfIdlingHalfWalking) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1150, 640}, {0, 60, 60}));
  constexpr float kSpacing = 175.0f;
  constexpr float kBackRow = 200.0f, kFrontRow = -220.0f;
  std::vector<EPerson*> walkers, idlers;
  std::vector<eng::Vec3> walkerSpots, idlerSpots;
  for (std::size_t i = 0; i < std::size(kWalkers); ++i) {
    // The back row stands between the front row's persons, so that both are seen whole.
    const float x = (static_cast<float>(i) - 3.5f) * kSpacing;
    walkerSpots.push_back({x + kSpacing * 0.5f, kBackRow, 0});
    idlerSpots.push_back({x, kFrontRow, 0});
    walkers.push_back(Place(kWalkers[i], walkerSpots.back(), "walk"));
    idlers.push_back(Place(kIdlers[i], idlerSpots.back(), "idle"));
  }
  for (EPerson* person : walkers) ASSERT_NE(person, nullptr);
  for (EPerson* person : idlers) ASSERT_NE(person, nullptr);
  // The paramedic pairs carry their stretcher across the view.
  for (EPerson* pair : {walkers.back(), idlers.back()}) {
    pair->mRotation = eng::Mat3::Identity();
    pair->PushTransform();
  }
  // Every humanoid took the clip set, and nobody is reported for their bones: the paramedic pairs
  // (two carriers and a stretcher) have a rig of their own whose clips hold every animation their
  // prototype names.
  int refused = 0;
  for (const std::string& line : console_.Lines())
    if (line.find("incompatible bone structure") != std::string::npos) {
      ++refused;
      ADD_FAILURE() << line;
    }
  EXPECT_EQ(refused, 0);
  for (EPerson* person : walkers) EXPECT_TRUE(person->HasAnimation("walk"));
  EXPECT_TRUE(idlers[0]->HasAnimation("layingwounded01"));

  Step(0.0f);
  const eng::Image first = Step(0.3f);
  const eng::Image second = Step(0.25f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/persons_lineup.png";
  ASSERT_TRUE(second.SavePng(file));

  // Each walker's picture changes between the two frames far more than an idler's.
  const auto changedAt = [&](const eng::Vec3& spot) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project({spot.x - 55.0f, spot.y, spot.z + 200.0f}, x0, y0);
    Project({spot.x + 55.0f, spot.y, spot.z}, x1, y1);
    return Changed(first, second, x0, y0, x1, y1);
  };
  int walking = 0, idling = 0;
  for (std::size_t i = 0; i + 1 < walkerSpots.size(); ++i) {
    const int moved = changedAt(walkerSpots[i]);
    EXPECT_GT(moved, 20) << kWalkers[i] << " walks; see " << file;
    walking += moved;
    idling += changedAt(idlerSpots[i]);
  }
  EXPECT_GT(walking, 3 * idling) << "see " << file;
}

}  // namespace
