// The person's stored forms at the scale of a crowded map:
// - the network pass over 500 persons (each rated, and its delta written when it changed)
//   against a full archive write of the same 500 persons, in the same run;
// - reading 10,000 person map records from a file in memory against a plain copy of the same
//   bytes, in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "bench/support/folder_main.h"
#include "game/persons/person.h"
#include "net/netarchive.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace person_records_bench {

namespace {

constexpr int kDeltaPersons = 500;
constexpr int kRecords = 10000;

struct Crowd {
  Crowd() {
    for (int i = 0; i < kDeltaPersons; ++i) {
      persons.push_back(std::make_unique<EPerson>());
      shadows.push_back(std::make_unique<EPerson>());
      EPerson& person = *persons.back();
      person.mID = i + 1;
      person.mPosition = {static_cast<float>(i) * 10.0f, 0.0f, 0.0f};
      person.mStandardPath = BLWString(u"street");
      person.mNetShadow = shadows.back().get();
      BLNetArchive first;
      person.WriteDelta(first, DM_WRITE);
    }
  }
  std::vector<std::unique_ptr<EPerson>> persons;
  std::vector<std::unique_ptr<EPerson>> shadows;
};

Crowd& SharedCrowd() {
  static Crowd crowd;
  return crowd;
}

// One network round: every person walks and loses some health; answers the persons sent.
int DeltaRound(Crowd& crowd, BLNetArchive& out) {
  int sent = 0;
  for (auto& person : crowd.persons) {
    person->mPosition.y += 3.0f;
    person->mHealth -= 6.0f;
    if (person->mHealth < 100.0f) person->mHealth = 1000.0f;
    BLNetArchive none;
    if (person->WriteDelta(none, DM_ASK) > 0) {
      ++sent;
      person->WriteDelta(out, DM_WRITE);
    }
  }
  return sent;
}

void ArchiveRound(Crowd& crowd, BLNetArchive& out) {
  for (auto& person : crowd.persons) {
    person->mPosition.y += 3.0f;
    person->SerializeTo(out);
  }
}

void BM_PersonDeltas(benchmark::State& state) {
  Crowd& crowd = SharedCrowd();
  for (auto _ : state) {
    BLNetArchive out;
    benchmark::DoNotOptimize(DeltaRound(crowd, out));
  }
}
BENCHMARK(BM_PersonDeltas);

void BM_PersonArchives(benchmark::State& state) {
  Crowd& crowd = SharedCrowd();
  for (auto _ : state) {
    BLNetArchive out;
    ArchiveRound(crowd, out);
    benchmark::DoNotOptimize(out.GetStream().GetBitLength());
  }
}
BENCHMARK(BM_PersonArchives);

// 10,000 map records of persons without prototypes in one file, and its bytes.
struct Records {
  Records() {
    static FSDeviceLocal device;
    path = std::filesystem::temp_directory_path() / ("zun-person-records-" + std::to_string(getpid()) + ".bin");
    const BLWString name = BLString(path.string().c_str()).ToWide();
    BLFile* file = BLFileSystem::Open(name.GetText(), BLFM_WRITE, false);
    if (file == nullptr) return;
    EPerson person;
    person.mStandardPath = BLWString(u"street");
    person.mMessagePool = BLString("pool");
    for (int i = 0; i < kRecords && file != nullptr; ++i) {
      person.mID = i + 1;
      person.mHealth = static_cast<float>(i % 1000);
      if (!person.WriteToStream(file)) break;
    }
    BLFileSystem::Close(file);
    file = BLFileSystem::Open(name.GetText(), BLFM_READ, false);
    if (file == nullptr) return;
    file->LoadIntoMemory();
    bytes.resize(static_cast<size_t>(file->GetSize()));
    file->Read(bytes.data(), static_cast<int>(bytes.size()));
    BLFileSystem::Close(file);
    fileName = name;
  }
  ~Records() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::filesystem::path path;
  BLWString fileName;
  std::vector<char> bytes;
};

Records& SharedRecords() {
  static Records records;
  return records;
}

// Reads every record; answers how many were read.
int ReadAll(Records& records) {
  BLFile* file = BLFileSystem::Open(records.fileName.GetText(), BLFM_READ, false);
  if (file == nullptr) return 0;
  file->LoadIntoMemory();
  int read = 0;
  for (int i = 0; i < kRecords; ++i) {
    EPerson person;
    if (!person.ReadFromStream(file)) break;
    ++read;
  }
  BLFileSystem::Close(file);
  return read;
}

int CopyAll(Records& records, std::vector<char>& target) {
  BLFile* file = BLFileSystem::Open(records.fileName.GetText(), BLFM_READ, false);
  if (file == nullptr) return 0;
  file->LoadIntoMemory();
  target.resize(records.bytes.size());
  const int got = file->Read(target.data(), static_cast<int>(target.size()));
  BLFileSystem::Close(file);
  return got;
}

void BM_ReadPersonRecords(benchmark::State& state) {
  Records& records = SharedRecords();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(records));
}
BENCHMARK(BM_ReadPersonRecords)->Unit(benchmark::kMillisecond);

void BM_CopyRecordBytes(benchmark::State& state) {
  Records& records = SharedRecords();
  std::vector<char> target;
  for (auto _ : state) benchmark::DoNotOptimize(CopyAll(records, target));
}
BENCHMARK(BM_CopyRecordBytes)->Unit(benchmark::kMillisecond);

// Both sides of each pair do the same work: every person is sent or written, and every record
// is read or copied.
bool SameDeltaWork() {
  Crowd& crowd = SharedCrowd();
  BLNetArchive deltas, archives;
  const int sent = DeltaRound(crowd, deltas);
  ArchiveRound(crowd, archives);
  return sent == kDeltaPersons && archives.GetStream().GetBitLength() > 0;
}

bool SameReadWork() {
  Records& records = SharedRecords();
  std::vector<char> copy;
  return !records.bytes.empty() && ReadAll(records) == kRecords &&
         CopyAll(records, copy) == static_cast<int>(records.bytes.size()) && copy == records.bytes;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameDeltaWork(), "every person that changed sends its delta; the archive holds every person");
  benchratio::Check(SameReadWork(), "every record is read, and the copy holds the same bytes");
  return benchratio::Run(
      argc, argv,
      {{"deltas vs full archive write (500 persons)", "BM_PersonDeltas", "BM_PersonArchives", benchratio::Clock::kCpu,
        benchratio::GoalKind::kAtMost, 1.0},
       {"reading map records vs copying their bytes (10,000)", "BM_ReadPersonRecords", "BM_CopyRecordBytes",
        benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace person_records_bench
