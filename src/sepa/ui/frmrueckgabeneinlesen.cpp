/*
 * Reads the bank return files the user picks and shows the outcome. RueckgabenEinlesen opens the
 * file chooser and hands each file to sepaRueckgabenEinlesen with the main database. It adds up
 * the matched returns of the files that could be read and reports unreadable files in one message.
 * It then shows FrmRueckgabenErgebnis, which lists each file with its five counts and, below it,
 * the entries that were not stored and the archive members that were not read.
 */
#include "sepa/ui/frmrueckgabeneinlesen.h"

#include "base/appstate.h"
#include "base/datafolder.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/databases.h"
#include "ui/dialogs.h"
#include "ui/language.h"
#include "ui/style.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kForm = QStringLiteral("frmRueckgabenErgebnis");

// Picks the German or the English text by the window's language; both literals are read as UTF-8.
QString tx(const char *de, const char *en)
{
    return isGerman() ? QString::fromUtf8(de) : QString::fromUtf8(en);
}
} // namespace

FrmRueckgabenErgebnis::FrmRueckgabenErgebnis(const QList<SepaRueckgabenImport> &results, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(tx("Rückgaben eingelesen", "Returns read"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(tx("Zugeordnete Rückgaben sind gespeichert; nicht zugeordnete, mehrdeutige und von der "
                               "Bank noch nicht gebuchte Einträge werden nicht gespeichert.",
                               "Matched returns are stored; unmatched and ambiguous entries, and entries the bank "
                               "has not booked yet, are not stored."),
                            this);
    hint->setObjectName(QStringLiteral("lblHinweis"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvErgebnis"));
    m_list->setHeaderLabels({tx("Datei", "File"), tx("Zugeordnet", "Matched"), tx("Bekannt", "Known"),
                             tx("Nicht zugeordnet", "Unmatched"), tx("Mehrdeutig", "Ambiguous"),
                             tx("Nicht gebucht", "Not booked")});
    m_list->setRootIsDecorated(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each result becomes one top-level line named by the file name, with the full path as
    // tooltip, so files appear in the order they were read.
    for (const SepaRueckgabenImport &result : results) {
        auto *file = new QTreeWidgetItem(m_list);
        file->setText(0, QFileInfo(result.datei).fileName());
        file->setToolTip(0, result.datei);
        // A failed file gets "not read" in the matched column and its error as a red child line
        // across all columns; its other count columns stay empty.
        if (!result.ok()) {
            // Nothing of such a file was stored; its message stands beside it.
            file->setText(1, tx("nicht gelesen", "not read"));
            auto *why = new QTreeWidgetItem(file, {result.fehler});
            why->setForeground(0, Qt::red);
            file->setFirstColumnSpanned(false);
            why->setFirstColumnSpanned(true);
            continue;
        }
        // This order fixes the meaning of columns 1 to 5 and must follow the header labels set
        // above.
        const int counts[5] = {result.matched, result.known, result.unmatched, result.ambiguous, result.nichtGebucht};
        for (int i = 0; i < 5; ++i) {
            file->setText(i + 1, QString::number(counts[i]));
            file->setTextAlignment(i + 1, Qt::AlignRight | Qt::AlignVCenter);
        }
        for (const SepaRueckgabeEintrag &entry : result.eintraege) {
            // Matched and known entries get no line of their own; only unmatched, ambiguous and
            // not yet booked entries are listed, the last in dark yellow and the others in dark
            // red.
            if (entry.status != SepaRueckgabeEintrag::Status::Unmatched
                && entry.status != SepaRueckgabeEintrag::Status::Ambiguous
                && entry.status != SepaRueckgabeEintrag::Status::NotBooked)
                continue;
            auto *item = new QTreeWidgetItem(file, {entry.text()});
            item->setToolTip(0, entry.text());
            item->setForeground(0,
                                entry.status == SepaRueckgabeEintrag::Status::NotBooked ? Qt::darkYellow : Qt::darkRed);
            item->setFirstColumnSpanned(true);
        }
        // Members of a ZIP file that were not read, each with the reason.
        for (const QString &why : result.nichtGelesen) {
            auto *item = new QTreeWidgetItem(file, {why});
            item->setToolTip(0, why);
            item->setForeground(0, Qt::darkGray);
            item->setFirstColumnSpanned(true);
        }
    }
    // Every file is shown unfolded; the file column takes the spare width while the five count
    // columns fit their contents.
    m_list->expandAll();
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < 6; ++i)
        m_list->header()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("cmdSchliessen"));
    close->setText(tx("&Schließen", "&Close"));
    close->setDefault(true);
    // The single Close button emits rejected, so closing always ends the dialog through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    DialogEinrichten(this);
    resize(Style::twipsToPixels(13000), Style::twipsToPixels(6000));
}

int RueckgabenEinlesen(QWidget *parent)
{
    // Without an open database nothing can be matched or stored, so the command ends before the
    // chooser opens.
    if (!AppState::instance().DatabaseOpen && !MainDatabase().isOpen())
        return 0;
    // The chooser starts in the folder of the last run, or in the data folder the first time; the
    // folder of the first chosen file is remembered for the next run.
    const QString start = Settings::read(QStringLiteral("RueckgabenOrdner"), DataFolder::root());
    const QStringList files = Dialogs::service().openFiles(
        parent, tx("Rückgaben der Bank einlesen", "Read the bank's returns"), start,
        tx("Bankdateien (*.xml *.zip);;Alle Dateien (*)", "Bank files (*.xml *.zip);;All files (*)"));
    if (files.isEmpty())
        return 0;
    Settings::save(QStringLiteral("RueckgabenOrdner"), QFileInfo(files.first()).absolutePath());

    QList<SepaRueckgabenImport> results;
    QStringList failures;
    int stored = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Files are read one after another; only a readable file's matched returns count towards the
    // result, and each unreadable file adds its error text.
    for (const QString &file : files) {
        results << sepaRueckgabenEinlesen(MainDatabase(), file);
        if (results.last().ok())
            stored += results.last().matched;
        else
            failures << results.last().fehler;
    }
    QApplication::restoreOverrideCursor();
    // The errors are shown together, separated by blank lines, before the outcome window, which
    // lists the failed files as well.
    if (!failures.isEmpty())
        Dialogs::message(parent, failures.join(QStringLiteral("\n\n")), DialogService::Icon::Critical);
    FrmRueckgabenErgebnis window(results, parent);
    window.exec();
    return stored;
}
