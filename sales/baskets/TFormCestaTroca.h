#pragma once
// "Alterar Item de Produção de Cesta Básica": an open production order of a
// proposal, its basket lines and their components; a double click on a
// component exchanges it for products of the same selling total (the item
// dialog), the components' amounts may be typed in place, and "&Gravar"
// saves the exchange through the window-less rules, moving the reservations.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "sales/baskets/TFormCestaEPBusca.h"
#include "sales/baskets/TrocaItemCesta.h"

class TBitBtn;
class TDBGrid;
class TEdit;
class TToolBar;
class TToolButton;

// "Busca Ordem de Produção" of the exchange: the typed text always filters
// the proposal's description.
class TFormCestaTrocaBusca : public TFormCestaEPBusca
{
    Q_OBJECT
public:
    explicit TFormCestaTrocaBusca(QWidget *parent = nullptr);
    QString SQLPesquisa() const override;
    void FormShow(TObject *Sender) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;

private:
    int m_coluna = -1;
};

// "Alterar Item": the replacement lines of one component.
class TFormCestaTrocaItem : public TForm
{
    Q_OBJECT
public:
    TFormCestaTrocaItem(int livro, int cliente, int plano, int cobranca, QWidget *parent = nullptr);

    // The replaced component, filled by the caller.
    TEdit *EditTrocCod, *EditTrocDes, *EditTrocVlTab, *EditTrocVlVen, *EditTrocQtde, *EditTrocTotal;
    TEdit *EditProCod, *EditProDes, *EditEmb, *EditVlTab, *EditVlVen, *EditQtde, *EditTotal;
    TBitBtn *bbPro;
    TEdit *EditValor, *EditNumItens;
    TBitBtn *bbFinalizar;
    TQuery QueryLinhas;
    TDataSource DsLinhas;
    TDBGrid *DBGridLinhas;

    kv::Decimal TotalOriginal;
    bool Aceita = false;
    QList<kv::LinhaTroca> Linhas() const;

    // After a valid product code: the existing-line question, the table value.
    void TrataCodigo();
    // Enter in "Qtde": the entry line into the list.
    void AdicionaLinha();
    void Finalizar();

private:
    void recalcula();
    void limpaEntrada();
    int m_livro, m_cliente, m_plano, m_cobranca;
};

class TFormCestaTroca : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaTroca(QWidget *parent = nullptr);
    ~TFormCestaTroca() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TEdit *EditCodigo, *EditData, *EditFuncionario, *EditCliente, *EditLivro, *EditPlano, *EditCobranca;
    TQuery QueryOP, QueryOPI, QueryOPIMP;
    TDataSource DsOP, DsOPI, DsOPIMP;
    TDBGrid *DBGridCesta, *DBGrid1;

    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    // Loads the order; `editando` opens its exchange.
    void Carrega(int opcod, bool editando);
    // The exchange of the component under the cursor, with the dialog's lines.
    void Troca(const QList<kv::LinhaTroca> &linhas);
    void DBGrid1DblClick(TObject *Sender);
    // Leaving a column or the grid of components while a row is typed in:
    // false, with the message and the basket grid focused, when the basket
    // row was produced beyond its plan.
    bool ConfereQtdeProduzida();
    bool Editando() const { return m_editando; }
    QList<kv::ComponenteTroca> Componentes;
    // The components as loaded, which the save finds stored or refuses.
    QList<kv::ComponenteTroca> ComponentesLidos;

private:
    void mostraComponentes();
    // The components' typed row into the list the save writes.
    void guardaEdicao();
    bool m_conferindo = false;
    int m_opcod = 0;
    bool m_editando = false;
    int m_livro = 0, m_cliente = 0, m_plano = 0, m_cobranca = 0;
};

extern TFormCestaTroca *FormCestaTroca;
