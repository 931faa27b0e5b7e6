#pragma once

#include <array>
#include <vector>

#include <QRawFont>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QWidget>

// A label whose text changes often: setting the text only stores it and schedules a repaint of
// the pixels that change, with none of QLabel's layout work. Lines are split at line feeds (a CR
// before one is dropped). Printable ASCII is drawn from cached glyphs, advances and pair kerning,
// which puts each glyph where QPainter::drawText puts it without shaping the text again; a line
// with any other character is drawn by drawText itself.
class FastLabel : public QWidget {
    Q_OBJECT

public:
    // An empty label.
    explicit FastLabel(QWidget* parent = nullptr);

    // The text last set.
    const QString& text() const { return m_text; }
    // Stores the text; repaints later, and only when and where it changed.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the screen lacks of the current text: nothing, some pixels, or possibly anything.
    enum class Pending { None, Part, Whole };
    static constexpr char16_t kFirstCached = 0x20;
    static constexpr char16_t kLastCached = 0x7E;
    static constexpr int kCachedCount = kLastCached - kFirstCached + 1;
    // Pen position of each character of a cached line, then the line's width.
    using PenPositions = QVarLengthArray<qreal, 32>;
    using Lines = QVarLengthArray<QStringView, 4>;
    // Columns [left, right) that a glyph touches; left >= right for a blank.
    struct Span {
        int left = 0;
        int right = 0;
    };

    void EnsureMetrics();
    bool IsCached(QStringView line) const;
    float Kerning(char16_t left, char16_t right);
    void Layout(QStringView line, PenPositions& x);
    void MeasureReach(std::size_t k);
    Span GlyphSpan(std::size_t k, qreal x);
    // Adds the columns of glyphs [first, end) of a cached line to `columns`.
    void AddGlyphs(Span& columns, QStringView line, const PenPositions& x, qsizetype first, qsizetype end);
    // Columns that may differ between a line showing `before` and showing `after`; the whole
    // label width when a glyph is not cached.
    Span ChangedColumns(QStringView before, const PenPositions& xBefore, QStringView after,
                        const PenPositions& xAfter);
    // The rows of pixels of line `row`, with room for glyphs that reach past it.
    QRect RowBox(int row, Span columns) const;

    QString m_text;
    Pending m_pending = Pending::None;
    // Pen positions of the lines of m_text, while m_layoutValid.
    std::vector<PenPositions> m_layout;
    std::vector<PenPositions> m_nextLayout;
    bool m_layoutValid = false;

    bool m_metricsReady = false;
    qreal m_metricsRatio = 0;
    QRawFont m_rawFont;
    int m_ascent = 0;
    int m_lineSpacing = 0;
    std::array<quint32, kCachedCount> m_glyphs{};
    std::array<qreal, kCachedCount> m_advances{};
    // How far left and right of the pen each glyph's pixels reach, as drawn at any fraction of a
    // pixel; measured on first use (NaN before), both 0 for a blank.
    std::array<qreal, kCachedCount> m_reachLeft{};
    std::array<qreal, kCachedCount> m_reachRight{};
    std::vector<float> m_kerning;  // kCachedCount x kCachedCount, NaN until first needed
};
