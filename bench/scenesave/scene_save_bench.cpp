// The scene's savegame archive with 5,000 game objects of 200 prototypes: saving and loading the
// whole scene, each against writing (or reading) the same typed values through the same archive
// in the same run: per object the values of its list entry and its record, and the terrain's
// height block. The objects are stand-ins whose record is the actor's record, the prototype's
// name and a short payload, so the figures are those of the scene's archive code itself.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "bench/support/folder_main.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace scene_save_bench {

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 5000;
constexpr int kPrototypes = 200;

// A loaded object gets back its payload and prototype only if SerializeFrom reads in the order
// SerializeTo writes. WriteValues and ReadValues repeat this record by hand, so a field added here
// has to be added there too, or the two sides of each ratio no longer carry the same values.
class BenchObject : public EGenericObject {
 public:
  explicit BenchObject(uint32_t kind, Prototype* prototype = nullptr) : EGenericObject(kind, prototype) {}
  bool SerializeTo(BLArchive& archive) override {
    Actor::SerializeTo(archive);
    // Without a prototype an empty name is still written, so every record has the same sequence of
    // fields; on loading, the empty name skips the lookup and leaves mPrototype as it was.
    archive.WriteWString(mPrototype != nullptr ? mPrototype->mFileName : BLWString());
    archive.WriteString(payload.c_str());
    return !archive.HasFailed();
  }
  bool SerializeFrom(BLArchive& archive) override {
    BLWString name;
    BLString text;
    if (!Actor::SerializeFrom(archive)) return false;
    archive.ReadWString(name);
    archive.ReadString(text);
    // The name is resolved through the installed lookup, so SetPrototypeLookup must have run
    // before a scene is loaded.
    if (!name.IsEmpty()) mPrototype = GetPrototypeLookup()->GetPrototype(name);
    payload = text.GetText();
    return !archive.HasFailed();
  }
  std::string payload;
};

// Makes the object without a prototype; its record supplies the name from which SerializeFrom
// finds one.
Actor* MakeObject() { return new BenchObject(AK_OBJECT); }

// Creates a prototype at the first request for its name and returns the same one afterwards, so it
// never answers null. The map owns them, and the pointers handed out stay valid as it grows.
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

struct World {
  World() {
    RegisterActorClass(AK_OBJECT, &MakeObject);
    SetPrototypeLookup(&prototypes);
    // The process id keeps runs that happen at the same time out of each other's files.
    folder = fs::temp_directory_path() / ("zun-savebench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    scene = std::make_unique<EScene>(false);
    for (int k = 0; k < kObjects; ++k) {
      // The remainder spreads the objects evenly: objects 0, 200, 400 and so on share Group0,
      // which gives 25 objects to each of the 200 prototypes.
      const std::string name = "Prototypes/Objects/Group" + std::to_string(k % kPrototypes) + "/thing.zqp";
      auto* object = new BenchObject(AK_OBJECT, prototypes.GetPrototype(BLWString(name.c_str())));
      object->payload = "object " + std::to_string(k);
      scene->AddActor(object, false);
    }
    saved = Wide((folder / "scene.ksv").string());
    values = Wide((folder / "values.ksv").string());
  }
  ~World() {
    // The objects hold plain pointers to prototypes, so the scene goes first, while the lookup and
    // the prototypes still exist.
    scene.reset();
    SetPrototypeLookup(nullptr);
    RegisterActorClass(AK_OBJECT, nullptr);
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static std::u16string Wide(const std::string& path) { return FSWideFromNative(path.c_str()); }
  FSDeviceLocal device;
  Prototypes prototypes;
  fs::path folder;
  std::unique_ptr<EScene> scene;
  std::u16string saved;
  std::u16string values;
};

// One world serves the checks and all the benchmarks. LoadScene loads into its scene, so a save
// that runs later writes the loaded objects.
World& TheWorld() {
  static World world;
  return world;
}

bool SaveScene() {
  BLArchive out;
  if (!out.OpenWrite(TheWorld().saved.c_str(), "H", 1, BLFM_WRITE)) return false;
  const bool ok = TheWorld().scene->SerializeTo(out);
  // Close stands first so that the archive is closed even when serializing failed; with the
  // operands swapped, a false ok would skip it.
  return out.Close() && ok;
}

bool LoadScene() {
  BLArchive in;
  if (!in.OpenRead(TheWorld().saved.c_str(), nullptr, nullptr, BLFM_READ, true)) return false;
  return TheWorld().scene->SerializeFrom(in);
}

// The same values the scene writes for its objects: list entry (identifier, kind, static flag),
// the record's identifier, the actor's record (kind, identifier, name, five identifiers, box,
// three flags, two values), the prototype and the payload; then the height block.
struct Values {
  std::vector<BLWString> prototypes;
  std::vector<BLString> payloads;
  // 513 * 513 is 263,169 heights of two bytes each, a block of 526,338 bytes.
  std::vector<uint16_t> heights = std::vector<uint16_t>(513 * 513, 20000);
  Values() {
    for (int k = 0; k < kObjects; ++k) {
      prototypes.emplace_back(("Prototypes/Objects/Group" + std::to_string(k % kPrototypes) + "/thing.zqp").c_str());
      payloads.emplace_back(("object " + std::to_string(k)).c_str());
    }
  }
};

const Values& TheValues() {
  static Values values;
  return values;
}

// Writes the height block, then all list entries, then all records; ReadValues must follow the
// same order. The strings come ready made from TheValues, so converting them is not part of the
// measured time.
bool WriteValues() {
  const Values& v = TheValues();
  BLArchive out;
  if (!out.OpenWrite(TheWorld().values.c_str(), "H", 1, BLFM_WRITE)) return false;
  out.WriteBlock(v.heights.data(), static_cast<int>(v.heights.size() * 2));
  for (int k = 0; k < kObjects; ++k) {
    out.WriteInt32(k + 1);
    out.WriteInt32(AK_OBJECT);
    out.WriteBool(false);
  }
  const BLWString name(u"Unnamed");
  for (int k = 0; k < kObjects; ++k) {
    out.WriteInt32(k + 1);
    out.WriteInt32(AK_OBJECT);
    out.WriteInt32(k + 1);
    out.WriteWString(name);
    for (int e = 0; e < 5; ++e) out.WriteInt32(-1);
    out.WriteVec3(eng::Vec3{0.0f, 0.0f, 0.0f});
    out.WriteVec3(eng::Vec3{0.0f, 0.0f, 0.0f});
    out.WriteBool(true);
    out.WriteBool(false);
    out.WriteBool(false);
    out.WriteInt32(0);
    out.WriteInt32(0);
    out.WriteWString(v.prototypes[static_cast<size_t>(k)]);
    out.WriteString(v.payloads[static_cast<size_t>(k)]);
  }
  return out.Close();
}

bool ReadValues() {
  BLArchive in;
  if (!in.OpenRead(TheWorld().values.c_str(), nullptr, nullptr, BLFM_READ, true)) return false;
  // Must have as many elements as Values::heights, since the list entries follow directly after
  // the block.
  std::vector<uint16_t> heights(513 * 513);
  in.ReadBlock(heights.data(), static_cast<int>(heights.size() * 2));
  // The same few variables take every value in turn, because only the cost of reading counts and
  // nothing is compared.
  int32_t i = 0;
  bool b = false;
  eng::Vec3 p;
  BLWString wide;
  BLString narrow;
  for (int k = 0; k < kObjects; ++k) {
    in.ReadInt32(i);
    in.ReadInt32(i);
    in.ReadBool(b);
  }
  for (int k = 0; k < kObjects; ++k) {
    in.ReadInt32(i);
    in.ReadInt32(i);
    in.ReadInt32(i);
    in.ReadWString(wide);
    for (int e = 0; e < 5; ++e) in.ReadInt32(i);
    in.ReadVec3(p);
    in.ReadVec3(p);
    in.ReadBool(b);
    in.ReadBool(b);
    in.ReadBool(b);
    in.ReadInt32(i);
    in.ReadInt32(i);
    in.ReadWString(wide);
    in.ReadString(narrow);
  }
  // The reads are not checked one by one; this single test at the end decides the result.
  return !in.HasFailed();
}

void BM_SaveScene(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SaveScene());
}
BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);

void BM_WriteValues(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WriteValues());
}
BENCHMARK(BM_WriteValues)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
  // Saved outside the timed loop, so that the file matches the scene as it stands now and only
  // loading is measured.
  SaveScene();
  for (auto _ : state) benchmark::DoNotOptimize(LoadScene());
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void BM_ReadValues(benchmark::State& state) {
  WriteValues();
  for (auto _ : state) benchmark::DoNotOptimize(ReadValues());
}
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  World& world = TheWorld();
  benchratio::Check(SaveScene(), "the scene saves");
  benchratio::Check(LoadScene(), "the scene loads");
  // The scene was already full when it was loaded, so this also shows that loading replaces the
  // objects: adding to them would give 10,000.
  benchratio::Check(world.scene->GetGenericObjectCount() == kObjects, "the loaded scene holds its objects");
  // Writing has to come first, as ReadValues opens the file that WriteValues leaves behind.
  benchratio::Check(WriteValues() && ReadValues(), "the values write and read");
  return benchratio::Run(argc, argv,
                         {{"save scene / write its values", "BM_SaveScene", "BM_WriteValues"},
                          {"load scene / read its values", "BM_LoadScene", "BM_ReadValues"}});
}

}  // namespace scene_save_bench
