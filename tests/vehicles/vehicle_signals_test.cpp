// Vehicle signals: the siren by type and by the vehicle's own file (with names from outside
// checked), its run, fade and restart; the hazard blinkers and the brake light's second; the
// doors chosen by use, person and name, moved with their group along the eased curve, the host's
// door events and the peers' checks; the sliding doors' animations; the approach points by
// action type; the number marker and the energy bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/overlay/overlay.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actions/small_actions.h"
#include "game/actors/screen_mask.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype_child.h"
#include "game/objects/selection_highlight.h"
#include "game/scene/light.h"
#include "game/vehicles/vehicle_signals.h"
#include "net/netarchive.h"
#include "tests/support/model_host_stub.h"
#include "tests/support/skinned_model.h"
#include "tests/vehicles/vehicle_world.h"

// A global switch that keeps its value from one test to the next. The fixture's SetUp turns it
// off, and the tests of the number marker turn it on before they draw.
BLCVar zq_voiceactive_for_tests("zq_voiceactive", false);

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Records what the siren asks of the sound layer; every started sound plays until stopped.
class VehicleSignalsFakeSounds : public VehicleSignalSounds {
 public:
  // One call of Play with the handle it returned, so that a test can match a vehicle's mSirenSound
  // to the sound that was started for it.
  struct Played {
    std::u16string url;
    bool loop;
    int handle;
  };
  // Notes the question before answering it. The list tells a name that was looked for and not
  // found from a name refused without any look.
  bool Exists(const char16_t* url) const override {
    asked.push_back(url);
    return existing.count(url) != 0;
  }
  // The handle is recorded before the counter moves, so the entry and the return value agree: a
  // fresh fake gives 2, then 3. The new handle counts as audible at once.
  int Play(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    plays.push_back({url, loop, next});
    playing.insert(next);
    return next++;
  }
  // A test makes a sound end by itself by erasing its handle from `playing`. It then falls silent
  // here without an entry in `stops`, which is how the two ways of ending are told apart.
  bool IsAudible(int handle) const override { return playing.count(handle) != 0; }
  // The call is recorded even if the handle plays no longer, so a needless second stop shows up as
  // an extra entry.
  void Stop(int handle) override {
    stops.push_back(handle);
    playing.erase(handle);
  }
  void SetVolume(int handle, float volume) override { volumes.push_back({handle, volume}); }
  void SetPosition(int handle, const eng::Vec3& position) override {
    (void)handle;
    lastPosition = position;
  }

  // Files that Exists reports as present. Play does not consult it, so a siren started without
  // asking plays even though its file is not listed here.
  std::set<std::u16string> existing;
  // Mutable because Exists is const and still has to record what it was asked.
  mutable std::vector<std::u16string> asked;
  std::vector<Played> plays;
  std::set<int> playing;
  std::vector<int> stops;
  std::vector<std::pair<int, float>> volumes;
  eng::Vec3 lastPosition;
  // Starts above zero so that no handle can be taken for the vehicle's -1, which stands for no
  // siren. A test may raise it to make handles easy to tell apart.
  int next = 2;
};

// The vehicles' sound lists ask the same sounds: what they stop is no longer heard.
class VehicleSignalsAttachedSounds : public ObjectSounds {
 public:
  // Keeps only a reference, so the fake must outlive this adapter. The casts bridge the two
  // interfaces: unsigned handles here, signed ones in the siren's sounds.
  explicit VehicleSignalsAttachedSounds(VehicleSignalsFakeSounds& sounds) : sounds_(sounds) {}
  bool IsPlaying(uint32_t handle) const override { return sounds_.IsAudible(static_cast<int>(handle)); }
  void SetPosition(uint32_t handle, const eng::Vec3& position) override {
    sounds_.SetPosition(static_cast<int>(handle), position);
  }
  void Stop(uint32_t handle) override { sounds_.Stop(static_cast<int>(handle)); }

 private:
  VehicleSignalsFakeSounds& sounds_;
};

// Installs the object sounds for its lifetime.
class ObjectSoundsScope {
 public:
  // The destructor installs null and does not put back an earlier object, so these scopes must not
  // be nested. The sounds passed in have to live longer than the scope.
  explicit ObjectSoundsScope(ObjectSounds& sounds) { SetObjectSounds(&sounds); }
  ~ObjectSoundsScope() { SetObjectSounds(nullptr); }
  ObjectSoundsScope(const ObjectSoundsScope&) = delete;
  ObjectSoundsScope& operator=(const ObjectSoundsScope&) = delete;
};

// Makes an entity for every model: the door panel and the sliding door by name, an empty model
// for the rest.
class Host : public testsupport::ModelHostStub {
 public:
  // Forwards as entity class 0, the one class CreateObjectEntity accepts, so both ways of asking
  // give the same kind of entity for the same file.
  eng::Entity* CreateModelEntity(int kind, const eng::Vec3& position, const char* modelFile) override {
    (void)kind;
    return CreateObjectEntity(0, position, modelFile, nullptr, nullptr);
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype* prototype) override {
    (void)parameters;
    (void)prototype;
    // Other entity classes get no entity at all, and the caller receives null.
    if (entityClass != 0) return nullptr;
    // The lookup builds a std::string from the name, which must not be done from a null pointer,
    // hence the substitute. An unregistered file, such as the car's own model, ends up with a new
    // empty model.
    auto found = models.find(modelFile != nullptr ? modelFile : "");
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(found != models.end() ? found->second : std::make_shared<eng::Model>());
    entity->SetPosition(position);
    // The vector owns the entity through a pointer, so the raw pointer returned below stays valid
    // when the vector grows.
    entities.push_back(std::move(entity));
    return entities.back().get();
  }
  // The entity is told to go but remains in `entities` until the host is destroyed, so a pointer
  // that a test still holds does not dangle.
  void RemoveEntity(eng::Entity* entity) override { entity->Remove(); }
  // Keyed by the complete file name as the prototypes give it. The spelling must match exactly, or
  // the part silently gets an empty model.
  std::map<std::string, std::shared_ptr<eng::Model>> models;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
};

// A door panel 100 long along -y from its hinge, 200 high.
std::shared_ptr<eng::Model> PanelModel() {
  // Four corners span x -4 to 4, y -100 to 0 and z 0 to 200. The middle in y is therefore -50, and
  // the approach point tests count on that figure.
  auto model = std::make_shared<eng::Model>();
  eng::MeshData mesh;
  for (const eng::Vec3& p : {eng::Vec3{-4, -100, 0}, eng::Vec3{4, 0, 0}, eng::Vec3{4, 0, 200}, eng::Vec3{-4, -100, 200}}) {
    eng::Vertex vertex;
    vertex.position = p;
    mesh.vertices.push_back(vertex);
  }
  // Two triangles sharing the edge between corners 0 and 2, which makes the six indices the
  // submesh below covers.
  mesh.indices = {0, 1, 2, 0, 2, 3};
  mesh.subMeshes.push_back(eng::SubMesh{0, 6, -1});
  // Has to come before the push_back, which copies the mesh: bounds computed afterwards would stay
  // in the local one. The model's own bounds are updated last, once it holds the mesh.
  mesh.ComputeBounds();
  model->GetMeshes().push_back(mesh);
  model->UpdateBounds();
  return model;
}

// Projects world x and y straight onto the screen.
class FlatView : public HighlightView {
 public:
  // These limits decide what counts as on the screen, since the projection below does not reject
  // anything.
  void GetScreenSize(int& width, int& height) const override {
    width = 1024;
    height = 768;
  }
  // Succeeds for every point, also one left of the screen such as x = -40. Height is dropped, so
  // the top and the centre of a vehicle land on the same pixel row.
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x;
    y = world.y;
    return true;
  }
};

// The ground at height 0 below every point.
class GroundRoutes : public SceneRouteFinder {
 public:
  eng::Vec3 SnapPointToGround(const eng::Vec3& from) const override { return {from.x, from.y, 0.0f}; }
};

// Keeps a copy of each door event in the order it was queued, so a test can compare fields after
// the door calls have returned.
class RecordingNetEvents : public SceneNetEvents {
 public:
  void QueueVehicleDoor(const VehicleDoor& event) override { doors.push_back(event); }
  std::vector<VehicleDoor> doors;
};

// A session whose hosting flag and game speed a test can change in the middle of a run. Both
// matter to the doors: hosting queues events, and speed scales the frame time.
class HostingSession : public vehicleworld::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  float GetGameSpeedFactor() const override { return speed; }
  bool hosting = false;
  float speed = 1.0f;
};

// Filled by position in the tests' braces: use, offset, group, kind, name. A new field belongs at
// the end, or the existing lists would fill the wrong members.
struct DoorSetup {
  int32_t use;
  eng::Vec3 offset;
  // Doors sharing a number other than 0 move together. With 0 a door moves alone: two doors that
  // both have 0 are not a group.
  int32_t group = 0;
  int32_t kind = EVehicle::kDoorRevolving;
  const char16_t* name = u"door";
};

class VehicleSignals : public vehicleworld::World {
 protected:
  void SetUp() override {
    // The base goes first, so that the session installed next is the one in force during the test,
    // not whatever the base has set up.
    vehicleworld::World::SetUp();
    SetSceneGameSession(&hostSession);
    hostSession.mission = &vehicleMission;
    SetVehicleSignalSounds(&sounds);
    SetPrototypeModelHost(&host);
    SetSceneNetEvents(&net);
    SetHighlightView(&view);
    SetSceneRouteFinder(&routes);
    // The same text is given to doorPart below as its model name, and that is how the doors'
    // entities get this panel.
    host.models["mod:Models/door.MODEL"] = PanelModel();
    auto sliding = testsupport::SkinnedSquareModel(1, 0, 100.0f, 1.0f);
    std::vector<eng::AnimationClip> clips;
    // The names differ in case on purpose. "OPEN" and "open" are one name when case is ignored, so
    // the pair shows which of two matching clips is taken.
    for (const char* name : {"Closed", "OPEN", "close", "open"}) {
      // Each clip is a copy of the square's first animation under another name. The movement is
      // the same, so tests tell the clips apart by name or by address.
      eng::AnimationClip clip = sliding->GetAnimations().front();
      clip.name = name;
      clips.push_back(clip);
    }
    sliding->GetAnimations() = clips;
    host.models["mod:Models/sliding.MODEL"] = sliding;
    doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/Vehicles/door.zqp");
    doorPart->mModelName = u"mod:Models/door.MODEL";
    slidingPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/Vehicles/sliding.zqp");
    slidingPart->mModelName = u"mod:Models/sliding.MODEL";
    // Undoes what a test before this one may have left in the global switch.
    zq_voiceactive_for_tests.SetBool(false);
  }
  void TearDown() override {
    // The scene goes before the hooks are cleared, so its vehicles are destroyed while the model
    // host and the sounds are still installed. It also goes before the fixture's members, among
    // them the prototypes its vehicles point to.
    scene.reset();
    SetSceneRouteFinder(nullptr);
    SetHighlightView(nullptr);
    SetSceneNetEvents(nullptr);
    SetPrototypeModelHost(nullptr);
    SetVehicleSignalSounds(nullptr);
    vehicleworld::World::TearDown();
  }

  // A vehicle of the type with one blue light (switched on) and the doors; its parts made again,
  // or (`loadModel`) made by its model's loading as a vehicle of a map or of the play is.
  EVehicle* MakeVehicle(int32_t type, const std::vector<DoorSetup>& doors = {}, const eng::Vec3& at = {},
                        bool loadModel = false) {
    // The left blinker is there for the idle lights test, the blue light for the siren. Tests that
    // need other lights build their own prototype.
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(type).LightTypes({LT_BLUELIGHT, LT_BLINKER_LEFT}));
    prototype->mModelName = u"mod:Models/car.MODEL";
    for (const DoorSetup& setup : doors) {
      // The part prototype decides the model: a sliding door needs the one with animation clips, a
      // revolving door the plain panel.
      auto* door = static_cast<EPrototypeDoor*>(prototype->AddDoor(setup.kind == EVehicle::kDoorSliding ? slidingPart.get()
                                                                                                       : doorPart.get()));
      door->mActionType = setup.use;
      door->mPosition = {setup.offset.x, setup.offset.y, setup.offset.z, 1.0f};
      door->mGroupId = setup.group;
      door->mDoorType = setup.kind;
      door->mName = setup.name;
      // Upright hinge and a quarter turn. A fully open door therefore reads as 90 in the first
      // Euler angle, the value the door tests compare.
      door->mAxis = {0.0f, 0.0f, 1.0f, 1.0f};
      door->mOpenAngle = 90.0f;
    }
    // The vehicle is given a raw pointer, so the fixture keeps each prototype until after TearDown
    // has dropped the scene.
    prototypes.push_back(std::move(prototype));
    EVehicle* vehicle = AddVehicle(prototypes.back().get(), at);
    if (loadModel) {
      vehicle->LoadModel(nullptr);
    } else {
      vehicle->ReloadChildren();
    }
    // Without blue lights Siren stays silent, so they are switched on here for each vehicle. A
    // test of the silent case turns them off again.
    vehicle->SetBlueLights(true);
    return vehicle;
  }
  // Null means that the door has no animation by angle. This is also the answer for a sliding
  // door, which plays a model clip and gets no entry in mDoorAnims.
  static DoorAnimator* Anim(EVehicle& vehicle, int32_t id) {
    auto found = vehicle.mDoorAnims.find(id);
    return found != vehicle.mDoorAnims.end() ? found->second.get() : nullptr;
  }
  // The state of the door's animation, -1 without one.
  static int32_t AnimState(EVehicle& vehicle, int32_t id) {
    // Lets a test compare states without checking for null first: the -1 simply fails to match the
    // expected state.
    const DoorAnimator* animator = Anim(vehicle, id);
    return animator != nullptr ? animator->mState : -1;
  }
  // Takes the door's position in the list given to MakeVehicle and returns its id, the key of
  // mDoorStates, mDoorAnims and the clip maps. Gives -1 for an index past the end or a prototype
  // of another class.
  static int32_t DoorId(EVehicle& vehicle, size_t index) {
    auto* prototype = dynamic_cast<VehiclePrototype*>(vehicle.GetPrototype());
    return prototype != nullptr && index < prototype->mDoors.size() ? prototype->mDoors[index]->mId : -1;
  }
  void Ticks(EVehicle& vehicle, int count) {
    for (int i = 0; i < count; ++i) vehicle.Tick();
  }

  HostingSession hostSession;
  VehicleSignalsFakeSounds sounds;
  Host host;
  RecordingNetEvents net;
  FlatView view;
  GroundRoutes routes;
  std::unique_ptr<Prototype> doorPart;
  std::unique_ptr<Prototype> slidingPart;
  // Grows by one with each MakeVehicle. The entries are pointers, so earlier prototypes stay at
  // their address for the vehicles that use them.
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
};

// ---- siren ----

TEST_F(VehicleSignals, SirenSoundFollowsTheVehicleType) {
  // Only this file is registered, yet the other types are expected to play theirs. It is thus the
  // one siren among these cases that depends on the existence check.
  sounds.existing.insert(u"mod:Audio/FX/sirens/Tvksiren03.wav");
  const struct {
    int32_t type;
    const char16_t* file;  // null: silence
  } cases[] = {
      {1, u"mod:Audio/FX/sirens/Tvksiren03.wav"},   {101, u"mod:Audio/FX/sirens/Tvksiren03.wav"},
      {5, u"mod:Audio/FX/sirens/Tvksiren01.wav"},   {201, u"mod:Audio/FX/sirens/Tvksiren01.wav"},
      {10, u"mod:Audio/FX/sirens/Tvksiren05.wav"},  {14, u"mod:Audio/FX/sirens/Tvksiren02.wav"},
      {300, u"mod:Audio/FX/sirens/Tvksiren02.wav"}, {24, u"mod:Audio/FX/sirens/Tvksiren04.wav"},
      {12, nullptr},                                {16, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EVehicle* vehicle = MakeVehicle(c.type);
    // Vehicles of earlier cases have played sounds already, so each case compares with the count
    // just before its own call.
    const size_t before = sounds.plays.size();
    vehicle->Siren(0.0f);
    if (c.file == nullptr) {
      EXPECT_EQ(sounds.plays.size(), before);
      EXPECT_EQ(vehicle->mSirenSound, -1);
    } else {
      ASSERT_EQ(sounds.plays.size(), before + 1);
      EXPECT_EQ(sounds.plays.back().url, c.file);
      // Zero seconds means a single run through the file. Only a call with a duration loops.
      EXPECT_FALSE(sounds.plays.back().loop);
      EXPECT_EQ(vehicle->mSirenSound, sounds.plays.back().handle);
    }
  }
}

TEST_F(VehicleSignals, RescueSirenNeedsItsFileAndEverySirenNeedsBlueLights) {
  EVehicle* ambulance = MakeVehicle(1);
  // Nothing is registered in `existing` here, so the ambulance, type 1, finds no file and stays
  // silent even with its blue lights on.
  ambulance->Siren(10.0f);
  EXPECT_TRUE(sounds.plays.empty());
  EVehicle* police = MakeVehicle(14);
  // Type 14 has a siren without any file check, so the silence that follows can only come from the
  // lights.
  police->SetBlueLights(false);
  police->Siren(10.0f);
  EXPECT_TRUE(sounds.plays.empty());
  EXPECT_EQ(police->mSirenSound, -1);
}

TEST_F(VehicleSignals, LongSirenLoopsSixtySecondsAndFadesInTheLastSecond) {
  EVehicle* vehicle = MakeVehicle(14);
  // Asks for more than the limit: 100 seconds are cut to 60.
  vehicle->Siren(100.0f);
  ASSERT_EQ(sounds.plays.size(), 1u);
  EXPECT_TRUE(sounds.plays[0].loop);
  EXPECT_FLOAT_EQ(vehicle->mSirenTime, 60.0f);
  const int handle = vehicle->mSirenSound;
  // One tick of 0.05 s after another until the siren is over.
  int ticks = 0;
  int firstFade = -1;
  // The bound of 2000 lies well above the 1200 ticks expected, so a siren that did not end would
  // fail the checks below instead of hanging the test.
  while (vehicle->mSirenSound == handle && ticks < 2000) {
    vehicle->UpdateSiren();
    ++ticks;
    // Notes the tick of the first volume change, which marks where the fade begins.
    if (firstFade < 0 && !sounds.volumes.empty()) firstFade = ticks;
  }
  // 60 seconds in steps of 0.05 are 1200 ticks, and 59 seconds, where the last one begins, are
  // 1180. One tick of tolerance absorbs the rounding of the repeated subtraction.
  EXPECT_NEAR(ticks, 1200, 1);
  // The fade covers the last second only, falling all the way.
  EXPECT_NEAR(firstFade, 1180, 1);
  ASSERT_FALSE(sounds.volumes.empty());
  EXPECT_LE(sounds.volumes.front().second, 1.0f);
  EXPECT_LT(sounds.volumes.back().second, 0.1f);
  for (size_t i = 1; i < sounds.volumes.size(); ++i) EXPECT_LT(sounds.volumes[i].second, sounds.volumes[i - 1].second);
  // Stopped once and with its own handle, after which the vehicle forgets it.
  EXPECT_EQ(sounds.stops, std::vector<int>{handle});
  EXPECT_EQ(vehicle->mSirenSound, -1);
}

TEST_F(VehicleSignals, SecondsRestartAPlayingSirenNoSecondsLeaveIt) {
  EVehicle* vehicle = MakeVehicle(5);
  vehicle->Siren(0.0f);
  const int first = vehicle->mSirenSound;
  // A second call without a duration is ignored while the first sound is audible: no new play and
  // no stop.
  vehicle->Siren(0.0f);
  EXPECT_EQ(sounds.plays.size(), 1u);
  EXPECT_TRUE(sounds.stops.empty());
  // A duration replaces the running sound, since a single run cannot be turned into a loop. The
  // old handle is stopped and a new looping sound starts.
  vehicle->Siren(10.0f);
  ASSERT_EQ(sounds.plays.size(), 2u);
  EXPECT_EQ(sounds.stops, std::vector<int>{first});
  EXPECT_TRUE(sounds.plays[1].loop);
  EXPECT_FLOAT_EQ(vehicle->mSirenTime, 10.0f);
  // A siren that ended by itself is forgotten; the sound follows the vehicle meanwhile.
  vehicle->mPosition = {300.0f, 40.0f, 0.0f};
  // The update does two jobs: it moves the sound to the vehicle's position and it notices when the
  // sound has gone quiet.
  vehicle->UpdateSiren();
  EXPECT_FLOAT_EQ(sounds.lastPosition.x, 300.0f);
  // Silences the sound without a call of Stop, as when a file has run to its end.
  sounds.playing.clear();
  vehicle->UpdateSiren();
  EXPECT_EQ(vehicle->mSirenSound, -1);
}

// The network delta carries the siren's state, never the host's handle: the client starts and
// stops a siren of its own, and a delta with no change of state sends nothing.
TEST_F(VehicleSignals, ClientPlaysItsOwnSirenAsTheHostsStateSays) {
  EVehicle* hostVehicle = MakeVehicle(5);
  EVehicle* client = MakeVehicle(5);
  // The shadow is the state that deltas are measured against, so it must exist before the first
  // WriteDelta and is dropped at the end of the test.
  scene->CreateNetShadow(hostVehicle);
  ASSERT_NE(hostVehicle->mNetShadow, nullptr);
  // One complete trip: the host writes into a fresh archive, and a second archive made from that
  // stream is read by the client. Both vehicles share one fake sound layer, so handles from either
  // side appear in the same lists.
  const auto send = [&]() {
    BLNetArchive delta;
    hostVehicle->WriteDelta(delta, DM_WRITE);
    BLNetArchive received(delta.GetStream());
    EXPECT_TRUE(client->ReadDelta(received));
  };
  send();  // the first delta: off
  EXPECT_EQ(client->mSirenSound, -1);

  // The host's siren goes on; the client's own handle is not the host's, and it loops.
  sounds.next = 40;
  // The host's siren runs once and takes handle 40, and the client's gets 41. The client loops its
  // own because only the host knows when the siren ends.
  hostVehicle->Siren(0.0f);
  const int hostHandle = hostVehicle->mSirenSound;
  ASSERT_GT(hostHandle, 0);
  BLNetArchive ask;
  // DM_ASK reports whether there is something to send without using it up: the send that follows
  // still delivers the change.
  EXPECT_GT(hostVehicle->WriteDelta(ask, DM_ASK), 0);
  send();
  const int clientHandle = client->mSirenSound;
  ASSERT_GT(clientHandle, 0);
  EXPECT_NE(clientHandle, hostHandle);
  EXPECT_TRUE(sounds.plays.back().loop);
  EXPECT_EQ(sounds.plays.back().handle, clientHandle);

  // Still on: nothing to send, and a repeated state does not restart the client's siren.
  BLNetArchive again;
  EXPECT_EQ(hostVehicle->WriteDelta(again, DM_ASK), 0);
  // Applying the same state twice must be harmless. The unchanged handle shows that the siren was
  // not started anew.
  client->ApplyPeerSiren(true);
  EXPECT_EQ(client->mSirenSound, clientHandle);

  // The host's siren ends by itself: the client stops its own, not the host's number.
  sounds.playing.erase(hostHandle);
  hostVehicle->UpdateSiren();
  EXPECT_EQ(hostVehicle->mSirenSound, -1);
  // Cleared so that the list afterwards holds only what the delta makes the client stop.
  sounds.stops.clear();
  send();
  EXPECT_EQ(sounds.stops, std::vector<int>{clientHandle});
  EXPECT_EQ(client->mSirenSound, -1);
  scene->DropNetShadow(hostVehicle);
}

// The siren ends with its vehicle, whether it loops or plays once; one that ended before is not
// stopped again.
TEST_F(VehicleSignals, RemovingTheVehicleStopsItsSiren) {
  // Declared before the scope, so it is destroyed after it: the global hook is already null when
  // the adapter goes.
  VehicleSignalsAttachedSounds attached(sounds);
  const ObjectSoundsScope installed(attached);
  const struct {
    const char* name;
    float seconds;
    bool endsFirst;
  } cases[] = {{"looping", 30.0f, false}, {"once", 0.0f, false}, {"ended by itself", 0.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sounds.stops.clear();
    EVehicle* vehicle = MakeVehicle(14);
    vehicle->Siren(c.seconds);
    // Copied out because the checks after the removal may no longer touch the vehicle.
    const int handle = vehicle->mSirenSound;
    ASSERT_GT(handle, 0);
    if (c.endsFirst) {
      sounds.playing.erase(handle);
      // This update makes the vehicle forget the ended handle. The removal then has nothing left
      // to stop, and the list of stops stays empty.
      vehicle->UpdateSiren();
    }
    scene->RemoveActor(vehicle);
    EXPECT_EQ(sounds.playing.count(handle), 0u);
    EXPECT_EQ(sounds.stops, c.endsFirst ? std::vector<int>{} : std::vector<int>{handle});
  }
}

TEST_F(VehicleSignals, OwnSirenFileIsCheckedBeforeItIsLookedFor) {
  // Of the names tried below, this one alone exists. The missing file is asked for and then
  // replaced by the siren of type 5, while the path with ".." and the one with a drive letter are
  // replaced without being asked for.
  sounds.existing.insert(u"mod:Audio/own.wav");
  const struct {
    const char16_t* own;
    const char16_t* played;
    bool asked;
  } cases[] = {
      {u"mod:Audio/own.wav", u"mod:Audio/own.wav", true},
      {u"mod:Audio/missing.wav", u"mod:Audio/FX/sirens/Tvksiren01.wav", true},
      {u"mod:../../secret.wav", u"mod:Audio/FX/sirens/Tvksiren01.wav", false},
      {u"C:/Windows/x.wav", u"mod:Audio/FX/sirens/Tvksiren01.wav", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(BLWString(c.own).ToNarrow().GetText());
    EVehicle* vehicle = MakeVehicle(5);
    vehicle->mSirenSoundFile = c.own;
    // Emptied for each case, so a question asked for an earlier vehicle cannot count for this one.
    sounds.asked.clear();
    vehicle->Siren(0.0f);
    ASSERT_FALSE(sounds.plays.empty());
    EXPECT_EQ(sounds.plays.back().url, c.played);
    const bool asked = std::find(sounds.asked.begin(), sounds.asked.end(), std::u16string(c.own)) != sounds.asked.end();
    EXPECT_EQ(asked, c.asked);
  }
}

// ---- lights ----

TEST_F(VehicleSignals, IdleSquadVehicleBlinksCivilOneDoesNot) {
  // Types 5 and 25 get the same lights from MakeVehicle, so the difference in behaviour comes from
  // the type alone.
  EVehicle* squad = MakeVehicle(5);
  EVehicle* civil = MakeVehicle(25);
  squad->Tick();
  civil->Tick();
  EXPECT_TRUE(squad->mIdleLightsOn);
  EXPECT_EQ(squad->GetBlinkers(), 3);
  EXPECT_FALSE(civil->mIdleLightsOn);
  EXPECT_EQ(civil->GetBlinkers(), 0);
  // A vehicle with an action in its queue is no longer idle. The update is called directly, so no
  // other part of Tick runs in between.
  squad->PushAction<EActionWait>(APM_APPEND, 100.0f);
  squad->UpdateIdleLights();
  EXPECT_FALSE(squad->mIdleLightsOn);
  EXPECT_EQ(squad->GetBlinkers(), 0);
}

TEST_F(VehicleSignals, DisabledLightsGoOffAndComeBackAsTheLightStatesSay) {
  // The order given here is the order of GetLights: 0 standard, 1 headlight, 2 special. The checks
  // below rely on these indices.
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(5).LightTypes({LT_STANDARD, LT_HEADLIGHT, LT_SPECIAL}));
  EVehicle* vehicle = AddVehicle(prototype.get());
  ASSERT_EQ(vehicle->GetLights().size(), 3u);
  // The queue of light changes for the peers is checked further down, and it is the host that
  // sends them.
  hostSession.hosting = true;
  // Parked: every light off, the headlights too.
  vehicle->SetLightsDisabled(true);
  for (const ELight* light : vehicle->GetLights()) EXPECT_FALSE(light->IsEnabled());
  EXPECT_FALSE(vehicle->GetLights()[1]->AreHeadlightsOn());
  // The standard light was chosen on, the headlight off; the special light has no entry and
  // counts as off.
  vehicle->mLightStates.Remove(1);
  vehicle->mLightStates.Remove(2);
  vehicle->mLightStates.Remove(3);
  vehicle->mLightStates.Insert(1, 1);
  vehicle->mLightStates.Insert(2, 0);
  // Drops the changes that switching the lights off has queued, leaving only those made by
  // switching them on again.
  vehicle->mLightChanges.clear();
  vehicle->SetLightsDisabled(false);
  EXPECT_TRUE(vehicle->GetLights()[0]->IsEnabled());
  EXPECT_FALSE(vehicle->GetLights()[1]->IsEnabled());
  EXPECT_FALSE(vehicle->GetLights()[2]->IsEnabled());
  // The light object itself is off, yet its headlights are on: the two are separate states, and
  // the second comes back whatever the entry for the light says.
  EXPECT_TRUE(vehicle->GetLights()[1]->AreHeadlightsOn());
  // The headlights' switch goes to the peers; a call without change does nothing.
  ASSERT_EQ(vehicle->mLightChanges.size(), 1u);
  EXPECT_EQ(vehicle->mLightChanges.back().type, LT_HEADLIGHT);
  EXPECT_EQ(vehicle->mLightChanges.back().on, 1);
  vehicle->SetLightsDisabled(false);
  EXPECT_EQ(vehicle->mLightChanges.size(), 1u);
  hostSession.hosting = false;
  // This prototype is local and not kept by the fixture. The scene with its vehicle must therefore
  // go before the function returns, or the vehicle would point to a destroyed prototype.
  scene.reset();
}

TEST_F(VehicleSignals, BrakeLightLastsOneSecondOfTicks) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(5).LightTypes({LT_BRAKELIGHT}));
  EVehicle* vehicle = AddVehicle(prototype.get());
  vehicle->SetBrakeLights(true);
  EXPECT_FLOAT_EQ(vehicle->mBrakeLight, 1.0f);
  // 19 ticks of 0.05 are 0.95 seconds, so a twentieth of a second is left and the light still
  // burns.
  for (int i = 0; i < 19; ++i) vehicle->UpdateBrakeLight();
  EXPECT_TRUE(vehicle->IsBrakeLightOn());
  // The twentieth tick uses up the second. One more allows for a tiny rest from rounding, and the
  // value must then be exactly 0, not below.
  vehicle->UpdateBrakeLight();
  vehicle->UpdateBrakeLight();
  EXPECT_FALSE(vehicle->IsBrakeLightOn());
  EXPECT_FLOAT_EQ(vehicle->mBrakeLight, 0.0f);
  // The local prototype has to outlive the vehicle, so the scene is dropped here and not first in
  // TearDown.
  scene.reset();
}

// ---- doors ----

TEST_F(VehicleSignals, NearestDoorToThePersonElseTheFirst) {
  // Both doors have the same use, so the distance decides. The person at x = -400 is about 250
  // from the rear door and about 550 from the front one.
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {150, 0, 0}}, {EVehicle::kDoorEquipment, {-150, 0, 0}}});
  const int32_t front = DoorId(*vehicle, 0);
  const int32_t rear = DoorId(*vehicle, 1);
  EPerson* person = AddPerson(nullptr, {-400.0f, 30.0f, 0.0f});
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 1.0f, person);
  EXPECT_EQ(Anim(*vehicle, front), nullptr);
  ASSERT_NE(Anim(*vehicle, rear), nullptr);
  EXPECT_EQ(AnimState(*vehicle, rear), DoorAnimator::kOpening);
  // Without a person there is no distance to compare, and the first matching door in the
  // prototype's order is taken.
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 1.0f, nullptr);
  ASSERT_NE(Anim(*vehicle, front), nullptr);
  // No door of that use: the message and nothing else.
  vehicle->CloseDoor(EVehicle::kDoorSpecial, 1.0f, nullptr);
  EXPECT_TRUE(console.Printed("?no door found for animation with door-type 3"));
  // The failed request for another use has not disturbed the door that was already moving.
  EXPECT_EQ(AnimState(*vehicle, front), DoorAnimator::kOpening);
  vehicle->OpenDoorByName(BLWString(u"nothing"), 1.0f, nullptr);
  EXPECT_TRUE(console.Printed("?no door found for animation with name nothing"));
}

TEST_F(VehicleSignals, GroupOpensTogetherAndASecondOpeningIsIgnored) {
  // Left and right have different uses and names but share group 4, so only the group can make
  // them move together. The back door has the same use as the left one and must stay shut.
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorPerson, {100, 50, 0}, 4, EVehicle::kDoorRevolving, u"left"},
                                      {EVehicle::kDoorSpecial, {100, -50, 0}, 4, EVehicle::kDoorRevolving, u"right"},
                                      {EVehicle::kDoorPerson, {-100, 0, 0}, 0, EVehicle::kDoorRevolving, u"back"}});
  vehicle->OpenDoorByName(BLWString(u"right"), 2.0f, nullptr);
  ASSERT_NE(Anim(*vehicle, DoorId(*vehicle, 0)), nullptr);
  ASSERT_NE(Anim(*vehicle, DoorId(*vehicle, 1)), nullptr);
  EXPECT_EQ(Anim(*vehicle, DoorId(*vehicle, 2)), nullptr);
  DoorAnimator* left = Anim(*vehicle, DoorId(*vehicle, 0));
  ASSERT_NE(left, nullptr);
  // Brings the doors to 1 of 2 seconds, so a restart by the next call would show as an elapsed
  // time of 0 or a duration of 5.
  vehicle->UpdateDoorAnimations(1.0f);
  vehicle->OpenDoor(EVehicle::kDoorPerson, 5.0f, nullptr);
  if (left != nullptr) {
    EXPECT_FLOAT_EQ(left->mElapsed, 1.0f);
    EXPECT_FLOAT_EQ(left->mOpenDuration, 2.0f);
  }
  // Closing is accepted while the doors are still opening, unlike a second opening, and it again
  // takes the whole group along.
  vehicle->CloseDoor(EVehicle::kDoorPerson, 0.5f, nullptr);
  EXPECT_EQ(AnimState(*vehicle, DoorId(*vehicle, 0)), DoorAnimator::kClosing);
  EXPECT_EQ(AnimState(*vehicle, DoorId(*vehicle, 1)), DoorAnimator::kClosing);
}

TEST_F(VehicleSignals, DoorTurnsAlongTheEasedCurveInGameTime) {
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {100, 0, 0}}});
  const int32_t id = DoorId(*vehicle, 0);
  auto* node = vehicle->mDoorStates.Find(id);
  ASSERT_NE(node, nullptr);
  // The door's own entity, whose rotation shows the result. The vehicle's entity does not turn in
  // this test.
  const eng::Entity* entity = node != nullptr ? node->mValue->entity : nullptr;
  ASSERT_NE(entity, nullptr);
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 4.0f, nullptr);
  hostSession.speed = 2.0f;
  // Game speed 2: half a real second is a quarter of the four seconds.
  const struct {
    float frame;
    float angle;
  } steps[] = {{0.5f, 90.0f * 0.15625f}, {0.0f, 90.0f * 0.15625f}, {0.5f, 45.0f}, {1.0f, 90.0f}};
  for (const auto& step : steps) {
    vehicle->UpdateDoorAnimations(step.frame);
    const eng::Vec3 angles = eng::MatrixToEuler(entity != nullptr ? entity->GetRotationMatrix() : eng::Mat3());
    EXPECT_NEAR(angles.x, step.angle, 0.05f);
  }
  EXPECT_EQ(AnimState(*vehicle, id), DoorAnimator::kOpen);
  // Closing runs the curve backwards.
  vehicle->CloseDoor(EVehicle::kDoorEquipment, 1.0f, nullptr);
  // 0.25 real seconds at speed 2 are half of the one second for closing, where the curve again
  // stands at half the angle.
  vehicle->UpdateDoorAnimations(0.25f);
  const eng::Vec3 half = eng::MatrixToEuler(entity != nullptr ? entity->GetRotationMatrix() : eng::Mat3());
  EXPECT_NEAR(half.x, 45.0f, 0.05f);
  // Adds a whole game second, which overshoots the end. The door must settle as closed.
  vehicle->UpdateDoorAnimations(0.5f);
  EXPECT_EQ(AnimState(*vehicle, id), DoorAnimator::kClosed);
}

// The scene's frame step turns the doors wherever a game runs for the objects: in a session, and
// in a map opened with -game before any session exists (the running program shows its maps so);
// the editor without a session holds them shut.
class EditorOpen : public SceneEditor {
 public:
  // Stands for an editor that is open. Installing it is all it takes to make the scene see one.
  bool Exists() const override { return true; }
};

TEST_F(VehicleSignals, TheFrameStepTurnsDoorsWhereverAGameRuns) {
  const struct {
    const char* name;
    bool session;
    bool inEditor;
    bool turns;
  } cases[] = {
      {"session", true, false, true},
      {"map shown without a session", false, false, true},
      {"editor with a session", true, true, true},
      {"editor without a session", false, true, false},
  };
  EditorOpen openEditor;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made while the session is still installed; the case takes it away only after the door has
    // been told to open.
    EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {100, 0, 0}}});
    ASSERT_NE(vehicle, nullptr);
    auto* node = vehicle->mDoorStates.Find(DoorId(*vehicle, 0));
    ASSERT_NE(node, nullptr);
    const eng::Entity* entity = node != nullptr ? node->mValue->entity : nullptr;
    ASSERT_NE(entity, nullptr);
    vehicle->OpenDoor(EVehicle::kDoorEquipment, 1.0f, nullptr);
    if (!c.session) {
      SetSceneGameSession(nullptr);
    }
    if (c.inEditor) {
      SetSceneEditor(&openEditor);
    }
    // Half the second: the eased curve stands at half the angle.
    scene->StepObjectFrames(0.5f);
    const eng::Vec3 angles = eng::MatrixToEuler(entity != nullptr ? entity->GetRotationMatrix() : eng::Mat3());
    EXPECT_NEAR(angles.x, c.turns ? 45.0f : 0.0f, 0.05f);
    // Holds in each case, also where the door does not turn: the editor keeps the animation
    // waiting at its start and does not cancel it.
    EXPECT_EQ(AnimState(*vehicle, DoorId(*vehicle, 0)), DoorAnimator::kOpening);
    // Put back for the next round, which again makes its vehicle with a session and without an
    // editor.
    SetSceneEditor(nullptr);
    SetSceneGameSession(&hostSession);
  }
}

TEST_F(VehicleSignals, OpenDoorFollowsTheRockingBodyWithoutTurningFurther) {
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {100, 0, 0}}});
  const int32_t id = DoorId(*vehicle, 0);
  auto* node = vehicle->mDoorStates.Find(id);
  ASSERT_NE(node, nullptr);
  const eng::Entity* door = node != nullptr ? node->mValue->entity : nullptr;
  ASSERT_NE(door, nullptr);
  ASSERT_NE(vehicle->mEntity, nullptr);
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 0.5f, nullptr);
  // One long frame goes past the half second, so the door is fully open before the body starts to
  // move.
  vehicle->UpdateDoorAnimations(1.0f);
  EXPECT_EQ(AnimState(*vehicle, id), DoorAnimator::kOpen);
  // The body pitches: the open door keeps its 90 degrees on the pitched body, frame after frame.
  vehicle->mRocking = true;
  const eng::Mat3 pitched = eng::EulerToMatrix({0.0f, 2.5f, 0.0f});
  vehicle->mEntity->SetRotationMatrix(pitched);
  // The body's rotation comes first and the door's own turn second, so the 90 degrees are measured
  // on the pitched body. In the other order the hinge would not tilt with it.
  const eng::Mat3 expected = pitched * eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  // Several frames are needed to see an error that adds up: a door turned from its current
  // rotation, not from the body's, would drift further with each one.
  for (int frame = 0; frame < 5; ++frame) {
    vehicle->UpdateDoorAnimations(0.02f);
    const eng::Mat3 now = door != nullptr ? door->GetRotationMatrix() : eng::Mat3();
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(now.m[k], expected.m[k], 1e-4f) << "frame " << frame;
  }
}

// A moving vehicle places its parts again with its body: an open door stays open and a shut one
// shut, at the vehicle's new place and heading.
TEST_F(VehicleSignals, AnOpenDoorStaysOpenWhileTheVehicleMoves) {
  // The two doors have different uses, so opening one leaves the other without an animation. The
  // second shows that placing the parts again does not open anything.
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {100, 0, 0}}, {EVehicle::kDoorPerson, {-100, 0, 0}}});
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(vehicle->mEntity, nullptr);
  const int32_t open = DoorId(*vehicle, 0);
  const int32_t shut = DoorId(*vehicle, 1);
  auto* openNode = vehicle->mDoorStates.Find(open);
  auto* shutNode = vehicle->mDoorStates.Find(shut);
  ASSERT_NE(openNode, nullptr);
  ASSERT_NE(shutNode, nullptr);
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 0.5f, nullptr);
  vehicle->UpdateDoorAnimations(1.0f);
  ASSERT_EQ(AnimState(*vehicle, open), DoorAnimator::kOpen);
  // The body drives on and turns 30 degrees.
  const eng::Mat3 heading = eng::EulerToMatrix({30.0f, 0.0f, 0.0f});
  // The entity is moved and turned directly, and OnMoved then tells the vehicle about it. No door
  // update runs afterwards, so the expected rotations come from the placing alone.
  vehicle->mEntity->SetRotationMatrix(heading);
  vehicle->mEntity->SetPosition(vehicle->mEntity->GetPosition() + eng::Vec3{50.0f, 0.0f, 0.0f});
  vehicle->OnMoved({50.0f, 0.0f, 0.0f});
  const struct {
    const char* name;
    const eng::Entity* entity;
    eng::Mat3 expected;
  } cases[] = {
      {"open", openNode != nullptr ? openNode->mValue->entity : nullptr, heading * eng::EulerToMatrix({90.0f, 0.0f, 0.0f})},
      {"shut", shutNode != nullptr ? shutNode->mValue->entity : nullptr, heading},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.entity, nullptr);
    if (c.entity != nullptr) {
      const eng::Mat3 now = c.entity->GetRotationMatrix();
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(now.m[k], c.expected.m[k], 1e-4f);
    }
  }
}

TEST_F(VehicleSignals, DoorAnimationsSurviveTheirPartsBeingMadeAgain) {
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {100, 0, 0}}});
  const int32_t id = DoorId(*vehicle, 0);
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 1.0f, nullptr);
  // Stops a quarter of the way, so the animation is unfinished when its part disappears.
  vehicle->UpdateDoorAnimations(0.25f);
  // The parts go (a wreck, a new model): the animation waits without its part.
  vehicle->ClearChildren();
  vehicle->UpdateDoorAnimations(0.25f);
  // The animator belongs to the vehicle, not to the part, so this pointer stays good while the
  // children are removed and made again.
  const DoorAnimator* waiting = Anim(*vehicle, id);
  ASSERT_NE(waiting, nullptr);
  if (waiting != nullptr) {
    EXPECT_EQ(waiting->mPart, nullptr);
  }
  // Made again, it moves the new part on to the end.
  vehicle->ReloadChildren();
  // A full second finishes the opening, whatever time the wait has counted.
  vehicle->UpdateDoorAnimations(1.0f);
  auto* node = vehicle->mDoorStates.Find(id);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(AnimState(*vehicle, id), DoorAnimator::kOpen);
  if (node != nullptr && waiting != nullptr) {
    // The animator must have found the entity of the new part. Holding on to the old one would
    // turn a door that is no longer shown.
    EXPECT_EQ(waiting->mEntity, node->mValue->entity);
    ASSERT_NE(node->mValue->entity, nullptr);
    if (node->mValue->entity != nullptr) {
      EXPECT_NEAR(eng::MatrixToEuler(node->mValue->entity->GetRotationMatrix()).x, 90.0f, 0.05f);
    }
  }
}

TEST_F(VehicleSignals, SlidingDoorPlaysItsModelAnimations) {
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorPerson, {0, 80, 0}, 0, EVehicle::kDoorSliding, u"slide"}});
  const int32_t id = DoorId(*vehicle, 0);
  // The three maps are filled from the clip names while the parts are made. The name "Closed" has
  // its own map and is not mistaken for "close".
  ASSERT_EQ(vehicle->mDoorsOpening.count(id), 1u);
  ASSERT_EQ(vehicle->mDoorsClosing.count(id), 1u);
  ASSERT_EQ(vehicle->mDoorsClosed.count(id), 1u);
  // The first of each name wins, whatever its case.
  EXPECT_STREQ(vehicle->mDoorsOpening.at(id).mName.GetText(), "OPEN");
  vehicle->OpenDoor(EVehicle::kDoorPerson, 1.0f, nullptr);
  auto* node = vehicle->mDoorStates.Find(id);
  ASSERT_NE(node, nullptr);
  if (node != nullptr) {
    EXPECT_TRUE(node->mValue->animControl.IsPlaying());
  }
  // Sliding doors bypass the animators altogether: the clip runs in the door state's own control.
  EXPECT_TRUE(vehicle->mDoorAnims.empty());
  // The clip maps and the door states go with the parts, so pointers into them must not be kept
  // across this call.
  vehicle->ClearChildren();
  EXPECT_TRUE(vehicle->mDoorsOpening.empty());
  EXPECT_EQ(vehicle->mDoorStates.GetCount(), 0);
}

// A vehicle whose parts its model's loading made (a map's, a saved game's, or one a freeplay
// incident brings along) slides its door as one whose parts were made again: the model's clips
// are found whenever the parts are made.
TEST_F(VehicleSignals, ASlidingDoorOfALoadedModelOpensAndCloses) {
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {0, 80, 0}, 0, EVehicle::kDoorSliding, u"load"}}, {},
                                  true);
  const int32_t id = DoorId(*vehicle, 0);
  ASSERT_EQ(vehicle->mDoorsOpening.count(id), 1u);
  ASSERT_EQ(vehicle->mDoorsClosing.count(id), 1u);
  auto* node = vehicle->mDoorStates.Find(id);
  ASSERT_NE(node, nullptr);
  if (node == nullptr) return;
  // A reference into the door's state, usable as long as the parts are not made again.
  const EAnimControl& control = node->mValue->animControl;
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 0.6f, nullptr);
  // Checked before the cast below, because a negative slot, meaning that nothing plays, would
  // become a huge index.
  ASSERT_GE(control.GetCurrentSlot(), 0);
  // Compared by address: the control plays the very entry in the vehicle's map, not a copy with
  // the same name.
  EXPECT_EQ(control.GetSlots()[static_cast<size_t>(control.GetCurrentSlot())].entry, &vehicle->mDoorsOpening.at(id));
  EXPECT_TRUE(control.IsPlaying());
  vehicle->CloseDoor(EVehicle::kDoorEquipment, 0.3f, nullptr);
  ASSERT_GE(control.GetCurrentSlot(), 0);
  EXPECT_EQ(control.GetSlots()[static_cast<size_t>(control.GetCurrentSlot())].entry, &vehicle->mDoorsClosing.at(id));
}

TEST_F(VehicleSignals, HostSendsDoorEventsAndPeersCheckThem) {
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {100, 0, 0}, 0, EVehicle::kDoorRevolving, u"rear"}});
  EPerson* person = AddPerson(nullptr, {200.0f, 0.0f, 0.0f});
  hostSession.hosting = true;
  // Opening by use is sent as type 47 with the use and the person's id. Closing by name is sent as
  // type 99 with the name.
  vehicle->OpenDoor(EVehicle::kDoorEquipment, 1.5f, person);
  vehicle->CloseDoorByName(BLWString(u"rear"), 0.5f, nullptr);
  ASSERT_EQ(net.doors.size(), 2u);
  EXPECT_EQ(net.doors[0].type, 47);
  EXPECT_EQ(net.doors[0].vehicleId, vehicle->GetId());
  EXPECT_EQ(net.doors[0].doorType, EVehicle::kDoorEquipment);
  EXPECT_FLOAT_EQ(net.doors[0].seconds, 1.5f);
  EXPECT_EQ(net.doors[0].personId, person->GetId());
  EXPECT_EQ(net.doors[1].type, 99);
  EXPECT_TRUE(net.doors[1].name == u"rear");
  hostSession.hosting = false;

  // On a peer: only a vehicle, a short name and finite seconds are taken.
  const int32_t id = DoorId(*vehicle, 0);
  // Hosting is off and the animations are cleared, so any entry that appears from here on must
  // come from a peer event.
  vehicle->mDoorAnims.clear();
  EVehicle::DoorEvent event;
  event.type = 98;
  event.name = u"rear";
  event.seconds = 1.0f;
  // The id of an existing actor that is not a vehicle. The next value belongs to no actor at all,
  // and both must be refused.
  event.vehicleId = person->GetId();
  EXPECT_FALSE(EVehicle::ExecutePeerDoorEvent(event));
  event.vehicleId = 9999;
  EXPECT_FALSE(EVehicle::ExecutePeerDoorEvent(event));
  event.vehicleId = vehicle->GetId();
  // One character over the limit. The event is otherwise valid, so the length alone decides.
  event.name = BLWString(std::u16string(EVehicle::kMaxDoorNameLength + 1, u'r').c_str());
  EXPECT_FALSE(EVehicle::ExecutePeerDoorEvent(event));
  event.name = u"rear";
  event.seconds = std::nanf("");
  EXPECT_FALSE(EVehicle::ExecutePeerDoorEvent(event));
  // None of the refused events may have touched the door, not even in part.
  EXPECT_TRUE(vehicle->mDoorAnims.empty());
  // The same event with its last bad value put right is accepted, which shows that each refusal
  // came from the one field changed for it.
  event.seconds = 1.0f;
  EXPECT_TRUE(EVehicle::ExecutePeerDoorEvent(event));
  ASSERT_NE(Anim(*vehicle, id), nullptr);
  EXPECT_EQ(AnimState(*vehicle, id), DoorAnimator::kOpening);
}

// ---- approach points ----

TEST_F(VehicleSignals, ApproachPointsByActionType) {
  // A vehicle at (1000, 0) facing +x, its box 100 each way; doors: equipment at the rear facing
  // backwards, person at the left side facing left, special at the front.
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorEquipment, {-100, 0, 0}}, {EVehicle::kDoorPerson, {0, 100, 0}},
                                      {EVehicle::kDoorSpecial, {100, 0, 0}}},
                                  {1000.0f, 0.0f, 0.0f});
  auto* prototype = dynamic_cast<VehiclePrototype*>(vehicle->GetPrototype());
  ASSERT_NE(prototype, nullptr);
  if (prototype != nullptr) {
    // The angles turn the direction a door faces, +x by default: 180 degrees make it -x and 90
    // make it +y. They also turn the panel's middle, 50 along -y, to +50 in y for the first door
    // and +50 in x for the second.
    prototype->mDoors[0]->mRotation = eng::EulerToMatrix({180.0f, 0.0f, 0.0f});
    prototype->mDoors[1]->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  }
  EVehicle* other = MakeVehicle(5, {}, {0.0f, 3000.0f, 0.0f});
  other->SetBounds({0.0f, 3000.0f, 0.0f, 1.0f}, 40.0f, 40.0f, 0.0f);
  const float r = other->GetRadius2D();
  // The distance kept from a door when an actor approaches. It grows with that actor's size;
  // without an actor the cases below use a fixed 50.
  const float near = 1.1f * r + 20.0f;
  // The door panels' middle lies 50 along -y of the hinge.
  const struct {
    int type;
    const Actor* from;
    // Each door point is hinge, plus turned middle, plus distance along the facing. Type 1 without
    // an actor gives x = 1000 - 100 - 50 = 850 and y = 50. Type 3 uses the same door as type 2 but
    // keeps 30 more.
    eng::Vec3 expected;
  } cases[] = {
      {1, other, {1000.0f - 100.0f - near, 50.0f, 0.0f}},
      {1, nullptr, {1000.0f - 150.0f, 50.0f, 0.0f}},
      {4, other, {1000.0f + 50.0f, 100.0f + near, 0.0f}},
      {2, other, {1000.0f + 100.0f + near, -50.0f, 0.0f}},
      {3, other, {1000.0f + 100.0f + near + 30.0f, -50.0f, 0.0f}},
      {5, nullptr, {1000.0f + 150.0f, -50.0f, 0.0f}},
      {7, other, {1060.0f, 0.0f, 0.0f}},
      {21, other, {1000.0f - 100.0f - r - 100.0f, 0.0f, 0.0f}},
      {17, other, {1000.0f, 0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    eng::Vec4 out;
    eng::Vec4 direction;
    vehicle->GetApproachPoint(out, c.from, c.type, &direction);
    EXPECT_NEAR(out.x, c.expected.x, 0.01f);
    EXPECT_NEAR(out.y, c.expected.y, 0.01f);
    EXPECT_NEAR(out.z, c.expected.z, 0.01f);
    // The doors of these types face three different ways and y is 1 for all of them, so this
    // vector must not be read as the side on which the door lies.
    if (c.type <= 5) {
      EXPECT_FLOAT_EQ(direction.y, 1.0f);
    }
    if (c.type == 21) {
      EXPECT_FLOAT_EQ(direction.x, -1.0f);
    }
  }
}

TEST_F(VehicleSignals, EquipmentFallsBackToThePersonDoorAndFrontSidePointsByQuarter) {
  // There is no equipment door here, so type 1 has to give the same point as type 4.
  EVehicle* vehicle = MakeVehicle(5, {{EVehicle::kDoorPerson, {0, 100, 0}}}, {1000.0f, 0.0f, 0.0f});
  eng::Vec4 equipment;
  eng::Vec4 person;
  vehicle->GetApproachPoint(equipment, nullptr, 1, nullptr);
  vehicle->GetApproachPoint(person, nullptr, 4, nullptr);
  EXPECT_FLOAT_EQ(equipment.x, person.x);
  EXPECT_FLOAT_EQ(equipment.y, person.y);
  // Type 11: ahead of the front the point lies towards the object; behind it, to its side.
  EVehicle* other = MakeVehicle(5, {}, {3000.0f, 0.0f, 0.0f});
  // Both sizes count, so the two vehicles end up side by side without overlapping.
  const float s = vehicle->GetRadius2D() + other->GetRadius2D();
  // The points start from x = 1060, which is 60 ahead of the vehicle. An object in front shifts
  // them along x; one behind shifts them along y, with the sign of its own side.
  const struct {
    eng::Vec3 at;
    eng::Vec3 expected;
  } cases[] = {
      {{3000.0f, 0.0f, 0.0f}, {1060.0f + s, 0.0f, 0.0f}},
      {{0.0f, 500.0f, 0.0f}, {1060.0f, s, 0.0f}},
      {{0.0f, -500.0f, 0.0f}, {1060.0f, -s, 0.0f}},
  };
  for (const auto& c : cases) {
    // Position and bounds are separate values, so both are moved. With only one changed, the
    // object would seem to be in two places.
    other->mPosition = c.at;
    other->SetBounds({c.at.x, c.at.y, c.at.z, 1.0f}, 100.0f, 100.0f, 0.0f);
    eng::Vec4 out;
    vehicle->GetApproachPoint(out, other, 11, nullptr);
    EXPECT_NEAR(out.x, c.expected.x, 0.01f);
    EXPECT_NEAR(out.y, c.expected.y, 0.01f);
  }
}

// ---- markers ----

class VehicleMarkers : public VehicleSignals {
 protected:
  // Adds the visible mark to the grid cell under the vehicle and keeps the cell's other marks. It
  // returns the vehicle so that it can wrap MakeVehicle. A vehicle moved later to another cell
  // would need marking again.
  EVehicle* Visible(EVehicle* vehicle) {
    const eng::Vec3 at = vehicle->mPosition;
    scene->mGrid.GetVertex(SceneGrid::CellIndex(at.x), SceneGrid::CellIndex(at.y)).marks |= GV_VISIBLE;
    return vehicle;
  }
};

TEST_F(VehicleMarkers, NumberMarkerByDigits) {
  zq_voiceactive_for_tests.SetBool(true);
  // Numbers of one or two digits are shown, 0 and 100 are not. The frame grows by the width of a
  // digit, from 71 to 71 + 8 = 79.
  const struct {
    int32_t number;
    bool shown;
    bool second;
    int frameWidth;
  } cases[] = {{7, true, false, 71}, {42, true, true, 79}, {0, false, false, 0}, {100, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EVehicle* vehicle = Visible(MakeVehicle(5, {}, {200.0f, 300.0f, 0.0f}));
    vehicle->SetNumber(c.number);
    vehicle->DrawMarkers();
    // The slots have fixed roles: first digit, second digit, voice image and frame.
    EScreenImage* first = vehicle->mNumberTextures[0];
    EScreenImage* second = vehicle->mNumberTextures[1];
    EScreenImage* voice = vehicle->mNumberTextures[2];
    EScreenImage* frame = vehicle->mNumberTextures[3];
    EXPECT_EQ(first != nullptr, c.shown);
    EXPECT_EQ(second != nullptr, c.second);
    // For a number outside the range there is no marker to measure.
    if (!c.shown) continue;
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(voice, nullptr);
    if (frame != nullptr && voice != nullptr && first != nullptr) {
      // The view passes world x and y straight through, so pixel positions follow from the centre.
      // For a centre at x = 200 the frame starts at 161, the voice image at 162 and the first
      // digit at 223.
      const int x = static_cast<int>(vehicle->GetCenter().x);
      const int y = static_cast<int>(vehicle->GetCenter().y);
      EXPECT_TRUE(frame->IsShown());
      EXPECT_EQ(frame->GetWidth(), c.frameWidth);
      EXPECT_EQ(frame->GetX(), x - 39);
      EXPECT_EQ(frame->GetY(), y - 24);
      EXPECT_EQ(voice->GetX(), x - 38);
      EXPECT_EQ(voice->GetWidth(), 64);
      EXPECT_EQ(first->GetX(), x + 23);
      EXPECT_EQ(first->GetWidth(), 8);
    }
    if (second != nullptr) {
      // Right after the first digit: 23 + 8 = 31.
      EXPECT_EQ(second->GetX(), static_cast<int>(vehicle->GetCenter().x) + 31);
    }
    // The yellow line from the marker's foot to the top of the vehicle.
    EScreenLine* line = vehicle->mNumberLine.get();
    ASSERT_NE(line, nullptr);
    if (line != nullptr) {
      EXPECT_TRUE(line->IsShown());
      EXPECT_EQ(line->GetX1(), static_cast<int>(vehicle->GetCenter().x));
      EXPECT_EQ(line->GetY1(), static_cast<int>(vehicle->GetCenter().y) - 6);
      // The flat view ignores height, so the vehicle's top falls on the row of its centre. The
      // line is 6 pixels long, from the marker's foot down to that row.
      EXPECT_EQ(line->GetY2(), static_cast<int>(vehicle->GetCenter().y));
      EXPECT_EQ(line->GetColor(), (eng::Color{0xDC, 0xE2, 0x00, 0xFF}));
    }
    // Voice control off hides it; the masks stay for the next time.
    zq_voiceactive_for_tests.SetBool(false);
    vehicle->DrawMarkers();
    if (frame != nullptr) {
      EXPECT_FALSE(frame->IsShown());
    }
    // The switch is global, so it goes back on for the next number.
    zq_voiceactive_for_tests.SetBool(true);
  }
}

TEST_F(VehicleMarkers, LineOnlyWhileBothEndsAreOnTheScreen) {
  zq_voiceactive_for_tests.SetBool(true);
  // At x = -40 the upright line lies wholly left of the screen. The marker is drawn all the same,
  // so only the line depends on its ends being inside.
  EVehicle* vehicle = Visible(MakeVehicle(5, {}, {-40.0f, 300.0f, 0.0f}));
  vehicle->SetNumber(3);
  vehicle->DrawMarkers();
  ASSERT_NE(vehicle->mNumberTextures[3], nullptr);
  EXPECT_TRUE(vehicle->mNumberTextures[3] != nullptr && vehicle->mNumberTextures[3]->IsShown());
  // Either is right: a line that was not made yet, or one that exists and is hidden.
  EXPECT_TRUE(vehicle->mNumberLine == nullptr || !vehicle->mNumberLine->IsShown());
  // Hidden: the whole marker goes.
  vehicle->Hide();
  vehicle->DrawMarkers();
  EXPECT_FALSE(vehicle->mNumberTextures[3] != nullptr && vehicle->mNumberTextures[3]->IsShown());
}

// Collects the overlay's batches instead of drawing them.
class RecordingOverlay : public eng::Overlay {
 protected:
  void DrawBatch(const eng::OverlayBatch& batch) override { batches.push_back(batch); }

 public:
  // Collects over several Begin and End pairs and is not emptied between them.
  std::vector<eng::OverlayBatch> batches;
};

TEST(ScreenLine, UprightLineIsDrawnAsAThinQuadOfItsColour) {
  // The line is not passed to DrawScreenMasks. It is found there by existing, so a mask left over
  // from elsewhere would add to the batches counted here.
  EScreenLine line;
  line.SetLine(10, 10, 10, 30, 1.0f, EVehicle::kNumberLineColour);
  // Both ends have x = 10, so the width is 0. The visible thickness has to come from the 1.0f
  // given to SetLine.
  EXPECT_EQ(line.GetWidth(), 0);
  RecordingOverlay overlay;
  overlay.Begin(100, 100);
  DrawScreenMasks(overlay);
  overlay.End();
  EXPECT_TRUE(overlay.batches.empty());  // hidden
  line.Show();
  overlay.Begin(100, 100);
  DrawScreenMasks(overlay);
  overlay.End();
  ASSERT_EQ(overlay.batches.size(), 1u);
  const std::vector<eng::OverlayVertex>& vertices = overlay.batches[0].vertices;
  // Two triangles of three corners each.
  ASSERT_EQ(vertices.size(), 6u);
  // The starting extremes lie far outside the screen, so the first vertex replaces all four.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const eng::OverlayVertex& v : vertices) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
    EXPECT_EQ(v.color, (eng::Color{0xDC, 0xE2, 0x00, 0xFF}));
  }
  EXPECT_FLOAT_EQ(maxX - minX, 1.0f);
  EXPECT_FLOAT_EQ(maxY - minY, 20.0f);
}

TEST_F(VehicleMarkers, EnergyBarGreenByEnergyRedBySmoke) {
  // A full bar is 40 pixels. Green follows energy: 2000 * 40 / 5000 = 16. Red follows smoke and
  // ignores energy: at level 2.5 of 10 it is 40 * 0.75 = 30, and at 10 it is 0. The last case is
  // red although the smoking flag is off.
  const struct {
    float energy;
    bool smoking;
    float smokeLevel;
    int width;
    eng::Color bar;
    eng::Color back;
  } cases[] = {
      {2000.0f, false, 0.0f, 16, {80, 250, 80, 170}, {40, 140, 40, 150}},
      {5000.0f, false, 0.0f, 40, {80, 250, 80, 170}, {40, 140, 40, 150}},
      {4000.0f, true, 2.5f, 30, {250, 80, 80, 170}, {140, 40, 40, 150}},
      {400.0f, false, 10.0f, 0, {250, 80, 80, 170}, {140, 40, 40, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EVehicle* vehicle = Visible(MakeVehicle(5, {}, {500.0f, 400.0f, 0.0f}));
    vehicle->mEnergy = c.energy;
    vehicle->mSmoking = c.smoking;
    vehicle->mSmokeLevel = c.smokeLevel;
    vehicle->DrawMarkers();
    // The masks are made on the first drawing that needs them, so an unselected vehicle has none.
    EXPECT_EQ(vehicle->mEnergyBar, nullptr);  // not selected: no bar
    vehicle->mSelectionMask = 1;
    vehicle->DrawMarkers();
    EScreenMask* bar = vehicle->mEnergyBar;
    EScreenMask* back = vehicle->mEnergyBarBackground;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(back, nullptr);
    if (bar != nullptr && back != nullptr) {
      const int x = static_cast<int>(vehicle->GetCenter().x);
      EXPECT_EQ(bar->GetWidth(), c.width);
      // Half of the full 40 pixels left of the centre, whatever the width. The bar shrinks from
      // the right and its left edge stays in place.
      EXPECT_EQ(bar->GetX(), x - 20);
      EXPECT_EQ(bar->GetHeight(), 3);
      // 42 by 5 leaves a border of one pixel around a full bar of 40 by 3.
      EXPECT_EQ(back->GetWidth(), 42);
      EXPECT_EQ(back->GetHeight(), 5);
      EXPECT_EQ(bar->GetColor(), c.bar);
      EXPECT_EQ(back->GetColor(), c.back);
      // Shown even with a width of 0, where only the background can be seen.
      EXPECT_TRUE(bar->IsShown());
      // Deselected or hidden: gone from the screen.
      vehicle->mSelectionMask = 0;
      vehicle->DrawMarkers();
      EXPECT_FALSE(bar->IsShown());
      EXPECT_FALSE(back->IsShown());
    }
  }
}

}  // namespace
