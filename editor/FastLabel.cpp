#include "editor/FastLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace {

// Rows of pixels that a glyph may reach above or below its line.
constexpr int kPad = 2;
// Pen positions between the sampled fractions of a pixel may reach this much further.
constexpr qreal kReachSlack = 0.25;
constexpr int kReachSamples = 8;

int FloorToInt(qreal v)
{
    const int i = int(v);
    return i - (v < i ? 1 : 0);
}

int CeilToInt(qreal v)
{
    const int i = int(v);
    return i + (v > i ? 1 : 0);
}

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
        m_layoutValid = false;
        if (m_pending != Pending::Whole) {
            m_pending = Pending::Whole;
            update();
        }
        return;
    }
    // The screen shows the current text: only the pixels of glyphs that change need painting.
    EnsureMetrics();
    const Lines before = SplitLines(m_text);
    const Lines after = SplitLines(text);
    // The new layout is built in a kept buffer: swapping saves an allocation per change.
    std::vector<PenPositions>& layout = m_nextLayout;
    layout.resize(std::size_t(after.size()));
    QRect area;
    for (int row = 0; row < std::max(before.size(), after.size()); ++row) {
        const QStringView was = row < before.size() ? before[row] : QStringView();
        const QStringView is = row < after.size() ? after[row] : QStringView();
        const bool wasCached = IsCached(was);
        PenPositions laidOut;
        const PenPositions* xWas = &laidOut;
        if (wasCached) {
            if (m_layoutValid)
                xWas = &m_layout[std::size_t(row)];
            else
                Layout(was, laidOut);
        }
        PenPositions scratch;
        PenPositions& xIs = row < after.size() ? layout[std::size_t(row)] : scratch;
        const bool isCached = IsCached(is);
        if (isCached)
            Layout(is, xIs);
        if (was == is)
            continue;
        // Glyphs of other faces may reach anywhere: such a change repaints the label whole.
        if (!wasCached || !isCached) {
            area = rect();
            continue;
        }
        area |= RowBox(row, ChangedColumns(was, *xWas, is, xIs));
    }
    m_text = text;
    m_layout.swap(layout);
    m_layoutValid = true;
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
        m_layoutValid = false;
        update();
    }
    QWidget::changeEvent(event);
}

void FastLabel::EnsureMetrics()
{
    // The reach of a glyph is measured in pixels, which change with the screen's pixel ratio.
    const qreal ratio = devicePixelRatioF();
    if (m_metricsReady && ratio == m_metricsRatio)
        return;
    m_metricsRatio = ratio;
    m_layoutValid = false;
    const QFont& f = font();
    const QFontMetricsF metrics(f);
    const QFontMetrics whole(f);
    m_rawFont = QRawFont::fromFont(f);
    m_ascent = whole.ascent();
    m_lineSpacing = whole.lineSpacing();
    for (int i = 0; i < kCachedCount; ++i) {
        const QChar c(char16_t(kFirstCached + i));
        const QList<quint32> glyph = m_rawFont.glyphIndexesForString(QString(c));
        m_glyphs[std::size_t(i)] = glyph.size() == 1 ? glyph[0] : 0;
        m_advances[std::size_t(i)] = metrics.horizontalAdvance(c);
    }
    m_reachLeft.fill(std::numeric_limits<qreal>::quiet_NaN());
    m_reachRight.fill(std::numeric_limits<qreal>::quiet_NaN());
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

void FastLabel::Layout(QStringView line, PenPositions& x)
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

void FastLabel::MeasureReach(std::size_t k)
{
    // Draw the glyph alone at several fractions of a pixel and see which columns it touches:
    // antialiasing and hinting reach past the outline, and only pixels count here.
    const int margin = 8;
    const qreal ratio = devicePixelRatioF();
    QImage scratch(CeilToInt((m_advances[k] + 3 * margin) * ratio), CeilToInt((m_lineSpacing + 2 * margin) * ratio),
                   QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    qreal left = std::numeric_limits<qreal>::max();
    qreal right = std::numeric_limits<qreal>::lowest();
    for (int sample = 0; sample < kReachSamples; ++sample) {
        const qreal pen = margin + qreal(sample) / kReachSamples;
        scratch.fill(Qt::transparent);
        {
            QPainter painter(&scratch);
            painter.setPen(Qt::black);
            QGlyphRun run;
            run.setRawFont(m_rawFont);
            const QPointF origin(0, 0);
            run.setRawData(&m_glyphs[k], &origin, 1);
            painter.drawGlyphRun(QPointF(pen, margin + m_ascent), run);
        }
        for (int y = 0; y < scratch.height(); ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
            for (int column = 0; column < scratch.width(); ++column) {
                if (qAlpha(pixels[column]) != 0) {
                    left = std::min(left, column / ratio - pen);
                    right = std::max(right, (column + 1) / ratio - pen);
                }
            }
        }
    }
    const bool blank = left > right;
    m_reachLeft[k] = blank ? 0 : left - kReachSlack;
    m_reachRight[k] = blank ? 0 : right + kReachSlack;
}

FastLabel::Span FastLabel::GlyphSpan(std::size_t k, qreal x)
{
    if (std::isnan(m_reachLeft[k]))
        MeasureReach(k);
    if (m_reachRight[k] <= m_reachLeft[k])
        return {};
    return {FloorToInt(x + m_reachLeft[k]), CeilToInt(x + m_reachRight[k])};
}

void FastLabel::AddGlyphs(Span& columns, QStringView line, const PenPositions& x, qsizetype first, qsizetype end)
{
    for (qsizetype i = first; i < end; ++i) {
        const Span glyph = GlyphSpan(std::size_t(line[i].unicode() - kFirstCached), x[i]);
        if (glyph.left >= glyph.right)
            continue;
        if (columns.left >= columns.right) {
            columns = glyph;
        } else {
            columns.left = std::min(columns.left, glyph.left);
            columns.right = std::max(columns.right, glyph.right);
        }
    }
}

FastLabel::Span FastLabel::ChangedColumns(QStringView before, const PenPositions& xBefore, QStringView after,
                                          const PenPositions& xAfter)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // Glyphs before the first change stay where they are, and so does the common tail when it
    // starts at the same place in both; every other glyph goes, or comes, or moves.
    const bool tailStays = xBefore[before.size() - suffix] == xAfter[after.size() - suffix];
    Span columns;
    AddGlyphs(columns, before, xBefore, prefix, tailStays ? before.size() - suffix : before.size());
    AddGlyphs(columns, after, xAfter, prefix, tailStays ? after.size() - suffix : after.size());
    return columns;
}

QRect FastLabel::RowBox(int row, Span columns) const
{
    if (columns.left >= columns.right)
        return {};
    return QRect(columns.left, row * m_lineSpacing - kPad, columns.right - columns.left, m_lineSpacing + 2 * kPad);
}

void FastLabel::paintEvent(QPaintEvent* event)
{
    m_pending = Pending::None;
    const QRect area = event->rect();
    QPainter painter(this);
    // Paint the background as the window beneath would, a pattern's origin included.
    const QBrush& background = palette().brush(backgroundRole());
    if (background.style() != Qt::SolidPattern)
        painter.setBrushOrigin(-mapTo(window(), QPoint(0, 0)));
    painter.fillRect(area, background);
    if (m_text.isEmpty())
        return;
    EnsureMetrics();
    painter.setPen(palette().color(QPalette::WindowText));

    // The cached lines go out in one glyph run; only glyphs whose pixels reach the area count.
    QVarLengthArray<quint32, 64> glyphs;
    QVarLengthArray<QPointF, 64> positions;
    const Lines lines = SplitLines(m_text);
    if (!m_layoutValid) {
        m_layout.assign(std::size_t(lines.size()), PenPositions());
        for (int row = 0; row < lines.size(); ++row)
            if (IsCached(lines[row]))
                Layout(lines[row], m_layout[std::size_t(row)]);
        m_layoutValid = true;
    }
    for (int row = 0; row < lines.size(); ++row) {
        const QStringView line = lines[row];
        const int top = row * m_lineSpacing - kPad;
        if (line.isEmpty() || top >= area.bottom() + 1 || top + m_lineSpacing + 2 * kPad <= area.top())
            continue;
        if (!IsCached(line)) {
            painter.drawText(QPoint(0, m_ascent + row * m_lineSpacing), line.toString());
            continue;
        }
        const PenPositions& x = m_layout[std::size_t(row)];
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto k = std::size_t(line[i].unicode() - kFirstCached);
            const Span glyph = GlyphSpan(k, x[i]);
            if (glyph.left < glyph.right && glyph.right > area.left() && glyph.left <= area.right()) {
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
