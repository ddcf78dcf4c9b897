#pragma once
// Draws a Windows bitmap file at its own size. The file is untrusted: it is read whole
// (up to a bound), its headers are checked against its length before the image reader
// sees it, and whatever is wrong with it (missing, short, not a BMP, absurdly large,
// pixel data beyond its end) makes it draw nothing and say nothing. Each show() loads,
// draws and frees; nothing is kept between paints.

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

namespace zv::ui {

class CBmp {
 public:
  // Largest file read (bytes) and largest side (pixels) accepted.
  static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
  static constexpr int kMaxSide = 4096;

  // Loads `path` and draws it with its top-left corner at (x, y); true when drawn.
  static bool show(const QString& path, QPainter& painter, int x, int y);

  // True when the file is a sound BMP and its image was decoded.
  bool load(const QString& path);
  // (0, 0) when nothing is loaded.
  QSize image_size() const;
  // Scales the loaded image into the rectangle; nothing when nothing is loaded.
  void draw(QPainter& painter, int x, int y, int width, int height) const;
  void release();

 private:
  QImage image_;
};

// The picture of `path` drawn at `size` x `size` (list icons); null when it is unusable.
QPixmap load_picture(const QString& path, int size);

// A widget of the picture's own size that draws the file at every paint (CBmp::show);
// empty (0 x 0) when the file is unusable.
class PictureBadge final : public QWidget {
 public:
  PictureBadge(QString path, const char* objectName, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString path_;
};

}  // namespace zv::ui
