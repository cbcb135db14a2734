// decaltexgen: paints the decal textures the sample data uses from nothing but this program
// (deterministic noise): an oil stain and a worn road arrow, each as a colour picture (alpha:
// coverage) and a normal map (tangent space: red along the picture's right, green along its top,
// blue up), as uncompressed 32-bit TGA files.
//
// It also paints the ground-spot textures: three pools of blood, three burned patches, a pair of
// footprints and two tyre tracks, as uncompressed 32-bit DDS files with straight alpha.
//
// And the detail polygons' textures: a plain detail texture and gravel, colour and normal, as
// 32-bit TGA files under Textures/Detailpoly.
//
// Usage: decaltexgen MEDIA_DIR
// Writes MEDIA_DIR/Textures/Decals/{oilstain,roadarrow}_{c,n}.tga and
// MEDIA_DIR/Textures/{bloodspot01..03,burned_spot01..03,footsteps,skidmarks}.dds and
// MEDIA_DIR/Textures/Detailpoly/{detail,gravel}_{c,n}.tga and MEDIA_DIR/textures/bridgeinstall.tga.
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

// The oil stain's cover at (u, v): an irregular blob with a soft rim.
float OilCover(float u, float v) {
  const float du = u - 0.5f;
  const float dv = v - 0.5f;
  const float angle = std::atan2(dv, du);
  const float wobble = 0.32f + 0.08f * std::sin(3.0f * angle + 0.7f) + 0.05f * std::sin(7.0f * angle + 2.1f) +
                       0.06f * (Fbm(u, v, 3, 4, 71) - 0.5f);
  const float r = std::sqrt(du * du + dv * dv);
  return 1.0f - SmoothStep(wobble - 0.06f, wobble + 0.02f, r);
}

Picture OilColour() {
  Picture p(64, 64);
  Paint(p, [](float u, float v, float* out) {
    const float cover = OilCover(u, v);
    const float sheen = Fbm(u, v, 4, 4, 73);
    // Near-black with a faint blue-brown sheen, darkest in the middle.
    out[0] = 0.05f + 0.06f * sheen;
    out[1] = 0.045f + 0.04f * sheen;
    out[2] = 0.04f + 0.07f * sheen;
    out[3] = Clamp01(cover * (0.75f + 0.2f * sheen));
  });
  return p;
}

// The road arrow's cover: a shaft and a head pointing to the picture's top, worn by noise.
float ArrowCover(float u, float v) {
  const float x = std::fabs(u - 0.5f);
  const bool shaft = x < 0.12f && v > 0.42f && v < 0.94f;
  const float headHalfWidth = 0.42f * (v - 0.06f) / 0.38f;
  const bool head = v >= 0.06f && v <= 0.44f && x < headHalfWidth;
  if (!shaft && !head) return 0.0f;
  const float wear = Fbm(u, v, 4, 8, 91);
  return wear > 0.3f ? 1.0f : 0.35f;
}

Picture ArrowColour() {
  Picture p(64, 128);
  Paint(p, [](float u, float v, float* out) {
    const float cover = ArrowCover(u, v);
    const float grain = Fbm(u, v, 3, 16, 93);
    out[0] = 0.92f + 0.06f * grain;
    out[1] = 0.9f + 0.06f * grain;
    out[2] = 0.82f + 0.06f * grain;
    out[3] = cover * 0.95f;
  });
  return p;
}

// An irregular blob around the centre: 1 inside, 0 outside, a soft rim; `seed` varies its outline.
float Blob(float u, float v, float radius, uint32_t seed) {
  const float du = u - 0.5f;
  const float dv = v - 0.5f;
  const float angle = std::atan2(dv, du);
  const float phase = static_cast<float>(seed % 17u) * 0.37f;
  const float outline = radius + 0.06f * std::sin(3.0f * angle + phase) + 0.04f * std::sin(5.0f * angle + 2.0f * phase) +
                        0.08f * (Fbm(u, v, 3, 4, seed) - 0.5f);
  const float r = std::sqrt(du * du + dv * dv);
  return 1.0f - SmoothStep(outline - 0.08f, outline + 0.01f, r);
}

// A pool of blood: dark red, deepest in the middle.
Picture BloodSpot(uint32_t seed) {
  Picture p(64, 64);
  Paint(p, [seed](float u, float v, float* out) {
    const float cover = Blob(u, v, 0.36f, seed);
    const float depth = Fbm(u, v, 3, 8, seed + 5);
    out[0] = 0.42f + 0.12f * depth;
    out[1] = 0.02f + 0.02f * depth;
    out[2] = 0.02f + 0.02f * depth;
    out[3] = Clamp01(cover * (0.8f + 0.2f * depth));
  });
  return p;
}

// A burned patch: charcoal, ash-grey flecks, fading out towards its rim.
Picture BurnedSpot(uint32_t seed) {
  Picture p(64, 64);
  Paint(p, [seed](float u, float v, float* out) {
    const float cover = Blob(u, v, 0.4f, seed);
    const float ash = Fbm(u, v, 4, 8, seed + 11);
    const float grey = 0.04f + 0.1f * ash * ash;
    out[0] = grey;
    out[1] = grey * 0.95f;
    out[2] = grey * 0.9f;
    out[3] = Clamp01(cover * (0.75f + 0.25f * ash));
  });
  return p;
}

// The charred surface a burned object's model is multiplied with as it darkens: soot black with
// greyer ash and faint brown scorch, tiling in both directions.
Picture Charred() {
  Picture p(128, 128);
  Paint(p, [](float u, float v, float* out) {
    const float ash = Fbm(u, v, 5, 8, 401);
    const float scorch = Fbm(u, v, 3, 4, 409);
    const float grey = 0.1f + 0.3f * ash * ash;
    out[0] = Clamp01(grey + 0.08f * scorch);
    out[1] = Clamp01(grey + 0.03f * scorch);
    out[2] = grey;
    out[3] = 1.0f;
  });
  return p;
}

// The blob shadow under an object: black, densest in the middle and fading smoothly to nothing
// at the edge of the picture.
Picture BlobShadow() {
  Picture p(64, 64);
  Paint(p, [](float u, float v, float* out) {
    const float dx = u - 0.5f, dy = v - 0.5f;
    const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 0.85f * (1.0f - SmoothStep(0.45f, 1.0f, r));
  });
  return p;
}

// A pair of footprints along the picture: the left foot in the upper half, the right one in the
// lower half, so that any window of one picture height shows one of each.
float FootCover(float u, float v) {
  auto print = [u, v](float cu, float cv) {
    const float x = (u - cu) / 0.16f;
    const float y = (v - cv) / 0.2f;
    const float sole = x * x + y * y < 1.0f ? 1.0f : 0.0f;
    const float heelY = (v - (cv + 0.16f)) / 0.08f;
    const float heel = x * x + heelY * heelY < 1.0f ? 1.0f : 0.0f;
    return std::max(sole, heel);
  };
  return std::max(print(0.33f, 0.2f), print(0.67f, 0.7f));
}

Picture Footsteps() {
  Picture p(64, 128);
  Paint(p, [](float u, float v, float* out) {
    const float grain = Fbm(u, v, 3, 8, 131);
    out[0] = 0.16f + 0.05f * grain;
    out[1] = 0.12f + 0.04f * grain;
    out[2] = 0.08f + 0.03f * grain;
    out[3] = FootCover(u, v) * (0.55f + 0.25f * grain);
  });
  return p;
}

// Two tyre tracks along the picture with a tread that repeats from top to bottom.
Picture Skidmarks() {
  Picture p(64, 64);
  Paint(p, [](float u, float v, float* out) {
    const bool track = (u > 0.06f && u < 0.3f) || (u > 0.7f && u < 0.94f);
    const float tread = 0.5f + 0.5f * std::sin(v * 8.0f * 2.0f * kPi);
    const float grain = Fbm(u, v, 3, 8, 137);
    out[0] = 0.06f + 0.04f * grain;
    out[1] = 0.055f + 0.04f * grain;
    out[2] = 0.05f + 0.04f * grain;
    out[3] = track ? Clamp01(0.45f + 0.3f * tread + 0.15f * grain) : 0.0f;
  });
  return p;
}

// The default detail texture: earthy ground with a fine grain, tiling.
Picture DetailColour() {
  Picture p(128, 128);
  Paint(p, [](float u, float v, float* out) {
    const float grain = Fbm(u, v, 4, 8, 301);
    out[0] = 0.42f + 0.12f * grain;
    out[1] = 0.36f + 0.1f * grain;
    out[2] = 0.26f + 0.08f * grain;
    out[3] = 1.0f;
  });
  return p;
}

// Gravel: light pebbles on dark ground, tiling.
float Pebbles(float u, float v) { return SmoothStep(0.45f, 0.6f, Fbm(u, v, 2, 16, 311)); }

Picture GravelColour() {
  Picture p(128, 128);
  Paint(p, [](float u, float v, float* out) {
    const float stone = Pebbles(u, v);
    const float grain = Fbm(u, v, 3, 32, 313);
    const float grey = 0.4f + 0.16f * stone + 0.08f * grain;
    out[0] = grey;
    out[1] = grey * 0.97f;
    out[2] = grey * 0.92f;
    out[3] = 1.0f;
  });
  return p;
}

// The bridge install point's ground marker: a yellow disc with a dark ring, soft at its rim.
Picture BridgeInstallMarker() {
  Picture p(64, 64);
  Paint(p, [](float u, float v, float* out) {
    const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    const float ring = SmoothStep(0.24f, 0.27f, r) * (1.0f - SmoothStep(0.33f, 0.36f, r));
    out[0] = 1.0f - 0.85f * ring;
    out[1] = 0.82f - 0.7f * ring;
    out[2] = 0.1f;
    out[3] = 1.0f - SmoothStep(0.42f, 0.48f, r);
  });
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: decaltexgen MEDIA_DIR\n");
    return 2;
  }
  const fs::path folder = fs::path(argv[1]) / "Textures" / "Decals";
  struct Output {
    const char* name;
    std::function<Picture()> paint;
  };
  const Output outputs[] = {
      {"oilstain_c.tga", OilColour},
      {"oilstain_n.tga", [] { return NormalMap(64, 64, 1.5f, [](float u, float v) { return OilCover(u, v); }); }},
      {"roadarrow_c.tga", ArrowColour},
      {"roadarrow_n.tga", [] { return NormalMap(64, 128, 2.0f, [](float u, float v) { return ArrowCover(u, v); }); }},
  };
  for (const Output& output : outputs) {
    Picture picture = output.paint();
    if (!WriteTga(folder / output.name, picture)) {
      std::fprintf(stderr, "decaltexgen: cannot write %s\n", (folder / output.name).string().c_str());
      return 1;
    }
  }
  const fs::path textures = fs::path(argv[1]) / "Textures";
  const Output spots[] = {
      {"bloodspot01.dds", [] { return BloodSpot(201); }},   {"bloodspot02.dds", [] { return BloodSpot(203); }},
      {"bloodspot03.dds", [] { return BloodSpot(207); }},   {"burned_spot01.dds", [] { return BurnedSpot(211); }},
      {"burned_spot02.dds", [] { return BurnedSpot(213); }}, {"burned_spot03.dds", [] { return BurnedSpot(217); }},
      {"footsteps.dds", Footsteps},                          {"skidmarks.dds", Skidmarks},
  };
  const fs::path detail = textures / "Detailpoly";
  const Output details[] = {
      {"detail_c.tga", DetailColour},
      {"detail_n.tga", [] { return NormalMap(128, 128, 0.5f, [](float u, float v) { return Fbm(u, v, 4, 8, 301); }); }},
      {"gravel_c.tga", GravelColour},
      {"gravel_n.tga", [] { return NormalMap(128, 128, 2.0f, Pebbles); }},
  };
  for (const Output& output : details) {
    Picture picture = output.paint();
    if (!WriteTga(detail / output.name, picture)) {
      std::fprintf(stderr, "decaltexgen: cannot write %s\n", (detail / output.name).string().c_str());
      return 1;
    }
  }
  for (const Output& output : spots) {
    Picture picture = output.paint();
    if (!WriteDds(textures / output.name, picture)) {
      std::fprintf(stderr, "decaltexgen: cannot write %s\n", (textures / output.name).string().c_str());
      return 1;
    }
  }
  const fs::path marker = fs::path(argv[1]) / "textures" / "bridgeinstall.tga";
  if (Picture picture = BridgeInstallMarker(); !WriteTga(marker, picture)) {
    std::fprintf(stderr, "decaltexgen: cannot write %s\n", marker.string().c_str());
    return 1;
  }
  const Output objects[] = {{"fullburned.dds", Charred}, {"blobshadow.dds", BlobShadow}};
  for (const Output& output : objects) {
    Picture picture = output.paint();
    const fs::path path = fs::path(argv[1]) / "textures" / output.name;
    if (!WriteDds(path, picture)) {
      std::fprintf(stderr, "decaltexgen: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  return 0;
}
