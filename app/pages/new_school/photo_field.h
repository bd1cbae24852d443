#pragma once

#include <QByteArray>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;

// The school's picture or logo: a preview (a placeholder while there is none, with a remove
// button over a chosen one) and the button that picks it from the gallery.
class NouvelleEcolePhotoField : public QWidget {
    Q_OBJECT

public:
    explicit NouvelleEcolePhotoField(QWidget* parent = nullptr);

    QCoro::Task<void> _choisirDansGalerie();
    void _prendrePhoto();
    void _supprimerPhoto();

    // Shows the chosen picture, or the placeholder.
    void refresh();

    std::optional<QByteArray> photo() const { return m_photo; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeControls();

    std::optional<QByteArray> m_photo;
    QLabel* m_preview;
    QLabel* m_addIcon;
    QPushButton* m_remove;
};
