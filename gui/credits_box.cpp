/*
 * Builds a column of text elements from a file when the box's defaults are set. Loading the layout
 * has to supply the file name and a template with its line height first. SetDefaults then reads
 * the whole file into memory, splits it into lines and creates, configures and places the
 * children, returning false at the first step that fails.
 */
#include "gui/credits_box.h"

#include <strings.h>

#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/file.h"
#include "baselib/xml.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/values.h"

// Constructor and destructor are defined here because the header only forward-declares BLXmlNode,
// and unique_ptr needs the complete type to delete the template.
UITrvCreditsBox::UITrvCreditsBox() = default;
UITrvCreditsBox::~UITrvCreditsBox() = default;

BLFactory& UITrvCreditsBoxFactory() {
  static UIElementFactory<UITrvCreditsBox> factory("UITrvCreditsBox");
  return factory;
}

bool UITrvCreditsBox::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.IsEmpty() && strcasecmp(name, "creditsfile") == 0) {
    mFile = BLWString(value != nullptr ? value : u"");
    return true;
  }
  return UIBox::ProcessAttribute(context, name, value);
}

bool UITrvCreditsBox::ProcessSubElement(UILoadContext& context, const BLXmlElement* child) {
  if (!context.IsEmpty()) return UIBox::ProcessSubElement(context, child);
  const BLString tag = BLWString(child->GetValueText()).ToNarrow();
  if (strcasecmp(tag.GetText(), "texttemplate") != 0) return UIBox::ProcessSubElement(context, child);
  const char16_t* height = child->Attribute("height");
  if (height == nullptr) {
    BLConsolePrintf("?UITrvCreditsBox::ProcessSubElement(): missing attribute 'height' for tag 'texttemplate'");
    return false;
  }
  const float value = UIParseFloat(height);
  // A text that is no number (NaN) is refused as well as one below 1.
  if (!(value >= 1.0f)) {
    BLConsolePrintf("?UITrvCreditsBox::ProcessSubElement(): invalid text height '%s'",
                    BLWString(height).ToNarrow().GetText());
    return false;
  }
  // Stored only once the height has passed, so a refused tag leaves an earlier template and height
  // in place. The clone belongs to the box, and a later valid template replaces it.
  mLineHeight = value;
  mTemplate.reset(child->Clone());
  return true;
}

std::vector<std::u16string> UITrvCreditsBox::SplitLines(const std::string& bytes) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: 0x41 0x00 gives 'A'. Without the unsigned casts, a byte of 0x80 or
    // more could be sign-extended and spoil the other half.
    const auto c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (c == u'\r' || c == 0xFEFF) continue;
    if (c == u'\n' || c == 0) {
      lines.push_back(line);
      line.clear();
      continue;
    }
    line.push_back(c);
    // A full line ends here; what follows (its line end too) starts the next one.
    if (line.size() == kMaxLineLength) {
      lines.push_back(line);
      line.clear();
    }
  }
  // A final line feed adds no extra entry: "A\n" gives one line, "A\n\nB" gives three.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool UITrvCreditsBox::ReadFile(std::string& bytes) const {
  BLFile* file = BLFileSystem::Open(mFile.GetText(), BLFM_READ, true);
  if (file == nullptr) return false;
  bytes.clear();
  // A reported size above the limit skips the loop but still reaches the Close below.
  bool fits = file->GetSize() <= static_cast<int>(kMaxFileBytes);
  char buffer[4096];
  while (fits) {
    const int read = file->Read(buffer, static_cast<int>(sizeof(buffer)));
    if (read <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(read));
    // The device's size may not bound what a stream delivers: the bytes read decide.
    fits = bytes.size() <= kMaxFileBytes;
  }
  BLFileSystem::Close(file);
  if (!fits) bytes.clear();
  return fits;
}

bool UITrvCreditsBox::SetDefaults() {
  if (mTemplate == nullptr) {
    BLConsolePrintf("?UITrvCreditsBox::SetDefaults(): element 'texttemplate' missing");
    return false;
  }
  if (mFile.IsEmpty()) {
    BLConsolePrintf("?UITrvCreditsBox::SetDefaults(): attribute 'creditsfile' missing");
    return false;
  }
  std::string bytes;
  if (!ReadFile(bytes)) {
    BLConsolePrintf("?UITrvCreditsBox: could not open '%s'", mFile.ToNarrow().GetText());
    return false;
  }
  UIManager* manager = UIManager::Get();
  const auto* templateElement = static_cast<const BLXmlElement*>(mTemplate.get());
  float y = 0.0f;
  for (const std::u16string& text : SplitLines(bytes)) {
    if (!text.empty()) {
      UIElement* created = manager != nullptr ? manager->CreateElement("UIStaticText") : nullptr;
      auto* line = dynamic_cast<UIStaticText*>(created);
      // Also catches a missing manager and an element of another type, which is not yet a child
      // and has to be deleted here.
      if (line == nullptr) {
        UIDeleteElement(created);
        return false;
      }
      AddChildBack(line);
      if (!line->Load(templateElement)) return false;
      line->SetText(BLWString(text.c_str()));
      line->SetTop(y, line->GetTransform().mOffsetY);
    }
    // Empty lines advance too: with a height of 20, "A", "" and "B" put B at 40 and make the total
    // 60.
    y += mLineHeight;
  }
  mTotalHeight = y;
  return UIBox::SetDefaults();
}
