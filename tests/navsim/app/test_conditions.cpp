// The last start's conditions in the main window: kept at each start that
// flies, put back on their key in a later window too, and a start that could
// not keep them.

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <optional>

#include "navsim/app/mainwindow.h"
#include "navsim/session/journal.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/plan/qt/planeditor.h"
#include "navsim/widgets/startconditions.h"
#include "navsim/widgets/windowplaces.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::InTempDir;
using testing::NavsimWindow;

// Types the boxes and presses "start"; a start that flies is stopped at once.
void pressStart(MainWindow& window, const std::array<const char*, 8>& boxes) {
  for (int i = 0; i < 8; ++i) window.editBox(i + 1)->setText(QString::fromUtf8(boxes[i]));
  QTimer::singleShot(0, &window, [&window] { window.stopRun(); });
  ::testing::internal::CaptureStdout();
  window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  ::testing::internal::GetCapturedStdout();
}

// What F2 puts back in a later window: the boxes of the last start that flew,
// never those of a start refused on its boxes; a first window opens with the
// design-time texts.
TEST_F(NavsimWindow, LastStartConditionsComeBack) {
  InTempDir dir;
  std::filesystem::remove(conditionsFile().toStdString());
  QAction* restore = window->findChild<QAction*>(QStringLiteral("dernierDepart"));
  restore->trigger();
  EXPECT_EQ(window->statusLine()->text(), QStringLiteral("aucun départ enregistré : les cases restent telles quelles"));
  EXPECT_EQ(window->editBox(1)->text(), QStringLiteral("Edit1"));

  using Boxes = std::array<const char*, 8>;
  const Boxes flown = {"0", "0", "0", "0", "0", "0", "3000", "500"};
  const Boxes other = {"0", "0", "0", "0", "0", "0", "2500", "400"};
  struct Case {
    const char* what;
    Boxes pressed;
    bool refused;
    std::optional<Boxes> kept;  // what F2 gives back afterwards; nothing kept yet
    bool recorded;              // the session recording its journal, as a window session does
  } cases[] = {
      {"refused first", {"120", "-35", "60", "50", "45", "2", "10 000,5", "pas un nombre"}, true, std::nullopt, false},
      {"flown", flown, false, flown, false},
      {"refused on a comma", {"1,5", "0", "0", "0", "0", "0", "3000", "500"}, true, flown, false},
      {"flown while recording its journal", other, false, other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    JournalRecorder journal;
    std::string error;
    if (c.recorded) {
      ASSERT_TRUE(journal.open("j.navjournal", "navsim-test", '.', error)) << error;
      window->setRecorder(&journal);
    }
    pressStart(*window, c.pressed);
    window->setRecorder(nullptr);
    EXPECT_EQ(errors.size(), c.refused ? 1u : 0u);

    TForm1 later;
    MainWindow next(later);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(next.editBox(i + 1)->text(), QStringLiteral("Edit%1").arg(i + 1));
    next.findChild<QAction*>(QStringLiteral("dernierDepart"))->trigger();
    if (!c.kept) {
      EXPECT_EQ(next.statusLine()->text(), QStringLiteral("aucun départ enregistré : les cases restent telles quelles"));
      continue;
    }
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(next.editBox(i + 1)->text(), QString::fromUtf8((*c.kept)[i]));
      EXPECT_EQ(later.edit[i], (*c.kept)[i]);
    }
    EXPECT_EQ(next.statusLine()->text(), QStringLiteral("cases remises comme au dernier départ"));
  }

  // A configuration folder that cannot be made: the start flies, and the
  // status line says that its boxes were not kept.
  std::ofstream("un-fichier") << "x";
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((std::filesystem::current_path() / "un-fichier").string()));
  errors.clear();
  pressStart(*window, flown);
  qputenv("XDG_CONFIG_HOME", config);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(window->statusLine()->text().contains(QStringLiteral(" — départ non enregistré dans ")))
      << window->statusLine()->text().toStdString();
}

// The flight view and the plan editor open again where the user left them,
// in a later window too; a place on no screen is not given back.
TEST_F(NavsimWindow, FurtherWindowsOpenWhereTheUserLeftThem) {
  InTempDir dir;
  std::filesystem::remove(windowPlacesFile().toStdString());
  window->showFlightView();
  window->showPlanEditor();
  const QPoint viewAt(310, 205), editorAt(140, 90);
  window->flightView()->move(viewAt);
  window->planEditor()->move(editorAt);
  QCoreApplication::processEvents();
  window->flightView()->close();
  window->planEditor()->hide();

  TForm1 later;
  MainWindow next(later);
  next.showFlightView();
  next.showPlanEditor();
  EXPECT_EQ(next.flightView()->pos(), viewAt);
  EXPECT_EQ(next.planEditor()->pos(), editorAt);

  // Kept off every screen (a display since unplugged): placed anew.
  next.flightView()->move(20000, 20000);
  next.flightView()->close();
  TForm1 third;
  MainWindow last(third);
  last.showFlightView();
  EXPECT_LT(last.flightView()->pos().x(), 20000);
}

// The settings files as a careless or hostile user leaves them: what cannot
// be read as a small regular file is neither read (a FIFO would hang the
// window) nor written over; garbage reads as nothing kept.
TEST_F(NavsimWindow, SettingsFilesThatAreNotSmallFilesAreLeftAlone) {
  InTempDir dir;
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool stays;  // the thing is left as it was (not replaced by a file)
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, true},
      {"a folder", [](const fs::path& p) { fs::create_directories(p / "x"); }, true},
      {"a huge file", [](const fs::path& p) { std::ofstream(p) << std::string(kSettingsLimit + 1, '#'); }, true},
      {"garbage", [](const fs::path& p) { std::ofstream(p) << "\x01\xff[[[\n=\n"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const QString& file : {conditionsFile(), windowPlacesFile()}) {
      const fs::path p = file.toStdString();
      fs::remove_all(p);
      fs::create_directories(p.parent_path());
      c.make(p);
    }
    const auto kind = [](const fs::path& p) { return fs::symlink_status(p).type(); };
    const fs::file_type conditionsKind = kind(conditionsFile().toStdString());

    window->findChild<QAction*>(QStringLiteral("dernierDepart"))->trigger();
    EXPECT_TRUE(window->statusLine()->text().startsWith(
        QStringLiteral("aucun départ enregistré : les cases restent telles quelles")))
        << window->statusLine()->text().toStdString();
    TForm1 other;
    MainWindow next(other);
    next.showFlightView();  // placed anew, whatever the file
    next.flightView()->close();
    if (c.stays) {
      pressStart(*window, {"0", "0", "0", "0", "0", "0", "3000", "500"});
      EXPECT_TRUE(window->statusLine()->text().contains(QStringLiteral(" — départ non enregistré dans ")))
          << window->statusLine()->text().toStdString();
      EXPECT_EQ(kind(conditionsFile().toStdString()), conditionsKind);
    }
  }
  for (const QString& file : {conditionsFile(), windowPlacesFile()}) std::filesystem::remove_all(file.toStdString());
}

}  // namespace
}  // namespace navsim
