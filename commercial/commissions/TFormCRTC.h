#pragma once
// "Manutenção de Comissões por Tipo de Cobrança": for one representative
// category and the current company, the rates per collection type, on the
// sales data module's list. Entries stay in the list until Gravar, which
// applies them in one transaction: no transaction is held while the user
// edits.

#include "commercial/commissions/FormTabelaCategoria.h"
#include "registers/RotinasCadastros.h"

class TDBGrid;

class TFormCRTC : public kv::FormTabelaCategoria
{
    Q_OBJECT
public:
    explicit TFormCRTC(QWidget *parent = nullptr);
    ~TFormCRTC() override;

    kv::CodigoBusca Tipo;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4;
    TDBGrid *DBGrid1;

    void Escolhe(int codigo) override;
    bool tbGravarClick(TObject *Sender) override;
    // Enter in "% Dedução".
    void ArmazenaEntrada();
    // The type field left with a new code that exists, or its search used.
    void TipoEscolhido();

protected:
    QList<QWidget *> CamposEntrada() const override;
    QList<QWidget *> Descricoes() const override;
    QList<QWidget *> Botoes() const override;
    QWidget *PrimeiroCampo() const override;
    void Desiste() override;
};

extern TFormCRTC *FormCRTC;
