// Parsed documents keep their nodes in the document's arena: the tree must behave as one built
// on the heap under every edit (texts that grow, removed nodes and attributes, clones that
// outlive the document, loading again). Also the two input shapes that
// once took quadratic time, nested platform blocks and very many attributes on one element, read
// at full size with the right answer.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

std::vector<std::u16string> ChildNames(const BLXmlNode* node) {
  std::vector<std::u16string> names;
  for (const BLXmlNode* n = node->FirstChild(); n != nullptr; n = n->NextSibling()) names.push_back(ToU16(n->GetValueText()));
  return names;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// ---- edits of a parsed tree ---------------------------------------------------------------------

const char kDocument[] =
    "<?xml version=\"1.0\"?>\n<root a=\"1\" b=\"two\">\n  <!-- note -->\n  <child name=\"x\">text &amp; more</child>\n"
    "  <other/>\n</root>\n";

TEST(XmlArena, EditsOfParsedNodesBehaveAsOnTheHeap) {
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, kDocument));
  BLXmlElement* root = doc.FirstChildElement("root");
  ASSERT_NE(root, nullptr);
  BLXmlElement* child = root->FirstChildElement("child");
  ASSERT_NE(child, nullptr);

  // Shorter and longer texts than the ones read.
  child->SetValue("c");
  root->FirstChild()->SetValue(u"a much longer comment than the one that was read from the bytes");
  child->SetAttribute("name", "a value far longer than the parsed one");
  child->FirstChild()->SetValue("short");
  root->SetAttribute("b", 2);
  root->SetAttribute("added", "new");
  root->RemoveAttribute("a");
  ASSERT_TRUE(root->RemoveChild(root->FirstChildElement("other")));

  // The same tree read from text.
  BLXmlDocument expected;
  ASSERT_TRUE(LoadBytes(expected,
                        "<?xml version=\"1.0\"?><root b=\"2\" added=\"new\">"
                        "<!--a much longer comment than the one that was read from the bytes-->"
                        "<c name=\"a value far longer than the parsed one\">short</c></root>"));
  EXPECT_EQ(Printed(doc), Printed(expected));

  // A clone lives on the heap and outlives the document it came from.
  std::unique_ptr<BLXmlNode> clone(root->Clone());
  ASSERT_NE(clone, nullptr);
  const std::u16string before = Printed(*clone);
  doc.Clear();
  EXPECT_EQ(Printed(*clone), before);
}

TEST(XmlArena, NamesReadManyTimesChangeOneAtATime) {
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, "<r><item k=\"1\"/><item k=\"2\"/><item k=\"3\"/></r>"));
  BLXmlElement* first = doc.FirstChildElement("r")->FirstChildElement("item");
  ASSERT_NE(first, nullptr);
  BLXmlElement* second = first->NextSiblingElement();
  // A shorter and a longer name, an appended character, a renamed attribute.
  first->SetValue("it");
  second->SetValue("item_renamed");
  second->FirstAttribute()->SetName(u"key");
  BLXmlString grown = second->NextSiblingElement()->Value();
  grown.AppendChar(u'!');
  EXPECT_EQ(ChildNames(doc.FirstChildElement("r")), (std::vector<std::u16string>{u"it", u"item_renamed", u"item"}));
  EXPECT_EQ(ToU16(first->FirstAttribute()->Name()), u"k");
  EXPECT_EQ(ToU16(second->NextSiblingElement()->FirstAttribute()->Name()), u"k");
  EXPECT_EQ(ToU16(grown), u"item!");
}

TEST(XmlArena, LoadingAgainAndParsingMoreKeepEveryTree) {
  BLXmlDocument doc;
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(LoadBytes(doc, kDocument)) << round;
    EXPECT_EQ(ChildNames(doc.FirstChildElement("root")), (std::vector<std::u16string>{u" note ", u"child", u"other"}));
  }
  // Parse appends to what the document holds; both parts stay readable.
  doc.Parse(u"<second k=\"v\"/>");
  ASSERT_FALSE(doc.HasError());
  EXPECT_EQ(ChildNames(&doc), (std::vector<std::u16string>{u"", u"root", u"second"}));
  EXPECT_EQ(ToU16(doc.FirstChildElement("second")->Attribute("k")), u"v");

  // A node linked by hand next to parsed nodes, and an element parsed outside any document.
  doc.LinkEndChild(new BLXmlElement("manual"));
  auto* loose = new BLXmlElement("loose");
  ASSERT_NE(loose->Parse(u"<loose x=\"1\"><in/></loose>"), nullptr);
  doc.FirstChildElement("root")->LinkEndChild(loose);
  EXPECT_EQ(ChildNames(&doc).back(), u"manual");
  EXPECT_EQ(ToU16(loose->Attribute("x")), u"1");
  ASSERT_TRUE(doc.FirstChildElement("root")->RemoveChild(loose));
}

TEST(XmlArena, AReadTextMovedOutOfItsNodeStaysValid) {
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, "<e v=\"value\">body</e>"));
  BLXmlString copy = doc.FirstChildElement("e")->Value();
  BLXmlString attribute;
  attribute.Assign(doc.FirstChildElement("e")->FirstAttribute()->ValueString());
  doc.Clear();
  EXPECT_EQ(ToU16(copy), u"e");
  EXPECT_EQ(ToU16(attribute), u"value");
}

// Texts read inside a document are stored in its arena (names shared between nodes), texts read
// by an element outside any document on the heap: both give the same tree, and the arena's
// texts never change each other when one node is edited.
TEST(XmlArena, TextsReadIntoTheArenaMatchTextsReadOnTheHeap) {
  const char16_t* cases[] = {
      u"<e a=\"x &amp; y\" b='single' c=unquoted>one  two\n three</e>",
      u"<e>&#x48;&#x1F600;&lt;&gt;&quot;&apos;&amp &unknown;</e>",
      u"<e n=\"\"><!-- c  o --><e n=\"v\">   </e><e n=\"v\">t</e></e>",
      u"<e><f>&#x20AC;\u00e4</f><F>same name, other case</F><f/></e>",
  };
  for (const char16_t* text : cases) {
    BLXmlDocument doc;
    ASSERT_TRUE(ParseText(doc, text));
    const BLXmlElement* inDocument = doc.FirstChildElement();
    ASSERT_NE(inDocument, nullptr);
    BLXmlElement loose("e");
    ASSERT_NE(loose.Parse(text), nullptr);
    EXPECT_EQ(Printed(*inDocument), Printed(loose)) << ToU16(text).size();
  }

  // Every "f" and every "v" below shows one shared text; renaming and revaluing one node
  // leaves the others as they were read.
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<r><f k=\"v\"/><f k=\"v\"/><f k=\"v\">v</f></r>"));
  BLXmlElement* first = doc.FirstChildElement("r")->FirstChildElement("f");
  first->SetValue("g");
  first->SetAttribute("k", "w");
  BLXmlDocument expected;
  ASSERT_TRUE(ParseText(expected, u"<r><g k=\"w\"/><f k=\"v\"/><f k=\"v\">v</f></r>"));
  EXPECT_EQ(Printed(*doc.FirstChildElement("r")), Printed(*expected.FirstChildElement("r")));
}

// ---- platform blocks, nested and sequential -----------------------------------------------------

struct BlockCase {
  const char* label;
  std::u16string text;
  std::vector<std::u16string> rootChildren;
};

TEST(XmlArena, PlatformBlockEndsFollowTheCountingRule) {
  const BlockCase cases[] = {
      // An "<IF>" inside the block opens a level, so the block ends at the second end tag.
      {"opening inside", u"<r><IF platform=\"WINDOWS\"><a/><IF><b/></IF><c/></IF><d/></r>",
       {u"IF", u"a", u"IF", u"c", u"d"}},
      {"opening inside, dropped", u"<r><IF platform=\"MAC\"><a/><IF><b/></IF><c/></IF><d/></r>", {u"IF", u"d"}},
      {"one after another",
       u"<r><IF platform=\"WINDOWS\"><a/></IF><IF platform=\"MAC\"><b/></IF><IF platform=\"windows\"><c/></if></r>",
       {u"IF", u"a", u"IF", u"IF", u"c"}},
      // Block start tags do not open a level: every block ends at the first end tag.
      {"nested starts, one end", u"<r><IF platform=\"WINDOWS\"><a/><IF platform=\"WINDOWS\"><b/></IF><c/></r>",
       {u"IF", u"a", u"IF", u"b", u"c"}},
  };
  for (const BlockCase& c : cases) {
    BLXmlDocument doc;
    ASSERT_TRUE(ParseText(doc, c.text)) << c.label << ": " << Show(doc.GetErrorText());
    EXPECT_EQ(ChildNames(doc.FirstChildElement("r")), c.rootChildren) << c.label;
  }
}

// ---- the shapes that once took quadratic time, at 1 MB -----------------------------------------

constexpr std::size_t kHostileBytes = 1 << 20;

TEST(XmlArena, OneMegabyteOfNestedPlatformBlocks) {
  // Every block starts inside the one before; the single end tag closes them all, so their
  // contents follow one another as children of the root.
  std::string text = "<r>";
  int blocks = 0;
  while (text.size() < kHostileBytes) {
    text += "<IF platform=\"WINDOWS\"><e n=\"" + std::to_string(blocks) + "\"/>";
    ++blocks;
  }
  text += "</IF></r>";
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, text)) << Show(doc.GetErrorText());
  const BLXmlElement* root = doc.FirstChildElement("r");
  ASSERT_NE(root, nullptr);
  int count = 0;
  int elements = 0;
  for (const BLXmlNode* n = root->FirstChild(); n != nullptr; n = n->NextSibling(), ++count) {
    const std::u16string expected = count % 2 == 0 ? u"IF" : u"e";
    ASSERT_EQ(ToU16(n->GetValueText()), expected) << count;
    if (count % 2 == 1) {
      ASSERT_EQ(ToU16(n->ToElement()->Attribute("n")), Widen(std::to_string(elements))) << count;
      ++elements;
    } else {
      ASSERT_EQ(n->FirstChild(), nullptr);
    }
  }
  EXPECT_EQ(count, 2 * blocks);
}

TEST(XmlArena, OneMegabyteOfAttributesOnOneElement) {
  // Distinct names, with every 97th attribute repeating an earlier name in upper case: a
  // repeated name keeps its place and takes the last value.
  std::string text = "<r";
  std::vector<std::string> names;
  std::map<std::string, std::string> values;
  int written = 0;
  while (text.size() < kHostileBytes) {
    if (written % 97 == 96) {
      const std::string& target = names[names.size() / 2];
      const std::string value = "again" + std::to_string(written);
      text += " A" + target.substr(1) + "=\"" + value + "\"";
      values[target] = value;
    } else {
      names.push_back("a" + std::to_string(written));
      values[names.back()] = std::to_string(written);
      text += " " + names.back() + "=\"" + values[names.back()] + "\"";
    }
    ++written;
  }
  text += "/>";
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, text)) << Show(doc.GetErrorText());
  const BLXmlElement* root = doc.FirstChildElement("r");
  ASSERT_NE(root, nullptr);
  std::size_t index = 0;
  for (const BLXmlAttribute* a = root->FirstAttribute(); a != nullptr; a = a->Next(), ++index) {
    ASSERT_LT(index, names.size());
    ASSERT_EQ(ToU16(a->Name()), Widen(names[index])) << index;
    ASSERT_EQ(ToU16(a->Value()), Widen(values[names[index]])) << names[index];
  }
  EXPECT_EQ(index, names.size());
}

}  // namespace
