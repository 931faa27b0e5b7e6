/*
 * Puts the main window's prompts on screen. It keeps no state, so the last file name comes from
 * the caller on each call.
 */
#pragma once

#include "editor/UserPrompts.h"

// The real dialogs, from Qt Widgets.
class QtUserPrompts final : public UserPrompts {
public:
    std::optional<QString> ChooseOpenFile(QWidget* parent, const QString& filterDescription,
                                          const QString& filterPatterns, const QString& lastName) override;
    void ShowMessage(QWidget* parent, const QString& caption, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
};
