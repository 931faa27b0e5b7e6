#pragma once

#include <map>
#include <memory>
#include <typeindex>

#include <QByteArray>
#include <QString>

#include "files/FileIdentity.h"

namespace zunk {

// The files an input names beside it (a map's tilesets; a palette or an included file would be
// others), read for the input's reader by whoever read the input, so a reader works on bytes
// and never opens a file itself. A name is relative to the input's folder unless it is absolute.
class SideFiles {
public:
    struct File {
        QString path;      // as it was opened: beside the input's path
        QString shownName; // how messages name it: beside the input's shown name
        FileIdentity identity;
        qint64 size = 0;  // as it was when opened
        QByteArray bytes; // at most the limit and one byte more; none when `size` is over the limit
    };

    virtual ~SideFiles() = default;

    // The file `name` that the input at `inputPath`, shown as `inputShown`, names. Throws
    // FormatError naming the file, its message the reason alone ("no such file"), when it cannot
    // be opened or read; a file larger than `limit` is opened but not read.
    virtual File Read(const QString& inputPath, const QString& inputShown, const QString& name, qint64 limit) = 0;

    // What a reader keeps for all the inputs these files serve (a file parsed once, however
    // many inputs name it): one of each type, made on first use, gone with these files.
    template <typename State>
    State& Kept()
    {
        std::shared_ptr<void>& state = m_kept[std::type_index(typeid(State))];
        if (!state)
            state = std::make_shared<State>();
        return *static_cast<State*>(state.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_kept;
};

} // namespace zunk
