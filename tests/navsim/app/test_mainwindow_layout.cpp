// The main window's layout: its caption, size and place on the screen, each
// control at its design place with its text, the tab order, the captions in
// the window font, and the tooltips of the zones, buttons, boxes and time bar.

#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <vector>

#include "common/qt/placement.h"
#include "common/qt/qtsupport.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/zones.h"
#include "toolcheck.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::Control;
using testing::Kind;
using testing::NavsimWindow;
using testing::kDesign;

TEST_F(NavsimWindow, CaptionPlaceAndClientArea) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("pilotage annexe KLYM1"));
  const QRect available = window->screen()->availableGeometry();
  EXPECT_EQ(window->frameGeometry().topLeft(), available.topLeft());
  // As much of the panel as the screen has room for, with the status line under it.
  const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(window->size(), nav::fitClient(QSize(1370, 850), window->statusBar()->sizeHint().height(), available,
                                           scrollBar));
  EXPECT_EQ(window->statusLine()->text(), QStringLiteral("prêt"));
  EXPECT_GE(window->statusLine()->mapTo(window.get(), QPoint(0, 0)).y(), window->panelArea()->geometry().bottom());
  // The canvas spans the panel, carries the controls, and scrolls within the client area.
  EXPECT_EQ(window->canvasView()->geometry(), QRect(0, 0, 1370, 850));
  EXPECT_EQ(window->panelArea()->widget(), window->canvasView());
  EXPECT_EQ(window->canvas().image().width, 1440);
  EXPECT_EQ(window->canvas().image().height, 900);
  EXPECT_EQ(window->canvas().pixel(1439, 899), nav::toArgb(nav::clBtnFace));
}

TEST_F(NavsimWindow, EveryControlAtItsPlaceWithItsText) {
  for (const Control& c : kDesign) {
    SCOPED_TRACE(c.name);
    QWidget* w = control<QWidget>(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), window->canvasView());
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
      case Kind::Button:
        ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), text);
        break;
      case Kind::Edit:
        ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text(), text);
        break;
      case Kind::Memo:
        ASSERT_NE(qobject_cast<QPlainTextEdit*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(w)->toPlainText(), text);
        break;
      case Kind::Label:
        ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), text);
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        break;
    }
    if (c.kind == Kind::Label) {
      // A label is as large as its text needs, never smaller than designed.
      EXPECT_EQ(w->pos(), c.geometry.topLeft());
      EXPECT_GE(w->width(), c.geometry.width());
      EXPECT_GE(w->height(), c.geometry.height());
    } else {
      EXPECT_EQ(w->geometry(), c.geometry);
    }
  }
}

TEST_F(NavsimWindow, TabOrderFollowsTheDesign) {
  std::vector<QString> expected;
  for (const Control& c : kDesign)
    if (c.kind != Kind::Label) expected.push_back(QString::fromLatin1(c.name));
  std::vector<QString> chain;
  QWidget* first = control<QWidget>("Button1");
  QWidget* w = first;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == window->canvasView())
      chain.push_back(w->objectName());
    w = w->nextInFocusChain();
  } while (w && w != first);
  EXPECT_EQ(chain, expected);
}

TEST(WindowPlacement, SizesAndPlacesForTheScreen) {
  const int sb = 15;
  const QSize frame = nav::kFrameAllowance;
  struct Case {
    const char* name;
    QRect available;
    QSize navsim, navmap;
    QPoint navmapAt;
  } cases[] = {
      // Room for the whole panel, not for the map beside or under it: the map
      // goes to the bottom right corner, away from the marks at the top.
      {"FullHd", {0, 0, 1920, 1040}, {1370, 889}, {1440, 604}, {1920 - 1440 - frame.width(), 1040 - 604 - frame.height()}},
      {"Wide", {0, 0, 3000, 1200}, {1370, 889}, {1440, 604}, {1370 + frame.width(), 0}},
      {"Tall", {0, 0, 1500, 1700}, {1370, 889}, {1440, 604}, {0, 889 + frame.height()}},
      // Too small in height: a vertical scroll bar, and the width grows by it.
      {"Laptop", {0, 0, 1600, 768}, {1385, 768 - frame.height()}, {1440, 604}, {1600 - 1440 - frame.width(), 768 - 604 - frame.height()}},
      // Too small both ways: both scroll bars, capped by the screen.
      {"Small", {0, 0, 1024, 600}, {1024 - frame.width(), 600 - frame.height()}, {1024 - frame.width(), 600 - frame.height()}, {0, 0}},
      // A screen that does not start at the origin.
      {"Offset", {100, 50, 3000, 1200}, {1370, 889}, {1440, 604}, {100 + 1370 + frame.width(), 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nav::fitClient(nav::kNavsimPanel, 39, c.available, sb), c.navsim);
    EXPECT_EQ(nav::navsimClientSize(c.available, sb), c.navsim);
    EXPECT_EQ(nav::navmapClientSize(c.available, sb), c.navmap);
    EXPECT_EQ(nav::navmapPosition(c.available, sb), c.navmapAt);
    // navmap stays within the screen and, where there is room, off navsim's window.
    const QRect map(nav::navmapPosition(c.available, sb), c.navmap + frame);
    EXPECT_TRUE(c.available.contains(map)) << map.x() << "," << map.y();
    if (c.available.width() >= 1370 + 1440 + 2 * frame.width()) {
      EXPECT_FALSE(map.intersects(nav::navsimFootprint(c.available, sb)));
    }
  }
}

// The captions are laid out for Tahoma's widths. With Tahoma, or Wine's
// Tahoma-compatible font where Tahoma is not installed, every caption is
// whole: a button's inside its frame; a label's within the label, which takes
// its text's width, and clear of every other control and of the panel's edge
// (a label lies under the controls, which would hide the end of a longer
// caption, as "vitesse abs (km/h)" ran under Memo4 in a wider font).
TEST_F(NavsimWindow, EveryCaptionFitsItsControlInTheWindowFont) {
  const QString tahoma = nav::tahomaFamily();
  if (tahoma.isEmpty())
    NAV_SKIP_WITHOUT_TOOL("neither Tahoma nor " << nav::kWineTahoma << " (Debian's fonts-wine) is installed");
  const QRect panel = window->canvasView()->rect();
  for (const Control& c : kDesign) {
    if (c.kind != Kind::Label && c.kind != Kind::Button) continue;
    SCOPED_TRACE(c.name);
    const QWidget* w = control<QWidget>(c.name);
    EXPECT_EQ(w->font().family(), tahoma);
    const QFontMetrics metrics(w->font());
    const QSize text(metrics.horizontalAdvance(QString::fromUtf8(c.text)), metrics.height());
    if (c.kind == Kind::Button) {
      const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
      EXPECT_LE(text.width(), c.geometry.width() - frame) << c.text;
      EXPECT_LE(text.height(), c.geometry.height() - frame) << c.text;
      continue;
    }
    const QRect shown(c.geometry.topLeft(), text);
    EXPECT_EQ(w->geometry().topLeft(), c.geometry.topLeft());
    EXPECT_TRUE(w->geometry().contains(shown)) << c.text;
    EXPECT_TRUE(panel.contains(shown)) << c.text;
    // Nor does a glyph's ink reach past the panel's left edge (the labels at x = 0).
    const QRect ink = metrics.boundingRect(QString::fromUtf8(c.text));
    EXPECT_GE(c.geometry.left() + ink.left(), panel.left()) << c.text;
    EXPECT_LE(text.height(), c.geometry.height()) << c.text;
    for (const Control& other : kDesign) {
      if (other.kind != Kind::Label) {
        EXPECT_FALSE(shown.intersects(other.geometry)) << c.text << " under " << other.name;
      }
    }
  }
}

TEST_F(NavsimWindow, EveryZoneAndButtonHasATooltip) {
  // The one zone a button lies over: the airbrake mark, under "copie manuelle".
  const Zone& airbrake = kZones[2];
  ASSERT_STREQ(airbrake.id, "aerofrein");
  QPushButton* b3 = control<QPushButton>("Button3");
  for (const Zone& z : kZones) {
    SCOPED_TRACE(z.id);
    const QPoint centre((z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2);
    EXPECT_EQ(window->toolTipAt(centre), &z == &airbrake ? b3->toolTip() : QString::fromUtf8(z.tip));
  }
  for (const Zone& z : kInertSquares)
    EXPECT_EQ(window->toolTipAt(QPoint(z.x1 + 5, z.y1 + 5)), QString::fromUtf8(kInertSquareTip));
  for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5"}) {
    QPushButton* b = control<QPushButton>(name);
    EXPECT_FALSE(b->toolTip().isEmpty()) << name;
    EXPECT_EQ(window->toolTipAt(b->geometry().topLeft() + QPoint(3, 3)), b->toolTip()) << name;
  }
  EXPECT_TRUE(window->toolTipAt(QPoint(20, 20)).isEmpty());

  // Over the mark, Qt shows the button's own tooltip, and it says both what
  // the button does and what the mark under it does.
  const QPoint at = b3->mapFrom(window->canvasView(), QPoint(515, 115));
  QHelpEvent help(QEvent::ToolTip, at, b3->mapToGlobal(at));
  QCoreApplication::sendEvent(b3, &help);
  EXPECT_EQ(QToolTip::text(), b3->toolTip());
  QToolTip::hideText();
  const QString tip = b3->toolTip();
  EXPECT_TRUE(tip.contains(QStringLiteral("commande manuelle"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("aérofrein"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("« start »"))) << tip.toStdString();
}

TEST_F(NavsimWindow, EveryBoxAndMemoSaysWhatItHoldsInItsTooltip) {
  form.decimalSeparator = ',';
  MainWindow commaWindow(form);
  for (int n = 1; n <= 8; ++n) {
    const QString tip = commaWindow.editBox(n)->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("« start »"))) << n;
    EXPECT_TRUE(tip.endsWith(QStringLiteral("Séparateur décimal : « , ».")))
        << tip.toStdString();
  }
  EXPECT_TRUE(commaWindow.editBox(1)->toolTip().startsWith(QStringLiteral("Altitude de départ, en m")));
  for (int n = 1; n <= 17; ++n) {
    const QString name = QStringLiteral("Memo%1").arg(n);
    const QString tip = commaWindow.findChild<QPlainTextEdit*>(name)->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Pendant "))) << name.toStdString();
    // The leg number is a whole number: no separator.
    EXPECT_EQ(tip.contains(QStringLiteral("Séparateur décimal : « , »")), n != 11) << name.toStdString();
  }
  for (QToolButton* b : window->findChild<QWidget*>(QStringLiteral("timebar"))->findChildren<QToolButton*>())
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
}

}  // namespace
}  // namespace navsim
