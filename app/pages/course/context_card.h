#pragma once

#include <QPixmap>
#include <QWidget>

#include <optional>

// A banner of a form's context line: a pictogram, an optional small label, a value and an
// optional further line.
class ContextCard : public QWidget {
public:
    ContextCard(const QPixmap& icon, const QString& label, const QString& value, const std::optional<QString>& third,
                QWidget* parent = nullptr);

    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
};
