// The unit classes of a fire brigade, a police and a medical squad made from the bundled person
// prototypes, read through the person handle in a headless scene and printed one line per unit
// ("unit class <file> <class>").
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "game/commands/person_handle.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/terrain_class.h"
#include "tests/persons/person_world.h"
#include "tests/support/install_fixture.h"

namespace {

class PersonHandleSquads : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    personworld::PrepareBundledPersons(ZUN_SOURCE_MEDIA, media_);
    // The sharp shooter's class is decided by "Aim" and the firefighter's by "GetShears", which
    // the person world does not register.
    static personworld::Command aim("Aim");
    static personworld::Command shears("GetShears");
    (void)aim;
    (void)shears;
    SetSceneGameSession(&session_);
    SetSceneEditor(&editor_);
    EPerson::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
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

  // The unit class of a person of the bundled prototype, printed; -1 when the prototype is missing.
  int UnitClassOf(const char* file) {
    auto* prototype = dynamic_cast<PersonPrototype*>(
        manager_->GetPrototype(BLWString((std::string("mod:Prototypes/Persons/") + file).c_str())));
    if (prototype == nullptr) return -1;
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(prototype), false));
    const int unitClass = Person(person).GetUnitClass();
    std::printf("unit class %s %d\n", file, unitClass);
    return unitClass;
  }

  personworld::Session session_;
  personworld::Editor editor_;
  personworld::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> manager_;
};

TEST_F(PersonHandleSquads, TheBundledSquadsClassifyByTheirDepartmentsAndCommands) {
  struct Row {
    const char* file;
    int unitClass;
  } rows[] = {
      // Fire brigade: the firefighter offering "Extinguish" and "GetShears" (the crews' firefighter
      // with gloves, who cuts trapped persons free), the tutorial's firefighter who also lifts and
      // lays down, the one with the breathing mask (fire resistance 4000), and a diver.
      {"Squad/ff01.zqp", 3},
      {"Squad/ff04.zqp", 3},
      {"Squad/ff03.zqp", 4},
      {"Squad/diver01.zqp", 6},
      // Police: the negotiator's command decides before the flash grenade; the sharp shooter
      // offers "Aim"; the dog handler belongs to the police department here.
      {"Squad/police01.zqp", 9},
      {"Squad/sharpshooter01.zqp", 8},
      {"Squad/doghandler01.zqp", 1},
      // Medical service: the paramedic pair by its animation, the doctor by "Heal".
      {"Squad/paramedics01.zqp", 13},
      {"Squad/doctor01.zqp", 12},
      {"Ambulance/rescuedog.zqp", 1},
      // Not a squad member.
      {"Civil/man01.zqp", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(UnitClassOf(row.file), row.unitClass) << row.file;
}

}  // namespace
