// UITrvCreditsBox: the credits screen's column of text. It reads the credits file (UTF-16
// little-endian text, "creditsfile") and makes one UIStaticText per non-empty line, each
// configured by the "texttemplate" sub-element and placed one line height ("height" of the
// template, at least 1) below the previous line. A line ends at a line feed or a NUL; carriage
// returns and byte-order marks are dropped wherever they stand; a line of more than 255
// characters goes on as the next line; an empty line keeps its height; a last line without an
// end counts. The file is read through a bounded reader: a file above kMaxFileBytes is refused
// as one that cannot be opened. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "ui/list.h"

class BLFactory;
class BLXmlElement;
class BLXmlNode;

class UITrvCreditsBox final : public UIBox {
 public:
  static constexpr std::size_t kMaxLineLength = 255;
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  UITrvCreditsBox();
  ~UITrvCreditsBox() override;

  const char* GetTypeName() const override { return "UITrvCreditsBox"; }
  // "creditsfile" (any case); the rest goes to the box.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // "texttemplate" (any case) with its "height"; other tags go to the box.
  bool ProcessSubElement(UILoadContext& context, const BLXmlElement* child) override;
  // Reads the file and builds the lines; false (with its line) without a template, without a
  // file name, for a file that cannot be opened or a line the template cannot configure.
  bool SetDefaults() override;

  // The credits lines of UTF-16 little-endian bytes (an odd last byte is dropped).
  static std::vector<std::u16string> SplitLines(const std::string& bytes);

  const BLWString& GetFile() const { return mFile; }
  float GetLineHeight() const { return mLineHeight; }
  float GetTotalHeight() const { return mTotalHeight; }

 private:
  // The file's bytes; false when it cannot be opened or is larger than kMaxFileBytes.
  bool ReadFile(std::string& bytes) const;

  BLWString mFile;
  float mLineHeight = 0.0f;
  float mTotalHeight = 0.0f;
  std::unique_ptr<BLXmlNode> mTemplate;
};

// The factory of "UITrvCreditsBox" (registered by the in-game interface, or by a test).
BLFactory& UITrvCreditsBoxFactory();
