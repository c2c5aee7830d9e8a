// A frame allocates nothing: every operator new of this test program is counted, and a stretch
// of frames through the message loop, once warmed up, must make none.
#include <atomic>
#include <cstdlib>
#include <new>

#include "RulesFixture.h"

namespace {
std::atomic<bool> Counting{false};
std::atomic<long> News{0};

void* Allocate(std::size_t n) {
  if (Counting.load(std::memory_order_relaxed)) News.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zxtest {
namespace {

class AllocationTest : public RulesTest {
 protected:
  // Runs the loop on the manual clock for ms milliseconds and counts the allocations.
  long AllocationsOver(uint64_t ms) {
    News = 0;
    Counting = true;
    const uint64_t end = Backend().Clock + ms;
    while (Backend().Clock < end && App->ProcessOnce()) {
    }
    Counting = false;
    return News.load();
  }
};

struct TPhase {
  const char* Name;
  bool Play;       // on the title screen otherwise
  int HeldKey;     // 0: none
  bool BusyField;  // three balls, a capsule and the enemy, the fire paddle shooting
};

TEST_F(AllocationTest, FramesInEveryModeAllocateNothing) {
  const TPhase phases[] = {
      {"title screen", false, 0, false},
      {"play, no key held", true, 0, false},
      {"play, Right held", true, 39, false},
      {"play, three balls, capsule, enemy, shooting", true, VkSpace, true},
      {"paused", true, VkP, false},
  };
  for (const TPhase& p : phases) {
    SCOPED_TRACE(p.Name);
    Start();
    F().UnlimitedLives = true;
    LoadFont();
    if (p.Play) BeginPlay();
    if (p.BusyField) {
      F().SetPaddle(PaddleFire, 207, 383);
      F().ServeBall(1);
      F().SplitBall(1);
      F().SpawnCapsule(CapsuleFire, 300, 100);
      F().EnemyKind = 1;
      F().SpawnEnemy();
    }
    if (p.HeldKey) Key(p.HeldKey, true);
    // The first frames grow what is kept from frame to frame (the lists of changed tiles, the
    // copies of the timer lists); after that nothing more is needed.
    AllocationsOver(200);
    if (p.HeldKey == VkSpace) {
      // Shooting needs a fresh press now and then.
      Key(VkSpace, false);
      AllocationsOver(32);
      Key(VkSpace, true);
    }
    const int32_t presents = Backend().Presents;
    EXPECT_EQ(AllocationsOver(1000), 0);
    EXPECT_GT(Backend().Presents - presents, 50) << "frames ran";
  }
}

}  // namespace
}  // namespace zxtest
