// Sound files: decoding, refusing broken ones, and the content check naming a bad clip.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/asset.h"
#include "platform/audio/wav.h"
#include "platform/component_type.h"
#include "platform/content/content_pack.h"
#include "platform/platform_components.h"
#include "tests/support/engine_fixture.h"

namespace snow::test {
namespace {

// Builds WAVE files in memory byte by byte and checks what decodeWav makes of them. The small
// writers append little-endian numbers and four-letter chunk tags to a vector; wave() and adpcm()
// use them to lay out a whole file whose size fields agree with its contents. The tests compare
// samples, counts and error texts with values worked out by hand, so a change of layout in the
// builders shifts the sizes quoted in the expected messages. The last test writes such files into
// a temporary pack and loads them through loadContentPack.
void put16(std::vector<std::uint8_t>& b, int v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
// Byte by byte: GCC 12 at -O3 warns falsely about inserting ranges into these small vectors.
void tag(std::vector<std::uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(t[i]));
}

/// A WAVE file: `data` holds the sample bytes as stored.
std::vector<std::uint8_t> wave(int format, int channels, int rate, int bits, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> b;
  tag(b, "RIFF");
  // What follows the 8-byte RIFF header: "WAVE" (4), the format chunk's header and body (8 + 16),
  // the data chunk's header (8) and the samples. Four sample bytes give 40, the number the refusal
  // messages below quote.
  put32(b, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size()));
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, format);
  put16(b, channels);
  put32(b, static_cast<std::uint32_t>(rate));
  put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
  put16(b, channels * bits / 8);
  put16(b, bits);
  tag(b, "data");
  put32(b, static_cast<std::uint32_t>(data.size()));
  for (std::uint8_t x : data) b.push_back(x);
  return b;
}

TEST(WavTest, DecodesSixteenAndEightBitAndMixesStereoDown) {
  std::string error;
  std::vector<std::uint8_t> mono;
  // put16 masks each byte, so a negative value is stored in two's complement: -32768 becomes 00
  // 80. Full scale is 32768, which makes 16384 exactly 0.5 and -32768 exactly -1.
  for (int v : {0, 16384, -32768, 32767}) put16(mono, v);
  auto a = decodeWav(wave(1, 1, 22050, 16, mono), error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->sampleRate, 22050);
  ASSERT_EQ(a->samples.size(), 4u);
  EXPECT_FLOAT_EQ(a->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(a->samples[2], -1.0f);
  EXPECT_NEAR(a->length(), 4.0f / 22050, 1e-9f);
  // 8-bit stereo: unsigned, both channels averaged.
  auto b = decodeWav(wave(1, 2, 8000, 8, {255, 128, 0, 0}), error);
  ASSERT_TRUE(b) << error;
  ASSERT_EQ(b->samples.size(), 2u);
  // 255 is 127 steps above the midpoint 128 and its partner sits on the midpoint, so the average
  // is half of 127/128.
  EXPECT_NEAR(b->samples[0], 0.5f * (127.0f / 128), 1e-6f);
  EXPECT_FLOAT_EQ(b->samples[1], -1.0f);
}

/// An IMA ADPCM file of `blockAlign`-byte blocks, with a frame count when `frames` >= 0.
std::vector<std::uint8_t> adpcm(int channels, int blockAlign, const std::vector<std::uint8_t>& data, int frames) {
  std::vector<std::uint8_t> b;
  const bool fact = frames >= 0;
  tag(b, "RIFF");
  // The format body is 20 bytes here, four more than for PCM, and the optional fact chunk takes
  // 12: an 8-byte header and a 4-byte count.
  put32(b, static_cast<std::uint32_t>(4 + 8 + 20 + (fact ? 12 : 0) + 8 + data.size()));
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 20);
  put16(b, 0x11);
  put16(b, channels);
  put32(b, 11025);
  put32(b, 5512);
  put16(b, blockAlign);
  put16(b, 4);
  put16(b, 2);
  // A mono block opens with a 4-byte header that holds the first sample itself; each byte after it
  // packs two 4-bit codes. Five-byte blocks thus give (5 - 4) * 2 + 1 = 3 samples.
  put16(b, (blockAlign - 4) * 2 + 1);
  if (fact) {
    tag(b, "fact");
    put32(b, 4);
    put32(b, static_cast<std::uint32_t>(frames));
  }
  tag(b, "data");
  put32(b, static_cast<std::uint32_t>(data.size()));
  for (std::uint8_t x : data) b.push_back(x);
  return b;
}

// Worked by hand: from 1000 at step index 0 (step 7), code 4 adds 7 + 7/8 and moves the index to
// 2 (step 9); code 12 then takes 9 + 9/8 off. Each block starts afresh from its own header.
TEST(WavTest, DecodesImaAdpcmBlockByBlockUpToItsFrameCount) {
  // Two blocks of five bytes. E8 03 is 1000, low byte first, then come step index 0 and a reserved
  // byte; C4 is read low half first, as code 4 and then 12. The second block starts at 10000 with
  // step index 5 (step 12): code 0 adds 12/8 = 1 and lowers the index to 4 (step 11), and the next
  // code 0 adds 1 again.
  const std::vector<std::uint8_t> blocks = {0xE8, 0x03, 0, 0, 0xC4, 0x10, 0x27, 5, 0, 0x00};
  std::string error;
  auto all = decodeWav(adpcm(1, 5, blocks, -1), error);
  ASSERT_TRUE(all) << error;
  EXPECT_EQ(all->sampleRate, 11025);
  const float q = 1.0f / 32768;
  const std::vector<float> want = {1000 * q, 1007 * q, 997 * q, 10000 * q, 10001 * q, 10002 * q};
  ASSERT_EQ(all->samples.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(all->samples[i], want[i]) << "sample " << i;
  // The last block's spare code is no sound: the frame count says where it ends.
  auto counted = decodeWav(adpcm(1, 5, blocks, 5), error);
  ASSERT_TRUE(counted) << error;
  EXPECT_EQ(counted->samples.size(), 5u);
  EXPECT_FALSE(decodeWav(adpcm(2, 5, blocks, -1), error));
  EXPECT_NE(error.find("IMA ADPCM of 2 channels"), std::string::npos) << error;
}

TEST(WavTest, BrokenFilesAreRefusedWithTheReason) {
  std::vector<std::uint8_t> good = wave(1, 1, 22050, 16, {0, 0, 1, 0});
  std::vector<std::uint8_t> truncated(good.begin(), good.end() - 3);
  std::vector<std::uint8_t> dataFirst;
  tag(dataFirst, "RIFF");
  // 12 is "WAVE" plus an empty chunk's 8-byte header, so the size agrees and the refusal has to
  // come from the missing format.
  put32(dataFirst, 12);
  tag(dataFirst, "WAVE");
  tag(dataFirst, "data");
  put32(dataFirst, 0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* expected;
  };
  std::vector<std::uint8_t> riffSaysFour = good;
  // Bytes 4 to 7 hold the RIFF size, low byte first; 40 becomes 4, which covers the "WAVE" tag and
  // no chunk.
  riffSaysFour[4] = 4;
  riffSaysFour[5] = riffSaysFour[6] = riffSaysFour[7] = 0;
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  const Case cases[] = {
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a WAVE file"},
      {"truncated", truncated, "runs past the end"},
      {"a RIFF size of 4", riffSaysFour, "the RIFF header says 4 bytes follow it, but 40 do"},
      {"a byte after the RIFF chunk", trailing, "the RIFF header says 40 bytes follow it, but 41 do"},
      {"floating point", wave(3, 1, 22050, 32, {0, 0, 0, 0}), "not integer PCM"},
      {"three channels", wave(1, 3, 22050, 16, {0, 0, 0, 0, 0, 0}), "3 channels"},
      {"24 bits", wave(1, 1, 22050, 24, {0, 0, 0}), "24 bits"},
      {"data before format", dataFirst, "before its format"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(decodeWav(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WavTest, AClipsWaveFileIsDecodedWithThePackAndABadOneIsAContentError) {
  TempDir dir;
  auto write = [&](const std::string& rel, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories((dir.path() / rel).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the pack is loaded.
    std::ofstream(dir.path() / rel, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  std::vector<std::uint8_t> samples(2 * 2205, 0);  // 0.1 s of silence
  write("pack.json", text(R"({"name": "p", "scenes": {}, "assets": ["a.json"]})"));
  write("s/beep.wav", wave(1, 1, 22050, 16, samples));
  // Cut off after the first tag. No asset names it until the loop below points Beep at it, so the
  // first load still succeeds.
  write("s/broken.wav", text("RIFF"));
  write("a.json", text(R"({"audioClips": {"Beep": {"file": "s/beep.wav", "length": 9},
                              "Other": {"file": "s/beep.ogg"}}})"));
  ComponentRegistry registry;
  registerPlatformComponents(registry);
  std::vector<ContentError> errors;
  auto pack = loadContentPack(dir.path(), registry, nullptr, errors);
  ASSERT_TRUE(pack) << (errors.empty() ? "" : errors[0].text());
  AudioClip* beep = pack->assets().find<AudioClip>("Beep");
  ASSERT_TRUE(beep && beep->pcm);
  EXPECT_NEAR(beep->length, 0.1f, 1e-4f);                            // the file's own length wins
  EXPECT_EQ(pack->assets().find<AudioClip>("Other")->pcm, nullptr);  // no decoder: silent

  for (const char* file : {"s/broken.wav", "s/missing.wav", "../outside.wav"}) {
    write("a.json", text(std::string(R"({"audioClips": {"Beep": {"file": ")") + file + R"("}}})"));
    errors.clear();
    EXPECT_FALSE(loadContentPack(dir.path(), registry, nullptr, errors)) << file;
    ASSERT_EQ(errors.size(), 1u) << file;
    EXPECT_NE(errors[0].text().find("audioClips.Beep.file: sound file \"" + std::string(file) + "\""),
              std::string::npos)
        << errors[0].text();
  }
}

}  // namespace
}  // namespace snow::test
