// The one place where the default container passwords are defined. Our own
// game files, savegames and movies are written with these values.
#include "baselib/containerPasswords.h"

namespace {

// 14 characters of mixed-case letters and one digit.
constexpr const char* kDefaultGameData = "TrvQmelKoSpaN4";
// 13 characters of upper-case letters and two digits.
constexpr const char* kDefaultSavegame = "SKRVLSAVE47GM";
// 10 characters of upper-case letters and one digit.
constexpr const char* kDefaultMovie = "KMVFILMX8Q";

struct Passwords {
  std::string gameData = kDefaultGameData;
  std::string savegame = kDefaultSavegame;
  std::string movie = kDefaultMovie;
};

Passwords& Current() {
  static Passwords passwords;
  return passwords;
}

}  // namespace

namespace TContainerPasswords {

const std::string& GameData() { return Current().gameData; }
const std::string& Savegame() { return Current().savegame; }
const std::string& Movie() { return Current().movie; }
void SetGameData(std::string password) { Current().gameData = std::move(password); }
void SetSavegame(std::string password) { Current().savegame = std::move(password); }
void SetMovie(std::string password) { Current().movie = std::move(password); }
void ResetToDefaults() { Current() = Passwords{}; }

}  // namespace TContainerPasswords
