// ESelectionHighlight: the small icon drawn over an object that the selected units' commands can
// act on. A quad of 64 pixels on the screen, centred on the object's projected position, cut out
// of a sheet of 16 x 4 icons; all highlights share one batch of the scene's mesh batcher (effect
// "highlighting"). The icon dims while the mouse cursor is near it, so that the object under it
// stays readable.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "game/scene/mesh_batcher.h"

class BLArchive;

// What a highlight reads of the 3D engine: the screen's size and the mouse cursor, in pixels.
// The application installs its own; the default has no screen (nothing shows).
class HighlightView {
 public:
  virtual ~HighlightView() = default;
  virtual void GetScreenSize(int& width, int& height) const {
    width = 0;
    height = 0;
  }
  virtual void GetCursorPosition(int& x, int& y) const {
    x = 0;
    y = 0;
  }
  // The screen point of a world point through the main view; false when it does not project
  // (behind the camera, or no screen).
  virtual bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const {
    (void)world;
    x = 0.0f;
    y = 0.0f;
    return false;
  }
};
// Null installs the default.
void SetHighlightView(HighlightView* view);
HighlightView& GetHighlightView();

// One vertex of a highlight: clip-space position, colour (red, green, blue, alpha), texture
// coordinates; 24 bytes.
struct HighlightVertex {
  float x, y, z;
  uint8_t r, g, b, a;
  float u, v;
};
static_assert(sizeof(HighlightVertex) == 24, "highlight vertices are 24 bytes");

class ESelectionHighlight final : public MeshBatchItem {
 public:
  static constexpr const char* kTextureName = "../gui/icons/highlighting/highlighting_01.dds";
  static constexpr const char* kEffectName = "highlighting";
  static constexpr int32_t kRenderOrder = 8388608;
  static constexpr int kIconColumns = 16;
  static constexpr int kIconRows = 4;
  // The cursor dims an icon within this distance in pixels.
  static constexpr float kDimRadius = 100.0f;

  // Registers with the scene's mesh batcher (none without a scene).
  ESelectionHighlight();
  // Registers with the given batcher (null: none).
  explicit ESelectionHighlight(MeshBatcher* batcher);
  ~ESelectionHighlight() override;
  ESelectionHighlight(const ESelectionHighlight&) = delete;
  ESelectionHighlight& operator=(const ESelectionHighlight&) = delete;

  // MeshBatchItem, in its order.
  int WriteVertices(uint8_t* destination, int room, void* reference, int32_t dataValue, int& primitiveCount) override;
  bool IsVisible() override;
  void GetVertexDescriptor(eng::VertexDescriptor& descriptor) const override;
  int32_t GetRenderOrder() const override { return kRenderOrder; }
  int32_t GetSortKey() const override { return -1; }
  bool OnBatchUpdated() override { return true; }
  const char* GetTechniqueParameters() const override { return nullptr; }
  int GetVertexCount(void* reference) const override {
    (void)reference;
    return 6;
  }

  // The shown flag; reading fails (false, flag unchanged) on a damaged archive.
  bool SerializeTo(BLArchive& archive);
  bool SerializeFrom(BLArchive& archive);

  // On screen from now on, starting transparent.
  void Show() {
    mShown = true;
    mOpacity = 0.0f;
  }
  void Hide() { mShown = false; }
  // Moves the opacity toward the active flag by three tick lengths per tick.
  bool UpdateFade();

  float mScreenX = 0.0f;  // centre on the screen, pixels
  float mScreenY = 0.0f;
  float mSize = 64.0f;
  int32_t mIcon = 0;  // column = icon mod 16, row = icon div 16
  bool mShown = false;
  float mOpacity = 0.0f;
  bool mActive = false;
  BLString mTextureName{kTextureName};

 private:
  MeshBatcher* mBatcher = nullptr;
};
