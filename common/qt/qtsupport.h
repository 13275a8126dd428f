#pragma once
// The thin Qt layer both programs share.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "common/canvas.h"

namespace nav {

// Shows a canvas image (retained, never erased) as a window's background,
// clipped to the widget; a repaint shows what was drawn. Controls are its
// children and lie on top of it.
class CanvasView : public QWidget {
  Q_OBJECT
 public:
  CanvasView(const Image* image, QWidget* parent = nullptr);
  // Schedules a repaint (coalesced by Qt: at most one per event-loop pass),
  // of the whole image or of the region that changed.
  void imageChanged();
  void imageChanged(const QRegion& changed);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Image* image_;
};

// Saves the image as PNG (see common/outputfile.h for what stands at the
// path: a plain file is replaced whole, a FIFO with a reader or a character
// device is written in place, anything else is left alone). Nothing when
// saved, else why not.
std::optional<std::string> writePng(const Image& image, const std::string& path);
// The same; false on failure.
bool savePng(const Image& image, const std::string& path);
// The same for a picture Qt drew: the same resolution whatever the screen
// (100 dots per inch). Nothing when saved, else why not.
std::optional<std::string> writeQtPng(QImage image, const std::string& path);
// The same; false on failure.
bool saveQtPng(QImage image, const std::string& path);

// Loads a Windows bitmap file (see common/bitmap.h); empty when it cannot be
// read, is not a bitmap or does not decode completely.
std::optional<Image> loadBitmap(const std::string& path);

// The standard error box: the message and an OK button.
void showErrorBox(QWidget* parent, const std::string& message);

// Replaces what showErrorBox does (tests record the message instead of
// blocking on a modal box); an empty function restores the box. Returns the
// hook that was set before.
using ErrorBoxHook = std::function<void(QWidget* parent, const std::string& message)>;
ErrorBoxHook setErrorBoxHook(ErrorBoxHook hook);

// Where Debian's fonts-wine puts its Tahoma-compatible font.
inline constexpr const char* kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// The family of Tahoma: the installed one, else Wine's loaded from
// kWineTahoma into the application (once); empty when neither is there.
// Needs the application object.
QString tahomaFamily();

// Qt's own notes while it renders off-screen (no runtime folder, no window
// hints) are no concern of the user's: none while this lives.
class QuietQt {
 public:
  QuietQt() : previous_(qInstallMessageHandler(drop)) {}
  ~QuietQt() { qInstallMessageHandler(previous_); }
  QuietQt(const QuietQt&) = delete;
  QuietQt& operator=(const QuietQt&) = delete;

 private:
  static void drop(QtMsgType, const QMessageLogContext&, const QString&) {}
  QtMessageHandler previous_;
};

// Makes the application object that widgets need, rendering off-screen, when
// the program has none (batch mode); keeps the C library's locale as it was.
void ensureOffscreenApplication();

// The window font: Tahoma 8 points (see tahomaFamily), or the nearest
// sans-serif where neither Tahoma is there.
QFont windowFont();

}  // namespace nav
