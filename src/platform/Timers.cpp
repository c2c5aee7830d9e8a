// The frame timer and the window timer.
#include "platform/Timers.h"

#include "platform/Application.h"

namespace {

// count * 1000 / elapsed, rounded to the nearest integer, halves to the even one. Integer
// arithmetic keeps the halfway cases exact.
int32_t MeasuredRate(int64_t count, uint64_t elapsedMs) {
  const uint64_t num = static_cast<uint64_t>(count) * 1000u;
  uint64_t q = num / elapsedMs;
  const uint64_t twiceRest = (num % elapsedMs) * 2;
  if (twiceRest > elapsedMs || (twiceRest == elapsedMs && (q & 1u))) ++q;
  return static_cast<int32_t>(q);
}

}  // namespace

TDXTimer::TDXTimer(TApplication& app) : App(app) {
  const uint64_t now = App.NowMs();
  LastEvent = RateTime = now;
  App.Register(this);
}

TDXTimer::~TDXTimer() { App.Unregister(this); }

void TDXTimer::SetEnabled(bool on) {
  if (on && !Enabled_) Restart(App.NowMs());
  Enabled_ = on;
}

void TDXTimer::Restart(uint64_t nowMs, bool atOnce) {
  RateTime = nowMs;
  LastEvent = atOnce && nowMs >= Interval ? nowMs - Interval : nowMs;
}

void TDXTimer::Idle(uint64_t nowMs) {
  if (!Enabled_ || nowMs < LastEvent) return;
  const uint64_t elapsed = nowMs - LastEvent;
  if (elapsed < Interval) return;
  const uint64_t intervals = Interval == 0 ? 1 : elapsed / Interval;
  const int32_t lag = intervals > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(intervals);

  LastEvent = nowMs;
  ++Count;
  if (nowMs >= RateTime && nowMs - RateTime >= 1000) {
    FrameRate_ = MeasuredRate(Count, nowMs - RateTime);
    Count = 0;
    RateTime = nowMs;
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
