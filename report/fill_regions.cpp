// SPDX-License-Identifier: MIT
#include "report/fill_regions.h"

#include <cmath>

namespace parvane {
namespace {

struct Sample {
  double x;
  double a;
  double b;
};

// A run of samples inside the region; kept as samples of both series so the outline can go
// forward along a and back along b.
class Run {
 public:
  void Add(Sample sample) {
    // A crossing that falls exactly on a data point would otherwise appear twice.
    if (!samples_.empty() && samples_.back().x == sample.x) return;
    samples_.push_back(sample);
  }

  void CloseInto(std::vector<FillPolygon>& regions) {
    if (samples_.size() >= 2) {
      FillPolygon outline;
      outline.reserve(samples_.size() * 2);
      for (const Sample& s : samples_) outline.push_back({s.x, s.a});
      for (auto s = samples_.rbegin(); s != samples_.rend(); ++s) outline.push_back({s->x, s->b});
      regions.push_back(std::move(outline));
    }
    samples_.clear();
  }

  bool empty() const { return samples_.empty(); }

 private:
  std::vector<Sample> samples_;
};

Sample Crossing(const Sample& from, const Sample& to, double margin_from, double margin_to) {
  const double t = margin_from / (margin_from - margin_to);
  const double a = from.a + t * (to.a - from.a);
  return {from.x + t * (to.x - from.x), a, a};
}

}  // namespace

std::vector<FillPolygon> FillRegions(std::span<const double> x, std::span<const double> a, std::span<const double> b,
                                     FillWhere where) {
  std::vector<FillPolygon> regions;
  Run run;
  // How far inside the region a sample lies: at least zero exactly where the condition holds.
  const auto margin = [where](const Sample& s) { return where == FillWhere::AAtMostB ? s.b - s.a : s.a - s.b; };
  const auto usable = [](const Sample& s) { return std::isfinite(s.a) && std::isfinite(s.b); };

  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const Sample from{x[i], a[i], b[i]};
    const Sample to{x[i + 1], a[i + 1], b[i + 1]};
    if (!usable(from) || !usable(to)) {
      run.CloseInto(regions);
      continue;
    }
    const double m_from = margin(from);
    const double m_to = margin(to);
    if (m_from >= 0 && m_to >= 0) {
      run.Add(from);
      run.Add(to);
    } else if (m_from >= 0) {
      run.Add(from);
      run.Add(Crossing(from, to, m_from, m_to));
      run.CloseInto(regions);
    } else if (m_to >= 0) {
      run.Add(Crossing(from, to, m_from, m_to));
      run.Add(to);
    }
  }
  run.CloseInto(regions);
  return regions;
}

}  // namespace parvane
