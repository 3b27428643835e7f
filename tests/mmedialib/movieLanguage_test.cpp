// Matching of track language tags against the game's language.
#include "mmedialib/movieLanguage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(MovieLanguage, CodesOfOneLanguageMatchInAnyForm) {
  struct Case {
    std::string wanted;
    std::string tag;
    bool match;
  };
  const std::vector<Case> cases = {
      {"deu", "deu", true}, {"ger", "deu", true}, {"de", "deu", true}, {"deu", "ger", true},
      {"fra", "fre", true}, {"fr", "fre", true},  {"eng", "en", true},  {"zh", "chi", true},
      {"eng", "deu", false},
      {"DEU", "deu", false},  // codes are compared exactly
      {"xyz", "xyz", true},   // a code of no row stays itself
      {"xyz", "eng", false},
      {"", "eng", false},     // no language wanted, no match
      {"eng", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanguageCodesMatch(c.wanted, c.tag), c.match) << c.wanted << " / " << c.tag;
}

TEST(MovieLanguage, CodesNameTheirLanguage) {
  EXPECT_EQ(LanguageOfCode("ger"), "German");
  EXPECT_EQ(LanguageOfCode("nl"), "Dutch; Flemish");
  EXPECT_EQ(LanguageOfCode("qqq"), "qqq");
}
