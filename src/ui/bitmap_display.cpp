/*
 * Decodes BMP files from disk for drawing. load() reads the file into memory, validates it with
 * headers_fit, then lets QImageReader decode it from a buffer with the format fixed to bmp. show()
 * and PictureBadge load afresh at every paint. load_picture scales once into a square pixmap.
 */
#include "ui/bitmap_display.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace zv::ui {
namespace {

// Sizes of the BMP file header and of the smallest info header the checks accept; together they
// make the 54-byte minimum.
constexpr int kFileHeaderBytes = 14;
constexpr int kMinInfoHeaderBytes = 40;

// Reads four bytes little-endian; the caller must have checked that they exist. The largest offset
// read here is 30, ending at byte 34, which is inside the 54-byte minimum.
std::uint32_t le32(const QByteArray& bytes, int at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const QByteArray& bytes, int at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The checks the image reader leaves to us: the headers fit, the sizes are sane, and an
// uncompressed image's rows lie inside the file.
bool headers_fit(const QByteArray& file) {
  const qint64 size = file.size();
  if (size < kFileHeaderBytes + kMinInfoHeaderBytes || file[0] != 'B' || file[1] != 'M') return false;
  const std::uint32_t pixelOffset = le32(file, 10);
  const std::uint32_t infoSize = le32(file, 14);
  // The info header must not run past the end of the file.
  if (infoSize < kMinInfoHeaderBytes || kFileHeaderBytes + static_cast<qint64>(infoSize) > size) return false;
  // Pixel data must start after both headers and before the end of the file.
  if (pixelOffset < kFileHeaderBytes + infoSize || pixelOffset >= size) return false;
  const auto width = static_cast<std::int32_t>(le32(file, 18));
  const auto height = static_cast<std::int32_t>(le32(file, 22));
  const std::uint16_t bitsPerPixel = le16(file, 28);
  const std::uint32_t compression = le32(file, 30);
  // A negative height marks top-down rows and counts by its magnitude; INT32_MIN is refused before
  // llabs.
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  const std::int64_t rows = std::llabs(static_cast<long long>(height));
  if (width > CBmp::kMaxSide || rows > CBmp::kMaxSide) return false;
  // Compressed files skip the row-length check and are left to the reader.
  if (compression == 0) {  // BI_RGB: the rows are all there or the file is refused
    if (bitsPerPixel == 0 || bitsPerPixel > 32) return false;
    // Rows are padded to four bytes. Width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12 bytes; 10
    // rows then need 120 bytes after pixelOffset.
    const std::int64_t stride = (static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    if (pixelOffset + stride * rows > size) return false;
  }
  return true;
}

}  // namespace

bool CBmp::load(const QString& path) {
  // Released first, so any failed load leaves nothing loaded.
  release();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // One byte more than the limit tells a file that is too large from one that fits.
  QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes || !headers_fit(bytes)) return false;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  // Fixed to bmp, so content sniffing cannot hand the bytes to another decoder.
  reader.setDecideFormatFromContent(false);
  if (!reader.read(&image_)) {
    image_ = QImage();
    return false;
  }
  return !image_.isNull();
}

QSize CBmp::image_size() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }

void CBmp::draw(QPainter& painter, int x, int y, int width, int height) const {
  if (image_.isNull()) return;
  painter.drawImage(QRect(x, y, width, height), image_);
}

void CBmp::release() { image_ = QImage(); }

bool CBmp::show(const QString& path, QPainter& painter, int x, int y) {
  CBmp bitmap;
  if (!bitmap.load(path)) return false;
  const QSize size = bitmap.image_size();
  bitmap.draw(painter, x, y, size.width(), size.height());
  bitmap.release();
  return true;
}

QPixmap load_picture(const QString& path, int size) {
  CBmp bitmap;
  // The whole image is stretched to size x size, whatever its own aspect ratio.
  if (size <= 0 || !bitmap.load(path)) return QPixmap();
  QImage image(size, size, QImage::Format_RGB32);
  QPainter painter(&image);
  bitmap.draw(painter, 0, 0, size, size);
  painter.end();
  return QPixmap::fromImage(image);
}

PictureBadge::PictureBadge(QString path, const char* objectName, QWidget* parent)
    : QWidget(parent), path_(std::move(path)) {
  setObjectName(objectName);
  CBmp probe;
  // The size is fixed once, here; later paints reload the file and draw it at its own size inside
  // this box.
  setFixedSize(probe.load(path_) ? probe.image_size() : QSize(0, 0));
}

void PictureBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  CBmp::show(path_, painter, 0, 0);
}

}  // namespace zv::ui
