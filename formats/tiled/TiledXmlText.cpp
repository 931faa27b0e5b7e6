/*
 * Decodes the bytes of an XML file and refuses what must not reach the XML reader. Decode settles
 * the encoding, turns the bytes into text, looks for a NUL, then has CrowdedTag look for a start
 * tag with too many attributes; the order matters, since the scan and the offsets in messages work
 * on decoded characters. Scan does that search without parsing, and LineAndColumn turns an offset
 * into the place a message shows.
 */
#include "formats/tiled/TiledXmlText.h"

#include <algorithm>
#include <optional>

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include "formats/FormatError.h"

namespace zunk {

namespace {

bool IsNameStart(QChar c)
{
    // Wider than XML's own rule, as any code unit from 0x80 on passes, surrogates included; a tag
    // taken for one by mistake just has its attributes counted.
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

// Written by hand, as the XML reader at hand is the one this guards. Linear: each character is
// looked at once at each depth, and quoted text nests at most twice (a literal holds no quote
// of its own kind).
qsizetype Scan(QStringView text, int depth)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipPast = [&](QStringView end) {
        const qsizetype at = text.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    const auto skipQuoted = [&] {
        const qsizetype close = text.indexOf(text[i], i + 1);
        i = close < 0 ? n : close + 1;
    };
    while (i < n) {
        i = text.indexOf(u'<', i);
        if (i < 0)
            return -1;
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--")) {
            // Goes past the whole opening, so that its own dashes cannot be taken for the end:
            // "<!-->" leaves the comment open.
            i += 4;
            skipPast(u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i += 9;
            skipPast(u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i += 2;
            skipPast(u"?>");
        } else if (rest.startsWith(u"<!")) {
            // A declaration; an internal subset after '[' is scanned as markup by the loop.
            i += 2;
            while (i < n && text[i] != u'>' && text[i] != u'[') {
                if (text[i] != u'"' && text[i] != u'\'') {
                    ++i;
                    continue;
                }
                const qsizetype close = text.indexOf(text[i], i + 1);
                const qsizetype end = close < 0 ? n : close;
                if (depth < 2) {
                    const qsizetype found = Scan(text.sliced(i + 1, end - i - 1), depth + 1);
                    // The offset found is relative to the slice, which begins after the quote,
                    // hence i + 1 + found.
                    if (found >= 0)
                        return i + 1 + found;
                }
                i = close < 0 ? n : close + 1;
            }
        } else if (rest.size() > 1 && IsNameStart(rest[1])) {
            const qsizetype start = i;
            int attributes = 0;
            ++i;
            while (i < n && text[i] != u'>') {
                // A quoted value is skipped whole, so a '>' in it does not end the tag and an '='
                // in it is not counted as an attribute.
                if (text[i] == u'"' || text[i] == u'\'') {
                    skipQuoted();
                    continue;
                }
                // One '=' outside quotes stands for one attribute: the 64th passes, the 65th
                // returns the offset of the tag's '<'.
                if (text[i] == u'=' && ++attributes > TiledXmlText::kMaxAttributes)
                    return start;
                ++i;
            }
        } else {
            ++i;
        }
    }
    return -1;
}

FormatError At(const QString& shownName, QStringView text, qsizetype offset, const QString& message)
{
    int line = 0;
    int column = 0;
    TiledXmlText::LineAndColumn(text, offset, line, column);
    return FormatError(shownName, message, line, column);
}

// The encoding a file's bytes are in; nullopt for a declared name no decoder knows.
std::optional<QStringConverter::Encoding> EncodingOf(const QByteArray& bytes)
{
    if (const auto found = QStringConverter::encodingForData(bytes, u'<'))
        return found;
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*["']([^"']{0,40})["'])"));
    // Latin-1 maps each byte to one character, which is enough to read a declaration in ASCII; one
    // that does not match within the first 200 bytes leaves UTF-8.
    const auto match = declaration.match(QString::fromLatin1(bytes.left(200)));
    if (!match.hasMatch())
        return QStringConverter::Utf8;
    return QStringConverter::encodingForName(match.captured(1).toLatin1().constData());
}

} // namespace

QString TiledXmlText::Decode(const QByteArray& bytes, const QString& shownName)
{
    const auto encoding = EncodingOf(bytes);
    if (!encoding)
        throw FormatError(
            shownName, QStringLiteral("malformed XML: the declaration names an encoding that is not supported"), 1, 1);
    // Bytes that are not valid in the encoding become NUL, which no XML text may hold either.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::ConvertInvalidToNull);
    const QString text = decoder.decode(bytes);
    if (const qsizetype bad = text.indexOf(QChar(0)); bad >= 0)
        throw At(shownName, text, bad,
                 QStringLiteral("malformed XML: a NUL or a byte sequence that is not %1")
                     .arg(QString::fromLatin1(QStringConverter::nameForEncoding(*encoding))));
    if (const qsizetype crowded = CrowdedTag(text); crowded >= 0)
        throw At(
            shownName, text, crowded,
            QStringLiteral("an element with more than %1 attributes; no Tiled file has so many").arg(kMaxAttributes));
    return text;
}

qsizetype TiledXmlText::CrowdedTag(QStringView text)
{
    return Scan(text, 0);
}

void TiledXmlText::LineAndColumn(QStringView text, qsizetype offset, int& line, int& column)
{
    line = 1;
    qsizetype lineStart = 0;
    const qsizetype end = std::min(offset, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            ++line;
        if (c == u'\r' || c == u'\n')
            lineStart = i + 1;
    }
    column = static_cast<int>(end - lineStart) + 1;
}

} // namespace zunk
