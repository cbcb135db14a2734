// A hostage scene from the bundled prototypes, run headless tick by tick: a gangster with a gun
// guards two hostages; a police officer first stands outside the guard's shoot range (but inside
// its reaction range), then steps inside it. The scene's log holds the guard's alarm and its shots
// in the order they happened; with both hostages down it turns on the officer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/role_gangster.h"
#include "game/scene/terrain_class.h"
#include "tests/persons/person_world.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHostageSourceMedia = ZUN_SOURCE_MEDIA;

// The mission writes the guard's alarm into the scene's log.
class SceneMission : public personworld::Mission {
 public:
  bool OnPersonRoleNotice(EPerson* gangster) override {
    log->push_back("alarm:" + Id(gangster));
    return true;
  }
  std::vector<std::string>* log = nullptr;
};

class HostageScene : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    personworld::PrepareBundledPersons(kHostageSourceMedia, media_);
    mission_.log = &log_;
    session_.mission = &mission_;
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadMaterials();
    scene_->mGrid.SetRayCaster(&ground_);
    manager_ = std::make_unique<PrototypeManager>();
    manager_->ScanFolders();
  }
  void TearDown() override {
    scene_.reset();
    manager_.reset();
    SetSceneEditor(nullptr);
    SetSceneGameSession(nullptr);
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }

  // A person of the bundled prototype standing at the position.
  EPerson* Place(const char* file, const eng::Vec3& at) {
    auto* prototype = dynamic_cast<PersonPrototype*>(
        manager_->GetPrototype(BLWString((std::string("mod:Prototypes/Persons/") + file).c_str())));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype), false));
    Stand(*person, at);
    return person;
  }
  void Stand(EPerson& person, const eng::Vec3& at) {
    constexpr float kHalf = 30.0f;
    person.mPosition = at;
    person.SetBounds({at.x, at.y, at.z, 1.0f}, kHalf, kHalf, 0.0f);
    scene_->mGrid.RemoveObject(&person, true);
    person.SetBox(at - eng::Vec3{kHalf, kHalf, kHalf}, at + eng::Vec3{kHalf, kHalf, kHalf});
    scene_->mGrid.AddObject(&person);
  }
  // One simulation tick; a shot the guard takes (its aim moving to a person) goes into the log.
  // A shot hostage falls (the hit the shooting action deals), so the guard's next shot takes the
  // other one.
  void Tick(EPerson& guard) {
    scene_->TickObjects();
    session_.gameTime += session_.GetTickLength();
    if (guard.mAimTarget >= 0 && guard.mAimTarget != lastAim_) {
      log_.push_back("shot:" + std::to_string(guard.mAimTarget));
      if (EPerson* hit = ToPerson(scene_->FindPerson(guard.mAimTarget))) hit->mInjuryState = 1;
    }
    lastAim_ = guard.mAimTarget;
  }
  // Ticks until the log holds `count` lines or the simulated time runs out.
  void TickUntil(EPerson& guard, std::size_t count, float seconds) {
    for (float t = 0.0f; t < seconds && log_.size() < count; t += session_.GetTickLength()) Tick(guard);
  }

  std::vector<std::string> log_;
  int32_t lastAim_ = -1;
  personworld::Session session_;
  SceneMission mission_;
  personworld::Editor editor_;
  personworld::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> manager_;
};

TEST_F(HostageScene, TheOfficerOutsideRaisesTheAlarmOnceAndInsideTheGuardShootsBothHostagesInTurn) {
  EPerson* guard = Place("Gangsters/gangster02.zqp", {0.0f, 0.0f, 0.0f});
  EPerson* first = Place("Civil/hostage01.zqp", {60.0f, 0.0f, 0.0f});
  EPerson* second = Place("Civil/hostage01.zqp", {-60.0f, 0.0f, 0.0f});
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  if (guard == nullptr || first == nullptr || second == nullptr) return;
  guard->SetBehaviour(GB_GUARD_HOSTAGE);
  guard->mEquipment = EQUIP_GUN;
  // The bundled officer can negotiate; this guard does not spare negotiators.
  auto* role = dynamic_cast<PersonRoleGangster*>(guard->GetRole());
  ASSERT_NE(role, nullptr);
  if (role != nullptr) {
    role->mAttackNegotiators = 1;
  }
  first->SetBehaviour(2);
  second->SetBehaviour(2);
  // Shoot range 18 (900 units), reaction range 20 (1000): the officer stands between them.
  EPerson* officer = Place("Squad/police01.zqp", {0.0f, 950.0f, 0.0f});
  ASSERT_NE(officer, nullptr);
  if (officer == nullptr) return;
  const std::string guardId = std::to_string(guard->GetId());
  // Outside: the alarm, once, however long the officer waits there; no shot.
  TickUntil(*guard, 2, 5.0f);
  EXPECT_EQ(log_, (std::vector<std::string>{"alarm:" + guardId}));
  // Inside: the guard shoots a hostage, then (the first fallen) the other one.
  Stand(*officer, {0.0f, 400.0f, 0.0f});
  TickUntil(*guard, 3, 30.0f);
  ASSERT_EQ(log_.size(), 3u);
  EXPECT_EQ(log_[0], "alarm:" + guardId);
  const std::vector<std::string> shots = {log_[1], log_.size() > 2 ? log_[2] : std::string()};
  const std::string a = "shot:" + std::to_string(first->GetId());
  const std::string b = "shot:" + std::to_string(second->GetId());
  EXPECT_TRUE((shots[0] == a && shots[1] == b) || (shots[0] == b && shots[1] == a)) << shots[0] << " " << shots[1];
  // Both fallen: the guard turns its gun on the officer; no second alarm.
  TickUntil(*guard, 4, 10.0f);
  EXPECT_EQ(log_, (std::vector<std::string>{"alarm:" + guardId, shots[0], shots[1],
                                            "shot:" + std::to_string(officer->GetId())}));
}

}  // namespace
