/*
 * Enters the runner's folder, creates the file devices, registers the object classes and scans the
 * prototypes; the destructor takes down the devices and the prototype manager and returns to the
 * old folder. Find gives null before Start, and Make turns a found prototype into an object for
 * the caller to place. The working folder is shared by the whole process, so relative paths
 * resolve differently while the media is mounted.
 */
#include "tools/rfscenario/rfscenario_media.h"

#include <filesystem>
#include <system_error>

#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"

namespace rfscenario {

InstalledMedia::InstalledMedia() = default;

InstalledMedia::~InstalledMedia() {
  if (!mStarted) return;
  PrototypeManager::Destroy();
  mMod.reset();
  FSDestroyCoreDevices();
  FSClearNameCache();
  std::error_code ignored;
  // The error_code form reports a failure without throwing, which a destructor must not do.
  std::filesystem::current_path(mOldFolder, ignored);
}

bool InstalledMedia::Start(std::string& error, const std::string& programFolder) {
  if (mStarted) return true;
  std::error_code failed;
  std::filesystem::path bin = std::filesystem::path(programFolder).lexically_normal();
  // "/x/bin/" has an empty file name, and its parent is "/x/bin". Without this step the check
  // below would look for /x/bin/media instead of /x/media.
  if (!bin.empty() && !bin.has_filename()) bin = bin.parent_path();  // a trailing "/"
  if (bin.empty()) bin = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
  if (failed || bin.empty() || !std::filesystem::is_directory(bin.parent_path() / "media" / "Prototypes")) {
    error = "media needs the build tree's media/ beside the runner's bin/";
    return false;
  }
  mOldFolder = std::filesystem::current_path().string();
  // The devices name the base data relative to the program's folder, as the program runs.
  std::filesystem::current_path(bin, failed);
  if (failed) {
    error = "cannot enter the runner's folder";
    return false;
  }
  fs_execdir.SetWString(BLWString(FSWideFromNative((bin.string() + "/").c_str()).c_str()));
  FSClearNameCache();
  FSCreateCoreDevices();
  mMod = std::make_unique<FSDeviceMod>();
  // The classes the scene makes by kind: the objects' fire objects among them.
  EFireObject::RegisterClass();
  EObject::RegisterClass();
  EHouse::RegisterClass();
  EOpenHouse::RegisterClass();
  EPerson::RegisterClass();
  EVehicle::RegisterClass();
  mPrototypes = PrototypeManager::Create();
  // Set before the scan, so that the destructor also takes the devices down after a failed scan.
  mStarted = true;
  if (mPrototypes == nullptr || !mPrototypes->ScanFolders()) {
    error = "the bundled prototypes could not be scanned";
    return false;
  }
  return true;
}

Prototype* InstalledMedia::Find(const std::string& file) const {
  if (!mStarted || mPrototypes == nullptr) return nullptr;
  return mPrototypes->GetPrototype(BLString(file.c_str()).ToWide());
}

EGenericObject* InstalledMedia::Make(Prototype& prototype) {
  // Houses give null here; AddPrototypeUnit has the scene create those.
  switch (prototype.GetType()) {
    case Prototype::PT_PERSON: return new EPerson(&prototype);
    case Prototype::PT_VEHICLE: return new EVehicle(&prototype);
    case Prototype::PT_OBJECT: return new EObject(&prototype);
    default: return nullptr;
  }
}

bool MountInstalledMediaForProgram(std::string& error) {
  static InstalledMedia media;
  static std::string failure;
  // Start runs on the first call only. `failure` is declared first because this initializer writes
  // to it, and it keeps the message for later calls.
  static const bool started = media.Start(failure);
  error = failure;
  return started;
}

}  // namespace rfscenario
