/*
 * Supplies a mission that logs its callbacks as text, and a fixture that builds the scene and game
 * session it runs in. Callbacks append colon-separated entries to one list in the order they
 * arrive, so a test can check both content and sequence. The fixture advances time through its own
 * host clock, and its helpers put units and triggers into the scene and its grid.
 */
#include "tests/game/missions/mission_fixture.h"

#include "baselib/console.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"

namespace missiontest {

namespace {

// A null object becomes "-", so an entry keeps its field count, as in "collision:crate:-".
std::string MissionFixtureName(const EGenericObject* object) {
  return object != nullptr ? std::string(object->GetName().GetText()) : std::string("-");
}

}  // namespace

// The flag belongs to the test and must outlive the mission; it shows when the mission is really
// destroyed.
RecordingMission::~RecordingMission() {
  if (alive != nullptr) *alive = false;
}

void RecordingMission::OnTrigger(const char* triggerName, EGenericObject* object) {
  calls.push_back(std::string("trigger:") + triggerName + ":" + MissionFixtureName(object));
}

bool RecordingMission::OnObjectIgnited(EGenericObject* object) {
  calls.push_back("ignited:" + MissionFixtureName(object));
  return true;
}

bool RecordingMission::OnObjectExtinguished(EGenericObject* object) {
  calls.push_back("extinguished:" + MissionFixtureName(object));
  return true;
}

// The player number is the last field: unit "tank" and player 2 give "deselect:tank:2".
bool RecordingMission::IsDeselectionAllowed(EGenericObject* unit, int player) {
  calls.push_back("deselect:" + MissionFixtureName(unit) + ":" + std::to_string(player));
  return true;
}

void RecordingMission::OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                                   const eng::Vec4& normal, float force) {
  (void)point;
  (void)normal;
  (void)force;
  calls.push_back("collision:" + MissionFixtureName(first) + ":" + MissionFixtureName(second));
}

void RecordingMission::UpdateTriggers() {
  ++triggerUpdates;
  EMission::UpdateTriggers();
}

// While endFromObjectives stays set, each call requests the end again and logs another entry.
int32_t RecordingMission::UpdateObjectives() {
  ++objectiveCalls;
  if (endFromObjectives) {
    RequestEnd(endLoadsMap);
    // The mission's own state is still used after the request: it must still be alive.
    calls.push_back("end requested");
  }
  return objectives;
}

void RecordingMission::OnPersonArrived(EPerson* person) {
  calls.push_back("arrived:" + MissionFixtureName(person));
}

void MissionFixture::SetUp() {
  BLSetConsole(&console_);
  SetSessionHost(&host_);
  zq_gamespeed.SetFloat(1.0f);
  Trigger::RegisterClass();
  scene_ = std::make_unique<EScene>(false);
  game_ = std::make_unique<Game>();
}

// The game goes before the scene, and the host and console are detached last because both are
// fixture members that the globals would otherwise still point to.
void MissionFixture::TearDown() {
  game_.reset();
  scene_.reset();
  zq_gamespeed.SetFloat(1.0f);
  SetSessionHost(nullptr);
  BLSetConsole(nullptr);
}

NamedUnit* MissionFixture::AddUnit(uint32_t kind, const char* name, float x, float y) {
  auto* unit = new NamedUnit(kind);
  unit->SetName(BLString(name).ToWide());
  auto* added = static_cast<NamedUnit*>(scene_->AddActor(unit, false));
  SceneGrid* grid = Actor::GetSceneGrid();
  // The unit leaves the grid while its box changes and is added again with the final one; x=100,
  // y=200 gives (90,190,0) to (110,210,50).
  if (grid != nullptr) grid->RemoveObject(added, true);
  added->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
  if (grid != nullptr) grid->AddObject(added);
  return added;
}

Trigger* MissionFixture::AddTrigger(const char* name, int32_t filterBits, float x, float y, float size) {
  auto* trigger = static_cast<Trigger*>(scene_->CreateTrigger());
  if (trigger == nullptr) return nullptr;
  trigger->SetName(BLString(name).ToWide());
  trigger->mFlags = filterBits;
  Polygon& polygon = *trigger->mPolygon;
  polygon.mRecordUndo = false;
  polygon.Clear();
  for (const eng::Vec3& p : {eng::Vec3{x, y, 0.0f}, eng::Vec3{x + size, y, 0.0f}, eng::Vec3{x + size, y + size, 0.0f},
                             eng::Vec3{x, y + size, 0.0f}})
    polygon.AddPoint(p, false);
  SceneGrid* grid = Actor::GetSceneGrid();
  if (grid != nullptr) grid->RemoveObject(trigger, true);
  // The box is derived from the polygon, so all four corners must be in place first.
  SetBoxFromPrism(*trigger, polygon, trigger->GetHeight());
  if (grid != nullptr) grid->AddObject(trigger);
  return trigger;
}

RecordingMission* MissionFixture::StartRecordingMission() {
  // The constructor makes it the session's running mission.
  auto* mission = new RecordingMission();
  // A mismatch fails the test but does not stop it; the pointer is still returned.
  EXPECT_EQ(game_->GetMission(), mission);
  return mission;
}

int MissionFixture::RunTicks(int ticks) {
  const int32_t before = game_->GetTickCount();
  game_->SetTickTime(0.0f);
  // This update runs before the clock moves, and its ticks count in the result: RunTicks(3) makes
  // four updates over 0.15 seconds.
  game_->Update(true);
  for (int i = 0; i < ticks; ++i) {
    host_.seconds += 0.05;
    game_->Update(true);
  }
  return game_->GetTickCount() - before;
}

// Matches a substring within a single line, so text split across two lines is not found.
bool MissionFixture::Printed(const std::string& text) {
  for (const std::string& line : console_.Lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace missiontest
