#include "app/text_manager.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>

#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/error.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "engine/overlay/overlay.h"

namespace {

// Source name and lines of the allocation failures.
constexpr const char* kSource = "TextManager";
constexpr int kPageSetLine = 1241;
constexpr int kFontLine = 1488;

constexpr char16_t kSection = u'\u00a7';
constexpr char16_t kEscape = u'\u001b';
constexpr char16_t kEndEscape = u'\u001c';
constexpr const char16_t* kDefaultFontName = u"base:Fonts/default";
// Quad buffers of the page sets grow in steps of this many quads.
constexpr std::size_t kQuadGrowth = 256;
// An advance read from a ".fnt" file gets this many pixels added.
constexpr float kFntAdvanceExtra = 6.0f;
constexpr float kPi = 3.14159265358979323846f;

TextKeyNameLookup gKeyNameLookup = nullptr;

const Glyph kNoGlyph{};

float Snap(float v) { return std::floor(v + 0.5f); }

// The leading decimal number of the text as the C runtime reads it: blanks, a sign, digits; no
// digits give 0, and values beyond the int range are held to it.
int ReadInt(const char16_t* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  long long value = 0;
  while (*text >= u'0' && *text <= u'9') {
    value = value * 10 + (*text++ - u'0');
    if (value > std::numeric_limits<int>::max()) value = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

BLWString PageFileName(const BLWString& page, const char16_t* extension) {
  BLWString name(page);
  name += extension;
  return name;
}

bool FileExists(const BLWString& name) { return BLFileSystem::Exists(name.GetText(), true); }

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

// ---------------------------------------------------------------------------------------------
// Markup parser

void TextMarkupParser::Reset() {
  mState = 0;
  mInserted = false;
  mColorIndex = -1;
  mPending.Clear();
  mLinkKind = -1;
  mLinkText[0] = 0;
}

BLWString TextMarkupParser::PendingText(int skip) const {
  BLWString text;
  const int count = mPending.GetCount();
  if (count <= skip) return text;
  std::vector<char16_t> buffer;
  buffer.reserve(static_cast<std::size_t>(count - skip) + 1);
  for (int i = skip; i < count; ++i) buffer.push_back(mPending[i]);
  buffer.push_back(0);
  text = buffer.data();
  return text;
}

void TextMarkupParser::SetLink(int kind, const BLWString& text) {
  const int length = text.GetLength();
  if (length > kMaxLinkText) return;  // too long: the previous link stays
  mLinkKind = kind;
  std::memcpy(mLinkText, text.GetText(), static_cast<std::size_t>(length) * sizeof(char16_t));
  mLinkText[length] = 0;
}

void TextMarkupParser::Feed(char16_t c) {
  mInserted = false;
  switch (mState) {
    case 0:
      if (c == kSection) {
        mState = 1;
        mPending.Push(c);
      } else if (c == u'\\') {
        mState = 6;
        mPending.Push(c);
      } else if (c == kEscape) {
        mState = 7;
      } else if (c != kEndEscape) {
        mPending.Push(c);
      }
      break;

    case 1:
      switch (c) {
        case u'[': mState = 2; break;
        case u'(': mState = 3; break;
        case u'{': mState = 4; break;
        case u'^': mState = 5; break;
        default: mState = 0; break;  // § and c are drawn as written
      }
      mPending.Push(c);
      break;

    case 2:  // §[name]
      if (c == u']') {
        const BLWString name = PendingText(2);
        mScratch = name.ToNarrow();
        BLWString display;
        mPending.Clear();
        const BLWString& released =
            gKeyNameLookup != nullptr && gKeyNameLookup(mScratch.GetText(), display) ? display : name;
        for (int i = 0; i < released.GetLength(); ++i) mPending.Push(released[i]);
        mInserted = true;
        mState = 0;
      } else if (c >= 0x20 && c <= 0x7f) {
        mPending.Push(c);
      } else {
        mState = 0;
      }
      break;

    case 3:  // §(n)
      if (c == u')') {
        const int index = ReadInt(PendingText(2).GetText());
        if (index >= -1 && index < TextManager::kPaletteSize) mColorIndex = index;
        mPending.Clear();
        mState = 0;
      } else if (c >= 0x20 && c < 0x7f) {
        mPending.Push(c);
      } else {
        mState = 0;
      }
      break;

    case 4:  // §{link}
    case 5:  // §^link^
      if ((mState == 4 && c == u'}') || (mState == 5 && c == u'^')) {
        SetLink(mState == 4 ? 0 : 1, PendingText(2));
        mPending.Clear();
        mState = 0;
      } else if (c >= 0x20) {
        mPending.Push(c);
      } else {
        mState = 0;
      }
      break;

    case 6:  // after a backslash
      if (c == u'n' || c == u'N') {
        mPending.RemoveAt(mPending.GetCount() - 1);
        mPending.Push(u'\n');
      } else if (c == u' ' || c == u'\\') {
        mPending.RemoveAt(mPending.GetCount() - 1);
        mPending.Push(c);
      } else {
        mPending.Push(c);
      }
      mState = 0;
      break;

    case 7:  // literal stretch
      if (c == kEndEscape) mState = 0;
      else if (c != kEscape) mPending.Push(c);
      break;

    default: mState = 0; break;
  }
}

// ---------------------------------------------------------------------------------------------
// Font

Font::~Font() {
  while (mSpare.GetCount() > 0) {
    ReleasePageSet(mSpare[0]);
    mSpare.RemoveAt(0);
  }
  while (mInUse.GetCount() > 0) {
    ReleasePageSet(mInUse[0]);
    mInUse.RemoveAt(0);
  }
}

void Font::ReleasePageSet(FontPageSet* set) {
  if (set == nullptr) return;
  // The bitmaps belong to the bitmap manager; when it is gone they are gone with it.
  if (BitmapManager* bitmaps = BitmapManager::Get()) {
    for (FontPageSet::Page& page : set->pages) {
      if (page.bitmap == nullptr) continue;
      page.bitmap->SetVisible(false);
      bitmaps->ReleaseBitmap(page.bitmap);
    }
  }
  delete set;
}

const Glyph* Font::Find(char16_t code) const { return mGlyphs.FindValue(static_cast<std::uint16_t>(code)); }

const Glyph& Font::Lookup(char16_t code) const {
  if (const Glyph* glyph = Find(code)) return *glyph;
  if (const Glyph* glyph = Find(0)) return *glyph;
  if (mGlyphs.GetRoot() != nullptr) return mGlyphs.GetRoot()->mValue;
  return kNoGlyph;
}

float Font::Advance(const Glyph& glyph, float h) {
  if (!glyph.scalable) return glyph.xAdvance;
  return glyph.height > 0.0f ? glyph.width * h / glyph.height : 0.0f;
}

void Font::AddGlyph(const Glyph& glyph) {
  // A code defined twice keeps its first definition.
  if (mGlyphs.Find(glyph.code) != nullptr) return;
  mGlyphs.Insert(glyph.code, glyph);
  if (glyph.height > mLineHeight) mLineHeight = glyph.height;
}

void Font::Load() {
  // The number of pages: a single file, or numbered files up to the first missing number.
  int pages = 0;
  for (const char16_t* extension : {u".def", u".fnt"}) {
    if (FileExists(PageFileName(mName, extension))) {
      pages = 1;
      break;
    }
    while (FileExists(BLWString::FromFormat(u"%s%d%s", mName.GetText(), pages, extension))) ++pages;
    if (pages > 0) break;
  }
  mPageNames.clear();
  for (int i = 0; i < pages; ++i)
    mPageNames.push_back(pages == 1 ? mName : BLWString::FromFormat(u"%s%d", mName.GetText(), i));

  for (int i = 0; i < pages; ++i) {
    const BLWString& page = mPageNames[static_cast<std::size_t>(i)];
    if (ReadFnt(page)) continue;
    if (ReadDef(page, i)) continue;
    const BLString narrow = page.ToNarrow();
    BLConsolePrintf("?Could not open font '%s.def' or '%s.fnt'", narrow.GetText(), narrow.GetText());
  }

  if (const Glyph* space = Find(32)) mSpaceAdvance = space->scalable ? space->width : space->xAdvance;
  else if (const Glyph* wide = Find(12288); wide != nullptr && !wide->scalable) mSpaceAdvance = wide->xAdvance;
}

bool Font::ReadFnt(const BLWString& page) {
  const BLWString fileName = PageFileName(page, u".fnt");
  if (!FileExists(fileName)) return false;
  BLXmlDocument document;
  if (!document.LoadFile(fileName.GetText())) return false;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  const BLXmlElement* chars = root->FirstChildElement("chars");
  if (chars == nullptr) return false;

  if (const BLXmlElement* common = root->FirstChildElement("common")) {
    int lineHeight = 0;
    common->Attribute("lineHeight", &lineHeight);
    if (static_cast<float>(lineHeight) > mLineHeight) mLineHeight = static_cast<float>(lineHeight);
  }
  const int pageCount = GetPageCount();
  for (const BLXmlElement* ch = chars->FirstChildElement("char"); ch != nullptr; ch = ch->NextSiblingElement("char")) {
    int id = -1;
    if (ch->Attribute("id") != nullptr) ch->Attribute("id", &id);
    // Codes are 16-bit: others cannot be looked up and are skipped, as are negative ones.
    if (id < 0 || id > 0xffff) continue;
    int values[8] = {};
    static const char* const kNames[8] = {"x", "y", "width", "height", "xoffset", "yoffset", "xadvance", "page"};
    for (int i = 0; i < 8; ++i) ch->Attribute(kNames[i], &values[i]);
    // A glyph on a page the font does not have could never be drawn.
    if (values[7] < 0 || values[7] >= pageCount) continue;
    Glyph glyph;
    glyph.code = static_cast<std::uint16_t>(id);
    glyph.x = static_cast<float>(values[0]);
    glyph.y = static_cast<float>(values[1]);
    glyph.width = static_cast<float>(values[2]);
    glyph.height = static_cast<float>(values[3]);
    glyph.xOffset = static_cast<float>(values[4]);
    glyph.yOffset = static_cast<float>(values[5]);
    glyph.xAdvance = static_cast<float>(values[6]) + kFntAdvanceExtra;
    glyph.page = values[7];
    glyph.scalable = false;
    AddGlyph(glyph);
  }
  return true;
}

bool Font::ReadDef(const BLWString& page, int index) {
  BLFile* file = BLFileSystem::Open(PageFileName(page, u".def").GetText(), BLFM_READ, true, 0);
  if (file == nullptr) return false;
  std::uint8_t record[10];
  while (file->Read(record, sizeof(record)) == static_cast<int>(sizeof(record))) {
    auto value = [&record](int at) {
      return static_cast<std::uint16_t>(record[at] | (record[at + 1] << 8));
    };
    const auto x1 = static_cast<std::int16_t>(value(2));
    const auto y1 = static_cast<std::int16_t>(value(4));
    const auto x2 = static_cast<std::int16_t>(value(6));
    const auto y2 = static_cast<std::int16_t>(value(8));
    Glyph glyph;
    glyph.code = value(0);
    glyph.x = x1;
    glyph.y = y1;
    glyph.width = static_cast<float>(x2 - x1);
    glyph.height = static_cast<float>(y2 - y1);
    glyph.xAdvance = glyph.width;
    glyph.page = index;
    glyph.scalable = true;
    AddGlyph(glyph);
  }
  BLFileSystem::Close(file);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Glyph emission

// Where glyph quads of one drawing call go: the page sets, the clip rectangle, the rotation and
// the layer.
struct TextManager::Emitter {
  TextManager* manager = nullptr;
  Font* font = nullptr;
  Font* defaultFont = nullptr;
  FontPageSet* set = nullptr;
  FontPageSet* defaultSet = nullptr;
  Clip clip{};
  float angle = 0.0f;
  float cosA = 1.0f, sinA = 0.0f;
  float originX = 0.0f, originY = 0.0f;
  int layer = 0;

  void SetRotation(float degrees, float ox, float oy) {
    angle = degrees;
    const float radians = degrees * kPi / 180.0f;
    cosA = std::cos(radians);
    sinA = std::sin(radians);
    originX = ox;
    originY = oy;
  }

  // Draws a glyph with its top-left corner of the line box at (x, y).
  void DrawGlyph(const Glyph& glyph, bool inserted, float x, float y, float h, const BLColor& color, int linkKind,
                 const char16_t* linkText) {
    float gx = x + glyph.xOffset, gy = y + glyph.yOffset, gw = glyph.width, gh = glyph.height;
    if (glyph.scalable) {
      gx = x;
      gy = y;
      gw = glyph.height > 0.0f ? glyph.width * h / glyph.height : 0.0f;
      gh = h;
    }
    Emit(inserted ? defaultSet : set, glyph, gx, gy, gw, gh, color, linkKind, linkText);
  }

  void Emit(FontPageSet* target, const Glyph& glyph, float x, float y, float w, float h, const BLColor& color,
            int linkKind, const char16_t* linkText) {
    if (target == nullptr || glyph.page < 0 || static_cast<std::size_t>(glyph.page) >= target->pages.size()) return;
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    float sx = glyph.x, sy = glyph.y, sw = glyph.width, sh = glyph.height;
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
};

// ---------------------------------------------------------------------------------------------
// Word-wrapped layout

class TextManager::WrapLayout {
 public:
  WrapLayout(TextManager& manager, Font* font, Font* defaultFont, float x, float y, float wrapWidth,
             float lineSpacingPixels, Emitter* emitter, BLWString* out)
      : mManager(manager),
        mFont(font),
        mDefaultFont(defaultFont),
        mEmitter(emitter),
        mOut(out),
        mH(manager.GetTextHeight()),
        mCharPx(manager.CharSpacingPixels(mH)),
        mLinePx(lineSpacingPixels),
        mRightEdge(x + wrapWidth),
        mX(x),
        mY(y),
        mLineStartX(x) {}

  // One character of the source text: feeds the parser and lays out what it releases.
  void Source(TextMarkupParser& parser, char16_t c) {
    if (mOut != nullptr && c == u' ') mCollected.push_back(c);
    parser.Feed(c);
    if (parser.CanDraw()) {
      for (int i = 0; i < parser.GetPendingCount(); ++i)
        Add(parser.GetPending(i), parser.IsInserted(), parser.GetColorIndex(),
            parser.HasLink() ? parser.GetLinkKind() : -1, parser.GetLinkText());
      parser.ClearPending();
    }
    if (mOut != nullptr && c != u' ') mCollected.push_back(c);
  }

  void Finish(float& height, int& lines) {
    EmitWord();
    if (mLines > 0) mTotal -= mLinePx;
    height = mTotal;
    lines = mLines;
  }

 private:
  struct WordChar {
    char16_t c;
    bool inserted;
    int color;
    int link;  // index into the word's links, -1 for none
  };
  struct WordLink {
    int kind = -1;
    BLWString text;
  };

  float AdvanceOf(char16_t c, bool inserted) const {
    const Font* font = inserted ? mDefaultFont : mFont;
    return font != nullptr ? Font::Advance(font->Lookup(c), mH) : 0.0f;
  }

  int LinkIndex(int kind, const char16_t* text) {
    if (kind < 0 || text == nullptr || text[0] == 0) return -1;
    for (int i = 0; i < mLinkCount; ++i)
      if (mLinks[i].text == text) return i;  // compared without regard to case
    if (mLinkCount >= kMaxWordLinks) return -1;
    mLinks[mLinkCount] = WordLink{kind, BLWString(text)};
    return mLinkCount++;
  }

  void Add(char16_t c, bool inserted, int color, int linkKind, const char16_t* linkText) {
    if (c < 0x20 && !inserted) {
      if (c == u'\n') {
        EndLine();
        mNewlineSeen = true;
      }
      return;
    }
    const bool wordEnd = c == u' ' && !inserted;
    bool dropped = false;
    for (;;) {
      if (mWordLength >= kMaxWordLength) {
        dropped = true;
        break;
      }
      const float a = AdvanceOf(c, inserted);
      // A character wider than a whole line goes onto its own line instead of ending lines
      // without end.
      const bool alone = mAtLineStart && mWordLength == 0 && c != u' ';
      if (mRightEdge > mX + mWordWidth + a || alone) {
        mWord[mWordLength++] = WordChar{c, inserted, color, LinkIndex(linkKind, linkText)};
        mWordWidth += a + (inserted ? 0.0f : mCharPx);
        break;
      }
      if (mAtLineStart || c == u' ') {
        EndLine();
        if (c == u' ') {
          dropped = true;
          break;
        }
        continue;
      }
      // The word moves to the next line.
      mX = mLineStartX;
      mAtLineStart = true;
      mNewLinePending = true;
      mNewlineSeen = false;
    }
    if (wordEnd && !dropped) EmitWord();
  }

  void EmitWord() {
    if (mManager.mSnap) mX = Snap(mX);
    for (int i = 0; i < mWordLength; ++i) EmitChar(mWord[i]);
    if (mOut != nullptr && !mCollected.empty()) {
      mCollected.push_back(0);
      mOut->Append(mCollected.data());
      mCollected.clear();
    }
    mWordLength = 0;
    mWordWidth = 0.0f;
    mLinkCount = 0;
    if (mManager.mSnap) mX = Snap(mX);
  }

  void EndLine() {
    EmitWord();
    mX = mLineStartX;
    mNewLinePending = true;
    mAtLineStart = true;
    mNewlineSeen = false;
  }

  void EmitChar(const WordChar& wc) {
    if (mNewLinePending) {
      if (mLines > 0) {
        mY += mH + mLinePx;
        if (mManager.mSnap) mY = Snap(mY);
        if (mOut != nullptr && !mNewlineSeen) mOut->Append(u"\n");
      }
      ++mLines;
      mTotal += mH + mLinePx;
      mNewLinePending = false;
    }
    const Font* font = wc.inserted ? mDefaultFont : mFont;
    if (mEmitter != nullptr && font != nullptr) {
      const WordLink* link = wc.link >= 0 ? &mLinks[wc.link] : nullptr;
      mEmitter->DrawGlyph(font->Lookup(wc.c), wc.inserted, mX, mY, mH, mManager.ColorOf(wc.color),
                          link != nullptr ? link->kind : -1, link != nullptr ? link->text.GetText() : nullptr);
    }
    mX += AdvanceOf(wc.c, wc.inserted) + (wc.inserted ? 0.0f : mCharPx);
    mAtLineStart = false;
  }

  TextManager& mManager;
  Font* mFont;
  Font* mDefaultFont;
  Emitter* mEmitter;
  BLWString* mOut;
  float mH;
  float mCharPx;
  float mLinePx;
  float mRightEdge;
  float mX, mY;
  float mLineStartX;
  WordChar mWord[kMaxWordLength] = {};
  int mWordLength = 0;
  float mWordWidth = 0.0f;
  WordLink mLinks[kMaxWordLinks];
  int mLinkCount = 0;
  bool mAtLineStart = true;
  bool mNewLinePending = true;
  bool mNewlineSeen = false;
  int mLines = 0;
  float mTotal = 0.0f;
  std::vector<char16_t> mCollected;
};

// ---------------------------------------------------------------------------------------------
// TextManager

TextManager::TextManager() {
  ResetPalette();
}

TextManager::~TextManager() {
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mFonts.RemoveAll();
  mCurrentFont = nullptr;
  mDefaultFont = nullptr;
}

void TextManager::SetKeyNameLookup(TextKeyNameLookup lookup) { gKeyNameLookup = lookup; }

TextKeyNameLookup TextManager::GetKeyNameLookup() { return gKeyNameLookup; }

Font* TextManager::FindFont(const BLWString& name) const {
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext())
    if (node->mValue->GetName() == name) return node->mValue;
  return nullptr;
}

Font* TextManager::LoadFont(const BLWString& name) {
  Font* font = new (std::nothrow) Font(name);
  if (font == nullptr) BLThrowOutOfMemory(kSource, kFontLine);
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
  if (font->mInUse.GetCount() == 0 && font->mSpare.GetCount() == 0) {
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->PrecacheTexture(name);
  }
  font->mPrecached = true;
  return font;
}

Font* TextManager::GetDefaultFont() {
  if (mDefaultFont == nullptr) mDefaultFont = GetFont(kDefaultFontName);
  return mDefaultFont;
}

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
  if (mRelativeHeight > 0.0f) return mRelativeHeight * mCurrentFont->GetLineHeight();
  return 1.0f;
}

float TextManager::CharSpacingPixels(float h) const {
  if (mCurrentFont == nullptr || !(mCurrentFont->GetLineHeight() > 0.0f)) return 0.0f;
  return h * (mCharSpacing * 0.01f * mCurrentFont->GetSpaceAdvance()) / mCurrentFont->GetLineHeight();
}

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
    if (!parser.CanDraw()) continue;
    for (int i = 0; i < parser.GetPendingCount(); ++i) {
      const bool inserted = parser.IsInserted();
      width += Font::Advance((inserted ? defaultFont : font)->Lookup(parser.GetPending(i)), h);
      if (!inserted) ++plain;
    }
    parser.ClearPending();
  }
  if (plain > 1) width += static_cast<float>(plain - 1) * CharSpacingPixels(h);
  return width;
}

// ---- page sets ------------------------------------------------------------------------------

FontPageSet* TextManager::GetPageSet(Font* font, int layer) {
  for (int i = 0; i < font->mInUse.GetCount(); ++i)
    if (font->mInUse[i]->layer == layer) return font->mInUse[i];
  FontPageSet* set = nullptr;
  if (font->mSpare.GetCount() > 0) {
    set = font->mSpare[0];
    font->mSpare.RemoveAt(0);
  } else {
    set = new (std::nothrow) FontPageSet();
    if (set == nullptr) BLThrowOutOfMemory(kSource, kPageSetLine);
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
  for (FontPageSet::Page& page : set->pages)
    if (page.bitmap != nullptr) page.bitmap->SetLayer(layer);
  set->inUse = true;
  font->mInUse.Push(set);
  return set;
}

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

void TextManager::Flush() {
  if (mRecyclePending) {
    for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) RecycleFont(node->mValue);
  }
  for (auto* node = mFonts.GetHead(); node != nullptr; node = node->GetNext()) {
    Font* font = node->mValue;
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
}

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
  emitter.clip = Clip{std::floor(clipX), std::floor(clipY), std::ceil(clipX + clipWidth), std::ceil(clipY + clipHeight)};
  emitter.layer = layer;
  emitter.SetRotation(rotation, x, y);

  const float charPx = CharSpacingPixels(h);
  const float linePx = LineSpacingPixels(h);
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

void TextManager::MeasureWrappedText(const char16_t* text, float wrapWidth, float& height, int& lines) {
  height = 0.0f;
  lines = 0;
  if (mCurrentFont == nullptr || text == nullptr) return;
  LayoutWrapped(text, 0.0f, 0.0f, wrapWidth, LineSpacingPixels(GetTextHeight()), nullptr, nullptr, height, lines);
}

void TextManager::WrapText(const char16_t* text, float wrapWidth, BLWString& out, float& height, int& lines) {
  out = u"";
  height = 0.0f;
  lines = 0;
  if (mCurrentFont == nullptr || text == nullptr) return;
  LayoutWrapped(text, 0.0f, 0.0f, wrapWidth, 0.0f, nullptr, &out, height, lines);
}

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
