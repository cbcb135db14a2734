/*
 * Creates, releases and compares the screen bitmaps that GUI elements hold by plain pointer; each
 * one created must go back through the release function.
 */
#include "ui/bitmaps.h"

#include <strings.h>

#include "app/bitmap_manager.h"

ScreenBitmap* UICreateElementBitmap(const BLWString& name) {
  BitmapManager* bitmaps = BitmapManager::Get();
  ScreenBitmap* bitmap = bitmaps != nullptr ? bitmaps->CreateBitmap(name, 1, 2) : nullptr;
  if (bitmap != nullptr) {
    bitmap->SetFlagPair(false, false);
    // Shown by the element's drawing only.
    bitmap->SetVisible(false);
  }
  return bitmap;
}

void UIReleaseElementBitmap(ScreenBitmap*& bitmap) {
  if (bitmap == nullptr) return;
  if (BitmapManager* bitmaps = BitmapManager::Get())
    bitmaps->ReleaseBitmap(bitmap);
  else
    delete bitmap;
  bitmap = nullptr;
}

bool UIBitmapShowsTexture(const ScreenBitmap* bitmap, const BLWString& name) {
  // An empty name matches no bitmap, so UIButtonFace::SetImageNamed goes on to release its picture
  // when given one.
  if (bitmap == nullptr || name.IsEmpty()) return false;
  BLWString full = name;
  if (full.Find(u'.') < 0) full += u".dds";
  return strcasecmp(bitmap->GetTextureName().ToNarrow().GetText(), full.ToNarrow().GetText()) == 0;
}
