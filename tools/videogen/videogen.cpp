// videogen: writes the game's generated videos (Ogg with a Theora picture and a Vorbis sound
// stream) from a test pattern and a tone.
//
//   videogen MEDIA_FOLDER LANG_FOLDER TEST_FOLDER STAMP_FILE CLIP_LIST
//
// Each line of the clip list describes one file (blank lines and text after '#' are ignored):
//
//   ROOT:PATH  WIDTH  HEIGHT  FORMAT  FPS  SECONDS  SOUND  TONE  PATTERN
//
//   ROOT      "media", "lang" or "test": which of the three folders the path lies below
//   WIDTH, HEIGHT  the picture's size (0 0: no picture); FORMAT 420, 422 or 444 (chroma layout)
//   SOUND     "none", "mono" or "stereo" (44100 Hz; 22050 Hz for mono); TONE its sine in Hz
//   PATTERN   0..2: the colour order of the bars; 10..12: the supervisor talking, in one of
//             three looks
//
// The test picture: eight colour bars, a white square crossing the picture once per second, and
// the frame's number in binary along the top edge (eight blocks, white for a set bit, the lowest
// bit first), so that tests can read which frame a decoded picture is. The supervisor's picture:
// an officer of the operations centre with a headset, head and shoulders before the centre's
// wall map and desk, talking (the mouth opens and closes, the eyes blink). The output depends only
// on the clip list: fixed stream serial numbers and no randomness. Writes the stamp file when
// everything is done.
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;

struct Clip {
  std::string root;
  std::string path;
  int width = 0;
  int height = 0;
  int format = 420;
  int fps = 25;
  double seconds = 1.0;
  int channels = 0;
  double tone = 440.0;
  int pattern = 0;
};

struct Page {
  std::vector<unsigned char> bytes;
  double time = 0.0;
};

void AppendPage(std::vector<Page>& pages, const ogg_page& page, double time) {
  Page out;
  out.bytes.assign(page.header, page.header + page.header_len);
  out.bytes.insert(out.bytes.end(), page.body, page.body + page.body_len);
  out.time = time;
  pages.push_back(std::move(out));
}

// Studio-range BT.601 from RGB 0..255.
void ToYuv(int r, int g, int b, uint8_t& y, uint8_t& u, uint8_t& v) {
  const double yf = 16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
  const double uf = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
  const double vf = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
  y = static_cast<uint8_t>(std::clamp(std::lround(yf), 16L, 235L));
  u = static_cast<uint8_t>(std::clamp(std::lround(uf), 16L, 240L));
  v = static_cast<uint8_t>(std::clamp(std::lround(vf), 16L, 240L));
}

// Where a frame's frame-number blocks and square lie (the same for every pixel of the frame).
struct FrameLayout {
  int blockWidth = 0;
  int blockHeight = 0;
  int side = 0;
  int squareX = 0;
  int squareY = 0;
};

FrameLayout LayoutOf(const Clip& clip, int index) {
  FrameLayout layout;
  layout.blockWidth = std::max(8, std::min(32, clip.width / 8));
  layout.blockHeight = std::max(8, std::min(24, clip.height / 10));
  layout.side = std::max(8, clip.height / 5);
  const double phase = std::fmod(static_cast<double>(index) / clip.fps, 1.0);
  layout.squareX = static_cast<int>(phase * (clip.width - layout.side));
  layout.squareY = clip.height / 2 - layout.side / 2;
  return layout;
}

// A row's pixels depend on its height only through these two: whether the row crosses the
// frame-number blocks and whether it crosses the square. Rows of one kind are alike.
bool RowCrossesBlocks(const FrameLayout& layout, int y) { return y < layout.blockHeight; }
bool RowCrossesSquare(const FrameLayout& layout, int y) {
  return y >= layout.squareY && y < layout.squareY + layout.side;
}

constexpr int kFirstSupervisorPattern = 10;
bool IsSupervisorPattern(int pattern) { return pattern >= kFirstSupervisorPattern && pattern < kFirstSupervisorPattern + 3; }

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// Distance of the point from the segment (ax, ay)-(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
  return std::sqrt(dx * dx + dy * dy);
}

// The supervisor's picture: (u, v) the pixel's place in the picture, 0..1 from the top left, the
// aspect kept by measuring both in the picture's height.
void SupervisorColour(const Clip& clip, int index, int px, int py, int& r, int& g, int& b) {
  struct Look {
    int uniform[3], skin[3], hair[3];
  };
  static const Look kLooks[3] = {{{28, 44, 92}, {226, 184, 152}, {70, 46, 30}},
                                 {{150, 32, 30}, {196, 146, 112}, {28, 24, 22}},
                                 {{38, 72, 48}, {232, 196, 168}, {196, 160, 90}}};
  const Look& look = kLooks[clip.pattern - kFirstSupervisorPattern];
  const double h = static_cast<double>(clip.height);
  const double x = px / h, y = py / h;
  const double width = clip.width / h;
  const double cx = width * 0.42;
  const auto set = [&](const int c[3]) { r = c[0], g = c[1], b = c[2]; };
  const auto rgb = [&](int rr, int gg, int bb) { r = rr, g = gg, b = bb; };
  // The talk: the mouth's opening follows two slow waves, closed for a moment now and then; the
  // eyes shut for two frames every three seconds.
  const double t = static_cast<double>(index) / clip.fps;
  const double talk = std::max(0.0, std::sin(t * 9.0) * 0.6 + std::sin(t * 4.3 + 1.0) * 0.5);
  const bool blink = index % (clip.fps * 3) < 2;
  // The headset: a band over the head, an ear piece and the microphone's boom to the mouth.
  const double headY = 0.40, headRx = 0.15, headRy = 0.20;
  if (SegmentDistance(x, y, cx - headRx - 0.01, headY + 0.02, cx - 0.05, headY + 0.15) < 0.012) return rgb(30, 30, 32);
  if (InEllipse(x, y, cx - headRx, headY + 0.01, 0.035, 0.05)) return rgb(36, 36, 40);
  if (std::fabs(std::hypot((x - cx) / headRx, (y - headY) / headRy) - 1.04) < 0.05 && y < headY) return rgb(40, 40, 44);
  if (InEllipse(x, y, cx, headY, headRx, headRy)) {
    // Hair over the top of the head, the face below it.
    if (y < headY - headRy * 0.45 || (y < headY - headRy * 0.1 && std::fabs(x - cx) > headRx * 0.82)) return set(look.hair);
    const double eyeY = headY - 0.01;
    for (const double side : {-1.0, 1.0}) {
      const double ex = cx + side * 0.055;
      if (blink ? (std::fabs(y - eyeY) < 0.006 && std::fabs(x - ex) < 0.022) : InEllipse(x, y, ex, eyeY, 0.018, 0.014))
        return rgb(40, 30, 28);
      if (std::fabs(y - (eyeY - 0.04)) < 0.006 && std::fabs(x - ex) < 0.026) return set(look.hair);  // the brows
    }
    if (InEllipse(x, y, cx, headY + 0.11, 0.05, 0.008 + 0.03 * talk)) return rgb(110, 36, 36);
    if (std::fabs(x - cx) < 0.012 && y > eyeY + 0.02 && y < headY + 0.07) {
      return rgb(look.skin[0] * 9 / 10, look.skin[1] * 9 / 10, look.skin[2] * 9 / 10);  // the nose's shade
    }
    return set(look.skin);
  }
  // The neck, the shirt's collar and the uniform's shoulders.
  if (std::fabs(x - cx) < 0.06 && y > headY + 0.12 && y < headY + 0.30) return set(look.skin);
  const double shoulderY = headY + 0.26;
  if (y > shoulderY && InEllipse(x, y, cx, shoulderY + 0.42, 0.40, 0.45)) {
    if (std::fabs(x - cx) < 0.07 - (y - shoulderY) * 0.25 && y < shoulderY + 0.16) return rgb(226, 228, 232);
    if (std::fabs(x - (cx + 0.22)) < 0.05 && std::fabs(y - (shoulderY + 0.22)) < 0.03) return rgb(212, 180, 60);  // badge
    return set(look.uniform);
  }
  // The desk in front, the wall map behind: streets in light lines on a dark teal field.
  if (y > 0.90) return rgb(92, 94, 100);
  const double mapLeft = width * 0.64, mapRight = width * 0.96;
  if (x > mapLeft && x < mapRight && y > 0.08 && y < 0.52) {
    const double mx = (x - mapLeft) * 9.0, my = (y - 0.08) * 9.0;
    if (std::fabs(mx - std::round(mx)) < 0.06 || std::fabs(my - std::round(my) + 0.3 * std::sin(mx)) < 0.05)
      return rgb(150, 190, 200);
    if (InEllipse(x, y, mapLeft + (mapRight - mapLeft) * (0.3 + 0.1 * std::sin(t)), 0.3, 0.02, 0.02))
      return rgb(230, 60, 40);  // an incident's mark, moving slowly
    return rgb(30, 82, 96);
  }
  const int shade = static_cast<int>(12.0 * y);
  return rgb(44 - shade, 56 - shade, 74 - shade);
}

// The colour of a picture pixel in frame `index`.
void PatternColour(const Clip& clip, const FrameLayout& layout, int index, int x, int y, int& r, int& g, int& b) {
  static const int kBars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                  {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
  if (IsSupervisorPattern(clip.pattern)) return SupervisorColour(clip, index, x, y, r, g, b);
  if (RowCrossesBlocks(layout, y) && x < layout.blockWidth * 8) {
    const int bit = x / layout.blockWidth;
    const int value = ((index >> bit) & 1) != 0 ? 255 : 0;
    r = g = b = value;
    return;
  }
  if (x >= layout.squareX && x < layout.squareX + layout.side && RowCrossesSquare(layout, y)) {
    r = g = b = 255;
    return;
  }
  const int bar = (x * 8 / clip.width + clip.pattern * 3) % 8;
  r = kBars[bar][0];
  g = kBars[bar][1];
  b = kBars[bar][2];
}

// One row of a frame in the encoder's planes: its luma samples and, for the columns that carry
// chroma, its chroma samples.
struct PlaneRow {
  std::vector<uint8_t> y, u, v;
};

void MakeRow(const Clip& clip, const FrameLayout& layout, int index, int y, int hShift, PlaneRow& row) {
  row.y.resize(static_cast<size_t>(clip.width));
  const size_t chroma = static_cast<size_t>(((clip.width - 1) >> hShift) + 1);
  row.u.resize(chroma);
  row.v.resize(chroma);
  for (int x = 0; x < clip.width; ++x) {
    int r = 0, g = 0, b = 0;
    PatternColour(clip, layout, index, x, y, r, g, b);
    uint8_t yy = 0, uu = 0, vv = 0;
    ToYuv(r, g, b, yy, uu, vv);
    row.y[static_cast<size_t>(x)] = yy;
    if ((x & ((1 << hShift) - 1)) == 0) {
      row.u[static_cast<size_t>(x >> hShift)] = uu;
      row.v[static_cast<size_t>(x >> hShift)] = vv;
    }
  }
}

bool EncodeVideoPages(const Clip& clip, std::vector<Page>& headers, std::vector<Page>& data) {
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>((clip.width + 15) & ~15);
  info.frame_height = static_cast<ogg_uint32_t>((clip.height + 15) & ~15);
  info.pic_width = static_cast<ogg_uint32_t>(clip.width);
  info.pic_height = static_cast<ogg_uint32_t>(clip.height);
  info.pic_x = 0;
  info.pic_y = 0;
  info.fps_numerator = static_cast<ogg_uint32_t>(clip.fps);
  info.fps_denominator = 1;
  info.aspect_numerator = 1;
  info.aspect_denominator = 1;
  info.colorspace = TH_CS_ITU_REC_470BG;
  info.pixel_fmt = clip.format == 444 ? TH_PF_444 : clip.format == 422 ? TH_PF_422 : TH_PF_420;
  info.target_bitrate = 0;
  info.quality = 24;
  info.keyframe_granule_shift = 6;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  if (encoder == nullptr) {
    th_info_clear(&info);
    return false;
  }
  // The encoder's fastest search: the clips are flat test patterns, which it codes as well at
  // that level, and the build runs it for every clip of both sizes (nine tenths of the
  // generator's time is the encoder's motion search at the default level).
  int fastest = 0;
  if (th_encode_ctl(encoder, TH_ENCCTL_GET_SPLEVEL_MAX, &fastest, sizeof(fastest)) == 0) {
    th_encode_ctl(encoder, TH_ENCCTL_SET_SPLEVEL, &fastest, sizeof(fastest));
  }
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x7e0a);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;
  ogg_page page;
  bool first = true;
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&stream, &packet);
    if (first) {
      // The first header packet alone on the beginning-of-stream page.
      while (ogg_stream_flush(&stream, &page) > 0) AppendPage(headers, page, 0.0);
      first = false;
    }
  }
  std::vector<Page> rest;
  while (ogg_stream_flush(&stream, &page) > 0) AppendPage(rest, page, 0.0);
  headers.insert(headers.end(), rest.begin(), rest.end());

  const int frameWidth = static_cast<int>(info.frame_width);
  const int frameHeight = static_cast<int>(info.frame_height);
  const int hShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
  const int vShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
  std::vector<uint8_t> planes[3];
  planes[0].assign(static_cast<size_t>(frameWidth) * frameHeight, 16);
  const int chromaWidth = frameWidth >> hShift;
  const int chromaHeight = frameHeight >> vShift;
  planes[1].assign(static_cast<size_t>(chromaWidth) * chromaHeight, 128);
  planes[2].assign(static_cast<size_t>(chromaWidth) * chromaHeight, 128);
  const int frames = static_cast<int>(std::lround(clip.seconds * clip.fps));
  double lastTime = 0.0;
  for (int index = 0; index < frames; ++index) {
    // Each kind of row is converted once a frame and copied to the rows of its kind.
    const FrameLayout layout = LayoutOf(clip, index);
    PlaneRow rows[4];
    bool made[4] = {false, false, false, false};
    // The supervisor's rows all differ: each is made on its own.
    const bool everyRow = IsSupervisorPattern(clip.pattern);
    for (int y = 0; y < clip.height; ++y) {
      const int kind = (RowCrossesBlocks(layout, y) ? 1 : 0) | (RowCrossesSquare(layout, y) ? 2 : 0);
      PlaneRow& row = rows[kind];
      if (!made[kind] || everyRow) {
        MakeRow(clip, layout, index, y, hShift, row);
        made[kind] = true;
      }
      std::copy(row.y.begin(), row.y.end(), planes[0].begin() + static_cast<ptrdiff_t>(y) * frameWidth);
      if ((y & ((1 << vShift) - 1)) == 0) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y >> vShift) * chromaWidth;
        std::copy(row.u.begin(), row.u.end(), planes[1].begin() + at);
        std::copy(row.v.begin(), row.v.end(), planes[2].begin() + at);
      }
    }
    th_ycbcr_buffer buffer;
    buffer[0] = {frameWidth, frameHeight, frameWidth, planes[0].data()};
    buffer[1] = {chromaWidth, chromaHeight, chromaWidth, planes[1].data()};
    buffer[2] = {chromaWidth, chromaHeight, chromaWidth, planes[2].data()};
    if (th_encode_ycbcr_in(encoder, buffer) != 0) {
      std::cerr << "videogen: the encoder refused a frame of " << clip.path << "\n";
      break;
    }
    while (th_encode_packetout(encoder, index == frames - 1 ? 1 : 0, &packet) > 0)
      ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_pageout(&stream, &page) > 0) {
      const ogg_int64_t granule = ogg_page_granulepos(&page);
      if (granule >= 0) lastTime = th_granule_time(encoder, granule);
      AppendPage(data, page, lastTime);
    }
  }
  while (ogg_stream_flush(&stream, &page) > 0) {
    const ogg_int64_t granule = ogg_page_granulepos(&page);
    if (granule >= 0) lastTime = th_granule_time(encoder, granule);
    AppendPage(data, page, lastTime);
  }
  ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_encode_free(encoder);
  th_info_clear(&info);
  return true;
}

bool EncodeAudioPages(const Clip& clip, std::vector<Page>& headers, std::vector<Page>& rest, std::vector<Page>& data) {
  const int rate = clip.channels == 1 ? 22050 : 44100;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, clip.channels, rate, 0.1f) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 0x50a1);
  ogg_packet identification, commentPacket, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &codebooks);
  ogg_page page;
  ogg_stream_packetin(&stream, &identification);
  while (ogg_stream_flush(&stream, &page) > 0) AppendPage(headers, page, 0.0);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codebooks);
  while (ogg_stream_flush(&stream, &page) > 0) AppendPage(rest, page, 0.0);

  const long total = std::lround(clip.seconds * rate);
  constexpr long kChunk = 1024;
  double lastTime = 0.0;
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) > 0) {
          const ogg_int64_t granule = ogg_page_granulepos(&page);
          if (granule >= 0) lastTime = static_cast<double>(granule) / rate;
          AppendPage(data, page, lastTime);
        }
      }
    }
  };
  for (long done = 0; done < total; done += kChunk) {
    const long count = std::min(kChunk, total - done);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
    for (long i = 0; i < count; ++i) {
      const double t = static_cast<double>(done + i) / rate;
      // A short fade at both ends keeps the tone free of clicks.
      const double fade = std::min({1.0, t / 0.02, (clip.seconds - t) / 0.02});
      const double value = 0.4 * fade * std::sin(2.0 * kPi * clip.tone * t);
      for (int c = 0; c < clip.channels; ++c) buffer[c][i] = static_cast<float>(value);
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(count));
    drain();
  }
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) > 0) {
    const ogg_int64_t granule = ogg_page_granulepos(&page);
    if (granule >= 0) lastTime = static_cast<double>(granule) / rate;
    AppendPage(data, page, lastTime);
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return true;
}

bool WriteClip(const Clip& clip, const fs::path& file) {
  std::vector<Page> videoHeaders, videoData, audioHeaders, audioRest, audioData;
  if (clip.width > 0 && !EncodeVideoPages(clip, videoHeaders, videoData)) return false;
  if (clip.channels > 0 && !EncodeAudioPages(clip, audioHeaders, audioRest, audioData)) return false;

  // Every beginning-of-stream page first, then the other header pages, then the data pages of
  // both streams in the order of their times.
  std::vector<Page> pages;
  if (!videoHeaders.empty()) pages.push_back(videoHeaders.front());
  if (!audioHeaders.empty()) pages.insert(pages.end(), audioHeaders.begin(), audioHeaders.end());
  if (videoHeaders.size() > 1) pages.insert(pages.end(), videoHeaders.begin() + 1, videoHeaders.end());
  pages.insert(pages.end(), audioRest.begin(), audioRest.end());
  std::vector<Page> merged;
  std::merge(videoData.begin(), videoData.end(), audioData.begin(), audioData.end(), std::back_inserter(merged),
             [](const Page& a, const Page& b) { return a.time < b.time; });
  pages.insert(pages.end(), merged.begin(), merged.end());

  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  const fs::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const Page& page : pages)
      out.write(reinterpret_cast<const char*>(page.bytes.data()), static_cast<std::streamsize>(page.bytes.size()));
    if (!out) return false;
  }
  fs::rename(temporary, file, error);
  return !error;
}

bool ParseLine(const std::string& line, Clip& clip, std::string& problem) {
  std::istringstream in(line);
  std::string target, sound;
  if (!(in >> target >> clip.width >> clip.height >> clip.format >> clip.fps >> clip.seconds >> sound >> clip.tone >>
        clip.pattern)) {
    problem = "expected nine fields";
    return false;
  }
  const size_t colon = target.find(':');
  if (colon == std::string::npos) {
    problem = "the path has no root";
    return false;
  }
  clip.root = target.substr(0, colon);
  clip.path = target.substr(colon + 1);
  clip.channels = sound == "stereo" ? 2 : sound == "mono" ? 1 : 0;
  if (sound != "stereo" && sound != "mono" && sound != "none") {
    problem = "unknown sound " + sound;
    return false;
  }
  if ((clip.width > 0 && (clip.height <= 0 || clip.fps <= 0)) || clip.seconds <= 0.0 ||
      (clip.format != 420 && clip.format != 422 && clip.format != 444) || (clip.width <= 0 && clip.channels == 0)) {
    problem = "bad size, rate, format or length";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: videogen MEDIA_FOLDER LANG_FOLDER TEST_FOLDER STAMP_FILE CLIP_LIST\n";
    return 2;
  }
  const fs::path media = argv[1], lang = argv[2], test = argv[3], stamp = argv[4];
  std::ifstream list(argv[5]);
  if (!list) {
    std::cerr << "videogen: cannot read " << argv[5] << "\n";
    return 1;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(list, line)) {
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Clip clip;
    std::string problem;
    if (!ParseLine(line, clip, problem)) {
      std::cerr << argv[5] << ":" << lineNumber << ": " << problem << "\n";
      return 1;
    }
    const fs::path* root = clip.root == "media" ? &media : clip.root == "lang" ? &lang : clip.root == "test" ? &test : nullptr;
    if (root == nullptr) {
      std::cerr << argv[5] << ":" << lineNumber << ": unknown root " << clip.root << "\n";
      return 1;
    }
    if (!WriteClip(clip, *root / clip.path)) {
      std::cerr << "videogen: cannot write " << (*root / clip.path).string() << "\n";
      return 1;
    }
  }
  std::ofstream out(stamp, std::ios::trunc);
  out << "videos\n";
  return out ? 0 : 1;
}
