// The markup parser of the text manager: palette colours, links, key names, escaped characters
// and literal stretches.
#include <cstring>
#include <limits>
#include <vector>

#include "app/text_detail.h"
#include "app/text_manager.h"

using textdetail::kEndEscape;
using textdetail::kEscape;
using textdetail::kSection;

namespace {

// The leading decimal number of the text as the C runtime reads it: blanks, a sign, digits; no
// digits give 0, and values beyond the int range are held to it.
int ReadInt(const char16_t* text) {
  while (*text == u' ' || *text == u'\t') ++text;
  // The sign is noted here but applied after the digits, so one range check can serve both
  // directions.
  bool negative = false;
  if (*text == u'+' || *text == u'-') negative = *text++ == u'-';
  long long value = 0;
  while (*text >= u'0' && *text <= u'9') {
    value = value * 10 + (*text++ - u'0');
    // Pinned at one above the int maximum, so a long run of digits cannot overflow the 64-bit
    // value and -2147483648 is still reached exactly; 99999999999 is held at 2147483648 and
    // returns 2147483647.
    if (value > std::numeric_limits<int>::max()) value = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

// A text that ends inside markup leaves its state, colour and link behind, so the parser needs
// this before another text.
void TextMarkupParser::Reset() {
  mState = 0;
  mInserted = false;
  mColorIndex = -1;
  mPending.Clear();
  mLinkKind = -1;
  mLinkText[0] = 0;
}

// With a skip of 2 the § and the opening sign fall away: "§(12" gives "12".
BLWString TextMarkupParser::PendingText(int skip) const {
  BLWString text;
  const int count = mPending.GetCount();
  if (count <= skip) return text;
  std::vector<char16_t> buffer;
  buffer.reserve(static_cast<std::size_t>(count - skip) + 1);
  for (int i = skip; i < count; ++i) buffer.push_back(mPending[i]);
  buffer.push_back(0);
  text = buffer.data();
  return text;
}

// An empty text is stored too and makes HasLink false, which is how §{} ends a link. At the full
// 126 characters the closing zero takes the last of the 127 elements.
void TextMarkupParser::SetLink(int kind, const BLWString& text) {
  const int length = text.GetLength();
  if (length > kMaxLinkText) return;  // too long: the previous link stays
  mLinkKind = kind;
  std::memcpy(mLinkText, text.GetText(), static_cast<std::size_t>(length) * sizeof(char16_t));
  mLinkText[length] = 0;
}

// Whenever CanDraw holds after a step, the caller must take the pending characters and clear them.
// Markup relies on § being at index 0, or PendingText(2) would cut off the wrong characters.
void TextMarkupParser::Feed(char16_t c) {
  mInserted = false;
  switch (mState) {
    case 0:
      if (c == kSection) {
        mState = 1;
        // Held rather than dropped, so that § can still be drawn if no markup follows.
        mPending.Push(c);
      } else if (c == u'\\') {
        mState = 6;
        mPending.Push(c);
      } else if (c == kEscape) {
        mState = 7;
      } else if (c != kEndEscape) {
        mPending.Push(c);
      }
      break;

    case 1:
      switch (c) {
        case u'[': mState = 2; break;
        case u'(': mState = 3; break;
        case u'{': mState = 4; break;
        case u'^': mState = 5; break;
        default: mState = 0; break;  // § and c are drawn as written
      }
      mPending.Push(c);
      break;

    case 2:  // §[name]
      if (c == u']') {
        const BLWString name = PendingText(2);
        mScratch = name.ToNarrow();
        BLWString display;
        mPending.Clear();
        const TextKeyNameLookup lookup = TextManager::GetKeyNameLookup();
        const BLWString& released =
            lookup != nullptr && lookup(mScratch.GetText(), display) ? display : name;
        for (int i = 0; i < released.GetLength(); ++i) mPending.Push(released[i]);
        mInserted = true;
        mState = 0;
      } else if (c >= 0x20 && c <= 0x7f) {
        mPending.Push(c);
      } else {
        mState = 0;
      }
      break;

    case 3:  // §(n)
      if (c == u')') {
        const int index = ReadInt(PendingText(2).GetText());
        // Other numbers keep the current colour: §(100) changes nothing, while §(abc) reads as 0
        // and selects entry 0.
        if (index >= -1 && index < TextManager::kPaletteSize) mColorIndex = index;
        mPending.Clear();
        mState = 0;
      } else if (c >= 0x20 && c < 0x7f) {
        mPending.Push(c);
      } else {
        mState = 0;
      }
      break;

    case 4:  // §{link}
    case 5:  // §^link^
      if ((mState == 4 && c == u'}') || (mState == 5 && c == u'^')) {
        SetLink(mState == 4 ? 0 : 1, PendingText(2));
        mPending.Clear();
        mState = 0;
      } else if (c >= 0x20) {
        mPending.Push(c);
      } else {
        mState = 0;
      }
      break;

    case 6:  // after a backslash
      if (c == u'n' || c == u'N') {
        mPending.RemoveAt(mPending.GetCount() - 1);
        mPending.Push(u'\n');
      } else if (c == u' ' || c == u'\\') {
        mPending.RemoveAt(mPending.GetCount() - 1);
        mPending.Push(c);
      } else {
        // A backslash before another character is drawn with it, and a § in this place starts no
        // markup.
        mPending.Push(c);
      }
      mState = 0;
      break;

    case 7:  // literal stretch
      // Characters are released at each step because CanDraw holds in this state too; colour and
      // link stay in force.
      if (c == kEndEscape) mState = 0;
      else if (c != kEscape) mPending.Push(c);
      break;

    default: mState = 0; break;
  }
}
