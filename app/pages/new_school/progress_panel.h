#pragma once

#include "pages/new_school/progress.h"

#include <QScrollArea>

class QLabel;

// The wide layout's left panel: the school being registered, the three steps and the summary.
class NouvelleEcoleProgressPanel : public QScrollArea {
    Q_OBJECT

public:
    explicit NouvelleEcoleProgressPanel(const NouvelleEcoleProgress& progress, QWidget* parent = nullptr);

    // The school's name and acronym as typed so far (trimmed), or what stands for them.
    void showNames(const QString& nom, const QString& sigle);

private:
    QLabel* m_nom = nullptr;
    QLabel* m_sigle = nullptr;
};
