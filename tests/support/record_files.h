// Map-stream records of actors in files of a test's temporary folder, through the game's file
// system (the local device must be mounted): the name as the file system takes it, the whole
// file's bytes, and an actor's record written to or read from a file. Fixtures derive from it
// and set the folder when they have made it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/scene/record_versions.h"
#include "tests/support/temp_tree.h"

namespace testsupport {

class RecordFiles {
 public:
  void SetRecordFolder(const std::filesystem::path& folder) { mFolder = folder; }

  // The absolute name of a file in the folder.
  BLWString Name(const std::string& file) const { return BLWString(U16((mFolder / file).string()).c_str()); }
  void Store(const std::string& file, const std::string& bytes) const { WriteBytes(mFolder / file, bytes); }
  // The file's bytes; empty when it cannot be opened.
  std::string FileBytes(const std::string& file) const {
    std::string out;
    BLFile* f = BLFileSystem::Open(Name(file).GetText(), BLFM_READ, false);
    if (f == nullptr) return out;
    out.resize(static_cast<size_t>(f->GetSize()));
    f->Read(out.data(), static_cast<int>(out.size()));
    BLFileSystem::Close(f);
    return out;
  }
  template <class A>
  bool Write(A& actor, const std::string& file) const {
    BLFile* f = BLFileSystem::Open(Name(file).GetText(), BLFM_WRITE, false);
    if (f == nullptr) return false;
    const bool ok = actor.WriteToStream(f);
    BLFileSystem::Close(f);
    return ok;
  }
  template <class A>
  bool Read(A& actor, const std::string& file) const {
    BLFile* f = BLFileSystem::Open(Name(file).GetText(), BLFM_READ, false);
    if (f == nullptr) return false;
    const bool ok = actor.ReadFromStream(f);
    BLFileSystem::Close(f);
    return ok;
  }
  // A typed archive of the savegame version (or an older one) that `write` fills, stored as
  // "save.bin" in the folder and opened again for reading.
  template <class W>
  std::unique_ptr<BLArchive> ArchiveOf(W write, uint32_t version = RecordVersion::kSceneArchive) const {
    const std::u16string path = U16((mFolder / "save.bin").string());
    {
      BLArchive out;
      EXPECT_TRUE(out.OpenWrite(path.c_str(), "Z", 1, BLFM_WRITE));
      out.SetVersion(static_cast<int32_t>(version));
      write(out);
      EXPECT_TRUE(out.Close());
    }
    auto in = std::make_unique<BLArchive>();
    EXPECT_TRUE(in->OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    in->SetVersion(static_cast<int32_t>(version));
    return in;
  }

 private:
  std::filesystem::path mFolder;
};

}  // namespace testsupport
