// The shell's services and commands: angle helpers, old model names, the load-time profile,
// screenshots from a picture source into the pictures folder, the prototype flag report in the
// save folder, and the profiling commands.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell_services.h"
#include "baselib/command.h"
#include "baselib/cvar.h"
#include "engine/render/image.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

// The result is b minus a brought into the half-open range from -180 up to, but not including,
// 180. From 350 to 10 the raw difference is -340, and one turn more gives 20. From 720 to 10 it is
// -710, and two turns more give 10. An exact half turn is reported as -180 in either direction, so
// 0 to 180 and 180 to 0 have the same answer.
TEST(ShellAngles, AngleDifferenceTable) {
  struct Case {
    float a, b, d;
  } cases[] = {{350, 10, 20},  {10, 350, -20},  {0, 180, -180}, {0, 90, 90},     {90, 0, -90},
               {720, 10, 10},  {-370, 0, 10},   {0, 359, -1},   {359, 0, 1},     {180, 0, -180},
               {45, 45, -0.0f}, {-90, 90, -180}, {-10, 10, 20}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(AngleDifference(c.a, c.b), c.d) << c.a << " " << c.b;
  // Float comparison treats 0 and -0 as equal, so the table alone cannot see the sign; equal
  // angles have to give negative zero.
  EXPECT_TRUE(std::signbit(AngleDifference(45, 45)));
}

// Angles come out as whole degrees. Pitch runs against z: a direction straight up gives -90 and
// one straight down gives 90, and both have yaw 0 because no horizontal part is left.
TEST(ShellAngles, DirectionToAnglesTable) {
  struct Case {
    float x, y, z;
    int yaw, pitch;
  } cases[] = {
      {0, 1, 0, 90, 0},          // 90.017 truncated
      {-1, 0, 0, 180, 0},        {0, 0, 1, 0, -90},        {1, 0, 0, 0, 0},
      {0, -1, 0, 270, 0},        {0.7071068f, 0.7071068f, 0, 45, 0},
      {-0.7071068f, -0.7071068f, 0, 225, 0},
      {0, 0, -1, 0, 90},
      {0, 1.5f, 0, 90, 0},       // not normalised: clamped rather than undefined
  };
  for (const Case& c : cases) {
    // No expected value in the table is 9, so an output that the call leaves unwritten fails its
    // check.
    int roll = 9, pitch = 9, yaw = 9;
    DirectionToAngles(c.x, c.y, c.z, roll, pitch, yaw);
    EXPECT_EQ(yaw, c.yaw) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(pitch, c.pitch) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(roll, 0);
  }
}

class ShellServicesTest : public vfstest::VfsFixture {
 protected:
  // The base fixture has to run first because root_ is used right after it. The variable is set
  // before the devices are created; the screenshot test then expects fs_screenshotpath to name
  // this temporary folder without setting it itself.
  void SetUp() override {
    VfsFixture::SetUp();
    setenv("XDG_PICTURES_DIR", (root_ / "pictures").c_str(), 1);
    CreateDevices();
  }
  // The sources and the display are registered outside the fixture and would stay in force for the
  // next test. The display in the profiling test is a local object that is already gone when this
  // runs, so its pointer must not stay registered.
  void TearDown() override {
    SetScreenshotSource(nullptr);
    SetPrototypeFlagSource(nullptr);
    SetProfilingDisplay(nullptr);
    VfsFixture::TearDown();
  }
};

TEST_F(ShellServicesTest, OldModelExtensionsBecomeModel) {
  struct Case {
    const char* in;
    const char* out;
    bool changed;
  } cases[] = {
      {"models/car.V3O", "models/car.MODEL", true},
      {"models/car.v3o", "models/car.MODEL", true},
      {"models/car.v3o.bak", "models/car.MODEL", true},
      {"models/car.v3O", "models/car.v3O", false},
      {"models/car.model", "models/car.model", false},
      {"", "", false},
  };
  // The name is changed in place and the result tells whether it was. The extension counts in all
  // upper or all lower case, the mixed v3O is left alone, and text behind a match goes too:
  // car.v3o.bak becomes car.MODEL.
  for (const Case& c : cases) {
    BLString name(c.in);
    EXPECT_EQ(ReplaceOldModelExtension(name), c.changed) << c.in;
    EXPECT_STREQ(name.GetText(), c.out);
  }
  EXPECT_TRUE(console_.Printed("Warning! trying to load V3O (models/car.V3O), replacing extension."));
}

TEST_F(ShellServicesTest, LoadTimeProfilePrintsItsFrame) {
  LoadTimeProfile& profile = LoadTimeProfile::Get();
  profile.BeginSection("Game::LoadMap");
  profile.EndSection("Game::LoadMap");
  profile.Print();
  BLString* const* lines = console_.GetLines();
  // The two frame lines are the newest in the console and directly adjacent, so a section that
  // opens and closes at once adds no line between them.
  EXPECT_STREQ(lines[BLConsole::kLineCount - 2]->GetText(), "--- load time profile begin ---");
  EXPECT_STREQ(lines[BLConsole::kLineCount - 1]->GetText(), "--- load time profile end ---");
}

// The single odd pixel in the corner shows whether the picture was mirrored or turned on its way
// through the file.
bool RedPicture(eng::Image& picture) {
  picture = eng::Image(8, 4, eng::Color{200, 10, 20, 255});
  picture.SetPixel(0, 0, eng::Color{1, 2, 3, 255});
  return true;
}

bool NoPicture(eng::Image&) { return false; }

std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With an error code the iterator does not throw for a missing folder but is simply empty, so an
  // absent folder and an empty one both give an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) files.push_back(entry.path());
  return files;
}

TEST_F(ShellServicesTest, ScreenshotGoesToThePicturesFolderAsPng) {
  EXPECT_EQ(std::string(fs_screenshotpath.GetString().GetText()), (root_ / "pictures").string());
  SetScreenshotSource(RedPicture);
  TakeScreenshot(0.0f);  // key released: nothing
  EXPECT_TRUE(Files(root_ / "pictures").empty());

  const std::time_t before = std::time(nullptr);
  TakeScreenshot(1.0f);
  const std::vector<std::filesystem::path> files = Files(root_ / "pictures");
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  // doruveriroz-shot-YYYYMMDD-hhmmss.png of the local time.
  ASSERT_EQ(name.size(), std::string("doruveriroz-shot-20140203-090507.png").size()) << name;
  EXPECT_EQ(name.rfind("doruveriroz-shot-", 0), 0u);
  EXPECT_EQ(name.substr(name.size() - 4), ".png");
  std::tm local{};
  localtime_r(&before, &local);
  char day[48];
  std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // The prefix "doruveriroz-shot-" is 17 characters long, so the eight digits of year, month and
  // day start at index 17.
  EXPECT_EQ(name.substr(17, 8), day);

  const std::string bytes = vfstest::ReadBytes(files[0]);
  eng::Image decoded;
  std::string error;
  ASSERT_TRUE(decoded.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error)) << error;
  EXPECT_EQ(decoded.GetWidth(), 8);
  EXPECT_EQ(decoded.GetHeight(), 4);
  EXPECT_EQ(decoded.GetPixel(0, 0).r, 1);
  // Column 5 of the last row lies outside the marked corner and has to show the fill colour.
  EXPECT_EQ(decoded.GetPixel(5, 3).r, 200);
  EXPECT_EQ(decoded.GetPixel(5, 3).b, 20);
}

TEST_F(ShellServicesTest, ScreenshotFailuresArePrinted) {
  SetScreenshotSource(NoPicture);
  TakeScreenshot(1.0f);
  EXPECT_TRUE(console_.Printed("Could not take screenshot"));
  EXPECT_TRUE(Files(root_ / "pictures").empty());

  // The pictures folder cannot be made: a file stands in its way.
  vfstest::WriteBytes(root_ / "blocked", "x");
  // "blocked" is an ordinary file, so no folder "shots" can be created below it.
  fs_screenshotpath.SetWString(BLWString(vfstest::U16((root_ / "blocked" / "shots").string()).c_str()));
  SetScreenshotSource(RedPicture);
  TakeScreenshot(1.0f);
  EXPECT_TRUE(console_.Printed("Could not write screenshot"));

  // Without a pictures folder the save folder takes the picture, never the root folder.
  fs_screenshotpath.SetWString(u"");
  const BLWString name = MakeScreenshotFileName();
  // The name is cut down to its last part and joined to the save folder again; the two texts match
  // only if the picture lies directly in that folder.
  EXPECT_EQ(name.ToNarrow().GetText(), std::string(SaveFolder()) + "/" +
                                           std::filesystem::path(name.ToNarrow().GetText()).filename().string());
  TakeScreenshot(1.0f);
  bool found = false;
  // The save folder may hold other files, so one match is enough and the count is not checked.
  for (const auto& file : Files(SaveFolder())) found |= file.filename().string().rfind("doruveriroz-shot-", 0) == 0;
  EXPECT_TRUE(found);
}

// For report column i, counted from 0, bit 16 + i prints "ok" and bit i prints the word for not
// needed; a column with neither prints "-". Barn has bits 16, 1 and 2, which gives ok in the first
// column, the word in the next two, and dashes after that.
std::vector<PrototypeFlagRecord> SomePrototypes() {
  return {
      {"mod:/prototypes/vehicles/fire_engine.zqp", "Fire engine", 0x003F0000u},
      {"prototypes/houses/barn.zqp", "Barn", 0x00010002u | 0x4u},
      {"noslash.zqp", "Plain", 0x0u},
  };
}

TEST_F(ShellServicesTest, ListFlagsWritesTheReportIntoTheSaveFolder) {
  SetPrototypeFlagSource(SomePrototypes);
  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  ASSERT_NE(registry->FindEnabled("listflags"), nullptr);
  EXPECT_TRUE(registry->Execute("listflags"));
  EXPECT_TRUE(console_.Printed("Usage: LISTFLAGS <filename>"));

  EXPECT_TRUE(registry->Execute("listflags flags.csv"));
  const std::string report = vfstest::ReadBytes(std::filesystem::path(SaveFolder()) / "flags.csv");
  // Paths lose everything up to their first slash: "mod:/prototypes/..." keeps "prototypes/...",
  // "prototypes/houses/barn.zqp" keeps "houses/barn.zqp", and a name without a slash stays whole.
  // The umlaut is the single byte F6, so the report is not UTF-8.
  const std::string expected =
      "File;Prototype;Physics;Childred;Lights;Fire;Traits;General;\n"
      "prototypes/vehicles/fire_engine.zqp;Fire engine;ok;ok;ok;ok;ok;ok;\n"
      "houses/barn.zqp;Barn;ok;unn\xF6tig;unn\xF6tig;-;-;-;\n"
      "noslash.zqp;Plain;-;-;-;-;-;-;\n";
  EXPECT_EQ(report, expected);
  EXPECT_TRUE(console_.Printed("flags.csv"));

  // Names that leave the save folder are refused; nothing is written outside it.
  EXPECT_TRUE(registry->Execute("listflags ../escape.csv"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(SaveFolder()).parent_path() / "escape.csv"));
  EXPECT_FALSE(WritePrototypeFlagReport("/tmp/absolute.csv"));
  EXPECT_FALSE(WritePrototypeFlagReport(""));

  // A failed write keeps the previous report.
  vfstest::WriteBytes(std::filesystem::path(SaveFolder()) / "dir" / "x", "");
  // "dir" is a folder with a file in it, so a report of that name cannot take its place.
  EXPECT_FALSE(WritePrototypeFlagReport("dir"));
  EXPECT_TRUE(console_.Printed("Could not write prototype flags"));
}

// Each call adds a word and a space to one string, so a single comparison checks both which
// methods were called and in what order.
class FakeDisplay : public ProfilingDisplay {
 public:
  void Show() override { calls += "show "; }
  void NextPage() override { calls += "next "; }
  void PreviousPage() override { calls += "prev "; }
  void ToggleFrameRate() override { calls += "fps "; }
  std::string calls;
};

TEST_F(ShellServicesTest, ProfilingCommandsDriveTheDisplay) {
  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  // Without a display every command still succeeds.
  for (const char* name : {"profiling", "nextprof", "prevprof", "toggleframerate", "vulpopen", "vulpclose"}) {
    EXPECT_TRUE(registry->Execute(name)) << name;
  }
  FakeDisplay display;
  SetProfilingDisplay(&display);
  // A dollar sign separates commands on one line, and they run from left to right. The last of the
  // six, vulpclose, leaves no trace in the recorded calls.
  EXPECT_TRUE(registry->Execute("profiling $ nextprof $ nextprof $ prevprof $ toggleframerate $ vulpclose"));
  EXPECT_EQ(display.calls, "show next next prev fps ");
}

}  // namespace
