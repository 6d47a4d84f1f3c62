#pragma once
// The basket proposal without a window: its figures (list value, discount,
// sale value, the items' unit sale values, the scenarios and commissions),
// the checks of a save in their order, and the save and deletion, each in
// one transaction under the proposal's row lock.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace kv {

struct ItemProposta {
    int produto = 0;
    QString descricao;
    Decimal vl;        // unit list value
    Decimal qtde;      // per basket, a whole number
    Decimal percdesc;  // the proposal's, copied at every save
    Decimal vlven;     // unit sale value
    int estdisp = 0;   // stock available in sales packagings (not stored)
};

struct PropostaCesta {
    int cod = 0;
    QString sta = QStringLiteral("P");
    QString des;
    int lpcod = 0;
    QString cadcli = QStringLiteral("N");  // 'N' registered customer, 'S' described below
    int cliparcod = 0;
    QString clinome, clicnpj, cliuf;
    int climuncod = 0;
    QString cliemail, clifone, clicontato;
    int plpgcod = 0;
    int tccod = 0;
    QString cadpro = QStringLiteral("A");  // 'C' new basket, 'A' the reference basket's composition
    int cbprocod = 0;
    Decimal vl, percdesc, vlven;
    QDate dtprog;
    // The three observations as typed and as last loaded or saved.
    QString obs, obssep, obsnf;
    QString obsLida, obssepLida, obsnfLida;
    QList<ItemProposta> itens;
    // The items as the screen loaded them (SqlItensProposta): a save of a
    // stored proposal that is given them writes its items only when it finds
    // them so under the proposal's lock. As listed after a save.
    std::optional<QList<ItemProposta>> itensLidos;
};

// The items of proposal :1 as every reader takes them (the screen and its
// totals, the save's check, the approval, the production order), in product
// order: every stored item, with the description, the weights of its sales
// packaging and the stock available in sales packagings of company :0 (0
// where the company has no stock row or the product no sales packaging).
QString SqlItensProposta();

// Rounding of the basket screens: halves to the even neighbour.
Decimal ArredondaCesta(const Decimal &valor, int decimais);

// The list value: each line the whole quantity times the unit list value,
// to cents, summed in list order to cents.
Decimal ValorListaProposta(const QList<ItemProposta> &itens);
// The sale value from the list value and the discount (factor to 4 decimals).
Decimal ValorVendaProposta(const Decimal &vl, const Decimal &percdesc);
// The discount that gives the sale value (4 decimals); the list value must be above 0.
Decimal PercDescProposta(const Decimal &vl, const Decimal &vlven);
// An item's unit sale value (factor to 2 decimals).
Decimal ValorVendaItem(const Decimal &vlItem, const Decimal &percdesc);

// One column of the scenario panel.
struct CenarioProposta {
    Decimal vlven;
    QString percCom;  // shown as typed in the panel
    Decimal com;      // commission on the proposal's own sale value
};
std::array<CenarioProposta, 7> CenariosProposta(const Decimal &vlven);

// The unit value of the entry line, typed or formatted "#,##0.00"
// ("1.234,56"); 0 when empty. A text that is no number raises
// kv::EValorInvalido naming "Vl.Ven".
Decimal ValorDigitadoItem(const QString &texto);

// Recomputes the list and sale values from the items and the discount.
void CalculaTotaisProposta(PropostaCesta &p);

// The lines of the checks before a save: products short of stock and
// products without price, each line ended by a line break.
struct CriticaProposta {
    QString estoque;
    QString preco;
};
CriticaProposta CriticaItensProposta(const QList<ItemProposta> &itens);
QString TextoCriticaEstoque(const QString &linhas);
QString TextoCriticaPreco(const QString &linhas);

// The first refusal of the header's checks, in their order, with the column
// of the field to focus; empty when the header passes.
struct RecusaProposta {
    QString mensagem;
    QString coluna;
};
RecusaProposta RecusaCabecalhoProposta(const PropostaCesta &p);

QString PropostaAprovadaNaoAltera();
// The refusal of a save whose items another workstation changed since the
// screen loaded them.
QString PropostaAlteradaPorOutro();
QString PropostaAprovadaNaoExclui();

// Saves the proposal in one transaction: a new one draws its key, an
// existing one is locked and refused when approved meanwhile or, when the
// items it was loaded with are given, when the stored items are no longer
// those; the items given are the proposal's whole list, written by key with
// the discount and their unit sale values, adjusted so that they add up to
// the sale value to the cent, and the stored items no longer listed are
// removed; the changed observations follow. Refuses a proposal without
// items, with a header check failing, an item without price or an
// impossible value. On success
// the proposal holds its key, its figures and its observations as saved.
void GravaPropostaCesta(PropostaCesta &p);

// Deletes the proposal and its items in one transaction under its lock;
// returns the refusal of an approved proposal, or an empty text.
QString ExcluiPropostaCesta(int cod);

// The reference basket's components priced by the proposal's terms, in
// description order; components without a stock row of the company or a
// sellable packaging are left out. Raises "Informe a Cesta" without a basket.
QList<ItemProposta> ItensCestaReferencia(int cesta, const PropostaCesta &termos);
// Adds the basket's components to the list: a product already listed keeps
// its one row, which takes the basket's quantity and price.
void MesclaItensCesta(QList<ItemProposta> &itens, const QList<ItemProposta> &daCesta);

} // namespace kv
