#pragma once

#include <variant>
#include <vector>

#include <QByteArrayView>
#include <QString>

namespace zunk {

// Where a value of a JSON text is, which Qt's parser does not say: the text is scanned along a
// path of member names and array indexes. Written by hand because no JSON library at hand keeps
// positions; it only reads text Qt has already parsed, and stops at anything it does not expect.
class TiledJsonPlace {
public:
    using Step = std::variant<QString, int>; // a member of an object, or an element of an array
    using Path = std::vector<Step>;

    // The 1-based line and column of the value at `path`; false when it cannot be found.
    static bool Find(QByteArrayView text, const Path& path, int& line, int& column);
};

} // namespace zunk
