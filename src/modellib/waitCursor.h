// The window system's wait pointer while a model loads or reads; the arrow
// comes back when the object goes, on every way out of the operation.
#pragma once

struct SDL_Cursor;

class TWaitCursor {
 public:
  TWaitCursor();
  ~TWaitCursor();
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  SDL_Cursor* wait_ = nullptr;
};
