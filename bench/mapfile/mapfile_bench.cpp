// Map files read into the scene and written from it: the default map the build makes and a
// generated map of 5,000 game objects of 200 prototypes (and 500 map actors), each against
// reading (or writing) the same bytes through the same file layer in the same run. The
// generated map's objects are stand-ins whose record is the actor's record, the prototype's name
// and a short payload, so its figures are those of the map code itself. The default map holds the
// game's own records (objects, persons and vehicles of the bundled prototypes, paths, streets,
// stopping points, virtual objects, a lake), so it is read and written through the game's actor
// classes over the bundled prototypes of the build's data, reached through the data devices as in
// the game; each benchmark enters the classes of its map before it runs.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/data_checksum.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/mapstream.h"
#include "baselib/moddevice.h"
#include "bench/support/folder_main.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mapfile_bench {

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 5000;
constexpr int kPrototypes = 200;
constexpr int kMapActors = 500;

bool WritePayload(BLFile* file, const std::string& payload) {
  return WriteStreamUInt32(file, static_cast<uint32_t>(payload.size())) &&
         file->Write(payload.data(), static_cast<int>(payload.size())) == static_cast<int>(payload.size());
}
bool ReadPayload(BLFile* file, std::string& payload) {
  uint32_t length = 0;
  if (!ReadStreamUInt32(file, length) || length > static_cast<uint32_t>(file->GetSize() - file->GetPosition()))
    return false;
  payload.resize(length);
  return file->Read(payload.data(), static_cast<int>(length)) == static_cast<int>(length);
}

class BenchActor : public Actor {
 public:
  explicit BenchActor(uint32_t kind) : Actor(kind) {}
  bool WriteToStream(BLFile* file) override { return Actor::WriteToStream(file) && WritePayload(file, payload); }
  bool ReadFromStream(BLFile* file) override { return Actor::ReadFromStream(file) && ReadPayload(file, payload); }
  std::string payload;
};

class BenchObject : public EGenericObject {
 public:
  explicit BenchObject(uint32_t kind, Prototype* prototype = nullptr) : EGenericObject(kind, prototype) {}
  bool WriteToStream(BLFile* file) override {
    return Actor::WriteToStream(file) && WriteStreamWString(file, mPrototype->mFileName) && WritePayload(file, payload);
  }
  bool ReadFromStream(BLFile* file) override {
    BLWString name;
    if (!Actor::ReadFromStream(file) || !ReadStreamWString(file, name) || !ReadPayload(file, payload)) return false;
    mPrototype = GetPrototypeLookup()->GetPrototype(name);
    EScene::Get()->AddActor(this, false);
    return true;
  }
  std::string payload;
};

Actor* MakeObject() { return new BenchObject(AK_OBJECT); }
Actor* MakeLiquid() { return new BenchActor(AK_LIQUID); }

// Prototypes kept by name, made on first look-up.
class Prototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    const std::string key = fileName.ToNarrow().GetText();
    auto& slot = mPrototypes[key];
    if (!slot) slot = std::make_unique<Prototype>(0, key.c_str());
    return slot.get();
  }

 private:
  std::map<std::string, std::unique_ptr<Prototype>> mPrototypes;
};

// The program's scene, file devices, prototypes and the two map files.
struct World {
  World() {
    folder = fs::temp_directory_path() / ("zun-mapbench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The build's folders as the installation: "mod:" reaches the build's data, whose bundled
    // prototypes the default map's objects are made of. A home of its own, so that the save
    // device's folder is not made in the user's.
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "xdg").c_str(), 1);
    fs::current_path(ZUN_BUILD_BIN);
    fs_execdir.SetWString(BLWString(FSWideFromNative(ZUN_BUILD_BIN).c_str()));
    FSCreateCoreDevices();
    mod = std::make_unique<FSDeviceMod>();
    PrototypeManager::Create()->ScanFolders();
    UseStandIns();
    scene = std::make_unique<EScene>(false);
    defaultMap = Wide(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
    // The generated map.
    for (int k = 0; k < kObjects; ++k) {
      const std::string name = "Prototypes/Objects/Group" + std::to_string(k % kPrototypes) + "/thing.zqp";
      auto* object = new BenchObject(AK_OBJECT, prototypes.GetPrototype(BLWString(name.c_str())));
      object->payload = "object " + std::to_string(k);
      scene->AddActor(object, false);
    }
    for (int k = 0; k < kMapActors; ++k) {
      auto* liquid = new BenchActor(AK_LIQUID);
      liquid->payload = std::string(64, 'w');
      scene->AddActor(liquid, false);
    }
    generatedMap = Wide((folder / "generated.zqm").string());
    SaveMapFile(*scene, generatedMap.c_str());
    scratch = Wide((folder / "scratch.zqm").string());
  }
  ~World() {
    scene.reset();
    SetPrototypeLookup(nullptr);
    RegisterActorClass(AK_OBJECT, nullptr);
    RegisterActorClass(AK_LIQUID, nullptr);
    PrototypeManager::Destroy();
    DataDigest::Abandon();
    mod.reset();
    FSDestroyCoreDevices();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // The generated map's classes: the stand-ins over prototypes made by name.
  void UseStandIns() {
    RegisterActorClass(AK_OBJECT, &MakeObject);
    RegisterActorClass(AK_LIQUID, &MakeLiquid);
    SetPrototypeLookup(&prototypes);
  }
  // The default map's classes: the game's, over the bundled prototypes.
  void UseGameClasses() {
    RegisterMapActorClasses();
    SetPrototypeLookup(PrototypeManager::Get());
  }
  static std::u16string Wide(const std::string& path) { return FSWideFromNative(path.c_str()); }

  std::unique_ptr<FSDeviceMod> mod;
  Prototypes prototypes;
  fs::path folder;
  std::unique_ptr<EScene> scene;
  std::u16string defaultMap;
  std::u16string generatedMap;
  std::u16string scratch;
};

World& TheWorld() {
  static World world;
  return world;
}

// The file's bytes as the map reader gets them: opened and loaded into memory.
int64_t ReadBytes(const std::u16string& url) {
  BLFile* file = BLFileSystem::Open(url.c_str(), BLFM_READ, false);
  if (file == nullptr) return -1;
  file->LoadIntoMemory();
  int64_t sum = 0;
  const uint8_t* bytes = file->GetMemoryCopy();
  const int size = file->GetSize();
  for (int k = 0; bytes != nullptr && k < size; k += 4096) sum += bytes[k];
  BLFileSystem::Close(file);
  return sum + size;
}

bool ReadMap(const std::u16string& url) { return LoadMapFile(*TheWorld().scene, url.c_str()); }

// Writes the current scene as a map into a plain file (no replacing rename, no flush to disk).
bool WriteMap() {
  BLFile* file = BLFileSystem::Open(TheWorld().scratch.c_str(), BLFM_WRITE, false);
  if (file == nullptr) return false;
  const bool ok = WriteMapFrame(*TheWorld().scene, file);
  BLFileSystem::Close(file);
  return ok;
}

// Writes the bytes of a map file unchanged into the same scratch file.
bool WriteBytes(const std::vector<char>& bytes) {
  BLFile* file = BLFileSystem::Open(TheWorld().scratch.c_str(), BLFM_WRITE, false);
  if (file == nullptr) return false;
  const bool ok = file->Write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
  BLFileSystem::Close(file);
  return ok;
}

std::vector<char> BytesOf(const std::u16string& url) {
  std::vector<char> bytes;
  BLFile* file = BLFileSystem::Open(url.c_str(), BLFM_READ, false);
  if (file == nullptr) return bytes;
  bytes.resize(static_cast<size_t>(file->GetSize()));
  file->Read(bytes.data(), file->GetSize());
  BLFileSystem::Close(file);
  return bytes;
}

void BM_ReadDefaultMap(benchmark::State& state) {
  TheWorld().UseGameClasses();
  for (auto _ : state) benchmark::DoNotOptimize(ReadMap(TheWorld().defaultMap));
}
BENCHMARK(BM_ReadDefaultMap)->Unit(benchmark::kMillisecond);

void BM_ReadDefaultBytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadBytes(TheWorld().defaultMap));
}
BENCHMARK(BM_ReadDefaultBytes)->Unit(benchmark::kMillisecond);

void BM_ReadGeneratedMap(benchmark::State& state) {
  TheWorld().UseStandIns();
  for (auto _ : state) benchmark::DoNotOptimize(ReadMap(TheWorld().generatedMap));
}
BENCHMARK(BM_ReadGeneratedMap)->Unit(benchmark::kMillisecond);

void BM_ReadGeneratedBytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadBytes(TheWorld().generatedMap));
}
BENCHMARK(BM_ReadGeneratedBytes)->Unit(benchmark::kMillisecond);

void BM_WriteGeneratedMap(benchmark::State& state) {
  TheWorld().UseStandIns();
  ReadMap(TheWorld().generatedMap);
  for (auto _ : state) benchmark::DoNotOptimize(WriteMap());
}
BENCHMARK(BM_WriteGeneratedMap)->Unit(benchmark::kMillisecond);

void BM_WriteGeneratedBytes(benchmark::State& state) {
  const std::vector<char> bytes = BytesOf(TheWorld().generatedMap);
  for (auto _ : state) benchmark::DoNotOptimize(WriteBytes(bytes));
}
BENCHMARK(BM_WriteGeneratedBytes)->Unit(benchmark::kMillisecond);

void BM_WriteDefaultMap(benchmark::State& state) {
  TheWorld().UseGameClasses();
  ReadMap(TheWorld().defaultMap);
  for (auto _ : state) benchmark::DoNotOptimize(WriteMap());
}
BENCHMARK(BM_WriteDefaultMap)->Unit(benchmark::kMillisecond);

void BM_WriteDefaultBytes(benchmark::State& state) {
  const std::vector<char> bytes = BytesOf(TheWorld().defaultMap);
  for (auto _ : state) benchmark::DoNotOptimize(WriteBytes(bytes));
}
BENCHMARK(BM_WriteDefaultBytes)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  World& world = TheWorld();
  // Both sides must see the same files: each map reads. The generated map, written again, gives
  // its bytes. The default map is the map tool's writing; the game's writing of it, read again,
  // gives the same bytes a second time.
  world.UseGameClasses();
  benchratio::Check(ReadMap(world.defaultMap), "the default map reads");
  const std::u16string again = World::Wide((world.folder / "again.zqm").string());
  bool stable = WriteMap() && BLFileSystem::Copy(world.scratch.c_str(), again.c_str()) && ReadMap(again) && WriteMap();
  benchratio::Check(stable && BytesOf(world.scratch) == BytesOf(again),
                    "the default map, written and read again, writes the same bytes");
  world.UseStandIns();
  benchratio::Check(ReadMap(world.generatedMap), "the generated map reads");
  benchratio::Check(WriteMap() && BytesOf(world.scratch) == BytesOf(world.generatedMap),
                    "the generated map writes back its bytes");
  benchratio::Check(world.scene->GetGenericObjectCount() == kObjects, "the generated map holds its objects");
  return benchratio::Run(argc, argv,
                         {{"read default map / read its bytes", "BM_ReadDefaultMap", "BM_ReadDefaultBytes"},
                          {"read generated map / read its bytes", "BM_ReadGeneratedMap", "BM_ReadGeneratedBytes"},
                          {"write default map / write its bytes", "BM_WriteDefaultMap", "BM_WriteDefaultBytes"},
                          {"write generated map / write its bytes", "BM_WriteGeneratedMap", "BM_WriteGeneratedBytes"}});
}

}  // namespace mapfile_bench
