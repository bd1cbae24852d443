#pragma once

#include "models/cours_item.h"
#include "models/lecon_item.h"
#include "pages/course/periode.h"
#include "platform/ui/loaded_form.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class DateFieldButton;
class MediaSlot;
class PeriodeSelector;
class QBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TextFormField;

// Creates or changes a lesson: title, date, summary, content, period and up to five media.
// It writes nothing itself: the checked lesson goes to its save action, which the form
// awaits with its save button disabled; the button comes back only when the save failed.
class NouvelleLeconPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int twoColumnsWidth = 760;
    static constexpr int slotCount = 5;
    enum class _MediaAction { gallery, file };

    // Which parts of the lesson the user changed against what the form showed when it opened,
    // or the store's since then; all of them for a new lesson. A text changed is given trimmed
    // ("" when cleared), none when left alone.
    struct Modifications {
        std::optional<QString> titre;
        std::optional<QString> resume;
        std::optional<QString> contennu;
        bool date = true;
        bool periode = true;
        bool medias = true;
    };
    using Enregistrement = std::function<QCoro::Task<bool>(LeconItem, Modifications)>;

    NouvelleLeconPage(std::optional<LeconItem> lecon, CoursItem cours, std::optional<QString> periodeUuid,
                      std::optional<QString> periodeNom, Periodes periodes, bool integre, std::function<void()> onAnnuler,
                      Enregistrement onEnregistre, QWidget* parent = nullptr);

    // The lesson as the store holds it now: what the user left alone shows it, and a save then
    // keeps it; typed fields, a chosen date or period and picked media keep what was given.
    void suivre(const LeconItem& lecon);

    QCoro::Task<void> _enregistrer();
    QCoro::Task<void> _choisirMedia(int numero, _MediaAction action);
    void _supprimerMedia(int numero);
    std::optional<QString> _periodeNom(const std::optional<QString>& periodeUuid) const;
    QString _dateDisplay() const;
    QString _dateForStorage() const;
    bool _isEdit() const { return m_lecon.has_value(); }

    const std::array<std::optional<QString>, slotCount>& medias() const { return m_medias; }
    std::optional<QString> periodeUuid() const { return m_periodeUuid; }
    std::optional<QDate> date() const { return m_date; }
    bool isEnregistrement() const { return m_enregistrement; }
    bool isTwoColumns() const;
    TextFormField* titreField() const { return m_titre; }
    QPlainTextEdit* resumeEdit() const { return m_resume; }
    QPlainTextEdit* contenuEdit() const { return m_contennu; }
    DateFieldButton* dateField() const { return m_dateField; }
    QList<MediaSlot*> slotWidgets() const { return m_slots; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QWidget* contextLine() const { return m_contextLine; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContextLine();
    QWidget* buildPanel();
    QWidget* buildFieldsColumn();
    QWidget* buildMediaColumn();
    void placeColumns();
    void refreshSlots();
    void refreshSaving();
    void retenirChargement();
    // The five slots as one text, an empty slot as an empty line.
    QString texteMedias() const;
    static QString texteMedias(const QStringList& medias);

    std::optional<LeconItem> m_lecon;
    CoursItem m_cours;
    std::optional<QString> m_periodeNomArgument;
    Periodes m_periodes;
    std::function<void()> m_onAnnuler;
    Enregistrement m_onEnregistre;

    std::optional<QDate> m_date;
    std::optional<QString> m_periodeUuid;
    std::array<std::optional<QString>, slotCount> m_medias;
    bool m_enregistrement = false;
    enum Champ { champTitre, champResume, champContenu, champDate, champPeriode, champMedias };
    LoadedForm m_charge;

    TextFormField* m_titre = nullptr;
    QPlainTextEdit* m_resume = nullptr;
    QPlainTextEdit* m_contennu = nullptr;
    DateFieldButton* m_dateField = nullptr;
    QList<MediaSlot*> m_slots;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QWidget* m_contextLine = nullptr;
    PeriodeSelector* m_periodeSelector = nullptr;
    QWidget* m_panel = nullptr;
    QBoxLayout* m_columns = nullptr;
    QScrollArea* m_scroll = nullptr;
};
