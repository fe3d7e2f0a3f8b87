// test_random_pick.cpp: the pick over a large list is even, every seed an order of its own, every run a seed of its own.
#include "candidate_list.h"
#include "platform.h"
#include "random_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const int32_t kLibrary = 100000; // a large music collection

// Lists count files in scan order; returns the first entry, from which an
// entry's position is its distance (entries never move).
const CandidateEntry* listLibrary(int32_t count)
{
    emptyCandidates();
    for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(0, appendCandidate(("/musik/" + std::to_string(i) + ".mp3").c_str()));
    return candidateAt(0);
}

// Pearson's statistic of counts against an even spread of expected each,
// scaled by spread (1 for a multinomial count; 1 - p where every fill takes
// each position at most once, with chance p).
double chiSquare(const std::vector<int64_t>& counts, double expected, double spread)
{
    double sum = 0;
    for (int64_t c : counts)
        sum += (c - expected) * (c - expected);
    return sum / (expected * spread);
}

// The bounds of a chi-square with df degrees of freedom that an even pick
// leaves with a chance of 0.1 % each (Wilson and Hilferty).
double chiSquareBound(int64_t df, double z)
{
    double k = 2.0 / (9.0 * (double)df);
    return (double)df * std::pow(1.0 - k + z * std::sqrt(k), 3);
}
const double kZ = 3.09;

void expectEven(const std::vector<int64_t>& counts, double expected, double spread)
{
    double x = chiSquare(counts, expected, spread);
    int64_t df = (int64_t)counts.size() - 1;
    EXPECT_LT(x, chiSquareBound(df, kZ)) << "some positions picked far more often than others";
    EXPECT_GT(x, chiSquareBound(df, -kZ)) << "picks spread too regularly to be random";
}

class RandomPick : public ::testing::Test {
protected:
    void TearDown() override { emptyCandidates(); }
};

// Many fills of half the library each, one seed a fill, picked and taken off
// as the fill does: every position is picked about as often, and none never.
TEST_F(RandomPick, EveryPositionOfALargeListIsPickedAsOftenOverManyFills)
{
    const int fills = 40;
    const int32_t picks = kLibrary / 2;
    std::vector<int64_t> counts(kLibrary, 0);
    for (int fill = 1; fill <= fills; ++fill) {
        const CandidateEntry* first = listLibrary(kLibrary);
        seedPick((uint64_t)fill);
        for (int32_t k = 0; k < picks; ++k) {
            CandidateEntry* entry = pickCandidate();
            ASSERT_NE(nullptr, entry) << "fill " << fill << ", pick " << k;
            ASSERT_NE(nullptr, entry->path) << "a position picked twice in one fill";
            ++counts[entry - first];
            takeOffCandidate(entry);
        }
    }
    const double p = (double)picks / kLibrary;
    expectEven(counts, fills * p, 1 - p);
    int32_t never = 0;
    for (int64_t c : counts)
        never += c == 0;
    EXPECT_EQ(0, never) << "positions never picked in " << fills << " fills";
}

// The first pick under many seeds lands anywhere on the list, each position
// about as often.
TEST_F(RandomPick, TheFirstPickOfManySeedsSpreadsOverTheWholeList)
{
    const int64_t seeds = 5 * (int64_t)kLibrary;
    const CandidateEntry* first = listLibrary(kLibrary);
    std::vector<int64_t> counts(kLibrary, 0);
    for (int64_t seed = 1; seed <= seeds; ++seed) {
        seedPick((uint64_t)seed);
        ++counts[pickCandidate() - first];
    }
    expectEven(counts, (double)seeds / kLibrary, 1);
}

// Where count does not divide 2^32, a draw brought to it by multiply and
// shift alone favours some numbers: with 3 * 2^30 every third would come
// twice as often; by the rest of a division, the lowest third would.
TEST_F(RandomPick, DrawsBelowACountFavourNoNumber)
{
    const uint32_t count = 3u << 30;
    seedPick(99);
    std::vector<int64_t> byRest(3, 0), byThird(3, 0);
    const int draws = 300000;
    for (int i = 0; i < draws; ++i) {
        uint32_t r = drawBelow(count);
        ++byRest[r % 3];
        ++byThird[r >> 30];
    }
    expectEven(byRest, draws / 3.0, 1);
    expectEven(byThird, draws / 3.0, 1);

    struct Case {
        const char* name;
        uint32_t count;
    } cases[] = {
        {"one", 1}, {"two", 2}, {"seven", 7}, {"the largest list", 0x7FFFFFFFu},
        {"2^31", 0x80000000u}, {"the largest count", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        uint32_t highest = 0;
        for (int i = 0; i < 1000; ++i) {
            uint32_t r = drawBelow(c.count);
            ASSERT_LT(r, c.count) << c.name;
            highest = std::max(highest, r);
        }
        EXPECT_GE(highest, c.count - 1 - c.count / 100) << c.name << ": the top of the range is never drawn";
    }
}

// The picks of the first 100 passes over 1,000 files under seed.
std::vector<int32_t> firstPicks(uint64_t seed)
{
    const CandidateEntry* first = listLibrary(1000);
    seedPick(seed);
    std::vector<int32_t> order;
    for (int k = 0; k < 100; ++k) {
        CandidateEntry* entry = pickCandidate();
        order.push_back((int32_t)(entry - first));
        takeOffCandidate(entry);
        rand(); // Xft draws from rand() while a run is shown; the pick must not move
    }
    return order;
}

TEST_F(RandomPick, AnOrderFollowsFromItsSeedAlone)
{
    EXPECT_EQ(firstPicks(2024), firstPicks(2024)) << "one seed, two orders";
    EXPECT_NE(firstPicks(2024), firstPicks(2025)) << "neighbouring seeds, one order";
    EXPECT_NE(firstPicks(1), firstPicks(1ull << 32)) << "seeds apart only in their high half, one order";
}

// Two calls in one process and one in another each give a seed of their own.
TEST_F(RandomPick, EverySeedFromTheSystemIsNew)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        uint64_t seed = platformRandomSeed();
        _exit(write(fds[1], &seed, sizeof seed) == (ssize_t)sizeof seed ? 0 : 1);
    }
    close(fds[1]);
    uint64_t other = 0;
    ASSERT_EQ((ssize_t)sizeof other, read(fds[0], &other, sizeof other));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));

    uint64_t a = platformRandomSeed();
    uint64_t b = platformRandomSeed();
    EXPECT_NE(a, b) << "two calls, one seed";
    EXPECT_NE(a, other) << "two processes, one seed";
    EXPECT_NE(b, other) << "two processes, one seed";
}

} // namespace
