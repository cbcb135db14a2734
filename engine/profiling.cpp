/*
 * Measures the time spent in named sections per frame, with Enter and Leave paired through a
 * stack. Time gathers in `current` until BeginFrame moves it to `last`, and a section's time
 * includes the sections nested in it. mSections and mEnteredBy run in parallel, and stack entries
 * index into them.
 */
#include "engine/profiling.h"

namespace eng {

void Profiler::BeginFrame() {
  const Clock::time_point now = Clock::now();
  mLastFrameTime = std::chrono::duration<double>(now - mFrameStart).count();
  mFrameStart = now;
  // Sections still open carry their time so far into the finished frame.
  for (Open& open : mStack) {
    // A section entered 3 ms before this call and left 2 ms after it gives 3 ms to the old frame
    // and 2 ms to the new; its call counts in the old one.
    mSections[open.section].current += std::chrono::duration<double>(now - open.start).count();
    open.start = now;
  }
  for (Section& section : mSections) {
    section.last = section.current;
    section.calls = section.currentCalls;
    section.current = 0.0;
    section.currentCalls = 0;
  }
}

std::size_t Profiler::FindOrAdd(const char* name, int depth) {
  std::size_t index = 0;
  while (index < mSections.size() && mSections[index].name != name) ++index;
  if (index == mSections.size()) {
    Section section;
    section.name = name;
    section.depth = depth;
    mSections.push_back(section);
    mEnteredBy.push_back(nullptr);
  }
  return index;
}

void Profiler::Enter(const char* name) {
  // Compares addresses, not text, which is quick for repeated calls with the same literal. An
  // unknown address goes through FindOrAdd, and the section then remembers the newest one.
  std::size_t index = 0;
  while (index < mEnteredBy.size() && mEnteredBy[index] != name) ++index;
  if (index == mEnteredBy.size()) {
    index = FindOrAdd(name, static_cast<int>(mStack.size()));
    mEnteredBy[index] = name;
  }
  ++mSections[index].currentCalls;
  mStack.push_back(Open{index, Clock::now()});
}

void Profiler::Leave() {
  // A Leave without an open section is ignored, as after a Reset between Enter and Leave.
  if (mStack.empty()) return;
  const Open open = mStack.back();
  mStack.pop_back();
  mSections[open.section].current += std::chrono::duration<double>(Clock::now() - open.start).count();
}

int Profiler::AddElement(const char* name) { return static_cast<int>(FindOrAdd(name, 0)); }

const Profiler::Section* Profiler::Find(const std::string& name) const {
  for (const Section& section : mSections)
    if (section.name == name) return &section;
  return nullptr;
}

void Profiler::Reset() {
  mSections.clear();
  mEnteredBy.clear();
  // Open entries hold indexes into mSections, so they must go with it.
  mStack.clear();
  mFrameStart = Clock::now();
  mLastFrameTime = 0.0;
}

Profiler& GetProfiler() {
  static Profiler profiler;
  return profiler;
}

}  // namespace eng
