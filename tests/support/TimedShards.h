#pragma once
#include <map>
#include <string>
#include <vector>

// Shards of a test program balanced by the tests' measured times. TEST_SHARD_COUNT and
// TEST_SHARD_INDEX in the environment ask for one shard, TEST_SHARD_TIMES names the list of
// times (lines "seconds Suite.Name"; "#" begins a comment). Every shard process makes the same
// plan from the program's tests and the list, so each test runs in exactly one shard; a test
// missing from the list counts as the list's mean time (5 s without a list, or when the file
// named is not there).

// The shard of each name, in the order given: longest first, each to the shard that holds the
// least time so far (the lower index on a tie); equal times go by name.
std::vector<int> PlanShards(const std::vector<std::string>& names,
                            const std::map<std::string, double>& seconds, int count);

// The times of a list's text; lines it cannot read are passed over.
std::map<std::string, double> ParseShardTimes(const std::string& text);

// Whether a full test name passes a --gtest_filter value ("positive:patterns-negative:patterns",
// "*" and "?" as wildcards; an empty positive part is "*").
bool PassesTestFilter(const std::string& name, const std::string& filter);

// When the environment asks for a shard, narrows the filter to the tests of that shard (and of
// the filter given). Called after InitGoogleTest; false with a message when the request cannot
// be met (a bad count or index, a list that cannot be read).
bool SelectTimedShard();
