// Shared pieces of the core tests: the fake installation of tests/support/install_fixture.h, a
// console that keeps its lines, and file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "tests/support/install_fixture.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace coretest {

namespace fs = std::filesystem;

inline const fs::path kFixtures = ZUN_TEST_FIXTURES;
inline const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;

using testsupport::ReadBytes;
using testsupport::RecordingConsole;
using testsupport::U16;
using testsupport::WriteBytes;

inline std::string Utf8(const char16_t* wide) { return FSNativeFromWide(wide); }

// The whole content of a file read through the virtual file system; nullopt when it does not
// open.
inline std::optional<std::string> ReadUrl(const char16_t* url) {
  BLFile* file = BLFileSystem::Open(url, BLFM_READ, true, 0);
  if (file == nullptr) return std::nullopt;
  std::string data(static_cast<size_t>(file->GetSize()), '\0');
  const int n = data.empty() ? 0 : file->Read(data.data(), static_cast<int>(data.size()));
  data.resize(static_cast<size_t>(n < 0 ? 0 : n));
  BLFileSystem::Close(file);
  return data;
}

inline bool WriteUrl(const char16_t* url, const std::string& data) {
  BLFile* file = BLFileSystem::Open(url, BLFM_WRITE, true, 0);
  if (file == nullptr) return false;
  const int n = file->Write(data.data(), static_cast<int>(data.size()));
  const bool ok = n == static_cast<int>(data.size()) && file->Commit();
  BLFileSystem::Close(file);
  return ok;
}

// Every entry of a listing: "name" for files, "name/" for folders, in listing order.
inline std::vector<std::string> List(const char16_t* pattern, bool tryMounts = true) {
  std::vector<std::string> out;
  FSFind* find = BLFileSystem::FindFirst(pattern, tryMounts);
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) {
    out.push_back(Utf8(find->GetName().GetText()) + (find->IsDirectory() ? "/" : ""));
  }
  BLFileSystem::FindClose(find);
  return out;
}

// Runs `body` in a child process and answers its exit code (-1 when it did not exit normally).
template <class Body>
int RunInChild(Body body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using testsupport::InstallFixture;
using testsupport::ModDeviceFixture;

}  // namespace coretest
