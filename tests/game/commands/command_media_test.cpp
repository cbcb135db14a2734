// The build tree's generated command pictures against the names the game's command table asks
// for at every start: each command's own four button pictures and cursor, and the files each
// command keeps after loading its further tokens, exist under exactly the names asked (the data
// devices then find them as written, without searching a folder for another case).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/commands/command.h"
#include "game/commands/command_names.h"
#include "tests/support/installed_data.h"

namespace {

namespace fs = std::filesystem;

// The file below the build tree's media of a "base:/" name, or empty for another device.
fs::path OnDisk(const BLWString& name) {
  const std::string text = name.ToNarrow().GetText();
  const std::string device = "base:/";
  if (text.rfind(device, 0) != 0) return {};
  return fs::path(ZUN_BUILD_MEDIA) / text.substr(device.size());
}

// Whether the folder holds an entry spelled exactly so (a comparison of the folder's names, so
// the answer does not hang on the file system's treatment of case). Each folder is read once.
bool ExactlyNamed(const fs::path& file) {
  static std::map<fs::path, std::set<std::string>> folders;
  auto [it, added] = folders.try_emplace(file.parent_path());
  if (added) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error))
      it->second.insert(entry.path().filename().string());
  }
  return it->second.count(file.filename().string()) != 0;
}

TEST(CommandMedia, EveryCommandsOwnPicturesAndCursorAreNamedAsItsNameIsSpelled) {
  static constexpr const char* kSuffixes[ECommand::kIconStates] = {"_disabled", "", "_over", "_down"};
  const fs::path media(ZUN_BUILD_MEDIA);
  std::vector<std::string> missing;
  for (int row = 0; row < kCommandCount; ++row) {
    const std::string name = kCommandNames[row];
    for (const char* suffix : kSuffixes) {
      const fs::path file = media / "gui/Icons/Commands" / ("btn_action-" + name + suffix + ".dds");
      if (!ExactlyNamed(file)) missing.push_back(file.filename().string());
    }
    const fs::path cursor = media / "gui/Icons/Cursor" / ("cur_" + name + ".dds");
    if (!ExactlyNamed(cursor)) missing.push_back(cursor.filename().string());
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " names, the first " << missing.front();
}

TEST(CommandMedia, TheFilesTheCommandTableKeepsExistAsNamed) {
  testsupport::InstalledData data;
  ASSERT_TRUE(data.Start("zun-command-media", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
  std::vector<std::string> wrong;
  {
    ECommandRegistry registry;
    ECommandRegistry::CreateAllCommands();
    for (int row = 0; row < kCommandCount; ++row) {
      const ECommand* command = ECommandRegistry::Find(kCommandNames[row]);
      ASSERT_NE(command, nullptr) << kCommandNames[row];
      std::vector<BLWString> files(std::begin(command->mIconFiles), std::end(command->mIconFiles));
      files.push_back(command->mCursorFile);
      for (const BLWString& file : files) {
        const fs::path path = OnDisk(file);
        const bool missingPicture = path.filename() == "missing.dds";
        if (path.empty() || missingPicture || !ExactlyNamed(path))
          wrong.push_back(std::string(kCommandNames[row]) + ": " + file.ToNarrow().GetText());
      }
    }
  }
  data.Stop();
  std::string list;
  for (const std::string& line : wrong) list += "\n  " + line;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " files:" << list;
}

}  // namespace
