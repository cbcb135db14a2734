// The 8-bit reader: a Windows-1252 file is parsed from its bytes, and must give exactly the tree
// and the error that parsing its text widened to UTF-16 gives, for every rule of the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/codepage.h"
#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

// Every node with its type, value, attributes and declaration fields, one line each.
void Dump(const BLXmlNode* node, int depth, std::u16string& out) {
  for (const BLXmlNode* n = node->FirstChild(); n != nullptr; n = n->NextSibling()) {
    out += std::u16string(static_cast<std::size_t>(depth), u' ') + static_cast<char16_t>(u'0' + n->Type()) + u"[" +
           ToU16(n->GetValueText()) + u"]";
    if (const BLXmlElement* e = n->ToElement()) {
      for (const BLXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
        out += u" " + ToU16(a->Name()) + u"=[" + ToU16(a->Value()) + u"]";
      }
    }
    if (const BLXmlDeclaration* d = n->ToDeclaration()) {
      out += u" v=[" + ToU16(d->Version()) + u"] e=[" + ToU16(d->Encoding()) + u"] s=[" + ToU16(d->Standalone()) + u"]";
    }
    out += u"\n";
    Dump(n, depth + 1, out);
  }
}

struct Outcome {
  bool ok = false;
  int code = 0;
  std::u16string tree;
};

Outcome FromBytes(const std::string& bytes) {
  BLXmlDocument doc;
  Outcome o;
  o.ok = doc.LoadBytes(bytes.data(), bytes.size());
  o.code = doc.GetErrorCode();
  Dump(&doc, 0, o.tree);
  return o;
}

// The reference: the bytes widened character by character and parsed as UTF-16 text.
Outcome FromWidened(const std::string& bytes) {
  std::u16string text;
  for (char c : bytes) {
    if (c == 0) break;
    text.push_back(BLAnsiToWide(c));
  }
  BLXmlDocument doc;
  Outcome o;
  o.ok = ParseText(doc, text);
  o.code = doc.GetErrorCode();
  Dump(&doc, 0, o.tree);
  return o;
}

void ExpectSameAsWidened(const std::string& bytes) {
  const Outcome narrow = FromBytes(bytes);
  const Outcome wide = FromWidened(bytes);
  EXPECT_EQ(narrow.ok, wide.ok);
  EXPECT_EQ(narrow.code, wide.code);
  EXPECT_EQ(Show(narrow.tree), Show(wide.tree));
}

// Documents over every rule of the reader, in 8-bit text; bytes from 0x80 on included (the euro
// sign 0x80 and the letters of names 0xE9, 0xC4, 0x8A).
const char* const kDocuments[] = {
    // Well-formed trees, names and their case, text condensing, entities and references.
    "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<root a='1' b=\"x&amp;y\" c=bare>\n  <child/>\n</root>",
    "<Root><Child_1 x-y:z=\"1\"></cHILD_1></rOOT>",
    "<_\xE9l\xE9ment2 \xC4\x8A=\"\x80\"/>",
    "<e v=\"  x \r\n y \">   a \r\n    b   </e>",
    "<e>one two  three\tfour\n five </e>",
    "<e> single </e>",
    "<e>a b c</e>",
    "<e>\xE9t\xE9 \x80 \xA0 \xFF</e>",
    "<e v=\"&amp;&lt;&gt;&quot;&apos;&#x41;&#x20AC;&#x1F600;&AMP;&foo;&#x;&#65;&\">&amp; &#x41; & x</e>",
    "<e>&#x4", "<e v='&am", "<e>&",
    "<r>\n  <a/>\n  &#x20;\n  <b/> tail </r>",
    "<e a=\"1\" b='it\"s' A=\"2\" c=bare d = \"sp\"/>",
    "<e v=x/>",
    "<a/>trailing <b/> text",
    "no markup at all",
    // Declarations, comments, unknown tags.
    "<?xml version=\"1.0\" encoding='UTF-16' standalone=\"yes\" ?>\n<!DOCTYPE root>\n<!-- a &lt; b\n c -->\n<root/>",
    "<?xml version=\"1>0\" encoding=\"a>b\"?><a/>",
    "<?xml junk version=\"1.0\"?><a/>",
    "<?XML version=\"1.0\"?><a/>",
    "<?xml version=\"1.0\"", "<?xml version=\"1.0?>", "<?xml version='1.0' encoding=\"x>",
    "<a><!-- c --><!--x-- -- ->--></a>",
    "<!DOCTYPE x", "<!-- never closed", "<!-- x --",
    // Malformed elements and attributes.
    "<a.b/>", "<a b>", "<a b=\"c>", "<a", "<abc", "<a>", "<a>  \n ", "<a><b/>", "<a>text",
    "<r><a.b/></r>", "<a ", "<a b=\"c\"", "<a b=c", "<a/ >", "<a></b>", "<a></a >", "<a></a",
    "<!--c--><root><a/><b x=\"1\"/><c",
    // Platform blocks: matching, other platforms, case, nesting, closed, malformed.
    "<root><IF platform=\"WINDOWS\"><inner a=\"1\"/></IF><after/></root>",
    "<root><IF platform=\"XBOX\"><inner/><deeper><x/></deeper></IF><after/></root>",
    "<r><if Platform=\"windows\">hello <b/></if> <c/></r>",
    "<IF platform=\"WINDOWS\"><a/></IF><IF platform=\"PS2\"><b/></IF><c/>",
    "<r><IF x=\"1\" platform=\"PS2\"><a/></IF></r>",
    "<r><IF platform=\"WINDOWS\"><IF platform=\"PS2\"><x/></IF><y/></IF><z/></r>",
    "<r><IF platform=\"PS2\"><IF platform=\"WINDOWS\"><x/></IF><y/></IF><z/></r>",
    "<r><IF platform=\"WINDOWS\"/><a/></r>",
    "<r><IF platform=\"WINDOWS\"><a/></r>",
    "<r><IF platform=\"WINDOWS\" x=\"1\"><a/></IF></r>",
    "<r><IF platform=\"MAC\"><a/>",
    "<r><IF platform=\"WINDOWS\">text IF> more</IF></r>",
    "<r>if> <IF platform=\"WINDOWS\"><a/></iF></r>",
    // Texts decoded over the bytes they were read from: characters with a byte and without one
    // (then read on as UTF-16 from there), white space made by a reference at the start of a
    // text, empty and entity-only values, comments with and without entities.
    "<r>&#x20;a</r>", "<r>&#x20;</r>", "<r> &#x9; <a/></r>", "<r>&#x20;&#x20;<a/>&#xA0;</r>",
    "<e>ab &amp; c &#x2603; d  e &lt;f</e>", "<e>&#x2603;</e>", "<e>x\t &#xE9;&#x20AC;&#x81; y</e>",
    "<e v=\"x &#x2603; &amp; y\" w='&#x20AC;&#xFF;' z=\"&amp;\" a=\"\" b=''/>",
    "<e v=\"&#x2603;\"/>", "<e v=\"a&amp;b\" v=\"c\" V='&lt;'/>",
    "<r><!-- a - b -- c --><!-- &amp; &#x2603; --><!----></r>",
    // End tags equal up to a point, then differing in case (ASCII and not) or in a character;
    // references cut after their second character.
    "<Abc></aBC>", "<abc></abd>", "<abc></ab>", "<abc></abcd>", "<r\xE9></R\xC9>", "<r\xE9></r\xE8>",
    "<e v=\"&a &ap &q &l\">&g&gt</e>", "<r><!--&-&--&amp;--></r>",
    // Repeated names ignoring case: starting with a letter from 0x80 on, among names of one
    // length, and the last of twenty.
    "<e \xE9" "a=\"1\" \xC9" "A=\"2\" ab=\"3\" AB=\"4\" ba=\"5\" Ab=\"6\"/>",
    // ... and ending alike or not: the same first letters with other last ones, last letters from
    // 0x80 on.
    "<e ab=\"1\" aB=\"2\" ac=\"3\" Xy=\"4\" xY=\"5\" xz=\"6\" a\xE9=\"7\" A\xC9=\"8\" a\x8A=\"9\" A\x9A=\"10\"/>",
    // One document over two lines (the parentheses tell the compiler the two literals are one).
    ("<e a0=\"0\" a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\" a9=\"9\" b0=\"0\" "
     "b1=\"1\" b2=\"2\" b3=\"3\" b4=\"4\" b5=\"5\" b6=\"6\" b7=\"7\" b8=\"8\" A0=\"x\"/>"),
};

TEST(XmlNarrowReader, EveryDocumentGivesTheTreeOfItsWidenedText) {
  for (const char* document : kDocuments) {
    SCOPED_TRACE(document);
    ExpectSameAsWidened(document);
  }
}

// Every prefix of a rich document, cut anywhere, reads the same both ways (and within the
// bytes: the sanitizers check the reads).
TEST(XmlNarrowReader, EveryTruncationGivesTheSameOutcome) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"x\"?>\n<!DOCTYPE d>\n<!-- note &amp; -->\n"
      "<root a='1' b=\"&lt;&#x41;&#x1F600;\" c=plain \xE9t\xE9=\"\x80\">\n  <IF platform=\"WINDOWS\">\n    <w/>\n  </IF>\n"
      "  <IF platform=\"MAC\"><m/></IF>\n  text &quot;x&quot; &#x0A;  two  words \n  <e/>\n</root>\n";
  for (std::size_t n = 1; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    ExpectSameAsWidened(text.substr(0, n));
  }
}

// Decoded texts, values and comments long enough to be copied sixteen bytes at a time: white
// space to condense (runs, tabs, a blank before a control byte, a blank at the end), control
// bytes, references and bytes from 0x80 on, at every place in and around a group of sixteen.
TEST(XmlNarrowReader, LongDecodedTextsReadTheSameAtEveryOffset) {
  const char* const pieces[] = {"  ", "\t", " \t", " \x01", "\x01 ", "\x01", "&amp;", " &lt; ", "\xE9 \x80\xFF",
                                "\n\n  ", " "};
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (const char* piece : pieces) {
    for (std::size_t before = 0; before < 40; ++before) {
      for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{20}}) {
        const std::string middle = letters.substr(0, before) + piece + letters.substr(before, after);
        SCOPED_TRACE(middle);
        // The reference at the start makes each one decoded rather than shown as it stands.
        ExpectSameAsWidened("<e>&amp;" + middle + "</e>");
        ExpectSameAsWidened("<r><e>&amp;" + middle + "</e><f/>" + middle + "<g/></r>");
        ExpectSameAsWidened("<e v=\"&amp;" + middle + "\" w='" + middle + "&lt;'/>");
        ExpectSameAsWidened("<r><!--&amp;" + middle + "--></r>");
      }
    }
  }
}

// Many platform blocks, short and long, nested and not, matching and not: the first ones are
// found by scanning ahead of the reader, the rest from the listing the reader makes once the
// scans have passed their share of the text (the switch falls inside a long block); both read
// as the widened text does.
TEST(XmlNarrowReader, ManyPlatformBlocksReadTheSameAsTheirWidenedText) {
  const char* const blocks[] = {
      "<IF platform=\"WINDOWS\"><a n=\"1\"/></IF>",
      "<IF platform=\"PS2\"><b/><deeper><x/></deeper></IF>",
      "<if Platform=\"windows\">hello <b/></if> <c/>",
      "<IF platform=\"WINDOWS\"><IF><x/></IF><y/></IF><z/>",
      "<IF platform=\"PS2\"><IF></IF><y/></IF><z/>",
      "<IF platform=\"WINDOWS\"/><a/>",
      "<Iff a=\"1\">text</Iff><iF platform=\"WINDOWS\">&amp; <d/></If>",
  };
  std::string longContent;
  while (longContent.size() < (40u << 10)) longContent += "<f a=\"1\">t &lt; u</f>";
  std::string text = "<r>";
  for (std::size_t i = 0; text.size() < (600u << 10); ++i) {
    text += blocks[i % std::size(blocks)];
    if (i % 50 == 49) text += std::string(i % 100 == 49 ? "<IF platform=\"WINDOWS\">" : "<IF platform=\"MAC\">") + longContent + "</IF>";
  }
  text += "</r>";
  EXPECT_TRUE(FromBytes(text).ok);
  ExpectSameAsWidened(text);
}

// The bytes end at the first zero byte, and a text that starts with one is empty.
TEST(XmlNarrowReader, TheTextEndsAtTheFirstZeroByte) {
  ExpectSameAsWidened(std::string("<a/>\0<b/>", 9));
  BLXmlDocument doc;
  EXPECT_FALSE(doc.LoadBytes("\0<a/>", 5));
  EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorDocumentEmpty);
  EXPECT_EQ(doc.FirstChild(), nullptr);
}

}  // namespace
