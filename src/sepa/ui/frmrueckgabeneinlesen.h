#pragma once

#include "sepa/separueckgaben.h"

#include <QDialog>

class QTreeWidget;

// "Rückgaben einlesen": the outcome of reading the banks' return files, one line per file with
// its counts, and below each file the entries that found no transaction or several.
class FrmRueckgabenErgebnis : public QDialog
{
    Q_OBJECT

public:
    FrmRueckgabenErgebnis(const QList<SepaRueckgabenImport> &results, QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }

private:
    QTreeWidget *m_list = nullptr;
};

// The whole command: the file chooser (camt and pain.002 XML, ZIP; several at once), each file
// read and matched, a file that cannot be read named in a message, then the outcome window.
// Returns how many returns were stored now; 0 also when the chooser was cancelled.
int RueckgabenEinlesen(QWidget *parent);
