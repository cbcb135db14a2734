// The text edit: its key table, typing with the replace mark, the maximum length and excluded
// characters, the caret's blink, scrolling and click placement, focus through the UI manager, the
// saved state, the layout attributes and their failures, and the password form.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/text_manager.h"
#include "input/devices.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/dialogs.h"
#include "ui/text_edit.h"

namespace {

// A full-screen container that records the events of the text edits it holds.
class UITextEditEventLog : public UIContainer {
 public:
  // Keeps the codes sent by text edits and drops state changes and presses, which would otherwise
  // clutter the expected lists. Every event still goes on to the container, so recording does not
  // alter how it is handled.
  bool HandleEvent(const UIEvent& event) override {
    if (event.sender != nullptr && dynamic_cast<UITextEdit*>(event.sender) != nullptr &&
        event.code != kUIEventStateChanged && event.code != kUIEventPressed)
      codes.push_back(event.code);
    return UIContainer::HandleEvent(event);
  }
  // Grows over the whole test; a test that checks one step clears it just before that step.
  std::vector<int> codes;
};

// The layout tests' set-up (the build tree's fonts and pictures, the test layouts as
// "base:layouts/") with a full-screen event log at the root.
class UITextEditFixture : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // The log covers the logical screen from its origin, so positions of fields inside it are also
    // screen positions for the mouse. The console is cleared last, to keep messages of the set-up
    // out of the tests.
    log = new UITextEditEventLog();
    log->SetRect(0, 0, 1024, 768);
    log->Open(nullptr);
    console.Clear();
  }

  // A field at (x, y) of the size, with the default font and the caret picture, set up as a
  // layout would.
  UITextEdit* Add(float x, float y, float width, float height, int hAlign = 0) {
    // SetDefaults comes last because it needs the font and the caret picture given before it. The
    // field becomes a child of the log; a test that wants it gone earlier calls UIDeleteElement.
    auto* edit = new UITextEdit();
    edit->SetId("edit");
    const UILoadContext own;
    EXPECT_TRUE(edit->ProcessAttribute(own, "font", u"base:Fonts/default"));
    EXPECT_TRUE(edit->ProcessAttribute(own, "cursorimage", u"base:gui/demo/caret.dds"));
    EXPECT_TRUE(edit->ProcessAttribute(own, "textHAlign", hAlign == 0 ? u"left" : hAlign == 1 ? u"center" : u"right"));
    edit->SetRect(0, 0, width, height);
    log->AddChildBack(edit);
    edit->SetPosition(x, y);
    EXPECT_TRUE(edit->SetDefaults());
    return edit;
  }

  // Measures with the text manager that the fields share, so font, height and spacing are set anew
  // on each call; whatever was set there before would change the result. The settings stay in
  // place afterwards.
  float TextWidth(const char16_t* text) {
    TextManager* texts = TextManager::Get();
    texts->SetFont(u"base:Fonts/default");
    texts->SetTextHeight(1.0f);
    texts->SetCharSpacing(0.0f);
    return texts->GetTextWidth(text);
  }
  // The distance the caret must keep from the field's edges when a long text scrolls.
  float LineHeight() {
    TextManager* texts = TextManager::Get();
    texts->SetFont(u"base:Fonts/default");
    texts->SetTextHeight(1.0f);
    return texts->GetTextHeight();
  }

  static std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

  UITextEditEventLog* log = nullptr;
};

using UITextEditKeys = UITextEditFixture;
using UITextEditTyping = UITextEditFixture;
using UITextEditCaret = UITextEditFixture;
using UITextEditFocus = UITextEditFixture;
using UITextEditLayout = UITextEditFixture;

// ---------------------------------------------------------------------------------------------
// Keys

TEST_F(UITextEditKeys, KeyTable) {
  struct Case {
    const char* name;
    const char16_t* text;
    int caret;
    bool replaceMark;
    bool readOnly;
    int key;
    const char* textAfter;
    int caretAfter;
    bool markAfter;
    std::vector<int> events;
  };
  // Code 3 goes with each change of the text, 11 with return and 12 with escape; 2 comes before
  // both, except for return in a read-only field. The mark empties the field for backspace at 0,
  // but at caret 2 of "abcd" backspace takes just the "b" and leaves the caret at 1. Return, tab
  // and unknown keys keep the mark.
  const Case cases[] = {
      {"backspace at 0 with the mark empties", u"Feuerwehr", 0, true, false, kUITextEditKeyBackspace, "", 0, false, {3}},
      {"backspace at 0 without the mark", u"Feuerwehr", 0, false, false, kUITextEditKeyBackspace, "Feuerwehr", 0, false, {}},
      {"backspace inside", u"abcd", 2, true, false, kUITextEditKeyBackspace, "acd", 1, false, {3}},
      {"delete inside", u"abcd", 1, true, false, kUITextEditKeyDelete, "acd", 1, false, {3}},
      {"delete at the end", u"abcd", 4, false, false, kUITextEditKeyDelete, "abcd", 4, false, {}},
      {"home", u"abcd", 3, true, false, kUITextEditKeyHome, "abcd", 0, false, {}},
      {"end", u"abcd", 1, true, false, kUITextEditKeyEnd, "abcd", 4, false, {}},
      {"left", u"abcd", 2, true, false, kUITextEditKeyLeft, "abcd", 1, false, {}},
      {"left at 0", u"abcd", 0, false, false, kUITextEditKeyLeft, "abcd", 0, false, {}},
      {"right", u"abcd", 2, true, false, kUITextEditKeyRight, "abcd", 3, false, {}},
      {"right at the end", u"abcd", 4, false, false, kUITextEditKeyRight, "abcd", 4, false, {}},
      {"return", u"abcd", 2, true, false, kUITextEditKeyReturn, "abcd", 2, true, {2, 11}},
      {"keypad enter", u"abcd", 2, true, false, kUITextEditKeyPadEnter, "abcd", 2, true, {2, 11}},
      {"return read-only", u"abcd", 2, true, true, kUITextEditKeyReturn, "abcd", 2, true, {11}},
      {"escape", u"abcd", 2, false, false, kUITextEditKeyEscape, "abcd", 2, false, {2, 12}},
      {"tab without tabbing", u"abcd", 2, true, false, kUITextEditKeyTab, "abcd", 2, true, {}},
      {"an unknown key", u"abcd", 2, true, false, 94, "abcd", 2, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UITextEdit* edit = Add(100, 100, 300, 30);
    edit->SetText(c.text);
    edit->SetFocus();
    edit->SetCaret(c.caret);
    // Set after the focus and the caret, since focusing can itself set the mark; the other way
    // round the case would not start from its own value.
    if (c.replaceMark)
      edit->SetReplaceMark();
    else
      edit->ClearReplaceMark();
    edit->SetReadOnly(c.readOnly);
    // Drops the events of the preparation, so the list compared below comes from the one key.
    log->codes.clear();
    edit->OnKeyDown(c.key);
    EXPECT_EQ(Narrow(edit->GetText()), c.textAfter);
    EXPECT_EQ(edit->GetCaret(), c.caretAfter);
    EXPECT_EQ(edit->HasReplaceMark(), c.markAfter);
    EXPECT_EQ(log->codes, c.events);
    // Removes the field together with its focus, so the next case starts without a text input
    // element.
    UIDeleteElement(edit);
  }
}

TEST_F(UITextEditKeys, TabMovesTheFocusByPriorityAndShiftGoesBack) {
  UITextEdit* first = Add(100, 100, 300, 30);
  UITextEdit* second = Add(100, 200, 300, 30);
  UITextEdit* third = Add(100, 300, 300, 30);
  first->SetSelectionPriority(1);
  second->SetSelectionPriority(2);
  third->SetSelectionPriority(3);
  // Tab moves on only from a field with tabbing switched on. From priority 2 it goes to 3, and
  // with shift to 1; the text input must move along with the manager's focus.
  second->SetTabbing();
  second->SetFocus();
  second->OnKeyDown(kUITextEditKeyTab);
  EXPECT_EQ(manager->GetFocus(), third);
  EXPECT_TRUE(third->IsFocused());
  EXPECT_EQ(manager->GetTextInputElement(), third);

  fake->SetKey(kKeyLShift, true);
  // The shift key is read from the input state, which takes up the new key in a frame; without it
  // the tab would still go forward.
  Frame();
  second->SetFocus();
  second->OnKeyDown(kUITextEditKeyTab);
  EXPECT_EQ(manager->GetFocus(), first);
  EXPECT_EQ(manager->GetTextInputElement(), first);
  fake->SetKey(kKeyLShift, false);

  // Without tabbing the focus stays.
  Frame();
  second->ClearTabbing();
  second->SetFocus();
  // Puts the manager's focus and the text input on the same field, so that the two checks below
  // show that the tab moved neither.
  manager->SetFocus(second);
  second->OnKeyDown(kUITextEditKeyTab);
  EXPECT_EQ(manager->GetFocus(), second);
  EXPECT_EQ(manager->GetTextInputElement(), second);
}

// ---------------------------------------------------------------------------------------------
// Typing

TEST_F(UITextEditTyping, TypingIntoAPresetNameReplacesIt) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  edit->SetText(u"Spieler");
  // Focusing a field that already has text sets the replace mark. The first character therefore
  // replaces "Spieler" with "K" and clears the mark, and the second is added to give "Ka".
  edit->SetFocus();
  edit->OnChar(u'K');
  edit->OnChar(u'a');
  EXPECT_EQ(Narrow(edit->GetText()), "Ka");
  EXPECT_EQ(edit->GetCaret(), 2);
  // One change event for each accepted character.
  EXPECT_EQ(log->codes, (std::vector<int>{3, 3}));
  // Control characters insert nothing.
  edit->OnChar(u'\t');
  EXPECT_EQ(Narrow(edit->GetText()), "Ka");
  // Inserted at the caret.
  edit->OnKeyDown(kUITextEditKeyLeft);
  // The caret stood at 1, between "K" and "a", so "r" goes there and the caret moves to 2.
  edit->OnChar(u'r');
  EXPECT_EQ(Narrow(edit->GetText()), "Kra");
  EXPECT_EQ(edit->GetCaret(), 2);
}

TEST_F(UITextEditTyping, MaximumLengthAndExcludedCharacters) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  ASSERT_TRUE(edit->ProcessAttribute(UILoadContext(), "maxtextlength", u"8"));
  edit->SetFocus();
  for (char16_t c : std::u16string(u"abcdefgh")) edit->OnChar(c);
  EXPECT_EQ(Narrow(edit->GetText()), "abcdefgh");
  log->codes.clear();
  // The ninth character is refused without a change event, so listeners are not told of a change
  // that did not happen.
  edit->OnChar(u'i');
  EXPECT_EQ(Narrow(edit->GetText()), "abcdefgh");
  EXPECT_TRUE(log->codes.empty());

  // A lower limit cuts the text at once, and the caret moves from 8 back to 4; left behind, it
  // would point past the end.
  edit->SetMaxLength(4);
  EXPECT_EQ(Narrow(edit->GetText()), "abcd");
  EXPECT_EQ(edit->GetCaret(), 4);

  // No limit keeps the text whole.
  edit->SetMaxLength(0);
  // 0 means no limit, not a length of zero. The part cut off before does not come back.
  EXPECT_EQ(Narrow(edit->GetText()), "abcd");

  // A stored double quote shows as "_"; a typed one is refused.
  edit->SetText(u"a\"b");
  // Applies to the text already in the field as well as to texts set later, and the length stays
  // the same because each excluded character is replaced by one "_".
  edit->SetExcludedCharacters(u"\"");
  EXPECT_EQ(Narrow(edit->GetText()), "a_b");
  edit->SetText(u"x\"y");
  EXPECT_EQ(Narrow(edit->GetText()), "x_y");
  // Without the mark and with the caret at the end, an accepted quote would simply be added, so an
  // unchanged text proves the refusal.
  edit->ClearReplaceMark();
  edit->SetCaret(3);
  log->codes.clear();
  edit->OnChar(u'"');
  EXPECT_EQ(Narrow(edit->GetText()), "x_y");
  EXPECT_TRUE(log->codes.empty());
}

TEST_F(UITextEditTyping, ThePromptPrecedesTheTextAsRawText) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  edit->SetPrompt(u"Name: ");
  edit->SetText(u"§(5)x");
  // The escape character U+001B stands between the prompt and the text, and "§(5)" is passed on
  // unchanged.
  EXPECT_EQ(std::u16string(edit->GetShownText().GetText()), u"Name: \u001b§(5)x");
}

// ---------------------------------------------------------------------------------------------
// Caret

TEST_F(UITextEditCaret, BlinksFourTenthsOfEveryPeriodAndShowsAtOnceAfterAMove) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  edit->SetText(u"abc");
  edit->SetFocus();
  // The blink is counted from the last move of the caret, here from taking the focus, and not from
  // a fixed clock.
  const double moved = UIGetFrameTimes().engineTime;
  struct Sample {
    double after;
    bool on;
  };
  // The samples fit a period of 0.75 s that starts with about 0.4 s on: 1.14 - 0.75 = 0.39 is
  // still on, 1.2 - 0.75 = 0.45 is off again.
  for (const Sample& s : {Sample{0.0, true}, Sample{0.39, true}, Sample{0.45, false}, Sample{0.74, false},
                          Sample{0.76, true}, Sample{1.14, true}, Sample{1.2, false}}) {
    SCOPED_TRACE(s.after);
    EXPECT_EQ(edit->IsCaretOn(moved + s.after), s.on);
  }
  // Drawn while on, hidden while off.
  clock.Advance(0.5f);
  Frame(0.0f);
  // 0.5 s after the move falls into the dark part of the first period.
  EXPECT_FALSE(edit->GetCaretBitmap()->IsVisible());
  // A move shows it at once.
  edit->OnKeyDown(kUITextEditKeyEnd);
  // A frame of no length updates the caret's picture without moving the time on, so the caret
  // shows because the blink was restarted.
  Frame(0.0f);
  EXPECT_TRUE(edit->GetCaretBitmap()->IsVisible());
  // Unfocused: hidden.
  edit->KillFocus();
  Frame(0.0f);
  EXPECT_FALSE(edit->GetCaretBitmap()->IsVisible());
}

TEST_F(UITextEditCaret, ALongTextScrollsSoTheCaretStaysALineInside) {
  const float width = 120.0f;
  UITextEdit* edit = Add(100, 100, width, 30);
  const float h = LineHeight();
  edit->SetText(u"Ein sehr langer Name der nicht passt");
  // A precondition of the test: with a shorter text nothing would scroll and the checks below
  // would say nothing.
  ASSERT_GT(TextWidth(u"Ein sehr langer Name der nicht passt"), width * 2);
  edit->SetFocus();
  EXPECT_FLOAT_EQ(edit->GetScroll(), 0.0f);
  EXPECT_FLOAT_EQ(edit->GetCaretX(), 0.0f);
  edit->OnKeyDown(kUITextEditKeyEnd);
  // The scroll is zero or negative: it is the distance by which the text is moved to the left.
  EXPECT_LT(edit->GetScroll(), 0.0f);
  EXPECT_LE(edit->GetCaretX() + h, width + 0.01f);
  // Moving left keeps the caret at least a line height inside the left edge while text is hidden.
  for (int i = 0; i < 30; ++i) {
    edit->OnKeyDown(kUITextEditKeyLeft);
    // Once the scroll is back at 0 nothing is hidden on the left, and the caret may go right up to
    // the edge.
    if (edit->GetScroll() < 0.0f) {
      EXPECT_GE(edit->GetCaretX(), h - 0.01f) << "at " << edit->GetCaret();
    }
    EXPECT_LE(edit->GetCaretX(), width);
  }
  // The text has 36 characters, so 30 steps to the left end at position 6; Home covers the rest
  // and must undo any scrolling.
  edit->OnKeyDown(kUITextEditKeyHome);
  EXPECT_FLOAT_EQ(edit->GetScroll(), 0.0f);
  EXPECT_FLOAT_EQ(edit->GetCaretX(), 0.0f);
}

TEST_F(UITextEditCaret, ACaretXFollowsTheAlignment) {
  const char16_t* text = u"abc";
  const float w = TextWidth(text);
  struct Case {
    int align;
    float expectedAtEnd;
  };
  // Behind the text the caret stands 1.8 units past its measured width. Centred text also starts
  // half the free space in: with a width of 50 in the field of 200 that is 75 + 50 + 1.8 = 126.8.
  for (const Case& c : {Case{0, w + 1.8f}, Case{1, (200.0f - w) * 0.5f + w + 1.8f}}) {
    SCOPED_TRACE(c.align);
    UITextEdit* edit = Add(100, 100, 200, 30, c.align);
    edit->SetText(text);
    edit->SetFocus();
    edit->OnKeyDown(kUITextEditKeyEnd);
    EXPECT_NEAR(edit->GetCaretX(), c.expectedAtEnd, 0.01f);
    UIDeleteElement(edit);
  }
}

TEST_F(UITextEditCaret, AClickPlacesTheCaretAtTheNearestPosition) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  edit->SetText(u"abcdef");
  // The places of the caret after three and after four characters, measured from the field's left
  // edge. CaretFromX takes the same kind of x, while the mouse below needs the field's position of
  // 100 added.
  const float upTo3 = TextWidth(u"abc") + 1.8f;
  const float upTo4 = TextWidth(u"abcd") + 1.8f;
  // Just left of the middle between 3 and 4, then just right of it; far right is the end.
  EXPECT_EQ(edit->CaretFromX(upTo3 + (upTo4 - upTo3) * 0.4f), 3);
  EXPECT_EQ(edit->CaretFromX(upTo3 + (upTo4 - upTo3) * 0.6f), 4);
  // Points before the text or behind it give the first and the last position, so the result can be
  // used as a caret without another check.
  EXPECT_EQ(edit->CaretFromX(-20.0f), 0);
  EXPECT_EQ(edit->CaretFromX(290.0f), 6);

  // Through the mouse: the click focuses the field and places the caret under the pointer.
  MoveTo(static_cast<int>(100 + upTo4), 110);
  // The pointer has to arrive over the field in one frame before the button goes down in the next.
  Frame();
  Button(0, true);
  Frame();
  EXPECT_TRUE(edit->IsFocused());
  EXPECT_EQ(edit->GetCaret(), 4);
  Button(0, false);
  Frame();
  EXPECT_EQ(manager->GetTextInputElement(), edit);
}

// ---------------------------------------------------------------------------------------------
// Focus

TEST_F(UITextEditFocus, AClickAndTypedTextThroughTheManager) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  edit->SetText(u"Alt");
  // Switches the fake device to delivering typed text; set before the click that turns text input
  // on.
  fake->SetTypedText(true);
  MoveTo(150, 110);
  Frame();
  Button(0, true);
  Frame();
  Button(0, false);
  Frame();
  KeyboardDevice* keyboard = InputManager::Get()->GetKeyboard();
  ASSERT_NE(keyboard, nullptr);
  // The keyboard is in mode 1 while a field takes text, and in mode 2 after text input has ended,
  // as checked at the end.
  EXPECT_EQ(keyboard->GetMode(), 1);
  // The click gave the focus and with it the replace mark, so the typed word replaces "Alt"
  // instead of being inserted into it.
  fake->TypeText("Wort");
  Frame();
  EXPECT_EQ(Narrow(edit->GetText()), "Wort");
  // Backspace arrives as a key and not as typed text; both ways have to work side by side while
  // the field has the focus.
  fake->TapKey(kUITextEditKeyBackspace);
  Frame();
  EXPECT_EQ(Narrow(edit->GetText()), "Wor");

  // Pressing another selectable gives the focus back.
  UITextEdit* other = Add(100, 300, 300, 30);
  MoveTo(150, 310);
  Frame();
  Button(0, true);
  Frame();
  Button(0, false);
  Frame();
  // The press on the other field has to end the first one's focus, or both would count as focused
  // while the manager knows a single text input element.
  EXPECT_FALSE(edit->IsFocused());
  EXPECT_TRUE(other->IsFocused());
  EXPECT_EQ(manager->GetTextInputElement(), other);

  // Hiding the focused field ends text input.
  manager->RemoveRootElement(log);
  // Removing the container is enough: the focused field inside it loses the focus although it was
  // not removed itself.
  EXPECT_FALSE(other->IsFocused());
  EXPECT_FALSE(manager->IsTextInputOn());
  EXPECT_EQ(keyboard->GetMode(), 2);
  log->Open(nullptr);
}

TEST_F(UITextEditFocus, SaveAndRestoreState) {
  UITextEdit* edit = Add(100, 100, 300, 30);
  edit->SetText(u"Spielstand");
  edit->SetFocus();
  // Caret and mark are given values that differ from what focusing alone leaves, so the restored
  // field cannot show them by chance.
  edit->ClearReplaceMark();
  edit->SetCaret(5);
  UITextEditState state;
  // The state holds its own copy of text, caret, mark and focus, and stays usable after the field
  // is deleted.
  edit->SaveState(state);
  UIDeleteElement(edit);
  EXPECT_FALSE(manager->IsTextInputOn());

  UITextEdit* rebuilt = Add(100, 100, 300, 30);
  // Restoring the focus must not set the replace mark again as a normal focus would; otherwise the
  // next character would wipe out the restored text.
  rebuilt->RestoreState(state);
  EXPECT_EQ(Narrow(rebuilt->GetText()), "Spielstand");
  EXPECT_EQ(rebuilt->GetCaret(), 5);
  EXPECT_FALSE(rebuilt->HasReplaceMark());
  EXPECT_TRUE(rebuilt->IsFocused());
  EXPECT_EQ(manager->GetTextInputElement(), rebuilt);

  // The focus is restored in both directions: a state saved without it takes it away from a field
  // that has it.
  state.focused = false;
  rebuilt->RestoreState(state);
  EXPECT_FALSE(rebuilt->IsFocused());
  EXPECT_FALSE(manager->IsTextInputOn());
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(UITextEditLayout, MissingFontOrCaretFailWithTheirLines) {
  struct Case {
    const char* file;
    const char* line;
  };
  for (const Case& c : {Case{"textedit_no_font.xml", "?UITextEdit 'name': No font defined"},
                        Case{"textedit_no_cursor.xml", "?UITextEdit 'name': No cursor image specified"},
                        Case{"textedit_bad_cursor.xml", "?UITextEdit 'name': Invalid cursorWidth 0.000000"},
                        Case{"textedit_bad_part.xml", "?UITextEdit 'name': Invalid image width '0'"}}) {
    SCOPED_TRACE(c.file);
    console.Clear();
    // Empties the dialog, so that a field found afterwards could come only from the layout under
    // test.
    dialog->Clear();
    LoadDialog(c.file);
    EXPECT_EQ(dialog->FindElement("name"), nullptr);
    const std::vector<std::string> lines = console.Lines();
    // Looks for the line anywhere in the output, because a failed load may print further lines of
    // its own.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << ::testing::PrintToString(lines);
  }
}

TEST_F(UITextEditLayout, AFullFieldFromItsLayout) {
  ASSERT_TRUE(LoadDialog("textedit_ok.xml"));
  auto* edit = Find<UITextEdit>("name");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Narrow(edit->GetPrompt()), "Name: ");
  EXPECT_EQ(edit->GetMaxLength(), 8);
  EXPECT_TRUE(edit->GetTabbing());
  EXPECT_FLOAT_EQ(edit->GetMargin(0), 6.0f);
  EXPECT_FLOAT_EQ(edit->GetMargin(2), 6.0f);
  EXPECT_FLOAT_EQ(edit->GetMargin(1), 2.0f);
  // The background gave the size; the parts their own sizes; the highlighted colour is the
  // normal one; the left part's mask covers its rectangle in the pressed state.
  EXPECT_FLOAT_EQ(edit->GetWidth(), 8.0f);
  const UITextEdit::PartSet& normal = edit->GetPartSet(kUIStateNormal);
  ASSERT_NE(normal.parts[UITextEdit::kPartLeft].bitmap, nullptr);
  EXPECT_FLOAT_EQ(normal.parts[UITextEdit::kPartLeft].width, 4.0f);
  EXPECT_FLOAT_EQ(normal.parts[UITextEdit::kPartMiddle].width, 8.0f);
  const BLColor highlighted = edit->GetPartSet(kUIStateHighlighted).color;
  EXPECT_EQ(highlighted.r, 0x20);
  EXPECT_EQ(highlighted.a, 0xff);
  ASSERT_EQ(edit->GetMasks(kUIStatePressed).size(), 1u);
  EXPECT_FLOAT_EQ(edit->GetMasks(kUIStatePressed)[0].width, 4.0f);
  // An unused mask is only a warning.
  const std::vector<std::string> lines = console.Lines();
  // Lines with "!" leave the field usable, as here, while those with "?" in the test above go with
  // a field that is not created.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "!UITextEdit 'name': Unused activation mask 'spare'"), lines.end())
      << ::testing::PrintToString(lines);
}

TEST_F(UITextEditLayout, APasswordFieldDrawsStars) {
  ASSERT_TRUE(LoadDialog("textedit_ok.xml"));
  auto* edit = Find<UITextEdit>("secret");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsPasswordMode());
  edit->SetText(u"geheim");
  // The stars exist only in the shown text; callers still read the real one. Each of the six
  // characters gives one star.
  EXPECT_EQ(Narrow(edit->GetText()), "geheim");
  EXPECT_EQ(std::u16string(edit->GetShownText().GetText()), u"\u001b******");
  // The caret stands on the stars.
  edit->SetFocus();
  edit->OnKeyDown(kUITextEditKeyEnd);
  // Measured on the six stars; widths taken from "geheim" would put the caret beside the drawn
  // text.
  EXPECT_NEAR(edit->GetCaretX(), TextWidth(u"******") + 1.8f, 0.01f);
  // The shown text follows the switch at once, without the text being set again.
  edit->SetPasswordMode(false);
  EXPECT_EQ(std::u16string(edit->GetShownText().GetText()), u"\u001bgeheim");
}

}  // namespace
