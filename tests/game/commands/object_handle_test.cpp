// Object handles over a scene built in code: every query and action on an empty handle, on a
// removed actor's handle and on a handle whose identifier now names another actor (neutral
// answers, nothing changed anywhere); names, route classes and zones; typed handles made from a
// base handle; the placement-mode-0 height, copies with a null or invalid partner, the heading,
// box corners, child positions by name, the console lines and the debug box; the fire-object
// handle's cool-down and reset; the script type codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/actors/virtual_object.h"
#include "game/commands/command_cursor.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/object_handle.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/polygon.h"
#include "tests/game/scene/scene_test_support.h"

namespace {

// What the handles ask of the route finder, recorded.
class HandleRouteFinder : public SceneRouteFinder {
 public:
  // Each recorded entry is the operation's name, a colon and the object's identifier, so a test
  // can compare the order and the target of calls as plain text.
  void RemoveObject(EGenericObject* object) override { calls.push_back("remove:" + std::to_string(object->GetId())); }
  void UpdateTerrainClass(Actor* actor) override { calls.push_back("terrain:" + std::to_string(actor->GetId())); }
  // Records the identifier, the flags and the margin cut to a whole number, so a query with flags
  // 0 and margin 10 ends in ":0:10". The answer depends on the x of the asked position alone.
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)rotation;
    calls.push_back("collision:" + std::to_string(object->GetId()) + ":" + std::to_string(flags) + ":" +
                    std::to_string(static_cast<int>(margin)));
    // The limit lets a test choose the answer by position: x = 0 is free and x = 2000 collides.
    return position.x > 1000.0f;
  }
  // Answers without recording, so checks on the call list say nothing about speed queries. Past x
  // = 1000 the factor is 0, elsewhere 0.5.
  float GetSpeedFactor(const EGenericObject* object, const eng::Vec3& point) const override {
    (void)object;
    return point.x > 1000.0f ? 0.0f : 0.5f;
  }
  // Mutable because the collision query is const and still has to append its entry.
  mutable std::vector<std::string> calls;
};

// A session that may be executing a remote command.
class HandleSession : public scenetest::FakeSession {
 public:
  explicit HandleSession(scenetest::CallLog& log) : FakeSession(log) {}
  // With no remote command it returns false and leaves the position as the caller set it, so
  // callers must look at the result before using the position.
  bool GetCommandTargetPosition(eng::Vec4& position) const override {
    if (!remote) return false;
    position = remoteTarget;
    return true;
  }
  bool remote = false;
  eng::Vec4 remoteTarget{0.0f, 0.0f, 0.0f, 1.0f};
};

// "%g" gives six significant digits without trailing zeros: 0 becomes "0" and 1e30f becomes
// "1e+30", the spellings the expected texts below rely on.
std::string HandleText(float v) {
  char text[64];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
  return text;
}
// Joins with commas and no spaces, so a zero vector reads "0,0,0".
std::string HandleText(const eng::Vec3& v) { return HandleText(v.x) + "," + HandleText(v.y) + "," + HandleText(v.z); }

// The state of a game object the handles could change.
std::string HandleObjectState(const EGenericObject& o) {
  // Position, height offset, placement, hidden flag, user value and terrain class go into one
  // text, so a single string comparison shows whether any of them moved. A field added to the
  // object is not watched until it is added here.
  std::string s = HandleText(o.mPosition) + "|" + HandleText(o.mHeightOffset) + "|" + std::to_string(o.mPlacement) +
                  "|" + std::to_string(o.IsHidden()) + "|" + std::to_string(o.mExtraValue) + "|" +
                  std::to_string(o.mTerrainClass) + "|";
  // The nine matrix entries close the text. They are rounded to six digits like the rest, so a
  // smaller change does not show.
  for (float f : o.mRotation.m) s += HandleText(f) + " ";
  return s;
}

// Compares each axis by itself and strictly below 0.001. A NaN in either vector makes the answer
// false.
bool HandleNear(const eng::Vec3& a, const eng::Vec3& b) {
  return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

class Handles : public scenetest::SceneFixture {
 protected:
  // The base set-up runs first, so nothing it installs can replace the route finder and the
  // session set here. The line and message queues are reached through global accessors and may
  // hold entries from an earlier test, hence the clearing.
  void SetUp() override {
    SceneFixture::SetUp();
    SetSceneRouteFinder(&route_);
    eng::GetLineQueue().Clear();
    eng::GetMessageQueue3D().Clear();
    SetSceneGameSession(&handleSession_);
  }
  // Empties the global queues before the base tears the scene down, so that no drawn line or
  // number reaches the next test.
  void TearDown() override {
    eng::GetLineQueue().Clear();
    eng::GetMessageQueue3D().Clear();
    SceneFixture::TearDown();
  }

  // A plain object at the position with a box of the half size about it.
  scenetest::FakeObject* AddObject(const eng::Vec3& at, float half = 10.0f, int32_t id = -1,
                                   uint32_t kind = AK_OBJECT) {
    // Passing an explicit id makes the object take that identifier, which is how the tests below
    // let a newcomer reuse one.
    auto* object = static_cast<scenetest::FakeObject*>(Add(MakeObject(kind, id)));
    object->mPosition = at;
    object->mHeightOffset = at.z;  // placement "None": the offset is the height
    // The box reaches the half size to both sides, so the default 10 gives edges of 20, the height
    // a later test expects.
    object->SetBox(at - eng::Vec3{half, half, half}, at + eng::Vec3{half, half, half});
    return object;
  }
  VirtualObject* AddZone() {
    // The zone is the square from (0, 0) to (100, 100): the point (50, 50) lies inside it and
    // (150, 50) outside.
    auto* zone = new VirtualObject();
    Polygon outline;
    for (const eng::Vec3& p : {eng::Vec3{0, 0, 0}, eng::Vec3{100, 0, 0}, eng::Vec3{100, 100, 0}, eng::Vec3{0, 100, 0}})
      outline.AddPoint(p, false);
    zone->SetPolygon(outline);
    return static_cast<VirtualObject*>(Add(zone));
  }
  EFireObject* AddFire(const eng::Vec3& at) {
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 50.0f, 100.0f, "Standard");
    return static_cast<EFireObject*>(Add(fire, true));
  }

  HandleRouteFinder route_;
  // log_ belongs to the base fixture, which is constructed before the members of this class, so
  // the session can take it here.
  HandleSession handleSession_{log_};
};

// --- Invalid handles -------------------------------------------------------------------------

struct HandleProbe {
  const char* name;
  std::function<std::string(GenericObject&, GenericObject&)> run;  // the handle, a valid partner
  // The text that run has to return for each invalid handle. Results are compared as text so that
  // queries of different types fit one table.
  std::string neutral;
};

// Builds the table of probes. A probe of a query returns its result as text; a probe of calls
// without a result returns "-", and only the comparison of states, queues and console lines after
// the run shows whether such calls did anything. A new operation on the handle needs a row here to
// be covered.
std::vector<HandleProbe> HandleProbes() {
  // Puts a space after every value, the last one too, which is why the expected matrix text ends
  // in a space.
  auto floats = [](std::initializer_list<float> values) {
    std::string s;
    for (float v : values) s += HandleText(v) + " ";
    return s;
  };
  // Neutral is not always zero. An invalid handle counts as hidden and as colliding, distances to
  // or from it are 1e+30 so that it never passes for near, and LocalToWorld gives back the point
  // it was given. Edge distances, by contrast, are 0.
  return {
      {"IsValid", [](GenericObject& h, GenericObject&) { return std::to_string(h.IsValid()); }, "0"},
      {"GetId", [](GenericObject& h, GenericObject&) { return std::to_string(h.GetId()); }, "0"},
      {"GetType", [](GenericObject& h, GenericObject&) { return std::to_string(h.GetType()); }, "1"},
      {"GetName", [](GenericObject& h, GenericObject&) { return h.GetName().ToNarrow().GetText(); }, ""},
      {"IsHidden", [](GenericObject& h, GenericObject&) { return std::to_string(h.IsHidden()); }, "1"},
      {"GetRadius", [](GenericObject& h, GenericObject&) { return HandleText(h.GetRadius()); }, "0"},
      {"GetRadius2D", [](GenericObject& h, GenericObject&) { return HandleText(h.GetRadius2D()); }, "0"},
      {"GetHeight", [](GenericObject& h, GenericObject&) { return HandleText(h.GetHeight()); }, "0"},
      {"GetUserValue", [](GenericObject& h, GenericObject&) { return std::to_string(h.GetUserValue()); }, "0"},
      {"GetEdgeDistance2D", [](GenericObject& h, GenericObject& o) { return HandleText(h.GetEdgeDistance2D(&o)); }, "0"},
      {"partner GetEdgeDistance2D", [](GenericObject& h, GenericObject& o) { return HandleText(o.GetEdgeDistance2D(&h)); },
       "0"},
      {"GetApproachPoint", [](GenericObject& h, GenericObject& o) { return HandleText(h.GetApproachPoint(&o, 1)); },
       "0,0,0"},
      {"HasName", [](GenericObject& h, GenericObject&) { return std::to_string(h.HasName("first")); }, "0"},
      {"NameStartsWith", [](GenericObject& h, GenericObject&) { return std::to_string(h.NameStartsWith("")); }, "0"},
      {"SetRouteClass", [](GenericObject& h, GenericObject&) { return std::to_string(h.SetRouteClass(5)); }, "0"},
      {"RemoveFromRouteFinder", [](GenericObject& h, GenericObject&) { return std::to_string(h.RemoveFromRouteFinder()); },
       "0"},
      {"AddTerrainClass", [](GenericObject& h, GenericObject&) { return std::to_string(h.AddTerrainClass("Water")); },
       "0"},
      {"ContainsPoint", [](GenericObject& h, GenericObject&) { return std::to_string(h.ContainsPoint(1, 1)); }, "0"},
      {"Show Hide SetUserValue DrawBoundingBox",
       [](GenericObject& h, GenericObject&) {
         // Hide follows Show and the value 77 is not the default, so a call that reached a visible
         // object would leave its mark in the compared state.
         h.Show();
         h.Hide();
         h.SetUserValue(77);
         h.DrawBoundingBox(255, 0, 0);
         return std::string("-");
       },
       "-"},
      {"GetPosition", [](GenericObject& h, GenericObject&) { return HandleText(h.GetPosition()); }, "0,0,0"},
      {"base GetPosition", [](GenericObject& h, GenericObject&) { return HandleText(GameObject(h).GetPosition()); },
       "0,0,0"},
      {"SetPosition",
       [](GenericObject& h, GenericObject&) {
         // None of the objects in the test stands at (5, 6, 7), so a write that got through would
         // change a position.
         h.SetPosition({5, 6, 7});
         return std::string("-");
       },
       "-"},
      {"placement",
       [](GenericObject& h, GenericObject& o) {
         // The copy runs both ways: an invalid handle must not take the partner's placement, and
         // the valid partner must not take anything from an invalid handle.
         h.UpdatePlacement();
         h.ClearPlacement();
         h.SetPlacement(2);
         h.CopyPlacement(&o);
         o.CopyPlacement(&h);
         return std::string("-");
       },
       "-"},
      {"GetStandHeight",
       [](GenericObject& h, GenericObject&) {
         // The preset 123 has to survive: on an invalid handle the output parameter is left alone
         // instead of being zeroed.
         float z = 123.0f;
         h.GetStandHeight(1, 2, z);
         return HandleText(z);
       },
       "123"},
      {"rotation setters",
       [](GenericObject& h, GenericObject& o) {
         // The values are a quarter turn about z, not the identity the objects start with, so a
         // rotation that got through would show. CopyRotation is again tried in both directions.
         h.SetRotation(0, 1, 0, -1, 0, 0, 0, 0, 1);
         h.CopyRotation(&o);
         o.CopyRotation(&h);
         h.SetHeading(0, 1, 0, -1, 0, 0, 0, 0, 1);
         h.SetDirection(0, 1, 0);
         h.SetDirectionVector({0, 1, 0});
         return std::string("-");
       },
       "-"},
      {"GetRotation",
       [floats](GenericObject& h, GenericObject&) {
         // Nines mark untouched outputs. A caller that passes uninitialised variables to an
         // invalid handle therefore gets them back uninitialised.
         float m[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
         h.GetRotation(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
         return floats({m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]});
       },
       "9 9 9 9 9 9 9 9 9 "},
      {"GetDirection",
       [](GenericObject& h, GenericObject&) {
         // This form leaves its outputs alone, while GetDirectionVector, which has to return
         // something, answers the zero vector.
         float x = 9, y = 9, z = 9;
         h.GetDirection(x, y, z);
         return HandleText(eng::Vec3{x, y, z});
       },
       "9,9,9"},
      {"GetDirectionVector", [](GenericObject& h, GenericObject&) { return HandleText(h.GetDirectionVector()); },
       "0,0,0"},
      {"GetEntityPosition",
       [](GenericObject& h, GenericObject&) {
         float x = 9, y = 9, z = 9;
         h.GetEntityPosition(x, y, z);
         return HandleText(eng::Vec3{x, y, z});
       },
       "9,9,9"},
      {"GetHeightOffset", [](GenericObject& h, GenericObject&) { return HandleText(h.GetHeightOffset()); }, "0"},
      {"GetDistance", [](GenericObject& h, GenericObject& o) { return HandleText(h.GetDistance(&o)); }, "1e+30"},
      {"partner GetDistance", [](GenericObject& h, GenericObject& o) { return HandleText(o.GetDistance(&h)); }, "1e+30"},
      {"GetDistanceTo", [](GenericObject& h, GenericObject&) { return HandleText(h.GetDistanceTo(0, 0, 0)); }, "1e+30"},
      {"GetDistance2D", [](GenericObject& h, GenericObject& o) { return HandleText(h.GetDistance2D(&o)); }, "1e+30"},
      {"partner GetDistance2D", [](GenericObject& h, GenericObject& o) { return HandleText(o.GetDistance2D(&h)); },
       "1e+30"},
      {"IsNearCommandTarget", [](GenericObject& h, GenericObject&) { return std::to_string(h.IsNearCommandTarget(1e9f)); },
       "0"},
      {"IsInMapArea", [](GenericObject& h, GenericObject&) { return std::to_string(h.IsInMapArea()); }, "0"},
      {"TestCollision", [](GenericObject& h, GenericObject&) { return std::to_string(h.TestCollision({0, 0, 0})); },
       "1"},
      {"GetSpeedFactorAt", [](GenericObject& h, GenericObject&) { return HandleText(h.GetSpeedFactorAt({0, 0, 0})); },
       "0"},
      {"LocalToWorld", [](GenericObject& h, GenericObject&) { return HandleText(h.LocalToWorld({1, 2, 3})); }, "1,2,3"},
      {"GetChildPosition", [](GenericObject& h, GenericObject&) { return HandleText(h.GetChildPosition(1)); }, "0,0,0"},
      {"GetChildPositionByName",
       [](GenericObject& h, GenericObject&) { return HandleText(h.GetChildPositionByName("light")); }, "0,0,0"},
      {"GetBoxCorner",
       [](GenericObject& h, GenericObject&) {
         float x = 9, y = 9, z = 9;
         h.GetBoxCorner(3, x, y, z);
         return HandleText(eng::Vec3{x, y, z});
       },
       "9,9,9"},
      {"DrawBox PrintTransform",
       [](GenericObject& h, GenericObject&) {
         // Neither call returns a value. The caller checks afterwards that the line and message
         // queues are empty and that the console has no new line.
         h.DrawBox(255, 0, 0);
         h.PrintTransform("obj");
         return std::string("-");
       },
       "-"},
      {"GetObjectType", [](GenericObject& h, GenericObject&) { return std::to_string(h.GetObjectType()); }, "0"},
  };
}

// Runs every probe on three kinds of invalid handle and compares the newcomer, the replaced object
// and the partner with snapshots taken before. The partner stays valid throughout, so a neutral
// answer can only come from the handle under test.
TEST_F(Handles, EveryOperationOnAnEmptyRemovedOrReusedHandleIsNeutralAndChangesNothing) {
  // A handle whose actor left the scene and was deleted; a handle whose actor left the scene (the
  // editor keeps it for undo) while a newcomer took its identifier, as a savegame, a recording or
  // a peer adds actors under given identifiers.
  auto* partnerObject = AddObject({500, 0, 0});
  partnerObject->SetName(u"partner");
  GenericObject partner(partnerObject);
  auto* removed = AddObject({10, 20, 30});
  removed->SetName(u"first");
  GenericObject removedHandle(removed);
  ASSERT_TRUE(removedHandle.IsValid());
  // The actor is deleted here, so from now on only the handle may be used and not the pointer. No
  // snapshot is taken of this object for the same reason.
  scene_->RemoveActor(removed);

  // While the editor exists, the removed actor stays alive, so its state can still be read and
  // compared at the end of the test.
  editor_.exists = true;
  auto* replaced = AddObject({40, 50, 60});
  replaced->SetName(u"first");
  // Read before the removal, because the newcomer has to be created under exactly this number.
  const int32_t reusedId = replaced->GetId();
  GenericObject reusedHandle(replaced);
  scene_->RemoveActor(replaced);
  editor_.exists = false;
  auto* newcomer = AddObject({70, 80, 90}, 10.0f, reusedId);
  newcomer->SetName(u"first");
  // Both assertions are preconditions: the scene must really find the newcomer under the old
  // number, otherwise a handle that looked up the identifier alone would pass unnoticed.
  ASSERT_EQ(newcomer->GetId(), reusedId);
  ASSERT_EQ(scene_->FindActor(reusedId), newcomer);

  // The snapshots come after the whole scene is built, since naming and adding objects is part of
  // the set-up and not of the operations under test.
  const std::string newcomerBefore = HandleObjectState(*newcomer);
  const std::string replacedBefore = HandleObjectState(*replaced);
  const std::string partnerBefore = HandleObjectState(*partnerObject);
  const size_t linesBefore = console_.Lines().size();
  // Adding and removing actors may itself have called the route finder, so the list starts empty
  // here and must stay empty.
  route_.calls.clear();

  GenericObject empty;
  struct Case {
    const char* name;
    GenericObject* handle;
  } cases[] = {{"empty", &empty}, {"removed", &removedHandle}, {"identifier reused", &reusedHandle}};
  for (const Case& c : cases) {
    for (const HandleProbe& probe : HandleProbes()) {
      // The message names the handle and the probe, since one failing line stands for every
      // combination of the two.
      EXPECT_EQ(probe.run(*c.handle, partner), probe.neutral) << c.name << " handle, " << probe.name;
    }
  }
  EXPECT_EQ(HandleObjectState(*newcomer), newcomerBefore);
  EXPECT_EQ(HandleObjectState(*replaced), replacedBefore);
  EXPECT_EQ(HandleObjectState(*partnerObject), partnerBefore);
  // The streamed text is evaluated only when the check fails, and then the list has at least one
  // entry, so front() is valid there.
  EXPECT_TRUE(route_.calls.empty()) << route_.calls.front();
  EXPECT_TRUE(eng::GetLineQueue().GetLines().empty());
  EXPECT_TRUE(eng::GetMessageQueue3D().GetMessages().empty());
  EXPECT_EQ(console_.Lines().size(), linesBefore);
  // A handle made anew from the identifier reaches the newcomer.
  EXPECT_EQ(GameObject::FromId(reusedId).GetObject(), newcomer);
  // An identifier that no actor has gives a handle without an object instead of failing.
  EXPECT_EQ(GameObject::FromId(999999).mObject, nullptr);
}

// A newcomer made in the very storage of a removed actor, under its identifier, is found by the
// scene at the old address: a handle to the removed actor still is invalid, and one made anew
// reaches the newcomer. (The storage is reused by hand, so that an allocator that happens to give
// the address back, or one that never does, shows the same.)
TEST_F(Handles, AHandleToARemovedActorStaysInvalidWhenANewcomerTakesItsAddressAndIdentifier) {
  editor_.exists = true;  // the scene keeps a removed actor for undo: its storage stays ours
  scenetest::FakeObject* first = AddObject({10, 20, 30});
  const int32_t id = first->GetId();
  GenericObject stale(first);
  ASSERT_TRUE(stale.IsValid());
  scene_->RemoveActor(first);
  editor_.exists = false;
  // The storage passes from the editor's undo list to the newcomer, which the scene then owns.
  editor_.kept.erase(std::remove(editor_.kept.begin(), editor_.kept.end(), first), editor_.kept.end());
  // The address is kept as a plain pointer because the object's lifetime ends with the explicit
  // destructor call on the next line. The placement new then builds an object of the same type
  // there, so size and alignment fit.
  void* storage = first;
  first->~FakeObject();
  auto* newcomer = new (storage) scenetest::FakeObject(AK_OBJECT, nullptr, id);
  Add(newcomer);
  // Address and identifier are now both the same as before, so neither can tell the two actors
  // apart.
  ASSERT_EQ(static_cast<void*>(scene_->FindActor(id)), storage);
  // The serial number is the one thing that still differs. The handle stores the serial of the
  // actor it was made from, and this comparison is what keeps the old handle invalid.
  ASSERT_NE(newcomer->GetSerial(), stale.mSerial);

  EXPECT_FALSE(stale.IsValid());
  EXPECT_EQ(stale.GetObject(), nullptr);
  // The identifier is the newcomer's now: the stale handle answers none for it all the same.
  EXPECT_EQ(stale.GetId(), 0);
  // Copying must carry the staleness along. A copy that looked the actor up again by identifier
  // would silently attach itself to the newcomer.
  GenericObject copy(stale);
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(copy.GetId(), 0);
  GenericObject fresh(newcomer);
  EXPECT_TRUE(fresh.IsValid());
  EXPECT_EQ(fresh.GetId(), id);
  EXPECT_EQ(GameObject::FromId(id).GetObject(), newcomer);
}

// Puts four kinds of invalid fire handle through every query and action, then checks that a live
// fire object kept the values it was given.
TEST_F(Handles, FireObjectHandleOperationsOnInvalidHandlesAreNeutral) {
  auto* removed = AddFire({0, 0, 0});
  FireObjectHandle removedHandle(removed);
  ASSERT_TRUE(removedHandle.IsValid());
  scene_->RemoveActor(removed);
  auto* other = AddFire({100, 0, 0});
  // 42 and 0.5 are values none of the actions below would write: Reset would give temperature 0
  // and energy 1, the setters 900 and 0. Any write that got through is thus visible.
  other->mTemperature = 42.0f;
  other->mEnergy = 0.5f;
  // Typed from a base handle of another kind: no fire object.
  FireObjectHandle fromObject{GameObject(AddObject({0, 0, 0}))};
  FireObjectHandle empty;
  // A fire object pointer set apart from the handle's actor is not trusted.
  FireObjectHandle mismatched(other);
  // The handle's actor is one fire object and its typed pointer another, so each is valid alone
  // but they disagree.
  mismatched.SetFireObject(AddFire({5, 5, 5}));
  for (FireObjectHandle* handle : {&empty, &removedHandle, &fromObject, &mismatched}) {
    // The loop goes over pointers, so the trace names the case by comparing addresses.
    SCOPED_TRACE(handle == &empty ? "empty" : handle == &removedHandle ? "removed" : handle == &fromObject ? "object" : "mismatched");
    EXPECT_FALSE(handle->IsValid());
    // The identifier follows the typed handle's own validity, not the base handle's alone.
    EXPECT_EQ(handle->GetId(), 0);
    // The neutral energy is full, not zero, which agrees with the handle also answering that it
    // has not burned out.
    EXPECT_EQ(handle->GetEnergy(), 1.0f);
    EXPECT_FALSE(handle->IsBurning());
    EXPECT_FALSE(handle->IsBurnedOut());
    EXPECT_EQ(handle->GetMaxTemperature(), 0.0f);
    EXPECT_TRUE(HandleNear(handle->GetPosition(), {0, 0, 0}));
    EXPECT_EQ(handle->GetFireObject(), nullptr);
    handle->Ignite();
    handle->SetMaterial("Standard");
    handle->StartSmallFireEffects();
    handle->StartLargeFireEffects();
    handle->RemoveSmallFireEffects();
    handle->RemoveLargeFireEffects();
    handle->CoolDown();
    handle->Reset();
    handle->Activate(false);
    // The setters come after Reset, so their values would be the ones left behind if the actions
    // reached the object.
    handle->SetTemperature(900.0f);
    handle->SetEnergy(0.0f);
    handle->SetPosition({1, 2, 3});
  }
  EXPECT_EQ(other->mTemperature, 42.0f);
  EXPECT_EQ(other->mEnergy, 0.5f);
  EXPECT_TRUE(HandleNear(eng::Xyz(other->mPosition), {100, 0, 0}));
}

// --- Identity, names, route classes and zones ------------------------------------------------

TEST_F(Handles, ConstructionCopiesAndTypedHandlesTakeOnlyTheirKind) {
  auto* object = AddObject({1, 2, 3});
  auto* fire = AddFire({4, 5, 6});
  auto* zone = AddZone();
  GameObject base(object);
  EXPECT_EQ(base.mId, object->GetId());
  EXPECT_EQ(GameObject(nullptr).mId, 0);
  GameObject copy = base;
  const GameObject& copyAlias = copy;
  // The source is a reference to the target itself. An assignment that cleared the target before
  // reading the source would lose the actor here.
  copy = copyAlias;  // self-assignment keeps the handle
  EXPECT_EQ(copy.GetObject(), object);
  // Assign turns an existing handle to another actor, here from a plain object to a fire object.
  // With null the identifier becomes 0 and the handle invalid.
  copy.Assign(fire);
  EXPECT_EQ(copy.GetId(), fire->GetId());
  EXPECT_EQ(copy.GetType(), static_cast<uint32_t>(AK_FIRE_OBJECT));
  copy.Assign(nullptr);
  EXPECT_EQ(copy.mId, 0);
  EXPECT_FALSE(copy.IsValid());

  // Typed handles from a base handle: the fire handle checks the kind, the generic one needs a
  // model-bearing object.
  EXPECT_TRUE(FireObjectHandle(GameObject(fire)).IsValid());
  EXPECT_FALSE(FireObjectHandle(GameObject(object)).IsValid());
  EXPECT_TRUE(GenericObject(GameObject(object)).IsValid());
  EXPECT_FALSE(GenericObject(GameObject(zone)).IsValid());
  // The raw identifier field still names the zone although the typed handle is invalid. Code must
  // therefore ask IsValid and not test mId for zero.
  EXPECT_EQ(GenericObject(GameObject(zone)).mId, zone->GetId());
  FireObjectHandle fireHandle(fire);
  FireObjectHandle fireCopy(fireHandle);
  EXPECT_EQ(fireCopy.GetFireObject(), fire);
  // An actor of another kind is not stored: the typed pointer becomes null. The assignment two
  // lines on brings the handle back to the fire object.
  fireCopy.SetFireObject(object);
  EXPECT_EQ(fireCopy.mFireObject, nullptr);
  fireCopy = fireHandle;
  const FireObjectHandle& fireCopyAlias = fireCopy;
  fireCopy = fireCopyAlias;  // self-assignment
  EXPECT_TRUE(fireCopy.IsValid());
  EXPECT_TRUE(HandleNear(fireCopy.GetPosition(), {4, 5, 6}));
  // Writing through a copy moves the fire object itself, since handles only refer to the actor.
  fireCopy.SetPosition({7, 8, 9});
  EXPECT_TRUE(HandleNear(eng::Xyz(fire->mPosition), {7, 8, 9}));
  GenericObject generic(object);
  const GenericObject& genericAlias = generic;
  generic = genericAlias;  // self-assignment
  EXPECT_EQ(generic.GetGenericObject(), object);
  // Base queries of a valid handle.
  // The base handle answers the centre the actor gives for its box.
  EXPECT_TRUE(HandleNear(base.GetPosition(), eng::Xyz(object->GetCenter())));
  EXPECT_TRUE(HandleNear(GameObject(zone).GetPosition(), eng::Xyz(zone->GetCenter())));
  // The box reaches 10 below and 10 above the position, which makes the height 20.
  EXPECT_FLOAT_EQ(base.GetHeight(), 20.0f);
  EXPECT_FLOAT_EQ(base.GetRadius(), object->GetRadius());
  EXPECT_FALSE(base.IsHidden());
  base.Hide();
  EXPECT_TRUE(object->IsHidden());
  base.Show();
  EXPECT_FALSE(base.IsHidden());
  // A negative number must come back unchanged, so the user value has to stay signed.
  base.SetUserValue(-5);
  EXPECT_EQ(base.GetUserValue(), -5);
  GameObject other(AddObject({101, 2, 3}));
  EXPECT_FLOAT_EQ(base.GetEdgeDistance2D(&other), object->GetEdgeDistance2D(*other.mObject));
  // A null partner gives 0, the same answer as an invalid partner, and is not dereferenced.
  EXPECT_EQ(base.GetEdgeDistance2D(nullptr), 0.0f);
}

TEST_F(Handles, NamesIgnoreCaseAndRouteClassesAndZonesAnswerForTheirKindsOnly) {
  auto* object = AddObject({0, 0, 0});
  object->SetName(u"Fire Truck 2");
  auto* zone = AddZone();
  GameObject handle(object);
  EXPECT_TRUE(handle.HasName("fire truck 2"));
  EXPECT_TRUE(handle.HasName("FIRE TRUCK 2"));
  // HasName wants the whole name; a mere beginning matches only in NameStartsWith.
  EXPECT_FALSE(handle.HasName("fire truck"));
  EXPECT_FALSE(handle.HasName(nullptr));
  // The empty prefix fits every valid handle, whereas the probe table above expects it to fail on
  // an invalid one.
  EXPECT_TRUE(handle.NameStartsWith(""));
  EXPECT_TRUE(handle.NameStartsWith("fIRE t"));
  // A prefix longer than the name does not match, even though all characters of the name agree
  // with it.
  EXPECT_FALSE(handle.NameStartsWith("Fire Truck 23"));
  EXPECT_FALSE(handle.NameStartsWith(nullptr));
  EXPECT_EQ(std::string(handle.GetName().ToNarrow().GetText()), "Fire Truck 2");

  GameObject zoneHandle(zone);
  route_.calls.clear();
  // Both calls are refused for a zone. They must not reach the route finder either, which the
  // comparison of the call list at the end of the test confirms.
  EXPECT_FALSE(zoneHandle.SetRouteClass(3));
  EXPECT_FALSE(zoneHandle.RemoveFromRouteFinder());
  EXPECT_TRUE(handle.SetRouteClass(3));
  EXPECT_EQ(object->mTerrainClass, 3);
  EXPECT_EQ(object->GetTerrainClass(), 3);
  EXPECT_TRUE(handle.RemoveFromRouteFinder());
  // The roles are swapped here: terrain classes and the point test belong to zones, so the plain
  // object answers false to both.
  EXPECT_FALSE(handle.AddTerrainClass("Water"));
  EXPECT_FALSE(handle.ContainsPoint(50, 50));
  EXPECT_TRUE(zoneHandle.AddTerrainClass("Water"));
  EXPECT_TRUE(zoneHandle.ContainsPoint(50, 50));
  EXPECT_FALSE(zoneHandle.ContainsPoint(150, 50));
  const std::vector<std::string> expected = {"terrain:" + std::to_string(object->GetId()),
                                             "remove:" + std::to_string(object->GetId()),
                                             "terrain:" + std::to_string(zone->GetId())};
  // Comparing the whole list checks the order and also that the four refused or purely geometric
  // calls on the wrong kind left no entry.
  EXPECT_EQ(route_.calls, expected);
}

// --- Position, placement and rotation -------------------------------------------------------

TEST_F(Handles, PlacementNoneKeepsTheHeightInTheOffsetAndCopiesNeedAValidPartner) {
  auto* object = AddObject({0, 0, 0});
  object->mPlacement = EGenericObject::kPlaceNone;
  GenericObject handle(object);
  // With this placement the height 35 is stored in the offset, and GetPosition builds its z from
  // there.
  handle.SetPosition({10, 20, 35});
  EXPECT_EQ(object->mHeightOffset, 35.0f);
  EXPECT_TRUE(HandleNear(handle.GetPosition(), {10, 20, 35}));
  EXPECT_EQ(handle.GetHeightOffset(), 35.0f);
  // The stored z means nothing with placement "None": the offset stands for it.
  object->mPosition.z = -999.0f;
  EXPECT_TRUE(HandleNear(handle.GetPosition(), {10, 20, 35}));

  // Copies from a null, an empty or a removed partner change nothing.
  auto* gone = AddObject({300, 300, 300});
  // Placement, offset and rotation all differ from those of the target, so copying any of them
  // from the removed partner would change the compared text.
  gone->mPlacement = 2;
  gone->mHeightOffset = 7.0f;
  gone->mRotation = eng::RotationZ(1.0f);
  GenericObject goneHandle(gone);
  scene_->RemoveActor(gone);
  GenericObject empty;
  const std::string before = HandleObjectState(*object);
  const GenericObject* partners[] = {nullptr, &empty, &goneHandle};
  for (const GenericObject* partner : partners) {
    handle.CopyPlacement(partner);
    handle.CopyRotation(partner);
    // Checked inside the loop, so a change is blamed on the partner that caused it and not on a
    // later one.
    EXPECT_EQ(HandleObjectState(*object), before);
  }
  // A valid partner's placement, position, offset and rotation are copied.
  auto* source = AddObject({50, 60, 70});
  source->mHeightOffset = 70.0f;
  source->mRotation = eng::RotationZ(0.5f);
  GenericObject sourceHandle(source);
  // Before this the target has a stored z of -999 and an offset of 35. The copy must bring over
  // the offset 70 as well, or the position would not read (50, 60, 70).
  handle.CopyPlacement(&sourceHandle);
  handle.CopyRotation(&sourceHandle);
  EXPECT_EQ(object->mPlacement, EGenericObject::kPlaceNone);
  EXPECT_TRUE(HandleNear(handle.GetPosition(), {50, 60, 70}));
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(object->mRotation.m[i], source->mRotation.m[i]) << i;
}

// The axes are the columns of the row-by-row matrix, the forward axis being entries 0, 3 and 6.
// For yaw 0.6 and pitch 0.4 the forward axis is about (0.760, 0.520) in the plane plus a vertical
// part of size 0.389. Dropping the vertical part and scaling to length 1 gives (0.825, 0.565, 0),
// the cosine and sine of 0.6.
TEST_F(Handles, SetHeadingKeepsThePureYaw) {
  GenericObject handle(AddObject({0, 0, 0}));
  struct Case {
    const char* name;
    eng::Mat3 given;
    eng::Mat3 expected;
  };
  const float c = std::cos(0.6f), s = std::sin(0.6f);
  const Case cases[] = {
      // Yawed by 0.6 and pitched: only the yaw stays.
      {"yawed and pitched", eng::RotationZ(0.6f) * eng::RotationY(0.4f), eng::Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}}},
      {"identity", eng::Mat3{}, eng::Mat3{}},
      // A forward axis straight up: a zero forward (and side) axis, the up axis (0, 0, 1).
      {"forward straight up", eng::Mat3{{0, 0, -1, 0, 1, 0, 1, 0, 0}}, eng::Mat3{{0, 0, 0, 0, 0, 0, 0, 0, 1}}},
  };
  for (const Case& k : cases) {
    const float* m = k.given.m;
    handle.SetHeading(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    float r[9];
    handle.GetRotation(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(r[i], k.expected.m[i], 1e-5f) << k.name << " entry " << i;
  }
  // SetDirection looks along the vector with z up; the forward axis follows it.
  handle.SetDirectionVector({0, 2, 0});
  EXPECT_TRUE(HandleNear(handle.GetDirectionVector(), {0, 1, 0}));
  float x = 0, y = 0, z = 0;
  handle.GetDirection(x, y, z);
  EXPECT_TRUE(HandleNear({x, y, z}, {0, 1, 0}));
}

// --- Geometry --------------------------------------------------------------------------------

TEST_F(Handles, BoxCornersOfATurnedObjectAndTheDebugBox) {
  // A box 2 x 4 x 6 about (100, 200, 0), turned a quarter to the left.
  auto* object = AddObject({100, 200, 0});
  object->SetBox({99, 198, -3}, {101, 202, 3});
  // The position is the centre of the turn. Corner 0 lies at (-1, -2) from it, which turns into
  // (2, -1) and so into (102, 199). Corners 0 to 3 go round the bottom face and 4 to 7 repeat them
  // at the top.
  object->mRotation = eng::RotationZ(1.5707963f);
  GenericObject handle(object);
  // Local corner (x, y) becomes (-y, x) about the position.
  const eng::Vec3 expected[8] = {{102, 199, -3}, {102, 201, -3}, {98, 201, -3}, {98, 199, -3},
                                 {102, 199, 3},  {102, 201, 3},  {98, 201, 3},  {98, 199, 3}};
  for (int corner = 0; corner < 8; ++corner) {
    float x = 0, y = 0, z = 0;
    handle.GetBoxCorner(corner, x, y, z);
    EXPECT_TRUE(HandleNear({x, y, z}, expected[corner])) << "corner " << corner << ": " << HandleText(eng::Vec3{x, y, z});
  }
  float x = 9, y = 9, z = 9;
  // Numbers outside 0 to 7 leave the outputs as they were, so the nines must still be there after
  // both calls.
  handle.GetBoxCorner(8, x, y, z);
  handle.GetBoxCorner(-1, x, y, z);
  EXPECT_TRUE(HandleNear({x, y, z}, {9, 9, 9}));

  // The blue value 300 is past the range of a colour channel and has to arrive as 255.
  handle.DrawBox(255, 0, 300);
  const std::vector<eng::QueuedLine>& lines = eng::GetLineQueue().GetLines();
  const std::vector<eng::QueuedMessage3D>& numbers = eng::GetMessageQueue3D().GetMessages();
  // A box has 12 edges and 8 corners, and each corner gets its number as a message in space.
  ASSERT_EQ(lines.size(), 12u);
  ASSERT_EQ(numbers.size(), 8u);
  for (const eng::QueuedLine& line : lines) {
    EXPECT_EQ(line.color, (eng::Color{255, 0, 255, 255}));
    EXPECT_EQ(line.width, 1.0f);
    // Every edge joins two corners that differ along one axis of the turned box.
    const eng::Vec3 d = line.to - line.from;
    // The edges measure 2, 4 and 6. Face diagonals would be about 4.47, 6.32 and 7.21, so joining
    // the wrong corners fails the check below.
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    EXPECT_TRUE(std::fabs(length - 2) < 1e-3f || std::fabs(length - 4) < 1e-3f || std::fabs(length - 6) < 1e-3f)
        << length;
  }
  for (int corner = 0; corner < 8; ++corner) {
    // Messages are queued in corner order, so the index in the list, the text and the place must
    // all agree.
    EXPECT_EQ(numbers[corner].text, std::to_string(corner));
    EXPECT_TRUE(HandleNear(numbers[corner].position, expected[corner]));
  }
}

TEST_F(Handles, DistancesInThePlaneAndInSpaceAndTheCommandTarget) {
  // The offsets 3, 4 and 12 give whole results: 5 in the plane, from 3 and 4, and 13 in space,
  // from 5 and 12. Ignoring or wrongly including the height thus gives a different number.
  GenericObject a(AddObject({0, 0, 0}));
  GenericObject b(AddObject({3, 4, 12}));
  EXPECT_FLOAT_EQ(a.GetDistance(&b), 13.0f);
  EXPECT_FLOAT_EQ(a.GetDistance2D(&b), 5.0f);
  EXPECT_FLOAT_EQ(a.GetDistanceTo(0, 0, -2), 2.0f);
  EXPECT_EQ(a.GetDistance(nullptr), 1e30f);
  // The clicked position, unless the session executes a remote command.
  SetCursorPosition({6, 8, 0, 1});
  EXPECT_FALSE(a.IsNearCommandTarget(10.0f));  // strictly nearer
  EXPECT_TRUE(a.IsNearCommandTarget(10.5f));
  handleSession_.remote = true;
  // The remote target is 1 away while the clicked point is still 10 away, so success with a limit
  // of 2 proves that the remote one was used.
  handleSession_.remoteTarget = {1, 0, 0, 1};
  EXPECT_TRUE(a.IsNearCommandTarget(2.0f));
  handleSession_.remote = false;
  // The cursor position is set through a free function and is not a member of the fixture, so it
  // is put back to the origin here.
  SetCursorPosition({0, 0, 0, 1});
  // No boundary lets every point in.
  EXPECT_TRUE(a.IsInMapArea());
  // The route finder's answers for the object at the point.
  EXPECT_FALSE(a.TestCollision({0, 0, 0}));
  EXPECT_TRUE(a.TestCollision({2000, 0, 0}));
  // The handle passes flags 0 and a margin of 10 to the route finder. Changing either value in the
  // handle breaks this line.
  EXPECT_EQ(route_.calls.back(), "collision:" + std::to_string(a.GetId()) + ":0:10");
  EXPECT_FLOAT_EQ(a.GetSpeedFactorAt({0, 0, 0}), 0.5f);
  EXPECT_FLOAT_EQ(a.GetSpeedFactorAt({2000, 0, 0}), 0.0f);
  // Without an entity a local point follows the object's own transform.
  a.GetGenericObject()->mRotation = eng::RotationZ(1.5707963f);
  EXPECT_TRUE(HandleNear(a.LocalToWorld({1, 0, 0}), {0, 1, 0}));
}

// Names stand only in the prototype's children and offsets only in the object's parts. A lookup by
// name has to find the child in the prototype and then go by its identifier to the part.
TEST_F(Handles, ChildPositionByNameTakesTheLastMatch) {
  // The prototype is a local variable that the object refers to, so it has to outlive the object's
  // time in the scene.
  Prototype prototype(Prototype::PT_OBJECT, BLWString(u"Objects"), BLWString(u"crate"), BLWString(u"crate.zqp"));
  const struct {
    int32_t id;
    const char16_t* name;
  } children[] = {{1, u"Light"}, {2, u"door"}, {3, u"LIGHT"}};
  for (const auto& c : children) {
    auto* child = new PrototypeChild();
    child->mId = c.id;
    child->mName = c.name;
    prototype.mChildren.push_back(child);
  }
  auto* object = static_cast<scenetest::FakeObject*>(Add(new scenetest::FakeObject(AK_OBJECT, &prototype)));
  object->mPosition = {10, 0, 0};
  for (const auto& c : children) {
    auto* part = new EChildPart();
    part->id = c.id;
    // The y of the offset equals the child's identifier, so the answer itself tells which child
    // was taken: (10, 3, 0) can only be child 3.
    part->offset = {0, static_cast<float>(c.id), 0, 1};
    object->mChildren.Insert(c.id, part);
  }
  GenericObject handle(object);
  // Children 1 and 3 both match when case is ignored, and the later one wins.
  EXPECT_TRUE(HandleNear(handle.GetChildPositionByName("light"), {10, 3, 0}));
  EXPECT_TRUE(HandleNear(handle.GetChildPositionByName("Door"), {10, 2, 0}));
  // An unknown name gives the zero vector and not the object's own position (10, 0, 0), so a
  // caller cannot tell it from a child that really is at the origin.
  EXPECT_TRUE(HandleNear(handle.GetChildPositionByName("wheel"), {0, 0, 0}));
  EXPECT_TRUE(HandleNear(handle.GetChildPosition(2), {10, 2, 0}));
  // Takes the object out before the prototype goes out of scope at the end of this function; the
  // fixture's tear-down runs only after that.
  scene_->RemoveActor(object);
}

// --- Console lines ---------------------------------------------------------------------------

TEST_F(Handles, TransformAndRotationArePrintedAsScriptLinesOncePerCall) {
  auto* object = AddObject({1.5f, -2, 3});
  GenericObject handle(object);
  // The given word is used as the variable name in the printed lines and need not be the object's
  // own name. Numbers appear with six decimals.
  handle.PrintTransform("truck");
  EXPECT_EQ(console_.Count("truck.SetPosition(1.500000, -2.000000, 3.000000)"), 1);
  EXPECT_EQ(console_.Count("truck.SetRotation(1.000000, 0.000000, 0.000000, 0.000000, 1.000000, 0.000000, "
                           "0.000000, 0.000000, 1.000000)"),
            1);
  for (int i = 0; i < 5; ++i) {
    float m[9];
    handle.GetRotation(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
    // GetRotation on a valid handle is not a silent query: each call prints one line, so the count
    // grows from 1 to 5 over the loop.
    EXPECT_EQ(console_.Count("Rotation of GameObject: 1.000000 0.000000"), i + 1);
  }
}

// --- The fire-object handle ------------------------------------------------------------------

TEST_F(Handles, FireObjectCoolDownRemovesTheEffectsAndTakesHeatAndResetStartsAfresh) {
  auto* fire = AddFire({0, 0, 0});
  fire->AddSmallFireEffect("small_fire", {0, 0, 0, 1}, {0, 0, 0, 1});
  fire->AddLargeFireEffect("large_fire", {0, 0, 0, 1}, {0, 0, 0, 1});
  FireObjectHandle handle(fire);
  handle.StartSmallFireEffects();
  handle.StartLargeFireEffects();
  ASSERT_EQ(fire->mSmallFireState, EFireObject::kEffectsRunning);
  ASSERT_EQ(fire->mLargeFireState, EFireObject::kEffectsRunning);
  // Set by hand so that the amount taken by CoolDown can be read from the difference.
  fire->mHeat = 5.0f;
  handle.CoolDown();
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsNone);
  // CoolDown subtracts a fixed 1e9 and does not stop at zero, so the heat is left hugely negative.
  // Floats of that size are 64 apart, so the result rounds to -1e9.
  EXPECT_FLOAT_EQ(fire->mHeat, 5.0f - 1.0e9f);

  // Starts the small effects again after CoolDown removed them, so that Reset has something to
  // remove. Temperature and energy are likewise moved away from the values Reset gives.
  handle.StartSmallFireEffects();
  handle.SetTemperature(300.0f);
  handle.SetEnergy(0.0f);
  EXPECT_TRUE(handle.IsBurnedOut());
  // Written straight into the object, so the burning state does not depend on any ignition rule.
  fire->mBurning = true;
  EXPECT_TRUE(handle.IsBurning());
  handle.Activate(true);
  EXPECT_TRUE(fire->mActive);
  // Reset clears temperature, heat and the burning flag, fills the energy to 1, removes the
  // effects and switches the object off. A caller who wants it to go on has to activate it again,
  // as done below.
  handle.Reset();
  EXPECT_EQ(fire->mTemperature, 0.0f);
  EXPECT_EQ(fire->mHeat, 0.0f);
  EXPECT_EQ(handle.GetEnergy(), 1.0f);
  EXPECT_FALSE(handle.IsBurning());
  EXPECT_FALSE(fire->mActive);
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsNone);
  handle.Activate(true);
  EXPECT_TRUE(fire->mActive);
  handle.Activate(false);
  EXPECT_FALSE(fire->mActive);
}

// Kinds without a script code give 0, and so does a combination of two known kinds. The function
// therefore has to compare the whole value and not test single bits.
TEST(HandleTypeCodes, EveryKindHasItsScriptCode) {
  const struct {
    uint32_t kind;
    int code;
  } cases[] = {{AK_OBJECT, 1}, {AK_PERSON, 2},      {AK_HOUSE, 3},          {AK_VEHICLE, 4}, {AK_OPEN_HOUSE, 5},
               {AK_UNKNOWN, 0}, {AK_FIRE_OBJECT, 0}, {AK_VIRTUAL_OBJECT, 0}, {0, 0},         {AK_OBJECT | AK_HOUSE, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetTypeCodeOfKind(c.kind), c.code) << c.kind;
}

}  // namespace
