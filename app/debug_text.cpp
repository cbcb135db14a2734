/*
 * Draws debug lines through the shared text manager, borrowing its font, height and colour for one
 * line and then putting them back. The 3D messages take the same path once projected to screen
 * coordinates.
 */
#include "app/debug_text.h"

#include "app/text_manager.h"
#include "app/utility_engine.h"
#include "baselib/blstring.h"
#include "engine/render/messages3d.h"

void DrawDebugLabel(TextManager& text, float x, float y, const std::string& label, const BLColor& color,
                    float pixelHeight) {
  Font* previous = text.GetCurrentFont();
  const float previousPixels = text.GetPixelHeight();
  const float relativeHeight = text.GetRelativeHeight();
  const BLColor previousColor = text.GetColor();
  text.SetFont(u"base:Fonts/default");
  text.SetTextPixelHeight(pixelHeight);
  text.SetColor(color);
  text.DrawText(x, y, -1000, BLString(label.c_str()).ToWide().GetText());
  if (previous != nullptr) text.SetFont(previous->GetName());
  // Pixel height and relative height are alternatives: a pixel height of 0 or less means the
  // relative one was in force, so that one is restored.
  if (previousPixels > 0.0f) text.SetTextPixelHeight(previousPixels);
  else text.SetTextHeight(relativeHeight);
  text.SetColor(previousColor);
}

void DrawMessages3D() {
  TextManager* text = TextManager::Get();
  if (text == nullptr) return;
  for (const eng::QueuedMessage3D& message : eng::GetMessageQueue3D().GetMessages()) {
    float x = 0.0f, y = 0.0f;
    if (MainViewProject(message.position, x, y)) DrawDebugLabel(*text, x, y, message.text, BLColor{}, 14.0f);
  }
}
