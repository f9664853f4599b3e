// SPDX-License-Identifier: MIT
#include "tools/coin_stack.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace parvane {
namespace {

// The drawing is laid out on a 64-unit square and scaled to the requested size.
constexpr double kUnits = 64;
constexpr double kCoinRadiusX = 22;
constexpr double kCoinRadiusY = 8;
constexpr double kCoinThickness = 7;
constexpr int kCoins = 3;
// Below this size the rim line of the top coin would smear into its outline.
constexpr int kSmallestWithRim = 32;

const QColor kOutline(0x6b, 0x4e, 0x0f);
const QColor kFace(0xf6, 0xd3, 0x5b);
const QColor kSide(0xe0, 0xae, 0x2c);

// The edge of a coin whose top face is centred at `centre`: the lower half of the top ellipse
// joined to the lower half of the same ellipse one thickness down.
QPainterPath CoinSide(QPointF centre) {
  const QRectF top(centre.x() - kCoinRadiusX, centre.y() - kCoinRadiusY, 2 * kCoinRadiusX, 2 * kCoinRadiusY);
  const QRectF bottom = top.translated(0, kCoinThickness);
  QPainterPath side;
  side.moveTo(top.left(), centre.y());
  side.arcTo(top, 180, 180);
  side.lineTo(bottom.right(), centre.y() + kCoinThickness);
  side.arcTo(bottom, 0, -180);
  side.closeSubpath();
  return side;
}

}  // namespace

QImage CoinStack(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = size / kUnits;
  painter.scale(scale, scale);
  // At least one device pixel wide, so the 16 px icon keeps a closed outline.
  const double pen_pixels = std::max(1.0, size / 32.0);
  painter.setPen(QPen(kOutline, pen_pixels / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

  const double step = kCoinThickness + 2;
  const double stack_height = 2 * kCoinRadiusY + kCoinThickness + (kCoins - 1) * step;
  const double lowest_face = (kUnits - stack_height) / 2 + kCoinRadiusY + (kCoins - 1) * step;
  for (int coin = 0; coin < kCoins; ++coin) {
    // Slightly staggered, as a stack set down by hand.
    const double offset = coin == 1 ? -3 : coin == 2 ? 2 : 0;
    const QPointF centre(kUnits / 2 + offset, lowest_face - coin * step);
    painter.setBrush(kSide);
    painter.drawPath(CoinSide(centre));
    painter.setBrush(kFace);
    painter.drawEllipse(centre, kCoinRadiusX, kCoinRadiusY);
    if (coin == kCoins - 1 && size >= kSmallestWithRim) {
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(centre, kCoinRadiusX * 0.68, kCoinRadiusY * 0.62);
    }
  }
  painter.end();
  return image;
}

}  // namespace parvane
