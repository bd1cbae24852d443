#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

// One line of a context card: a pictogram, the label followed by " : ", then the value in
// semi-bold, or the placeholder when the value is empty.
class StudentInfoLine : public QWidget {
    Q_OBJECT

public:
    StudentInfoLine(const QIcon& icon, const QString& label, const QString& value, const QString& placeholder,
                    QWidget* parent = nullptr);

    QString label() const { return m_label; }
    // As shown: the placeholder for an empty value.
    QString shownValue() const { return m_shownValue; }

private:
    QString m_label;
    QString m_shownValue;
};
