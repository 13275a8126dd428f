#include "navsim/widgets/windowplaces.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include "navsim/widgets/startconditions.h"

namespace navsim {

namespace {

void keepPlace(const QWidget& window, const QString& name) {
  const QString file = windowPlacesFile();
  if (!settingsFileUsable(file)) return;
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(name + QStringLiteral("/geometrie"), window.saveGeometry());
}

// Watches a window for the moments its place is kept.
class PlaceKeeper final : public QObject {
 public:
  PlaceKeeper(QWidget& window, QString name) : QObject(&window), name_(std::move(name)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
      if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow()) keepPlace(*w, name_);
    return false;
  }

 private:
  QString name_;
};

}  // namespace

QString windowPlacesFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/navsim/fenetres.ini");
}

void rememberPlace(QWidget& window, const QString& name) { window.installEventFilter(new PlaceKeeper(window, name)); }

bool restorePlace(QWidget& window, const QString& name) {
  if (!settingsFileUsable(windowPlacesFile())) return false;
  const QSettings settings(windowPlacesFile(), QSettings::IniFormat);
  const QByteArray kept = settings.value(name + QStringLiteral("/geometrie")).toByteArray();
  if (kept.isEmpty()) return false;
  const QRect before = window.geometry();
  if (!window.restoreGeometry(kept)) return false;
  // A place on a screen no longer there (another display, a smaller one) is
  // not given back: a window out of sight cannot be moved back by the user.
  for (const QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().intersected(window.frameGeometry()).width() >= 100 &&
        s->availableGeometry().intersected(window.frameGeometry()).height() >= 50)
      return true;
  window.setGeometry(before);
  return false;
}

}  // namespace navsim
