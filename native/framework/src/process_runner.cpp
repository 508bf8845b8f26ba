// Tool runs from the main loop, queued for a limited number of slots. Nothing here waits: a
// child's end arrives through its watch, so a batch of long runs holds no thread at all, and
// blocking commands on the worker pool never queue behind it.
#include <algorithm>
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
    Start start;
    Ticket ticket = 0;
  };

  explicit State(unsigned count) : slots(std::max(count, 1u)) {}

  Ticket admit(unsigned cost, Start start) {
    const Ticket ticket = ++tickets;
    if (stopped) return ticket;
    cost = std::min(cost, slots);
    if (cost == 0) {
      start(nullptr);
      return ticket;
    }
    queue.push_back(Waiting{cost, std::move(start), ticket});
    admit_waiting();
    return ticket;
  }

  bool withdraw(Ticket ticket) {
    const auto found = std::ranges::find(queue, ticket, &Waiting::ticket);
    if (found == queue.end()) return false;
    // Dropped outside the queue: its callbacks may own what calls back in here.
    auto dropped = std::move(*found);
    queue.erase(found);
    // A costly run at the front may have held cheaper ones back.
    admit_waiting();
    return true;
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

  unsigned slots;
  Ticket tickets = 0;
  Cost cost_of;
  unsigned busy = 0;
  bool admitting = false;
  bool stopped = false;
  std::deque<Waiting> queue;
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
}

void Runner::set_cost(Cost cost) {
  state_->cost_of = std::move(cost);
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

bool Runner::withdraw(Ticket ticket) {
  return state_->withdraw(ticket);
}

Runner::Ticket Runner::spawn(Spec spec, ChildHandlers handlers, Started started) {
  const unsigned cost = state_->cost_of ? state_->cost_of(spec, state_->slots) : 1;
  return state_->admit(
      cost, [spec = std::move(spec), handlers = std::move(handlers),
             started = std::move(started)](std::shared_ptr<State::Lease> lease) mutable {
        auto on_exit = std::move(handlers.on_exit);
        handlers.on_exit = [lease, on_exit = std::move(on_exit)](ExitStatus status) {
          if (lease) lease->release();
          if (on_exit) on_exit(status);
        };
        auto child =
            guarded("Starting a process", [&] { return Child::start(spec, std::move(handlers)); });
        if (!child && lease) lease->release();
        started(std::move(child));
      });
}

void Runner::run_to_end(Spec spec, Done done) {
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
  spawn(std::move(spec), std::move(handlers), [run](Result<std::unique_ptr<Child>> child) {
    if (!child) {
      auto answer = std::move(run->done);
      answer(fail(std::move(child).error()));
      return;
    }
    run->child = std::move(*child);
  });
}

}  // namespace fw::process
