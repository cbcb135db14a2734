// The cut-away view of enterable houses over the door fixture: when it is wanted (forced, the
// basket at a window, the persons inside by session kind, a burning house), the upper floors and
// lights it hides and brings back, the "oh" and "ch" commands; the persons inside (two lists in
// order, removal by the scene, eviction, the jump-pad evacuation) and the night light.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "baselib/command.h"
#include "game/actions/small_actions.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "tests/game/objects/open_house_support.h"

namespace {

using namespace openhouse_test;

class OpenHouseCutaway : public OpenHouseDoors {
 protected:
  void SetUp() override {
    OpenHouseDoors::SetUp();
    SetSceneGameSession(&houseSession_);
    entrance_ = AddDoor({0, 0, true});
  }
  Resident* AddResident(int role, int injury = 0, int player = 0) {
    auto* person = new Resident();
    person->role = role;
    person->injury = injury;
    person->SetPlayer(player);
    return static_cast<Resident*>(scene_->AddActor(person, false));
  }
  // A base child of the prototype at that local height, made of the door panel.
  PrototypeChild* AddChildAt(float z) {
    PrototypeChild* child = prototype_->AddChild(doorPart_.get());
    child->mPosition = {0.0f, 0.0f, z, 1.0f};
    return child;
  }
  // Whether every light instance of that identifier shines when its time comes (switched on);
  // a failure when the house has none.
  static bool InstanceOn(const EOpenHouse& house, int32_t id) {
    int found = 0;
    bool on = true;
    for (const ELight* light : house.GetLights()) {
      if (light->GetDescription() == nullptr || light->GetDescription()->id != id) continue;
      ++found;
      on = on && light->IsEnabled();
    }
    EXPECT_GT(found, 0) << id;
    return on;
  }
  static uint8_t Remembered(const EOpenHouse& house, int32_t id) {
    const auto* node = house.mLightStates.Find(id);
    EXPECT_NE(node, nullptr) << id;
    return node != nullptr ? node->mValue : 255;
  }
  static bool Shown(const EChildPart& part) {
    const auto* entity = dynamic_cast<const eng::ModelEntity*>(part.entity);
    return part.visible && (entity == nullptr || entity->GetVisibleBitmask() != 0);
  }

  HouseSession houseSession_;
  EPrototypeDoor* entrance_ = nullptr;
};

// Whether the cut-away is wanted, by session kind and what is inside.
TEST_F(OpenHouseCutaway, ShouldOpen) {
  struct Case {
    const char* what;
    bool freeplay, multiplayer, accessible;
    int squadInjury;   // -1: no squad member inside
    int otherInjury;   // -1: nobody else inside
    bool forced, basket;
    bool opens;
    int squadPlayer = 0;  // the squad member's player; the cut-away is asked for player 0
  };
  const Case cases[] = {
      {"inaccessible, squad inside, freeplay", true, false, false, 0, -1, false, false, false},
      {"inaccessible, forced", true, false, false, -1, -1, true, false, true},
      {"inaccessible, basket at a window", true, false, false, -1, -1, false, true, true},
      {"inaccessible, basket, multiplayer", false, true, false, -1, -1, false, true, true},
      {"accessible, squad inside, freeplay", true, false, true, 0, -1, false, false, true},
      {"accessible, injured civilian, freeplay", true, false, true, -1, 1, false, false, true},
      {"accessible, unhurt civilian, freeplay", true, false, true, -1, 0, false, false, false},
      {"campaign, unhurt squad member", false, false, false, 0, -1, false, false, true},
      {"campaign, injured squad member alone", false, false, false, 1, -1, false, false, false},
      {"campaign, nobody", false, false, true, -1, 0, false, false, false},
      {"multiplayer, own unit inside", false, true, true, 0, -1, false, false, true, 0},
      {"multiplayer, another player's unit inside", false, true, true, 0, -1, false, false, false, 1},
      {"multiplayer, another player's unit, injured civilian", false, true, true, 0, 1, false, false, true, 1},
  };
  for (const Case& c : cases) {
    houseSession_.freeplay = c.freeplay;
    houseSession_.multiplayer = c.multiplayer;
    EOpenHouse* house = Build();
    if (c.accessible) house->SetFlag(OF_ACCESSIBLE);
    if (c.squadInjury >= 0) AddResident(EOpenHouse::kSquadRole, c.squadInjury, c.squadPlayer)->SetOpenHouse(house);
    if (c.otherInjury >= 0) AddResident(0, c.otherInjury)->SetOpenHouse(house);
    house->mForcedOpen = c.forced;
    house->mBasketAtWindow = c.basket;
    EXPECT_EQ(house->ShouldOpen(0), c.opens) << c.what;
    scene_->RemoveActor(house);
  }
}

// A burning accessible house in a freeplay-style session opens while its countdown runs; the
// house's tick counts it down.
TEST_F(OpenHouseCutaway, BurningHouseOpensWhileItsCountdownRuns) {
  houseSession_.freeplay = true;
  EOpenHouse* house = Build();
  house->SetFlag(OF_ACCESSIBLE);
  Unit* owner = Add(AK_OBJECT);
  EFireObject* fire = AddFire(*owner);
  fire->mActive = true;
  fire->mBurning = true;
  house->mFireObjects.push_back(fire);
  EXPECT_FALSE(house->ShouldOpen(0));
  house->KeepOpenWhileBurning();
  EXPECT_TRUE(house->ShouldOpen(0));
  for (int i = 0; i < EOpenHouse::kBurningOpenTicks; ++i) house->Tick();
  EXPECT_EQ(house->mBurningOpenTicks, 0);
  EXPECT_FALSE(house->ShouldOpen(0));
  house->mFireObjects.clear();
}

// The update opens the cut-away (floors hidden, entrance opened) while wanted and closes it after;
// a forced house stays open until released.
TEST_F(OpenHouseCutaway, UpdateAndForcedOpen) {
  EOpenHouse* house = Build();
  Resident* unit = AddResident(EOpenHouse::kSquadRole);
  unit->SetOpenHouse(house);
  house->UpdateCutaway();
  EXPECT_TRUE(house->mCutawayOpen);
  EXPECT_EQ(house->GetDoorState(entrance_->mId), DS_OPEN);
  unit->SetOpenHouse(nullptr);
  house->UpdateCutaway();
  EXPECT_FALSE(house->mCutawayOpen);
  EXPECT_EQ(house->GetDoorState(entrance_->mId), DS_CLOSED);

  house->SetForcedOpen(true, false, false);
  EXPECT_TRUE(house->mCutawayOpen);
  house->CloseCutaway(true);
  EXPECT_TRUE(house->mCutawayOpen);
  house->SetForcedOpen(false, false, true);
  EXPECT_FALSE(house->mCutawayOpen);

  // With players taking turns, the active player's view decides.
  houseSession_.rotation = true;
  EXPECT_FALSE(house->IsCutawayOpen());
  unit->SetOpenHouse(house);
  EXPECT_TRUE(house->IsCutawayOpen());
  unit->SetOpenHouse(nullptr);
}

// Children at the entrance height + 125 stay, above are hidden; the ceiling goes; upper lights go
// off and come back in their remembered state. "oh" and "ch" do it for every house.
TEST_F(OpenHouseCutaway, UpperFloorsLightsAndCommands) {
  PrototypeChild* level = AddChildAt(125.0f);
  PrototypeChild* above = AddChildAt(125.01f);
  prototype_->SetCeiling(doorPart_.get());
  auto* lower = new PrototypeLight();
  lower->id = 1;
  lower->offset = {0.0f, 0.0f, 375.0f, 1.0f};
  auto* upperOff = new PrototypeLight();
  upperOff->id = 2;
  upperOff->offset = {0.0f, 0.0f, 400.0f, 1.0f};
  auto* upperPolygon = new PrototypeLight();
  upperPolygon->id = 3;
  upperPolygon->litPolygons.push_back({{{0.0f, 0.0f, 10.0f, 1.0f}, {0.0f, 0.0f, 380.0f, 1.0f}}});
  prototype_->mLights = {lower, upperOff, upperPolygon};
  EOpenHouse* house = Build();
  EOpenHouse* second = Build({5000.0f, 0.0f, 0.0f});
  house->SetLightStatus(2, false);  // remembered off
  house->SetChildState(level->mId, true);
  house->SetChildState(above->mId, true);
  ASSERT_NE(house->mCeilingPart.entity, nullptr);
  const auto* levelPart = house->mChildren.Find(level->mId);
  const auto* abovePart = house->mChildren.Find(above->mId);
  ASSERT_NE(levelPart, nullptr);
  ASSERT_NE(abovePart, nullptr);

  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("oh"));
  for (EOpenHouse* h : {house, second}) {
    EXPECT_TRUE(h->mCutawayOpen);
    EXPECT_EQ(h->GetDoorState(entrance_->mId), DS_OPEN);
    EXPECT_FALSE(Shown(h->mCeilingPart));
  }
  EXPECT_TRUE(Shown(*levelPart->mValue));
  EXPECT_FALSE(Shown(*abovePart->mValue));
  EXPECT_TRUE(house->IsLightSwitchedOn(1));
  EXPECT_FALSE(house->IsLightSwitchedOn(2));
  EXPECT_FALSE(house->IsLightSwitchedOn(3));
  // The instances themselves: the upper ones are off, their remembered choices untouched.
  EXPECT_TRUE(InstanceOn(*house, 1));
  EXPECT_FALSE(InstanceOn(*house, 2));
  EXPECT_FALSE(InstanceOn(*house, 3));
  EXPECT_EQ(Remembered(*house, 2), 0);
  EXPECT_EQ(Remembered(*house, 3), 1);
  // Lights built anew while the view is open (here for the half-burned state, which keeps the
  // model) keep the upper ones off.
  house->SetBurnState(2, false);
  EXPECT_TRUE(InstanceOn(*house, 1));
  EXPECT_FALSE(InstanceOn(*house, 3));

  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("ch"));
  for (EOpenHouse* h : {house, second}) {
    EXPECT_FALSE(h->mCutawayOpen);
    EXPECT_EQ(h->GetDoorState(entrance_->mId), DS_CLOSED);
    EXPECT_TRUE(Shown(h->mCeilingPart));
  }
  EXPECT_TRUE(Shown(*abovePart->mValue));
  EXPECT_TRUE(house->IsLightSwitchedOn(1));
  EXPECT_FALSE(house->IsLightSwitchedOn(2));  // remembered off
  EXPECT_TRUE(house->IsLightSwitchedOn(3));
  EXPECT_TRUE(InstanceOn(*house, 1));
  EXPECT_FALSE(InstanceOn(*house, 2));
  EXPECT_TRUE(InstanceOn(*house, 3));
  EXPECT_TRUE(InstanceOn(*second, 2));  // nothing remembered: on
  prototype_->mLights.clear();
  for (PrototypeLight* light : {lower, upperOff, upperPolygon}) delete light;
}

// Closing the view gives every wall with an entity back: shown, and seen by traces in full.
TEST_F(OpenHouseCutaway, ClosingGivesTheWallsBack) {
  PrototypeChild* wallElement = prototype_->AddWall(doorPart_.get());
  EOpenHouse* house = Build();
  auto* node = house->mWallParts.Find(wallElement->mId);
  ASSERT_NE(node, nullptr);
  EChildPart& wall = *node->mValue;
  ASSERT_NE(wall.entity, nullptr);
  house->OpenCutaway(false);
  // Something took the wall away meanwhile.
  wall.visible = false;
  wall.traceAccuracy = 0;
  static_cast<eng::ModelEntity*>(wall.entity)->SetVisibleBitmask(0);
  house->CloseCutaway(false);
  EXPECT_TRUE(Shown(wall));
  EXPECT_EQ(static_cast<eng::ModelEntity*>(wall.entity)->GetVisibleBitmask(), 1u);
  EXPECT_EQ(wall.traceAccuracy, EOpenHouse::kWallTraceAccuracy);
}

// Hiding the house hides its parts and upper floors; showing brings them back.
TEST_F(OpenHouseCutaway, HideAndShowTakeThePartsAlong) {
  prototype_->SetCeiling(doorPart_.get());
  EOpenHouse* house = Build();
  house->Hide();
  EXPECT_FALSE(Shown(PartOf(house->mDoorParts, entrance_->mId)));
  EXPECT_FALSE(Shown(house->mCeilingPart));
  house->Show();
  EXPECT_TRUE(Shown(PartOf(house->mDoorParts, entrance_->mId)));
  EXPECT_TRUE(Shown(house->mCeilingPart));
}

// The editor with its display option bits.
class OptionEditor final : public SceneEditor {
 public:
  bool Exists() const override { return true; }
  uint32_t GetOptionBits() const override { return bits; }
  uint32_t bits = 0;
};

// The scene's frame refreshes the night light's instances (a light its prototype gained is
// built) and, in the editor, hides or shows the upper floors by the display option, from the
// first frame on.
TEST_F(OpenHouseCutaway, SceneFrameRefreshesTheNightLightAndTheEditorFloors) {
  prototype_->SetCeiling(doorPart_.get());
  PrototypeChild* above = AddChildAt(300.0f);
  EOpenHouse* house = Build();
  house->SetChildState(above->mId, true);
  const auto* abovePart = house->mChildren.Find(above->mId);
  ASSERT_NE(abovePart, nullptr);
  auto lightPrototype = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/Objects/Dummy/houselight.zqp");
  lightPrototype->mModelName = u"mod:Models/door.MODEL";
  PrototypeLight first;
  first.id = 1;
  PrototypeLight second;
  second.id = 2;
  lightPrototype->mLights = {&first};
  house->mHouseLight = new EObject(lightPrototype.get());
  house->SetHouseLight(2);
  ASSERT_EQ(house->mHouseLight->GetLights().size(), 1u);
  lightPrototype->mLights.push_back(&second);

  OptionEditor editor;
  SetSceneEditor(&editor);
  // The editor runs without a game session (a lobby session kind would stop the frame early).
  houseSession_.exists = false;
  editor.bits = EOpenHouse::kEditorHideUpperFloors;
  scene_->Update();
  EXPECT_EQ(house->mHouseLight->GetLights().size(), 2u);
  EXPECT_FALSE(Shown(house->mCeilingPart));
  EXPECT_FALSE(Shown(*abovePart->mValue));
  editor.bits = 0;
  scene_->Update();
  EXPECT_TRUE(Shown(house->mCeilingPart));
  EXPECT_TRUE(Shown(*abovePart->mValue));
  // A hidden house is left alone.
  house->Hide();
  scene_->Update();
  EXPECT_FALSE(Shown(house->mCeilingPart));
  SetSceneEditor(&editor_);
  house->mHouseLight->DestroyLights();
  lightPrototype->mLights.clear();
}

// ---------------------------------------------------------------------------------------------
// Persons inside

// Squad members and the others go into their own lists in order, once each; removal keeps the
// order; the scene's removal of a person takes it out; removing the house sends everyone out.
TEST_F(OpenHouseCutaway, PersonsInside) {
  EOpenHouse* house = Build();
  std::vector<Resident*> persons;
  for (int i = 0; i < 6; ++i) persons.push_back(AddResident(i % 2 == 0 ? EOpenHouse::kSquadRole : 0));
  for (Resident* person : persons) person->SetOpenHouse(house);
  house->AddPerson(persons[0]);  // listed already
  ASSERT_EQ(house->mSquadInside.size(), 3u);
  ASSERT_EQ(house->mOthersInside.size(), 3u);
  EXPECT_TRUE(house->HasPersonsInside());
  EXPECT_TRUE(house->HasOthersInside());
  persons[2]->SetOpenHouse(nullptr);
  EXPECT_EQ(house->mSquadInside, (std::vector<HouseOccupant*>{persons[0], persons[4]}));

  // The scene removes a listed person: no list keeps it.
  scene_->RemoveActor(persons[3]);
  EXPECT_EQ(house->mOthersInside, (std::vector<HouseOccupant*>{persons[1], persons[5]}));

  // Another house: the person moves over.
  EOpenHouse* other = Build({4000.0f, 0.0f, 0.0f});
  persons[4]->SetOpenHouse(other);
  EXPECT_EQ(house->mSquadInside, (std::vector<HouseOccupant*>{persons[0]}));
  EXPECT_EQ(other->mSquadInside, (std::vector<HouseOccupant*>{persons[4]}));

  scene_->RemoveActor(house);
  for (int i : {0, 1, 5}) EXPECT_EQ(persons[static_cast<size_t>(i)]->GetOccupiedHouse(), nullptr) << i;
  EXPECT_EQ(persons[4]->GetOccupiedHouse(), other);
}

// The jump pad takes out every other person that may be interrupted: blocked persons, persons
// under physics and persons busy with an action that may not be interrupted stay.
TEST_F(OpenHouseCutaway, EvacuateByJumppad) {
  EOpenHouse* house = Build();
  Unit* jumppad = Add(AK_OBJECT);
  Resident* free = AddResident(1);
  Resident* injured = AddResident(1, 1);
  Resident* blocked = AddResident(0);
  Resident* falling = AddResident(0);
  Resident* busy = AddResident(0);
  Resident* squad = AddResident(EOpenHouse::kSquadRole);
  blocked->SetFlag(OF_BLOCKED);
  falling->physics = true;
  auto* nop = new EActionNOP();
  busy->GetActionList().Insert(APM_REPLACE, nop);
  nop->Init(busy);
  nop->SetInterruptible(false);
  for (Resident* person : {free, injured, blocked, falling, busy, squad}) person->SetOpenHouse(house);

  house->EvacuateByJumppad(jumppad);
  ASSERT_EQ(free->GetActionList().GetCount(), 1);
  const EAction* pushed = free->GetActionList().GetCurrent();
  ASSERT_NE(pushed, nullptr);
  EXPECT_STREQ(pushed->GetName(), "EActionLeaveHouseByJumppad");
  // An injured person cannot jump: the leave refuses it.
  for (Resident* person : {injured, blocked, falling, squad}) EXPECT_TRUE(person->GetActionList().IsEmpty());
  EXPECT_EQ(busy->GetActionList().GetCurrent(), nop);
  // Its first step reserves the jump pad; the person is still inside until it has walked out.
  free->GetActionList().Update();
  EXPECT_TRUE(jumppad->IsCurrentAction("EActionNOP"));
  EXPECT_EQ(free->GetOccupiedHouse(), house);
  free->GetActionList().Clear();
  jumppad->GetActionList().Clear();
  busy->GetActionList().Clear();
}

// ---------------------------------------------------------------------------------------------
// Night light

// Mode 1 stands at the entrance raised by 100; mode 0 after mode 2 hides the mode-2 object and
// keeps it; changing the mode hides the other object.
TEST_F(OpenHouseCutaway, HouseLight) {
  EOpenHouse* house = Build();
  auto lightPrototype = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/Objects/Dummy/houselight.zqp");
  lightPrototype->mModelName = u"mod:Models/door.MODEL";
  house->mHouseLight2 = new EObject(lightPrototype.get());
  house->mHouseLight = new EObject(lightPrototype.get());
  EGenericObject* small = house->mHouseLight2;
  EGenericObject* large = house->mHouseLight;

  house->SetHouseLight(1);
  eng::Vec4 entrance;
  house->GetApproachPoint(entrance, nullptr, EOpenHouse::kApproachEntranceOutside, nullptr);
  EXPECT_FLOAT_EQ(small->mPosition.x, entrance.x);
  EXPECT_FLOAT_EQ(small->mPosition.y, entrance.y);
  EXPECT_FLOAT_EQ(small->mPosition.z, entrance.z + 100.0f);
  EXPECT_FALSE(small->IsHidden());

  house->SetHouseLight(2);
  EXPECT_TRUE(small->IsHidden());
  EXPECT_FALSE(large->IsHidden());
  house->SetHouseLight(0);
  EXPECT_TRUE(large->IsHidden());
  EXPECT_EQ(house->mHouseLight, large);
  EXPECT_EQ(house->mHouseLightMode, 0);

  // Without its prototype a light object cannot be made: the mode is kept, the light stays off.
  EOpenHouse* bare = Build({3000.0f, 0.0f, 0.0f});
  bare->SetHouseLight(2);
  EXPECT_EQ(bare->mHouseLight, nullptr);
  EXPECT_EQ(bare->mHouseLightMode, 2);
}

// The jump-pad target of the prototype turned into the world.
TEST_F(OpenHouseCutaway, JumppadTarget) {
  EOpenHouse* house = Build({1000.0f, 2000.0f, 0.0f});
  EXPECT_FALSE(house->HasJumppadTarget());
  prototype_->mJumppadUsed = true;
  prototype_->mJumppadPosition = {100.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_TRUE(house->HasJumppadTarget());
  const eng::Vec4 target = house->GetJumppadTargetPosition();
  EXPECT_FLOAT_EQ(target.x, 1100.0f);
  EXPECT_FLOAT_EQ(target.y, 2000.0f);
}

}  // namespace
