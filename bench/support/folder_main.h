// The benchmark sources of one bench/ folder are linked into one program, the folder's
// (zun_bench_sources in cmake/zun.cmake), so that the folder compiles in unity batches and links
// once. Each source keeps the main it had as a program of its own, written
//
//   ZUN_BENCH_MAIN(int argc, char** argv) { ... return benchratio::Run(argc, argv, pairs); }
//
// and the folder's main (bench/support/folder_main.cpp) runs the sources one after another, each
// in a process of its own forked at start-up, with only that source's benchmarks registered: a
// source's set-up, checks, benchmarks, ratio lines and tear-down run as they did in its own
// program, and no source sees another's fixtures or file system. `--source=NAME[,NAME...]`
// (the source files' names without ".cpp") runs the named sources alone; every other option goes
// to each source's main as it is, so `--benchmark_filter` selects the same benchmarks by the same
// names. Each source's run starts with a line "=== NAME" when more than one runs; a report
// file (`--benchmark_out`) is written by each source's run in turn, so it is asked of one source.
//
// Every source of a folder program includes this header before it declares a benchmark. A
// benchmark registered through benchmark::RegisterBenchmark is registered in the main (a
// registration at start-up would be dropped: each source's run starts with its own alone).
#pragma once

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

namespace benchfolder {

using Main = int (*)(int argc, char** argv);

// Notes the main of the source FILE; answers true (for a static initialiser).
bool AddMain(const char* file, Main main);

// Keeps the benchmark declared in FILE for that source's run and answers it unregistered, so that
// the declaration's settings (arguments, units, repetitions) still apply to it.
::benchmark::internal::Benchmark* Keep(::benchmark::internal::Benchmark* benchmark, const char* file);

}  // namespace benchfolder

#ifndef ZUN_BENCH_FOLDER_MAIN_SOURCE
// Google Benchmark's declaration macros (BENCHMARK and the like) register each benchmark at
// start-up in the one list of the process, through this function of theirs; in a folder program
// each is kept with the file that declares it instead, and registered in that source's run alone.
// The functions of the library itself (benchmark::RegisterBenchmark, which the sources' mains
// call) were read before this and register as they always do.
namespace benchmark::internal {
inline Benchmark* KeepForItsSource(Benchmark* declared, const char* file) {
  return ::benchfolder::Keep(declared, file);
}
}  // namespace benchmark::internal
#define RegisterBenchmarkInternal(declared) KeepForItsSource(declared, __FILE__)
#endif

// The main of a source of a folder program (see the top of this file): a file-local function
// noted under the source's file name. A name of its own per use, as the sources of a folder may
// share a unity batch.
#define ZUN_BENCH_MAIN_NAMED(name)                                                          \
  static int name(int argc, char** argv);                                                   \
  [[maybe_unused]] static const bool name##_noted = ::benchfolder::AddMain(__FILE__, &name); \
  static int name
#define ZUN_BENCH_MAIN_COUNTED(counter) ZUN_BENCH_MAIN_NAMED(zun_bench_main_##counter)
#define ZUN_BENCH_MAIN_EXPANDED(counter) ZUN_BENCH_MAIN_COUNTED(counter)
#define ZUN_BENCH_MAIN ZUN_BENCH_MAIN_EXPANDED(__COUNTER__)

// The main BENCHMARK_MAIN writes, for a source of a folder program: its benchmarks run with the
// command line's options, without ratio lines.
#define ZUN_BENCH_PLAIN_MAIN()                                           \
  ZUN_BENCH_MAIN(int argc, char** argv) {                                \
    ::benchmark::Initialize(&argc, argv);                                \
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    ::benchmark::RunSpecifiedBenchmarks();                               \
    ::benchmark::Shutdown();                                             \
    return 0;                                                            \
  }
