// A temporary home for tests that start the core services or the program: HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_PICTURES_DIR point into a fresh folder, so that the save
// folder, the log, the configuration file and the instance lock never touch the user's own
// files and parallel test processes never share a lock.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_tree.h"

namespace apptest {

// A copy of a test modification in the mods folder beside the program's folder, under a name of
// this process so that parallel tests never share one, for the test's run only.
class TempModification {
 public:
  TempModification(const std::filesystem::path& program, const std::filesystem::path& source,
                   const std::string& prefix)
      : mName(prefix + std::to_string(getpid())), mPath(program.parent_path().parent_path() / "mods" / mName) {
    std::filesystem::create_directories(mPath.parent_path());
    std::filesystem::copy(source, mPath, std::filesystem::copy_options::recursive);
  }
  ~TempModification() {
    std::error_code error;
    std::filesystem::remove_all(mPath, error);
  }
  TempModification(const TempModification&) = delete;
  TempModification& operator=(const TempModification&) = delete;

  // The modification's name, as "switchmod" takes it.
  const std::string& Name() const { return mName; }

 private:
  std::string mName;
  std::filesystem::path mPath;
};

class TempHome {
 public:
  TempHome() : mRoot(testsupport::MakeTempFolder("zun-app")) {}
  ~TempHome() {
    if (!mRoot.empty()) testsupport::RemoveTree(mRoot);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  bool IsValid() const { return !mRoot.empty(); }
  const std::filesystem::path& Root() const { return mRoot; }
  std::filesystem::path DataHome() const { return mRoot / "xdg"; }

  // The environment entries ("NAME=value") that point a process here.
  std::vector<std::string> Environment() const {
    return {"HOME=" + (mRoot / "home").string(), "XDG_DATA_HOME=" + DataHome().string(),
            "XDG_CONFIG_HOME=" + (mRoot / "config").string(),
            "XDG_PICTURES_DIR=" + (mRoot / "pictures").string()};
  }
  // Points this process here.
  void Apply() const {
    for (const std::string& entry : Environment()) {
      const size_t equals = entry.find('=');
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }

  // The save folder of a program (below XDG_DATA_HOME/zun, with the default sub-folder).
  std::filesystem::path SaveFolder() const { return DataHome() / "zun" / "Lunavale" / "Torvek Kalen"; }
  // Writes the program's configuration file with these variables, as an earlier run that saved
  // them would have left it.
  bool WriteConfig(const std::vector<std::pair<std::string, std::string>>& variables,
                   const std::string& module = "zun") const {
    std::error_code error;
    std::filesystem::create_directories(SaveFolder(), error);
    std::ofstream file(SaveFolder() / (module + ".cfg"), std::ios::binary | std::ios::trunc);
    file << "<?xml version=\"1.0\" ?>\n<config>\n";
    for (const auto& [name, value] : variables)
      file << "    <var name=\"" << name << "\" value=\"" << value << "\" />\n";
    file << "</config>\n";
    return static_cast<bool>(file);
  }
  // A configuration of a window of that size (not full screen), chosen by hand.
  bool WriteWindowedConfig(int width, int height) const {
    return WriteConfig({{"r_manual_init", "1"},
                        {"r_fullscreen", "0"},
                        {"r_maximize", "0"},
                        {"r_force_xres", std::to_string(width)},
                        {"r_force_yres", std::to_string(height)}});
  }

  // The PNG files below the pictures folder (screenshots).
  std::vector<std::filesystem::path> Pictures() const {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    if (!std::filesystem::exists(mRoot / "pictures", error)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mRoot / "pictures", error))
      if (entry.is_regular_file() && entry.path().extension() == ".png") found.push_back(entry.path());
    return found;
  }

  // The lines of a program's log, without their line feeds.
  std::vector<std::string> ReadLog(const std::string& module) const {
    std::vector<std::string> lines;
    std::ifstream file(SaveFolder() / (module + ".log"));
    std::string line;
    while (std::getline(file, line)) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path mRoot;
};

// The newest of the pictures (by their writing time); empty for none.
inline std::filesystem::path NewestPicture(const std::vector<std::filesystem::path>& pictures) {
  std::filesystem::path newest;
  std::filesystem::file_time_type time{};
  for (const auto& picture : pictures) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(picture, error);
    if (!error && (newest.empty() || written > time)) {
      newest = picture;
      time = written;
    }
  }
  return newest;
}

}  // namespace apptest
