#include <gtest/gtest.h>

#include <vector>

#include "OffscreenApp.h"

namespace {

// A frame timer at 16 ms on a manual clock that starts at 0, recording when its events come.
class FrameTimerTest : public ::testing::Test, public OffscreenApp {
 protected:
  FrameTimerTest() : Timer(App) {
    Timer.Interval = 16;
    Timer.OnTimer = [this](int32_t lag) {
      Times.push_back(App.NowMs());
      Lags.push_back(lag);
    };
  }
  // Runs the loop until every event due by the given time has come.
  void RunUntil(uint64_t ms) {
    while (Backend->Clock <= ms) App.ProcessOnce();
  }

  TDXTimer Timer;
  std::vector<uint64_t> Times;
  std::vector<int32_t> Lags;
};

TEST_F(FrameTimerTest, EventsComeEveryIntervalAndTheLoopSleepsBetweenThem) {
  RunUntil(16 * 10);
  std::vector<uint64_t> expected;
  for (uint64_t t = 16; t <= 160; t += 16) expected.push_back(t);
  EXPECT_EQ(Times, expected);
  EXPECT_EQ(Lags, std::vector<int32_t>(expected.size(), 1));
}

TEST_F(FrameTimerTest, FrameRateIsZeroUntilASecondHasPassedThenRoundsHalfToEven) {
  RunUntil(992);
  EXPECT_EQ(Times.size(), 62u);
  EXPECT_EQ(Timer.FrameRate(), 0);
  // The 63rd event at 1008 ms: 63 * 1000 / 1008 = 62.5, which rounds to the even 62.
  RunUntil(1008);
  EXPECT_EQ(Timer.FrameRate(), 62);
  // The next measurement starts at 1008: 63 events up to 2016 give 62.5 again.
  RunUntil(2000);
  EXPECT_EQ(Timer.FrameRate(), 62);
  RunUntil(2016);
  EXPECT_EQ(Timer.FrameRate(), 62);
}

TEST_F(FrameTimerTest, RateCountsEveryEventOverTheTimeMeasured) {
  struct Case {
    int events;  // at 1, 2, ... ms, the last one at lastMs
    uint64_t lastMs;
    int32_t rate;
  };
  const Case cases[] = {
      {3, 1000, 3}, {61, 1000, 61}, {5, 2000, 2},  // 2.5 -> 2
      {7, 2000, 4},                                // 3.5 -> 4
      {2, 1500, 1}, {5, 1200, 4},   {7, 1200, 6}, {3, 1999, 2}, {1000, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.events << " events in " << c.lastMs << " ms");
    TDXTimer timer(App);  // made at 0 ms
    timer.Interval = 1;
    for (int i = 1; i < c.events; ++i) timer.Idle(i);
    EXPECT_EQ(timer.FrameRate(), 0);
    timer.Idle(c.lastMs);
    EXPECT_EQ(timer.FrameRate(), c.rate);
  }
}

TEST_F(FrameTimerTest, LagCountsWholeIntervalsAndNothingIsDueEarly) {
  Timer.Restart(100);
  Timer.Idle(115);
  EXPECT_TRUE(Times.empty());
  Timer.Idle(116);
  Timer.Idle(116 + 50);  // three whole intervals and a bit
  EXPECT_EQ(Lags, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(Timer.NextDue(), 166u + 16u);
}

TEST_F(FrameTimerTest, StandsStillWhileInactiveAndRestartsWithoutCatchingUp) {
  RunUntil(160);
  ASSERT_EQ(Times.size(), 10u);
  Backend->Focused = false;
  RunUntil(5000);
  EXPECT_EQ(Times.size(), 10u);
  Backend->Focused = true;
  const uint64_t back = Backend->Clock;
  RunUntil(back + 32);
  ASSERT_EQ(Times.size(), 12u);
  EXPECT_EQ(Times[10], back + 16);
  EXPECT_EQ(Lags[10], 1);
  // The rate is measured from the restart: no second has passed since, so it is still 0.
  EXPECT_EQ(Timer.FrameRate(), 0);
}

// A backend that asks for the first frame at once, as the window does.
struct TAtOnceBackend : TOffscreenBackend {
  bool FramesAtOnce() const override { return true; }
};

TEST(FrameTimerAtOnce, TheFirstFrameAfterTheFocusReturnsComesAtOnceThenEveryInterval) {
  auto* backend = new TAtOnceBackend;
  backend->Clock = 100;
  TApplication app(std::unique_ptr<TBackend>(backend), "zolbarix");
  TDXTimer timer(app);
  timer.Interval = 16;
  std::vector<uint64_t> times;
  timer.OnTimer = [&](int32_t lag) {
    times.push_back(app.NowMs());
    EXPECT_EQ(lag, 1);
  };
  auto runUntil = [&](uint64_t ms) {
    while (backend->Clock <= ms) app.ProcessOnce();
  };
  // Focused from the start: the first pass of the loop counts as the focus arriving.
  runUntil(140);
  EXPECT_EQ(times, (std::vector<uint64_t>{100, 116, 132}));
  backend->Focused = false;
  runUntil(1000);
  backend->Focused = true;
  const uint64_t back = backend->Clock;
  runUntil(back + 32);
  EXPECT_EQ(times, (std::vector<uint64_t>{100, 116, 132, back, back + 16, back + 32}));
}

TEST_F(FrameTimerTest, WithoutActiveOnlyItRunsInTheBackground) {
  Timer.ActiveOnly = false;
  Backend->Focused = false;
  RunUntil(160);
  EXPECT_EQ(Times.size(), 10u);
}

TEST_F(FrameTimerTest, EnablingAgainRestartsBothTimes) {
  RunUntil(160);
  Timer.SetEnabled(false);
  RunUntil(3000);
  EXPECT_EQ(Times.size(), 10u);
  const uint64_t on = Backend->Clock;
  Timer.SetEnabled(true);
  RunUntil(on + 16);
  ASSERT_EQ(Times.size(), 11u);
  EXPECT_EQ(Times.back(), on + 16);
  EXPECT_EQ(Lags.back(), 1);
}

TEST_F(FrameTimerTest, AnErrorInTheHandlerIsShownAndTheNextEventComes) {
  Timer.OnTimer = [this](int32_t) {
    Times.push_back(App.NowMs());
    if (Times.size() == 1) throw Exception("Image 'nyitokep' not found");
  };
  testing::internal::CaptureStderr();
  RunUntil(32);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Times, (std::vector<uint64_t>{16, 32}));
  EXPECT_EQ(Backend->BoxTexts, std::vector<std::string>{"Image 'nyitokep' not found."});
}

// A backend with a clock in microseconds whose sleeps end Late microseconds after the deadline
// (a machine's wake-up latency), or, every EarlyEvery-th sleep, Early microseconds before it.
struct TFineClockBackend : TOffscreenBackend {
  uint64_t Us = 0;
  uint64_t Late = 0, Early = 0;
  int EarlyEvery = 0, Sleeps = 0;
  uint64_t NowUs() override { return Us; }
  uint64_t NowMs() override { return Us / 1000; }
  void WaitUntilUs(uint64_t untilUs) override {
    ++Sleeps;
    const bool early = EarlyEvery > 0 && Sleeps % EarlyEvery == 0 && untilUs > Us + Early;
    const uint64_t wake = early ? untilUs - Early : untilUs + Late;
    if (wake > Us) Us = wake;
  }
};

struct TFineCase {
  const char* Name;
  uint64_t Late, Early;
  int EarlyEvery;
  // The interval between two events, and the frame rate after the first second.
  uint64_t IntervalUs;
  int32_t Rate;
};

class FineClockTimerTest : public ::testing::TestWithParam<TFineCase> {};

// On a clock finer than whole milliseconds each event comes as soon as 16 ms have passed since
// the one before (plus the sleep's own lateness, never made up, and never sooner, however early
// a sleep ends), and the frame rate counts those events over the time measured.
TEST_P(FineClockTimerTest, EachEventComesAsSoonAsTheIntervalHasPassed) {
  const TFineCase& c = GetParam();
  auto* backend = new TFineClockBackend;
  backend->Late = c.Late;
  backend->Early = c.Early;
  backend->EarlyEvery = c.EarlyEvery;
  TApplication app(std::unique_ptr<TBackend>(backend), "zolbarix");
  TDXTimer timer(app);
  timer.Interval = 16;
  std::vector<uint64_t> times;
  std::vector<int32_t> lags;
  std::vector<int32_t> rates;
  timer.OnTimer = [&](int32_t lag) {
    times.push_back(backend->Us);
    lags.push_back(lag);
    rates.push_back(timer.FrameRate());
  };
  while (times.size() < 130) app.ProcessOnce();
  for (size_t i = 1; i < times.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "event " << i);
    EXPECT_EQ(times[i] - times[i - 1], c.IntervalUs);
    EXPECT_EQ(lags[i], 1);
  }
  // The rate is first set by the first event a second or more after the start.
  size_t first = 0;
  while (first < times.size() && times[first] < 1000000) ++first;
  ASSERT_LT(first, times.size());
  EXPECT_EQ(rates[first - 1], 0);
  EXPECT_EQ(rates[first], c.Rate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FineClockTimerTest,
    testing::Values(
        // 63 events in 1.008 s: 62.5, to the even 62.
        TFineCase{"OnTime", 0, 0, 0, 16000, 62},
        // 63 events in 63 * 16.04 ms = 1.01052 s: 62.34.
        TFineCase{"FortyMicrosecondsLate", 40, 0, 0, 16040, 62},
        // Every event 0.6 ms after the whole 16: 61 events in 1.0126 s are 60.24 a second.
        TFineCase{"SixHundredMicrosecondsLate", 600, 0, 0, 16600, 60},
        // A sleep that ends early is slept again: the events stay 16 ms apart.
        TFineCase{"SomeSleepsEndEarly", 0, 300, 2, 16000, 62}),
    [](const testing::TestParamInfo<TFineCase>& info) { return std::string(info.param.Name); });

class WindowTimerTest : public ::testing::Test, public OffscreenApp {
 protected:
  WindowTimerTest() : Timer(App) {
    Timer.OnTimer = [this] { Fired.push_back(App.NowMs()); };
  }
  void RunUntil(uint64_t ms) {
    while (Backend->Clock <= ms) App.ProcessOnce();
  }
  TTimer Timer;
  std::vector<uint64_t> Fired;
};

TEST_F(WindowTimerTest, StaysQuietUntilEnabled) {
  RunUntil(5000);
  EXPECT_TRUE(Fired.empty());
}

TEST_F(WindowTimerTest, OneShotFiresOnceAnIntervalAfterBeingEnabled) {
  Timer.OnTimer = [this] {
    Timer.SetEnabled(false);
    Fired.push_back(App.NowMs());
  };
  RunUntil(250);
  const uint64_t on = Backend->Clock;
  Timer.SetEnabled(true);
  RunUntil(5000);
  EXPECT_EQ(Fired, std::vector<uint64_t>{on + 1000});
  EXPECT_FALSE(Timer.Enabled());
}

TEST_F(WindowTimerTest, KeepsFiringWhileEnabledEvenWithoutTheFocus) {
  Backend->Focused = false;
  Timer.SetEnabled(true);
  RunUntil(3000);
  EXPECT_EQ(Fired, (std::vector<uint64_t>{1000, 2000, 3000}));
}

TEST_F(WindowTimerTest, ADestroyedTimerIsNoLongerDriven) {
  auto extra = std::make_unique<TTimer>(App);
  extra->Interval = 10;
  int extraFired = 0;
  extra->OnTimer = [&] { ++extraFired; };
  extra->SetEnabled(true);
  RunUntil(30);
  EXPECT_EQ(extraFired, 3);
  extra.reset();
  RunUntil(200);
  EXPECT_EQ(extraFired, 3);
}

}  // namespace

// The sleep's lead follows the tenth percentile of the lateness seen, within its bound, and moves
// with the machine: a lead past every lateness would wait on the clock for nothing.
struct TWakeAimCase {
  const char* Name;
  uint64_t LowUs, HighUs;  // lateness spread evenly over [Low, High)
  uint64_t WantLowUs, WantHighUs;
};

class WakeAimTest : public ::testing::TestWithParam<TWakeAimCase> {};

TEST_P(WakeAimTest, SettlesNearTheTenthPercentileOfTheLateness) {
  const TWakeAimCase& c = GetParam();
  TWakeAim aim;
  uint64_t early = 0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    // A lateness that does not depend on the lead: a spread of the machine's, by a fixed stride.
    const uint64_t late = c.LowUs + static_cast<uint64_t>(i * 7919) % (c.HighUs - c.LowUs);
    if (i >= n / 2 && late < aim.LeadUs()) ++early;
    aim.Learn(late);
  }
  EXPECT_GE(aim.LeadUs(), c.WantLowUs);
  EXPECT_LE(aim.LeadUs(), c.WantHighUs);
  EXPECT_LE(aim.LeadUs(), TWakeAim::MaxLeadUs);
  if (c.HighUs <= TWakeAim::MaxLeadUs && c.HighUs - c.LowUs > 10) {
    // About one sleep in ten ends before the deadline once settled.
    EXPECT_GT(early, static_cast<uint64_t>(n / 2) * 5 / 100);
    EXPECT_LT(early, static_cast<uint64_t>(n / 2) * 15 / 100);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lateness, WakeAimTest,
    ::testing::Values(TWakeAimCase{"VirtualMachine", 60, 260, 70, 90},  // tenth percentile 80
                      TWakeAimCase{"BareMetal", 5, 55, 5, 15},          // tenth percentile 10
                      TWakeAimCase{"AlwaysOnTime", 0, 1, 0, 1},
                      TWakeAimCase{"BusyMachine", 2000, 6000, TWakeAim::MaxLeadUs, TWakeAim::MaxLeadUs}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(WakeAim, ComesBackDownWhenTheSleepsGetPunctual) {
  TWakeAim aim;
  for (int i = 0; i < 5000; ++i) aim.Learn(3000);
  ASSERT_EQ(aim.LeadUs(), TWakeAim::MaxLeadUs);
  // Some sixty sleeps later the lead no longer makes the program wait on the clock.
  for (int i = 0; i < 60; ++i) aim.Learn(10);
  EXPECT_LE(aim.LeadUs(), 10u);
}
