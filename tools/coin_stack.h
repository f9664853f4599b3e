// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace parvane {

// The program's icon: an outlined stack of three coins on a transparent square of `size` px.
QImage CoinStack(int size);

}  // namespace parvane
