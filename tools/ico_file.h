// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace parvane {

// A Windows icon file holding every one of `frames` (square, at most 256 px), smallest first.
// Qt's ICO writer puts one image in a file, so each frame is encoded by Qt on its own and this
// builds the directory that holds them all: frames up to 48 px as the classic bitmap entries Qt
// writes, a 256 px frame as PNG, which is how icons of that size are stored and what keeps the
// file small. Throws std::runtime_error when Qt cannot encode a frame.
QByteArray IcoFile(const QList<QImage>& frames);

}  // namespace parvane
