// Wide printf for BLWString. The C library's wide printf works on wchar_t, which is not UTF-16
// here, so strings and characters are handled by this formatter and only numbers are passed on
// to snprintf, one conversion at a time. Conventions: see baselib/blstring.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "baselib/blstring.h"
#include "baselib/codepage.h"

namespace {

// Formats printf-style text into UTF-16 units. FormatV hands FormatWide a copy of the argument
// list, and FormatWide walks the format once, copying literals and parsing each directive into a
// Spec. Text and characters are padded here, while numbers go through a rebuilt narrow format and
// snprintf. The helpers share one argument list by pointer, so each directive must take its
// arguments in written order: '*' width, '*' precision, then the value. The result collects in a
// local string and reaches the BLWString only at the end.
enum class Size { kNone, kChar, kShort, kLong, kLongLong, kLongDouble, kSizeT, kIntMax, kPtrDiff, kWide };

// One parsed directive, built afresh for every '%' so that nothing carries over from the one
// before.
struct Spec {
  std::string flags;  // the printf flags as written
  bool left = false;  // '-' given (or a negative '*' width)
  int width = -1;
  // -1 means no precision was given, which differs from 0: "%.0s" prints nothing, "%s" the whole
  // text.
  int precision = -1;
  Size size = Size::kNone;
};

void AppendAscii(std::u16string& out, const char* text, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

// Formats one number with a printf conversion built from the parsed directive; the text is ASCII.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
void AppendNumber(std::u16string& out, const std::string& format, T value) {
  char local[128];
  // snprintf returns the full length without the terminator, even when the output was cut. A
  // result of 128 therefore does not fit in 128 bytes and takes the second path.
  const int n = std::snprintf(local, sizeof local, format.c_str(), value);
  // On a failed conversion nothing is appended; the argument has already been taken from the list,
  // so later directives stay aligned.
  if (n < 0) return;
  if (n < static_cast<int>(sizeof local)) {
    AppendAscii(out, local, n);
    return;
  }
  // "%200d" returns 200, so 201 bytes are allocated and the number is formatted again. The value
  // was passed by copy, so a second pass needs no argument list.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format.c_str(), value);
  AppendAscii(out, big.data(), n);
}
#pragma GCC diagnostic pop

std::string NumberFormat(const Spec& spec, const char* size, char conversion) {
  std::string format(1, '%');
  format.append(spec.flags);
  // A negative '*' width sets left without leaving a '-' in the flags, so it is added here: width
  // -8 with 'd' yields "%-8d".
  if (spec.left && spec.flags.find('-') == std::string::npos) format.push_back('-');
  if (spec.width >= 0) format.append(std::to_string(spec.width));
  if (spec.precision >= 0) {
    format.push_back('.');
    format.append(std::to_string(spec.precision));
  }
  format.append(size);
  format.push_back(conversion);
  return format;
}

// Appends `n` units of text padded to the directive's width.
void AppendPadded(std::u16string& out, const Spec& spec, const std::u16string& text) {
  const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
  // Comparing first keeps the unsigned subtraction from wrapping: width 3 with 5 units gives a pad
  // of 0. Padding is always spaces, even with the '0' flag.
  const std::size_t pad = width > text.size() ? width - text.size() : 0;
  if (!spec.left) out.append(pad, u' ');
  out += text;
  if (spec.left) out.append(pad, u' ');
}

void AppendWideString(std::u16string& out, const Spec& spec, const char16_t* text) {
  // The substitute text obeys precision and width as well, so "%.3s" with null prints "(nu".
  if (text == nullptr) text = u"(null)";
  std::u16string part;
  for (const char16_t* p = text; *p != 0; ++p) {
    // Precision counts UTF-16 units: "%5.2s" with "abc" keeps "ab" and pads it with three spaces
    // in front.
    if (spec.precision >= 0 && part.size() >= static_cast<std::size_t>(spec.precision)) break;
    part.push_back(*p);
  }
  AppendPadded(out, spec, part);
}

void AppendNarrowString(std::u16string& out, const Spec& spec, const char* text) {
  if (text == nullptr) text = "(null)";
  std::u16string part;
  for (const char* p = text; *p != 0; ++p) {
    if (spec.precision >= 0 && part.size() >= static_cast<std::size_t>(spec.precision)) break;
    part.push_back(BLAnsiToWide(*p));
  }
  AppendPadded(out, spec, part);
}

// The list is passed by pointer so that each va_arg here also advances the caller's position.
void AppendSigned(std::u16string& out, const Spec& spec, char conversion, va_list* args) {
  switch (spec.size) {
    case Size::kChar:
      // Small integers arrive promoted to int, so int is what must be read; the "hh" kept in the
      // format makes snprintf narrow the value, and 300 prints as 44.
      return AppendNumber(out, NumberFormat(spec, "hh", conversion), va_arg(*args, int));
    case Size::kShort:
      return AppendNumber(out, NumberFormat(spec, "h", conversion), va_arg(*args, int));
    case Size::kLong:
      return AppendNumber(out, NumberFormat(spec, "l", conversion), va_arg(*args, long));
    case Size::kLongLong:
      return AppendNumber(out, NumberFormat(spec, "ll", conversion), va_arg(*args, long long));
    case Size::kSizeT:
      return AppendNumber(out, NumberFormat(spec, "z", conversion), va_arg(*args, std::ptrdiff_t));
    case Size::kIntMax:
      return AppendNumber(out, NumberFormat(spec, "j", conversion), va_arg(*args, intmax_t));
    case Size::kPtrDiff:
      return AppendNumber(out, NumberFormat(spec, "t", conversion), va_arg(*args, std::ptrdiff_t));
    default:
      // Sizes without a meaning for integers, such as 'w' or 'L', are read as a plain int.
      return AppendNumber(out, NumberFormat(spec, "", conversion), va_arg(*args, int));
  }
}

void AppendUnsigned(std::u16string& out, const Spec& spec, char conversion, va_list* args) {
  switch (spec.size) {
    case Size::kChar:
      return AppendNumber(out, NumberFormat(spec, "hh", conversion), va_arg(*args, unsigned));
    case Size::kShort:
      return AppendNumber(out, NumberFormat(spec, "h", conversion), va_arg(*args, unsigned));
    case Size::kLong:
      return AppendNumber(out, NumberFormat(spec, "l", conversion), va_arg(*args, unsigned long));
    case Size::kLongLong:
      return AppendNumber(out, NumberFormat(spec, "ll", conversion), va_arg(*args, unsigned long long));
    case Size::kSizeT:
      return AppendNumber(out, NumberFormat(spec, "z", conversion), va_arg(*args, std::size_t));
    case Size::kIntMax:
      return AppendNumber(out, NumberFormat(spec, "j", conversion), va_arg(*args, uintmax_t));
    case Size::kPtrDiff:
      return AppendNumber(out, NumberFormat(spec, "t", conversion), va_arg(*args, std::size_t));
    default:
      return AppendNumber(out, NumberFormat(spec, "", conversion), va_arg(*args, unsigned));
  }
}

void AppendFloat(std::u16string& out, const Spec& spec, char conversion, va_list* args) {
  if (spec.size == Size::kLongDouble) {
    AppendNumber(out, NumberFormat(spec, "L", conversion), va_arg(*args, long double));
  } else {
    // A float argument is promoted to double, so every size except 'L' reads a double; "%lf"
    // equals "%f".
    AppendNumber(out, NumberFormat(spec, "", conversion), va_arg(*args, double));
  }
}

// Advances the caller's pointer past all digits and returns 0 when there are none, so "%.d" means
// precision 0.
int ReadNumber(const char16_t*& p) {
  int64_t value = 0;
  while (*p >= u'0' && *p <= u'9') {
    // Once nine significant digits are held, further ones are skipped, which keeps the result at
    // most 999999999 and within int: "12345678901" gives 123456789.
    if (value < 100000000) value = value * 10 + (*p - u'0');
    ++p;
  }
  return static_cast<int>(value);
}

// Appends the formatted text to `out`.
void FormatWide(std::u16string& out, const char16_t* format, va_list* args) {
  const char16_t* p = format;
  while (*p != 0) {
    if (*p != u'%') {
      out.push_back(*p++);
      continue;
    }
    // Remembers the '%' so that an unknown directive can be copied out whole.
    const char16_t* start = p++;
    if (*p == u'%') {
      out.push_back(u'%');
      ++p;
      continue;
    }
    Spec spec;
    // Leading zeros are consumed as flags, so a width read below starts with 1 to 9: "%08d" gives
    // flags "0" and width 8.
    for (; *p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0'; ++p) {
      spec.flags.push_back(static_cast<char>(*p));
      if (*p == u'-') spec.left = true;
    }
    if (*p == u'*') {
      ++p;
      const int width = va_arg(*args, int);
      if (width < 0) {
        spec.left = true;
        // Negating INT32_MIN would overflow, so it becomes the largest int.
        spec.width = width == INT32_MIN ? INT32_MAX : -width;
      } else {
        spec.width = width;
      }
    } else if (*p >= u'0' && *p <= u'9') {
      spec.width = ReadNumber(p);
    }
    if (*p == u'.') {
      ++p;
      if (*p == u'*') {
        ++p;
        const int precision = va_arg(*args, int);
        // A negative '*' precision counts as none given, as in printf.
        spec.precision = precision >= 0 ? precision : -1;
      } else {
        spec.precision = ReadNumber(p);
      }
    }
    switch (*p) {
      case u'h':
        ++p;
        spec.size = Size::kShort;
        if (*p == u'h') {
          ++p;
          spec.size = Size::kChar;
        }
        break;
      case u'l':
        ++p;
        spec.size = Size::kLong;
        if (*p == u'l') {
          ++p;
          spec.size = Size::kLongLong;
        }
        break;
      case u'L':
        ++p;
        spec.size = Size::kLongDouble;
        break;
      case u'z':
        ++p;
        spec.size = Size::kSizeT;
        break;
      case u'j':
        ++p;
        spec.size = Size::kIntMax;
        break;
      case u't':
        ++p;
        spec.size = Size::kPtrDiff;
        break;
      case u'w':
        ++p;
        spec.size = Size::kWide;
        break;
      default:
        break;
    }
    const char16_t conversion = *p;
    // Narrow and wide text: 'h' asks for narrow, 'l' and 'w' for wide; otherwise lower case
    // is wide and upper case narrow.
    const bool narrowText = spec.size == Size::kShort || spec.size == Size::kChar;
    const bool wideText = spec.size == Size::kLong || spec.size == Size::kWide;
    switch (conversion) {
      case u's':
      case u'S':
        // The size letter wins over the case of the conversion: "%hs" and "%S" read narrow text,
        // "%ls" and "%lS" wide.
        if (narrowText || (!wideText && conversion == u'S')) {
          AppendNarrowString(out, spec, va_arg(*args, const char*));
        } else {
          AppendWideString(out, spec, va_arg(*args, const char16_t*));
        }
        break;
      case u'c':
      case u'C': {
        const int value = va_arg(*args, int);
        const char16_t c = (narrowText || (!wideText && conversion == u'C'))
                               ? BLAnsiToWide(static_cast<char>(value))
                               : static_cast<char16_t>(value);
        AppendPadded(out, spec, std::u16string(1, c));
        break;
      }
      case u'd':
      case u'i':
        AppendSigned(out, spec, static_cast<char>(conversion), args);
        break;
      case u'u':
      case u'o':
      case u'x':
      case u'X':
        AppendUnsigned(out, spec, static_cast<char>(conversion), args);
        break;
      case u'e':
      case u'E':
      case u'f':
      case u'F':
      case u'g':
      case u'G':
      case u'a':
      case u'A':
        AppendFloat(out, spec, static_cast<char>(conversion), args);
        break;
      case u'p': {
        Spec pointer = spec;
        pointer.precision = -1;
        AppendNumber(out, NumberFormat(pointer, "", 'p'), va_arg(*args, void*));
        break;
      }
      case u'n':
        // Writing through a pointer taken from the arguments is never wanted: consume it only.
        (void)va_arg(*args, void*);
        break;
      default:
        // Not a conversion: copy what was written, and stop at the end of the format.
        if (conversion == 0) {
          // The format ended inside a directive: "%5" is copied without the terminator. Returning
          // here keeps the increment below from stepping past the end.
          out.append(start, p);
          return;
        }
        out.append(start, p + 1);
        break;
    }
    ++p;
  }
}

}  // namespace

void BLWString::Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void BLWString::FormatV(const char16_t* format, va_list args) {
  std::u16string text;
  if (format != nullptr) {
    // A va_list parameter may have decayed to a pointer, so its address need not be a va_list*;
    // the local copy gives a real one and leaves the caller's list unread.
    va_list copy;
    va_copy(copy, args);
    FormatWide(text, format, &copy);
    va_end(copy);
  }
  // The old buffer is replaced only after formatting has finished, so an argument may point into
  // this string's own text. A null format gives the empty text.
  SetText(text.c_str(), static_cast<int>(text.size()));
}

BLWString BLWString::FromFormat(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  BLWString result = FromFormatV(format, args);
  va_end(args);
  return result;
}

BLWString BLWString::FromFormatV(const char16_t* format, va_list args) {
  // The cast picks the wide constructor, since a bare nullptr would also match the narrow one.
  // Starting without a buffer makes the capacity exactly length + 1.
  BLWString result(static_cast<const char16_t*>(nullptr));
  result.FormatV(format, args);
  return result;
}
