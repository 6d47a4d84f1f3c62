/*
 * Writes the ROI file for one company and period as fixed-width lines. Executa checks the period,
 * the folder and the number list, then builds the number condition that every invoice query shares
 * through Condicoes. It names the file from the company's tax-number digits and the server clock,
 * and writes records 10, 11, 50, 52, 53, 54, optionally 75, and 90 in that order through one
 * ArquivoFixo. Each line is a RegistroFixo built field by field and written at 126 characters.
 * Per-type counters are reset on each run and feed record 90 and Contador; a BaseException drops
 * the writer and turns into the returned message.
 */
#include "fiscal/files/roi/GeradorROI.h"

#include "fiscal/files/ConsultaFiscal.h"
#include "fiscal/files/OpcoesLivro.h"

#include "core/FiltroValores.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace kv::fiscal {

namespace {

// The customer's ICMS contributor flag, cut to one character by a correlated subquery on the
// invoice's partner. FlagContribuinte reads it by this alias, and the queries of records 50 and 53
// must also group by it.
const char *const Contribuinte =
    "(cast((select clicontricms from cli where cliparcod=nfparcod) as char(1))) as clicontricms";

// Parameters :0 to :3 are number, series, partner and company, the order ChaveNota returns them
// in.
const char *const ItensResumo =
    "select nfigtcfopcod,nfivt,nfivbcicms,nfivisento,nfivdesprat,nfivdespnrat,nfivdesc,nfivret,nfivoutros,"
    "nfialiqicms from nfi where nfinfnum=:0 and nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3";

// The partner, and the UF of its delivery or register municipality.
QString JuncaoUf()
{
    // The text starts with "join", so the text before it must end with a space, and Condicoes does
    // end with one. It ends with a space because the callers append their "group by" clause
    // directly after it.
    return QStringLiteral("join par on nfparcod = parcod join ") + SubconsultaUfParceiro(QStringLiteral("munufsigla"))
        + QStringLiteral(" as m on m.cliparcod=nfparcod ");
}

// Values in the order of :0 to :3 in the item queries: number, series, partner, company.
QVariantList ChaveNota(TQuery &q)
{
    return {Int(q, "nfnum"), Txt(q, "nfserie"), Int(q, "nfparcod"), Int(q, "nfempparcod")};
}

// An empty value or "S" gives 'C'; any other value, such as "N", gives 'F'.
QChar FlagContribuinte(TQuery &q)
{
    const QString v = Txt(q, "clicontricms");
    return v.isEmpty() || v == QLatin1String("S") ? QLatin1Char('C') : QLatin1Char('F');
}

// Each line passes this width to RegistroFixo::Linha.
const int kLarguraROI = 126;

// Names the invoice in any layout error raised while one of its lines is built.
QString DocumentoDaNota(TQuery &q)
{
    return DocumentoNotaFiscal(Txt(q, "nfnum"), Txt(q, "nfserie"));
}

// Fields 1 to 8 of records 50, 52 and 53: the partner, the date, the UF,
// the model, the series and the number.
RegistroFixo CabecalhoNota(const QString &tipo, TQuery &q, const QString &modelo)
{
    // The pair (record type, invoice) is what a layout error names, along with the field.
    RegistroFixo r({tipo, DocumentoDaNota(q)}, tipo);
    // Only the registration number is reduced to digits; the tax number goes as stored. The number
    // is zero-padded to 6 places, so invoice 42 becomes "000042".
    r.TextoInteiro(QStringLiteral("CNPJ"), Txt(q, "parcnpjcpf"), 14)
        .TextoInteiro(QStringLiteral("Inscrição Estadual"), SoDigitos(Txt(q, "parierg")), 14)
        .Data(QStringLiteral("Data de Emissão"), q.FieldByName(QStringLiteral("nfdemi"))->AsDate())
        .TextoInteiro(QStringLiteral("UF"), Txt(q, "munufsigla"), 2)
        .Digitos(QStringLiteral("Modelo"), modelo, 2)
        .TextoInteiro(QStringLiteral("Série"), Txt(q, "nfserie"), 3)
        .Zeros(QStringLiteral("Número"), Int(q, "nfnum"), 6);
    // Callers go on chaining fields onto the returned copy: the CFOP and the values specific to
    // each record type.
    return r;
}

} // namespace

// The options are copied; Executa later replaces m_o.numeros with the cleaned list.
GeradorROI::GeradorROI(const OpcoesROI &o) : m_o(o) {}

GeradorROI::~GeradorROI() = default;

// The counts of the last run, by record type as text; any other type gives 0.
int GeradorROI::Contador(const QString &tipo) const
{
    if (tipo == QLatin1String("50"))
        return m_c50;
    if (tipo == QLatin1String("52"))
        return m_c52;
    if (tipo == QLatin1String("53"))
        return m_c53;
    if (tipo == QLatin1String("54"))
        return m_c54;
    return tipo == QLatin1String("75") ? m_c75 : 0;
}

// The result starts with ok false, so every early return reports failure, with or without a
// message.
ResultadoROI GeradorROI::Executa(const QDateTime &agora)
{
    ResultadoROI r;
    // A non-empty text from the period check is the refusal itself.
    r.mensagem = VerificaPeriodo(m_o.dtInicio, m_o.dtFim);
    if (!r.mensagem.isEmpty())
        return r;
    // An empty path is refused before QFileInfo is asked about it.
    if (m_o.pasta.isEmpty() || !QFileInfo(m_o.pasta).isDir()) {
        r.mensagem = QStringLiteral("Local Inexistente.");
        return r;
    }
    // Cleared first, so a filter from an earlier run on the same object cannot leak into this one.
    m_condicaoNumeros.clear();
    // With a list and "Diferentes de", the condition becomes "and (not" + filter + ") "; without
    // that option it becomes "and " + filter + " ".
    if (!m_o.numeros.trimmed().isEmpty()) {
        // The cleaned list is stored before validation, so NumerosLimpos returns it even when the
        // list is then refused.
        m_o.numeros = LimpaListaFaixas(m_o.numeros);
        QStringList itens;
        // The routine has shown its own warning when it refuses.
        if (!ValidaFormulaFaixas(m_o.numeros, itens))
            return r;
        // Built from validated digits only, so it can stand in the text.
        QString condicao = MontaFiltroFaixas(QStringLiteral("nfnum"), itens);
        // Wraps the range filter so the queries keep only the invoices outside the listed numbers.
        if (m_o.diferentes)
            condicao = QStringLiteral("(not") + condicao + QLatin1Char(')');
        m_condicaoNumeros = QStringLiteral("and ") + condicao + QLatin1Char(' ');
    }
    // The whole first and last days: from 00:00:00 of the start to 23:59:59 of the end, bound to
    // every "nfdemi between".
    m_inicio = QDateTime(m_o.dtInicio, QTime(0, 0));
    m_fim = QDateTime(m_o.dtFim, QTime(23, 59, 59));
    m_agora = agora;
    // Reset before any record is written, so record 90 totals this run only.
    m_c50 = m_c52 = m_c53 = m_c54 = m_c75 = 0;
    try {
        // The tax number names the file: only its digits, so no character
        // of the register can reach outside the folder.
        const QString cnpj =
            SoDigitos(RetornaValor(QStringLiteral("Select parcnpjcpf from par where parcod = :0"), m_o.empresa).toString());
        // The name is "ROI", then the tax-number digits, then the clock as ddMMyyyyhhmmss, then
        // ".txt", all inside the chosen folder.
        r.arquivo = QDir(m_o.pasta).filePath(QStringLiteral("ROI") + cnpj
                                             + agora.toString(QStringLiteral("ddMMyyyyhhmmss")) + QStringLiteral(".txt"));
        // The writer opens the file here; the records follow in layout order, with 90 last because
        // it totals the others.
        m_arquivo = std::make_unique<ArquivoFixo>(r.arquivo);
        Registro10();
        Registro11();
        Registros50();
        Registros52();
        Registros53();
        Registros54();
        if (m_o.tipo75)
            Registros75();
        Registro90();
        // Fecha comes before reset: only a writer that was closed leaves the finished file.
        m_arquivo->Fecha();
        m_arquivo.reset();
    } catch (const kv::BaseException &e) {
        // The temporary file goes with the writer: no file that looks
        // finished is left, and the reason (the record, field and document
        // off the layout, or the database's own text) follows the message.
        m_arquivo.reset();
        // ok stays false, and r.arquivo still holds the name that was not kept.
        r.mensagem = QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") + e.message();
        return r;
    }
    r.ok = true;
    // The success text names the folder, not the file.
    r.mensagem = QStringLiteral("Arquivo gerado com sucesso em ") + QFileInfo(r.arquivo).absolutePath();
    return r;
}

// Number, series and cancellation conditions; the series is a parameter,
// bound after the query's own.
QString GeradorROI::Condicoes() const
{
    // Starts from the number condition. The series takes placeholder :3, so each caller binds it
    // as a fourth value after its own three and adds it only when the series is set.
    QString c = m_condicaoNumeros;
    if (!m_o.serie.isEmpty())
        c += QStringLiteral("and nfserie=:3 ");
    // finalidade 2 (the third choice of the form's list) keeps only invoices with status 'EX'.
    if (m_o.finalidade == 2)
        c += QStringLiteral("and nfsta = 'EX' ");
    return c;
}

void GeradorROI::Grava(const RegistroFixo &registro)
{
    // Every record goes through here, so each line is checked against the same width.
    m_arquivo->Linha(registro.Linha(kLarguraROI));
}

void GeradorROI::Registro10()
{
    // An inner join on the municipality: a company without a matching municipality writes no
    // record 10 at all.
    auto q = AbreConsulta(QStringLiteral("select parcnpjcpf,parierg,pardes,mundes,munufsigla,parfax from par "
                                         "join mun on parcod=:0 and parmuncod=muncod"),
                          m_o.empresa);
    // Maps the form's index to the file's code: 0 gives 1, 1 gives 4, and 2 or an unselected -1
    // gives 5.
    const int finalidade = m_o.finalidade == 0 ? 1 : m_o.finalidade == 1 ? 4 : 5;
    // The true flags on CNPJ and UF, and the "00" and one-digit purpose code at the end, follow
    // the record's layout in RegistroFixo.
    for (; !q->Eof(); q->Next())
        Grava(RegistroFixo({QStringLiteral("10"), QStringLiteral("empresa")}, QStringLiteral("10"))
                  .TextoInteiro(QStringLiteral("CNPJ"), Txt(*q, "parcnpjcpf"), 14, true)
                  .TextoInteiro(QStringLiteral("Inscrição Estadual"), Txt(*q, "parierg"), 14)
                  .Texto(QStringLiteral("Razão Social"), Txt(*q, "pardes"), 35)
                  .Texto(QStringLiteral("Município"), Txt(*q, "mundes"), 30)
                  .TextoInteiro(QStringLiteral("UF"), Txt(*q, "munufsigla"), 2, true)
                  .Digitos(QStringLiteral("Fax"), Txt(*q, "parfax"), 10)
                  .Data(QStringLiteral("Data Inicial"), m_inicio.date())
                  .Data(QStringLiteral("Data Final"), m_fim.date())
                  .Fixo(QStringLiteral("00"))
                  .Zeros(QStringLiteral("Finalidade"), finalidade, 1));
}

void GeradorROI::Registro11()
{
    // Address fields come from par and the contact from emp; with no emp row for the company, no
    // record 11 is written.
    auto q = AbreConsulta(QStringLiteral("select parrua,parbai,parcep,empcontdes from par "
                                         "join emp on parcod=:0 and empparcod=parcod"),
                          m_o.empresa);
    // The number, the complement and the trailing zeros are fixed; only the street, district,
    // postal code and contact come from the register.
    for (; !q->Eof(); q->Next())
        Grava(RegistroFixo({QStringLiteral("11"), QStringLiteral("empresa")}, QStringLiteral("11"))
                  .Texto(QStringLiteral("Logradouro"), Txt(*q, "parrua"), 34)
                  .Fixo(QStringLiteral("00000"))
                  .Texto(QStringLiteral("Complemento"), QString(), 22)
                  .Texto(QStringLiteral("Bairro"), Txt(*q, "parbai"), 15)
                  .Digitos(QStringLiteral("CEP"), Txt(*q, "parcep"), 8)
                  .Texto(QStringLiteral("Contato"), Txt(*q, "empcontdes"), 28)
                  .Fixo(QString(12, QLatin1Char('0'))));
}

namespace {

// The summary lines of one invoice by (CFOP, rate), newest key first.
struct LinhaResumo {
    // One key (CFOP, rate) and its running sums for one invoice.
    int cfop = 0;
    kv::Decimal aliquota, total, base, icms, isento, outros;
};

// Merges one invoice's items by CFOP and rate. Items (5102, 18%), (5102, 12%), (5102, 18%) give
// two lines, and (5102, 12%) comes first because a new key goes to the front.
std::vector<LinhaResumo> ResumeItens(const QVariantList &chave)
{
    std::vector<LinhaResumo> resumo;
    auto i = AbreConsulta(QString::fromLatin1(ItensResumo), chave);
    for (; !i->Eof(); i->Next()) {
        const int cfop = Int(*i, "nfigtcfopcod");
        const kv::Decimal aliquota = Dec(*i, "nfialiqicms");
        auto it = std::find_if(resumo.begin(), resumo.end(),
                               [&](const LinhaResumo &r) { return r.cfop == cfop && r.aliquota == aliquota; });
        if (it == resumo.end()) {
            // Inserting at the front moves every existing entry, which is acceptable for the few
            // keys one invoice has.
            resumo.insert(resumo.begin(), LinhaResumo{cfop, aliquota, {}, {}, {}, {}, {}});
            it = resumo.begin();
        }
        // Total is value + charges + retained ICMS - discount. For example, 100 + 5 + 10 - 3 gives
        // 112.
        it->total += Dec(*i, "nfivt") + Dec(*i, "nfivdesprat") + Dec(*i, "nfivret") - Dec(*i, "nfivdesc");
        it->base += Dec(*i, "nfivbcicms");
        // ICMS is computed here, not read: rate 18 on a base of 200 gives 0.18 × 200 = 36. The sum
        // is not rounded; each Valor field does its own formatting.
        it->icms += aliquota.divide(kv::Decimal(100)) * Dec(*i, "nfivbcicms");
        it->isento += Dec(*i, "nfivisento");
        it->outros += Dec(*i, "nfivoutros");
    }
    return resumo;
}

} // namespace

void GeradorROI::Registros50()
{
    // The order is start, end, company, matching :0, :1 and :2 of this query, with the series
    // appended as :3.
    QVariantList p{m_inicio, m_fim, m_o.empresa};
    if (!m_o.serie.isEmpty())
        p << m_o.serie;
    // Outgoing invoices in status GC or C, excluding the types DC and AJ. Grouping folds any
    // duplicate rows the joins produce into one per invoice.
    auto q = AbreConsulta(
        QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,parcnpjcpf,parierg,nfdemi,munufsigla,")
            + QLatin1String(Contribuinte)
            + QStringLiteral(" from opnf join nf on opnfnat = 'S' and opnfsta in ('GC','C') and opnftopnfcod not in "
                             "('DC','AJ') and opnfcod = nfopnfcod and (nfdemi between :0 and :1) and nfempparcod=:2 ")
            + Condicoes() + JuncaoUf()
            + QStringLiteral("group by nfnum,nfserie,nfparcod,nfempparcod,parcnpjcpf,parierg,nfdemi,munufsigla,"
                             "clicontricms order by nfnum,nfserie,nfparcod"),
        p);
    for (; !q->Eof(); q->Next()) {
        // Read once per invoice; it repeats on each of the invoice's summary lines.
        const QString contribuinte = FlagContribuinte(*q);
        // One record 50 per (CFOP, rate); an invoice without items writes none.
        for (const LinhaResumo &r : ResumeItens(ChaveNota(*q))) {
            Grava(CabecalhoNota(QStringLiteral("50"), *q, m_o.modeloNF)
                      .Zeros(QStringLiteral("CFOP"), r.cfop, 4)
                      .Fixo(contribuinte)
                      .Valor(QStringLiteral("Valor Total"), r.total, 13, 2)
                      .Valor(QStringLiteral("Base de Cálculo do ICMS"), r.base, 13, 2)
                      .Valor(QStringLiteral("Valor do ICMS"), r.icms, 13, 2)
                      .Valor(QStringLiteral("Isenta ou Não Tributada"), r.isento, 13, 2)
                      .Valor(QStringLiteral("Outras"), r.outros, 13, 2)
                      .Valor(QStringLiteral("Alíquota"), r.aliquota, 4, 2)
                      .Fixo(QStringLiteral(" ")));
            ++m_c50;
        }
    }
}

void GeradorROI::Registros52()
{
    // The company comes first here because this query binds it as :0 and the dates as :1 and :2.
    QVariantList p{m_o.empresa, m_inicio, m_fim};
    if (!m_o.serie.isEmpty())
        p << m_o.serie;
    // Incoming invoices of type DC: the returns, each carrying the number, series and partner of
    // the sale it returns.
    auto q = AbreConsulta(
        QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,parcnpjcpf,parierg,nfdemi,munufsigla,nfdevserie,"
                       "nfdevnum,nfdevpar from nf join opnf on opnfcod = nfopnfcod and opnfnat='E' and opnfsta in "
                       "('GC','C') and opnftopnfcod='DC' and nfempparcod=:0 and (nfdemi between :1 and :2) ")
            + Condicoes() + JuncaoUf()
            + QStringLiteral("Group by nfnum,nfserie,nfparcod,nfempparcod,parcnpjcpf,parierg,nfdemi,munufsigla,"
                             "nfdevserie,nfdevnum,nfdevpar order by nfnum,nfserie,nfparcod"),
        p);
    for (; !q->Eof(); q->Next()) {
        // The returned sale's first CFOP and rate; 0 and 0 when it has none.
        const QVariantList venda = RetornaValor(
            QStringLiteral("select distinct nfigtcfopcod,nfialiqicms from nfi where nfinfnum = :0 and nfinfserie = :1 "
                           "and nfinfparcod = :2 and nfinfempparcod = :3 Order by nfigtcfopcod,nfialiqicms limit 1"),
            QVariantList{Int(*q, "nfdevnum"), Txt(*q, "nfdevserie"), Int(*q, "nfdevpar"), Int(*q, "nfempparcod")})
                                       .toList();
        const int cfopVenda = venda.value(0).toInt();
        // An empty rate is replaced by "0" before parsing, so an empty result reaches the file as
        // zero.
        const kv::Decimal aliquotaVenda = kv::Decimal::fromString(venda.value(1).toString().isEmpty()
                                                                      ? QStringLiteral("0")
                                                                      : venda.value(1).toString());
        // The lines summarise the return invoice's own items; the sale's model, series, number,
        // CFOP and rate repeat on each of them.
        for (const LinhaResumo &r : ResumeItens(ChaveNota(*q))) {
            Grava(CabecalhoNota(QStringLiteral("52"), *q, m_o.modeloNFDev)
                      .Zeros(QStringLiteral("CFOP"), r.cfop, 4)
                      .Valor(QStringLiteral("Alíquota"), r.aliquota, 4, 2)
                      .Valor(QStringLiteral("Valor Total"), r.total, 13, 2)
                      .Valor(QStringLiteral("Base de Cálculo do ICMS"), r.base, 13, 2)
                      .Valor(QStringLiteral("Valor do ICMS"), r.icms, 13, 2)
                      .Digitos(QStringLiteral("Modelo da Venda"), m_o.modeloNF, 2)
                      .TextoInteiro(QStringLiteral("Série da Venda"), Txt(*q, "nfdevserie"), 3)
                      .Zeros(QStringLiteral("Número da Venda"), Int(*q, "nfdevnum"), 6)
                      .Zeros(QStringLiteral("CFOP da Venda"), cfopVenda, 4)
                      .Valor(QStringLiteral("Alíquota da Venda"), aliquotaVenda, 4, 2)
                      .Texto(QStringLiteral("Brancos"), QString(), 9));
            ++m_c52;
        }
    }
}

void GeradorROI::Registros53()
{
    // Start, end and company, bound as :0, :1 and :2; the series is added as :3 when set.
    QVariantList p{m_inicio, m_fim, m_o.empresa};
    if (!m_o.serie.isEmpty())
        p << m_o.serie;
    // Invoices with substitution ICMS above zero, either outgoing or of type DC, never AJ. The
    // status column is selected but none of the records use it.
    auto q = AbreConsulta(
        QStringLiteral("select nfnum,nfserie,nfparcod,nfempparcod,parcnpjcpf,parierg,nfdemi,munufsigla,"
                       "case when nfsta='EX' then 'S' else 'N' end as status,")
            + QLatin1String(Contribuinte)
            + QStringLiteral(" from opnf join nf on (nfdemi between :0 and :1) and nfempparcod=:2 and nfvicmssub>0 and "
                             "opnfcod = nfopnfcod and opnfsta in ('GC','C') and (opnftopnfcod <>'AJ') and "
                             "((opnfnat = 'S') or (opnftopnfcod='DC')) ")
            + Condicoes() + JuncaoUf()
            + QStringLiteral("group by nfnum,nfserie,nfparcod,nfempparcod,parcnpjcpf,parierg,nfdemi,munufsigla,nfsta,"
                             "clicontricms order by nfnum,nfserie"),
        p);
    for (; !q->Eof(); q->Next()) {
        // Substitution base and retained ICMS per CFOP only; the rate is not part of the key.
        struct St {
            int cfop;
            kv::Decimal base, icms;
        };
        std::vector<St> resumo;
        // Only items with a substitution base above zero are counted.
        auto i = AbreConsulta(QStringLiteral("select nfigtcfopcod,nfivbcicmsret,nfivret from nfi where nfinfnum=:0 and "
                                             "nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3 and "
                                             "nfivbcicmsret>0"),
                              ChaveNota(*q));
        for (; !i->Eof(); i->Next()) {
            const int cfop = Int(*i, "nfigtcfopcod");
            auto it = std::find_if(resumo.begin(), resumo.end(), [cfop](const St &s) { return s.cfop == cfop; });
            if (it == resumo.end()) {
                // A new CFOP goes to the front, as in ResumeItens.
                resumo.insert(resumo.begin(), St{cfop, {}, {}});
                it = resumo.begin();
            }
            it->base += Dec(*i, "nfivbcicmsret");
            it->icms += Dec(*i, "nfivret");
        }
        const QString contribuinte = FlagContribuinte(*q);
        // An invoice whose items all have a base of zero writes no record 53, even though
        // nfvicmssub is above zero.
        for (const St &s : resumo) {
            Grava(CabecalhoNota(QStringLiteral("53"), *q, m_o.modeloNF)
                      .Zeros(QStringLiteral("CFOP"), s.cfop, 4)
                      .Fixo(contribuinte)
                      .Valor(QStringLiteral("Base de Cálculo do ICMS ST"), s.base, 13, 2)
                      .Valor(QStringLiteral("ICMS Retido"), s.icms, 13, 2)
                      .Fixo(QString(13, QLatin1Char('0')))
                      .Texto(QStringLiteral("Brancos"), QString(), 31));
            ++m_c53;
        }
    }
}

// The items in the order the invoices were recorded and, within one, in
// their sequence: the same file for the same period whatever plan the
// server picks.
const QString kOrdemItens = QStringLiteral(" order by nfcod, nfiseq, nfipprocod");

void GeradorROI::Registros54()
{
    // With the option set, the item comes from the product's stock register for the invoice's
    // company; either way the column is named nfiitem for the record below.
    const QString item = m_o.itemTARE ? QStringLiteral("(select estitem from est where estprocod = nfipprocod and "
                                                       "estempparcod = nfinfempparcod) as nfiitem ")
                                      : QStringLiteral("nfiitem ");
    // Condicoes is placed right after the nf/nfi join, before "join opnf", and refers only to nf
    // columns.
    const QString saidas =
        QStringLiteral("select parcnpjcpf,nfserie,nfnum,nfvodesp,nfipprocod,nfivdesprat,nfivdesc,nfigtcst,nfiqtde,nfivt,"
                       "nfivbcicms,nfivbcicmsret,nfivret,nfialiqicms,nfigtcfopcod,nfivipi,")
        + item
        + QStringLiteral("from nf join nfi on (nfdemi between :0 and :1) and nfempparcod=:2 and "
                         "nfempparcod = nfinfempparcod and nfparcod = nfinfparcod and nfnum = nfinfnum and "
                         "nfserie = nfinfserie ")
        + Condicoes()
        + QStringLiteral("join opnf on opnfcod = nfopnfcod and opnfsta in ('GC','C') and "
                         "opnftopnfcod not in ('DC','AJ') and opnfnat = 'S' join par on nfparcod = parcod")
        + kOrdemItens;
    const QString devolucoes =
        QStringLiteral("select parcnpjcpf,nfserie,nfnum,nfipprocod,nfvodesp,nfigtcst,nfiqtde,nfivt,nfivbcicms,"
                       "nfivbcicmsret,nfivret,nfialiqicms,nfigtcfopcod,nfivipi,nfivdesprat,")
        + item
        + QStringLiteral("from nf join opnf on opnfsta in ('GC','C') and opnftopnfcod = 'DC' and opnfnat = 'E' and "
                         "opnfcod = nfopnfcod and nfempparcod = :0 and (nfdemi between :1 and :2) ")
        + Condicoes()
        + QStringLiteral("join nfi on nfnum = nfinfnum and nfserie = nfinfserie and nfparcod = nfinfparcod and "
                         "nfempparcod = nfinfempparcod join par on nfparcod = parcod")
        + kOrdemItens;
    // Each query has its own parameter order: sales bind the dates first, returns bind the company
    // first. The series is the fourth value in both.
    QVariantList ps{m_inicio, m_fim, m_o.empresa}, pd{m_o.empresa, m_inicio, m_fim};
    if (!m_o.serie.isEmpty()) {
        ps << m_o.serie;
        pd << m_o.serie;
    }
    // Sales first, then returns, each with its own item count.
    for (const auto &[sql, p] : {std::pair{saidas, ps}, std::pair{devolucoes, pd}}) {
        auto q = AbreConsulta(sql, p);
        // Declared inside the pass, so numbering restarts for the returns.
        int numero = 0;
        bool primeira = true;
        int anterior = 0;
        for (; !q->Eof(); q->Next()) {
            const int nfnum = Int(*q, "nfnum");
            // The count restarts whenever the number changes from one row
            // to the next.
            numero = primeira || nfnum != anterior ? 1 : numero + 1;
            primeira = false;
            anterior = nfnum;
            // For example "…, item 2, produto 123": the text an error in this line would name.
            const QString documento = DocumentoDaNota(*q) + QStringLiteral(", item %1, produto %2")
                                                                .arg(numero)
                                                                .arg(Txt(*q, "nfipprocod"));
            // The CST goes as stored and has no padding of its own: a
            // missing or short one stops the run (see the README).
            Grava(RegistroFixo({QStringLiteral("54"), documento}, QStringLiteral("54"))
                      .TextoInteiro(QStringLiteral("CNPJ"), Txt(*q, "parcnpjcpf"), 14)
                      .Digitos(QStringLiteral("Modelo"), m_o.modeloNF, 2)
                      .TextoInteiro(QStringLiteral("Série"), Txt(*q, "nfserie"), 3)
                      .Zeros(QStringLiteral("Número"), nfnum, 6)
                      .Zeros(QStringLiteral("CFOP"), Int(*q, "nfigtcfopcod"), 4)
                      .Exato(QStringLiteral("CST"), Txt(*q, "nfigtcst"), 3)
                      .Zeros(QStringLiteral("Número do Item"), numero, 3)
                      .TextoInteiro(QStringLiteral("Item TARE"), Txt(*q, "nfiitem"), 2)
                      .TextoInteiro(QStringLiteral("Código do Produto"), Txt(*q, "nfipprocod"), 12)
                      .Valor(QStringLiteral("Quantidade"), Dec(*q, "nfiqtde"), 11, 3)
                      .Valor(QStringLiteral("Valor do Produto"), Dec(*q, "nfivt") + Dec(*q, "nfivdesprat"), 12, 2)
                      .Fixo(QString(12, QLatin1Char('0')))
                      .Valor(QStringLiteral("Base de Cálculo do ICMS"), Dec(*q, "nfivbcicms"), 12, 2)
                      .Valor(QStringLiteral("Base de Cálculo do ICMS ST"), Dec(*q, "nfivbcicmsret"), 12, 2)
                      .Valor(QStringLiteral("Valor do IPI"), Dec(*q, "nfivipi"), 12, 2)
                      .Valor(QStringLiteral("Alíquota do ICMS"), Dec(*q, "nfialiqicms"), 4, 2));
            // Sales and returns are counted together as record 54.
            ++m_c54;
        }
    }
}

void GeradorROI::Registros75()
{
    // The products of the company that have an available price in list 1 and a unit of sale; the
    // left join keeps products without a tax group.
    auto q = AbreConsulta(
        QStringLiteral("select procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as descricao,proref,"
                       "uveun,uvemult,estgtcode,estitem,tp_preco_venda,gtcst,gtaliqicms,gtpercrbcicms,gtaliqicmsret "
                       "from est join pro on estprocod=procod and estempparcod=:0 "
                       "join uve on uveestempparcod=estempparcod and uveestprocod=estprocod "
                       "join marcas on marcascod=promarcascod join seg on segcod=prosegcod "
                       "join sseg on ssegcod = uvessegcod "
                       "join tabelas_preco on tp_lp_codigo=1 and tp_pro_codigo=procod and tp_disp = 'S' "
                       "left join gt on estgtcode=gtcod "
                       "group by procod,segdes,marcasdes,ssegdes,proref,uveun,uvemult,estgtcode,estgtcodi,estitem,"
                       "tp_preco_venda,gtcst,gtaliqicms,gtpercrbcicms,gtaliqicmsret order by procod"),
        m_o.empresa);
    for (; !q->Eof(); q->Next()) {
        // The base is the price times the unit multiple, rounded to 2 places half-even, and only
        // when the ST rate is above zero. For example, 2.50 × 12 gives 30.00.
        const kv::Decimal baseSt = Dec(*q, "gtaliqicmsret") > kv::Decimal(0)
            ? Dec(*q, "tp_preco_venda").multiply(Dec(*q, "uvemult"), 2, kv::Rounding::HalfEven)
            : kv::Decimal(0);
        // Both dates are the run's clock, not the chosen period.
        Grava(RegistroFixo({QStringLiteral("75"), QStringLiteral("produto ") + Txt(*q, "procod")}, QStringLiteral("75"))
                  .Data(QStringLiteral("Data Inicial"), m_agora.date())
                  .Data(QStringLiteral("Data Final"), m_agora.date())
                  .TextoInteiro(QStringLiteral("Código do Produto"), Txt(*q, "procod"), 12)
                  .Fixo(QString(8, QLatin1Char(' ')))
                  .Texto(QStringLiteral("Descrição"), Txt(*q, "descricao"), 53)
                  .TextoInteiro(QStringLiteral("Unidade"), Txt(*q, "uveun"), 6)
                  .TextoInteiro(QStringLiteral("Item TARE"), Txt(*q, "estitem"), 2)
                  .TextoInteiro(QStringLiteral("CST"), Txt(*q, "gtcst"), 3)
                  .Fixo(QStringLiteral("0000"))
                  .Valor(QStringLiteral("Alíquota do ICMS"), Dec(*q, "gtaliqicms"), 4, 2)
                  .Valor(QStringLiteral("Redução da Base"), Dec(*q, "gtpercrbcicms"), 4, 2)
                  .Valor(QStringLiteral("Base de Cálculo do ICMS ST"), baseSt, 12, 2));
        ++m_c75;
    }
}

void GeradorROI::Registro90()
{
    // Read again from par rather than reused from record 10.
    const QVariantList v =
        RetornaValor(QStringLiteral("Select parcnpjcpf,parierg from par where parcod=:0"), m_o.empresa).toList();
    RegistroFixo r({QStringLiteral("90"), QStringLiteral("empresa")}, QStringLiteral("90"));
    // The true flag on CNPJ matches record 10's; the next 20 characters are a fixed text.
    r.TextoInteiro(QStringLiteral("CNPJ"), v.value(0).toString(), 14, true)
        .TextoInteiro(QStringLiteral("Inscrição Estadual"), v.value(1).toString(), 14)
        .Fixo(QStringLiteral("1000000001") + QStringLiteral("1100000001"));
    // Both arrays are aligned by index: type i is written with count i.
    const int contagens[] = {m_c50, m_c52, m_c53, m_c54, m_c75};
    const char *tipos[] = {"50", "52", "53", "54", "75"};
    // Each pair is the type followed by its count in 8 digits, for example "54" then "00000010".
    for (int i = 0; i < 5; ++i)
        r.Fixo(QLatin1String(tipos[i])).Zeros(QStringLiteral("Total de Registros ") + QLatin1String(tipos[i]), contagens[i], 8);
    r.Fixo(QString(17, QLatin1Char('0')))
        .Zeros(QStringLiteral("Total de Linhas"), m_c50 + m_c52 + m_c53 + m_c54 + m_c75 + 3, 8)
        .Fixo(QStringLiteral("1"));
    // The last write; Executa closes the file only after this returns.
    Grava(r);
}

} // namespace kv::fiscal
