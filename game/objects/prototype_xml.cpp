/*
 * Converts between attribute text and typed values for prototype files. The readers fetch the wide
 * attribute text and fall back to the caller's value only when the attribute is absent; present
 * but malformed text goes to the converter instead. The writers format floats through FormatFixed,
 * so files do not depend on the C locale.
 */
#include "game/objects/prototype_xml.h"

#include <charconv>
#include <cstdlib>

#include "baselib/console.h"
#include "baselib/xml.h"

namespace proto_xml {

bool Has(const BLXmlElement& element, const char* name) { return element.Attribute(name) != nullptr; }

BLString Text(const BLXmlElement& element, const char* name, const char* missing) {
  const char16_t* value = element.Attribute(name);
  return value != nullptr ? BLWString(value).ToNarrow() : BLString(missing);
}

BLWString WideText(const BLXmlElement& element, const char* name) {
  const char16_t* value = element.Attribute(name);
  return value != nullptr ? BLWString(value) : BLWString();
}

int32_t Int(const BLXmlElement& element, const char* name, int32_t missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return static_cast<int32_t>(BLXmlTextToInt(value));
}

float Float(const BLXmlElement& element, const char* name, float missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return static_cast<float>(BLXmlTextToDouble(value));
}

bool Flag(const BLXmlElement& element, const char* name, bool missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return BLXmlTextToInt(value) != 0;
}

// strtoul accepts an optional "0x" and stops at the first character that is no hex digit, so
// "ff00zz" gives 0xff00 and an empty attribute gives 0, not `missing`.
uint32_t Hex(const BLXmlElement& element, const char* name, uint32_t missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return static_cast<uint32_t>(std::strtoul(BLWString(value).ToNarrow().GetText(), nullptr, 16));
}

BLString FormatFixed(float value, int decimals) {
  char text[64];
  // One byte is held back for the terminator, as to_chars writes none. The largest float has 39
  // digits before the point, so with sign and point up to 22 decimals fit.
  const auto result = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, decimals);
  *result.ptr = '\0';
  return BLString(text);
}

int ParseFloats(const BLString& text, float* out, int count) {
  const char* p = text.GetText();
  const char* end = p + text.GetLength();
  int read = 0;
  while (read < count) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == ',')) ++p;
    // from_chars rejects a leading plus sign, so it is stepped over here. "1, +2.5 x" with a count
    // of 3 reads two numbers and leaves out[2] untouched.
    if (p < end && *p == '+') ++p;
    const auto result = std::from_chars(p, end, out[read]);
    if (result.ec != std::errc()) break;
    p = result.ptr;
    ++read;
  }
  return read;
}

void ReplaceOldModelExtension(BLWString& name) {
  const int length = name.GetLength();
  // Slides a four-character window and cuts at the first match, wherever it is: "tank.v3o" becomes
  // "tank.MODEL".
  for (int i = 0; i + 4 <= length; ++i) {
    const BLWString part = name.Mid(i, 4);
    if (part == u".v3o" || part == u".V3O") {
      BLConsolePrintf("Warning! trying to load V3O (%s), replacing extension.", name.ToNarrow().GetText());
      BLWString replaced = name.Left(i);
      replaced += u".MODEL";
      name = replaced;
      return;
    }
  }
}

BLWString BareFileName(const BLWString& fileName) {
  const char16_t* text = fileName.GetText();
  const int length = fileName.GetLength();
  int start = 0;
  for (int i = 0; i < length; ++i)
    if (text[i] == u'/' || text[i] == u'\\' || text[i] == u':') start = i + 1;
  int end = length;
  // Searches backwards and no further than the start of the name, so dots in folder names do not
  // count and only the last extension goes: "mod:a.b/oak.tall.xml" gives "oak.tall".
  for (int i = length - 1; i >= start; --i)
    if (text[i] == u'.') {
      end = i;
      break;
    }
  return fileName.Mid(start, end - start);
}

BLString FormatMatrix(const float values[9]) {
  BLString text;
  for (int i = 0; i < 9; ++i) {
    if (i > 0) text += " ";
    text += FormatFixed(values[i], 3);
  }
  return text;
}

void SetFloat(BLXmlElement& element, const char* name, int decimals, float value) {
  element.SetAttribute(name, FormatFixed(value, decimals).GetText());
}

void SetFlag(BLXmlElement& element, const char* name, bool value) { element.SetAttribute(name, value ? 1 : 0); }

void SetText(BLXmlElement& element, const char* name, const BLWString& value) {
  element.SetAttribute(name, value.GetText());
}

}  // namespace proto_xml
