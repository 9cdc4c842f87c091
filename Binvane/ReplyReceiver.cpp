#include "Binvane/ReplyReceiver.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

ReplyReceiver::ReplyReceiver(vcl::TApplication& app, protocol::ReplyAssembler::Dispatch dispatch,
                             std::function<void(bool)> setFrameTimer, Hold hold)
    : app_(app),
      assembler_(std::move(dispatch), std::move(setFrameTimer)),
      hold_(std::move(hold)),
      nextTurn_(std::make_unique<vcl::TTimer>(nullptr)) {
  nextTurn_->SetEnabled(false);
  // The shortest wait there is: a timer is due only after the loop has
  // dispatched the input that came meanwhile, where a posted turn would run
  // at once and keep input waiting as long as blocks keep coming.
  nextTurn_->SetInterval(1);
  nextTurn_->OnTimer = [this](vcl::TObject*) { Turn(); };
}

ReplyReceiver::~ReplyReceiver() = default;

void ReplyReceiver::Arrived(const uint8_t* bytes, uint32_t count) {
  if (count == 0) return;
  bool post = false;
  {
    std::lock_guard lock(mutex_);
    blocks_.emplace_back(bytes, bytes + count);
    queuedBytes_ += count;
    if (!held_ && queuedBytes_ >= kHoldBytes) {
      held_ = true;
      if (hold_) hold_(true);
    }
    post = !turnPosted_;
    turnPosted_ = true;
  }
  if (post) app_.Post([this] { Turn(); });
}

void ReplyReceiver::Reset() {
  {
    std::lock_guard lock(mutex_);
    blocks_.clear();
    queuedBytes_ = 0;
    if (held_) {
      held_ = false;
      if (hold_) hold_(false);
    }
  }
  assembler_.TimedOut();
}

void ReplyReceiver::TimedOut() { assembler_.TimedOut(); }

size_t ReplyReceiver::QueuedBytes() const {
  std::lock_guard lock(mutex_);
  return queuedBytes_;
}

void ReplyReceiver::Turn() {
  nextTurn_->SetEnabled(false);
  if (feeding_) return;  // the turn under way goes on once its dispatch returns
  feeding_ = true;
  // Blocks left (also when a handler threw): the next turn comes after input.
  struct Leave {
    ReplyReceiver& r;
    bool more = true;
    ~Leave() {
      r.feeding_ = false;
      if (more) r.nextTurn_->SetEnabled(true);
    }
  } leave{*this};
  for (int fed = 0; fed < kBlocksPerTurn; ++fed) {
    std::vector<uint8_t> block;
    {
      std::lock_guard lock(mutex_);
      if (blocks_.empty()) {
        turnPosted_ = false;
        leave.more = false;
        return;
      }
      block = std::move(blocks_.front());
      blocks_.pop_front();
      queuedBytes_ -= block.size();
      if (held_ && queuedBytes_ <= kResumeBytes) {
        held_ = false;
        if (hold_) hold_(false);
      }
    }
    assembler_.Feed(block.data(), static_cast<uint32_t>(block.size()));
  }
  std::lock_guard lock(mutex_);
  if (blocks_.empty()) {
    turnPosted_ = false;
    leave.more = false;
  }
}
