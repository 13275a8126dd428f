/*
 * Plan editor window: a table, a top view and an altitude profile show one PlanDocument with its
 * checks, and a background preview shows how the plan flies. Every edit runs a planfile.h function
 * on a copy of the document; an accepted copy becomes a DocumentEdit on the undo stack. Pushing it
 * calls redo, which goes through setDocument to recompute the checks, refresh every view and
 * restart the preview. The preview runs through QtConcurrent. Each start gets a fresh shared
 * cancel flag and a generation number, and a result from an older generation is dropped. Opening,
 * saving and exporting go through planfile.h readers and writers, and letEditsGo guards unsaved
 * edits before a plan is replaced or the window closes.
 */
#include "navsim/plan/qt/planeditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <utility>

#include "common/fpfault.h"
#include "common/localereal.h"
#include "common/outputfile.h"
#include "common/qt/qtsupport.h"
#include "navsim/plan/qt/planprofile.h"
#include "navsim/widgets/planview.h"
#include "navsim/core/guidance.h"
#include "navsim/flightview/flightview.h"

namespace navsim {

namespace {

// Undo and redo of one edit: the document before and after it (plans are a
// few hundred bytes).
class DocumentEdit final : public QUndoCommand {
 public:
  // Stores both documents whole. QUndoStack::push calls redo at once, which installs `after` and
  // writes "rétabli"; apply then overwrites the status line with the edit's own text.
  DocumentEdit(PlanEditor& editor, PlanDocument before, PlanDocument after, const QString& what)
      : QUndoCommand(what), editor_(editor), before_(std::move(before)), after_(std::move(after)) {}
  // The status line says what was undone or redone (a new edit then says
  // what it did).
  void undo() override {
    // setDocument rebuilds checks, views and preview from the stored copy, so undo needs no
    // inverse of each edit.
    editor_.setDocument(before_);
    editor_.statusLine()->setText(QStringLiteral("annulé : ") + text());
  }
  void redo() override {
    editor_.setDocument(after_);
    editor_.statusLine()->setText(QStringLiteral("rétabli : ") + text());
  }

 private:
  PlanEditor& editor_;
  PlanDocument before_, after_;
};

// The speed band of a preview sample: a total speed from its horizontal
// speed and the climb since the sample before, km/h. Not the sample's own
// `speed` (from its vertical speed at the end of the cycle): the editor's
// colours have always been these.
double totalSpeed(const FlightSample& p, const FlightSample* before) {
  // The climb rate is the altitude change over the time between samples, converted from m/s to
  // km/h. For example, 10 m in 2 s is 5 m/s, or 18 km/h; with a horizontal 24 km/h the total is 30
  // km/h. It stays 0 for the first sample and for samples with equal times.
  double vertical = 0;
  if (before && p.t > before->t) vertical = (p.altitude - before->altitude) / (p.t - before->t) * 3.6;
  return std::hypot(horizontalSpeed(p), vertical);
}

}  // namespace

// ---- The window ----
//
// The editor works in the main window's event loop, which a run in progress
// turns between its cycles: each entry point leaves the floating-point flags
// as it found them (FpFlagsGuard), or the run's next check would take them
// for a fault of its own.

PlanEditor::PlanEditor(PreviewSource source, QWidget* parent) : QMainWindow(parent), source_(std::move(source)) {
  // folder_ starts as the process's current folder; it is where the working plan is opened and
  // saved, and where the dialogs start.
  folder_ = QDir::currentPath();
  setToolTip(QString());
  undo_ = new QUndoStack(this);
  // Any change of the clean state rewrites the title, which adds or drops the " *" mark.
  connect(undo_, &QUndoStack::cleanChanged, this, [this] { setTitle(); });

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(4, 4, 4, 4);
  // The table over the plan view and the flown preview.
  auto* split = new QSplitter(Qt::Vertical, central);
  split->setChildrenCollapsible(false);
  // The widgets must exist before showDocument runs at the end of the constructor, because it uses
  // the model, table, plan view, profile, spin box and labels.
  QWidget* upper = buildTable(split);
  auto* lower = new QSplitter(Qt::Horizontal, split);
  lower->setChildrenCollapsible(false);
  buildPlanView(lower);
  QWidget* right = buildPreview(lower);
  // The plan view was created with `lower` as its parent; addWidget here fixes its place as the
  // left pane, ahead of the preview column.
  lower->addWidget(plan_);
  lower->addWidget(right);
  lower->setStretchFactor(0, 3);
  lower->setStretchFactor(1, 2);
  split->addWidget(upper);
  split->addWidget(lower);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 5);
  // Initial heights in pixels, table above and views below; the stretch factors decide how later
  // resizes are shared.
  split->setSizes({330, 520});
  outer->addWidget(split, 1);
  setCentralWidget(central);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  status_->setToolTip(QStringLiteral("Ce qu'a fait la dernière commande de l'éditeur, ou pourquoi elle est refusée"));
  statusBar()->addWidget(status_, 1);
  statusBar()->setSizeGripEnabled(false);

  createActions();
  resize(1200, 850);
  setTitle();
  // With the empty document this computes the checks and starts the first preview.
  showDocument();
}

// The table of the legs, with the plan's checks under it.
QWidget* PlanEditor::buildTable(QWidget* parent) {
  model_ = new PlanTableModel(*this);
  table_ = new QTableView;
  table_->setObjectName(QStringLiteral("etapes"));
  table_->setModel(model_);
  // The table's last column, as listed in kEditorColumns, is edited through LegEndDelegate; every
  // other column uses the default editor.
  table_->setItemDelegateForColumn(static_cast<int>(kEditorColumns.size()) - 1, new LegEndDelegate(table_));
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  // The table's corner button is found as a QAbstractButton child, only to give it a tooltip.
  if (auto* corner = table_->findChild<QAbstractButton*>()) corner->setToolTip(QStringLiteral("Choisit toutes les cases"));
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(true);
  // Rows are 8 px taller than a line of the table's font.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
  table_->setToolTip(QStringLiteral("Les étapes du plan, une par ligne (20 au plus). Un nombre s'écrit avec le "
                                    "séparateur décimal « %1 » ; une case refusée est en rouge, une valeur douteuse "
                                    "en jaune (l'infobulle de la case dit pourquoi).")
                         .arg(QLatin1Char(source_.separator)));

  auto* upper = new QWidget(parent);
  auto* upperRows = new QVBoxLayout(upper);
  upperRows->setContentsMargins(0, 0, 0, 0);
  upperRows->addWidget(table_, 1);
  planChecks_ = new QLabel(upper);
  planChecks_->setObjectName(QStringLiteral("avertissements"));
  planChecks_->setWordWrap(true);
  planChecks_->setToolTip(QStringLiteral("Ce que la vérification du plan trouve de douteux (gardé tel quel) ou de "
                                         "refusé ; les cases en cause sont en jaune ou en rouge"));
  upperRows->addWidget(planChecks_);

  return upper;
}

// The plan seen from above, its waypoints dragged and its legs clicked.
void PlanEditor::buildPlanView(QWidget* parent) {
  plan_ = new PlanView(parent);
  plan_->setObjectName(QStringLiteral("vueEnPlan"));
  plan_->setEditable(true);
  plan_->setToolTip(QStringLiteral("Le plan vu de dessus, nord en haut, et le vol prévu aux couleurs des vitesses. "
                                   "Glisser un point de passage le déplace ; un clic sur une étape y insère un "
                                   "point ; la molette zoome, un glissé ailleurs déplace la vue."));
  // The pointer places to the metre: a pixel is metres wide at any useful zoom.
  connect(plan_, &PlanView::waypointDragged, this, [this](int index, double north, double east) {
    // Drag positions are rounded to whole metres before the edit, so the document receives
    // integers.
    moveWaypoint(index, std::round(north), std::round(east));
  });
  connect(plan_, &PlanView::legClicked, this, [this](int index, double north, double east) {
    // A click on a leg inserts a waypoint at the rounded click position, as one undoable step.
    insertLegAt(index, std::round(north), std::round(east));
  });
}

// The flown preview: the altitude profile, the preview's length, the
// conditions it starts from and its verdict.
QWidget* PlanEditor::buildPreview(QWidget* parent) {
  auto* right = new QWidget(parent);
  auto* rightRows = new QVBoxLayout(right);
  rightRows->setContentsMargins(0, 0, 0, 0);
  profile_ = new ProfileView(right);
  profile_->setDecimalSeparator(source_.separator);
  profile_->setObjectName(QStringLiteral("profil"));
  connect(profile_, &ProfileView::altitudeDragged, this,
          [this](int index, double altitude) { setAltitude(index - 1, std::round(altitude)); });
  rightRows->addWidget(profile_, 3);
  auto* previewRow = new QHBoxLayout;
  auto* timeLabel = new QLabel(QStringLiteral("vol prévu jusqu'à (s) :"), right);
  time_ = new QSpinBox(right);
  time_->setObjectName(QStringLiteral("dureePrevue"));
  // Preview length from 10 s to 10800 s; every change of value restarts the preview.
  time_->setRange(10, 10800);
  time_->setValue(kDefaultPreviewSeconds);
  time_->setToolTip(QStringLiteral("Temps de vol du vol prévu, en secondes (10800 au plus, comme « start »)"));
  timeLabel->setToolTip(time_->toolTip());
  timeLabel->setBuddy(time_);
  connect(time_, &QSpinBox::valueChanged, this, [this] { startPreview(); });
  previewRow->addWidget(timeLabel);
  previewRow->addWidget(time_);
  previewRow->addStretch(1);
  rightRows->addLayout(previewRow);
  conditions_ = new QLabel(right);
  conditions_->setObjectName(QStringLiteral("conditions"));
  conditions_->setWordWrap(true);
  conditions_->setToolTip(QStringLiteral("D'où part le vol prévu : les conditions initiales qu'il lit"));
  rightRows->addWidget(conditions_);
  verdict_ = new QLabel(right);
  verdict_->setObjectName(QStringLiteral("verdict"));
  verdict_->setWordWrap(true);
  verdict_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  verdict_->setToolTip(QStringLiteral("Ce que donne le vol prévu : les étapes atteintes et quand, les altitudes, "
                                      "les ergols restants, la fin du vol et les avertissements"));
  rightRows->addWidget(verdict_, 2);
  return right;
}

PlanEditor::~PlanEditor() {
  // Stops a preview still running. The task holds its own shared_ptr to the flag, so the store is
  // valid even while the editor goes away.
  if (cancel_) cancel_->store(true);
  // What calls back into this editor goes while the editor is whole: the undo
  // stack says it is clean as it goes, and the table asks its model, which
  // asks the editor (the base classes would delete them later, on an editor
  // no longer whole).
  undo_->disconnect(this);
  // The undo stack is disconnected before deletion so its clean-state signal cannot call setTitle.
  // The table is deleted before its model, which calls back into the editor, while the editor is
  // still whole.
  delete undo_;
  delete table_;
  delete model_;
}

void PlanEditor::createActions() {
  auto* bar = addToolBar(QStringLiteral("plan"));
  bar->setObjectName(QStringLiteral("barrePlan"));
  bar->setMovable(false);
  bar->setToolTip(QStringLiteral("Les commandes de l'éditeur du plan de vol"));
  // Builds one command: a window-wide shortcut, a tooltip that lists the shortcut names in native
  // text, and the slot. The action is added both to the window, for the keys, and to the toolbar.
  // It is returned so a caller can keep it, as insert_ does.
  const auto action = [&](const char* name, const QString& text, const QString& tip,
                          const QList<QKeySequence>& keys, auto&& slot) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    QString keyNames;
    for (const QKeySequence& k : keys)
      keyNames += (keyNames.isEmpty() ? QString() : QStringLiteral(", ")) + k.toString(QKeySequence::NativeText);
    a->setToolTip(keyNames.isEmpty() ? tip : tip + QStringLiteral(" (") + keyNames + QStringLiteral(")"));
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    bar->addAction(a);
    return a;
  };
  action("ouvrir", QStringLiteral("ouvrir"),
         QStringLiteral("Lit un plan : Table1.txt, cheminspatial.txt ou un fichier .waypoints (QGC WPL 110)"),
         {QKeySequence::Open}, [this] {
           // Unsaved edits are settled before the dialog opens; choosing to keep them ends the
           // command with nothing opened.
           if (!letEditsGo()) return;
           const QString path = QFileDialog::getOpenFileName(
               this, QStringLiteral("ouvrir un plan"), folder_,
               QStringLiteral("plans (Table1.txt cheminspatial.txt *.txt *.waypoints);;tous les fichiers (*)"));
           // An empty path means the dialog was cancelled.
           if (!path.isEmpty()) openFile(path);
         });
  action("enregistrer", QStringLiteral("enregistrer"),
         QStringLiteral("Écrit Table1.txt et cheminspatial.txt dans le dossier de travail ; « plan de vol en txt » "
                        "le charge ensuite"),
         {QKeySequence::Save}, [this] { save(); });
  action("exporter", QStringLiteral("exporter"),
         QStringLiteral("Écrit le plan en points de passage .waypoints (QGC WPL 110) ou en route GPX .gpx"), {},
         [this] {
           const QString path = QFileDialog::getSaveFileName(
               this, QStringLiteral("exporter le plan"), folder_ + QStringLiteral("/plan.waypoints"),
               QStringLiteral("points de passage (*.waypoints);;route GPX (*.gpx)"));
           if (!path.isEmpty()) exportTo(path);
         });
  bar->addSeparator();
  // The stack's own actions follow its state: they are disabled when there is nothing to undo or
  // redo, and their text names the command.
  QAction* undo = undo_->createUndoAction(this, QStringLiteral("annuler"));
  undo->setObjectName(QStringLiteral("annuler"));
  undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
  undo->setToolTip(QStringLiteral("Annule la dernière modification du plan (Ctrl+Z)"));
  QAction* redo = undo_->createRedoAction(this, QStringLiteral("rétablir"));
  redo->setObjectName(QStringLiteral("retablir"));
  redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  redo->setToolTip(QStringLiteral("Rétablit la modification annulée (Ctrl+Y)"));
  // Added to the window as well, so the shortcuts work wherever the focus is in it.
  for (QAction* a : {undo, redo}) {
    addAction(a);
    bar->addAction(a);
  }
  bar->addSeparator();
  insert_ = action("inserer", QStringLiteral("insérer"),
                   QStringLiteral("Insère une étape après l'étape choisie, copie de celle-ci"),
                   {QKeySequence(Qt::Key_Insert)}, [this] { insertLeg(currentRow() + 1); });
  action("supprimer", QStringLiteral("supprimer"), QStringLiteral("Supprime l'étape choisie"),
         {QKeySequence(Qt::Key_Delete)}, [this] { deleteLeg(currentRow()); });
  action("monter", QStringLiteral("monter"), QStringLiteral("Monte l'étape choisie d'une ligne"),
         {QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { moveLeg(currentRow(), currentRow() - 1); });
  action("descendre", QStringLiteral("descendre"), QStringLiteral("Descend l'étape choisie d'une ligne"),
         {QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { moveLeg(currentRow(), currentRow() + 1); });
  // Buttons show their tooltips too.
  for (QAction* a : bar->actions())
    if (QWidget* w = bar->widgetForAction(a)) w->setToolTip(a->toolTip());
}

void PlanEditor::setTitle() {
  QString title = QStringLiteral("navsim — plan de vol");
  if (!openedFrom_.isEmpty()) title += QStringLiteral(" (") + openedFrom_ + QStringLiteral(")");
  // The " *" appears whenever the undo stack's index differs from its clean index.
  setWindowTitle(title + (undo_->isClean() ? QString() : QStringLiteral(" *")));
}

int PlanEditor::currentRow() const {
  const QModelIndex i = table_->currentIndex();
  // Falls back to the last leg when no cell is current, and to -1 when there are no legs.
  return i.isValid() ? i.row() : static_cast<int>(doc_.legs.size()) - 1;
}

// ---- Files ----

void PlanEditor::openWorkingPlan() {
  // Table1.txt is tried first. Only the first file that exists is opened, so cheminspatial.txt is
  // read only when Table1.txt is absent.
  for (const char* name : {"Table1.txt", "cheminspatial.txt"}) {
    const QString path = QDir(folder_).filePath(QString::fromLatin1(name));
    if (QFileInfo::exists(path)) {
      openFile(path);
      return;
    }
  }
  status_->setText(QStringLiteral("ni Table1.txt ni cheminspatial.txt dans le dossier de travail : plan vide"));
  // No plan file: the document stays as it is and the preview is started for it.
  startPreview();
}

bool PlanEditor::openFile(const QString& path) {
  // Keeps the floating-point flags of a run in progress across reading and checking the file.
  nav::FpFlagsGuard keepFlags;
  const std::string file = path.toStdString();
  // A recognised name decides the format. Any other .txt name is decided from its bytes, and every
  // other name is refused.
  std::optional<PlanFormat> format = planFormatOf(file);
  std::variant<PlanDocument, PlanReadError> read;
  if (format) {
    read = readPlanFile(file, *format);
  } else if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    // Another text file: its bytes say whether it is written as Table1.txt.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
      read = PlanReadError{file, 0, f.errorString().toStdString()};
    } else {
      // Reads at most kPlanFileCap + 1 bytes, as readPlanFile does, so the file is never loaded
      // whole.
      const QByteArray bytes = f.read(static_cast<qint64>(kPlanFileCap) + 1);
      read = readPlan(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                      planFormatOfText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))), file);
    }
  } else {
    read = PlanReadError{file, 0, "ni Table1.txt, ni cheminspatial.txt, ni .waypoints : format inconnu"};
  }
  // A failed read leaves the document and the undo history untouched and only reports the error.
  if (const auto* error = std::get_if<PlanReadError>(&read)) {
    nav::showErrorBox(this, error->message());
    status_->setText(QStringLiteral("plan inchangé : ") + QString::fromStdString(error->message()));
    return false;
  }
  // Order: the history is cleared, the new document installed without a command, and that state
  // marked clean, so undo cannot step back into the previous plan.
  undo_->clear();
  openedFrom_ = QFileInfo(path).fileName();
  setDocument(std::get<PlanDocument>(read));
  undo_->setClean();
  setTitle();
  // The table's rows and the legs the main window will fly of them (it counts
  // the latter when it loads the plan).
  const int rows = static_cast<int>(doc_.legs.size()), flown = flownLegCount(doc_);
  // The message gives the table rows and the legs the main window will fly. For example, 9 rows
  // with 8 flown reads "9 lignes du tableau, 8 étapes volées".
  status_->setText(QStringLiteral("%1 lu : %2 %3 du tableau, %4 %5 volée%6 (comme les compte la fenêtre principale)")
                       .arg(openedFrom_)
                       .arg(rows)
                       .arg(rows == 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"))
                       .arg(flown)
                       .arg(flown == 1 ? QStringLiteral("étape") : QStringLiteral("étapes"))
                       .arg(flown == 1 ? QString() : QStringLiteral("s")));
  return true;
}

bool PlanEditor::save() {
  nav::FpFlagsGuard keepFlags;
  // Both files are written into folder_. On failure the stack is not marked clean, so the edits
  // still count as unsaved.
  if (const std::optional<std::string> error = savePlan(doc_, folder_.toStdString())) {
    nav::showErrorBox(this, *error);
    status_->setText(QString::fromStdString(*error));
    return false;
  }
  // Marks the current undo index as the saved state, which clears the title's " *".
  undo_->setClean();
  status_->setText(QStringLiteral("Table1.txt et cheminspatial.txt écrits : « plan de vol en txt » les charge"));
  return true;
}

namespace {

// Three choices. Escape, the default close and any other dismissal come back as Keep, because only
// the save and drop buttons are tested.
PlanEditor::UnsavedEdits askTheUser(QWidget* parent) {
  QMessageBox box(QMessageBox::Warning, parent->windowTitle(),
                  QStringLiteral("Le plan a des modifications qui ne sont pas enregistrées."), QMessageBox::NoButton,
                  parent);
  box.setInformativeText(QStringLiteral("Les enregistrer dans Table1.txt et cheminspatial.txt ?"));
  QPushButton* save = box.addButton(QStringLiteral("enregistrer"), QMessageBox::AcceptRole);
  save->setToolTip(QStringLiteral("Écrit Table1.txt et cheminspatial.txt dans le dossier de travail, puis continue"));
  QPushButton* drop = box.addButton(QStringLiteral("abandonner"), QMessageBox::DestructiveRole);
  drop->setToolTip(QStringLiteral("Continue sans écrire : les modifications sont perdues"));
  QPushButton* keep = box.addButton(QStringLiteral("annuler"), QMessageBox::RejectRole);
  keep->setToolTip(QStringLiteral("Reste sur le plan, modifications comprises"));
  box.setDefaultButton(save);
  box.setEscapeButton(keep);
  box.exec();
  if (box.clickedButton() == save) return PlanEditor::UnsavedEdits::Save;
  if (box.clickedButton() == drop) return PlanEditor::UnsavedEdits::Drop;
  return PlanEditor::UnsavedEdits::Keep;
}

}  // namespace

bool PlanEditor::letEditsGo() {
  if (undo_->isClean()) return true;
  // askUnsaved_ replaces the dialog when set; otherwise the user is asked.
  switch ((askUnsaved_ ? askUnsaved_ : askTheUser)(this)) {
    case UnsavedEdits::Save:
      // A failed save answers false, so the caller keeps the plan and its edits.
      return save();
    case UnsavedEdits::Drop:
      return true;
    case UnsavedEdits::Keep:
      break;
  }
  return false;
}

void PlanEditor::closeEvent(QCloseEvent* event) {
  if (!letEditsGo()) {
    event->ignore();
    return;
  }
  // Edits dropped: opened again, the editor shows the plan as last read or
  // saved.
  if (!undo_->isClean() && undo_->cleanIndex() >= 0) undo_->setIndex(undo_->cleanIndex());
  event->accept();
}

bool PlanEditor::exportTo(const QString& path) {
  nav::FpFlagsGuard keepFlags;
  const std::optional<PlanFormat> format = planFormatOf(path.toStdString());
  QString error;
  // An unknown name leaves `format` empty, which compares unequal to both formats, so it is
  // refused here too.
  if (format != PlanFormat::Waypoints && format != PlanFormat::Gpx) {
    error = path + QStringLiteral(" : exporter écrit un fichier .waypoints ou .gpx");
  } else {
    // Written as every output a user names is: replaced whole, or written
    // in place when the name is a pipe or a device.
    if (const std::optional<std::string> failed = nav::writeOutputFile(path.toStdString(), writePlan(doc_, *format)))
      error = path + QStringLiteral(" : ") + QString::fromStdString(*failed);
  }
  if (!error.isEmpty()) {
    nav::showErrorBox(this, error.toStdString());
    status_->setText(error);
    return false;
  }
  // A format that cannot hold the whole plan says what it leaves out.
  const char* lost = whatFormatLeavesOut(*format);
  status_->setText(QFileInfo(path).fileName() + QStringLiteral(" écrit") +
                   (lost ? QStringLiteral(" ; ") + QString::fromUtf8(lost) : QString()));
  return true;
}

// ---- Edits ----

void PlanEditor::apply(PlanDocument after, const QString& what) {
  // Any accepted edit clears the last refusal, so its red cell goes back to normal.
  refusal_ = {};
  undo_->push(new DocumentEdit(*this, doc_, std::move(after), what));
  status_->setText(what);
}

void PlanEditor::refuse(const QString& reason, int row, int column) {
  refusal_ = {row, column, reason};
  status_->setText(QStringLiteral("refusé : ") + reason);
  // Resetting the model repaints every cell, so the refused cell shows its red colour and its
  // reason.
  model_->reset();
}

QString PlanEditor::refusalAt(int row, int column) const {
  // A refusal belongs to exactly one cell. Refusals from edits given no row or column take the
  // edit template's defaults, which are not shown here.
  return refusal_.row == row && refusal_.column == column ? refusal_.reason : QString();
}

QString PlanEditor::warningsAt(int row, int column) const {
  QStringList said;
  for (const PlanCheck& c : checks_)
    if (c.leg == row && c.column == column) said << QString::fromStdString(c.message);
  return said.join(QStringLiteral(" ; "));
}

// Every edit the same way: on a copy of the document, which becomes one step
// of the undo stack, or a refusal with its reason.
template <class Edit>
bool PlanEditor::edit(Edit&& change, const QString& what, int row, int column) {
  nav::FpFlagsGuard keepFlags;
  // The edit works on a copy: a refused change leaves doc_ exactly as it was, with nothing pushed.
  PlanDocument after = doc_;
  if (const std::optional<std::string> reason = change(after)) {
    refuse(QString::fromStdString(*reason), row, column);
    return false;
  }
  apply(std::move(after), what);
  return true;
}

bool PlanEditor::editCell(int row, int column, const QString& text) {
  const auto c = std::find_if(kEditorColumns.begin(), kEditorColumns.end(),
                              [&](const EditorColumn& e) { return e.column == column; });
  // The undo text names the column by its table header, or by its number when the column is not in
  // kEditorColumns.
  const QString name = c != kEditorColumns.end() ? QString::fromUtf8(c->header) : QString::number(column);
  // The text is read with the window's decimal separator and refused as refuseCell says, with the
  // refusal shown on that cell.
  return edit([&](PlanDocument& d) { return setCellText(d, row, column, text.toStdString(), source_.separator); },
              QStringLiteral("étape %1 : %2 = %3").arg(row + 1).arg(name, text), row, column);
}

bool PlanEditor::insertLeg(int row) {
  // legToInsert runs on the copy `d`, the same document the insertion then changes.
  if (!edit([&](PlanDocument& d) { return navsim::insertLeg(d, row, legToInsert(d, row)); },
            QStringLiteral("étape %1 insérée").arg(row + 1)))
    return false;
  // The new leg becomes the current row, so the next insert follows it.
  table_->setCurrentIndex(model_->index(row, 0));
  return true;
}

bool PlanEditor::insertLegAt(int row, double north, double east) {
  const auto change = [&](PlanDocument& d) -> std::optional<std::string> {
    // Insertion and move form one undo step; if either is refused, the whole click is refused and
    // nothing changes.
    if (auto refused = navsim::insertLeg(d, row, legToInsert(d, row))) return refused;
    return navsim::moveWaypoint(d, row, north, east);
  };
  if (!edit(change, QStringLiteral("point de passage inséré : étape %1").arg(row + 1))) {
    // Redraws the plan view from the unchanged document, which removes the marker the refused
    // click left in the view.
    showScene();
    return false;
  }
  table_->setCurrentIndex(model_->index(row, 0));
  return true;
}

bool PlanEditor::deleteLeg(int row) {
  return edit([&](PlanDocument& d) { return removeLeg(d, row); }, QStringLiteral("étape %1 supprimée").arg(row + 1));
}

bool PlanEditor::moveLeg(int row, int to) {
  if (!edit([&](PlanDocument& d) { return navsim::moveLeg(d, row, to); },
            QStringLiteral("étape %1 déplacée en %2").arg(row + 1).arg(to + 1)))
    return false;
  // The current cell follows the leg to its new row and keeps its column, or column 0 when there
  // was no current cell.
  table_->setCurrentIndex(model_->index(to, table_->currentIndex().isValid() ? table_->currentIndex().column() : 0));
  return true;
}

bool PlanEditor::moveWaypoint(int row, double north, double east) {
  if (edit([&](PlanDocument& d) { return navsim::moveWaypoint(d, row, north, east); },
           QStringLiteral("étape %1 : point de passage déplacé").arg(row + 1)))
    return true;
  // A refused drag is undone on screen by redrawing the waypoints where the document still has
  // them.
  showScene();
  return false;
}

bool PlanEditor::setAltitude(int row, double altitude) {
  if (edit([&](PlanDocument& d) { return navsim::setAltitude(d, row, altitude); },
           QStringLiteral("étape %1 : altitude changée").arg(row + 1)))
    return true;
  // A refused altitude drag puts the profile point back where the document has it.
  showProfile();
  return false;
}

void PlanEditor::setDocument(const PlanDocument& doc) {
  doc_ = doc;
  showDocument();
}

void PlanEditor::showDocument() {
  nav::FpFlagsGuard keepFlags;
  // The checks are recomputed on every document change, with the window's separator for the
  // numbers in their messages.
  checks_ = checkPlan(doc_, source_.separator);
  showChecks();
  const QModelIndex current = table_->currentIndex();
  model_->reset();
  // The model reset loses the current cell; it is restored only when its row still exists, for
  // example not after the last leg was deleted.
  if (current.isValid() && current.row() < model_->rowCount())
    table_->setCurrentIndex(current);
  showScene();
  showProfile();
  startPreview();
}

// ---- Views ----

void PlanEditor::showChecks() {
  QStringList lines;
  for (const PlanCheck& c : checks_)
    lines << (c.refused ? QStringLiteral("refusé : ") : QStringLiteral("attention : ")) + QString::fromStdString(c.message);
  planChecks_->setText(lines.join(QLatin1Char('\n')));
  // The list is coloured only when it holds something.
  planChecks_->setStyleSheet(lines.isEmpty() ? QString() : QStringLiteral("color: rgb(150, 90, 0);"));
}

void PlanEditor::showScene() {
  nav::FpFlagsGuard keepFlags;
  PlanScene scene;
  for (size_t i = 0; i < doc_.legs.size(); ++i) {
    const PlanLeg& l = doc_.legs[i];
    const int leg = static_cast<int>(i) + 1;
    scene.waypoints.push_back({leg, l.at(kPlanNorth), l.at(kPlanEast)});
    // A capture circle is drawn only for legs whose end code endsWithinCircle accepts, using the
    // leg's capture distance as the radius.
    if (endsWithinCircle(static_cast<int>(l.at(kPlanLegEnd))))
      scene.captures.push_back({leg, l.at(kPlanNorth), l.at(kPlanEast), l.at(kPlanCapture)});
  }
  scene.base = QPointF(0, 0);
  if (shown_) {
    const auto& track = shown_->track;
    for (size_t i = 0; i < track.size(); ++i)
      scene.track.push_back({track[i].north, track[i].east, totalSpeed(track[i], i ? &track[i - 1] : nullptr), false});
  }
  plan_->setScene(std::move(scene));
}

void PlanEditor::showProfile() {
  nav::FpFlagsGuard keepFlags;
  PlanProfile profile;
  // The start: where the initial conditions put the vehicle.
  const std::array<std::string, kEditBoxes> c = source_.conditions();
  // The start is read from the first three condition texts, altitude, north and east in that
  // order; a text that does not read as a number counts as 0.
  double start[3] = {0, 0, 0};  // altitude, north, east
  for (int i = 0; i < 3; ++i)
    if (!nav::textToReal(c[static_cast<size_t>(i)], source_.separator, start[i])) start[i] = 0;
  double d = 0, north = start[1], east = start[2];
  profile.points.push_back({0, 0, start[0]});
  for (size_t i = 0; i < doc_.legs.size(); ++i) {
    const PlanLeg& l = doc_.legs[i];
    // d is the horizontal distance from the start through each waypoint in turn. For example, from
    // (0, 0) to (300, 400) and then to (300, 1000), the profile has points at 500 and 1100.
    d += std::hypot(l.at(kPlanNorth) - north, l.at(kPlanEast) - east);
    north = l.at(kPlanNorth);
    east = l.at(kPlanEast);
    profile.points.push_back({static_cast<int>(i) + 1, d, l.at(kPlanAltitude)});
  }
  if (shown_) {
    double flown = 0;
    for (size_t i = 0; i < shown_->track.size(); ++i) {
      const FlightSample& p = shown_->track[i];
      const FlightSample* before = i > 0 ? &shown_->track[i - 1] : nullptr;
      // The flown distance is the sum of horizontal steps between samples, so it can be compared
      // with the planned distances.
      if (before) flown += std::hypot(p.north - before->north, p.east - before->east);
      profile.flown.push_back({flown, p.altitude, totalSpeed(p, before)});
    }
  }
  profile_->setProfile(std::move(profile));
}

// ---- The preview ----

void PlanEditor::setPreviewTime(int seconds) { time_->setValue(seconds); }

void PlanEditor::startPreview() {
  // Only a preview still running is cancelled and counted. Each preview gets a fresh flag, so
  // cancelling the old one cannot stop the new one.
  if (cancel_ && previewRunning_) {
    cancel_->store(true);
    ++previewsCancelled_;
  }
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  // Each start takes a new generation; showPreview shows a result only when its generation is
  // still the latest.
  const long generation = ++generation_;
  PreviewRequest request;
  request.plan = doc_;
  request.edits = source_.conditions();
  request.decimalSeparator = source_.separator;
  request.tmax = time_->value();
  // The conditions are shown as their raw texts, exactly as the preview will read them.
  conditions_->setText(QStringLiteral("conditions initiales (%1) : altitude %2 m, nord %3 m, est %4 m, vitesse %5 "
                                      "km/h, cap %6°, vitesse verticale %7 km/h, comburant %8 kg, carburant %9 kg")
                           .arg(source_.origin)
                           .arg(QString::fromStdString(request.edits[0]), QString::fromStdString(request.edits[1]),
                                QString::fromStdString(request.edits[2]), QString::fromStdString(request.edits[3]),
                                QString::fromStdString(request.edits[4]), QString::fromStdString(request.edits[5]),
                                QString::fromStdString(request.edits[6]), QString::fromStdString(request.edits[7])));
  previewRunning_ = true;
  // The watcher is a child of the window, so its finished signal is handled in the window's
  // thread. It deletes itself later, once the result is taken.
  auto* watcher = new QFutureWatcher<std::shared_ptr<PlanPreview>>(this);
  connect(watcher, &QFutureWatcher<std::shared_ptr<PlanPreview>>::finished, this, [this, watcher, generation] {
    showPreview(watcher->result(), generation);
    watcher->deleteLater();
  });
  const std::shared_ptr<std::atomic<bool>> cancel = cancel_;
  // The request is moved into the task and the flag's shared_ptr copied. The background run then
  // uses none of the editor's members, whose values can change during the run.
  watcher->setFuture(QtConcurrent::run([request = std::move(request), cancel] {
    return std::make_shared<PlanPreview>(flyPreview(request, *cancel));
  }));
}

void PlanEditor::showPreview(std::shared_ptr<PlanPreview> result, long generation) {
  nav::FpFlagsGuard keepFlags;
  // A preview overtaken by a later edit is not shown.
  if (generation != generation_ || !result) return;
  previewRunning_ = false;
  // From here on the views draw this preview's track, until the next current result replaces it.
  shown_ = std::move(*result);
  verdict_->setText(verdict());
  showScene();
  showProfile();
  ++previewsShown_;
  // Emitted only after the verdict, plan view and profile show the new result.
  emit previewShown();
}

// Empty until a first preview has been shown.
QString PlanEditor::verdict() const { return shown_ ? QString::fromStdString(verdictText(*shown_)) : QString(); }

}  // namespace navsim
