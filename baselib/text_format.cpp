/*
 * Expands translated format texts by scanning them once from left to right. BLFormatText parses
 * each conversion into a BLFormatShape, takes the next typed argument, has BLFormatNumber build
 * the digits for a number, and lets BLFormatAppendPadded bring the result to its width. Whatever
 * it cannot convert is copied through, so a bad text shows its own mistake on screen. BLLookupText
 * supplies such texts from the string table.
 */
#include "baselib/text_format.h"

#include <string>

#include "baselib/stringtable.h"

namespace {

// One conversion's look: flags and width.
struct BLFormatShape {
  bool left = false, zero = false, plus = false, space = false;
  int width = 0;
};

// The left flag is tested before the zero flag, so "-" wins over "0", and a text is padded with
// spaces even when "0" was given. A body longer than the width is never cut. With "%+05d" and 42
// the body is "+42", two places are missing, and the result is "+0042".
void BLFormatAppendPadded(std::u16string& out, const std::u16string& body, const BLFormatShape& shape, bool numeric) {
  const int pad = shape.width - static_cast<int>(body.size());
  if (pad <= 0) {
    out += body;
  } else if (shape.left) {
    out += body;
    out.append(static_cast<std::size_t>(pad), u' ');
  } else if (shape.zero && numeric) {
    // Zeros go after the sign.
    std::size_t sign = !body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ') ? 1 : 0;
    out += body.substr(0, sign);
    out.append(static_cast<std::size_t>(pad), u'0');
    out += body.substr(sign);
  } else {
    out.append(static_cast<std::size_t>(pad), u' ');
    out += body;
  }
}

std::u16string BLFormatNumber(long long value, bool isUnsigned, const BLFormatShape& shape) {
  std::u16string body;
  unsigned long long magnitude = 0;
  bool negative = false;
  if (isUnsigned) {
    // "%u" keeps the low 32 bits: -1 prints as 4294967295.
    magnitude = static_cast<unsigned long long>(static_cast<std::uint32_t>(value));
  } else {
    negative = value < 0;
    // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest long
    // long, whose negation would overflow.
    magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  }
  // The body runs at least once, so zero prints as "0".
  do {
    body.insert(body.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative)
    body.insert(body.begin(), u'-');
  else if (!isUnsigned && shape.plus)
    body.insert(body.begin(), u'+');
  else if (!isUnsigned && shape.space)
    body.insert(body.begin(), u' ');
  return body;
}

}  // namespace

BLWString BLFormatText(const char16_t* format, std::initializer_list<BLFormatArg> args) {
  std::u16string out;
  if (format == nullptr) return BLWString();
  const BLFormatArg* next = args.begin();
  for (const char16_t* p = format; *p != 0;) {
    if (*p != u'%') {
      out += *p++;
      continue;
    }
    if (p[1] == u'%') {
      out += u'%';
      p += 2;
      continue;
    }
    BLFormatShape shape;
    const char16_t* q = p + 1;
    for (;; ++q) {
      if (*q == u'-') shape.left = true;
      else if (*q == u'0') shape.zero = true;
      else if (*q == u'+') shape.plus = true;
      else if (*q == u' ') shape.space = true;
      else break;
    }
    // A width of at most three digits keeps a hostile text from asking for huge padding.
    int digits = 0;
    for (; *q >= u'0' && *q <= u'9' && digits < 3; ++q, ++digits) shape.width = shape.width * 10 + (*q - u'0');
    // A fourth width digit lands here as the kind, so "%1234d" is not a conversion and stays
    // literal.
    const char16_t kind = *q;
    const bool numeric = kind == u'd' || kind == u'i' || kind == u'u';
    if (!numeric && kind != u's') {
      // Not ours: the "%" and what follows stay literal.
      out += *p++;
      continue;
    }
    // The argument is used up even when its kind does not match, which keeps later conversions
    // aligned: "%s %d" with 5 and 7 gives "%s 7".
    const BLFormatArg* arg = next != args.end() ? next++ : nullptr;
    if (arg == nullptr || arg->IsNumber() != numeric) {
      out.append(p, q + 1);
      p = q + 1;
      continue;
    }
    if (numeric)
      BLFormatAppendPadded(out, BLFormatNumber(arg->GetNumber(), kind == u'u', shape), shape, true);
    else
      BLFormatAppendPadded(out, std::u16string(arg->GetText().GetText()), shape, false);
    p = q + 1;
  }
  return BLWString(out.c_str());
}

BLWString BLLookupText(const BLWString& id) {
  const BLStringTable* strings = BLStringTable::GetInstance();
  return strings != nullptr ? BLWString(strings->Lookup(id.GetText())) : id;
}
