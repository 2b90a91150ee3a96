/*
 * Checks four containers whose enumeration order is part of their contract. SlotDictionary and
 * SlotSet enumerate by slot and reuse freed slots, so both run through the same table of
 * operations; InsertionOrderedMap puts new keys last, and SortedFloatMap keeps its keys ascending.
 * Duplicate keys are refused by the adding calls, and the log counters tell reported refusals from
 * silent ones.
 */
#include "engine/text/SlotDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

using Names = std::vector<std::string>;

// Runs "+k" (add), "-k" (remove) and "clear" on a dictionary and a set.
template <class Container, class AddFn>
void Apply(Container& c, const Names& ops, AddFn add) {
  // Operations run strictly in sequence, since the order of removals decides which slot the next
  // insertion takes.
  for (const auto& op : ops) {
    if (op == "clear") {
      c.Clear();
    } else if (op[0] == '+') {
      // The caller supplies add because a dictionary needs a value and a set does not; removing
      // and clearing look the same for both.
      add(c, op.substr(1));
    } else {
      c.Remove(op.substr(1));
    }
  }
}

struct OrderCase {
  Names ops;
  Names order;
};

// In the first row a, b, c and d take slots 0 to 3, then b frees slot 1 and d frees slot 3. The
// new e takes slot 3, giving a, c, e. In the next rows f takes slot 1, and g, with no free slot
// left, goes to slot 4.
const OrderCase kOrderCases[] = {
    // The slot freed last is taken first.
    {{"+a", "+b", "+c", "+d", "-b", "-d", "+e"}, {"a", "c", "e"}},
    {{"+a", "+b", "+c", "+d", "-b", "-d", "+e", "+f"}, {"a", "f", "c", "e"}},
    {{"+a", "+b", "+c", "+d", "-b", "-d", "+e", "+f", "+g"}, {"a", "f", "c", "e", "g"}},
    {{"+a", "+b", "-a", "+c"}, {"c", "b"}},
    {{"+a", "+b", "+c", "-a", "-b", "-c", "+d", "+e", "+f"}, {"f", "e", "d"}},
    {{"+a", "+b", "-a", "+a"}, {"a", "b"}},
    {{"+a", "-a", "+b", "-b", "+c"}, {"c"}},
    // A removal of a missing key frees nothing.
    {{"+a", "-z", "+b"}, {"a", "b"}},
    // Clear resets the slots: the next entries start from the first slot.
    {{"+a", "+b", "-a", "clear", "+c", "+d"}, {"c", "d"}},
};

TEST(SlotDictionary, EnumerationOrderAfterRemovesAndInserts) {
  for (const auto& c : kOrderCases) {
    SlotDictionary<std::string, int> dict;
    int next = 0;
    // No row adds a key that is still present, so each Add has to succeed.
    Apply(dict, c.ops, [&](auto& d, const std::string& k) { EXPECT_TRUE(d.Add(k, next++)); });
    Names keys;
    for (const auto& [key, value] : dict) keys.push_back(key);
    EXPECT_EQ(keys, c.order) << "after " << c.ops.size() << " operations";
    EXPECT_EQ(dict.Count(), c.order.size());
    // Keys() is called twice to form one range, so its iterators must refer to the dictionary
    // itself and not to a copy made per call.
    Names viaKeys(dict.Keys().begin(), dict.Keys().end());
    EXPECT_EQ(viaKeys, c.order);
  }
}

TEST(SlotSet, SameOrderRulesAsTheDictionary) {
  for (const auto& c : kOrderCases) {
    SlotSet<std::string> set;
    Apply(set, c.ops, [](auto& s, const std::string& k) { EXPECT_TRUE(s.Add(k)); });
    EXPECT_EQ(Names(set.begin(), set.end()), c.order);
  }
  SlotSet<int> ints;
  EXPECT_TRUE(ints.Add(1));
  EXPECT_FALSE(ints.Add(1));
  EXPECT_TRUE(ints.Contains(1));
  EXPECT_TRUE(ints.Remove(1));
  EXPECT_FALSE(ints.Remove(1));
  EXPECT_TRUE(ints.Empty());
}

TEST(SlotDictionary, AddTryAddSetAndLookup) {
  SlotDictionary<std::string, int> d;
  ResetLogCounts();
  EXPECT_TRUE(d.Add("a", 1));
  EXPECT_FALSE(d.Add("a", 2));  // refused with an error; the first value stays
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_FALSE(d.TryAdd("a", 3));
  // Still 1: TryAdd refuses a duplicate without logging, unlike Add.
  EXPECT_EQ(GetLogCounts().errors, 1);
  d.Add("b", 2);
  d.Add("c", 3);
  d.Set("a", 10);  // replaced in its slot
  d["d"] = 4;      // added
  // Indexing an existing key yields a reference to its value, so b goes from 2 to 7.
  d["b"] += 5;
  int v = 0;
  EXPECT_TRUE(d.TryGetValue("a", v));
  EXPECT_EQ(v, 10);
  EXPECT_FALSE(d.TryGetValue("zz", v));
  EXPECT_EQ(d.Find("zz"), nullptr);
  EXPECT_TRUE(d.ContainsKey("d"));
  std::vector<int> values(d.Values().begin(), d.Values().end());
  // Set left a in its first slot, and d, added by indexing, took the next new one.
  EXPECT_EQ(values, (std::vector<int>{10, 7, 3, 4}));
  for (auto& [key, value] : d) value *= 2;
  EXPECT_EQ(*d.Find("c"), 6);
}

TEST(SlotDictionary, RemovingReleasesTheValue) {
  SlotDictionary<int, std::shared_ptr<int>> d;
  auto shared = std::make_shared<int>(5);
  d.Add(1, shared);
  EXPECT_EQ(shared.use_count(), 2);
  EXPECT_TRUE(d.Remove(1));
  // The value has to be released on removal. If the freed slot kept it until reuse, the count
  // would still be 2.
  EXPECT_EQ(shared.use_count(), 1);
  EXPECT_FALSE(d.Remove(1));
  EXPECT_EQ(d.begin(), d.end());
}

TEST(InsertionOrderedMap, KeepsFirstInsertionOrder) {
  InsertionOrderedMap<std::string, int> m;
  m.Add("a", 1);
  m.Add("b", 2);
  m.Add("c", 3);
  EXPECT_FALSE(m.TryAdd("a", 9));
  m.Set("a", 5);     // keeps its place
  m.Remove("b");
  // The order becomes a, c, b here. Adding d and removing c then gives a, b, d, so unlike in the
  // slot containers the gap is not refilled.
  m["b"] = 7;        // a new insertion goes last
  m.Add("d", 4);
  m.Remove("c");
  Names keys(m.Keys().begin(), m.Keys().end());
  EXPECT_EQ(keys, (Names{"a", "b", "d"}));
  std::vector<int> values(m.Values().begin(), m.Values().end());
  EXPECT_EQ(values, (std::vector<int>{5, 7, 4}));
  int v;
  EXPECT_TRUE(m.TryGetValue("d", v));
  EXPECT_EQ(v, 4);
  m.Clear();
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_EQ(m.begin(), m.end());
}

TEST(SortedFloatMap, AscendingAndRefusesDuplicates) {
  SortedFloatMap<std::string> m;
  EXPECT_TRUE(m.Add(3.5f, "c"));
  EXPECT_TRUE(m.Add(1.0f, "a"));
  EXPECT_TRUE(m.Add(2.25f, "b"));
  EXPECT_FALSE(m.Add(2.25f, "later"));  // the earlier entry stays
  EXPECT_TRUE(m.Add(0.0f, "zero"));
  // Negative zero compares equal to zero, so it counts as a duplicate key.
  EXPECT_FALSE(m.Add(-0.0f, "negative zero"));
  EXPECT_TRUE(m.Add(-1.0f, "neg"));
  Names order;
  for (const auto& [key, value] : m) order.push_back(value);
  EXPECT_EQ(order, (Names{"neg", "zero", "a", "b", "c"}));
  std::string v;
  EXPECT_TRUE(m.TryGetValue(2.25f, v));
  EXPECT_EQ(v, "b");
  EXPECT_TRUE(m.Remove(1.0f));
  EXPECT_FALSE(m.ContainsKey(1.0f));
  // Five keys were accepted and 1.0 was removed; the two refused ones left no trace.
  EXPECT_EQ(m.Count(), 4u);

  ResetLogCounts();
  // NaN is neither less than nor greater than any key, so it has no place in a sorted order and is
  // refused with an error.
  EXPECT_FALSE(m.Add(std::numeric_limits<float>::quiet_NaN(), "nan"));
  EXPECT_EQ(GetLogCounts().errors, 1);
  m.Clear();
  EXPECT_TRUE(m.Empty());
}

}  // namespace
}  // namespace engine
