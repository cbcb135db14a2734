// Fuzz target for the game's data files read by the interface and the freeplay, chosen by the
// input's first byte (the rest is the file):
//   0  a GUI layout file loaded into a dialog (bit 4 of the first byte: into a page), with the
//      game's element types registered
//   1  a freeplay parameter file, read in an overlay pass (bit 4: after a reset pass)
//   2  (and 3) key bindings, one a line: "action control..." binds, "-action" unbinds (as the console's
//      "bind" and "unbind" lines and the configuration give them); every binding goes afterwards
// Nothing may crash, read out of bounds, leak or allocate for a count the input cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/blstring.h"
#include "baselib/devices.h"
#include "baselib/factory.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "fuzz_support.h"
#include "game/freeplay/freeplay.h"
#include "game/scene/escene.h"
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
  EFreeplay* freeplay = nullptr;
  bool interface = false;
};

GameDataWorld& GameDataSetUp() {
  static GameDataWorld world;
  static const bool made = [] {
    fuzzsupport::EnsureLocalDevice();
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
    world.freeplay = new EFreeplay(FPM_NEVERENDING);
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

void FuzzParameters(GameDataWorld& world, bool reset, const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::TemporaryPath(".xml");
  if (fuzzsupport::WriteInput(path, data, size)) {
    if (reset) world.freeplay->LoadEventParameters(true, nullptr);
    const BLWString url = BLString(path.c_str()).ToWide();
    world.freeplay->LoadEventParameters(false, url.GetText());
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameDataWorld& world = GameDataSetUp();
  if (size < 1) return 0;
  const bool variant = (data[0] & 0x10) != 0;
  switch (data[0] & 3) {
    case 0: FuzzLayout(world, variant, data + 1, size - 1); break;
    case 1: FuzzParameters(world, variant, data + 1, size - 1); break;
    default: FuzzBindings(data + 1, size - 1); break;
  }
  return 0;
}
