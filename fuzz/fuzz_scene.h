// Shared pieces of the fuzz targets that read into a scene: a running mission, and the bundled
// prototypes of the source tree mounted as "base:" (when the build names the folder).
#pragma once

#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "fuzz_support.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/scene_seams.h"

namespace fuzzsupport {

class FuzzMission final : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

// The local device, the source tree's media as "base:" with the mod device, the prototype
// manager with the folders scanned, every map actor class and a running mission; made once and
// kept.
inline void EnsureSceneWorld() {
  static const bool made = [] {
    EnsureLocalDevice();
#ifdef ZUN_FUZZ_SOURCE_MEDIA
    static FSDeviceBase base;
    BLFileSystem::Mount(u"base:", BLString(ZUN_FUZZ_SOURCE_MEDIA).ToWide().GetText());
    static FSDeviceMod mod;
#endif
    if (PrototypeManager* manager = PrototypeManager::Create()) manager->ScanFolders();
    RegisterMapActorClasses();
    static FuzzMission mission;
    SetSceneMission(&mission);
    return true;
  }();
  (void)made;
}

}  // namespace fuzzsupport
