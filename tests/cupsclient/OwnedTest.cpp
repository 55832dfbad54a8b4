// What a C library hands out is released once, on every way out of its scope, and a descriptor
// closed early keeps the errno its caller is about to report.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <utility>

#include "Owned.h"

namespace {

// F_GETFD only reads the descriptor's flags, so the check changes nothing. A closed number can be
// handed out again by the next open, so each check for a closed descriptor must come before
// another open.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhereverItsOwnershipEnds) {
  int fd = -1;
  {
    const UniqueFd owned(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    fd = owned.get();
    ASSERT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd)) << "closed at the end of its scope";

  UniqueFd first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  fd = first.get();
  // The move must leave first empty: both objects end in the same scope, and two owners would
  // close one number twice.
  UniqueFd second(std::move(first));
  EXPECT_FALSE(first.valid());
  EXPECT_EQ(second.get(), fd);
  UniqueFd third;
  third = std::move(second);
  EXPECT_TRUE(IsOpen(fd)) << "a move hands it on, never closes it";
  EXPECT_TRUE(third.Close());
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_TRUE(third.Close()) << "nothing left to close";

  UniqueFd kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  fd = kept.release();
  EXPECT_TRUE(IsOpen(fd)) << "released: the caller owns it";
  ::close(fd);
}

TEST(UniqueFd, AnEarlyCloseKeepsTheErrnoBeingReported) {
  UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // Set after the open, which may change errno itself, so that only reset() stands between this
  // value and the check.
  errno = ENOSPC;
  fd.reset();
  EXPECT_EQ(errno, ENOSPC);
}

// The release function is a template argument and a plain function, so it has nowhere to keep a
// count but a global, which the test sets back before use.
int released = 0;
void CountRelease(int* item) {
  ++released;
  delete item;
}
// No array has -1 items, so this value still standing means that the release function was not
// called, not even with a count of 0.
int releasedItems = -1;
void CountArrayRelease(int count, int* items) {
  releasedItems = count;
  delete[] items;
}

TEST(Owned, ReleasesWhatItHoldsAndNothingElse) {
  released = 0;
  { const Owned<int, CountRelease> owned(new int(1)); }
  { const Owned<int, CountRelease> none; }
  EXPECT_EQ(released, 1) << "an empty one releases nothing";

  releasedItems = -1;
  { const OwnedArray<int, CountArrayRelease> items(3, new int[3]); }
  EXPECT_EQ(releasedItems, 3) << "released with its count";
  releasedItems = -1;
  { const OwnedArray<int, CountArrayRelease> none(0, nullptr); }
  EXPECT_EQ(releasedItems, -1);
}

}  // namespace
