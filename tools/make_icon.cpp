// SPDX-License-Identifier: MIT
// Draws the window icon and writes it as Icon/Iconsmind-Outline-Coins.ico, every size in one file;
// with --png, writes each size as FOLDER/SIZE.png for the desktop's icon theme, which takes PNGs.
#include <array>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>

#include "tools/coin_stack.h"
#include "tools/ico_file.h"
#include "tools/write_once.h"
#include "workbook/file_error.h"

namespace {

// The sizes a desktop asks for: title bar and task list (16, 32), alt-tab (48), large views (256).
constexpr std::array<int, 4> kSizes{16, 32, 48, 256};

// Reads the file back the way the program will, so a file Qt cannot show is never called written.
void CheckReadsBack(const std::filesystem::path& path) {
  const QString name = QString::fromStdString(path.string());
  QImageReader reader(name, "ico");
  std::set<int> found;
  for (int i = 0; i < reader.imageCount(); ++i) {
    reader.jumpToImage(i);
    const QImage image = reader.read();
    if (image.isNull()) {
      throw parvane::WriteError(path, "image " + std::to_string(i),
                                "does not read back: " + reader.errorString().toStdString());
    }
    found.insert(image.width());
  }
  QIcon icon(name);
  for (int size : kSizes) {
    if (!found.contains(size) || icon.pixmap(size).width() != size) {
      throw parvane::WriteError(path, std::to_string(size) + " px", "the written icon does not read back at this size");
    }
  }
}

void WriteIcon(const std::filesystem::path& path) {
  QList<QImage> frames;
  for (int size : kSizes) frames.append(parvane::CoinStack(size));
  const QByteArray bytes = parvane::IcoFile(frames);
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    throw parvane::WriteError(path, "", file.errorString().toStdString());
  }
  file.close();
  CheckReadsBack(path);
}

// The PNGs are build products, not files a user keeps, so they are written afresh every time.
int WritePngs(const std::filesystem::path& folder) {
  std::error_code ignored;  // a folder that cannot be made fails the first save, which says so
  std::filesystem::create_directories(folder, ignored);
  for (int size : kSizes) {
    const std::filesystem::path path = folder / (std::to_string(size) + ".png");
    if (!parvane::CoinStack(size).save(QString::fromStdString(path.string()), "png")) {
      std::cerr << "make_icon: cannot write " << path.string() << '\n';
      return 1;
    }
    std::cout << "wrote " << path.string() << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The tool draws offscreen and shows nothing, so it needs no display wherever it runs.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "--png") return WritePngs(argv[2]);
  return parvane::WriteOnceMain(argc, argv, std::filesystem::path("Icon") / "Iconsmind-Outline-Coins.ico", WriteIcon);
}
