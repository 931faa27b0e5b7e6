#include "formats/tiled/TiledJsonPlace.h"

#include <QByteArray>

namespace zunk {

namespace {

// Walks JSON text by hand; every step checks what it expects and gives up otherwise.
class Scanner {
public:
    explicit Scanner(QByteArrayView text) : m_text(text)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3; // a UTF-8 byte-order mark
    }

    qsizetype Position() const { return m_pos; }

    // To the value of the member `name`; of several members of that name, the last, the one
    // Qt's parser keeps.
    bool EnterMember(const QString& name)
    {
        SkipBlanks();
        if (Peek() != '{')
            return false;
        ++m_pos;
        const QByteArray wanted = name.toUtf8();
        qsizetype found = -1;
        while (true) {
            SkipBlanks();
            QByteArrayView key;
            if (!SkipString(&key))
                break; // the end of the object, or no key
            SkipBlanks();
            if (Peek() != ':')
                break;
            ++m_pos;
            SkipBlanks();
            if (key == QByteArrayView(wanted))
                found = m_pos;
            if (!SkipValue() || !SkipComma())
                break;
        }
        if (found < 0)
            return false;
        m_pos = found;
        return true;
    }

    bool EnterElement(int index)
    {
        SkipBlanks();
        if (Peek() != '[')
            return false;
        ++m_pos;
        for (int i = 0;; ++i) {
            SkipBlanks();
            if (Peek() == ']' || AtEnd())
                return false;
            if (i == index)
                return true;
            if (!SkipValue() || !SkipComma())
                return false;
        }
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++m_pos;
    }

    bool SkipComma()
    {
        SkipBlanks();
        if (Peek() != ',')
            return false;
        ++m_pos;
        return true;
    }

    // Past a string that starts here; `raw` gets its text between the quotes, escapes left as they are.
    bool SkipString(QByteArrayView* raw = nullptr)
    {
        if (Peek() != '"')
            return false;
        const qsizetype start = ++m_pos;
        while (!AtEnd() && Peek() != '"')
            m_pos += Peek() == '\\' ? 2 : 1;
        if (AtEnd())
            return false;
        if (raw)
            *raw = m_text.sliced(start, m_pos - start);
        ++m_pos;
        return true;
    }

    // Past one value of any kind; nested objects and arrays are counted, not followed.
    bool SkipValue()
    {
        SkipBlanks();
        if (Peek() == '"')
            return SkipString();
        if (Peek() == '{' || Peek() == '[') {
            qsizetype depth = 0;
            while (!AtEnd()) {
                const char c = Peek();
                if (c == '"') {
                    if (!SkipString())
                        return false;
                    continue;
                }
                ++m_pos;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        const qsizetype start = m_pos;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == ',' || c == ']' || c == '}' || c == ' ' || c == '\t' || c == '\n' || c == '\r')
                break;
            ++m_pos;
        }
        return m_pos > start;
    }

    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

} // namespace

bool TiledJsonPlace::Find(QByteArrayView text, const Path& path, int& line, int& column)
{
    Scanner scanner(text);
    for (const Step& step : path) {
        const bool found = std::holds_alternative<QString>(step) ? scanner.EnterMember(std::get<QString>(step))
                                                                 : scanner.EnterElement(std::get<int>(step));
        if (!found)
            return false;
    }
    const qsizetype at = scanner.Position();
    line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    // Columns count characters, not bytes: UTF-8 continuation bytes are not counted.
    column = 1;
    for (qsizetype i = lineStart; i < at; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return true;
}

} // namespace zunk
