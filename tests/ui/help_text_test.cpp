// The unit help window's text ids, line wrapping and pages, its pausing of the game, and the
// notice dialogs and the failed autosave's ticker note, in the whole HUD, headless on the build tree's media.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "app/savegame.h"
#include "app/session_app.h"
#include "baselib/stringtable.h"
#include "engine/overlay/overlay.h"
#include "game/commands/command.h"
#include "game/freeplay/tutorial_observer.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/freeplay_tutorial_hud.h"
#include "gui/hud/help_text_window.h"
#include "gui/hud/hud_wiring.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/notice_dialogs.h"
#include "gui/hud/pause_page.h"
#include "tests/persons/person_world.h"
#include "tests/ui/ui_layout_fixture.h"
#include "tests/vehicles/vehicle_world.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

namespace ti = TRVInterface;
using Lines = std::vector<std::u16string>;

// --- Wrapping and pages ---

// Ten pixels a character.
float HelpTextTestMeasure(const std::u16string& text) { return 10.0f * static_cast<float>(text.size()); }

// One input and the exact lines expected from it. The lists are compared whole, so the blank kept
// at the end of a line counts: u"aaaa " and u"aaaa" differ. The width is in the units of
// HelpTextTestMeasure, so 60 has room for six characters and 1000 never forces a break in these
// texts.
struct HelpWrapCase {
  const char* name;
  std::u16string text;
  float width;
  Lines lines;
};

// The text is cut into pieces that end with their break character, and a piece moves to a new line
// when the line with it would be too wide. At width 60, "aaaa " measures 50 and "aaaa bbbb " would
// measure 100, so "bbbb " starts the second line. A line feed vanishes from the output, while a
// written backslash-n stays in the text, and a piece of just those two characters ends no line.
TEST(HelpTextWrap, BreaksAtBreakCharactersDropsLineFeedsAndEndsLinesAtBackslashN) {
  const HelpWrapCase cases[] = {
      {"fits on one line", u"one two three", 1000.0f, {u"one two three"}},
      {"break characters stay with their piece", u"a,b.c!d?e-f|g:h;i", 1000.0f, {u"a,b.c!d?e-f|g:h;i"}},
      {"a piece too wide starts the next line", u"aaaa bbbb cccc", 60.0f, {u"aaaa ", u"bbbb ", u"cccc"}},
      {"a line feed ends the line and is dropped", u"ab\ncd", 1000.0f, {u"ab", u"cd"}},
      {"two line feeds give an empty line", u"ab\n\ncd", 1000.0f, {u"ab", u"", u"cd"}},
      {"backslash-n piece of 2 characters", u"ab \\n", 1000.0f, {u"ab \\n"}},
      {"backslash-n piece of 3 characters", u"ab \\n cd", 1000.0f, {u"ab \\n ", u"cd"}},
      {"a longer piece breaks after its backslash-n", u"ab.\\nCd ef", 1000.0f, {u"ab.\\n", u"Cd ef"}},
      {"text before the backslash stays on the line", u"x\\ny z", 1000.0f, {u"x\\n", u"y z"}},
      {"nothing gives no line", u"", 1000.0f, {}},
  };
  for (const HelpWrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lines lines;
    // The measuring function is passed in, so the wrapping runs here without a font, a window or
    // the HUD.
    CTrvHelpTextWindow::WrapText(c.text, c.width, &HelpTextTestMeasure, lines);
    EXPECT_EQ(lines, c.lines);
  }
}

// JoinLines takes the first and last line numbers, both included and counted from 0, and puts no
// separator between the lines, since wrapped lines still carry their own blanks.
TEST(HelpTextWrap, JoinsLinesSkippingAnEmptyFirstLineAndCountsPagesOfTwelve) {
  const Lines lines = {u"", u"b ", u"c ", u"d"};
  EXPECT_EQ(CTrvHelpTextWindow::JoinLines(lines, 0, 11), u"b c d");
  EXPECT_EQ(CTrvHelpTextWindow::JoinLines(lines, 2, 2), u"c ");
  // A range that starts past the last line gives an empty text instead of failing.
  EXPECT_EQ(CTrvHelpTextWindow::JoinLines(lines, 12, 23), u"");
  EXPECT_EQ(CTrvHelpTextWindow::JoinLines({u"a", u""}, 0, 1), u"a");
  // Pairs of line count and expected pages: the count divided by twelve, rounded up, but at least
  // 1. Twelve lines still fit one page, the 13th opens the second, and no lines at all still make
  // one page.
  const int pages[][2] = {{0, 1}, {1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}};
  for (const auto& p : pages) EXPECT_EQ(CTrvHelpTextWindow::PageCount(p[0]), p[1]) << p[0] << " lines";
}

// --- Text ids ---

// The commands the person roles read, registered for the program's life where no other test
// did.
void HelpTextRegisterCommands() {
  // The vector is static because the commands must outlive the test that first asks for them. The
  // lookup by name lets the fixture's SetUp call this before each test without making a second
  // command of the same name.
  static std::vector<std::unique_ptr<personworld::Command>> commands;
  for (const char* name : {"Heal", "AimedShot", "Dive", "CallDog", "GetFlashgrenade", "Extinguish", "GetShears",
                           "UseRoadBlock", "Repair"})
    if (ECommandRegistry::Find(name) == nullptr) commands.push_back(std::make_unique<personworld::Command>(name));
}

// One person and the four ids expected for it. `held` goes into the person's equipment field,
// where 0 means empty hands. The equipment text tells two cases apart: a single blank for a role
// whose texts ignore equipment, and an empty string for a person with no role.
struct HelpPersonCase {
  const char* name;
  std::vector<const char*> commands;
  float fireResistance;
  int32_t held;
  const char16_t* nameId;
  const char16_t* purpose;
  const char16_t* controls;
  const char16_t* equipment;
};

// The role comes from the commands of the prototype, and the ids are put together from a prefix,
// the role's word and, for some roles, the equipment's word. A firefighter holding 2 gets
// "ID_PURPOSE_" + "FIREFIGHTER" + "_JAWS OF LIFE"; with empty hands the role's default, GLOVES,
// takes that place. The same commands with a fire resistance of 5000 give FIREFIGHTERMASK, and
// Extinguish without GetShears gives FIREFIGHTERABC.
TEST(HelpTextIds, PersonsTakeTheirRoleWordAndTheEquipmentTheyHoldOrTheRolesDefault) {
  HelpTextRegisterCommands();
  const HelpPersonCase cases[] = {
      {"firefighter with the jaws of life", {"Extinguish", "GetShears"}, 0.0f, 2, u"ID_NAME_FIREFIGHTER",
       u"ID_PURPOSE_FIREFIGHTER_JAWS OF LIFE", u"ID_CONTROLS_FIREFIGHTER_JAWS OF LIFE", u"ID_NAME_JAWS OF LIFE"},
      {"firefighter holding nothing", {"Extinguish", "GetShears"}, 0.0f, 0, u"ID_NAME_FIREFIGHTER",
       u"ID_PURPOSE_FIREFIGHTER_GLOVES", u"ID_CONTROLS_FIREFIGHTER_GLOVES", u"ID_NAME_GLOVES"},
      {"firefighter with a mask", {"Extinguish", "GetShears"}, 5000.0f, 256, u"ID_NAME_FIREFIGHTERMASK",
       u"ID_PURPOSE_FIREFIGHTERMASK_FIRE HOSE", u"ID_CONTROLS_FIREFIGHTERMASK_FIRE HOSE", u"ID_NAME_FIRE HOSE"},
      {"hazmat firefighter", {"Extinguish"}, 0.0f, 0, u"ID_NAME_FIREFIGHTERABC", u"ID_PURPOSE_FIREFIGHTERABC_GLOVES",
       u"ID_CONTROLS_FIREFIGHTERABC_GLOVES", u"ID_NAME_GLOVES"},
      {"police officer", {"UseRoadBlock"}, 0.0f, 0, u"ID_NAME_POLICEMAN", u"ID_PURPOSE_POLICEMAN_REDIRECTSIGN",
       u"ID_CONTROLS_POLICEMAN_REDIRECTSIGN", u"ID_NAME_REDIRECTSIGN"},
      {"shooter with a pistol", {"GetFlashgrenade"}, 0.0f, 64, u"ID_NAME_SHOOTER", u"ID_PURPOSE_SHOOTER_PISTOL",
       u"ID_CONTROLS_SHOOTER_PISTOL", u"ID_NAME_PISTOL"},
      {"sharp shooter takes the rule without equipment", {"AimedShot"}, 0.0f, 128, u"ID_NAME_SHARP SHOOTER",
       u"ID_PURPOSE_SHARP SHOOTER", u"ID_CONTROLS_SHARP SHOOTER", u" "},
      {"doctor", {"Heal"}, 0.0f, 0, u"ID_NAME_DOCTOR", u"ID_PURPOSE_DOCTOR", u"ID_CONTROLS_DOCTOR", u" "},
      {"the first role in the table wins", {"Heal", "Repair"}, 0.0f, 0, u"ID_NAME_DOCTOR", u"ID_PURPOSE_DOCTOR",
       u"ID_CONTROLS_DOCTOR", u" "},
      {"engineer", {"Repair"}, 0.0f, 0, u"ID_NAME_ENGINEER", u"ID_PURPOSE_ENGINEER", u"ID_CONTROLS_ENGINEER", u" "},
      {"civilian has no texts", {}, 0.0f, 0, u"", u"", u"", u""},
  };
  for (const HelpPersonCase& c : cases) {
    SCOPED_TRACE(c.name);
    personworld::PrototypeTraits traits;
    traits.commands = c.commands;
    std::unique_ptr<PersonPrototype> prototype = personworld::MakePrototype(traits);
    // The resistance is set on the prototype before the person is made from it. The prototype is
    // also declared first, so it outlives the person that was given its raw pointer.
    prototype->mResistances[IR_FIRE] = c.fireResistance;
    EPerson person(prototype.get(), uint8_t{1});
    person.mEquipment = c.held;
    const CTrvHelpTextWindow::Record record = CTrvHelpTextWindow::PersonRecord(person);
    EXPECT_EQ(record.name, c.nameId);
    EXPECT_EQ(record.purpose, c.purpose);
    EXPECT_EQ(record.controls, c.controls);
    EXPECT_EQ(record.equipment, c.equipment);
  }
}

// The type number selects a code that follows the three prefixes, here 8 for TLF. The equipment
// comes from the vehicle's flags, joined with a comma and a blank.
TEST(HelpTextIds, VehiclesTakeTheirTypesCodeAndListTheirEquipmentInTableOrder) {
  std::unique_ptr<VehiclePrototype> prototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits());
  EVehicle vehicle(prototype.get(), uint8_t{1});
  vehicle.SetFunctionType(8);
  // The flags are cleared first so that the list below holds the four set here and nothing that
  // the new vehicle may have started with.
  vehicle.ClearFlags();
  // The flags are named here in another order than the expected list, which shows that the order
  // comes from the table and not from the caller.
  vehicle.SetFlag(OF_WITH_SHEARS | OF_WITH_HOSE | OF_WITH_CHAINSAW | OF_WITH_ROADBLOCK);
  CTrvHelpTextWindow::Record record = CTrvHelpTextWindow::VehicleRecord(vehicle);
  EXPECT_EQ(record.name, u"ID_NAME_TLF");
  EXPECT_EQ(record.purpose, u"ID_PURPOSE_TLF");
  EXPECT_EQ(record.controls, u"ID_CONTROLS_TLF");
  // Without a string table the ids stand for their names.
  EXPECT_EQ(record.equipment, u"ID_NAME_CHAIN SAW, ID_NAME_FIRE HOSE, ID_NAME_JAWS OF LIFE, ID_NAME_ROAD BLOCK");
  // A type without a code builds the bare prefixes; nothing carried lists nothing.
  vehicle.SetFunctionType(9);
  vehicle.ClearFlags();
  record = CTrvHelpTextWindow::VehicleRecord(vehicle);
  EXPECT_EQ(record.name, u"ID_NAME_");
  EXPECT_EQ(record.purpose, u"ID_PURPOSE_");
  EXPECT_EQ(record.equipment, u"");
  // Type 19 has no code and must answer an empty string, not null: EXPECT_STREQ treats the two as
  // different.
  const std::pair<int32_t, const char*> codes[] = {{1, "FGRR"}, {24, "RTW"}, {302, "SEKDF"}, {411, "FWD"}, {19, ""}};
  for (const auto& [type, code] : codes) EXPECT_STREQ(CTrvHelpTextWindow::VehicleCode(type), code) << type;
}

// --- Fixture: the whole HUD with a game and the game's texts ---

class HelpTextHost final : public SessionHost {};

// Builds the complete HUD around a real game and scene, with the GUI's own string table. Much of
// what it sets up is reached through globals (time source, session host, HUD windows, the notice),
// so a test that replaces one of them has to put it back before it ends.
class HelpTextHud : public UILayoutFixture {
 protected:
  // The order matters: the element types, the texts, the clock, the host, the game and the scene
  // are in place before CreateIngameGui builds the windows, and gHelpText is read after that call.
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    // With this table loaded the windows show real words, such as "Firefighter" for
    // ID_NAME_FIREFIGHTER. The expected texts in the tests below are those of this file, so an
    // edit to gui.xml can change them.
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    // The clock is driven by hand: it moves when a test calls Advance, so timed behaviour does not
    // depend on how fast the test runs.
    UISetTimeSource(&time);
    SetSessionHost(&host);
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    game = std::make_unique<Game>();
    game->SetSessionKind(session_kind::kSinglePlayer);
    scene = std::make_unique<EScene>(false);
    ASSERT_TRUE(ti::CreateIngameGui());
    help = ti::gHelpText;
    ASSERT_NE(help, nullptr);
    // The helpers below use the window's elements without checking for null, so a layout that did
    // not bind has to stop the test here.
    ASSERT_NE(help->GetDescription(), nullptr) << "the layout did not bind";
    // Roles are recognised by command names, so the commands are registered before the prototypes
    // that name them are made.
    HelpTextRegisterCommands();
    personworld::PrototypeTraits firefighter;
    firefighter.commands = {"Extinguish", "GetShears"};
    firefighterPrototype = personworld::MakePrototype(firefighter);
    // No commands means no role, and so a person without help texts.
    civilianPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
  }
  // Undoes SetUp backwards: the HUD goes before the scene and the game it shows. The host and the
  // clock are members of this fixture, so the globals that point at them are cleared before the
  // members are destroyed.
  void TearDown() override {
    ti::DestroyIngameGui();
    scene.reset();
    game.reset();
    SetSessionHost(nullptr);
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }
  // Puts a new person in the scene and makes it the whole selection, which is what
  // ShowHelp(nullptr, 0) then describes. The person is handed to the scene, and the caller must
  // not delete the returned pointer.
  EPerson* Select(Prototype* prototype) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype), false));
    scene->DeselectAll(false);
    scene->Select(person, false);
    return person;
  }
  // Gives the click straight to the window's handler with the button named as its sender. No mouse
  // position, hit test or press is involved. The result tells whether the window handled the
  // event.
  bool Click(UIElement* window, UIElement* sender) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    return window->HandleEvent(event);
  }
  std::u16string Description() const { return help->GetDescription()->GetText().GetText(); }
  std::u16string PageInfo() const { return help->GetPageInfo()->GetText().GetText(); }
  bool Disabled(const char* id) const { return help->GetButton(id)->IsDisabled(); }

  UIManualTimeSource time;
  HelpTextHost host;
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> firefighterPrototype;
  std::unique_ptr<PersonPrototype> civilianPrototype;
  // Borrowed from the HUD, which TearDown destroys.
  CTrvHelpTextWindow* help = nullptr;
};

TEST_F(HelpTextHud, ATwentyFiveLinePurposeHasThreePagesTheLastFromLineTwentyFour) {
  Select(firefighterPrototype.get());
  // Without a prototype the window describes the selected person.
  help->ShowHelp(nullptr, 0);
  ASSERT_TRUE(help->IsShown());
  EXPECT_EQ(help->GetPersonRecord().purpose, u"ID_PURPOSE_FIREFIGHTER_GLOVES");
  EXPECT_EQ(std::u16string(help->GetUnitName()->GetText().GetText()), u"Firefighter");
  EXPECT_EQ(std::u16string(help->GetUnitEquipment()->GetText().GetText()), u"Gloves");
  EXPECT_EQ(std::u16string(help->GetEquipmentHeader()->GetText().GetText()), u"Equipment:");
  const Lines& lines = help->GetPurposeLines();
  // The count follows from the wording in gui.xml and the width it is wrapped to. When it differs,
  // the message prints the joined text; the upper bound of 40 is past the end and is cut short.
  ASSERT_EQ(lines.size(), 25u) << BLWString(CTrvHelpTextWindow::JoinLines(lines, 0, 40).c_str()).ToNarrow().GetText();
  ASSERT_EQ(help->GetPageCount(), 3);
  EXPECT_EQ(PageInfo(), u"Page 1 / 3");
  EXPECT_TRUE(Disabled("btnTextPrev"));
  EXPECT_FALSE(Disabled("btnTextNext"));
  // The button of the text now shown is the disabled one, so btnMission and btnControls swap
  // states when the text changes.
  EXPECT_TRUE(Disabled("btnMission"));
  EXPECT_FALSE(Disabled("btnControls"));
  EXPECT_TRUE(Click(help, help->GetButton("btnTextNext")));
  EXPECT_FALSE(Disabled("btnTextPrev"));
  EXPECT_TRUE(Click(help, help->GetButton("btnTextNext")));
  // GetPage counts from 0 and the label from 1: page 2 reads "Page 3 / 3".
  EXPECT_EQ(help->GetPage(), 2);
  EXPECT_EQ(PageInfo(), u"Page 3 / 3");
  EXPECT_TRUE(Disabled("btnTextNext"));
  // The third page shows lines 24 to 35 of which only 24 exists (counted from 0).
  EXPECT_EQ(CTrvHelpTextWindow::JoinLines(lines, 24, 35), lines[24]);
  // Two phrases mark the pages: "Then he waits" stands on the second and "Choose another tool" on
  // the third. Checking that one is there and the other is gone proves that turning a page
  // replaces the text instead of adding to it.
  const std::u16string pageText = Description();
  EXPECT_NE(pageText.find(u"Choose another tool"), std::u16string::npos);
  EXPECT_EQ(pageText.find(u"Then he waits"), std::u16string::npos);
  EXPECT_TRUE(Click(help, help->GetButton("btnTextPrev")));
  EXPECT_EQ(PageInfo(), u"Page 2 / 3");
  EXPECT_NE(Description().find(u"Then he waits"), std::u16string::npos);
  EXPECT_EQ(Description().find(u"Choose another tool"), std::u16string::npos);
  // The controls text starts on its first page.
  EXPECT_TRUE(Click(help, help->GetButton("btnControls")));
  // Mode 1 is the controls text. The purpose text was left on page 1, so a page of 0 here means
  // that the switch reset it.
  EXPECT_EQ(help->GetTextMode(), 1);
  EXPECT_EQ(help->GetPage(), 0);
  EXPECT_TRUE(Disabled("btnControls"));
  EXPECT_FALSE(Disabled("btnMission"));
  EXPECT_NE(Description().find(u"Select the firefighter"), std::u16string::npos);
}

// An empty text still counts as one page, so the label never reads "1 / 0", and with a single page
// there is nowhere to turn in either direction.
TEST_F(HelpTextHud, AUnitWithoutTextsHasOnePageShowingNothing) {
  Select(civilianPrototype.get());
  help->ShowHelp(nullptr, 0);
  EXPECT_TRUE(help->GetPurposeLines().empty());
  EXPECT_EQ(help->GetPageCount(), 1);
  EXPECT_EQ(Description(), u"");
  EXPECT_EQ(PageInfo(), u"Page 1 / 1");
  EXPECT_TRUE(Disabled("btnTextNext"));
  EXPECT_TRUE(Disabled("btnTextPrev"));
}

// The window remembers whether it was the one that paused the game, and closing resumes the game
// just in that case.
TEST_F(HelpTextHud, OpeningPausesTheGameEveryTimeAndClosingResumesItButNotInMultiplayer) {
  ASSERT_FALSE(game->IsPaused());
  // The HUD's creation closed the window: that resumed nothing.
  EXPECT_FALSE(help->HasPausedGame());
  // The second round shows that closing leaves the window ready to pause again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    help->ShowHelp(firefighterPrototype.get(), CTrvHelpTextWindow::kKindPerson);
    EXPECT_TRUE(game->IsPaused());
    ASSERT_NE(ti::gPausePage, nullptr);
    EXPECT_FALSE(ti::gPausePage->IsSleeping());
    EXPECT_TRUE(Click(help, help->GetButton("btnBack")));
    EXPECT_FALSE(help->IsShown());
    EXPECT_FALSE(game->IsPaused());
  }
  // Closing a window that paused nothing leaves a paused game paused.
  game->Pause(false, false);
  // The window is already closed and its own pause was given back in the last round, so this pause
  // belongs to someone else and has to survive.
  help->SetClosed();
  EXPECT_TRUE(game->IsPaused());
  game->Resume();
  // In a match the window opens as usual but must not stop the game for the other players, and
  // closing it has nothing to resume.
  game->SetSessionKind(session_kind::kHostMatch);
  help->ShowHelp(firefighterPrototype.get(), CTrvHelpTextWindow::kKindPerson);
  EXPECT_TRUE(help->IsShown());
  EXPECT_FALSE(game->IsPaused());
  EXPECT_TRUE(Click(help, help->GetButton("btnBack")));
  EXPECT_FALSE(game->IsPaused());
}

// A prototype has no equipment or flags of its own to describe, so a unit is made from it just for
// the texts. The actor count taken first is compared after a person and a vehicle were shown, to
// prove that neither was left in the scene.
TEST_F(HelpTextHud, APrototypesTextsComeFromATemporaryUnitThatNeverJoinsTheScene) {
  const int actors = scene->mActors.GetCount();
  help->ShowHelp(firefighterPrototype.get(), CTrvHelpTextWindow::kKindPerson);
  EXPECT_EQ(help->GetPersonRecord().name, u"ID_NAME_FIREFIGHTER");
  // A person is shown in the preview and a vehicle as a picture. The unused one of the two sleeps,
  // and they change places when the vehicle is shown below.
  EXPECT_FALSE(help->GetPreview()->IsSleeping());
  EXPECT_TRUE(help->GetVehiclePicture()->IsSleeping());
  EXPECT_TRUE(Click(help, help->GetButton("btnBack")));
  std::unique_ptr<VehiclePrototype> engine =
      vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(302).Name(u"SEKDF"));
  help->ShowHelp(engine.get(), CTrvHelpTextWindow::kKindVehicle);
  EXPECT_EQ(help->GetVehicleRecord().name, u"ID_NAME_SEKDF");
  EXPECT_EQ(std::u16string(help->GetUnitName()->GetText().GetText()), u"Police drone carrier");
  EXPECT_EQ(std::u16string(help->GetEquipmentHeader()->GetText().GetText()), u"Carries:");
  EXPECT_TRUE(help->GetPreview()->IsSleeping());
  EXPECT_FALSE(help->GetVehiclePicture()->IsSleeping());
  EXPECT_EQ(scene->mActors.GetCount(), actors);
  EXPECT_EQ(scene->mPersons.GetCount(), 0);
  EXPECT_EQ(scene->mVehicles.GetCount(), 0);
}

// --- Notice dialogs ---

// An element's corner in its parent.
float HelpTextLeft(const UIElement& e) { return e.GetTransform().mAnchorX + e.GetTransform().mOffsetX; }
// Like HelpTextLeft, this is relative to the parent, so a point inside a nested element needs the
// parent's corner added.
float HelpTextTop(const UIElement& e) { return e.GetTransform().mAnchorY + e.GetTransform().mOffsetY; }

// HitTest answering true means that the notice takes the point, even where `hit` names no button;
// false lets the click go on to what lies behind.
TEST_F(HelpTextHud, AModalNoticeSwallowsClicksOutsideItAndANonModalOneLetsThemThrough) {
  CTrvNotice& notice = ti::GetNotice();
  const UITransform& screen = UIManager::Get()->GetRoot().GetTransform();
  notice.Show(BLWString(u"ID_NOTICE_SAVED"), true, false, false, false);
  ASSERT_NE(notice.GetOk(), nullptr);
  EXPECT_FALSE(notice.GetModalBackground()->IsSleeping());
  // The darkening background or nothing takes the point: no button behind.
  UIElement* hit = notice.GetOk();
  // `hit` starts as the OK button, which the next check does not accept, so a HitTest that left it
  // unwritten would be noticed.
  EXPECT_TRUE(notice.HitTest(3.0f, 3.0f, screen, &hit));
  EXPECT_TRUE(hit == nullptr || hit == notice.GetModalBackground());
  notice.Show(BLWString(u"ID_NOTICE_SAVED"), false, false, false, false);
  EXPECT_TRUE(notice.GetModalBackground()->IsSleeping());
  hit = nullptr;
  EXPECT_FALSE(notice.HitTest(3.0f, 3.0f, screen, &hit)) << (hit != nullptr ? hit->GetId().GetText() : "none");
  // A point on the OK button hits it either way.
  const UIElement* ok = notice.GetOk();
  const UIElement* box = notice.GetButtonBox();
  // The button's corner is relative to its box, so both are added; 5 more in each direction lands
  // inside the button.
  const float x = HelpTextLeft(*box) + HelpTextLeft(*ok) + 5.0f;
  const float y = HelpTextTop(*box) + HelpTextTop(*ok) + 5.0f;
  hit = nullptr;
  EXPECT_TRUE(notice.HitTest(x, y, screen, &hit));
  EXPECT_EQ(hit, ok);
  notice.HideDialog();
}

// The notice has two boxes and wakes one of them: the plain box with the last three flags set, the
// button box with them clear.
TEST_F(HelpTextHud, APlainNoticeStandsThirtyPixelsAboveItsCentreInTheFontItsSizeAsks) {
  CTrvNotice& notice = ti::GetNotice();
  notice.Show(BLWString(u"ID_NOTICE_SAVED"), false, true, true, true);
  ASSERT_NE(notice.GetPlainBox(), nullptr);
  // Before SetCentre is called the notice stands in the middle of the 1024 x 768 logical screen.
  EXPECT_EQ(notice.GetCentreX(), 512.0f);
  EXPECT_EQ(notice.GetCentreY(), 384.0f);
  notice.SetCentre(400.0f, 300.0f);
  const UIElement* plain = notice.GetPlainBox();
  EXPECT_FALSE(plain->IsSleeping());
  EXPECT_TRUE(notice.GetButtonBox()->IsSleeping());
  EXPECT_FLOAT_EQ(HelpTextLeft(*plain) + plain->GetWidth() / 2.0f, 400.0f);
  // 300 - 30 = 270: the plain box is raised above the centre that was asked for, and in height
  // only.
  EXPECT_FLOAT_EQ(HelpTextTop(*plain) + plain->GetHeight() / 2.0f, 270.0f);
  EXPECT_EQ(std::u16string(notice.GetPlainText()->GetText().GetText()), u"The game has been saved.");
  EXPECT_FLOAT_EQ(notice.GetPlainText()->GetTextHeight(), 1.5f);
  EXPECT_EQ(notice.GetPlainText()->GetFont(), BLWString(u"base:Fonts/arial_12_bold"));
  EXPECT_FALSE(notice.GetOverall()->IsSleeping());
  // With buttons, the button box is centred on the centre, in the layout's own font.
  notice.Show(BLWString(u"ID_NOTICE_SAVED"), false, false, false, false);
  const UIElement* box = notice.GetButtonBox();
  // The centre set above survives the new Show, and the button box stands on it without the 30
  // pixels.
  EXPECT_FLOAT_EQ(HelpTextTop(*box) + box->GetHeight() / 2.0f, 300.0f);
  EXPECT_FLOAT_EQ(notice.GetButtonText()->GetTextHeight(), 1.0f);
  EXPECT_EQ(notice.GetButtonText()->GetFont(), notice.GetNormalFont());
  EXPECT_TRUE(notice.GetOverall()->IsSleeping());
  EXPECT_TRUE(notice.GetCancel()->IsSleeping());
  notice.HideDialog();
}

// Showing a notice cancels a vehicle order that still waits for its place, unless the sixth
// argument of Show asks to keep it.
TEST_F(HelpTextHud, ANoticeDropsAWaitingVehicleOrderUnlessAskedToKeepIt) {
  // The tutorial's page after the order's confirmation asks for its target: it keeps the order.
  CTrvNotice& notice = ti::GetNotice();
  game->SetOrderPlacement(true);
  notice.Show(BLWString(u"ID_NOTICE_SAVED"), false, true, false, false, true);
  EXPECT_TRUE(game->IsOrderPlacement());
  notice.Show(BLWString(u"ID_NOTICE_SAVED"), false, true, false, false);
  EXPECT_FALSE(game->IsOrderPlacement());
  // The Show before cleared the order, so it is set again to give the question something to drop.
  game->SetOrderPlacement(true);
  notice.ShowQuestion(BLWString(u"ID_NOTICE_QUIT_QUESTION"), false);
  EXPECT_FALSE(game->IsOrderPlacement());
  notice.HideDialog();
}

// Worked through: half of the logical height of 768 plus 280 puts the page's centre at 664. Taken
// from the window's 1024 it would be 512 + 280 = 792, below the bottom of the logical screen.
TEST_F(HelpTextHud, TheTutorialsLowerPageStaysOnTheScreenOfAnyWindowSize) {
  // The tutorial places its pages in the GUI's logical screen: in a window larger than it, the
  // page 280 lower (the order windows' steps) still ends above the screen's bottom.
  struct LargeScreen final : SceneApplication {
    void GetScreenSize(float& width, float& height) const override {
      width = 1280.0f;
      height = 1024.0f;
    }
  } large;
  // The replacement is a local object, so the previous application is kept here and put back
  // before this function returns.
  SceneApplication* before = &GetSceneApplication();
  SetSceneApplication(&large);
  ti::InstallFreeplayTutorialHud(true);
  UIManager::Get()->SetWindowSize(1280, 1024);
  float width = 0.0f, height = 0.0f;
  GetFreeplayTutorialHud().GetScreenSize(width, height);
  EXPECT_EQ(width, eng::kGuiScreenWidth);
  EXPECT_EQ(height, eng::kGuiScreenHeight);
  GetFreeplayTutorialHud().OpenNotice(BLWString(u"ID_NOTICE_SAVED"), true, 0.5f * width, 0.5f * height + 280.0f);
  CTrvNotice& notice = ti::GetNotice();
  const UIElement* box = notice.GetButtonBox();
  // Checked without ending the test: an early return would skip the restoring lines at the end and
  // leave the global application pointing at a destroyed local.
  EXPECT_NE(box, nullptr);
  if (box != nullptr) {
    EXPECT_FALSE(box->IsSleeping());
    EXPECT_LE(HelpTextTop(*box) + box->GetHeight(), eng::kGuiScreenHeight);
  }
  // And it keeps a vehicle order that waits for its target.
  game->SetOrderPlacement(true);
  GetFreeplayTutorialHud().OpenNotice(BLWString(u"ID_NOTICE_SAVED"), false, 0.5f * width, 0.5f * height);
  EXPECT_TRUE(game->IsOrderPlacement());
  GetFreeplayTutorialHud().CloseNotice();
  EXPECT_FALSE(notice.IsOpen());
  // The window size and the tutorial's HUD are shared with later tests, so they are undone along
  // with the application.
  UIManager::Get()->SetWindowSize(0, 0);
  ti::InstallFreeplayTutorialHud(false);
  SetSceneApplication(before);
}

// The two buttons differ in what they leave behind: both close the question, but Cancel leaves the
// game paused and OK resumes it.
TEST_F(HelpTextHud, CancelClosesWithoutResumingOkResumesAndQuestionButtonsPassTheFilter) {
  CTrvNotice& notice = ti::GetNotice();
  UIManager* uiManager = UIManager::Get();
  uiManager->EnableButtonFilter();
  // Paused by hand, so that IsPaused afterwards shows what the buttons did.
  game->Pause(false, false);
  notice.ShowQuestion(BLWString(u"ID_NOTICE_QUIT_QUESTION"), true);
  ASSERT_NE(notice.GetCancel(), nullptr);
  EXPECT_TRUE(notice.IsCancelOffered());
  EXPECT_FALSE(notice.GetCancel()->IsSleeping());
  EXPECT_TRUE(notice.GetOverall()->IsSleeping());
  // Under the filter the question's buttons still press.
  notice.GetCancel()->Press(0);
  EXPECT_TRUE(notice.GetCancel()->IsPressed());
  EXPECT_TRUE(Click(&notice, notice.GetCancel()));
  EXPECT_FALSE(notice.IsOpen());
  EXPECT_TRUE(game->IsPaused());
  // Cancel closed the question, so it is opened again for OK, with the game still paused from the
  // start.
  notice.ShowQuestion(BLWString(u"ID_NOTICE_QUIT_QUESTION"), true);
  notice.GetOk()->Press(0);
  EXPECT_TRUE(notice.GetOk()->IsPressed());
  EXPECT_TRUE(Click(&notice, notice.GetOk()));
  EXPECT_FALSE(notice.IsOpen());
  EXPECT_FALSE(game->IsPaused());
  uiManager->DisableButtonFilter();
}

// Time is counted in Update, so the clock must advance and Update must run for the notice to
// close. 39 steps of 0.1 make 3.9 seconds, just short of the four.
TEST_F(HelpTextHud, TheAwardNoticeClosesAfterFourSecondsOrOnOk) {
  CTrvAwardNoticeMP& award = ti::GetAwardNotice();
  award.Show();
  ASSERT_TRUE(award.IsOpen());
  ASSERT_NE(award.GetOk(), nullptr);
  for (int i = 0; i < 39; ++i) {
    time.Advance(0.1f);
    award.Update();
  }
  EXPECT_TRUE(award.IsOpen());
  // Up to three more steps are allowed, because 0.1 is not exact in floating point and the sum may
  // reach 4 a step late.
  for (int i = 0; i < 3 && award.IsOpen(); ++i) {
    time.Advance(0.1f);
    award.Update();
  }
  EXPECT_FALSE(award.IsOpen());
  award.Show();
  ASSERT_TRUE(award.IsOpen());
  // The second showing starts its count from 0; with the old count it would close at the first
  // Update.
  EXPECT_FLOAT_EQ(award.GetTimeShown(), 0.0f);
  UIEvent press;
  // This notice is sent the pressed event, not the click that Click() sends to the other windows.
  press.code = kUIEventPressed;
  press.sender = award.GetOk();
  EXPECT_TRUE(award.HandleEvent(press));
  EXPECT_FALSE(award.IsOpen());
}

// Follows the program's own path: InstallHudHooks fills in the GUI service, its create call
// installs the save's notice functions, and its destroy call takes them away again.
TEST_F(HelpTextHud, TheRunningProgramShowsTheSaveNoticeAndTheLocalPlayersAward) {
  // The program's GUI service makes the HUD and hands the save and the session its notices.
  AppHooks hooks;
  InstallHudHooks(hooks);
  ASSERT_NE(hooks.services.gui.create, nullptr);
  hooks.services.gui.create();
  SaveGameHooks& save = GetSaveGameHooks();
  ASSERT_NE(save.showNotice, nullptr);
  ASSERT_NE(save.closeNotice, nullptr);
  CTrvNotice& notice = ti::GetNotice();
  // While a save writes: the modal plain notice in the middle of the screen.
  save.showNotice("ID_GAME_IS_SAVED");
  EXPECT_TRUE(notice.IsOpen());
  EXPECT_FALSE(notice.IsSleeping());
  EXPECT_TRUE(notice.IsModal());
  ASSERT_NE(notice.GetPlainBox(), nullptr);
  EXPECT_FALSE(notice.GetPlainBox()->IsSleeping());
  EXPECT_TRUE(notice.GetButtonBox()->IsSleeping());
  EXPECT_EQ(std::u16string(notice.GetPlainText()->GetText().GetText()), u"Saving the game...");
  save.closeNotice();
  EXPECT_FALSE(notice.IsOpen());
  // Closing a notice that is already closed must do no harm.
  save.closeNotice();
  EXPECT_FALSE(notice.IsOpen());

  // The local player's award opens the award notice; another player's does not.
  CTrvAwardNoticeMP& award = ti::GetAwardNotice();
  SetSessionHost(&GetAppSessionHost());
  const int local = game->GetLocalPlayer();
  game->GetPlayer(local)->SetName(BLWString(u"Anna"));
  game->GetPlayer(local + 1)->SetName(BLWString(u"Ben"));
  // ReportAward answers true for the other player as well, so its result does not tell whether a
  // notice was opened.
  EXPECT_TRUE(game->ReportAward(local + 1));
  EXPECT_FALSE(award.IsOpen());
  EXPECT_TRUE(game->ReportAward(local));
  EXPECT_TRUE(award.IsOpen());
  EXPECT_FALSE(award.IsSleeping());
  // Hidden first, so that a closed notice at the end means the last award did not open it again.
  award.HideDialog();

  // Without the HUD neither is shown.
  hooks.services.gui.destroy();
  // Null is how a save learns that there is no HUD to show its notice.
  EXPECT_EQ(GetSaveGameHooks().showNotice, nullptr);
  EXPECT_EQ(GetSaveGameHooks().closeNotice, nullptr);
  EXPECT_TRUE(game->ReportAward(local));
  EXPECT_FALSE(award.IsOpen());
  // Gives the fixture its own host back.
  SetSessionHost(&host);
}

// One failure is reported twice with the same words: in the log with a "?" in front and on the
// ticker without it.
TEST_F(HelpTextHud, AFailedAutosaveRunsOnTheMessageTickerAndInTheLogNamingItsFile) {
  AppHooks hooks;
  InstallHudHooks(hooks);
  ASSERT_NE(hooks.services.gui.create, nullptr);
  hooks.services.gui.create();
  CTrvMessageTicker* ticker = ti::gMessageTicker;
  ASSERT_NE(ticker, nullptr);
  // A folder that cannot exist: its parent is a plain file.
  const std::filesystem::path blocker =
      std::filesystem::temp_directory_path() / ("zun-autosave-blocker-" + std::to_string(::getpid()));
  { std::ofstream(blocker) << "a file"; }
  // Opening a file below a plain file fails whatever rights the user has, which makes the failure
  // dependable. The process id in the name keeps test programs running side by side apart.
  const std::string url = (blocker / "autosave.ksv").string();
  // The count before the failure is also the index of the message that the failure adds.
  const int before = ticker->GetMessageCount();
  // Emptied so that the lines read next come from this one attempt.
  console.Clear();
  GetAppSessionHost().WriteAutosave(url.c_str());
  const std::vector<std::string> lines = Printed();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "?Autosave to " + url + " failed"), lines.end());
  ASSERT_EQ(ticker->GetMessageCount(), before + 1);
  EXPECT_EQ(std::string(ticker->GetMessage(before).text.ToNarrow().GetText()), "Autosave to " + url + " failed");

  // Without the HUD the log still says it and nothing else is reached.
  hooks.services.gui.destroy();
  console.Clear();
  GetAppSessionHost().WriteAutosave(url.c_str());
  const std::vector<std::string> later = Printed();
  EXPECT_NE(std::find(later.begin(), later.end(), "?Autosave to " + url + " failed"), later.end());
  std::error_code error;
  // The form with an error code does not throw, so a failed clean-up cannot fail the test.
  std::filesystem::remove(blocker, error);
}

}  // namespace
