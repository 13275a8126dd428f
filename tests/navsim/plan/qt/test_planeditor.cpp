// The plan editor off-screen, on the sample plan in a folder of its own:
// each kind of edit, made as the user makes it (the pointer on the plan view
// and the profile, the table's cells and list, the buttons), then undone and
// redone, with the plan and the saved files checked each time, the files read
// back by the simulator's "plan de vol en txt"; refusals in place; a file
// that cannot be read; the preview after an edit; the ways in from the main
// window.

#include "navsim/plan/qt/planeditor.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/qt/qtsupport.h"
#include "fifodrain.h"
#include "fakehost.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/app/mainwindow.h"
#include "navsim/plan/qt/planprofile.h"
#include "navsim/widgets/planview.h"
#include "navsim/core/form.h"
#include "navsim/plan/planfile.h"
#include "qtfixture.h"
#include "samplefixture.h"

namespace navsim {
namespace {

using testing::ensureApplication;
using testing::readFile;
using testing::ScratchDir;

// Handles events until `done` or `ms` have gone by.
bool waitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The values of a plan, leg by leg: what the edits are checked on.
using Values = std::vector<std::array<double, kPlanLineNumbers>>;
Values valuesOf(const PlanDocument& d) {
  Values v;
  for (const PlanLeg& l : d.legs) v.push_back(l.value);
  return v;
}

void press(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A drag with the left button from `from` to `to`, in a few moves.
void drag(QWidget* w, QPointF from, QPointF to) {
  press(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i)
    press(w, QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
  press(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

struct PlanEditorTest : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  ScratchDir dir;
  std::vector<std::string> errors;
  nav::ErrorBoxHook previousHook;
  std::unique_ptr<PlanEditor> editor;

  void SetUp() override {
    testing::copySamplePlan();
    previousHook = nav::setErrorBoxHook([this](QWidget*, const std::string& m) { errors.push_back(m); });
    editor = std::make_unique<PlanEditor>(source(','));
    editor->resize(1200, 850);
    editor->openWorkingPlan();
    editor->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    editor.reset();
    nav::setErrorBoxHook(previousHook);
  }

  // The sample flight's initial conditions, written with `sep`.
  static PreviewSource source(char sep) {
    PreviewSource s;
    s.conditions = [] { return testing::sampleConditions("60"); };
    s.separator = sep;
    s.origin = QStringLiteral("test");
    return s;
  }

  QAction* action(const char* name) {
    auto* a = editor->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  QModelIndex cell(int row, int column) {
    int section = 0;
    while (kEditorColumns[static_cast<size_t>(section)].column != column) ++section;
    return editor->table()->model()->index(row, section);
  }
  // Where leg `row`'s waypoint is drawn on the plan view.
  QPointF waypoint(int row) {
    const auto& w = editor->planView()->scene().waypoints[static_cast<size_t>(row)];
    return editor->planView()->toWidget(w.east, w.north);
  }
};

// Every kind of edit, undone and redone: the plan, and what Save writes,
// which the simulator's "plan de vol en txt" loads.
TEST_F(PlanEditorTest, EachEditUndoesAndRedoesAndSaves) {
  struct Edit {
    const char* what;
    std::function<void(PlanEditorTest&)> make;
    // What the edit did to the sample plan's values.
    std::function<void(const Values& before, const Values& after)> check;
  };
  const std::vector<Edit> edits = {
      {"drag waypoint 2 on the plan view",
       [](PlanEditorTest& t) {
         const QPointF from = t.waypoint(1);
         drag(t.editor->planView(), from, from + QPointF(40, 25));
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size());
         EXPECT_LT(a[1][kPlanNorth - 1], b[1][kPlanNorth - 1] - 100);  // down is south
         EXPECT_GT(a[1][kPlanEast - 1], b[1][kPlanEast - 1] + 100);
         // The pointer places to the metre.
         EXPECT_EQ(a[1][kPlanNorth - 1], std::round(a[1][kPlanNorth - 1]));
         EXPECT_EQ(a[1][kPlanEast - 1], std::round(a[1][kPlanEast - 1]));
         EXPECT_EQ(a[1][kPlanAltitude - 1], b[1][kPlanAltitude - 1]);
         EXPECT_EQ(a[0], b[0]);
       }},
      {"click on leg 3 inserts a waypoint there",
       [](PlanEditorTest& t) {
         const QPointF at = (t.waypoint(1) + t.waypoint(2)) / 2;
         press(t.editor->planView(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
         press(t.editor->planView(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size() + 1);
         EXPECT_NEAR(a[2][kPlanNorth - 1], 4500, 150);
         EXPECT_NEAR(a[2][kPlanEast - 1], 1500, 150);
         EXPECT_EQ(a[3], b[2]);
       }},
      {"drag altitude 2 on the profile",
       [](PlanEditorTest& t) {
         ProfileView* p = t.editor->profileView();
         const auto& pt = p->profile().points[2];
         const QPointF from = p->toWidget(pt.distance, pt.altitude);
         drag(p, from, from + QPointF(0, -40));
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size());
         EXPECT_GT(a[1][kPlanAltitude - 1], b[1][kPlanAltitude - 1] + 10);
         EXPECT_EQ(a[1][kPlanNorth - 1], b[1][kPlanNorth - 1]);
       }},
      {"insert button after leg 2",
       [](PlanEditorTest& t) {
         t.editor->table()->setCurrentIndex(t.cell(1, kPlanNorth));
         t.action("inserer")->trigger();
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size() + 1);
         EXPECT_EQ(a[1], b[1]);
         EXPECT_EQ(a[3], b[2]);
       }},
      {"delete leg 2",
       [](PlanEditorTest& t) {
         t.editor->table()->setCurrentIndex(t.cell(1, kPlanNorth));
         t.action("supprimer")->trigger();
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size() + 1, b.size());
         EXPECT_EQ(a[1], b[2]);
       }},
      {"move leg 2 down",
       [](PlanEditorTest& t) {
         t.editor->table()->setCurrentIndex(t.cell(1, kPlanNorth));
         t.action("descendre")->trigger();
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size());
         EXPECT_EQ(a[1], b[2]);
         EXPECT_EQ(a[2], b[1]);
       }},
      {"leg-end code of leg 1 from the list",
       [](PlanEditorTest& t) {
         QTableView* table = t.editor->table();
         const QModelIndex i = t.cell(0, kPlanLegEnd);
         QAbstractItemDelegate* d = table->itemDelegateForIndex(i);
         std::unique_ptr<QWidget> w(d->createEditor(table->viewport(), QStyleOptionViewItem(), i));
         auto* box = qobject_cast<QComboBox*>(w.get());
         ASSERT_NE(box, nullptr);
         EXPECT_EQ(box->count(), 6);
         d->setEditorData(box, i);
         EXPECT_EQ(box->currentData().toDouble(), 3.0);
         box->setCurrentIndex(box->findData(1.0));
         d->setModelData(box, table->model(), i);
       },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size());
         EXPECT_EQ(a[0][kPlanLegEnd - 1], 1);
         EXPECT_EQ(a[1], b[1]);
       }},
      {"north of leg 3 typed with a decimal comma",
       [](PlanEditorTest& t) { EXPECT_TRUE(t.editor->table()->model()->setData(t.cell(2, kPlanNorth), "5432,5")); },
       [](const Values& b, const Values& a) {
         ASSERT_EQ(a.size(), b.size());
         EXPECT_EQ(a[2][kPlanNorth - 1], 5432.5);
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    ASSERT_TRUE(editor->openFile(QStringLiteral("Table1.txt")));
    // The table's rows and the legs the main window flies of them.
    EXPECT_EQ(editor->statusLine()->text(),
              QStringLiteral("Table1.txt lu : 7 lignes du tableau, 5 étapes volées (comme les compte la fenêtre principale)"));
    const Values before = valuesOf(editor->document());
    e.make(*this);
    const Values after = valuesOf(editor->document());
    e.check(before, after);
    ASSERT_EQ(editor->undoStack().count(), 1);
    const QString did = editor->statusLine()->text();

    // Saved, the simulator loads what the editor shows.
    const auto savedAndLoaded = [&](const Values& expected) {
      ASSERT_TRUE(editor->save());
      TForm1 f;
      f.Button4Click();  // plan de vol en txt
      for (size_t leg = 0; leg < std::min<size_t>(expected.size(), 8); ++leg)
        for (int c = 1; c <= kPlanColumns; ++c)
          EXPECT_EQ(f.voyage[leg + 1][c], expected[leg][static_cast<size_t>(c - 1)]) << leg << " " << c;
      const std::string table1 = readFile("Table1.txt");
      EXPECT_EQ(readFile("cheminspatial.txt"), conversionOf(table1));
    };
    savedAndLoaded(after);
    editor->undoStack().undo();
    EXPECT_EQ(valuesOf(editor->document()), before);
    EXPECT_EQ(editor->statusLine()->text(), QStringLiteral("annulé : ") + did);
    savedAndLoaded(before);
    editor->undoStack().redo();
    EXPECT_EQ(valuesOf(editor->document()), after);
    EXPECT_EQ(editor->statusLine()->text(), QStringLiteral("rétabli : ") + did);
    savedAndLoaded(after);
    testing::copySamplePlan();
  }
  EXPECT_TRUE(errors.empty());
}

// The sample plan saved unedited is the sample's own bytes.
TEST_F(PlanEditorTest, SavesTheOpenedPlanByteForByte) {
  ASSERT_TRUE(editor->save());
  EXPECT_EQ(readFile("Table1.txt"), readFile(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt"));
  EXPECT_EQ(readFile("cheminspatial.txt"), readFile(std::string(NAV_SOURCE_DIR) + "/sample/cheminspatial.txt"));
}

// A cell that is not a number and a 21st leg are refused in place, with the
// reason; the plan and the undo stack stay as they were. A doubtful value is
// kept and flagged.
TEST_F(PlanEditorTest, RefusesInPlaceAndFlagsWarnings) {
  const Values before = valuesOf(editor->document());
  QAbstractItemModel* model = editor->table()->model();
  const QModelIndex north = cell(1, kPlanNorth);
  EXPECT_FALSE(model->setData(north, "12a"));
  EXPECT_EQ(valuesOf(editor->document()), before);
  EXPECT_EQ(editor->undoStack().count(), 0);
  EXPECT_TRUE(editor->statusLine()->text().startsWith(QStringLiteral("refusé"))) << editor->statusLine()->text().toStdString();
  EXPECT_TRUE(model->data(north, Qt::ToolTipRole).toString().contains(QStringLiteral("refusé")));
  EXPECT_TRUE(model->data(north, Qt::BackgroundRole).isValid());
  // A number out of range is refused too, and leaves no floating-point flag
  // for a run in progress to take as its own fault.
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_FALSE(model->setData(north, "1e999"));
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0);
  EXPECT_EQ(valuesOf(editor->document()), before);
  // The next accepted edit clears it.
  EXPECT_TRUE(model->setData(north, "12"));
  EXPECT_FALSE(model->data(north, Qt::ToolTipRole).toString().contains(QStringLiteral("refusé")));

  // A capture distance of 0 on a leg that ends on a distance: kept, flagged.
  const QModelIndex capture = cell(1, kPlanCapture);
  EXPECT_FALSE(model->data(capture, Qt::BackgroundRole).isValid());
  EXPECT_TRUE(model->setData(capture, "0"));
  EXPECT_EQ(editor->document().legs[1].at(kPlanCapture), 0);
  EXPECT_TRUE(model->data(capture, Qt::BackgroundRole).isValid());
  EXPECT_TRUE(model->data(capture, Qt::ToolTipRole).toString().contains(QStringLiteral("attention")));

  // Up to 20 legs, then the 21st is refused.
  while (editor->document().legs.size() < static_cast<size_t>(kPlanRows)) ASSERT_TRUE(editor->insertLeg(1));
  const int steps = editor->undoStack().count();
  EXPECT_FALSE(editor->insertLeg(1));
  EXPECT_EQ(editor->document().legs.size(), static_cast<size_t>(kPlanRows));
  EXPECT_EQ(editor->undoStack().count(), steps);
  EXPECT_TRUE(editor->statusLine()->text().startsWith(QStringLiteral("refusé")));
  EXPECT_TRUE(errors.empty());
}

// A file that cannot be read: an error box naming the file and the line,
// and the plan being edited stays, with its undo steps.
TEST_F(PlanEditorTest, AFileThatCannotBeReadKeepsThePlan) {
  ASSERT_TRUE(editor->moveWaypoint(0, 10, 20));
  const Values before = valuesOf(editor->document());
  testing::writeFile("mauvais.waypoints", "QGC WPL 110\n0\t1\t0\t16\t0\t0\t0\t0\t48.0\t2.0\t0\t1\nnot a line\n");
  EXPECT_FALSE(editor->openFile(QStringLiteral("mauvais.waypoints")));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("mauvais.waypoints"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("ligne 3"), std::string::npos) << errors[0];
  EXPECT_EQ(valuesOf(editor->document()), before);
  EXPECT_EQ(editor->undoStack().count(), 1);
}

// Edits not yet saved are asked about before the window closes: "annuler"
// keeps the window and the edits, "abandonner" closes without writing and
// shows the saved plan when opened again, "enregistrer" writes and closes.
// A plan without edits closes without a question.
TEST_F(PlanEditorTest, UnsavedEditsAreAskedAboutBeforeTheWindowCloses) {
  using Answer = PlanEditor::UnsavedEdits;
  const std::string sample = readFile(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt");
  int asked = 0;
  Answer answer = Answer::Keep;
  editor->setUnsavedEditsQuestion([&](QWidget*) {
    ++asked;
    return answer;
  });
  EXPECT_TRUE(editor->close());
  EXPECT_EQ(asked, 0);
  editor->show();

  const Values opened = valuesOf(editor->document());
  struct Case {
    Answer answer;
    bool closes;
    bool written;
  };
  for (const Case& c : {Case{Answer::Keep, false, false}, Case{Answer::Drop, true, false}, Case{Answer::Save, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    ASSERT_TRUE(editor->moveWaypoint(1, 1000, 2000));
    const Values edited = valuesOf(editor->document());
    answer = c.answer;
    asked = 0;
    EXPECT_EQ(editor->close(), c.closes);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(editor->isVisible(), !c.closes);
    EXPECT_EQ(readFile("Table1.txt") != sample, c.written);
    EXPECT_EQ(valuesOf(editor->document()), c.answer == Answer::Drop ? opened : edited);
    editor->show();
    if (c.answer == Answer::Keep) editor->undoStack().undo();  // the next case starts from the opened plan
  }
  EXPECT_TRUE(errors.empty());
}

// The question itself: a box with three answers, each with its tooltip;
// "annuler" keeps the window.
TEST_F(PlanEditorTest, TheQuestionBoxOffersThreeAnswers) {
  ASSERT_TRUE(editor->moveWaypoint(1, 1000, 2000));
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    QAbstractButton* keep = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      buttons << b->text();
      EXPECT_FALSE(b->toolTip().isEmpty()) << b->text().toStdString();
      if (b->text() == QStringLiteral("annuler")) keep = b;
    }
    ASSERT_NE(keep, nullptr);
    keep->click();
  });
  EXPECT_FALSE(editor->close());
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({QStringLiteral("abandonner"), QStringLiteral("annuler"), QStringLiteral("enregistrer")}));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->undoStack().count(), 1);
}

// "exporter" writes the plan as the output writer writes every named output:
// a file whole, a pipe that a program reads in place (it stays a pipe); a
// folder in the name's place or an unknown extension is an error box naming
// the file.
TEST_F(PlanEditorTest, ExportsLikeEveryOutput) {
  ASSERT_TRUE(editor->exportTo(QStringLiteral("plan.waypoints")));
  EXPECT_EQ(readFile("plan.waypoints"), writePlan(editor->document(), PlanFormat::Waypoints));
  EXPECT_EQ(editor->statusLine()->text(), QStringLiteral("plan.waypoints écrit"));
  // A GPX route cannot hold the whole plan: the status line says what it leaves out.
  ASSERT_TRUE(editor->exportTo(QStringLiteral("plan.gpx")));
  EXPECT_TRUE(editor->statusLine()->text().startsWith(QStringLiteral("plan.gpx écrit ; une route GPX ne garde que")))
      << editor->statusLine()->text().toStdString();

  ASSERT_EQ(::mkfifo("live.gpx", 0600), 0);
  const int fd = ::open("live.gpx", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  {
    FifoDrain reader(fd, 5000);
    EXPECT_TRUE(editor->exportTo(QStringLiteral("live.gpx")));
    EXPECT_EQ(reader.bytes(), writePlan(editor->document(), PlanFormat::Gpx));
  }
  ::close(fd);
  EXPECT_TRUE(std::filesystem::is_fifo("live.gpx"));
  EXPECT_TRUE(errors.empty());

  std::filesystem::create_directory("dossier.gpx");
  for (const char* name : {"dossier.gpx", "plan.csv"}) {
    errors.clear();
    EXPECT_FALSE(editor->exportTo(QString::fromLatin1(name)));
    ASSERT_EQ(errors.size(), 1u) << name;
    EXPECT_EQ(errors[0].rfind(name, 0), 0u) << errors[0];
  }
}

// The preview appears after the plan opens and changes after an edit; two
// edits in a row cancel the first one's preview, and only the last is shown.
TEST_F(PlanEditorTest, PreviewFollowsTheEdits) {
  ASSERT_TRUE(waitFor([&] { return editor->previewsShown() >= 1; }));
  ASSERT_NE(editor->shownPreview(), nullptr);
  const auto first = editor->shownPreview()->track;
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(editor->verdict().isEmpty());
  EXPECT_EQ(editor->planView()->scene().track.size(), first.size());
  EXPECT_EQ(editor->profileView()->profile().flown.size(), first.size());

  const long shown = editor->previewsShown();
  ASSERT_TRUE(editor->moveWaypoint(1, 3000, -3000));
  ASSERT_TRUE(editor->moveWaypoint(1, 3000, -2500));
  EXPECT_GE(editor->previewsCancelled(), 1);
  ASSERT_TRUE(waitFor([&] { return !editor->previewRunning(); }));
  EXPECT_EQ(editor->previewsShown(), shown + 1);
  const auto& second = editor->shownPreview()->track;
  // The vehicle now goes west of the base, toward the moved waypoint.
  double westmost = 0;
  for (const FlightSample& p : second) westmost = std::min(westmost, p.east);
  EXPECT_LT(westmost, -1500);

  // A shorter preview time: a shorter track.
  editor->setPreviewTime(300);
  ASSERT_TRUE(waitFor([&] { return !editor->previewRunning(); }));
  ASSERT_FALSE(editor->shownPreview()->track.empty());
  EXPECT_LE(editor->shownPreview()->track.back().t, 300.2 + 1e-9);
}

// Every control of the editor has a tooltip.
TEST_F(PlanEditorTest, EveryControlHasATooltip) {
  for (QWidget* w : editor->findChildren<QWidget*>()) {
    if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))) continue;
    EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }
  for (QAction* a : editor->findChildren<QAction*>()) {
    if (!a->objectName().isEmpty()) {
      EXPECT_FALSE(a->toolTip().isEmpty()) << a->objectName().toStdString();
    }
  }
  for (QWidget* w : {static_cast<QWidget*>(editor->table()), static_cast<QWidget*>(editor->planView()),
                     static_cast<QWidget*>(editor->profileView())})
    EXPECT_FALSE(w->toolTip().isEmpty());
  for (size_t c = 0; c < kEditorColumns.size(); ++c)
    EXPECT_FALSE(editor->table()->model()->headerData(static_cast<int>(c), Qt::Horizontal, Qt::ToolTipRole)
                     .toString()
                     .isEmpty());
}

// From the main window: its key and the flight view's button open one
// editor, whose preview starts from the main window's boxes as they are.
TEST(PlanEditorWindow, OpensFromTheMainWindowAndTheFlightView) {
  ensureApplication();
  ScratchDir dir;
  testing::copySamplePlan();
  TForm1 form;
  MainWindow window(form);
  window.show();
  EXPECT_EQ(window.planEditor(), nullptr);
  auto* key = window.findChild<QAction*>(QStringLiteral("editeurPlan"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->shortcut(), QKeySequence(Qt::Key_F11));
  EXPECT_TRUE(key->toolTip().contains(QStringLiteral("F11")));
  window.editBox(1)->setText(QStringLiteral("123"));
  key->trigger();
  PlanEditor* editor = window.planEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->document().legs.size(), 7u);
  auto* conditions = editor->findChild<QLabel*>(QStringLiteral("conditions"));
  ASSERT_NE(conditions, nullptr);
  EXPECT_TRUE(conditions->text().contains(QStringLiteral("altitude 123 m"))) << conditions->text().toStdString();
  // A later edit reads the boxes again.
  window.editBox(1)->setText(QStringLiteral("456"));
  ASSERT_TRUE(editor->moveWaypoint(0, 10, 10));
  EXPECT_TRUE(conditions->text().contains(QStringLiteral("altitude 456 m")));

  // Closing the main window asks about the unsaved edit first; keeping it
  // keeps both windows open.
  int asked = 0;
  PlanEditor::UnsavedEdits answer = PlanEditor::UnsavedEdits::Keep;
  editor->setUnsavedEditsQuestion([&](QWidget*) {
    ++asked;
    return answer;
  });
  EXPECT_FALSE(window.close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(editor->isVisible());
  answer = PlanEditor::UnsavedEdits::Drop;
  editor->close();
  window.showFlightView();
  auto* button = window.flightView()->findChild<QPushButton*>(QStringLiteral("editerPlan"));
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->toolTip().isEmpty());
  button->click();
  EXPECT_EQ(window.planEditor(), editor);
  EXPECT_TRUE(editor->isVisible());
  window.close();
}

}  // namespace
}  // namespace navsim
