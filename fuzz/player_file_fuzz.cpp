// Fuzz target for the player's own files and the modification descriptions, chosen by the input's
// first byte (the rest is the file):
//   0  the configuration file, its entries then applied to the console variables (the previous
//      values are put back afterwards, so that one input does not change the next)
//   1  a freeplay highscore list         2  a campaign mission's highscore list
//   3  the achievements ("save:achievements.xml")
//   4  the campaign progress ("save:campaignprogress.xml")
//   5  the career score file ("save:score.sav")
//   6  a modification's information file ("zqmod.info"), found by a scan of the mods folder
//   7  a unit of the unit catalogue: the second byte picks equipment, personnel or a vehicle
//      and the department
// The save folder and the mods folder are folders of this process below $TMPDIR. Nothing may
// crash, read out of bounds, leak or allocate for a count the input cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "baselib/blstring.h"
#include "baselib/config.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/list.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "baselib/xml.h"
#include "fuzz_support.h"
#include "game/session/achievements.h"
#include "game/session/campaign_progress.h"
#include "game/session/highscores.h"
#include "game/session/unit_catalogue.h"

namespace {

// The tables' own reader, reached with any file name.
class FuzzHighscoreList final : public EHighscoreList {
 public:
  using EHighscoreTable::LoadFrom;
};
class FuzzCampaignHighscores final : public ECampaignHighscoreTable {
 public:
  using EHighscoreTable::LoadFrom;
};

struct PlayerFileWorld {
  std::filesystem::path home;  // $XDG_DATA_HOME, the save folder below it
  std::filesystem::path mods;  // the mods folder (fs_execdir + fs_modpath)
  std::string saveFolder;      // fs_savepath
};

PlayerFileWorld& PlayerFileSetUp() {
  static PlayerFileWorld world = [] {
    PlayerFileWorld made;
    fuzzsupport::EnsureLocalDevice();
    made.home = std::filesystem::path(fuzzsupport::TemporaryPath("-home"));
    std::error_code error;
    std::filesystem::create_directories(made.home, error);
    setenv("XDG_DATA_HOME", made.home.c_str(), 1);
    static FSDeviceSave save;
    made.saveFolder = fs_savepath.GetWString().ToNarrow().GetText();
    made.mods = made.home / "mods";
    std::filesystem::create_directories(made.mods / "fuzz", error);
    fs_execdir.SetWString(BLString((made.home.string() + "/").c_str()).ToWide());
    fs_modpath.SetWString(u"mods/");
    return made;
  }();
  return world;
}

void FuzzConfiguration(const std::string& path) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  BLList<BLConfigEntry> before;
  manager->GetConfigEntries(before);
  BLXmlConfigStore store(BLString(path.c_str()).ToWide());
  BLList<BLConfigEntry> entries;
  if (store.Read(entries)) manager->ApplyConfigEntries(entries);
  manager->ApplyConfigEntries(before);
}

// Writes the input as the save folder's file and runs the reader; the file and whatever the
// reader kept beside it go afterwards.
template <class Reader>
void FuzzSaveFile(const PlayerFileWorld& world, const char* name, const uint8_t* data, size_t size, Reader read) {
  const std::string path = world.saveFolder + name;
  if (fuzzsupport::WriteInput(path, data, size)) read();
  std::remove(path.c_str());
  std::remove((path + ".damaged").c_str());
}

void FuzzUnit(const uint8_t* data, size_t size) {
  if (size < 1) return;
  BLXmlDocument document;
  if (!document.LoadBytes(data + 1, size - 1)) return;
  EUnitCatalogue catalogue;
  const int32_t department = (data[0] >> 2) % 4;
  switch (data[0] % 3) {
    case 0: catalogue.LoadEquipment(document, u"mod:Units/Equipment/Fuzz/unit.xml"); break;
    case 1: catalogue.LoadPersonnel(document, u"mod:Units/Personnel/Fuzz/unit.xml", department); break;
    default: catalogue.LoadVehicle(document, u"mod:Units/Vehicles/Fuzz/unit.xml", department); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PlayerFileWorld& world = PlayerFileSetUp();
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  switch (data[0] % 8) {
    case 0: {
      const std::string path = fuzzsupport::TemporaryPath(".cfg");
      if (fuzzsupport::WriteInput(path, body, length)) FuzzConfiguration(path);
      std::remove(path.c_str());
      break;
    }
    case 1:
      FuzzSaveFile(world, "highscoresfuzz.xml", body, length, [] {
        FuzzHighscoreList list;
        list.LoadFrom(u"save:highscoresfuzz.xml");
      });
      break;
    case 2:
      FuzzSaveFile(world, "highscoresfuzz.xml", body, length, [] {
        FuzzCampaignHighscores table;
        table.LoadFrom(u"save:highscoresfuzz.xml");
      });
      break;
    case 3:
      FuzzSaveFile(world, "achievements.xml", body, length, [] {
        EAchievements achievements;
        achievements.Load();
      });
      break;
    case 4:
      FuzzSaveFile(world, "campaignprogress.xml", body, length, [] {
        ECampaignProgress progress;
        progress.LoadProgress();
      });
      break;
    case 5:
      FuzzSaveFile(world, "score.sav", body, length, [] {
        ECampaignProgress progress;
        progress.LoadScore();
      });
      break;
    case 6: {
      const std::string path = (world.mods / "fuzz" / "zqmod.info").string();
      if (fuzzsupport::WriteInput(path, body, length)) {
        BLModManager manager;
        manager.ScanMods();
      }
      std::remove(path.c_str());
      break;
    }
    default: FuzzUnit(body, length); break;
  }
  return 0;
}
