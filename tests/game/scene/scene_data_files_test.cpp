// The scene's data files: animation settings and the mission overview (reading, first name or
// index wins, carried values, writing with their formats), the editor's operations on the fire
// materials (create, remove, refile, write), failed writes, the scene reading all three when it
// is made, and the materials of the test modification after "switchmod".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/xml.h"
#include "game/scene/escene.h"
#include "game/scene/scene_data_files.h"
#include "game/scene/scene_reload.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

const fs::path kFixtures = ZUN_TEST_FIXTURES;
const fs::path kSceneDataSourceMedia = ZUN_SOURCE_MEDIA;

// The text of a file the game wrote (UTF-16 with a byte-order mark) as narrow text.
std::string WrittenText(const fs::path& file) {
  const std::string bytes = ReadBytes(file);
  BLXmlString text;
  BLXmlDocument::DecodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text);
  return BLWString(text.GetText()).ToNarrow().GetText();
}

// The data files over a fake installation: read from the media folder (mounted on the base
// device), written into the base device's own folder.
class SceneDataFiles : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(data_ / "Specs");
  }
  void Media(const std::string& name, const std::string& text) { WriteBytes(media_ / "Specs" / name, text); }
  fs::path Written(const std::string& name) const { return data_ / "Specs" / name; }
};

TEST_F(SceneDataFiles, AnimationSettingsReadFirstNameWinsAndWriteBack) {
  Media("animationinfo.xml",
        "<animationinfo><adultset>"
        "<animation name=\"walk\" mode=\"1\" speed=\"1.25\" animatealways=\"1\" forceunique=\"2\"/>"
        "<animation name=\"WALK\" mode=\"2\" speed=\"3\"/>"
        "<animation mode=\"2\"/><animation name=\"\" mode=\"2\"/>"
        "<animation name=\"idle\" forceunique=\"1\"/>"
        "</adultset><adultset><animation name=\"ignored\"/></adultset></animationinfo>");
  AnimationInfoRegistry infos;
  ASSERT_TRUE(infos.Load());
  EXPECT_EQ(infos.GetCount(), 2);
  const AnimationInfo* walk = infos.Find("Walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->mMode, 1);
  EXPECT_EQ(walk->mSpeed, 1.25f);
  EXPECT_TRUE(walk->mAnimateAlways);
  EXPECT_FALSE(walk->mForceUnique);  // only 1 is true
  EXPECT_EQ(walk->mSetIndex, -1);
  EXPECT_EQ(walk->mSequenceIndex, -1);
  EXPECT_EQ(walk->mSequenceType, 1);
  EXPECT_FALSE(walk->mValid);
  const AnimationInfo* idle = infos.Find("idle");
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->mMode, 0);  // missing mode and speed
  EXPECT_EQ(idle->mSpeed, 1.0f);
  EXPECT_TRUE(idle->mForceUnique);
  EXPECT_EQ(infos.Find(""), nullptr);
  EXPECT_EQ(infos.Find(nullptr), nullptr);
  EXPECT_EQ(infos.Find("ignored"), nullptr);

  ASSERT_TRUE(infos.Write());
  EXPECT_EQ(WrittenText(Written("animationinfo.xml")),
            "<animationinfo>\n"
            "    <adultset>\n"
            "        <animation name=\"idle\" mode=\"0\" speed=\"1.0\" animatealways=\"0\" forceunique=\"1\" />\n"
            "        <animation name=\"walk\" mode=\"1\" speed=\"1.2\" animatealways=\"1\" forceunique=\"0\" />\n"
            "    </adultset>\n"
            "</animationinfo>\n");
  // What was written reads back into the same settings (speed with its one decimal).
  AnimationInfoRegistry again;
  ASSERT_TRUE(again.Load());
  ASSERT_NE(again.Find("walk"), nullptr);
  EXPECT_EQ(again.Find("walk")->mSpeed, 1.2f);
  EXPECT_TRUE(again.Find("walk")->mAnimateAlways);
  EXPECT_TRUE(again.Find("idle")->mForceUnique);

  // Without entries the root stays empty; a missing file changes nothing.
  AnimationInfoRegistry empty;
  ASSERT_TRUE(empty.Write(u"mod:/Specs/empty.xml"));
  EXPECT_EQ(WrittenText(Written("empty.xml")), "<animationinfo />\n");
  EXPECT_FALSE(again.Load(u"mod:/Specs/absent.xml"));
  EXPECT_EQ(again.GetCount(), 2);
}

TEST_F(SceneDataFiles, MissionOverviewCarriesValuesAndKeepsTheFirstIndex) {
  Media("missioninfos.xml",
        "<infos><missions>"
        "<mission posx=\"1\" posy=\"2\" sizex=\"3\" sizey=\"4\" pointx=\"5\" pointy=\"6\"/>"
        "<mission index=\"3\" posx=\"10\"/>"
        "<mission sizey=\"99\"/>"
        "<mission index=\"3\" posx=\"77\"/>"
        "</missions></infos>");
  MissionInfoRegistry infos;
  ASSERT_TRUE(infos.Load());
  EXPECT_EQ(infos.GetCount(), 2);
  const MissionInfo* first = infos.Find(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->sizey, 4);  // the third element's index 0 was taken
  const MissionInfo* third = infos.Find(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->posx, 10);
  EXPECT_EQ(third->posy, 2);  // carried from the element before
  EXPECT_EQ(third->pointy, 6);

  ASSERT_TRUE(infos.Write());
  EXPECT_EQ(WrittenText(Written("missioninfos.xml")),
            "<?xml version=\"1.0\" ?>\n"
            "<infos>\n"
            "    <missions>\n"
            "        <mission index=\"0\" posx=\"1\" posy=\"2\" sizex=\"3\" sizey=\"4\" pointx=\"5\" pointy=\"6\" />\n"
            "        <mission index=\"3\" posx=\"10\" posy=\"2\" sizex=\"3\" sizey=\"4\" pointx=\"5\" pointy=\"6\" />\n"
            "    </missions>\n"
            "</infos>\n");
  MissionInfoRegistry again;
  ASSERT_TRUE(again.Load());
  ASSERT_NE(again.Find(3), nullptr);
  EXPECT_EQ(again.Find(3)->pointx, 5);

  // A first element without values takes 0.
  Media("missioninfos.xml", "<infos><missions><mission index=\"7\"/></missions></infos>");
  fs::remove(Written("missioninfos.xml"));
  ASSERT_TRUE(again.Load());
  ASSERT_NE(again.Find(7), nullptr);
  EXPECT_EQ(again.Find(7)->posx, 0);
  EXPECT_EQ(again.Find(7)->pointy, 0);
  EXPECT_EQ(again.Find(0), nullptr);
}

TEST_F(SceneDataFiles, FailedWritesKeepTheOldFileAndReportFalse) {
  // A folder stands where each file's temporary copy would be renamed to.
  for (const char* name : {"materials.xml", "animationinfo.xml", "missioninfos.xml"})
    fs::create_directories(Written(name) / "busy");
  MaterialRegistry materials;
  materials.LoadMaterials();
  AnimationInfoRegistry animations;
  animations.Add("walk");
  MissionInfoRegistry missions;
  missions.Set(MissionInfo{});
  EXPECT_FALSE(materials.SaveMaterials());
  EXPECT_FALSE(animations.Write());
  EXPECT_FALSE(missions.Write());
  EXPECT_TRUE(console_.Printed("?Failed to write material definitions to \"mod:/Specs/materials.xml\""));
  EXPECT_TRUE(console_.Printed("?Failed to write animation settings to \"mod:/Specs/animationinfo.xml\""));
  EXPECT_TRUE(console_.Printed("?Failed to write mission overview to \"mod:Specs/missioninfos.xml\""));
  for (const char* name : {"materials.xml", "animationinfo.xml", "missioninfos.xml"})
    EXPECT_TRUE(fs::is_directory(Written(name) / "busy")) << name;
}

TEST_F(SceneDataFiles, MaterialToolCreatesRemovesAndRefiles) {
  Media("materials.xml", "<Materials><material name=\"Wood\" maxtemp=\"500\"/><material name=\"Car\"/></Materials>");
  EScene scene(false);
  ASSERT_NE(scene.FindMaterial("Wood"), nullptr);
  EXPECT_EQ(scene.FindMaterial("Wood")->mForce, 25.0f);

  // Create files and writes; a taken name gives null.
  EXPECT_EQ(scene.CreateMaterial("wood"), nullptr);
  EXPECT_FALSE(fs::exists(Written("materials.xml")));
  Material* straw = scene.CreateMaterial("Straw");
  ASSERT_NE(straw, nullptr);
  EXPECT_NE(WrittenText(Written("materials.xml")).find("name=\"Straw\""), std::string::npos);

  // Refiling onto a taken name keeps the material under its old name.
  Material* wood = scene.FindMaterial("Wood");
  wood->mName = "car";
  EXPECT_FALSE(scene.RefileMaterial(wood));
  EXPECT_EQ(wood->mName, BLString("Wood"));
  EXPECT_EQ(scene.FindMaterial("Wood"), wood);
  EXPECT_NE(scene.FindMaterial("Car"), wood);
  // A free name files it there; a case change keeps it.
  wood->mName = "Timber";
  EXPECT_TRUE(scene.RefileMaterial(wood));
  EXPECT_EQ(scene.FindMaterial("Wood"), nullptr);
  EXPECT_EQ(scene.FindMaterial("timber"), wood);
  wood->mName = "TIMBER";
  EXPECT_TRUE(scene.RefileMaterial(wood));
  EXPECT_EQ(scene.FindMaterial("Timber"), wood);
  Material stranger;
  EXPECT_FALSE(scene.RefileMaterial(&stranger));
  EXPECT_FALSE(scene.RefileMaterial(nullptr));

  // A removed material leaves the registry and the file but stays alive for its pointers.
  ASSERT_TRUE(scene.RemoveMaterial("straw"));
  EXPECT_EQ(scene.FindMaterial("Straw"), nullptr);
  EXPECT_EQ(straw->mName, BLString("Straw"));  // still readable (the sanitizer checks it)
  EXPECT_EQ(WrittenText(Written("materials.xml")).find("Straw"), std::string::npos);
  EXPECT_FALSE(scene.RemoveMaterial("Straw"));
  ASSERT_TRUE(scene.WriteMaterials());
  const std::string text = WrittenText(Written("materials.xml"));
  EXPECT_NE(text.find("name=\"TIMBER\" combustion=\"1000.00\" maxtemp=\"500.00\""), std::string::npos) << text;
  EXPECT_NE(text.find("explode=\"0\""), std::string::npos);
  // Reloading keeps the removed material alive too.
  scene.LoadMaterials();
  EXPECT_EQ(straw->mName, BLString("Straw"));
}

TEST_F(SceneDataFiles, TheSceneReadsItsThreeFilesWhenItIsMade) {
  fs::create_directories(media_ / "Specs");
  for (const char* name : {"animationinfo.xml", "materials.xml", "missioninfos.xml"})
    fs::copy_file(kSceneDataSourceMedia / "Tables" / name, media_ / "Specs" / name);
  EScene scene(false);
  for (const char* name : {"idle", "walk", "run"}) EXPECT_NE(scene.FindAnimationInfo(name), nullptr) << name;
  EXPECT_EQ(scene.FindAnimationInfo(""), nullptr);
  EXPECT_NE(scene.FindMaterial("GasTank"), nullptr);
  EXPECT_GE(scene.mMissionInfos.GetCount(), 1);
  for (const std::string& line : console_.Lines()) EXPECT_TRUE(line[0] != '!' && line[0] != '?') << line;
}

TEST_F(SceneDataFiles, SwitchingToTheTestModificationLoadsItsMaterials) {
  // The test modification, with its own materials file (one explosive "Peat").
  fs::copy(kFixtures / "mods" / "testmod", mods_ / "testmod", fs::copy_options::recursive);
  fs::copy_file(kFixtures / "mods" / "peat_materials.xml", mods_ / "testmod" / "Specs" / "materials.xml");
  Media("materials.xml", "<Materials><material name=\"Wood\"/></Materials>");
  EScene scene(false);
  ASSERT_NE(scene.FindMaterial("Wood"), nullptr);

  BLModReloadHooks hooks;
  hooks.reloadMaterials = &ReloadSceneMaterials;
  EXPECT_TRUE(testsupport::SwitchModWith(hooks, "testmod"));

  EXPECT_EQ(scene.FindMaterial("Wood"), nullptr);
  ASSERT_NE(scene.FindMaterial("Peat"), nullptr);
  EXPECT_TRUE(scene.FindMaterial("Peat")->mExplode);
  EXPECT_EQ(scene.FindMaterial("Standard")->mMaxTemp, 200.0f);
}

}  // namespace
