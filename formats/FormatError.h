#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>

namespace zunk {

// What is wrong with an input and where: a file, and a line and column when they are known
// (1-based; 0 leaves them out). Shown as "file:line:column: message", with every control
// character of the file name and the message escaped, since both may quote a hostile input.
//
// The formats throw it, and only throw it: a reader or writer that cannot go on throws one, and
// the command that called it says it once. A failure known before its file is (a patch codec's,
// a part of a layer) is thrown without a place, and whoever knows the file gives it one.
class FormatError : public std::exception {
public:
    FormatError() = default;
    FormatError(QString file, QString message, int line = 0, int column = 0)
        : m_file(std::move(file)), m_message(std::move(message)), m_line(line), m_column(column),
          m_what(ToString().toStdString())
    {}

    bool IsSet() const { return !m_message.isEmpty(); }
    const QString& File() const { return m_file; }
    const QString& Message() const { return m_message; }
    int Line() const { return m_line; }
    int Column() const { return m_column; }

    // Further faults of the same input, each with its own place, told after this one: a map
    // with many bad cells lists them all at once rather than one per attempt.
    void Add(FormatError more) { m_more.push_back(std::move(more)); }
    const std::vector<FormatError>& More() const { return m_more; }

    // "file:line:column", as far as each part is known.
    QString Place() const;
    // Place and message: "level-005.txt:7:12: 'G' is not a hexadecimal digit".
    QString ToString() const;

    // `text` with each control character (C0, DEL and C1, U+0000..U+001F and U+007F..U+009F)
    // written as an escape, \n, \r, \t or \xNN, so a name from a file cannot move the
    // cursor, set a terminal's title or start an escape sequence. Printable text, backslashes
    // included, is kept as it is, so escaping twice changes nothing more.
    static QString Escaped(QStringView text);

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_file;
    QString m_message;
    int m_line = 0;
    int m_column = 0;
    std::vector<FormatError> m_more;
    std::string m_what; // ToString in UTF-8, for a caller that knows only std::exception
};

} // namespace zunk
