#include "editor/FastLabel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QVarLengthArray>
#include <QtMath>

#include "editor/DeviceFont.h"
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
    // A text not made yet differs from any: it was not compared when it was set.
    if (!DropPendingText() && text == m_text)
        return;
    // Hidden (lblTime gets 672 texts a redraw) or due a rebuild anyway: drawing waits for the paint.
    if (m_stale || !isVisible() || devicePixelRatioF() != m_dpr) {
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
        const int clearTo = IsPrintableAscii(was) ? qRound(Advance(was, was.size())) : m_image.width();
        changed |= DrawLine(int(row), is, from, clearTo);
    }
    m_text = text;
    update(LogicalRect(changed));
    TellScreenReader();
}

void FastLabel::setFittedLines(int lines, const QString& sample)
{
    m_fittedLines = lines;
    m_fittedSample = sample;
    m_glyphsReady = false;
    m_stale = true;
    update();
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
    bool changed = DropPendingText() || m_text.size() != text.size();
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

void FastLabel::setTextLater(QString (*make)(double), double value)
{
    if (!m_stale && isVisible()) {
        setText(make(value));
        return;
    }
    m_make = make;
    m_makeValue = value;
    m_stale = true;
    if (isVisible())
        update();
    TellScreenReader();
}

void FastLabel::MakePendingText() const
{
    m_text = std::exchange(m_make, nullptr)(m_makeValue);
}

bool FastLabel::DropPendingText()
{
    if (!m_make)
        return false;
    m_make = nullptr;
    return true;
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
    if (m_stale || devicePixelRatioF() != m_dpr)
        Rebuild();
    QPainter painter(this);
    // The image holds device pixels: the part under the event's rectangle, put back pixel for pixel.
    const QRect source =
        QRectF(QRectF(event->rect()).topLeft() * m_dpr, QSizeF(event->rect().size()) * m_dpr).toAlignedRect()
        & m_image.rect();
    painter.drawImage(QRectF(QPointF(source.topLeft()) / m_dpr, QSizeF(source.size()) / m_dpr), m_image, source);
}

void FastLabel::resizeEvent(QResizeEvent* event)
{
    m_stale = true;
    if (m_fittedLines > 0)
        m_glyphsReady = false;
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
    // Everything in device pixels: the font at the device's size (see DeviceFont), so its
    // advances are those of the glyphs drawn.
    m_deviceFont = m_dpr == 1 ? font() : DeviceFont(font(), m_dpr, logicalDpiY());
    if (m_fittedLines > 0) {
        // Shrunk a pixel at a time until the lines stand whole in the label: the last one's
        // baseline, and the ink of the characters it is fitted for below it (round digits' feet
        // dip under it when antialiased), lie inside.
        const int room = qFloor(height() * m_dpr);
        const auto fits = [this, room](const QFontMetricsF& metrics) {
            const int below = std::max(0, qCeil(metrics.tightBoundingRect(m_fittedSample).bottom()));
            return qRound(metrics.lineSpacing()) * (m_fittedLines - 1) + qRound(metrics.ascent()) + below <= room;
        };
        if (m_deviceFont.pixelSize() <= 0)
            m_deviceFont = DeviceFont(m_deviceFont, 1, logicalDpiY());
        while (m_deviceFont.pixelSize() > 1 && !fits(QFontMetricsF(m_deviceFont)))
            m_deviceFont.setPixelSize(m_deviceFont.pixelSize() - 1);
    }
    const QFontMetricsF metrics(m_deviceFont);
    m_ascent = qRound(metrics.ascent());
    m_lineSpacing = std::max(1, qRound(metrics.lineSpacing()));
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
    const qreal advance = std::max(qreal(0), QFontMetricsF(m_deviceFont).horizontalAdvance(text));
    m_advances[i] = advance;
    const int width = qCeil(advance);
    if (width == 0)
        return i;
    QImage& glyph = m_glyphs[i];
    glyph = QImage(width, m_lineSpacing, QImage::Format_RGB32);
    glyph.fill(m_background);
    QPainter painter(&glyph);
    painter.setFont(m_deviceFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(0, m_ascent), text);
    return i;
}

void FastLabel::Rebuild()
{
    const qreal dpr = devicePixelRatioF();
    if (dpr != m_dpr) {
        m_dpr = dpr;
        m_glyphsReady = false;
    }
    if (!m_glyphsReady)
        PrepareGlyphs();
    // At 125 % or 150 % a logical-sized image would be scaled up on the way to the screen, blurring
    // the glyphs and spacing them unevenly; this one has a pixel for every device pixel.
    m_image = QImage(qCeil(width() * m_dpr), qCeil(height() * m_dpr), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(m_dpr);
    m_image.fill(m_background);
    const auto lines = SplitLines(text());
    for (qsizetype row = 0; row < lines.size(); ++row)
        DrawLine(int(row), lines[row], 0, 0);
    m_stale = false;
}

QRect FastLabel::LogicalRect(const QRect& device) const
{
    if (m_dpr == 1)
        return device;
    return QRectF(QPointF(device.topLeft()) / m_dpr, QSizeF(device.size()) / m_dpr).toAlignedRect();
}

bool FastLabel::IsPrintableAscii(QStringView line)
{
    return std::all_of(line.begin(), line.end(),
                       [](QChar c) { return c.unicode() >= kFirstGlyph && c.unicode() <= kLastGlyph; });
}

qreal FastLabel::Advance(QStringView line, qsizetype count)
{
    qreal advance = 0;
    for (qsizetype i = 0; i < count; ++i)
        advance += m_advances[Glyph(line[i])];
    return advance;
}

QRect FastLabel::DrawLine(int row, QStringView line, qsizetype from, int clearTo)
{
    const int top = row * m_lineSpacing;
    const bool ascii = IsPrintableAscii(line);
    // drawText may put pixels anywhere along its line: such a line is cleared and drawn whole.
    qreal pen = ascii ? Advance(line, from) : 0;
    int x = qRound(pen);
    const int right = ascii ? std::max(clearTo, qRound(Advance(line, line.size()))) : m_image.width();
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
        // In device pixels, as the glyphs are.
        painter.scale(1 / m_dpr, 1 / m_dpr);
        painter.setClipRect(band);
        painter.setFont(m_deviceFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPoint(0, top + m_ascent), line.toString());
        return band;
    }
    // Each glyph is a block of opaque rows, copied as they are into its cell: from the pen's
    // position to the next one's, each rounded to a whole device pixel, so rounding never adds up
    // along a line (advances are fractional, 5.6 pixels at 150 % say).
    for (qsizetype i = from; i < line.size() && x <= band.right(); ++i) {
        const std::size_t g = Glyph(line[i]);
        const QImage& glyph = m_glyphs[g];
        pen += m_advances[g];
        const int next = qRound(pen);
        const QRect to = QRect(x, top, std::min(next - x, glyph.width()), glyph.height()) & band;
        if (!to.isEmpty()) {
            const qsizetype glyphStride = glyph.bytesPerLine() / qsizetype(sizeof(QRgb));
            const QRgb* source = reinterpret_cast<const QRgb*>(glyph.constBits()) + (to.left() - x);
            for (int y = to.top(); y <= to.bottom(); ++y)
                std::memcpy(pixels + y * stride + to.left(), source + (y - top) * glyphStride,
                            std::size_t(to.width()) * sizeof(QRgb));
        }
        x = next;
    }
    return band;
}
