#pragma once

#include <array>

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringView>
#include <QWidget>

// A label whose text changes often. Its pixels live in an image of its own size: setting the text
// redraws there only the characters from each line's first change on and repaints just those
// pixels, with none of QLabel's layout work. Lines are split at line feeds (a CR before one is
// dropped). Printable ASCII is copied from glyphs rendered once per font, palette and device pixel
// ratio, each set at its pen position rounded to a whole device pixel; a line with any other character is drawn by
// drawText. The image, the glyphs and every measure below are in device pixels.
class FastLabel : public QWidget {
    Q_OBJECT

public:
    // An empty label.
    explicit FastLabel(QWidget* parent = nullptr);

    // The text last set.
    const QString& text() const
    {
        if (m_make)
            MakePendingText();
        return m_text;
    }
    // Stores the text and redraws what changed of it.
    void setText(const QString& text);
    // The same for Latin-1 text; while the label is hidden the text is stored in place, with no
    // string made per call (the redraw sets the hidden time label 672 times).
    void setText(QLatin1String text);
    // Draws with the largest size up to the font's at which `lines` lines of the characters in
    // `sample` stand whole in the label's height at the screen's scale (0: the font's size always).
    void setFittedLines(int lines, const QString& sample);
    // Sets the text that make(value) returns, made only once something needs it: text() or a
    // screen reader reading it, or a paint. While the label is shown it is made at once. The redraw
    // sets the hidden time label 672 times, and nothing reads more than the last of them; a plain
    // function and its argument are two stores, where a closure would be built and freed each time.
    void setTextLater(QString (*make)(double), double value);
    // The font the text is drawn in, at the device's size and fitted (after the first paint).
    const QFont& drawingFont() const { return m_deviceFont; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr char16_t kFirstGlyph = 0x20;
    static constexpr char16_t kLastGlyph = 0x7E;
    static constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

    // Takes the font's metrics and the palette's colours, and forgets the glyphs made so far.
    void PrepareGlyphs();
    // Index of a printable ASCII character's glyph, made the first time it is asked for: a label
    // uses a dozen characters or so, and an empty one (lbl_pos at start-up) none.
    std::size_t Glyph(QChar c);
    // Makes the text set by setTextLater into m_text.
    void MakePendingText() const;
    // Forgets a text set by setTextLater and not made yet; true if there was one.
    bool DropPendingText();
    // Sends the new text to assistive technology.
    void TellScreenReader();
    // Draws the whole text into a fresh image.
    void Rebuild();
    static bool IsPrintableAscii(QStringView line);
    // Advance of the first `count` characters of a printable ASCII line, in device pixels.
    qreal Advance(QStringView line, qsizetype count);
    // Redraws line `row` from character `from` on, clearing at least up to column `clearTo`;
    // returns the pixels that may have changed.
    QRect DrawLine(int row, QStringView line, qsizetype from, int clearTo);
    // The widget's rectangle that covers a rectangle of the image.
    QRect LogicalRect(const QRect& device) const;

    // Made by m_make from m_makeValue when that is set: text() is const.
    mutable QString m_text;
    mutable QString (*m_make)(double) = nullptr;
    double m_makeValue = 0;
    QImage m_image;
    // The image does not show m_text (or does not exist): the next paint rebuilds it.
    bool m_stale = true;
    bool m_glyphsReady = false;
    QRgb m_background = 0;
    // The device pixel ratio the image and the glyphs were made for.
    qreal m_dpr = 1;
    int m_fittedLines = 0;
    QString m_fittedSample;
    // What draws the glyphs on the image: the font at the device's size, fitted.
    QFont m_deviceFont;
    int m_ascent = 0;
    int m_lineSpacing = 1;
    std::array<QImage, kGlyphCount> m_glyphs;
    // In device pixels, -1 for a glyph not made yet.
    std::array<qreal, kGlyphCount> m_advances{};
};
