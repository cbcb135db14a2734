// Parsing XML documents of 100 KB, 1 MB and 10 MB: the game's reader next to pugixml on the
// same bytes, as 8-bit text and as UTF-16 with a byte-order mark. Each benchmark reports its
// time per MB ("s_per_MB") beside the usual bytes per second; the ratio lines compare medians of
// CPU time. The game's own XML files (media/) are timed too, all of them one after another.
// Before timing, both readers must find the same number of elements and attributes in
// each document, and the peak memory of one 10 MB parse is measured for each (resident-set high
// water mark of the process, reset before each parse).
//
// Both readers run warm, each with a block cache: ours keeps the blocks of freed documents for
// the thread's next ones (up to 64 MiB), and pugixml is given the same through its memory
// functions (freed blocks kept by size, up to 64 MiB, taken again by the next allocation of that
// size), so that neither side's figures count page faults the other is spared.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "baselib/xml.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace xml_bench {

namespace {

constexpr std::size_t kSizes[] = {100 * 1024, 1024 * 1024, 10 * 1024 * 1024};

// pugixml's block cache: a freed block goes to the list of its size while the cache holds less
// than kCachedBytes, and an allocation of that size takes it back. pugixml asks for pages of one
// size and for strings larger than a page, so exact sizes find their blocks again.
constexpr std::size_t kCachedBytes = std::size_t{64} << 20;
constexpr std::size_t kHeader = 16;  // the block's size, keeping the alignment malloc gives
struct PugiCache {
  std::unordered_map<std::size_t, void*> free;  // size -> first block; a block links the next
  std::size_t bytes = 0;
};
PugiCache& ThePugiCache() {
  static PugiCache* cache = new PugiCache();  // never destroyed: pugixml frees until the end
  return *cache;
}

void* PugiAllocate(std::size_t size) {
  PugiCache& cache = ThePugiCache();
  const auto it = cache.free.find(size);
  if (it != cache.free.end() && it->second != nullptr) {
    char* block = static_cast<char*>(it->second);
    std::memcpy(&it->second, block + kHeader, sizeof(void*));
    cache.bytes -= size;
    return block + kHeader;
  }
  char* block = static_cast<char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void PugiDeallocate(void* place) {
  if (place == nullptr) return;
  char* block = static_cast<char*>(place) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  PugiCache& cache = ThePugiCache();
  if (cache.bytes + size > kCachedBytes) {
    std::free(block);
    return;
  }
  void*& first = cache.free[size];
  std::memcpy(block + kHeader, &first, sizeof(void*));
  first = block;
  cache.bytes += size;
}

void ReleasePugiCache() {
  PugiCache& cache = ThePugiCache();
  for (auto& [size, first] : cache.free) {
    while (first != nullptr) {
      char* block = static_cast<char*>(first);
      std::memcpy(&first, block + kHeader, sizeof(void*));
      std::free(block);
    }
  }
  cache.bytes = 0;
}

// A specification-like document of about `target` bytes of 8-bit text: nested elements with
// several attributes, entities, comments, text content and a platform block now and then.
std::string MakeDocument(std::size_t target) {
  std::string s = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<Specs>\n";
  char buffer[512];
  for (int i = 0; s.size() < target - 64; ++i) {
    std::snprintf(buffer, sizeof(buffer),
                  "  <Object name=\"object_%d\" model=\"models/obj%d.v3o\" mass=\"%d.%d\" flags=\"0x%04X\">\n"
                  "    <!-- object %d -->\n"
                  "    <Child type=\"light\" x=\"%d\" y=\"%d\" z=\"%d\" color=\"ff%02x%02x\"/>\n"
                  "    <Text lang=\"de\">Feuerwehr &amp; Rettung %d, Stra\xDF" "e &lt;%d&gt;</Text>\n"
                  "%s"
                  "  </Object>\n",
                  i, i % 97, i % 1000, i % 10, i * 7 & 0xFFFF, i, i % 640, i % 480, i % 50, i & 0xFF,
                  (i * 3) & 0xFF, i, i,
                  (i % 16 == 0) ? "    <IF platform=\"WINDOWS\"><Extra a=\"1\"/></IF>\n" : "");
    s += buffer;
  }
  s += "</Specs>\n";
  return s;
}

// The same document as UTF-16 little-endian with a byte-order mark.
std::string ToWide(const std::string& narrow) {
  std::string out("\xFF\xFE", 2);
  out.reserve(2 + 2 * narrow.size());
  for (char c : narrow) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

const std::string& Document(std::size_t size, bool wide) {
  static std::map<std::pair<std::size_t, bool>, std::string> documents;
  std::string& text = documents[{size, wide}];
  if (text.empty()) text = wide ? ToWide(MakeDocument(size)) : MakeDocument(size);
  return text;
}

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["s_per_MB"] = benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// Elements and attributes of a tree, counted the same way for both readers (pugixml keeps a
// platform block's content inside the block where ours lifts it to the block's level; the counts
// are the same).
struct Census {
  long elements = 0;
  long attributes = 0;
  bool operator==(const Census& o) const { return elements == o.elements && attributes == o.attributes; }
};

void Count(const BLXmlNode* node, Census& census) {
  for (const BLXmlNode* n = node->FirstChild(); n != nullptr; n = n->NextSibling()) {
    if (const BLXmlElement* e = n->ToElement()) {
      ++census.elements;
      for (const BLXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) ++census.attributes;
    }
    Count(n, census);
  }
}

void Count(const pugi::xml_node& node, Census& census) {
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) {
      ++census.elements;
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) ++census.attributes;
    }
    Count(n, census);
  }
}

void ParseZun(benchmark::State& state) {
  const std::string& bytes = Document(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    BLXmlDocument doc;
    const bool ok = doc.LoadBytes(bytes.data(), bytes.size());
    if (!ok) state.SkipWithError("the reader refused the document");
    benchmark::DoNotOptimize(doc.FirstChild());
  }
  Report(state, bytes.size());
}

void ParsePugi(benchmark::State& state) {
  const std::string& bytes = Document(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) state.SkipWithError("pugixml refused the document");
    benchmark::DoNotOptimize(doc.first_child());
  }
  Report(state, bytes.size());
}

void Arguments(benchmark::internal::Benchmark* b) {
  for (std::size_t size : kSizes) {
    for (int wide : {0, 1}) b->Args({static_cast<int64_t>(size), wide});
  }
  b->ArgNames({"bytes", "utf16"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(ParseZun)->Apply(Arguments);
BENCHMARK(ParsePugi)->Apply(Arguments);

// The two shapes that once took quadratic time, at 1 MB: platform blocks each starting inside
// the one before, and one element with very many attributes. Time only; the tests check the
// answers.
const std::string& HostileDocument(int shape) {
  static std::string documents[2];
  std::string& text = documents[shape];
  if (!text.empty()) return text;
  text = shape == 0 ? "<r>" : "<r";
  for (int i = 0; text.size() < (1u << 20); ++i) {
    text += shape == 0 ? "<IF platform=\"WINDOWS\"><e/>" : " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  }
  text += shape == 0 ? "</IF></r>" : "/>";
  return text;
}

void ParseHostile(benchmark::State& state) {
  const std::string& bytes = HostileDocument(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    BLXmlDocument doc;
    if (!doc.LoadBytes(bytes.data(), bytes.size())) state.SkipWithError("the reader refused the document");
    benchmark::DoNotOptimize(doc.FirstChild());
  }
  Report(state, bytes.size());
}
BENCHMARK(ParseHostile)->Arg(0)->Arg(1)->ArgName("attributes")->Unit(benchmark::kMillisecond);

// The game's own XML files (media/, as they are: 8-bit or UTF-16), each read from memory by both
// readers in one iteration. A file pugixml refuses is left out of both sides.
const std::vector<std::string>& GameFiles() {
  static std::vector<std::string> files;
  static bool listed = false;
  if (listed) return files;
  listed = true;
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ZUN_SOURCE_MEDIA, error)) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!entry.is_regular_file() || extension != ".xml") continue;
    std::FILE* in = std::fopen(entry.path().c_str(), "rb");
    if (in == nullptr) continue;
    std::string bytes;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
    std::fclose(in);
    pugi::xml_document theirs;
    if (bytes.empty() || !theirs.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto)) continue;
    files.push_back(std::move(bytes));
  }
  return files;
}

std::size_t GameBytes() {
  std::size_t total = 0;
  for (const std::string& file : GameFiles()) total += file.size();
  return total;
}

void ParseGameFilesZun(benchmark::State& state) {
  const std::vector<std::string>& files = GameFiles();
  for (auto _ : state) {
    for (const std::string& bytes : files) {
      BLXmlDocument doc;
      doc.LoadBytes(bytes.data(), bytes.size());
      benchmark::DoNotOptimize(doc.FirstChild());
    }
  }
  Report(state, GameBytes());
}

void ParseGameFilesPugi(benchmark::State& state) {
  const std::vector<std::string>& files = GameFiles();
  for (auto _ : state) {
    for (const std::string& bytes : files) {
      pugi::xml_document doc;
      doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
      benchmark::DoNotOptimize(doc.first_child());
    }
  }
  Report(state, GameBytes());
}
BENCHMARK(ParseGameFilesZun)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseGameFilesPugi)->Unit(benchmark::kMillisecond);

void CheckAnswers() {
  int accepted = 0;
  for (const std::string& bytes : GameFiles()) {
    BLXmlDocument ours;
    accepted += ours.LoadBytes(bytes.data(), bytes.size()) ? 1 : 0;
  }
  char files[96];
  std::snprintf(files, sizeof files, "both readers read the game's %zu XML files (%zu KB)", GameFiles().size(),
                GameBytes() >> 10);
  benchratio::Check(!GameFiles().empty() && accepted == static_cast<int>(GameFiles().size()), files);

  for (std::size_t size : kSizes) {
    for (bool wide : {false, true}) {
      const std::string& bytes = Document(size, wide);
      BLXmlDocument ours;
      pugi::xml_document theirs;
      const bool read = ours.LoadBytes(bytes.data(), bytes.size()) &&
                        theirs.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
      Census a, b;
      if (read) {
        Count(&ours, a);
        Count(theirs, b);
      }
      char what[96];
      std::snprintf(what, sizeof what, "both readers find the same tree, %zu bytes%s", size, wide ? ", UTF-16" : "");
      benchratio::Check(read && a == b && a.elements > 0, what);
    }
  }
}

// The growth of the resident set's high-water mark over one call, in bytes; 0 where the kernel
// cannot reset the mark.
template <class F>
long PeakGrowth(F&& work) {
  BLXmlArena::ReleaseCachedBlocks();  // no memory of earlier parses at hand
  ReleasePugiCache();
  malloc_trim(0);
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    if (!clear) return 0;
  }
  auto field = [](const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name)) * 1024L;
    }
    return 0L;
  };
  const long before = field("VmRSS:");
  work();
  return field("VmHWM:") - before;
}

void PrintPeakMemory() {
  const std::string& bytes = Document(kSizes[2], false);
  const long ours = PeakGrowth([&] {
    BLXmlDocument doc;
    doc.LoadBytes(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(doc.FirstChild());
  });
  const long theirs = PeakGrowth([&] {
    pugi::xml_document doc;
    doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    benchmark::DoNotOptimize(doc.first_child());
  });
  if (ours <= 0 || theirs <= 0) return;
  std::printf("\nPeak memory of one 10 MB 8-bit parse: ours %.1f MiB, pugixml %.1f MiB, ours/ref %.2f (goal <= 1.50: %s)\n",
              static_cast<double>(ours) / (1 << 20), static_cast<double>(theirs) / (1 << 20),
              static_cast<double>(ours) / static_cast<double>(theirs),
              benchratio::Verdict(static_cast<double>(ours) <= 1.5 * static_cast<double>(theirs)));
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  pugi::set_memory_management_functions(PugiAllocate, PugiDeallocate);
  std::printf("Allocator state: both warm, each with a block cache of up to 64 MiB (ours its own, "
              "pugixml's through its memory functions)\n");
  CheckAnswers();
  std::printf("The game's own files: %zu XML files under media/, %zu KB\n", GameFiles().size(), GameBytes() >> 10);
  std::vector<benchratio::Pair> pairs;
  for (std::size_t size : kSizes) {
    for (int wide : {0, 1}) {
      const std::string args = "/bytes:" + std::to_string(size) + "/utf16:" + std::to_string(wide);
      const std::string label = "XML parse, " + (size >= (1u << 20) ? std::to_string(size >> 20) + " MB"
                                                                     : std::to_string(size >> 10) + " KB") +
                                (wide ? ", UTF-16" : ", 8-bit");
      pairs.push_back({label, "ParseZun" + args, "ParsePugi" + args, benchratio::Clock::kCpu,
                       benchratio::GoalKind::kAtMost, 2.0});
    }
  }
  pairs.push_back({"XML parse, the game's own files", "ParseGameFilesZun", "ParseGameFilesPugi", benchratio::Clock::kCpu,
                   benchratio::GoalKind::kAtMost, 2.0});
  const int status = benchratio::Run(argc, argv, pairs);
  PrintPeakMemory();
  return status != 0 ? status : benchratio::ExitStatus();
}

}  // namespace xml_bench
