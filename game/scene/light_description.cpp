// Light descriptions: defaults, prototype file keys and the stored form.
#include "game/scene/light_description.h"

#include <cstdio>
#include <cstdlib>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/xml.h"

namespace {

// Converts light descriptions between memory, the XML prototype form and the binary archive. XML
// is read by key through small helpers built on GetText, so a missing key leaves its field alone.
// The archive has no keys: SerializeTo and SerializeFrom must list the same fields in the same
// order, and HasStoredFormOf must compare that same set. A stored field that is added, moved or
// dropped therefore has to change in all three together. The XML form carries its own selection of
// fields and rounds numbers, so the two forms are not interchangeable.
constexpr const char* kLightTypeNames[] = {"Standard",         "Brakelight",        "Blue Light",      "Headlight",
                                           "Special Light",    "Traffic L. Green",  "Traffic L. Yellow",
                                           "Traffic L. Red",   "Blinker Left",      "Blinker Right"};
constexpr const char* kVisibilityNames[] = {"always", "at night", "random at night"};

// The attribute's value as narrow text; false when the element has no such attribute.
bool GetText(const BLXmlElement& element, const char* name, BLString& out) {
  const char16_t* value = element.Attribute(name);
  // `out` is untouched on this path; the readers below rely on the false answer to keep their
  // field's old value.
  if (value == nullptr) return false;
  out = BLString(value);
  return true;
}

void ReadInt(const BLXmlElement& element, const char* name, int32_t& field) {
  BLString text;
  // Text that is present but holds no digits sets the field to 0 instead of keeping it; "12abc"
  // gives 12.
  if (GetText(element, name, text)) field = static_cast<int32_t>(std::strtol(text.GetText(), nullptr, 10));
}

void ReadFlag(const BLXmlElement& element, const char* name, bool& field) {
  int32_t value = 0;
  BLString text;
  // An absent key has to return here: ReadInt would leave `value` at 0 and the field would be
  // cleared instead of kept.
  if (!GetText(element, name, text)) return;
  ReadInt(element, name, value);
  // Only numbers count: "1", "2" and "-1" give true, while the word "true" has no digits, reads as
  // 0 and gives false.
  field = value != 0;
}

void ReadFloat(const BLXmlElement& element, const char* name, float& field) {
  BLString text;
  // strtof follows the C locale's decimal point; in a locale that uses a comma, "1.5" would stop
  // after the 1.
  if (GetText(element, name, text)) field = std::strtof(text.GetText(), nullptr);
}

void ReadHex(const BLXmlElement& element, const char* name, uint32_t& field) {
  BLString text;
  // Base 16 takes digits of either case with or without a leading "0x", so "00ff8000" gives
  // 0x00FF8000.
  if (GetText(element, name, text)) field = static_cast<uint32_t>(std::strtoul(text.GetText(), nullptr, 16));
}

void ReadName(const BLXmlElement& element, const char* name, BLString& field) {
  BLString text;
  if (GetText(element, name, text)) field = text;
}

// A "point" element's x, y, z (w = 1).
eng::Vec4 ReadPoint(const BLXmlElement& point) {
  // A coordinate whose key is missing stays 0, so a damaged point still yields one entry and the
  // count of points matches the count of elements.
  eng::Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
  ReadFloat(point, "x", p.x);
  ReadFloat(point, "y", p.y);
  ReadFloat(point, "z", p.z);
  return p;
}

void ReadPolygonPoints(const BLXmlElement& element, LitPolygon& polygon) {
  // Points are appended in document order, which later decides the outline's edges; both callers
  // pass a freshly made polygon, so nothing old precedes them.
  for (const BLXmlElement* point = element.FirstChildElement("point"); point != nullptr;
       point = point->NextSiblingElement("point"))
    polygon.points.push_back(ReadPoint(*point));
}

// A lit polygon read from a file starts white; its keys replace what they name.
void ReadPolygonKeys(const BLXmlElement& element, LitPolygon& polygon) {
  // Without this line a polygon lacking "litpolycolor" would keep the struct's default of 0 and
  // come out black.
  polygon.color = 0xFFFFFFFFu;
  ReadFlag(element, "textured", polygon.textured);
  ReadHex(element, "litpolycolor", polygon.color);
  ReadName(element, "texture", polygon.texture);
}

void SetLightFloat(BLXmlElement& element, const char* name, float value) {
  // Two decimals are kept, so 0.333 is written as "0.33" and reads back as 0.33. The formatted
  // temporary lives until the end of the statement, long enough for SetAttribute to take its text.
  element.SetAttribute(name, BLString::FromFormat("%.2f", static_cast<double>(value)).GetText());
}

void SetHex(BLXmlElement& element, const char* name, uint32_t value) {
  // Zero padding to eight digits keeps the high byte visible: 0x00FF8000 becomes "00ff8000", which
  // ReadHex turns back into the same value.
  element.SetAttribute(name, BLString::FromFormat("%08x", value).GetText());
}

}  // namespace

const char* GetLightTypeName(int32_t type) {
  // The bound equals the length of the name table and the LightType values index it directly, so a
  // new type needs its name at the matching place and a higher bound here.
  return type >= 0 && type < 10 ? kLightTypeNames[type] : nullptr;
}

const char* GetLightVisibilityName(int32_t visibility) {
  return visibility >= 0 && visibility < 3 ? kVisibilityNames[visibility] : nullptr;
}

PrototypeLight::PrototypeLight() {
  // A 200 by 200 square centred on the origin in the plane z = 0, listed counter-clockwise seen
  // from +z. FillFakeLight picks its triangles by corner number, so the order around the edge
  // matters.
  corners[0] = {-100.0f, -100.0f, 0.0f, 1.0f};
  corners[1] = {100.0f, -100.0f, 0.0f, 1.0f};
  corners[2] = {100.0f, 100.0f, 0.0f, 1.0f};
  corners[3] = {-100.0f, 100.0f, 0.0f, 1.0f};
}

int WriteLightVector(BLArchive& ar, const eng::Vec4& v) {
  return ar.WriteFloat(v.x) + ar.WriteFloat(v.y) + ar.WriteFloat(v.z);
}

int ReadLightVector(BLArchive& ar, eng::Vec4& v) {
  const int n = ar.ReadFloat(v.x) + ar.ReadFloat(v.y) + ar.ReadFloat(v.z);
  // Set whether or not the three reads succeeded, so the vector is a point in either case.
  v.w = 1.0f;
  return n;
}

bool PrototypeLight::SerializeTo(BLArchive& ar) const {
  // Results of the single writes are not looked at; the archive's failure state is asked once at
  // the end.
  ar.WriteInt32(id);
  ar.WriteBool(radiate);
  ar.WriteBool(corona);
  ar.WriteBool(billboard);
  ar.WriteFloat(flashFrequency);
  ar.WriteFloat(flashOffset);
  ar.WriteFloat(coronaSize);
  ar.WriteUInt32(color);
  WriteLightVector(ar, offset);
  for (const eng::Vec4& corner : corners) WriteLightVector(ar, corner);
  ar.WriteString(lightmap);
  ar.WriteString(coronaTexture);
  ar.WriteBool(capIntensity);
  ar.WriteFloat(intensityLimit);
  ar.WriteInt32(lightType);
  ar.WriteInt32(visibility);
  ar.WriteBool(polygon);
  // The count goes ahead of the polygons because the reader has no other way to know where the
  // list ends; the same holds for each polygon's point count.
  ar.WriteUInt32(static_cast<uint32_t>(litPolygons.size()));
  for (const LitPolygon& lit : litPolygons) {
    ar.WriteUInt32(static_cast<uint32_t>(lit.points.size()));
    for (const eng::Vec4& p : lit.points) WriteLightVector(ar, p);
    ar.WriteUInt32(lit.color);
    ar.WriteBool(lit.textured);
    ar.WriteString(lit.texture);
  }
  // These two flags follow the variable-length list, so a reader reaches them only after consuming
  // every polygon and point.
  ar.WriteBool(brightLight);
  ar.WriteBool(darkLight);
  return !ar.HasFailed();
}

namespace {

// Equal as stored: x, y and z (w is not part of the stored form).
bool LightDescriptionSameVector(const eng::Vec4& a, const eng::Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

bool PrototypeLight::HasStoredFormOf(const PrototypeLight& other) const {
  // Floats are compared exactly, without tolerance, and a NaN in any of them makes even a
  // description and its own copy unequal. Fields outside the stored form do not count: two lights
  // that differ only in `burnStatus` answer true. The polygon counts are compared here because the
  // loop below indexes both lists with one counter.
  if (id != other.id || radiate != other.radiate || corona != other.corona || billboard != other.billboard ||
      flashFrequency != other.flashFrequency || flashOffset != other.flashOffset || coronaSize != other.coronaSize ||
      color != other.color || !LightDescriptionSameVector(offset, other.offset) || lightmap != other.lightmap ||
      coronaTexture != other.coronaTexture || capIntensity != other.capIntensity ||
      intensityLimit != other.intensityLimit || lightType != other.lightType || visibility != other.visibility ||
      polygon != other.polygon || brightLight != other.brightLight || darkLight != other.darkLight ||
      litPolygons.size() != other.litPolygons.size())
    return false;
  for (size_t k = 0; k < 4; ++k)
    if (!LightDescriptionSameVector(corners[k], other.corners[k])) return false;
  for (size_t i = 0; i < litPolygons.size(); ++i) {
    const LitPolygon& mine = litPolygons[i];
    const LitPolygon& theirs = other.litPolygons[i];
    // Point counts must match before the inner loop starts, since it walks `theirs.points` up to
    // the size of `mine.points`.
    if (mine.color != theirs.color || mine.textured != theirs.textured || mine.texture != theirs.texture ||
        mine.points.size() != theirs.points.size())
      return false;
    for (size_t k = 0; k < mine.points.size(); ++k)
      if (!LightDescriptionSameVector(mine.points[k], theirs.points[k])) return false;
  }
  return true;
}

bool PrototypeLight::SerializeFrom(BLArchive& ar) {
  // Everything goes into a copy first, so that a damaged record changes nothing.
  PrototypeLight read(*this);
  // Reads continue after a failure without a check in between; the test after the last field
  // covers all of them. Fields the archive does not hold keep their values because `read` began as
  // a copy of this object.
  ar.ReadInt32(read.id);
  ar.ReadBool(read.radiate);
  ar.ReadBool(read.corona);
  ar.ReadBool(read.billboard);
  ar.ReadFloat(read.flashFrequency);
  ar.ReadFloat(read.flashOffset);
  ar.ReadFloat(read.coronaSize);
  ar.ReadUInt32(read.color);
  ReadLightVector(ar, read.offset);
  for (eng::Vec4& corner : read.corners) ReadLightVector(ar, corner);
  ar.ReadString(read.lightmap);
  ar.ReadString(read.coronaTexture);
  ar.ReadBool(read.capIntensity);
  ar.ReadFloat(read.intensityLimit);
  ar.ReadInt32(read.lightType);
  ar.ReadInt32(read.visibility);
  ar.ReadBool(read.polygon);
  uint32_t count = 0;
  ar.ReadUInt32(count);
  // The copy brought the old polygons along; without clearing, the ones read would be appended
  // behind them.
  read.litPolygons.clear();
  // Counts grow the lists one read element at a time: a count beyond the data fails the
  // archive at the first missing value instead of allocating for it.
  for (uint32_t i = 0; i < count && !ar.HasFailed(); ++i) {
    LitPolygon lit;
    uint32_t points = 0;
    ar.ReadUInt32(points);
    for (uint32_t k = 0; k < points && !ar.HasFailed(); ++k) {
      eng::Vec4 p;
      ReadLightVector(ar, p);
      lit.points.push_back(p);
    }
    ar.ReadUInt32(lit.color);
    ar.ReadBool(lit.textured);
    ar.ReadString(lit.texture);
    // A polygon cut short by a failure is still pushed, which does no harm because `read` is then
    // dropped as a whole.
    read.litPolygons.push_back(std::move(lit));
  }
  ar.ReadBool(read.brightLight);
  ar.ReadBool(read.darkLight);
  if (ar.HasFailed()) {
    BLConsolePrintf("?PrototypeLight::SerializeFrom: the light description is damaged");
    return false;
  }
  *this = std::move(read);
  return true;
}

void PrototypeLight::ReadXml(const BLXmlElement& element) {
  ReadInt(element, "id", id);
  ReadFlag(element, "radiate", radiate);
  ReadFlag(element, "corona", corona);
  ReadFlag(element, "billboard", billboard);
  ReadFloat(element, "flashfreq", flashFrequency);
  ReadFloat(element, "flashoffs", flashOffset);
  ReadFloat(element, "coronasize", coronaSize);
  ReadHex(element, "color", color);
  BLString text;
  if (GetText(element, "offset", text)) {
    int x = 0, y = 0, z = 0;
    // All three numbers must parse or the old offset stays. Blanks around the commas are optional,
    // so "10,-5 , 3" works; "1.5, 2, 3" stops at the point after one number and changes nothing.
    if (std::sscanf(text.GetText(), "%d , %d , %d", &x, &y, &z) == 3)
      offset = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
  }
  if (const BLXmlElement* points = element.FirstChildElement("points")) {
    int k = 0;
    // Points beyond the fourth are ignored, and with fewer than four the remaining corners keep
    // their former values.
    for (const BLXmlElement* point = points->FirstChildElement("point"); point != nullptr && k < 4;
         point = point->NextSiblingElement("point"), ++k) {
      int x = 0, y = 0, z = 0;
      point->Attribute("x", &x);
      point->Attribute("y", &y);
      point->Attribute("z", &z);
      corners[k] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
    }
  }
  ReadName(element, "lightmap", lightmap);
  ReadName(element, "coronatex", coronaTexture);
  ReadFlag(element, "capintensity", capIntensity);
  ReadFloat(element, "ilimit", intensityLimit);
  ReadInt(element, "lighttype", lightType);
  ReadInt(element, "lightvis", visibility);
  ReadInt(element, "burnstatus", burnStatus);
  ReadFlag(element, "brightlight", brightLight);
  ReadFlag(element, "darklight", darkLight);
  if (const BLXmlElement* polydata = element.FirstChildElement("polydata")) {
    ReadFlag(*polydata, "polygon", polygon);
    // Having a "polydata" element replaces the whole list, even when it contains no polygon. The
    // polygons are loaded whatever the flag says, so a switched-off set survives loading and
    // saving.
    litPolygons.clear();
    for (const BLXmlElement* lit = polydata->FirstChildElement("litpolygon"); lit != nullptr;
         lit = lit->NextSiblingElement("litpolygon")) {
      LitPolygon polygonRead;
      ReadPolygonKeys(*lit, polygonRead);
      ReadPolygonPoints(*lit, polygonRead);
      litPolygons.push_back(std::move(polygonRead));
    }
  } else if (const BLXmlElement* lit = element.FirstChildElement("litpolygon")) {
    // The older form: one polygon in the light, its flag on the polygon element and its
    // texture under the light's own key "polylightmap".
    bool flag = false;
    // Here a missing flag means false, unlike the other keys, which keep their field: the polygon
    // flag goes off and the list ends up empty.
    ReadFlag(*lit, "polygon", flag);
    polygon = flag;
    litPolygons.clear();
    if (flag) {
      LitPolygon polygonRead;
      ReadPolygonKeys(*lit, polygonRead);
      // Has to follow ReadPolygonKeys: when both keys exist, the light's "polylightmap" replaces
      // the polygon's own "texture".
      ReadName(element, "polylightmap", polygonRead.texture);
      ReadPolygonPoints(*lit, polygonRead);
      litPolygons.push_back(std::move(polygonRead));
    }
  }
}

void PrototypeLight::WriteXml(BLXmlElement& element) const {
  element.SetAttribute("id", id);
  element.SetAttribute("radiate", radiate ? 1 : 0);
  element.SetAttribute("corona", corona ? 1 : 0);
  element.SetAttribute("billboard", billboard ? 1 : 0);
  SetLightFloat(element, "flashfreq", flashFrequency);
  SetLightFloat(element, "flashoffs", flashOffset);
  SetLightFloat(element, "coronasize", coronaSize);
  SetHex(element, "color", color);
  // Casting cuts fractions toward zero, 12.7 to 12 and -12.7 to -12. Whole numbers are needed
  // because ReadXml scans this text with %d and would reject a fraction.
  element.SetAttribute("offset", BLString::FromFormat("%i, %i, %i", static_cast<int>(offset.x),
                                                      static_cast<int>(offset.y), static_cast<int>(offset.z))
                                     .GetText());
  element.SetAttribute("lightmap", lightmap.GetText());
  element.SetAttribute("coronatex", coronaTexture.GetText());
  element.SetAttribute("capintensity", capIntensity ? 1 : 0);
  SetLightFloat(element, "ilimit", intensityLimit);
  element.SetAttribute("lighttype", lightType);
  element.SetAttribute("lightvis", visibility);
  element.SetAttribute("burnstatus", BLString::FromFormat("%i", burnStatus).GetText());
  element.SetAttribute("brightlight", brightLight ? 1 : 0);
  element.SetAttribute("darklight", darkLight ? 1 : 0);
  // Elements made with new from here on are not deleted in this method; each one is handed to a
  // parent through LinkEndChild.
  auto* points = new BLXmlElement("points");
  for (const eng::Vec4& corner : corners) {
    auto* point = new BLXmlElement("point");
    // Corners lose their fractions just as the offset does, while polygon points below keep one
    // decimal.
    point->SetAttribute("x", static_cast<int>(corner.x));
    point->SetAttribute("y", static_cast<int>(corner.y));
    point->SetAttribute("z", static_cast<int>(corner.z));
    points->LinkEndChild(point);
  }
  element.LinkEndChild(points);
  auto* polydata = new BLXmlElement("polydata");
  // "polydata" is written even without polygons, so reading the result takes the newer branch of
  // ReadXml and empties the list there.
  polydata->SetAttribute("polygon", polygon ? 1 : 0);
  for (const LitPolygon& lit : litPolygons) {
    auto* litElement = new BLXmlElement("litpolygon");
    litElement->SetAttribute("textured", lit.textured ? 1 : 0);
    SetHex(*litElement, "litpolycolor", lit.color);
    litElement->SetAttribute("texture", lit.texture.GetText());
    for (const eng::Vec4& p : lit.points) {
      auto* point = new BLXmlElement("point");
      // One decimal survives: 12.34 is stored as "12.3", so a polygon can shift slightly on its
      // first save.
      point->SetAttribute("x", BLString::FromFormat("%.1f", static_cast<double>(p.x)).GetText());
      point->SetAttribute("y", BLString::FromFormat("%.1f", static_cast<double>(p.y)).GetText());
      point->SetAttribute("z", BLString::FromFormat("%.1f", static_cast<double>(p.z)).GetText());
      litElement->LinkEndChild(point);
    }
    polydata->LinkEndChild(litElement);
  }
  element.LinkEndChild(polydata);
}
