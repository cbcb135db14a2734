// The rescue, medical, ladder-basket and rescue-helicopter commands over the vehicle tests' world
// with a route finder that can report collisions, an enterable house held by a turntable ladder
// and a water area: the dog handler's shared panel slot, Heal's and Lift's refusals and approach
// kinds, the put-down test, EnterBasket's fetch and its lowering of a raised basket, EvacuatePerson
// at ground level and on a roof, the helicopters' hover points, LetDownEngineer's landing value,
// UnfastenPerson's caller test and Dive's diving point.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actors/virtual_object.h"
#include "game/commands/basket_commands.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/object_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/house_prototype.h"
#include "game/persons/person_role.h"
#include "game/scene/polygon.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_heli.h"
#include "tests/support/record_files.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"
#include "tests/game/commands/command_world.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using Names = commandworld::ActionNames;

// A route finder whose collision test answers what the test asks.
class RescueRoutes : public SceneRouteFinder {
 public:
  // The arguments are ignored, so one flag answers for the whole scene: with `collides` set, a
  // test cannot find a free spot by trying another point or another object.
  bool HasCollision(const EGenericObject*, const eng::Vec3&, const eng::Mat3&, int, float) const override {
    return collides;
  }
  // Kept apart from HasCollision so that a test can block only the box query. The LetDownEngineer
  // test does this, setting `boxCollides` while `collides` stays false.
  bool HasBoxCollision(const eng::Vec3&, const eng::Vec3&, const eng::Mat3&, int32_t, int32_t) const override {
    return boxCollides;
  }
  // The terrain class and the point are not looked at: the ground is either passable everywhere
  // (1) or nowhere (0).
  float GetTerrainValue(int32_t, const eng::Vec3&) const override { return passable ? 1.0f : 0.0f; }
  // The defaults describe open ground with nothing in the way, so a test sets only the flag whose
  // refusal it wants to see and sets it back before expecting acceptance.
  bool collides = false;
  bool boxCollides = false;
  bool passable = true;
};

// Base for the tests that need live actors. It adds to the command scene a controllable route
// finder, a temporary record folder and a terrain registry that knows "Water"; the Add helpers
// then place persons, vehicles, houses and water areas in that scene.
class RescueCommandScene : public commandworld::Scene, public testsupport::RecordFiles {
 protected:
  // The order matters: the base scene comes first, the folder must be set before Store writes into
  // it, and the registry must exist before it can load the stored file.
  void SetUp() override {
    commandworld::Scene::SetUp();
    // Only the address of the member is handed over, so TearDown has to take it back before the
    // fixture is destroyed.
    SetSceneRouteFinder(&routes);
    folder = testsupport::MakeTempFolder("zun-rescue-commands");
    SetRecordFolder(folder);
    device = std::make_unique<FSDeviceLocal>();
    terrains = TerrainClassRegistry::Create();
    // "Water" is closed to cars (0) and open to divers (1). The name must match the class that
    // AddWater gives its zones.
    Store("terrain.xml", "<terrains><terrain name=\"Water\"><car value=\"0\"/><diver value=\"1\"/></terrain></terrains>");
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
    // terrain registry.
    ASSERT_TRUE(terrains->Load(Name("terrain.xml").GetText()));
  }
  // Roughly SetUp in reverse. The scene goes first, while the terrain classes and the route finder
  // its actors may refer to still exist; the folder is removed last, after the device is gone.
  void TearDown() override {
    ReleaseScene();
    TerrainClassRegistry::Destroy();
    device.reset();
    SetSceneRouteFinder(nullptr);
    commandworld::Scene::TearDown();
    testsupport::RemoveTree(folder);
  }

  // A person of a prototype with the role, commands and animations, at the place.
  EPerson* AddUnit(int role, std::vector<const char*> commands, std::vector<const char*> animations,
                   const eng::Vec3& at) {
    // What a unit can do is decided by its prototype here: role, command names and animation
    // names. The tests tell doctors, divers, dogs and engineers apart by these lists alone.
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.commands = std::move(commands);
    traits.animations = std::move(animations);
    return AddPersonOf(traits, at);
  }
  EPerson* AddCivilian(const eng::Vec3& at) { return AddUnit(PRT_CIVILIAN, {}, {}, at); }
  EPerson* AddDoctor(const eng::Vec3& at) { return AddUnit(PRT_SQUAD, {"Heal", "Lift"}, {}, at); }
  // Differs from AddDoctor in two ways: the "paramedicput" animation and the role's paramedic
  // mark. The commands are the same, so differing answers to Heal and Lift come from those two.
  EPerson* AddParamedic(const eng::Vec3& at) {
    EPerson* medic = AddUnit(PRT_SQUAD, {"Heal", "Lift"}, {"paramedicput"}, at);
    // A person without a role is returned unmarked rather than crashing here. A test that depends
    // on the mark should assert IsParamedic, as the Heal test does.
    if (medic->GetRole() != nullptr) medic->GetRole()->mIsParamedic = true;
    return medic;
  }
  EPerson* AddFirefighter(const eng::Vec3& at) {
    return AddUnit(PRT_SQUAD, {"Lift", "EnterBasket", "Extinguish"}, {}, at);
  }
  // Each vehicle gets room for two passengers and two transports, which is what lets the
  // LetDownEngineer test put an engineer aboard.
  EVehicle* AddTyped(int32_t type, const eng::Vec3& at, std::vector<const char*> commands = {}) {
    return AddVehicleOf(vehicleworld::VehicleTraits().TaskType(type).Passengers(2).Transports(2).Commands(std::move(commands)), at);
  }
  // An enterable house whose entrance door stands at the height (100 and more: no ground entrance).
  EOpenHouse* AddHouse(const eng::Vec3& at, float doorHeight) {
    return AddEnterableHouse(at, doorHeight, commandworld::kUpperHouse);
  }
  // A "Water" area over the square from (x0, y0) of the size, between the heights.
  VirtualObject* AddWater(float x0, float y0, float size, float bottom, float top) {
    auto* zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->AddTerrainClass("Water");
    zone->mPolygon->mRecordUndo = false;
    // The corners run round the square in order; swapping two neighbours would make the outline
    // cross itself.
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, bottom}, eng::Vec3{x0 + size, y0, bottom},
                               eng::Vec3{x0 + size, y0 + size, bottom}, eng::Vec3{x0, y0 + size, bottom}})
      zone->mPolygon->AddPoint(p, false);
    // The height is an extent above the corner points, not an absolute level, hence the
    // difference.
    zone->mHeight = top - bottom;
    zone->Refresh();
    scene->mGrid.MarkWaterAreas();
    return zone;
  }
  // Asks through the same kind of handle for the point where the unit would stand, so a test can
  // compare a walk's goal without repeating the geometry of the approach kind.
  static eng::Vec3 ApproachOf(EGenericObject* target, EGenericObject* unit, int kind) {
    const GameObject handle(target);
    const GameObject other(unit);
    return handle.GetApproachPoint(&other, kind);
  }
  static bool Near(const eng::Vec3& a, const eng::Vec3& b, float tolerance = 0.01f) {
    return (a - b).Length() < tolerance;
  }

  // Held by value, so it lives exactly as long as the fixture whose SetUp registers it.
  RescueRoutes routes;
  std::filesystem::path folder;
  std::unique_ptr<FSDeviceLocal> device;
  // Not deleted through this pointer: the registry is released by TerrainClassRegistry::Destroy in
  // TearDown.
  TerrainClassRegistry* terrains = nullptr;
};

// --- The rows' settings ---

using RescueCommandRows = commandworld::RowsConsole;

// Pins the settings of the fifteen commands as exact values. Kinds and flags are compared whole,
// so one added or lost bit fails the row: 0x2018 for EnterBasket, for instance, is 0x2000 + 0x10 +
// 0x8. A deliberate change to a command's settings needs the matching change here.
TEST_F(RescueCommandRows, SettingsAndPanelGroups) {
  ECommandRegistry registry;
  ECommandRegistry::CreateAllCommands();
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    int32_t highlight;
    int32_t group;
    bool leader;
    int32_t click;
    bool showHighlight;
    const char16_t* cursor;  // the cursor file ends with this
  } const rows[] = {
      {"CallDog", 16, 0xA8000000u, 29, 14, false, 0, true, u"calldog.dds"},
      {"SendDog", 16, 0x80000000u, 28, 14, true, 0, true, u"senddog.dds"},
      {"CheckVictim", 16, 0, -1, 0, false, 1000, true, u"checkvictim.dds"},
      {"Dive", -1, 0, -1, 0, false, 500, false, u"dive.dds"},
      {"Heal", 16, 0x20000000u, 24, 0, false, 300, true, u"heal.dds"},
      {"Lift", 16, 0, 27, 3, true, 400, true, u"liftperson.dds"},
      {"SendPeople", 3, 0, -1, 0, false, 0, false, u"sendpeople.dds"},
      {"UnloadPerson", 16, 0x80000000u, -1, 0, false, 500, false, u"unloadperson.dds"},
      {"BasketDown", 9, 0, -1, 5, false, 80, false, u"basketdown.dds"},
      {"BasketUp", 8, 0, -1, 5, false, 0, true, u"basketup.dds"},
      {"EnterBasket", 0x2018, 0x40000800u, 34, 5, true, 250, true, u"enterbasket.dds"},
      {"EvacuatePerson", 16, 0x8000000u, 12, 0, false, 0, true, u"evacuate.dds"},
      {"LetDownEngineer", 0x43, 0, -1, 0, false, -100, false, u"letdownengineer.dds"},
      {"LiftWithRope", 16, 0, 21, 0, false, 0, true, u"liftpersonrope.dds"},
      {"UnfastenPerson", 8, 0x80000000u, -1, 0, false, 0, true, u"unfastenperson.dds"},
  };
  for (const Row& row : rows) {
    // Adds the command's name to any failure in this pass; without it the messages would not tell
    // which row broke.
    SCOPED_TRACE(row.name);
    ECommand* command = ECommandRegistry::Find(row.name);
    // Fatal because the pointer is used right below. A missing command therefore ends the whole
    // test, and the rows after it are not checked.
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->mTargetKinds, row.kinds);
    EXPECT_EQ(command->mTargetFlags, row.flags);
    EXPECT_EQ(command->mHighlightIcon, row.highlight);
    EXPECT_EQ(command->mGroup, row.group);
    EXPECT_EQ(command->mGroupLeader, row.leader);
    EXPECT_EQ(command->mClickPriority, row.click);
    EXPECT_EQ(command->mShowHighlight, row.showHighlight);
    // The same for the whole table, so it is not a column.
    EXPECT_EQ(command->GetCursorPriority(), 2);
    // A null text becomes an empty string. That does not slip through: it lacks "missing", so it
    // reaches the suffix test and fails there on its length.
    const std::u16string cursor(command->mCursorFile.GetText() != nullptr ? command->mCursorFile.GetText() : u"");
    const std::u16string wanted(row.cursor);
    // A cursor picture that the installation lacks is named by the missing one.
    if (cursor.find(u"missing") == std::u16string::npos) {
      // Only the ending is compared, in lower case, so the folder and the letter case of the name
      // do not matter. Characters from 128 up are left alone.
      std::u16string lower = cursor;
      for (char16_t& c : lower) c = c < 128 ? static_cast<char16_t>(std::tolower(static_cast<int>(c))) : c;
      // The length test must come first: for a shorter name the unsigned subtraction would wrap
      // round and compare would throw for a position past the end.
      EXPECT_TRUE(lower.size() >= wanted.size() && lower.compare(lower.size() - wanted.size(), wanted.size(), wanted) == 0);
    }
  }
  EXPECT_TRUE(ECommandRegistry::Find("CallDog")->mPreferredByClickScheme);
  EXPECT_TRUE(ECommandRegistry::Find("SendDog")->mPreferredByClickScheme);
}

// Outside a house the basket has to be down to board. Inside, boarding is possible when exactly
// one of ground entrance and raised basket holds: (entrance, lowered) and (no entrance, raised)
// give Board, the other two give UpFirst. The two combinations of being outside with a ground
// entrance are not in the table.
TEST_F(RescueCommandRows, BasketStepByPlaceAndBasket) {
  struct Case {
    bool inHouse;
    bool groundEntrance;
    bool raised;
    BasketStep step;
  } const cases[] = {
      {false, false, false, kBasketStepBoard},   {false, false, true, kBasketStepDownFirst},
      {true, true, false, kBasketStepBoard},     {true, true, true, kBasketStepUpFirst},
      {true, false, false, kBasketStepUpFirst},  {true, false, true, kBasketStepBoard},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseBasketStep(c.inHouse, c.groundEntrance, c.raised), c.step)
        << c.inHouse << c.groundEntrance << c.raised;
}

TEST_F(RescueCommandRows, HoverPointHangsTheRopeOverTheTarget) {
  // Looking along +x the offset's forward part lies along x and its side part along y; along +y
  // the offset turns a quarter.
  const eng::Vec3 target{1000.0f, 2000.0f, 0.0f};
  const eng::Vec3 offset{33.0f, -55.0f, 35.0f};
  // The hover point is the target minus the turned offset. Along +x nothing turns, so (1000, 2000,
  // 0) minus (33, -55, 35) gives (967, 2055, -35).
  const eng::Vec3 alongX = rescue_terms::HoverPointFor(target, {1.0f, 0.0f, 0.0f}, offset);
  EXPECT_NEAR(alongX.x, 1000.0f - 33.0f, 0.01f);
  EXPECT_NEAR(alongX.y, 2000.0f + 55.0f, 0.01f);
  EXPECT_NEAR(alongX.z, -35.0f, 0.01f);
  // The direction is given with length 3 while the expected rotation uses length 1: only where it
  // points may count, not how long it is.
  const eng::Vec3 alongY = rescue_terms::HoverPointFor(target, {0.0f, 3.0f, 0.0f}, offset);
  const eng::Vec3 turned = eng::LookAtRotation({0.0f, 1.0f, 0.0f}) * offset;
  EXPECT_NEAR(alongY.x, 1000.0f - turned.x, 0.01f);
  EXPECT_NEAR(alongY.y, 2000.0f - turned.y, 0.01f);
  // A rotation keeps lengths, so the distance to the target must equal the offset's own, about
  // 73.07. This also covers z, which is not compared separately here.
  EXPECT_NEAR((alongY - target).Length(), offset.Length(), 0.01f);
}

// --- Dogs ---

TEST_F(RescueCommandScene, CallDogAndSendDogShareTheSlotByTheLeash) {
  // The handler knows both commands, which share panel group 14, so the visibility tests alone
  // decide which of the two the slot shows.
  EPerson* handler = AddUnit(PRT_SQUAD, {"CallDog", "SendDog"}, {}, {0.0f, 0.0f, 0.0f});
  // The "bark" animation is what makes this person count as a dog; the role is the handler's own.
  EPerson* dog = AddUnit(PRT_SQUAD, {}, {"bark"}, {60.0f, 0.0f, 0.0f});
  ECommand& call = Command("CallDog");
  ECommand& send = Command("SendDog");

  // Without a dog on the leash the slot shows CallDog, given only while free dogs are counted.
  EXPECT_TRUE(call.CheckGroupVisibilityDispatch(handler));
  EXPECT_FALSE(send.CheckGroupVisibilityDispatch(handler));
  EXPECT_FALSE(call.CheckCallerDispatch(handler));
  // Visibility and the caller test are separate: the button was already shown with no free dog
  // counted, and this counter only makes it usable.
  vehicleMission.counters["Free rescue dogs"] = 1;
  EXPECT_TRUE(call.CheckCallerDispatch(handler));
  EXPECT_FALSE(Check("CallDog", handler, dog));  // only the handler itself
  // What the handler holds matters too: the hose refuses the call, gloves do not. The target is
  // the handler itself both times, so the equipment is the only difference.
  handler->SetEquipment(EQUIP_FIREHOSE);
  EXPECT_FALSE(Check("CallDog", handler, handler));
  handler->SetEquipment(EQUIP_GLOVES);
  ASSERT_TRUE(Give("CallDog", handler, handler));
  EXPECT_EQ(NamesOf(*handler), Names{"EActionCallDog"});
  handler->ClearActions();

  // With the dog on the leash the slot turns to SendDog, which lets it go and waves it off.
  handler->mCompanionID = dog->GetId();
  dog->SetLinked(true, handler);
  EXPECT_FALSE(call.CheckGroupVisibilityDispatch(handler));
  EXPECT_FALSE(call.CheckCallerDispatch(handler));
  EXPECT_TRUE(send.CheckGroupVisibilityDispatch(handler));
  EXPECT_FALSE(Check("CallDog", handler, handler));
  ASSERT_TRUE(Give("SendDog", handler, handler));
  // The dog is already loose when Give returns, although the queue still lists the unlinking
  // action in front of the two animation switches and the wait between them.
  EXPECT_FALSE(dog->IsLinked());
  EXPECT_EQ(NamesOf(*handler), (Names{"EActionUnlinkPerson", "EActionSwitchAnim", "EActionWait", "EActionSwitchAnim"}));

  // A companion that cannot bark is no rescue dog.
  EPerson* civilian = AddCivilian({0.0f, 80.0f, 0.0f});
  handler->ClearActions();
  // The companion id now names a civilian created without animations, so a valid id alone is not
  // enough for SendDog.
  handler->mCompanionID = civilian->GetId();
  EXPECT_FALSE(Check("SendDog", handler, handler));
  handler->mCompanionID = -1;
}

// --- Heal ---

TEST_F(RescueCommandScene, HealRefusalsAndApproachKinds) {
  // The doctor stays the same throughout the table, so each answer depends on the patient's state
  // alone.
  EPerson* doctor = AddDoctor({0.0f, 0.0f, 0.0f});
  EPerson* patient = AddCivilian({300.0f, 0.0f, 0.0f});
  // Each case changes a patient that starts uninjured and at full health. The accepted ones show
  // three separate reasons to treat: an injury together with reduced health, contamination at
  // index 2, and a death that was seen but not yet started on. Being under treatment or aboard a
  // vehicle overrides an injury that would otherwise be accepted.
  struct Case {
    const char* what;
    std::function<void(EPerson&)> set;
    bool accepted;
  } const cases[] = {
      {"uninjured civilian at full health", [](EPerson&) {}, false},
      {"full health but biologically contaminated", [](EPerson& p) { p.mContaminated[2] = true; }, true},
      {"full health and chemically contaminated", [](EPerson& p) { p.mContaminated[1] = true; }, false},
      {"injured civilian below full health",
       [](EPerson& p) {
         p.mInjuryState = 1;
         p.mHealth = 500.0f;
       },
       true},
      {"injured at full health", [](EPerson& p) { p.mInjuryState = 1; }, false},
      {"dead, seen and started on",
       [](EPerson& p) {
         p.mInjuryState = 3;
         p.mHealth = 0.0f;
         p.mClassified = true;
         p.mTreatMark = true;
       },
       false},
      {"dead and seen, not started on",
       [](EPerson& p) {
         p.mInjuryState = 3;
         p.mHealth = 0.0f;
         p.mClassified = true;
       },
       true},
      {"injured and under treatment",
       [](EPerson& p) {
         p.mInjuryState = 1;
         p.mHealth = 500.0f;
         p.mTreated = true;
       },
       false},
      {"injured and aboard",
       [](EPerson& p) {
         p.mInjuryState = 1;
         p.mHealth = 500.0f;
         // This test adds no vehicle of its own; holding an id other than -1 is enough to be
         // refused.
         p.mVehicleId = 4242;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Everything a case may touch is put back before the next one is set. Otherwise the
    // contamination at index 2 from the second case would still be there in the third, which
    // expects a refusal for index 1 alone.
    patient->mInjuryState = 0;
    patient->mHealth = patient->mMaxHealth;
    patient->mContaminated[1] = patient->mContaminated[2] = false;
    patient->mClassified = patient->mTreatMark = patient->mTreated = false;
    patient->mVehicleId = -1;
    c.set(*patient);
    EXPECT_EQ(Check("Heal", doctor, patient), c.accepted);
  }
  // The loop resets at the start of a pass, so the last case leaves its vehicle id behind. Without
  // this line the Give below would be refused.
  patient->mVehicleId = -1;

  // The injured are approached by kind 20, a squad member below full health by kind 25.
  patient->mInjuryState = 1;
  patient->mHealth = 500.0f;
  patient->mContaminated[2] = false;
  patient->mClassified = patient->mTreatMark = false;
  ASSERT_TRUE(Give("Heal", doctor, patient));
  Names names = NamesOf(*doctor);
  // Guards the index below: with fewer than two names, size() - 2 would wrap round. Three is the
  // shortest list expected, a walk followed by the turn and the treatment.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 2], "EActionTurnTo");
  EXPECT_EQ(names.back(), "EActionTreatPerson");
  EXPECT_EQ(ApproachKindOf(*doctor), 20);
  doctor->ClearActions();

  EPerson* colleague = AddFirefighter({0.0f, 400.0f, 0.0f});
  colleague->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  // Only the health is lowered; the injury state is left untouched. For a squad member that is
  // enough, while the civilian in the table needed an injury as well.
  colleague->mHealth = 600.0f;
  ASSERT_TRUE(Give("Heal", doctor, colleague));
  EXPECT_EQ(ApproachKindOf(*doctor), 25);
  doctor->ClearActions();

  // A paramedic carrying a patient may not treat anyone: neither offered nor accepted.
  EPerson* medic = AddParamedic({-300.0f, 0.0f, 0.0f});
  ASSERT_TRUE(medic->IsParamedic());
  // The same medic and patient are accepted first, so the refusals below can come only from the
  // carried person.
  EXPECT_TRUE(Command("Heal").CheckCallerDispatch(medic));
  EXPECT_TRUE(Check("Heal", medic, patient));
  EPerson* carried = AddCivilian({-300.0f, 60.0f, 0.0f});
  // Carrying is set up by the id on the carrier alone; the carried person is not changed.
  medic->mLinkedID1 = carried->GetId();
  EXPECT_FALSE(Command("Heal").CheckCallerDispatch(medic));
  EXPECT_FALSE(Check("Heal", medic, patient));
  medic->mLinkedID1 = -1;
}

// --- Lift ---

TEST_F(RescueCommandScene, LiftByParamedicsDiversAndOthers) {
  // One lifter of each sort and one patient of each sort. The diver and the rescuer share a role
  // and differ in their command lists; the drowning person is told apart by its role.
  EPerson* medic = AddParamedic({0.0f, 0.0f, 0.0f});
  EPerson* diver = AddUnit(PRT_SQUAD, {"Dive", "Lift"}, {}, {0.0f, 300.0f, 0.0f});
  EPerson* rescuer = AddFirefighter({0.0f, -300.0f, 0.0f});
  EPerson* patient = AddCivilian({300.0f, 0.0f, 0.0f});
  EPerson* drowning = AddUnit(PRT_DROWNING, {}, {}, {300.0f, 300.0f, 0.0f});
  patient->mInjuryState = 1;
  drowning->mInjuryState = 1;

  // The caller test asks the counter of its kind of patient.
  EXPECT_FALSE(Command("Lift").CheckCallerDispatch(rescuer));
  EXPECT_FALSE(Command("Lift").CheckCallerDispatch(diver));
  // The counters are raised one at a time to show which one each caller asks: "Injured Persons"
  // opens Lift to the rescuer and leaves the diver refused until "Drowning" is counted.
  vehicleMission.counters["Injured Persons"] = 1;
  EXPECT_TRUE(Command("Lift").CheckCallerDispatch(rescuer));
  EXPECT_FALSE(Command("Lift").CheckCallerDispatch(diver));
  vehicleMission.counters["Drowning"] = 1;
  EXPECT_TRUE(Command("Lift").CheckCallerDispatch(diver));

  // Divers lift only the drowning, everyone else only those who are not.
  EXPECT_TRUE(Check("Lift", diver, drowning));
  EXPECT_FALSE(Check("Lift", diver, patient));
  EXPECT_TRUE(Check("Lift", rescuer, patient));
  EXPECT_FALSE(Check("Lift", rescuer, drowning));

  // A paramedic lifts once a doctor has started, at three quarters of the life or dead, and not
  // a contaminated patient.
  struct Case {
    const char* what;
    bool started;
    float life;
    int state;
    bool contaminated;
    bool accepted;
  } const cases[] = {
      {"not started on", false, 1000.0f, 1, false, false},
      {"started, life below three quarters", true, 700.0f, 1, false, false},
      {"started, life at three quarters", true, 750.0f, 1, false, true},
      {"started and dead", true, 0.0f, 3, false, true},
      {"started, contaminated", true, 1000.0f, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass writes all four fields, so no case depends on the one before it.
    patient->mTreatMark = c.started;
    patient->mLife = c.life;
    patient->mInjuryState = c.state;
    patient->mContaminated[0] = c.contaminated;
    EXPECT_EQ(Check("Lift", medic, patient), c.accepted);
  }
  // Undoes the contaminated last row. The blocked flag set below is then the one thing that
  // differs from the rescuer's accepted check further up.
  patient->mInjuryState = 1;
  patient->mContaminated[0] = false;
  patient->mLife = 1000.0f;
  patient->SetFlag(OF_BLOCKED);
  EXPECT_FALSE(Check("Lift", rescuer, patient));
  // Must be cleared again, since the rescuer's Give below lifts this same patient.
  patient->ClearFlag(OF_BLOCKED);

  // The diver walks by kind 25, the others by kind 36; both turn and lift.
  ASSERT_TRUE(Give("Lift", diver, drowning));
  EXPECT_EQ(ApproachKindOf(*diver), 25);
  EXPECT_EQ(NamesOf(*diver).back(), "EActionLiftPerson");
  ASSERT_TRUE(Give("Lift", rescuer, patient));
  EXPECT_EQ(ApproachKindOf(*rescuer), 36);
  const Names names = NamesOf(*rescuer);
  // Needed before size() - 2, which would wrap round on a shorter list.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "EActionTurnTo");
  EXPECT_EQ(names.back(), "EActionLiftPerson");
}

// Lifting while already carrying means putting the first person down, so the command depends on
// whether that is possible. The same patient is refused and accepted as only the put-down
// conditions change.
TEST_F(RescueCommandScene, LiftWhileCarryingNeedsAPlaceToPutTheCarriedDown) {
  vehicleMission.counters["Injured Persons"] = 2;
  EPerson* rescuer = AddFirefighter({0.0f, 0.0f, 0.0f});
  EPerson* carried = AddCivilian({0.0f, 40.0f, 0.0f});
  EPerson* patient = AddCivilian({300.0f, 0.0f, 0.0f});
  carried->mInjuryState = 1;
  patient->mInjuryState = 1;
  rescuer->mLinkedID1 = carried->GetId();

  // The route finder reports a collision wherever it is asked, so there is no place for the
  // carried person and the lift is refused, although the patient itself is fine.
  routes.collides = true;
  EXPECT_FALSE(Check("Lift", rescuer, patient));
  routes.collides = false;
  ASSERT_TRUE(Give("Lift", rescuer, patient));
  const Names names = NamesOf(*rescuer);
  ASSERT_FALSE(names.empty());
  // The order is the point: the carried person has to be off the rescuer's hands before the new
  // one is lifted, so the unloading leads the queue and the lift ends it.
  EXPECT_EQ(names.front(), "EActionUnloadPerson");
  EXPECT_EQ(names.back(), "EActionLiftPerson");
  rescuer->ClearActions();

  // A carried person standing in a house is put down only where the house is below it.
  EOpenHouse* house = AddHouse({2000.0f, 0.0f, 0.0f}, 0.0f);
  // The collision flag is off again by now, so this refusal comes from the house and not from the
  // ground.
  carried->SetOpenHouse(house);
  EXPECT_FALSE(Check("Lift", rescuer, patient));
  // Takes the person out of the house and drops the link, so neither outlasts the check.
  carried->SetOpenHouse(nullptr);
  rescuer->mLinkedID1 = -1;
}

// --- UnloadPerson and Dive ---

TEST_F(RescueCommandScene, UnloadPersonOnlyOnDryGroundWhileCarrying) {
  // The command is aimed at the carrier itself, not at the person carried. With empty hands it is
  // both hidden and refused.
  EPerson* rescuer = AddFirefighter({0.0f, 0.0f, 0.0f});
  EPerson* carried = AddCivilian({0.0f, 40.0f, 0.0f});
  ECommand& unload = Command("UnloadPerson");
  EXPECT_FALSE(unload.CheckGroupVisibilityDispatch(rescuer));
  EXPECT_FALSE(Check("UnloadPerson", rescuer, rescuer));
  rescuer->mLinkedID1 = carried->GetId();
  EXPECT_TRUE(unload.CheckGroupVisibilityDispatch(rescuer));
  // Water stops only the target test. It is switched back before the Give, which would otherwise
  // fail.
  rescuer->mInWater = true;
  EXPECT_FALSE(Check("UnloadPerson", rescuer, rescuer));
  rescuer->mInWater = false;
  ASSERT_TRUE(Give("UnloadPerson", rescuer, rescuer));
  // One action and no walk: the person is put down where the carrier stands.
  EXPECT_EQ(NamesOf(*rescuer), Names{"EActionUnloadPerson"});
  rescuer->ClearActions();
  rescuer->mLinkedID1 = -1;
}

TEST_F(RescueCommandScene, DiveGoesToTheClickedPointOfADivingArea) {
  // The diver stands outside the later water area, so the dive must be preceded by a walk.
  EPerson* diver = AddUnit(PRT_SQUAD, {"Dive"}, {}, {-500.0f, 0.0f, 0.0f});
  // Without a diving area in the scene the command is not available at all; adding the zone on the
  // next line is the only change before it is.
  EXPECT_FALSE(Command("Dive").CheckCallerDispatch(diver));
  AddWater(0.0f, 0.0f, 1000.0f, -300.0f, 0.0f);
  EXPECT_TRUE(Command("Dive").CheckCallerDispatch(diver));

  // The square covers x and y from 0 to 1000, so x = 2000 lies outside it although y = 500 would
  // fit. The second point, (500, 500), is its middle.
  SetCursorPosition({2000.0f, 500.0f, 0.0f, 1.0f});
  EXPECT_FALSE(Check("Dive", diver, nullptr));
  SetCursorPosition({500.0f, 500.0f, 0.0f, 1.0f});
  ASSERT_TRUE(Give("Dive", diver, nullptr));
  const Names names = NamesOf(*diver);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names.back(), "EActionDive");
  eng::Vec3 goal;
  // WalkGoal fills `goal` only if there is a walk; the fatal check keeps the comparisons from
  // reading an unset vector.
  ASSERT_TRUE(WalkGoal(*diver, goal));
  EXPECT_NEAR(goal.x, 500.0f, 0.01f);
  EXPECT_NEAR(goal.y, 500.0f, 0.01f);

  // A pushes without its own test (a script's) tests for itself: a point outside is refused.
  diver->ClearActions();
  SetCursorPosition({2000.0f, 2000.0f, 0.0f, 1.0f});
  Command("Dive").PushActionsDispatch(diver, nullptr, 0);
  EXPECT_TRUE(NamesOf(*diver).empty());
}

// --- The turntable ladder's basket ---

class BasketScene : public RescueCommandScene {
 protected:
  // Sets up an installed ladder holding an upper-floor house with one person waiting inside, and a
  // firefighter on the ground away from it. The tests then change one part of this state at a
  // time. The base SetUp must run first, because the Add helpers need the scene.
  void SetUp() override {
    RescueCommandScene::SetUp();
    // The upper-floor house at (0, 1000): its entrance 300 up; its waiting civilian named "waiting".
    house = AddHouse({0.0f, 1000.0f, 0.0f}, 300.0f);
    waiting = AddCivilian({0.0f, 1000.0f, 300.0f});
    waiting->SetName(BLWString(u"waiting"));
    // The waiting person is tied to the house in two ways: it stands inside, and its name equals
    // the house's second link name, which must also be enabled. The refusal cases break these one
    // by one.
    waiting->SetOpenHouse(house);
    house->mLinkName2 = BLWString(u"waiting");
    house->mLinkEnabled2 = true;
    ladderVehicle = AddTyped(VT_DLK, {0.0f, 400.0f, 0.0f});
    ladder = dynamic_cast<EVehicleFunctionDLK*>(ladderVehicle->GetFunction());
    // Fails the set-up here, and so skips the test body, instead of letting each test use a null
    // ladder.
    ASSERT_NE(ladder, nullptr);
    ladder->SetInstalled(true);
    // The hold is recorded on both sides, as the ladder's target and as the house's flag and
    // vehicle id. Setting only one side would leave a state in which the house or the ladder is
    // refused.
    ladder->SetTarget(house);
    house->mLadderAttached = true;
    house->mLadderVehicleId = ladderVehicle->GetId();
    firefighter = AddFirefighter({-600.0f, 0.0f, 0.0f});
  }

 public:
  // Public so that the cases' set-ups reach them.
  EOpenHouse* house = nullptr;
  EPerson* waiting = nullptr;
  EVehicle* ladderVehicle = nullptr;
  EVehicleFunctionDLK* ladder = nullptr;
  EPerson* firefighter = nullptr;
};

TEST_F(BasketScene, EnterBasketOnTheWaitingPersonFetchesIt) {
  // These two conditions select the route under test: somebody to fetch, and no way in except by
  // the ladder. If the fixture changed, the test would stop here rather than fail on a confusing
  // action list.
  ASSERT_TRUE(house->HasOthersInside());
  ASSERT_FALSE(house->HasGroundEntrance());
  ASSERT_TRUE(Give("EnterBasket", firefighter, waiting));
  // Walk to the ladder, ride up, go in, walk to the person, lead it (it is not injured), ride down.
  const Names names = NamesOf(*firefighter);
  // The fixed steps in their order (the walks between them may plan house entries of their own).
  const auto at = [&](const char* name, size_t from) {
    // Returns the index of the first match from `from` on, or names.size() if there is none. A
    // missing step thus gets the size, and so does each step searched from there, which makes the
    // comparison after it fail instead of passing by accident.
    return static_cast<size_t>(std::find(names.begin() + static_cast<std::ptrdiff_t>(from), names.end(), name) - names.begin());
  };
  const size_t board = at("EActionEnterBasket", 0);
  const size_t enter = at("EActionEnterHouse", board);
  const size_t lead = at("EActionArrestPerson", enter);
  // Searching on from `lead` finds the second boarding; a search from 0 would return the ride up
  // again.
  const size_t rideDown = at("EActionEnterBasket", lead);
  EXPECT_LT(board, enter) << ::testing::PrintToString(names);
  EXPECT_LT(enter, lead) << ::testing::PrintToString(names);
  EXPECT_LT(lead, rideDown) << ::testing::PrintToString(names);
  // Nothing may follow the ride down. This also catches a missing one, whose index would be
  // names.size().
  EXPECT_EQ(rideDown, names.size() - 1) << ::testing::PrintToString(names);
  // The walk to the waiting person is by kind 36.
  int toPerson = -1;
  const EActionList& list = firefighter->GetActionList();
  // The queue holds several walks, so the one wanted is picked by its goal object. If none leads
  // to the waiting person, `toPerson` stays -1 and the comparison with 36 fails.
  for (int index = 0; index < list.GetCount(); ++index)
    if (const auto* walk = dynamic_cast<const EActionFindPath*>(list.GetAt(index)); walk != nullptr && walk->GetGoalObjectId() == waiting->GetId())
      toPerson = static_cast<int>(walk->GetApproachMode());
  EXPECT_EQ(toPerson, 36);
  eng::Vec3 goal;
  ASSERT_TRUE(WalkGoal(*firefighter, goal));
  // The walk has to end at the ladder vehicle's approach point of kind 19, not at the house,
  // although the order was aimed at a person inside the house.
  const eng::Vec3 ladderPoint = ApproachOf(ladderVehicle, firefighter, 19);
  EXPECT_NEAR(goal.x, ladderPoint.x, 1.0f);
  EXPECT_NEAR(goal.y, ladderPoint.y, 1.0f);
  // The fixture does not raise the basket, so the ladder vehicle is given nothing to do. The next
  // test covers the raised case.
  EXPECT_TRUE(NamesOf(*ladderVehicle).empty());

  // An injured waiting person is lifted instead of led.
  firefighter->ClearActions();
  waiting->mInjuryState = 1;
  ASSERT_TRUE(Give("EnterBasket", firefighter, waiting));
  EXPECT_TRUE(Has(NamesOf(*firefighter), "EActionLiftPerson"));
  EXPECT_FALSE(Has(NamesOf(*firefighter), "EActionArrestPerson"));
}

TEST_F(BasketScene, EnterBasketLowersARaisedBasketFirstAndFetchesNobody) {
  // The one change from the fixture's state. The lowering is then queued on the ladder vehicle,
  // while the firefighter keeps a queue of its own that ends in the boarding.
  ladder->mRaised = true;
  ASSERT_TRUE(Give("EnterBasket", firefighter, ladderVehicle));
  EXPECT_EQ(NamesOf(*ladderVehicle), Names{"EActionBasketDown"});
  const Names names = NamesOf(*firefighter);
  EXPECT_EQ(names.back(), "EActionEnterBasket");
  EXPECT_FALSE(Has(names, "EActionEnterHouse"));
  // A fetch contains two boardings, one up and one down. Exactly one shows that aiming at the
  // ladder only puts the firefighter in the basket.
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string("EActionEnterBasket")), 1);
}

TEST_F(BasketScene, EnterBasketRefusalsAndTheWayToTheLadder) {
  // The target is a function rather than a pointer because the table is built independently of the
  // fixture's members; both functions receive the scene when the case runs.
  struct Case {
    const char* what;
    std::function<void(BasketScene&)> set;
    std::function<EGenericObject*(BasketScene&)> target;
    bool accepted;
  } const cases[] = {
      {"the ladder", [](BasketScene&) {}, [](BasketScene& s) -> EGenericObject* { return s.ladderVehicle; }, true},
      {"the held house", [](BasketScene&) {}, [](BasketScene& s) -> EGenericObject* { return s.house; }, true},
      {"the waiting person", [](BasketScene&) {}, [](BasketScene& s) -> EGenericObject* { return s.waiting; }, true},
      {"the waiting person, link switched off", [](BasketScene& s) { s.house->mLinkEnabled2 = false; },
       [](BasketScene& s) -> EGenericObject* { return s.waiting; }, false},
      {"a house no ladder holds", [](BasketScene& s) { s.house->mLadderAttached = false; },
       [](BasketScene& s) -> EGenericObject* { return s.house; }, false},
      {"a ladder not installed", [](BasketScene& s) { s.ladder->SetInstalled(false); },
       [](BasketScene& s) -> EGenericObject* { return s.ladderVehicle; }, false},
      {"a moving basket", [](BasketScene& s) { s.ladder->mMoving = true; },
       [](BasketScene& s) -> EGenericObject* { return s.ladderVehicle; }, false},
      {"an empty held house", [](BasketScene& s) { s.waiting->SetOpenHouse(nullptr); },
       [](BasketScene& s) -> EGenericObject* { return s.ladderVehicle; }, false},
      {"a caller aboard", [](BasketScene& s) { s.firefighter->mVehicleId = s.ladderVehicle->GetId(); },
       [](BasketScene& s) -> EGenericObject* { return s.ladderVehicle; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set(*this);
    // The first three cases show that the ladder, the held house and the waiting person are all
    // valid targets for the same boarding; the others spoil one condition each and expect a
    // refusal.
    EXPECT_EQ(Check("EnterBasket", firefighter, c.target(*this)), c.accepted);
    // Puts back whatever a case may have changed, so the next one starts from the fixture's state.
    // A new case that touches another field needs its reset here.
    house->mLinkEnabled2 = true;
    house->mLadderAttached = true;
    ladder->SetInstalled(true);
    ladder->mMoving = false;
    waiting->SetOpenHouse(house);
    firefighter->mVehicleId = -1;
  }
  // In the basket the command is neither shown nor given; BasketUp and BasketDown take the slot.
  EXPECT_TRUE(Command("EnterBasket").CheckCallerDispatch(firefighter));
  // Being in the basket takes both settings, the ladder's basket person and the person's vehicle
  // id, and both are undone at the end.
  ladder->SetBasketPerson(firefighter);
  firefighter->mVehicleId = ladderVehicle->GetId();
  EXPECT_FALSE(Command("EnterBasket").CheckCallerDispatch(firefighter));
  EXPECT_TRUE(Command("BasketUp").CheckGroupVisibilityDispatch(firefighter));
  EXPECT_FALSE(Command("BasketDown").CheckGroupVisibilityDispatch(firefighter));
  // A person in the basket passes BasketUp's visibility but never its target test.
  EXPECT_FALSE(Check("BasketUp", firefighter, firefighter));
  // Raising the basket is what brings BasketDown into the panel slot. Unlike BasketUp above, it
  // can then also be given by the person in the basket, here without a target.
  ladder->mRaised = true;
  EXPECT_TRUE(Command("BasketDown").CheckGroupVisibilityDispatch(firefighter));
  EXPECT_TRUE(Check("BasketDown", firefighter, nullptr));
  ladder->SetBasketPerson(nullptr);
  firefighter->mVehicleId = -1;
}

TEST_F(BasketScene, BasketUpNeedsAHeldObjectAndBasketDownAQuietCannon) {
  EXPECT_TRUE(Give("BasketUp", ladderVehicle, ladderVehicle));
  EXPECT_EQ(NamesOf(*ladderVehicle), Names{"EActionBasketUp"});
  ladderVehicle->ClearActions();
  // With nothing held by the ladder there is nowhere to raise the basket to. The target is
  // restored afterwards so that the next refusal can come only from the basket being raised
  // already.
  ladder->SetTarget(nullptr);
  EXPECT_FALSE(Check("BasketUp", ladderVehicle, ladderVehicle));
  ladder->SetTarget(house);

  ladder->mRaised = true;
  EXPECT_FALSE(Check("BasketUp", ladderVehicle, ladderVehicle));
  // The basket is raised, so BasketDown would otherwise be possible, as the Give below shows once
  // the cannon is quiet again.
  ladder->mCannonInUse = true;
  EXPECT_FALSE(Check("BasketDown", ladderVehicle, ladderVehicle));
  ladder->mCannonInUse = false;
  SetCursorPosition({10.0f, 20.0f, 0.0f, 1.0f});
  EXPECT_TRUE(Give("BasketDown", ladderVehicle, ladderVehicle));
  EXPECT_EQ(NamesOf(*ladderVehicle), Names{"EActionBasketDown"});
}

// --- The rescue helicopter ---

class HeliScene : public RescueCommandScene {
 protected:
  // Two helicopters of different types at the same height, 1000, with the same commands, so a
  // different answer for the same civilian comes from the type. The civilian starts with the flag
  // the rescue helicopter asks for.
  void SetUp() override {
    RescueCommandScene::SetUp();
    heli = AddTyped(VT_BH, {0.0f, 0.0f, 1000.0f}, {"FlyTo"});
    police = AddTyped(VT_PHC, {0.0f, 3000.0f, 1000.0f}, {"FlyTo"});
    civilian = AddCivilian({800.0f, 600.0f, 0.0f});
    civilian->SetFlag(OF_FLAG_24);
  }
  EVehicle* heli = nullptr;
  EVehicle* police = nullptr;
  EPerson* civilian = nullptr;
};

TEST_F(HeliScene, EvacuatePersonRefusesGroundLevelInAnAreaAndTakesTheRoof) {
  // The caller test compares the two counters: 2 persons with 1 injured leaves one to evacuate and
  // passes, while 1 and 1 at the end of the test leaves none and is refused.
  vehicleMission.counters["Persons"] = 2;
  vehicleMission.counters["Injured Persons"] = 1;
  EXPECT_TRUE(Command("EvacuatePerson").CheckCallerDispatch(heli));
  EXPECT_TRUE(Check("EvacuatePerson", heli, civilian));
  // The square reaches from 0 to 2000, so it covers the civilian at (800, 600). Its surface is at
  // z 0, the height the civilian stands at.
  AddWater(0.0f, 0.0f, 2000.0f, -300.0f, 0.0f);
  EXPECT_FALSE(Check("EvacuatePerson", heli, civilian));
  // Same x and y but 300 higher, as on a roof: still over the area, no longer at its level, and
  // accepted again.
  Stand(*civilian, {800.0f, 600.0f, 300.0f});
  EXPECT_TRUE(Check("EvacuatePerson", heli, civilian));
  // The rescue helicopter winches only persons marked for it; other helicopters anyone.
  civilian->ClearFlag(OF_FLAG_24);
  EXPECT_FALSE(Check("EvacuatePerson", heli, civilian));
  EXPECT_TRUE(Check("EvacuatePerson", police, civilian));
  civilian->SetFlag(OF_FLAG_24);
  vehicleMission.counters["Persons"] = 1;
  EXPECT_FALSE(Command("EvacuatePerson").CheckCallerDispatch(heli));
}

TEST_F(HeliScene, RescueFlightsHoverOffsetByTheRopePointAndLandWithoutHeading) {
  // The turn by 30 degrees makes the person's side axis differ from the world axes and from the
  // direction of flight, so an offset turned by the wrong one would miss the expected point.
  civilian->mRotation = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  const eng::Vec3 at = civilian->mPosition;
  // EvacuatePerson: the winch point turned towards the person from the helicopter.
  ASSERT_TRUE(Give("EvacuatePerson", heli, civilian));
  auto* flight = First<EActionFlyTo>(*heli);
  ASSERT_NE(flight, nullptr);
  // The expected value comes from the helper itself, whose arithmetic has its own test above. What
  // is pinned here is the direction passed in, from helicopter to person, and the winch offset.
  const eng::Vec3 winch = rescue_terms::HoverPointFor(at, at - heli->mPosition, {-10.0f, 80.0f, 35.0f});
  EXPECT_NEAR(flight->GetGoal().x, winch.x, 0.5f);
  EXPECT_NEAR(flight->GetGoal().y, winch.y, 0.5f);
  EXPECT_FALSE(flight->IsLanding());
  EXPECT_EQ(NamesOf(*heli).back(), "EActionEvacuatePerson");
  heli->ClearActions();

  // LiftWithRope: the rope point turned along the person's side axis; a police helicopter flies
  // to the person itself.
  civilian->mInjuryState = 1;
  ASSERT_TRUE(Give("LiftWithRope", heli, civilian));
  // Looked up anew, because the earlier pointer belongs to the queue emptied by ClearActions.
  flight = First<EActionFlyTo>(*heli);
  ASSERT_NE(flight, nullptr);
  const eng::Vec3 rope = rescue_terms::HoverPointFor(at, civilian->mRotation.Column(1), {33.0f, -55.0f, 35.0f});
  EXPECT_NEAR(flight->GetGoal().x, rope.x, 0.5f);
  EXPECT_NEAR(flight->GetGoal().y, rope.y, 0.5f);
  EXPECT_EQ(NamesOf(*heli), (Names{"EActionFlyTo", "EActionTurnTo", "EActionLiftWithRope"}));
  ASSERT_TRUE(Give("LiftWithRope", police, civilian));
  flight = First<EActionFlyTo>(*police);
  ASSERT_NE(flight, nullptr);
  // No offset is subtracted for this type: the goal is the person's own x and y.
  EXPECT_NEAR(flight->GetGoal().x, at.x, 0.5f);
  EXPECT_NEAR(flight->GetGoal().y, at.y, 0.5f);
}

TEST_F(HeliScene, LetDownEngineerFliesWithoutALandingHeading) {
  // The "Repair" command is what this person brings as an engineer. It starts at the helicopter's
  // position and is put aboard below.
  EPerson* engineer = AddUnit(PRT_SQUAD, {"Repair"}, {}, {0.0f, 0.0f, 1000.0f});
  // Refused with nobody aboard; taking the engineer on is the only change before the same call
  // passes.
  EXPECT_FALSE(Command("LetDownEngineer").CheckCallerDispatch(heli));
  ASSERT_TRUE(heli->AddPassenger(engineer));
  EXPECT_TRUE(Command("LetDownEngineer").CheckCallerDispatch(heli));
  SetCursorPosition({500.0f, -400.0f, 0.0f, 1.0f});
  // Ground squads cannot walk on, or a box of the engineer's size that would collide there,
  // refuses the place.
  routes.passable = false;
  EXPECT_FALSE(Check("LetDownEngineer", heli, nullptr));
  routes.passable = true;
  routes.boxCollides = true;
  EXPECT_FALSE(Check("LetDownEngineer", heli, nullptr));
  routes.boxCollides = false;
  ASSERT_TRUE(Give("LetDownEngineer", heli, nullptr));
  const auto* flight = First<EActionFlyTo>(*heli);
  ASSERT_NE(flight, nullptr);
  // The flight's landing value is the "none" of every other flight, not a heading of 0.
  EXPECT_FLOAT_EQ(flight->GetLandingHeading(), -1.0f * eng::kTwoPi / 360.0f);
  EXPECT_FALSE(flight->IsLanding());
  EXPECT_NEAR(flight->GetGoal().x, 500.0f, 0.5f);
  EXPECT_EQ(NamesOf(*heli).back(), "EActionLetDownEngineer");
}

TEST_F(HeliScene, UnfastenPersonOnlyLandedWithARopePerson) {
  // The rope person is kept by the vehicle's function module, so the test reaches for that instead
  // of the vehicle.
  auto* module = dynamic_cast<EVehicleFunctionHeli*>(heli->GetFunction());
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(Command("UnfastenPerson").CheckCallerDispatch(heli));
  // One of the two conditions is now met; the helicopter is still at 1000, so the command stays
  // refused until it has landed.
  module->SetStretcherPerson(civilian);
  EXPECT_FALSE(Command("UnfastenPerson").CheckCallerDispatch(heli));  // still in the air
  EXPECT_FALSE(Command("LiftWithRope").CheckCallerDispatch(heli));
  // Position and box are changed together to put the helicopter on the ground. The assertion below
  // confirms that this pair counts as landed before the command is asked.
  heli->mPosition.z = 100.0f;
  heli->SetBox({-100.0f, -100.0f, 0.0f}, {100.0f, 100.0f, 200.0f});
  ASSERT_TRUE(rescue_terms::IsHeliLanded(Vehicle(heli)));
  EXPECT_TRUE(Command("UnfastenPerson").CheckCallerDispatch(heli));
  ASSERT_TRUE(Give("UnfastenPerson", heli, heli));
  EXPECT_EQ(NamesOf(*heli), Names{"EActionUnfastenPerson"});
  heli->ClearActions();
  // The helicopter is still on the ground here, so the final refusal depends on the empty rope
  // alone.
  module->SetStretcherPerson(nullptr);
  EXPECT_FALSE(Command("UnfastenPerson").CheckCallerDispatch(heli));
}

}  // namespace
