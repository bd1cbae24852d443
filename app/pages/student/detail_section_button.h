#pragma once

#include <QPushButton>

#include <functional>

// One of the record's section switches: filled when its section is shown, outlined otherwise.
class DetailSectionButton : public QPushButton {
    Q_OBJECT

public:
    DetailSectionButton(const QIcon& selectedIcon, const QIcon& icon, const QString& label, bool selected,
                        std::function<void()> action, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // Narrower side padding, for a row that would not fit otherwise.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    static constexpr int compactSaving = 24;

private:
    QIcon m_selectedIcon;
    QIcon m_icon;
    bool m_selected = false;
    bool m_compact = false;

    void restyle();
};
