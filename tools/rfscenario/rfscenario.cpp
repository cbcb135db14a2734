// rfscenario: runs free-terrain route searches from a scenario file in a builder scene, headless.
//
//   rfscenario [--check] FILE
//
// The file names one scene and any number of searches, one a line ('#' starts a comment):
//   scene rf_field|rf_town|rf_carpark|rf_channel|rf_streets|noflight
//   search MOVER X Y HEADING GOALX GOALY GOALHEADING FLAGS [EXPECTED-HASH]
//   street MOVER X Y GOALX GOALY COSTMODE FLAGS [EXPECTED-HASH]
// MOVER is person, car, truck (vehicle type 10) or boat; headings are in degrees, '-' for a goal
// without one; FLAGS are the route flags (hexadecimal with 0x). Each search runs in 12 ms slices
// until it ends and prints its state, cycles, peak open items and nodes, path length (with the
// straight distance and the count of reversing legs) and a hash of
// the route (its nodes' positions to a tenth of a unit and their move flags). A street search (car
// streets for land movers, water streets for the boat) runs whole and prints its state, node
// chain, path cost (with flag 0x40000), path length and hash the same way. With --check a
// search whose hash differs from the expected one fails the run (exit 1); a file that cannot be
// read or a bad line exits 2.
//
// "media" before the scene mounts the installation's data beside the runner: the scene reads the
// fire materials and units may be made from the bundled prototypes ("unit NAME mod:FILE ...").
// The four test maps (rf_field, rf_town, rf_carpark, rf_channel) are read from there: they need it.
//
// Orders: "unit", "order", "command", "board", "run" and "expect" lines place named units, push actions on
// them by class name or give them commands (tools/rfscenario/rfscenario_orders.h), and run
// simulation ticks; an expectation that does not hold fails the run like a differing hash.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/routefinder/local_search.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/street_search.h"
#include "tools/rfscenario/rfscenario_media.h"
#include "tools/rfscenario/rfscenario_orders.h"
#include "tools/rfscenario/rfscenario_scenes.h"

namespace {

constexpr double kSlice = 0.012;
constexpr int kMaxSlices = 100000;
constexpr float kDegrees = 3.14159265f / 180.0f;

uint64_t Mix(uint64_t hash, int64_t value) {
  for (int i = 0; i < 8; ++i) {
    hash ^= static_cast<uint64_t>(value >> (8 * i)) & 0xFFu;
    hash *= 1099511628211ull;
  }
  return hash;
}

// FNV-1a over the node count and each node's position (tenths of a unit) and move flags.
uint64_t RouteHash(const ERouterPath& path) {
  uint64_t hash = 14695981039346656037ull;
  hash = Mix(hash, path.GetNodeCount());
  for (int32_t i = 0; i < path.GetNodeCount(); ++i) {
    const ERouterPathNode& node = path.GetNode(i);
    hash = Mix(hash, std::llround(node.position.x * 10.0f));
    hash = Mix(hash, std::llround(node.position.y * 10.0f));
    hash = Mix(hash, std::llround(node.position.z * 10.0f));
    hash = Mix(hash, node.moveFlags);
  }
  return hash;
}

int Fail(const std::string& file, int line, const char* what) {
  std::fprintf(stderr, "rfscenario: %s:%d: %s\n", file.c_str(), line, what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--check") check = true;
    else file = arg;
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: rfscenario [--check] FILE\n");
    return 2;
  }
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "rfscenario: cannot read %s\n", file.c_str());
    return 2;
  }
  std::unique_ptr<rfscenario::InstalledMedia> media;
  std::unique_ptr<rfscenario::BuilderScene> scene;
  std::unique_ptr<rfscenario::OrderRunner> orders;
  int failures = 0;
  int searches = 0;
  std::string text;
  for (int lineNumber = 1; std::getline(in, text); ++lineNumber) {
    if (const auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::istringstream line(text);
    std::string word;
    if (!(line >> word)) continue;
    if (word == "media") {
      if (scene != nullptr) return Fail(file, lineNumber, "media comes before the scene");
      if (media == nullptr) media = std::make_unique<rfscenario::InstalledMedia>();
      std::string error;
      if (!media->Start(error)) return Fail(file, lineNumber, error.c_str());
      std::printf("media\n");
      continue;
    }
    if (word == "scene") {
      std::string layout;
      line >> layout;
      orders.reset();
      scene = std::make_unique<rfscenario::BuilderScene>();
      if (!scene->Build(layout)) return Fail(file, lineNumber, scene->GetError().c_str());
      std::printf("scene %s\n", layout.c_str());
      continue;
    }
    const bool boardingLine = word == "carry" || word == "seat";
    const bool heightsLine = word == "hover";
    const bool policeLine = word == "hide" || word == "stow";
    const bool animalsLine = word == "zone" || word == "walkpath";
    const bool bridgeLine = word == "gap" || word == "bridgepoint";
    const bool unloadingLine = word == "area" || word == "divingzone" || word == "landingstage" || word == "load" ||
                               word == "swim" || word == "sunken";
    const bool craneLine = word == "diverzone" || word == "mark" || word == "landing";
    const bool towingLine = word == "mapbounds" || word == "startpoint";
    const bool rescueLine = word == "waitat" || word == "hold" || word == "saboteur";
    const bool firearmsLine = word == "wall";
    const bool throwingLine = word == "physics";
    const bool techLine = word == "catalogue" || word == "emptycarrier" || word == "unloaded";
    if (word == "unit" || word == "order" || word == "run" || word == "expect" || word == "command" ||
        word == "board" || boardingLine || heightsLine || policeLine || bridgeLine || unloadingLine || craneLine ||
        animalsLine || towingLine || rescueLine || firearmsLine || throwingLine || techLine) {
      if (scene == nullptr) return Fail(file, lineNumber, "an order before its scene");
      if (orders == nullptr) orders = std::make_unique<rfscenario::OrderRunner>(*scene);
      std::string error;
      if (!orders->Handle(word, line, error)) return Fail(file, lineNumber, error.c_str());
      continue;
    }
    if (word == "street") {
      if (scene == nullptr) return Fail(file, lineNumber, "a search before its scene");
      std::string moverName, flagsText, expected;
      float x = 0, y = 0, gx = 0, gy = 0;
      int costMode = 0;
      if (!(line >> moverName >> x >> y >> gx >> gy >> costMode >> flagsText))
        return Fail(file, lineNumber, "a street search needs MOVER X Y GOALX GOALY COSTMODE FLAGS");
      line >> expected;
      rfscenario::Mover mover;
      if (!rfscenario::ParseMover(moverName, mover)) return Fail(file, lineNumber, "unknown mover");
      if (costMode < 0 || costMode > 2) return Fail(file, lineNumber, "the cost mode is 0, 1 or 2");
      char* end = nullptr;
      const long flags = std::strtol(flagsText.c_str(), &end, 0);
      if (end == nullptr || *end != '\0') return Fail(file, lineNumber, "bad flags");
      const EPointTarget target({gx, gy, 0.0f, 1.0f});
      const ETransform start{{x, y, 0.0f}, eng::Mat3::Identity()};
      const int32_t streetType = mover == rfscenario::Mover::kBoat ? ST_WATERSTREET : ST_CARSTREET;
      ERouterStreetSearch search(scene->GetMover(mover), start, &target, static_cast<int32_t>(flags), streetType,
                                 costMode);
      search.Compute(kSlice);
      ERouterPath path;
      const int32_t state = search.GetResult(path);
      char hashText[24];
      std::snprintf(hashText, sizeof hashText, "%016" PRIx64, RouteHash(path));
      std::printf("street %d %s state %d (%s) chain %zu cost %.1f length %.1f hash %s\n", ++searches,
                  rfscenario::MoverName(mover), state, ERouterSearch::GetStateText(state),
                  search.GetNodeChain().size(), static_cast<double>(search.GetPathCost()),
                  static_cast<double>(path.GetLength()), hashText);
      if (check && !expected.empty() && expected != hashText) {
        std::printf("  expected hash %s\n", expected.c_str());
        ++failures;
      }
      continue;
    }
    if (word != "search") return Fail(file, lineNumber, "expected 'scene', 'search', 'street' or an order");
    if (scene == nullptr) return Fail(file, lineNumber, "a search before its scene");
    std::string moverName, goalHeading, flagsText, expected;
    float x = 0, y = 0, heading = 0, gx = 0, gy = 0;
    if (!(line >> moverName >> x >> y >> heading >> gx >> gy >> goalHeading >> flagsText))
      return Fail(file, lineNumber, "a search needs MOVER X Y HEADING GOALX GOALY GOALHEADING FLAGS");
    line >> expected;
    rfscenario::Mover mover;
    if (!rfscenario::ParseMover(moverName, mover)) return Fail(file, lineNumber, "unknown mover");
    char* end = nullptr;
    const long flags = std::strtol(flagsText.c_str(), &end, 0);
    if (end == nullptr || *end != '\0') return Fail(file, lineNumber, "bad flags");

    const eng::Vec4 goal{gx, gy, 0.0f, 1.0f};
    const std::unique_ptr<EPointTarget> target =
        goalHeading == "-" ? std::make_unique<EPointTarget>(goal)
                           : std::make_unique<EPointTarget>(goal, std::strtof(goalHeading.c_str(), nullptr) * kDegrees);
    const ETransform start{{x, y, 0.0f}, eng::RotationZ(heading * kDegrees)};
    ERouterLocalSearch search(scene->GetMover(mover), start, target.get(), static_cast<int32_t>(flags));
    for (int i = 0; i < kMaxSlices && search.GetState() == ERouterSearch::kComputing; ++i) search.Compute(kSlice);
    ERouterPath path;
    const int32_t state = search.GetResult(path);
    const uint64_t hash = RouteHash(path);
    char hashText[24];
    std::snprintf(hashText, sizeof hashText, "%016" PRIx64, hash);
    const float straight = std::hypot(gx - x, gy - y);
    int reversing = 0;
    for (int32_t i = 0; i < path.GetNodeCount(); ++i)
      if (path.GetNode(i).moveFlags == 2) ++reversing;
    std::printf("search %d %s state %d (%s) cycles %d queue %d nodes %d length %.1f straight %.1f reversing %d hash %s\n",
                ++searches, rfscenario::MoverName(mover), state, ERouterSearch::GetStateText(state),
                search.GetCycles(), search.GetLargestQueue(), search.GetLargestNodeCount(),
                static_cast<double>(path.GetLength()), static_cast<double>(straight), reversing, hashText);
    if (check && !expected.empty() && expected != hashText) {
      std::printf("  expected hash %s\n", expected.c_str());
      ++failures;
    }
  }
  if (orders != nullptr) {
    searches += orders->GetExpectations();
    failures += orders->GetFailures();
  }
  orders.reset();
  std::printf("%d passed, %d failed\n", searches - failures, failures);
  return failures == 0 ? 0 : 1;
}
