// The prototype manager over a fake installation: lookups by file name, pre-caching, unloading,
// the editor's operations, the compatibility check, the folder scan and "genprototypes".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "baselib/binaryxml.h"
#include "baselib/command.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/terrain_class.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteBytes;

// The arguments are pasted in without XML escaping, so a quote, an ampersand or an angle bracket
// in the name or model would break the document. Children must come as finished elements, as
// ChildXml makes them.
std::string ProtoXml(const std::string& name, const std::string& model = "mod:Models/Objects/Misc/empty.MODEL",
                     const std::string& children = "") {
  return "<?xml version=\"1.0\" ?>\n<Prototype Version=\"258\" Name=\"" + name + "\" ModelName=\"" + model +
         "\" Placement=\"3\" Collision=\"1\" TerrainClass=\"0\">" + children + "</Prototype>\n";
}

// Each child gets the ID 0, also when several are joined for one parent, so tests tell children
// apart by their position in mChildren.
std::string ChildXml(const std::string& fileName, int type = 0) {
  return "<Child Type=\"" + std::to_string(type) + "\" ID=\"0\" Filename=\"" + fileName + "\" />";
}

// Gives each test a fresh manager with an empty registry over its own folder tree. Tests write
// files first and then call ScanFolders(), or enter names by hand with AddEntry(), since a file on
// disk is not found by name until it has an entry.
class PrototypeManagerTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A fatal failure in the base SetUp() returns from that function alone, so without this check
    // the manager would be built over a half-made installation.
    if (HasFatalFailure()) return;
    protos_ = media_ / "Prototypes";
    manager_ = std::make_unique<PrototypeManager>();
  }
  void TearDown() override {
    // The manager goes first, so that its destructor still runs with what the base fixture set up
    // in place.
    manager_.reset();
    ModDeviceFixture::TearDown();
  }

  // Writes a prototype file below "mod:Prototypes/".
  void Write(const std::string& relative, const std::string& xml) {
    // Missing folders on the way are created, and existing ones are no error, so tests can write
    // files in whatever order they like.
    fs::create_directories((protos_ / relative).parent_path());
    WriteBytes(protos_ / relative, xml);
  }
  // Whether the data devices hold that path below "Prototypes/" (files the game writes go to
  // the base folder, the bundled ones lie in the media folder).
  bool Holds(const std::string& relative, bool directory = false) {
    // Either tree is enough. With directory set, a plain file of that name does not count, and the
    // other way round.
    for (const fs::path& tree : {data_ / "Prototypes", protos_}) {
      if (directory ? fs::is_directory(tree / relative) : fs::is_regular_file(tree / relative)) return true;
    }
    return false;
  }
  fs::path Folder(const std::string& relative) {
    fs::create_directories(protos_ / relative);
    return protos_ / relative;
  }
  // Letter case is passed through unchanged, which lets tests ask for the same file in another
  // spelling.
  static BLWString Url(const std::string& relative) { return BLWString(("mod:Prototypes/" + relative).c_str()); }

  // The registry as "kind|folder|file" lines, in order.
  std::vector<std::string> Registry() {
    // Built from names and counts alone, so listing the registry loads no prototype; the scan test
    // counts loaded ones right after it. A folder without files leaves no line here and has to be
    // checked through GetFolderCount().
    std::vector<std::string> out;
    for (int kind = 0; kind < PrototypeManager::kKindCount; ++kind)
      for (int f = 0; f < manager_->GetFolderCount(kind); ++f) {
        const BLWString folder = manager_->GetFolderName(kind, f);
        for (int i = 0; i < manager_->GetPrototypeCount(kind, folder); ++i)
          out.push_back(std::to_string(kind) + "|" + folder.ToNarrow().GetText() + "|" +
                        manager_->GetPrototypeFileName(kind, folder, i).ToNarrow().GetText());
      }
    return out;
  }
  // Counts the pointers that are not null, so an entry that is registered but not yet read adds
  // nothing.
  int LoadedCount() {
    int loaded = 0;
    manager_->ForEach([&](Prototype* prototype) { loaded += prototype != nullptr ? 1 : 0; });
    return loaded;
  }

  fs::path protos_;
  std::unique_ptr<PrototypeManager> manager_;
};

TEST_F(PrototypeManagerTest, LookupIgnoresCaseAndReadsOnce) {
  Write("Objects/Street/bench.zqp", ProtoXml("Bench"));
  manager_->ScanFolders();
  // The scan enters names; the file is read at the first lookup.
  EXPECT_EQ(LoadedCount(), 0);
  bool loadedNow = false;
  Prototype* first = manager_->FindPrototype(u"mod:Prototypes/Objects/Street/bench.zqp", loadedNow);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(loadedNow);
  EXPECT_EQ(std::string(first->mName.ToNarrow().GetText()), "Bench");
  // The XML holds no folder: this comes from the directory the file lies in.
  EXPECT_EQ(first->mFolder, BLWString(u"Street"));
  // loadedNow is still true from the first lookup, so the check below also shows that
  // FindPrototype() resets the flag when it reads nothing.
  Prototype* again = manager_->FindPrototype(u"MOD:prototypes/objects/STREET/Bench.ZQP", loadedNow);
  EXPECT_EQ(again, first);
  EXPECT_FALSE(loadedNow);
  // Building the manager is enough to make it the global lookup; no call in this test sets it.
  EXPECT_EQ(GetPrototypeLookup(), manager_.get());
}

// No file x.zqp is written, yet the lookup gives a prototype: a registered entry is enough. The
// entries go in as 2/B, 0/Z, 0/A and the answer is 0/A, so the kind decides first, then the folder
// name, and not the order of adding.
TEST_F(PrototypeManagerTest, NameInTwoKindsIsFoundInTheLowest) {
  manager_->AddEntry(2, u"B", u"mod:Prototypes/x.zqp");
  manager_->AddEntry(0, u"Z", u"mod:Prototypes/x.zqp");
  manager_->AddEntry(0, u"A", u"mod:Prototypes/x.zqp");
  Prototype* found = manager_->GetPrototype(u"mod:Prototypes/x.zqp");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->mKind, 0);
  EXPECT_EQ(found->mFolder, BLWString(u"A"));
}

// A lookup by name keeps up with every change of the registry: an entry added in a lower kind
// after a lookup is found first from then on, a deleted prototype is no longer found, and a scan,
// the emptied registry and the editor's new prototype are seen at once.
TEST_F(PrototypeManagerTest, ALookupFollowsEveryChangeOfTheRegistry) {
  const BLWString name = Url("Objects/Street/bench.zqp");
  manager_->AddEntry(2, u"B", name);
  Prototype* inHouses = manager_->GetPrototype(name);
  ASSERT_NE(inHouses, nullptr);
  EXPECT_EQ(inHouses->mKind, 2);
  manager_->AddEntry(0, u"A", name);
  // The name was already answered with the entry of kind 2, so an answer remembered from before
  // AddEntry() would show here as the wrong kind.
  Prototype* inObjects = manager_->GetPrototype(name);
  ASSERT_NE(inObjects, nullptr);
  EXPECT_EQ(inObjects->mKind, 0);
  EXPECT_TRUE(manager_->DeletePrototype(inObjects, false));
  // With the entry of kind 0 gone, the one of kind 2 shows through again at its old address;
  // deleting one entry leaves its namesake alone.
  EXPECT_EQ(manager_->GetPrototype(name), inHouses);
  EXPECT_TRUE(manager_->DeletePrototype(inHouses, false));
  EXPECT_EQ(manager_->GetPrototype(name), nullptr);
  // The file is written only now; the lookups above worked on entries without one.
  Write("Objects/Street/bench.zqp", ProtoXml("Bench"));
  manager_->ScanFolders();
  Prototype* scanned = manager_->GetPrototype(name);
  ASSERT_NE(scanned, nullptr);
  EXPECT_EQ(scanned->mFolder, BLWString(u"Street"));
  manager_->DestroyAll();
  // The file is still on disk, but the emptied registry no longer knows it, and a lookup does not
  // search the disk by itself.
  EXPECT_EQ(manager_->GetPrototype(name), nullptr);
  const BLWString fresh = Url("Objects/NewFolder/fresh.zqp");
  // Asked for before it exists, so that a remembered miss would hide the prototype created below.
  EXPECT_EQ(manager_->GetPrototype(fresh), nullptr);
  ASSERT_TRUE(manager_->CreateFolder(0, u"NewFolder"));
  Prototype* created = manager_->CreatePrototype(0, u"NewFolder", fresh);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(manager_->GetPrototype(fresh), created);
}

// A name without an entry gives null and a console line, so callers must be ready for null.
TEST_F(PrototypeManagerTest, UnknownNameIsReportedAndNull) {
  EXPECT_EQ(manager_->GetPrototype(u"mod:Prototypes/Objects/None/none.zqp"), nullptr);
  EXPECT_TRUE(console_.Printed("?Prototype not found: mod:Prototypes/Objects/None/none.zqp"));
}

TEST_F(PrototypeManagerTest, SelfAndMutuallyReferringChildrenLoadOnce) {
  // The file a names itself and b, and b names a. If looking up a name whose read is under way
  // began a second read, this would never end. Instead the child's pointer must lead back to the
  // one prototype of that name.
  Write("Objects/Loop/a.zqp", ProtoXml("A", "m", ChildXml("mod:Prototypes/Objects/Loop/a.zqp") +
                                                      ChildXml("mod:Prototypes/Objects/Loop/b.zqp")));
  Write("Objects/Loop/b.zqp", ProtoXml("B", "m", ChildXml("mod:Prototypes/Objects/Loop/a.zqp")));
  manager_->ScanFolders();
  Prototype* a = manager_->GetPrototype(Url("Objects/Loop/a.zqp"));
  ASSERT_NE(a, nullptr);
  Prototype* b = manager_->GetPrototype(Url("Objects/Loop/b.zqp"));
  ASSERT_EQ(a->mChildren.size(), 2u);
  EXPECT_EQ(a->mChildren[0]->mPrototype, a);
  EXPECT_EQ(a->mChildren[1]->mPrototype, b);
  ASSERT_EQ(b->mChildren.size(), 1u);
  EXPECT_EQ(b->mChildren[0]->mPrototype, a);
  // Three child references and two lookups from the test lead to just two prototypes.
  EXPECT_EQ(LoadedCount(), 2);
}

TEST_F(PrototypeManagerTest, PrecacheKeepsChildrenAndEndsOnCycles) {
  // The chain runs parent, child, grand, with two cycles in it: child names parent again and grand
  // names itself.
  Write("Objects/P/parent.zqp", ProtoXml("Parent", "m", ChildXml("mod:Prototypes/Objects/P/child.zqp")));
  Write("Objects/P/child.zqp", ProtoXml("Child", "m", ChildXml("mod:Prototypes/Objects/P/grand.zqp") +
                                                          ChildXml("mod:Prototypes/Objects/P/parent.zqp")));
  Write("Objects/P/grand.zqp", ProtoXml("Grand", "m", ChildXml("mod:Prototypes/Objects/P/grand.zqp")));
  Write("Objects/P/other.zqp", ProtoXml("Other"));
  manager_->ScanFolders();

  // Already loaded: false, silent, not kept.
  ASSERT_NE(manager_->GetPrototype(Url("Objects/P/other.zqp")), nullptr);
  // The number of console lines before and after shows the silence, whatever the text of a message
  // might be.
  const int linesBefore = static_cast<int>(console_.Lines().size());
  // False here does not mean failure: the prototype is loaded, but this call did not pre-cache it.
  // To keep one that is already loaded, GetKeptPrototype() is the way.
  EXPECT_FALSE(manager_->PrecacheSinglePrototype(Url("Objects/P/other.zqp")));
  EXPECT_EQ(static_cast<int>(console_.Lines().size()), linesBefore);
  EXPECT_FALSE(manager_->IsPrecached(Url("Objects/P/other.zqp")));

  // First pre-cache: it and its children (down the plain children, through the cycle) are kept.
  EXPECT_TRUE(manager_->PrecacheSinglePrototype(Url("Objects/P/parent.zqp")));
  EXPECT_TRUE(console_.Printed("Prototype mod:Prototypes/Objects/P/parent.zqp precached"));
  for (const char* name : {"Objects/P/parent.zqp", "Objects/P/child.zqp", "Objects/P/grand.zqp"})
    EXPECT_TRUE(manager_->IsPrecached(Url(name))) << name;
  // The names are kept once each: the references back to parent and grand add none to the three.
  EXPECT_EQ(manager_->mPrecached.GetCount(), 3);

  // Unlike the case of a prototype already loaded, a name without an entry gives false and a
  // message.
  EXPECT_FALSE(manager_->PrecacheSinglePrototype(Url("Objects/P/none.zqp")));
  EXPECT_TRUE(console_.Printed("Precaching of prototype mod:Prototypes/Objects/P/none.zqp failed."));
}

TEST_F(PrototypeManagerTest, PrecacheListSkipsEmptyAndRefusesLeavingPaths) {
  Write("Objects/L/one.zqp", ProtoXml("One"));
  Write("Objects/L/two.zqp", ProtoXml("Two"));
  fs::create_directories(media_ / "Specs");
  // Six elements, two of them usable: the first and the last. Between them stand an empty path, a
  // missing attribute, a path that leaves the prototype folder and an element of another name. The
  // last one shows that a bad entry does not end the list.
  WriteBytes(media_ / "Specs" / "list.xml",
             "<list><prototype filepath=\"Objects/L/one.zqp\"/><prototype filepath=\"\"/>"
             "<prototype/><prototype filepath=\"../Specs/list.xml\"/><other filepath=\"Objects/L/two.zqp\"/>"
             "<prototype filepath=\"Objects/L/two.zqp\"/></list>");
  manager_->ScanFolders();
  // A list that cannot be opened gives false before the heading is printed.
  EXPECT_FALSE(manager_->PrecachePrototypes(u"mod:Specs/none.xml"));
  EXPECT_FALSE(console_.Printed("Precaching prototypes"));
  // True although one entry of the list fails: the result does not speak for the single
  // prototypes.
  EXPECT_TRUE(manager_->PrecachePrototypes(u"mod:Specs/list.xml"));
  EXPECT_TRUE(console_.Printed("!Precaching prototypes"));
  // The leading space and the ending matter: the heading and the failure line say "Precaching" and
  // are not counted, which leaves one line each for one.zqp and two.zqp.
  EXPECT_EQ(console_.Count(" precached"), 2);
  // A file does exist at that path, so it is not refused for being absent from the disk.
  EXPECT_TRUE(console_.Printed("Precaching of prototype mod:Prototypes/../Specs/list.xml failed."));
  // An empty path joined to the prefix would ask for the bare "mod:Prototypes/". The line break in
  // the search text keeps longer names from matching.
  EXPECT_FALSE(console_.Printed("?Prototype not found: mod:Prototypes/\n"));
  EXPECT_EQ(manager_->mPrecached.GetCount(), 2);
}

// A prototype asked for as kept (the part a vehicle's function always makes) is kept with its
// children through the unloading of a load, also when it was read before it was asked for so; a
// plain lookup keeps nothing.
TEST_F(PrototypeManagerTest, AKeptLookupKeepsThePrototypeAndItsChildrenThroughUnloading) {
  Write("Objects/K/strap.zqp", ProtoXml("Strap", "mod:Models/Objects/Misc/empty.MODEL",
                                        ChildXml("mod:Prototypes/Objects/K/buckle.zqp")));
  Write("Objects/K/buckle.zqp", ProtoXml("Buckle"));
  Write("Objects/K/plain.zqp", ProtoXml("Plain"));
  manager_->ScanFolders();
  Prototype* plain = manager_->GetPrototype(Url("Objects/K/plain.zqp"));
  ASSERT_NE(plain, nullptr);
  // A plain lookup reads strap first. Pre-caching would now return false and keep nothing, but the
  // kept lookup below must still mark it.
  ASSERT_NE(manager_->GetPrototype(Url("Objects/K/strap.zqp")), nullptr);
  // The call goes through the base interface, the one GetPrototypeLookup() hands out.
  PrototypeLookup& lookup = *manager_;
  Prototype* strap = lookup.GetKeptPrototype(Url("objects/k/STRAP.zqp"));
  ASSERT_NE(strap, nullptr);
  EXPECT_EQ(strap, manager_->GetPrototype(Url("Objects/K/strap.zqp")));
  // The kept lookup used another spelling, so the kept names are compared without regard to case
  // as well.
  EXPECT_TRUE(manager_->IsPrecached(Url("Objects/K/strap.zqp")));
  EXPECT_TRUE(manager_->IsPrecached(Url("Objects/K/buckle.zqp")));
  EXPECT_FALSE(manager_->IsPrecached(Url("Objects/K/plain.zqp")));
  // The empty list names nothing as used, so being kept is all that saves a prototype: strap and
  // buckle stay, plain is freed.
  manager_->UnloadUnused({});
  EXPECT_EQ(LoadedCount(), 2);
  bool loadedNow = false;
  // The same address and no new read: strap was held all along, not freed and loaded again.
  EXPECT_EQ(manager_->FindPrototype(Url("Objects/K/strap.zqp"), loadedNow), strap);
  EXPECT_FALSE(loadedNow);
  EXPECT_EQ(lookup.GetKeptPrototype(Url("Objects/K/none.zqp")), nullptr);
}

// A prototype that stays holds its children's prototypes by address, down to the children of
// children (a low loader, the vehicle it carries, that vehicle's wheel): the unloading of a load
// and the purge keep the whole chain of one kept by name or pre-cached, and free only what no
// prototype that stays reaches.
TEST_F(PrototypeManagerTest, UnloadingKeepsEveryPrototypeAKeptOneReachesThroughItsChildren) {
  Write("Objects/C/carrier.zqp", ProtoXml("Carrier", "mod:Models/Objects/Misc/empty.MODEL",
                                          ChildXml("mod:Prototypes/Objects/C/cargo.zqp")));
  Write("Objects/C/cargo.zqp", ProtoXml("Cargo", "mod:Models/Objects/Misc/empty.MODEL",
                                        ChildXml("mod:Prototypes/Objects/C/wheel.zqp")));
  Write("Objects/C/wheel.zqp", ProtoXml("Wheel"));
  Write("Objects/C/loose.zqp", ProtoXml("Loose"));
  manager_->ScanFolders();
  // This one lookup reads carrier, cargo and wheel, since reading a prototype brings in its
  // children. With loose, which nothing refers to, that makes four.
  Prototype* carrier = manager_->GetPrototype(Url("Objects/C/carrier.zqp"));
  ASSERT_NE(carrier, nullptr);
  ASSERT_EQ(carrier->mChildren.size(), 1u);
  Prototype* cargo = carrier->mChildren.front()->mPrototype;
  ASSERT_NE(cargo, nullptr);
  ASSERT_EQ(cargo->mChildren.size(), 1u);
  Prototype* wheel = cargo->mChildren.front()->mPrototype;
  ASSERT_NE(wheel, nullptr);
  ASSERT_NE(manager_->GetPrototype(Url("Objects/C/loose.zqp")), nullptr);
  EXPECT_EQ(LoadedCount(), 4);

  // The order of the rounds matters. The first keeps carrier by the list handed to UnloadUnused();
  // the second enters it in mPrecached, where it stays. Run the other way round, the unloading
  // would find carrier pre-cached already and prove nothing about the list.
  for (const bool purge : {false, true}) {
    SCOPED_TRACE(purge ? "purge of the pre-cached" : "unloading of a load");
    if (purge) {
      // Inserted by hand, so that carrier alone is marked. PrecacheSinglePrototype() would mark
      // cargo and wheel too, and they would survive by name instead of by being reached.
      manager_->mPrecached.Insert(Url("Objects/C/carrier.zqp"), 1);
      // loose has to be loaded before the purge, so that the count of three below shows it being
      // freed.
      manager_->GetPrototype(Url("Objects/C/loose.zqp"));
      manager_->PurgeUnkept();
    } else {
      manager_->UnloadUnused({Url("Objects/C/carrier.zqp")});
    }
    // Four were loaded and loose is freed; cargo and wheel stay although neither list names them.
    EXPECT_EQ(LoadedCount(), 3);
    for (const auto& [name, held] : {std::pair{"Objects/C/carrier.zqp", carrier}, std::pair{"Objects/C/cargo.zqp", cargo},
                                     std::pair{"Objects/C/wheel.zqp", wheel}}) {
      bool loadedNow = false;
      EXPECT_EQ(manager_->FindPrototype(Url(name), loadedNow), held) << name;
      EXPECT_FALSE(loadedNow) << name;
    }
    EXPECT_EQ(cargo->mChildren.front()->mPrototype, wheel);
    bool loadedNow = false;
    // This lookup reads loose again and so brings the count back to four for the next round.
    EXPECT_NE(manager_->FindPrototype(Url("Objects/C/loose.zqp"), loadedNow), nullptr);
    EXPECT_TRUE(loadedNow) << "a prototype no kept one reaches is freed";
  }
}

TEST_F(PrototypeManagerTest, UnloadingKeepsThePrecachedAndRereadsTheRest) {
  Write("Objects/U/kept.zqp", ProtoXml("Kept"));
  Write("Objects/U/used.zqp", ProtoXml("Used"));
  Write("Objects/U/gone.zqp", ProtoXml("Gone"));
  manager_->ScanFolders();
  // Pre-caching comes before the plain lookup, as it would return false for a prototype already
  // loaded.
  ASSERT_TRUE(manager_->PrecacheSinglePrototype(Url("Objects/U/kept.zqp")));
  Prototype* kept = manager_->GetPrototype(Url("Objects/U/kept.zqp"));
  manager_->GetPrototype(Url("Objects/U/used.zqp"));
  manager_->GetPrototype(Url("Objects/U/gone.zqp"));

  // The used names are matched without regard to case. Of the three loaded, kept stays as
  // pre-cached and used as named, while gone is freed.
  manager_->UnloadUnused({Url("objects/u/USED.zqp")});
  EXPECT_EQ(LoadedCount(), 2);
  // Being used counts for one call only: with an empty list, used goes too.
  manager_->UnloadUnused({});
  EXPECT_EQ(LoadedCount(), 1);
  EXPECT_EQ(manager_->GetPrototype(Url("Objects/U/kept.zqp")), kept);
  bool loadedNow = false;
  // Unloading frees the prototype but leaves its entry, so the next lookup reads the file again.
  // For this reason a pointer must not be held across an unloading unless its prototype is kept,
  // reached or named as used.
  Prototype* reread = manager_->FindPrototype(Url("Objects/U/gone.zqp"), loadedNow);
  ASSERT_NE(reread, nullptr);
  EXPECT_TRUE(loadedNow);
  EXPECT_EQ(Registry().size(), 3u);

  // Now three are loaded again: kept, gone from the lookup above, and used. ClearPrototypes()
  // frees gone, and its message counts the two that stay, the pre-cached one included.
  manager_->GetPrototype(Url("Objects/U/used.zqp"));
  manager_->ClearPrototypes({Url("Objects/U/used.zqp")});
  EXPECT_TRUE(console_.Printed("ClearPrototypes: reusing 2 prototypes"));
  EXPECT_EQ(LoadedCount(), 2);
  // The purge takes no list of used names, so used is freed and kept remains.
  manager_->PurgeUnkept();
  EXPECT_EQ(LoadedCount(), 1);
  manager_->DestroyAll();
  EXPECT_TRUE(Registry().empty());
  // DestroyAll() empties the registry but not the set of pre-cached names, which is still there
  // for a later scan.
  EXPECT_EQ(manager_->mPrecached.GetCount(), 1);
}

TEST_F(PrototypeManagerTest, EditorOperations) {
  EXPECT_TRUE(manager_->CreateFolder(0, u"NewFolder"));
  EXPECT_TRUE(Holds("Objects/NewFolder", true));
  // Folder names differing only in case are the same folder, so the second call is refused.
  EXPECT_FALSE(manager_->CreateFolder(0, u"newfolder"));
  // Kinds 4 and 6 hold parts and share the directories of kinds 3 and 5. Their folders are groups
  // in the registry, so creating one makes no directory on disk.
  for (int kind : {4, 6}) {
    EXPECT_TRUE(manager_->CreateFolder(kind, u"PartFolder"));
    EXPECT_EQ(manager_->GetFolderCount(kind), 1);
  }
  EXPECT_FALSE(Holds("Vehicles/PartFolder", true));
  EXPECT_FALSE(Holds("OpenHouses/PartFolder", true));
  const std::vector<std::string> before = Registry();
  // Refused even though the folder is empty, and nothing changes. Registry() lists files and would
  // not show a vanished empty folder, hence the separate count.
  EXPECT_FALSE(manager_->RemoveFolder(0, u"NewFolder"));
  EXPECT_EQ(manager_->GetFolderCount(0), 1);
  EXPECT_EQ(Registry(), before);

  const BLWString fileName = Url("Objects/NewFolder/fresh_bench.zqp");
  Prototype* created = manager_->CreatePrototype(0, u"NewFolder", fileName);
  ASSERT_NE(created, nullptr);
  // The name starts out as the file name without path and extension.
  EXPECT_EQ(created->mName, BLWString(u"fresh_bench"));
  // The new prototype is on disk at once, without a separate save.
  EXPECT_TRUE(Holds("Objects/NewFolder/fresh_bench.zqp"));
  // A name already in the registry gives null, and the prototype there stays as it is.
  EXPECT_EQ(manager_->CreatePrototype(0, u"NewFolder", fileName), nullptr);
  EXPECT_EQ(manager_->GetPrototype(fileName), created);
  EXPECT_EQ(manager_->GetPrototypeByIndex(0, u"NewFolder", 0), created);
  // An index past the end is answered, with null here and with an empty name below; callers need
  // not check the count first.
  EXPECT_EQ(manager_->GetPrototypeByIndex(0, u"NewFolder", 1), nullptr);
  EXPECT_TRUE(manager_->GetPrototypeFileName(0, u"NewFolder", 5).IsEmpty());
  // Kinds run from 0 to 6, so 9 is refused.
  EXPECT_EQ(manager_->CreatePrototype(9, u"X", Url("x.zqp")), nullptr);

  EXPECT_TRUE(manager_->DeletePrototype(created, true));
  // (The data device deletes files of an active modification only; the base data stays.)
  EXPECT_EQ(manager_->GetPrototypeCount(0, u"NewFolder"), 0);
}

TEST_F(PrototypeManagerTest, KindDirectories) {
  // The position is the kind. Vehicles stands at 3 and 4 and OpenHouses at 5 and 6, because whole
  // objects and their parts lie in the same directory.
  const char* expected[] = {"Objects", "Persons", "Houses", "Vehicles", "Vehicles", "OpenHouses", "OpenHouses"};
  for (int kind = 0; kind < 7; ++kind)
    EXPECT_EQ(std::string(manager_->GetKindDirectory(kind).ToNarrow().GetText()), expected[kind]);
  EXPECT_TRUE(manager_->GetKindDirectory(7).IsEmpty());
  // A shared directory gives the lower of its two kinds, the one for whole objects: 3 and not 4,
  // and 5 and not 6 below.
  EXPECT_EQ(manager_->GetKindOfDirectory(u"vehicles"), 3);
  EXPECT_EQ(manager_->GetKindOfDirectory(u"OPENHOUSES"), 5);
  // An unknown directory also gives 0, the kind of Objects, so a result of 0 does not prove that
  // the name was known.
  EXPECT_EQ(manager_->GetKindOfDirectory(u"Models"), 0);
}

TEST_F(PrototypeManagerTest, FileCompatibility) {
  struct Case {
    const char* file;
    int version;  // -1: an XML file; 0: no file
    bool compatible;
  };
  // A binary file one version above 258 is refused and one of 258 is accepted. XML text is
  // accepted, and so is a missing file, so true does not mean that there is something to read.
  const Case cases[] = {
      {"Objects/C/new.zqp", 259, false},
      {"Objects/C/same.zqp", 258, true},
      {"Objects/C/xml.zqp", -1, true},
      {"Objects/C/missing.zqp", 0, true},
  };
  for (const Case& c : cases) {
    // The sign of the version picks the form of the file. For 0 nothing is written, which makes
    // the missing case.
    if (c.version > 0) {
      BLBinaryXmlDocument document;
      auto* root = new BLBinaryXmlElement("Prototype");
      root->SetIntAttribute("Version", c.version);
      document.LinkEndChild(root);
      fs::create_directories((protos_ / c.file).parent_path());
      ASSERT_TRUE(document.SaveFile((protos_ / c.file).string().c_str()));
    } else if (c.version < 0) {
      Write(c.file, ProtoXml("Xml"));
    }
    EXPECT_EQ(manager_->IsPrototypeFileCompatible(Url(c.file)), c.compatible) << c.file;
  }
  // Only the last path component's extension is replaced.
  Write("Objects/Dot.ted/plain.zqp", ProtoXml("Plain"));
  EXPECT_TRUE(manager_->IsPrototypeFileCompatible(Url("Objects/Dot.ted/plain.zqp")));
}

TEST_F(PrototypeManagerTest, InstanceIsDestroyedOnce) {
  // The fixture's own manager goes first, so that the instance made below is the only one and its
  // end leaves no lookup behind.
  manager_.reset();
  PrototypeManager* instance = PrototypeManager::Create();
  ASSERT_NE(instance, nullptr);
  // A second Create() hands back the existing instance. There is no count of users: one Destroy()
  // ends it for all holders.
  EXPECT_EQ(PrototypeManager::Create(), instance);
  EXPECT_EQ(PrototypeManager::Get(), instance);
  EXPECT_NE(BLCommandRegistry::GetInstance()->FindEnabled("genprototypes"), nullptr);
  PrototypeManager::Destroy();
  EXPECT_EQ(PrototypeManager::Get(), nullptr);
  // The global lookup is cleared along with the instance, so it does not point at a destroyed
  // manager.
  EXPECT_EQ(GetPrototypeLookup(), nullptr);
  // Destroying again with no instance left does nothing.
  PrototypeManager::Destroy();
}

// --- The folder scan ---

TEST_F(PrototypeManagerTest, ScanSortsFilesIntoKindsAndFolders) {
  // Files count exactly one folder below the kind's directory: top.zqp lies too high and
  // deep/d.zqp too low. Hidden folders, cvs in either case and other extensions are passed over.
  const char* files[] = {
      "Objects/Street/bench.zqp",     "Objects/.hidden/h.zqp",          "Objects/cvs/c.zqp",
      "Objects/CVS/c2.zqp",           "Objects/top.zqp",                "Objects/Street/deep/d.zqp",
      "Objects/Street/notes.txt",     "Persons/Adults/man.zqp",         "Houses/Town/house01.zqp",
      "Vehicles/Cars/car.zqp",        "Vehicles/Cars/lf01_door_left.zqp", "Vehicles/Cars/x_wheel12.zqp",
      "Vehicles/Cars/steelwheel.zqp", "Vehicles/Cars/car_superstruct.zqp", "OpenHouses/Shop/shop_floor.zqp",
      "OpenHouses/Shop/shop.zqp",     "OpenHouses/Shop/shop_ceiling.zqp", "OpenHouses/Shop/shop_wall1.zqp",
      "OpenHouses/Shop/shop_door.zqp",
  };
  for (const char* file : files) Write(file, ProtoXml(file));
  manager_->ScanFolders();
  // Parts are told by their file names and grouped by sort. A door of a vehicle is listed twice,
  // under 3 and 4, while x_wheel12 and car_superstruct appear under 4 alone. steelwheel has no
  // underscore before "wheel" and stays a vehicle. Of the open houses, shop_floor is the one in
  // kind 5, with an empty folder name, and shop.zqp gets no entry.
  const std::vector<std::string> expected = {
      "0|Street|mod:Prototypes/Objects/Street/bench.zqp",
      "1|Adults|mod:Prototypes/Persons/Adults/man.zqp",
      "2|Town|mod:Prototypes/Houses/Town/house01.zqp",
      "3|Cars|mod:Prototypes/Vehicles/Cars/car.zqp",
      "3|Cars|mod:Prototypes/Vehicles/Cars/lf01_door_left.zqp",
      "3|Cars|mod:Prototypes/Vehicles/Cars/steelwheel.zqp",
      "4|Doors|mod:Prototypes/Vehicles/Cars/lf01_door_left.zqp",
      "4|Superstructures|mod:Prototypes/Vehicles/Cars/car_superstruct.zqp",
      "4|Wheels|mod:Prototypes/Vehicles/Cars/x_wheel12.zqp",
      "5||mod:Prototypes/OpenHouses/Shop/shop_floor.zqp",
      "6|Ceilings|mod:Prototypes/OpenHouses/Shop/shop_ceiling.zqp",
      "6|Doors|mod:Prototypes/OpenHouses/Shop/shop_door.zqp",
      "6|Walls|mod:Prototypes/OpenHouses/Shop/shop_wall1.zqp",
  };
  EXPECT_EQ(Registry(), expected);
  EXPECT_EQ(LoadedCount(), 0);
  Prototype* door = manager_->GetPrototype(Url("Vehicles/Cars/lf01_door_left.zqp"));
  ASSERT_NE(door, nullptr);
  // The door has entries in kinds 3 and 4, and the lower one answers.
  EXPECT_EQ(door->mKind, 3);

  // A new scan replaces the registry instead of adding to it: no line doubles, and the loaded door
  // is dropped. Pointers from before a scan must not be used after it.
  manager_->ScanFolders();
  EXPECT_EQ(Registry(), expected);
  EXPECT_EQ(LoadedCount(), 0);
}

TEST_F(PrototypeManagerTest, ScanWithLoadAllReadsEveryEntry) {
  Write("Objects/A/a.zqp", ProtoXml("A"));
  Write("Objects/A/b.zqp", ProtoXml("B"));
  // Must be set before the scan, which then reads each file as it enters it.
  manager_->mLoadAll = true;
  manager_->ScanFolders();
  EXPECT_EQ(LoadedCount(), 2);
  EXPECT_TRUE(manager_->SaveAll());
}

TEST_F(PrototypeManagerTest, GenPrototypesWritesPrototypesForUnusedModels) {
  // bench has a model that exists, lost one that does not: the first must not get a second
  // prototype, the second must be reported.
  Write("Objects/Street/bench.zqp", ProtoXml("Bench", "mod:Models/Objects/Street/bench.MODEL"));
  Write("Objects/Street/lost.zqp", ProtoXml("Lost", "mod:Models/Objects/Street/lost.MODEL"));
  // On disk the models are .glb files, but prototypes and messages name them with .MODEL, so the
  // two have to be matched across the extension.
  for (const char* model : {"Objects/Street/bench.glb", "Objects/Street/park_bench.glb",
                            "Objects/Street/park_bench_hbrnd.glb", "Objects/Street/park_bench_fbrnd.glb",
                            "Vehicles/Cars/fire_truck.glb", "Objects/loose.glb"}) {
    fs::create_directories((media_ / "Models" / model).parent_path());
    // The files hold just these four letters, so the test rests on their names and not on model
    // data.
    WriteBytes(media_ / "Models" / model, "glTF");
  }
  manager_->ScanFolders();
  manager_->ScanForNewModels();
  EXPECT_TRUE(console_.Printed("Scan for new models: Model mod:Models/Objects/Street/lost.MODEL used by prototype Lost not found."));
  EXPECT_TRUE(console_.Printed("Created prototype for model mod:Models/Objects/Street/park_bench.MODEL"));
  // The models ending in _hbrnd and _fbrnd are burned forms of park_bench and get no prototype of
  // their own.
  EXPECT_FALSE(console_.Printed("hbrnd.MODEL"));
  EXPECT_FALSE(console_.Printed("fbrnd.MODEL"));

  Prototype* made = manager_->GetPrototype(Url("Objects/Street/park_bench.zqp"));
  ASSERT_NE(made, nullptr);
  // Made from the file name with underscores turned into spaces and a marker in front: park_bench
  // becomes "_new_ park bench".
  EXPECT_EQ(std::string(made->mName.ToNarrow().GetText()), "_new_ park bench");
  EXPECT_EQ(made->mPlacement, 1);
  EXPECT_EQ(made->mKind, 0);
  EXPECT_EQ(made->mFolder, BLWString(u"Street"));
  ASSERT_TRUE(Holds("Objects/Street/park_bench.zqp"));
  // Built straight from the file, past the manager, so the values below come from what was written
  // to disk and not from the prototype in memory.
  Prototype reread(0, u"Street", u"mod:Prototypes/Objects/Street/park_bench.zqp", true);
  EXPECT_EQ(std::string(reread.mName.ToNarrow().GetText()), "_new_ park bench");
  EXPECT_EQ(reread.mModelName, BLWString(u"mod:Models/Objects/Street/park_bench.MODEL"));
  EXPECT_EQ(reread.mPlacement, 1);

  Prototype* truck = manager_->GetPrototype(Url("Vehicles/Cars/fire_truck.zqp"));
  ASSERT_NE(truck, nullptr);
  // Models/Vehicles leads to kind 3, the lower of the two kinds that share that directory.
  EXPECT_EQ(truck->mKind, 3);
  EXPECT_EQ(truck->mFolder, BLWString(u"Cars"));
  Prototype* loose = manager_->GetPrototype(Url("Objects/loose.zqp"));
  ASSERT_NE(loose, nullptr);
  // A model directly below Models/Objects gives an entry with an empty folder name, although
  // ScanFolders() passes over prototype files at that level.
  EXPECT_TRUE(loose->mFolder.IsEmpty());

  // A second run finds every model used.
  const int created = console_.Count("Created prototype");
  manager_->ScanForNewModels();
  EXPECT_EQ(console_.Count("Created prototype"), created);
}

// The "mod" device, counting the files it opens.
class CountingModDevice : public FSDeviceMod {
 public:
  // Counts the attempt before passing it on, so an open that fails is counted too.
  bool Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) override {
    ++opened;
    return FSDeviceMod::Open(file, path, mode, flags);
  }
  int opened = 0;
};

TEST_F(PrototypeManagerTest, ScanOfManyEntriesOpensNoFile) {
  // 50 folders of 100 empty files make the 5000 entries expected below.
  for (int folder = 0; folder < 50; ++folder)
    for (int file = 0; file < 100; ++file)
      WriteBytes(Folder("Objects/F" + std::to_string(folder)) / ("p" + std::to_string(file) + ".zqp"), "");
  // The fixture's device is replaced by the counting one. mod_ must point to the new one, or the
  // fixture would be left holding a deleted device.
  delete mod_;
  auto* counting = new CountingModDevice();
  mod_ = counting;
  manager_->ScanFolders();
  // The scan works from directory listings alone, so its cost does not grow with the reading of
  // files.
  EXPECT_EQ(counting->opened, 0);
  EXPECT_EQ(Registry().size(), 5000u);
  // The device does count what is opened.
  EXPECT_NE(manager_->GetPrototype(Url("Objects/F0/p0.zqp")), nullptr);
  // Without this, the zero above could also mean that the counting device was never asked.
  EXPECT_GT(counting->opened, 0);
}

}  // namespace
