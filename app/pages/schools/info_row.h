#pragma once

#include <QColor>
#include "platform/ui/material_icon.h"

#include <QString>
#include <QWidget>

class PlainLabel;

// One line of a school card's body: a small pictogram and a text of at most two lines.
class InfoRow : public QWidget {
    Q_OBJECT

public:
    InfoRow(MaterialIcon::Kind icon, const QString& text, const QColor& color, bool italic, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    bool isItalic() const { return m_italic; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_text;
    bool m_italic;
    PlainLabel* m_label;
};
