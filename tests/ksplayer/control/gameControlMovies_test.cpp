// Cut-scene movies through the game control: movies switched off, and the
// game's sounds around a movie by its kind, also when the movie cannot play.
#include <gtest/gtest.h>

#include "testGame.h"

namespace {

class GameControlMovies : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run.Load(game.Write())); }
  TTestGame game;
  TGameControlRun run;
};

TEST_F(GameControlMovies, SwitchedOffMoviesPlayNothing) {
  run.control->EnableMovies(false);
  EXPECT_FALSE(run.control->PlayMovie("intro.ogv", true, 3));
  EXPECT_FALSE(run.control->IsMoviePlaying());
  EXPECT_TRUE(run.sound->calls.empty());
  run.control->EnableMovies(true);
  EXPECT_FALSE(run.control->PlayMovie("", true, 3));
  EXPECT_FALSE(run.control->IsMoviePlaying());
}

TEST_F(GameControlMovies, SoundsArePausedStoppedOrResumedByTheKind) {
  struct TCase {
    int kind;
    std::vector<std::string> calls;
  };
  const std::vector<TCase> cases = {{0, {"pause all"}},
                                    {1, {"pause all", "resume all"}},
                                    {2, {}},
                                    {3, {"stop all"}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.kind);
    run.sound->Clear();
    // A movie that is not there: refused, but the pass that ends it still
    // gives the sounds back as the kind says.
    EXPECT_FALSE(run.control->PlayMovie(game.project.Dir() / "missing.ogv", false, c.kind));
    EXPECT_TRUE(run.control->IsMoviePlaying());
    EXPECT_FALSE(run.control->UpdateMovie());
    EXPECT_FALSE(run.control->IsMoviePlaying());
    std::vector<std::string> quieting;
    for (const std::string& call : run.sound->calls)
      if (call == "pause all" || call == "resume all" || call == "stop all") quieting.push_back(call);
    EXPECT_EQ(quieting, c.calls);
  }
}

}  // namespace
