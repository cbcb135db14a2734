// smutgen: writes the smut-patch file of the town house (house01.smu): one 4 × 3 grid of the
// fire child "Ground floor", points on the front wall (the plane y = -500, facing -y), 100
// units apart around the fire's position, rows going up. Each point is 40 bytes: position
// (x, y, z, w), normal (x, y, z, w), texture coordinates (u, v), little-endian floats.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

void PutFloat(std::FILE* file, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                  static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
  std::fwrite(bytes, 1, sizeof bytes, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: smutgen OUTPUT.smu\n");
    return 2;
  }
  const std::filesystem::path output = argv[1];
  std::error_code error;
  std::filesystem::create_directories(output.parent_path(), error);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "smutgen: cannot write %s\n", argv[1]);
    return 1;
  }
  constexpr int kWidth = 4, kHeight = 3;
  for (int row = 0; row < kHeight; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      PutFloat(file, -150.0f + 100.0f * static_cast<float>(column));
      PutFloat(file, -500.0f);
      PutFloat(file, 50.0f + 100.0f * static_cast<float>(row));
      PutFloat(file, 1.0f);
      PutFloat(file, 0.0f);
      PutFloat(file, -1.0f);
      PutFloat(file, 0.0f);
      PutFloat(file, 1.0f);
      PutFloat(file, static_cast<float>(column) / (kWidth - 1));
      PutFloat(file, static_cast<float>(row) / (kHeight - 1));
    }
  }
  const bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    std::fprintf(stderr, "smutgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
