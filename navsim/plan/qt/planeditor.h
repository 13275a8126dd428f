#pragma once
// The plan editor ("plan de vol"), a window of its own: the legs in a table,
// the plan seen from above (the flight view's PlanView, made editable) and
// the altitude profile, all three over one PlanDocument (navsim/plan/
// planfile.h), with undo and redo of every edit. After each edit the plan is
// flown in a worker thread (flyPreview, navsim/plan/planpreview.h) from the
// initial conditions its PreviewSource gives; the predicted track is drawn on
// the plan view and the profile, and its verdict beside them. A new edit
// cancels a preview still flying.
//
// The window holds no plan logic: reading, writing, checking and editing the
// document are the plan file's functions; the window binds them to widgets.

#include <QAbstractTableModel>
#include <QMainWindow>
#include <QStyledItemDelegate>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "navsim/core/form.h"
#include "navsim/plan/planfile.h"
#include "navsim/plan/planpreview.h"

class QLabel;
class QSpinBox;
class QTableView;
class QUndoStack;
class QAction;

namespace navsim {

class PlanView;
class ProfileView;
class PlanEditor;

// Where the preview's initial conditions come from: the eight edit boxes'
// texts (altitude, north, east, speed, heading, vertical speed, oxidiser,
// fuel), read at each preview, in the decimal separator given.
struct PreviewSource {
  std::function<std::array<std::string, kEditBoxes>()> conditions;
  char separator = '.';
  QString origin;  // what the window says they come from
};


// The table's columns: the leg's values the program uses, by name.
struct EditorColumn {
  PlanColumn column;
  const char* header;
  const char* tip;
};
extern const std::array<EditorColumn, 7> kEditorColumns;

// The legs as a table model over the editor's document; a cell edit goes
// through the editor (and its undo stack).
class PlanTableModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit PlanTableModel(PlanEditor& editor);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The document changed: everything again.
  void reset();

 private:
  PlanEditor& editor_;
  int shownRows_ = 0;
};

// The leg-end code cell: a list of the codes in words.
class LegEndDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// A leg-end code in words, as the list offers it (1 to 6), or a code
// outside the list as the table shows it.
QString legEndWords(double code);

class PlanEditor final : public QMainWindow {
  Q_OBJECT
 public:
  explicit PlanEditor(PreviewSource source, QWidget* parent = nullptr);
  ~PlanEditor() override;

  // Opens Table1.txt of the working folder, else its cheminspatial.txt, else
  // starts from an empty plan.
  void openWorkingPlan();
  // Reads a plan (Table1.txt, cheminspatial.txt or a .waypoints file); a file
  // that cannot be read is an error box naming it and its line, and the plan
  // being edited stays. False then.
  bool openFile(const QString& path);
  // Writes Table1.txt and cheminspatial.txt into the working folder, each
  // replaced whole or not at all; an error box on failure. False then.
  bool save();
  // Writes the plan as .waypoints or .gpx, by the name's extension.
  bool exportTo(const QString& path);

  // What to do with edits not yet saved when the plan is about to be left
  // (the window closed, another plan opened).
  enum class UnsavedEdits { Save, Drop, Keep };
  // Asks the user by default, in a box with three buttons; tests answer in
  // its place.
  using UnsavedEditsQuestion = std::function<UnsavedEdits(QWidget* parent)>;
  void setUnsavedEditsQuestion(UnsavedEditsQuestion question) { askUnsaved_ = std::move(question); }
  // True when there is nothing unsaved, or the user saved it (and the save
  // worked) or chose to drop it; false keeps the plan as it is.
  bool letEditsGo();

  const PlanDocument& document() const { return doc_; }
  QUndoStack& undoStack() { return *undo_; }
  QString workingFolder() const { return folder_; }

  // The edits, each one step of the undo stack; false (and the reason on the
  // status line) when refused.
  bool editCell(int row, int column, const QString& text);
  bool insertLeg(int row);                               // at row, as legToInsert makes it
  bool insertLegAt(int row, double north, double east);  // at row, its waypoint at (north, east)
  bool deleteLeg(int row);
  bool moveLeg(int row, int to);
  bool moveWaypoint(int row, double north, double east);
  bool setAltitude(int row, double altitude);

  // The refusal shown on a cell, and the checks' findings on it (column 0:
  // the whole leg), empty when none.
  QString refusalAt(int row, int column) const;
  QString warningsAt(int row, int column) const;
  char decimalSeparator() const { return source_.separator; }

  // The preview: its time limit, s, and what it showed last.
  void setPreviewTime(int seconds);
  bool previewRunning() const { return previewRunning_; }
  const PlanPreview* shownPreview() const { return shown_ ? &*shown_ : nullptr; }
  QString verdict() const;
  long previewsShown() const { return previewsShown_; }
  long previewsCancelled() const { return previewsCancelled_; }

  PlanView* planView() const { return plan_; }
  ProfileView* profileView() const { return profile_; }
  QTableView* table() const { return table_; }
  QLabel* statusLine() const { return status_; }

  static constexpr int kDefaultPreviewSeconds = 1800;

  // Sets the document, as undo and redo do: every view again, a new preview.
  void setDocument(const PlanDocument& doc);

 signals:
  // A preview was drawn (its track and verdict).
  void previewShown();

 private:
  // The window's parts, each under `parent`.
  QWidget* buildTable(QWidget* parent);
  void buildPlanView(QWidget* parent);
  QWidget* buildPreview(QWidget* parent);
  void createActions();
  template <class Edit>
  bool edit(Edit&& change, const QString& what, int row = -1, int column = -1);
  void apply(PlanDocument after, const QString& what);
  void refuse(const QString& reason, int row = -1, int column = -1);
  void showDocument();
  void startPreview();
  void showPreview(std::shared_ptr<PlanPreview> result, long generation);
  void showChecks();
  void showScene();
  void showProfile();
  int currentRow() const;
  void setTitle();
  void closeEvent(QCloseEvent* event) override;

  PreviewSource source_;
  UnsavedEditsQuestion askUnsaved_;
  PlanDocument doc_;
  std::vector<PlanCheck> checks_;
  struct Refusal {
    int row = -1, column = -1;
    QString reason;
  };
  Refusal refusal_;
  QString folder_;       // the working folder: where Save writes
  QString openedFrom_;   // the file last read, for the title
  QUndoStack* undo_ = nullptr;
  PlanTableModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  PlanView* plan_ = nullptr;
  ProfileView* profile_ = nullptr;
  QLabel* verdict_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* conditions_ = nullptr;
  QSpinBox* time_ = nullptr;
  QAction* insert_ = nullptr;
  QLabel* planChecks_ = nullptr;
  std::optional<PlanPreview> shown_;
  std::shared_ptr<std::atomic<bool>> cancel_;  // of the preview flying
  long generation_ = 0;                        // previews started
  bool previewRunning_ = false;
  long previewsShown_ = 0;
  long previewsCancelled_ = 0;
};

}  // namespace navsim
