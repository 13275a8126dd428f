#include "common/qt/qtsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <clocale>
#include <utility>

#include "common/bitmap.h"
#include "common/filebytes.h"
#include "common/outputfile.h"

namespace nav {

namespace {

// The image's pixels seen as a QImage, without a copy. The pixels are
// 0xAARRGGBB words, which is QImage's 32-bit layout; the canvases are opaque,
// so the alpha byte is ignored.
QImage wrap(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return {};
  return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                static_cast<qsizetype>(image.width) * 4, QImage::Format_RGB32);
}

ErrorBoxHook& errorBoxHook() {
  static ErrorBoxHook hook;
  return hook;
}

}  // namespace

CanvasView::CanvasView(const Image* image, QWidget* parent) : QWidget(parent), image_(image) {
  // Every pixel is painted by paintEvent: no erase before it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasView::imageChanged() { update(); }

void CanvasView::imageChanged(const QRegion& changed) {
  if (!changed.isEmpty()) update(changed);
}

void CanvasView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRegion dirty = event->region();
  QImage shown = image_ ? wrap(*image_) : QImage();
  const QRegion inside = dirty.intersected(shown.rect());
  for (const QRect& r : inside) painter.drawImage(r.topLeft(), shown, r);
  // Beyond the image (a window enlarged past it) the window's face colour.
  const QRegion rest = dirty.subtracted(inside);
  const QColor face = QColor::fromRgb(toArgb(clBtnFace));
  for (const QRect& r : rest) painter.fillRect(r, face);
}

// The picture as PNG bytes, written as an output file is (a file or nothing
// replaced whole; a FIFO with a reader or a device written in place); empty
// when written, else why not.
std::optional<std::string> writeQtPng(QImage image, const std::string& path) {
  if (image.isNull()) return std::string("no picture");
  // The same bytes whatever the screen: the resolution Qt records without one
  // (100 dots per inch), not the display's.
  constexpr int kDotsPerMeter = 3937;
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::string("cannot encode the picture");
  return writeOutputFile(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

std::optional<std::string> writePng(const Image& image, const std::string& path) {
  return writeQtPng(wrap(image), path);
}

bool saveQtPng(QImage image, const std::string& path) { return !writeQtPng(std::move(image), path); }

bool savePng(const Image& image, const std::string& path) { return !writePng(image, path); }

std::optional<Image> loadBitmap(const std::string& path) {
  FileBytes file = readWholeFile(path);
  if (!file.ok()) return std::nullopt;
  return decodeBitmap(file.bytes);
}

void showErrorBox(QWidget* parent, const std::string& message) {
  if (const ErrorBoxHook& hook = errorBoxHook()) {
    hook(parent, message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                  QString::fromStdString(message), QMessageBox::Ok, parent);
  box.exec();
}

ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook) { return std::exchange(errorBoxHook(), std::move(hook)); }

QString tahomaFamily() {
  static const QString family = [] {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
      return QStringLiteral("Tahoma");
    // Not installed: Wine's free Tahoma-compatible font, with the same widths
    // (Debian's fonts-wine, which scripts/setup.sh installs).
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kWineTahoma));
    const QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    return loaded.isEmpty() ? QString() : loaded.front();
  }();
  return family;
}

QFont windowFont() {
  // Tahoma, whose widths the captions are laid out for; else a narrow
  // sans-serif, so that they come close to fitting their controls; else the
  // system's.
  if (const QString tahoma = tahomaFamily(); !tahoma.isEmpty()) return QFont(tahoma, 8);
  const QString condensed = QStringLiteral("DejaVu Sans Condensed");
  if (QFontDatabase::families().contains(condensed, Qt::CaseInsensitive)) return QFont(condensed, 8);
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

void ensureOffscreenApplication() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Without a window there may be no display either.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  static int argc = 1;
  static char name[] = "navsim";
  static char* argv[] = {name, nullptr};
  QuietQt quiet;
  new QApplication(argc, argv);  // lives as long as the program
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace nav
