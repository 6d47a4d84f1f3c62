/*
 * Builds an unsaved copy of a stored proposal in the screen's header and item datasets. The
 * constructor refuses a header still being edited and an empty or closed item set. Executar then
 * reads the source header, appends a header row and copies the listed columns into it. It reads
 * the source items priced with the new header's price list, customer, plan and collection type,
 * and appends one item row for each. The sum of quantity × value goes into both header totals.
 */
#include "sales/baskets/TServicoCestaPropCopiarProposta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

namespace {

const char *const colunasCabecalhoCopia[] = {
    "cbpropcadusuparcod", "cbpropcadhorario", "cbpropaltusuparcod", "cbpropalthorario", "cbpropacao",
    "cbpropsta",          "cbpropdes",        "cbproplpcod",        "cbpropcadcli",     "cbpropcliparcod",
    "cbpropclinome",      "cbpropclicnpj",    "cbpropcliuf",        "cbpropclimuncod",  "cbpropecliemail",
    "cbpropclifone",      "cbpropclicontato", "cbpropplpgcod",      "cbproptccod",      "cbpropcadpro",
    "cbpropcbprocod",     "cbpropobs",        "cbpropvl",           "cbpropvlven",      "cbpropobssep",
    "cbpropdtprog"};

const char *const colunasItemCopia[] = {"cbpropiprocod", "prodes", "cbpropivl", "cbpropiqtde", "cbpropivlven",
                                   "estqtdedisp"};

// Yields 0 when the dataset has no such field, so a missing column sends 0 to the price function
// instead of failing.
int inteiroCopia(const TDataSet *ds, const char *campo)
{
    const TField *f = ds->FindField(QString::fromLatin1(campo));
    return f ? f->AsInteger() : 0;
}

} // namespace

TServicoCestaPropCopiarProposta::TServicoCestaPropCopiarProposta(TDataSet *cabecalho, TDataSet *itens, int proposta)
    : m_cabecalho(cabecalho), m_itens(itens), m_proposta(proposta)
{
    // A header in edit or insert would be left behind by the Append below, so the copy is refused
    // first.
    if (cabecalho->State() == dsEdit || cabecalho->State() == dsInsert)
        throw Exception(QStringLiteral("Necessário gravar dados antes de copiar proposta."));
    if (!itens->Active() || itens->IsEmpty())
        throw Exception(QStringLiteral("Necessário buscar proposta de referência para copiar"));
}

void TServicoCestaPropCopiarProposta::Executar()
{
    auto origem = AbreConsulta(
        QStringLiteral("select cbprop.*, lpdes, par.pardes, mundes, plpgdes, tcdes, pro.prodes from cbprop "
                       "left join lp on cbproplpcod=lpcod left join par on cbpropcliparcod=parcod "
                       "left join mun on cbpropclimuncod=muncod left join plpg on cbpropplpgcod=plpgcod "
                       "left join tc on cbproptccod=tccod left join pro on cbpropcbprocod=procod "
                       "where cbpropcod = :0"),
        m_proposta);
    // A code with no stored header stops the copy before anything is appended.
    if (origem->IsEmpty())
        throw Exception(QStringLiteral("Necessário buscar proposta de referência para copiar"));

    m_cabecalho->Append();
    // The copy gets code 0, so it does not carry the source proposal's code.
    m_cabecalho->FieldByName(QStringLiteral("cbpropcod"))->SetAsInteger(0);
    for (const char *c : colunasCabecalhoCopia) {
        const QString nome = QString::fromLatin1(c);
        m_cabecalho->FieldByName(nome)->SetValue(origem->FieldByName(nome)->Value());
    }

    // Runs after the header copy on purpose: :1, :3, :4 and :5 are read from the header just
    // filled. Free stock is in whole packages, truncated. For example, 100 in stock with 10
    // reserved and the rest 0, over a multiple of 12, gives 90/12 = 7.5, so 7.
    auto itens = AbreConsulta(
        QStringLiteral(
            "select cbpropicbpropcod, cbpropiprocod, cbpropiqtde, cbpropipercdesc, cbpropivlven, prodes, "
            "f_arredonda(fprvlven,2) as cbpropivl, "
            "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as estqtdedisp "
            "from cbpropi join pro on cbpropiprocod=procod "
            "join uve on procod=uveprocod and uvetipo='P' and uvedispven='S' "
            "join est on procod=estprocod and estempparcod=:0 "
            "left join f_preco(cast(:1 as integer), cast(:2 as integer), cast(:3 as integer), cast(:4 as integer), "
            "cast(:5 as integer)) as preco on procod = fprprocod and uvecod = fprembcod "
            "where cbpropicbpropcod= :6 order by prodes"),
        QVariantList{CodigoEmpresa, inteiroCopia(m_cabecalho, "cbproplpcod"), FuncionarioUsuario(),
                     inteiroCopia(m_cabecalho, "cbpropcliparcod"), inteiroCopia(m_cabecalho, "cbpropplpgcod"),
                     inteiroCopia(m_cabecalho, "cbproptccod"), m_proposta});
    // Built from the values as stored in the new rows. For example, 3 at 2.50 plus 2 without price
    // gives 7.50 + 0 = 7.50.
    kv::Decimal total;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        m_itens->Append();
        m_itens->FieldByName(QStringLiteral("cbpropicbpropcod"))->SetAsInteger(0);
        // The discount starts at 0 because the item is priced again at today's value.
        m_itens->FieldByName(QStringLiteral("cbpropipercdesc"))->SetAsInteger(0);
        for (const char *c : colunasItemCopia) {
            const QString nome = QString::fromLatin1(c);
            m_itens->FieldByName(nome)->SetValue(itens->FieldByName(nome)->Value());
        }
        // A product without price today is left without value: "Sem Preço".
        if (itens->FieldByName(QStringLiteral("cbpropivl"))->IsNull())
            m_itens->FieldByName(QStringLiteral("cbpropivl"))->SetAsInteger(0);
        // Each row is posted before the next Append and before its value is read into the total.
        m_itens->Post();
        total += itens->FieldByName(QStringLiteral("cbpropiqtde"))->AsDecimal()
                 * m_itens->FieldByName(QStringLiteral("cbpropivl"))->AsDecimal();
    }
    // Both totals get the same sum and overwrite the source totals copied above.
    m_cabecalho->FieldByName(QStringLiteral("cbpropvl"))->SetAsDecimal(total);
    m_cabecalho->FieldByName(QStringLiteral("cbpropvlven"))->SetAsDecimal(total);
}
