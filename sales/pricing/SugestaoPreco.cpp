/*
 * Suggests sale prices from the entry invoices of a period. A data module holds the invoice list
 * and, for the current invoice, its instalments, freight bills and items. Each item gets
 * calculated fields from CalculaSugestao: the federal tax share, break-even price, ideal price,
 * margins and a cost-difference flag. Moving through the invoice list reopens the three detail
 * queries through AfterScroll, so AbreNotas must run before anything else. ImprimeTexto walks the
 * list and writes each invoice with ListagemSugestao as a 137-column text listing, breaking pages
 * by a line count.
 */
#include "sales/pricing/SugestaoPreco.h"

#include "core/RotinasDesktop.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TImpressaoMatricial.h"
#include "platform/db/TField.h"
#include "sales/pricing/CalculoPreco.h"

#include <QByteArray>
#include <QDir>

#include <tuple>

namespace kv {

namespace {

const Decimal spCem(100);

// Costs are compared to the cent, with ties to the even cent.
Decimal spCentavos(const Decimal &v)
{
    // Half-even rounding: 2.345 becomes 2.34 and 2.355 becomes 2.36.
    return v.round(2, Rounding::HalfEven);
}

// The cost over what is left of a price once the percentages are taken:
// nothing when they take all of it.
std::optional<Decimal> spPrecoSobre(const Decimal &custo, const Decimal &percentuais)
{
    // When the percentages sum to exactly 100 the result is empty instead of a division by zero.
    if ((spCem - percentuais).isZero())
        return std::nullopt;
    return PrecoPorDeducoes(custo, percentuais);
}

// Every row starts with a one-character blank in "check", the mark the user sets in the list. Only
// entry operations are kept, excluding the listed types and status 'C'. AbreNotas appends its
// filters to this join's on condition; for an inner join these filter like a where clause.
const char *const sqlNotasSugestao =
    "select cast('' as char(1)) as check, nfnum, nfserie, opnftopnfcod, nfcadhorario, nfparcod, pardes as "
    "fornecedor, nfvl, opnfcod, opnfdes, nfvlfrete, nfvlseguro, nfvloutrasdesp, nfvlisento, nfvloutros, nfcod from "
    "nf join opnf on nfopnfcod = opnfcod and opnftopnfcod not in ('TR','DC','DF','DO','AJ') and opnfnat = 'E' and "
    "opnfsta <>'C'";

// Parameters are positional: :0 is the invoice code and :1 is the company. AbreDetalhes sets them
// through Params[0] and Params[1].
const char *const sqlParcelasSugestao =
    "select * from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join tc on "
    "cprpgtccod = tccod where cprnfcod = :0 and cprempparcod = :1";

// Positional parameters :0 to :3 are the invoice number, series, supplier and company.
const char *const sqlFretesSugestao =
    "select * from nfod join par on nfodforparcod= parcod join tc on nfodtccod = tccod join opnf on opnfcod = "
    "nfodopnfcod where (nfodnfnum = :0) and (nfodnfserie = :1) and (nfodnfparcod =:2) and (nfodnfempparcod = :3)";

// Rates that may be null are turned to 0, so CalculaSugestao receives numbers. The left joins keep
// an item that has no price row or no tax rule. :0 is the invoice code and :1 is the book.
const char *const sqlItensSugestao =
    "select nfiprocod,nfinfempparcod,nfpccod,prodes,proref,nfiuvedes, proembmaster,nfiuvemult,nfiqtde,nfivl,"
    "nfivlunit, nficustoreal, case when precoperccom is null then 0 else precoperccom end as precoperccom, "
    "lppercfrete, case when gtaliqefet is null then 0 else gtaliqefet end as gtaliqefet, case when estaliqipi is "
    "null then 0 else estaliqipi end as estaliqipi, case when cstpiscofins_aliq_pis is null then 0 else "
    "cstpiscofins_aliq_pis end as cstpiscofins_aliq_pis, case when cstpiscofins_aliq_cofins is null then 0 else "
    "cstpiscofins_aliq_cofins end as cstpiscofins_aliq_cofins, case when emppercdespfixa is null then 0 else "
    "emppercdespfixa end as emppercdespfixa, precomargideal, precovlvendafuturo,precovlvendaatual,estcustoreal from "
    "nf join nfi on nfinfcod = nfcod and nfinfcod = :0 join pro on nfiprocod = procod join uve on uvecod = "
    "nfiuvecod and uveprocod = nfiprocod join est on estprocod = nfiprocod and estempparcod = nfinfempparcod join "
    "lp on lpempparcod = nfempparcod join emp on lpempparcod = empparcod join par on parcod = empparcod join mun on "
    "muncod = parmuncod join regtrib on regtribcod = empregtribcod join cstpiscofins on cstpiscofins_cod = "
    "estcstpiscofinscod and cstpiscofins_regtribcod = regtribcod left join preco on precoprocod = procod and "
    "precolpcod = lpcod left join trib on tribregtribcod = regtribcod and tribuforig = munufsigla and tribufdest = "
    "lpuf and tribncm = proncm left join gt on gtcod = tribgtcod where lpcod = :1 order by prodes";

// --- the text listing, 137 columns

constexpr int kSpColunas = 137;
// A page takes at most 62 counted lines. Passa(n) is true when n more lines would pass that limit.
constexpr int kSpLimite = 62;

QString spE(const QString &t, int w)
{
    return Alinha(t, w, QStringLiteral("e"), true);
}

QString spD(const QString &t, int w)
{
    return Alinha(t, w, QStringLiteral("d"), true);
}

QString spValor(const TField *f)
{
    return f->AsDecimal().format(u"#,##0.00");
}

QString spData(const TField *f)
{
    // A null date prints as empty text.
    return f->IsNull() ? QString() : f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Writes one invoice at a time through the data module's own cursors, so printing moves the
// positions of QueryCPR, QueryNFOD and QueryItens. m_linhas is the count of the current page that
// Passa checks.
class ListagemSugestao
{
public:
    // Only references are kept: the output, the module and the header must outlive the listing.
    ListagemSugestao(TImpressaoMatricial &saida, TDMSugestaoPreco &dm, const CabecalhoSugestao &c)
        : m(saida), dm(dm), c(c)
    {
    }

    // One invoice from a new page: its block, instalments, freight bills,
    // items and total; a form feed after it on a printer.
    void Nota()
    {
        Cabecalho();
        // After a page header the invoice block always fits.
        BlocoNota();
        // A section with no rows prints nothing, not even its titles.
        if (!dm.QueryCPR.IsEmpty()) {
            TitulosParcelas();
            for (dm.QueryCPR.First(); !dm.QueryCPR.Eof(); dm.QueryCPR.Next()) {
                // The check comes before each row. After 62 counted lines, 62 + 1 > 62, so the
                // page breaks and the section titles repeat on the new page.
                if (Passa(1)) {
                    Quebra();
                    TitulosParcelas();
                }
                Parcela();
            }
            Fecho();
        }
        if (!dm.QueryNFOD.IsEmpty()) {
            TitulosFretes();
            for (dm.QueryNFOD.First(); !dm.QueryNFOD.Eof(); dm.QueryNFOD.Next()) {
                if (Passa(1)) {
                    Quebra();
                    TitulosFretes();
                }
                Frete();
            }
            Fecho();
        }
        TitulosItens();
        for (dm.QueryItens.First(); !dm.QueryItens.Eof(); dm.QueryItens.Next()) {
            if (Passa(1)) {
                Quebra();
                // After a break the invoice block is printed again, so each page names its
                // invoice.
                BlocoNota();
                TitulosItens();
            }
            Item();
        }
        // A total that does not fit is left out.
        if (!Passa(4)) {
            Linha(QStringLiteral(" "));
            Linha(QStringLiteral("Total da Nota : ") + spValor(nf("nfvl")));
            Linha(Replica(u'=', kSpColunas));
            Linha(QStringLiteral(" "));
            m_linhas += 4;
        }
        m.NovaPagina();
    }

private:
    // Each accessor reads a field of the current row of one of the module's four queries.
    TField *nf(const char *campo) const { return dm.QueryNF.FieldByName(QString::fromLatin1(campo)); }
    TField *cpr(const char *campo) const { return dm.QueryCPR.FieldByName(QString::fromLatin1(campo)); }
    TField *nfod(const char *campo) const { return dm.QueryNFOD.FieldByName(QString::fromLatin1(campo)); }
    TField *item(const char *campo) const { return dm.QueryItens.FieldByName(QString::fromLatin1(campo)); }

    bool Passa(int linhas) const { return m_linhas + linhas > kSpLimite; }
    void Linha(const QString &texto) { m.ImprimeLinha(texto); }

    // A page break inside an invoice: kept in the file too.
    void Quebra()
    {
        // The header that follows a break resets the count to its own 4 lines.
        m.QuebraPagina();
        Cabecalho();
    }

    void Cabecalho()
    {
        // The page number is padded with zeros to four digits, so page 7 prints as "0007".
        Linha(spE(c.empresa, 70) + spD(QStringLiteral("Pagina: ") + QString::number(m.Pagina).rightJustified(4, u'0'), 42) +
              QStringLiteral("  Emissao:") + spD(c.emissao.date().toString(QStringLiteral("dd/MM/yyyy")), 13));
        Linha(spE(QStringLiteral("Sugestao de Preco: ") + c.livro, 83) + spD(QStringLiteral("Hora...:"), 40) +
              spD(c.emissao.time().toString(QStringLiteral("HH:mm:ss")), 13));
        Linha(spE(QStringLiteral("Periodo: ") + c.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                    c.fim.toString(QStringLiteral("dd/MM/yyyy")),
                113) +
              spD(QStringLiteral("Usuario:"), 10) + spD(c.usuario.toUpper(), 13));
        Linha(Replica(u'=', kSpColunas));
        m_linhas = 4;
    }

    void BlocoNota()
    {
        Linha(QString());
        Linha(spE(QStringLiteral("N.Fiscal"), 10) + spE(QStringLiteral("Dt.Lanc"), 12) + spE(QStringLiteral("Cod.Forn"), 10) +
              spE(QStringLiteral("Fornecedor"), 50) + spE(QStringLiteral("Opnf"), 45) + spE(QStringLiteral("Valor"), 10));
        // Number and series are joined as "number-series". The operation code (8) and its
        // description (37) together fill the 45 columns under the "Opnf" title.
        Linha(spE(nf("nfnum")->AsString() + u'-' + nf("nfserie")->AsString(), 10) + spE(spData(nf("nfcadhorario")), 12) +
              spE(nf("nfparcod")->AsString(), 10) + spE(nf("fornecedor")->AsString(), 50) +
              spE(nf("opnfcod")->AsString(), 8) + spE(nf("opnfdes")->AsString(), 37) + spE(spValor(nf("nfvl")), 10));
        Linha(QStringLiteral(" "));
        Linha(Replica(u'-', kSpColunas));
        m_linhas += 6;
    }

    void Fecho()
    {
        Linha(QStringLiteral(" "));
        Linha(Replica(u'-', kSpColunas));
    }

    void TitulosParcelas()
    {
        Linha(spE(QStringLiteral("Nº Parcela"), 15) + spE(QStringLiteral("Tipo de Cobrança"), 35) +
              spD(QStringLiteral("Valor"), 10) + spD(QStringLiteral("Venc"), 15));
    }

    void Parcela()
    {
        Linha(spE(cpr("cprpgcod")->AsString(), 15) +
              spE(cpr("cprpgtccod")->AsString() + QStringLiteral(" - ") + cpr("tcdes")->AsString(), 35) +
              spD(spValor(cpr("cprpgv")), 10) + spD(spData(cpr("cprpgdvenc")), 15));
        ++m_linhas;
    }

    void TitulosFretes()
    {
        Linha(spE(QStringLiteral("Transportadora"), 40) + spE(QStringLiteral("Conhecimento"), 40) +
              spD(QStringLiteral("Valor"), 10) + spD(QStringLiteral("Venc"), 15));
    }

    void Frete()
    {
        Linha(spE(nfod("pardes")->AsString(), 40) +
              spE(nfod("opnfcod")->AsString() + QStringLiteral(" - ") + nfod("opnfdes")->AsString(), 40) +
              spD(spValor(nfod("nfodvc")), 10) + spD(spData(nfod("nfoddvenc")), 15));
        ++m_linhas;
    }

    void TitulosItens()
    {
        Linha(spE(QStringLiteral("Ref"), 8) + spE(QStringLiteral("Cod.Pro"), 9) + spE(QStringLiteral("Produto"), 37) +
              spD(QStringLiteral("Master"), 8) + spD(QStringLiteral("Mult"), 6) + spD(QStringLiteral("Qtde"), 8) +
              spD(QStringLiteral("C.Ant"), 10) + spD(QStringLiteral("C.Ent"), 9) + spD(QStringLiteral("Mg.Id"), 9) +
              spD(QStringLiteral("Pr.V.At"), 9) + spD(QStringLiteral("Pr.V.Id"), 9));
        Linha(QStringLiteral(" "));
    }

    void Item()
    {
        // vlvendaideal is a calculated field that is cleared when no ideal price exists, and it
        // then prints as blank.
        const TField *ideal = item("vlvendaideal");
        Linha(spE(item("proref")->AsString(), 8) + spE(item("nfiprocod")->AsString(), 9) +
              spE(item("prodes")->AsString(), 37) + spD(item("proembmaster")->AsString(), 8) +
              spD(item("nfiuvemult")->AsString(), 6) + spD(item("nfiqtde")->AsString(), 8) +
              spD(spValor(item("estcustoreal")), 10) + spD(spValor(item("nficustoreal")), 9) +
              spD(spValor(item("precomargideal")), 9) + spD(spValor(item("precovlvendaatual")), 9) +
              spD(ideal->IsNull() ? QString() : spValor(ideal), 9) + QStringLiteral("______"));
        ++m_linhas;
    }

    TImpressaoMatricial &m;
    TDMSugestaoPreco &dm;
    const CabecalhoSugestao &c;
    int m_linhas = 0;
};

} // namespace

// All figures except the costs and prices are percentages. cofins 7.6, pis 1.65 and ipi 5 give
// percFederal 14.25. The break-even price uses freight, commission, ICMS, federal share and fixed
// expense. The ideal price adds the ideal margin to these, and it is empty when they reach 100.
CalculoSugestao CalculaSugestao(const FigurasSugestao &f, const Decimal &percDestaque)
{
    CalculoSugestao r;
    r.percFederal = f.cofins + f.pis + f.ipi;
    const Decimal custos = f.frete + f.comissao + f.icms + r.percFederal + f.despesaFixa;
    r.pmz = spPrecoSobre(f.custoEntrada, custos);
    r.vlVendaIdeal = spPrecoSobre(f.custoEntrada, custos + f.margemIdeal);
    r.margFuturo = MargemLiquida(custos, f.custoEntrada, f.precoFuturo);
    r.margAtual = MargemLiquida(custos, f.custoEntrada, f.precoAtual);
    r.destacar = DestacaCusto(f.custoEntrada, f.custoAtual, percDestaque);
    return r;
}

// Costs equal to the cent are never flagged. For example, 10.004 and 10.001 both round to 10.00.
// With perc 10, entry 11 against current 10 gives 1 * 100 / 11 = 9.09, which is not flagged. Entry
// 10 against current 12 gives 2 * 100 / 12 = 16.67, which is flagged. A zero denominator gives
// false.
bool DestacaCusto(const Decimal &entrada, const Decimal &atual, const Decimal &perc)
{
    const Decimal e = spCentavos(entrada);
    const Decimal a = spCentavos(atual);
    // The rise is measured against the entry cost, the fall against the
    // current one; the unrounded costs give the percentage.
    if (e > a && !entrada.isZero())
        return perc <= (entrada - atual).multiply(spCem).divide(entrada);
    if (e < a && !atual.isZero())
        return (atual - entrada).multiply(spCem).divide(atual) >= perc;
    return false;
}

Decimal PercentualDestaque(const QString &texto)
{
    return TextoParaValor(texto, QStringLiteral("Destacar diferença de custo maior que (%)"));
}

QString ArquivoSugestao()
{
    // The listing always goes to sugestao.txt in the desktop folder.
    return QDir(PastaDesktop()).filePath(QStringLiteral("sugestao.txt"));
}

// Names each of the four queries, ties it to the database and to its data source, and sets the
// fixed detail statements. QueryNF's statement is set later by AbreNotas.
TDMSugestaoPreco::TDMSugestaoPreco()
{
    for (auto [q, nome, ds] : {std::tuple{&QueryNF, "QueryNF", &DsNF}, std::tuple{&QueryCPR, "QueryCPR", &DsCPR},
                               std::tuple{&QueryNFOD, "QueryNFOD", &DsNFOD},
                               std::tuple{&QueryItens, "QueryItens", &DsItens}}) {
        q->SetName(QString::fromLatin1(nome));
        q->SetDatabase(vuzov);
        ds->SetDataSet(q);
    }
    // The mark lives only in the list.
    QueryNF.SetCachedUpdates(true);
    QueryCPR.SQL.SetText(QString::fromLatin1(sqlParcelasSugestao));
    QueryNFOD.SQL.SetText(QString::fromLatin1(sqlFretesSugestao));
    QueryItens.SQL.SetText(QString::fromLatin1(sqlItensSugestao));
    // Five float calculated fields with two-decimal display, then "destacar", which holds one
    // character, S or N.
    for (const char *campo : {"percfederal", "pmz", "vlvendaideal", "margfuturo", "margatual"})
        QueryItens.AddField(QString::fromLatin1(campo), ftFloat, fkCalculated)
            ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryItens.AddField(QStringLiteral("destacar"), ftString, fkCalculated, 1);
    // calculaItem fills the calculated fields of each item row.
    QueryItens.OnCalcFields = [this](TDataSet *d) { calculaItem(d); };
    QueryNF.AfterScroll = [this](TDataSet *) { AbreDetalhes(); };
    QueryNF.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // When m_soMarcadas is false every invoice passes; otherwise only invoices whose check is
        // "X" pass.
        aceita = !m_soMarcadas || d->FieldByName(QStringLiteral("check"))->AsString() == QStringLiteral("X");
    };
}

TDMSugestaoPreco::~TDMSugestaoPreco()
{
    // The scroll handler is cleared first, so no scroll of QueryNF during teardown runs
    // AbreDetalhes on this object.
    QueryNF.AfterScroll = nullptr;
}

void TDMSugestaoPreco::AbreNotas(const FiltroSugestao &filtro)
{
    // All four queries are closed before the list is rebuilt.
    Fecha();
    // The period's last day is whole: the stamps are compared as dates.
    QString sql = QString::fromLatin1(sqlNotasSugestao) +
                  QStringLiteral(" and (cast(nfcadhorario as date) between :inicio and :fim) and nfempparcod = :empresa");
    // A supplier code of 0 or less means all suppliers. The parameter is then absent from the
    // text, so it is not set either.
    if (filtro.fornecedor > 0)
        sql += QStringLiteral(" and nfparcod=:fornecedor");
    // Either only invoices with status 'NA', or every invoice except those with 'EX'.
    sql += filtro.somenteNaoAtualizadas ? QStringLiteral(" and nfsta='NA'") : QStringLiteral(" and nfsta <> 'EX'");
    sql += QStringLiteral(" join par on nfparcod=parcod order by nfcadhorario,nfnum,nfserie,nfparcod");
    QueryNF.SQL.SetText(sql);
    QueryNF.ParamByName(QStringLiteral("inicio"))->SetAsDate(filtro.inicio);
    QueryNF.ParamByName(QStringLiteral("fim"))->SetAsDate(filtro.fim);
    QueryNF.ParamByName(QStringLiteral("empresa"))->SetAsInteger(filtro.empresa);
    if (filtro.fornecedor > 0)
        QueryNF.ParamByName(QStringLiteral("fornecedor"))->SetAsInteger(filtro.fornecedor);
    AbreTabela(&QueryNF);
    // Called explicitly so the details follow the first invoice right after opening.
    AbreDetalhes();
}

void TDMSugestaoPreco::AbreDetalhes()
{
    QueryCPR.Close();
    QueryNFOD.Close();
    QueryItens.Close();
    // With no open list, or an empty one, the three detail queries stay closed.
    if (!QueryNF.Active() || QueryNF.IsEmpty())
        return;
    const int nota = QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    QueryCPR.Params[0].SetAsInteger(nota);
    QueryCPR.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryCPR);
    QueryNFOD.Params[0].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfnum"))->AsInteger());
    QueryNFOD.Params[1].SetAsString(QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
    QueryNFOD.Params[2].SetAsInteger(QueryNF.FieldByName(QStringLiteral("nfparcod"))->AsInteger());
    QueryNFOD.Params[3].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QueryNFOD);
    QueryItens.Params[0].SetAsInteger(nota);
    QueryItens.Params[1].SetAsInteger(Livro);
    AbreTabela(&QueryItens);
}

void TDMSugestaoPreco::Fecha()
{
    QueryNF.Close();
    QueryCPR.Close();
    QueryNFOD.Close();
    QueryItens.Close();
}

// Reads the current item row into FigurasSugestao, computes with the module's PercDestaque, and
// writes the results back. An empty result clears its field, so it shows as null.
void TDMSugestaoPreco::calculaItem(TDataSet *d)
{
    auto v = [d](const char *campo) { return d->FieldByName(QString::fromLatin1(campo))->AsDecimal(); };
    FigurasSugestao f;
    f.custoEntrada = v("nficustoreal");
    f.custoAtual = v("estcustoreal");
    f.frete = v("lppercfrete");
    f.comissao = v("precoperccom");
    f.icms = v("gtaliqefet");
    f.ipi = v("estaliqipi");
    f.pis = v("cstpiscofins_aliq_pis");
    f.cofins = v("cstpiscofins_aliq_cofins");
    f.despesaFixa = v("emppercdespfixa");
    f.margemIdeal = v("precomargideal");
    f.precoFuturo = v("precovlvendafuturo");
    f.precoAtual = v("precovlvendaatual");
    const CalculoSugestao r = CalculaSugestao(f, PercDestaque);
    auto grava = [d](const char *campo, const std::optional<Decimal> &spValor) {
        TField *c = d->FieldByName(QString::fromLatin1(campo));
        if (spValor)
            c->SetAsDecimal(*spValor);
        else
            c->Clear();
    };
    grava("percfederal", r.percFederal);
    grava("pmz", r.pmz);
    grava("vlvendaideal", r.vlVendaIdeal);
    grava("margfuturo", r.margFuturo);
    grava("margatual", r.margAtual);
    d->FieldByName(QStringLiteral("destacar"))->SetAsString(r.destacar ? QStringLiteral("S") : QStringLiteral("N"));
}

// The flag is what OnFilterRecord reads; the filter is switched only on an open list.
void TDMSugestaoPreco::FiltraMarcadas(bool marcadas)
{
    m_soMarcadas = marcadas;
    if (QueryNF.Active())
        QueryNF.SetFiltered(marcadas);
}

// Writes to the port and to the desktop file in Latin-1. Each step of QueryNF fires AfterScroll,
// which reopens the details of that invoice before Nota reads them. With the filter on, only
// marked invoices are printed.
void TDMSugestaoPreco::ImprimeTexto(const QString &porta, const CabecalhoSugestao &cabecalho)
{
    TImpressaoMatricial saida(porta, ArquivoSugestao());
    saida.Codigo = PaginaCodigo::Latin1;
    // Draft quality, 10 characters per inch, condensed, 1/6" line spacing,
    // no skip over the perforation, then the finer 66/360" spacing.
    saida.Configuracao = {QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"), QByteArray("\x1b\x0f"),
                          QByteArray("\x1b\x32"),      QByteArray("\x1bO"), QByteArray("\x1b+B")};
    saida.Iniciar();
    ListagemSugestao listagem(saida, *this, cabecalho);
    for (QueryNF.First(); !QueryNF.Eof(); QueryNF.Next())
        listagem.Nota();
    saida.Finalizar();
}

} // namespace kv
