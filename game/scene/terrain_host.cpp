/*
 * Keeps one map's height samples, feeds them to the terrain with the floor file, and passes each
 * frame from terrain to display. SetMap fills the terrain, Update works out what is visible and
 * uploads loaded tiles, and FinishFrame completes the visible tiles before the display copies
 * them. Drawing then comes from the render hook or from a direct call to Draw, so it shows what
 * the last FinishFrame left in the display.
 */
#include "game/scene/terrain_host.h"

#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "engine/camera.h"
#include "engine/render_context.h"

TerrainHost::TerrainHost(eng::Callback* renderHook, bool allowWorker, PhysicsManager* physics)
    : mRenderHook(renderHook), mTerrain(allowWorker, physics) {
  mTerrain.SetMode(TerrainMode::kGame);
  // Restored video resources ask for the heights again.
  mTerrain.SetHeightRefresh([this] {
    // Reads the members when it is called, so it hands over the samples of the latest SetMap.
    mTerrain.SetHeights(mHeights.empty() ? nullptr : mHeights.data(), mWidth, mHeight);
  });
  if (mRenderHook != nullptr) mRenderHook->Register(this);
}

TerrainHost::~TerrainHost() {
  if (mRenderHook != nullptr) mRenderHook->Deregister(this);
}

bool TerrainHost::ReadHeightMap(const char16_t* path, std::vector<uint16_t>& heights, int& width, int& height,
                                std::string& error) {
  constexpr uint32_t kMaxSide = 4097;
  BLFile* file = path != nullptr ? BLFileSystem::Open(path, BLFM_READ) : nullptr;
  if (file == nullptr) {
    error = "cannot open the height map";
    return false;
  }
  uint8_t header[8] = {};
  bool ok = file->Read(header, 8) == 8;
  // Builds the number byte by byte, so the host's byte order does not matter: 01 10 00 00 gives
  // 4097.
  const auto u32 = [&](int at) {
    return static_cast<uint32_t>(header[at]) | static_cast<uint32_t>(header[at + 1]) << 8 |
           static_cast<uint32_t>(header[at + 2]) << 16 | static_cast<uint32_t>(header[at + 3]) << 24;
  };
  const uint32_t w = u32(0);
  const uint32_t h = u32(4);
  std::vector<uint16_t> samples;
  if (!ok) {
    error = "the height map's size is cut short";
  } else if (w < 2 || h < 2 || w > kMaxSide || h > kMaxSide) {
    error = "the height map's size is out of range";
    ok = false;
  } else {
    const size_t count = static_cast<size_t>(w) * h;
    // The largest map takes 4097 x 4097 x 2 = 33,570,818 bytes, so the casts to int below cannot
    // overflow.
    std::vector<uint8_t> bytes(count * 2);
    uint8_t extra = 0;
    if (file->Read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) {
      error = "the height map's samples are cut short";
      ok = false;
    } else if (file->Read(&extra, 1) != 0) {
      error = "the height map has bytes after its samples";
      ok = false;
    } else {
      samples.resize(count);
      for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<uint16_t>(bytes[2 * i] | (static_cast<uint16_t>(bytes[2 * i + 1]) << 8));
    }
  }
  BLFileSystem::Close(file);
  if (!ok) return false;
  heights = std::move(samples);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool TerrainHost::SetMap(const std::vector<uint16_t>& heights, int width, int height, const char16_t* floorFile) {
  // A count that does not match clears samples and sizes together: 3 x 3 with 8 samples becomes
  // null, 0 and 0.
  const bool sized = width > 0 && height > 0 && heights.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
  mHeights = sized ? heights : std::vector<uint16_t>();
  mWidth = sized ? width : 0;
  mHeight = sized ? height : 0;
  mTerrain.SetHeights(sized ? mHeights.data() : nullptr, mWidth, mHeight);
  // The heights are already set here, so the result speaks for the floor file alone.
  return floorFile != nullptr && mTerrain.LoadFloorTextures(floorFile);
}

std::vector<eng::Vec4> TerrainHost::ViewPlanes(const eng::RenderContext& view) {
  eng::Frustum frustum;
  // Without a frustum the list is empty, as for a null view in Update, and nothing is culled.
  if (!view.GetViewFrustum(frustum)) return {};
  std::vector<eng::Vec4> planes;
  for (int p = 0; p < eng::Frustum::kPlaneCount; ++p) {
    const eng::Vec3& n = frustum.GetNormal(static_cast<eng::Frustum::Plane>(p));
    const float d = frustum.GetDistance(static_cast<eng::Frustum::Plane>(p));
    // For a normal (1, 0, 0) and distance 5 the plane becomes (-1, 0, 0, -5): x = -6 gives 1,
    // outside, and x = 0 gives -5, inside.
    planes.push_back({-n.x, -n.y, -n.z, -d});  // the frustum keeps its inside positive
  }
  return planes;
}

void TerrainHost::Update(const eng::RenderContext* view) {
  mTerrain.UpdateVisibility(view != nullptr ? ViewPlanes(*view) : std::vector<eng::Vec4>{});
  mTerrain.UploadReadyTiles();
  mTerrain.SetSectorMasks();
}

void TerrainHost::FinishFrame() {
  mTerrain.FinishPendingTiles();
  mDisplay.Update(mTerrain);
}

void TerrainHost::OnHandleCallback(eng::CallbackData& data) {
  if (data.renderHook != eng::kRenderHookOpaqueGeometry || data.context == nullptr) return;
  const eng::Camera* camera = data.context->GetCamera();
  if (camera == nullptr) return;
  Draw(data.context->GetProjectionMatrix() * camera->GetViewMatrix());
}
