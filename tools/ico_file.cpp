// SPDX-License-Identifier: MIT
#include "tools/ico_file.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

namespace parvane {
namespace {

// ICONDIR: reserved, type, count (three 16-bit words); type 1 is an icon, 2 a cursor.
constexpr int kDirectorySize = 6;
constexpr std::uint16_t kIconType = 1;
// ICONDIRENTRY: width, height, colours, reserved (bytes), planes, bit count (words), data size,
// data offset (32-bit words).
constexpr int kEntrySize = 16;
constexpr int kEntryOffsetField = 12;
// Larger frames are stored as PNG: bitmap entries of 256 px are 270 KB each and the width byte
// of an entry cannot hold more than 255 (0 stands for 256).
constexpr int kLargestBitmapFrame = 48;
constexpr int kLargestFrame = 256;

struct Frame {
  QByteArray entry;  // the 12 bytes of ICONDIRENTRY before the data offset
  QByteArray data;
};

QByteArray Encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(image)) {
    throw std::runtime_error("Qt cannot encode a " + std::to_string(image.width()) + " px frame as " + format + ": " +
                             writer.errorString().toStdString());
  }
  return bytes;
}

// Qt's own single-image icon, taken apart into its one entry and that entry's bitmap.
Frame BitmapFrame(const QImage& image) {
  const QByteArray file = Encode(image, "ico");
  if (file.size() < kDirectorySize + kEntrySize || qFromLittleEndian<quint16>(file.constData() + 4) != 1) {
    throw std::runtime_error("Qt's icon writer did not write one image");
  }
  const char* entry = file.constData() + kDirectorySize;
  const quint32 size = qFromLittleEndian<quint32>(entry + 8);
  const quint32 offset = qFromLittleEndian<quint32>(entry + kEntryOffsetField);
  if (offset > static_cast<quint32>(file.size()) || size > static_cast<quint32>(file.size()) - offset) {
    throw std::runtime_error("Qt's icon writer wrote an entry past the end of its file");
  }
  return Frame{QByteArray(entry, kEntryOffsetField), file.mid(offset, size)};
}

Frame PngFrame(const QImage& image) {
  Frame frame{QByteArray(kEntryOffsetField, '\0'), Encode(image, "png")};
  char* entry = frame.entry.data();
  // Width and height 0 stand for 256.
  entry[0] = static_cast<char>(image.width() % 256);
  entry[1] = static_cast<char>(image.height() % 256);
  qToLittleEndian<quint16>(1, entry + 4);
  qToLittleEndian<quint16>(32, entry + 6);
  qToLittleEndian<quint32>(static_cast<quint32>(frame.data.size()), entry + 8);
  return frame;
}

}  // namespace

QByteArray IcoFile(const QList<QImage>& frames) {
  QList<QImage> sorted = frames;
  std::sort(sorted.begin(), sorted.end(), [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
  QList<Frame> encoded;
  for (const QImage& image : sorted) {
    if (image.width() != image.height() || image.width() < 1 || image.width() > kLargestFrame) {
      throw std::runtime_error("an icon frame must be square and 1 to 256 px");
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    encoded.append(image.width() <= kLargestBitmapFrame ? BitmapFrame(argb) : PngFrame(argb));
  }

  QByteArray file(kDirectorySize, '\0');
  qToLittleEndian<quint16>(kIconType, file.data() + 2);
  qToLittleEndian<quint16>(static_cast<quint16>(encoded.size()), file.data() + 4);
  quint32 offset = kDirectorySize + kEntrySize * static_cast<quint32>(encoded.size());
  for (const Frame& frame : encoded) {
    char place[4];
    qToLittleEndian<quint32>(offset, place);
    file += frame.entry;
    file += QByteArray(place, 4);
    offset += static_cast<quint32>(frame.data.size());
  }
  for (const Frame& frame : encoded) file += frame.data;
  return file;
}

}  // namespace parvane
