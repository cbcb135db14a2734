/*
 * Creates, fills, samples and frees OpenGL textures, and groups them into framebuffers to draw
 * into. The create methods drop the old contents, check the request, record size and format, and
 * stop there with success when no device is available; otherwise they allocate the GL object and
 * finish in ApplySampling, which pushes the stored filter, wrap, compare and bias settings.
 * Compressed pictures go up as DXT blocks or, without S3TC, as decoded RGBA, and without a device
 * they stay in memory. Default filter and bias are shared state, and textures made from pictures
 * are registered so that a new bias reaches them. A render target holds plain pointers to textures
 * that must already be created.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/dxt_blocks.h"
#include "engine/render/gl_internal.h"
#include "engine/render/image.h"
#include "engine/render/report.h"

#include <squish.h>

namespace eng {

namespace {

// Read only when CreateFromImage runs, so a new default filter leaves existing textures as they
// are, unlike the bias below.
TextureFilter gDefaultFilter = TextureFilter::Trilinear;
float gDefaultLodBias = 0.0f;

// The format arguments of glTexImage2D: how the device stores texels, then the channel order and
// component type of the caller's pixels.
struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

// The layout pair matters even when no pixels are passed, because OpenGL rejects a depth storage
// format combined with a colour layout. Compressed formats fall through to the RGBA8 answer, but
// the callers here turn them away first.
GlFormat ToGl(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::SRGBA8: return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case TextureFormat::Depth24Stencil8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case TextureFormat::Depth24: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case TextureFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::Dxt1:
    case TextureFormat::Dxt3:
    case TextureFormat::Dxt5: break;
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Looked at again for each upload decision; textures already on the device remember their own
// choice in mUploadedCompressed.
bool gS3tcEnabled = true;

// The textures that take the default level-of-detail bias, so that a new default reaches them.
std::vector<Texture*>& DefaultBiasTextures() {
  // Holds plain pointers without ownership: CreateFromImage adds a texture once, and the
  // destructor takes it out before the pointer would dangle.
  static std::vector<Texture*> textures;
  return textures;
}

// The formats whose pixels are four bytes per texel. Create2D uploads initial pixels and builds
// mipmaps only for these.
bool IsByteColorFormat(TextureFormat format) { return format == TextureFormat::RGBA8 || format == TextureFormat::SRGBA8; }

// DXT1 as RGBA: a block's transparent entry reads as alpha 0, as libsquish decodes it.
GLenum CompressedInternal(TextureFormat format) {
  switch (format) {
    case TextureFormat::Dxt1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case TextureFormat::Dxt3: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
  }
}

// Must name the same DXT variant as CompressedInternal, so that both upload paths read the blocks
// alike.
int SquishFlags(TextureFormat format) {
  switch (format) {
    case TextureFormat::Dxt1: return squish::kDxt1;
    case TextureFormat::Dxt3: return squish::kDxt3;
    default: return squish::kDxt5;
  }
}

}  // namespace

bool IsCompressedFormat(TextureFormat format) {
  return format == TextureFormat::Dxt1 || format == TextureFormat::Dxt3 || format == TextureFormat::Dxt5;
}

// Rounds each side up to whole blocks. A 10x5 level has (10+3)/4 = 3 by (5+3)/4 = 2 blocks, so 6
// in all: 48 bytes as DXT1, 96 as DXT3 or DXT5.
std::size_t CompressedLevelSize(TextureFormat format, int width, int height) {
  if (!IsCompressedFormat(format) || width <= 0 || height <= 0) return 0;
  const std::size_t blocks =
      static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4);
  return blocks * (format == TextureFormat::Dxt1 ? 8u : 16u);
}

bool CompressedImage::IsValid() const {
  // The limit of 32 levels keeps the shift in GetLevelWidth and GetLevelHeight at 31 or less,
  // within the width of an int.
  if (!IsCompressedFormat(format) || width <= 0 || height <= 0 || levels.empty() || levels.size() > 32) return false;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int level = static_cast<int>(i);
    if (levels[i].size() != CompressedLevelSize(format, GetLevelWidth(level), GetLevelHeight(level))) return false;
  }
  return true;
}

bool DecompressLevel(const CompressedImage& image, int level, Image& out) {
  if (!image.IsValid() || level < 0 || static_cast<std::size_t>(level) >= image.levels.size()) return false;
  const int width = image.GetLevelWidth(level);
  const int height = image.GetLevelHeight(level);
  // Decoding goes into a local picture, and `out` is replaced only at the end, so a refused call
  // leaves the caller's picture alone.
  Image decoded(width, height, Color{0, 0, 0, 0});
  DecompressDxtImage(decoded.GetPixels(), width, height, image.levels[static_cast<std::size_t>(level)].data(),
                     SquishFlags(image.format));
  out = std::move(decoded);
  return true;
}

bool IsS3tcUploadAvailable() {
  // The extension query comes last because it needs a current OpenGL context, which the device
  // check before it stands for.
  return gS3tcEnabled && RenderDevice::IsAvailable() && epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
}

void SetS3tcUploadEnabled(bool enabled) { gS3tcEnabled = enabled; }

void SetDefaultTextureFilter(TextureFilter filter) { gDefaultFilter = filter; }
TextureFilter GetDefaultTextureFilter() { return gDefaultFilter; }
void SetDefaultLodBias(float bias) {
  gDefaultLodBias = bias;
  // Overwrites the bias of each registered texture, including one set on it individually through
  // SetLodBias.
  for (Texture* texture : DefaultBiasTextures()) texture->SetLodBias(bias);
}
float GetDefaultLodBias() { return gDefaultLodBias; }

Texture::~Texture() {
  Release();
  if (mFollowsDefaultBias) std::erase(DefaultBiasTextures(), this);
}

// Puts the texture back to not created (width 0). Format, filter, wrap, compare and bias survive,
// which lets the create methods call this first and still use settings made earlier.
void Texture::Release() {
  // Without the device there is no GL call to make, and the handle is simply forgotten.
  if (mHandle && RenderDevice::IsAvailable()) {
    GLuint handle = mHandle;
    glDeleteTextures(1, &handle);
  }
  mHandle = 0;
  mWidth = mHeight = mLayers = 0;
  mLevelCount = 1;
  mUploadedCompressed = false;
  mKept.reset();
}

bool Texture::Create2D(int width, int height, TextureFormat format, const std::uint8_t* rgba, bool mipmaps) {
  Release();
  if (width <= 0 || height <= 0 || IsCompressedFormat(format)) return false;
  mWidth = width;
  mHeight = height;
  mLayers = 0;
  mFormat = format;
  // Mipmaps are dropped silently for formats other than the byte colours, and ApplySampling then
  // picks filters that need no mip chain.
  mMipmaps = mipmaps && IsByteColorFormat(format);
  // Replaces any filter set before the call; a different one for a depth texture has to be set
  // after creation.
  if (IsDepth()) mFilter = TextureFilter::Nearest;
  if (!RenderDevice::IsAvailable()) return true;
  const GlFormat gl = ToGl(format);
  GLuint handle = 0;
  glGenTextures(1, &handle);
  mHandle = handle;
  glBindTexture(GL_TEXTURE_2D, handle);
  // Rows are tightly packed. With OpenGL's default alignment of 4, an R8 picture 5 texels wide
  // would be read as if its rows were 8 bytes long.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (rgba && IsByteColorFormat(format)) {
    // Pictures come top row first; OpenGL's first row is the bottom one. Rows are uploaded in
    // picture order and the texture coordinates treat v = 0 as the top.
    glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, width, height, 0, gl.format, gl.type, rgba);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, width, height, 0, gl.format, gl.type, nullptr);
  }
  if (mMipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  ApplySampling();
  return gl::CheckErrors("Texture::Create2D");
}

bool Texture::CreateArray(int width, int height, int layers, TextureFormat format) {
  Release();
  if (width <= 0 || height <= 0 || layers <= 0 || IsCompressedFormat(format)) return false;
  mWidth = width;
  mHeight = height;
  mLayers = layers;
  mFormat = format;
  mMipmaps = false;
  // Linear rather than the nearest filter of 2D depth textures: with depth comparison on, the
  // device can then blend the results of neighbouring comparisons.
  if (IsDepth()) mFilter = TextureFilter::Linear;
  if (!RenderDevice::IsAvailable()) return true;
  const GlFormat gl = ToGl(format);
  GLuint handle = 0;
  glGenTextures(1, &handle);
  mHandle = handle;
  glBindTexture(GL_TEXTURE_2D_ARRAY, handle);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, gl.internal, width, height, layers, 0, gl.format, gl.type, nullptr);
  ApplySampling();
  return gl::CheckErrors("Texture::CreateArray");
}

bool Texture::CreateFromImage(const Image& image, bool srgb) {
  if (image.IsEmpty()) return false;
  // These settings must be in place before Create2D, whose closing ApplySampling sends them to the
  // device. An empty picture has already returned, leaving the texture as it was.
  mFilter = gDefaultFilter;
  mWrap = TextureWrap::Repeat;
  mLodBias = gDefaultLodBias;
  // The flag keeps a texture that is filled repeatedly from being listed more than once; it stays
  // registered until it is destroyed.
  if (!mFollowsDefaultBias) {
    DefaultBiasTextures().push_back(this);
    mFollowsDefaultBias = true;
  }
  return Create2D(image.GetWidth(), image.GetHeight(), srgb ? TextureFormat::SRGBA8 : TextureFormat::RGBA8,
                  image.GetPixels(), true);
}

// The old contents go before the picture is checked, so an invalid picture leaves the texture
// empty.
bool Texture::CreateCompressed(const CompressedImage& image) {
  Release();
  if (!image.IsValid()) return false;
  mWidth = image.width;
  mHeight = image.height;
  mLayers = 0;
  mFormat = image.format;
  mLevelCount = static_cast<int>(image.levels.size());
  mMipmaps = mLevelCount > 1;
  if (!RenderDevice::IsAvailable()) {
    // A copy of the whole picture, so ReadPixels and UpdateCompressedLevel work without a device.
    mKept = std::make_shared<const CompressedImage>(image);
    return true;
  }
  // Decided once for the whole chain, so that all levels share one storage format.
  const bool blocks = IsS3tcUploadAvailable();
  GLuint handle = 0;
  glGenTextures(1, &handle);
  mHandle = handle;
  glBindTexture(GL_TEXTURE_2D, handle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Only the levels the picture brings: the chain ends at the last of them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Three levels give a maximum of 2. OpenGL's default expects a chain down to 1x1 and would treat
  // a shorter one as incomplete when sampled with mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mLevelCount - 1);
  for (int level = 0; level < mLevelCount; ++level) {
    const int width = image.GetLevelWidth(level);
    const int height = image.GetLevelHeight(level);
    const std::vector<std::uint8_t>& data = image.levels[static_cast<std::size_t>(level)];
    if (blocks) {
      glCompressedTexImage2D(GL_TEXTURE_2D, level, CompressedInternal(image.format), width, height, 0,
                             static_cast<GLsizei>(data.size()), data.data());
    } else {
      Image decoded;
      DecompressLevel(image, level, decoded);
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, decoded.GetPixels());
    }
  }
  // UpdateCompressedLevel goes by this rather than asking for S3TC again, since the switch may
  // change while the storage of this texture does not.
  mUploadedCompressed = blocks;
  ApplySampling();
  return gl::CheckErrors("Texture::CreateCompressed");
}

bool Texture::UpdateCompressedLevel(int level, const std::uint8_t* blocks, std::size_t size) {
  if (!blocks || !IsCreated() || IsArray() || !IsCompressedFormat(mFormat) || level < 0 || level >= mLevelCount) return false;
  // Same halving as CompressedImage. Level 2 of a 64x32 texture is 16x8, which is 4 by 2 blocks,
  // so a DXT1 update must bring exactly 64 bytes.
  const int width = std::max(1, mWidth >> level);
  const int height = std::max(1, mHeight >> level);
  if (size != CompressedLevelSize(mFormat, width, height)) return false;
  if (mKept) {
    // The kept picture is shared and const, so a changed copy takes its place; whoever still holds
    // the pointer from GetKeptBlocks keeps seeing the old blocks.
    auto kept = std::make_shared<CompressedImage>(*mKept);
    kept->levels[static_cast<std::size_t>(level)].assign(blocks, blocks + size);
    mKept = std::move(kept);
    return true;
  }
  if (!mHandle) return false;
  glBindTexture(GL_TEXTURE_2D, mHandle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (mUploadedCompressed) {
    glCompressedTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, CompressedInternal(mFormat),
                              static_cast<GLsizei>(size), blocks);
  } else {
    // Wraps the blocks as a picture of their own whose level 0 has the size of the target level,
    // so DecompressLevel can check and decode them.
    CompressedImage one;
    one.format = mFormat;
    one.width = width;
    one.height = height;
    one.levels.emplace_back(blocks, blocks + size);
    Image decoded;
    if (!DecompressLevel(one, 0, decoded)) return false;
    glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, decoded.GetPixels());
  }
  return gl::CheckErrors("Texture::UpdateCompressedLevel");
}

bool Texture::ReadPixels(Image& out, int level) const {
  if (!IsCreated() || IsArray() || IsDepth() || level < 0) return false;
  if (mKept) return DecompressLevel(*mKept, level, out);
  if (!mHandle || !RenderDevice::IsAvailable()) return false;
  // Mipmaps generated by the device are not counted: an uncompressed texture answers for level 0
  // only.
  const int levels = IsCompressedFormat(mFormat) ? mLevelCount : 1;
  if (level >= levels) return false;
  Image pixels(std::max(1, mWidth >> level), std::max(1, mHeight >> level));
  glBindTexture(GL_TEXTURE_2D, mHandle);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.GetPixels());
  if (!gl::CheckErrors("Texture::ReadPixels")) return false;
  out = std::move(pixels);
  return true;
}

bool Texture::Update(const std::uint8_t* rgba) {
  if (!rgba || !IsByteColorFormat(mFormat) || IsArray() || !IsCreated()) return false;
  // Without a device object the call succeeds, but the pixels are not stored.
  if (!mHandle) return true;
  glBindTexture(GL_TEXTURE_2D, mHandle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  if (mMipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return gl::CheckErrors("Texture::Update");
}

bool Texture::UpdateRect(int x, int y, int width, int height, const std::uint8_t* pixels, int pitch) {
  if (!pixels || IsArray() || !IsCreated() || (mFormat != TextureFormat::R8 && !IsByteColorFormat(mFormat)))
    return false;
  // Comparing x with mWidth - width avoids the sum x + width, which could overflow. In a texture
  // 100 wide, a rectangle 30 wide may start at 70 at the latest.
  if (x < 0 || y < 0 || width < 1 || height < 1 || pitch < width || x > mWidth - width || y > mHeight - height)
    return false;
  if (!mHandle) return true;
  const GlFormat gl = ToGl(mFormat);
  glBindTexture(GL_TEXTURE_2D, mHandle);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Lets the device step over the rest of each source row when `pitch` is larger than the
  // rectangle's width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, gl.format, gl.type, pixels);
  // Row length is global OpenGL state. The other uploads here expect tightly packed rows and would
  // read skewed pixels if it stayed set.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Only level 0 was written, so the smaller levels are rebuilt from it to match.
  if (mMipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return gl::CheckErrors("Texture::UpdateRect");
}

void Texture::SetFilter(TextureFilter filter) {
  mFilter = filter;
  ApplySampling();
}

void Texture::SetWrap(TextureWrap wrap) {
  mWrap = wrap;
  ApplySampling();
}

void Texture::SetDepthCompare(bool on) {
  mCompare = on;
  ApplySampling();
}

void Texture::SetLodBias(float bias) {
  mLodBias = bias;
  ApplySampling();
}

// Sends all sampling settings at once and does nothing without a device object, so the setters may
// be called before creation: the values are stored and applied when the object is made. It leaves
// the texture bound on the active unit.
void Texture::ApplySampling() {
  if (!mHandle) return;
  const GLenum target = IsArray() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
  glBindTexture(target, mHandle);
  GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
  switch (mFilter) {
    case TextureFilter::Nearest: minFilter = magFilter = GL_NEAREST; break;
    // A mipmap filter is chosen only when the texture has mip levels; without them OpenGL would
    // treat it as incomplete.
    case TextureFilter::Linear: minFilter = mMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR; break;
    case TextureFilter::Trilinear:
    case TextureFilter::Anisotropic: minFilter = mMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR; break;
  }
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
  if (mFilter == TextureFilter::Anisotropic && mMipmaps &&
      epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
  }
  const GLint wrap = mWrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
  if (IsDepth()) {
    glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, mCompare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  }
  if (mMipmaps) glTexParameterf(target, GL_TEXTURE_LOD_BIAS, mLodBias);
}

// Leaves `unit` active, so later uploads and setting changes bind their texture there too. A
// texture without a device object has handle 0, which unbinds the unit.
void Texture::Bind(int unit) const {
  if (!RenderDevice::IsAvailable()) return;
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(IsArray() ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, mHandle);
}

RenderTarget::~RenderTarget() { Release(); }

// Frees the framebuffer only, since the attached textures belong to the caller. Setting the colour
// count to 0 makes GetColor answer null for the old pointers.
void RenderTarget::Release() {
  if (mHandle && RenderDevice::IsAvailable()) {
    GLuint handle = mHandle;
    glDeleteFramebuffers(1, &handle);
  }
  mHandle = 0;
  mColorCount = 0;
  mDepth = nullptr;
  mWidth = mHeight = 0;
}

// Checks sizes and kinds before any OpenGL call, and stores the textures only once they all pass.
// After a refusal the target is empty, because the previous one was released first.
bool RenderTarget::Create(Texture* const* colors, int colorCount, Texture* depth, int depthLayer) {
  Release();
  if (colorCount < 0 || colorCount > kMaxColorTargets || (colorCount == 0 && !depth)) return false;
  int width = 0, height = 0;
  // The first texture sets the size and the rest must match it. Width 0 can mean "not set yet"
  // because a created texture is at least 1 wide.
  auto takeSize = [&](const Texture* t) {
    if (!t || !t->IsCreated()) return false;
    if (width == 0) {
      width = t->GetWidth();
      height = t->GetHeight();
    }
    return t->GetWidth() == width && t->GetHeight() == height;
  };
  for (int i = 0; i < colorCount; ++i)
    if (!takeSize(colors[i]) || colors[i]->IsDepth()) return false;
  if (depth && (!takeSize(depth) || !depth->IsDepth())) return false;
  for (int i = 0; i < colorCount; ++i) mColors[i] = colors[i];
  mColorCount = colorCount;
  mDepth = depth;
  mWidth = width;
  mHeight = height;
  if (!RenderDevice::IsAvailable()) return true;

  GLuint handle = 0;
  glGenFramebuffers(1, &handle);
  mHandle = handle;
  glBindFramebuffer(GL_FRAMEBUFFER, handle);
  GLenum buffers[kMaxColorTargets];
  for (int i = 0; i < colorCount; ++i) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D,
                           colors[i]->GetHandle(), 0);
    buffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
  }
  if (colorCount > 0) {
    glDrawBuffers(colorCount, buffers);
  } else {
    // A depth-only target has no colour attachment, so drawing and reading colour are turned off;
    // some drivers otherwise report the framebuffer as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  if (depth) {
    // The attachment point has to match the format: a format with stencil goes to the combined
    // point, a pure depth format to the depth point.
    const GLenum attachment = depth->GetFormat() == TextureFormat::Depth24Stencil8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                                   : GL_DEPTH_ATTACHMENT;
    if (depth->IsArray()) {
      // The default layer of -1 becomes layer 0 here.
      glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, depth->GetHandle(), 0, std::max(0, depthLayer));
    } else {
      glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth->GetHandle(), 0);
    }
  }
  // The status must be read while the new framebuffer is still bound. The window is bound
  // afterwards on success and failure alike, so a caller drawing into another target has to bind
  // that again.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Report(kReportError, "render target of %dx%d is incomplete (0x%04x)", width, height, status);
    Release();
    return false;
  }
  return gl::CheckErrors("RenderTarget::Create");
}

void RenderTarget::Bind() const {
  if (!RenderDevice::IsAvailable()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, mHandle);
  // The viewport is not part of the framebuffer, so it is set with each switch; otherwise drawing
  // would keep the size of the previous target.
  glViewport(0, 0, mWidth, mHeight);
}

void RenderTarget::BindWindow(int width, int height) {
  if (!RenderDevice::IsAvailable()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace eng
