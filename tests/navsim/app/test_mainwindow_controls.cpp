// The main window's controls at work: typing into a box, the buttons'
// commands, an error in a click, the controls during a run, what a command
// says on the status line, and a box that does not read as a number.

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/click.h"
#include "navsim/app/mainwindow.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::Control;
using testing::InTempDir;
using testing::Kind;
using testing::NavsimWindow;
using testing::kDesign;

TEST_F(NavsimWindow, TypingIntoAnEditBoxUpdatesTheModel) {
  QLineEdit* edit = control<QLineEdit>("Edit1");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  for (QChar ch : QStringLiteral("12,5")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(form.edit[0], "12,5");
  EXPECT_EQ(form.edit[1], "Edit2");
  control<QLineEdit>("Edit8")->setText(QStringLiteral("2000"));
  EXPECT_EQ(form.edit[7], "2000");
}

TEST_F(NavsimWindow, PlanButtonLoadsThePlanOfTheWorkingFolder) {
  InTempDir dir;
  std::ofstream("cheminspatial.txt") << "1 2 3 4 5 6 7 8 9 10\r\n11 12 13 14 15 16 17 18 19 20\r\n";
  control<QPushButton>("Button4")->click();
  EXPECT_EQ(form.voyage[1][1], 1);
  EXPECT_EQ(form.voyage[1][8], 8);
  EXPECT_EQ(form.voyage[2][1], 11);
  EXPECT_EQ(form.voyage[2][8], 18);
  EXPECT_TRUE(errors.empty());
}

TEST_F(NavsimWindow, ClickErrorShowsTheErrorBoxAndTheWindowGoesOn) {
  window->click([&] {
    form.memoN(2).set("avant");
    throw nav::ClickError(nav::kDivisionByZero);
  }, RunKind::Start);
  ASSERT_EQ(errors, std::vector<std::string>{nav::kDivisionByZero});
  // What the handler did before the error stays and shows; the controls are back.
  EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("avant"));
  EXPECT_TRUE(control<QPushButton>("Button1")->isEnabled());
  EXPECT_TRUE(window->isVisible());

  // The start run with the design-time texts: the conversion error of Edit2, read first.
  errors.clear();
  control<QPushButton>("Button1")->click();
  EXPECT_EQ(errors, std::vector<std::string>{"'Edit2' n'est pas une valeur en virgule flottante correcte"});
  EXPECT_TRUE(control<QLineEdit>("Edit1")->isEnabled());
}

TEST_F(NavsimWindow, RunDisablesInputShowsItsWorkAndDefersAClose) {
  bool disabledDuring = true;
  bool sawClose = false;
  window->click([&] {
    for (const Control& c : kDesign)
      if (c.kind == Kind::Button || c.kind == Kind::Edit)
        disabledDuring = disabledDuring && !control<QWidget>(c.name)->isEnabled();
    // The run paints and writes a readout, then the user closes the window.
    nav::Canvas& canvas = window->host().canvas();
    canvas.setBrushColor(nav::clGreen);
    canvas.rectangle(250, 100, 290, 120);
    form.memoN(11).set("3");
    window->close();
    sawClose = window->host().closeRequested();
    EXPECT_TRUE(window->isVisible()) << "the window stays until the run has ended";
  }, RunKind::Start);
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(sawClose);
  EXPECT_EQ(control<QPlainTextEdit>("Memo11")->toPlainText(), QStringLiteral("3"));
  EXPECT_FALSE(window->isVisible()) << "closed once the run has ended";

  // The canvas view shows what was painted.
  const QImage shown = window->canvasView()->grab().toImage();
  EXPECT_EQ(shown.pixel(270, 110), nav::toArgb(nav::clGreen));
  EXPECT_EQ(shown.pixel(600, 520), nav::toArgb(nav::clBtnFace));
}

// The plan commands say what they did on the status line, and nowhere else:
// not on the console, not in a memo.
TEST_F(NavsimWindow, CommandsSayWhatTheyDidOnTheStatusLine) {
  const std::string sample = std::string(NAV_SOURCE_DIR) + "/sample/";
  struct Case {
    const char* name;
    const char* button;
    std::function<void()> prepare;
    const char* status;
  } cases[] = {
      {"PlanMissing", "Button4", [] {}, "cheminspatial.txt introuvable : plan vide"},
      {"HelloWorld", "Button4", [] { std::ofstream("cheminspatial.txt") << "hello world\n"; },
       "cheminspatial.txt : aucune étape lisible : plan vide"},
      {"Table1Missing", "Button5", [] {}, "Table1.txt introuvable : cheminspatial.txt inchangé"},
      {"Converted", "Button5", [&] { std::filesystem::copy_file(sample + "Table1.txt", "Table1.txt"); },
       "cheminspatial.txt écrit depuis Table1.txt : « plan de vol en txt » le charge"},
      {"SamplePlan", "Button4", [&] { std::filesystem::copy_file(sample + "cheminspatial.txt", "cheminspatial.txt"); },
       "plan chargé : 5 étapes (cheminspatial.txt)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InTempDir dir;
    c.prepare();
    ::testing::internal::CaptureStdout();
    control<QPushButton>(c.button)->click();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(window->statusLine()->text(), QString::fromUtf8(c.status));
    for (int n = 1; n <= 17; ++n) EXPECT_EQ(form.memoN(n).text(), "Memo" + std::to_string(n));
  }
  EXPECT_TRUE(errors.empty());
}

// A box that is not a number: the error box as before, then the focus on
// that box with its text selected, and the status line naming it by its label.
TEST_F(NavsimWindow, BadBoxTakesTheFocusAndTheStatusLineNamesIt) {
  form.decimalSeparator = ',';
  struct Case {
    int box;
    const char* text;
    const char* status;
  } cases[] = {
      {1, "", "altitude (m) : nombre attendu, séparateur décimal « , »"},
      {5, "1.5", "lacet (degre) : nombre attendu, séparateur décimal « , »"},
      {6, "vingt", "vitesse vert (km/h) : nombre attendu, séparateur décimal « , »"},
      {8, "60 kg", "carburant : nombre attendu, séparateur décimal « , »"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (int n = 1; n <= 8; ++n) window->editBox(n)->setText(n == c.box ? QString::fromUtf8(c.text) : "0");
    window->editBox(7)->setFocus();
    errors.clear();
    control<QPushButton>("Button1")->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], std::string("'") + c.text + "' n'est pas une valeur en virgule flottante correcte");
    EXPECT_EQ(window->focusWidget(), window->editBox(c.box));
    EXPECT_EQ(window->editBox(c.box)->selectedText(), QString::fromUtf8(c.text));
    EXPECT_EQ(window->statusLine()->text(), QString::fromUtf8(c.status));
  }
}

}  // namespace
}  // namespace navsim
