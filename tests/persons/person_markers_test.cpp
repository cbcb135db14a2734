// The screen markers of persons over the small person world with a fake projection: the
// health bar's rectangles, widths and colours by the person's state, when it shows, the
// contamination and escape markers, and the scene's frame calling the marker pass.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/overlay/overlay.h"
#include "game/actors/screen_mask.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::MakePrototype;
using personworld::PrototypeTraits;

// A projection of the world's x onto the screen's x and of its height upwards from y = 500;
// points with negative x lie behind the camera.
class FlatView : public PersonMarkerView {
 public:
  bool Project2D(const eng::Vec3& world, float& x, float& y) const override {
    ++calls;
    if (world.x < 0.0f) return false;
    x = world.x;
    y = 500.0f - world.z;
    return true;
  }
  mutable int calls = 0;
};

// The editor with its option bits.
class Editor : public personworld::Editor {
 public:
  uint32_t GetOptionBits() const override { return options; }
  uint32_t options = 0;
};

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};
Rect RectOf(const EScreenMask& mask) { return {mask.GetX(), mask.GetY(), mask.GetWidth(), mask.GetHeight()}; }
std::vector<int> ColourOf(const EScreenMask& mask) {
  const eng::Color& c = mask.GetColor();
  return {c.r, c.g, c.b, c.a};
}

class PersonMarkers : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetSceneEditor(&markerEditor);
    SetPersonMarkerView(&view);
    prototype = MakePrototype(PrototypeTraits{});
    // The whole map is in view.
    const float h = 16000.0f;
    scene->mGrid.UpdateVisibleArea({-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1});
  }
  void TearDown() override {
    SetPersonMarkerView(nullptr);
    World::TearDown();
  }
  // A classified, treated, selected person at x with its box 30 around (centre at 100 height).
  EPerson* Patient(float x) {
    EPerson* person = AddPerson(prototype.get(), {x, 0.0f, 100.0f});
    person->mClassified = true;
    person->mTreated = true;
    person->Select();
    return person;
  }

  FlatView view;
  Editor markerEditor;
  std::unique_ptr<PersonPrototype> prototype;
};

TEST_F(PersonMarkers, TheHealthBarShowsTheStateByWidthAndColour) {
  struct Case {
    const char* name;
    int state;
    float health;
    float life;
    int width;
    std::vector<int> colour;
  };
  const Case cases[] = {
      {"healthy", 0, 1000.0f, 1000.0f, 14, {80, 250, 80, 170}},
      {"hurt", 0, 500.0f, 1000.0f, 7, {80, 250, 80, 170}},
      {"injured", 1, 0.0f, 250.0f, 3, {250, 80, 80, 170}},
      {"dying", 2, 0.0f, -15.0f, 7, {250, 128, 128, 170}},
      {"dead", 3, 0.0f, -30.0f, 14, {0, 0, 0, 170}},
  };
  for (const Case& c : cases) {
    EPerson* person = Patient(200.0f);
    person->mInjuryState = c.state;
    person->mHealth = c.health;
    person->mLife = c.life;
    // A treated person that is dying or dead shows no bar in a game: the editor shows it.
    if (c.state >= 2) {
      person->mTreated = false;
      markerEditor.exists = true;
    }
    person->UpdateMarkers();
    ASSERT_NE(person->mScreenMaskA, nullptr) << c.name;
    ASSERT_NE(person->mScreenMaskB, nullptr) << c.name;
    if (person->mScreenMaskA != nullptr && person->mScreenMaskB != nullptr) {
      // x = 200 (the centre), y = 500 - 130 (the box's top).
      EXPECT_EQ(RectOf(*person->mScreenMaskA), (Rect{192, 366, 16, 5})) << c.name;
      EXPECT_EQ(ColourOf(*person->mScreenMaskA), (std::vector<int>{0, 0, 0, 128})) << c.name;
      EXPECT_EQ(RectOf(*person->mScreenMaskB), (Rect{193, 367, c.width, 3})) << c.name;
      EXPECT_EQ(ColourOf(*person->mScreenMaskB), c.colour) << c.name;
      EXPECT_TRUE(person->mScreenMaskA->IsShown()) << c.name;
      EXPECT_TRUE(person->mScreenMaskB->IsShown()) << c.name;
      // The frame lies behind the fill.
      EXPECT_GT(person->mScreenMaskA->GetLayer(), person->mScreenMaskB->GetLayer());
    }
    markerEditor.exists = false;
    scene->RemoveActor(person);
  }
}

TEST_F(PersonMarkers, TheBarShowsOnlyForAClassifiedTreatedPersonThatIsSelectedOrWhoseMedicIs) {
  EPerson* medic = AddPerson(prototype.get(), {600.0f, 0.0f, 100.0f});
  struct Case {
    const char* name;
    bool classified;
    bool treated;
    bool selected;
    bool medicSelected;
    bool shown;
  };
  const Case cases[] = {
      {"selected", true, true, true, false, true},       {"medic selected", true, true, false, true, true},
      {"nobody selected", true, true, false, false, false}, {"not treated", true, false, true, false, false},
      {"not classified", false, true, true, false, false},
  };
  for (const Case& c : cases) {
    EPerson* person = Patient(200.0f);
    person->mHealth = 400.0f;
    person->mClassified = c.classified;
    person->mTreated = c.treated;
    if (!c.selected) person->DeselectAll();
    person->SetTreatedBy(medic);
    if (c.medicSelected) {
      medic->Select();
    } else {
      medic->DeselectAll();
    }
    // Shown first, so that a hide can be seen.
    person->mScreenMaskA = new EScreenMask(true);
    person->mScreenMaskB = new EScreenMask(false);
    person->mScreenMaskA->Show();
    person->mScreenMaskB->Show();
    person->UpdateMarkers();
    EXPECT_EQ(person->mScreenMaskA->IsShown(), c.shown) << c.name;
    EXPECT_EQ(person->mScreenMaskB->IsShown(), c.shown) << c.name;
    scene->RemoveActor(person);
  }
}

TEST_F(PersonMarkers, ThePersonsMarkersHideWhenItCannotBeProjectedOrIsHidden) {
  EPerson* behind = Patient(-200.0f);
  behind->mScreenMaskA = new EScreenMask(true);
  behind->mScreenMaskB = new EScreenMask(false);
  behind->mScreenMaskA->Show();
  behind->mScreenMaskB->Show();
  behind->UpdateMarkers();
  EXPECT_FALSE(behind->mScreenMaskA->IsShown());
  EXPECT_FALSE(behind->mScreenMaskB->IsShown());

  EPerson* hidden = Patient(200.0f);
  hidden->UpdateMarkers();
  ASSERT_NE(hidden->mScreenMaskA, nullptr);
  if (hidden->mScreenMaskA != nullptr) {
    EXPECT_TRUE(hidden->mScreenMaskA->IsShown());
    hidden->Hide();
    hidden->UpdateMarkers();
    EXPECT_FALSE(hidden->mScreenMaskA->IsShown());
    EXPECT_FALSE(hidden->mScreenMaskB->IsShown());
  }
}

TEST_F(PersonMarkers, TheContaminationAndEscapeMarkersHangAboveThePerson) {
  EPerson* contaminated = Patient(300.0f);
  contaminated->mClassified = false;
  contaminated->Contaminate(0);
  ASSERT_NE(contaminated->mContamMarker, nullptr);
  contaminated->UpdateMarkers();
  if (contaminated->mContamMarker != nullptr) {
    EXPECT_EQ(RectOf(*contaminated->mContamMarker), (Rect{292, 350, 16, 16}));
    EXPECT_EQ(ColourOf(*contaminated->mContamMarker), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_TRUE(contaminated->mContamMarker->IsShown());
    // The mission's switch hides it.
    mission.hideMarkers = true;
    contaminated->UpdateMarkers();
    EXPECT_FALSE(contaminated->mContamMarker->IsShown());
    mission.hideMarkers = false;
  }

  EPerson* escaping = Patient(500.0f);
  escaping->ShowEscapeMarker(true);
  ASSERT_NE(escaping->mEscapeMarker, nullptr);
  escaping->UpdateMarkers();
  if (escaping->mEscapeMarker != nullptr) {
    EXPECT_EQ(RectOf(*escaping->mEscapeMarker), (Rect{492, 350, 16, 16}));
    EXPECT_TRUE(escaping->mEscapeMarker->IsShown());
    // A contaminated person shows no escape marker.
    escaping->Contaminate(1);
    escaping->UpdateMarkers();
    EXPECT_FALSE(escaping->mEscapeMarker->IsShown());
  }
}

TEST_F(PersonMarkers, TheEditorOptionHidesTheBarsAndTheDebugPassPlacesTheContaminationMarker) {
  markerEditor.exists = true;
  EPerson* person = Patient(200.0f);
  person->mTreated = false;
  person->UpdateMarkers();
  ASSERT_NE(person->mScreenMaskA, nullptr);
  if (person->mScreenMaskA != nullptr) {
    EXPECT_TRUE(person->mScreenMaskA->IsShown());
    markerEditor.options = 1u << 2;
    person->UpdateMarkers();
    EXPECT_FALSE(person->mScreenMaskA->IsShown());
  }
  person->Contaminate(2);
  ASSERT_NE(person->mContamMarker, nullptr);
  if (person->mContamMarker != nullptr) {
    person->mContamMarker->Hide();
    person->DrawDebug();
    EXPECT_TRUE(person->mContamMarker->IsShown());
    EXPECT_EQ(RectOf(*person->mContamMarker), (Rect{192, 350, 16, 16}));
  }
}

TEST_F(PersonMarkers, TheMasksReachTheRecordingOverlayAsQuads) {
  EPerson* person = Patient(200.0f);
  person->mHealth = 500.0f;
  person->UpdateMarkers();
  eng::RecordingOverlay overlay;
  overlay.Begin(1024, 768);
  DrawScreenMasks(overlay);
  overlay.End();
  // The frame and the fill are among the drawn quads.
  int vertices = 0;
  for (const auto& batch : overlay.GetBatches()) vertices += static_cast<int>(batch.vertices.size());
  EXPECT_GE(vertices, 8);
}

TEST_F(PersonMarkers, TheScenesFrameUpdatePlacesTheBars) {
  EPerson* person = Patient(200.0f);
  person->mHealth = 500.0f;
  // A running game session of a playing kind.
  session.kind = 0;
  scene->Update();
  ASSERT_NE(person->mScreenMaskB, nullptr);
  if (person->mScreenMaskB != nullptr) {
    EXPECT_TRUE(person->mScreenMaskB->IsShown());
    EXPECT_EQ(RectOf(*person->mScreenMaskB), (Rect{193, 367, 7, 3}));
  }
  // The editor's overlay pass places the contamination marker again.
  person->Contaminate(0);
  ASSERT_NE(person->mContamMarker, nullptr);
  if (person->mContamMarker != nullptr) {
    person->mContamMarker->Hide();
    markerEditor.exists = true;
    scene->DrawEditorOverlays();
    EXPECT_TRUE(person->mContamMarker->IsShown());
    markerEditor.exists = false;
  }
}

}  // namespace
