// The scene transitions through the recording renderer: for every kind the
// frames in order with what each draws and the signals it sends, the time
// steps of a fixed clock, the pictures taken over and released, and a
// transition without duration complete at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "baselib/signalslot.h"
#include "graphicslib/sprite_texture.h"
#include "testsupport/fixed_clock.h"
#include "testsupport/recording_graphics.h"

using ::testing::ElementsAreArray;

namespace {

// One log of frames, draws and signals, in the order they happen. Each
// presented frame moves the clock on by the step.
class TTransitionLog : public TRecordingGraphics {
 public:
  TTransitionLog(TFixedClock& clock, int stepMs) : clock_(clock), stepMs_(stepMs) {}

  std::vector<std::string> log;
  std::map<const TSpriteTexture*, std::string> names;

  void BeginFrame() override {
    TRecordingGraphics::BeginFrame();
    log.push_back("begin");
  }
  void EndFrame(bool present) override {
    log.push_back(present ? "end+present" : "end");
    TRecordingGraphics::EndFrame(present);
    if (present) clock_.Advance(stepMs_);
  }
  void FillRect(const TRect& rect, int colour, float alpha) override {
    TRecordingGraphics::FillRect(rect, colour, alpha);
    log.push_back(draws.back().text);
  }
  void DrawSprite(TSpriteTexture* texture, const TRect& source, const TRectF& dest, float alpha, bool mirrored,
                  int tint, int program) override {
    TRecordingGraphics::DrawSprite(texture, source, dest, alpha, mirrored, tint, program);
    std::string line = draws.back().text;
    line.replace(line.find(' ') + 1, draws.back().picture.size(), NameOf(texture));
    log.push_back(line);
  }
  void ReleaseSpriteTexture(TSpriteTexture* texture) override {
    if (texture) log.push_back("release " + NameOf(texture));
    TRecordingGraphics::ReleaseSpriteTexture(texture);
  }
  std::string NameOf(const TSpriteTexture* texture) {
    auto it = names.find(texture);
    return it != names.end() ? it->second : "mask";
  }

 private:
  TFixedClock& clock_;
  int stepMs_;
};

class TSignalLog : public TSignalSlot {
 public:
  TSignalLog(std::vector<std::string>& log, std::string who) : log_(log), who_(std::move(who)) {}
  void OnSignal(const TSignalMessage& message, TSignalMessage& reply) override {
    log_.push_back(who_ + " " + std::to_string(message.code) + " " + std::to_string(message.value1) + " " +
                   std::to_string(message.value2));
    reply.code = 0;
  }

 private:
  std::vector<std::string>& log_;
  std::string who_;
};

struct TransitionCase {
  int kind;
  int durationMs;
  std::vector<std::string> expected;
};

const std::string kUpdate = "game 4113 0 -1";
const std::string kPaint = "game 8194 0 -1";
const std::string kInterfaces = "game 8193 -1 -1";
const std::string kSoundStep = "sound 4112 0 -1";
const std::string kSoundEnd = "sound 4112 1 -1";
const std::string kBegin = "begin";
const std::string kEnd = "end+present";

std::string Black(const char* rect, const char* alpha) {
  return std::string("fill ") + rect + " colour 0 alpha " + alpha;
}
std::string Picture(const char* name, const char* dest, const char* alpha = "1.000") {
  return std::string("sprite ") + name + " src (0,0,640,480) dst " + dest + " alpha " + alpha + " tint 16777215";
}
const char* kFull = "(0,0,640,480)";

// Frames at 0 and 500 ms of a 1000 ms transition on a 640 x 480 surface.
const std::vector<TransitionCase> kCases = {
    {1, 1000, {kBegin, kEnd, kBegin, kUpdate, kPaint, Black(kFull, "1.000"), kEnd,  // the black start
               kBegin, kUpdate, kPaint, Black(kFull, "1.000"), kEnd,
               kBegin, kUpdate, kPaint, Black(kFull, "0.500"), kEnd,
               kSoundEnd, "release old", "release new"}},
    {2, 1000, {kBegin, kUpdate, kPaint, Black(kFull, "0.000"), kEnd,
               kBegin, kUpdate, kPaint, Black(kFull, "0.500"), kEnd,
               kBegin, kEnd,  // the cleared frame at the end
               kSoundEnd, "release old", "release new"}},
    {4, 1000, {kBegin, Picture("old", "(0.000,0.000,640.000,480.000)"),
               Picture("new", "(0.000,0.000,640.000,480.000)", "0.000"), kSoundStep, kEnd,
               kBegin, Picture("old", "(0.000,0.000,640.000,480.000)"),
               Picture("new", "(0.000,0.000,640.000,480.000)", "0.500"), kSoundStep, kEnd,
               kSoundEnd, "release old", "release new"}},
    {5, 1000, {kBegin, Picture("old", "(0.000,0.000,640.000,480.000)"),
               Picture("new", "(640.000,0.000,640.000,480.000)"), kInterfaces, kSoundStep, kEnd,
               kBegin, Picture("old", "(-320.000,0.000,640.000,480.000)"),
               Picture("new", "(320.000,0.000,640.000,480.000)"), kInterfaces, kSoundStep, kEnd,
               kSoundEnd, "release old", "release new"}},
    {6, 1000, {kBegin, Picture("old", "(0.000,0.000,640.000,480.000)"),
               Picture("new", "(-640.000,0.000,640.000,480.000)"), kInterfaces, kSoundStep, kEnd,
               kBegin, Picture("old", "(320.000,0.000,640.000,480.000)"),
               Picture("new", "(-320.000,0.000,640.000,480.000)"), kInterfaces, kSoundStep, kEnd,
               kSoundEnd, "release old", "release new"}},
    // The closing iris: the square 1.2 x 640 = 768 wide at 0, 384 at half,
    // black over what it leaves uncovered; a cleared frame at the end.
    {8, 1000, {kBegin, kUpdate, kPaint,
               "sprite mask src (0,0,256,256) dst (-64.000,-144.000,768.000,768.000) alpha 1.000 tint 16777215",
               kEnd,
               kBegin, kUpdate, kPaint,
               "sprite mask src (0,0,256,256) dst (128.000,48.000,384.000,384.000) alpha 1.000 tint 16777215",
               Black("(0,0,640,48)", "1.000"), Black("(0,431,640,49)", "1.000"), Black("(0,0,128,480)", "1.000"),
               Black("(511,0,129,480)", "1.000"), kEnd,
               kBegin, kEnd, "release mask", kSoundEnd, "release old", "release new"}},
    // The opening iris starts with a square of side 0: the four fills cover
    // the whole surface.
    {9, 1000, {kBegin, kUpdate, kPaint,
               "sprite mask src (0,0,256,256) dst (320.000,240.000,0.000,0.000) alpha 1.000 tint 16777215",
               Black("(0,0,640,240)", "1.000"), Black("(0,239,640,241)", "1.000"), Black("(0,0,320,480)", "1.000"),
               Black("(319,0,321,480)", "1.000"), kEnd,
               kBegin, kUpdate, kPaint,
               "sprite mask src (0,0,256,256) dst (128.000,48.000,384.000,384.000) alpha 1.000 tint 16777215",
               Black("(0,0,640,48)", "1.000"), Black("(0,431,640,49)", "1.000"), Black("(0,0,128,480)", "1.000"),
               Black("(511,0,129,480)", "1.000"), kEnd,
               "release mask", kSoundEnd, "release old", "release new"}},
    // Kinds without a drawing only finish.
    {3, 1000, {kSoundEnd, "release old", "release new"}},
    {7, 1000, {kSoundEnd, "release old", "release new"}},
    {42, 1000, {kSoundEnd, "release old", "release new"}},
    // Without a duration a transition is complete at once: one frame of its
    // finished state, no division by zero.
    {2, 0, {kBegin, kUpdate, kPaint, Black(kFull, "1.000"), kEnd, kBegin, kEnd, kSoundEnd, "release old",
            "release new"}},
    {1, -5, {kBegin, kEnd, kBegin, kUpdate, kPaint, Black(kFull, "1.000"), kEnd,
             kBegin, kUpdate, kPaint, Black(kFull, "0.000"), kEnd, kSoundEnd, "release old", "release new"}},
    {5, 0, {kBegin, Picture("old", "(-640.000,0.000,640.000,480.000)"),
            Picture("new", "(0.000,0.000,640.000,480.000)"), kInterfaces, kSoundStep, kEnd,
            kSoundEnd, "release old", "release new"}},
    {8, 0, {kBegin, kUpdate, kPaint,
            "sprite mask src (0,0,256,256) dst (320.000,240.000,0.000,0.000) alpha 1.000 tint 16777215",
            Black("(0,0,640,240)", "1.000"), Black("(0,239,640,241)", "1.000"), Black("(0,0,320,480)", "1.000"),
            Black("(319,0,321,480)", "1.000"), kEnd,
            kBegin, kEnd, "release mask", kSoundEnd, "release old", "release new"}},
};

}  // namespace

TEST(SceneTransitions, EachKindDrawsItsFramesAndSignalsInOrder) {
  for (const TransitionCase& c : kCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", " + std::to_string(c.durationMs) + " ms");
    TFixedClock clock(5000);
    TTransitionLog renderer(clock, 500);
    renderer.SetCaptureSucceeds(true);
    TSpriteTexture* oldPicture = nullptr;
    TSpriteTexture* newPicture = nullptr;
    ASSERT_TRUE(renderer.CaptureScreenTexture(oldPicture));
    ASSERT_TRUE(renderer.CaptureScreenTexture(newPicture));
    renderer.names = {{oldPicture, "old"}, {newPicture, "new"}};
    TSignalLog sound(renderer.log, "sound");
    TSignalLog game(renderer.log, "game");

    renderer.PlayTransition(c.kind, c.durationMs, oldPicture, newPicture, &sound, &game);
    EXPECT_THAT(renderer.log, ElementsAreArray(c.expected));
  }
}

TEST(SceneTransitions, MissingPicturesAndReceiversAreSkipped) {
  TFixedClock clock;
  TTransitionLog renderer(clock, 600);
  renderer.PlayTransition(5, 1000, nullptr, nullptr, nullptr, nullptr);
  EXPECT_THAT(renderer.log, ElementsAreArray({kBegin, kEnd, kBegin, kEnd}));
}

namespace {

// Time that moves only by frames, as in a scripted session of the player:
// each frame the transition shows moves it on by the step.
class TFrameClock : public TClock {
 public:
  explicit TFrameClock(int stepMs) : stepMs_(stepMs) { previous_ = SetClock(this); }
  ~TFrameClock() override { SetClock(previous_); }
  int64_t ReadCounter() const override { return nowMs_; }
  int64_t CounterFrequency() const override { return 1000; }
  void OnFrameShown() const override {
    ++frames;
    // A transition deaf to the frames would never end: cut it short.
    nowMs_ += frames > 100 ? 1000000 : stepMs_;
  }
  mutable int frames = 0;

 private:
  mutable int64_t nowMs_ = 5000;
  int stepMs_;
  const TClock* previous_;
};

}  // namespace

TEST(SceneTransitions, TimeThatMovesByFramesEndsATransition) {
  TFixedClock unused;
  TTransitionLog renderer(unused, 0);
  TFrameClock clock(250);
  renderer.PlayTransition(kTransitionFadeOut, 1000, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(clock.frames, 4);
}
