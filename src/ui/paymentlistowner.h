#pragma once

// A window that shows a payment list with its totals and error count. The record editor
// informs it after it changed a row, without knowing which window it is.
class PaymentListOwner
{
public:
    virtual ~PaymentListOwner() = default;

    // Recounts the payment list into the window's totals.
    virtual void GesamtSumme() = 0;
    virtual int AnzahlFehler() const = 0;
    virtual void setAnzahlFehler(int count) = 0;
};
