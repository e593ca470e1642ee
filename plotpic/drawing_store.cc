// The drawing store: see drawing_store.h.
#include "plotpic/drawing_store.h"

namespace hpgl::plotpic {

// Keeps pen changes by entry number: setPenChange grows the list with zero entries, penChange
// reads zero outside it, and closePenChanges ends it after reading.
DrawingStore::DrawingStore() : penChanges_(2, PenChange{0, 0}) { penChanges_[1].pen = 1; }

void DrawingStore::setPenChange(long entry, const PenChange& change) {
  auto index = static_cast<std::size_t>(entry);
  if (penChanges_.size() <= index) penChanges_.resize(index + 1, PenChange{0, 0});
  penChanges_[index] = change;
}

PenChange DrawingStore::penChange(long entry) const {
  auto index = static_cast<std::size_t>(entry);
  if (entry < 1 || index >= penChanges_.size()) return PenChange{0, 0};
  return penChanges_[index];
}

void DrawingStore::closePenChanges() {
  if (penChangeCount <= 0) return;
  // Index 0 and the ending entry add two: a count of 3 leaves indices 0 to 4.
  penChanges_.resize(static_cast<std::size_t>(penChangeCount) + 2, PenChange{0, 0});
  penChanges_.back() = PenChange{0, 0};
}

}  // namespace hpgl::plotpic
