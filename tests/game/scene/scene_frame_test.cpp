// The scene's frame update and its whole-scene passes, headless, with a fake clock and fake
// session, editor, HUD, mission and renderer: the objects' per-frame step and its cap, the
// time-of-day event, the stop for lobby kinds, the autosave, the editor's display flags, the
// occlusion levels, the decal groups, the minimap extent, showing objects by identifier, the
// pause test and the picking collection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/entity.h"
#include "game/actors/decal.h"
#include "game/actors/waiting_point.h"
#include "game/objects/generic_object.h"
#include "game/scene/actor_classes.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/recording_console.h"

// The game session owns these; the tests stand in for it.
BLCVar zq_gamespeed("zq_gamespeed", 1.0f);
// Together with the game speed this sets the longest object step, 1 / (speed * ticks per second):
// 0.05 s at speed 1 with 20 ticks.
BLCVar zq_tickspersecond("zq_tickspersecond", 20);

namespace {

// Time stands still until a test moves it, and occlusion answers come from a list of hidden
// owners, so no renderer is needed.
class Clock : public SceneApplication {
 public:
  uint32_t GetTickCount() const override { return now; }
  bool HasOcclusionQueries() const override { return pool; }
  // Only the owner is compared and the box is ignored, so a test decides what is hidden by listing
  // the unit itself.
  bool QueryOccluded(const void* owner, const eng::Vec3&, const eng::Vec3&) override {
    ++queries;
    for (const void* hidden : occluded)
      if (hidden == owner) return true;
    return false;
  }
  uint32_t now = 1000;
  bool pool = true;
  std::vector<const void*> occluded;
  int queries = 0;
};

// The defaults describe a plain running game of kind 0 without peers. A test changes only the
// answer it is about.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return exists; }
  int GetSessionKind() const override { return kind; }
  bool IsHostingPeers() const override { return hosting; }
  bool IsRunning() const override { return running; }
  bool IsPaused() const override { return paused; }
  bool IsPauseOverridden() const override { return overridden; }
  bool exists = true;
  int kind = 0;
  bool hosting = false;
  bool running = true;
  bool paused = false;
  bool overridden = false;
};

class Events : public SceneNetEvents {
 public:
  void QueueTimeOfDay(int32_t hour, int32_t minute, int32_t second) override {
    sent.push_back(std::to_string(hour) + ":" + std::to_string(minute) + ":" + std::to_string(second));
  }
  std::vector<std::string> sent;
};

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return exists; }
  uint32_t GetDisplayFlags() const override { return flags; }
  bool IsAutosaveOn() const override { return autosave; }
  // The URL is recorded before the result is given, so `saves` counts attempts, failed ones
  // included.
  bool SaveMap(const char16_t* url) override {
    saves.push_back(BLWString(url).ToNarrow().GetText());
    return saveWorks;
  }
  void UpdateCamera() override { ++cameraSteps; }
  int GetPauseCount() const override { return pauses; }
  void OnActorRemoved(Actor*) override {}
  bool exists = false;
  uint32_t flags = 0;
  bool autosave = false;
  bool saveWorks = true;
  std::vector<std::string> saves;
  int cameraSteps = 0;
  int pauses = 0;
};

class Hud : public SceneHud {
 public:
  void SetMinimapArea(float a, float b, float c, float d) override { area = {a, b, c, d}; }
  std::vector<float> area;
};

class Mission : public SceneMission {
 public:
  bool Exists() const override { return exists; }
  bool IsCutSceneRunning() const override { return cutScene; }
  bool exists = false;
  bool cutScene = false;
};

// A game object that records its frame steps and ticks and answers the unit questions.
class Unit : public EGenericObject {
 public:
  explicit Unit(uint32_t kind) : EGenericObject(kind, nullptr) {}
  void UpdateStaticFlag() override { mStaticObject = false; }
  // The step is recorded without moving the unit. An empty list therefore means that the scene
  // made no step at all.
  void Interpolate(float dt) override { steps.push_back(dt); }
  // This and ClientTick share one counter, so a test need not know which of the two the scene
  // calls.
  bool Tick() override {
    ++ticks;
    return true;
  }
  bool ClientTick() override {
    ++ticks;
    return true;
  }
  bool IsCivil() const override { return civil; }
  bool IsWrecked() const override { return wrecked; }
  float GetEnergy() const override { return energy; }
  float GetMaxEnergy() const override { return 100.0f; }
  int GetRoleType() const override { return role; }
  int GetInjuryState() const override { return injury; }
  int GetVehicleFunctionType() const override { return functionType; }
  std::vector<float> steps;
  int ticks = 0;
  bool civil = false;
  bool wrecked = false;
  // This and the defaults around it let a unit take part in the occlusion passes. The occlusion
  // cases spoil one of them at a time to make it drop out.
  float energy = 100.0f;
  int role = 2;
  int injury = 0;
  int functionType = 0;
};

// Runs a whole scene against fakes. Seams and console variables are global, so they are set afresh
// for each test and the seams are cleared afterwards.
class SceneFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    BLSetConsole(&console_);
    SetSceneApplication(&clock_);
    SetSceneGameSession(&session_);
    SetSceneNetEvents(&events_);
    SetSceneEditor(&editor_);
    SetSceneHud(&hud_);
    SetSceneMission(&mission_);
    zq_gamespeed.SetFloat(1.0f);
    zq_tickspersecond.SetInt(20);
    // Built last, so that the scene finds the fakes in place from its constructor on.
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    // Tests lend units entities that live in the test body or the fixture, and those in a test
    // body are already destroyed here. The pointers are cleared before the scene goes, so `units_`
    // may hold only units that still exist.
    for (Unit* unit : units_) unit->mEntity = nullptr;
    // The scene is destroyed while the fakes are still installed, since removing its actors can
    // call them.
    scene_.reset();
    SetSceneApplication(nullptr);
    SetSceneGameSession(nullptr);
    SetSceneNetEvents(nullptr);
    SetSceneEditor(nullptr);
    SetSceneHud(nullptr);
    SetSceneMission(nullptr);
    BLSetConsole(nullptr);
  }
  // The unit is handed to the scene and the pointer returned is only for looking at it. It starts
  // at the origin as a player unit, which the occlusion tests rely on.
  Unit* AddUnit(uint32_t kind, const char* name = "") {
    auto* unit = new Unit(kind);
    unit->SetName(BLWString(name));
    unit->mPlayerUnit = true;
    unit->mPosition = {0.0f, 0.0f, 0.0f};
    scene_->AddActor(unit, false);
    units_.push_back(unit);
    return unit;
  }
  // One frame `ms` milliseconds after the previous one.
  void Frame(uint32_t ms) {
    // The clock moves before the update, so the scene sees the elapsed time in this very frame.
    // Frame(0) is an update in which no time passes.
    clock_.now += ms;
    scene_->Update();
  }

  testsupport::RecordingConsole console_;
  Clock clock_;
  Session session_;
  Events events_;
  Editor editor_;
  Hud hud_;
  Mission mission_;
  std::unique_ptr<EScene> scene_;
  std::vector<Unit*> units_;
};

// --- The objects' per-frame step ---

TEST_F(SceneFrame, ObjectStepIsCappedAtOneGameTick) {
  // The step is the smaller of the frame time and 1 / (speed * ticks). At speed 3 with 20 ticks, a
  // frame of 1000 ms gives 1/60 s; with 10 ticks the limit is 0.1 s, so 80 ms pass in full.
  struct Case {
    float speed;
    int ticks;
    uint32_t ms;
    float expected;
  };
  const Case cases[] = {
      {1.0f, 20, 200, 0.05f},        // a slow frame advances by one tick only
      {1.0f, 20, 10, 0.01f},         // a fast frame by its own time
      {2.0f, 20, 200, 0.025f},       // double speed halves the tick
      {3.0f, 20, 1000, 1.0f / 60.0f},
      {1.0f, 10, 80, 0.08f},
  };
  Unit* unit = AddUnit(AK_PERSON);
  Frame(0);  // the first frame starts the clocks
  for (const Case& c : cases) {
    zq_gamespeed.SetFloat(c.speed);
    zq_tickspersecond.SetInt(c.ticks);
    unit->steps.clear();
    Frame(c.ms);
    // Exactly one step, so the time beyond the limit is dropped and not made up in further steps.
    ASSERT_EQ(unit->steps.size(), 1u) << c.ms;
    EXPECT_FLOAT_EQ(unit->steps[0], c.expected) << c.speed << " " << c.ticks << " " << c.ms;
  }
  // No time passed: no step.
  unit->steps.clear();
  Frame(0);
  EXPECT_TRUE(unit->steps.empty());
}

TEST_F(SceneFrame, ObjectsStepOnlyWhileTheSessionRuns) {
  Unit* unit = AddUnit(AK_VEHICLE);
  Frame(0);
  session_.running = false;
  Frame(50);
  EXPECT_TRUE(unit->steps.empty());
  // Running again, the time while stopped is not made up.
  session_.running = true;
  // Had the 50 ms been kept, the step would be 0.07 s cut to the limit of 0.05, not 0.02.
  Frame(20);
  ASSERT_EQ(unit->steps.size(), 1u);
  EXPECT_FLOAT_EQ(unit->steps[0], 0.02f);
}

TEST_F(SceneFrame, AMapShownWithoutSessionStepsItsObjects) {
  // The game opened with a map and no session (and no editor) is a running game.
  session_.exists = false;
  Unit* unit = AddUnit(AK_PERSON);
  Frame(0);
  Frame(30);
  ASSERT_EQ(unit->steps.size(), 1u);
  EXPECT_FLOAT_EQ(unit->steps[0], 0.03f);
  // In the editor the objects get the editor's refresh (a step of 0 for plain objects) instead.
  editor_.exists = true;
  unit->steps.clear();
  Frame(30);
  EXPECT_TRUE(unit->steps.empty());
}

// --- Time of day for the peers ---

TEST_F(SceneFrame, TimeOfDayIsSentWhenAMinuteHasPassedTheNearWayRound) {
  session_.hosting = true;
  // The first frame may already send a time, so the list is emptied before the sequence that is
  // counted.
  Frame(0);
  events_.sent.clear();
  // Past midnight: 23:59:30 to 00:00:40 is 70 seconds.
  scene_->mFrameState.lastSentTime = SceneTime{23, 59, 30};
  // The clock is set directly and the 10 ms frames are too short to move it by a second, so the
  // differences are exact.
  scene_->SetTimeOfDay(0, 0, 40);
  Frame(10);
  ASSERT_EQ(events_.sent.size(), 1u);
  EXPECT_EQ(events_.sent[0], "0:0:40");
  // Set back ten minutes: nothing until the clock is a minute past the last sent time.
  const struct {
    SceneTime time;
    size_t sent;
  } steps[] = {
      {{23, 50, 40}, 1}, {{0, 0, 40}, 1}, {{0, 1, 39}, 1}, {{0, 1, 40}, 2},
  };
  // After sending 0:00:40, a clock at 23:50:40 is ten minutes behind, not almost a day ahead. At
  // 0:01:39 the gap is 59 s and nothing is sent; at 0:01:40 it is 60 s and the second event goes
  // out.
  for (const auto& step : steps) {
    scene_->SetTimeOfDay(step.time.hour, step.time.minute, step.time.second);
    Frame(10);
    EXPECT_EQ(events_.sent.size(), step.sent) << step.time.hour << ":" << step.time.minute << ":" << step.time.second;
  }
}

TEST_F(SceneFrame, OnlyAHostWithPeersSendsTheTime) {
  // Ten hours after the last sent 0:00:00 (more than twelve would be the other way round).
  scene_->SetTimeOfDay(10, 0, 0);
  // Frames without peers must not mark the time as sent, or the first frame as a host would have
  // nothing to send.
  Frame(0);
  Frame(10);
  EXPECT_TRUE(events_.sent.empty());
  session_.hosting = true;
  Frame(10);
  EXPECT_EQ(events_.sent.size(), 1u);
}

// --- Lobby kinds ---

TEST_F(SceneFrame, LobbyKindsStopAfterTheFirstStep) {
  editor_.exists = true;  // the editor's camera step shows the first step ran
  Unit* unit = AddUnit(AK_PERSON);
  for (int kind = 0; kind <= 12; ++kind) {
    // The kinds 1, 2, 4, 5, 7 and 8 stop after the first step. In those the camera still moves but
    // the unit does not tick.
    const bool runs = kind == 0 || kind == 3 || kind == 6 || kind == 9 || kind == 10 || kind == 11 || kind == 12;
    session_.kind = kind;
    unit->ticks = 0;
    const int cameraSteps = editor_.cameraSteps;
    Frame(10);
    EXPECT_EQ(editor_.cameraSteps, cameraSteps + 1) << kind;
    EXPECT_EQ(unit->ticks, runs ? 1 : 0) << kind;
  }
}

// --- Autosave ---

TEST_F(SceneFrame, AutosaveEveryTenMinutesAndRestartedBySwitching) {
  editor_.exists = true;
  editor_.autosave = true;
  session_.exists = false;
  Frame(0);
  // The interval has to be exceeded, not just reached, so one more millisecond triggers the save.
  // The next interval is counted from that save.
  Frame(600000);  // exactly 600 s: not yet
  EXPECT_TRUE(editor_.saves.empty());
  Frame(1);
  ASSERT_EQ(editor_.saves.size(), 1u);
  EXPECT_EQ(editor_.saves[0], "mod:/Maps/autosave.zqm");
  EXPECT_EQ(console_.Count("Autosave map to mod:/Maps/autosave.zqm done!"), 1);
  Frame(600000);
  EXPECT_EQ(editor_.saves.size(), 1u);
  Frame(1);
  EXPECT_EQ(editor_.saves.size(), 2u);
  // Off and on again: the interval starts anew from the moment it was off.
  Frame(300000);
  editor_.autosave = false;
  // A frame with the switch off moves the start of the interval to now. The 300 s from before no
  // longer count, or the 599 s frame below would already save; 599000 + 1001 ms is the first total
  // above 600 s.
  Frame(200000);
  editor_.autosave = true;
  Frame(599000);
  EXPECT_EQ(editor_.saves.size(), 2u);
  Frame(1001);
  EXPECT_EQ(editor_.saves.size(), 3u);
}

TEST_F(SceneFrame, AFailedAutosaveSaysSoAndIsTriedAgainLater) {
  editor_.exists = true;
  editor_.autosave = true;
  editor_.saveWorks = false;
  session_.exists = false;
  Frame(0);
  // A failed attempt restarts the interval just as a successful one does. A second later nothing
  // is tried, which keeps a failing save from being repeated every frame.
  Frame(600001);
  ASSERT_EQ(editor_.saves.size(), 1u);
  EXPECT_EQ(console_.Count("done!"), 0);
  EXPECT_EQ(console_.Count("?Autosave map to mod:/Maps/autosave.zqm failed"), 1);
  Frame(1000);
  EXPECT_EQ(editor_.saves.size(), 1u);
  editor_.saveWorks = true;
  Frame(600000);
  EXPECT_EQ(editor_.saves.size(), 2u);
  EXPECT_EQ(console_.Count("done!"), 1);
}

// The autosave switch alone is not enough: the editor has to exist.
TEST_F(SceneFrame, NoAutosaveOutsideTheEditor) {
  editor_.autosave = true;
  Frame(0);
  Frame(700000);
  EXPECT_TRUE(editor_.saves.empty());
}

// --- Editor display flags ---

TEST_F(SceneFrame, DisplayFlagsHideByKindAndName) {
  struct Case {
    uint32_t kind;
    const char* name;
    uint32_t flags;
    bool hidden;
  };
  const Case cases[] = {
      {AK_PERSON, "", 0x10, true},          {AK_PERSON, "", 0x20, false},
      {AK_VEHICLE, "", 0x20, true},         {AK_HOUSE, "", 0x40, true},
      {AK_OPEN_HOUSE, "", 0x40, true},      {AK_OBJECT, "", 0x80, true},
      {AK_OBJECT, "", 0x40, false},         {AK_OBJECT, "s1_tree", 0x100000, true},
      {AK_OBJECT, "S1tree", 0x100000, true}, {AK_OBJECT, "s1", 0x80000000, false},
      {AK_VEHICLE, "S2car", 0x80000000, true}, {AK_VEHICLE, "s2car", 0x100000, false},
      {AK_PERSON, "xs1", 0x100000, false},  {AK_PERSON, "s", 0x100000, false},
  };
  for (const Case& c : cases) {
    Unit unit(c.kind);
    unit.SetName(BLWString(c.name));
    EXPECT_EQ(EScene::IsHiddenByDisplayFlags(unit, c.flags), c.hidden) << c.kind << " '" << c.name << "' " << c.flags;
  }
}

TEST_F(SceneFrame, TheEditorShowsAgainOnlyWhatItsFlagsHid) {
  editor_.exists = true;
  session_.exists = false;
  Unit* s1 = AddUnit(AK_OBJECT, "s1_bush");
  Unit* s2 = AddUnit(AK_OBJECT, "s2_bush");
  Unit* other = AddUnit(AK_OBJECT, "crate");
  other->Hide();  // hidden by a script, not by the flags
  // Changing the flags from one prefix to the other must show s1 and hide s2 in the same frame.
  // The scene has to know which objects it hid itself, or clearing the flags would also bring back
  // the crate.
  editor_.flags = 0x100000;
  Frame(10);
  EXPECT_TRUE(s1->IsHidden());
  EXPECT_FALSE(s2->IsHidden());
  editor_.flags = 0x80000000;
  Frame(10);
  EXPECT_FALSE(s1->IsHidden());
  EXPECT_TRUE(s2->IsHidden());
  EXPECT_TRUE(other->IsHidden());
  editor_.flags = 0;
  Frame(10);
  EXPECT_FALSE(s2->IsHidden());
  EXPECT_TRUE(other->IsHidden());
}

// --- Occlusion ---

class SceneOcclusion : public SceneFrame {
 protected:
  // Units stand at the origin, inside this area. Without it they would not count as visible in the
  // grid and would be left out of the occlusion passes.
  void SetUp() override {
    SceneFrame::SetUp();
    // The grid sees the area round the origin.
    scene_->mGrid.UpdateVisibleArea({-1000.0f, 1000.0f, 0.0f, 1.0f}, {1000.0f, 1000.0f, 0.0f, 1.0f},
                                    {1000.0f, -1000.0f, 0.0f, 1.0f}, {-1000.0f, -1000.0f, 0.0f, 1.0f});
  }
  // The units share one entity. That does no harm, as the fake tells them apart by the owner
  // pointer.
  Unit* AddSquadUnit(uint32_t kind) {
    Unit* unit = AddUnit(kind);
    unit->mEntity = &entity_;
    return unit;
  }
  eng::Entity entity_;
};

// The level rises by one for each hidden pass up to 4 and falls by one for a visible pass. The
// technique is rebuilt only on entering or leaving 4, so a unit that flickers at the lower levels
// costs nothing.
TEST_F(SceneOcclusion, FourHiddenPassesSwitchTheTechniqueAndOneVisiblePassSwitchesBack) {
  Unit* vehicle = AddSquadUnit(AK_VEHICLE);
  ASSERT_TRUE(vehicle->IsGridVisible());
  clock_.occluded = {vehicle};
  const int rebuilds = vehicle->GetTechniqueRebuildCount();
  for (int pass = 1; pass <= 4; ++pass) {
    scene_->UpdateOcclusion();
    EXPECT_EQ(vehicle->mOcclusionLevel, pass);
    EXPECT_EQ(vehicle->GetTechniqueRebuildCount(), rebuilds + (pass == 4 ? 1 : 0)) << pass;
  }
  // The vector holds the unit's centre while the switched technique is in use and gets -65500 in x
  // when it is switched back.
  EXPECT_FLOAT_EQ(vehicle->mAuxVector2.x, vehicle->GetCenter().x);
  scene_->UpdateOcclusion();  // a fifth hidden pass stays at 4
  EXPECT_EQ(vehicle->mOcclusionLevel, 4);
  EXPECT_EQ(vehicle->GetTechniqueRebuildCount(), rebuilds + 1);
  clock_.occluded.clear();
  scene_->UpdateOcclusion();
  EXPECT_EQ(vehicle->mOcclusionLevel, 3);
  EXPECT_EQ(vehicle->GetTechniqueRebuildCount(), rebuilds + 2);
  EXPECT_FLOAT_EQ(vehicle->mAuxVector2.x, -65500.0f);
}

TEST_F(SceneOcclusion, AUnitThatStopsTakingPartDropsToZeroWithOneRefresh) {
  struct Case {
    const char* what;
    uint32_t kind;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(Unit&);
  };
  const Case cases[] = {
      {"energy at 10 %", AK_VEHICLE, [](Unit& u) { u.energy = 10.0f; }},
      {"wrecked", AK_VEHICLE, [](Unit& u) { u.wrecked = true; }},
      {"civil", AK_VEHICLE, [](Unit& u) { u.civil = true; }},
      {"injured", AK_PERSON, [](Unit& u) { u.injury = 1; }},
      {"not a squad member", AK_PERSON, [](Unit& u) { u.role = 1; }},
      {"no unit flag", AK_PERSON, [](Unit& u) { u.mPlayerUnit = false; }},
  };
  for (const Case& c : cases) {
    Unit* unit = AddSquadUnit(c.kind);
    // The unit stays listed as hidden after the change. The fall to 0 must therefore come from the
    // unit no longer qualifying; a visible pass would only take it from 4 to 3.
    clock_.occluded = {unit};
    for (int pass = 0; pass < 4; ++pass) scene_->UpdateOcclusion();
    ASSERT_EQ(unit->mOcclusionLevel, 4) << c.what;
    const int rebuilds = unit->GetTechniqueRebuildCount();
    c.change(*unit);
    scene_->UpdateOcclusion();
    EXPECT_EQ(unit->mOcclusionLevel, 0) << c.what;
    EXPECT_EQ(unit->GetTechniqueRebuildCount(), rebuilds + 1) << c.what;
    // At level 0 another pass finds nothing to undo, so it must not rebuild again.
    scene_->UpdateOcclusion();
    EXPECT_EQ(unit->GetTechniqueRebuildCount(), rebuilds + 1) << c.what;
    // The borrowed entity is released before the unit leaves the scene. The unit then has to leave
    // `units_` too, since TearDown writes to the units listed there.
    unit->mEntity = nullptr;
    scene_->RemoveActor(unit);
    std::erase(units_, unit);
  }
}

// Six passes would be more than enough to reach 4. The cut scene holds the level by its own answer
// here, as `mission_.exists` stays false.
TEST_F(SceneOcclusion, NothingIsOccludedDuringACameraMoveOrACutScene) {
  Unit* person = AddSquadUnit(AK_PERSON);
  clock_.occluded = {person};
  CameraPoint move;
  for (int holdKind = 0; holdKind < 2; ++holdKind) {
    scene_->mActiveCameraMove = holdKind == 0 ? &move : nullptr;
    mission_.cutScene = holdKind == 1;
    for (int pass = 0; pass < 6; ++pass) scene_->UpdateOcclusion();
    EXPECT_EQ(person->mOcclusionLevel, 0) << holdKind;
  }
  // The move is a local object, so the scene must let go of it before the test ends. The level
  // then rises to 1, which shows that only the two holds had kept it at 0.
  scene_->mActiveCameraMove = nullptr;
  mission_.cutScene = false;
  scene_->UpdateOcclusion();
  EXPECT_EQ(person->mOcclusionLevel, 1);
  // Without a query pool nothing changes.
  clock_.pool = false;
  // The unit is still listed as hidden, but without queries the level neither rises nor falls back
  // to 0.
  scene_->UpdateOcclusion();
  EXPECT_EQ(person->mOcclusionLevel, 1);
}

// --- Landing stages and the selection ---

// A selected boat shows the catchment markers of the landing stages it may use; whether a stage
// is in use at all stays the map's: the boat commands and actions ask the active flag, with or
// without a boat selected.
TEST_F(SceneFrame, TheSelectionShowsLandingStagesWithoutSwitchingThemOnOrOff) {
  struct Stage {
    int32_t type;
    bool active;
  };
  const Stage stages[] = {{WaitingPoint::WT_TFMB_LANDING, true}, {WaitingPoint::WT_FMB_LANDING, true},
                          {WaitingPoint::WT_TFMB_LANDING, false}, {WaitingPoint::WT_FMB_LANDING, false}};
  // The order follows `stages`, so the same index finds a stage's settings and its point. The
  // scene gets the points through AddActor, and the test does not delete them.
  std::vector<WaitingPoint*> points;
  for (const Stage& stage : stages) {
    auto* point = new WaitingPoint(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 300.0f);
    point->SetType(stage.type);
    point->SetActive(stage.active);
    scene_->AddActor(point, false);
    points.push_back(point);
  }
  Unit* boat = AddUnit(AK_VEHICLE, "boat");
  // Function type 12 makes the unit count as a boat for the landing stages.
  boat->functionType = 12;
  Frame(0);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i]->mActive, stages[i].active) << "nothing selected, stage " << i;
    EXPECT_FALSE(points[i]->mMarkersShown) << "nothing selected, stage " << i;
  }
  ASSERT_TRUE(scene_->SelectForPlayer(EScene::GetActivePlayer(), boat, false));
  Frame(50);
  for (size_t i = 0; i < points.size(); ++i) {
    // The active flag must be unchanged after the selection. Only the markers react, and a stage
    // that is not in use shows none even for a boat that could use it.
    EXPECT_EQ(points[i]->mActive, stages[i].active) << "a boat selected, stage " << i;
    // The boat uses both kinds (it anchors at either and is taken up at the transporter's slip):
    // the stages in use show their markers.
    EXPECT_EQ(points[i]->mMarkersShown, stages[i].active) << "a boat selected, stage " << i;
  }
}

// --- Minimap, visibility lists, pause, camera ---

TEST(SceneMinimap, RectangleFromTileCounts) {
  struct Case {
    int a, b;
    float expected[4];
  };
  const Case cases[] = {
      {4, 4, {4096.0f, 4096.0f, -4096.0f, -4096.0f}},
      {3, 3, {4096.0f, 2048.0f, -2048.0f, -4096.0f}},
      {0, 0, {0.0f, 0.0f, 0.0f, 0.0f}},
      {2, 5, {2048.0f, 4096.0f, -2048.0f, -6144.0f}},
  };
  for (const Case& c : cases) {
    float area[4];
    EScene::MinimapArea(c.a, c.b, area);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(area[k], c.expected[k]) << c.a << " " << c.b << " " << k;
  }
}

TEST_F(SceneFrame, MinimapAreaReachesTheHud) {
  scene_->UpdateMinimapArea();
  // The fake's list is empty until the scene calls it, so the size alone shows that the area
  // arrived.
  ASSERT_EQ(hud_.area.size(), 4u);
}

TEST_F(SceneFrame, ShowingAListSkipsUnknownIdentifiers) {
  Unit* a = AddUnit(AK_OBJECT);
  Unit* b = AddUnit(AK_OBJECT);
  // The unknown identifier stands between two known ones, so b is hidden only if the list is
  // carried on after the gap.
  scene_->SetObjectsVisible({a->GetId(), 9999, b->GetId()}, false);
  EXPECT_TRUE(a->IsHidden());
  EXPECT_TRUE(b->IsHidden());
  scene_->SetObjectsVisibleWithEffects({9999, b->GetId()}, true);
  // The object a was not in the second list and must keep its state.
  EXPECT_TRUE(a->IsHidden());
  EXPECT_FALSE(b->IsHidden());
}

// Three causes can pause the scene, each needing its owner to exist: a paused session that is not
// overridden, a mission with a running cut scene, and an editor with a pause count above 0. A cut
// scene without a mission, or three editor pauses without an editor, must not count.
TEST_F(SceneFrame, IsPausedTable) {
  struct Case {
    bool session, paused, overridden, mission, cutScene, editor;
    int editorPauses;
    bool expected;
  };
  const Case cases[] = {
      {true, true, false, false, false, false, 0, true},   {true, true, true, false, false, false, 0, false},
      {true, false, false, true, true, false, 0, true},    {true, false, false, false, true, false, 0, false},
      {true, false, false, true, false, false, 0, false},  {false, true, false, false, false, true, 1, true},
      {false, false, false, false, false, true, 0, false}, {false, false, false, false, false, false, 3, false},
  };
  for (const Case& c : cases) {
    session_.exists = c.session;
    session_.paused = c.paused;
    session_.overridden = c.overridden;
    mission_.exists = c.mission;
    mission_.cutScene = c.cutScene;
    editor_.exists = c.editor;
    editor_.pauses = c.editorPauses;
    // The message is the row's index in the table, taken from the distance between the pointers.
    EXPECT_EQ(scene_->IsPaused(), c.expected) << &c - cases;
  }
  editor_.exists = false;
}

TEST_F(SceneFrame, MarkCameraChangedIsReportedOnce) {
  ASSERT_NE(scene_->mCamera, nullptr);
  // Clears a mark that may be left from building the scene, so the next answer can come only from
  // MarkCameraChanged.
  scene_->mCamera->ConsumeChanged();
  scene_->MarkCameraChanged();
  EXPECT_TRUE(scene_->mCamera->ConsumeChanged());
  EXPECT_FALSE(scene_->mCamera->ConsumeChanged());
}

// --- Picking ---

TEST_F(SceneFrame, MoreThanTenThousandPickableEntitiesAreAllCollected) {
  // Created at full size, so the addresses given to the units stay valid.
  std::vector<eng::Entity> entities(10050);
  scene_->mGrid.UpdateVisibleArea({-1000.0f, 1000.0f, 0.0f, 1.0f}, {1000.0f, 1000.0f, 0.0f, 1.0f},
                                  {1000.0f, -1000.0f, 0.0f, 1.0f}, {-1000.0f, -1000.0f, 0.0f, 1.0f});
  std::vector<eng::Entity*> collected;
  // With nothing to pick, the collection answers false instead of reporting an empty success.
  EXPECT_FALSE(scene_->CollectPickableEntities(collected));
  for (eng::Entity& entity : entities) {
    Unit* unit = AddUnit(AK_VEHICLE);
    unit->mEntity = &entity;
    unit->SetBox({-10.0f, -10.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
    // AddActor entered the unit before it had this box. It is taken out and added again so that
    // the grid files it by its new extent.
    scene_->mGrid.RemoveObject(unit, true);
    scene_->mGrid.AddObject(unit);
  }
  // Room for 10000 is less than the 10050 entities, so the list has to grow; a collection that
  // stopped at its capacity would lose 50.
  collected.reserve(10000);
  ASSERT_TRUE(scene_->CollectPickableEntities(collected));
  EXPECT_EQ(collected.size(), entities.size());
  // The grid lends out its result list, which must be given back or the next query would find it
  // in use.
  EXPECT_FALSE(scene_->mGrid.mResultsInUse);
  // The units leave the grid while their entities still exist, as those are destroyed at the end
  // of this test, before TearDown clears the pointers.
  for (Unit* unit : units_) scene_->mGrid.RemoveObject(unit, true);
}

}  // namespace

namespace {

// --- Decal groups ---

TEST_F(SceneFrame, DecalsWithinTheMarginShareOneVisibilityObject) {
  // Position and size are set before the mesh is built. The box is then fixed by hand to 50 on
  // either side of x, and the decal is entered in the grid again so that it is found by that box.
  auto addDecal = [&](float x) {
    auto* decal = new EDecal();
    decal->SetPosition({x, 0.0f, 0.0f, 1.0f});
    decal->SetWidth(100.0f);
    decal->SetHeight(100.0f);
    decal->BuildMesh();
    scene_->AddActor(decal, false);
    decal->SetBox({x - 50.0f, -50.0f, -10.0f}, {x + 50.0f, 50.0f, 10.0f});
    scene_->mGrid.RemoveObject(decal, true);
    scene_->mGrid.AddObject(decal);
    return decal;
  };
  EDecal* first = addDecal(0.0f);
  // The first box ends at 50 and this one begins at 350, a gap of 300 that must still join them.
  // The third begins at 4950, 4500 past the end of this one, and must stay apart.
  EDecal* second = addDecal(400.0f);
  EDecal* alone = addDecal(5000.0f);
  scene_->GroupDecals();
  EXPECT_NE(first->GetVisibilityObject(), 0);
  EXPECT_EQ(second->GetVisibilityObject(), first->GetVisibilityObject());
  EXPECT_NE(alone->GetVisibilityObject(), first->GetVisibilityObject());
  EXPECT_EQ(first->GetVisibilityTestFlags(), EScene::kDecalGroupTestFlags);
  // A decal on its own gets the same test flags as one that shares a group.
  EXPECT_EQ(alone->GetVisibilityTestFlags(), EScene::kDecalGroupTestFlags);
  // The group's box, relative to the first decal, covers both.
  EXPECT_LE(first->GetVisibilityBoxMin().x, -49.0f);
  // The boxes together run from -50 to 450 and the first decal lies at 0, so relative to it the
  // numbers are the same; the limits leave 1 for rounding.
  EXPECT_GE(first->GetVisibilityBoxMax().x, 449.0f);
  EXPECT_FALSE(scene_->mGrid.mResultsInUse);
}

}  // namespace
