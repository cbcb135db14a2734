// The scene's console commands run through the command registry: what each prints, changes and
// answers, and the savegame names the console may give.
#include <gtest/gtest.h>

#include <string>

#include "baselib/command.h"
#include "tests/game/scenesave/scene_save_support.h"

namespace savetest {
namespace {

// Each test sends a console line through Run to the process-wide command registry, then checks the
// returned answer, the lines kept by the recording console and the state of the fixture's scene.
// The commands work on the scene that SaveFixture creates before each test, and they leave the
// registry when that scene is destroyed. Saving and loading stop at the fake application, which
// records the file name and returns its preset answer, so no savegame is written here.
class SceneCommands : public SaveFixture {
 protected:
  bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }
};

TEST_F(SceneCommands, SceneInfoCountsTheGameObjectsByKind) {
  AddObject(AK_PERSON, "mod:p.xml", "a");
  AddObject(AK_PERSON, "mod:p.xml", "b");
  AddObject(AK_VEHICLE, "mod:v.xml", "c");
  AddObject(AK_OPEN_HOUSE, "mod:o.xml", "d");
  AddActor(AK_STREET, "street");
  EXPECT_TRUE(Run("sceneinfo"));
  // The street is an actor but no game object, so five actors give a total of 4: 2 persons, 1
  // vehicle and 1 open house, which does not count as a house.
  EXPECT_TRUE(console_.Printed("GeneriObjects:4 persons:2 vehicles:1 houses:0 openhouses:1"));
}

TEST_F(SceneCommands, IdInfoNamesTheKindAndDescribesGameObjects) {
  Actor* street = AddActor(AK_STREET, "street");
  SaveObject* vehicle = AddObject(AK_VEHICLE, "mod:Prototypes/truck.xml", "truck");
  vehicle->SetName(BLWString(u"Engine 1"));

  EXPECT_TRUE(Run(("idinfo " + std::to_string(street->GetId())).c_str()));
  std::vector<std::string> lines = console_.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Street");

  console_.Clear();
  EXPECT_TRUE(Run(("idinfo " + std::to_string(vehicle->GetId())).c_str()));
  lines = console_.Lines();
  // A game object prints two lines, its kind and then its description; only the end of the output
  // is compared, so earlier lines do not matter.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Vehicle");
  EXPECT_EQ(lines.back(), std::to_string(vehicle->GetId()) + ": Engine 1 (mod:Prototypes/truck.xml)");
}

TEST_F(SceneCommands, IdInfoOfNoActorFails) {
  AddActor(AK_STREET, "street");
  // An argument that is no number, a missing one and a number no actor has must all end in the
  // same message.
  for (const char* line : {"idinfo abc", "idinfo", "idinfo 777"}) {
    SCOPED_TRACE(line);
    // Without this, the message from the previous line would satisfy the check.
    console_.Clear();
    EXPECT_FALSE(Run(line));
    EXPECT_TRUE(console_.Printed("?no such actor"));
  }
}

struct TimeCase {
  const char* line;
  bool ok;
  SceneTime after;
};

TEST_F(SceneCommands, SetTimeTakesAnHourAndKeepsMinuteAndSecond) {
  // Hours 0 to 23 are accepted. Leading digits count, so "7h" gives 7 and "x" gives 0, while a
  // number too large for 32 bits is refused. A refused line leaves the starting 15:42:10.
  const TimeCase cases[] = {
      {"settime 7", true, {7, 42, 10}},    {"settime 0", true, {0, 42, 10}},    {"settime 23", true, {23, 42, 10}},
      {"settime 24", false, {15, 42, 10}}, {"settime -1", false, {15, 42, 10}}, {"settime 7h", true, {7, 42, 10}},
      {"settime x", true, {0, 42, 10}},    {"settime 99999999999", false, {15, 42, 10}},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.line);
    scene_->SetTimeOfDay(15, 42, 10);
    // A fraction other than zero, so that its reset by an accepted command shows.
    scene_->mTimeFraction = 0.5f;
    EXPECT_EQ(Run(c.line), c.ok);
    EXPECT_EQ(scene_->GetTimeOfDay(), c.after);
    if (c.ok) {
      EXPECT_FLOAT_EQ(scene_->mTimeFraction, 0.0f);
      EXPECT_FALSE(scene_->mTimePending);
    }
  }
}

TEST_F(SceneCommands, LiquidFactorSetsTheFactorAndMovesNoLevel) {
  auto* lake = new Liquid();
  auto* river = new Liquid();
  ASSERT_EQ(scene_->AddActor(lake, false), lake);
  ASSERT_EQ(scene_->AddActor(river, false), river);
  lake->SetLiquidFactor(0.3f);
  river->SetLiquidFactor(0.6f);
  // Read after the factors are set, so the comparison at the end covers the commands alone.
  const float lakeLevel = lake->GetLevel();
  const float riverLevel = river->GetLevel();

  EXPECT_TRUE(Run("liquidfactor 2.5"));
  EXPECT_FLOAT_EQ(lake->mLiquidFactor, 2.5f);
  EXPECT_FLOAT_EQ(river->mLiquidFactor, 2.5f);
  // A missing argument counts as 0 and still succeeds.
  EXPECT_TRUE(Run("liquidfactor"));
  EXPECT_FLOAT_EQ(lake->mLiquidFactor, 0.0f);
  EXPECT_FLOAT_EQ(river->mLiquidFactor, 0.0f);
  EXPECT_TRUE(Run("liquidfactor nan"));
  // NaN equals nothing, itself included, so this fails if it was stored.
  EXPECT_FLOAT_EQ(lake->mLiquidFactor, 0.0f);
  EXPECT_FLOAT_EQ(lake->GetLevel(), lakeLevel);
  EXPECT_FLOAT_EQ(river->GetLevel(), riverLevel);
}

struct SaveNameCase {
  const char* line;
  const char* file;  // null: refused before any file is touched
};

TEST_F(SceneCommands, SaveAndLoadNameFilesInTheSaveFolderOnly) {
  // A plain name gets the save: device and the .ksv ending, and no name means test. Names with a
  // folder, a parent step or a device are refused.
  const SaveNameCase cases[] = {
      {"serto", "save:test.ksv"},        {"serto demo", "save:demo.ksv"},   {"serfrom", "save:test.ksv"},
      {"serfrom demo", "save:demo.ksv"}, {"serto ../x", nullptr},           {"serfrom ../../etc/x", nullptr},
      {"serto base:x", nullptr},         {"serto /tmp/x", nullptr},         {"serfrom C:x", nullptr},
  };
  for (const SaveNameCase& c : cases) {
    SCOPED_TRACE(c.line);
    application_.saved.clear();
    application_.loaded.clear();
    const bool ok = Run(c.line);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    const bool saving = std::string(c.line).rfind("serto", 0) == 0;
    const std::vector<std::string>& files = saving ? application_.saved : application_.loaded;
    if (c.file == nullptr) {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(files.empty());
      // A refused load must not save either, so both lists are checked.
      EXPECT_TRUE(application_.saved.empty() && application_.loaded.empty());
    } else {
      EXPECT_TRUE(ok);
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(files[0], c.file);
    }
  }
}

TEST_F(SceneCommands, SaveAndLoadFailWhenTheFileOperationFails) {
  application_.answer = false;
  EXPECT_FALSE(Run("serto"));
  EXPECT_FALSE(Run("serfrom"));
}

TEST_F(SceneCommands, TransToQueuesAMoveToTheCameraPoint) {
  scene_->AddCameraPoint("tower", eng::Vec4{100.0f, 200.0f, 1500.0f, 1.0f}, eng::Vec4{90.0f, 50.0f, 0.0f, 1.0f});
  EXPECT_TRUE(Run("transto tower"));
  ASSERT_EQ(scene_->mCameraMoves.GetCount(), 1);
  auto* node = scene_->mCameraMoves.GetHead();
  ASSERT_NE(node, nullptr);
  const CameraPoint* move = node != nullptr ? node->mValue : nullptr;
  ASSERT_NE(move, nullptr);
  if (move != nullptr) {
    // The command names no duration, so this is the default.
    EXPECT_FLOAT_EQ(move->mDuration, 3.0f);
    EXPECT_FLOAT_EQ(move->mPosition.x, 100.0f);
    EXPECT_GT(move->mEndEase, 0.0f);
    EXPECT_FLOAT_EQ(move->mStartEase, 0.0f);
  }
}

TEST_F(SceneCommands, WipeSceneEmptiesTheScene) {
  AddObject(AK_PERSON, "mod:p.xml", "a");
  AddActor(AK_STREET, "street");
  EXPECT_TRUE(Run("wipescene"));
  EXPECT_EQ(scene_->GetActorCount(), 0);
}

TEST_F(SceneCommands, TheCommandsGoWithTheScene) {
  // Found first, so that the null after the reset proves the removal and not a command that never
  // existed.
  EXPECT_NE(BLCommandRegistry::GetInstance()->FindEnabled("serto"), nullptr);
  scene_.reset();
  EXPECT_EQ(BLCommandRegistry::GetInstance()->FindEnabled("serto"), nullptr);
  EXPECT_EQ(BLCommandRegistry::GetInstance()->FindEnabled("sceneinfo"), nullptr);
}

}  // namespace
}  // namespace savetest
