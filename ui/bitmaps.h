// The GUI elements' own screen bitmaps: made from a named image through the bitmap manager,
// hidden until the element draws them, and given back through it.
#pragma once

#include "baselib/blstring.h"

class ScreenBitmap;

// A new bitmap of the image (BitmapManager::CreateBitmap(name, 1, 2)) with its two display
// flags cleared and hidden; null when it cannot be made or there is no bitmap manager.
ScreenBitmap* UICreateElementBitmap(const BLWString& name);
// Releases the bitmap through the bitmap manager (deletes it without one) and clears the pointer.
void UIReleaseElementBitmap(ScreenBitmap*& bitmap);
// Whether the bitmap shows the named picture (case ignored; a name without an ending is the
// ".dds" picture).
bool UIBitmapShowsTexture(const ScreenBitmap* bitmap, const BLWString& name);
