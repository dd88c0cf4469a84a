#pragma once

#include "ui/childwindow.h"

class CaptionedField;
class QPushButton;

// "Aus CSV-Datei laden": imports a local semicolon-separated bank file.
class FrmDateiBLZUpdate : public ChildWindow
{
    Q_OBJECT

public:
    explicit FrmDateiBLZUpdate(QWidget *parent = nullptr);

    CaptionedField *fileField() const { return m_file; }
    QPushButton *takeOverButton() const { return m_takeOver; }
    void takeOver();

private:
    CaptionedField *m_file;
    QPushButton *m_takeOver;
};
