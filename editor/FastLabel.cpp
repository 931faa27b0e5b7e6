#include "editor/FastLabel.h"

#include <algorithm>
#include <cstring>

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>

#include "editor/FastLabelAccessible.h"

namespace {

// The lines of a text, each without the CR of a CRLF.
QVarLengthArray<QStringView, 4> SplitLines(const QString& text)
{
    QVarLengthArray<QStringView, 4> lines;
    const QStringView all(text);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        QStringView line = all.mid(start, (end < 0 ? all.size() : end) - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(line);
        if (end < 0)
            return lines;
        start = end + 1;
    }
}

} // namespace

FastLabel::FastLabel(QWidget* parent) : QWidget(parent)
{
    // Every pixel comes from the image, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FastLabelAccessible::Install();
}

void FastLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Hidden (lblTime gets 672 texts a redraw) or due a rebuild anyway: drawing waits for the paint.
    if (m_stale || !isVisible()) {
        m_text = text;
        m_stale = true;
        // Qt ignores an update of a hidden widget, but only after a few calls: 672 a redraw.
        if (isVisible())
            update();
        TellScreenReader();
        return;
    }
    const auto before = SplitLines(m_text);
    const auto after = SplitLines(text);
    QRect changed;
    for (qsizetype row = 0; row < std::max(before.size(), after.size()); ++row) {
        const QStringView was = row < before.size() ? before[row] : QStringView();
        const QStringView is = row < after.size() ? after[row] : QStringView();
        if (was == is)
            continue;
        // Glyph cells never overlap, so the characters before the first difference keep their pixels.
        qsizetype from = 0;
        if (IsPrintableAscii(was) && IsPrintableAscii(is))
            from = std::mismatch(was.begin(), was.begin() + std::min(was.size(), is.size()), is.begin()).first
                   - was.begin();
        const int clearTo = IsPrintableAscii(was) ? Width(was, was.size()) : m_image.width();
        changed |= DrawLine(int(row), is, from, clearTo);
    }
    m_text = text;
    update(changed);
    TellScreenReader();
}

void FastLabel::setText(QLatin1String text)
{
    if (!m_stale && isVisible()) {
        setText(QString(text));
        return;
    }
    // One pass that copies and compares: the redraw's texts differ from the last one only in
    // their last digits. resize() keeps the buffer when it is big enough and not shared with a
    // copy of text().
    bool changed = m_text.size() != text.size();
    if (changed)
        m_text.resize(text.size());
    QChar* to = m_text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c{QLatin1Char(text[i])};
        if (to[i] != c) {
            to[i] = c;
            changed = true;
        }
    }
    if (!changed)
        return;
    m_stale = true;
    if (isVisible())
        update();
    TellScreenReader();
}

void FastLabel::TellScreenReader()
{
    // As a QLabel does, but only while assistive technology listens: Qt would otherwise still
    // look up the label's interface for every event, and lblTime gets 672 texts a redraw.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void FastLabel::paintEvent(QPaintEvent* event)
{
    if (m_stale)
        Rebuild();
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), m_image, event->rect());
}

void FastLabel::resizeEvent(QResizeEvent* event)
{
    m_stale = true;
    QWidget::resizeEvent(event);
}

void FastLabel::changeEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FontChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) {
        m_glyphsReady = false;
        m_stale = true;
        update();
    }
    QWidget::changeEvent(event);
}

void FastLabel::PrepareGlyphs()
{
    const QFontMetrics metrics(font());
    m_ascent = metrics.ascent();
    m_lineSpacing = std::max(1, metrics.lineSpacing());
    // What QLabel shows: the window's background under the window's text colour.
    m_background = palette().color(QPalette::Window).rgb();
    m_advances.fill(-1);
    for (QImage& glyph : m_glyphs)
        glyph = QImage();
    m_glyphsReady = true;
}

std::size_t FastLabel::Glyph(QChar c)
{
    const auto i = std::size_t(c.unicode() - kFirstGlyph);
    if (m_advances[i] >= 0)
        return i;
    const QString text(c);
    const int advance = std::max(0, qRound(QFontMetricsF(font()).horizontalAdvance(text)));
    m_advances[i] = advance;
    if (advance == 0)
        return i;
    QImage& glyph = m_glyphs[i];
    glyph = QImage(advance, m_lineSpacing, QImage::Format_RGB32);
    glyph.fill(m_background);
    QPainter painter(&glyph);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(0, m_ascent), text);
    return i;
}

void FastLabel::Rebuild()
{
    if (!m_glyphsReady)
        PrepareGlyphs();
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(m_background);
    const auto lines = SplitLines(m_text);
    for (qsizetype row = 0; row < lines.size(); ++row)
        DrawLine(int(row), lines[row], 0, 0);
    m_stale = false;
}

bool FastLabel::IsPrintableAscii(QStringView line)
{
    return std::all_of(line.begin(), line.end(),
                       [](QChar c) { return c.unicode() >= kFirstGlyph && c.unicode() <= kLastGlyph; });
}

int FastLabel::Width(QStringView line, qsizetype count)
{
    int width = 0;
    for (qsizetype i = 0; i < count; ++i)
        width += m_advances[Glyph(line[i])];
    return width;
}

QRect FastLabel::DrawLine(int row, QStringView line, qsizetype from, int clearTo)
{
    const int top = row * m_lineSpacing;
    const bool ascii = IsPrintableAscii(line);
    // drawText may put pixels anywhere along its line: such a line is cleared and drawn whole.
    int x = ascii ? Width(line, from) : 0;
    const int right = ascii ? std::max(clearTo, Width(line, line.size())) : m_image.width();
    const QRect band = QRect(x, top, right - x, m_lineSpacing) & m_image.rect();
    if (band.isEmpty())
        return {};
    // Raw rows: scanLine() checks for sharing on every call, which costs more than the copying.
    const qsizetype stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    QRgb* const pixels = reinterpret_cast<QRgb*>(m_image.bits());
    for (int y = band.top(); y <= band.bottom(); ++y)
        std::fill_n(pixels + y * stride + band.left(), band.width(), m_background);
    if (!ascii) {
        QPainter painter(&m_image);
        painter.setClipRect(band);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPoint(0, top + m_ascent), line.toString());
        return band;
    }
    // Each glyph is a block of opaque rows, copied as they are.
    for (qsizetype i = from; i < line.size() && x <= band.right(); ++i) {
        const QImage& glyph = m_glyphs[Glyph(line[i])];
        const QRect to = QRect(QPoint(x, top), glyph.size()) & band;
        if (!to.isEmpty()) {
            const qsizetype glyphStride = glyph.bytesPerLine() / qsizetype(sizeof(QRgb));
            const QRgb* source = reinterpret_cast<const QRgb*>(glyph.constBits()) + (to.left() - x);
            for (int y = to.top(); y <= to.bottom(); ++y)
                std::memcpy(pixels + y * stride + to.left(), source + (y - top) * glyphStride,
                            std::size_t(to.width()) * sizeof(QRgb));
        }
        x += glyph.width();
    }
    return band;
}
