#pragma once
// What the main window's tests share: the window's design (each control's
// name, kind, place and text, in tab order), a fresh window over its own form
// for each test, and a temporary working folder.

#include <QApplication>
#include <QRect>
#include <gtest/gtest.h>

#include "scratchdir.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/qt/qtsupport.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/form.h"
#include "qtfixture.h"

namespace navsim::testing {

enum class Kind { Button, Edit, Memo, Label };
struct Control {
  const char* name;
  Kind kind;
  QRect geometry;
  const char* text;
};

// The window's design, in tab order for the controls that take the focus.
inline const Control kDesign[] = {
    {"Button1", Kind::Button, {89, 90, 137, 65}, "start"},
    {"Button2", Kind::Button, {232, 129, 194, 65}, "vieille regulation : definitely out of use"},
    {"Button3", Kind::Button, {432, 90, 121, 65}, "copie manuelle"},
    {"Button4", Kind::Button, {432, 161, 145, 33}, "plan de vol en txt"},
    {"Memo1", Kind::Memo, {96, 200, 242, 33}, "Memo1"},
    {"Memo2", Kind::Memo, {96, 256, 242, 33}, "Memo2"},
    {"Memo3", Kind::Memo, {96, 312, 242, 33}, "Memo3"},
    {"Edit1", Kind::Edit, {344, 200, 65, 21}, "Edit1"},
    {"Edit2", Kind::Edit, {344, 253, 65, 21}, "Edit2"},
    {"Edit3", Kind::Edit, {344, 312, 65, 21}, "Edit3"},
    {"Memo4", Kind::Memo, {96, 351, 242, 33}, "Memo4"},
    {"Memo5", Kind::Memo, {440, 376, 201, 33}, "Memo5"},
    {"Memo6", Kind::Memo, {96, 432, 242, 33}, "Memo6"},
    {"Memo7", Kind::Memo, {440, 432, 201, 33}, "Memo7"},
    {"Memo8", Kind::Memo, {96, 8, 137, 41}, "Memo8"},
    {"Memo9", Kind::Memo, {440, 312, 209, 41}, "Memo9"},
    {"Memo10", Kind::Memo, {440, 256, 209, 33}, "Memo10"},
    {"Memo11", Kind::Memo, {440, 200, 209, 33}, "Memo11"},
    {"Edit4", Kind::Edit, {344, 376, 65, 21}, "Edit4"},
    {"Edit5", Kind::Edit, {664, 376, 49, 21}, "Edit5"},
    {"Edit6", Kind::Edit, {344, 432, 65, 21}, "Edit6"},
    {"Edit7", Kind::Edit, {280, 8, 169, 21}, "Edit7"},
    {"Button5", Kind::Button, {96, 161, 97, 33}, "conversion"},
    {"Edit8", Kind::Edit, {280, 48, 169, 21}, "Edit8"},
    {"Memo12", Kind::Memo, {464, 8, 137, 41}, "Memo12"},
    {"Memo13", Kind::Memo, {464, 48, 137, 41}, "Memo13"},
    {"Memo14", Kind::Memo, {649, 13, 208, 44}, "Memo14"},
    {"Memo15", Kind::Memo, {649, 48, 208, 40}, "Memo15"},
    {"Memo16", Kind::Memo, {649, 90, 208, 45}, "Memo16"},
    {"Memo17", Kind::Memo, {96, 392, 242, 34}, "Memo17"},
    {"Label1", Kind::Label, {8, 200, 55, 13}, "altitude (m)"},
    {"Label2", Kind::Label, {8, 256, 81, 13}, "latitude Nord (m)"},
    {"Label3", Kind::Label, {8, 312, 81, 13}, "londitude Est (m)"},
    {"Label4", Kind::Label, {0, 376, 88, 13}, "vitesse abs (km/h)"},
    {"Label5", Kind::Label, {0, 432, 91, 13}, "vitesse vert (km/h)"},
    {"Label6", Kind::Label, {664, 408, 62, 13}, "lacet (degre)"},
    {"Label7", Kind::Label, {136, 55, 30, 13}, "masse"},
    {"comburant", Kind::Label, {407, 29, 51, 13}, "comburant"},
    {"carburant", Kind::Label, {411, 75, 47, 13}, "carburant"},
};

class NavsimWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    // The conditions of "start" are kept in a folder of this test program, not the user's.
    static const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("navsim-window-config-" + std::to_string(::getpid()));
    std::filesystem::remove_all(config);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
  }

  void SetUp() override {
    previousHook_ = nav::setErrorBoxHook([this](QWidget*, const std::string& m) { errors.push_back(m); });
    window = std::make_unique<MainWindow>(form);
    window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window.reset();
    nav::setErrorBoxHook(previousHook_);
  }

  template <typename W>
  W* control(const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  TForm1 form;
  std::unique_ptr<MainWindow> window;
  std::vector<std::string> errors;

 private:
  nav::ErrorBoxHook previousHook_;
};

// Runs a test in a fresh temporary folder and goes back afterwards, however
// the test ends.
using InTempDir = ScratchDir;

}  // namespace navsim::testing
