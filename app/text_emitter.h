// Where the glyph quads of one drawing call of the text manager go: the page sets of the font
// and of the default font for the layer, the clip rectangle, the rotation and the links.
#pragma once

#include "app/text_manager.h"

struct TextManager::Emitter {
  TextManager* manager = nullptr;
  Font* font = nullptr;
  Font* defaultFont = nullptr;
  FontPageSet* set = nullptr;
  FontPageSet* defaultSet = nullptr;
  Clip clip{};
  float angle = 0.0f;
  float cosA = 1.0f, sinA = 0.0f;
  float originX = 0.0f, originY = 0.0f;
  int layer = 0;

  // Glyphs turn by `degrees` about (ox, oy).
  void SetRotation(float degrees, float ox, float oy);
  // Draws a glyph with its top-left corner of the line box at (x, y) at text height h.
  void DrawGlyph(const Glyph& glyph, bool inserted, float x, float y, float h, const BLColor& color, int linkKind,
                 const char16_t* linkText);
  // Clips the quad, turns its position, queues it on its page and records its link.
  void Emit(FontPageSet* target, const Glyph& glyph, float x, float y, float w, float h, const BLColor& color,
            int linkKind, const char16_t* linkText);
};
