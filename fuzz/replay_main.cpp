// A plain driver for the fuzz targets in the normal test build: every file named on the command
// line (every regular file, in name order, of a folder named there) goes once through the
// target's entry point. The seed corpus and the reproducers of fixed crashes live beside the
// targets (fuzz/corpus/<target>/, fuzz/crashes/<target>/), so the test run keeps them fixed.
// A missing folder is skipped; an input that crashes ends the run through the sanitizers. A
// target's own check of what its inputs reached (ZunFuzzReplayCheck) runs at the end; before each
// input a target may be told where it comes from (ZunFuzzReplayInputFrom).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target may check what its inputs reached once all are replayed (nonzero: the replay fails);
// one without the check links none.
extern "C" int ZunFuzzReplayCheck() __attribute__((weak));
// A target may learn before each input which argument of the command line it comes from (1 for
// the first: the test names the seed corpus first) and its path; one without it links none.
extern "C" void ZunFuzzReplayInputFrom(int argument, const char* path) __attribute__((weak));

namespace {

bool Replay(const std::filesystem::path& file, int argument) {
  if (ZunFuzzReplayInputFrom != nullptr) ZunFuzzReplayInputFrom(argument, file.c_str());
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A copy of exactly the input's size, so that the sanitizers see any read beyond it.
  std::vector<uint8_t> input(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        ok = Replay(file, i) && ok;
        ++replayed;
      }
    } else if (std::filesystem::is_regular_file(path, error)) {
      ok = Replay(path, i) && ok;
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  if (ZunFuzzReplayCheck != nullptr && ZunFuzzReplayCheck() != 0) ok = false;
  return ok ? 0 : 1;
}
