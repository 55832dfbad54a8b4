/*
 * Forwards counting, equality and hashing to the CFObject behind an untyped reference, with an
 * atomic count so that threads may retain and release concurrently.
 */
#include "core/CFBase.h"

#include "core/CFObject.h"

CFTypeRef CFRetain(CFTypeRef ref) {
  const CFObject* object = CFObj(ref);
  if (object && !object->immortal) object->retainCount.fetch_add(1, std::memory_order_relaxed);
  return ref;
}

void CFRelease(CFTypeRef ref) {
  const CFObject* object = CFObj(ref);
  if (!object || object->immortal) return;
  // fetch_sub returns the count before the decrement, so 1 means the last reference; the ordering
  // makes other threads' earlier writes visible before the delete.
  if (object->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

CFIndex CFGetRetainCount(CFTypeRef ref) {
  const CFObject* object = CFObj(ref);
  return object ? object->retainCount.load(std::memory_order_relaxed) : 0;
}

CFTypeID CFGetTypeID(CFTypeRef ref) { return ref ? CFObj(ref)->typeID : 0; }

bool CFEqual(CFTypeRef ra, CFTypeRef rb) {
  if (ra == rb) return true;
  const CFObject* a = CFObj(ra);
  const CFObject* b = CFObj(rb);
  if (!a || !b || a->typeID != b->typeID) return false;
  return a->Equals(*b);
}

CFHashCode CFHash(CFTypeRef ref) { return ref ? CFObj(ref)->Hash() : 0; }
