// The XML reader: encoding detection, the parse rules, platform blocks and the error codes, and
// bounded reading of truncated and hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

// ---- encodings --------------------------------------------------------------------------------

struct EncodingCase {
  const char* label;
  std::string bytes;
};

// The same document in every encoding the reader takes: the value é (0xE9) and the euro sign,
// which is 0x80 in Windows-1252 and U+20AC in UTF-16.
std::vector<EncodingCase> EncodingCases() {
  const std::u16string text = u"<root v=\"\u00E9\u20AC\"><child/></root>";
  return {
      {"UTF-16LE with mark", Utf16Le(text, true)},
      {"UTF-16BE with mark", Utf16Be(text, true)},
      {"UTF-16LE without mark", Utf16Le(text, false)},
      {"UTF-16BE without mark", Utf16Be(text, false)},
      {"8-bit Windows-1252", std::string("<root v=\"\xE9\x80\"><child/></root>")},
      {"UTF-16LE with mark and white space first", Utf16Le(u"\r\n  " + text, true)},
      {"UTF-16LE without mark, white space first", Utf16Le(u" \n" + text, false)},
      // A file whose last byte was cut in half keeps the complete characters.
      {"UTF-16LE with mark and a dangling byte", Utf16Le(text, true) + std::string("\x20", 1)},
  };
}

TEST(XmlReaderEncoding, EveryEncodingReadsTheSameDocument) {
  for (const EncodingCase& c : EncodingCases()) {
    SCOPED_TRACE(c.label);
    BLXmlDocument doc;
    ASSERT_TRUE(LoadBytes(doc, c.bytes)) << Show(doc.GetErrorText());
    BLXmlElement* root = doc.FirstChildElement("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ToU16(root->Attribute("v")), u"\u00E9\u20AC");
    EXPECT_NE(root->FirstChildElement("child"), nullptr);
    EXPECT_EQ(root->NextSibling(), nullptr);
  }
}

TEST(XmlReaderEncoding, EightBitTextEndsAtTheFirstZeroByte) {
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, std::string("<a/>\0<b/>", 9)));
  EXPECT_NE(doc.FirstChildElement("a"), nullptr);
  EXPECT_EQ(doc.FirstChildElement("b"), nullptr);
}

TEST(XmlReaderEncoding, UnicodeTextEndsAtTheFirstZeroCharacter) {
  BLXmlDocument doc;
  ASSERT_TRUE(LoadBytes(doc, Utf16Le(std::u16string(u"<a/>\0<b/>", 9), true)));
  EXPECT_NE(doc.FirstChildElement("a"), nullptr);
  EXPECT_EQ(doc.FirstChildElement("b"), nullptr);
}

TEST(XmlReaderEncoding, EmptyMarkOnlyAndBlankFiles) {
  BLXmlDocument doc;
  // An empty file fails without an error.
  EXPECT_FALSE(doc.LoadBytes("", 0));
  EXPECT_FALSE(doc.HasError());
  // A lone byte-order mark, in either order, is an empty document.
  for (const std::string& mark : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
    EXPECT_FALSE(LoadBytes(doc, mark));
    EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorDocumentEmpty);
    EXPECT_EQ(ToU16(doc.GetErrorText()), u"Error document empty.");
  }
  // White space only loads with no nodes and no error.
  EXPECT_TRUE(LoadBytes(doc, " \r\n\t "));
  EXPECT_EQ(doc.FirstChild(), nullptr);
  EXPECT_TRUE(LoadBytes(doc, Utf16Le(u"  \n", true)));
  EXPECT_EQ(doc.FirstChild(), nullptr);
}

TEST(XmlReaderEncoding, LoadingAgainReplacesTheTreeAndTheError) {
  BLXmlDocument doc;
  EXPECT_FALSE(LoadBytes(doc, "<a>"));
  EXPECT_TRUE(doc.HasError());
  EXPECT_TRUE(LoadBytes(doc, "<b/>"));
  EXPECT_FALSE(doc.HasError());
  EXPECT_EQ(doc.FirstChildElement("a"), nullptr);
  EXPECT_NE(doc.FirstChildElement("b"), nullptr);
}

// ---- error codes ------------------------------------------------------------------------------

TEST(XmlReaderErrors, ErrorTextsOfEveryCode) {
  const char16_t* expected[] = {
      u"No error", u"Error", u"Failed to open file", u"Memory allocation failed.",
      u"Error parsing Element.", u"Failed to read Element name", u"Error reading Element value.",
      u"Error reading Attributes.", u"Error: empty tag.", u"Error reading end tag.",
      u"Error parsing Unknown.", u"Error parsing Comment.", u"Error parsing Declaration.",
      u"Error document empty.",
  };
  for (int code = 0; code < kBLXmlErrorCount; ++code) EXPECT_EQ(ToU16(BLXmlErrorText(code)), expected[code]);
  EXPECT_EQ(ToU16(BLXmlErrorText(99)), u"Error");
  EXPECT_EQ(ToU16(BLXmlErrorText(-1)), u"Error");
}

struct ErrorCase {
  const char16_t* text;
  int code;
};

TEST(XmlReaderErrors, EachMalformedTextRecordsItsCode) {
  const ErrorCase cases[] = {
      // A dotted name ends at the full stop; the rest is no attribute.
      {u"<a.b/>", kBLXmlErrorParsingElement},
      {u"<a b>", kBLXmlErrorParsingElement},
      {u"<a b=\"c>", kBLXmlErrorParsingElement},  // the value never ends
      {u"<a", kBLXmlErrorReadingElementName},
      {u"<abc", kBLXmlErrorReadingElementName},
      {u"<a>", kBLXmlErrorReadingElementValue},
      {u"<a>  \n ", kBLXmlErrorReadingElementValue},
      {u"<a><b/>", kBLXmlErrorReadingElementValue},
      {u"<a>text", kBLXmlErrorReadingElementValue},
      {u"<a><b></b>  ", kBLXmlErrorReadingElementValue},
      // A failing child's code is replaced by the element's.
      {u"<r><a.b/></r>", kBLXmlErrorReadingElementValue},
      {u"<a ", kBLXmlErrorReadingAttributes},
      {u"<a b=\"c\"", kBLXmlErrorReadingAttributes},
      {u"<a b=c", kBLXmlErrorReadingAttributes},
      {u"<a/ >", kBLXmlErrorEmptyTag},
      {u"<a></b>", kBLXmlErrorReadingEndTag},
      {u"<a></a >", kBLXmlErrorReadingEndTag},
      {u"<a></a", kBLXmlErrorReadingEndTag},
      {u"<!DOCTYPE x", kBLXmlErrorParsingUnknown},
      {u"<!-- never closed", kBLXmlErrorParsingComment},
      {u"<!-- x --", kBLXmlErrorParsingComment},
      {u"<?xml version=\"1.0\"", kBLXmlErrorParsingDeclaration},
      {u"<?xml version=\"1.0?>", kBLXmlErrorParsingDeclaration},
      {u"", kBLXmlErrorDocumentEmpty},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(Show(c.text));
    BLXmlDocument doc;
    EXPECT_FALSE(ParseText(doc, c.text));
    EXPECT_TRUE(doc.HasError());
    EXPECT_EQ(doc.GetErrorCode(), c.code);
    EXPECT_EQ(ToU16(doc.GetErrorText()), ToU16(BLXmlErrorText(c.code)));
  }
}

TEST(XmlReaderErrors, NodesBeforeTheFailureStayLinked) {
  BLXmlDocument doc;
  EXPECT_FALSE(ParseText(doc, u"<!--c--><root><a/><b x=\"1\"/><c"));
  // The comment and the failed root are linked; the root keeps the children read so far.
  ASSERT_NE(doc.FirstChild(), nullptr);
  EXPECT_EQ(doc.FirstChild()->Type(), BLXmlNode::COMMENT);
  BLXmlElement* root = doc.FirstChildElement("root");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root->FirstChildElement("a"), nullptr);
  ASSERT_NE(root->FirstChildElement("b"), nullptr);
  EXPECT_EQ(ToU16(root->FirstChildElement("b")->Attribute("x")), u"1");
}

TEST(XmlReaderErrors, DocumentLevelTextEndsTheParseQuietly) {
  BLXmlDocument doc;
  EXPECT_TRUE(ParseText(doc, u"<a/>trailing <b/> text"));
  EXPECT_NE(doc.FirstChildElement("a"), nullptr);
  EXPECT_EQ(doc.FirstChildElement("b"), nullptr);
  EXPECT_TRUE(ParseText(doc, u"no markup at all"));
  EXPECT_EQ(doc.FirstChild(), nullptr);
}

// Every prefix of a document fails cleanly or parses: nothing reads past the end of the text
// (the sanitizers check the reads), and a prefix that cuts an element records an error.
TEST(XmlReaderErrors, EveryTruncationFailsCleanly) {
  const std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"x\"?>\n<!DOCTYPE d>\n<!-- note &amp; -->\n"
      u"<root a='1' b=\"&lt;&#x41;&#x1F600;\" c=plain>\n  <IF platform=\"WINDOWS\">\n    <w/>\n  </IF>\n"
      u"  <IF platform=\"MAC\"><m/></IF>\n  text &quot;x&quot; &#x0A;\n  <e/>\n</root>\n";
  BLXmlDocument whole;
  ASSERT_TRUE(ParseText(whole, text)) << Show(whole.GetErrorText());
  const std::size_t rootStart = text.find(u"<root");
  const std::size_t rootEnd = text.find(u"</root>") + 7;
  for (std::size_t n = 0; n < text.size(); ++n) {
    const std::u16string prefix = text.substr(0, n);
    BLXmlDocument doc;
    const bool ok = ParseText(doc, prefix);
    // A cut inside the root element is an error; after it only white space is missing.
    if (n > rootStart && n < rootEnd) {
      EXPECT_FALSE(ok) << "prefix of " << n << " characters: " << Show(prefix);
    } else if (n >= rootEnd) {
      EXPECT_TRUE(ok) << n;
    }
  }
  // The same over bytes, for every encoding detection path.
  const std::string bytes = Utf16Le(text, true);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    BLXmlDocument doc;
    doc.LoadBytes(bytes.data(), n);
  }
  std::string narrow;
  for (char16_t c : text) narrow.push_back(static_cast<char>(c));
  for (std::size_t n = 0; n < narrow.size(); ++n) {
    BLXmlDocument doc;
    doc.LoadBytes(narrow.data(), n);
  }
}

TEST(XmlReaderErrors, NestingDeeperThanTheLimitIsRefused) {
  std::u16string deep;
  for (int i = 0; i < 100000; ++i) deep += u"<a>";
  BLXmlDocument doc;
  EXPECT_FALSE(ParseText(doc, deep));
  EXPECT_TRUE(doc.HasError());

  std::u16string allowed;
  for (int i = 0; i < kBLXmlMaxDepth; ++i) allowed += u"<a>";
  for (int i = 0; i < kBLXmlMaxDepth; ++i) allowed += u"</a>";
  EXPECT_TRUE(ParseText(doc, allowed)) << Show(doc.GetErrorText());
  std::u16string tooDeep = u"<a>" + allowed + u"</a>";
  EXPECT_FALSE(ParseText(doc, tooDeep));
  // The innermost element fails; the elements around it report a failed content.
  EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorReadingElementValue);
}

// ---- parse rules ------------------------------------------------------------------------------

TEST(XmlReaderRules, TextIsCondensedAndAttributeValuesKeepEveryCharacter) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<e v=\"  x \r\n y \">   a \r\n    b   </e>"));
  BLXmlElement* e = doc.FirstChildElement("e");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->FirstChild(), nullptr);
  ASSERT_EQ(e->FirstChild()->Type(), BLXmlNode::TEXT);
  EXPECT_EQ(ToU16(e->FirstChild()->GetValueText()), u"a b");
  EXPECT_EQ(ToU16(e->Attribute("v")), u"  x \r\n y ");
}

TEST(XmlReaderRules, EntitiesAndCharacterReferences) {
  struct Case {
    const char16_t* encoded;
    std::u16string decoded;
  };
  const Case cases[] = {
      {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
      {u"&#x41;", u"A"},
      {u"&#x0041;", u"A"},           // the whole reference up to its semicolon
      {u"&#x20AC;", u"\u20AC"},
      {u"&#x1F600;", u"\U0001F600"},  // beyond 0xFFFF: a surrogate pair
      {u"&#x01;&#x0A;", u"\x01\n"},
      {u"&AMP;", u"&AMP;"},          // entities match with their case
      {u"&foo;", u"&foo;"},          // an unknown entity stays as it is
      {u"&#x;", u"&#x;"},
      {u"&#xZZ;", u"&#xZZ;"},
      {u"&#x41", u"&#x41"},          // no semicolon
      {u"&#x0000000041;", u"&#x0000000041;"},  // too many digits
      {u"&#x110000;", u"&#x110000;"},         // beyond Unicode
      {u"&#x0;", u"&#x0;"},
      {u"&#65;", u"&#65;"},          // decimal references are not read
      {u"a & b", u"a & b"},
      {u"&", u"&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.encoded));
    BLXmlDocument doc;
    const std::u16string attribute = u"<e v=\"" + std::u16string(c.encoded) + u"\">" + c.encoded + u"</e>";
    ASSERT_TRUE(ParseText(doc, attribute)) << Show(doc.GetErrorText());
    BLXmlElement* e = doc.FirstChildElement("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ToU16(e->Attribute("v")), c.decoded);
    ASSERT_NE(e->FirstChild(), nullptr);
    EXPECT_EQ(ToU16(e->FirstChild()->GetValueText()), c.decoded);
  }
}

TEST(XmlReaderRules, ReferenceAtTheVeryEndIsNotReadPast) {
  // Texts that end inside a reference: the reader stops at the end and reports the cut.
  for (const char16_t* text : {u"<e>&#x4", u"<e>&#x", u"<e>&#", u"<e>&", u"<e v='&#x4", u"<e v='&am"}) {
    BLXmlDocument doc;
    EXPECT_FALSE(ParseText(doc, text)) << Show(text);
  }
}

TEST(XmlReaderRules, NamesCaseAndMarkers) {
  BLXmlDocument doc;
  // An end tag that differs only in case closes its element.
  ASSERT_TRUE(ParseText(doc, u"<Root><Child_1 x-y:z=\"1\"></cHILD_1></rOOT>"));
  BLXmlElement* root = doc.FirstChildElement("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ToU16(root->GetValueText()), u"Root");
  BLXmlElement* child = root->FirstChildElement(u"CHILD_1");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(ToU16(child->Attribute("X-Y:Z")), u"1");

  // "<?XML" in capitals is no declaration but an unknown node.
  ASSERT_TRUE(ParseText(doc, u"<?XML version=\"1.0\"?><a/>"));
  ASSERT_NE(doc.FirstChild(), nullptr);
  EXPECT_EQ(doc.FirstChild()->Type(), BLXmlNode::UNKNOWN);
  EXPECT_EQ(ToU16(doc.FirstChild()->GetValueText()), u"?XML version=\"1.0\"?");

  // Names may begin with an underscore or a letter of any script, and hold digits.
  ASSERT_TRUE(ParseText(doc, u"<_\u00E9l\u00E9ment2 \u0434\u0430=\"1\"/>"));
  ASSERT_NE(doc.FirstChildElement(), nullptr);
  EXPECT_EQ(ToU16(doc.FirstChildElement()->GetValueText()), u"_\u00E9l\u00E9ment2");

  // A comment marker is compared ignoring case after its first character.
  ASSERT_TRUE(ParseText(doc, u"<a><!-- c --></a>"));
  ASSERT_NE(doc.FirstChildElement("a")->FirstChild(), nullptr);
  EXPECT_EQ(doc.FirstChildElement("a")->FirstChild()->Type(), BLXmlNode::COMMENT);
  EXPECT_EQ(ToU16(doc.FirstChildElement("a")->FirstChild()->GetValueText()), u" c ");
}

TEST(XmlReaderRules, DeclarationCommentAndUnknownNodes) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<?xml version=\"1.0\" encoding='UTF-16' standalone=\"yes\" ?>\n"
                             u"<!DOCTYPE root>\n<!-- a &lt; b\n c -->\n<root/>"));
  BLXmlNode* node = doc.FirstChild();
  ASSERT_NE(node, nullptr);
  BLXmlDeclaration* decl = node->ToDeclaration();
  ASSERT_NE(decl, nullptr);
  EXPECT_EQ(ToU16(decl->Version()), u"1.0");
  EXPECT_EQ(ToU16(decl->Encoding()), u"UTF-16");
  EXPECT_EQ(ToU16(decl->Standalone()), u"yes");
  node = node->NextSibling();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Type(), BLXmlNode::UNKNOWN);
  EXPECT_EQ(ToU16(node->GetValueText()), u"!DOCTYPE root");
  node = node->NextSibling();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Type(), BLXmlNode::COMMENT);
  EXPECT_EQ(ToU16(node->GetValueText()), u" a < b\n c ");
  node = node->NextSibling();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Type(), BLXmlNode::ELEMENT);
}

TEST(XmlReaderRules, AttributesRepeatedUnquotedAndQuoted) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<e a=\"1\" b='it\"s' A=\"2\" c=bare d = \"sp\"/>"));
  BLXmlElement* e = doc.FirstChildElement("e");
  ASSERT_NE(e, nullptr);
  // A repeated name keeps its first position and takes the last value.
  BLXmlAttribute* a = e->FirstAttribute();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ToU16(a->Name()), u"a");
  EXPECT_EQ(ToU16(a->Value()), u"2");
  a = a->Next();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ToU16(a->Value()), u"it\"s");
  EXPECT_EQ(ToU16(e->Attribute("c")), u"bare");
  EXPECT_EQ(ToU16(e->Attribute("d")), u"sp");
  EXPECT_EQ(e->LastAttribute()->Next(), nullptr);
  EXPECT_EQ(e->FirstAttribute()->Previous(), nullptr);

  // An unquoted value ends at a slash, so the tag still closes.
  ASSERT_TRUE(ParseText(doc, u"<e v=x/>"));
  EXPECT_EQ(ToU16(doc.FirstChildElement("e")->Attribute("v")), u"x");
}

TEST(XmlReaderRules, BlankTextBetweenChildrenIsDropped) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<r>\n  <a/>\n  &#x20;\n  <b/> tail </r>"));
  BLXmlElement* r = doc.FirstChildElement("r");
  ASSERT_NE(r, nullptr);
  std::vector<std::u16string> seen;
  for (BLXmlNode* n = r->FirstChild(); n != nullptr; n = n->NextSibling()) seen.push_back(ToU16(n->GetValueText()));
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"a", u"b", u"tail"}));
}

// ---- platform blocks --------------------------------------------------------------------------

TEST(XmlReaderPlatform, MatchingBlockKeepsItsContentAsSiblings) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<root><IF platform=\"WINDOWS\"><inner a=\"1\"/></IF><after/></root>"))
      << Show(doc.GetErrorText());
  BLXmlElement* root = doc.FirstChildElement("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ChildNames(root), (std::vector<std::u16string>{u"IF", u"inner", u"after"}));
  BLXmlElement* block = root->FirstChildElement("IF");
  EXPECT_EQ(block->FirstChild(), nullptr);
  EXPECT_EQ(ToU16(block->Attribute("platform")), u"WINDOWS");
}

TEST(XmlReaderPlatform, OtherPlatformsDropTheirContent) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<root><IF platform=\"XBOX\"><inner/><deeper><x/></deeper></IF><after/></root>"))
      << Show(doc.GetErrorText());
  BLXmlElement* root = doc.FirstChildElement("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ChildNames(root), (std::vector<std::u16string>{u"IF", u"after"}));
  EXPECT_EQ(ToU16(root->FirstChildElement("IF")->Attribute("platform")), u"XBOX");
}

TEST(XmlReaderPlatform, CaseTextAndDocumentLevelBlocks) {
  BLXmlDocument doc;
  // Name, attribute and platform letters in any case; text inside the block is kept.
  ASSERT_TRUE(ParseText(doc, u"<r><if Platform=\"windows\">hello <b/></if> <c/></r>")) << Show(doc.GetErrorText());
  BLXmlElement* r = doc.FirstChildElement("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(ChildNames(r), (std::vector<std::u16string>{u"if", u"hello", u"b", u"c"}));

  // Blocks at document level.
  ASSERT_TRUE(ParseText(doc, u"<IF platform=\"WINDOWS\"><a/></IF><IF platform=\"PS2\"><b/></IF><c/>"))
      << Show(doc.GetErrorText());
  EXPECT_EQ(ChildNames(&doc), (std::vector<std::u16string>{u"IF", u"a", u"IF", u"c"}));

  // An element whose first attribute is something else is an ordinary element.
  ASSERT_TRUE(ParseText(doc, u"<r><IF x=\"1\" platform=\"PS2\"><a/></IF></r>"));
  EXPECT_EQ(ChildNames(doc.FirstChildElement("r")->FirstChildElement("IF")), (std::vector<std::u16string>{u"a"}));
}

// A saved document writes every block it read as an empty element; such a block reads back as
// the same empty element and leaves the following elements alone.
TEST(XmlReaderPlatform, BlocksClosedInTheirStartTagAreEmpty) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<r><IF platform=\"WINDOWS\" /><a/><IF platform=\"MAC\"/><b/></r><IF platform=\"MAC\"></IF>"))
      << Show(doc.GetErrorText());
  EXPECT_EQ(ChildNames(doc.FirstChildElement("r")), (std::vector<std::u16string>{u"IF", u"a", u"IF", u"b"}));
}

TEST(XmlReaderPlatform, MalformedBlocks) {
  const ErrorCase cases[] = {
      // A matching start tag must end right after the value.
      {u"<r><IF platform=\"WINDOWS\" x=\"1\"><a/></IF></r>", kBLXmlErrorReadingElementValue},
      {u"<IF platform=\"WINDOWS\" x=\"1\"><a/></IF>", kBLXmlErrorEmptyTag},
      // No end tag.
      {u"<IF platform=\"WINDOWS\"><a/>", kBLXmlErrorParsingElement},
      {u"<IF platform=\"MAC\"><a/>", kBLXmlErrorParsingElement},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(Show(c.text));
    BLXmlDocument doc;
    EXPECT_FALSE(ParseText(doc, c.text));
    EXPECT_EQ(doc.GetErrorCode(), c.code);
  }
}

}  // namespace
