#pragma once

#include <QList>

#include <functional>

class CaptionedField;
class Cursor;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The controls of a window that shows one stored row at a time.
struct RecordButtons
{
    QHBoxLayout *row; // "<<", "<", ">", ">>", a stretch, "&Löschen", "&Speichern"
    QPushButton *nav[4]; // cmdNav(0) … cmdNav(3): first, previous, next, last
    QPushButton *remove; // cmdLoeschen
    QPushButton *save; // cmdSpeichern
};

// The button row; a click on a navigation button calls navigate with its index.
RecordButtons makeRecordButtons(QWidget *window, const std::function<void(int)> &navigate);

// The frame "Datensatzanlage / Änderungen" with read-only fields for the stamps of the last
// change: "Datum:", "Anwender:" and, with computer, "Computer".
struct StampFrame
{
    QGroupBox *frame;
    QList<CaptionedField *> fields;
};
StampFrame makeStampFrame(QWidget *window, bool computer);

// After the current row was deleted: the cursor moves as ">" does, to the row that followed
// or the new last one, with the navigation buttons enabled to match.
void NachLoeschenBewegen(QWidget *window, Cursor &cursor);
