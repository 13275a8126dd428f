#include "navsim/session/timeline.h"

#include "navsim/core/interrupt.h"

#include <algorithm>

namespace navsim {

ReplayTimeline::ReplayTimeline(const Journal& journal, TForm1& form, nav::RasterCanvas& canvas)
    : journal_(journal), form_(form), canvas_(canvas), host_(canvas, board_, nullptr) {
  replay_ = std::make_unique<SessionReplay>(journal, form, host_);
  checkpoints_.push_back(replay_->save(&canvas_));
  int leg = 0;
  // A signal that asks the program to end (interrupt.h) stops the layout: a
  // long session takes seconds to lay out, and the program then ends.
  while (!interruptSignal() && replay_->nextCycle()) {
    const double t = replay_->time();
    if (host_.runCycles() <= 1)
      outline_.runStarts.push_back(t - form_.t);
    else if (form_.ivoy != leg)
      outline_.legEnds.push_back(t);
    leg = form_.ivoy;
    outline_.cycleTimes.push_back(t);
    if (replay_->cycle() % kCheckpointCycles == 0) checkpoints_.push_back(replay_->save(&canvas_));
  }
  outline_.cycles = replay_->cycle();
  outline_.duration = replay_->time();
  // An interrupted layout is left where it stopped: going back to the start
  // of a session laid out up to its first cycle would mean flying it whole.
  if (!interruptSignal()) seek(0);
}

ReplayTimeline::~ReplayTimeline() = default;

double ReplayTimeline::time() const {
  const long c = replay_->cycle();
  return c == 0 ? 0 : outline_.cycleTimes[static_cast<size_t>(c - 1)];
}

long ReplayTimeline::cycleAt(double t) const {
  const auto& times = outline_.cycleTimes;
  return std::upper_bound(times.begin(), times.end(), t + 1e-9) - times.begin();
}

void ReplayTimeline::seek(long c) {
  c = std::clamp(c, 0L, outline_.cycles);
  const long current = replay_->cycle();
  // Forward within reach: fly on from here rather than from a checkpoint.
  if (!(current <= c && c - current <= kCheckpointCycles && !atEnd_)) {
    const size_t k = std::min(static_cast<size_t>(c / kCheckpointCycles), checkpoints_.size() - 1);
    replay_->restore(*checkpoints_[k], &canvas_);
    atEnd_ = false;
  }
  while (replay_->cycle() < c && replay_->nextCycle()) {
  }
  if (c == outline_.cycles && !atEnd_) {
    replay_->toEnd();
    atEnd_ = true;
  }
}

bool ReplayTimeline::next() {
  if (replay_->cycle() >= outline_.cycles) return false;
  seek(replay_->cycle() + 1);
  return true;
}

}  // namespace navsim
