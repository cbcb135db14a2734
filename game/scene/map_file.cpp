#include "game/scene/escene.h"
#include "game/scene/map_file.h"

#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/actors/conditions.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_cvars.h"

namespace {

// The frame versions from which the conditions and the shadow strengths are stored.
constexpr uint32_t kFrameWithConditions = Conditions::kFirstMapVersion;
constexpr uint32_t kFrameWithShadows = 259;

}  // namespace

bool WriteMapConditions(BLFile* file) {
  if (const Conditions* conditions = Conditions::Get()) return conditions->WriteMapBlock(file);
  // Without the list (a tool that made none) the block is the empty one.
  return WriteStreamUInt32(file, RecordVersion::kConditionList) && WriteStreamUInt32(file, 0);
}

namespace {

// The block without the program's list ("?Load conditions failed" is the caller's).
bool ReadConditionsWithoutList(BLFile* file, uint32_t mapVersion) {
  if (mapVersion < Conditions::kFirstMapVersion) return true;
  // Without the list only an empty block can be taken: records are refused, never dropped.
  uint32_t version = 0;
  uint32_t count = 0;
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kConditionList || !ReadStreamUInt32(file, count))
    return false;
  if (count != 0) BLConsolePrintf("?Map conditions cannot be read without the conditions list");
  return count == 0;
}

}  // namespace

bool ReadMapConditions(BLFile* file, uint32_t mapVersion) {
  // The list's reader prints "?Load conditions failed" itself.
  if (Conditions* conditions = Conditions::Get()) return conditions->ReadMapBlock(file, mapVersion);
  if (ReadConditionsWithoutList(file, mapVersion)) return true;
  BLConsolePrintf("?Load conditions failed");
  return false;
}

bool WriteMapFrame(EScene& scene, BLFile* file) {
  if (file == nullptr) return false;
  return file->Write(kMapFileMagic, 4) == 4 && WriteStreamUInt32(file, RecordVersion::kMapFrame) &&
         scene.WriteMap(file) && WriteMapConditions(file) &&
         WriteStreamInt32(file, zq_shadow_object.GetInt()) && WriteStreamInt32(file, zq_shadow_terrain.GetInt());
}

bool ReadMapFrame(EScene& scene, BLFile* file, std::vector<EScene::MapSection>* sections) {
  if (file == nullptr) return false;
  if (sections != nullptr) sections->push_back({"frame", file->GetPosition()});
  // Any four bytes are taken as the magic.
  char magic[4] = {};
  uint32_t version = 0;
  if (file->Read(magic, 4) != 4 || !ReadStreamUInt32(file, version)) version = 0;
  if (version > RecordVersion::kMapFrame) {
    BLConsolePrintf("?Invalid map version");
    return false;
  }
  if (!scene.ReadMap(file, sections)) {
    BLConsolePrintf("?Load scene failed");
    return false;
  }
  // Every map load starts the conditions from an empty list, whatever the map's version.
  if (version >= kFrameWithConditions && sections != nullptr) sections->push_back({"conditions", file->GetPosition()});
  if (!ReadMapConditions(file, version)) return false;
  if (version >= kFrameWithShadows) {
    if (sections != nullptr) sections->push_back({"shadow strengths", file->GetPosition()});
    int32_t object = 0;
    int32_t terrain = 0;
    if (!ReadStreamInt32(file, object) || !ReadStreamInt32(file, terrain)) {
      BLConsolePrintf("?Map file is cut short or damaged: shadow strengths");
      return false;
    }
    zq_shadow_object.SetInt(object);
    zq_shadow_terrain.SetInt(terrain);
  }
  if (sections != nullptr) sections->push_back({"end", file->GetPosition()});
  return true;
}

bool SaveMapFile(EScene& scene, const char16_t* url) {
  BLFile* file = BLFileSystem::OpenForReplace(url);
  if (file == nullptr) return false;
  const bool written = WriteMapFrame(scene, file);
  if (!written) file->Abandon();
  const bool committed = written && file->Commit();
  BLFileSystem::Close(file);
  if (!committed) BLConsolePrintf("?Could not write the map %s", BLWString(url).ToNarrow().GetText());
  return committed;
}

bool LoadMapFile(EScene& scene, const char16_t* url) {
  BLFile* file = BLFileSystem::Open(url, BLFM_READ);
  if (file == nullptr) {
    BLConsolePrintf("?Cannot open the map %s", BLWString(url).ToNarrow().GetText());
    return false;
  }
  // The whole map is read from memory.
  file->LoadIntoMemory();
  const bool read = ReadMapFrame(scene, file);
  BLFileSystem::Close(file);
  return read;
}
