// The bundled person prototypes over a fake installation: each makes the person its file says
// (role, gender, shootable flag, behaviour or animal kind, the roles' flags from its commands and
// animations, the unit flag of the squad) and names a person model.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_models.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "tests/persons/person_world.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;

class BundledPersons : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    personworld::PrepareBundledPersons(kSourceMedia, media_);
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadMaterials();
    manager_ = std::make_unique<PrototypeManager>();
    manager_->ScanFolders();
  }
  void TearDown() override {
    manager_.reset();
    scene_.reset();
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }
  PersonPrototype* Get(const std::string& file) {
    return dynamic_cast<PersonPrototype*>(
        manager_->GetPrototype(BLWString(("mod:Prototypes/Persons/" + file).c_str())));
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> manager_;
};

TEST_F(BundledPersons, EachPrototypeMakesThePersonItDescribes) {
  struct Case {
    const char* file;
    int32_t role;
    const char* gender;
    bool shootable;
    int32_t behaviour;
    bool (EPerson::*flag)() const;  // the one flag the prototype gives, or null
  };
  const Case cases[] = {
      {"Civil/man01.zqp", PRT_CIVILIAN, "Man", false, 0, nullptr},
      {"Civil/woman01.zqp", PRT_CIVILIAN, "Woman", false, 0, nullptr},
      {"Civil/kid01.zqp", PRT_CIVILIAN, "Kid", false, 0, nullptr},
      {"Civil/civildeliveryman.zqp", PRT_CIVILIAN, "Man", false, 0, nullptr},
      {"Civil/drowning01.zqp", PRT_DROWNING, "Man", false, 0, nullptr},
      {"Gangsters/gangster01.zqp", PRT_GANGSTER, "Man", true, 1, nullptr},
      {"Gangsters/gangster02.zqp", PRT_GANGSTER, "Man", true, 1, nullptr},
      {"Gangsters/gangster03.zqp", PRT_GANGSTER, "Man", true, 1, nullptr},
      {"Civil/hostage01.zqp", PRT_CIVILIAN, "Man", false, 0, nullptr},
      {"Squad/ff01.zqp", PRT_SQUAD, "Man", false, 1, nullptr},
      {"Squad/paramedics01.zqp", PRT_SQUAD, "Man", false, 3, &EPerson::IsParamedic},
      {"Squad/paramedics01_injured.zqp", PRT_SQUAD, "Man", false, 3, &EPerson::IsParamedic},
      {"Squad/paramedics01_single.zqp", PRT_SQUAD, "Man", false, 3, nullptr},
      {"Squad/doctor01.zqp", PRT_SQUAD, "Man", false, 3, &EPerson::IsDoctor},
      {"Squad/police01.zqp", PRT_SQUAD, "Man", false, 2, &EPerson::IsShooter},
      {"Squad/sharpshooter01.zqp", PRT_SQUAD, "Man", false, 2, &EPerson::IsSharpShooter},
      {"Squad/diver01.zqp", PRT_SQUAD, "Man", false, 1, &EPerson::IsDiver},
      {"Squad/engineer01.zqp", PRT_SQUAD, "Man", false, 4, nullptr},
      {"Squad/doghandler01.zqp", PRT_SQUAD, "Man", false, 2, &EPerson::IsDogLeader},
      // The street's animals: their kinds as the animal role numbers them.
      {"Animals/dog01.zqp", PRT_ANIMAL, "Animal", false, PersonRoleAnimal::kDog, nullptr},
      {"Animals/cat01.zqp", PRT_ANIMAL, "Animal", false, PersonRoleAnimal::kCat, nullptr},
      {"Animals/deer01.zqp", PRT_ANIMAL, "Animal", false, PersonRoleAnimal::kDeer, nullptr},
      {"Animals/pigeon01.zqp", PRT_ANIMAL, "Animal", false, PersonRoleAnimal::kWalkingDove, nullptr},
      {"Animals/crow01.zqp", PRT_ANIMAL, "Animal", false, PersonRoleAnimal::kCrow, nullptr},
  };
  const std::vector<bool (EPerson::*)() const> flags = {&EPerson::IsParamedic, &EPerson::IsDoctor, &EPerson::IsShooter,
                                                         &EPerson::IsSharpShooter, &EPerson::IsDiver,
                                                         &EPerson::IsDogLeader, &EPerson::IsRescueDog};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PersonPrototype* prototype = Get(c.file);
    ASSERT_NE(prototype, nullptr);
    EPerson person(prototype);
    EXPECT_EQ(person.GetRoleType(), c.role);
    EXPECT_STREQ(person.mGender.GetText(), c.gender);
    EXPECT_EQ(person.HasFlag(OF_SHOOTABLE), c.shootable);
    EXPECT_EQ(person.GetRole()->GetBehaviour(), c.behaviour);
    for (auto flag : flags) EXPECT_EQ((person.*flag)(), flag == c.flag);
    // The squad's persons are the player's units (selectable, scoring); nobody else is.
    EXPECT_EQ(person.mPlayerUnit, c.role == PRT_SQUAD);
    // The model is one of the tool's person models.
    const std::string model = BLWString(prototype->mModelName).ToNarrow().GetText();
    EXPECT_EQ(model.rfind("mod:Models/Persons/", 0), 0u) << model;
  }
  // The police officer also negotiates; the dog handler sends the dog.
  EPerson police(Get("Squad/police01.zqp"));
  EXPECT_TRUE(police.IsNegotiator());
  EPerson handler(Get("Squad/doghandler01.zqp"));
  EXPECT_TRUE(handler.HasCommand("SendDog"));
}

// The lift waits for the paramedic team's put-down and pick-up animations to end, and an
// animation advances only on screen unless it animates always: a team lifting a patient away
// from the camera would wait for ever. Both team prototypes animate the two always.
TEST_F(BundledPersons, TheParamedicTeamsLiftAnimationsRunOffScreen) {
  for (const char* file : {"Squad/paramedics01.zqp", "Squad/paramedics01_injured.zqp"}) {
    SCOPED_TRACE(file);
    PersonPrototype* prototype = Get(file);
    ASSERT_NE(prototype, nullptr);
    for (const char* animation : {"paramedicput", "paramedicget"}) {
      EXPECT_TRUE(prototype->GetAnimateAlways(BLString(animation))) << animation;
    }
  }
}

// A person's fire resistance is its material's heat resistance, taken off the heat of every fire
// step. A fully burning house gives maxtemp x falloff² each step to a person in its fire's reach
// (the falloff 1 at the fire, 0.5 halfway out): the firefighters' clothing outlasts it halfway
// out, where they spray from, but not in the fire itself; anyone else is burned halfway out too.
TEST_F(BundledPersons, OnlyTheFirefightersOutlastAHouseFireWhereTheySpray) {
  const Material* house = scene_->FindMaterial("House");
  ASSERT_NE(house, nullptr);
  const float step = GetFireStepSeconds();
  const float halfway = house->mMaxTemp * 0.5f * 0.5f * step;
  const float inFire = house->mMaxTemp * step;
  struct Case {
    const char* file;
    bool burnedHalfway;
  };
  const Case cases[] = {
      {"Squad/ff01.zqp", false},        {"Squad/ff02.zqp", false},     {"Squad/paramedics01.zqp", true},
      {"Squad/doctor01.zqp", true},     {"Squad/police01.zqp", true},  {"Squad/engineer01.zqp", true},
      {"Civil/man01.zqp", true},        {"Civil/woman01.zqp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PersonPrototype* prototype = Get(c.file);
    ASSERT_NE(prototype, nullptr);
    const Material* material = scene_->FindMaterial(prototype->mMaterial.GetText());
    ASSERT_NE(material, nullptr) << prototype->mMaterial.GetText();
    EXPECT_EQ(halfway > material->mHeatRes, c.burnedHalfway) << material->mHeatRes << " against " << halfway;
    EXPECT_GT(inFire, material->mHeatRes);
  }
}

// Every civilian and gangster of the bundled data can be contaminated by each kind (a resistance
// of 1 or more makes a person immune) and is hurt by it: a contamination takes its life drain (2 a
// second) a tick at a time, a tenth at 20 ticks a second, less the resistance. With resistances of
// 15 and 50 to atomic and biological contamination the flu, the swine flu and the radioactive cloud
// could infect and hurt nobody.
TEST_F(BundledPersons, CiviliansAndGangstersAreInfectedAndHurtByEveryContamination) {
  constexpr float kTickDamage = 2.0f / 20.0f;
  int checked = 0;
  for (const char* folder : {"Civil", "Gangsters"}) {
    for (const fs::directory_entry& entry : fs::directory_iterator(kSourceMedia / "Prototypes/Persons" / folder)) {
      if (entry.path().extension() != ".zqp") continue;
      const std::string file = std::string(folder) + "/" + entry.path().filename().string();
      SCOPED_TRACE(file);
      PersonPrototype* prototype = Get(file);
      ASSERT_NE(prototype, nullptr);
      EPerson person(prototype);
      for (const int kind : {IR_ATOMIC, IR_CHEMICAL, IR_BIOLOGICAL}) {
        EXPECT_LT(person.mResistance[kind], 1.0f) << "immune to kind " << kind;
        EXPECT_LT(person.mResistance[kind], kTickDamage) << "never hurt by kind " << kind;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST_F(BundledPersons, ChangingThePrototypeAppliesTheNewOne) {
  EPerson person(Get("Civil/man01.zqp"));
  ASSERT_EQ(person.GetRoleType(), PRT_CIVILIAN);
  person.SetPrototype(u"mod:Prototypes/Persons/Gangsters/gangster01.zqp");
  EXPECT_EQ(person.GetPrototype(), Get("Gangsters/gangster01.zqp"));
  EXPECT_EQ(person.GetRoleType(), PRT_GANGSTER);
  EXPECT_TRUE(person.HasFlag(OF_SHOOTABLE));
  EXPECT_FALSE(person.mUseDefaultMessagePool);
  // An unknown file changes nothing.
  person.SetPrototype(u"mod:Prototypes/Persons/Gangsters/nobody.zqp");
  EXPECT_EQ(person.GetPrototype(), Get("Gangsters/gangster01.zqp"));
}

}  // namespace
