// ECrosshair: the 200 x 200-pixel crosshair drawn at the mouse cursor while a person aims. A
// quad of four vertices in clip space (a triangle strip) drawn over the finished picture at
// render hook 0x10000000 while it is shown; the running game hides it each tick and the aiming
// code shows it again at the cursor.
//
// With a scene colour texture the technique "crosshair" draws the marks over what lies behind
// them; without one "crosshair_simple" draws the picture alone.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"

namespace eng {
class MeshBufferObject;
class Technique;
class Texture;
class VertexMeshBuffer;
}  // namespace eng

// One vertex: clip-space position, the picture's texture coordinate, the centre's screen
// coordinate (where the scene texture is sampled); 28 bytes.
struct CrosshairVertex {
  float x, y, z;
  float u0, v0;
  float u1, v1;
};
static_assert(sizeof(CrosshairVertex) == 28, "crosshair vertices are 28 bytes");

class ECrosshair {
 public:
  static constexpr float kSize = 200.0f;  // pixels
  static constexpr int kRenderHook = 0x10000000;
  static constexpr const char* kTechnique = "crosshair";
  static constexpr const char* kSimpleTechnique = "crosshair_simple";
  static constexpr const char* kPicture = "base:textures/crosshair.dds";

  // `sceneColor`: the renderer's scene colour texture, or null. The screen is `width` x `height`
  // pixels.
  ECrosshair(std::shared_ptr<eng::Texture> sceneColor, float width, float height);
  ~ECrosshair();
  ECrosshair(const ECrosshair&) = delete;
  ECrosshair& operator=(const ECrosshair&) = delete;

  // Drawn while shown (the mesh object's visibility follows).
  void SetShown(bool shown);
  bool IsShown() const { return mShown; }
  // The centre in pixels (z, w kept); the vertices follow.
  void SetCentre(float x, float y, float z, float w);
  const eng::Vec4& GetCentre() const { return mCentre; }
  // The screen size the vertices are made for; the vertices follow.
  void SetScreenSize(float width, float height);

  const std::shared_ptr<eng::VertexMeshBuffer>& GetMesh() const { return mMesh; }
  eng::MeshBufferObject* GetMeshObject() const { return mObject.get(); }
  const std::shared_ptr<eng::Technique>& GetTechnique() const { return mTechnique; }
  const char* GetTechniqueName() const { return mTechniqueName; }
  // The four vertices as last written.
  const CrosshairVertex* GetVertices() const;

 private:
  void FillVertices();

  std::shared_ptr<eng::VertexMeshBuffer> mMesh;
  std::unique_ptr<eng::MeshBufferObject> mObject;
  std::shared_ptr<eng::Technique> mTechnique;
  const char* mTechniqueName = kSimpleTechnique;
  bool mShown = false;
  eng::Vec4 mCentre{0.0f, 0.0f, 0.0f, 1.0f};
  float mWidth = 1024.0f;
  float mHeight = 768.0f;
};
