// Drawing a finished picture (the scaled 3D image) onto the window.
#pragma once

namespace eng {

class Technique;
class Texture;

class TexturePresenter {
 public:
  TexturePresenter();
  ~TexturePresenter();
  TexturePresenter(const TexturePresenter&) = delete;
  TexturePresenter& operator=(const TexturePresenter&) = delete;

  // Draws the texture into the window rectangle (window pixels, top-left origin) of a window of
  // `windowHeight` pixels with the first pass of the technique, which samples it with the
  // pass's filter. `gamma` is the display gamma (1 leaves the colours). False when nothing
  // could be drawn (no device, no usable technique).
  bool Draw(Texture& texture, Technique& technique, int x, int y, int width, int height, int windowHeight,
            float gamma);

 private:
  unsigned mVertexArray = 0;
};

}  // namespace eng
