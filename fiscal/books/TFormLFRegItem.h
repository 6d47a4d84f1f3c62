#pragma once
// "Registro de Saídas por Item da Portaria e por CFOP" and "REA - POR ITEM
// E CFOP": the period, species and first page of the two books by item and
// CFOP, to a printer or the desktop file. The books are LivroItemCFOP.

#include "fiscal/books/FormLivro.h"
#include "fiscal/books/LivroItemCFOP.h"

class TFormLFRegItem : public TFormLivroPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFRegItem(QWidget *parent = nullptr);
    ~TFormLFRegItem() override;
    void Gera(const QString &destino) override;
};

class TFormLFREA : public TFormLivroPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFREA(QWidget *parent = nullptr);
    ~TFormLFREA() override;
    void Gera(const QString &destino) override;
};

// The one instance of each, null while none is open.
extern TFormLFRegItem *FormLFRegItem;
extern TFormLFREA *FormLFREA;
