// Fonts of the text manager: the page count by probing, the glyph tables of ".fnt" and ".def"
// files, glyph lookup and advances, and the release of a font's page sets.
#include <cstdint>

#include "app/text_manager.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"

namespace {

// An advance read from a ".fnt" file gets this many pixels added.
constexpr float kFntAdvanceExtra = 6.0f;

const Glyph kNoGlyph{};

BLWString PageFileName(const BLWString& page, const char16_t* extension) {
  BLWString name(page);
  name += extension;
  return name;
}

bool FileExists(const BLWString& name) { return BLFileSystem::Exists(name.GetText(), true); }

}  // namespace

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

const Glyph* Font::Find(char16_t code) const {
  if (code < mLowGlyphs.size()) return mLowGlyphs[code];
  return mGlyphs.FindValue(static_cast<std::uint16_t>(code));
}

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
  if (glyph.code < mLowGlyphs.size()) mLowGlyphs[glyph.code] = mGlyphs.FindValue(glyph.code);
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
