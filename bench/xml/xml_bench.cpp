// Parsing a 1 MB XML document: the game's reader next to pugixml on the same bytes, as 8-bit
// text and as UTF-16 with a byte-order mark. Each benchmark reports its time per MB
// ("s_per_MB") beside the usual bytes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <pugixml.hpp>

#include "baselib/xml.h"

namespace {

constexpr std::size_t kTargetBytes = 1024 * 1024;

// A specification-like document of about 1 MB of 8-bit text: nested elements with several
// attributes, entities, comments, text content and a platform block now and then.
const std::string& NarrowDocument() {
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\n<Specs>\n";
    char buffer[512];
    for (int i = 0; s.size() < kTargetBytes - 64; ++i) {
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
  }();
  return text;
}

// The same document as UTF-16 little-endian with a byte-order mark.
const std::string& WideDocument() {
  static const std::string bytes = [] {
    std::string out("\xFF\xFE", 2);
    for (char c : NarrowDocument()) {
      out.push_back(c);
      out.push_back('\0');
    }
    return out;
  }();
  return bytes;
}

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["s_per_MB"] = benchmark::Counter(static_cast<double>(bytes) / (1024.0 * 1024.0),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

void ParseZun(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    BLXmlDocument doc;
    const bool ok = doc.LoadBytes(bytes.data(), bytes.size());
    if (!ok) state.SkipWithError("the reader refused the document");
    benchmark::DoNotOptimize(doc.FirstChild());
  }
  Report(state, bytes.size());
}

void ParsePugi(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) state.SkipWithError("pugixml refused the document");
    benchmark::DoNotOptimize(doc.first_child());
  }
  Report(state, bytes.size());
}

void BM_ZunXml_8Bit(benchmark::State& state) { ParseZun(state, NarrowDocument()); }
void BM_PugiXml_8Bit(benchmark::State& state) { ParsePugi(state, NarrowDocument()); }
void BM_ZunXml_Utf16(benchmark::State& state) { ParseZun(state, WideDocument()); }
void BM_PugiXml_Utf16(benchmark::State& state) { ParsePugi(state, WideDocument()); }

BENCHMARK(BM_ZunXml_8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiXml_8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZunXml_Utf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiXml_Utf16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
