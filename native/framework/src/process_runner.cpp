// Tool runs from the main loop, queued for a limited number of slots. Nothing here waits: a
// child's end arrives through its watch, so a batch of long runs holds no thread at all, and
// blocking commands on the worker pool never queue behind it. The runner knows every run by its
// owner and id until it ends, so a window that goes takes its runs along, queued or running.
#include <signal.h>

#include <algorithm>
#include <map>
#include <thread>

#include "fw/guard.h"
#include "fw/process.h"

namespace fw::process {

struct Runner::State : std::enable_shared_from_this<State> {
  // Held by a run while it has its slots; gives them back exactly once.
  class Lease {
   public:
    Lease(std::shared_ptr<State> state, unsigned cost) : state_(std::move(state)), cost_(cost) {}
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { release(); }
    void release() {
      if (!state_) return;
      auto state = std::move(state_);
      state->busy -= cost_;
      state->admit_waiting();
    }

   private:
    std::shared_ptr<State> state_;
    unsigned cost_;
  };
  using Start = std::function<void(std::shared_ptr<Lease>)>;
  struct Waiting {
    unsigned cost;
    RunTag tag;
    Start start;
    // Answers the caller of a run cancelled before it started.
    std::function<void()> cancelled;
  };
  struct Running {
    RunTag tag;
    std::shared_ptr<ChildControl> control;
  };

  explicit State(unsigned count) : slots(std::max(count, 1u)) {}

  void admit(unsigned cost, RunTag tag, Start start, std::function<void()> cancelled) {
    if (stopped) return;
    cost = std::min(cost, slots);
    if (cost == 0) {
      start(nullptr);
      return;
    }
    queue.push_back(Waiting{cost, std::move(tag), std::move(start), std::move(cancelled)});
    admit_waiting();
  }

  // In order of arrival: a costly run at the front is not overtaken by cheaper ones behind it.
  void admit_waiting() {
    if (admitting || stopped) return;  // a start that ends at once lands here again
    // A start may drop the runner's last owner; the state lives until the loop is done.
    const auto self = shared_from_this();
    admitting = true;
    while (!queue.empty() && busy + queue.front().cost <= slots) {
      auto next = std::move(queue.front());
      queue.pop_front();
      // A start that throws is one failed run: its lease gives its slots back, and neither the
      // runs behind it nor the child whose end let it in are held up by it.
      run_guarded("Starting a process", [&] {
        auto lease = std::make_shared<Lease>(self, next.cost);
        busy += next.cost;
        next.start(std::move(lease));
      });
    }
    admitting = false;
  }

  // Cancels every run `chosen` picks; the number of runs it found.
  template <class Chosen>
  std::size_t cancel_where(Chosen chosen) {
    std::vector<std::function<void()>> answers;
    for (auto it = queue.begin(); it != queue.end();) {
      if (!chosen(it->tag)) {
        ++it;
        continue;
      }
      answers.push_back(std::move(it->cancelled));
      it = queue.erase(it);
    }
    std::size_t found = answers.size();
    // Killing ends nothing at once: every entry stays until its child's end is seen.
    for (auto& [serial, run] : running) {
      if (!chosen(run.tag) || run.control->ended()) continue;
      run.control->stop(Stop::Cancelled);
      ++found;
    }
    // Answered once the queue is consistent: an answer may start new runs.
    const auto self = shared_from_this();
    for (auto& answer : answers) {
      if (answer) run_guarded("Answering a cancelled run", answer);
    }
    admit_waiting();
    return found;
  }

  unsigned slots;
  Cost cost_of;
  LimitsOf limits_of;
  unsigned busy = 0;
  bool admitting = false;
  bool stopped = false;
  std::deque<Waiting> queue;
  std::uint64_t next_serial = 1;
  std::map<std::uint64_t, Running> running;
};

Runner::Runner() : Runner(std::thread::hardware_concurrency()) {}

Runner::Runner(unsigned slots) : state_(std::make_shared<State>(slots)) {}

Runner::~Runner() {
  stop();
}

void Runner::stop() {
  // Runs still waiting never start; their callers' callbacks go with them.
  state_->stopped = true;
  auto dropped = std::move(state_->queue);
  state_->queue.clear();
  for (auto& [serial, run] : state_->running) run.control->stop(Stop::Cancelled);
}

void Runner::cancel_owner(const std::string& owner) {
  state_->cancel_where([&](const RunTag& tag) { return tag.owner == owner; });
}

bool Runner::cancel(const std::string& owner, const std::string& id) {
  if (id.empty()) return false;
  return state_->cancel_where(
             [&](const RunTag& tag) { return tag.owner == owner && tag.id == id; }) > 0;
}

void Runner::set_cost(Cost cost) {
  state_->cost_of = std::move(cost);
}

void Runner::set_limits(LimitsOf limits) {
  state_->limits_of = std::move(limits);
}

unsigned Runner::slots() const {
  return state_->slots;
}
unsigned Runner::busy() const {
  return state_->busy;
}
std::size_t Runner::waiting() const {
  return state_->queue.size();
}

std::size_t Runner::runs_of(const std::string& owner) const {
  const auto& state = *state_;
  return static_cast<std::size_t>(
      std::ranges::count_if(state.queue, [&](const auto& run) { return run.tag.owner == owner; }) +
      std::ranges::count_if(state.running, [&](const auto& entry) {
        return entry.second.tag.owner == owner && !entry.second.control->ended();
      }));
}

void Runner::admit(Spec spec, ChildHandlers handlers, Started started, RunTag tag,
                   std::function<void()> cancelled) {
  auto& state = *state_;
  const unsigned cost = state.cost_of ? state.cost_of(spec, state.slots) : 1;
  if (state.limits_of) {
    const auto given = state.limits_of(spec.program);
    if (given.memory) spec.limits.memory = given.memory;
    if (given.time) spec.limits.time = given.time;
  }
  const auto serial = state.next_serial++;
  auto start = [weak = std::weak_ptr<State>(state_), serial, tag, spec = std::move(spec),
                handlers = std::move(handlers),
                started = std::move(started)](std::shared_ptr<State::Lease> lease) mutable {
    auto on_exit = std::move(handlers.on_exit);
    handlers.on_exit = [weak, serial, lease, on_exit = std::move(on_exit)](ExitStatus status) {
      if (auto owner = weak.lock()) owner->running.erase(serial);
      if (lease) lease->release();
      if (on_exit) on_exit(status);
    };
    auto child =
        guarded("Starting a process", [&] { return Child::start(spec, std::move(handlers)); });
    if (!child && lease) lease->release();
    if (child) {
      if (auto owner = weak.lock()) {
        owner->running.emplace(serial, State::Running{std::move(tag), (*child)->control()});
      }
    }
    started(std::move(child));
  };
  state.admit(cost, std::move(tag), std::move(start), std::move(cancelled));
}

void Runner::spawn(Spec spec, ChildHandlers handlers, Started started, RunTag tag) {
  auto answer = std::make_shared<Started>(std::move(started));
  auto cancelled = [answer] { (*answer)(fail("the run was cancelled before it started")); };
  admit(
      std::move(spec), std::move(handlers),
      [answer](Result<std::unique_ptr<Child>> child) { (*answer)(std::move(child)); },
      std::move(tag), std::move(cancelled));
}

void Runner::run_to_end(Spec spec, Done done, RunTag tag) {
  struct Run {
    std::unique_ptr<Child> child;
    Finished finished;
    Done done;
  };
  auto run = std::make_shared<Run>();
  run->done = std::move(done);
  ChildHandlers handlers;
  handlers.on_output = [raw = run.get()](Stream stream, std::string_view bytes) {
    (stream == Stream::Stdout ? raw->finished.out : raw->finished.err).append(bytes);
  };
  handlers.on_exit = [run](ExitStatus status) {
    auto finished = std::move(run->finished);
    finished.status = status;
    auto answer = std::move(run->done);
    run->child.reset();  // from inside its own end: allowed, and nothing of it runs after this
    answer(std::move(finished));
  };
  auto started = [run](Result<std::unique_ptr<Child>> child) {
    if (!child) {
      auto answer = std::move(run->done);
      answer(fail(std::move(child).error()));
      return;
    }
    run->child = std::move(*child);
  };
  // Cancelled before it started: as if killed at once.
  auto cancelled = [run] {
    auto answer = std::move(run->done);
    answer(Finished{ExitStatus{SIGKILL, Stop::Cancelled}, {}, {}});
  };
  admit(std::move(spec), std::move(handlers), std::move(started), std::move(tag),
        std::move(cancelled));
}

}  // namespace fw::process
