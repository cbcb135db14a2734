// Fuzz target for the game's data files read by the interface and the freeplay, chosen by the
// input's first byte (the rest is the file):
//   0  a GUI layout file loaded into a dialog (bit 4 of the first byte: into a page), with the
//      game's element types registered
//   1  a freeplay parameter file, read in an overlay pass (bit 4: after a reset pass)
//   2  key bindings, one a line: "action control..." binds, "-action" unbinds (as the console's
//      "bind" and "unbind" lines and the configuration give them); every binding goes afterwards
//   3  a recording: the first two bytes split the rest into the object file (".rec") and the
//      action file (".reca"), each written behind the recordings' header block; it is played for
//      a few steps and stopped
//   4  the session's record in a savegame: the archive version (at most the scene archive's),
//      then the record, read by the running session
// Nothing may crash, read out of bounds, leak or allocate for a count the input cannot hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/factory.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "fuzz_support.h"
#include "game/freeplay/freeplay.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "gui/hud/ingame_elements.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "ui/container.h"
#include "ui/manager.h"

namespace {

class FuzzDialog final : public UIDialog {
 public:
  bool LoadLayout() override { return false; }
};
class FuzzPage final : public UIPage {
 public:
  bool LoadLayout() override { return false; }
};

struct GameDataWorld {
  SessionHost host;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  bool interface = false;
  std::string saveFolder;  // fs_savepath: a folder of this process below $TMPDIR
};

GameDataWorld& GameDataSetUp() {
  // Kept to the program's end and never destroyed: the engine's own statics go first at exit.
  static GameDataWorld& world = *new GameDataWorld();
  static const bool made = [] {
    fuzzsupport::EnsureLocalDevice();
    // The save folder (the recordings' device) below a home of this process.
    const std::string home = fuzzsupport::TemporaryPath("-home");
    std::error_code error;
    std::filesystem::create_directories(home, error);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    static FSDeviceSave save;
    world.saveFolder = fs_savepath.GetWString().ToNarrow().GetText();
#ifdef ZUN_FUZZ_SOURCE_MEDIA
    static FSDeviceBase base;
    BLFileSystem::Mount(u"base:", BLString(ZUN_FUZZ_SOURCE_MEDIA).ToWide().GetText());
    static FSDeviceMod mod;
#endif
    // The input first: the session registers its key actions with it.
    InitInput(false, std::make_unique<FakeInputBackend>());
    for (BLFactory* factory : TRVInterface::GetElementTypeFactories())
      if (BLFactoryRegistry::GetInstance()->Find(factory->GetName().GetText()) == nullptr)
        UIRegisterElementFactory(factory);
    UIManager::SetDrawSkipQuery([] { return false; });
    world.interface = UIManager::Initialize() && BitmapManager::Create() != nullptr && TextManager::Create() != nullptr;
    if (UIManager* manager = UIManager::Get()) manager->Activate();
    SetSessionHost(&world.host);
    world.scene = std::make_unique<EScene>(false);
    world.game = std::make_unique<Game>();
    return true;
  }();
  (void)made;
  return world;
}

void FuzzLayout(const GameDataWorld& world, bool asPage, const uint8_t* data, size_t size) {
  if (!world.interface) return;
  const std::string path = fuzzsupport::TemporaryPath(".xml");
  if (fuzzsupport::WriteInput(path, data, size)) {
    if (asPage) {
      FuzzPage* page = new FuzzPage();
      page->LoadFromFile(path.c_str());
      UIDeleteElement(page);
    } else {
      FuzzDialog* dialog = new FuzzDialog();
      dialog->LoadFromFile(path.c_str());
      UIDeleteElement(dialog);
    }
  }
  std::remove(path.c_str());
}

void FuzzParameters(bool reset, const uint8_t* data, size_t size) {
  // The session owns the controller; a session record read before may have ended it.
  EFreeplay* freeplay = EFreeplay::Running();
  if (freeplay == nullptr) freeplay = new EFreeplay(FPM_NEVERENDING);
  const std::string path = fuzzsupport::TemporaryPath(".xml");
  if (fuzzsupport::WriteInput(path, data, size)) {
    if (reset) freeplay->LoadEventParameters(true, nullptr);
    const BLWString url = BLString(path.c_str()).ToWide();
    freeplay->LoadEventParameters(false, url.GetText());
  }
  std::remove(path.c_str());
}

void FuzzBindings(const uint8_t* data, size_t size) {
  InputManager* manager = InputManager::Get();
  if (manager == nullptr) return;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> words;
    size_t at = start;
    while (at < end) {
      while (at < end && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
      size_t word = at;
      while (at < end && text[at] != ' ' && text[at] != '\t' && text[at] != '\r') ++at;
      if (at > word) words.push_back(text.substr(word, at - word));
    }
    if (words.size() == 1 && words[0].size() > 1 && words[0][0] == '-') {
      manager->UnBind(words[0].c_str() + 1);
    } else {
      for (size_t i = 1; i < words.size(); ++i) manager->Bind(words[i].c_str(), words[0].c_str());
    }
    start = end + 1;
  }
  manager->UnbindAll();
}

void PutLE32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The bytes behind an untyped archive start and a header block of the size, whose first word
// is `first`.
bool WriteArchiveFile(const std::string& path, uint32_t headerSize, uint32_t first, const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(1 + 4 + static_cast<size_t>(headerSize), 0);
  PutLE32(file, 1, headerSize);
  if (headerSize >= 4) PutLE32(file, 5, first);
  file.insert(file.end(), data, data + size);
  return fuzzsupport::WriteInput(path, file.data(), file.size());
}

void FuzzRecording(GameDataWorld& world, const uint8_t* data, size_t size) {
  if (size < 2) return;
  const size_t split = std::min(size - 2, static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8));
  const std::string objects = world.saveFolder + "fuzz.rec";
  const std::string actions = world.saveFolder + "fuzz.reca";
  const uint32_t header = static_cast<uint32_t>(Game::kRecordingHeaderSize);
  if (WriteArchiveFile(objects, header, 1, data + 2, split) &&
      WriteArchiveFile(actions, header, 1, data + 2 + split, size - 2 - split) && world.game->PlayRecording("fuzz")) {
    for (int step = 0; step < 16 && world.game->IsPlaying(); ++step) world.game->PlaybackStep();
  }
  world.game->StopRecording();
  std::remove(objects.c_str());
  std::remove(actions.c_str());
}

void FuzzSessionRecord(GameDataWorld& world, const uint8_t* data, size_t size) {
  if (size < 4) return;
  uint32_t version = 0;
  std::memcpy(&version, data, sizeof(version));
  if (version > RecordVersion::kSceneArchive) return;
  const std::string path = fuzzsupport::TemporaryPath(".ksv");
  if (WriteArchiveFile(path, 4, 0, data + 4, size - 4)) {
    BLArchive archive;
    uint8_t* headerData = nullptr;
    int headerSize = 0;
    const BLWString url = BLString(path.c_str()).ToWide();
    if (archive.OpenRead(url.GetText(), &headerData, &headerSize, BLFM_READ, false)) {
      archive.SetVersion(static_cast<int32_t>(version));
      (void)world.game->SerializeFrom(archive);
    }
    delete[] headerData;
  }
  std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameDataWorld& world = GameDataSetUp();
  if (size < 1) return 0;
  const bool variant = (data[0] & 0x10) != 0;
  switch (data[0] & 7) {
    case 0: FuzzLayout(world, variant, data + 1, size - 1); break;
    case 1: FuzzParameters(variant, data + 1, size - 1); break;
    case 2: FuzzBindings(data + 1, size - 1); break;
    case 3: FuzzRecording(world, data + 1, size - 1); break;
    case 4: FuzzSessionRecord(world, data + 1, size - 1); break;
    default: break;
  }
  return 0;
}
