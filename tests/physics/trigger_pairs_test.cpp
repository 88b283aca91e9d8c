#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/trigger_pairs.h"

namespace sky::test {
namespace {

// Lists what `slot` overlaps now; how many of those were new entries.
int list(TriggerPairs& pairs, uint32_t slot, std::initializer_list<uint32_t> overlapping) {
  int entries = 0;
  pairs.begin(slot);
  for (uint32_t other : overlapping) entries += pairs.overlaps(slot, other);
  pairs.end(slot);
  return entries;
}

TEST(TriggerPairs, EntriesOnceLeavingOnlyThroughAListingOrForget) {
  TriggerPairs pairs;
  const uint32_t area = pairs.open(), a = pairs.open(), b = pairs.open();
  EXPECT_EQ(list(pairs, area, {a, b}), 2);
  EXPECT_EQ(list(pairs, a, {area}), 0);  // found from the other side: the same pair
  EXPECT_EQ(pairs.pairsOf(area), 2u);

  EXPECT_EQ(list(pairs, b, {}), 0);  // b moved away
  EXPECT_EQ(pairs.pairsOf(area), 1u);
  EXPECT_EQ(list(pairs, area, {a, b}), 1);  // and back: b is new, a is not

  pairs.forget(a);
  EXPECT_EQ(pairs.pairsOf(area), 1u);
  EXPECT_EQ(pairs.pairsOf(a), 0u);
  EXPECT_EQ(list(pairs, a, {area}), 1);
}

TEST(TriggerPairs, AClosedSlotGoesToTheNextColliderWithoutItsPairs) {
  TriggerPairs pairs;
  const uint32_t area = pairs.open(), gone = pairs.open();
  list(pairs, area, {gone});
  pairs.close(gone);
  const uint32_t next = pairs.open();
  EXPECT_EQ(next, gone);
  EXPECT_EQ(pairs.pairsOf(area), 0u);
  EXPECT_EQ(list(pairs, next, {area}), 1);

  pairs.clear();
  EXPECT_EQ(pairs.pairsOf(area), 0u);
  EXPECT_EQ(list(pairs, area, {next}), 1);
}

TEST(TriggerPairs, OneColliderInManyPairsLeavesThemInAnyOrder) {
  TriggerPairs pairs;
  const uint32_t area = pairs.open();
  std::vector<uint32_t> coins;
  for (uint32_t i = 0; i < 3 * TriggerPairs::kLinksPerSlot; ++i) coins.push_back(pairs.open());
  pairs.begin(area);
  int entries = 0;
  for (uint32_t coin : coins) entries += pairs.overlaps(area, coin);
  pairs.end(area);
  ASSERT_EQ(entries, int(coins.size()));
  EXPECT_EQ(pairs.pairsOf(area), coins.size()) << "more pairs than the room one slot brings";

  // The first, a middle one and the last leave through a listing; one more through forget.
  pairs.begin(area);
  for (size_t i = 1; i + 1 < coins.size(); ++i) {
    if (i == coins.size() / 2) continue;
    EXPECT_FALSE(pairs.overlaps(area, coins[i])) << i;
  }
  pairs.end(area);
  EXPECT_EQ(pairs.pairsOf(area), coins.size() - 3);
  for (size_t i : {size_t(0), coins.size() / 2, coins.size() - 1})
    EXPECT_EQ(pairs.pairsOf(coins[i]), 0u) << i;
  pairs.forget(coins[1]);
  EXPECT_EQ(pairs.pairsOf(area), coins.size() - 4);

  // Those that left enter again; those that stayed do not.
  EXPECT_EQ(list(pairs, area, {coins[0], coins[1], coins[2], coins.back()}), 3);
  pairs.close(area);
  for (uint32_t coin : coins) EXPECT_EQ(pairs.pairsOf(coin), 0u);
}

}  // namespace
}  // namespace sky::test
