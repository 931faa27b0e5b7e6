#pragma once

#include <exception>
#include <string>
#include <utility>

#include <QString>

namespace zunk {

// What files/ throws when a file cannot be read, written or locked as asked: where (a file's name
// as the user gave it, "standard output") and what is wrong, in the words of the tools' messages.
// The command that asked says it once, as it says its own failures.
class FileFailure : public std::exception {
public:
    FileFailure(QString file, QString message)
        : m_file(std::move(file)), m_message(std::move(message)),
          m_what((m_file + QStringLiteral(": ") + m_message).toStdString())
    {}

    const QString& File() const { return m_file; }
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_file;
    QString m_message;
    std::string m_what;
};

} // namespace zunk
