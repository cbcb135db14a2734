// Equipment in a person's hands (the model host records what is made), the ability queries, the
// patients idle doctors find and their own work, and the heat of fires answered from the index
// against the full scan.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "game/actions/action.h"
#include "engine/math.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/cannon_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/install_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/treat_actions.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_models.h"
#include "game/persons/fire_heat_index.h"
#include "tests/persons/person_world.h"

namespace {

using personworld::PrototypeTraits;

// Makes model entities and records the files asked for and the entities taken back.
class RecordingModelHost : public PrototypeModelHost {
 public:
  // The host keeps ownership of the entity and hands out a raw pointer. Each call leaves one entry
  // in created, so the tests can check both which file was asked for and how often.
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    (void)kind;
    (void)position;
    created.emplace_back(modelFile);
    entities.push_back(std::make_unique<eng::ModelEntity>());
    return entities.back().get();
  }
  // Only counts. The entity stays alive in entities until the host is destroyed, so a pointer a
  // test took earlier can still be compared after the model was given back.
  void RemoveEntity(eng::Entity* entity) override {
    (void)entity;
    ++removed;
  }
  void CacheParticleEffect(const char* name) override { (void)name; }
  bool EditorExists() override { return false; }
  void ApplyPrototypeToEntity(eng::Entity* entity, const Prototype& prototype, bool force) override {
    (void)entity;
    (void)prototype;
    (void)force;
  }
  std::vector<std::string> created;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  int removed = 0;
};

// Static for the same reason as any registered object that must outlast a single test: the array
// is built once, at the first call, and lives until the program ends.
void RegisterAbilityCommands() {
  static personworld::Command commands[] = {personworld::Command("GetShears"), personworld::Command("UseRoadBlock"),
                                            personworld::Command("Repair")};
  (void)commands;
}

class PersonEquipment : public personworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    RegisterAbilityCommands();
    SetPrototypeModelHost(&host);
  }
  // The base is torn down while the host is still set, so a model given back during that step
  // still reaches it. The pointer is cleared afterwards because the host is a member of the
  // fixture and dies with it.
  void TearDown() override {
    World::TearDown();
    SetPrototypeModelHost(nullptr);
  }
  EPerson* MakePerson(const PrototypeTraits& traits, const eng::Vec3& at = {}) {
    prototypes.push_back(personworld::MakePrototype(traits));
    return AddPerson(prototypes.back().get(), at);
  }
  // The doctor flag is set on the role object after the person is made, so the prototype needs
  // only the squad role.
  EPerson* Doctor(const eng::Vec3& at = {}) {
    PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    EPerson* doctor = MakePerson(traits, at);
    doctor->GetRole()->mIsDoctor = true;
    return doctor;
  }
  // Starts as an injured person nobody has classified yet, the plain case for FindPatient. The
  // tests then change one property at a time.
  EPerson* Patient(const eng::Vec3& at) {
    EPerson* patient = MakePerson(PrototypeTraits(), at);
    patient->mInjuryState = 1;
    patient->mClassified = false;
    return patient;
  }
  // An active fire object of the heat and range at the point.
  EFireObject* Fire(const eng::Vec3& at, float range, float heat) {
    EFireObject* fire = ToFireObject(scene->CreateFireObject(true));
    // An ASSERT cannot be used in a function that returns a value, so a failed creation is
    // reported here and null is returned; callers that go on to use the fire have to check it.
    EXPECT_NE(fire, nullptr);
    if (fire != nullptr) {
      fire->mPosition = {at.x, at.y, at.z, 1.0f};
      fire->mOuterRadius = range;
      fire->mHeat = heat;
      fire->mActive = true;
      // Adds the fire only if it is not listed yet, so it cannot be entered twice and counted
      // twice in the heat.
      if (!scene->IsActiveFireObject(fire)) scene->AddActiveFireObject(fire);
    }
    return fire;
  }
  RecordingModelHost host;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
};

TEST_F(PersonEquipment, EveryBitLoadsItsModelFromTheEquipmentFolder) {
  struct Case {
    int32_t equipment;
    const char* model;  // null: carried without a model
  };
  // Two entries share a file, the two TV cameras. The entries without a model come last, so they
  // are set on a person who has just carried the barrier tape and also show that the old model is
  // let go.
  const Case cases[] = {
      {EQUIP_EXTINGUISHER, "fireextinguisher.MODEL"}, {EQUIP_JAWS, "jawsoflife.MODEL"},
      {EQUIP_CHAINSAW, "chainsaw.MODEL"},             {EQUIP_JUMPPAD, "jumppad01.MODEL"},
      {EQUIP_ROADBLOCK, "roadblock.MODEL"},           {EQUIP_FLASHGRENADE, "flashgrenade.MODEL"},
      {EQUIP_GUN, "gun.MODEL"},                       {EQUIP_RIFLE, "rifle.MODEL"},
      {EQUIP_FIREHOSE, "firehose01.MODEL"},           {EQUIP_FIREAXE, "fireaxe.MODEL"},
      {EQUIP_MEDICALCASE, "tvkcase.MODEL"},           {EQUIP_STARTERFLAG, "starterflag.MODEL"},
      {EQUIP_REDIRECTSIGN, "scoop.MODEL"},            {EQUIP_BAG, "thwbag.MODEL"},
      {EQUIP_MEGAPHONE, "megaphone.MODEL"},           {EQUIP_JACKHAMMER, "jackhammer.MODEL"},
      {EQUIP_BOTTLE, "bottle.MODEL"},                 {EQUIP_LAPTOP, "scoutlaptop01.MODEL"},
      {EQUIP_DEALERBAG, "dealerbag.MODEL"},           {EQUIP_TVCAMERA, "tvcamera.MODEL"},
      {EQUIP_TVCAMERA2, "tvcamera.MODEL"},            {EQUIP_BARRIERTAPE, "barriertape_01.MODEL"},
      {EQUIP_GLOVES, nullptr},                        {EQUIP_HANDCUFFS, nullptr},
  };
  EPerson* person = MakePerson(PrototypeTraits());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.equipment);
    host.created.clear();
    person->SetEquipment(c.equipment);
    // The value is equal to the new bit alone: setting equipment replaces what was carried and
    // does not add to it.
    EXPECT_EQ(person->mEquipment, c.equipment);
    if (c.model == nullptr) {
      EXPECT_TRUE(host.created.empty());
      EXPECT_EQ(person->mEquipmentEntity, nullptr);
    } else {
      // Comparing the whole list also proves that the model was requested exactly once.
      EXPECT_EQ(host.created, std::vector<std::string>{std::string("mod:/Models/Objects/Equipment/") + c.model});
      EXPECT_NE(person->mEquipmentEntity, nullptr);
    }
  }
  person->SetEquipment(EQUIP_NONE);
  // The hose while the person holds the hose object.
  person->mHeldObjectID = 77;
  host.created.clear();
  person->SetEquipment(EQUIP_FIREHOSE);
  EXPECT_EQ(host.created, std::vector<std::string>{"mod:/Models/Objects/Equipment/firehose02.MODEL"});
  person->mHeldObjectID = -1;
}

TEST_F(PersonEquipment, TheCarriedBitAgainRecreatesNothingAndClearingTakesTheModel) {
  EPerson* person = MakePerson(PrototypeTraits());
  host.created.clear();
  person->SetEquipment(EQUIP_JAWS);
  eng::Entity* entity = person->mEquipmentEntity;
  ASSERT_NE(entity, nullptr);
  // Taken as a base line, so that the checks below measure only the removals made from here on.
  const int removedBefore = host.removed;
  person->SetEquipment(EQUIP_JAWS);
  EXPECT_EQ(host.created.size(), 1u);
  EXPECT_EQ(person->mEquipmentEntity, entity);
  EXPECT_EQ(host.removed, removedBefore);
  person->ClearEquipment();
  EXPECT_EQ(person->mEquipment, EQUIP_NONE);
  EXPECT_EQ(person->mEquipmentEntity, nullptr);
  EXPECT_EQ(host.removed, removedBefore + 1);
  // Nothing carried: nothing to take.
  person->ClearEquipment();
  EXPECT_EQ(host.removed, removedBefore + 1);
}

// What a person holds fades with it: while the person is drawn through a fade technique its
// equipment and held model leave the main view with it (the shader-set pass draws them), and they
// come back shown when the person is drawn opaque again. Hidden equipment stays hidden.
TEST_F(PersonEquipment, HeldModelsFadeWithThePerson) {
  EPerson* person = MakePerson(PrototypeTraits());
  person->SetEquipment(EQUIP_EXTINGUISHER);
  person->SetAttachedModel(u"Props/box.MODEL");
  // The person stores plain entities; the visibility mask and the shader set are read through the
  // model type.
  auto* equipment = dynamic_cast<eng::ModelEntity*>(person->mEquipmentEntity);
  auto* held = dynamic_cast<eng::ModelEntity*>(person->mAttachedEntity);
  ASSERT_NE(equipment, nullptr);
  ASSERT_NE(held, nullptr);
  if (equipment == nullptr || held == nullptr) {
    return;
  }
  // Called for its side effect and not for the returned technique: it sets mTransparent and moves
  // the masks of the equipment and the held model along with it.
  person->GetShaderTechnique("model_alphafade");
  EXPECT_TRUE(person->mTransparent);
  EXPECT_EQ(equipment->GetVisibleBitmask(), kTransparentEntityMask);
  EXPECT_EQ(held->GetVisibleBitmask(), kTransparentEntityMask);

  // A null technique stands for opaque drawing and brings both masks back to the main view.
  person->GetShaderTechnique(nullptr);
  EXPECT_FALSE(person->mTransparent);
  EXPECT_EQ(equipment->GetVisibleBitmask(), eng::kVisibleInMainView);
  EXPECT_EQ(held->GetVisibleBitmask(), eng::kVisibleInMainView);
  EXPECT_EQ(equipment->GetShaderSet(), nullptr);

  // Hiding sets the mask to 0. The fade that follows must not overwrite it with the transparent
  // mask, while the held box, which was not hidden, still fades.
  person->HideEquipmentModel();
  person->GetShaderTechnique("model_alphafade");
  EXPECT_EQ(equipment->GetVisibleBitmask(), 0u) << "hidden equipment stays hidden through a fade";
  EXPECT_EQ(held->GetVisibleBitmask(), kTransparentEntityMask);
  // Frozen techniques leave every mask as it is.
  person->mTechniquesFrozen = true;
  // The same call restored the main view mask earlier in this test; with the techniques frozen it
  // changes nothing.
  person->GetShaderTechnique(nullptr);
  EXPECT_EQ(held->GetVisibleBitmask(), kTransparentEntityMask);
}

TEST_F(PersonEquipment, AbilitiesFollowTheCommandsAndTheFireResistance) {
  struct Case {
    const char* label;
    std::vector<const char*> commands;
    float fireResistance;
    bool engineer, firefighter, hazmat, gloves, mask, policeman, diver;
  };
  // The flags follow the order engineer, firefighter, hazmat, gloves, mask, policeman, diver.
  // Gloves and mask exclude each other, and the fire resistance decides between them: 3999 still
  // gives gloves, 4000 gives the mask. Both need "Extinguish" as well as "GetShears"; shears alone
  // make a firefighter with neither.
  const Case cases[] = {
      {"engineer", {"Repair"}, 0.0f, true, false, false, false, false, false, false},
      {"hazmat firefighter", {"Extinguish"}, 0.0f, false, true, true, false, false, false, false},
      {"firefighter with gloves", {"Extinguish", "GetShears"}, 3999.0f, false, true, false, true, false, false, false},
      {"firefighter with mask", {"Extinguish", "GetShears"}, 4000.0f, false, true, false, false, true, false, false},
      {"shears alone", {"GetShears"}, 0.0f, false, true, false, false, false, false, false},
      {"policeman", {"UseRoadBlock"}, 0.0f, false, false, false, false, false, true, false},
      {"diver", {"Dive"}, 0.0f, false, false, false, false, false, false, true},
      {"civilian", {}, 0.0f, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PrototypeTraits traits;
    traits.role = PRT_SQUAD;
    traits.commands = c.commands;
    EPerson* person = MakePerson(traits);
    person->mResistance[IR_FIRE] = c.fireResistance;
    EXPECT_EQ(person->IsEngineer(), c.engineer);
    EXPECT_EQ(person->IsFirefighter(), c.firefighter);
    EXPECT_EQ(person->IsHazmatFirefighter(), c.hazmat);
    EXPECT_EQ(person->IsFirefighterWithGloves(), c.gloves);
    EXPECT_EQ(person->IsFirefighterWithMask(), c.mask);
    EXPECT_EQ(person->IsPoliceman(), c.policeman);
    EXPECT_EQ(person->CanDive(), c.diver);
  }
  // The role's flags: false without a role.
  EPerson* person = MakePerson(PrototypeTraits());
  // These three queries read flags from the role object, so they have to cope with a person who
  // has none.
  person->mRole.reset();
  EXPECT_FALSE(person->IsDoctor());
  EXPECT_FALSE(person->IsDiver());
  EXPECT_FALSE(person->IsRescueDog());
}

// ---- patients of idle doctors ----

TEST_F(PersonEquipment, ADoctorSkipsPatientsInAFiresReachAndThoseAlreadyTreated) {
  // FindPatient gives up at once while both mission counters are zero, so a test has to raise one
  // of them before it can expect a patient.
  mission.counters["Injured Persons"] = 1;
  EPerson* doctor = Doctor();
  // Without a fire object of its own the doctor would feel no heat, and the burning patient would
  // no longer be skipped.
  ASSERT_NE(doctor->mFireObject, nullptr);
  // The patients stand in a row at growing distance, 200 to 600 units, each of the first four with
  // one reason to be passed over. Whichever one is returned shows that all nearer ones were
  // rejected.
  EPerson* burning = Patient({200.0f, 0.0f, 0.0f});
  EPerson* treated = Patient({300.0f, 0.0f, 0.0f});
  treated->mTreated = true;
  EPerson* beingTreated = Patient({400.0f, 0.0f, 0.0f});
  beingTreated->mBeingTreated = true;
  EPerson* marked = Patient({500.0f, 0.0f, 0.0f});
  marked->mTreatMark = true;
  EPerson* free = Patient({600.0f, 0.0f, 0.0f});
  // The fire is 80 units from the burning patient, inside its range of 100. The next patient, at
  // 300, is about 128 units away and so is skipped for being treated and not for the heat.
  Fire({200.0f, 80.0f, 0.0f}, 100.0f, 500.0f);
  EXPECT_GT(doctor->GetHeatAt(burning->mPosition), 0.0f);
  EXPECT_EQ(doctor->GetHeatAt(free->mPosition), 0.0f);
  // The idle doctor does not ask about the mark; asked, it skips the marked one too.
  EXPECT_EQ(doctor->FindPatient(false), marked);
  EXPECT_EQ(doctor->FindPatient(true), free);
  // Healthy, animals and persons in vehicles are no patients.
  free->mInjuryState = 0;
  marked->SetVehicleId(3);
  EXPECT_EQ(doctor->FindPatient(true), nullptr);
  // A biologically contaminated healthy person is one.
  free->mContaminated[2] = true;
  EXPECT_EQ(doctor->FindPatient(true), free);
  // Nothing to do while the mission counts neither injured nor contaminated persons.
  mission.counters["Injured Persons"] = 0;
  EXPECT_EQ(doctor->FindPatient(true), nullptr);
  // Either counter is enough, so contaminated persons alone keep the search going.
  mission.counters["Contaminated Persons"] = 2;
  EXPECT_EQ(doctor->FindPatient(true), free);
}

TEST_F(PersonEquipment, AClassifiedCandidateWinsOverANearerOneAndReachLimits) {
  mission.counters["Injured Persons"] = 1;
  EPerson* doctor = Doctor();
  EPerson* near = Patient({100.0f, 0.0f, 0.0f});
  EPerson* classified = Patient({0.0f, 900.0f, 0.0f});
  classified->mClassified = true;
  // Classification goes before distance: the candidate at 900 units is taken although another lies
  // at 100. Once the flag is cleared, the nearer one wins.
  EXPECT_EQ(doctor->FindPatient(false), classified);
  classified->mClassified = false;
  EXPECT_EQ(doctor->FindPatient(false), near);
  // Dead and classified: no longer a patient.
  near->mInjuryState = 3;
  near->mClassified = true;
  EXPECT_EQ(doctor->FindPatient(false), classified);
  // Out of the search range.
  doctor->mVictimSearchRange = 500.0f;
  // The remaining candidate is at 900 units, beyond the new range of 500, and the nearer one is
  // dead and classified.
  EXPECT_EQ(doctor->FindPatient(false), nullptr);
}

TEST_F(PersonEquipment, AnIdleDoctorGoesToTreatItsPatientOnItsOwn) {
  mission.counters["Injured Persons"] = 1;
  EPerson* doctor = Doctor();
  EPerson* patient = Patient({300.0f, 0.0f, 0.0f});
  doctor->mIdleTime = 0.0f;
  // Not within 5 seconds of idling (99 ticks of 0.05 s), but right after.
  for (int tick = 0; tick < 99; ++tick) doctor->UpdateIdleVariation();
  EXPECT_EQ(doctor->GetActionList().GetCount(), 0);
  // Up to three more ticks are allowed, since repeated addition of 0.05 in floating point may
  // reach 5 slightly late. The loop ends as soon as an action appears.
  for (int tick = 0; tick < 3 && doctor->GetActionList().GetCount() == 0; ++tick) doctor->UpdateIdleVariation();
  const std::vector<std::string> names = ActionNames(*doctor);
  ASSERT_FALSE(names.empty());
  // Only the last action is checked, so others may come before the treatment.
  EXPECT_EQ(names.back(), "EActionTreatPerson");
  EXPECT_EQ(doctor->mIdleTime, 0.0f);
  const auto* treat = dynamic_cast<const EActionTreatPerson*>(
      doctor->GetActionList().GetAt(doctor->GetActionList().GetCount() - 1));
  ASSERT_NE(treat, nullptr);
  if (treat != nullptr) {
    EXPECT_EQ(treat->GetTargetId(), patient->GetId());
    EXPECT_TRUE(treat->ContinuesWithNext()) << "an idle doctor goes on to the next patient by itself";
    EXPECT_FALSE(treat->IsBasicCareOnly());
  }
  // A selected doctor waits for orders.
  EPerson* selected = Doctor({0.0f, 3000.0f, 0.0f});
  selected->Select();
  // Far past the 5 seconds, so idle time is not what holds this doctor back. The selection resets
  // the time to 0 and no action is queued.
  selected->mIdleTime = 100.0f;
  selected->UpdateIdleVariation();
  EXPECT_EQ(selected->mIdleTime, 0.0f);
  EXPECT_EQ(selected->GetActionList().GetCount(), 0);
}

// ---- the heat index ----

TEST_F(PersonEquipment, TheHeatIndexAnswersExactlyWhatTheScanAnswers) {
  EPerson* person = MakePerson(PrototypeTraits());
  ASSERT_NE(person->mFireObject, nullptr);
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  ASSERT_NE(house, nullptr);
  // A fixed seed gives the same fires and points in each run, so a mismatch can be repeated.
  BLSeedRand15(11);
  // Maps a draw of 0 to 32767 onto a range centred on zero: a scale of 6000 gives values from
  // -3000 to 3000. The fires below therefore get ranges from 20 to 320 and heats from 0 to 500.
  auto random = [](float scale) { return (static_cast<float>(BLRand15()) / 32767.0f - 0.5f) * scale; };
  for (int index = 0; index < 300; ++index) {
    EFireObject* fire = Fire({random(6000.0f), random(6000.0f), random(200.0f)}, 20.0f + std::fabs(random(600.0f)),
                             std::fabs(random(1000.0f)));
    if (fire == nullptr) {
      continue;
    }
    // Every seventh fire belongs to the house and every eleventh is switched off while it stays in
    // the scene's list. Of the 300, 43 are in the house and 39 of those are active.
    if (index % 7 == 0) {
      fire->mInHouse = true;
      fire->mOwner = house;
    }
    if (index % 11 == 0) {
      fire->mActive = false;
    }
  }
  // Edge cases: a fire reaching everywhere, one of no range, one far out, one not finite.
  Fire({0.0f, 0.0f, 0.0f}, std::numeric_limits<float>::infinity(), 3.0f);
  Fire({10.0f, 10.0f, 0.0f}, 0.0f, 1000.0f);
  Fire({5.0e9f, 0.0f, 0.0f}, 100.0f, 1000.0f);
  Fire({std::nanf(""), 0.0f, 0.0f}, 100.0f, 1000.0f);
  Fire({100.0f, 100.0f, 0.0f}, 20000.0f, 7.0f);
  std::vector<eng::Vec3> points;
  // The points reach out to 3500 on either side, past the 3000 of the random fires, so the edge of
  // the filled area is tested too.
  for (int index = 0; index < 2000; ++index) points.push_back({random(7000.0f), random(7000.0f), random(300.0f)});
  // Lies 50 units from the far fire placed above, within its range of 100, so a coordinate this
  // large must still find its fire.
  points.push_back({5.0e9f, 50.0f, 0.0f});
  points.push_back({0.0f, 0.0f, std::numeric_limits<float>::infinity()});
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "outside" : "in the house");
    int heated = 0;
    for (const eng::Vec3& point : points) {
      const float scan = person->ScanHeatAt(point);
      float indexed = 0.0f;
      {
        // GetHeatAt runs inside the scope and the scan outside it. The inner braces end the scope
        // after this single query.
        FireHeatScope scope;
        indexed = person->GetHeatAt(point);
      }
      // NaN is unequal to itself, so a plain comparison would fail even when both answers agree.
      if (std::isnan(scan)) {
        EXPECT_TRUE(std::isnan(indexed));
      } else {
        // Exact equality, with no tolerance: the index may save work but must not change the
        // result in the last bit.
        EXPECT_EQ(indexed, scan) << point.x << ", " << point.y << ", " << point.z;
      }
      if (scan > 3.0f) ++heated;
    }
    // Guards against a comparison of empty answers. A point counts when its heat exceeds 3, the
    // heat given to the fire of infinite range. The bound is lower for the house pass, where few
    // points are expected to be heated.
    EXPECT_GT(heated, pass == 0 ? 100 : 5);
    // Moves the person into the house for the second pass; after that pass it changes nothing.
    person->SetOpenHouse(house);
  }
  person->SetOpenHouse(nullptr);
  // Many far-reaching fires crowded together: each is filed in a few large cells, not thousands.
  for (int index = 0; index < 400; ++index) Fire({random(1000.0f), random(1000.0f), 0.0f}, 7000.0f, 1.0f);
  for (int index = 0; index < 200; ++index) {
    const eng::Vec3& point = points[static_cast<std::size_t>(index)];
    FireHeatScope scope;
    EXPECT_EQ(person->GetHeatAt(point), person->ScanHeatAt(point));
  }
  // Without its own fire object a person feels no heat.
  EPerson* cold = MakePerson(PrototypeTraits());
  // The fire of infinite range covers this point as well, so the 0 comes from the missing fire
  // object and not from a cold spot.
  cold->mFireObject = nullptr;
  EXPECT_EQ(cold->GetHeatAt({0.0f, 0.0f, 0.0f}), 0.0f);
}

}  // namespace
