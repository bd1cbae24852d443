#pragma once

#include <QFrame>

// The wide layout's "Configuration" box: numbers of sections, classes and rooms.
class NouvelleEcoleSummaryCard : public QFrame {
    Q_OBJECT

public:
    NouvelleEcoleSummaryCard(int sections, int classes, int salles, QWidget* parent = nullptr);

    // The value shown against a label, for tests.
    QString valueOf(const QString& label) const;
};
