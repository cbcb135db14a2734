/*
 * Turns the glyphs of one drawing call into clipped quads in the page buffers, which the text
 * manager's Flush later hands to the bitmaps. DrawGlyph settles the size and the page set, then
 * Emit clips, turns and queues the quad and records its link. Emit reads the cosine, sine and
 * origin that SetRotation stores, so the rotation has to be set before the first glyph; the
 * defaults leave text unturned.
 */
#include "app/text_emitter.h"

#include <cmath>
#include <iterator>

#include "app/text_detail.h"

using textdetail::Snap;

namespace {

// Quad buffers of the page sets grow in steps of this many quads.
constexpr std::size_t kQuadGrowth = 256;

}  // namespace

// With y growing downwards, a positive angle turns text counter-clockwise: at 90 degrees a glyph
// 10 pixels right of the origin lands 10 pixels above it.
void TextManager::Emitter::SetRotation(float degrees, float ox, float oy) {
  angle = degrees;
  const float radians = degrees * eng::kPi / 180.0f;
  cosA = std::cos(radians);
  sinA = std::sin(radians);
  originX = ox;
  originY = oy;
}

void TextManager::Emitter::DrawGlyph(const Glyph& glyph, bool inserted, float x, float y, float h, const BLColor& color, int linkKind,
               const char16_t* linkText) {
  float gx = x + glyph.xOffset, gy = y + glyph.yOffset, gw = glyph.width, gh = glyph.height;
  // A scalable glyph is stretched to the text height in proportion: 8 by 16 at height 32 becomes
  // 16 by 32. Others keep their own size and offsets.
  if (glyph.scalable) {
    gx = x;
    gy = y;
    gw = glyph.height > 0.0f ? glyph.width * h / glyph.height : 0.0f;
    gh = h;
  }
  Emit(inserted ? defaultSet : set, glyph, gx, gy, gw, gh, color, linkKind, linkText);
}

void TextManager::Emitter::Emit(FontPageSet* target, const Glyph& glyph, float x, float y, float w, float h, const BLColor& color,
          int linkKind, const char16_t* linkText) {
  if (target == nullptr || glyph.page < 0 || static_cast<std::size_t>(glyph.page) >= target->pages.size()) return;
  // Also keeps the divisions below away from zero.
  if (!(w > 0.0f) || !(h > 0.0f)) return;
  float sx = glyph.x, sy = glyph.y, sw = glyph.width, sh = glyph.height;
  // Source units per drawn pixel, so the picture is cut along with the quad: at kx 2, losing 3
  // pixels on the left moves sx by 6. Clipping comes before turning, so the clip rectangle applies
  // to the unturned text.
  const float kx = sw / w, ky = sh / h;
  if (x < clip.left) {
    const float d = clip.left - x;
    w -= d;
    sw -= kx * d;
    sx += kx * d;
    x = clip.left;
  }
  if (y < clip.top) {
    const float d = clip.top - y;
    h -= d;
    sh -= ky * d;
    sy += ky * d;
    y = clip.top;
  }
  if (x + w > clip.right) {
    const float d = x + w - clip.right;
    w -= d;
    sw -= kx * d;
  }
  if (y + h > clip.bottom) {
    const float d = y + h - clip.bottom;
    h -= d;
    sh -= ky * d;
  }
  if (!(sw > 0.0f) || !(sh > 0.0f) || !(w > 0.0f) || !(h > 0.0f)) return;
  const float dx = x - originX, dy = y - originY;
  const float rx = originX + cosA * dx + sinA * dy;
  const float ry = originY - sinA * dx + cosA * dy;

  FontPageSet::Page& page = target->pages[static_cast<std::size_t>(glyph.page)];
  std::vector<GlyphQuad>& buffer = page.buffers[page.current];
  if (buffer.size() == buffer.capacity()) buffer.reserve(buffer.size() + kQuadGrowth);
  GlyphQuad quad;
  quad.sx = sx;
  quad.sy = sy;
  quad.sw = sw;
  quad.sh = sh;
  quad.x = Snap(rx);
  quad.y = Snap(ry);
  quad.width = Snap(w);
  quad.height = Snap(h);
  quad.color = color;
  quad.flags[2] = 1;
  quad.extra[0] = angle;
  buffer.push_back(quad);

  if (linkKind >= 0 && linkText != nullptr && linkText[0] != 0 && !manager->mLinksOff) {
    TextLink link;
    link.kind = linkKind;
    std::size_t n = 0;
    // Longer link text is cut, leaving room for the closing zero.
    while (n + 1 < std::size(link.text) && linkText[n] != 0) {
      link.text[n] = linkText[n];
      ++n;
    }
    link.text[n] = 0;
    link.x = rx;
    link.y = ry;
    link.width = w;
    link.height = h;
    link.layer = layer;
    manager->mLinks.Push(link);
  }
}
