/*
 * Builds a Sintegra fixed-width text file for one company and period from the fiscal tables. It
 * also provides the helpers a screen needs around that: loading and saving the options kept in
 * conf, finding and totalling an inventory snapshot, and working out the period and the file name.
 * GeradorSintegra::Executa validates the options, then writes records 10, 11, 50, 53, 54, 60, 70,
 * 74, 75 and 90 in that order through Grava, which checks each line against a width of 126 and
 * counts lines per type in m_contadores. Every writer sets m_local before formatting, so the field
 * helpers know which record and document they serve. Record 90 reads the counts, so it must come
 * last, and the settings are saved only after the file closes without an exception.
 */
#include "fiscal/files/sintegra/GeradorSintegra.h"

#include "fiscal/files/ConsultaFiscal.h"
#include "fiscal/files/OpcoesLivro.h"

#include "core/RotinasDominio.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <vector>

namespace kv::fiscal {

namespace {

// Reads a named column as a date-time. LeNota uses it for the nfdata alias, which the invoice
// statements give to whichever date column they filter on.
QDateTime DataHora(TQuery &q, const char *campo)
{
    return q.FieldByName(QLatin1String(campo))->AsDateTime();
}

// The inventory grid's statement: parameter 0 the company, 1 the snapshot.
const char *const SqlInventario =
    "select distinct procod,prodes,proref,uveun,uvedes,round(estfechiqtde,1) as qtde,"
    "round(estfechicustocompra,2) as vl_unit,munufsigla,parcnpjcpf "
    "from estfech join estfechi on estfechcod=estfechiestfechcod "
    "join pro on estfechiprocod=procod "
    "join est on estfechiprocod=estprocod and estfechempparcod=estempparcod "
    "join emp on empparcod=estempparcod join par on parcod=empparcod join mun on muncod=parmuncod "
    "join uve on estprocod=uveprocod and uvetipo='P' "
    "where estfechempparcod=:0 and estfechcod=:1 and estfechiqtde>0 order by procod";

} // namespace

// ---------------------------------------------------------------- settings

OpcoesSintegra LeConfiguracaoSintegra(int empresa)
{
    // Only the company is set up front. The other members keep their defaults unless the conf
    // query yields all twelve values.
    OpcoesSintegra o;
    o.empresa = empresa;
    const QVariantList v = RetornaValor(
        QStringLiteral("select confAnoSintegra,confConvSintegra,confDirSintegra,confEspSintegra,confFinSintegra,"
                       "confMesSintegra,confModNFdevSintegra,confModNFSintegra,confNatSintegra,confdtisintegra,"
                       "confdtfsintegra,confsintegraparcial from conf where confempparcod=:0"),
        empresa).toList();
    if (v.size() < 12)
        return o;
    // Each stored number is clamped into the range its option accepts. For example, a stored month
    // of 14 becomes 11 and a negative convention becomes 0.
    o.ano = qBound(1900, v[0].toInt(), 9999);
    o.convenio = qBound(0, v[1].toInt(), 2);
    o.pasta = v[2].toString();
    o.especie = v[3].toString();
    o.finalidade = qBound(0, v[4].toInt(), 3);
    // The month is zero-based: PeriodoSintegra adds 1 when it builds the date.
    o.mes = qBound(0, v[5].toInt(), 11);
    o.modeloNFDev = v[6].toString();
    o.modeloNF = v[7].toString();
    o.natureza = qBound(0, v[8].toInt(), 2);
    o.dtIni = v[9].toDateTime();
    o.dtFim = v[10].toDateTime();
    // Only an exact S, after trimming, selects the free date range. Anything else, empty included,
    // means month mode.
    o.modoMes = v[11].toString().trimmed() != QLatin1String("S");
    return o;
}

// Parameters :0 to :11 follow the list's order, so a new column must be added in both places. The
// partial flag is never written here. Invalid dates go in as null.
void SalvaConfiguracaoSintegra(const OpcoesSintegra &o)
{
    ExecutaSQL(QStringLiteral("update conf set confAnoSintegra=:0,confConvSintegra=:1,confDirSintegra=:2,"
                              "confEspSintegra=:3,confFinSintegra=:4,confMesSintegra=:5,confModNFdevSintegra=:6,"
                              "confModNFSintegra=:7,confNatSintegra=:8,confdtisintegra=:9,confdtfsintegra=:10 "
                              "where confempparcod=:11"),
               QVariantList{o.ano, o.convenio, o.pasta, o.especie, o.finalidade, o.mes, o.modeloNFDev, o.modeloNF,
                            o.natureza, o.dtIni.isValid() ? QVariant(o.dtIni) : QVariant(),
                            o.dtFim.isValid() ? QVariant(o.dtFim) : QVariant(), o.empresa});
}

// ---------------------------------------------------------------- inventory

int SnapshotInventario(int empresa, const QDate &data)
{
    // The join keeps only snapshots that have item rows. When several share the date, the highest
    // code wins.
    return RetornaValor(QStringLiteral("select estfechcod from estfech join estfechi on estfechiestfechcod = estfechcod "
                                       "where estfechempparcod = :0 and estfechdt = :1 "
                                       "order by estfechcod desc limit 1"),
                        QVariantList{empresa, data})
        .toInt();
}

// Rows arrive in product code order. Quantities are already rounded to 1 place and unit costs to 2
// by the shared statement.
QList<LinhaInventario> CarregaInventario(int empresa, int snapshot)
{
    QList<LinhaInventario> linhas;
    auto q = AbreConsulta(QString::fromLatin1(SqlInventario), QVariantList{empresa, snapshot});
    for (; !q->Eof(); q->Next()) {
        LinhaInventario l;
        l.procod = q->FieldByName(QStringLiteral("procod"))->AsInteger();
        l.prodes = Txt(*q, "prodes");
        l.proref = Txt(*q, "proref");
        l.uveun = Txt(*q, "uveun");
        l.uvedes = Txt(*q, "uvedes");
        l.qtde = Dec(*q, "qtde");
        l.vlUnit = Dec(*q, "vl_unit");
        l.munufsigla = Txt(*q, "munufsigla");
        l.parcnpjcpf = Txt(*q, "parcnpjcpf");
        linhas << l;
    }
    return linhas;
}

TotalInventario TotalizaInventario(int empresa, int snapshot)
{
    // The grid's own statement is wrapped as a subquery, so the count and total cover exactly the
    // rows the grid shows. Each line is rounded to 2 places before summing: 1.5 times 3.333 gives
    // 4.9995, which counts as 5.00.
    const QVariantList v =
        RetornaValor(QStringLiteral("select count(procod) as qtdePro,sum(round(qtde*vl_unit,2)) as vlTotal from (")
                         + QString::fromLatin1(SqlInventario) + QStringLiteral(") as tab"),
                     QVariantList{empresa, snapshot})
            .toList();
    TotalInventario t;
    // With any other shape of result the totals stay at their defaults.
    if (v.size() == 2) {
        t.produtos = v[0].toInt();
        // An empty sum, as when no rows match, is parsed as zero instead of failing.
        t.valor = kv::Decimal::fromString(v[1].toString().isEmpty() ? QStringLiteral("0") : v[1].toString());
    }
    return t;
}

// ---------------------------------------------------------------- period

void PeriodoSintegra(const OpcoesSintegra &o, QDateTime *inicio, QDateTime *fim)
{
    // In free-range mode the stored bounds are used as they are; Executa checks them afterwards
    // with VerificaPeriodo.
    if (!o.modoMes) {
        *inicio = o.dtIni;
        *fim = o.dtFim;
        return;
    }
    // Month 1 builds the first day of month 2. The end is the day before the next month's first,
    // at 23:59:59.999, which handles 28, 29, 30 or 31 days without a table.
    const QDate primeiro(o.ano, o.mes + 1, 1);
    // A year outside 1900 to 9999 also makes the date invalid. Both cases throw, and Executa turns
    // the exception into its message.
    if (o.ano < 1900 || o.ano > 9999 || !primeiro.isValid())
        throw Exception(QStringLiteral("Ano inválido: informe um ano de 1900 a 9999."));
    *inicio = QDateTime(primeiro, QTime(0, 0));
    *fim = QDateTime(primeiro.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
}

// The file sits in the chosen folder and is named after both bounds with 'ate' between them. A
// period from day 1 to day 31 of month 3 of year Y gives Sintegra01-03-Yate31-03-Yate... ending in
// .txt, that is Sintegra01-03-Yate31-03-Y.txt.
QString ArquivoSintegra(const QString &pasta, const QDateTime &inicio, const QDateTime &fim)
{
    const QString formato = QStringLiteral("dd-MM-yyyy");
    return QDir(pasta).filePath(QStringLiteral("Sintegra") + inicio.toString(formato) + QStringLiteral("ate")
                                + fim.toString(formato) + QStringLiteral(".txt"));
}

// ---------------------------------------------------------------- the run

struct GeradorSintegra::Nota {
    // nfcod keys the item lookups; nfparcod selects the partner whose state registration
    // CabecalhoNota looks up.
    int nfcod = 0, nfparcod = 0;
    QString serie, numero, cnpj, topnf, nat, uf;
    QDateTime data;
    kv::Decimal vlIcmsSt;
    // Set by LeNota to S when the invoice status is EX; the summary lines write it as their
    // cancelled flag.
    QChar cancelada = QLatin1Char('N');
};

// The inventory is taken by value and moved in. No database access happens until Executa.
GeradorSintegra::GeradorSintegra(const OpcoesSintegra &o, QList<LinhaInventario> inventario)
    : m_o(o), m_inventario(std::move(inventario))
{
}

GeradorSintegra::~GeradorSintegra() = default;

// Each refusal returns with ok false and only a message, before any file is opened. Any exception
// raised while writing is also turned into a message, and the partial writer is released.
ResultadoSintegra GeradorSintegra::Executa(const QDateTime &agora)
{
    ResultadoSintegra r;
    // A period that cannot be a file's is refused like the other checks:
    // the prepared run stays, its button enabled.
    try {
        PeriodoSintegra(m_o, &m_inicio, &m_fim);
    } catch (const kv::BaseException &e) {
        r.mensagem = e.message();
        return r;
    }
    // Free ranges go through the shared period checks. Month mode was already bounded by
    // PeriodoSintegra.
    if (!m_o.modoMes) {
        r.mensagem = VerificaPeriodo(m_inicio.date(), m_fim.date());
        if (!r.mensagem.isEmpty())
            return r;
    }
    // A month is accepted only when its last day is before the given clock's date. Generating on
    // any day of that same month is refused.
    if (m_o.modoMes && m_fim.date() >= agora.date()) {
        r.mensagem = QStringLiteral("O arquivo somente pode ser gerado para um mês finalizado.");
        return r;
    }
    // An empty folder or a path that is not a directory is refused before the file name is built.
    if (m_o.pasta.isEmpty() || !QFileInfo(m_o.pasta).isDir()) {
        r.mensagem = QStringLiteral("Local Inexistente.");
        return r;
    }
    // Every type that record 90 reports starts at zero. Types with no lines still show a count of
    // 0, and a second run on the same object does not add to the first run's counts.
    for (const char *tipo : {"50", "51", "53", "54", "60", "70", "74", "75"})
        m_contadores[QLatin1String(tipo)] = 0;
    try {
        r.arquivo = ArquivoSintegra(m_o.pasta, m_inicio, m_fim);
        // ColunaSaida may throw; inside this try its message is reported after the generic error
        // text.
        m_colunaSaida = ColunaSaida();
        // A session hook, when set, decides whether invoices use the partner's registered address.
        // Otherwise conf's flag is read, and only S counts as true.
        m_enderecoCadastro = kv::FaturarEnderecoCadastroSessao
                                 ? kv::FaturarEnderecoCadastroSessao()
                                 : RetornaValor(QStringLiteral("select conf_faturar_end_cad from conf "
                                                               "where confempparcod=:0"),
                                                m_o.empresa)
                                           .toString()
                                           .trimmed()
                                       == QLatin1String("S");
        m_arquivo = std::make_unique<ArquivoFixo>(r.arquivo);
        // Registro10 fills m_cnpjEmpresa and m_ufEmpresa, which LeNota, ItensNotas and Registros70
        // compare against, so it must run before them.
        Registro10();
        // Finalidade 3 adds a where clause keeping only invoices with status EX. ConsultaNotas and
        // Registros75 append it just before their order by.
        m_condicaoExtra = m_o.finalidade == 3 ? QStringLiteral("where nfsta = 'EX' ") : QString();
        Registro11();
        Registros50();
        Registros53();
        Registros54();
        Registros60();
        Registros70();
        Registros74();
        Registros75();
        Registro90();
        // The file is closed before the settings are saved, so options are stored only for a file
        // that was written completely.
        m_arquivo->Fecha();
        m_arquivo.reset();
        SalvaConfiguracaoSintegra(m_o);
    } catch (const kv::BaseException &e) {
        // No half-written file is left; the settings stay unsaved.
        m_arquivo.reset();
        r.mensagem = QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") + e.message();
        return r;
    }
    r.ok = true;
    // The message names the folder, not the file, taken from the file's absolute path.
    r.mensagem = QStringLiteral("Arquivo gerado com sucesso em ") + QFileInfo(r.arquivo).absolutePath();
    return r;
}

// The exit date column comes from the settings and names a column in the
// statements, so only a date column that `nf` really has is accepted.
QString GeradorSintegra::ColunaSaida() const
{
    // The name is lower-cased because pg_attribute keeps unquoted identifiers that way. The quotes
    // added on return make the statements read it only as a column name.
    const QString coluna =
        RetornaValor(QStringLiteral("select conf_sint_data_nf_sai from conf where confempparcod =:0"), m_o.empresa)
            .toString()
            .trimmed()
            .toLower();
    // Only an existing, not dropped, user column of type date, timestamp or timestamptz passes. An
    // empty setting fails without running the query.
    const bool existe = !coluna.isEmpty()
        && ExisteRegistro(QStringLiteral("select 1 from pg_attribute where attrelid = 'nf'::regclass and attname = :0 "
                                         "and attnum > 0 and not attisdropped and atttypid in "
                                         "('date'::regtype, 'timestamp'::regtype, 'timestamptz'::regtype)"),
                          coluna);
    if (!existe)
        throw Exception(QStringLiteral("A coluna de data de saída das notas (conf_sint_data_nf_sai) \"%1\" não é "
                                       "uma coluna de data da tabela nf.")
                            .arg(coluna));
    return QLatin1Char('"') + coluna + QLatin1Char('"');
}

// An empty type writes the line without counting it. Records 10, 11 and 90 do this, and Registro90
// accounts for them with a fixed 3.
void GeradorSintegra::Grava(const QString &tipo, const QString &linha)
{
    ConfereLarguraLinha(m_local, linha, 126);
    m_arquivo->Linha(linha);
    if (!tipo.isEmpty())
        ++m_contadores[tipo];
}

// Each of these helpers passes m_local and the field's name to its layout function, so the record
// and document being formatted go along with the value.
QString GeradorSintegra::Valor(const char *campo, const kv::Decimal &valor, int n, int d) const
{
    return CampoValorNoLeiaute(m_local, QString::fromUtf8(campo), valor, n, d);
}

QString GeradorSintegra::Zeros(const char *campo, const kv::Decimal &valor, int n) const
{
    return CampoZerosNoLeiaute(m_local, QString::fromUtf8(campo), valor, n);
}

QString GeradorSintegra::Digitos(const char *campo, const QString &texto, int n) const
{
    return CampoDigitosNoLeiaute(m_local, QString::fromUtf8(campo), texto, n);
}

QString GeradorSintegra::TextoInteiro(const char *campo, const QString &texto, int n) const
{
    return CampoTextoNoLeiaute(m_local, QString::fromUtf8(campo), texto, n);
}

// Identifies an invoice in m_local by its number and series.
QString GeradorSintegra::Documento(const Nota &n)
{
    return DocumentoNotaFiscal(n.numero, n.serie);
}

void GeradorSintegra::Registro10()
{
    // One line is written per matching row; with a single partner row for the company, exactly one
    // record 10 is written.
    auto q = AbreConsulta(QStringLiteral("select parcnpjcpf,parierg,pardes,mundes,munufsigla,parfax from par "
                                         "join mun on parcod=:0 and parmuncod=muncod"),
                          m_o.empresa);
    for (; !q->Eof(); q->Next()) {
        m_cnpjEmpresa = Txt(*q, "parcnpjcpf");
        m_ufEmpresa = Txt(*q, "munufsigla");
        // Options 0 to 2 become codes 1 to 3, and option 3 becomes 5. For example, finalidade 1
        // writes 2.
        const int finalidade = m_o.finalidade <= 2 ? m_o.finalidade + 1 : 5;
        m_local = LocalCampo{QStringLiteral("10"), QStringLiteral("empresa")};
        Grava(QString(), QStringLiteral("10") + TextoInteiro("CNPJ", m_cnpjEmpresa, 14)
                             + Digitos("Inscrição Estadual", Txt(*q, "parierg"), 14)
                             + CampoTexto(Txt(*q, "pardes"), 35) + CampoTexto(Txt(*q, "mundes"), 30)
                             + TextoInteiro("UF", m_ufEmpresa, 2) + Digitos("Fax", Txt(*q, "parfax"), 10)
                             + CampoData(m_inicio.date()) + CampoData(m_fim.date())
                             + CampoZeros(m_o.convenio + 1, 1) + CampoZeros(m_o.natureza + 1, 1)
                             + CampoZeros(finalidade, 1));
    }
}

// The number field is always 00001 and the complement is blank, whatever the address holds.
void GeradorSintegra::Registro11()
{
    auto q = AbreConsulta(QStringLiteral("select parrua,parbai,parcep,empcontdes,empconttel from par "
                                         "join emp on parcod=:0 and empparcod=parcod"),
                          m_o.empresa);
    m_local = LocalCampo{QStringLiteral("11"), QStringLiteral("empresa")};
    for (; !q->Eof(); q->Next())
        Grava(QString(), QStringLiteral("11") + CampoTexto(Txt(*q, "parrua"), 34) + QStringLiteral("00001")
                             + CampoTexto(QString(), 22) + CampoTexto(Txt(*q, "parbai"), 15)
                             + Digitos("CEP", Txt(*q, "parcep"), 8) + CampoTexto(Txt(*q, "empcontdes"), 28)
                             + Digitos("Telefone", Txt(*q, "empconttel"), 12));
}

// The invoices of one direction: parameters species, start, end, company.
QString GeradorSintegra::ConsultaNotas(bool saida, const QString &colunas, const QString &condicao,
                                       const QString &ordem) const
{
    // Exits are dated by the configured column, entries by their registration time. The same
    // expression is aliased nfdata for LeNota and used for the period filter.
    const QString data = saida ? m_colunaSaida : QStringLiteral("nfcadhorario");
    // Operation types AJ and CF are never included, and opnfnat picks entries (E) or exits (S) by
    // the direction asked for.
    return QStringLiteral("select ") + colunas + QStringLiteral(",") + data
        + QStringLiteral(" as nfdata from opnf join nf on opnfesp = :0 and (opnftopnfcod not in ('AJ','CF')) and ")
        + condicao + QStringLiteral(" and opnfnat='") + (saida ? QLatin1Char('S') : QLatin1Char('E'))
        + QStringLiteral("' and opnfcod = nfopnfcod and (") + data
        + QStringLiteral(" between :1 and :2) and nfempparcod=:3 join par on parcod = nfparcod "
                         "join mun on parmuncod=muncod join ")
        + SubconsultaUfParceiro(QStringLiteral("munufsiglaent")) + QStringLiteral(" as m on m.cliparcod=nfparcod ")
        + m_condicaoExtra + QStringLiteral("order by ") + ordem;
}

// Fills the invoice's partner UF and cancelled flag; false when the scope
// leaves the invoice out.
bool GeradorSintegra::LeNota(TQuery &q, bool saida, Nota *n)
{
    // The statement must select every column read here; both callers include nfsta, opnforigem and
    // the two UF columns for this reason.
    n->nfcod = q.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    n->nfparcod = q.FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    n->serie = Txt(q, "nfserie");
    n->numero = Txt(q, "nfnum");
    n->cnpj = Txt(q, "parcnpjcpf");
    n->topnf = Txt(q, "opnftopnfcod");
    n->nat = saida ? QStringLiteral("S") : QStringLiteral("E");
    n->data = DataHora(q, "nfdata");
    n->vlIcmsSt = Dec(q, "nfvlicmsst");
    // Foreign-origin operations report UF EX. AC operations, and companies that do not bill at the
    // registered address, take the UF from the entry subquery; all others take the municipality's
    // UF.
    if (Txt(q, "opnforigem") == QLatin1String("E"))
        n->uf = QStringLiteral("EX");
    else if (n->topnf == QLatin1String("AC") || !m_enderecoCadastro)
        n->uf = Txt(q, "munufsiglaent");
    else
        n->uf = Txt(q, "munufsigla");
    n->cancelada = Txt(q, "nfsta") == QLatin1String("EX") ? QLatin1Char('S') : QLatin1Char('N');
    // Natureza 0 keeps only invoices from another UF with ICMS ST above zero; 1 keeps every
    // invoice from another UF; any other value keeps all. For example, an in-state invoice is
    // dropped under both 0 and 1.
    switch (m_o.natureza) {
    case 0:
        return n->uf != m_ufEmpresa && n->vlIcmsSt > kv::Decimal(0);
    case 1:
        return n->uf != m_ufEmpresa;
    default:
        return true;
    }
}

// Fields 1 to 10 of records 50 and 53.
QString GeradorSintegra::CabecalhoNota(const QString &tipo, const Nota &n, int cfop) const
{
    // A registration that is empty once reduced to digits is written as ISENTO.
    QString ie = SoDigitos(InscricaoSintegra(n.topnf, n.nfparcod));
    if (ie.isEmpty())
        ie = QStringLiteral("ISENTO");
    // Exits and DC entries count as the company's own documents (P); every other entry counts as a
    // third party's (T).
    const bool proprio = n.nat == QLatin1String("S") || n.topnf == QLatin1String("DC");
    return tipo + Digitos("CNPJ", n.cnpj, 14) + TextoInteiro("Inscrição Estadual", ie, 14) + CampoData(n.data.date())
        + TextoInteiro("UF", n.uf, 2) + Digitos("Modelo", m_o.modeloNF, 2) + TextoInteiro("Série", n.serie, 3)
        + CampoDireita(CampoDigitos(n.numero, 6), 6)
        + Zeros("CFOP", cfop, 4) + (proprio ? QLatin1Char('P') : QLatin1Char('T'));
}

namespace {

// One summary line of an invoice, keyed by CFOP (and rate for record 50).
struct Resumo {
    int cfop = 0;
    kv::Decimal aliquota;
    // The five totals follow record 50's order: total, ICMS base, ICMS, exempt, other. Record 53
    // uses only the first three: ST base, retained ICMS and expenses.
    kv::Decimal v[5];
};

} // namespace

// Writes records 50 or 53 for one direction. Each invoice that LeNota accepts gets one line per
// summary key, built from its items.
void GeradorSintegra::ResumoNotas(bool saida, bool st)
{
    const QString tipo = st ? QStringLiteral("53") : QStringLiteral("50");
    const QString colunas = QStringLiteral("nfserie,nfnum,nfcod,nfparcod,nfempparcod,nfcadhorario,nfdtemi,nfvlicmsst,"
                                           "parcnpjcpf,munufsigla,munufsiglaent,nfsta,opnfnat,opnftopnfcod,opnforigem");
    // Record 53 takes only invoices with an ST value; invoices with status XX are excluded in both
    // records.
    const QString condicao = st ? QStringLiteral("nfsta<>'XX' and nfvlicmsst>0") : QStringLiteral("nfsta<>'XX'");
    const QString resto = QStringLiteral("nfnum,nfserie,nfparcod,nfempparcod");
    // Exits are ordered by the configured date column and ST exits first by issue date, so the
    // file follows the same order from run to run.
    QString ordem = saida ? m_colunaSaida + QLatin1Char(',') + resto : QStringLiteral("nfcadhorario,") + resto;
    if (st && saida)
        ordem.prepend(QStringLiteral("nfdtemi,"));
    auto q = AbreConsulta(ConsultaNotas(saida, colunas, condicao, ordem),
                          QVariantList{m_o.especie, m_inicio, m_fim, m_o.empresa});
    const QString itens = st ? QStringLiteral("select nficfopcod,nfibcicmsst,nfivlicmsst,nfivldesprat,nfivlfrete,"
                                              "nfivlseguro from nfi where nfinfcod = :0 and nfivlicmsst>0")
                             : QStringLiteral("select nficfopcod,nfivl,nfivlipi,nfibcicms,nfivlicms,nfivlisento,"
                                              "nfivldesprat,nfivldespnrat,nfivldesc,nfivlicmsst,nfivloutros,"
                                              "nfialiqicms,nfivlfrete,nfivlseguro from nfi where nfinfcod =:0");
    for (; !q->Eof(); q->Next()) {
        Nota n;
        if (!LeNota(*q, saida, &n))
            continue;
        // A new key goes in front: lines come out in reverse order of the
        // first appearance of their key.
        std::vector<Resumo> resumo;
        auto i = AbreConsulta(itens, n.nfcod);
        for (; !i->Eof(); i->Next()) {
            const int cfop = i->FieldByName(QStringLiteral("nficfopcod"))->AsInteger();
            kv::Decimal soma[5];
            kv::Decimal aliquota;
            const kv::Decimal frete = Dec(*i, "nfivlfrete"), seguro = Dec(*i, "nfivlseguro");
            // Accessory expenses count only on exits; entries add only freight and insurance.
            const kv::Decimal despesa = saida ? Dec(*i, "nfivldesprat") : kv::Decimal(0);
            if (st) {
                soma[0] = Dec(*i, "nfibcicmsst");
                soma[1] = Dec(*i, "nfivlicmsst");
                soma[2] = despesa + frete + seguro;
            } else {
                aliquota = Dec(*i, "nfialiqicms");
                // The additions go into both the total and other. For example, item 100, IPI 10,
                // freight 5 and discount 3 give a total of 112 and other equal to nfivloutros plus
                // 15.
                const kv::Decimal acrescimos = despesa + Dec(*i, "nfivlipi") + Dec(*i, "nfivlicmsst") + frete + seguro;
                soma[0] = Dec(*i, "nfivl") + acrescimos - Dec(*i, "nfivldesc");
                // Exit ICMS bases are rounded half-even to 2 places per item before summing; entry
                // bases are summed as stored.
                soma[1] = saida ? Dec(*i, "nfibcicms").round(2, kv::Rounding::HalfEven) : Dec(*i, "nfibcicms");
                soma[2] = Dec(*i, "nfivlicms");
                soma[3] = Dec(*i, "nfivlisento");
                soma[4] = Dec(*i, "nfivloutros") + acrescimos;
            }
            // Record 50 is keyed by CFOP and rate, record 53 by CFOP only. Two items under CFOP
            // 5102 at rates 18 and 12 give two 50 lines but one 53 line.
            auto it = std::find_if(resumo.begin(), resumo.end(),
                                   [&](const Resumo &r) { return r.cfop == cfop && (st || r.aliquota == aliquota); });
            if (it == resumo.end()) {
                resumo.insert(resumo.begin(), Resumo{cfop, aliquota, {}});
                it = resumo.begin();
            }
            for (int k = 0; k < 5; ++k)
                it->v[k] += soma[k];
        }
        // Every line of this invoice is reported under its number and series.
        m_local = LocalCampo{tipo, Documento(n)};
        for (const Resumo &r : resumo) {
            QString linha = CabecalhoNota(tipo, n, r.cfop);
            if (st) {
                linha += Valor("Base de Cálculo do ICMS Substituição Tributária", r.v[0], 13, 2)
                    + Valor("ICMS Retido", r.v[1], 13, 2) + Valor("Despesas Acessórias", r.v[2], 13, 2)
                    + n.cancelada + CampoTexto(QString(), 30);
            } else {
                static const char *const campos[5] = {"Valor Total", "Base de Cálculo do ICMS", "Valor do ICMS",
                                                      "Isenta ou Não Tributada", "Outras"};
                for (int k = 0; k < 5; ++k)
                    linha += Valor(campos[k], r.v[k], 13, 2);
                // The rate takes 4 digits with 2 decimals, and the cancelled flag closes the line.
                linha += Valor("Alíquota", r.aliquota, 4, 2) + n.cancelada;
            }
            Grava(tipo, linha);
        }
    }
}

// Nat 0 writes entries only, 1 exits only, and any other value both, with entries first.
void GeradorSintegra::Registros50()
{
    if (m_o.nat != 1)
        ResumoNotas(false, false);
    if (m_o.nat != 0)
        ResumoNotas(true, false);
}

// Same direction choice as record 50, with ST summaries.
void GeradorSintegra::Registros53()
{
    if (m_o.nat != 1)
        ResumoNotas(false, true);
    if (m_o.nat != 0)
        ResumoNotas(true, true);
}

void GeradorSintegra::ItensNotas(bool saida)
{
    // The variant applies only to exits, and only when cnpjVariante54 is set and equals the
    // company's CNPJ. Item values are then rounded half-even, and the discount field becomes
    // twelve zeros.
    const bool variante = saida && !m_o.cnpjVariante54.isEmpty() && m_cnpjEmpresa == m_o.cnpjVariante54;
    auto q = AbreConsulta(
        ConsultaNotas(saida,
                      QStringLiteral("nfserie,nfnum,nfcod,nfparcod,nfempparcod,nfvlicmsst,munufsigla,munufsiglaent,"
                                     "parcnpjcpf,nfsta,opnftopnfcod,opnforigem"),
                      QStringLiteral("(nfsta not in ('EX','XX'))"),
                      QStringLiteral("parcnpjcpf,nfserie,nfnum,nfparcod,nfempparcod")),
        QVariantList{m_o.especie, m_inicio, m_fim, m_o.empresa});
    for (; !q->Eof(); q->Next()) {
        Nota n;
        if (!LeNota(*q, saida, &n))
            continue;
        auto i = AbreConsulta(QStringLiteral("select nfiprocod,nfiuvecod,nfiqtde,nficfopcod,nficstcod,nfivl,nfibcicms,"
                                             "nfibcicmsst,nfivldesprat,nfivldespnrat,nfivldesc,nfivlipi,nfivlicmsst,"
                                             "nfivloutros,nfialiqicms,nfivlfrete,nfivlseguro from nfi "
                                             "where nfinfcod = :0"),
                              n.nfcod);
        // Item numbers restart at 1 for each invoice and advance once per nfi row read.
        int item = 1;
        m_local = LocalCampo{QStringLiteral("54"), Documento(n)};
        for (; !i->Eof(); i->Next(), ++item) {
            // The product value adds freight and insurance: 50.00 with freight 2.50 gives 52.50.
            const kv::Decimal acrescimos = Dec(*i, "nfivlfrete") + Dec(*i, "nfivlseguro");
            const kv::Decimal valor =
                (variante ? Dec(*i, "nfivl").round(2, kv::Rounding::HalfEven) : Dec(*i, "nfivl")) + acrescimos;
            Grava(QStringLiteral("54"),
                  QStringLiteral("54") + Digitos("CNPJ", n.cnpj, 14) + Digitos("Modelo", m_o.modeloNF, 2)
                      + TextoInteiro("Série", n.serie, 3) + CampoDireita(CampoDigitos(n.numero, 6), 6)
                      + Zeros("CFOP", i->FieldByName(QStringLiteral("nficfopcod"))->AsInteger(), 4)
                      + TextoInteiro("CST", Txt(*i, "nficstcod"), 3) + Zeros("Número do Item", item, 3)
                      + TextoInteiro("Código do Produto", Txt(*i, "nfiprocod"), 14)
                      + Valor("Quantidade", Dec(*i, "nfiqtde"), 11, 3)
                      + Valor("Valor do Produto", valor, 12, 2)
                      + (variante ? QString(12, QLatin1Char('0'))
                                  : Valor("Valor do Desconto / Despesa Acessória", Dec(*i, "nfivldesc"), 12, 2))
                      + Valor("Base de Cálculo do ICMS", Dec(*i, "nfibcicms"), 12, 2)
                      + Valor("Base de Cálculo do ICMS Substituição Tributária", Dec(*i, "nfibcicmsst"), 12, 2)
                      + Valor("Valor do IPI", Dec(*i, "nfivlipi"), 12, 2)
                      + Valor("Alíquota do ICMS", Dec(*i, "nfialiqicms"), 4, 2));
        }
    }
}

// Same direction choice as record 50, with one line per invoice item.
void GeradorSintegra::Registros54()
{
    if (m_o.nat != 1)
        ItensNotas(false);
    if (m_o.nat != 0)
        ItensNotas(true);
}

void GeradorSintegra::Registros60()
{
    // Record 60 is written only when exits are included and natureza is 2.
    if (m_o.nat == 0 || m_o.natureza != 2)
        return;
    const QString tipo = QStringLiteral("60");
    auto m = AbreConsulta(QStringLiteral("select * from sint60m where cast(sint60m_dtemi as date) between :0 and :1 "
                                         "order by sint60m_numserie,sint60m_dtemi,sint60m_numordem,"
                                         "sint60m_contadorz,sint60m_id"),
                          QVariantList{m_inicio.date(), m_fim.date()});
    // Type, subtype, date and serial number, the same in the four subtypes.
    auto inicio = [this](TQuery &q, const QString &p) {
        // p is the table's column prefix; for example, sint60a_ reads sint60a_tip, sint60a_subtip,
        // sint60a_dtemi and sint60a_numserie.
        return q.FieldByName(p + QStringLiteral("tip"))->AsString() + q.FieldByName(p + QStringLiteral("subtip"))->AsString()
            + CampoData(q.FieldByName(p + QStringLiteral("dtemi"))->AsDate())
            + TextoInteiro("Número de Série", q.FieldByName(p + QStringLiteral("numserie"))->AsString(), 20);
    };
    // Detail rows must match the master's file id, serial number and day. The tabela name is
    // inserted into the statement text, so only the fixed names below are passed.
    auto detalhe = [&](const QString &tabela, TQuery &mestre) {
        return AbreConsulta(QStringLiteral("select * from %1 where %1_arqid=:0 and %1_numserie=:1 and "
                                           "cast(%1_dtemi as date) = :2 order by %1_numserie,%1_dtemi,%1_staliq,%1_id")
                                .arg(tabela),
                            QVariantList{mestre.FieldByName(QStringLiteral("sint60m_arqid"))->AsInteger(),
                                         Txt(mestre, "sint60m_numserie"),
                                         mestre.FieldByName(QStringLiteral("sint60m_dtemi"))->AsDate()});
    };
    // The situation of a totaliser (60A), a product (60D) or an item (60I):
    // the printer's letter code (F, I, N, CANC, DESC, ISS...) as imported; a
    // row stored without it falls back on its flags; only a rate is written
    // as one.
    auto situacao = [this](const QString &codigo, const QString &excluido, const QString &isento,
                           const kv::Decimal &aliquota) {
        if (!codigo.trimmed().isEmpty())
            return CampoTexto(codigo.trimmed(), 4);
        if (excluido == QLatin1String("S"))
            return QStringLiteral("CANC");
        if (isento.trimmed() == QLatin1String("S"))
            return QStringLiteral("I   ");
        return Valor("Situação Tributária / Alíquota", aliquota, 4, 2);
    };
    // Each master line is followed by its 60A, then 60D, then 60I lines, so the details always sit
    // under their own equipment and day.
    for (; !m->Eof(); m->Next()) {
        const QString pm = QStringLiteral("sint60m_");
        // m_local names the equipment by its trimmed serial number for every line of this group.
        m_local = LocalCampo{QStringLiteral("60"), QStringLiteral("equipamento ") + Txt(*m, "sint60m_numserie").trimmed()};
        Grava(tipo, inicio(*m, pm) + Zeros("Número de Ordem do Equipamento", Dec(*m, "sint60m_numordem"), 3)
                        + CampoTexto(Txt(*m, "sint60m_modelodocfiscal"), 2)
                        + Zeros("Número do Contador de Ordem de Operação no Início do Dia", Dec(*m, "sint60m_contadoridia"), 6)
                        + Zeros("Número do Contador de Ordem de Operação no Final do Dia", Dec(*m, "sint60m_contadorfdia"), 6)
                        + Zeros("Número do Contador de Redução Z", Dec(*m, "sint60m_contadorz"), 6)
                        + Zeros("Contador de Reinício de Operação", Dec(*m, "sint60m_contadorreinicio"), 3)
                        + Valor("Valor da Venda Bruta", Dec(*m, "sint60m_valorvendabruta"), 16, 2)
                        + Valor("Valor do Totalizador Geral", Dec(*m, "sint60m_totalgeral"), 16, 2)
                        + CampoTexto(QString(), 37));
        auto a = detalhe(QStringLiteral("sint60a"), *m);
        for (; !a->Eof(); a->Next())
            Grava(tipo, inicio(*a, QStringLiteral("sint60a_"))
                            + situacao(Txt(*a, "sint60a_codtot"), Txt(*a, "sint60a_excluido"),
                                       Txt(*a, "sint60a_isento"), Dec(*a, "sint60a_staliq"))
                            + Valor("Valor Acumulado no Totalizador Parcial", Dec(*a, "sint60a_totalparcial"), 12, 2)
                            + CampoTexto(QString(), 79));
        auto d = detalhe(QStringLiteral("sint60d"), *m);
        for (; !d->Eof(); d->Next())
            Grava(tipo, inicio(*d, QStringLiteral("sint60d_")) + TextoInteiro("Código do Produto", Txt(*d, "sint60d_codpro"), 14)
                            + Valor("Quantidade", Dec(*d, "sint60d_qtde"), 13, 3)
                            + Valor("Valor Acumulado", Dec(*d, "sint60d_valor"), 16, 2)
                            + Valor("Base de Cálculo do ICMS", Dec(*d, "sint60d_bcicms"), 16, 2)
                            + situacao(Txt(*d, "sint60d_codtot"), QString(), QString(), Dec(*d, "sint60d_staliq"))
                            + Valor("Valor do ICMS", Dec(*d, "sint60d_vicms"), 13, 2) + CampoTexto(QString(), 19));
        auto it = detalhe(QStringLiteral("sint60i"), *m);
        for (; !it->Eof(); it->Next())
            Grava(tipo, inicio(*it, QStringLiteral("sint60i_")) + CampoTexto(Txt(*it, "sint60i_modelodocfiscal"), 2)
                            + Zeros("Número de Ordem do Documento", Dec(*it, "sint60i_numordem"), 6)
                            + Zeros("Número do Item", Dec(*it, "sint60i_numitem"), 3)
                            + TextoInteiro("Código do Produto", Txt(*it, "sint60i_codpro"), 14)
                            + Valor("Quantidade", Dec(*it, "sint60i_qtde"), 13, 3)
                            + Valor("Valor Unitário", Dec(*it, "sint60i_valor"), 13, 2)
                            + Valor("Base de Cálculo do ICMS", Dec(*it, "sint60i_bcicms"), 12, 2)
                            + situacao(Txt(*it, "sint60i_codtot"), Txt(*it, "sint60i_excluido"), QString(),
                                       Dec(*it, "sint60i_staliq"))
                            + Valor("Valor do ICMS", Dec(*it, "sint60i_vicms"), 12, 2) + CampoTexto(QString(), 16));
    }
}

void GeradorSintegra::Registros70()
{
    QString sql = QStringLiteral(
        "select parcod,parcnpjcpf,cfrete_dlan,munufsigla,cfrete_modelo,cfrete_serie,cfrete_subserie,"
        "cfrete_conhecimento,cfrete_cfop,cfrete_comp_totalserv,cfrete_comp_bcicms,cfrete_comp_vicms,"
        "cfrete_comp_isento,cfrete_comp_outros,cfrete_situacao,"
        // The bills keep the payer in their screen's coding ('0' CIF, '1' FOB,
        // '2' other); the record's is '1' CIF, '2' FOB, '0' other.
        "case cfrete_frete when '0' then '1' when '1' then '2' else '0' end as cfrete_frete "
        "from cfrete join par on "
        "(cfrete_dlan between :0 and :1) and cfrete_empparcod=:2 and cfrete_fornecedor_cod=parcod "
        "join mun on parmuncod=muncod ");
    QVariantList p{m_inicio, m_fim, m_o.empresa};
    // Unless natureza is 2, freight bills whose partner is in the company's own UF are left out.
    // The :3 parameter is appended only in that case.
    if (m_o.natureza != 2) {
        sql += QStringLiteral("and munufsigla<>:3 ");
        p << m_ufEmpresa;
    }
    // Nat 0 keeps only bills with an entry CFOP and nat 1 only those with an exit CFOP; nat 2
    // skips the join and keeps all.
    if (m_o.nat != 2)
        sql += QStringLiteral("join cfop on cast(cfrete_cfop as integer)=cfopcod and cfopnat='%1' ")
                   .arg(m_o.nat == 0 ? QLatin1Char('E') : QLatin1Char('S'));
    sql += QStringLiteral("order by cfrete_dlan, cfrete_demi, cfrete_conhecimento");
    auto q = AbreConsulta(sql, p);
    for (; !q->Eof(); q->Next()) {
        // A model that does not parse as a number is written as zero.
        kv::Decimal modelo;
        if (!kv::Decimal::tryParse(Txt(*q, "cfrete_modelo").trimmed(), &modelo))
            modelo = kv::Decimal(0);
        // Freight bills are identified in m_local by number and series, trimmed.
        m_local = LocalCampo{QStringLiteral("70"), QStringLiteral("conhecimento %1 série %2")
                                                        .arg(Txt(*q, "cfrete_conhecimento").trimmed(),
                                                             Txt(*q, "cfrete_serie").trimmed())};
        Grava(QStringLiteral("70"),
              QStringLiteral("70") + Digitos("CNPJ", Txt(*q, "parcnpjcpf"), 14)
                  + TextoInteiro("Inscrição Estadual",
                                 SoDigitos(InscricaoSintegra(QStringLiteral("CF"),
                                                             q->FieldByName(QStringLiteral("parcod"))->AsInteger())),
                                 14)
                  + CampoData(q->FieldByName(QStringLiteral("cfrete_dlan"))->AsDate())
                  + TextoInteiro("UF", Txt(*q, "munufsigla"), 2) + Zeros("Modelo", modelo, 2)
                  + TextoInteiro("Série", Txt(*q, "cfrete_serie"), 1)
                  + TextoInteiro("Subsérie", Txt(*q, "cfrete_subserie"), 2)
                  + Zeros("Número", Dec(*q, "cfrete_conhecimento"), 6) + Digitos("CFOP", Txt(*q, "cfrete_cfop"), 4)
                  + Valor("Valor Total do Documento Fiscal", Dec(*q, "cfrete_comp_totalserv"), 13, 2)
                  + Valor("Base de Cálculo do ICMS", Dec(*q, "cfrete_comp_bcicms"), 14, 2)
                  + Valor("Valor do ICMS", Dec(*q, "cfrete_comp_vicms"), 14, 2)
                  + Valor("Isenta ou Não Tributada", Dec(*q, "cfrete_comp_isento"), 14, 2)
                  + Valor("Outras", Dec(*q, "cfrete_comp_outros"), 14, 2)
                  + TextoInteiro("Modalidade do Frete", Txt(*q, "cfrete_frete"), 1)
                  + TextoInteiro("Situação", Txt(*q, "cfrete_situacao"), 1));
    }
}

void GeradorSintegra::Registros74()
{
    // Nothing is written unless the inventory is being sent. Lines keep the order m_inventario was
    // given in, and those with quantity zero or below are skipped.
    if (!m_o.enviarInventario)
        return;
    for (const LinhaInventario &l : m_inventario) {
        if (!(l.qtde > kv::Decimal(0)))
            continue;
        m_local = LocalCampo{QStringLiteral("74"), QStringLiteral("produto %1").arg(l.procod)};
        // The date is the inventory's own, not the period's. A fixed 1, fourteen zeros and
        // fourteen blanks fill the places between the value and the UF in every line.
        Grava(QStringLiteral("74"), QStringLiteral("74") + CampoData(m_o.dataInventario)
                                        + CampoTexto(SoDigitos(QString::number(l.procod)), 14)
                                        + Valor("Quantidade", l.qtde, 13, 3)
                                        + Valor("Valor do Produto", l.VlItem(), 13, 2) + QLatin1Char('1')
                                        + QString(14, QLatin1Char('0')) + QString(14, QLatin1Char(' '))
                                        + TextoInteiro("UF", l.munufsigla, 2) + CampoTexto(QString(), 45));
    }
}

void GeradorSintegra::Registros75()
{
    struct Produto {
        QString codigo, descricao, unidade, ncm;
        kv::Decimal aliquota, reducao, baseSt;
    };
    // Looked up by code, so the first row of a product wins at the cost of
    // one hash probe, however long the list grows.
    std::vector<Produto> lista;
    QSet<QString> vistos;
    // The first product with a given code is kept and later ones are dropped, so the order of the
    // queries below decides which description and rates win.
    auto adiciona = [&](Produto p) {
        if (vistos.contains(p.codigo))
            return;
        vistos.insert(p.codigo);
        lista.push_back(std::move(p));
    };
    auto daConsulta = [&](TQuery &q) {
        for (; !q.Eof(); q.Next())
            adiciona(Produto{Txt(q, "procod"), Txt(q, "descricao"), Txt(q, "uveun"), Txt(q, "proncm"),
                             Dec(q, "gtaliqicms"), Dec(q, "gtpercredbc"), Dec(q, "nfibcicmsst")});
    };
    // Builds the joins shared by the entry and exit product queries, with the same date choice and
    // exclusions as ConsultaNotas. m_condicaoExtra is appended last.
    auto juncoes = [&](bool saida) {
        const QString data = saida ? m_colunaSaida : QStringLiteral("nfcadhorario");
        return QStringLiteral("from opnf join nf on opnfesp = :0 and (opnftopnfcod not in ('AJ','CF')) and "
                              "(nfsta not in ('EX','XX')) and opnfnat='")
            + (saida ? QLatin1Char('S') : QLatin1Char('E')) + QStringLiteral("' and opnfcod = nfopnfcod and (") + data
            + QStringLiteral(" between :1 and :2) and nfempparcod=:3 "
                             "join nfi on nfinfcod = nfcod "
                             "join est on estprocod = nfiprocod and estempparcod=nfempparcod "
                             "join pro on procod=nfiprocod "
                             "join uve on uveprocod=nfiprocod and uvecod=nfiuvecod "
                             "join marcas on marcascod=promarcascod "
                             "join trib on tribncm = proncm and tribufdest = tribuforig "
                             "join regtrib on regtribcod = tribregtribcod "
                             "join emp on empregtribcod = regtribcod and empparcod = nfempparcod "
                             "join gt on gtcod = tribgtcod ")
            + m_condicaoExtra;
    };
    const QString grupo = QStringLiteral("group by procod,uvecod,marcasdes,proref,proncm,uveun,uvemult,nfibcicmsst,"
                                         "gtcstcod,gtaliqicms,gtpercredbc");
    const QString colunas = QStringLiteral("select procod,uvecod,prodes as descricao,proref,uveun,uvemult,nfibcicmsst,"
                                           "gtcstcod,gtaliqicms,gtpercredbc,proncm ");
    // The statement gives no order of its own; the one here keeps the file
    // the same from run to run.
    const QString ordem = QStringLiteral(" order by 1,2,3,4,5,6,7,8,9,10,11");
    const QVariantList periodo{m_o.especie, m_inicio, m_fim, m_o.empresa};
    if (m_o.nat != 1) {
        QString sql = colunas + juncoes(false) + grupo;
        QVariantList p = periodo;
        // The snapshot is looked up only when the inventory is sent. The union then adds stocked
        // products with no entry in the period, each with an ST base of 0.
        const int snapshot = m_o.enviarInventario ? SnapshotInventario(m_o.empresa, m_o.dataInventario) : 0;
        if (m_o.enviarInventario) {
            sql = QStringLiteral("select * from (") + sql
                + QStringLiteral(" union select procod,uvecod,prodes,proref,uveun,uvemult,0,gtcstcod,gtaliqicms,"
                                 "gtpercredbc,proncm from estfech join estfechi on estfechiestfechcod=estfechcod "
                                 "join pro on procod=estfechiprocod join uve on uveprocod=procod and uvetipo='P' "
                                 "join trib on tribncm = proncm and tribufdest = tribuforig "
                                 "join regtrib on regtribcod = tribregtribcod "
                                 "join emp on empregtribcod = regtribcod and empparcod = :4 "
                                 "join gt on gtcod = tribgtcod "
                                 "where estfechcod = :5 and round(estfechiqtde,1) > 0 and procod not in "
                                 "(select procod ")
                + juncoes(false) + QStringLiteral(" group by procod)) as produtos");
            // The company and snapshot fill :4 and :5, after the four period values that :0 to :3
            // use.
            p << m_o.empresa << snapshot << periodo;
        }
        auto q = AbreConsulta(sql + ordem, p);
        daConsulta(*q);
    }
    if (m_o.nat != 0) {
        // Exit products are read after entry products, so a code already seen among the entries
        // keeps its entry row.
        auto q = AbreConsulta(colunas + juncoes(true) + grupo + ordem, periodo);
        daConsulta(*q);
        // Under natureza 2, products recorded in sint75 for exactly this period are added last.
        if (m_o.natureza == 2) {
            auto s = AbreConsulta(QStringLiteral("select sint75.*,proncm from sint75 join pro on "
                                                 "cast(sint75_codpro as integer) = procod "
                                                 "where cast(sint75_dti as date)=:0 and cast(sint75_dtf as date)=:1 "
                                                 "order by sint75_dti,sint75_dtf,sint75_id,sint75_codpro"),
                                  QVariantList{m_inicio.date(), m_fim.date()});
            for (; !s->Eof(); s->Next())
                adiciona(Produto{Txt(*s, "sint75_codpro"), Txt(*s, "sint75_desc"), Txt(*s, "sint75_un"),
                                 Txt(*s, "proncm"), Dec(*s, "sint75_aliqicms"), Dec(*s, "sint75_percredbcicms"),
                                 Dec(*s, "sint75_bcicmsst")});
        }
    }
    // A new product went in front of the list: the newest first.
    for (auto p = lista.rbegin(); p != lista.rend(); ++p) {
        // The list is written backwards, so the products seen first come out last. Entry products
        // are read before exit products, so the exit products are written first.
        m_local = LocalCampo{QStringLiteral("75"), QStringLiteral("produto ") + p->codigo.trimmed()};
        Grava(QStringLiteral("75"), QStringLiteral("75") + CampoData(m_inicio.date()) + CampoData(m_fim.date())
                                        + TextoInteiro("Código do Produto", p->codigo, 14)
                                        + TextoInteiro("Código NCM", p->ncm, 8) + CampoTexto(p->descricao, 53)
                                        + TextoInteiro("Unidade", p->unidade, 6)
                                        + QStringLiteral("00000") + Valor("Alíquota do ICMS", p->aliquota, 4, 2)
                                        + Valor("Redução da Base de Cálculo do ICMS", p->reducao, 5, 2)
                                        + Valor("Base de Cálculo do ICMS de Substituição Tributária", p->baseSt, 13, 2));
    }
}

void GeradorSintegra::Registro90()
{
    const QVariantList v =
        RetornaValor(QStringLiteral("Select parcnpjcpf,parierg from par where parcod=:0"), m_o.empresa).toList();
    // ISENTO is kept as text; any other registration is reduced to digits.
    const QString ierg = v.value(1).toString();
    m_local = LocalCampo{QStringLiteral("90"), QStringLiteral("empresa")};
    QString linha = QStringLiteral("90") + TextoInteiro("CNPJ", SoDigitos(v.value(0).toString()), 14)
        + TextoInteiro("Inscrição Estadual", ierg == QLatin1String("ISENTO") ? ierg : SoDigitos(ierg), 14);
    // The total starts at 3 for records 10, 11 and this 90 line, which Grava does not count. For
    // example, 5 lines of 50 and 2 of 75 give 10.
    int total = 3;
    for (const char *tipo : {"50", "51", "53", "54", "60", "70", "74", "75"}) {
        const int n = m_contadores.value(QLatin1String(tipo));
        total += n;
        linha += QLatin1String(tipo) + Zeros("Total de Registros", n, 8);
    }
    // The grand total, five blanks and a final 1 close the single record 90 line.
    linha += QStringLiteral("99") + Zeros("Total Geral", total, 8) + QString(5, QLatin1Char(' ')) + QLatin1Char('1');
    Grava(QString(), linha);
}

} // namespace kv::fiscal
