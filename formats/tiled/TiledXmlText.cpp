/*
 * Decodes a file's bytes to text and looks that text over for constructs that would make the XML
 * reader slow, before the reader sees it. Construction picks the encoding and decodes; Check then
 * looks for NULs, runs a hand-written scan that stops at its first finding, and turns that finding
 * into an error with line and column. Decode does both steps and hands out the text. The root name
 * can be read without the check, from the start of the text alone.
 */
#include "formats/tiled/TiledXmlText.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

#include "formats/FormatError.h"

namespace zunk {

namespace {

// Wider than XML's own rule: any character from 0x80 on passes, surrogate halves included. An
// element whose name starts with such a character is therefore counted by Scan instead of being
// stepped over.
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The first thing Check refuses.
struct Finding {
    // Crowded, Deep and Namespaces stand for kMaxAttributes, kMaxDepth and kMaxNamespaces being
    // exceeded.
    enum class Kind { None, Declaration, Crowded, Deep, Namespaces };
    Kind kind = Kind::None;
    // Of the '<' that opens the refused declaration or element; -1 when nothing was found.
    qsizetype offset = -1;
};

// Written by hand, as the XML reader at hand is the one this guards. Linear: each character is
// looked at once, and the open elements it keeps count of are at most kMaxDepth.
Finding Scan(QStringView text)
{
    using Kind = Finding::Kind;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Moves behind the next `end`, or to the end of the text when there is none, so an unclosed
    // comment ends the scan without a finding.
    const auto skipPast = [&](QStringView end) {
        const qsizetype at = text.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    std::vector<int> open; // the namespace declarations of each open element
    // The sum of the counts in `open`, kept up to date at each push and pop.
    int inScope = 0;
    while (i < n) {
        i = text.indexOf(u'<', i);
        if (i < 0)
            break;
        const QStringView rest = text.sliced(i);
        // The character after '<' tells most apart: a map is mostly elements, which then take
        // no string comparison at all.
        const char16_t next = rest.size() > 1 ? rest[1].unicode() : u'\0';
        // Comments and CDATA come before the general "<!" case, which would refuse them.
        if (next == u'!' && rest.startsWith(u"<!--")) {
            // The opening is stepped over first, so that the dashes of "<!-->" are not taken for
            // the comment's end as well.
            i += 4;
            skipPast(u"-->");
        } else if (next == u'!' && rest.startsWith(u"<![CDATA[")) {
            i += 9;
            skipPast(u"]]>");
        } else if (next == u'?') {
            i += 2;
            skipPast(u"?>");
        } else if (next == u'!') {
            return {Kind::Declaration, i};
        } else if (next == u'/') {
            // End tags are not matched by name. One with nothing open is passed over, which keeps
            // the count from going below zero.
            if (!open.empty()) {
                inScope -= open.back();
                open.pop_back();
            }
            i += 2;
        } else if (rest.size() > 1 && IsNameStart(rest[1])) {
            const qsizetype start = i;
            int attributes = 0;
            int declarations = 0;
            // The word before an '=' is the attribute's name.
            qsizetype wordStart = -1;
            qsizetype wordEnd = -1;
            bool inWord = false;
            ++i;
            while (i < n && text[i] != u'>') {
                const QChar c = text[i];
                // A quoted value is jumped over whole, as it may hold '>' or '=': in name="a>b"
                // the tag does not end at the first '>'. Forgetting the word here keeps it from
                // naming a later '='.
                if (c == u'"' || c == u'\'') {
                    const qsizetype close = text.indexOf(c, i + 1);
                    i = close < 0 ? n : close + 1;
                    inWord = false;
                    wordStart = -1;
                    continue;
                }
                if (c == u'=') {
                    // Attributes are counted by the '=' signs outside quotes: the 64th passes, the
                    // 65th is refused.
                    if (++attributes > TiledXmlText::kMaxAttributes)
                        return {Kind::Crowded, start};
                    const QStringView name =
                        wordStart < 0 ? QStringView() : text.sliced(wordStart, wordEnd - wordStart);
                    // "xmlns" and "xmlns:a" count, "xml:space" does not. The first letter is
                    // tested alone so that most names need no string comparison.
                    if (name.startsWith(u'x') && (name == u"xmlns" || name.startsWith(u"xmlns:")))
                        ++declarations;
                    inWord = false;
                    wordStart = -1;
                } else if (IsBlank(c)) {
                    // Only ends the word; its bounds stay, so in xmlns = "..." the name is still
                    // known at the '='.
                    inWord = false;
                } else {
                    if (!inWord)
                        wordStart = i;
                    inWord = true;
                    wordEnd = i + 1;
                }
                ++i;
            }
            // Tested for empty elements too, whose own declarations are in scope while they are
            // read.
            if (inScope + declarations > TiledXmlText::kMaxNamespaces)
                return {Kind::Namespaces, start};
            // An element ending in "/>" has no end tag to pop it, so it is not pushed. A slash
            // inside a quoted value does not mislead this, as the quote then stands before the
            // '>'.
            if (i < n && text[i - 1] != u'/') {
                if (open.size() >= std::size_t(TiledXmlText::kMaxDepth))
                    return {Kind::Deep, start};
                open.push_back(declarations);
                inScope += declarations;
            }
        } else {
            // A '<' that starts no markup, as in "< 5", must be stepped over, or the search would
            // find it again forever.
            ++i;
        }
    }
    return {};
}

// "<!DOCTYPE" or "<!ENTITY": the keyword of the declaration at the start of `rest`, letters only.
QString DeclarationKeyword(QStringView rest)
{
    // Starts behind "<!" and takes ten letters at most, which bounds what the error message
    // quotes.
    qsizetype end = 2;
    while (end < std::min<qsizetype>(rest.size(), 12) && rest[end].isLetter() && rest[end].unicode() < 0x80)
        ++end;
    return rest.left(end).toString();
}

// Makes the error and leaves throwing to the caller. The position is counted from the start of the
// text, work done only once something is refused.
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
    // Comes first because the declaration of a UTF-16 or UTF-32 file could not be matched byte by
    // byte below.
    if (const auto found = QStringConverter::encodingForData(bytes, u'<'))
        return found;
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*["']([^"']{0,40})["'])"));
    // Latin-1 gives each byte one character, so the ASCII of the declaration stays readable
    // whatever bytes follow it.
    const auto match = declaration.match(QString::fromLatin1(bytes.left(200)));
    if (!match.hasMatch())
        return QStringConverter::Utf8;
    return QStringConverter::encodingForName(match.captured(1).toLatin1().constData());
}

} // namespace

TiledXmlText::TiledXmlText(const QByteArray& bytes, const QString& shownName) : m_shownName(shownName)
{
    const auto encoding = EncodingOf(bytes);
    if (!encoding)
        throw FormatError(
            shownName, QStringLiteral("malformed XML: the declaration names an encoding that is not supported"), 1, 1);
    m_encodingName = QString::fromLatin1(QStringConverter::nameForEncoding(*encoding));
    // Bytes that are not valid in the encoding become NUL, which no XML text may hold either.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::ConvertInvalidToNull);
    m_text = decoder.decode(bytes);
}

// The result is a view into this object's text and must not outlive it. Nothing is thrown here,
// and Check need not have run.
QStringView TiledXmlText::RootName() const
{
    const QStringView text = m_text;
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text[0] == QChar(0xFEFF) ? 1 : 0;
    const auto skipPast = [&](QStringView end) {
        const qsizetype at = text.indexOf(end, i);
        i = at < 0 ? n : at + end.size();
    };
    // The name starting at `from`, empty when none does: "map" for "<map version", nothing for
    // "</map". The length is tested before the first character is read, as `from` may be the end
    // of the text.
    const auto nameAt = [&](qsizetype from) {
        qsizetype end = from;
        while (end < n && IsNameChar(text[end]))
            ++end;
        return end > from && IsNameStart(text[from]) ? text.sliced(from, end - from) : QStringView();
    };
    // Each round either steps past something or returns. After an unclosed comment the rest is
    // empty, which ends in the last branch.
    for (;;) {
        while (i < n && IsBlank(text[i]))
            ++i;
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<?")) {
            i += 2;
            skipPast(u"?>");
        } else if (rest.startsWith(u"<!--")) {
            i += 4;
            skipPast(u"-->");
        } else if (rest.startsWith(u"<!DOCTYPE")) {
            for (i += 9; i < n && IsBlank(text[i]);)
                ++i;
            return nameAt(i);
        } else if (rest.startsWith(u'<')) {
            return nameAt(i + 1);
        } else {
            return {};
        }
    }
}

void TiledXmlText::Check() const
{
    const QString& text = m_text;
    // Comes before the scan, so a NUL is reported even when a refused element stands earlier in
    // the text.
    if (const qsizetype bad = text.indexOf(QChar(0)); bad >= 0)
        throw At(m_shownName, text, bad,
                 QStringLiteral("malformed XML: a NUL or a byte sequence that is not %1").arg(m_encodingName));
    using Kind = Finding::Kind;
    const Finding found = Scan(text);
    switch (found.kind) {
    case Kind::None:
        return;
    case Kind::Declaration: {
        const QString keyword = DeclarationKeyword(QStringView(text).sliced(found.offset));
        throw At(m_shownName, text, found.offset,
                 keyword == QLatin1String("<!DOCTYPE")
                     ? QStringLiteral("a document type declaration (<!DOCTYPE); Tiled writes none, and it is not read")
                     : QStringLiteral("a markup declaration (%1) outside a DOCTYPE; Tiled writes none").arg(keyword));
    }
    case Kind::Crowded:
        throw At(
            m_shownName, text, found.offset,
            QStringLiteral("an element with more than %1 attributes; no Tiled file has so many").arg(kMaxAttributes));
    case Kind::Deep:
        throw At(m_shownName, text, found.offset,
                 QStringLiteral("elements nested more than %1 deep; no Tiled file nests so deep").arg(kMaxDepth));
    case Kind::Namespaces:
        throw At(m_shownName, text, found.offset,
                 QStringLiteral("more than %1 namespace declarations in scope; Tiled writes none").arg(kMaxNamespaces));
    }
}

QString TiledXmlText::Decode(const QByteArray& bytes, const QString& shownName)
{
    const TiledXmlText text(bytes, shownName);
    text.Check();
    return text.Text();
}

void TiledXmlText::LineAndColumn(QStringView text, qsizetype offset, int& line, int& column)
{
    line = 1;
    qsizetype lineStart = 0;
    const qsizetype end = std::min(offset, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        // A CR LF pair raises the line at its CR only; the LF then just moves the start of the
        // line one further.
        if (c == u'\r' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            ++line;
        if (c == u'\r' || c == u'\n')
            lineStart = i + 1;
    }
    column = static_cast<int>(end - lineStart) + 1;
}

} // namespace zunk
