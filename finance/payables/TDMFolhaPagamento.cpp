/*
 * Loads, shows and saves a simple payroll: the header QFolha, set up by kv::DefineFolha, and the
 * month's employees in QIFolha. Each item value comes from the saved item, else the employee's
 * register, else 0. QIFolha keeps edits in its cache, so marks, typed values and
 * AjustarPercentual's changes stay there until Gravar hands kv::GravaFolha a callback that writes
 * each row through GravarItens. salarioLiq is recomputed per row, while TotaisGravados reads its
 * sums from the database and so shows only what was last saved.
 */
#include "finance/payables/TDMFolhaPagamento.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "finance/payables/RegrasFolha.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

namespace {

using kv::Decimal;

// The listed employees of a month: every value comes from the saved item
// when the payroll has one, else from the employee's register; advances
// from the live 'CRV' documents of the calendar month.
const char *const kItensFolha = R"(with p as (select cast(:0 as integer) as mes, cast(:1 as integer) as ano,
     cast(:2 as integer) as cod, cast(:3 as integer) as emp, cast(:4 as date) as ini, cast(:5 as date) as fim)
select cast(case when fi.folhaivalida = 'S' then 'X' else '' end as varchar(1)) as chk,
       funparcod, pardes, funcentrocustocod, fi.folhaivalida,
       cast(coalesce(fi.folhaisalario, funfolhasalario, 0) as numeric(14,4)) as funfolhasalario,
       cast(coalesce(fi.folhaiadicional, funfolhaadicional, 0) as numeric(14,4)) as funfolhaadicional,
       cast(coalesce(fi.folhaiajudacusto, funfolhaajudacusto, 0) as numeric(14,4)) as funfolhaajudacusto,
       cast(coalesce(fi.folhaidesconto, funfolhadesconto, 0) as numeric(14,4)) as funfolhadesconto,
       cast(coalesce(fi.folhaiadiantsalario, ad.total, 0) as numeric(14,4)) as adiantsalario,
       cast(coalesce(ad.total, 0) as numeric(14,4)) as adiantsalariocalculado,
       fi.folhaiobs
  from p cross join fun join par on parcod = funparcod
  left join folha f on f.folhames = p.mes and f.folhaano = p.ano and f.folhacod = p.cod
  left join folhai fi on fi.folhaifolhacod = f.folhacod and fi.folhaifunparcod = funparcod
  left join (select docdevparcod, sum(docv) as total from doc, p
              where docempparcod = p.emp and doctipo in ('CRV') and docsta not in ('BA','RN','EX','DD')
                and docdvenc between p.ini and p.fim group by docdevparcod) ad on ad.docdevparcod = funparcod
 where funparcod <> 100
   and case when p.cod > 0 then fi.folhaifunparcod is not null else coalesce(parsit, '') <> 'I' end
 order by pardes)";

} // namespace

TDMFolhaPagamento::TDMFolhaPagamento(QObject *dono) : QObject(dono)
{
    setObjectName(QString());

    kv::DefineFolha(QFolha, UsFolha, DsFolha, true);

    QIFolha.SetName(QStringLiteral("QIFolha"));
    QIFolha.SetDatabase(vuzov);
    // The CTE binds :0 to :5 as month, year, payroll code, company, start date and end date. With
    // a code above 0 only employees holding an item of that payroll are listed; with 0, each
    // employee whose parsit isn't 'I'. adiantsalario prefers the saved advance, and
    // adiantsalariocalculado always shows the document sum: a saved 300 against documents of 450
    // gives 300 and 450, and no saved item gives 450 and 450.
    QIFolha.SQL.SetText(QString::fromUtf8(kItensFolha));
    // All six parameters start at 0, so the query has typed values before it is first opened; a
    // code of 0 takes the register branch of the SQL's case.
    for (int i = 0; i < 6; ++i)
        QIFolha.Params[i].SetAsInteger(0);
    // Marks and typed values stay on screen until the save writes them.
    QIFolha.SetCachedUpdates(true);
    const struct {
        const char *nome;
        TFieldType tipo;
        const char *rotulo;
    } campos[] = {
        {"chk", ftString, ""},
        {"funparcod", ftInteger, "Código"},
        {"pardes", ftString, "Funcionário"},
        {"funcentrocustocod", ftInteger, "C.Custo"},
        {"folhaivalida", ftString, "Válida"},
        {"funfolhasalario", ftFloat, "Salário Base"},
        {"funfolhaadicional", ftFloat, "Adicional Fixo"},
        {"funfolhaajudacusto", ftFloat, "Adicional Variável"},
        {"funfolhadesconto", ftFloat, "Desconto"},
        {"adiantsalario", ftFloat, "Adiantamentos"},
        {"adiantsalariocalculado", ftFloat, "Adiant. Calculado"},
        {"folhaiobs", ftString, "Observação"},
    };
    for (const auto &c : campos)
        QIFolha.AddField(QString::fromLatin1(c.nome), c.tipo)->SetDisplayLabel(QString::fromUtf8(c.rotulo));
    // salarioLiq is the one column not read from the query; OnCalcFields fills it for each row.
    QIFolha.AddField(QStringLiteral("salarioLiq"), ftFloat, fkCalculated)
        ->SetDisplayLabel(QStringLiteral("Salário Liq."));
    QIFolha.OnCalcFields = [this](TDataSet *d) { QIFolhaCalcFields(d); };
    DsIFolha.SetDataSet(&QIFolha);
    DsIFolha.AutoEdit = false;
}

void TDMFolhaPagamento::AbrirFolha(int codigo)
{
    kv::AbreFolha(QFolha, codigo);
}

void TDMFolhaPagamento::AbrirItens(int mes, int ano)
{
    kv::AbreItensFolha(QFolha, QIFolha, mes, ano);
}

// Feeds salary, fixed and variable additions, discount and advances to TPoliticaFolhaPagamento and
// stores its SalarioLiquido in salarioLiq; GravarItens later writes that value as
// folhaisalarioliq.
void TDMFolhaPagamento::QIFolhaCalcFields(TDataSet *DataSet)
{
    const auto valor = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome))->AsDecimal(); };
    DataSet->FieldByName(QStringLiteral("salarioLiq"))
        ->SetAsDecimal(TPoliticaFolhaPagamento(valor("funfolhasalario"), valor("funfolhaadicional"),
                                               valor("funfolhaajudacusto"), valor("funfolhadesconto"),
                                               valor("adiantsalario"))
                           .SalarioLiquido());
}

void TDMFolhaPagamento::Gravar()
{
    // Passes true where the complete payroll passes false; GravaFolha calls back with the header's
    // code and whether it was new.
    kv::GravaFolha(QFolha, DsFolha, true, QIFolha, [this](int folha, bool nova) { GravarItens(folha, nova); });
}

void TDMFolhaPagamento::GravarItens(int folha, bool nova)
{
    // colunas is the write order of an item; the callback reads campos[i - 2], so it serves
    // indexes 2 to 10, from the cost centre to the note.
    static const QStringList colunas{
        QStringLiteral("folhaifolhacod"),      QStringLiteral("folhaifunparcod"),
        QStringLiteral("folhaicentrocustocod"), QStringLiteral("folhaisalario"),
        QStringLiteral("folhaiadicional"),     QStringLiteral("folhaiajudacusto"),
        QStringLiteral("folhaidesconto"),      QStringLiteral("folhaiadiantsalario"),
        QStringLiteral("folhaisalarioliq"),    QStringLiteral("folhaivalida"),
        QStringLiteral("folhaiobs")};
    // The screen's columns of each item column from the cost centre on.
    static const char *const campos[] = {"funcentrocustocod", "funfolhasalario", "funfolhaadicional",
                                         "funfolhaajudacusto", "funfolhadesconto", "adiantsalario",
                                         "salarioLiq", "chk", "folhaiobs"};
    kv::GravaItensFolha(QIFolha, folha, nova, colunas, [this](int i) -> QVariant {
        // For example i = 3 (folhaisalario) reads campos[1], funfolhasalario, and i = 8
        // (folhaisalarioliq) reads campos[6], the calculated salarioLiq.
        TField *f = QIFolha.FieldByName(QString::fromLatin1(campos[i - 2]));
        if (i == 2 || i == 10)
            return f->Value();
        // The grid's 'X' becomes 'S' and anything else 'N', the reverse of how the SQL builds chk.
        if (i == 9)
            return f->AsString() == QLatin1String("X") ? QStringLiteral("S") : QStringLiteral("N");
        // Every money column, the net included, passes through kv::ValorFolha before being
        // written.
        return kv::ValorFolha(f->AsDecimal()).toVariant();
    });
}

// Walks every row, marked or not, setting v + v × p / 100: 2000 with p = 5 gives 2100, with p =
// -10 gives 1800. The changes stay in the cache until Gravar.
void TDMFolhaPagamento::AjustarPercentual(const QString &campo, const kv::Decimal &p)
{
    const TBookmark marca = QIFolha.GetBookmark();
    QIFolha.DisableControls();
    for (QIFolha.First(); !QIFolha.Eof(); QIFolha.Next()) {
        TField *f = QIFolha.FieldByName(campo);
        const Decimal v = f->AsDecimal();
        // Each row is edited and posted on its own; with cached updates the Post stores the value
        // in the cache.
        QIFolha.Edit();
        f->SetAsDecimal(kv::ValorFolha(v * p / Decimal(100) + v));
        QIFolha.Post();
    }
    if (QIFolha.BookmarkValid(marca))
        QIFolha.GotoBookmark(marca);
    QIFolha.EnableControls();
}

std::array<kv::Decimal, 6> TDMFolhaPagamento::TotaisGravados() const
{
    // Sums from the database over items marked 'S' of the open header; with QFolha closed the code
    // is 0. The sixth sum is, per item, salary plus both additions minus discount and advances.
    const QVariantList s = RetornaValor(
                               QStringLiteral("select sum(folhaisalario),sum(folhaiadicional),sum(folhaiajudacusto),"
                                              "sum(folhaidesconto),sum(folhaiadiantsalario),sum(folhaisalario + "
                                              "folhaiadicional + folhaiajudacusto - folhaidesconto - "
                                              "folhaiadiantsalario)from folha join folhai on folhacod=folhaifolhacod "
                                              "where folhaivalida='S' and folhacod=:0"),
                               QFolha.Active() ? QFolha.FieldByName(QStringLiteral("folhacod"))->Value() : QVariant(0))
                               .toList();
    // t starts default-constructed, and only as many entries as the returned row holds are read
    // into it.
    std::array<Decimal, 6> t{};
    for (int i = 0; i < 6 && i < s.size(); ++i)
        Decimal::fromVariant(s[i], &t[size_t(i)]);
    return t;
}
