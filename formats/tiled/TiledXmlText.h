#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace zunk {

// The text of a TMX or TSX file as Qt's XML reader is given it: decoded here, so that what is
// checked before parsing is exactly what is parsed, and character offsets mean the same to both.
//
// The checks keep the reader's work in proportion to the file. Qt's reader costs time out of
// proportion to the text for document type declarations (default attributes are added to every
// element, entities expand without a total limit), for many attributes on one element, and for
// namespace declarations in scope at once; Tiled writes none of these, so they are refused
// before Qt sees the text, in one pass over it.
class TiledXmlText {
public:
    // More attributes than any element Tiled writes has (a map's, some twenty, is the most).
    // Qt checks each attribute of an element against all before it, so a thousand-fold more
    // attributes costs a million-fold more time.
    static constexpr int kMaxAttributes = 64;
    // Elements inside elements: a map's groups may nest 100 deep, and the deepest Tiled writes
    // inside them (a layer's data and its tiles, an object's properties) adds a few more.
    static constexpr int kMaxDepth = 128;
    // Namespace declarations in scope at once; Qt looks each prefixed name up through all of them.
    static constexpr int kMaxNamespaces = 16;

    // Decodes `bytes`: UTF-8, UTF-16 or UTF-32 as a byte-order mark or the first '<' shows, else
    // the encoding the XML declaration names, else UTF-8. Bytes not valid in their encoding
    // become NUL, which Check refuses. Throws a FormatError naming `shownName` (at 1:1) for an
    // encoding that is not supported.
    TiledXmlText(const QByteArray& bytes, const QString& shownName);

    const QString& Text() const { return m_text; }

    // The name of the root element as the start of the text shows it: after a byte-order mark,
    // the XML declaration, blanks, comments and processing instructions, the name a DOCTYPE
    // gives or else the first start tag's. Empty when the text does not start so.
    QStringView RootName() const;

    // Throws a FormatError at its place for the first of: a NUL or a byte not valid in the
    // encoding; a DOCTYPE or other markup declaration anywhere outside comments and CDATA (Qt's
    // reader takes one even inside an element); an element with more than kMaxAttributes
    // attributes; elements nested more than kMaxDepth deep; more than kMaxNamespaces namespace
    // declarations in scope.
    void Check() const;

    // The text, checked.
    static QString Decode(const QByteArray& bytes, const QString& shownName);

    // The 1-based line and column of `offset`, lines ending at LF, CR LF or a lone CR as Qt
    // counts them.
    static void LineAndColumn(QStringView text, qsizetype offset, int& line, int& column);

private:
    QString m_shownName;
    QString m_encodingName;
    QString m_text;
};

} // namespace zunk
