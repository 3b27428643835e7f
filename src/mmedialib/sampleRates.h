// The sample rates a sound may have: a rate read from a damaged header could
// be anything, and OpenAL refuses (or resamples absurdly) what lies outside.
#pragma once

inline constexpr long kMinSampleRate = 1000;
inline constexpr long kMaxSampleRate = 384000;

inline bool IsPlayableSampleRate(long rate) { return rate >= kMinSampleRate && rate <= kMaxSampleRate; }
