// A batch of saves for one scope: begun on construction and ended when the scope is left, by a
// return or an exception as well, so no path leaves the saves held back for good. End() ends it
// early and answers as the store's own End does; after it the guard does nothing.
#pragma once

template <void (*BeginBatch)(), bool (*EndBatch)()>
class ScopedBatch {
 public:
  ScopedBatch() { BeginBatch(); }
  ~ScopedBatch() {
    // A save that fails here stays pending, as after a failed End, for the next one.
    try {
      End();
    } catch (...) {
    }
  }
  ScopedBatch(const ScopedBatch&) = delete;
  ScopedBatch& operator=(const ScopedBatch&) = delete;
  bool End() {
    if (!open_) return true;
    open_ = false;
    return EndBatch();
  }

 private:
  bool open_ = true;
};
