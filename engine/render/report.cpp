/*
 * Formats a report into a string and passes it to the installed handler, or to standard error when
 * there is none.
 */
#include "engine/render/report.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace eng {

namespace {
ReportHandler gReportHandler = nullptr;
}  // namespace

void SetReportHandler(ReportHandler handler) { gReportHandler = handler; }

ReportHandler GetReportHandler() { return gReportHandler; }

void Report(int kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring call uses up the list it reads, so it gets a copy and args stays fresh for the
  // second call.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  if (gReportHandler) {
    gReportHandler(text.c_str(), kind);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace eng
