/*
 * Tests the bitmap loader and drawer. Small 24-bit BMP files are built in memory, written to the
 * test temp folder and drawn through CBmp::show onto a white canvas. One test checks where pixels
 * land for bottom-up, top-down and offset pixel data. A parameterised suite feeds malformed files
 * and expects nothing drawn. Other tests check image_size before loading, after loading and after
 * release, and check that the pictures in the build folder load at their expected sizes.
 */
#include "ui/bitmap_display.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zv::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes `v` little-endian into the four bytes from `at`; the caller must have sized `b` to hold
// them.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 24-bit BMP of `width` x `height` (negative: top-down) whose pixel data starts `gap`
// bytes after the headers. Top row red, every other row blue.
Bytes make_bmp(std::int32_t width, std::int32_t height, std::uint32_t gap = 0) {
  const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
  // Rows are padded to a multiple of four bytes: width 3 gives 9 bytes, rounded up to a stride of
  // 12.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  // 54 is the 14-byte file header plus the 40-byte info header. make_bmp(3, 2) is 54 + 2 * 12 = 78
  // bytes, and with gap 37 the pixels start at 91.
  const std::uint32_t offset = 54 + gap;
  Bytes b(offset + stride * rows, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size()));
  put32(b, 10, offset);
  put32(b, 14, 40);
  put32(b, 18, static_cast<std::uint32_t>(width));
  put32(b, 22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  for (std::uint32_t r = 0; r < rows; ++r) {
    // A bottom-up file stores the picture's top row last, so for height 2 the red row is r == 1.
    const bool top = height > 0 ? r == rows - 1 : r == 0;  // bottom-up unless negative
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x) {
      std::uint8_t* p = &b[offset + r * stride + x * 3];
      p[0] = top ? 0 : 255;  // blue, green, red
      p[2] = top ? 255 : 0;
    }
  }
  return b;
}

std::filesystem::path write_file(const std::string& name, const Bytes& bytes) {
  const auto path = std::filesystem::path(testing::TempDir()) / name;
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Draws `path` at (1, 1) on a white 16 x 16 canvas.
QImage paint(const std::filesystem::path& path, bool* drawn) {
  QImage canvas(16, 16, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  *drawn = CBmp::show(QString::fromStdString(path.string()), painter, 1, 1);
  return canvas;
}

TEST(BitmapDisplay, DrawsA24BitBitmapAtItsOwnSizeTopRowFirst) {
  for (const auto& [name, bytes] : {std::pair{"bottom-up.bmp", make_bmp(3, 2)},
                                    std::pair{"gap.bmp", make_bmp(3, 2, 37)},
                                    std::pair{"top-down.bmp", make_bmp(3, -2)}}) {
    SCOPED_TRACE(name);
    bool drawn = false;
    const QImage canvas = paint(write_file(name, bytes), &drawn);
    ASSERT_TRUE(drawn);
    // Image pixel (0, 0) lands at (1, 1), in the red top row; (3, 2) is image column 2 of row 1,
    // which is blue.
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(3, 2), QColor(Qt::blue));
    EXPECT_EQ(canvas.pixelColor(4, 1), QColor(Qt::white));  // width 3
    EXPECT_EQ(canvas.pixelColor(1, 3), QColor(Qt::white));  // height 2
  }
}

struct BadFile {
  const char* name;
  Bytes bytes;
};

void PrintTo(const BadFile& row, std::ostream* out) { *out << row.name; }

Bytes with(Bytes b, std::size_t at, std::uint32_t v) {
  put32(b, at, v);
  return b;
}

Bytes cut(Bytes b, std::size_t size) {
  b.resize(size);
  return b;
}

class BadBitmap : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadBitmap, DrawsNothing) {
  // Starts true, so the expectation below passes only if show returns false.
  bool drawn = true;
  const QImage canvas = paint(write_file(std::string(GetParam().name) + ".bmp", GetParam().bytes), &drawn);
  EXPECT_FALSE(drawn);
  // Every pixel must stay white, so a bad file that is partly drawn also fails.
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) ASSERT_EQ(canvas.pixelColor(x, y), QColor(Qt::white));
}

// 4 x 4 with a 12-byte stride gives 54 + 48 = 102 bytes, so pixel_rows_cut keeps 101.
const Bytes kGood = make_bmp(4, 4);
const Bytes kPng{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// Each bad file is kGood with one header field overwritten or cut short, or a file that is not a
// bitmap, or one larger than kMaxFileBytes. The lambda turns each row's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Files, BadBitmap,
    ::testing::Values(BadFile{"empty", {}}, BadFile{"shorter_than_file_header", cut(kGood, 10)},
                      BadFile{"headers_only", cut(kGood, 54)},
                      BadFile{"pixel_rows_cut", cut(kGood, kGood.size() - 1)},
                      BadFile{"png", kPng}, BadFile{"text", Bytes(100, 'x')},
                      BadFile{"pixel_offset_past_end", with(kGood, 10, 100000)},
                      BadFile{"pixel_offset_inside_headers", with(kGood, 10, 20)},
                      BadFile{"small_info_header", with(kGood, 14, 12)},
                      BadFile{"info_header_past_end", with(kGood, 14, 100000)},
                      BadFile{"absurd_width", with(kGood, 18, 1u << 30)},
                      BadFile{"absurd_height", with(kGood, 22, 0x80000000u)},
                      BadFile{"zero_width", with(kGood, 18, 0)},
                      BadFile{"too_large", Bytes(CBmp::kMaxFileBytes + 1, 'B')}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BitmapDisplay, MissingFileDrawsNothing) {
  bool drawn = true;
  paint(std::filesystem::path(testing::TempDir()) / "no-such-picture.bmp", &drawn);
  EXPECT_FALSE(drawn);
}

TEST(BitmapDisplay, SizeIsZeroUntilLoadedAndAfterRelease) {
  CBmp bitmap;
  EXPECT_EQ(bitmap.image_size(), QSize(0, 0));
  ASSERT_TRUE(bitmap.load(QString::fromStdString(write_file("size.bmp", make_bmp(5, 3)).string())));
  EXPECT_EQ(bitmap.image_size(), QSize(5, 3));
  bitmap.release();
  EXPECT_EQ(bitmap.image_size(), QSize(0, 0));
}

// The pictures our generator draws are plain 24-bit bitmaps without colour table.
TEST(ProgramPictures, Are24BitWithoutColourTableAndLoad) {
  const std::pair<const char*, QSize> pictures[] = {
      {"cert.bmp", {96, 112}},        {"Device.bmp", {120, 160}},    {"DeviceIconLS.bmp", {32, 32}},
      {"DeviceIconHS.bmp", {32, 32}}, {"Device_200.bmp", {32, 32}}, {"Device_500.bmp", {32, 32}},
      {"zv350.bmp", {64, 64}}};
  for (const auto& [name, size] : pictures) {
    SCOPED_TRACE(name);
    QFile file(QString(ZV_BINARY_DIR "/app/zv350/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(54);
    ASSERT_EQ(head.size(), 54);
    // These checks compare only the low byte of each little-endian field.
    EXPECT_EQ(head[10], 54);  // pixels right after the 40-byte header: no colour table
    EXPECT_EQ(head[14], 40);
    EXPECT_EQ(head[28], 24);
    CBmp bitmap;
    ASSERT_TRUE(bitmap.load(file.fileName()));
    EXPECT_EQ(bitmap.image_size(), size);
  }
}

}  // namespace
}  // namespace zv::ui
