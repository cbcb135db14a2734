// The compile unit that builds the benchmarks' shared precompiled header (zun_bench_pch in
// bench/CMakeLists.txt); it holds nothing of its own.
