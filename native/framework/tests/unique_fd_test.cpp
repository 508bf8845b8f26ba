#include "fw/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosingNowLeavesNothingForTheOwnerToCloseLater) {
  fw::PipeFds pipe;
  ASSERT_EQ(fw::make_pipe(pipe), 0);
  const int number = pipe.read.get();
  EXPECT_EQ(pipe.read.close(), 0);
  EXPECT_FALSE(pipe.read);
  EXPECT_FALSE(is_open(number));

  // The freed number goes to another descriptor at once; the first owner must not take it along.
  ASSERT_EQ(::dup2(pipe.write.get(), number), number);
  const fw::UniqueFd reused(number);
  pipe.read.reset();
  EXPECT_TRUE(is_open(number));
}

TEST(UniqueFd, ClosingNowReportsTheErrorOfTheClose) {
  fw::PipeFds pipe;
  ASSERT_EQ(fw::make_pipe(pipe), 0);
  // Closed behind the owner's back: the owner's own close is the one that fails.
  ASSERT_EQ(::close(pipe.write.get()), 0);
  EXPECT_EQ(pipe.write.close(), EBADF);
  EXPECT_FALSE(pipe.write);
}

}  // namespace
