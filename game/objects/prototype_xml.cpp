#include "game/objects/prototype_xml.h"

#include <cstdio>
#include <cstdlib>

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
  return static_cast<int32_t>(std::strtol(BLWString(value).ToNarrow().GetText(), nullptr, 10));
}

float Float(const BLXmlElement& element, const char* name, float missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return std::strtof(BLWString(value).ToNarrow().GetText(), nullptr);
}

bool Flag(const BLXmlElement& element, const char* name, bool missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return std::strtol(BLWString(value).ToNarrow().GetText(), nullptr, 10) != 0;
}

uint32_t Hex(const BLXmlElement& element, const char* name, uint32_t missing) {
  const char16_t* value = element.Attribute(name);
  if (value == nullptr) return missing;
  return static_cast<uint32_t>(std::strtoul(BLWString(value).ToNarrow().GetText(), nullptr, 16));
}

void SetFloat(BLXmlElement& element, const char* name, int decimals, float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
  element.SetAttribute(name, buffer);
}

void SetFlag(BLXmlElement& element, const char* name, bool value) { element.SetAttribute(name, value ? 1 : 0); }

void SetText(BLXmlElement& element, const char* name, const BLWString& value) {
  element.SetAttribute(name, value.GetText());
}

}  // namespace proto_xml
