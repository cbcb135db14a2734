// The typed XML document: tree editing with its child count, typed attributes, the exact stored
// bytes, bounded reading of damaged and hostile records, and the conversion to the wide model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/binaryxml.h"
#include "tests/baselib/xml_test_util.h"

using namespace xmltest;

namespace {

// The string is built with an explicit length because the records are full of zero bytes. A failed
// save is recorded as a test failure but does not stop the caller, which then compares whatever
// bytes were produced.
std::string SavedBytes(const BLBinaryXmlDocument& doc) {
  BLArray<uint8_t> bytes;
  EXPECT_TRUE(doc.SaveBytes(bytes));
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<std::size_t>(bytes.GetSize()));
}

// The byte count goes along with the pointer, so the loader knows where the input ends. Its bool
// result is returned unchecked, since many tests expect a refusal.
bool Load(BLBinaryXmlDocument& doc, const std::string& bytes) {
  return doc.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Little-endian fields of hand-made records.
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  // The lowest byte goes first and the cast keeps 8 bits of each shift: 0x3FC00000 becomes 00 00
  // C0 3F.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}
// The length field counts 16-bit units, not bytes, and no terminator follows. Text(u"ab") is 02 00
// 00 00 61 00 62 00, eight bytes for a length of 2.
std::string Text(const std::u16string& t) {
  std::string s = U32(static_cast<uint32_t>(t.size()));
  for (char16_t c : t) {
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>(c >> 8));
  }
  return s;
}

// Collects the names of the direct children in sibling order, so one comparison checks both the
// order of a level and its forward links. Grandchildren are not visited.
std::vector<std::u16string> Names(const BLBinaryXmlNode& node) {
  std::vector<std::u16string> names;
  for (const BLBinaryXmlNode* n = node.FirstChild(); n != nullptr; n = n->NextSibling()) names.push_back(n->Name().GetText());
  return names;
}

TEST(BinaryXml, NamedDocumentWithoutChildren) {
  BLBinaryXmlDocument doc("mod:x.zqp");
  const std::string bytes = SavedBytes(doc);
  // The outermost record has no kind field; it is just a name and a child count. Here that makes 4
  // + 2 * 9 + 4 = 26 bytes.
  EXPECT_EQ(bytes, Text(u"mod:x.zqp") + U32(0));
  EXPECT_EQ(doc.GetSize(), bytes.size());
  BLBinaryXmlDocument loaded("other name");
  ASSERT_TRUE(Load(loaded, bytes));
  // The stored name replaces the document's own.
  EXPECT_EQ(std::u16string(loaded.Name().GetText()), u"mod:x.zqp");
  EXPECT_EQ(loaded.GetChildCount(), 0);
}

TEST(BinaryXml, ExactBytesOfEveryValueType) {
  BLBinaryXmlDocument doc(u"d");
  BLBinaryXmlElement root("r");
  // The values are chosen for bit patterns that can be written out by hand: -2 is 0xFFFFFFFE in
  // two's complement, 1.5f is 0x3FC00000, and 0.25 is 0x3FD0000000000000, stored with its low half
  // first.
  root.SetIntAttribute("i", -2);
  root.SetFloatAttribute("f", 1.5f);
  root.SetDoubleAttribute("d", 0.25);
  root.SetAttribute("s", "ab");
  // A document object inserted as a child is stored as a plain node: kind 0, then name and child
  // count, with no attribute count after it. Elements have kind 1 and end with their attributes.
  root.InsertEndChild(BLBinaryXmlDocument("p"));
  doc.InsertEndChild(root);
  // Children come before the attributes of an element.
  const std::string expected = Text(u"d") + U32(1) +             // document, one child
                               U32(1) + Text(u"r") + U32(1) +    // element r, one child
                               U32(0) + Text(u"p") + U32(0) +    // plain node p
                               U32(4) +                          // four attributes
                               Text(u"i") + U32(1) + U32(0xFFFFFFFE) +
                               Text(u"f") + U32(2) + U32(0x3FC00000) +
                               Text(u"d") + U32(3) + U32(0) + U32(0x3FD00000) +
                               Text(u"s") + U32(4) + Text(u"ab");
  EXPECT_EQ(SavedBytes(doc), expected);
  EXPECT_EQ(doc.GetSize(), expected.size());
}

// The editing sequence with its child count, then lookups after a save and a load.
TEST(BinaryXml, EditingAndLookupsSurviveSaveAndLoad) {
  BLBinaryXmlDocument doc("mod:edit.zqp");
  doc.InsertEndChild(BLBinaryXmlElement("A"));
  doc.InsertEndChild(BLBinaryXmlElement(u"B"));
  BLBinaryXmlNode* a = doc.FirstChild("A");
  BLBinaryXmlNode* b = doc.FirstChild(u"B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The order after each step: C A B, C D A B, C D A B E, C D A B F E, then G takes the place of B
  // and F goes, which leaves C D A G E. Inserting twice at the same neighbour puts the later node
  // closest to it.
  doc.InsertBeforeChild(a, BLBinaryXmlElement("C"));
  doc.InsertBeforeChild(a, BLBinaryXmlElement("D"));
  doc.InsertAfterChild(b, BLBinaryXmlElement("E"));
  doc.InsertAfterChild(b, BLBinaryXmlElement("F"));
  // From here on b refers to a node that is no longer in the tree, so the later steps do not use
  // it. a is untouched by the edits around it and stays usable.
  EXPECT_NE(doc.ReplaceChild(b, BLBinaryXmlElement("G")), nullptr);
  EXPECT_TRUE(doc.RemoveChild(doc.FirstChild("F")));
  EXPECT_EQ(Names(doc), (std::vector<std::u16string>{u"C", u"D", u"A", u"G", u"E"}));
  EXPECT_EQ(doc.GetChildCount(), 5);
  // The returned pointer is the node inside the tree, not the temporary passed in, so its parent
  // and document links can be checked.
  BLBinaryXmlNode* child = a->InsertEndChild(BLBinaryXmlElement("child"));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Parent(), a);
  EXPECT_EQ(child->GetDocument(), &doc);

  // Refusals leave the count alone.
  BLBinaryXmlElement stranger("s");
  // A position must be a child of this very node; null and an unlinked element are both refused.
  // stranger lives on the stack, so the document must not link or free it.
  EXPECT_EQ(doc.InsertBeforeChild(nullptr, stranger), nullptr);
  EXPECT_EQ(doc.InsertAfterChild(&stranger, stranger), nullptr);
  EXPECT_EQ(doc.ReplaceChild(&stranger, stranger), nullptr);
  EXPECT_FALSE(doc.RemoveChild(&stranger));
  EXPECT_EQ(doc.GetChildCount(), 5);

  BLBinaryXmlDocument loaded;
  ASSERT_TRUE(Load(loaded, SavedBytes(doc)));
  EXPECT_EQ(Names(loaded), (std::vector<std::u16string>{u"C", u"D", u"A", u"G", u"E"}));
  BLBinaryXmlNode* la = loaded.FirstChild("a");
  ASSERT_NE(la, nullptr);
  // The name lookup above ignored case, and this adds a second A in front of the first: C D A A G
  // E. la is now the last of the two, which is what the searches below tell apart.
  loaded.InsertBeforeChild(la, BLBinaryXmlElement("A"));
  EXPECT_EQ(loaded.GetChildCount(), 6);
  EXPECT_EQ(loaded.LastChild("A"), la);
  EXPECT_EQ(la->NextSibling(), loaded.FirstChild("G"));
  BLBinaryXmlNode* e = loaded.FirstChild("E");
  EXPECT_EQ(e->PreviousSibling("A"), la);
  // "child" exists, but below A; a sibling search stays on its own level.
  EXPECT_EQ(e->PreviousSibling("child"), nullptr);
  EXPECT_EQ(loaded.FirstChild("G")->FirstChildElement(), nullptr);
  EXPECT_EQ(loaded.FirstChild("nothing"), nullptr);
  EXPECT_EQ(loaded.FirstChild()->PreviousSibling("C"), nullptr);
  ASSERT_NE(la->FirstChildElement("CHILD"), nullptr);
  // Starts at C, reaches the new A, then moves on to la: a search for the next sibling begins
  // after the current node, so equal names are passed one by one.
  EXPECT_EQ(loaded.FirstChildElement()->NextSiblingElement(u"a")->NextSiblingElement("A"), la);

  int count = 0;
  // Null asks for the first child, and handing back the previous result gives the next one until
  // null ends the loop.
  for (BLBinaryXmlNode* n = loaded.IterateChildren(nullptr); n != nullptr; n = loaded.IterateChildren(n)) ++count;
  EXPECT_EQ(count, 6);
  loaded.Clear();
  EXPECT_EQ(loaded.GetChildCount(), 0);
  EXPECT_EQ(loaded.FirstChild(), nullptr);
}

TEST(BinaryXml, AttributesOfEveryTypeAndSetterForm) {
  BLBinaryXmlElement e("e");
  e.SetIntAttribute("int", 8);
  e.SetFloatAttribute(u"float", 10.1f);
  e.SetDoubleAttribute("double", 12.12);
  e.SetAttribute("narrow", "val1");
  e.SetAttribute("wide", u"val1");
  e.SetAttribute(u"blstring", BLString("val1"));
  e.SetAttribute(u"blwstring", BLWString(u"val1"));
  e.SetAttribute(u"accent", "\xE9\x80");  // Windows-1252: e acute and the euro sign
  e.SetBoolAttribute("flag", true);

  BLBinaryXmlDocument doc("d");
  doc.InsertEndChild(e);
  BLBinaryXmlDocument loaded;
  ASSERT_TRUE(Load(loaded, SavedBytes(doc)));
  BLBinaryXmlElement* l = loaded.FirstChildElement("e");
  ASSERT_NE(l, nullptr);

  int i = 0;
  float f = 0;
  double d = 0;
  bool flag = false;
  BLWString w;
  BLString n;
  EXPECT_TRUE(l->QueryIntAttribute("int", &i));
  EXPECT_EQ(i, 8);
  EXPECT_TRUE(l->QueryFloatAttribute("FLOAT", &f));
  // 10.1 has no exact binary form, yet exact equality holds because a float is stored as its own
  // 32 bits, never as text or as a double.
  EXPECT_EQ(f, 10.1f);
  EXPECT_TRUE(l->QueryDoubleAttribute(u"double", &d));
  EXPECT_EQ(d, 12.12);
  EXPECT_TRUE(l->QueryBoolAttribute("flag", &flag));
  EXPECT_TRUE(flag);
  for (const char* name : {"narrow", "wide", "blstring", "blwstring"}) {
    EXPECT_TRUE(l->QueryWStringAttribute(name, w)) << name;
    EXPECT_EQ(std::u16string(w.GetText()), u"val1");
    EXPECT_TRUE(l->QueryStringAttribute(name, n)) << name;
    EXPECT_STREQ(n.GetText(), "val1");
  }
  EXPECT_TRUE(l->QueryWStringAttribute("accent", w));
  EXPECT_EQ(std::u16string(w.GetText()), u"\u00E9\u20AC");

  // A query of another type or a missing name fails and leaves the value alone.
  i = 77;
  flag = true;
  EXPECT_FALSE(l->QueryIntAttribute("float", &i));
  EXPECT_FALSE(l->QueryIntAttribute("missing", &i));
  EXPECT_EQ(i, 77);
  EXPECT_FALSE(l->QueryBoolAttribute("narrow", &flag));
  EXPECT_TRUE(flag);
  // Float and double are separate stored types, and a query converts in neither direction.
  EXPECT_FALSE(l->QueryFloatAttribute("double", &f));
  EXPECT_FALSE(l->QueryDoubleAttribute("float", &d));
  EXPECT_FALSE(l->QueryWStringAttribute("int", w));

  // Setting another type changes the type in place.
  l->SetIntAttribute("narrow", 3);
  EXPECT_TRUE(l->QueryIntAttribute("narrow", &i));
  EXPECT_EQ(i, 3);
  EXPECT_EQ(std::u16string(l->FirstAttribute()->Name().GetText()), u"int");
}

TEST(BinaryXml, AttributeOrderAndRemoval) {
  BLBinaryXmlElement e("e");
  const char* names[] = {"first", "second", "third", "fourth"};
  for (int k = 0; k < 4; ++k) e.SetIntAttribute(names[k], k);
  // The match ignores case, so this changes the value from 1 to 20 and adds no fifth attribute.
  // The order check below shows that the first spelling, "second", is kept.
  e.SetIntAttribute("SECOND", 20);  // replaced in place
  BLBinaryXmlDocument doc("d");
  doc.InsertEndChild(e);
  BLBinaryXmlDocument loaded;
  ASSERT_TRUE(Load(loaded, SavedBytes(doc)));
  BLBinaryXmlElement* l = loaded.FirstChildElement();
  ASSERT_NE(l, nullptr);
  std::vector<std::u16string> order;
  for (BLBinaryXmlAttribute* a = l->FirstAttribute(); a != nullptr; a = a->Next()) order.push_back(a->Name().GetText());
  EXPECT_EQ(order, (std::vector<std::u16string>{u"first", u"second", u"third", u"fourth"}));
  EXPECT_EQ(l->LastAttribute()->Previous()->Name(), BLWString(u"third"));
  int v = 0;
  EXPECT_TRUE(l->QueryIntAttribute("second", &v));
  EXPECT_EQ(v, 20);
  for (const char* name : names) l->RemoveAttribute(name);
  EXPECT_EQ(l->FirstAttribute(), nullptr);
  EXPECT_EQ(l->GetAttributeCount(), 0);
  // The list is already empty here, so removing an unknown name must simply do nothing.
  l->RemoveAttribute("first");
}

TEST(BinaryXml, CloneCopiesTypedAttributesAndChildren) {
  BLBinaryXmlElement e("e");
  e.SetDoubleAttribute("d", 2.5);
  e.SetAttribute("s", u"x");
  e.InsertEndChild(BLBinaryXmlElement("inner"));
  // The caller owns the clone and deletes it at the end. Equal sizes show that names, values and
  // the inner element were all copied.
  BLBinaryXmlNode* copy = e.Clone();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->ToElement(), nullptr);
  EXPECT_EQ(copy->ToElement()->GetAttributeCount(), 2);
  EXPECT_EQ(copy->GetChildCount(), 1);
  EXPECT_EQ(copy->GetSize(), e.GetSize());
  BLBinaryXmlDocument named("n");
  // The target's own name "n" is overwritten by the source's name.
  copy->CopyTo(named);
  EXPECT_EQ(named.Name(), BLWString(u"e"));
  delete copy;
}

// Damaged and hostile records fail to load and read nothing outside their bytes.
TEST(BinaryXml, EveryWrongSizeAndDamageIsRefused) {
  BLBinaryXmlDocument doc("mod:p.zqp");
  BLBinaryXmlElement root("Prototype");
  root.SetIntAttribute("a", 1);
  root.SetAttribute("name", u"truck");
  root.SetDoubleAttribute("d", 3.0);
  BLBinaryXmlElement child("Child");
  child.SetFloatAttribute("f", 2.0f);
  root.InsertEndChild(child);
  root.InsertEndChild(BLBinaryXmlDocument("plain"));
  doc.InsertEndChild(root);
  const std::string good = SavedBytes(doc);
  BLBinaryXmlDocument loaded;
  ASSERT_TRUE(Load(loaded, good));
  EXPECT_EQ(SavedBytes(loaded), good);

  // One byte too long or too short, and every other cut.
  EXPECT_FALSE(Load(loaded, good + std::string(1, '\0')));
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Load(loaded, good.substr(0, n))) << n;

  struct Case {
    const char* label;
    std::string bytes;
  };
  // Each record is well formed up to one bad field. Lengths and counts must be checked against the
  // bytes left before use: a text length of 0x80000000 units doubles to 2^32 bytes, which is 0 in
  // 32 bits. The name with a zero inside passes its length 3 explicitly, as the literal alone
  // would end at the zero.
  const Case cases[] = {
      {"huge name length", U32(0x7FFFFFFF) + std::string(16, 'x')},
      {"name length beyond the end", U32(5) + Text(u"ab").substr(4)},
      {"huge child count", Text(u"d") + U32(0xFFFFFFFF) + U32(1)},
      {"child kind 2", Text(u"d") + U32(1) + U32(2) + Text(u"x") + U32(0)},
      {"value type 5", Text(u"d") + U32(1) + U32(1) + Text(u"e") + U32(0) + U32(1) + Text(u"a") + U32(5)},
      {"huge attribute count", Text(u"d") + U32(1) + U32(1) + Text(u"e") + U32(0) + U32(0x40000000)},
      {"huge text length", Text(u"d") + U32(1) + U32(1) + Text(u"e") + U32(0) + U32(1) + Text(u"a") + U32(4) +
                               U32(0x80000000)},
      {"zero character in a name", Text(std::u16string(u"a\0b", 3)) + U32(0)},
      {"truncated double", Text(u"d") + U32(1) + U32(1) + Text(u"e") + U32(0) + U32(1) + Text(u"a") + U32(3) + U32(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(Load(loaded, c.bytes));
  }
}

TEST(BinaryXml, NestingDeeperThanTheLimitIsRefused) {
  // Builds depth + 1 nodes, each the single child of the one before. A level adds its name, a
  // child count of 1 and kind 0 for the child that follows, and the innermost node has no
  // children. The records are otherwise valid, so depth is the sole reason to refuse them.
  auto nested = [](int depth) {
    std::string bytes;
    for (int k = 0; k < depth; ++k) bytes += Text(u"n") + U32(1) + U32(0);
    bytes += Text(u"n") + U32(0);
    return bytes;
  };
  BLBinaryXmlDocument doc;
  // This gives exactly kBLBinaryXmlMaxDepth nested nodes, the deepest input accepted; the next
  // line has one more.
  EXPECT_TRUE(Load(doc, nested(kBLBinaryXmlMaxDepth - 1)));
  EXPECT_FALSE(Load(doc, nested(kBLBinaryXmlMaxDepth)));
  EXPECT_FALSE(Load(doc, nested(200000)));
}

TEST(BinaryXml, ConversionToTheWideModel) {
  BLBinaryXmlDocument doc("mod:conv.zqp");
  BLBinaryXmlElement root("Prototype");
  root.SetIntAttribute("i", 8);
  root.SetFloatAttribute("f", 10.5f);
  root.SetDoubleAttribute("d", 12.125);
  root.SetAttribute("s", u"a<b");
  BLBinaryXmlDocument plain("group");
  // Insertion copies, so the tree is built from the inside out: plain gets its member before it
  // goes into root, and root is complete before it goes into doc.
  plain.InsertEndChild(BLBinaryXmlElement("member"));
  root.InsertEndChild(plain);
  root.InsertEndChild(BLBinaryXmlElement("leaf"));
  doc.InsertEndChild(root);

  BLXmlDocument xml;
  ASSERT_TRUE(doc.ToXml(xml));
  EXPECT_EQ(ToU16(xml.GetValueText()), u"mod:conv.zqp");
  BLXmlElement* p = xml.FirstChildElement("Prototype");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ToU16(p->Attribute("i")), u"8");
  // Fractions become text with six decimals. 10.5 and 12.125 are exact in binary, so the expected
  // digits do not depend on rounding.
  EXPECT_EQ(ToU16(p->Attribute("f")), u"10.500000");
  EXPECT_EQ(ToU16(p->Attribute("d")), u"12.125000");
  EXPECT_EQ(ToU16(p->Attribute("s")), u"a<b");
  BLXmlNode* group = p->FirstChild("group");
  ASSERT_NE(group, nullptr);
  // A plain node turns into a node of type DOCUMENT, so it is looked up with FirstChild and not as
  // an element.
  EXPECT_EQ(group->Type(), BLXmlNode::DOCUMENT);
  EXPECT_NE(group->FirstChildElement("member"), nullptr);
  EXPECT_NE(p->FirstChildElement("leaf"), nullptr);

  // An attribute without a value converts with an empty text and reports failure.
  BLBinaryXmlDocument bad;
  // Value type 0 has no bytes after it, so the record ends at the type field and still loads.
  ASSERT_TRUE(Load(bad, Text(u"d") + U32(1) + U32(1) + Text(u"e") + U32(0) + U32(1) + Text(u"none") + U32(0)));
  BLXmlDocument out;
  // The false result does not mean an empty output: the element and its attribute are still
  // converted, as the next checks show.
  EXPECT_FALSE(bad.ToXml(out));
  ASSERT_NE(out.FirstChildElement("e"), nullptr);
  EXPECT_EQ(ToU16(out.FirstChildElement("e")->Attribute("none")), u"");
  // Clones drop attributes without a value.
  BLBinaryXmlNode* clone = bad.FirstChildElement()->Clone();
  EXPECT_EQ(clone->ToElement()->GetAttributeCount(), 0);
  delete clone;
}

}  // namespace
