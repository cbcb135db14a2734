// The data the mission services name: every text id the mission sources name is in one of the
// string tables that metastrings.xml loads, and every mission soundtrack is in the music
// player's soundtrack file with pieces the sound tool makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string MissionDataText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> MissionDataMatches(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    found.insert((*it)[1].str());
  return found;
}

const fs::path kMissionDataSource = ZUN_SOURCE_DIR;

TEST(MissionData, EveryTextIdAMissionNamesIsInALoadedStringTable) {
  const fs::path tables = kMissionDataSource / "media/Tables";
  // The tables metastrings.xml loads ("mod:Specs/Strings/x.xml" is media/Tables/Strings/x.xml).
  std::set<std::string> ids;
  const std::set<std::string> files =
      MissionDataMatches(MissionDataText(tables / "metastrings.xml"), std::regex(R"re(name="mod:Specs/([^"]+)")re"));
  ASSERT_TRUE(files.count("Strings/missions_common.xml"));
  for (const std::string& file : files) {
    const std::set<std::string> names =
        MissionDataMatches(MissionDataText(tables / file), std::regex(R"re(<string name="([^"]+)")re"));
    ids.insert(names.begin(), names.end());
  }
  // The ids of the mission sources (the missions' own scripts among them, with their fail
  // reasons), and the result comments the services form from their parts.
  std::set<std::string> named;
  const std::regex textId(
      R"re("((?:SUPERV|HINT|TUT)_[A-Za-z0-9_]+|M[0-9]+D?_OBJECTIVE_[0-9]+|TOO_MANY_[A-Z_]+|UNKNOWN)")re");
  for (const char* folder : {"game/missions", "game/mission_scripts"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kMissionDataSource / folder)) {
      if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
      const std::set<std::string> found = MissionDataMatches(MissionDataText(entry.path()), textId);
      named.insert(found.begin(), found.end());
    }
  }
  for (int band = 1; band <= 5; ++band) {
    for (const char variant : {'A', 'B'}) named.insert("SUPERV_RES0" + std::to_string(band) + variant);
  }
  for (const char* id : {"UNKNOWN", "HINT_FIREFIGHTINGPLANE_ON", "HINT_M11_SUPPLY_06"}) named.insert(id);
  for (const std::string& id : named) EXPECT_TRUE(ids.count(id)) << id << " has no text";
}

TEST(MissionData, MissionSoundtracksAreInTheSoundtrackFileWithGeneratedPieces) {
  const std::string soundtracks = MissionDataText(kMissionDataSource / "media/Audio/Soundtracks/soundtracks.xml");
  std::set<std::string> made;
  for (const auto& entry : fs::directory_iterator(kMissionDataSource / "tools/soundgen/manifests")) {
    std::istringstream lines(MissionDataText(entry.path()));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty() || line[0] == '#') continue;
      made.insert(line.substr(0, line.find(' ')));
    }
  }
  for (const char* name : {"1", "2", "3", "1D", "2D", "3D", "Kalen_01", "Kalen_02", "Kalen_03", "Kalen_04"}) {
    SCOPED_TRACE(name);
    const std::string open = "<soundtrack name=\"" + std::string(name) + "\">";
    const size_t start = soundtracks.find(open);
    ASSERT_NE(start, std::string::npos);
    const size_t end = soundtracks.find("</soundtrack>", start);
    const std::set<std::string> pieces = MissionDataMatches(soundtracks.substr(start, end - start),
                                                            std::regex(R"re(file="mod:([^"]+)")re"));
    ASSERT_FALSE(pieces.empty());
    for (const std::string& piece : pieces) EXPECT_TRUE(made.count(piece)) << piece << " is not made";
  }
}

}  // namespace
