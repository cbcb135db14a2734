// The actor base: kinds, casts, box geometry, the approach point, the debug box, replication
// states, and the three stored forms (map-stream record, archive form, network delta).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/support/temp_tree.h"

namespace {

using scenetest::FakeActor;
using scenetest::FakeObject;

// --- Kinds, casts, names ----------------------------------------------------------------------

TEST(ActorKinds, DisplayNamesAndCasts) {
  // The cast column is a pointer to a member function, so one table serves twice: its rows give
  // the actors to build and also the casts to try on them.
  struct Case {
    uint32_t kind;
    const char* name;
    Actor* (Actor::*cast)();
  } cases[] = {
      {AK_OBJECT, "Object", &Actor::AsObject},
      {AK_HOUSE, "House", &Actor::AsHouse},
      {AK_VEHICLE, "Vehicle", &Actor::AsVehicle},
      {AK_PERSON, "Person", &Actor::AsPerson},
      {AK_LIQUID, "Liquid", &Actor::AsLiquid},
      {AK_VIRTUAL_OBJECT, "Virtual object", &Actor::AsVirtualObject},
      {AK_FIRE_OBJECT, "Fire object", &Actor::AsFireObject},
      {AK_PATH, "Path", &Actor::AsPath},
      {AK_FORCE_FIELD, "Force field", &Actor::AsForceField},
      {AK_FORCE_VOLUME, "Force volume", &Actor::AsForceVolume},
      {AK_TRIGGER, "Trigger", &Actor::AsTrigger},
      {AK_STREET, "Street", &Actor::AsStreet},
      {AK_OPEN_HOUSE, "Open house", &Actor::AsOpenHouse},
      {AK_SPAWN_POINT, "Spawn", &Actor::AsSpawnPoint},
      {AK_DETAIL_POLYGON, "Detailpoly", &Actor::AsDetailPolygon},
      {AK_WAITING_POINT, "Waitpoint", &Actor::AsWaitingPoint},
      {AK_AMBIENT_POLYGON, "Ambientpoly", &Actor::AsAmbientPolygon},
      {AK_BRIDGE_INSTALL_POINT, "Brigdeinstall", &Actor::AsBridgeInstallPoint},
      {AK_STOPPING_POINT, "Stoppingpoint", &Actor::AsStoppingPoint},
      {AK_DECAL, "Decal", &Actor::AsDecal},
      {AK_START_ENTRY_POINT, "StartEntrypoint", &Actor::AsStartEntryPoint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(GetActorKindName(c.kind), c.name);
    Actor actor(c.kind);
    // Runs the table against itself: with 21 rows, 441 pairs are checked. A cast must answer an
    // actor on the diagonal, where its kind is the actor's own, and null elsewhere, so a cast that
    // tests the wrong kind fails in two places.
    for (const Case& cast : cases) EXPECT_EQ((actor.*cast.cast)() != nullptr, cast.kind == c.kind);
  }
  EXPECT_STREQ(GetActorKindName(AK_UNKNOWN), "Unknown actor type");
  // Kinds can be or-ed together as bits, but the name is looked up for one exact kind: a mask of
  // two known kinds has no name.
  EXPECT_STREQ(GetActorKindName(AK_OBJECT | AK_HOUSE), "Unknown actor type");
  EXPECT_STREQ(GetActorKindName(0x400000), "Unknown actor type");
  EXPECT_EQ(Actor::AsKind(nullptr, AK_OBJECT), nullptr);
}

// A new actor already carries the name "Unnamed", yet the change flag starts false. SetName raises
// the flag and ClearChanges lowers it without touching the name.
TEST(ActorKinds, ConstructionNamesAndChanges) {
  Actor actor(AK_TRIGGER);
  EXPECT_EQ(actor.GetId(), -1);
  EXPECT_STREQ(actor.GetName().GetText(), "Unnamed");
  EXPECT_TRUE(actor.IsBoxEmpty());
  EXPECT_EQ(actor.mSyncState, NSS_ALWAYS);
  for (int32_t extra : actor.mExtraIDs) EXPECT_EQ(extra, -1);
  EXPECT_FALSE(actor.mNameChanged);
  actor.SetName(u"Tor \u00DF");
  EXPECT_TRUE(actor.mNameChanged);
  EXPECT_STREQ(actor.GetName().GetText(), "Tor \xDF");  // the ANSI code page
  actor.ClearChanges();
  EXPECT_FALSE(actor.mNameChanged);
  // A name set directly is what the next GetName answers, of the same length, longer, shorter,
  // with a character outside the code page or empty; of the same length differing in one ASCII
  // character or in one of the code page's upper half; with a surrogate pair (one '?').
  for (const char16_t* name : {u"Tor A", u"Tor B", u"Tor \u00C4", u"Tor \u00D6", u"Torhaus 2", u"T", u"T\u4E00",
                               u"T\U0001F600x", u"T?x", u""}) {
    // Writing mName goes around SetName, so GetName gets no notice of the change and has to find
    // it out itself. The order of the names matters: neighbours in the list share a length or a
    // prefix, where a stale narrow text would be easiest to miss.
    actor.mName = name;
    EXPECT_STREQ(actor.GetName().GetText(), BLWString(name).ToNarrow().GetText());
    // Asked a second time with nothing changed in between, the answer must stay the same.
    EXPECT_STREQ(actor.GetName().GetText(), BLWString(name).ToNarrow().GetText());
  }
}

// --- Box and geometry ---------------------------------------------------------------------------

TEST(ActorGeometry, BoxGrowthRadiiAndDistances) {
  Actor a(AK_OBJECT);
  // The first point put into an empty box becomes both corners. The box is then no longer empty,
  // though it has no size, hence the radius 0.
  a.ExtendBox(10, 20, 30);
  EXPECT_FALSE(a.IsBoxEmpty());
  EXPECT_EQ(a.GetBoxMin().x, 10.0f);
  EXPECT_EQ(a.GetBoxMax().z, 30.0f);
  EXPECT_EQ(a.GetRadius(), 0.0f);
  // Per axis: a new minimum, else a new maximum.
  a.ExtendBoxByBox({0, 30, 30}, {16, 28, 30});
  EXPECT_EQ(a.GetBoxMin().x, 0.0f);
  EXPECT_EQ(a.GetBoxMax().x, 16.0f);
  // The y range was 20..20 and the box passed in has its y corners the wrong way round, 30 and 28.
  // Its 30 pushes the maximum out and its 28 falls inside, so the result is 20..30 and not an
  // inverted range.
  EXPECT_EQ(a.GetBoxMin().y, 20.0f);
  EXPECT_EQ(a.GetBoxMax().y, 30.0f);
  // The 2D radius is half the diagonal of the ground rectangle: 16 by 10 gives half sides of 8 and
  // 5, so about 9.43.
  EXPECT_FLOAT_EQ(a.GetRadius2D(), std::sqrt(8.0f * 8.0f + 5.0f * 5.0f));
  // Of this point only z = 0 lies outside the box. The height grows from 30..30 to 0..30, which
  // adds the half side 15 to the 3D radius: the root of 64 + 25 + 225, about 17.72.
  a.ExtendBoxByVector({0, 20, 0});
  EXPECT_FLOAT_EQ(a.GetRadius(), std::sqrt(8.0f * 8.0f + 5.0f * 5.0f + 15.0f * 15.0f));
  const eng::Vec4 centre = a.GetCenter();
  EXPECT_EQ(centre.x, 8.0f);
  EXPECT_EQ(centre.y, 25.0f);
  EXPECT_EQ(centre.z, 15.0f);
  EXPECT_EQ(centre.w, 1.0f);

  Actor b(AK_OBJECT);
  b.SetBox({100, 20, 0}, {106, 28, 0});  // centre (103, 24), 2D radius 5
  EXPECT_FLOAT_EQ(b.GetRadius2D(), 5.0f);
  // The point is 20 away from the centre (103, 24); less the radius 5 that leaves 15.
  EXPECT_FLOAT_EQ(b.GetEdgeDistance2DToXY(103, 44), 15.0f);
  // A point within the circle gives a negative distance, here the whole radius because it is the
  // centre itself. Its height of 900 does not count.
  EXPECT_FLOAT_EQ(b.GetEdgeDistance2DToPoint({103, 24, 900}), -5.0f);
  // Between two actors both radii come off: the centres (8, 25) and (103, 24) lie 95 and 1 apart.
  EXPECT_FLOAT_EQ(a.GetEdgeDistance2D(b), std::hypot(95.0f, 1.0f) - a.GetRadius2D() - 5.0f);
  // Clearing sets the empty flag and also puts the corners back to zero, so no old size stays
  // readable.
  a.ClearBox();
  EXPECT_TRUE(a.IsBoxEmpty());
  EXPECT_EQ(a.GetBoxMax().x, 0.0f);
}

// The approach point lies on the line from this actor's centre to the other's, as far out as both
// 2D radii together. The other boxes here are 2 by 2 on the ground, so their radius is the root of
// 2 and the full step is about 6.41.
TEST(ActorGeometry, ApproachPoint) {
  Actor self(AK_HOUSE);
  self.SetBox({-3, -4, 0}, {3, 4, 10});  // 2D radius 5, centre (0, 0, 5)
  struct Case {
    const char* name;
    eng::Vec3 otherMin, otherMax;
    eng::Vec3 expected;
  } cases[] = {
      {"coinciding centres go along +x", {-1, -1, 0}, {1, 1, 10}, {5 + std::sqrt(2.0f), 0, 5}},
      {"along +y", {-1, 99, 0}, {1, 101, 10}, {0, 5 + std::sqrt(2.0f), 5}},
      // The direction is normalised in 3D, so a height difference shortens the step; z stays.
      {"along -x from below", {-201, -1, -50}, {-199, 1, -50},
       {-(5 + std::sqrt(2.0f)) * 200.0f / std::hypot(200.0f, 55.0f), 0, 5}},
  };
  // In the row from below, the way to the other centre is (-200, 0, -55), about 207.4 long. The
  // step of 6.41 shrinks by 200 / 207.4 to about 6.19 in x. Coinciding centres have no direction
  // to normalise, which is why that row expects the fixed +x.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Actor other(AK_PERSON);
    other.SetBox(c.otherMin, c.otherMax);
    eng::Vec4 out;
    const eng::Vec4 answer = self.GetApproachPoint(out, &other, 0, nullptr);
    EXPECT_NEAR(out.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(out.y, c.expected.y, 1e-4f);
    EXPECT_NEAR(out.z, c.expected.z, 1e-4f);
    // The point comes back both through the out parameter and as the return value.
    EXPECT_EQ(answer.x, out.x);
  }
  // Without another actor there is nothing to step towards, and the answer is this actor's own
  // centre with no radius added.
  eng::Vec4 out;
  self.GetApproachPoint(out, nullptr, 0, nullptr);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.z, 5.0f);
}

TEST(ActorGeometry, DebugBoxColourAndEmptyBox) {
  // Stands in for the real drawer and records the calls. A Vec4 holds a mixed sample of the
  // arguments: the minimum's x, the maximum's y, the upper half of the colour and the line width
  // in w.
  struct Drawer : ActorBoxDrawer {
    void DrawBox(const eng::Vec3& min, const eng::Vec3& max, uint32_t colour, float width) override {
      boxes.push_back({min.x, max.y, static_cast<float>(colour >> 16), width});
      colours.push_back(colour);
    }
    std::vector<eng::Vec4> boxes;
    std::vector<uint32_t> colours;
  } drawer;
  SetActorBoxDrawer(&drawer);
  Actor actor(AK_DECAL);
  actor.DrawBoundingBox(255, 0, 0);
  EXPECT_TRUE(drawer.colours.empty());  // an empty box draws nothing
  actor.SetBox({1, 2, 3}, {4, 5, 6});
  actor.DrawBoundingBox(0x12, 0x34, 0x56);
  // The drawer is set for all actors and lives on this function's stack, so it has to be taken out
  // before the test returns, or later drawing would go through a dangling pointer.
  SetActorBoxDrawer(nullptr);
  actor.DrawBoundingBox(1, 2, 3);  // the default draws nothing
  // Three calls were made and one arrived: neither the empty box nor the call after the reset
  // reached this drawer.
  ASSERT_EQ(drawer.colours.size(), 1u);
  // The three channels are packed as red, green, blue from the high end, below an opaque alpha of
  // 0xFF.
  EXPECT_EQ(drawer.colours[0], 0xFF123456u);
  EXPECT_EQ(drawer.boxes[0].x, 1.0f);
  EXPECT_EQ(drawer.boxes[0].y, 5.0f);
  EXPECT_EQ(drawer.boxes[0].w, 1.0f);
}

// The first argument is a bit index: the bit is set when the actor's ground rectangle lies wholly
// inside the area and cleared when it does not. Bits of other indices stay as they were.
TEST(ActorGeometry, PlayerAreaBit) {
  Actor actor(AK_VEHICLE);
  actor.SetBox({-10, -10, 0}, {10, 10, 5});
  // The area has no height, while the actor reaches up to z = 5 and still counts as inside: z
  // takes no part in the test.
  const eng::Vec3 areaMin{-4000, -4000, 0};
  const eng::Vec3 areaMax{4000, 4000, 0};
  actor.UpdatePlayerBoxBit(2, areaMin, areaMax);
  // Index 2 gives 1 << 2 = 4; index 0 then adds 1 to make 5.
  EXPECT_EQ(actor.mPlayerAreaBits, 4u);
  actor.UpdatePlayerBoxBit(0, {-10, -10, 0}, {10, 10, 0});  // touching edges count as inside
  EXPECT_EQ(actor.mPlayerAreaBits, 5u);
  actor.UpdatePlayerBoxBit(2, {0, -4000, 0}, {4000, 4000, 0});  // only overlapping: cleared
  EXPECT_EQ(actor.mPlayerAreaBits, 1u);
  // The area starts at y = -9 and the actor at -10, so one unit sticking out is enough to clear
  // bit 0.
  actor.UpdatePlayerBoxBit(0, {-4000, -9, 0}, {4000, 4000, 0});
  EXPECT_EQ(actor.mPlayerAreaBits, 0u);
}

// --- Replication states ---------------------------------------------------------------------

class ActorSync : public scenetest::SceneFixture {};

// A row sets a state, runs one operation and expects a new state and a place in the sync queue.
// The threshold states keep two things apart: MarkChanged makes an actor active, and it then stays
// queued through sendings until EndContinuousSync, after which one more sending takes it out.
TEST_F(ActorSync, TransitionsAndTheQueue) {
  enum Op { kChanged, kOnce, kEnd, kSent };
  struct Case {
    Op op;
    NetSyncState from, to;
    bool queuedBefore, queuedAfter;
  } cases[] = {
      {kChanged, NSS_IDLE, NSS_QUEUED, false, true},
      {kChanged, NSS_THRESHOLD_IDLE, NSS_THRESHOLD_ACTIVE, false, true},
      {kChanged, NSS_THRESHOLD_QUEUED, NSS_THRESHOLD_ACTIVE, true, true},
      {kChanged, NSS_NONE, NSS_NONE, false, false},
      {kChanged, NSS_ALWAYS, NSS_ALWAYS, true, true},
      {kOnce, NSS_IDLE, NSS_QUEUED, false, true},
      {kOnce, NSS_THRESHOLD_IDLE, NSS_THRESHOLD_QUEUED, false, true},
      {kOnce, NSS_THRESHOLD_ACTIVE, NSS_THRESHOLD_ACTIVE, true, true},
      {kEnd, NSS_THRESHOLD_ACTIVE, NSS_THRESHOLD_QUEUED, true, true},
      {kEnd, NSS_QUEUED, NSS_QUEUED, true, true},
      {kSent, NSS_QUEUED, NSS_IDLE, true, false},
      {kSent, NSS_THRESHOLD_QUEUED, NSS_THRESHOLD_IDLE, true, false},
      {kSent, NSS_THRESHOLD_ACTIVE, NSS_THRESHOLD_ACTIVE, true, true},
      {kSent, NSS_ALWAYS, NSS_ALWAYS, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " from " << c.from);
    Actor* actor = Add(Make(AK_FIRE_OBJECT));
    actor->mSyncState = c.from;
    // The state above was written directly, which queues nothing. State and queue must agree
    // before the operation runs, so the test puts the actor in by hand.
    if (c.queuedBefore) scene_->AddToSyncQueue(actor);
    switch (c.op) {
      case kChanged: actor->MarkChanged(); break;
      case kOnce: actor->MarkChangedOnce(); break;
      case kEnd: actor->EndContinuousSync(); break;
      case kSent: actor->OnDeltaSent(); break;
    }
    EXPECT_EQ(actor->mSyncState, c.to);
    EXPECT_EQ(actor->IsUnqueued(), !c.queuedAfter);
    EXPECT_EQ(scene_->IsInSyncQueue(actor), c.queuedAfter);
    // Marking an actor that already waits must not queue it twice.
    EXPECT_LE(scene_->GetSyncQueue().GetCount(), 1);
    // Removing an actor from the scene must also take it out of the queue; otherwise the queue
    // would keep a pointer to it and the next row would not start empty.
    scene_->RemoveActor(actor);
    EXPECT_EQ(scene_->GetSyncQueue().GetCount(), 0);
  }
}

TEST_F(ActorSync, InitialStates) {
  // InitSyncState asks an AK_OBJECT actor for its state through this virtual call. The fixed
  // NSS_IDLE makes it visible in the table whether the object was asked or the session decided.
  struct ObjectAnswer : FakeObject {
    explicit ObjectAnswer(uint32_t kind) : FakeObject(kind) {}
    NetSyncState GetObjectSyncState() const override { return NSS_IDLE; }
  };
  // Rows with the same kind differ in name or session to show which one decides. Virtual objects
  // and liquids need a real name for NSS_ALWAYS, and "Unnamed" in any case of letters or an empty
  // text is none. An object gets NSS_ALWAYS in session kind 2 but gives its own answer in kind 1
  // or with no session.
  struct Case {
    uint32_t kind;
    const char16_t* name;
    bool session;
    int sessionKind;
    NetSyncState expected;
  } cases[] = {
      {AK_HOUSE, u"Unnamed", false, 0, NSS_ALWAYS},
      {AK_PERSON, u"", false, 0, NSS_ALWAYS},
      {AK_PATH, u"Named", true, 2, NSS_NONE},
      {AK_DECAL, u"Named", false, 0, NSS_NONE},
      {AK_UNKNOWN, u"x", true, 2, NSS_NONE},
      {AK_VIRTUAL_OBJECT, u"traffic light 3", false, 0, NSS_ALWAYS},
      {AK_VIRTUAL_OBJECT, u"Unnamed", false, 0, NSS_NONE},
      {AK_VIRTUAL_OBJECT, u"UNNAMED", false, 0, NSS_NONE},
      {AK_VIRTUAL_OBJECT, u"", false, 0, NSS_NONE},
      {AK_VIRTUAL_OBJECT, u"gate", false, 0, NSS_ALWAYS},
      {AK_LIQUID, u"Unnamed", false, 0, NSS_NONE},
      {AK_LIQUID, u"river", false, 0, NSS_ALWAYS},
      {AK_FIRE_OBJECT, u"Unnamed", true, 2, NSS_THRESHOLD_IDLE},
      {AK_OBJECT, u"Unnamed", true, 2, NSS_ALWAYS},         // a session of another kind
      {AK_START_ENTRY_POINT, u"x", true, 3, NSS_ALWAYS},
      {AK_OBJECT, u"Unnamed", true, 1, NSS_IDLE},          // kinds 1 and 4: the object answers
      {AK_OBJECT, u"Unnamed", false, 0, NSS_IDLE},
      {AK_START_ENTRY_POINT, u"x", true, 4, NSS_NONE},
      {AK_START_ENTRY_POINT, u"x", false, 0, NSS_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << GetActorKindName(c.kind) << " " << c.session << "/" << c.sessionKind);
    session_.exists = c.session;
    session_.kind = c.sessionKind;
    std::unique_ptr<Actor> actor;
    if (c.kind == AK_OBJECT) {
      actor = std::make_unique<ObjectAnswer>(c.kind);
    } else {
      actor = std::make_unique<FakeActor>(c.kind);
    }
    actor->mName = c.name;
    // No row expects NSS_QUEUED, so an InitSyncState that left the old state in place would fail
    // throughout.
    actor->mSyncState = NSS_QUEUED;
    actor->InitSyncState();
    EXPECT_EQ(actor->mSyncState, c.expected);
  }
  // "traffic" is matched with its case.
  FakeActor upper(AK_VIRTUAL_OBJECT);
  upper.mName = u"Traffic";
  upper.InitSyncState();
  EXPECT_EQ(upper.mSyncState, NSS_ALWAYS);  // still a real name
}

// --- Map-stream record ------------------------------------------------------------------------

using StreamBytes = std::vector<uint8_t>;

// Writes the lowest byte first, whatever the byte order of the machine: 259 becomes 03 01 00 00.
void Put32(StreamBytes& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}
void PutFloat(StreamBytes& out, float f) {
  uint32_t v = 0;
  // Copies the bit pattern; a cast to an integer would round the value instead.
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

// A record as an older program wrote it.
StreamBytes Record(uint32_t version, uint32_t kind, int32_t id, const std::string& name) {
  // Layout: version, kind, id and name length in four bytes each, the name with its end mark, then
  // the box from version 257 on. From 259 on a character takes two bytes. "Name" in version 259
  // makes 16 + 8 + 2 + 24 = 50 bytes.
  StreamBytes b;
  Put32(b, version);
  Put32(b, kind);
  Put32(b, static_cast<uint32_t>(id));
  // The length counts characters, neither bytes nor the end mark, so it is the same number in the
  // narrow and the wide form.
  Put32(b, static_cast<uint32_t>(name.size()));
  for (char c : name) {
    b.push_back(static_cast<uint8_t>(c));
    // A zero high byte widens the character. That is right for the letters used here, as 0xC4 is
    // also U+00C4.
    if (version >= 259) b.push_back(0);
  }
  b.push_back(0);
  if (version >= 259) b.push_back(0);
  if (version >= 257) {
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) PutFloat(b, f);
  }
  return b;
}

class ActorRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-actor").string();
    ASSERT_FALSE(dir_.empty());
    BLSetConsole(&console_);
    device_ = std::make_unique<FSDeviceLocal>();
  }
  // The console is a member of the fixture, so the global pointer to it is dropped before the
  // fixture goes.
  void TearDown() override {
    device_.reset();
    BLSetConsole(nullptr);
    testsupport::RemoveTree(dir_);
  }
  std::u16string Path() const {
    const std::string path = dir_ + "/actor.bin";
    // Widens byte by byte, which holds as long as the folder's path is plain ASCII.
    return std::u16string(path.begin(), path.end());
  }
  void Store(const StreamBytes& bytes) { testsupport::WriteBytes(dir_ + "/actor.bin", std::string(bytes.begin(), bytes.end())); }
  // The first word of the stored file.
  uint32_t StoredVersion() {
    BLFile* file = BLFileSystem::Open(Path().c_str(), BLFM_READ, false);
    EXPECT_NE(file, nullptr);
    uint32_t version = 0;
    EXPECT_TRUE(ReadStreamUInt32(file, version));
    BLFileSystem::Close(file);
    return version;
  }
  // Closes the file whether or not the actor accepted the record, so a refused read does not leave
  // it open for the next Store.
  bool Read(Actor& actor) {
    BLFile* file = BLFileSystem::Open(Path().c_str(), BLFM_READ, false);
    EXPECT_NE(file, nullptr);
    const bool ok = actor.ReadFromStream(file);
    BLFileSystem::Close(file);
    return ok;
  }

  std::string dir_;
  testsupport::RecordingConsole console_;
  std::unique_ptr<FSDeviceLocal> device_;
};

TEST_F(ActorRecord, VersionsOfTheRecord) {
  struct Case {
    uint32_t version;
    uint32_t storedKind;
    uint32_t kind;
    bool box;
  } cases[] = {
      {256, 4, AK_PERSON, false},  // a kind index, no box
      {257, 4, AK_PERSON, true},   // a kind index, a box
      {257, 36, AK_PERSON, true},  // the index wraps at 32
      {258, AK_PERSON, AK_PERSON, true},
      {259, AK_VEHICLE, AK_VEHICLE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The last letter tells the two text forms apart: below version 259 it is one byte of the code
    // page and has to be converted, in 259 it is already wide. Both must end as U+00C4.
    Store(Record(c.version, c.storedKind, 42, "Feuerwehr \xC4"));
    // Starts with a kind that no row expects, so the kind must have come from the record.
    Actor actor(AK_OBJECT);
    ASSERT_TRUE(Read(actor));
    EXPECT_EQ(actor.GetKind(), c.kind);
    EXPECT_EQ(actor.GetId(), 42);
    EXPECT_EQ(std::u16string(actor.GetWideName().GetText()), u"Feuerwehr \u00C4");
    EXPECT_EQ(actor.GetBoxMin().x, c.box ? 1.0f : 0.0f);
    EXPECT_EQ(actor.GetBoxMax().z, c.box ? 6.0f : 0.0f);
    EXPECT_TRUE(actor.IsBoxEmpty());  // the reader leaves the flag alone
  }
}

TEST_F(ActorRecord, NewerAndShortRecordsAreRefusedWithoutChanges) {
  // One above 259, the newest version the reader takes.
  Store(Record(260, AK_PERSON, 1, "x"));
  Actor actor(AK_TRIGGER, 7);
  actor.mName = u"Keep";
  EXPECT_FALSE(Read(actor));
  EXPECT_TRUE(console_.Printed("?Invalid actor version"));
  const StreamBytes full = Record(259, AK_PERSON, 5, "Name");
  // The cuts fall at different fields of the 50 bytes: nothing at all, inside the version, before
  // the id, inside the name length, inside the name, and one byte short of the box's end. The last
  // shows that nothing may be stored in the actor until the whole record has been read.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{8}, size_t{14}, size_t{20}, full.size() - 1}) {
    SCOPED_TRACE(cut);
    Store(StreamBytes(full.begin(), full.begin() + static_cast<long>(cut)));
    EXPECT_FALSE(Read(actor));
    EXPECT_EQ(actor.GetKind(), AK_TRIGGER);
    EXPECT_EQ(actor.GetId(), 7);
    EXPECT_EQ(std::u16string(actor.GetWideName().GetText()), u"Keep");
  }
  // A name longer than the bytes left.
  StreamBytes liar = Record(259, AK_PERSON, 5, "");
  // Bytes 12 to 15 hold the name length. It now claims 65535 characters in a record of 42 bytes,
  // so the reader has to check the length against what is left.
  liar[12] = 0xFF;
  liar[13] = 0xFF;
  Store(liar);
  EXPECT_FALSE(Read(actor));
  EXPECT_EQ(actor.GetId(), 7);
  EXPECT_FALSE(actor.ReadFromStream(nullptr));
  EXPECT_FALSE(actor.WriteToStream(nullptr));
}

TEST_F(ActorRecord, WrittenRecordReadsBack) {
  Actor written(AK_STREET, 31);
  written.mName = u"Hauptstra\u00DFe";
  // The fractions -1.5 and 5.25 have exact binary forms, so they can be compared for equality
  // after the round trip.
  written.SetBox({-1.5f, 2, 3}, {4, 5.25f, 6});
  BLFile* file = BLFileSystem::Open(Path().c_str(), BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(written.WriteToStream(file));
  // The file has to be closed before it is opened again for reading below.
  BLFileSystem::Close(file);
  EXPECT_EQ(StoredVersion(), 259u);
  Actor read(AK_OBJECT);
  ASSERT_TRUE(Read(read));
  EXPECT_EQ(read.GetKind(), AK_STREET);
  EXPECT_EQ(read.GetId(), 31);
  EXPECT_EQ(std::u16string(read.GetWideName().GetText()), u"Hauptstra\u00DFe");
  EXPECT_EQ(read.GetBoxMin().x, -1.5f);
  EXPECT_EQ(read.GetBoxMax().y, 5.25f);
}

// --- Archive form ---------------------------------------------------------------------------

// Writes the actor into a message and hands back a reader of it, with the archive version set.
std::unique_ptr<BLNetArchive> Written(Actor& actor, int32_t version) {
  BLNetArchive out;
  out.SetVersion(version);
  EXPECT_TRUE(actor.SerializeTo(out));
  auto in = std::make_unique<BLNetArchive>(out.GetStream());
  // The version is set by hand on both ends and must match, since it decides which fields the
  // reader expects.
  in->SetVersion(version);
  return in;
}

TEST(ActorArchive, RoundTripAndTheVersionGate) {
  Actor source(AK_LIQUID, 12);
  source.mName = u"See";
  source.mExtraIDs[3] = 44;
  source.SetBox({1, 2, 3}, {4, 5, 6});
  source.mHidden = true;
  source.mBurning = true;
  source.mExtraValue = 9;
  source.mSyncAge = 17;
  struct Case {
    int32_t version;
    int32_t extraValue, syncAge;
  } cases[] = {{291, 9, 17}, {260, 9, 17}, {259, -5, -6}};
  // The gate lies between 259 and 260: from 260 on the extra value and the sync age travel along.
  // In 259 they are absent, and the target must keep its own -5 and -6 instead of being reset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Actor target(AK_LIQUID);
    target.mExtraValue = -5;
    target.mSyncAge = -6;
    auto in = Written(source, c.version);
    ASSERT_TRUE(target.SerializeFrom(*in));
    EXPECT_EQ(target.GetId(), 12);
    EXPECT_EQ(std::u16string(target.GetWideName().GetText()), u"See");
    EXPECT_EQ(target.mExtraIDs[3], 44);
    EXPECT_EQ(target.mExtraIDs[0], -1);
    // Unlike the map-stream record, the archive carries the empty flag of the box along.
    EXPECT_FALSE(target.IsBoxEmpty());
    EXPECT_EQ(target.GetBoxMax().y, 5.0f);
    EXPECT_TRUE(target.IsHidden());
    EXPECT_TRUE(target.mBurning);
    EXPECT_EQ(target.mExtraValue, c.extraValue);
    EXPECT_EQ(target.mSyncAge, c.syncAge);
  }
}

TEST(ActorArchive, ShortArchivesAndOtherKindsAreRefused) {
  testsupport::RecordingConsole console;
  BLSetConsole(&console);
  Actor source(AK_PATH, 3);
  BLNetArchive out;
  out.SetVersion(291);
  source.SerializeTo(out);
  const NetBitStream& full = out.GetStream();
  for (uint32_t bits : {0u, 40u, 100u, full.GetBitLength() - 1}) {
    SCOPED_TRACE(bits);
    NetBitStream cut;
    // Reading moves the position in a stream, so a fresh copy is taken for each cut and the full
    // message stays at its start.
    NetBitStream copy(full);
    for (uint32_t k = 0; k < bits; ++k) {
      bool bit = false;
      copy.ReadBit(bit);
      cut.WriteBit(bit);
    }
    BLNetArchive in(cut);
    in.SetVersion(291);
    Actor target(AK_PATH, 8);
    EXPECT_FALSE(target.SerializeFrom(in));
    // The id is among the first things a reader could take over; the kept 8 shows that a short
    // message changes nothing, even one lacking a single bit.
    EXPECT_EQ(target.GetId(), 8);
  }
  Actor wrongKind(AK_TRIGGER, 8);
  auto in = Written(source, 291);
  // The message holds an AK_PATH actor. Unlike the map-stream record, which may change an actor's
  // kind, the archive form refuses another kind and marks the archive as failed.
  EXPECT_FALSE(wrongKind.SerializeFrom(*in));
  EXPECT_TRUE(in->HasFailed());
  EXPECT_EQ(wrongKind.GetKind(), AK_TRIGGER);
  EXPECT_EQ(wrongKind.GetId(), 8);
  BLSetConsole(nullptr);
}

// --- Network delta ----------------------------------------------------------------------------

// A registry of both ends: each side keeps its own table, and texts go once in full and then as
// their index, as the real registry sends them.
class TwoSidedStrings : public NetStringTable {
 public:
  void WriteString(BLArchive& archive, const BLString& text) override {
    // A text's index is its place in the order of first sending. The first "Ampel" goes out in
    // full as number 0, and the second time as false and 0.
    for (size_t k = 0; k < sent_.size(); ++k) {
      if (sent_[k] == text) {
        archive.WriteBool(false);
        archive.WriteInt32(static_cast<int32_t>(k));
        return;
      }
    }
    sent_.push_back(text);
    WriteFullText(archive, text);
  }
  bool ReadString(BLArchive& archive, BLString& text) override {
    bool full = false;
    if (archive.ReadBool(full) == 0) return false;
    if (full) {
      if (!ReadFullText(archive, text)) return false;
      // Appending in order of arrival keeps this list in step with the sender's, so the same index
      // means the same text on both ends. A full text that was not stored here would shift the
      // later ones.
      received_.push_back(text);
      return true;
    }
    int32_t index = 0;
    if (archive.ReadInt32(index) == 0) return false;
    // The index comes from the message and is checked at both ends of the range before use; the
    // text stays untouched on refusal.
    if (index < 0 || index >= static_cast<int32_t>(received_.size())) {
      archive.SetFailed();
      return false;
    }
    text = received_[static_cast<size_t>(index)];
    return true;
  }
  int fullTexts() const { return static_cast<int>(sent_.size()); }

 private:
  std::vector<BLString> sent_;
  std::vector<BLString> received_;
};

class ActorDelta : public ::testing::Test {
 protected:
  void SetUp() override {
    SetNetStringTable(&strings_);
    // A delta is worked out against the shadow, the state last sent or received. Host and client
    // have one each, as they would in two programs.
    host_.mNetShadow = &hostShadow_;
    client_.mNetShadow = &clientShadow_;
  }
  void TearDown() override {
    SetNetStringTable(nullptr);
    // Members are destroyed in reverse order, so clientShadow_ goes before client_. The pointers
    // are cleared while both ends still exist.
    host_.mNetShadow = nullptr;
    client_.mNetShadow = nullptr;
  }
  // One sending round: asks, writes and lets the client read; answers what the ask said.
  int Round(bool* read = nullptr) {
    // Asking must foretell what writing does, so the two answers are compared. The ask gets out_,
    // an archive whose content is not looked at.
    const int asked = host_.WriteDelta(out_, DM_ASK);
    BLNetArchive out;
    const int wrote = host_.WriteDelta(out, DM_WRITE);
    EXPECT_EQ(wrote != 0, asked != 0);
    BLNetArchive in(out.GetStream());
    const bool ok = client_.ReadDelta(in);
    // A refused delta does not fail the test here; it shows only to a caller that passes a
    // pointer.
    if (read != nullptr) *read = ok;
    return asked;
  }

  // Counts the calls to the virtual Hide, which tells a client that really ran the hiding from one
  // where only the flag was set.
  struct HidingActor : Actor {
    HidingActor() : Actor(AK_VIRTUAL_OBJECT, 5) {}
    void Hide() override {
      Actor::Hide();
      ++hides;
    }
    int hides = 0;
  };

  TwoSidedStrings strings_;
  BLNetArchive out_;
  Actor host_{AK_VIRTUAL_OBJECT, 5};
  Actor hostShadow_{AK_VIRTUAL_OBJECT, 5};
  HidingActor client_;
  Actor clientShadow_{AK_VIRTUAL_OBJECT, 5};
};

TEST_F(ActorDelta, ANewNameIsSentOnceThenNothing) {
  EXPECT_EQ(Round(), 0);
  host_.SetName(u"Ampel");
  host_.mSyncAge = 12;
  EXPECT_EQ(host_.WriteDelta(out_, DM_ASK), 2);
  EXPECT_EQ(host_.mSyncAge, 12);  // asking writes nothing
  bool read = false;
  EXPECT_EQ(Round(&read), 2);
  EXPECT_TRUE(read);
  // Writing, unlike asking, settles the change: the age goes back to 0, the flag falls and the
  // shadow takes over the name, so the next ask answers 0.
  EXPECT_EQ(host_.mSyncAge, 0);
  EXPECT_FALSE(host_.mNameChanged);
  EXPECT_EQ(std::u16string(hostShadow_.GetWideName().GetText()), u"Ampel");
  EXPECT_EQ(std::u16string(client_.GetWideName().GetText()), u"Ampel");
  // A name that came over the network does not count as a change of the client's own.
  EXPECT_FALSE(client_.mNameChanged);
  EXPECT_EQ(host_.WriteDelta(out_, DM_ASK), 0);
  // The same name again goes as an index.
  host_.SetName(u"Ampel");
  // With a different name put in on the client, the equality below can only come from the second
  // delta. The host sends it because SetName raises the flag even for an equal name.
  client_.mName = u"other";
  EXPECT_EQ(Round(), 2);
  EXPECT_EQ(strings_.fullTexts(), 1);
  EXPECT_EQ(std::u16string(client_.GetWideName().GetText()), u"Ampel");
}

TEST_F(ActorDelta, HiddenAndBurningGoThroughTheShadow) {
  host_.Hide();
  host_.mBurning = true;
  EXPECT_EQ(Round(), 2);
  EXPECT_TRUE(hostShadow_.IsHidden());
  EXPECT_TRUE(hostShadow_.mBurning);
  EXPECT_TRUE(client_.IsHidden());
  EXPECT_EQ(client_.hides, 1);  // the subclass's hiding ran
  EXPECT_TRUE(clientShadow_.IsHidden());
  EXPECT_TRUE(client_.mBurning);
  EXPECT_FALSE(clientShadow_.mBurning);  // burning goes straight into the actor
  // The host's shadow now holds both flags, so there is no difference left to send.
  EXPECT_EQ(Round(), 0);
  host_.Show();
  EXPECT_EQ(Round(), 2);
  EXPECT_FALSE(client_.IsHidden());
}

TEST_F(ActorDelta, BadDeltasAreRefusedWithoutChanges) {
  // The deltas are written by hand. The first bool says whether a name follows; in a name, the
  // next bool tells a full text (true) from an index (false). Index 7 is unknown because the
  // client has received no text yet.
  struct Case {
    const char* name;
    void (*write)(BLNetArchive&);
  } cases[] = {
      {"unknown string index", [](BLNetArchive& a) { a.WriteBool(true); a.WriteBool(false); a.WriteInt32(7); }},
      {"text without end", [](BLNetArchive& a) {
         a.WriteBool(true);
         a.WriteBool(true);
         // The end mark comes five characters after the allowed length, so the reader has to stop
         // at its limit and not search on for the 0.
         for (int k = 0; k < NetStringTable::kMaxTextBytes + 5; ++k) a.WriteInt8('a');
         a.WriteInt8(0);
       }},
      {"cut short", [](BLNetArchive& a) { a.WriteBool(false); a.WriteBool(true); }},
      {"empty", [](BLNetArchive&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client_.mName = u"Keep";
    BLNetArchive out;
    c.write(out);
    BLNetArchive in(out.GetStream());
    EXPECT_FALSE(client_.ReadDelta(in));
    EXPECT_EQ(std::u16string(client_.GetWideName().GetText()), u"Keep");
    // The cut-short delta ends right after a true flag, so it must not be acted on before the
    // whole delta has been read.
    EXPECT_FALSE(client_.IsHidden());
  }
}

TEST(ActorNetStrings, DefaultTableSendsEveryTextInFull) {
  // Null brings back the default table, which keeps no list of texts.
  SetNetStringTable(nullptr);
  BLNetArchive out;
  GetNetStringTable().WriteString(out, BLString("abc"));
  GetNetStringTable().WriteString(out, BLString(""));
  // bool true, three int8 characters and an int8 0: 1 + 32 bits.
  EXPECT_EQ(out.GetStream().GetBitLength(), 33u + 9u);
  BLNetArchive in(out.GetStream());
  BLString text;
  ASSERT_TRUE(GetNetStringTable().ReadString(in, text));
  EXPECT_EQ(text, "abc");
  ASSERT_TRUE(GetNetStringTable().ReadString(in, text));
  EXPECT_TRUE(text.IsEmpty());
  BLNetArchive index;
  // The false announces an index, which the default table cannot resolve, not even 0. The read is
  // refused and the caller's text stays.
  index.WriteBool(false);
  index.WriteInt32(0);
  BLNetArchive indexIn(index.GetStream());
  text = "keep";
  EXPECT_FALSE(GetNetStringTable().ReadString(indexIn, text));
  EXPECT_EQ(text, "keep");
}

}  // namespace
