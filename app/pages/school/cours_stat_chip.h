#pragma once

#include <QIcon>
#include <QWidget>

// A small rounded figure of a course card: a pictogram and a short text on a light tint.
class CoursStatChip : public QWidget {
    Q_OBJECT

public:
    CoursStatChip(const QIcon& icon, QString text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;

    QIcon m_icon;
    QString m_text;
};
