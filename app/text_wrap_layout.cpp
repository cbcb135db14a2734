/*
 * Breaks a stream of characters into lines in a single pass. Source feeds the parser and hands
 * what it releases to Add, which gathers a word and decides where it fits; EmitWord then passes
 * the word to EmitChar, which draws, counts lines and moves the pen. Finish must be called once,
 * after the last character, because the last word is held until then. One object serves one text,
 * as nothing resets its position or totals.
 */
#include "app/text_wrap_layout.h"

#include "app/text_detail.h"

using textdetail::Snap;

TextManager::WrapLayout::WrapLayout(TextManager& manager, Font* font, Font* defaultFont, float x, float y,
                                    float wrapWidth, float lineSpacingPixels, Emitter* emitter, BLWString* out)
    : mManager(manager),
      mFont(font),
      mDefaultFont(defaultFont),
      mEmitter(emitter),
      mOut(out),
      mH(manager.GetTextHeight()),
      mCharPx(manager.CharSpacingPixels(mH)),
      mLinePx(lineSpacingPixels),
      mRightEdge(x + wrapWidth),
      mX(x),
      mY(y),
      mLineStartX(x) {}

void TextManager::WrapLayout::Source(TextMarkupParser& parser, char16_t c) {
  // A blank is collected before the step because it may end the word and must be copied out with
  // it. Other characters are collected afterwards: if one forces a break, it belongs to the text
  // after that break.
  if (mOut != nullptr && c == u' ') mCollected.push_back(c);
  parser.Feed(c);
  if (parser.CanDraw()) {
    for (int i = 0; i < parser.GetPendingCount(); ++i)
      Add(parser.GetPending(i), parser.IsInserted(), parser.GetColorIndex(),
          parser.HasLink() ? parser.GetLinkKind() : -1, parser.GetLinkText());
    parser.ClearPending();
  }
  if (mOut != nullptr && c != u' ') mCollected.push_back(c);
}

void TextManager::WrapLayout::Finish(float& height, int& lines) {
  EmitWord();
  // Each line added its spacing, the last one included: three lines of height 16 with spacing 4
  // sum to 60 and give 56.
  if (mLines > 0) mTotal -= mLinePx;
  height = mTotal;
  lines = mLines;
}

float TextManager::WrapLayout::AdvanceOf(char16_t c, bool inserted) const {
  const Font* font = inserted ? mDefaultFont : mFont;
  return font != nullptr ? Font::Advance(font->Lookup(c), mH) : 0.0f;
}

int TextManager::WrapLayout::LinkIndex(int kind, const char16_t* text) {
  if (kind < 0 || text == nullptr || text[0] == 0) return -1;
  for (int i = 0; i < mLinkCount; ++i)
    if (mLinks[i].text == text) return i;  // compared without regard to case
  // A fifth different link within one word gets no index, so its characters are drawn unlinked.
  if (mLinkCount >= kMaxWordLinks) return -1;
  mLinks[mLinkCount] = WordLink{kind, BLWString(text)};
  return mLinkCount++;
}

void TextManager::WrapLayout::Add(char16_t c, bool inserted, int color, int linkKind, const char16_t* linkText) {
  if (c < 0x20 && !inserted) {
    if (c == u'\n') {
      EndLine();
      mNewlineSeen = true;
    }
    return;
  }
  const bool wordEnd = c == u' ' && !inserted;
  // A full word loses the characters beyond its end; the blank that ends it still ends it, so
  // the text after the word is laid out as usual.
  if (mWordLength >= kMaxWordLength) {
    if (!wordEnd) return;
    EmitWord();
  }
  bool dropped = false;
  // Takes at most three passes: the word moves to a new line, is split there if still too wide,
  // and the character then stands alone. With the right edge at 100, the pen at 60 and a word of
  // 30, an advance of 8 fits, but 10 does not, since the edge itself is excluded.
  for (;;) {
    const float a = AdvanceOf(c, inserted);
    // A character wider than a whole line goes onto its own line instead of ending lines
    // without end.
    const bool alone = mAtLineStart && mWordLength == 0 && c != u' ';
    if (mRightEdge > mX + mWordWidth + a || alone) {
      mWord[mWordLength++] = WordChar{c, inserted, color, LinkIndex(linkKind, linkText)};
      mWordWidth += a + (inserted ? 0.0f : mCharPx);
      break;
    }
    if (mAtLineStart || c == u' ') {
      EndLine();
      if (c == u' ') {
        dropped = true;
        break;
      }
      continue;
    }
    // The word moves to the next line.
    mX = mLineStartX;
    mAtLineStart = true;
    mNewLinePending = true;
    mNewlineSeen = false;
  }
  if (wordEnd && !dropped) EmitWord();
}

void TextManager::WrapLayout::EmitWord() {
  if (mManager.mSnap) mX = Snap(mX);
  for (int i = 0; i < mWordLength; ++i) EmitChar(mWord[i]);
  // The source is copied with its markup, after EmitChar has inserted any line break, so the break
  // lands before the word.
  if (mOut != nullptr && !mCollected.empty()) {
    mCollected.push_back(0);
    mOut->Append(mCollected.data());
    mCollected.clear();
  }
  mWordLength = 0;
  mWordWidth = 0.0f;
  mLinkCount = 0;
  if (mManager.mSnap) mX = Snap(mX);
}

void TextManager::WrapLayout::EndLine() {
  EmitWord();
  mX = mLineStartX;
  mNewLinePending = true;
  mAtLineStart = true;
  mNewlineSeen = false;
}

void TextManager::WrapLayout::EmitChar(const WordChar& wc) {
  // A line begins with its first character, not at the break, so a new line at the end of the text
  // adds no height.
  if (mNewLinePending) {
    if (mLines > 0) {
      mY += mH + mLinePx;
      if (mManager.mSnap) mY = Snap(mY);
      if (mOut != nullptr && !mNewlineSeen) mOut->Append(u"\n");
    }
    ++mLines;
    mTotal += mH + mLinePx;
    mNewLinePending = false;
  }
  const Font* font = wc.inserted ? mDefaultFont : mFont;
  if (mEmitter != nullptr && font != nullptr) {
    const WordLink* link = wc.link >= 0 ? &mLinks[wc.link] : nullptr;
    mEmitter->DrawGlyph(font->Lookup(wc.c), wc.inserted, mX, mY, mH, mManager.ColorOf(wc.color),
                        link != nullptr ? link->kind : -1, link != nullptr ? link->text.GetText() : nullptr);
  }
  mX += AdvanceOf(wc.c, wc.inserted) + (wc.inserted ? 0.0f : mCharPx);
  mAtLineStart = false;
}
