// Small services of the application shell that other subsystems call, and the console commands
// the shell registers: the load-time profile, the fallback for old model file names, two angle
// utilities, screenshots, the report of the prototypes' editing flags and the profiling
// commands ("profiling", "nextprof", "prevprof", "toggleframerate", "vulpopen", "vulpclose",
// "listflags").
//
// The application calls InitShellServices once the engine runs (screenshots of the real frame
// are taken at the end of the main context's overlay pass) and DeInitShellServices before it
// stops the engine.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"

namespace eng {
class Application;
class Image;
}  // namespace eng

// ---- load-time profile ----

// Sections of loading steps (maps, prototypes, models, actors, textures). The loaders report
// their sections, which are not recorded, so the printed profile holds only its two frame
// lines.
class LoadTimeProfile {
 public:
  static LoadTimeProfile& Get();

  void BeginSection(const char* name);
  void EndSection(const char* name);
  // "--- load time profile begin ---", one line per recorded section ("%6i \t%s%s\t%i":
  // milliseconds, four spaces per depth level, name, count), "--- load time profile end ---".
  void Print() const;

 private:
  struct Section {
    BLString name;
    std::vector<Section> children;
    int count = 0;
    double seconds = 0.0;
    int depth = 0;
  };
  static void PrintSection(const Section& section);

  Section mRoot;
};

// ---- names and angles ----

// A model file name containing ".v3o" or ".V3O" (these two spellings only) gets ".MODEL" in
// place of everything from there on, with the warning
// "Warning! trying to load V3O (%s), replacing extension.". Answers whether it changed.
bool ReplaceOldModelExtension(BLString& modelFile);

// The signed difference b − a of two angles in degrees, taken the short way round: −180 to 180
// (exactly opposite gives −180, equal angles −0). Angles beyond ±360 are reduced first.
float AngleDifference(float a, float b);

// Whole-degree angles of a unit direction: yaw 0 to 360 from the xy part, pitch from z
// (negative looking up), roll 0. Components outside −1 to 1 are clamped.
void DirectionToAngles(float x, float y, float z, int& roll, int& pitch, int& yaw);

// ---- screenshots ----

// Captures a picture (RGBA rows, top row first); false when none can be made.
using ScreenshotSource = bool (*)(eng::Image& picture);
// A source that replaces the frame of the window (tests, tools); null restores the window.
void SetScreenshotSource(ScreenshotSource source);

// The screenshot key's handler: for a value above 0, a PNG picture
// "<fs_screenshotpath>/doruveriroz-shot-YYYYMMDD-hhmmss.png" (local time) of the frame. With a
// screenshot source it is written at once; otherwise at the end of the next frame's main
// context. Without a screenshot folder the save folder is used.
void TakeScreenshot(float value);
// Asks for a screenshot of the frame under the native path: at once with a screenshot source,
// else at the end of the next frame's main context. False when no picture can be taken (no
// source and no window's frame).
bool RequestScreenshot(const BLWString& path);
// Whether a requested screenshot waits for the next drawn frame.
bool IsScreenshotPending();
// The file name a screenshot taken now gets.
BLWString MakeScreenshotFileName();
// Writes a picture as PNG at a native path, creating its folder; false (with a console line) on
// failure.
bool WriteScreenshot(const eng::Image& picture, const BLWString& path);

// ---- prototype editing flags ("listflags") ----

struct PrototypeFlagRecord {
  BLString filePath;  // the prototype's file path
  BLString name;
  uint32_t flags = 0;  // done bits 16 to 21, not-needed bits 0 to 5 (Physics, Children, Lights,
                       // Fire, Traits, General)
};
// Lists every prototype of every folder of the prototype manager.
using PrototypeFlagSource = std::vector<PrototypeFlagRecord> (*)();
void SetPrototypeFlagSource(PrototypeFlagSource source);
// The report's text: the title line, then one line per prototype.
BLString FormatPrototypeFlagReport(const std::vector<PrototypeFlagRecord>& records);
// Writes the report into the save folder ("save:<name>"); false with a console line when the
// name leaves the folder or the file cannot be written.
bool WritePrototypeFlagReport(const char* fileName);

// ---- profiling display ----

// The engine's profiling pages and frame-rate display, driven by the profiling commands.
class ProfilingDisplay {
 public:
  virtual ~ProfilingDisplay() = default;
  virtual void Show() = 0;
  virtual void NextPage() = 0;
  virtual void PreviousPage() = 0;
  virtual void ToggleFrameRate() = 0;
};
// The display the commands drive; null: the commands do nothing.
void SetProfilingDisplay(ProfilingDisplay* display);

// ---- set-up ----

// Watches the application's render passes for pending screenshots and makes sure the shell's
// commands are registered.
void InitShellServices(eng::Application& app);
void DeInitShellServices();
