// Fuzz target for the map file (".zqm") read through the map frame and EScene::ReadMap with the
// game's own map-actor classes (decals, detail polygons, fire objects, liquids, virtual objects,
// open houses, persons, vehicles...) and the bundled prototypes of the source tree.
//
// An input starting with 'T' (as the frame's magic does) is read as a whole file. Any other
// input follows the head of an empty map of the current version up to its terrain heights (the
// largest part of every map), so that the fuzzer spends its time on the sections after them:
// environment, boundaries, prototypes, game objects and map actors, weather, points and grids.
// Nothing may crash, read out of bounds or allocate for a count the file cannot hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "fuzz_scene.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"

namespace {

struct MapFuzzWorld {
  std::unique_ptr<EScene> scene;
  std::string head;  // an empty map's bytes up to its terrain texture set
};

std::string MapFuzzFileBytes(const std::string& path) {
  std::string bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
  std::fclose(in);
  return bytes;
}

MapFuzzWorld& MapFuzzSetUp() {
  static MapFuzzWorld world = [] {
    MapFuzzWorld made;
    fuzzsupport::EnsureSceneWorld();
    made.scene = std::make_unique<EScene>(false);
    // The head of an empty map, found through the sections the reader lists.
    const std::string path = fuzzsupport::TemporaryPath(".head.zqm");
    const BLWString url(path.c_str());
    if (SaveMapFile(*made.scene, url.GetText())) {
      const std::string bytes = MapFuzzFileBytes(path);
      BLFile* file = BLFileSystem::Open(url.GetText(), BLFM_READ, false);
      std::vector<EScene::MapSection> sections;
      if (file != nullptr) {
        ReadMapFrame(*made.scene, file, &sections);
        BLFileSystem::Close(file);
      }
      for (const EScene::MapSection& section : sections) {
        if (std::strcmp(section.name, "terrain texture set") == 0 && section.offset <= static_cast<int64_t>(bytes.size()))
          made.head = bytes.substr(0, static_cast<size_t>(section.offset));
      }
    }
    std::remove(path.c_str());
    made.scene->Clear();
    return made;
  }();
  return world;
}

void MapFuzzRead(MapFuzzWorld& world, const std::string& path) {
  BLFile* file = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_READ, false);
  if (file == nullptr) return;
  (void)ReadMapFrame(*world.scene, file);
  BLFileSystem::Close(file);
  world.scene->Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MapFuzzWorld& world = MapFuzzSetUp();
  const std::string path = fuzzsupport::TemporaryPath(".zqm");
  if (size > 0 && data[0] == 'T') {
    if (fuzzsupport::WriteInput(path, data, size)) MapFuzzRead(world, path);
  } else if (!world.head.empty()) {
    std::string bytes = world.head;
    if (size > 0) bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (fuzzsupport::WriteInput(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
      MapFuzzRead(world, path);
  }
  std::remove(path.c_str());
  return 0;
}
