// String tables: the meta list, precedence of the first definition, lookups of missing
// identifiers and reloading.
#include <gtest/gtest.h>

#include "baselib/command.h"
#include "baselib/stringtable.h"
#include "tests/baselib/vfs_test_support.h"
#include "tests/baselib/xml_test_util.h"

using namespace xmltest;
using vfstest::WriteBytes;
namespace fs = std::filesystem;

namespace {

class StringTable : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
    WriteBytes(media_ / "Specs" / "metastrings.xml",
               "<?xml version=\"1.0\"?>\n<meta>\n"
               "  <file name=\"base:lang/first.xml\"/>\n"
               "  <file/>\n"
               "  <file name=\"base:lang/second.XML\"/>\n"
               "  <file name=\"base:lang/missing.xml\"/>\n"
               "  <file name=\"base:lang/notes.txt\"/>\n"
               "  <file name=\"base:../../outside.xml\"/>\n"
               "  <file name=\"/etc/outside.xml\"/>\n"
               "</meta>\n");
    WriteBytes(root_ / "outside.xml", "<strings><string name=\"ID_OUTSIDE\">escaped</string></strings>");
    WriteBytes(media_ / "lang" / "first.xml",
               Utf16Le(u"<strings>\n"
                       u"  <string name=\"ID_HELLO\">Hallo  Welt</string>\n"
                       u"  <string name=\"id_hello\">second in the same file</string>\n"
                       u"  <string name=\"ID_EMPTY\"></string>\n"
                       u"  <string name=\"ID_SKIPPED\"><!-- not text --></string>\n"
                       u"  <string name=\"ID_EURO\">5 &#x20AC; &amp; more</string>\n"
                       u"  <string>no name</string>\n"
                       u"</strings>\n",
                       true));
    WriteBytes(media_ / "lang" / "second.XML",
               "<strings><string name=\"Id_Hello\">from the second file</string>"
               "<string name=\"ID_SECOND\">only here</string>"
               "<string name=\"ID_SKIPPED\">defined here</string></strings>");
    WriteBytes(media_ / "lang" / "notes.txt", "<strings><string name=\"ID_TXT\">never read</string></strings>");
  }

  void TearDown() override {
    BLStringTable::DestroyInstance();
    VfsFixture::TearDown();
  }

  static std::u16string Text(const BLStringTable& table, const char* id) { return ToU16(table.Lookup(id).GetText()); }
};

TEST_F(StringTable, MetaListFirstDefinitionWins) {
  BLStringTable table;
  ASSERT_TRUE(table.LoadMetaList("base:Specs/metastrings.xml"));
  // The first definition wins, within a file and across files, whatever the case.
  EXPECT_EQ(Text(table, "ID_HELLO"), u"Hallo Welt");
  EXPECT_EQ(Text(table, "id_HELLO"), u"Hallo Welt");
  EXPECT_EQ(Text(table, "ID_SECOND"), u"only here");
  // An element whose first child is not text is skipped, so a later file may define it.
  EXPECT_EQ(Text(table, "ID_SKIPPED"), u"defined here");
  EXPECT_EQ(Text(table, "ID_EURO"), u"5 \u20AC & more");
  // An empty element defines the empty text, which is not the identifier.
  ASSERT_NE(table.Find("ID_EMPTY"), nullptr);
  EXPECT_EQ(Text(table, "ID_EMPTY"), u"");
  // A missing identifier shows as itself; a file not ending in .xml is not read.
  EXPECT_EQ(Text(table, "ID_NOWHERE"), u"ID_NOWHERE");
  EXPECT_EQ(table.Find("ID_TXT"), nullptr);
  const char16_t* id = u"ID_NOWHERE";
  EXPECT_EQ(table.Lookup(id), id);
  EXPECT_EQ(ToU16(table.Lookup(u"id_second")), u"only here");
  EXPECT_EQ(table.GetCount(), 5);

  EXPECT_TRUE(console_.Printed("Loading strings meta list..."));
  EXPECT_TRUE(console_.Printed("Loaded base:lang/first.xml"));
  EXPECT_TRUE(console_.Printed("Loaded base:lang/second.XML"));
  EXPECT_TRUE(console_.Printed("?Failed to load base:lang/missing.xml"));
  EXPECT_TRUE(console_.Printed("Loaded base:lang/notes.txt"));
  // Names that leave their device are refused and not remembered.
  EXPECT_TRUE(console_.Printed("?Failed to load base:../../outside.xml"));
  EXPECT_TRUE(console_.Printed("?Failed to load /etc/outside.xml"));
  EXPECT_EQ(table.Find("ID_OUTSIDE"), nullptr);
  // Every named file is remembered, read or not.
  EXPECT_EQ(table.GetFiles().GetCount(), 4);
}

TEST_F(StringTable, FileResults) {
  BLStringTable table;
  EXPECT_TRUE(table.AddFile("base:lang/notes.txt"));    // remembered, not read
  EXPECT_FALSE(table.AddFile("base:lang/missing.xml"));  // remembered, failed
  EXPECT_EQ(table.GetFiles().GetCount(), 2);
  EXPECT_EQ(table.GetCount(), 0);
  // A broken file leaves the table as it was.
  WriteBytes(media_ / "lang" / "broken.xml", "<strings><string name=\"ID_B\">text</string>");
  EXPECT_FALSE(table.LoadFile("base:lang/broken.xml"));
  EXPECT_EQ(table.Find("ID_B"), nullptr);
  // A document without "strings" reads fine and adds nothing.
  WriteBytes(media_ / "lang" / "other.xml", "<other/>");
  EXPECT_TRUE(table.LoadFile("base:lang/other.xml"));
  // A missing or damaged list loads nothing and says so with the list's name.
  const struct {
    const char* name;
    const char* content;  // null: no file
  } lists[] = {{"base:Specs/none.xml", nullptr}, {"base:Specs/cut.xml", "<files><file name=\"base:lang/other.xml\""}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    if (list.content != nullptr) WriteBytes(media_ / "Specs" / "cut.xml", list.content);
    const int files = table.GetFiles().GetCount();
    EXPECT_FALSE(table.LoadMetaList(list.name));
    EXPECT_EQ(table.GetFiles().GetCount(), files);
    EXPECT_TRUE(console_.Printed(std::string("?Could not read the string list ") + list.name + ": no text is loaded"));
  }
  table.Clear();
  EXPECT_EQ(table.GetFiles().GetCount(), 0);
}

TEST_F(StringTable, ReloadAfterAFileWasDeleted) {
  BLStringTable* table = BLStringTable::CreateInstance();
  ASSERT_EQ(BLStringTable::GetInstance(), table);
  EXPECT_EQ(BLStringTable::CreateInstance(), table);
  ASSERT_TRUE(table->LoadMetaList("base:Specs/metastrings.xml"));
  fs::remove(media_ / "lang" / "first.xml");
  // The console command reloads through the installed hook.
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("reloadstrings"));
  EXPECT_EQ(Text(*table, "ID_HELLO"), u"from the second file");
  EXPECT_EQ(Text(*table, "ID_SECOND"), u"only here");
  EXPECT_EQ(table->GetFiles().GetCount(), 4);
  EXPECT_EQ(table->GetFiles().GetHead()->mValue, BLString("base:lang/first.xml"));
  EXPECT_FALSE(table->Reload());  // the lost file fails, the others load
  EXPECT_EQ(Text(*table, "ID_SECOND"), u"only here");

  WriteBytes(media_ / "lang" / "missing.xml", "<strings/>");
  WriteBytes(media_ / "lang" / "first.xml", "<strings><string name=\"ID_HELLO\">back</string></strings>");
  EXPECT_TRUE(table->Reload());
  EXPECT_EQ(Text(*table, "ID_HELLO"), u"back");

  BLStringTable::DestroyInstance();
  EXPECT_EQ(BLStringTable::GetInstance(), nullptr);
  EXPECT_TRUE(BLCommandRegistry::GetInstance()->Execute("reloadstrings"));
}

}  // namespace
