// Track choice by kind and language.
#include "mmedialib/movieStreamChoice.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "mmedialib/movieLanguage.h"

namespace {

// Bitmap subtitles cannot be drawn through the font manager.
bool IsTextSubtitle(const AVStream& stream) {
  // A codec id without a descriptor counts as not text.
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream.codecpar->codec_id);
  return descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

int LastStreamInLanguage(const AVFormatContext& format, AVMediaType type, const std::string& language) {
  int found = -1;
  // found is overwritten on each match, so the highest index wins: audio tracks 1 and 3 both
  // tagged "de" give 3.
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream& stream = *format.streams[i];
    if (stream.codecpar->codec_type != type || !StreamHasLanguage(stream, language)) continue;
    // Bitmap subtitle tracks are skipped even when they are the only match in the language, which
    // leaves -1.
    if (type == AVMEDIA_TYPE_SUBTITLE && !IsTextSubtitle(stream)) continue;
    found = static_cast<int>(i);
  }
  return found;
}

}  // namespace

bool StreamHasLanguage(const AVStream& stream, const std::string& wanted) {
  // A stream without a language tag never matches.
  const AVDictionaryEntry* tag = av_dict_get(stream.metadata, "language", nullptr, 0);
  return tag && tag->value && LanguageCodesMatch(wanted, tag->value);
}

TMovieStreamChoice ChooseMovieStreams(const AVFormatContext& format, const std::string& audioLanguage,
                                      const std::string& subtitleLanguage) {
  // The cast is there only because av_find_best_stream takes a non-const context.
  auto* context = const_cast<AVFormatContext*>(&format);
  TMovieStreamChoice choice;
  const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // Any negative result, such as no stream of that kind, becomes -1.
  choice.video = video >= 0 ? video : -1;
  // The video index is passed as the related stream, so audio that goes with the chosen video is
  // preferred; it is -1 when there is no video.
  const int audio = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, choice.video, nullptr, 0);
  choice.audio = audio >= 0 ? audio : -1;
  if (!audioLanguage.empty()) {
    const int inLanguage = LastStreamInLanguage(format, AVMEDIA_TYPE_AUDIO, audioLanguage);
    // The language match replaces the best audio track only when one was found.
    if (inLanguage >= 0) choice.audio = inLanguage;
  }
  // With no language named, or no text track in it, subtitle stays -1.
  if (!subtitleLanguage.empty()) choice.subtitle = LastStreamInLanguage(format, AVMEDIA_TYPE_SUBTITLE, subtitleLanguage);
  return choice;
}
