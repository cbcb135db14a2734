// Prototypes: the record's defaults and operations, the XML form of the file (reading, writing,
// missing attributes), the child records, the fire children with the smut-patch file, and the
// bundled prototypes read, written and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "baselib/binaryxml.h"
#include "baselib/xml.h"
#include "game/objects/prototype.h"
#include "game/scene/terrain_class.h"
#include "tests/game/objects/prototype_expect.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteBytes;

// Both paths are compiled in. The source tree supplies the terrain table, the build tree the
// prototypes together with the generated smut-patch file.
const fs::path kPrototypeSourceMedia = ZUN_SOURCE_MEDIA;
const fs::path kPrototypeBuildMedia = ZUN_BUILD_MEDIA;

// A prototype lookup backed by a map of file names.
class MapLookup : public PrototypeLookup {
 public:
  // The call is counted before the search, so a test can tell a name that was looked up and not
  // found from one that was refused beforehand.
  Prototype* GetPrototype(const BLWString& fileName) override {
    ++calls;
    auto it = prototypes.find(fileName.ToNarrow().GetText());
    return it != prototypes.end() ? it->second : nullptr;
  }
  // The map does not own its prototypes; they are locals of the test and must outlive the
  // resolving.
  std::map<std::string, Prototype*> prototypes;
  int calls = 0;
};

// A fake installation with the terrain classes and the bundled prototypes (with the generated
// smut-patch file) under its base data.
class Prototypes : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(media_ / "Specs");
    // The table is copied to Specs before the registry loads its classes. Without them, names such
    // as Barricade and Road would resolve to null.
    fs::copy_file(kPrototypeSourceMedia / "Tables" / "terrain.xml", media_ / "Specs" / "terrain.xml");
    fs::copy(kPrototypeBuildMedia / "Prototypes", media_ / "Prototypes", fs::copy_options::recursive);
    TerrainClassRegistry::Create()->Load();
    // The identifier counters are static and outlast a test, so they are reset to make the
    // identifiers a test expects independent of the tests run before it.
    PrototypeChild::ResetNextId();
    FireChildData::ResetNextId();
    SetPrototypeLookup(&lookup_);
  }
  // The lookup is a member of the fixture, so the global pointer to it is cleared before the
  // fixture is destroyed.
  void TearDown() override {
    SetPrototypeLookup(nullptr);
    TerrainClassRegistry::Destroy();
    ModDeviceFixture::TearDown();
  }

  // A prototype read from the root element of the text, as Load reads a file of that name.
  std::unique_ptr<Prototype> Read(const std::string& xml, const char16_t* fileName = u"mod:Prototypes/t.zqp",
                                  int kind = 0) {
    // Text that does not parse fails the expectation without ending the test; if no root element
    // results, the record comes back with its constructor's values. The file name matters even
    // though no prototype file is opened, because the name of the smut-patch file is derived from
    // it.
    BLXmlDocument document;
    EXPECT_TRUE(document.LoadBytes(xml.data(), xml.size())) << xml;
    auto prototype = std::make_unique<Prototype>(kind, BLWString(u"Test"), BLWString(fileName), false);
    if (const BLXmlElement* root = document.FirstChildElement()) prototype->ReadXML(*root);
    return prototype;
  }
  // The element the prototype writes, printed.
  static std::string Written(const Prototype& prototype) {
    BLXmlElement root("Prototype");
    prototype.WriteXML(root);
    BLXmlString out;
    root.StreamOut(out);
    return BLWString(out.GetText()).ToNarrow().GetText();
  }
  // Written and read back through the XML form.
  std::unique_ptr<Prototype> RoundTrip(const Prototype& prototype) {
    // File name and kind are passed on because the XML text holds neither: the name leads to the
    // smut grids and the kind decides the constructor's defaults.
    const std::string text = Written(prototype);
    return Read(text, prototype.mFileName.GetText(), prototype.mKind);
  }
  // Searches the lines printed since the console was last cleared, so a test that repeats a
  // message has to clear it in between.
  bool Logged(const std::string& part) {
    for (const std::string& line : console_.Lines())
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  MapLookup lookup_;
};

std::string PrototypeRoot(const std::string& attributes, const std::string& body = "") {
  return "<Prototype " + attributes + ">" + body + "</Prototype>";
}

// ---- The record ----

TEST_F(Prototypes, DefaultsDependOnTheKind) {
  const TerrainClass* barricade = TerrainClassRegistry::Get()->Find("Barricade");
  ASSERT_NE(barricade, nullptr);
  // Kind 1 starts with terrain class 9 and kind 3 with 1, the rest with 0. The third state terrain
  // class is Barricade whatever the kind.
  for (auto [kind, terrain] : std::vector<std::pair<int, int>>{{0, 0}, {1, 9}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}}) {
    Prototype prototype(kind, BLWString(u"Street"), BLWString(u"mod:Prototypes/x.zqp"), false);
    EXPECT_EQ(prototype.mTerrainClass, terrain) << kind;
    EXPECT_EQ(prototype.mPlacement, 3);
    EXPECT_EQ(prototype.mDefaultAnimation, "none");
    EXPECT_TRUE(prototype.mCollision);
    EXPECT_EQ(prototype.mNextLightId, 1);
    EXPECT_EQ(prototype.mStateTerrainClasses[2].Get(), barricade);
  }
}

TEST_F(Prototypes, LightsTakeTheNextIdAndCommandsIgnoreCase) {
  Prototype prototype(0, BLWString(u""), BLWString(u"n"), BLWString(u"mod:Prototypes/x.zqp"));
  // Starting at 5 shows that identifiers come from the prototype's own counter: the two lights get
  // 5 and 6, and 7 is next.
  prototype.mNextLightId = 5;
  PrototypeLight model;
  model.color = 0xFF102030u;
  // The light passed in is a template. Its colour is copied, but the new light gets an identifier
  // of its own; null gives a light with default values.
  EXPECT_EQ(prototype.AddLight(&model)->id, 5);
  PrototypeLight* second = prototype.AddLight(nullptr);
  EXPECT_EQ(second->id, 6);
  EXPECT_EQ(prototype.mNextLightId, 7);
  EXPECT_EQ(prototype.mLights[0]->color, 0xFF102030u);
  PrototypeLight foreign;
  // Removal goes by the pointer's place in the list, so a light that was never added changes
  // nothing.
  prototype.RemoveLight(&foreign);
  EXPECT_EQ(prototype.mLights.size(), 2u);
  prototype.RemoveLight(second);
  EXPECT_EQ(prototype.mLights.size(), 1u);

  prototype.AddCommand("Extinguish");
  // A command that differs from a stored one by case alone is not added again, and lookup and
  // removal ignore case as well.
  prototype.AddCommand("EXTINGUISH");
  EXPECT_EQ(prototype.mCommands.size(), 1u);
  EXPECT_TRUE(prototype.HasCommand("extinguish"));
  prototype.RemoveCommand("eXtinguish");
  EXPECT_FALSE(prototype.HasCommand("Extinguish"));
}

TEST_F(Prototypes, ChildrenAreAddedFoundRemovedAndResolved) {
  Prototype bench(0, BLWString(u""), BLWString(u"mod:Prototypes/bench.zqp"), false);
  Prototype owner(0, BLWString(u""), BLWString(u"mod:Prototypes/owner.zqp"), false);
  // The same prototype may be added repeatedly. Each child is a record with its own identifier and
  // remembers the prototype's file name, by which it can be resolved later.
  PrototypeChild* first = owner.AddChild(&bench);
  PrototypeChild* second = owner.AddChild(&bench);
  EXPECT_EQ(first->mId, 1);
  EXPECT_EQ(second->mId, 2);
  EXPECT_EQ(first->mFileName, bench.mFileName);
  EXPECT_EQ(owner.FindChild(2), second);
  EXPECT_EQ(owner.FindChild(9), nullptr);

  PrototypeChild foreign;
  // A child that is not in the list is ignored, as with lights.
  owner.RemoveChild(&foreign);
  EXPECT_EQ(owner.mChildren.size(), 2u);
  owner.RemoveChild(first);
  ASSERT_EQ(owner.mChildren.size(), 1u);
  EXPECT_EQ(owner.mChildren[0], second);

  // Resolving through the lookup: known names stay, unknown ones and names that leave their
  // device are dropped without being looked up.
  lookup_.prototypes["mod:Prototypes/bench.zqp"] = &bench;
  // Four more children join the one that is left: a known name, an unknown one, one that climbs
  // out of its device and one without a device.
  for (const char16_t* name : {u"mod:Prototypes/bench.zqp", u"mod:Prototypes/none.zqp", u"mod:../../etc/passwd",
                               u"/etc/passwd"}) {
    PrototypeChild* child = CreateChild(PCT_CHILD);
    child->mFileName = name;
    owner.mChildren.push_back(child);
  }
  lookup_.calls = 0;
  // With the pointer cleared, the child has to be resolved again from its file name.
  owner.mChildren[0]->mPrototype = nullptr;
  owner.ResolveChildren();
  ASSERT_EQ(owner.mChildren.size(), 2u);
  EXPECT_EQ(owner.mChildren[0]->mPrototype, &bench);
  EXPECT_EQ(owner.mChildren[1]->mPrototype, &bench);
  // Bench is looked up twice and the unknown name once. A child whose name is refused is dropped
  // before the lookup.
  EXPECT_EQ(lookup_.calls, 3);  // the two leaving names are never looked up
  std::vector<BLWString> collected;
  // There is one entry per child and duplicates stay, so two benches give two names.
  EXPECT_TRUE(owner.CollectChildPrototypes(collected));
  EXPECT_EQ(collected.size(), 2u);
}

TEST_F(Prototypes, CopyEqualsItsSourceAndSelfCopyChangesNothing) {
  // The last argument makes the constructor read the file, which brings the two fire children
  // along.
  Prototype source(2, BLWString(u"Town"), BLWString(u"mod:Prototypes/Houses/Town/house01.zqp"), true);
  ASSERT_EQ(source.mFireChildren.size(), 2u);
  source.AddCommand("Enter");
  source.mContainerVolume = std::make_unique<PrototypeContainerVolume>();
  source.mContainerVolume->mExtents = {1, 2, 3};
  source.mAnimations["walk"].mSpeed = 2.0f;
  // An assignment that emptied the target before copying would lose the lists here, as both are
  // the same object.
  source.CopyFrom(source);
  EXPECT_EQ(source.mFireChildren.size(), 2u);
  EXPECT_EQ(source.mCommands.size(), 1u);

  Prototype copy(source);
  ExpectSameStored(source, copy);
  EXPECT_EQ(copy.mFolder, source.mFolder);
  EXPECT_EQ(copy.mFileName, source.mFileName);
  EXPECT_EQ(copy.GetFileName(), source.GetFileName());
  ASSERT_NE(copy.mContainerVolume, nullptr);
  // The volume and the fire children's data must be separate objects with equal contents, so that
  // editing or destroying one prototype leaves the other intact.
  EXPECT_NE(copy.mContainerVolume.get(), source.mContainerVolume.get());
  EXPECT_NE(copy.mFireChildren[0]->GetData(), source.mFireChildren[0]->GetData());
  // Animation names compare without case, so WALK finds the entry stored as walk; otherwise at()
  // would throw.
  EXPECT_EQ(copy.mAnimations.at("WALK").mSpeed, 2.0f);
  EXPECT_EQ(copy.mPersistentEntity, nullptr);
}

TEST_F(Prototypes, NamedAccessors) {
  Prototype prototype(0, BLWString(u""), BLWString(u"mod:Prototypes/x.zqp"), false);
  // Directory and extension are both cut off, leaving explosioncar01; a bare name comes back
  // unchanged.
  prototype.mExplosionEmitter = u"mod:Emitters/Big/explosioncar01.xml";
  EXPECT_EQ(prototype.GetExplosionEffectName(), BLWString(u"explosioncar01"));
  prototype.mExplosionEmitter = u"explosioncar01";
  EXPECT_EQ(prototype.GetExplosionEffectName(), BLWString(u"explosioncar01"));
  prototype.SetStateTerrainClass(1, "Road");
  EXPECT_EQ(prototype.mStateTerrainClasses[1].Get(), TerrainClassRegistry::Get()->Find("Road"));
  // An unknown name clears the slot instead of keeping the class set before.
  prototype.SetStateTerrainClass(1, "no such class");
  EXPECT_EQ(prototype.mStateTerrainClasses[1].Get(), nullptr);
  EXPECT_FALSE(prototype.HasPhysicsGeometry());
}

// ---- Reading ----

TEST_F(Prototypes, MissingAttributesReadAsTheFileFormatSays) {
  // Missing attributes do not keep the constructor's values: placement goes from 3 to 0 and
  // collision from on to off, while the shadow flags read as on. Code that relies on the
  // constructor's defaults must not expect them after a read.
  auto p = Read(PrototypeRoot("Name=\"a\""));
  EXPECT_EQ(p->mPlacement, 0);
  EXPECT_EQ(p->mTerrainClass, 0);
  EXPECT_FALSE(p->mCollision);
  EXPECT_TRUE(p->mCastShadow);
  EXPECT_TRUE(p->mFakeShadow);
  EXPECT_FALSE(p->mIsParticle);
  EXPECT_EQ(p->mDefaultAnimation, "none");
  EXPECT_FLOAT_EQ(p->mSpecExp, 10.0f);
  // A missing terrain name means Barricade, whereas a name that is present but unknown gives null,
  // as checked at the end.
  EXPECT_EQ(p->mStateTerrainClasses[0].Get(), TerrainClassRegistry::Get()->Find("Barricade"));

  // Flag attributes are added to the number in Flags: 4 with Shootable gives 0x4 + 0x100 = 0x104,
  // and a value of 0 adds nothing. Cutable with the value 2 counts as set, so the three of the
  // last case make up 0x290.
  const std::vector<std::pair<std::string, uint32_t>> flags = {
      {"Flags=\"4\" Shootable=\"1\"", 0x104}, {"Flags=\"4\" Shootable=\"0\"", 0x4},
      {"Coolable=\"1\" Cutable=\"2\" Transportable=\"1\"", 0x290}};
  for (const auto& [attributes, expected] : flags) EXPECT_EQ(Read(PrototypeRoot(attributes))->mFlags, expected) << attributes;
  EXPECT_FALSE(Read(PrototypeRoot("isparticle=\"0\""))->mIsParticle);
  EXPECT_TRUE(Read(PrototypeRoot("isparticle=\"1\""))->mIsParticle);
  EXPECT_EQ(Read(PrototypeRoot("TerrainNameN=\"unknown\""))->mStateTerrainClasses[0].Get(), nullptr);
}

TEST_F(Prototypes, OldModelExtensionBecomesModelWithAWarning) {
  // The old extension is recognised in either case and in both model attributes. The warning
  // quotes the name as it stood in the file.
  auto p = Read(PrototypeRoot("ModelName=\"mod:Models/a.V3O\" FullBurnedModelName=\"mod:Models/b.v3o\""));
  EXPECT_EQ(p->mModelName, BLWString(u"mod:Models/a.MODEL"));
  EXPECT_EQ(p->mFullBurnedModelName, BLWString(u"mod:Models/b.MODEL"));
  EXPECT_TRUE(Logged("Warning! trying to load V3O (mod:Models/a.V3O), replacing extension."));
}

TEST_F(Prototypes, ChildrenUnderTheRootOrUnderChildren) {
  const std::string child = "<Child Type=\"0\" ID=\"3\" Filename=\"mod:a.zqp\" />";
  const std::string fire = "<FireChild Name=\"f\" ID=\"4\" />";
  auto atRoot = Read(PrototypeRoot("", child + fire));
  EXPECT_EQ(atRoot->mChildren.size(), 1u);
  EXPECT_EQ(atRoot->mFireChildren.size(), 1u);
  // Once a Children element exists, the fire child beside it is no longer read; without one, both
  // kinds are taken from the root.
  auto grouped = Read(PrototypeRoot("", "<Children>" + child + "</Children>" + fire));
  EXPECT_EQ(grouped->mChildren.size(), 1u);
  EXPECT_EQ(grouped->mFireChildren.size(), 0u);  // the root's fire children are ignored then
}

TEST_F(Prototypes, AnimationsCommandsAndDefaultAnimation) {
  // The second entry repeats a name in other case and the third has no name, so both are skipped
  // and the first one's mode 2 stands.
  auto p = Read(PrototypeRoot("", "<animations><animation name=\"walk\" mode=\"2\" speed=\"1.5\" animatealways=\"1\" />"
                         "<animation name=\"WALK\" mode=\"7\" /><animation mode=\"3\" /></animations>"
                         "<defanim name=\"idle\" /><commands><command name=\"Go\" /><command name=\"go\" />"
                         "</commands>"));
  ASSERT_EQ(p->mAnimations.size(), 1u);
  const AnimationSetting* walk = p->GetAnimationSetting("Walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->mMode, 2);  // the first of a name is kept
  EXPECT_FLOAT_EQ(walk->mSpeed, 1.5f);
  EXPECT_TRUE(walk->mAnimateAlways);
  EXPECT_FALSE(walk->mForceUnique);
  // The index stays at -1 because reading the file does not match settings with a model's
  // sequences.
  EXPECT_EQ(walk->mSetIndex, -1);
  EXPECT_EQ(p->mDefaultAnimation, "idle");
  EXPECT_EQ(p->mCommands.size(), 1u);
}

TEST_F(Prototypes, LightIdsAndOffsets) {
  // The first light brings identifier 7, which moves the counter to 8. The second has none and the
  // third has 0, which counts as none here, so they take 8 and 9. The polygon names no texture of
  // its own and gets the light's.
  auto p = Read(PrototypeRoot("", "<lights><light id=\"7\" /><light /><light id=\"0\" polylightmap=\"x.tga\">"
                         "<litpolygon polygon=\"1\"><point x=\"1\" /></litpolygon></light></lights>"),
                u"mod:Prototypes/t.zqp");
  // The reader starts from the constructor's next ID (1); a prototype at 3 behaves the same.
  ASSERT_EQ(p->mLights.size(), 3u);
  EXPECT_EQ(p->mLights[0]->id, 7);
  EXPECT_EQ(p->mLights[1]->id, 8);
  EXPECT_EQ(p->mLights[2]->id, 9);
  EXPECT_EQ(p->mNextLightId, 10);
  EXPECT_FALSE(p->mLights[1]->radiate);  // missing flags read as off
  EXPECT_TRUE(p->mLights[1]->lightmap.IsEmpty());
  ASSERT_EQ(p->mLights[2]->litPolygons.size(), 1u);
  EXPECT_EQ(p->mLights[2]->litPolygons[0].color, 0xFFFFFFFFu);  // lit polygons start white
  EXPECT_EQ(p->mLights[2]->litPolygons[0].texture, "x.tga");

  BLXmlDocument document;
  const std::string text = PrototypeRoot("", "<lights><light id=\"7\" /></lights>");
  ASSERT_TRUE(document.LoadBytes(text.data(), text.size()));
  Prototype at3(0, BLWString(u""), BLWString(u"mod:Prototypes/t.zqp"), false);
  at3.mNextLightId = 3;
  at3.ReadXML(*document.FirstChildElement());
  // The counter is raised to one past the highest identifier read: 7 + 1 = 8, from 3.
  EXPECT_EQ(at3.mNextLightId, 8);

  Prototype offsets(0, BLWString(u""), BLWString(u"mod:Prototypes/t.zqp"), false);
  // Offsets are written as whole numbers cut towards zero: 1.9 becomes 1 and -1.9 becomes -1,
  // where rounding would give 2 and -2.
  offsets.AddLight(nullptr)->offset = {1.9f, -1.9f, 0.0f, 1.0f};
  EXPECT_NE(Written(offsets).find("offset=\"1, -1, 0\""), std::string::npos);
}

TEST_F(Prototypes, WriterOrderAndOptionalItems) {
  Prototype p(0, BLWString(u""), BLWString(u"mod:Prototypes/w.zqp"), false);
  // A fresh record leaves out the optional items, so their absence from a file has to read back as
  // the default.
  std::string text = Written(p);
  EXPECT_EQ(text.find("DirtSpotTexture"), std::string::npos);
  EXPECT_EQ(text.find("isparticle"), std::string::npos);
  EXPECT_EQ(text.find("Explosion"), std::string::npos);
  EXPECT_EQ(text.find("contvol"), std::string::npos);
  EXPECT_NE(text.find("Version=\"258\""), std::string::npos);
  EXPECT_NE(text.find("SpecExp=\"10.0000\""), std::string::npos);
  const size_t children = text.find("<Children");
  const size_t animations = text.find("<animations");
  const size_t lights = text.find("<lights");
  // The order of the sections in the file is children, animations, lights.
  EXPECT_LT(children, animations);
  EXPECT_LT(animations, lights);

  p.mDirtSpotTexture = u"dirt.tga";
  p.mContainerVolume = std::make_unique<PrototypeContainerVolume>();
  // The centre alone is set. The rotation starts as the identity, so its middle element has to
  // come back as 1.
  p.mContainerVolume->mCenter = {1.25f, 0, 0};
  p.mReferencePoints.push_back({4, {1, 2, 3}});
  auto back = RoundTrip(p);
  EXPECT_EQ(back->mDirtSpotTexture, BLWString(u"dirt.tga"));
  ASSERT_NE(back->mContainerVolume, nullptr);
  EXPECT_FLOAT_EQ(back->mContainerVolume->mRotation.m[4], 1.0f);
  ASSERT_EQ(back->mReferencePoints.size(), 1u);
  EXPECT_EQ(back->mReferencePoints[0].mId, 4);
  EXPECT_FLOAT_EQ(back->mReferencePoints[0].mPosition.z, 3.0f);
  // A file without the texture gives none even to a record that held one.
  auto fresh = Read(PrototypeRoot(""));
  EXPECT_TRUE(fresh->mDirtSpotTexture.IsEmpty());
}

// ---- Children ----

TEST_F(Prototypes, ChildRecordsReadAndWrite) {
  PrototypeChild child;
  // The text form keeps one decimal of a position, so 1.26 comes back as 1.3 and 2.04 as 2.0.
  child.mPosition = {1.26f, 0.0f, 2.04f, 1.0f};
  child.mFileName = u"mod:Prototypes/Objects/Street/bench_seat.zqp";
  BLXmlElement parent("Children");
  BLXmlElement* written = child.WriteXML(parent);
  // The reader returns a new object that the caller owns, or null, so the result goes straight
  // into a unique_ptr.
  std::unique_ptr<PrototypeChild> back(CreateChildFromXML(*written));
  ASSERT_NE(back, nullptr);
  EXPECT_FLOAT_EQ(back->mPosition.x, 1.3f);
  EXPECT_FLOAT_EQ(back->mPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(back->mPosition.z, 2.0f);
  EXPECT_EQ(back->mBurnStatus, 7);

  auto readChild = [](const std::string& xml) {
    BLXmlDocument document;
    EXPECT_TRUE(document.LoadBytes(xml.data(), xml.size()));
    return std::unique_ptr<PrototypeChild>(CreateChildFromXML(*document.FirstChildElement()));
  };
  // When both forms of a rotation are present, the angles win. The matrix given here would double
  // every axis, so using it would fail the comparison.
  auto euler = readChild("<Child RotX=\"90\" Rotation=\"2 0 0 0 2 0 0 0 2\" />");
  const eng::Mat3 expected = eng::EulerToMatrix(eng::Vec3{90.0f, 0.0f, 0.0f});
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(euler->mRotation.m[i], expected.m[i], 1e-5f);
  // Without angles the matrix is taken as it stands. A burn status of 0 reads as 7, the same value
  // a child without one gets.
  auto matrix = readChild("<Child Rotation=\"0 1 0 -1 0 0 0 0 1\" BurnStatus=\"0\" NoAnimation=\"1\" />");
  EXPECT_FLOAT_EQ(matrix->mRotation.m[1], 1.0f);
  EXPECT_EQ(matrix->mBurnStatus, 7);
  EXPECT_TRUE(matrix->mNoAnimation);

  PrototypeChild::ResetNextId(20);
  // Reading an identifier raises the static counter past it, to 501, and it stays there although
  // the child is destroyed at once. That way a child added later cannot repeat the identifier.
  readChild("<Child ID=\"500\" />");
  EXPECT_EQ(PrototypeChild::PeekNextId(), 501);
  Prototype owner(0, BLWString(u""), BLWString(u"mod:o.zqp"), false);
  EXPECT_EQ(owner.AddChild(nullptr)->mId, 501);

  // The obsolete type still yields a door and keeps its number, with a message in the console.
  auto obsolete = readChild("<Child Type=\"1\" Filename=\"mod:old.zqp\" />");
  ASSERT_NE(dynamic_cast<EPrototypeDoor*>(obsolete.get()), nullptr);
  EXPECT_EQ(obsolete->mType, 1);
  EXPECT_TRUE(Logged("?prototype mod:old.zqp with obsolete type 1"));
  // A type the reader does not know gives null, so callers have to check the result before using
  // it.
  EXPECT_EQ(readChild("<Child Type=\"5\" />"), nullptr);
  EXPECT_NE(dynamic_cast<PrototypeVehicleWheel*>(readChild("<Child Type=\"2\" />").get()), nullptr);
}

TEST_F(Prototypes, DoorAndWheelKeepTheirValues) {
  EPrototypeDoor door;
  // The type is set by hand because it is written to the file, and the reader picks the class to
  // create from it.
  door.mType = PCT_DOOR;
  door.mAxis = {0.0f, 0.5f, 0.5f, 1.0f};
  door.mOpenSound = "door_open.wav";
  door.mActionType = 17;
  door.mEntrance = true;
  PrototypeVehicleWheel wheel;
  wheel.mType = PCT_WHEEL;
  wheel.mSteering = true;
  BLXmlElement parent("Children");
  // WriteXML returns the element it added to the parent, which is exactly what the reader expects.
  std::unique_ptr<PrototypeChild> doorBack(CreateChildFromXML(*door.WriteXML(parent)));
  std::unique_ptr<PrototypeChild> wheelBack(CreateChildFromXML(*wheel.WriteXML(parent)));
  auto* d = dynamic_cast<EPrototypeDoor*>(doorBack.get());
  ASSERT_NE(d, nullptr);
  EXPECT_FLOAT_EQ(d->mAxis.y, 0.5f);  // decimals survive a save
  EXPECT_FLOAT_EQ(d->mAxis.z, 0.5f);
  EXPECT_EQ(d->mOpenSound, "door_open.wav");
  EXPECT_EQ(d->mActionType, 17);
  EXPECT_TRUE(d->mEntrance);
  auto* w = dynamic_cast<PrototypeVehicleWheel*>(wheelBack.get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->mSteering);
}

TEST_F(Prototypes, TypedFormKeepsFullPrecision) {
  EPrototypeDoor door;
  door.mType = PCT_DOOR;
  door.mId = 40;
  door.mPosition = {1.26f, 0.0f, 2.04f, 1.0f};
  door.mAxis = {0.0f, 0.5f, 0.5f, 1.0f};
  door.mName = u"front";
  door.mCloseSound = "close.wav";
  PrototypeVehicleWheel wheel;
  wheel.mType = PCT_WHEEL;
  wheel.mSteering = true;
  BLBinaryXmlElement parent("Children");
  std::unique_ptr<PrototypeChild> doorBack(CreateChildFromBinaryXML(*door.WriteBinaryXML(parent)));
  std::unique_ptr<PrototypeChild> wheelBack(CreateChildFromBinaryXML(*wheel.WriteBinaryXML(parent)));
  auto* d = dynamic_cast<EPrototypeDoor*>(doorBack.get());
  ASSERT_NE(d, nullptr);
  // The comparison is exact: the typed form stores the float itself, where the text form would
  // give 1.3.
  EXPECT_EQ(d->mPosition.x, 1.26f);
  EXPECT_EQ(d->mPosition.z, 2.04f);
  EXPECT_EQ(d->mAxis.y, 0.5f);
  EXPECT_EQ(d->mId, 40);
  EXPECT_EQ(d->mName, BLWString(u"front"));
  EXPECT_EQ(d->mCloseSound, "close.wav");
  EXPECT_EQ(d->mBurnStatus, 7);
  auto* w = dynamic_cast<PrototypeVehicleWheel*>(wheelBack.get());
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->mSteering);

  BLBinaryXmlElement euler("Child");
  // The typed reader follows the same rules as the text reader: an unknown type gives null and
  // angles win over the matrix.
  euler.SetIntAttribute("Type", 5);
  EXPECT_EQ(CreateChildFromBinaryXML(euler), nullptr);
  euler.SetIntAttribute("Type", 0);
  euler.SetFloatAttribute("RotX", 90.0f);
  euler.SetAttribute("Rotation", "2 0 0 0 2 0 0 0 2");
  std::unique_ptr<PrototypeChild> rotated(CreateChildFromBinaryXML(euler));
  const eng::Mat3 expected = eng::EulerToMatrix(eng::Vec3{90.0f, 0.0f, 0.0f});
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rotated->mRotation.m[i], expected.m[i], 1e-5f);

  // Fire children: two small effects in order, no large one, values unrounded.
  FireChildData::ResetNextId(12);
  auto* data = new FireChildData(BLWString(u"two"), {1.234f, 0, 0, 1}, 5.0f, 50.0f, "Wood");
  data->AddSmallFireEffect("first", {1, 0, 0, 1}, {0, 0, 0, 1});
  data->AddSmallFireEffect("second", {2, 0, 0, 1}, {0, 0, 0, 1});
  PrototypeFireChild holder(data);
  BLBinaryXmlElement fireParent("Children");
  holder.WriteBinaryXML(fireParent);
  PrototypeFireChild back;
  back.FromBinaryXML(*fireParent.FirstChildElement("FireChild"));
  ASSERT_NE(back.GetData(), nullptr);
  EXPECT_EQ(back.GetData()->mId, 12);
  EXPECT_EQ(back.GetData()->mPosition.x, 1.234f);
  const auto& smalls = back.GetData()->GetSmallFires();
  ASSERT_EQ(smalls.GetCount(), 2);
  EXPECT_EQ(smalls.GetHead()->mValue->mName, "first");
  EXPECT_EQ(smalls.GetHead()->GetNext()->mValue->mName, "second");
  EXPECT_EQ(back.GetData()->GetLargeFires().GetCount(), 0);

  // The older attribute form in the typed file: effects only with a name.
  BLBinaryXmlElement old("FireChild");
  // The small effect has a name and gets its position from the attributes with the S prefix. The
  // large one has an empty name and is left out.
  old.SetAttribute("SmallFire", "fire_small");
  old.SetAttribute("LargeFire", "");
  old.SetFloatAttribute("SPosZ", 7.0f);
  PrototypeFireChild oldBack;
  oldBack.FromBinaryXML(old);
  ASSERT_EQ(oldBack.GetData()->GetSmallFires().GetCount(), 1);
  EXPECT_EQ(oldBack.GetData()->GetSmallFires().GetHead()->mValue->mPosition.z, 7.0f);
  EXPECT_EQ(oldBack.GetData()->GetLargeFires().GetCount(), 0);
}

// ---- Fire children ----

TEST_F(Prototypes, FireChildForms) {
  // In the older form the effects are attributes of the fire child itself, with S and L prefixes
  // for the position and rotation of the small and the large one. Angles are stored as read, so 90
  // stays 90.
  auto old = Read(PrototypeRoot("", "<FireChild Name=\"f\" SmallFire=\"fire_small\" SPosZ=\"5\" LargeFire=\"fire_large\" "
                           "LRotX=\"90\" ID=\"0\" />"));
  ASSERT_EQ(old->mFireChildren.size(), 1u);
  const FireChildData* data = old->mFireChildren[0]->GetData();
  // Unlike a light, a fire child keeps an identifier of 0.
  EXPECT_EQ(data->mId, 0);
  ASSERT_EQ(data->GetSmallFires().GetCount(), 1);
  EXPECT_EQ(data->GetSmallFires().GetHead()->mValue->mName, "fire_small");
  EXPECT_FLOAT_EQ(data->GetSmallFires().GetHead()->mValue->mPosition.z, 5.0f);
  EXPECT_FLOAT_EQ(data->GetLargeFires().GetHead()->mValue->mRotation.x, 90.0f);
  EXPECT_FLOAT_EQ(data->mRayRadius, 10.0f);  // no smut patch

  // Two small effects in order; the writer writes the current form, never the old one.
  Prototype p(0, BLWString(u""), BLWString(u"mod:Prototypes/two.zqp"), false);
  auto* two = new FireChildData(BLWString(u"two"), {0, 0, 0, 1}, 5.0f, 50.0f, "Wood");
  two->AddSmallFireEffect("first", {1, 0, 0, 1}, {0, 0, 0, 1});
  two->AddSmallFireEffect("second", {2, 0, 0, 1}, {0, 0, 0, 1});
  // The prototype takes over the record, which is still read through `two` at the end of the test
  // to compare identifiers.
  p.AddFireChild(two);
  const std::string text = Written(p);
  EXPECT_EQ(text.find("SPosX"), std::string::npos);
  auto back = RoundTrip(p);
  const auto& smalls = back->mFireChildren[0]->GetData()->GetSmallFires();
  // The order matters as well as the number, since the list is walked from its head.
  ASSERT_EQ(smalls.GetCount(), 2);
  EXPECT_EQ(smalls.GetHead()->mValue->mName, "first");
  EXPECT_EQ(smalls.GetHead()->GetNext()->mValue->mName, "second");
  EXPECT_EQ(back->mFireChildren[0]->GetData()->GetLargeFires().GetCount(), 0);
  EXPECT_EQ(back->FindFireChild(two->mId), back->mFireChildren[0]->GetData());
}

TEST_F(Prototypes, FireChildIdsAndRayRadius) {
  // Ten is the lower bound of the radius: 4 is raised to 10, 25 stays, and without a smut patch it
  // is 10.
  const std::vector<std::pair<std::string, float>> radii = {
      {"<Smutpatch rayradius=\"4\" />", 10.0f}, {"<Smutpatch rayradius=\"25\" />", 25.0f}, {"", 10.0f}};
  for (const auto& [smut, expected] : radii) {
    auto p = Read(PrototypeRoot("", "<FireChild ID=\"3\">" + smut + "</FireChild>"));
    EXPECT_FLOAT_EQ(p->mFireChildren[0]->GetData()->mRayRadius, expected) << smut;
  }
  FireChildData::ResetNextId(12);
  // An identifier of -1 and a missing one both draw from the counter, giving 12 and 13. The
  // explicit 50 is kept and moves the counter to 51, although fewer identifiers were drawn.
  auto drawn = Read(PrototypeRoot("", "<FireChild ID=\"-1\" /><FireChild /><FireChild ID=\"50\" />"));
  EXPECT_EQ(drawn->mFireChildren[0]->GetData()->mId, 12);
  EXPECT_EQ(drawn->mFireChildren[1]->GetData()->mId, 13);
  EXPECT_EQ(drawn->mFireChildren[2]->GetData()->mId, 50);
  EXPECT_EQ(FireChildData::PeekNextId(), 51);
}

// Child and fire-child identifiers near the top of the range: reading them never steps either
// counter past INT32_MAX, and a counter at the top hands that value out again. A fire child
// read takes one identifier before its own is read.
TEST_F(Prototypes, ChildIdsAtTheTopOfTheRangeKeepTheCountersInRange) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  struct Counter {
    int32_t next;   // after the read
    int32_t taken;  // the identifier a new record takes then
    int32_t after;  // after that
  };
  // In the second case the value after the one read would overflow, so the child counter stays at
  // 20 and hands out 20, then stands at 21. The fire counter is one ahead because the read itself
  // drew 20. In the first case one past the identifier read is still the top value, and from there
  // the counter no longer moves, so the same value can be given out twice.
  const struct Case {
    const char* what;
    int32_t start;   // both counters before the read
    int32_t readId;  // the identifier in the file
    Counter child, fire;
  } cases[] = {
      {"below the top", 20, kTop - 1, {kTop, kTop, kTop}, {kTop, kTop, kTop}},
      {"at the top", 20, kTop, {20, 20, 21}, {21, 21, 22}},
      {"at the top with the counter there", kTop, kTop, {kTop, kTop, kTop}, {kTop, kTop, kTop}},
      {"below the counter", 30, 5, {30, 30, 31}, {31, 31, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrototypeChild::ResetNextId(c.start);
    FireChildData::ResetNextId(c.start);
    const std::string id = std::to_string(c.readId);
    // Both records carry the same identifier. That is no clash, as children and fire children are
    // numbered by separate counters.
    auto p = Read(PrototypeRoot("", "<Child Type=\"0\" ID=\"" + id + "\" /><FireChild ID=\"" + id + "\" />"));
    ASSERT_EQ(p->mChildren.size(), 1u);
    ASSERT_EQ(p->mFireChildren.size(), 1u);
    EXPECT_EQ(p->mChildren[0]->mId, c.readId);
    EXPECT_EQ(p->mFireChildren[0]->GetData()->mId, c.readId);
    EXPECT_EQ(PrototypeChild::PeekNextId(), c.child.next);
    EXPECT_EQ(FireChildData::PeekNextId(), c.fire.next);
    EXPECT_EQ(p->AddChild(nullptr)->mId, c.child.taken);
    // The temporary takes its identifier in the constructor, so it moves the counter just as a
    // kept record does.
    EXPECT_EQ(FireChildData(u"x", eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 2.0f, "").GetId(), c.fire.taken);
    EXPECT_EQ(PrototypeChild::PeekNextId(), c.child.after);
    EXPECT_EQ(FireChildData::PeekNextId(), c.fire.after);
  }
}

TEST_F(Prototypes, SmutFileNames) {
  // The part after the last dot of the last path component is replaced, or the extension is
  // appended if there is no dot. Dots in directory names do not count, whether the separator is a
  // slash or a backslash: dir.x\a.b.c becomes dir.x\a.b.smu.
  const std::vector<std::pair<const char16_t*, const char16_t*>> names = {
      {u"mod:Prototypes/Houses/Town/house01.zqp", u"mod:Prototypes/Houses/Town/house01.smu"},
      {u"mod:Proto.types/a.b/name.zqp", u"mod:Proto.types/a.b/name.smu"},
      // A dot inside the file name keeps what follows it: "house.v2" and "house" stay apart.
      {u"mod:Prototypes/Houses/house.v2.zqp", u"mod:Prototypes/Houses/house.v2.smu"},
      {u"mod:Prototypes/Houses/house.zqp", u"mod:Prototypes/Houses/house.smu"},
      {u"mod:dir.x\\a.b.c", u"mod:dir.x\\a.b.smu"},
      {u"mod:dir.x/trailing.", u"mod:dir.x/trailing.smu"},
      {u"name.zqp", u"name.smu"},
      {u"mod:dir/noext", u"mod:dir/noext.smu"}};
  for (const auto& [from, to] : names) EXPECT_EQ(SmutFileName(BLWString(from)), BLWString(to)) << BLWString(from).ToNarrow().GetText();
}

TEST_F(Prototypes, SmutGridsRoundTripAndBadGridsAreRefused) {
  Prototype house(2, BLWString(u"Town"), BLWString(u"mod:Prototypes/Houses/Town/house01.zqp"), true);
  ASSERT_EQ(house.mFireChildren.size(), 2u);
  const FireChildData* front = house.mFireChildren[0]->GetData();
  ASSERT_NE(front->GetSmutGrid(), nullptr);
  // Four by three points, so the loops below compare 12 of them.
  EXPECT_EQ(front->GetSmutGridWidth(), 4);
  EXPECT_EQ(front->GetSmutGridHeight(), 3);
  EXPECT_FLOAT_EQ(front->GetSmutGrid()[5].position.y, -500.0f);
  EXPECT_FLOAT_EQ(front->GetSmutGrid()[5].normal.y, -1.0f);
  // A fire child without a patch has no grid, so code that walks the grids has to test for null.
  EXPECT_EQ(house.mFireChildren[1]->GetData()->GetSmutGrid(), nullptr);

  // Saved elsewhere and read back: the same grid.
  Prototype copy(house);
  // Saving goes by the file name in the record, so changing it makes the copy write its own pair
  // of files.
  copy.mFileName = u"mod:Prototypes/Houses/Town/copy.zqp";
  // Writing through "mod:" goes into the data tree.
  fs::create_directories(data_ / "Prototypes" / "Houses" / "Town");
  ASSERT_TRUE(copy.Save());
  // The file holds the bare points: 12 of 40 bytes each, 480 in all. Width and height are
  // therefore not in it and have to come from the XML.
  EXPECT_EQ(fs::file_size(data_ / "Prototypes" / "Houses" / "Town" / "copy.smu"), 12u * 40u);
  Prototype reread(2, BLWString(u"Town"), BLWString(u"mod:Prototypes/Houses/Town/copy.zqp"), true);
  ASSERT_NE(reread.mFireChildren[0]->GetData()->GetSmutGrid(), nullptr);
  for (int i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(reread.mFireChildren[0]->GetData()->GetSmutGrid()[i].position.x,
                    front->GetSmutGrid()[i].position.x);
    EXPECT_FLOAT_EQ(reread.mFireChildren[0]->GetData()->GetSmutGrid()[i].v, front->GetSmutGrid()[i].v);
  }

  // Oversized and negative grids are refused with a warning; a short file fills what it has.
  WriteBytes(media_ / "Prototypes" / "bad.smu", std::string(40 * 3, '\0'));
  // The product of -2 and -3 is a positive 6, so the sign has to be checked for each side and not
  // for the product. The other two ask for 70000 and 90000 points.
  for (const char* size : {"width=\"70000\" height=\"1\"", "width=\"-2\" height=\"-3\"", "width=\"300\" height=\"300\""}) {
    // Without clearing, the warning of an earlier size would satisfy the check for the next one.
    console_.Clear();
    auto bad = Read(PrototypeRoot("", "<FireChild ID=\"9\"><Smutpatch " + std::string(size) + " /></FireChild>"), u"mod:Prototypes/bad.zqp");
    EXPECT_EQ(bad->mFireChildren[0]->GetData()->GetSmutGrid(), nullptr) << size;
    EXPECT_TRUE(Logged("!Smut patch")) << size;
  }
  // Sixteen points would need 640 bytes and the file has 120. The grid is still made with its
  // stated width.
  auto shortFile = Read(PrototypeRoot("", "<FireChild ID=\"9\"><Smutpatch width=\"4\" height=\"4\" /></FireChild>"),
                        u"mod:Prototypes/bad.zqp");
  EXPECT_EQ(shortFile->mFireChildren[0]->GetData()->GetSmutGridWidth(), 4);

  // Without grids the file of a prototype is emptied.
  Prototype noGrid(0, BLWString(u""), BLWString(u"mod:Prototypes/nogrid.zqp"), false);
  // The fire child has no grid, so there is nothing to write, yet saving still creates the file
  // with a length of 0.
  noGrid.AddFireChild(new FireChildData(BLWString(u"f"), {0, 0, 0, 1}, 1.0f, 2.0f, "Wood"));
  ASSERT_TRUE(noGrid.Save());
  ASSERT_TRUE(fs::exists(data_ / "Prototypes" / "nogrid.smu"));
  EXPECT_EQ(fs::file_size(data_ / "Prototypes" / "nogrid.smu"), 0u);
}

// ---- The bundled prototypes ----

TEST_F(Prototypes, BundledPrototypesReadWriteAndReadBackEqual) {
  struct Case {
    const char16_t* file;
    int kind;
    // Null skips the checks of fire children; it does not claim that the prototype has none.
    const char* material;  // of the first fire child, or null
    size_t lights;
  };
  const std::vector<Case> cases = {
      {u"mod:Prototypes/Objects/Street/bench_seat.zqp", 0, nullptr, 0},
      {u"mod:Prototypes/Objects/Street/trashcan.zqp", 0, "Plastic", 0},
      {u"mod:Prototypes/Objects/Street/gastank.zqp", 0, "GasTank", 0},
      {u"mod:Prototypes/Objects/Street/hydrant.zqp", 0, nullptr, 0},
      {u"mod:Prototypes/Objects/Trees/tree01.zqp", 0, "Plant", 0},
      {u"mod:Prototypes/Objects/Dummy/missing.zqp", 0, nullptr, 0},
      {u"mod:Prototypes/Objects/Dummy/houselight.zqp", 0, nullptr, 1},
      {u"mod:Prototypes/Objects/Dummy/houselight2.zqp", 0, nullptr, 1},
      {u"mod:Prototypes/Objects/Dummy/arealight.zqp", 0, nullptr, 1},
      {u"mod:Prototypes/Houses/Town/house01.zqp", 2, "House", 0},
      {u"mod:Prototypes/Houses/Dummy/missing.zqp", 2, nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::string name = BLWString(c.file).ToNarrow().GetText();
    Prototype read(c.kind, BLWString(u""), BLWString(c.file), true);
    // The constructor is given no name, so one that is not empty shows that the file was found and
    // read.
    EXPECT_FALSE(read.mName.IsEmpty()) << name;
    EXPECT_EQ(read.mLights.size(), c.lights) << name;
    if (c.material != nullptr) {
      ASSERT_FALSE(read.mFireChildren.empty()) << name;
      EXPECT_EQ(read.mFireChildren[0]->GetData()->mMaterialName, c.material) << name;
      // The head of the list is used directly, so a prototype listed with a material must have at
      // least one small effect.
      EXPECT_EQ(read.mFireChildren[0]->GetData()->GetSmallFires().GetHead()->mValue->mName, "fire_small") << name;
    }
    // The round trip keeps the original file name, so the house finds its smut grid again.
    auto back = RoundTrip(read);
    // Names the prototype in failures reported from inside the comparison helper, which does not
    // know it.
    SCOPED_TRACE(name);
    ExpectSameStored(read, *back);
  }
  // The stored emitter is reduced to the bare effect name for a real file as well.
  Prototype gastank(0, BLWString(u""), BLWString(u"mod:Prototypes/Objects/Street/gastank.zqp"), true);
  EXPECT_EQ(gastank.GetExplosionEffectName(), BLWString(u"explosioncar01"));
}

}  // namespace
