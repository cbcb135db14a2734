// Parsed documents keep their nodes in the document's arena: the tree must behave as one built
// on the heap under every edit (texts that grow, removed nodes and attributes, clones that
// outlive the document, loading again). Also the two input shapes that
// once took quadratic time, nested platform blocks and very many attributes on one element, read
// at full size with the right answer.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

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

// A parsed tree nobody changed goes with its arena at once; every kind of change (a value set,
// an attribute set, added or read again, a node linked, inserted, replaced or parsed into)
// must still leave the tree right and free all it holds when the document loads again or is
// destroyed (the leak checker sees any text or node left behind).
TEST(XmlArena, EveryKindOfEditIsFreedWithTheTree) {
  const std::string base = "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><d/></r>";
  struct Case {
    const char* name;
    std::function<void(BLXmlDocument&, BLXmlElement&)> edit;
    const char* expected;
  };
  const Case cases[] = {
      {"element renamed", [](BLXmlDocument&, BLXmlElement& r) { r.FirstChildElement("c")->SetValue("k"); },
       "<r a=\"1\" b=\"zwei\"><k n=\"x\">text</k><d/></r>"},
      {"text changed", [](BLXmlDocument&, BLXmlElement& r) { r.FirstChildElement("c")->FirstChild()->SetValue(u"neu"); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">neu</c><d/></r>"},
      {"attribute value", [](BLXmlDocument&, BLXmlElement& r) { r.FirstAttribute()->SetValue(u"9"); },
       "<r a=\"9\" b=\"zwei\"><c n=\"x\">text</c><d/></r>"},
      {"attribute number", [](BLXmlDocument&, BLXmlElement& r) { r.FirstAttribute()->SetIntValue(42); },
       "<r a=\"42\" b=\"zwei\"><c n=\"x\">text</c><d/></r>"},
      {"attribute fraction", [](BLXmlDocument&, BLXmlElement& r) { r.LastAttribute()->SetDoubleValue(0.5); },
       "<r a=\"1\" b=\"0.500000\"><c n=\"x\">text</c><d/></r>"},
      {"attribute renamed", [](BLXmlDocument&, BLXmlElement& r) { r.FirstAttribute()->SetName(u"z"); },
       "<r z=\"1\" b=\"zwei\"><c n=\"x\">text</c><d/></r>"},
      {"attribute set", [](BLXmlDocument&, BLXmlElement& r) { r.SetAttribute("b", "drei"); },
       "<r a=\"1\" b=\"drei\"><c n=\"x\">text</c><d/></r>"},
      {"attribute added", [](BLXmlDocument&, BLXmlElement& r) { r.SetAttribute("c", 7); },
       "<r a=\"1\" b=\"zwei\" c=\"7\"><c n=\"x\">text</c><d/></r>"},
      {"attribute read again", [](BLXmlDocument&, BLXmlElement& r) { r.FirstAttribute()->Parse(u"q=\"w\""); },
       "<r q=\"w\" b=\"zwei\"><c n=\"x\">text</c><d/></r>"},
      {"child linked", [](BLXmlDocument&, BLXmlElement& r) { r.LinkEndChild(new BLXmlElement("e")); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><d/><e/></r>"},
      {"clone inserted", [](BLXmlDocument&, BLXmlElement& r) { r.InsertEndChild(*r.FirstChildElement("c")); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><d/><c n=\"x\">text</c></r>"},
      {"inserted before",
       [](BLXmlDocument&, BLXmlElement& r) { r.InsertBeforeChild(r.FirstChildElement("d"), BLXmlElement("e")); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><e/><d/></r>"},
      {"inserted after",
       [](BLXmlDocument&, BLXmlElement& r) { r.InsertAfterChild(r.FirstChildElement("c"), BLXmlText(u"t")); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c>t<d/></r>"},
      {"replaced", [](BLXmlDocument&, BLXmlElement& r) { r.ReplaceChild(r.FirstChildElement("d"), BLXmlComment(u"x")); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><!--x--></r>"},
      {"parsed into", [](BLXmlDocument&, BLXmlElement& r) { r.FirstChildElement("d")->Parse(u"<d><f g=\"h\"/></d>"); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><d><f g=\"h\"/></d></r>"},
      {"node at the top", [](BLXmlDocument& doc, BLXmlElement&) { doc.LinkEndChild(new BLXmlElement("top")); },
       "<r a=\"1\" b=\"zwei\"><c n=\"x\">text</c><d/></r><top/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BLXmlDocument expected;
    ASSERT_TRUE(LoadBytes(expected, c.expected));
    BLXmlDocument doc;
    ASSERT_TRUE(LoadBytes(doc, base));
    BLXmlElement* root = doc.FirstChildElement("r");
    ASSERT_NE(root, nullptr);
    c.edit(doc, *root);
    EXPECT_EQ(Printed(doc), Printed(expected));
    // Loading again frees the edited tree; the document is then destroyed with an edited tree.
    BLXmlDocument fresh;
    ASSERT_TRUE(LoadBytes(fresh, base));
    ASSERT_TRUE(LoadBytes(doc, base));
    EXPECT_EQ(Printed(doc), Printed(fresh));
    root = doc.FirstChildElement("r");
    ASSERT_NE(root, nullptr);
    c.edit(doc, *root);
  }

  // A node linked by hand before the first parse stays in the tree the parse adds to and is
  // freed with it.
  BLXmlDocument doc;
  doc.LinkEndChild(new BLXmlElement("manual"));
  doc.Parse(u"<p k=\"v\"/>");
  ASSERT_FALSE(doc.HasError());
  EXPECT_EQ(ChildNames(&doc), (std::vector<std::u16string>{u"manual", u"p"}));
}

// Texts of an 8-bit document are kept as bytes until they are asked for: every use of such a
// text (reading, comparing, searching, copying, appending, assigning) sees the characters of
// its bytes, also for the bytes from 0x80 on and for a text longer than a block of the arena.
TEST(XmlArena, TextsKeptAsBytesReadAsTheirCharacters) {
  const std::string big(100000, 'q');
  const std::string bytes = "<r a=\"Stra\xDF" "e \x80" "5\" b=\"Stra\xDF" "E \x80" "5\" c=\"" + big +
                            "\" d=unquoted>Gr\xFC\xDF" "e an alle</r>";
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, bytes));
  const BLXmlElement* root = doc.FirstChildElement("r");
  ASSERT_NE(root, nullptr);
  const BLXmlAttribute* a = root->FirstAttribute();
  ASSERT_NE(a, nullptr);
  const BLXmlAttribute* b = a->Next();
  ASSERT_NE(b, nullptr);
  const BLXmlAttribute* c = b->Next();
  ASSERT_NE(c, nullptr);
  const BLXmlAttribute* d = c->Next();
  ASSERT_NE(d, nullptr);

  // Comparisons and searches before any text was asked for.
  EXPECT_TRUE(a->ValueString().EqualsNoCase(b->ValueString()));  // A to Z only: "e" and "E"
  EXPECT_FALSE(a->ValueString().LessNoCase(b->ValueString()));
  EXPECT_EQ(a->ValueString().Find(u'\u20AC', 0), 7);
  EXPECT_EQ(a->ValueString().GetLength(), 9u);
  EXPECT_EQ(a->ValueString().GetCapacity(), 0u);
  EXPECT_EQ(c->ValueString().GetLength(), big.size());

  // Copies, appends and assignments.
  BLXmlString copy = root->FirstChild()->Value();
  BLXmlString appended(b->ValueString());
  appended.AppendChar(u'!');
  BLXmlString joined;
  joined.Append(a->ValueString());
  joined.Append(d->ValueString());
  BLXmlString assigned;
  assigned.Assign(d->ValueString());

  EXPECT_EQ(ToU16(a->Value()), u"Stra\u00DFe \u20AC" u"5");
  EXPECT_EQ(ToU16(c->Value()), std::u16string(big.begin(), big.end()));
  EXPECT_EQ(ToU16(root->FirstChild()->GetValueText()), u"Gr\u00FC\u00DF" u"e an alle");
  doc.Clear();
  EXPECT_EQ(ToU16(copy), u"Gr\u00FC\u00DF" u"e an alle");
  EXPECT_EQ(ToU16(appended), u"Stra\u00DF" u"E \u20AC" u"5!");
  EXPECT_EQ(ToU16(joined), u"Stra\u00DFe \u20AC" u"5unquoted");
  EXPECT_EQ(ToU16(assigned), u"unquoted");

  // The same document read from UTF-16 prints the same.
  BLXmlDocument narrow;
  ASSERT_TRUE(LoadBytes(narrow, bytes));
  std::u16string wide;
  for (unsigned char byte : bytes) wide.push_back(byte == 0x80 ? u'\u20AC' : static_cast<char16_t>(byte));
  BLXmlDocument widened;
  ASSERT_TRUE(LoadBytes(widened, Utf16Le(wide, true)));
  EXPECT_EQ(Printed(narrow), Printed(widened));
}

// Freed arenas leave their blocks to the next documents of the same thread; the blocks go back
// when the thread ends, and a document destroyed after that (here one destroyed with the
// program's static objects, after the main thread's own data) frees its blocks at once. The
// leak checker sees any block left behind.
TEST(XmlArena, BlocksKeptForTheNextDocumentsGoBackWithTheirThread) {
  std::string big = "<r>";
  for (int i = 0; big.size() < 300000; ++i) big += "<e a=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</e>";
  big += "</r>";
  auto readSome = [&big] {
    for (int round = 0; round < 3; ++round) {
      BLXmlDocument doc;
      ASSERT_TRUE(LoadBytes(doc, big));
      ASSERT_NE(doc.FirstChildElement("r"), nullptr);
      EXPECT_EQ(ToU16(doc.FirstChildElement("r")->LastChild()->FirstChild()->GetValueText()).substr(0, 5), u"text ");
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(readSome);
  for (std::thread& thread : threads) thread.join();
  readSome();

  static BLXmlDocument lastOne;
  ASSERT_TRUE(LoadBytes(lastOne, big));
  BLXmlDocument kept;
  ASSERT_TRUE(LoadBytes(kept, big));
  BLXmlArena::ReleaseCachedBlocks();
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

// An 8-bit document is read in its arena and its strings show their names and texts where they
// stand; a document longer than a page finds its arena from any text in it, while documents of
// other threads are read, kept and freed at the same time. Every value and text is checked
// after the other documents of its thread were freed.
TEST(XmlArena, LargeDocumentsShowTheirTextsInPlaceOnEveryThread) {
  auto make = [](int tag) {
    std::string s = "<r>";
    for (int i = 0; s.size() < 300000; ++i) {
      s += "<e n=\"v" + std::to_string(tag) + "_" + std::to_string(i) + "\">t &amp; " + std::to_string(i) + "</e>";
    }
    return s + "</r>";
  };
  auto check = [](const BLXmlDocument& doc, int tag) {
    const BLXmlElement* root = doc.FirstChildElement("r");
    if (root == nullptr) return false;
    int i = 0;
    for (const BLXmlElement* e = root->FirstChildElement("E"); e != nullptr; e = e->NextSiblingElement("e"), ++i) {
      const std::string n = "v" + std::to_string(tag) + "_" + std::to_string(i);
      const std::string t = "t & " + std::to_string(i);
      if (ToU16(e->Attribute("n")) != std::u16string(n.begin(), n.end())) return false;
      if (e->FirstChild() == nullptr || ToU16(e->FirstChild()->GetValueText()) != std::u16string(t.begin(), t.end())) {
        return false;
      }
    }
    return i > 1000;
  };
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      auto first = std::make_unique<BLXmlDocument>();
      auto second = std::make_unique<BLXmlDocument>();
      BLXmlDocument third;
      const std::string a = make(3 * t), b = make(3 * t + 1), c = make(3 * t + 2);
      if (!LoadBytes(*first, a) || !LoadBytes(*second, b) || !LoadBytes(third, c)) return;
      first.reset();
      const bool secondGood = check(*second, 3 * t + 1);
      second.reset();
      if (secondGood && check(third, 3 * t + 2)) ++good;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good.load(), 4);
}
