// Helpers of the light tests: a console that keeps its lines, and archive files in a temporary
// folder, written whole or cut short.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "tests/support/temp_tree.h"
#include "tests/support/file_bytes.h"

namespace lighttest {

class CaptureConsole : public BLGameConsole {
 public:
  void AddLine(const BLString& text) override { lines.emplace_back(text.GetText()); }
  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

using Bytes = std::vector<char>;

class ArchiveFiles {
 public:
  ArchiveFiles() {
    dir_ = testsupport::MakeTempFolder("zun-lights").string();
    BLSetConsole(&console);
    device_ = std::make_unique<FSDeviceLocal>();
  }
  ~ArchiveFiles() {
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }
  ArchiveFiles(const ArchiveFiles&) = delete;
  ArchiveFiles& operator=(const ArchiveFiles&) = delete;

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Writes an archive through `write`; answers the file's bytes.
  Bytes Write(const char* name, const std::function<void(BLArchive&)>& write) {
    const std::string path = Path(name);
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
      write(out);
      EXPECT_FALSE(out.HasFailed());
      EXPECT_TRUE(out.Close());
    }
    return testsupport::ReadFileBytes<Bytes>(path).value_or(Bytes());
  }
  // Size of an archive without values (its header).
  size_t HeaderSize() { return Write("empty.bin", [](BLArchive&) {}).size(); }

  // Stores the bytes as a file and opens it for reading.
  std::unique_ptr<BLArchive> Open(const char* name, const Bytes& bytes) {
    const std::string path = Path(name);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    auto in = std::make_unique<BLArchive>();
    EXPECT_TRUE(in->OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    return in;
  }

  CaptureConsole console;

 private:
  std::string dir_;
  std::unique_ptr<FSDeviceLocal> device_;
};

// Cut lengths worth trying on a record: one byte short, a float short, half, just the header.
inline std::vector<size_t> CutLengths(size_t header, size_t full) {
  return {full - 1, full - 4, header + (full - header) / 2, header + 1, header};
}

}  // namespace lighttest
