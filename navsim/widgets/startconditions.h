#pragma once
// The store of start conditions: the eight edit boxes as they were when
// "start" was last pressed, kept in the user's configuration folder. The main
// window writes it at each start and puts it back on its key (F2); the plan
// editor opened alone starts from it.

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "navsim/core/form.h"

namespace navsim {

// The file of the store (an INI file under the configuration folder).
QString conditionsFile();

// Whether a settings file of ours may be read and written: missing, or a
// regular file of at most kSettingsLimit bytes. Anything else (a FIFO that
// would hang the window, a folder, a huge file) is left alone: nothing is
// read from it and nothing written over it.
inline constexpr qint64 kSettingsLimit = 64 * 1024;
bool settingsFileUsable(const QString& file);

// Keeps the texts as typed, whatever they are; false when the file cannot be written.
bool saveConditions(const std::array<std::string, kEditBoxes>& texts);

// The texts kept, or nothing when the store lacks one of them.
std::optional<std::array<QString, kEditBoxes>> savedConditions();

// The initial conditions of `navsim --edit-plan` alone: the options'
// texts where given, else those of the last start (the main window's F2),
// else the sample flight's (0 in the first six, 3000 kg and 60 kg).
// `origin` says which, in the editor's words.
std::array<std::string, kEditBoxes> standaloneConditions(const std::array<std::optional<std::string>, kEditBoxes>& options,
                                                         QString& origin);

}  // namespace navsim
