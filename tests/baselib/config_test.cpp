// The configuration file: persistent variables survive a restart, entries that are never loaded
// stay out, a failed write keeps the old file, a damaged file is kept aside, and numbers that do
// not fit their variable are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "baselib/config.h"
#include "baselib/cvar_range.h"
#include "tests/baselib/vfs_test_support.h"
#include "tests/baselib/xml_test_util.h"

using namespace xmltest;
using vfstest::ReadBytes;
using vfstest::WriteBytes;
namespace fs = std::filesystem;

namespace {

// One start of the program's worth of variables, registered while the object lives.
struct Variables {
  Variables()
      : speed("cfgtest_speed", 1.0f, BLCVF_SAVE),
        count("cfgtest_count", 3, BLCVF_SAVE),
        enabled("cfgtest_enabled", false, BLCVF_SAVE),
        name("cfgtest_name", u"default", BLCVF_SAVE),
        transient("cfgtest_transient", 5, 0u),
        xres("r_xres", 800, BLCVF_SAVE),
        yres("r_yres", 600, BLCVF_SAVE) {}

  BLCVar speed;
  BLCVar count;
  BLCVar enabled;
  BLCVar name;
  BLCVar transient;
  BLCVar xres;
  BLCVar yres;
};

class Config : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
    path_ = bin_ / "zun.cfg";
    store_ = std::make_unique<BLXmlConfigStore>(BLWString(vfstest::U16(path_.string()).c_str()));
    BLCVarManager::SetConfigStore(store_.get());
  }

  void TearDown() override {
    BLCVarManager::SetConfigStore(nullptr);
    VfsFixture::TearDown();
  }

  fs::path path_;
  std::unique_ptr<BLXmlConfigStore> store_;
};

TEST_F(Config, SurvivesARestart) {
  {
    Variables first;
    ASSERT_EQ(BLCVarManager::GetInstance()->Find("r_xres"), &first.xres);
    first.speed.SetFloat(2.5f);
    first.count.SetInt(-7);
    first.enabled.SetString("on");
    first.name.SetWString(u"\u00E9t\u00E9 \"quoted\" <&>");
    first.transient.SetInt(99);
    first.xres.SetInt(1920);
    first.yres.SetInt(1080);
    ASSERT_TRUE(BLCVarManager::GetInstance()->SaveConfig());
  }
  const std::string saved = ReadBytes(path_);
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(saved.substr(0, 2), std::string("\xFF\xFE"));

  // The file: a declaration, the root "config" and one "var" per persistent variable, in name
  // order; the resolution is written, the transient variable is not.
  BLXmlDocument doc;
  ASSERT_TRUE(doc.LoadBytes(saved.data(), saved.size()));
  ASSERT_NE(doc.FirstChild()->ToDeclaration(), nullptr);
  BLXmlElement* root = doc.FirstChildElement("config");
  ASSERT_NE(root, nullptr);
  std::vector<std::u16string> names;
  for (BLXmlElement* var = root->FirstChildElement("var"); var != nullptr; var = var->NextSiblingElement("var")) {
    names.push_back(ToU16(var->Attribute("name")));
    ASSERT_NE(var->Attribute("value"), nullptr);
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_NE(std::find(names.begin(), names.end(), u"r_xres"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), u"cfgtest_transient"), names.end());

  // The next start: fresh variables with their defaults take the stored values.
  Variables second;
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(second.speed.GetFloat(), 2.5f);
  EXPECT_EQ(second.count.GetInt(), -7);
  EXPECT_TRUE(second.enabled.GetBool());
  EXPECT_EQ(ToU16(second.name.GetWString().GetText()), u"\u00E9t\u00E9 \"quoted\" <&>");
  EXPECT_EQ(second.transient.GetInt(), 5);
  // The window resolution is never taken from the file.
  EXPECT_EQ(second.xres.GetInt(), 800);
  EXPECT_EQ(second.yres.GetInt(), 600);
  EXPECT_TRUE(console_.Printed("cfg: cfgtest_count = -7"));
}

TEST_F(Config, HandWrittenEntries) {
  WriteBytes(path_,
             "<config>\n"
             "  <var name=\"R_XRES\" value=\"4000\"/>\n"
             "  <var name=\"cfgtest_transient\" value=\"42\"/>\n"
             "  <var name=\"cfgtest_unknown\" value=\"1\"/>\n"
             "  <var value=\"no name\"/>\n"
             "  <var name=\"cfgtest_name\"/>\n"
             "  <other name=\"cfgtest_count\" value=\"11\"/>\n"
             "  <var name=\"CFGTEST_COUNT\" value=\"12\"/>\n"
             "  <var name=\"cfgtest_count\" value=\"13\"/>\n"
             "</config>\n");
  Variables vars;
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(vars.xres.GetInt(), 800);
  EXPECT_EQ(vars.transient.GetInt(), 5);  // not persistent: ignored
  EXPECT_EQ(ToU16(vars.name.GetWString().GetText()), u"");  // no value: the empty text
  EXPECT_EQ(vars.count.GetInt(), 13);  // entries apply in file order

  // Without a "config" element the document's own "var" elements are read.
  WriteBytes(path_, "<var name=\"cfgtest_count\" value=\"21\"/>");
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(vars.count.GetInt(), 21);
}

TEST_F(Config, BrokenOrMissingFilesChangeNothing) {
  Variables vars;
  vars.count.SetInt(1);
  BLList<BLConfigEntry> entries;
  EXPECT_FALSE(store_->Read(entries));
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(vars.count.GetInt(), 1);
  EXPECT_TRUE(console_.Printed("cfg: cfgtest_count = 1"));
  // No file yet is a first start, not an error.
  EXPECT_FALSE(console_.Printed("Could not open"));

  // A cut file gives no entries at all, not even the complete ones before the cut.
  WriteBytes(path_, "<config><var name=\"cfgtest_count\" value=\"2\"/><var name=\"cfgtest_speed\" val");
  EXPECT_FALSE(store_->Read(entries));
  EXPECT_EQ(entries.GetCount(), 0);
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(vars.count.GetInt(), 1);
  // The damaged file is kept beside it and named in a warning; writing the defaults at exit
  // leaves the copy as it was.
  const fs::path copy = bin_ / "zun.cfg.damaged";
  const std::string cut = ReadBytes(path_);
  EXPECT_EQ(ReadBytes(copy), cut);
  EXPECT_TRUE(console_.Printed("!Could not read the configuration \"" + path_.string() +
                               "\": the settings start from their defaults, the file is kept as \"" + copy.string() +
                               "\""));
  ASSERT_TRUE(BLCVarManager::GetInstance()->SaveConfig());
  EXPECT_NE(ReadBytes(path_), cut);
  EXPECT_EQ(ReadBytes(copy), cut);
}

TEST_F(Config, NumbersThatDoNotFitTheirVariableAreRefused) {
  Variables vars;
  BLCVar port("cfgtest_port", 80, BLCVF_SAVE);
  const BLCVarRange portRange(port, 0.0, 65535.0);
  BLCVar volume("cfgtest_volume", 0.5f, BLCVF_SAVE);
  const BLCVarRange volumeRange(volume, 0.0, 1.0);
  const struct Case {
    const char* name;
    const char* value;
    const char* refusal;  // the reason printed, or null when the value is taken
    const char* after;    // the variable's text afterwards
  } cases[] = {
      {"cfgtest_volume", "nan", "not a finite number", "0.5"},
      {"cfgtest_volume", "-inf", "not a finite number", "0.5"},
      {"cfgtest_volume", "1.5", "out of range", "0.5"},
      {"cfgtest_volume", "loud", "not a number", "0.5"},
      {"cfgtest_volume", "0.25", nullptr, "0.25"},
      {"cfgtest_port", "99999999999", "too large for a whole number", "80"},
      {"cfgtest_port", "70000", "out of range", "80"},
      {"cfgtest_port", "-1", "out of range", "80"},
      {"cfgtest_port", "8080", nullptr, "8080"},
      {"cfgtest_speed", "1e999", "not a finite number", "1"},
      {"cfgtest_speed", "", "not a number", "1"},
      {"cfgtest_speed", "-40.5", nullptr, "-40.5"},
      {"cfgtest_count", "12abc", "not a number", "3"},
      {"cfgtest_count", " 12 ", nullptr, " 12 "},
      {"cfgtest_name", "nan", nullptr, "nan"},  // a text variable takes any text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " = " + c.value);
    BLCVar* var = BLCVarManager::GetInstance()->Find(c.name);
    ASSERT_NE(var, nullptr);
    const std::string before = var->GetString().GetText();
    WriteBytes(path_, std::string("<config><var name=\"") + c.name + "\" value=\"" + c.value + "\"/></config>");
    BLCVarManager::GetInstance()->LoadConfig();
    EXPECT_EQ(std::string(var->GetString().GetText()), c.after);
    const std::string line = std::string("?Configuration: ") + c.name + " = \"" + c.value + "\" is refused (" +
                             (c.refusal != nullptr ? c.refusal : "") + "); it keeps " + before;
    EXPECT_EQ(console_.Printed(line), c.refusal != nullptr) << line;
    var->SetString(BLString(before.c_str()));
  }
}

TEST_F(Config, FailedWriteKeepsTheOldFile) {
  Variables vars;
  vars.count.SetInt(7);
  ASSERT_TRUE(BLCVarManager::GetInstance()->SaveConfig());
  const std::string before = ReadBytes(path_);
  vars.count.SetInt(8);
  {
    FileSizeLimit limit(16);
    EXPECT_FALSE(BLCVarManager::GetInstance()->SaveConfig());
  }
  EXPECT_EQ(ReadBytes(path_), before);
  // A folder that does not exist: nothing written, failure reported.
  BLXmlConfigStore nowhere(BLWString(vfstest::U16((root_ / "no" / "folder" / "x.cfg").string()).c_str()));
  BLList<BLConfigEntry> entries;
  EXPECT_FALSE(nowhere.Write(entries));
  EXPECT_FALSE(fs::exists(root_ / "no"));
}

TEST_F(Config, OverriddenVariablesWriteTheirSavedValue) {
  Variables vars;
  vars.count.SetInt(4);
  vars.count.Override(BLString("100"));
  ASSERT_TRUE(BLCVarManager::GetInstance()->SaveConfig());
  vars.count.Restore();
  vars.count.SetInt(0);
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(vars.count.GetInt(), 4);
}

TEST_F(Config, DefaultPathLiesInTheSaveFolder) {
  const BLWString oldModule = s_modulename.GetWString();
  s_modulename.SetWString(u"zun");
  const std::u16string expected = vfstest::U16(SaveFolder() + "/zun.cfg");
  EXPECT_EQ(ToU16(BLConfigFilePath().GetText()), expected);
  EXPECT_EQ(ToU16(BLGetConfigFileStore()->GetPath().GetText()), expected);

  // The game's own store writes there once the save folder exists.
  FSSetupSaveFolder();
  BLCVarManager::SetConfigStore(BLGetConfigFileStore());
  {
    Variables vars;
    vars.count.SetInt(9);
    EXPECT_TRUE(BLCVarManager::GetInstance()->SaveConfig());
  }
  EXPECT_TRUE(fs::exists(fs::path(SaveFolder()) / "zun.cfg"));
  Variables vars;
  BLCVarManager::GetInstance()->LoadConfig();
  EXPECT_EQ(vars.count.GetInt(), 9);
  s_modulename.SetWString(oldModule);
}

}  // namespace
