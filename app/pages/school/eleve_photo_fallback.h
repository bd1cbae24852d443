#pragma once

#include <QColor>
#include <QWidget>

// The initials of a student without a picture, centred on the light colour of the sex's pair.
class ElevePhotoFallback : public QWidget {
    Q_OBJECT

public:
    ElevePhotoFallback(QString initiales, QColor fond, QColor texte, QWidget* parent = nullptr);

    const QString& initiales() const { return m_initiales; }
    QColor fond() const { return m_fond; }
    QColor texte() const { return m_texte; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_initiales;
    QColor m_fond;
    QColor m_texte;
};
