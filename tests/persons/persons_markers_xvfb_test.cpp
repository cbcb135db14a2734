// The screen markers of persons in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): treated civilians with their health bars (healthy, hurt, injured), a
// contaminated person with its marker and an escaping one with its escape marker, all placed by
// the persons' own marker update of the frame. The picture is saved beside the test's build
// folder as "persons_markers.png".
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "game/actors/screen_mask.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

constexpr int kPersonsMarkersWidth = 900;
constexpr int kPersonsMarkersHeight = 420;

// The overlay of each frame draws the screen masks (the markers), as the game's overlay does.
class PersonsMarkersMaskForwarder final : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    if (RendererSetup* setup = RendererSetup::Get())
      setup->OnRenderHook(data, [] { DrawScreenOverlay(kPersonsMarkersWidth, kPersonsMarkersHeight, [](eng::Overlay& o) { DrawScreenMasks(o); }); });
  }
};

// A running game session: the bars of treated, selected persons show.
class PersonsMarkersSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
};

// The window's own camera projection.
class WindowView : public PersonMarkerView {
 public:
  explicit WindowView(std::function<void(const eng::Vec3&, int&, int&)> project) : mProject(std::move(project)) {}
  bool Project2D(const eng::Vec3& world, float& x, float& y) const override {
    int ix = 0;
    int iy = 0;
    mProject(world, ix, iy);
    x = static_cast<float>(ix);
    y = static_cast<float>(iy);
    return true;
  }

 private:
  std::function<void(const eng::Vec3&, int&, int&)> mProject;
};

class PersonsMarkers : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-markers", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kPersonsMarkersWidth, kPersonsMarkersHeight));
    ASSERT_NE(BitmapManager::Create(), nullptr);
    app.GetCallbacks().OnRenderHook.Deregister(&forwarder);
    app.GetCallbacks().OnRenderHook.Register(&masks_);
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
    const float h = 16000.0f;
    scene_->mGrid.UpdateVisibleArea({-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1});
    SetSceneGameSession(&session_);
    SetPersonMarkerView(&view_);
  }

  void TearDown() override {
    SetPersonMarkerView(nullptr);
    SetSceneGameSession(nullptr);
    scene_.reset();
    app.GetCallbacks().OnRenderHook.Deregister(&masks_);
    app.GetCallbacks().OnRenderHook.Register(&forwarder);
    BitmapManager::Destroy();
    StopPrototypeWindow();
  }

  EPerson* Place(const char16_t* file, const eng::Vec3& position) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    auto* person = new EPerson(prototype);
    person->mPosition = position;
    person->mRotation = eng::RotationZ(-1.57f);
    scene_->AddActor(person, false);
    // The marker hangs over the person's box.
    person->SetBox(position + eng::Vec3{-30.0f, -30.0f, 0.0f}, position + eng::Vec3{30.0f, 30.0f, 180.0f});
    person->SetBounds({position.x, position.y, position.z + 90.0f, 1.0f}, 90.0f, 30.0f, 0.0f);
    persons_.push_back(person);
    return person;
  }

  // The frame's marker pass, then a frame drawn.
  eng::Image Step() {
    for (EPerson* person : persons_) person->UpdateMarkers();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  PersonsMarkersMaskForwarder masks_;
  PersonsMarkersSession session_;
  WindowView view_{[this](const eng::Vec3& p, int& x, int& y) { Project(p, x, y); }};
  std::unique_ptr<EScene> scene_;
  std::vector<EPerson*> persons_;
};

TEST_F(PersonsMarkers, HealthBarsOverTreatedPersonsAndContaminationAndEscapeMarkers) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1100, 450}, {0, 0, 90}));
  struct Patient {
    const char16_t* file;
    float health;
    int state;
    float life;
  };
  const Patient patients[] = {{u"mod:Prototypes/Persons/Civil/man01.zqp", 1000.0f, 0, 1000.0f},
                              {u"mod:Prototypes/Persons/Civil/woman01.zqp", 450.0f, 0, 1000.0f},
                              {u"mod:Prototypes/Persons/Civil/kid01.zqp", 0.0f, 1, 600.0f}};
  float x = -400.0f;
  for (const Patient& p : patients) {
    EPerson* person = Place(p.file, {x, 0.0f, 0.0f});
    ASSERT_NE(person, nullptr);
    if (person != nullptr) {
      person->mClassified = true;
      person->mTreated = true;
      person->mHealth = p.health;
      person->mInjuryState = p.state;
      person->mLife = p.life;
      person->Select();
      person->PlayIdleAnim();
    }
    x += 200.0f;
  }
  EPerson* contaminated = Place(u"mod:Prototypes/Persons/Civil/man01.zqp", {200.0f, 0.0f, 0.0f});
  ASSERT_NE(contaminated, nullptr);
  EPerson* escaping = Place(u"mod:Prototypes/Persons/Civil/woman01.zqp", {400.0f, 0.0f, 0.0f});
  ASSERT_NE(escaping, nullptr);
  if (contaminated == nullptr || escaping == nullptr) return;
  contaminated->Contaminate(1);
  escaping->mClassified = true;
  escaping->ShowEscapeMarker(true);

  Step();
  const eng::Image picture = Step();
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/persons_markers.png";
  ASSERT_TRUE(picture.SavePng(file));

  // The bars' fills: green for the healthy and the hurt, red for the injured, over their heads.
  const bool green[] = {true, true, false};
  for (int i = 0; i < 3; ++i) {
    EPerson* person = persons_[static_cast<size_t>(i)];
    ASSERT_NE(person->mScreenMaskB, nullptr) << i;
    if (person->mScreenMaskB == nullptr) continue;
    EXPECT_TRUE(person->mScreenMaskB->IsShown()) << i;
    const eng::Color fill = picture.GetPixel(person->mScreenMaskB->GetX() + 1, person->mScreenMaskB->GetY() + 1);
    if (green[i]) {
      EXPECT_GT(fill.g, fill.r + 60) << "bar " << i << "; see " << file;
    } else {
      EXPECT_GT(fill.r, fill.g + 60) << "bar " << i << "; see " << file;
    }
  }
  // The hurt person's bar is about half as long as the healthy one's.
  EXPECT_EQ(persons_[0]->mScreenMaskB->GetWidth(), 14);
  EXPECT_EQ(persons_[1]->mScreenMaskB->GetWidth(), 6);
  // The contamination and escape markers are drawn over their persons: the picture without
  // any mask differs there.
  std::vector<EScreenMask*> markers{contaminated->mContamMarker, escaping->mEscapeMarker};
  for (EPerson* person : persons_) {
    for (EScreenMask* mask : {person->mScreenMaskA, person->mScreenMaskB, static_cast<EScreenMask*>(person->mContamMarker),
                              static_cast<EScreenMask*>(person->mEscapeMarker)})
      if (mask != nullptr) mask->Hide();
  }
  Frame();
  const eng::Image bare = Frame();
  for (EScreenMask* marker : markers) {
    ASSERT_NE(marker, nullptr);
    if (marker == nullptr) continue;
    const int x0 = marker->GetX();
    const int y0 = marker->GetY();
    EXPECT_GT(testsupport::CountChangedPixels(bare, picture, x0, y0, x0 + marker->GetWidth(), y0 + marker->GetHeight()),
              10)
        << "marker at " << x0 << "," << y0 << "; see " << file;
  }
}

}  // namespace
