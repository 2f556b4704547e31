// The table builder, which every reader fills: its in-order path against the
// sorting one over generated sequences of values and erasures, the cells it
// counts as filled, and the extent it gives (the values' own, whatever places
// held none).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <utility>

#include "fitcore/limits.h"
#include "sheetgrid/io/tablesize.h"

using trelvo::io::IoError;
using trelvo::io::Table;
using trelvo::io::TableBuilder;
namespace limits = trelvo::limits;

namespace {

struct Step {
  int row;
  int col;
  bool erase;
  QString text;
};

// What the table must hold: the last value put at each place, unless a
// later erasure dropped it; and its extent, one past the last row and the
// last column of those values.
struct Model {
  std::map<std::pair<int, int>, QString> cells;
  void apply(const Step& s) {
    if (s.erase) cells.erase({s.row, s.col});
    else cells[{s.row, s.col}] = s.text;
  }
  int height() const { return cells.empty() ? 0 : cells.rbegin()->first.first + 1; }
  // The non-empty values (the texts "" and " " are not filled).
  qint64 filled() const {
    return std::count_if(cells.begin(), cells.end(),
                         [](const auto& c) { return !c.second.isEmpty() && c.second != QStringLiteral(" "); });
  }
  int width() const {
    int w = 0;
    for (const auto& [place, text] : cells) w = std::max(w, place.second + 1);
    return w;
  }
};

std::vector<Step> generated(std::mt19937& random, bool in_order) {
  std::uniform_int_distribution<int> count(0, 40), coordinate(0, 9), kind(0, 3);
  std::vector<Step> steps(static_cast<std::size_t>(count(random)));
  for (Step& s : steps) {
    s.row = coordinate(random);
    s.col = coordinate(random);
    s.erase = kind(random) == 0;
    // Empty texts and a lone blank are values too (a CSV field of nothing
    // holds its place), though neither fills its cell.
    const int text = kind(random);
    s.text = text == 1 ? QString() : text == 2 ? QStringLiteral(" ") : QString::number(s.row * 10 + s.col);
  }
  if (in_order) {
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return std::make_pair(a.row, a.col) < std::make_pair(b.row, b.col); });
  }
  return steps;
}

class Generated : public ::testing::TestWithParam<bool> {};

TEST_P(Generated, TableIsTheLastValueAtEachPlaceWithinTheValuesExtent) {
  std::mt19937 random(GetParam() ? 11 : 12);
  for (int round = 0; round < 3000; ++round) {
    const std::vector<Step> steps = generated(random, GetParam());
    TableBuilder builder;
    Model model;
    for (const Step& s : steps) {
      if (s.erase) builder.erase(s.row, s.col);
      else builder.put(s.row, s.col, s.text);
      model.apply(s);
      // What the reader's budget is paid from: the values the table holds
      // now, each place once.
      ASSERT_EQ(builder.filled(), model.filled()) << "round " << round;
    }
    const Table t = builder.finish();
    ASSERT_EQ(t.height, model.height()) << "round " << round;
    ASSERT_EQ(t.width, model.width()) << "round " << round;
    ASSERT_EQ(t.cells.size(), model.cells.size()) << "round " << round;
    auto expected = model.cells.begin();
    for (const auto& cell : t.cells) {
      ASSERT_EQ(std::make_pair(cell.row, cell.col), expected->first) << "round " << round;
      ASSERT_EQ(cell.text, expected->second) << "round " << round;
      ++expected;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, Generated, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "InOrder" : "AnyOrder"; });

// The builder's constant-time step for a value or an erasure past the last
// place held against the lookup every other step takes, over generated
// sequences: after each step the same error or none, the same counts, and in
// the end the same table. Some places lie past the grid's limits and some
// texts are long enough that a few of them pass the text limit, so the
// errors are compared too.
enum class Shape { InOrder, AnyOrder, Returning };

// A long text, shared by every step that puts it (a QString copy shares its
// data): four of them pass the text one load may hold.
const QString& long_text() {
  static const QString text(static_cast<qsizetype>(limits::kMaxTextUnits / 4 + 1), QLatin1Char('w'));
  return text;
}

std::vector<Step> shaped(std::mt19937& random, Shape shape) {
  std::uniform_int_distribution<int> count(0, 60), coordinate(0, 9), kind(0, 3), rare(0, 99);
  std::vector<Step> steps(static_cast<std::size_t>(count(random)));
  // One round in ten puts long texts at many of its places.
  const int long_texts = rare(random) < 10 ? 30 : 0;
  for (Step& s : steps) {
    s.row = coordinate(random);
    s.col = coordinate(random);
    // Now and then a place at or past the grid's last row or column, or one
    // whose extent passes the grid's cells.
    switch (rare(random)) {
      case 0: s.row = limits::kMaxRows - 1; break;
      case 1: s.row = limits::kMaxRows; break;
      case 2: s.col = limits::kMaxCols - 1; break;
      case 3: s.col = limits::kMaxCols; break;
      case 4: s.row = s.col = 5000; break;
      default: break;
    }
    s.erase = kind(random) == 0;
    const int text = kind(random);
    s.text = text == 1 ? QString() : text == 2 ? QStringLiteral(" ") : QString::number(s.row * 10 + s.col);
    if (rare(random) < long_texts) s.text = long_text();
  }
  const auto by_place = [](const Step& a, const Step& b) {
    return std::make_pair(a.row, a.col) < std::make_pair(b.row, b.col);
  };
  if (shape != Shape::AnyOrder) std::stable_sort(steps.begin(), steps.end(), by_place);
  if (shape == Shape::Returning && !steps.empty()) {
    // In order, with steps that go back to a place met before.
    std::uniform_int_distribution<int> returns(1, 8);
    for (int n = returns(random); n > 0; --n) {
      std::uniform_int_distribution<std::size_t> at(0, steps.size() - 1);
      const std::size_t to = at(random);
      Step back = steps[std::uniform_int_distribution<std::size_t>(0, to)(random)];
      back.erase = kind(random) == 0;
      back.text = QStringLiteral("again %1").arg(n);
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(to) + 1, back);
    }
  }
  return steps;
}

// The error a step throws, if any.
std::optional<QString> error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const IoError& e) {
    return QString::fromUtf8(e.what());
  }
  return std::nullopt;
}

class PastLast : public ::testing::TestWithParam<Shape> {};

TEST_P(PastLast, StepsPastTheLastPlaceMatchTheLookup) {
  std::mt19937 random(20 + static_cast<int>(GetParam()));
  int errors = 0, past_text_limit = 0;
  for (int round = 0; round < 3000; ++round) {
    const std::vector<Step> steps = shaped(random, GetParam());
    TableBuilder fast;
    TableBuilder looked_up(TableBuilder::Lookup::kAlways);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      const auto on = [&s](TableBuilder& b) {
        return error_of([&] {
          if (s.erase) b.erase(s.row, s.col);
          else b.put(s.row, s.col, s.text);
        });
      };
      const std::optional<QString> error = on(fast);
      ASSERT_EQ(error, on(looked_up)) << "round " << round << ", step " << i;
      errors += error.has_value();
      ASSERT_EQ(fast.filled(), looked_up.filled()) << "round " << round << ", step " << i;
      ASSERT_EQ(fast.text_units(), looked_up.text_units()) << "round " << round << ", step " << i;
      past_text_limit += fast.text_units() > limits::kMaxTextUnits;
    }
    const Table a = fast.finish();
    const Table b = looked_up.finish();
    ASSERT_EQ(a.height, b.height) << "round " << round;
    ASSERT_EQ(a.width, b.width) << "round " << round;
    ASSERT_EQ(a.cells.size(), b.cells.size()) << "round " << round;
    for (std::size_t k = 0; k < a.cells.size(); ++k) {
      ASSERT_EQ(std::make_pair(a.cells[k].row, a.cells[k].col), std::make_pair(b.cells[k].row, b.cells[k].col))
          << "round " << round << ", cell " << k;
      ASSERT_EQ(a.cells[k].text, b.cells[k].text) << "round " << round << ", cell " << k;
    }
  }
  // The generated places and texts do reach the limits.
  EXPECT_GT(errors, 100);
  EXPECT_GT(past_text_limit, 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PastLast, ::testing::Values(Shape::InOrder, Shape::AnyOrder, Shape::Returning),
                         [](const auto& info) {
                           switch (info.param) {
                             case Shape::InOrder: return "InOrder";
                             case Shape::AnyOrder: return "AnyOrder";
                             default: return "Returning";
                           }
                         });

// A place without a value adds nothing, however far out; a value past the
// grid's limits is refused as it arrives.
TEST(TableExtent, OnlyValuesReachAndMayPassTheLimits) {
  TableBuilder far_erasures;
  far_erasures.put(0, 0, QStringLiteral("a"));
  far_erasures.erase(limits::kMaxRows + 5LL, 0);
  far_erasures.erase(0, 1'000'000'000'000LL);
  far_erasures.erase(limits::kMaxRows - 1, limits::kMaxCols - 1);
  // Past int's range: narrowed to the grid's indexes, each would be (0, 0).
  far_erasures.erase(1LL << 32, 0);
  far_erasures.erase(0, 1LL << 32);
  const Table t = far_erasures.finish();
  EXPECT_EQ(t.height, 1);
  EXPECT_EQ(t.width, 1);
  EXPECT_EQ(t.at(0, 0), QStringLiteral("a"));

  // The last value taken away again: the extent shrinks back to the others.
  TableBuilder dropped;
  dropped.put(2, 1, QStringLiteral("b"));
  dropped.put(5, limits::kMaxCols - 1, QStringLiteral("far"));
  dropped.erase(5, limits::kMaxCols - 1);
  const Table d = dropped.finish();
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(d.width, 2);

  EXPECT_THROW(TableBuilder().put(limits::kMaxRows, 0, QStringLiteral("x")), IoError);
  EXPECT_THROW(TableBuilder().put(0, limits::kMaxCols, QStringLiteral("x")), IoError);
  EXPECT_THROW(TableBuilder().put(99'999'999'999'999LL, 0, QStringLiteral("x")), IoError);
  TableBuilder places;
  places.put(0, limits::kMaxCols - 1, QString());
  EXPECT_THROW(places.put(limits::kMaxCells / limits::kMaxCols, 0, QString()), IoError);
}

// The builder keeps one entry for each place that holds a value: erasures
// of places that hold none, before the last value or after it, cost nothing
// (past the grid's cells they would otherwise be refused as too many), and
// values coming back to their places count once.
TEST(TableBuilderCost, ErasuresOfEmptyPlacesAndRepeatedPlacesKeepNothing) {
  TableBuilder erasures;
  erasures.put(0, 2, QStringLiteral("c"));
  for (qint64 i = 0; i <= limits::kMaxCells; ++i) erasures.erase(0, i % 2);
  const Table e = erasures.finish();
  EXPECT_EQ(e.height, 1);
  EXPECT_EQ(e.width, 3);
  EXPECT_EQ(e.cells.size(), 1u);

  TableBuilder by_turns;
  for (qint64 i = 0; i <= limits::kMaxFilledCells; ++i) {
    by_turns.put(0, i % 2, QString::number(i));
    ASSERT_EQ(by_turns.filled(), std::min<qint64>(i + 1, 2)) << i;
  }
  const Table t = by_turns.finish();
  ASSERT_EQ(t.cells.size(), 2u);
  EXPECT_EQ(t.at(0, 0), QString::number(limits::kMaxFilledCells));
  EXPECT_EQ(t.at(0, 1), QString::number(limits::kMaxFilledCells - 1));
}

}  // namespace
