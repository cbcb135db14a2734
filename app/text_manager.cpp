/*
 * Keeps the loaded fonts, measures text and queues its glyphs as quads, one page set per font and
 * layer. Drawing calls only fill the current buffers of these sets; Flush passes the buffers to
 * the bitmaps, and DrawScreenOverlay then draws those. After a Flush the sets are not emptied at
 * once: mRecyclePending makes the next drawing call, or the next Flush if nothing was drawn,
 * recycle them first. Measuring and drawing share the markup parser of the current font, so each
 * pass resets it before feeding text.
 */
#include "app/text_manager.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "app/text_detail.h"
#include "app/text_emitter.h"
#include "app/text_wrap_layout.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/error.h"
#include "engine/overlay/overlay.h"

using textdetail::Snap;

namespace {

// Source name and lines of the allocation failures.
constexpr const char* kTextManagerSource = "TextManager";
constexpr int kPageSetLine = 1241;
constexpr int kFontLine = 1488;

constexpr const char16_t* kDefaultFontName = u"base:Fonts/default";

// Lives outside the manager, so the lookup can outlast an instance; it is null until one is set.
TextKeyNameLookup gKeyNameLookup = nullptr;

// Takes exactly one font name. The font also becomes the current one, because the work is done by
// SetFontAndPrecache.
bool PrecacheFontCommand(const BLString& args) {
  BLCmdArgs parsed(args);
  if (parsed.GetCount() != 1) {
    BLConsolePrintf("?Usage: PrecacheFont [FontName]");
    return false;
  }
  TextManager* manager = TextManager::Get();
  if (manager == nullptr) return false;
  manager->SetFontAndPrecache(parsed.GetArg(0).ToWide());
  return true;
}

bool UncacheFontsCommand(const BLString& args) {
  BLCmdArgs parsed(args);
  if (parsed.GetCount() != 0) {
    BLConsolePrintf("?Usage: UncacheFonts");
    return false;
  }
  if (TextManager* manager = TextManager::Get()) manager->UncacheFonts();
  return true;
}

BLConsoleCommand gPrecacheFontCommand("PrecacheFont", &PrecacheFontCommand);
BLConsoleCommand gUncacheFontsCommand("UncacheFonts", &UncacheFontsCommand);

}  // namespace

TextManager::TextManager() {
  ResetPalette();
}

// The list owns the fonts. The current and default pointers only refer to entries in it, so they
// are cleared with it.
TextManager::~TextManager() {
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mFonts.RemoveAll();
  mCurrentFont = nullptr;
  mDefaultFont = nullptr;
}

void TextManager::SetKeyNameLookup(TextKeyNameLookup lookup) { gKeyNameLookup = lookup; }

TextKeyNameLookup TextManager::GetKeyNameLookup() { return gKeyNameLookup; }

Font* TextManager::FindFont(const BLWString& name) const {
  // Every text element selects its font before it measures or draws, mostly the font selected
  // already. The current font came from this search (fonts are only added when it failed and
  // only removed all at once), so a name byte-equal to its name finds it first.
  if (mCurrentFont != nullptr) {
    const BLWString& current = mCurrentFont->GetName();
    const int length = current.GetLength();
    // An empty name, or one that differs in any character, goes on to the list, where the string's
    // own comparison decides.
    if (length > 0 && length == name.GetLength() &&
        std::char_traits<char16_t>::compare(current.GetText(), name.GetText(), static_cast<size_t>(length)) == 0)
      return mCurrentFont;
  }
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext())
    if (node->mValue->GetName() == name) return node->mValue;
  return nullptr;
}

Font* TextManager::LoadFont(const BLWString& name) {
  Font* font = new (std::nothrow) Font(name);
  if (font == nullptr) BLThrowOutOfMemory(kTextManagerSource, kFontLine);
  // The font joins the list before it loads, so from here on the destructor takes care of deleting
  // it.
  mFonts.AddTail(font);
  font->Load();
  return font;
}

Font* TextManager::GetFont(const BLWString& name) {
  if (Font* font = FindFont(name)) return font;
  return LoadFont(name);
}

Font* TextManager::SetFont(const BLWString& name) {
  mCurrentFont = GetFont(name);
  return mCurrentFont;
}

Font* TextManager::SetFontAndPrecache(const BLWString& name) {
  Font* font = SetFont(name);
  // A font that already has page sets has created its page bitmaps, so the texture is only
  // requested while both lists are empty. The flag below is set either way and is what lets
  // UncacheFonts drop the font's spare sets.
  if (font->mInUse.GetCount() == 0 && font->mSpare.GetCount() == 0) {
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->PrecacheTexture(name);
  }
  font->mPrecached = true;
  return font;
}

// Looked up on first use and then kept. It goes through GetFont rather than SetFont, so the
// current font stays selected.
Font* TextManager::GetDefaultFont() {
  if (mDefaultFont == nullptr) mDefaultFont = GetFont(kDefaultFontName);
  return mDefaultFont;
}

// The height is either relative or in pixels: each setter puts −1 into the other value, and
// GetTextHeight skips values that are not above 0.
void TextManager::SetTextHeight(float relative) {
  mRelativeHeight = relative;
  mPixelHeight = -1.0f;
}

void TextManager::SetTextPixelHeight(float pixels) {
  mPixelHeight = pixels;
  mRelativeHeight = -1.0f;
}

float TextManager::GetTextHeight() const {
  if (mCurrentFont == nullptr) return 1.0f;
  if (mPixelHeight > 0.0f) return mPixelHeight;
  // A relative height multiplies the font's line height: 1.5 with a line height of 20 gives 30
  // pixels. With neither height set, or no font, the result is 1, so callers never get zero.
  if (mRelativeHeight > 0.0f) return mRelativeHeight * mCurrentFont->GetLineHeight();
  return 1.0f;
}

// The spacing is a percentage of the font's space advance, scaled to the text height. Spacing 10,
// advance 8, line height 20 and h 40 give 40 * 0.8 / 20 = 1.6 pixels. The guard also prevents a
// division by a zero line height.
float TextManager::CharSpacingPixels(float h) const {
  if (mCurrentFont == nullptr || !(mCurrentFont->GetLineHeight() > 0.0f)) return 0.0f;
  return h * (mCharSpacing * 0.01f * mCurrentFont->GetSpaceAdvance()) / mCurrentFont->GetLineHeight();
}

// An index outside the palette means the text's own colour, mColor. GetPaletteColor differs: it
// answers all zeros for such an index.
BLColor TextManager::ColorOf(int index) const {
  if (index >= 0 && index < kPaletteSize) return mPalette[index];
  return mColor;
}

void TextManager::SetPaletteColor(int index, const BLColor& color) {
  if (index >= 0 && index < kPaletteSize) mPalette[index] = color;
}

BLColor TextManager::GetPaletteColor(int index) const {
  if (index >= 0 && index < kPaletteSize) return mPalette[index];
  return BLColor(0, 0, 0, 0);
}

void TextManager::ResetPalette() {
  for (BLColor& color : mPalette) color.Clear();
}

float TextManager::ScreenSize(const char* name) {
  if (BLCVarManager* vars = BLCVarManager::Peek()) {
    if (const BLCVar* var = vars->Find(name)) return var->GetFloat();
  }
  // Without the screen variables nothing is clipped away.
  return 1e9f;
}

// Measures the text as a single line, without handling line breaks. Inserted characters are
// measured in the default font and take no character spacing.
float TextManager::GetTextWidth(const char16_t* text) {
  Font* font = mCurrentFont;
  if (font == nullptr || text == nullptr) return 0.0f;
  const float h = GetTextHeight();
  Font* defaultFont = GetDefaultFont();
  TextMarkupParser& parser = font->mParser;
  parser.Reset();
  float width = 0.0f;
  int plain = 0;
  for (const char16_t* p = text; *p != 0; ++p) {
    parser.Feed(*p);
    // Feeding one character can leave nothing to draw yet or several characters at once, hence the
    // inner loop. The pending characters must be cleared afterwards, or they would be counted
    // again.
    if (!parser.CanDraw()) continue;
    for (int i = 0; i < parser.GetPendingCount(); ++i) {
      const bool inserted = parser.IsInserted();
      width += Font::Advance((inserted ? defaultFont : font)->Lookup(parser.GetPending(i)), h);
      if (!inserted) ++plain;
    }
    parser.ClearPending();
  }
  // Spacing lies between characters: five plain ones have four gaps. DrawText instead moves its
  // cursor by the spacing after every plain character, the last included.
  if (plain > 1) width += static_cast<float>(plain - 1) * CharSpacingPixels(h);
  return width;
}

// ---- page sets ------------------------------------------------------------------------------

FontPageSet* TextManager::GetPageSet(Font* font, int layer) {
  // One set per layer and font. When the current font is the default font, the second request of a
  // drawing call therefore finds the set of the first.
  for (int i = 0; i < font->mInUse.GetCount(); ++i)
    if (font->mInUse[i]->layer == layer) return font->mInUse[i];
  FontPageSet* set = nullptr;
  if (font->mSpare.GetCount() > 0) {
    set = font->mSpare[0];
    font->mSpare.RemoveAt(0);
  } else {
    set = new (std::nothrow) FontPageSet();
    if (set == nullptr) BLThrowOutOfMemory(kTextManagerSource, kPageSetLine);
    // One entry per font page, since Emit indexes the pages by the glyph's page number. An entry
    // stays even when its bitmap is null; Flush skips it.
    set->pages.resize(static_cast<std::size_t>(font->GetPageCount()));
    BitmapManager* bitmaps = BitmapManager::Get();
    for (int i = 0; i < font->GetPageCount(); ++i) {
      FontPageSet::Page& page = set->pages[static_cast<std::size_t>(i)];
      page.bitmap = bitmaps != nullptr ? bitmaps->CreateBitmap(font->GetPageName(i), 1, 2) : nullptr;
      if (page.bitmap != nullptr) {
        page.bitmap->SetTransparency(2, 1.0f);
        page.bitmap->SetFiltering(true);
      }
    }
  }
  set->layer = layer;
  // A spare set may have served another layer before, so its bitmaps are moved on every reuse.
  for (FontPageSet::Page& page : set->pages)
    if (page.bitmap != nullptr) page.bitmap->SetLayer(layer);
  set->inUse = true;
  font->mInUse.Push(set);
  return set;
}

// Flips each page to its other buffer and empties that one; the buffer last given to the bitmaps
// keeps its quads until the next flip. If buffer 0 was flushed, buffer 1 becomes current and
// empty. All sets then become spare and can serve any layer.
void TextManager::RecycleFont(Font* font) {
  for (int i = 0; i < font->mInUse.GetCount(); ++i) {
    FontPageSet* set = font->mInUse[i];
    for (FontPageSet::Page& page : set->pages) {
      page.current = 1 - page.current;
      page.buffers[page.current].clear();
    }
    set->inUse = false;
    font->mSpare.Push(set);
  }
  font->mInUse.Clear();
}

void TextManager::RecycleIfPending() {
  if (!mRecyclePending) return;
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) RecycleFont(node->mValue);
  mRecyclePending = false;
}

// Hands the frame's quads to the bitmaps; DrawScreenOverlay calls it before the bitmaps are drawn.
void TextManager::Flush() {
  // Still pending here means that nothing was drawn since the last Flush. Recycling now empties
  // the buffers, so the old text disappears instead of being queued again.
  if (mRecyclePending) {
    for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) RecycleFont(node->mValue);
  }
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) {
    Font* font = node->mValue;
    // Spare sets are visited too: their current buffers are empty, so bitmaps still visible from
    // an earlier frame get hidden.
    for (BLRingBuffer<FontPageSet*>* sets : {&font->mInUse, &font->mSpare}) {
      for (int i = 0; i < sets->GetCount(); ++i) {
        for (FontPageSet::Page& page : (*sets)[i]->pages) {
          if (page.bitmap == nullptr) continue;
          const std::vector<GlyphQuad>& quads = page.buffers[page.current];
          if (!quads.empty()) {
            page.bitmap->QueueQuads(quads.data(), static_cast<int>(quads.size()));
            page.bitmap->SetVisible(true);
          } else {
            page.bitmap->SetVisible(false);
          }
        }
      }
    }
  }
  mRecyclePending = true;
  mFlushedThisFrame = true;
}

// A frame without a Flush still has its quads dropped before the next drawing, so they do not pile
// up. After a Flush nothing is changed here, so text drawn later in that frame stays queued for
// the next Flush.
void TextManager::EndFrame() {
  if (!mFlushedThisFrame) mRecyclePending = true;
  mFlushedThisFrame = false;
}

// Releases only spare sets, and only of fonts marked as precached. Sets in use can still hold
// queued quads and are left alone, and the font itself stays loaded.
void TextManager::UncacheFonts() {
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) {
    Font* font = node->mValue;
    if (!font->mPrecached) continue;
    while (font->mSpare.GetCount() > 0) {
      Font::ReleasePageSet(font->mSpare[0]);
      font->mSpare.RemoveAt(0);
    }
    font->mPrecached = false;
  }
}

// ---- drawing --------------------------------------------------------------------------------

void TextManager::DrawText(float x, float y, int layer, const char16_t* text) {
  DrawText(x, y, layer, 0.0f, 0.0f, 0.0f, ScreenSize("r_xres"), ScreenSize("r_yres"), text);
}

void TextManager::DrawText(float x, float y, int layer, float rotation, float clipX, float clipY, float clipWidth,
                           float clipHeight, const char16_t* text) {
  // Must come before the page sets are fetched: it retires the sets of the last flushed frame, so
  // new glyphs do not mix with old ones. It runs even if there is no font or text to draw.
  RecycleIfPending();
  Font* font = mCurrentFont;
  if (font == nullptr || text == nullptr) return;
  const float h = GetTextHeight();
  if (mSnap) {
    x = Snap(x);
    y = Snap(y);
  }
  Emitter emitter;
  emitter.manager = this;
  emitter.font = font;
  emitter.defaultFont = GetDefaultFont();
  emitter.set = GetPageSet(font, layer);
  emitter.defaultSet = GetPageSet(emitter.defaultFont, layer);
  // The clip rectangle grows outwards to whole pixels: a left edge of 10.4 and a width of 20 give
  // 10 to 31.
  emitter.clip = Clip{std::floor(clipX), std::floor(clipY), std::ceil(clipX + clipWidth), std::ceil(clipY + clipHeight)};
  emitter.layer = layer;
  emitter.SetRotation(rotation, x, y);

  const float charPx = CharSpacingPixels(h);
  const float linePx = LineSpacingPixels(h);
  // Tests the whole line before rotation, as the glyph clipping does. With h 20 and the clip
  // starting at 0, a line at −30 is skipped, while one at −20 just touches the edge and still
  // counts.
  auto lineVisible = [&](float lineY) { return !(clipY > lineY + h) && !(lineY > clipY + clipHeight); };
  float cx = x, cy = y;
  bool visible = lineVisible(cy);
  TextMarkupParser& parser = font->mParser;
  parser.Reset();
  for (const char16_t* p = text; *p != 0; ++p) {
    parser.Feed(*p);
    if (!parser.CanDraw()) continue;
    for (int i = 0; i < parser.GetPendingCount(); ++i) {
      const char16_t c = parser.GetPending(i);
      if (c == 0) continue;
      if (c == u'\n') {
        cx = x;
        cy += h + linePx;
        visible = lineVisible(cy);
        continue;
      }
      // Characters of a hidden line are skipped only after parsing, so markup still takes effect
      // and line breaks still move on to later lines.
      if (!visible) continue;
      const bool inserted = parser.IsInserted();
      const Glyph& glyph = (inserted ? emitter.defaultFont : font)->Lookup(c);
      emitter.DrawGlyph(glyph, inserted, cx, cy, h, ColorOf(parser.GetColorIndex()),
                        parser.HasLink() ? parser.GetLinkKind() : -1, parser.GetLinkText());
      cx += Font::Advance(glyph, h) + (inserted ? 0.0f : charPx);
    }
    parser.ClearPending();
  }
}

// Shared by drawing, measuring and wrapping: a null emitter means nothing is drawn, a null out
// means no wrapped text is wanted. Callers have checked that there is a current font and a text.
void TextManager::LayoutWrapped(const char16_t* text, float x, float y, float wrapWidth, float lineSpacingPixels,
                                Emitter* emitter, BLWString* out, float& height, int& lines) {
  Font* font = mCurrentFont;
  // The layout is large (a word of 1024 characters); it lives on the heap.
  auto layout = std::make_unique<WrapLayout>(*this, font, GetDefaultFont(), x, y, wrapWidth, lineSpacingPixels,
                                             emitter, out);
  TextMarkupParser& parser = font->mParser;
  parser.Reset();
  for (const char16_t* p = text; *p != 0; ++p) layout->Source(parser, *p);
  layout->Finish(height, lines);
}

void TextManager::DrawWrappedText(const char16_t* text, int layer, float x, float y, float wrapWidth, float clipX,
                                  float clipY, float clipWidth, float clipHeight, float rotation) {
  RecycleIfPending();
  Font* font = mCurrentFont;
  if (font == nullptr || text == nullptr) return;
  // A clip size below −1e11 stands for the screen's size; width and height are replaced
  // independently.
  if (clipWidth < -1e11f) clipWidth = ScreenSize("r_xres");
  if (clipHeight < -1e11f) clipHeight = ScreenSize("r_yres");
  if (mSnap) {
    x = Snap(x);
    y = Snap(y);
  }
  Emitter emitter;
  emitter.manager = this;
  emitter.font = font;
  emitter.defaultFont = GetDefaultFont();
  emitter.set = GetPageSet(font, layer);
  emitter.defaultSet = GetPageSet(emitter.defaultFont, layer);
  emitter.clip = Clip{std::floor(clipX), std::floor(clipY), std::ceil(clipX + clipWidth), std::ceil(clipY + clipHeight)};
  emitter.layer = layer;
  emitter.SetRotation(rotation, x, y);
  float height = 0.0f;
  int lines = 0;
  LayoutWrapped(text, x, y, wrapWidth, LineSpacingPixels(GetTextHeight()), &emitter, nullptr, height, lines);
}

// The results are zeroed first, so a missing font or text reports no height and no lines.
void TextManager::MeasureWrappedText(const char16_t* text, float wrapWidth, float& height, int& lines) {
  height = 0.0f;
  lines = 0;
  if (mCurrentFont == nullptr || text == nullptr) return;
  LayoutWrapped(text, 0.0f, 0.0f, wrapWidth, LineSpacingPixels(GetTextHeight()), nullptr, nullptr, height, lines);
}

// Passes 0 as line spacing, where MeasureWrappedText passes the current one, so the two heights
// need not agree.
void TextManager::WrapText(const char16_t* text, float wrapWidth, BLWString& out, float& height, int& lines) {
  out = u"";
  height = 0.0f;
  lines = 0;
  if (mCurrentFont == nullptr || text == nullptr) return;
  LayoutWrapped(text, 0.0f, 0.0f, wrapWidth, 0.0f, nullptr, &out, height, lines);
}

// Links are stored one rectangle per glyph, edges included. Among hits of the wanted kind the
// lowest layer wins, and within a layer the one found first. The answer points into the stored
// link and is not a copy; it is null when nothing is hit.
const char16_t* TextManager::FindLink(float x, float y, int kind) const {
  const TextLink* best = nullptr;
  for (int i = 0; i < mLinks.GetCount(); ++i) {
    const TextLink& link = mLinks[i];
    if (link.kind != kind) continue;
    const float dx = x - link.x, dy = y - link.y;
    if (dx < 0.0f || dy < 0.0f || dx > link.width || dy > link.height) continue;
    if (best == nullptr || link.layer < best->layer) best = &link;
  }
  return best != nullptr ? best->text : nullptr;
}

// The order matters: Flush fills the bitmaps before DrawAll draws them, and the application's
// overlay comes after both, starting at layer 0. Without a bitmap manager nothing is flushed, and
// EndFrame then marks the queued text for recycling.
void DrawScreenOverlay(int width, int height, const std::function<void(eng::Overlay&)>& appOverlay) {
  BitmapManager* bitmaps = BitmapManager::Get();
  if (bitmaps == nullptr) return;
  eng::Overlay& overlay = bitmaps->GetOverlay();
  overlay.Begin(width, height);
  if (TextManager* text = TextManager::Get()) text->Flush();
  bitmaps->DrawAll(overlay);
  if (appOverlay) {
    overlay.SetLayer(0);
    appOverlay(overlay);
  }
  overlay.End();
}
