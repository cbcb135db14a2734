// The typed form of prototype files and the person, vehicle and enterable-house prototypes, over
// a fake installation holding the bundled prototypes, the terrain classes and the fire materials:
// which form is read and written, the typed tree (a golden file worked out by hand), every
// bundled prototype through the typed form, the fields of the three kinds in both forms, and the
// console commands that rescan and re-save every prototype.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/binaryxml.h"
#include "baselib/command.h"
#include "baselib/xml.h"
#include "game/objects/house_prototype.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_models.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "tests/game/objects/prototype_expect.h"
#include "tests/support/file_bytes.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteBytes;

// Checks prototype records by writing them out, reading them into fresh records and comparing the
// two. Before each test the fixture installs the bundled media, loads terrain classes and fire
// materials, restarts the ID counters and scans the prototype folders. Its static helpers do the
// round trips in memory: TypedBytes feeds TypedRoundTrip, and Xml feeds FromXml through
// XmlRoundTrip. Tests that need files put their sources under the media folder with WriteProto and
// look for saved results under the data folder. The console variable zq_loadbinary, the model
// host, the scene application and the terrain registry are shared by the whole process, so
// TearDown puts them back.
const fs::path kSourceMedia = ZUN_SOURCE_MEDIA;
const fs::path kBuildMedia = ZUN_BUILD_MEDIA;

// The effect names handed to the effect cache.
class EffectHost : public PrototypeModelHost {
 public:
  eng::Entity* CreateModelEntity(int, const eng::Vec3&, const char*) override { return nullptr; }
  void RemoveEntity(eng::Entity*) override {}
  // Keeps the names in call order, repeats included, so comparing the whole vector also shows that
  // an effect was not cached twice.
  void CacheParticleEffect(const char* name) override { effects.push_back(name); }
  bool EditorExists() override { return true; }
  void ApplyPrototypeToEntity(eng::Entity*, const Prototype&, bool) override {}
  std::vector<std::string> effects;
};

// Installed through SetSceneApplication, it makes the prototype commands refuse to run. Only its
// address is handed over, so it has to be taken out again before it goes out of scope.
class MapLoaded : public SceneApplication {
 public:
  bool IsMapLoaded() const override { return true; }
};

class TypedPrototypes : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Without this check the
    // rest would go on with an installation that was not set up.
    if (HasFatalFailure()) return;
    InstallBundledPrototypes(kSourceMedia, kBuildMedia);
    // Prototypes name terrain classes and their fires name materials, so both are loaded before
    // the manager scans and reads prototypes.
    TerrainClassRegistry::Create()->Load();
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadMaterials();
    // Child IDs come from counters that outlive a test. Starting them over gives the same IDs
    // whichever tests ran before.
    PrototypeChild::ResetNextId();
    FireChildData::ResetNextId();
    manager_ = std::make_unique<PrototypeManager>();
    manager_->ScanFolders();
    // The host is a member of the fixture, so TearDown has to take the pointer out before the
    // fixture is destroyed.
    SetPrototypeModelHost(&host_);
    // At 2 saving writes the typed form, and a file that exists only as XML is still read. At 0 a
    // typed file is not read and saving writes XML.
    zq_loadbinary.SetInt(2);
  }
  void TearDown() override {
    // Some tests leave the variable at 0 when they end or stop at a failed assertion; the next
    // test must not inherit that.
    zq_loadbinary.SetInt(2);
    SetSceneApplication(nullptr);
    SetPrototypeModelHost(nullptr);
    // Torn down in the reverse of the order in which SetUp built them: manager, scene, terrain
    // classes. A test that has already reset the manager does no harm here, since resetting an
    // empty unique_ptr does nothing.
    manager_.reset();
    scene_.reset();
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }

  // The typed document the prototype writes, as bytes.
  static std::vector<uint8_t> TypedBytes(const Prototype& prototype, const char16_t* documentName = u"t.zqp") {
    // The document name is part of the stored bytes, which is why the golden test passes its own
    // and expects it at the very start.
    BLBinaryXmlDocument document(documentName);
    // No delete follows, because a linked element is left to its parent. Roots that live on the
    // stack, as in FromTyped, are therefore never linked into a document.
    auto* root = new BLBinaryXmlElement("Prototype");
    document.LinkEndChild(root);
    prototype.WriteBinaryXML(*root);
    BLArray<uint8_t> bytes;
    EXPECT_TRUE(document.SaveBytes(bytes));
    return std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
  }
  // A new record of the prototype's kind and file read from the typed form it writes.
  static std::unique_ptr<Prototype> TypedRoundTrip(const Prototype& prototype) {
    const std::vector<uint8_t> bytes = TypedBytes(prototype);
    BLBinaryXmlDocument document;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    // A failure is recorded and the function goes on.
    EXPECT_TRUE(document.LoadBytes(bytes.data(), bytes.size()));
    // Kind, folder and file name are passed over by hand. Other fields start at their defaults and
    // have to come through the bytes to match the original.
    std::unique_ptr<Prototype> back(
        CreatePrototypeObject(prototype.mKind, prototype.mFolder, BLWString(), prototype.mFileName));
    // Without a root the record is returned as it was created, so a broken document shows up as
    // differing fields and not as a crash.
    if (const BLBinaryXmlElement* root = document.FirstChildElement()) back->PrototypeFromBinaryXML(*root);
    return back;
  }
  // A new record of the kind read from the typed root that `fill` describes.
  static std::unique_ptr<Prototype> FromTyped(int kind, void (*fill)(BLBinaryXmlElement&)) {
    BLBinaryXmlElement root("Prototype");
    // The parameter is a plain function pointer, so callers can pass only lambdas that capture
    // nothing.
    fill(root);
    std::unique_ptr<Prototype> prototype(
        CreatePrototypeObject(kind, BLWString(u"T"), BLWString(), BLWString(u"mod:Prototypes/t.zqp")));
    prototype->PrototypeFromBinaryXML(root);
    return prototype;
  }
  // A new record of the kind read from the XML root element of the text.
  static std::unique_ptr<Prototype> FromXml(int kind, const std::string& xml) {
    BLXmlDocument document;
    EXPECT_TRUE(document.LoadBytes(xml.data(), xml.size())) << xml;
    std::unique_ptr<Prototype> prototype(
        CreatePrototypeObject(kind, BLWString(u"T"), BLWString(), BLWString(u"mod:Prototypes/t.zqp")));
    // Only the reader runs here. What a file constructor does after reading, such as giving a
    // person its terrain classes, is not done for records made this way.
    if (const BLXmlElement* root = document.FirstChildElement()) prototype->ReadXML(*root);
    return prototype;
  }
  static std::string Xml(const Prototype& prototype) {
    BLXmlElement root("Prototype");
    prototype.WriteXML(root);
    BLXmlString out;
    root.StreamOut(out);
    // The result is a std::string, so tests can search it with find and FromXml can load it again.
    // The temporaries last until the end of the statement, long enough for the text to be copied.
    return BLWString(out.GetText()).ToNarrow().GetText();
  }
  // Unlike TypedRoundTrip, this keeps only the kind. Folder and file name become the fixed ones of
  // FromXml, so they cannot be compared with the original's.
  static std::unique_ptr<Prototype> XmlRoundTrip(const Prototype& prototype) {
    return FromXml(prototype.mKind, Xml(prototype));
  }
  template <class T>
  static T* As(const std::unique_ptr<Prototype>& prototype) {
    // The unique_ptr keeps ownership and has to outlive the returned pointer. If the class does
    // not match, a failure is recorded and null is returned.
    auto* typed = dynamic_cast<T*>(prototype.get());
    EXPECT_NE(typed, nullptr);
    return typed;
  }
  // Sources go under the media folder and saved files under the data folder, so one prototype path
  // can have an XML source and a saved copy side by side.
  void WriteProto(const std::string& relative, const std::string& text) {
    fs::create_directories((media_ / "Prototypes" / relative).parent_path());
    WriteBytes(media_ / "Prototypes" / relative, text);
  }
  // Decides by whether the typed parser accepts the whole content, not by extension, since both
  // forms are saved under the same file name. A file that cannot be read is handed over as empty
  // bytes.
  static bool IsTypedFile(const fs::path& path) {
    BLBinaryXmlDocument document;
    const std::string bytes = testsupport::ReadFileBytes(path).value_or(std::string());
    return document.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<PrototypeManager> manager_;
  EffectHost host_;
};

// The texts are pasted in without escaping, so callers have to pass well-formed attributes and
// elements. With no attributes a space is left after the element name, which XML allows.
std::string Root(const std::string& attributes, const std::string& body = "") {
  return "<Prototype " + attributes + ">" + body + "</Prototype>";
}

// ---- Which form is read and written ----

TEST_F(TypedPrototypes, XmlOnlyFileLoadsAndSavingWritesTheTypedForm) {
  WriteProto("Objects/T/x.zqp", Root("Version=\"258\" Name=\"Typed\" Placement=\"4\""));
  Prototype read(0, BLWString(u"T"), BLWString(u"mod:Prototypes/Objects/T/x.zqp"), true);
  EXPECT_EQ(read.mName, BLWString(u"Typed"));
  // Written files go to the installation's writable data folder.
  const fs::path saved = data_ / "Prototypes" / "Objects" / "T" / "x.zqp";
  // Made by the test, so that the result does not depend on whether Save creates missing folders.
  fs::create_directories(saved.parent_path());
  ASSERT_TRUE(read.Save());
  EXPECT_TRUE(IsTypedFile(saved));
  Prototype again(0, BLWString(u"T"), BLWString(u"mod:Prototypes/Objects/T/x.zqp"), true);
  EXPECT_EQ(again.mName, BLWString(u"Typed"));
  // A new record holds 3 here, as the golden file shows, so 4 can only have come from the file.
  EXPECT_EQ(again.mPlacement, 4);

  // At 0 the typed file is not read, and saving writes XML under the prototype's own name.
  zq_loadbinary.SetInt(0);
  // The XML source still lies in the media folder, yet the name stays empty: the typed copy in the
  // data folder is found first, and at 0 it is not read.
  Prototype ignored(0, BLWString(u"T"), BLWString(u"mod:Prototypes/Objects/T/x.zqp"), true);
  EXPECT_TRUE(ignored.mName.IsEmpty());
  // Saves the record that was read before the switch and still holds its fields in memory;
  // "ignored" has only defaults to write.
  ASSERT_TRUE(read.Save());
  EXPECT_FALSE(IsTypedFile(saved));
  BLXmlDocument document;
  EXPECT_TRUE(document.LoadFile(u"mod:Prototypes/Objects/T/x.zqp"));
  Prototype xml(0, BLWString(u"T"), BLWString(u"mod:Prototypes/Objects/T/x.zqp"), true);
  EXPECT_EQ(xml.mName, BLWString(u"Typed"));
}

TEST_F(TypedPrototypes, UnreadableFileLeavesTheDefaults) {
  // The length is passed because the literal contains zero bytes, at which a string built from the
  // pointer alone would end. The 12 counts the literal's closing zero too.
  WriteProto("Objects/T/bad.zqp", std::string("\x05\x00\x00\x00garbage", 12));
  Prototype bad(0, BLWString(u"T"), BLWString(u"mod:Prototypes/Objects/T/bad.zqp"), true);
  EXPECT_TRUE(bad.mName.IsEmpty());
  EXPECT_EQ(bad.mPlacement, Prototype::PM_ALIGNED_CORNERS);
  EXPECT_TRUE(bad.mLit);
}

// ---- The typed tree ----

// The stored form written out by hand: little-endian counts, UTF-16 names and texts.
class Bytes {
 public:
  Bytes& U32(uint32_t v) {
    // Lowest byte first: 258 becomes the bytes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& Name(const char* text) {
    // The count is in characters, not bytes, and no terminator follows: "name" gives the count 4
    // and then eight bytes. Widening each character with a zero byte is correct for ASCII only.
    U32(static_cast<uint32_t>(std::strlen(text)));
    for (const char* p = text; *p != '\0'; ++p) {
      out.push_back(static_cast<uint8_t>(*p));
      out.push_back(0);
    }
    return *this;
  }
  // An attribute is its name, a type number and the value. Type 1 is a whole number in four bytes,
  // and the cast keeps the bit pattern of a negative one.
  Bytes& Int(const char* name, int32_t value) { return Name(name).U32(1).U32(static_cast<uint32_t>(value)); }
  // Type 4 is a text, stored like a name with its own character count, so an empty text is just a
  // count of 0.
  Bytes& Text(const char* name, const char* value) { return Name(name).U32(4).Name(value); }
  // An element with no children of its own: kind 1, name, no children, its attributes.
  Bytes& Leaf(const char* name, int attributes) { return U32(1).Name(name).U32(0).U32(static_cast<uint32_t>(attributes)); }
  std::vector<uint8_t> out;
};

TEST_F(TypedPrototypes, GoldenTypedFileOfASmallPrototype) {
  // This constructor takes a name and reads no file, so apart from the added command the expected
  // bytes show what a new record holds.
  Prototype small(0, BLWString(u"T"), BLWString(u"G"), BLWString(u"mod:Prototypes/g.zqp"));
  small.AddCommand("MoveTo");
  Bytes expected;
  // After the document name comes the number of top-level elements, 1, then the root: kind 1, its
  // name and 5 children. These are Children, animations, defanim, commands and lights, in that
  // order.
  expected.Name("g.zqp").U32(1).U32(1).Name("Prototype").U32(5);
  expected.Leaf("Children", 0).Leaf("animations", 0).Leaf("defanim", 1).Text("name", "none");
  // An element stores its children before its attributes. The closing 0 is therefore the attribute
  // count of "commands" itself, written only after its one child is complete.
  expected.U32(1).Name("commands").U32(1).Leaf("command", 1).Text("name", "MoveTo").U32(0);
  expected.Leaf("lights", 0);
  // The root's own attributes come after its five children, and the count has to equal the number
  // of entries chained below. Their order is part of the bytes. SpecExp, SpecMul and
  // CustomThreshold are stored as texts with four decimals, not as numbers.
  expected.U32(28)
      .Int("Version", 258)
      .Text("Name", "G")
      .Int("isparticle", 0)
      .Text("ModelName", "")
      .Text("HalfBurnedModelName", "")
      .Text("FullBurnedModelName", "")
      .Int("Placement", 3)
      .Int("CastShadow", 1)
      .Int("ReceiveShadow", 1)
      .Int("Lit", 1)
      .Int("Ambient", 0)
      .Int("PureAmbient", 0)
      .Int("Collision", 1)
      .Int("ShadowCull", 0)
      .Int("Flags", 0)
      .Int("EditingNotes", 0)
      .Int("TerrainClass", 0)
      .Text("TerrainNameN", "Barricade")
      .Text("TerrainNameHB", "Barricade")
      .Text("TerrainNameFB", "Barricade")
      .Int("FakeShadow", 1)
      .Int("Reflection", 0)
      .Int("DirtSpot", 0)
      .Int("AlphaReflection", 0)
      .Text("SpecExp", "10.0000")
      .Text("SpecMul", "1.0000")
      .Int("UseCustomThreshold", 0)
      .Text("CustomThreshold", "0.0000");
  // The whole stream is compared, so an attribute that is added, moved or renamed in the writer
  // breaks this test and needs a matching change above.
  EXPECT_EQ(TypedBytes(small, u"g.zqp"), expected.out);
}

TEST_F(TypedPrototypes, TypedRootDefaultsAndExactNumbers) {
  // A root without "Lit" keeps the constructor's true; "SpecExp" missing is 10.
  auto bare = FromTyped(0, [](BLBinaryXmlElement& root) { root.SetIntAttribute("Placement", 2); });
  EXPECT_TRUE(bare->mLit);
  EXPECT_TRUE(bare->mCastShadow);
  EXPECT_FALSE(bare->mAmbient);
  EXPECT_FLOAT_EQ(bare->mSpecExp, 10.0f);
  EXPECT_EQ(bare->mPlacement, 2);

  // A light corner of 12.7 comes back exact from the typed form, 12 from XML; the engine
  // light's keys exist only in the typed form.
  Prototype lit(0, BLWString(u"T"), BLWString(u"L"), BLWString(u"mod:Prototypes/l.zqp"));
  PrototypeLight light;
  light.corners[0] = {12.7f, 0.0f, 0.0f, 1.0f};
  light.dynamic = true;
  light.dynamicIntensity = 900.5f;
  light.lightHeight = 33.25f;
  lit.AddLight(&light);
  auto typed = TypedRoundTrip(lit);
  ASSERT_EQ(typed->mLights.size(), 1u);
  // Exact equality on purpose: EXPECT_FLOAT_EQ would let a difference of a few units in the last
  // place pass.
  EXPECT_EQ(typed->mLights[0]->corners[0].x, 12.7f);
  EXPECT_TRUE(typed->mLights[0]->dynamic);
  EXPECT_EQ(typed->mLights[0]->dynamicIntensity, 900.5f);
  EXPECT_EQ(typed->mLights[0]->lightHeight, 33.25f);
  auto xml = XmlRoundTrip(lit);
  ASSERT_EQ(xml->mLights.size(), 1u);
  EXPECT_EQ(xml->mLights[0]->corners[0].x, 12.0f);
  EXPECT_FALSE(xml->mLights[0]->dynamic);

  // A missing "animatealways" or "forceunique" depends on the kind.
  auto fill = [](BLBinaryXmlElement& root) {
    auto* animations = new BLBinaryXmlElement("animations");
    root.LinkEndChild(animations);
    auto* animation = new BLBinaryXmlElement("animation");
    // Linked before its name is set. The tree holds the pointer and not a copy, so attributes
    // added later still arrive.
    animations->LinkEndChild(animation);
    animation->SetAttribute("name", "drive");
  };
  struct Case {
    int kind;
    bool expected;
  };
  // Persons (1), vehicles (3) and vehicle parts (4) fall back to true, while kinds 0, 2 and 6 fall
  // back to false. The speed falls back to 1 for all six.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{4, true}, Case{6, false}}) {
    auto prototype = FromTyped(c.kind, fill);
    const AnimationSetting* setting = prototype->GetAnimationSetting("drive");
    ASSERT_NE(setting, nullptr) << c.kind;
    EXPECT_EQ(setting->mAnimateAlways, c.expected) << c.kind;
    EXPECT_EQ(setting->mForceUnique, c.expected) << c.kind;
    EXPECT_FLOAT_EQ(setting->mSpeed, 1.0f);
  }
}

// ---- Every bundled prototype through the typed form ----

void ExpectSameChildren(const PrototypeChildList& a, const PrototypeChildList& b) {
  // ASSERT leaves only this helper, not the test that called it. Here it keeps the loop from
  // running past the end of a shorter list.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Children are compared by position in the list, so a changed order fails even if the same
    // children are present.
    EXPECT_EQ(a[i]->mId, b[i]->mId);
    EXPECT_EQ(a[i]->mType, b[i]->mType);
    EXPECT_EQ(a[i]->mFileName, b[i]->mFileName);
    EXPECT_EQ(a[i]->mPosition.z, b[i]->mPosition.z);
    auto* doorA = dynamic_cast<const EPrototypeDoor*>(a[i]);
    auto* doorB = dynamic_cast<const EPrototypeDoor*>(b[i]);
    // The class of the object decides, not mType. Both have to be doors or neither, and after this
    // check doorB can be used wherever doorA is not null.
    ASSERT_EQ(doorA == nullptr, doorB == nullptr);
    if (doorA != nullptr) {
      EXPECT_EQ(doorA->mEntrance, doorB->mEntrance);
      EXPECT_EQ(doorA->mActionType, doorB->mActionType);
    }
    auto* wheelA = dynamic_cast<const PrototypeVehicleWheel*>(a[i]);
    auto* wheelB = dynamic_cast<const PrototypeVehicleWheel*>(b[i]);
    ASSERT_EQ(wheelA == nullptr, wheelB == nullptr);
    if (wheelA != nullptr) {
      EXPECT_EQ(wheelA->mSteering, wheelB->mSteering);
    }
  }
}

// The class of the first record picks the branch, and the second must be of the same class. A
// plain prototype matches none of the branches and passes without a check, which is why the caller
// compares the common fields separately.
void ExpectSameKindFields(const Prototype& a, const Prototype& b) {
  if (auto* p = dynamic_cast<const PersonPrototype*>(&a)) {
    auto* q = dynamic_cast<const PersonPrototype*>(&b);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(p->mVoice, q->mVoice);
    EXPECT_EQ(p->mGender, q->mGender);
    EXPECT_EQ(p->mRole, q->mRole);
    EXPECT_EQ(p->mSquadType, q->mSquadType);
    for (int i = 0; i < PersonPrototype::kResistanceCount; ++i) EXPECT_EQ(p->mResistances[i], q->mResistances[i]);
    EXPECT_EQ(p->mMaterial, q->mMaterial);
    EXPECT_EQ(p->mAnimalRole, q->mAnimalRole);
  }
  if (auto* v = dynamic_cast<const VehiclePrototype*>(&a)) {
    auto* w = dynamic_cast<const VehiclePrototype*>(&b);
    ASSERT_NE(w, nullptr);
    ExpectSameChildren(v->mWheels, w->mWheels);
    ExpectSameChildren(v->mDoors, w->mDoors);
    ExpectSameChildren(v->mSuperstructures, w->mSuperstructures);
    EXPECT_EQ(v->mTaskType, w->mTaskType);
    EXPECT_EQ(v->mSound, w->mSound);
    EXPECT_EQ(v->mWreck, w->mWreck);
    EXPECT_EQ(v->mMaterial, w->mMaterial);
    EXPECT_EQ(v->mDriver, w->mDriver);
    EXPECT_EQ(v->mUnit, w->mUnit);
    EXPECT_EQ(v->mResistanceShot, w->mResistanceShot);
    EXPECT_EQ(v->mNumPassengers, w->mNumPassengers);
    EXPECT_EQ(v->mNumTransports, w->mNumTransports);
    EXPECT_EQ(v->mSmokeLevelDuration, w->mSmokeLevelDuration);
  }
  if (auto* h = dynamic_cast<const HousePrototype*>(&a)) {
    auto* g = dynamic_cast<const HousePrototype*>(&b);
    ASSERT_NE(g, nullptr);
    // Either both houses have a ceiling or neither has. Stopping here keeps the lines below from
    // reading through a null pointer on one side.
    ASSERT_EQ(h->mCeiling == nullptr, g->mCeiling == nullptr);
    if (h->mCeiling != nullptr) {
      EXPECT_EQ(h->mCeiling->mId, g->mCeiling->mId);
    }
    ExpectSameChildren(h->mWalls, g->mWalls);
    ExpectSameChildren(h->mDoors, g->mDoors);
    EXPECT_EQ(h->mJumppadUsed, g->mJumppadUsed);
    EXPECT_EQ(h->mJumppadPosition.y, g->mJumppadPosition.y);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(h->mJumppadRotation.m[i], g->mJumppadRotation.m[i]);
  }
}

TEST_F(TypedPrototypes, EveryBundledPrototypeReadFromXmlSurvivesTheTypedForm) {
  struct Case {
    const char* file;
    int kind;
  };
  // The number is the kind the loader has to be told: 0 for objects, 1 for persons, 2 for houses,
  // 3 for vehicles, 4 for vehicle parts, 5 for the floor of an enterable house, and 6 for its
  // ceiling, walls and doors.
  const std::vector<Case> cases = {
      {"Objects/Street/bench_seat.zqp", 0},  {"Objects/Street/trashcan.zqp", 0},
      {"Objects/Street/gastank.zqp", 0},     {"Objects/Street/hydrant.zqp", 0},
      {"Objects/Trees/tree01.zqp", 0},       {"Objects/Dummy/missing.zqp", 0},
      {"Objects/Dummy/houselight.zqp", 0},   {"Objects/Dummy/houselight2.zqp", 0},
      {"Objects/Dummy/arealight.zqp", 0},    {"Houses/Town/house01.zqp", 2},
      {"Houses/Dummy/missing.zqp", 2},       {"Persons/Civil/man01.zqp", 1},
      {"Persons/Squad/ff01.zqp", 1},         {"Persons/Dummy/missing.zqp", 1},
      {"Vehicles/Fire/lf01.zqp", 3},         {"Vehicles/Fire/lf01_wheel1.zqp", 4},
      {"Vehicles/Fire/lf01_door1.zqp", 4},   {"Vehicles/Civil/car01.zqp", 3},
      {"Vehicles/Dummy/missing.zqp", 3},     {"OpenHouses/Shop/shop01_floor.zqp", 5},
      {"OpenHouses/Shop/shop01_ceiling.zqp", 6}, {"OpenHouses/Shop/shop01_wall1.zqp", 6},
      {"OpenHouses/Shop/shop01_door1.zqp", 6}, {"OpenHouses/Dummy/missing_floor.zqp", 5},
      {"Objects/Misc/shop01_upper.zqp", 0},  {"Vehicles/Fire/rw02.zqp", 3},
  };
  for (const Case& c : cases) {
    // Puts the file name into failures reported from inside the comparison helpers, which would
    // otherwise show only the helper's own line.
    SCOPED_TRACE(c.file);
    const BLWString fileName = BLWString(u"mod:Prototypes/") + BLWString(c.file);
    std::unique_ptr<Prototype> read(LoadPrototypeObject(c.kind, BLWString(u"F"), fileName));
    ASSERT_NE(read, nullptr);
    // An unreadable file leaves a record with its defaults and an empty name. Without this check
    // two such records would compare as equal and the case would pass.
    EXPECT_FALSE(read->mName.IsEmpty());
    auto back = TypedRoundTrip(*read);
    ExpectSameStored(*read, *back);
    ExpectSameKindFields(*read, *back);
  }
}

TEST_F(TypedPrototypes, BundledDataReadsAsTheirKinds) {
  // The manager returns the base class, so the cast also proves that it created the class
  // belonging to this file. The pointer is only borrowed; the manager keeps the record.
  auto* man = dynamic_cast<PersonPrototype*>(manager_->GetPrototype(u"mod:Prototypes/Persons/Civil/man01.zqp"));
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(man->mRole, 1);
  EXPECT_EQ(man->mTerrainClass, 9);
  EXPECT_FLOAT_EQ(man->mResistances[3], 0.75f);
  ASSERT_EQ(man->mFireChildren.size(), 1u);
  EXPECT_EQ(man->mFireChildren[0]->GetData()->mMaterialName, "Person");
  auto* ff = dynamic_cast<PersonPrototype*>(manager_->GetPrototype(u"mod:Prototypes/Persons/Squad/ff01.zqp"));
  ASSERT_NE(ff, nullptr);
  EXPECT_EQ(ff->mRole, 2);
  EXPECT_EQ(ff->mTerrainClass, 10);
  EXPECT_TRUE(ff->HasCommand("MoveTo"));
  EXPECT_TRUE(ff->HasCommand("Extinguish"));

  // Forgets what was cached earlier, so the list compared below holds only what was cached from
  // loading this vehicle onwards.
  host_.effects.clear();
  auto* lf = dynamic_cast<VehiclePrototype*>(manager_->GetPrototype(u"mod:Prototypes/Vehicles/Fire/lf01.zqp"));
  ASSERT_NE(lf, nullptr);
  EXPECT_EQ(lf->mTerrainClass, 2);
  EXPECT_TRUE(lf->mReflection);
  ASSERT_EQ(lf->mWheels.size(), 4u);  // resolved through the manager
  for (const PrototypeChild* wheel : lf->mWheels) {
    ASSERT_NE(wheel->mPrototype, nullptr);
    EXPECT_EQ(wheel->mPrototype->mKind, Prototype::PT_OBJECT_4);
    // In this vehicle's data the wheels with a positive y steer and the others do not, so the
    // stored flag can be checked against the position.
    EXPECT_EQ(static_cast<const PrototypeVehicleWheel*>(wheel)->mSteering, wheel->mPosition.y > 0.0f);
  }
  ASSERT_EQ(lf->mDoors.size(), 4u);  // the crew's two doors and the two lockers
  EXPECT_EQ(lf->mDriver, BLWString(u"mod:Prototypes/Persons/Squad/ff01.zqp"));
  EXPECT_EQ(lf->mMaterial, "Car");
  EXPECT_EQ(lf->GetExplosionEffectName(), BLWString(u"explosioncar01"));
  EXPECT_EQ(host_.effects, std::vector<std::string>{"explosioncar01"});
  std::vector<BLWString> parts;
  lf->CollectChildPrototypes(parts);
  // Four wheels and four doors make the eight paths.
  EXPECT_EQ(parts.size(), 8u);

  auto* shop =
      dynamic_cast<HousePrototype*>(manager_->GetPrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp"));
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->mFlags, 64u);
  ASSERT_NE(shop->mCeiling, nullptr);
  EXPECT_NE(shop->mCeiling->mPrototype, nullptr);
  ASSERT_EQ(shop->mWalls.size(), 1u);
  ASSERT_EQ(shop->mDoors.size(), 2u);
  ASSERT_NE(shop->GetEntranceDoor(), nullptr);
  EXPECT_EQ(shop->GetEntranceDoor()->mPosition.z, 0.0f);
  // Looks the second door up by its own ID, so the search is tested together with the stored
  // action type.
  EXPECT_EQ(shop->FindDoor(shop->mDoors[1]->mId)->mActionType, 17);
  EXPECT_TRUE(shop->mJumppadUsed);
  ASSERT_EQ(shop->mChildren.size(), 2u);
  EXPECT_EQ(shop->mChildren[0]->mPosition.z, 300.0f);
  EXPECT_EQ(shop->mChildren[1]->mPosition.z, 320.0f);  // the upper storey, a model child
  EXPECT_FALSE(shop->mChildren[1]->mInstantiate);
  ASSERT_EQ(shop->mLights.size(), 1u);
  EXPECT_EQ(shop->mLights[0]->offset.z, 420.0f);
  ASSERT_EQ(shop->mFireChildren.size(), 2u);
  // Asks only that the two flags differ, so it holds whichever of the two fires comes first.
  EXPECT_NE(shop->mFireChildren[0]->GetData()->mInHouse, shop->mFireChildren[1]->GetData()->mInHouse);
}

TEST_F(TypedPrototypes, PrecachingKeepsTheVehiclePartsAndTheHouseParts) {
  ASSERT_TRUE(manager_->PrecacheSinglePrototype(u"mod:Prototypes/Vehicles/Fire/lf01.zqp"));
  ASSERT_TRUE(manager_->PrecacheSinglePrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp"));
  // None of these was named in a call above. They have to be precached through the vehicle and the
  // house that refer to them.
  for (const char16_t* part :
       {u"mod:Prototypes/Vehicles/Fire/lf01_wheel1.zqp", u"mod:Prototypes/Vehicles/Fire/lf01_door1.zqp",
        u"mod:Prototypes/OpenHouses/Shop/shop01_ceiling.zqp", u"mod:Prototypes/OpenHouses/Shop/shop01_wall1.zqp",
        u"mod:Prototypes/OpenHouses/Shop/shop01_door1.zqp", u"mod:Prototypes/Objects/Street/trashcan.zqp"})
    EXPECT_TRUE(manager_->IsPrecached(part)) << BLWString(part).ToNarrow().GetText();
}

// ---- Persons ----

TEST_F(TypedPrototypes, PersonResistancesSurviveBothForms) {
  PersonPrototype person(BLWString(u"P"), BLWString(u"Man"), BLWString(u"mod:Prototypes/p.zqp"));
  person.mResistances[2] = 0.75f;
  // Index 7 is the last valid one. The fraction matters: read as a whole number, as a light corner
  // is from XML, 12.9 would come back as 12.
  person.mResistances[7] = 12.9f;
  std::unique_ptr<Prototype> backs[] = {TypedRoundTrip(person), XmlRoundTrip(person)};
  for (const auto& back : backs) {
    auto* read = As<PersonPrototype>(back);
    ASSERT_NE(read, nullptr);
    EXPECT_FLOAT_EQ(read->mResistances[2], 0.75f);
    EXPECT_FLOAT_EQ(read->mResistances[7], 12.9f);
  }
  // XML writes resistances with four decimals, so 0.75 becomes 0.7500.
  EXPECT_NE(Xml(person).find("index=\"2\" value=\"0.7500\""), std::string::npos);
}

TEST_F(TypedPrototypes, PersonFieldsReadAsTheFormsSay) {
  struct Case {
    std::string attributes;  // of the XML root
    std::string body;
    int voice;
    float resistance0;
    const char* material;
  };
  // A missing voice is -1, which keeps it apart from the valid voice 0. A material that is not
  // known falls back to "Person". Indexes 8 and -1 lie outside 0 to 7 and change nothing, and a
  // Type without an index counts as index 0, so 3.5 lands in the first resistance.
  const std::vector<Case> cases = {
      {"", "", -1, 0.0f, "Person"},
      {"Voice=\"0\" Material=\"Wood\"", "", 0, 0.0f, "Wood"},
      {"Voice=\"4\" Material=\"Unknown\"", "", 4, 0.0f, "Person"},
      {"", "<Resistance><Type index=\"8\" value=\"5\" /><Type index=\"-1\" value=\"5\" /></Resistance>", -1, 0.0f,
       "Person"},
      {"", "<Resistance><Type value=\"3.5\" /></Resistance>", -1, 3.5f, "Person"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes + c.body);
    auto xml = FromXml(1, Root(c.attributes + " TerrainNameN=\"Street\" TerrainNameHB=\"Water\"", c.body));
    auto* read = As<PersonPrototype>(xml);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mVoice, c.voice);
    EXPECT_EQ(read->mResistances[0], c.resistance0);
    // The remaining slots are checked as well, so a value stored under the wrong index is noticed.
    for (int i = 1; i < PersonPrototype::kResistanceCount; ++i) EXPECT_EQ(read->mResistances[i], 0.0f);
    EXPECT_EQ(read->mMaterial, c.material);
  }

  // The typed form: "Voice" of another type is -1, index 8 is ignored, an unknown material is
  // "Person", and other terrain names end as the person's class.
  auto typed = FromTyped(1, [](BLBinaryXmlElement& root) {
    // Set as a text on purpose. The XML reader turns the text "4" into 4, but the typed reader
    // accepts only a number here and does not convert.
    root.SetAttribute("Voice", "3");
    root.SetAttribute("Material", "Nothing");
    root.SetAttribute("TerrainNameN", "Street");
    auto* resistance = new BLBinaryXmlElement("Resistance");
    root.LinkEndChild(resistance);
    // The valid index stands last, so the reader has to skip the two bad ones and go on rather
    // than stop at the first.
    for (int index : {8, -1, 1}) {
      auto* type = new BLBinaryXmlElement("Type");
      resistance->LinkEndChild(type);
      type->SetIntAttribute("index", index);
      type->SetFloatAttribute("value", 2.5f);
    }
  });
  auto* read = As<PersonPrototype>(typed);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mVoice, -1);
  EXPECT_EQ(read->mResistances[1], 2.5f);
  EXPECT_EQ(read->mResistances[0], 0.0f);
  EXPECT_EQ(read->mMaterial, "Person");
  const TerrainClass* person = TerrainClassRegistry::Get()->Find(PersonPrototype::kTerrainClassName);
  ASSERT_NE(person, nullptr);
  // Checked by address against the registry's own entry. All three states have to hold the
  // person's class, also the two for which the root gave no name.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read->mStateTerrainClasses[i].Get(), person);
  // The XML reader alone does not set them; the file constructor does, after reading.
  WriteProto("Persons/T/p.zqp", Root("TerrainNameN=\"Street\" TerrainNameFB=\"Water\""));
  PersonPrototype loaded(BLWString(u"T"), BLWString(u"mod:Prototypes/Persons/T/p.zqp"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(loaded.mStateTerrainClasses[i].Get(), person);

  // Copying onto itself changes nothing.
  loaded.mVoice = 9;
  // An assignment that cleared the target before copying would lose the 9 here, because source and
  // target are the same object.
  loaded.AssignFrom(loaded);
  EXPECT_EQ(loaded.mVoice, 9);
  PersonPrototype copy(loaded);
  EXPECT_EQ(copy.mVoice, 9);
  EXPECT_EQ(copy.mKind, Prototype::PT_PERSON);
}

// ---- Vehicles ----

TEST_F(TypedPrototypes, VehicleSmokeDurationAndCounts) {
  auto xml = FromXml(3, Root("NumPassengers=\"4\" Unit=\"RW\""));
  auto* fromXml = As<VehiclePrototype>(xml);
  ASSERT_NE(fromXml, nullptr);
  EXPECT_EQ(fromXml->mUnit, BLWString(u"RW"));
  // A missing duration ends at 1 when read from XML, although a new vehicle starts at 1.5 and the
  // typed reader yields 1.5.
  EXPECT_FLOAT_EQ(fromXml->mSmokeLevelDuration, 1.0f);
  EXPECT_EQ(fromXml->mNumPassengers, 4);
  EXPECT_EQ(fromXml->mNumTransports, 0);
  EXPECT_EQ(fromXml->mSound, -1);
  EXPECT_EQ(fromXml->mMaterial, "Car");

  struct Case {
    bool stored;
    float value;
    float expected;
  };
  // In the typed form a stored 1 is treated like a missing value and ends at 1.5, while 2 is kept
  // as it is.
  for (const Case& c : {Case{false, 0.0f, 1.5f}, Case{true, 1.0f, 1.5f}, Case{true, 2.0f, 2.0f}}) {
    BLBinaryXmlElement root("Prototype");
    if (c.stored) root.SetFloatAttribute("SmokeLevelDuration", c.value);
    root.SetIntAttribute("NumPassengers", 4);
    // A new vehicle for each case, so no duration is carried over from the case before.
    VehiclePrototype vehicle(BLWString(u"V"), BLWString(), BLWString(u"mod:Prototypes/v.zqp"));
    vehicle.PrototypeFromBinaryXML(root);
    EXPECT_FLOAT_EQ(vehicle.mSmokeLevelDuration, c.expected) << c.value;
    EXPECT_EQ(vehicle.mNumPassengers, 4);
    EXPECT_EQ(vehicle.mNumTransports, 0);
  }
  // A new vehicle starts at 1.5 and reflects.
  VehiclePrototype fresh(BLWString(u"V"), BLWString(u"New"), BLWString(u"mod:Prototypes/v.zqp"));
  EXPECT_FLOAT_EQ(fresh.mSmokeLevelDuration, 1.5f);
  EXPECT_TRUE(fresh.mReflection);
}

TEST_F(TypedPrototypes, VehicleListsAndExplosionElements) {
  VehiclePrototype vehicle(BLWString(u"V"), BLWString(u"Car"), BLWString(u"mod:Prototypes/v.zqp"));
  const std::string empty = Xml(vehicle);
  // Unlike "Children" or "lights", which the golden file shows written even when empty, these
  // groups are left out if there is nothing to put in them.
  for (const char* group : {"<Wheels", "<Doors", "<Superstructures", "<Explosion"})
    EXPECT_EQ(empty.find(group), std::string::npos) << group;

  vehicle.mWreck = u"mod:Models/Vehicles/wreck01.model";
  // The name is the path without its folders and extension.
  EXPECT_EQ(vehicle.GetWreckName(), BLWString(u"wreck01"));
  const std::string wreckOnly = Xml(vehicle);
  // Finding Wreck directly after the element name shows that it is the first attribute, so no
  // empty emitter is written ahead of it.
  ASSERT_NE(wreckOnly.find("<Explosion Wreck="), std::string::npos);
  EXPECT_EQ(wreckOnly.find("Emitter"), std::string::npos);
  vehicle.mExplosionEmitter = u"explosionbig";
  const std::string both = Xml(vehicle);
  // The first and the last match are the same place, so there is not a second element. Two failed
  // searches would be equal too, which the next check rules out.
  EXPECT_EQ(both.find("<Explosion"), both.rfind("<Explosion"));
  EXPECT_NE(both.find("Emitter=\"explosionbig\" Wreck="), std::string::npos);
  std::unique_ptr<Prototype> backs[] = {XmlRoundTrip(vehicle), TypedRoundTrip(vehicle)};
  for (const auto& back : backs) {
    // The emitter is reached through the base class and the wreck only through the vehicle, yet
    // both have to survive in the one shared element.
    EXPECT_EQ(back->mExplosionEmitter, BLWString(u"explosionbig"));
    EXPECT_EQ(As<VehiclePrototype>(back)->mWreck, vehicle.mWreck);
  }
  // The typed form writes one element too.
  BLBinaryXmlElement root("Prototype");
  vehicle.WriteBinaryXML(root);
  const BLBinaryXmlElement* explosion = root.FirstChildElement("Explosion");
  ASSERT_NE(explosion, nullptr);
  EXPECT_EQ(explosion->NextSiblingElement("Explosion"), nullptr);
  EXPECT_EQ(explosion->GetAttributeCount(), 2);

  // The group decides the list: a door read from "Wheels" is a door in the wheel list.
  const std::string door =
      "<Child Type=\"3\" ID=\"70\" Filename=\"mod:Prototypes/Vehicles/Fire/lf01_door1.zqp\"><Door Entrance=\"1\" /></Child>";
  // The second child, of type 9 and with no file name, is not kept, so the list ends with one
  // entry. The first is built as a door because of its type 3, whatever group it stands in.
  auto read = FromXml(3, Root("", "<Wheels>" + door + "<Child Type=\"9\" ID=\"71\" /></Wheels>"));
  auto* mixed = As<VehiclePrototype>(read);
  ASSERT_EQ(mixed->mWheels.size(), 1u);
  EXPECT_NE(dynamic_cast<EPrototypeDoor*>(mixed->mWheels[0]), nullptr);
  EXPECT_TRUE(mixed->mDoors.empty());
}

TEST_F(TypedPrototypes, VehicleChildrenAreFoundAndCopiedIndependently) {
  Prototype* part = manager_->GetPrototype(u"mod:Prototypes/Vehicles/Fire/lf01_door1.zqp");
  Prototype* wheelPart = manager_->GetPrototype(u"mod:Prototypes/Vehicles/Fire/lf01_wheel1.zqp");
  ASSERT_NE(part, nullptr);
  VehiclePrototype vehicle(BLWString(u"V"), BLWString(u"Car"), BLWString(u"mod:Prototypes/v.zqp"));
  PrototypeChild* door = vehicle.AddDoor(part);
  PrototypeChild* wheel = vehicle.AddWheel(wheelPart);
  PrototypeChild* base = vehicle.AddChild(part);
  // Gives a base child the door's ID on purpose. FindChild then has two candidates, and its answer
  // shows that base children are searched before doors.
  base->mId = door->mId;
  EXPECT_EQ(vehicle.FindChild(door->mId), base);
  EXPECT_EQ(vehicle.FindChild(wheel->mId), wheel);
  EXPECT_EQ(vehicle.FindChild(9999), nullptr);

  {
    // The inner block destroys the copy before the original is checked again. If the two shared
    // child objects, the original's would be gone with the copy.
    VehiclePrototype copy(vehicle);
    ASSERT_EQ(copy.mDoors.size(), 1u);
    EXPECT_NE(copy.mDoors[0], door);
    EXPECT_EQ(copy.mDoors[0]->mId, door->mId);
    EXPECT_EQ(copy.mWheels[0]->mId, wheel->mId);
    // The copied child has to keep its derived class; copied as a plain PrototypeChild it would
    // lose its steering flag.
    EXPECT_NE(dynamic_cast<PrototypeVehicleWheel*>(copy.mWheels[0]), nullptr);
  }
  // The copy is gone; the original's children are intact.
  EXPECT_EQ(vehicle.mDoors[0], door);
  EXPECT_EQ(door->mPrototype, part);

  // The base child still carries the door's ID, so this also shows that RemoveDoor goes by the
  // pointer and not by the ID.
  vehicle.RemoveDoor(base);  // not a door of the list: nothing
  EXPECT_EQ(vehicle.mDoors.size(), 1u);
  vehicle.RemoveDoor(door);
  EXPECT_TRUE(vehicle.mDoors.empty());
  // The driver is kept as a file name, not as a pointer to the prototype, and null clears it.
  vehicle.SetDriver(part);
  EXPECT_EQ(vehicle.mDriver, part->mFileName);
  vehicle.SetDriver(nullptr);
  EXPECT_TRUE(vehicle.mDriver.IsEmpty());
}

// ---- Enterable houses ----

TEST_F(TypedPrototypes, HouseXmlSaveRewritesCeilingAndWallsNotDoors) {
  zq_loadbinary.SetInt(0);
  auto* shop =
      dynamic_cast<HousePrototype*>(manager_->GetPrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_floor.zqp"));
  ASSERT_NE(shop, nullptr);
  const fs::path written = data_ / "Prototypes" / "OpenHouses" / "Shop";
  fs::create_directories(written);
  // Saving a house also writes its ceiling and walls to their own files. Doors are left out, in
  // the XML form here and in the typed form below.
  ASSERT_TRUE(shop->Save());
  EXPECT_TRUE(fs::exists(written / "shop01_floor.zqp"));
  EXPECT_TRUE(fs::exists(written / "shop01_ceiling.zqp"));
  EXPECT_TRUE(fs::exists(written / "shop01_wall1.zqp"));
  EXPECT_FALSE(fs::exists(written / "shop01_door1.zqp"));
  // In the typed form the parts are written typed.
  zq_loadbinary.SetInt(2);
  // The first save left XML under these names, and IsTypedFile rejects XML, so the checks below
  // prove that the parts were written again.
  ASSERT_TRUE(shop->Save());
  EXPECT_TRUE(IsTypedFile(written / "shop01_ceiling.zqp"));
  EXPECT_TRUE(IsTypedFile(written / "shop01_wall1.zqp"));
  EXPECT_FALSE(fs::exists(written / "shop01_door1.zqp"));
}

TEST_F(TypedPrototypes, HouseJumppadTarget) {
  auto none = FromXml(5, Root(""));
  auto* house = As<HousePrototype>(none);
  EXPECT_FALSE(house->mJumppadUsed);
  EXPECT_EQ(house->mJumppadPosition.x, 0.0f);
  EXPECT_EQ(house->mJumppadPosition.z, 0.0f);
  EXPECT_EQ(house->mJumppadPosition.w, 1.0f);
  // The indexes divisible by 4 are 0, 4 and 8, the diagonal of the 3 by 3 matrix, so a house
  // without a target starts with the identity.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(house->mJumppadRotation.m[i], i % 4 == 0 ? 1.0f : 0.0f);

  // A missing "m04" keeps the value held before, in both forms.
  BLXmlDocument document;
  const std::string text = Root("", "<JumppadTarget IsUsed=\"1\" PosX=\"5\" PosY=\"6\" PosZ=\"7\" m00=\"0.5\" />");
  ASSERT_TRUE(document.LoadBytes(text.data(), text.size()));
  HousePrototype target(BLWString(u"H"), BLWString(), BLWString(u"mod:Prototypes/h.zqp"));
  // The 3 is neither the 1 nor the 0 of an identity matrix, so a reader that reset the matrix
  // before filling it would be noticed.
  target.mJumppadRotation.m[4] = 3.0f;
  target.ReadXML(*document.FirstChildElement());
  EXPECT_TRUE(target.mJumppadUsed);
  EXPECT_EQ(target.mJumppadPosition.y, 6.0f);
  EXPECT_EQ(target.mJumppadRotation.m[0], 0.5f);
  EXPECT_EQ(target.mJumppadRotation.m[4], 3.0f);
  BLBinaryXmlElement root("Prototype");
  auto* jumppad = new BLBinaryXmlElement("JumppadTarget");
  root.LinkEndChild(jumppad);
  jumppad->SetFloatAttribute("m00", 0.25f);
  HousePrototype typed(BLWString(u"H"), BLWString(), BLWString(u"mod:Prototypes/h.zqp"));
  typed.mJumppadRotation.m[4] = 3.0f;
  typed.PrototypeFromBinaryXML(root);
  // The element is present but has no "IsUsed", which reads as not used; the element alone does
  // not switch the jumppad on.
  EXPECT_FALSE(typed.mJumppadUsed);
  EXPECT_EQ(typed.mJumppadRotation.m[0], 0.25f);
  EXPECT_EQ(typed.mJumppadRotation.m[4], 3.0f);

  // A quarter turn about z. The matrix is not symmetric, so exchanging rows and columns on the way
  // would give 1 instead of -1 at index 3.
  const float rotation[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  target.SetJumppadTarget({1.5f, 2.5f, 3.5f, 1.0f}, rotation);
  std::unique_ptr<Prototype> backs[] = {TypedRoundTrip(target), XmlRoundTrip(target)};
  for (const auto& back : backs) {
    auto* read = As<HousePrototype>(back);
    EXPECT_TRUE(read->mJumppadUsed);
    EXPECT_EQ(read->mJumppadPosition.z, 3.5f);
    EXPECT_EQ(read->mJumppadRotation.m[3], -1.0f);
  }
}

TEST_F(TypedPrototypes, HouseChildOrderDoorsAndCeiling) {
  Prototype* part = manager_->GetPrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_door1.zqp");
  Prototype* ceilingPart = manager_->GetPrototype(u"mod:Prototypes/OpenHouses/Shop/shop01_ceiling.zqp");
  ASSERT_NE(part, nullptr);
  ASSERT_NE(ceilingPart, nullptr);
  HousePrototype house(BLWString(u"H"), BLWString(u"Shop"), BLWString(u"mod:Prototypes/h.zqp"));

  // A new ceiling takes the next free ID; setting another keeps its ID, position and rotation.
  const int32_t next = PrototypeChild::PeekNextId();
  house.SetCeiling(ceilingPart);
  ASSERT_NE(house.mCeiling, nullptr);
  EXPECT_EQ(house.mCeiling->mId, next);
  house.mCeiling->SetPosition({1, 2, 3, 1});
  house.mCeiling->mRotation.m[1] = 0.5f;
  // Kept to show that the second SetCeiling changes the existing child in place: the pointer stays
  // valid and only the part behind it is exchanged.
  PrototypeChild* ceiling = house.mCeiling;
  house.SetCeiling(part);
  EXPECT_EQ(house.mCeiling, ceiling);
  EXPECT_EQ(house.mCeiling->mId, next);
  EXPECT_EQ(house.mCeiling->mPosition.y, 2.0f);
  EXPECT_EQ(house.mCeiling->mRotation.m[1], 0.5f);
  EXPECT_EQ(house.mCeiling->mPrototype, part);

  EPrototypeDoor* first = house.AddDoor(part);
  EPrototypeDoor* second = house.AddDoor(part);
  PrototypeChild* wall = house.AddWall(part);
  // No door is marked yet, and the house does not fall back to its first door.
  EXPECT_EQ(house.GetEntranceDoor(), nullptr);
  first->mEntrance = second->mEntrance = true;
  // With two doors marked as entrance, the one added first wins.
  EXPECT_EQ(house.GetEntranceDoor(), first);
  EXPECT_EQ(house.FindDoor(second->mId), second);

  // Ceiling before doors, doors before walls, base children before all.
  wall->mId = second->mId;
  EXPECT_EQ(house.FindChild(second->mId), second);
  second->mId = ceiling->mId;
  EXPECT_EQ(house.FindChild(ceiling->mId), ceiling);
  PrototypeChild* base = house.AddChild(part);
  base->mId = ceiling->mId;
  EXPECT_EQ(house.FindChild(ceiling->mId), base);

  HousePrototype copy(house);
  ASSERT_NE(copy.mCeiling, nullptr);
  EXPECT_NE(copy.mCeiling, house.mCeiling);
  ASSERT_EQ(copy.mDoors.size(), 2u);
  EXPECT_NE(dynamic_cast<EPrototypeDoor*>(copy.mDoors[0]), nullptr);
  // The second marked door now becomes the entrance, and the copy keeps both of its own doors.
  house.RemoveDoor(first);
  EXPECT_EQ(house.GetEntranceDoor(), second);
  EXPECT_EQ(copy.mDoors.size(), 2u);

  // A ceiling whose part is not found leaves the house without a ceiling.
  house.mCeiling->mFileName = u"mod:Prototypes/OpenHouses/Shop/none_ceiling.zqp";
  // Cleared together with the new name, so that ResolveChildren has to look the part up by a file
  // name that does not exist.
  house.mCeiling->mPrototype = nullptr;
  house.ResolveChildren();
  EXPECT_EQ(house.mCeiling, nullptr);
  EXPECT_EQ(house.mWalls.size(), 1u);
}

// ---- The commands ----

TEST_F(TypedPrototypes, CommandsConvertAndAreRefusedWhileAMapIsLoaded) {
  // The commands work on the manager behind PrototypeManager::Get(), so the fixture's own is
  // dropped before that one is created.
  manager_.reset();
  // Stored with the extension .yqp; the conversion below has to pick it up and write it as .zqp.
  WriteProto("Objects/Old/old.yqp", Root("Version=\"258\" Name=\"Old\""));
  WriteProto("Objects/Old/notes.zqp", Root("Version=\"258\" Name=\"Notes\" EditingNotes=\"3\""));
  PrototypeManager::Create();
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();

  MapLoaded loaded;
  SetSceneApplication(&loaded);
  for (const char* command : {"loadsaveprototypes", "convertprototypes", "reset_editnotes"}) {
    // Each command has to print its own refusal; a message left from the one before must not
    // count.
    console_.Clear();
    EXPECT_FALSE(commands->Execute(command)) << command;
    EXPECT_TRUE(console_.Printed(std::string("?") + command + ": not while a map is loaded")) << command;
  }
  const fs::path written = data_ / "Prototypes" / "Objects" / "Old";
  fs::create_directories(written);
  // The refusal has to come before any work: no converted file may exist yet.
  EXPECT_FALSE(fs::exists(written / "old.zqp"));
  SetSceneApplication(nullptr);

  EXPECT_TRUE(commands->Execute("convertprototypes"));
  ASSERT_TRUE(IsTypedFile(written / "old.zqp"));
  Prototype converted(0, BLWString(u"Old"), BLWString(u"mod:Prototypes/Objects/Old/old.zqp"), true);
  EXPECT_EQ(converted.mName, BLWString(u"Old"));
  // The command has just picked up a .yqp file, yet afterwards the manager has to stand at .zqp
  // with mLoadAll off, as later scans need it.
  EXPECT_EQ(PrototypeManager::Get()->mExtension, BLWString(u".zqp"));
  EXPECT_FALSE(PrototypeManager::Get()->mLoadAll);

  EXPECT_TRUE(commands->Execute("reset_editnotes"));
  Prototype notes(0, BLWString(u"Old"), BLWString(u"mod:Prototypes/Objects/Old/notes.zqp"), true);
  // The name has to survive while the editing notes go from 3 to 0: the command saves the whole
  // record again, not just the one field.
  EXPECT_EQ(notes.mName, BLWString(u"Notes"));
  EXPECT_EQ(notes.mEditingNotes, 0);
  EXPECT_TRUE(commands->Execute("loadsaveprototypes"));
  // Destroyed here because TearDown only resets manager_, which this test emptied at its start. It
  // also has to go before TearDown destroys the scene and the terrain classes.
  PrototypeManager::Destroy();
}

}  // namespace
