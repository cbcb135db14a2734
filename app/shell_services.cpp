/*
 * Holds the services behind the console and the screenshot key: taking pictures, printing the
 * load-time tree, writing the prototype flag report and steering the profiling display.
 * Screenshots take one of two paths. An installed source delivers the picture at once; otherwise
 * the path waits in a queue until the render callback reads the window's pixels. InitShellServices
 * has to run before the queue accepts anything, and DeInitShellServices while the application
 * still exists, because the queue keeps a plain pointer to it. Both paths end in WriteScreenshot.
 */
#include "app/shell_services.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/app_hooks.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "engine/math.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/pathcheck.h"
#include "engine/application.h"
#include "engine/render/image.h"

namespace {

// While this is set, screenshots bypass the queue and are written during the call itself.
ScreenshotSource gScreenshotSource = nullptr;
// Null gives a flag report with only its header row.
PrototypeFlagSource gPrototypeFlagSource = nullptr;
// Borrowed pointer, never deleted here. While it is null the profiling commands do nothing but
// still return true.
ProfilingDisplay* gProfilingDisplay = nullptr;

// Takes the screenshots that wait for a frame once the main context's overlay pass is done.
class ScreenshotTaker final : public eng::CallbackHandler {
 public:
  // Detaching first keeps a second call from leaving a registration behind at the earlier
  // application. It also drops the paths still waiting.
  void Attach(eng::Application& app) {
    Detach();
    mApp = &app;
    app.GetCallbacks().OnRenderHook.Register(this);
  }
  void Detach() {
    if (mApp != nullptr) mApp->GetCallbacks().OnRenderHook.Deregister(this);
    mApp = nullptr;
    mPending.clear();
  }
  bool IsAttached() const { return mApp != nullptr; }
  bool HasPending() const { return !mPending.empty(); }
  void Request(const BLWString& path) { mPending.push_back(path); }

  // The hook is called for other stages and contexts too, so requests stay queued until the
  // overlay stage of the main context comes round.
  void OnHandleCallback(eng::CallbackData& data) override {
    if (mApp == nullptr || mPending.empty()) return;
    if (data.renderHook != eng::kRenderHookOverlay || data.context != &mApp->GetMainContext()) return;
    std::vector<BLWString> pending;
    // Emptying the queue before any work means each request is answered once, with a file or a
    // console message. A failed read is not retried in the next frame.
    pending.swap(mPending);
    eng::Image picture;
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    eng::Window* window = mApp->GetWindow();
    if (window == nullptr || !window->ReadPixels(rgba, width, height) || width <= 0 || height <= 0) {
      for (const BLWString& path : pending) {
        BLConsolePrintf("?Could not take screenshot '%s'", path.ToNarrow().GetText());
      }
      return;
    }
    picture = eng::Image(width, height);
    // The copy is bounded on both sides: by the bytes actually read and by four bytes per pixel of
    // the picture, so 800 x 600 copies at most 1,920,000 bytes.
    std::memcpy(picture.GetPixels(), rgba.data(),
                std::min(rgba.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4));
    // All requests that waited for this frame share the one picture.
    for (const BLWString& path : pending) WriteScreenshot(picture, path);
  }

 private:
  eng::Application* mApp = nullptr;
  std::vector<BLWString> mPending;
};

// The instance is created on first use, so it does not depend on the order in which globals are
// initialised.
ScreenshotTaker& Taker() {
  static ScreenshotTaker taker;
  return taker;
}

bool ProfilingCommand(const BLString&) {
  if (gProfilingDisplay != nullptr) gProfilingDisplay->Show();
  return true;
}

bool NextProfilingPage(const BLString&) {
  if (gProfilingDisplay != nullptr) gProfilingDisplay->NextPage();
  return true;
}

bool PreviousProfilingPage(const BLString&) {
  if (gProfilingDisplay != nullptr) gProfilingDisplay->PreviousPage();
  return true;
}

bool ToggleFrameRate(const BLString&) {
  if (gProfilingDisplay != nullptr) gProfilingDisplay->ToggleFrameRate();
  return true;
}

// Re-initialises the keyboard input.
bool ReopenInput(const BLString&) {
  CallHook(GetAppHooks().input.resetDevices);
  return true;
}

// Returns true even without an argument or when the report fails; the console text is the only
// sign of failure.
bool ListFlags(const BLString& args) {
  BLCmdArgs arguments(args);
  if (arguments.GetCount() < 1) {
    BLConsolePrintf("Usage: LISTFLAGS <filename>");
    return true;
  }
  WritePrototypeFlagReport(arguments.GetArg(0).GetText());
  return true;
}

BLConsoleCommand gProfilingCommand("profiling", ProfilingCommand);
BLConsoleCommand gNextProfCommand("nextprof", NextProfilingPage);
BLConsoleCommand gPrevProfCommand("prevprof", PreviousProfilingPage);
BLConsoleCommand gFrameRateCommand("toggleframerate", ToggleFrameRate);
BLConsoleCommand gVulpOpenCommand("vulpopen", ReopenInput);
// The name stays known to the console, but the command has no effect.
BLConsoleCommand gVulpCloseCommand("vulpclose", BLConsoleCommand::DoNothing);
BLConsoleCommand gListFlagsCommand("listflags", ListFlags);

}  // namespace

// ---- load-time profile ----

LoadTimeProfile& LoadTimeProfile::Get() {
  static LoadTimeProfile profile;
  return profile;
}

void LoadTimeProfile::BeginSection(const char*) {}

void LoadTimeProfile::EndSection(const char*) {}

// Prints a section before its children, indented four spaces per depth level. The cast cuts off
// fractions of a millisecond: 0.0129 seconds prints as 12.
void LoadTimeProfile::PrintSection(const Section& section) {
  BLString indent;
  for (int i = 0; i < section.depth; ++i) indent.Append("    ");
  BLConsolePrintf("%6i \t%s%s\t%i", static_cast<int>(section.seconds * 1000.0), indent.GetText(),
                  section.name.GetText(), section.count);
  for (const Section& child : section.children) PrintSection(child);
}

// Starts at the root's children, so the root itself gets no line.
void LoadTimeProfile::Print() const {
  BLConsolePrintf("--- load time profile begin ---");
  for (const Section& child : mRoot.children) PrintSection(child);
  BLConsolePrintf("--- load time profile end ---");
}

// ---- names and angles ----

bool ReplaceOldModelExtension(BLString& modelFile) {
  // Finds the extension only in all lower or all upper case, and at its first occurrence. Whatever
  // follows is cut off as well: "car.v3o" has the match at index 3, keeps "car" and becomes
  // "car.MODEL".
  const char* text = modelFile.GetText();
  const char* at = std::strstr(text, ".v3o");
  if (at == nullptr) at = std::strstr(text, ".V3O");
  if (at == nullptr) return false;
  BLConsolePrintf("Warning! trying to load V3O (%s), replacing extension.", text);
  BLString replaced = modelFile.Left(static_cast<int>(at - text));
  replaced.Append(".MODEL");
  modelFile = replaced;
  return true;
}

float AngleDifference(float a, float b) { return eng::AngleDifference(a, b); }

void DirectionToAngles(float x, float y, float z, int& roll, int& pitch, int& yaw) {
  eng::DirectionToAngles(x, y, z, roll, pitch, yaw);
}

// ---- screenshots ----

void SetScreenshotSource(ScreenshotSource source) { gScreenshotSource = source; }

BLWString MakeScreenshotFileName() {
  BLWString folder = fs_screenshotpath.GetWString();
  // Without a pictures folder the name would land in the root folder.
  if (folder.IsEmpty()) folder = fs_savepath.GetWString();
  // The name below brings its own slash, so a trailing one on the folder would double it.
  folder.TrimTrailing(u'/');
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[96];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: 99 and 0 print as 199901.
  std::snprintf(name, sizeof name, "/doruveriroz-shot-%04d%02d%02d-%02d%02d%02d.%s",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                local.tm_min, local.tm_sec, "png");
  folder.Append(BLWString(name));
  return folder;
}

bool WriteScreenshot(const eng::Image& picture, const BLWString& path) {
  const BLString native = FSNativeFromWide(path.GetText()).c_str();
  std::error_code error;
  const std::filesystem::path file(native.GetText());
  // The error code overload keeps a failure from throwing. The code is not read, since a missing
  // folder makes the save below fail and be reported.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  if (picture.IsEmpty() || !picture.SavePng(native.GetText())) {
    BLConsolePrintf("?Could not write screenshot '%s'", native.GetText());
    return false;
  }
  return true;
}

// With a source installed, true means the file was written. Without one it only means the path was
// queued, and a later failure appears on the console alone.
bool RequestScreenshot(const BLWString& path) {
  if (gScreenshotSource != nullptr) {
    eng::Image picture;
    return gScreenshotSource(picture) && WriteScreenshot(picture, path);
  }
  if (!Taker().IsAttached()) return false;
  Taker().Request(path);
  return true;
}

// Covers only the queue; pictures from an installed source are finished before their call returns.
bool IsScreenshotPending() { return Taker().HasPending(); }

void TakeScreenshot(float value) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // values.
  if (!(value > 0.0f)) return;
  const BLWString path = MakeScreenshotFileName();
  if (gScreenshotSource != nullptr) {
    eng::Image picture;
    if (!gScreenshotSource(picture)) {
      BLConsolePrintf("?Could not take screenshot '%s'", path.ToNarrow().GetText());
      return;
    }
    WriteScreenshot(picture, path);
    return;
  }
  if (!Taker().IsAttached()) {
    BLConsolePrintf("?Could not take screenshot '%s'", path.ToNarrow().GetText());
    return;
  }
  Taker().Request(path);
}

// ---- prototype editing flags ----

void SetPrototypeFlagSource(PrototypeFlagSource source) { gPrototypeFlagSource = source; }

BLString FormatPrototypeFlagReport(const std::vector<PrototypeFlagRecord>& records) {
  BLString report("File;Prototype;Physics;Childred;Lights;Fire;Traits;General;\n");
  for (const PrototypeFlagRecord& record : records) {
    const int slash = record.filePath.Find('/');
    // Drops everything up to and including the first slash: "units/cars/a" becomes "cars/a". A
    // path without a slash is kept whole.
    report.Append(slash >= 0 ? record.filePath.Mid(slash + 1, record.filePath.GetLength() - slash - 1)
                             : record.filePath);
    report.Append(";");
    report.Append(record.name);
    report.Append(";");
    // Each column tests two bits, and the upper one (16 to 21) wins over the lower one (0 to 5).
    // Flags 0x00010003 give "ok" in the first column through bit 16 although bit 0 is set too,
    // "unn\xF6tig" in the second through bit 1, and "-" in the other four.
    for (int bit = 0; bit < 6; ++bit) {
      if ((record.flags & (1u << (16 + bit))) != 0) report.Append("ok");
      else if ((record.flags & (1u << bit)) != 0) report.Append("unn\xF6tig");  // Windows-1252
      else report.Append("-");
      report.Append(";");
    }
    report.Append("\n");
  }
  return report;
}

bool WritePrototypeFlagReport(const char* fileName) {
  // The name may come straight from the console and is appended to "save:", so names that would
  // leave that device are refused before anything is opened.
  if (fileName == nullptr || fileName[0] == '\0' || !BLPathStaysInDevice(fileName)) {
    BLConsolePrintf("?Invalid report file name '%s'", fileName != nullptr ? fileName : "");
    return false;
  }
  std::vector<PrototypeFlagRecord> records;
  if (gPrototypeFlagSource != nullptr) records = gPrototypeFlagSource();
  const BLString report = FormatPrototypeFlagReport(records);
  BLWString url(u"save:");
  url.Append(BLWString(fileName));
  BLFile* file = BLFileSystem::OpenForReplace(url.GetText());
  bool written = false;
  if (file != nullptr) {
    // A short write counts as failure and abandons the file.
    written = file->WriteText(report.GetText()) == report.GetLength();
    if (!written) file->Abandon();
    // Commit stands first so that it runs even after a failed write; the result is true only when
    // both succeeded.
    written = file->Commit() && written;
    BLFileSystem::Close(file);
  }
  if (!written) {
    BLConsolePrintf("?Could not write prototype flags to '%s'", fileName);
    return false;
  }
  BLConsolePrintf("Prototype flags written to '%s'", fileName);
  return true;
}

// ---- profiling display ----

void SetProfilingDisplay(ProfilingDisplay* display) { gProfilingDisplay = display; }

// ---- set-up ----

void InitShellServices(eng::Application& app) {
  Taker().Attach(app);
  // The commands register themselves when this file is linked; this puts them back should the
  // registry have been rebuilt since.
  BLCommandRegistry* registry = BLCommandRegistry::GetInstance();
  for (BLConsoleCommand* command : {&gProfilingCommand, &gNextProfCommand, &gPrevProfCommand,
                                    &gFrameRateCommand, &gVulpOpenCommand, &gVulpCloseCommand,
                                    &gListFlagsCommand}) {
    // Adding only commands the registry does not find keeps repeated calls from entering one
    // twice.
    if (registry->FindEnabled(command->GetName().GetText()) == nullptr) registry->Add(command);
  }
}

// Requests still waiting for a frame are discarded without a message. The console commands stay
// registered.
void DeInitShellServices() { Taker().Detach(); }
