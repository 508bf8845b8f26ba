#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "fw/store.h"
#include "fw/testing/scratch_folder.h"
#include "fw/unique_fd.h"
#include "store_test_support.h"

namespace {

using namespace store_test;
using nlohmann::json;

// Runs in the forked child until it is killed: several threads change the store and write it
// as fast as they can, with values large enough that a kill often lands mid-write.
// Tells the parent through `ready` once its first write is in place.
[[noreturn]] void write_until_killed(const fs::path& file, int ready) {
  fw::StoreOptions options;
  options.autosave.reset();  // the child has no autosave thread after fork(); it saves itself
  auto store = fw::Store::open(file, options);
  if (!store) ::_exit(2);
  auto counter = (*store)->get("counter").value_or(0).get<std::int64_t>();
  auto writer = [&](int id) {
    const std::string filler(static_cast<std::size_t>(64 * 1024 + 997 * id),
                             static_cast<char>('a' + id));
    for (;;) {
      (*store)->set("filler-" + std::to_string(id), filler);
      // Only one thread counts, so the stored counter only ever grows.
      if (id == 0) (*store)->set("counter", ++counter);
      (void)(*store)->save();
    }
  };
  (*store)->set("counter", ++counter);
  if (!(*store)->save() || ::write(ready, "1", 1) != 1) ::_exit(3);
  std::jthread a(writer, 1), b(writer, 2);
  writer(0);
  ::_exit(0);
}

TEST(StoreCrash, KillingAWriterNeverLeavesAnUnreadableFile) {
  const fw::testing::ScratchFolder folder("store-crash");
  const auto file = folder / "data.bin";
  std::mt19937 random(std::random_device{}());
  std::int64_t last_counter = 0;

  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    fw::PipeFds ready;
    ASSERT_EQ(fw::make_pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) write_until_killed(file, ready.write.get());
    ready.write.reset();

    char byte = 0;
    const bool started = ::read(ready.read.get(), &byte, 1) == 1;
    ready.read.reset();
    // Saves take a few milliseconds each; the kill lands anywhere among them.
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started && WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

    const auto content = read_json(file);
    ASSERT_TRUE(content.is_object())
        << "unreadable after a kill: " << read_file(file).size() << " bytes";
    // Every completed write stays: the file holds at least this round's first one, and never
    // goes back to an older state.
    const auto counter = content.value("counter", std::int64_t{0});
    EXPECT_GT(counter, last_counter);
    last_counter = counter;
  }

  // Whatever the kills left behind, the next start opens the file as it is.
  LogCapture log;
  auto reopened = fw::Store::open(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ((*reopened)->get("counter"), json(last_counter));
  EXPECT_TRUE(log.records().empty());
}

}  // namespace
