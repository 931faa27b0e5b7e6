#pragma once

#include <array>
#include <vector>

#include <QRawFont>
#include <QRect>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QWidget>

// A label whose text changes often: setting the text only stores it and schedules a repaint of
// the characters that changed, with none of QLabel's layout work. Lines are split at line feeds
// (a CR before one is dropped). Printable ASCII is drawn from cached glyphs, advances and pair
// kerning, which puts each glyph where QPainter::drawText puts it without shaping the text
// again; a line with any other character is drawn by drawText itself.
class FastLabel : public QWidget {
    Q_OBJECT

public:
    explicit FastLabel(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Stores the text; repaints later, and only when and where it changed.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the screen lacks of the current text: nothing, some characters, or possibly anything.
    enum class Pending { None, Part, Whole };
    static constexpr char16_t kFirstCached = 0x20;
    static constexpr char16_t kLastCached = 0x7E;
    static constexpr int kCachedCount = kLastCached - kFirstCached + 1;

    void EnsureMetrics();
    bool IsCached(QStringView line) const;
    float Kerning(char16_t left, char16_t right);
    using PenPositions = QVarLengthArray<qreal, 64>;
    // The pen position of each character of a cached line, and the line's width last.
    void PenX(QStringView line, PenPositions& x);
    // Pixels that may differ between line `row` showing `before` and showing `after`.
    QRect ChangedArea(QStringView before, QStringView after, int row);
    // The row's box between two pen positions, widened by the padding.
    QRect RowBox(int row, qreal left, qreal right) const;
    // Adds to area the ink of glyphs [first, end) of a cached line.
    void AddInk(QRect& area, QStringView line, const PenPositions& x, qsizetype first, qsizetype end, int row) const;

    QString m_text;
    Pending m_pending = Pending::None;

    bool m_metricsReady = false;
    QRawFont m_rawFont;
    int m_ascent = 0;
    int m_lineSpacing = 0;
    std::array<quint32, kCachedCount> m_glyphs{};
    std::array<qreal, kCachedCount> m_advances{};
    // Each glyph's ink from the pen position: [m_inkLeft, m_inkRight), empty for a blank.
    std::array<qreal, kCachedCount> m_inkLeft{};
    std::array<qreal, kCachedCount> m_inkRight{};
    std::vector<float> m_kerning;  // kCachedCount x kCachedCount, NaN until first needed
};
