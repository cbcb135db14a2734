// The engine's profiling scopes: named sections of a frame, timed with the steady clock. A
// ProfileScope around a piece of work adds its time to its section; BeginFrame closes a frame,
// so that every section shows what it took in the frame before. Sections appear in the order
// they were first entered, with the depth at which they were entered. Main thread only.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace eng {

class Profiler {
 public:
  struct Section {
    std::string name;
    int depth = 0;
    double current = 0.0;  // seconds in the running frame
    double last = 0.0;     // seconds in the last finished frame
    int calls = 0;         // entries in the last finished frame
    int currentCalls = 0;
  };

  // Ends the running frame: its times become the sections' last times, and the frame's length
  // (from the previous BeginFrame) the last frame time.
  void BeginFrame();
  void Enter(const char* name);
  void Leave();
  // Makes the named section known before it is first entered (at depth 0, no time); returns
  // its number, the same for a name already known.
  int AddElement(const char* name);

  const std::vector<Section>& GetSections() const { return mSections; }
  // A section by name, or null.
  const Section* Find(const std::string& name) const;
  double GetLastFrameTime() const { return mLastFrameTime; }
  void Reset();

 private:
  using Clock = std::chrono::steady_clock;
  struct Open {
    std::size_t section;
    Clock::time_point start;
  };
  std::size_t FindOrAdd(const char* name, int depth);

  std::vector<Section> mSections;
  // The text each section was last entered by (a literal): most scopes enter a section by the
  // same literal every time, which is found by its address before any name is compared.
  std::vector<const char*> mEnteredBy;
  std::vector<Open> mStack;
  Clock::time_point mFrameStart = Clock::now();
  double mLastFrameTime = 0.0;
};

Profiler& GetProfiler();

// Times its lifetime as the named section (`name` must outlive the frame: a literal).
class ProfileScope {
 public:
  explicit ProfileScope(const char* name) { GetProfiler().Enter(name); }
  ~ProfileScope() { GetProfiler().Leave(); }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;
};

}  // namespace eng
