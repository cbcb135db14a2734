// vehicleskins: paints the sample vehicle skins on which the players' service names are written:
// a fire engine, a police car and a technical relief truck as 24-bit BMP files and an ambulance as
// an 8-bit BMP with a palette. Each has a body colour, a darker stripe, a window band, and a
// pure-blue corner (the colour key that the texture generator makes transparent).
//
// Usage: vehicleskins MEDIA_DIR
// Writes MEDIA_DIR/Textures/Vehicles/{firetruck,police,ambulance,tec}.bmp.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;

struct Rgb {
  uint8_t r, g, b;
};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The 54-byte header of an uncompressed BMP.
std::vector<uint8_t> Header(int bits, uint32_t paletteBytes, uint32_t pixelBytes) {
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + paletteBytes + pixelBytes);
  Put32(out, 0);
  Put32(out, 54 + paletteBytes);
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);  // no compression
  Put32(out, pixelBytes);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, bits == 8 ? 256 : 0);
  Put32(out, 0);
  return out;
}

// The skin's colour index at (x, y), y from the top: 0 body, 1 stripe, 2 windows, 3 the
// colour-keyed corner, 4 a light rim.
int Region(int x, int y) {
  if (x < 16 && y < 16) return 3;
  if (y < 4 || y >= kHeight - 4 || x < 4 || x >= kWidth - 4) return 4;
  if (y >= 12 && y < 36 && x >= 24 && x < kWidth - 24 && (x / 40) % 2 == 0) return 2;
  if (y >= 84 && y < 100) return 1;
  return 0;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool WriteTrueColour(const std::filesystem::path& path, const Rgb (&colours)[5]) {
  const uint32_t row = (kWidth * 3 + 3) / 4 * 4;
  std::vector<uint8_t> out = Header(24, 0, row * kHeight);
  for (int r = 0; r < kHeight; ++r) {
    const int y = kHeight - 1 - r;  // rows are stored bottom-up
    for (int x = 0; x < kWidth; ++x) {
      const Rgb& c = colours[Region(x, y)];
      // A faint shading across the body so that the compression has something to keep.
      const int shade = (x + y) % 16 < 8 ? 0 : 6;
      const bool keyed = Region(x, y) == 3;
      out.push_back(keyed ? c.b : static_cast<uint8_t>(c.b > shade ? c.b - shade : 0));
      out.push_back(keyed ? c.g : static_cast<uint8_t>(c.g > shade ? c.g - shade : 0));
      out.push_back(keyed ? c.r : static_cast<uint8_t>(c.r > shade ? c.r - shade : 0));
    }
    for (uint32_t pad = kWidth * 3; pad < row; ++pad) out.push_back(0);
  }
  return Write(path, out);
}

bool WritePalette(const std::filesystem::path& path, const Rgb (&colours)[5]) {
  std::vector<uint8_t> out = Header(8, 256 * 4, kWidth * kHeight);
  for (int i = 0; i < 256; ++i) {
    // The five colours sit at indices 200 to 204; the rest of the palette is a grey ramp.
    const Rgb c = i >= 200 && i < 205 ? colours[i - 200] : Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i),
                                                                 static_cast<uint8_t>(i)};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int r = 0; r < kHeight; ++r)
    for (int x = 0; x < kWidth; ++x) out.push_back(static_cast<uint8_t>(200 + Region(x, kHeight - 1 - r)));
  return Write(path, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vehicleskins MEDIA_DIR\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Textures" / "Vehicles";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  constexpr Rgb kKey{0, 0, 255};
  const Rgb fire[5] = {{200, 24, 20}, {240, 240, 236}, {40, 48, 60}, kKey, {120, 10, 10}};
  const Rgb police[5] = {{236, 238, 240}, {20, 110, 60}, {40, 48, 60}, kKey, {150, 150, 150}};
  const Rgb ambulance[5] = {{244, 244, 236}, {220, 40, 30}, {40, 48, 60}, kKey, {170, 170, 160}};
  const Rgb tec[5] = {{20, 50, 150}, {240, 240, 240}, {30, 36, 44}, kKey, {10, 25, 80}};
  const bool ok = WriteTrueColour(folder / "firetruck.bmp", fire) && WriteTrueColour(folder / "police.bmp", police) &&
                  WritePalette(folder / "ambulance.bmp", ambulance) && WriteTrueColour(folder / "tec.bmp", tec);
  if (!ok) std::fprintf(stderr, "vehicleskins: cannot write the skins below %s\n", folder.string().c_str());
  return ok ? 0 : 1;
}
