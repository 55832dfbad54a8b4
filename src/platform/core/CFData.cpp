/*
 * Keeps byte buffers in a vector owned by the object and compares and hashes them by content;
 * creation copies the caller's bytes, and only a buffer made mutable accepts appends.
 */
#include "core/CFData.h"

#include <string_view>
#include <vector>

#include "core/CFObject.h"

struct CFDataObject : CFObject {
  explicit CFDataObject(bool isMutable) : CFObject(kCFTypeIDData), mutableData(isMutable) {}
  bool Equals(const CFObject& other) const override { return bytes == static_cast<const CFDataObject&>(other).bytes; }
  CFHashCode Hash() const override {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  const bool mutableData;
  std::vector<std::uint8_t> bytes;
};

CFTypeID CFDataGetTypeID() { return kCFTypeIDData; }

CFDataRef CFDataCreate(const std::uint8_t* bytes, CFIndex length) {
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  auto* d = new CFDataObject(false);
  // A null pointer gets here only with length 0, where the empty range gives an empty object.
  d->bytes.assign(bytes, bytes + length);
  return d;
}

// The capacity is ignored; the buffer grows with each append.
CFMutableDataRef CFDataCreateMutable(CFIndex) { return new CFDataObject(true); }

CFIndex CFDataGetLength(CFDataRef data) {
  const auto* d = CFCast<CFDataObject>(data, kCFTypeIDData);
  return d ? CFIndex(d->bytes.size()) : 0;
}

const std::uint8_t* CFDataGetBytePtr(CFDataRef data) {
  const auto* d = CFCast<CFDataObject>(data, kCFTypeIDData);
  // Tested explicitly because data() of an empty vector may be non-null.
  return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

void CFDataAppendBytes(CFMutableDataRef data, const std::uint8_t* bytes, CFIndex length) {
  if (!data || data->typeID != kCFTypeIDData || !data->mutableData || !bytes || length <= 0) return;
  data->bytes.insert(data->bytes.end(), bytes, bytes + length);
}
