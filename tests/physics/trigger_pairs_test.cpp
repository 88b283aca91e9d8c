#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sky::test
