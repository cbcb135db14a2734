// Helpers of the polygon and oriented box tests: polygons from point lists, a folder for stored
// records (map stream and archive) with a recording console, and an editor whose undo history
// keeps the steps it is given.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace geomtest {

using testsupport::Bytes;

inline void Fill(Polygon& polygon, const std::vector<eng::Vec3>& points, bool closed = true) {
  polygon.Clear();
  polygon.mClosed = closed;
  for (const eng::Vec3& p : points) polygon.AddPoint(p, false);
}

inline std::vector<eng::Vec3> Points(const Polygon& polygon) {
  std::vector<eng::Vec3> out;
  for (const Polygon::PointNode* node = polygon.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    out.push_back(node->mValue->Position());
  return out;
}

// The square (0, 0)-(10, 10), counter-clockwise.
inline std::vector<eng::Vec3> Square10() { return {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}; }

// A folder for stored records, a local device and a recording console.
class StoredForms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-geometry").string();
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
  }
  void TearDown() override {
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Writes a map-stream file through `write`; answers its bytes.
  Bytes WriteStream(const std::function<bool(BLFile*)>& write, bool expectOk = true) {
    const std::u16string path = Wide(Path("stream.bin"));
    BLFile* file = BLFileSystem::Open(path.c_str(), BLFM_WRITE, false);
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(write(file), expectOk);
    BLFileSystem::Close(file);
    return testsupport::ReadFileBytes<Bytes>(Path("stream.bin")).value_or(Bytes());
  }
  // Stores the bytes and reads them through `read`.
  bool ReadStream(const Bytes& bytes, const std::function<bool(BLFile*)>& read) {
    testsupport::WriteBytes(Path("stream.bin"), std::string(bytes.begin(), bytes.end()));
    const std::u16string path = Wide(Path("stream.bin"));
    BLFile* file = BLFileSystem::Open(path.c_str(), BLFM_READ, false);
    EXPECT_NE(file, nullptr);
    const bool ok = read(file);
    BLFileSystem::Close(file);
    return ok;
  }
  // Writes an archive through `write`; answers its bytes.
  Bytes WriteArchive(const std::function<bool(BLArchive&)>& write, bool typed = false) {
    const std::string path = Path("archive.bin");
    BLArchive out;
    out.SetTyped(typed);
    EXPECT_TRUE(out.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    EXPECT_TRUE(write(out));
    EXPECT_TRUE(out.Close());
    return testsupport::ReadFileBytes<Bytes>(path).value_or(Bytes());
  }
  bool ReadArchive(const Bytes& bytes, const std::function<bool(BLArchive&)>& read) {
    const std::string path = Path("archive.bin");
    testsupport::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    BLArchive in;
    EXPECT_TRUE(in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    return read(in);
  }

  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  std::string dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
};

// An editor whose history keeps every step it is given.
class HistoryEditor : public SceneEditor {
 public:
  bool Exists() const override { return true; }
  void AddUndoStep(std::unique_ptr<UndoStep> step, bool clearRedo) override {
    clearRedoFlags.push_back(clearRedo);
    steps.push_back(std::move(step));
  }
  std::vector<std::unique_ptr<UndoStep>> steps;
  std::vector<bool> clearRedoFlags;
};

// Installs a HistoryEditor for its lifetime.
class ScopedEditor {
 public:
  ScopedEditor() { SetSceneEditor(&editor); }
  ~ScopedEditor() { SetSceneEditor(nullptr); }
  ScopedEditor(const ScopedEditor&) = delete;
  ScopedEditor& operator=(const ScopedEditor&) = delete;
  HistoryEditor editor;
};

}  // namespace geomtest
