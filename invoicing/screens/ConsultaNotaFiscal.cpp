/*
 * Builds the SQL of the invoice query screen. SqlConsultaNF starts from a fixed select of invoices
 * joined to their items, operation and partner, then splices in optional joins. It then adds one
 * condition for each filter field that holds a value, and sets the order. Each typed value goes
 * through Montagem, which appends it to a parameter list and hands back the ":n" mark naming its
 * index, so text and values stay paired. A typed code that is not a whole number throws before the
 * statement is returned. SqlResumoConsultaNF wraps the finished statement in a summing select that
 * reuses the same parameters; the constants and colour functions serve the screen's detail grids.
 */
#include "invoicing/screens/ConsultaNotaFiscal.h"

#include "core/RotinasNumero.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"

namespace consultanota {

// The text a multi-select code field holds when several codes were chosen. It is compared exactly,
// after trimming, so any other spelling is read as a single code.
const QString kVarios = QStringLiteral("VÁRIOS");

// The statement's text with its parameters, each mark numbered in the order
// it is written.
class Montagem
{
public:
    QString texto;
    // Index n is the value bound to ":n". Values are only ever appended, so a mark keeps its
    // number once taken.
    QVariantList parametros;

    // Appends the value first and then numbers the mark by the new size minus one. With two values
    // already held, the next call stores the third and returns ":2". Each call adds a value
    // whether or not the caller writes the mark into the text.
    QString marca(const QVariant &valor)
    {
        parametros << valor;
        return QStringLiteral(":%1").arg(parametros.size() - 1);
    }
    // Used for the multi-line join blocks; the trailing line break keeps the next piece from
    // running into this one.
    void linha(const QString &trecho) { texto += trecho + QLatin1Char('\n'); }
    // "<trecho> :n " for a typed code; nothing when the field is empty.
    void codigo(const char *trecho, const QString &digitado, const char *campo)
    {
        // A field of only blanks counts as empty, so no condition and no parameter is added.
        if (digitado.trimmed().isEmpty())
            return;
        // numero runs before marca and before the append, so a code that does not parse throws
        // with both the text and the parameters untouched.
        texto += QString::fromLatin1(trecho) + marca(numero(digitado, campo)) + QLatin1Char(' ');
    }
    // A typed text compared as it is; nothing when the field is empty.
    void igual(const char *trecho, const QString &digitado)
    {
        if (digitado.trimmed().isEmpty())
            return;
        // The value is bound trimmed and matched with "=", so a series typed " 1 " binds "1" and
        // must equal the stored column exactly.
        texto += QString::fromLatin1(trecho) + marca(digitado.trimmed()) + QLatin1Char(' ');
    }
    // A multi-select field: its code, or the codes it lists when it reads
    // "VÁRIOS".
    void codigos(const char *coluna, const QString &digitado, const QString &lista, const char *campo)
    {
        const QString codigo = digitado.trimmed();
        if (codigo.isEmpty())
            return;
        // A single code becomes an equality. Empresa "3", taken as the first mark, gives " and
        // nfempparcod = :0 ".
        if (codigo != kVarios) {
            texto += QStringLiteral(" and %1 = ").arg(QLatin1String(coluna)) + marca(numero(codigo, campo))
                     + QLatin1Char(' ');
            return;
        }
        QStringList marcas;
        // Empty items between commas are skipped, and numero trims each item. "1, 2,,5" binds 1, 2
        // and 5 under three marks. An item that is not a number throws naming the field, even when
        // the others are fine.
        for (const QString &c : lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
            marcas << marca(numero(c, campo));
        emLista(coluna, marcas);
    }
    // Joins the marks with commas. Two marks taken at :3 and :4 give " and nfopnfcod in (:3,:4) ".
    void emLista(const char *coluna, const QStringList &marcas)
    {
        // A "VÁRIOS" without a list matches nothing rather than everything.
        texto += QStringLiteral(" and %1 in (%2) ")
                     .arg(QLatin1String(coluna), marcas.isEmpty() ? QStringLiteral("null") : marcas.join(u','));
    }

    // A typed whole number, or the refusal naming its field.
    static qlonglong numero(const QString &digitado, const char *campo)
    {
        // toLongLong on the trimmed text accepts only a whole number: "12" gives 12, while "12a",
        // "1.5" or an empty text leave ok false.
        bool ok = false;
        const qlonglong n = digitado.trimmed().toLongLong(&ok);
        // Throws the exception built from ValorInvalidoCampo with the field's label, so the screen
        // can name the offending field.
        if (!ok)
            throw Exception(ValorInvalidoCampo(QString::fromUtf8(campo)));
        return n;
    }
};

// The operation types chosen: one code, or those listed under "VÁRIOS".
QStringList tiposOperacao(const kv::FiltroConsultaNF &f)
{
    // Operation types are codes kept as text, not numbers, so unlike codigos nothing here can
    // throw.
    const QString tipo = f.tipoOperacao.trimmed();
    if (tipo.isEmpty())
        return {};
    // A single type is returned as typed, after trimming, and is never split on commas.
    if (tipo != kVarios)
        return {tipo};
    QStringList tipos;
    // Blank items are dropped and the rest trimmed, so a list "A, B," yields {"A", "B"}. An empty
    // list yields no types.
    for (const QString &t : f.tipoOperacaoLista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!t.trimmed().isEmpty())
            tipos << t.trimmed();
    return tipos;
}

// "Todos" is the combo's first item: no filter.
bool textoLivre(const QString &texto)
{
    const QString t = texto.trimmed();
    return !t.isEmpty() && t != QStringLiteral("Todos");
}

// One row per item comes out of the join with nfi, and distinct folds them back to one row per
// invoice. The inner joins keep only invoices that have items, a partner row and an operation not
// of type 'AJ'. The text ends after the partner join so that the supplier join can be spliced in
// before kJuncoes.
const char *const kSelecao = R"(select  distinct nfcod,nfnum,nfempparcod,nfserie,nfparcod,nfsta,nfdtemi,
nfdtsai,nfcadhorario,nfopnfcod,nfvl,nfbcicms as bcicms,nfvlicms as vlicms,nfbcicmsst as bcicmsst,
nfvlicmsst as vlicmsst,nfvlpro,nfvlfrete as frete,nfvlseguro as seguro,nfvloutrasdesp as outrasdesp,
nfvlipi as vlipi,nfvlisento as isento,nfvloutros as outros,nftipofrete,nfpesobruto,nfpesoliq,nfvol,
nfcadusuparcod,(select pardes from par where parcod = nfcadusuparcod) as cadusupardes,nfvldesc as desc,
opnftopnfcod,cast(nfobs as varchar(254))as nfobs,opnfdes,parierg,parcnpjcpf,parfan,pardes,tccod,tcdes,
plpgcod,plpgdes,nfcarcod,nfpvcod,nfpccod,(select pardes from par where parcod = nfmotparcod) as motpardes,
nfmotparcod,nfechave,nfrcaparcod,nftranspcod,(select pardes from par where parcod = nfrcaparcod) as rca_des,
(select pardes from par where parcod = nftranspcod) as transp_des,nfecancusuparcod,
(select pardes from par where parcod = nfecancusuparcod) as cancpardes,nfecancdthorario,nfecancmotivo,
notas_devolvidas,nfesituacao
from nf
join nfi  on   nfinfcod  = nfcod
join opnf on   nfopnfcod = opnfcod and (opnftopnfcod <> 'AJ')
join par  on   parcod = nfparcod
)";

// Left joins keep invoices that have no batch, NF-e row or customer address. The nf_dev subquery
// gathers, for each invoice, the numbers of the invoices whose nfdevolnfcod points at it. It sorts
// them and joins them with ", " into notas_devolvidas, which drives the purple row colour.
const char *const kJuncoes = R"(left join nfilote on nfilotenfcod = nfcod
and nfiloteprocod = nfiprocod
left join lote on lotecod = nfilotelotecod
left join nfe on nfenfcod = nfcod
left join cli on cliparcod = nfparcod
left join cliend on cliparcod=cliendcliparcod
LEFT JOIN (
SELECT
nfdevolnfcod,
CAST(array_to_string(array_agg(CAST(nfnum AS text) ORDER BY nfnum),', ') AS VARCHAR(254)) AS notas_devolvidas
FROM nf
WHERE nfdevolnfcod IS NOT NULL
GROUP BY nfdevolnfcod
) nf_dev ON nf_dev.nfdevolnfcod = nf.nfcod
)";

} // namespace consultanota

namespace kv {

// desconto is the table value minus the sold value: a table price of 10 for 5 units sold for 45
// gives 50 - 45 = 5. The inner join with marcas lists only items whose product has a brand row,
// while uve is left-joined so a missing packaging row blanks only its columns.
const char *const kSqlItensNF =
    "select nfinfcod,nfinfempparcod,nfinfnum,nfinfserie,nfinfparcod, nfiprocod, proref,proncm, nfiuvecod, prodes, "
    "nfiuvedes,nfiuveun, nfiqtde, nfiuvemult,uvecodbar, nfivltabunit, nfivltabunit*nfiqtde as nfivltab, nfivlunit, "
    "nfivl, (nfivltabunit*nfiqtde - nfivl) as desconto, nficstcod,nficfopcod, nfibcicms, nfialiqicms,nfivlicms, "
    "nfibcicmsst, nfialiqicmsst,nfivlicmsst, nficsosncod,nfialiqcredsn,nfivlcredicmssn, nficstipicod,nfivlipi, "
    "nficstpiscofinscod, nfialiqpis, nfialiqcofins, nfivlfrete, nfivlseguro, nfivldesc, nfivloutrasdesp, "
    "nfivldespnrat, nfivlisento,nfivloutros, nficustoreal, nficustocompra from nfi join pro on nfiprocod=procod "
    "join marcas on promarcascod = marcascod left join uve on uveprocod = nfiprocod and uvecod = nfiuvecod where "
    "(nfinfcod = :0)";
// Returns every batch of the invoice; the form narrows them to the current item's product on the
// client.
const char *const kSqlLotesNF = "select lotecod,lotedes,lotepartida,nfiloteprocod, nfiloteqtde,nfiloteuvemult from "
                                "nfilote join lote on lotecod = nfilotelotecod where nfilotenfcod = :0";
// History rows are keyed by the invoice's number, series, partner and company rather than its
// code, so four values are bound.
const char *const kSqlHistoricoNF =
    "select nfsnfnum,nfsnfparcod,nfsparcod,cast(nfsobs as varchar(254)),nfsnfserie,nfsdhi,nfsdhf,pardes,parcod,"
    "nfsnfempparcod,nfsnfsta from nfs join par on parcod=nfsparcod where (nfsnfnum=:0) and (nfsnfserie=:1) and "
    "(nfsnfparcod=:2) and (nfsnfempparcod=:3)";
// Instalments with status 'X' or 'D' are left out, and the value shown is the instalment value
// less its discount.
const char *const kSqlParcelasOriginaisNF =
    "select cprpgdvenc,cprpgsta,cprpgdbai,(cprpgv-cprpgdescv) as cprpgv,cprpgtccod,tcdes,cprpgparc from cpr join "
    "cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join tc on tccod = cprpgtccod and cprpgsta "
    "not in  ('X','D') where cprnfcod = :0 and cprempparcod = :1 order by cprpgcod";
// Follows each instalment through cde to the documents it became, leaving out documents with
// status 'EX' or 'RN'. distinct folds repeats that arise when several links reach the same
// document.
const char *const kSqlParcelasEfetivadasNF =
    "select distinct doccod,docdvenc,docdbai,docsta,(docv-docdesc) as docv,doctccod,tcdes,parcod,pardes,docparc,"
    "docdlan from cpr join cde on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod join doc on "
    "cdedoccod = doccod and cdecprpgcprempparcod  = docempparcod and docsta not in ('EX','RN') join tc on tccod = "
    "doctccod JOIN par on docfunparcod = parcod where cprnfcod = :0 and cprempparcod = :1 order by doccod";
// A document names its invoice by number as text, or by number and series
// when the posting wrote it; the number alone is shared by the other series
// and by partners' invoices. The document is the invoice's when an
// instalment of its receivable became it, or when it is owed by the invoice's
// partner or its receivable's debtor and no other invoice's receivable owns
// it (a renegotiation's, one typed in the finance screens).
const char *const kSqlDocumentosNF =
    "select distinct doccod, docnum, docdvenc, docsta, (docv-docdesc) as docv, doctccod, tcdes, parcod, pardes, "
    "docefetdt, docparc, doctipo, docfunparcod from doc join tc on tccod = doctccod JOIN par on docfunparcod = "
    "parcod where docsta in ('EX','RN','BA','LA') and doc_notafiscal in (:0, :1) and docempparcod = :2 "
    "and (exists (select 1 from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = cdecprpgcprempparcod "
    "where cdedoccod = doccod and cdecprpgcprempparcod = docempparcod and cprnfcod = :3) "
    "or ((docdevparcod = :4 or docdevparcod in (select cprdevparcod from cpr where cprnfcod = :5 and cprempparcod = "
    "docempparcod)) and not exists (select 1 from cde join cpr on cprcod = cdecprpgcprcod and cprempparcod = "
    "cdecprpgcprempparcod where cdedoccod = doccod and cdecprpgcprempparcod = docempparcod and cprnfcod <> :6))) "
    "order by doccod";
// The left join keeps letters whose registering user has no par row, with pardes empty.
const char *const kSqlCartasCorrecaoNF =
    "select nfcce.*,pardes from nfcce left join par on parcod=nfccecadusuparcod where nfccenfcod = :0";
// The letter's sentences are ordered by sequence, with the code breaking ties.
const char *const kSqlTextoCartaCorrecaoNF = "select nfcceidescricao from nfccei where nfcceinfccecod = :0 order by "
                                             "nfcceiseq, nfcceicod";

// The index of each item is the index of the matching condition in SqlConsultaNF's situacoes
// array. Reordering or inserting an item shifts which condition is applied.
const QStringList &SituacoesReceitaNF()
{
    static const QStringList itens{QStringLiteral("Todas"),        QStringLiteral("Não autorizada"),
                                   QStringLiteral("Autorizada"),   QStringLiteral("Canceladas"),
                                   QStringLiteral("Denegada"),     QStringLiteral("Inutilizadas"),
                                   QStringLiteral("Contingência - FSDA"), QStringLiteral("Contingência - DPEC")};
    return itens;
}

// Every value and every mark come from one Montagem, so the parameter list can be handed to the
// caller as it stands.
SqlComParametros SqlConsultaNF(const FiltroConsultaNF &f)
{
    using namespace consultanota;
    Montagem m;
    m.texto = QString::fromLatin1(kSelecao);
    // The supplier filter joins the supplier's product rows from fpe onto the invoice items. Only
    // invoices carrying at least one of that supplier's products remain, and a supplier code that
    // is not a number throws naming "Fornecedor".
    if (!f.fornecedor.trimmed().isEmpty()) {
        m.linha(QStringLiteral("join ("));
        m.linha(QStringLiteral("         select * "));
        m.linha(QStringLiteral("         from fpe "));
        m.linha(QStringLiteral("         where fpeforparcod = ") + m.marca(Montagem::numero(f.fornecedor, "Fornecedor")));
        // The type is written inline: combo index 1 gives 'A', and any other index, including
        // none, gives 'P'.
        m.linha(QStringLiteral("   and fpetipo = ") + (f.tipoFornecedor == 1 ? QStringLiteral("'A'") : QStringLiteral("'P'")));
        m.linha(QStringLiteral(") as forn on forn.fpeprocod = nfiprocod "));
    }
    m.texto += QString::fromLatin1(kJuncoes);
    // Both a state and a comparison are needed. Index 0 ("Todas") or a blank state adds nothing.
    if (!f.uf.trimmed().isEmpty() && (f.comparaUF == 1 || f.comparaUF == 2)) {
        // Sales look at the customer's delivery town, the rest at the
        // partner's own.
        const QString municipio = f.natureza == 1 ? QStringLiteral("climuncodent") : QStringLiteral("parmuncod");
        // With natureza 1, comparison 2 and state "SP" this writes " join mun on climuncodent =
        // muncod and munufsigla <> :k ". As an inner join, it drops invoices whose town column
        // finds no mun row.
        m.linha(QStringLiteral(" join mun on %1 = muncod and munufsigla %2 ")
                    .arg(municipio, f.comparaUF == 1 ? QStringLiteral("=") : QStringLiteral("<>"))
                + m.marca(f.uf.trimmed()) + QLatin1Char(' '));
    }
    m.linha(QStringLiteral("left join tc on tccod = nftccod"));
    m.linha(QStringLiteral("left join plpg on plpgcod = nfplpgcod"));
    // "where 1=1" lets every later condition begin with "and", whichever ones are present.
    m.linha(QStringLiteral("where 1=1 "));

    m.codigos("nfempparcod", f.empresa, f.empresaLista, "Empresa");
    static const char *const naturezas[] = {"and opnfnat in  ('E') ", "and opnfnat in  ('S') ",
                                            "and opnfnat in  ('E','S') "};
    // qBound clamps the index, so no selection (-1) reads as 0, "Entrada". Index 2 admits both
    // natures.
    m.texto += QString::fromLatin1(naturezas[qBound(0, f.natureza, 2)]);
    // The column is cast to date, so its time of day is ignored, and between includes both ends: 1
    // to 31 March keeps invoices launched at any hour of the 31st.
    if (!f.qualquerData) {
        static const char *const colunas[] = {"nfcadhorario", "nfdtemi", "nfdtsai"};
        // The marks are numbered as they are taken: one statement each, so
        // that the start is :n and the end :n+1 whatever the compiler's order.
        const QString de = m.marca(f.de.toString(Qt::ISODate));
        const QString ate = m.marca(f.ate.toString(Qt::ISODate));
        m.texto += QStringLiteral("and (Cast(%1 as date) between cast(%2 as date) and cast(%3 as date)) ")
                       .arg(QLatin1String(colunas[qBound(0, f.tipoData, 2)]), de, ate);
    }
    // The value range keeps its form: numbers of the screen's own number
    // edits, written with a point and four decimals.
    if (!f.valor1.trimmed().isEmpty() || (f.tipoValor == 2 && !f.valor2.trimmed().isEmpty())) {
        // A null total counts as 0, so such invoices pass ">=" filters of 0 or less.
        const QString valor = QStringLiteral(" and cast(case when nfvl is null then 0 else nfvl end as numeric(14,4))");
        const QString v1 = ValorSQL(TextoParaValor(f.valor1, QStringLiteral("Valor da Nota Fiscal")));
        // Index 0 writes ">=", index 1 writes "<", and any other index, including none, writes an
        // inclusive between of the two values.
        if (f.tipoValor == 0)
            m.texto += valor + QStringLiteral(">=") + v1;
        else if (f.tipoValor == 1)
            m.texto += valor + QStringLiteral("<") + v1;
        else
            m.texto += valor + QStringLiteral(" between ") + v1 + QStringLiteral(" and ")
                       + ValorSQL(TextoParaValor(f.valor2, QStringLiteral("Valor da Nota Fiscal")));
        m.texto += QLatin1Char(' ');
    }
    // Index 0 hides deleted invoices ('EX'), 1 shows only them and 2 adds nothing, with
    // out-of-range indexes clamped.
    static const char *const mostrar[] = {"and nfsta <> 'EX' ", "and nfsta='EX' ", "and 1=1 "};
    m.texto += QString::fromLatin1(mostrar[qBound(0, f.mostrar, 2)]);
    // Each typed code adds "and column = :n" and binds the parsed number. A blank field adds
    // nothing, and a code that is not a whole number throws with the label passed here.
    m.codigo("and nfcarcod       = ", f.carregamento, "Carregamento");
    m.codigo("and nfnum          = ", f.numero, "Número");
    m.igual("and nfserie        = ", f.serie);
    m.codigo("and nfparcod       = ", f.parceiro, "Parceiro");
    m.codigos("nfopnfcod", f.operacao, f.operacaoLista, "Operação");
    // For "VÁRIOS" each listed type takes its own mark. An empty list writes "in (null)", which
    // the comment in emLista says matches nothing.
    const QStringList tipos = tiposOperacao(f);
    if (!f.tipoOperacao.trimmed().isEmpty()) {
        QStringList marcas;
        for (const QString &t : tipos)
            marcas << m.marca(t);
        // Outside "VÁRIOS" tiposOperacao returns exactly the one trimmed code, so marcas.value(0)
        // is its mark.
        if (f.tipoOperacao.trimmed() == kVarios)
            m.emLista("opnftopnfcod", marcas);
        else
            m.texto += QStringLiteral(" and opnftopnfcod = ") + marcas.value(0) + QLatin1Char(' ');
    }
    m.igual("and nfespecie      = ", f.especie);
    m.codigo("and cli_cg_codigo  = ", f.grupoCliente, "Grupo Cliente");
    m.codigo("and cli_av_codigo  = ", f.areaVenda, "Área Venda");
    m.codigo("and nfpvcod        = ", f.pedido, "Pedido");
    m.codigo("and nfrcaparcod    = ", f.rca, "R.C.A.");
    m.codigo("and nfrcaauxparcod = ", f.rcaAlternativo, "R.C.A. Alt.");
    m.codigo("and nfiprocod      = ", f.produto, "Produto");
    m.codigo("and nfiuvecod      = ", f.embalagem, "Embalagem");
    // lote is left-joined, so a batch filter keeps only invoices that have a matching batch row.
    m.codigo("and lotecod      = ", f.lote, "Lote");
    m.codigo("and nfdevolnum     = ", f.devolucaoNumero, "Nfs de devolução referentes à nota");
    m.igual("and nfdevolserie   = ", f.devolucaoSerie);
    m.codigo("and nftccod        = ", f.cobranca, "Cobrança");
    m.codigo("and nfplpgcod      = ", f.plano, "Plano");
    m.codigo("and nficfopcod   = ", f.cfop, "CFOP");
    // The free texts keep their "contains" search; what the user typed
    // matches only itself.
    if (textoLivre(f.instituicao))
        m.texto += QStringLiteral("and cast(trim(cliendinstituicao) as varchar) ilike ")
                   + m.marca(QLatin1Char('%') + EscapaLike(f.instituicao.trimmed()) + QLatin1Char('%'))
                   + QLatin1Char(' ');
    // cliend is left-joined, so naming an investor keeps only invoices whose partner has an
    // address row with a matching investor.
    if (textoLivre(f.investidor))
        m.texto += QStringLiteral("and cast(trim(cliendinvestidor) as varchar) ilike ")
                   + m.marca(QLatin1Char('%') + EscapaLike(f.investidor.trimmed()) + QLatin1Char('%'))
                   + QLatin1Char(' ');
    m.codigo("and nftranspcod    = ", f.transportadora, "Transportadora");
    // Index order follows SituacoesReceitaNF. For example, index 2 "Autorizada" requires an
    // authorisation protocol and no cancellation protocol, and index 0 adds nothing.
    static const char *const situacoes[] = {
        "",
        " and ((nfe_infprot_nprot = '' or nfe_infprot_nprot is null) and ( nfe_infinut_nprot = '' or "
        "nfe_infinut_nprot is null) and ( nfe_infdeneg_nprot = '' or nfe_infdeneg_nprot is null)) ",
        " and (nfe_infprot_nprot <> '') and (nfe_infcanc_nprot = '' or nfe_infcanc_nprot is null ) ",
        " and (nfe_infcanc_nprot <> '') ",
        " and (nfe_infdeneg_nprot <> '') ",
        " and (nfe_infinut_nprot <> '') ",
        " and (nfe_infprot_nprot = '' and nfechave_fsda <> '' ) ",
        " and (nfe_infprot_nprot = '' and nfe_dpec_nregdpec <> '') "};
    m.texto += QString::fromLatin1(situacoes[qBound(0, f.situacaoReceita, 7)]);
    // Index order follows the "Status das Operações" items, so index 3 "G e C" writes opnfsta in
    // ('G','C').
    static const char *const status[] = {
        " and opnfsta in ('GC','C','G') ", " and opnfsta in ('GC','C') ", " and opnfsta in ('GC','G') ",
        " and opnfsta in ('G','C') ",       " and opnfsta in ('G') ",      " and opnfsta in ('GC') ",
        " and opnfsta in ('C') "};
    m.texto += QString::fromLatin1(status[qBound(0, f.statusOperacoes, 6)]);
    // Index 1 keeps invoices that another invoice points at through nfdevolnfcod, and index 2
    // keeps the rest.
    static const char *const devolvidas[] = {
        " and 1=1", " and nfcod in (SELECT nfdevolnfcod FROM nf where nfdevolnfcod is not null) ",
        " and nfcod not in (SELECT nfdevolnfcod FROM nf where nfdevolnfcod is not null) "};
    m.texto += QString::fromLatin1(devolvidas[qBound(0, f.notaDevolvida, 2)]);
    // The second number only matters for "Entre :". Under the other comparisons a typed second
    // number is ignored.
    const bool segundoNumero = f.tipoNotas == 2 && !f.notas2.trimmed().isEmpty();
    if (!f.notas1.trimmed().isEmpty() || segundoNumero) {
        // With "Entre :" and only the second number, the first counts as 0.
        const qlonglong n1 =
            f.notas1.trimmed().isEmpty() ? 0 : Montagem::numero(f.notas1, "Notas");
        // Index 0 writes ">=", index 1 writes "<", and any other index writes between. With
        // "Inferior a" and 100 the condition reads " and nfnum < :k ".
        if (f.tipoNotas == 0)
            m.texto += QStringLiteral(" and nfnum >=") + m.marca(n1);
        else if (f.tipoNotas == 1)
            m.texto += QStringLiteral(" and nfnum < ") + m.marca(n1);
        else {
            // A blank second number binds 0; otherwise it is parsed like the first and throws
            // naming "Notas".
            const qlonglong n2 =
                f.notas2.trimmed().isEmpty() ? 0 : Montagem::numero(f.notas2, "Notas");
            // As with the dates, two statements fix the mark order, so the lower bound is :k and
            // the upper :k+1.
            const QString primeiro = m.marca(n1);
            const QString segundo = m.marca(n2);
            m.texto += QStringLiteral(" and nfnum between ") + primeiro + QStringLiteral(" and ") + segundo;
        }
        m.texto += QLatin1Char(' ');
    }
    static const char *const ordens[] = {"order by nfcadhorario ", "order by nfdtemi      ",
                                         "order by nfdtsai      ", "order by nfparcod     ",
                                         "order by nfcarcod     "};
    // The line break keeps the order clause from running into the last condition. The clamped
    // index picks the column, with no selection falling back to the launch date.
    m.texto += QLatin1Char('\n') + QString::fromLatin1(ordens[qBound(0, f.ordem, 4)]);
    // "desc" follows the column's trailing blanks directly, turning the order descending.
    if (!f.crescente)
        m.texto += QStringLiteral("desc");
    return {m.texto, m.parametros};
}

// Wraps the whole list statement as the subquery t and reads the aliases kSelecao gives (isento,
// outros, vlipi, vlicmsst, frete, seguro, outrasdesp), so those aliases must stay. The marks
// inside are unchanged, so the same parameters are passed through. The net value is the total less
// IPI, ICMS ST, freight, insurance and other expenses: 1000 - 50 - 30 - 20 - 0 - 0 = 900.
SqlComParametros SqlResumoConsultaNF(const SqlComParametros &consulta)
{
    return {QStringLiteral("select  round(sum(nfvlpro),2) ,sum(isento)          ,sum(outros)          ,sum(nfvl)      "
                           "      ,round(sum(nfvl)-sum(vlipi)-sum(vlicmsst)-sum(frete)-sum(seguro)-sum(outrasdesp),2) "
                           "from ( ")
                + consulta.texto + QStringLiteral(") as t "),
            consulta.parametros};
}

// Returned invoices are checked first, so purple overrides any NF-e situation; an unknown or empty
// situation gives black.
TColor CorNotaConsultaNF(const QString &situacao, const QString &notasDevolvidas)
{
    if (!notasDevolvidas.trimmed().isEmpty())
        return clPurple;
    const QString s = situacao.trimmed();
    if (s == QLatin1String("AUTORIZADO"))
        return clGreen;
    if (s == QLatin1String("REJEITADO"))
        return clOlive;
    if (s == QLatin1String("DENEGADO"))
        return clRed;
    if (s == QLatin1String("CANCELADO"))
        return clMaroon;
    if (s == QLatin1String("INUTILIZADO"))
        return clGray;
    return clBlack;
}

TColor CorParcelaOriginalNF(const QString &status)
{
    // Only the status "E", after trimming, turns an instalment green; every other status stays
    // black.
    return status.trimmed() == QLatin1String("E") ? clGreen : clBlack;
}

TColor CorDocumentoNF(const QString &status)
{
    // Statuses outside 'BA', 'RN' and 'EX' are drawn black.
    const QString s = status.trimmed();
    if (s == QLatin1String("BA"))
        return clGreen;
    if (s == QLatin1String("RN"))
        return clPurple;
    if (s == QLatin1String("EX"))
        return clRed;
    return clBlack;
}

} // namespace kv
