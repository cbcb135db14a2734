// hudtexgen's radar pictures, under MEDIA_DIR/gui/radar/:
//  - background.dds (260 x 288): the panel, a dark steel plate with a bright rim and a sunken
//    field where the map lies, and a lighter strip on the left for the open and close buttons;
//  - demo_map.dds (256 x 256): a made-up town for the demonstrations, water in the south-west,
//    green land, a grid of roads and blocks of houses;
//  - camera_marker.dds (32 x 32): the camera's view, a white wedge opening towards the right
//    edge (east; the radar turns it by the camera's heading);
//  - icon_<kind>.dds (32 x 32): the nineteen icon kinds, each a shape and colour of its own
//    with a dark rim (squares for vehicles, discs for persons);
//  - btn_map-vehicles, btn_map-staff, btn_map-fire, btn_map-casualty (64 x 32), each with its
//    "_over" and "_down" forms: the filter buttons, a symbol on a plate.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

float RadarCover(float distance, float texel) { return Clamp01(0.5f - distance / texel); }

void RadarBlend(float* out, float r, float g, float b, float a) {
  const float keep = out[3] * (1.0f - a);
  const float alpha = a + keep;
  if (alpha <= 0.0f) return;
  out[0] = (r * a + out[0] * keep) / alpha;
  out[1] = (g * a + out[1] * keep) / alpha;
  out[2] = (b * a + out[2] * keep) / alpha;
  out[3] = alpha;
}

float RadarBox(float x, float y, float cx, float cy, float hx, float hy) {
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  return std::hypot(std::fmax(qx, 0.0f), std::fmax(qy, 0.0f)) + std::fmin(std::fmax(qx, qy), 0.0f);
}

enum class RadarShape { kSquare, kDisc, kDiamond, kTriangle, kTriangleDown, kRing, kSquareOutline, kCross, kDoubleRing, kCrosshair };

// Signed distance of the shape (negative inside), u and v from -0.5 to 0.5.
float RadarShapeDistance(RadarShape shape, float u, float v) {
  const float r = std::hypot(u, v);
  switch (shape) {
    case RadarShape::kSquare:
      return RadarBox(u, v, 0.0f, 0.0f, 0.34f, 0.34f);
    case RadarShape::kDisc:
      return r - 0.36f;
    case RadarShape::kDiamond:
      return (std::fabs(u) + std::fabs(v) - 0.44f) * 0.7071f;
    case RadarShape::kTriangle:
      // Apex at the top, base at the bottom.
      return std::fmax((std::fabs(u) - 0.6f * (v + 0.38f)) * 0.857f, v - 0.3f);
    case RadarShape::kTriangleDown:
      return std::fmax((std::fabs(u) - 0.6f * (0.38f - v)) * 0.857f, -v - 0.3f);
    case RadarShape::kRing:
      return std::fabs(r - 0.32f) - 0.07f;
    case RadarShape::kSquareOutline:
      return std::fabs(RadarBox(u, v, 0.0f, 0.0f, 0.32f, 0.32f)) - 0.06f;
    case RadarShape::kCross:
      return std::fmin(RadarBox(u, v, 0.0f, 0.0f, 0.36f, 0.12f), RadarBox(u, v, 0.0f, 0.0f, 0.12f, 0.36f));
    case RadarShape::kDoubleRing:
      return std::fmin(std::fabs(r - 0.38f) - 0.05f, std::fabs(r - 0.2f) - 0.05f);
    case RadarShape::kCrosshair:
      return std::fmin(std::fabs(r - 0.3f) - 0.05f,
                       std::fmin(RadarBox(u, v, 0.0f, 0.0f, 0.46f, 0.04f), RadarBox(u, v, 0.0f, 0.0f, 0.04f, 0.46f)));
  }
  return 1.0f;
}

// An icon: the shape in its colour over a dark rim; `dot` adds a dark dot in the middle.
Picture RadarIcon(RadarShape shape, float red, float green, float blue, bool dot) {
  constexpr int kSize = 32;
  Picture p(kSize, kSize);
  const float texel = 1.0f / kSize;
  Paint(p, [&](float u, float v, float* out) {
    u -= 0.5f;
    v -= 0.5f;
    const float d = RadarShapeDistance(shape, u, v);
    RadarBlend(out, 0.05f, 0.05f, 0.05f, 0.85f * RadarCover(d - 0.05f, texel));
    RadarBlend(out, red, green, blue, RadarCover(d, texel));
    if (dot) RadarBlend(out, 0.08f, 0.08f, 0.08f, RadarCover(std::hypot(u, v) - 0.09f, texel));
  });
  return p;
}

Picture RadarBackground() {
  constexpr int kW = 260, kH = 288;
  Picture p(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float* out = p.At(x, y);
      const float plate = RadarBox(fx, fy, kW * 0.5f, kH * 0.5f, kW * 0.5f - 1.0f, kH * 0.5f - 1.0f);
      const float shade = 0.16f + 0.05f * (1.0f - fy / kH);
      RadarBlend(out, shade, shade + 0.01f, shade + 0.03f, 0.92f * RadarCover(plate, 1.0f));
      RadarBlend(out, 0.55f, 0.6f, 0.68f, RadarCover(std::fabs(plate + 1.5f) - 1.0f, 1.0f));
      // The button strip on the left.
      if (fx < 23.0f) RadarBlend(out, 0.26f, 0.28f, 0.32f, 0.8f * RadarCover(plate, 1.0f));
      // The sunken field under the map and the filter row.
      const float field = RadarBox(fx, fy, 140.0f, 134.0f, 113.0f, 113.0f);
      RadarBlend(out, 0.04f, 0.05f, 0.07f, RadarCover(field, 1.0f));
      RadarBlend(out, 0.42f, 0.46f, 0.52f, RadarCover(std::fabs(field) - 0.8f, 1.0f));
    }
  return p;
}

// The demonstration town: coast, land, a road grid, house blocks and a river.
Picture RadarDemoMap() {
  constexpr int kSize = 256;
  Picture p(kSize, kSize);
  Paint(p, [&](float u, float v, float* out) {
    const float noise = Fbm(u, v, 4, 4, 197u);
    const float coast = (u + (1.0f - v)) * 0.5f + 0.12f * (noise - 0.5f);
    const float river = std::fabs(u - 0.62f - 0.06f * std::sin(v * 9.0f)) - 0.018f;
    out[3] = 1.0f;
    if (coast < 0.28f || river < 0.0f) {
      out[0] = 0.12f;
      out[1] = 0.28f + 0.1f * noise;
      out[2] = 0.5f + 0.1f * noise;
      return;
    }
    out[0] = 0.26f + 0.1f * noise;
    out[1] = 0.42f + 0.12f * noise;
    out[2] = 0.2f;
    const float gx = std::fmod(u * 8.0f, 1.0f), gy = std::fmod(v * 8.0f, 1.0f);
    const bool road = gx < 0.07f || gy < 0.07f;
    const bool town = u > 0.35f && v < 0.7f;
    if (road) {
      out[0] = out[1] = out[2] = 0.62f;
    } else if (town && gx > 0.2f && gx < 0.85f && gy > 0.2f && gy < 0.85f) {
      out[0] = 0.55f + 0.15f * noise;
      out[1] = 0.36f;
      out[2] = 0.3f;
    }
  });
  return p;
}

Picture RadarCameraMarker() {
  constexpr int kSize = 32;
  Picture p(kSize, kSize);
  const float texel = 1.0f / kSize;
  Paint(p, [&](float u, float v, float* out) {
    // The wedge from the middle towards the right edge: the view of a camera looking east,
    // which is where a heading of 0 looks.
    const float along = u - 0.5f;
    const float across = std::fabs(v - 0.5f);
    const float wedge = std::fmax(across - along * 0.6f, std::fmax(along - 0.44f, -along));
    RadarBlend(out, 0.05f, 0.05f, 0.05f, 0.8f * RadarCover(wedge - 0.04f, texel));
    RadarBlend(out, 1.0f, 1.0f, 1.0f, 0.75f * RadarCover(wedge, texel));
    RadarBlend(out, 1.0f, 0.9f, 0.3f, RadarCover(std::hypot(u - 0.5f, v - 0.5f) - 0.08f, texel));
  });
  return p;
}

enum class RadarFilterSymbol { kVehicle, kStaff, kFire, kCasualty };

// A filter button (64 x 32): the symbol on a plate; "_over" lighter, "_down" sunken and lit.
Picture RadarFilterButton(RadarFilterSymbol symbol, int form) {
  constexpr int kW = 64, kH = 32;
  Picture p(kW, kH);
  const float plateShade = form == 1 ? 0.36f : form == 2 ? 0.12f : 0.24f;
  const float symbolShade = form == 2 ? 1.0f : 0.8f;
  Paint(p, [&](float u, float v, float* out) {
    const float x = u * kW, y = v * kH;
    const float plate = RadarBox(x, y, kW * 0.5f, kH * 0.5f, kW * 0.5f - 1.5f, kH * 0.5f - 1.5f);
    RadarBlend(out, plateShade, plateShade + 0.02f, plateShade + 0.05f, RadarCover(plate, 1.0f));
    RadarBlend(out, form == 2 ? 1.0f : 0.6f, form == 2 ? 0.8f : 0.64f, form == 2 ? 0.3f : 0.7f,
               RadarCover(std::fabs(plate + 1.0f) - 0.8f, 1.0f));
    // The symbol in a 24 x 24 square in the middle, coordinates -0.5..0.5.
    const float su = (x - kW * 0.5f) / 24.0f, sv = (y - kH * 0.5f) / 24.0f;
    float d = 1.0f;
    float r = symbolShade, g = symbolShade, b = symbolShade;
    switch (symbol) {
      case RadarFilterSymbol::kVehicle:
        d = std::fmin(RadarBox(su, sv, 0.0f, -0.02f, 0.42f, 0.16f), RadarBox(su, sv, 0.12f, -0.2f, 0.18f, 0.1f));
        d = std::fmin(d, std::fmin(std::hypot(su + 0.24f, sv - 0.2f) - 0.1f, std::hypot(su - 0.24f, sv - 0.2f) - 0.1f));
        break;
      case RadarFilterSymbol::kStaff:
        d = std::fmin(std::hypot(su, sv + 0.26f) - 0.13f, RadarBox(su, sv, 0.0f, 0.16f, 0.2f, 0.24f));
        break;
      case RadarFilterSymbol::kFire:
        d = std::fmax(std::hypot(su, sv - 0.1f) - 0.3f, std::fabs(su) * 1.6f + sv - 0.32f);
        r = symbolShade;
        g = 0.5f * symbolShade;
        b = 0.15f;
        break;
      case RadarFilterSymbol::kCasualty:
        d = std::fmin(RadarBox(su, sv, 0.0f, 0.0f, 0.38f, 0.12f), RadarBox(su, sv, 0.0f, 0.0f, 0.12f, 0.38f));
        r = symbolShade;
        g = 0.2f;
        b = 0.2f;
        break;
    }
    RadarBlend(out, r, g, b, RadarCover(d * 24.0f, 1.0f));
  });
  return p;
}

struct RadarIconSpec {
  const char* name;
  RadarShape shape;
  float r, g, b;
  bool dot;
};

// The kinds' icons, in the kinds' order: squares for vehicles, discs for persons.
constexpr RadarIconSpec kRadarIcons[19] = {
    {"icon_teammatevehicle", RadarShape::kSquare, 0.2f, 0.9f, 0.95f, true},
    {"icon_teammateperson", RadarShape::kDisc, 0.2f, 0.9f, 0.95f, true},
    {"icon_ambulancevehicle", RadarShape::kSquare, 0.98f, 0.98f, 0.98f, false},
    {"icon_ambulanceperson", RadarShape::kDisc, 0.98f, 0.98f, 0.98f, false},
    {"icon_firedeptvehicle", RadarShape::kSquare, 0.95f, 0.15f, 0.12f, false},
    {"icon_firedeptperson", RadarShape::kDisc, 0.95f, 0.15f, 0.12f, false},
    {"icon_policevehicle", RadarShape::kSquare, 0.2f, 0.85f, 0.3f, false},
    {"icon_policeperson", RadarShape::kDisc, 0.2f, 0.85f, 0.3f, false},
    {"icon_civilprotectionvehicle", RadarShape::kSquare, 0.2f, 0.4f, 1.0f, false},
    {"icon_civilprotectionperson", RadarShape::kDisc, 0.2f, 0.4f, 1.0f, false},
    {"icon_missionspot", RadarShape::kRing, 1.0f, 0.85f, 0.1f, true},
    {"icon_tfmbspot", RadarShape::kDiamond, 0.3f, 0.7f, 1.0f, true},
    {"icon_fgrbspot", RadarShape::kDiamond, 1.0f, 0.6f, 0.1f, true},
    {"icon_fire", RadarShape::kTriangle, 1.0f, 0.45f, 0.05f, false},
    {"icon_injured", RadarShape::kCross, 1.0f, 0.25f, 0.5f, false},
    {"icon_gangster", RadarShape::kTriangleDown, 0.7f, 0.3f, 0.9f, false},
    {"icon_border", RadarShape::kSquareOutline, 1.0f, 0.95f, 0.3f, false},
    {"icon_mark", RadarShape::kCrosshair, 0.4f, 1.0f, 0.4f, false},
    {"icon_ping", RadarShape::kDoubleRing, 1.0f, 1.0f, 0.6f, false},
};

}  // namespace

// Writes the radar's pictures; false (after a line on stderr) when one cannot be written.
bool HudWriteRadarPictures(const std::filesystem::path& media) {
  namespace fs = std::filesystem;
  const fs::path folder = media / "gui" / "radar";
  std::error_code error;
  fs::create_directories(folder, error);
  struct RadarOutput {
    std::string name;
    Picture picture;
  };
  std::vector<RadarOutput> outputs;
  outputs.push_back({"background", RadarBackground()});
  outputs.push_back({"demo_map", RadarDemoMap()});
  outputs.push_back({"camera_marker", RadarCameraMarker()});
  for (const RadarIconSpec& icon : kRadarIcons)
    outputs.push_back({icon.name, RadarIcon(icon.shape, icon.r, icon.g, icon.b, icon.dot)});
  const char* stems[4] = {"btn_map-vehicles", "btn_map-staff", "btn_map-fire", "btn_map-casualty"};
  const RadarFilterSymbol symbols[4] = {RadarFilterSymbol::kVehicle, RadarFilterSymbol::kStaff, RadarFilterSymbol::kFire,
                                        RadarFilterSymbol::kCasualty};
  const char* forms[3] = {"", "_over", "_down"};
  for (int i = 0; i < 4; ++i)
    for (int form = 0; form < 3; ++form)
      outputs.push_back({std::string(stems[i]) + forms[form], RadarFilterButton(symbols[i], form)});
  for (RadarOutput& output : outputs) {
    const fs::path file = folder / (output.name + ".dds");
    if (!WriteDds(file, output.picture)) {
      std::fprintf(stderr, "hudtexgen: cannot write %s\n", file.string().c_str());
      return false;
    }
  }
  return true;
}
