#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "tests/common/RomFixture.h"

namespace zunk::bench {

// The files zunk-cli's whole-process figures work on, made once in a temporary folder: a
// synthetic ROM and a copy with one level edited, the 112 levels exported as Tiled maps, one
// level's map for Tiled's own rasterizer, a 4 MiB pair for the patch figures and its patch.
// Files the tool is asked to make are made here first too, so a failed step shows in Problems().
class CliFixture {
public:
    // The one fixture, made on first use.
    static CliFixture& Instance();

    // A file or folder of the fixture, as a path for a command line.
    std::string Path(const char* name) const { return m_files.Path(QString::fromUtf8(name)).toStdString(); }
    // The whole content of one of its files.
    QByteArray Read(const char* name) const { return test::RomFixture::Read(m_files.Path(QString::fromUtf8(name))); }
    // Steps of the set-up that failed, one line each; empty when everything is in place.
    const std::vector<std::string>& Problems() const { return m_problems; }

    // Runs a program to its end (120 s at most) and returns its exit status; -1 when it could
    // not be started, ran over or was killed.
    static int Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

    // Where zunk-cli and the floor program are, and the npm bps command.
    static std::string Cli();
    static std::string Floor();
    static std::string NpmBps();

    // The level the edited copies change, and how the two 4 MiB files are named.
    static constexpr int kEditedLevel = 5;

private:
    CliFixture();
    void Step(const std::vector<std::string>& argv, int expected, const std::vector<std::string>& env = {});

    test::RomFixture m_files;
    std::vector<std::string> m_problems;
};

// The ROM bytes with a user's edit of one level: a stroke along a row, one down a column and
// a single cell, each to a code the cell did not hold.
QByteArray EditOneLevel(QByteArray rom, int level);

} // namespace zunk::bench
