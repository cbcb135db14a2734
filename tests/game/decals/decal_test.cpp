// Decals: the grid of the projected mesh, its heights from the ground rays, normals and
// tangents, the floor tiles marked on each change, layers, the texture naming rule, the map
// record (versions, round trip, hostile records) and the archive form, and the scene's class
// table and grid.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "game/actors/decal.h"
#include "game/scene/escene.h"
#include "game/scene/record_versions.h"
#include "baselib/archive.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"
#include "tests/game/decals/decal_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutFloat(Bytes& out, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

class Decal : public decaltest::DecalFixture {
 protected:
  // A decal of the size at the position, built over the fake ground.
  std::unique_ptr<EDecal> Built(float width, float height, const eng::Vec4& position = {0, 0, 0, 1}, float angle = 0) {
    auto decal = std::make_unique<EDecal>();
    decal->SetWidth(width);
    decal->SetHeight(height);
    decal->SetPosition(position);
    decal->SetAngle(angle);
    EXPECT_TRUE(decal->BuildMesh());
    return decal;
  }
};

TEST(DecalGrid, StepsOf64AndOneRemainderOfAtLeastOneUnit) {
  struct Case {
    float size;
    std::vector<float> steps;
  } cases[] = {
      {256.0f, {64, 64, 64, 64}}, {128.0f, {64, 64}}, {100.0f, {64, 36}}, {80.0f, {64, 16}},
      {128.5f, {64, 64}},         {65.0f, {64, 1}},   {0.5f, {}},         {0.0f, {}},
      {-10.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(EDecal::GridSteps(c.size), c.steps);
  }
}

TEST_F(Decal, TheMeshHasACellPerGridStepAndUVAcrossTheRectangle) {
  struct Case {
    float width, height;
    int nx, ny;
    float lastU;  // u of the last vertex of the first row
  } cases[] = {
      {256, 128, 4, 2, 0.0f}, {100, 100, 2, 2, 0.0f}, {80, 64, 2, 1, 0.0f}, {128.5f, 64, 2, 1, 1.0f - 128.0f / 128.5f},
  };
  services_.ground = [](float, float) { return 0.0f; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    auto decal = Built(c.width, c.height);
    const auto& v = decal->GetVertices();
    ASSERT_EQ(v.size(), static_cast<size_t>((c.nx + 1) * (c.ny + 1)));
    EXPECT_EQ(decal->GetIndices().size(), static_cast<size_t>(6 * c.nx * c.ny));
    EXPECT_EQ(decal->GetPrimitiveCount(), 2 * c.nx * c.ny);
    // Row by row from the (+x, +y) corner: u from 1 down, v from 0 up.
    EXPECT_FLOAT_EQ(v[0].position.x, c.width / 2);
    EXPECT_FLOAT_EQ(v[0].position.y, c.height / 2);
    EXPECT_EQ(v[0].u, 1.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(v[1].position.x, c.width / 2 - 64.0f);
    EXPECT_FLOAT_EQ(v[static_cast<size_t>(c.nx)].u, c.lastU);
    EXPECT_FLOAT_EQ(v.back().v, 1.0f);
  }
  // 80 wide: u reaches 0 exactly at the far edge.
  auto eighty = Built(80, 64);
  EXPECT_EQ(eighty->GetVertices()[2].u, 0.0f);
  EXPECT_FLOAT_EQ(eighty->GetVertices()[1].u, 0.2f);
  // 128.5 wide: u ends slightly above 0.
  EXPECT_GT(Built(128.5f, 64)->GetVertices()[2].u, 0.0f);
  // Below one unit wide: no columns, no triangles.
  auto thin = Built(0.5f, 128);
  EXPECT_EQ(thin->GetPrimitiveCount(), 0);
  EXPECT_TRUE(thin->GetIndices().empty());
  EXPECT_EQ(thin->GetVertices().size(), 3u);
}

TEST_F(Decal, RaysAreVerticalAndLiftTheMeshEightAboveTheGround) {
  services_.ground = [](float x, float) { return x < 1000.0f ? std::optional<float>(100.0f) : std::optional<float>(160.0f); };
  auto decal = Built(256, 128, {1000, 500, 30, 1});
  ASSERT_EQ(services_.rays.size(), 15u);
  for (const auto& ray : services_.rays) {
    EXPECT_EQ(ray.from.z, 16000.0f);
    EXPECT_EQ(ray.to.z, -16000.0f);
    EXPECT_EQ(ray.from.x, ray.to.x);
    EXPECT_EQ(ray.from.y, ray.to.y);
  }
  for (const DecalVertex& v : decal->GetVertices()) {
    const float world = v.position.x + 1000.0f;
    EXPECT_FLOAT_EQ(v.position.z, (world < 1000.0f ? 100.0f : 160.0f) + 8.0f - 30.0f) << world;
    // Flat cells: the normal is up, the tangent along -x.
    if (std::fabs(world - 1000.0f) > 64.5f) {
      EXPECT_NEAR(v.normal.z, 1.0f, 1e-6f);
      EXPECT_NEAR(v.tangent.x, -1.0f, 1e-6f);
    }
  }
  // The box: the mesh's extremes, moved by the position for the actor.
  EXPECT_FLOAT_EQ(decal->GetLocalBoxMin().z, 78.0f);
  EXPECT_FLOAT_EQ(decal->GetLocalBoxMax().z, 138.0f);
  EXPECT_FLOAT_EQ(decal->GetBoxMin().x, 872.0f);
  EXPECT_FLOAT_EQ(decal->GetBoxMax().z, 168.0f);
  EXPECT_EQ(decal->GetVisibilityBoxMax().z, 138.0f);
  EXPECT_TRUE(decal->IsVisibilityUpdatePending());
}

TEST_F(Decal, MissesTakeTheLastHitHeightAndZeroBeforeTheFirst) {
  // Ground only under the first row's last two columns (x <= -32).
  services_.ground = [](float x, float y) { return x < -30.0f && y > 60.0f ? std::optional<float>(50.0f) : std::nullopt; };
  auto decal = Built(256, 128);
  const auto& v = decal->GetVertices();
  EXPECT_EQ(v[0].position.z, 0.0f);    // no hit yet
  EXPECT_EQ(v[3].position.z, 58.0f);   // x = -64: hit
  EXPECT_EQ(v[4].position.z, 58.0f);   // x = -128: hit
  EXPECT_EQ(v[5].position.z, 58.0f);   // next row, no hit: the last one
  EXPECT_EQ(v.back().position.z, 58.0f);
  services_.ground = nullptr;
  // Over nothing at all the decal lies flat at its own height.
  auto floating = Built(128, 128);
  for (const DecalVertex& vertex : floating->GetVertices()) EXPECT_EQ(vertex.position.z, 0.0f);
}

TEST_F(Decal, TheTurnUsesTheEngineEulerWithTheDivisor3141) {
  services_.ground = [](float, float) { return 0.0f; };
  const float angle = 3.141f / 2.0f;  // exactly a quarter turn with the divisor 3.141
  auto decal = Built(256, 128, {0, 0, 0, 1}, angle);
  const DecalVertex& first = decal->GetVertices()[0];
  // The (+x, +y) corner (128, 64) turned a quarter: (-64, 128).
  EXPECT_NEAR(first.position.x, -64.0f, 1e-3f);
  EXPECT_NEAR(first.position.y, 128.0f, 1e-3f);
  // The first step goes along -ex, now -y.
  EXPECT_NEAR(decal->GetVertices()[1].position.y, 64.0f, 1e-3f);
}

TEST_F(Decal, EveryChangeMarksTheFloorTilesUnderTheOldAndTheNewBox) {
  services_.ground = [](float, float) { return 0.0f; };
  auto decal = std::make_unique<EDecal>();
  decal->SetWidth(128);
  decal->SetHeight(128);
  decal->SetPosition({100, 100, 0, 1});
  ASSERT_TRUE(decal->BuildMesh());
  // No box before the first build: the new one only.
  ASSERT_EQ(services_.marks.size(), 1u);
  EXPECT_EQ(services_.marks[0].first.x, 36.0f);
  EXPECT_EQ(services_.marks[0].second.x, 164.0f);
  decal->SetPosition({5000, 100, 0, 1});
  ASSERT_TRUE(decal->BuildMesh());
  ASSERT_EQ(services_.marks.size(), 3u);
  EXPECT_EQ(services_.marks[1].first.x, 36.0f);  // the old box
  EXPECT_EQ(services_.marks[2].first.x, 4936.0f);  // the new box
  decal.reset();
  ASSERT_EQ(services_.marks.size(), 4u);
  EXPECT_EQ(services_.marks[3].first.x, 4936.0f);  // destruction
}

TEST_F(Decal, AGridBeyondSixteenBitIndicesIsRefusedAndTheMeshKept) {
  services_.ground = [](float, float) { return 0.0f; };
  auto decal = Built(128, 128);
  const uint64_t stamp = decal->GetMeshStamp();
  const size_t marks = services_.marks.size();
  decal->SetWidth(64.0f * 256);  // 257 x 257 vertices
  decal->SetHeight(64.0f * 256);
  EXPECT_FALSE(decal->BuildMesh());
  EXPECT_EQ(decal->GetVertices().size(), 9u);
  EXPECT_EQ(decal->GetMeshStamp(), stamp);
  EXPECT_EQ(services_.marks.size(), marks);
  EXPECT_TRUE(console_.Printed("!Decal"));
  // 255 x 255 cells is the largest grid.
  decal->SetWidth(64.0f * 255);
  decal->SetHeight(64.0f * 255);
  EXPECT_TRUE(decal->BuildMesh());
  EXPECT_EQ(decal->GetVertices().size(), 65536u);
  EXPECT_EQ(*std::max_element(decal->GetIndices().begin(), decal->GetIndices().end()), 65535);
}

TEST_F(Decal, LayerStepsStopAt50AndMinus49WhileSetLayerStoresAnyValue) {
  EDecal decal;
  EXPECT_EQ(decal.GetOrderKey(), -1649);
  for (int i = 0; i < 70; ++i) decal.RaiseLayer();
  EXPECT_EQ(decal.GetLayer(), 50);
  EXPECT_EQ(decal.GetOrderKey(), -1699);
  for (int i = 0; i < 200; ++i) decal.LowerLayer();
  EXPECT_EQ(decal.GetLayer(), -49);
  EXPECT_EQ(decal.GetOrderKey(), -1600);
  decal.SetLayer(70);
  EXPECT_EQ(decal.GetOrderKey(), -1719);
  decal.RaiseLayer();
  EXPECT_EQ(decal.GetLayer(), 70);
  ASSERT_TRUE(Write(decal, "layer.bin"));
  EDecal read;
  ASSERT_TRUE(Read(read, "layer.bin"));
  EXPECT_EQ(read.GetLayer(), 70);
  EXPECT_EQ(read.GetOrderKey(), -1719);
}

TEST_F(Decal, TextureNamesGiveTheColourAndNormalFiles) {
  struct Case {
    const char16_t* name;
    const char16_t* colour;
    const char16_t* normal;
  } cases[] = {
      {u"base:/Textures/Decals/oil_c.tga", u"base:/Textures/Decals/oil_c.tga", u"base:/Textures/Decals/oil_n.tga"},
      {u"base:/Textures/Decals/oil_c.dds", u"base:/Textures/Decals/oil_c.tga", u"base:/Textures/Decals/oil_n.tga"},
      {u"base:/Textures/Decals/oil.dds", u"base:/Textures/Decals/oil_c.tga", u"base:/Textures/Decals/oil_n.tga"},
      {u"base:/Textures/Decals/oil", u"base:/Textures/Decals/oil_c.tga", u"base:/Textures/Decals/oil_n.tga"},
      // The suffix in capitals is no colour name.
      {u"base:/Textures/Decals/X_C.TGA", u"base:/Textures/Decals/X_C_c.tga", u"base:/Textures/Decals/X_C_n.tga"},
  };
  for (const Case& c : cases) {
    EDecal decal;
    decal.SetTexture(BLWString(c.name));
    EXPECT_EQ(std::u16string(decal.GetTexture().GetText()), c.name);
    EXPECT_EQ(std::u16string(decal.GetColorFile().GetText()), c.colour);
    EXPECT_EQ(std::u16string(decal.GetNormalFile().GetText()), c.normal);
    // Missing files: empty images, reported by the cache.
    ASSERT_NE(decal.GetColorImage(), nullptr);
    EXPECT_TRUE(decal.GetColorImage()->IsEmpty());
    EXPECT_EQ(decal.GetWidth(), 0.0f);
  }
}

TEST_F(Decal, ATextureSetsTheSizeAndALoadKeepsTheStoredSize) {
  Store("stain_c.tga", decaltest::SolidTga(16, 8, 10, 20, 30, 200));
  Store("stain_n.tga", decaltest::SolidTga(16, 8, 255, 128, 128, 255));
  services_.ground = [](float, float) { return 0.0f; };
  EDecal decal;
  decal.SetTexture(Name("stain_c.tga"));
  EXPECT_EQ(decal.GetWidth(), 32.0f);
  EXPECT_EQ(decal.GetHeight(), 16.0f);
  EXPECT_FALSE(decal.GetNormalImage()->IsEmpty());
  TileDrawItem item;
  ASSERT_TRUE(decal.GetTileDrawItem(item));
  EXPECT_EQ(item.colour->width, 16);
  decal.SetWidth(300);
  decal.SetHeight(100);
  ASSERT_TRUE(decal.BuildMesh());
  // A map names its textures on a data device (an absolute name is refused when read).
  EDecal stored(decal);
  stored.SetTexture(u"base:/Textures/Decals/stain_c.tga");
  EXPECT_EQ(stored.GetWidth(), 0.0f);  // no such file on the device here
  stored.SetWidth(300);
  stored.SetHeight(100);
  ASSERT_TRUE(Write(stored, "sized.bin"));
  EDecal read;
  ASSERT_TRUE(Read(read, "sized.bin"));
  EXPECT_EQ(read.GetWidth(), 300.0f);
  EXPECT_EQ(read.GetHeight(), 100.0f);
  EXPECT_EQ(read.GetColorImage(), stored.GetColorImage());
  ASSERT_TRUE(Write(decal, "absolute.bin"));
  EXPECT_FALSE(Read(read, "absolute.bin"));

  // A copy takes the template's layer, texture and size; not its mesh.
  decal.SetLayer(5);
  EDecal copy(decal);
  EXPECT_EQ(copy.GetLayer(), 5);
  EXPECT_EQ(copy.GetOrderKey(), -1654);
  EXPECT_EQ(copy.GetWidth(), 300.0f);
  EXPECT_EQ(copy.GetColorImage(), decal.GetColorImage());
  EXPECT_EQ(copy.GetVisibleMask(), 0xFFFFFFFFu);
  EXPECT_TRUE(copy.GetVertices().empty());
  EXPECT_EQ(EDecal().GetVisibleMask(), 1u);
  copy.SetEditorVisible(false);
  EXPECT_EQ(copy.GetVisibleMask(), 0u);
}

TEST_F(Decal, AMapRoundTripGivesIdenticalBytesAndCastsNoRay) {
  services_.ground = [](float x, float y) { return 20.0f + 0.1f * x + 0.05f * y; };
  auto decal = Built(200, 90, {300, -200, 10, 1}, 0.4f);
  decal->SetId(17);
  decal->SetTexture(u"base:/Textures/Decals/oilstain_c.tga");
  decal->SetWidth(200);
  decal->SetHeight(90);
  decal->SetLayer(-3);
  ASSERT_TRUE(Write(*decal, "a.bin"));
  const size_t rays = services_.rays.size();
  EDecal read;
  ASSERT_TRUE(Read(read, "a.bin"));
  EXPECT_EQ(services_.rays.size(), rays);
  EXPECT_EQ(read.GetId(), 17);
  EXPECT_EQ(read.GetVertices().size(), decal->GetVertices().size());
  EXPECT_EQ(read.GetBoxMin().x, decal->GetBoxMin().x);
  EXPECT_EQ(read.GetPrimitiveCount(), decal->GetPrimitiveCount());
  ASSERT_TRUE(Write(read, "b.bin"));
  EXPECT_EQ(FileBytes("a.bin"), FileBytes("b.bin"));
  EXPECT_GT(FileBytes("a.bin").size(), decal->GetVertices().size() * 44);
}

// The decal part of a record of an older version (after an actor record of version 259).
Bytes OlderRecord(uint32_t version, const std::string& texture, int vertexCount, int indexCount,
                  uint16_t badIndex = 0) {
  Bytes b;
  Put32(b, 259);
  Put32(b, 0x100000);
  Put32(b, 4);
  Put32(b, 0);
  b.push_back(0);
  b.push_back(0);
  for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) PutFloat(b, f);
  Put32(b, version);
  Put32(b, static_cast<uint32_t>(texture.size()));
  for (char c : texture) {
    b.push_back(static_cast<uint8_t>(c));
    if (version >= 257) b.push_back(0);
  }
  b.push_back(0);
  if (version >= 257) b.push_back(0);
  for (float f : {0.5f, 128.0f, 64.0f, 10.0f, 20.0f, 30.0f}) PutFloat(b, f);
  if (version >= 260) Put32(b, 7);
  Put32(b, static_cast<uint32_t>(vertexCount));
  Put32(b, static_cast<uint32_t>(indexCount));
  Put32(b, static_cast<uint32_t>(indexCount / 3));
  const int floats = version >= 259 ? 11 : 8;
  for (int i = 0; i < vertexCount; ++i)
    for (int k = 0; k < floats; ++k) PutFloat(b, static_cast<float>(i * 100 + k));
  for (int i = 0; i < indexCount; ++i) {
    const uint16_t index = i == indexCount - 1 && badIndex != 0 ? badIndex : static_cast<uint16_t>(i % 3);
    b.push_back(static_cast<uint8_t>(index & 0xFF));
    b.push_back(static_cast<uint8_t>(index >> 8));
  }
  if (version >= 258) {
    for (float f : {-1.0f, -2.0f, -3.0f, 4.0f, 5.0f, 6.0f}) PutFloat(b, f);
  }
  return b;
}

TEST_F(Decal, OlderRecordsReadWithTheirGates) {
  struct Case {
    uint32_t version;
    int layer;
    bool box;
    bool tangent;
  } cases[] = {{256, 0, false, false}, {257, 0, false, false}, {258, 0, true, false}, {259, 0, true, true}, {260, 7, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const Bytes bytes = OlderRecord(c.version, "base:/Textures/Decals/arrow", 3, 3);
    Store("old.bin", std::string(bytes.begin(), bytes.end()));
    const size_t rays = services_.rays.size();
    EDecal decal;
    ASSERT_TRUE(Read(decal, "old.bin"));
    EXPECT_EQ(services_.rays.size(), rays);
    EXPECT_EQ(std::u16string(decal.GetTexture().GetText()), u"base:/Textures/Decals/arrow");
    EXPECT_EQ(decal.GetWidth(), 128.0f);
    EXPECT_EQ(decal.GetHeight(), 64.0f);
    EXPECT_EQ(decal.GetAngle(), 0.5f);
    EXPECT_EQ(decal.GetPosition().z, 30.0f);
    EXPECT_EQ(decal.GetLayer(), c.layer);
    EXPECT_EQ(decal.GetOrderKey(), -1649 - c.layer);
    ASSERT_EQ(decal.GetVertices().size(), 3u);
    EXPECT_EQ(decal.GetVertices()[1].normal.z, 107.0f);
    EXPECT_EQ(decal.GetVertices()[1].tangent.x, c.tangent ? 108.0f : 0.0f);
    if (c.box) {
      EXPECT_EQ(decal.GetLocalBoxMin().z, -3.0f);
    } else {
      EXPECT_EQ(decal.GetLocalBoxMin().x, -64.0f);
      EXPECT_EQ(decal.GetLocalBoxMin().z, 8.0f);
      EXPECT_EQ(decal.GetLocalBoxMax().y, 64.0f);
      EXPECT_EQ(decal.GetLocalBoxMax().z, 8.0f);
    }
    // The actor's box is the mesh box at the position.
    EXPECT_EQ(decal.GetBoxMin().z, decal.GetLocalBoxMin().z + 30.0f);
  }
}

TEST_F(Decal, HostileRecordsAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"newer version", OlderRecord(261, "x", 3, 3)},
      {"index beyond the vertices", OlderRecord(260, "x", 3, 3, 3)},
      {"too many vertices", OlderRecord(260, "x", 70000, 0)},
      {"leaves its device", OlderRecord(260, "base:/../../etc/passwd", 3, 3)},
      {"absolute path", OlderRecord(260, "/etc/passwd", 3, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store("bad.bin", std::string(c.bytes.begin(), c.bytes.end()));
    EDecal decal;
    EXPECT_FALSE(Read(decal, "bad.bin"));
    EXPECT_TRUE(decal.GetVertices().empty());
  }
  // Counts that the bytes left cannot hold, and every cut of a good record.
  Bytes claims = OlderRecord(260, "x", 3, 3);
  const size_t countAt = claims.size() - 3 * 44 - 3 * 2 - 24 - 12;
  claims[countAt] = 0x00;
  claims[countAt + 1] = 0xF0;  // 61440 vertices
  Store("claims.bin", std::string(claims.begin(), claims.end()));
  EDecal claimed;
  EXPECT_FALSE(Read(claimed, "claims.bin"));
  const Bytes good = OlderRecord(260, "x", 3, 3);
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    Store("cut.bin", std::string(good.begin(), good.begin() + static_cast<long>(cut)));
    EDecal decal;
    EXPECT_FALSE(Read(decal, "cut.bin")) << cut;
  }
}

// --- archive form ---

// Writes through `write` into a savegame archive file and reads it back through `read`.
bool ThroughArchive(const BLWString& path, const std::function<void(BLArchive&)>& write,
                    const std::function<bool(BLArchive&)>& read) {
  const int32_t version = static_cast<int32_t>(RecordVersion::kSceneArchive);
  {
    BLArchive out;
    if (!out.OpenWrite(path.GetText(), "Z", 1, BLFM_WRITE)) return false;
    out.SetVersion(version);
    write(out);
    if (!out.Close()) return false;
  }
  BLArchive in;
  if (!in.OpenRead(path.GetText(), nullptr, nullptr, BLFM_READ, false)) return false;
  in.SetVersion(version);
  return read(in);
}

TEST_F(Decal, TheArchiveFormKeepsTheMeshAndTheActorBox) {
  services_.ground = [](float x, float) { return x * 0.25f; };
  auto decal = Built(150, 70, {40, 50, 60, 1}, 1.0f);
  decal->SetId(9);
  decal->SetLayer(12);
  decal->SetWidth(151);  // stored as it is, not the mesh's
  const size_t rays = services_.rays.size();
  EDecal read;
  ASSERT_TRUE(ThroughArchive(
      Name("save.bin"), [&](BLArchive& out) { EXPECT_TRUE(decal->SerializeTo(out)); },
      [&](BLArchive& in) { return read.SerializeFrom(in); }));
  EXPECT_EQ(services_.rays.size(), rays);
  EXPECT_EQ(read.GetId(), 9);
  EXPECT_EQ(read.GetLayer(), 12);
  EXPECT_EQ(read.GetOrderKey(), -1661);
  EXPECT_EQ(read.GetWidth(), 151.0f);
  EXPECT_EQ(read.GetAngle(), 1.0f);
  EXPECT_EQ(read.GetPosition().y, 50.0f);
  EXPECT_EQ(read.GetBoxMax().x, decal->GetBoxMax().x);
  ASSERT_EQ(read.GetVertices().size(), decal->GetVertices().size());
  EXPECT_EQ(std::memcmp(read.GetVertices().data(), decal->GetVertices().data(), read.GetVertices().size() * 44), 0);
  EXPECT_EQ(read.GetIndices(), decal->GetIndices());
  EXPECT_EQ(read.GetPrimitiveCount(), decal->GetPrimitiveCount());
  EXPECT_EQ(read.GetVisibilityBoxMin().z, decal->GetLocalBoxMin().z);

  // A decal without a mesh goes through too.
  EDecal bad;
  bad.SetId(10);
  EDecal fromEmpty;
  EXPECT_TRUE(ThroughArchive(
      Name("empty.bin"), [&](BLArchive& out) { EXPECT_TRUE(bad.SerializeTo(out)); },
      [&](BLArchive& in) { return fromEmpty.SerializeFrom(in); }));
  EXPECT_TRUE(fromEmpty.GetVertices().empty());
}

TEST_F(Decal, HostileArchivesAreRefused) {
  services_.ground = [](float, float) { return 0.0f; };
  auto decal = Built(128, 64);
  // Rewrite the counts: 1 vertex with the 3 x 6 indices of the real mesh (indices then reach past it).
  struct Case {
    const char* what;
    int32_t vertices, indices, primitives;
  } cases[] = {{"index beyond the vertices", 1, 12, 4}, {"negative count", -1, 12, 4}, {"too many", 70000, 12, 4},
               {"primitives beyond the indices", 6, 12, 9},
               {"fewer vertex bytes than counted", 7, 12, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EDecal read;
    EXPECT_FALSE(ThroughArchive(
        Name("hostile.bin"),
        [&](BLArchive& out) {
          decal->Actor::SerializeTo(out);
          out.WriteWString(BLWString(u"x"));
          out.WriteFloat(0.0f);
          out.WriteVec3({});
          out.WriteVec3({});
          out.WriteVec3({});
          out.WriteInt32(c.vertices);
          out.WriteInt32(c.indices);
          out.WriteInt32(c.primitives);
          const int vertexBytes = std::max(0, std::min(c.vertices, 6)) * 44;
          out.WriteBlock(decal->GetVertices().data(), vertexBytes);
          out.WriteBlock(decal->GetIndices().data(), 24);
          out.WriteFloat(1.0f);
          out.WriteFloat(1.0f);
          out.WriteInt32(0);
        },
        [&](BLArchive& in) { return read.SerializeFrom(in); }));
    EXPECT_TRUE(read.GetVertices().empty());
  }
}

// A layer read from a file may be any value: its order key stops at the ends of the key's range
// rather than overflowing, and the layer itself goes through both record forms unchanged.
TEST_F(Decal, ALayerAtTheEndsOfItsRangeKeepsItsValueAndItsOrderKeyStopsThere) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  struct Case {
    int32_t layer;
    int32_t key;
  } cases[] = {
      {70, -1719},
      {kTop - 1648, kBottom},  // the last layer whose key fits exactly
      {kTop - 1647, kBottom},
      {kTop, kBottom},
      {kBottom, kTop - 1648},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    EDecal decal;
    decal.SetId(4);
    decal.SetLayer(c.layer);
    EXPECT_EQ(decal.GetOrderKey(), c.key);
    ASSERT_TRUE(Write(decal, "extreme_layer.bin"));
    EDecal fromMap;
    ASSERT_TRUE(Read(fromMap, "extreme_layer.bin"));
    EXPECT_EQ(fromMap.GetLayer(), c.layer);
    EXPECT_EQ(fromMap.GetOrderKey(), c.key);
    EDecal fromSave;
    ASSERT_TRUE(ThroughArchive(
        Name("extreme_layer_save.bin"), [&](BLArchive& out) { EXPECT_TRUE(decal.SerializeTo(out)); },
        [&](BLArchive& in) { return fromSave.SerializeFrom(in); }));
    EXPECT_EQ(fromSave.GetLayer(), c.layer);
    EXPECT_EQ(fromSave.GetOrderKey(), c.key);
  }
}

// --- the physics world and the scene ---

struct StaticBox {
  StaticBox(btDiscreteDynamicsWorld* into, const eng::Vec3& halfGame, const eng::Vec3& centre) : world(into) {
    shape = std::make_unique<btBoxShape>(ToPhysics(halfGame));
    motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), ToPhysics(centre)));
    body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0f, motion.get(), shape.get()));
    world->addRigidBody(body.get());
  }
  ~StaticBox() { world->removeRigidBody(body.get()); }
  btDiscreteDynamicsWorld* world;
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
};

TEST_F(Decal, OverBulletGroundTheMeshFollowsFlatGroundAndASteps) {
  SetDecalServices(nullptr);  // the program's own: rays into the physics world
  PhysicsManager::CreateInstance();
  struct Ending {
    ~Ending() { PhysicsManager::DestroyInstance(); }
  } ending;
  PhysicsManager& physics = *PhysicsManager::GetInstance();
  ASSERT_FALSE(physics.IsStepRunning());
  // Flat ground with its top at z = 100 around the origin; a step up to z = 180 for x >= 2000.
  StaticBox flat(physics.GetWorld(), {1000, 1000, 50}, {0, 0, 50});
  StaticBox low(physics.GetWorld(), {500, 500, 50}, {1500, 0, 50});
  StaticBox high(physics.GetWorld(), {500, 500, 90}, {2500, 0, 90});
  auto decal = Built(256, 192, {0, 0, 0, 1});
  for (const DecalVertex& v : decal->GetVertices()) EXPECT_NEAR(v.position.z, 108.0f, 0.05f);
  // Across the step at x = 2000: columns left of it at 108, right of it at 188, row after row.
  auto step = Built(320, 128, {2000, 0, 100, 1});
  const auto& v = step->GetVertices();
  ASSERT_EQ(v.size(), 18u);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 6; ++c) {
      const DecalVertex& vertex = v[static_cast<size_t>(r * 6 + c)];
      const float worldX = vertex.position.x + 2000.0f;
      if (std::fabs(worldX - 2000.0f) < 1.0f) continue;  // on the edge
      EXPECT_NEAR(vertex.position.z, (worldX > 2000.0f ? 188.0f : 108.0f) - 100.0f, 0.05f) << r << " " << c;
    }
  }
}

TEST_F(Decal, TheSceneMakesDecalsThroughItsClassTableAndFilesThemInItsGrid) {
  EDecal::RegisterClass();
  services_.ground = [](float, float) { return 0.0f; };
  EScene scene(false);
  Actor* made = scene.CreateDecal();
  auto* decal = dynamic_cast<EDecal*>(made);
  ASSERT_NE(decal, nullptr);
  EXPECT_EQ(scene.FindDecal(decal->GetId()), decal);
  decal->SetWidth(128);
  decal->SetHeight(128);
  decal->SetPosition({1000, 1000, 0, 1});
  ASSERT_TRUE(decal->BuildMesh());
  EXPECT_TRUE(scene.mGrid.ContainsObject(decal));
  // The floor tile compositor's collection finds it with its pictures (none here: no item).
  std::vector<TileDrawItem> items;
  CollectTileDrawItems(scene.mGrid, 0, items);
  EXPECT_TRUE(items.empty());
  const int32_t id = decal->GetId();
  scene.RemoveDecal(decal);
  EXPECT_EQ(scene.FindDecal(id), nullptr);
}

}  // namespace
