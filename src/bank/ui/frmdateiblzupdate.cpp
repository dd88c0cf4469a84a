/*
 * Imports a local semicolon-separated bank file into the main database. The constructor builds a
 * fixed-size column: a file picker, a red format note, two boxed sample lines and the take-over
 * button. takeOver checks the file field, runs DateiEinlesen on MainDatabase under a wait cursor,
 * and reports success, or failure with its reason, in a dialog.
 */
#include "bank/ui/frmdateiblzupdate.h"

#include "bank/bankdirectory.h"
#include "db/database.h"
#include "db/databases.h"
#include "messages/messages.h"
#include "ui/captionedfield.h"
#include "ui/dialogs.h"
#include "ui/helpers.h"
#include "ui/style.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds a boxed label with inner margins; it is used for both the format line and the example
// line.
QLabel *framedLine(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Box);
    label->setContentsMargins(6, 4, 6, 4);
    return label;
}
} // namespace

FrmDateiBLZUpdate::FrmDateiBLZUpdate(QWidget *parent)
    : ChildWindow(QStringLiteral("frmDateiBLZUpdate"), QStringLiteral("Aus CSV-Datei laden"), parent)
{
    setFixedSizeWindow(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    m_file = new CaptionedField(QStringLiteral("txtLW"), QStringLiteral("Datei auswählen"), CaptionedField::File, this);
    m_file->setMinimumWidth(Style::twipsToPixels(7000));
    layout->addWidget(m_file);

    auto *note = new QLabel(QStringLiteral("Format bitte unbedingt einhalten Beispiel:"), this);
    note->setObjectName(QStringLiteral("lblHinweis"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(note);
    layout->addWidget(framedLine(QStringLiteral("lblFormat"),
                                 QStringLiteral("Land ; Bankleitzahl ; Bankname ; Plz* ; Ort* ; Bic*"), this));
    layout->addWidget(framedLine(QStringLiteral("lblBeispiel"),
                                 QStringLiteral("DE;70150000;Stadtsparkasse München;80791;München;SSKMDEMMXXX"), this));
    auto *optional = new QLabel(QStringLiteral("*sind optional und müssen nicht angegeben werden"), this);
    optional->setObjectName(QStringLiteral("lblOptional"));
    layout->addWidget(optional);

    m_takeOver = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
    m_takeOver->setObjectName(QStringLiteral("cmdUebernehmen"));
    Style::setHintToolTip(m_takeOver, QStringLiteral("Klicken Sie, um Änderungen zu übernehmen"));
    layout->addWidget(m_takeOver, 0, Qt::AlignRight);
    connect(m_takeOver, &QPushButton::clicked, this, &FrmDateiBLZUpdate::takeOver);
}

void FrmDateiBLZUpdate::takeOver()
{
    // A true result from the mandatory-field check ends here, before the wait cursor is set, so no
    // file is read when the field is empty.
    if (PflichtfelderPruefen({m_file}))
        return;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // DateiEinlesen gets a callback for the questions it asks during the import. The callback
    // drops the wait cursor while the dialog is open and sets it again afterwards, so the single
    // restore below stays balanced. An empty question text is replaced by message 61.
    const bool ok = DateiEinlesen(
        MainDatabase(), m_file->text(),
        [this](const QString &question) {
            QApplication::restoreOverrideCursor();
            const bool yes = Dialogs::question(this, question.isEmpty() ? MessageText(61) : question);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return yes;
        },
        &error);
    // Removes the wait cursor set before the call, whichever result DateiEinlesen gave.
    QApplication::restoreOverrideCursor();
    // The reason is appended after a blank line only when DateiEinlesen filled error; otherwise
    // message 63 stands alone.
    if (ok)
        Dialogs::message(this, MessageText(62), DialogService::Icon::Information);
    else
        Dialogs::message(this, MessageText(63) + (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error),
                         DialogService::Icon::Warning);
}
