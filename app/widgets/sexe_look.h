#pragma once

#include <QColor>
#include <QString>

// How a pupil's sex shows, wherever a screen shows it: its word and the colours of each place
// that wears them. A girl, as SexeEleve reads the stored text, takes the pink shades; anyone
// else the blue ones.
class SexeLook {
public:
    struct AvatarColors {
        QColor background;
        QColor initials;
    };

    static SexeLook of(const QString& sexe);

    // "Fille" or "Garçon".
    QString label() const;
    // The pill of the pupil card.
    QColor cardColor() const;
    // The chip of the record's header.
    QColor headerColor() const;
    // The round picture's placeholder.
    AvatarColors avatarColors() const;

private:
    explicit SexeLook(bool fille) : m_fille(fille) {}

    bool m_fille;
};
