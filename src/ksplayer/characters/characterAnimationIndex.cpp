// Which of an outfit's walk, talk or standing animations plays for a
// direction: the game's script hook "getCharacterAnimationIndex" may choose;
// otherwise the animation whose direction is nearest, with ties going to the
// smaller direction (and, past the last direction, around to the first), and
// CharacterAnimIndex picking among animations of one direction.
#include <string>
#include <vector>

#include "kscommon/scripting/argValue.h"
#include "kscommon/scripting/scriptServices.h"
#include "ksplayer/characters/characterGame.h"
#include "kstables/character.h"
#include "kstables/gameXmlNames.h"

using namespace xmlname;

namespace {

std::string animationIndexHook;

// The run of equal directions that begins at index first.
void RunFrom(const std::vector<int>& list, size_t first, size_t& start, size_t& length) {
  start = first;
  length = 1;
  while (first + length < list.size() && list[first + length] == list[first]) ++length;
}

// The run of equal directions that ends at index last.
void RunTo(const std::vector<int>& list, size_t last, size_t& start, size_t& length) {
  start = last;
  while (start > 0 && list[start - 1] == list[last]) --start;
  length = last - start + 1;
}

}  // namespace

void TGCharacter::SetAnimationIndexHook(const std::string& name) { animationIndexHook = name; }

std::string TGCharacter::GetAnimationIndexHook() { return animationIndexHook; }

int TGCharacter::GetAnimationIndex(int angle, int animationState) {
  const int state = animationState == 0 ? handle_.GetInt(CharacterAnimState) : animationState;
  if (!animationIndexHook.empty()) {
    std::vector<TArgValue> arguments(3);
    arguments[0].SetLink(handle_);
    arguments[1].SetInt(state);
    arguments[2].SetInt(angle);
    std::vector<TArgValue> results(1);
    results[0].SetKind(kArgInt);
    if (LuaExecuteFunction(animationIndexHook, arguments, results) && results[0].GetInt() != -1)
      return results[0].GetInt();
  }

  const std::vector<int>& list =
      state == eTalkAnim ? talkDirections_ : state == eStandingAnim ? standingDirections_ : walkDirections_;
  const size_t n = list.size();
  if (n == 0) return -1;
  int pick = handle_.GetInt(CharacterAnimIndex);
  if (pick < 0) pick = 0;

  size_t found = n;
  for (size_t i = 0; i < n; ++i) {
    if (list[i] > angle) {
      found = i;
      break;
    }
  }
  // Differences in 64 bits: directions come from the game file.
  size_t start = 0;
  size_t length = 1;
  if (found == n) {
    // Every direction is at most the angle: down to the last or around to
    // the first; ties go around.
    const int64_t down = int64_t{angle} - list[n - 1];
    const int64_t up = int64_t{list[0]} + 360 - angle;
    if (down < up)
      RunTo(list, n - 1, start, length);
    else
      RunFrom(list, 0, start, length);
  } else {
    const int64_t up = int64_t{list[found]} - angle;
    const int64_t down = found > 0 ? int64_t{angle} - list[found - 1] : int64_t{angle} - list[n - 1] + 360;
    if (up < down)
      RunFrom(list, found, start, length);
    else
      RunTo(list, found > 0 ? found - 1 : n - 1, start, length);
  }
  return static_cast<int>(start) + (static_cast<size_t>(pick) < length ? pick : 0);
}
