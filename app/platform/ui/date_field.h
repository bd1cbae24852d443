#pragma once

#include <QPushButton>

// A date as a tap target dressed like a text field: its label above, the shown date inside,
// a calendar beside it. A tap emits tapped(); choosing the date is left to the screen.
class DateField : public QPushButton {
    Q_OBJECT

public:
    enum class Look {
        // The wizard's: an outlined box, a calendar before the date and an arrow after it; with no
        // date the label stands inside as a placeholder, with one it sits above.
        floating,
        // The lesson and evaluation forms': a filled box under a label band; the placeholder text
        // is shown in a lighter colour.
        banded,
        // The pupil form's: a filled box in the form's button style, a calendar at the right.
        boxed,
    };

    DateField(const QString& label, Look look, QWidget* parent = nullptr);

    // Empty shows the placeholder text (or, in the floating look, the label).
    void setShownText(const QString& text);
    QString shownText() const;
    void setPlaceholderText(const QString& text);
    QString label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int labelBand() const;
    QSize labelSize() const;
    int boxHeight() const;
    QRect boxRect() const;
    void paintLabel(QPainter& painter) const;
    void paintOutlinedBox(QPainter& painter) const;
    void paintStyledBox(QPainter& painter);

    QString m_label;
    Look m_look;
    QString m_placeholder;
};
