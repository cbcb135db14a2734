// The XML document tree: navigation by name, tree editing, cloning and the attribute interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

// Elements appear with their tag name, texts and comments with their content, so one list shows
// the order of mixed children.
std::vector<std::u16string> Names(const BLXmlNode& node) {
  std::vector<std::u16string> names;
  for (const BLXmlNode* n = node.FirstChild(); n != nullptr; n = n->NextSibling()) names.push_back(ToU16(n->GetValueText()));
  return names;
}

// A fixture with the document <root><a/>text<B/><!--c--><a/><b/></root>.
class XmlTree : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, which is why the tests use root without
  // checking it again.
  void SetUp() override {
    ASSERT_TRUE(ParseText(doc, u"<root><a i=\"1\"/>text<B/><!--c--><a i=\"2\"/><b/></root>"));
    root = doc.FirstChildElement("root");
    ASSERT_NE(root, nullptr);
  }

  BLXmlDocument doc;
  // Points into the tree held by doc. gtest builds a new fixture for each test, so edits in one
  // test do not reach the next.
  BLXmlElement* root = nullptr;
};

TEST_F(XmlTree, NavigationByNameIgnoresCase) {
  BLXmlNode* firstA = root->FirstChild("A");
  BLXmlNode* lastA = root->LastChild(u"a");
  ASSERT_NE(firstA, nullptr);
  ASSERT_NE(lastA, nullptr);
  EXPECT_NE(firstA, lastA);
  EXPECT_EQ(ToU16(firstA->ToElement()->Attribute("i")), u"1");
  EXPECT_EQ(ToU16(lastA->ToElement()->Attribute("i")), u"2");
  EXPECT_EQ(firstA->NextSibling("a"), lastA);
  EXPECT_EQ(lastA->PreviousSibling(u"A"), firstA);
  EXPECT_EQ(firstA->PreviousSibling("a"), nullptr);
  EXPECT_EQ(root->FirstChild("missing"), nullptr);
  EXPECT_EQ(root->FirstChild(""), nullptr);  // an empty name matches nothing

  // Element-only steps skip the text and the comment.
  BLXmlElement* e = root->FirstChildElement();
  std::vector<std::u16string> elements;
  for (; e != nullptr; e = e->NextSiblingElement()) elements.push_back(ToU16(e->GetValueText()));
  EXPECT_EQ(elements, (std::vector<std::u16string>{u"a", u"B", u"a", u"b"}));
  // With case ignored, "b" finds B, which comes before the element b.
  EXPECT_EQ(root->FirstChildElement("b"), root->FirstChild("B"));
  // The search starts behind the node it is called on, so it passes over the comment and the
  // second a and ends at b, the last child.
  EXPECT_EQ(root->FirstChildElement("b")->NextSiblingElement(u"B"), root->LastChild());

  // Iteration over all children and over the children of one name.
  int all = 0;
  // Null starts the iteration, and each call takes the child returned before it. The six are a,
  // the text, B, the comment, a and b.
  for (BLXmlNode* n = root->IterateChildren(nullptr); n != nullptr; n = root->IterateChildren(n)) ++all;
  EXPECT_EQ(all, 6);
  int named = 0;
  for (BLXmlNode* n = root->IterateChildren(u"a", nullptr); n != nullptr; n = root->IterateChildren(u"a", n)) ++named;
  EXPECT_EQ(named, 2);

  EXPECT_EQ(firstA->GetDocument(), &doc);
  EXPECT_EQ(doc.GetDocument(), &doc);
  EXPECT_EQ(firstA->Parent(), root);
  // An element outside a tree has no parent chain that leads to a document.
  BLXmlElement loose("x");
  EXPECT_EQ(loose.GetDocument(), nullptr);
}

TEST_F(XmlTree, EditingLinksClonesAndRefusesStrangers) {
  BLXmlElement added("added");
  BLXmlNode* a = root->FirstChild("a");
  BLXmlNode* before = root->InsertBeforeChild(a, added);
  ASSERT_NE(before, nullptr);
  EXPECT_NE(before, &added);  // a clone; the caller keeps its own node
  EXPECT_EQ(before->Parent(), root);
  EXPECT_EQ(root->FirstChild(), before);
  // The temporary dies at the end of this statement, so the tree can only hold a clone of it. The
  // returned pointer is the way to reach that clone.
  BLXmlNode* after = root->InsertAfterChild(root->LastChild(), BLXmlElement("tail"));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(root->LastChild(), after);
  BLXmlNode* replaced = root->ReplaceChild(root->FirstChild("B"), BLXmlElement("newB"));
  ASSERT_NE(replaced, nullptr);
  // The lookup compares the node's value whatever its kind, so "text" finds the text node by its
  // content.
  EXPECT_TRUE(root->RemoveChild(root->FirstChild("text")));
  // From a, text, B, c, a, b: added goes in front, tail at the end, newB takes the place of B and
  // the text is gone, which leaves seven.
  EXPECT_EQ(Names(*root), (std::vector<std::u16string>{u"added", u"a", u"newB", u"c", u"a", u"b", u"tail"}));

  // Children of another node, and null, are refused.
  BLXmlElement other("other");
  BLXmlNode* stranger = other.LinkEndChild(new BLXmlElement("s"));
  EXPECT_EQ(root->InsertBeforeChild(stranger, added), nullptr);
  EXPECT_EQ(root->InsertAfterChild(nullptr, added), nullptr);
  EXPECT_EQ(root->ReplaceChild(stranger, added), nullptr);
  EXPECT_FALSE(root->RemoveChild(stranger));
  EXPECT_FALSE(root->RemoveChild(nullptr));
  // The refused calls must not have unlinked the node from its real parent either.
  EXPECT_EQ(other.FirstChild(), stranger);

  // The links stay consistent in both directions.
  std::vector<BLXmlNode*> forward;
  for (BLXmlNode* n = root->FirstChild(); n != nullptr; n = n->NextSibling()) forward.push_back(n);
  std::vector<BLXmlNode*> backward;
  // Inserting at the front turns the backward walk into document order, so the two lists are equal
  // only if the previous links mirror the next links.
  for (BLXmlNode* n = root->LastChild(); n != nullptr; n = n->PreviousSibling()) backward.insert(backward.begin(), n);
  EXPECT_EQ(forward, backward);

  root->Clear();
  // Both ends are checked, since a stale last link would not show in a walk from the front.
  EXPECT_EQ(root->FirstChild(), nullptr);
  EXPECT_EQ(root->LastChild(), nullptr);
  EXPECT_EQ(root->FirstChildElement(), nullptr);
}

TEST_F(XmlTree, CloneIsDeepAndIndependent) {
  // Sets the error state by hand, so that the document has an error and a complete tree at the
  // same time.
  doc.SetError(kBLXmlErrorReadingEndTag);
  BLXmlNode* copy = doc.Clone();
  ASSERT_NE(copy, nullptr);
  BLXmlDocument* clone = copy->ToDocument();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Printed(*clone), Printed(doc));
  // The error flag and text are copied, the code is not.
  EXPECT_TRUE(clone->HasError());
  EXPECT_EQ(ToU16(clone->GetErrorText()), u"Error reading end tag.");
  EXPECT_EQ(clone->GetErrorCode(), kBLXmlNoError);
  // Changing the original leaves the clone alone.
  root->FirstChildElement("a")->SetAttribute("i", "changed");
  EXPECT_EQ(ToU16(clone->FirstChildElement("root")->FirstChildElement("a")->Attribute("i")), u"1");
  // The caller owns what Clone returns. The variable clone is the same object under another type,
  // so one delete is enough.
  delete copy;

  BLXmlDeclaration decl(u"1.0", u"e", u"s");
  BLXmlNode* declCopy = decl.Clone();
  ASSERT_NE(declCopy->ToDeclaration(), nullptr);
  EXPECT_EQ(ToU16(declCopy->ToDeclaration()->Encoding()), u"e");
  delete declCopy;
}

TEST(XmlAttributes, ValuesNumbersAndRemoval) {
  BLXmlElement e("e");
  e.SetAttribute("n", 42);
  e.SetAttribute("neg", -7);
  e.SetAttribute("s", "text");
  e.SetAttribute(u"w", u"\u00E9");
  // Only the value changes: the attribute keeps its place and its first spelling, so
  // FirstAttribute still reports n and the list does not grow.
  e.SetAttribute("N", u"43");  // same name in another case: replaced in place
  int value = -1;
  EXPECT_EQ(ToU16(e.Attribute("n", &value)), u"43");
  EXPECT_EQ(value, 43);
  EXPECT_EQ(e.Attribute("missing", &value), nullptr);
  // A missing attribute sets the number to 0 instead of leaving the 43 of the call before.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ToU16(e.Attribute(u"W")), u"\u00E9");
  EXPECT_EQ(ToU16(e.FirstAttribute()->Name()), u"n");

  struct Case {
    const char16_t* text;
    int integer;
    double number;
  };
  // Both readings skip leading blanks and stop at the first character that does not fit. The
  // integer reading of "1e3" stops at the e and gives 1, while the double reading takes the
  // exponent and gives 1000. Integers out of range are held at the limits of int.
  const Case cases[] = {
      {u"", 0, 0.0},        {u"12", 12, 12.0},       {u"  -3xyz", -3, -3.0}, {u"+5", 5, 5.0},
      {u"2.75", 2, 2.75},   {u"1e3", 1, 1000.0},     {u"abc", 0, 0.0},
      {u"99999999999", 2147483647, 99999999999.0},  {u"-99999999999", -2147483647 - 1, -99999999999.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.text));
    BLXmlAttribute a(u"x", c.text);
    EXPECT_EQ(a.IntValue(), c.integer);
    EXPECT_DOUBLE_EQ(a.DoubleValue(), c.number);
  }

  BLXmlAttribute a(u"x", u"");
  a.SetIntValue(-12);
  EXPECT_EQ(ToU16(a.Value()), u"-12");
  a.SetDoubleValue(1.5);
  // Doubles are written with six decimals, as printf does with %f.
  EXPECT_EQ(ToU16(a.Value()), u"1.500000");

  e.RemoveAttribute("S");
  EXPECT_EQ(e.Attribute("s"), nullptr);
  std::vector<std::u16string> names;
  for (BLXmlAttribute* at = e.FirstAttribute(); at != nullptr; at = at->Next()) names.push_back(ToU16(at->Name()));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"n", u"neg", u"w"}));
  names.clear();
  for (BLXmlAttribute* at = e.LastAttribute(); at != nullptr; at = at->Previous()) names.push_back(ToU16(at->Name()));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"w", u"neg", u"n"}));
  e.RemoveAttribute("n");
  e.RemoveAttribute("neg");
  e.RemoveAttribute("w");
  // The second removal finds nothing and must leave the emptied list intact.
  e.RemoveAttribute("w");
  EXPECT_EQ(e.FirstAttribute(), nullptr);
  EXPECT_EQ(e.LastAttribute(), nullptr);
}

TEST(XmlAttributes, ParsedAlone) {
  BLXmlAttribute a;
  bool windows = false;
  const char16_t* text = u"platform=\"Windows\" rest";
  const char16_t* end = a.Parse(text, &windows);
  ASSERT_NE(end, nullptr);
  // Parse returns the position just behind the closing quote, so the caller can go on from there.
  EXPECT_EQ(*end, u' ');
  EXPECT_TRUE(windows);
  EXPECT_EQ(ToU16(a.Value()), u"Windows");
  // The flag is still true from the first call, so the false below shows that Parse also resets
  // it.
  EXPECT_NE(a.Parse(u"platform = \"WINDOWS\"", &windows), nullptr);
  EXPECT_FALSE(windows);  // only directly after the name
  EXPECT_EQ(a.Parse(u"   "), nullptr);
  // A name cannot begin with a digit.
  EXPECT_EQ(a.Parse(u"1a=\"x\""), nullptr);
  EXPECT_EQ(a.Parse(nullptr), nullptr);
}

TEST(XmlText, BlankAndNodeParsedAlone) {
  EXPECT_TRUE(BLXmlText(u"").Blank());
  EXPECT_TRUE(BLXmlText(u" \t\r\n").Blank());
  EXPECT_FALSE(BLXmlText(u" x ").Blank());

  // A node parsed without a document records no error anywhere.
  BLXmlElement e("e");
  // The end tag of a arrives while b is still open, so the parse fails and returns null.
  EXPECT_EQ(e.Parse(u"<a><b></a>"), nullptr);
  const char16_t* text = u"<a x='1'><b/></a> tail";
  // The same element is parsed again after the failure and takes its name from the new text. The
  // result points behind the end tag, with the blank before "tail" kept.
  const char16_t* end = e.Parse(text);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(ToU16(end), u" tail");
  EXPECT_EQ(ToU16(e.GetValueText()), u"a");
}

}  // namespace
