// The decoders on their own: every format to the right length and level,
// lengths, positions and seeks, and damaged or tiny inputs.
#include "mmedialib/soundDecoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mmedialib/ffmpegDecoder.h"
#include "mmedialib/soundFixtures.h"
#include "testsupport/cpu_time.h"
#include "testsupport/log_capture.h"
#include "testsupport/scratch_dir.h"

namespace {

using soundengine::OpenSoundDecoder;
using soundengine::TSoundDecoder;
using synth::TFileFormat;

struct TDecoded {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  double Ms(size_t frames) const { return 1000.0 * static_cast<double>(frames) / rate; }
  size_t Frames() const { return channels ? samples.size() / channels : 0; }
  // First and last frame whose magnitude reaches the threshold (of full scale).
  bool FindSound(double threshold, double& startMs, double& endMs) const {
    const auto limit = static_cast<int>(threshold * 32768);
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (std::abs(samples[i]) >= limit) {
        first = std::min(first, i / channels);
        last = i / channels;
      }
    }
    if (first == SIZE_MAX) return false;
    startMs = Ms(first);
    endMs = Ms(last + 1);
    return true;
  }
  double Rms(int channel, double fromMs, double toMs) const {
    const auto from = static_cast<size_t>(fromMs * rate / 1000);
    const auto to = std::min(Frames(), static_cast<size_t>(toMs * rate / 1000));
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += std::pow(samples[i * channels + channel] / 32768.0, 2);
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
  }
};

// Reads the decoder dry in the engine's block size.
void ReadAll(TSoundDecoder& decoder, TDecoded& decoded, size_t maxBytes = 64u << 20) {
  decoded.rate = decoder.GetSampleRate();
  decoded.channels = decoder.GetChannels();
  std::vector<uint8_t> block(16384);
  size_t total = 0;
  while (total < maxBytes) {
    const int got = decoder.Read(block.data(), static_cast<int>(block.size()));
    ASSERT_GE(got, 0);
    ASSERT_EQ(got % decoder.GetFrameBytes(), 0);
    if (got == 0) break;
    const auto* values = reinterpret_cast<const int16_t*>(block.data());
    decoded.samples.insert(decoded.samples.end(), values, values + got / 2);
    total += static_cast<size_t>(got);
  }
}

// 100 ms of silence, the tone, 100 ms of silence: where the tone starts and
// ends shows samples lost or added at either end.
synth::TPcm FramedTone(double seconds, int rate, int channels) {
  synth::TPcm pcm = synth::Silence(0.1, rate, channels);
  synth::Append(pcm, soundtest::TestTone(seconds, rate, channels));
  synth::Append(pcm, synth::Silence(0.1, rate, channels));
  return pcm;
}

struct TFormatCase {
  TFileFormat format;
  int fileChannels;
  int decodedChannels;
  int decodedRate;
};

std::string FormatCaseName(const testing::TestParamInfo<TFormatCase>& info) {
  return std::string(synth::FormatName(info.param.format)) + std::to_string(info.param.fileChannels);
}

class SoundDecoderFormats : public testing::TestWithParam<TFormatCase> {};

TEST_P(SoundDecoderFormats, DecodesFromMemoryToTheRightLengthAndLevel) {
  const TFormatCase& c = GetParam();
  const int rate = c.fileChannels == 6 ? 48000 : soundtest::RateFor(c.format);
  const std::vector<uint8_t> bytes = soundtest::EncodeOrFail(FramedTone(1.0, rate, c.fileChannels), c.format);
  ASSERT_FALSE(bytes.empty());
  auto decoder = OpenSoundDecoder(bytes.data(), bytes.size(), "tone");
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->GetChannels(), c.decodedChannels);
  EXPECT_EQ(decoder->GetSampleRate(), c.decodedRate);
  EXPECT_NEAR(decoder->GetLengthMs(), 1200, 60);

  TDecoded decoded;
  ReadAll(*decoder, decoded);
  double startMs = 0, endMs = 0;
  // -40 dB of the tone: the ramps and the codecs' smear barely count.
  ASSERT_TRUE(decoded.FindSound(soundtest::kToneAmplitude / 100, startMs, endMs));
  EXPECT_NEAR(startMs, 100, 30) << "samples lost or added at the start";
  EXPECT_NEAR(endMs - startMs, 1000, 60);
  EXPECT_NEAR(decoded.Ms(decoded.Frames()), 1200, 60);
  // A tone in every channel of a 5.1 file comes out of the downmix whole.
  for (int channel = 0; channel < decoded.channels; ++channel) {
    const double level = decoded.Rms(channel, 300, 1000) / (soundtest::kToneAmplitude / std::sqrt(2.0));
    EXPECT_NEAR(20 * std::log10(level), 0.0, 0.5) << "channel " << channel;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, SoundDecoderFormats,
                         testing::Values(TFormatCase{TFileFormat::kOggVorbis, 2, 2, 44100},
                                         TFormatCase{TFileFormat::kOggOpus, 2, 2, 48000},
                                         TFormatCase{TFileFormat::kMp3, 2, 2, 44100},
                                         TFormatCase{TFileFormat::kFlac, 2, 2, 44100},
                                         TFormatCase{TFileFormat::kWav, 2, 2, 44100},
                                         TFormatCase{TFileFormat::kM4a, 6, 2, 48000},
                                         TFormatCase{TFileFormat::kWav, 1, 1, 44100},
                                         TFormatCase{TFileFormat::kOggVorbis, 1, 1, 44100}),
                         FormatCaseName);

TEST(SoundDecoder, SniffsOggCodecsByTheirFirstPacket) {
  const synth::TPcm tone = soundtest::TestTone(0.1, 48000);
  EXPECT_EQ(soundengine::SniffSoundFormat(soundtest::EncodeOrFail(tone, TFileFormat::kOggOpus).data(), 200),
            soundengine::TSoundFormat::kOggOpus);
  EXPECT_EQ(soundengine::SniffSoundFormat(soundtest::EncodeOrFail(tone, TFileFormat::kOggVorbis).data(), 200),
            soundengine::TSoundFormat::kOggVorbis);
  const uint8_t bare[] = {'O', 'g', 'g', 'S'};
  EXPECT_EQ(soundengine::SniffSoundFormat(bare, sizeof bare), soundengine::TSoundFormat::kOther);
}

TEST(SoundDecoder, SixtySecondVorbisReportsSixtyThousandMs) {
  const auto bytes = soundtest::EncodeOrFail(synth::Tone(220, 0.3, 60.0, 22050, 1), TFileFormat::kOggVorbis);
  auto decoder = OpenSoundDecoder(bytes.data(), bytes.size(), "long");
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->GetLengthMs(), 60000);
}

TEST(SoundDecoder, OggSeeksLandOnTheWholeSecond) {
  for (TFileFormat format : {TFileFormat::kOggVorbis, TFileFormat::kOggOpus}) {
    const auto bytes = soundtest::EncodeOrFail(soundtest::TestTone(4.0, soundtest::RateFor(format)), format);
    auto decoder = OpenSoundDecoder(bytes.data(), bytes.size(), "seek");
    ASSERT_TRUE(decoder);
    EXPECT_TRUE(decoder->Seek(2500));
    EXPECT_EQ(decoder->GetPositionMs(), 2000) << synth::FormatName(format);
    // Past the end: at the end, nothing more to read.
    EXPECT_TRUE(decoder->Seek(10000));
    std::vector<uint8_t> block(4096);
    EXPECT_EQ(decoder->Read(block.data(), 4096), 0);
  }
}

TEST(SoundDecoder, FfmpegSeekContinuesAtThePosition) {
  // One second of 440 Hz, then one of 1320 Hz: after a seek to 1500 ms the
  // higher tone is heard at once, and the position says 1500.
  for (TFileFormat format : {TFileFormat::kWav, TFileFormat::kFlac, TFileFormat::kMp3}) {
    synth::TPcm pcm = synth::Tone(440, 0.5, 1.0);
    synth::Append(pcm, synth::Tone(1320, 0.5, 1.0));
    const auto bytes = soundtest::EncodeOrFail(pcm, format);
    auto decoder = OpenSoundDecoder(bytes.data(), bytes.size(), "seek");
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->Seek(1500));
    EXPECT_EQ(decoder->GetPositionMs(), 1500);
    TDecoded decoded;
    ReadAll(*decoder, decoded);
    EXPECT_NEAR(decoded.Ms(decoded.Frames()), 500, 40) << synth::FormatName(format);
    // Zero crossings of 100 ms: 1320 Hz gives about 264. The window starts
    // 40 ms in, as an MP3 frame may begin a little early.
    int crossings = 0;
    const size_t first = static_cast<size_t>(decoded.rate) * 40 / 1000;
    const size_t frames = std::min<size_t>(decoded.Frames(), static_cast<size_t>(decoded.rate) * 140 / 1000);
    for (size_t i = first + 1; i < frames; ++i)
      crossings += (decoded.samples[i * 2] >= 0) != (decoded.samples[(i - 1) * 2] >= 0);
    EXPECT_NEAR(crossings, 264, 20) << synth::FormatName(format);
    // Rewind goes back to the first tone.
    ASSERT_TRUE(decoder->Rewind());
    EXPECT_EQ(decoder->GetPositionMs(), 0);
  }
}

TEST(SoundDecoder, FramesAtAnotherRateAreResampledToTheSoundsRate) {
  // Raw AAC frames carry their rate each: one second at 44100 Hz, then one
  // at 22050 Hz. The second half must come out at the first half's rate,
  // whole and at its pitch.
  std::vector<uint8_t> bytes = soundtest::EncodeOrFail(soundtest::TestTone(1.0, 44100), TFileFormat::kAacAdts);
  const auto slower = soundtest::EncodeOrFail(soundtest::TestTone(1.0, 22050), TFileFormat::kAacAdts);
  bytes.insert(bytes.end(), slower.begin(), slower.end());
  auto decoder = OpenSoundDecoder(bytes.data(), bytes.size(), "two rates");
  ASSERT_TRUE(decoder);
  TDecoded decoded;
  ReadAll(*decoder, decoded);
  EXPECT_EQ(decoded.rate, 44100);
  // Each part adds its encoder's priming and padding: at most 50 ms.
  EXPECT_NEAR(decoded.Ms(decoded.Frames()), 2000, 120);
  int crossings = 0;
  const size_t from = decoded.Frames() - 44100 * 7 / 10, to = decoded.Frames() - 44100 * 2 / 10;
  for (size_t i = from + 1; i < to; ++i)
    crossings += (decoded.samples[i * 2] >= 0) != (decoded.samples[(i - 1) * 2] >= 0);
  EXPECT_NEAR(crossings, 440, 10);  // 2 x 440 Hz x 0.5 s
}

TEST(SoundDecoder, TinyAndDamagedInputsEndWithoutSound) {
  TLogCapture log;
  const auto vorbis = soundtest::EncodeOrFail(soundtest::TestTone(0.5), TFileFormat::kOggVorbis);
  std::vector<uint8_t> oggHead(vorbis.begin(), vorbis.begin() + 28);
  std::vector<uint8_t> ten = TestBytes(10, 3);
  std::vector<uint8_t> junk = TestBytes(5000, 7);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"10 bytes", ten},
      {"28-byte Ogg head", oggHead},
      {"28 bytes of junk", TestBytes(28, 5)},
      {"junk", junk},
  };
  for (const auto& c : cases) {
    auto decoder = OpenSoundDecoder(c.bytes.data(), c.bytes.size(), c.name);
    if (!decoder) continue;
    TDecoded decoded;
    ReadAll(*decoder, decoded);
    EXPECT_TRUE(decoded.samples.empty()) << c.name;
  }
}

TEST(SoundDecoder, DamageIsSkippedAndUndecodableDataEnds) {
  TLogCapture log;
  for (TFileFormat format : {TFileFormat::kOggVorbis, TFileFormat::kOggOpus, TFileFormat::kMp3, TFileFormat::kFlac,
                             TFileFormat::kM4a}) {
    // Noise: nothing compresses away, so the audio fills the file.
    const synth::TPcm pcm = synth::NoiseBurst(0.3, 4.0, 5, 0.0, soundtest::RateFor(format));
    const auto good = soundtest::EncodeOrFail(pcm, format);
    // A few damaged bytes in the middle: a packet or an Ogg page is lost
    // (pages hold up to a second), what follows still plays.
    std::vector<uint8_t> damaged = good;
    const std::vector<uint8_t> noise = TestBytes(16, 11);
    std::copy(noise.begin(), noise.end(), damaged.begin() + static_cast<long>(good.size() / 2));
    // Junk from a tenth on: the sound ends soon after it, it does not hang.
    std::vector<uint8_t> cut = good;
    const std::vector<uint8_t> rest = TestBytes(good.size() - good.size() / 10, 13);
    std::copy(rest.begin(), rest.end(), cut.begin() + static_cast<long>(good.size() / 10));

    for (const auto* bytes : {&damaged, &cut}) {
      auto decoder = OpenSoundDecoder(bytes->data(), bytes->size(), "damaged");
      if (!decoder) continue;
      const double started = ProcessCpuSeconds();
      TDecoded decoded;
      ReadAll(*decoder, decoded);
      EXPECT_LT(ProcessCpuSeconds() - started, 5.0);
      EXPECT_LT(decoded.Ms(decoded.Frames()), 4200) << synth::FormatName(format);
      if (bytes == &damaged) {
        EXPECT_GT(decoded.Ms(decoded.Frames()), 2500) << synth::FormatName(format) << " stopped at the damage";
      }
      // A decoder that stopped stays stopped until rewound.
      std::vector<uint8_t> block(4096);
      EXPECT_EQ(decoder->Read(block.data(), 4096), 0);
    }
  }
}

}  // namespace
