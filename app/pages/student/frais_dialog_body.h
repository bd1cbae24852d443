#pragma once

#include <QString>

#include <functional>

class PlainLabel;
class QDialog;
class QVBoxLayout;
class QWidget;

// The body both entries for one fee share (a payment, a reduction): the title, the fee's name
// and the fields in a scroll area, then the "Annuler" / "Enregistrer" row.
class FraisDialogBody {
public:
    // Lays out `dialog` down to the fee's name; the dialog's own fields then go into fields().
    FraisDialogBody(QDialog* dialog, const QString& titre, const QString& nomFrais, int espacement);

    PlainLabel* title() const { return m_title; }
    QWidget* content() const { return m_content; }
    QVBoxLayout* fields() const { return m_fields; }

    // Puts the fields in their scroll area, as tall as they are (beyond `hauteurMax` only as far
    // as the window allows), and adds the buttons: "Annuler" rejects the dialog, "Enregistrer" calls `enregistrer`.
    void terminer(int hauteurMax, std::function<void()> enregistrer);

private:
    QDialog* m_dialog;
    QVBoxLayout* m_column;
    PlainLabel* m_title;
    QWidget* m_content;
    QVBoxLayout* m_fields;
};
