#pragma once

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QWidget;

// Escape leaves a screen shown in place of another, as its back button does: the button is
// clicked, with what it does to typing not yet saved, and nothing happens while it is hidden or
// disabled. Screens shown inside one another leave from the innermost one shown, wherever the
// keyboard stands in them; a key a widget used (a list closing its choices) goes no further.
class BackOnEscape : public QObject {
    Q_OBJECT

public:
    static void bind(QWidget* screen, QAbstractButton* back);
    // Escape that reaches the frame from outside its screens (its side panel, its app bar)
    // leaves the innermost screen shown within it.
    static void forward(QWidget* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BackOnEscape(QWidget* holder, QAbstractButton* back);
    // The screen shown deepest within holder, itself included; none when none is shown.
    static BackOnEscape* innermostShown(QWidget* holder);
    bool isScreenShown() const;
    void leave();

    QWidget* m_holder;
    QPointer<QAbstractButton> m_back;
};
