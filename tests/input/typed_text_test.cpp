// Text entry with back ends that report typed text: the characters are what the player's keyboard
// layout produced, while bindings stay with the key's position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/command.h"
#include "engine/events.h"
#include "input/devices.h"
#include "input/engine_backend.h"
#include "input/inputmgr.h"
#include "input_test_util.h"

namespace {

using eng::Event;
using eng::Scancode;

// Game key codes: the German "Y" sits where US keyboards have "Z", the German "Z" where they
// have "Y".
constexpr int kKeyGermanY = 151;
constexpr int kKeyGermanZ = 152;

std::u16string Typed(const char* utf8) {
  std::u16string out;
  AppendTypedText(out, utf8);
  return out;
}

TEST(TypedText, KeepsWhatNarrowTextCanHoldAndDropsTheRest) {
  const struct {
    const char* utf8;
    std::u16string want;
  } cases[] = {
      {"z", u"z"},
      {"Zy #", u"Zy #"},
      {"\xC3\xBC\xC3\x9F", u"\u00FC\u00DF"},      // ü ß
      {"\xE2\x82\xAC", u"\u20AC"},                // € has a byte (0x80)
      {"\xC5\x93", u"\u0153"},                    // œ has a byte (0x9C)
      {"\xD0\xB6", u""},                          // Cyrillic zhe has none
      {"a\xF0\x9F\x98\x80" "b", u"ab"},           // outside the BMP
      {"\x01\t\r\x7F", u""},                      // control characters
      {"\xC2\x81\xC2\x9D", u""},                  // C1 controls that map to undefined bytes
      {"\xFF\xC3", u""},                          // not UTF-8
      {"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Typed(c.utf8), c.want) << c.utf8;
  std::u16string out = u"x";
  AppendTypedText(out, nullptr);
  EXPECT_EQ(out, u"x");
}

class TypedKeyboardTest : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    keyboard = input->GetKeyboard();
    ASSERT_NE(keyboard, nullptr);
    fake->SetTypedText(true);
  }

  // Every queued event as "k<code><+|->" or "c<character><+|->".
  std::vector<std::u16string> TakeEvents() {
    std::vector<std::u16string> out;
    KeyEvent event;
    while (keyboard->PopEvent(event)) {
      std::u16string text;
      if (event.kind == 0) {
        text = u"k";
        for (char c : std::to_string(event.keyCode)) text += static_cast<char16_t>(c);
      } else {
        text = u"c";
        text += event.character;
      }
      text += event.down ? u'+' : u'-';
      out.push_back(text);
    }
    return out;
  }

  KeyboardDevice* keyboard = nullptr;
};

TEST_F(TypedKeyboardTest, CharactersAreTheTypedTextNotTheGermanTable) {
  keyboard->SetMode(kInputModeBoth);
  // A US layout: the key where the German "Y" sits types "z"; Shift+3 types "#", not "§".
  fake->SetKey(kKeyGermanY, true);
  fake->TypeText("z");
  Frame();
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"k151+", u"cz+"}));
  fake->SetKey(kKeyGermanY, false);
  Frame();
  // A release brings its key event only.
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"k151-"}));

  fake->SetKey(keys::kLShift, true);
  fake->TapKey(keys::k3);
  fake->TypeText("#");
  Frame();
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"k64+", u"k113+", u"c#+"}));
  fake->SetKey(keys::kLShift, false);
  Frame();
  TakeEvents();

  // Text without a key of the game's keyboard (a compose sequence, an input method) arrives too,
  // and a key without text (Shift alone, an arrow) brings no character.
  fake->TypeText("\xC3\xA9\xE2\x82\xAC");  // é €
  fake->TapKey(keys::kPgUp);
  Frame();
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"k87+", u"c\u00E9+", u"c\u20AC+"}));
}

TEST_F(TypedKeyboardTest, ModesAndRepeatsWithTypedText) {
  input->RegisterAction("A", &RecordAction<'A'>);
  ASSERT_TRUE(input->Bind("Keyboard0.A", "A"));

  // While only actions run, typed text is dropped and never shows up later.
  fake->SetKey(keys::kA, true);
  fake->TypeText("q");  // an AZERTY keyboard types "q" on that key
  Frame();
  EXPECT_EQ(keyboard->EventCount(), 0);
  EXPECT_EQ(TakeCalls(), (Calls{{"A", 1.0f}}));
  keyboard->SetMode(kInputModeText);
  Frame();
  EXPECT_EQ(keyboard->EventCount(), 0);

  // The keyboard's own repeat gives key events only; the system repeats the text itself.
  Frame(0.5f);
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"k127+"}));
  fake->TypeText("qq");
  Frame();
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"cq+", u"cq+"}));
  EXPECT_TRUE(TakeCalls().empty());  // text mode: no bindings of keys

  // The queue's limit holds for typed text as well.
  fake->TypeText("abcdefghijklmnopqrstuvwxyz");
  Frame();
  EXPECT_EQ(keyboard->EventCount(), KeyboardDevice::kMaxEvents);
}

TEST_F(TypedKeyboardTest, WithoutTypedTextTheTableStillTranslates) {
  fake->SetTypedText(false);
  keyboard->SetMode(kInputModeBoth);
  fake->TypeText("x");  // a back end without typed text is never asked for it
  fake->TapKey(kKeyGermanZ);
  Frame();
  EXPECT_EQ(TakeEvents(), (std::vector<std::u16string>{u"k152+", u"cz+"}));
}

// The engine back end on the window's events, as the game runs it.
class EngineTypedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::ClearEvents();
    eng::SetFrameLimit(0);
    mPreviousConsole = BLGetConsole();
    BLSetConsole(&console);
    InputCalls().clear();
    ASSERT_TRUE(InitInput());
    input = InputManager::Get();
    ASSERT_NE(input, nullptr);
    keyboard = input->GetKeyboard();
    Frame();
  }
  void TearDown() override {
    DeInitInput();
    eng::ClearEvents();
    BLSetConsole(mPreviousConsole);
  }
  void Frame() {
    ASSERT_TRUE(eng::PumpMessages());
    ASSERT_TRUE(UpdateInput());
  }
  std::u16string TakeCharacters() {
    std::u16string out;
    KeyEvent event;
    while (keyboard->PopEvent(event))
      if (event.kind == 1 && event.down) out += event.character;
    return out;
  }

  InputRecordingConsole console;
  InputManager* input = nullptr;
  KeyboardDevice* keyboard = nullptr;

 private:
  BLConsole* mPreviousConsole = nullptr;
};

TEST_F(EngineTypedTextTest, TextFollowsTheLayoutWhileBindingsFollowThePosition) {
  input->RegisterAction("Fire", &RecordAction<'F'>);
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("bind Fire Keyboard0.Y"));
  keyboard->SetMode(kInputModeBoth);

  // A player on a US keyboard presses the key labelled "Z": the text is "z", the bound key is
  // the German "Y" at that place.
  eng::PostEvent(Event::Key(Scancode::Z, true));
  eng::PostEvent(Event::Text("z"));
  Frame();
  EXPECT_EQ(TakeCharacters(), u"z");
  EXPECT_EQ(InputCalls(), (std::vector<std::pair<std::string, float>>{{"F", 1.0f}}));
  eng::PostEvent(Event::Key(Scancode::Z, false));
  Frame();
  EXPECT_EQ(TakeCharacters(), u"");

  // Text typed between two polls arrives in order; what narrow text cannot hold is dropped.
  eng::PostEvent(Event::Text("\xC3\xA4"));      // ä
  eng::PostEvent(Event::Text("\xD0\xB6!"));     // Cyrillic zhe, then "!"
  Frame();
  EXPECT_EQ(TakeCharacters(), u"\u00E4!");
}

TEST_F(EngineTypedTextTest, TextIsKeptBoundedUntilTheKeyboardPolls) {
  keyboard->SetMode(kInputModeText);
  // Far more text than one poll takes: the back end keeps a bounded amount.
  for (int i = 0; i < 100; ++i) eng::PostEvent(Event::Text("abcdefghij"));
  ASSERT_TRUE(eng::PumpMessages());
  std::u16string kept;
  static_cast<EngineInputBackend&>(input->GetBackend()).TakeTypedText(kept);
  EXPECT_EQ(kept.size(), EngineInputBackend::kMaxTypedText);
  EXPECT_EQ(kept.substr(0, 10), u"abcdefghij");
  // Once taken it is gone.
  UpdateInput();
  EXPECT_EQ(keyboard->EventCount(), 0);
}

}  // namespace
