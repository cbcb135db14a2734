// The prototype folder scan over a tree of 5,000 prototype files (50 folders of objects, 20 of
// vehicles with their parts) against a plain recursive listing of the same tree, and unloading
// 300 loaded prototypes through the manager against deleting 300 records held in a list,
// measured in the same run; and every bundled prototype read from its XML file against the same
// prototypes read from typed copies. The tree is written into a temporary installation when the program
// starts and removed at the end; the data devices reach it as "mod:" does in the game.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/binaryxml.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "bench/support/folder_main.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/scene_cvars.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace prototypes_bench {

namespace {

namespace fs = std::filesystem;

fs::path gRoot;
fs::path gPrototypes;
constexpr int kLoaded = 300;
// Unloads timed per repetition. Each unload needs its 300 prototypes loaded again outside the
// clock, and loading costs thousands of times the unload; left to choose its own count, the
// library runs enough unloads to fill its minimum time and spends a quarter of an hour loading.
constexpr int kUnloadRounds = 40;

const char* const kXml =
    "<?xml version=\"1.0\" ?>\n<Prototype Version=\"258\" Name=\"P\" "
    "ModelName=\"mod:Models/Objects/Misc/empty.MODEL\" Placement=\"3\" Collision=\"1\" TerrainClass=\"0\" />\n";

bool WriteTree() {
  char pattern[] = "/tmp/zun-proto-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  gRoot = pattern;
  for (const char* folder : {"game/bin", "game/data", "game/mods"}) fs::create_directories(gRoot / folder);
  gPrototypes = gRoot / "game/media/Prototypes";
  auto write = [](const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << kXml;
  };
  for (int folder = 0; folder < 50; ++folder)
    for (int file = 0; file < 96; ++file)
      write(gPrototypes / "Objects" / ("F" + std::to_string(folder)) / ("p" + std::to_string(file) + ".zqp"));
  for (int folder = 0; folder < 20; ++folder)
    for (const char* name : {"car", "car_door_left", "car_door_right", "car_wheel1", "car_wheel2",
                                    "car_super", "truck", "truck_door", "truck_wheel1", "truck_wheel2"})
      write(gPrototypes / "Vehicles" / ("V" + std::to_string(folder)) / (std::string(name) + ".zqp"));
  return true;
}

int ListByHand() {
  int files = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(gPrototypes))
    files += entry.is_regular_file() && entry.path().extension() == ".zqp" ? 1 : 0;
  return files;
}

int RegisteredCount(const PrototypeManager& manager) {
  int count = 0;
  for (int kind = 0; kind < PrototypeManager::kKindCount; ++kind)
    for (int f = 0; f < manager.GetFolderCount(kind); ++f)
      count += manager.GetPrototypeCount(kind, manager.GetFolderName(kind, f));
  return count;
}

void ScanThroughManager(benchmark::State& state) {
  PrototypeManager manager;
  for (auto _ : state) {
    manager.ScanFolders();
    benchmark::DoNotOptimize(manager.mRegistry.GetCount());
  }
}

void ScanByHand(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ListByHand());
}

// The first 300 entries of the objects, loaded.
std::vector<BLWString> LoadSome(PrototypeManager& manager) {
  std::vector<BLWString> names;
  for (int f = 0; f < manager.GetFolderCount(0) && static_cast<int>(names.size()) < kLoaded; ++f) {
    const BLWString folder = manager.GetFolderName(0, f);
    for (int i = 0; i < manager.GetPrototypeCount(0, folder) && static_cast<int>(names.size()) < kLoaded; ++i) {
      manager.GetPrototypeByIndex(0, folder, i);
      names.push_back(manager.GetPrototypeFileName(0, folder, i));
    }
  }
  return names;
}

void UnloadThroughManager(benchmark::State& state) {
  PrototypeManager manager;
  manager.ScanFolders();
  for (auto _ : state) {
    state.PauseTiming();
    LoadSome(manager);
    state.ResumeTiming();
    manager.UnloadUnused({});
  }
}

void UnloadByHand(benchmark::State& state) {
  PrototypeManager manager;
  manager.ScanFolders();
  const std::vector<BLWString> names = LoadSome(manager);
  manager.UnloadUnused({});
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Prototype*> held;
    for (const BLWString& name : names) held.push_back(new Prototype(0, BLWString(u"F"), name, true));
    state.ResumeTiming();
    for (Prototype* prototype : held) delete prototype;
  }
}

// ---- The bundled prototypes, XML against the typed form ----

struct Bundled {
  int kind;
  BLWString xmlName;    // "mod:BundledXml/..."
  BLWString typedName;  // "mod:BundledTyped/..."
};
std::vector<Bundled> gBundled;

bool HasPart(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The kind of a bundled file by its directory and name, as the folder scan gives it.
int KindOf(const fs::path& relative) {
  const std::string top = relative.begin()->string();
  const std::string name = relative.filename().string();
  if (top == "Persons") return 1;
  if (top == "Houses") return 2;
  if (top == "Vehicles") return HasPart(name, "_wheel") || HasPart(name, "_door") || HasPart(name, "_super") ? 4 : 3;
  if (top == "OpenHouses") return HasPart(name, "_floor") ? 5 : 6;
  return 0;
}

// Copies every bundled prototype file into the tree and writes a typed copy of each beside it.
bool WriteBundled() {
  const fs::path source = fs::path(ZUN_SOURCE_MEDIA) / "Prototypes";
  const fs::path media = gRoot / "game/media";
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".zqp") continue;
    const fs::path relative = fs::relative(entry.path(), source);
    fs::create_directories((media / "BundledXml" / relative).parent_path());
    fs::create_directories((media / "BundledTyped" / relative).parent_path());
    fs::copy_file(entry.path(), media / "BundledXml" / relative);
    Bundled bundled{KindOf(relative), BLWString(("mod:BundledXml/" + relative.generic_string()).c_str()),
                    BLWString(("mod:BundledTyped/" + relative.generic_string()).c_str())};
    zq_loadbinary.SetInt(0);
    std::unique_ptr<Prototype> read(LoadPrototypeObject(bundled.kind, BLWString(u"F"), bundled.xmlName));
    zq_loadbinary.SetInt(2);
    if (read == nullptr) return false;
    BLBinaryXmlDocument document(bundled.typedName.GetText());
    auto* root = new BLBinaryXmlElement("Prototype");
    document.LinkEndChild(root);
    read->WriteBinaryXML(*root);
    BLArray<uint8_t> bytes;
    if (!document.SaveBytes(bytes)) return false;
    std::ofstream(media / "BundledTyped" / relative, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    gBundled.push_back(bundled);
  }
  return !gBundled.empty();
}

// Reads every bundled prototype in one form; the number of names read.
int LoadBundled(bool typed) {
  zq_loadbinary.SetInt(typed ? 2 : 0);
  int named = 0;
  for (const Bundled& bundled : gBundled) {
    std::unique_ptr<Prototype> prototype(
        LoadPrototypeObject(bundled.kind, BLWString(u"F"), typed ? bundled.typedName : bundled.xmlName));
    named += prototype != nullptr && !prototype->mName.IsEmpty() ? 1 : 0;
  }
  zq_loadbinary.SetInt(2);
  return named;
}

void LoadBundledTyped(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadBundled(true));
}

void LoadBundledXml(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadBundled(false));
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  if (!WriteTree()) {
    std::fprintf(stderr, "cannot write the prototype tree\n");
    return 1;
  }
  const fs::path oldCwd = fs::current_path();
  fs::current_path(gRoot / "game/bin");
  fs_execdir.SetWString(BLWString((gRoot / "game/bin/").string().c_str()));
  fs_basepath.SetWString(u"../data/");
  fs_modpath.SetWString(u"../mods/");
  zq_mod.SetWString(u"");
  FSCreateCoreDevices();
  auto* mod = new FSDeviceMod();
  BLFileSystem::Mount(u"mod", u"../media");
  int status = 1;
  {
    PrototypeManager manager;
    manager.ScanFolders();
    const int expected = ListByHand();
    // "car_door_left" and "car_door_right" are registered twice: as doors and as vehicles.
    benchratio::Check(RegisteredCount(manager) == expected + 40, "the scan registers every file of the tree");
    benchratio::Check(static_cast<int>(LoadSome(manager).size()) == kLoaded, "300 prototypes load");
  }
  benchratio::Check(WriteBundled(), "the bundled prototypes have typed copies");
  benchratio::Check(LoadBundled(true) == static_cast<int>(gBundled.size()) &&
                        LoadBundled(false) == static_cast<int>(gBundled.size()),
                    "every bundled prototype reads in both forms");
  benchmark::RegisterBenchmark("Scan/manager", ScanThroughManager)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Scan/listing", ScanByHand)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Unload300/manager", UnloadThroughManager)
      ->Iterations(kUnloadRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Unload300/delete", UnloadByHand)
      ->Iterations(kUnloadRounds)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("LoadBundled/typed", LoadBundledTyped)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("LoadBundled/xml", LoadBundledXml)->Unit(benchmark::kMicrosecond);
  status = benchratio::Run(argc, argv,
                           {
                               {"scan of 5,000 prototype files", "Scan/manager", "Scan/listing",
                                benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
                               {"unloading 300 prototypes", "Unload300/manager/iterations:" + std::to_string(kUnloadRounds),
                                "Unload300/delete/iterations:" + std::to_string(kUnloadRounds),
                                benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
                               {"every bundled prototype, typed against XML", "LoadBundled/typed",
                                "LoadBundled/xml", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
                           });
  delete mod;
  FSDestroyCoreDevices();
  fs::current_path(oldCwd);
  std::error_code ignored;
  fs::remove_all(gRoot, ignored);
  return status;
}

}  // namespace prototypes_bench
