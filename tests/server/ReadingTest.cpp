// What the server reads: names, ids, the verifier's JSON; and what it writes into the page.
#include <gtest/gtest.h>

#include "formats/Json.h"
#include "server/Page.h"
#include "server/Request.h"
#include "server/Verifier.h"

namespace {
using namespace server;
using namespace json;

// Label becomes the end of the test's name, so it has to be unique and made of letters, digits and
// underscores, as GoogleTest requires.
struct TNameCase {
  const char* Label;
  std::string Name;
  bool Taken;
};
class NameTest : public testing::TestWithParam<TNameCase> {};
TEST_P(NameTest, TakesOnlyTheDocumentedSet) {
  // NameProblem answers with an empty string when it has nothing against the name.
  EXPECT_EQ(NameProblem(GetParam().Name).empty(), GetParam().Taken);
}
// The lengths 16 and 17 mark the limit from both sides. The NUL case gives its length of 3, as a
// plain literal would end at the NUL and become the valid name A. Markup is accepted here because
// the page escapes it when it is written.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    testing::Values(TNameCase{"one", "a", true}, TNameCase{"sixteen", std::string(16, 'x'), true},
                    TNameCase{"seventeen", std::string(17, 'x'), false}, TNameCase{"empty", "", false},
                    TNameCase{"markup", "<script>", true}, TNameCase{"inner_space", "Ann B", true},
                    TNameCase{"leading_space", " Ann", false}, TNameCase{"trailing_space", "Ann ", false},
                    TNameCase{"control", "A\tB", false}, TNameCase{"nul", std::string("A\0B", 3), false},
                    TNameCase{"utf8", "J\xc3\xb3zsi", false}, TNameCase{"delete", "A\x7f", false}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(RunIdTest, DigitsOnlyWithoutLeadingZeros) {
  EXPECT_EQ(ParseRunId("42"), 42);
  // Eighteen nines fit in 64 bits. The nineteen nines below exceed the largest value, about
  // 9.22e18, and must be refused rather than wrap round.
  EXPECT_EQ(ParseRunId("999999999999999999"), 999999999999999999);
  for (const char* bad : {"", "0", "-1", "1e3", "12a", "0x10", "9999999999999999999", " 1", "012"})
    EXPECT_FALSE(ParseRunId(bad)) << bad;
}

TEST(JsonTest, ReadsTheVerifiersObjectAndRefusesDamage) {
  // The raw string leaves the escapes to the parser. The surrogate pair d83d, de00 has to join
  // into one character of four UTF-8 bytes.
  const auto j = ParseJson(R"({"a":[1,-2.5e1,true,null],"s":"\u00e9\ud83d\ude00\n","o":{}})");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["a"].Array.size(), 4u);
  EXPECT_EQ((*j)["a"].Array[1].Number, -25);
  EXPECT_EQ((*j)["s"].Text(), "\xc3\xa9\xf0\x9f\x98\x80\n");
  // Looking up an absent key gives null, so callers can chain lookups without testing each key.
  EXPECT_TRUE((*j)["missing"].IsNull());
  for (const char* bad : {"", "{", "{\"a\":}", "[1,]", "\"\\x\"", "tru", "{} x", "\"a\nb\"", "01x"})
    EXPECT_FALSE(ParseJson(bad)) << bad;
  // The brackets balance, so only the depth of 100 can be the reason for refusal.
  EXPECT_FALSE(ParseJson(std::string(100, '[') + std::string(100, ']'))) << "nesting is bounded";
}

TEST(JsonTest, StringsAreSafeInsideAPageAndValidUtf8) {
  EXPECT_EQ(JsonString("<script>&\"\\"), R"("\u003cscript\u003e\u0026\"\\")");
  // The byte ff never occurs in UTF-8 and is replaced, while the valid pair after it passes
  // unchanged. The literal is split because the b would otherwise be read as part of the hex
  // escape.
  EXPECT_EQ(JsonString("a\xff"
                       "b\xc3\xa9"),
            "\"a\\ufffdb\xc3\xa9\"");
  EXPECT_EQ(ParseJson(JsonString(std::string("x\0\x01y", 4)))->Text(), std::string("x\0\x01y", 4));
}

// The verifier's object as the game prints it, with the fields a case changes.
std::string Inspect(const std::string& status, const std::string& games, const std::string& reason = "null") {
  // The verified flag is derived from the status so that the two agree. The reason and the games
  // go in as raw JSON, so a text reason must bring its own quotes.
  return R"({"inspect":1,"file":"run.zxr","verified":)" +
         std::string(status == "verified" ? "true" : "false") + R"(,"status":")" + status + R"(","reason":)" +
         reason +
         R"(,"diverged_at":null,"exit_status":0,"format_version":2,"rules_id":1,"lives":3,"frames":9000,"seconds":144.0,"games":[)" +
         games + "]}\n";
}

TEST(VerdictTest, ReadsEachKindOfAnswer) {
  // The second game has no frames, end or comparable field, and is still read.
  const auto ok = ReadVerdict(Inspect(
      "verified",
      R"({"index":1,"first_frame":300,"last_frame":9000,"end":"game-over","score":1234,"level":3,"comparable":true,"category":"standard"},{"index":2,"score":5,"level":1,"category":"lives-1"})"));
  ASSERT_EQ(ok.Kind, TVerdict::TKind::Verified) << ok.Reason;
  ASSERT_EQ(ok.Games.size(), 2u);
  EXPECT_EQ(ok.Games[0].Score, 1234);
  EXPECT_EQ(ok.Games[1].Category, "lives-1");
  // The printed line ends in a newline, which must not be kept in the facts.
  EXPECT_EQ(ok.Facts.back(), '}');

  const auto diverged = ReadVerdict(Inspect("diverged", "", R"("frame 1800: score 120, expected 130")"));
  EXPECT_EQ(diverged.Kind, TVerdict::TKind::Rejected);
  EXPECT_EQ(diverged.Reason, "frame 1800: score 120, expected 130");
  // With a null reason the status itself is used to make one.
  EXPECT_EQ(ReadVerdict(Inspect("unknown-rules", "")).Reason, "not verified: unknown-rules");

  // Output that cannot be read as a verdict is Failed, not Rejected: it says nothing about the
  // run. The last case is a verified game without its category.
  for (const std::string& broken :
       {std::string(), std::string("zolbarix: unknown option"), std::string("{\"inspect\":2}"),
        Inspect("verified", R"({"index":1,"score":1,"level":1})")})
    EXPECT_EQ(ReadVerdict(broken).Kind, TVerdict::TKind::Failed) << broken;
}

TEST(VerdictTest, TheTimeLimitFollowsTheMostFramesAFileCanHold) {
  TVerifierSettings s;
  s.CpuBaseSeconds = 2;
  s.CpuPerHour = 10;
  s.MaxCpuSeconds = 120;
  // An empty file gets the base alone. For 19000 bytes below, 1216000 frames at 225000 an hour are
  // about 5.4 hours, giving 2 + 54 = 56 s.
  EXPECT_DOUBLE_EQ(CpuLimitSeconds(s, 0), 2);
  // 19 KB hold at most 64 frames a byte: 1.2 million frames, 5.5 hours of play.
  EXPECT_NEAR(CpuLimitSeconds(s, 19000), 2 + 10 * 19000 * 64 / 225000.0, 1e-9);
  // 100 MiB would come to almost 300000 s, so the maximum applies.
  EXPECT_DOUBLE_EQ(CpuLimitSeconds(s, 100u << 20), 120);
}

TEST(PageTest, EveryNameIsTextNeverMarkup) {
  const std::string evil = "<script>x</script>";
  const TBoards boards{
      {"standard", {{"standard", evil, 10, 2, 0, 7, 1}, {"standard", "\"'&", 5, 1, 86400, 8, 1}}}};
  const std::string page = HallOfFamePage(boards, true);
  // The tag is searched for without its closing bracket, so a script element with attributes would
  // be found too.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&quot;&#39;&amp;"), std::string::npos);
  EXPECT_NE(page.find("href=\"/play/index.html?replay=/api/runs/7/replay\""), std::string::npos);
  // The second game's time is 86400 s, exactly one day after the epoch.
  EXPECT_NE(page.find("1970-01-02"), std::string::npos);
  EXPECT_EQ(HallOfFamePage(boards, false).find("watch"), std::string::npos);
}

}  // namespace
