/*
 * Tests that Random's uniform draw first hands out scripted values in order, each brought below
 * its bound, and then a seeded sequence that repeats for the same seed. Bounds of 0 and 1 give 0
 * without using up a scripted value.
 */
#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct RandomTest : ::testing::Test {
    // Reset after each test so that a script or seed left by one test cannot reach the next.
    void TearDown() override { Random::reset(); }
};

TEST_F(RandomTest, BoundsBelowTwoAlwaysDrawZero)
{
    Random::scriptDraws({ 7, 7 });
    EXPECT_EQ(Random::arc4random_uniform(0), 0u);
    EXPECT_EQ(Random::arc4random_uniform(1), 0u);
    // Neither used up a scripted draw.
    EXPECT_EQ(Random::arc4random_uniform(100), 7u);
}

TEST_F(RandomTest, ScriptedDrawsComeInOrderReducedBelowTheirBound)
{
    Random::scriptDraws({ 5, 9, 2 });
    EXPECT_EQ(Random::arc4random_uniform(6), 5u);
    // 9 is not below 5, so this draw comes back as 4.
    EXPECT_EQ(Random::arc4random_uniform(5), 4u);
    EXPECT_EQ(Random::arc4random_uniform(4), 2u);
}

TEST_F(RandomTest, ASeedRepeatsItsSequenceAfterTheScriptRunsOut)
{
    auto draws = [] {
        std::vector<std::uint32_t> values;
        for (int i = 0; i < 50; ++i)
            values.push_back(Random::arc4random_uniform(6));
        return values;
    };
    Random::setSeed(42);
    auto first = draws();
    Random::scriptDraws({ 3 });
    // The script was set before the reseed and still supplies the first draw, so setSeed keeps
    // pending scripted values; the 50 seeded draws after it must equal the first run.
    Random::setSeed(42);
    EXPECT_EQ(Random::arc4random_uniform(6), 3u);
    EXPECT_EQ(draws(), first);
    for (auto value : first)
        EXPECT_LT(value, 6u);
    // More than one distinct value rules out a sequence stuck on a constant.
    EXPECT_GT(std::set(first.begin(), first.end()).size(), 1u);
}

TEST_F(RandomTest, UnscriptedDrawsStayBelowTheBound)
{
    for (std::uint32_t bound : { 2u, 3u, 6u, 1000u })
        for (int i = 0; i < 20; ++i)
            EXPECT_LT(Random::arc4random_uniform(bound), bound);
}

}
