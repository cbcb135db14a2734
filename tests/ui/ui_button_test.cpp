// Selectables and buttons: the state machine and its events, the button filter, blinking, state
// sounds, the fallbacks to the normal state, toggle and dual buttons, sliders, modal dialogs and
// the attribute reading of these classes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bitmap_manager.h"
#include "engine/image_dds.h"
#include "engine/render/image.h"
// The disk reader of the renderer tests; its media folders are not used here.
#ifndef ZUN_SOURCE_MEDIA
#define ZUN_SOURCE_MEDIA ""
#endif
#ifndef ZUN_BUILD_MEDIA
#define ZUN_BUILD_MEDIA ""
#endif
#include "tests/render/render_test_support.h"
#include "tests/ui/ui_tree_fixture.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/play_click.h"
#include "ui/slider.h"

namespace {

// Keeps three values out of an event so that they can be checked after the handler has returned.
// The sender is a bare pointer: it may be compared at any time, but used only while the element
// still exists.
struct UIButtonTestEvent {
  int code;
  UIElement* sender;
  int button;
};

// A full-screen container at the root that records every event offered to it.
class UIButtonEventLog : public UIContainer {
 public:
  // The event is recorded before the container sees it, so it is in the list whether or not it is
  // handled. The container's answer is passed back unchanged, so the recording does not alter how
  // events travel.
  bool HandleEvent(const UIEvent& event) override {
    events.push_back({event.code, event.sender, event.button});
    return UIContainer::HandleEvent(event);
  }
  // The codes in the order of arrival. Comparing the whole list proves the order and also that no
  // further event came between.
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const UIButtonTestEvent& e : events) codes.push_back(e.code);
    return codes;
  }
  std::vector<UIButtonTestEvent> events;
};

// A button that records the text and font each face draws with.
class UIButtonTextRecorder : public UIButton {
 public:
  // The text is stored before the base class runs, so the list shows which state's text the button
  // chose, whatever comes of loading the font.
  int DrawFaceText(const UIButtonFace& face, const BLWString& text, const BLWString& font, bool wrap,
                   const UITransform& absolute, int order) override {
    texts.push_back(text.ToNarrow().GetText());
    return UIButton::DrawFaceText(face, text, font, wrap, absolute, order);
  }
  std::vector<std::string> texts;
};

// Global because the sound player is a plain function pointer with no object behind it. SetUp
// empties it, as the list would otherwise carry over from one test to the next.
std::vector<std::string> gUIButtonSounds;
void UIButtonRecordSound(const char16_t* name) { gUIButtonSounds.emplace_back(BLWString(name).ToNarrow().GetText()); }

// Gives each test a running UI tree, the bitmap manager, a picture folder of its own, the sound
// recorder and an open event log. The log is the parent of the elements made by Add, so what they
// send arrives there.
class UIButtonFixture : public UITreeFixture {
 protected:
  void SetUp() override {
    UITreeFixture::SetUp();
    // The buttons load their pictures through this manager, so it has to exist before any test
    // sets an image attribute.
    ASSERT_NE(BitmapManager::Create(), nullptr);
    // The process id and the test's name make the folder unique, so tests that run side by side in
    // several processes do not overwrite or remove each other's pictures.
    mFolder = std::filesystem::temp_directory_path() /
              ("zun_uibutton_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(mFolder);
    mFiles = std::make_unique<rendertest::ScopedFiles>(std::vector<std::string>{mFolder.string()});
    gUIButtonSounds.clear();
    UISetSoundPlayer(&UIButtonRecordSound);
    // The log lies at 0, 0 and covers 1024 x 768, so a child's position in it is also its position
    // on the screen, and the mouse moves of the tests can use the same numbers.
    log = new UIButtonEventLog();
    log->SetRect(0, 0, 1024, 768);
    log->Open(nullptr);
  }
  void TearDown() override {
    // Taken down against the order of SetUp: first no more sounds are recorded, then the elements
    // go while the bitmap manager that serves their pictures still exists, and the folder is
    // removed only after the file reader on it has been released.
    UISetSoundPlayer(nullptr);
    ShutdownUI();
    BitmapManager::Destroy();
    mFiles.reset();
    std::filesystem::remove_all(mFolder);
    UITreeFixture::TearDown();
  }

  // A flat-coloured DDS picture in the test's folder; its full name.
  std::u16string Picture(const std::string& name, int width, int height, eng::Color color = eng::Color{}) {
    // The stream is a temporary, so the file is written out and closed at the end of its
    // statement, before the name is returned and loaded. The name is widened byte by byte, which
    // is right for ASCII paths only. A second call with the same name overwrites the file.
    const std::vector<std::uint8_t> bytes = eng::EncodeDds(eng::Image(width, height, color));
    const std::filesystem::path path = mFolder / (name + ".dds");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
  }

  template <class T>
  T* Add(float x, float y, float width, float height) {
    // The element gets its size at 0, 0, joins the log and is then moved to its place. The log
    // keeps it from then on; a test that wants it gone earlier calls UIDeleteElement.
    auto* element = new T();
    element->SetRect(0, 0, width, height);
    log->AddChildBack(element);
    element->SetPosition(x, y);
    return element;
  }

  // An 80 x 30 button of the row at y 100 named `id`, the window named "panel" (the player's tests).
  UIButton* PanelButton(float x, const char* id) {
    // Sets the log's id again on each call, which does no harm as it is the same each time. The
    // lookup by window name needs it, so a test that uses "panel" has to call this first.
    log->SetId("panel");
    auto* button = Add<UIButton>(x, 100, 80, 30);
    button->SetId(id);
    return button;
  }

  // The context is the path of tags around the attribute: empty for the element's own attributes,
  // {"pressed"} for a state, {"normal", "left"} for a part within a state. The result is false
  // when the element refuses the name or the value.
  static bool Set(UIElement* element, const UILoadContext& context, const char* name, const char16_t* value) {
    return element->ProcessAttribute(context, name, value);
  }

  // Draws the log and its children only; an open dialog is a root of its own and is not reached.
  // Returns the next free order, which equals kUIFirstOrder when nothing was drawn.
  int Draw() { return log->Draw(manager->GetRoot().GetTransform(), kUIFirstOrder); }

  UIButtonEventLog* log = nullptr;

 private:
  std::filesystem::path mFolder;
  std::unique_ptr<rendertest::ScopedFiles> mFiles;
};

using UIButtonStates = UIButtonFixture;
using UIButtonFilter = UIButtonFixture;
using UIButtonLook = UIButtonFixture;
using UIButtonSlider = UIButtonFixture;
using UIButtonDialog = UIButtonFixture;
using UIButtonAttributes = UIButtonFixture;

// ---------------------------------------------------------------------------------------------
// The state machine

enum class UIButtonInput { Enable, Disable, Highlight, Unhighlight, LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp, Double };

// Calls the button's handlers directly, without the manager's hit test and focus. The point 0, 0
// lies outside the buttons the tests place at 10, 10, and the transitions hold all the same.
void UIButtonApply(UIButton& button, UIButtonInput input) {
  switch (input) {
    case UIButtonInput::Enable: button.Enable(); break;
    case UIButtonInput::Disable: button.Disable(); break;
    case UIButtonInput::Highlight: button.Highlight(); break;
    case UIButtonInput::Unhighlight: button.Unhighlight(); break;
    case UIButtonInput::LeftDown: button.OnLeftDown(0, 0); break;
    case UIButtonInput::LeftUp: button.OnLeftUp(0, 0); break;
    case UIButtonInput::RightDown: button.OnRightDown(0, 0); break;
    case UIButtonInput::RightUp: button.OnRightUp(0, 0); break;
    case UIButtonInput::MiddleDown: button.OnMiddleDown(0, 0); break;
    case UIButtonInput::MiddleUp: button.OnMiddleUp(0, 0); break;
    case UIButtonInput::Double: button.OnDoubleClick(0, 0); break;
  }
}

// Each row takes a new button to its starting state, applies one input and checks the state and
// the exact events. A 9 comes with each change of state: normal to pressed passes through
// highlighted and gives 9, 9, 0, while highlighted to pressed gives 9, 0. Unhighlighting a pressed
// button releases it first, with a left click, and then lets it fall to normal: 9, 2, 9.
TEST_F(UIButtonStates, TransitionTable) {
  struct Case {
    int from;
    UIButtonInput input;
    int to;
    std::vector<int> events;  // codes; a click's button is checked below
    // The mouse button a click must carry: 0 left, 1 right, 2 middle. It is -1 in the rows without
    // a click, where it is never compared.
    int clickButton;
  };
  using I = UIButtonInput;
  const Case cases[] = {
      {kUIStateDisabled, I::Enable, kUIStateNormal, {9}, -1},
      {kUIStateNormal, I::Enable, kUIStateNormal, {}, -1},
      {kUIStateNormal, I::Disable, kUIStateDisabled, {9}, -1},
      {kUIStatePressed, I::Disable, kUIStateDisabled, {9}, -1},
      {kUIStateNormal, I::Highlight, kUIStateHighlighted, {9}, -1},
      {kUIStateHighlighted, I::Highlight, kUIStateHighlighted, {}, -1},
      {kUIStateNormal, I::LeftDown, kUIStatePressed, {9, 9, 0}, -1},
      {kUIStateHighlighted, I::LeftDown, kUIStatePressed, {9, 0}, -1},
      {kUIStatePressed, I::LeftDown, kUIStatePressed, {}, -1},
      {kUIStatePressed, I::LeftUp, kUIStateHighlighted, {9, 2}, 0},
      {kUIStateNormal, I::LeftUp, kUIStateHighlighted, {9, 2}, 0},
      {kUIStateHighlighted, I::LeftUp, kUIStateHighlighted, {2}, 0},
      {kUIStateHighlighted, I::RightUp, kUIStateHighlighted, {2}, 1},
      {kUIStateHighlighted, I::MiddleUp, kUIStateHighlighted, {2}, 2},
      {kUIStateNormal, I::RightDown, kUIStateNormal, {7}, -1},
      {kUIStateNormal, I::MiddleDown, kUIStateNormal, {8}, -1},
      {kUIStateNormal, I::Double, kUIStateNormal, {1}, -1},
      {kUIStateHighlighted, I::Unhighlight, kUIStateNormal, {9}, -1},
      {kUIStatePressed, I::Unhighlight, kUIStateNormal, {9, 2, 9}, 0},
      {kUIStateNormal, I::Unhighlight, kUIStateNormal, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " input " << static_cast<int>(c.input));
    auto* button = Add<UIButton>(10, 10, 50, 20);
    if (c.from == kUIStateDisabled) button->Disable();
    // Relies on the highlighted and pressed constants being the highest of the states. A row that
    // starts from pressed goes through this line and the next one, as a real press would.
    if (c.from >= kUIStateHighlighted) button->Highlight();
    if (c.from == kUIStatePressed) button->OnLeftDown(0, 0);
    ASSERT_EQ(button->GetState(), c.from);
    // The steps to the starting state send events of their own, for instance a 9 for Disable,
    // which must not count for the input under test.
    log->events.clear();
    UIButtonApply(*button, c.input);
    EXPECT_EQ(button->GetState(), c.to);
    EXPECT_EQ(log->Codes(), c.events);
    for (const UIButtonTestEvent& e : log->events) {
      EXPECT_EQ(e.sender, button);
      if (e.code == kUIEventClick) {
        EXPECT_EQ(e.button, c.clickButton);
      }
    }
    // Deleted only after the senders in the log have been compared with it. The next row starts
    // with a new button, so no state is carried over.
    UIDeleteElement(button);
  }
}

// Enable is left out of the inputs because it is the one that ends the disabled state. The log is
// emptied after Disable, which sends an event itself.
TEST_F(UIButtonStates, DisabledButtonIgnoresEveryInput) {
  auto* button = Add<UIButton>(10, 10, 50, 20);
  button->Disable();
  log->events.clear();
  using I = UIButtonInput;
  for (I input : {I::LeftDown, I::LeftUp, I::RightDown, I::RightUp, I::MiddleDown, I::MiddleUp, I::Double, I::Highlight,
                  I::Unhighlight})
    UIButtonApply(*button, input);
  EXPECT_EQ(button->GetState(), kUIStateDisabled);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(UIButtonStates, MouseClickThroughTheManager) {
  // A press and release over the button: the manager focuses it, event 0 then the click.
  auto* button = Add<UIButton>(100, 100, 80, 30);
  // The input takes effect in the next Frame, so each step of the mouse is followed by one before
  // anything is checked.
  MoveTo(120, 110);
  Frame();
  EXPECT_EQ(manager->GetFocus(), button);
  EXPECT_EQ(button->GetState(), kUIStateHighlighted);
  // The hover has already raised the button to highlighted. That is why only one 9 stands before
  // the 0 below, and not two as for a press from the normal state.
  log->events.clear();
  Button(0, true);
  Frame();
  EXPECT_EQ(button->GetState(), kUIStatePressed);
  Button(0, false);
  Frame();
  EXPECT_EQ(button->GetState(), kUIStateHighlighted);
  EXPECT_EQ(log->Codes(), (std::vector<int>{9, 0, 9, 2}));
  // Right button: event 7 and a click with button 1.
  log->events.clear();
  Button(1, true);
  Frame();
  Button(1, false);
  Frame();
  // An assertion that stops the test, because the next line reads the second entry of the list. No
  // 9 is among the codes: the right button leaves the state as it is.
  ASSERT_EQ(log->Codes(), (std::vector<int>{7, 2}));
  EXPECT_EQ(log->events[1].button, 1);
}

// The scripted player's click: the button of an open window is pressed and released through its
// own handlers (its press and click events, as for a mouse click); a window that is not open, a
// button that is missing, asleep, no button at all, disabled or held back by the button filter is
// refused with the reason, and the window asleep hides all its buttons.
TEST_F(UIButtonStates, PlayerClickPressesTheButtonOfAnOpenWindow) {
  auto* ok = PanelButton(100, "btnOk");
  auto* off = PanelButton(300, "btnOff");
  off->Disable();
  PanelButton(500, "btnSleepy")->Sleep();
  // A sensitive area has an id and can be hovered but is no button, so the lookup by name has to
  // refuse it with the same reason as for a missing button.
  auto* area = Add<UISensitiveArea>(700, 100, 80, 30);
  area->SetId("area");
  std::string why;
  log->events.clear();
  // The names are given in other cases than the ids "panel" and "btnOk" to show that neither
  // lookup depends on the case.
  ASSERT_TRUE(UIClickWindowButton("PANEL", "btnok", why)) << why;
  std::vector<int> okCodes;
  for (const UIButtonTestEvent& event : log->events)
    if (event.sender == ok && (event.code == 0 || event.code == 2)) okCodes.push_back(event.code);
  // Only the press and the click of this button are compared; the changes of state between them
  // send 9s, which are passed over.
  EXPECT_EQ(okCodes, (std::vector<int>{0, 2}));
  EXPECT_EQ(ok->GetState(), kUIStateHighlighted);

  struct Case {
    const char* window;
    const char* button;
    const char* why;
  };
  // The reasons follow the order of the checks: the window, then a button of that name in it, then
  // whether the press was taken. Each quotes the names as the caller wrote them.
  const Case refused[] = {
      {"nowhere", "btnOk", "the window nowhere is not open"},
      {"panel", "btnMissing", "the window panel has no button btnMissing"},
      {"panel", "btnSleepy", "the window panel has no button btnSleepy"},
      {"panel", "area", "the window panel has no button area"},
      {"panel", "btnOff", "the button btnOff did not take the press"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.button);
    log->events.clear();
    why.clear();
    EXPECT_FALSE(UIClickWindowButton(c.window, c.button, why));
    EXPECT_EQ(why, c.why);
    for (const UIButtonTestEvent& event : log->events) EXPECT_NE(event.code, 0) << "nothing was pressed";
  }
  EXPECT_EQ(off->GetState(), kUIStateDisabled);
  // The button goes back to normal first, as the click above left it highlighted, so a refusal
  // here comes from the filter on a button at rest.
  manager->EnableButtonFilter();
  ok->Unhighlight();
  EXPECT_FALSE(UIClickWindowButton("panel", "btnOk", why));
  EXPECT_EQ(why, "the button btnOk did not take the press");
  // Switched off again before the last case, so that the refusal there can come only from the
  // sleeping window. That one is reported as not open, before any button is looked for.
  manager->DisableButtonFilter();
  log->Sleep();
  EXPECT_FALSE(UIClickWindowButton("panel", "btnOk", why));
  EXPECT_EQ(why, "the window panel is not open");
}

// A window that empties itself when its button is pressed, as a progress window closes on its
// continue button.
class UIButtonClosingPanel : public UIButtonEventLog {
 public:
  // Whether the press closes the panel is decided first, while the sender is still a child and its
  // parent can be read. The children go last, after the event has been recorded and handled, since
  // the sender must not be touched afterwards. Only a press of a direct child counts.
  bool HandleEvent(const UIEvent& event) override {
    const bool closes = event.code == 0 && event.sender != nullptr && event.sender->GetParent() == this;
    const bool handled = UIButtonEventLog::HandleEvent(event);
    if (closes) RemoveAllChildren();
    return handled || closes;
  }
};

// The scripted player's click on a button whose press closes its window: the button is gone
// after the click, not before the click has looked at it, and it takes no release.
TEST_F(UIButtonStates, PlayerClickOnAButtonThatClosesItsWindowEndsWithTheButtonGone) {
  // Opened as a window of its own and not added to the log, so its events are recorded in its own
  // list. The button is built by hand because Add would put it into the log.
  auto* panel = new UIButtonClosingPanel();
  panel->SetRect(0, 0, 1024, 768);
  panel->SetId("closing");
  panel->Open(nullptr);
  auto* button = new UIButton();
  button->SetRect(0, 0, 80, 30);
  panel->AddChildBack(button);
  button->SetPosition(100, 100);
  button->SetId("btnContinue");
  std::string why;
  ASSERT_TRUE(UIClickWindowButton("closing", "btnContinue", why)) << why;
  EXPECT_EQ(panel->GetChildCount(), 0);
  EXPECT_EQ(panel->FindElement("btnContinue"), nullptr);
  // Only codes are compared here, not senders: the button no longer exists, but the panel and its
  // list do.
  std::vector<int> pressAndClick;
  for (int code : panel->Codes())
    if (code == 0 || code == 2) pressAndClick.push_back(code);
  EXPECT_EQ(pressAndClick, (std::vector<int>{0})) << "pressed once, no click after the window closed";
  EXPECT_FALSE(UIClickWindowButton("closing", "btnContinue", why));
  EXPECT_EQ(why, "the window closing has no button btnContinue");
}

// The scripted player's mouse finds a shown element's centre in window pixels, through the
// mapping that draws the GUI into the window, at the rectangle the hit test sees; an element that
// is missing, asleep or in a window that is not open is refused with the reason.
TEST_F(UIButtonStates, PlayerMouseFindsTheCentreOfAShownElementInWindowPixels) {
  auto* ok = PanelButton(100, "btnOk");
  PanelButton(500, "btnSleepy")->Sleep();
  float x = 0.0f, y = 0.0f;
  std::string why;
  manager->SetWindowSize(1024, 768);
  ASSERT_TRUE(UILocateElement("PANEL", "btnok", x, y, why)) << why;
  // The centre of the button at 100, 100 with 80 x 30: 100 + 40 and 100 + 15. At 1024 x 768 one
  // GUI unit is one window pixel.
  EXPECT_FLOAT_EQ(x, 140.0f);
  EXPECT_FLOAT_EQ(y, 115.0f);
  UIElement* hit = nullptr;
  // The returned point is fed back into the hit test with the same screen transform, so a mouse
  // moved there is sure to meet the button itself and not only its rectangle as computed.
  EXPECT_TRUE(manager->GetRoot().HitTest(x, y, manager->GetScreenTransform(), &hit));
  EXPECT_EQ(hit, ok);
  // Half the size: half the pixels.
  manager->SetWindowSize(512, 384);
  ASSERT_TRUE(UILocateElement("panel", "btnOk", x, y, why)) << why;
  // 140 x 512 / 1024 = 70 and 115 x 384 / 768 = 57.5. The half pixel is kept; the result is not
  // rounded.
  EXPECT_FLOAT_EQ(x, 70.0f);
  EXPECT_FLOAT_EQ(y, 57.5f);
  manager->SetWindowSize(0, 0);
  const struct {
    const char* window;
    const char* element;
    const char* why;
  } refused[] = {
      {"nowhere", "btnOk", "the window nowhere is not open"},
      {"panel", "btnMissing", "the element btnMissing is not shown"},
      {"panel", "btnSleepy", "the element btnSleepy is not shown"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(UILocateElement(c.window, c.element, x, y, why)) << c.element;
    EXPECT_EQ(why, c.why);
  }
}

// The named hotspot becomes one mask as wide as the button, 40. The points tested lie at its
// edges: 139, 119 is the last whole pixel of the button at 100, 100 with 40 x 20, and 101, 101 is
// near the first corner.
TEST_F(UIButtonStates, HotspotMaskAcceptsEveryPointAndServesEveryState) {
  auto* button = Add<UIButton>(100, 100, 40, 20);
  ASSERT_TRUE(Set(button, {}, "hotspot", u"spot"));
  ASSERT_TRUE(button->SetDefaults());
  ASSERT_EQ(button->GetMasks(kUIStateNormal).size(), 1u);
  EXPECT_EQ(button->GetMasks(kUIStateNormal)[0].bitWidth, 40);
  UIElement* hit = nullptr;
  const UITransform& screen = manager->GetRoot().GetTransform();
  EXPECT_TRUE(log->HitTest(139, 119, screen, &hit));
  EXPECT_EQ(hit, button);
  // The highlighted state takes the normal state's masks.
  button->Highlight();
  // Emptied so that the second hit test has to find the button itself and cannot pass on the
  // pointer left from the first.
  hit = nullptr;
  EXPECT_TRUE(log->HitTest(101, 101, screen, &hit));
  EXPECT_EQ(hit, button);
  EXPECT_EQ(button->GetMasks(kUIStateHighlighted).size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The button filter

TEST_F(UIButtonFilter, FilteredButtonsAreNeitherFocusedNorPressed) {
  auto* filtered = Add<UIButton>(0, 0, 100, 50);
  auto* blinking = Add<UIButton>(200, 0, 100, 50);
  auto* unfiltered = Add<UIButton>(400, 0, 100, 50);
  auto* toggle = Add<UIToggleButton>(600, 0, 100, 50);
  // Two ways past the filter: a blinking button, and one marked as unfiltered. The other button
  // and the toggle have neither.
  blinking->SetBlinking(true);
  unfiltered->SetUnfiltered(true);
  manager->EnableButtonFilter();
  MoveTo(50, 20);
  Frame();
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_EQ(filtered->GetState(), kUIStateNormal);
  // Calls the handler directly, past the manager, to show that the press is refused by the button
  // itself as well and not only for want of focus.
  filtered->OnLeftDown(50, 20);
  EXPECT_EQ(filtered->GetState(), kUIStateNormal);
  for (UIButton* usable : {blinking, unfiltered}) {
    float x = 0, y = 0;
    usable->GetAbsolutePosition(x, y);
    // Ten units in from the left edge and the top, for example 210, 10 for the blinking button at
    // 200, 0, which is well within its 100 x 50.
    MoveTo(static_cast<int>(x) + 10, 10);
    Frame();
    EXPECT_EQ(manager->GetFocus(), usable);
    Button(0, true);
    Frame();
    EXPECT_EQ(usable->GetState(), kUIStatePressed);
    // Released before the loop moves on, so that the next button does not start with the mouse
    // button held down.
    Button(0, false);
    Frame();
  }
  // A toggle flips on a left press even when the filter refuses the press itself.
  toggle->OnLeftDown(610, 10);
  EXPECT_TRUE(toggle->IsToggled());
  EXPECT_EQ(toggle->GetState(), kUIStateNormal);
}

// ---------------------------------------------------------------------------------------------
// Look: blinking, sounds, fallbacks, dual buttons

TEST_F(UIButtonLook, BlinkAlphaAndPhaseFollowTheRunningTime) {
  // Only the highlighted state has a picture here, so the alpha read from that bitmap can come
  // only from the blinking overlay.
  auto* button = Add<UIButton>(10, 10, 50, 20);
  ASSERT_TRUE(Set(button, {"highlighted"}, "image", Picture("high", 8, 8).c_str()));
  ASSERT_TRUE(button->SetDefaults());
  ScreenBitmap* high = button->GetRecord(kUIStateHighlighted).image;
  button->SetBlinking(true);
  struct Case {
    float time;
    int alpha;
    bool on;
  };
  // The alpha is |sin t| x 255.999 rounded down: 0.5 gives 122, and the factor keeps a sine of 1
  // at 255 and not 256. The time is wrapped at two pi, and the phases fit the whole seconds of the
  // wrapped time, on when even: 7.5 becomes about 1.22 and is off, 9.0 becomes about 2.72 and is
  // on, although 9 itself is odd.
  const Case cases[] = {
      {0.5f, static_cast<int>(std::floor(std::fabs(std::sin(0.5)) * 255.999)), true},
      {1.5f, static_cast<int>(std::floor(std::fabs(std::sin(1.5)) * 255.999)), false},
      {2.25f, static_cast<int>(std::floor(std::fabs(std::sin(2.25)) * 255.999)), true},
      {7.5f, static_cast<int>(std::floor(std::fabs(std::sin(std::fmod(7.5, 6.2831853))) * 255.999)), false},
      {9.0f, static_cast<int>(std::floor(std::fabs(std::sin(std::fmod(9.0, 6.2831853))) * 255.999)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    UIFrameTimes times;
    times.runningTime = c.time;
    // The clock is set by hand and no frame is run, so each draw sees exactly the time of its row.
    clock.Set(times);
    Draw();
    EXPECT_EQ(button->IsBlinkPhaseOn(), c.on);
    EXPECT_EQ(high->GetColorRef().a, c.alpha);
    // The pulsing alpha lasts only while the overlay face draws.
    EXPECT_EQ(button->GetColor().a, 255);
  }
  // Outside normal the blinking has no effect; a press stops it.
  button->Highlight();
  UIFrameTimes times;
  times.runningTime = 0.5f;
  clock.Set(times);
  Draw();
  // Being highlighted only suspends the blinking: the phase is off but the button still counts as
  // blinking, while the press below ends it for good.
  EXPECT_FALSE(button->IsBlinkPhaseOn());
  EXPECT_TRUE(button->IsBlinking());
  button->OnLeftDown(0, 0);
  EXPECT_FALSE(button->IsBlinking());
}

TEST_F(UIButtonLook, BlinkingPulsesTheHighlightedFaceOverTheNormalOne) {
  auto* button = Add<UIButton>(10, 10, 50, 20);
  ASSERT_TRUE(Set(button, {"normal"}, "image", Picture("normal", 8, 8).c_str()));
  ASSERT_TRUE(Set(button, {"highlighted"}, "image", Picture("high", 8, 8).c_str()));
  ASSERT_TRUE(button->SetDefaults());
  button->SetBlinking(true);
  UIFrameTimes times;
  times.runningTime = 0.5f;
  clock.Set(times);
  Draw();
  ScreenBitmap* high = button->GetRecord(kUIStateHighlighted).image;
  ScreenBitmap* normal = button->GetRecord(kUIStateNormal).image;
  ASSERT_TRUE(high->IsVisible());
  ASSERT_TRUE(normal->IsVisible());
  // 122 for a running time of 0.5. The normal face below it stays at full alpha, so the button
  // never fades as a whole.
  EXPECT_EQ(high->GetColorRef().a, static_cast<int>(std::floor(std::fabs(std::sin(0.5)) * 255.999)));
  EXPECT_EQ(normal->GetColorRef().a, 255);
  // The overlay lies in front (the lower order).
  EXPECT_LT(high->GetLayer(), normal->GetLayer());
  // Not blinking: only the normal face.
  button->SetBlinking(false);
  // The visibility of both bitmaps is read after a new draw, as it is the draw that decides which
  // faces are shown.
  Draw();
  EXPECT_FALSE(high->IsVisible());
  EXPECT_TRUE(normal->IsVisible());
}

// Rising means from normal to highlighted or from highlighted to pressed. The full sequence gives
// three sounds: a tick for the first hover, none on leaving, a tick for the second hover, a click
// for the press and none for the release.
TEST_F(UIButtonLook, SoundPlaysOnlyOnARisingState) {
  auto* button = Add<UIButton>(100, 100, 80, 30);
  ASSERT_TRUE(Set(button, {"highlighted"}, "sound", u"gui/tick.wav"));
  ASSERT_TRUE(Set(button, {"pressed"}, "sound", u"gui/click.wav"));
  MoveTo(120, 110);
  Frame();
  EXPECT_EQ(gUIButtonSounds, std::vector<std::string>{"gui/tick.wav"});
  MoveTo(500, 500);
  Frame();
  EXPECT_EQ(button->GetState(), kUIStateNormal);
  EXPECT_EQ(gUIButtonSounds, std::vector<std::string>{"gui/tick.wav"});
  // Press and release: the click plays on the press, nothing on the fall to highlighted.
  MoveTo(120, 110);
  Frame();
  Button(0, true);
  Frame();
  Button(0, false);
  Frame();
  EXPECT_EQ(gUIButtonSounds, (std::vector<std::string>{"gui/tick.wav", "gui/tick.wav", "gui/click.wav"}));
}

TEST_F(UIButtonLook, StatesFallBackToTheNormalTextImageAndChildren) {
  auto* button = Add<UIButtonTextRecorder>(10, 10, 60, 20);
  ASSERT_TRUE(Set(button, {"normal"}, "text", u"Normal"));
  ASSERT_TRUE(Set(button, {"normal"}, "font", u"base:Fonts/none"));
  ASSERT_TRUE(Set(button, {"pressed"}, "text", u"Pressed"));  // no font: the normal text is used
  ASSERT_TRUE(Set(button, {"normal"}, "image", Picture("face", 4, 4).c_str()));
  auto* child = new UITreeQuad();
  child->SetRect(0, 0, 5, 5);
  // The child belongs to the normal state only. The pressed state has no children of its own, so
  // it has to draw this one.
  button->AddStateChild(kUIStateNormal, child);
  ASSERT_TRUE(button->SetDefaults());
  button->Highlight();
  button->OnLeftDown(0, 0);
  ASSERT_EQ(button->GetState(), kUIStatePressed);
  button->texts.clear();
  Draw();
  EXPECT_EQ(button->texts, std::vector<std::string>{"Normal"});
  ScreenBitmap* face = button->GetRecord(kUIStateNormal).image;
  EXPECT_TRUE(face->IsVisible());
  float x = 0, y = 0;
  face->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 10.0f);
  // Checked before the second Draw below, which may draw the child again and raise the count.
  EXPECT_EQ(child->draws, 1);
  // The pressed state's own text with a font wins.
  ASSERT_TRUE(Set(button, {"pressed"}, "font", u"base:Fonts/none"));
  button->texts.clear();
  // The pressed text was there all along; the font alone makes the difference. A state's text
  // counts only together with a font of the same state.
  Draw();
  EXPECT_EQ(button->texts, std::vector<std::string>{"Pressed"});
}

TEST_F(UIButtonLook, DualPartnerTakesTheStateWithoutItsHooks) {
  auto* first = Add<UIDualButton>(10, 10, 50, 20);
  auto* second = Add<UIDualButton>(100, 10, 50, 20);
  ASSERT_TRUE(Set(second, {"pressed"}, "image", Picture("pressed", 4, 4).c_str()));
  ASSERT_TRUE(Set(second, {"normal"}, "image", Picture("normal", 4, 4).c_str()));
  ASSERT_TRUE(second->SetDefaults());
  first->SetPartner(second);
  // One call links both: the second button knows the first without a call of its own.
  ASSERT_EQ(second->GetPartner(), first);
  // A first draw shows the second button's normal picture, so the checks after the next draw prove
  // that it is taken away again and not merely never shown.
  Draw();
  log->events.clear();
  first->Highlight();
  first->OnLeftDown(0, 0);
  EXPECT_EQ(second->GetState(), kUIStatePressed);
  // The partner changed its state twice but sent nothing. Its state is set without the events that
  // a press of its own would send.
  for (const UIButtonTestEvent& e : log->events) EXPECT_EQ(e.sender, first);
  Draw();
  EXPECT_TRUE(second->GetRecord(kUIStatePressed).image->IsVisible());
  EXPECT_FALSE(second->GetRecord(kUIStateNormal).image->IsVisible());
  // Deleting one unlinks the other; alone it is a plain button.
  UIDeleteElement(first);
  EXPECT_EQ(second->GetPartner(), nullptr);
  // The second button is still pressed from before the deletion, so a release takes it to
  // highlighted like any single button.
  second->OnLeftUp(0, 0);
  EXPECT_EQ(second->GetState(), kUIStateHighlighted);
}

// A toggle has records for its flag, under the tags "false" and "true", besides those of the
// button states. Skipping the button's face is set for the "true" record alone, so the face is
// drawn while the toggle is off and left out while it is on.
TEST_F(UIButtonLook, ToggleDrawsTheRecordOfItsFlagAndMaySkipTheButtonFace) {
  auto* toggle = Add<UIToggleButton>(10, 10, 40, 20);
  ASSERT_TRUE(Set(toggle, {"normal"}, "image", Picture("face", 4, 4).c_str()));
  ASSERT_TRUE(Set(toggle, {"false"}, "image", Picture("off", 4, 4).c_str()));
  ASSERT_TRUE(Set(toggle, {"true"}, "image", Picture("on", 4, 4).c_str()));
  ASSERT_TRUE(Set(toggle, {"true"}, "skipDefaultPaint", u"true"));
  ASSERT_TRUE(toggle->SetDefaults());
  ScreenBitmap* face = toggle->GetRecord(kUIStateNormal).image;
  ScreenBitmap* off = toggle->GetImageSet(false).image;
  ScreenBitmap* on = toggle->GetImageSet(true).image;
  Draw();
  EXPECT_TRUE(off->IsVisible());
  EXPECT_TRUE(face->IsVisible());
  EXPECT_FALSE(on->IsVisible());
  // The record lies in front of the button's face.
  EXPECT_LT(off->GetLayer(), face->GetLayer());
  // A press, a release and leaving: the flag flips on the press, and the last call brings the
  // state back to normal, so that only the flag differs from the first draw.
  toggle->OnLeftDown(0, 0);
  toggle->OnLeftUp(0, 0);
  toggle->Unhighlight();
  ASSERT_TRUE(toggle->IsToggled());
  // No draw has come since the flip, so the flip itself must hide the old record's picture;
  // otherwise it would stay on the screen over the new one.
  EXPECT_FALSE(off->IsVisible());
  // Hidden by hand because it is still visible from the first draw. If the next draw painted the
  // face, it would turn visible again and the check below would fail.
  face->SetVisible(false);
  Draw();
  EXPECT_TRUE(on->IsVisible());
  EXPECT_FALSE(face->IsVisible());  // skipped
  toggle->SetToggled(false);
  EXPECT_FALSE(on->IsVisible());
  EXPECT_FALSE(toggle->IsToggled());
}

// ---------------------------------------------------------------------------------------------
// Sliders

// A horizontal slider 200 × 20 with a 20-wide knob, at (100, 100).
UISlider* UIButtonMakeSlider(UIButtonFixture& fixture, UIButtonEventLog* log) {
  auto* slider = new UISlider();
  slider->SetRect(0, 0, 200, 20);
  log->AddChildBack(slider);
  slider->SetPosition(100, 100);
  // Without a picture for the knob, a horizontal slider needs an explicit width before
  // SetDefaults, which fails otherwise. These checks are EXPECT and not ASSERT because the
  // function returns a value.
  EXPECT_TRUE(slider->ProcessAttribute({}, "knobWidth", u"20"));
  EXPECT_TRUE(slider->SetDefaults());
  (void)fixture;
  return slider;
}

TEST_F(UIButtonSlider, TravelAndValueFromTheKnobCentre) {
  UISlider* slider = UIButtonMakeSlider(*this, log);
  // The extent is the slider's width and the knob takes the slider's height, as neither was given.
  // The travel is what the knob leaves free: 200 - 20 = 180.
  EXPECT_FLOAT_EQ(slider->GetExtent(), 200.0f);
  EXPECT_FLOAT_EQ(slider->GetKnobHeight(), 20.0f);
  EXPECT_FLOAT_EQ(slider->GetTravel(), 180.0f);
  // Dragging with no grab offset: the knob's centre follows the mouse.
  struct Case {
    float x;
    float value;
  };
  // With x measured from the slider's left edge, the value is (x - 10) / 180, held to 0 and 1: 100
  // gives 90 / 180 = 0.5, -50 gives 0 and 400 gives 1.
  for (const Case& c : {Case{10, 0.0f}, Case{190, 1.0f}, Case{100, 0.5f}, Case{-50, 0.0f}, Case{400, 1.0f}}) {
    SCOPED_TRACE(c.x);
    // Put back to the middle for each row, so that a result of 0 or 1 comes from the drag and not
    // from the row before.
    slider->SetValue(0.5f, false);
    slider->Drag(100 + c.x, 110);
    EXPECT_NEAR(slider->GetValue(), c.value, 1e-5);
  }
  slider->SetValue(0.0f, false);
  float cx = 0, cy = 0;
  slider->GetKnobCentre(cx, cy);
  // Relative to the slider and not to the screen: half the knob, 10, for a slider that stands at
  // 100, 100.
  EXPECT_FLOAT_EQ(cx, 10.0f);
  EXPECT_FLOAT_EQ(cy, 10.0f);
}

TEST_F(UIButtonSlider, TrackClickJumpsWithOneEventKnobClickDoesNot) {
  UISlider* slider = UIButtonMakeSlider(*this, log);
  // The knob's centre is at 100 + 10 + 0.5 x 180 = 200, so the knob covers 190 to 210. The press
  // at 205 is on it, the one at 155 further down is not.
  slider->SetValue(0.5f, false);
  log->events.clear();
  // On the knob (centre at 200): no move, no value event.
  slider->OnLeftDown(205, 110);
  EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
  int valueEvents = 0;
  for (int code : log->Codes()) valueEvents += code == kUIEventValueChanged ? 1 : 0;
  EXPECT_EQ(valueEvents, 0);
  // Dragging keeps the grab offset: 10 further moves the centre 10.
  slider->Drag(215, 110);
  // The press was 5 to the right of the centre and that distance is kept: the mouse at 215 puts
  // the centre at 210, which is 100 / 180 or about 0.556.
  EXPECT_NEAR(slider->GetValue(), 0.5f + 10.0f / 180.0f, 1e-5);
  slider->OnLeftUp(215, 110);
  // On the track at x = 10 + 45: the centre jumps there.
  slider->SetValue(0.5f, false);
  log->events.clear();
  slider->OnLeftDown(155, 110);
  // (155 - 100 - 10) / 180 = 45 / 180 = 0.25. One jump sends one event, not one for the press and
  // one for the move.
  EXPECT_NEAR(slider->GetValue(), 0.25f, 1e-5);
  valueEvents = 0;
  for (int code : log->Codes()) valueEvents += code == kUIEventValueChanged ? 1 : 0;
  EXPECT_EQ(valueEvents, 1);
  slider->OnLeftUp(155, 110);
  // Disabled, a track click neither moves the knob nor sends anything.
  slider->Disable();
  log->events.clear();
  // A point on the track that would give about 0.94 if the slider took it.
  slider->OnLeftDown(280, 110);
  EXPECT_NEAR(slider->GetValue(), 0.25f, 1e-5);
  EXPECT_TRUE(log->events.empty());
}

TEST_F(UIButtonSlider, EqualValueSendsNothingAndFractionsSizeTheKnob) {
  UISlider* slider = UIButtonMakeSlider(*this, log);
  slider->SetValue(0.3f, true);
  ASSERT_EQ(log->Codes(), std::vector<int>{kUIEventValueChanged});
  log->events.clear();
  slider->SetValue(0.3f, true);
  // Held to 1, so this is the one real change and sends the one event counted below. The next call
  // sets 1 again and, like the repeated 0.3 before, sends nothing.
  slider->SetValue(7.0f, true);
  slider->SetValue(1.0f, true);
  EXPECT_EQ(log->Codes(), std::vector<int>{kUIEventValueChanged});
  slider->SetKnobFraction(0.1f);
  // The fraction is taken of the extent: 0.1 x 200 = 20. For 0.01 it would be 2, and the smallest
  // knob size of 8 takes its place.
  EXPECT_FLOAT_EQ(slider->GetKnobWidth(), 20.0f);
  slider->SetKnobFraction(0.01f);
  EXPECT_FLOAT_EQ(slider->GetKnobWidth(), 8.0f);
}

TEST_F(UIButtonSlider, KnobSizeRulesAndAttributeErrors) {
  auto* horizontal = Add<UISlider>(0, 0, 200, 20);
  horizontal->SetId("hs");
  // Only the size along the slider must be given: the width for a horizontal one, the height for a
  // vertical one. Without it and without a knob picture SetDefaults fails and names the slider.
  EXPECT_FALSE(horizontal->SetDefaults());
  EXPECT_TRUE(console.Printed("?UISlider 'hs': Explicit knob width required"));
  auto* vertical = Add<UISlider>(0, 0, 20, 200);
  vertical->SetId("vs");
  ASSERT_TRUE(Set(vertical, {}, "orientation", u"V"));
  EXPECT_FALSE(vertical->SetDefaults());
  EXPECT_TRUE(console.Printed("?UISlider 'vs': Explicit knob height required"));
  // With a knob image the image gives both sizes.
  auto* imaged = Add<UISlider>(0, 0, 200, 30);
  ASSERT_TRUE(Set(imaged, {"normal"}, "image", Picture("knob", 16, 24).c_str()));
  ASSERT_TRUE(imaged->SetDefaults());
  EXPECT_FLOAT_EQ(imaged->GetKnobWidth(), 16.0f);
  // The picture's 24 and not the slider's height of 30, which a knob without a picture would take.
  EXPECT_FLOAT_EQ(imaged->GetKnobHeight(), 24.0f);
  struct Case {
    UILoadContext context;
    const char* name;
    const char16_t* value;
    const char* message;
  };
  // Each refusal has to return false and print the reason with the slider's type and id. All rows
  // use the same slider, so a refused value must not keep the next attribute from being read.
  const Case cases[] = {
      {{}, "extent", u"0", "?UISlider 'bad': Invalid extent 0.000000"},
      {{}, "minknobsize", u"0.5", "?UISlider 'bad': Invalid minKnobSize 0.500000"},
      {{}, "orientation", u"diagonal", "?UISlider 'bad': Invalid orientation 'diagonal'"},
      {{}, "knobWidth", u"-3", "?UISlider 'bad': Invalid knob width -3.000000"},
      {{}, "knobHeight", u"0", "?UISlider 'bad': Invalid knob height 0.000000"},
      {{"normal"}, "background", u"/nonexistent/track.dds", "?UISlider 'bad': Could not create bitmap '/nonexistent/track.dds'"},
      {{"pressed", "left"}, "width", u"0", "?UISlider 'bad': Invalid image width '0'"},
      {{"pressed", "bottom"}, "height", u"0.5", "?UISlider 'bad': Invalid image height '0.5'"},
  };
  auto* bad = Add<UISlider>(0, 0, 200, 20);
  bad->SetId("bad");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(Set(bad, c.context, c.name, c.value));
    EXPECT_TRUE(console.Printed(c.message));
  }
}

TEST_F(UIButtonSlider, PartsPerStateWithTheNormalColourAndPartsAsFallback) {
  auto* slider = Add<UISlider>(100, 100, 200, 20);
  ASSERT_TRUE(Set(slider, {}, "knobWidth", u"20"));
  ASSERT_TRUE(Set(slider, {"normal"}, "background", Picture("track", 4, 4).c_str()));
  ASSERT_TRUE(Set(slider, {"normal"}, "backgroundcolor", u"102030:80"));
  ASSERT_TRUE(Set(slider, {"normal", "left"}, "image", Picture("start", 6, 20).c_str()));
  ASSERT_TRUE(Set(slider, {"normal", "right"}, "image", Picture("end", 6, 20).c_str()));
  ASSERT_TRUE(Set(slider, {"normal", "center"}, "image", Picture("middle", 2, 20).c_str()));
  ASSERT_TRUE(Set(slider, {"normal", "center"}, "activationMask", u"track"));
  ASSERT_TRUE(Set(slider, {"highlighted", "left"}, "activationMask", u"unused"));
  ASSERT_TRUE(slider->SetDefaults());
  // Only a warning: SetDefaults has succeeded although this mask is left unused.
  EXPECT_TRUE(console.Printed("!UISlider '': Unused activation mask 'unused'"));
  const BLColor normalColour = slider->GetPartSet(kUIStateNormal).backgroundColor;
  // The attribute is written as hexadecimal red, green and blue with the alpha after the colon.
  // The highlighted state sets no colour and takes this one.
  EXPECT_EQ(normalColour, BLColor(0x10, 0x20, 0x30, 0x80));
  EXPECT_EQ(slider->GetPartSet(kUIStateHighlighted).backgroundColor, normalColour);
  // The middle part's mask lies between the start and the end.
  ASSERT_EQ(slider->GetMasks(kUIStateNormal).size(), 1u);
  const UIHitMask& mask = slider->GetMasks(kUIStateNormal)[0];
  EXPECT_FLOAT_EQ(mask.x, 6.0f);
  // The start and end pictures are 6 wide each, so the middle begins at 6 and is 200 - 6 - 6 = 188
  // wide. The mask's place is relative to the slider.
  EXPECT_FLOAT_EQ(mask.width, 188.0f);
  // Highlighted, it draws the normal parts stretched as the normal state does.
  slider->Highlight();
  Draw();
  ScreenBitmap* middle = slider->GetPartSet(kUIStateNormal).parts[UISlider::kPartMiddle].bitmap;
  ScreenBitmap* end = slider->GetPartSet(kUIStateNormal).parts[UISlider::kPartEnd].bitmap;
  ScreenBitmap* track = slider->GetPartSet(kUIStateNormal).background;
  ASSERT_TRUE(middle->IsVisible());
  float x = 0, y = 0;
  middle->GetPosition(x, y);
  // On the screen now: the middle begins at 100 + 6, and the end part is set against the right
  // edge, at 100 + 200 - 6 = 294.
  EXPECT_FLOAT_EQ(x, 106.0f);
  end->GetPosition(x, y);
  EXPECT_FLOAT_EQ(x, 294.0f);
  EXPECT_EQ(track->GetColorRef(), normalColour);
  // A higher layer lies further back, so the track is behind the parts.
  EXPECT_GT(track->GetLayer(), middle->GetLayer());
}

// ---------------------------------------------------------------------------------------------
// Dialogs

// A modal dialog holding one button, built in code.
class UIButtonModal : public UIModalDialog {
 public:
  // Runs as part of Open, so the button is null until then and the background's name has to be set
  // before. Returning false makes the opening fail, and the dialog does not join the root.
  bool LoadLayout() override {
    SetRect(0, 0, 200, 100);
    SetPosition(400, 300);
    if (!background.empty() && !ProcessAttribute({}, "bgimage", background.c_str())) return false;
    if (!ProcessAttribute({}, "bgcolor", u"000000:80")) return false;
    button = new UIButton();
    button->SetRect(0, 0, 100, 30);
    button->SetSelectionPriority(5);
    AddChildBack(button);
    button->SetPosition(10, 10);
    return true;
  }
  std::u16string background;
  UIButton* button = nullptr;
};

TEST_F(UIButtonDialog, ModalDialogBlocksHoverAreasAndTabsBehindIt) {
  auto* behind = Add<UIButton>(0, 0, 200, 100);
  behind->SetSelectionPriority(1);
  auto* area = new UISensitiveArea();
  area->SetRect(0, 0, 100, 100);
  log->AddChildBack(area);
  area->SetPosition(600, 600);
  auto* modal = new UIButtonModal();
  modal->Open(nullptr);
  ASSERT_NE(modal->button, nullptr);
  // Over the button behind, and outside the dialog, which covers 400 to 600 and 300 to 400. The
  // dialog blocks everything behind it and not only what it hides.
  MoveTo(50, 50);
  Frame();
  EXPECT_EQ(manager->GetFocus(), nullptr);
  EXPECT_EQ(behind->GetState(), kUIStateNormal);
  Button(0, true);
  Frame();
  Button(0, false);
  Frame();
  EXPECT_EQ(behind->GetState(), kUIStateNormal);
  MoveTo(650, 650);
  Frame();
  // The mouse is over the area, but the manager falls back to the plain one as if nothing were
  // there.
  EXPECT_EQ(manager->GetSensitiveArea(), &UISensitiveArea::GetPlain());
  // Tabs cycle inside the dialog.
  manager->FocusNext();
  EXPECT_EQ(manager->GetFocus(), modal->button);
  // The dialog has one button, so the second step comes round to it again. The button behind has a
  // selection priority too, but is not visited.
  manager->FocusNext();
  EXPECT_EQ(manager->GetFocus(), modal->button);
  // Its own button is hovered as usual.
  MoveTo(420, 320);
  Frame();
  EXPECT_EQ(manager->GetFocus(), modal->button);
  // Closed, the button behind works again.
  modal->Close();
  UIDeleteElement(modal);
  MoveTo(50, 50);
  Frame();
  EXPECT_EQ(manager->GetFocus(), behind);
}

TEST_F(UIButtonDialog, BackgroundCoversTheScreenBehindTheChildrenOrFailsToLoad) {
  auto* plain = new UIButtonModal();
  plain->Open(nullptr);
  EXPECT_EQ(plain->GetBackground(), nullptr);
  // No bitmap has been drawn, so the order comes back as it went in. The dialog is drawn by the
  // calls on itself below.
  const int next = Draw();
  EXPECT_EQ(next, kUIFirstOrder);  // the log's children only; the dialog is a root of its own
  // The faceless button draws nothing, and "bgcolor" alone gives no background.
  EXPECT_EQ(plain->Draw(manager->GetRoot().GetTransform(), 10), 10);
  plain->Close();
  UIDeleteElement(plain);

  auto* dimmed = new UIButtonModal();
  dimmed->background = Picture("dim", 4, 4);
  dimmed->Open(nullptr);
  ASSERT_NE(dimmed->GetBackground(), nullptr);
  // The background takes the one order 10, and 11 is the next free one. Drawn after it, the
  // children would get higher orders, so this number also shows that the button without a face
  // takes none.
  EXPECT_EQ(dimmed->Draw(manager->GetRoot().GetTransform(), 10), 11);
  ScreenBitmap* background = dimmed->GetBackground();
  EXPECT_EQ(background->GetLayer(), 10);
  EXPECT_TRUE(background->IsVisible());
  float x = -1, y = -1, w = 0, h = 0;
  background->GetPosition(x, y);
  background->GetDrawSize(w, h);
  // The background starts at 0, 0 and fills 1024 x 768, although the dialog itself stands at 400,
  // 300 and is only 200 x 100.
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  EXPECT_FLOAT_EQ(w, 1024.0f);
  EXPECT_FLOAT_EQ(h, 768.0f);
  EXPECT_EQ(background->GetColorRef(), BLColor(0, 0, 0, 0x80));
  dimmed->Close();
  EXPECT_EQ(dimmed->GetBackground(), nullptr);
  UIDeleteElement(dimmed);

  auto* missing = new UIButtonModal();
  missing->background = u"/nonexistent/dim.dds";
  missing->Open(nullptr);
  EXPECT_FALSE(manager->GetRoot().ContainsElement(missing));
  EXPECT_TRUE(console.Printed("?UIDialog: Could not create background image '/nonexistent/dim.dds'"));
  // The failed Open has left the dialog outside the tree, so it still belongs to the test and must
  // be deleted here.
  UIDeleteElement(missing);
}

// ---------------------------------------------------------------------------------------------
// Attribute reading

TEST_F(UIButtonAttributes, StateTagsFillTheirRecordsAndErrorsName) {
  auto* button = Add<UIToggleButton>(0, 0, 80, 20);
  button->SetId("ok");
  struct Good {
    UILoadContext context;
    const char* name;
    const char16_t* value;
  };
  // Tags and names are matched without regard to case, as "NORMAL" shows. The tag "blinking" fills
  // a record of its own, apart from the four states, and "true" belongs to the toggle's flag.
  const Good good[] = {
      {{}, "selectionpriority", u"7"},       {{}, "tooltip", u"tip_ok"},
      {{"pressed"}, "activationMask", u"m"}, {{"NORMAL"}, "textMarginX", u"4"},
      {{"disabled"}, "wordwrap", u"no"},     {{"blinking"}, "x", u"3"},
      {{"true"}, "skipDefaultPaint", u"yes"}, {{"highlighted"}, "textColor", u"ff0000"},
  };
  for (const Good& g : good) EXPECT_TRUE(Set(button, g.context, g.name, g.value)) << g.name;
  EXPECT_EQ(button->GetSelectionPriority(), 7);
  EXPECT_EQ(button->GetTooltip(), u"tip_ok");
  EXPECT_EQ(button->GetMaskName(kUIStatePressed), BLString("m"));
  EXPECT_FLOAT_EQ(button->GetRecord(kUIStateNormal).marginRight, 4.0f);
  EXPECT_TRUE(button->GetRecord(kUIStateDisabled).wordWrap);
  EXPECT_FLOAT_EQ(button->GetRecord(UIGeneralButton::kBlinkRecord).x, 3.0f);
  EXPECT_TRUE(button->GetImageSet(true).skipDefaultPaint);
  // The value has no alpha part, which makes the colour fully opaque.
  EXPECT_EQ(button->GetRecord(kUIStateHighlighted).textColor, BLColor(255, 0, 0, 255));
  ASSERT_TRUE(Set(button, {}, "enable", u"false"));
  EXPECT_EQ(button->GetState(), kUIStateDisabled);

  struct Bad {
    UILoadContext context;
    const char* name;
    const char16_t* value;
    const char* message;
  };
  // The same name can be right in one place and wrong in another: the mask is read for the pressed
  // state above but refused for the normal one, and a sound belongs to a state but not to the
  // toggle's flag.
  const Bad bad[] = {
      {{"normal"}, "image", u"/nonexistent/face.dds", "?Could not create bitmap '/nonexistent/face.dds'"},
      {{"pressed"}, "textHeight", u"0.0001", "?Invalid textHeight 0.000100 in UIToggleButton 'ok'"},
      {{"normal"}, "colour", u"1", "?Unknown attribute 'colour' in UIToggleButton 'ok'"},
      {{"false"}, "sound", u"x", "?Unknown attribute 'sound' in UIToggleButton 'ok'"},
      {{"normal"}, "activationMask", u"x", "?Unknown attribute 'activationMask' in UIToggleButton 'ok'"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.message);
    EXPECT_FALSE(Set(button, b.context, b.name, b.value));
    EXPECT_TRUE(console.Printed(b.message));
  }
  // An unknown attribute is followed by the tags it was found in, so that its place in the layout
  // can be told.
  EXPECT_TRUE(console.Printed("   'normal'"));
}

TEST_F(UIButtonAttributes, ValidNodesAndTheTextWithoutFontWarning) {
  auto* button = Add<UIButton>(0, 0, 80, 20);
  button->SetId("b");
  EXPECT_TRUE(button->IsValidNode({"Highlighted"}));
  EXPECT_TRUE(button->IsValidNode({"blinking"}));
  EXPECT_FALSE(button->IsValidNode({"true"}));
  EXPECT_TRUE(console.Printed("?Invalid node 'true' in UIButton 'b'"));
  // The state itself is valid, but a button's states have no parts, so the second tag is the one
  // named in the message. A slider's states do have them, as the checks below show.
  EXPECT_FALSE(button->IsValidNode({"normal", "left"}));
  EXPECT_TRUE(console.Printed("?Invalid node 'left' in UIButton 'b'"));
  EXPECT_TRUE(console.Printed("   'normal'"));
  auto* slider = Add<UISlider>(0, 0, 80, 20);
  EXPECT_TRUE(slider->IsValidNode({"normal", "top"}));
  EXPECT_TRUE(slider->IsValidNode({"pressed"}));
  EXPECT_FALSE(slider->IsValidNode({"normal", "knob"}));
  auto* toggle = Add<UIToggleButton>(0, 0, 80, 20);
  EXPECT_TRUE(toggle->IsValidNode({"TRUE"}));

  ASSERT_TRUE(Set(button, {"highlighted"}, "text", u"hello"));
  ASSERT_TRUE(Set(button, {"pressed"}, "text", u"hello"));
  EXPECT_TRUE(button->PostLoad());
  // Two states have a text without a font, but only the first is reported. PostLoad still
  // succeeds, so this is a warning and not an error.
  EXPECT_EQ(console.Count("!Text without font in state"), 1);
  EXPECT_TRUE(console.Printed("!Text without font in state 'highlighted' of UIButton 'b'"));
}

TEST_F(UIButtonAttributes, ManagerCreatesTheButtonTypes) {
  for (const char* type : {"UIButton", "UIToggleButton", "UIDualButton", "UISlider"}) {
    UIElement* element = manager->CreateElement(type);
    ASSERT_NE(element, nullptr) << type;
    EXPECT_STREQ(element->GetTypeNameOrClass(), type);
    // The slider counts as a general button too.
    EXPECT_TRUE(element->IsGeneralButton());
    // The manager only creates the element; it was put under no parent here, so the test deletes
    // it.
    UIDeleteElement(element);
  }
}

TEST_F(UIButtonAttributes, ImagesBySizeAndByName) {
  // A size of -1 asks for the size of the normal picture, which SetDefaults fills in. The other
  // states, which have no picture of their own, take over its width as well.
  auto* button = Add<UIButton>(0, 0, -1, -1);
  ASSERT_TRUE(Set(button, {"normal"}, "image", Picture("face", 30, 12).c_str()));
  ASSERT_TRUE(button->SetDefaults());
  EXPECT_FLOAT_EQ(button->GetWidth(), 30.0f);
  EXPECT_FLOAT_EQ(button->GetHeight(), 12.0f);
  EXPECT_FLOAT_EQ(button->GetRecord(kUIStatePressed).imageWidth, 30.0f);
  float w = 0, h = 0;
  ASSERT_TRUE(button->GetNormalImageSize(w, h));
  EXPECT_FLOAT_EQ(w, 30.0f);
  // The same name keeps the bitmap; a new one replaces it in every state.
  ScreenBitmap* before = button->GetRecord(kUIStateNormal).image;
  const std::u16string face = Picture("face", 30, 12);
  // The name goes in without its ".dds" ending and must still be recognised as the picture already
  // loaded, so the bitmap's pointer stays the same.
  button->SetStateImage(face.substr(0, face.size() - 4).c_str(), kUIStateNormal);
  EXPECT_EQ(button->GetRecord(kUIStateNormal).image, before);
  button->SetImage(Picture("other", 8, 8).c_str());
  for (int state = 0; state < 4; ++state) EXPECT_NE(button->GetRecord(state).image, nullptr);
  button->SetStateImageFitted(Picture("fit", 8, 8).c_str(), kUIStatePressed);
  button->GetRecord(kUIStatePressed).image->GetSize(w, h);
  // The picture is 8 x 8 and is stretched to the button's 30, where SetStateImage would leave it
  // at its own size.
  EXPECT_FLOAT_EQ(w, 30.0f);
  button->SetStateImage(u"/nonexistent/none.dds", kUIStateDisabled);
  // A picture that cannot be loaded leaves the state with none; the one that SetImage gave it
  // before is not kept.
  EXPECT_EQ(button->GetRecord(kUIStateDisabled).image, nullptr);
  button->SetTextAll(u"All");
  for (int state = 0; state < 4; ++state) EXPECT_EQ(button->GetRecord(state).text, u"All");
}

}  // namespace
