// The scene's selections and selection groups: who may be selected in a game and in the editor, the
// mission's veto, deselecting with the editor's undo step (the deselected player's objects by
// identifier), selecting by screen rectangle through a fake main view, the message to the host, and
// the six selection groups with the camera jump of a second recall. The units' spoken answers are
// heard on the loopback device with the game's voice tables and generated radio calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "audio/voice_responses.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/camera_registry.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/scene/undo_step.h"
#include "input/devices.h"
#include "tests/audio/audio_test_support.h"
#include "tests/game/scene/scene_test_support.h"

// Voice control's switch, which the application registers in the game.
BLCVar zq_voiceenabled("zq_voiceenabled", false);

namespace {

// The rectangle tests write screen points as plain numbers worked out from this size and the next
// one, so a change here moves the points they expect.
constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;

// A unit of the scene with the answers selection reads.
class Unit : public scenetest::FakeObject {
 public:
  // A new unit passes the checks of a selection in a game, so that a test has to change just the
  // one property it is about.
  explicit Unit(uint32_t kind, Prototype* prototype = nullptr) : FakeObject(kind, prototype) {
    mPlayerUnit = true;
    SetControllable(true, false);
  }
  bool IsWrecked() const override { return wrecked; }
  int GetRoleType() const override { return role; }
  int GetVehicleTypeCode() const override { return type; }
  int32_t GetVehicleNumber() const override { return number; }

  bool wrecked = false;
  // With role 2 and the active player as owner a unit counts as an own squad unit; tests set role
  // 1 to take it out of the squad.
  int role = 2;
  int type = 0;
  int32_t number = -1;
};

// Session holds a pointer to the derived fake, not to EMission, because it has to read the fake's
// `exists`.
class Mission;

// The scene asks this object anew whenever it needs an answer, so a test can change the fields
// half-way and the next scene call follows them.
class Session : public SceneGameSession {
 public:
  // The body stands below Mission: reading `exists` and converting to EMission both need the
  // complete class.
  EMission* GetMission() const override;
  Mission* mission = nullptr;
  bool Exists() const override { return exists; }
  bool IsMultiplayerSession() const override { return multiplayer; }
  int GetActivePlayer() const override { return active; }
  // Counting the calls lets a test tell a select that did nothing from one that was reported.
  void OnSelectionChanged() override { ++changes; }

  bool exists = true;
  bool multiplayer = false;
  // The slot that the calls without a player argument, such as Select and Deselect, work on. It
  // may be set outside 0..3 to test that they refuse it.
  int active = 0;
  int changes = 0;
};

// The running mission, reached through the session while `exists` is set.
class Mission : public EMission {
 public:
  // Each object offered is noted before the answer is given, so `asked` also shows, by absence,
  // which objects the scene never offered.
  bool IsSelectionAllowed(EGenericObject* object) override {
    asked.push_back(object);
    return std::find(refused.begin(), refused.end(), object) == refused.end();
  }
  // Off by default, so most tests run without a veto although the session already holds the
  // pointer.
  bool exists = false;
  std::vector<EGenericObject*> refused;
  std::vector<EGenericObject*> asked;
};

// The null check is needed by the voice fixture, whose session is never given a mission.
EMission* Session::GetMission() const { return mission != nullptr && mission->exists ? mission : nullptr; }

// Each message is kept as a list of its own, so a test can check both how many were sent and the
// order of the identifiers in each.
class NetEvents : public SceneNetEvents {
 public:
  void QueueSelection(const std::vector<int32_t>& ids) override { selections.push_back(ids); }
  std::vector<std::vector<int32_t>> selections;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  // The fake takes over the step and keeps it until the fixture ends, so a test may undo and redo
  // the same step as often as it likes.
  void AddUndoStep(std::unique_ptr<UndoStep> step, bool /*clearRedo*/) override { steps.push_back(std::move(step)); }
  // Off by default: the tests of undo steps switch it on and the session off.
  bool exists = false;
  std::vector<std::unique_ptr<UndoStep>> steps;
};

// A main view at the camera position looking along +x (left +y, up +z) with 90 degrees both ways
// over an 800 x 600 screen. Its projection divides by the depth whatever its sign, as a plain
// projection matrix does, so a point behind the camera lands on the screen mirrored.
class View : public SceneApplication {
 public:
  void GetScreenSize(float& width, float& height) const override {
    width = kScreenWidth;
    height = kScreenHeight;
  }
  bool GetPickRay(float x, float y, eng::Vec3& origin, eng::Vec3& direction) const override {
    origin = camera;
    // The inverse of ProjectToScreen for points in front of the camera: x = 0 gives a y part of +1
    // (left), x = 800 gives -1, and the middle (400, 300) gives the ray (1, 0, 0).
    direction = eng::Vec3{1.0f, 1.0f - 2.0f * x / kScreenWidth, 1.0f - 2.0f * y / kScreenHeight}.Normalized();
    return true;
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    ++projections;
    const eng::Vec3 d = world - camera;
    // A point level with the camera has a depth near zero and no usable screen point; the check
    // also keeps the divisions below from dividing by zero.
    if (std::abs(d.x) < 0.001f) return false;
    // From the origin, (1000, 500, 0) gives (0.5 - 0.25) * 800 = 200. The same point behind the
    // camera, (-1000, 500, 0), gives (0.5 + 0.25) * 800 = 600, which is the mirroring.
    x = (0.5f - 0.5f * d.y / d.x) * kScreenWidth;
    y = (0.5f - 0.5f * d.z / d.x) * kScreenHeight;
    return true;
  }
  // Just the left Alt key can be down; any other key code reads as released.
  bool IsKeyDown(int keyCode) const override { return keyCode == kKeyLAlt && alt; }

  eng::Vec3 camera{0.0f, 0.0f, 0.0f};
  bool alt = false;
  mutable int projections = 0;
};

// The fakes are members of the fixture and reach the scene through global setters, so each test
// starts with fresh ones. They have to outlive the scene, which may call them until it is
// destroyed.
class SceneSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mission is wired in here but stays invisible to the scene until a test sets its
    // `exists`.
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneNetEvents(&net_);
    SetSceneEditor(&editor_);
    SetSceneApplication(&view_);
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    // The scene goes first, while the fakes are still installed. The setters are then cleared
    // because the fakes die with the fixture and the global pointers would otherwise outlive them.
    scene_.reset();
    SetSceneApplication(nullptr);
    SetSceneEditor(nullptr);
    SetSceneNetEvents(nullptr);
    SetSceneGameSession(nullptr);
  }

  // The scene takes the unit over, so tests never delete it, and the pointer is good until the
  // unit is removed or the scene ends. The default position lies straight ahead of the view's
  // camera and projects to the middle of the screen, (400, 300).
  Unit* Add(uint32_t kind, const eng::Vec3& position = {1000.0f, 0.0f, 0.0f}) {
    auto* unit = new Unit(kind);
    unit->mPosition = position;
    scene_->AddActor(unit, false);
    return unit;
  }

  // A copy in list order, which is the order of selecting. Comparing it with a vector therefore
  // checks the members and their order together.
  std::vector<EGenericObject*> Selected(int player) const {
    std::vector<EGenericObject*> out;
    for (auto* node = scene_->GetPlayerSelection(player).GetHead(); node != nullptr; node = node->GetNext())
      out.push_back(node->mValue);
    return out;
  }

  Session session_;
  Mission mission_;
  NetEvents net_;
  Editor editor_;
  View view_;
  std::unique_ptr<EScene> scene_;
};

// --- Who may be selected ---

TEST_F(SceneSelection, AGameSelectsOnlyShownUnitsTheEditorSelectsEveryGameObject) {
  // `flag` is added to the unit's flags and `unitFlag` replaces its player unit mark; `inGame` is
  // the answer expected in a game. The editor's answer needs no column, since it accepts every
  // row.
  struct Case {
    const char* name;
    uint32_t kind;
    uint32_t flag;
    bool unitFlag;
    bool wrecked;
    bool inGame;
  };
  const Case cases[] = {
      {"person", AK_PERSON, 0, true, false, true},
      {"vehicle", AK_VEHICLE, 0, true, false, true},
      {"hidden person", AK_PERSON, OF_HIDDEN, true, false, false},
      {"blocked person", AK_PERSON, OF_BLOCKED, true, false, false},
      {"flag 30 vehicle", AK_VEHICLE, OF_FLAG_30, true, false, false},
      {"person without the unit flag", AK_PERSON, 0, false, false, false},
      {"wrecked vehicle", AK_VEHICLE, 0, true, true, false},
      {"house", AK_HOUSE, 0, true, false, false},
      {"plain object", AK_OBJECT, 0, true, false, false},
  };
  for (const bool game : {true, false}) {
    // Having no session is what lifts the rules of a game here: the fake editor stays absent in
    // both rounds.
    session_.exists = game;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (game ? " in a game" : " in the editor"));
      Unit* unit = Add(c.kind);
      if (c.flag != 0) unit->mFlags |= c.flag;
      unit->mPlayerUnit = c.unitFlag;
      unit->wrecked = c.wrecked;
      // A hidden person, for example, is expected to be refused in the first round (game and not
      // inGame) and accepted in the second.
      const bool expected = !game || c.inGame;
      // The answer, the unit's own mark and the slot's list are checked separately, since they are
      // three records of one fact and have to agree.
      EXPECT_EQ(scene_->SelectForPlayer(0, unit, false), expected);
      EXPECT_EQ(unit->IsSelectedByPlayer(0), expected);
      EXPECT_EQ(Selected(0).size() == 1, expected);
      // The units of earlier rows stay in the scene, so the slot is emptied for the next row's
      // size check to count its own unit alone.
      scene_->DeselectAllForPlayer(0, false);
      EXPECT_EQ(unit->mSelectionMask, 0u);
    }
  }
}

TEST_F(SceneSelection, ASelectedObjectIsNotSelectedAgain) {
  Unit* unit = Add(AK_PERSON);
  ASSERT_TRUE(scene_->Select(unit, false));
  // Taken after the first select, so that the comparison below covers the refused call alone.
  const int changes = session_.changes;
  // Asking for an acknowledgement does not turn a repeated select into a new one.
  EXPECT_FALSE(scene_->Select(unit, true));
  EXPECT_EQ(Selected(0).size(), 1u);
  EXPECT_EQ(session_.changes, changes);
  // Another player's slot is a list of its own.
  EXPECT_TRUE(scene_->SelectForPlayer(2, unit, false));
  // One bit for each slot: slot 0 gives 0x1 and slot 2 gives 0x4, together 0x5.
  EXPECT_EQ(unit->mSelectionMask, 0x5u);
  EXPECT_EQ(Selected(2).size(), 1u);
}

TEST_F(SceneSelection, BadPlayerSlotsAreRefused) {
  Unit* unit = Add(AK_PERSON);
  // -1 and 4 lie just outside the slots 0..3; 31 and 32 are the last bit of a 32-bit mask and the
  // first beyond it, where a shift by an unchecked slot would go wrong.
  for (const int slot : {-1, 4, 31, 32}) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(scene_->SelectForPlayer(slot, unit, true));
    EXPECT_FALSE(scene_->DeselectForPlayer(slot, unit));
    scene_->DeselectAllForPlayer(slot, true);
    // A bad slot still yields a list that can be read, an empty one, so callers need not check the
    // slot first.
    EXPECT_TRUE(scene_->GetPlayerSelection(slot).IsEmpty());
    EXPECT_EQ(unit->mSelectionMask, 0u);
  }
  // An active player outside the slots selects nothing either.
  session_.active = 7;
  // Select takes its slot from the session's active player, so the range check has to hold on this
  // path too.
  EXPECT_FALSE(scene_->Select(unit, false));
  EXPECT_TRUE(scene_->GetSelection().IsEmpty());
  EXPECT_TRUE(editor_.steps.empty());
}

TEST_F(SceneSelection, TheMissionsRefusalLeavesTheSquadUnitUnselected) {
  mission_.exists = true;
  Unit* refused = Add(AK_VEHICLE);
  Unit* accepted = Add(AK_VEHICLE);
  Unit* civilian = Add(AK_PERSON);
  civilian->role = 1;
  mission_.refused = {refused, civilian};
  // True does not mean that the unit is now selected: a veto by the mission is still answered with
  // true. A caller who needs to know has to ask the unit.
  EXPECT_TRUE(scene_->Select(refused, true));
  EXPECT_FALSE(refused->IsSelected());
  EXPECT_TRUE(scene_->Select(accepted, true));
  // Only squad units are offered to the mission: the civilian passes although the hook would
  // refuse it.
  EXPECT_TRUE(scene_->Select(civilian, false));
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{accepted, civilian}));
  // Both squad units were offered once, in the order of the calls, and the civilian never was.
  EXPECT_EQ(mission_.asked, (std::vector<EGenericObject*>{refused, accepted}));
  // Three selects, three reports: the refused one is reported as well.
  EXPECT_EQ(session_.changes, 3);
}

// --- Deselecting ---

TEST_F(SceneSelection, DeselectingRunsTheCallbackAndReportsWhetherTheObjectWasThere) {
  Unit* a = Add(AK_PERSON);
  Unit* b = Add(AK_PERSON);
  ASSERT_TRUE(scene_->SelectForPlayer(0, a, false));
  ASSERT_TRUE(scene_->SelectForPlayer(3, a, false));
  ASSERT_TRUE(scene_->SelectForPlayer(0, b, false));
  // The object sits in slots 0 and 3 with another one beside it in slot 0, so the call has to
  // search each list and take out this object alone.
  EXPECT_TRUE(scene_->DeselectForAllPlayers(a));  // slot 3 held it
  EXPECT_EQ(a->mSelectionMask, 0u);
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{b}));
  EXPECT_TRUE(Selected(3).empty());
  // Nothing is left to take out, so the answer is false.
  EXPECT_FALSE(scene_->Deselect(a));
  // Removing an object from the scene takes it out of every list.
  scene_->RemoveActor(b);
  // The unit was still selected when it was removed; without this the list would keep a pointer to
  // an object that is gone.
  EXPECT_TRUE(scene_->GetSelection().IsEmpty());
}

// Deselecting for all players answers whether any slot held the object.
TEST_F(SceneSelection, DeselectingForAllPlayersAnswersWhetherAnySlotHeldTheObject) {
  struct Case {
    const char* name;
    std::vector<int> slots;
  };
  const Case cases[] = {{"slot 0", {0}}, {"slots 1 and 2", {1, 2}}, {"slot 3", {3}}, {"no slot", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* unit = Add(AK_PERSON);
    for (int slot : c.slots) ASSERT_TRUE(scene_->SelectForPlayer(slot, unit, false));
    // The row without slots is the one that expects false; two slots at once check that a later
    // slot cannot spoil the answer of an earlier one.
    EXPECT_EQ(scene_->DeselectForAllPlayers(unit), !c.slots.empty());
    EXPECT_EQ(unit->mSelectionMask, 0u);
    for (int slot = 0; slot < EScene::kPlayerSlots; ++slot) EXPECT_TRUE(Selected(slot).empty()) << slot;
  }
}

// The step of deselecting everything for a player holds that player's selection and gives it
// back to that player.
TEST_F(SceneSelection, TheUndoStepOfAnotherPlayersDeselectionRestoresThatPlayersSelection) {
  // No session and a present editor: in this state plain objects and houses can be selected and
  // undo steps are made.
  session_.exists = false;
  editor_.exists = true;
  // Slot 0 is the active player's. Its selection is the control: a step that forgot its player and
  // used the active one would change it.
  Unit* mine = Add(AK_OBJECT);
  Unit* b = Add(AK_HOUSE);
  Unit* c = Add(AK_PERSON);
  ASSERT_TRUE(scene_->SelectForPlayer(0, mine, false));
  ASSERT_TRUE(scene_->SelectForPlayer(2, b, false));
  ASSERT_TRUE(scene_->SelectForPlayer(2, c, false));
  scene_->DeselectAllForPlayer(2, true);
  ASSERT_EQ(editor_.steps.size(), 1u);
  EXPECT_TRUE(Selected(2).empty());
  ASSERT_TRUE(editor_.steps[0]->Undo());
  // The order of selecting comes back too, not just the members.
  EXPECT_EQ(Selected(2), (std::vector<EGenericObject*>{b, c}));
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{mine}));
  // Redo empties slot 2 again, and slot 0 has to stay untouched in this direction as well.
  ASSERT_TRUE(editor_.steps[0]->Redo());
  EXPECT_TRUE(Selected(2).empty());
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{mine}));
}

// The step holds the objects by identifier: one that left the scene in the meantime is skipped
// when the step is undone or redone.
TEST_F(SceneSelection, AnUndoStepSkipsObjectsThatLeftTheScene) {
  session_.exists = false;
  editor_.exists = true;
  Unit* a = Add(AK_OBJECT);
  Unit* gone = Add(AK_HOUSE);
  Unit* c = Add(AK_PERSON);
  Unit* later = Add(AK_PERSON);
  scene_->Select(a, true);
  scene_->Select(gone, true);
  scene_->Select(c, true);
  scene_->DeselectAll(true);
  ASSERT_EQ(editor_.steps.size(), 1u);
  // The reference stays good because the editor's list holds pointers: the step itself does not
  // move, even if the list grows.
  UndoStep& step = *editor_.steps[0];
  editor_.exists = false;  // the removal deletes the object
  scene_->RemoveActor(gone);
  // The step was made with three objects. Looking up the middle one finds nothing now, and the
  // other two are still selected in their old order.
  ASSERT_TRUE(step.Undo());
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{a, c}));
  // The selection the undo replaced is held the same way.
  ASSERT_TRUE(step.Redo());
  // This unit becomes part of what the next Undo replaces, so the step then holds it for Redo. It
  // is removed before that Redo, which finds no object for it and ends with an empty selection.
  scene_->Select(later, true);
  ASSERT_TRUE(step.Undo());
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{a, c}));
  scene_->RemoveActor(later);
  ASSERT_TRUE(step.Redo());
  EXPECT_TRUE(Selected(0).empty());
}

TEST_F(SceneSelection, UndoAndRedoOfDeselectingEverythingSwapTwoSelections) {
  session_.exists = false;
  editor_.exists = true;
  Unit* a = Add(AK_OBJECT);
  Unit* b = Add(AK_HOUSE);
  Unit* c = Add(AK_PERSON);
  scene_->Select(a, true);
  scene_->Select(b, true);
  scene_->DeselectAll(true);
  ASSERT_EQ(editor_.steps.size(), 1u);
  UndoStep& step = *editor_.steps[0];
  EXPECT_STREQ(step.GetName().GetText(), "Deselect:");
  EXPECT_EQ(step.GetSize(), 0);
  EXPECT_TRUE(scene_->GetSelection().IsEmpty());
  // The combined masks are zero only if both are, so the units' own marks were cleared together
  // with the list.
  EXPECT_EQ(a->mSelectionMask | b->mSelectionMask, 0u);

  // Selecting something between the deselection and the Undo gives the step a second list to hold:
  // Undo puts {a, b} in place and keeps {c}.
  scene_->Select(c, true);
  ASSERT_TRUE(step.Undo());
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{a, b}));
  EXPECT_EQ(c->mSelectionMask, 0u);
  ASSERT_TRUE(step.Redo());
  // Redo returns to what the Undo found, {c}, and not to the empty selection that the deselection
  // had left. Each call exchanges the held list with the current one.
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{c}));
  EXPECT_EQ(a->mSelectionMask | b->mSelectionMask, 0u);
  ASSERT_TRUE(step.Undo());
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{a, b}));
  // Without the undo flag, or without an editor, no step is made.
  scene_->DeselectAll(false);
  editor_.exists = false;
  scene_->DeselectAll(true);
  // Still the one step from the start of the test; neither of the two calls above added another.
  EXPECT_EQ(editor_.steps.size(), 1u);
}

TEST_F(SceneSelection, ForeignUnitsLeaveOnlyASelectionWithAnOwnSquadUnit) {
  Unit* own = Add(AK_PERSON);
  Unit* civilian = Add(AK_PERSON);
  civilian->role = 1;
  Unit* other = Add(AK_VEHICLE);
  // Foreign by its owner, while the civilian is foreign by its role; either is enough.
  other->SetPlayer(1);
  // Without an own squad unit nothing changes.
  scene_->Select(civilian, false);
  scene_->Select(other, false);
  EXPECT_FALSE(scene_->IsOwnSquadUnit(civilian));
  EXPECT_FALSE(scene_->IsOwnSquadUnit(other));
  scene_->DeselectForeignUnits();
  // If the foreign units were dropped here as well, a selection made up of them alone could never
  // be kept.
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{civilian, other}));
  // With one, the others go.
  scene_->Select(own, false);
  EXPECT_TRUE(scene_->IsOwnSquadUnit(own));
  scene_->DeselectForeignUnits();
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{own}));
  EXPECT_FALSE(civilian->IsSelected());
  EXPECT_FALSE(scene_->IsOwnSquadUnit(nullptr));
}

TEST_F(SceneSelection, AChangedSelectionIsSentToTheHostOnce) {
  Unit* a = Add(AK_PERSON);
  Unit* b = Add(AK_VEHICLE);
  // The flag is cleared by hand so that the first send has nothing to report, whatever the
  // building of the scene left in it.
  scene_->mSelectionChanged = false;
  scene_->SendSelectionIfChanged();
  EXPECT_TRUE(net_.selections.empty());
  scene_->Select(a, false);
  scene_->Select(b, false);
  scene_->SendSelectionIfChanged();
  // The first call sends both selects as one message and clears the flag, so this one sends
  // nothing.
  scene_->SendSelectionIfChanged();
  ASSERT_EQ(net_.selections.size(), 1u);
  EXPECT_EQ(net_.selections[0], (std::vector<int32_t>{a->GetId(), b->GetId()}));
  scene_->Deselect(a);
  scene_->SendSelectionIfChanged();
  ASSERT_EQ(net_.selections.size(), 2u);
  // The message holds the whole selection as it is now, not the difference from the last one.
  EXPECT_EQ(net_.selections[1], (std::vector<int32_t>{b->GetId()}));
}

// --- Selecting by rectangle ---

// A model whose box spans the two corners.
std::shared_ptr<eng::Model> BoxModel(const eng::Vec3& min, const eng::Vec3& max) {
  // Two vertices at opposite corners are enough, as only the bounds matter here and no triangles
  // are needed. The bounds have to be updated after the mesh is added, because they are worked out
  // from its vertices.
  auto model = std::make_shared<eng::Model>();
  eng::MeshData mesh;
  eng::Vertex a;
  a.position = min;
  eng::Vertex b;
  b.position = max;
  mesh.vertices = {a, b};
  model->GetMeshes().push_back(mesh);
  model->UpdateBounds();
  return model;
}

class RectangleSelection : public SceneSelection {
 protected:
  // A unit with a model entity at the position; the screen point of (1000, y, z) is
  // (400 - 0.4 y, 300 - 0.3 z).
  Unit* AddShown(uint32_t kind, const eng::Vec3& position, float halfSize = 10.0f) {
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(BoxModel({-halfSize, -halfSize, -halfSize}, {halfSize, halfSize, halfSize}));
    Unit* unit = Add(kind, position);
    // The unit gets a plain pointer, taken before the entity is moved into the list. The move
    // hands over ownership and leaves the entity at the same address.
    unit->mEntity = entity.get();
    entities_.push_back(std::move(entity));
    shown_.push_back(unit);
    return unit;
  }
  // The units have to be alive still when this runs, so a test must not remove a shown unit from
  // the scene. The entities go last, after the base fixture has destroyed the scene.
  void TearDown() override {
    // The test owns the entities: the objects let go of them before they are deleted.
    for (Unit* unit : shown_) unit->mEntity = nullptr;
    SceneSelection::TearDown();
    entities_.clear();
  }
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
  std::vector<Unit*> shown_;
};

TEST_F(RectangleSelection, DrawnFromAnyCornerTheRectangleSelectsTheSameUnits) {
  Unit* inside = AddShown(AK_PERSON, {1000.0f, 0.0f, 0.0f});        // (400, 300)
  Unit* edge = AddShown(AK_VEHICLE, {1000.0f, -250.0f, 0.0f});      // (500, 300): on the border
  Unit* outside = AddShown(AK_PERSON, {1000.0f, 500.0f, 0.0f});     // (200, 300)
  // It projects to (380, 300), well within the rectangle, so that its hidden mark alone keeps it
  // out.
  Unit* hidden = AddShown(AK_PERSON, {1000.0f, 50.0f, 0.0f});
  hidden->mHidden = true;
  // At (392, 300) it would be hit too, but it has no entity to take a box from.
  Unit* modelless = Add(AK_PERSON, {1000.0f, 20.0f, 0.0f});
  const float corners[4][4] = {
      {350, 250, 500, 350}, {500, 350, 350, 250}, {500, 250, 350, 350}, {350, 350, 500, 250}};
  for (const auto& c : corners) {
    SCOPED_TRACE(std::to_string(c[0]) + "," + std::to_string(c[1]) + " to " + std::to_string(c[2]) + "," +
                 std::to_string(c[3]));
    // Without this the second round would find its units already selected and the call would
    // answer true.
    scene_->DeselectAll(false);
    // The answer tells whether the rectangle held a unit that was selected before the call, not
    // whether it selected something.
    EXPECT_FALSE(scene_->SelectInRectangle(c[0], c[1], c[2], c[3]));
    // The unit at x = 500 is on the border and counts as inside. The exact list also shows that
    // the hidden unit is missing.
    EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{inside, edge}));
  }
  EXPECT_FALSE(outside->IsSelected());
  EXPECT_FALSE(modelless->IsSelected());
  // A second rectangle over a selected unit answers true.
  EXPECT_TRUE(scene_->SelectInRectangle(390, 290, 410, 310));
}

TEST_F(RectangleSelection, ABoxEdgeCrossingTheRectangleMakesAHit) {
  // The centre projects to (400, 300); the box of half size 200 spans x 300..500 and y 225..375 on
  // the screen, and pulled half-way to its middle at most 350..450 and 262.5..337.5.
  Unit* big = AddShown(AK_VEHICLE, {1000.0f, 0.0f, 0.0f}, 200.0f);
  struct Case {
    float x1, y1, x2, y2;
    bool hit;
  };
  // The box's near face lies at depth 800, which makes its half width 200 / 800 * 400 = 100
  // pixels. The third rectangle ends at y 260: inside the full box, which starts at 225, but short
  // of the shrunken one at 262.5.
  const Case cases[] = {
      {430, 280, 460, 320, true},   // crosses the shrunken box's right edges
      {455, 280, 470, 320, false},  // within the full box only: outside the shrunken one
      {380, 250, 420, 260, false},  // above it
      {100, 100, 200, 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
    scene_->DeselectAll(false);
    // The answer is ignored, since after the clearing it is not what tells a hit; the unit's own
    // mark is.
    scene_->SelectInRectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(big->IsSelected(), c.hit);
  }
}

TEST_F(RectangleSelection, AnObjectBehindTheCameraIsNeverPicked) {
  // Behind the camera (x < 0), the mirrored projection lands inside the rectangle.
  Unit* behind = AddShown(AK_PERSON, {-1000.0f, 0.0f, 0.0f});
  float x = 0.0f, y = 0.0f;
  // Makes sure of the premise: the projection succeeds and gives (400, 300). A refusal below
  // therefore comes from the scene's own check of the depth.
  ASSERT_TRUE(view_.ProjectToScreen(behind->mPosition, x, y));
  EXPECT_FALSE(scene_->SelectInRectangle(0, 0, kScreenWidth, kScreenHeight));
  EXPECT_FALSE(behind->IsSelected());
  // Turned round, the camera picks it.
  view_.camera = {-2000.0f, 0.0f, 0.0f};
  // The view still looks along +x, but from x = -2000 the unit lies 1000 ahead, so the same
  // rectangle now picks it.
  scene_->SelectInRectangle(0, 0, kScreenWidth, kScreenHeight);
  EXPECT_TRUE(behind->IsSelected());
}

// --- Selection groups ---

TEST_F(SceneSelection, AGroupIsRecalledAndTheSecondRecallMovesTheCamera) {
  // A fixed pose far from both units, so that a jump to the group cannot be mistaken for the
  // camera staying where it was.
  scene_->mCamera->SetOrientation(0.0f, 45.0f, 0.0f);
  scene_->mCamera->SetPosition(-5000.0f, 0.0f, 5000.0f);
  Unit* first = Add(AK_PERSON, {300.0f, 400.0f, 0.0f});
  Unit* second = Add(AK_VEHICLE, {900.0f, -100.0f, 0.0f});
  Unit* other = Add(AK_PERSON);
  scene_->Select(first, false);
  scene_->Select(second, false);
  scene_->StoreSelectionGroup(2);
  EXPECT_TRUE(scene_->HasSelectionGroup(2));
  EXPECT_TRUE(scene_->IsInSelectionGroup(second, 2));
  scene_->DeselectAll(false);
  scene_->Select(other, false);

  // A copy, because the camera's own position changes with the jump and a reference would follow
  // it.
  const eng::Vec3 start = scene_->mCamera->GetPositionRef();
  scene_->RecallSelectionGroup(2);
  // The recall replaces the selection: the unit selected in between is gone.
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{first, second}));
  EXPECT_EQ(scene_->mCamera->GetPositionRef().x, start.x);
  // The group is remembered, and this is what makes the next recall of the same group the second
  // one.
  EXPECT_EQ(scene_->mLastRecalledGroup, 2);
  scene_->RecallSelectionGroup(2);
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{first, second}));
  const eng::Vec4 look = scene_->mCamera->GetLookAtPoint();
  // The camera looks at the first unit of the group, (300, 400), and not at the middle of the two,
  // which would be (600, 150).
  EXPECT_NEAR(look.x, first->mPosition.x, 0.5f);
  EXPECT_NEAR(look.y, first->mPosition.y, 0.5f);
  // The jump forgets the group again, so recalls alternate between selecting alone and selecting
  // with a jump.
  EXPECT_EQ(scene_->mLastRecalledGroup, -1);
  // A third recall is a first one again: the camera stays.
  const eng::Vec3 moved = scene_->mCamera->GetPositionRef();
  scene_->RecallSelectionGroup(2);
  EXPECT_EQ(scene_->mCamera->GetPositionRef().x, moved.x);
}

TEST_F(SceneSelection, WithAltHeldARecallNeverMovesTheCamera) {
  Unit* unit = Add(AK_PERSON, {300.0f, 400.0f, 0.0f});
  scene_->Select(unit, false);
  scene_->StoreSelectionGroup(4);
  view_.alt = true;
  const eng::Vec3 start = scene_->mCamera->GetPositionRef();
  // Three rounds, because without Alt the second one would jump. The group is never remembered
  // while the key is down, so no recall counts as a second one.
  for (int i = 0; i < 3; ++i) {
    scene_->RecallSelectionGroup(4);
    EXPECT_TRUE(unit->IsSelected());
    EXPECT_EQ(scene_->mLastRecalledGroup, -1);
  }
  EXPECT_EQ(scene_->mCamera->GetPositionRef().x, start.x);
  EXPECT_EQ(scene_->mCamera->GetPositionRef().y, start.y);
}

TEST_F(SceneSelection, GroupOperationsRefuseBadGroupsAndNullObjects) {
  Unit* unit = Add(AK_PERSON);
  scene_->Select(unit, false);
  // The groups are 0..5, so -1 and 6 are the nearest bad numbers.
  for (const int group : {-1, 6, 100}) {
    SCOPED_TRACE(group);
    scene_->StoreSelectionGroup(group);
    scene_->RecallSelectionGroup(group);
    scene_->AddToSelectionGroup(unit, group);
    scene_->ClearSelectionGroup(group);
    EXPECT_FALSE(scene_->RemoveFromSelectionGroup(unit, group));
    EXPECT_FALSE(scene_->IsInSelectionGroup(unit, group));
    EXPECT_FALSE(scene_->HasSelectionGroup(group));
    // A bad group reads as empty, in agreement with the answer above that there is no such group.
    EXPECT_TRUE(scene_->IsSelectionGroupEmpty(group));
  }
  EXPECT_TRUE(unit->IsSelected());  // no recall ran
  scene_->AddToSelectionGroup(nullptr, 1);
  EXPECT_FALSE(scene_->RemoveFromSelectionGroup(nullptr, 1));
  // The null object left no entry behind, although the group number was good.
  EXPECT_TRUE(scene_->IsSelectionGroupEmpty(1));
}

TEST_F(SceneSelection, GroupsHoldIdentifiersInOrderWithRepeats) {
  Unit* a = Add(AK_PERSON);
  Unit* b = Add(AK_PERSON);
  scene_->AddToSelectionGroup(a, 0);
  scene_->AddToSelectionGroup(a, 0);
  scene_->AddToSelectionGroup(b, 0);
  scene_->AddToSelectionGroup(a, 5);
  // Groups do not check for repeats: a, a, b makes three entries.
  EXPECT_EQ(scene_->mSelectionGroups[0].GetCount(), 3);
  EXPECT_TRUE(scene_->RemoveFromSelectionGroup(a, 0));
  EXPECT_TRUE(scene_->IsInSelectionGroup(a, 0));  // the repeat stays
  // Unlike the removal above, which takes out one entry, this drops each repeat in each group and
  // needs just the identifier, not the object.
  scene_->RemoveFromAllSelectionGroups(a->GetId());
  EXPECT_FALSE(scene_->IsInSelectionGroup(a, 0));
  EXPECT_FALSE(scene_->IsInSelectionGroup(a, 5));
  EXPECT_TRUE(scene_->IsInSelectionGroup(b, 0));
  scene_->ClearSelectionGroup(0);
  EXPECT_TRUE(scene_->IsSelectionGroupEmpty(0));
  // A recall skips identifiers without an object.
  scene_->mSelectionGroups[3].AddTail(9999);
  scene_->AddToSelectionGroup(b, 3);
  // The identifier without an object stands before the real one, so the recall has to go on past
  // it and not stop there.
  scene_->RecallSelectionGroup(3);
  EXPECT_EQ(Selected(0), (std::vector<EGenericObject*>{b}));
}

// --- The units' answers ---

class FixedVoiceHost final : public EVoiceResponseHost {
 public:
  // Time stands still unless a test moves it, so the silence between two answers passes only when
  // a test says so.
  float GetTime() const override { return time; }
  int GetTickNumber() const override { return 1; }
  // A constant draw makes the choice among several recordings predictable, so the tests can name
  // the exact file.
  int Random() override { return 0; }
  float time = 50.0f;
};

// The sound side is real up to the loopback device, while session, view and voice host are fakes.
// No mission, editor or network fake is installed, so nothing can veto a selection here.
class SelectionVoice : public audiotest::AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    // A fatal failure in the base fixture ends only that function, so it has to be checked before
    // going on without an audio device.
    if (HasFatalFailure()) return;
    mod_ = std::make_unique<FSDeviceMod>();
    ESoundSystem::Create()->Reset();
    EVoiceResponses::SetHost(&host_);
    ASSERT_TRUE(commands_.LoadCommands(EVoiceResponses::kCommandFile));
    // The tables are handed over as plain pointers, so they are loaded first and taken back in
    // TearDown before the member goes away.
    EVoiceResponses::SetSessionTables(&commands_, nullptr);
    SetSceneGameSession(&session_);
    SetSceneApplication(&view_);
    scene_ = std::make_unique<EScene>(false);
    prototype_.mGender = 0;
    prototype_.mSound = 0;
    // The switch is a global that outlives the test; setting it here and in TearDown keeps one
    // test's choice from reaching the next.
    zq_voiceenabled.SetBool(false);
  }
  void TearDown() override {
    zq_voiceenabled.SetBool(false);
    // Taken down roughly in reverse: the scene while its fakes are still there, then the voice
    // tables and host, then the sound system, and the mod device after it.
    scene_.reset();
    SetSceneApplication(nullptr);
    SetSceneGameSession(nullptr);
    EVoiceResponses::SetSessionTables(nullptr, nullptr);
    EVoiceResponses::SetHost(nullptr);
    ESoundSystem::Destroy();
    mod_.reset();
    AudioFixture::TearDown();
  }

  // All vehicles share one prototype, which is declared before the scene and so outlives the units
  // that point at it.
  Unit* AddVehicle(int32_t number, int type = 8) {
    auto* unit = new Unit(AK_VEHICLE, &prototype_);
    unit->number = number;
    unit->type = type;
    unit->mPosition = {1000.0f, 0.0f, 0.0f};
    scene_->AddActor(unit, false);
    return unit;
  }
  // The files the registry holds, in slot order.
  std::vector<std::string> Playing() const {
    std::vector<std::string> urls;
    // Empty slots have no sample and are passed over. A file held by two slots appears twice, so
    // the result also shows repeats.
    for (int i = 0; i < ASoundRegistry::kSlotCount; ++i)
      if (const ASample* sample = ASoundRegistry::Get()->GetSlot(i).sample)
        urls.emplace_back(sample->GetUrl().ToNarrow().GetText());
    return urls;
  }

  std::unique_ptr<FSDeviceMod> mod_;
  FixedVoiceHost host_;
  EVoiceResponses commands_;
  Session session_;
  View view_;
  VehiclePrototype prototype_{BLWString(u"mod:Prototypes/Vehicles/"), BLWString(u"v"), BLWString(u"v.zqp")};
  std::unique_ptr<EScene> scene_;
};

TEST_F(SelectionVoice, ASquadVehicleAnswersOnTheRadioWhileVoiceControlIsOn) {
  struct Case {
    bool voice;
    int32_t number;
    int type;
    std::vector<std::string> heard;
  };
  // On the radio the call's file number is four above the vehicle's number: 1 gives call05, 7
  // gives call11, 50 gives call54. The row of type 201 expects a second sound beside the call.
  // With voice control off the same vehicle answers with an acknowledgement file instead.
  const Case cases[] = {
      {true, 7, 8, {"mod:Audio/FX/voices/speech/Man/call11.wav"}},
      {true, 1, 8, {"mod:Audio/FX/voices/speech/Man/call05.wav"}},
      {true, 50, 201, {"mod:Audio/FX/voices/speech/Man/call54.wav", "mod:Audio/FX/Vehicles/lfk_sat_moving.wav"}},
      {false, 7, 8, {"mod:/Audio/fx/voices/Man/0/ack01.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + (c.voice ? " on the radio" : " by voice"));
    zq_voiceenabled.SetBool(c.voice);
    host_.time += 10.0f;  // past the silence after the last "select"
    Unit* vehicle = AddVehicle(c.number, c.type);
    // Samples from earlier rows may still hold their slots, so they are noted here and taken off
    // the list below.
    const std::vector<std::string> before = Playing();
    ASSERT_TRUE(scene_->Select(vehicle, true));
    std::vector<std::string> heard = Playing();
    // One entry is taken off for each earlier one, not every entry with that name, so a file
    // played once more would still count as heard.
    for (const std::string& url : before) heard.erase(std::find(heard.begin(), heard.end(), url));
    // Slot order says nothing about which sound began first, so both lists are sorted before they
    // are compared.
    std::sort(heard.begin(), heard.end());
    std::vector<std::string> expected = c.heard;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard, expected);
  }
}

TEST_F(SelectionVoice, NothingPlaysForAnAlreadySelectedOrSilentSelection) {
  zq_voiceenabled.SetBool(true);
  Unit* vehicle = AddVehicle(3);
  ASSERT_TRUE(scene_->Select(vehicle, false));  // without the acknowledge flag
  EXPECT_TRUE(Playing().empty());
  // The acknowledge flag is set this time, so the silence comes from the unit being selected
  // already.
  EXPECT_FALSE(scene_->Select(vehicle, true));  // already selected
  EXPECT_TRUE(Playing().empty());
  // Another player's selection is not answered on this machine.
  Unit* other = AddVehicle(4);
  // The active player is 0, so slot 1 belongs to someone else. The select itself succeeds, with
  // the acknowledge flag set; only the answer is left out.
  ASSERT_TRUE(scene_->SelectForPlayer(1, other, true));
  EXPECT_TRUE(Playing().empty());
}

TEST_F(SelectionVoice, OnlyTheFirstNewlySelectedUnitOfARectangleSpeaks) {
  zq_voiceenabled.SetBool(true);
  // Entities without a model are enough here: the units' positions project to (400, 300), (396,
  // 300) and (392, 300), all well inside the rectangle.
  eng::ModelEntity entities[3];
  Unit* already = AddVehicle(1);
  already->mEntity = &entities[0];
  Unit* first = AddVehicle(2);
  first->mEntity = &entities[1];
  first->mPosition = {1000.0f, 10.0f, 0.0f};
  Unit* second = AddVehicle(3);
  second->mEntity = &entities[2];
  second->mPosition = {1000.0f, 20.0f, 0.0f};
  // Selected without an answer, so that a call05 in the list at the end could only come from the
  // rectangle.
  ASSERT_TRUE(scene_->Select(already, false));
  // True, because one unit in the rectangle was selected before.
  EXPECT_TRUE(scene_->SelectInRectangle(300, 200, 500, 400));
  EXPECT_TRUE(first->IsSelected());
  EXPECT_TRUE(second->IsSelected());
  // call06 belongs to vehicle 2, the first one newly selected. Vehicle 1 comes before it but was
  // selected already, and vehicle 3 is selected in silence.
  EXPECT_EQ(Playing(), (std::vector<std::string>{"mod:Audio/FX/voices/speech/Man/call06.wav"}));
  // The entities are locals and end with this function, before TearDown destroys the scene, so the
  // units have to let go of them here.
  for (Unit* unit : {already, first, second}) unit->mEntity = nullptr;
}

}  // namespace
