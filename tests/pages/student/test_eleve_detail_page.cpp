#include "main/my_app.h"
#include "main/show_root.h"
#include "main/shown_dialog.h"
#include "main/ui_wait.h"
#include "models/conduite_grade.h"
#include "pages/student/detail_section_button.h"
#include "pages/student/eleve_detail_page.h"
#include "pages/student/photo_edition_zone.h"
#include "pages/student/profil_header.h"
#include "pages/student/record_format.h"
#include "pages/student/signalement_dialog.h"
#include "pages/student/tab_infos.h"
#include "pages/student/tab_message.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/meaning_colors.h"
#include "platform/ui/text_form_field.h"
#include "store/app_database.h"
#include "store/display_date_text.h"
#include "support/screenshots.h"
#include "support/store_sql.h"
#include "support/test_environment.h"
#include "widgets/eleve_avatar.h"
#include "widgets/sexe_look.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

const QString kEleve = QStringLiteral("el-1");
const QString kAnnee = QStringLiteral("an-1");

QByteArray pngOf(const QColor& color)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

EleveItem eleveItem()
{
    EleveItem eleve;
    eleve.nom = QStringLiteral("Mbuyi");
    eleve.postnom = QStringLiteral("Kalala");
    eleve.prenom = QStringLiteral("Grâce");
    eleve.dateNaissance = QStringLiteral("12/03/2010");
    eleve.classeNom = QStringLiteral("6e A");
    eleve.sexe = QStringLiteral("F");
    eleve.uuid = kEleve;
    eleve.telephone1 = QStringLiteral("0812345678");
    eleve.adresse = QStringLiteral("Av. Kasa-Vubu 12");
    eleve.ecoleUuid = QStringLiteral("ec-1");
    eleve.anneeUuid = kAnnee;
    eleve.sectionUuid = QStringLiteral("se-1");
    eleve.classeUuid = QStringLiteral("cl-1");
    eleve.salleNom = QStringLiteral("Salle 3");
    eleve.conduiteScore = 90;
    return eleve;
}

} // namespace

class TestEleveDetailPage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<MyApp> root;
    QList<SnackBarMessage> messages;
    int modifications = 0;
    int fermetures = 0;

    void addStudentRow(qint64 sync, const QVariant& photo = QVariant())
    {
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_eleve (uuid, id, sync, nom, postnom, prenom, sexe, "
                                         "date_naissance, telephone_1, adresse, photo) "
                                         "VALUES (?, 1, ?, 'Mbuyi', 'Kalala', 'Grâce', 'F', '2010-03-12', "
                                         "'0812345678', 'Av. Kasa-Vubu 12', ?)"),
                          {kEleve, sync, photo});
    }

    EleveDetailPage* showPage(EleveItem eleve = eleveItem(), int width = 1000)
    {
        auto* page = new EleveDetailPage(std::move(eleve), true, [this] { ++fermetures; }, [this]() -> QCoro::Task<> {
            ++modifications;
            co_return;
        });
        showRoot(root, page, {width, 800}, messages);
        waitUntil([&] { return !page->tabMessage()->isLoading(); });
        return page;
    }

    static SqlRow studentRow()
    {
        return StoreSql::query(QStringLiteral("SELECT * FROM dorvel_eleve WHERE uuid = ?"), {kEleve}).value(0);
    }

    static SqlRows messageRows()
    {
        return StoreSql::query(QStringLiteral("SELECT * FROM dorvel_message ORDER BY id"));
    }

    // Opens the report dialog of the header, fills it and confirms.
    void report(QToolButton* button, const QString& note, const QString& points)
    {
        button->click();
        QDialog* dialog = shownDialog(QStringLiteral("signalementDialog"));
        QVERIFY(dialog);
        auto* signalement = qobject_cast<SignalementDialog*>(dialog);
        signalement->noteEdit()->setPlainText(note);
        signalement->pointsEdit()->setText(points);
        dialog->findChild<QPushButton*>(QStringLiteral("signalerButton"))->click();
    }

private Q_SLOTS:
    void initTestCase() { MyApp::configureToolkit(); }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        env->fixClock(QDateTime(QDate(2025, 3, 5), QTime(9, 30)));
        await(AppDatabase::instance().initialize());
        messages.clear();
        modifications = 0;
        fermetures = 0;
    }

    void cleanup()
    {
        ImagePicker::setFileChooser({});
        root.reset();
        env.reset();
    }

    void opensWithTheStudentsValues()
    {
        EleveDetailPage* page = showPage();
        QCOMPARE(page->headerName(), QStringLiteral("Mbuyi Kalala Grâce"));
        QCOMPARE(page->conduiteScore(), 90);
        QCOMPARE(page->profilHeader()->conduiteText(), QStringLiteral("Conduite : Excellente conduite (E)"));
        QCOMPARE(page->profilHeader()->sexeChipText(), QStringLiteral("Fille"));
        QCOMPARE(page->profilHeader()->salleText(), QStringLiteral("Salle 3"));
        QVERIFY(page->profilHeader()->showsSalle());
        QVERIFY(page->profilHeader()->cameraBadge()->isHidden());
        TabInfos* infos = page->tabInfos();
        QCOMPARE(infos->texte(TabInfos::dateNaissance), QStringLiteral("12/03/2010"));
        QCOMPARE(infos->texte(TabInfos::lieuNaissance), QString());
        QVERIFY(infos->field(TabInfos::nom)->input()->isReadOnly());
        QVERIFY(infos->photoZone()->isHidden());
        QVERIFY(infos->saveButton()->isHidden());
        QCOMPARE(page->editionButton()->toolTip(), QStringLiteral("Modifier"));
        QCOMPARE(page->tabMessage()->emptyText(), QStringLiteral("Aucun message envoyé."));
    }

    void studentWithoutScoreOrRoom()
    {
        EleveItem eleve = eleveItem();
        eleve.conduiteScore.reset();
        eleve.salleNom = QString();
        eleve.sexe = QStringLiteral("f");
        eleve.dateNaissance = QString();
        EleveDetailPage* page = showPage(eleve);
        QCOMPARE(page->conduiteScore(), 100);
        QCOMPARE(page->profilHeader()->conduiteText(), QStringLiteral("Conduite : Excellente conduite (E)"));
        QVERIFY(!page->profilHeader()->showsSalle());
        QCOMPARE(page->profilHeader()->sexeChipText(), QStringLiteral("Fille"));
        QCOMPARE(SexeLook::of(eleve.sexe).headerColor(), QColor(0xEC, 0x40, 0x7A));
        QCOMPARE(page->tabInfos()->texte(TabInfos::dateNaissance), QStringLiteral("Date inconnue"));
    }

    // The header shows the full name, and only the start of one too long to show: a name of
    // megabytes is neither joined whole nor laid out.
    void headerShowsTheStartOfAVeryLongName_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("postnom");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short") << "Mbuyi" << "Kalala" << "Mbuyi Kalala Grâce";
        const qsizetype shownWhole = ProfilHeader::longestName;
        const QString tout(shownWhole - QStringLiteral(" Kalala Grâce").size(), u'm');
        QTest::newRow("just shown whole") << tout << "Kalala" << tout + " Kalala Grâce";
        QTest::newRow("one more") << tout + "m" << "Kalala" << tout + "m Kalala Grâc…";
        const QString long_(1024 * 1024, u'n');
        QTest::newRow("a megabyte of name") << long_ << "Kalala" << long_.left(shownWhole) + "…";
        QTest::newRow("a megabyte of postnom") << "Mbuyi" << long_ << "Mbuyi " + long_.left(shownWhole - 6) + "…";
    }

    void headerShowsTheStartOfAVeryLongName()
    {
        QFETCH(QString, nom);
        QFETCH(QString, postnom);
        QFETCH(QString, shown);
        EleveItem eleve = eleveItem();
        eleve.nom = nom;
        eleve.postnom = postnom;
        ProfilHeader header(eleve, 100, false, std::nullopt, {});
        QCOMPARE(header.nomText(), shown);
    }

    // The record's title keeps the whole name but measures and shows only its start, on one line.
    void titleOfAVeryLongNameIsItsStart()
    {
        EleveItem eleve = eleveItem();
        eleve.nom = QString(1024 * 1024, u'n');
        EleveDetailPage* page = showPage(eleve);
        QCOMPARE(page->headerName(), eleve.nomComplet());
        auto* title = page->findChild<QLabel*>(QStringLiteral("eleveNomComplet"));
        QVERIFY(title);
        QVERIFY(title->text().size() < 1000);
        QVERIFY(title->text().endsWith(QStringLiteral("…")));
        QCOMPARE(title->toolTip(), eleve.nomComplet().left(1000) + QStringLiteral("…"));
        QCOMPARE(page->profilHeader()->nomText(), eleve.nom.left(ProfilHeader::longestName) + QStringLiteral("…"));
    }

    void conductGrades_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("grade");
        const std::pair<int, const char*> rows[] = {
            {100, "Excellente conduite (E)"}, {80, "Excellente conduite (E)"}, {79, "Très bonne (TB)"},
            {65, "Très bonne (TB)"}, {64, "Bonne (B)"}, {55, "Bonne (B)"}, {54, "Assez Bonne (AB)"},
            {40, "Assez Bonne (AB)"}, {39, "Médiocre (Me)"}, {29, "Médiocre (Me)"}, {28, "Mauvaise conduite (Ma)"},
            {-20, "Mauvaise conduite (Ma)"}};
        for (const auto& [score, grade] : rows)
            QTest::addRow("%d", score) << score << QString::fromUtf8(grade);
    }

    void conductGrades()
    {
        QFETCH(int, score);
        QFETCH(QString, grade);
        QCOMPARE(ConduiteGrade::label(score), grade);
    }

    void dateDisplay_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("none") << std::optional<QString>() << QString();
        QTest::addRow("empty") << std::optional<QString>(QString()) << QString();
        QTest::addRow("iso") << std::optional<QString>(QStringLiteral("2025-03-05")) << QStringLiteral("05/03/2025");
        QTest::addRow("no leading zeros") << std::optional<QString>(QStringLiteral("2024-1-2")) << QStringLiteral("2/1/2024");
        QTest::addRow("slashes kept") << std::optional<QString>(QStringLiteral("2024/01/02")) << QStringLiteral("2024/01/02");
        QTest::addRow("date and time") << std::optional<QString>(QStringLiteral("2024-03-05T10:00")) << QStringLiteral("05/03/2024");
        QTest::addRow("blank") << std::optional<QString>(QStringLiteral("  ")) << QString();
    }

    void dateDisplay()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, shown);
        QCOMPARE(TabMessage::_formatDate(stored), shown);
    }

    void editOfASynchronisedStudentIsMarkedAndTrimmed()
    {
        const QByteArray stored = pngOf(Qt::red);
        addStudentRow(5, stored);
        EleveItem eleve = eleveItem();
        eleve.photo = stored;
        EleveDetailPage* page = showPage(eleve);
        page->editionButton()->click();
        QVERIFY(page->modeEdition());
        QCOMPARE(page->editionButton()->toolTip(), QStringLiteral("Enregistrer"));
        TabInfos* infos = page->tabInfos();
        QVERIFY(!infos->field(TabInfos::nom)->input()->isReadOnly());
        QVERIFY(infos->photoZone()->isVisible());
        QCOMPARE(infos->photoZone()->etatText(), QStringLiteral("Photo actuelle"));
        QVERIFY(!page->profilHeader()->cameraBadge()->isHidden());
        infos->field(TabInfos::nom)->setText(QStringLiteral("  Mbuyi-Tshala  "));
        infos->field(TabInfos::prenom)->setText(QStringLiteral(" Grâce "));
        infos->field(TabInfos::telephone1)->setText(QStringLiteral("   "));
        infos->field(TabInfos::nomPere)->setText(QStringLiteral(" Jean Mbuyi "));
        infos->saveButton()->click();
        QVERIFY(waitUntil([&] { return !page->modeEdition(); }));
        QCOMPARE(modifications, 1);
        const SqlRow row = studentRow();
        QCOMPARE(row.integer("sync"), std::optional<qint64>(-5));
        QCOMPARE(row.textOr("nom"), QStringLiteral("Mbuyi-Tshala"));
        QCOMPARE(row.textOr("prenom"), QStringLiteral("Grâce"));
        QCOMPARE(row.textOr("sexe"), QStringLiteral("F"));
        QVERIFY(row.isNull("telephone_1"));
        QVERIFY(row.isNull("lieux_naissance"));
        QCOMPARE(row.textOr("nom_pere"), QStringLiteral("Jean Mbuyi"));
        QCOMPARE(row.textOr("adresse"), QStringLiteral("Av. Kasa-Vubu 12"));
        QCOMPARE(row.textOr("date_naissance"), QStringLiteral("2010-03-12"));
        QCOMPARE(row.value("photo").toByteArray(), stored);
        QVERIFY(StoreSql::query(QStringLiteral("SELECT * FROM dorvel_photo_eleve")).isEmpty());
        // The record keeps what it was opened with; the fields keep the saved texts.
        QCOMPARE(page->headerName(), QStringLiteral("Mbuyi Kalala Grâce"));
        QCOMPARE(infos->texte(TabInfos::nom), QStringLiteral("  Mbuyi-Tshala  "));
        QVERIFY(infos->field(TabInfos::nom)->input()->isReadOnly());
    }

    void blankRequiredFieldKeepsEditMode()
    {
        addStudentRow(5);
        EleveDetailPage* page = showPage();
        page->editionButton()->click();
        TabInfos* infos = page->tabInfos();
        infos->field(TabInfos::postnom)->setText(QStringLiteral("   "));
        page->editionButton()->click();
        runFor(50);
        QVERIFY(page->modeEdition());
        QCOMPARE(infos->field(TabInfos::postnom)->errorText(), std::optional<QString>(QStringLiteral("Obligatoire")));
        QCOMPARE(infos->field(TabInfos::nom)->errorText(), std::optional<QString>());
        QCOMPARE(modifications, 0);
        QCOMPARE(studentRow().integer("sync"), std::optional<qint64>(5));
    }

    void birthDateIsChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QVariant>("stored");
        QTest::addRow("unchanged") << "12/03/2010" << true << QVariant(QStringLiteral("2010-03-12"));
        QTest::addRow("short parts") << "5/4/2024" << true << QVariant(QStringLiteral("2024-04-05"));
        QTest::addRow("blank") << "  " << true << QVariant();
        QTest::addRow("unknown placeholder") << "Date inconnue" << true << QVariant();
        QTest::addRow("no such day") << "31/02/2020" << false << QVariant(QStringLiteral("2010-03-12"));
        QTest::addRow("not a date") << "hier" << false << QVariant(QStringLiteral("2010-03-12"));
        QTest::addRow("iso typed") << "2010-03-12" << false << QVariant(QStringLiteral("2010-03-12"));
    }

    void birthDateIsChecked()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QVariant, stored);
        addStudentRow(5);
        EleveDetailPage* page = showPage();
        page->editionButton()->click();
        TextFormField* field = page->tabInfos()->field(TabInfos::dateNaissance);
        field->setText(typed);
        page->editionButton()->click();
        if (accepted) {
            QVERIFY(waitUntil([&] { return !page->modeEdition(); }));
        } else {
            runFor(50);
            QVERIFY(page->modeEdition());
            QVERIFY(field->errorText().has_value());
        }
        const QVariant date = studentRow().value("date_naissance");
        QCOMPARE(date.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(date.toString(), stored.toString());
    }

    // The error line under the birth date leaves its neighbours' inputs level with its own.
    void dateErrorKeepsTheRowAligned()
    {
        addStudentRow(5);
        EleveDetailPage* page = showPage(eleveItem(), 1280);
        page->editionButton()->click();
        TabInfos* infos = page->tabInfos();
        TextFormField* date = infos->field(TabInfos::dateNaissance);
        date->setText(QStringLiteral("31/02/2012"));
        page->editionButton()->click();
        QVERIFY(date->errorText().has_value());
        const auto top = [infos](TabInfos::Champ champ) {
            return infos->field(champ)->input()->mapTo(infos, QPoint()).y();
        };
        QVERIFY(waitUntil([&] { return date->height() > infos->field(TabInfos::nom)->height(); }));
        runFor(30);
        QCOMPARE(date->y(), infos->field(TabInfos::lieuNaissance)->y());
        QCOMPARE(top(TabInfos::lieuNaissance), top(TabInfos::dateNaissance));
        QCOMPARE(top(TabInfos::adresse), top(TabInfos::dateNaissance));
    }

    void pickedPhotoShowsAtOnceAndIsSavedWithTheEdit()
    {
        addStudentRow(5, pngOf(Qt::red));
        const QString file = env->path(QStringLiteral("nouvelle.png"));
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(file));
        ImagePicker::setFileChooser([file](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return file; });
        EleveDetailPage* page = showPage();
        page->editionButton()->click();
        page->tabInfos()->photoZone()->photoButton()->click();
        QVERIFY(waitUntil([&] { return page->nouvellePhoto().has_value(); }));
        QCOMPARE(page->tabInfos()->photoZone()->etatText(), QStringLiteral("Nouvelle photo sélectionnée"));
        QVERIFY(page->profilHeader()->avatar()->showsPicture());
        QVERIFY(page->tabInfos()->photoZone()->avatar()->showsPicture());
        QCOMPARE(studentRow().value("photo").toByteArray(), pngOf(Qt::red));
        page->editionButton()->click();
        QVERIFY(waitUntil([&] { return !page->modeEdition(); }));
        QCOMPARE(studentRow().value("photo").toByteArray(), *page->nouvellePhoto());
        QCOMPARE(StoreSql::query(QStringLiteral("SELECT * FROM dorvel_photo_eleve WHERE eleve_uuid = ?"), {kEleve}).size(), 1);
    }

    void cancelledPickChangesNothing()
    {
        ImagePicker::setFileChooser([](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        EleveDetailPage* page = showPage();
        page->editionButton()->click();
        await(page->_choisirPhoto());
        QVERIFY(!page->nouvellePhoto());
        QCOMPARE(page->tabInfos()->photoZone()->etatText(), QStringLiteral("Photo actuelle"));
    }

    void editButtonOnlyOnTheInformationSection()
    {
        EleveDetailPage* page = showPage();
        page->editionButton()->click();
        page->sectionButton(EleveDetailPage::paiements)->click();
        QCOMPARE(page->sections()->currentIndex(), 1);
        QVERIFY(page->editionButton()->isHidden());
        QVERIFY(page->sectionButton(EleveDetailPage::paiements)->isSelected());
        QVERIFY(!page->sectionButton(EleveDetailPage::informations)->isSelected());
        page->sectionButton(EleveDetailPage::messages)->click();
        QVERIFY(page->editionButton()->isHidden());
        page->sectionButton(EleveDetailPage::informations)->click();
        QVERIFY(!page->editionButton()->isHidden());
        QVERIFY(page->modeEdition());
        QCOMPARE(page->editionButton()->toolTip(), QStringLiteral("Enregistrer"));
    }

    void reports_data()
    {
        QTest::addColumn<bool>("absence");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("storedPoints");
        QTest::addColumn<int>("shownScore");
        QTest::addRow("absence without note") << true << "  " << "0" << 90 << 0 << 90;
        QTest::addRow("absence, letters") << true << "" << "abc" << 90 << 0 << 90;
        QTest::addRow("absence, blank points") << true << "" << " " << 90 << 0 << 90;
        QTest::addRow("conduct, 20 points") << false << " Bagarre  " << " 20 " << 90 << 20 << 70;
        QTest::addRow("conduct, 150 points") << false << "" << "150" << 90 << 100 << 0;
        QTest::addRow("conduct, negative") << false << "" << "-5" << 90 << 0 << 90;
        QTest::addRow("conduct, below zero") << false << "" << "30" << 10 << 30 << 0;
    }

    void reports()
    {
        QFETCH(bool, absence);
        QFETCH(QString, note);
        QFETCH(QString, points);
        QFETCH(int, score);
        QFETCH(int, storedPoints);
        QFETCH(int, shownScore);
        EleveItem eleve = eleveItem();
        eleve.nom = QStringLiteral("A");
        eleve.postnom = QStringLiteral("B");
        eleve.prenom = QStringLiteral("C");
        eleve.conduiteScore = score;
        EleveDetailPage* page = showPage(eleve);
        report(absence ? page->absenceButton() : page->comportementButton(), note, points);
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        const SqlRows rows = messageRows();
        QCOMPARE(rows.size(), 1);
        const SqlRow& row = rows.first();
        const QString kind = absence ? QStringLiteral("Absence") : QStringLiteral("Comportement");
        QCOMPARE(row.textOr("objet"), kind + QStringLiteral(" de votre enfant A B C du 05/03/2025"));
        const QString defaultText = absence ? QStringLiteral("Absence signalée le 05/03/2025.")
                                            : QStringLiteral("Comportement signalé le 05/03/2025.");
        QCOMPARE(row.textOr("message"), note.trimmed().isEmpty() ? defaultText : note.trimmed());
        QCOMPARE(row.integer("point_retrancher"), std::optional<qint64>(storedPoints));
        QCOMPARE(row.textOr("niveau_uuid"), kEleve);
        QCOMPARE(row.textOr("annee_scolaire_uuid"), kAnnee);
        QCOMPARE(row.textOr("date_message"), QStringLiteral("2025-03-05"));
        QCOMPARE(row.integer("sync"), std::optional<qint64>(0));
        QCOMPARE(page->conduiteScore(), shownScore);
        QCOMPARE(page->profilHeader()->conduiteText(),
                 QStringLiteral("Conduite : ") + ConduiteGrade::label(shownScore));
        QCOMPARE(modifications, 1);
        QCOMPARE(messages.last().text, kind + (absence ? QStringLiteral(" signalée pour C.") : QStringLiteral(" signalé pour C.")));
        QCOMPARE(messages.last().background, std::optional<QColor>(absence ? MeaningColors::warning() : MeaningColors::failure()));
        // The history shows the report without reopening the record.
        QVERIFY(waitUntil([&] { return page->tabMessage()->cardCount() == 1; }));
    }

    void cancelledReportWritesNothing()
    {
        EleveDetailPage* page = showPage();
        page->absenceButton()->click();
        QDialog* dialog = shownDialog(QStringLiteral("signalementDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("pointsEdit"))->text(), QStringLiteral("0"));
        dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
        runFor(50);
        QVERIFY(messageRows().isEmpty());
        QCOMPARE(modifications, 0);
        QVERIFY(messages.isEmpty());
    }

    // Escape in a report dialog (or its window's close button) drops its typed text and points
    // only once the user agrees, as every other way out of typing: "Annuler" there keeps the
    // report open with its text, and "Signaler" still writes it. The dialog's own "Annuler", or
    // Escape with nothing typed, closes at once. The window destroyed while the question shows
    // takes both along and writes nothing.
    void typedReportIsAskedAboutOnEscape_data()
    {
        QTest::addColumn<bool>("absence");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("sortie");
        const QString bagarre = QStringLiteral("Bagarre dans la cour");
        for (const char* reponse : {"stay", "leave", "window destroyed"})
            QTest::newRow(QByteArray("conduct, a description, Escape, ") + reponse)
                << false << bagarre << QStringLiteral("0") << QString::fromLatin1(reponse);
        QTest::newRow("conduct, points alone, Escape, stay") << false << QString() << QStringLiteral("5") << QStringLiteral("stay");
        QTest::newRow("absence, a note, Escape, leave") << true << QStringLiteral("Malade") << QStringLiteral("0") << QStringLiteral("leave");
        QTest::newRow("conduct, nothing typed, Escape") << false << QString() << QStringLiteral("0") << QStringLiteral("at once");
        QTest::newRow("conduct, a description, Annuler") << false << bagarre << QStringLiteral("3") << QStringLiteral("Annuler");
    }

    void typedReportIsAskedAboutOnEscape()
    {
        QFETCH(bool, absence);
        QFETCH(QString, note);
        QFETCH(QString, points);
        QFETCH(QString, sortie);
        EleveDetailPage* page = showPage();
        QTest::mouseClick(absence ? page->absenceButton() : page->comportementButton(), Qt::LeftButton);
        const QPointer<SignalementDialog> report = shownDialog<SignalementDialog>(QStringLiteral("signalementDialog"));
        QVERIFY(report);
        QWidget* typedIn = report->pointsEdit();
        if (!note.isEmpty()) {
            typedIn = report->noteEdit();
            QTest::keyClicks(report->noteEdit(), note);
        }
        if (points != QStringLiteral("0")) {
            report->pointsEdit()->selectAll();
            QTest::keyClicks(report->pointsEdit(), points);
        }
        if (sortie == QStringLiteral("Annuler"))
            QTest::mouseClick(report->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        else
            QTest::keyClick(typedIn, Qt::Key_Escape);
        if (sortie == QStringLiteral("at once") || sortie == QStringLiteral("Annuler")) {
            QVERIFY(waitUntil([&] { return !report || !report->isVisible(); }));
            QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
            QVERIFY(messageRows().isEmpty());
            return;
        }
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Modifications non enregistrées"));
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications du signalement de Mbuyi Kalala Grâce ne sont pas enregistrées. "
                                "Fermer le formulaire les abandonne."));
        if (sortie == QStringLiteral("window destroyed")) {
            const QPointer<QDialog> shown(question);
            root.reset();
            QVERIFY(!shown && !report);
            runFor(50);
            QVERIFY(messageRows().isEmpty());
            return;
        }
        if (sortie == QStringLiteral("leave")) {
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return !report || !report->isVisible(); }));
            runFor(50);
            QVERIFY(messageRows().isEmpty());
            QCOMPARE(modifications, 0);
            return;
        }
        // Escape answers "Annuler": the report stays as typed, and is written as typed.
        QTest::keyClick(question, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        QVERIFY(report && report->isVisible());
        QCOMPARE(report->noteEdit()->toPlainText(), note);
        QCOMPARE(report->pointsEdit()->text(), points);
        QTest::mouseClick(report->findChild<QPushButton*>(QStringLiteral("signalerButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !report || !report->isVisible(); }));
        const SqlRows rows = messageRows();
        QCOMPARE(rows.size(), 1);
        if (!note.isEmpty())
            QCOMPARE(rows.first().text(QStringLiteral("message")), std::optional<QString>(note));
        QCOMPARE(page->conduiteScore(), 90 - SignalementDialog::pointsRetranches(points));
    }

    // The record's own way back ("Retour à la liste", or Escape anywhere in the record) asks
    // before it drops typed fields or a typed message, as the app bar's arrow does: "Annuler"
    // keeps the record and its text, "Abandonner" closes it, and the window destroyed while the
    // question shows takes it along and closes nothing. With nothing typed it closes at once.
    void recordsOwnWayBackAsksAboutTyping_data()
    {
        QTest::addColumn<QString>("saisie");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("reponse");
        for (const bool escape : {false, true}) {
            const QByteArray how = escape ? "Escape, " : "arrow, ";
            for (const char* saisie : {"fields", "message"})
                for (const char* reponse : {"stay", "leave", "window destroyed"})
                    QTest::newRow(how + saisie + ", " + reponse)
                        << QString::fromLatin1(saisie) << escape << QString::fromLatin1(reponse);
            QTest::newRow(how + "nothing typed") << QString() << escape << QStringLiteral("leave");
        }
    }

    void recordsOwnWayBackAsksAboutTyping()
    {
        QFETCH(QString, saisie);
        QFETCH(bool, escape);
        QFETCH(QString, reponse);
        EleveDetailPage* page = showPage();
        QLineEdit* input = nullptr;
        QString named;
        if (saisie == QStringLiteral("message")) {
            QTest::mouseClick(page->sectionButton(EleveDetailPage::messages), Qt::LeftButton);
            input = page->tabMessage()->objetField()->input();
            named = QStringLiteral("du message au parent de Mbuyi Kalala Grâce");
        } else {
            QTest::mouseClick(page->editionButton(), Qt::LeftButton);
            input = page->tabInfos()->field(TabInfos::adresse)->input();
            named = QStringLiteral("de la fiche de Mbuyi Kalala Grâce");
        }
        QVERIFY(waitUntil([&] { return input->isVisible(); }));
        QTest::mouseClick(input, Qt::LeftButton);
        if (!saisie.isEmpty()) {
            input->selectAll();
            QTest::keyClicks(input, QStringLiteral("Avenue 3"));
        }
        if (escape)
            QTest::keyClick(input, Qt::Key_Escape);
        else
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
        if (saisie.isEmpty()) {
            QCOMPARE(fermetures, 1);
            QVERIFY(!visibleDialog(QStringLiteral("confirmDialog")));
            return;
        }
        QDialog* question = shownDialog(QStringLiteral("confirmDialog"));
        QVERIFY(question);
        QCOMPARE(question->windowTitle(), QStringLiteral("Modifications non enregistrées"));
        QCOMPARE(question->findChild<QLabel*>(QStringLiteral("message"))->text(),
                 QStringLiteral("Les modifications %1 ne sont pas enregistrées. Revenir à la liste les abandonne.").arg(named));
        QCOMPARE(fermetures, 0);
        if (reponse == QStringLiteral("window destroyed")) {
            const QPointer<QDialog> shown(question);
            root.reset();
            QVERIFY(!shown);
            runFor(50);
            QCOMPARE(fermetures, 0);
            return;
        }
        if (reponse == QStringLiteral("leave")) {
            QTest::mouseClick(question->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
            QVERIFY(waitUntil([&] { return fermetures == 1; }));
            return;
        }
        QTest::keyClick(question, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !visibleDialog(QStringLiteral("confirmDialog")); }));
        runFor(50);
        QCOMPARE(fermetures, 0);
        QVERIFY(input->isVisible());
        QCOMPARE(input->text(), QStringLiteral("Avenue 3"));
    }

    void failedReportShowsTheError()
    {
        EleveDetailPage* page = showPage();
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_message"));
        report(page->comportementButton(), QStringLiteral("x"), QStringLiteral("10"));
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Échec du signalement : ")));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        QCOMPARE(page->conduiteScore(), 90);
        QCOMPARE(modifications, 0);
    }

    void studentWithoutUuid()
    {
        EleveItem eleve = eleveItem();
        eleve.uuid.reset();
        EleveDetailPage* page = showPage(eleve);
        QCOMPARE(page->tabMessage()->emptyText(), QStringLiteral("Aucun message envoyé."));
        page->editionButton()->click();
        page->editionButton()->click();
        QVERIFY(waitUntil([&] { return !page->modeEdition(); }));
        QCOMPARE(modifications, 0);
        report(page->absenceButton(), QString(), QStringLiteral("10"));
        runFor(50);
        QVERIFY(messageRows().isEmpty());
        QCOMPARE(page->conduiteScore(), 90);
    }

    // A save writes the fields typed over and nothing else: a value as it was received (or as
    // a pull wrote it while the record was open) stays exactly as the store holds it.
    void saveWritesOnlyTheFieldsTypedOver_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("received");
        QTest::addColumn<bool>("beneath");
        // Beyond the 32,767 characters a line edit holds by default (the store's own test takes 2 MB).
        const QString name = QStringLiteral("Mbuyi ") + QString(100000, QLatin1Char('n'));
        QTest::newRow("empty text") << "lieux_naissance" << QVariant(QString("")) << false;
        QTest::newRow("blanks around") << "adresse" << QVariant(" Avenue 3 ") << false;
        QTest::newRow("date with a time") << "date_naissance" << QVariant("2010-05-03T00:00") << false;
        QTest::newRow("very long name") << "nom" << QVariant(name) << false;
        QTest::newRow("pulled while open") << "adresse" << QVariant("Avenue B") << true;
    }

    void saveWritesOnlyTheFieldsTypedOver()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, received);
        QFETCH(bool, beneath);
        addStudentRow(5);
        const QString set = QStringLiteral("UPDATE dorvel_eleve SET %1 = ? WHERE uuid = ?").arg(column);
        if (!beneath)
            StoreSql::execute(set, {received, kEleve});
        EleveItem eleve = eleveItem();
        const SqlRow stored = studentRow();
        eleve.nom = stored.textOr("nom");
        eleve.lieuxNaissance = stored.text("lieux_naissance");
        eleve.adresse = stored.text("adresse");
        eleve.dateNaissance = DisplayDateText::shown(stored.text("date_naissance"), TabInfos::dateInconnue);
        EleveDetailPage* page = showPage(eleve);
        page->editionButton()->click();
        if (beneath)
            StoreSql::execute(set, {received, kEleve});
        QLineEdit* telephone = page->tabInfos()->field(TabInfos::telephone1)->input();
        telephone->selectAll();
        QTest::keyClicks(telephone, QStringLiteral("0990000001"));
        page->editionButton()->click();
        QVERIFY(waitUntil([&] { return !page->modeEdition(); }));
        const SqlRow row = studentRow();
        QCOMPARE(row.textOr("telephone_1"), QStringLiteral("0990000001"));
        QCOMPARE(row.value(column), received);
        QCOMPARE(row.integer("sync"), std::optional<qint64>(-5));
    }

    // A name longer than a line edit holds by default is saved whole when it is edited.
    void anEditedVeryLongNameIsSavedWhole()
    {
        addStudentRow(5);
        const QString name = QStringLiteral("Mbuyi ") + QString(40000, QLatin1Char('n'));
        StoreSql::execute(QStringLiteral("UPDATE dorvel_eleve SET nom = ?"), {name});
        EleveItem eleve = eleveItem();
        eleve.nom = name;
        EleveDetailPage* page = showPage(eleve);
        page->editionButton()->click();
        QLineEdit* nom = page->tabInfos()->field(TabInfos::nom)->input();
        QCOMPARE(nom->text(), name);
        nom->end(false);
        QTest::keyClicks(nom, QStringLiteral("x"));
        page->editionButton()->click();
        QVERIFY(waitUntil([&] { return !page->modeEdition(); }));
        QCOMPARE(studentRow().textOr("nom"), name + QLatin1Char('x'));
    }

    void newRecordResetsOnlyTheScore()
    {
        EleveDetailPage* page = showPage();
        page->editionButton()->click();
        page->tabInfos()->field(TabInfos::nom)->setText(QStringLiteral("Tapé"));
        await(page->_actualiserConduiteApresRetrait(30));
        QCOMPARE(page->conduiteScore(), 60);
        page->setEleve(eleveItem());
        QCOMPARE(page->conduiteScore(), 60);
        EleveItem reloaded = eleveItem();
        reloaded.conduiteScore = 60;
        page->setEleve(reloaded);
        QCOMPARE(page->conduiteScore(), 60);
        reloaded.conduiteScore.reset();
        page->setEleve(reloaded);
        QCOMPARE(page->conduiteScore(), 100);
        QVERIFY(page->modeEdition());
        QCOMPARE(page->tabInfos()->texte(TabInfos::nom), QStringLiteral("Tapé"));
    }

    void messageNeedsBothTexts_data()
    {
        QTest::addColumn<QString>("objet");
        QTest::addColumn<QString>("message");
        QTest::addRow("blank message") << "Réunion" << "   ";
        QTest::addRow("blank subject") << " " << "Bonjour";
    }

    void messageNeedsBothTexts()
    {
        QFETCH(QString, objet);
        QFETCH(QString, message);
        EleveDetailPage* page = showPage();
        TabMessage* tab = page->tabMessage();
        tab->objetField()->setText(objet);
        tab->messageEdit()->setPlainText(message);
        tab->sendButton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.last().text, QStringLiteral("Veuillez remplir l'objet et le message."));
        QCOMPARE(messages.last().durationMs, 4000);
        QVERIFY(messageRows().isEmpty());
    }

    void messageIsSentTrimmedAndListedFirst()
    {
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_message (uuid, id, sync, objet, message, date_message, "
                                         "niveau_uuid, point_retrancher) VALUES "
                                         "('m-1', 1, 3, 'Ancien', 'Texte ancien', '2025-01-10', ?, 0), "
                                         "('m-2', 2, 4, 'Même jour', 'Texte', '2025-03-05', ?, 0), "
                                         "('m-3', 3, 5, 'Autre élève', 'x', '2025-03-05', 'el-2', 0)"),
                          {kEleve, kEleve});
        EleveDetailPage* page = showPage();
        TabMessage* tab = page->tabMessage();
        QCOMPARE(tab->cardCount(), 2);
        tab->objetField()->setText(QStringLiteral("  Réunion des parents "));
        tab->messageEdit()->setPlainText(QStringLiteral("\n Samedi à 9 h. \n"));
        tab->sendButton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QCOMPARE(messages.last().text, QStringLiteral("Message envoyé au parent de Grâce."));
        QVERIFY(!tab->isSending());
        QVERIFY(!tab->sendButton()->isBusy());
        QCOMPARE(tab->objetField()->text(), QString());
        QCOMPARE(tab->messageEdit()->toPlainText(), QString());
        QStringList objets;
        for (const SqlRow& row : tab->messages())
            objets << row.textOr("objet");
        QCOMPARE(objets, (QStringList{"Réunion des parents", "Même jour", "Ancien"}));
        QCOMPARE(tab->cardCount(), 3);
        const SqlRow stored = tab->messages().first();
        QCOMPARE(stored.textOr("message"), QStringLiteral("Samedi à 9 h."));
        QCOMPARE(stored.integer("point_retrancher"), std::optional<qint64>(0));
        QCOMPARE(stored.textOr("annee_scolaire_uuid"), kAnnee);
        QCOMPARE(stored.integer("id"), std::optional<qint64>(4));
    }

    void failedSendClearsTheBusyState()
    {
        EleveDetailPage* page = showPage();
        TabMessage* tab = page->tabMessage();
        StoreSql::execute(QStringLiteral("DROP TABLE dorvel_message"));
        tab->objetField()->setText(QStringLiteral("Objet"));
        tab->messageEdit()->setPlainText(QStringLiteral("Texte"));
        tab->sendButton()->click();
        QVERIFY(waitUntil([&] { return !messages.isEmpty(); }));
        QVERIFY(messages.last().text.startsWith(QStringLiteral("Échec de l'envoi du message : ")));
        QCOMPARE(messages.last().background, std::optional<QColor>(MeaningColors::failure()));
        QVERIFY(!tab->isSending());
        QVERIFY(tab->sendButton()->isEnabled());
        QCOMPARE(tab->objetField()->text(), QStringLiteral("Objet"));
    }

    // The three section buttons fit a narrow record without a sideways scroll bar.
    void sectionButtonsFitNarrowRecord_data()
    {
        Screenshots::addWidths({{"narrow", 420}, {"wide", 1200}});
    }

    void sectionButtonsFitNarrowRecord()
    {
        QFETCH(int, width);
        EleveDetailPage* page = showPage(eleveItem(), width);
        runFor(50);
        auto* row = page->findChild<QScrollArea*>(QStringLiteral("sectionButtons"));
        QVERIFY(row);
        QVERIFY(!row->horizontalScrollBar()->isVisible());
        for (int section = 0; section < 3; ++section) {
            DetailSectionButton* button = page->sectionButton(section);
            QVERIFY(button->geometry().right() <= row->viewport()->width());
            QCOMPARE(button->width(), button->sizeHint().width());
        }
    }

    // With DORVEL_SCREENSHOTS set to a folder, the record is saved there narrow and wide.
    void screenshots_data()
    {
        Screenshots::addWidths({{"narrow", 420}, {"wide", 1200}});
    }

    void screenshots()
    {
        QFETCH(int, width);
        SCREENSHOTS_FOLDER_OR_SKIP(folder);
        StoreSql::execute(QStringLiteral("INSERT INTO dorvel_message (uuid, id, sync, objet, message, date_message, "
                                         "niveau_uuid, point_retrancher) VALUES "
                                         "('m-1', 1, 3, 'Absence de votre enfant', 'Absence signalée le 10/01/2025. "
                                         "Merci de justifier cette absence auprès de la direction.', '2025-01-10', ?, 0)"),
                          {kEleve});
        EleveDetailPage* page = showPage(eleveItem(), width);
        runFor(100);
        root->grab().save(QStringLiteral("%1/eleve_%2_infos.png").arg(folder).arg(width));
        page->editionButton()->click();
        runFor(50);
        root->grab().save(QStringLiteral("%1/eleve_%2_edition.png").arg(folder).arg(width));
        page->sectionButton(EleveDetailPage::messages)->click();
        runFor(50);
        root->grab().save(QStringLiteral("%1/eleve_%2_messages.png").arg(folder).arg(width));
        page->comportementButton()->click();
        QDialog* dialog = shownDialog(QStringLiteral("signalementDialog"));
        QVERIFY(dialog);
        runFor(50);
        dialog->grab().save(QStringLiteral("%1/eleve_%2_signalement.png").arg(folder).arg(width));
        dialog->reject();
    }
};

QTEST_MAIN(TestEleveDetailPage)
#include "test_eleve_detail_page.moc"
