// The scripted session of tests: timed input events, captures and the
// manual clock.
#include "ksplayer/main/inputFeed.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "baselib/log.h"
#include "baselib/random.h"
#include "ksplayer/main/frameCapture.h"
#include "ksplayer/main/mouseInput.h"
#include "ksplayer/main/scriptedInput.h"

namespace {

// Seeds the game's random generator when KSPLAYER_FRAME_MS is set but KSPLAYER_SEED is not.
constexpr uint32_t kDefaultSeed = 1;

// There is one per process, reached through Session(), so the clock handed to SetClock lives to
// the end of the run. frameMs 0 means real time, and AdvanceSessionClock then does nothing.
struct TSession {
  TSteppedClock clock;
  int frameMs = 0;
};

TSession& Session() {
  static TSession session;
  return session;
}

// 0 marks an unknown name; AddLine rejects press and release lines that carry one.
int ButtonOf(const std::string& name) {
  if (name == "left") return kMouseLeft;
  if (name == "right") return kMouseRight;
  if (name == "middle") return kMouseMiddle;
  return 0;
}

// The window position the main loop turns back into this game position.
int ToWindow(int game, int viewOffset, int viewExtent, int gameExtent) {
  // Without a game extent there is no scale, only the offset. With viewOffset 80, viewExtent 1280
  // and gameExtent 640, game 321 gives 80 + ceil(642) = 722; the product is taken in double so it
  // cannot overflow int.
  if (gameExtent <= 0) return viewOffset + game;
  return viewOffset + static_cast<int>(std::ceil(static_cast<double>(game) * viewExtent / gameExtent));
}

SDL_Event ButtonEvent(Uint32 type, int button) {
  SDL_Event event{};
  event.type = type;
  event.button.button = static_cast<Uint8>(button);
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  // The feed's own mouse id lets IsFeedPointerEvent tell these events from the window system's.
  event.button.which = TInputFeed::kFeedMouseId;
  return event;
}

}  // namespace

bool TInputFeed::IsFeedPointerEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: return event.motion.which == kFeedMouseId;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.which == kFeedMouseId;
    case SDL_MOUSEWHEEL: return event.wheel.which == kFeedMouseId;
    // Keys, text, window and quit events always pass; only pointer events are sorted by mouse id.
    default: return true;
  }
}

std::unique_ptr<TInputFeed> TInputFeed::FromEnvironment() {
  const char* file = std::getenv("KSPLAYER_INPUT_FEED");
  // An empty value counts as unset.
  if (!file || !*file) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LOG_ERR("Cannot read the input feed '%s'", file);
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return FromText(text.str());
}

std::unique_ptr<TInputFeed> TInputFeed::FromText(const std::string& script) {
  auto feed = std::make_unique<TInputFeed>();
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    // Everything after '#' is dropped first, so a text command cannot type '#'. Lines left blank,
    // or holding only spaces, tabs and carriage returns, are skipped without a warning. A feed is
    // returned even when no line could be read.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (!feed->AddLine(line)) LOG_WARN("Input feed: cannot read the line '%s'", line.c_str());
  }
  return feed;
}

bool TInputFeed::AddLine(const std::string& line) {
  std::istringstream words(line);
  int frame = 0;
  TCommand command;
  // The frame number comes first and must be at least 1. Words after the expected arguments are
  // not checked, so "13 press left now" is accepted.
  if (!(words >> frame >> command.verb) || frame <= 0) return false;
  if (command.verb == "move") {
    if (!(words >> command.position.x >> command.position.y)) return false;
  } else if (command.verb == "press" || command.verb == "release") {
    if (!(words >> command.argument) || ButtonOf(command.argument) == 0) return false;
  } else if (command.verb == "wheel") {
    if (!(words >> command.argument) || (command.argument != "up" && command.argument != "down")) return false;
  } else if (command.verb == "key" || command.verb == "capture") {
    if (!(words >> command.argument)) return false;
  } else if (command.verb == "text") {
    // text takes the rest of the line, with leading blanks skipped, so it may hold spaces.
    std::getline(words >> std::ws, command.argument);
    if (command.argument.empty()) return false;
  } else if (command.verb != "quit") {
    return false;
  }
  // Several lines for one frame are kept in script order, whatever order the frames come in.
  commands_[frame].push_back(command);
  return true;
}

std::vector<SDL_Event> TInputFeed::EventsOf(int frame, const TRect& viewport, const TSize& gameSize) const {
  std::vector<SDL_Event> events;
  auto found = commands_.find(frame);
  if (found == commands_.end()) return events;
  for (const TCommand& command : found->second) {
    if (command.verb == "move") {
      SDL_Event event{};
      event.type = SDL_MOUSEMOTION;
      // The conversion happens when the events are made, so the letterbox of the frame being
      // played is used.
      event.motion.x = ToWindow(command.position.x, viewport.x, viewport.width, gameSize.width);
      event.motion.y = ToWindow(command.position.y, viewport.y, viewport.height, gameSize.height);
      event.motion.which = kFeedMouseId;
      events.push_back(event);
    } else if (command.verb == "press") {
      events.push_back(ButtonEvent(SDL_MOUSEBUTTONDOWN, ButtonOf(command.argument)));
    } else if (command.verb == "release") {
      events.push_back(ButtonEvent(SDL_MOUSEBUTTONUP, ButtonOf(command.argument)));
    } else if (command.verb == "wheel") {
      SDL_Event event{};
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = command.argument == "up" ? 1 : -1;
      event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      event.wheel.which = kFeedMouseId;
      events.push_back(event);
    } else if (command.verb == "key" || command.verb == "text") {
      // Key and text commands go through ParseScriptedInput, text with its "text:" prefix. Capture
      // commands make no event here; CapturesOf answers them.
      const std::string item = command.verb == "text" ? "text:" + command.argument : command.argument;
      for (const SDL_Event& event : ParseScriptedInput(item)) events.push_back(event);
    } else if (command.verb == "quit") {
      SDL_Event event{};
      event.type = SDL_QUIT;
      events.push_back(event);
    }
  }
  return events;
}

std::vector<std::string> TInputFeed::CapturesOf(int frame) const {
  std::vector<std::string> files;
  auto found = commands_.find(frame);
  if (found == commands_.end()) return files;
  for (const TCommand& command : found->second)
    if (command.verb == "capture") files.push_back(command.argument);
  return files;
}

void TInputFeed::BeforeFrame(int frame, const TRect& viewport, const TSize& gameSize) {
  frame_ = frame;
  // The event is copied because SDL_PushEvent takes a non-const pointer. frame_ is kept for
  // OnFramePainted, which must follow for the same frame.
  for (SDL_Event event : EventsOf(frame, viewport, gameSize)) SDL_PushEvent(&event);
}

void TInputFeed::OnFramePainted() {
  for (const std::string& file : CapturesOf(frame_)) {
    // A capture made for frame 1 writes on its first call, since count_ goes from 0 to 1. A file
    // named twice at one frame is written twice.
    TFrameCapture capture(file, 1);
    capture.OnFramePainted();
  }
}

int InstallSessionClock() {
  const char* frameMs = std::getenv("KSPLAYER_FRAME_MS");
  const int ms = frameMs ? std::atoi(frameMs) : 0;
  // A missing or non-numeric value (atoi gives 0) keeps real time and leaves the random generator
  // unseeded.
  if (ms <= 0) return 0;
  TSession& session = Session();
  session.frameMs = ms;
  session.clock.SetFrameMs(ms);
  SetClock(&session.clock);
  const char* seed = std::getenv("KSPLAYER_SEED");
  // A non-numeric KSPLAYER_SEED seeds with 0, since strtoul then gives 0.
  GameRandom().Seed(seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : kDefaultSeed);
  return ms;
}

void AdvanceSessionClock() {
  TSession& session = Session();
  if (session.frameMs > 0) session.clock.Advance(session.frameMs);
}
