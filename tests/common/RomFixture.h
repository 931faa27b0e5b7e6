#pragma once

#include <cstdint>
#include <filesystem>
#include <random>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "files/FsPath.h"
#include "level/mdl_Const.h"

namespace zunk::test {

// Smallest file that holds every level.
inline constexpr qsizetype kFullRomSize = 54544;
// A typical image: 16-byte header, 128 KiB of program data, 64 KiB of character data.
inline constexpr qsizetype kTypicalRomSize = 16 + 131072 + 65536;

// Synthetic ROM images in a temporary folder: an iNES-like header and seeded-random bytes.
class RomFixture {
public:
    // Bytes of a ROM of the given size; the same seed always gives the same bytes.
    static QByteArray MakeBytes(qsizetype size, std::uint32_t seed = 1)
    {
        QByteArray bytes(size, '\0');
        std::mt19937 rng(seed);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(rng() & 0xFF);
        const char header[] = {'N', 'E', 'S', 0x1A, 8, 8};
        for (qsizetype i = 0; i < qsizetype(sizeof header) && i < size; ++i)
            bytes[i] = header[i];
        return bytes;
    }

    // Writes bytes to a new file `name` in the fixture's folder and returns its path.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

    // A new seeded-random ROM file of the given size.
    QString WriteRom(const QString& name, qsizetype size = kTypicalRomSize, std::uint32_t seed = 1) const
    {
        return Write(name, MakeBytes(size, seed));
    }

    // The whole content of a file.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    bool IsValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// A QString path as the level store takes it.
using zunk::FsPath;

// Offset of level n as a qsizetype, for indexing QByteArrays.
inline qsizetype OffsetOf(int level)
{
    return static_cast<qsizetype>(zunk::LevelOffset(level));
}

} // namespace zunk::test
