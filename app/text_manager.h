// Fonts and text drawing. All screen text of the game is laid out and drawn by the one
// TextManager: it loads bitmap fonts by name (page textures plus a table of glyph rectangles
// read from ".fnt" or ".def" files), keeps a current font, text height, spacing and colour, and
// measures, draws single lines, draws word-wrapped text and wraps text into a string.
//
// Text may carry markup:
//   §(n)      palette colour n (0..99; -1 back to the manager's colour)
//   §{text}   a link of kind 0 named text; §{} ends it
//   §^text^   a link of kind 1
//   §[name]   the display text of an input name (a control such as "Keyboard0.PgUp" or the
//             control bound to an action), drawn in the default font
//   \n        a new line; "\ " and "\\" stand for a blank and a backslash
//   ESC ... FS (U+001B ... U+001C)  drawn as written, without markup
//
// Drawing does not render at once: every glyph becomes a quad queued into one ScreenBitmap per
// font page and layer; once per frame (Flush, in the overlay pass) the quads are handed to those
// bitmaps, which the BitmapManager draws in layer order. Text therefore lasts one frame and is
// drawn again every frame; the frame loop ends each frame with EndFrame, which drops the text of
// a frame whose overlay was not drawn.
//
// The classes live in one file each: text_markup_parser.cpp, font.cpp, text_emitter.cpp,
// text_wrap_layout.cpp and text_manager.cpp.
//
// Font names are device URLs without an extension ("base:Fonts/default"). A font is read from
// NAME.def or NAME.fnt, or from numbered pages NAME0.def, NAME1.def, ... (likewise ".fnt"); the
// texture of a page is the page name with ".dds". In ".fnt" files (the XML form of the AngelCode
// bitmap-font description) every advance is read as xadvance + 6; ".def" files are packed
// 10-byte records (uint16 code, int16 x1, y1, x2, y2, little-endian) of glyphs that scale with
// the text height.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/singleton.h"
#include "baselib/blstring.h"
#include "baselib/color.h"
#include "baselib/list.h"
#include "baselib/maptree.h"
#include "baselib/ringbuffer.h"

namespace eng {
class Overlay;
}

// The display text of an input name for the §[name] markup: true with the text when the input
// manager knows the name. Installed by whoever links the input manager
// (TextManager::SetKeyNameLookup).
using TextKeyNameLookup = bool (*)(const char* name, BLWString& text);

struct Glyph {
  std::uint16_t code = 0;
  float x = 0.0f, y = 0.0f;           // texels in the page texture
  float width = 0.0f, height = 0.0f;  // texels
  float xOffset = 0.0f, yOffset = 0.0f;
  float xAdvance = 0.0f;
  int page = 0;
  bool scalable = false;  // ".def" glyphs scale with the text height, ".fnt" glyphs do not
};

// A rectangle of linked text on screen.
struct TextLink {
  int kind = 0;
  char16_t text[128] = {};
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  int layer = 0;
};

// The markup parser: each character of a text is fed to it; it holds characters back while it
// reads markup and releases the characters to draw into its pending buffer.
class TextMarkupParser {
 public:
  static constexpr int kMaxLinkText = 126;

  // State 0, colour -1, no link, nothing pending.
  void Reset();
  // One step with the next character of the text.
  void Feed(char16_t c);
  // The pending characters are to be drawn now (plain text or a literal stretch).
  bool CanDraw() const { return mState == 0 || mState == 7; }

  int GetPendingCount() const { return mPending.GetCount(); }
  char16_t GetPending(int index) const { return mPending[index]; }
  void ClearPending() { mPending.Clear(); }
  // The released characters of this step are inserted text (a key name).
  bool IsInserted() const { return mInserted; }
  int GetState() const { return mState; }
  int GetColorIndex() const { return mColorIndex; }
  int GetLinkKind() const { return mLinkKind; }
  const char16_t* GetLinkText() const { return mLinkText; }
  bool HasLink() const { return mLinkKind >= 0 && mLinkText[0] != 0; }

 private:
  // The pending characters after the first `skip`, as wide text.
  BLWString PendingText(int skip) const;
  void SetLink(int kind, const BLWString& text);

  int mState = 0;
  bool mInserted = false;
  int mColorIndex = -1;
  BLRingBuffer<char16_t> mPending;
  BLString mScratch;  // a name given to the key-name lookup
  int mLinkKind = -1;
  char16_t mLinkText[kMaxLinkText + 1] = {};
};

// One font's page bitmaps for one layer, with the quads of a frame.
struct FontPageSet {
  struct Page {
    ScreenBitmap* bitmap = nullptr;  // null when the page texture is missing
    std::vector<GlyphQuad> buffers[2];
    int current = 0;
  };
  std::vector<Page> pages;
  int layer = 0;
  bool inUse = false;
};

class Font {
 public:
  explicit Font(const BLWString& name) : mName(name) {}
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  // Releases the page sets (spare first) with their page bitmaps.
  ~Font();

  const BLWString& GetName() const { return mName; }
  float GetLineHeight() const { return mLineHeight; }
  float GetSpaceAdvance() const { return mSpaceAdvance; }
  int GetPageCount() const { return static_cast<int>(mPageNames.size()); }
  const BLWString& GetPageName(int page) const { return mPageNames[static_cast<std::size_t>(page)]; }
  int GetGlyphCount() const { return mGlyphs.GetCount(); }
  // The glyph of a code; a missing one gives the glyph of code 0, else the glyph at the root of
  // the table, else an all-zero glyph.
  const Glyph& Lookup(char16_t code) const;
  // The glyph of exactly that code, or null.
  const Glyph* Find(char16_t code) const;
  // The glyph's advance at text height h.
  static float Advance(const Glyph& glyph, float h);

  bool IsPrecached() const { return mPrecached; }
  int GetPageSetsInUse() const { return mInUse.GetCount(); }
  int GetSparePageSets() const { return mSpare.GetCount(); }

 private:
  friend class TextManager;

  // Reads the font's files (page count by probing, then each page).
  void Load();
  bool ReadFnt(const BLWString& page);
  bool ReadDef(const BLWString& page, int index);
  void AddGlyph(const Glyph& glyph);
  static void ReleasePageSet(FontPageSet* set);

  BLWString mName;
  BLMapTree<std::uint16_t, Glyph> mGlyphs;
  // The glyphs of the codes below 256 (null for none), into the tree's nodes, which stay where
  // they are: every character drawn or measured is looked up, nearly all of them in this range.
  std::array<const Glyph*, 256> mLowGlyphs{};
  float mLineHeight = 0.0f;
  float mSpaceAdvance = 0.0f;
  std::vector<BLWString> mPageNames;
  BLRingBuffer<FontPageSet*> mInUse;
  BLRingBuffer<FontPageSet*> mSpare;
  TextMarkupParser mParser;
  bool mPrecached = false;
};

class TextManager : public AppSingleton<TextManager> {
 public:
  static constexpr int kPaletteSize = 100;
  static constexpr int kMaxWordLength = 1024;
  static constexpr int kMaxWordLinks = 4;

  TextManager();
  TextManager(const TextManager&) = delete;
  TextManager& operator=(const TextManager&) = delete;
  // Deletes every font.
  virtual ~TextManager();

  // The display-text lookup of the §[name] markup (null: no name is known).
  static void SetKeyNameLookup(TextKeyNameLookup lookup);
  static TextKeyNameLookup GetKeyNameLookup();

  // Finds the font by name (case ignored) or loads it, and makes it current.
  Font* SetFont(const BLWString& name);
  // As SetFont; a font without page sets yet also gets its texture precached.
  Font* SetFontAndPrecache(const BLWString& name);
  // Finds or loads a font without selecting it.
  Font* GetFont(const BLWString& name);
  // "base:Fonts/default", loaded on the first call.
  Font* GetDefaultFont();
  Font* GetCurrentFont() const { return mCurrentFont; }
  int GetFontCount() const { return mFonts.GetCount(); }

  // Text height as a multiple of the font's line height (the pixel height is switched off).
  void SetTextHeight(float relative);
  // Text height in pixels (the relative height is switched off).
  void SetTextPixelHeight(float pixels);
  // The two settings as they stand (-1 for the one switched off).
  float GetPixelHeight() const { return mPixelHeight; }
  float GetRelativeHeight() const { return mRelativeHeight; }
  // Extra space between characters in percent of the font's space advance, and between lines
  // in percent of the text height.
  void SetCharSpacing(float percent) { mCharSpacing = percent; }
  void SetLineSpacing(float percent) { mLineSpacing = percent; }
  float GetCharSpacing() const { return mCharSpacing; }
  float GetLineSpacing() const { return mLineSpacing; }
  void SetColor(const BLColor& color) { mColor = color; }
  const BLColor& GetColor() const { return mColor; }
  void EnableSnap() { mSnap = true; }
  void DisableSnap() { mSnap = false; }
  bool IsSnapEnabled() const { return mSnap; }

  // The effective text height: the pixel height when > 0, else the relative height times the
  // font's line height when > 0, else 1 (also without a font).
  float GetTextHeight() const;
  // The width of the text on one line (0 without a font).
  float GetTextWidth(const char16_t* text);

  // Draws one line (new lines start again at x) at a layer, turned by `rotation` degrees about
  // (x, y), clipped to the rectangle.
  void DrawText(float x, float y, int layer, float rotation, float clipX, float clipY, float clipWidth,
                float clipHeight, const char16_t* text);
  // The same, clipped to the screen, unturned.
  void DrawText(float x, float y, int layer, const char16_t* text);
  // Word-wrapped drawing within `wrapWidth` from (x, y). A clip width or height below -1e11
  // means the screen's width or height.
  void DrawWrappedText(const char16_t* text, int layer, float x, float y, float wrapWidth, float clipX, float clipY,
                       float clipWidth, float clipHeight, float rotation = 0.0f);
  // The height and number of lines of the wrapped text (0 and 0 without a font).
  void MeasureWrappedText(const char16_t* text, float wrapWidth, float& height, int& lines);
  // Writes the text with a new line inserted at every automatic break (line spacing 0).
  void WrapText(const char16_t* text, float wrapWidth, BLWString& out, float& height, int& lines);

  // Once per frame, before the bitmaps are drawn: hands the queued glyphs to the page bitmaps.
  void Flush();
  // At the end of every frame: the text of a frame that no overlay pass handed over (the
  // overlay switched off, the rendering skipped) is dropped, so text never piles up and the
  // next frame shows its own text only.
  void EndFrame();
  // The next drawing call starts a new frame of text.
  bool IsRecyclePending() const { return mRecyclePending; }

  // The text of the topmost (lowest layer, then earliest) link of that kind whose rectangle
  // holds the point, or null.
  const char16_t* FindLink(float x, float y, int kind) const;
  void ClearLinks() { mLinks.Clear(); }
  void EnableLinks() { mLinksOff = false; }
  void DisableLinks() { mLinksOff = true; }
  int GetLinkCount() const { return mLinks.GetCount(); }
  const TextLink& GetLink(int index) const { return mLinks[index]; }

  // Palette entries 0..99 (other indices are ignored).
  void SetPaletteColor(int index, const BLColor& color);
  BLColor GetPaletteColor(int index) const;
  // All entries to zero.
  void ResetPalette();

  // The console command UncacheFonts: releases the spare page sets of precached fonts.
  void UncacheFonts();

 private:
  struct Clip {
    float left, top, right, bottom;
  };
  struct Emitter;
  class WrapLayout;

  Font* FindFont(const BLWString& name) const;
  Font* LoadFont(const BLWString& name);
  // The page set of the font for the layer (in use, spare, or new).
  FontPageSet* GetPageSet(Font* font, int layer);
  void RecycleFont(Font* font);
  void RecycleIfPending();
  float CharSpacingPixels(float h) const;
  float LineSpacingPixels(float h) const { return h * mLineSpacing * 0.01f; }
  BLColor ColorOf(int index) const;
  // Lays the text out word by word: draws when `emitter` is given, writes `out` when given.
  void LayoutWrapped(const char16_t* text, float x, float y, float wrapWidth, float lineSpacingPixels,
                     Emitter* emitter, BLWString* out, float& height, int& lines);
  static float ScreenSize(const char* name);

  BLList<Font*> mFonts;
  Font* mCurrentFont = nullptr;
  Font* mDefaultFont = nullptr;
  float mPixelHeight = 16.0f;
  float mRelativeHeight = -1.0f;
  float mCharSpacing = 0.0f;
  float mLineSpacing = 0.0f;
  BLColor mColor{255, 255, 255, 255};
  bool mSnap = true;
  bool mRecyclePending = true;
  bool mFlushedThisFrame = false;
  BLColor mPalette[kPaletteSize];
  BLRingBuffer<TextLink> mLinks;
  bool mLinksOff = false;
};

// The 2D content of the overlay pass on a screen of width × height pixels: the bitmap manager's
// overlay begins, the text manager hands over the glyphs of the frame, the bitmap manager draws
// its visible bitmaps, `appOverlay` adds the application's own 2D drawing, and the overlay
// ends. Nothing without the bitmap manager.
void DrawScreenOverlay(int width, int height, const std::function<void(eng::Overlay&)>& appOverlay = {});
