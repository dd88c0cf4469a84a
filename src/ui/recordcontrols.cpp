/*
 * Builds the controls shared by windows that show one stored row at a time: a button row with four
 * navigation buttons plus delete and save, and a group box of read-only stamp fields. It also
 * moves a cursor after a deletion. The builders only create and lay out widgets, parenting each
 * button and the frame to the window; the caller gets the raw pointers back in a struct and
 * connects delete and save itself. A navigation click reaches the caller's navigate callback with
 * an index from 0 to 3.
 */
#include "ui/recordcontrols.h"

#include "db/cursor.h"
#include "db/dberror.h"
#include "ui/captionedfield.h"
#include "ui/helpers.h"
#include "ui/style.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

RecordButtons makeRecordButtons(QWidget *window, const std::function<void(int)> &navigate)
{
    RecordButtons buttons;
    buttons.row = new QHBoxLayout;
    const char *texts[4] = {"<<", "<", ">", ">>"};
    const char *tips[4] = {"Gehe zum ersten Datensatz", "Gehe zu vorherigen Datensatz", "Gehe zum nächsten Datensatz",
                           "Gehe zum letzten Datensatz"};
    for (int i = 0; i < 4; ++i) {
        // The array order, the object names cmdNav(0)…cmdNav(3) and the value passed to navigate
        // all share the index i.
        buttons.nav[i] = new QPushButton(QString::fromLatin1(texts[i]), window);
        buttons.nav[i]->setObjectName(QStringLiteral("cmdNav(%1)").arg(i));
        buttons.nav[i]->setFixedWidth(40);
        Style::setHintToolTip(buttons.nav[i], QString::fromUtf8(tips[i]));
        buttons.row->addWidget(buttons.nav[i]);
        // The lambda captures navigate and i by value, so each button keeps its own index after
        // the loop; with window as context, the connection ends when the window is destroyed.
        QObject::connect(buttons.nav[i], &QPushButton::clicked, window, [navigate, i] { navigate(i); });
    }
    // The stretch pushes delete and save to the right end of the row.
    buttons.row->addStretch();
    buttons.remove = new QPushButton(QStringLiteral("&Löschen"), window);
    buttons.remove->setObjectName(QStringLiteral("cmdLoeschen"));
    Style::setHintToolTip(buttons.remove, QStringLiteral("Löscht den ausgewählten Datensatz"));
    buttons.save = new QPushButton(QStringLiteral("&Speichern"), window);
    buttons.save->setObjectName(QStringLiteral("cmdSpeichern"));
    Style::setHintToolTip(buttons.save, QStringLiteral("Bearbeiten / Hinzufügen des Datensatzes"));
    buttons.row->addWidget(buttons.remove);
    buttons.row->addWidget(buttons.save);
    return buttons;
}

StampFrame makeStampFrame(QWidget *window, bool computer)
{
    StampFrame stamps;
    stamps.frame = new QGroupBox(QStringLiteral("Datensatzanlage / Änderungen"), window);
    stamps.frame->setObjectName(QStringLiteral("fraAnlage"));
    auto *layout = new QHBoxLayout(stamps.frame);
    QList<std::pair<const char *, const char *>> fields {{"txtDatum", "Datum:"}, {"txtAnwender", "Anwender:"}};
    // The Computer field is only added when computer is true; fields holds Datum, Anwender and
    // then Computer, in that order.
    if (computer)
        fields << std::pair<const char *, const char *> {"txtComputer", "Computer"};
    for (const auto &[name, caption] : fields) {
        auto *field = new CaptionedField(QString::fromLatin1(name), QString::fromLatin1(caption), CaptionedField::Plain,
                                         stamps.frame);
        field->setReadOnly(true);
        layout->addWidget(field);
        stamps.fields << field;
    }
    return stamps;
}

void NachLoeschenBewegen(QWidget *window, Cursor &cursor)
{
    // The cursor already stands on the following row; one step back lets ">" land on it.
    try {
        // A DbError from the step back is swallowed, so the ">" move below still runs; 2 is the
        // ">" button's navigation index.
        cursor.movePrevious();
    } catch (const DbError &) {
    }
    Navigieren(window, 2, cursor);
}
