// Boxes and lists (the rows over the items, scrolling by prev, next and the slider, the
// selection rules, loading errors), the scroll text (stacking, the line limit, the wheel, the
// newest line in view, missing parts) and the simple button's value, headless. Lists and scroll
// texts are loaded from small layout snippets inside an open window, so that the events of their
// buttons and sliders reach them as in the game.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/xml.h"
#include "gui/scroll_text.h"
#include "gui/simple_button.h"
#include "tests/ui/ui_layout_fixture.h"
#include "tools/guilab/guilab_list.h"
#include "ui/button.h"
#include "ui/list.h"
#include "ui/slider.h"
#include "ui/static_elements.h"

namespace {

// A test list that counts how often it is asked for its items.
class UIListCountingList final : public GuilabTestList {
 public:
  int GetItemCount() override {
    ++queries;
    return GuilabTestList::GetItemCount();
  }
  int queries = 0;
};

void UIListRegisterTypes() {
  static UIElementFactory<UIListCountingList> counting("UITestCountingList");
  BLFactoryRegistry* registry = BLFactoryRegistry::GetInstance();
  for (BLFactory* factory : {static_cast<BLFactory*>(&counting), &UITrvScrollTextFactory(), &UITrvSimpleButtonFactory()})
    if (registry->Find(factory->GetName().GetText()) == nullptr) registry->Register(factory);
  GuilabRegisterTestList();
}

// A list of `items` in a 200 x 100 box: rows of 20 (5 rows), prev, next and a vertical slider.
std::string UIListSnippet(int items, const std::string& attributes = "", const std::string& parts = "prev next slider",
                          const std::string& tag = "TestList") {
  std::string xml = "<" + tag + " id=\"list\" x=\"100\" y=\"50\" width=\"200\" height=\"100\" items=\"" +
                    std::to_string(items) + "\" " + attributes + ">";
  xml += "<element height=\"20\" width=\"180\" y=\"3\" />";
  if (parts.find("prev") != std::string::npos) xml += "<prev id=\"prev\" x=\"180\" width=\"20\" height=\"20\" />";
  if (parts.find("next") != std::string::npos) xml += "<next id=\"next\" x=\"180\" y=\"80\" width=\"20\" height=\"20\" />";
  if (parts.find("slider") != std::string::npos)
    xml += "<slider id=\"slider\" x=\"180\" y=\"20\" width=\"20\" height=\"60\" orientation=\"vertical\" knobWidth=\"20\" knobHeight=\"20\" />";
  return xml + "</" + tag + ">";
}

// A scroll text of 280 x 100 with a line template and a slider; `parts` leaves some out.
std::string UIScrollSnippet(const std::string& attributes = "",
                            const std::string& parts = "textwindow texttemplate slider",
                            const std::string& font = "font=\"base:Fonts/label\"") {
  std::string xml = "<TrvScrollText id=\"scroll\" x=\"100\" y=\"300\" width=\"300\" height=\"100\" " + attributes + ">";
  if (parts.find("textwindow") != std::string::npos)
    xml += "<textwindow id=\"window\" x=\"0\" y=\"0\" width=\"280\" height=\"100\" />";
  if (parts.find("texttemplate") != std::string::npos)
    xml += "<texttemplate><StaticText id=\"line\" " + font + " width=\"280\" textHAlign=\"left\" /></texttemplate>";
  if (parts.find("slider") != std::string::npos)
    xml += "<slider id=\"bar\" x=\"280\" y=\"0\" width=\"20\" height=\"100\" orientation=\"vertical\" knobWidth=\"20\" knobHeight=\"20\" />";
  return xml + "</TrvScrollText>";
}

class UIListFixture : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    UIListRegisterTypes();
    window = OpenContainer(0, 0, 1024, 768);
    console.Clear();
  }

  // The element of the snippet's root tag ("UI" + tag), added to the window and loaded; null
  // (and deleted) when loading fails.
  template <class T>
  T* Load(const std::string& xml) {
    mDocuments.push_back(std::make_unique<BLXmlDocument>());
    BLXmlDocument& document = *mDocuments.back();
    document.SetPlatformBlocks(false);
    const BLWString text(xml.c_str());
    document.Parse(text.GetText());
    EXPECT_FALSE(document.HasError()) << xml;
    const BLXmlElement* root = document.FirstChildElement();
    if (root == nullptr) return nullptr;
    const BLString type = BLString("UI") + BLWString(root->GetValueText()).ToNarrow();
    UIElement* element = manager->CreateElement(type.GetText());
    if (element == nullptr) return nullptr;
    window->AddChildBack(element);
    if (!element->Load(root)) {
      UIDeleteElement(element);
      return nullptr;
    }
    return dynamic_cast<T*>(element);
  }
  GuilabTestList* LoadList(const std::string& xml) { return Load<GuilabTestList>(xml); }

  // The items the visible rows show (-1 for a sleeping row).
  static std::vector<int> Shown(UIList& list) {
    std::vector<int> items;
    for (int j = 0; j < list.GetRowCount(); ++j) {
      UIListElement* row = list.GetRow(j);
      items.push_back(row == nullptr || row->IsSleeping() ? -1 : row->GetItemIndex());
    }
    return items;
  }
  // A press and release of the button, as the mouse gives them.
  static void Click(UIButton* button) {
    ASSERT_NE(button, nullptr);
    button->Press(0);
    button->Release(0);
  }
  bool Wheel(int code, UIElement* sender) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    return manager->SendEvent(event);
  }

  UIContainer* window = nullptr;

 private:
  std::vector<std::unique_ptr<BLXmlDocument>> mDocuments;
};

using UIBoxes = UIListFixture;
using UILists = UIListFixture;
using UIScrollTexts = UIListFixture;

// ---------------------------------------------------------------------------------------------
// Boxes and the simple button

TEST_F(UIBoxes, TheBoxIsAFrameworkTypeAndHoldsChildren) {
  auto* box = Load<UIBox>("<Box id=\"outer\" width=\"200\" height=\"100\"><Box id=\"inner\" width=\"50\" height=\"50\" /></Box>");
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(box->GetTypeNameOrClass(), "UIBox");
  ASSERT_EQ(box->GetChildCount(), 1);
  EXPECT_NE(dynamic_cast<UIBox*>(box->FindElement("inner")), nullptr);
}

TEST_F(UIBoxes, ASimpleButtonWithoutAValueReportsMinusOne) {
  auto* button = Load<UITrvSimpleButton>("<TrvSimpleButton id=\"crew\" width=\"40\" height=\"20\" />");
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->GetTypeNameOrClass(), "UITrvSimpleButton");
  EXPECT_EQ(button->GetValue(), -1);
  EXPECT_FALSE(button->HasValue());
  button->SetValue(0);
  EXPECT_TRUE(button->HasValue());
  button->ClearValue();
  EXPECT_EQ(button->GetValue(), -1);
  EXPECT_FALSE(button->HasValue());
}

// ---------------------------------------------------------------------------------------------
// Lists: rows and scrolling

TEST_F(UILists, RowsAreCreatedFromTheTemplateAndCentred) {
  // 110 high with rows of 20: 5 rows and 5 units above them; the template's y stays an offset
  // inside each slot.
  std::string xml = UIListSnippet(8);
  xml.replace(xml.find("height=\"100\""), 12, "height=\"110\"");
  GuilabTestList* list = LoadList(xml);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetRowCount(), 5);
  EXPECT_FLOAT_EQ(list->GetContentTopEdge(), 5.0f);
  for (int j = 0; j < 5; ++j) {
    UITransform row;
    list->GetRow(j)->GetAbsoluteTransform(row);
    EXPECT_FLOAT_EQ(row.mAnchorY + row.mOffsetY, 50.0f + 5.0f + 20.0f * static_cast<float>(j) + 3.0f) << j;
  }
  // A given top edge is kept.
  GuilabTestList* top = LoadList(UIListSnippet(8, "contentTopEdge=\"0\" numDisplayElements=\"3\""));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetRowCount(), 3);
  EXPECT_FLOAT_EQ(top->GetContentTopEdge(), 0.0f);
}

TEST_F(UILists, ThreeItemsInFiveRowsNeverScroll) {
  GuilabTestList* list = LoadList(UIListSnippet(3));
  ASSERT_NE(list, nullptr);
  Frame();
  EXPECT_EQ(Shown(*list), (std::vector<int>{0, 1, 2, -1, -1}));
  EXPECT_TRUE(list->GetRow(3)->IsSleeping());
  EXPECT_TRUE(list->GetRow(4)->IsSleeping());
  EXPECT_TRUE(list->GetSlider()->IsSleeping());
  // Whatever prev, next and the slider ask, the next draw keeps the first item on top.
  const std::vector<std::function<void()>> asks = {
      [&] { Click(list->GetNextButton()); },
      [&] { Click(list->GetPrevButton()); },
      [&] { list->GetSlider()->SetValue(1.0f, true); },
      [&] { list->Scroll(4); },
  };
  for (std::size_t i = 0; i < asks.size(); ++i) {
    asks[i]();
    Frame();
    EXPECT_EQ(list->GetFirstVisible(), 0) << i;
    EXPECT_EQ(Shown(*list), (std::vector<int>{0, 1, 2, -1, -1})) << i;
  }
}

TEST_F(UILists, NextAtTheEndMovesOneTooFarUntilTheNextDraw) {
  GuilabTestList* list = LoadList(UIListSnippet(20));
  ASSERT_NE(list, nullptr);
  Frame();
  EXPECT_FALSE(list->GetSlider()->IsSleeping());
  Click(list->GetNextButton());
  EXPECT_EQ(list->GetFirstVisible(), 1);
  Frame();
  EXPECT_EQ(Shown(*list), (std::vector<int>{1, 2, 3, 4, 5}));
  list->SetFirstVisible(15);
  Click(list->GetNextButton());
  EXPECT_EQ(list->GetFirstVisible(), 16);
  Frame();
  EXPECT_EQ(list->GetFirstVisible(), 15);
  EXPECT_EQ(Shown(*list), (std::vector<int>{15, 16, 17, 18, 19}));
  EXPECT_FLOAT_EQ(list->GetSlider()->GetValue(), 1.0f);
  // Prev at the start likewise.
  list->SetFirstVisible(0);
  Click(list->GetPrevButton());
  EXPECT_EQ(list->GetFirstVisible(), -1);
  Frame();
  EXPECT_EQ(list->GetFirstVisible(), 0);
}

TEST_F(UILists, AWheelNotchOverTheListOrARowScrollsOneItemAndPassesElsewhere) {
  GuilabTestList* list = LoadList(UIListSnippet(20));
  ASSERT_NE(list, nullptr);
  auto* other = new UIBox();
  other->SetRect(0, 0, 10, 10);
  window->AddChild(other);
  Frame();
  EXPECT_TRUE(Wheel(kUIEventWheelDown, list->GetRow(2)));
  EXPECT_TRUE(Wheel(kUIEventWheelDown, list));
  EXPECT_EQ(list->GetFirstVisible(), 2);
  EXPECT_TRUE(Wheel(kUIEventWheelUp, list->GetSlider()));
  EXPECT_EQ(list->GetFirstVisible(), 1);
  // A notch elsewhere, a press or a notch without a sender leaves the list alone.
  UIEvent notch;
  notch.code = kUIEventWheelDown;
  notch.sender = other;
  EXPECT_FALSE(list->ScrollByWheel(notch));
  notch.sender = nullptr;
  EXPECT_FALSE(list->ScrollByWheel(notch));
  notch.code = kUIEventPressed;
  notch.sender = list->GetRow(0);
  EXPECT_FALSE(list->ScrollByWheel(notch));
  EXPECT_EQ(list->GetFirstVisible(), 1);
  // Past the end the next draw clamps, as the buttons do.
  for (int i = 0; i < 30; ++i) Wheel(kUIEventWheelDown, list->GetRow(0));
  Frame();
  EXPECT_EQ(list->GetFirstVisible(), 15);
}

TEST_F(UILists, TheSliderAtHalfShowsItemsFromEight) {
  GuilabTestList* list = LoadList(UIListSnippet(20));
  ASSERT_NE(list, nullptr);
  Frame();
  list->GetSlider()->SetValue(0.5f, true);
  EXPECT_EQ(list->GetFirstVisible(), 8);  // floor(0.5 x 15 + 0.5)
  Frame();
  EXPECT_EQ(Shown(*list), (std::vector<int>{8, 9, 10, 11, 12}));
  // The knob covers a quarter of the track: 5 rows of 20 items.
  list->GetSlider()->SetValue(0.0f, true);
  Frame();
  EXPECT_EQ(Shown(*list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(UILists, RowsAreFilledOnlyWhenTheirItemOrSelectionChanges) {
  GuilabTestList* list = LoadList(UIListSnippet(20, "canselect=\"true\""));
  ASSERT_NE(list, nullptr);
  Frame();
  auto* row = dynamic_cast<GuilabTestListRow*>(list->GetRow(1));
  ASSERT_NE(row, nullptr);
  const int fills = row->GetFillCount();
  Frame();
  EXPECT_EQ(row->GetFillCount(), fills);
  list->SetSelected(1);
  Frame();
  EXPECT_EQ(row->GetFillCount(), fills + 1);
  EXPECT_TRUE(row->IsItemSelected());
  list->Refresh(true);
  EXPECT_EQ(row->GetFillCount(), fills + 2);
  // UpdateElement fills a visible item's row at once and ignores the others.
  list->UpdateElement(1);
  EXPECT_EQ(row->GetFillCount(), fills + 3);
  list->UpdateElement(12);
  EXPECT_EQ(row->GetFillCount(), fills + 3);
}

TEST_F(UILists, TheSliderMovedByTheListDoesNotMoveTheListAgain) {
  auto* list = Load<UIListCountingList>(UIListSnippet(20, "", "prev next slider", "TestCountingList"));
  ASSERT_NE(list, nullptr);
  Frame();
  // The refresh moves the slider to 7 / 15 with its change event; while the list moves its
  // slider, that event does not go back into the list (which would read its items again).
  list->queries = 0;
  list->SetFirstVisible(7);
  EXPECT_EQ(list->queries, 1);
  EXPECT_NEAR(list->GetSlider()->GetValue(), 7.0f / 15.0f, 1e-5f);
  EXPECT_EQ(list->GetFirstVisible(), 7);
  // The player's slider does move it.
  list->queries = 0;
  list->GetSlider()->SetValue(1.0f, true);
  EXPECT_EQ(list->queries, 1);
  EXPECT_EQ(list->GetFirstVisible(), 15);
}

// ---------------------------------------------------------------------------------------------
// Lists: the selection rules

TEST_F(UILists, SelectionRules) {
  struct Case {
    const char* name;
    const char* attributes;
    int items;
    std::function<void(GuilabTestList&)> act;
    int selected, firstVisible;
  };
  const std::vector<Case> cases = {
      {"nothing selectable", "", 20, [](GuilabTestList& l) { EXPECT_EQ(l.SetSelected(3), 0); }, -1, 0},
      {"enforced on an empty list", "enforceselection=\"true\"", 0, [](GuilabTestList&) {}, -1, 0},
      {"the first item arriving", "enforceselection=\"true\"", 0,
       [](GuilabTestList& l) {
         l.Refresh(false);
         EXPECT_EQ(l.GetSelected(), -1);
         l.SetItemCount(1);
       },
       0, 0},
      {"the first item arriving, kept in the display", "enforceselection=\"true\" enforceSelectionInDisplay=\"true\"",
       20,
       [](GuilabTestList& l) {
         l.SetItemCount(0);
         l.Refresh(false);
         EXPECT_EQ(l.GetSelected(), -1);
         l.SetItemCount(20);
         l.SetFirstVisible(6);
       },
       6, 6},
      {"kept while scrolling", "canselect=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetSelected(2);
         l.SetFirstVisible(10);
       },
       2, 10},
      {"in the display alone drops it", "enforceSelectionInDisplay=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetSelected(2);
         l.SetFirstVisible(10);
       },
       -1, 10},
      {"in the display and enforced moves it with the view",
       "enforceselection=\"true\" enforceSelectionInDisplay=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetSelected(2);
         l.SetFirstVisible(10);
         EXPECT_EQ(l.GetSelected(), 10);
         l.SetFirstVisible(0);
       },
       4, 0},
      {"selecting below the view scrolls down the least", "enforceSelectionInDisplay=\"true\"", 20,
       [](GuilabTestList& l) { EXPECT_EQ(l.SetSelected(12), 12); }, 12, 8},
      {"selecting above the view scrolls up the least", "enforceSelectionInDisplay=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetFirstVisible(10);
         l.SetSelected(3);
       },
       3, 3},
      {"a selection past the items is dropped", "canselect=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetSelected(19);
         l.SetItemCount(10);
       },
       -1, 0},
      {"enforced, never past the last item of a short list",
       "enforceselection=\"true\" enforceSelectionInDisplay=\"true\"", 3, [](GuilabTestList& l) { l.SetSelected(4); },
       2, 0},
      {"clearing an enforced selection keeps it", "enforceselection=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetSelected(5);
         l.ClearSelection();
       },
       5, 0},
      {"clearing a free selection", "canselect=\"true\"", 20,
       [](GuilabTestList& l) {
         l.SetSelected(5);
         l.ClearSelection();
       },
       -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuilabTestList* list = LoadList(UIListSnippet(c.items, c.attributes));
    ASSERT_NE(list, nullptr);
    c.act(*list);
    list->Refresh(false);
    EXPECT_EQ(list->GetSelected(), c.selected);
    EXPECT_EQ(list->GetFirstVisible(), c.firstVisible);
    // The selected row knows it.
    for (int j = 0; j < list->GetRowCount(); ++j)
      EXPECT_EQ(list->GetRow(j)->IsItemSelected(), list->GetFirstVisible() + j == c.selected && c.selected >= 0) << j;
    UIDeleteElement(list);
  }
}

// ---------------------------------------------------------------------------------------------
// Lists: loading errors

TEST_F(UILists, LoadingErrors) {
  struct Case {
    std::string xml;
    const char* line;
  };
  auto edit = [](std::string xml, const std::string& from, const std::string& to) {
    return xml.replace(xml.find(from), from.size(), to);
  };
  const std::string plain = UIListSnippet(4);
  const std::string noHeight = edit(plain, "<element height=\"20\"", "<element");
  const std::string badHeight = edit(plain, "<element height=\"20\"", "<element height=\"0.5\"");
  const std::string noElement = edit(plain, "<element height=\"20\" width=\"180\" y=\"3\" />", "");
  const std::string tooLow = edit(plain, "height=\"100\"", "height=\"19\"");
  const std::vector<Case> cases = {
      {noElement, "?UIList::SetDefaults(): missing tag 'element'"},
      {UIListSnippet(4, "", "next"), "?UIList::SetDefaults(): missing tag 'prev'"},
      {UIListSnippet(4, "", "prev"), "?UIList::SetDefaults(): missing tag 'next'"},
      {noHeight, "?UIList::ProcessSubElement(): missing attribute 'height' for tag 'element'"},
      {badHeight, "?UIList::ProcessSubElement(): invalid element height '0.5'"},
      {tooLow, "UIList::SetDefaults(): Not enough space for elements."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    console.Clear();
    EXPECT_EQ(LoadList(c.xml), nullptr);
    EXPECT_EQ(Printed(), (std::vector<std::string>{c.line}));
  }
  // A slider alone is enough; the list's own elementHeight makes the template's height optional.
  console.Clear();
  EXPECT_NE(LoadList(UIListSnippet(4, "", "slider")), nullptr);
  GuilabTestList* list = LoadList(edit(noHeight, "items=", "elementHeight=\"25\" items="));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetRowCount(), 4);
  EXPECT_TRUE(Printed().empty());
}

TEST_F(UILists, ASecondElementTagReplacesTheFirstWithAWarning) {
  std::string xml = UIListSnippet(4);
  xml.replace(xml.find("<prev"), 0, "<element height=\"50\" />");
  GuilabTestList* list = LoadList(xml);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"!UIList::ProcessSubElement(): duplicate tag 'element'"}));
  // The height came from the first tag.
  EXPECT_EQ(list->GetRowCount(), 5);
  // The rows come from the second tag, which gives no width.
  EXPECT_FLOAT_EQ(list->GetRow(0)->GetWidth(), 3024.0f);
}

// ---------------------------------------------------------------------------------------------
// Scroll text

TEST_F(UIScrollTexts, LinesThatFitStackFromTheTopWithTheSliderAsleep) {
  auto* scroll = Load<UITrvScrollText>(UIScrollSnippet("linespace=\"6\""));
  ASSERT_NE(scroll, nullptr);
  EXPECT_TRUE(scroll->GetSlider()->IsSleeping());
  scroll->AddLine(u"First", BLColor(255, 255, 0, 255));
  scroll->AddLine(u"Second", BLColor(255, 255, 255, 255));
  ASSERT_EQ(scroll->GetLineCount(), 2);
  const float h = scroll->GetLine(0)->GetWrappedHeight();
  ASSERT_GT(h, 0.0f);
  EXPECT_FLOAT_EQ(scroll->GetLine(0)->GetTransform().mOffsetY, 0.0f);
  EXPECT_FLOAT_EQ(scroll->GetLine(1)->GetTransform().mOffsetY, h + 6.0f);
  EXPECT_FLOAT_EQ(scroll->GetContentHeight(), 2.0f * h + 6.0f);
  EXPECT_LT(scroll->GetOverflow(), 0.0f);
  EXPECT_FALSE(scroll->CanScroll());
  EXPECT_TRUE(scroll->GetSlider()->IsSleeping());
  EXPECT_FLOAT_EQ(scroll->GetContent()->GetTransform().mOffsetY, 0.0f);
  EXPECT_EQ(scroll->GetLine(0)->GetText(), BLWString(u"First"));
  EXPECT_EQ(scroll->GetLine(0)->GetTextColor(), BLColor(255, 255, 0, 255));
}

TEST_F(UIScrollTexts, TheLineLimitDropsTheOldest) {
  struct Case {
    int limit;
    std::vector<const char16_t*> kept;
  };
  // "maxnumlines" N keeps N - 1 lines before the newest arrives; 1 keeps the newest alone.
  const std::vector<Case> cases = {
      {3, {u"c", u"d"}},
      {1, {u"d"}},
      {0, {u"a", u"b", u"c", u"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    auto* scroll = Load<UITrvScrollText>(UIScrollSnippet("maxnumlines=\"" + std::to_string(c.limit) + "\""));
    ASSERT_NE(scroll, nullptr);
    for (const char16_t* text : {u"a", u"b", u"c", u"d"}) scroll->AddLine(text, BLColor(255, 255, 255, 255));
    ASSERT_EQ(scroll->GetLineCount(), static_cast<int>(c.kept.size()));
    EXPECT_EQ(scroll->GetContent()->GetChildCount(), static_cast<int>(c.kept.size()));
    float y = 0.0f;
    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      UIStaticText* line = scroll->GetLine(static_cast<int>(i));
      EXPECT_EQ(line->GetText(), BLWString(c.kept[i]));
      EXPECT_FLOAT_EQ(line->GetTransform().mOffsetY, y) << i;
      y += line->GetWrappedHeight() + 4.0f;
    }
    UIDeleteElement(scroll);
  }
}

TEST_F(UIScrollTexts, TheNewestLineIsShownAtTheBottom) {
  auto* scroll = Load<UITrvScrollText>(UIScrollSnippet());
  ASSERT_NE(scroll, nullptr);
  for (int i = 0; i < 20; ++i) scroll->AddLine(BLWString(("Line " + std::to_string(i)).c_str()), BLColor(255, 255, 255, 255));
  ASSERT_TRUE(scroll->CanScroll());
  EXPECT_FALSE(scroll->GetSlider()->IsSleeping());
  EXPECT_FLOAT_EQ(scroll->GetSlider()->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(scroll->GetOverflow(), scroll->GetContentHeight() - 100.0f);
  // The newest line ends at the window's bottom edge, the first is above the window.
  UITransform newest;
  scroll->GetLine(19)->GetAbsoluteTransform(newest);
  const float bottom = newest.mAnchorY + newest.mOffsetY + scroll->GetLine(19)->GetWrappedHeight();
  EXPECT_NEAR(bottom, 300.0f + 100.0f, 0.01f);
  UITransform first;
  scroll->GetLine(0)->GetAbsoluteTransform(first);
  EXPECT_LT(first.mAnchorY + first.mOffsetY, 300.0f);
  // The knob's length follows the visible share unless it is fixed.
  UISlider* slider = scroll->GetSlider();
  EXPECT_NEAR(slider->GetKnobHeight(), std::max(8.0f, slider->GetExtent() * 100.0f / scroll->GetContentHeight()), 0.01f);

  // Dragging the slider to the top scrolls the content there on the next draw.
  scroll->GetSlider()->SetValue(0.0f, true);
  Frame();
  EXPECT_FLOAT_EQ(scroll->GetContent()->GetTransform().mOffsetY, 0.0f);
  // Cleared, lines that fit start at the top again.
  scroll->Clear();
  EXPECT_EQ(scroll->GetLineCount(), 0);
  scroll->ScrollTo(1.0f);
  scroll->AddLine(u"Alone", BLColor(255, 255, 255, 255));
  EXPECT_FLOAT_EQ(scroll->GetContent()->GetTransform().mOffsetY, 0.0f);
  EXPECT_TRUE(scroll->GetSlider()->IsSleeping());
}

TEST_F(UIScrollTexts, TheWheelOverTheTextIsTaken) {
  auto* scroll = Load<UITrvScrollText>(UIScrollSnippet());
  ASSERT_NE(scroll, nullptr);
  auto* other = new UIBox();
  other->SetRect(0, 0, 10, 10);
  window->AddChild(other);
  scroll->AddLine(u"Short", BLColor(255, 255, 255, 255));
  // Without overflow: taken, nothing moves; over another element it passes on.
  EXPECT_TRUE(Wheel(kUIEventWheelDown, scroll->GetLine(0)));
  EXPECT_FLOAT_EQ(scroll->GetContent()->GetTransform().mOffsetY, 0.0f);
  EXPECT_FLOAT_EQ(scroll->GetSlider()->GetValue(), 0.0f);
  EXPECT_FALSE(Wheel(kUIEventWheelDown, other));
  EXPECT_FALSE(Wheel(kUIEventWheelUp, nullptr));

  for (int i = 0; i < 20; ++i) scroll->AddLine(u"More", BLColor(255, 255, 255, 255));
  ASSERT_TRUE(scroll->CanScroll());
  // Up by a twentieth from the bottom, then down past the end stays at the end.
  EXPECT_TRUE(Wheel(kUIEventWheelUp, scroll->GetTextWindow()));
  EXPECT_NEAR(scroll->GetSlider()->GetValue(), 0.95f, 1e-5f);
  EXPECT_NEAR(scroll->GetContent()->GetTransform().mOffsetY, -0.95f * scroll->GetOverflow(), 1e-3f);
  EXPECT_TRUE(Wheel(kUIEventWheelDown, scroll));
  EXPECT_TRUE(Wheel(kUIEventWheelDown, scroll->GetSlider()));
  EXPECT_FLOAT_EQ(scroll->GetSlider()->GetValue(), 1.0f);
  EXPECT_FALSE(Wheel(kUIEventWheelUp, other));
  EXPECT_FLOAT_EQ(scroll->GetSlider()->GetValue(), 1.0f);
}

TEST_F(UIScrollTexts, AMissingPartFailsWithItsLine) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"texttemplate slider", "UITrvScrollText('scroll'): 'textwindow' missing"},
      {"textwindow slider", "UITrvScrollText('scroll'): 'texttemplate' missing"},
      {"textwindow texttemplate", "UITrvScrollText('scroll'): 'slider' missing"},
  };
  for (const auto& [parts, line] : cases) {
    SCOPED_TRACE(parts);
    console.Clear();
    EXPECT_EQ(Load<UITrvScrollText>(UIScrollSnippet("", parts)), nullptr);
    EXPECT_EQ(Printed(), (std::vector<std::string>{line}));
  }
  // A second template replaces the first after a line.
  console.Clear();
  std::string twice = UIScrollSnippet();
  twice.replace(twice.find("<slider"), 0,
                "<texttemplate><StaticText id=\"big\" font=\"base:Fonts/arial_12_bold\" width=\"280\" /></texttemplate>");
  auto* scroll = Load<UITrvScrollText>(twice);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"UITrvScrollText('scroll'): multiple texttemplates defined"}));
  scroll->AddTextId(u"ID_GUI_TEST_NOT_IN_ANY_TABLE");
  ASSERT_EQ(scroll->GetLineCount(), 1);
  EXPECT_EQ(scroll->GetLine(0)->GetId(), BLString("big"));
  EXPECT_EQ(scroll->GetLine(0)->GetText(), BLWString(u"ID_GUI_TEST_NOT_IN_ANY_TABLE"));
  EXPECT_EQ(scroll->GetLine(0)->GetTextColor(), BLColor(255, 255, 255, 255));
}

TEST_F(UIScrollTexts, ALineThatFailsToLoadIsDeleted) {
  // A template without a font: every line fails to load; it is deleted (the leak checker sees
  // a line that is only detached), and nothing is added.
  auto* scroll = Load<UITrvScrollText>(UIScrollSnippet("", "textwindow texttemplate slider", ""));
  ASSERT_NE(scroll, nullptr);
  console.Clear();
  scroll->AddLine(u"Lost", BLColor(255, 255, 255, 255));
  EXPECT_EQ(scroll->GetLineCount(), 0);
  EXPECT_EQ(scroll->GetContent()->GetChildCount(), 0);
  EXPECT_FLOAT_EQ(scroll->GetContentHeight(), 0.0f);
  EXPECT_EQ(Printed(), (std::vector<std::string>{"UIStaticText: No font defined for 'line'"}));
}

}  // namespace
