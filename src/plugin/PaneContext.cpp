#include "plugin/PaneContext.h"

void AddControlToEncodeArray(PaneContext* context, OSType signature, std::int32_t id, CFMutableArrayRef array) {
  if (!context || !array) return;
  auto entry = std::make_unique<ControlID>();
  entry->signature = signature;
  entry->id = id;
  CFArrayAppendValue(array, entry.get());
  context->encodeEntries.push_back(std::move(entry));
}

void ReleaseEncodeArray(PaneContext* context) {
  // The array goes first: it must never outlive the records it points at.
  context->encodeArray.reset();
  context->encodeEntries.clear();
}
