// The helper threads: every job and every part runs exactly once, results
// are taken in order whoever ran them, and a failure reaches the owner in
// order.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "vectrim/helper_threads.h"

namespace hpgl::vectrim {
namespace {

TEST(HelperThreads, JobsRunOnceAndFailuresReachTheOwnerInOrder) {
  for (unsigned helpers : {0u, 1u, 3u}) {
    HelperThreads threads(helpers);
    std::vector<int> done(40, 0);
    std::vector<std::size_t> jobs;
    for (int k = 0; k < 40; ++k) {
      jobs.push_back(threads.add([&done, k] {
        if (k == 17) throw std::runtime_error("job 17");
        done[static_cast<std::size_t>(k)] += 1;
      }));
    }
    for (int k = 0; k < 40; ++k) {
      if (k == 17) {
        EXPECT_THROW(threads.finish(jobs[static_cast<std::size_t>(k)]), std::runtime_error);
      } else {
        threads.finish(jobs[static_cast<std::size_t>(k)]);
        EXPECT_EQ(done[static_cast<std::size_t>(k)], 1) << "helpers " << helpers << " job " << k;
      }
    }
  }
}

TEST(HelperThreads, PartsCoverTheRangeOnceInNumberedOrder) {
  for (unsigned parts : {1u, 2u, 4u, 9u}) {
    for (int last : {0, 1, 3, 1000}) {
      std::vector<std::atomic<int>> visits(static_cast<std::size_t>(last) + 2);
      std::vector<int> firstOf(parts, -1), lastOf(parts, -1);
      inParts(1, last, parts, [&](unsigned part, int from, int to) {
        firstOf[part] = from;
        lastOf[part] = to;
        for (int k = from; k <= to; ++k) ++visits[static_cast<std::size_t>(k)];
      });
      for (int k = 1; k <= last; ++k) EXPECT_EQ(visits[static_cast<std::size_t>(k)].load(), 1);
      // The parts that ran follow one another from 1 to last.
      int next = 1;
      for (unsigned p = 0; p < parts; ++p) {
        if (firstOf[p] < 0) continue;
        EXPECT_EQ(firstOf[p], next);
        next = lastOf[p] + 1;
      }
      EXPECT_EQ(next, last + 1);
    }
  }
  // The lowest part's failure is the one raised, after every part ended.
  std::atomic<int> ended{0};
  try {
    inParts(1, 100, 4, [&](unsigned part, int, int) {
      ++ended;
      if (part >= 2) throw std::runtime_error(part == 2 ? "two" : "three");
    });
    ADD_FAILURE() << "no failure raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "two");
  }
  EXPECT_EQ(ended.load(), 4);
}

}  // namespace
}  // namespace hpgl::vectrim
