#pragma once

#include <QString>
#include <QWidget>

// A label whose text changes often: setting the text only stores it and schedules a repaint,
// with none of QLabel's layout work. Lines are split at line feeds (a CR before one is dropped).
class FastLabel : public QWidget {
    Q_OBJECT

public:
    explicit FastLabel(QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Stores the text; repaints later, and only when it changed.
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
