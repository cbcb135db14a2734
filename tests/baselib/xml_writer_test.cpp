// The XML writer: the canonical saved form, escaping, the compact form and round trips through
// the reader.
#include <gtest/gtest.h>

#include <string>

#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

std::string SavedBytes(const BLXmlDocument& doc) {
  BLArray<uint8_t> bytes;
  EXPECT_TRUE(doc.SaveBytes(bytes));
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<std::size_t>(bytes.GetSize()));
}

TEST(XmlWriter, CanonicalFileBytes) {
  BLXmlDocument doc;
  doc.LinkEndChild(new BLXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = static_cast<BLXmlElement*>(doc.LinkEndChild(new BLXmlElement("config")));
  BLXmlElement var("var");
  var.SetAttribute("name", "s_debug");
  var.SetAttribute("value", u"1");
  root->InsertEndChild(var);
  auto* nested = static_cast<BLXmlElement*>(root->LinkEndChild(new BLXmlElement("group")));
  nested->LinkEndChild(new BLXmlElement(u"item"));
  nested->LinkEndChild(new BLXmlComment(u" note "));

  // FF FE, UTF-16LE, LF line ends, four blanks per level, no encoding in the declaration.
  const std::u16string expected =
      u"<?xml version=\"1.0\" ?>\n"
      u"<config>\n"
      u"    <var name=\"s_debug\" value=\"1\" />\n"
      u"    <group>\n"
      u"        <item />\n"
      u"        <!-- note -->\n"
      u"    </group>\n"
      u"</config>\n";
  EXPECT_EQ(SavedBytes(doc), Utf16Le(expected, true));
}

TEST(XmlWriter, DeclarationPrintsVersionAndStandaloneOnly) {
  EXPECT_EQ(Printed(BLXmlDeclaration(u"1.0", u"UTF-16", u"yes")), u"<?xml version=\"1.0\" standalone=\"yes\" ?>");
  EXPECT_EQ(Printed(BLXmlDeclaration("", "", "")), u"<?xml ?>");
  EXPECT_EQ(Streamed(BLXmlDeclaration(u"1.0", u"UTF-16", u"")), u"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>");
}

TEST(XmlWriter, ElementLayout) {
  BLXmlElement one("a");
  one.LinkEndChild(new BLXmlText(u"text"));
  EXPECT_EQ(Printed(one), u"<a>text</a>");

  // Mixed content: a line end before every child that is not text, text without indentation.
  BLXmlElement mixed("m");
  mixed.LinkEndChild(new BLXmlText(u"t1"));
  mixed.LinkEndChild(new BLXmlElement("b"));
  mixed.LinkEndChild(new BLXmlText(u"t2"));
  EXPECT_EQ(Printed(mixed), u"<m>t1\n    <b />t2\n</m>");

  // Every top-level node is followed by a line end.
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<!DOCTYPE r><r><!--c--></r>"));
  EXPECT_EQ(Printed(doc), u"<!DOCTYPE r>\n<r>\n    <!--c-->\n</r>\n");
}

TEST(XmlWriter, EscapingOfValuesAndText) {
  struct Case {
    std::u16string value;
    std::u16string attribute;  // printed attribute v=...
    std::u16string text;       // printed text
  };
  const Case cases[] = {
      {u"a&b<c>d", u"v=\"a&amp;b&lt;c&gt;d\"", u"a&amp;b&lt;c&gt;d"},
      {u"it's", u"v=\"it&apos;s\"", u"it&apos;s"},
      // A double quote moves the value into apostrophes and is still escaped.
      {u"say \"hi\"", u"v='say &quot;hi&quot;'", u"say &quot;hi&quot;"},
      // Characters below 0x20 become references with two upper-case digits.
      {std::u16string(u"\x01\x09\x0A\x0D\x1F", 5), u"v=\"&#x01;&#x09;&#x0A;&#x0D;&#x1F;\"", u"&#x01;&#x09;&#x0A;&#x0D;&#x1F;"},
      // Everything else is written unchanged.
      {u"\u00E9\u20AC\U0001F600\u007F", u"v=\"\u00E9\u20AC\U0001F600\u007F\"", u"\u00E9\u20AC\U0001F600\u007F"},
      // A complete character reference passes unchanged; a broken one is escaped.
      {u"&#x41;", u"v=\"&#x41;\"", u"&#x41;"},
      {u"&#x41", u"v=\"&amp;#x41\"", u"&amp;#x41"},
      {u"&#x", u"v=\"&amp;#x\"", u"&amp;#x"},
      {u"&#xZ;", u"v=\"&amp;#xZ;\"", u"&amp;#xZ;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.value));
    BLXmlAttribute attribute(u"v", c.value.c_str());
    EXPECT_EQ(Printed(attribute), c.attribute);
    EXPECT_EQ(Printed(BLXmlText(c.value.c_str())), c.text);
  }
}

TEST(XmlWriter, CompactForm) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<?xml version=\"1.0\"?><!--c&amp;--><r a=\"1\"><b/>t&lt;<!DOCTYPE x></r><after/>"));
  // The document stops after its first element; comments are escaped in the compact form.
  EXPECT_EQ(Streamed(doc), u"<?xml version=\"1.0\" ?><!--c&amp;--><r a=\"1\"><b />t&lt;<!DOCTYPE x></r>");
}

// Values with every kind of character survive a save and a load unchanged.
TEST(XmlWriter, RoundTripKeepsEveryCharacter) {
  std::u16string all;
  for (char16_t c = 1; c < 0x80; ++c) all.push_back(c);
  all += u"\u00A0\u00E9\u0152\u20AC\uFFFD\U0001F600";

  BLXmlDocument doc;
  doc.LinkEndChild(new BLXmlDeclaration("1.0", "", ""));
  auto* root = static_cast<BLXmlElement*>(doc.LinkEndChild(new BLXmlElement("root")));
  root->SetAttribute(u"all", all.c_str());
  root->SetAttribute("quote", u"\"'");
  root->SetAttribute("empty", "");
  auto* text = static_cast<BLXmlElement*>(root->LinkEndChild(new BLXmlElement("text")));
  // Text keeps single blanks; control characters are written as references and come back.
  const std::u16string words = u"one two\tthree\nfour &amp; <five> \u00E9";
  text->LinkEndChild(new BLXmlText(words.c_str()));
  root->LinkEndChild(new BLXmlComment(u" comment "));

  BLXmlDocument loaded;
  ASSERT_TRUE(loaded.LoadBytes(SavedBytes(doc).data(), SavedBytes(doc).size())) << Show(loaded.GetErrorText());
  BLXmlElement* r = loaded.FirstChildElement("root");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(ToU16(r->Attribute("all")), all);
  EXPECT_EQ(ToU16(r->Attribute("quote")), u"\"'");
  ASSERT_NE(r->Attribute("empty"), nullptr);
  EXPECT_EQ(ToU16(r->Attribute("empty")), u"");
  ASSERT_NE(r->FirstChildElement("text"), nullptr);
  ASSERT_NE(r->FirstChildElement("text")->FirstChild(), nullptr);
  EXPECT_EQ(ToU16(r->FirstChildElement("text")->FirstChild()->GetValueText()), words);
  // Saving the loaded document gives the same bytes again.
  EXPECT_EQ(SavedBytes(loaded), SavedBytes(doc));
}

TEST(XmlWriter, PrintingIsStableAfterOneRoundTrip) {
  const std::u16string source =
      u"<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<!DOCTYPE catalog>\n<catalog a='1'>  x  <b c=\"&lt;\">y</b>"
      u"<IF platform=\"WINDOWS\"><w/></IF><!-- c --></catalog>";
  BLXmlDocument first;
  ASSERT_TRUE(ParseText(first, source));
  BLXmlDocument second;
  ASSERT_TRUE(ParseText(second, Printed(first)));
  EXPECT_EQ(Printed(second), Printed(first));
}

// Whatever a document read, the file it saves loads again with the same content: a comment
// holding "-->" (read from "--&gt;"), a declaration value holding a quote, and platform blocks.
TEST(XmlWriter, SavedDocumentsLoadAgain) {
  BLXmlDocument doc;
  ASSERT_TRUE(ParseText(doc, u"<?xml version='1\"0'?><!-- a --&gt; b --><root><IF platform=\"WINDOWS\"><w/></IF>"
                             u"<IF platform=\"MAC\"><m/></IF></root>"));
  const std::u16string printed = Printed(doc);
  EXPECT_EQ(printed,
            u"<?xml version=\"1&quot;0\" ?>\n<!-- a --&gt; b -->\n<root>\n    <IF platform=\"WINDOWS\" />\n    <w />\n"
            u"    <IF platform=\"MAC\" />\n</root>\n");
  BLXmlDocument again;
  ASSERT_TRUE(ParseText(again, printed)) << Show(again.GetErrorText());
  EXPECT_EQ(Printed(again), printed);
  ASSERT_NE(again.FirstChild()->ToDeclaration(), nullptr);
  EXPECT_EQ(ToU16(again.FirstChild()->ToDeclaration()->Version()), u"1\"0");
  EXPECT_EQ(ToU16(again.FirstChild()->NextSibling()->GetValueText()), u" a --> b ");
  EXPECT_NE(again.FirstChildElement("root"), nullptr);
}

}  // namespace
