// The toolkit's own words in French, as the windows' are: the file dialogs'
// captions and buttons come from Qt's French translations.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/qt/display.h"
#include "common/qt/qtsupport.h"
#include "toolcheck.h"

namespace nav {
namespace {

TEST(ToolkitFrench, TheFileDialogsSpeakFrench) {
  ensureOffscreenApplication();
  if (!installToolkitFrench(*QCoreApplication::instance()))
    NAV_SKIP_WITHOUT_TOOL("Qt's French translations (qt6-translations-l10n) are not installed");
  struct Case {
    const char* context;
    const char* english;
  } cases[] = {{"QFileDialog", "Look in:"}, {"QFileDialog", "&Save"}, {"QFileDialog", "File &name:"},
               {"QPlatformTheme", "Cancel"}, {"QMessageBox", "Show Details..."}};
  for (const Case& c : cases) {
    const QString said = QCoreApplication::translate(c.context, c.english);
    EXPECT_NE(said, QString::fromUtf8(c.english)) << c.context << " " << c.english;
    EXPECT_FALSE(said.isEmpty()) << c.context << " " << c.english;
  }
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Voir dans :"));
}

}  // namespace
}  // namespace nav
