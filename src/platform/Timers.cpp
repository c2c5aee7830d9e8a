// The frame timer and the window timer.
#include "platform/Timers.h"

#include "platform/Application.h"

namespace {

// Events per second: count * 1000 / elapsed milliseconds, here count * 1000000 / elapsed
// microseconds, rounded to the nearest integer, halves to the even one. Integer arithmetic keeps
// the halfway cases exact.
int32_t MeasuredRate(int64_t count, uint64_t elapsedUs) {
  const uint64_t num = static_cast<uint64_t>(count) * 1000000u;
  uint64_t q = num / elapsedUs;
  const uint64_t twiceRest = (num % elapsedUs) * 2;
  if (twiceRest > elapsedUs || (twiceRest == elapsedUs && (q & 1u))) ++q;
  return static_cast<int32_t>(q);
}

}  // namespace

TDXTimer::TDXTimer(TApplication& app) : App(app) {
  const uint64_t now = App.Backend().NowUs();
  LastEvent = RateTime = now;
  App.Register(this);
}

TDXTimer::~TDXTimer() { App.Unregister(this); }

void TDXTimer::SetEnabled(bool on) {
  if (on && !Enabled_) RestartUs(App.Backend().NowUs());
  Enabled_ = on;
}

void TDXTimer::RestartUs(uint64_t nowUs, bool atOnce) {
  RateTime = nowUs;
  LastEvent = atOnce && nowUs >= IntervalUs() ? nowUs - IntervalUs() : nowUs;
}

void TDXTimer::IdleUs(uint64_t nowUs) {
  if (!Enabled_ || nowUs < LastEvent) return;
  const uint64_t elapsed = nowUs - LastEvent;
  if (elapsed < IntervalUs()) return;
  const uint64_t intervals = Interval == 0 ? 1 : elapsed / IntervalUs();
  const int32_t lag = intervals > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(intervals);

  // The next event counts from this one's time: a late event is not made up for.
  LastEvent = nowUs;
  ++Count;
  if (nowUs >= RateTime && nowUs - RateTime >= 1000000) {
    FrameRate_ = MeasuredRate(Count, nowUs - RateTime);
    Count = 0;
    RateTime = nowUs;
  }
  if (OnTimer) OnTimer(lag < 1 ? 1 : lag);
}

TTimer::TTimer(TApplication& app) : App(app) { App.Register(this); }

TTimer::~TTimer() { App.Unregister(this); }

void TTimer::SetEnabled(bool on) {
  if (on && !Enabled_) StartedAt = App.NowMs();
  Enabled_ = on;
}

void TTimer::Idle(uint64_t nowMs) {
  if (!Enabled_ || nowMs < StartedAt || nowMs - StartedAt < Interval) return;
  StartedAt = nowMs;  // the next event comes a full interval after this one
  if (OnTimer) OnTimer();
}
