// Kept apart from the screen: the fiscal-document headers and the window
// headers each declare their own event types.
#include "purchasing/entry/ImportacaoXMLEntrada.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/TributacaoItemEntrada.h"
#include "purchasing/entry/LeituraXMLEntrada.h"

#include <QFile>
#include <QVariantList>

namespace importacaoxml {

using namespace kv::xmlnota;

using kv::Decimal;

// Passes the text and width to Alinha with the mode "e"; the item report uses it for every column
// that is not a code.
QString e(const QString &t, int largura)
{
    return Alinha(t, largura, QStringLiteral("e"), false);
}

// Same as e but with the mode "c"; the report uses it for the two CFOP columns.
QString c(const QString &t, int largura)
{
    return Alinha(t, largura, QStringLiteral("c"), false);
}

// Reads a column as text with surrounding blanks removed, so a padded character(n) column compares
// equal to the XML's trimmed values.
QString texto(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

int inteiro(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsInteger();
}

Decimal decimal(const TDataSet &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDecimal();
}

void define(TDataSet &d, const char *campo, const QVariant &v)
{
    d.FieldByName(QString::fromLatin1(campo))->SetValue(v);
}

void defineValor(TDataSet &d, const char *campo, const Decimal &v)
{
    d.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(v);
}

void soma(TDataSet &d, const char *campo, const Decimal &v)
{
    defineValor(d, campo, decimal(d, campo) + v);
}

// True only while the dataset holds an edit or an insert not yet posted or cancelled; the fill
// routines use it to cancel just the row they opened.
bool editando(const TDataSet &d)
{
    return d.State() == dsEdit || d.State() == dsInsert;
}

// The statement of the item's product through the supplier's code: a
// product with a brand, a packaging available for entry, linked to this
// supplier in this company.
const char *const kProdutoFornecedor =
    "select procod, prodes, uvecod, uvedes, uvemult, fpemult, uveun, proncm from pro join uve on uveprocod = procod "
    "and uvedispentr = 'S' join marcas on promarcascod = marcascod join fpe on fpeprocod = procod where "
    "fpecodproforn = :0 and fpeforparcod = :1 and fpeempparcod = :2 limit 1";

// Maps the supplier's IPI CST to the one this company uses on entry for that supplier; an empty
// result means no mapping row, which the check counts as a failure for codes of 50 and above.
QString cstIPIEntrada(int empresa, int fornecedor, const QString &cst)
{
    return RetornaValor(QStringLiteral("select cst_ipi_rev_cstreverso from cst_ipi_reverso where cst_ipi_rev_empparcod "
                                       "=:0 and       cst_ipi_rev_forparcod =:1 and       cst_ipi_rev_cstcod  =:2 "),
                        QVariantList{empresa, fornecedor, cst})
        .toString()
        .trimmed();
}

} // namespace importacaoxml

namespace kv {

using namespace importacaoxml;

// The report's full-width rule: 126 '=' characters, the same width as the framed separators below
// (1 + 124 + 1).
QString LinhaDuplaXML()
{
    return QString(126, QLatin1Char('='));
}

QString SeparadorDuploXML()
{
    return QLatin1Char('+') + QString(124, QLatin1Char('=')) + QLatin1Char('+');
}

QString SeparadorSimplesXML()
{
    return QLatin1Char('+') + QString(124, QLatin1Char('-')) + QLatin1Char('+');
}

// A report line as shown: its time as "hh:mm:ss", a colon and its text, e.g. "14:05:09: Inserindo
// nota".
QString LinhaRelatorioXML::Exibida() const
{
    return hora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": ") + texto;
}

// What one loaded XML leaves behind for the import: the parsed component, the supplier found by
// CNPJ, and the two ICMS sums that CriticaXML gathers and preencheCabecalhoXML later writes to the
// header.
struct ImportacaoXMLEntrada::Nota {
    TRURoNFe componente;
    // The issuer as a supplier, by the digits of its CNPJ (0 when none).
    int codigoFornecedor = 0;
    // Sums of the items' product value: isento for items with ICMS CST 40, outros for CST 60;
    // reset at the start of each check.
    Decimal isento, outros;

    // Only the first note of the component is ever used; nfe() must not be called unless this is
    // true.
    bool carregada() { return componente.NotasFiscais().Count() > 0; }
    TNFe &nfe() { return componente.NotasFiscais()[0].NFe(); }
};

// The note state lives behind a pointer so that the header does not need the fiscal-document
// types.
ImportacaoXMLEntrada::ImportacaoXMLEntrada() : m_nota(std::make_unique<Nota>()) {}

ImportacaoXMLEntrada::~ImportacaoXMLEntrada() = default;

// Kind 1 marks a line counted as a criticism, kind 2 a warning that does not stop the import.
void ImportacaoXMLEntrada::RegistraLinhaXML(const QString &texto, int tipo)
{
    Linhas.push_back({QTime::currentTime(), texto, tipo});
}

void ImportacaoXMLEntrada::passo()
{
    if (Progresso)
        Progresso();
}

// The first note's original XML text, or empty when nothing is loaded, e.g. after Descarta.
QString ImportacaoXMLEntrada::XMLCarregado() const
{
    return m_nota->carregada() ? m_nota->componente.NotasFiscais()[0].XMLOriginal : QString();
}

// Clearing the notes makes carregada() false, so a later InsereNotaXML refuses until another file
// is checked.
void ImportacaoXMLEntrada::Descarta()
{
    m_nota->componente.NotasFiscais().Clear();
}

// Checks one XML file before it is imported: it loads the note, then checks duplicate, recipient
// and supplier, then each item, writing a report line for each and counting criticisms; true only
// when nothing failed. InsereNotaXML relies on the counts and sums it leaves.
bool ImportacaoXMLEntrada::CriticaXML(const QString &arquivo)
{
    // Everything a previous check left is reset first, so a second file never inherits the first
    // one's supplier, sums or criticisms.
    Linhas.clear();
    Criticas = 0;
    Fornecedor = FornecedorXML();
    m_nota->codigoFornecedor = 0;
    m_nota->isento = Decimal();
    m_nota->outros = Decimal();
    // Whether unknown products are registered on the fly, read once per check from the company's
    // configuration.
    m_cadastraProdutos = ExisteRegistro(QStringLiteral("select conf_cadastra_pro_nf_entr from conf where "
                                                       "conf_cadastra_pro_nf_entr = 'S' and confempparcod = :0"),
                                        Empresa);

    TNotasFiscais &notas = m_nota->componente.NotasFiscais();
    notas.Clear();
    try {
        // A file that does not parse or holds no note is refused; in either case the partial load
        // is cleared before the error leaves, so carregada() stays false.
        if (!notas.LoadFromFile(arquivo) || notas.Count() == 0)
            throw Exception(QStringLiteral("O arquivo não contém uma NF-e: ") + arquivo);
    } catch (...) {
        notas.Clear();
        throw;
    }
    recusaDeclaracaoTipo(arquivo);
    TNFe &nfe = m_nota->nfe();
    // One progress step for the supplier and one per item: a note of 3 items announces 4 steps,
    // matching the passo calls below.
    if (IniciaProgresso)
        IniciaProgresso(nfe.det.Count() + 1);

    // The recipient is checked only when the note is not already entered; both only mark the
    // result false, and the check goes on to report the items.
    bool resultado = ValidaNotaXMLDuplicada();
    if (resultado)
        resultado = ValidaDestinatarioXML();

    RegistraLinhaXML(LinhaDuplaXML());
    RegistraLinhaXML(QStringLiteral("1-NF: ") + QString::number(nfe.ide.nNF) + QLatin1Char('-')
                     + nfe.ide.dhEmi.toString(QStringLiteral("dd/MM/yyyy")));
    RegistraLinhaXML(QString());
    // Without a registered supplier no item can be matched through the supplier's code, so the
    // item report is skipped.
    if (!ValidaFornecedorXML())
        return false;

    passo();
    RegistraLinhaXML(SeparadorDuploXML());
    RegistraLinhaXML(QStringLiteral("3-PRODUTO   |CÓD     |DESCRIÇÃO                                              "
                                    "|QT_XML * MULT = QT_ENTR_EST |CFOP_XML|CFOP_ENTR"));
    RegistraLinhaXML(SeparadorDuploXML());

    // Set by the duplicate check from the issuer's CNPJ digits; 0 when no supplier has that CNPJ.
    const int fornecedor = m_nota->codigoFornecedor;
    // Records a blocking item problem: counts it, fails the whole check and logs it as kind 1.
    const auto falha = [&](const QString &linha) {
        ++Criticas;
        resultado = false;
        RegistraLinhaXML(linha, 1);
    };
    for (int i = 0; i < nfe.det.Count(); ++i) {
        passo();
        const TDetCollectionItem &det = *nfe.det[i];
        const TProd &prod = det.prod;
        const QString xProd = prod.xProd;
        const QString cProd = prod.cProd.trimmed();
        // The XML part of an item's report line: code padded to 8 and description cut and padded
        // to 55, 65 characters with both bars.
        const QString inicio = e(cProd, 8) + QLatin1Char('|') + e(xProd.left(55), 55) + QLatin1Char('|');
        // Matches the item through the supplier's own product code; only the first row is used.
        const auto produto =
            AbreConsulta(QString::fromLatin1(kProdutoFornecedor), QVariantList{cProd, fornecedor, Empresa});
        const int procod = produto->IsEmpty() ? 0 : inteiro(*produto, "procod");
        int produtoCodBarra = 0;
        // The EAN is only used to tell an unlinked product from an unknown one in the message; it
        // never makes the item valid.
        if (!prod.cEAN.trimmed().isEmpty())
            produtoCodBarra = RetornaValor(QStringLiteral("select procod, uvecodbar from pro join uve on uveprocod = "
                                                          "procod where uvecodbar = :0 limit 1"),
                                           prod.cEAN.trimmed())
                                  .toList()
                                  .value(0)
                                  .toInt();
        // A customer return ("DC") may carry items without a product; they go on with code 0
        // instead of being refused.
        const bool devolucao = Operacao.tipoOperacao.trimmed() == QLatin1String("DC");
        if (procod < 1 && !devolucao) {
            ++Criticas;
            resultado = false;
            // A product registered here still counts as a criticism, so this run cannot be
            // imported; a new check finds it through its supplier link.
            if (m_cadastraProdutos) {
                const int novo = cadastraProduto(i);
                RegistraLinhaXML(e(QStringLiteral("PROD CADASTR"), 12) + QLatin1Char('|') + e(QString::number(novo), 8)
                                 + QLatin1Char('|') + e(xProd, 55) + QLatin1Char('|') + e(QString(), 28)
                                 + QLatin1Char('|') + c(QString(), 8) + QLatin1Char('|') + c(QString(), 9));
            } else if (produtoCodBarra < 1) {
                RegistraLinhaXML(e(QStringLiteral("NAO CADASTR"), 12) + QLatin1Char('|') + inicio
                                     + QString(47, QLatin1Char('*')),
                                 1);
            } else {
                RegistraLinhaXML(e(QStringLiteral("NAO CADASTR"), 12) + QLatin1Char('|') + inicio
                                     + e(prod.cEAN.trimmed(), 14)
                                     + QStringLiteral("** PRODUTO CADASTRADO MAS NAO VINCULADO A UM FORNECEDOR **"),
                                 1);
            }
            // The item ends here: none of the tax checks run for an unmatched item, and its value
            // enters neither ICMS sum.
            RegistraLinhaXML(SeparadorSimplesXML());
            continue;
        }

        QString quantidade;
        QString prodes;
        if (procod >= 1) {
            prodes = texto(*produto, "prodes");
            const Decimal fpemult = decimal(*produto, "fpemult");
            // A multiplier of zero or less would turn every quantity into zero on entry, so it
            // blocks the import.
            if (!(fpemult > Decimal()))
                falha(QStringLiteral("! O produto: ") + xProd + QStringLiteral(" possui multiplicador do fornecedor "
                                                                               "igual a zero."));
            // A different NCM is only a warning; the register's NCM is not changed.
            if (texto(*produto, "proncm") != prod.NCM.trimmed())
                RegistraLinhaXML(QStringLiteral("! O produto: ") + xProd
                                     + QStringLiteral(" possui NCM divergente do enviado pelo fornecedor (NCM = ")
                                     + prod.NCM + QStringLiteral(" )."),
                                 2);
            // The quantity as converted on entry: XML quantity times the supplier multiplier, e.g.
            // 10 boxes with multiplier 12 show 10 * 12 = 120 in the packaging's unit.
            quantidade = QLatin1Char(' ') + curto(dec(prod.qCom)) + QLatin1Char(' ') + prod.uCom + QStringLiteral(" * ")
                         + curto(fpemult) + QStringLiteral(" = ") + curto(dec(prod.qCom) * fpemult) + QLatin1Char(' ')
                         + texto(*produto, "uveun");
        }
        // A value below 1 means the supplier's CFOP has no entry CFOP for this company and
        // supplier.
        const int cfop = cfopEntrada(Empresa, fornecedor, prod.CFOP);
        if (cfop < 1)
            falha(QStringLiteral("! O produto: ") + xProd
                  + QStringLiteral(" não possui um CFOP de entrada referente ao CFOP:") + prod.CFOP);
        const TICMS &icms = det.imposto.ICMS;
        // Only items that reach here add to the sums; CST 40 goes to exempt and CST 60 to others,
        // the rest to neither.
        if (icms.CST == cst40)
            m_nota->isento += dec(prod.vProd);
        else if (icms.CST == cst60)
            m_nota->outros += dec(prod.vProd);
        if (procod >= 1) {
            // ST base with a zero ST rate is only warned about; the fill below sets ST values only
            // when the rate is above zero.
            if (icms.pICMSST.ehZero() && dec(icms.vBCST) > Decimal())
                RegistraLinhaXML(QStringLiteral("! O produto: ") + xProd
                                     + QStringLiteral(" possui BC.ICMS-ST porem não possui uma %ICMS-ST, acesse a "
                                                      "rotina \"Tributação de entrada\" para corrigir os valores."),
                                 2);
            try {
                // A missing PIS/COFINS CST is signalled by an exception, turned here into a
                // blocking criticism so the rest of the item is still reported.
                ValidaCSTPisCofins(Operacao.codigo, procod, Empresa);
            } catch (const Exception &) {
                falha(QStringLiteral("! O produto: ") + xProd
                      + QStringLiteral(" não possui um CST PIS/COFINS configurado."));
            }
        }
        const QString cstIPI = CSTIPIToStr(det.imposto.IPI.CST);
        // Codes below 50 need no mapping; e.g. "50" with no row for this supplier blocks the
        // import, "49" passes.
        if (cstIPI.toInt() > 49 && cstIPIEntrada(Empresa, fornecedor, cstIPI).isEmpty())
            falha(QStringLiteral("! O produto: ") + xProd
                  + QStringLiteral(" não possui um CST IPI de entrada referente ao CST IPI:") + cstIPI);

        // Each accepted item takes two report lines: the XML's side with quantity and both CFOPs,
        // then the matched register's code and description.
        RegistraLinhaXML(e(QStringLiteral("Ok"), 12) + QLatin1Char('|') + inicio + e(quantidade, 28) + QLatin1Char('|')
                         + c(prod.CFOP, 8) + QLatin1Char('|') + c(cfop > 0 ? QString::number(cfop) : QString(), 9));
        RegistraLinhaXML(e(QStringLiteral("Kelvora"), 12) + QLatin1Char('|') + e(QString::number(procod), 8)
                         + QLatin1Char('|') + e(prodes, 55) + QLatin1Char('|') + e(QString(), 28) + QLatin1Char('|')
                         + c(QString(), 8) + QLatin1Char('|') + c(QString(), 9));
        RegistraLinhaXML(SeparadorSimplesXML());
    }
    return resultado;
}

// Finds whether this supplier's note number and series is already entered as a live entry; also
// sets codigoFornecedor, which the item checks and fills use, so it must run on every check.
bool ImportacaoXMLEntrada::ValidaNotaXMLDuplicada()
{
    TNFe &nfe = m_nota->nfe();
    // Both sides compared as digits: a register typed with a formatted CNPJ
    // and an entry typed with series "001" are the XML's supplier and series 1.
    const QString emitente = SoDigitos(nfe.emit_.CNPJCPF);
    m_nota->codigoFornecedor =
        RetornaValor(QStringLiteral("select parcod from par join forn on parcod=forparcod where "
                                    "regexp_replace(parcnpjcpf, '[^0-9]', '', 'g') =:0"),
                     emitente)
            .toInt();
    // Series compared without leading zeros: "001" and "1" both become "1", and "000" becomes "0",
    // matching series 0. Deleted notes (status EX) and operations whose nature is not 'E' do not
    // count.
    const bool lancada = ExisteRegistro(
        QStringLiteral("select nfnum from nf join par on nfparcod=parcod join opnf on nfopnfcod = opnfcod where "
                       "regexp_replace(parcnpjcpf, '[^0-9]', '', 'g')=:0 and nfnum=:1 and "
                       "coalesce(nullif(ltrim(trim(nfserie), '0'), ''), '0')=:2 and nfsta <> 'EX' and opnfnat = 'E' "),
        QVariantList{emitente, nfe.ide.nNF, QString::number(nfe.ide.serie)});
    if (!lancada)
        return true;
    ++Criticas;
    RegistraLinhaXML(QStringLiteral("! NOTA: ") + QString::number(nfe.ide.nNF)
                         + QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."),
                     1);
    return false;
}

// The note must be addressed to the logged company; the company's stored CNPJ is compared as
// stored with the XML's, without reducing either to digits.
bool ImportacaoXMLEntrada::ValidaDestinatarioXML()
{
    TNFe &nfe = m_nota->nfe();
    const auto empresa = AbreConsulta(QStringLiteral("select parcod,parcnpjcpf from par where parcod = :0"), Empresa);
    const QString documento = empresa->IsEmpty() ? QString() : texto(*empresa, "parcnpjcpf");
    if (documento == nfe.dest.CNPJCPF.trimmed())
        return true;
    ++Criticas;
    const QString nome = RetornaValor(QStringLiteral("select pardes from par where parcod =:0 "), Empresa).toString().trimmed();
    // This failure is shown to the user through Aviso rather than written to the report.
    if (Aviso)
        Aviso(QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no XML:") + nfe.dest.CNPJCPF
              + QStringLiteral(" - ") + nfe.dest.xNome + QStringLiteral("\r\n") + QStringLiteral("Empresa Logada :    ")
              + documento + QStringLiteral(" - ") + nome);
    return false;
}

// Fills Fornecedor from the register by CNPJ digits and writes the supplier block of the report;
// Fornecedor keeps the empty value CriticaXML set when no row is found.
bool ImportacaoXMLEntrada::ValidaFornecedorXML()
{
    TNFe &nfe = m_nota->nfe();
    const QString emitente = nfe.emit_.CNPJCPF;
    // The register may carry the CNPJ with its punctuation: compared as digits, as the duplicate check does.
    const auto q = AbreConsulta(QStringLiteral("select parcod,pardes,parcnpjcpf,parfan from forn join par on "
                                               "forparcod=parcod where regexp_replace(parcnpjcpf, '[^0-9]', '', 'g')=:0"),
                                SoDigitos(emitente));
    if (!q->IsEmpty())
        Fornecedor = {inteiro(*q, "parcod"), texto(*q, "pardes"), texto(*q, "parcnpjcpf"), texto(*q, "parfan")};
    RegistraLinhaXML(SeparadorDuploXML());
    RegistraLinhaXML(QStringLiteral("2-FORNECEDOR|CNPJ           |DESCRIÇÃO"));
    RegistraLinhaXML(SeparadorDuploXML());
    if (Fornecedor.codigo > 0) {
        RegistraLinhaXML(e(QStringLiteral("Ok"), 12) + QLatin1Char('|') + e(emitente, 15) + QLatin1Char('|')
                         + e(Fornecedor.nome, 89) + QLatin1Char('|'));
        return true;
    }
    ++Criticas;
    RegistraLinhaXML(e(QStringLiteral("NAO CADASTR"), 12) + QLatin1Char('|') + e(emitente, 15) + QLatin1Char('|')
                         + e(nfe.emit_.xNome, 89),
                     1);
    return false;
}

// Registers the XML item as a new product with its packaging, company stock row and supplier link,
// and returns the code drawn for it.
int ImportacaoXMLEntrada::cadastraProduto(int item)
{
    const TDetCollectionItem &det = *m_nota->nfe().det[item];
    const TProd &p = det.prod;
    // The code is drawn from the sequence before the transaction, so it is spent even if the
    // inserts roll back.
    const int novo = RetornaValor(QStringLiteral("select nextval('seq_pro') as seqprocod")).toInt();
    const QDateTime agora = QDateTime::currentDateTime();
    // Builds "col = excluded.col" for every column, so a conflict on the key overwrites the whole
    // existing row with the XML's values.
    const auto atualiza = [](const QString &colunas) {
        QStringList sets;
        for (const QString &col : colunas.split(QLatin1Char(',')))
            sets << col.trimmed() + QStringLiteral(" = excluded.") + col.trimmed();
        return sets.join(QStringLiteral(", "));
    };
    // Builds the placeholders :0 to :n-1; the one at index cast is cast to character(30).
    const auto marcas = [](int n, int cast = -1) {
        QStringList m;
        for (int i = 0; i < n; ++i)
            m << (i == cast ? QStringLiteral("cast(:%1 as character(30))").arg(i) : QStringLiteral(":%1").arg(i));
        return m.join(QLatin1Char(','));
    };
    const QString colPro = QStringLiteral(
        "procadusuparcod,procadhorario,proaltusuparcod,proalthorario,procod,prodes,proemb,proun,proembmaster,proncm,"
        "proref,propesoliq,propesobruto,promarcascod,prodeppcod,prosecpcod,procatcod,proscatcod,profamcod,proobs,"
        "proncmex,prodesreduzida,prouvenf,proarqfoto,proqtdiavenc,probalanca,protipo,procest,proespecificacao,"
        "proaliqipi,prodescimport");
    const QString colUve = QStringLiteral(
        "uvetipo,uveprocod,uvecodbar,uvedes,uveun,uvemult,uvedivunit,uvepesoliq,uvepesobruto,uvevolume,"
        "uvepercdifpreco,uvedispven,uvedispfv,uvedispentr,uvedispetiq,uvelitro,uvepermitirvendafracionada,uvelargura,"
        "uvealtura,uveprofundidade,uvedispb2b");
    const QString colEst = QStringLiteral(
        "estempparcod,estprocod,estappcod,estdispven,estdispfv,estforalinha,estcstpiscofinscod,estcstipicod");
    const QString colFpe =
        QStringLiteral("fpeempparcod,fpeprocod,fpeforparcod,fpetipo,fpemult,fpecodproforn,fpeqtmaster,fpeprodes");
    const QString vazio = QStringLiteral("");
    const QString s = QStringLiteral("S"), n = QStringLiteral("N");
    const struct {
        QString tabela, restricao, colunas;
        QVariantList valores;
        int cast;
    } comandos[] = {
        {QStringLiteral("pro"), QStringLiteral("pk_pro"), colPro,
         QVariantList{Usuario, agora, Usuario, agora, novo, p.xProd, vazio, vazio, 1, p.NCM, p.cProd, 0, 0, 1, 1, 1, 1,
                      1, 1, vazio, vazio, p.xProd, QStringLiteral("V"), vazio, 0, n, QStringLiteral("PR"), p.CEST,
                      det.infAdProd, dec(det.imposto.IPI.pIPI).toVariant(), vazio},
         21},
        {QStringLiteral("uve"), QStringLiteral("pk_uve"), colUve,
         QVariantList{QStringLiteral("P"), novo, p.cEAN, p.uCom, p.uCom, 1, 1, 1, 1, 1, 0, s, s, s, s, 0, n, 0, 0, 0,
                      s},
         -1},
        {QStringLiteral("est"), QStringLiteral("pk_est"), colEst,
         QVariantList{Empresa, novo, 1, s, s, n, CSTPisToStr(det.imposto.PIS.CST), CSTIPIToStr(det.imposto.IPI.CST)},
         -1},
        {QStringLiteral("fpe"), QStringLiteral("fpe_pkey"), colFpe,
         QVariantList{Empresa, novo, Fornecedor.codigo, QStringLiteral("P"), 1, p.cProd, 1, p.xProd}, -1},
    };
    // All four rows of the product or none: a failure on the way would
    // leave a product nobody can find or link.
    const int dono = 0;
    // The address of a local serves as the transaction's owner, so only this routine commits or
    // rolls it back.
    TControleTransacao::IniciarTransacao(&dono);
    try {
        for (const auto &cmd : comandos)
            ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3) on conflict on constraint %4 do update set %5")
                           .arg(cmd.tabela, cmd.colunas, marcas(int(cmd.valores.size()), cmd.cast), cmd.restricao,
                                atualiza(cmd.colunas)),
                       cmd.valores);
        TControleTransacao::ConfirmarTransacao(&dono);
    } catch (const EAbort &) {
        TControleTransacao::DesfazerTransacao(&dono);
        throw;
    } catch (const kv::BaseException &erro) {
        TControleTransacao::DesfazerTransacao(&dono);
        if (Aviso)
            Aviso(erro.message());
    }
    return novo;
}

// Writes the checked XML into the caller's datasets: header, then lines, then instalments when the
// operation has geraCPR set. Returns false, writing nothing, when no note is loaded, the header is
// not being edited or inserted, or the last check counted any criticism.
bool ImportacaoXMLEntrada::InsereNotaXML(const Destino &d)
{
    RegistraLinhaXML(SeparadorDuploXML());
    RegistraLinhaXML(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: ") + QString::number(Criticas));
    if (!m_nota->carregada() || !d.nota || !editando(*d.nota) || Criticas != 0)
        return false;
    RegistraLinhaXML(SeparadorSimplesXML());
    RegistraLinhaXML(QStringLiteral("Inserindo nota"));
    if (IniciaProgresso)
        IniciaProgresso(9 * (m_nota->nfe().det.Count() + 1));
    // The header goes first because every line copies its company, number, series and partner from
    // it.
    preencheCabecalhoXML(d);
    passo();
    preencheItensXML(d);
    if (Operacao.geraCPR)
        preencheParcelasXML(d);
    return true;
}

// Copies the note's identity, dates and totals to the header row, and its authorisation data to
// the NF-e row when one is given.
void ImportacaoXMLEntrada::preencheCabecalhoXML(const Destino &d)
{
    TNFe &nfe = m_nota->nfe();
    TDataSet &nf = *d.nota;
    define(nf, "nfempparcod", Empresa);
    define(nf, "nfparcod", Fornecedor.codigo);
    define(nf, "nfnum", nfe.ide.nNF);
    define(nf, "nfserie", QString::number(nfe.ide.serie));
    const QDateTime emissao = relogioDaNota(nfe.ide.dhEmi);
    define(nf, "nfdtemi", emissao);
    // A note without an exit/entry time takes the emission time as its exit date.
    define(nf, "nfdtsai", semData(nfe.ide.dhSaiEnt) ? emissao : relogioDaNota(nfe.ide.dhSaiEnt));
    const TICMSTot &t = nfe.total.ICMSTot;
    const struct {
        const char *coluna;
        const kv::DecimalFixo &valor;
    } totais[] = {{"nfvl", t.vNF},        {"nfvlpro", t.vProd},    {"nfbcicms", t.vBC},    {"nfvlicms", t.vICMS},
                  {"nfbcicmsst", t.vBCST}, {"nfvlicmsst", t.vST},   {"nfvlipi", t.vIPI},    {"nfvlfrete", t.vFrete},
                  {"nfvlseguro", t.vSeg},  {"nfvldesc", t.vDesc},   {"nfvloutrasdesp", t.vOutro}};
    for (const auto &v : totais)
        defineValor(nf, v.coluna, dec(v.valor));
    // The sums gathered by CriticaXML for the same load, not recomputed from the XML here.
    defineValor(nf, "nfvlisento", m_nota->isento);
    defineValor(nf, "nfvloutros", m_nota->outros);

    if (!d.nfe)
        return;
    TDataSet &e = *d.nfe;
    // The NF-e row is put in edit only when not already editing or inserting; it is left unposted
    // for the save.
    if (!editando(e))
        e.Edit();
    const TProcNFe &p = nfe.procNFe;
    define(e, "nfechave", nfe.infNFe.Id);
    define(e, "nfe_infprot_nprot", p.nProt);
    // Without a receipt time in the protocol, the fixed QDate in the code is written, in the same
    // "dd/MM/yyyy hh:mm:ss" text as a real one.
    const QDateTime recebimento = p.dhRecbto.isValid() ? relogioDaNota(p.dhRecbto) : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    define(e, "nfe_infprot_dhrecbto", recebimento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    define(e, "nfe_infprot_msg", p.xMotivo);
    define(e, "nfe_infprot_tpamb", TipoAmbienteToStr(p.tpAmb));
    define(e, "nfe_infprot_veraplic", p.verAplic);
    define(e, "nfe_infprot_digval", p.digVal);
    define(e, "nfe_infprot_cstat", QString::number(p.cStat));
}

// Appends or merges one entry line per XML item, converting quantities, values and taxes; each
// line is posted before the next item.
void ImportacaoXMLEntrada::preencheItensXML(const Destino &d)
{
    TNFe &nfe = m_nota->nfe();
    TDataSet &itens = *d.itens;
    const TDataSet &nf = *d.nota;
    const int parceiro = nf.FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    // The issuer's tax regime chooses which ICMS fields are filled: CST and its values, or CSOSN
    // and its credit.
    const bool simples = nfe.emit_.CRT == crtSimplesNacional;
    for (int i = 0; i < nfe.det.Count(); ++i) {
        const TDetCollectionItem &det = *nfe.det[i];
        const TProd &prod = det.prod;
        const TICMS &icms = det.imposto.ICMS;
        passo();
        const auto produto = AbreConsulta(QString::fromLatin1(kProdutoFornecedor),
                                          QVariantList{prod.cProd.trimmed(), m_nota->codigoFornecedor, Empresa});
        const int procod = produto->IsEmpty() ? 0 : inteiro(*produto, "procod");
        const int uvecod = produto->IsEmpty() ? 0 : inteiro(*produto, "uvecod");
        passo();
        const int cfop = cfopEntrada(Empresa, m_nota->codigoFornecedor, prod.CFOP);
        passo();

        // A second item of the same product and packaging adds to the first.
        if (itens.Locate(QStringLiteral("nfiprocod;nfiuvecod"), QVariantList{procod, uvecod}))
            itens.Edit();
        else
            itens.Append();
        try {
            const QDateTime agora = DataHoraServidor();
            define(itens, "nfinfempparcod", nf.FieldByName(QStringLiteral("nfempparcod"))->Value());
            define(itens, "nfinfparcod", parceiro);
            define(itens, "nfinfnum", nf.FieldByName(QStringLiteral("nfnum"))->Value());
            define(itens, "nfinfserie", nf.FieldByName(QStringLiteral("nfserie"))->Value());
            define(itens, "nfiforparcod", parceiro);
            define(itens, "nficadusuparcod", Usuario);
            define(itens, "nficadhorario", agora);
            define(itens, "nfialtusuparcod", Usuario);
            define(itens, "nfialthorario", agora);
            define(itens, "nfiprocod", procod);
            define(itens, "nfiuvecod", uvecod);
            define(itens, "nfiuvedes", produto->IsEmpty() ? QString() : texto(*produto, "uvedes"));
            defineValor(itens, "nfiuvemult", produto->IsEmpty() ? Decimal() : decimal(*produto, "fpemult"));
            define(itens, "nfiuveun", prod.uCom);
            // Amounts use soma so a merged line accumulates; for a new line the field starts empty
            // and the sum is just the item's value.
            soma(itens, "nfiqtde", dec(prod.qCom));
            soma(itens, "nfivl", dec(prod.vProd));
            const Decimal quantidade = decimal(itens, "nfiqtde");
            // The unit price is recomputed from the merged totals to 4 places, half-even: 10.00
            // for 3 gives 3.3333; adding 5.00 for 2 more gives 15.00 for 5, 3.0000.
            const Decimal unitario = quantidade > Decimal()
                                         ? decimal(itens, "nfivl").divide(quantidade, 4, kv::Rounding::HalfEven)
                                         : Decimal();
            defineValor(itens, "nfivltabunit", unitario);
            defineValor(itens, "nfivlunit", unitario);
            soma(itens, "nfivldesc", dec(prod.vDesc));
            soma(itens, "nfivlfrete", dec(prod.vFrete));
            soma(itens, "nfivlseguro", dec(prod.vSeg));
            soma(itens, "nfivloutrasdesp", dec(prod.vOutro));
            Decimal percentual;
            Decimal::fromVariant(RetornaValor(QStringLiteral("select fpepercoutrasdespforn from fpe where fpeempparcod "
                                                             "= :0 and fpeprocod = :1 and fpeforparcod = :2"),
                                              QVariantList{Empresa, procod, parceiro}),
                                 &percentual);
            // The supplier's own-expense percentage on the line's value, to 2 places half-even:
            // 2.5% of 15.00 is 0.375, written as 0.38.
            defineValor(itens, "nfivloutrasdespforn",
                        (percentual * decimal(itens, "nfivl")).divide(Decimal(100), 2, kv::Rounding::HalfEven));
            define(itens, "nficfopcod", cfop);
            defineValor(itens, "nfipercredbcicms", dec(icms.pRedBC));
            defineValor(itens, "nfipercredbcicmsst", dec(icms.pRedBCST));

            if (!simples) {
                // Origin digit followed by the CST, e.g. origin "0" and CST "00" give "000".
                define(itens, "nficstcod", OrigemMercadoriaToStr(icms.orig) + CSTIcmsToStr(icms.CST));
                // Exempt value accumulates only while items are CST 40; any other CST sets it to
                // zero for the whole line.
                if (icms.CST == cst40)
                    soma(itens, "nfivlisento", dec(prod.vProd));
                else
                    defineValor(itens, "nfivlisento", Decimal());
                defineValor(itens, "nfialiqicms", dec(icms.pICMS));
                soma(itens, "nfibcicms", dec(icms.vBC));
                soma(itens, "nfivlicms", dec(icms.vICMS));
                soma(itens, "nfibcfcp", dec(icms.vBCFCP));
                defineValor(itens, "nfifcpaliqicms", dec(icms.pFCP));
                soma(itens, "nfifcpvlqicms", dec(icms.vFCP));
            } else {
                // For the simplified regime the credit rate and value are set, not summed, so a
                // merged line keeps the last item's; exempt is zero.
                define(itens, "nficsosncod", CSOSNToStr(icms.CSOSN).toInt());
                defineValor(itens, "nfialiqcredsn", dec(icms.pCredSN));
                defineValor(itens, "nfivlcredicmssn", dec(icms.vCredICMSSN));
                defineValor(itens, "nfivlisento", Decimal());
            }
            passo();
            // ST columns are touched only when the item has an ST rate; otherwise they keep what
            // the line had.
            if (dec(icms.pICMSST) > Decimal()) {
                soma(itens, "nfibcicmsst", dec(icms.vBCST));
                defineValor(itens, "nfialiqicmsst", dec(icms.pICMSST));
                soma(itens, "nfivlicmsst", dec(icms.vICMSST));
                soma(itens, "nfibcfcpst", dec(icms.vBCFCPST));
                defineValor(itens, "nfifcpaliqicmsst", dec(icms.pFCPST));
                soma(itens, "nfifcpvlqicmsst", dec(icms.vFCPST));
            }
            const TIPI &ipi = det.imposto.IPI;
            const QString cstIPI = CSTIPIToStr(ipi.CST);
            // Codes below 50 leave the IPI CST empty; 50 and above take the mapped entry code,
            // empty when there is none.
            define(itens, "nficstipicod",
                   cstIPI.toInt() < 50 ? QString() : cstIPIEntrada(Empresa, parceiro, cstIPI));
            defineValor(itens, "nfialiqipi", dec(ipi.pIPI));
            soma(itens, "nfivlipi", dec(ipi.vIPI));
            passo();
            // Amounts add up on a merged line as its value does; rates are set.
            if (dec(det.imposto.PIS.vBC) > Decimal())
                soma(itens, "nfibcpis", dec(det.imposto.PIS.vBC));
            if (dec(det.imposto.COFINS.vBC) > Decimal())
                soma(itens, "nfibccofins", dec(det.imposto.COFINS.vBC));
            CalculaPisCofins(itens, Operacao.codigo, Empresa);
            // Each line is posted at once, so a later item's failure leaves the earlier lines in
            // the dataset.
            itens.Post();
            passo();
        } catch (...) {
            // Only the row this item opened is cancelled before the error propagates.
            if (editando(itens))
                itens.Cancel();
            throw;
        }
    }
}

// Turns the note's duplicates into instalments using the supplier's collection type; the report
// gets a warning, not a criticism, when the supplier has none or the note has no duplicates.
void ImportacaoXMLEntrada::preencheParcelasXML(const Destino &d)
{
    TNFe &nfe = m_nota->nfe();
    const int parceiro = d.nota->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    const int cobranca = RetornaValor(QStringLiteral("select fortccod from forn where forparcod =:0"), parceiro).toInt();
    if (cobranca < 1 || nfe.cobr.dup.Count() == 0) {
        RegistraLinhaXML(QStringLiteral("+- COBRANCA NAO CADASTRADA"), 2);
        RegistraLinhaXML(SeparadorSimplesXML());
        return;
    }
    // Without an instalments dataset nothing is written and nothing is logged.
    if (!d.parcelas)
        return;
    TDataSet &parcelas = *d.parcelas;
    const QString descricao =
        RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), cobranca).toString().trimmed();
    for (int i = 0; i < nfe.cobr.dup.Count(); ++i) {
        const TDupCollectionItem &dup = *nfe.cobr.dup[i];
        parcelas.Append();
        try {
            // Instalments are numbered from 1 in the XML's order, each due at midnight of its
            // date.
            define(parcelas, "cprpgcod", i + 1);
            define(parcelas, "cprpgtccod", cobranca);
            define(parcelas, "tcdes", descricao);
            defineValor(parcelas, "cprpgv", dec(dup.vDup));
            define(parcelas, "cprpgdvenc", QDateTime(dup.dVenc.date(), QTime(0, 0)));
            parcelas.Post();
        } catch (...) {
            if (editando(parcelas))
                parcelas.Cancel();
            throw;
        }
    }
}

} // namespace kv
