// Scanning a unit tree of 200 generated units (20 equipment items, 60 personnel and 120 vehicle
// units over the four departments, vehicles with two campaign variants, a freeplay variant and a
// crew each) through the unit catalogue, against opening and reading the bytes of the same 200
// files through the file system in the same run. The tree is written into a temporary folder
// mounted as the data tree behind "mod:" when the program starts and removed at the end. Before
// timing, both sides must see the same 200 files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "bench/support/folder_main.h"
#include "game/session/unit_catalogue.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace unit_catalogue_bench {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUnitBenchDepartments[] = {"Fire Department", "Ambulance", "Police", "TEC"};
constexpr int kUnitBenchEquipment = 20;
constexpr int kUnitBenchPersonnel = 15;  // per department
constexpr int kUnitBenchVehicles = 30;   // per department

fs::path gUnitBenchRoot;
std::vector<BLWString> gUnitBenchUrls;

void WriteUnitBenchFile(const std::string& folder, const std::string& text) {
  const fs::path path = gUnitBenchRoot / "Units" / folder / "unit.xml";
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  gUnitBenchUrls.emplace_back(BLWString(("mod:Units/" + folder + "/unit.xml").c_str()));
}

std::string UnitBenchVariant(const std::string& keys, const std::string& department, int index) {
  const std::string n = std::to_string(index);
  return "    <missions value=\"" + keys + "\">\n" + "      <prototype name=\"mod:Prototypes/Vehicles/" + department +
         "/v" + n + ".zqp\" alternative=\"mod:Prototypes/Vehicles/" + department + "/v" + n + "b.zqp\"/>\n" +
         "      <price value=\"" + std::to_string(1000 + index) + "\"/>\n      <space value=\"4\"/>\n" +
         "      <loadspace value=\"1\"/>\n      <sendmode value=\"3\"/>\n      <speed value=\"30\"/>\n" +
         "      <personnel>\n        <unit id=\"" + department + " P" + std::to_string(index % kUnitBenchPersonnel) +
         "\"><defaultcount value=\"2\"/></unit>\n        <unit id=\"" + department + " P" +
         std::to_string((index + 1) % kUnitBenchPersonnel) + "\"/>\n      </personnel>\n" +
         "      <equipment><unit id=\"E" + std::to_string(index % kUnitBenchEquipment) + "\"/></equipment>\n" +
         "    </missions>\n";
}

void WriteUnitBenchTree() {
  for (int i = 0; i < kUnitBenchEquipment; ++i)
    WriteUnitBenchFile("Equipment/E" + std::to_string(i),
                       "<unit id=\"E" + std::to_string(i) + "\" prototype=\"mod:Prototypes/Objects/e.zqp\"/>\n");
  for (const char* department : kUnitBenchDepartments)
    for (int i = 0; i < kUnitBenchPersonnel; ++i) {
      const std::string id = std::string(department) + " P" + std::to_string(i);
      WriteUnitBenchFile(std::string("Personnel/") + department + "/P" + std::to_string(i),
                         "<unit id=\"" + id + "\">\n  <campaign>\n    <missions value=\"0 1 2\">\n" +
                             "      <prototype name=\"mod:Prototypes/Persons/Squad/p.zqp\"/>\n" +
                             "      <prototypes><prototype name=\"p1.zqp\" level=\"1\"/>" +
                             "<prototype name=\"p2.zqp\" level=\"2\"/></prototypes>\n" +
                             "      <price value=\"500\"/><space value=\"1\"/><tag name=\"t\"/>\n" +
                             "    </missions>\n  </campaign>\n</unit>\n");
    }
  for (const char* department : kUnitBenchDepartments)
    for (int i = 0; i < kUnitBenchVehicles; ++i)
      WriteUnitBenchFile(std::string("Vehicles/") + department + "/V" + std::to_string(i),
                         "<unit id=\"" + std::string(department) + " V" + std::to_string(i) + "\">\n  <campaign>\n" +
                             UnitBenchVariant("0 1 2", department, i) + UnitBenchVariant("3, 4 5", department, i) +
                             "  </campaign>\n  <freeplay>\n" + UnitBenchVariant("0", department, i) +
                             "  </freeplay>\n</unit>\n");
}

size_t ScanUnitBenchCatalogue() {
  EUnitCatalogue catalogue;
  catalogue.ScanUnits();
  return catalogue.GetEquipment().size() + catalogue.GetPersonnel().size() + catalogue.GetVehicles().size();
}

// Opens every unit file through the file system and reads all its bytes; answers the files read.
size_t ReadUnitBenchBytes(std::vector<char>& buffer) {
  size_t files = 0;
  for (const BLWString& url : gUnitBenchUrls) {
    BLFile* file = BLFileSystem::Open(url.GetText(), BLFM_READ);
    if (file == nullptr) continue;
    buffer.resize(static_cast<size_t>(file->GetSize()));
    if (file->Read(buffer.data(), file->GetSize()) == file->GetSize()) ++files;
    benchmark::DoNotOptimize(buffer.data());
    BLFileSystem::Close(file);
  }
  return files;
}

void BM_UnitCatalogueScan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ScanUnitBenchCatalogue());
}
BENCHMARK(BM_UnitCatalogueScan)->Unit(benchmark::kMillisecond);

void BM_UnitFileBytes(benchmark::State& state) {
  std::vector<char> buffer;
  for (auto _ : state) benchmark::DoNotOptimize(ReadUnitBenchBytes(buffer));
}
BENCHMARK(BM_UnitFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  char pattern[] = "/tmp/zun-unit-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  gUnitBenchRoot = pattern;
  FSDeviceLocal local;
  FSDeviceBase base;
  BLFileSystem::Mount(u"base:", BLWString(FSWideFromNative((gUnitBenchRoot.string() + "/").c_str()).c_str()));
  FSDeviceMod mod;
  WriteUnitBenchTree();
  std::vector<char> buffer;
  const size_t read = ReadUnitBenchBytes(buffer);
  const size_t scanned = ScanUnitBenchCatalogue();
  benchratio::Check(read == gUnitBenchUrls.size() && scanned == gUnitBenchUrls.size() && scanned == 200,
                    "the scan loads the 200 files the reference reads");
  const int status = benchratio::Run(argc, argv,
                                     {{"scan of 200 units: catalogue / reading their bytes", "BM_UnitCatalogueScan",
                                       "BM_UnitFileBytes", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                                       3.0}});
  std::error_code ignored;
  fs::remove_all(gUnitBenchRoot, ignored);
  return status;
}

}  // namespace unit_catalogue_bench
