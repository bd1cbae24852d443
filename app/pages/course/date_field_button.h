#pragma once

#include <QDate>
#include <QPushButton>

#include <functional>
#include <optional>

// A date as a tap target dressed like a text field: its label above, a calendar before the
// date, "Choisir une date" in the placeholder colour while there is none. A tap opens the
// date picker between 1 January 2000 and 1 January 2100; dismissing it keeps the date.
class DateFieldButton : public QPushButton {
    Q_OBJECT

public:
    explicit DateFieldButton(const QString& label, QWidget* parent = nullptr);

    std::optional<QDate> date() const { return m_date; }
    void setDate(std::optional<QDate> date);
    QString label() const { return m_label; }
    QString shownText() const;

    // Chooses the date; the default opens the calendar dialog. Tests answer themselves.
    using Chooser = std::function<std::optional<QDate>(QWidget* parent, QDate first, QDate last, QDate initial)>;
    static void setChooser(Chooser chooser);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void dateChosen(QDate date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();

    QString m_label;
    std::optional<QDate> m_date;
};
