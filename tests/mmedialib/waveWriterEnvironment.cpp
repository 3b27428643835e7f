// Chooses the wave-file writer for the whole test process before any test
// runs, so the suite passes the same as one process or one test per
// process: whichever test opens OpenAL first, the recording tests find the
// writer there and can reopen it after each other.
#include <gtest/gtest.h>

#include "mmedialib/waveRecording.h"

namespace {

class TWaveWriterEnvironment : public testing::Environment {
 public:
  void SetUp() override { soundtest::UseWaveWriter(); }
};

const testing::Environment* const kWaveWriter = testing::AddGlobalTestEnvironment(new TWaveWriterEnvironment);

}  // namespace
