/*
 * Keeps the eight start texts as one INI group in the user's configuration folder, and picks the
 * texts a standalone editor starts from: the given options, else the saved group, else the sample
 * flight. Each read and each write first checks the file with settingsFileUsable, so a file that
 * fails the check is neither read nor written over. saveConditions creates the folder before
 * QSettings opens the file.
 */
#include "navsim/widgets/startconditions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace navsim {

namespace {
// Keys are numbered from 1: box 0 is kept as Edit1 and box 7 as Edit8.
QString key(int i) { return QStringLiteral("Edit%1").arg(i + 1); }
}  // namespace

QString conditionsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/navsim/conditions.ini");
}

bool settingsFileUsable(const QString& file) {
  const QFileInfo info(file);
  // A missing path passes so that the first save can create the file; everything else must be a
  // regular file within the size limit.
  if (!info.exists() && !info.isSymLink()) return true;
  return info.isFile() && info.size() <= kSettingsLimit;
}

bool saveConditions(const std::array<std::string, kEditBoxes>& texts) {
  const QString file = conditionsFile();
  if (!settingsFileUsable(file)) return false;
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSettings settings(file, QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("depart"));
  for (int i = 0; i < kEditBoxes; ++i) settings.setValue(key(i), QString::fromStdString(texts[i]));
  settings.endGroup();
  // Syncing now lets status() report a failed write here, while the result can still be returned.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

std::optional<std::array<QString, kEditBoxes>> savedConditions() {
  if (!settingsFileUsable(conditionsFile())) return std::nullopt;
  QSettings settings(conditionsFile(), QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("depart"));
  std::array<QString, kEditBoxes> texts;
  for (int i = 0; i < kEditBoxes; ++i) {
    // All eight keys must be present: a store missing any one of them gives nothing, never a mix
    // of saved and default texts.
    if (!settings.contains(key(i))) return std::nullopt;
    texts[i] = settings.value(key(i)).toString();
  }
  return texts;
}

std::array<std::string, kEditBoxes> standaloneConditions(const std::array<std::optional<std::string>, kEditBoxes>& options,
                                                         QString& origin) {
  std::array<std::string, kEditBoxes> texts = {"0", "0", "0", "0", "0", "0", "3000", "60"};
  const bool anyOption = std::any_of(options.begin(), options.end(), [](const auto& o) { return o.has_value(); });
  // The store is used only when no option is given at all. With even one option, the boxes the
  // options leave out take the sample flight's texts, not the saved ones.
  if (!anyOption) {
    if (const auto saved = savedConditions()) {
      for (int i = 0; i < kEditBoxes; ++i) texts[i] = (*saved)[i].toStdString();
      origin = QStringLiteral("les cases du dernier départ (F2)");
      return texts;
    }
  }
  for (int i = 0; i < kEditBoxes; ++i)
    if (options[i]) texts[i] = *options[i];
  origin = anyOption ? QStringLiteral("les options --altitude … --fuel (les autres : vol d'exemple)")
                     : QStringLiteral("le vol d'exemple (0 m, 0 km/h, 3000 kg de comburant, 60 kg de carburant)");
  return texts;
}

}  // namespace navsim
