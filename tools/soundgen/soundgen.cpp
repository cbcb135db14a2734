// soundgen: writes the game's generated sounds.
//
//   soundgen OUTPUT_FOLDER STAMP_FILE MANIFEST...
//
// Each manifest line describes one file (blank lines and text after '#' are ignored):
//
//   PATH  KIND  RATE  CHANNELS  BITS  SECONDS  SIGNAL  [OPTION=VALUE ...]
//
//   PATH      below the output folder; its ending picks the file kind's writer
//   KIND      "wav" (RIFF WAVE, PCM) or "ogg" (Ogg Vorbis, 16-bit input)
//   SIGNAL    tone:FREQ           a sine
//             chord:F1,F2,...     sines of equal share
//             sweep:F0-F1         a sine gliding from F0 to F1 Hz
//             noise               white noise
//             pulse:FREQ          a click train (short decaying bursts FREQ times a second)
//             alternate:F1,F2,S   two tones taking turns, each S seconds (a siren)
//             silence
//   OPTIONS   amp=A (peak level 0..1, default 0.5), fade=S (fade in and out over S seconds,
//             default 0.01), pan=P (stereo balance -1 left .. 1 right, default 0), seed=N
//             (noise), quality=Q (Ogg Vorbis quality -0.1..1, default 0.4)
//
// The output depends only on the manifests: noise comes from a seeded generator, and the Ogg
// stream serial number is derived from the path. Writes a stamp file when everything is done.
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns manifest lines into sound files. For each line, ParseLine fills a Sound, Synthesize makes
// a mono signal, Render applies level, fades and balance and interleaves the channels, and
// WriteWav or WriteOgg encodes the result. Samples stay doubles in -1..1 until a writer converts
// them. The first bad line or failed write ends the run with an error, and the stamp is written
// only after all manifests are done.
constexpr double kPi = 3.14159265358979323846;

struct Sound {
  std::string path;
  std::string kind;
  int rate = 22050;
  int channels = 1;
  int bits = 16;
  double seconds = 1.0;
  std::string signal;
  double amp = 0.5;
  double fade = 0.01;
  double pan = 0.0;
  // ParseLine replaces this with the hash of the path, unless the line gives its own seed.
  uint32_t seed = 1;
  float quality = 0.4f;
  int line = 0;
};

// FNV-1a of a text: the default noise seed and the Ogg serial number.
uint32_t Hash(const std::string& text) {
  // The arithmetic is meant to wrap at 32 bits. Changing the constants or the order of the two
  // steps would change the default noise and the Ogg serial numbers.
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// xorshift32: white noise in -1..1.
class Noise {
 public:
  // A state of 0 would stay 0 through all the shifts and give a constant signal, so it is replaced
  // by 1.
  explicit Noise(uint32_t seed) : mState(seed != 0 ? seed : 1u) {}
  double Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // The state runs from 1 to 4294967295: the largest value gives 2 - 1 = 1, the smallest just
    // above -1.
    return static_cast<double>(mState) / 2147483647.5 - 1.0;
  }

 private:
  uint32_t mState;
};

// Empty parts are skipped, so "440,,880" gives two numbers. Text that is no number becomes 0,
// because strtod reports nothing here.
std::vector<double> SplitNumbers(const std::string& text, char separator) {
  std::vector<double> values;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, separator)) {
    if (!part.empty()) values.push_back(std::strtod(part.c_str(), nullptr));
  }
  return values;
}

// The mono signal, `frames` samples in -1..1 before amplitude, fades and panning.
bool Synthesize(const Sound& sound, std::vector<double>& out) {
  // Rounded to whole frames: 0.5 seconds at 22050 Hz gives 11025.
  const size_t frames = static_cast<size_t>(std::llround(sound.seconds * sound.rate));
  out.assign(frames, 0.0);
  const std::string& s = sound.signal;
  const double rate = sound.rate;
  if (s == "silence") return true;
  if (s == "noise") {
    Noise noise(sound.seed);
    for (double& v : out) v = noise.Next();
    return true;
  }
  // The signals without arguments are done by now; the rest need a colon after the name.
  const size_t colon = s.find(':');
  if (colon == std::string::npos) return false;
  const std::string name = s.substr(0, colon);
  const std::string args = s.substr(colon + 1);
  if (name == "tone" || name == "chord") {
    const std::vector<double> freqs = SplitNumbers(args, ',');
    if (freqs.empty()) return false;
    for (size_t i = 0; i < frames; ++i) {
      double v = 0.0;
      for (double f : freqs) v += std::sin(2.0 * kPi * f * static_cast<double>(i) / rate);
      // Dividing by the number of tones keeps the sum within -1..1. A tone is simply a chord of
      // one.
      out[i] = v / static_cast<double>(freqs.size());
    }
    return true;
  }
  if (name == "sweep") {
    const std::vector<double> range = SplitNumbers(args, '-');
    if (range.size() != 2) return false;
    // The phase is summed up step by step, so the wave stays continuous while its frequency
    // changes.
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      // Runs from 0 at the first frame to exactly 1 at the last. A single frame would divide by
      // zero and takes 0 instead.
      const double t = frames > 1 ? static_cast<double>(i) / static_cast<double>(frames - 1) : 0.0;
      const double f = range[0] + (range[1] - range[0]) * t;
      out[i] = std::sin(phase);
      phase += 2.0 * kPi * f / rate;
    }
    return true;
  }
  if (name == "alternate") {
    // Two tones taking turns (a siren): "alternate:F1,F2,SECONDS", each tone SECONDS long.
    const std::vector<double> values = SplitNumbers(args, ',');
    // The duration is a divisor below, so it must be above 0.
    if (values.size() != 3 || values[2] <= 0.0) return false;
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / rate;
      // With "alternate:440,585,0.5", the time 0.7 gives 0.7 / 0.5 = 1.4, cut to 1, which is odd
      // and picks 585.
      const double f = static_cast<long long>(t / values[2]) % 2 == 0 ? values[0] : values[1];
      // The third harmonic gives a harsher tone. The weights add up to 1, so the peak cannot pass
      // 1.
      out[i] = 0.7 * std::sin(phase) + 0.3 * std::sin(3.0 * phase);
      phase += 2.0 * kPi * f / rate;
    }
    return true;
  }
  if (name == "pulse") {
    const double freq = std::strtod(args.c_str(), nullptr);
    if (freq <= 0.0) return false;
    Noise noise(sound.seed);
    const double period = rate / freq;
    for (size_t i = 0; i < frames; ++i) {
      // Seconds since the current click began. At 22050 Hz and 10 clicks a second the period is
      // 2205 frames, so frame 2300 is 95 frames or about 0.0043 s old and its gain is about 0.42.
      // The period may be fractional without the clicks drifting.
      const double age = std::fmod(static_cast<double>(i), period) / rate;
      out[i] = noise.Next() * std::exp(-age * 200.0);
    }
    return true;
  }
  return false;
}

// Interleaved channels in -1..1 after amplitude, fades and panning.
std::vector<double> Render(const Sound& sound, const std::vector<double>& mono) {
  const size_t frames = mono.size();
  const size_t fade = static_cast<size_t>(std::llround(sound.fade * sound.rate));
  std::vector<double> out(frames * static_cast<size_t>(sound.channels));
  // Equal-power balance for stereo; every channel alike otherwise.
  const double angle = (sound.pan + 1.0) * kPi / 4.0;
  // The factor of the square root of 2 makes the centre neutral: pan 0 gives 1 on both sides,
  // while pan -1 gives about 1.41 on the left and 0 on the right.
  const double left = sound.channels == 2 ? std::cos(angle) * std::sqrt(2.0) : 1.0;
  const double right = sound.channels == 2 ? std::sin(angle) * std::sqrt(2.0) : 1.0;
  for (size_t i = 0; i < frames; ++i) {
    double gain = sound.amp;
    if (fade > 0 && i < fade) gain *= static_cast<double>(i) / static_cast<double>(fade);
    // The last frame comes out at 0, like the first. In a sound shorter than two fades both ramps
    // apply to the same frames and multiply.
    if (fade > 0 && frames - 1 - i < fade) gain *= static_cast<double>(frames - 1 - i) / static_cast<double>(fade);
    const double v = mono[i] * gain;
    for (int c = 0; c < sound.channels; ++c) {
      double channelGain = 1.0;
      if (sound.channels == 2) channelGain = c == 0 ? left : right;
      // Needed because a hard pan or an amp above 1 can exceed the range: 0.8 panned fully left
      // reaches about 1.13. The writers' integer conversions rely on this limit.
      out[i * static_cast<size_t>(sound.channels) + static_cast<size_t>(c)] =
          std::fmax(-1.0, std::fmin(1.0, v * channelGain));
    }
  }
  return out;
}

// Appends the lowest size bytes, low byte first: 0x1234 with size 2 gives 34 and then 12.
void PutLE(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteWav(const Sound& sound, const std::vector<double>& samples, const fs::path& file) {
  const int byteDepth = sound.bits / 8;
  std::string data;
  data.reserve(samples.size() * static_cast<size_t>(byteDepth));
  for (double v : samples) {
    if (sound.bits == 8) {
      // WAV stores 8-bit samples unsigned around 128, so -1, 0 and 1 become 1, 128 and 255.
      data.push_back(static_cast<char>(static_cast<uint8_t>(std::lround(v * 127.0) + 128)));
    } else {
      PutLE(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))), 2);
    }
  }
  const uint32_t block = static_cast<uint32_t>(byteDepth * sound.channels);
  std::string bytes = "RIFF";
  // The RIFF size leaves out its own 8-byte start, so it is the other 36 bytes of the 44-byte
  // header plus the data.
  PutLE(bytes, static_cast<uint32_t>(36 + data.size()), 4);
  bytes += "WAVEfmt ";
  PutLE(bytes, 16, 4);
  PutLE(bytes, 1, 2);
  PutLE(bytes, static_cast<uint32_t>(sound.channels), 2);
  PutLE(bytes, static_cast<uint32_t>(sound.rate), 4);
  // Bytes per second: 16-bit stereo at 44100 Hz has blocks of 4 bytes, which makes 176400.
  PutLE(bytes, block * static_cast<uint32_t>(sound.rate), 4);
  PutLE(bytes, block, 2);
  PutLE(bytes, static_cast<uint32_t>(sound.bits), 2);
  bytes += "data";
  PutLE(bytes, static_cast<uint32_t>(data.size()), 4);
  bytes += data;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WriteOgg(const Sound& sound, const std::vector<double>& samples, const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  auto writePage = [&out](const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };

  vorbis_info info;
  vorbis_info_init(&info);
  // The library refuses settings it cannot encode. Only info exists at this point, so only info is
  // cleared.
  if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, sound.quality) != 0) {
    vorbis_info_clear(&info);
    return false;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "ENCODER", "soundgen");
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // The mask keeps 31 bits, so the serial number is never negative as an int.
  ogg_stream_init(&stream, static_cast<int>(Hash(sound.path) & 0x7FFFFFFF));

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Flushing here puts the three headers on pages of their own, so that the audio starts on a new
  // page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

  const size_t channels = static_cast<size_t>(sound.channels);
  const size_t frames = samples.size() / channels;
  constexpr size_t kStep = 1024;
  size_t done = 0;
  bool finished = false;
  while (!finished) {
    const size_t count = std::min(kStep, frames - done);
    if (count == 0) {
      // Submitting zero frames tells the encoder that the input is over, so it can release the
      // last blocks and mark the end of the stream. This happens in the pass after the last
      // samples.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      // The encoder wants one array per channel, so the interleaved samples are taken apart here.
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (size_t i = 0; i < count; ++i) {
        for (size_t c = 0; c < channels; ++c) {
          // The same 16-bit values a WAV file would hold.
          const double v = std::lround(samples[(done + i) * channels + c] * 32767.0) / 32768.0;
          buffer[c][i] = static_cast<float>(v);
        }
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      done += count;
    }
    // One step of input may complete no block or several, so each stage is drained before more
    // samples go in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          writePage(page);
          if (ogg_page_eos(&page) != 0) finished = true;
        }
      }
    }
    // Ends the loop even if no page with the end mark came out above. The flush below then writes
    // what is left.
    if (count == 0) finished = true;
  }
  while (ogg_stream_flush(&stream, &page) != 0) writePage(page);

  // Taken down in reverse order of use: the block and the encoder state refer to info, which
  // therefore goes last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return static_cast<bool>(out);
}

// Fills sound from one line's words and returns false if anything is missing, unknown or out of
// range.
bool ParseLine(const std::string& text, int number, Sound& sound) {
  std::stringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  if (words.size() < 7) return false;
  sound.line = number;
  sound.path = words[0];
  sound.kind = words[1];
  // atoi gives 0 for text that is no number, and the range check below then rejects the rate and
  // the channels.
  sound.rate = std::atoi(words[2].c_str());
  sound.channels = std::atoi(words[3].c_str());
  sound.bits = std::atoi(words[4].c_str());
  sound.seconds = std::strtod(words[5].c_str(), nullptr);
  sound.signal = words[6];
  // Set before the options are read, so that "seed=" can override it. Files without that option
  // get noise that depends on their path.
  sound.seed = Hash(sound.path);
  for (size_t i = 7; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) return false;
    const std::string key = words[i].substr(0, eq);
    const std::string value = words[i].substr(eq + 1);
    if (key == "amp") sound.amp = std::strtod(value.c_str(), nullptr);
    else if (key == "fade") sound.fade = std::strtod(value.c_str(), nullptr);
    else if (key == "pan") sound.pan = std::strtod(value.c_str(), nullptr);
    else if (key == "seed") sound.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
    else if (key == "quality") sound.quality = std::strtof(value.c_str(), nullptr);
    else return false;
  }
  if (sound.kind != "wav" && sound.kind != "ogg") return false;
  if (sound.rate <= 0 || sound.channels < 1 || sound.channels > 2 || sound.seconds <= 0.0) return false;
  if (sound.kind == "wav" && sound.bits != 8 && sound.bits != 16) return false;
  // The BITS column must be present for Ogg too, but its value has no effect.
  if (sound.kind == "ogg") sound.bits = 16;
  // Keeps the output below the output folder. Two dots are refused anywhere, even within a name
  // such as "a..b.wav".
  return fs::path(sound.path).is_relative() && sound.path.find("..") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: soundgen OUTPUT_FOLDER STAMP_FILE MANIFEST...\n";
    return 2;
  }
  const fs::path output = argv[1];
  const fs::path stamp = argv[2];
  int written = 0;
  for (int m = 3; m < argc; ++m) {
    std::ifstream manifest(argv[m]);
    if (!manifest) {
      std::cerr << "soundgen: cannot read " << argv[m] << "\n";
      return 1;
    }
    std::string text;
    int number = 0;
    while (std::getline(manifest, text)) {
      // Blank and comment lines count too, so the number in an error message matches the manifest.
      ++number;
      const size_t hash = text.find('#');
      if (hash != std::string::npos) text.erase(hash);
      // The carriage return is in the list so that blank lines of files with Windows line ends are
      // skipped as well.
      if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
      Sound sound;
      std::vector<double> mono;
      if (!ParseLine(text, number, sound) || !Synthesize(sound, mono)) {
        std::cerr << argv[m] << ":" << number << ": invalid sound line\n";
        return 1;
      }
      const std::vector<double> samples = Render(sound, mono);
      const fs::path file = output / sound.path;
      // The error is not looked at: if the folder could not be made, the writer fails to open its
      // file and that is reported.
      std::error_code error;
      fs::create_directories(file.parent_path(), error);
      const bool ok = sound.kind == "wav" ? WriteWav(sound, samples, file) : WriteOgg(sound, samples, file);
      if (!ok) {
        std::cerr << "soundgen: cannot write " << file.string() << "\n";
        return 1;
      }
      ++written;
    }
  }
  // Every failure above returns before this line, so a failed run leaves an earlier stamp
  // unchanged, though sounds already written stay.
  std::ofstream out(stamp, std::ios::trunc);
  out << written << " sounds\n";
  return out ? 0 : 1;
}
