#pragma once

#include <QByteArray>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class ElevePhotoFallback;

// The picture area of a student card: the stored photo, else the picture at the address, else
// (and when the address fails) the initials on the sex's colours.
class EleveCardPhoto : public QWidget {
    Q_OBJECT

public:
    EleveCardPhoto(std::optional<QString> photoUrl, std::optional<QByteArray> photo, QString initiales, QString sexe,
                   QWidget* parent = nullptr);

    bool showsPicture() const { return !m_picture.isNull(); }
    ElevePhotoFallback* fallback() const { return m_fallback; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chargerAdresse(const QString& adresse);
    QCoro::Task<void> telecharger(QUrl url);
    void montrerInitiales();

    QString m_initiales;
    QString m_sexe;
    QImage m_picture;
    ElevePhotoFallback* m_fallback = nullptr;
};
