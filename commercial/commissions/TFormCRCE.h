#pragma once
// "Manutenção de Comissões": for one representative category, the
// commission rates per product commission category and company, optionally
// narrowed to a payment plan and a customer group. Rows are stored in the
// list by Enter in "% Máximo" and written together by Gravar.

#include "commercial/commissions/FormTabelaCategoria.h"
#include "registers/RotinasCadastros.h"

#include <memory>

class TDBGrid;
class TDMComissao;

class TFormCRCE : public kv::FormTabelaCategoria
{
    Q_OBJECT
public:
    explicit TFormCRCE(QWidget *parent = nullptr);
    ~TFormCRCE() override;

    kv::CodigoBusca Categoria, Grupo, Plano, Empresa;
    TEdit *EditGCSigla;
    TEdit *EditPercCom, *EditPercDesc, *EditPercInter, *EditPercDed, *EditPercMin, *EditPercMax;
    TDBGrid *DBGrid1;

    TDMComissao &Modulo() const { return *m_dm; }

    void Escolhe(int codigo) override;
    bool tbGravarClick(TObject *Sender) override;
    // Enter in "% Máximo": the entry goes into the list.
    void ArmazenaEntrada();
    // The company field left with a new code, or its search used.
    void EmpresaEscolhida();
    void DBGrid1DblClick(TObject *Sender);

protected:
    QList<QWidget *> CamposEntrada() const override;
    QList<QWidget *> Descricoes() const override;
    QList<QWidget *> Botoes() const override;
    QWidget *PrimeiroCampo() const override;
    void Desiste() override;

private:
    QList<TEdit *> percentuais() const;

    std::unique_ptr<TDMComissao> m_dm;
};

extern TFormCRCE *FormCRCE;
