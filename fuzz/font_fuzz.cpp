// Fuzz target for the screen fonts: the input is read as a font's only page, as the XML ".fnt"
// form when it starts with '<' and as the binary ".def" glyph records otherwise; then every
// glyph it defined is looked up and measured as the text layout does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/text_manager.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::EnsureLocalDevice();
  const std::string name = fuzzsupport::TemporaryPath("-font");
  const std::string path = name + (size > 0 && data[0] == '<' ? ".fnt" : ".def");
  if (!fuzzsupport::WriteInput(path, data, size)) return 0;
  {
    auto manager = std::make_unique<TextManager>();
    const BLWString url(name.c_str());
    if (Font* font = manager->GetFont(url)) {
      float width = 0.0f;
      for (uint32_t code = 0; code <= 0xffff; code += 97) {
        const Glyph& glyph = font->Lookup(static_cast<char16_t>(code));
        width += Font::Advance(glyph, 16.0f);
      }
      (void)width;
      (void)font->GetLineHeight();
      (void)font->GetSpaceAdvance();
    }
  }
  std::remove(path.c_str());
  return 0;
}
