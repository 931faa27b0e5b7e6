#pragma once

#include <optional>

#include <QString>

class QWidget;

// The dialogs the main window puts before the user. The program shows real ones; tests answer
// them from a script.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // Modal file-open dialog with one filter; offers lastName again. Nothing on cancel.
    virtual std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filterDescription,
                                                  const QString& filterPatterns, const QString& lastName) = 0;
    // Modal message with one OK button and no icon; an empty caption means the application title.
    virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Modal Yes/No question with no icon, Yes the default; true for Yes. Only the two buttons
    // answer it: Escape and closing its window do nothing.
    virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
};
