// The bitmap reader on any bytes: a file it takes must decode to an image within its
// bounds and draw; a picture for the lists is made from it at list-icon size.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "memory_file.h"
#include "ui/bitmap_display.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zv::fuzz::MemoryFile file({data, size});
  const QString path = QString::fromStdString(file.path().string());
  zv::ui::CBmp bitmap;
  if (bitmap.load(path)) {
    const QSize shown = bitmap.image_size();
    if (shown.width() < 1 || shown.height() < 1 || shown.width() > zv::ui::CBmp::kMaxSide ||
        shown.height() > zv::ui::CBmp::kMaxSide) {
      std::fprintf(stderr, "bitmap taken at %dx%d\n", shown.width(), shown.height());
      std::abort();
    }
    QImage canvas(64, 64, QImage::Format_RGB32);
    QPainter painter(&canvas);
    bitmap.draw(painter, 0, 0, 64, 64);
  }
  bitmap.release();
  zv::ui::load_picture(path, 24);
  return 0;
}
