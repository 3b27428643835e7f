// The game project's copy and paste of object trees through the desktop
// clipboard: the trees travel as the text of a clipboard project.
#include <string>

#include "kstables/kestrovaneClipboard.h"
#include "kstables/kestrovaneGame.h"
#include "platform/systemClipboard.h"

namespace {

// Closes the clipboard on every way out.
class TOpenClipboard {
 public:
  TOpenClipboard() : clipboard_(TSystemClipboard::Get()), open_(clipboard_.Open()) {}
  ~TOpenClipboard() {
    if (open_) clipboard_.Close();
  }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;

  bool IsOpen() const { return open_; }
  TSystemClipboard* operator->() const { return &clipboard_; }

 private:
  TSystemClipboard& clipboard_;
  bool open_;
};

}  // namespace

bool TKestrovaneGame::CopyObjectsToClipboard(const TObjectList& objects) {
  TOpenClipboard clipboard;
  if (!clipboard.IsOpen()) return false;
  // Emptied first, so a failed copy leaves no stale trees to paste.
  clipboard->SetText(std::string());
  TKestrovaneClipboard trees;
  trees.AddObjects(objects);
  const std::string text = trees.SaveToXmlString();
  return !text.empty() && clipboard->SetText(text);
}

bool TKestrovaneGame::PasteObjectsFromClipboard(const TObjectHandle& parent, int fieldId, TObjectList& pasted) {
  std::string text;
  {
    TOpenClipboard clipboard;
    if (!clipboard.IsOpen() || !clipboard->HasText() || !clipboard->GetText(text)) return false;
  }
  TKestrovaneClipboard trees;
  return trees.ReadFromText(text) && trees.PasteInto(*this, parent, fieldId, pasted);
}
