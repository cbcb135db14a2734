// The fixture of the game object's stored-form tests: a fake installation with a test prototype
// ("mod:Prototypes/Objects/Test/lamp.zqp": commands "Move" and "Extinguish", child part 3, fire
// children 801 to 803) and the dummies of plain objects and enterable houses (none for persons),
// the prototype manager, a scene, the two commands, and records moved through files.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "game/commands/command.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "tests/support/install_fixture.h"
#include "tests/support/record_files.h"

namespace objrecords {

namespace fs = std::filesystem;

// Little-endian fields of a hand-made record.
class Bytes {
 public:
  // Adds the bytes as they are, with no length and no terminator, for example to put a finished
  // record in front of hand-made fields.
  void Raw(const std::string& bytes) { mBytes += bytes; }
  void U32(uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Stores the bit pattern, not a converted number: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void Byte(uint8_t v) { mBytes.push_back(static_cast<char>(v)); }
  // The length leaves out the closing zero byte: "ab" gives 02 00 00 00, then 61 62 00.
  void Str(const std::string& text) {
    U32(static_cast<uint32_t>(text.size()));
    mBytes += text;
    mBytes.push_back('\0');
  }
  // The length counts 16-bit units, not bytes, and leaves out the two closing zero bytes. u"ab"
  // has length 2 but takes 4 + 4 + 2 = 10 bytes.
  void WStr(const std::u16string& text) {
    U32(static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
      Byte(static_cast<uint8_t>(c & 0xFF));
      Byte(static_cast<uint8_t>(c >> 8));
    }
    Byte(0);
    Byte(0);
  }
  // Moves the bytes out, so use a new builder for the next record.
  std::string Take() { return std::move(mBytes); }

 private:
  std::string mBytes;
};

// Name and content go into the text without escaping, so the caller must pass text that is already
// valid XML.
inline std::string PrototypeXml(const std::string& name, const std::string& content) {
  return "<?xml version=\"1.0\" ?>\n<Prototype Version=\"258\" Name=\"" + name +
         "\" ModelName=\"\" Placement=\"0\" Collision=\"1\" TerrainClass=\"0\" FakeShadow=\"0\">" + content +
         "</Prototype>\n";
}

class RecordFixture : public testsupport::ModDeviceFixture, public testsupport::RecordFiles {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function. Without this check the
    // setup would go on with folders that may not exist.
    if (HasFatalFailure()) return;
    SetRecordFolder(root_);
    const std::string fire =
        "<FireChild Name=\"c\" PosX=\"0\" PosY=\"0\" PosZ=\"0\" InnerRadius=\"30.0\" OuterRadius=\"90.0\" "
        "Material=\"Wood\" ID=\"%\" Inhouse=\"0\" Unlink=\"0\" />";
    std::string fires;
    for (const char* id : {"801", "802", "803"}) {
      std::string one = fire;
      // The percent sign is the placeholder for the ID; the copies differ in nothing else.
      one.replace(one.find('%'), 1, id);
      fires += one;
    }
    WritePrototype("Objects/Test/lamp.zqp",
                   PrototypeXml("Lamp",
                                "<Children><Child Type=\"0\" Instantiate=\"1\" ID=\"3\" Filename=\"mod:Prototypes/Objects/Test/part.zqp\" />" +
                                    fires +
                                    "</Children><commands><command name=\"Move\" /><command name=\"Extinguish\" "
                                    "/></commands>"));
    WritePrototype("Objects/Test/part.zqp", PrototypeXml("Part", ""));
    WritePrototype("Objects/Dummy/missing.zqp", PrototypeXml("Missing", ""));
    WritePrototype("OpenHouses/Dummy/missing_floor.zqp", PrototypeXml("Missing floor", ""));
    // The scan comes after all four prototype files are written, since it can only find what is
    // already on disk.
    PrototypeManager::Create()->ScanFolders();
    move_.Init();
    extinguish_.Init();
    EObject::RegisterClass();
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    // The scene goes first, while the prototypes its objects may point to still exist; the base
    // fixture is taken down last.
    scene_.reset();
    PrototypeManager::Destroy();
    ModDeviceFixture::TearDown();
  }

  // The path is relative to the Prototypes folder. Missing parent folders are created first,
  // because opening a file for writing does not make them.
  void WritePrototype(const std::string& relative, const std::string& xml) {
    const fs::path path = media_ / "Prototypes" / relative;
    fs::create_directories(path.parent_path());
    testsupport::WriteBytes(path, xml);
  }
  Prototype* Lamp() { return PrototypeManager::Get()->GetPrototype(u"mod:Prototypes/Objects/Test/lamp.zqp"); }

  // The game object's record of the object (without a subclass's tail).
  std::string WriteRecord(EGenericObject& object) {
    // An empty string means that opening or writing failed. The file is closed before its bytes
    // are read back, so nothing is left in a buffer.
    BLFile* f = BLFileSystem::Open(Name("record.bin").GetText(), BLFM_WRITE, false);
    if (f == nullptr) return {};
    // The qualified name bypasses virtual dispatch; a plain call would run the subclass's override
    // and add its tail.
    const bool ok = object.EGenericObject::WriteToStream(f);
    BLFileSystem::Close(f);
    return ok ? FileBytes("record.bin") : std::string();
  }
  // The actor's record alone.
  std::string ActorRecord(EGenericObject& object) {
    BLFile* f = BLFileSystem::Open(Name("actor.bin").GetText(), BLFM_WRITE, false);
    if (f == nullptr) return {};
    // Qualified for the same reason, one level further down the class chain.
    const bool ok = object.Actor::WriteToStream(f);
    BLFileSystem::Close(f);
    return ok ? FileBytes("actor.bin") : std::string();
  }
  // Reads the game object's record from the bytes; `left` receives the bytes not read.
  bool ReadRecord(EGenericObject& object, const std::string& bytes, size_t* left = nullptr) {
    Store("read.bin", bytes);
    BLFile* f = BLFileSystem::Open(Name("read.bin").GetText(), BLFM_READ, false);
    if (f == nullptr) return false;
    const bool ok = object.EGenericObject::ReadFromStream(f);
    // Must be taken before the file is closed. It is set even when reading fails, so a test can
    // see where the reader stopped, but not when the file cannot be opened.
    if (left != nullptr) *left = static_cast<size_t>(f->GetSize() - f->GetPosition());
    BLFileSystem::Close(f);
    return ok;
  }

  // Built with the fixture but initialised only in SetUp. The names match the commands listed in
  // the lamp prototype.
  ECommand move_{"Move"};
  ECommand extinguish_{"Extinguish"};
  std::unique_ptr<EScene> scene_;
};

}  // namespace objrecords
