// A writer of older scene blocks for the tests: it follows the section table of the map format,
// writing each section only from the version that has it and in the form that version used
// (narrow prototype names below 290, the fog's single density below 307, the ignored byte
// below 283, count lists without length words below 294, game object kinds as bit indices
// below 264). Records are handed over as their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/mapfile/map_test_support.h"

namespace maptest {

struct LegacyMap {
  uint32_t version = 309;
  uint32_t counter = 0;
  uint16_t height = 20000;
  std::string textureSet;
  std::string emptyPolygon;  // the record of an empty boundary
  std::vector<std::string> prototypes;
  // The stored kind word (a bit index below 264) and the object's record.
  std::vector<std::pair<uint32_t, std::string>> objects;
  std::vector<std::string> liquids;
  std::vector<std::string> detailPolygons;
  std::vector<std::string> decals;
  int32_t hour = 12, minute = 0, second = 0;
  float rain = 0.0f, hail = 0.0f;
  float fogDensity = 0.0f;  // below 307
  bool fogEnabled = false;  // from 307
  float fogStart = 0.0f, fogRange = 1.0f;
  float storm = 0.0f, stormValue = 2.0f, snow = 0.0f;
  float windStrength = 0.04f, windDirection = 0.0f;
  uint8_t fogColor[3] = {255, 255, 255};
  std::string ambientGradient = "default.tga";
  std::string sunGradient = "default.tga";
  float baseX = 0.0f, baseY = 0.0f, targetX = 0.0f, targetY = 0.0f;
  std::vector<std::vector<std::pair<float, float>>> waypointLists{{}, {}, {}};
  std::string targetName;
  int32_t scoring[26] = {};
  float lightning = 0.0f;
};

inline void PutCountList(Bytes& out, const std::vector<std::string>& records) {
  out.U32(static_cast<uint32_t>(records.size()));
  for (const std::string& record : records) out.Raw(record);
}

inline std::string WriteLegacyMap(const LegacyMap& map) {
  const uint32_t v = map.version;
  Bytes out;
  out.U32(v);
  if (v >= 292) out.Byte(0);
  out.U32(map.counter).U32(513).U32(513);
  for (int k = 0; k < 513 * 513; ++k) out.data.append({static_cast<char>(map.height & 0xFF), static_cast<char>(map.height >> 8)});
  out.Str(map.textureSet);
  if (v >= 295) out.F32(0.0f).F32(0.1f);
  if (v >= 296) out.F32(0.0f).F32(1.4f).F32(0.8f);
  if (v >= 297) out.Byte(0).F32(0.05f).F32(1.5f).F32(0.333f).F32(0.0f).F32(1.0f);
  if (v >= 263) out.Raw(map.emptyPolygon);
  if (v >= 285) out.Raw(map.emptyPolygon);
  out.U32(static_cast<uint32_t>(map.objects.size()));
  if (v >= 279) {
    out.U32(static_cast<uint32_t>(map.prototypes.size()));
    for (const std::string& name : map.prototypes) v >= 290 ? out.WStr(name) : out.Str(name);
  }
  for (const auto& [kind, record] : map.objects) out.U32(kind).Raw(record);
  PutCountList(out, map.liquids);
  if (v >= 257) out.U32(0);                    // virtual objects
  if (v >= 258) out.U32(0);                    // paths
  if (v >= 259) out.U32(0).U32(0).U32(0);      // fire objects, force fields, force volumes
  if (v >= 260) out.U32(0);                    // triggers
  if (v >= 262) out.U32(0).U32(0);             // streets, spawn points
  if (v >= 261) out.I32(map.hour).I32(map.minute).I32(map.second);
  if (v >= 265) out.U32(0);                    // entry and exit points
  if (v >= 266) {
    out.F32(map.rain);
    if (v >= 309) out.F32(map.hail);
    if (v >= 307) {
      out.Byte(map.fogEnabled ? 1 : 0).F32(map.fogStart).F32(map.fogRange);
    } else {
      out.F32(map.fogDensity);
    }
    out.F32(map.storm);
    if (v < 283) out.Byte(1);
    if (v >= 307) out.F32(map.stormValue);
    out.F32(map.snow);
    if (v >= 269) out.F32(map.windStrength);
    if (v >= 306) out.F32(map.windDirection);
    if (v >= 270) out.Byte(map.fogColor[0]).Byte(map.fogColor[1]).Byte(map.fogColor[2]);
  }
  if (v >= 267) out.Str(map.ambientGradient);
  if (v >= 305) out.Str(map.sunGradient);
  const auto sized = [&](const std::vector<std::string>& records) {
    Bytes list;
    PutCountList(list, records);
    if (v >= 294) out.U32(static_cast<uint32_t>(list.data.size()));
    out.Raw(list.data);
  };
  if (v >= 268) sized(map.detailPolygons);
  if (v >= 271) out.U32(0);  // waiting points
  if (v >= 272) out.U32(0);  // ambient polygons
  if (v >= 273) out.F32(0.0f).F32(0.0f).F32(1800.0f).F32(90.0f).F32(50.0f).F32(0.0f);
  if (v >= 274) out.U32(0);  // camera points
  if (v >= 275) out.U32(0);  // message lists
  if (v >= 276) out.Str("Default");
  if (v >= 277) out.U32(0);  // bridge install points
  if (v >= 278) out.U32(0);  // stopping points
  if (v >= 280) {
    out.F32(map.baseX).F32(map.baseY).F32(map.targetX).F32(map.targetY);
    out.U32(static_cast<uint32_t>(map.waypointLists.size()));
    for (const auto& list : map.waypointLists) {
      out.U32(static_cast<uint32_t>(list.size()));
      for (const auto& [x, y] : list) out.F32(x).F32(y);
    }
  }
  if (v >= 281) out.Str(map.targetName);
  if (v >= 286) sized(map.decals);
  if (v >= 282) {
    for (int k = 0; k < 21; ++k) out.I32(map.scoring[k]);
    out.I32(map.scoring[24]).I32(map.scoring[25]);
  }
  if (v >= 308)
    for (int k = 21; k < 24; ++k) out.I32(map.scoring[k]);
  if (v >= 283) out.F32(map.lightning);
  if (v >= 284) {
    if (v >= 287) out.Zeros(21);
    out.U32(256).U32(256).Zeros(256 * 256);  // the grid's section
  }
  if (v >= 288) out.U32(0);                                // street data
  if (v >= 289) out.F32(1.0f).F32(0.0f).F32(0.0f).F32(1.0f).F32(1.0f);
  if (v >= 291) out.F32(0.0f).F32(0.0f).F32(0.0f).F32(1200.0f).I32(26).I32(26).U32(0);
  if (v >= 293) out.U32(0);  // start entry points
  return out.data;
}

}  // namespace maptest
