// Attribute helpers of the prototype file readers and writers: typed reads with the value a
// missing attribute gives, and formatted writes.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class BLXmlElement;

namespace proto_xml {

// The group element of that name when the parent has it, else the parent (files that keep the
// items directly under the root).
template <class Element>
const Element* GroupOrRoot(const Element& root, const char* group) {
  const Element* element = root.FirstChildElement(group);
  return element != nullptr ? element : &root;
}

// Calls `visit` with every child element of that name, in order; works on both trees (the XML
// and the typed one).
template <class Element, class Visit>
void ForEachElement(const Element& parent, const char* name, Visit visit) {
  for (const Element* element = parent.FirstChildElement(name); element != nullptr;
       element = element->NextSiblingElement(name))
    visit(*element);
}

// Whether the attribute is present.
bool Has(const BLXmlElement& element, const char* name);
// The attribute's text (narrow / wide), or `missing`.
BLString Text(const BLXmlElement& element, const char* name, const char* missing = "");
BLWString WideText(const BLXmlElement& element, const char* name);
// Decimal integer, float, flag (integer not 0), hexadecimal; `missing` when absent.
int32_t Int(const BLXmlElement& element, const char* name, int32_t missing);
float Float(const BLXmlElement& element, const char* name, float missing);
bool Flag(const BLXmlElement& element, const char* name, bool missing);
uint32_t Hex(const BLXmlElement& element, const char* name, uint32_t missing);

// The value with that many decimals, written without the C locale ("1.50" for 1.5 and 2).
BLString FormatFixed(float value, int decimals);
// Reads up to `count` numbers separated by blanks; answers how many were read.
int ParseFloats(const BLString& text, float* out, int count);
// Replaces an old ".v3o" model extension (either case) and everything after it by ".MODEL",
// with a warning.
void ReplaceOldModelExtension(BLWString& name);
// The name part of a file name: without device, folders and extension.
BLWString BareFileName(const BLWString& fileName);
// Nine matrix values with three decimals each, separated by blanks.
BLString FormatMatrix(const float values[9]);

// A float written with that many decimals ("%.2f" for 2).
void SetFloat(BLXmlElement& element, const char* name, int decimals, float value);
void SetFlag(BLXmlElement& element, const char* name, bool value);
void SetText(BLXmlElement& element, const char* name, const BLWString& value);

}  // namespace proto_xml
