// The end-point index's search by gradient in a long list (a fan's centre)
// against a plain scan of the list, for stretches of every length: short
// ones scanned, long ones searched by blocks, very long ones walked in
// position order; with removals, with positions passed by a sweep, with
// one stretch searched again and again as in a joining's turn, and with
// the sweep's own line searching from its own place. Also the numbering
// of given points again.
#include "vectrim/endpoint_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace hpgl::vectrim {
namespace {

TEST(EndpointIndex, LongListSearchByGradientFindsTheLowestLineInReach) {
  constexpr int kLines = 40000;
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> angle(-89.9, 89.9);
  std::vector<float> gradients(kLines + 1, 0.0f);
  EndpointIndex index;
  index.reset(1, kLines);
  for (int p = 1; p <= kLines; ++p) {
    // Rays from (0, 0); every tenth a copy of the one before.
    if (p > 1 && p % 10 == 0) {
      gradients[p] = gradients[p - 1];
    } else {
      gradients[p] = static_cast<float>(angle(rng));
    }
    const double radians = gradients[p] * 3.14159265358979 / 180;
    index.add(p, 0, 0, static_cast<float>(1000 * std::cos(radians)), static_cast<float>(1000 * std::sin(radians) + p));
  }
  index.build(gradients.data());
  const int centre = index.startPoint(1);
  std::vector<bool> present(kLines + 1, true);

  // About 2, 150 and 2000 lines within reach: scanned, blocks, walked.
  for (double reach : {0.005, 0.3, 4.5}) {
    SCOPED_TRACE("reach " + std::to_string(reach));
    std::uniform_int_distribution<int> position(1, kLines);
    for (int sweep = 1; sweep <= kLines; sweep += 37) {
      // Searches look above the sweep, which has passed the lines below.
      for (int q = 0; q < 3; ++q) {
        const int after = q == 0 ? sweep : sweep + position(rng) % 500;
        const int below = q == 2 ? after + position(rng) % 4000 : EndpointIndex::kNone;
        const float g = q == 1 ? gradients[position(rng)] : static_cast<float>(angle(rng));
        // As the search asks of it, the test passes only lines in reach,
        // and none that were passed.
        auto accept = [&](int p) {
          return present[p] && p % 3 != 0 && std::fabs(static_cast<double>(gradients[p]) - g) <= reach;
        };
        int expected = below;
        for (int p = after + 1; p <= kLines && (below == EndpointIndex::kNone || p < below); ++p) {
          if (present[p] && accept(p)) {
            expected = p;
            break;
          }
        }
        ASSERT_EQ(index.starts().firstAcceptedNear(centre, after, below, g, reach, accept), expected)
            << "after " << after << " gradient " << g;
      }
      // The sweep's own line searching near its own gradient, as the
      // double-line search does: its stretch is found from its own place.
      {
        const float g = gradients[sweep];
        auto accept = [&](int p) {
          return present[p] && p % 3 != 0 && std::fabs(static_cast<double>(gradients[p]) - g) <= reach;
        };
        const int below = sweep % 2 == 0 ? sweep + position(rng) % 4000 : EndpointIndex::kNone;
        int expected = below;
        for (int p = sweep + 1; p <= kLines && (below == EndpointIndex::kNone || p < below); ++p) {
          if (accept(p)) {
            expected = p;
            break;
          }
        }
        // Asking ahead for a later line's places changes no answer.
        index.starts().prefetchOwn(centre, std::min(sweep + 8 + sweep % 50, kLines));
        ASSERT_EQ(index.starts().firstAcceptedNearOwn(centre, sweep, below, reach, accept), expected)
            << "own line " << sweep;
      }
      // A joining's turn: the same stretch again and again, each search
      // above the last answer, which is taken out in between or passed
      // (and then turned down by the test).
      {
        const float g = gradients[position(rng)];
        auto accept = [&](int p) {
          return present[p] && p % 3 != 0 && std::fabs(static_cast<double>(gradients[p]) - g) <= reach;
        };
        for (int after = sweep, step = 0; step < 6; ++step) {
          int expected = EndpointIndex::kNone;
          for (int p = after + 1; p <= kLines; ++p) {
            if (present[p] && accept(p)) {
              expected = p;
              break;
            }
          }
          ASSERT_EQ(index.starts().firstAcceptedNear(centre, after, EndpointIndex::kNone, g, reach, accept), expected)
              << "turn step " << step << " after " << after << " gradient " << g;
          if (expected == EndpointIndex::kNone) break;
          if (step % 2 == 0)
            index.remove(expected);
          else
            index.pass(expected);
          present[expected] = false;
          after = expected;
        }
      }
      for (int k = 0; k < 20; ++k) {
        const int p = position(rng);
        if (p > sweep && present[p]) {
          index.remove(p);
          present[p] = false;
        }
      }
      for (int p = sweep; p < sweep + 37 && p <= kLines; ++p) index.pass(p);
    }
    // The next reach starts from a fresh index.
    index.reset(1, kLines);
    for (int p = 1; p <= kLines; ++p) {
      const double radians = gradients[p] * 3.14159265358979 / 180;
      index.add(p, 0, 0, static_cast<float>(1000 * std::cos(radians)), static_cast<float>(1000 * std::sin(radians) + p));
    }
    index.build(gradients.data());
    present.assign(kLines + 1, true);
  }
}

// Long lists are searched by the proportion of a position within the
// list's range; positions bunched at the ends or spread unevenly must still
// give the first present entry above any position, removals included.
TEST(EndpointIndex, LongListsWithUnevenPositionsFindTheNextEntry) {
  std::mt19937 rng(7);
  for (const int length : {65, 300, 5000}) {
    SCOPED_TRACE("length " + std::to_string(length));
    // Most lines of the point's list at its two ends, the others between
    // at random; the other positions hold lines elsewhere.
    const int last = 40 * length;
    std::vector<bool> atCentre(last + 1, false);
    for (int k = 1; k <= length / 3; ++k) atCentre[k] = atCentre[last + 1 - k] = true;
    std::uniform_int_distribution<int> anywhere(1, last);
    for (int k = 0; k < length - 2 * (length / 3);) {
      const int p = anywhere(rng);
      if (!atCentre[p]) {
        atCentre[p] = true;
        ++k;
      }
    }
    EndpointIndex index;
    index.reset(1, last);
    for (int p = 1; p <= last; ++p) {
      if (atCentre[p])
        index.add(p, 0, 0, 1, static_cast<float>(p));
      else
        index.add(p, static_cast<float>(p), 1, static_cast<float>(p), 2);
    }
    index.build();
    const int centre = index.startPoint(1);
    ASSERT_EQ(index.starts().entries(centre), length);
    std::vector<bool> present = atCentre;
    auto check = [&] {
      for (int after = 0; after <= last; after += 1 + after % 7) {
        int expected = EndpointIndex::kNone;
        for (int p = after + 1; p <= last; ++p) {
          if (present[p]) {
            expected = p;
            break;
          }
        }
        const int entry = index.starts().find(centre, after);
        ASSERT_EQ(entry == EndpointIndex::kNone ? EndpointIndex::kNone : index.starts().position(entry), expected)
            << "after " << after;
      }
    };
    check();
    for (int p = 1; p <= last; ++p) {
      if (present[p] && anywhere(rng) % 3 == 0) {
        index.remove(p);
        present[p] = false;
      }
    }
    check();
  }
}

// A build that numbers given points again numbers them as hashing the
// same lines would: in the order the lines meet them, over those lines'
// points only, whatever numbers the caller gave.
TEST(EndpointIndex, RenumberedPointsAreTheOnesHashingGives) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> coordinate(0, 30);
  constexpr int kLines = 400;
  struct Line {
    float x1, y1, x2, y2;
  };
  std::vector<Line> lines(kLines + 1);
  auto at = [&] { return static_cast<float>(coordinate(rng)); };
  for (Line& l : lines) l = {at(), at(), at(), at()};
  EndpointIndex all;
  all.reset(1, kLines);
  for (int p = 1; p <= kLines; ++p) all.add(p, lines[p].x1, lines[p].y1, lines[p].x2, lines[p].y2);
  all.build();
  // The caller's numbers: the first build's, spread over a wider range.
  std::vector<int> spread(static_cast<std::size_t>(all.points()));
  for (std::size_t k = 0; k < spread.size(); ++k) spread[k] = static_cast<int>(3 * k + 1);
  std::shuffle(spread.begin(), spread.end(), rng);
  const int spreadPoints = 3 * all.points() + 1;
  std::vector<bool> entered(kLines + 1);
  for (int p = 1; p <= kLines; ++p) entered[p] = coordinate(rng) % 3 != 0;
  EndpointIndex hashed, renumbered;
  hashed.reset(1, kLines);
  renumbered.reset(1, kLines, spreadPoints, true);
  for (int p = 1; p <= kLines; ++p) {
    if (!entered[p]) continue;
    hashed.add(p, lines[p].x1, lines[p].y1, lines[p].x2, lines[p].y2);
    auto given = [&](int point) { return spread[static_cast<std::size_t>(point)]; };
    renumbered.add(p, given(all.startPoint(p)), given(all.endPoint(p)));
  }
  hashed.build();
  renumbered.build();
  ASSERT_EQ(renumbered.points(), hashed.points());
  for (int p = 1; p <= kLines; ++p) {
    if (!entered[p]) continue;
    ASSERT_EQ(renumbered.startPoint(p), hashed.startPoint(p)) << p;
    ASSERT_EQ(renumbered.endPoint(p), hashed.endPoint(p)) << p;
  }
}

}  // namespace
}  // namespace hpgl::vectrim
