// The main of a folder's benchmark program (bench/support/folder_main.h): runs each source of the
// folder in a process of its own, forked before anything of any source ran, with that source's
// benchmarks alone registered, and answers 1 when any source's run failed.
#define ZUN_BENCH_FOLDER_MAIN_SOURCE
#include "bench/support/folder_main.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace benchfolder {
namespace {

struct Source {
  std::string file;
  Main main = nullptr;
  std::vector<::benchmark::internal::Benchmark*> benchmarks;
};

// The sources by name (the file's name without its folder and ".cpp"), in order of name.
std::map<std::string, Source>& Sources() {
  static std::map<std::string, Source> sources;
  return sources;
}

std::string NameOf(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  const std::size_t dot = file.rfind('.');
  if (dot != std::string_view::npos) file.remove_suffix(file.size() - dot);
  return std::string(file);
}

Source& SourceOf(const char* file) {
  Source& source = Sources()[NameOf(file)];
  source.file = file;
  return source;
}

// Runs one source in a child process; answers its exit status (1 when it ended by a signal).
int RunSource(const std::string& name, Source& source, std::vector<char*> arguments) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) {
    ::benchmark::ClearRegisteredBenchmarks();
    for (::benchmark::internal::Benchmark* benchmark : source.benchmarks) {
      ::benchmark::internal::RegisterBenchmarkInternal(benchmark);
    }
    arguments.push_back(nullptr);
    const int status = source.main(static_cast<int>(arguments.size()) - 1, arguments.data());
    std::exit(status);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    std::perror("waitpid");
    return 1;
  }
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "benchmark source %s ended by signal %d\n", name.c_str(), WTERMSIG(status));
    return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

bool AddMain(const char* file, Main main) {
  SourceOf(file).main = main;
  return true;
}

::benchmark::internal::Benchmark* Keep(::benchmark::internal::Benchmark* benchmark, const char* file) {
  SourceOf(file).benchmarks.push_back(benchmark);
  return benchmark;
}

}  // namespace benchfolder

int main(int argc, char** argv) {
  std::vector<char*> arguments{argv[0]};
  std::set<std::string> picked;
  bool listing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, 9) == "--source=") {
      std::string_view names = argument.substr(9);
      while (!names.empty()) {
        const std::size_t comma = names.find(',');
        picked.insert(std::string(names.substr(0, comma)));
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
      }
      continue;
    }
    if (argument == "--benchmark_list_tests" || argument == "--benchmark_list_tests=true") listing = true;
    arguments.push_back(argv[i]);
  }

  auto& sources = benchfolder::Sources();
  int status = 0;
  for (const std::string& name : picked) {
    if (sources.find(name) == sources.end() || sources.at(name).main == nullptr) {
      std::fprintf(stderr, "%s: no benchmark source %s; the sources are:", argv[0], name.c_str());
      for (const auto& [known, source] : sources) {
        if (source.main != nullptr) std::fprintf(stderr, " %s", known.c_str());
      }
      std::fprintf(stderr, "\n");
      return 2;
    }
  }
  std::size_t running = 0;
  for (const auto& [name, source] : sources) {
    if (source.main != nullptr && (picked.empty() || picked.count(name) != 0)) ++running;
  }
  bool first = true;
  for (auto& [name, source] : sources) {
    if (source.main == nullptr) {
      // A benchmark declared in a header, or in a source without a main, would never run.
      std::fprintf(stderr, "%s: %s declares benchmarks but no ZUN_BENCH_MAIN\n", argv[0], source.file.c_str());
      status = 1;
      continue;
    }
    if (!picked.empty() && picked.count(name) == 0) continue;
    // A run of one source prints what its own program printed (a JSON report stays one document).
    // A line of its own: the console's colours end a source's output after its last line.
    if (!listing && running > 1) std::printf("%s=== %s\n", first ? "" : "\n", name.c_str());
    first = false;
    if (benchfolder::RunSource(name, source, arguments) != 0) status = 1;
  }
  return status;
}
