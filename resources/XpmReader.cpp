/*
 * Turns the text of an XPM, a C array of strings, into opaque pixels. The quoted strings are
 * pulled out first and then read by position: the header, then the colour table, then the rows. A
 * picture refused at any of these steps comes back null, not partly drawn.
 */
#include "resources/XpmReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace zunk {

namespace {

// The quoted strings of the C array, in order; comments and everything between strings skipped.
// Empty when a string or comment is left open.
QList<QByteArrayView> QuotedStrings(QByteArrayView text, bool& ok)
{
    QList<QByteArrayView> strings;
    ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const qsizetype end = text.indexOf(QByteArrayView("*/"), i + 2);
            if (end < 0)
                break;
            // Lands on the closing slash and ++i steps past it, so quotes inside a comment start
            // no string.
            i = end + 1;
        } else if (text[i] == '"') {
            const qsizetype end = text.indexOf('"', i + 1);
            if (end < 0) {
                ok = false;
                return {};
            }
            // A view into text, not a copy: it holds only while the caller's bytes live.
            strings.push_back(text.sliced(i + 1, end - i - 1));
            i = end;
        }
    }
    return strings;
}

bool HexColour(QByteArrayView value, Rgb& colour)
{
    // Seven characters, as in #RRGGBB; a name such as None is refused, and the whole picture with
    // it.
    if (value.size() != 7 || value[0] != '#')
        return false;
    bool ok = false;
    const uint rgb = QByteArray(value.sliced(1).data(), 6).toUInt(&ok, 16);
    colour = 0xFF000000u | rgb;
    return ok;
}

} // namespace

Pixels ReadXpm(QByteArrayView text)
{
    bool ok = false;
    const QList<QByteArrayView> strings = QuotedStrings(text, ok);
    if (!ok || strings.isEmpty())
        return {};
    // Width, height, colours, characters per pixel: "16 16 2 1" needs 1 + 2 + 16 = 19 strings, and
    // row y is string 3 + y.
    const QList<QByteArray> header = strings[0].toByteArray().simplified().split(' ');
    if (header.size() < 4)
        return {};
    bool okWidth = false, okHeight = false, okColours = false, okChars = false;
    const int width = header[0].toInt(&okWidth);
    const int height = header[1].toInt(&okHeight);
    const int colours = header[2].toInt(&okColours);
    const int chars = header[3].toInt(&okChars);
    // The tile pictures are small; a header asking for more is not one of them.
    if (!okWidth || !okHeight || !okColours || !okChars || width <= 0 || height <= 0 || width > 4096 || height > 4096
        || colours <= 0 || chars <= 0 || chars > 4 || strings.size() < 1 + colours + height)
        return {};

    QHash<QByteArray, Rgb> table;
    for (int c = 0; c < colours; ++c) {
        // The key is cut off by length before the words are split, since a blank can be a key and
        // simplified() would drop it.
        const QByteArrayView line = strings[1 + c];
        if (line.size() < chars)
            return {};
        // After the key: pairs of a context and its value; only the colour context is used.
        const QList<QByteArray> words = line.sliced(chars).toByteArray().simplified().split(' ');
        Rgb colour = 0;
        bool found = false;
        for (qsizetype w = 0; w + 1 < words.size(); w += 2) {
            if (words[w] == "c") {
                if (!HexColour(words[w + 1], colour))
                    return {};
                found = true;
            }
        }
        if (!found)
            return {};
        // A key listed twice keeps its later colour.
        table.insert(line.first(chars).toByteArray(), colour);
    }

    Pixels pixels(width, height);
    if (pixels.IsNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const QByteArrayView row = strings[1 + colours + y];
        if (row.size() < qsizetype{width} * chars)
            return {};
        Rgb* to = pixels.Row(y);
        for (int x = 0; x < width; ++x) {
            // With two characters per pixel, x = 3 reads the key at bytes 6 and 7; a key missing
            // from the table refuses the picture.
            const auto at = table.constFind(row.sliced(qsizetype{x} * chars, chars).toByteArray());
            if (at == table.constEnd())
                return {};
            to[x] = *at;
        }
    }
    return pixels;
}

} // namespace zunk
