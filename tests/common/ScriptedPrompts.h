#pragma once

#include <deque>
#include <optional>

#include <QString>
#include <QStringList>

#include "editor/UserPrompts.h"

namespace zunk::test {

// Answers the main window's dialogs from a script and records what they were asked.
class ScriptedPrompts final : public UserPrompts {
public:
    struct Shown {
        QString kind;    // "open", "message" or "question"
        QString caption; // for "open": the filter description
        QString text;    // for "open": the name offered again
    };

    // Paths the file dialog returns in turn; std::nullopt is a cancel. An empty script cancels.
    std::deque<std::optional<QString>> files;
    // Answers to Yes/No questions in turn; an empty script answers Yes (the default button).
    std::deque<bool> answers;
    std::vector<Shown> shown;

    std::optional<QString> ChooseOpenFile(QWidget*, const QString& filterDescription, const QString& filterPatterns,
                                          const QString& lastName) override
    {
        lastPatterns = filterPatterns;
        shown.push_back({QStringLiteral("open"), filterDescription, lastName});
        if (files.empty())
            return std::nullopt;
        const std::optional<QString> next = files.front();
        files.pop_front();
        return next;
    }
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override
    {
        shown.push_back({QStringLiteral("message"), caption, text});
    }
    bool AskYesNo(QWidget*, const QString& caption, const QString& text) override
    {
        shown.push_back({QStringLiteral("question"), caption, text});
        if (answers.empty())
            return true;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // How many dialogs of a kind were shown.
    int Count(const QString& kind) const
    {
        int n = 0;
        for (const auto& s : shown)
            n += s.kind == kind;
        return n;
    }
    QString lastPatterns;
};

} // namespace zunk::test
