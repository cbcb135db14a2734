// Ground spots headless: blood spots, dirt spots and track marks in a scene whose grid traces a
// fake ground (optionally with a floor above it), with the game clock and the editor set by the
// test, registered with the scene's mesh batcher and stored through savegame archives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "baselib/rand15.h"
#include "game/actors/ground_spot.h"
#include "game/scene/floor_grid.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/record_versions.h"
#include "tests/game/scene/grid_test_support.h"
#include "tests/game/scene/scene_test_support.h"
#include "tests/support/temp_tree.h"

namespace {

// The session with a game clock the test sets.
class ClockSession : public scenetest::FakeSession {
 public:
  using FakeSession::FakeSession;
  // Overrides the session's clock, so a test moves game time by assigning the field and can also
  // set it backwards.
  float GetGameTime() const override { return time; }
  float time = 0.0f;
};

// The world of the default spots, with the renderer's answers set by the test.
class TestWorld : public GroundSpotWorld {
 public:
  // Remembers the last sphere asked about, so tests can check the centre and radius a spot passes.
  // The two fields are mutable because the method is const.
  bool IsSphereVisible(const eng::Vec3& centre, float radius) const override {
    lastCentre = centre;
    lastRadius = radius;
    return visible;
  }
  // On false the three outputs stay untouched, so a caller may read them only after true.
  bool GetDeferredRenderer(int& width, int& height, float& renderScale) const override {
    if (!deferred) return false;
    width = 1280;
    height = 720;
    renderScale = scale;
    return true;
  }
  // The base fills the owner first and the three flags are written after it. In the other order
  // the base's answers could replace the ones a test has set.
  void DescribeObject(EGenericObject& object, GroundSpotOwner& owner) override {
    GroundSpotWorld::DescribeObject(object, owner);
    owner.bleeding = bleeding;
    owner.wrecked = wrecked;
    owner.inWorld = inWorld;
  }
  bool visible = true;
  bool deferred = false;
  float scale = 1.0f;
  bool bleeding = true;
  bool wrecked = true;
  bool inWorld = true;
  mutable eng::Vec3 lastCentre;
  mutable float lastRadius = -1.0f;
};

// Installs the test's clock, world and ray caster into the scene that SceneFixture creates. The
// spots reach all three through the scene or through globals, which is why most tests only set
// fields and call Update or Fill.
class GroundSpots : public scenetest::SceneFixture {
 protected:
  // The base must run first because it provides scene_. The fixed seed makes the random texture
  // and angle draws the same on every run.
  void SetUp() override {
    SceneFixture::SetUp();
    SetSceneGameSession(&clock_);
    SetGroundSpotWorld(&world_);
    scene_->mGrid.SetRayCaster(&ground_);
    dir_ = testsupport::MakeTempFolder("zun-spots");
    ASSERT_FALSE(dir_.empty());
    BLSeedRand15(1);
  }
  // The grid holds raw pointers to triangles owned by floors_, so they are taken out before the
  // base tears the scene down. The global world pointer is cleared because world_ ends with this
  // fixture.
  void TearDown() override {
    for (auto& triangle : floors_) scene_->mGrid.GetFloors().EraseTriangle(triangle.get());
    SceneFixture::TearDown();
    SetGroundSpotWorld(nullptr);
    testsupport::RemoveTree(dir_);
  }

  // A running game at the time.
  void RunGameAt(float time) {
    // Without exists the spots ignore the time and advance by ticks, so both fields have to be
    // set.
    clock_.exists = true;
    clock_.time = time;
  }

  // A person standing at the position, listed in the scene.
  scenetest::FakeObject* Person(int32_t id, const eng::Vec3& at) {
    // The object goes to the scene through AddActor and the tests do not delete it. Getting the
    // same pointer back shows that the scene accepted it.
    auto* person = new scenetest::FakeObject(AK_PERSON, nullptr, id);
    person->mPosition = at;
    EXPECT_EQ(scene_->AddActor(person, false), person);
    return person;
  }

  // A level floor square at the height, from (x0, y0) to (x1, y1).
  void Floor(float x0, float y0, float x1, float y1, float z) {
    // The square is cut along the diagonal from (x0, y0) to (x1, y1), and both triangles wind the
    // same way.
    auto a = std::make_unique<FloorTriangle>();
    a->corners = {eng::Vec4{x0, y0, z, 1}, eng::Vec4{x1, y0, z, 1}, eng::Vec4{x1, y1, z, 1}};
    auto b = std::make_unique<FloorTriangle>();
    b->corners = {eng::Vec4{x0, y0, z, 1}, eng::Vec4{x1, y1, z, 1}, eng::Vec4{x0, y1, z, 1}};
    // The grid gets the raw addresses before the unique_ptrs move into floors_. Moving a
    // unique_ptr leaves its triangle where it is, so these addresses stay valid until TearDown
    // erases them.
    scene_->mGrid.GetFloors().InsertTriangle(a.get());
    scene_->mGrid.GetFloors().InsertTriangle(b.get());
    floors_.push_back(std::move(a));
    floors_.push_back(std::move(b));
  }

  // Vertex must be the layout the spot writes, GroundSpotVertex for blood and marks and
  // DirtSpotVertex for dirt, because the buffer is passed as plain bytes and nothing here checks
  // the type. The checks are EXPECT since gtest's ASSERT cannot be used in a function that returns
  // a value.
  template <class Vertex>
  std::vector<Vertex> Fill(EGroundSpot& spot, int* primitives = nullptr) {
    std::vector<Vertex> vertices(static_cast<size_t>(spot.GetVertexCount()));
    int count = 0;
    EXPECT_EQ(spot.FillVertices(reinterpret_cast<uint8_t*>(vertices.data()), count), 6);
    EXPECT_EQ(count, 2);
    if (primitives != nullptr) *primitives = count;
    return vertices;
  }

  // Writes through `write` into a savegame archive file and reads it back through `read`.
  bool ThroughArchive(const std::function<void(BLArchive&)>& write, const std::function<bool(BLArchive&)>& read) {
    const std::u16string path = testsupport::U16((dir_ / "save.bin").string());
    const int32_t version = static_cast<int32_t>(RecordVersion::kSceneArchive);
    {
      // The inner block ends the writer before the same file is opened for reading. The version is
      // set by hand on both sides, so reader and writer agree on the record layout.
      BLArchive out;
      if (!out.OpenWrite(path.c_str(), "Z", 1, BLFM_WRITE)) return false;
      out.SetVersion(version);
      write(out);
      if (!out.Close()) return false;
    }
    BLArchive in;
    if (!in.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false)) return false;
    in.SetVersion(version);
    // A record counts as loaded only if the reader accepts it and the archive reports no failure.
    return read(in) && !in.HasFailed();
  }

  // log_ belongs to the base class, so it is already constructed when this initializer uses it.
  ClockSession clock_{log_};
  TestWorld world_;
  // Level ground at height 10.
  gridtest::FakeRayCaster ground_{[](float, float) { return 10.0f; }};
  std::vector<std::unique_ptr<FloorTriangle>> floors_;
  std::filesystem::path dir_;
  FSDeviceLocal device_;
};

// --- the interface ----------------------------------------------------------------------------

TEST_F(GroundSpots, EverySpotRegistersWithTheBatcherAndLeavesItWhenDeleted) {
  // The spots are created with new because the scene's lists take them over and Clear deletes
  // them. The constructor already draws one of three textures, and the comparison covers the 10
  // characters before the digit that varies.
  auto* blood = new EBloodSpot();
  ASSERT_EQ(std::strncmp(blood->mTexture.GetText(), "bloodspot0", 10), 0);
  EXPECT_TRUE(blood->mTexture == "bloodspot01.dds" || blood->mTexture == "bloodspot02.dds" ||
              blood->mTexture == "bloodspot03.dds");
  auto* dirt = new EDirtSpot();
  EXPECT_EQ(std::strncmp(dirt->mTexture.GetText(), "burned_spot0", 12), 0);
  EXPECT_EQ(dirt->GetRegisteredTexture(), "");  // registers when placed
  dirt->Init(nullptr, 0, 0, 10, 1, 100, 60);
  auto* mark = new TrackMark();
  // The arguments after the two ends are the half width, the texture, whether this is the second
  // half, and the duration in seconds.
  mark->Init({0, 0, 10, 1}, {128, 0, 10, 1}, 20, "footsteps.dds", false, 20);

  MeshBatcher& batcher = *scene_->mMeshBatcher;
  ASSERT_NE(batcher.FindBatch(blood->mTexture.GetText()), nullptr);
  ASSERT_NE(batcher.FindBatch(dirt->mTexture.GetText()), nullptr);
  // The lookup ignores case: upper case here and lower case below find the same batch.
  ASSERT_NE(batcher.FindBatch("FOOTSTEPS.dds"), nullptr);
  const MeshBatch& prints = *batcher.FindBatch("footsteps.dds");
  // The 48 bytes are position 12, colour 4, texture coordinates 8, normal 12 and tangent 12, which
  // gives the offsets 12, 16 and 24 below.
  EXPECT_EQ(prints.vertexLayout.stride, 48);
  EXPECT_EQ(prints.vertexLayout.colorOffset, 12);
  EXPECT_EQ(prints.vertexLayout.texCoordOffset, 16);
  EXPECT_EQ(prints.vertexLayout.normalOffset, 24);
  // Dirt spots have a layout of their own with the colour at 44, so their vertices cannot be read
  // as GroundSpotVertex.
  EXPECT_EQ(batcher.FindBatch(dirt->mTexture.GetText())->vertexLayout.colorOffset, 44);

  scene_->AddSpot(blood);
  scene_->mDirtSpots.AddTail(dirt);
  scene_->mPrints.AddTail(mark);
  // The batcher is switched on before the update that is expected to fill the mesh buffers.
  batcher.SetEnabled(true);
  scene_->UpdateObjectVisuals();
  // One mark makes two triangles. Marks, blood and dirt have the same render order and differ in
  // the sort key: -3, -2 and -1.
  EXPECT_EQ(prints.meshBuffer->GetDrawnPrimitiveCount(), 2);
  EXPECT_EQ(prints.meshObject->GetOrder(), 128);
  EXPECT_EQ(prints.meshObject->GetSortKey(), -3);
  EXPECT_EQ(batcher.FindBatch(blood->mTexture.GetText())->meshObject->GetSortKey(), -2);
  EXPECT_EQ(batcher.FindBatch(dirt->mTexture.GetText())->meshObject->GetSortKey(), -1);

  // Out of view: nothing is drawn.
  world_.visible = false;
  scene_->UpdateObjectVisuals();
  EXPECT_EQ(prints.meshBuffer->GetDrawnPrimitiveCount(), 0);

  // A deleted spot leaves its batch; the scene's Clear deletes the others.
  scene_->mPrints.RemoveAll();
  // RemoveAll only unlinks the mark, so the test has to delete it. Were it still listed, Clear
  // would reach a deleted object.
  delete mark;
  // The emptied batch still exists here, so the reference is valid. After Clear the batch count is
  // 0 and prints must not be used any more.
  EXPECT_TRUE(prints.items.empty());
  EXPECT_EQ(batcher.FindBatch(blood->mTexture.GetText())->items.size(), 1u);
  scene_->Clear();
  EXPECT_TRUE(scene_->mBloodSpots.IsEmpty());
  EXPECT_EQ(batcher.GetBatchCount(), 0);
}

TEST_F(GroundSpots, TheRenderMaskAndTheDirtSpotParametersFollowTheDeferredRenderer) {
  EDirtSpot dirt;
  EBloodSpot blood;
  TrackMark mark;
  // The dirt spot answers with an empty string while there is no deferred renderer, whereas the
  // other two kinds have no parameters at all and return null.
  EXPECT_STREQ(dirt.GetShaderParameters(), "");
  EXPECT_EQ(blood.GetShaderParameters(), nullptr);
  EXPECT_EQ(mark.GetShaderParameters(), nullptr);
  // The casts give the list elements one common type, without which the loop could not deduce it.
  for (EGroundSpot* spot : {static_cast<EGroundSpot*>(&dirt), static_cast<EGroundSpot*>(&blood),
                            static_cast<EGroundSpot*>(&mark)}) {
    EXPECT_EQ(spot->GetRenderMask(), 1);
    EXPECT_EQ(spot->GetRenderOrder(), 128);
    EXPECT_EQ(spot->GetVertexCount(), 6);
  }
  world_.deferred = true;
  world_.scale = 0.5f;
  // The screen size is divided by the render scale: 1280 / 0.5 = 2560 and 720 / 0.5 = 1440.
  EXPECT_STREQ(dirt.GetShaderParameters(), "gScreenResolution=2560,1440;");
  world_.scale = 0.0f;  // no scale: the screen itself
  EXPECT_STREQ(dirt.GetShaderParameters(), "gScreenResolution=1280,720;");
  EXPECT_EQ(dirt.GetRenderMask(), 0x10000000);
}

TEST_F(GroundSpots, ASpotWithoutRoomWritesNothing) {
  TrackMark mark;
  mark.Init({0, 0, 10, 1}, {128, 0, 10, 1}, 20, "skidmarks.dds", false, 20);
  std::vector<GroundSpotVertex> vertices(6);
  // Starts at -1 so that the 0 expected below proves the call wrote the count even though it wrote
  // no vertices.
  int primitives = -1;
  // Room for 5 vertices is one short of the 6 needed. The spot then writes none of them, not a
  // part of its two triangles.
  EXPECT_EQ(mark.WriteVertices(reinterpret_cast<uint8_t*>(vertices.data()), 5, nullptr, 0, primitives), 0);
  EXPECT_EQ(primitives, 0);
  EXPECT_EQ(mark.WriteVertices(reinterpret_cast<uint8_t*>(vertices.data()), 6, nullptr, 0, primitives), 6);
  EXPECT_EQ(primitives, 2);
}

// --- blood spots ------------------------------------------------------------------------------

TEST_F(GroundSpots, ABloodSpotSpreadsUnderItsOwnerWaitsAndFades) {
  RunGameAt(0.0f);
  scenetest::FakeObject* person = Person(7, {100, 100, 10});
  EBloodSpot spot;
  // The maximum size is 2.5 times the size passed in, so 32 gives 80. Growth starts from 2.
  spot.Init(person, 100, 100, 10, 1, 32, 60, false);
  EXPECT_FLOAT_EQ(spot.mMaxSize, 80.0f);
  EXPECT_EQ(spot.mOwnerId, 7);
  float t = 0.0f;
  // Keeps the absolute time in t, because the spot works with differences between clock readings
  // and stores the moment its wait begins.
  auto step = [&](float seconds) {
    t += seconds;
    clock_.time = t;
    return spot.Update();
  };
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(step(1.0f));
  // 2 + 10 × 5 = 52.
  EXPECT_NEAR(spot.mSize, 52.0f, 1e-3f);  // 5 units per second
  EXPECT_NEAR(spot.mAlpha, 1.0f, 1e-5f);  // 0.1 per second: opaque after 10 s
  EXPECT_EQ(spot.mState, EBloodSpot::kSpreading);
  // Six more seconds add 30 to 52. The update that passes the maximum still counts as growth, so
  // the state changes only at the next one.
  for (int k = 0; k < 6; ++k) ASSERT_TRUE(step(1.0f));  // 82 > 80
  EXPECT_EQ(spot.mState, EBloodSpot::kSpreading);
  ASSERT_TRUE(step(1.0f));  // nothing grew
  EXPECT_EQ(spot.mState, EBloodSpot::kSpread);
  // Held while the owner stands within 5 units, even for a long time.
  person->mPosition = {103, 104, 10};
  // 100 seconds is more than the lifetime of 60, which shows that the lifetime does not run while
  // the owner is near. The offset (3, 4) is a distance of exactly 5, so the limit itself still
  // holds the spot.
  for (int k = 0; k < 100; ++k) ASSERT_TRUE(step(1.0f));
  EXPECT_EQ(spot.mState, EBloodSpot::kSpread);
  // The owner leaves: the spot waits its lifetime on its clock, then fades over 10 s.
  person->mPosition = {200, 100, 10};
  ASSERT_TRUE(step(1.0f));
  EXPECT_EQ(spot.mState, EBloodSpot::kWaiting);
  // The wait is counted from the update that finds the owner gone, not from the end of spreading.
  EXPECT_FLOAT_EQ(spot.mWaitStart, t);
  ASSERT_TRUE(step(60.0f));
  EXPECT_EQ(spot.mState, EBloodSpot::kWaiting);  // not more than the lifetime yet
  // 60.5 seconds of waiting exceed the lifetime, where exactly 60 did not. This update changes
  // only the state, as the five seconds of fading that follow take the alpha from 1 to 0.5.
  ASSERT_TRUE(step(0.5f));
  EXPECT_EQ(spot.mState, EBloodSpot::kFading);
  for (int k = 0; k < 5; ++k) ASSERT_TRUE(step(1.0f));
  EXPECT_NEAR(spot.mAlpha, 0.5f, 1e-4f);
  int updates = 0;
  while (step(1.0f)) ASSERT_LT(++updates, 20);
  EXPECT_LE(updates, 6);
  EXPECT_EQ(spot.mAlpha, 0.0f);
}

TEST_F(GroundSpots, ABloodSpotWithoutOwnerLeavesSpreadingAtOnceAndNeverShows) {
  RunGameAt(5.0f);
  EBloodSpot spot;
  spot.Init(nullptr, 0, 0, 10, 1, 32, 60, false);
  // One update carries the spot from spreading to waiting. It never grows or gains alpha, so the
  // size stays at its starting 2 and the alpha at 0.
  ASSERT_TRUE(spot.Update());
  EXPECT_EQ(spot.mState, EBloodSpot::kWaiting);
  EXPECT_EQ(spot.mAlpha, 0.0f);
  EXPECT_FLOAT_EQ(spot.mSize, 2.0f);
  // Started spread, it has its full size at once.
  EBloodSpot spread;
  spread.Init(nullptr, 0, 0, 10, 1, 32, 60, true);
  EXPECT_FLOAT_EQ(spread.mSize, 80.0f);
  // Without a running game the clock advances by ticks (of the session's rate when it is
  // registered, 20 a second).
  clock_.exists = false;
  const float before = spot.mClock;
  ASSERT_TRUE(spot.Update());
  EXPECT_NEAR(spot.mClock - before, world_.GetTickLength(), 1e-6f);
  // A tick length of 0 would let the comparison above pass with a clock that stands still.
  EXPECT_GT(world_.GetTickLength(), 0.0f);
}

TEST_F(GroundSpots, ANegativeClockDifferenceAdvancesOneTick) {
  RunGameAt(100.0f);
  scenetest::FakeObject* person = Person(3, {0, 0, 10});
  EBloodSpot spot;
  spot.Init(person, 0, 0, 10, 1, 32, 60, false);
  // Init takes the current game time as the spot's clock, so the first update measures from 100.
  EXPECT_FLOAT_EQ(spot.mClock, 100.0f);
  // The difference is 40 - 100 = -60 seconds. Used as it is, it would shrink the spot and lower
  // its alpha.
  clock_.time = 40.0f;  // the game clock was set back
  ASSERT_TRUE(spot.Update());
  // One tick: the size grows by 5 and the alpha by 0.1 a second.
  const float tick = world_.GetTickLength();
  EXPECT_NEAR(spot.mSize, 2.0f + 5.0f * tick, 1e-5f);
  EXPECT_NEAR(spot.mAlpha, 0.1f * tick, 1e-6f);
  // The spot's clock takes the new game time, so the next difference is an ordinary one again.
  EXPECT_FLOAT_EQ(spot.mClock, 40.0f);
}

TEST_F(GroundSpots, ABloodSpotInitTurnsItsAxesByAWholeRandomAngle) {
  BLSeedRand15(1);
  // Repeats the draws in the order the spot makes them: the constructor takes the first for the
  // texture, Init the second for the angle. An extra draw between the two would break this test.
  BLRand15();  // the texture's draw
  const int angle = BLRand15() % 360;
  // Seeded again so that the spot gets the same two numbers as the draws above.
  BLSeedRand15(1);
  EBloodSpot spot;
  spot.Init(nullptr, 0, 0, 0, 1, 10, 60, false);
  const float radians = static_cast<float>(angle) * 3.14159265f / 180.0f;
  // At angle 0 the axes are A = (0, 1) and B = (1, 0). They stay perpendicular at other angles.
  EXPECT_NEAR(spot.mAxisA.x, -std::sin(radians), 1e-5f);
  EXPECT_NEAR(spot.mAxisA.y, std::cos(radians), 1e-5f);
  EXPECT_NEAR(spot.mAxisB.x, std::cos(radians), 1e-5f);
  EXPECT_NEAR(spot.mAxisB.y, std::sin(radians), 1e-5f);
}

TEST_F(GroundSpots, InTheEditorABloodSpotFollowsItsBleedingOwner) {
  editor_.exists = true;
  scenetest::FakeObject* person = Person(9, {50, 60, 10});
  EBloodSpot spot;
  // Placed at the origin on purpose, so that the position after the update can only come from the
  // owner at (50, 60).
  spot.Init(person, 0, 0, 10, 1, 32, 60, true);
  ASSERT_TRUE(spot.Update());
  EXPECT_FLOAT_EQ(spot.mPosition.x, 50.0f);
  EXPECT_FLOAT_EQ(spot.mPosition.y, 60.0f);
  world_.bleeding = false;
  EXPECT_FALSE(spot.Update());
  EBloodSpot orphan;
  orphan.Init(nullptr, 0, 0, 10, 1, 32, 60, true);
  EXPECT_FALSE(orphan.Update());
  // Bleeding is restored, so the refusal that follows comes from inWorld alone.
  world_.bleeding = true;
  world_.inWorld = false;
  EXPECT_FALSE(spot.Update());
}

TEST_F(GroundSpots, ABloodSpotFollowsTheTerrainOrLiesFlatOnABalcony) {
  // A plane tilted along both axes, so a spot that ignored the slope in either direction would
  // miss the expected heights.
  ground_.heightAt = [](float x, float y) { return 0.1f * x + 0.05f * y; };
  EBloodSpot spot;
  spot.Init(nullptr, 300, 200, 0, 1, 20, 60, true);
  spot.mAlpha = 0.5f;
  const auto terrain = Fill<GroundSpotVertex>(spot);
  // The six vertices form two triangles that share the edge from (1, 0) to (0, 1). Vertices 0 and
  // 3 are therefore opposite corners, which the span check below relies on.
  static constexpr float kU[6] = {0, 1, 0, 1, 0, 1};
  static constexpr float kV[6] = {0, 0, 1, 1, 1, 0};
  for (int k = 0; k < 6; ++k) {
    const GroundSpotVertex& v = terrain[static_cast<size_t>(k)];
    // The spot lies 0.4 above the ground under each of its vertices.
    EXPECT_NEAR(v.z, 0.1f * v.x + 0.05f * v.y + 0.4f, 0.02f) << k;
    EXPECT_EQ(v.u, kU[k]) << k;
    EXPECT_EQ(v.v, kV[k]) << k;
    // 0.5 × 255 = 127.5, cut down to 127. The colour itself stays at full strength.
    EXPECT_EQ(v.a, 127);
    EXPECT_EQ(v.r, 255);
    EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-4f);
    EXPECT_NEAR(v.tx * v.nx + v.ty * v.ny + v.tz * v.nz, 0.0f, 1e-4f);  // the tangent lies in the surface
  }
  // The corners span 2 × size along both axes.
  const float dx = terrain[3].x - terrain[0].x, dy = terrain[3].y - terrain[0].y;
  // The size is 20 × 2.5 = 50, so the sides are 100 long and the diagonal is about 141.4.
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 2.0f * std::sqrt(2.0f) * spot.mSize, 1e-3f);

  // A balcony 80 above the terrain there: the spot lies flat on it.
  Floor(-1000, -1000, 1000, 1000, 130.0f);
  spot.mPosition.z = 130.0f;
  for (const GroundSpotVertex& v : Fill<GroundSpotVertex>(spot)) EXPECT_NEAR(v.z, 130.4f, 1e-3f);
  // Standing lower than the floor, the spot is on the terrain again.
  spot.mPosition.z = 40.0f;
  for (const GroundSpotVertex& v : Fill<GroundSpotVertex>(spot)) EXPECT_NEAR(v.z, 0.1f * v.x + 0.05f * v.y + 0.4f, 0.02f);
}

TEST_F(GroundSpots, ABloodSpotIsSeenAsASphereOfItsSizeUnlessHidden) {
  EBloodSpot spot;
  spot.Init(nullptr, 10, 20, 30, 1, 8, 60, true);
  EXPECT_TRUE(spot.IsVisible());
  // The radius is the spot's current size, 8 × 2.5 = 20, as it was started fully spread.
  EXPECT_FLOAT_EQ(world_.lastRadius, 20.0f);
  EXPECT_EQ(world_.lastCentre, (eng::Vec3{10, 20, 30}));
  world_.visible = false;
  EXPECT_FALSE(spot.IsVisible());
  world_.visible = true;
  // The world answers visible again, so the refusal comes from mShown.
  spot.mShown = false;
  EXPECT_FALSE(spot.IsVisible());
}

TEST_F(GroundSpots, ASavedBloodSpotComesBackExactly) {
  RunGameAt(12.5f);
  EBloodSpot spot;
  spot.Init(nullptr, 11, 22, 33, 1, 7, 45, false);
  // The fields are set by hand to values that differ from a fresh spot, so a field left out of the
  // record would show after reading.
  spot.mState = EBloodSpot::kFading;
  spot.mAlpha = 0.3125f;
  spot.mSize = 9.75f;
  spot.mWaitStart = 3.25f;
  // The record holds the owner's id, not the object. It survives although no person 42 is in the
  // scene.
  spot.mOwnerId = 42;
  spot.mShown = false;
  EBloodSpot read;
  ASSERT_TRUE(ThroughArchive([&](BLArchive& out) { EXPECT_TRUE(spot.SerializeTo(out)); },
                             [&](BLArchive& in) { return read.SerializeFrom(in); }));
  EXPECT_EQ(read.mLifetime, 45.0f);
  EXPECT_EQ(read.mMaxSize, spot.mMaxSize);
  EXPECT_EQ(read.mSize, 9.75f);
  EXPECT_EQ(read.mAlpha, 0.3125f);
  EXPECT_EQ(read.mClock, 12.5f);
  EXPECT_EQ(read.mWaitStart, 3.25f);
  EXPECT_EQ(read.mState, EBloodSpot::kFading);
  EXPECT_EQ(read.mPosition.x, 11.0f);
  EXPECT_EQ(read.mPosition.z, 33.0f);
  EXPECT_EQ(read.mAxisA.x, spot.mAxisA.x);
  EXPECT_EQ(read.mAxisB.y, spot.mAxisB.y);
  EXPECT_EQ(read.mOwnerId, 42);
  EXPECT_FALSE(read.mShown);
}

// --- dirt spots -------------------------------------------------------------------------------

TEST_F(GroundSpots, ADirtSpotStaysOpaqueForItsDurationAndFadesInTenSeconds) {
  RunGameAt(100.0f);
  EDirtSpot spot;
  spot.Init(nullptr, 0, 0, 10, 1, 100, 60);
  EXPECT_EQ(spot.mStartTime, 100.0f);
  float t = 100.0f;
  auto at = [&](float time) {
    t = time;
    clock_.time = t;
    return spot.Update();
  };
  // 59 updates, up to 159, all inside the 60 seconds of duration.
  for (float time = 101.0f; time < 160.0f; time += 1.0f) ASSERT_TRUE(at(time));
  EXPECT_EQ(spot.mState, EDirtSpot::kWaitingState);
  EXPECT_EQ(spot.mOpacity, 1.0f);
  // Exactly 60 seconds after the start the fade begins, unlike a blood spot, which needs more than
  // its lifetime. The opacity is not lowered in this update yet.
  ASSERT_TRUE(at(160.0f));
  EXPECT_EQ(spot.mState, EDirtSpot::kFadingState);
  EXPECT_EQ(spot.mOpacity, 1.0f);
  for (float time = 161.0f; time <= 165.0f; time += 1.0f) ASSERT_TRUE(at(time));
  EXPECT_NEAR(spot.mOpacity, 0.5f, 1e-5f);
  // One step of 5 seconds takes the remaining 0.5, so the fade follows the time passed and not the
  // number of updates.
  ASSERT_TRUE(at(170.0f));
  EXPECT_NEAR(spot.mOpacity, 0.0f, 1e-5f);
  // Rounding may leave a trace of opacity above 0 at 170, and only then is one more update made.
  // The update after opacity 0 returns false.
  ASSERT_TRUE(spot.mOpacity <= 0.0f || at(170.5f));
  EXPECT_EQ(spot.mOpacity, 0.0f);
  EXPECT_FALSE(at(171.0f));
}

TEST_F(GroundSpots, ADirtSpotOnAHouseFloorLiesTwoAboveIt) {
  ground_.heightAt = [](float x, float) { return 0.2f * x; };
  EDirtSpot spot;
  spot.Init(nullptr, 500, 0, 0, 1, 64, 60);
  spot.mOpacity = 1.0f;
  for (const DirtSpotVertex& v : Fill<DirtSpotVertex>(spot)) {
    EXPECT_NEAR(v.z, 0.2f * v.x + 2.0f, 0.05f);
    EXPECT_EQ(v.a, 255);
  }
  // The terrain at x = 500 is 100 high, so a result near 300 can only come from this floor. It
  // covers the whole spot, which reaches from 436 to 564 in x.
  Floor(0, -1000, 1000, 1000, 300.0f);
  spot.mPosition.z = 300.0f;
  const auto floor = Fill<DirtSpotVertex>(spot);
  for (const DirtSpotVertex& v : floor) EXPECT_NEAR(v.z, 302.0f, 1e-3f);
  static constexpr float kU[6] = {0, 1, 0, 1, 0, 1};
  static constexpr float kV[6] = {0, 0, 1, 1, 1, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(floor[static_cast<size_t>(k)].u, kU[k]);
    EXPECT_EQ(floor[static_cast<size_t>(k)].v, kV[k]);
  }
  // 500 - 64 = 436: a dirt spot uses the size passed in directly, without the blood spot's factor
  // of 2.5.
  EXPECT_FLOAT_EQ(floor[0].x, 436.0f);
  EXPECT_FLOAT_EQ(floor[3].y, 64.0f);
}

TEST_F(GroundSpots, InTheEditorADirtSpotFollowsItsWreckedOwner) {
  editor_.exists = true;
  // Not added to the scene, so the test owns it and deletes it once the last Update that looks at
  // the owner is done.
  auto* owner = new scenetest::FakeObject(AK_VEHICLE, nullptr, 5);
  owner->mPosition = {70, 80, 10};
  EDirtSpot spot;
  spot.Init(owner, 0, 0, 10, 1, 64, 60);
  // Kept to show that in the editor the spot follows its owner without its own time moving on.
  const float time = spot.mTime;
  EXPECT_TRUE(spot.Update());
  EXPECT_FLOAT_EQ(spot.mPosition.x, 70.0f);
  EXPECT_EQ(spot.mTime, time);  // no time passes
  world_.wrecked = false;
  EXPECT_FALSE(spot.Update());
  world_.wrecked = true;
  world_.inWorld = false;
  EXPECT_FALSE(spot.Update());
  delete owner;
}

TEST_F(GroundSpots, ASavedDirtSpotComesBackWithoutOwnerAndRegisters) {
  RunGameAt(3.0f);
  EDirtSpot spot;
  spot.Init(nullptr, 1, 2, 3, 1, 40, 30);
  spot.mState = EDirtSpot::kFadingState;
  spot.mOpacity = 0.25f;
  // A quarter turn about z is not symmetric: element 1 is -1 here and would be 1 if the matrix
  // came back transposed.
  spot.mOrientation = eng::Mat3::FromColumns({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  spot.mTexture = "burned_spot02.dds";
  EDirtSpot read;
  ASSERT_TRUE(ThroughArchive([&](BLArchive& out) { EXPECT_TRUE(spot.SerializeTo(out)); },
                             [&](BLArchive& in) { return read.SerializeFrom(in); }));
  EXPECT_EQ(read.mDuration, 30.0f);
  EXPECT_EQ(read.mSize, 40.0f);
  EXPECT_EQ(read.mOpacity, 0.25f);
  EXPECT_EQ(read.mTime, 3.0f);
  EXPECT_EQ(read.mStartTime, 3.0f);
  EXPECT_EQ(read.mState, EDirtSpot::kFadingState);
  EXPECT_EQ(read.mPosition.y, 2.0f);
  EXPECT_EQ(read.mOrientation.m[1], -1.0f);
  EXPECT_EQ(read.mTexture, "burned_spot02.dds");
  EXPECT_EQ(read.mOwner, nullptr);
  // Reading registers the spot under the loaded texture. A newly constructed dirt spot is not
  // registered at all.
  EXPECT_EQ(read.GetRegisteredTexture(), "burned_spot02.dds");
}

// --- track marks ------------------------------------------------------------------------------

TEST_F(GroundSpots, ATrackMarkFadesOverItsDurationAndIsRemovedAfterIt) {
  RunGameAt(50.0f);
  auto* mark = new TrackMark();
  mark->Init({0, 0, 10, 1}, {128, 0, 10, 1}, 16, "footsteps.dds", true, 20);
  scene_->mPrints.AddTail(mark);
  for (int k = 1; k <= 10; ++k) {
    clock_.time = 50.0f + static_cast<float>(k);
    scene_->UpdateGroundSpots();
  }
  ASSERT_EQ(scene_->mPrints.GetCount(), 1);
  // After 10 of 20 seconds half is left: 0.5 × 255, cut down to 127.
  EXPECT_EQ(mark->ComputeAlpha(), 127);
  const auto vertices = Fill<GroundSpotVertex>(*mark);
  EXPECT_EQ(vertices[0].a, 127);
  // A mark's colour fades together with its alpha, whereas a blood spot keeps its colour at 255.
  EXPECT_EQ(vertices[0].r, 127);
  // Not drawn from here on (out of view): it fades and goes all the same.
  world_.visible = false;
  int frames = 10;
  // Asks the list and not the mark, which may be gone after an update. The limit of 40 ends the
  // loop if the mark is never removed.
  while (scene_->mPrints.GetCount() == 1 && frames < 40) {
    ++frames;
    clock_.time = 50.0f + static_cast<float>(frames);
    scene_->UpdateGroundSpots();
  }
  EXPECT_EQ(scene_->mPrints.GetCount(), 0);
  EXPECT_EQ(frames, 21);  // alpha 0 at 20 s, removed at the next update
}

TEST_F(GroundSpots, ATrackMarkFollowsTheGroundBetweenItsEnds) {
  ground_.heightAt = [](float x, float) { return 0.25f * x; };
  TrackMark mark;
  mark.Init({0, 0, 0, 1}, {0, 128, 0, 1}, 10, "skidmarks.dds", false, 20);
  const auto v = Fill<GroundSpotVertex>(mark);
  // Sideways is d × z = (1, 0, 0) for d = (0, 1, 0): A at -x, B at +x.
  EXPECT_FLOAT_EQ(v[0].x, -10.0f);
  EXPECT_FLOAT_EQ(v[1].x, 10.0f);
  // Vertices 0 and 1 lie at the start and 2 and 3 at the end, with 0 and 2 on side A and 1 and 3
  // on side B.
  EXPECT_FLOAT_EQ(v[2].y, 128.0f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f);  // the first half starts at 0.5
  EXPECT_FLOAT_EQ(v[2].v, 1.5f);
  EXPECT_EQ(v[3].x, v[1].x);
  EXPECT_EQ(v[3].y, v[2].y);
  // Marks lie 4 above the ground, each vertex at the height of its own x, although both ends were
  // given with z = 0.
  for (const GroundSpotVertex& p : v) EXPECT_NEAR(p.z, 0.25f * p.x + 4.0f, 0.05f);
  EXPECT_TRUE(mark.IsVisible());
  // The sphere has a fixed radius of 250 around the midpoint of the ends, y = (0 + 128) / 2 = 64.
  // It uses the z passed in, not the traced ground.
  EXPECT_FLOAT_EQ(world_.lastRadius, 250.0f);
  EXPECT_EQ(world_.lastCentre, (eng::Vec3{0, 64, 0}));
}

TEST_F(GroundSpots, ATrackMarkWithCoincidingEndsGivesFiniteVertices) {
  TrackMark mark;
  // The direction between the ends has length 0, so plain normalizing would divide by zero and
  // give NaN. The vertices all fall on the point instead, and the half width has no effect.
  mark.Init({30, 30, 10, 1}, {30, 30, 10, 1}, 10, "footsteps.dds", false, 20);
  for (const GroundSpotVertex& v : Fill<GroundSpotVertex>(mark)) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_EQ(v.x, 30.0f);
    EXPECT_EQ(v.y, 30.0f);
  }
  // A mark without duration has faded at once.
  TrackMark instant;
  // With a duration of 0 there is no share of time to compute by division, so the alpha is 0 from
  // the start.
  instant.Init({0, 0, 10, 1}, {1, 0, 10, 1}, 10, "footsteps.dds", false, 0);
  EXPECT_EQ(instant.ComputeAlpha(), 0);
}

TEST_F(GroundSpots, ARestoredTrackMarkKeepsItsGeometry) {
  RunGameAt(7.0f);
  TrackMark mark;
  // The numbers differ from field to field, so two fields swapped between writing and reading
  // would be noticed.
  mark.Init({1, 2, 3, 1}, {4, 5, 6, 1}, 12.5f, "skidmarks.dds", true, 30);
  clock_.time = 9.0f;
  ASSERT_TRUE(mark.Update());
  TrackMark read;
  ASSERT_TRUE(ThroughArchive([&](BLArchive& out) { EXPECT_TRUE(mark.SerializeTo(out)); },
                             [&](BLArchive& in) { return read.SerializeFrom(in); }));
  EXPECT_EQ(read.mDuration, 30.0f);
  EXPECT_EQ(read.mTime, 9.0f);
  EXPECT_EQ(read.mStartTime, 7.0f);
  EXPECT_EQ(read.mTexture, "skidmarks.dds");
  EXPECT_EQ(read.mStart.y, 2.0f);
  EXPECT_EQ(read.mEnd.z, 6.0f);
  EXPECT_EQ(read.mHalfWidth, 12.5f);
  EXPECT_TRUE(read.mSecondHalf);
  EXPECT_EQ(read.GetRegisteredTexture(), "skidmarks.dds");
  const auto a = Fill<GroundSpotVertex>(mark);
  const auto b = Fill<GroundSpotVertex>(read);
  // Comparing the bytes also covers the colour, which depends on the restored duration, time and
  // start: 2 of 30 seconds have passed.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(GroundSpotVertex)), 0);
}

// --- damaged records --------------------------------------------------------------------------

TEST_F(GroundSpots, DamagedSpotRecordsFailTheLoadAndChangeNothing) {
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<void(BLArchive&)> write;
    std::function<bool(BLArchive&)> read;
  };
  // The same three spots serve all the cases, so a value left behind by one failed load would fail
  // the checks.
  EBloodSpot blood;
  EDirtSpot dirt;
  TrackMark mark;
  // Returns a writer that captures its values by copy, since it runs long after this call has
  // ended. The fields must stand in the order the spot reads them, with the size as the third
  // float.
  auto bloodRecord = [](float size, int32_t state) {
    return [size, state](BLArchive& out) {
      for (float f : {60.0f, 80.0f, size, 0.5f, 1.0f, 0.0f}) out.WriteFloat(f);
      out.WriteInt32(state);
      for (int k = 0; k < 3; ++k) out.WriteVec3({1, 0, 0});
      out.WriteInt32(-1);
      out.WriteBool(true);
    };
  };
  // The record has no owner field, which fits a loaded dirt spot having a null owner.
  auto dirtRecord = [](float opacity, int32_t state, const char* texture) {
    return [opacity, state, texture](BLArchive& out) {
      for (float f : {60.0f, 40.0f, opacity, 1.0f, 1.0f}) out.WriteFloat(f);
      out.WriteInt32(state);
      out.WriteVec4({0, 0, 0, 1});
      out.WriteMat3(eng::Mat3{});
      out.WriteString(texture);
    };
  };
  auto markRecord = [](float duration, const char* texture, float endX) {
    return [duration, texture, endX](BLArchive& out) {
      for (float f : {duration, 1.0f, 0.0f}) out.WriteFloat(f);
      out.WriteString(texture);
      out.WriteVec4({0, 0, 0, 1});
      out.WriteVec4({endX, 0, 0, 1});
      out.WriteFloat(8.0f);
      out.WriteBool(false);
    };
  };
  auto readBlood = [&](BLArchive& in) { return blood.SerializeFrom(in); };
  auto readDirt = [&](BLArchive& in) { return dirt.SerializeFrom(in); };
  auto readMark = [&](BLArchive& in) { return mark.SerializeFrom(in); };
  // Each damaged record either spoils one value or stops after the first float. The helpers keep
  // the other values good, so a refusal points to the case named.
  const std::vector<Case> cases = {
      {"blood: size not finite", bloodRecord(nan, 0), readBlood},
      {"blood: state 4", bloodRecord(3.0f, 4), readBlood},
      {"blood: negative size", bloodRecord(-3.0f, 0), readBlood},
      {"blood: cut short", [](BLArchive& out) { out.WriteFloat(60.0f); }, readBlood},
      {"dirt: opacity infinite", dirtRecord(INFINITY, 0, "burned_spot01.dds"), readDirt},
      {"dirt: state -1", dirtRecord(1.0f, -1, "burned_spot01.dds"), readDirt},
      {"dirt: texture off its device", dirtRecord(1.0f, 0, "../../etc/passwd"), readDirt},
      {"dirt: empty texture", dirtRecord(1.0f, 0, ""), readDirt},
      {"mark: duration not finite", markRecord(nan, "footsteps.dds", 5), readMark},
      {"mark: end not finite", markRecord(20.0f, "footsteps.dds", nan), readMark},
      {"mark: absolute texture", markRecord(20.0f, "/tmp/x.dds", 5), readMark},
      {"mark: cut short", [](BLArchive& out) { out.WriteFloat(20.0f); }, readMark},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ThroughArchive(c.write, c.read)) << c.name;
    // The expected numbers are those of newly constructed spots. A load therefore has to check the
    // whole record before it assigns: a mark with a bad end has a good duration of 20 in front of
    // it, yet mDuration must still be 1.
    EXPECT_FLOAT_EQ(blood.mSize, 2.0f) << c.name;
    EXPECT_EQ(blood.mState, 0) << c.name;
    EXPECT_EQ(dirt.mOpacity, 1.0f) << c.name;
    EXPECT_EQ(dirt.GetRegisteredTexture(), "") << c.name;
    EXPECT_EQ(mark.mDuration, 1.0f) << c.name;
    EXPECT_EQ(mark.mTexture, "") << c.name;
  }
  // The good forms of the same records load.
  EXPECT_TRUE(ThroughArchive(bloodRecord(3.0f, 2), readBlood));
  EXPECT_TRUE(ThroughArchive(dirtRecord(0.5f, 1, "burned_spot03.dds"), readDirt));
  EXPECT_TRUE(ThroughArchive(markRecord(20.0f, "footsteps.dds", 5), readMark));
}

}  // namespace
