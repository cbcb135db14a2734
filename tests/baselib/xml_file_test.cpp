// XML and typed XML documents in files of the virtual file system: loading through devices,
// the saved bytes, and saves that fail without touching the old file.
#include <gtest/gtest.h>

#include "baselib/binaryxml.h"
#include "tests/baselib/vfs_test_support.h"
#include "tests/baselib/xml_test_util.h"

using namespace xmltest;
using vfstest::ReadBytes;
using vfstest::WriteBytes;
namespace fs = std::filesystem;

namespace {

class XmlFile : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
  }

  // A document of a few hundred bytes.
  static void Fill(BLXmlDocument& doc) {
    doc.LinkEndChild(new BLXmlDeclaration("1.0", "", ""));
    auto* root = static_cast<BLXmlElement*>(doc.LinkEndChild(new BLXmlElement("root")));
    for (int i = 0; i < 10; ++i) {
      auto* item = static_cast<BLXmlElement*>(root->LinkEndChild(new BLXmlElement("item")));
      item->SetAttribute("index", i);
      item->SetAttribute("text", u"\u00E9t\u00E9");
    }
  }
};

TEST_F(XmlFile, LoadsThroughDevicesAndKeepsItsName) {
  WriteBytes(media_ / "Specs" / "test.xml", Utf16Be(u"<catalog><entry id=\"1\"/></catalog>", true));
  BLXmlDocument doc("base:specs\\TEST.xml");
  ASSERT_TRUE(doc.LoadFile()) << Show(doc.GetErrorText());
  ASSERT_NE(doc.FirstChildElement("catalog"), nullptr);
  EXPECT_NE(doc.FirstChildElement("catalog")->FirstChildElement("entry"), nullptr);
  EXPECT_EQ(ToU16(doc.GetValueText()), u"base:specs\\TEST.xml");

  // Loading under another name replaces the tree.
  WriteBytes(media_ / "other.xml", "<other/>");
  ASSERT_TRUE(doc.LoadFile("base:other.xml"));
  EXPECT_EQ(doc.FirstChildElement("catalog"), nullptr);
  EXPECT_NE(doc.FirstChildElement("other"), nullptr);
  EXPECT_EQ(ToU16(doc.GetValueText()), u"base:other.xml");
}

// An 8-bit file is read into the document's memory and its texts are shown there: a file of
// many pages reads right to its end, loading it again or a UTF-16 file after it replaces the
// tree, and a file of one or two bytes is read whole.
TEST_F(XmlFile, LargeAndTinyEightBitFilesReadWhole) {
  std::string text = "<list>";
  int count = 0;
  for (; text.size() < 200000; ++count) text += "<item v=\"\xE9" + std::to_string(count) + "\">x &lt; " + std::to_string(count) + "</item>";
  text += "</list>";
  WriteBytes(media_ / "big.xml", text);
  BLXmlDocument doc;
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(doc.LoadFile("base:big.xml")) << Show(doc.GetErrorText());
    const BLXmlElement* list = doc.FirstChildElement("list");
    ASSERT_NE(list, nullptr);
    const BLXmlNode* last = list->LastChild();
    ASSERT_NE(last, nullptr);
    const BLXmlElement* item = last->ToElement();
    ASSERT_NE(item, nullptr);
    const std::string n = std::to_string(count - 1);
    EXPECT_EQ(ToU16(item->Attribute("v")), u"\u00E9" + std::u16string(n.begin(), n.end()));
    const BLXmlNode* content = item->FirstChild();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(ToU16(content->GetValueText()), u"x < " + std::u16string(n.begin(), n.end()));
  }
  WriteBytes(media_ / "wide.xml", Utf16Le(u"<w a=\"1\"/>", true));
  ASSERT_TRUE(doc.LoadFile("base:wide.xml"));
  EXPECT_EQ(doc.FirstChildElement("list"), nullptr);
  const BLXmlElement* w = doc.FirstChildElement("w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ToU16(w->Attribute("a")), u"1");

  WriteBytes(media_ / "one.xml", "x");
  EXPECT_TRUE(doc.LoadFile("base:one.xml"));
  EXPECT_EQ(doc.FirstChild(), nullptr);
  WriteBytes(media_ / "two.xml", "<a");
  EXPECT_FALSE(doc.LoadFile("base:two.xml"));
  EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorReadingElementName);
}

TEST_F(XmlFile, MissingEmptyBrokenAndOversizedFiles) {
  BLXmlDocument doc;
  EXPECT_FALSE(doc.LoadFile(u"base:missing.xml"));
  EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorOpeningFile);
  EXPECT_EQ(ToU16(doc.GetErrorText()), u"Failed to open file");

  WriteBytes(media_ / "empty.xml", "");
  EXPECT_FALSE(doc.LoadFile("base:empty.xml"));
  EXPECT_FALSE(doc.HasError());

  WriteBytes(media_ / "broken.xml", "<a></b>");
  EXPECT_FALSE(doc.LoadFile("base:broken.xml"));
  EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorReadingEndTag);

  // A file beyond the size limit is refused before anything is allocated for it.
  WriteBytes(media_ / "huge.xml", "<a/>");
  fs::resize_file(media_ / "huge.xml", static_cast<std::uintmax_t>(kBLXmlMaxFileSize) + 1);
  EXPECT_FALSE(doc.LoadFile("base:huge.xml"));
  EXPECT_EQ(doc.GetErrorCode(), kBLXmlErrorOutOfMemory);

  // A document without a name has nothing to load or save.
  BLXmlDocument unnamed;
  EXPECT_FALSE(unnamed.LoadFile());
  EXPECT_FALSE(unnamed.SaveFile());
}

TEST_F(XmlFile, SaveWritesTheCanonicalBytesAndLoadsBack) {
  BLXmlDocument doc("saved.xml");
  Fill(doc);
  ASSERT_TRUE(doc.SaveFile());
  BLArray<uint8_t> bytes;
  ASSERT_TRUE(doc.SaveBytes(bytes));
  EXPECT_EQ(ReadBytes(bin_ / "saved.xml"),
            std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<std::size_t>(bytes.GetSize())));
  EXPECT_EQ(ReadBytes(bin_ / "saved.xml").substr(0, 2), std::string("\xFF\xFE"));

  // Saving under another name leaves the document's name alone.
  ASSERT_TRUE(doc.SaveFile("copy.xml"));
  EXPECT_EQ(ToU16(doc.GetValueText()), u"saved.xml");
  EXPECT_EQ(ReadBytes(bin_ / "copy.xml"), ReadBytes(bin_ / "saved.xml"));

  BLXmlDocument loaded(u"copy.xml");
  ASSERT_TRUE(loaded.LoadFile());
  EXPECT_EQ(Printed(loaded), Printed(doc));
}

TEST_F(XmlFile, PrintsIntoAnOpenFile) {
  BLXmlElement e("e");
  e.SetAttribute("a", "<1>");
  e.LinkEndChild(new BLXmlElement("inner"));
  BLFile* file = BLFileSystem::Open(u"printed.txt", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  e.Print(file, 1);
  BLFileSystem::Close(file);
  EXPECT_EQ(ReadBytes(bin_ / "printed.txt"), Utf16Le(u"    <e a=\"&lt;1&gt;\">\n        <inner />\n    </e>", false));
}

TEST_F(XmlFile, FailedSaveKeepsTheOldFile) {
  WriteBytes(bin_ / "keep.xml", "<old/>");
  BLXmlDocument doc("keep.xml");
  Fill(doc);
  {
    FileSizeLimit limit(64);  // far below the document's size
    EXPECT_FALSE(doc.SaveFile());
  }
  EXPECT_EQ(ReadBytes(bin_ / "keep.xml"), "<old/>");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(bin_)) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind

  EXPECT_FALSE(doc.SaveFile("no/such/folder/keep.xml"));
  EXPECT_TRUE(doc.SaveFile());
  BLXmlDocument loaded("keep.xml");
  EXPECT_TRUE(loaded.LoadFile());
}

TEST_F(XmlFile, TypedDocumentsInFiles) {
  BLBinaryXmlDocument doc("base:prototypes/truck.zqp");
  BLBinaryXmlElement root("Prototype");
  root.SetIntAttribute("wheels", 6);
  root.SetAttribute("name", u"truck");
  doc.InsertEndChild(root);
  // Written where "base:" names (the data folder): a write never lands in a mount's folder.
  fs::create_directories(data_ / "prototypes");
  ASSERT_TRUE(doc.SaveFile());

  BLBinaryXmlDocument loaded;
  ASSERT_TRUE(loaded.LoadFile(u"base:prototypes/TRUCK.zqp"));
  // The stored name, not the one it was loaded under.
  EXPECT_EQ(loaded.Name(), BLWString(u"base:prototypes/truck.zqp"));
  int wheels = 0;
  ASSERT_NE(loaded.FirstChildElement("Prototype"), nullptr);
  EXPECT_TRUE(loaded.FirstChildElement("Prototype")->QueryIntAttribute("wheels", &wheels));
  EXPECT_EQ(wheels, 6);

  // One byte too many, one too few.
  const std::string bytes = ReadBytes(media_ / "prototypes" / "truck.zqp");
  WriteBytes(media_ / "long.zqp", bytes + "x");
  WriteBytes(media_ / "short.zqp", bytes.substr(0, bytes.size() - 1));
  EXPECT_FALSE(loaded.LoadFile("base:long.zqp"));
  EXPECT_FALSE(loaded.LoadFile("base:short.zqp"));
  EXPECT_FALSE(loaded.LoadFile("base:missing.zqp"));

  BLBinaryXmlDocument unnamed;
  EXPECT_FALSE(unnamed.SaveFile());
  EXPECT_FALSE(unnamed.LoadFile());

  // A failed save keeps the old file.
  {
    FileSizeLimit limit(8);
    EXPECT_FALSE(doc.SaveFile());
  }
  EXPECT_EQ(ReadBytes(media_ / "prototypes" / "truck.zqp"), bytes);
}

}  // namespace
