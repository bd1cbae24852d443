/*
 * Turns the stored text into one flag, from which the word and the colours are chosen, so they
 * agree for a given pupil.
 */
#include "widgets/sexe_look.h"

#include "models/sexe_eleve.h"

SexeLook SexeLook::of(const QString& sexe)
{
    return SexeLook(SexeEleve::estFille(sexe));
}

QString SexeLook::label() const
{
    return m_fille ? QStringLiteral("Fille") : QStringLiteral("Garçon");
}

QColor SexeLook::cardColor() const
{
    return m_fille ? QColor(0xEC, 0x40, 0x7A) : QColor(0x42, 0xA5, 0xF5);
}

// The pink is the card's, but the blue is a darker one.
QColor SexeLook::headerColor() const
{
    return m_fille ? QColor(0xEC, 0x40, 0x7A) : QColor(0x21, 0x96, 0xF3);
}

SexeLook::AvatarColors SexeLook::avatarColors() const
{
    if (m_fille)
        return {QColor(0xF8, 0xBB, 0xD0), QColor(0xC2, 0x18, 0x5B)};
    return {QColor(0xBB, 0xDE, 0xFB), QColor(0x19, 0x76, 0xD2)};
}
