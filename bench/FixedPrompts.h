#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "editor/UserPrompts.h"

namespace zunk::bench {

// Dialog answers for a window that nobody watches: the file dialog always picks one file, a
// question is answered No, a message is only counted (a benchmark that sees one has failed).
class FixedPrompts final : public UserPrompts {
public:
    explicit FixedPrompts(QString file) : m_file(std::move(file)) {}

    // Messages shown so far.
    int Messages() const { return m_messages; }

    // Always the one file.
    std::optional<QString> ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override
    {
        return m_file;
    }
    // Counts the message.
    void ShowMessage(QWidget*, const QString&, const QString&) override { ++m_messages; }
    // Always No.
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }

private:
    QString m_file;
    int m_messages = 0;
};

} // namespace zunk::bench
