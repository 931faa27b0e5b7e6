#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "formats/LevelFormat.h"

namespace zunk {

// The level formats known to the program, found by name or file extension (case-insensitive).
class FormatRegistry {
public:
    void Add(std::unique_ptr<LevelFormat> format);

    const LevelFormat* ByName(const QString& name) const;
    const LevelFormat* ByExtension(const QString& extension) const;
    // Names of the formats that can be written (or read), in the order they were added.
    QStringList WritableNames() const;
    QStringList ReadableNames() const;
    const std::vector<std::unique_ptr<LevelFormat>>& All() const { return m_formats; }

private:
    std::vector<std::unique_ptr<LevelFormat>> m_formats;
};

// The registry of every built-in format, filled on first use.
const FormatRegistry& BuiltInFormats();

} // namespace zunk
