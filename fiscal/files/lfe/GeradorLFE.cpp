/*
 * Writes a company's electronic fiscal book for one period as a text file of pipe-separated
 * records, in a plain variant and a TARE variant. The TARE variant uses its own CFOP lists and
 * adds fields and rows. The CFOP lists are kept as comma-separated text and pasted into SQL "in"
 * clauses. GeradorLFE builds its statements around Periodo, which filters the invoices by
 * operation, nature, status and CFOP. Abre binds the period and the company to the statements by
 * parameter number. Executa checks for unlisted CFOPs, opens a LivroPipe, and writes block 0,
 * blocks A to D, block E and the final blocks in that order; the block writers use the open
 * m_livro, so they run only inside Executa.
 */
#include "fiscal/files/lfe/GeradorLFE.h"

#include "fiscal/files/CamposFixos.h"
#include "fiscal/files/ConsultaFiscal.h"
#include "fiscal/files/LivroPipe.h"
#include "fiscal/files/RegistrosLivro.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace kv::fiscal {

// These are plain comma-separated numbers with no spaces or quotes, because they go into SQL "in
// (...)" clauses exactly as written.
const char *const CFOPEntradasInternas = "1101,1102,1117,1118,1152,1201,1202,1205,1209,1253,1256,1303,1401,1403,1407,"
                                         "1410,1411,1550,1551,1552,1556,1652,1653,1900,1902,1905,1908,1909,1910,1914,"
                                         "1922,1949";
const char *const CFOPEntradasInterestaduais = "2101,2102,2113,2117,2122,2126,2151,2201,2202,2209,2303,2401,2403,2550,"
                                               "2551,2556,2652,2653,2908,2910,2914,2920,2922,2933,2949,3102";
const char *const CFOPSaidasInternas = "5101,5102,5114,5115,5151,5152,5202,5405,5411,5553,5556,5661,5901,5906,5908,"
                                       "5910,5914,5915,5917,5920,5921,5927,5949";
const char *const CFOPSaidasInterestaduais = "6101,6102,6114,6115,6201,6202,6404,6411,6661,6908,6910,6914,6915,6917,"
                                             "6921,6927,6949";
const char *const CFOPSTInterna = "5403";
const char *const CFOPSTInterestadual = "6403";

namespace {

// Puts a comma between two lists: for example, "5403" and "6403" give "5403,6403". Neither list
// may be empty, or the clause would get an empty entry.
QString Junta(const QString &a, const QString &b)
{
    return a + QLatin1Char(',') + b;
}

} // namespace

QString CFOPEntradas()
{
    return Junta(QLatin1String(CFOPEntradasInternas), QLatin1String(CFOPEntradasInterestaduais));
}

QString CFOPSaidas()
{
    return Junta(QLatin1String(CFOPSaidasInternas), QLatin1String(CFOPSaidasInterestaduais));
}

QString CFOPST()
{
    return Junta(QLatin1String(CFOPSTInterna), QLatin1String(CFOPSTInterestadual));
}

// The whole plain list: entries, then 5403 and 6403, then exits. It filters the plain book and
// also drives the check for unlisted CFOPs.
QString ListaCFOPLivro()
{
    return Junta(Junta(CFOPEntradas(), CFOPST()), CFOPSaidas());
}

namespace {

// The fixed lists of the TARE regime; unlike the plain ones, its exits hold
// 5403 and 6403.
const char *const CFOPEntradasInternasTARE = "1101,1102,1118,1201,1202,1209,1401,1910,1914,1949";
const char *const CFOPEntradasInterestaduaisTARE = "2101,2102,2113,2201,2202,2209,2401,2403,2652,2910,2914,2949";
const char *const CFOPSaidasInternasTARE = "5101,5102,5202,5403,5405,5910,5905,5914,5915,5917,5927,5949";
const char *const CFOPSaidasInterestaduaisTARE = "6101,6102,6201,6202,6403,6404,6411,6910,6914,6917,6949,6919";
const char *const CFOPDebitoTARE = "5101,5102,5202,5403,5405,5910,5905,5949,6101,6102,6201,6202,6403,6404,6411,"
                                   "6910,6949,6919";
// The TARE debit row of 0450 leaves the returns 5202, 6201 and 6202 out.
const char *const CFOPDebito0450TARE = "5101,5102,5403,5405,5910,5905,5949,6101,6102,6403,6404,6411,6910,6949,6919";
// The same codes as CFOPSaidasInterestaduaisTARE, without 6919.
const char *const CFOPSaidasInterestaduais0450TARE = "6101,6102,6201,6202,6403,6404,6411,6910,6914,6917,6949";

QString CFOPEntradasTARE()
{
    return Junta(QLatin1String(CFOPEntradasInternasTARE), QLatin1String(CFOPEntradasInterestaduaisTARE));
}

QString CFOPSaidasTARE()
{
    return Junta(QLatin1String(CFOPSaidasInternasTARE), QLatin1String(CFOPSaidasInterestaduaisTARE));
}

QString CFOPLivroTARE()
{
    return Junta(CFOPEntradasTARE(), CFOPSaidasTARE());
}

// An item's ICMS; an entry whose credit is not taken counts nothing.
const char *const IcmsItem = "(case when opnfnat = 'E' and nfiaprovcredicms = 'N' then 0 else nfivlicms end)";
// An item's document value. A goods total of zero gives its items no share
// of the other expenses (the division would stop the whole run).
const char *const ValorDocumentoItem =
    "(nfivl - coalesce(nfivldesc,0) + coalesce(nfivlicmsst,0) + coalesce(nfivlipi,0) "
    "+ case when coalesce(nfvlpro,0) = 0 then 0 else nfivl * coalesce(nfvloutrasdesp,0) / nfvlpro end "
    "+ coalesce(nfivlfrete,0) + coalesce(nfivlseguro,0))";
// Exempt plus other values, with each null counted as zero.
const char *const IsentoOutrosItem = "(coalesce(nfivlisento,0) + coalesce(nfivloutros,0))";
// The TARE debit counts only products with a record of the company.
const char *const JuncaoEst = "join est on estprocod = nfiprocod and estempparcod = nfempparcod";
// The text sort key of the documents: company, partner, number and series.
const char *const ChaveDocumento =
    "cast(nfempparcod as varchar) || cast(nfparcod as varchar) || cast(nfnum as varchar) || nfserie";

// Each item's value is rounded to two places before the sum, so the totals add up from rounded
// item values. coalesce makes a period without items give 0 rather than null.
QString SomaItens(const QString &expressao)
{
    return QStringLiteral("coalesce(sum(f_arredonda(") + expressao + QStringLiteral(", 2)), 0)");
}

// A decimal field in the book's value form. D below does the same for dates.
QString V(TQuery &q, const char *campo)
{
    return ValorPipe(Dec(q, campo));
}

// Only the date part is written; the time of a field such as nfcadhorario is dropped.
QString D(TQuery &q, const char *campo)
{
    return DataPipe(q.FieldByName(QLatin1String(campo))->AsDateTime().date());
}

} // namespace

// Returns the first problem found as a message, or empty when there is none. The period is checked
// first, then the folder, then the typed values of the apuração.
QString VerificaOpcoesLFE(const OpcoesLFE &o)
{
    const QString periodo = VerificaPeriodo(o.dtInicio, o.dtFim);
    if (!periodo.isEmpty())
        return periodo;
    if (o.pasta.isEmpty() || !QFileInfo(o.pasta).isDir())
        return QStringLiteral("Local Inexistente.");
    return VerificaValoresApuracao(o.outrosCreditos, o.saldoCredor);
}

// The file name is "LE_", then each end of the period as day, month and four-digit year joined by
// '_', then ".txt", placed inside the chosen folder.
QString ArquivoLFE(const QString &pasta, const QDate &inicio, const QDate &fim)
{
    const QString formato = QStringLiteral("ddMMyyyy");
    return QDir(pasta).filePath(QStringLiteral("LE_") + inicio.toString(formato) + QLatin1Char('_')
                                + fim.toString(formato) + QStringLiteral(".txt"));
}

// Always uses the plain list, in parentheses, for CFOPsForaDaLista to place in its own query.
QList<QPair<int, QString>> CFOPsForaDoLivro(int empresa, const QDate &inicio, const QDate &fim)
{
    return CFOPsForaDaLista(empresa, inicio, fim, QStringLiteral(" (") + ListaCFOPLivro() + QStringLiteral(") "));
}

QString PerguntaCFOPs(const QList<QPair<int, QString>> &cfops)
{
    return PerguntaCFOPs(QStringLiteral("CFOPs não cadastrados para Livro Eletrônico:"), cfops);
}

// ---------------------------------------------------------------- the run

GeradorLFE::GeradorLFE(const OpcoesLFE &o) : m_o(o)
{
    // m_lista is the CFOP filter of almost every statement below, so the variant chosen here
    // decides which items each block sees.
    m_lista = o.tare ? CFOPLivroTARE() : ListaCFOPLivro();
    m_filtro = FiltroNatureza(o.natureza);
    // Any moment of the last day belongs to the period, fractions of the
    // last second included.
    m_fim = o.dtFim.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999999");
}

GeradorLFE::~GeradorLFE() = default;

// The invoices of the period with their items of the listed CFOPs:
// parameters 0 and 1 the period, 2 the company.
QString GeradorLFE::Periodo(const QString &lista, bool especie, const QString &juncoes) const
{
    // Keeps only operations of status 'GC' that are not of type 'AJ', and only invoices not marked
    // 'EX'. With especie set, it also keeps only invoices of kind 'NF'. The item join keeps only
    // listed CFOPs, so sums over this clause count only those items. juncoes comes before "where"
    // so that it can add joins. The text ends in a space so callers can append "group by"
    // directly.
    return QStringLiteral(" from nf join opnf on nfopnfcod = opnfcod ")
        + (especie ? QStringLiteral("and nfespecie = 'NF' ") : QString())
        + QStringLiteral("and opnfsta = 'GC' and opnftopnfcod <> 'AJ' ") + m_filtro
        + QStringLiteral(" and nfsta <> 'EX' join nfi on nfcod = nfinfcod and nficfopcod in (") + lista
        + QStringLiteral(") ") + juncoes + QStringLiteral(" where nfcadhorario between :0 and :1 and nfempparcod = :2 ");
}

// Binds each occurrence of the period's parameters: 0 its first moment, 1
// its last, 2 the company.
std::unique_ptr<TQuery> GeradorLFE::Abre(const QString &sql) const
{
    // The index of this array is the parameter's number: 0 is midnight of the first day, 1 is the
    // end text built in the constructor, and 2 is the company.
    const QVariant valores[3] = {QDateTime(m_o.dtInicio, QTime(0, 0)), m_fim, m_o.empresa};
    QVariantList parametros;
    // Each ":n" gets its own value in order of appearance. A number used twice, such as :2 in the
    // item statement of Documentos, is therefore bound twice.
    for (const QString &nome : kv::parseSql(sql).names)
        parametros << valores[nome.toInt()];
    return AbreConsulta(sql, parametros);
}

QString GeradorLFE::Soma(const QString &expressao, const QString &lista, bool especie, const QString &juncoes) const
{
    // A scalar subquery that sums over the period's items, so it can stand as one column of an
    // outer select.
    return QStringLiteral("(select ") + SomaItens(expressao) + Periodo(lista, especie, juncoes) + QLatin1Char(')');
}

// The invoice conditions of block E with the partner joined.
QString GeradorLFE::PeriodoComParceiro() const
{
    return Periodo(m_lista, true, QStringLiteral("join par on nfparcod = parcod"));
}

// The sums of the entries (E020, E025) and of the consolidation (E310).
QString GeradorLFE::SomasLancamento()
{
    return SomaItens(QLatin1String(ValorDocumentoItem)) + QStringLiteral(" as vcont, ")
        + SomaItens(QStringLiteral("nfibcicms")) + QStringLiteral(" as bcicms, ") + SomaItens(QLatin1String(IcmsItem))
        + QStringLiteral(" as icms, ") + SomaItens(QStringLiteral("nfivlicmsst")) + QStringLiteral(" as icmsst, ")
        + SomaItens(QLatin1String(IsentoOutrosItem)) + QStringLiteral(" as isento, ")
        + SomaItens(QStringLiteral("nfivl")) + QStringLiteral(" as vpro, ") + SomaItens(QStringLiteral("nfivlipi"))
        + QStringLiteral(" as ipi");
}

std::unique_ptr<TQuery> GeradorLFE::AbreLinhas(const QList<Linha> &linhas, const QString &extra) const
{
    // Builds one select per Linha, each giving a code, a description and the sum over that row's
    // own CFOP list. The casts give every branch of the union the same column types, and the final
    // "order by codigo" sorts across all branches, for example '000', '001' and so on up to '599'.
    QStringList selects;
    for (const Linha &a : linhas)
        selects << QStringLiteral("select cast('%1' as varchar(3)) as codigo, cast('%2' as varchar(100)) as descricao, ")
                           .arg(QLatin1String(a.codigo), QString::fromUtf8(a.descricao))
                       + a.valor + QStringLiteral(" as valor") + Periodo(a.lista, true, a.juncoes);
    // The extra branch must give the same three columns, as E340's constant '499' row does.
    if (!extra.isEmpty())
        selects << extra;
    return Abre(selects.join(QStringLiteral(" union all ")) + QStringLiteral(" order by codigo"));
}

bool GeradorLFE::Executa()
{
    // The check of unlisted CFOPs keeps the plain list in both variants.
    const auto fora = CFOPsForaDoLivro(m_o.empresa, m_o.dtInicio, m_o.dtFim);
    // When CFOPs are unlisted and there is no Confirma callback, the run counts as declined. It
    // returns false before any file is opened.
    if (!fora.isEmpty() && !(Confirma && Confirma(PerguntaCFOPs(fora))))
        return false;
    // Every callback is optional, and each one is checked before it is called.
    if (LimpaProgresso)
        LimpaProgresso();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (Progresso)
        Progresso(QStringLiteral("Gerando livro Eletrônico no período ") + m_o.dtInicio.toString(formato)
                  + QStringLiteral(" a ") + m_o.dtFim.toString(formato) + QStringLiteral("..."));
    // The file is created only after the CFOP check, so a declined run leaves no file behind.
    m_arquivo = ArquivoLFE(m_o.pasta, m_o.dtInicio, m_o.dtFim);
    m_livro = std::make_unique<LivroPipe>(m_arquivo);
    m_livro->Progresso = Progresso;
    // The blocks write their records one after another into the same file, so the order of these
    // calls is the order of the blocks in the book.
    Bloco0();
    BlocosAaD();
    BlocoE();
    m_livro->GravaBlocosFinais(m_o.dtFim);
    if (Progresso) {
        Progresso(QStringLiteral("ok!"));
        Progresso(QStringLiteral("Arquivo gerado com sucesso."));
    }
    // The book is closed and released only on success. If a block throws, the exception leaves
    // this method with m_livro still holding the open book.
    m_livro->Fecha();
    m_livro.reset();
    return true;
}

// ---------------------------------------------------------------- block 0

void GeradorLFE::Bloco0()
{
    LivroPipe &l = *m_livro;
    const QString b = QStringLiteral("0");
    const ContribuinteLivro e(m_o.empresa);
    l.Avisa(QStringLiteral("REGISTRO 0000: ABERTURA DO ARQUIVO DIGITAL E IDENTIFICACAO DO CONTRIBUINTE"));
    // Finalidade 1 writes "01" and any other value writes "00". TARE writes the state registration
    // as stored, while the plain book strips its accents.
    l.Grava(b, {QStringLiteral("0000"), QStringLiteral("LFPD"), QStringLiteral("002"), QString(),
                m_o.finalidade == 1 ? QStringLiteral("01") : QStringLiteral("00"), DataPipe(m_o.dtInicio),
                DataPipe(m_o.dtFim), QStringLiteral("0"), QStringLiteral("0"), e("pardes"), e("parcnpjcpf"),
                QString(), QString(), e("munufsigla"),
                m_o.tare ? e("parierg") : RemoveAcentos(e("parierg")), e("muncodibge"), QString(),
                QStringLiteral("0")});
    l.Avisa(QStringLiteral("REGISTRO 0001: ABERTURA DO BLOCO 0"));
    l.Grava(b, {QStringLiteral("0001"), QStringLiteral("0")});
    Grava0005(l, e);
    l.Avisa(QStringLiteral("REGISTRO 0020: BENEFICIO FISCAL"));
    l.Grava(b, {QStringLiteral("0020"), QStringLiteral("DF001"), QString()});

    Grava0100(l, m_o.empresa);
    Grava0125(l);

    // Participants: any CFOP in the plain book, the book's CFOPs in TARE's,
    // where the code is ordered as a text.
    l.Avisa(QStringLiteral("REGISTRO 0150: TABELA DE CADASTRO DO PARTICIPANTE"));
    l.Avisa(QStringLiteral("REGISTRO 0175: ENDERECO POR PARTICIPANTE"));
    // TARE orders partner codes as text, so code 10 comes before 9; the plain book orders them as
    // numbers.
    const QString codigo = m_o.tare ? QStringLiteral("cast(parcod as varchar)") : QStringLiteral("parcod");
    // Grouping by every partner column gives one row per partner, however many invoices and items
    // it has. Only the TARE book limits these partners to items of listed CFOPs.
    auto q = Abre(
        QStringLiteral("select ") + codigo
            + QStringLiteral(" as codigo, pardes, parcnpjcpf, munufsigla, parierg, muncodibge, parcep, parrua, "
                             "parbai, parfone, parfax, "
                             "case when length(parcnpjcpf) = 11 then parcnpjcpf else '' end as cpf, "
                             "case when length(parcnpjcpf) = 14 then parcnpjcpf else '' end as cnpj "
                             "from nf join opnf on nfopnfcod = opnfcod and nfespecie = 'NF' and opnfsta = 'GC' "
                             "and opnftopnfcod <> 'AJ' and nfsta <> 'EX' join nfi on nfcod = nfinfcod ")
            + (m_o.tare ? QStringLiteral("and nficfopcod in (") + m_lista + QStringLiteral(") ") : QString())
            + QStringLiteral("join par on nfparcod = parcod join mun on parmuncod = muncod "
                             "where nfcadhorario between :0 and :1 and nfempparcod = :2 ")
            + m_filtro
            + QStringLiteral(" group by parcod, pardes, parcnpjcpf, munufsigla, parierg, muncodibge, parcep, parrua, "
                             "parbai, parfone, parfax order by 1"));
    // Each partner writes a 0150 and then its 0175 address line.
    for (; !q->Eof(); q->Next()) {
        l.Grava(b, {QStringLiteral("0150"), Txt(*q, "codigo"), Txt(*q, "pardes"), QStringLiteral("01058"),
                    Txt(*q, "cnpj"), Txt(*q, "cpf"), QString(), QString(), Txt(*q, "munufsigla"), Txt(*q, "parierg"),
                    QString(), Txt(*q, "muncodibge"), QString(), QString()});
        // The CEP goes through CampoDigitosNoLeiaute with a length of 8. The record and the
        // partner's document are given as the place where the field sits.
        l.Grava(b, {QStringLiteral("0175"),
                    CampoDigitosNoLeiaute({QStringLiteral("0175"), DocumentoParticipante(Txt(*q, "codigo"))},
                                          QStringLiteral("CEP"), Txt(*q, "parcep"), 8),
                    Txt(*q, "parrua"), QString(),
                    QString(), Txt(*q, "parbai"), QStringLiteral("00000000"), QString(), Txt(*q, "parfone"),
                    Txt(*q, "parfax")});
    }

    l.Avisa(QStringLiteral("REGISTRO 0200: TABELA DE IDENTIFICACAO DO ITEM"));
    if (m_o.tare) {
        // One line per product and sub-section of the item's packaging; the
        // grouping by each joined row's key makes every description a
        // single value.
        q = Abre(
            QStringLiteral("select cast(cast(procod as varchar) || cast(ssegcod as varchar) as numeric) as codigo, "
                           "procod, ssegcod, left(segdes || ' ' || marcasdes || ' ' || ssegdes, 50) as descricao, "
                           "estgenero "
                           "from nf join opnf on nfopnfcod = opnfcod and nfespecie = 'NF' and opnfsta = 'GC' "
                           "and opnftopnfcod <> 'AJ' ")
                + m_filtro
                + QStringLiteral(" and nfsta <> 'EX' join nfi on nfcod = nfinfcod and nficfopcod in (") + m_lista
                + QStringLiteral(") join pro on nfiprocod = procod join seg on prosegcod = segcod "
                                 "join marcas on promarcascod = marcascod join sseg on ssegcod = nfiuvecod "
                                 "join est on estprocod = procod and estempparcod = nfinfempparcod "
                                 "where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                                 "group by procod, ssegcod, segcod, marcascod, estprocod, estempparcod "
                                 "order by 1"));
        for (; !q->Eof(); q->Next()) {
            // The place given for any message about the code names the product and the packaging
            // sub-section.
            const LocalCampo item{QStringLiteral("0200"), DocumentoProduto(Txt(*q, "procod"))
                                                              + QStringLiteral(" embalagem ") + Txt(*q, "ssegcod")};
            l.Grava(b, {QStringLiteral("0200"), Codigo10Pipe(item, QStringLiteral("Código do Item"), Txt(*q, "codigo")),
                        Txt(*q, "descricao"), Txt(*q, "estgenero"), QString()});
        }
    } else {
        // The plain book writes one line per product that has a unit of type 'P'. Grouping by
        // product, description and genre removes the repeats from every invoice and item.
        q = Abre(QStringLiteral("select procod, prodes, estgenero "
                                "from nf join opnf on nfopnfcod = opnfcod and opnfesp = 'NF' "
                                "and opnfsta = 'GC' and opnftopnfcod <> 'AJ' and nfsta <> 'EX' ")
                 + m_filtro + QStringLiteral(" join nfi on nfcod = nfinfcod and nficfopcod in (") + m_lista
                 + QStringLiteral(") join pro on procod = nfiprocod "
                                  "join marcas on promarcascod = marcascod "
                                  "join est on estprocod = procod and estempparcod = nfempparcod "
                                  "join uve on uveprocod = nfiprocod and uvetipo = 'P' "
                                  "where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                                  "group by procod, prodes, estgenero order by procod"));
        for (; !q->Eof(); q->Next())
            l.Grava(b, {QStringLiteral("0200"),
                        Codigo10Pipe({QStringLiteral("0200"), DocumentoProduto(Txt(*q, "procod"))},
                                     QStringLiteral("Código do Item"), Txt(*q, "procod")),
                        Txt(*q, "prodes"), Txt(*q, "estgenero"), QString()});
    }

    l.Avisa(QStringLiteral("REGISTRO 0400: TABELA DE NATUREZA DA OPERACAO"));
    // Writes each operation that has items in the list once, ordered by its code.
    q = Abre(QStringLiteral("select opnfcod, opnfdes") + Periodo(m_lista)
             + QStringLiteral("group by opnfcod, opnfdes order by opnfcod"));
    for (; !q->Eof(); q->Next())
        l.Grava(b, {QStringLiteral("0400"), Txt(*q, "opnfcod"), Txt(*q, "opnfdes")});

    // 0450 belongs to block 0, so it must be written before 0990 closes the block.
    Registro0450();

    l.Avisa(QStringLiteral("REGISTRO 0990: ENCERRAMENTO DO BLOCO 0"));
    l.GravaEncerramento(b, QStringLiteral("0990"));
}

void GeradorLFE::Registro0450()
{
    // Only codes whose sum over the period is above zero get a line. A code with no matching
    // items, or with a zero or negative sum, is left out.
    const QString icms = QStringLiteral("nfivlicms"), st = QStringLiteral("nfivlicmsst");
    QList<Linha> linhas;
    if (m_o.tare) {
        // Row 102 sums each item's value times its TARE rate in percent: a value of 200.00 at 3%
        // gives 6.00.
        linhas = {
            {"000", SomaItens(icms), QLatin1String(CFOPSaidasInternasTARE), "Debito: saidas internas"},
            {"001", SomaItens(icms), QLatin1String(CFOPSaidasInterestaduais0450TARE), "Debito: saidas interestaduais"},
            {"002", SomaItens(st), QStringLiteral("5403"),
             "Debito: saidas internas com ICMS da substituicao tributaria"},
            {"003", SomaItens(st), QStringLiteral("6403"),
             "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
            {"102", SomaItens(QStringLiteral("nfivl * nfialiqtare / 100")), QLatin1String(CFOPDebito0450TARE),
             "Outro debito: pagamento de debito proprio - TARE"},
            {"299", SomaItens(icms), CFOPEntradasTARE(), "Outros estornos de creditos - Estorno das Entradas"},
            {"300", SomaItens(icms), QLatin1String(CFOPEntradasInternasTARE), "Credito: entradas internas"},
            {"301", SomaItens(icms), QLatin1String(CFOPEntradasInterestaduaisTARE), "Credito: entradas interestaduais"},
            {"599", SomaItens(icms) + QStringLiteral(" + ") + SomaItens(st) + QStringLiteral(" / 100"),
             CFOPSaidasTARE(), "Outros estornos de debitos - Estorno das Saidas"},
        };
    } else {
        linhas = {
            {"000", SomaItens(icms), QLatin1String(CFOPSaidasInternas), "Debito: saidas internas"},
            {"001", SomaItens(icms), QLatin1String(CFOPSaidasInterestaduais), "Debito: saidas interestaduais"},
            {"002", SomaItens(st), QLatin1String(CFOPSTInterna),
             "Debito: saidas internas com ICMS da substituicao tributaria"},
            {"003", SomaItens(st), QLatin1String(CFOPSTInterestadual),
             "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
            {"300", SomaItens(icms), QLatin1String(CFOPEntradasInternas), "Credito: entradas internas"},
            {"301", SomaItens(icms), QLatin1String(CFOPEntradasInterestaduais), "Credito: entradas interestaduais"},
        };
    }
    m_livro->Avisa(QStringLiteral("REGISTRO 0450: TABELA DE INFORMAÇÃO COMPLEMENTAR/OBSERVAÇÃO"));
    // The rows come back sorted by code, because AbreLinhas orders the whole union.
    auto q = AbreLinhas(linhas);
    for (; !q->Eof(); q->Next())
        if (Dec(*q, "valor") > kv::Decimal(0))
            m_livro->Grava(QStringLiteral("0"), {QStringLiteral("0450"), Txt(*q, "codigo"), Txt(*q, "descricao")});
}

// ---------------------------------------------------------------- blocks A to D

void GeradorLFE::BlocosAaD()
{
    LivroPipe &l = *m_livro;
    const QString sqlMunicipio =
        QStringLiteral("select muncodibge from par join mun on parmuncod = muncod where parcod = :0");
    l.Avisa(QStringLiteral("REGISTRO A001: ABERTURA DO BLOCO A"));
    // Blocks A and B each open with the flag "1" and the IBGE municipality code. That code is read
    // by treating the company's code as a partner code.
    l.Grava(QStringLiteral("A"), {QStringLiteral("A001"), QStringLiteral("1"),
                                  RetornaValor(sqlMunicipio, m_o.empresa).toString()});
    l.Avisa(QStringLiteral("REGISTRO A990: ENCERRAMENTO DO BLOCO A"));
    l.GravaEncerramento(QStringLiteral("A"), QStringLiteral("A990"));
    l.Avisa(QStringLiteral("REGISTRO B001: ABERTURA DO BLOCO B"));
    l.Grava(QStringLiteral("B"), {QStringLiteral("B001"), QStringLiteral("1"),
                                  RetornaValor(sqlMunicipio, m_o.empresa).toString()});
    l.Avisa(QStringLiteral("REGISTRO B990: ENCERRAMENTO DO BLOCO B"));
    l.GravaEncerramento(QStringLiteral("B"), QStringLiteral("B990"));

    l.Avisa(QStringLiteral("REGISTRO C001: ABERTURA DO BLOCO C"));
    l.Grava(QStringLiteral("C"), {QStringLiteral("C001"), QStringLiteral("0")});
    // The TARE book adds two C005 lines after C001 and before any document.
    if (m_o.tare) {
        l.Avisa(QStringLiteral("REGISTRO C005: BENEFICIO FISCAL - CAMPOS ADICIONAIS"));
        l.Grava(QStringLiteral("C"), {QStringLiteral("C005"), QStringLiteral("DF"), QStringLiteral("C020"),
                                      QStringLiteral("26"), QStringLiteral("1")});
        l.Grava(QStringLiteral("C"), {QStringLiteral("C005"), QStringLiteral("DF"), QStringLiteral("C300"),
                                      QStringLiteral("25"), QStringLiteral("3")});
    }
    // Writes every C020 document together with its C300 items.
    Documentos();
    l.Avisa(QStringLiteral("REGISTRO C990: ENCERRAMENTO DO BLOCO C"));
    l.GravaEncerramento(QStringLiteral("C"), QStringLiteral("C990"));

    l.Avisa(QStringLiteral("REGISTRO D001: ABERTURA DO BLOCO D"));
    // Block D holds only its opening with "1" and its closing.
    l.Grava(QStringLiteral("D"), {QStringLiteral("D001"), QStringLiteral("1")});
    l.Avisa(QStringLiteral("REGISTRO D990: ENCERRAMENTO DO BLOCO D"));
    l.GravaEncerramento(QStringLiteral("D"), QStringLiteral("D990"));
}

namespace {

// The first row of each invoice in a result ordered by invoice: a month's
// items are read in one statement, not one per invoice.
QHash<int, int> PrimeiraLinhaPorNota(TQuery &q)
{
    QHash<int, int> linhas;
    // Rows of the same nfcod must be contiguous, which the "order by nfcod" of both callers
    // ensures. The scan leaves the cursor at the end, so callers move to a row with SetRecNo
    // before reading.
    for (q.First(); !q.Eof(); q.Next()) {
        const int nfcod = Int(q, "nfcod");
        if (!linhas.contains(nfcod))
            linhas.insert(nfcod, q.RecNo());
    }
    return linhas;
}

} // namespace

void GeradorLFE::Documentos()
{
    LivroPipe &l = *m_livro;
    // The TARE book has no order to read a term from: always "1".
    const QString pagamento =
        m_o.tare ? QStringLiteral("'1'") : QStringLiteral("case when plpgpzmedio > 0 then '1' else '0' end");
    // TARE takes the ICMS of the invoice header, rounded. The plain book sums its items' ICMS, in
    // which an entry whose credit is not taken counts zero.
    const QString icms = m_o.tare ? QStringLiteral("f_arredonda(nfvicms, 2)") : SomaItens(QLatin1String(IcmsItem));
    // Gives one row per invoice, sorted by the text key: company 1, partner 23, number 456 and
    // series "1" give "1234561". This statement does not drop 'EX' invoices. The plain book's
    // inner joins to pv and plpg leave out invoices without an order and a payment plan.
    auto docs = Abre(
        QStringLiteral("select ") + QLatin1String(ChaveDocumento)
            + QStringLiteral(" as documento, nfcod, "
                             "case when opnfnat = 'E' then '0' else '1' end as tipo_op, "
                             "case when opnfnat = 'E' then '1' else '0' end as ind_emit, "
                             "case when nfsta = 'EX' then '02' else '00' end as cod_sit, ")
            + pagamento
            + QStringLiteral(" as pagamento, case when nftipofrete = 'C' then '0' else '1' end as tipo_frete, "
                             "nfparcod, parcnpjcpf, nfserie, nfnum, nfempparcod, nfdtemi, nfcadhorario, nfopnfcod, ")
            + SomaItens(QLatin1String(ValorDocumentoItem))
            + QStringLiteral(" as i_vcont, f_arredonda(nfvldesc, 2) as vdesc, ")
            + SomaItens(QStringLiteral("nfivl"))
            + QStringLiteral(" as i_vpro, nfvlfrete as vfrete, nfvlseguro as vseguro, nfvloutrasdesp as vodesp, ")
            + SomaItens(QStringLiteral("nfibcicms")) + QStringLiteral(" as i_vbcicms, ") + icms
            + QStringLiteral(" as vicms, ") + SomaItens(QStringLiteral("nfibcicmsst"))
            + QStringLiteral(" as i_vbcicmsret, ")
            + SomaItens(QStringLiteral("nfivlicmsst")) + QStringLiteral(" as i_vicmsret, ")
            + SomaItens(QStringLiteral("nfivlipi"))
            + QStringLiteral(" as i_vipi from nf join opnf on nfopnfcod = opnfcod and nfespecie = 'NF' "
                             "and opnfsta = 'GC' and opnftopnfcod <> 'AJ' ")
            + m_filtro + QStringLiteral(" join nfi on nfcod = nfinfcod and nficfopcod in (") + m_lista
            + QStringLiteral(") ")
            + (m_o.tare ? QString()
                        : QStringLiteral("join pv on pvcod = nfpvcod and pvempparcod = nfinfempparcod "
                                         "join plpg on pvplpgcod = plpgcod "))
            + QStringLiteral("join par on nfparcod = parcod where nfcadhorario between :0 and :1 and nfempparcod = :2 "
                             "group by nfcod, opnfnat, parcnpjcpf")
            + (m_o.tare ? QString() : QStringLiteral(", plpgpzmedio"))
            + QStringLiteral(" order by documento, tipo_op, nfnum, nfcod"));

    // The items of every invoice of the period, in invoice order and within
    // one invoice as the per-invoice statement orders them. Each item is one
    // line: the plain book takes nothing from the tax rules, and joining the
    // internal rules of every state listed an item once per state.
    const QString itens = m_o.tare
        ? QStringLiteral(" join uve on uveprocod = nfiprocod and uvecod = nfiuvecod "
                         "join est on estprocod = nfiprocod and estempparcod = nfinfempparcod "
                         "join gt on gtcod = estgtcode ")
        : QStringLiteral(" join pro on procod = nfiprocod join uve on uveprocod = nfiprocod and uvecod = nfiuvecod "
                         "join est on estprocod = nfiprocod and estempparcod = nfinfempparcod ");
    // i_vun divides the unit price by the unit's multiplier, so 12.00 for a unit of 6 gives
    // 2.0000. A multiplier of 0 gives null through nullif. Unlike the invoice statement, this one
    // drops 'EX' invoices.
    auto q = Abre(
        QStringLiteral("select nfcod, cast(nfiprocod as varchar) as nfiprocod, "
                       "f_arredonda(nfivlunit / nullif(nfiuvemult, 0), 4) as i_vun, nfiqtde, uveun, nfivl, "
                       "nfivldesc, nficstcod, nficfopcod, nfibcicms, nfialiqicms, f_arredonda(")
            + QLatin1String(IcmsItem)
            + QStringLiteral(", 2) as i_vicms, nfibcicmsst, nfivlicmsst, nfialiqicmsst, nfivl as i_vbcipi, nfialiqipi, "
                             "nfivlipi, nfiitem, ")
            + (m_o.tare ? QStringLiteral("gtpercrbcicms") : QStringLiteral("null as gtpercrbcicms"))
            + QStringLiteral(" from nf join opnf on nfopnfcod = opnfcod and nfespecie = 'NF' and opnfsta = 'GC' "
                             "and opnftopnfcod <> 'AJ' ")
            + m_filtro + QStringLiteral(" and nfsta <> 'EX' join nfi on nfcod = nfinfcod and nficfopcod in (") + m_lista
            + QStringLiteral(")") + itens
            + QStringLiteral("where estempparcod = :2 and nfcadhorario between :0 and :1 and nfempparcod = :2 "
                             "order by nfcod, nficfopcod, nfiprocod, nfiuvecod, nfiitem"));
    // These are the row numbers of the first item of each invoice, used to jump into q from the
    // document loop.
    const QHash<int, int> primeira = PrimeiraLinhaPorNota(*q);

    l.Avisa(QStringLiteral("REGISTRO C020: DOCUMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE PRODUTOR (CODIGO 04)"));
    l.Avisa(QStringLiteral("REGISTRO C300: ITENS DO DOCUMENTO"));
    const QString c = QStringLiteral("C"), zero = ValorPipe(0);
    for (; !docs->Eof(); docs->Next()) {
        // Any situation other than "00" (here only "02", from 'EX') writes the operation and
        // emitter as "0", no partner, and zeros for every value.
        const bool normal = Txt(*docs, "cod_sit") == QLatin1String("00");
        QStringList campos{QStringLiteral("C020"),
                           normal ? Txt(*docs, "tipo_op") : QStringLiteral("0"),
                           normal ? Txt(*docs, "ind_emit") : QStringLiteral("0"),
                           normal ? Txt(*docs, "nfparcod") : QString(),
                           QStringLiteral("55"),
                           Txt(*docs, "cod_sit"),
                           Txt(*docs, "nfserie"),
                           Txt(*docs, "nfnum"),
                           D(*docs, "nfdtemi"),
                           D(*docs, "nfcadhorario"),
                           Txt(*docs, "nfopnfcod")};
        if (normal)
            campos << V(*docs, "i_vcont") << Txt(*docs, "pagamento") << V(*docs, "vdesc") << V(*docs, "i_vpro")
                   << Txt(*docs, "tipo_frete") << V(*docs, "vfrete") << V(*docs, "vseguro") << V(*docs, "vodesp")
                   << V(*docs, "i_vbcicms") << V(*docs, "vicms") << V(*docs, "i_vbcicmsret")
                   << V(*docs, "i_vicmsret") << V(*docs, "i_vipi");
        else
            campos << zero << QStringLiteral("0") << zero << zero << QStringLiteral("0") << zero << zero << zero << zero
                   << zero << zero << zero << zero;
        // An empty field ends both forms of the line, and the TARE book adds a final "1".
        campos << QString();
        if (m_o.tare)
            campos << QStringLiteral("1");
        l.Grava(c, campos);

        const int nfcod = Int(*docs, "nfcod");
        const auto inicio = primeira.constFind(nfcod);
        // A cancelled invoice has no rows in q because that statement drops 'EX', so it gets a
        // C020 but no C300. The same happens when none of its items joins est and uve.
        if (inicio == primeira.constEnd())
            continue;
        q->SetRecNo(*inicio);
        const LocalCampo item300{QStringLiteral("C300"),
                                 DocumentoNotaFiscal(Txt(*docs, "nfnum"), Txt(*docs, "nfserie"))};
        // Items are numbered from 1 within each invoice, in the order of the item statement, not
        // by nfiitem.
        int item = 0;
        // The loop stops at the first row of the next invoice, or at the end of q.
        for (; !q->Eof() && Int(*q, "nfcod") == nfcod; q->Next()) {
            QStringList i{QStringLiteral("C300"),
                          QString::number(++item),
                          Codigo10Pipe(item300, QStringLiteral("Código do Item"), Txt(*q, "nfiprocod")),
                          QtdePipe(Dec(*q, "i_vun")),
                          QtdePipe(Dec(*q, "nfiqtde")),
                          Txt(*q, "uveun"),
                          V(*q, "nfivl"),
                          V(*q, "nfivldesc"),
                          QStringLiteral("0"),
                          QString(),
                          QString(),
                          QString(),
                          Txt(*q, "nficstcod"),
                          Txt(*q, "nficfopcod"),
                          V(*q, "nfibcicms"),
                          V(*q, "nfialiqicms"),
                          V(*q, "i_vicms"),
                          V(*q, "nfibcicmsst"),
                          V(*q, "nfialiqicmsst"),
                          V(*q, "nfivlicmsst"),
                          QString(),
                          V(*q, "i_vbcipi"),
                          V(*q, "nfialiqipi"),
                          V(*q, "nfivlipi")};
            // The TARE book adds "1", the item's own number and the reduction percentage of its
            // tax group.
            if (m_o.tare)
                i << QStringLiteral("1") << Txt(*q, "nfiitem") << V(*q, "gtpercrbcicms");
            l.Grava(c, i);
        }
    }
}

// ---------------------------------------------------------------- block E

void GeradorLFE::BlocoE()
{
    LivroPipe &l = *m_livro;
    const QString e = QStringLiteral("E");
    l.Avisa(QStringLiteral("REGISTRO E001: ABERTURA DO BLOCO E"));
    l.Grava(e, {QStringLiteral("E001"), QStringLiteral("0")});
    // The E020 and E025 entries come before E300 and its consolidation.
    Lancamentos();
    l.Avisa(QStringLiteral("REGISTRO E300: PERIODO DA APURACAO DO ICMS"));
    l.Grava(e, {QStringLiteral("E300"), DataPipe(m_o.dtInicio), DataPipe(m_o.dtFim)});

    l.Avisa(QStringLiteral("REGISTRO E310: CONSOLIDAÇÃO DOS VALORES DO ICMS POR CFOP"));
    // Writes one E310 line per CFOP, with the same sums as the entries. The two outlet fields are
    // always written as zero.
    auto q = Abre(QStringLiteral("select nficfopcod, ") + SomasLancamento() + PeriodoComParceiro()
                  + QStringLiteral("group by nficfopcod order by nficfopcod"));
    for (; !q->Eof(); q->Next())
        l.Grava(e, {QStringLiteral("E310"), Txt(*q, "nficfopcod"), V(*q, "vcont"), V(*q, "bcicms"), V(*q, "icms"),
                    V(*q, "icmsst"), ValorPipe(0), V(*q, "isento"), ValorPipe(0)});

    // The order of the rest of block E: adjustments (E340), obligations (E350), then the apuração
    // (E360).
    Ajustes();
    Obrigacoes();
    Apuracao();
    l.Avisa(QStringLiteral("REGISTRO E990: ENCERRAMENTO DO BLOCO E"));
    l.GravaEncerramento(e, QStringLiteral("E990"));
}

void GeradorLFE::Lancamentos()
{
    LivroPipe &l = *m_livro;
    const QString valores = SomasLancamento();
    const QString partes = PeriodoComParceiro();
    l.Avisa(QStringLiteral("REGISTRO E020: LANCAMENTO - NOTA FISCAL (CODIGO 01) E NOTA FISCAL DE PRODUTOR (CODIGO 04)"));
    // Gives one E020 per invoice, with its sums over listed items. PeriodoComParceiro drops 'EX'
    // invoices, so unlike C020 cancelled invoices get no entry here.
    auto notas = Abre(QStringLiteral("select ") + QLatin1String(ChaveDocumento)
                      + QStringLiteral(" as documento, nfcod, case when opnfnat = 'E' then '0' else '1' end "
                                       "as tipo_op, nfparcod, nfserie, nfnum, nfdtemi, nfcadhorario, ")
                      + valores + partes
                      + QStringLiteral("group by nfcod, opnfnat order by documento, tipo_op, nfnum, nfcod"));
    // Partial values per CFOP and rate of every invoice of the period.
    auto q = Abre(QStringLiteral("select nfcod, nficfopcod, nfialiqicms, ") + valores + partes
                  + QStringLiteral("group by nfcod, nficfopcod, nfialiqicms order by nfcod, nficfopcod, nfialiqicms"));
    // The partial rows are ordered by invoice, CFOP and rate, so each invoice's E025 lines are
    // contiguous.
    const QHash<int, int> primeira = PrimeiraLinhaPorNota(*q);
    l.Avisa(QStringLiteral("REGISTRO E025: VALORES PARCIAIS DO LANCAMENTO"));
    const QString e = QStringLiteral("E"), zero = ValorPipe(0);
    for (; !notas->Eof(); notas->Next()) {
        l.Grava(e, {QStringLiteral("E020"), Txt(*notas, "tipo_op"), QStringLiteral("0"), Txt(*notas, "nfparcod"),
                    QStringLiteral("01"), QStringLiteral("00"), Txt(*notas, "nfserie"), Txt(*notas, "nfnum"),
                    D(*notas, "nfdtemi"), QString(), D(*notas, "nfcadhorario"), V(*notas, "vcont"),
                    V(*notas, "bcicms"), V(*notas, "icms"), V(*notas, "icmsst"), zero, QStringLiteral("00"),
                    V(*notas, "isento"), zero, V(*notas, "vpro"), V(*notas, "ipi"), zero, zero, QString()});
        const int nfcod = Int(*notas, "nfcod");
        const auto inicio = primeira.constFind(nfcod);
        if (inicio == primeira.constEnd())
            continue;
        // Writes one E025 per CFOP and ICMS rate of the invoice, read from its first row until the
        // invoice changes.
        for (q->SetRecNo(*inicio); !q->Eof() && Int(*q, "nfcod") == nfcod; q->Next())
            l.Grava(e, {QStringLiteral("E025"), Txt(*q, "nficfopcod"), V(*q, "vcont"), V(*q, "bcicms"),
                        V(*q, "nfialiqicms"), V(*q, "icms"), V(*q, "icmsst"), QString(), V(*q, "isento"), QString(),
                        V(*q, "vpro"), V(*q, "ipi"), QString(), QString()});
    }
}

void GeradorLFE::Ajustes()
{
    // Sums the raw item ICMS, so, unlike IcmsItem, an entry whose credit is not taken still counts
    // here.
    const QString icms = SomaItens(QStringLiteral("nfivlicms")), st = SomaItens(QStringLiteral("nfivlicmsst"));
    const QString est = QLatin1String(JuncaoEst);
    QList<Linha> linhas;
    if (m_o.tare) {
        linhas = {
            {"000", icms, QLatin1String(CFOPSaidasInternasTARE), "Debito: saídas internas"},
            {"001", icms, QLatin1String(CFOPSaidasInterestaduaisTARE), "Debito: saídas interestaduais"},
            {"002", st, QStringLiteral("5403"), "Debito: saidas internas com ICMS da substituicao tributaria"},
            {"003", st, QStringLiteral("6403"), "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
            {"102", SomaItens(QStringLiteral("nfivl * nfialiqtare / 100")), QLatin1String(CFOPDebitoTARE),
             "Outro debito: pagamento de debito proprio - TARE", est},
            {"299", icms, CFOPEntradasTARE(), "Outros estornos de creditos - Estorno das Entradas"},
            {"300", icms, QLatin1String(CFOPEntradasInternasTARE), "Credito: entradas internas"},
            {"301", icms, QLatin1String(CFOPEntradasInterestaduaisTARE), "Credito: entradas interestaduais"},
            {"599", icms, CFOPSaidasTARE(), "Outros estornos de debitos - Estorno das Saidas"},
        };
    } else {
        linhas = {
            {"000", icms, QLatin1String(CFOPSaidasInternas), "Debito: saídas internas"},
            {"001", icms, QLatin1String(CFOPSaidasInterestaduais), "Debito: saídas interestaduais"},
            {"002", st, QLatin1String(CFOPSTInterna), "Debito: saidas internas com ICMS da substituicao tributaria"},
            {"003", st, QLatin1String(CFOPSTInterestadual),
             "Debito: saidas interestaduais com ICMS da substituicao tributaria"},
            {"300", icms, QLatin1String(CFOPEntradasInternas), "Credito: entradas internas"},
            {"301", icms, QLatin1String(CFOPEntradasInterestaduais), "Credito: entradas interestaduais"},
        };
    }
    m_livro->Avisa(QStringLiteral("REGISTRO E340: AJUSTES DA APURAÇÃO DO ICMS"));
    // The typed other credits are a constant row of their own.
    auto q = AbreLinhas(linhas, QStringLiteral("select '499', 'Outros créditos', ")
                                    + ValorDigitado(m_o.outrosCreditos).toString());
    // Codes with a sum that is zero or negative get no line.
    for (; !q->Eof(); q->Next())
        if (Dec(*q, "valor") > kv::Decimal(0))
            m_livro->Grava(QStringLiteral("E"), {QStringLiteral("E340"), Txt(*q, "codigo"), V(*q, "valor"), QString(),
                                                 QString(), QStringLiteral("0"), Txt(*q, "descricao"),
                                                 Txt(*q, "codigo")});
}

void GeradorLFE::Obrigacoes()
{
    const QString st = SomaItens(QStringLiteral("nfivlicmsst"));
    // The due date is the first day of the month of the run plus 20 days, so it is always day 21
    // of that month, whatever the period.
    const QString vencimento = QStringLiteral("cast(date_trunc('month', now()) as date) + 20 as vencimento");
    QString sql;
    if (m_o.tare) {
        // Per state of the partner: a customer's delivery municipality,
        // any other partner's own.
        const QString uf = QStringLiteral(" join ") + SubconsultaUfParceiro(QStringLiteral("uf"))
            + QStringLiteral(" as m on m.cliparcod = nfparcod ");
        auto periodo = [&](const char *cfop) { return Periodo(QLatin1String(cfop), true, uf); };
        // Internal ST is written as '002' with an empty state but is still grouped by m.uf, so
        // partners in two states give two '002' rows. Interstate ST is written as '999', with one
        // row per state.
        sql = QStringLiteral("select '002' as codigo, '1350' as receita, '' as uf, ") + st + QStringLiteral(" as valor, ")
            + vencimento + periodo("5403") + QStringLiteral("group by m.uf union all select '999', '100048', m.uf, ")
            + st + QStringLiteral(", ") + vencimento + periodo("6403")
            + QStringLiteral("group by m.uf order by codigo, uf, valor");
    } else {
        // The plain book gives exactly two rows, '002' for internal and '999' for interstate ST,
        // neither with a state.
        sql = QStringLiteral("select '002' as codigo, '1350' as receita, '' as uf, ") + st + QStringLiteral(" as valor, ")
            + vencimento + Periodo(QLatin1String(CFOPSTInterna))
            + QStringLiteral("union all select '999', '100048', '', ") + st + QStringLiteral(", ") + vencimento
            + Periodo(QLatin1String(CFOPSTInterestadual)) + QStringLiteral("order by codigo");
    }
    m_livro->Avisa(QStringLiteral("REGISTRO E350: OBRIGAÇÕES DO ICMS A RECOLHER"));
    auto q = Abre(sql);
    // Only rows whose value is above zero are written, and the state field is filled only in the
    // TARE book.
    for (; !q->Eof(); q->Next())
        if (Dec(*q, "valor") > kv::Decimal(0))
            m_livro->Grava(QStringLiteral("E"),
                           {QStringLiteral("E350"), Txt(*q, "codigo"), V(*q, "valor"), D(*q, "vencimento"),
                            Txt(*q, "receita"), m_o.tare ? Txt(*q, "uf") : QString(), QString(), QStringLiteral("0"),
                            QStringLiteral("ICMS da substituição tributária pelas saídas para o Estado"),
                            QStringLiteral("000")});
}

void GeradorLFE::Apuracao()
{
    const QString icms = QStringLiteral("nfivlicms"), st = QStringLiteral("nfivlicmsst");
    QString sql;
    if (m_o.tare) {
        // The TARE own debit is each item's value times its TARE rate in percent, counting only
        // products with a record for the company.
        const QString debito = Soma(QStringLiteral("nfivl * nfialiqtare / 100"), QLatin1String(CFOPDebitoTARE), true,
                                    QLatin1String(JuncaoEst));
        sql = QStringLiteral("select ") + Soma(icms, CFOPSaidasTARE(), false) + QStringLiteral(" as v01, ") + debito
            + QStringLiteral(" as v02, ") + Soma(icms, CFOPEntradasTARE()) + QStringLiteral(" as v05, ")
            + Soma(st, QStringLiteral("5403"), false) + QStringLiteral(" as v16, ")
            + Soma(st, QStringLiteral("6403"), false) + QStringLiteral(" as v21");
    } else {
        // The plain book has no own debit, so v02 is zero.
        sql = QStringLiteral("select ") + Soma(icms, CFOPSaidas(), false) + QStringLiteral(" as v01, 0 as v02, ")
            + Soma(icms, CFOPEntradas()) + QStringLiteral(" as v05, ")
            + Soma(st, QLatin1String(CFOPSaidasInternas), false) + QStringLiteral(" as v16, ")
            + Soma(st, QLatin1String(CFOPSaidasInterestaduais), false) + QStringLiteral(" as v21");
    }
    m_livro->Avisa(QStringLiteral("REGISTRO E360: APURAÇÃO DO ICMS"));
    auto q = Abre(sql);
    const kv::Decimal zero(0);
    const kv::Decimal v01 = Dec(*q, "v01"), v02 = Dec(*q, "v02"), v05 = Dec(*q, "v05");
    // TARE repeats the entries' ICMS as v03 and the exits' ICMS as v07; the plain book uses zero
    // for both.
    const kv::Decimal v03 = m_o.tare ? v05 : zero;
    const kv::Decimal v04 = v01 + v02 + v03;
    const kv::Decimal v06 = ValorDigitado(m_o.outrosCreditos);
    const kv::Decimal v07 = m_o.tare ? v01 : zero;
    // Worked through: v01 1000, v02 0, v05 600, v06 50 and v09 100 (with v03 and v07 zero) give
    // v04 1000, v08 650 and v10 750.
    const kv::Decimal v08 = v05 + v06 + v07;
    const kv::Decimal v09 = ValorDigitado(m_o.saldoCredor);
    const kv::Decimal v10 = v08 + v09;
    // Only one of v11 and v12 can be above zero: either credit is left over or a balance is due.
    // With the numbers above, v11 is 0 and v12 is 250, so v14 is also 250.
    const kv::Decimal v11 = v10 - v04 >= zero ? v10 - v04 : zero;
    const kv::Decimal v12 = v04 - v10 >= zero ? v04 - v10 : zero;
    const kv::Decimal v13 = zero;
    const kv::Decimal v14 = v12 - v13;
    QStringList campos{QStringLiteral("E360")};
    // There are 21 values after the code. Positions 15 and 17 to 20 are always written as zero,
    // and 16 and 21 carry the ST sums.
    for (const kv::Decimal &v : {v01, v02, v03, v04, v05, v06, v07, v08, v09, v10, v11, v12, v13, v14, zero,
                                 Dec(*q, "v16"), zero, zero, zero, zero, Dec(*q, "v21")})
        campos << ValorPipe(v);
    m_livro->Grava(QStringLiteral("E"), campos);
}

} // namespace kv::fiscal
