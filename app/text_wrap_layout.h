// The word-wrapped layout of the text manager: characters gather into words of at most 1024
// characters, words go onto the line while they fit within the wrap width, and each emitted
// character is drawn (with an emitter), counted (measuring) or copied into a string with a new
// line at every automatic break (wrapping into a string).
#pragma once

#include <vector>

#include "app/text_emitter.h"
#include "app/text_manager.h"

class TextManager::WrapLayout {
 public:
  WrapLayout(TextManager& manager, Font* font, Font* defaultFont, float x, float y, float wrapWidth,
             float lineSpacingPixels, Emitter* emitter, BLWString* out);

  // One character of the source text: feeds the parser and lays out what it releases.
  void Source(TextMarkupParser& parser, char16_t c);
  // Emits the last word; the height of the text and its number of lines.
  void Finish(float& height, int& lines);

 private:
  struct WordChar {
    char16_t c;
    bool inserted;
    int color;
    int link;  // index into the word's links, -1 for none
  };
  struct WordLink {
    int kind = -1;
    BLWString text;
  };

  float AdvanceOf(char16_t c, bool inserted) const;
  int LinkIndex(int kind, const char16_t* text);
  void Add(char16_t c, bool inserted, int color, int linkKind, const char16_t* linkText);
  void EmitWord();
  void EndLine();
  void EmitChar(const WordChar& wc);

  TextManager& mManager;
  Font* mFont;
  Font* mDefaultFont;
  Emitter* mEmitter;
  BLWString* mOut;
  float mH;
  float mCharPx;
  float mLinePx;
  float mRightEdge;
  float mX, mY;
  float mLineStartX;
  WordChar mWord[kMaxWordLength] = {};
  int mWordLength = 0;
  float mWordWidth = 0.0f;
  WordLink mLinks[kMaxWordLinks];
  int mLinkCount = 0;
  bool mAtLineStart = true;
  bool mNewLinePending = true;
  bool mNewlineSeen = false;
  int mLines = 0;
  float mTotal = 0.0f;
  std::vector<char16_t> mCollected;
};
