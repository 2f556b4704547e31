// Times a compiled model over many points at once: a*exp(b*x) + c*x^2 on
// 10^5 points, 200 times (2*10^7 point evaluations), as a fit's iterations
// and the chart's curve call it. Prints the time and the time per point
// (goal: the whole run under 10 s even in the sanitizer build; a plain build
// is far below).
#include <chrono>
#include <cstdio>
#include <vector>

#include "fitcore/evaluator.h"
#include "fitcore/expression.h"

int main() {
  const trelvo::Expression ex = trelvo::Expression::compile("a * np.exp(b * x) + c * x**2", {"x", "a", "b", "c"});
  std::vector<double> xs(100000);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i) * 1e-5;
  const std::vector<double> p = {1.0, -0.5, 0.25};
  constexpr int kRuns = 200;
  const auto start = std::chrono::steady_clock::now();
  double sum = 0;
  for (int k = 0; k < kRuns; ++k) sum += ex.eval_model(xs, p).a[static_cast<std::size_t>(k)];
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double points = static_cast<double>(kRuns) * static_cast<double>(xs.size());
  std::printf("model a*exp(b*x) + c*x^2, %d x %zu points: %.3f s, %.1f ns/point (goal: under 10 s)\n", kRuns,
              xs.size(), seconds, seconds * 1e9 / points);
  return sum > 0 ? 0 : 1;
}
