// Selection and picking over a scene built in code, a fake HUD (mouse, modifier keys, GUI,
// popup, sounds, info bar), a fake picking world (visible objects, line hits and persons'
// screen boxes set by the test) and a screen that is the ground seen from above (a world point
// (x, y, z) shows at pixel (x, y)): the mouse actions, order placement and its cancel, the
// rectangle and its frame, the click with Ctrl and Shift, the person boxes, seated persons, the
// nearest-hit rule and the selection hand-over with its events.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_objects.h"
#include "game/commands/command.h"
#include "game/scene/session_kind.h"
#include "game/session/command_issue.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/picking.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_selection.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// The game reads mouse, key and popup state through this HUD, and a test sets it by writing the
// public fields directly. Calls that would change something on screen leave their mark in the same
// fields, so a test sets a field, clicks, and then reads the fields back.
class SelectionTestHud final : public SelectionHud {
 public:
  void PlaySound(const char* file, bool allPlayers) override {
    // The suffix keeps the audience in the recorded text, so one string compare checks both the
    // file and whether all players hear it.
    sounds.push_back(std::string(file) + (allPlayers ? ":all" : ":local"));
  }
  bool IsVideoPlaying() const override { return videoPlaying; }
  void StopVideo() override { videoPlaying = false; }
  bool IsMouseOverGui() const override { return overGui; }
  bool IsPopupShown() const override { return popupShown; }
  bool OfferClickToPopup(float x, float y) override {
    (void)x;
    (void)y;
    return popupTakes;
  }
  void ClosePopup() override { popupShown = false; }
  bool IsTutorialMission() const override { return tutorial; }
  bool IsGuidedEventRunning() const override { return guided; }
  void ShowUnitInfo(EGenericObject* object) override { infoBar = object; }
  // Counted rather than flagged, so that leaving the mode twice for one cancelled order fails a
  // test that expects exactly 1.
  void LeaveOrderPlacementMode() override { ++placementLeft; }
  bool GetCursorPosition(float& x, float& y) const override {
    x = cursorX;
    y = cursorY;
    return true;
  }
  bool IsLeftButtonHeld() const override { return leftHeld; }
  bool IsCtrlHeld() const override { return ctrl; }
  bool IsShiftHeld() const override { return shift; }
  // The frame test derives its expected vertices from this size: two pixels are 4/800 of the width
  // and 4/600 of the height in clip units.
  void GetScreenSize(float& width, float& height) const override {
    width = 800.0f;
    height = 600.0f;
  }
  std::vector<std::string> sounds;
  bool videoPlaying = false, overGui = false, popupShown = false, popupTakes = false;
  bool tutorial = false, guided = false, leftHeld = false, ctrl = false, shift = false;
  EGenericObject* infoBar = nullptr;
  int placementLeft = 0;
  float cursorX = 0.0f, cursorY = 0.0f;
};

// The screen is the ground seen from straight above: pixel (x, y) shows world (x, y).
class SelectionTestApplication final : public SceneApplication {
 public:
  // The ray falls straight down from height 1000, so its start carries the pixel in x and y.
  // TraceObjects below depends on that, because it compares only the start with the objects.
  bool GetPickRay(float x, float y, eng::Vec3& origin, eng::Vec3& direction) const override {
    origin = eng::Vec3{x, y, 1000.0f};
    direction = eng::Vec3{0.0f, 0.0f, -1.0f};
    return true;
  }
  // Undoes GetPickRay for x and y and drops the height, so units at different z share a pixel; the
  // nearest-hit test stacks three units this way.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
  // Only the centre counts. With offScreenFrom at 4000, a unit at x = 5000 is out of view and one
  // at x = 250 is in view.
  bool IsSphereInMainView(const eng::Vec3& centre, float radius) const override {
    (void)radius;
    return centre.x < offScreenFrom;
  }
  float offScreenFrom = 1e9f;  // objects at x from here on are out of view
};

class SelectionTestPicking final : public PickingWorld {
 public:
  std::vector<EGenericObject*> CollectVisibleObjects(EScene& scene, uint32_t kinds) override {
    (void)scene;
    std::vector<EGenericObject*> found;
    // The mask is a set of kind bits, and one shared bit is enough. The result keeps the order in
    // which the units were added.
    for (EGenericObject* object : visible)
      if ((object->GetKind() & kinds) != 0) found.push_back(object);
    return found;
  }
  std::vector<EGenericObject*> TraceObjects(EScene& scene, const eng::Vec3& start, const eng::Vec3& end,
                                            size_t maxHits) override {
    (void)scene;
    (void)end;
    // Set before the search, so a click that hits nothing still shows that a trace was made.
    // Nothing here clears it again; a test that needs a fresh answer resets it itself.
    traced = true;
    std::vector<EGenericObject*> found;
    for (EGenericObject* object : hits) {
      // A hit holds the point within its 30-unit half size.
      if (std::abs(object->mPosition.x - start.x) <= 30.0f && std::abs(object->mPosition.y - start.y) <= 30.0f)
        found.push_back(object);
      // Since hits is ordered nearest first, stopping at the limit keeps the nearest objects and
      // drops the far ones.
      if (found.size() == maxHits) break;
    }
    return found;
  }
  bool GetScreenBox(const EGenericObject& person, float& left, float& top, float& right, float& bottom) override {
    auto it = boxes.find(&person);
    // A person has a box only if the test entered one. Without an entry the output values stay
    // untouched and only the line trace can find him.
    if (it == boxes.end()) return false;
    left = it->second[0];
    top = it->second[1];
    right = it->second[2];
    bottom = it->second[3];
    return true;
  }
  std::vector<EGenericObject*> visible;
  std::vector<EGenericObject*> hits;  // nearest first
  // Each box is left, top, right, bottom in pixels, keyed by the object's address.
  std::map<const EGenericObject*, std::array<float, 4>> boxes;
  bool traced = false;
};

// Flat ground at height 0 under each pixel. A screen trace reports the point but leaves object and
// childId as the caller set them, so orders never land on an object through this class.
class SelectionTestGround final : public CommandPanelWorld {
 public:
  bool TraceScreenPoint(float x, float y, eng::Vec3& point, EGenericObject*& object, int32_t& childId) override {
    (void)object;
    (void)childId;
    point = eng::Vec3{x, y, 0.0f};
    return true;
  }
  bool TerrainUnderScreenPoint(float x, float y, eng::Vec3& point) override {
    point = eng::Vec3{x, y, 0.0f};
    return true;
  }
};

// Counts how often the info bar is cleared. Tests compare the count before and after a click
// instead of expecting an absolute number.
class SelectionTestIssueHost final : public CommandIssueHost {
 public:
  void ClearUnitInfoBar() override { ++infoBarCleared; }
  int infoBarCleared = 0;
};

class SelectionTestMission final : public EMission {};

// Puts the fakes behind the global access points of the session and gives each test a fresh game
// with a mission. The fakes are members of the fixture, so the global pointers to them must be
// taken back before the fixture is destroyed.
class SelectionTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetSessionHost(&sessionHost);
    SetCommandPanelWorld(&ground);
    SetCommandIssueHost(&issueHost);
    SetSelectionHud(&hud);
    SetPickingWorld(&picking);
    SetSceneApplication(&application);
    // The host and the fakes are already installed at this point, so anything the Game asks of
    // them while it is built is answered.
    game = std::make_unique<Game>();
    mission = new SelectionTestMission();
    game->SetMission(mission);
    registry = std::make_unique<ECommandRegistry>();
    personPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
    // The two vehicle prototypes differ in task type, which gives the Shift test two vehicle types
    // to tell apart.
    enginePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(1));
    ladderPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(2));
    // Console variables are global and outlive a test. They are set here and again in TearDown, so
    // that a test which switches the click scheme or the difficulty does not change the next one.
    zq_leftclicksystem.SetBool(false);
    zq_difficulty.SetInt(1);
  }
  void TearDown() override {
    // The scene and the game go while the fakes are still installed, so calls made during their
    // destruction still find them. Only then are the global pointers cleared, and the base world
    // comes last.
    scene.reset();
    game.reset();
    registry.reset();
    SetSceneApplication(nullptr);
    SetPickingWorld(nullptr);
    SetSelectionHud(nullptr);
    SetCommandIssueHost(nullptr);
    SetCommandPanelWorld(nullptr);
    SetSessionHost(nullptr);
    zq_leftclicksystem.SetBool(false);
    zq_difficulty.SetInt(1);
    World::TearDown();
  }

  template <typename T>
  T* Own(T* unit, bool pickable = true) {
    // Marks the unit as the player's own and, unless told otherwise, enters it in both picking
    // lists. The order of these calls becomes the nearest-first order of the hits. With pickable
    // false the unit exists in the scene but no click can find it directly.
    unit->mPlayerUnit = true;
    if (pickable) {
      picking.visible.push_back(unit);
      picking.hits.push_back(unit);
    }
    return unit;
  }
  EPerson* Person(const eng::Vec3& at) { return Own(AddPerson(personPrototype.get(), at)); }
  EVehicle* Engine(const eng::Vec3& at) { return Own(AddVehicle(enginePrototype.get(), at, 30.0f)); }
  EVehicle* Ladder(const eng::Vec3& at) { return Own(AddVehicle(ladderPrototype.get(), at, 30.0f)); }

  // A press and a release of the left button at the pixel, the drag in between to the second.
  void Click(float x, float y) { Drag(x, y, x, y); }
  // Plays a whole gesture: 1.0 is the press, -1.0 the release, and the update between them stands
  // for the frames of the drag. The game takes the position from the HUD and not from the call, so
  // the cursor must be moved before each step. The held flag falls before the release is
  // delivered.
  void Drag(float x1, float y1, float x2, float y2) {
    hud.cursorX = x1;
    hud.cursorY = y1;
    hud.leftHeld = true;
    game->OnLeftClickAction(1.0f);
    hud.cursorX = x2;
    hud.cursorY = y2;
    game->UpdateRectangleDrag();
    hud.leftHeld = false;
    game->OnLeftClickAction(-1.0f);
  }
  std::vector<EGenericObject*> Selected() const {
    std::vector<EGenericObject*> units;
    // Walks from head to tail, so the result is in the order of selection and comparisons with
    // Units check that order as well.
    for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
      units.push_back(node->mValue);
    return units;
  }

  class SteppedHost final : public SessionHost {
   public:
    // The clock answers 10.0 on each call, so no time passes between the clicks of a test.
    double GetTimerSeconds() const override { return 10.0; }
  };
  SteppedHost sessionHost;
  SelectionTestGround ground;
  SelectionTestIssueHost issueHost;
  SelectionTestHud hud;
  SelectionTestPicking picking;
  SelectionTestApplication application;
  std::unique_ptr<Game> game;
  SelectionTestMission* mission = nullptr;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> enginePrototype;
  std::unique_ptr<VehiclePrototype> ladderPrototype;
};

using Units = std::vector<EGenericObject*>;

// ---------------------------------------------------------------------------------------------
// The GUI and the rectangle
// ---------------------------------------------------------------------------------------------

TEST_F(SelectionTest, OverTheGuiAPressStartsNoRectangleAndAReleaseSelectsNothingButEmptiesTheFrame) {
  // The person stands exactly under the later click at (100, 100). An empty selection at the end
  // therefore comes from the GUI and not from a missing target.
  EPerson* unit = Person({100.0f, 100.0f, 0.0f});
  // A frame is showing from an earlier drag.
  hud.cursorX = 10.0f;
  hud.cursorY = 10.0f;
  game->BeginRectangleSelection();
  hud.cursorX = 200.0f;
  hud.cursorY = 200.0f;
  hud.leftHeld = true;
  game->UpdateRectangleDrag();
  // A count of -1 belongs to a frame that is showing, 0 to an emptied one. Both the count and the
  // visibility bits are checked, because the press over the GUI must reset both.
  ASSERT_EQ(game->GetSelectRectMesh()->GetPrimitiveCount(), -1);
  ASSERT_NE(game->GetSelectRectObject()->GetVisibleBitmask(), 0u);

  hud.overGui = true;
  hud.popupShown = true;
  hud.cursorX = 100.0f;
  hud.cursorY = 100.0f;
  game->OnLeftClickAction(1.0f);
  EXPECT_FALSE(game->IsRectSelecting());
  EXPECT_EQ(game->GetSelectRectMesh()->GetPrimitiveCount(), 0);
  EXPECT_EQ(game->GetSelectRectObject()->GetVisibleBitmask(), 0u);
  // The popup did not take the click and is not pinned: it closes.
  EXPECT_FALSE(hud.popupShown);
  hud.leftHeld = false;
  game->OnLeftClickAction(-1.0f);
  EXPECT_TRUE(Selected().empty());
  EXPECT_FALSE(picking.traced);
  (void)unit;
  // A pinned popup stays.
  hud.popupShown = true;
  game->SetPopupMenuPinned(true);
  game->OnLeftClickAction(-1.0f);
  EXPECT_TRUE(hud.popupShown);
  // Unpinning closes the popup at once, without another click.
  game->SetPopupMenuPinned(false);
  EXPECT_FALSE(hud.popupShown);
  // Every press clicks on this machine only.
  EXPECT_EQ(hud.sounds, (std::vector<std::string>{std::string(kSelectionClickSound) + ":local"}));
}

TEST_F(SelectionTest, WithRectangleSelectionDisallowedBothCornersAreRecordedButNoDragFollows) {
  game->SetRectSelectionAllowed(false);
  hud.cursorX = 40.0f;
  hud.cursorY = 50.0f;
  hud.leftHeld = true;
  game->OnLeftClickAction(1.0f);
  EXPECT_FALSE(game->IsRectSelecting());
  // The press stores its point (40, 50) as start and end alike, even though no rectangle begins.
  EXPECT_EQ(game->GetSelectRectStart().x, 40.0f);
  EXPECT_EQ(game->GetSelectRectEnd().y, 50.0f);
  // The corners are kept as four-component points with w = 1.
  EXPECT_EQ(game->GetSelectRectStart().w, 1.0f);
  hud.cursorX = 300.0f;
  game->UpdateRectangleDrag();
  // The cursor has moved to 300 with the button held, yet the end corner stays at 40, because the
  // update does nothing unless a rectangle was begun.
  EXPECT_EQ(game->GetSelectRectEnd().x, 40.0f);
  EXPECT_EQ(game->GetSelectRectObject()->GetVisibleBitmask(), 0u);
}

TEST_F(SelectionTest, TheFrameIsTenStripVerticesInClipSpaceTwoPixelsWideInTheFrameColour) {
  hud.cursorX = 200.0f;
  hud.cursorY = 150.0f;
  game->BeginRectangleSelection();
  hud.cursorX = 600.0f;
  hud.cursorY = 450.0f;
  hud.leftHeld = true;
  game->UpdateRectangleDrag();
  const eng::VertexMeshBuffer& mesh = *game->GetSelectRectMesh();
  ASSERT_EQ(mesh.GetVertexCount(), 10);
  // Two pixels: normalised coordinates span 2 across the 800 x 600 screen.
  const float x1 = -0.5f, y1 = 0.5f, x2 = 0.5f, y2 = -0.5f, t = 4.0f / 800.0f, u = 4.0f / 600.0f;
  // Each corner is followed by its partner, shifted by the line width. The strip goes round the
  // four corners and repeats the first pair to close the ring, which makes five pairs or ten
  // vertices.
  const float expected[10][2] = {{x1, y1},         {x1 + t, y1 + u}, {x2, y1}, {x2 - t, y1 + u}, {x2, y2},
                                 {x2 - t, y2 - u}, {x1, y2},         {x1 + t, y2 - u}, {x1, y1}, {x1 + t, y1 + u}};
  for (int i = 0; i < 10; ++i) {
    // Stride and offsets come from the mesh descriptor, so the test holds for another vertex
    // layout too. The values are copied out because the buffer is plain bytes.
    const uint8_t* vertex = mesh.GetVertexBytes() + i * mesh.GetDescriptor().stride;
    float position[3];
    uint8_t colour[4];
    std::memcpy(position, vertex + mesh.GetDescriptor().positionOffset, sizeof(position));
    std::memcpy(colour, vertex + mesh.GetDescriptor().colorOffset, sizeof(colour));
    EXPECT_NEAR(position[0], expected[i][0], 1e-5f) << i;
    EXPECT_NEAR(position[1], expected[i][1], 1e-5f) << i;
    EXPECT_FLOAT_EQ(position[2], -0.95f) << i;
    EXPECT_EQ(colour[0], 239);
    EXPECT_EQ(colour[1], 234);
    EXPECT_EQ(colour[2], 144);
    EXPECT_EQ(colour[3], 255);
  }
  // A corner less than 2 pixels away in both directions changes nothing.
  const uint64_t revision = mesh.GetRevision();
  // (201, 151) is one pixel from the start corner in each direction but far from the last end
  // corner (600, 450). So the distance to the start decides, and the mesh keeps the revision of
  // the earlier frame.
  hud.cursorX = 201.0f;
  hud.cursorY = 151.0f;
  game->UpdateRectangleDrag();
  EXPECT_EQ(mesh.GetRevision(), revision);
}

// ---------------------------------------------------------------------------------------------
// A waiting vehicle order
// ---------------------------------------------------------------------------------------------

TEST_F(SelectionTest, AWaitingOrderEndsAtALeftReleaseByTheRulesOfTheGame) {
  // The error sound and the cancel are independent results. Difficulties 0 and 1 cancel silently,
  // difficulty 2 cancels with the sound, and freeplay sounds even at difficulty 0. A tutorial or a
  // guided event keeps the order waiting, whatever else is set.
  const struct {
    const char* name;
    bool freeplay;
    int difficulty;
    bool tutorial;
    bool guided;
    bool errorSound;
    bool cancelled;
  } cases[] = {
      {"freeplay: no vehicle browser", true, 0, false, false, true, true},
      {"campaign at difficulty 0", false, 0, false, false, false, true},
      {"campaign at difficulty 1", false, 1, false, false, false, true},
      {"campaign at difficulty 2", false, 2, false, false, true, true},
      {"tutorial", false, 1, true, false, false, false},
      {"guided freeplay event", true, 1, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game->SetFreeplay(c.freeplay);
    zq_difficulty.SetInt(c.difficulty);
    hud.tutorial = c.tutorial;
    hud.guided = c.guided;
    // All cases share one game and one HUD, so the records are emptied and the order is set anew
    // each time.
    hud.sounds.clear();
    hud.placementLeft = 0;
    game->SetOrderPlacement(true);
    game->OnLeftClickAction(1.0f);  // a press does nothing
    EXPECT_TRUE(game->IsOrderPlacement());
    game->OnLeftClickAction(-1.0f);
    // Searched for instead of comparing the whole list, since other sounds may be recorded too.
    // The ":all" ending means that an error sound played on this machine only would not count.
    const bool error = std::find(hud.sounds.begin(), hud.sounds.end(),
                                 std::string(kSelectionErrorSound) + ":all") != hud.sounds.end();
    EXPECT_EQ(error, c.errorSound);
    EXPECT_EQ(!game->IsOrderPlacement(), c.cancelled);
    EXPECT_EQ(hud.placementLeft, c.cancelled ? 1 : 0);
    EXPECT_FALSE(game->IsRectSelecting());
  }
}

TEST_F(SelectionTest, InTheLeftClickSchemeTheRightButtonCancelsAWaitingOrderAndTheLeftPlacesIt) {
  zq_leftclicksystem.SetBool(true);
  game->SetOrderPlacement(true);
  game->OnRightClickAction(1.0f);
  EXPECT_EQ(hud.placementLeft, 1);
  EXPECT_TRUE(game->IsOrderPlacement());  // cleared on the release
  game->OnRightClickAction(-1.0f);
  EXPECT_FALSE(game->IsOrderPlacement());

  // The right release above cleared the order, so it has to be set again before the left click can
  // end it.
  game->SetOrderPlacement(true);
  Click(120.0f, 80.0f);
  EXPECT_FALSE(game->IsOrderPlacement());
  EXPECT_TRUE(Selected().empty());
}

// ---------------------------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------------------------

TEST_F(SelectionTest, ADragOfTwoPixelsIsAClickAndALongerOneEndsAsARectangle) {
  EVehicle* engine = Engine({100.0f, 100.0f, 0.0f});
  // From 99 to 101 is exactly two pixels in both directions, the longest drag that still counts as
  // a click. The point lies well within the engine's 30 units.
  Drag(99.0f, 99.0f, 101.0f, 101.0f);
  EXPECT_EQ(Selected(), (Units{engine}));
  EXPECT_EQ(hud.infoBar, engine);
  // Three pixels on empty ground: a rectangle with nothing inside, no pick, no deselection
  // (the scene's rectangle test itself is the scene's).
  picking.traced = false;
  Drag(600.0f, 500.0f, 603.0f, 500.0f);
  EXPECT_FALSE(picking.traced);
  EXPECT_EQ(Selected(), (Units{engine}));
  EXPECT_FALSE(game->IsRectSelecting());
  EXPECT_EQ(game->GetSelectRectObject()->GetVisibleBitmask(), 0u);
  // Two pixels there are a click on the ground, which deselects in the classic scheme.
  Drag(600.0f, 500.0f, 602.0f, 502.0f);
  EXPECT_TRUE(picking.traced);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(SelectionTest, CtrlTogglesTheClickedUnitAndKeepsTheInfoBarForASingleUnitOnly) {
  EVehicle* engine = Engine({100.0f, 100.0f, 0.0f});
  EVehicle* ladder = Ladder({300.0f, 100.0f, 0.0f});
  Click(100.0f, 100.0f);
  ASSERT_EQ(Selected(), (Units{engine}));
  hud.ctrl = true;
  // Taken after the first click, because selecting the engine may already have cleared the bar.
  // Only the growth caused by the second unit matters.
  const int cleared = issueHost.infoBarCleared;
  Click(300.0f, 100.0f);
  EXPECT_EQ(Selected(), (Units{engine, ladder}));
  EXPECT_GT(issueHost.infoBarCleared, cleared);
  Click(300.0f, 100.0f);
  EXPECT_EQ(Selected(), (Units{engine}));
  // Emptied by hand, so that showing the unit which this click removes from the selection would be
  // noticed.
  hud.infoBar = nullptr;
  Click(100.0f, 100.0f);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(hud.infoBar, nullptr);
}

TEST_F(SelectionTest, ShiftOnAFireEngineAddsTheVisibleOwnVehiclesOfItsTypeOnly) {
  // Each further unit fails on one condition only: hidden, out of view at x = 5000, owned by
  // player 1, or of another vehicle type. Just the second engine meets them all. They are all in
  // the picking list, so it is the game and not the fake that leaves them out.
  EVehicle* engine = Engine({100.0f, 100.0f, 0.0f});
  EVehicle* second = Engine({200.0f, 100.0f, 0.0f});
  EVehicle* hidden = Engine({250.0f, 100.0f, 0.0f});
  hidden->SetFlag(OF_HIDDEN);
  EVehicle* outOfView = Engine({5000.0f, 100.0f, 0.0f});
  application.offScreenFrom = 4000.0f;
  EVehicle* foreign = Engine({150.0f, 100.0f, 0.0f});
  foreign->SetPlayer(1);
  Ladder({300.0f, 100.0f, 0.0f});
  // This ladder is created for its type id, but it also joins the visible units and must stay out
  // of the selection like the first one.
  ASSERT_NE(engine->GetVehicleTypeId(), Ladder({400.0f, 400.0f, 0.0f})->GetVehicleTypeId());
  (void)outOfView;
  hud.shift = true;
  Click(100.0f, 100.0f);
  EXPECT_EQ(Selected(), (Units{engine, second}));
}

TEST_F(SelectionTest, APersonsScreenBoxPicksHimAloneAndTwoBoxesLeaveItToTheGeneralPick) {
  // The click at (110, 95) is within 30 units of the front person, so the line would hit him.
  // Selecting the one at (500, 500) shows that a single matching box is tried before the line.
  EPerson* front = Person({100.0f, 100.0f, 0.0f});
  EPerson* back = Person({500.0f, 500.0f, 0.0f});
  // Only the back person's box holds the point: he is picked though no line hits him.
  picking.boxes[back] = {90.0f, 90.0f, 120.0f, 130.0f};
  Click(110.0f, 95.0f);
  EXPECT_EQ(Selected(), (Units{back}));
  // Both boxes hold it: the line decides.
  picking.boxes[front] = {80.0f, 80.0f, 140.0f, 140.0f};
  Click(110.0f, 95.0f);
  EXPECT_EQ(Selected(), (Units{front}));
}

TEST_F(SelectionTest, AClickOnAPersonSeatedInAVehicleSelectsTheVehicle) {
  // Kept out of the picking lists and placed far from the click, so the vehicle can be reached
  // only through the person sitting in it.
  EVehicle* engine = Own(AddVehicle(enginePrototype.get(), {500.0f, 500.0f, 0.0f}, 30.0f), false);
  EPerson* seated = Person({100.0f, 100.0f, 0.0f});
  // The seat is set by writing the vehicle's id; no boarding takes place, and the game has to find
  // the vehicle from the id.
  seated->mContainerID = engine->GetId();
  Click(100.0f, 100.0f);
  EXPECT_EQ(Selected(), (Units{engine}));
}

TEST_F(SelectionTest, AmongSeveralHitsTheNearestSelectableUnitInViewIsPickedAsTheCursorShowsIt) {
  EPerson* near = Person({100.0f, 100.0f, 0.0f});
  EPerson* far = Person({100.0f, 100.0f, -50.0f});
  EVehicle* wreckless = Engine({100.0f, 100.0f, -90.0f});
  // This flag makes the game pass over the vehicle when there are several hits, although it comes
  // first in the list.
  wreckless->mSelectable = false;
  // Nearest first: a unit that may not be picked, then the near unit, then the far one.
  picking.hits = {wreckless, near, far};
  EXPECT_EQ(game->PickEntityAt(100.0f, 100.0f), near);
  // One hit is the result whatever it is.
  picking.hits = {wreckless};
  EXPECT_EQ(game->PickEntityAt(100.0f, 100.0f), wreckless);
  picking.hits.clear();
  EXPECT_EQ(game->PickEntityAt(100.0f, 100.0f), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Hand-over and events
// ---------------------------------------------------------------------------------------------

TEST_F(SelectionTest, AddToSelectionHintPassesTheSelectionOnlyFromTheOneOldUnitOrFromNothing) {
  EPerson* a = Person({100.0f, 100.0f, 0.0f});
  EVehicle* b = Engine({200.0f, 100.0f, 0.0f});
  EPerson* c = Person({300.0f, 100.0f, 0.0f});
  // The new unit joins when the old one is the only selected unit, or when there is no old unit
  // and nothing is selected. In "old alone" the result is {a, b}: the hint only adds, and removing
  // the old unit is a separate call.
  const struct {
    const char* name;
    Units before;
    EGenericObject* oldObject;
    Units after;
  } cases[] = {
      {"old among two", {a, c}, a, {a, c}},
      {"old alone", {a}, a, {a, b}},
      {"another alone", {c}, a, {c}},
      {"none on empty", {}, nullptr, {b}},
      {"none on a selection", {c}, nullptr, {c}},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    scene->DeselectAll(false);
    for (EGenericObject* unit : item.before) ASSERT_TRUE(scene->Select(unit, false));
    game->GetCommandPanel().SetBlinkCommand(nullptr);
    game->AddToSelectionHint(b, item.oldObject);
    EXPECT_EQ(Selected(), item.after);
  }
  // No session kind was set in this test, and a game that does not host queues nothing.
  EXPECT_TRUE(game->GetEventQueue().empty());
}

TEST_F(SelectionTest, SelectionChangesAreQueuedForPeersOnlyWhenHosting) {
  EPerson* a = Person({100.0f, 100.0f, 0.0f});
  EVehicle* b = Engine({200.0f, 100.0f, 0.0f});
  // Of these values only 0 counts as not hosting.
  for (int kind : {0, 3, 7, 9, 12}) {
    SCOPED_TRACE(kind);
    game->SetSessionKindValue(kind);
    game->GetEventQueue().clear();
    scene->DeselectAll(false);
    ASSERT_TRUE(scene->Select(a, false));
    game->AddToSelectionHint(b, a);
    game->RemoveFromSelection(a);
    // The full hand-over goes from {a} to {a, b} with the hint and then to {b} with the removal.
    // The selection ends the same whether or not the game hosts.
    EXPECT_EQ(Selected(), (Units{b}));
    const bool hosting = kind != 0;
    ASSERT_EQ(game->GetEventQueue().size(), hosting ? 2u : 0u);
    if (!hosting) continue;
    // Events leave in the order of the calls: the hint in front, the removal behind it. The hint
    // carries the new unit's id first and the old unit's id second.
    const MPEvent& hint = *game->GetEventQueue().front();
    EXPECT_EQ(hint.GetType(), MPE_ADD_TO_SELECTION_HINT);
    EXPECT_EQ(hint.GetValues().integer, b->GetId());
    EXPECT_EQ(hint.GetValues().second, a->GetId());
    const MPEvent& removal = *game->GetEventQueue().back();
    EXPECT_EQ(removal.GetType(), MPE_REMOVE_FROM_SELECTION);
    EXPECT_EQ(removal.GetValues().integer, a->GetId());
  }
  game->SetSessionKindValue(0);
}

}  // namespace
