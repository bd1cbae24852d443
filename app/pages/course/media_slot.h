#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QLabel;
class QPushButton;
class QToolButton;

// One of the lesson form's five media slots: empty, it invites a picture or a file; filled,
// it shows a preview, the file name and a button that empties it.
class MediaSlot : public QWidget {
public:
    struct Actions {
        std::function<void()> galerie;
        std::function<void()> fichier;
        std::function<void()> supprimer;
    };

    MediaSlot(int numero, Actions actions, QWidget* parent = nullptr);

    void setPath(const std::optional<QString>& path);
    std::optional<QString> path() const { return m_path; }
    int numero() const { return m_numero; }
    bool showsPicturePreview() const { return m_picturePreview; }
    QString shownFileName() const;
    QPushButton* galerieButton() const { return m_galerie; }
    QPushButton* fichierButton() const { return m_fichier; }
    QToolButton* supprimerButton() const { return m_supprimer; }

    // Pictures by their extension, whatever the letter case.
    static bool _isImagePath(const QString& path);
    // The part after the last "/" or "\".
    static QString _fileName(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_numero;
    std::optional<QString> m_path;
    bool m_picturePreview = false;
    QLabel* m_preview;
    QLabel* m_title;
    ElidedLabel* m_detail;
    QPushButton* m_galerie;
    QPushButton* m_fichier;
    QToolButton* m_supprimer;
};
