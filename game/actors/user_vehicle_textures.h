// The players' own names of the four rescue services painted onto vehicle skins.
//
// "mod:Specs/userdeftextures.xml" names a TrueType font and, per service ("FireDept", "Police",
// "Ambulance", "TEC"), the skin pictures (BMP files below "base:") and the text boxes on them.
// Generate loads each skin, draws the service's name into its boxes with FreeType (eight
// directions: four quarter turns and their mirror images), compresses the result to DXT1 with
// libsquish and writes it as a ".dds" file of the same path below the player's save folder; the
// engine's texture of that name ("mod:" + path) is refreshed when it is loaded.
// RemoveGenerated deletes those files again.
//
// The FreeType library, the current face, its file name and its character size are shared by
// every instance and kept for the life of the program. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/singleton.h"

class BLXmlElement;

class UserVehicleTextures : public BLSingleton<UserVehicleTextures> {
 public:
  // The four services, in the order of their names.
  enum Service { kFireDept = 0, kPolice = 1, kAmbulance = 2, kTec = 3, kServiceCount = 4 };

  // Longest side of a skin picture that LoadBitmap accepts.
  static constexpr int kMaxBitmapSide = 8192;

  // One "text" element of the texture list, read and checked.
  struct TextBox {
    int x = 0, y = 0, width = 0, height = 0, size = 0;
    int orientation = 0;  // dir remainder, + 4 when mirrored; outside 0 to 7 the text is skipped
    uint8_t red = 255, green = 255, blue = 255;
  };

  // Empty names, no picture, white opaque text; starts the FreeType library when it is not yet.
  UserVehicleTextures();
  ~UserVehicleTextures();
  UserVehicleTextures(const UserVehicleTextures&) = delete;
  UserVehicleTextures& operator=(const UserVehicleTextures&) = delete;

  void SetName(Service service, const BLWString& name) { mNames[service] = name; }
  const BLWString& GetName(Service service) const { return mNames[service]; }

  // Builds and writes every texture of the texture list file; every problem is printed as a
  // "?" line and skips only the element concerned.
  void Generate();
  // Deletes every texture that Generate writes.
  void RemoveGenerated();

  // Loads face 0 of the font file (a URL of the virtual file system); true when that face is
  // ready. The face loaded before is released.
  bool LoadFont(const BLWString& name);
  // The character size in points at 96 dots per inch.
  void SetFontSize(int size);
  // The text's width in pixels (sum of the glyph advances); 0 without a font and size.
  int MeasureText(const BLWString& text);
  // Sets the pen and draws each character in turn.
  void DrawText(int x, int y, const BLWString& text);
  // Draws one character at the pen in the current orientation and advances the pen.
  void DrawGlyph(char16_t character);
  // Loads a BMP file (a URL or a local path) of 1, 4, 8, 24 or 32 bits into the picture.
  bool LoadBitmap(const BLWString& fileName);
  // Writes the picture as a DXT1 ".dds" file at a local path.
  bool WriteDDS(const BLWString& path);

  // The picture: rows from the top, bytes red, green, blue, alpha.
  const std::vector<uint8_t>& GetImage() const { return mImage; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  // Replaces the picture (size at least 1 each way; rgba holds width × height × 4 bytes).
  void SetImage(int width, int height, std::vector<uint8_t> rgba);
  int GetPenX() const { return mPenX; }
  int GetPenY() const { return mPenY; }
  void SetOrientation(int orientation) { mOrientation = orientation; }
  int GetOrientation() const { return mOrientation; }
  void SetTextColor(uint8_t red, uint8_t green, uint8_t blue) { mColor[0] = red, mColor[1] = green, mColor[2] = blue; }

  // The font state shared by every instance.
  static bool IsLibraryReady();
  static const BLWString& GetFontName();
  static int GetFontSize();
  // The bytes that FreeType and the font file hold now.
  static std::size_t GetFontMemory();

  // Reads one "text" element: false with the message to print ("?Text without x" ...) when one
  // of x, y, width, height and size is missing (checked in that order).
  static bool ReadTextBox(const BLXmlElement& element, TextBox& spec, const char*& error);
  // The pen's start for a text of width `halfWidth` × 2 and half line height `halfLine`
  // centred at (cx, cy) in that orientation; false outside 0 to 7.
  static bool StartPen(int orientation, int cx, int cy, int halfWidth, int halfLine, int& x, int& y);
  // Where the ".dds" of a "bmp" text goes below the save folder ("a/b.bmp" -> "a/b.dds"), and
  // the engine texture name to refresh ("mod:a\b.dds"). False when the text leaves its device
  // or does not end in a four-character extension.
  static bool OutputNames(const BLWString& bmp, BLWString& relativeDds, BLWString& engineName);

 private:
  // The save folder's path with its separator, or empty.
  static BLWString SaveFolder();
  // Creates the folders of `relative` (a path below the save folder); false when one is missing
  // afterwards.
  static bool CreateSaveFolders(const BLWString& saveFolder, const BLWString& relative);
  static void RefreshEngineTexture(const BLWString& engineName);
  void PaintTexts(const BLXmlElement& texture, const BLWString& text);

  std::vector<uint8_t> mImage;
  int mWidth = 0;
  int mHeight = 0;
  int mPenX = 0;
  int mPenY = 0;
  int mOrientation = 0;
  uint8_t mColor[4] = {255, 255, 255, 255};
  BLWString mNames[kServiceCount];
};
