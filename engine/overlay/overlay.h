// The 2D overlay: flat drawing on top of the finished frame (GUI pictures, text, the mouse
// cursor, video frames). Coordinates are screen pixels with (0, 0) at the top-left corner and
// name pixel centres: a quad from (x, y) to (x + w, y + h) covers the w × h pixels from (x, y)
// on, and texture coordinates (s + 0.5) / W hit the centre of texel s exactly there. Texture
// coordinates run from (0, 0) at the top-left texel; outside 0..1 they repeat the edge texels
// (sampling clamps to the edge), so coordinates one texel past the edge do not bleed in the
// opposite edge.
//
// A frame of 2D drawing lies between `Begin` and `End`; drawing outside it is ignored. Draws
// are collected into batches: consecutive draws with the same texture, state, shader pass and
// layer become one batch, which the back end draws with one call, in the order they were made.
// So draws in layer order with one texture per layer cost one draw call per texture and layer.
//
// Back ends: the OpenGL one draws into the window (made by `CreateOverlay` while the drawing
// device is available), `RecordingOverlay` keeps the batches for tests, and `NullOverlay`
// draws nothing (headless).
//
// Shader passes given to a draw replace the overlay's own program. Their vertex stage takes
// the overlay's vertices: location 0 the position in pixels (vec2), location 1 the texture
// coordinate (vec2), location 2 the colour (vec4, 0..1); the uniform `uScreenSize` (vec2) holds
// the screen size in pixels and the texture is bound to unit 0. The pass's own render state
// (blending, depth) applies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"

namespace eng {

class Texture;
class TechniquePass;

// Transparency types of the overlay's render state.
enum OverlayTransparency : int {
  kOverlayOpaque = 0,    // written as it is
  kOverlayMultiply = 1,  // multiplies the frame by the colour
  kOverlayAlpha = 2,     // blended by its alpha
  kOverlayAdditive = 3,  // added, weighted by its alpha
};

// Flags of the overlay's render state.
inline constexpr std::uint32_t kOverlayFiltering = 128;  // bilinear sampling (else nearest)

struct OverlayState {
  int transparency = kOverlayAlpha;
  std::uint32_t flags = 0;

  bool operator==(const OverlayState&) const = default;
};

struct OverlayVertex {
  float x = 0.0f, y = 0.0f;  // pixels
  float u = 0.0f, v = 0.0f;
  Color color{255, 255, 255, 255};

  bool operator==(const OverlayVertex&) const = default;
};

// Textures bound beside a draw's own (unit 0) to units 1 and 2, for a shader pass that reads
// several pictures at once (the three planes of a video frame: uTexture1, uTexture2).
struct OverlayExtraTextures {
  const Texture* unit1 = nullptr;
  const Texture* unit2 = nullptr;

  bool operator==(const OverlayExtraTextures&) const = default;
};

// Draws that share texture, state, shader pass, extra textures and layer: a triangle list.
struct OverlayBatch {
  const Texture* texture = nullptr;  // null: untextured (the colour alone)
  const TechniquePass* pass = nullptr;
  OverlayState state;
  int layer = 0;
  OverlayExtraTextures extra;
  std::vector<OverlayVertex> vertices;
};

// The GUI's logical screen: the GUI lays out and draws in 1024 × 768 units, and the draws of the
// layers kGuiLayerFirst..kGuiLayerLast (the GUI's band) are mapped into the window by
// GuiScreenMapping: scaled by min(W / 1024, H / 768) and centred.
inline constexpr float kGuiScreenWidth = 1024.0f;
inline constexpr float kGuiScreenHeight = 768.0f;
inline constexpr int kGuiLayerFirst = -40000;
inline constexpr int kGuiLayerLast = -10000;

// A uniform scale followed by an offset, applied to the positions of the overlay's draws.
struct OverlayTransform {
  float scale = 1.0f;
  float offsetX = 0.0f;
  float offsetY = 0.0f;

  bool operator==(const OverlayTransform&) const = default;
};

// The mapping of the GUI's logical screen into a window of width × height pixels (the identity
// for a window without area).
OverlayTransform GuiScreenMapping(float width, float height);
inline bool IsGuiLayer(int layer) { return layer >= kGuiLayerFirst && layer <= kGuiLayerLast; }

// The display gamma of the 2D overlay, the same as the 3D image's (1: unchanged). Values that
// are not positive finite numbers are ignored.
void SetOverlayGamma(float gamma);
float GetOverlayGamma();

class Overlay {
 public:
  Overlay() = default;
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;
  virtual ~Overlay() = default;

  // Starts a frame of 2D drawing on a screen of the size in pixels.
  void Begin(int width, int height);
  // Draws what is still collected and ends the frame.
  void End();
  bool IsDrawing() const { return mDrawing; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }

  // The layer that following draws belong to (a label of the batches; the order of drawing is
  // the order of the calls).
  void SetLayer(int layer) { mLayer = layer; }
  int GetLayer() const { return mLayer; }

  // The transform of the positions of following draws (Begin resets it to the identity).
  void SetTransform(const OverlayTransform& transform) { mTransform = transform; }
  const OverlayTransform& GetTransform() const { return mTransform; }

  // A textured quad from (x0, y0) to (x1, y1) with texture coordinates (s0, t0) to (s1, t1),
  // tinted by the colour. A null texture draws the colour alone; a pass replaces the program.
  // Extra textures are bound to units 1 and 2 for the pass.
  void DrawQuad(const Texture* texture, float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                float t1, const Color& color, const OverlayState& state, const TechniquePass* pass = nullptr,
                const OverlayExtraTextures& extra = {});
  // A quad of one colour.
  void DrawSolidQuad(float x0, float y0, float x1, float y1, const Color& color, const OverlayState& state);
  // A triangle list (count a multiple of 3; a rest is ignored).
  void DrawTriangles(const Texture* texture, const OverlayVertex* vertices, int count, const OverlayState& state,
                     const TechniquePass* pass = nullptr);

  // Batches handed to the back end since the last Begin.
  int GetBatchCount() const { return mBatchCount; }

 protected:
  virtual void OnBegin() {}
  virtual void OnEnd() {}
  // Draws one batch (never empty).
  virtual void DrawBatch(const OverlayBatch& batch) = 0;

 private:
  // The batch that the next draw of these properties goes into.
  OverlayBatch& Target(const Texture* texture, const OverlayState& state, const TechniquePass* pass,
                       const OverlayExtraTextures& extra = {});
  void Flush();

  bool mDrawing = false;
  int mWidth = 0;
  int mHeight = 0;
  int mLayer = 0;
  int mBatchCount = 0;
  OverlayTransform mTransform;
  OverlayBatch mBatch;
};

// Draws nothing.
class NullOverlay final : public Overlay {
 protected:
  void DrawBatch(const OverlayBatch&) override {}
};

// Keeps every batch of the frame (a new Begin forgets the previous frame's).
class RecordingOverlay final : public Overlay {
 public:
  struct Batch {
    const Texture* texture = nullptr;
    std::string textureName;
    const TechniquePass* pass = nullptr;
    OverlayState state;
    int layer = 0;
    OverlayExtraTextures extra;
    std::vector<OverlayVertex> vertices;
  };

  const std::vector<Batch>& GetBatches() const { return mBatches; }
  void Clear() { mBatches.clear(); }

 protected:
  void OnBegin() override { mBatches.clear(); }
  void DrawBatch(const OverlayBatch& batch) override;

 private:
  std::vector<Batch> mBatches;
};

// The OpenGL back end while the drawing device is available, else a NullOverlay. The GL back
// end reads its program from "shaders/overlay.vert" and "shaders/overlay.frag"; it must be
// destroyed before the device goes.
std::unique_ptr<Overlay> CreateOverlay();

}  // namespace eng
