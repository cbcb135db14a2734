// The running vehicle: the rocking after a stop (angles, restarts, who never rocks), the wreck
// hop and the fire it hands over on landing, the three-point placement and the drones' height,
// the rolling and steering wheels, the path wrappers of a wreck, the speed in a current, the fire
// object's radii, and towing: the trailer on its hitch, the train's sounds and its braking when
// a wagon burns.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "engine/entity.h"
#include "engine/render/line_queue.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype_child.h"
#include "game/objects/fire_object.h"
#include "game/vehicles/vehicle_sounds.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// A session whose game speed can be changed.
class SpeedSession : public vehicleworld::Session {
 public:
  // Returns the public field below, so a test can change the speed while its vehicles already
  // exist.
  float GetGameSpeedFactor() const override { return speed; }
  float speed = 1.0f;
};

// A running mission that lets fires ignite.
class RunningMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

// Records the sounds started and stopped; a sound stays audible until the test says otherwise.
class VehicleUpdateSounds : public VehicleSounds {
 public:
  // The entry goes into `audible` before Handle() is read, so the first sound started gets handle
  // 2, the second 4 and so on. Looping and single plays differ in the record by their suffix,
  // which lets a test tell a start sound from the loop that follows it.
  int PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    played.push_back(Name(url) + (loop ? ":loop" : ":once"));
    audible.push_back(true);
    return Handle();
  }
  // Shared sounds go into the same two lists as local ones, so `played` keeps the order of all
  // starts and the handles of both kinds count on together.
  int PlayShared(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    played.push_back(Name(url) + ":shared");
    audible.push_back(true);
    return Handle();
  }
  // Turns a handle back into its index: 2 gives 0, 4 gives 1. Handle 0 means no sound and would
  // give index -1, so it has to be ruled out before the vector is read.
  bool IsAudible(int handle) const override {
    const int index = handle / 2 - 1;
    return handle > 0 && index < static_cast<int>(audible.size()) && audible[static_cast<size_t>(index)];
  }
  // StopLocal and Stop write to the same list, so `stopped` tells which handle was ended but not
  // by which of the two calls.
  void StopLocal(int handle) override {
    stopped.push_back(handle);
    Silence(handle);
  }
  void Stop(int handle) override {
    stopped.push_back(handle);
    Silence(handle);
  }
  // Tests also call this directly to let a sound run out by itself. That leaves `stopped`
  // untouched, so a check of `stopped` sees just the sounds the vehicle ended. The handle must be
  // 0 or one that was handed out, since the index is not checked against the size.
  void Silence(int handle) {
    if (handle > 0) audible[static_cast<size_t>(handle / 2 - 1)] = false;
  }
  // The file name of the URL without its folder.
  static std::string Name(const char16_t* url) {
    const std::string text = BLWString(url).ToNarrow().GetText();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name comes back
    // whole.
    return text.substr(text.rfind('/') + 1);
  }
  // The handle of the sound started last, or 0 before the first one. It depends on both Play
  // methods adding exactly one entry to `audible` for each call.
  int Handle() const { return static_cast<int>(audible.size()) * 2; }
  std::vector<std::string> played;
  std::vector<bool> audible;
  std::vector<int> stopped;
};

// Fixture for the tests below: a vehicle world whose session, mission and sounds are objects a
// test can set and read directly.
class VehicleUpdate : public vehicleworld::World {
 protected:
  void SetUp() override {
    // The base set-up comes first, so the session, sounds and mission set after it are the ones in
    // force when the test body starts.
    vehicleworld::World::SetUp();
    SetSceneGameSession(&speedSession);
    speedSession.mission = &vehicleMission;
    SetVehicleSounds(&sounds);
    SetSceneMission(&runningMission);
  }
  void TearDown() override {
    // The entities belong to `entities`, not to the vehicles, so the vehicles let go of them
    // before the base class tears the world down. This writes to each vehicle from
    // AddShownVehicle, so a test must not delete one of them itself.
    for (EVehicle* vehicle : withEntity) vehicle->mEntity = nullptr;
    // The mission and the sounds are members of this fixture; the global pointers to them are
    // cleared while the objects still exist.
    SetSceneMission(nullptr);
    SetVehicleSounds(nullptr);
    vehicleworld::World::TearDown();
  }
  // A vehicle of the type with a plain entity (no model) so that the frame step can show it.
  EVehicle* AddShownVehicle(int32_t type, float halfSize = 150.0f, const eng::Vec3& at = {}) {
    // The vehicle gets a raw pointer to its prototype, so the fixture keeps the prototype. Growing
    // the vector moves the unique_ptrs but not the prototypes, and earlier vehicles keep valid
    // pointers.
    prototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(type)));
    EVehicle* vehicle = AddVehicle(prototypes.back().get(), at, halfSize);
    entities.push_back(std::make_unique<eng::Entity>());
    vehicle->mEntity = entities.back().get();
    // The new entity knows nothing of the vehicle's place, so position and rotation are copied to
    // it by hand; a test may then read the entity before the first UpdateFrame.
    vehicle->mEntity->SetPosition(vehicle->mPosition);
    vehicle->mEntity->SetRotationMatrix(vehicle->mRotation);
    withEntity.push_back(vehicle);
    return vehicle;
  }
  static float EntityPitch(const EVehicle& vehicle) {
    // In the Euler angles used here x is the heading and y the pitch, both in degrees.
    return eng::MatrixToEuler(vehicle.mEntity->GetRotationMatrix()).y;
  }

  SpeedSession speedSession;
  RunningMission runningMission;
  VehicleUpdateSounds sounds;
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
  std::vector<std::unique_ptr<eng::Entity>> entities;
  // The vehicles whose mEntity TearDown has to clear; AddShownVehicle enters them.
  std::vector<EVehicle*> withEntity;
};

// ------------------------------------------------------------------------------------------
// Rocking

TEST_F(VehicleUpdate, RockingPitchFollowsTheSpringCurveOfATallVehicle) {
  // A 300-unit tall vehicle (a = 3).
  EVehicle* vehicle = AddShownVehicle(1, 150.0f);
  // Started directly, without a stop, so that this test covers the curve alone; the next test goes
  // through StopPathMotion.
  vehicle->StartRocking();
  ASSERT_TRUE(vehicle->mRocking);
  struct Case {
    float frame;     // frame time before the look
    float expected;  // pitch in degrees
  };
  // 0.25 s, 0.5 s, 0.75 s, 1.0 s, 1.5 s after the stop.
  const Case cases[] = {{0.25f, 2.526f}, {0.25f, 0.0f}, {0.25f, -1.116f}, {0.25f, 0.0f}, {0.5f, 0.0f}};
  // The frame times add up in mRockTime, so the looks fall at 0.25, 0.5, 0.75, 1.0 and 1.5 s. The
  // pitch crosses zero each half second and swings the other way in between, with the second swing
  // down to about 0.44 of the first (1.116 against 2.526 degrees).
  for (const Case& c : cases) {
    vehicle->UpdateFrame(c.frame);
    EXPECT_NEAR(EntityPitch(*vehicle), c.expected, 0.01f) << "at t = " << vehicle->mRockTime;
  }
  // Past three seconds the body rests on its plain rotation.
  vehicle->UpdateFrame(1.6f);
  // 1.5 s plus 1.6 s makes 3.1 s, just past the end of the rocking.
  EXPECT_FALSE(vehicle->mRocking);
  EXPECT_NEAR(EntityPitch(*vehicle), 0.0f, 1e-4f);
}

TEST_F(VehicleUpdate, ASecondStopRestartsTheRockingAndSettingOffEndsIt) {
  EVehicle* vehicle = AddShownVehicle(1);
  vehicle->StopPathMotion();
  vehicle->UpdateFrame(1.0f);
  vehicle->UpdateFrame(0.25f);
  // Rocking time adds up over frames: 1.0 + 0.25. The stop that follows has to set it back to zero
  // instead of letting the old swing run on.
  EXPECT_NEAR(vehicle->mRockTime, 1.25f, 1e-5f);
  vehicle->StopPathMotion();
  EXPECT_TRUE(vehicle->mRocking);
  EXPECT_FLOAT_EQ(vehicle->mRockTime, 0.0f);
  vehicle->UpdateFrame(0.25f);
  // The same angle as 0.25 s after a first stop, for the same default half size of 150: the curve
  // starts afresh and nothing of the old swing is added to it.
  EXPECT_NEAR(EntityPitch(*vehicle), 2.526f, 0.01f);
  vehicle->StartPathMotion();
  EXPECT_FALSE(vehicle->mRocking);
  // No UpdateFrame runs between setting off and this look, so StartPathMotion itself has to put
  // the entity back on its plain rotation. Otherwise the body would keep the 2.526 degrees until
  // the next frame.
  EXPECT_NEAR(EntityPitch(*vehicle), 0.0f, 1e-4f);
}

TEST_F(VehicleUpdate, HelicoptersDronesBoatsAndSoftGroundNeverRock) {
  struct Case {
    int32_t type;
    int32_t terrainClass;
  };
  const Case cases[] = {{16, 0}, {22, 0}, {29, 0}, {102, 0}, {301, 0}, {303, 0}, {411, 0},
                        {10, 0}, {12, 0}, {1, 5},  {1, 6}};
  // The last two cases use type 1, which rocks in the tests above, so there it is the terrain
  // class alone that prevents it.
  for (const Case& c : cases) {
    EVehicle* vehicle = AddShownVehicle(c.type);
    vehicle->mTerrainClass = c.terrainClass;
    vehicle->StopPathMotion();
    // A quarter second is when a rocking body of this size stands at about 2.5 degrees. After 0.5
    // s the curve crosses zero, and a pitch of zero would prove nothing.
    vehicle->UpdateFrame(0.25f);
    EXPECT_FALSE(vehicle->mRocking) << "type " << c.type << ", terrain " << c.terrainClass;
    EXPECT_NEAR(EntityPitch(*vehicle), 0.0f, 1e-4f) << "type " << c.type;
  }
}

TEST_F(VehicleUpdate, NothingRocksOutsideAGame) {
  EVehicle* vehicle = AddShownVehicle(1);
  // The vehicle is made while the session still exists, so the refusal comes from StartRocking and
  // not from the set-up.
  speedSession.exists = false;
  vehicle->StartRocking();
  EXPECT_FALSE(vehicle->mRocking);
}

// ------------------------------------------------------------------------------------------
// The wreck hop

TEST_F(VehicleUpdate, TheWreckHopPeaksNear44AndLandsAfterAboutHalfASecond) {
  EVehicle* vehicle = AddShownVehicle(1, 100.0f, {0.0f, 0.0f, 20.0f});
  ASSERT_NE(vehicle->mFireObject, nullptr);
  // These three fields put the vehicle straight into its hop. The base height equals the z it was
  // placed at, so the height measured below starts from zero.
  vehicle->mWreckBaseHeight = 20.0f;
  vehicle->mWreckHopping = true;
  vehicle->mWreckHopTime = 0.0f;
  int ticks = 0;
  float peak = 0.0f;
  int peakAt = 0;
  // The limit of 40 ticks, two seconds of game time, ends the loop if the vehicle does not land,
  // and the test then fails on its checks instead of hanging.
  while (vehicle->mWreckHopping && ticks < 40) {
    vehicle->Tick();
    ++ticks;
    // The tick carries the hop on and the frame shows it on the entity. The height is read from
    // the entity, so the frame has to come between the tick and the look.
    vehicle->UpdateFrame(0.05f);
    const float height = vehicle->mEntity->GetPosition().z - 20.0f;
    if (height > peak) {
      peak = height;
      peakAt = ticks;
    }
  }
  // Ticks of 0.05 s: the highest tick at 0.25 s, landed in the eleventh tick (0.53 s).
  EXPECT_NEAR(peak, 44.0f, 0.3f);
  // 5 ticks of 0.05 s are 0.25 s. The comparison above is strict, so of two equal heights the
  // earlier tick would count.
  EXPECT_EQ(peakAt, 5);
  // After ten ticks 0.50 s have passed, short of the 0.53 s the hop lasts; the eleventh brings
  // 0.55 s and lands it.
  EXPECT_EQ(ticks, 11);
  EXPECT_FLOAT_EQ(vehicle->mEntity->GetPosition().z, 20.0f);
  // On landing the fire object burns as an object of its own.
  EFireObject* fire = vehicle->mFireObject;
  if (fire != nullptr) {
    EXPECT_EQ(fire->mOwner, nullptr);
    EXPECT_EQ(fire->mUnit, nullptr);
    EXPECT_TRUE(fire->mBurning);
  }
}

// The hop is game state: the same ticks land the wreck and start its fire on the same tick,
// whatever the frames between them and the game speed.
TEST_F(VehicleUpdate, TheWreckLandsAndItsFireStartsOnTheSameTickWhateverTheFrameRate) {
  struct Case {
    const char* what;
    int framesPerTick;
    float frameTime;
    float speed;
  };
  const Case cases[] = {{"a frame a tick", 1, 0.05f, 1.0f},
                        {"three frames a tick", 3, 0.05f / 3.0f, 1.0f},
                        {"a slow frame after each tick", 1, 0.02f, 1.0f},
                        {"three times the game speed", 1, 0.05f, 3.0f}};
  // A hop timed by frames would fail here. With slow frames, eleven ticks bring just 11 x 0.02 =
  // 0.22 s of frame time, too little to land; at three times the speed a tick would count 0.15 s
  // and the wreck would be down in the fourth.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    speedSession.speed = c.speed;
    EVehicle* vehicle = AddShownVehicle(1, 100.0f, {0.0f, 0.0f, 20.0f});
    ASSERT_NE(vehicle->mFireObject, nullptr);
    EFireObject* fire = vehicle->mFireObject;
    vehicle->mWreckBaseHeight = 20.0f;
    vehicle->mWreckHopping = true;
    vehicle->mWreckHopTime = 0.0f;
    // -1 means not seen yet; the tests for a negative value in the loop keep the first tick at
    // which each thing happened.
    int landed = -1;
    int burning = -1;
    // The loop goes on until the fire burns, not until the hop ends, so a fire that starts a tick
    // late shows up as a different number.
    for (int tick = 1; tick <= 40 && burning < 0; ++tick) {
      vehicle->Tick();
      for (int frame = 0; frame < c.framesPerTick; ++frame) vehicle->UpdateFrame(c.frameTime);
      if (landed < 0 && !vehicle->mWreckHopping) landed = tick;
      if (burning < 0 && fire->mBurning) burning = tick;
    }
    EXPECT_EQ(landed, 11);
    EXPECT_EQ(burning, 11);
    EXPECT_FLOAT_EQ(vehicle->mEntity->GetPosition().z, 20.0f);
  }
}

TEST_F(VehicleUpdate, AClientShowsTheHopButLeavesTheFireToTheHost) {
  EVehicle* vehicle = AddShownVehicle(1);
  ASSERT_NE(vehicle->mFireObject, nullptr);
  speedSession.multiplayer = true;
  // Together with `multiplayer` this makes the session a client's; the client test for towing uses
  // the same pair.
  speedSession.kind = 6;
  vehicle->mWreckHopping = true;
  for (int tick = 0; tick < 40 && vehicle->mWreckHopping; ++tick) {
    // A client runs ClientTick in place of Tick, so the hop has to be carried on there as well.
    vehicle->ClientTick();
    vehicle->UpdateFrame(0.05f);
  }
  EXPECT_FALSE(vehicle->mWreckHopping);
  EFireObject* fire = vehicle->mFireObject;
  if (fire != nullptr) {
    // On the host the landing clears the owner and lights the fire. Here the hop is over as well,
    // yet the fire still belongs to the vehicle and does not burn.
    EXPECT_EQ(fire->mOwner, vehicle);
    EXPECT_FALSE(fire->mBurning);
  }
}

// ------------------------------------------------------------------------------------------
// Placement

TEST_F(VehicleUpdate, ThreePointPlacementFollowsTheSlope) {
  const eng::BoundingBox box{{-200.0f, -100.0f, 0.0f}, {200.0f, 100.0f, 120.0f}};
  struct Case {
    const char* name;
    float slopeX;
    float slopeY;
    float heading;  // degrees
    eng::Vec3 forward;
    eng::Vec3 lateral;
  };
  // Scales the direction (1, 0, 0.1) along a slope of 0.1 to unit length: its length is the root
  // of 1 + 0.01.
  const float a = 1.0f / std::sqrt(1.01f);
  const Case cases[] = {
      {"flat", 0.0f, 0.0f, 0.0f, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {"uphill ahead", 0.1f, 0.0f, 0.0f, {a, 0.0f, 0.1f * a}, {0.0f, 1.0f, 0.0f}},
      {"side slope", 0.0f, 0.1f, 0.0f, {1.0f, 0.0f, 0.0f}, {0.0f, a, 0.1f * a}},
      {"uphill turned left", 0.0f, 0.1f, 90.0f, {0.0f, a, 0.1f * a}, {-1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    // The starting height of 55 has nothing to do with the ground, so a result of 0 shows that the
    // height was replaced and not adjusted.
    eng::Vec3 position{0.0f, 0.0f, 55.0f};
    eng::Mat3 rotation = eng::EulerToMatrix({c.heading, 0.0f, 0.0f});
    std::vector<eng::Vec3> asked;
    // The callback acts as the terrain: a tilted plane through the origin that also notes each
    // point it is asked for. Position and rotation are both input and result of the call.
    EVehicle::PlaceOnThreePoints(box, position, rotation, [&](const eng::Vec3& p) {
      asked.push_back(p);
      return c.slopeX * p.x + c.slopeY * p.y;
    });
    ASSERT_EQ(asked.size(), 3u) << c.name;
    // The plane passes through the origin, where the box stands, so the height there is 0 whatever
    // the slope.
    EXPECT_NEAR(position.z, 0.0f, 1e-3f) << c.name;
    const eng::Vec3 forward = rotation.Column(0);
    const eng::Vec3 lateral = rotation.Column(1);
    EXPECT_NEAR((forward - c.forward).Length(), 0.0f, 1e-4f) << c.name << " forward";
    EXPECT_NEAR((lateral - c.lateral).Length(), 0.0f, 1e-4f) << c.name << " lateral";
    const eng::Vec3 up = rotation.Column(2);
    // The columns must stay at right angles after tilting, and the next check rules out a body
    // turned upside down by a reversed up axis.
    EXPECT_NEAR(up.Dot(rotation.Column(0)), 0.0f, 1e-5f) << c.name;
    EXPECT_GT(up.z, 0.9f) << c.name;
  }
  // The ground points: front at 0.3 of the length, rear pair at 0.2 of the width either side.
  std::vector<eng::Vec3> asked;
  eng::Vec3 position{0.0f, 0.0f, 0.0f};
  // With no rotation and the position at the origin, the points asked for can be read directly in
  // the box's own axes.
  eng::Mat3 rotation = eng::Mat3::Identity();
  EVehicle::PlaceOnThreePoints(box, position, rotation, [&](const eng::Vec3& p) {
    asked.push_back(p);
    return 0.0f;
  });
  ASSERT_EQ(asked.size(), 3u);
  // The box is 400 long and 200 wide: 0.3 x 400 = 120 ahead and behind, 0.2 x 200 = 40 to either
  // side. The order counts too: front, rear left, rear right.
  EXPECT_NEAR(asked[0].x, 120.0f, 1e-4f);
  EXPECT_NEAR(asked[1].x, -120.0f, 1e-4f);
  EXPECT_NEAR(asked[1].y, 40.0f, 1e-4f);
  EXPECT_NEAR(asked[2].y, -40.0f, 1e-4f);
}

TEST_F(VehicleUpdate, DronesHoverAboveTheGroundKeepingTheirRotation) {
  struct Case {
    int32_t type;
    float height;
  };
  for (const Case c : {Case{303, 400.0f}, Case{411, 1000.0f}}) {
    EVehicle* drone = AddShownVehicle(c.type);
    // This mode is set on the drone, and still the rotation has to come back as it went in.
    drone->mPlacement = EGenericObject::kPlaceAlignedCorners;
    eng::Vec3 position{10.0f, 20.0f, 5.0f};
    const eng::Mat3 turned = eng::EulerToMatrix({30.0f, 10.0f, 0.0f});
    eng::Mat3 rotation = turned;
    drone->PlaceOnTerrain(position, rotation);
    // The starting height of 5 leaves no trace: the result is 400, not 405.
    EXPECT_FLOAT_EQ(position.z, c.height) << c.type;
    EXPECT_NEAR(rotation(0, 0), turned(0, 0), 1e-6f);
    EXPECT_NEAR(rotation(2, 0), turned(2, 0), 1e-6f);
  }
}

// ------------------------------------------------------------------------------------------
// Wheels

TEST_F(VehicleUpdate, WheelKindsBySideAndAxle) {
  struct Case {
    float x;
    float y;
    // 1 is front right, 2 rear right, 3 front left and 4 rear left. The last two cases fix the
    // borders: an x of 0 counts as rear and a y of 0 as left.
    int32_t kind;
  };
  const Case cases[] = {{80.0f, -40.0f, 1}, {-80.0f, -40.0f, 2}, {80.0f, 40.0f, 3}, {-80.0f, 40.0f, 4},
                        {0.0f, -40.0f, 2},  {80.0f, 0.0f, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(EVehicle::WheelKindOf({c.x, c.y, 0.0f, 1.0f}), c.kind) << c.x << ", " << c.y;
}

TEST_F(VehicleUpdate, WheelsRollWithTheDistanceAndFrontWheelsSteer) {
  EVehicle* vehicle = AddShownVehicle(1);
  eng::Entity front;
  eng::Entity rear;
  auto* frontPart = new EChildPart();
  frontPart->id = 1;
  frontPart->entity = &front;
  // One wheel at the front right and one at the rear left, so two wheels cover both spin
  // directions as well as steered and unsteered.
  frontPart->offset = {80.0f, -40.0f, 0.0f, 1.0f};
  auto* rearPart = new EChildPart();
  rearPart->id = 2;
  rearPart->entity = &rear;
  rearPart->offset = {-80.0f, 40.0f, 0.0f, 1.0f};
  vehicle->mWheelStates.Insert(1, frontPart);
  vehicle->mWheelStates.Insert(2, rearPart);
  vehicle->mSteering = 2.0f;  // 16 degrees of steering
  // The steering value counts 8 degrees a unit here, so 2.0 gives 16 degrees. The 10 units forward
  // turn the wheels by 19 degrees.
  vehicle->OnMoved({10.0f, 0.0f, 0.0f});
  // Forward: the right side (negative y) turns by -19 degrees, the left by +19.
  EXPECT_NEAR(eng::MatrixToEuler(vehicle->mWheelSpinRight).y, -19.0f, 1e-3f);
  EXPECT_NEAR(eng::MatrixToEuler(vehicle->mWheelSpinLeft).y, 19.0f, 1e-3f);
  const eng::Vec3 frontAngles = eng::MatrixToEuler(front.GetRotationMatrix());
  EXPECT_NEAR(frontAngles.x, 16.0f, 1e-3f);
  EXPECT_NEAR(frontAngles.y, -19.0f, 1e-3f);
  const eng::Vec3 rearAngles = eng::MatrixToEuler(rear.GetRotationMatrix());
  EXPECT_NEAR(rearAngles.x, 0.0f, 1e-3f);
  EXPECT_NEAR(rearAngles.y, 19.0f, 1e-3f);
  // The vehicle stands at the origin, so the wheel's position is its plain offset; turning and
  // steering the wheel must not shift it.
  EXPECT_NEAR(front.GetPosition().x, 80.0f, 1e-3f);
  EXPECT_NEAR(front.GetPosition().y, -40.0f, 1e-3f);
  // Reversing with a hard turn: the steering is clamped to 45 degrees and negated, the spin runs
  // back.
  vehicle->mReversing = true;
  vehicle->mSteering = 10.0f;
  vehicle->OnMoved({-10.0f, 0.0f, 0.0f});
  // The spin adds up from move to move: -19 degrees from the way forward and +19 from the way back
  // make 0.
  EXPECT_NEAR(eng::MatrixToEuler(vehicle->mWheelSpinRight).y, 0.0f, 1e-3f);
  // 10 x 8 would be 80 degrees; the clamp leaves 45, and reversing changes the sign.
  EXPECT_NEAR(eng::MatrixToEuler(front.GetRotationMatrix()).x, -45.0f, 1e-3f);
  // A small turn leaves the wheels straight.
  vehicle->mReversing = false;
  vehicle->mSteering = 0.5f;
  // A move of zero length still refreshes the steering: 0.5 x 8 = 4 degrees is small enough to be
  // shown as straight.
  vehicle->OnMoved({0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(eng::MatrixToEuler(front.GetRotationMatrix()).x, 0.0f, 1e-3f);
  // The two entities are locals and end with this test body, while the parts stay in the vehicle's
  // wheel list until later. Without these lines the parts would hold pointers to dead objects.
  frontPart->entity = nullptr;
  rearPart->entity = nullptr;
}

// ------------------------------------------------------------------------------------------
// Paths, speed, fire radius

TEST_F(VehicleUpdate, AWreckTakesNoNewPathButLetsItsPathGo) {
  EVehicle* vehicle = AddShownVehicle(1);
  vehicle->mWreck = true;
  EXPECT_FALSE(vehicle->SetPathByName("street", true, 5.0f));
  EXPECT_FALSE(vehicle->SetPathByNameW(u"street", true, 5.0f));
  vehicle->mPathSpeed = 7.0f;
  // Letting a path go is a call with a null path, which a wreck has to accept although it refuses
  // both calls by name above.
  vehicle->SetPath(nullptr, false, 9.0f, true);
  EXPECT_EQ(vehicle->mPath, nullptr);
}

TEST_F(VehicleUpdate, BoatsMoveAtTheCurrentsFactorOthersAtTheModuleSpeed) {
  // A current along x, the way the vehicles face. Moving ahead is with it and reversing is against
  // it.
  scene->mFlowDirection = {1.0f, 0.0f, 0.0f, 0.0f};
  scene->mFlowFactorAlong = 1.5f;
  scene->mFlowFactorAgainst = 0.5f;
  struct Case {
    int32_t type;
    bool reversing;
    float factor;
  };
  // A boat at speed 20 makes 30 ahead and 10 in reverse. Type 1 keeps its 20 although the same
  // current is set.
  const Case cases[] = {{10, false, 1.5f}, {10, true, 0.5f}, {12, false, 1.5f}, {1, false, 1.0f}};
  for (const Case& c : cases) {
    EVehicle* vehicle = AddShownVehicle(c.type);
    vehicle->mSpeed = 20.0f;
    vehicle->mReversing = c.reversing;
    EXPECT_FLOAT_EQ(vehicle->GetSpeed(), 20.0f * c.factor) << c.type << (c.reversing ? " reversing" : "");
  }
}

TEST_F(VehicleUpdate, TheFireObjectTakesItsRadiiFromTheVehicleOnce) {
  EVehicle* vehicle = AddShownVehicle(1, 100.0f);
  EFireObject* fire = vehicle->mFireObject;
  ASSERT_NE(fire, nullptr);
  if (fire != nullptr) {
    vehicle->Tick();
    EXPECT_FLOAT_EQ(fire->mOuterRadius, 320.0f);
    EXPECT_FLOAT_EQ(fire->mInnerRadius, 90.0f);
    // A value set by hand marks the fire object: if the second tick took the radii from the
    // vehicle again, the 10 would go back to 90.
    fire->SetInnerRadius(10.0f);
    vehicle->Tick();
    EXPECT_FLOAT_EQ(fire->mInnerRadius, 10.0f);
  }
}

TEST_F(VehicleUpdate, TheBrakeLightRunsOutAfterOneSecondOfTicks) {
  EVehicle* vehicle = AddShownVehicle(1);
  vehicle->SetBrakeLights(true);
  // 19 ticks of 0.05 s are 0.95 s, so the light must still be on.
  for (int tick = 0; tick < 19; ++tick) vehicle->Tick();
  EXPECT_GT(vehicle->mBrakeLight, 0.0f);
  vehicle->Tick();
  // One tick more than the second needs: if rounding left a tiny rest after twenty steps of 0.05,
  // the twenty-first would use it up.
  vehicle->Tick();
  EXPECT_FLOAT_EQ(vehicle->mBrakeLight, 0.0f);
}

// ------------------------------------------------------------------------------------------
// Towing

TEST_F(VehicleUpdate, ATrailerRidesOnItsHitchBehindTheTruck) {
  EVehicle* truck = AddShownVehicle(1, 100.0f);
  EVehicle* trailer = AddShownVehicle(0, 100.0f, {-400.0f, 0.0f, 0.0f});
  EXPECT_FALSE(truck->AttachTowedObject(nullptr));
  ASSERT_TRUE(truck->AttachTowedObject(trailer));
  EXPECT_EQ(trailer->mAttachedToID, truck->GetId());
  truck->mPathMoving = true;
  // Straight ahead the trailer keeps its distance.
  truck->mPosition = {50.0f, 0.0f, 0.0f};
  // The truck moved 50 units ahead, and the trailer goes from -400 to -350.
  truck->UpdateTowing();
  EXPECT_NEAR(trailer->mPosition.x, -350.0f, 1e-3f);
  EXPECT_NEAR(trailer->mPosition.y, 0.0f, 1e-3f);
  EXPECT_TRUE(trailer->mMoveStepped);
  EXPECT_NEAR(trailer->mCurrentSpeed, 100.0f / (50.0f * 0.05f), 1e-3f);
  // The truck turned left by 90 degrees: the hitch swings round and the trailer turns towards it.
  truck->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  // The hitch lies 300 behind the truck's centre, where the trailer's front edge was when it was
  // attached (-400 + 100). Turned left by 90 degrees, "behind" points along negative y, so from
  // the truck at x = 50 the hitch is at (50, -300). The trailer's centre stays 100 from it, half
  // its own length, and faces it.
  truck->UpdateTowing();
  const eng::Vec3 hitch{50.0f, -300.0f, 0.0f};
  const eng::Vec3 toHitch = hitch - trailer->mPosition;
  EXPECT_NEAR(toHitch.Length(), 100.0f, 1e-2f);
  const eng::Vec3 facing = trailer->mRotation.Column(0);
  EXPECT_NEAR(facing.Dot(toHitch.Normalized()), 1.0f, 1e-4f);
  ASSERT_TRUE(truck->DetachTowedObject(trailer));
  EXPECT_EQ(trailer->mAttachedToID, 0);
  // The trailer is no longer attached, so a second detach reports failure.
  EXPECT_FALSE(truck->DetachTowedObject(trailer));
}

TEST_F(VehicleUpdate, ATrainStartsWithTheStartSoundLoopsAfterAStopAndIsSilentStanding) {
  EVehicle* locomotive = AddShownVehicle(1, 100.0f);
  EVehicle* wagon = AddShownVehicle(0, 100.0f, {-250.0f, 0.0f, 0.0f});
  EVehicle* wagon2 = AddShownVehicle(0, 100.0f, {-500.0f, 0.0f, 0.0f});
  ASSERT_TRUE(locomotive->AttachTowedObject(wagon));
  // Both wagons hang on the locomotive itself, not on each other, so each offset counts from the
  // locomotive: 250 and 500 behind it.
  ASSERT_TRUE(locomotive->AttachTowedObject(wagon2));
  // Standing: nothing plays.
  locomotive->UpdateTowing();
  EXPECT_TRUE(sounds.played.empty());
  // Setting off (through the vehicle's tick): the start sound, once.
  locomotive->mPathMoving = true;
  locomotive->Tick();
  // A second update in the same state: the start sound is still audible and must not be started
  // again.
  locomotive->UpdateTowing();
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"Train06.wav:once"}));
  // The start sound ends: the loop follows.
  sounds.Silence(locomotive->mLoopSound);
  locomotive->UpdateTowing();
  EXPECT_EQ(sounds.played.back(), "Train01.wav:loop");
  // The second sound started, so its handle is 4. Silencing the start sound did not enter
  // `stopped`, which is why the check below expects this one handle alone.
  const int loop = locomotive->mLoopSound;
  // Stopping silences the loop and keeps its handle; setting off again resumes with the loop.
  locomotive->mPathMoving = false;
  locomotive->UpdateTowing();
  EXPECT_EQ(sounds.stopped, (std::vector<int>{loop}));
  EXPECT_EQ(locomotive->mLoopSound, loop);
  locomotive->mPathMoving = true;
  locomotive->UpdateTowing();
  EXPECT_EQ(sounds.played,
            (std::vector<std::string>{"Train06.wav:once", "Train01.wav:loop", "Train01.wav:loop"}));
  // The wagons keep their offsets, unturned.
  locomotive->mPosition = {100.0f, 30.0f, 0.0f};
  locomotive->mRotation = eng::EulerToMatrix({45.0f, 0.0f, 0.0f});
  locomotive->UpdateTowing();
  // 100 - 250 = -150, and the second wagon goes to 100 - 500 = -400. The 45 degree turn of the
  // locomotive does not enter into it.
  EXPECT_NEAR(wagon->mPosition.x, -150.0f, 1e-3f);
  EXPECT_NEAR(wagon->mPosition.y, 30.0f, 1e-3f);
  EXPECT_NEAR(wagon2->mPosition.x, -400.0f, 1e-3f);
  EXPECT_NEAR(wagon2->mCurrentSpeed, 500.0f / (50.0f * 0.05f), 1e-3f);
}

TEST_F(VehicleUpdate, ATrainBrakesOnceWhenAWagonBurns) {
  EVehicle* locomotive = AddShownVehicle(1, 100.0f);
  EVehicle* wagon = AddShownVehicle(0, 100.0f, {-250.0f, 0.0f, 0.0f});
  EVehicle* wagon2 = AddShownVehicle(0, 100.0f, {-500.0f, 0.0f, 0.0f});
  ASSERT_TRUE(locomotive->AttachTowedObject(wagon));
  ASSERT_TRUE(locomotive->AttachTowedObject(wagon2));
  locomotive->mPathMoving = true;
  locomotive->mPathSpeed = 5.0f;
  locomotive->UpdateTowing();
  // Ends the start sound so that the next update begins the loop, whose handle is then kept to see
  // that braking silences it.
  sounds.Silence(locomotive->mLoopSound);
  locomotive->UpdateTowing();
  const int loop = locomotive->mLoopSound;
  wagon->mObjectState = 4;
  // Several updates with the wagon still burning, since a brake that restarted with each update
  // would look right after one.
  for (int tick = 0; tick < 5; ++tick) locomotive->UpdateTowing();
  int brakes = 0;
  for (const std::string& played : sounds.played) brakes += played == "Train05.wav:shared" ? 1 : 0;
  EXPECT_EQ(brakes, 1);
  EXPECT_FALSE(sounds.IsAudible(loop));
  // The field now holds the newest handle the recorder gave out, no longer the loop's.
  EXPECT_EQ(locomotive->mLoopSound, sounds.Handle());
  EXPECT_FLOAT_EQ(locomotive->mPathSpeedTarget, 0.0f);
  // From the path speed of 5, steps of -0.5 reach the target of 0 after ten.
  EXPECT_FLOAT_EQ(locomotive->mPathSpeedStep, -0.5f);
  // The wagon after the burning one is not moved any more.
  EXPECT_NEAR(wagon2->mPosition.x, -500.0f, 1e-3f);
}

TEST_F(VehicleUpdate, AClientsTickMovesTheTrainToo) {
  EVehicle* locomotive = AddShownVehicle(1, 100.0f);
  EVehicle* wagon = AddShownVehicle(0, 100.0f, {-250.0f, 0.0f, 0.0f});
  ASSERT_TRUE(locomotive->AttachTowedObject(wagon));
  speedSession.multiplayer = true;
  speedSession.kind = 6;
  locomotive->mPathMoving = true;
  locomotive->mPosition = {40.0f, 0.0f, 0.0f};
  // UpdateTowing is not called in this test, so both the sound and the wagon's move to 40 - 250 =
  // -210 have to come from the client's tick.
  locomotive->ClientTick();
  EXPECT_EQ(sounds.played, (std::vector<std::string>{"Train06.wav:once"}));
  EXPECT_NEAR(wagon->mPosition.x, -210.0f, 1e-3f);
}

TEST_F(VehicleUpdate, ABurningLocomotiveMovesNothing) {
  EVehicle* locomotive = AddShownVehicle(1, 100.0f);
  EVehicle* wagon = AddShownVehicle(0, 100.0f, {-250.0f, 0.0f, 0.0f});
  ASSERT_TRUE(locomotive->AttachTowedObject(wagon));
  locomotive->mPathMoving = true;
  // Here it is the locomotive that burns, not a wagon. It plays no brake sound either, and the
  // wagon stays at -250 where a towed one would be at 100 - 250 = -150.
  locomotive->mObjectState = 4;
  locomotive->mPosition = {100.0f, 0.0f, 0.0f};
  locomotive->UpdateTowing();
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_NEAR(wagon->mPosition.x, -250.0f, 1e-3f);
}

// ------------------------------------------------------------------------------------------
// Part positions and debug axes

TEST_F(VehicleUpdate, PartsArePlacedByTheirPrototypeOffsetsAndDrawTheirAxesWithDebugOn) {
  prototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(1)));
  VehiclePrototype* prototype = prototypes.back().get();
  auto* door = new PrototypeChild();
  door->mId = 7;
  door->mPosition = {100.0f, 50.0f, 20.0f, 3.0f};
  // The prototype gets its door and wheel before the vehicle is made from it. Their ids differ
  // because GetChildPosition finds either kind by id alone.
  prototype->mDoors.push_back(door);
  auto* wheel = new PrototypeChild();
  wheel->mId = 8;
  wheel->mPosition = {-100.0f, -50.0f, 0.0f, 1.0f};
  prototype->mWheels.push_back(wheel);
  EVehicle* vehicle = AddVehicle(prototype, {10.0f, 0.0f, 0.0f});
  // A left turn of 90 degrees takes (x, y) to (-y, x). The door's (100, 50) becomes (-50, 100),
  // and with the vehicle at x = 10 that is (-40, 100).
  vehicle->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  const eng::Vec4 at = vehicle->GetChildPosition(7);
  EXPECT_NEAR(at.x, -40.0f, 1e-3f);
  EXPECT_NEAR(at.y, 100.0f, 1e-3f);
  EXPECT_NEAR(at.z, 20.0f, 1e-3f);
  // The fourth component is passed on as it stands, neither turned nor moved.
  EXPECT_FLOAT_EQ(at.w, 3.0f);
  // The wheel's (-100, -50) becomes (50, -100), plus 10 in x.
  EXPECT_NEAR(vehicle->GetChildPosition(8).x, 60.0f, 1e-3f);

  eng::LineQueue& lines = eng::GetLineQueue();
  // The line queue is global, so lines left by something else have to go before the check that
  // nothing is drawn with debug off.
  lines.Clear();
  vehicle->DrawDebug();
  EXPECT_TRUE(lines.GetLines().empty());
  s_debug.SetBool(true);
  vehicle->DrawDebug();
  // The switch is shared by the whole program. It goes back before the next ASSERT, which would
  // leave the test early and keep debug drawing on.
  s_debug.SetBool(false);
  // The fire object's own shape first, then three axes for each of the two parts.
  ASSERT_GE(lines.GetLines().size(), 6u);
  // The size check above comes first because end() - 6 is not valid with fewer lines. The lines
  // are copied, so clearing the queue afterwards does not touch them.
  const std::vector<eng::QueuedLine> drawn(lines.GetLines().end() - 6, lines.GetLines().end());
  lines.Clear();
  EXPECT_NEAR((drawn[0].from - eng::Vec3{-40.0f, 100.0f, 20.0f}).Length(), 0.0f, 1e-3f);
  // Each axis is 50 long. The door's x axis comes first, in red, and points along world y because
  // the vehicle is turned by 90 degrees.
  EXPECT_NEAR((drawn[0].to - drawn[0].from).Length(), 50.0f, 1e-3f);
  EXPECT_NEAR(drawn[0].to.y - drawn[0].from.y, 50.0f, 1e-3f);  // the door's x axis, turned
  EXPECT_EQ(drawn[0].color.r, 255);
  EXPECT_EQ(drawn[0].color.g, 0);
  EXPECT_FLOAT_EQ(drawn[0].width, 2.0f);
}

}  // namespace
