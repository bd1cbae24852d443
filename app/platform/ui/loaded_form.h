#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;
class TextFormField;

// What the store holds for a form, field by field, as the text each field shows. A field that
// shows it is untouched and follows the store; one whose text differs from it (the user typed
// over it) is changed (or cleared, when left blank) and keeps its text: a save writes those and
// nothing else, so a value another installation sent meanwhile stays. A date, a choice or a
// set of files takes part through a text of its own.
class LoadedForm {
public:
    // How the form reads one field as a text and puts a text into it.
    struct Field {
        std::function<QString()> text;
        std::function<void(const QString&)> show;
    };
    static Field of(TextFormField* field);
    static Field of(QPlainTextEdit* edit);

    // Adds the next field, loaded with what it shows now; answers its number.
    int add(Field field);
    int count() const { return static_cast<int>(m_fields.size()); }

    // What every field shows now becomes what it was loaded with: edit mode begins, or a
    // save landed.
    void takeShown();
    void takeShown(int field);
    // The store holds this value now: an untouched field shows it and follows it from then
    // on; a field the user changed keeps its text and is compared with this value from then on.
    void follow(int field, const QString& stored);

    // What the store held when last given, as an untouched field shows it.
    QString loaded(int field) const { return m_loaded.value(field); }
    bool changed(int field) const;
    // Changed, and blank now.
    bool cleared(int field) const;
    bool anyChanged() const;

    // A changed field's trimmed text ("" when cleared); nothing for an untouched one.
    std::optional<QString> typed(int field) const;
    // For a value the store may hold as none: nothing for an untouched field, none inside for
    // a cleared one, else the trimmed text.
    std::optional<std::optional<QString>> typedOrCleared(int field) const;

private:
    QList<Field> m_fields;
    QStringList m_loaded;
};
