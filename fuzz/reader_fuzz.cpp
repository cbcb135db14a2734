// Fuzz target for the game's other readers of outside data, chosen by the input's first byte:
//   0  a prototype file of one kind (object, house, person, vehicle, open house) in the typed or
//      the XML form, with a smut-patch file (".smu") beside it
//   1  a skin picture (BMP) of the user vehicle textures
//   2  a floor texture file (".kft") in the game's and the editor's mode, with tiles streamed
//   3  a network delta of a person, vehicle or open house made from a bundled prototype (each
//      vehicle's module readers and each person's squad role reader are reached), of a fire
//      object or of a virtual object, read into the object through its shadow copy
// Nothing may crash, read out of bounds or allocate for a count the input cannot hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/filesystem.h"
#include "fuzz_scene.h"
#include "game/actors/user_vehicle_textures.h"
#include "game/objects/actor.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/floor_texture.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/terrain_streamer.h"
#include "net/bitstream.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace {

struct ReaderFuzzWorld {
  std::unique_ptr<EScene> scene;
  std::vector<Prototype*> prototypes;  // persons, vehicles and open houses of the source tree
};

ReaderFuzzWorld& ReaderFuzzSetUp() {
  static ReaderFuzzWorld world = [] {
    ReaderFuzzWorld made;
    fuzzsupport::EnsureSceneWorld();
    PrototypeManager* manager = PrototypeManager::Get();
#ifdef ZUN_FUZZ_SOURCE_MEDIA
    NetStringRegistry::Create();
    made.scene = std::make_unique<EScene>(false);
    const std::filesystem::path root = std::filesystem::path(ZUN_FUZZ_SOURCE_MEDIA) / "Prototypes";
    std::vector<std::string> names;
    std::error_code error;
    for (const char* folder : {"Persons", "Vehicles", "OpenHouses"}) {
      for (auto it = std::filesystem::recursive_directory_iterator(root / folder, error);
           !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".zqp")
          names.push_back("mod:Prototypes/" + std::filesystem::relative(it->path(), root).generic_string());
      }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      Prototype* prototype = manager != nullptr ? manager->GetPrototype(BLString(name.c_str()).ToWide()) : nullptr;
      if (prototype == nullptr) continue;
      // Only prototypes that make a whole object (not the doors and wheels of another).
      if (Actor* probe = made.scene->AddObjectFromPrototype(prototype, -1)) {
        made.prototypes.push_back(prototype);
        made.scene->RemoveActor(probe);
      }
    }
#else
    (void)manager;
#endif
    return made;
  }();
  return world;
}

std::unique_ptr<BLNetArchive> ReaderFuzzArchive(const uint8_t* data, size_t size) {
  auto stream = std::make_unique<NetBitStream>();
  const uint32_t bytes = static_cast<uint32_t>(std::min<size_t>(size, 1u << 20));
  if (bytes > 0) stream->WriteBytes(data, bytes);
  return std::make_unique<BLNetArchive>(std::move(stream));
}

void ReaderFuzzPrototype(const uint8_t* data, size_t size) {
  if (size < 4) return;
  // Prototype kinds, as the prototype manager numbers them (not the actors' kind bits).
  static const int kKinds[] = {Prototype::PT_OBJECT, Prototype::PT_HOUSE, Prototype::PT_PERSON, Prototype::PT_VEHICLE,
                               Prototype::PT_OPEN_HOUSE};
  const int kind = kKinds[data[0] % 5];
  zq_loadbinary.SetInt((data[1] & 1) != 0 ? 2 : 0);
  const size_t split = std::min(size - 4, static_cast<size_t>(data[2]) | (static_cast<size_t>(data[3]) << 8));
  const std::string base = fuzzsupport::TemporaryPath("");
  const std::string file = base + ".zqp";
  const std::string smut = base + ".smu";
  if (fuzzsupport::WriteInput(file, data + 4, split) && fuzzsupport::WriteInput(smut, data + 4 + split, size - 4 - split)) {
    delete LoadPrototypeObject(kind, BLWString(u"Fuzz"), BLString(file.c_str()).ToWide());
  }
  std::remove(file.c_str());
  std::remove(smut.c_str());
}

void ReaderFuzzBitmap(const uint8_t* data, size_t size) {
  const std::string path = fuzzsupport::TemporaryPath(".bmp");
  if (fuzzsupport::WriteInput(path, data, size)) {
    if (UserVehicleTextures* textures = UserVehicleTextures::Create()) textures->LoadBitmap(BLString(path.c_str()).ToWide());
  }
  std::remove(path.c_str());
}

void ReaderFuzzFloor(const uint8_t* data, size_t size) {
  if (size < 1) return;
  const std::string path = fuzzsupport::TemporaryPath(".kft");
  if (fuzzsupport::WriteInput(path, data + 1, size - 1)) {
    TerrainTextureStreamer streamer(false);
    streamer.SetMode((data[0] & 1) != 0 ? TerrainMode::kEditor : TerrainMode::kGame);
    const BLWString url(path.c_str());
    if (streamer.LoadFloorTextures(url.GetText())) {
      for (int tile = 0; tile < 4; ++tile) streamer.LoadTileToCache(tile);
    }
  }
  std::remove(path.c_str());
}

void ReaderFuzzDelta(ReaderFuzzWorld& world, const uint8_t* data, size_t size) {
  if (size < 1 || !world.scene) return;
  const size_t choices = world.prototypes.size() + 2;
  const size_t choice = data[0] % choices;
  Actor* actor = nullptr;
  if (choice < world.prototypes.size()) {
    actor = world.scene->AddObjectFromPrototype(world.prototypes[choice], -1);
  } else {
    actor = world.scene->CreateActor(choice == world.prototypes.size() ? AK_FIRE_OBJECT : AK_VIRTUAL_OBJECT, -1, false);
    if (actor != nullptr) world.scene->AddActor(actor, false);
  }
  if (actor == nullptr) return;
  world.scene->CreateNetShadow(actor);
  std::unique_ptr<BLNetArchive> archive = ReaderFuzzArchive(data + 1, size - 1);
  (void)actor->ReadDelta(*archive);
  world.scene->RemoveActor(actor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReaderFuzzWorld& world = ReaderFuzzSetUp();
  if (size < 1) return 0;
  switch (data[0] % 4) {
    case 0: ReaderFuzzPrototype(data + 1, size - 1); break;
    case 1: ReaderFuzzBitmap(data + 1, size - 1); break;
    case 2: ReaderFuzzFloor(data + 1, size - 1); break;
    default: ReaderFuzzDelta(world, data + 1, size - 1); break;
  }
  return 0;
}
