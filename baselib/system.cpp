#include "baselib/system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "baselib/command.h"
#include "baselib/config.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/factory.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/log.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"

namespace {

bool gRunning = false;
BLSystem::MessagePump gPump = nullptr;
std::string gExecutablePath;  // empty: /proc/self/exe
BLGameConsole* gGameConsole = nullptr;
int gInstanceLock = -1;

BLWString WideFromNativePath(const std::string& native) { return BLWString(FSWideFromNative(native.c_str()).c_str()); }

std::string ExecutablePath() {
  if (!gExecutablePath.empty()) return gExecutablePath;
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// Folder (with its trailing '/') and base name without extension of the executable.
void SplitExecutablePath(const std::string& path, std::string& folder, std::string& base) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
}

// The folder of the log and of the instance lock: the actual save folder chosen at start-up.
BLWString LogFolder() {
  BLWString folder(fs_savepath.GetWString());
  folder.TrimTrailing(u'/');
  if (folder.IsEmpty()) folder = u".";
  return folder;
}

// Holds the program's lock, or ends the process when another process of the same program
// holds it. Without a usable lock file the program runs unguarded, and says so.
void GuardSingleInstance(const BLWString& folder) {
  const std::string native = FSNativeFromWide(folder);
  const std::string lock = native + "/" + FSNativeFromWide(s_modulename.GetWString()) + ".lock";
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    BLConsolePrintf("?The instance lock \"%s\" cannot be made: a second instance is not detected",
                    lock.c_str());
    return;
  }
  int result = 0;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno == EWOULDBLOCK) _exit(-1);
  if (result != 0) {
    close(fd);
    return;
  }
  gInstanceLock = fd;
}

void ReleaseSingleInstance() {
  if (gInstanceLock < 0) return;
  flock(gInstanceLock, LOCK_UN);
  close(gInstanceLock);
  gInstanceLock = -1;
}

void StoreUserAndComputerNames() {
  const passwd* user = getpwuid(geteuid());
  const char* userName = user != nullptr ? user->pw_name : nullptr;
  if (userName == nullptr || userName[0] == '\0') userName = getlogin();
  if (userName != nullptr && userName[0] != '\0') s_username.SetWString(WideFromNativePath(userName));
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) == 0 && host[0] != '\0') s_boxname.SetWString(WideFromNativePath(host));
}

}  // namespace

bool BLSystem::Init() {
  if (gRunning) return false;
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  std::srand(static_cast<unsigned>(ticks.count()));
  gRunning = true;
  InitCore();
  BLStringTable::CreateInstance();
  return true;
}

bool BLSystem::Shutdown() {
  BLStringTable::DestroyInstance();
  ShutdownCore();
  gRunning = false;
  return true;
}

void BLSystem::Quit() { gRunning = false; }

bool BLSystem::IsRunning() { return gRunning; }

bool BLSystem::PumpMessages() {
  if (gPump != nullptr && !gPump()) {
    gRunning = false;
    return false;
  }
  return true;
}

void BLSystem::SetMessagePump(MessagePump pump) { gPump = pump; }

void BLSystem::SetExecutablePath(const char* path) { gExecutablePath = path != nullptr ? path : ""; }

void BLSystem::InitCore() {
  // From here on lines can be printed; the first ones go to the log once it is named below.
  gGameConsole = new BLGameConsole();
  BLSetConsole(gGameConsole);

  s_hinstance.SetInt(static_cast<int>(getpid()));

  std::string folder;
  std::string base;
  SplitExecutablePath(ExecutablePath(), folder, base);
  fs_execdir.SetWString(WideFromNativePath(folder));
  s_modulename.SetWString(WideFromNativePath(base));

  // The one save folder of this run: the log, the lock, the configuration and the saves.
  FSSetupSaveFolder();
  const BLWString logFolder = LogFolder();
  fs_logfile.SetWString(
      BLWString::FromFormat(u"%s/%s.log", logFolder.GetText(), s_modulename.GetWString().GetText()));

  if (chdir(FSNativeFromWide(fs_execdir.GetWString()).c_str()) != 0) {
    // The folder of a running executable exists; should it have gone, relative data paths
    // simply find nothing.
  }

  GuardSingleInstance(logFolder);

  StoreUserAndComputerNames();

  BLConsolePrintf("Init Filesystem...");
  BLFileSystem::GetInstance();
  FSCreateCoreDevices();
  BLConsolePrintf("Save folder: %s", fs_savepath.GetWString().ToNarrow().GetText());
  // With the lock held no other instance writes there: temporary files of writes that were
  // killed midway are stale.
  if (gInstanceLock >= 0) {
    const int stale = FSRemoveStaleTemporaries(FSNativeFromWide(fs_savepath.GetWString()));
    if (stale > 0) BLConsolePrintf("Removed %d stale temporary files from the save folder", stale);
  }

  BLFactoryRegistry::GetInstance();

  if (BLCVarManager::GetConfigStore() == nullptr) BLCVarManager::SetConfigStore(BLGetConfigFileStore());
  BLCVarManager::GetInstance()->LoadConfig();
}

void BLSystem::ShutdownCore() {
  if (BLCVarManager* variables = BLCVarManager::Peek()) variables->SaveConfig();

  // The digest may hold a file of a device that is about to go.
  DataDigest::Abandon();
  BLConsolePrintf("Destroy Filesystem...");
  FSDestroyCoreDevices();
  BLFileSystem::DestroyInstance();

  BLCommandRegistry::DestroyInstance();
  BLCVarManager::DestroyInstance();

  BLConsolePrintf("Destroy Console...");
  if (BLGetConsole() == gGameConsole) BLSetConsole(nullptr);
  delete gGameConsole;
  gGameConsole = nullptr;
  BLLog::DestroyInstance();

  ReleaseSingleInstance();
}
