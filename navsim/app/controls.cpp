// The control table of the window: the buttons, edit boxes, readouts and
// labels at their design places, their tooltips and tab order, what a click
// or a typed text does, and what the window shows of the model after each
// cycle.

#include "navsim/app/mainwindow.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>
#include <string>
#include <vector>

#include "navsim/core/buttons.h"
#include "navsim/core/zones.h"

namespace navsim {

namespace {

enum class Kind { Button, Edit, Memo, Label };

// A readout box's new text, as setPlainText leaves it (no undo step, the
// cursor at the start) but in one edit block of the document, laid out once,
// when the box is painted: setPlainText empties the document and fills it
// again, and lays the text out several times over. Each cursor move outside
// an edit block lays the line out again to place the cursor, so the new text
// goes in after the old one, which is then removed: the box's own cursor,
// at the start, stays there without a move.
void replaceText(QPlainTextEdit* memo, const QString& text) {
  QTextDocument* doc = memo->document();
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);  // clears the undo steps too
  const int oldEnd = doc->characterCount() - 1;  // without the document's closing separator
  QTextCursor edit(doc);
  edit.beginEditBlock();
  edit.setPosition(oldEnd);
  edit.insertText(text);
  edit.setPosition(0);
  edit.setPosition(oldEnd, QTextCursor::KeepAnchor);
  edit.removeSelectedText();
  // A line keeps its shaped glyphs from its layout to its painting, which
  // would otherwise shape it again.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) b.layout()->setCacheEnabled(true);
  edit.endEditBlock();
  doc->setUndoRedoEnabled(undo);
  doc->setModified(false);
  const QTextCursor shown = memo->textCursor();
  if (shown.position() != 0 || shown.hasSelection()) memo->moveCursor(QTextCursor::Start);
}

struct ControlDesign {
  const char* name;
  Kind kind;
  int number;  // Button1 -> 1, Edit4 -> 4, Memo12 -> 12; a label: the edit box it names, or 0
  int left, top, width, height;
  const char* text;  // caption or initial text; buttons take theirs from kButtons
  // The tooltip of an edit box or memo: what it holds and its unit; the
  // window adds the decimal separator to those that show reals.
  const char* tip = nullptr;
  bool real = true;  // holds a real (the tooltip names the separator)
};

// The controls in declaration order, which is also the tab order of those
// that take the focus (labels take none).
constexpr ControlDesign kControls[] = {
    {"Button1", Kind::Button, 1, 89, 90, 137, 65, nullptr},
    {"Button2", Kind::Button, 2, 232, 129, 194, 65, nullptr},
    {"Button3", Kind::Button, 3, 432, 90, 121, 65, nullptr},
    {"Button4", Kind::Button, 4, 432, 161, 145, 33, nullptr},
    {"Memo1", Kind::Memo, 1, 96, 200, 242, 33, "Memo1", "Pendant un vol : l'altitude, en m."},
    {"Memo2", Kind::Memo, 2, 96, 256, 242, 33, "Memo2", "Pendant un vol : la position au nord du point de base, en m."},
    {"Memo3", Kind::Memo, 3, 96, 312, 242, 33, "Memo3", "Pendant un vol : la position à l'est du point de base, en m."},
    {"Edit1", Kind::Edit, 1, 344, 200, 65, 21, "Edit1", "Altitude de départ, en m, lue par « start »."},
    {"Edit2", Kind::Edit, 2, 344, 253, 65, 21, "Edit2",
     "Position de départ au nord du point de base, en m (négative au sud), lue par « start »."},
    {"Edit3", Kind::Edit, 3, 344, 312, 65, 21, "Edit3",
     "Position de départ à l'est du point de base, en m (négative à l'ouest), lue par « start »."},
    {"Memo4", Kind::Memo, 4, 96, 351, 242, 33, "Memo4",
     "Pendant un vol : la vitesse d'avancement (la vitesse totale sous la vieille régulation), en km/h."},
    {"Memo5", Kind::Memo, 5, 440, 376, 201, 33, "Memo5", "Pendant un vol : le cap au compas, en degrés."},
    {"Memo6", Kind::Memo, 6, 96, 432, 242, 33, "Memo6", "Pendant un vol : la vitesse verticale, en km/h."},
    {"Memo7", Kind::Memo, 7, 440, 432, 201, 33, "Memo7",
     "Pendant un vol : le cap vers le point de l'étape en cours, en degrés."},
    {"Memo8", Kind::Memo, 8, 96, 8, 137, 41, "Memo8", "Pendant un vol : la masse totale, en kg."},
    {"Memo9", Kind::Memo, 9, 440, 312, 209, 41, "Memo9",
     "Pendant un vol : l'accélération horizontale ressentie, en m/s²."},
    {"Memo10", Kind::Memo, 10, 440, 256, 209, 33, "Memo10",
     "Pendant un vol : l'accélération verticale ressentie, en m/s²."},
    {"Memo11", Kind::Memo, 11, 440, 200, 209, 33, "Memo11",
     "Pendant un vol : l'étape du plan de vol en cours (sa ligne dans cheminspatial.txt).", false},
    {"Edit4", Kind::Edit, 4, 344, 376, 65, 21, "Edit4", "Vitesse totale de départ, en km/h, lue par « start »."},
    {"Edit5", Kind::Edit, 5, 664, 376, 49, 21, "Edit5",
     "Cap de départ, en degrés du nord vers l'est, lu par « start »."},
    {"Edit6", Kind::Edit, 6, 344, 432, 65, 21, "Edit6",
     "Vitesse verticale de départ, en km/h (positive vers le haut), lue par « start »."},
    {"Edit7", Kind::Edit, 7, 280, 8, 169, 21, "Edit7", "Comburant au départ, en kg, lu par « start »."},
    {"Label1", Kind::Label, 1, 8, 200, 55, 13, "altitude (m)"},
    {"Label2", Kind::Label, 2, 8, 256, 81, 13, "latitude Nord (m)"},
    {"Label3", Kind::Label, 3, 8, 312, 81, 13, "londitude Est (m)"},
    {"Label4", Kind::Label, 4, 0, 376, 88, 13, "vitesse abs (km/h)"},
    {"Label5", Kind::Label, 6, 0, 432, 91, 13, "vitesse vert (km/h)"},
    {"Label6", Kind::Label, 5, 664, 408, 62, 13, "lacet (degre)"},
    {"Label7", Kind::Label, 0, 136, 55, 30, 13, "masse"},
    {"Button5", Kind::Button, 5, 96, 161, 97, 33, nullptr},
    {"Edit8", Kind::Edit, 8, 280, 48, 169, 21, "Edit8", "Carburant au départ, en kg, lu par « start »."},
    {"Memo12", Kind::Memo, 12, 464, 8, 137, 41, "Memo12", "Pendant un vol : le comburant restant, en kg."},
    {"Memo13", Kind::Memo, 13, 464, 48, 137, 41, "Memo13", "Pendant un vol : le carburant restant, en kg."},
    {"comburant", Kind::Label, 7, 407, 29, 51, 13, "comburant"},
    {"carburant", Kind::Label, 8, 411, 75, 47, 13, "carburant"},
    {"Memo14", Kind::Memo, 14, 649, 13, 208, 44, "Memo14",
     "Pendant « start » : la distance au point de référence (marque bleue), en km."},
    {"Memo15", Kind::Memo, 15, 649, 48, 208, 40, "Memo15",
     "Pendant « start » : le relèvement depuis le point de référence, en degrés."},
    {"Memo16", Kind::Memo, 16, 649, 90, 208, 45, "Memo16",
     "Pendant « start » : le temps écoulé depuis la prise du point de référence, en min et s."},
    {"Memo17", Kind::Memo, 17, 96, 392, 242, 34, "Memo17", "Pendant un vol : la vitesse latérale, en km/h."},
};

QString tipText(const ControlDesign& c, char decimalSeparator) {
  QString text = QString::fromUtf8(c.tip);
  if (c.real)
    text += QStringLiteral(" Séparateur décimal : « ") + QChar::fromLatin1(decimalSeparator) + QStringLiteral(" ».");
  return text;
}

}  // namespace

void MainWindow::createControls() {
  QWidget* previous = nullptr;
  std::vector<QLabel*> labels;
  for (const ControlDesign& c : kControls) {
    const QString text = QString::fromUtf8(c.text);
    QWidget* w = nullptr;
    switch (c.kind) {
      case Kind::Button: {
        const Button& button = kButtons[c.number - 1];
        auto* b = new QPushButton(QString::fromUtf8(button.caption), view_);
        b->setAutoDefault(false);
        const int n = c.number;
        b->setToolTip(QString::fromUtf8(button.tip));
        connect(b, &QPushButton::clicked, this,
                [this, &button] {
                  click(
                      [this, &button] {
                        if (recorder_) recorder_->press(button, form_.edit);
                        // Called on a local reference: on a reference member in a lambda,
                        // GCC's -fsanitize=undefined checks a wrong address for the window.
                        TForm1& form = form_;
                        (form.*button.handler)();
                      },
                      button.run);
                });
        buttons_[n - 1] = b;
        w = b;
        break;
      }
      case Kind::Edit: {
        auto* e = new QLineEdit(view_);
        const int i = c.number - 1;
        e->setText(QString::fromStdString(form_.edit[i]));
        e->setToolTip(tipText(c, form_.decimalSeparator));
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString& s) { form_.edit[i] = s.toStdString(); });
        edits_[i] = e;
        w = e;
        break;
      }
      case Kind::Memo: {
        auto* m = new QPlainTextEdit(view_);
        const int i = c.number - 1;
        m->setTabChangesFocus(true);
        m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memoTexts_[i] = form_.memo[i].text();
        m->setPlainText(QString::fromStdString(memoTexts_[i]));
        memoVersions_[i] = form_.memo[i].version();
        m->setToolTip(tipText(c, form_.decimalSeparator));
        memos_[i] = m;
        w = m;
        break;
      }
      case Kind::Label: {
        auto* l = new QLabel(text, view_);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        labels.push_back(l);
        if (c.number > 0) editLabels_[c.number - 1] = l;
        w = l;
        break;
      }
    }
    w->setObjectName(QString::fromUtf8(c.name));
    w->setGeometry(c.left, c.top, c.width, c.height);
    // Labels size themselves to their text; the sizes listed are those of the
    // design font, and a wider substitute font must not cut a caption.
    if (c.kind == Kind::Label)
      w->resize(std::max(c.width, w->sizeHint().width()), std::max(c.height, w->sizeHint().height()));
    if (c.kind != Kind::Label) {
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
  // Labels lie under the other controls, as they are painted on the window itself.
  for (QLabel* l : labels) l->lower();
  for (int i = 0; i < kEditBoxes; ++i)
    if (editLabels_[i]) editLabels_[i]->setBuddy(edits_[i]);
}

void MainWindow::setControlsEnabled(bool on) {
  for (QPushButton* b : buttons_) b->setEnabled(on);
  for (QLineEdit* e : edits_) e->setEnabled(on);
  restore_->setEnabled(on);
  pause_->setEnabled(!on);
  stop_->setEnabled(!on);
}

void MainWindow::pointAtEdit(int n) {
  QLineEdit* e = edits_[n - 1];
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
  const QString name = editLabels_[n - 1] ? editLabels_[n - 1]->text() : e->objectName();
  setStatus(name + QStringLiteral(" : nombre attendu, séparateur décimal « ") +
            QChar::fromLatin1(form_.decimalSeparator) + QStringLiteral(" »"));
}

// A run sets every readout and repaints most of the panel in every cycle, most
// often with the same texts and pixels: a memo's text is set only when it
// changed, and only the pixels that changed are repainted.
void MainWindow::showModel() {
  for (size_t i = 0; i < memos_.size(); ++i) {
    const Memo& m = form_.memo[i];
    if (m.version() == memoVersions_[i]) continue;
    memoVersions_[i] = m.version();
    std::string text = m.text();
    if (text == memoTexts_[i]) continue;
    memoTexts_[i] = std::move(text);
    replaceText(memos_[i], QString::fromStdString(memoTexts_[i]));
  }
  if (canvas_.version() != canvasVersion_) {
    canvasVersion_ = canvas_.version();
    QRegion changed;
    // The areas first: a look at the picture before them would have the
    // calls that wait painted.
    const std::vector<nav::PixelArea> painted = canvas_.takePainted();
    for (const nav::PixelArea& a : nav::changedPixels(canvas_.image(), shownImage_, painted))
      changed += QRect(a.x1, a.y1, a.x2 - a.x1, a.y2 - a.y1);
    view_->imageChanged(changed);
  }
}

void MainWindow::showEdits() {
  for (size_t i = 0; i < edits_.size(); ++i) {
    const QString text = QString::fromStdString(form_.edit[i]);
    if (edits_[i]->text() != text) edits_[i]->setText(text);
  }
}

QString MainWindow::toolTipAt(QPoint canvasPos) const {
  // A button lying over a zone (the airbrake mark under "copie manuelle")
  // shows its own tooltip, which says what the zone does too.
  for (const QWidget* w = view_->childAt(canvasPos); w && w != view_; w = w->parentWidget())
    if (qobject_cast<const QPushButton*>(w) && !w->toolTip().isEmpty()) return w->toolTip();
  if (const Zone* z = zoneAt({canvasPos.x(), canvasPos.y()}))
    return QString::fromUtf8(z->tip ? z->tip : kInertSquareTip);
  for (const QWidget* w = view_->childAt(canvasPos); w && w != view_; w = w->parentWidget())
    if (!w->toolTip().isEmpty()) return w->toolTip();
  return {};
}

// Tooltips of the zones, asked of the canvas: each shown for its zone's rectangle.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* w = qobject_cast<QWidget*>(watched);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QPoint p = view_->mapFromGlobal(help->globalPos());
    if (const Zone* z = w ? zoneAt({p.x(), p.y()}) : nullptr) {
      const QPoint corner = w->mapFromGlobal(view_->mapToGlobal(QPoint(z->x1 + 1, z->y1 + 1)));
      const QRect zone(corner, QSize(z->x2 - z->x1 - 1, z->y2 - z->y1 - 1));
      QToolTip::showText(help->globalPos(), toolTipAt(p), w, zone);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
}  // namespace navsim
