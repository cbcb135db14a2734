// Light descriptions: one light of an object prototype (where it sits, which pieces it shows,
// colour, textures, flashing, type and visibility rule), with its keys in the prototype file
// and its stored form in the typed archive.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLArchive;
class BLXmlElement;

// Light types as the prototype light editor lists them.
enum LightType : int32_t {
  LT_STANDARD = 0,
  LT_BRAKELIGHT = 1,
  LT_BLUELIGHT = 2,
  LT_HEADLIGHT = 3,
  LT_SPECIAL = 4,
  LT_TRAFFIC_GREEN = 5,
  LT_TRAFFIC_YELLOW = 6,
  LT_TRAFFIC_RED = 7,
  LT_BLINKER_LEFT = 8,
  LT_BLINKER_RIGHT = 9,
};
// The editor's name of a light type ("Standard", "Blue Light", ...); null outside 0 to 9.
const char* GetLightTypeName(int32_t type);

// When a standard light shines.
enum LightVisibility : int32_t {
  LV_ALWAYS = 0,
  LV_AT_NIGHT = 1,
  LV_RANDOM_AT_NIGHT = 2,
};
// "always", "at night", "random at night"; null for any other value.
const char* GetLightVisibilityName(int32_t visibility);

// One lit polygon: points in the object's frame (w = 1), colour and lightmap texture.
struct LitPolygon {
  std::vector<eng::Vec4> points;
  bool textured = false;
  uint32_t color = 0;
  BLString texture{"rectangle2.tga"};
};

class PrototypeLight {
 public:
  PrototypeLight();
  PrototypeLight(const PrototypeLight&) = default;
  PrototypeLight& operator=(const PrototypeLight&) = default;
  ~PrototypeLight() = default;

  // The stored form. Reading replaces every stored field; `lightHeight`, `changeCount`,
  // `burnStatus`, `dynamic` and `dynamicIntensity` keep their values. A read that fails (a
  // short or damaged archive) leaves the whole description as it was and answers false.
  bool SerializeTo(BLArchive& ar) const;
  bool SerializeFrom(BLArchive& ar);
  // True when `other` has exactly this description's stored form (every field SerializeTo
  // writes is equal).
  bool HasStoredFormOf(const PrototypeLight& other) const;

  // The "light" element of a prototype file: every key present replaces its field, missing
  // keys keep theirs. Accepts the older form with one "litpolygon" directly in the element.
  void ReadXml(const BLXmlElement& element);
  // Writes the keys of the prototype file into a "light" element (the engine light's keys
  // belong to the binary prototype form and are not written).
  void WriteXml(BLXmlElement& element) const;

  int32_t id = 1;
  bool radiate = true;
  bool corona = true;
  bool billboard = true;
  float flashFrequency = 0.0f;
  float flashOffset = 0.0f;
  float coronaSize = 128.0f;
  float lightHeight = 100.0f;
  uint32_t color = 0xFFFFFFFFu;
  eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 corners[4];
  BLString lightmap{"lightmap0_nos3tc.tga"};
  BLString coronaTexture{"corona0.tga"};
  bool capIntensity = false;
  float intensityLimit = 0.0f;
  int32_t lightType = LT_STANDARD;
  int32_t visibility = LV_ALWAYS;
  bool polygon = false;
  std::vector<LitPolygon> litPolygons;
  int32_t changeCount = 0;
  int32_t burnStatus = 3;
  bool brightLight = false;
  bool darkLight = false;
  bool dynamic = false;
  float dynamicIntensity = 1200.0f;
};

// Helpers shared by the light records: vectors are stored as x, y, z and read back with w = 1.
int WriteLightVector(BLArchive& ar, const eng::Vec4& v);
int ReadLightVector(BLArchive& ar, eng::Vec4& v);
