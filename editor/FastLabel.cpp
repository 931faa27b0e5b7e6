#include "editor/FastLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Pixels that antialiasing and pixel snapping may add around a glyph's ink.
constexpr int kPad = 2;

// The lines of a text, each without the CR of a CRLF.
QVarLengthArray<QStringView, 4> Lines(const QString& text)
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
    // The label fills its own background, so a change repaints nothing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FastLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    // One pending repaint is enough however often the text changes before it comes: asking the
    // window again would cost more than storing the text (a redraw writes lblTime 672 times).
    if (m_pending != Pending::None || !isVisible()) {
        m_text = text;
        if (m_pending != Pending::Whole) {
            m_pending = Pending::Whole;
            update();
        }
        return;
    }
    // The screen shows the current text: only the characters that change need painting.
    EnsureMetrics();
    const auto before = Lines(m_text);
    const auto after = Lines(text);
    QRect area;
    for (int row = 0; row < std::max(before.size(), after.size()); ++row)
        area |= ChangedArea(row < before.size() ? before[row] : QStringView(),
                            row < after.size() ? after[row] : QStringView(), row);
    m_text = text;
    m_pending = Pending::Part;
    update(area);
}

void FastLabel::hideEvent(QHideEvent* event)
{
    // A hidden widget drops its pending repaint; showing it paints it whole.
    m_pending = Pending::None;
    QWidget::hideEvent(event);
}

void FastLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_metricsReady = false;
        update();
    }
    QWidget::changeEvent(event);
}

void FastLabel::EnsureMetrics()
{
    if (m_metricsReady)
        return;
    const QFont& f = font();
    const QFontMetricsF metrics(f);
    const QFontMetrics whole(f);
    m_rawFont = QRawFont::fromFont(f);
    m_ascent = whole.ascent();
    m_lineSpacing = whole.lineSpacing();
    for (int i = 0; i < kCachedCount; ++i) {
        const QChar c(char16_t(kFirstCached + i));
        const QList<quint32> glyph = m_rawFont.glyphIndexesForString(QString(c));
        const auto k = std::size_t(i);
        m_glyphs[k] = glyph.size() == 1 ? glyph[0] : 0;
        m_advances[k] = metrics.horizontalAdvance(c);
        m_inkLeft[k] = metrics.leftBearing(c);
        m_inkRight[k] = m_advances[k] - metrics.rightBearing(c);
    }
    m_kerning.assign(std::size_t(kCachedCount) * kCachedCount, std::numeric_limits<float>::quiet_NaN());
    m_metricsReady = true;
}

bool FastLabel::IsCached(QStringView line) const
{
    return std::all_of(line.begin(), line.end(), [this](QChar c) {
        return c.unicode() >= kFirstCached && c.unicode() <= kLastCached && m_glyphs[c.unicode() - kFirstCached] != 0;
    });
}

float FastLabel::Kerning(char16_t left, char16_t right)
{
    float& kern = m_kerning[std::size_t(left - kFirstCached) * kCachedCount + (right - kFirstCached)];
    if (std::isnan(kern)) {
        // What shaping the pair adds to the two advances, learnt once per pair.
        const QFontMetricsF metrics(font());
        const QChar pair[2] = {QChar(left), QChar(right)};
        kern = float(metrics.horizontalAdvance(QString(pair, 2)) - m_advances[left - kFirstCached]
                     - m_advances[right - kFirstCached]);
    }
    return kern;
}

void FastLabel::PenX(QStringView line, PenPositions& x)
{
    x.resize(line.size() + 1);
    qreal pen = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        x[i] = pen;
        const char16_t c = line[i].unicode();
        pen += m_advances[c - kFirstCached];
        if (i + 1 < line.size())
            pen += Kerning(c, line[i + 1].unicode());
    }
    x[line.size()] = pen;
}

QRect FastLabel::RowBox(int row, qreal left, qreal right) const
{
    const int top = row * m_lineSpacing - kPad;
    const int x0 = int(std::floor(left)) - kPad;
    const int x1 = int(std::ceil(right)) + kPad;
    return QRect(x0, top, x1 - x0, m_lineSpacing + 2 * kPad) & rect();
}

void FastLabel::AddInk(QRect& area, QStringView line, const PenPositions& x, qsizetype first, qsizetype end,
                       int row) const
{
    for (qsizetype i = first; i < end; ++i) {
        const auto k = std::size_t(line[i].unicode() - kFirstCached);
        if (m_inkRight[k] > m_inkLeft[k])
            area |= RowBox(row, x[i] + m_inkLeft[k], x[i] + m_inkRight[k]);
    }
}

QRect FastLabel::ChangedArea(QStringView before, QStringView after, int row)
{
    if (before == after)
        return {};
    // Glyphs of other faces may reach anywhere: such a change repaints the label whole.
    if (!IsCached(before) || !IsCached(after))
        return rect();
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    PenPositions xBefore;
    PenPositions xAfter;
    PenX(before, xBefore);
    PenX(after, xAfter);
    // Glyphs before the first change stay where they are, and so does the common tail when it
    // starts at the same place in both; every other glyph goes, or comes, or moves.
    const bool tailStays = xBefore[before.size() - suffix] == xAfter[after.size() - suffix];
    QRect area;
    AddInk(area, before, xBefore, prefix, tailStays ? before.size() - suffix : before.size(), row);
    AddInk(area, after, xAfter, prefix, tailStays ? after.size() - suffix : after.size(), row);
    return area;
}

void FastLabel::paintEvent(QPaintEvent* event)
{
    m_pending = Pending::None;
    const QRect area = event->rect();
    QPainter painter(this);
    // Paint the background as the window beneath would, pattern origin included.
    painter.setBrushOrigin(-mapTo(window(), QPoint(0, 0)));
    painter.fillRect(area, palette().brush(backgroundRole()));
    if (m_text.isEmpty())
        return;
    EnsureMetrics();
    painter.setPen(palette().color(QPalette::WindowText));

    // The cached lines go out in one glyph run; only glyphs whose ink reaches the area count.
    QVarLengthArray<quint32, 64> glyphs;
    QVarLengthArray<QPointF, 64> positions;
    PenPositions x;
    const auto lines = Lines(m_text);
    for (int row = 0; row < lines.size(); ++row) {
        const QStringView line = lines[row];
        if (line.isEmpty() || !RowBox(row, 0, width()).intersects(area))
            continue;
        if (!IsCached(line)) {
            painter.drawText(QPoint(0, m_ascent + row * m_lineSpacing), line.toString());
            continue;
        }
        PenX(line, x);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto k = std::size_t(line[i].unicode() - kFirstCached);
            if (m_inkRight[k] > m_inkLeft[k] && RowBox(row, x[i] + m_inkLeft[k], x[i] + m_inkRight[k]).intersects(area)) {
                glyphs.append(m_glyphs[k]);
                positions.append(QPointF(x[i], row * m_lineSpacing));
            }
        }
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setRawData(glyphs.constData(), positions.constData(), int(glyphs.size()));
    painter.drawGlyphRun(QPointF(0, m_ascent), run);
}
