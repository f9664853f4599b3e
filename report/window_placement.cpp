// SPDX-License-Identifier: MIT
#include "report/window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace parvane {
namespace {

// Computes where a chart window goes beside its anchor, working on rectangles alone and moving no
// window itself. PlaceBeside takes a first place from FirstPlace, which tries full size, then a
// moved anchor, then a smaller figure, then an overlap, and walks the cascade from there to a
// corner no open frame holds. Edges here are one past the last pixel, unlike QRect::right() and
// bottom(), so that neighbouring frames touch without overlapping and differences of edges are
// plain widths.
int Right(const QRect& rect) { return rect.left() + rect.width(); }
int Bottom(const QRect& rect) { return rect.top() + rect.height(); }

// The rectangle moved, not shrunk, so that it lies inside `area`; its size is at most the area's.
QRect MovedInside(QRect rect, const QRect& area) {
  // clamp needs its lower bound not above its upper one, which holds only while the rectangle is
  // no larger than the area.
  rect.moveLeft(std::clamp(rect.left(), area.left(), Right(area) - rect.width()));
  rect.moveTop(std::clamp(rect.top(), area.top(), Bottom(area) - rect.height()));
  return rect;
}

// Widened before multiplying, so the product is not formed in int.
long long OverlapArea(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

QRect RightOf(const QRect& anchor, QSize size, const QRect& area) {
  return MovedInside(QRect(QPoint(Right(anchor), anchor.top()), size), area);
}

QRect BelowOf(const QRect& anchor, QSize size, const QRect& area) {
  return MovedInside(QRect(QPoint(anchor.left(), Bottom(anchor)), size), area);
}

// To the right, else below, where that does not cover the anchor.
std::optional<QRect> Beside(const QRect& anchor, QSize size, const QRect& area) {
  // Checked first, since MovedInside requires a size that fits the area.
  if (size.width() > area.width() || size.height() > area.height()) return std::nullopt;
  // Moving a place inside the area can push it back over the anchor, hence the test after the
  // move.
  for (const QRect& place : {RightOf(anchor, size, area), BelowOf(anchor, size, area)})
    if (!place.intersects(anchor)) return place;
  return std::nullopt;
}

// Rounded down so that the figure never exceeds the room its density was computed for; the chrome
// is added unscaled.
QSize Scaled(QSize figure, double density, QSize chrome) {
  return QSize(static_cast<int>(std::floor(figure.width() * density)),
               static_cast<int>(std::floor(figure.height() * density))) +
         chrome;
}

// The largest density at which figure plus chrome fits in `room`, leaving `spare` pixels.
double DensityFor(QSize figure, QSize chrome, QSize room, QSize spare = QSize(0, 0)) {
  // Goes negative when the chrome alone exceeds the room, which callers must allow for.
  const double across = double(room.width() - spare.width() - chrome.width()) / figure.width();
  const double down = double(room.height() - spare.height() - chrome.height()) / figure.height();
  return std::min({across, down, 1.0});
}

// Step 3: the figure drawn smaller to the anchor's right or below it.
std::optional<Placement> Smaller(const PlacementScene& scene, const QRect& anchor) {
  const QRect& area = scene.available;
  const QSize right_room(Right(area) - Right(anchor), area.height());
  const QSize below_room(area.width(), Bottom(area) - Bottom(anchor));
  // Five places are four steps apart, so 120 pixels are kept free.
  const int cascade = (kCascadePlaces - 1) * kCascadeStep;
  struct Option {
    QSize room;
    QSize spare;
  };
  double best = 0;
  // The spare lies along the side where the cascade would otherwise have no room: height for a
  // chart on the right, width for one below.
  for (const Option option : {Option{right_room, {0, cascade}}, Option{below_room, {cascade, 0}}}) {
    const double roomy = DensityFor(scene.figure, scene.chrome, option.room, option.spare);
    const double tight = DensityFor(scene.figure, scene.chrome, option.room);
    // The spare is given up when it would cost too much: with 0.72 roomy and 0.78 tight, 0.78 is
    // used.
    best = std::max(best, roomy >= kMinimumDensity ? roomy : tight);
  }
  if (best < kMinimumDensity) return std::nullopt;
  const std::optional<QRect> frame = Beside(anchor, Scaled(scene.figure, best, scene.chrome), area);
  if (!frame) return std::nullopt;
  return Placement{anchor, *frame, best, false};
}

// Steps 1 to 4: the first place, before the cascade.
Placement FirstPlace(const PlacementScene& scene) {
  const QRect& area = scene.available;
  const QSize full = scene.figure + scene.chrome;
  if (const std::optional<QRect> frame = Beside(scene.anchor, full, area)) return {scene.anchor, *frame, 1, false};
  QRect anchor = scene.anchor;
  if (scene.may_move_anchor) {
    anchor.moveLeft(area.left());
    if (const std::optional<QRect> frame = Beside(anchor, full, area)) return {anchor, *frame, 1, false};
  }
  if (const std::optional<Placement> smaller = Smaller(scene, anchor)) return *smaller;
  // Raised to zero where the chrome alone is larger than the area.
  const double density = std::max(DensityFor(scene.figure, scene.chrome, area.size()), 0.0);
  // The bound keeps the frame within the area even then, as MovedInside needs.
  const QSize size = Scaled(scene.figure, density, scene.chrome).boundedTo(area.size());
  const QRect right = RightOf(anchor, size, area);
  const QRect below = BelowOf(anchor, size, area);
  // On equal overlap the right-hand place wins.
  return {anchor, OverlapArea(below, anchor) < OverlapArea(right, anchor) ? below : right, density, true};
}

// The cascade's places from `first`, in the order of preference.
std::vector<QRect> CascadePlaces(const QRect& first, const QRect& area) {
  std::vector<QRect> places{first};
  for (const QPoint way : {QPoint(1, 1), QPoint(1, -1), QPoint(-1, 1), QPoint(-1, -1)}) {
    const int room_x = way.x() > 0 ? Right(area) - Right(first) : first.left() - area.left();
    const int room_y = way.y() > 0 ? Bottom(area) - Bottom(first) : first.top() - area.top();
    // The longer side sets the number of steps and the shorter one stops at its edge: with 70
    // across and 20 down, the offsets are (30, 20) and (60, 20).
    for (int step = 1; step <= std::max(room_x, room_y) / kCascadeStep; ++step) {
      const int offset = step * kCascadeStep;
      places.push_back(first.translated(way.x() * std::min(offset, room_x), way.y() * std::min(offset, room_y)));
    }
  }
  return places;
}

bool Taken(const QPoint& corner, const std::vector<QPoint>& open_frames) {
  return std::any_of(open_frames.begin(), open_frames.end(), [&corner](const QPoint& open) {
    // Both distances must be under half a step, so a corner 14 pixels off is taken and one 15
    // pixels off is free.
    return std::abs(open.x() - corner.x()) * 2 < kCascadeStep && std::abs(open.y() - corner.y()) * 2 < kCascadeStep;
  });
}

}  // namespace

Placement PlaceBeside(const PlacementScene& scene) {
  Placement placed = FirstPlace(scene);
  const std::vector<QRect> places = CascadePlaces(placed.frame, scene.available);
  const long long first_cover = OverlapArea(placed.frame, placed.anchor);
  const auto free = [&](const QRect& place) { return !Taken(place.topLeft(), scene.open_frames); };
  auto chosen = std::find_if(places.begin(), places.end(), [&](const QRect& place) {
    return free(place) && OverlapArea(place, placed.anchor) <= first_cover;
  });
  if (chosen == places.end()) chosen = std::find_if(places.begin(), places.end(), free);
  // Seven open frames and five places give index 2; the list always holds the first place, so the
  // divisor is not zero.
  placed.frame = chosen != places.end() ? *chosen : places[scene.open_frames.size() % places.size()];
  // Worked out again, because the cascade may have left the first place.
  placed.covers_anchor = placed.frame.intersects(placed.anchor);
  return placed;
}

}  // namespace parvane
