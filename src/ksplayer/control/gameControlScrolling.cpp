// The view of the shown scene moving with the game: the smooth scroll to the
// point the game sets, the scroll character followed when it nears the
// view's border, and the jump that centres the view on the character. The
// arithmetic is viewScrolling.h's; here are its inputs and where the results
// go.
#include "ksplayer/characters/characterGame.h"
#include "ksplayer/control/gameControlEvth.h"
#include "ksplayer/control/viewScrolling.h"
#include "ksplayer/scenes/sceneEvth.h"
#include "kstables/gameXmlNames.h"
#include "kstables/kestrovaneGame.h"

using namespace xmlname;

namespace {

// Copies the scene's float scroll position and its content and view sizes into the one struct that
// every viewScrolling.h call takes. It is built fresh on each call, so it reflects the scroll at
// that moment.
TScrollView ViewOf(const THScene& scene) {
  TScrollView view;
  scene.GetScrollPositionF(view.x, view.y);
  view.contentWidth = scene.GetWidth();
  view.contentHeight = scene.GetHeight();
  view.viewWidth = scene.GetViewSize().width;
  view.viewHeight = scene.GetViewSize().height;
  return view;
}

// Gathers what the follow and centre arithmetic needs of a character: its position, its draw
// rectangle, the direction stored on its object, and whether it is moving.
TScrollCharacter ScrollInputOf(TGCharacter& character) {
  TScrollCharacter input;
  input.position = character.GetPosition();
  input.drawRect = character.GetDrawRect();
  input.direction = character.GetHandle().GetInt(CharacterDirection);
  input.moving = character.IsMoving();
  return input;
}

}  // namespace

// Yields the game's scroll character only while a scene shows with no menu over it and the
// character stands in the game's current scene; callers take null as "do nothing".
TGCharacter* THGameControl::ScrollCharacterInShownScene() {
  if (!game_ || !scene_ || scene_->IsInMenu()) return nullptr;
  const TObjectHandle gameObject = game_->GetGameObject();
  TGCharacter* character = FindCharacter(gameObject.GetLink(GameScrollCharacter));
  if (!character || !(character->GetHandle().GetLink(CharacterScene) == gameObject.GetLink(GameCurrentScene)))
    return nullptr;
  return character;
}

// Runs once a frame and returns whether the view moved. The step length grows with the time since
// the last call, so the stopwatch is restarted on every way out.
bool THGameControl::UpdateScrolling() {
  TObjectHandle gameObject = game_ ? game_->GetGameObject() : TObjectHandle();
  const bool scrollTo = !gameObject.IsEmpty() && gameObject.GetBool(GameScrollTo);
  const bool currentInShownScene = !CharacterInShownScene().IsEmpty();
  TGCharacter* character = FindCharacter(gameObject.GetLink(GameScrollCharacter));
  // While nothing should scroll, the restart keeps the idle time from turning into one large jump
  // when scrolling resumes.
  if (gameObject.IsEmpty() || !scene_ || scene_->IsInMenu() || !character || scene_->IsFading() ||
      !(scrollTo || (!IsCursorAtBorder() && currentInShownScene))) {
    scrollStopwatch_.Restart();
    return false;
  }
  const TScrollView view = ViewOf(*scene_);
  const double step = ScrollStepSize(scrollStopwatch_.Elapsed(), GetScrollSpeed());
  bool moved = false;
  // A scroll to a point set by the game takes priority over following the character.
  if (scrollTo) {
    const TScrollToStep next = StepScrollTo(view, gameObject.GetPoint(GameScrollToPoint), step);
    scene_->SetScrollX(static_cast<float>(next.x));
    scene_->SetScrollY(static_cast<float>(next.y));
    moved = next.movedX || next.movedY;
    // When the step moves neither axis, the point is reached. GameScrollTo is cleared and edge
    // scrolling goes back to the scene's own setting, which RestoreGameState turns off while
    // GameScrollTo is set.
    if (!moved) {
      gameObject.SetBool(GameScrollTo, false, kWriteOnChange);
      scene_->SetEdgeScrollEnabled(gameObject.GetLink(GameCurrentScene).GetBool(SceneScrollOnEdges));
    }
  } else if (gameObject.GetBool(GameScrollCenterCharacter)) {
    const TScrollCharacter input = ScrollInputOf(*character);
    // The follow directions live on the game object, so they carry from frame to frame and into a
    // savegame.
    int horizontal = gameObject.GetInt(GameScrollDirectionHorizontal);
    int vertical = gameObject.GetInt(GameScrollDirectionVertical);
    UpdateFollowDirections(view, input, gameObject.GetInt(GameHorizontalScrollDistance),
                           gameObject.GetInt(GameVerticalScrollDistance), horizontal, vertical);
    double x = view.x, y = view.y;
    moved = StepFollowDirections(view, input, step, horizontal, vertical, x, y);
    scene_->SetScrollX(static_cast<float>(x));
    scene_->SetScrollY(static_cast<float>(y));
    gameObject.SetInt(GameScrollDirectionHorizontal, horizontal, kWriteOnChange);
    gameObject.SetInt(GameScrollDirectionVertical, vertical, kWriteOnChange);
  }
  // RestoreGameState scrolls the scene back to this stored point after a load.
  gameObject.SetPoint(GameScrollPosition, scene_->GetScrollPosition(), kWriteOnChange);
  scrollStopwatch_.Restart();
  return moved;
}

// Starts following only for the scroll character in the shown scene, and only while centring on it
// is enabled. Any other character, or no scene, changes nothing.
void THGameControl::FollowScrollCharacter(const TObjectHandle& character) {
  TGCharacter* follow = ScrollCharacterInShownScene();
  if (!follow || !(follow->GetHandle() == character)) return;
  TObjectHandle gameObject = game_->GetGameObject();
  if (!gameObject.GetBool(GameScrollCenterCharacter)) return;
  int horizontal = gameObject.GetInt(GameScrollDirectionHorizontal);
  int vertical = gameObject.GetInt(GameScrollDirectionVertical);
  StartFollowDirections(ViewOf(*scene_), ScrollInputOf(*follow), gameObject.GetInt(GameHorizontalScrollDistance),
                        gameObject.GetInt(GameVerticalScrollDistance), horizontal, vertical);
  gameObject.SetInt(GameScrollDirectionHorizontal, horizontal, kWriteOnChange);
  gameObject.SetInt(GameScrollDirectionVertical, vertical, kWriteOnChange);
}

void THGameControl::CenterOnCharacter() {
  if (!scene_ || !currentCharacter_ || CharacterInShownScene().IsEmpty()) return;
  if (currentCharacter_->GetPosition() == TPoint{-1, -1}) return;
  const TPoint centred = CenteredScrollPosition(ViewOf(*scene_), ScrollInputOf(*currentCharacter_));
  scene_->SetScrollX(static_cast<float>(centred.x));
  scene_->SetScrollY(static_cast<float>(centred.y));
  TObjectHandle gameObject = game_->GetGameObject();
  // After the jump, both directions are reset so the next UpdateScrolling does not continue a
  // direction set before it.
  gameObject.SetInt(GameScrollDirectionHorizontal, kScrollNone, kWriteOnChange);
  gameObject.SetInt(GameScrollDirectionVertical, kScrollNone, kWriteOnChange);
  gameObject.SetPoint(GameScrollPosition, scene_->GetScrollPosition(), kWriteOnChange);
}
