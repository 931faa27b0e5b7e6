#pragma once

#include <optional>

#include <QString>

class QWidget;

namespace zunk {

// The system's standard Open dialog with one filter (its description, and the patterns Qt's
// dialog matches), offering lastName again; nothing on cancel. On Windows it is Windows' own
// dialog; elsewhere Qt's. Neither keeps anything of its use in the user's settings.
std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filterDescription,
                                        const QString& filterPatterns, const QString& lastName);

} // namespace zunk
