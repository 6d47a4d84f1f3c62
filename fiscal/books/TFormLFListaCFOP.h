#pragma once
// "Registro de Entradas/Saídas por CFOP": the period, species, nature and
// first page of the book, to a printer or the desktop file. The book is
// LivroCFOP.

#include "fiscal/books/FormLivro.h"
#include "fiscal/books/LivroCFOP.h"

class TFormLFListaCFOP : public TFormLivroPeriodo
{
    Q_OBJECT
public:
    explicit TFormLFListaCFOP(QWidget *parent = nullptr);
    ~TFormLFListaCFOP() override;

    TRadioGroup *RGNatureza;

    void Gera(const QString &destino) override;
    kv::fiscal::OpcoesLivroCFOP Opcoes() const;
};

// The one instance, null while none is open.
extern TFormLFListaCFOP *FormLFListaCFOP;
