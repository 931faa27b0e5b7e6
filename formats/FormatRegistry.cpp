/*
 * Keeps the formats in one list in the order they were added, and answers lookups and listings by
 * walking it from the front. The registry owns the formats, so a pointer from a lookup is valid
 * only while the registry lives.
 */
#include "formats/FormatRegistry.h"

namespace zunk {

void FormatRegistry::Add(std::unique_ptr<LevelFormat> format)
{
    m_formats.push_back(std::move(format));
}

const LevelFormat* FormatRegistry::ByName(const QString& name) const
{
    // The first match wins when two formats share a name.
    for (const auto& format : m_formats)
        if (format->Name().compare(name, Qt::CaseInsensitive) == 0)
            return format.get();
    return nullptr;
}

const LevelFormat* FormatRegistry::ByExtension(const QString& extension) const
{
    for (const auto& format : m_formats)
        if (format->Extension().compare(extension, Qt::CaseInsensitive) == 0)
            return format.get();
    // Null means that no format has this extension.
    return nullptr;
}

QStringList FormatRegistry::WritableNames() const
{
    QStringList names;
    for (const auto& format : m_formats)
        if (format->CanWrite())
            names << format->Name();
    return names;
}

QStringList FormatRegistry::ReadableNames() const
{
    QStringList names;
    for (const auto& format : m_formats)
        if (format->CanRead())
            names << format->Name();
    return names;
}

} // namespace zunk
