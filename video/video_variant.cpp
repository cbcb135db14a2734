/*
 * Swaps the size ending of a video's file name to suit the processor count, comparing endings with
 * only A to Z folded.
 */
#include "video/video_variant.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EndsWithNoCase(const std::u16string& text, const std::u16string& suffix) {
  // Without this check the unsigned subtraction below would wrap for a short name.
  if (text.size() < suffix.size()) return false;
  const size_t start = text.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (Lower(text[start + i]) != Lower(suffix[i])) return false;
  return true;
}

}  // namespace

std::u16string ChooseVideoVariant(const std::u16string& name, bool multiCore) {
  static const char16_t* const kVariants[][2] = {{u"_480p.ogg", u"_720p.ogg"}, {u"_480p.ogv", u"_720p.ogv"}};
  for (const auto& row : kVariants) {
    const std::u16string low = row[0], high = row[1];
    // The new ending comes from the table in lower case: "Intro_480P.OGG" becomes
    // "Intro_720p.ogg".
    if (multiCore && EndsWithNoCase(name, low)) return name.substr(0, name.size() - low.size()) + high;
    if (!multiCore && EndsWithNoCase(name, high)) return name.substr(0, name.size() - high.size()) + low;
  }
  return name;
}
