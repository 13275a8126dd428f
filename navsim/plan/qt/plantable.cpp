// The plan editor's table: its columns, the legs' numbers as typed, the
// colours of refused and warned cells, and the list of leg-end codes. It
// shows the editor's document and hands every edit to the editor.

#include <QComboBox>
#include <QHeaderView>
#include <charconv>

#include "navsim/core/guidance.h"
#include "navsim/plan/qt/planeditor.h"

namespace navsim {

const std::array<EditorColumn, 7> kEditorColumns = {{
    {kPlanNorth, "nord (m)", "Nord du point de passage, en mètres depuis le point de base"},
    {kPlanEast, "est (m)", "Est du point de passage, en mètres depuis le point de base"},
    {kPlanAltitude, "altitude (m)", "Altitude prévue de l'étape, en mètres"},
    {kPlanHorizontalLimit, "vitesse horizontale max (km/h)", "Limite de la vitesse horizontale sur l'étape, en km/h"},
    {kPlanVerticalLimit, "vitesse verticale max (km/h)", "Limite de la vitesse verticale sur l'étape, en km/h"},
    {kPlanCapture, "distance de capture (m)",
     "Distance au point de passage (ou à l'altitude) qui termine l'étape, en mètres"},
    {kPlanLegEnd, "fin d'étape", "Ce qui termine l'étape : choisir dans la liste"},
}};

QString legEndWords(double code) {
  if (legEndOf(code))
    return QStringLiteral("%1 : %2").arg(static_cast<int>(code)).arg(QString::fromUtf8(legEndName(code)));
  return QStringLiteral("%1 : ne termine jamais l'étape").arg(code);
}

namespace {

const EditorColumn* columnAt(int section) {
  return section >= 0 && static_cast<size_t>(section) < kEditorColumns.size() ? &kEditorColumns[section] : nullptr;
}

const QColor kWarningColour(255, 225, 140);
const QColor kRefusedColour(255, 170, 170);

// A number as the table shows it: the text it was read with, or once edited
// the shortest text that reads back to it (as the file will write it), in
// the locale's separator.
QString shownNumber(const PlanLeg& leg, int column, char sep) {
  std::string text = leg.text[static_cast<size_t>(column - 1)];
  if (text.empty()) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, leg.at(column));
    text.assign(buf, r.ptr);
  }
  QString s = QString::fromStdString(text);
  for (QChar& c : s)
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) c = QLatin1Char(sep);
  return s;
}

// The speed band of a preview sample: a total speed from its horizontal
// speed and the climb since the sample before, km/h. Not the sample's own
// `speed` (from its vertical speed at the end of the cycle): the editor's

}  // namespace

// ---- The table ----

PlanTableModel::PlanTableModel(PlanEditor& editor) : editor_(editor) {}

int PlanTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(editor_.document().legs.size());
}

int PlanTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(kEditorColumns.size());
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const {
  nav::FpFlagsGuard keepFlags;
  const EditorColumn* c = columnAt(index.column());
  if (!c || index.row() < 0 || index.row() >= rowCount()) return {};
  const PlanLeg& leg = editor_.document().legs[static_cast<size_t>(index.row())];
  const QString refused = editor_.refusalAt(index.row(), c->column);
  const QString warned = editor_.warningsAt(index.row(), c->column);
  switch (role) {
    case Qt::DisplayRole:
      if (c->column == kPlanLegEnd) return legEndWords(leg.at(c->column));
      return shownNumber(leg, c->column, editor_.decimalSeparator());
    case Qt::EditRole:
      if (c->column == kPlanLegEnd) return leg.at(c->column);
      return shownNumber(leg, c->column, editor_.decimalSeparator());
    case Qt::BackgroundRole:
      if (!refused.isEmpty()) return kRefusedColour;
      if (!warned.isEmpty()) return kWarningColour;
      return {};
    case Qt::ToolTipRole: {
      QString tip = QString::fromUtf8(c->tip);
      if (c->column != kPlanLegEnd)
        tip += QStringLiteral(" (séparateur décimal « %1 »)").arg(QLatin1Char(editor_.decimalSeparator()));
      if (!refused.isEmpty()) tip = QStringLiteral("refusé : ") + refused + QStringLiteral("\n") + tip;
      if (!warned.isEmpty()) tip = QStringLiteral("attention : ") + warned + QStringLiteral("\n") + tip;
      return tip;
    }
    case Qt::TextAlignmentRole:
      return c->column == kPlanLegEnd ? QVariant() : QVariant(static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    default: return {};
  }
}

bool PlanTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const EditorColumn* c = columnAt(index.column());
  if (!c || role != Qt::EditRole) return false;
  return editor_.editCell(index.row(), c->column, value.toString());
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    const QString warned = editor_.warningsAt(section, 0);
    if (role == Qt::DisplayRole) return QStringLiteral("étape %1").arg(section + 1);
    if (role == Qt::ToolTipRole)
      return QStringLiteral("Étape %1 du plan").arg(section + 1) +
             (warned.isEmpty() ? QString() : QStringLiteral("\nattention : ") + warned);
    if (role == Qt::BackgroundRole && !warned.isEmpty()) return kWarningColour;
    return {};
  }
  const EditorColumn* c = columnAt(section);
  if (!c) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(c->header);
  if (role == Qt::ToolTipRole) return QString::fromUtf8(c->tip);
  return {};
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

void PlanTableModel::reset() {
  // The same rows: their cells change in place, so that a cell's editor
  // being committed is not torn down under the view.
  if (rowCount() == shownRows_) {
    if (shownRows_ > 0) emit dataChanged(index(0, 0), index(shownRows_ - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, 0, std::max(0, shownRows_ - 1));
    return;
  }
  beginResetModel();
  shownRows_ = rowCount();
  endResetModel();
}

// ---- The leg-end list ----

QWidget* LegEndDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* box = new QComboBox(parent);
  box->setToolTip(QStringLiteral("Ce qui termine l'étape : choisir dans la liste"));
  for (int code = kFirstLegEnd; code <= kLastLegEnd; ++code) box->addItem(legEndWords(code), static_cast<double>(code));
  return box;
}

void LegEndDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* box = static_cast<QComboBox*>(editor);
  const double code = index.data(Qt::EditRole).toDouble();
  int at = box->findData(code);
  if (at < 0) {
    // A code outside the list stays as it is until another is chosen.
    box->addItem(legEndWords(code), code);
    at = box->count() - 1;
  }
  box->setCurrentIndex(at);
}

void LegEndDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  auto* box = static_cast<QComboBox*>(editor);
  const double code = box->currentData().toDouble();
  if (code == index.data(Qt::EditRole).toDouble()) return;
  model->setData(index, QString::number(code, 'g', 17), Qt::EditRole);
}

}  // namespace navsim
