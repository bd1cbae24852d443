#pragma once

#include <QPushButton>

// The creation date as a tap target dressed like a text field: a calendar before the date,
// a drop-down arrow after it. With no date the label stands inside as a placeholder; with one
// it sits above, as the text fields' labels do.
class NouvelleEcoleDateField : public QPushButton {
    Q_OBJECT

public:
    explicit NouvelleEcoleDateField(const QString& label, QWidget* parent = nullptr);

    // Empty for no date.
    void setDateText(const QString& text);
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect boxRect() const;
    int labelHeight() const;

    QString m_label;
};
