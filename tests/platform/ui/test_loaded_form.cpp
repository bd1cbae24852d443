// What a form was loaded with, the store's later values and the user's typing, field by field.

#include "main/my_app.h"
#include "platform/ui/loaded_form.h"
#include "platform/ui/text_form_field.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using Typed = std::optional<QString>;
using TypedOrCleared = std::optional<std::optional<QString>>;

Q_DECLARE_METATYPE(Typed)
Q_DECLARE_METATYPE(TypedOrCleared)

class TestLoadedForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    // One line field and one multi-line field, each loaded, maybe typed over by the user, then
    // given the store's new value: what each shows and what a save takes from it.
    void fieldFollowsTheStoreUntilTyped_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<Typed>("typing");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<Typed>("typed");
        QTest::addColumn<TypedOrCleared>("typedOrCleared");

        const Typed none;
        const TypedOrCleared untouched;
        for (const bool multiLine : {false, true}) {
            const QByteArray kind = multiLine ? "multi-line, " : "line, ";
            QTest::newRow(kind + "untouched takes the store's") << multiLine << "Avenue A" << Typed() << "Avenue B"
                                                                << "Avenue B" << false << false << none << untouched;
            QTest::newRow(kind + "typed keeps its text") << multiLine << "Avenue A" << Typed(" Avenue C ") << "Avenue B"
                                                         << " Avenue C " << true << false << Typed("Avenue C")
                                                         << TypedOrCleared(Typed("Avenue C"));
            QTest::newRow(kind + "cleared stays cleared") << multiLine << "USD" << Typed("") << "CDF" << "" << true << true
                                                          << Typed("") << TypedOrCleared(Typed());
            QTest::newRow(kind + "blanks only count as cleared")
                << multiLine << "USD" << Typed("   ") << "USD" << "   " << true << true << Typed("")
                << TypedOrCleared(Typed());
            QTest::newRow(kind + "typed back to the loaded text is untouched")
                << multiLine << "Avenue A" << Typed("Avenue A") << "Avenue B" << "Avenue B" << false << false << none
                << untouched;
            QTest::newRow(kind + "an empty field filled") << multiLine << "" << Typed("12") << "" << "12" << true << false
                                                          << Typed("12") << TypedOrCleared(Typed("12"));
            QTest::newRow(kind + "an empty field takes the store's") << multiLine << "" << Typed() << "15" << "15" << false
                                                                     << false << none << untouched;
        }
    }

    void fieldFollowsTheStoreUntilTyped()
    {
        QFETCH(bool, multiLine);
        QFETCH(QString, loaded);
        QFETCH(Typed, typing);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, changed);
        QFETCH(bool, cleared);
        QFETCH(Typed, typed);
        QFETCH(TypedOrCleared, typedOrCleared);

        QWidget window;
        auto* line = new TextFormField({QStringLiteral("Adresse")}, &window);
        auto* edit = new QPlainTextEdit(&window);
        line->setText(loaded);
        edit->setPlainText(loaded);
        LoadedForm form;
        const int lineField = form.add(LoadedForm::of(line));
        const int editField = form.add(LoadedForm::of(edit));
        const int field = multiLine ? editField : lineField;
        const auto text = [&] { return multiLine ? edit->toPlainText() : line->text(); };
        window.show();
        if (typing) {
            // Typed as a user does: the whole text selected and replaced.
            QWidget* input = multiLine ? static_cast<QWidget*>(edit) : line->input();
            input->setFocus();
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(input, Qt::Key_Delete);
            QTest::keyClicks(input, *typing);
        }
        QCOMPARE(form.changed(field), changed);

        form.follow(field, stored);
        QCOMPARE(text(), shown);
        QCOMPARE(form.changed(field), changed);
        QCOMPARE(form.cleared(field), cleared);
        QCOMPARE(form.anyChanged(), changed);
        QCOMPARE(form.typed(field), typed);
        QCOMPARE(form.typedOrCleared(field), typedOrCleared);
        // A field typed over is measured against what the store holds now.
        QCOMPARE(form.loaded(field), changed ? stored : shown);
    }

    // The user types over a field, a cycle brings another value, the user types back what the
    // form first showed: that text differs from the store's, so it is a change a save writes.
    // Typing the store's own value makes the field follow the store again.
    void aFieldIsComparedWithWhatTheStoreHoldsNow_data()
    {
        QTest::addColumn<QString>("typedBack");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("nextStored");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("the loaded text again") << "120" << true << "160" << "120";
        QTest::newRow("the store's text") << "150" << false << "160" << "160";
    }

    void aFieldIsComparedWithWhatTheStoreHoldsNow()
    {
        QFETCH(QString, typedBack);
        QFETCH(bool, changed);
        QFETCH(QString, nextStored);
        QFETCH(QString, shownAfter);
        QWidget window;
        auto* line = new TextFormField({QStringLiteral("Coût")}, &window);
        line->setText(QStringLiteral("120"));
        LoadedForm form;
        const int cout = form.add(LoadedForm::of(line));
        window.show();
        const auto type = [line](const QString& text) {
            line->input()->setFocus();
            line->input()->selectAll();
            QTest::keyClicks(line->input(), text);
        };
        type(QStringLiteral("130"));
        form.follow(cout, QStringLiteral("150"));
        QCOMPARE(line->text(), QStringLiteral("130"));
        QVERIFY(form.changed(cout));
        type(typedBack);
        QCOMPARE(form.changed(cout), changed);
        QCOMPARE(form.typed(cout), changed ? Typed(typedBack) : Typed());
        form.follow(cout, nextStored);
        QCOMPARE(line->text(), shownAfter);
    }

    // Once followed, a field is measured against the store's value: typing the text the form
    // first showed is a change to write, over the other installation's value.
    void typingTheOldValueBackIsAChange()
    {
        QWidget window;
        auto* line = new TextFormField({QStringLiteral("Coût")}, &window);
        line->setText(QStringLiteral("120"));
        LoadedForm form;
        const int cout = form.add(LoadedForm::of(line));
        form.follow(cout, QStringLiteral("150"));
        QCOMPARE(line->text(), QStringLiteral("150"));
        line->input()->selectAll();
        QTest::keyClicks(line->input(), QStringLiteral("120"));
        QVERIFY(form.changed(cout));
        QCOMPARE(form.typed(cout), Typed(QStringLiteral("120")));
    }

    // A field that makes something of its own of a value (a choice that does not hold it) is
    // compared with what it shows, not with what it was given; edit mode's start takes what
    // every field shows as loaded.
    void comparesWithWhatTheFieldShows()
    {
        QString choice = QStringLiteral("p1");
        const QStringList choices{QStringLiteral("p1"), QStringLiteral("p2")};
        LoadedForm form;
        const int periode = form.add({[&] { return choice; },
                                      [&](const QString& text) { choice = choices.contains(text) ? text : QString(); }});
        form.follow(periode, QStringLiteral("p9"));
        QCOMPARE(choice, QString());
        QVERIFY(!form.changed(periode));
        form.follow(periode, QStringLiteral("p2"));
        QCOMPARE(choice, QStringLiteral("p2"));

        choice = QStringLiteral("p1");
        QVERIFY(form.changed(periode));
        form.takeShown();
        QVERIFY(!form.changed(periode));
        QVERIFY(!form.anyChanged());
        // No such field: nothing changes and nothing is shown.
        form.follow(7, QStringLiteral("p2"));
        QVERIFY(!form.changed(7));
        QCOMPARE(form.typed(7), Typed());
    }
};

QTEST_MAIN(TestLoadedForm)
#include "test_loaded_form.moc"
