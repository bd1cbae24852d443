#pragma once

#include "pages/course/periode.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;

// A form's period choice: a calendar pictogram and one entry per period; the chosen period
// shows when it is among them, else no entry.
class PeriodeSelector : public QWidget {
public:
    PeriodeSelector(const Periodes& periodes, const std::optional<QString>& choisie,
                    std::function<void(QString)> onChoisie, QWidget* parent = nullptr);

    QComboBox* box() const { return m_box; }
    // Shows that period, or no entry when none or not among them.
    void choisir(const std::optional<QString>& choisie);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QComboBox* m_box;
};
