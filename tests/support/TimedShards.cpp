/*
 * Splits the tests of a program over several processes so that each carries about the same time.
 * SelectTimedShard reads the request from the environment, has the time list parsed and all shards
 * planned, and then sets the gtest filter to the names of its own shard. The processes do not talk
 * to each other, so the plan must depend on nothing but the names, the times and the count.
 */
#include "support/TimedShards.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include "support/TestFiles.h"

namespace {

// Works by recursion: a star tries the rest of the pattern at each position of the name, its end
// included. For "A*c" and "Abc" the star tries "bc", which fails, then "c", which matches.
bool Glob(const char* pattern, const char* name)
{
    for (;;) {
        if (*pattern == '\0')
            return *name == '\0';
        if (*pattern == '*') {
            for (const char* at = name;; ++at) {
                if (Glob(pattern + 1, at))
                    return true;
                if (*at == '\0')
                    return false;
            }
        }
        if (*name == '\0' || (*pattern != '?' && *pattern != *name))
            return false;
        ++pattern;
        ++name;
    }
}

// An empty list holds no pattern and matches nothing, which PassesTestFilter relies on when there
// is no negative part.
bool AnyPattern(const std::string& patterns, const std::string& name)
{
    std::stringstream in(patterns);
    std::string one;
    while (std::getline(in, one, ':'))
        if (Glob(one.c_str(), name.c_str()))
            return true;
    return false;
}

// False means unset or empty. Text that is no whole number from 0 to 1000, such as "12x", gives
// true with -1, so that the caller refuses it rather than running without shards.
bool EnvInt(const char* name, int* out)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return false;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (*end != '\0' || v < 0 || v > 1000)
        v = -1;
    *out = static_cast<int>(v);
    return true;
}

} // namespace

std::vector<int> PlanShards(const std::vector<std::string>& names,
                            const std::map<std::string, double>& seconds, int count)
{
    std::vector<int> shard(names.size(), 0);
    if (count <= 1)
        return shard;
    double mean = 5.0;
    if (!seconds.empty()) {
        double sum = 0;
        for (const auto& t : seconds)
            sum += t.second;
        mean = sum / static_cast<double>(seconds.size());
    }
    std::vector<double> cost(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        auto known = seconds.find(names[i]);
        cost[i] = known != seconds.end() ? known->second : mean;
    }
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Indexes are sorted, not names, so the result can be given in the caller's order. std::sort
    // does not keep the order of equal elements, so the comparison by name is what makes each
    // process sort alike.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return cost[a] != cost[b] ? cost[a] > cost[b] : names[a] < names[b];
    });
    std::vector<double> load(static_cast<size_t>(count), 0.0);
    for (size_t i : order) {
        // min_element returns the first smallest load, hence the lower index on a tie. Costs 6, 4,
        // 3, 2 on two shards: 6 goes to shard 0, 4 and 3 to shard 1, 2 to shard 0, for loads of 8
        // and 7.
        size_t least = std::min_element(load.begin(), load.end()) - load.begin();
        shard[i] = static_cast<int>(least);
        load[least] += cost[i];
    }
    return shard;
}

std::map<std::string, double> ParseShardTimes(const std::string& text)
{
    std::map<std::string, double> times;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::stringstream fields(line);
        double s = 0;
        std::string name, rest;
        // A line counts only with a number that is not negative and exactly one name; "1.5 A.B
        // more" is dropped.
        if (line.empty() || line[0] == '#' || !(fields >> s >> name) || (fields >> rest) || s < 0)
            continue;
        // A name listed twice keeps its last time.
        times[name] = s;
    }
    return times;
}

bool PassesTestFilter(const std::string& name, const std::string& filter)
{
    // Only the first dash splits: "A.*-A.b" gives "A.*" and "A.b". Without a dash, substr up to
    // npos takes the whole filter as positive.
    size_t dash = filter.find('-');
    std::string positive = filter.substr(0, dash);
    std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    if (positive.empty())
        positive = "*";
    return AnyPattern(positive, name) && !AnyPattern(negative, name);
}

bool SelectTimedShard()
{
    int count = 0, index = 0;
    if (!EnvInt("TEST_SHARD_COUNT", &count))
        return true;
    // The index counts from 0, so a count of 4 allows 0 to 3.
    if (!EnvInt("TEST_SHARD_INDEX", &index) || count < 1 || index < 0 || index >= count) {
        std::fprintf(stderr, "TEST_SHARD_COUNT and TEST_SHARD_INDEX name no shard\n");
        return false;
    }
    std::map<std::string, double> seconds;
    const char* list = std::getenv("TEST_SHARD_TIMES");
    if (list && *list) {
        // The variable holds a Unix path, which has to be turned into the form Wine opens.
        std::string path = HostPath(list);
        std::ifstream in(path.c_str(), std::ios::binary);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            seconds = ParseShardTimes(text.str());
        } else if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "TEST_SHARD_TIMES: %s cannot be read\n", list);
            return false;
        }
        // A list not made yet: every test counts alike.
    }
    std::vector<std::string> names;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        // Tests that the given filter leaves out are planned too, so the plan does not change with
        // the filter.
        for (int t = 0; t < suite.total_test_count(); ++t)
            names.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
    }
    std::vector<int> plan = PlanShards(names, seconds, count);
    std::string given = GTEST_FLAG_GET(filter);
    std::string filter;
    for (size_t i = 0; i < names.size(); ++i) {
        // The given filter has to be applied here, because setting the flag below replaces it.
        if (plan[i] != index || !PassesTestFilter(names[i], given))
            continue;
        if (!filter.empty())
            filter += ':';
        filter += names[i];
    }
    // A shard with no test runs none.
    GTEST_FLAG_SET(filter, filter.empty() ? std::string("-*") : filter);
    return true;
}
