// The engine's file-stream manager over the virtual file system: data directories, texture
// substitutes, the "base:basedata/" fallback, tagged names, time stamps and the streams.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "baselib/enginefiles.h"
#include "core_test_support.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/model.h"
#include "engine/render/texture.h"

namespace coretest {
namespace {

class EngineFilesTest : public ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    eng::SetFileStreamManager(&manager_);
    eng::RemoveAllDataDirectories();
    ASSERT_TRUE(eng::AddDataDirectory("../media/vbase"));
    ASSERT_TRUE(eng::AddDataDirectory("../media"));
  }
  void TearDown() override {
    eng::SetFileStreamManager(nullptr);
    ModDeviceFixture::TearDown();
  }

  // The content and name of the stream the manager opens for a name; "-" when none opens.
  std::string OpenRead(const char* name, std::string* streamName = nullptr) {
    eng::FileInStream* stream = manager_.Open(name);
    if (stream == nullptr) return "-";
    std::string data(static_cast<size_t>(stream->GetSize()), '\0');
    if (!data.empty()) {
      EXPECT_EQ(stream->Read(data.data(), static_cast<int>(data.size())), stream->GetSize());
    }
    if (streamName != nullptr) *streamName = stream->GetFileName();
    stream->Close();
    return data;
  }

  std::string Prepared(const std::string& name) { return manager_.PrepareName(name.c_str()).GetText(); }

  VVFileManager manager_;
};

TEST_F(EngineFilesTest, DataDirectorySlots) {
  EXPECT_STREQ(manager_.GetName(), "VVFileManager");
  EXPECT_EQ(manager_.GetDataDirectoryCount(), 8);
  EXPECT_STREQ(manager_.GetDataDirectory(0), "../media/vbase/");
  EXPECT_STREQ(manager_.GetDataDirectory(1), "../media/");
  EXPECT_EQ(manager_.GetDataDirectory(2), nullptr);
  manager_.SetDataDirectory(1, nullptr);
  EXPECT_EQ(manager_.GetDataDirectory(1), nullptr);
  manager_.SetDataDirectory(-1, "x");
  manager_.SetDataDirectory(8, "x");
  EXPECT_EQ(manager_.GetDataDirectory(8), nullptr);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(eng::AddDataDirectory("../media/"));
  EXPECT_FALSE(eng::AddDataDirectory("../media"));  // every slot used
  eng::RemoveAllDataDirectories();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(manager_.GetDataDirectory(i), nullptr);
}

TEST_F(EngineFilesTest, NamesAreLookedUpInTheDataDirectoriesInOrder) {
  WriteBytes(media_ / "vbase" / "Shaders" / "lib.glsl", "vbase");
  WriteBytes(media_ / "Shaders" / "lib.glsl", "media");
  WriteBytes(media_ / "Models" / "van.glb", "van");
  EXPECT_TRUE(manager_.Exists("Shaders/lib.glsl"));
  EXPECT_EQ(OpenRead("Shaders/lib.glsl"), "vbase");
  EXPECT_EQ(OpenRead("models\\VAN.glb"), "van");
  EXPECT_FALSE(manager_.Exists("Models/truck.glb"));
  EXPECT_EQ(OpenRead("Models/truck.glb"), "-");

  // Directories without a trailing separator work for the existence test as for opening.
  manager_.SetDataDirectory(0, "../media");
  manager_.SetDataDirectory(1, nullptr);
  EXPECT_TRUE(manager_.Exists("Models/van.glb"));
  EXPECT_EQ(OpenRead("Models/van.glb"), "van");
}

TEST_F(EngineFilesTest, DeviceNamesAndTaggedNames) {
  WriteBytes(media_ / "Textures" / "wall.dds", "media");
  WriteBytes(data_ / "Textures" / "wall.dds", "data");
  // A name with a device is used as it is, not below the data directories.
  EXPECT_EQ(OpenRead("mod:Textures/wall.dds"), "data");
  EXPECT_FALSE(manager_.Exists("local:Textures/wall.dds"));
  // "@tag:" is dropped up to the first colon.
  std::string name;
  EXPECT_EQ(OpenRead("@tex:Textures/wall.dds", &name), "media");
  EXPECT_EQ(name, "Textures/wall.dds");
  EXPECT_EQ(OpenRead("@tex:mod:Textures/wall.dds"), "data");
  EXPECT_TRUE(manager_.Exists("@x:Textures/wall.dds"));
  // A drive letter is no device.
  EXPECT_EQ(Prepared("C:/wall.dds"), "C:/wall.dds");
}

TEST_F(EngineFilesTest, MissingTextureVariantsAreSubstituted) {
  WriteBytes(media_ / "Textures" / "wall.dds", "colour base");
  WriteBytes(media_ / "Textures" / "door_c.dds", "door colour");
  WriteBytes(media_ / "NoNormals.dds", "flat normals");
  WriteBytes(media_ / "_black.tga", "black");

  std::string name;
  EXPECT_EQ(OpenRead("Textures/wall_c.dds", &name), "colour base");
  EXPECT_EQ(name, "Textures/wall.dds");
  EXPECT_EQ(Prepared("Textures/wall_c.dds_1"), "Textures/wall.dds");
  EXPECT_EQ(OpenRead("Textures/door_c.dds"), "door colour");  // present: opened as asked
  EXPECT_EQ(OpenRead("Textures/wall_n.dds", &name), "flat normals");
  EXPECT_EQ(name, "NoNormals.dds");
  EXPECT_EQ(OpenRead("Textures/wall_s.dds"), "black");
  EXPECT_TRUE(manager_.Exists("Textures/any_n.dds"));
  EXPECT_EQ(OpenRead("Textures/wall.tga"), "-");

  // No fixed buffer: a very long name is substituted whole.
  const std::string folder(3000, 'f');
  EXPECT_EQ(Prepared(folder + "/x_c.dds"), folder + "/x.dds");
}

TEST_F(EngineFilesTest, BasedataIsTheLastResort) {
  WriteBytes(media_ / "basedata" / "crate.dds", "fallback");
  WriteBytes(media_ / "basedata" / "NoNormals.dds", "fallback normals");
  std::string name;
  EXPECT_TRUE(manager_.Exists("Models/props/crate.dds"));
  EXPECT_EQ(OpenRead("Models/props/crate.dds", &name), "fallback");
  EXPECT_EQ(name, "base:basedata/crate.dds");
  EXPECT_EQ(OpenRead("mod:Elsewhere\\crate.dds"), "fallback");
  // A substitute is looked up like any other name, the fallback included.
  EXPECT_EQ(OpenRead("Textures/roof_n.dds"), "fallback normals");
}

TEST_F(EngineFilesTest, StreamsReadSeekAndWrite) {
  eng::FileOutStream* out = manager_.Create("@w:Cache/state.bin");
  EXPECT_EQ(out, nullptr);  // the folder does not exist in any data directory
  fs::create_directories(media_ / "Cache");
  out = manager_.Create("@w:Cache/state.bin");
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out->GetFileName(), "Cache/state.bin");
  EXPECT_EQ(out->Write("0123456789", 10), 10);
  out->Flush();
  out->Close();
  EXPECT_FALSE(fs::exists(media_ / "vbase" / "Cache" / "state.bin"));
  EXPECT_EQ(ReadBytes(media_ / "Cache" / "state.bin"), "0123456789");

  eng::FileInStream* in = manager_.Open("Cache/state.bin");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->GetSize(), 10);
  char buffer[16] = {};
  EXPECT_EQ(in->Read(buffer, 4), 4);
  EXPECT_FALSE(in->IsEOF());
  EXPECT_EQ(in->SetPosition(2, eng::kSeekCurrent), 6);
  EXPECT_EQ(in->SetPosition(-3, eng::kSeekEnd), 7);
  EXPECT_EQ(in->Read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_TRUE(in->IsEOF());
  EXPECT_EQ(in->SetPosition(1, eng::kSeekSet), 1);
  EXPECT_EQ(in->GetPosition(), 1);
  EXPECT_EQ(in->SetPosition(0, 7), -1);
  delete in;  // closes the file

  // A name with a device is created there and nowhere else.
  fs::create_directories(data_ / "Cache");
  out = manager_.Create("mod:Cache/other.bin");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write("x", 1), 1);
  delete out;  // closes the file
  EXPECT_EQ(ReadBytes(data_ / "Cache" / "other.bin"), "x");
  EXPECT_FALSE(fs::exists(media_ / "Cache" / "other.bin"));
}

TEST_F(EngineFilesTest, EveryFileReportsTheManagersTimeStamp) {
  eng::FileTime a, b;
  EXPECT_TRUE(manager_.GetTimeStamp("one.dds", a));
  EXPECT_TRUE(manager_.GetTimeStamp("nothing/at/all.dds", b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, manager_.GetTime());
  EXPECT_GE(a.year, 2024);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  manager_.RefreshTimeStamp();
  EXPECT_EQ(manager_.GetTime().year, local.tm_year + 1900);
  EXPECT_EQ(manager_.GetTime().month, local.tm_mon + 1);
}

// The stamp moves forward at every refresh, even several times within one second: otherwise a
// switch of the modification right after a load would leave the engine's textures as they were.
TEST_F(EngineFilesTest, EveryRefreshGivesALaterTimeStamp) {
  auto key = [](const eng::FileTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  eng::FileTime seen = manager_.GetTime();
  for (int i = 0; i < 5; ++i) {
    manager_.RefreshTimeStamp();
    EXPECT_GT(key(manager_.GetTime()), key(seen)) << i;
    seen = manager_.GetTime();
  }
}

// After a refresh of the stamp (a switch of the modification) the held textures are read again,
// in place, from the files the data now gives; without one nothing is read.
TEST_F(EngineFilesTest, HeldTexturesReloadWhenTheirFilesReportANewTime) {
  auto tga = [](int width, uint8_t shade) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = 1;
    bytes[16] = 32;
    for (int i = 0; i < width; ++i) bytes += std::string{static_cast<char>(shade), static_cast<char>(shade), static_cast<char>(shade), '\xff'};
    return bytes;
  };
  WriteBytes(media_ / "reload.tga", tga(2, 10));
  const std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D("reload.tga");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 2);
  WriteBytes(media_ / "reload.tga", tga(4, 200));
  FSClearNameCache();
  EXPECT_EQ(eng::ReloadChangedTextures2D(), 0);
  EXPECT_EQ(texture->GetWidth(), 2);
  manager_.RefreshTimeStamp();
  EXPECT_EQ(eng::ReloadChangedTextures2D(), 1);
  EXPECT_EQ(texture->GetWidth(), 4);
  EXPECT_EQ(eng::LoadTexture2D("reload.tga"), texture);
  // A file that can no longer be read keeps the picture the texture has.
  WriteBytes(media_ / "reload.tga", "broken");
  manager_.RefreshTimeStamp();
  EXPECT_EQ(eng::ReloadChangedTextures2D(), 0);
  EXPECT_EQ(texture->GetWidth(), 4);
}

// A texture asked for by name is read again at once, whatever its time stamp (a file the game
// has just generated); a name that is not held reads nothing.
TEST_F(EngineFilesTest, AHeldTextureReloadsByName) {
  auto tga = [](int width) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = 1;
    bytes[16] = 32;
    bytes += std::string(static_cast<size_t>(width) * 4, '\x7f');
    return bytes;
  };
  WriteBytes(media_ / "Skins" / "named.tga", tga(2));
  const std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D("Skins/named.tga");
  ASSERT_NE(texture, nullptr);
  WriteBytes(media_ / "Skins" / "named.tga", tga(8));
  FSClearNameCache();
  EXPECT_TRUE(eng::ReloadTexture2D("SKINS\\Named.TGA"));
  EXPECT_EQ(texture->GetWidth(), 8);
  EXPECT_FALSE(eng::ReloadTexture2D("Skins/other.tga"));
  WriteBytes(media_ / "Skins" / "named.tga", "broken");
  FSClearNameCache();
  EXPECT_FALSE(eng::ReloadTexture2D("Skins/named.tga"));
  EXPECT_EQ(texture->GetWidth(), 8);
}

// A texture held when a keep is made stays loaded after its last holder lets go, and is found
// again without its file being read (the file has changed meanwhile); once the keep ends, an
// unheld texture goes and the next ask reads the file. A texture no one held at the keep's
// making is not kept.
TEST_F(EngineFilesTest, AKeepHoldsTheTexturesHeldWhenItWasMade) {
  auto tga = [](int width) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width);
    bytes[14] = 1;
    bytes[16] = 32;
    bytes += std::string(static_cast<size_t>(width) * 4, '\x7f');
    return bytes;
  };
  WriteBytes(media_ / "kept.tga", tga(2));
  WriteBytes(media_ / "later.tga", tga(2));
  std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D("kept.tga");
  ASSERT_NE(texture, nullptr);
  const int held = eng::GetLoadedTexture2DCount();
  {
    const eng::TextureKeep keep;
    eng::Texture* const first = texture.get();
    texture.reset();
    EXPECT_EQ(eng::GetLoadedTexture2DCount(), held);
    WriteBytes(media_ / "kept.tga", tga(4));
    FSClearNameCache();
    texture = eng::LoadTexture2D("KEPT.tga");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture.get(), first);
    EXPECT_EQ(texture->GetWidth(), 2) << "a kept texture is not read again";
    // Loaded while the keep lives, held by no one: not kept.
    EXPECT_NE(eng::LoadTexture2D("later.tga"), nullptr);
    EXPECT_EQ(eng::GetLoadedTexture2DCount(), held);
    texture.reset();
  }
  EXPECT_EQ(eng::GetLoadedTexture2DCount(), held - 1);
  texture = eng::LoadTexture2D("kept.tga");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 4);
}

// A binary glTF file of an empty model.
std::string EmptyGlb() {
  std::string json = R"({"asset":{"version":"2.0"}})";
  while (json.size() % 4 != 0) json += ' ';
  const auto le32 = [](uint32_t v) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &v, 4);
    return bytes;
  };
  return "glTF" + le32(2) + le32(static_cast<uint32_t>(20 + json.size())) + le32(static_cast<uint32_t>(json.size())) +
         "JSON" + json;
}

// A model held when a keep is made stays loaded after its last holder lets go, and is found
// again without its file being read (the file is broken meanwhile); once the keep ends, an
// unheld model goes and the next ask reads the file. A model no one held at the keep's making
// is not kept.
TEST_F(EngineFilesTest, AKeepHoldsTheModelsHeldWhenItWasMade) {
  WriteBytes(media_ / "models" / "kept.glb", EmptyGlb());
  WriteBytes(media_ / "models" / "later.glb", EmptyGlb());
  std::shared_ptr<eng::Model> model = eng::LoadModel("models/kept.MODEL");
  ASSERT_NE(model, nullptr);
  {
    const eng::ModelKeep keep;
    eng::Model* const first = model.get();
    model.reset();
    WriteBytes(media_ / "models" / "kept.glb", "broken");
    FSClearNameCache();
    model = eng::LoadModel("models/kept.MODEL");
    ASSERT_NE(model, nullptr) << "a kept model is not read again";
    EXPECT_EQ(model.get(), first);
    // Loaded while the keep lives, held by no one: not kept.
    EXPECT_NE(eng::LoadModel("models/later.MODEL"), nullptr);
    WriteBytes(media_ / "models" / "later.glb", "broken");
    model.reset();
  }
  FSClearNameCache();
  EXPECT_EQ(eng::LoadModel("models/kept.MODEL"), nullptr);
  EXPECT_EQ(eng::LoadModel("models/later.MODEL"), nullptr);
}

}  // namespace
}  // namespace coretest
