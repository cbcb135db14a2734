// Textures and render targets. A texture keeps its size and format whether or not the drawing
// device is available; its OpenGL object exists only while it is.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Image;

enum class TextureFormat {
  RGBA8,            // 8 bits per channel
  SRGBA8,           // 8 bits per channel, colour stored sRGB-encoded: sampling gives linear light
  RGBA16F,          // 16-bit float per channel (light accumulation, normals)
  Depth24Stencil8,  // depth and stencil of a render target
  Depth24,          // depth only, comparable (shadow maps)
  Dxt1,             // 4x4 blocks of 8 bytes: colour with 1-bit alpha
  Dxt3,             // 4x4 blocks of 16 bytes: explicit 4-bit alpha, then colour
  Dxt5,             // 4x4 blocks of 16 bytes: interpolated alpha, then colour
  R8,               // one 8-bit channel (a plane of a video frame), sampled as red
};

// True for the block-compressed formats (DXT1/3/5).
bool IsCompressedFormat(TextureFormat format);
// The bytes of one level of that size in a compressed format (blocks of 4x4 texels, partial
// blocks at the right and bottom edges count whole); 0 for other formats or sizes below 1.
std::size_t CompressedLevelSize(TextureFormat format, int width, int height);

// A block-compressed picture with its mip levels: level 0 is the full size, each further level
// halves both sides (at least 1). Blocks run in rows, top row first, like picture rows.
struct CompressedImage {
  TextureFormat format = TextureFormat::Dxt1;
  int width = 0;
  int height = 0;
  std::vector<std::vector<std::uint8_t>> levels;

  int GetLevelWidth(int level) const { return std::max(1, width >> level); }
  int GetLevelHeight(int level) const { return std::max(1, height >> level); }
  // A compressed format, a size of at least 1, one level or more and each level of its exact
  // size.
  bool IsValid() const;
};

// Decompresses one level into RGBA rows, top row first (libsquish). False (picture unchanged)
// when the level does not exist or the picture is not valid.
bool DecompressLevel(const CompressedImage& image, int level, Image& out);

// Whether compressed textures go to the device as blocks (the device offers S3TC and it is not
// switched off) or are decompressed before the upload. Switching it off lets drivers with a
// broken S3TC, and the tests, take the decompressing path; it applies to later uploads.
bool IsS3tcUploadAvailable();
void SetS3tcUploadEnabled(bool enabled);

enum class TextureFilter { Nearest, Linear, Trilinear, Anisotropic };
enum class TextureWrap { Clamp, Repeat };

class Texture {
 public:
  explicit Texture(std::string name = {}) : mName(std::move(name)) {}
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A 2D texture of the size, optionally filled from RGBA bytes (top row first, RGBA8 and
  // SRGBA8 only).
  // False for sizes below 1.
  bool Create2D(int width, int height, TextureFormat format, const std::uint8_t* rgba = nullptr,
                bool mipmaps = false);
  // A stack of `layers` 2D textures of one size (the cascades of a shadow map).
  bool CreateArray(int width, int height, int layers, TextureFormat format);
  // A colour texture with mipmaps from a picture, with the renderer's default filter and
  // level-of-detail bias (a later change of the default reaches it too). `srgb`: the picture
  // holds colours (sRGB), which sampling turns into linear light.
  bool CreateFromImage(const Image& image, bool srgb = false);
  // A 2D texture of a block-compressed picture with the mip levels it brings. With S3TC the
  // blocks are uploaded as they are; without it every level is decompressed and uploaded as
  // RGBA8. Without the device the blocks are kept here. False for a picture that is not valid.
  bool CreateCompressed(const CompressedImage& image);
  // Replaces one level of a compressed texture made by CreateCompressed with blocks of the same
  // format (`size` must be that level's exact size): as blocks with S3TC, else decompressed;
  // without the device the kept blocks change. False (texture unchanged) for another format, a
  // level it does not have or a wrong size.
  bool UpdateCompressedLevel(int level, const std::uint8_t* blocks, std::size_t size);
  // Replaces the pixels of an RGBA8 2D texture (same size).
  bool Update(const std::uint8_t* rgba);
  // Replaces a rectangle of an RGBA8 or R8 2D texture with rows of `pitch` texels, top row
  // first. False (texture unchanged) for another format or a rectangle outside the texture.
  bool UpdateRect(int x, int y, int width, int height, const std::uint8_t* pixels, int pitch);
  void Release();

  void SetFilter(TextureFilter filter);
  void SetWrap(TextureWrap wrap);
  // Depth formats: sampling compares against a reference depth (shadow lookups).
  void SetDepthCompare(bool on);
  // Level-of-detail bias of the sampling of this texture.
  void SetLodBias(float bias);
  float GetLodBias() const { return mLodBias; }

  // Reads one level of a colour 2D texture back as RGBA rows, top row first: from the device
  // when it holds the texture, else by decompressing the kept blocks of a compressed texture.
  // False when neither is possible or the level does not exist.
  bool ReadPixels(Image& out, int level = 0) const;

  // Binds the texture to a texture unit (nothing without the device).
  void Bind(int unit) const;

  const std::string& GetName() const { return mName; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetLayers() const { return mLayers; }
  TextureFormat GetFormat() const { return mFormat; }
  bool IsArray() const { return mLayers > 0; }
  bool IsSrgb() const { return mFormat == TextureFormat::SRGBA8; }
  bool IsDepth() const {
    return mFormat == TextureFormat::Depth24Stencil8 || mFormat == TextureFormat::Depth24;
  }
  bool IsCreated() const { return mWidth > 0; }
  // Compressed textures: the number of levels, and whether the device holds the blocks
  // themselves (false when they were decompressed for the upload or there is no device).
  int GetLevelCount() const { return mLevelCount; }
  bool IsUploadedCompressed() const { return mUploadedCompressed; }
  // The blocks kept without the device (null otherwise).
  const std::shared_ptr<const CompressedImage>& GetKeptBlocks() const { return mKept; }
  // The OpenGL name (0 without the device).
  unsigned GetHandle() const { return mHandle; }

 private:
  void ApplySampling();

  std::string mName;
  int mWidth = 0, mHeight = 0, mLayers = 0;
  TextureFormat mFormat = TextureFormat::RGBA8;
  TextureFilter mFilter = TextureFilter::Linear;
  TextureWrap mWrap = TextureWrap::Clamp;
  bool mMipmaps = false;
  bool mCompare = false;
  float mLodBias = 0.0f;
  int mLevelCount = 1;
  bool mUploadedCompressed = false;
  std::shared_ptr<const CompressedImage> mKept;
  unsigned mHandle = 0;
  bool mFollowsDefaultBias = false;
};

// The renderer-wide default filter of model textures and their level-of-detail bias. A new
// bias reaches the textures already made with the default (CreateFromImage) as well.
void SetDefaultTextureFilter(TextureFilter filter);
TextureFilter GetDefaultTextureFilter();
void SetDefaultLodBias(float bias);
float GetDefaultLodBias();

// A set of textures drawn into at once: up to four colour targets and one depth target, or one
// layer of a texture array.
class RenderTarget {
 public:
  static constexpr int kMaxColorTargets = 4;

  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // The textures must share one size and outlive the target. False when none is given, the
  // sizes differ or the device refuses the combination (reported).
  bool Create(Texture* const* colors, int colorCount, Texture* depth, int depthLayer = -1);
  void Release();

  // Makes it the target of drawing and sets the viewport to its size.
  void Bind() const;
  // Back to the window.
  static void BindWindow(int width, int height);

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  int GetColorCount() const { return mColorCount; }
  Texture* GetColor(int index) const { return index >= 0 && index < mColorCount ? mColors[index] : nullptr; }
  Texture* GetDepth() const { return mDepth; }
  bool IsCreated() const { return mWidth > 0; }
  // The OpenGL framebuffer (0 without the device).
  unsigned GetHandle() const { return mHandle; }

 private:
  Texture* mColors[kMaxColorTargets] = {};
  int mColorCount = 0;
  Texture* mDepth = nullptr;
  int mWidth = 0, mHeight = 0;
  unsigned mHandle = 0;
};

}  // namespace eng
