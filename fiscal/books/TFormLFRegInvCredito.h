#pragma once
// "Registro de Inventário  - credito" (the stock on a date, valued net of
// the purchase credit) and "Listagem do valor de ressarcimento de ICMS",
// each to a printer or the desktop file. The books are in LivroInventario.

#include "fiscal/books/FormLivro.h"
#include "fiscal/books/LivroInventario.h"

class TCheckBox;

class TFormLFRegInvCredito : public TFormLivro
{
    Q_OBJECT
public:
    explicit TFormLFRegInvCredito(QWidget *parent = nullptr);
    ~TFormLFRegInvCredito() override;

    TDateTimePicker *Dti;
    TEdit *EditPagina;
    TCheckBox *CheckTotal;

    // The stock date is the server's day each time the form is shown.
    void FormShow(TObject *Sender);
    void Gera(const QString &destino) override;
};

class TFormListaValorRessarc : public TFormLivro
{
    Q_OBJECT
public:
    explicit TFormListaValorRessarc(QWidget *parent = nullptr);
    ~TFormListaValorRessarc() override;

    TCheckBox *CheckTodos;

    void Gera(const QString &destino) override;
};

// The one instance of each, null while none is open.
extern TFormLFRegInvCredito *FormLFRegInvCredito;
extern TFormListaValorRessarc *FormListaValorRessarc;
