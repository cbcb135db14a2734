// Reports of the engine's renderer and loaders: a failing shader, a missing model, a component
// that cannot work. The program installs one handler that prints them; without one they go to
// standard error.
#pragma once

namespace eng {

enum ReportKind : int {
  kReportWarning = 1,
  kReportError = 2,
  kReportInfo = 3,
};

// Receives the text of a report (without a trailing line break) and its kind. The answer is
// ignored by the engine; handlers return 0.
using ReportHandler = int (*)(const char* text, int kind);

void SetReportHandler(ReportHandler handler);
ReportHandler GetReportHandler();

// Formats and hands one report to the handler.
void Report(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace eng
