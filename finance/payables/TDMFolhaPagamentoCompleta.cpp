/*
 * Loads, shows and saves the complete payroll in the pattern of the simple one, with every item
 * column driven by kColunasItem: that one table gives the select list built by sqlItens, the
 * grid's fields and the order GravarItens writes. Per row, Politica builds a
 * TPoliticaFolhaPagamentoCompleta and QIFolhaCalcFields copies its charges, discounts and nets
 * into the kCalculados fields. After the items open and after each Post, AtualizarTotais sums the
 * marked rows in the cache and hands them to OnTotais.
 */
#include "finance/payables/TDMFolhaPagamentoCompleta.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/payables/RegrasFolha.h"
#include "finance/payables/TPoliticaFolhaPagamentoCompleta.h"
#include "platform/db/TField.h"

#include <QStringList>
#include <QVariantList>

namespace {

using kv::Decimal;

// The item columns of the complete payroll in the order they are written,
// with the register's column that gives the default of a new payroll (null:
// 0; "adiant": the month's advances).
struct ColunaItem {
    // coluna names both the item column and the query field; padrao is the register column used
    // when no item is saved; rotulo is the grid caption.
    const char *coluna, *padrao, *rotulo;
};
// Order matters: it is both the select order and the write order, so a new entry adds a column to
// the SQL, the grid and the write at once. folhaivlsalariocivil takes its default from the same
// register column as folhaivlsalario.
const ColunaItem kColunasItem[] = {
    {"folhaivlsalario", "funfolhavlsalario", "R$ Salário"},
    {"folhaivlsalariofam", "funfolhavlsalariofam", "R$ Salário Família"},
    {"folhaivlgratificacao", "funfolhavlgratificacao", "R$ Gratificação"},
    {"folhaivlquinquenio", "funfolhavlquinquenio", "R$ Quinquenio"},
    {"folhaiajudacusto", "funfolhaajudacusto", "R$ Ajuda Custo"},
    {"folhaipercinsalubridade", "funfolhapercinsalubridade", "% Insalubridade"},
    {"folhaivlhoraextra", nullptr, "Vl.Hora.Extra"},
    {"folhaivlassiduidade", nullptr, "Vl.Assiduidade"},
    {"folhaivladicionalnoturno", nullptr, "Vl.Adic.Noturno"},
    {"folhaipercinss", "funfolhapercinss", "% INSS"},
    {"folhaipercvaletransp", "funfolhapercvaletransp", "% VT. Desc"},
    {"folhaipercvaleref", "funfolhapercvaleref", "% VR. Desc"},
    {"folhaipercvalealim", "funfolhapercvalealim", "% VA. Desc"},
    {"folhaivlmensalidsind", "funfolhavlmensalidsind", "R$ Sindicato"},
    {"folhaipercirrf", "funfolhapercirrf", "% IRRF"},
    {"folhaipercfgts", "funfolhapercfgts", "% FGTS"},
    {"folhaiadiantsalario", "adiant", "Adiantamentos"},
    {"folhaipercinssempregador", nullptr, "% INSS Empregador"},
    {"folhaivlvaletranspempregador", nullptr, "Vl VT Empregador"},
    {"folhaivlvalerefempregador", nullptr, "Vl VR Empregador"},
    {"folhaivlvalealimempregador", nullptr, "Vl VA Empregador"},
    {"folhaivldescirrf", "funfolhavldescirrf", "R$ Dedução IRRF"},
    {"folhaivldependirrf", "funfolhavldependirrf", "R$ Depend IRRF"},
    {"folhaidesconto", nullptr, "Desconto"},
    {"folhaivlsalariocivil", "funfolhavlsalario", "R$ Salário Civil"},
    {"folhaivlpensaoalimenticia", "funfolhaivlpensaoalimenticia", "R$ Pensão Alim."},
    {"folhaivlfalta", nullptr, "R$ Falta"},
    {"folhaivldescansosemanalremunerado", nullptr, "R$ Descanso Rem."},
    {"folhaivlcomissao", nullptr, "R$ Comissão"},
};

// Calculated fields added after the note; QIFolhaCalcFields fills each by this name.
const std::pair<const char *, const char *> kCalculados[] = {
    {"vlInsalubridade", "R$ Insalubridade"}, {"vlInss", "R$ INSS"},
    {"vlInssEmpregador", "R$ INSS Empregador"}, {"vlValeTransporte", "R$ VT. Desc"},
    {"vlValeRef", "R$ VR. Desc"},             {"vlValeAlim", "R$ VA. Desc"},
    {"vlIRRF", "R$ IRRF"},                    {"vlFGTS", "R$ FGTS"},
    {"vlRecebimentos", "R$ Recebimentos"},    {"vlDescontos", "R$ Descontos"},
    {"salarioLiq", "Salário Liq."},           {"salarioGerencial", "Salário Gerencial"},
};

QString sqlItens()
{
    QStringList valores;
    for (const ColunaItem &c : kColunasItem) {
        // Three defaults: null gives coalesce(fi.col, 0); "adiant" gives the summed documents,
        // then 0; any other the register column, then 0. So folhaivlsalario becomes
        // cast(coalesce(fi.folhaivlsalario, funfolhavlsalario, 0) as numeric(14,4)) as
        // folhaivlsalario.
        const QString padrao = !c.padrao                       ? QStringLiteral("0")
                               : qstrcmp(c.padrao, "adiant") == 0 ? QStringLiteral("ad.total, 0")
                                                                  : QString::fromLatin1(c.padrao) + QStringLiteral(", 0");
        // %1 appears twice, and arg fills both with the item column.
        valores << QStringLiteral("cast(coalesce(fi.%1, %2) as numeric(14,4)) as %1")
                       .arg(QString::fromLatin1(c.coluna), padrao);
    }
    // Beyond the simple payroll's SQL this adds funempparcod, keeps only employees with
    // fungerarfolha 'S', orders by company then name, and has no separate column for the
    // calculated advances.
    return QStringLiteral(
               "with p as (select cast(:0 as integer) as mes, cast(:1 as integer) as ano, cast(:2 as integer) as cod, "
               "cast(:3 as integer) as emp, cast(:4 as date) as ini, cast(:5 as date) as fim) "
               "select cast(case when fi.folhaivalida = 'S' then 'X' else '' end as varchar(1)) as chk, funempparcod, "
               "funparcod, pardes, funcentrocustocod, fi.folhaivalida, ")
           + valores.join(QStringLiteral(", "))
           + QStringLiteral(
               ", fi.folhaiobs from p cross join fun join par on parcod = funparcod "
               "left join folha f on f.folhames = p.mes and f.folhaano = p.ano and f.folhacod = p.cod "
               "left join folhai fi on fi.folhaifolhacod = f.folhacod and fi.folhaifunparcod = funparcod "
               "left join (select docdevparcod, sum(docv) as total from doc, p where docempparcod = p.emp and doctipo "
               "in ('CRV') and docsta not in ('BA','RN','EX','DD') and docdvenc between p.ini and p.fim group by "
               "docdevparcod) ad on ad.docdevparcod = funparcod "
               "where funparcod <> 100 and fungerarfolha = 'S' and case when p.cod > 0 then fi.folhaifunparcod is "
               "not null else coalesce(parsit, '') <> 'I' end order by funempparcod, pardes");
}

} // namespace

TDMFolhaPagamentoCompleta::TDMFolhaPagamentoCompleta(QObject *dono) : QObject(dono)
{
    setObjectName(QString());
    // false is the flag the simple payroll passes as true.
    kv::DefineFolha(QFolha, UsFolha, DsFolha, false);

    QIFolha.SetName(QStringLiteral("QIFolha"));
    QIFolha.SetDatabase(vuzov);
    QIFolha.SQL.SetText(sqlItens());
    for (int i = 0; i < 6; ++i)
        QIFolha.Params[i].SetAsInteger(0);
    QIFolha.SetCachedUpdates(true);
    QIFolha.AddField(QStringLiteral("chk"), ftString);
    QIFolha.AddField(QStringLiteral("funempparcod"), ftInteger)->SetDisplayLabel(QStringLiteral("Empresa"));
    QIFolha.AddField(QStringLiteral("funparcod"), ftInteger)->SetDisplayLabel(QStringLiteral("Cód.Func"));
    QIFolha.AddField(QStringLiteral("pardes"), ftString)->SetDisplayLabel(QStringLiteral("Funcionário"));
    QIFolha.AddField(QStringLiteral("funcentrocustocod"), ftInteger)->SetDisplayLabel(QStringLiteral("C.Custo"));
    QIFolha.AddField(QStringLiteral("folhaivalida"), ftString);
    // The item fields follow kColunasItem, so their order matches the select list.
    for (const ColunaItem &c : kColunasItem)
        QIFolha.AddField(QString::fromLatin1(c.coluna), ftFloat)->SetDisplayLabel(QString::fromUtf8(c.rotulo));
    QIFolha.AddField(QStringLiteral("folhaiobs"), ftString)->SetDisplayLabel(QStringLiteral("Observação"));
    for (const auto &[nome, rotulo] : kCalculados)
        QIFolha.AddField(QString::fromLatin1(nome), ftFloat, fkCalculated)->SetDisplayLabel(QString::fromUtf8(rotulo));
    QIFolha.OnCalcFields = [this](TDataSet *d) { QIFolhaCalcFields(d); };
    // Each Post on an item row refreshes the totals.
    QIFolha.AfterPost = [this](TDataSet *) { AtualizarTotais(); };
    DsIFolha.SetDataSet(&QIFolha);
    DsIFolha.AutoEdit = false;
}

void TDMFolhaPagamentoCompleta::AbrirFolha(int codigo)
{
    kv::AbreFolha(QFolha, codigo);
}

void TDMFolhaPagamentoCompleta::AbrirItens(int mes, int ano)
{
    kv::AbreItensFolha(QFolha, QIFolha, mes, ano);
    // Totals follow straight away, so the handler sees the newly listed rows.
    AtualizarTotais();
}

// Static, so it works on any dataset with these fields. The 26 values fill ValoresFolhaCompleta by
// position, so their order must follow its members; folhaiadiantsalario, folhaidesconto and
// folhaivlsalariocivil are not read.
TPoliticaFolhaPagamentoCompleta TDMFolhaPagamentoCompleta::Politica(const TDataSet *l)
{
    const auto v = [l](const char *nome) { return l->FieldByName(QString::fromLatin1(nome))->AsDecimal(); };
    return TPoliticaFolhaPagamentoCompleta(ValoresFolhaCompleta{
        v("folhaivlsalario"), v("folhaivlsalariofam"), v("folhaivlgratificacao"), v("folhaivlquinquenio"),
        v("folhaiajudacusto"), v("folhaipercinsalubridade"), v("folhaivlhoraextra"), v("folhaivlassiduidade"),
        v("folhaivladicionalnoturno"), v("folhaivldescansosemanalremunerado"), v("folhaivlcomissao"),
        v("folhaipercinss"), v("folhaipercvaletransp"), v("folhaipercvaleref"), v("folhaipercvalealim"),
        v("folhaipercinssempregador"), v("folhaivlvaletranspempregador"), v("folhaivlvalerefempregador"),
        v("folhaivlvalealimempregador"), v("folhaivlmensalidsind"), v("folhaipercirrf"), v("folhaipercfgts"),
        v("folhaivldescirrf"), v("folhaivldependirrf"), v("folhaivlpensaoalimenticia"), v("folhaivlfalta")});
}

void TDMFolhaPagamentoCompleta::QIFolhaCalcFields(TDataSet *d)
{
    // One policy per row, read once, serves every field below.
    const TPoliticaFolhaPagamentoCompleta p = Politica(d);
    const auto poe = [d](const char *nome, const Decimal &v) { d->FieldByName(QString::fromLatin1(nome))->SetAsDecimal(v); };
    poe("vlInsalubridade", p.Recebimentos().ValorInsalubridade());
    poe("vlInss", p.ValorINSS());
    poe("vlInssEmpregador", p.ValorINSSEmpregador());
    poe("vlValeTransporte", p.Descontos().ValeTransporte());
    poe("vlValeRef", p.Descontos().ValeRefeicao());
    poe("vlValeAlim", p.Descontos().ValeAlimentacao());
    poe("vlIRRF", p.ValorIRRF());
    poe("vlFGTS", p.ValorFGTS());
    poe("vlRecebimentos", p.TotalRecebimentos());
    poe("vlDescontos", p.TotalDescontos());
    // Advances are not among the policy's values and enter only here, for the net.
    poe("salarioLiq", p.SalarioLiquido(d->FieldByName(QStringLiteral("folhaiadiantsalario"))->AsDecimal()));
    poe("salarioGerencial", p.SalarioGerencial());
}

void TDMFolhaPagamentoCompleta::AtualizarTotais()
{
    // The five totals, in the order of campos: salary, receipts, discounts, advances and net.
    std::array<Decimal, 5> t{};
    const char *const campos[] = {"folhaivlsalario", "vlRecebimentos", "vlDescontos", "folhaiadiantsalario",
                                  "salarioLiq"};
    // Rows are read by number through ValueAt instead of moving the cursor. With QIFolha closed
    // the loop runs zero times and OnTotais still gets five default values.
    for (int r = 1; QIFolha.Active() && r <= QIFolha.RecordCount(); ++r) {
        // Only marked rows count: marked rows with salaries 1500 and 2000 and an unmarked one with
        // 1800 give t[0] = 3500.
        if (QIFolha.ValueAt(r, QIFolha.FieldByName(QStringLiteral("chk"))).toString() != QLatin1String("X"))
            continue;
        for (size_t i = 0; i < t.size(); ++i) {
            // A fresh v for each column, so a value that fails to convert can't carry over from
            // the previous one.
            Decimal v;
            Decimal::fromVariant(QIFolha.ValueAt(r, QIFolha.FieldByName(QString::fromLatin1(campos[i]))), &v);
            t[i] += v;
        }
    }
    if (OnTotais)
        OnTotais(t);
}

void TDMFolhaPagamentoCompleta::Gravar()
{
    kv::GravaFolha(QFolha, DsFolha, false, QIFolha, [this](int folha, bool nova) { GravarItens(folha, nova); });
}

void TDMFolhaPagamentoCompleta::GravarItens(int folha, bool nova)
{
    // The three key columns lead; the callback answers for each entry by name.
    QStringList colunas{QStringLiteral("folhaifolhacod"), QStringLiteral("folhaifunparcod"),
                        QStringLiteral("folhaicentrocustocod")};
    // For example folhaiadiantsalario, 17th in kColunasItem, lands at index 19, followed by
    // folhaisalarioliq, folhaivalida and folhaiobs at 20 to 22; 35 columns in all.
    for (const ColunaItem &c : kColunasItem) {
        colunas << QString::fromLatin1(c.coluna);
        // The net salary, the mark and the note come after the advances, as
        // the table orders them.
        if (qstrcmp(c.coluna, "folhaiadiantsalario") == 0)
            colunas << QStringLiteral("folhaisalarioliq") << QStringLiteral("folhaivalida")
                    << QStringLiteral("folhaiobs");
    }
    // colunas is captured by reference, so the callback is good only while this call runs.
    kv::GravaItensFolha(QIFolha, folha, nova, colunas, [this, &colunas](int i) -> QVariant {
        const QString &c = colunas[i];
        if (c == QLatin1String("folhaicentrocustocod"))
            return QIFolha.FieldByName(QStringLiteral("funcentrocustocod"))->Value();
        // Only the net passes through kv::ValorFolha; the other money columns are written as read.
        if (c == QLatin1String("folhaisalarioliq"))
            return kv::ValorFolha(QIFolha.FieldByName(QStringLiteral("salarioLiq"))->AsDecimal()).toVariant();
        // The grid's 'X' is written as 'S', anything else as 'N'.
        if (c == QLatin1String("folhaivalida"))
            return QIFolha.FieldByName(QStringLiteral("chk"))->AsString() == QLatin1String("X") ? QStringLiteral("S")
                                                                                               : QStringLiteral("N");
        if (c == QLatin1String("folhaiobs"))
            return QIFolha.FieldByName(c)->Value();
        // Every other column is a query field of the same name, written as its Decimal.
        return QIFolha.FieldByName(c)->AsDecimal().toVariant();
    });
}
