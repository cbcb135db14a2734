// Fuzz target for the records of the map's lesser actors: fire objects, open houses, virtual
// objects, decals and detail polygons. The input's first byte picks the actor (low three bits)
// and the form (bit 3): the rest is read as the actor's map record (from a file, as the map
// reader reads it, the actor then entered in a scene) or as a whole archive file holding its
// savegame record (archive start, leading block, record), read into an actor registered in the
// scene as the savegame reader registers it. Nothing may crash, read out of bounds or allocate
// for a count the input cannot hold, and the scene gives the actor up cleanly afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "fuzz_scene.h"
#include "game/objects/actor.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "net/net_string_registry.h"

namespace {

constexpr uint32_t kRecordFuzzKinds[] = {AK_FIRE_OBJECT, AK_OPEN_HOUSE, AK_VIRTUAL_OBJECT, AK_DECAL,
                                         AK_DETAIL_POLYGON};
constexpr size_t kRecordFuzzKindCount = sizeof kRecordFuzzKinds / sizeof kRecordFuzzKinds[0];

EScene& RecordFuzzScene() {
  static EScene* scene = [] {
    fuzzsupport::EnsureSceneWorld();
    NetStringRegistry::Create();
    return new EScene(false);
  }();
  return *scene;
}

// The map form: the record read from a file by an actor of no scene, entered when it reads.
void RecordFuzzMapRecord(EScene& scene, uint32_t kind, const std::string& path) {
  BLFile* file = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_READ, false);
  if (file == nullptr) return;
  Actor* actor = MakeActorOfKind(kind, false);
  if (actor == nullptr) {
    BLFileSystem::Close(file);
    return;
  }
  const bool read = actor->ReadFromStream(file);
  BLFileSystem::Close(file);
  const bool entered = actor->GetId() >= 0 && scene.FindActor(actor->GetId()) == actor;
  if (!read || (!entered && actor->GetId() >= 0 && scene.FindActor(actor->GetId()) != nullptr)) {
    if (entered) {
      scene.RemoveActor(actor);
    } else {
      delete actor;
    }
    return;
  }
  if (!entered) scene.AddActor(actor, false);
  scene.RemoveActor(actor);
}

// The savegame form: an actor filed under a fresh identifier reads its record from the archive.
void RecordFuzzArchiveRecord(EScene& scene, uint32_t kind, const std::string& path) {
  BLArchive archive;
  if (!archive.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true)) return;
  archive.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
  Actor* actor = scene.CreateActor(kind, -1, false);
  if (actor == nullptr) return;
  if (scene.AddActorToRegistries(actor, false) == nullptr) {
    delete actor;
    return;
  }
  const int32_t id = actor->GetId();
  (void)actor->SerializeFrom(archive);
  // The savegame reader refuses a record that names another identifier; it keeps its own.
  if (actor->GetId() != id) actor->SetId(id);
  scene.RemoveActor(actor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EScene& scene = RecordFuzzScene();
  if (size < 1) return 0;
  const uint32_t kind = kRecordFuzzKinds[(data[0] & 7u) % kRecordFuzzKindCount];
  const bool archiveForm = (data[0] & 8u) != 0;
  const std::string path = fuzzsupport::TemporaryPath(".record");
  if (fuzzsupport::WriteInput(path, data + 1, size - 1)) {
    if (archiveForm) {
      RecordFuzzArchiveRecord(scene, kind, path);
    } else {
      RecordFuzzMapRecord(scene, kind, path);
    }
  }
  std::remove(path.c_str());
  return 0;
}

