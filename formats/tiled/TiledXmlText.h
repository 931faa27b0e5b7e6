#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace zunk {

// The text of a TMX or TSX file as Qt's XML reader is given it: decoded here, so that what is
// checked before parsing is exactly what is parsed, and character offsets mean the same to both.
class TiledXmlText {
public:
    // More attributes than any element Tiled writes has (a map's, some twenty, is the most).
    // Qt checks each attribute of an element against all before it, so a thousand-fold more
    // attributes costs a million-fold more time; they are counted before Qt sees them.
    static constexpr int kMaxAttributes = 64;

    // The characters of `bytes`: UTF-8, UTF-16 or UTF-32 as a byte-order mark or the first '<'
    // shows, else the encoding the XML declaration names, else UTF-8. Throws a FormatError
    // naming `shownName` for an encoding that is not supported, for bytes that are not valid in
    // theirs (at the first of them) and for an element with more than kMaxAttributes attributes.
    static QString Decode(const QByteArray& bytes, const QString& shownName);

    // The offset of the first start tag with more than kMaxAttributes attributes, or -1. Tags
    // inside comments, CDATA and processing instructions are not tags; the quoted text of a
    // declaration (an entity's value) is scanned too, since an entity can bring markup in.
    static qsizetype CrowdedTag(QStringView text);

    // The 1-based line and column of `offset`, lines ending at LF, CR LF or a lone CR as Qt
    // counts them.
    static void LineAndColumn(QStringView text, qsizetype offset, int& line, int& column);
};

} // namespace zunk
