#include "formats/FormatError.h"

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
    const QString place = Place();
    return place.isEmpty() ? m_message : place + QStringLiteral(": ") + m_message;
}

} // namespace zunk
