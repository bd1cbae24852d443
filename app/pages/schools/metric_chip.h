#pragma once

#include "platform/ui/material_icon.h"

#include <QColor>
#include <QString>
#include <QWidget>

// One counter of the schools header: icon, number in bold, label; a highlighted one is orange.
class MetricChip : public QWidget {
    Q_OBJECT

public:
    MetricChip(MaterialIcon::Kind icon, const QString& label, const QString& value, bool highlight, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }
    bool isHighlighted() const { return m_highlight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QString m_label;
    QString m_value;
    bool m_highlight;
};
