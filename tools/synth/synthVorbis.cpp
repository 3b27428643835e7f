// Ogg Vorbis through libvorbisenc and libogg, the usual encoder loop: the
// three header packets on pages of their own, then analysis blocks.
#include <vorbis/vorbisenc.h>

#include "synth/synthEncode.h"

namespace synth {

namespace {

// About 128 kbit/s for stereo at 44100 Hz: plenty for test tones.
constexpr float kVorbisQuality = 0.4f;
// Frames handed to the encoder per call.
constexpr int64_t kChunkFrames = 1024;

void AppendPage(const ogg_page& page, std::vector<uint8_t>& out) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Everything the encoder holds, released in one place.
struct TVorbisEncoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  bool dspReady = false;
  bool streamReady = false;

  TVorbisEncoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~TVorbisEncoder() {
    if (streamReady) ogg_stream_clear(&stream);
    if (dspReady) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

// Moves every finished block into pages; flush forces out a short page.
void DrainBlocks(TVorbisEncoder& encoder, std::vector<uint8_t>& out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
    vorbis_analysis(&encoder.block, nullptr);
    vorbis_bitrate_addblock(&encoder.block);
    while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet)) {
      ogg_stream_packetin(&encoder.stream, &packet);
      while (ogg_stream_pageout(&encoder.stream, &page)) AppendPage(page, out);
    }
  }
}

}  // namespace

bool EncodeVorbis(const TPcm& pcm, std::vector<uint8_t>& out, std::string& error) {
  TVorbisEncoder encoder;
  if (vorbis_encode_init_vbr(&encoder.info, pcm.channels, pcm.sampleRate, kVorbisQuality) != 0) {
    error = "libvorbisenc does not take these channels or this rate";
    return false;
  }
  vorbis_comment_add_tag(&encoder.comment, "ENCODER", "kssynth");
  vorbis_analysis_init(&encoder.dsp, &encoder.info);
  vorbis_block_init(&encoder.dsp, &encoder.block);
  encoder.dspReady = true;
  ogg_stream_init(&encoder.stream, 0x4b53);
  encoder.streamReady = true;

  ogg_packet identification, comments, codebooks;
  vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &identification, &comments, &codebooks);
  ogg_stream_packetin(&encoder.stream, &identification);
  ogg_stream_packetin(&encoder.stream, &comments);
  ogg_stream_packetin(&encoder.stream, &codebooks);
  ogg_page page;
  // The identification packet alone on the first page, as players expect.
  while (ogg_stream_flush(&encoder.stream, &page)) AppendPage(page, out);

  const int64_t frames = pcm.Frames();
  for (int64_t start = 0; start < frames; start += kChunkFrames) {
    const int count = static_cast<int>(std::min(kChunkFrames, frames - start));
    float** buffer = vorbis_analysis_buffer(&encoder.dsp, count);
    for (int i = 0; i < count; ++i)
      for (int c = 0; c < pcm.channels; ++c)
        buffer[c][i] = pcm.samples[static_cast<size_t>((start + i) * pcm.channels + c)];
    vorbis_analysis_wrote(&encoder.dsp, count);
    DrainBlocks(encoder, out);
  }
  vorbis_analysis_wrote(&encoder.dsp, 0);
  DrainBlocks(encoder, out);
  while (ogg_stream_flush(&encoder.stream, &page)) AppendPage(page, out);
  return true;
}

}  // namespace synth
