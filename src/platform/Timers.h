// The frame timer, driven from the application loop's idle time, and the one-shot window timer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

class TApplication;

// The idle-driven frame timer.
//   When at least Interval ms have passed since the previous event, an event is due: its time is
//   recorded, the event count rises by one and, when at least 1000 ms have passed since the frame
//   rate was last set, FrameRate := count * 1000 / elapsed (rounded to nearest, halves to even),
//   count := 0 and that time := now. Then OnTimer runs. With ActiveOnly the timer stands still
//   while the application is inactive, and on reactivation both times restart from now, so no
//   frames are made up.
//   Times are kept in microseconds, so that on a clock finer than whole milliseconds an event is
//   due as soon as the interval has passed, not at the next whole millisecond after it; on a
//   clock of whole milliseconds (the off-screen one) every figure is the same as in milliseconds.
class TDXTimer {
 public:
  explicit TDXTimer(TApplication& app);
  TDXTimer(const TDXTimer&) = delete;
  TDXTimer& operator=(const TDXTimer&) = delete;
  ~TDXTimer();

  uint32_t Interval = 1;
  bool ActiveOnly = true;
  void SetEnabled(bool on);
  bool Enabled() const { return Enabled_; }
  int32_t FrameRate() const { return FrameRate_; }
  // A replay shows the rate the recorded run measured.
  void SetFrameRate(int32_t rate) { FrameRate_ = rate; }
  std::function<void(int32_t lagCount)> OnTimer;

  // Driven by the application loop, with the clock in milliseconds or microseconds.
  void Idle(uint64_t nowMs) { IdleUs(nowMs * 1000); }
  void IdleUs(uint64_t nowUs);
  // Both times start afresh from now; with atOnce the next event is due at once instead of one
  // interval later.
  void Restart(uint64_t nowMs, bool atOnce = false) { RestartUs(nowMs * 1000, atOnce); }
  void RestartUs(uint64_t nowUs, bool atOnce = false);
  // The clock time at which the next event is due (meaningful while enabled), in milliseconds
  // (rounded up) and in microseconds.
  uint64_t NextDue() const { return (NextDueUs() + 999) / 1000; }
  uint64_t NextDueUs() const { return LastEvent + IntervalUs(); }

 private:
  uint64_t IntervalUs() const { return static_cast<uint64_t>(Interval) * 1000; }
  TApplication& App;
  bool Enabled_ = true;
  // In microseconds.
  uint64_t LastEvent = 0;
  uint64_t RateTime = 0;
  int32_t Count = 0;
  int32_t FrameRate_ = 0;
};

// The window timer: fires OnTimer every Interval ms while enabled (the first time Interval ms
// after it was enabled), from the message loop.
class TTimer {
 public:
  explicit TTimer(TApplication& app);
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  ~TTimer();

  uint32_t Interval = 1000;
  void SetEnabled(bool on);
  bool Enabled() const { return Enabled_; }
  std::function<void()> OnTimer;

  void Idle(uint64_t nowMs);
  uint64_t NextDue() const { return StartedAt + Interval; }

 private:
  TApplication& App;
  bool Enabled_ = false;
  uint64_t StartedAt = 0;
};

// How early a sleep to a deadline should aim to end, learnt from how late the machine's sleeps
// end. A sleep ends after its deadline, by how long depends on the machine (a few tens of
// microseconds on bare metal, 0.1 to 0.2 ms in a virtual machine); as the next frame counts from
// the moment this one began, that lateness would add to every interval. So the sleep aims this
// lead before the deadline and the last microseconds are waited on the clock. The lead follows the
// tenth percentile of the lateness seen: a sleep ends before the deadline about one time in ten,
// and then only by a little, while nine in ten end nearer it than an unaimed sleep would.
class TWakeAim {
 public:
  // At most this early: the wait on the clock never exceeds it.
  static constexpr uint64_t MaxLeadUs = 500;
  uint64_t LeadUs() const { return Lead; }
  // A sleep aimed at a time ended lateUs after it.
  void Learn(uint64_t lateUs) {
    if (lateUs < Lead) Lead -= std::min<uint64_t>(Lead, StepDownUs);
    else if (Lead < MaxLeadUs) Lead += StepUpUs;
  }

 private:
  // Nine steps down for one up: the lead settles where one sleep in ten ends sooner.
  static constexpr uint64_t StepUpUs = 1, StepDownUs = 9;
  uint64_t Lead = 0;
};
