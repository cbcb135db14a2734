// The unit info bar and the command popup menu on a small scene of generated persons and
// vehicles: portraits, the equipment words, a victim's state and transport icons, the ECG and
// its sound, selection polling and the scrolling info line, seat clicks with their rules on
// client and host, and the popup's collection, issuing and blinking. Headless, on the build
// tree's media.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actors/waiting_point.h"
#include "game/commands/command.h"
#include "game/scene/session_kind.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "game/vehicles/vehicle_function.h"
#include "gui/hud/command_popup.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/unit_info_bar.h"
#include "net/netarchive.h"
#include "tests/ui/ui_layout_fixture.h"
#include "tests/vehicles/vehicle_world.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

namespace ti = TRVInterface;

// A mission whose input lock the test sets, and that keeps the command hooks it was asked.
class InfoMission : public EMission {
 public:
  // The tests flip this flag between clicks on the same seat, so the answer has to follow it at
  // the moment the question is asked.
  bool IsInputLocked() const override { return locked; }
  // Refuses exactly one pairing of unit and command name. With refuseUnit left null, as each test
  // starts, everything is allowed; the name is compared with case.
  bool IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)target;
    return !(refuseUnit != nullptr && unit == refuseUnit && std::string(command) == refuseCommand);
  }
  // Leaves an entry such as "before:PopThree:7" for unit 7. The unit is dereferenced for its
  // identifier, so it must not be null; the target is ignored and may be.
  void OnBeforeCommand(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)target;
    calls.push_back(std::string("before:") + command + ":" + std::to_string(unit->GetId()));
  }
  void OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) override {
    (void)target;
    calls.push_back(std::string("after:") + command + ":" + std::to_string(unit->GetId()));
  }
  bool locked = false;
  EGenericObject* refuseUnit = nullptr;
  std::string refuseCommand;
  // Both hooks append to this one list, so a test can check how the before and after calls
  // interleave and not only how many there were.
  std::vector<std::string> calls;
};

// The ECG sounds as the bar plays and stops them.
class InfoSounds : public CTrvInfosSounds {
 public:
  // The url is narrowed so that tests can compare it with plain literals. Handles count up from 1,
  // so 0 is never handed out.
  int Play(const char16_t* url) override {
    playing = BLWString(url).ToNarrow().GetText();
    started.push_back(playing);
    return ++handle;
  }
  void Stop(int h) override {
    (void)h;
    playing.clear();
  }
  std::string playing;
  // Grows with each Play and is never shortened by Stop, so comparing its size before and after
  // some frames shows whether a sound was started again.
  std::vector<std::string> started;
  int handle = 0;
};

// A command that accepts any target and records whom it was issued to.
class InfoCommand : public ECommand {
 public:
  explicit InfoCommand(const char* name) : ECommand(name) {}
  // With refusedTarget null the first half of the condition already holds, so each target is
  // accepted, a null one included.
  bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)caller;
    (void)childId;
    return refusedTarget == nullptr || target != refusedTarget;
  }
  // Only notes the caller. No action reaches the unit, so tests of issuing read this list and not
  // the unit's action list.
  void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    (void)target;
    (void)childId;
    issued.push_back(caller->GetId());
  }
  EGenericObject* refusedTarget = nullptr;
  // The command objects outlive a single test, so identifiers from an earlier one may still be
  // here; clear the list before issuing.
  std::vector<int32_t> issued;
};

// The popup's picking: a hit the test sets, counted.
class InfoWorld : public CommandPanelWorld {
 public:
  // Gives the same ground point for each screen position and always reports a hit, with object
  // null unless a test sets one. The count lets a test prove that a pick was made once, or not at
  // all.
  bool TraceScreenPoint(float x, float y, eng::Vec3& point, EGenericObject*& object, int32_t& childId) override {
    (void)x;
    (void)y;
    ++traces;
    point = {10.0f, 20.0f, 0.0f};
    object = hit;
    childId = 0;
    return true;
  }
  bool TerrainUnderScreenPoint(float x, float y, eng::Vec3& point) override {
    (void)x;
    (void)y;
    point = {10.0f, 20.0f, 0.0f};
    return true;
  }
  EGenericObject* hit = nullptr;
  int traces = 0;
};

// Returns the command of that name, creating it on first use. The registry is asked first, so
// tests that share a name such as "PopOne" share one object. The static vector owns the commands
// until the process ends. A registered command of another type gives null through the
// dynamic_cast.
InfoCommand* InfoCommandNamed(const char* name) {
  static std::vector<std::unique_ptr<InfoCommand>> commands;
  if (ECommand* found = ECommandRegistry::Find(name)) return dynamic_cast<InfoCommand*>(found);
  commands.push_back(std::make_unique<InfoCommand>(name));
  return commands.back().get();
}

class UnitInfoBar : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    UISetTimeSource(&time);
    // The time stays at these values for the whole test. The scrolling test relies on it: at five
    // units per second one Frame moves the line by 5, so each frame counts as one second.
    time.Set(UIFrameTimes{1.0f, 1.0f});
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    game->SetSessionKind(session_kind::kSinglePlayer);
    // The fixture holds a raw pointer beside the one given to the game and never deletes it; tests
    // use it to set the lock and the refusals.
    mission = new InfoMission();
    game->SetMission(mission);
    EFireObject::RegisterClass();
    WaitingPoint::RegisterClass();
    ForceField::RegisterClass();
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    EnsureActionClassesRegistered();
    SetVehicleNumbers(&numbers);
    scene = std::make_unique<EScene>(false);
    // The ground is a fixture member declared before the scene, so it is still alive when the
    // scene goes.
    scene->mGrid.SetRayCaster(&ground);
    SetInfoBarSounds(&sounds);
    SetCommandPanelWorld(&world);
    ASSERT_TRUE(ti::CreateIngameGui());
    // gInfos is valid only after CreateIngameGui, and has to be read again whenever a test
    // destroys and recreates the HUD.
    bar = ti::gInfos;
    ASSERT_NE(bar, nullptr);
    ti::ResetHud();
    // With polling off, the object a test passes to SetObject stays on the bar although nothing is
    // selected in the scene. Tests of the selection switch it on themselves.
    zq_poll_selinfo.SetBool(false);
    civilPrototype = MakePerson(1, 0, u"Civilian man");
    medicPrototype = MakePerson(2, 0, u"Emergency doctor");
    vehiclePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Name(u"RTW"));
  }
  void TearDown() override {
    // The setting is global and outlives the fixture, so it is switched back on for whatever test
    // runs next.
    zq_poll_selinfo.SetBool(true);
    ti::DestroyIngameGui();
    ti::DestroyMenus();
    ti::DestroyEndScreen();
    // The scene goes before the game, the reverse of their creation in SetUp.
    scene.reset();
    game.reset();
    // From here on nothing global points at the members, which are destroyed right after TearDown.
    SetCommandPanelWorld(nullptr);
    SetInfoBarSounds(nullptr);
    SetVehicleNumbers(nullptr);
    SetSessionHost(nullptr);
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  static std::unique_ptr<PersonPrototype> MakePerson(int role, int gender, const char16_t* name) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.gender = gender;
    auto prototype = personworld::MakePrototype(traits);
    prototype->mName = name;
    return prototype;
  }
  // Creates a person that counts as a player's unit and can be controlled. No player number is
  // set; the session tests rely on such a person belonging to player 0 until they call SetPlayer.
  // The scene takes the actor, and the returned pointer is only borrowed.
  EPerson* AddPerson(Prototype* prototype) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype), false));
    person->mPlayerUnit = true;
    person->SetControllable(true, false);
    return person;
  }
  // The two capacities are separate groups of seats: AddVehicle(2, 0) has two places for
  // passengers and none for transported persons. A test must ask for enough of each, or adding
  // persons to the vehicle has no seat to give.
  EVehicle* AddVehicle(int passengers, int transports) {
    auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(vehiclePrototype.get()), false));
    vehicle->SetFunctionType(VT_LF);
    vehicle->SetPassengerCapacity(passengers, false);
    vehicle->SetTransportCapacity(transports, false);
    vehicle->mPlayerUnit = true;
    vehicle->SetControllable(true, false);
    return vehicle;
  }
  // One frame of the bar.
  void Frame() { bar->Update(); }
  // A part that is not found counts as asleep. Only a true result therefore proves that a part of
  // this name exists.
  bool Awake(const char* part) {
    UIElement* element = bar->FindPart(part);
    return element != nullptr && !element->IsSleeping();
  }
  // Matches any part of a line, and looks through all lines the console holds, so a message
  // printed early in a test is still found at its end.
  bool Printed(const std::string& line) {
    for (const std::string& printed : console.Lines())
      if (printed.find(line) != std::string::npos) return true;
    return false;
  }
  // Names the queued actions in list order. An empty result is how the tests recognise that an
  // order was refused or not carried out here.
  static std::vector<std::string> Actions(const EGenericObject& object) {
    std::vector<std::string> names;
    const EActionList& list = object.GetActionList();
    for (int k = 0; k < list.GetCount(); ++k) names.emplace_back(list.GetAt(k)->GetName());
    return names;
  }

  UIManualTimeSource time;
  SessionHost host;
  std::unique_ptr<Game> game;
  InfoMission* mission = nullptr;
  vehicleworld::Numbers numbers;
  personworld::FlatGround ground;
  std::unique_ptr<EScene> scene;
  InfoSounds sounds;
  InfoWorld world;
  // Borrowed from the HUD; it dangles once DestroyIngameGui has run.
  CTrvInfos* bar = nullptr;
  std::unique_ptr<PersonPrototype> civilPrototype;
  std::unique_ptr<PersonPrototype> medicPrototype;
  std::unique_ptr<VehiclePrototype> vehiclePrototype;
};

// --- Portraits ---

TEST_F(UnitInfoBar, PortraitsKeepTheFirstEntrySkipNamelessOnesAndFollowThePictureAndNameRules) {
  bar->LoadPortraitsFrom(u"base:layouts/infobar_portraits.xml");
  // Four entries remain after the second of two equal names and the nameless ones are left out.
  EXPECT_EQ(bar->GetPortraitCount(), 4);
  struct Case {
    const char16_t* prototype;
    const char16_t* picture;
    const char16_t* nameId;
  };
  const Case cases[] = {
      {u"Alpha", u"base:gui/white4x4.dds", u"ID_NAME_FIRST"},  // the first of two entries, a loadable picture
      {u"alpha", u"base:gui/white4x4.dds", u"ID_NAME_FIRST"},  // looked up without case
      {u"Beta", u"", u"ID_NAME_LF"},                            // a picture that does not load; "unit" names it
      {u"Gamma", u"", u""},                                      // neither text nor unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BLWString(c.prototype).ToNarrow().GetText());
    const InfoPortrait* portrait = bar->FindPortrait(BLWString(c.prototype));
    ASSERT_NE(portrait, nullptr);
    // A picture that cannot be loaded is stored as an empty path, so Beta and Gamma keep their
    // entries but have no picture.
    EXPECT_EQ(portrait->picture, BLWString(c.picture));
    // In these entries the second picture is the same as the first, or just as empty.
    EXPECT_EQ(portrait->secondPicture, BLWString(c.picture));
    EXPECT_EQ(portrait->nameId, BLWString(c.nameId));
    EXPECT_TRUE(portrait->unitFolder.IsEmpty());
  }
  EXPECT_EQ(bar->FindPortrait(BLWString(u"Delta")), nullptr);
  // A missing file empties the table.
  bar->LoadPortraitsFrom(u"base:layouts/no_such_portraits.xml");
  // The four entries loaded before must be gone too: a failed load does not keep the old table.
  EXPECT_EQ(bar->GetPortraitCount(), 0);
}

TEST_F(UnitInfoBar, EquipmentWordsNeedExactlyOneKnownBit) {
  struct Case {
    uint32_t bits;
    const char* word;
  };
  // Bits 0, 8, 12 and 24 have a word. No bit at all gives null, and so do two bits together (1 | 2
  // = 3) and a single bit without a word, such as 10 or 31.
  const Case cases[] = {{1u << 0, "FIREEXTINGUISHER"}, {1u << 8, "FIREHOSE"}, {1u << 12, "REDIRECTSIGN"},
                        {1u << 24, "BARRIERTAPE"},     {0u, nullptr},         {(1u << 0) | (1u << 1), nullptr},
                        {1u << 10, nullptr},           {1u << 31, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const char* word = CTrvInfos::EquipmentWord(c.bits);
    if (c.word == nullptr)
      EXPECT_EQ(word, nullptr);
    else
      EXPECT_STREQ(word, c.word);
  }
}

// --- A victim's state ---

TEST_F(UnitInfoBar, TransportIconFollowsTheThreeQuarterLifeRule) {
  EPerson* victim = AddPerson(civilPrototype.get());
  victim->mInjuryState = 1;
  // Without this flag the victim counts as undiagnosed and its state bar would stay asleep.
  victim->mClassified = true;
  struct Case {
    float life;
    bool transportable;
    const char16_t* tooltip;
  };
  // Three quarters of a full life of 1000 are 750. The limit itself still allows transport, while
  // 740 falls below it and turns the icon off.
  for (const Case& c : {Case{750.0f, true, u"ID_TOOLTIP_TRANSPRTW"}, Case{740.0f, false, u"ID_TOOLTIP_NO_TRANSPRTW"}}) {
    SCOPED_TRACE(c.life);
    victim->mLife = c.life;
    bar->SetObject(victim, true);
    Frame();
    EXPECT_EQ(Awake("transprtwon"), c.transportable);
    EXPECT_EQ(Awake("transprtwoff"), !c.transportable);
    // Has to be an ASSERT: the next line dereferences the part, and Awake is true only if it was
    // found.
    ASSERT_TRUE(Awake("transprtw"));
    EXPECT_EQ(static_cast<UIGeneralButton*>(bar->FindPart("transprtw"))->GetTooltip(), BLWString(c.tooltip));
    // The bar shows the life, red in state 1.
    auto* state = static_cast<UIStaticBitmap*>(bar->FindPart("selstate"));
    EXPECT_FALSE(state->IsSleeping());
    EXPECT_EQ(state->GetImageColor().r, 255);
  }
  // Contaminated, the icon turns off whatever the life.
  victim->mLife = 1000.0f;
  // The object is not set again; the next Frame alone must pick up the change. A life of 1000
  // would otherwise allow transport, so the contamination is what turns the icon off.
  victim->mContaminated[0] = true;
  Frame();
  EXPECT_FALSE(Awake("transprtwon"));
  EXPECT_TRUE(Awake("contam"));
}

TEST_F(UnitInfoBar, UndiagnosedVictimIsUnknownAndADeadOneShowsTheBlackBar) {
  EPerson* victim = AddPerson(civilPrototype.get());
  victim->mInjuryState = 1;
  bar->SetObject(victim, true);
  Frame();
  // mClassified is still false here, so the injury state is set but must not show: text only, with
  // no bar and no sign of death.
  EXPECT_EQ(bar->GetVictimText(), BLWString(u"ID_VICTIM_UNKNOWN"));
  EXPECT_FALSE(Awake("selstate"));
  EXPECT_FALSE(Awake("dead"));
  victim->mClassified = true;
  // State 3 is the dead one. The life is left as it was created, so the black bar comes from the
  // state and not from a life of zero.
  victim->mInjuryState = 3;
  Frame();
  auto* state = static_cast<UIStaticBitmap*>(bar->FindPart("selstate"));
  ASSERT_FALSE(state->IsSleeping());
  EXPECT_FLOAT_EQ(state->GetImageColor().r, 0.0f);
  EXPECT_FLOAT_EQ(state->GetImageColor().g, 0.0f);
  EXPECT_FLOAT_EQ(state->GetHeight(), 96.0f);
  EXPECT_TRUE(Awake("dead"));
}

// --- The ECG ---

TEST_F(UnitInfoBar, EcgSwitchesToTheFlatLineAndASoundOlderThanItsTimeStaysSilent) {
  EPerson* medic = AddPerson(medicPrototype.get());
  EPerson* patient = AddPerson(civilPrototype.get());
  patient->mInjuryState = 2;
  patient->mClassified = true;
  patient->mLife = 300.0f;
  // The bar shows the medic, and the patient is reached only through this treatment target. The
  // ECG and its sound follow that related person.
  medic->SetTreatTarget(patient->GetId());
  bar->SetObject(medic, true);
  Frame();
  EXPECT_EQ(bar->GetRelatedPersonId(), patient->GetId());
  EXPECT_EQ(sounds.playing, "mod:Audio/FX/misc/72_ecg_heartbeat.wav");
  EXPECT_TRUE(bar->IsEcgHeartbeat());
  // The heartbeat strip stands at the offset + 512 in the ECG's box, not at its laid-out place
  // moved by the offset besides (which left it outside the box, never drawn).
  const auto stripX = [&](const char* part) {
    // The place on screen is the sum of the offset and the laid-out left edge; checking only one
    // of them would miss a strip shifted twice.
    const UITransform& t = bar->FindPart(part)->GetTransform();
    return t.mOffsetX + t.mLeft;
  };
  EXPECT_NEAR(stripX("ekg1"), bar->GetEcgOffset(0) + 512.0f, 0.01f);
  // The patient is dying: the flat line, strip 0 alone, the other sound.
  patient->mLife = -5.0f;
  Frame();
  EXPECT_EQ(sounds.playing, "mod:Audio/FX/misc/73_ecg_flatline.wav");
  EXPECT_TRUE(Awake("ekg0"));
  EXPECT_FALSE(Awake("ekg1"));
  EXPECT_FLOAT_EQ(bar->GetEcgOffset(0), -409.6f);
  // The strips and offsets are crossed: the heartbeat strip ekg1 stands by offset 0, the flat line
  // strip ekg0 by offset 1.
  EXPECT_NEAR(stripX("ekg0"), bar->GetEcgOffset(1) + 512.0f, 0.01f);
  // After 5.7 s of game time the sound stops and stays silent while the wanted one is the same.
  game->GetClock().gameTime += 6.0f;
  Frame();
  EXPECT_TRUE(sounds.playing.empty());
  // An empty playing string alone could hide a sound started and stopped within a frame, so the
  // number of starts is compared as well.
  const size_t startedBefore = sounds.started.size();
  for (int k = 0; k < 3; ++k) Frame();
  EXPECT_EQ(sounds.started.size(), startedBefore);
  // The wanted sound changes: it plays again.
  patient->mLife = 100.0f;
  // A life above zero brings the heartbeat back at once, though the flat line had been silenced
  // for its age: the limit belongs to one wanted sound, not to the patient.
  Frame();
  EXPECT_EQ(sounds.playing, "mod:Audio/FX/misc/72_ecg_heartbeat.wav");
  // No patient: the sound ends and the strips rest.
  medic->ClearTreatTarget();
  Frame();
  EXPECT_TRUE(sounds.playing.empty());
  EXPECT_FLOAT_EQ(bar->GetEcgOffset(0), CTrvInfos::kEcgRest);
}

// --- Polling and the info line ---

TEST_F(UnitInfoBar, PollingShowsTheFirstOfOnePrototypeAndClearsForTwo) {
  zq_poll_selinfo.SetBool(true);
  EPerson* first = AddPerson(civilPrototype.get());
  EPerson* second = AddPerson(civilPrototype.get());
  EPerson* medic = AddPerson(medicPrototype.get());
  ASSERT_TRUE(scene->Select(first, false));
  ASSERT_TRUE(scene->Select(second, false));
  Frame();
  // Two selected persons of one prototype still show, and the one selected first represents them.
  EXPECT_EQ(bar->GetObjectId(), first->GetId());
  ASSERT_TRUE(scene->Select(medic, false));
  Frame();
  // -1 stands for no object. The medic has another prototype, so the selection is mixed and the
  // bar clears rather than staying with the first person.
  EXPECT_EQ(bar->GetObjectId(), -1);
  EXPECT_TRUE(bar->GetInfoLine().IsEmpty());
}

TEST_F(UnitInfoBar, LongNameScrollsAtFiveUnitsPerSecondThenBack) {
  zq_poll_selinfo.SetBool(true);
  bar->LoadPortraitsFrom(u"base:layouts/infobar_portraits.xml");
  auto longPrototype = MakePerson(1, 0, u"Longname");
  EPerson* person = AddPerson(longPrototype.get());
  ASSERT_TRUE(scene->Select(person, false));
  Frame();
  // State 1 scrolls left, state 2 scrolls right.
  ASSERT_EQ(bar->GetScrollState(), 1);
  const float overflow = bar->GetOverflow();
  // More than 10 units at 5 per frame leaves room for several frames to the left, so the single
  // step measured next cannot already meet the turn.
  ASSERT_GT(overflow, 10.0f);
  const float start = bar->GetScrollOffset();
  Frame();
  EXPECT_NEAR(bar->GetScrollOffset(), start - 5.0f, 1e-3f);
  // Left until the end shows plus 10 units, then right.
  int frames = 0;
  while (bar->GetScrollState() == 1 && frames++ < 1000) Frame();
  // The loop above gives up after 1000 frames, so a line that never turns fails here instead of
  // hanging the test.
  EXPECT_EQ(bar->GetScrollState(), 2);
  // Scrolling left makes the offset negative, and the turn comes beyond the full overflow because
  // of the extra 10 units.
  EXPECT_LT(bar->GetScrollOffset(), -overflow);
  const float turned = bar->GetScrollOffset();
  Frame();
  EXPECT_NEAR(bar->GetScrollOffset(), turned + 5.0f, 1e-3f);
}

// --- Seats ---

TEST_F(UnitInfoBar, RepairIconsShowForADamagedVehicleAboveATenthOfItsEnergy) {
  EVehicle* vehicle = AddVehicle(2, 0);
  bar->SetObject(vehicle, true);
  struct Case {
    float fraction;
    bool shown;
  };
  // Full energy needs no repair. A tenth is still enough to show the icons, and half of that is
  // too little.
  const Case cases[] = {{1.0f, false}, {0.8f, true}, {0.1f, true}, {0.05f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    vehicle->mEnergy = c.fraction * vehicle->mMaxEnergy;
    Frame();
    EXPECT_EQ(Awake("transrep"), c.shown);
    EXPECT_EQ(Awake("transrepon"), c.shown);
  }
  // The icons' generated pictures load, as do the victim's badges.
  for (const char* part : {"transrep", "transrepon", "dead", "transprtwon", "transprtwoff", "repair"}) {
    SCOPED_TRACE(part);
    // The dynamic_cast gives null for a missing part as well as for one of another type, so one
    // check covers both.
    const auto* bitmap = dynamic_cast<UIStaticBitmap*>(bar->FindPart(part));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(bitmap->GetBitmap(), nullptr);
  }
  // Looks at the console of the whole test, including what was printed while the HUD was created
  // in SetUp.
  EXPECT_FALSE(Printed("failed to load 'base:gui/Infobar"));
}

TEST_F(UnitInfoBar, SeatClicksUnloadHealthyTransportedPersonsAndKeepInjuredOnes) {
  EVehicle* vehicle = AddVehicle(2, 2);
  EPerson* crew = AddPerson(medicPrototype.get());
  EPerson* injured = AddPerson(civilPrototype.get());
  EPerson* healthy = AddPerson(civilPrototype.get());
  ASSERT_TRUE(vehicle->AddPassenger(crew));
  injured->mInjuryState = 1;
  ASSERT_TRUE(vehicle->AddTransported(injured));
  ASSERT_TRUE(vehicle->AddTransported(healthy));
  bar->SetObject(vehicle, true);
  Frame();
  EXPECT_EQ(bar->GetSeatPerson(CTrvInfos::kPassengerSeat, 0), crew->GetId());
  EXPECT_TRUE(Awake("transports"));
  // Seats are numbered in the order persons were added: the injured one sits on transport seat 0,
  // the healthy one on seat 1.
  bar->ClickSeat(CTrvInfos::kTransportSeat, 0);
  EXPECT_TRUE(Actions(*injured).empty());
  bar->ClickSeat(CTrvInfos::kTransportSeat, 1);
  // A transported person gets a wait after leaving; the passenger further down gets the leaving
  // action alone.
  EXPECT_EQ(Actions(*healthy), (std::vector<std::string>{"EActionLeaveCar", "EActionWait"}));
  // The input lock stops the passengers only.
  mission->locked = true;
  bar->ClickSeat(CTrvInfos::kPassengerSeat, 0);
  EXPECT_TRUE(Actions(*crew).empty());
  mission->locked = false;
  bar->ClickSeat(CTrvInfos::kPassengerSeat, 0);
  EXPECT_EQ(Actions(*crew), (std::vector<std::string>{"EActionLeaveCar"}));
}

// A boat (type 12) lets its passengers and transported persons leave at a landing point only.
TEST_F(UnitInfoBar, ABoatLetsPersonsLeaveOnlyAtALandingPoint) {
  auto boatPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_FMB));
  // Not made by AddVehicle, which uses the fixture's own prototype and sets another function type.
  auto* boat = static_cast<EVehicle*>(scene->AddActor(new EVehicle(boatPrototype.get()), false));
  boat->SetPassengerCapacity(2, false);
  boat->SetTransportCapacity(2, false);
  ASSERT_EQ(boat->GetVehicleTypeId(), 12);
  boat->mPosition = {0.0f, 0.0f, 0.0f};
  // The box is changed while the boat is out of the grid. Adding it again afterwards files it by
  // its new box.
  scene->mGrid.RemoveObject(boat, true);
  boat->SetBox({-100, -100, -100}, {100, 100, 100});
  scene->mGrid.AddObject(boat);
  EPerson* crew = AddPerson(medicPrototype.get());
  EPerson* rescued = AddPerson(civilPrototype.get());
  ASSERT_TRUE(boat->AddPassenger(crew));
  ASSERT_TRUE(boat->AddTransported(rescued));
  // Asked before any landing point exists, so both kinds of seat must refuse. The same two
  // questions are asked again once there is one.
  EXPECT_FALSE(CTrvInfos::MayLeaveCar(*crew, CTrvInfos::kPassengerSeat, 0));
  EXPECT_FALSE(CTrvInfos::MayLeaveCar(*rescued, CTrvInfos::kTransportSeat, 0));
  auto* stage = static_cast<WaitingPoint*>(scene->AddActor(new WaitingPoint(eng::Vec4{0, 0, 0, 1}, 300.0f), false));
  // Type and direction are given before Rebuild, so that the rebuilt point already has them.
  stage->SetType(WaitingPoint::WT_TFMB_LANDING);
  stage->SetDirection(eng::Vec4{1, 0, 0, 1});
  stage->Rebuild();
  // Shows that the boat itself finds the point placed at its own position, so the permissions that
  // follow rest on it.
  ASSERT_NE(boat->GetFunction()->FindLandingPoint(), nullptr);
  EXPECT_TRUE(CTrvInfos::MayLeaveCar(*crew, CTrvInfos::kPassengerSeat, 0));
  EXPECT_TRUE(CTrvInfos::MayLeaveCar(*rescued, CTrvInfos::kTransportSeat, 0));
}

TEST_F(UnitInfoBar, ClientOnlySendsTheLeaveRequestAndTheHostChecksTheSendersSlot) {
  EVehicle* vehicle = AddVehicle(2, 0);
  EPerson* crew = AddPerson(medicPrototype.get());
  ASSERT_TRUE(vehicle->AddPassenger(crew));
  // Switched only after the passenger is seated, so the scene is set up as in single player and
  // just the click runs as a client.
  game->SetSessionKind(session_kind::kClientMatch);
  bar->SetObject(vehicle, true);
  Frame();
  bar->ClickSeat(CTrvInfos::kPassengerSeat, 0);
  // The client must not act on its own; the person moves only when the host has agreed.
  EXPECT_TRUE(Actions(*crew).empty());
  ASSERT_EQ(game->GetHostEventQueue().size(), 1u);
  const auto* sent = dynamic_cast<const MPLeaveCarEvent*>(game->GetHostEventQueue().front().get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->GetType(), 91);
  EXPECT_EQ(sent->GetPersonId(), crew->GetId());
  // -1 is the wait sent for a passenger. Requests for transported persons carry 10.
  EXPECT_FLOAT_EQ(sent->GetWait(), -1.0f);
  // The request through a message and back.
  BLNetArchive message;
  // Write puts down the fields only, the identifier and the wait, which is what Read expects. The
  // event's type byte is added by the session network's WriteEvent.
  sent->Write(message);
  BLNetArchive received(message.GetStream());
  std::unique_ptr<MPLeaveCarEvent> read = MPLeaveCarEvent::Read(received);
  ASSERT_NE(read, nullptr);
  // On the host the person and the vehicle belong to player 0: slot 1 is refused, slot 0 leaves.
  game->SetSessionKind(session_kind::kHostMatch);
  // Makes sure the slot is really checked, so that the refusal of slot 1 below means something.
  ASSERT_TRUE(game->IsMultiplayerSession());
  EXPECT_FALSE(CTrvInfos::MayLeaveCar(*crew, CTrvInfos::kPassengerSeat, 1));
  EXPECT_FALSE(read->Execute(1));
  EXPECT_TRUE(Actions(*crew).empty());
  // The same request object succeeds for the owner, so the earlier refusal depended on the
  // sender's slot alone.
  EXPECT_TRUE(read->Execute(0));
  EXPECT_EQ(Actions(*crew), (std::vector<std::string>{"EActionLeaveCar"}));
}

// A client's requests reach the host as messages: the session routes event 91 to the info bar's
// receiver, which checks the sender's slot; a type nobody receives drops the rest of its message.
TEST_F(UnitInfoBar, TheHostRoutesReceivedLeaveRequestsToTheSeatRules) {
  EVehicle* vehicle = AddVehicle(2, 2);
  EPerson* crew = AddPerson(medicPrototype.get());
  EPerson* healthy = AddPerson(civilPrototype.get());
  EPerson* injured = AddPerson(civilPrototype.get());
  injured->mInjuryState = 1;
  ASSERT_TRUE(vehicle->AddPassenger(crew));
  ASSERT_TRUE(vehicle->AddTransported(healthy));
  ASSERT_TRUE(vehicle->AddTransported(injured));
  // Client index and slot differ by one: client 0 plays in slot 1, client 1 in slot 2. Vehicle and
  // crew both go to slot 1.
  vehicle->SetPlayer(1);
  crew->SetPlayer(1);
  game->SetSessionKind(session_kind::kHostMatch);
  // Both senders are active players, so client 1 is turned away for not owning the units and not
  // for being absent.
  for (int slot : {1, 2}) game->GetPlayer(slot)->SetActive(true);
  ASSERT_EQ(GetNetEventReceiver(MPE_LEAVE_CAR), &MPLeaveCarEvent::Receive);
  // The client's message as ClientSend writes it: each event's type, then its fields.
  const auto send = [&](int clientIndex, std::vector<std::pair<int32_t, float>> requests, int extraType) {
    BLNetArchive written;
    for (const auto& [id, wait] : requests) GetSessionNetwork().WriteEvent(written, MPLeaveCarEvent(id, wait));
    if (extraType >= 0) written.WriteUInt8(static_cast<uint8_t>(extraType));
    // The packet is only handed over here; ReceiveNetwork then reads it and runs its events, so
    // the results can be checked as soon as send returns.
    game->OnPacketFromClient(clientIndex, std::make_unique<BLNetArchive>(written.GetStream()));
    game->ReceiveNetwork();
  };
  // Player 2 (client 1) owns neither the crew nor the vehicle: refused, and no unreadable message.
  send(1, {{crew->GetId(), -1.0f}, {healthy->GetId(), 10.0f}}, -1);
  EXPECT_TRUE(Actions(*crew).empty());
  EXPECT_TRUE(Actions(*healthy).empty());
  EXPECT_FALSE(Printed("?unreadable message"));
  // The owner (client 0, slot 1): the passenger leaves; the healthy transported person leaves and
  // waits 10 s whatever wait was sent (the host takes the seat from the vehicle); the injured one
  // stays.
  send(0, {{crew->GetId(), -1.0f}, {healthy->GetId(), -1.0f}, {injured->GetId(), 10.0f}}, -1);
  EXPECT_EQ(Actions(*crew), (std::vector<std::string>{"EActionLeaveCar"}));
  EXPECT_EQ(Actions(*healthy), (std::vector<std::string>{"EActionLeaveCar", "EActionWait"}));
  // Its request came last in the same message and carried the correct wait, yet the injury still
  // keeps the person in the seat.
  EXPECT_TRUE(Actions(*injured).empty());
  // An event type without a receiver ends its message; the requests after it are not read.
  EPerson* second = AddPerson(medicPrototype.get());
  second->SetPlayer(1);
  ASSERT_TRUE(vehicle->AddPassenger(second));
  BLNetArchive written;
  // Events follow each other without a length, so after an unknown type the reader cannot tell
  // where the next one starts and has to drop the rest.
  written.WriteUInt8(200);
  GetSessionNetwork().WriteEvent(written, MPLeaveCarEvent(second->GetId(), -1.0f));
  game->OnPacketFromClient(0, std::make_unique<BLNetArchive>(written.GetStream()));
  game->ReceiveNetwork();
  EXPECT_TRUE(Printed("?no receiver for event type 200"));
  // The message came from client 0, which the line names by its slot, 1.
  EXPECT_TRUE(Printed("?unreadable message from player 1"));
  EXPECT_TRUE(Actions(*second).empty());
  // Without the HUD's windows nobody receives the request.
  ti::DestroyIngameGui();
  EXPECT_EQ(GetNetEventReceiver(MPE_LEAVE_CAR), nullptr);
  ASSERT_TRUE(ti::CreateIngameGui());
  // The old bar went with the old HUD, so the pointer is fetched anew. The HUD is created again so
  // that the fixture ends the test with one in place.
  bar = ti::gInfos;
}

TEST_F(UnitInfoBar, LeaveRequestWithAnOddWaitIsRefused) {
  BLNetArchive message;
  message.WriteInt32(7);
  // A valid wait is either -1 or 10, as in the other requests; 3 is neither, so the whole event is
  // rejected although both fields are there.
  message.WriteFloat(3.0f);
  BLNetArchive odd(message.GetStream());
  EXPECT_EQ(MPLeaveCarEvent::Read(odd), nullptr);
  EXPECT_TRUE(Printed("?leave car event"));
  BLNetArchive shortMessage;
  // The wait is missing here, so reading runs out of data and must give null instead of an event
  // with a made-up wait.
  shortMessage.WriteInt32(7);
  BLNetArchive cut(shortMessage.GetStream());
  EXPECT_EQ(MPLeaveCarEvent::Read(cut), nullptr);
}

TEST_F(UnitInfoBar, BarKeepsTheObjectByIdentifierAndDropsARemovedOne) {
  EPerson* person = AddPerson(civilPrototype.get());
  bar->SetObject(person, true);
  EXPECT_EQ(bar->GetObject(), person);
  scene->RemoveGenericObject(person);
  // Checked before the next Frame: the object is looked up by identifier on each call, so the bar
  // needs no update to notice the removal.
  EXPECT_EQ(bar->GetObject(), nullptr);
  Frame();  // nothing reaches for the removed person
  EXPECT_EQ(bar->GetObject(), nullptr);
}

// --- The command popup menu ---

class CommandPopup : public UnitInfoBar {
 protected:
  void SetUp() override {
    // Comes first because it creates the HUD, and with it the popup menu read on the next line.
    UnitInfoBar::SetUp();
    menu = ti::gPopupMenu;
    ASSERT_NE(menu, nullptr);
  }
  // Makes a selectable medic that offers the given commands in the given order. Each command is
  // created before AddCommand, which knows it only by name.
  EPerson* Unit(std::vector<const char*> commands) {
    EPerson* unit = AddPerson(medicPrototype.get());
    for (const char* name : commands) {
      InfoCommandNamed(name);
      unit->AddCommand(name, true);
    }
    return unit;
  }
  // Lists the names in menu order, so a comparison checks both the choice of commands and their
  // sequence.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names;
    for (const auto& [position, command] : menu->GetEntries()) names.emplace_back(command->GetName().GetText());
    return names;
  }
  CTrvPopUpMenu* menu = nullptr;
};

TEST_F(CommandPopup, NothingOfferedGivesNoMenuAndNoPick) {
  EPerson* unit = Unit({});
  ASSERT_TRUE(scene->Select(unit, false));
  EXPECT_FALSE(menu->OpenAt(100.0f, 100.0f));
  EXPECT_TRUE(menu->GetEntries().empty());
  // With no command to test against a target, the pick under the mouse is left out altogether.
  EXPECT_EQ(world.traces, 0);
  EXPECT_FALSE(menu->IsMenuShown());
}

TEST_F(CommandPopup, SharedCommandsComeInTheFirstUnitsOrder) {
  EPerson* first = Unit({"PopZulu", "PopAlpha", "PopMike"});
  EPerson* second = Unit({"PopMike", "PopZulu", "PopOnly"});
  ASSERT_TRUE(scene->Select(first, false));
  ASSERT_TRUE(scene->Select(second, false));
  menu->CollectCommands(100.0f, 100.0f);
  // PopAlpha is missing from the second unit and PopOnly from the first, so both drop out. PopZulu
  // stays ahead of PopMike although the second unit lists them the other way round and the
  // alphabet would too.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PopZulu", "PopMike"}));
  // One pick serves both units and all their commands.
  EXPECT_EQ(world.traces, 1);
  // A mission that refuses one command for one unit drops it for all.
  mission->refuseUnit = second;
  mission->refuseCommand = "PopMike";
  menu->CollectCommands(100.0f, 100.0f);
  // Collecting again replaces the old list. PopMike goes even though only the second unit was
  // refused it.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PopZulu"}));
}

TEST_F(CommandPopup, PersonInAVehicleIsSwappedForTheVehicle) {
  EVehicle* vehicle = AddVehicle(2, 0);
  InfoCommandNamed("PopDrive");
  vehicle->AddCommand("PopDrive", true);
  EPerson* crew = Unit({"PopWalk"});
  // Selected while still on foot and seated afterwards, which leaves a selected person inside a
  // vehicle for the menu to deal with.
  ASSERT_TRUE(scene->Select(crew, false));
  ASSERT_TRUE(vehicle->AddPassenger(crew));
  menu->CollectCommands(100.0f, 100.0f);
  EXPECT_FALSE(crew->IsSelected());
  EXPECT_TRUE(vehicle->IsSelected());
  // PopWalk is gone because the crew member no longer belongs to the selection; the commands come
  // from the vehicle alone.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"PopDrive"}));
}

TEST_F(CommandPopup, EleventhCommandIsDroppedWithALine) {
  std::vector<const char*> names = {"Pop00", "Pop01", "Pop02", "Pop03", "Pop04", "Pop05",
                                    "Pop06", "Pop07", "Pop08", "Pop09", "Pop10"};
  EPerson* unit = Unit(names);
  ASSERT_TRUE(scene->Select(unit, false));
  menu->CollectCommands(100.0f, 100.0f);
  // Entries run from 0 to 9, so the eleventh name, Pop10, would get index 10 and is the one
  // reported.
  EXPECT_EQ(menu->GetEntryCount(), 10);
  EXPECT_TRUE(Printed("?TrvPopUpMenu: Could not add command 10 (of max. 9)"));
}

TEST_F(CommandPopup, ThirdButtonIssuesToEveryQualifyingUnitWithOneConfirmationAndCloses) {
  // The voice belongs to the prototype that both selected units share, so either could confirm;
  // the count below still has to be one.
  medicPrototype->mVoice = 1;
  EPerson* first = Unit({"PopOne", "PopTwo", "PopThree"});
  EPerson* second = Unit({"PopOne", "PopTwo", "PopThree"});
  EPerson* foreign = Unit({"PopOne", "PopTwo", "PopThree"});
  ASSERT_TRUE(scene->Select(first, false));
  ASSERT_TRUE(scene->Select(second, false));
  ASSERT_TRUE(menu->OpenAt(200.0f, 200.0f));
  ASSERT_EQ(Listed(), (std::vector<std::string>{"PopOne", "PopTwo", "PopThree"}));
  // The foreign unit was not selected; the third command goes to both selected units.
  InfoCommand* third = InfoCommandNamed("PopThree");
  // The command is shared by name with other tests, so what they issued is removed before
  // counting.
  third->issued.clear();
  UIEvent press;
  press.code = kUIEventPressed;
  // Button 2 is the third entry, PopThree. The event is built by hand and passed straight to the
  // menu, with the button as its sender.
  press.sender = menu->GetButton(2);
  ASSERT_NE(press.sender, nullptr);
  EXPECT_TRUE(menu->HandleEvent(press));
  EXPECT_EQ(third->issued, (std::vector<int32_t>{first->GetId(), second->GetId()}));
  EXPECT_EQ(menu->GetConfirmationCount(), 1);
  // Each unit is finished, before and after, before the next one begins, in the order of
  // selection.
  EXPECT_EQ(mission->calls, (std::vector<std::string>{"before:PopThree:" + std::to_string(first->GetId()),
                                                      "after:PopThree:" + std::to_string(first->GetId()),
                                                      "before:PopThree:" + std::to_string(second->GetId()),
                                                      "after:PopThree:" + std::to_string(second->GetId())}));
  EXPECT_FALSE(menu->IsMenuShown());
  // Closing also takes the menu out of its parent window, not just out of sight.
  EXPECT_EQ(menu->GetParent(), nullptr);
  (void)foreign;
}

TEST_F(CommandPopup, MenuOpenedAtTheCornerStaysOnTheLogicalScreen) {
  EPerson* unit = Unit({"PopOne", "PopTwo"});
  ASSERT_TRUE(scene->Select(unit, false));
  // The mouse is 8 units above the lower edge of a 768 unit high screen, so two buttons below it
  // would not fit.
  ASSERT_TRUE(menu->OpenAt(1020.0f, 760.0f));
  float x = 0.0f;
  float y = 0.0f;
  menu->GetAbsolutePosition(x, y);
  const float w = menu->GetButton(0)->GetWidth();
  const float h = menu->GetButton(0)->GetHeight();
  // One button width left of the mouse, and up by what would stand below the screen.
  EXPECT_FLOAT_EQ(x, 1020.0f - w);
  // Two commands stand one above the other, so the menu's lower edge is y plus two button heights.
  EXPECT_LE(y + 2.0f * h, 768.0f);
  EXPECT_GE(y, 0.0f);
}

TEST_F(CommandPopup, HighlightShowsTheHelpTextAndBlinkCommandFindsItsButton) {
  EPerson* unit = Unit({"PopOne", "PopTwo"});
  ASSERT_TRUE(scene->Select(unit, false));
  ASSERT_TRUE(menu->OpenAt(200.0f, 200.0f));
  UIGeneralButton* second = menu->GetButton(1);
  ASSERT_NE(second, nullptr);
  second->Highlight();
  // Only the command's name is searched for, as the help text may hold more than that.
  EXPECT_NE(std::u16string(bar->GetInfoLine().GetText()).find(u"PopTwo"), std::u16string::npos);
  second->Unhighlight();
  EXPECT_EQ(std::u16string(bar->GetInfoLine().GetText()).find(u"PopTwo"), std::u16string::npos);
  // The name is given in lower case on purpose: the lookup ignores case.
  EXPECT_TRUE(menu->BlinkCommand("poptwo", true));
  EXPECT_TRUE(second->IsBlinking());
  EXPECT_FALSE(menu->BlinkCommand("Missing", true));
  EXPECT_TRUE(Printed("?BlinkCommand: Command name not found"));
  // Neither the hit on the second button nor the failed lookup may set another button blinking.
  EXPECT_FALSE(menu->GetButton(0)->IsBlinking());
}

}  // namespace
