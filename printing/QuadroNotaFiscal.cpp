/*
 * Prints invoices to dot-matrix printers or to a desktop text file from a table of layout rows,
 * one per code. montaQuadros builds the rows once and a function-local static keeps them. Each row
 * gives the file name, margin, printer set-up bytes, recording moment, advance between invoices,
 * count message and the page object that draws one invoice. ImprimeNFLayout builds a
 * TrabalhoNotaFiscal for the row, and its Executa hands each invoice of the statement to the page
 * object, which writes through the job's line methods and CarregaNota's three queries.
 * RegistraLayoutsNotaFiscal and the ImprimeNFLayoutN functions reach a row by its code.
 */
#include "printing/QuadroNotaFiscal.h"

#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/LayoutNFTexto.h"
#include "printing/LayoutsNFPedido.h"
#include "printing/LayoutsNFPaginados.h"
#include "printing/RegistroImpressao.h"

#include <QDir>

#include <algorithm>

namespace kv {

// Unity builds put several files in one translation unit: this file's
// helpers keep to a namespace of their own.
namespace quadronf {

// The customer of an invoice: its delivery address when the partner is a
// customer; else its own address, taxpayer 'S' and locality 0.
const char *const kCliente =
    "Select cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,clicepent,mundes,clifoneent,munufsigla,"
    "clicontricms,cliloccod From par join (select cliparcod,cliruaent,clibaient,clicepent,mundes,clifoneent,"
    "munufsigla,clicontricms,cliloccod from cli join mun on climuncodent=muncod union (select p.parcod,p.parrua,"
    "p.parbai,p.parcep,mundes,p.parfone,munufsigla,'S' as c,0 as l from par as p join mun on p.parmuncod=muncod join "
    "(select parcod from par except select cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on "
    "m.cliparcod=parcod where parcod = :0";

// The invoice's receivable instalments, the deleted ones left out.
const char *const kParcelas =
    "Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,tctdoc from cpr join cprpg on cprtipo='CRC' and cprdocnum = :0 "
    "and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3 and cprpgcprempparcod = cprempparcod and "
    "cprpgcprcod = cprcod and cprpgsta <> 'D' join tc on cprpgtccod=tccod order by cprpgcprcod,cprpgcod";

// The items, highest grouping code first, then by description. An item of
// quantity 0 has no unit value (null) instead of failing the statement.
const char *const kItens =
    "select nfipprocod,prodes,nfigtcst,nfipuveun,nfiqtde,(nfivt/nullif(nfiqtde,0)) as vun,nfivt,nfialiqicms,proref,"
    "nfippcod,nfigtcfopcod,gtlegenda,est_agrupamento,nfi_val_vendido,nfipuvessegcod from nfi join vw_produto on "
    "nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = procod and "
    "ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod Order by "
    "est_agrupamento desc, prodes";

// The rows' configuracao lists send these sequences in the order listed. ESCx0 states its length
// of 3 because its last byte is zero, and the one-argument QByteArray constructor would stop
// before that byte.
const QByteArray ESCx0("\x1bx\x00", 3);  // draft quality
const QByteArray ESCP("\x1bP");          // 10 characters per inch
const QByteArray ESCM("\x1bM");          // 12 characters per inch
const QByteArray ESCSI("\x1b\x0f");      // condensed
const QByteArray ESC0("\x1b\x30");       // 1/8-inch line spacing
const QByteArray ESC2("\x1b\x32");       // 1/6-inch line spacing
const QByteArray ESCO("\x1bO");          // no skip over the perforation
const QByteArray ESCDC2("\x1b\x12");     // condensed off
const QByteArray ESC9("\x1b\x39");       // paper-out detector on
const QByteArray ESCExc1("\x1b!\x01");   // elite by the master select
const QByteArray ESC3_15("\x1b\x33\x0f"); // 15/216-inch line spacing

// ESC C followed by one byte sets the form length in lines, so the count must fit in a byte. For
// example, 88 becomes the byte 0x58.
QByteArray comprimentoPagina(int linhas)
{
    return QByteArray("\x1b\x43") + static_cast<char>(linhas);
}

// Each code appears in exactly one row, and QuadroNotaFiscalDe returns the first match.
// RegistraLayoutsNotaFiscal registers the rows in this order.
QList<QuadroNotaFiscal> montaQuadros()
{
    using R = RegistroImpressaoNF;
    using A = AvancoNotaNF;
    using M = MensagemContagemNF;
    // Recording moment, as Executa uses it: AposSaida marks every invoice after the output closes.
    // PorNota, used only by layout 7, marks each invoice as it is printed. AposSaidaEmPorta marks
    // after closing, and only when the output is not the file.
    return {
        {2, QStringLiteral("Pedido.txt"), 8, {ESCx0, ESCP, ESCSI, ESC0}, R::AposSaida, A::SoPorta, M::Uma,
         &PaginaLayout2},
        {5, QStringLiteral("Pedido.txt"), 8, {ESCx0, ESCP, ESCSI, ESC0}, R::AposSaida, A::SoPorta, M::Uma,
         &PaginaLayout5},
        {3, QStringLiteral("Pedido.txt"), 8, {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(44)}, R::AposSaida,
         A::SoPorta, M::Uma, &PaginaLayout3},
        {7, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCM, ESCSI, ESC2, ESCO, comprimentoPagina(33)}, R::PorNota,
         A::ComFimDeLinha, M::Uma, &PaginaLayout7},
        {4, QStringLiteral("Pedido.txt"), 8, {ESCx0, ESCP, ESCSI, ESC0, comprimentoPagina(88)}, R::AposSaida,
         A::SoPorta, M::Uma, &PaginaLayout4},
        {13, QStringLiteral("Nota.txt"), 2, {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(88)},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout13},
        // Codes 15 and 43 share this row (the dispatcher sends 43 here).
        {15, QStringLiteral("Nota.txt"), 2, {ESCx0, ESCP, ESCSI, ESC0, comprimentoPagina(96)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout15},
        // Line spacing of 100/360 inch closes the set-up.
        {16, QStringLiteral("Nota.txt"), 2, {ESCx0, ESCP, ESCSI, ESC0, ESCO, QByteArray("\x1b+\x64")},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout16},
        // A paper advance of 6/216 inch closes the set-up.
        {25, QStringLiteral("Nota.txt"), 8,
         {ESCx0, ESCP, ESCSI, ESC0, ESC9, comprimentoPagina(68), QByteArray("\x1bJ\x06")}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout25},
        {26, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCP, ESCSI, ESC0, ESC9, comprimentoPagina(88)},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout26},
        {18, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCP, ESCSI, ESC0, ESC9, comprimentoPagina(88)},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout18},
        // Form feeds into the file too, the count message before the
        // editor; line spacing of 88/360 inch closes the set-up.
        {19, QStringLiteral("Notas.txt"), 22, {ESCx0, ESCP, ESCSI, ESC0, ESCO, QByteArray("\x1b+\x58")},
         R::AposSaidaEmPorta, A::Sempre, M::NotasFiscais, &PaginaLayout19, false, true, true},
        {20, QStringLiteral("Nota.txt"), 3, {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(88)}, R::AposSaida,
         A::SoPorta, M::NotasFiscais, &PaginaLayout20, true, true},
        {21, QStringLiteral("Nota.txt"), 3, {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(88)},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout21},
        // A paper advance of 11/216 inch closes the set-up.
        {28, QStringLiteral("Nota.txt"), 0,
         {ESCx0, ESCP, ESCSI, ESC0, comprimentoPagina(68), QByteArray("\x1bJ\x0b")}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout28},
        // No form length: the form is whatever length the printer is set to.
        {30, QStringLiteral("Notas.txt"), 18, {ESCx0, ESCM, ESCDC2, ESC0, ESCO}, R::AposSaidaEmPorta, A::Sempre,
         M::NotasFiscais, &PaginaLayout30, false, true, true},
        // Layout 23 closes the set-up with a paper advance of 9/216 inch.
        {23, QStringLiteral("Nota.txt"), 0,
         {ESCx0, ESCP, ESCSI, ESC0, ESC9, comprimentoPagina(88), QByteArray("\x1bJ\x09")}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout23},
        {29, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCP, ESCSI, ESC0, ESC9, comprimentoPagina(88)},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout29},
        {22, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(88)}, R::AposSaida,
         A::SoPorta, M::NotasFiscais, &PaginaLayout22, true, true},
        // The file gets the page breaks' form feeds, not those after invoices.
        {27, QStringLiteral("Pedido.txt"), 3, {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(88)}, R::AposSaida,
         A::SoPorta, M::NotasFiscais, &PaginaLayout27},
        // A paper advance of 14/216 inch closes the set-up.
        {38, QStringLiteral("Pedido.txt"), 1,
         {ESCx0, ESCP, ESCSI, ESC0, ESCO, comprimentoPagina(88), QByteArray("\x1bJ\x0e")}, R::AposSaida, A::SoPorta,
         M::NotasFiscais, &PaginaLayout38},
        {32, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCP, ESCSI, ESC0, comprimentoPagina(96)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout32},
        // Layouts 33, 34 and 35 head every page with a paper advance, in
        // the file too.
        {33, QStringLiteral("Nota.txt"), 1, {ESCx0, ESCM, ESC3_15, ESCDC2, comprimentoPagina(86)},
         R::AposSaidaEmPorta, A::SoPorta, M::NotasFiscais, &PaginaLayout33},
        {34, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCP, ESCSI, ESC0, comprimentoPagina(96)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout34},
        // Codes 35 and 36 share this row (the dispatcher sends 36 here).
        {35, QStringLiteral("Nota.txt"), 1, {ESCx0, ESCP, ESCSI, ESC0, comprimentoPagina(88)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout35},
        {37, QStringLiteral("Nota.txt"), 6, {ESCx0, ESCExc1, ESCSI, ESC0, comprimentoPagina(88)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout37},
        {31, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCExc1, ESCSI, ESC0, comprimentoPagina(90)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout31},
        {40, QStringLiteral("Nota.txt"), 0, {ESCx0, ESCExc1, ESCSI, ESC0, comprimentoPagina(90)}, R::AposSaidaEmPorta,
         A::SoPorta, M::NotasFiscais, &PaginaLayout40},
    };
}

// The lookup always finds a row here, because every code passed by the wrappers below and by
// RegistraLayoutsNotaFiscal is in the table.
void imprimeCodigo(int codigo, const QString &sql, const QString &nota, const QString &destino, bool informa)
{
    ImprimeNFLayout(*QuadroNotaFiscalDe(codigo), sql, nota, destino, informa);
}

} // namespace quadronf

// The query is bound to vuzov and given its text but is not opened; ReabreConsultaNF opens it with
// its parameters. The statements are plain ASCII, so reading them as Latin-1 keeps them as
// written.
std::unique_ptr<TQuery> PreparaConsultaNF(const char *sql)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabase(vuzov);
    q->SQL.SetText(QString::fromLatin1(sql));
    return q;
}

// Parameters bind by position, element i setting :i, so the list must follow the statement's
// numbering. Closing first lets one prepared query serve invoice after invoice.
void ReabreConsultaNF(TQuery &consulta, const QVariantList &parametros)
{
    consulta.Close();
    for (qsizetype i = 0; i < parametros.size(); ++i)
        consulta.Params[static_cast<int>(i)].SetValue(parametros[i]);
    consulta.Open();
}

const QList<QuadroNotaFiscal> &QuadrosNotaFiscal()
{
    // The list is built on the first call and never changed afterwards, so the row pointers
    // QuadroNotaFiscalDe hands out stay valid for the whole program. The language runs this
    // initialisation once, even with concurrent first callers.
    static const QList<QuadroNotaFiscal> quadros = quadronf::montaQuadros();
    return quadros;
}

const QuadroNotaFiscal *QuadroNotaFiscalDe(int codigo)
{
    // A linear search over the 28 rows. A code without a row, such as 43 or 36, gives null.
    for (const QuadroNotaFiscal &q : QuadrosNotaFiscal())
        if (q.codigo == codigo)
            return &q;
    return nullptr;
}

int CapacidadeFolhaNF(int configurada, int corpo, int limite, int reserva)
{
    // The configured count, cut down to what fits below the body plus the reserve. Configured 20,
    // limit 60, body 45 and reserve 3 give min(20, 60 - 45 + 3) = min(20, 18) = 18.
    return std::min(configurada, limite - corpo + reserva);
}

QString TextoContagemNF(MensagemContagemNF mensagem, int impressas)
{
    // NotasFiscais rows name the documents, while Uma rows get only the bare phrase. A count of 1
    // takes the singular and every other count, 0 included, the plural: 3 gives "Foram impressas 3
    // Notas Fiscais.".
    if (mensagem == MensagemContagemNF::NotasFiscais)
        return impressas == 1 ? QStringLiteral("Foi impressa 1 Nota Fiscal.")
                              : QStringLiteral("Foram impressas %1 Notas Fiscais.").arg(impressas);
    return impressas == 1 ? QStringLiteral("Foi impressa uma") : QStringLiteral("Foram impressas %1").arg(impressas);
}

// m_saida is built from m_arquivo. That works only while m_arquivo is declared before m_saida in
// the class, since members initialise in declaration order. The three detail queries are prepared
// here, and CarregaNota opens them for each invoice.
TrabalhoNotaFiscal::TrabalhoNotaFiscal(const QuadroNotaFiscal &quadro, const QString &sql, const QString &nota,
                                       const QString &destino)
    : m_quadro(quadro), m_sql(sql), m_nota(nota),
      m_arquivo(QDir(PastaDesktop()).filePath(quadro.arquivo)), m_saida(destino, m_arquivo),
      m_cliente(PreparaConsultaNF(quadronf::kCliente)), m_parcelas(PreparaConsultaNF(quadronf::kParcelas)),
      m_itens(PreparaConsultaNF(quadronf::kItens)), m_registro(nota)
{
    // The row's set-up bytes are handed to the output before Executa calls Iniciar.
    m_saida.Configuracao = quadro.configuracao;
}

TrabalhoNotaFiscal::~TrabalhoNotaFiscal() = default;

QVariantList TrabalhoNotaFiscal::ChaveNota() const
{
    const auto campo = [this](const char *nome) { return m_notas->FieldByName(QString::fromLatin1(nome)); };
    // The key is read from the invoice m_notas is on. Number, series, partner and company follow
    // the :0 to :3 order of kParcelas and kItens.
    return {campo("nfnum")->AsInteger(), campo("nfserie")->AsString(), campo("nfparcod")->AsInteger(),
            campo("nfempparcod")->AsInteger()};
}

void TrabalhoNotaFiscal::CarregaNota()
{
    const int parceiro = m_notas->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    // The customer query is reopened only when it is closed or holds another partner, so
    // consecutive invoices of one customer reuse it. Instalments and items change with every
    // invoice and are always reopened.
    if (!m_cliente->Active() || m_cliente->FieldByName(QStringLiteral("cliparcod"))->AsInteger() != parceiro)
        ReabreConsultaNF(*m_cliente, {parceiro});
    const QVariantList chave = ChaveNota();
    ReabreConsultaNF(*m_parcelas, chave);
    ReabreConsultaNF(*m_itens, chave);
}

void TrabalhoNotaFiscal::EscreveLinha(const QString &texto, int alvo)
{
    // Counting mode moves Contador exactly as printing would but writes nothing. From 3 with
    // target 7 it goes to max(3, 6) + 1 = 7.
    if (m_soConta) {
        Contador = std::max(Contador, alvo - 1) + 1;
        return;
    }
    // Targets are 1-based, and blank lines fill up to the line before the target. From Contador 3
    // with target 7, three blanks bring it to 6 and the text line to 7. A target of 0, or one
    // already passed, writes at the current line.
    if (alvo != 0)
        for (; Contador < alvo - 1; ++Contador)
            m_saida.ImprimeLinha(QStringLiteral(" "));
    // The row's margin is a run of spaces in front of the text.
    m_saida.ImprimeLinha(QString(m_quadro.margem, u' ') + texto);
    ++Contador;
}

// Writes without the margin and without moving Contador, so later targets in EscreveLinha do not
// count this line.
void TrabalhoNotaFiscal::ImprimeLinha(const QString &texto)
{
    if (m_soConta)
        return;
    m_saida.ImprimeLinha(texto);
}

int TrabalhoNotaFiscal::LinhasEscritas() const
{
    // Taken from the output's Linha minus one, not from Contador.
    return m_saida.Linha - 1;
}

void TrabalhoNotaFiscal::AvancaPagina()
{
    if (m_soConta)
        return;
    m_saida.NovaPagina();
}

void TrabalhoNotaFiscal::QuebraPagina()
{
    if (m_soConta)
        return;
    // Only the ComFimDeLinha advance (layout 7's) comes here, so each of its invoices ends with a
    // break followed by an empty line.
    m_saida.QuebraPagina();
    m_saida.ImprimeLinha(QString());
}

void TrabalhoNotaFiscal::AvancaFolha()
{
    if (m_soConta)
        return;
    // SoPorta uses the output's NovaPagina. ComFimDeLinha adds an empty line after the break.
    // Sempre, used by layouts 19 and 30, breaks with nothing after it.
    switch (m_quadro.avanco) {
    case AvancoNotaNF::SoPorta:
        AvancaPagina();
        break;
    case AvancoNotaNF::ComFimDeLinha:
        QuebraPagina();
        break;
    case AvancoNotaNF::Sempre:
        m_saida.QuebraPagina();
        break;
    }
}

void TrabalhoNotaFiscal::Escreve(const QByteArray &bytes)
{
    // Raw bytes bypass the margin and Contador, and counting mode drops them.
    if (m_soConta)
        return;
    m_saida.Escreve(bytes);
}

bool TrabalhoNotaFiscal::ParaArquivo() const
{
    return m_saida.Destino == DestinoArquivo;
}

// The invoice just printed, under the per-invoice moment: recorded once its
// lines reached the printer or the file; a print-server job gets its
// invoices recorded after it went out.
void TrabalhoNotaFiscal::registraNota()
{
    const ChaveNF chave = ChaveNotaImpressao(*m_notas);
    // Only layout 7, the one PorNota row, reaches here. An output delivered when it closes cannot
    // confirm an invoice yet, so the key waits in m_pendentes until Executa has closed the output.
    // Otherwise the lines are flushed first, so the mark follows the printed text.
    if (m_saida.EntregaAoFechar()) {
        m_pendentes << chave;
        return;
    }
    m_saida.Descarrega();
    m_registro.Marca(chave);
}

int TrabalhoNotaFiscal::Executa()
{
    m_notas = AbreConsulta(m_sql);
    // Taken once, so the whole job has a single server time.
    m_hora = DataHoraServidor().toString(QStringLiteral("hh:mm:ss"));
    const std::unique_ptr<PaginaNotaFiscal> pagina = m_quadro.pagina();
    // The system cannot open a port named "<Arquivo>"; here it would name a
    // print-server queue or a file, so it is refused as the system would.
    if (m_quadro.soPorta && ParaArquivo())
        RecusaAberturaSaida(DestinoArquivo, QStringLiteral("Este layout imprime somente em uma porta de impressora."));
    m_saida.Iniciar();
    int impressas = 0;
    for (m_notas->First(); !m_notas->Eof();) {
        // Contador restarts at 0 for each invoice, so EscreveLinha targets count from the top of
        // that invoice's form.
        Contador = 0;
        pagina->ImprimeNota(*this);
        if (m_quadro.registro == RegistroImpressaoNF::PorNota)
            registraNota();
        m_notas->Next();
        ++impressas;
        // The advance follows every invoice, the last one included, after the cursor has moved on.
        AvancaFolha();
    }
    // When the statement has no invoice, a row with entreNotas set still advances the form once.
    if (impressas == 0 && m_quadro.entreNotas)
        AvancaFolha();
    m_saida.Fecha();
    // Keys queued by registraNota are marked only now that Fecha has delivered the output.
    for (const ChaveNF &c : std::as_const(m_pendentes))
        m_registro.Marca(c);
    m_pendentes.clear();
    // PorNota rows were already marked in the loop. An AposSaidaEmPorta job sent to the file
    // leaves its invoices unmarked.
    if (m_quadro.registro == RegistroImpressaoNF::AposSaida
        || (m_quadro.registro == RegistroImpressaoNF::AposSaidaEmPorta && !ParaArquivo()))
        MarcaNotasImpressas(*m_notas, m_nota);
    // Released only after MarcaNotasImpressas has taken m_notas. The record is concluded last.
    m_itens.reset();
    m_parcelas.reset();
    m_cliente.reset();
    m_notas.reset();
    m_registro.Conclui();
    return impressas;
}

void ImprimeNFLayout(const QuadroNotaFiscal &quadro, const QString &sql, const QString &nota, const QString &destino,
                     bool informaQuantidade)
{
    TrabalhoNotaFiscal trabalho(quadro, sql, nota, destino);
    const int impressas = trabalho.Executa();
    // The count message is shown before or after the file opens in the editor, as the row's flag
    // says. Nothing is shown when informaQuantidade is false.
    const auto informa = [&] {
        if (informaQuantidade)
            Mensagem(TextoContagemNF(quadro.mensagem, impressas), 8);
    };
    if (quadro.mensagemAntesDoEditor)
        informa();
    // Only file output is opened. The job is still alive here and gives the desktop path it wrote.
    if (destino == DestinoArquivo)
        AbreArquivo(trabalho.Arquivo());
    if (!quadro.mensagemAntesDoEditor)
        informa();
}

void ImprimeNFLayout2(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    // Each ImprimeNFLayoutN is a fixed-code entry to the same path the dispatcher's registered
    // callbacks take.
    quadronf::imprimeCodigo(2, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout3(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(3, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout4(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(4, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout5(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(5, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout7(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(7, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout13(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(13, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout15(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(15, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout16(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(16, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout25(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(25, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout26(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(26, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout18(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(18, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout19(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(19, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout20(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(20, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout21(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(21, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout28(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(28, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout30(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(30, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout23(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(23, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout29(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(29, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout22(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(22, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout27(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(27, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout38(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(38, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout32(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(32, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout33(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(33, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout34(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(34, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout35(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(35, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout37(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(37, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout31(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(31, sql, nota, destino, informaQuantidade);
}

void ImprimeNFLayout40(const QString &sql, const QString &nota, const QString &destino, bool informaQuantidade)
{
    quadronf::imprimeCodigo(40, sql, nota, destino, informaQuantidade);
}

void RegistraLayoutsNotaFiscal()
{
    // Every row is registered, so a new row in montaQuadros is enough for the dispatcher to reach
    // it. The code is captured by value, so each callback keeps its own code after the loop moves
    // on.
    for (const QuadroNotaFiscal &quadro : QuadrosNotaFiscal()) {
        const int codigo = quadro.codigo;
        RegistraLayoutNotaFiscal(codigo, [codigo](const QString &sql, const QString &nota, const QString &destino,
                                                  bool informaQuantidade) {
            quadronf::imprimeCodigo(codigo, sql, nota, destino, informaQuantidade);
        });
    }
}

} // namespace kv
