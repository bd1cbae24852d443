#pragma once

#include <QPushButton>

// A read-only field dressed like the text fields: its label above, the shown date inside and a
// calendar at the right. A click runs the date choice.
class NouvelEleveDateField : public QWidget {
    Q_OBJECT

public:
    NouvelEleveDateField(const QString& label, QWidget* parent = nullptr);

    void setShownText(const QString& text);
    QString shownText() const;
    QString label() const { return m_label; }
    QPushButton* box() const { return m_box; }

Q_SIGNALS:
    void tapped();

private:
    QString m_label;
    QPushButton* m_box;
};
