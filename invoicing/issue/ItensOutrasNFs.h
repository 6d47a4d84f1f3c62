#pragma once
// The items of an other outgoing invoice, without the window: the product
// found by code, reference or bar code and its packaging, an item already
// there offered for change or deletion, the tax rule row of the operation,
// product, company and partner's state with the taxes it suggests, the
// checks of a new item, writing it into the invoice's cached item rows (the
// item of the same product and packaging replaced), the invoice's running
// totals and the item rows' own events. The panel's texts live in `Painel`;
// the screen copies them to and from its edits around each step.

#include "core/RotinasDominio.h"
#include "invoicing/issue/ImpostosOutrasNFs.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDataSet;
class TQuery;

namespace kv {

// The edit a refusal sends the user back to.
enum class CampoOutrasNFs { Nenhum, Produto, Qtde, Parceiro };

class ERecusaItemOutrasNFs : public Exception
{
public:
    ERecusaItemOutrasNFs(const QString &mensagem, CampoOutrasNFs campo) : Exception(mensagem), m_campo(campo) {}
    CampoOutrasNFs Campo() const { return m_campo; }

private:
    CampoOutrasNFs m_campo;
};

// What an item already there became after the question.
enum class ItemExistenteOutrasNFs { Nenhum, Alterar, Excluir, Cancelar };

// The tax rule row of the product for the operation, the current company
// and the partner's state; the quantity gives the Simples credit. None when
// the statement finds no row (no price row of the company for that state,
// no stock row of the product...).
std::optional<RegraOutrasNFs> LeRegraOutrasNFs(int operacao, int produto, int empresa, int parceiro,
                                               const Decimal &quantidade);

class ItensOutrasNFs
{
public:
    // The header and the items of the invoice on screen; the rules give the
    // items their calculated fields and new-row values.
    ItensOutrasNFs(TQuery &cabecalho, TQuery &itens);

    TQuery &Cabecalho;
    TQuery &Itens;
    // The operation of the invoice, as the screen loaded it.
    DadosOperacao Operacao;
    PainelOutrasNFs Painel;
    // What the product code holds: "Pro.", "Ref." or "C.B.".
    QString ModoBusca = QStringLiteral("Pro.");
    // The company allows fractional quantities (conf_usa_qtde_frac 'S').
    bool QuantidadeFracionada = false;
    // The status bar's count of items and total cost.
    int QtdeItens = 0;
    Decimal CustoTotal;
    // The choice of a row of a search statement; the lookup dialog unless
    // replaced. True when a row was chosen, its values in `linha`.
    std::function<bool(const QString &sql, QStringList &linha)> Escolhe;
    // The question about an item already there: "mrAlterar", "mrExcluir"
    // (confirmed) or "mrCancelar".
    std::function<QString()> PerguntaExistente;

    int Empresa() const;
    int Parceiro() const;
    int CodigoOperacao() const;
    bool Editando() const;

    // --- product and packaging
    // The typed code by the search mode; true when a product and its
    // packaging are now in the panel (the search dialog opens when nothing
    // is found).
    bool LocalizaProduto();
    // The product search dialog; true when a row was taken. A cancel puts
    // the panel back as it was.
    bool BuscaProduto();
    // After a product was found or chosen: an item of the same product and
    // packaging is offered for change or deletion; otherwise, or after
    // Alterar, its packaging data are loaded.
    void ProdutoEscolhido();
    ItemExistenteOutrasNFs VerificaItemExistente();
    void CarregaEmbalagem();

    // --- taxes and adding
    // Leaving the quantity: the taxes the rule suggests.
    void SaiQuantidade();
    // The checks of the panel, the tax data check, the item written (or the
    // one of the same product and packaging replaced) and the totals. A
    // refusal raises ERecusaItemOutrasNFs and leaves everything as it was.
    void AdicionaItem();
    void ValidaItem() const;
    RegraOutrasNFs ConfereTributacao() const;
    // Adds (1) or takes away (-1) the current item's share of the header
    // totals, the count and the total cost.
    void SomaItem(int sinal);

    // --- the item rows' events
    void ItensNewRecord(TDataSet *DataSet);
    void ItensCalcFields(TDataSet *DataSet);

private:
    bool localizaItem() const;
    void gravaItem(const RegraOutrasNFs &regra);
};

} // namespace kv
