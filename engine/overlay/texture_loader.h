// 2D textures loaded by name through the engine's file-stream manager: pictures of the overlay
// (GUI images, font pages, cursors). DXT1/3/5 DDS files become compressed textures with their
// mip levels (uploaded as S3TC, or decompressed where the device lacks it; see
// engine/render/texture.h), other DDS files are decoded (engine/image_dds.h); TGA, PNG and the other formats of eng::Image are decoded by it. The
// texture's name is the name it was asked for.
//
// A loaded texture is shared: asking again for the same name (case ignored) while someone holds
// it gives the same texture. It goes when the last holder lets go. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Image;
class Texture;

// The texture of that name, or null when the file is missing or cannot be decoded (a broken
// file is reported, a missing one is not: callers decide whether a miss matters).
std::shared_ptr<Texture> LoadTexture2D(const std::string& name);

// Decodes picture bytes of any supported format (DDS first, by its signature). False with the
// reason in `error`.
bool DecodeTextureImage(const std::uint8_t* data, std::size_t size, Image& image, std::string& error);

// Reads again, in place, every held texture whose file now reports another time stamp than
// when it was read (the file-stream manager's GetTimeStamp); answers how many were reloaded.
// A texture whose file cannot be read keeps its picture.
int ReloadChangedTextures2D();

// Reads the held texture of that name (case ignored, '\' and '/' alike) again, in place; false
// when no texture of that name is held or its file cannot be read (it then keeps its picture).
bool ReloadTexture2D(const std::string& name);

// The number of loaded textures that are still held.
int GetLoadedTexture2DCount();

// While one lives, every texture that was held when it was made stays loaded, held or not: a
// savegame's load clears the scene (the last holders of its textures go) and builds it again
// from the same prototypes, which then find their textures without reading the files again.
// What nobody took up again goes when it ends. Main thread only, as the textures are.
class TextureKeep {
 public:
  TextureKeep();
  ~TextureKeep();
  TextureKeep(const TextureKeep&) = delete;
  TextureKeep& operator=(const TextureKeep&) = delete;

 private:
  std::vector<std::shared_ptr<Texture>> mKept;
};

}  // namespace eng
