// The last start's conditions in the main window: kept at each start, put
// back on their key in a later window too, and a start that could not keep
// them.

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "navsim/app/mainwindow.h"
#include "navsim/widgets/startconditions.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::InTempDir;
using testing::NavsimWindow;

// The boxes as they were at the last "start" come back with F2, in a later
// window too; a first window opens with the design-time texts.
TEST_F(NavsimWindow, LastStartConditionsComeBack) {
  std::filesystem::remove(conditionsFile().toStdString());
  QAction* restore = window->findChild<QAction*>(QStringLiteral("dernierDepart"));
  restore->trigger();
  EXPECT_EQ(window->statusLine()->text(), QStringLiteral("aucun départ enregistré : les cases restent telles quelles"));
  EXPECT_EQ(window->editBox(1)->text(), QStringLiteral("Edit1"));

  const char* typed[8] = {"120", "-35", "60", "50", "45", "2", "10 000,5", "pas un nombre"};
  for (int i = 0; i < 8; ++i) window->editBox(i + 1)->setText(QString::fromUtf8(typed[i]));
  control<QPushButton>("Button1")->click();  // ends on the last box, but it was pressed
  ASSERT_EQ(errors.size(), 1u);

  TForm1 later;
  MainWindow next(later);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(next.editBox(i + 1)->text(), QStringLiteral("Edit%1").arg(i + 1));
  next.findChild<QAction*>(QStringLiteral("dernierDepart"))->trigger();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(next.editBox(i + 1)->text(), QString::fromUtf8(typed[i]));
    EXPECT_EQ(later.edit[i], typed[i]);
  }
  EXPECT_EQ(next.statusLine()->text(), QStringLiteral("cases remises comme au dernier départ"));

  // A configuration folder that cannot be made: the start goes on, and the
  // status line says that its boxes were not kept.
  InTempDir dir;
  std::ofstream("un-fichier") << "x";
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((std::filesystem::current_path() / "un-fichier").string()));
  control<QPushButton>("Button1")->click();
  qputenv("XDG_CONFIG_HOME", config);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(window->statusLine()->text().contains(QStringLiteral(" — départ non enregistré dans ")))
      << window->statusLine()->text().toStdString();
}

}  // namespace
}  // namespace navsim
