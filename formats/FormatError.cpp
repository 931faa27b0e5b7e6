/*
 * Builds the text an input error is shown as: ToString takes the position from Place and passes it
 * and the message through Escaped separately.
 */
#include "formats/FormatError.h"

#include <algorithm>

namespace zunk {

QString FormatError::Place() const
{
    QString place = m_file;
    if (m_line > 0) {
        place += QLatin1Char(':') + QString::number(m_line);
        if (m_column > 0)
            place += QLatin1Char(':') + QString::number(m_column);
    }
    return place;
}

QString FormatError::ToString() const
{
    const QString place = Escaped(Place());
    return place.isEmpty() ? Escaped(m_message) : place + QStringLiteral(": ") + Escaped(m_message);
}

QString FormatError::Escaped(QStringView text)
{
    const auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    // Text without control characters is returned unchanged, before any escape is built.
    if (std::none_of(text.begin(), text.end(), [&](QChar c) { return isControl(c.unicode()); }))
        return text.toString();
    QString escaped;
    // Room for a few escapes; the string still grows when there are more.
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(u))
            escaped += c;
        else if (u == u'\n')
            escaped += QStringLiteral("\\n");
        else if (u == u'\r')
            escaped += QStringLiteral("\\r");
        else if (u == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += QString::asprintf("\\x%02X", unsigned{u});
    }
    return escaped;
}

} // namespace zunk
