/*
 * Writes the adapted fiscal book of a period as a pipe-delimited file through LivroPipe. Executa
 * first checks the period's CFOPs against the fixed lists, then writes blocks 0, A, B, C, D and E
 * in that order, and finally lets LivroPipe add the closing blocks from its tally. Every block
 * reads through Abre, which binds the period's first day, its last moment and the company by
 * parameter number. The invoice queries go through Notas, which applies the filters built once in
 * the constructor. Block C walks the invoices with three forward cursors over titles, instalments
 * and items, all sorted by invoice, and block E sums the items by the CFOP lists.
 */
#include "fiscal/files/zezuri/GeradorZezuri.h"

#include "fiscal/files/CamposFixos.h"
#include "fiscal/files/ConsultaFiscal.h"
#include "fiscal/files/LivroPipe.h"
#include "fiscal/files/RegistrosLivro.h"
#include "fiscal/files/zezuri/EventosContabil.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFileInfo>

namespace kv::fiscal {

using namespace EventosContabil;

namespace {

// The CR LF breaks here only split the SQL text into lines; the database reads them as whitespace.
const QString crlf = QStringLiteral("\r\n");

QString V(TQuery &q, const char *campo)
{
    // Amount text with two decimals and a decimal comma, as ValorPipe writes it.
    return ValorPipe(Dec(q, campo));
}

QString Q4(TQuery &q, const char *campo)
{
    // Four decimals, used for the unit prices and quantities of C300.
    return QtdePipe(Dec(q, campo), 4);
}

QString D(TQuery &q, const char *campo)
{
    // Dates as ddMMyyyy, the form DataPipe writes.
    return DataPipe(q.FieldByName(QLatin1String(campo))->AsDateTime().date());
}

QStringList Vazios(int n)
{
    // n empty fields, used for the runs of unused positions in the REG records.
    return QStringList(n, QString());
}

QString SomaItens(const QString &expressao)
{
    // Each item's value goes through f_arredonda with 2 before the sum, and coalesce turns the
    // null sum of no items into 0.
    return QStringLiteral("coalesce(sum(f_arredonda(") + expressao + QStringLiteral(", 2)), 0)");
}

QString Em(const QString &lista)
{
    // Restricts the items to one CFOP list. The blanks around the clause keep it apart from
    // whatever text follows.
    return QStringLiteral(" and nficfopcod in (") + lista + QStringLiteral(") ");
}

// The PIS/COFINS side of the company's regime, from the product's CST.
QString RegimeFederal(const QString &cst, bool cst03Separado)
{
    // Under regime LR the CST picks the code: '02' gives 3, '03' gives 4 when cst03Separado is set
    // and 3 otherwise, and any other CST gives 2. LP gives 1 and SN an empty text; any other
    // regime gives null.
    return QStringLiteral("case regtribtipo when 'LR' then case when %1 = '02' then '3' when %1 = '03' then '%2' "
                          "else '2' end when 'LP' then '1' when 'SN' then '' end")
        .arg(cst, cst03Separado ? QStringLiteral("4") : QStringLiteral("3"));
}

// '1' for a partner with a CNPJ or CPF and a state registration.
const char *const ContribIcms =
    "case when length(parcnpjcpf) in (14, 11) and parierg is not null and parierg <> 'ISENTO' then '1' else '0' end";

// The CT-e the book lists: not a draft, with at least one protocol.
const char *const CTeDoPeriodo =
    "from cte join ctexml on ctexmlctecod = ctecod where ctesta <> 'AA' and ctedtemi between :0 and :1 "
    "and cteempparcod = :2 and (coalesce(ctexml_infdeneg_nprot, '') <> '' or coalesce(ctexml_infinut_nprot, '') <> '' "
    "or coalesce(ctexml_infcanc_nprot, '') <> '' or coalesce(ctexml_infprot_nprot, '') <> '') ";

} // namespace

QString FiltroTiposOperacao(bool vendas, bool compras, bool saidas, bool entradas)
{
    // The first literal keeps the "in (" list valid when every flag is false, and lets each chosen
    // group begin with a comma. With every flag false only that literal remains and no invoice
    // matches. BO, SR and TF appear twice when both exits and entries are chosen, which "in"
    // accepts.
    return QStringLiteral(" and opnftopnfcod in ( 'blabla' ") + crlf
        + (vendas ? QStringLiteral(" ,'VE','VI','VV' ") : QString()) + crlf
        + (compras ? QStringLiteral(" ,'CO','IM' ") : QString()) + crlf
        + (saidas ? QStringLiteral(" ,'BO','DF','SR','TF' ") : QString()) + crlf
        + (entradas ? QStringLiteral(" ,'BO','DC','DB','SR','TF','AR' ") : QString()) + crlf + QStringLiteral(" )")
        + crlf;
}

QString VerificaOpcoesZezuri(const OpcoesZezuri &o)
{
    // The checks stop at the first problem, in this order: the period, then the folder, then the
    // typed values. An empty text means the check passed.
    const QString periodo = VerificaPeriodo(o.dtInicio, o.dtFim);
    if (!periodo.isEmpty())
        return periodo;
    // The folder must already exist; nothing creates it here.
    if (o.pasta.isEmpty() || !QFileInfo(o.pasta).isDir())
        return QStringLiteral("Local Inexistente.") + crlf + QLatin1Char('"') + o.pasta + QLatin1Char('"');
    return VerificaValoresApuracao(o.outrosCreditos, o.saldoCredor);
}

QString ArquivoZezuri(const QString &pasta, const QDate &inicio, const QDate &fim)
{
    const QString formato = QStringLiteral("ddMMyyyy");
    return QDir(pasta).filePath(QStringLiteral("ZEZURI_") + inicio.toString(formato) + QLatin1Char('_')
                                + fim.toString(formato) + QStringLiteral(".txt"));
}

kv::Decimal BaseICMSItem(const QString &cst, const kv::Decimal &base, const kv::Decimal &valor,
                         const kv::Decimal &outrasDespesas)
{
    // Codes 040, 041, 060 and 090 with origin digit 0, 1 or 2. For these the base is the item
    // value plus other expenses and the stored base is ignored; for example 100.00 plus 5.005
    // gives 105.00 after half-even rounding.
    static const QStringList pelaOperacao{
        QStringLiteral("060"), QStringLiteral("160"), QStringLiteral("260"), QStringLiteral("040"),
        QStringLiteral("140"), QStringLiteral("240"), QStringLiteral("041"), QStringLiteral("141"),
        QStringLiteral("241"), QStringLiteral("090"), QStringLiteral("190"), QStringLiteral("290")};
    if (pelaOperacao.contains(cst))
        return (valor + outrasDespesas).round(2, kv::Rounding::HalfEven);
    // Every other CST keeps the stored base, rounded the same way.
    return base.round(2, kv::Rounding::HalfEven);
}

// ---------------------------------------------------------------- the run

GeradorZezuri::GeradorZezuri(const OpcoesZezuri &o) : m_o(o)
{
    // AJ operations never enter the book. The nature filter and the operation-type filter are
    // built once here and reused by every invoice query through Notas.
    m_filtro = QStringLiteral(" and opnftopnfcod <> 'AJ' ") + FiltroNatureza(o.natureza) + crlf
        + FiltroTiposOperacao(o.vendas, o.compras, o.saidas, o.entradas);
    // Any moment of the last day belongs to the period, fractions of the
    // last second included; a date column reads only the day.
    m_fim = o.dtFim.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999999");
}

GeradorZezuri::~GeradorZezuri() = default;

// Binds each occurrence of the period's parameters: 0 its first day, 1 its
// last moment, 2 the company.
std::unique_ptr<TQuery> GeradorZezuri::Abre(const QString &sql) const
{
    // parseSql lists every occurrence of a parameter name, so a query that uses :0 twice binds two
    // values, in the order they appear. The start is a date text and the end is the full-precision
    // last moment of the period.
    const QVariant valores[3] = {m_o.dtInicio.toString(QStringLiteral("yyyy-MM-dd")), m_fim, m_o.empresa};
    QVariantList parametros;
    for (const QString &nome : kv::parseSql(sql).names)
        parametros << valores[nome.toInt()];
    return AbreConsulta(sql, parametros);
}

// The invoices of the period with the invoice filters; `nfi` is joined by
// the caller.
QString GeradorZezuri::Notas(bool especie, bool semExcluidas) const
{
    // especie keeps only the NF species and semExcluidas drops status EX. The text begins with
    // "from", so a select list goes before it, and the nfi join and the where clause go after it.
    return QStringLiteral(" from nf join opnf on nfopnfcod = opnfcod ")
        + (especie ? QStringLiteral("and nfespecie = 'NF' ") : QString())
        + QStringLiteral("and opnfsta in ('GC','C') ") + m_filtro
        + (semExcluidas ? QStringLiteral(" and nfsta <> 'EX' ") : QString());
}

// One row of a summary (0450, E340): a code, its description and the sum
// over the period's items of some CFOPs.
QString GeradorZezuri::SomaLinha(const char *codigo, const QString &valor, const QString &lista,
                                 const char *descricao, const QString &juncoes) const
{
    // Every row casts its columns to the same types, so the rows can be joined with union all. The
    // CFOP filter becomes part of the nfi join condition, and any extra joins follow it, as in row
    // 102 of E340.
    return QStringLiteral("select cast('%1' as varchar(3)) as codigo, ").arg(QLatin1String(codigo)) + valor
        + QStringLiteral(" as valor, cast('%1' as varchar(100)) as descricao").arg(QString::fromUtf8(descricao))
        + Notas() + QStringLiteral(" join nfi on nfcod = nfinfcod") + Em(lista) + juncoes
        + QStringLiteral(" where nfcadhorario between :0 and :1 and nfempparcod = :2");
}

bool GeradorZezuri::Executa()
{
    // The period's invoices with a CFOP outside every list are gathered before anything is
    // written.
    const auto fora = CFOPsForaDaLista(m_o.empresa, m_o.dtInicio, m_o.dtFim, ListaCFOPGeral());
    // When such codes exist, the run goes on only if Confirma is set and returns true. Without a
    // Confirma the run stops and returns false, and no file is created.
    if (!fora.isEmpty()
        && !(Confirma && Confirma(PerguntaCFOPs(QStringLiteral("CFOPs não cadastrados para ATO_COTEPE:"), fora))))
        return false;
    if (LimpaProgresso)
        LimpaProgresso();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (Progresso)
        Progresso(QStringLiteral("Exportando ATO COTEPE ADAPTADO para Zezuri no período ")
                  + m_o.dtInicio.toString(formato) + QStringLiteral(" a ") + m_o.dtFim.toString(formato)
                  + QStringLiteral("..."));
    m_arquivo = ArquivoZezuri(m_o.pasta, m_o.dtInicio, m_o.dtFim);
    // LivroPipe raises an error naming the file when the folder cannot take it, so a failure here
    // happens before any block is written.
    m_livro = std::make_unique<LivroPipe>(m_arquivo);
    m_livro->Progresso = Progresso;
    // The blocks must run in this order. Each writes its opening, its records and its closing, and
    // GravaBlocosFinais then builds blocks H, 8 and 9 from the tally the blocks left.
    Bloco0();
    BlocosAeB();
    BlocoC();
    BlocoD();
    BlocoE();
    m_livro->GravaBlocosFinais(m_o.dtFim);
    if (Progresso) {
        Progresso(QStringLiteral("ok!"));
        Progresso(QStringLiteral("Arquivo gerado com sucesso."));
    }
    // The file is finished before the writer is released, and m_livro is reset so that a later run
    // starts with a new writer.
    m_livro->Fecha();
    m_livro.reset();
    return true;
}

// ---------------------------------------------------------------- block 0

void GeradorZezuri::Bloco0()
{
    LivroPipe &l = *m_livro;
    const QString b = QStringLiteral("0");
    const ContribuinteLivro e(m_o.empresa);
    l.Avisa(QStringLiteral("REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E IDENTIFICACAO DO CONTRIBUINTE"));
    // After the code come the layout identifiers, then finalidade 1 as 01 and any other value as
    // 00, then the period, and then the company's name, document, state, registration and
    // municipality code read through ContribuinteLivro.
    l.Grava(b, {QStringLiteral("0000"), QStringLiteral("LFPD"), QStringLiteral("003"), QStringLiteral("002"),
                m_o.finalidade == 1 ? QStringLiteral("01") : QStringLiteral("00"), DataPipe(m_o.dtInicio),
                DataPipe(m_o.dtFim), QStringLiteral("0"), QStringLiteral("0"), e("pardes"), e("parcnpjcpf"),
                QString(), QString(), e("munufsigla"), e("parierg"), e("muncodibge"), QString(), QString(),
                QStringLiteral("N")});
    l.Avisa(QStringLiteral("REGISTRO 0001: ABERTURA DO BLOCO 0"));
    l.Grava(b, {QStringLiteral("0001"), QStringLiteral("0")});
    Grava0005(l, e);

    Grava0100(l, m_o.empresa);
    Grava0125(l);

    Participantes();
    Itens();

    l.Avisa(QStringLiteral("REGISTRO 0400: TABELA DE NATUREZA DA OPERACAO"));
    // Cancelled invoices count here: their operation is still one of the
    // period's.
    auto q = Abre(QStringLiteral("select opnfcod, opnfdes") + Notas(true, false)
                  + QStringLiteral(" join nfi on nfcod = nfinfcod and nficfopcod in") + ListaCFOPGeral()
                  + QStringLiteral("join cfop on nficfopcod = cfopcod "
                                   "where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                                   "union select opnfcod, opnfdes from opnf where opnfcod in ("
                                   "select cfrete_opnfcod from cfrete where cfrete_demi between :0 and :1 "
                                   "and cfrete_empparcod = :2 union select cteopnfcod ")
                  + QLatin1String(CTeDoPeriodo)
                  + QStringLiteral(") union select opnfcod, opnfdes from serv join opnf on opnfcod = servopnfcod "
                                   "where servcadhorario between :0 and :1 and servempparcod = :2 order by opnfcod"));
    for (; !q->Eof(); q->Next())
        l.Grava(b, {QStringLiteral("0400"), Txt(*q, "opnfcod"), Txt(*q, "opnfdes")});

    Registro0450();

    l.Avisa(QStringLiteral("REGISTRO 0990: ENCERRAMENTO DO BLOCO 0"));
    l.GravaEncerramento(b, QStringLiteral("0990"));
}

void GeradorZezuri::Participantes()
{
    LivroPipe &l = *m_livro;
    const QString b = QStringLiteral("0");
    // Municipality code 9999999 is written with no state and code 0. The document goes into the
    // CPF or the CNPJ column by its length.
    const QString colunas =
        QStringLiteral("select parcod, pardes, parcnpjcpf, mundes, "
                       "case when muncodibge = 9999999 then '' else munufsigla end as munufsigla, parierg, "
                       "case when muncodibge = 9999999 then 0 else muncodibge end as muncodibge, "
                       "parcep, parrua, parbai, parfone, parfax, "
                       "case when length(parcnpjcpf) = 11 then parcnpjcpf else '' end as cpf, "
                       "case when length(parcnpjcpf) = 14 then parcnpjcpf else '' end as cnpj, ")
        + QLatin1String(ContribIcms) + QStringLiteral(" as contribicms, paiscodibge ");
    l.Avisa(QStringLiteral("REGISTRO 0150: TABELA DE CADASTRO DO PARTICIPANTE"));
    l.Avisa(QStringLiteral("REGISTRO 0175: ENDERECO POR PARTICIPANTE"));
    // Invoice partners, the freight senders and CT-e recipients of the period, and service
    // customers share one column list, so union writes a partner met in several sources once. The
    // service branch uses left joins, so a customer without a municipality or country still
    // appears, with nulls.
    auto q = Abre(colunas + Notas()
                  + QStringLiteral(" join nfi on nfcod = nfinfcod join par on nfparcod = parcod "
                                   "join pais on paiscod = parpaiscod join mun on parmuncod = muncod "
                                   "where nfcadhorario between :0 and :1 and nfempparcod = :2 union ")
                  + colunas
                  + QStringLiteral("from par join mun on parmuncod = muncod join pais on paiscod = parpaiscod "
                                   "where parcod in (select cfrete_remetente_cod from cfrete "
                                   "where cfrete_demi between :0 and :1 and cfrete_empparcod = :2 "
                                   "union select ctedestparcod ")
                  + QLatin1String(CTeDoPeriodo) + QStringLiteral(") union ") + colunas
                  + QStringLiteral("from serv join opnf on opnfcod = servopnfcod join par on servcliparcod = parcod "
                                   "left join mun on parmuncod = muncod left join pais on paiscod = parpaiscod "
                                   "where servcadhorario between :0 and :1 and servempparcod = :2 "
                                   "order by parcod"));
    for (; !q->Eof(); q->Next()) {
        // The register and the partner's text go with each checked field, for use in any message
        // about that field.
        const QString parceiro = DocumentoParticipante(Txt(*q, "parcod"));
        const LocalCampo r0150{QStringLiteral("0150"), parceiro};
        l.Grava(b, {QStringLiteral("0150"),
                    Codigo10Pipe(r0150, QStringLiteral("Código do Participante"), Txt(*q, "parcod")), Txt(*q, "pardes"),
                    CampoDigitosNoLeiaute(r0150, QStringLiteral("Código do País"), Txt(*q, "paiscodibge"), 5),
                    Txt(*q, "cnpj"), Txt(*q, "cpf"), QString(), QString(), Txt(*q, "munufsigla"), Txt(*q, "parierg"),
                    QString(),
                    CampoDigitosNoLeiaute(r0150, QStringLiteral("Código do Município"), Txt(*q, "muncodibge"), 7),
                    QString(), QString()});
        // One 0175 follows each 0150 directly, and the CEP is checked as 8 digits.
        l.Grava(b, {QStringLiteral("0175"),
                    CampoDigitosNoLeiaute({QStringLiteral("0175"), parceiro}, QStringLiteral("CEP"),
                                          Txt(*q, "parcep"), 8),
                    Txt(*q, "parrua"), QString(),
                    QString(), Txt(*q, "parbai"), QString(), QString(), Txt(*q, "parfone"), Txt(*q, "parfax"),
                    Txt(*q, "mundes"), QStringLiteral("1"), Txt(*q, "contribicms"), QStringLiteral("0"), QString()});
    }
}

void GeradorZezuri::Itens()
{
    LivroPipe &l = *m_livro;
    const QString b = QStringLiteral("0");
    l.Avisa(QStringLiteral("REGISTRO 0200: TABELA DE IDENTIFICACAO DO ITEM"));
    // The cost is the purchase cost when positive, else the real cost, else 0. Products come from
    // the invoice items and services from the service notes, with the ICMS group of the same-state
    // or the other-state operation. Both codes are cast to text so the union columns match.
    auto q = Abre(
        QStringLiteral("select distinct cast(procod as varchar) as procod, prodes, uveun, proncm, estgenero, "
                       "gtaliqicms, gtpercredbc, gtcstcod, estcstpiscofinscod, cstpiscofins_cstdevol, estnatreceita, "
                       "case when estcustocompra > 0 then estcustocompra else coalesce(estcustoreal, 0) end "
                       "as estcustoreal, ")
            + RegimeFederal(QStringLiteral("estcstpiscofinscod"), true) + QStringLiteral(" as regime_federal")
            + Notas()
            + QStringLiteral(" join nfi on nfcod = nfinfcod join pro on nfiprocod = procod "
                             "join est on procod = estprocod and estempparcod = nfinfempparcod "
                             "join app on estappcod = appcod join marcas on promarcascod = marcascod "
                             "join emp on empparcod = nfempparcod join regtrib on regtribcod = empregtribcod "
                             "join uve on nfiprocod = uveprocod and uvetipo = 'P' "
                             "left join cstpiscofins on cstpiscofins_cod = estcstpiscofinscod "
                             "and cstpiscofins_regtribcod = regtribcod "
                             "left join trib on tribregtribcod = regtribcod and tribncm = proncm "
                             "and tribuforig = 'DF' and tribufdest = 'DF' "
                             "left join gt on gtcod = tribgtcod left join scat on scatcod = proscatcod "
                             "where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                             "union select distinct cast(proservcod as varchar), proservdes, proservun, proservncm, "
                             "'', gtaliqicms, gtpercredbc, gtcstcod, opnfpis_cst, '98', '', 0, ")
            + RegimeFederal(QStringLiteral("opnfpis_cst"), true)
            + QStringLiteral(" from serv join opnf on opnfcod = servopnfcod join servi on serviservcod = servcod "
                             "join proserv on proservcod = serviproservcod join emp on empparcod = servempparcod "
                             "join par as pe on pe.parcod = empparcod join mun as me on me.muncod = pe.parmuncod "
                             "join cli on servcliparcod = cliparcod join mun as mc on mc.muncod = climuncodent "
                             "join regtrib on regtribcod = empregtribcod "
                             "left join gt on gtcod = case when me.munufsigla = mc.munufsigla then opnfgtcode "
                             "else opnfgtcodi end "
                             "where servcadhorario between :0 and :1 and servempparcod = :2 order by procod"));
    const QString zero = QStringLiteral("0");
    for (; !q->Eof(); q->Next()) {
        // Each item writes 0200, then REG4 and REG5 right after it, so the three lines stay
        // together.
        l.Grava(b, {QStringLiteral("0200"),
                    Codigo10Pipe({QStringLiteral("0200"), DocumentoProduto(Txt(*q, "procod"))},
                                 QStringLiteral("Código do Item"), Txt(*q, "procod")),
                    Txt(*q, "prodes"), Txt(*q, "estgenero"), QString()});
        const QString regime = Txt(*q, "regime_federal");
        // The Vazios runs hold the positions left empty. The regime code appears twice, and the
        // PIS and COFINS CSTs each come with their return CST.
        QStringList r4{QStringLiteral("REG4"), Txt(*q, "uveun"), V(*q, "estcustoreal"), ValorPipe(0),
                       SoDigitos(Txt(*q, "proncm")), zero, QStringLiteral("9"), ValorPipe(0), QString(), zero};
        r4 << Vazios(3) << Txt(*q, "gtcstcod") << V(*q, "gtaliqicms") << V(*q, "gtpercredbc") << zero << QString()
           << zero << Vazios(3) << QStringLiteral("52") << zero << Vazios(18) << zero << zero << Vazios(3) << regime
           << regime << QString() << Txt(*q, "estcstpiscofinscod") << Txt(*q, "cstpiscofins_cstdevol")
           << Txt(*q, "estcstpiscofinscod") << Txt(*q, "cstpiscofins_cstdevol") << QStringLiteral("01")
           << Txt(*q, "estnatreceita") << Vazios(2) << zero;
        l.Grava(b, r4);
        // REG5 fixes the state as DF and repeats the item's ICMS rate.
        l.Grava(b, {QStringLiteral("REG5"), QStringLiteral("DF"), zero, V(*q, "gtaliqicms")});
    }
}

void GeradorZezuri::Registro0450()
{
    const QString icms = SomaItens(QStringLiteral("nfivlicms")), st = SomaItens(QStringLiteral("nfivlicmsst"));
    // The same rows as E340's adjustments, without row 499. Each row sums item ICMS or ST over one
    // CFOP group, and row 301 joins the interstate and foreign entry lists with a comma.
    const QStringList linhas{
        SomaLinha("000", icms, ListaCFOPSaidaEstadual(), "Debito: saidas internas"),
        SomaLinha("001", icms, ListaCFOPSaidaInterestadual(), "Debito: saidas interestaduais"),
        SomaLinha("002", st, ListaCFOPSTEstadual(), "Debito: saidas internas com ICMS da substituicao tributaria"),
        SomaLinha("003", st, ListaCFOPSTInterestadual(),
                  "Debito: saidas interestaduais com ICMS da substituicao tributaria"),
        SomaLinha("102", SomaItens(QStringLiteral("nfivl * 0 / 100")), ListaCFOPSaidas(),
                  "Outro debito: pagamento de debito proprio - TARE"),
        SomaLinha("299", icms, ListaCFOPEntradas(), "Outros estornos de creditos - Estorno das Entradas"),
        SomaLinha("300", icms, ListaCFOPEntradaEstadual(), "Credito: entradas internas"),
        SomaLinha("301", icms, ListaCFOPEntradaInterestadual() + QLatin1Char(',') + ListaCFOPEntradaExterior(),
                  "Credito: entradas interestaduais"),
        // Unlike row 599 of E340, this one adds the ST.
        SomaLinha("599", icms + QStringLiteral(" + ") + st, ListaCFOPSaidas(),
                  "Outros estornos de debitos - Estorno das Saidas"),
    };
    m_livro->Avisa(QStringLiteral("REGISTRO 0450: TABELA DE INFORMAÇÃO COMPLEMENTAR/OBSERVAÇÃO"));
    // The order by applies to the whole union and sorts the rows by their three-digit code.
    auto q = Abre(linhas.join(QStringLiteral(" union all ")) + QStringLiteral(" order by codigo"));
    // Only rows with a positive sum become 0450 lines; a group with no items sums to 0 and is
    // skipped.
    for (; !q->Eof(); q->Next())
        if (Dec(*q, "valor") > kv::Decimal(0))
            m_livro->Grava(QStringLiteral("0"), {QStringLiteral("0450"), Txt(*q, "codigo"), Txt(*q, "descricao")});
}

// ---------------------------------------------------------------- blocks A and B

void GeradorZezuri::BlocosAeB()
{
    LivroPipe &l = *m_livro;
    const QString a = QStringLiteral("A");
    // The company's IBGE municipality code, read once for A001 and again for B001.
    const QString sqlMunicipio =
        QStringLiteral("select muncodibge from par join mun on parmuncod = muncod where parcod = :0");
    l.Avisa(QStringLiteral("REGISTRO A001: ABERTURA DO BLOCO A"));
    l.Grava(a, {QStringLiteral("A001"), QStringLiteral("1"), RetornaValor(sqlMunicipio, m_o.empresa).toString()});

    l.Avisa(QStringLiteral("A020: DOCUMENTO - NOTA FISCAL DE SERVIÇOS"));
    // One line per note and ISS rate of its items.
    auto q = Abre(QStringLiteral(
        "select servcod, servcliparcod, servsta, servnfserie, servnfnum, servdtemi, parmuncod, servopnfcod, "
        "servvltotal, servvldesc, i.bc, i.iss from serv "
        "join (select serviservcod, servialiqissqn, "
        "sum(case when servialiqissqn > 0 then servibasecalc else 0 end) as bc, "
        "sum(case when servialiqissqn > 0 then servivlissqn else 0 end) as iss "
        "from servi group by serviservcod, servialiqissqn) as i on i.serviservcod = servcod "
        "join par on servcliparcod = parcod join opnf on servopnfcod = opnfcod and opnfsta in ('C','GC') "
        "where servcadhorario between :0 and :1 and servempparcod = :2 "
        "order by servnfnum, servcod, i.servialiqissqn"));
    const QString zero = ValorPipe(0);
    // Status EX writes situation 02 and any other status writes 00. The series fills two
    // positions, and the participant code is checked with the note's number and series attached.
    for (; !q->Eof(); q->Next())
        l.Grava(a, {QStringLiteral("A020"), QStringLiteral("1"), QStringLiteral("0"),
                    Codigo10Pipe({QStringLiteral("A020"), QStringLiteral("nota de serviço %1 série %2")
                                                              .arg(Txt(*q, "servnfnum"), Txt(*q, "servnfserie"))},
                                 QStringLiteral("Código do Participante"), Txt(*q, "servcliparcod")),
                    QStringLiteral("55"),
                    Txt(*q, "servsta") == QLatin1String("EX") ? QStringLiteral("02") : QStringLiteral("00"),
                    Txt(*q, "servnfserie"), Txt(*q, "servnfserie"), Txt(*q, "servnfnum"), D(*q, "servdtemi"),
                    QStringLiteral("9101"), Txt(*q, "parmuncod"), Txt(*q, "servopnfcod"), V(*q, "servvltotal"),
                    QStringLiteral("0"), zero, V(*q, "servvldesc"), V(*q, "servvltotal"), zero, zero, zero,
                    V(*q, "bc"), V(*q, "iss"), zero, zero, QString()});
    l.Avisa(QStringLiteral("REGISTRO A990: ENCERRAMENTO DO BLOCO A"));
    l.GravaEncerramento(a, QStringLiteral("A990"));

    // Block B has only its opening and its closing.
    const QString b = QStringLiteral("B");
    l.Avisa(QStringLiteral("REGISTRO B001: ABERTURA DO BLOCO B"));
    l.Grava(b, {QStringLiteral("B001"), QStringLiteral("1"), RetornaValor(sqlMunicipio, m_o.empresa).toString()});
    l.Avisa(QStringLiteral("REGISTRO B990: ENCERRAMENTO DO BLOCO B"));
    l.GravaEncerramento(b, QStringLiteral("B990"));
}

// ---------------------------------------------------------------- block C

namespace {

// A cursor over the rows of a period ordered by invoice: the rows of each
// invoice in turn, the invoices in ascending code. A month's titles,
// instalments and items are read in one statement each, not one per
// invoice.
class PorNota
{
public:
    // Takes ownership of the query. chave names the integer column by which the rows are sorted.
    PorNota(std::unique_ptr<TQuery> q, const char *chave) : m_q(std::move(q)), m_chave(chave) {}
    // Moves to the first row of the invoice; true while rows of it remain.
    bool Inicia(int nfcod)
    {
        // Skips rows of lower invoices that the outer walk never asks for. The cursor never moves
        // back, so invoices must be asked for in ascending code, as the notas query orders them.
        while (!m_q->Eof() && Int(*m_q, m_chave) < nfcod)
            m_q->Next();
        return Da(nfcod);
    }
    // False at the end of the rows or on a row of a later invoice.
    bool Da(int nfcod) const { return !m_q->Eof() && Int(*m_q, m_chave) == nfcod; }
    TQuery &operator*() const { return *m_q; }
    TQuery *operator->() const { return m_q.get(); }

private:
    std::unique_ptr<TQuery> m_q;
    const char *m_chave;
};

} // namespace

void GeradorZezuri::BlocoC()
{
    LivroPipe &l = *m_livro;
    const QString c = QStringLiteral("C");
    l.Avisa(QStringLiteral("REGISTRO C001: ABERTURA DO BLOCO C"));
    l.Grava(c, {QStringLiteral("C001"), QStringLiteral("0")});

    // A sale or purchase counts as on credit when one of its titles has an instalment due after
    // the emission date.
    const QString vendas = QStringLiteral("opnftopnfcod in ('CO','VE','VI','VV')");
    // Invoices with an electronic-invoice record, cancelled ones included.
    auto notas = Abre(
        QStringLiteral("select nfcod, case when opnfnat = 'E' then '0' else '1' end as tipo_op, "
                       "case when opnfnat = 'E' then '1' else '0' end as ind_emit, "
                       "case when nfsta = 'EX' then '02' else '00' end as cod_sit, "
                       "case when opnfnat = 'E' then cast(nfcadhorario as date) else nfdtsai end as nfd_sai_ent, "
                       "nfparcod, nfmodelo, nfserie, nfnum, nfdtemi, nfopnfcod, nfechave, "
                       "case when ")
        + vendas
        + QStringLiteral(" and coalesce(qtparcprazo, 0) > 0 then '1' else '0' end as tipopagto, "
                         "case when nfsta = 'EX' then 'C' when ")
        + vendas
        + QStringLiteral(" then case when coalesce(qtparcprazo, 0) > 0 then 'P' else 'V' end else 'O' end "
                         "as tipopagtoreg2, ")
        + QLatin1String(ContribIcms) + QStringLiteral(" as contribicms, ") + SomaItens(QStringLiteral("nfivl"))
        + QStringLiteral(" as i_vpro, nfvldesc as vdesc, "
                         "case when nftipofrete = 'C' then '0' else '1' end as tipo_frete, "
                         "case when ")
        + SomaItens(QStringLiteral("nfivlicmsst"))
        + QStringLiteral(" > 0 then '1' else 'N' end as reg2_campo36") + Notas(true, false)
        + QStringLiteral(" join nfe on nfenfcod = nfcod join nfi on nfcod = nfinfcod join par on nfparcod = parcod "
                         "join emp on empparcod = nfempparcod "
                         "left join (select cprnfcod, count(*) as qtparcprazo from cpr join cprpg "
                         "on cprcod = cprpgcprcod and cprpgcprempparcod = cprempparcod "
                         "where cprpgdvenc > cast(cprdemi as date) group by cprnfcod) as pz on pz.cprnfcod = nfcod "
                         "where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                         "group by nfcod, opnfnat, opnftopnfcod, parcnpjcpf, parierg, nfechave, qtparcprazo "
                         "order by nfcod"));

    // The titles of the period's invoices; the collection type is found on
    // one instalment of the document and named only on that title.
    const QString notasDoPeriodo = QStringLiteral(
        " join nf on nfcod = cprnfcod and nfempparcod = :2 and nfcadhorario between :0 and :1 ");
    // The distinct on subquery keeps one row per invoice: the lowest title's lowest instalment.
    // Only that title gets a description and a collection type; every other title of the invoice
    // gets an empty description and ind_tit 99. CPF and CPO titles take issuer mark 1.
    PorNota titulos(
        Abre(QStringLiteral("select t.cprnfcod, t.cprcod, "
                            "case when t.cprtipo in ('CPF','CPO') then '1' else '0' end as ind_emit, "
                            "case tc.tctdoc when 'DP' then '00' when 'CH' then '01' when 'PR' then '02' "
                            "when 'RE' then '03' else '99' end as ind_tit, tc.tcdes, t.qtd_parc, t.cprvt "
                            "from (select cprnfcod, cprcod, cprempparcod, cprtipo, cprvt, count(*) as qtd_parc "
                            "from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod")
             + notasDoPeriodo
             + QStringLiteral("where cprempparcod = :2 group by cprnfcod, cprcod, cprempparcod, cprtipo, cprvt) as t "
                              "left join (select distinct on (cprnfcod) cprnfcod, cprcod, tctdoc, tcdes "
                              "from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod "
                              "join tc on tccod = cprpgtccod")
             + notasDoPeriodo
             + QStringLiteral("where cprempparcod = :2 order by cprnfcod, cprcod, cprpgcod) as tc "
                              "on tc.cprnfcod = t.cprnfcod and tc.cprcod = t.cprcod "
                              "order by t.cprnfcod, t.cprcod")),
        "cprnfcod");
    // Sorted by invoice, title and instalment, the same keys as the title walk, so a single
    // forward pass serves both.
    PorNota parcelas(Abre(QStringLiteral("select cprnfcod, cprcod, cprpgcod, cprpgdvenc, cprpgv "
                                         "from cpr join cprpg on cprpgcprcod = cprcod "
                                         "and cprpgcprempparcod = cprempparcod")
                          + notasDoPeriodo
                          + QStringLiteral("where cprempparcod = :2 order by cprnfcod, cprcod, cprpgcod")),
                     "cprnfcod");
    // For CST 060 with rate 0 the ICMS base is the item value. For CST 020 and 070 with a
    // reduction, the percentage is 100 minus the stored value, so a stored 33.33 gives 66.67. The
    // PIS/COFINS base is the item value only for CST 01 to 03 with a positive PIS rate.
    PorNota itens(
        Abre(QStringLiteral("select nfcod, cast(nfiprocod as varchar) as procod, f_arredonda(nfivlunit, 4) as i_vun, "
                            "nfiqtde, uveun, nfivl, nfivldesc, nficstcod, nficfopcod, "
                            "case when nficstcod = '060' and nfialiqicms = 0 then nfivl else nfibcicms end "
                            "as i_vbcicms, nfialiqicms, f_arredonda(nfivlicms, 2) as i_vicms, nfibcicmsst, "
                            "nfivlicmsst, nfialiqipi, nfivlipi, "
                            "coalesce(nullif(cast(nficstipicod as varchar), ''), '99') as nficstipicod, "
                            "nfivloutrasdesp, nfivlfrete, nfivlseguro, "
                            "case when nfipercredbcicms > 0 and nficstcod in ('020','070') "
                            "then f_arredonda(100 - nfipercredbcicms, 2) else 0 end as percrbcicms, "
                            "case when nfipercredbcicms > 0 and nficstcod in ('020','070') then '1' else '0' end "
                            "as tem_reducao, "
                            "case when nficstpiscofinscod in ('01','02','03') and nfialiqpis > 0 then nfivl else 0 "
                            "end as nfibasepiscofins, nfialiqcofins, nfialiqpis, nficstpiscofinscod, nfivlpis, "
                            "nfivlcofins, estnatreceita, proncm, ")
             + RegimeFederal(QStringLiteral("estcstpiscofinscod"), false)
             + QStringLiteral(" as regime_federal, "
                              "case when nficstpiscofinscod in ('04','05') then '0' else '1' end as recolhe_st")
             + Notas()
             + QStringLiteral(" join emp on empparcod = nfempparcod join regtrib on regtribcod = empregtribcod "
                              "join nfi on nfcod = nfinfcod join uve on nfiprocod = uveprocod and uvetipo = 'P' "
                              "join est on nfiprocod = estprocod and estempparcod = nfinfempparcod "
                              "join pro on nfiprocod = procod "
                              "where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                              "order by nfcod, nficfopcod, nfiprocod, nfiuvecod")),
        "nfcod");

    l.Avisa(QStringLiteral("REGISTRO C020: DOCUMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE PRODUTOR (CODIGO 04)"));
    l.Avisa(QStringLiteral("REGISTRO C030: COMPLEMENTO DO DOCUMENTO - FATURA"));
    l.Avisa(QStringLiteral("REGISTRO C035: VENCIMENTO DA FATURA"));
    l.Avisa(QStringLiteral("REGISTRO C300: ITENS DO DOCUMENTO"));
    const QString zero = ValorPipe(0), um = QStringLiteral("1"), nada = QStringLiteral("0");
    for (; !notas->Eof(); notas->Next()) {
        // Only situation 00 writes the issuer mark, the participant and the values. A cancelled
        // invoice writes zeros and an empty participant.
        const bool normal = Txt(*notas, "cod_sit") == QLatin1String("00");
        const QString nota = DocumentoNotaFiscal(Txt(*notas, "nfnum"), Txt(*notas, "nfserie"));
        QStringList c020{QStringLiteral("C020"),
                         Txt(*notas, "tipo_op"),
                         normal ? Txt(*notas, "ind_emit") : nada,
                         normal ? Codigo10Pipe({QStringLiteral("C020"), nota},
                                               QStringLiteral("Código do Participante"), Txt(*notas, "nfparcod"))
                                : QString(),
                         Txt(*notas, "nfmodelo"),
                         Txt(*notas, "cod_sit"),
                         Txt(*notas, "nfserie"),
                         Txt(*notas, "nfnum"),
                         D(*notas, "nfdtemi"),
                         D(*notas, "nfd_sai_ent"),
                         Txt(*notas, "nfopnfcod")};
        if (normal)
            c020 << V(*notas, "i_vpro") << Txt(*notas, "tipopagto") << V(*notas, "vdesc") << V(*notas, "i_vpro")
                 << Txt(*notas, "tipo_frete");
        else
            c020 << zero << nada << zero << zero << nada;
        // Nine empty positions, then whether the partner is an ICMS taxpayer.
        c020 << Vazios(9) << Txt(*notas, "contribicms");
        l.Grava(c, c020);

        QStringList reg2{QStringLiteral("REG2"), nada, nada, QStringLiteral("N"), nada, nada, nada};
        // The payment mark is C for cancelled, P for on credit, V for cash and O for any other
        // operation. Field 36 is 1 when the items carry ST and N otherwise. The access key keeps
        // only its digits.
        reg2 << Vazios(7) << nada << Vazios(3) << QStringList(7, nada) << QStringLiteral("N") << Vazios(6) << um
             << nada << Txt(*notas, "tipopagtoreg2") << Txt(*notas, "reg2_campo36") << Vazios(3)
             << QStringLiteral("00") << SoDigitos(Txt(*notas, "nfechave")) << Vazios(2);
        l.Grava(c, reg2);

        const int nfcod = Int(*notas, "nfcod");
        // The instalment cursor is set to this invoice before the title loop, so the instalments
        // can be consumed as the titles advance.
        parcelas.Inicia(nfcod);
        for (titulos.Inicia(nfcod); titulos.Da(nfcod); titulos->Next()) {
            const int titulo = Int(*titulos, "cprcod");
            l.Grava(c, {QStringLiteral("C030"), Txt(*titulos, "ind_emit"), Txt(*titulos, "ind_tit"),
                        Txt(*titulos, "tcdes"), Txt(*titulos, "cprcod"), Txt(*titulos, "qtd_parc"),
                        V(*titulos, "cprvt")});
            // Skips any instalment left over from a lower title code, so that only this title's
            // instalments follow its C030.
            while (parcelas.Da(nfcod) && Int(*parcelas, "cprcod") < titulo)
                parcelas->Next();
            for (; parcelas.Da(nfcod) && Int(*parcelas, "cprcod") == titulo; parcelas->Next())
                l.Grava(c, {QStringLiteral("C035"), Txt(*parcelas, "cprpgcod"), D(*parcelas, "cprpgdvenc"),
                            V(*parcelas, "cprpgv")});
        }

        // Item numbers restart at 1 for each invoice.
        int item = 0;
        for (itens.Inicia(nfcod); itens.Da(nfcod); itens->Next()) {
            TQuery &q = *itens;
            // The ICMS base comes from BaseICMSItem: the item value plus other expenses for the
            // CSTs it lists, and otherwise the base from the query.
            l.Grava(c, {QStringLiteral("C300"),
                        QString::number(++item),
                        Codigo10Pipe({QStringLiteral("C300"), nota}, QStringLiteral("Código do Item"),
                                     Txt(q, "procod")),
                        Q4(q, "i_vun"),
                        Q4(q, "nfiqtde"),
                        Txt(q, "uveun"),
                        V(q, "nfivl"),
                        V(q, "nfivldesc"),
                        nada,
                        Txt(q, "proncm"),
                        QString(),
                        QString(),
                        Txt(q, "nficstcod"),
                        Txt(q, "nficfopcod"),
                        ValorPipe(BaseICMSItem(Txt(q, "nficstcod"), Dec(q, "i_vbcicms"), Dec(q, "nfivl"),
                                               Dec(q, "nfivloutrasdesp"))),
                        V(q, "nfialiqicms"),
                        V(q, "i_vicms"),
                        V(q, "nfibcicmsst"),
                        zero,
                        V(q, "nfivlicmsst"),
                        Txt(q, "nficstipicod"),
                        V(q, "nfivl"),
                        V(q, "nfialiqipi"),
                        V(q, "nfivlipi"),
                        Txt(q, "tem_reducao"),
                        QString(),
                        V(q, "percrbcicms")});
            const QString regime = Txt(q, "regime_federal");
            // Regime 1 leaves the two codes after insurance empty, plus four positions where the
            // other regimes write 02, 1 and four zeros.
            const bool presumido = regime == QLatin1String("1");
            QStringList reg3{QStringLiteral("REG3"), V(q, "nfivloutrasdesp"), V(q, "nfivlfrete"),
                             V(q, "nfivlseguro"), presumido ? QString() : QStringLiteral("02"),
                             presumido ? QString() : um};
            // COFINS comes before PIS, and each repeats the CST and the base.
            reg3 << Vazios(8) << (presumido ? Vazios(4) : QStringList(4, nada)) << nada << nada << regime
                 << Vazios(2) << Txt(q, "nficstpiscofinscod") << V(q, "nfibasepiscofins") << V(q, "nfialiqcofins")
                 << V(q, "nfivlcofins") << Txt(q, "nficstpiscofinscod") << V(q, "nfibasepiscofins")
                 << V(q, "nfialiqpis") << V(q, "nfivlpis") << QStringLiteral("01") << Txt(q, "estnatreceita")
                 << Txt(q, "recolhe_st") << um << nada << Vazios(4);
            l.Grava(c, reg3);
        }
    }
    l.Avisa(QStringLiteral("REGISTRO C990: ENCERRAMENTO DO BLOCO C"));
    l.GravaEncerramento(c, QStringLiteral("C990"));
}

// ---------------------------------------------------------------- block D

void GeradorZezuri::BlocoD()
{
    LivroPipe &l = *m_livro;
    const QString d = QStringLiteral("D");
    l.Avisa(QStringLiteral("REGISTRO D001: ABERTURA DO BLOCO D"));
    l.Grava(d, {QStringLiteral("D001"), QStringLiteral("0")});
    l.Avisa(QStringLiteral("REGISTRO D020: DOCUMENTO - NOTA FISCAL DE SERVIÇO DE TRANSPORTE (CÓDIGO"));
    l.Avisa(QStringLiteral("07), CONHECIMENTOS DE TRANSPORTE RODOVIÁRIO DE CARGAS (CÓDIGO 08),"));
    l.Avisa(QStringLiteral("AQUAVIÁRIO DE CARGAS (CÓDIGO 09), AÉREO (CÓDIGO 10), FERROVIÁRIO DE CARGAS"));
    l.Avisa(QStringLiteral("(CÓDIGO 11) E MULTIMODAL DE CARGAS (CÓDIGO 26)"));
    // Received freight documents and issued CT-e in one union, with the column names taken from
    // the first branch. Freight documents get operation 0, issuer mark 1 and situation 00. A CT-e
    // gets 04, 05, 02 or 01 depending on which protocol is present, checked in that order. The
    // rows are sorted by operation, number and partner.
    auto q = Abre(
        QStringLiteral(
            "select '0' as ind_oper, '1' as ind_emit, cfrete_remetente_cod as cod_part, "
            "cast(cfrete_modelo as varchar) as cod_mod, cast('00' as varchar) as cod_sit, "
            "cast(cfrete_serie as varchar) as ser, cast(cfrete_subserie as varchar) as sub, "
            "cfrete_conhecimento as num_doc, cfrete_demi as dt_doc, cfrete_dlan as dt_a_p, cfrete_opnfcod as cod_nat, "
            "cfrete_comp_totalserv as vl_doc, cast(cfrete_frete as varchar) as ind_frt, "
            "cast(cfrete_cst as varchar) as cst, cast(cfrete_cfop as varchar) as cfop, "
            "cfrete_comp_bcicms as vl_bc_icms, cfrete_comp_aliqicms as aliq_icms, cfrete_comp_vicms as vl_icms, "
            "cfrete_comp_isento as vl_isentas, cfrete_comp_outros as vl_outras "
            "from cfrete where cfrete_demi between :0 and :1 and cfrete_empparcod = :2 "
            "union select '1', '0', ctedestparcod, cast(ctemodelo as varchar), "
            "case when coalesce(ctexml_infdeneg_nprot, '') <> '' then '04' "
            "when coalesce(ctexml_infinut_nprot, '') <> '' then '05' "
            "when coalesce(ctexml_infcanc_nprot, '') <> '' then '02' else '01' end, "
            "cast(cteserie as varchar), '', ctenum, ctedtemi, ctedtsai, cteopnfcod, ctevl, "
            "case when cterespseguro in (0, 1, 4) then '0' else '1' end, cast(ctecstcod as varchar), "
            "cast(ctecfopcod as varchar), ctebcicms, ctealiqicms, ctevlicms, 0, 0 ")
        + QLatin1String(CTeDoPeriodo) + QStringLiteral("order by ind_oper, num_doc, cod_part"));
    const QString zero = ValorPipe(0);
    // The document value fills both the total and the service value; the subseries is empty for a
    // CT-e.
    for (; !q->Eof(); q->Next())
        l.Grava(d, {QStringLiteral("D020"), Txt(*q, "ind_oper"), Txt(*q, "ind_emit"),
                    Codigo10Pipe({QStringLiteral("D020"), QStringLiteral("conhecimento %1 série %2")
                                                              .arg(Txt(*q, "num_doc"), Txt(*q, "ser"))},
                                 QStringLiteral("Código do Participante"), Txt(*q, "cod_part")),
                    Txt(*q, "cod_mod"), Txt(*q, "cod_sit"), Txt(*q, "ser"), Txt(*q, "sub"), Txt(*q, "num_doc"),
                    D(*q, "dt_doc"), D(*q, "dt_a_p"), Txt(*q, "cod_nat"), V(*q, "vl_doc"), zero, Txt(*q, "ind_frt"),
                    V(*q, "vl_doc"), Txt(*q, "cst"), Txt(*q, "cfop"), V(*q, "vl_bc_icms"), V(*q, "aliq_icms"),
                    V(*q, "vl_icms"), QString(), V(*q, "vl_isentas"), V(*q, "vl_outras")});
    l.Avisa(QStringLiteral("REGISTRO D990: ENCERRAMENTO DO BLOCO D"));
    l.GravaEncerramento(d, QStringLiteral("D990"));
}

// ---------------------------------------------------------------- block E

void GeradorZezuri::BlocoE()
{
    LivroPipe &l = *m_livro;
    const QString e = QStringLiteral("E");
    const QString periodo = QStringLiteral(" where nfcadhorario between :0 and :1 and nfempparcod = :2");
    l.Avisa(QStringLiteral("REGISTRO E001: ABERTURA DO BLOCO E"));
    l.Grava(e, {QStringLiteral("E001"), QStringLiteral("0")});
    l.Avisa(QStringLiteral("REGISTRO E300: PERIODO DA APURACAO DO ICMS"));
    l.Grava(e, {QStringLiteral("E300"), DataPipe(m_o.dtInicio), DataPipe(m_o.dtFim)});

    l.Avisa(QStringLiteral("REGISTRO E310: CONSOLIDAÇÃO DOS VALORES DO ICMS POR CFOP"));
    // Accounting value per CFOP: the item value, less the discount, plus ST, IPI, other expenses,
    // freight and insurance, with any missing part counted as 0. For example 100 − 10 + 5 + 0 + 2
    // + 3 + 0 gives 100,00.
    auto q = Abre(QStringLiteral("select nficfopcod, ")
                  + SomaItens(QStringLiteral("nfivl - coalesce(nfivldesc, 0) + coalesce(nfivlicmsst, 0) "
                                             "+ coalesce(nfivlipi, 0) + coalesce(nfivloutrasdesp, 0) "
                                             "+ coalesce(nfivlfrete, 0) + coalesce(nfivlseguro, 0)"))
                  + QStringLiteral(" as i_vcont, ") + SomaItens(QStringLiteral("nfibcicms"))
                  + QStringLiteral(" as i_vbcicms, ") + SomaItens(QStringLiteral("nfivlicms"))
                  + QStringLiteral(" as i_vicms, ") + SomaItens(QStringLiteral("nfivlicmsst"))
                  + QStringLiteral(" as i_vicmsret, ")
                  + SomaItens(QStringLiteral("coalesce(nfivlisento, 0) + coalesce(nfivloutros, 0)"))
                  + QStringLiteral(" as i_visento") + Notas()
                  + QStringLiteral(" join nfi on nfcod = nfinfcod join par on nfparcod = parcod") + periodo
                  + QStringLiteral(" group by nficfopcod order by nficfopcod"));
    for (; !q->Eof(); q->Next())
        l.Grava(e, {QStringLiteral("E310"), Txt(*q, "nficfopcod"), V(*q, "i_vcont"), V(*q, "i_vbcicms"),
                    V(*q, "i_vicms"), V(*q, "i_vicmsret"), ValorPipe(0), V(*q, "i_visento"), ValorPipe(0)});

    // O is the typed other credits and A the creditor balance, both read through ValorDigitado
    // from the same texts that VerificaOpcoesZezuri checks.
    const kv::Decimal O = ValorDigitado(m_o.outrosCreditos), A = ValorDigitado(m_o.saldoCredor);
    const QString icms = SomaItens(QStringLiteral("nfivlicms")), st = SomaItens(QStringLiteral("nfivlicmsst"));
    // The same rows as 0450 plus row 499, which carries the typed other credits bound as :3. Here
    // row 102 joins est, and row 599 sums only the ICMS.
    const QStringList ajustes{
        SomaLinha("000", icms, ListaCFOPSaidaEstadual(), "Debito: saídas internas"),
        SomaLinha("001", icms, ListaCFOPSaidaInterestadual(), "Debito: saídas interestaduais"),
        SomaLinha("002", st, ListaCFOPSTEstadual(), "Debito: saidas internas com ICMS da substituicao tributaria"),
        SomaLinha("003", st, ListaCFOPSTInterestadual(),
                  "Debito: saidas interestaduais com ICMS da substituicao tributaria"),
        SomaLinha("102", SomaItens(QStringLiteral("nfivl * 0 / 100")), ListaCFOPSaidas(),
                  "Outro debito: pagamento de debito proprio - TARE",
                  QStringLiteral(" join est on estprocod = nfiprocod and estempparcod = nfempparcod")),
        SomaLinha("299", icms, ListaCFOPEntradas(), "Outros estornos de creditos - Estorno das Entradas"),
        SomaLinha("300", icms, ListaCFOPEntradaEstadual(), "Credito: entradas internas"),
        SomaLinha("301", icms, ListaCFOPEntradaInterestadual() + QLatin1Char(',') + ListaCFOPEntradaExterior(),
                  "Credito: entradas interestaduais"),
        QStringLiteral("select cast('499' as varchar(3)), cast(:3 as numeric), cast('Outros créditos' as varchar(100))"),
        SomaLinha("599", icms, ListaCFOPSaidas(), "Outros estornos de debitos - Estorno das Saidas"),
    };
    l.Avisa(QStringLiteral("REGISTRO E340: AJUSTES DA APURAÇÃO DO ICMS"));
    {
        const QString sql = ajustes.join(QStringLiteral(" union all ")) + QStringLiteral(" order by codigo");
        // The query is bound here rather than through Abre because row 499 needs a fourth
        // parameter, the other credits as text cast to numeric; the first three bind as Abre binds
        // them.
        const QVariant valores[4] = {m_o.dtInicio.toString(QStringLiteral("yyyy-MM-dd")), m_fim, m_o.empresa,
                                     O.toString()};
        QVariantList parametros;
        for (const QString &nome : kv::parseSql(sql).names)
            parametros << valores[nome.toInt()];
        q = AbreConsulta(sql, parametros);
    }
    // Rows whose sum is not positive are left out, including 499 when no other credits were typed.
    for (; !q->Eof(); q->Next())
        if (Dec(*q, "valor") > kv::Decimal(0))
            l.Grava(e, {QStringLiteral("E340"), Txt(*q, "codigo"), V(*q, "valor"), QString(), QString(),
                        QStringLiteral("0"), Txt(*q, "descricao"), Txt(*q, "codigo")});

    l.Avisa(QStringLiteral("REGISTRO E350: OBRIGAÇÕES DO ICMS A RECOLHER"));
    // The ST obligations are grouped by the partner's state, so each state gets its own E350 row.
    const QString uf = QStringLiteral(" join ") + SubconsultaUfParceiro(QStringLiteral("uf"))
        + QStringLiteral(" as m on m.cliparcod = nfparcod ");
    // The due date is day one of the current month plus 20, that is the 21st, taken from now() and
    // not from the period.
    const QString obrigacao =
        QStringLiteral(", cast('ICMS da substituição tributária pelas saídas para o Estado' as varchar(100)) "
                       "as descricao, cast(date_trunc('month', now()) as date) + 20 as dvenc");
    // Internal ST takes code 002, revenue 1350 and an empty state; interstate ST takes 999,
    // revenue 100048 and the partner's state.
    q = Abre(QStringLiteral("select cast('002' as varchar(3)) as codigo, cast('000' as varchar(3)) as aj_codigo, ") + st
             + QStringLiteral(" as valor, cast('' as varchar(2)) as munufsigla, cast('1350' as varchar(6)) "
                              "as codigo_receita")
             + obrigacao + Notas() + QStringLiteral(" join nfi on nfcod = nfinfcod") + Em(ListaCFOPSTEstadual()) + uf
             + periodo + QStringLiteral(" group by m.uf union select '999', '000', ") + st
             + QStringLiteral(", m.uf, '100048'") + obrigacao + Notas()
             + QStringLiteral(" join nfi on nfcod = nfinfcod") + Em(ListaCFOPSTInterestadual()) + uf + periodo
             + QStringLiteral(" group by m.uf order by codigo, munufsigla, valor"));
    for (; !q->Eof(); q->Next())
        if (Dec(*q, "valor") > kv::Decimal(0))
            l.Grava(e, {QStringLiteral("E350"), Txt(*q, "codigo"), V(*q, "valor"), D(*q, "dvenc"),
                        Txt(*q, "codigo_receita"), Txt(*q, "munufsigla"), QString(), QStringLiteral("0"),
                        Txt(*q, "descricao"), Txt(*q, "aj_codigo")});

    l.Avisa(QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));
    // Builds a scalar subquery over the period's items of one CFOP list. especie keeps only the NF
    // species and is set only for the entries.
    auto soma = [&](const QString &valor, const QString &lista, bool especie) {
        return QStringLiteral("(select ") + valor + Notas(especie) + QStringLiteral(" join nfi on nfcod = nfinfcod")
            + Em(lista) + periodo + QLatin1Char(')');
    };
    q = Abre(QStringLiteral("select ") + soma(icms, ListaCFOPSaidas(), false) + QStringLiteral(" as saida, ")
             + soma(icms, ListaCFOPEntradas(), true) + QStringLiteral(" as entrada, ")
             + soma(st, ListaCFOPSTEstadual(), false) + QStringLiteral(" as saida_st_e, ")
             + soma(st, ListaCFOPSTInterestadual(), false) + QStringLiteral(" as saida_st_i"));
    const kv::Decimal zero(0);
    // T stays 0. Debits add the exits, T and the entries; credits add the entries, O, the exits
    // and A. With S 100, E 40, O 10 and A 0, debits are 140, credits 150, the creditor balance 10
    // and the debtor balance 0.
    const kv::Decimal S = Dec(*q, "saida"), T = zero, E = Dec(*q, "entrada");
    const kv::Decimal debitos = S + T + E, creditos = E + O + S + A;
    // At most one of the two balances is non-zero, and equal sums give zero to both.
    const kv::Decimal credor = creditos > debitos ? creditos - debitos : zero;
    const kv::Decimal devedor = debitos > creditos ? debitos - creditos : zero;
    QStringList e360{QStringLiteral("E360")};
    // Twenty-one values in field order. The debtor balance appears twice, and the two ST sums sit
    // in the 16th and 21st fields.
    for (const kv::Decimal &v : {S, T, E, debitos, E, O, S, E + O + S, A, creditos, credor, devedor, zero, devedor,
                                 zero, Dec(*q, "saida_st_e"), zero, zero, zero, zero, Dec(*q, "saida_st_i")})
        e360 << ValorPipe(v);
    l.Grava(e, e360);
    l.Avisa(QStringLiteral("REGISTRO E990: ENCERRAMENTO DO BLOCO E"));
    l.GravaEncerramento(e, QStringLiteral("E990"));
}

} // namespace kv::fiscal
