// The load/save menu in guilab's window over a temporary save folder holding three savegames
// written by the game's own save, each with a screen picture of one colour (the oldest blue,
// the middle green, the newest red), driven by xdotool: the rows list newest first, a click on
// the middle row shows its thumbnail (a pixel of the saved picture read from the window), and
// delete answered with OK leaves two rows and removes that file.
#include <filesystem>
#include <fstream>
#include <string>

#include "app/savegame.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "baselib/utility.h"
#include "engine/render/image.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/guilab_xvfb_fixture.h"

namespace {

// The right panel's corner (380, 60): the list's rows of 60 from (396, 120), the thumbnail
// (250 x 166) at (752, 120). The top-left panel's delete button, the notice's OK.
constexpr int kRowX = 571, kRowY = 165;  // + 60 per row, below the name
constexpr int kThumbX = 877, kThumbY = 203;
constexpr int kDeleteX = 190, kDeleteY = 264;
constexpr int kOkX = 417, kOkY = 449;
constexpr int kPanelX = 700, kPanelY = 660;

bool LoadSaveBlue(const GuilabRgb& c) { return c.b > c.r + 20 && c.b > 40; }

eng::Color gSaveColour;

class GuilabLoadSave : public GuilabWindowFixture {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempFolder("zun-savelist-xvfb");
    ASSERT_FALSE(folder.empty());
    FSCreateCoreDevices();
    savePath = fs_savepath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((folder.string() + "/").c_str()).c_str());
    FSClearNameCache();
    GetSaveGameHooks().captureScreenshot = [](eng::Image& picture) {
      picture = eng::Image(500, 332);
      for (int y = 0; y < 332; ++y)
        for (int x = 0; x < 500; ++x) picture.SetPixel(x, y, gSaveColour);
      return true;
    };
    struct Saved {
      const char* name;
      const char16_t* comment;
      eng::Color colour;
      int day;
    } saves[] = {{"savegame00.ksv", u"Oldest", {30, 60, 220, 255}, 1},
                 {"savegame01.ksv", u"Newest", {220, 40, 40, 255}, 3},
                 {"savegame02.ksv", u"Middle", {40, 200, 60, 255}, 2}};
    for (const Saved& s : saves) {
      gSaveColour = s.colour;
      const BLWString url = BLWString(u"save:") + BLWString(s.name);
      ASSERT_TRUE(SaveGame(url.GetText(), s.comment));
      uint64_t time = 0;
      ASSERT_TRUE(BLDateToFileTime(2026, 5, s.day, 12, 0, 0, 0, time));
      std::fstream file(folder / s.name, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(5 + kSaveGameTimeOffset);
      for (int i = 0; i < 8; ++i) file.put(static_cast<char>((time >> (8 * i)) & 0xFF));
    }
    GetSaveGameHooks() = SaveGameHooks{};
  }
  void TearDown() override {
    GuilabWindowFixture::TearDown();
    fs_savepath.SetWString(savePath);
    FSDestroyCoreDevices();
    if (!folder.empty()) testsupport::RemoveTree(folder);
  }

  std::filesystem::path folder;
  BLWString savePath;
};

TEST_F(GuilabLoadSave, RowsListNewestFirstAPickedRowShowsItsThumbnailAndDeleteWithOkRemovesItsFile) {
  ASSERT_NO_FATAL_FAILURE(Start("menu_loadsave", {"--menu", "loadsave", "--saves", folder.string(), "--size", "1024x768"}));
  ASSERT_TRUE(LogShowsLine("savegames 3: Newest | Middle | Oldest"));
  EXPECT_TRUE(LogShowsLine("selected -1"));
  // The panels have slid in: the right panel's blue window below the list, and the thumbnail's
  // frame still empty.
  ASSERT_TRUE(Eventually([&] { return LoadSaveBlue(Pixel(kPanelX, kPanelY)); })) << "the right panel";
  KeepPicture("rows");
  // The middle savegame's green picture in the thumbnail once its row is picked.
  const GuilabRgb green{40, 200, 60};
  ClickAt(kRowX, kRowY + 60);
  ASSERT_TRUE(LogShowsLine("selected 1"));
  EXPECT_TRUE(PixelBecomes(kThumbX, kThumbY, green)) << "the middle savegame's thumbnail";
  KeepPicture("selected");
  ClickAt(kDeleteX, kDeleteY);
  ClickAt(kOkX, kOkY);
  EXPECT_TRUE(LogShowsLine("savegames 2: Newest | Oldest"));
  EXPECT_FALSE(std::filesystem::exists(folder / "savegame02.ksv"));
  EXPECT_TRUE(std::filesystem::exists(folder / "savegame00.ksv"));
  EXPECT_TRUE(std::filesystem::exists(folder / "savegame01.ksv"));
  EXPECT_TRUE(Eventually([&] { return CountLines("selected -1") == 2; })) << "nothing is selected after the delete";
  EXPECT_TRUE(PixelBecomes(kThumbX, kThumbY, GuilabRgb{64, 64, 64})) << "the grey placeholder";
  KeepPicture("deleted");
}

}  // namespace
